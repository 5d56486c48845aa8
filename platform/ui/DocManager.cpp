/*
 * Keeps the document templates and uses them to open files, to save or close all documents, to
 * build the file dialog filter and to register file types with the desktop. Opening a file asks
 * the templates in list order how well it fits and hands it to the best one, unless a document
 * already has it open. The filter and the registration both read fields of each template's
 * document string, skip templates that lack the field they need and drop duplicates. Registration
 * builds its two texts in full before writing them under the user's data folder. The recent-file
 * list exists only after LoadStdProfileSettings with a count above 0, so the methods that use it
 * test for null first.
 */
#include "ui/DocManager.h"

#include "core/AtomicFile.h"
#include "core/Paths.h"
#include "core/WinApp.h"
#include "core/WinStyles.h"
#include "ui/Document.h"
#include "ui/RecentFileList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() { RemoveAllDocTemplates(); }

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (!pTemplate)
        return;
    // CDocTemplate's constructor has already tried this. The second call reads the string only if
    // it is still empty, and being virtual here it also reaches an override.
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

void CDocManager::RemoveAllDocTemplates()
{
    // RemoveHead takes the pointer off the list before the delete, so the list never holds a
    // template that is gone.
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
        // The strict comparison keeps the earlier template among equals.
        // CDocTemplate::MatchDocType gives at least yesAttemptForeign, so with it a file of
        // unknown extension goes to the first template.
        if (confidence > bestMatch) {
            bestMatch = confidence;
            best = tmpl;
            openDoc = match;
        }
        // Nothing ranks above yesAlreadyOpen, so asking further templates could not change the
        // result.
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

// Stops at the first refusal. Documents saved before that point stay saved, and the later ones are
// not asked.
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
        // Whole entries are compared, so two templates with the same name but different patterns
        // both appear.
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
            entries.push_back(entry);
            filter += entry;
        }
    }
    // The doubled bar ends the filter string, so this part has to come last; it is there even when
    // no template gave an entry.
    return filter + "All Files (*.*)|*.*||";
}

void CDocManager::LoadStdProfileSettings(UINT nMaxMRU)
{
    // The old list is dropped before the count is looked at, so a call with 0 also switches the
    // list off.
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
    // Made at the first call and destroyed at normal program exit, which deletes any templates
    // still on the list.
    static CDocManager manager;
    return &manager;
}

namespace {

std::string DataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // The XDG base directory rules want an absolute path, so an unset, empty or relative value
    // falls back to the default under the home folder.
    return data && *data == '/' ? std::string(data) : Paths::HomeDir() + "/.local/share";
}

std::string ProgramPath()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty string.
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Text for XML character data and attribute values.
std::string XmlText(const CString& text)
{
    std::string out;
    for (char c : text.ToUtf8()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A MIME subtype from a file type id: letters, digits, '-', '.' and '+' only.
std::string MimeName(const CString& id)
{
    std::string name = "application/x-";
    for (char c : id.ToUtf8())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+')
            name += char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

BOOL WriteWhole(const std::string& hostPath, const std::string& text)
{
    std::error_code error;
    // An error here is not examined, because a folder that is still absent makes the Open below
    // fail.
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path(), error);
    CAtomicFile file;
    return file.Open(Paths::FromHost(hostPath)) && file.Write(text.data(), text.size()) && file.Commit();
}

} // namespace

std::string CDocManager::DesktopExecLine(const std::string& programPath)
{
    // Inside double quotes '"', '`', '$' and '\' take a backslash; the desktop file's own string
    // escaping then doubles every backslash, and '%' is written "%%" so it is no field code.
    std::string quoted = "\"";
    // A '$' comes out as two backslashes and '$', a backslash as four backslashes, and "50%" as
    // "50%%".
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\" %f";
}

BOOL CDocManager::RegisterShellFileTypes(BOOL)
{
    CWinApp* app = AfxGetApp();
    const std::string appName = app && app->m_pszExeName ? app->m_pszExeName : "program";
    std::string mimeXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    std::vector<std::string> types;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = GetNextDocTemplate(pos);
        CString id, name;
        if (!tmpl->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty())
            continue;
        tmpl->GetDocString(name, CDocTemplate::regFileTypeName);
        const std::string mime = MimeName(id);
        // Compared after MimeName has lowered the case and dropped characters, so ids that differ
        // only in those ways count as one type and the first template's name and extensions are
        // used.
        if (std::find(types.begin(), types.end(), mime) != types.end())
            continue; // several templates share one file type
        types.push_back(mime);
        mimeXml += "  <mime-type type=\"" + mime + "\">\n    <comment>" + XmlText(name) + "</comment>\n";
        for (const CString& ext : tmpl->GetFilterExtensions())
            mimeXml += "    <glob pattern=\"*" + XmlText(ext) + "\"/>\n";
        mimeXml += "  </mime-type>\n";
    }
    mimeXml += "</mime-info>\n";
    // Without a single file type id nothing is written, and that counts as success.
    if (types.empty())
        return TRUE;

    std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(app ? app->m_pszAppName : appName.c_str()) +
                        "\nExec=" + DesktopExecLine(ProgramPath()) + "\nTerminal=false\nNoDisplay=false\nMimeType=";
    for (const std::string& type : types)
        entry += type + ";";
    entry += "\n";

    const std::string data = DataHome();
    // The results are kept in separate variables so that the desktop entry is still written when
    // the MIME file fails.
    const BOOL mimeOk = WriteWhole(data + "/mime/packages/" + appName + ".xml", mimeXml);
    const BOOL entryOk = WriteWhole(data + "/applications/" + appName + ".desktop", entry);
    return mimeOk && entryOk;
}
