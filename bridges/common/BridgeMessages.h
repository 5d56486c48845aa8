// The registered window messages between the ECG bridges, the heart-rate receiver program Ventra
// and Vamber: their names, the window classes by which the programs find each other, and the codes
// that travel in wParam. lParam carries the value; every message is posted, nothing is returned
// and nothing is owned across the boundary. A window handle travels as its low 16 bits.
#pragma once

#include "ipc/Messages.h"

namespace BridgeMessages {

// Message names; each side registers the same name (RegisterWindowMessage).
constexpr const char* WelchImport = "Zolk_Welch_Import";         // Quenor to Vamber, broadcast
constexpr const char* SmartSoftImport = "Zolk_SmartSoft_Import"; // Pelvar to Vamber, broadcast
constexpr const char* TombelImport = "Zolk_Tombel_Import";       // both ways, to stored handles
constexpr const char* Ventra = "Zolk_Ventra";                    // both ways, to stored handles

// Vamber registers the four names in this order.
constexpr const char* VamberRegistrationOrder[] = {Ventra, TombelImport, WelchImport, SmartSoftImport};

// Window classes.
constexpr const char* TombelClass = "Zolk_Tombel_Import"; // the same string as its message
constexpr const char* VentraClass = "Zolk_VentraClass";
constexpr const char* QuenorClass = "TfmQuenor";
constexpr const char* PelvarClass = "TFormWM"; // the class the SmartSoft program copies its data to

// A window handle as it travels in lParam.
inline LPARAM HandleLow16(HWND hwnd) { return LPARAM(HandleValue(hwnd) & 0xFFFFu); }

} // namespace BridgeMessages

// "Zolk_Welch_Import" (Quenor to Vamber). Code 7 is not used; 3 and 4 travel as a pair, 3 first;
// 8, 9 and 10 form the once-per-run preamble with the recording's text.
enum WelchCode : WPARAM {
    WELCH_HR = 1,         // heart rate in beats per minute
    WELCH_LOAD = 2,       // ergometer load in W
    WELCH_SPEED = 3,      // treadmill speed in m/h
    WELCH_GRADE = 4,      // treadmill grade in 0.1 %
    WELCH_REC_START = 5,  // 0
    WELCH_REC_STOP = 6,   // 0
    WELCH_NAME_CHAR = 8,  // one byte 0..255 of the recording's text, the last one its terminating 0 (WELCH_TEXT_MAX)
    WELCH_MODE = 9,       // 1 ergometer (recording mode 1), 0 treadmill (recording mode 2)
    WELCH_NAME_END = 10,  // 0
    WELCH_RESET = 11,     // Vamber's own use; no bridge sends it
};

// The recording's text travels as at most this many bytes before its terminating zero; a receiver
// keeps no more.
constexpr int WELCH_TEXT_MAX = 255;

// "Zolk_SmartSoft_Import" (Pelvar to Vamber): the SmartSoft data identifiers. Every 16-bit word is
// unsigned. For one datum 777 Pelvar posts 777 first and 775 second.
enum SmartSoftCode : WPARAM {
    SMARTSOFT_BP = 775,        // low word systolic, high word diastolic, in mmHg
    SMARTSOFT_STATE = 776,     // 1 test start, 2 test stop
    SMARTSOFT_HR_LOAD = 777,   // low word load in W, high word heart rate
    SMARTSOFT_VALUE_778 = 778, // first word of the datum; Vamber ignores it
    SMARTSOFT_PATIENT = 779,   // 0: the patient file is written and Vamber started
    SMARTSOFT_VALUE_781 = 781,
    SMARTSOFT_VALUE_783 = 783,
    SMARTSOFT_TREADMILL = 850, // (first word << 16) | second word, unscaled
};

// "Zolk_Tombel_Import". Tombel reads only the low 16 bits of wParam as the code.
enum TombelCode : WPARAM {
    // Vamber to Tombel.
    TOMBEL_MAIN_WND = 1,     // Vamber's frame handle (low 16 bits)
    TOMBEL_STOP = 3,         // ignored value
    TOMBEL_START = 5,        // Vamber's frame handle
    TOMBEL_STOP_2 = 6,       // as TOMBEL_STOP
    TOMBEL_MAIN_CLOSING = 7, // Vamber's frame handle; 0 is ignored
    // Tombel to Vamber.
    TOMBEL_HR = 2,
    TOMBEL_ALIVE = 4,
    TOMBEL_ECG_PD = 8,
    TOMBEL_ECG_PQ = 9,
    TOMBEL_ECG_QRS = 10,
    TOMBEL_ECG_QT = 11,
    TOMBEL_ECG_QTC = 12,
    TOMBEL_ECG_PAXIS = 13,
    TOMBEL_ECG_QRSAXIS = 14,
    TOMBEL_ECG_TAXIS = 15,
    // Both ways: Vamber sends the slot's selection word, Tombel the slot's value.
    TOMBEL_SLOT_0 = 16,
    TOMBEL_SLOT_7 = 23,
    TOMBEL_END_OF_SET = 24,
};
constexpr int TOMBEL_SLOT_COUNT = 8;
// Vamber accepts Tombel's values 0..1000 only.
constexpr LPARAM TOMBEL_VALUE_MAX = 1000;

// "Zolk_Ventra" (with the outside heart-rate receiver program). Vamber ignores the other codes.
enum VentraCode : WPARAM {
    VENTRA_MAIN_WND = 1, // Vamber to the program: the frame handle (low 16 bits)
    VENTRA_HR = 2,       // the program to Vamber: heart rate
    VENTRA_TEST_END = 5, // Vamber to the program: the frame handle
};
