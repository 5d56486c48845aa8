// The end of the session for a program that nobody can be asked in: SIGTERM (the system shuts
// down, a kill), SIGHUP (the terminal or the login went) and SIGINT (Ctrl-C) end the program as
// the end of a Windows session ends it.
//
// The signal handler only writes a byte to a pipe, the one thing that is safe there, whatever
// thread the signal lands on. The interface thread reads the pipe from its loop (a modal loop
// included) and then:
//  - answers every question itself from then on, as a box or dialog closed without a choice
//    (nobody is there, and the end must not wait for anybody);
//  - sends WM_ENDSESSION (TRUE) to the main window, which ends what runs and keeps its data;
//  - runs the application's ExitInstance (the settings are stored) and ends the process with its
//    code at once, as the system ends a program that has answered WM_ENDSESSION: nothing of the
//    interrupted work runs on.
// WM_QUERYENDSESSION is not sent: its answer could not hold the end back. A further signal while
// the end runs does nothing more. SIGHUP and SIGINT that were ignored at the start (nohup, a
// background job) stay ignored.
#pragma once

namespace SessionEnd {

// Takes the signals from now on. The interface thread calls it once its message loop exists.
void Install();
// True once the end has begun.
bool IsEnding();

} // namespace SessionEnd
