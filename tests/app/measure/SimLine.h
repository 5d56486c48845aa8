// A simulated device behind a pseudo-terminal that the system's port "COMn" names, for the tests of
// the serial port, the ergometer drivers and the load reader.
#pragma once

#include "devices/CommPortTable.h"

#include "SimCatalog.h"
#include "SimHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

constexpr DWORD kSimPort = 5;
constexpr auto kSimBound = std::chrono::seconds(20);

class SimLine {
public:
    explicit SimLine(std::unique_ptr<ISimDevice> device, DWORD port = kSimPort) : m_sim(std::move(device))
    {
        m_sim.Start();
        m_table.Set(int(port), m_sim.SlavePath());
        CommPorts::SetTable(&m_table);
    }
    explicit SimLine(const std::string& name, DWORD port = kSimPort) : SimLine(Make(name), port) {}
    ~SimLine()
    {
        CommPorts::SetTable(nullptr);
        m_sim.Stop();
    }

    CSimHost& Sim() { return m_sim; }
    CCommPortOverrides& Table() { return m_table; }
    size_t ReceivedTotal() { return m_sim.Log().ReceivedTotal(); }
    // What the device received from byte 'from' on, once it has 'count' bytes from there.
    std::string Received(size_t from, size_t count)
    {
        EXPECT_TRUE(m_sim.Log().WaitReceived(from + count, kSimBound)) << "the device did not get " << count << " bytes";
        std::vector<std::uint8_t> all = m_sim.Log().Received();
        return from < all.size() ? std::string(all.begin() + long(from), all.end()) : std::string();
    }

private:
    static std::unique_ptr<ISimDevice> Make(const std::string& name)
    {
        std::string error;
        auto device = SimCatalog::Make(name, SimOptions{}, error);
        EXPECT_TRUE(device) << error;
        return device;
    }

    CSimHost m_sim;
    CCommPortOverrides m_table;
};
