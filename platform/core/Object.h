// CObject and its run-time classes: type tests, creation by class name and the class records that
// archives store. Every library of the system registers its classes in one registry that lives in
// the platform library, so a class of any library can be created while an archive is read.
#pragma once

#include "core/Types.h"

class CArchive;
class CObject;

// Set in a class's schema when its Serialize reads older schemas itself (see GetObjectSchema).
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// Schema of a class that has no archive form.
constexpr UINT NOT_SERIAL_SCHEMA = 0xFFFF;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    // A new object of this class, or null when the class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    BOOL IsSerializable() const { return m_wSchema != NOT_SERIAL_SCHEMA && m_pfnCreateObject != nullptr; }

    // The registered class of that name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);

    // The class record of an archive: schema WORD, name length WORD, name bytes.
    void Store(CArchive& ar) const;
    // Reads a class record; null when the name is too long, cut short or not registered.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);

    // Longest class name that an archive may name (the framework's limit).
    static constexpr int MaxNameLength = 63;
};

// Registers a class for the lifetime of its library (IMPLEMENT_DYNAMIC and friends make one).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

private:
    CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                   \
public:                                               \
    static CRuntimeClass class##class_name;           \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)  \
    DECLARE_DYNCREATE(class_name)   \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                         \
    CRuntimeClass class_name::class##class_name = {                                                 \
        #class_name, int(sizeof(class_name)), wSchema, pfnNew, RUNTIME_CLASS(base_class_name)};     \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                              \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NOT_SERIAL_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                       \
    CObject* class_name::CreateObject() { return new class_name; }             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, NOT_SERIAL_SCHEMA, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                         \
    CObject* class_name::CreateObject() { return new class_name; }                     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                               \
    {                                                                                  \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));      \
        return ar;                                                                     \
    }

class CObject {
public:
    virtual ~CObject() = default;

    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

protected:
    CObject() = default;
    // Copies are for derived value classes; a bare CObject is never copied from outside.
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// pObject as class_name*, or null when it is not of that class.
#define DYNAMIC_DOWNCAST(class_name, pObject) \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), pObject)))

CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject);
