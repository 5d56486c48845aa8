// The exercise test's "Export to txt file": the result rows with the results table's columns as a
// tab-separated text file in the patient's test folder.
#include "documents/DocTorviTest.h"

#include "documents/TextExport.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "core/FileSystem.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "utilities/Files.h"
#include "utilities/Interface.h"

#include "../../resources/Vamber/resource.h"

#include <vector>

namespace {

// The table's first two rows are its headers: data row r is table row r + 2, and the breath map
// keeps the table rows the user removed. A removed row only leaves the breath-by-breath rows; once
// rows are averaged the table shows them all, and so does the export.
std::vector<bool> RemovedRows(const CFullBreathMap& map, bool hasTable)
{
    std::vector<bool> removed(size_t(map.GetSize()), false);
    if (!hasTable || map.GetInterval() != 0)
        return removed;
    for (int k = 0; k < map.m_dwRemovedBreaths.GetSize(); ++k) {
        const long row = long(map.m_dwRemovedBreaths[k]) - 2;
        if (row >= 0 && row < long(removed.size()))
            removed[size_t(row)] = true;
    }
    return removed;
}

// The export file beside the test: the folder of the test's own patient, where the test itself is
// saved, and the test's date. FALSE when there is no such folder or the name would leave the
// results folder.
BOOL ExportFileName(const CPatientData* patient, const CTestData& testData, CString& file)
{
    CVamberApp& app = theApp();
    const CString folder = app.GetTestFolder(patient);
    COleDateTime start;
    if (folder.IsEmpty() || !testData.GetTestDate(start) || start.GetStatus() != COleDateTime::valid)
        return FALSE;
    file = folder + start.Format("%Y-%m-%d, %H-%M-%S") + ".txt";
    if (!FileSystem::IsPathUnder(file, app.m_strPathName))
        return FALSE;
    CreateDir(folder);
    return TRUE;
}

} // namespace

void CDocTorviTest::OnExportText()
{
    CVamberApp& app = theApp();
    CString file;
    {
        CSingleLock lock(&app.m_csShared, TRUE);
        if (m_pFullBreathMap->GetSize() == 0)
            return;
    }
    if (!ExportFileName(m_pPatient, *m_pTestData, file)) {
        MsgBox(IDS_EXPORT_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An earlier export of this test is replaced only when the user says so.
    if (FileSystem::Exists(file) &&
        MsgBox(IDS_EXPORT_OVERWRITE, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;

    COnLineParamSet params;
    params.SetSelectionString(app.m_strViewableParams);
    params.SetConfigString(app.m_strParamsConfig);
    CTextExport text(CTextExport::Style::Table);
    for (const CString& name : CTextExport::ConfigNames(params.GetConfigString())) {
        const int index = params.FindName(name);
        if (index >= 0 && params.GetParam(index)->IsSelected())
            text.AddColumn(params, index);
    }
    text.WriteHeader();

    const bool hasTable = GetTableGrid() != nullptr;
    // The clock time counts from this test's own start, whichever test window is open besides.
    const double start = CVamberApp::GetTestTime(m_pTestData);
    if (text.GetColumnCount() > 0) {
        CSingleLock lock(&app.m_csShared, TRUE);
        const std::vector<bool> removed = RemovedRows(*m_pFullBreathMap, hasTable);
        for (int r = 0; r < m_pFullBreathMap->GetSize(); ++r)
            if (!removed[size_t(r)])
                text.WriteRow(*m_pFullBreathMap->GetRecord(r), r + 1, start);
    }
    if (!text.Save(file)) {
        MsgBox(IDS_EXPORT_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString saved;
    saved.LoadString(IDS_EXPORT_SAVED);
    MsgBox(saved + " " + file, MB_OK | MB_ICONINFORMATION);
}
