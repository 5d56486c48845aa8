// The test conditions written into the simulated measuring unit and checked by its echo, and the
// laboratory test's lookup of a free record of the unit's memory before it sends them.
#include "ExerciseFixture.h"

#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "BreathSource.h"
#include "MeasuringUnitDevice.h"
#include "core/Clock.h"

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;


std::unique_ptr<CMeasuringUnitDevice> Unit()
{
    return std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(CRecordedBreaths::Sample()));
}

class ExerciseConditionsTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        CVamberApp& app = App();
        app.m_nCom = int(kSimPort);
        app.m_nTimeout = 200;
        app.m_nTemperature = 23;
        app.m_nHumidity = 45;
        app.m_nPressure = 1013;
        app.m_dVolumeCoefEx = 1.07;
        app.m_dateCalibGas = COleDateTime(2026, 12, 16, 8, 30, 15);
        app.m_dateCalibSpiro = COleDateTime(2026, 12, 16, 7, 45, 59);
        // The echo carries stored bytes where a breath frame has the heart rate: a live heart rate
        // must not take their place.
        app.m_nReadVentraInternal = 0;
        app.SetHeartRate(121);
    }
    // A test whose measuring-unit driver talks to 'line'.
    CDocOnlineTest* TestOn(SimLine&)
    {
        CDocOnlineTest* doc = NewTest();
        EXPECT_TRUE(doc && doc->m_pErgospirometer);
        return doc;
    }
    static CMeasuringUnitDevice& Device(SimLine& line) { return static_cast<CMeasuringUnitDevice&>(line.Sim().Device()); }
};

} // namespace

TEST_F(ExerciseConditionsTest, TheUnitReceivesTheConditionsAndEchoesThemBack)
{
    SimLine line(Unit());
    CDocOnlineTest* doc = TestOn(line);
    VirtualClock clock(0, true);
    ASSERT_TRUE(doc->m_pErgospirometer->Open());
    const COleDateTime before = COleDateTime::GetCurrentTime();
    EXPECT_TRUE(doc->StoreTestConditions());
    const COleDateTime after = COleDateTime::GetCurrentTime();

    // Each command with its parameter bytes, and nothing after command 54.
    std::string got = line.Received(0, 27);
    ASSERT_EQ(27u, got.size());
    const Bytes bytes(got.begin(), got.end());
    EXPECT_EQ((Bytes{UNIT_CMD_AMBIENT, 23, 45, 0x03, 0xF5}), Bytes(bytes.begin(), bytes.begin() + 5));
    EXPECT_EQ(UNIT_CMD_DATE, bytes[5]);
    EXPECT_EQ((Bytes{UNIT_CMD_GAS_CALIB_TIME, 8, 30, 15, UNIT_CMD_VOLUME_CALIB_TIME, 7, 45, 59,
                     UNIT_CMD_VOLUME_COEFFICIENT, 0, 0, 0, 107, UNIT_CMD_TIME}),
              Bytes(bytes.begin() + 9, bytes.begin() + 23));
    EXPECT_EQ(UNIT_CMD_ECHO_CONDITIONS, bytes[26]);
    // The date and the time of day are one instant of the store.
    COleDateTime stored(2000 + bytes[6], bytes[7], bytes[8], bytes[23], bytes[24], bytes[25]);
    EXPECT_GE(stored, COleDateTime(before.GetYear(), before.GetMonth(), before.GetDay(), before.GetHour(),
                                   before.GetMinute(), before.GetSecond()));
    EXPECT_LE(stored, after);

    // A unit that kept another value than it was sent.
    Device(line).InjectFault(CMeasuringUnitDevice::Fault::WrongEcho);
    EXPECT_FALSE(doc->StoreTestConditions());
    EXPECT_TRUE(doc->StoreTestConditions()) << "the unit keeps the right values again";
    EXPECT_TRUE(m_answers->Boxes().empty()) << "the callers tell the user";
}

TEST_F(ExerciseConditionsTest, TheRadioTestSendsItsConditionsOnlyWithAFreeRecordAndTheirEcho)
{
    struct Case {
        const char* what;
        std::function<void(SimLine&)> fault;
        BOOL result;
        UINT message; // 0: none
        int record;
        bool stored;  // the conditions went to the unit
    };
    const Case cases[] = {
        {"records 0 and 1 used",
         [](SimLine& l) {
             Device(l).StoreRecord(0, {});
             Device(l).StoreRecord(1, {});
         },
         TRUE, 0, 2, true},
        {"memory full",
         [](SimLine& l) {
             for (int i = 0; i < CMeasuringUnitDevice::kRecords; ++i)
                 Device(l).StoreRecord(i, {});
         },
         FALSE, IDS_NO_FREE_FLASH_RECORD, -1, false},
        {"silent unit", [](SimLine& l) { l.Sim().InjectFault(SimFault::Silence(-1)); }, FALSE, IDS_DEVICE_NO_RESPONSES,
         -2, false},
        {"wrong echo", [](SimLine& l) { Device(l).InjectFault(CMeasuringUnitDevice::Fault::WrongEcho); }, FALSE,
         IDS_SAVE_CONDITIONS_FAILED, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimLine line(Unit());
        c.fault(line);
        CDocOnlineTest* doc = TestOn(line);
        MessageBoxRecorder boxes;
        App().m_nFieldTestFlashRecord = 9;
        {
            VirtualClock clock(0, true);
            EXPECT_EQ(c.result, doc->SendTestConditions());
        }
        EXPECT_EQ(c.record, App().m_nFieldTestFlashRecord.load());
        if (c.message) {
            ASSERT_EQ(1u, boxes.Boxes().size());
            EXPECT_EQ(Text(c.message), boxes.LastText());
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText().GetString();
        }
        // The directory: leave the mode, open it, ask for each record; then leave it again, always.
        const Bytes commands = Device(line).Commands();
        Bytes directory{UNIT_CMD_STOP};
        const int openings = c.record == -2 ? 3 : 1;
        directory.insert(directory.end(), size_t(openings), UNIT_CMD_OPEN_DIRECTORY);
        if (c.record != -2)
            directory.insert(directory.end(), size_t(CMeasuringUnitDevice::kRecords), UNIT_CMD_RECORD_HEADER);
        directory.push_back(UNIT_CMD_STOP);
        ASSERT_GE(commands.size(), directory.size());
        EXPECT_EQ(directory, Bytes(commands.begin(), commands.begin() + long(directory.size())));
        const Bytes conditions{UNIT_CMD_AMBIENT,   UNIT_CMD_DATE, UNIT_CMD_GAS_CALIB_TIME, UNIT_CMD_VOLUME_CALIB_TIME,
                               UNIT_CMD_VOLUME_COEFFICIENT, UNIT_CMD_TIME, UNIT_CMD_ECHO_CONDITIONS};
        EXPECT_EQ(c.stored ? conditions : Bytes{}, Bytes(commands.begin() + long(directory.size()), commands.end()));
        doc->m_pErgospirometer->Close();
    }
}
