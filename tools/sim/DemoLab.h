// The demo's laboratory: which simulators it runs on which ports, and how it sets Vamber up for them
// (the settings it changes, each put back at its end, and the sample patient the Pelvar bridge would
// leave). vamber-lab-sim (scripts/demo) runs it for a person; the demo's test runs the same set-up.
#pragma once

#include "SimCatalog.h"

#include "core/Registry.h"

#include <optional>
#include <string>
#include <vector>

namespace DemoLab {

// A simulator of the laboratory by its catalogue name, on port COMn.
struct Device {
    const char* name;
    int com;
};
// The measuring unit on COM1, the Monark 839 bicycle on COM2, the ambient sensor on COM3.
const std::vector<Device>& Devices();

// The unit's options: a generated exercise test that it breathes once zeroed, as the program's start
// of a test expects (breaths streaming into the zeroing would stand between its commands and their
// answers).
SimOptions UnitOptions();

// The settings the laboratory changes, with what they were, to be put back at the end.
class CChangedSettings {
public:
    CChangedSettings() = default;
    CChangedSettings(const CChangedSettings&) = delete;
    CChangedSettings& operator=(const CChangedSettings&) = delete;
    ~CChangedSettings() { Restore(); }

    bool SetString(HKEY root, const std::string& key, const char* name, const std::string& value);
    bool SetNumber(HKEY root, const std::string& key, const char* name, DWORD value);
    // Every value back as it was, in the reverse order; a value that was not there is deleted.
    void Restore();

private:
    struct Saved {
        HKEY root;
        std::string key, name;
        std::optional<std::string> text;
        std::optional<DWORD> number;
    };
    std::vector<Saved> m_saved;
};

// Vamber set up for the laboratory's devices: the ports, the bicycle driven by the program, the
// sensor read before each test, calibrated today, the load taken without phases planned before the
// test, the patient handed over as the Pelvar bridge hands one. False when the store refused.
bool SetUpVamber(CChangedSettings& settings);
// Maps COMn to the pseudo-terminal 'path' in the store's port table.
bool MapPort(CChangedSettings& settings, int com, const std::string& path);
// The sample patient in the bridge's patient file on the program's drive C:.
bool WriteSamplePatient();

} // namespace DemoLab
