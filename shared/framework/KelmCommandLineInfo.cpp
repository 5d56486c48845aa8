/*
 * Turns two switches and the number after each into key and value pairs, held at equal positions
 * in two arrays. ParseParam remembers a matched switch until the next argument that is not a flag,
 * and GetParamValue searches the arrays from the front. Other arguments go to the base class.
 */
#include "framework/KelmCommandLineInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A decimal integer, 0 when the text is not one (or does not fit).
int DecimalOrZero(const char* text)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Text such as "12x" or "3000000000" gives 0; where long has 64 bits, strtol accepts the
    // second and the range test rejects it.
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return 0;
    return int(v);
}

} // namespace

void CKelmCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast)
{
    if (isFlag) {
        for (int key : {int(ServerWindow), int(ServerParams)}) {
            if (std::strcmp(param, GetParamName(key)) == 0) {
                m_pendingSwitch = key;
                return;
            }
        }
    } else if (m_pendingSwitch) {
        m_keys.Add(UINT(m_pendingSwitch));
        m_values.Add(DWORD(DecimalOrZero(param)));
        m_pendingSwitch = 0;
        return;
    }
    CCommandLineInfo::ParseParam(param, isFlag, isLast);
}

int CKelmCommandLineInfo::GetParamValue(UINT key, int& value) const
{
    for (int i = 0; i < m_keys.GetSize(); ++i) {
        if (m_keys[i] == key) {
            // A negative number survives storage: -5 is kept as DWORD 4294967291 and cast back to
            // -5.
            value = int(m_values[i]);
            return 1;
        }
    }
    return 0;
}

const char* CKelmCommandLineInfo::GetParamName(int key)
{
    switch (key) {
    case ServerWindow:
        return "mpServer";
    case ServerParams:
        return "mpParams";
    default:
        return "";
    }
}
