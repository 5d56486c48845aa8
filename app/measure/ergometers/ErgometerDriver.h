// The driver of a driven ergometer: one class per treadmill or bicycle model, each speaking the
// model's serial protocol behind the same operations. Units at this interface, for every model:
// speed km/h (pedal rate 1/min on bicycles), grade %, load W, heart rate 1/min.
//
// A quantity that a model neither takes nor reports gives FALSE and leaves the caller's value as
// it was, so that no value the device never gave enters the test.
//
// A driver is used by one thread at a time (the phase control thread or a service dialog); the
// fixed pause before every command paces the line.
#pragma once

#include "measure/unit/SerialPort.h"

#include <functional>
#include <memory>

// What a driver takes from the program's settings and user interface.
struct ErgometerSetup {
    DWORD port = 0;    // "Connection\ErgometrDev" "COM"
    DWORD timeout = 0; // "Connection\ErgometrDev" "Timeout", ms
    double t2000SpeedMultiplier = 1.0; // "Settings\Advanced" "T2000_Speed_Mltplr"
    double t2000SlopeMultiplier = 1.0; // "Settings\Advanced" "T2000_Slope_Mltplr"
    int sourceHrMonark829 = 0;         // "Connection\SourceHr" "SourceHrMonark829"
    // Shows the message box of string 'id'.
    std::function<void(UINT id)> showMessage;
    // Shows the one-line status window with string 'id' over the main window; 0 hides it.
    std::function<void(UINT id)> showStatus;
};

// Ergometer type codes of "ErgometrTypeDriver": 1..50 treadmills, 51..100 bicycles.
enum ErgometerType : int {
    ERGO_NONE = 0,
    ERGO_HPCOSMOS = 1,
    ERGO_T2000 = 2,
    ERGO_Q418C = 3,
    ERGO_Q418A = 4,
    ERGO_TRACKMASTER = 5,
    ERGO_MONARK839 = 51,
    ERGO_MONARK829 = 52,
    ERGO_ERGOSANA_P10 = 53,
    ERGO_VLT100 = 54,
    ERGO_KTR90 = 55,
};

// Message and string ids the drivers show.
constexpr UINT IDS_ERGO_COMM_FAILED = 36001;     // "Communication with ergometer failed."
constexpr UINT IDS_MONARK829_PANEL = 36017;      // set "Auto printer" off or disconnect the panel
constexpr UINT IDS_VLT100_SYNCHRONIZING = 13000; // "Bike VLT 100 synchronization."
constexpr UINT IDS_VLT100_SYNC_FAILED = 13001;   // "Bike VLT 100 synchronization FAILED."
constexpr UINT IDS_VLT100_POWER_NOT_KEPT = 13002;

struct ErgometerModel {
    int type;
    UINT nameId; // string of the model's name
    SerialPortSettings line; // rate, parity check, byte size, parity, stop bits
};

// The model of a type code, or null for a code without a driver (0 among them).
const ErgometerModel* FindErgometerModel(int type);

class CErgometerDriver : public CObject {
public:
    ~CErgometerDriver() override;
    CErgometerDriver(const CErgometerDriver&) = delete;
    CErgometerDriver& operator=(const CErgometerDriver&) = delete;

    // Opens a new port and runs the model's start-up exchange. After a failure the port object
    // stays until Close.
    virtual BOOL Open() = 0;
    // Ends the device's remote mode where the model has one, then closes and frees the port.
    virtual void Close();
    virtual BOOL SetSlope(double grade) = 0;
    virtual BOOL SetSpeed(double speed) = 0;
    // With query FALSE the cached value, never touching the line; with TRUE the device is asked.
    virtual BOOL GetSpeed(double* value, BOOL query) = 0;
    virtual BOOL GetSlope(double* value, BOOL query) = 0;
    virtual BOOL GetHeartRate(double* value, BOOL query) = 0;
    virtual BOOL SetLoad(double watts) = 0;
    virtual BOOL Confirm() { return TRUE; }
    virtual double GetLastLoad() { return m_dLoad; }

    int Type() const { return m_type; }

    // A device's number: characters '+' to '9' only, '.' as the decimal point whatever the locale,
    // the whole text one number (a sign at most before it). Anything else, empty text among it, is no
    // reading (FALSE).
    static BOOL ParseNumber(const CString& text, double* value);
    // The value of a two-byte answer: its second byte. One byte, or none, is no answer.
    static BOOL SecondByteValue(const BYTE* bytes, int count, double* value);
    CSerialPort* Port() const { return m_pPort.get(); }

protected:
    CErgometerDriver(int type, const ErgometerSetup& setup);

    // A new port with the model's line, opened.
    BOOL OpenPort();
    // Drops pending input and writes the whole frame.
    BOOL SendFrame(const BYTE* frame, DWORD n);
    BOOL SendText(const CString& text);
    // One byte within the port's read time-out.
    bool ReadByte(BYTE& byte);
    // Up to 'count' single bytes (3 when negative) until one does not come; TRUE when one came.
    BOOL ReadBytes(CString& text, int count);
    // Reads up to two bytes: SecondByteValue of what came.
    BOOL ReadSecondByte(double* value);
    // cmd followed, when the value is not negative, by its whole part in 'digits' digits with
    // leading zeros; a value that does not fit goes as all nines and sets 'clamped'.
    static CString CommandText(const CString& cmd, double value, int digits, bool& clamped);
    void ShowMessage(UINT id) const;
    static BOOL Cached(double* value, double cached);
    // The pause before a command.
    static void Wait(DWORD milliseconds);

    int m_type;
    ErgometerSetup m_setup;
    CString m_strName; // kept for the layout of the driver record; no model uses it
    double m_dSpeed = 0;
    double m_dSlope = 0;
    double m_dLoad = 0;
    double m_dHeartRate = 0;
    double m_dExtra = 0; // the Monark 829's "?F" value
    std::unique_ptr<CSerialPort> m_pPort;
};

// The driver of "ErgometrTypeDriver" = 'type', or null for a code without a driver.
std::unique_ptr<CErgometerDriver> CreateErgometerDriver(int type, const ErgometerSetup& setup);

// The value that fits a device field of [0, maximum]; 'clamped' tells whether it had to be cut.
double FitField(double value, double maximum, bool& clamped);
