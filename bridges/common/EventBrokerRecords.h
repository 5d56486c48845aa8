// The ECG system's event broker on the session bus. The broker owns a top-level window whose class
// is the broker's class id; a client advises its own window with the registered message
// AdviseMessage (sent: wParam the client's window, lParam 1 to advise or 0 to unadvise, result 1
// when taken) and then receives the broker's four events as WM_COPYDATA, dwData the event's
// dispatch id and the bytes one of the records below (little-endian, byte-packed):
//
//   StartRecording (1), StopRecording (2): uint32 interfaces, int32 mode, uint32 n, n UTF-16 units
//                                           of the recording's text
//   Event (3):      uint32 interfaces, int32 type, int32 first value, int32 third value,
//                   int32 phase, uint32 n, n UTF-16 units of the blood-pressure text
//   HeartRate (4):  int32 heart rate, int32 time
//
// The objects that travel with an event become values here. 'interfaces' tells which of the ECG
// system's interfaces the object offered; reading a value through an interface it did not offer,
// like a record that does not decode, is a failing call (CBrokerCallError).
#pragma once

#include "core/Types.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace EventBroker {

// Class id of the broker (coclass EventBroker), also its window's class.
constexpr const char* ClassId = "{F47EB6C1-A555-4F16-AA6D-D52F0308147B}";
// The program that serves the broker, as the user's class registration names it: the default value
// of this key below HKEY_CURRENT_USER, an absolute path.
constexpr const char* ServerKey = "Software\\Classes\\CLSID\\{F47EB6C1-A555-4F16-AA6D-D52F0308147B}\\LocalServer32";
constexpr const char* AdviseMessage = "EventBroker_Advise";

// Dispatch ids of IEventBroker's events.
enum DispId : ULONG_PTR { StartRecording = 1, StopRecording = 2, Event = 3, HeartRate = 4 };

// Interfaces an object offers.
enum Interface : DWORD {
    IID_IXECG = 0x01,
    IID_IXEcgEvent = 0x02,
    IID_ILoadChangeEvent = 0x04,
    IID_IPhaseChangeEvent = 0x08,
    IID_IBloodPressureEvent = 0x10,
    IID_IListEvent = 0x20,
};

// Event types (IXEcgEvent's first method).
enum EventType : int { LoadChange = 4, PhaseChange = 8, BloodPressure = 16, List = 32 };

} // namespace EventBroker

class CBrokerCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The recording (IXECG) of StartRecording and StopRecording.
struct XecgRecord {
    DWORD interfaces = 0;
    int mode = 0;
    std::u16string text;

    std::u16string Text() const;
    int Mode() const;

    static XecgRecord Decode(const BYTE* data, size_t size);
    std::vector<BYTE> Encode() const;
};

// An event object (IXEcgEvent and the interfaces derived from it).
struct EventRecord {
    DWORD interfaces = 0;
    int type = 0;
    int first = 0; // ILoadChangeEvent: load in W or speed in m/h
    int third = 0; // ILoadChangeEvent: grade in 0.1 %
    int phase = 0; // phase-change event: the phase number
    std::u16string bloodPressure;

    int Type() const;
    int LoadFirst() const;
    int LoadThird() const;
    int Phase() const;
    std::u16string BloodPressureText() const;

    static EventRecord Decode(const BYTE* data, size_t size);
    std::vector<BYTE> Encode() const;
};

struct HeartRateRecord {
    int heartRate = 0;
    int time = 0;

    static HeartRateRecord Decode(const BYTE* data, size_t size);
    std::vector<BYTE> Encode() const;
};

// The broker's events, as a client receives them.
class IEventBroker {
public:
    virtual ~IEventBroker() = default;
    virtual void StartRecording(const XecgRecord& xecg) = 0;
    virtual void StopRecording(const XecgRecord& xecg) = 0;
    virtual void Event(const EventRecord& event) = 0;
    virtual void HeartRate(int hr, int time) = 0;
};
