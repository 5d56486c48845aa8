// The records and codes of the comm API that the device code uses: line settings (DCB), time-outs,
// queue status, port properties and the function, purge and error codes.
#pragma once

#include "core/Types.h"

// With a 32-bit DWORD the members pack into 28 bytes without padding: two DWORDs, one DWORD of
// flags, three WORDs, eight single bytes and a last WORD. Adding or reordering members changes
// that layout. A default DCB means 8 data bits, no parity and one stop bit, with the rate still 0.
struct DCB {
    DWORD DCBlength = sizeof(DCB);
    DWORD BaudRate = 0;
    DWORD fBinary : 1 = 1;
    DWORD fParity : 1 = 0;
    DWORD fOutxCtsFlow : 1 = 0;
    DWORD fOutxDsrFlow : 1 = 0;
    // Two bits wide because it holds a DTR_CONTROL_ code from 0 to 2, not a yes or no.
    DWORD fDtrControl : 2 = 0;
    DWORD fDsrSensitivity : 1 = 0;
    DWORD fTXContinueOnXoff : 1 = 0;
    DWORD fOutX : 1 = 0;
    DWORD fInX : 1 = 0;
    DWORD fErrorChar : 1 = 0;
    DWORD fNull : 1 = 0;
    // Needs both bits: RTS_CONTROL_TOGGLE is 3.
    DWORD fRtsControl : 2 = 0;
    DWORD fAbortOnError : 1 = 0;
    // Fills up the flag word: the fields above take 15 bits and 15 + 17 = 32, so a new flag must
    // take its bit from here.
    DWORD fDummy2 : 17 = 0;
    WORD wReserved = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 8;
    BYTE Parity = 0;
    // A code, not a count: 1 means one and a half stop bits, and one stop bit is 0.
    BYTE StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;
};
using LPDCB = DCB*;

// Times are in milliseconds. A total limit is the multiplier times the bytes asked for, plus the
// constant: with 2 and 50, a read of 10 bytes gets 2 * 10 + 50 = 70 ms. The members have no
// defaults, so a local variable is indeterminate unless initialised with braces.
struct COMMTIMEOUTS {
    // Limits the gap between two bytes, not the whole read. MAXDWORD here with both read totals 0
    // makes a read return at once with what has already arrived.
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    // Seven flags and these 25 bits make up one 32-bit word ahead of the two byte counts.
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

struct COMMPROP {
    WORD wPacketLength;
    WORD wPacketVersion;
    DWORD dwServiceMask;
    DWORD dwReserved1;
    DWORD dwMaxTxQueue;
    DWORD dwMaxRxQueue;
    DWORD dwMaxBaud;
    DWORD dwProvSubType;
    DWORD dwProvCapabilities;
    DWORD dwSettableParams;
    DWORD dwSettableBaud;
    WORD wSettableData;
    WORD wSettableStopParity;
    DWORD dwCurrentTxQueue;
    DWORD dwCurrentRxQueue;
    DWORD dwProvSpec1;
    DWORD dwProvSpec2;
    // First element of a tail of provider-specific data, so it has to stay the last member.
    WCHAR wcProvChar[1];
};
using LPCOMMPROP = COMMPROP*;

#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFFu
#endif

// Opening.
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
// The guard tests GENERIC_READ alone: a header that defines it earlier must supply the rest of
// this group too.
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x80u
// Same value as GENERIC_WRITE; they do not clash because CreateFile takes access rights and flags
// in separate parameters.
#define FILE_FLAG_OVERLAPPED 0x40000000u
#endif

// Parity, stop bits.
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

// DTR and RTS control of the DCB.
#define DTR_CONTROL_DISABLE 0x0
#define DTR_CONTROL_ENABLE 0x1
#define DTR_CONTROL_HANDSHAKE 0x2
#define RTS_CONTROL_DISABLE 0x0
#define RTS_CONTROL_ENABLE 0x1
#define RTS_CONTROL_HANDSHAKE 0x2
#define RTS_CONTROL_TOGGLE 0x3

// Standard rates.
#define CBR_110 110
#define CBR_300 300
#define CBR_600 600
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_14400 14400
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_56000 56000
#define CBR_57600 57600
#define CBR_115200 115200
#define CBR_128000 128000
#define CBR_256000 256000

// EscapeCommFunction.
#define SETXOFF 1
// These are consecutive codes, one per call, and cannot be combined: SETXOFF | CLRRTS would be 5,
// which is SETDTR.
#define SETXON 2
#define SETRTS 3
#define CLRRTS 4
#define SETDTR 5
#define CLRDTR 6
#define RESETDEV 7
#define SETBREAK 8
#define CLRBREAK 9

// PurgeComm.
#define PURGE_TXABORT 0x0001
// Bits that may be combined: PURGE_RXABORT | PURGE_RXCLEAR is 0x000A, which ends reads and empties
// the input queue.
#define PURGE_RXABORT 0x0002
#define PURGE_TXCLEAR 0x0004
#define PURGE_RXCLEAR 0x0008

// ClearCommError.
#define CE_RXOVER 0x0001
#define CE_OVERRUN 0x0002
#define CE_RXPARITY 0x0004
#define CE_FRAME 0x0008
#define CE_BREAK 0x0010
#define CE_TXFULL 0x0100

// COMMPROP: service, sub-type, capabilities and settable parameters.
#define SP_SERIALCOMM 0x00000001u
#define PST_RS232 0x00000001u
#define PCF_DTRDSR 0x0001
#define PCF_RTSCTS 0x0002
#define PCF_RLSD 0x0004
#define PCF_PARITY_CHECK 0x0008
#define PCF_XONXOFF 0x0010
#define PCF_SETXCHAR 0x0020
#define PCF_TOTALTIMEOUTS 0x0040
#define PCF_INTTIMEOUTS 0x0080
#define PCF_SPECIALCHARS 0x0100
#define PCF_16BITMODE 0x0200
#define SP_PARITY 0x0001
#define SP_BAUD 0x0002
#define SP_DATABITS 0x0004
#define SP_STOPBITS 0x0008
#define SP_HANDSHAKING 0x0010
#define SP_PARITY_CHECK 0x0020
#define SP_RLSD 0x0040
// One bit per rate for dwSettableBaud, unlike the CBR_ values, which are the rates themselves. The
// bits do not follow the order of the rates: BAUD_128K lies below BAUD_115200 and BAUD_57600.
#define BAUD_075 0x00000001u
#define BAUD_110 0x00000002u
#define BAUD_134_5 0x00000004u
#define BAUD_150 0x00000008u
#define BAUD_300 0x00000010u
#define BAUD_600 0x00000020u
#define BAUD_1200 0x00000040u
#define BAUD_1800 0x00000080u
#define BAUD_2400 0x00000100u
#define BAUD_4800 0x00000200u
#define BAUD_7200 0x00000400u
#define BAUD_9600 0x00000800u
#define BAUD_14400 0x00001000u
#define BAUD_19200 0x00002000u
#define BAUD_38400 0x00004000u
#define BAUD_56K 0x00008000u
#define BAUD_128K 0x00010000u
#define BAUD_115200 0x00020000u
#define BAUD_57600 0x00040000u
#define BAUD_USER 0x10000000u
#define DATABITS_5 0x0001
#define DATABITS_6 0x0002
#define DATABITS_7 0x0004
#define DATABITS_8 0x0008
// Stop bits use the low byte and parity the high byte, since both share wSettableStopParity. The
// names count in tenths, and the values differ from the DCB codes: one stop bit is 0x0001 here but
// ONESTOPBIT is 0.
#define STOPBITS_10 0x0001
#define STOPBITS_15 0x0002
#define STOPBITS_20 0x0004
#define PARITY_NONE 0x0100
#define PARITY_ODD 0x0200
#define PARITY_EVEN 0x0400
#define PARITY_MARK 0x0800
#define PARITY_SPACE 0x1000
