// A measurement system: an array of measurement units (owned) with the settings they share, the
// conversion of unit 0's raw words into time, flow, volume and gas values, the zeroing of the
// measuring card, and the valve lines switched through control outputs. The card's inter-program
// mutex is held from Open to Close.
//
// Raw words of unit 0: 0 the sample interval (ms) or counter, 1 flow, 3 kept, 5 CO2, and the gas
// channel set by SetGasChannel. Values: 0 elapsed time (s), 1 flow (L/s), 2 and 3 volumes (L),
// 5 and 6 gas values (%).
#pragma once

#include "measure/unit/MeasUnit.h"

#include "core/Array.h"

#include <initializer_list>
#include <memory>
#include <utility>

class CPortControl;

class CMeasSystem : public CObArray {
public:
    // Commands of DoCommand and Execute, numbered as the measuring unit's commands they stand for.
    enum Command {
        CmdStop = 2,           // valves off, gas pumps off (StopAll)
        CmdZeroGas = 5,        // zero the card's gas channels
        CmdGasCalibration = 6, // nothing to do on the card
        CmdZeroSpiro = 9,      // zero the card's flow channel
        CmdTestStart = 10,     // nothing to do on the card
        CmdStartCable = 33,    // nothing to do on the card
    };

    CMeasSystem();
    ~CMeasSystem() override;
    CMeasSystem(const CMeasSystem&) = delete;
    CMeasSystem& operator=(const CMeasSystem&) = delete;

    // A sample of every unit, then their conversion.
    virtual BOOL ReadAll();
    virtual BOOL InitUnits(int init);
    // Makes unit 0 when bit 0 of 'mask' is set, and gives it its channels and thresholds.
    virtual BOOL CreateUnits(int mask, int unused = 0);
    // Unit i, null when there is none.
    virtual CMeasUnit* GetUnit(int i) const;
    // Execute under the wait cursor for the commands it performs (all but CmdStop, which is
    // StopAll's); others give 0.
    virtual int DoCommand(int command);
    virtual int Execute(int command, int arg1, int arg2, int arg3, int flag);
    virtual void StopAll();
    // Up to three attempts; TRUE after a successful one.
    virtual BOOL Open(int init);
    virtual void Release();
    // Asks the user to prepare for zeroing (message 36029), runs 'command', then shows the zeroing
    // dialog or waits "ZeroSpiroTime". FALSE on No, on a failed command or a cancel.
    virtual BOOL ZeroDialog(int command, BOOL dialog);
    virtual void SendZero();
    virtual BOOL SetupUnits();

    // Valve lines.
    virtual void Line4On();
    virtual void Line4Off();
    virtual void Line1On();
    virtual void Line1Off();
    virtual void Line10On();
    virtual void Line10Off();
    virtual void Line8OnLine9Off();
    virtual void Lines8And9Off();
    virtual void Line11On();
    virtual void Line11Off();
    virtual void Line9OnLine8Off();

    virtual double GetPhaseVolumeExtreme() const;
    virtual BOOL ReadStabilValues(double* oxygen, double* temperature, double* humidity);
    virtual void SetRanges(double a, double b, double c);
    // Raw word index (0-15) of the gas channel that becomes value 6.
    virtual void SetGasChannel(int index);
    // Divides the gas channel's value; 0 is refused.
    virtual void SetGasDivisor(double divisor);
    virtual void ResetUnitVolume();
    // Non-zero: the flow is integrated without the temperature, BTPS and calibration correction.
    virtual void SetNoCorrection(int noCorrection) { m_nNoCorrection = noCorrection; }
    // Lines 1, 4, 8, 9, 10 and 11 off; with 'optional' also lines 6 and 7.
    virtual void AllValvesOff(BOOL optional);
    virtual BOOL AccessCard();
    virtual void Close();
    virtual CMeasUnit* CreateUnit(int index);
    virtual BOOL InitUnit(CMeasUnit* unit, int init);
    virtual void DeleteUnits();
    virtual void ConvertUnitFrame(CMeasUnit* unit);
    virtual BOOL ProcessFrames();

    // Takes the control outputs the valve lines switch (none by default).
    void AttachPortControl(CPortControl* control);
    CPortControl* GetPortControl() const { return m_pPortControl.get(); }

    // The last converted values of unit 0.
    double GetTime() const { return m_dTime; }
    double GetFlow() const { return m_dFlow; }
    double GetVolume() const { return m_dVolume; }
    double GetPhaseVolume() const { return m_dPhaseVolume; }
    double GetGas5() const { return m_dGas5; }
    double GetGas6() const { return m_dGas6; }
    SHORT GetLastWord3() const { return m_wLastWord3; }
    double GetFlowThreshold() const { return m_dFlowThreshold; }
    double GetVolumeThreshold() const { return m_dVolumeThreshold; }

protected:
    // One attempt of Open.
    virtual BOOL OpenAttempt(int init);
    void DeleteOwned();
    // Each (line, on) switches the line at once, in the order given.
    void SwitchLines(std::initializer_list<std::pair<int, bool>> lines);

private:
    double m_dTime = 0.0;
    double m_dFlow = 0.0;
    double m_dVolume = 0.0;
    double m_dPhaseVolume = 0.0;
    double m_dGas5 = 0.0;
    double m_dGas6 = 0.0;
    double m_dFlowThreshold = 0.0;
    double m_dVolumeThreshold = 0.0;
    int m_bVolumeRestart = 0;
    std::unique_ptr<CPortControl> m_pPortControl;
    std::unique_ptr<CObject> m_pOwned; // never set here; owned like the control outputs
    SHORT m_wLastWord3 = 0;
    double m_dPrevTime = 0.0;
    double m_dPrevFlow = 0.0;
    double m_dGasOffset1 = 0.0;
    double m_dGasOffset2 = 0.0;
    double m_dRanges[3] = {};
    double m_dGasDivisor = 1.0;
    int m_nGasChannel = 6;
    int m_nNoCorrection = 0;
};
