/*
 * Decides whether a file belongs to a template, makes the document and frame for it, and keeps
 * track of the template's open documents. The base class parses the newline-separated document
 * string and runs the common steps of loading, while the derived classes decide how documents are
 * stored and whether an open one is reused. A document and its template refer to each other, so
 * AddDocument and RemoveDocument must change both sides together. Loops in the base class reach
 * documents only through GetFirstDocPosition and GetNextDoc, which lets them work on a list as
 * well as on a single pointer.
 */
#include "ui/DocTemplate.h"

#include "ui/Document.h"
#include "ui/FrameWnd.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    // A virtual call in a constructor runs this class's own version, not an override.
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    // A string that is already there is kept, so repeated calls do no harm, and resource id 0
    // means there is nothing to load.
    if (m_strDocStrings.IsEmpty() && m_nIDResource != 0)
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString.Empty();
    if (m_strDocStrings.IsEmpty())
        return FALSE;
    int start = 0;
    for (int i = 0; i <= int(index); ++i) {
        // Tells a missing field from an empty one. In "A\nB" (length 3) field 1 starts at 2 and is
        // "B", while field 2 would start at 4 and is missing. In "A\n" field 1 starts at 2, equal
        // to the length, and is present but empty.
        if (start > m_strDocStrings.GetLength())
            return FALSE;
        int end = m_strDocStrings.Find('\n', start);
        if (end < 0)
            end = m_strDocStrings.GetLength();
        if (i == int(index))
            rString = m_strDocStrings.Mid(start, end - start);
        start = end + 1;
    }
    return TRUE;
}

std::vector<CString> CDocTemplate::GetFilterExtensions() const
{
    std::vector<CString> result;
    CString field;
    if (!GetDocString(field, filterExt))
        return result;
    int start = 0;
    // Tokenize sets start to -1 once no token is left, which ends the loop.
    for (CString ext = field.Tokenize(";", start); start >= 0; ext = field.Tokenize(";", start)) {
        ext.Trim();
        // Accepts the pattern form too: "*.vmr; .lmr" gives ".vmr" and ".lmr". What is left of a
        // lone "*" or "." is too short and is dropped.
        if (ext.Left(1) == "*")
            ext = ext.Mid(1);
        if (ext.GetLength() > 1)
            result.push_back(ext);
    }
    return result;
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    CString path = lpszPathName ? lpszPathName : "";
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        // The paths are compared as exact text, so case counts here, and documents that have no
        // path yet can't match an empty one.
        if (!path.IsEmpty() && doc->GetPathName() == path) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    // Extensions compare without regard to case, as the shell compares them.
    for (const CString& ext : GetFilterExtensions())
        if (path.GetLength() > ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
            return yesAttemptNative;
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    // AddDocument is virtual, so the document also enters the derived class's list or pointer.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass)
        return nullptr;
    // Carries what the frame needs to build its view: the view class, the document to attach and
    // the template.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // A frame that fails its creation deletes itself with its window.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame)
        pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocument* CDocTemplate::LoadIntoDocument(CDocument* pDocument, LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CFrameWnd* frame = nullptr;
    // A template without a frame class works with documents alone: frame stays null and
    // InitialUpdateFrame then does nothing with it.
    if (m_pFrameClass) {
        frame = CreateNewFrame(pDocument, nullptr);
        if (!frame) {
            pDocument->OnCloseDocument();
            return nullptr;
        }
    }
    if (!lpszPathName || !*lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument()) {
            pDocument->OnCloseDocument();
            return nullptr;
        }
    } else {
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            pDocument->OnCloseDocument();
            return nullptr;
        }
        // Set only after a successful load, so a file that can't be read does not become the
        // document's path.
        pDocument->SetPathName(lpszPathName);
    }
    // Comes after loading, so that the views get their first update with the content in place.
    InitialUpdateFrame(frame, pDocument, bMakeVisible);
    return pDocument;
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing deletes the document and takes it off the list, so always close the first one.
    POSITION pos;
    while ((pos = GetFirstDocPosition()) != nullptr) {
        CDocument* doc = GetNextDoc(pos);
        // Read before closing, because OnCloseDocument deletes the document when the flag is set.
        // A document that isn't deleted has to be removed here by hand, or the loop would meet it
        // again forever.
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->OnCloseDocument();
        if (!autoDelete)
            RemoveDocument(doc);
    }
}

// --- CMultiDocTemplate

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents that outlive their template no longer refer to it.
    POSITION pos = GetFirstDocPosition();
    while (pos)
        CDocTemplate::RemoveDocument(GetNextDoc(pos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // A document that isn't on this list is left alone, so its link to another template survives.
    if (POSITION pos = m_docList.Find(pDoc)) {
        m_docList.RemoveAt(pos);
        CDocTemplate::RemoveDocument(pDoc);
    }
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    return doc ? LoadIntoDocument(doc, lpszPathName, bMakeVisible) : nullptr;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = "Untitled";
    CString title;
    // The counter rises before it is used, so the first title ends in 1. It belongs to the
    // template and never goes down, so closing a document doesn't free its number.
    title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
    pDocument->SetTitle(title);
}

// --- CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc)
        CDocTemplate::RemoveDocument(m_pOnlyDoc);
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The one document is its own position.
    return reinterpret_cast<POSITION>(m_pOnlyDoc);
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = reinterpret_cast<CDocument*>(rPos);
    // Clearing the position ends the caller's loop after the one document.
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    // A document that is replaced loses its link to the template but is not deleted here.
    if (m_pOnlyDoc && m_pOnlyDoc != pDoc)
        CDocTemplate::RemoveDocument(m_pOnlyDoc);
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // Keeps a document that was replaced earlier from clearing the pointer to the current one, for
    // example when it is destroyed.
    if (pDoc == m_pOnlyDoc) {
        CDocTemplate::RemoveDocument(pDoc);
        m_pOnlyDoc = nullptr;
    }
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    if (!m_pOnlyDoc) {
        CDocument* doc = CreateNewDocument();
        return doc ? LoadIntoDocument(doc, lpszPathName, bMakeVisible) : nullptr;
    }
    CDocument* doc = m_pOnlyDoc;
    // Comes before any change to the document, so a cancelled prompt or a failed save leaves the
    // old content and path as they were.
    if (!doc->SaveModified())
        return nullptr;
    bool ok;
    if (!lpszPathName || !*lpszPathName) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument() != FALSE;
    } else {
        ok = doc->OnOpenDocument(lpszPathName) != FALSE;
        if (ok)
            doc->SetPathName(lpszPathName);
    }
    if (!ok) {
        // The old content may be gone already: the document becomes a new, empty one.
        SetDefaultTitle(doc);
        doc->OnNewDocument();
        return nullptr;
    }
    InitialUpdateFrame(nullptr, doc, bMakeVisible);
    return doc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = "Untitled";
    pDocument->SetTitle(name);
}
