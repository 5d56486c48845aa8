// CStabilDoser: the doses of the stabilisation device's lines. A dose keeps the oxygen valve or the
// air path open for a number of seconds from its start on the monotonic 64-bit tick clock; each
// pass of the stabilisation thread opens or closes the lines whose dose runs or has ended.
//
// The heater and the diverted air path are switched by the same passes: their flags change at once
// and the next pass sends them. Closing the air switches the heater off and the air back to line 8.
//
// A line command that the device did not acknowledge keeps the line's flag as if it had switched
// and is sent again on the next pass. After CStabilControlPort::kFailureLimit failures in a row
// the device counts as lost: every line is closed and no dose runs any more.
//
// Threads: the stabilisation thread runs the passes; the doses are set from the thread and from
// the acquisition thread, so the state is under one lock.
#pragma once

#include "core/Types.h"

#include <mutex>

class CStabilControlPort;

class CStabilDoser {
public:
    explicit CStabilDoser(CStabilControlPort& port) : m_port(port) {}

    // Seconds on the monotonic clock.
    static double Now();

    void SetOxygenDose(double seconds, double now);
    void SetAirDose(double seconds, double now);
    // Opens or closes the lines for the doses at 'now' and sends a failed command again; FALSE
    // once the device is lost.
    BOOL Pass(double now);
    // Every line off (the flags too), the doses dropped; a command the device missed is sent again
    // at once, up to the failure limit.
    void CloseAll();
    // The heater (line 11), and the air by line 9 instead of line 8 while it is open.
    void SetHeater(bool on);
    void SetDiverted(bool diverted);

    bool IsOxygenOpen() const;
    bool IsAirOpen() const;
    bool AnyOpen() const;
    bool IsHeaterOn() const;
    bool IsDiverted() const;
    bool IsLost() const;

private:
    // Sends the line commands of the current flags for the groups asked: oxygen; the air paths;
    // the heater.
    void SendLines(bool oxygen, bool air, bool heater);
    void Send(int line, bool on);

    CStabilControlPort& m_port;
    mutable std::mutex m_lock;
    double m_dOxygenDuration = 0, m_dOxygenStart = 0;
    double m_dAirDuration = 0, m_dAirStart = 0;
    bool m_bOxygenOpen = false;
    bool m_bAirOpen = false;
    bool m_bHeater = false;
    bool m_bDiverted = false;
    bool m_bHeaterChanged = false;  // to be sent by the next pass
    bool m_bDivertedChanged = false;
    bool m_bRetry = false; // a command failed: the lines go out again
    bool m_bLost = false;
};
