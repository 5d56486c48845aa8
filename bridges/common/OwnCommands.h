// A bridge takes commands (WM_COMMAND, WM_SYSCOMMAND) from its own program only: its menus and
// buttons, and a second start of itself that hands over to the first. No other program of the user
// can end a bridge in the middle of a test or open its dialogs.
#pragma once

void TakeCommandsFromOwnProgramOnly();
