// CDocManager: the application's document templates, in the order they were added (the order is
// the template index that the program uses), the opening of files by the template that fits them
// best, and the recent-file list.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "ui/DocTemplate.h"

#include <memory>
#include <string>

class CDocument;
class CRecentFileList;

class CDocManager {
public:
    CDocManager();
    // Deletes the templates (documents still open no longer refer to theirs).
    virtual ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    // Takes ownership of the template.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const { return static_cast<CDocTemplate*>(m_templateList.GetNext(pos)); }
    int GetDocTemplateCount() const { return int(m_templateList.GetCount()); }
    // Deletes every template (for the end of the program, and for tests).
    void RemoveAllDocTemplates();

    // The file in the template whose MatchDocType is best (the first of equals); a file that is
    // open already gives its document. Null when no template fits or the file cannot be read.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    int GetOpenDocumentCount() const;
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // The filter of the file dialogs: "name|patterns|" for each template's filter (templates that
    // share one give it once), then "All Files (*.*)|*.*||". Patterns come from the extensions:
    // ".vmr" gives "*.vmr", ".vmr;.lmr" gives "*.vmr;*.lmr".
    CString GetFileFilter() const;

    // Registers the templates' file types with the desktop for this user: a MIME type per template
    // with a file type id ("application/x-" and the id in lower case, its glob patterns from the
    // extensions, its comment the file type name) in $XDG_DATA_HOME/mime/packages/<app>.xml, and
    // a desktop entry $XDG_DATA_HOME/applications/<app>.desktop that opens them with this program
    // by its absolute path. FALSE when a file could not be written.
    BOOL RegisterShellFileTypes(BOOL bCompat = FALSE);
    // The desktop entry's Exec line for the program at 'programPath': the path quoted as the
    // desktop entry rules ask, then the file argument %f.
    static std::string DesktopExecLine(const std::string& programPath);

    // The recent-file list with nMaxMRU entries, read from the profile (none with 0).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Writes the recent-file list to the profile.
    void SaveStdProfileSettings();
    // Puts the file first on the recent-file list, when there is one.
    void AddToRecentFileList(LPCTSTR lpszPathName);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }

private:
    CPtrList m_templateList;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

// The application's document manager.
CDocManager* AfxGetDocManager();
