// The automatic blood-pressure readings of an exercise test against the simulated monitor on a
// pseudo-terminal. The thread's passes run in virtual time: the test moves the clock on by the 3 s
// the thread sleeps, then by the time-out of the pass's read of the monitor (which waits out that
// time-out when no report is there), and waits until the thread sleeps again.
#include "ExerciseFixture.h"

#include "measure/unit/BloodManometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/phases/PhaseData.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "BloodPressureDevice.h"
#include "core/Clock.h"
#include "support/RealPace.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr std::int64_t kPassMs = 3000;
constexpr int kReadTimeoutMs = 20; // the monitor's read time-out ("ErgometrDevTimeout")
constexpr size_t kReport = CBloodPressureDevice::kReportLength;

class ExerciseBloodPressureTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nBPDevicePort = int(kSimPort);
        App().m_nErgometrDevTimeout = kReadTimeoutMs;
        App().m_nBPMeasureFreq = 1;
        App().m_nReadBPEveryPhase = 0;
        App().m_nSourceHr = 6;
        App().m_nReadVentraInternal = 0;
        doc = NewTest();
        ASSERT_TRUE(doc);
        m_clock = std::make_unique<VirtualClock>();
    }
    void TearDown() override
    {
        m_clock.reset(); // the documents close on the real clock
        ExerciseDocTest::TearDown();
    }

    // The monitor opened and the thread's first pass done; the test's acquisition runs.
    void Start(SimLine& line)
    {
        m_line = &line;
        doc->m_bRunning = 1;
        {
            RealPace pace(*m_clock);
            ASSERT_TRUE(doc->StartBloodPressure());
            // The monitor sends nothing more before it is asked to measure.
            m_sentAtStart = Sent();
        }
        Settle();
    }
    // The next pass of the thread, done.
    void Pass()
    {
        m_clock->Advance(kPassMs);
        Settle();
    }
    // The thread in its pass's read or already asleep: a read without a report ends at its time-out,
    // the thread sleeps, and the monitor has taken what the pass sent.
    void Settle()
    {
        ASSERT_TRUE(m_clock->WaitForTimedWaits(1));
        m_clock->Advance(kReadTimeoutMs);
        ASSERT_TRUE(m_clock->WaitForTimedWaits(1));
        m_line->Sim().Sync();
    }
    // The report of the measurement started last, once the monitor has sent it, read by a pass.
    void ReadReport(size_t sentBefore)
    {
        ASSERT_TRUE(m_line->Sim().Log().WaitSent(sentBefore + kReport, kSimBound));
        Pass();
    }
    size_t Sent() const { return m_line->Sim().Log().SentTotal(); }
    // Measurements the monitor was asked for.
    int Starts() const
    {
        const std::vector<std::uint8_t> bytes = m_line->Sim().Log().Received();
        const std::string text(bytes.begin(), bytes.end());
        int n = 0;
        for (size_t at = text.find("STRT"); at != std::string::npos; at = text.find("STRT", at + 1))
            ++n;
        return n;
    }
    CBloodPressureDevice& Monitor() { return static_cast<CBloodPressureDevice&>(m_line->Sim().Device()); }
    double Systolic() const { return ManualValue(0); }
    double Diastolic() const { return ManualValue(1); }
    double ManualValue(int k) const
    {
        double v[5] = {};
        doc->m_pFullBreathMap->GetManualValues(v[0], v[1], v[2], v[3], v[4]);
        return v[k];
    }
    double HeartRate()
    {
        CSingleLock lock(&App().m_csShared, TRUE);
        return App().m_dHR;
    }
    // The stop at the end of the test: the thread wakes from its sleep and ends, then the monitor
    // is told to stop and closed.
    void Stop(bool clearRunning)
    {
        if (clearRunning)
            doc->m_bRunning = 0;
        const size_t received = m_line->Sim().Log().ReceivedTotal();
        std::thread stepper([this, received] {
            // The thread asleep and the stop waiting for it: the thread's sleep ends.
            if (!m_clock->WaitForTimedWaits(2))
                return;
            m_clock->Advance(kPassMs);
            // The monitor told to stop and end: the pause before its reset.
            if (m_line->Sim().Log().WaitReceived(received + 12, kSimBound) && m_clock->WaitForTimedWaits(1))
                m_clock->Advance(100);
        });
        EXPECT_TRUE(doc->StopBloodPressure());
        stepper.join();
        EXPECT_EQ(nullptr, doc->m_pBloodManometer);
        EXPECT_EQ(nullptr, doc->m_hBloodPressureThread);
    }

    std::unique_ptr<VirtualClock> m_clock;
    CDocOnlineTest* doc = nullptr;
    SimLine* m_line = nullptr;
    size_t m_sentAtStart = 0;
};

} // namespace

TEST_F(ExerciseBloodPressureTest, ReadingsEveryMinuteGoIntoTheTestAndThePulseOnlyFromItsSource)
{
    SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Normal, 100));
    Start(line);
    // The first measurement starts at once.
    EXPECT_EQ(1, Starts());
    ReadReport(m_sentAtStart);
    EXPECT_EQ(120.0, Systolic());
    EXPECT_EQ(80.0, Diastolic());
    EXPECT_EQ(72.0, HeartRate());

    struct Case {
        int sourceHr;
        int readVentraInternal;
        CBloodPressureDevice::Result result;
        double heartRate;
    };
    const Case cases[] = {
        {6, 0, {125, 82, 88}, 88.0},
        {6, 1, {130, 85, 95}, 0.0}, // the unit's own receiver gives the heart rate
        {1, 0, {140, 90, 99}, 0.0}, // the ergometer does
        {6, 0, {150, 95, 101}, 101.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.systolic);
        App().m_nSourceHr = c.sourceHr;
        App().m_nReadVentraInternal = c.readVentraInternal;
        App().SetHeartRate(0.0);
        Monitor().SetResult(c.result);
        // The next measurement starts with the first pass more than a minute after the last start.
        const int starts = Starts();
        int passes = 0;
        size_t sent = 0;
        while (Starts() == starts && passes < 30) {
            sent = Sent();
            Pass();
            ++passes;
        }
        // A pass that finds no report comes 3 s and the 20-ms read after the one before: the pass
        // that read the last report and 18 more are 57.38 s after the start, the 19th here is the
        // first more than a minute after it. (The first start came while the monitor was opened, a
        // moment before the passes counted here.)
        if (&c != &cases[0]) {
            EXPECT_EQ(19, passes);
        }
        ReadReport(sent);
        EXPECT_EQ(double(c.result.systolic), Systolic());
        EXPECT_EQ(double(c.result.diastolic), Diastolic());
        EXPECT_EQ(c.heartRate, HeartRate());
    }
    Stop(true);
}

TEST_F(ExerciseBloodPressureTest, EveryPhaseButTheFirstIsMeasuredInItsLastMinute)
{
    App().m_nReadBPEveryPhase = 1;
    CPhase phases[3];
    for (int i = 0; i < 3; ++i)
        phases[i].SetSeconds(i == 1 ? 180 : 60);
    doc->m_pPhaseData->SetProjectedPhases({phases[0], phases[1], phases[2]});
    doc->m_pPhaseData->BeginControlRun(FALSE);
    SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Normal, 100));
    Start(line);

    // Phase by phase, the passes that started a measurement (elapsed seconds of the programme).
    std::vector<std::pair<int, int>> started; // phase, elapsed s
    int elapsed = 0;
    while (elapsed < 300) {
        doc->m_pPhaseData->ControlPass(); // the programme clock of this pass
        elapsed = doc->m_pPhaseData->GetElapsed();
        const int phase = doc->m_pPhaseData->GetCurrentPhaseIndex();
        const int starts = Starts();
        const size_t sent = Sent();
        Pass();
        if (Starts() > starts) {
            started.emplace_back(phase, elapsed);
            ReadReport(sent);
            EXPECT_EQ(120.0, Systolic());
        }
    }
    // Nothing during phase 0; phase 1 at once (no value was read yet) and nothing more in it;
    // phase 2 at its start, its last minute.
    ASSERT_EQ(2u, started.size());
    EXPECT_EQ(1, started[0].first);
    EXPECT_GE(started[0].second, 60);
    EXPECT_LT(started[0].second, 60 + 3);
    EXPECT_EQ(2, started[1].first);
    EXPECT_GE(started[1].second, 240);
    EXPECT_LT(started[1].second, 240 + 3);
    Stop(true);
}

TEST_F(ExerciseBloodPressureTest, StopWhileMeasuringEndsTheThreadBeforeTheMonitorIsClosed)
{
    for (bool clearRunning : {true, false}) {
        SCOPED_TRACE(clearRunning ? "the acquisition stopped first" : "the acquisition still runs");
        // A monitor that takes longer than the test to measure.
        SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Normal, 600000));
        Start(line);
        Pass();
        EXPECT_EQ(1, Starts());
        const size_t received = line.Sim().Log().ReceivedTotal();
        Stop(clearRunning);
        EXPECT_EQ("STOP\n\rENDD\n\rCLRR\n\r", line.Received(received, 18));
        EXPECT_TRUE(m_answers->Boxes().empty()) << m_answers->LastText().GetString();
        EXPECT_EQ(0.0, Systolic());
    }
}

TEST_F(ExerciseBloodPressureTest, ASilentMonitorLeavesTheTestWithoutReadings)
{
    m_clock->SetAutoAdvance(true);
    SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Silent));
    doc->m_bRunning = 1;
    EXPECT_FALSE(doc->StartBloodPressure());
    EXPECT_EQ(nullptr, doc->m_hBloodPressureThread);
    EXPECT_EQ(Text(IDS_BP_COMM_PROBLEM), m_answers->LastText());
    EXPECT_TRUE(doc->StopBloodPressure());
    EXPECT_EQ(nullptr, doc->m_pBloodManometer);
    EXPECT_EQ(1u, m_answers->Boxes().size()) << "no thread to wait for";
}
