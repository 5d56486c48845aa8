// The breaths of a patient who breathes from a stabilisation bag: another source's breaths, each
// taking its expired volume out of the bag as the patient breathes it in.
#pragma once

#include "BreathSource.h"

#include <memory>

class CStabilBag;

class CBagBreaths : public IBreathSource {
public:
    CBagBreaths(std::shared_ptr<IBreathSource> breaths, std::shared_ptr<CStabilBag> bag)
        : m_breaths(std::move(breaths)), m_bag(std::move(bag))
    {
    }

    bool Next(UnitBreath& breath) override;

private:
    std::shared_ptr<IBreathSource> m_breaths;
    std::shared_ptr<CStabilBag> m_bag;
};
