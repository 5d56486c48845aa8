// The blood-pressure monitor's driver against the simulated monitor on a pseudo-terminal.
#include "measure/unit/BloodManometer.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/application/VamberAppFixture.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "core/Clock.h"

#include "BloodPressureDevice.h"
#include "../SimLine.h"

namespace {

// Points the driver at the simulated line with a time-out of 100 ms, which the arithmetic of the
// silent monitor test relies on. The base class is set up first, so that it can't undo these
// settings.
class BloodManometerTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        App().m_nBPDevicePort = int(kSimPort);
        App().m_nErgometrDevTimeout = 100;
    }
};

TEST_F(BloodManometerTest, WithoutAMonitorEverythingSucceedsWithZeros)
{
    // Port 0 stands for no monitor. The results start at -1, so a sum of 0 and not -3 shows they
    // were written.
    App().m_nBPDevicePort = 0;
    CBloodManometer monitor;
    EXPECT_TRUE(monitor.Open());
    EXPECT_TRUE(monitor.StartMeasurement());
    int systolic = -1, diastolic = -1, pulse = -1;
    EXPECT_TRUE(monitor.GetResult(systolic, diastolic, pulse));
    EXPECT_EQ(0, systolic + diastolic + pulse);
    EXPECT_FALSE(monitor.IsOpen());
}

TEST_F(BloodManometerTest, HandshakeThenAMeasurementThenTheEndOfTheConversation)
{
    SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Normal, 200));
    CBloodManometer monitor;
    ASSERT_TRUE(monitor.Open());
    EXPECT_EQ("INIT\n\r", line.Received(0, 6));
    ASSERT_TRUE(monitor.StartMeasurement());
    int systolic = 0, diastolic = 0, pulse = 0;
    // The result comes when the monitor has measured; a poll before it finds nothing.
    bool got = false;
    // A bounded poll: GetResult returns FALSE while no result has come, and a monitor that sends
    // none ends the loop after 100 tries.
    for (int poll = 0; poll < 100 && !got; ++poll)
        got = monitor.GetResult(systolic, diastolic, pulse);
    ASSERT_TRUE(got);
    EXPECT_EQ(120, systolic);
    EXPECT_EQ(80, diastolic);
    EXPECT_EQ(72, pulse);
    monitor.Close();
    EXPECT_EQ("INIT\n\rSTRT\n\rSTOP\n\rENDD\n\rCLRR\n\r", line.Received(0, 30));
    monitor.Close(); // twice is harmless
}

TEST_F(BloodManometerTest, ReportsWithoutAResultGiveZeros)
{
    for (auto mode : {CBloodPressureDevice::Mode::Unknown, CBloodPressureDevice::Mode::Short}) {
        SimLine line(std::make_unique<CBloodPressureDevice>(mode, 10));
        CBloodManometer monitor;
        ASSERT_TRUE(monitor.Open());
        ASSERT_TRUE(monitor.StartMeasurement());
        // Waits until the monitor has sent 28 + 28 = 56 bytes, or 28 + 27 = 55 in Short mode, so
        // that the report is out before the poll. Otherwise GetResult could return FALSE for want
        // of a report, and its content would go untested.
        ASSERT_TRUE(line.Sim().Log().WaitSent(2 * 28 + (mode == CBloodPressureDevice::Mode::Short ? 27 : 28) - 28,
                                              kSimBound));
        int systolic = 1, diastolic = 1, pulse = 1;
        EXPECT_FALSE(monitor.GetResult(systolic, diastolic, pulse));
        EXPECT_EQ(0, systolic + diastolic + pulse);
    }
}

TEST_F(BloodManometerTest, ASilentMonitorIsGivenUpAfterSevenAttempts)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    VirtualClock clock(0, true);
    SimLine line(std::make_unique<CBloodPressureDevice>(CBloodPressureDevice::Mode::Silent));
    CBloodManometer monitor;
    // Ticks are virtual here, so the duration can be compared exactly: 100 + 7700 + 100 = 7900 ms.
    DWORD start = GetTickCount();
    EXPECT_FALSE(monitor.Open());
    // 100 ms to settle, the read time-out of 100 ms and a second after each of the seven attempts, and
    // the 100 ms of the close's "ENDD" and "CLRR".
    EXPECT_EQ(DWORD(100 + 7 * (100 + 1000) + 100), GetTickCount() - start);
    EXPECT_FALSE(monitor.IsOpen());
    CString expected;
    expected.LoadString(IDS_BP_COMM_PROBLEM);
    EXPECT_EQ(expected, boxes.LastText());
}

TEST_F(BloodManometerTest, AMissingLineFailsWithoutAMessage)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    // Unlike a silent monitor, a port with no line behind it is reported by the return value
    // alone.
    App().m_nBPDevicePort = 9; // nothing there
    CBloodManometer monitor;
    EXPECT_FALSE(monitor.Open());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(BloodManometerReport, ValuesAreThreeDecimalCharacters)
{
    struct Case {
        const char* text;
        int value;
    };
    // Reading starts at index 2, past AB, and ends after three characters: the trailing 5 must not
    // turn 120 into 1205. Leading blanks are skipped, the first other character ends the number,
    // and blanks alone give 0.
    const Case cases[] = {{" 98", 98}, {"120", 120}, {"  7", 7}, {"9x9", 9}, {"   ", 0}, {"1  ", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, CBloodManometer::ReportValue(CString("AB") + c.text + "5", 2)) << c.text;
}

// A report of the monitor as it sends one: 28 bytes, the value fields at 9, 16 and 23.
CString Report(const char* systolic, const char* diastolic, const char* pulse, char flag = ' ')
{
    // The fixed text sets the offsets: seven characters, the flag at 7, a blank at 8, then the
    // values, with four letters after the first two and LF CR at the end. Values must be three
    // characters long, or the later fields shift.
    return CString("RESLT  ") + flag + " " + systolic + "mmHg" + diastolic + "mmHg" + pulse + "\n\r";
}

TEST(BloodManometerReport, AResultIsTakenOnlyFromAWholeReportOfDigits)
{
    struct Case {
        const char* name;
        CString report;
        BOOL taken;
    };
    // Blanks may stand only before the digits, and one bad field spoils the whole report: the
    // three outputs then become 0, even those that were readable.
    const Case cases[] = {
        {"good", Report("120", " 80", " 72"), TRUE},
        {"no result", Report("120", " 80", " 72", '?'), FALSE},
        {"27 bytes", Report("120", " 80", " 72").Left(27), FALSE},
        {"a letter among the digits", Report("1x0", " 80", " 72"), FALSE},
        {"a digit before a blank", Report("120", "8 0", " 72"), FALSE},
        {"blanks alone", Report("120", " 80", "   "), FALSE},
        {"a sign", Report("120", "-80", " 72"), FALSE},
    };
    ASSERT_EQ(CBloodManometer::kReportLength, Report("120", " 80", " 72").GetLength());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int systolic = -1, diastolic = -1, pulse = -1;
        EXPECT_EQ(c.taken, CBloodManometer::DecodeResult(c.report, systolic, diastolic, pulse));
        EXPECT_EQ(c.taken ? 120 : 0, systolic);
        EXPECT_EQ(c.taken ? 80 : 0, diastolic);
        EXPECT_EQ(c.taken ? 72 : 0, pulse);
    }
}

} // namespace
