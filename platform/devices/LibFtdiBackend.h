// FTDI devices through libftdi1 (and libusb) on the host's USB bus.
#pragma once

#include "devices/FtdiBackend.h"

class CLibFtdiBackend : public IFtdiBackend {
public:
    bool List(std::vector<FtdiDeviceInfo>& devices) override;
    std::unique_ptr<IFtdiDevice> OpenByDescription(const std::string& description) override;
};
