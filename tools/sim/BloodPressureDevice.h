// The automatic blood-pressure monitor: until it is initialised it sends its start-up report
// "INITR..." every second; "INIT\n\r" initialises it, "STRT\n\r" starts a measurement whose result
// report (28 bytes: systolic at 9-11, diastolic at 16-18, pulse at 23-25) follows after the
// measuring time, "STOP\n\r" cancels it, "CLRR\n\r" puts it back to its start-up state. Modes for
// tests: silent (sends nothing), unknown result ('?' at 7), short report.
#pragma once

#include "SimDevice.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CBloodPressureDevice : public ISimDevice {
public:
    enum class Mode { Normal, Silent, Unknown, Short };
    static constexpr size_t kReportLength = 28;

    struct Result {
        int systolic = 120;
        int diastolic = 80;
        int pulse = 72;
    };

    explicit CBloodPressureDevice(Mode mode = Mode::Normal, int measureMs = 500) : m_mode(mode), m_measureMs(measureMs) {}

    // What the next measurements read: the same each time, or these in turn (the last one
    // repeated), as a patient's pressure rising with the load. Safe from any thread.
    void SetResult(Result result) { SetResults({result}); }
    void SetResults(std::vector<Result> results);
    bool Initialised() const { return m_initialised; }

    void OnStart(ISimLink& link) override;
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    // A report as the monitor sends it.
    static std::vector<std::uint8_t> Report(const char* head, char flag, Result result);

private:
    void AnnounceStart(ISimLink& link, std::uint64_t generation);
    void OnLine(const std::string& line, ISimLink& link);

    Mode m_mode;
    int m_measureMs;
    std::mutex m_lock; // guards the results (tests set them from their thread)
    std::vector<Result> m_results{Result{}};
    size_t m_next = 0; // of the results
    std::atomic<bool> m_initialised{false};
    std::uint64_t m_generation = 0;
    std::string m_line;
};
