// The legacy measuring card (an 8255-type interface at four ports) and its parallel-port twin,
// driven by direct port input and output. Eight port records describe the possible interfaces;
// every function acts on the active one, which KelmComSwitchPort exchanges. All waits are polling
// loops on port reads, bounded by a count of polls, never by time.
//
// Within a program the caller serialises all card calls (the active record is global state and the
// handshakes must not interleave); between programs "KelmComMutex" does (KelmComAccess).
#pragma once

#include "core/Types.h"

struct tagKelmPort {
    SHORT value[16];
};

// Sets up the active record's outputs and pulses the reset byte; builds the records on first use.
void KelmComInit();
// Makes record n active and returns the previous record number; 0xFFFF (and no change) for a
// number outside 0 to 7.
WORD KelmComSwitchPort(WORD n);
// The number of the active record.
WORD KelmComActivePort();
// Reads the channels into p: 0, or a time-out code (0x10 + channel * 16 + piece for a piece that
// never came, 0x20 + ... for one never released) with all 16 values zeroed.
WORD KelmComReadPort(tagKelmPort* p);
// 0 done, 1 not ready, 2 no acknowledge, 0xFFFF for a channel other than 0, 1, 2.
WORD KelmComSendZero(WORD channel);
// The inputs of port C (active low on the port, so set bits are active inputs).
BYTE KelmComInput();
// Mode 0 switches the bits of value on, mode 1 off, any other writes the whole state; returns the
// resulting state (outputs are active low on the port).
BYTE KelmComOutput(BYTE value, BYTE mode);
// The same on ports A, B and C with bits 0-7, 8-15 and 16-23 of value.
long KelmComOutputABC(long value, BYTE mode);
// Initialises and zeroes the card (setup bit 4: record 3 as three output ports; bit 2: record 2's
// outputs); TRUE on success. With bDialog the steps run in the timed progress dialog, which tells
// the user of a failing step.
int KelmComZero(int bDialog, int setup);
// Takes "KelmComMutex" without waiting; with bAsk, asks the user to retry while another program
// holds it.
int KelmComAccess(int bAsk, int bRetry);
int KelmComRelease();
