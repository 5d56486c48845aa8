// CDocTorviTest and the measuring unit's memory: the test conditions written into the unit and
// checked by their echo, and the lookup of a free record of the unit's test memory. The laboratory
// test by radio (CDocOnlineTest::SendTestConditions) and the field test need both before the unit
// records a test by itself.
#include "documents/DocOnlineTest.h"
#include "documents/DocTorviTest.h"

#include "../../resources/Vamber/resource.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/Sample.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <array>
#include <vector>

namespace {

constexpr DWORD kBeforeEchoMs = 60;
constexpr DWORD kEchoPauseMs = 150;
constexpr DWORD kEchoTimeoutMs = 500;
// Fields 1..12 of the first echo frame and 1..5 of the second hold the stored bytes.
constexpr int kFirstEchoFields = 12;
constexpr int kSecondEchoFields = 5;

std::array<BYTE, 3> TimeOfDay(const COleDateTime& time)
{
    return {BYTE(time.GetHour()), BYTE(time.GetMinute()), BYTE(time.GetSecond())};
}

} // namespace

int CDocTorviTest::FindFreeDeviceRecord()
{
    return FindFreeRecord();
}

BOOL CDocTorviTest::StoreTestConditions()
{
    if (!m_pErgospirometer)
        return FALSE;
    CErgospirometer& unit = *m_pErgospirometer;
    const CVamberApp& app = theApp();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const int pressure = app.m_nPressure;
    const int coefficient = int(app.m_dVolumeCoefEx * 100);
    const std::array<BYTE, 4> ambient = {BYTE(app.m_nTemperature), BYTE(app.m_nHumidity), BYTE(pressure >> 8),
                                         BYTE(pressure)};
    const std::array<BYTE, 3> date = {BYTE(now.GetYear() - 2000), BYTE(now.GetMonth()), BYTE(now.GetDay())};
    const std::array<BYTE, 3> gasTime = TimeOfDay(app.m_dateCalibGas);
    const std::array<BYTE, 3> volumeTime = TimeOfDay(app.m_dateCalibSpiro);
    const std::array<BYTE, 4> volumeCoefficient = {0, 0, BYTE(coefficient >> 8), BYTE(coefficient % 4095)};
    const std::array<BYTE, 3> time = TimeOfDay(now);

    struct Step {
        BYTE command;
        const BYTE* params;
        int count;
    };
    const Step steps[] = {
        {UNIT_CMD_AMBIENT, ambient.data(), int(ambient.size())},
        {UNIT_CMD_DATE, date.data(), int(date.size())},
        {UNIT_CMD_GAS_CALIB_TIME, gasTime.data(), int(gasTime.size())},
        {UNIT_CMD_VOLUME_CALIB_TIME, volumeTime.data(), int(volumeTime.size())},
        {UNIT_CMD_VOLUME_COEFFICIENT, volumeCoefficient.data(), int(volumeCoefficient.size())},
        {UNIT_CMD_TIME, time.data(), int(time.size())},
    };
    for (const Step& step : steps)
        if (!unit.SendSetting(step.command, step.params, step.count))
            return FALSE;

    unit.Purge();
    Sleep(kBeforeEchoMs);
    unit.SendCommand(UNIT_CMD_ECHO_CONDITIONS, nullptr, nullptr, 0, FALSE);
    // The echo frames carry stored bytes where a breath frame has its heart rate: it stays as sent.
    CSample echo[2];
    for (CSample& frame : echo) {
        Sleep(kEchoPauseMs);
        if (!unit.ReadFrame(&frame, kEchoTimeoutMs, FALSE, TRUE))
            return FALSE;
    }

    // What the unit should have kept, in the order of the echo (the time of day is not echoed).
    std::vector<BYTE> first(ambient.begin(), ambient.end());
    first.insert(first.end(), date.begin(), date.end());
    first.insert(first.end(), gasTime.begin(), gasTime.end());
    first.insert(first.end(), volumeTime.begin(), volumeTime.begin() + 2);
    std::vector<BYTE> second{volumeTime[2]};
    second.insert(second.end(), volumeCoefficient.begin(), volumeCoefficient.end());
    return CErgospirometer::Echoes(echo[0], first.data(), kFirstEchoFields) &&
           CErgospirometer::Echoes(echo[1], second.data(), kSecondEchoFields);
}

BOOL CDocOnlineTest::SendTestConditions()
{
    const int record = FindFreeDeviceRecord();
    theApp().m_nFieldTestFlashRecord = record;
    if (record == -1) {
        MsgBox(IDS_NO_FREE_FLASH_RECORD, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (record == -2) {
        MsgBox(IDS_DEVICE_NO_RESPONSES, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!StoreTestConditions()) {
        MsgBox(IDS_SAVE_CONDITIONS_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
