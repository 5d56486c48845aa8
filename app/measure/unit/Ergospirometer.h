// CErgospirometer: the driver of the maker's measuring unit on a serial port. The unit takes
// one-byte commands announced by a DTR pulse (see UnitCommands.h) and answers with frames of 14
// bytes (16 with long frames); during a test it sends one frame per breath. The driver turns each
// frame into a CSample with the live values of the application (heart rate, SpO2, imported ECG
// values) and, when configured, the ambient temperature and humidity of a separate sensor. It
// keeps the unit's command state and runs the zeroing sequences.
//
// Threads: commands and zeroing come from the interface thread before and after an acquisition;
// during it only the acquisition thread reads frames. What the driver shows the user (questions,
// the zeroing dialogs, the message window) always runs on the interface thread (InterfaceCall);
// the live values are read under the application's m_csShared, held only for the copy.
#pragma once

#include "measure/unit/FrameLog.h"
#include "measure/unit/SerialPort.h"

#include "core/Object.h"

#include <memory>

class CSample;

// Ways the ambient sensor is read ("CommKindAddTempHumid").
enum AmbientSensorKind : int {
    AMBIENT_SENSOR_IN_UNIT = 0,  // a second 14-byte frame from the unit after each breath frame
    AMBIENT_SENSOR_OWN_PORT = 1, // a sensor on its own port, asked with '2'
};

class CErgospirometer : public CObject {
public:
    // The one kind the documents create: the unit on a serial port.
    static constexpr int KIND_SERIAL = 1;
    static constexpr int kFrameLength = 14;
    static constexpr int kLongFrameLength = 16;
    static constexpr DWORD kReplyTimeout = 1000;
    static constexpr DWORD kPollMs = 22;
    // The zero points are checked on this many frames after the zeroing.
    static constexpr int kZeroCheckFrames = 20;
    // Failed 100 ms reads the zero-point check allows before it gives the unit up.
    static constexpr int kZeroCheckMisses = 30;

    // Command states (UpdateState): 0x100 + the command of a mode, 0x200 + the command of a
    // sub-mode of the gas calibration.
    static constexpr WORD STATE_IDLE = 0;
    static constexpr WORD STATE_ZERO_CHECK = 0x103;
    static constexpr WORD STATE_GAS_CALIBRATION = 0x106;
    static constexpr WORD STATE_CABLE = 0x121;
    static constexpr WORD STATE_GAS_ZERO = 0x205;
    static constexpr WORD STATE_MODEL_GASES = 0x207;

    // Builds the ports from the application's settings ("Connection"); opens nothing. The second
    // argument is not used.
    explicit CErgospirometer(int kind = KIND_SERIAL, int unused = 0);
    ~CErgospirometer() override;
    CErgospirometer(const CErgospirometer&) = delete;
    CErgospirometer& operator=(const CErgospirometer&) = delete;

    // Opens the sensor port (when configured; message 36840 when it fails) and the main port
    // (FALSE without a message: the caller shows 20252), and lowers DTR.
    BOOL Open();
    void Close();
    BOOL IsOpen() const { return m_bPortOpen; }

    // DTR pulse, the command byte, the parameter bytes 5 ms apart; with 'wantReply' a frame whose
    // kind is the command or the command minus one must follow within a second (it goes into
    // 'reply' when given, with its own heart rate field when 'keepHeartRate').
    BOOL SendCommand(BYTE command, CSample* reply = nullptr, const BYTE* params = nullptr, int count = 0,
                     BOOL wantReply = TRUE, BOOL keepHeartRate = FALSE);
    // SendCommand with a reply, at most 'attempts' times, 100 ms apart.
    BOOL SendCommandRetry(BYTE command, int attempts);
    // A setting the unit keeps (the conditions 48..53, the gas coefficients 8): the command with its
    // parameter bytes and a reply; TRUE when the unit answered and its reply echoes the bytes, which
    // is what it keeps.
    BOOL SendSetting(BYTE command, const BYTE* params, int count);
    // Fields 1..count of 'frame' (each as its low byte) are 'bytes'.
    static bool Echoes(const CSample& frame, const BYTE* bytes, int count);
    // The command with a reply and up to five retries; message 20253 after the sixth failure.
    // Only the commands that start a mode or a zeroing are accepted (3, 5, 6, 9, 10, 11, 12, 17,
    // 33, 34); others give FALSE without sending anything.
    BOOL CheckCommunication(BYTE command);
    // One frame into 'sample' (unchanged on failure). 'timeoutMs' 0 means the frame time-out
    // ("StillnessLimit"). 'keepHeartRate': the frame's own heart rate stays.
    BOOL ReadFrame(CSample* sample, DWORD timeoutMs = 0, BOOL unused = FALSE, BOOL keepHeartRate = FALSE);
    // Leaves the running mode (command 2) and clears the long-frame flag; 'keepMode' 1 leaves a
    // sub-mode of a gas calibration only, back into mode 6.
    BOOL StopMeasurement(int keepMode = 0);
    void UpdateState(BYTE command);
    WORD GetState() const { return m_nState; }

    // One zeroing step asked for by a document: question 36029, the check of 'command' and the
    // zeroing dialog (or, without progress, a wait of "ZeroSpiroTime").
    BOOL Zero(BYTE command, BOOL withProgress);
    // The zeroing sequence before a test; see the source for its steps.
    BOOL ZeroForTest(BOOL withPrompt, BOOL gas, BYTE startCommand, BOOL withFlash, BOOL withVentilation);
    // Erases the unit's memory (command 17) behind a 36 s zeroing dialog; TRUE when the unit then
    // reports the erase with a frame of kind 17.
    BOOL ZeroFlash();
    BOOL Purge();

    virtual void SetLongFrame(BOOL longFrame) { m_bLongFrame = longFrame; }
    BOOL IsLongFrame() const { return m_bLongFrame; }

    // Settings hooks of the documents; the measuring unit takes none of them.
    virtual void SetGasCorrection(double /*pressureRatio*/, double /*o2Coef*/, double /*co2Coef*/, double, double,
                                  double) {}
    virtual void SetAnalyserMode(int /*mode*/) {}
    virtual void SetO2Divider(double /*divider*/, double) {}

    // The status block: the values the driver took from the last frame it read. The O2 deficit below
    // 20.9 % is signed (a model gas richer than air reads below zero); both gases count 0.05 %.
    static constexpr int kStatusValues = 20;
    enum StatusValue : int {
        STATUS_FRAMES_READ = 0, // frames read since the driver was made
        STATUS_FRAME_KIND = 1,
        STATUS_PHASE = 2,       // field 8: 0xAA ends a reading phase of a gas calibration
        STATUS_O2_DEFICIT = 6,
        STATUS_CO2 = 7,
    };
    // The thread that reads the frames.
    void GetStatus(LONG status[kStatusValues]) const;
    // Takes the status values from a frame's fields (a sample record).
    void TakeStatus(const double* record);

    // The record of a frame's bytes (kLongFrameLength of them with 'longFrame', else kFrameLength):
    // each byte at its place, every other of the CSample::FieldCount numbers 0.
    static void DecodeFrame(const BYTE* frame, BOOL longFrame, double* record);
    // The own-port sensor's reply of 'count' bytes: temperature and humidity high byte first, then
    // the request echoed; false for anything else.
    static bool DecodeSensorReply(const BYTE* reply, DWORD count, double& temperature, double& humidity);
    // The unit's ambient frame (kFrameLength bytes): temperature and humidity in bytes 1 to 4.
    static void DecodeAmbientFrame(const BYTE* frame, double& temperature, double& humidity);
    static constexpr int kSensorReplyLength = 5;

    // Sensor raw values to degrees C and % relative humidity (SHT1x formulas; RH kept in 0.1..100).
    static void ConvertTempHumid(WORD rawTemperature, WORD rawHumidity, double& temperature, double& humidity);

    const CFrameLog& GetFrameLog() const { return *m_pFrameLog; }
    CSerialPort* GetPort() const { return m_pPort.get(); }
    CSerialPort* GetSensorPort() const { return m_pSensorPort.get(); }

private:
    // Polls the main port every 22 ms for 'n' bytes until 'timeout' passed; the time-out grows
    // (once) to cover the rest of a frame whose first bytes came.
    bool PollBytes(BYTE* buffer, int n, DWORD& timeout);
    // The ambient sensor's reading, by its protocol.
    bool ReadAmbient(DWORD timeout, double& temperature, double& humidity);
    // The zero-point check of ZeroForTest: 20 frames under the message window.
    bool CheckZeroPoints();

    int m_nKind;
    DWORD m_nFrameTimeout;
    std::unique_ptr<CSerialPort> m_pPort;
    std::unique_ptr<CSerialPort> m_pSensorPort;
    std::unique_ptr<CFrameLog> m_pFrameLog;
    BOOL m_bPortOpen = FALSE;
    BOOL m_bSensorOpen = FALSE;
    WORD m_nState = STATE_IDLE;
    BOOL m_bLongFrame = FALSE;
    LONG m_status[kStatusValues] = {};
};
