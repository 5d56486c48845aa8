/*
 * Carries the test settings between the application object and the four pages of the sheet.
 * SetValues hands the application's values to the pages, and GetValues writes the pages' values
 * back under the same names. The valve lists of the cardiac-output page are the exception: they go
 * to the page and are not read back.
 */
#include "shell/options/TestOptionsSheet.h"

#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

// The pages are members, so they are already constructed when this body adds them; the order of
// the calls is the order of the tabs.
CTestOptionsSheet::CTestOptionsSheet(CWnd* parent) : COptionsSheet(IDS_TEST_OPTIONS, parent)
{
    AddPage(&m_documentView);
    AddPage(&m_general);
    AddPage(&m_stabilisation);
    AddPage(&m_cardiacOutput);
}

// Members are destroyed after this body but before the base destructor runs. Without this call the
// base would still hold pointers to pages that are gone.
CTestOptionsSheet::~CTestOptionsSheet() { RemovePages(); }

void CTestOptionsSheet::SetValues(const CVamberApp& app)
{
    m_documentView.SetValues(app.m_nDocViewChartCnfg, app.m_nDocViewChartKindCnfg, app.m_nDocViewTableHight,
                             app.m_nTablePredicts, app.m_dScrollRange);
    m_general.SetValues(app.m_nReadBVParams, app.m_nCountCalorymetry, app.m_nIndirectCalorymetry,
                        app.m_nShowFinishTestReason, app.m_nShowSPBDPBBorgOnPhaseChange);
    // The fields are copied one by one, so a new setting needs a line here and another in
    // GetValues, or the user's choice is lost.
    CPPStabilisation::Values stabilisation;
    stabilisation.method = app.m_nStabilMethod;
    stabilisation.o2Concentration = app.m_dStabilO2Concentration;
    stabilisation.airTemperature = app.m_dStabilAirTemperature;
    stabilisation.airHumidity = app.m_dStabilAirHumid;
    stabilisation.o2Flow = app.m_dStabilO2Flow;
    stabilisation.airFlow = app.m_dStabilAirFlow;
    stabilisation.prepareVolume = app.m_dStabilPrepareVolume;
    stabilisation.readPort = app.m_nStabilReadPort;
    stabilisation.ctrlPort = app.m_nStabilCtrlPort;
    m_stabilisation.SetValues(stabilisation);
    CPP_CO::Values co;
    co.co2Flow = app.m_dCOCO2Flow;
    co.airFlow = app.m_dCOAirFlow;
    co.prepareVolume = app.m_dCOPrepareVolume;
    co.readPort = app.m_nCOReadPort;
    co.ctrlPort = app.m_nCOCtrlPort;
    co.maxBreaths = app.m_nCORBMaxBreaths;
    co.maxUnevenness = app.m_nCORBMaxUnevenness;
    co.withEcg = app.m_nCOWithEkg;
    m_cardiacOutput.SetValues(co);
    // The lists are not part of CPP_CO::Values and so are handed over by a call of their own.
    m_cardiacOutput.SetValveLists(app.m_strCOCtrlCO2Valve, app.m_strCOCtrlAirValve);
}

void CTestOptionsSheet::GetValues(CVamberApp& app) const
{
    // These start without a value: the page has to set each of them through its reference before
    // they are copied to the application.
    int mask, kinds, height, predicts;
    double scroll;
    m_documentView.GetValues(mask, kinds, height, predicts, scroll);
    app.m_nDocViewChartCnfg = mask;
    app.m_nDocViewChartKindCnfg = kinds;
    app.m_nDocViewTableHight = height;
    app.m_nTablePredicts = predicts;
    app.m_dScrollRange = scroll;
    int readBV, count, indirect, finish, borg;
    m_general.GetValues(readBV, count, indirect, finish, borg);
    app.m_nReadBVParams = readBV;
    app.m_nCountCalorymetry = count;
    app.m_nIndirectCalorymetry = indirect;
    app.m_nShowFinishTestReason = finish;
    app.m_nShowSPBDPBBorgOnPhaseChange = borg;
    CPPStabilisation::Values stabilisation;
    m_stabilisation.GetValues(stabilisation);
    app.m_nStabilMethod = stabilisation.method;
    app.m_dStabilO2Concentration = stabilisation.o2Concentration;
    app.m_dStabilAirTemperature = stabilisation.airTemperature;
    app.m_dStabilAirHumid = stabilisation.airHumidity;
    app.m_dStabilO2Flow = stabilisation.o2Flow;
    app.m_dStabilAirFlow = stabilisation.airFlow;
    app.m_dStabilPrepareVolume = stabilisation.prepareVolume;
    app.m_nStabilReadPort = stabilisation.readPort;
    app.m_nStabilCtrlPort = stabilisation.ctrlPort;
    CPP_CO::Values co;
    m_cardiacOutput.GetValues(co);
    app.m_dCOCO2Flow = co.co2Flow;
    app.m_dCOAirFlow = co.airFlow;
    app.m_dCOPrepareVolume = co.prepareVolume;
    app.m_nCOReadPort = co.readPort;
    app.m_nCOCtrlPort = co.ctrlPort;
    app.m_nCORBMaxBreaths = co.maxBreaths;
    app.m_nCORBMaxUnevenness = co.maxUnevenness;
    app.m_nCOWithEkg = co.withEcg;
}
