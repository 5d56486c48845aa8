// CDirInfoArray: the patient directory index, one CPatientDirInfo per patient folder of the test
// results folder, kept in the file "dirinfo<ext>.dat" of the maker's folder so that a patient list
// needs no test file opened. It owns its entries and its settings.
//
// The index follows the folders by their set: a scan adds entries for folders that appeared and
// drops the entries of folders that went, and an entry is identified by its folder alone.
#pragma once

#include "core/Array.h"
#include "core/String.h"
#include "patient/PatientDirInfo.h"

class CDIASettings;
class CPatientFolders;
class CProgressCtrl;

class CDirInfoArray : public CObArray {
    DECLARE_SERIAL(CDirInfoArray)
public:
    // An index without a file.
    CDirInfoArray();
    // The index of the application's folders; a null application throws CNotSupportedException.
    explicit CDirInfoArray(CPatientFolders* app);
    // Saves when the file does not match the memory.
    ~CDirInfoArray() override;

    CString GetFilePath() const { return m_strFilePath; }
    int IsSaved() const { return m_bSaved; }

    // 0 without a file path or when the file cannot be opened or read.
    int Load();
    // 1 without writing when nothing changed and not forced; 0 without a path or on a write failure.
    int Save(int force);

    // Adds the entries of folders that appeared since the last scan and drops those of folders
    // that went, then sorts by folder name.
    void BuildIndex();
    void RebuildIndex();
    // Takes the entry over: an entry of the same folder is marked as having application tests and
    // the given one deleted; otherwise it goes in at its place in the current order.
    void InsertDirInfo(CPatientDirInfo* entry, int unused = 0);

    void SortBy(short kind);
    // -1 without settings.
    int GetSortedKind() const;
    void SetAllValid(int shown);
    int GetValidCout() const;
    CPatientDirInfo* GetAt(int index) const { return static_cast<CPatientDirInfo*>(CObArray::GetAt(index)); }
    int GetDirInfoSize() const { return GetSize(); }
    const CStringArray& GetKnownFolders() const { return m_knownFolders; }
    // The bar that building and sorting move from 0 to 100 (null: none). The owner of the bar
    // takes it back before the bar goes.
    void SetProgressBar(CProgressCtrl* progress) { m_pProgress = progress; }
    void RemoveAllData();

    void Serialize(CArchive& ar) override;

protected:
    // 1 with the index of the entry of the same folder; else 0 with the position that keeps the
    // current order.
    int Find(const CPatientDirInfo* entry, int& index) const;
    // Scans the results folder: the folders that appeared go to newFolders, and the known folders
    // become the current ones. The number of folders that appeared or went.
    int CheckDirDifference(CStringArray& newFolders);

private:
    // Moves the bar to the share of 'done' in 'total', when that changes it.
    void ShowProgress(int done, int total);

    CString m_strFilePath;
    CStringArray m_knownFolders;
    CDIASettings* m_pSettings = nullptr;
    CPatientFolders* m_pApp = nullptr;
    CProgressCtrl* m_pProgress = nullptr;
    int m_bSaved = 1;
};
