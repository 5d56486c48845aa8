// The predicted values of a test and the test as the patient-database program takes it: the
// patient, the test's conditions and the rest and exercise values, with a plain-text log of the
// values sent.
#include "documents/VamberDoc.h"

#include "measure/rows/CardiacEstimate.h"
#include "measure/rows/OnLineParam.h"
#include "measure/rows/TestData.h"
#include "application/VamberApp.h"

#include "DtbManager.h"
#include "DtbParam.h"
#include "DtbParams.h"
#include "DtbPatient.h"
#include "DtbTest.h"
#include "DtbTestInfo.h"
#include "parameters/SingleParam.h"
#include "parameters/SingleParamMap.h"
#include "patient/PatientData.h"

#include "../../resources/Vamber/resource.h"
#include "core/FileSystem.h"
#include "ui/MessageBox.h"
#include "ui/Foreground.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"

#include <array>

namespace {

constexpr const char* DatabaseLogFolder = "C:\\KELM";
constexpr const char* DatabaseLogPath = "C:\\KELM\\testBazy.LOG";
constexpr const char* ProgramFamily = "Lumtar";
constexpr int DatabaseParamCount = 30;
// The catalogue parameter that entry k of the database table takes its rest and maximum from; -1
// for the entries that are computed or not sent.
constexpr std::array<int, DatabaseParamCount> CatalogueIndex = {
    17, 14, 15, 19, 4, 16, 43, 44, -1, 6, -1, 3, -1, 33, 32, 22, 23, 29, 7, -1, -1, -1, -1, -1, -1, -1, 30, 31, -1, -1,
};
enum : int {
    K_HR_RESERVE = 8,
    K_BREATHING_RESERVE = 12,
    K_CO = 20,
    K_SV = 21,
};
constexpr int P_HR = 4, P_VE = 6, P_VO2 = 14, P_REST_BREATHING_RESERVE = 34;

double NotNegative(double v) { return v < 0.0 ? 0.0 : v; }

// The spirometry value named by parameter 'param' of test template 'test', when the test holds it.
bool FindSpiroValue(const CSingleParamMap& values, const char* test, int param, double& value)
{
    const char* name = CVamberDoc::SpiroParamName(test, param);
    CSingleParam* p = name ? values.GetBVParam(name) : nullptr;
    if (!p)
        return false;
    value = p->GetParamValue();
    return true;
}

} // namespace

void CVamberDoc::GetPredictInputs(double& spiroValue, int& bicycle, int& gas) const
{
    const CVamberApp& app = theApp();
    spiroValue = NO_VALUE;
    if (m_pTestData)
        FindSpiroValue(m_pTestData->m_namedValues, "FV", 22, spiroValue);
    gas = (app.m_nAplicationType & 0x2) == 0 ? 1 : 0;
    switch (app.m_nErgometrCooperationMode) {
    case 1:
        bicycle = app.m_nErgometerType == 1 ? 1 : 0;
        break;
    case 2: {
        const int driver = app.m_nErgometerTypeDriver;
        bicycle = driver >= 51 && driver <= 100 ? 1 : 0;
        break;
    }
    default:
        bicycle = app.m_nLoadType != 0 ? 1 : 0;
        break;
    }
}

void CVamberDoc::ComputePredictedValues()
{
    if (!m_pPatient)
        return;
    double spiroValue = NO_VALUE;
    int bicycle = 0, gas = 0;
    GetPredictInputs(spiroValue, bicycle, gas);
    m_predictParams.SetData(m_pPatient->GetAgeAtTest(), short(m_pPatient->m_nHeight), m_pPatient->m_dWeight,
                            m_pPatient->IsFemale(), spiroValue, bicycle, gas);
    m_predictParams.Init();
}

void CVamberDoc::GetTestInfoForDatabase(CDtbTestInfo& info)
{
    if (!m_pTestData)
        return;
    int temperature = 0, pressure = 0, humidity = 0;
    COleDateTime date;
    m_pTestData->GetAmbient(temperature, pressure, humidity, date);
    info.m_wTemperature = WORD(temperature);
    info.m_wPressure = WORD(pressure);
    info.m_wHumidity = WORD(humidity);
    double spiroValue = NO_VALUE;
    int bicycle = 0, gas = 0;
    GetPredictInputs(spiroValue, bicycle, gas);
    info.m_fSpiroValue = float(spiroValue);
    info.m_wBicycle = WORD(bicycle);
    info.m_wGas = WORD(gas);
}

CString CVamberDoc::DatabaseParamName(int k)
{
    CString text;
    text.LoadString(UINT(IDS_DTB_PARAM_0 + k));
    const int open = text.ReverseFind('(');
    return open > 0 ? text.Left(open - 1) : text;
}

std::vector<CVamberDoc::DatabaseParam> CVamberDoc::DatabaseParams(const double* restMeans, const double* exerciseMax,
                                                                  const double* restMax, double mvv, double predictedHR)
{
    std::vector<DatabaseParam> out;
    auto add = [&](const char* prefix, int k, double value) { out.push_back({prefix + DatabaseParamName(k), value}); };
    for (int k = 0; k < DatabaseParamCount; ++k)
        if (CatalogueIndex[size_t(k)] >= 0)
            add("Rest ", k, NotNegative(restMeans[CatalogueIndex[size_t(k)]]));
    for (int k = 0; k < DatabaseParamCount; ++k)
        if (CatalogueIndex[size_t(k)] >= 0)
            add("Max ", k, NotNegative(exerciseMax[CatalogueIndex[size_t(k)]]));
    // The reserve left at the peak; without an MVV there is none.
    const double reserve = BreathingReserve(mvv, exerciseMax[P_VE]);
    if (reserve != NO_VALUE)
        add("Max ", K_BREATHING_RESERVE, NotNegative(reserve));
    add("Rest ", K_BREATHING_RESERVE, NotNegative(restMeans[P_REST_BREATHING_RESERVE]));
    if (predictedHR != NO_VALUE) {
        add("Max ", K_HR_RESERVE, predictedHR - exerciseMax[P_HR]);
        add("Rest ", K_HR_RESERVE, predictedHR - restMax[P_HR]);
    }
    // Cardiac output and stroke volume estimated from the O2 uptake; none without a peak, and no
    // stroke volume without a heart rate.
    const auto cardiac = [&](const char* prefix, double vo2, double hr) {
        const CardiacEstimate e = EstimateCardiac(vo2, hr, exerciseMax[P_VO2]);
        if (e.co != NO_VALUE)
            add(prefix, K_CO, NotNegative(e.co));
        if (e.sv != NO_VALUE)
            add(prefix, K_SV, NotNegative(e.sv));
    };
    cardiac("Rest ", restMeans[P_VO2], restMeans[P_HR]);
    cardiac("Max ", exerciseMax[P_VO2], exerciseMax[P_HR]);
    return out;
}

CString CVamberDoc::DatabaseLog(const std::vector<DatabaseParam>& params)
{
    CString log;
    for (const DatabaseParam& p : params) {
        CString line;
        line.Format("%s   %.2f\r\n", p.name.GetString(), p.value);
        log += line;
    }
    return log;
}

CDtbTest* CVamberDoc::BuildDatabaseTest()
{
    if (!m_pPatient)
        return nullptr;
    auto* test = new CDtbTest;
    auto* patient = new CDtbPatient;
    test->m_pPatient = patient;
    patient->m_strLastName = m_pPatient->m_strLastName;
    patient->m_strFirstName = m_pPatient->m_strFirstName;
    patient->m_dtBirthDate = m_pPatient->m_dateOfBirth;
    patient->m_wHeight = WORD(m_pPatient->m_nHeight);
    patient->m_dWeight = m_pPatient->m_dWeight;
    patient->m_dwSex = m_pPatient->IsFemale() ? 1 : 0;
    patient->m_strSource = ProgramFamily;
    if (m_pTestData) {
        m_pTestData->GetTestDate(patient->m_dtDate);
        for (int i = 0; i < m_pTestData->m_textLines.GetSize(); ++i)
            patient->m_strComment += m_pTestData->m_textLines[i] + "\r\n";
    }
    test->m_pTestInfo = new CDtbTestInfo;
    GetTestInfoForDatabase(*test->m_pTestInfo);
    test->m_pParams1 = new CDtbParams;

    double restMeans[ONLINE_PARAM_COUNT], exerciseMax[ONLINE_PARAM_COUNT], restMax[ONLINE_PARAM_COUNT];
    std::fill(std::begin(restMeans), std::end(restMeans), NO_VALUE);
    std::fill(std::begin(exerciseMax), std::end(exerciseMax), NO_VALUE);
    std::fill(std::begin(restMax), std::end(restMax), NO_VALUE);
    GetRestMeans(restMeans, ONLINE_PARAM_COUNT);
    GetExerciseMaxima(exerciseMax, ONLINE_PARAM_COUNT);
    GetRestMaxima(restMax, ONLINE_PARAM_COUNT);

    const double mvv = GetMVV();
    const double predictedHR = m_predictParams.FindValue(COnLineParam(P_HR).GetName());

    const std::vector<DatabaseParam> params = DatabaseParams(restMeans, exerciseMax, restMax, mvv, predictedHR);
    for (const DatabaseParam& p : params)
        test->m_pParams1->Add(new CDtbParam(p.name, p.value));
    // The log lies in the user's own folder and only the user reads it.
    const CString log = DatabaseLog(params);
    FileSystem::CreateDirectories(DatabaseLogFolder);
    if (!FileSystem::WriteFileAtomic(DatabaseLogPath, log.GetString(), size_t(log.GetLength()), 0600))
        AfxMessageBox(IDS_CRASH_FILE_OPEN_FAILED);
    return test;
}

BOOL CVamberDoc::SaveToDatabase(BOOL openDatabase)
{
    CVamberApp& app = theApp();
    if (!app.m_bDatabaseInstalled)
        return FALSE;
    int result = 3;
    {
        CWaitCursor wait;
        if (CDtbTest* test = BuildDatabaseTest()) {
            test->m_pPatient->m_dwValue1 = openDatabase ? 1 : 0;
            result = CDtbManager().SaveTest(test);
            delete test;
        }
    }
    // The test is in the database, not in its file: the modified flag stays, so that closing a
    // test not yet saved still asks.
    if (result == 1)
        app.ShowStatusText(IDS_DTB_SAVED);
    else if (result == 3)
        AfxMessageBox(IDS_DTB_SAVE_FAILED);
    // The exchange with the database program may have left another window in front; unless that
    // program is to be opened, the user goes on in ours.
    if (!openDatabase)
        if (CWnd* main = AfxGetMainWnd())
            SetForegroundWindow(main->GetSafeHwnd());
    return result != 3;
}

void CVamberDoc::OnUpdateSaveToDatabase(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bNewDocument && theApp().m_bDatabaseInstalled);
}
