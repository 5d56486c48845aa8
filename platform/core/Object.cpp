/*
 * Keeps one process-wide list of run-time class records and answers from it by name. Static
 * AFX_CLASSINIT objects add a record when their library loads and take it out when it unloads;
 * FromName searches the list under the same lock, and both creation by name and Load depend on it.
 * Type tests need no list: they follow the base-class pointers from record to record. CObject's
 * own record is defined by hand and not registered, so FromName answers for it separately.
 */
#include "core/Object.h"

#include "core/Archive.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

// CObject has no IMPLEMENT_ macro of its own: it has no base and no archive form.
CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), NOT_SERIAL_SCHEMA, nullptr, nullptr};

namespace {

// The one class registry of the process. Libraries register their classes while they are loaded and
// remove them when they are unloaded, so the registry never points into an unloaded library.
struct ClassRegistry {
    std::mutex lock;
    std::vector<CRuntimeClass*> classes;

    // Built on the first call, so a static AFX_CLASSINIT finds it ready whatever order the static
    // objects are initialised in.
    static ClassRegistry& Get()
    {
        static ClassRegistry* registry = new ClassRegistry; // outlives every library's static objects
        return *registry;
    }
};

} // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass)
{
    ClassRegistry& r = ClassRegistry::Get();
    std::lock_guard guard(r.lock);
    r.classes.push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT()
{
    ClassRegistry& r = ClassRegistry::Get();
    std::lock_guard guard(r.lock);
    // Matches the record's address, not its name, so another class registered under the same name
    // stays in the list.
    auto it = std::find(r.classes.begin(), r.classes.end(), m_pClass);
    if (it != r.classes.end())
        r.classes.erase(it);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Starts at this class itself, so a class counts as derived from itself. Records are compared
    // by address.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    if (std::strcmp(lpszClassName, CObject::classCObject.m_lpszClassName) == 0)
        return &CObject::classCObject;
    ClassRegistry& r = ClassRegistry::Get();
    std::lock_guard guard(r.lock);
    // When two classes share a name, the one registered first is found.
    for (CRuntimeClass* c : r.classes)
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0)
            return c;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    // The terminating zero is neither counted nor written: "CObject" gives length 7 and seven
    // bytes. The cast of the schema keeps its low 16 bits, so VERSIONABLE_SCHEMA | 2 is stored as
    // 2.
    WORD length = WORD(std::strlen(m_lpszClassName));
    ar << WORD(m_wSchema) << length;
    ar.Write(m_lpszClassName, length);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema = 0;
    WORD length = 0;
    ar >> schema >> length;
    *pwSchemaNum = schema;
    char name[MaxNameLength + 1];
    // The length comes from the archive, so it is compared with the limit before Read fills the
    // buffer; 63 is the longest that leaves room for the zero. The caller gets the schema number
    // even when null is returned.
    if (length > MaxNameLength || ar.Read(name, length) != length)
        return nullptr;
    name[length] = '\0';
    return FromName(name);
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&)
{
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
    // Tests the schema alone, whereas CRuntimeClass::IsSerializable also wants a creation
    // function.
    return GetRuntimeClass()->m_wSchema != NOT_SERIAL_SCHEMA;
}

CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}
