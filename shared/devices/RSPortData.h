// Settings of a serial transport: the port number and the baud rate, with the line fields the
// maker's programs carry along.
#pragma once

#include "core/Object.h"

class CRSPortData : public CObject {
public:
    int m_nPort = 1;
    DWORD m_dwBaudRate = 9600;
    int m_nReserved = 0;
    BYTE m_nDataBits = 8;
    BYTE m_nParity = 0;
    BYTE m_nStopBits = 0;
};
