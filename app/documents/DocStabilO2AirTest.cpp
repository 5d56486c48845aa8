/*
 * Adds stabilisation with oxygen or with conditioned air to the test of its base class. While the
 * test runs, a thread repeats StabilStep, and the doser works through the control port. The stop
 * ends that thread, closes the valves and then copies the settings and coefficients in force into
 * the document and its test data. The printed report draws on these copies and on statistics over
 * the full breath map, so it does not depend on later changes of the settings.
 */
#include "documents/DocStabilO2AirTest.h"

#include "../../resources/Vamber/resource.h"
#include "documents/ReportFonts.h"
#include "documents/StabilControlPort.h"
#include "documents/StabilDoser.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/unit/StabilMeasSystem.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNCREATE(CDocStabilO2AirTest, CDocBigTorviTest)

BEGIN_MESSAGE_MAP(CDocStabilO2AirTest, CDocBigTorviTest)
    ON_COMMAND(ID_DOC_FILLING_SYSTEM, OnFillingSystem)
    ON_UPDATE_COMMAND_UI(ID_DOC_FILLING_SYSTEM, OnUpdateFillingSystem)
    ON_COMMAND(ID_DOC_STABIL_DEVICE_LOST, OnDeviceLost)
END_MESSAGE_MAP()

namespace {

bool InRange(double coefficient)
{
    // Both bounds belong to the range: 0.8 and 1.2 pass, 1.21 does not. A value that is not a
    // number fails both comparisons.
    return coefficient >= 0.8 && coefficient <= 1.2;
}

} // namespace

CDocStabilO2AirTest::CDocStabilO2AirTest() : CDocStabilO2AirTest(g_apszTestKindKeys[TEST_KIND_STABIL_O2_AIR]) {}

// The doser is built on the port, so the port must be declared before it in the class: members are
// initialised in the order of declaration, not of this list. The thread's two functions hold
// 'this', so the thread must be stopped before the document goes.
CDocStabilO2AirTest::CDocStabilO2AirTest(const char* testKindKey)
    : CDocBigTorviTest(testKindKey), m_pControlPort(std::make_unique<CStabilControlPort>()),
      m_pDoser(std::make_unique<CStabilDoser>(*m_pControlPort)),
      m_stabilThread([this] { return m_bRunning != 0; }, [this] { StabilStep(); }, kPassMs)
{
}

CDocStabilO2AirTest::~CDocStabilO2AirTest()
{
    // The thread's condition reads this flag, so clearing it lets the loop end. Only after Stop
    // are the valves closed, as a pass still running could work on them again.
    m_bRunning = 0;
    m_stabilThread.Stop();
    // The closing commands are sent only over a port already open, and only if a valve or the
    // heater is still on.
    if (m_pControlPort->IsOpen() && (AnyValveOpen() || m_pDoser->IsHeaterOn()))
        CloseAllValves();
    CloseDevices();
}

double CDocStabilO2AirTest::GetGasO2Coef()
{
    const CVamberApp& app = theApp();
    // The oxygen method has a head coefficient of its own; any other method uses the general one.
    return app.m_nStabilMethod == METHOD_OXYGEN ? app.m_dStabilO2HeadCoef : app.m_dGasO2Coef;
}

void CDocStabilO2AirTest::OnFillingSystem()
{
    m_bControl = !m_bControl;
}

void CDocStabilO2AirTest::OnUpdateFillingSystem(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bControl);
}

BOOL CDocStabilO2AirTest::CheckCalibrations()
{
    CVamberApp& app = theApp();
    if (!CDocBigTorviTest::CheckCalibrations())
        return FALSE;
    if (app.m_nStabilMethod != METHOD_OXYGEN)
        return TRUE;
    UINT failed = 0;
    // The range is checked for every user, the age only below service level. A wrong coefficient
    // is therefore reported first, and one message at most is shown.
    if (!InRange(app.m_dStabilO2HeadCoef) || !InRange(app.m_dStabilO2Coef)) {
        failed = IDS_STABIL_CALIB_COEF_WRONG;
    } else if (app.m_nUserLevel != USER_LEVEL_SERVICE) {
        const COleDateTime now = COleDateTime::GetCurrentTime();
        const auto old = [&now](const COleDateTime& date) {
            // Only a valid date can count as old, and an age of exactly kCalibrationHours still
            // passes.
            return date.GetStatus() == COleDateTime::valid && HoursSince(date, now) > kCalibrationHours;
        };
        if (old(app.m_dateStabilO2Calib))
            failed = IDS_STABIL_CALIB_O2_SENSOR;
        else if (old(app.m_dateStabilO2HeadCalib))
            failed = IDS_STABIL_CALIB_O2_HEAD;
    }
    if (!failed)
        return TRUE;
    AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
    // Closing can delete the document, so nothing of it is touched afterwards, and a caller that
    // gets FALSE must not go on using it.
    OnCloseDocument();
    return FALSE;
}

void CDocStabilO2AirTest::RecordStabilisation()
{
    CVamberApp& app = theApp();
    m_nMethod = app.m_nStabilMethod;
    m_pTestData->SetStabilCalib(app.m_dStabilO2HeadCoef, app.m_dGasCO2Coef, app.m_dateStabilO2HeadCalib);
    m_pTestData->SetStabilValue(app.m_dStabilO2Coef, app.m_dateStabilO2Calib);
    m_dSetO2 = app.m_dStabilO2Concentration;
    m_dSetTemperature = app.m_dStabilAirTemperature;
    m_dSetHumidity = app.m_dStabilAirHumid;
}

BOOL CDocStabilO2AirTest::StopAcquisition()
{
    if (m_pMeasSystem)
        m_pMeasSystem->Execute(CMeasSystem::CmdStop, 0, 0, 0, 1);
    // The thread goes first, so that no pass opens a line behind the closing.
    m_stabilThread.Stop();
    CloseAllValves();
    // Done before the base class stops, so that the values are already in the test data for
    // whatever that stop does with it.
    RecordStabilisation();
    return CDocBigTorviTest::StopAcquisition();
}

BOOL CDocStabilO2AirTest::GetGasCalibration(double& o2Coef, double& co2Coef, COleDateTime& date)
{
    return m_pTestData->GetStabilCalib(o2Coef, co2Coef, date);
}

CStabilStatistics CDocStabilO2AirTest::ComputeStabilStatistics() const
{
    const CFullBreathMap& map = *m_pFullBreathMap;
    // The row count is taken now, while the rows are read through a reference to the map; no copy
    // of them is made here.
    return CStabilStatistics([&map](int r, int param) { return map.GetParamValue(r, param); }, int(map.GetSize()));
}

void CDocStabilO2AirTest::PrintStabilReport(CDC* pDC, const CRect& page)
{
    constexpr int kLeft = 30;
    CReportFonts fonts;
    // The order fixes the indexes used below: 0 normal, 1 bold, 2 title. A font that cannot be
    // made ends the report before the device context has been changed, so there is nothing to
    // restore.
    for (auto [height, weight] : {std::pair{15, FW_NORMAL}, {15, FW_BOLD}, {25, FW_BOLD}})
        if (!fonts.Add(height, weight))
            return;
    CFont &normal = fonts[0], &bold = fonts[1], &title = fonts[2];
    const auto Text = &CReportFonts::Text;
    CFont* previous = pDC->SelectObject(&title);
    const UINT previousAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    int y = page.top;
    // The step is added after the text is drawn, so it is the distance to the next line: from a
    // page top of 0 the title stands at 0, the method at 50 and, with oxygen, the calibration date
    // at 75.
    const auto line = [&](CFont& font, const CString& text, int step) {
        pDC->SelectObject(&font);
        pDC->TextOut(kLeft, y, text);
        y += step;
    };
    const auto statistic = [](const CString& label, const CStabilStatistics::Value& v) {
        // A mean of 0 means nothing was measured: no figure rather than "0 +/- 0 %".
        if (v.mean == 0)
            return label + "----";
        CString text;
        // The figure after the sign is relative, in percent, not in the unit of the mean: a mean
        // of 21.4 with 3.6 prints "21 +/- 4 %".
        text.Format("%.0f +/- %.0f %%", v.mean, v.relative);
        return label + text;
    };
    const auto setValue = [](const CString& label, double value) {
        CString text;
        text.Format("%.0f", value);
        return label + text;
    };

    line(title, Text(IDS_STABIL_REPORT_TITLE), 50);
    const CStabilStatistics stats = ComputeStabilStatistics();
    // Decided by the method recorded at the stop, not by the present setting. With neither method
    // only the title is printed.
    if (m_nMethod == METHOD_OXYGEN) {
        line(bold, Text(IDS_STABIL_METHOD_OXYGEN), 25);
        double coef = 0;
        COleDateTime date;
        m_pTestData->GetStabilValue(coef, date);
        CString text;
        text.Format(IDS_STABIL_CALIB_BAG_DATE, date.Format("%Y.%m.%d").GetString());
        line(normal, text, 15);
        text.Format(IDS_STABIL_CALIB_BAG_COEF, coef);
        line(normal, text, 25);
        line(bold, Text(IDS_STABIL_SET_VALUES), 15);
        line(normal, setValue(Text(IDS_STABIL_O2), m_dSetO2), 25);
        line(bold, Text(IDS_STABIL_ACTUAL_VALUES), 15);
        line(normal, statistic(Text(IDS_STABIL_O2), stats.O2()), 0);
    } else if (m_nMethod == METHOD_AIR) {
        line(bold, Text(IDS_STABIL_METHOD_AIR), 40);
        line(bold, Text(IDS_STABIL_SET_VALUES), 15);
        line(normal, setValue(Text(IDS_STABIL_AIR_TEMPERATURE), m_dSetTemperature), 15);
        line(normal, setValue(Text(IDS_STABIL_AIR_HUMID), m_dSetHumidity), 25);
        line(bold, Text(IDS_STABIL_ACTUAL_VALUES), 15);
        line(normal, statistic(Text(IDS_STABIL_AIR_TEMPERATURE), stats.Temperature()), 15);
        line(normal, statistic(Text(IDS_STABIL_AIR_HUMID), stats.Humidity()), 0);
    }
    // The alignment and font are put back while the report's fonts still exist, because a font
    // should not be deleted while it is selected into a device context.
    pDC->SetTextAlign(previousAlign);
    pDC->SelectObject(previous);
}

void CDocStabilO2AirTest::PrintStabilisationPage(CDC* pDC, CPrintInfo* pInfo) { PrintStabilReport(pDC, pInfo->m_rectDraw); }
