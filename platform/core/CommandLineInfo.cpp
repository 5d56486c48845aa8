/*
 * Sorts the command line into an action, a file name and printer names: ParseArguments walks argv
 * and decides which parameters are flags, and ParseParam acts on each, relying on what earlier
 * ones left in the members.
 */
#include "core/CommandLineInfo.h"

#include <cstring>
#include <strings.h>

void CCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast)
{
    (void)isLast;
    if (isFlag) {
        if (strcasecmp(param, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (strcasecmp(param, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
            m_printToPending = 0;
        } else if (strcasecmp(param, "dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (strcasecmp(param, "nologo") == 0) {
            m_bShowSplash = FALSE;
        }
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        // Only the default action turns into opening, so a print or DDE flag given earlier keeps
        // its meaning.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
        m_bShowSplash = m_bShowSplash && m_nShellCommand != FilePrint && m_nShellCommand != FilePrintTo;
        return;
    }
    // With "/pt a.vmr P D Q" the file name takes a.vmr, then the counter steps through printer,
    // driver and port; further parameters are dropped.
    if (m_nShellCommand == FilePrintTo) {
        CString* fields[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
        if (m_printToPending < 3)
            *fields[m_printToPending++] = param;
    }
}

void CCommandLineInfo::ParseArguments(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // '/' starts a switch as on the original system ("/dde", "/p"), unless the parameter is a
        // path of this one: one with a further '/' or a '.' ("/home/jan/test.vmr").
        const bool slashSwitch = arg[0] == '/' && !std::strpbrk(arg + 1, "/.");
        // A lone '-' or '/' has nothing after it and goes through as a plain parameter.
        BOOL isFlag = (slashSwitch || arg[0] == '-') && arg[1] != '\0';
        m_cSwitchChar = isFlag ? arg[0] : 0;
        ParseParam(isFlag ? arg + 1 : arg, isFlag, i == argc - 1);
        m_cSwitchChar = 0;
    }
}
