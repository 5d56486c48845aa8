// The window messages between the database link and the patient-database program KelmDtb.
#pragma once

#include "ipc/Messages.h"

namespace DtbProtocol {

// To the program, posted with the requesting window in wParam and the request itself in lParam;
// the program answers with the same message to that window, wParam the result. A selection's
// answer carries in lParam the clipboard format that holds the chosen patient.
constexpr UINT WM_DTB_SELECT_PATIENT = WM_USER + 1;
// The test to save lies on the clipboard under the program's format.
constexpr UINT WM_DTB_SAVE_TEST = WM_USER + 2;
// Sent to the program, both parameters 0: the result is its clipboard format (0 = none).
constexpr UINT WM_DTB_GET_FORMAT = WM_USER + 3;
// Posted to the link dialog by its watcher when the program has ended.
constexpr UINT WM_DTB_PROGRAM_ENDED = WM_USER + 4;

// Results of the operations.
constexpr int DTB_DONE = 1;
constexpr int DTB_CANCELLED = 2;
constexpr int DTB_FAILED = 3;

// The program, followed by one blank and the title it must give its main window.
constexpr const char* kProgramFile = "C:\\Kelm\\KelmDtb.exe ";
// The title, formatted with the tick count in hexadecimal.
constexpr const char* kTitleFormat = "KelmDtb %x";

} // namespace DtbProtocol
