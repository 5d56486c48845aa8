// KTR90 bicycle: lines of a letter and optionally three digits ended by CR; "W" sets the load, "S"
// starts the remote mode, "m" asks for the load, answered by "m" and the load's low byte. ESC "m"
// is the greeting, answered the same way.
#pragma once

#include "LineDevice.h"

class CKTR90Device : public CLineDevice {
public:
    CKTR90Device() : CLineDevice('\r') {}

    int m_load = 0;
    bool m_remote = false;

protected:
    void OnLine(const std::string& line, ISimLink& link) override;
    bool OnByte(std::uint8_t byte, ISimLink& link) override;

private:
    void ReplyLoad(ISimLink& link) { link.Reply({'m', std::uint8_t(m_load & 0xFF)}); }

    bool m_escape = false;
};
