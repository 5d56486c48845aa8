// The field test against the simulated measuring unit on a pseudo-terminal: the start into the
// unit's memory, the disconnect, the unit recording alone, the program's restart reopening the
// test, the connect reading the record back, the save to the file and to the patient database; the
// start's and the connect's failures; the raw dump of the frames read.
#include "DocFixture.h"
#include "FakeDatabase.h"

#include "documents/DocOfflineTest.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/Record.h"
#include "measure/unit/UnitCommands.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "SimulatedRun.h"
#include "SimulatedUnitSetup.h"
#include "core/Paths.h"
#include "core/WinStyles.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "GeneratedBreaths.h"
#include "MeasuringUnitDevice.h"

#include "DtbPatient.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class FieldTestTest : public SimulatedRunTest {
protected:
    void SetUp() override
    {
        SimulatedRunTest::SetUp();
        CMeasuringUnitDevice::Options options;
        options.breathSpeedUp = 20;
        options.breathingAfterZeroing = true;
        auto unit = std::make_unique<CMeasuringUnitDevice>(std::make_shared<CGeneratedBreaths>(ShortExerciseTest(), false),
                                                           options);
        m_unit = unit.get();
        m_line = std::make_unique<SimLine>(std::move(unit));
    }
    void TearDown() override
    {
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        m_line.reset();
        SimulatedRunTest::TearDown();
    }

    std::vector<std::uint8_t> Commands() const { return m_unit->Commands(); }
    // A new field test started; FALSE when it does not run.
    CDocOfflineTest* Start()
    {
        auto* doc = dynamic_cast<CDocOfflineTest*>(New(TEST_KIND_OFFLINE));
        if (!doc)
            return nullptr;
        doc->OnNewTest();
        doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
        return doc->m_bRunning ? doc : nullptr;
    }
    CDocOfflineTest* OpenDocument() const
    {
        CDocTemplate* tmpl = m_templates[TEST_KIND_OFFLINE];
        POSITION pos = tmpl->GetFirstDocPosition();
        return pos ? dynamic_cast<CDocOfflineTest*>(tmpl->GetNextDoc(pos)) : nullptr;
    }
    bool Shown(UINT id) const
    {
        const auto& boxes = m_answers->Boxes();
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text.Find(Text(id)) == 0; });
    }

    CMeasuringUnitDevice* m_unit = nullptr;
    std::unique_ptr<SimLine> m_line;
};

} // namespace

TEST_F(FieldTestTest, StartsIntoTheUnitsMemoryInTheFrameLengthChosen)
{
    struct Case {
        BOOL longFrames;
        std::uint8_t start;
    };
    for (const Case c : {Case{FALSE, UNIT_CMD_START_RADIO}, Case{TRUE, UNIT_CMD_START_RADIO_LONG}}) {
        SCOPED_TRACE(int(c.start));
        App().m_bVamber_M_ExtPacket = c.longFrames;
        App().SerialSettings(FALSE); // a new test reloads the stored settings
        CDocOfflineTest* doc = Start();
        ASSERT_TRUE(doc) << m_answers->LastText().GetString();
        // The conditions went to the unit and came back before the start, which is the last command.
        const std::vector<std::uint8_t> commands = Commands();
        const std::vector<std::uint8_t> conditions{48, 49, 50, 51, 52, 53, 54};
        EXPECT_NE(std::search(commands.begin(), commands.end(), conditions.begin(), conditions.end()), commands.end());
        EXPECT_EQ(c.start, commands.back());
        // The breaths of that start make rows, in frames of its length.
        ASSERT_TRUE(BreatheUntil(m_line->Sim(), [&] { return LastRowTime(*doc) >= 30; }));
        doc->OnCmdMsg(ID_TEST_STOP, CN_COMMAND, nullptr);
        ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning(); }));
        doc->OnCloseDocument();
    }
}

TEST_F(FieldTestTest, StartRefusedWithoutEchoedConditionsOrAFreeRecord)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        UINT message;
    };
    const Case cases[] = {
        {"the echo shows other conditions", [&] { m_unit->InjectFault(CMeasuringUnitDevice::Fault::WrongEcho); },
         IDS_SAVE_CONDITIONS_FAILED},
        {"every record holds a test",
         [&] {
             for (int i = 0; i < CMeasuringUnitDevice::kRecords; ++i)
                 m_unit->StoreRecord(i, {}, i % 2 ? UNIT_RECORD_USED : UNIT_RECORD_USED_ALT);
         },
         IDS_NO_FREE_FLASH_RECORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto* doc = dynamic_cast<CDocOfflineTest*>(New(TEST_KIND_OFFLINE));
        ASSERT_TRUE(doc);
        doc->OnNewTest();
        doc->OnCmdMsg(ID_TEST_START, CN_COMMAND, nullptr);
        EXPECT_FALSE(doc->m_bRunning);
        EXPECT_TRUE(Shown(c.message)) << m_answers->LastText().GetString();
        const std::vector<std::uint8_t> commands = Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), UNIT_CMD_START_RADIO), 0) << "nothing started";
        doc->OnCloseDocument();
    }
}

TEST_F(FieldTestTest, RecordedAloneReopenedReadBackAndSaved)
{
    // Records 0 and 1 hold earlier tests: the field test goes to record 2.
    m_unit->StoreRecord(0, {}, UNIT_RECORD_USED);
    m_unit->StoreRecord(1, {}, UNIT_RECORD_USED_ALT);
    CDocOfflineTest* doc = Start();
    ASSERT_TRUE(doc) << m_answers->LastText().GetString();
    EXPECT_EQ(2, App().m_nFieldTestFlashRecord.load());
    ASSERT_TRUE(BreatheUntil(m_line->Sim(), [&] { return LastRowTime(*doc) >= 60; }));

    // The disconnect: the unit records on alone, the PC's part ends, the file is saved (Yes).
    doc->OnCmdMsg(ID_FIELD_DISCONNECT, CN_COMMAND, nullptr);
    EXPECT_EQ(Text(IDS_SAVE_CHANGE_IN_FILE) + doc->GetPathName() + "?", m_answers->LastText());
    ASSERT_TRUE(UiPump::RunUntil([&] { return !doc->IsAcquisitionThreadRunning(); }));
    EXPECT_EQ(App().m_nState & VS_FIELD_TEST, VS_FIELD_TEST);
    EXPECT_EQ(UNIT_CMD_DETACH, Commands().back()) << "the unit is not stopped";
    const CString path = doc->GetPathName();
    EXPECT_TRUE(std::filesystem::exists(Paths::ToHost(path)));
    EXPECT_EQ(1, App().m_nContinueTest.load());
    EXPECT_EQ(path, App().m_strStartedTestFile);
    const int rowsOnThePC = doc->m_pFullBreathMap->GetSize();

    // The unit records the rest of the test alone; meanwhile the program ends with the test on the unit.
    const size_t breathsInTest = ShortExerciseTest().Generate().size();
    ASSERT_TRUE(BreatheUntil(m_line->Sim(), [&] { return m_unit->RecordBreaths(2).size() == breathsInTest; }));
    doc->OnCloseDocument();
    EXPECT_EQ(1, App().m_nContinueTest.load());
    EXPECT_EQ(path, App().m_strStartedTestFile);
    App().m_nState = 0;

    // The next start reopens it and shows the field-test tool bar.
    m_main->m_commands.clear();
    ASSERT_TRUE(App().ContinueFieldTest());
    CDocOfflineTest* again = OpenDocument();
    ASSERT_TRUE(again);
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_REOPENED), VS_FIELD_TEST | VS_FIELD_REOPENED);
    EXPECT_NE(std::find(m_main->m_commands.begin(), m_main->m_commands.end(), UINT(ID_SHOW_TOOLBAR_138)),
              m_main->m_commands.end());
    EXPECT_EQ(rowsOnThePC, again->m_pFullBreathMap->GetSize());

    // The connect reads the record chosen at the start, though a later one is now the last used.
    m_unit->StoreRecord(3, {}, UNIT_RECORD_USED);
    m_answers->Answer(IDNO);
    again->OnCmdMsg(ID_FIELD_CONNECT, CN_COMMAND, nullptr);
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_TAKE_BACK), VS_FIELD_TAKE_BACK);
    const std::vector<UnitBreath> recorded = m_unit->RecordBreaths(2);
    EXPECT_EQ(int(recorded.size()), again->m_pFullBreathMap->GetBreathCounter()) << "every breath of the record";
    EXPECT_TRUE(again->IsModified());
    const std::vector<std::uint8_t> commands = Commands();
    EXPECT_EQ(UNIT_CMD_STOP, commands.back()) << "the unit leaves directory mode";
    const std::vector<std::uint8_t> connect{UNIT_CMD_REATTACH, UNIT_CMD_STOP, UNIT_CMD_OPEN_DIRECTORY,
                                            UNIT_CMD_RECORD_HEADER, UNIT_CMD_READ_RECORD, UNIT_CMD_STOP};
    EXPECT_TRUE(std::equal(connect.begin(), connect.end(), commands.end() - long(connect.size())));

    // The rows read back follow the breathing of the whole test from its start.
    const CFullBreathMap& map = *again->m_pFullBreathMap;
    ASSERT_GT(map.GetSize(), rowsOnThePC);
    ExpectRowsFollowTheModel(map, ShortExerciseTest().Generate(), {110.0, 230.0, 290.0}, true);

    // The frames read, byte by byte, for the user alone: the two conditions frames and the breaths.
    const std::string dump = Host("KELM/Torvi Teren buffor.txt");
    const std::vector<BYTE> text = ReadBytes(dump);
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), recorded.size() + 2);
    EXPECT_EQ(std::string(text.begin() + 13 * 3, text.begin() + 14 * 3 + 2), "13 \r\n") << "a conditions frame's kind";
    struct stat st {};
    ASSERT_EQ(0, stat(dump.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    // Saved, the test is no longer waiting on the unit.
    again->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr);
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(0, App().m_nContinueTest.load());
    EXPECT_TRUE(App().m_strStartedTestFile.IsEmpty());

    // And it reaches the patient database.
    const std::string program = Host("Kelm/KelmDtb");
    InstallFakeDatabase(program, "--reply 1");
    App().m_bDatabaseInstalled = TRUE;
    EXPECT_TRUE(again->SaveToDatabase(FALSE));
    std::unique_ptr<CDtbTest> test = ReceivedTest(program);
    ASSERT_TRUE(test);
    EXPECT_EQ(CString("Nowak"), test->m_pPatient->m_strLastName);
}

TEST_F(FieldTestTest, AConnectTheUnitRefusesEndsTheFieldTest)
{
    auto* doc = dynamic_cast<CDocOfflineTest*>(New(TEST_KIND_OFFLINE));
    ASSERT_TRUE(doc);
    App().m_nState |= VS_FIELD_TEST | VS_FIELD_REOPENED;
    App().m_nContinueTest = 1;
    m_unit->StoreRecord(0, {}, UNIT_RECORD_USED);
    m_unit->InjectFault(CMeasuringUnitDevice::Fault::RefuseDirectory);
    doc->OnCmdMsg(ID_FIELD_CONNECT, CN_COMMAND, nullptr);
    EXPECT_EQ(Text(IDS_DEVICE_NO_RESPONSES), m_answers->LastText());
    EXPECT_EQ(0, App().m_nContinueTest.load());
    EXPECT_EQ(0, App().m_nState & (VS_FIELD_TEST | VS_FIELD_REOPENED | VS_FIELD_TAKE_BACK));
    const std::vector<std::uint8_t> commands = Commands();
    EXPECT_EQ(UNIT_CMD_STOP, commands.back()) << "the unit leaves directory mode";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), UNIT_CMD_READ_RECORD), 0);
}

// The take-back reads the record whole or not at all: a read that falls silent before the last
// frame its header announced is refused, the rows already in the test stay and the field test stays
// on the unit, to be connected again.
TEST_F(FieldTestTest, ARecordReadOnlyInPartKeepsTheRowsAndTheFieldTestOnTheUnit)
{
    std::vector<UnitBreath> breaths;
    CGeneratedBreaths source(ShortExerciseTest(), false);
    for (UnitBreath breath; source.Next(breath);)
        breaths.push_back(breath);
    auto* doc = dynamic_cast<CDocOfflineTest*>(New(TEST_KIND_OFFLINE));
    ASSERT_TRUE(doc);
    const auto connect = [&](int record) {
        App().m_nFieldTestFlashRecord = record;
        App().m_nState |= VS_FIELD_TEST;
        App().m_nState &= ~VS_FIELD_TAKE_BACK;
        doc->OnCmdMsg(ID_FIELD_CONNECT, CN_COMMAND, nullptr);
    };
    // The rows the test holds: a first record of 60 breaths, taken back whole.
    m_unit->StoreRecord(1, std::vector<UnitBreath>(breaths.begin(), breaths.begin() + 60), UNIT_RECORD_USED);
    connect(1);
    ASSERT_EQ(60, doc->m_pFullBreathMap->GetBreathCounter()) << m_answers->LastText().GetString();
    const int rows = doc->m_pFullBreathMap->GetSize();
    ASSERT_GT(rows, 0);

    m_unit->StoreRecord(2, breaths, UNIT_RECORD_USED_ALT);
    m_unit->InjectFault(CMeasuringUnitDevice::Fault::SilenceMidRecord);
    const size_t boxes = m_answers->Boxes().size();
    connect(2);
    CString incomplete;
    incomplete.Format(Text(IDS_RECORD_INCOMPLETE).GetString(), 2, int(breaths.size() / 2) + 2, int(breaths.size()) + 2);
    const auto& shown = m_answers->Boxes();
    EXPECT_NE(std::find_if(shown.begin() + long(boxes), shown.end(), [&](const auto& box) { return box.text == incomplete; }),
              shown.end());
    EXPECT_EQ(60, doc->m_pFullBreathMap->GetBreathCounter());
    EXPECT_EQ(rows, doc->m_pFullBreathMap->GetSize()) << "the rows stay";
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_TAKE_BACK), VS_FIELD_TEST) << "still on the unit";

    // Connected again, the whole record replaces the rows; the breaths count from the record alone.
    connect(2);
    EXPECT_EQ(int(breaths.size()), doc->m_pFullBreathMap->GetBreathCounter());
    EXPECT_GT(doc->m_pFullBreathMap->GetSize(), rows);
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_TAKE_BACK), VS_FIELD_TAKE_BACK);
    EXPECT_EQ(UNIT_CMD_STOP, Commands().back()) << "the unit leaves directory mode";
}

TEST(FieldTestRawDump, HexBytesFourteenALine)
{
    EXPECT_EQ(CString("0A"), CDocOfflineTest::FormatHexByte(0x0A));
    EXPECT_EQ(CString("\r\n"), CDocOfflineTest::RawDumpText(CByteArray()));
    CByteArray bytes;
    for (int i = 0; i < 15; ++i)
        bytes.Add(BYTE(i == 14 ? 0xFF : i * 17));
    EXPECT_EQ(CString("00 11 22 33 44 55 66 77 88 99 AA BB CC DD \r\nFF \r\n"), CDocOfflineTest::RawDumpText(bytes));
}
