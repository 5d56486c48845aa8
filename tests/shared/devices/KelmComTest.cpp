/*
 * Exercises the card functions against simulated ports, then the lock that keeps two programs off
 * the card. The functions work on one active record, which KelmComSwitchPort changes while
 * returning the previous one, so a test that selects another record switches back to 1 at its end.
 * Readings, zero commands and outputs are checked both by what the functions return and by what
 * the simulated hardware saw. The access tests need no card: they use a forked process and a
 * second thread as the competing user.
 */
#include "CardFixture.h"

#include "core/Handle.h"
#include "core/Resources.h"
#include "core/WinStyles.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// One raw word per channel, chosen to show the sign rules: channels 0 and 1 get the same 0x8005
// but must read differently, as 0x8005 and as -5.
const std::vector<std::uint16_t> kRaw = {0x8005, 0x8005, 0x0005, 0x1234, 0x0FFF, 0x0800, 0x07FF, 0xF123, 0xABCD};

void ExpectReading(const tagKelmPort& p)
{
    EXPECT_EQ(WORD(p.value[0]), 0x8005); // plain 16 bits
    EXPECT_EQ(p.value[1], -5);           // sign and magnitude
    EXPECT_EQ(p.value[2], 5);
    EXPECT_EQ(p.value[3], 0x1234);
    EXPECT_EQ(p.value[4], -1);           // 12-bit two's complement
    EXPECT_EQ(p.value[5], -2048);
    EXPECT_EQ(p.value[6], 0x07FF);
    EXPECT_EQ(WORD(p.value[7]), 0xF123); // bit 11 clear: the upper bits stay as they came
    // Bit 11 is set here, so the 12-bit rule would give 0xFBCD; this channel is taken as plain 16
    // bits.
    EXPECT_EQ(WORD(p.value[8]), 0xABCD);
    for (int c = 9; c < 16; ++c)
        EXPECT_EQ(p.value[c], 0);
}

TEST_F(CardTest, AReadingTakesNineChannelsWithTheirSignRules)
{
    card1.SetChannels(kRaw);
    tagKelmPort p{};
    ASSERT_EQ(KelmComReadPort(&p), 0);
    ExpectReading(p);
}

TEST_F(CardTest, TheParallelPortGivesTheSameReadingInNibbles)
{
    parallel.SetChannels(kRaw);
    EXPECT_EQ(KelmComSwitchPort(5), 1);
    tagKelmPort p{};
    ASSERT_EQ(KelmComReadPort(&p), 0);
    ExpectReading(p);
    EXPECT_EQ(KelmComSwitchPort(1), 5);
}

TEST_F(CardTest, AHandshakeThatRunsOutGivesItsCodeAndAZeroedReading)
{
    // A piece counts transfers from the start of the reading: two bytes per channel on the card,
    // four nibbles on the parallel port. Channel 3, second byte is 3 * 2 + 1 = 7; channel 2,
    // fourth nibble is 2 * 4 + 3 = 11.
    struct Case {
        CSimMeasuringCard::Kind kind;
        size_t piece;
        bool afterAcknowledge;
        WORD code;
    } cases[] = {
        {CSimMeasuringCard::Kind::Card, 3 * 2 + 1, true, 0x51},     // channel 3, second byte, release
        {CSimMeasuringCard::Kind::Card, 0, false, 0x10},            // channel 0, first byte never came
        {CSimMeasuringCard::Kind::Parallel, 2 * 4 + 3, false, 0x33}, // channel 2, fourth nibble
    };
    for (const Case& c : cases) {
        const bool card = c.kind == CSimMeasuringCard::Kind::Card;
        CSimMeasuringCard& device = card ? card1 : parallel;
        device.SetChannels(kRaw);
        device.StallAt(c.piece, c.afterAcknowledge);
        KelmComSwitchPort(card ? 1 : 5);
        tagKelmPort p;
        // Filled with a pattern first, so the zeros found afterwards must have been written by the
        // failed read.
        for (SHORT& v : p.value)
            v = 0x5A5A;
        EXPECT_EQ(KelmComReadPort(&p), c.code);
        for (SHORT v : p.value)
            EXPECT_EQ(v, 0);
        // The release byte still went out.
        EXPECT_EQ(io.Writes().back(), std::make_pair(WORD(card ? 0x2A6 : 0x37A), BYTE(card ? 0xFF : 0xF4)));
    }
    KelmComSwitchPort(1);
}

TEST_F(CardTest, ZeroCommandsAreHandedShakenPerChannel)
{
    EXPECT_EQ(KelmComSendZero(0), 0);
    EXPECT_EQ(KelmComSendZero(1), 0);
    EXPECT_EQ(KelmComSendZero(2), 0);
    // Each byte is the complement of (channel + 1) << 1: channel 0 gives ~0x02 = 0xFD, channel 2
    // gives ~0x06 = 0xF9.
    EXPECT_EQ(card1.ZeroCommands(), (std::vector<std::uint8_t>{0xFD, 0xFB, 0xF9}));
    EXPECT_EQ(KelmComSendZero(3), 0xFFFF);
    card1.IgnoreZero(true);
    // A card that does not respond gives 2, distinct from the 0xFFFF of a channel number out of
    // range.
    EXPECT_EQ(KelmComSendZero(0), 2);

    KelmComSwitchPort(5);
    EXPECT_EQ(KelmComSendZero(1), 0);
    EXPECT_EQ(parallel.ZeroCommands(), std::vector<std::uint8_t>{0xF0});
    KelmComSwitchPort(1);
}

TEST_F(CardTest, ARecordNumberOutsideZeroToSevenIsRefused)
{
    EXPECT_EQ(KelmComSwitchPort(8), 0xFFFF);
    EXPECT_EQ(KelmComActivePort(), 1);
    card1.SetChannels(kRaw);
    tagKelmPort p{};
    EXPECT_EQ(KelmComReadPort(&p), 0); // still the card of record 1
    EXPECT_EQ(p.value[1], -5);
}

TEST_F(CardTest, OutputsAreActiveLowAndSwitchedByMode)
{
    // Initialisation set the output port of record 1 to all off.
    EXPECT_EQ(LastWrite(0x2A5), 0xFF);
    // Mode 0 adds bits, mode 1 removes them and mode 2 replaces the state. The result is the new
    // state, and the port gets its complement: 0x28 | 0x01 = 0x29, without 0x08 it is 0x21,
    // written as 0xDE.
    EXPECT_EQ(KelmComOutput(0x28, 0), 0x28);
    EXPECT_EQ(LastWrite(0x2A5), 0xD7);
    EXPECT_EQ(KelmComOutput(0x01, 0), 0x29);
    EXPECT_EQ(KelmComOutput(0x08, 1), 0x21);
    EXPECT_EQ(LastWrite(0x2A5), 0xDE);
    EXPECT_EQ(KelmComOutput(0x80, 2), 0x80);
    EXPECT_EQ(LastWrite(0x2A5), 0x7F);

    card2.SetInputs(0x40); // input 1 of record 2 active
    KelmComSwitchPort(2);
    EXPECT_EQ(KelmComInput() & 0xE0, 0x40);
    KelmComSwitchPort(1);
}

TEST_F(CardTest, ZeroingInitialisesReadsZeroesAndSetsUpTheOutputRecordsOnce)
{
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    const auto& shown = boxes.Boxes();
    card1.IgnoreZero(true);
    EXPECT_FALSE(KelmComZero(FALSE, 6));
    EXPECT_TRUE(shown.empty()); // without the dialog nothing is shown

    card1.IgnoreZero(false);
    EXPECT_TRUE(KelmComZero(FALSE, 6));
    // One pair of commands although zeroing ran twice: those ignored in the failed run are not
    // logged.
    EXPECT_EQ(card1.ZeroCommands(), (std::vector<std::uint8_t>{0xFD, 0xFB}));
    EXPECT_EQ(LastWrite(0x2AF), 0x80); // record 3: three output ports
    EXPECT_EQ(LastWrite(0x2AB), 0x98); // record 2: outputs set up
    EXPECT_EQ(KelmComActivePort(), 1);
}

TEST(KelmComAccessTest, TheCardIsHeldByOneProgramAtATime)
{
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    pid_t child = fork();
    // The child takes the card, reports 'L', then holds it until a byte arrives on 'down'; its
    // answer 'R' confirms the release.
    if (child == 0) {
        char c = KelmComAccess(FALSE, FALSE) ? 'L' : 'B';
        (void)!write(up[1], &c, 1);
        if (read(down[0], &c, 1) == 1)
            c = KelmComRelease() ? 'R' : 'F';
        (void)!write(up[1], &c, 1);
        // Leaves without running the exit handlers and destructors copied from the parent test
        // program.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has the card, so the refusal below does not depend on timing.
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    EXPECT_FALSE(KelmComAccess(FALSE, FALSE));

    // Asked, the user chooses Retry; meanwhile the other program lets go.
    EnsureQtApplication();
    int asked = 0;
    auto previous = UiHooks::SetMessageBoxHandler([&](const CString& text, const CString&, UINT type) {
        EXPECT_EQ(text, CString("Access denied.\nDigital card is being used by other application."));
        EXPECT_EQ(type, MB_ICONEXCLAMATION | MB_RETRYCANCEL);
        // Just the first question talks to the child. A second read would block, as the child has
        // nothing more to send and the parent itself keeps the write end open.
        if (++asked == 1) {
            char go = 'g', done = 0;
            EXPECT_EQ(write(down[1], &go, 1), 1);
            EXPECT_EQ(read(up[0], &done, 1), 1);
            EXPECT_EQ(done, 'R');
        }
        return IDRETRY;
    });
    EXPECT_TRUE(KelmComAccess(TRUE, TRUE));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(KelmComRelease());
    UiHooks::SetMessageBoxHandler(std::move(previous));
    waitpid(child, nullptr, 0);
}

TEST(KelmComAccessTest, CancelGivesUp)
{
    EXPECT_TRUE(KelmComAccess(FALSE, FALSE));
    // Within this program the mutex is ours again; another thread stands for another user here.
    EnsureQtApplication();
    MessageBoxRecorder boxes;
    std::thread other([&] { EXPECT_FALSE(KelmComAccess(TRUE, FALSE)); });
    other.join();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Without the second argument no Retry is offered: the box has OK alone and the call fails.
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_TRUE(KelmComRelease());
}

} // namespace
