/*
 * Drives the measuring unit with one-byte commands and binary frames. SendCommand announces and
 * writes a command, moves the state through UpdateState and takes the reply with ReadFrame, which
 * gathers the bytes in PollBytes, decodes them and adds the application's live values. The
 * retrying methods repeat that exchange, and the zeroing methods chain it with questions and
 * dialogs. The long-frame flag must match what the unit sends, because it decides how many bytes
 * ReadFrame waits for. Frames can be read only after Open has opened the main port.
 */
#include "measure/unit/Ergospirometer.h"

#include "measure/rows/Sample.h"
#include "measure/unit/UnitCommands.h"

#include "../../../resources/Vamber/resource.h"
#include "measure/dialogs/DlgMessage.h"
#include "measure/dialogs/DlgVentilation.h"
#include "measure/dialogs/DlgZeroing.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "core/Sync.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/WaitCursor.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr BYTE kSensorRequest = '2';
constexpr DWORD kVentilationMs = 30000;
constexpr DWORD kFlashZeroingMs = 36000;
constexpr DWORD kZeroCheckReadMs = 100;
constexpr int kCheckAttempts = 6;

// Record positions of the frame's bytes (the record of CSample(const double*)).
constexpr int kRecordHeartRate = 3;
constexpr int kRecordEndTidalCO2 = 17;
constexpr int kRecordSpO2 = 18;
constexpr int kRecordFirstEcg = 19;
constexpr int kRecordTemperature = 44;
constexpr int kRecordHumidity = 45;
// The imported ECG values go into records 19..34 in this order of their message codes.
constexpr int kEcgCodeOrder[16] = {13, 8, 9, 10, 14, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// Negative settings become 0, because as a DWORD a time-out of -1 would turn into 4294967295 ms.
SerialPortSettings PortSettings(int port, int baudRate, int timeout)
{
    SerialPortSettings settings;
    settings.port = DWORD(std::max(port, 0));
    settings.baudRate = DWORD(std::max(baudRate, 0));
    settings.readTimeout = DWORD(std::max(timeout, 0));
    settings.byteSize = 8;
    settings.parity = NOPARITY;
    settings.stopBits = ONESTOPBIT;
    return settings;
}

int AskUser(UINT id, UINT type)
{
    return int(InterfaceCall::Run([id, type] { return INT_PTR(AfxMessageBox(id, type)); }));
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The zeroing dialog for 'duration' ms with the text 'textId'; TRUE when it ran out.
bool RunZeroing(int duration, UINT textId)
{
    return InterfaceCall::Run([duration, textId] {
               CDlgZeroing dialog(duration);
               dialog.SetText(LoadText(textId));
               return dialog.DoModal();
           }) == IDOK;
}

} // namespace

CErgospirometer::CErgospirometer(int kind, int) : m_nKind(kind)
{
    CVamberApp& app = theApp();
    m_nFrameTimeout = DWORD(std::max(app.m_nStillnessLimit.load(), 0));
    // Another kind gets no main port: Open then returns FALSE and SendCommand refuses at once.
    if (m_nKind == KIND_SERIAL)
        m_pPort = std::make_unique<CSerialPort>(PortSettings(app.m_nCom, app.m_nBaudRate, app.m_nTimeout));
    if (app.m_nReadAddTempHumid && app.m_nCommKindAddTempHumid == AMBIENT_SENSOR_OWN_PORT)
        m_pSensorPort = std::make_unique<CSerialPort>(PortSettings(app.m_nPortNrAddTempHumid, CBR_9600, app.m_nTimeout));
    m_pFrameLog = std::make_unique<CFrameLog>(kFrameLength, 100);
}

CErgospirometer::~CErgospirometer()
{
    Close();
}

BOOL CErgospirometer::Open()
{
    CVamberApp& app = theApp();
    if (app.m_nReadAddTempHumid && app.m_nCommKindAddTempHumid == AMBIENT_SENSOR_OWN_PORT && m_pSensorPort &&
        !m_bSensorOpen) {
        if (!m_pSensorPort->Open()) {
            AskUser(IDS_SENSOR_PORT_FAILED, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        // Kept apart from the main port's flag: if that port fails to open next, the sensor port
        // stays open and a repeated Open does not open it again.
        m_bSensorOpen = TRUE;
    }
    if (m_bPortOpen)
        return TRUE;
    if (!m_pPort || !m_pPort->Open())
        return FALSE;
    // DTR rests low between commands, so that raising it in SendCommand makes a pulse.
    m_pPort->EscapeComm(CLRDTR);
    m_bPortOpen = TRUE;
    return TRUE;
}

void CErgospirometer::Close()
{
    if (m_pPort)
        m_pPort->Close();
    if (m_pSensorPort)
        m_pSensorPort->Close();
    m_bPortOpen = FALSE;
    m_bSensorOpen = FALSE;
}

BOOL CErgospirometer::SendCommand(BYTE command, CSample* reply, const BYTE* params, int count, BOOL wantReply,
                                  BOOL keepHeartRate)
{
    if (!m_pPort)
        return FALSE;
    // A start command sets the length of the frames that follow, its own reply included: the flag
    // goes with it, so that the 16-byte reply to 12 or 34 is read whole.
    if (command == UNIT_CMD_START_RADIO_LONG || command == UNIT_CMD_START_CABLE_LONG)
        SetLongFrame(TRUE);
    else if (command == UNIT_CMD_START_RADIO || command == UNIT_CMD_START_CABLE)
        SetLongFrame(FALSE);
    // The unit listens for a command only after a pulse on DTR.
    Sleep(22);
    m_pPort->EscapeComm(SETDTR);
    Sleep(3);
    m_pPort->EscapeComm(CLRDTR);
    Sleep(5);
    DWORD written = 0;
    if (!m_pPort->Write(&command, 1, &written))
        return FALSE;
    // The state moves as soon as the byte is written, before the reply is known. A mode whose
    // start was not confirmed is therefore still left with a stop command by StopMeasurement.
    UpdateState(command);
    for (int i = 0; params && i < count; ++i) {
        Sleep(5);
        m_pPort->Write(&params[i], 1, &written);
    }
    if (!wantReply)
        return TRUE;
    CSample scratch;
    CSample* target = reply ? reply : &scratch;
    if (!ReadFrame(target, kReplyTimeout, FALSE, keepHeartRate))
        return FALSE;
    BYTE kind = target->GetFrameKind();
    // Command 12 accepts a frame of kind 12 or 11. A whole frame of another kind fails the command
    // although the unit may have carried it out.
    return kind == command || kind == BYTE(command - 1);
}

BOOL CErgospirometer::SendCommandRetry(BYTE command, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            Sleep(100);
        if (SendCommand(command))
            return TRUE;
    }
    return FALSE;
}

BOOL CErgospirometer::SendSetting(BYTE command, const BYTE* params, int count)
{
    // The reply holds the kept bytes where a breath frame has its heart rate: it is read as sent.
    CSample reply;
    return SendCommand(command, &reply, params, count, TRUE, TRUE) && Echoes(reply, params, count);
}

bool CErgospirometer::Echoes(const CSample& frame, const BYTE* bytes, int count)
{
    // The first byte is compared with field 1, not field 0. Going through LONGLONG keeps the low
    // byte of a larger field, so 300 compares as 44. A count of 0 compares nothing and gives true.
    for (int i = 0; i < count; ++i)
        if (BYTE(LONGLONG(frame.GetField(1 + i))) != bytes[i])
            return false;
    return true;
}

BOOL CErgospirometer::CheckCommunication(BYTE command)
{
    switch (command) {
    case UNIT_CMD_ZERO_CHECK:
    case UNIT_CMD_ZERO_GAS:
    case UNIT_CMD_GAS_CALIBRATION:
    case UNIT_CMD_ZERO_FLOW:
    case UNIT_CMD_TEST_START:
    case UNIT_CMD_START_RADIO:
    case UNIT_CMD_START_RADIO_LONG:
    case UNIT_CMD_ERASE_FLASH:
    case UNIT_CMD_START_CABLE:
    case UNIT_CMD_START_CABLE_LONG:
        break;
    default:
        return FALSE;
    }
    {
        // The block ends the wait cursor before the message box appears. A unit that never answers
        // takes about 6.7 s: six tries of 30 ms for the pulse and 1000 ms for the reply, with five
        // pauses of 100 ms.
        CWaitCursor wait;
        for (int attempt = 0; attempt < kCheckAttempts; ++attempt) {
            if (attempt > 0)
                Sleep(100);
            if (SendCommand(command))
                return TRUE;
        }
    }
    AskUser(IDS_DEVICE_COMM_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

bool CErgospirometer::PollBytes(BYTE* buffer, int n, DWORD& timeout)
{
    if (!m_pPort || !m_pPort->IsOpen())
        return false;
    // The unsigned difference from this start stays right when the tick count wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    DWORD start = GetTickCount();
    int have = 0;
    bool extended = false;
    while (have < n && GetTickCount() - start < timeout) {
        Sleep(kPollMs);
        DWORD got = 0;
        m_pPort->Read(buffer + have, DWORD(n - have), &got);
        have += int(std::min<DWORD>(got, DWORD(n - have)));
        // With a time-out of 1000 ms and first bytes at 990 ms, the limit becomes 1100 ms. It
        // grows once only, so a trickle of bytes cannot keep the loop going. The caller's variable
        // grows too, and ReadFrame passes it on to ReadAmbient.
        if (got > 0 && !extended) {
            // The rest of a frame that has begun comes soon: give it 100 ms more.
            timeout = std::max(timeout, GetTickCount() - start) + 100;
            extended = true;
        }
    }
    return have == n;
}

bool CErgospirometer::ReadAmbient(DWORD timeout, double& temperature, double& humidity)
{
    BYTE bytes[kFrameLength] = {};
    if (theApp().m_nCommKindAddTempHumid == AMBIENT_SENSOR_OWN_PORT) {
        if (!m_pSensorPort || !m_pSensorPort->IsOpen())
            return false;
        DWORD count = 0;
        if (!m_pSensorPort->Write(&kSensorRequest, 1, &count))
            return false;
        Sleep(kPollMs);
        return m_pSensorPort->Read(bytes, kSensorReplyLength, &count) &&
               DecodeSensorReply(bytes, count, temperature, humidity);
    }
    // The unit's own sensor: a second frame right after the breath frame.
    if (!PollBytes(bytes, kFrameLength, timeout))
        return false;
    DecodeAmbientFrame(bytes, temperature, humidity);
    return true;
}

bool CErgospirometer::DecodeSensorReply(const BYTE* reply, DWORD count, double& temperature, double& humidity)
{
    if (count != DWORD(kSensorReplyLength) || reply[kSensorReplyLength - 1] != kSensorRequest)
        return false;
    // The bytes 0x19 and 0x64 join to 6500, which converts to 25.00 degrees.
    ConvertTempHumid(WORD(reply[0] << 8 | reply[1]), WORD(reply[2] << 8 | reply[3]), temperature, humidity);
    return true;
}

void CErgospirometer::DecodeAmbientFrame(const BYTE* frame, double& temperature, double& humidity)
{
    ConvertTempHumid(WORD(frame[1] << 8 | frame[2]), WORD(frame[3] << 8 | frame[4]), temperature, humidity);
}

BOOL CErgospirometer::ReadFrame(CSample* sample, DWORD timeoutMs, BOOL, BOOL keepHeartRate)
{
    DWORD timeout = timeoutMs ? timeoutMs : m_nFrameTimeout;
    const int length = m_bLongFrame ? kLongFrameLength : kFrameLength;
    BYTE frame[kLongFrameLength] = {};
    if (!PollBytes(frame, length, timeout))
        return FALSE;
    m_pFrameLog->Append(frame, length);

    double record[CSample::FieldCount] = {};
    DecodeFrame(frame, m_bLongFrame, record);

    // Done before the ambient sensor is asked, so a frame is logged and counted even when a
    // missing sensor reading then makes ReadFrame, and a command waiting on it, fail.
    TakeStatus(record);

    CVamberApp& app = theApp();
    double temperature = 0.0;
    double humidity = 0.0;
    if (app.m_nReadAddTempHumid && !ReadAmbient(timeout, temperature, humidity))
        return FALSE;

    {
        // The sensor is read before the lock is taken, since its waits would hold up the other
        // users of the shared values.
        CSingleLock lock(&app.m_csShared, TRUE);
        if (!app.m_nReadVentraInternal && !keepHeartRate)
            record[kRecordHeartRate] = app.m_dHR;
        record[kRecordSpO2] = app.m_dSpO2;
        // Record 19 takes message code 13, record 20 code 8. The first code lies at element 1 of
        // the array, hence the + 1.
        for (int i = 0; i < 16; ++i)
            record[kRecordFirstEcg + i] = app.m_adEcgImport[kEcgCodeOrder[i] - ECG_IMPORT_FIRST_CODE + 1];
    }
    // Without a configured sensor both fields are 0.
    record[kRecordTemperature] = temperature;
    record[kRecordHumidity] = humidity;
    *sample = CSample(record);
    return TRUE;
}

void CErgospirometer::DecodeFrame(const BYTE* frame, BOOL longFrame, double* record)
{
    std::fill(record, record + CSample::FieldCount, 0.0);
    // Bytes 8 to 15 of a long frame move down by two, so that later code finds them where a short
    // frame has them: byte 10 becomes field 8, the phase in TakeStatus. Byte 7 goes to field 17
    // and byte 6 is left out.
    if (longFrame) {
        for (int i = 0; i <= 5; ++i)
            record[i] = frame[i];
        record[kRecordEndTidalCO2] = frame[7];
        for (int i = 8; i <= 15; ++i)
            record[i - 2] = frame[i];
    } else {
        for (int i = 0; i < kFrameLength; ++i)
            record[i] = frame[i];
    }
}

void CErgospirometer::TakeStatus(const double* record)
{
    const auto word = [record](int high) { return (int(record[high]) & 0xFF) << 8 | (int(record[high + 1]) & 0xFF); };
    ++m_status[STATUS_FRAMES_READ];
    m_status[STATUS_FRAME_KIND] = LONG(record[CSample::FrameKind]);
    m_status[STATUS_PHASE] = LONG(record[8]);
    // The bytes 0xFF and 0xF6 give -10 here, a deficit of -0.5 %. Without the 16-bit cast they
    // would read as 65526.
    m_status[STATUS_O2_DEFICIT] = std::int16_t(word(11));
    m_status[STATUS_CO2] = word(9);
}

void CErgospirometer::GetStatus(LONG status[kStatusValues]) const
{
    std::copy(std::begin(m_status), std::end(m_status), status);
}

void CErgospirometer::ConvertTempHumid(WORD rawTemperature, WORD rawHumidity, double& temperature, double& humidity)
{
    const double t = rawTemperature;
    const double h = rawHumidity;
    temperature = t * 0.01 - 40.0;
    // Raw humidity 1000 gives -4 + 40.5 - 2.8 = 33.7 %. At 25 degrees nothing is added; at 30
    // degrees 5 * 0.09 = 0.45 is, which makes 34.15 %.
    const double linear = -4.0 + 0.0405 * h - 0.0000028 * h * h;
    humidity = std::clamp((temperature - 25.0) * (0.01 + 0.00008 * h) + linear, 0.1, 100.0);
}

// A command that does not fit the current state leaves it alone. From idle, 6 leads to 0x106 and 5
// then to 0x205; one stop returns to 0x106 and a second to idle, so leaving a sub-mode fully takes
// two stops.
void CErgospirometer::UpdateState(BYTE command)
{
    const bool stop = command == UNIT_CMD_STOP;
    switch (m_nState) {
    case STATE_IDLE:
        if (command == UNIT_CMD_ZERO_CHECK || command == UNIT_CMD_GAS_CALIBRATION || command == UNIT_CMD_START_RADIO ||
            command == UNIT_CMD_START_RADIO_LONG || command == UNIT_CMD_START_CABLE ||
            command == UNIT_CMD_START_CABLE_LONG)
            m_nState = WORD(0x100 + command);
        break;
    case STATE_ZERO_CHECK:
    case STATE_CABLE:
        if (stop)
            m_nState = STATE_IDLE;
        break;
    case STATE_GAS_CALIBRATION:
        if (stop)
            m_nState = STATE_IDLE;
        else if (command == UNIT_CMD_ZERO_GAS || command == UNIT_CMD_MODEL_GASES)
            m_nState = WORD(0x200 + command);
        break;
    case STATE_GAS_ZERO:
    case STATE_MODEL_GASES:
        if (stop)
            m_nState = STATE_GAS_CALIBRATION;
        break;
    default:
        break;
    }
}

BOOL CErgospirometer::StopMeasurement(int keepMode)
{
    // Cleared before any stop is sent, so that the reply is awaited as 14 bytes; this happens even
    // when the state is idle.
    m_bLongFrame = FALSE;
    // FALSE also means that there was nothing to stop, so it is not by itself a sign of a failed
    // unit.
    if (m_nState == STATE_IDLE)
        return FALSE;
    if (m_nState == STATE_GAS_ZERO || m_nState == STATE_MODEL_GASES) {
        SendCommand(UNIT_CMD_STOP);
        m_nState = STATE_GAS_CALIBRATION;
        if (keepMode == 1)
            return FALSE;
        Sleep(100);
    }
    BOOL result = SendCommandRetry(UNIT_CMD_STOP, 3);
    // Set even after three unanswered stops, so the next mode command starts from idle.
    m_nState = STATE_IDLE;
    return result;
}

BOOL CErgospirometer::Purge()
{
    return m_pPort ? m_pPort->Purge() : FALSE;
}

BOOL CErgospirometer::Zero(BYTE command, BOOL withProgress)
{
    if (AskUser(IDS_PREPARE_ZERO_POINTS, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    // This check also starts the zeroing, since the command it sends is the step itself; what
    // follows only waits for it to finish.
    if (!CheckCommunication(command))
        return FALSE;
    CVamberApp& app = theApp();
    if (withProgress)
        return RunZeroing(command == UNIT_CMD_ZERO_GAS ? app.m_nZeroGasTime : app.m_nZeroSpiroTime, IDS_ZEROING_SYSTEM);
    CWaitCursor wait;
    Sleep(DWORD(std::max(app.m_nZeroSpiroTime.load(), 0)));
    return TRUE;
}

BOOL CErgospirometer::ZeroFlash()
{
    if (!CheckCommunication(UNIT_CMD_ERASE_FLASH))
        return FALSE;
    if (!RunZeroing(int(kFlashZeroingMs), IDS_ZEROING_FLASH)) {
        StopMeasurement(0);
        return FALSE;
    }
    CSample done;
    // The report may arrive while the dialog is still up, so no Purge may stand between the dialog
    // and this read.
    return ReadFrame(&done, kReplyTimeout) && done.GetFrameKind() == UNIT_CMD_ERASE_FLASH;
}

bool CErgospirometer::CheckZeroPoints()
{
    // The window is the interface thread's; a worker has it made and closed there.
    std::unique_ptr<CDlgMessage> window;
    InterfaceCall::Run([&window] {
        window = std::make_unique<CDlgMessage>();
        if (window->Create()) {
            window->SetText(LoadText(IDS_ZERO_POINTS_VERIFIED));
            window->ShowWindow(SW_SHOW);
        }
        return INT_PTR(IDOK);
    });
    int frames = 0;
    int misses = 0;
    CSample scrap;
    // Only the arrival of frames counts; their values are not looked at. Misses add up over the
    // whole check and need not be consecutive: the 31st ends it, after about 3.1 s if nothing
    // comes.
    while (frames < kZeroCheckFrames && misses <= kZeroCheckMisses) {
        if (ReadFrame(&scrap, kZeroCheckReadMs))
            ++frames;
        else
            ++misses;
    }
    InterfaceCall::Run([&window] {
        window.reset();
        return INT_PTR(IDOK);
    });
    return frames == kZeroCheckFrames;
}

BOOL CErgospirometer::ZeroForTest(BOOL withPrompt, BOOL gas, BYTE startCommand, BOOL withFlash, BOOL withVentilation)
{
    CVamberApp& app = theApp();
    if (withVentilation) {
        if (AskUser(IDS_ASK_VENTILATION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
        if (!SendCommand(UNIT_CMD_VENTILATE))
            return FALSE;
        bool ranOut = InterfaceCall::Run([] { return CDlgVentilation(int(kVentilationMs)).DoModal(); }) == IDOK;
        // Sent before the dialog's result is looked at, so that a cancelled ventilation is ended
        // too.
        SendCommand(UNIT_CMD_STOP);
        if (!ranOut)
            return FALSE;
    }
    if (withPrompt && AskUser(IDS_PREPARE_ZERO_POINTS, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (withFlash && !ZeroFlash())
        return FALSE;
    // From idle this sets state 0x121, in which the zeroing command below changes nothing. The
    // stop returns to idle, which lets the zero check enter 0x103, and the stop after it makes
    // idle again for the start command.
    if (!CheckCommunication(UNIT_CMD_START_CABLE))
        return FALSE;
    // Input left from the start is dropped, because the next command would take it for its own
    // reply.
    Purge();
    Sleep(500);
    if (!CheckCommunication(gas ? UNIT_CMD_ZERO_GAS : UNIT_CMD_ZERO_FLOW))
        return FALSE;
    if (withPrompt && !RunZeroing(gas ? app.m_nZeroGasTime : app.m_nZeroSpiroTime, IDS_ZEROING_SYSTEM)) {
        StopMeasurement(0);
        return FALSE;
    }
    // The technician has waited the zeroing out and expects the test: a unit that stops answering
    // now is said so, not left as a start that silently did not happen.
    const auto noAnswer = [] {
        AskUser(IDS_DEVICE_COMM_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    };
    if (!SendCommandRetry(UNIT_CMD_STOP, 2))
        return noAnswer();
    Purge();
    // CheckZeroPoints sends nothing itself and counts the frames that come in after this command.
    if (!SendCommandRetry(UNIT_CMD_ZERO_CHECK, 2))
        return noAnswer();
    if (!CheckZeroPoints()) {
        // A unit that stops sending while its zero points are checked is not fit for a test.
        StopMeasurement(0);
        return noAnswer();
    }
    if (!SendCommandRetry(UNIT_CMD_STOP, 2))
        return noAnswer();
    Sleep(30);
    Purge();
    // TRUE leaves the unit running in the start command's mode, with the frame length already set
    // by SendCommand. A failure needs no noAnswer, as CheckCommunication shows the same message.
    return CheckCommunication(startCommand);
}
