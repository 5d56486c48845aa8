/*
 * Lets the hook or the user pick a folder and writes m_folder only once there is an answer. The Qt
 * branch converts to a host path on the way in and back on the way out, while the hook deals in
 * program paths directly.
 */
#include "ui/FolderPickerDialog.h"

#include "core/Paths.h"
#include "ui/FileDialog.h"
#include "ui/UiHooks.h"
#include "core/WinStyles.h"

#include <QFileDialog>

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR folder, CWnd* parent)
    : m_folder(folder ? folder : ""), m_pParentWnd(parent)
{
}

INT_PTR CFolderPickerDialog::DoModal()
{
    // A copy, because a hook may change it and still refuse.
    CString folder = m_folder;
    if (const auto& hook = UiHooks::FolderDialogHook()) {
        if (!hook(m_title, folder) || folder.IsEmpty())
            return IDCANCEL;
    } else {
        const QString start = m_folder.IsEmpty() ? QString() : QString::fromStdString(Paths::ToHost(m_folder));
        const QString chosen = QFileDialog::getExistingDirectory(DialogOwnerWidget(m_pParentWnd),
                                                                 QString::fromStdString(m_title.ToUtf8()), start);
        if (chosen.isEmpty())
            return IDCANCEL;
        folder = Paths::FromHost(chosen.toStdString());
    }
    m_folder = folder;
    return IDOK;
}
