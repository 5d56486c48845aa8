// Settings of a HID transport: the wanted product string, with fields the maker's programs carry.
#pragma once

#include "core/Object.h"
#include "core/String.h"

class CHidDeviceData : public CObject {
public:
    int m_nReserved1 = 0;
    CString m_strProduct;
    int m_nReserved2 = 0;
    CString m_strText2;
    int m_nReserved3 = 0;
};
