// CKelmCommandLineInfo: the command line of a program started as a server by another of the
// maker's programs: "/mpServer <window>" and "/mpParams <value>", each switch followed by a decimal
// number; everything else is handled as usual.
#pragma once

#include "core/Array.h"
#include "core/CommandLineInfo.h"

class CKelmCommandLineInfo : public CCommandLineInfo {
public:
    enum { ServerWindow = 1, ServerParams = 2 };

    CKelmCommandLineInfo() = default;
    ~CKelmCommandLineInfo() override = default;

    void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;
    // The value given after the switch 'key' (its first occurrence); 0 when it was not given.
    int GetParamValue(UINT key, int& value) const;
    // "mpServer", "mpParams", or "" for any other key.
    static const char* GetParamName(int key);

private:
    int m_pendingSwitch = 0;
    CUIntArray m_keys;
    CDWordArray m_values;
};
