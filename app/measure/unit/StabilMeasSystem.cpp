/*
 * Runs a measurement system whose one unit, index 0, is a serial sensor module. OpenAttempt takes
 * the card before it sets up and initialises the unit, and calls Release if either step fails.
 * Readings are passed on to the unit through the CMeasUnit interface, while port handling needs
 * the serial type.
 */
#include "measure/unit/StabilMeasSystem.h"

#include "application/VamberApp.h"

#include "core/Clock.h"
#include "measure/unit/MeasUnitSerial.h"

namespace {

constexpr DWORD kSettlePause = 200;

// Gives null for a null pointer or another kind of unit, so callers must test the result.
CMeasUnitSerial* SerialUnit(CMeasUnit* unit)
{
    return dynamic_cast<CMeasUnitSerial*>(unit);
}

} // namespace

CStabilMeasSystem::CStabilMeasSystem(int port) : m_nPort(port) {}

CMeasUnit* CStabilMeasSystem::CreateUnit(int index)
{
    return index == 0 ? new CMeasUnitSerial(0) : nullptr;
}

BOOL CStabilMeasSystem::InitUnit(CMeasUnit* unit, int init)
{
    CMeasUnitSerial* serial = SerialUnit(unit);
    if (!serial)
        return FALSE;
    if (serial->Open(m_nPort, init, kBaudRate))
        return TRUE;
    serial->Close();
    return FALSE;
}

BOOL CStabilMeasSystem::OpenAttempt(int init)
{
    if (!AccessCard())
        return FALSE;
    if (SetupUnits() && InitUnits(init)) {
        Sleep(kSettlePause);
        return TRUE;
    }
    Release();
    return FALSE;
}

void CStabilMeasSystem::Close()
{
    // The ports are closed while the units still exist; DeleteOwned comes after that, and the base
    // class closes last.
    for (int i = 0; i < GetSize(); ++i)
        if (CMeasUnitSerial* serial = SerialUnit(GetUnit(i)))
            serial->Close();
    DeleteOwned();
    CMeasSystem::Close();
}

// Only CmdStop reaches the base class; the listed start and zeroing commands report 1 without
// action, and others give 0.
int CStabilMeasSystem::Execute(int command, int arg1, int arg2, int arg3, int flag)
{
    switch (command) {
    case CmdStop:
        return CMeasSystem::Execute(command, arg1, arg2, arg3, flag);
    case CmdZeroGas:
    case CmdGasCalibration:
    case CmdZeroSpiro:
    case CmdTestStart:
    case CmdStartCable:
        return 1; // nothing on the card to zero
    default:
        return 0;
    }
}

BOOL CStabilMeasSystem::ReadStabilValues(double* oxygen, double* temperature, double* humidity)
{
    // Returns TRUE with the outputs untouched, so the caller must set them beforehand.
    if (m_nPort == 0)
        return TRUE;
    CMeasUnit* unit = GetUnit(0);
    return unit && unit->ReadStabilValues(oxygen, temperature, humidity);
}

BOOL CStabilMeasSystem::ReadStabilValuesStd(double* oxygen, double* temperature, double* humidity)
{
    if (theApp().m_nCOReadPort == 0)
        return TRUE;
    CMeasUnit* unit = GetUnit(0);
    return unit && unit->ReadStabilValuesStd(oxygen, temperature, humidity);
}
