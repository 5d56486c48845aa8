// CExportCommandLineInfo: the export request of the command line, "e <test file> <output file>"
// (the "e" with or without a switch character). Parameters before the "e" are not its concern;
// after it the first names the test file and every later one the output file (the last wins).
#pragma once

#include "core/CommandLineInfo.h"

class CExportCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;

    BOOL m_bExport = FALSE;
    CString m_strTestFile;
    CString m_strOutputFile;

private:
    bool m_testFileTaken = false;
};
