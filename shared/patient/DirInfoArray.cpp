/*
 * Keeps a sorted list of patient folders in memory and mirrors it in one file. Load restores the
 * entries, the known folders and the settings; BuildIndex then compares the results folder with
 * the known folders and looks for test files just in those counted as new. A change made by
 * building, sorting or inserting clears m_bSaved, which makes the destructor save. Insertion
 * relies on the sort kind held in the settings, because Find searches by halves in that order.
 */
#include "patient/DirInfoArray.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MemFile.h"
#include "patient/DIASettings.h"
#include "patient/PatientData.h"
#include "patient/PatientFolders.h"
#include "ui/ProgressCtrl.h"
#include "ui/WaitCursor.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

IMPLEMENT_SERIAL(CDirInfoArray, CObArray, VERSIONABLE_SCHEMA | 1)

CDirInfoArray::CDirInfoArray() = default;

CDirInfoArray::CDirInfoArray(CPatientFolders* app) : m_pApp(app)
{
    if (!app)
        AfxThrowNotSupportedException();
    m_strFilePath = app->GetKelmDir() + "dirinfo" + app->GetExtension() + ".dat";
}

CDirInfoArray::~CDirInfoArray()
{
    // Must come before the entries are deleted, or an empty index would be written.
    if (!m_bSaved)
        Save(0);
    RemoveAllData();
    delete m_pSettings;
}

void CDirInfoArray::RemoveAllData()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

int CDirInfoArray::Load()
{
    if (m_strFilePath.IsEmpty())
        return 0;
    CFile file;
    if (!file.Open(m_strFilePath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return 0;
    // Done after the file has opened, so a failed open leaves the entries in memory untouched.
    RemoveAllData();
    try {
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged index is rebuilt from the folders rather than trusted in part.
        e->Delete();
        // With both lists empty, the next BuildIndex treats each folder it finds as new.
        RemoveAllData();
        m_knownFolders.RemoveAll();
        return 0;
    }
    m_bSaved = 1;
    return 1;
}

int CDirInfoArray::Save(int force)
{
    if (m_strFilePath.IsEmpty())
        return 0;
    if (m_bSaved && !force)
        return 1;
    CMemFile image;
    {
        // The index is first written to memory, and the archive is closed before the image is
        // read, since its last bytes may still be in the 4096-byte buffer.
        CArchive ar(&image, CArchive::store, 4096);
        Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(image.GetLength()));
    image.SeekToBegin();
    image.Read(bytes.data(), UINT(bytes.size()));
    // A crash while saving leaves the previous index whole.
    if (!FileSystem::WriteFileAtomic(m_strFilePath, bytes.data(), bytes.size()))
        return 0;
    // Reached after a successful write, so unsaved changes stay marked when the write fails.
    m_bSaved = 1;
    return 1;
}

// Storing and loading must keep one order: count, entries, known folders, settings. An entry read
// as null is skipped, so the array can end up shorter than the stored count.
void CDirInfoArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            ar.WriteObject(GetAt(i));
        m_knownFolders.Serialize(ar);
        ar.WriteObject(m_pSettings);
        return;
    }
    RemoveAllData();
    const DWORD_PTR count = ar.ReadCount();
    // Every entry takes at least its null-object tag.
    ar.EnsureRemaining(ULONGLONG(count) * 2);
    for (DWORD_PTR i = 0; i < count; ++i) {
        auto* entry = static_cast<CPatientDirInfo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CPatientDirInfo)));
        if (entry)
            Add(entry);
    }
    m_knownFolders.Serialize(ar);
    delete m_pSettings;
    // Cleared before the read, so that an exception there does not leave the destructor a freed
    // pointer. An archive that ends here gets default settings.
    m_pSettings = nullptr;
    if (ar.GetRemaining() > 0)
        m_pSettings = static_cast<CDIASettings*>(ar.ReadOwnedObject(RUNTIME_CLASS(CDIASettings)));
    if (!m_pSettings)
        m_pSettings = new CDIASettings;
}

// With entries present, known folders A and B and current folders B and C, newFolders gets C, A
// counts as gone and the result is 2. The known folders are replaced on the way, so the caller has
// to act on the result at once.
int CDirInfoArray::CheckDirDifference(CStringArray& newFolders)
{
    newFolders.RemoveAll();
    const CString results = m_pApp->GetTestResultDir();
    std::vector<FileSystem::FolderEntry> entries;
    FileSystem::ListFolder(results, entries);
    std::set<CString> current;
    for (const auto& entry : entries)
        if (entry.isDirectory && m_pApp->IsProperPatientDir(entry.name))
            current.insert(results + entry.name + "\\");

    std::set<CString> known;
    for (int i = 0; i < m_knownFolders.GetSize(); ++i)
        known.insert(m_knownFolders[i]);
    int gone = 0;
    for (const CString& folder : known)
        gone += current.count(folder) == 0;
    // An index without entries takes the known folders as new too, which fills it again from
    // scratch.
    for (const CString& folder : current)
        if (GetSize() == 0 || known.count(folder) == 0)
            newFolders.Add(folder);

    m_knownFolders.RemoveAll();
    for (const CString& folder : current)
        m_knownFolders.Add(folder);
    return newFolders.GetSize() + gone;
}

void CDirInfoArray::BuildIndex()
{
    if (!m_pApp)
        return;
    CWaitCursor wait;
    CStringArray newFolders;
    if (CheckDirDifference(newFolders) == 0)
        return;
    m_bSaved = 0;

    // Entries of folders that are gone.
    const std::set<CString> known(m_knownFolders.GetData(), m_knownFolders.GetData() + m_knownFolders.GetSize());
    // Runs backwards, so that a removal does not shift entries still to be visited.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (known.count(GetAt(i)->m_strFolder) == 0) {
            delete GetAt(i);
            RemoveAt(i);
        }
    }

    for (int i = 0; i < newFolders.GetSize(); ++i) {
        CString path;
        CPatientData* found = nullptr;
        int appTests = 1;
        // A file of the application's own tests is preferred; failing that, any test file supplies
        // the patient's name with appTests 0. A folder with neither gets no entry, though it stays
        // among the known folders.
        if (!m_pApp->FindFirstTestFile(newFolders[i], path, found)) {
            appTests = 0;
            if (!m_pApp->FindAnyTestFile(newFolders[i], path, found))
                continue;
        }
        std::unique_ptr<CPatientData> patient(found);
        InsertDirInfo(new CPatientDirInfo(newFolders[i], patient->m_strFirstName, patient->m_strLastName,
                                          &patient->m_dateOfBirth, appTests));
        ShowProgress(i + 1, newFolders.GetSize());
    }
    // Sets the recorded sort kind to folder name as well, replacing an earlier choice, but just
    // when the scan found a difference.
    SortBy(CPatientDirInfo::ByFolderName);
}

void CDirInfoArray::RebuildIndex()
{
    RemoveAllData();
    m_knownFolders.RemoveAll();
    // Needed here because BuildIndex returns early when there are no folders, and the emptied
    // index would still count as saved.
    m_bSaved = 0;
    BuildIndex();
}

void CDirInfoArray::SortBy(short kind)
{
    CWaitCursor wait;
    // Sorts a copy of the pointers and writes it back one by one, which lets the bar move. Entries
    // that compare equal keep their earlier order.
    std::vector<CObject*> entries(GetData(), GetData() + GetSize());
    std::stable_sort(entries.begin(), entries.end(), [kind](CObject* a, CObject* b) {
        return static_cast<CPatientDirInfo*>(a)->Compare(static_cast<CPatientDirInfo*>(b), kind) < 0;
    });
    for (int i = 0; i < GetSize(); ++i) {
        SetAt(i, entries[size_t(i)]);
        ShowProgress(i + 1, GetSize());
    }
    if (!m_pSettings)
        m_pSettings = new CDIASettings;
    // Find needs the kind recorded here to match the actual order of the entries.
    m_pSettings->m_nSortKind = WORD(kind);
    m_bSaved = 0;
}

void CDirInfoArray::ShowProgress(int done, int total)
{
    if (!m_pProgress || total <= 0)
        return;
    // Whole percent: 1 of 3 gives 33, 3 of 3 gives 100. An unchanged value is not sent to the bar
    // again.
    const int percent = 100 * done / total;
    if (m_pProgress->GetPos() != percent)
        m_pProgress->SetPos(percent);
}

int CDirInfoArray::GetSortedKind() const
{
    return m_pSettings ? m_pSettings->m_nSortKind : -1;
}

void CDirInfoArray::SetAllValid(int shown)
{
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i)->SetValid(shown);
}

int CDirInfoArray::GetValidCout() const
{
    int shown = 0;
    for (int i = 0; i < GetSize(); ++i)
        shown += GetAt(i)->GetValid() ? 1 : 0;
    return shown;
}

int CDirInfoArray::Find(const CPatientDirInfo* entry, int& index) const
{
    // Looks at the entries one after another, because the current order need not be by folder.
    for (int i = 0; i < GetSize(); ++i) {
        if (*GetAt(i) == *entry) {
            index = i;
            return 1;
        }
    }
    const int kind = GetSortedKind();
    if (kind < CPatientDirInfo::ByFirstName || kind > CPatientDirInfo::ByFolderName) {
        index = GetSize();
        return 0;
    }
    // The first entry that sorts after the given one.
    int low = 0, high = GetSize();
    // An equal entry goes behind those already there: putting C into A, C, C, E tries index 2,
    // then 3, and ends with position 3.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (GetAt(mid)->Compare(entry, short(kind)) > 0)
            high = mid;
        else
            low = mid + 1;
    }
    index = low;
    return 0;
}

// The caller must not use entry after the call, since it may have been deleted.
void CDirInfoArray::InsertDirInfo(CPatientDirInfo* entry, int /*unused*/)
{
    int index = 0;
    if (Find(entry, index)) {
        CPatientDirInfo* existing = GetAt(index);
        if (!existing->HasAppTests()) {
            existing->SetAppTests(1);
            m_bSaved = 0;
        }
        delete entry;
        return;
    }
    InsertAt(index, entry);
    m_bSaved = 0;
}
