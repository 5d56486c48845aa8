// The laboratory's ambient conditions sensor on its own port (9600 Bd): each byte '1' is answered
// with 11 ASCII bytes "PP HH-TT " CR LF: the pressure code 1118 - hPa, the relative humidity in %
// and the temperature in half degrees, each as two hexadecimal digits, the temperature's sign
// before it ('-' below zero, '+' otherwise). SetReply puts any other answer in its place.
#pragma once

#include "SimDevice.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

class CWeatherSensorDevice : public ISimDevice {
public:
    CWeatherSensorDevice(int pressure = 1013, int humidity = 45, int temperature = 21) { SetValues(pressure, humidity, temperature); }

    // hPa, %, degC (whole degrees, sent as half degrees).
    void SetValues(int pressure, int humidity, int temperature)
    {
        char text[12];
        std::snprintf(text, sizeof text, "%02X %02X%c%02X \r\n", unsigned(1118 - pressure) & 0xFF, unsigned(humidity) & 0xFF,
                      temperature < 0 ? '-' : '+', unsigned(std::abs(temperature) * 2) & 0xFF);
        SetReply(std::vector<std::uint8_t>(text, text + 11));
    }
    void SetReply(std::vector<std::uint8_t> reply)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reply = std::move(reply);
    }

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override
    {
        for (size_t i = 0; i < size; ++i)
            if (data[i] == '1') {
                std::lock_guard<std::mutex> guard(m_lock);
                link.Reply(m_reply);
            }
    }

private:
    std::mutex m_lock;
    std::vector<std::uint8_t> m_reply;
};
