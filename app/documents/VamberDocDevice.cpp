// The measuring unit's test memory: its directory of ten records, the first free record, and the
// erasing of the memory.
#include "documents/VamberDoc.h"

#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"

#include "../../resources/Vamber/resource.h"
#include "core/Clock.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

namespace {

constexpr int DirectoryTries = 3;
constexpr DWORD SettleMs = 50;
// The analyser mode the measuring unit's O2 channel is read in.
constexpr int AnalyserModeUnit = 6;

int RecordState(double field)
{
    if (field == UNIT_RECORD_USED || field == UNIT_RECORD_USED_ALT)
        return CVamberDoc::RECORD_USED;
    return field == 0 ? CVamberDoc::RECORD_FREE : CVamberDoc::RECORD_UNKNOWN;
}

} // namespace

BOOL CVamberDoc::ReadMemoryDirectory(int states[MemoryRecords])
{
    if (!m_pErgospirometer || !m_pErgospirometer->Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CErgospirometer& unit = *m_pErgospirometer;
    CSample reply;
    // Frames left from an earlier exchange (the replies to the stops that ended a measurement
    // while its frames still came in) would be read as the directory's replies, one behind each.
    unit.Purge();
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    BOOL ok = unit.SendCommandRetry(UNIT_CMD_OPEN_DIRECTORY, DirectoryTries);
    for (BYTE i = 0; ok && i < MemoryRecords; ++i) {
        unit.Purge();
        ok = unit.SendCommand(UNIT_CMD_RECORD_HEADER, &reply, &i, 1);
        if (ok)
            states[i] = RecordState(reply.GetField(UNIT_RECORD_STATE_FIELD));
    }
    // The unit leaves directory mode whether or not the directory was read.
    unit.SendCommand(UNIT_CMD_STOP, &reply);
    return ok;
}

int CVamberDoc::FindFreeRecord()
{
    int states[MemoryRecords] = {};
    if (!ReadMemoryDirectory(states))
        return -2;
    for (int i = 0; i < MemoryRecords; ++i)
        if (states[i] == RECORD_FREE)
            return i;
    return -1;
}

BOOL CVamberDoc::ClearDeviceMemory(BOOL always)
{
    if (!m_pErgospirometer || !m_pErgospirometer->Open()) {
        MsgBox(IDS_INIT_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    Sleep(SettleMs);
    int states[MemoryRecords] = {};
    if (!ReadMemoryDirectory(states)) {
        // A unit that does not answer is said so: the user's erase, or the start that waited
        // for it, ends for a reason the user can see.
        MsgBox(IDS_DEVICE_COMM_FAILED, MB_OK);
        return FALSE;
    }
    int tests = 0;
    for (int state : states)
        tests += state == RECORD_USED ? 1 : 0;
    if (tests == 0 && !always)
        return TRUE;
    if (tests > 0) {
        CString question;
        CString format;
        format.LoadString(IDS_TESTS_IN_UNIT);
        question.Format(format.GetString(), tests);
        if (MsgBox(question, MB_OKCANCEL) != IDOK)
            return FALSE;
    }
    // Only a confirmed erase is sent, and "erased" is said only when the unit reports it done.
    if (MsgBox(IDS_ZEROING_FLASH, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (!m_pErgospirometer->ZeroFlash()) {
        MsgBox(IDS_DEVICE_COMM_FAILED, MB_OK);
        return FALSE;
    }
    MsgBox(IDS_MEMORY_ERASED, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

void CVamberDoc::SendLoadSettings()
{
    if (m_pErgospirometer)
        m_pErgospirometer->SetGasCorrection(GetPressureRatio(), theApp().m_dGasO2Coef, theApp().m_dGasCO2Coef, 0.0,
                                            0.0, 0.0);
}

void CVamberDoc::SendErgometerSettings()
{
    if (!m_pErgospirometer)
        return;
    m_pErgospirometer->SetAnalyserMode(AnalyserModeUnit);
    m_pErgospirometer->SetO2Divider(theApp().m_dGasO2Divider, 0.0);
}
