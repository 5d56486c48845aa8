// CMarker: one event that the user marked during a test.
#pragma once

#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

class CMarker : public CObject {
    DECLARE_SERIAL(CMarker)
public:
    static constexpr int SchemaCurrent = 1;

    CMarker() = default;
    CMarker(const CMarker& other) = default;
    CMarker& operator=(const CMarker& other) = default;
    ~CMarker() override = default;

    void Serialize(CArchive& ar) override;

    CString m_strName;
    CString m_strComment; // lines separated by CR LF
    COleDateTime m_time;  // elapsed test time as the time of day on the zero day
};
