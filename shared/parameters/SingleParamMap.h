// CSingleParamMap: named single values by name (each a CSingleParam, owned), read from and written
// to the parameter files (".prm") that the spirometry program puts next to a test folder. A file
// is the map's archive as it stands: the count, then name and object of each entry.
#pragma once

#include "core/Map.h"
#include "core/String.h"

class CSingleParam;

class CSingleParamMap : public CMapStringToOb {
    DECLARE_SERIAL(CSingleParamMap)
public:
    CSingleParamMap() = default;
    ~CSingleParamMap() override;

    // FALSE when the file cannot be opened; archive exceptions of a broken file reach the caller, and
    // the map then holds what it held. A file is broken when a value is filed under a name other than
    // its own or is no number (infinite, NaN).
    int Read(CString path);
    // FALSE when the file cannot be written. The file is replaced as a whole or not at all.
    int Write(CString path);
    BOOL WasRead() const { return m_bRead; }

    // The map's own object, or null.
    CSingleParam* GetBVParam(const char* name) const;
    // Stores a copy of *p under its name, replacing an entry of that name; the caller keeps p.
    void SetBVParam(CSingleParam* p);
    int Has(const char* name) const;
    int IsVerbose() const { return m_bVerbose; }
    void SetVerbose(int verbose) { m_bVerbose = verbose; }

    void Serialize(CArchive& ar) override;

private:
    int m_bVerbose = 0;
    int m_bRead = 0;
};
