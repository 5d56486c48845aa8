// CVamberCommandLineInfo: the program's command line for the start. Plain parameters go to the
// framework's parsing (the first one is the file to open); switches are kept from it, so that the
// framework's own switches (print, DDE) do nothing. The switch "-SmartSoft", with which the Pelvar
// bridge starts the program, marks a start by the bridge (CVamberApp::m_bStartedBySwitch); no
// other switch does, so that an export or a mistyped switch never starts a test.
#pragma once

#include "core/CommandLineInfo.h"

class CVamberCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;

    // The switch that marks the bridge's start (after its '-').
    static constexpr const char* SmartSoftSwitch = "SmartSoft";
    // Set by "-SmartSoft".
    BOOL m_bStartedBySwitch = FALSE;
};
