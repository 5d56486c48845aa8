/*
 * Translates serial line settings between a DCB and the kernel's termios2, in both directions and
 * without keeping state between calls. Check has to pass before Apply, because Apply indexes a
 * table with ByteSize and does not test it again. MakeRaw and Apply change different bits and
 * control characters of the same structure, so either may run first. Read turns the flags back
 * into DCB fields.
 */
#include "devices/LineSettings.h"

#include "core/LastError.h"

namespace LineSettings {

namespace {

struct BaudConstant {
    DWORD rate;
    unsigned bits;
};

// The B constants are bit patterns, not rates, so Apply and Read both search this table, each from
// its own side.
constexpr BaudConstant kBaudConstants[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

} // namespace

DWORD Check(const DCB& dcb)
{
    // The 5 to 8 limit on ByteSize is also the bound of the array that Apply indexes.
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return ERROR_INVALID_PARAMETER;
    // One and a half stop bits exist only with 5 data bits, two stop bits only with more.
    if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5)
        return ERROR_INVALID_PARAMETER;
    if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5)
        return ERROR_INVALID_PARAMETER;
    // With equal characters the receiver could not tell a stop from a start.
    if ((dcb.fOutX || dcb.fInX) && dcb.XonChar == dcb.XoffChar)
        return ERROR_INVALID_PARAMETER;
    // The host has no DSR flow control, DSR sensitivity, DTR handshake or RTS toggling.
    if (dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fDtrControl == DTR_CONTROL_HANDSHAKE ||
        dcb.fRtsControl == RTS_CONTROL_TOGGLE)
        return ERROR_NOT_SUPPORTED;
    return ERROR_SUCCESS;
}

void MakeRaw(termios2& t)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | ECHOCTL | ECHOKE);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag &= ~tcflag_t(HUPCL);
    // One byte is enough to end a blocking read, and no timer runs.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void Apply(const DCB& dcb, termios2& t)
{
    // The code below only sets bits, so old values must go first. CIBAUD left at zero makes the
    // input rate follow the output rate.
    t.c_cflag &= ~tcflag_t(CBAUD | CIBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // A rate of 9600 ends as B9600, while 250000 is not in the table and stays BOTHER, with the
    // speed fields carrying the number.
    unsigned baud = BOTHER;
    for (const auto& b : kBaudConstants)
        if (b.rate == dcb.BaudRate)
            baud = b.bits;
    t.c_cflag |= baud;
    t.c_ispeed = t.c_ospeed = dcb.BaudRate;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Seven data bits give index 7 - 5 = 2, which is CS7.
    t.c_cflag |= kSizes[dcb.ByteSize - 5];
    switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    // CMSPAR turns parity into a constant bit, and PARODD then selects mark instead of space.
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (dcb.StopBits != ONESTOPBIT)
        t.c_cflag |= CSTOPB;
    // The kernel has one flag for both directions, so asking for either CTS or RTS handshake turns
    // on both, and Read later reports both.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~tcflag_t(INPCK | IXON | IXOFF);
    if (dcb.fParity)
        t.c_iflag |= INPCK;
    if (dcb.fOutX)
        t.c_iflag |= IXON;
    if (dcb.fInX)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = cc_t(dcb.XonChar);
    t.c_cc[VSTOP] = cc_t(dcb.XoffChar);
}

void Read(const termios2& t, DCB& dcb)
{
    unsigned bits = t.c_cflag & CBAUD;
    dcb.BaudRate = bits == BOTHER ? t.c_ospeed : 0;
    for (const auto& b : kBaudConstants)
        if (b.bits == bits)
            dcb.BaudRate = b.rate;
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    // CSTOPB stands for 1.5 or 2 stop bits depending on the frame, so ByteSize must already be
    // decoded here.
    if (t.c_cflag & CSTOPB)
        dcb.StopBits = dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    else
        dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = 1;
    dcb.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    dcb.fOutX = (t.c_iflag & IXON) ? 1 : 0;
    dcb.fInX = (t.c_iflag & IXOFF) ? 1 : 0;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
    // Without CRTSCTS only a stale handshake value is replaced; a disabled or enabled RTS setting
    // in the DCB stays.
    if (t.c_cflag & CRTSCTS)
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.XonChar = char(t.c_cc[VSTART]);
    dcb.XoffChar = char(t.c_cc[VSTOP]);
}

} // namespace LineSettings
