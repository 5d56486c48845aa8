// The one place where tests answer the program's questions instead of a user: message boxes,
// file and folder dialogs, the print dialog and modal dialogs. Without a handler the real Qt
// dialog runs; with one, the handler's answer is taken and no nested loop runs. Each setter
// returns the handler it replaces, so a test restores it when done.
#pragma once

#include "core/String.h"

#include <functional>

class CDialog;
class CFileDialog;
class CPrintDialog;

namespace UiHooks {

// Gets the text, the caption and the MB_* type; returns the button pressed (IDOK, IDYES, ...).
using MessageBoxHandler = std::function<int(const CString& text, const CString& caption, UINT type)>;
// Gets the dialog as set up (open or save, filters, flags, proposed name); returns FALSE to cancel,
// TRUE with the chosen full path in 'path'.
using FileDialogHandler = std::function<BOOL(const CFileDialog& dialog, CString& path)>;
// Gets the title and the proposed folder in 'folder'; returns FALSE to cancel, TRUE with the
// chosen folder in 'folder'.
using FolderDialogHandler = std::function<BOOL(const CString& title, CString& folder)>;
// Gets the created, initialised and shown dialog (a CDialog, CPropertySheet or derived); may fill
// its fields and press its buttons. The result of EndDialog, if the dialog ended, is what DoModal
// returns; otherwise the handler's return value is.
using ModalDialogHandler = std::function<INT_PTR(CDialog& dialog)>;
// Gets the print dialog as set up (page range, printer); may change its data (range, printer,
// PD_PRINTTOFILE with the output file) and returns TRUE to print, FALSE to cancel.
using PrintDialogHandler = std::function<BOOL(CPrintDialog& dialog)>;

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler);
ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler);
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler);

const MessageBoxHandler& MessageBoxHook();
const FileDialogHandler& FileDialogHook();
const FolderDialogHandler& FolderDialogHook();
const ModalDialogHandler& ModalDialogHook();
const PrintDialogHandler& PrintDialogHook();

} // namespace UiHooks
