/*
 * Starts an entry with its value and both limits absent, or takes name, value and limits as given.
 */
#include "predict/PredictTorviParam.h"

#include "parameters/Param.h"

CPredictTorviParam::CPredictTorviParam()
    : m_value(CParam::Absent()), m_low(CParam::Absent()), m_high(CParam::Absent())
{
}

CPredictTorviParam::CPredictTorviParam(CString name, double value, double low, double high)
    : m_strName(std::move(name)), m_value(value), m_low(low), m_high(high)
{
}
