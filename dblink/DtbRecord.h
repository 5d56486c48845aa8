// Small helpers shared by the database records.
#pragma once

#include "core/Archive.h"
#include "core/DateTime.h"

namespace DtbRecord {

// A date that is not set, as the records start.
inline void SetNull(COleDateTime& date)
{
    date.m_dt = 0.0;
    date.SetStatus(COleDateTime::null);
}

// An owned record as an object reference. Loading deletes the record held before and accepts only
// a null reference or a new object of 'recordClass' (T's): a record of another class is a bad-class
// error, and a reference to an object read before (which would get a second owner) a bad-index error.
template <class T>
void SerializeOwned(CArchive& ar, T*& record, const CRuntimeClass* recordClass)
{
    if (ar.IsStoring()) {
        ar << static_cast<const CObject*>(record);
    } else {
        delete record;
        record = nullptr;
        record = static_cast<T*>(ar.ReadOwnedObject(recordClass));
    }
}

} // namespace DtbRecord
