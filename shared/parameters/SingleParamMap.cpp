#include "parameters/SingleParamMap.h"

#include "../../resources/Tolmar/resource.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/File.h"
#include "core/MemFile.h"
#include "parameters/OwnedMap.h"
#include "parameters/SingleParam.h"
#include "ui/MessageBox.h"
#include "utilities/Interface.h"

#include <cstdlib>

IMPLEMENT_SERIAL(CSingleParamMap, CMapStringToOb, 1)

namespace {

constexpr int ArchiveBufferSize = 4096;

} // namespace

CSingleParamMap::~CSingleParamMap()
{
    OwnedMap::DeleteAll(*this);
}

int CSingleParamMap::Read(CString path)
{
    m_bRead = TRUE;
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return FALSE;
    // Read whole into a map of its own first: a damaged file leaves the values held before, never a
    // part of its own among them.
    CSingleParamMap read;
    CArchive ar(&file, CArchive::load, ArchiveBufferSize);
    ar.m_strFileName = path;
    read.Serialize(ar);
    ar.Close();
    OwnedMap::DeleteAll(*this);
    for (POSITION pos = read.GetStartPosition(); pos;) {
        CString name;
        CObject* value = nullptr;
        read.GetNextAssoc(pos, name, value);
        SetAt(name, value);
    }
    read.RemoveAll();
    return TRUE;
}

int CSingleParamMap::Write(CString path)
{
    // The archive is made in memory first, so that a failure leaves the old file whole.
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store, ArchiveBufferSize);
        Serialize(ar);
        ar.Close();
    }
    const auto size = size_t(memory.GetLength());
    BYTE* bytes = memory.Detach();
    CAtomicFile file;
    const BOOL written = file.Open(path) && file.Write(bytes, size) && file.Commit();
    std::free(bytes);
    if (!written && m_bVerbose)
        MsgBox(IDS_PARAMS_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION);
    return written;
}

CSingleParam* CSingleParamMap::GetBVParam(const char* name) const
{
    CObject* found = nullptr;
    return name && Lookup(name, found) ? static_cast<CSingleParam*>(found) : nullptr;
}

void CSingleParamMap::SetBVParam(CSingleParam* p)
{
    const CString name = p->GetParamName();
    delete GetBVParam(name);
    SetAt(name, new CSingleParam(*p));
}

int CSingleParamMap::Has(const char* name) const
{
    return OwnedMap::Has(*this, name);
}

void CSingleParamMap::Serialize(CArchive& ar)
{
    OwnedMap::Serialize(*this, ar, RUNTIME_CLASS(CSingleParam));
    if (ar.IsStoring())
        return;
    // Each value is filed under its own name (SetBVParam files it so): one under another name would
    // be found as a value it is not.
    for (POSITION pos = GetStartPosition(); pos;) {
        CString name;
        CObject* value = nullptr;
        GetNextAssoc(pos, name, value);
        if (static_cast<CSingleParam*>(value)->GetParamName() != name)
            AfxThrowArchiveException(CArchiveException::genericException);
    }
}
