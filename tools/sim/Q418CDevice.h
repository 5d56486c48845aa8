// Q418 C treadmill: ESC and a letter; the capital letters S (speed, tenths of a mile per hour),
// K (grade, tenths of a percent) and M (load, W) carry one value byte and are answered by CR; the
// small letters s, k and m ask for the value and are answered by the letter and the value byte.
#pragma once

#include "SimDevice.h"

#include <map>

class CQ418CDevice : public ISimDevice {
public:
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    std::map<char, std::uint8_t> m_values{{'S', 0}, {'K', 0}, {'M', 0}};

private:
    enum class State { Idle, Letter, Value } m_state = State::Idle;
    char m_letter = 0;
};
