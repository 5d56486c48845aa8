/*
 * Fetches one stored test from the unit's memory and turns it into a finished result in this
 * document. The menu command lists the used records in a dialog. A take then reads the record's
 * header and frames, decodes the conditions from the first two frames and rebuilds the breaths
 * from them. The dialog also carries the decoded conditions: ApplyRecordInfo reads them back from
 * it into the test data and recalculates. m_bGotData ties the steps together, since it is set only
 * after a complete read, and ApplyRecordInfo does nothing without it.
 */
#include "documents/DocTestFromDevice.h"

#include "../../resources/Vamber/resource.h"
#include "measure/rows/BreathMap.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/TestData.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgTakingTestFromDevice.h"
#include "application/VamberApp.h"

#include "core/WinStyles.h"
#include "patient/PatientData.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

IMPLEMENT_DYNCREATE(CDocTestFromDevice, CDocOfflineTest)

BEGIN_MESSAGE_MAP(CDocTestFromDevice, CDocOfflineTest)
    ON_COMMAND(ID_FIELD_GET_TEST, OnGetTestFromDevice)
    ON_UPDATE_COMMAND_UI(ID_FIELD_GET_TEST, OnUpdateGetTestFromDevice)
END_MESSAGE_MAP()

namespace {

constexpr int DirectoryTries = 3;

// Keeps the low eight bits of the field, so the result is 0..255 whatever the sign: a field of -10
// gives 246.
int Byte(const CSample& frame, int field) { return int(BYTE(LONGLONG(frame.GetField(field)))); }

// High byte first: bytes 3 and 245 give 3 * 256 + 245 = 1013.
int Word(const CSample& frame, int field) { return Byte(frame, field) << 8 | Byte(frame, field + 1); }

// A time of day on the record's date; an invalid date-time when the unit's bytes make none.
COleDateTime OnDate(const COleDateTime& date, int hour, int minute, int second)
{
    COleDateTime time;
    // The date is checked before its year, month and day are read, because an invalid one has none
    // to give. An hour such as 25 makes SetDateTime itself mark the result invalid.
    if (date.GetStatus() == COleDateTime::valid)
        time.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), hour, minute, second);
    else
        time.SetStatus(COleDateTime::invalid);
    return time;
}

} // namespace

CDocTestFromDevice::CDocTestFromDevice() : CDocTestFromDevice(g_apszTestKindKeys[TEST_KIND_FROM_DEVICE]) {}

CDocTestFromDevice::CDocTestFromDevice(const char* testKindKey) : CDocOfflineTest(testKindKey) {}

CDocTestFromDevice::~CDocTestFromDevice()
{
    // The dialog was given a pointer to this document, so it goes first, while the document is
    // still whole.
    m_pDialog.reset();
    if (m_pErgospirometer)
        m_pErgospirometer->Close();
}

void CDocTestFromDevice::PrepareAcquisition()
{
    CDocTorviTest::PrepareAcquisition();
    SetFrameKind(UNIT_CMD_READ_RECORD);
}

void CDocTestFromDevice::OnGetTestFromDevice()
{
    int states[MemoryRecords] = {};
    // A failed directory read is only reported; the dialog still opens, listing whatever entries
    // are marked as used.
    if (!ReadMemoryDirectory(states))
        AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
    CString list;
    // Records 0 and 3 in use give the list "0, 3, ".
    for (int i = 0; i < MemoryRecords; ++i)
        if (states[i] == RECORD_USED) {
            CString item;
            item.Format("%d, ", i);
            list += item;
        }
    if (!m_pDialog)
        m_pDialog = std::make_unique<CDlgTakingTestFromDevice>(this);
    m_pDialog->SetRecordList(list);
    m_pDialog->DoModal();
}

void CDocTestFromDevice::OnUpdateGetTestFromDevice(CCmdUI* pCmdUI)
{
    const int state = theApp().m_nState;
    // A successful take sets VS_RESULTS, which disables this command for the document's state from
    // then on.
    pCmdUI->Enable((state & (VS_NEW_TEST | VS_TEST_OPEN)) && !(state & VS_RESULTS));
}

// Runs the whole exchange with the unit: stop, open the directory, read the header, read the
// frames, stop again. A failed header or an empty record shows its own message and then the
// general failure message.
void CDocTestFromDevice::GetTestFromDevice(BYTE nRecord)
{
    CVamberApp& app = theApp();
    if (!m_pErgospirometer || !m_pErgospirometer->Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CErgospirometer& unit = *m_pErgospirometer;
    CSample reply;
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    if (!unit.SendCommandRetry(UNIT_CMD_OPEN_DIRECTORY, DirectoryTries)) {
        // The unit leaves directory mode on every way out.
        unit.SendCommand(UNIT_CMD_STOP, &reply);
        AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    unit.Purge();
    BOOL holdsTest = FALSE;
    int frames = 0;
    const BOOL answered = ReadRecordHeader(nRecord, holdsTest, frames);
    // Cleared only here, so the early returns above leave the flag of a previous take as it was.
    m_bGotData = 0;
    if (!answered) {
        AfxMessageBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
    } else if (!holdsTest) {
        AfxMessageBox(IDS_NO_TEST_IN_RECORD, MB_OK | MB_ICONEXCLAMATION);
    } else if (ReadDeviceRecord(nRecord, frames)) {
        // With the button disabled, a second take cannot be started from the dialog while this one
        // waits to be confirmed.
        if (m_pDialog && m_pDialog->GetSafeHwnd())
            if (CWnd* take = m_pDialog->GetDlgItem(IDC_TAKE))
                take->EnableWindow(FALSE);
        m_bGotData = 1;
    }
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    if (!m_bGotData) {
        AfxMessageBox(IDS_GETTING_DATA_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    app.m_nState &= ~(VS_ACQUISITION | VS_CONTROL_PHASE);
    app.m_nState |= VS_RESULTS;
    ApplyBridgePhases();
    FinishDeviceTest();
    NameTestFile();
    AfxMessageBox(IDS_GETTING_DATA_OK, MB_OK | MB_ICONINFORMATION);
}

// Each frame's data starts at field 1. Without a second frame only the ambient values and the gas
// calibration time are filled in.
void CDocTestFromDevice::DecodeConditions(const CSample& first, const CSample* second, RecordConditions& conditions)
{
    // The unit keeps the temperature as the signed byte it was sent.
    conditions.temperature = int(static_cast<signed char>(Byte(first, 1)));
    conditions.humidity = Byte(first, 2);
    conditions.pressure = Word(first, 3);
    COleDateTime date;
    date.SetDate(2000 + Byte(first, 5), Byte(first, 6), Byte(first, 7));
    conditions.gasCalibration = OnDate(date, Byte(first, 8), Byte(first, 9), Byte(first, 10));
    if (!second)
        return;
    // This time straddles the frames: hour and minute end the first, the second opens the next.
    // All three times share the record's single date.
    conditions.volumeCalibration = OnDate(date, Byte(first, 11), Byte(first, 12), Byte(*second, 1));
    // Four bytes, high word first, in hundredths: words 1 and 34464 make 100000, a coefficient of
    // 1000.00.
    const unsigned volume = unsigned(Word(*second, 2)) << 16 | unsigned(Word(*second, 4));
    conditions.volumeCoef = volume / 100.0;
    conditions.o2Coef = Word(*second, 6) / 100.0;
    conditions.co2Coef = Word(*second, 8) / 100.0;
    conditions.testStart = OnDate(date, Byte(*second, 10), Byte(*second, 11), Byte(*second, 12));
}

BOOL CDocTestFromDevice::ReadDeviceRecord(int nRecord, int nCount)
{
    std::vector<CSample> frames;
    if (!ReadRecordFrames(nRecord, nCount, frames))
        return FALSE;
    RecordConditions conditions;
    // A successful read must deliver at least two frames, as the conditions are spread over both.
    DecodeConditions(frames[0], &frames[1], conditions);
    if (m_pDialog)
        m_pDialog->SetAmbientConditions(conditions.temperature, conditions.humidity, conditions.pressure);
    {
        // The block releases the lock before PrepareAcquisition runs. Without a patient, weight
        // and height count as 0.
        CSingleLock lock(&theApp().m_csShared, TRUE);
        m_pFullBreathMap->SetConditions(SHORT(conditions.pressure), SHORT(conditions.temperature),
                                        m_pPatient ? m_pPatient->m_dWeight : 0.0,
                                        SHORT(m_pPatient ? m_pPatient->m_nHeight : 0));
    }
    PrepareAcquisition();
    if (m_pDialog) {
        m_pDialog->SetVolumeCoefficient(conditions.volumeCoef);
        m_pDialog->SetGasCoefficients(conditions.o2Coef, conditions.co2Coef);
        m_pDialog->SetVolumeCalibrationTime(conditions.volumeCalibration);
        m_pDialog->SetGasCalibrationTime(conditions.gasCalibration);
        m_pDialog->SetTestTime(conditions.testStart);
        m_pDialog->RefreshControls();
    }
    // The record's breaths replace whatever an earlier take left.
    TakeRecordBreaths(frames);
    return TRUE;
}

void CDocTestFromDevice::FinishDeviceTest()
{
    m_bRunning = 0;
    m_bStopping = 1;
    // The preparation started the blood-pressure readings as for a test measured on the PC.
    if (m_pBloodManometer)
        StopBloodPressure();
    CString title;
    title.LoadString(IDS_TEST_TITLE);
    SetTitle(title);
    ComputeOxygenDebt();
    m_pTestData->m_dwIndirectCalorimetry = DWORD(theApp().m_nIndirectCalorymetry);
    ComputeEnergy();
}

void CDocTestFromDevice::OnTestLoaded()
{
    UpdateChartData();
    // Zero rows shown makes the table start again from the first row at the update below.
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_CHANGED);
    SetModifiedFlag(TRUE);
}

void CDocTestFromDevice::ApplyRecordInfo()
{
    if (!m_pDialog || !m_bGotData)
        return;
    int temperature = 0, humidity = 0, pressure = 0;
    m_pDialog->GetAmbientConditions(temperature, humidity, pressure);
    double o2 = 0.0, co2 = 0.0;
    m_pDialog->GetGasCoefficients(o2, co2);
    const COleDateTime start = m_pDialog->GetTestTime();
    m_pTestData->SetTestDate(start);
    // Pressure comes before humidity here but after it in GetAmbientConditions, and first in
    // SetConditions; the casts would let a swap compile.
    m_pTestData->SetAmbient(SHORT(temperature), WORD(pressure), WORD(humidity), start);
    m_pTestData->SetSpiroCalib(m_pDialog->GetVolumeCoefficient(), m_pDialog->GetVolumeCalibrationTime());
    m_pTestData->SetGasCalib(o2, co2, m_pDialog->GetGasCalibrationTime());
    {
        CSingleLock lock(&theApp().m_csShared, TRUE);
        // The dialog's values replace those set during the take, and must be in place before
        // Recalculate uses them.
        m_pFullBreathMap->SetConditions(SHORT(pressure), SHORT(temperature), m_pPatient ? m_pPatient->m_dWeight : 0.0,
                                        SHORT(m_pPatient ? m_pPatient->m_nHeight : 0));
        m_pFullBreathMap->Recalculate();
        m_pFullBreathMap->SetRowCreated(TRUE);
        ResetChartData();
        UpdateChartData();
    }
    m_nTableRowsShown = 0;
    UpdateAllViews(nullptr, HINT_CHANGED);
}

void CDocTestFromDevice::ClearBreaths()
{
    // Nothing of a record the user did not confirm stays in the test.
    CSingleLock lock(&theApp().m_csShared, TRUE);
    // Both maps, the chart data and the flag are cleared under one lock; with the flag at 0, a
    // later ApplyRecordInfo returns at once.
    m_pBreathMap->DeleteAll();
    m_pFullBreathMap->DeleteAll();
    ResetChartData();
    m_bGotData = 0;
}
