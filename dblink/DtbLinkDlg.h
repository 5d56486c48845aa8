// The small modal dialog that owns one exchange with the patient-database program: it starts the
// program hidden, finds its window by title, sends the request, waits for the answer, the
// program's end or Cancel, and closes the program again. A watcher thread tells it when the
// program ends.
#pragma once

#include "core/GlobalMemory.h"
#include "core/Handle.h"
#include "ui/Dialog.h"

#include <atomic>

class CDtbPatient;

// What the watcher thread works on; the dialog owns it and outlives the thread.
struct DtbWatch {
    HWND hNotify = nullptr;              // the dialog, told when the program ends
    HANDLE hProcess = nullptr;           // the program
    std::atomic<int> nRun{0};            // 1 while the watcher may wait
    std::atomic<int> nStopRequested{0};  // the dialog itself closes the program
};

// Waits on the program in steps of 500 ms while the run flag is set. 1 when the program ended
// (WM_DTB_PROGRAM_ENDED was posted), 0 when the run flag was cleared.
UINT WatchDatabaseProgram(LPVOID watch);

class CDtbLinkDlg : public CDialog {
public:
    // 'request' is WM_DTB_SELECT_PATIENT or WM_DTB_SAVE_TEST; for a save, 'block' holds the
    // archived test (the dialog owns it until the clipboard takes it).
    explicit CDtbLinkDlg(UINT request, HGLOBAL block = nullptr);
    ~CDtbLinkDlg() override;
    CDtbLinkDlg(const CDtbLinkDlg&) = delete;
    CDtbLinkDlg& operator=(const CDtbLinkDlg&) = delete;

    // Starts the program hidden, finds its window and starts the watcher; FALSE (the program
    // ended) when it does not come up.
    BOOL StartDatabaseProgram();
    // Asks the program to close and waits for it; a program that stays is ended after a grace
    // period. Nothing when no program runs or a stop was asked already.
    void StopDatabaseProgram();
    // The program's clipboard format (WM_DTB_GET_FORMAT); 0 for none or no answer.
    UINT AskClipboardFormat();
    // The received patient, now the caller's; null when none.
    CDtbPatient* DetachPatient();
    // The result the exchange ended with (1 done, 2 cancelled, 3 failed); 0 while it runs.
    int GetResult() const { return m_nResult; }

    BOOL OnInitDialog() override;

protected:
    void OnShowWindow(BOOL show, UINT status);
    void OnStart();
    LRESULT OnSelectReply(WPARAM result, LPARAM format);
    LRESULT OnSaveReply(WPARAM result, LPARAM);
    LRESULT OnProgramEnded(WPARAM, LPARAM);
    // The Cancel button: the exchange ends as cancelled.
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    // The program's answers count only from the program this dialog started.
    bool FromProgram() const;
    // Puts the block on the clipboard under 'format'; false when that fails.
    bool PlaceBlock(UINT format);
    // Reads one patient from the clipboard block under 'format' (null when there is none).
    CDtbPatient* ReadPatient(UINT format);
    // Ends the dialog with the exchange's result.
    void EndExchange(int result);

    HWND m_hProgramWnd = nullptr;
    HANDLE m_hWatchThread = nullptr;
    DWORD m_dwProcessId = 0;
    HGLOBAL m_hBlock;
    UINT m_nRequest;
    int m_nStarted = 0;
    int m_nResult = 0;
    DtbWatch* m_pWatch = nullptr;
    CDtbPatient* m_pPatient = nullptr;
};
