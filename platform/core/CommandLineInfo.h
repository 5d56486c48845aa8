// CCommandLineInfo: what the program's command line asks for, filled one parameter at a time by
// ParseParam (flags without their leading '/' or '-'). A derived class takes its own switches and
// passes the rest on.
#pragma once

#include "core/String.h"
#include "core/Types.h"

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, FileNothing = -1 } m_nShellCommand = FileNew;

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // The standard handling: "p" prints and "pt" prints to a printer (the next three parameters),
    // "dde" waits for commands, "nologo" hides the splash; the first plain parameter is the file
    // to open.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);

    // Calls ParseParam for each parameter of argv[1..argc-1]; a flag starts with '-', or with '/'
    // when the rest holds no '/' and no '.' (so that an absolute path is a file, not a switch).
    void ParseArguments(int argc, const char* const* argv);

    BOOL m_bShowSplash = TRUE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    // While ParseParam runs for a flag: the character it was written with ('-' or '/'); 0 for a
    // plain parameter.
    char m_cSwitchChar = 0;

private:
    int m_printToPending = 0;
};
