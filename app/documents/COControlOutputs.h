// CCOControlOutputs: the control outputs through which the cardiac-output test switches its CO2
// valve and gas sensor: a relay box on its own serial port ("CO Ctrl Port Nr"), or the measuring
// card's outputs when that setting is 0. Each function of the set-up is a list of logical output
// numbers in a setting; the lists are read strictly so that a typing error in the settings stops
// the test before it starts rather than switching the wrong valve during it.
//
// Threads: the test's worker and the interface thread switch outputs; one lock keeps each switch
// whole on the port.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <memory>
#include <mutex>
#include <vector>

class CComCtrlPorts;
class CPortControl;

class CCOControlOutputs {
public:
    CCOControlOutputs();
    ~CCOControlOutputs();
    CCOControlOutputs(const CCOControlOutputs&) = delete;
    CCOControlOutputs& operator=(const CCOControlOutputs&) = delete;

    // Output numbers 0..64 separated by blanks (an empty list switches nothing). FALSE with the
    // first piece that is not such a number in 'bad'.
    static BOOL Parse(const CString& text, std::vector<int>& outputs, CString& bad);

    // The relay box on COM 'port' (opened at 57600 Bd), or the card's outputs for port 0, with the
    // output table of the registry. FALSE when the box cannot be opened.
    BOOL Open(int port);
    void Close();
    BOOL IsOpen() const { return m_pControl != nullptr; }
    // Switches the listed outputs in order, each applying the whole output state; nothing while
    // closed.
    void Switch(const std::vector<int>& outputs, bool on);

private:
    std::mutex m_lock;
    std::unique_ptr<CComCtrlPorts> m_pBoxes;
    std::unique_ptr<CPortControl> m_pControl;
};
