/*
 * Hands on the wrapped source's breaths, drawing each one's volume, in litres, from the bag.
 */
#include "BagBreaths.h"

#include "StabilBag.h"

namespace {

constexpr double kLitresPerCount = 1 / 102.4;

} // namespace

bool CBagBreaths::Next(UnitBreath& breath)
{
    if (!m_breaths->Next(breath))
        return false;
    m_bag->Breathe(breath.volume * kLitresPerCount);
    return true;
}
