// The simulated measuring unit: one-byte commands with their parameter bytes (recognised by the
// bytes alone, since a pseudo-terminal has no DTR line), each answered with a frame whose last byte
// is its kind; frames of 14 bytes, or 16 after a long-frame start command (12, 34) until the next
// stop. After 3 it streams zero-check frames; after a start command one breath frame per breath
// from its breath source; in a gas calibration (6) the gas zeroing (5) reads ambient air and the
// model gases (7) the cylinder, each phase ended by 0xAA in field 8; in the big-ergometer set-up a
// cable start and 6 stream the analyser's readings of whatever gas the harness connects; it keeps ten memory
// records for the directory (16, 18: a record's header tells its state and, in bytes 11 and 12, the
// number of frames its read-back sends), read-back (19) and erase (17) commands and the test
// conditions (48..54). A memory start (11, 12) records the breaths into the first free record with
// the stored conditions; after 13 the unit goes on recording alone, sending nothing, until 14 or 2. After 36 (spirometry) it echoes the one-byte requests of the serial link
// until the end request 0x39. Faults: a wrong kind or a short frame on the next replies, a humidity
// one off in the next echo of the stored conditions, the next directory command (16) unanswered, the
// next record read falling silent halfway, the next erase (17) answered but never ended, its records
// kept (silence and noise come from the host's faults). A
// calibration pump connected to the flow sensor breathes its strokes instead of the patient; the
// first calibrations of a unit may read far off (offCalibrations), as a technician's day starts.
#pragma once

#include "BreathSource.h"
#include "SimDevice.h"

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class CMeasuringUnitDevice : public ISimDevice {
public:
    static constexpr int kRecords = 10;
    // Bytes 1..12 of a short frame (fields 1..12 of a sample).
    using Body = std::array<std::uint8_t, 12>;

    enum class Fault { WrongKind, ShortFrame, WrongEcho, RefuseDirectory, SilenceMidRecord, EraseUnfinished };

    // The conditions a record keeps, as the conditions commands (48..53, 8) give them.
    struct RecordConditions {
        int temperature = 22;  // deg C
        int humidity = 50;     // %
        int pressure = 1013;   // hPa
        int year = 2026, month = 1, day = 1;
        int gasHour = 8, gasMinute = 0, gasSecond = 0;
        int volumeHour = 8, volumeMinute = 10, volumeSecond = 0;
        int volumeCoef = 100;  // x 100
        int o2Coef = 100;      // x 100
        int co2Coef = 100;     // x 100
        int startHour = 9, startMinute = 0, startSecond = 0;
    };
    // The record's two conditions frames (bytes 1..12 each) for 'conditions'.
    static std::array<Body, 2> ConditionsFrames(const RecordConditions& conditions);

    struct Options {
        int replyDelayMs = 5;
        int zeroCheckPeriodMs = 40;  // zero-check frames after command 3
        int calibrationPeriodMs = 40; // gas-calibration readings
        int calibrationFrames = 20;  // readings per calibration phase before the 0xAA frame
        // What the analyser reads of a gas is its true value times the gain, so the coefficient
        // that corrects it is 1 / gain; the readings swing by +-gasNoise counts (+, +, -, -, ...,
        // so that every second reading averages out too).
        double o2Gain = 1.0;
        double co2Gain = 1.0;
        int gasNoise = 0;
        bool wrongModelGasEcho = false; // the echo of 7 names other gases
        bool answerModelGases = true;   // false: 7 goes unanswered
        bool endPhases = true;          // false: no 0xAA ends a reading phase
        // The big-ergometer set-up: after a cable start (33) the gas calibration command (6) makes
        // the unit stream the analyser's readings in frames of kind 33 this often (0: never), of
        // ambient air until the harness connects a model gas. Each reading is the true O2 deficit
        // or CO2 times its gain plus its offset (counts of 0.05 %).
        int bigSetupPeriodMs = 0;
        int o2Offset = 0;
        int co2Offset = 0;
        int eraseMs = 300;           // the erase ends with a second kind-17 frame
        int recordFramePeriodMs = 5; // frames of a record read back
        bool oldAmbientSensor = false; // a sensor frame after every breath frame
        std::uint16_t ambientTemperature = 6500; // the sensor's raw values
        std::uint16_t ambientHumidity = 1500;
        // Breaths come this many times faster than they were breathed; their stamps on the unit's
        // clock stay those of the breathing, so a long test runs in a short time.
        int breathSpeedUp = 1;
        // Nobody breathes into the sensor while it is zeroed: a start command is followed by breaths
        // only once a zero-point check (3) has run since the last breathing began.
        bool breathingAfterZeroing = false;
        // The first this many gas calibrations, and the first this many runs on a calibration
        // pump, read every gas or stroke offGain times what they read after (an analyser not yet
        // warm, a flow sensor still damp from the cleaning), so that the program refuses them.
        int offCalibrations = 0;
        double offGain = 1.5;
    };

    explicit CMeasuringUnitDevice(std::shared_ptr<IBreathSource> breaths, Options options);
    explicit CMeasuringUnitDevice(std::shared_ptr<IBreathSource> breaths)
        : CMeasuringUnitDevice(std::move(breaths), Options{})
    {
    }

    // Test hooks; safe from any thread.
    void InjectFault(Fault fault);
    // The set-up's tube goes to a cylinder of these concentrations (%); air again with 20.9 and 0.
    void ConnectGas(double o2, double co2);
    // The flow sensor goes to a calibration pump: the breaths of the starts from now on are its
    // strokes; null gives the sensor back to the patient's breaths.
    void ConnectPump(std::shared_ptr<IBreathSource> pump);
    // Fills memory record 'index' with a test of these breaths and the stored conditions; its
    // header answers 'state' (85 or 170 for a test; any other value is a state the unit garbled).
    void StoreRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state = 85);
    // The same with conditions of its own.
    void StoreRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state, const RecordConditions& conditions);
    // The breaths of memory record 'index' (none when it is free).
    std::vector<UnitBreath> RecordBreaths(int index) const;
    bool RecordUsed(int index) const;
    // Commands received, in order (parameter bytes not included).
    std::vector<std::uint8_t> Commands() const;
    // The one-byte requests received after command 36, in order.
    std::vector<std::uint8_t> LinkRequests() const;

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    // The frame of 'kind' with 'body' as the unit sends it (14 or 16 bytes).
    static std::vector<std::uint8_t> Frame(std::uint8_t counter, std::uint8_t kind, const Body& body, bool isLong,
                                           std::uint8_t endTidalCo2 = 0);

private:
    struct Record {
        bool used = false;
        std::uint8_t state = 85; // the header's state byte while used
        Body conditions[2] = {};
        std::vector<UnitBreath> breaths;
    };

    void OnCommand(std::uint8_t command, const std::vector<std::uint8_t>& params, ISimLink& link);
    void Send(ISimLink& link, std::uint8_t kind, const Body& body, int delayMs, std::uint8_t endTidalCo2 = 0);
    void Reply(ISimLink& link, std::uint8_t command, const Body& body = {});
    void StopStream();
    void StartBreaths(ISimLink& link, std::uint8_t kind);
    void NextBreath(ISimLink& link, std::uint64_t generation);
    void StreamZeroCheck(ISimLink& link, std::uint64_t generation);
    // 'co2' and 'o2' (the O2 deficit) in counts of 0.05 % as the analyser reads them.
    void StreamCalibration(ISimLink& link, std::uint64_t generation, int index, double co2, double o2);
    void StreamBigSetup(ISimLink& link, std::uint64_t generation, int index);
    Body BreathBody(const UnitBreath& breath, std::int64_t startMs) const;
    Body ConditionsFrame(int which) const;
    void ReadRecord(ISimLink& link, int index);
    // The first free record made the one the breaths go to (none when every record is used).
    void StartRecording();
    // Record 'index' holds these breaths under these conditions frames; m_lock is held.
    void PutRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state, const std::array<Body, 2>& conditions);

    std::shared_ptr<IBreathSource> m_breaths;
    Options m_options;
    // Whether the current run is one of the first offCalibrations of its kind, which read off.
    bool OffRun(int& runs) { return ++runs <= m_options.offCalibrations; }

    mutable std::mutex m_lock; // guards the fields below (tests reach them from their thread)
    std::deque<Fault> m_faults; // on the next frames
    int m_refusedDirectories = 0; // directory commands still to go unanswered
    int m_silentRecordReads = 0;  // record reads still to fall silent halfway
    int m_unfinishedErases = 0;   // erases still to be answered and never ended
    int m_wrongEchoes = 0;      // echoes of the stored conditions still to be wrong
    std::array<Record, kRecords> m_records;
    std::vector<std::uint8_t> m_commands;
    std::vector<std::uint8_t> m_linkRequests;
    double m_gasO2 = 20.9; // what the set-up's tube is connected to
    double m_gasCO2 = 0.0;
    std::shared_ptr<IBreathSource> m_pump; // the calibration pump on the flow sensor, if any

    // Simulator thread only.
    std::uint8_t m_pending = 0;  // command waiting for its parameter bytes
    std::vector<std::uint8_t> m_params;
    bool m_long = false;
    bool m_zeroed = false;
    bool m_gasCalibration = false; // after 6, until 2
    bool m_zeroChecked = false; // a zero-point check ran since the breathing last began
    bool m_detached = false;
    bool m_cableStarted = false; // a cable start (33) since the last stop
    bool m_spirometry = false;   // after 36: echoing the serial link's requests
    std::shared_ptr<IBreathSource> m_stream; // where the breaths of the current start come from
    double m_streamGain = 1.0;
    double m_gasGain = 1.0;      // of the current gas calibration
    int m_gasCalibrations = 0;   // gas calibrations begun (ambient air read in mode 6)
    int m_pumpRuns = 0;          // starts that streamed a calibration pump's strokes
    int m_recording = -1;        // record filled since a memory start, or since 13
    std::uint64_t m_generation = 0; // a stop ends the streams of the run it stops
    std::uint8_t m_counter = 0;
    std::uint8_t m_streamKind = 0;
    std::int64_t m_clockStartMs = 0;
    std::int64_t m_breathStartMs = 0;
    // Stored test conditions (48..53) and gas coefficients (8).
    std::array<std::uint8_t, 4> m_ambient{};
    std::array<std::uint8_t, 3> m_date{}, m_gasTime{}, m_volumeTime{}, m_time{};
    std::array<std::uint8_t, 4> m_volumeCoefficient{}, m_gasCoefficients{};
};
