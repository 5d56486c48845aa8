/*
 * Sorts parameters by position, using two flags, so a second "e" is taken as the test file's name.
 */
#include "shell/ExportCommandLineInfo.h"

#include <cstring>

void CExportCommandLineInfo::ParseParam(const char* param, BOOL, BOOL)
{
    if (!m_bExport) {
        m_bExport = std::strcmp(param, "e") == 0;
        return;
    }
    if (!m_testFileTaken) {
        m_strTestFile = param;
        m_testFileTaken = true;
        return;
    }
    m_strOutputFile = param;
}
