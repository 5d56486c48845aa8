// Named on/off elements of a CCheckArray: the abstract element and its two kinds, one that keeps
// its own name and short name and one that points at a name its owner keeps.
#pragma once

#include "core/Object.h"
#include "core/String.h"

class CCheckElement : public CObject {
    DECLARE_DYNAMIC(CCheckElement)
public:
    BOOL IsActive() const { return m_bActive; }
    void SetActive(BOOL bActive) { m_bActive = bActive; }

    virtual const char* GetName() const = 0;
    virtual const char* GetShort() const = 0;
    virtual bool IsShortSupport() const { return false; }

protected:
    CCheckElement() = default;

private:
    BOOL m_bActive = FALSE;
};

class CCheckElementStr : public CCheckElement {
    DECLARE_DYNAMIC(CCheckElementStr)
public:
    // An empty name throws the not-supported exception.
    CCheckElementStr(const char* name, const char* shortName);

    const char* GetName() const override { return m_strName; }
    const char* GetShort() const override { return m_strShort; }
    bool IsShortSupport() const override { return true; }

private:
    CString m_strName;
    CString m_strShort;
};

class CCheckElementLpsz : public CCheckElement {
    DECLARE_DYNAMIC(CCheckElementLpsz)
public:
    // The name stays the caller's and must outlive the element; an empty one throws not-supported.
    explicit CCheckElementLpsz(const char* name);

    const char* GetName() const override { return m_pszName; }
    const char* GetShort() const override { return ""; }

private:
    const char* m_pszName;
};
