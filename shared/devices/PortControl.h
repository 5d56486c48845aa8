// The 65 logical control outputs (0 to 64) that switch valves and other loads. Each logical output
// maps, through a table loaded from the registry, to an output code (group << 16) | bit, or -1 for
// an output that is not assigned. This class drives the measuring card's output ports; the relay
// boxes derive from it. The table is shared by all control-output objects of the process.
#pragma once

#include "core/Object.h"
#include "core/Registry.h"
#include "core/String.h"

#include <cstdarg>

class CPortControl : public CObject {
public:
    static constexpr int kCtrlCount = 65;
    // List ends of On and Off that select the action.
    static constexpr int kApplyAll = -2;
    static constexpr int kApplyListed = -4;

    CPortControl();
    ~CPortControl() override = default;

    // A list of logical outputs ended by the first number outside 0 to 64: -2 applies the whole
    // state, -4 switches exactly the listed outputs, any other end only records the state.
    void On(int ctrl, ...);
    void Off(int ctrl, ...);
    void OnAll(int end);
    void OffAll(int end);

    bool IsOn(int ctrl) const;
    bool IsAnyOn() const;
    // Empty when the table loaded, else the name of the registry value that stopped it.
    CString LoadConfig();
    static CString GetConfigNotLoadedStr() { return "NL"; }
    static CString GetConfigLoadResult() { return m_strConfigLoadResult; }
    static int GetCtrlCode(int ctrl) { return IsCtrlIndexValid(ctrl) ? m_nCtrl[ctrl] : -1; }

    virtual BOOL IsStateOn(int input, int unit);
    virtual void Update(int bAll);
    virtual BOOL HasDevValid() { return TRUE; }
    virtual void UpdateEx(long* masks, int mode);
    virtual BOOL IsCtrlValid(int code) const;
    virtual void InitConfig(bool force);

protected:
    explicit CPortControl(const char* registryKey);

    static void AddCtrl(long* masks, int code);
    static void SplitCtrl(int code, int& group, int& bit);
    static bool IsCtrlIndexValid(int ctrl) { return ctrl >= 0 && ctrl < kCtrlCount; }
    static bool IsCtrlNull(int code) { return code == -1; }
    bool QueryCtrl(HKEY key, const char* name, int& code);
    // Fills the table with the class's defaults when forced or while nothing has been loaded.
    void SetDefaults(bool force, const int* defaults);
    // The code of logical output 'ctrl' when it is assigned and valid for this device, else -1.
    int UsableCode(int ctrl) const;

    long m_nMask[3] = {};
    long m_nWorkMask[3] = {};
    CString m_strRegKey;

    static int m_nCtrl[kCtrlCount];
    static CString m_strConfigLoadResult;

private:
    void Switch(bool on, int first, va_list rest);
};
