// CFileDialog: the open and save file dialogs. The filter is the framework's string of
// description and pattern pairs, each ended by '|', the list ended by another '|'
// ("Results (*.vmr)|*.vmr|All files (*.*)|*.*||"); several patterns of one pair are separated by
// ';'. Paths in and out are the program's paths (core/Paths.h maps them to the host's files).
//
// The file dialog hook (UiHooks.h) answers in place of the user: it gets the dialog as set up and
// returns the path as typed. The dialog then does what the real one does with a typed name: adds
// the default extension to a name without one, refuses a missing file where the file must exist
// and asks before an existing file is replaced on save (message boxes, through their hook); a
// refused answer ends the dialog as Cancel.
#pragma once

#include "core/String.h"

#include <utility>
#include <vector>

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004,
                OFN_NOCHANGEDIR = 0x00000008, OFN_PATHMUSTEXIST = 0x00000800, OFN_FILEMUSTEXIST = 0x00001000,
                OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
    DWORD Flags = 0;
    // The chosen filter, from 1.
    DWORD nFilterIndex = 1;
    LPCTSTR lpstrTitle = nullptr;      // null: "Open" or "Save As"
    LPCTSTR lpstrInitialDir = nullptr; // null: the folder of the proposed name
    LPCTSTR lpstrDefExt = nullptr;     // without the dot
};

class CFileDialog {
public:
    struct Filter {
        CString description;
        CString patterns; // "*.vmr;*.txt"
    };

    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with the chosen path, or IDCANCEL.
    INT_PTR DoModal();

    CString GetPathName() const { return m_path; }
    CString GetFileName() const;  // "name.ext"
    CString GetFileExt() const;   // "ext"
    CString GetFileTitle() const; // "name"
    CString GetFolderPath() const;

    // The dialog as set up, for the hook.
    BOOL IsOpenDialog() const { return m_open; }
    const std::vector<Filter>& GetFilters() const { return m_filters; }
    CString GetTitle() const;
    // The name the dialog opens with (may hold a folder).
    CString GetProposedName() const { return m_proposed; }
    CString GetDefExt() const { return m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : CString(); }

    OPENFILENAME m_ofn;

private:
    BOOL RunQtDialog(CString& path);
    // What the dialog does with a typed name; FALSE refuses it.
    BOOL Complete(CString& path) const;

    BOOL m_open;
    CString m_defExt;
    CString m_proposed;
    std::vector<Filter> m_filters;
    CWnd* m_pParentWnd;
    CString m_path;
};

// Parses the framework's filter string into its pairs.
std::vector<CFileDialog::Filter> ParseFileFilter(const CString& filter);

// The window a Qt dialog of 'parent' is modal for: its top-level window, else the main window.
class QWidget;
QWidget* DialogOwnerWidget(CWnd* parent);
