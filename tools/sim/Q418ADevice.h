// Q418 A and Trackmaster treadmills: 0xA1 resets; 0xA3 and four digits set the speed (tenths of a
// mile per hour), 0xA4 and four digits the grade (tenths of a percent). Nothing is answered.
#pragma once

#include "SimDevice.h"

#include <string>

class CQ418ADevice : public ISimDevice {
public:
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    int m_resets = 0;
    int m_speed = 0;
    int m_grade = 0;

private:
    std::uint8_t m_command = 0;
    std::string m_digits;
};
