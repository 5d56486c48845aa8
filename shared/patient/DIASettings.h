// CDIASettings: the stored settings of the patient directory index, its sort kind (a sort kind
// of CPatientDirInfo).
#pragma once

#include "core/Object.h"

class CDIASettings : public CObject {
    DECLARE_SERIAL(CDIASettings)
public:
    CDIASettings() = default;

    void Serialize(CArchive& ar) override;

    WORD m_nSortKind = 0;
};
