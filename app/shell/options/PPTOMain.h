// CPPTOMain: the "General" page of the test options: five switches of the test run (spirometry
// parameters read at the start, indirect calorimetry, energy computation, the finish-reason and
// the pressure/Borg windows).
#pragma once

#include "ui/PropertyPage.h"

class CPPTOMain : public CPropertyPage {
public:
    CPPTOMain();

    void SetValues(int readBVParams, int countCalorimetry, int indirectCalorimetry, int showFinishReason,
                   int showPressureBorg);
    void GetValues(int& readBVParams, int& countCalorimetry, int& indirectCalorimetry, int& showFinishReason,
                   int& showPressureBorg) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nReadBVParams = 0;
    int m_nCountCalorimetry = 1;
    int m_nIndirectCalorimetry = 1;
    int m_nShowFinishReason = 0;
    int m_nShowPressureBorg = 0;
};
