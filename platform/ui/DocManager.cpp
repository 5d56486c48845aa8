#include "ui/DocManager.h"

#include "core/WinStyles.h"
#include "ui/Document.h"
#include "ui/RecentFileList.h"

#include <algorithm>
#include <vector>

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() { RemoveAllDocTemplates(); }

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (!pTemplate)
        return;
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

void CDocManager::RemoveAllDocTemplates()
{
    while (!m_templateList.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (!lpszFileName || !*lpszFileName)
        return nullptr;
    CDocTemplate* best = nullptr;
    CDocument* openDoc = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        CDocument* match = nullptr;
        CDocTemplate::Confidence confidence = tmpl->MatchDocType(lpszFileName, match);
        if (confidence > bestMatch) {
            bestMatch = confidence;
            best = tmpl;
            openDoc = match;
        }
        if (confidence == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (openDoc)
        return openDoc;
    return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

int CDocManager::GetOpenDocumentCount() const
{
    int count = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        POSITION docPos = tmpl->GetFirstDocPosition();
        while (docPos) {
            tmpl->GetNextDoc(docPos);
            ++count;
        }
    }
    return count;
}

BOOL CDocManager::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

CString CDocManager::GetFileFilter() const
{
    CString filter;
    std::vector<CString> entries; // several templates may share one file type
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        CString name, patterns;
        if (!tmpl->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty())
            continue;
        for (const CString& ext : tmpl->GetFilterExtensions())
            patterns += (patterns.IsEmpty() ? "*" : ";*") + ext;
        if (patterns.IsEmpty())
            continue;
        CString entry = name + "|" + patterns + "|";
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            entries.push_back(entry);
            filter += entry;
        }
    }
    return filter + "All Files (*.*)|*.*||";
}

void CDocManager::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_pRecentFileList.reset();
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", int(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CDocManager::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CDocManager::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

CDocManager* AfxGetDocManager()
{
    static CDocManager manager;
    return &manager;
}
