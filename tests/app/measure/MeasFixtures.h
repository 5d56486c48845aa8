// The measuring card on simulated ports with a measurement unit behind record 1 (0x2A4), and the
// stabilisation sensor module behind a pseudo-terminal; each with an application object whose
// settings the code reads.
#pragma once

#include "application/VamberApp.h"

#include "SimCardMeasUnit.h"
#include "SimLine.h"
#include "StabilSensorDevice.h"
#include "devices/KelmCom.h"
#include "devices/SimPortIo.h"

#include <gtest/gtest.h>

class MeasCardTest : public testing::Test {
protected:
    MeasCardTest()
    {
        PortIo::SetBackend(&io);
        io.Allow(0x2A0, 16);
        KelmComInit();
        KelmComSwitchPort(1);
    }
    ~MeasCardTest() override { PortIo::SetBackend(nullptr); }

    CVamberApp app;
    CSimPortIo io;
    CSimMeasuringCard card{io, CSimMeasuringCard::Kind::Card, 0x2A4};
    CSimCardMeasUnit unit{card};
};

class SensorLineTest : public testing::Test {
protected:
    SensorLineTest() : line(std::make_unique<CStabilSensorDevice>())
    {
        app.m_nTimeout = 200;
    }

    CStabilSensorDevice& Sensor() { return static_cast<CStabilSensorDevice&>(line.Sim().Device()); }

    CVamberApp app;
    SimLine line;
};
