/*
 * Implements the document's life: creating, loading, saving, closing and telling its views about
 * changes. Loading and saving both run Serialize through an archive, one straight from the file
 * and the other into memory before the target is replaced. Questions and error messages go through
 * a replaceable set of callbacks shared by all documents and guarded by a mutex. Closing detaches
 * the views, destroys their frames and may then delete the document itself, so code must not touch
 * a document after OnCloseDocument unless it knows that m_bAutoDelete is off.
 */
#include "ui/Document.h"

#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/LastError.h"
#include "core/MemFile.h"
#include "core/WinStyles.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/FrameWnd.h"
#include "ui/View.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace {

// Guards the callbacks in Prompts(). Hold it only while copying or swapping them, never during a
// callback.
std::mutex promptsLock;
DocumentPrompts& Prompts()
{
    static DocumentPrompts prompts;
    return prompts;
}

// The file's name without folder and extension, as a window title shows it.
CString FileTitle(const CString& path)
{
    CFile file;
    file.SetFilePath(path);
    return file.GetFileTitle();
}

CString ExceptionText(CException* e)
{
    char text[512] = "";
    if (e && e->GetErrorMessage(text, sizeof text))
        return text;
    return CString();
}

} // namespace

DocumentPrompts AfxSetDocumentPrompts(DocumentPrompts prompts)
{
    std::lock_guard lock(promptsLock);
    // After the swap the parameter holds the previous callbacks, which lets the caller put them
    // back later.
    std::swap(Prompts(), prompts);
    return prompts;
}

int CDocument::Prompt(DocumentPrompts::Kind kind, const CString& text)
{
    std::function<int(DocumentPrompts::Kind, const CString&)> message;
    {
        // The callback is copied under the lock and called without it. It may itself install
        // prompts or cause another prompt, and a std::mutex can't be locked twice by one thread.
        std::lock_guard lock(promptsLock);
        message = Prompts().message;
    }
    if (message)
        return message(kind, text);
    if (kind != DocumentPrompts::AskToSave)
        std::fprintf(stderr, "%s\n", text.GetString());
    // Without a callback the answer is yes, so SaveModified tries to save instead of dropping
    // changes.
    return IDYES;
}

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views are unlinked directly, not with RemoveView, whose OnChangedViewList could start
    // closing and deleting a document that is already being destroyed.
    POSITION pos = GetFirstViewPosition();
    while (pos)
        GetNextView(pos)->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    SetTitle(FileTitle(m_strPathName));
    if (bAddToMRU && !m_strPathName.IsEmpty())
        AfxGetDocManager()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    if (!pView || pView->m_pDocument == this)
        return;
    // A view belongs to one document at a time. If this was the old document's last view, the
    // removal can close and delete that document.
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // Must stay the last statement, because it can delete this document.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // While OnCloseDocument removes the views itself, m_closing keeps the last removal from
    // closing the document a second time.
    if (m_viewList.IsEmpty() && m_bAutoDelete && !m_closing)
        OnCloseDocument();
}

// The sender is skipped because it is taken to show its own change already; a null sender updates
// every view.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CFile file;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE);
        return FALSE;
    }
    // The old content goes only after the file has been opened, so a missing or locked file leaves
    // the document unchanged.
    DeleteContents();
    SetModifiedFlag(TRUE); // a load that stops half-way leaves a document that is not the file
    try {
        // With bNoFlushOnDelete the archive's destructor doesn't flush when an exception leaves
        // the block, so the normal path has to call Close itself.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE);
        // MFC exceptions are thrown as pointers and released with Delete, which must follow the
        // report that still reads them.
        e->Delete();
        return FALSE;
    } catch (const std::exception& e) {
        file.Abort();
        DeleteContents();
        Prompt(DocumentPrompts::OpenFailed, CString("Failed to open document ") + lpszPathName + ": " + e.what());
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    // The whole file is made in memory first, so that nothing touches the old file until the
    // new content is complete.
    CMemFile memory;
    memory.SetFilePath(lpszPathName);
    try {
        CArchive ar(&memory, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        ReportSaveLoadException(lpszPathName, e, TRUE);
        e->Delete();
        return FALSE;
    } catch (const std::exception& e) {
        Prompt(DocumentPrompts::SaveFailed, CString("Failed to save document ") + lpszPathName + ": " + e.what());
        return FALSE;
    }
    // The length is taken first, because Detach hands the buffer over and leaves the memory file
    // empty. The buffer comes from the malloc family, hence free as the deleter.
    size_t length = size_t(memory.GetLength());
    std::unique_ptr<BYTE, decltype(&std::free)> bytes(memory.Detach(), &std::free);

    CAtomicFile out;
    if (!out.Open(lpszPathName) || !out.Write(bytes.get(), length) || !out.Commit()) {
        // Read before Abort, whose own system calls could replace the error code.
        DWORD error = GetLastError();
        out.Abort();
        CFileException fe(CFileException::OsErrorToException(LONG(error)), LONG(error), lpszPathName);
        ReportSaveLoadException(lpszPathName, &fe, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving)
{
    CString text;
    text.Format(bSaving ? "Failed to save document %s." : "Failed to open document %s.", lpszPathName ? lpszPathName : "");
    // Archive errors during loading point to the content and not to the disk, so the text says so
    // before the exception's own reason is added.
    if (e && e->IsKindOf(RUNTIME_CLASS(CArchiveException)) && !bSaving)
        text += "\nUnexpected file format.";
    CString reason = ExceptionText(e);
    if (!reason.IsEmpty())
        text += "\n" + reason;
    Prompt(bSaving ? DocumentPrompts::SaveFailed : DocumentPrompts::OpenFailed, text);
}

void CDocument::OnCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    BOOL autoDelete = m_bAutoDelete;
    // The views go with the document, and the frames that hold them with the views.
    std::vector<HWND> frames;
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (CFrameWnd* frame = GetNextView(pos)->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame->GetSafeHwnd()) == frames.end())
                frames.push_back(frame->GetSafeHwnd());
    while (!m_viewList.IsEmpty())
        RemoveView(static_cast<CView*>(m_viewList.GetHead()));
    for (HWND hwnd : frames)
        if (CWnd* frame = CWnd::FromHandlePermanent(hwnd))
            frame->DestroyWindow();
    DeleteContents();
    // Reset for documents that stay alive, so that they can be reused and closed again.
    m_closing = false;
    if (autoDelete)
        delete this;
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    // A copy is needed, since DoFileSave passes the buffer of m_strPathName, which SetPathName
    // rewrites below.
    CString newName = lpszPathName ? lpszPathName : "";
    if (newName.IsEmpty()) {
        // Save As: propose the document's own file, or its title with the template's extension,
        // and let the user choose.
        newName = bReplace ? m_strPathName : CString();
        if (newName.IsEmpty()) {
            newName = m_strTitle;
            CString ext;
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
                // Only the first extension is proposed: title "Plan" with ".vmr;.lmr" gives
                // "Plan.vmr".
                int semicolon = ext.Find(';');
                if (semicolon >= 0)
                    ext = ext.Left(semicolon);
                newName += ext;
            }
        }
        std::function<BOOL(CString&, CDocTemplate*)> ask;
        {
            std::lock_guard lock(promptsLock);
            ask = Prompts().saveAsName;
        }
        // No callback, a cancelled dialog and an empty name all end the save with nothing written.
        if (!ask || !ask(newName, m_pDocTemplate) || newName.IsEmpty())
            return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // When bReplace is FALSE the file is a copy, and the document keeps its own path and title.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString()); }

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strTitle;
    if (name.IsEmpty())
        name = "Untitled";
    switch (Prompt(DocumentPrompts::AskToSave, "Save changes to " + name + "?")) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // A failed save or a cancelled Save As returns FALSE like Cancel, so the caller doesn't go
        // on to discard the changes.
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra))
        return TRUE;
    // Then the template (commands such as File New belong to it).
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra);
}
