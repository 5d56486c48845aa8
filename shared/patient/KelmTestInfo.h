// CKelmTestInfo: one stored test of the patient database in a listing, or the filter of a listing
// (0 ids, an empty kind and a null date select everything).
#pragma once

#include "core/DateTime.h"
#include "core/String.h"

struct CKelmTestInfo {
    CKelmTestInfo() { m_date.SetStatus(COleDateTime::null); }

    long m_lPatientID = 0;
    long m_lTestID = 0;
    CString m_strTestKind;
    COleDateTime m_date;
};
