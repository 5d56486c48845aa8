/*
 * Asks for a file to open or save and keeps the chosen path. DoModal works on a copy of the
 * proposed name, takes the answer from the hook if one is installed and from a Qt dialog
 * otherwise, and stores it only on success, so a cancel leaves the earlier path in place. A hook's
 * answer passes through Complete, which does by hand what the Qt branch leaves to QFileDialog's
 * own settings. The name, extension, title and folder are cut from the stored path on request.
 * DialogOwnerWidget serves the folder chooser as well.
 */
#include "ui/FileDialog.h"

#include "core/Paths.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

namespace {

QString ToQt(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

// Index of the first character of the file name in a path (after its last separator).
int NameStart(const CString& path) { return std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1; }

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The error_code form does not throw for a path that cannot be read: it counts as not existing,
// and so does a directory.
bool FileExists(const CString& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(Paths::ToHost(path), error);
}

// "Results (*.vmr)" with the patterns the Qt dialog reads from the parentheses at the end.
QString QtFilter(const CFileDialog::Filter& filter)
{
    CString patterns = filter.patterns;
    patterns.Replace(';', ' ');
    return ToQt(filter.description) + " (" + ToQt(patterns) + ")";
}

} // namespace

// For "A|*.a|B|*.b||" the first round finds bars at 1 and 5 and stores A with *.a, the second
// starts at 6 and stores B with *.b, and the third starts at 12, on the closing bar, and stops.
std::vector<CFileDialog::Filter> ParseFileFilter(const CString& filter)
{
    std::vector<CFileDialog::Filter> filters;
    int start = 0;
    while (start < filter.GetLength()) {
        const int bar = filter.Find('|', start);
        // Find gives -1 when no bar is left, so a trailing description without patterns is dropped
        // here too.
        if (bar <= start) // an empty description ends the list
            break;
        const int end = filter.Find('|', bar + 1);
        CFileDialog::Filter entry{filter.Mid(start, bar - start),
                                  end < 0 ? filter.Mid(bar + 1) : filter.Mid(bar + 1, end - bar - 1)};
        filters.push_back(entry);
        // The last pair may lack its closing bar; its patterns then run to the end of the string.
        if (end < 0)
            break;
        start = end + 1;
    }
    return filters;
}

QWidget* DialogOwnerWidget(CWnd* parent)
{
    CWnd* owner = parent ? parent->GetTopLevelParent() : AfxGetMainWnd();
    return owner ? owner->GetWidget() : nullptr;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent)
    : m_open(openFileDialog), m_defExt(defExt ? defExt : ""), m_proposed(fileName ? fileName : ""),
      m_filters(ParseFileFilter(filter ? filter : "")), m_pParentWnd(parent)
{
    m_ofn.Flags = flags;
    // Points into the buffer of m_defExt, so it holds only as long as that member is not changed.
    m_ofn.lpstrDefExt = defExt ? m_defExt.GetString() : nullptr;
}

CString CFileDialog::GetTitle() const
{
    if (m_ofn.lpstrTitle)
        return m_ofn.lpstrTitle;
    return Text(m_open ? AFX_IDS_OPENFILE : AFX_IDS_SAVEFILE);
}

CString CFileDialog::GetFileName() const { return m_path.Mid(NameStart(m_path)); }

// Searches the name alone, so a dot in a folder name is not taken for the start of an extension.
CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// Drops the separator: for C:\data\run.vmr the name starts at 8 and Left(7) gives C:\data. A bare
// name has no folder and gives an empty string.
CString CFileDialog::GetFolderPath() const
{
    const int start = NameStart(m_path);
    return start > 0 ? m_path.Left(start - 1) : CString();
}

INT_PTR CFileDialog::DoModal()
{
    CString path = m_proposed;
    BOOL chosen;
    if (const auto& hook = UiHooks::FileDialogHook())
        chosen = hook(*this, path) && Complete(path);
    else
        chosen = RunQtDialog(path);
    if (!chosen || path.IsEmpty())
        return IDCANCEL;
    m_path = path;
    return IDOK;
}

BOOL CFileDialog::Complete(CString& path) const
{
    const CString name = path.Mid(NameStart(path));
    if (name.IsEmpty())
        return FALSE;
    // The extension comes before the checks below, so they test the name that will really be used:
    // "run" with "vmr" is tested as "run.vmr". A name with a dot anywhere stays as typed.
    if (name.Find('.') < 0 && !m_defExt.IsEmpty())
        path += "." + m_defExt;
    if (m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !FileExists(path)) {
        AfxMessageBox(AfxFormatStrings(Text(AFX_IDS_FILE_NOT_FOUND), path), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    if (!m_open && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && FileExists(path))
        return AfxMessageBox(AfxFormatStrings(Text(AFX_IDS_FILE_REPLACE), path), MB_YESNO | MB_ICONWARNING) == IDYES;
    return TRUE;
}

BOOL CFileDialog::RunQtDialog(CString& path)
{
    QFileDialog dialog(DialogOwnerWidget(m_pParentWnd), ToQt(GetTitle()));
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the option is the flag turned round.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    dialog.setDefaultSuffix(ToQt(m_defExt));
    QStringList filters;
    for (const Filter& filter : m_filters)
        filters << QtFilter(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index counts from 1 and is clamped to the list: with two filters, 0 selects the
        // first and 9 the second.
        const int index = int(m_ofn.nFilterIndex) - 1;
        dialog.selectNameFilter(filters.value(std::clamp(index, 0, int(filters.size()) - 1)));
    }
    const int nameStart = NameStart(path);
    const CString folder = m_ofn.lpstrInitialDir ? CString(m_ofn.lpstrInitialDir) : path.Left(nameStart);
    if (!folder.IsEmpty())
        dialog.setDirectory(QString::fromStdString(Paths::ToHost(folder)));
    // Comes after setDirectory because a bare name is resolved against the dialog's current
    // directory.
    dialog.selectFile(ToQt(path.Mid(nameStart)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    // indexOf gives -1 when there are no filters, and max turns that into index 1; the second
    // filter is reported as 2.
    m_ofn.nFilterIndex = DWORD(std::max(0, int(filters.indexOf(dialog.selectedNameFilter()))) + 1);
    path = Paths::FromHost(dialog.selectedFiles().front().toStdString());
    return TRUE;
}
