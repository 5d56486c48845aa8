// What Tombel's tests share: the Cardiax folder with the stand-in Cardiax installed as
// "wintombel32" and its script, the stand-in's log, and a stand-in Vamber that gives Tombel its
// codes and records Tombel's.
#pragma once

#include "MessageRecorder.h"

#include "BridgeMessages.h"

#include "core/Paths.h"

#include <string>
#include <vector>

namespace TombelTest {

inline std::string CardiaxFolder() { return Paths::DriveRoot('C') + "/Cardiax"; }
inline const char* CardiaxPath() { return "C:\\Cardiax"; }
inline std::string CardiaxProgram() { return CardiaxFolder() + "/wintombel32"; }

// Installs the stand-in with 'script' (lines) and the report files 'reports' (name, text).
void InstallCardiax(const std::vector<std::string>& script,
                    const std::vector<std::pair<std::string, std::string>>& reports = {});
void RemoveCardiax();
// The stand-in's log lines ("start -auto", "query 0", ...); none when it never ran.
std::vector<std::string> CardiaxLog();
bool CardiaxLogHas(const std::string& line);

// A Cardiax report with the given [Globals] heart rate and Qd values of lead III, Ra of lead I and
// Rd of lead I; the other values are 0.
std::string Report(int heartRate, const std::string& qdIII = "42", const std::string& raI = "0.64",
                   const std::string& rdI = "36");

// The stand-in Vamber: a window that records "Zolk_Tombel_Import" and posts its codes.
class CFakeVamber : public CMessageRecorder {
public:
    CFakeVamber() : CMessageRecorder(BridgeMessages::TombelImport), m_message(RegisterWindowMessage(BridgeMessages::TombelImport)) {}
    void Post(HWND tombel, WPARAM code, LPARAM value) { ::PostMessage(tombel, m_message, code, value); }
    LPARAM Handle() const { return BridgeMessages::HandleLow16(m_hWnd); }
    // Code 1 and 5, then the slot words (16..23) as Vamber sends them at a test's start.
    void StartTest(HWND tombel, const std::vector<WORD>& slotWords);

private:
    UINT m_message;
};

} // namespace TombelTest
