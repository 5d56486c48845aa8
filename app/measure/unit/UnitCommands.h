// The measuring unit's one-byte commands. Each is announced by a pulse on the DTR line and answered
// with a frame whose kind is the command (or the command minus one); parameter bytes follow the
// command byte one by one. CErgospirometer::SendCommand sends them.
#pragma once

#include "core/Types.h"

enum UnitCommand : BYTE {
    UNIT_CMD_STOP = 2,              // leave the current mode; sent before and after every other exchange
    UNIT_CMD_ZERO_CHECK = 3,        // stream frames to check the zero points
    UNIT_CMD_VENTILATE = 4,         // flush the measuring system
    UNIT_CMD_ZERO_GAS = 5,          // zero the gas analyser ("ZeroGasTime")
    UNIT_CMD_GAS_CALIBRATION = 6,   // start a gas calibration; 0xAA in field 8 ends each reading phase
    UNIT_CMD_MODEL_GASES = 7,       // 4 bytes: CO2 model x 20 and (20.9 - O2 model) x 20, high byte first
    UNIT_CMD_GAS_COEFFICIENTS = 8,  // 4 bytes: O2 and CO2 coefficient x 100, high byte first
    UNIT_CMD_ZERO_FLOW = 9,         // zero the flow sensor ("ZeroSpiroTime")
    UNIT_CMD_TEST_START = 10,       // the test proper starts (first exercise phase)
    UNIT_CMD_START_RADIO = 11,      // start a measurement by radio or into the unit's memory
    UNIT_CMD_START_RADIO_LONG = 12, // the same with 16-byte frames
    UNIT_CMD_DETACH = 13,           // the unit goes on recording into its memory without the PC
    UNIT_CMD_REATTACH = 14,         // the PC takes the unit back
    UNIT_CMD_OPEN_DIRECTORY = 16,   // opens the test-memory directory
    UNIT_CMD_ERASE_FLASH = 17,      // erase the memory; the reply and the end of the erase are kind 17
    UNIT_CMD_RECORD_HEADER = 18,    // 1 byte: record 0..9; the reply is the record's header (below)
    UNIT_CMD_READ_RECORD = 19,      // 1 byte: record; two conditions frames, then the breaths (kind 19)
    UNIT_CMD_START_CABLE = 33,      // start a measurement by cable
    UNIT_CMD_START_CABLE_LONG = 34, // the same with 16-byte frames
    UNIT_CMD_SPIROMETRY = 36,       // ready the unit for a spirometry test of the spirometry program
    UNIT_CMD_AMBIENT = 48,          // 4 bytes: temperature, humidity, pressure high and low (hPa)
    UNIT_CMD_DATE = 49,             // 3 bytes: year - 2000, month, day
    UNIT_CMD_GAS_CALIB_TIME = 50,   // 3 bytes: hour, minute, second of the gas calibration
    UNIT_CMD_VOLUME_CALIB_TIME = 51,// 3 bytes: hour, minute, second of the volume calibration
    UNIT_CMD_VOLUME_COEFFICIENT = 52, // 4 bytes: 0, 0, volume coefficient x 100 high and low byte
    UNIT_CMD_TIME = 53,             // 3 bytes: hour, minute, second of the test start
    UNIT_CMD_ECHO_CONDITIONS = 54,  // no reply: two frames that echo the stored conditions follow
};

// Parameter bytes that each command takes (0 for the others).
constexpr int UnitCommandParamCount(BYTE command)
{
    switch (command) {
    case UNIT_CMD_MODEL_GASES:
    case UNIT_CMD_GAS_COEFFICIENTS:
    case UNIT_CMD_AMBIENT:
    case UNIT_CMD_VOLUME_COEFFICIENT:
        return 4;
    case UNIT_CMD_DATE:
    case UNIT_CMD_GAS_CALIB_TIME:
    case UNIT_CMD_VOLUME_CALIB_TIME:
    case UNIT_CMD_TIME:
        return 3;
    case UNIT_CMD_RECORD_HEADER:
    case UNIT_CMD_READ_RECORD:
        return 1;
    default:
        return 0;
    }
}

// After a spirometry test the serial link (CMeasUnitSerial) sends this request, echoed, to give the
// unit back to the program.
constexpr BYTE UNIT_SPIROMETRY_END = 0x39;

// A record's header: byte 8 is its state, 85 or 170 when it holds a test (either value); bytes 11
// and 12 are the number of frames its read-back sends (its two conditions frames and its breaths),
// high byte first, so that a read that stops early is known for what it is.
constexpr int UNIT_RECORD_STATE_FIELD = 8;
constexpr int UNIT_RECORD_FRAMES_FIELD = 11;
constexpr BYTE UNIT_RECORD_USED = 85;
constexpr BYTE UNIT_RECORD_USED_ALT = 170;
// Field 8 of a gas-calibration frame that ends a reading phase.
constexpr BYTE UNIT_PHASE_END = 0xAA;
