// HP-Cosmos treadmill: frames SOH, code, optional value, decimal checksum (byte sum of code and
// value mod 100, taken with one or two digits), ETB. A good frame is acknowledged with ACK and
// answered with a frame of the same code: set commands echo their value, queries carry the value.
#pragma once

#include "SimDevice.h"

#include <string>

class CHPCosmosDevice : public ISimDevice {
public:
    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

    // The frame the treadmill sends for 'text' (code and value), with a two-digit checksum.
    static std::vector<std::uint8_t> Frame(const std::string& text);
    // Byte sum of 'text' mod 100.
    static unsigned Checksum(const std::string& text);

    double m_speedMs = 0;   // belt speed, m/s
    double m_grade = 0;     // %
    int m_pulseSignal = 1;  // 1 when a heart-rate signal is present
    double m_heartRate = 72;

private:
    void OnFrame(const std::string& body, ISimLink& link);

    bool m_inFrame = false;
    std::string m_body;
};
