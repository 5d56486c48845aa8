#include "VLT100Device.h"

void CVLT100Device::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text == "1,0,0,1")
        m_remote = true;
    else if (text == "2,0,0,2")
        m_remote = false;
    else if (text == "W" && !m_keepPower) {
        link.Reply({0x04});
        return;
    } else if (text != "3,0,0,3" && text != "W") {
        return;
    }
    link.Reply({0x06, 0x07});
}
