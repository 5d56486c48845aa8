// The O2/air stabilisation test's calibration check, what its stop records, the statistics of the
// inhaled mixture and its report page.
#include "DocFixture.h"
#include "PrintedPage.h"

#include "documents/DocStabilO2AirTest.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"
#include "measure/rows/TestData.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "ui/DC.h"

#include "ScriptedDevice.h"
#include "SimHost.h"
#include "StabilSensorDevice.h"

#include <cmath>

#include <QImage>

namespace {

// Checks parts of the O2/air stabilisation document without running a whole test. The fixture
// starts from coefficients of 1.0 and calibration dates of the current moment, so a case changes
// only the settings it is about, and does so before it creates its document. The report cases add
// rows by hand, call RecordStabilisation, print the report into an image and count its text lines.
// The status case works on simulated ports instead: it reads the sensor first, then takes a frame
// from the unit and looks at the status worked out from both.
class DocStabilTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        app.m_dGasO2Coef = app.m_dGasCO2Coef = 1.0;
        app.m_dateCalibGas = COleDateTime::GetCurrentTime();
        app.m_dStabilO2Coef = app.m_dStabilO2HeadCoef = 1.0;
        app.m_dateStabilO2Calib = app.m_dateStabilO2HeadCalib = COleDateTime::GetCurrentTime();
    }
    CDocStabilO2AirTest* NewTest()
    {
        return dynamic_cast<CDocStabilO2AirTest*>(New(TEST_KIND_STABIL_O2_AIR));
    }
    // Rows whose inspired O2, temperature and humidity are the given ones.
    static void AddRows(CFullBreathMap& map, const std::vector<std::array<double, 3>>& values)
    {
        for (const auto& v : values) {
            auto* row = new CRecord;
            (*row)[CRecord::O2_IN] = v[0];
            (*row)[CRecord::TEMP_IN] = v[1];
            (*row)[CRecord::HMD_IN] = v[2];
            // The row goes over to the map, and nothing here keeps a pointer to it or deletes it.
            map.Add(row);
        }
    }
    std::vector<QImage> Print(CDocStabilO2AirTest& doc, const char* name)
    {
        const QImage page =
            PrintedPage(CSize(827, 400), [&](CDC& dc) { doc.PrintStabilReport(&dc, CRect(0, 30, 797, 370)); }, name);
        // A page that was not rendered gives an empty vector, so the callers' size assertion stops
        // the test before pages[0] is touched.
        return page.isNull() ? std::vector<QImage>() : std::vector<QImage>{page};
    }
    // Rows of the page that hold ink.
    static int InkedLines(const QImage& page)
    {
        // Counts runs of inked pixel rows, not the rows themselves: pixel rows blank, ink, ink,
        // blank, ink give 2. Two lines of text count as two only if at least one blank pixel row
        // lies between them.
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < page.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < page.width() && !ink; ++x)
                ink = qGray(page.pixel(x, y)) < 128;
            // Only the step from blank to ink adds one, so the height of the letters does not
            // matter.
            lines += ink && !inLine;
            inLine = ink;
        }
        return lines;
    }
};

} // namespace

TEST(StabilStatisticsTest, MeanPopulationDeviationAndItsPercent)
{
    // Worked through: the mean is 50 and the squared deviations 1, 0, 1, 0 sum to 2. Divided by
    // the 4 values that is 0.5, so the deviation is about 0.707 and its share of the mean about
    // 1.41 %. Dividing by 3, as for a sample, would give about 0.816 and fail.
    const std::vector<double> o2 = {49, 50, 51, 50};
    CStabilStatistics stats([&](int r, int param) { return param == CStabilStatistics::P_O2_IN ? o2[size_t(r)] : 0.0; },
                            int(o2.size()));
    EXPECT_DOUBLE_EQ(stats.O2().mean, 50);
    EXPECT_NEAR(stats.O2().sd, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(stats.O2().relative, 100 * std::sqrt(0.5) / 50, 1e-12);
    EXPECT_DOUBLE_EQ(stats.Temperature().mean, 0);
    EXPECT_DOUBLE_EQ(stats.Temperature().relative, 0) << "no percent of a mean of 0";
}

TEST_F(DocStabilTest, OxygenStabilisationWantsFreshCoefficientsInRange)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // One day and one hour back, so that a calibration of this age counts as out of date.
    const COleDateTime old = now - COleDateTimeSpan(1, 1, 0, 0);
    // The rows sit on both sides of the limits: 1.2 passes, while 1.21 and 0.79 are refused. Old
    // dates are refused for either sensor, but not at the service user level, and the air method
    // passes even with coefficients of 0.5 and old dates.
    const struct {
        int method;
        double sensorCoef, headCoef;
        COleDateTime sensorDate, headDate;
        int userLevel;
        const char* message; // null: the check passes
    } cases[] = {
        {0, 1.0, 1.2, now, now, 0, nullptr},
        {0, 0.79, 1.0, now, now, 0, "Incorrect calibration coefficients for test with stabilisation."},
        {0, 1.0, 1.21, now, now, 0, "Incorrect calibration coefficients for test with stabilisation."},
        {0, 1.0, 1.0, old, now, 0, "Do calibration O2 stabilisation sensor."},
        {0, 1.0, 1.0, now, old, 0, "Do calibration O2 head sensor for test with stabilisaion."},
        {0, 1.0, 1.0, old, old, USER_LEVEL_SERVICE, nullptr},
        {1, 0.5, 0.5, old, old, 0, nullptr},
    };
    for (const auto& c : cases) {
        CVamberApp& app = App();
        app.m_nStabilMethod = c.method;
        app.m_dStabilO2Coef = c.sensorCoef;
        app.m_dStabilO2HeadCoef = c.headCoef;
        app.m_dateStabilO2Calib = c.sensorDate;
        app.m_dateStabilO2HeadCalib = c.headDate;
        app.m_nUserLevel = c.userLevel;
        CDocStabilO2AirTest* doc = NewTest();
        ASSERT_TRUE(doc);
        // Counted before the check, because the recorder keeps the messages of the earlier cases
        // too.
        const size_t boxes = m_answers->Boxes().size();
        const BOOL passed = doc->CheckCalibrations();
        EXPECT_EQ(bool(passed), c.message == nullptr) << c.sensorCoef << " " << c.headCoef;
        if (c.message) {
            EXPECT_EQ(m_answers->LastText(), CString(c.message));
            // A refused check has already closed the document, so only the passing branch closes
            // it by hand. Either way the next case starts with none left open.
            EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0) << "the document is closed";
        } else {
            EXPECT_EQ(m_answers->Boxes().size(), boxes);
            doc->OnCloseDocument();
        }
    }
}

TEST_F(DocStabilTest, TheReportOfOxygenStabilisation)
{
    CVamberApp& app = App();
    app.m_nStabilMethod = 0;
    app.m_dStabilO2Concentration = 50;
    app.m_dStabilO2Coef = 1.05;
    app.m_dateStabilO2Calib = COleDateTime(2026, 12, 16, 8, 0, 0);
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    // The same four oxygen values as in the statistics test, so the mean to print is 50.
    AddRows(*doc->m_pFullBreathMap, {{49, 0, 0}, {50, 0, 0}, {51, 0, 0}, {50, 0, 0}});
    doc->RecordStabilisation();
    double coef = 0, co2 = 0;
    COleDateTime date;
    ASSERT_TRUE(doc->GetGasCalibration(coef, co2, date));
    const std::vector<QImage> pages = Print(*doc, "documents-stabil-oxygen-report.png");
    ASSERT_EQ(pages.size(), 1u);
    // Title, method, calibration date and coefficient, "Set values:", the set O2, "Actual values",
    // the actual O2.
    EXPECT_EQ(InkedLines(pages[0]), 8);
}

TEST_F(DocStabilTest, TheReportOfAirStabilisationWithoutMeasuredValues)
{
    App().m_nStabilMethod = 1;
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    // Zeros stand for values that were never measured. Their mean is 0, for which the statistics
    // give a percentage of 0 instead of dividing by it, and the report still has to print both
    // actual lines.
    AddRows(*doc->m_pFullBreathMap, {{0, 0, 0}, {0, 0, 0}});
    doc->RecordStabilisation();
    const std::vector<QImage> pages = Print(*doc, "documents-stabil-air-report.png");
    ASSERT_EQ(pages.size(), 1u);
    // Title, method, "Set values:", temperature, humidity, "Actual values", temperature, humidity.
    EXPECT_EQ(InkedLines(pages[0]), 8);
}

// One command serves both ways: dosing is on in a new document, the first command turns it off and
// the second turns it on again.
TEST_F(DocStabilTest, FillingSystemTogglesTheDosing)
{
    CDocStabilO2AirTest* doc = NewTest();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->IsControlOn());
    doc->OnCmdMsg(ID_DOC_FILLING_SYSTEM, CN_COMMAND, nullptr);
    EXPECT_FALSE(doc->IsControlOn());
    doc->OnCmdMsg(ID_DOC_FILLING_SYSTEM, CN_COMMAND, nullptr);
    EXPECT_TRUE(doc->IsControlOn());
}

// The unit's status block as the document reads it with each packet: with oxygen stabilisation
// the O2 deficit counts from the bag's oxygen, as the sensor reads it, not from room air.
TEST_F(DocStabilTest, TheStatusO2DeficitCountsFromTheBagsOxygen)
{
    // The expected status is the frame's deficit plus the bag's distance from 20.9 % in steps of
    // 0.05 %. For 40.9 % that is 20 / 0.05 = 400 steps on top of 100. For 15.9 % it is 50 - 100 =
    // -50, which is held at 0. With the air method the frame's value passes unchanged, whatever
    // the sensor reads.
    const struct {
        int method;
        double bagO2; // %
        int deficit;  // 0.05 % steps, as the frame brings it
        LONG status;
    } cases[] = {
        {CDocStabilO2AirTest::METHOD_AIR, 40.9, 100, 100},
        {CDocStabilO2AirTest::METHOD_OXYGEN, 40.9, 100, 100 + 400},
        {CDocStabilO2AirTest::METHOD_OXYGEN, 15.9, 50, 0}, // below room air: none
        {CDocStabilO2AirTest::METHOD_OXYGEN, 20.9, 0, 0},
    };
    for (const auto& c : cases) {
        CVamberApp& app = App();
        app.m_nStabilMethod = c.method;
        app.m_nStabilReadPort = int(kSimPort + 1);
        app.m_nStabilCtrlPort = 0;
        auto sensor = std::make_unique<CStabilSensorDevice>();
        CStabilSensorDevice::Readings readings;
        // The sensor sends tenths of a percent, so 40.9 becomes 409. Rounding matters: a product
        // just below 409 would be cut to 408, and one tenth is already two steps of the status.
        readings.oxygen = std::uint16_t(std::lround(c.bagO2 * 10));
        sensor->SetReadings(readings);
        CSimHost sensorHost(std::move(sensor));
        CSimHost unitHost(std::make_unique<CScriptedDevice>());
        sensorHost.Start();
        unitHost.Start();
        CCommPortOverrides ports;
        ports.Set(int(kSimPort), unitHost.SlavePath());
        ports.Set(int(kSimPort + 1), sensorHost.SlavePath());
        // The table is a local of this pass, so it has to be unset again before the pass ends.
        CommPorts::SetTable(&ports);
        app.m_nCom = int(kSimPort);

        CDocStabilO2AirTest* doc = NewTest();
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->OpenDevices());
        // Brings in the bag's oxygen, which the status below is counted from.
        ASSERT_TRUE(doc->ReadCurrentValues());
        ASSERT_TRUE(doc->m_pErgospirometer->Open());
        std::vector<std::uint8_t> frame(14, 0);
        // The deficit travels as two bytes, high one first: 100 is sent as 0 and 100.
        frame[11] = std::uint8_t(c.deficit >> 8);
        frame[12] = std::uint8_t(c.deficit & 0xFF);
        frame[13] = 33;
        unitHost.SendRaw(frame);
        CSample packet;
        ASSERT_TRUE(doc->m_pErgospirometer->ReadFrame(&packet, 2000));
        // Called only after the frame has been read, since the deficit arrives with it.
        doc->ReadDeviceStatus();
        EXPECT_EQ(doc->m_deviceStatus[CErgospirometer::STATUS_O2_DEFICIT], c.status) << c.method << " " << c.bagO2;
        // Taken down from the user's side inwards: the document lets go of its ports before the
        // table is unset and the simulated devices stop.
        doc->m_pErgospirometer->Close();
        doc->CloseDevices();
        doc->OnCloseDocument();
        CommPorts::SetTable(nullptr);
        sensorHost.Stop();
        unitHost.Stop();
    }
}
