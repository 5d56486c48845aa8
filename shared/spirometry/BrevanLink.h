// CBrevanLink: the link between the main program and the maker's spirometry program Brevan. One
// class serves both ends of the protocol:
//
//  - the client end (main program) starts Brevan with a command and the link dialog's window,
//    shows the dialog "Operation in progress" and waits until Brevan returns a result, cancels,
//    fails or closes (ExecuteTest, FreeOpen: modal; SaveTest: one modeless dialog kept across
//    saves);
//  - the program end (Brevan) registers its window with the link dialog, fetches the test id, the
//    patient and the save folder, and hands back results (SetHwnd, GetData, SetTestResult, ...).
//
// The ends talk by window messages (WM_USER + n) over the session bus and pass archives of the
// library's records through the clipboard under "CF_KELM_BINARY". The link dialog takes messages
// only from the Brevan process it started, and a window registered as Brevan's only when it
// belongs to that process; every send to the other program is bounded in time.
#pragma once

#include "core/DateTime.h"
#include "core/Handle.h"
#include "core/String.h"
#include "ui/Dialog.h"

class CParam;
class CPatientData;
class QEventLoop;

// Brevan → link dialog.
constexpr UINT WM_BREVAN_GETDATA = WM_USER + 1;     // sent: the data onto the clipboard
constexpr UINT WM_BREVAN_RESULT = WM_USER + 2;      // posted: a test result is on the clipboard
constexpr UINT WM_BREVAN_CANCEL = WM_USER + 3;      // posted: the user cancelled the test
constexpr UINT WM_BREVAN_ERROR = WM_USER + 4;       // posted: the test failed
constexpr UINT WM_BREVAN_SETHWND = WM_USER + 6;     // sent: wParam Brevan's window
constexpr UINT WM_BREVAN_SAVED = WM_USER + 8;       // posted: a saved test is on the clipboard
constexpr UINT WM_BREVAN_CLOSING = WM_USER + 9;     // posted: Brevan is closing
// Link dialog → Brevan (WM_COMMAND ids), and → the client window.
constexpr UINT ID_BREVAN_SAVE = 1031;
constexpr UINT ID_BREVAN_CLOSE = 1029;
constexpr UINT ID_BREVAN_CLOSED = 1034;

class CBrevanLink : public CDialog {
    DECLARE_DYNAMIC(CBrevanLink)
public:
    // Results of the client operations.
    enum { Done = 1, Cancelled = 2, Failed = 3 };
    // Command numbers of SetHwnd.
    enum { Execute = 1, Save = 2, FreeOpenCmd = 3 };

    explicit CBrevanLink(CWnd* parent = nullptr);
    ~CBrevanLink() override;

    // ---- Client end (main program)

    // Runs one test of 'testId' for the patient; on Done the received parameters go to 'result'
    // (the caller owns them) and their date to '*resultDate' when given. 'testDate', when given,
    // must be valid and becomes the test date Brevan sees. Failed shows 41052.
    int ExecuteTest(const char* testId, CPatientData* patient, COleDateTime* testDate, CParam*& result,
                    COleDateTime* resultDate, const char* saveFolder);
    // Opens Brevan for the patient without a test; Failed shows 41052.
    int FreeOpen(CPatientData* patient);
    // Has the connected Brevan save the test now on hand (connecting first when needed); on Done
    // the saved object goes to 'saved' (the caller owns it).
    int SaveTest(const char* testId, CPatientData* patient, CObject*& saved, const COleDateTime& testDate,
                 const char* saveFolder);
    // The window told when Brevan closes (WM_COMMAND 1034).
    void SetClientHWnd(HWND window) { m_hClient = window; }
    // 1: the extra switch "FVRejectManv" with 'value'; other numbers are ignored.
    void SetParam(int number, const char* value);
    static const char* GetParamName(int number);

    // The program the link starts: the application's configured spirometry program, else
    // "C:\Kelm\Brevan.exe".
    static CString GetBrevanPath();
    // Brevan's registered window (null until it registered); the result of the run in progress
    // (0 until it ended).
    HWND GetBrevanHwnd() const { return m_hBrevan; }
    int GetRunResult() const { return m_nRunResult; }

    // ---- Program end (Brevan)

    // Registers 'ownWindow' with the link dialog 'linkWindow' for command 1, 2 or 3; the dialog's
    // answer (1), or 3.
    int SetHwnd(HWND linkWindow, HWND ownWindow, int command);
    // Fetches the test id, the patient and the save folder; 1 when the test id is not empty and the
    // patient is valid, else 3 (or the dialog's answer other than 1).
    int GetData();
    const char* GetTestID() const { return m_strTestID; }
    // Null when there is none.
    const char* GetSaveDir() const { return m_strSaveDir.IsEmpty() ? nullptr : m_strSaveDir.GetString(); }
    // The fetched patient; the caller owns it from now on.
    CPatientData* GetPatient();
    // Hands the result (null: none) and its date to the main program; 1, or 0 when the archive or
    // the clipboard failed.
    int SetTestResult(const CParam* result, const COleDateTime& date);
    // Hands a saved test to the main program; 1 or 0.
    int SetSavedTest(CObject* saved);
    void RunTestCancel();
    void RunTestError();
    void BrevanClosing();
    // Forgets the link window when it is 'window'; 1 then, else 0.
    int CancelTest(HWND window);
    int IsExecuting() const { return m_strCommand == GetExecuteCmdName(); }
    int IsSaving() const { return m_strCommand == GetSaveCmdName(); }
    int IsFreeOpen() const { return m_strCommand == GetFreeOpenCmdName(); }
    static const char* GetExecuteCmdName() { return "BrvExecute"; }
    static const char* GetSaveCmdName() { return "BrvSave"; }
    static const char* GetFreeOpenCmdName() { return "BrvFreeOpen"; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id);
    LRESULT OnGetData(WPARAM, LPARAM);
    LRESULT OnSetTestResult(WPARAM, LPARAM);
    LRESULT OnRunTestCancel(WPARAM, LPARAM);
    LRESULT OnRunTestError(WPARAM, LPARAM);
    LRESULT OnSetHwnd(WPARAM, LPARAM);
    LRESULT OnSetSavedTest(WPARAM, LPARAM);
    LRESULT OnBrevanClosing(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // Runs the dialog modally for 'command' with a copy of the patient (test information
    // replaced by 'testInfo', which it takes over, or dropped).
    int RunModal(const char* command, const char* testId, const CPatientData& patient, class CTestInfo* testInfo,
                 const char* saveFolder);
    void TakeData(const char* testId, const CPatientData& patient, class CTestInfo* testInfo, const char* saveFolder);
    void DropData();
    // Connects the modeless dialog to a newly started Brevan; Done or Failed.
    int ConnectForSaving();
    // A loop that runs until EndRun (modeless use).
    int RunLoop();
    // Ends the run in progress with 'result': the modal dialog or the loop.
    void EndRun(int result);
    void StartBrevan();
    // Stops Brevan: asks its window to close, or kills a Brevan that never registered.
    void TerminateClient();
    // True while the message being handled comes from the Brevan we started.
    bool FromBrevan() const;
    void SetCancelEnabled(bool enabled);
    // Posts a message to the link window (program end).
    int PostToLink(UINT message);
    // Archives the object into the clipboard and posts 'message' (program end).
    int PostArchived(const CObject* object, const COleDateTime* date, UINT message);

    CWnd* m_pCancel = nullptr;
    HWND m_hBrevan = nullptr;   // the other end: Brevan's window, or (in Brevan) the link dialog
    HWND m_hClient = nullptr;
    HANDLE m_hProcess = nullptr;
    DWORD m_processId = 0;
    CString m_strCommand;
    DWORD m_dwStartTime = 0;
    CString m_strTestID;
    CString m_strSaveDir;
    CPatientData* m_pPatient = nullptr;
    CParam* m_pResult = nullptr;
    CObject* m_pSaved = nullptr;
    COleDateTime m_resultDate;
    int m_bExtraParam = 0;
    CString m_strExtraParam;

    int m_nRunResult = 0;
    bool m_bWaitCursor = false;
    bool m_bInLoop = false;
    QEventLoop* m_pLoop = nullptr;
};
