// The ambient temperature and humidity sensor on its own port: each byte '2' is answered with the
// raw temperature and humidity (high byte first) and '2' again.
#pragma once

#include "SimDevice.h"

#include <atomic>

class CAmbientSensorDevice : public ISimDevice {
public:
    CAmbientSensorDevice(std::uint16_t temperature = 6500, std::uint16_t humidity = 1500)
        : m_temperature(temperature), m_humidity(humidity)
    {
    }

    void SetValues(std::uint16_t temperature, std::uint16_t humidity)
    {
        m_temperature = temperature;
        m_humidity = humidity;
    }

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override
    {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '2')
                continue;
            std::uint16_t t = m_temperature;
            std::uint16_t h = m_humidity;
            link.Reply({std::uint8_t(t >> 8), std::uint8_t(t), std::uint8_t(h >> 8), std::uint8_t(h), '2'});
        }
    }

private:
    std::atomic<std::uint16_t> m_temperature;
    std::atomic<std::uint16_t> m_humidity;
};
