// VLT-100 bicycle: commands come without terminator, one per transfer: "1,0,0,1" starts the remote
// mode, "3,0,0,3" and "2,0,0,2" end it, "W" is the load command. Each is answered with ACK and BEL;
// with 'keepPower' cleared the load command is answered with EOT instead.
#pragma once

#include "SimDevice.h"

#include <string>

class CVLT100Device : public ISimDevice {
public:
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    bool m_keepPower = true;
    bool m_remote = false;
};
