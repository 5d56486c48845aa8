// The measuring unit's test memory against the simulated unit on a pseudo-terminal: the directory
// of its ten records, the first free record, and the erasing of the memory.
#include "ExerciseFixture.h"

#include "core/Clock.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"

#include "MeasuringUnitDevice.h"
#include "ui/UiHooks.h"

#include <chrono>
#include <thread>

namespace {

class DeviceMemoryTest : public ExerciseDocTest {
protected:
    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nCom = int(kSimPort);
        App().m_nTimeout = 200;
        App().SerialSettings(FALSE);
        CMeasuringUnitDevice::Options options;
        options.eraseMs = 5; // the unit's erase takes its time on the unit's clock, not on the program's
        auto unit = std::make_unique<CMeasuringUnitDevice>(nullptr, options);
        m_device = unit.get();
        m_line = std::make_unique<SimLine>(std::move(unit));
        doc = NewTest();
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        m_line.reset();
        ExerciseDocTest::TearDown();
    }
    // The unit's memory: the header state of each record, 0 for a free one.
    void Store(const std::vector<int>& states)
    {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i] != 0)
                m_device->StoreRecord(int(i), {}, std::uint8_t(states[i]));
    }

    // The pauses between the unit's commands and the read time-outs pass at once; the unit answers
    // in real time.
    VirtualClock m_clock{0, true};
    CMeasuringUnitDevice* m_device = nullptr;
    std::unique_ptr<SimLine> m_line;
    CVamberDoc* doc = nullptr;
};

} // namespace

TEST_F(DeviceMemoryTest, DirectoryAndFirstFreeRecord)
{
    Store({0, 0, 0, 170, 0, 85, 0x3C, 0, 0, 0});
    int states[CVamberDoc::MemoryRecords] = {};
    ASSERT_TRUE(doc->ReadMemoryDirectory(states));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 0, 1, -1, 0, 0, 0}), std::vector<int>(std::begin(states), std::end(states)));
    const std::vector<std::uint8_t> commands = m_device->Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(UNIT_CMD_STOP, commands.back()) << "the unit leaves directory mode";
    EXPECT_EQ(0, doc->FindFreeRecord());
}

// Replies of an earlier exchange still waiting on the line (three stops, as a measurement's end
// may leave them) are not taken for the directory's.
TEST_F(DeviceMemoryTest, RepliesLeftOnTheLineAreNotTheDirectorys)
{
    Store({85, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CErgospirometer& unit = *doc->m_pErgospirometer;
    ASSERT_TRUE(unit.Open());
    const size_t sent = m_line->Sim().Log().SentTotal();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(unit.SendCommand(UNIT_CMD_STOP, nullptr, nullptr, 0, FALSE));
    ASSERT_TRUE(m_line->Sim().Log().WaitSent(sent + 3 * 14, std::chrono::seconds(20)));
    // Sent is not yet received: the terminal hands the bytes on to the program's side a moment
    // later, and only bytes received are left on the line.
    auto received = [&] {
        COMSTAT stat = {};
        DWORD errors = 0;
        return ClearCommError(unit.GetPort()->IsOpen(), &errors, &stat) && stat.cbInQue >= 3 * 14;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!received() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(received());
    int states[CVamberDoc::MemoryRecords] = {};
    ASSERT_TRUE(doc->ReadMemoryDirectory(states));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), std::vector<int>(std::begin(states), std::end(states)));
}

TEST_F(DeviceMemoryTest, NoFreeRecordAndASilentUnit)
{
    Store(std::vector<int>(10, 85));
    EXPECT_EQ(-1, doc->FindFreeRecord());
    m_line->Sim().InjectFault(SimFault::Silence(1000));
    EXPECT_EQ(-2, doc->FindFreeRecord());
}

// A unit that does not give its directory is said so: the erase the user chose, or the start that
// waited for it, does not end without a word.
TEST_F(DeviceMemoryTest, ASilentUnitIsSaidSoWhenItsMemoryIsToBeErased)
{
    m_line->Sim().InjectFault(SimFault::Silence(1000));
    for (const BOOL always : {TRUE, FALSE}) {
        SCOPED_TRACE(always);
        const size_t boxes = m_answers->Boxes().size();
        EXPECT_FALSE(doc->ClearDeviceMemory(always));
        ASSERT_EQ(m_answers->Boxes().size(), boxes + 1);
        EXPECT_EQ(m_answers->LastText(), Text(IDS_DEVICE_COMM_FAILED));
    }
}

// "Clear Ergospirometer Memory" on an empty memory still asks: only Yes sends the erase, and
// "erased" is said only when the unit reports the erase done.
TEST_F(DeviceMemoryTest, ErasingAnEmptyMemoryOnlyWhenConfirmedAndDone)
{
    EXPECT_TRUE(doc->ClearDeviceMemory(FALSE));
    EXPECT_TRUE(m_answers->Boxes().empty()) << "nothing asked";

    auto previous = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    struct Case {
        const char* what;
        int answer;
        bool unitFinishes;
        BOOL result;
        std::vector<UINT> said;
    };
    const Case cases[] = {
        {"declined", IDNO, true, FALSE, {IDS_ZEROING_FLASH}},
        {"confirmed", IDYES, true, TRUE, {IDS_ZEROING_FLASH, IDS_MEMORY_ERASED}},
        {"confirmed, the unit never reports the end", IDYES, false, FALSE, {IDS_ZEROING_FLASH, IDS_DEVICE_COMM_FAILED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t boxes = m_answers->Boxes().size();
        const std::vector<std::uint8_t> before = m_device->Commands();
        if (!c.unitFinishes)
            m_device->InjectFault(CMeasuringUnitDevice::Fault::EraseUnfinished);
        m_answers->Answer(c.answer);
        EXPECT_EQ(c.result, doc->ClearDeviceMemory(TRUE));
        std::vector<CString> said;
        for (size_t i = boxes; i < m_answers->Boxes().size(); ++i)
            said.push_back(m_answers->Boxes()[i].text);
        std::vector<CString> expected;
        for (UINT id : c.said)
            expected.push_back(Text(id));
        EXPECT_EQ(expected, said);
        const std::vector<std::uint8_t> after = m_device->Commands();
        const auto erases = std::count(after.begin() + long(before.size()), after.end(), UNIT_CMD_ERASE_FLASH);
        EXPECT_EQ(c.answer == IDYES, erases > 0) << "the erase is sent only when confirmed";
    }
    UiHooks::SetModalDialogHandler(previous);
}

TEST_F(DeviceMemoryTest, ErasingTestsAsksTwiceAndErases)
{
    Store({85, 0, 170});
    m_answers->Answer(IDCANCEL);
    EXPECT_FALSE(doc->ClearDeviceMemory(FALSE));
    EXPECT_TRUE(m_device->RecordUsed(0));
    CString question;
    question.Format(Text(IDS_TESTS_IN_UNIT).GetString(), 2);
    EXPECT_EQ(question, m_answers->LastText());

    m_answers->Answer(IDOK);
    m_answers->Answer(IDNO);
    EXPECT_FALSE(doc->ClearDeviceMemory(FALSE));
    EXPECT_TRUE(m_device->RecordUsed(0));

    // The zeroing window runs its course at once.
    int zeroings = 0;
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog&) -> INT_PTR {
        ++zeroings;
        return IDOK;
    });
    m_answers->Answer(IDOK);
    m_answers->Answer(IDYES);
    EXPECT_TRUE(doc->ClearDeviceMemory(FALSE));
    UiHooks::SetModalDialogHandler(previous);
    EXPECT_EQ(1, zeroings);
    EXPECT_FALSE(m_device->RecordUsed(0));
    EXPECT_FALSE(m_device->RecordUsed(2));
    EXPECT_EQ(Text(IDS_MEMORY_ERASED), m_answers->LastText());
}
