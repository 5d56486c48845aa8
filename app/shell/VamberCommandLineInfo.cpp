/*
 * Leaves plain parameters to the framework's parser and checks each switch against the one that
 * marks a start by the bridge.
 */
#include "shell/VamberCommandLineInfo.h"

#include <cstring>

void CVamberCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast)
{
    if (!isFlag) {
        CCommandLineInfo::ParseParam(param, isFlag, isLast);
        return;
    }
    // The match is case-sensitive, and the same word after '/' is ignored like any other switch.
    if (m_cSwitchChar == '-' && std::strcmp(param, SmartSoftSwitch) == 0)
        m_bStartedBySwitch = TRUE;
}
