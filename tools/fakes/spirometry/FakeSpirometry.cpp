// Stand-in for the maker's spirometry program Brevan, speaking the program end of CBrevanLink.
// Started by the link as
//   fake_spirometry /BrvExecute|/BrvSave|/BrvFreeOpen <link window> [/FVRejectManv <value>]
// (or with no command, as a plain start), it owns a top-level window that answers
// "BrevanShellMsg" with its own handle, registers it with the link window, fetches the data and
// then acts as the environment variable FAKE_BREVAN_SCENARIO says:
//   result       returns parameters (1.5, 2.5, absent) dated 2004-03-03 09:05:07 (the default)
//   null-result  returns a result without parameters
//   cancel, error, closing   reports that the user cancelled, that the test failed, that it closes
//   wait         waits (for the link's close, or to save on request)
//   register-only  registers and waits without fetching the data
//   silent       becomes ready but never registers
//   never-idle   never becomes ready for input (logs "not ready" once its start is reported)
// Saves (WM_COMMAND 1031) fetch the data again and return a CTestInfo with the test id as its
// kind, the patient's test date and the patient's last name as its text. WM_COMMAND 1029 and
// WM_CLOSE end it. A fake whose registration is refused (it is not the program the link started)
// still fetches and acts, then ends. When FAKE_BREVAN_RESULTS names the main program's results
// folder ("C:\..."), a result is also kept as the real program keeps it: its values, named by the
// test's template and dated now, join the patient's parameter file
// "<folder>\<patient folder>\<last> <first>.prm".
//
// For the tests: each step is appended as a line to the file FAKE_BREVAN_LOG when set, and when
// FAKE_BREVAN_NOTIFY holds a window handle, the fake posts it WM_USER+100 with wParam 1 once its
// window exists, 2 when it has acted on its command (or, without one, at once), and 3 when it
// closes; lParam is its process id. The posts follow its messages to the link on the same
// connection, so a test that sees one has seen the link receive what came before.
#include "../common/PeerLoop.h"

#include "core/FileSystem.h"
#include "core/WinApp.h"
#include "framework/KelmApp2.h"
#include "parameters/Param.h"
#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"
#include "ui/Wnd.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"
#include "spirometry/BrevanLink.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string g_log;
HWND g_notify = nullptr;

constexpr UINT kNotify = WM_USER + 100;
enum { Started = 1, Acted = 2, Closing = 3 };

void Notify(int what)
{
    if (g_notify)
        PostMessage(g_notify, kNotify, WPARAM(what), LPARAM(getpid()));
}

void Log(const std::string& line)
{
    if (g_log.empty())
        return;
    if (FILE* f = std::fopen(g_log.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string Env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// "data <answer>|<test id>|<last name>|<save folder or ->|<test kind>|<test date>"
void LogData(CBrevanLink& link, int answer, const CPatientData* patient)
{
    std::string line = "data " + std::to_string(answer);
    if (answer == CBrevanLink::Done && patient) {
        const CTestInfo* info = patient->GetTestInfo();
        line += std::string("|") + link.GetTestID() + "|" + patient->m_strLastName.GetString() + "|" +
                (link.GetSaveDir() ? link.GetSaveDir() : "-") + "|" +
                (info ? info->m_strTestKind.GetString() : "-") + "|" +
                (info ? info->m_testDate.Format("%Y-%m-%d %H:%M:%S").GetString() : "-");
    }
    Log(line);
}

// The spirometry program's own test templates (those of application kind 1).
class SpirometryTemplates : public CTestTemplateMap {
public:
    SpirometryTemplates() : CTestTemplateMap(1) {}
};

// The result's values joined to the patient's parameter file in 'results', each under its
// parameter's name in the template of 'testId' and dated now; "prm <path> <count>" is logged.
void KeepResult(const std::string& results, const char* testId, const CPatientData& patient, const CParam& result)
{
    SpirometryTemplates templates;
    const CTestTemplate* test = templates.Get(testId);
    if (!test)
        return;
    CString folder = results.c_str();
    if (folder.Right(1) != "\\")
        folder += "\\";
    folder += CKelmApp2::PatientDataToFileTitle(&patient) + "\\";
    const CString path = folder + patient.m_strLastName + " " + patient.m_strFirstName + ".prm";
    CSingleParamMap values;
    values.Read(path); // the values of the patient's earlier tests stay
    const COleDateTime now = COleDateTime::GetCurrentTime();
    int kept = 0;
    for (int i = 0; i < result.GetSize() && i < test->GetParamCount(); ++i)
        if (result.Has(i)) {
            CSingleParam value(test->GetParamName(i), result.GetAt(i), now);
            values.SetBVParam(&value);
            ++kept;
        }
    FileSystem::CreateDirectories(folder);
    Log("prm " + std::string(path.GetString()) + " " + std::to_string(values.Write(path) ? kept : -1));
}

int CommandNumber(const std::string& name)
{
    if (name == std::string("/") + CBrevanLink::GetExecuteCmdName())
        return CBrevanLink::Execute;
    if (name == std::string("/") + CBrevanLink::GetSaveCmdName())
        return CBrevanLink::Save;
    if (name == std::string("/") + CBrevanLink::GetFreeOpenCmdName())
        return CBrevanLink::FreeOpenCmd;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_log = Env("FAKE_BREVAN_LOG", "");
    g_notify = HandleFromValue(std::strtoul(Env("FAKE_BREVAN_NOTIFY", "0").c_str(), nullptr, 10));
    const std::string scenario = Env("FAKE_BREVAN_SCENARIO", "result");
    int command = 0;
    HWND linkWindow = nullptr;
    std::string startLine = "start";
    for (int i = 1; i < argc; ++i) {
        startLine += std::string(" ") + argv[i];
        if (int n = CommandNumber(argv[i]); n && i + 1 < argc) {
            command = n;
            linkWindow = HandleFromValue(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }
    Log(startLine);

    CBus& bus = CBus::Instance();
    const UINT shellMessage = RegisterWindowMessage("BrevanShellMsg");
    CBrevanLink link;
    HWND self = nullptr;
    int saves = 0;
    PeerLoop* running = nullptr;
    PeerLoop loop([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == shellMessage) {
            Log("shell");
            return LRESULT(HandleValue(self));
        }
        if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == ID_BREVAN_CLOSE)) {
            Log("close");
            Notify(Closing);
            running->Quit();
        } else if (message == WM_COMMAND && LOWORD(wParam) == ID_BREVAN_SAVE) {
            int answer = link.GetData();
            std::unique_ptr<CPatientData> patient(answer == CBrevanLink::Done ? link.GetPatient() : nullptr);
            CTestInfo saved;
            saved.m_strTestKind = link.GetTestID();
            if (patient && patient->GetTestInfo())
                saved.m_testDate = patient->GetTestInfo()->m_testDate;
            saved.m_strText = patient ? patient->m_strLastName : CString();
            Log("save " + std::to_string(++saves) + " " + std::to_string(answer) + " " +
                std::to_string(link.SetSavedTest(&saved)));
        }
        return 0;
    });
    running = &loop;
    self = bus.CreateWindowHandle("Brevan", "Brevan", WindowEntry::TopLevel | WindowEntry::Visible | WindowEntry::Enabled);
    // The clipboard exchange goes through the program's main window, as in the real program.
    CWinApp app("Brevan");
    app.m_pMainWnd = CWnd::FromHandle(self);

    Notify(Started);
    const bool ready = scenario != "never-idle";
    if (ready)
        PeerLoop::Ready();
    else
        Log("not ready"); // after the start was reported: a test may let the link give up now
    bool refused = false;
    if (command && ready && scenario != "silent") {
        int registered = link.SetHwnd(linkWindow, self, command);
        refused = registered != CBrevanLink::Done;
        Log("register " + std::to_string(registered));
        std::unique_ptr<CPatientData> patient;
        if (scenario != "register-only" && command != CBrevanLink::Save) {
            const int answer = link.GetData();
            if (answer == CBrevanLink::Done)
                patient.reset(link.GetPatient());
            LogData(link, answer, patient.get());
        }
        if (scenario == "result") {
            CParam result(3);
            result.SetAt(0, 1.5);
            result.SetAt(1, 2.5);
            Log("result " + std::to_string(link.SetTestResult(&result, COleDateTime(2004, 3, 3, 9, 5, 7))));
            const std::string results = Env("FAKE_BREVAN_RESULTS", "");
            if (!results.empty() && patient)
                KeepResult(results, link.GetTestID(), *patient, result);
        } else if (scenario == "null-result") {
            Log("result " + std::to_string(link.SetTestResult(nullptr, COleDateTime(2004, 3, 3, 9, 5, 7))));
        } else if (scenario == "cancel") {
            link.RunTestCancel();
        } else if (scenario == "error") {
            link.RunTestError();
        } else if (scenario == "closing") {
            link.BrevanClosing();
        }
    }
    Notify(Acted);
    if (!refused)
        loop.Run(ready);
    bus.DestroyWindowHandle(self);
    return 0;
}
