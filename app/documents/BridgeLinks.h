// CBridgeLinks: an exercise test's links to the ECG bridges and the heart-rate program. The main
// frame keeps them, because it receives those programs' messages; the test documents, a layer below
// the frame, start and end them through this interface, which the main frame implements.
#pragma once

#include "core/Types.h"

class CWnd;

class CBridgeLinks {
public:
    // The links of the main window 'mainWnd'; null without one, or when it keeps no links.
    static CBridgeLinks* Of(CWnd* mainWnd);

    // WM_CLOSE to the Quenor bridge's window (class "TfmQuenor") when one exists.
    static void CloseQuenor();
    static BOOL IsQuenorRunning();

    // Find the heart-rate receiver program (or the Tombel bridge), starting it from the maker's
    // folder when it does not run, and give it our window; FALSE when it cannot be reached.
    virtual BOOL StartVentraLink() = 0;
    virtual BOOL StartTombelLink() = 0;
    // Tombel's start and the slot words of the selected ECG parameters.
    virtual void SendTombelLeadSelection() = 0;
    // The end of the test to the linked programs.
    virtual void StopBridgeLinks() = 0;
    // A code of the ECG system's messages as if Quenor had sent it (WELCH_REC_STOP closes the last
    // stage when the test stops before the recording does).
    virtual LRESULT OnWelchImport(WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~CBridgeLinks() = default;
};
