/*
 * Adds lookup by name to an owning array that loads only CDtbParam elements or nulls.
 */
#include "DtbParams.h"

#include "DtbParam.h"

#include <cstring>

IMPLEMENT_SERIAL(CDtbParams, CDtbObArray, 0)

CDtbParam* CDtbParams::GetParam(int index)
{
    return static_cast<CDtbParam*>(GetAt(index));
}

int CDtbParams::GetParamIndex(const char* name)
{
    const CString wanted(name);
    for (int i = 0; i < GetSize(); ++i) {
        const CDtbParam* param = GetParam(i);
        // Null elements are skipped, and of duplicate names the first wins.
        if (param && param->m_strName == wanted)
            return i;
    }
    return -1;
}

const CRuntimeClass* CDtbParams::ElementClass() const
{
    return RUNTIME_CLASS(CDtbParam);
}
