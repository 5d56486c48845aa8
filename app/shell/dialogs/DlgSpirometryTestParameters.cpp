#include "shell/dialogs/DlgSpirometryTestParameters.h"

#include "measure/unit/MeasUnitSerial.h"
#include "measure/unit/UnitCommands.h"
#include "shell/MeasuringUnitCheck.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "core/Clock.h"
#include "parameters/Param.h"
#include "parameters/TestIds.h"
#include "spirometry/BrevanLink.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"

#include <memory>

namespace {
// Bit 0 of "Aplication Type": the measuring unit takes part in the spirometry tests.
constexpr int kUnitForSpirometry = 0x1;
constexpr int kUnitTries = 3;
constexpr DWORD kLinkBaud = 57600;
constexpr DWORD kLinkSettleMs = 100;
} // namespace

BEGIN_MESSAGE_MAP(CDlgSpirometryTestParameters, CDialog)
ON_COMMAND(IDC_SPIRO_MAKE_SPIRO, OnMakeSpiro)
ON_COMMAND(IDC_SPIRO_MAKE_FV, OnMakeFlowVolume)
ON_COMMAND(IDC_SPIRO_MAKE_MVV, OnMakeMVV)
END_MESSAGE_MAP()

CDlgSpirometryTestParameters::CDlgSpirometryTestParameters(CWnd* parent)
    : CDialog(IDD_SPIROMETRY_TEST_PARAMETERS, parent)
{
}

void CDlgSpirometryTestParameters::OnMakeSpiro() { MakeTest(TID_SPIRO); }
void CDlgSpirometryTestParameters::OnMakeFlowVolume() { MakeTest(TID_FV); }
void CDlgSpirometryTestParameters::OnMakeMVV() { MakeTest(TID_MVV); }

void CDlgSpirometryTestParameters::MakeTest(const char* testId)
{
    CVamberApp& app = theApp();
    if ((app.m_nAplicationType & kUnitForSpirometry) && !MeasuringUnitAnswers(UNIT_CMD_SPIROMETRY, kUnitTries))
        return;
    // One link for the program's life; the spirometry program reports its closing to the main window.
    if (!app.m_pSpiroLink) {
        app.m_pSpiroLink = new CBrevanLink(nullptr);
        CWnd* main = AfxGetMainWnd();
        app.m_pSpiroLink->SetClientHWnd(main ? main->GetSafeHwnd() : nullptr);
    }
    CParam* result = nullptr;
    app.m_pSpiroLink->ExecuteTest(testId, app.m_pPatient, nullptr, result, nullptr, nullptr);
    // The program keeps the results itself; the test documents read them from its files.
    delete result;
    ReleaseUnit();
}

void CDlgSpirometryTestParameters::ReleaseUnit()
{
    CWaitCursor wait;
    // Nothing is reported here: a unit that does not answer is found by the next command that needs it.
    CMeasUnitSerial link(0);
    link.ReportFailures(FALSE);
    if (link.Open(theApp().m_nCom, TRUE, kLinkBaud)) {
        Sleep(kLinkSettleMs);
        link.SendRequestByte(UNIT_SPIROMETRY_END);
    }
    link.Close();
}
