// Device-context state held for a scope: a drawing object selected (the previous one put back) and
// the viewport origin moved (the previous one put back). The chart views draw with them.
#pragma once

#include "ui/DC.h"

template <typename T>
class CSelected {
public:
    CSelected(CDC* dc, T* object) : m_dc(dc), m_old(dc->SelectObject(object)) {}
    ~CSelected() { m_dc->SelectObject(m_old); }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    CDC* m_dc;
    T* m_old;
};

class COriginAt {
public:
    COriginAt(CDC* dc, CPoint origin) : m_dc(dc), m_old(dc->SetViewportOrg(origin)) {}
    ~COriginAt() { m_dc->SetViewportOrg(m_old); }
    COriginAt(const COriginAt&) = delete;
    COriginAt& operator=(const COriginAt&) = delete;

private:
    CDC* m_dc;
    CPoint m_old;
};
