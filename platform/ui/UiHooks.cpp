/*
 * Holds one program-wide handler for each kind of dialog. A setter moves the new handler in and
 * hands back the old one, and the matching getter exposes the current one to the dialog code.
 */
#include "ui/UiHooks.h"

#include <utility>

namespace UiHooks {

namespace {
// These start empty; an empty std::function tests false, which tells a caller that no handler is
// set.
MessageBoxHandler g_messageBox;
FileDialogHandler g_fileDialog;
FolderDialogHandler g_folderDialog;
ModalDialogHandler g_modalDialog;
PrintDialogHandler g_printDialog;
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return std::exchange(g_messageBox, std::move(handler)); }
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) { return std::exchange(g_fileDialog, std::move(handler)); }
FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler)
{
    return std::exchange(g_folderDialog, std::move(handler));
}
ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler)
{
    return std::exchange(g_modalDialog, std::move(handler));
}
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler)
{
    return std::exchange(g_printDialog, std::move(handler));
}

// The getters return references to the globals themselves, so a later setter call changes what
// they show.
const MessageBoxHandler& MessageBoxHook() { return g_messageBox; }
const FileDialogHandler& FileDialogHook() { return g_fileDialog; }
const FolderDialogHandler& FolderDialogHook() { return g_folderDialog; }
const ModalDialogHandler& ModalDialogHook() { return g_modalDialog; }
const PrintDialogHandler& PrintDialogHook() { return g_printDialog; }

} // namespace UiHooks
