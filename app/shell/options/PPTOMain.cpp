/*
 * Holds five test-run switches as integers and moves them between the caller and the page's check
 * boxes. The caller sets them before the page is shown and reads them back after the sheet closes.
 */
#include "shell/options/PPTOMain.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/DataExchange.h"

CPPTOMain::CPPTOMain() : CPropertyPage(IDD_PP_TO_MAIN) {}

// All five arguments are plain ints, so the compiler cannot notice two that are swapped; keep the
// order the same here, in GetValues and at the callers.
void CPPTOMain::SetValues(int readBVParams, int countCalorimetry, int indirectCalorimetry, int showFinishReason,
                          int showPressureBorg)
{
    m_nReadBVParams = readBVParams;
    m_nCountCalorimetry = countCalorimetry;
    m_nIndirectCalorimetry = indirectCalorimetry;
    m_nShowFinishReason = showFinishReason;
    m_nShowPressureBorg = showPressureBorg;
}

void CPPTOMain::GetValues(int& readBVParams, int& countCalorimetry, int& indirectCalorimetry, int& showFinishReason,
                          int& showPressureBorg) const
{
    readBVParams = m_nReadBVParams;
    countCalorimetry = m_nCountCalorimetry;
    indirectCalorimetry = m_nIndirectCalorimetry;
    showFinishReason = m_nShowFinishReason;
    showPressureBorg = m_nShowPressureBorg;
}

void CPPTOMain::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Each switch becomes 0 or 1 when the page is read.
    DDX_Check(pDX, IDC_TOMAIN_READ_BV, m_nReadBVParams);
    DDX_Check(pDX, IDC_TOMAIN_INDIRECT, m_nIndirectCalorimetry);
    DDX_Check(pDX, IDC_TOMAIN_COUNT, m_nCountCalorimetry);
    DDX_Check(pDX, IDC_TOMAIN_FINISH_REASON, m_nShowFinishReason);
    DDX_Check(pDX, IDC_TOMAIN_SBP_BORG, m_nShowPressureBorg);
}
