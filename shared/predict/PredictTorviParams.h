// CPredictTorviParams: the predicted values of an exercise test, from the subject's age, height,
// weight and sex (no reference-equation engine): after Init the array holds, in this order, "VO2",
// "VE", "HR", "BR", "CI", "SVI", "CO", "SV", each with its lower and upper limit; CO and SV are the
// indices times the DuBois body surface.
#pragma once

#include "core/Array.h"
#include "predict/PredictTorviParam.h"

class CPredictTorviParams : public CObArray {
public:
    CPredictTorviParams() = default;
    // Destroys the entries.
    ~CPredictTorviParams() override;
    CPredictTorviParams(const CPredictTorviParams&) = delete;
    CPredictTorviParams& operator=(const CPredictTorviParams&) = delete;

    // Stores only. V is the ventilation reference (-1e-100 when not known); bicycle non-zero takes
    // the bicycle-ergometer VO2 equations, zero the treadmill ones; vo2Wanted zero leaves the VO2
    // entry without values.
    void SetData(int age, short height, double weight, int female, double V, int bicycle, int vo2Wanted);
    // Rebuilds the eight entries.
    void Init();

    CPredictTorviParam* Get(int i) const { return static_cast<CPredictTorviParam*>(GetAt(i)); }
    // The value of the last entry of that name that has one; -1e-100 when none has.
    double FindValue(const CString& name) const;

private:
    void RemoveEntries();
    void Add(const char* name, double value, double low, double high);
    double Vo2Base() const;

    int m_nAge = 0;
    short m_nHeight = 0;
    double m_dWeight = 0.0;
    int m_bFemale = 0;
    double m_dV = -1e-100;
    int m_bBicycle = 0;
    int m_bVo2Wanted = 0;
};
