/*
 * Runs the serial load reader's worker thread against a simulated line and checks which loads it
 * decodes and how it starts and stops. Raw bytes sent by the simulated device are decoded on the
 * worker, which hands each load to an observer; the observer fills a locked log that the test
 * thread waits on. A frame is 0x03, the load as low and high byte, and the sum of those three
 * bytes. Start opens the port and starts the thread, and Stop must end both before the port can be
 * used elsewhere.
 */
#include "measure/ergometers/SerialLoadReader.h"

#include "core/Handle.h"

#include "ScriptedDevice.h"
#include "../SimLine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The loads a reader decodes, as they come.
class LoadLog {
public:
    // Called on the reader's worker thread while the test thread may be in Wait, so both take the
    // lock.
    void Add(int load)
    {
        std::lock_guard lock(m_lock);
        m_loads.push_back(load);
        m_changed.notify_all();
    }
    // The loads once there are 'count' of them (what there is when the bound passes first).
    std::vector<int> Wait(size_t count)
    {
        std::unique_lock lock(m_lock);
        // The condition is tested before sleeping, so loads that came before the call are not
        // missed. The result is a copy made under the lock and may hold more than 'count' loads.
        m_changed.wait_for(lock, kSimBound, [&] { return m_loads.size() >= count; });
        return m_loads;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_loads;
};

class SerialLoadReaderTest : public testing::Test {
protected:
    SerialLoadReaderTest() : m_line(std::make_unique<CScriptedDevice>())
    {
        // Set before any test calls Start, so that the first frame is logged too.
        m_reader.SetFrameObserver([this](int load) { m_loads.Add(load); });
    }

    SimLine m_line;
    std::vector<UINT> m_messages;
    // The callback writes to m_messages, which is declared earlier and so exists before the reader
    // does.
    CSerialLoadReader m_reader{kSimPort, 50, [this](UINT id) { m_messages.push_back(id); }};
    LoadLog m_loads;
};

TEST_F(SerialLoadReaderTest, DecodesFramesAndDropsThoseWithABadChecksum)
{
    ASSERT_TRUE(m_reader.Start());
    EXPECT_TRUE(m_reader.GetThreadHandle());
    // 0x2C + 0x01 * 256 = 300, and 0x03 + 0x2C + 0x01 = 0x30 is its checksum. The bad frame sits
    // before a good one to show that decoding goes on after it.
    m_line.Sim().SendRaw({0x03, 0x64, 0x00, 0x67,   // 100 W
                          0x03, 0x2C, 0x01, 0x30,   // 300 W
                          0x03, 0x64, 0x00, 0x68,   // bad checksum
                          0x03, 0xC8, 0x00, 0xCB}); // 200 W
    EXPECT_EQ((std::vector<int>{100, 300, 200}), m_loads.Wait(3));
    // The worker is still running here, so this relies on the reader storing the load before it
    // calls the observer.
    EXPECT_EQ(200, m_reader.m_nLoad);
    EXPECT_TRUE(m_reader.Stop());
    EXPECT_EQ(200, m_reader.m_nLoad) << "the last load survives Stop";
}

TEST_F(SerialLoadReaderTest, StrayBytesCostOnlyTheFramesTheyTouch)
{
    ASSERT_TRUE(m_reader.Start());
    // After the cut frame, 03 03 01 03 fails its checksum, and so does 03 01 03 2C one byte on; 03
    // 2C 01 30 then fits. Throwing away four bytes at the first failure would lose the 300 W
    // frame.
    m_line.Sim().SendRaw({0x55,                      // before the first frame
                          0x03, 0x64, 0x00, 0x67,    // 100 W
                          0x03, 0x03, 0x01,          // a frame cut short
                          0x03, 0x2C, 0x01, 0x30,    // 300 W
                          0x10, 0x20,                // noise
                          0x03, 0x05, 0x00, 0x08});  // 5 W
    EXPECT_EQ((std::vector<int>{100, 300, 5}), m_loads.Wait(3));
    m_reader.Stop();
}

TEST_F(SerialLoadReaderTest, StopJoinsTheThreadAndFreesThePort)
{
    ASSERT_TRUE(m_reader.Start());
    HANDLE thread = nullptr;
    // Stop clears the reader's own handle, so a duplicate is needed to ask about the thread
    // afterwards.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), m_reader.GetThreadHandle(), GetCurrentProcess(), &thread, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_TRUE(m_reader.Stop());
    // A timeout of 0 does not wait: it succeeds only if the thread had ended by the time Stop
    // returned.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0)) << "the worker has ended";
    CloseHandle(thread);
    EXPECT_FALSE(m_reader.GetThreadHandle());
    EXPECT_FALSE(m_reader.Port()->IsOpen());
    CSerialPort other(CSerialLoadReader::Line(kSimPort, 50));
    EXPECT_TRUE(other.Open()) << "the port is free again";
    // Closed again so that the reader can reopen the port below.
    other.Close();
    EXPECT_TRUE(m_messages.empty());

    // And it starts again, keeping the last load until a new frame comes.
    ASSERT_TRUE(m_reader.Start());
    m_line.Sim().SendRaw({0x03, 0x0A, 0x00, 0x0D});
    EXPECT_EQ(std::vector<int>{10}, m_loads.Wait(1));
    EXPECT_TRUE(m_reader.Stop());
}

TEST_F(SerialLoadReaderTest, GoesOnWhileAnotherThreadHoldsTheProgressMutex)
{
    // TRUE makes this thread the owner from the start. A worker that waited for the mutex without
    // limit would deliver no load, and Stop would have no thread to join in time.
    HANDLE progress = CreateMutex(nullptr, TRUE, "THREAD_PROGRESS");
    ASSERT_TRUE(progress);
    ASSERT_TRUE(m_reader.Start());
    m_line.Sim().SendRaw({0x03, 0x64, 0x00, 0x67});
    EXPECT_EQ(std::vector<int>{100}, m_loads.Wait(1));
    EXPECT_TRUE(m_reader.Stop());
    ReleaseMutex(progress);
    CloseHandle(progress);
}

TEST(SerialLoadReaderStartTest, FailsWhenThePortCannotOpen)
{
    CCommPortOverrides table;
    table.Set(int(kSimPort), "/nonexistent/tty");
    CommPorts::SetTable(&table);
    CSerialLoadReader reader(kSimPort, 50);
    EXPECT_FALSE(reader.Start());
    EXPECT_FALSE(reader.GetThreadHandle());
    // Stop succeeds on a reader that never started.
    EXPECT_TRUE(reader.Stop());
    // The table is a local variable, so it must be taken out before the test returns.
    CommPorts::SetTable(nullptr);
}

TEST(SerialLoadReaderStartTest, TheLineIs1200Bd8E2WithParityChecked)
{
    // Port and read timeout are passed through from the arguments; the other settings belong to
    // the line itself.
    SerialPortSettings line = CSerialLoadReader::Line(3, 150);
    EXPECT_EQ(DWORD(3), line.port);
    EXPECT_EQ(DWORD(150), line.readTimeout);
    EXPECT_EQ(DWORD(1200), line.baudRate);
    EXPECT_EQ(8, line.byteSize);
    EXPECT_EQ(EVENPARITY, line.parity);
    EXPECT_EQ(TWOSTOPBITS, line.stopBits);
    EXPECT_EQ(1, line.parityCheck);
}

} // namespace
