// The measuring card on simulated ports: card models at records 1 and 2 (0x2A4, 0x2A8), a parallel
// port at record 5 (0x378), the three-port card at record 3 (0x2AC) with latched ports only; the
// records built and record 1 active.
#pragma once

#include "SimMeasuringCard.h"
#include "devices/KelmCom.h"

#include <gtest/gtest.h>

class CardTest : public testing::Test {
protected:
    CardTest()
    {
        PortIo::SetBackend(&io);
        io.Allow(0x2A0, 16);
        KelmComInit();
        KelmComSwitchPort(1);
    }
    ~CardTest() override { PortIo::SetBackend(nullptr); }

    // The last byte written to 'port', 0xFF when none.
    BYTE LastWrite(WORD port) const { return card1.Latched(port); }

    CSimPortIo io;
    CSimMeasuringCard card1{io, CSimMeasuringCard::Kind::Card, 0x2A4};
    CSimMeasuringCard card2{io, CSimMeasuringCard::Kind::Card, 0x2A8};
    CSimMeasuringCard parallel{io, CSimMeasuringCard::Kind::Parallel, 0x378};
};
