/*
 * Keeps the current load up to date from a serial line: a worker thread reads one byte per pass,
 * feeds it to the frame decoder and stores each decoded load in the atomic m_nLoad before calling
 * the observer. Start opens the port before the thread exists; StopWorker clears m_bRun, waits for
 * the thread and only then frees it. The decoder is not locked, so it may be reset only while no
 * worker runs.
 */
#include "measure/ergometers/SerialLoadReader.h"

#include "measure/unit/ProgressTurn.h"

#include "core/Handle.h"

#include <algorithm>

namespace {

constexpr BYTE kStart = 0x03;
constexpr DWORD kMutexWait = 200;
constexpr DWORD kStopWait = 5000;
constexpr int kStopWaits = 3;

} // namespace

SerialPortSettings CSerialLoadReader::Line(DWORD port, DWORD timeout)
{
    SerialPortSettings line;
    line.port = port;
    line.readTimeout = timeout;
    line.baudRate = CBR_1200;
    line.parityCheck = 1;
    line.byteSize = 8;
    line.parity = EVENPARITY;
    line.stopBits = TWOSTOPBITS;
    return line;
}

CSerialLoadReader::CSerialLoadReader(DWORD port, DWORD timeout, std::function<void(UINT id)> showMessage)
    : m_showMessage(std::move(showMessage))
{
    m_pPort = std::make_unique<CSerialPort>(Line(port, timeout));
}

// The worker uses the decoder and the observer of this object, so it must have ended before the
// members are destroyed.
CSerialLoadReader::~CSerialLoadReader()
{
    StopWorker(false); // no message box from a destructor
}

BOOL CSerialLoadReader::Start()
{
    if (m_pThread)
        return TRUE;
    // Set before the worker is resumed, or Run could find 0 and end at once.
    m_bRun = 1;
    if (!m_pPort->Open()) {
        m_bRun = 0;
        return FALSE;
    }
    // Bytes left from an earlier run must not combine with new ones into a frame.
    m_decoder.Reset();
    // Created suspended so that auto-delete is off before the worker can end; otherwise the thread
    // object could delete itself and leave m_pThread dangling.
    CWinThread* thread = AfxBeginThread(Run, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        m_bRun = 0;
        m_pPort->Close();
        return FALSE;
    }
    thread->m_bAutoDelete = FALSE;
    m_pThread.reset(thread);
    thread->ResumeThread();
    return TRUE;
}

BOOL CSerialLoadReader::Stop()
{
    return StopWorker(true);
}

BOOL CSerialLoadReader::StopWorker(bool tellUser)
{
    m_bRun = 0;
    BOOL ended = TRUE;
    if (m_pThread) {
        ended = FALSE;
        for (int i = 0; i < kStopWaits && !ended; ++i) {
            ended = WaitForSingleObject(m_pThread->m_hThread, kStopWait) == WAIT_OBJECT_0;
            if (!ended && tellUser && m_showMessage)
                m_showMessage(IDS_THREAD_FINISH_FAILED);
        }
        if (!ended) {
            // The worker is stuck in a read: closing the port ends it.
            m_pPort->Close();
            WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        }
        m_pThread.reset();
    }
    m_pPort->Close();
    // FALSE means that the waits ran out and the port had to be closed early; the worker has ended
    // in either case.
    return ended;
}

UINT CSerialLoadReader::Run(LPVOID reader)
{
    auto* self = static_cast<CSerialLoadReader*>(reader);
    while (self->m_bRun)
        self->ReadOnce();
    return 0;
}

void CSerialLoadReader::ReadOnce()
{
    CProgressTurn turn(kMutexWait); // one pass at a time among the test's device threads
    BYTE byte = 0;
    DWORD got = 0;
    int load = 0;
    // A read without a byte leaves the decoder as it was and ends the pass, so Run gets to test
    // m_bRun again.
    if (m_pPort->Read(&byte, 1, &got) && got == 1 && m_decoder.Take(byte, load)) {
        m_nLoad = load;
        if (m_observer)
            m_observer(load);
    }
}

// Slides a four-byte window over the input. 03 2C 01 30 gives 1 * 256 + 44 = 300 W. With a stray
// 55 in front, the window 55 03 2C 01 fails, and the next byte pushes the 55 out and completes the
// frame.
bool CLoadFrameDecoder::Take(BYTE byte, int& load)
{
    if (m_windowSize == 4) {
        std::copy(m_window + 1, m_window + 4, m_window);
        m_windowSize = 3;
    }
    m_window[m_windowSize++] = byte;
    if (m_windowSize < 4 || m_window[0] != kStart)
        return false;
    const BYTE low = m_window[1];
    const BYTE high = m_window[2];
    // The sum is computed as int, so the cast is needed to wrap it: 03 + FF + 00 is 0x102 and must
    // match 02.
    if (BYTE(kStart + low + high) != m_window[3])
        return false;
    load = high * 256 + low;
    // Emptied so that no byte of a good frame can count towards the next one.
    m_windowSize = 0;
    return true;
}
