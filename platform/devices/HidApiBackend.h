// HID devices through hidapi on the host's hidraw nodes.
#pragma once

#include "devices/HidBackend.h"

class CHidApiBackend : public IHidBackend {
public:
    CHidApiBackend();
    ~CHidApiBackend() override;
    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<IHidDevice> Open(const std::string& path) override;

private:
    bool m_ready;
};
