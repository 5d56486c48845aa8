// Kernel termios only: <termios.h> must stay out of this file.
#include "core/LastError.h"
#include "devices/LineSettings.h"

#include <gtest/gtest.h>

namespace {

// Sets just the four fields that describe a frame; a test that needs parity checking or flow
// control sets those fields itself.
DCB Line(DWORD baud, BYTE size, BYTE parity, BYTE stop)
{
    DCB d;
    d.BaudRate = baud;
    d.ByteSize = size;
    d.Parity = parity;
    d.StopBits = stop;
    return d;
}

TEST(LineSettings, FramesMapToTermiosAndBack)
{
    struct Case {
        DCB dcb;
        tcflag_t cflag; // CBAUD, CSIZE, parity and stop bits
    } cases[] = {
        {Line(9600, 8, NOPARITY, ONESTOPBIT), B9600 | CS8},
        {Line(1200, 8, EVENPARITY, TWOSTOPBITS), B1200 | CS8 | PARENB | CSTOPB},
        {Line(4800, 7, ODDPARITY, ONESTOPBIT), B4800 | CS7 | PARENB | PARODD},
        {Line(57600, 8, MARKPARITY, ONESTOPBIT), B57600 | CS8 | PARENB | PARODD | CMSPAR},
        {Line(19200, 7, SPACEPARITY, TWOSTOPBITS), B19200 | CS7 | PARENB | CMSPAR | CSTOPB},
        {Line(14400, 6, NOPARITY, ONESTOPBIT), BOTHER | CS6},
        {Line(128000, 8, EVENPARITY, ONESTOPBIT), BOTHER | CS8 | PARENB},
        {Line(110, 5, NOPARITY, ONE5STOPBITS), B110 | CS5 | CSTOPB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dcb.BaudRate);
        // Check comes first because Apply is meant here for settings already found valid.
        ASSERT_EQ(LineSettings::Check(c.dcb), ERROR_SUCCESS);
        termios2 t{};
        t.c_cflag = CS8 | PARENB | CRTSCTS | B38400; // leftovers of an earlier user
        t.c_iflag = IXON | ICRNL;
        LineSettings::MakeRaw(t);
        LineSettings::Apply(c.dcb, t);
        // CRTSCTS is in the mask but in no expected value, so a leftover bit fails the test. The
        // first case must turn CS8 | PARENB | CRTSCTS | B38400 into plain B9600 | CS8.
        EXPECT_EQ(t.c_cflag & (CBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS), c.cflag);
        // Rates without a B constant, such as 14400 and 128000, appear as BOTHER in the flags, and
        // the number itself is found only here.
        EXPECT_EQ(t.c_ospeed, c.dcb.BaudRate);
        EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INPCK), 0u);

        DCB back;
        LineSettings::Read(t, back);
        EXPECT_EQ(back.BaudRate, c.dcb.BaudRate);
        EXPECT_EQ(back.ByteSize, c.dcb.ByteSize);
        EXPECT_EQ(back.Parity, c.dcb.Parity);
        // CSTOPB alone is ambiguous: it must read back as 1.5 stop bits in the 5-bit case and as 2
        // in the 7-bit and 8-bit cases.
        EXPECT_EQ(back.StopBits, c.dcb.StopBits);
    }
}

TEST(LineSettings, ParityCheckingAndSoftwareFlowControlAreInputFlags)
{
    DCB d = Line(9600, 8, EVENPARITY, ONESTOPBIT);
    d.fParity = 1;
    d.fOutX = 1;
    d.XonChar = 0x11;
    d.XoffChar = 0x13;
    termios2 t{};
    LineSettings::Apply(d, t);
    // fOutX governs only what we send, so it sets IXON. IXOFF belongs to fInX, which was not set,
    // and must stay clear.
    EXPECT_EQ(t.c_iflag & (INPCK | IXON | IXOFF), tcflag_t(INPCK | IXON));
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    DCB back;
    LineSettings::Read(t, back);
    EXPECT_TRUE(back.fParity);
    EXPECT_TRUE(back.fOutX);
    EXPECT_FALSE(back.fInX);
}

} // namespace
