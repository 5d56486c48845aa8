#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/FileSystem.h"
#include "framework/KelmApp2.h"
#include "patient/PatientData.h"
#include "spirometry/BrevanLink.h"
#include "ui/Wnd.h"
#include "utilities/StringList.h"

#include "../../resources/Vamber/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

const char* const g_apszTestKindKeys[TEST_KIND_COUNT] = {
    "Torvi_Online", "Torvi_Offline", "Calib_Spiro", "Calib_Gas", "Torvi_Big",
    "Calib_Gas_Torvi_Big", "Test_From_Device", "Torvi_Stabil_O2_Air", "Torvi_Cardiac_Output",
};

namespace {

// The main window's command: the current patient changed, renew the title.
constexpr UINT ID_PATIENT_CHANGED = 211;
// The folder of Vamber's tests inside a patient's folder.
constexpr const char* kTestsFolder = "Vamber\\";

// Truncated toward zero; a result beyond int (absurd inputs) is clamped, no value gives 0.
int TruncateLoad(double watts)
{
    if (std::isnan(watts))
        return 0;
    if (watts >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (watts <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(watts);
}

} // namespace

CVamberApp::CVamberApp() : CKelmApp("Vamber")
{
    for (int i = 0; i < TEST_KIND_COUNT; ++i)
        m_apszTestKinds[i] = g_apszTestKindKeys[i];
}

CVamberApp::~CVamberApp()
{
    delete m_pPatient;
    delete m_pSpiroLink;
}

int CVamberApp::FindTestKind(LPCTSTR key)
{
    if (!key)
        return TEST_KIND_ONLINE;
    // Index 0 is never compared: every unknown key opens as a laboratory test.
    for (int i = 1; i < TEST_KIND_COUNT; ++i) {
        if (std::strcmp(g_apszTestKindKeys[i], key) == 0)
            return i;
    }
    return TEST_KIND_ONLINE;
}

BOOL CVamberApp::HasPendingFieldTest() const
{
    return m_nContinueTest == 1 && !m_strStartedTestFile.IsEmpty();
}

void CVamberApp::SetPatient(CPatientData* newPatient)
{
    if (newPatient != m_pPatient)
        delete m_pPatient;
    m_pPatient = newPatient;
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->PostMessage(WM_COMMAND, ID_PATIENT_CHANGED, 0);
}

CString CVamberApp::GetTestFolder(const CPatientData* patient) const
{
    if (!patient || patient->m_dateOfBirth.GetStatus() != COleDateTime::valid || m_strPathName.IsEmpty())
        return CString();
    CString base = m_strPathName;
    if (base[base.GetLength() - 1] != '\\' && base[base.GetLength() - 1] != '/')
        base += '\\';
    const CPatientName name{patient->m_strLastName, patient->m_strFirstName, patient->GetPatientCode(),
                            patient->m_dateOfBirth};
    CString folder = base + CKelmApp2::PatientDataToFileTitle(name) + "\\" + kTestsFolder;
    // The name parts are sanitised; checked all the same, since a wrong folder would mix one
    // patient's tests into another's or write outside the results.
    return FileSystem::IsPathUnder(folder, base) ? folder : CString();
}

int CVamberApp::CalcTreadmillLoad(double grade, double speed, int mode) const
{
    return m_pPatient ? CalcTreadmillLoad(grade, speed, mode, m_pPatient->m_dWeight) : 0;
}

int CVamberApp::CalcTreadmillLoad(double grade, double speed, int mode, double weight)
{
    switch (mode) {
    case 0: {
        // Oxygen uptake of walking below 7 km/h and of running from 7 km/h, less the resting
        // uptake, over 10.5 mL/min per watt.
        const double vo2 = speed < 7.0 ? (0.29 * grade + 2.05) * weight * speed - 0.6 * weight
                                       : ((0.25 * grade + 2.11) * speed + 2.2) * weight;
        const double load = (vo2 - 151.0) * 0.09523809523809523;
        return load > 0.0 ? TruncateLoad(load) : 0;
    }
    case 1:
        // Lifting work along the slope; downhill it is negative and stays so.
        return TruncateLoad(std::sin(std::atan(grade * 0.01)) * weight * speed * 2.7472527472527473);
    case 2:
        return TruncateLoad(weight * grade * speed * 0.027472527472527472);
    default:
        return 0;
    }
}

int CVamberApp::GetShownChartCount() const
{
    int shown = 0;
    for (int bit = 0; bit < 4; ++bit)
        shown += (m_nDocViewChartCnfg >> bit) & 1;
    return shown;
}

void CVamberApp::BuildEcgCodes()
{
    m_waEcgCodes.RemoveAll();
    for (int wave = 0; wave < ECG_WAVE_COUNT; ++wave) {
        for (int lead = 0; lead < ECG_LEAD_COUNT; ++lead)
            m_waEcgCodes.Add(WORD((lead << 8) | wave));
    }
}

void CVamberApp::RebuildEcgSelection()
{
    m_baEcgSelected.RemoveAll();
    const int count = std::min(m_strTombelParams.GetLength(), ECG_CODE_COUNT);
    for (int i = 0; i < count; ++i) {
        if (m_strTombelParams[i] == '1')
            m_baEcgSelected.Add(BYTE(i));
    }
}

void CVamberApp::SetPeerLoadType(int type)
{
    if (!m_bPeerLoadType)
        m_nLoadTypeOwn = m_nLoadType;
    m_bPeerLoadType = true;
    m_nLoadType = type;
}

void CVamberApp::SetUserLoadType(int type)
{
    m_bPeerLoadType = false;
    m_nLoadType = type;
}

void CVamberApp::BeginEcgLoadSession()
{
    if (!m_bEcgLoadSession)
        m_nCooperationModeOwn = m_nErgometrCooperationMode;
    m_bEcgLoadSession = true;
    m_nErgometrCooperationMode = 0;
}

void CVamberApp::EndEcgLoadSession()
{
    if (!m_bEcgLoadSession)
        return;
    m_bEcgLoadSession = false;
    m_nErgometrCooperationMode = m_nCooperationModeOwn;
}

int CVamberApp::ConfiguredCooperationMode() const
{
    return m_bEcgLoadSession ? m_nCooperationModeOwn : m_nErgometrCooperationMode.load();
}

void CVamberApp::SetConfiguredCooperationMode(int mode)
{
    if (m_bEcgLoadSession)
        m_nCooperationModeOwn = mode;
    else
        m_nErgometrCooperationMode = mode;
}

void CVamberApp::SetHeartRate(double hr)
{
    CSingleLock lock(&m_csShared, TRUE);
    m_dHR = hr;
    m_dHRTick = GetTickCount();
}

void CVamberApp::SetSpO2(double spo2)
{
    CSingleLock lock(&m_csShared, TRUE);
    m_dSpO2 = spo2;
    m_dSpO2Tick = GetTickCount();
}

void CVamberApp::SetEcgImport(int element, double value)
{
    if (element < 0 || element >= ECG_IMPORT_COUNT)
        return;
    CSingleLock lock(&m_csShared, TRUE);
    m_adEcgImport[element] = value;
}

void CVamberApp::ResetEcgImport()
{
    CSingleLock lock(&m_csShared, TRUE);
    for (double& value : m_adEcgImport)
        value = 0.0;
}

CString GetTestFileName(const COleDateTime& start)
{
    CString extension = LoadListItem(IDR_VAMBER_TYPE, 4);
    if (extension.IsEmpty())
        extension = ".vmr";
    return start.Format("%Y-%m-%d, %H-%M-%S") + extension;
}

CVamberApp* VamberGetApp()
{
    return dynamic_cast<CVamberApp*>(AfxGetApp());
}

CVamberApp& theApp()
{
    CVamberApp* app = VamberGetApp();
    if (!app) {
        // Code of the program ran without the program's application object: a fault of the
        // program (or of a test that forgot to make one), never of the user's data.
        std::fputs("Vamber: no application object\n", stderr);
        std::abort();
    }
    return *app;
}
