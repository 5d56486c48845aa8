// CDocument: the data of one open file (a test, a calibration) and what the program does with it as
// a whole: new, open, save, close, and telling its views of changes.
//
// Files are read through a CFile and a loading CArchive; a file that cannot be read leaves the
// document empty (DeleteContents), never half loaded. Files are written through CAtomicFile: the
// document is stored into memory first and the bytes replace the file in one rename, so a failed
// save leaves the old file as it was.
//
// What a document asks the user (save changes?, an error, a file name for Save As) goes through
// one set of prompts (DocumentPrompts) that the interface layer installs and tests script.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "ui/CmdTarget.h"

#include <functional>

class CArchive;
class CDocTemplate;
class CException;
class CView;

struct DocumentPrompts {
    enum Kind {
        AskToSave,  // "Save changes to <title>?": IDYES, IDNO or IDCANCEL
        OpenFailed, // the file could not be read: the answer is ignored
        SaveFailed, // the file could not be written: the answer is ignored
    };
    // Shows 'text' and returns the button the user pressed. Without it every question is
    // answered IDYES and errors go to the standard error stream.
    std::function<int(Kind kind, const CString& text)> message;
    // Asks for the file name of Save As, 'fileName' holding the proposal; FALSE when the user
    // cancels. Without it there is no name, and a save that needs one is cancelled.
    std::function<BOOL(CString& fileName, CDocTemplate* pTemplate)> saveAsName;
};

// Installs the prompts (all documents share them) and returns the ones they replace.
DocumentPrompts AfxSetDocumentPrompts(DocumentPrompts prompts);

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    // The views still attached lose their document; the template forgets the document.
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Also sets the title to the file's name without its extension and, with bAddToMRU, puts the
    // file on the recent-file list.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // Views
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& rPosition) const { return static_cast<CView*>(m_viewList.GetNext(rPosition)); }
    // OnUpdate of every view but the sender, in the order the views joined.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    // Life cycle
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Ends the document: its views go, its contents are deleted and, as an auto-delete document
    // (one made by a template), the object is deleted.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    void Serialize(CArchive& /*ar*/) override {}

    // Saving as the file commands do. DoSave with a null or empty name asks for one, proposing the
    // document's own file (Save As);
    // bReplace makes the new name the document's path.
    virtual BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE);
    // Save: to the document's file, or through Save As when it has none. FALSE when cancelled or
    // failed.
    virtual BOOL DoFileSave();
    // Before the document closes: asks whether to save a modified document. FALSE keeps it open
    // (the user cancelled, or the save failed).
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame() { return SaveModified(); }

    // The File menu's Save, Save As and Close: Save as DoFileSave, Save As always asks for a name,
    // Close asks about unsaved changes first and then ends the document.
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    // Commands that reach the document after its view.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra) override;

    // Set by the template that made the document: such a document deletes itself when it closes
    // or loses its last view.
    BOOL m_bAutoDelete = TRUE;

protected:
    // After a view joined or left; the base closes an auto-delete document that has no view left.
    virtual void OnChangedViewList();
    // Shows a failed open or save ('e' may be null) through the prompts.
    virtual void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving);
    // The question, error and file-name prompts in force.
    static int Prompt(DocumentPrompts::Kind kind, const CString& text);

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;

private:
    friend class CDocTemplate;
    bool m_closing = false;

    DECLARE_MESSAGE_MAP()
};
