#include "devices/KelmCom.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "core/WinStyles.h"
#include "devices/CardInitDlg.h"
#include "devices/PortIo.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include <array>
#include <mutex>

namespace {

enum Kind : WORD { Card = 0, Parallel = 1 };

// One interface the card functions can drive. Only the low bytes of the control words are used.
struct PortRecord {
    WORD size = 0; // 0 until the records are built: nothing is copied before that
    WORD number = 0;
    WORD kind = Card;
    WORD base = 0;
    WORD portA = 0, portB = 0, portC = 0;
    WORD control = 0; // handshake and control port
    WORD input = 0;   // data input
    WORD output = 0;
    WORD interfaceControl = 0;
    WORD mode = 0;
    WORD reserved = 0;
    WORD channels = 0;
    WORD resetRepeats = 0, resetSteps = 0;
    WORD waitRepeats = 0, waitSteps = 0;
    WORD initialOutput = 0;
    WORD reserved2[2] = {};
    DWORD reserved3 = 0;
    WORD idle = 0, reset = 0, acknowledge = 0, release = 0, startReading = 0;
    WORD zero[3] = {};
};

constexpr WORD kRecordSize = 60;
constexpr WORD kModeInputs = 0x98;  // A and C-upper in, B and C-lower out
constexpr WORD kModeOutputs = 0x80; // all three ports out
constexpr WORD kBases[8] = {0x2A0, 0x2A4, 0x2A8, 0x2AC, 0x3BC, 0x378, 0x278, 0x278};
constexpr BYTE kReadyBit = 0x10; // port C bit 4 of the card
constexpr BYTE kBusyBit = 0x80;  // status bit 7 of the parallel port

std::array<PortRecord, 8> g_records;
PortRecord g_active;

PortRecord MakeRecord(WORD number)
{
    PortRecord r;
    r.size = kRecordSize;
    r.number = number;
    r.kind = number < 4 ? Card : Parallel;
    r.base = kBases[number];
    r.portA = r.base;
    r.portB = WORD(r.base + 1);
    r.portC = WORD(r.base + 2);
    r.control = WORD(r.base + 2);
    r.input = r.kind == Card ? r.base : WORD(r.base + 1);
    r.output = r.kind == Card ? WORD(r.base + 1) : r.base;
    r.interfaceControl = r.kind == Card ? WORD(r.base + 3) : r.base;
    r.mode = kModeInputs;
    r.reserved = 8;
    r.channels = 9;
    r.resetRepeats = 1;
    r.resetSteps = 0x8000;
    r.waitRepeats = 16;
    r.waitSteps = 0xFFFF;
    r.initialOutput = 0xFFFF;
    r.reserved2[0] = 0xFFFF;
    r.reserved3 = 0xFFFFFFFF;
    const bool card = r.kind == Card;
    r.idle = card ? 0xFF : 0xF4;
    r.reset = card ? 0xF7 : 0xFC;
    r.acknowledge = card ? 0xFD : 0xF6;
    r.release = card ? 0xFF : 0xF4;
    r.startReading = card ? 0xFE : 0xF5;
    r.zero[0] = card ? 0xFD : 0xF6;
    r.zero[1] = card ? 0xFB : 0xF0;
    r.zero[2] = card ? 0xF9 : 0xF2;
    return r;
}

bool Built()
{
    return g_records[0].size != 0;
}

void BuildRecords()
{
    if (Built())
        return;
    for (WORD n = 0; n < 8; ++n)
        g_records[n] = MakeRecord(n);
    g_active = g_records[1];
}

// Asks the host for the ports of every record (a refused range reads as a floating bus, so the
// handshakes then run out).
void AcquirePorts()
{
    for (const PortRecord& r : g_records)
        PortIo::Backend().Acquire(r.base, 4);
}

BYTE In(WORD port)
{
    return PortIo::Backend().In(port);
}

void Out(WORD port, WORD value)
{
    PortIo::Backend().Out(port, BYTE(value));
}

// The card's reset pulse is timed by a busy loop, not by the clock.
void BusyLoop(WORD repeats, WORD steps)
{
    volatile DWORD counter = 0;
    for (WORD r = 0; r < repeats; ++r)
        for (DWORD s = 0; s < steps; ++s)
            counter = s;
    (void)counter;
}

// Polls 'port' until (value & mask) is 'wanted' (mask or 0); false when the polls ran out.
bool WaitFor(WORD port, BYTE mask, bool set)
{
    for (DWORD r = 0; r < g_active.waitRepeats; ++r)
        for (DWORD s = 0; s < g_active.waitSteps; ++s)
            if (bool(In(port) & mask) == set)
                return true;
    return false;
}

// One piece of a channel value: the card's byte or the parallel port's nibble. 0, or 1 when the
// piece never came, 2 when it was never released.
int ReadPiece(BYTE& piece)
{
    const PortRecord& r = g_active;
    if (r.kind == Card) {
        if (!WaitFor(r.portC, kReadyBit, false))
            return 1;
        piece = In(r.input);
        Out(r.portC, r.acknowledge);
        if (!WaitFor(r.portC, kReadyBit, true))
            return 2;
        Out(r.portC, r.release);
    } else {
        if (!WaitFor(r.input, kBusyBit, true))
            return 1;
        piece = BYTE((In(r.input) >> 3) & 0x0F);
        Out(r.control, r.acknowledge);
        if (!WaitFor(r.input, kBusyBit, false))
            return 2;
        Out(r.control, r.release);
    }
    return 0;
}

SHORT ChannelValue(int channel, WORD raw)
{
    if (channel == 1) {
        SHORT magnitude = SHORT(raw & 0x7FFF);
        return (raw & 0x8000) ? SHORT(-magnitude) : magnitude;
    }
    if (channel >= 4 && channel <= 7 && (raw & 0x0800))
        raw |= 0xF000;
    return SHORT(raw);
}

void SetUpOutputs()
{
    if (g_active.kind == Card)
        Out(g_active.interfaceControl, g_active.mode);
    Out(g_active.output, g_active.initialOutput);
    Out(g_active.control, g_active.idle);
}

void SetUpThreePortOutputs()
{
    g_active.mode = kModeOutputs;
    if (g_active.kind == Card) {
        Out(g_active.interfaceControl, g_active.mode);
        for (WORD port : {g_active.portA, g_active.portB, g_active.portC})
            Out(port, g_active.initialOutput);
    }
}

// Writes the outputs of 'port': mode 0 clears the bits of value (on), 1 sets them (off), any other
// writes the inverse of value. The resulting state, active high.
BYTE Switch(WORD port, BYTE value, BYTE mode)
{
    BYTE written;
    if (mode == 0)
        written = BYTE(In(port) & ~value);
    else if (mode == 1)
        written = BYTE(In(port) | value);
    else
        written = BYTE(~value);
    Out(port, written);
    return BYTE(~written);
}

// Zeroing without the dialog: initialise, read, zero channels and volume; true when all went well.
bool ZeroWithoutDialog()
{
    KelmComInit();
    Sleep(1);
    tagKelmPort scratch{};
    return KelmComReadPort(&scratch) == 0 && KelmComSendZero(0) == 0 && KelmComSendZero(1) == 0;
}

constexpr UINT kAccessDenied = 41045;

std::mutex g_mutexLock;
HANDLE g_mutex = nullptr;

// The card's mutex of this process, made on first use and kept for the program's life.
HANDLE CardMutex()
{
    std::lock_guard lock(g_mutexLock);
    if (!g_mutex)
        g_mutex = CreateMutex(nullptr, FALSE, "KelmComMutex");
    return g_mutex;
}

} // namespace

void KelmComInit()
{
    BuildRecords();
    AcquirePorts();
    SetUpOutputs();
    Out(g_active.control, g_active.reset);
    BusyLoop(g_active.resetRepeats, g_active.resetSteps);
    Out(g_active.control, g_active.idle);
}

WORD KelmComSwitchPort(WORD n)
{
    if (n > 7)
        return 0xFFFF;
    WORD previous = g_active.number;
    if (g_active.size != 0) {
        g_records[previous] = g_active;
        g_active = g_records[n];
    }
    return previous;
}

WORD KelmComActivePort()
{
    return g_active.number;
}

WORD KelmComReadPort(tagKelmPort* p)
{
    if (!Built()) {
        *p = tagKelmPort{};
        return 0x10;
    }
    const PortRecord& r = g_active;
    Out(r.control, r.startReading);
    const int pieces = r.kind == Card ? 2 : 4;
    const int bits = r.kind == Card ? 8 : 4;
    for (int c = 0; c < r.channels && c < 16; ++c) {
        WORD raw = 0;
        for (int i = 0; i < pieces; ++i) {
            BYTE piece = 0;
            if (int failed = ReadPiece(piece)) {
                Out(r.control, r.release);
                *p = tagKelmPort{};
                return WORD(c * 16 + i + (failed == 1 ? 0x10 : 0x20));
            }
            raw = WORD((raw << bits) | piece);
        }
        p->value[c] = ChannelValue(c, raw);
    }
    return 0;
}

WORD KelmComSendZero(WORD channel)
{
    if (channel > 2)
        return 0xFFFF;
    if (!Built())
        return 1;
    const PortRecord& r = g_active;
    const bool card = r.kind == Card;
    const WORD port = card ? r.portC : r.input;
    const BYTE bit = card ? kReadyBit : kBusyBit;
    // The card signals ready with bit 4 high, the parallel port with status bit 7 low.
    WORD result = 0;
    if (!WaitFor(port, bit, card)) {
        result = 1;
    } else {
        Out(r.control, r.zero[channel]);
        if (!WaitFor(port, bit, !card))
            result = 2;
    }
    Out(r.control, r.release);
    return result;
}

BYTE KelmComInput()
{
    if (!Built())
        return 0;
    return BYTE(~In(g_active.portC));
}

BYTE KelmComOutput(BYTE value, BYTE mode)
{
    if (!Built())
        return 0;
    return Switch(g_active.output, value, mode);
}

long KelmComOutputABC(long value, BYTE mode)
{
    if (!Built())
        return 0;
    long state = 0;
    const WORD ports[3] = {g_active.portA, g_active.portB, g_active.portC};
    for (int i = 0; i < 3; ++i)
        state |= long(Switch(ports[i], BYTE(value >> (8 * i)), mode)) << (8 * i);
    return state;
}

int KelmComZero(int bDialog, int setup)
{
    static bool setUpDone = false;
    const bool zeroed = bDialog ? CCardInitDlg().DoModal() == IDOK : ZeroWithoutDialog();
    if (!zeroed)
        return FALSE;
    if (!setUpDone) {
        setUpDone = true;
        if (setup & 4) {
            KelmComSwitchPort(3);
            SetUpThreePortOutputs();
        }
        if (setup & 2) {
            KelmComSwitchPort(2);
            SetUpOutputs();
        }
        KelmComSwitchPort(1);
    }
    return TRUE;
}

int KelmComAccess(int bAsk, int bRetry)
{
    HANDLE mutex = CardMutex();
    if (!mutex)
        return FALSE;
    for (;;) {
        DWORD result = WaitForSingleObject(mutex, 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            return TRUE;
        if (!bAsk)
            return FALSE;
        CString text;
        text.LoadString(kAccessDenied);
        UINT type = MB_ICONEXCLAMATION | (bRetry ? MB_RETRYCANCEL : MB_OK);
        if (MsgBox(text, type) != IDRETRY)
            return FALSE;
    }
}

int KelmComRelease()
{
    HANDLE mutex = CardMutex();
    return mutex && ReleaseMutex(mutex);
}
