// An array of database records that owns its elements: it deletes every element that is not null
// when it is destroyed, and before it loads new ones.
#pragma once

#include "core/Archive.h"
#include "core/Array.h"

class CDtbObArray : public CObArray {
    DECLARE_SERIAL(CDtbObArray)
public:
    CDtbObArray();
    ~CDtbObArray() override;

    // The framework's object-array layout: the element count, then each element as an object
    // reference. Loading takes only new objects of ElementClass (or null references).
    void Serialize(CArchive& ar) override;

    // Deletes the elements and empties the array.
    void DeleteAll();

protected:
    // The class every loaded element must be (derived from); null for any database record.
    virtual const CRuntimeClass* ElementClass() const;
};
