// How the program works with the ergometer, from the settings "ErgometrCooperationMode",
// "ErgometrTypeDriver", "LoadType" and "LoadSource": shared by the phase data, its control threads,
// the phase editor and the ergometer control panel so that they always agree.
#pragma once

struct ErgometerSetup;

namespace ControlMode {

enum : int { MODE_NONE = 0, MODE_LOAD_REPORTING = 1, MODE_DRIVEN = 2, MODE_BRIDGE = 3 };

int Mode();           // "ErgometrCooperationMode"
int DriverType();     // "ErgometrTypeDriver"
// What a driver of the driven ergometer takes from the settings; its messages go to message boxes.
ErgometerSetup DrivenSetup();
bool IsTreadmillType(int type); // 1..50
bool IsBicycleType(int type);   // 51..100
// A driven treadmill: mode 2 with a treadmill type.
bool IsDrivenTreadmill();
// Mode 3 with bit 1 of "LoadSource": load, speed and grade come from a bridge program.
bool IsBridgeTimed();
// The type codes that the driven-control thread drives.
bool IsDrivenThreadType(int type);
// Mode 2 with a driven-thread type.
bool RunsDrivenThread();
// Mode 2 with type 0, or a timed bridge: the timed-control thread runs.
bool RunsTimedThread();
// The load comes from grade and speed by the treadmill formula (the control panel's treadmill mode,
// the editor's computed-load mode).
bool IsComputedLoad();
// The control panel's bicycle mode: the load is stepped by hand.
bool IsBicycleLoad();

} // namespace ControlMode
