// The spirometry values that the spirometry program leaves for the patient: read with a test,
// checked for age, shown; and the predicted values shown.
#include "documents/VamberDoc.h"

#include "measure/rows/TestData.h"
#include "documents/dialogs/DlgPredicts.h"
#include "documents/dialogs/DlgSpirometryParameters.h"
#include "application/VamberApp.h"

#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"
#include "parameters/TestIds.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"
#include "patient/PatientData.h"

#include "../../resources/Vamber/resource.h"
#include "core/FileSystem.h"
#include "ui/MessageBox.h"

namespace {

// Values measured longer ago than this are reported as old.
constexpr int MaxBVParamsAgeDays = 30;
// The MVV estimated from the FEV1 when the spirometry program left no MVV.
constexpr double MvvPerFev1 = 40.0;
// Both are positions handed to the test template's GetParamName. They coincide, but each is used
// with its own test id in GetMVV.
constexpr int MvvIndex = 1, Fev1Index = 1;
constexpr const char* MeasureDateFormat = "%Y-%m-%d, %H-%M-%S";

CString Load(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString Number(double value)
{
    CString text;
    text.Format("%.2f", value);
    return text;
}

// Every value of the map in the map's order.
template <class F>
void ForEachBVParam(const CSingleParamMap& values, F f)
{
    // GetNextAssoc moves pos on and sets it to null after the last entry, which ends the loop. The
    // callback must not add or remove entries, as that would upset the iteration.
    POSITION pos = values.GetStartPosition();
    while (pos) {
        CString key;
        CObject* object = nullptr;
        values.GetNextAssoc(pos, key, object);
        // An entry that is null or not a CSingleParam is passed over, so the callbacks can take a
        // reference without checking.
        if (auto* p = dynamic_cast<CSingleParam*>(object))
            f(*p);
    }
}

// Dialog 'dialog' with the first texts it has statics for.
void ShowTexts(CDlgTexts& dialog, const std::vector<CString>& texts)
{
    for (size_t i = 0; i < texts.size(); ++i)
        dialog.SetText(int(i), texts[i]);
    dialog.DoModal();
}

} // namespace

// Gives the name under which GetMVV looks a value up among the test's named values. Null means
// that the template map or the template is not there, and callers have to check for it.
const char* CVamberDoc::SpiroParamName(const char* testId, int index)
{
    CTestTemplateMap* map = theApp().GetTestTemplateMap();
    CTestTemplate* tmpl = map ? map->Get(testId) : nullptr;
    return tmpl ? tmpl->GetParamName(index) : nullptr;
}

// A measured MVV takes precedence; the FEV1 serves only when there is none. An FEV1 of 3.5, for
// example, gives 40 * 3.5 = 140.
double CVamberDoc::GetMVV() const
{
    if (!m_pTestData)
        return NO_VALUE;
    // An unknown parameter name and a value absent from the test both end as NO_VALUE, so the
    // steps below need a single check.
    const auto value = [this](const char* testId, int index) {
        const char* name = SpiroParamName(testId, index);
        const CSingleParam* p = name ? m_pTestData->m_namedValues.GetBVParam(name) : nullptr;
        return p ? p->GetParamValue() : NO_VALUE;
    };
    const double mvv = value(TID_MVV, MvvIndex);
    if (mvv != NO_VALUE)
        return mvv;
    const double fev1 = value(TID_FV, Fev1Index);
    return fev1 != NO_VALUE ? MvvPerFev1 * fev1 : NO_VALUE;
}

// The share of the MVV left unused at peak ventilation, in percent: an MVV of 140 and a peak of
// 105 give 100 * 35 / 140 = 25. A peak above the MVV gives a negative reserve, which is not
// clipped. The negated comparisons turn away NaN as well as zero and negative input.
double CVamberDoc::BreathingReserve(double mvv, double vePeak)
{
    // Without exercise rows the peak ventilation is 0: that leaves no reserve of 100 %.
    if (!(mvv > 0) || !(vePeak > 0))
        return NO_VALUE;
    return 100.0 * (mvv - vePeak) / mvv;
}

CString CVamberDoc::GetBVParamsPath() const
{
    const CVamberApp& app = theApp();
    CString folder = app.GetTestFolder(m_pPatient);
    if (folder.IsEmpty())
        return CString();
    // The patient's folder holds the program's test folder.
    folder = folder.Left(folder.GetLength() - 1);
    // With the last character already cut, the last backslash is the one before the test folder's
    // name: "D:\Data\P1\Test" becomes "D:\Data\P1\". The + 1 keeps the separator, which the file
    // name is appended to directly.
    folder = folder.Left(folder.ReverseFind('\\') + 1);
    const CString path = folder + FileSystem::SanitizeNamePart(m_pPatient->m_strLastName) + " " +
                         FileSystem::SanitizeNamePart(m_pPatient->m_strFirstName) + ".prm";
    // The finished path must lie under both the patient's folder and the application's
    // m_strPathName. Otherwise the result is empty, which both callers treat as having no file to
    // read.
    return FileSystem::IsPathUnder(path, folder) && FileSystem::IsPathUnder(path, app.m_strPathName) ? path : CString();
}

// Reads straight into the test's own named values, where GetMVV and WarnOldBVParams find them.
// FALSE covers a missing path, a missing test and a failed read alike.
BOOL CVamberDoc::LoadBVParams()
{
    const CString path = GetBVParamsPath();
    if (path.IsEmpty() || !m_pTestData)
        return FALSE;
    try {
        return m_pTestData->m_namedValues.Read(path);
    } catch (CException* e) {
        // A broken file: the test goes on without spirometry values.
        e->Delete();
        return FALSE;
    }
}

// The current time is a parameter, so the result depends only on the arguments and the loaded
// texts.
CString CVamberDoc::OldBVParamsText(const CSingleParamMap& values, const COleDateTime& now)
{
    CString text;
    text.Format(Load(IDS_BV_PARAMS_OLD).GetString(), MaxBVParamsAgeDays);
    bool old = false;
    ForEachBVParam(values, [&](const CSingleParam& p) {
        // Whole seconds: the span's whole days would let a value 30 days and some hours old pass.
        if ((now - p.GetParamTime()).GetTotalSeconds() <= MaxBVParamsAgeDays * 86400.0)
            return;
        old = true;
        text += p.GetParamName() + "\t" + Load(IDS_BV_PARAMS_MADE) + p.GetParamTime().Format(MeasureDateFormat) + "\r\n";
    });
    // The heading is already in the text, so only the flag tells whether a value was listed.
    // WarnOldBVParams relies on the empty result to stay silent.
    return old ? text : CString();
}

void CVamberDoc::WarnOldBVParams()
{
    if (!m_pTestData)
        return;
    const CString text = OldBVParamsText(m_pTestData->m_namedValues, COleDateTime::GetCurrentTime());
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_ICONINFORMATION);
}

// Each value adds three texts in a fixed order: name, value, time. ShowTexts assigns texts by
// position, so a change to the number or order here shifts what follows in the dialog.
std::vector<CString> CVamberDoc::BVParamTexts(const CSingleParamMap& values)
{
    std::vector<CString> texts;
    ForEachBVParam(values, [&](const CSingleParam& p) {
        texts.push_back(Load(IDS_TEXT_NAME) + p.GetParamName());
        texts.push_back(Load(IDS_BV_VALUE) + Number(p.GetParamValue()));
        texts.push_back(p.GetParamTime().Format(MeasureDateFormat));
    });
    return texts;
}

std::vector<CString> CVamberDoc::PredictTexts(const CPredictTorviParams& predicts)
{
    std::vector<CString> texts;
    for (int i = 0; i < predicts.GetSize(); ++i) {
        const CPredictTorviParam& p = *predicts.Get(i);
        // A skipped parameter leaves no gap: the next one takes its four positions, which keeps
        // the groups of name, nominal, low and upper aligned.
        if (p.GetPredictValue() == NO_VALUE)
            continue;
        texts.push_back(Load(IDS_TEXT_NAME) + p.GetPredictName());
        texts.push_back(Load(IDS_PREDICT_NOMINAL) + Number(p.GetPredictValue()));
        texts.push_back(Load(IDS_PREDICT_LOW) + Number(p.GetPredictLowValue()));
        texts.push_back(Load(IDS_PREDICT_UPPER) + Number(p.GetPredictHighValue()));
    }
    return texts;
}

void CVamberDoc::OnLastBVParams()
{
    // The file is read afresh into a local map, so showing it leaves the values held by the test
    // unchanged.
    CSingleParamMap values;
    const CString path = GetBVParamsPath();
    BOOL read = FALSE;
    try {
        read = !path.IsEmpty() && values.Read(path);
    } catch (CException* e) {
        // MFC exceptions caught by pointer must be deleted by the handler. 'read' is still FALSE
        // here, so a broken file leads to the same message as an absent or empty one.
        e->Delete();
    }
    if (!read || values.IsEmpty()) {
        AfxMessageBox(IDS_NO_BV_PARAMS, MB_ICONINFORMATION);
        return;
    }
    CDlgSpirometryParameters dialog;
    ShowTexts(dialog, BVParamTexts(values));
}

void CVamberDoc::OnShowPredicts()
{
    if (m_predictParams.GetSize() == 0) {
        AfxMessageBox(IDS_NO_PREDICTS);
        return;
    }
    CDlgPredicts dialog;
    ShowTexts(dialog, PredictTexts(m_predictParams));
}
