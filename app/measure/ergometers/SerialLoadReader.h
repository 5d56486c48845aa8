// The load reader of an ergometer that sends its load in four-byte frames on a serial line:
// 0x03, load low byte, load high byte, (0x03 + low + high) mod 256; 1200 Bd, 8E2.
#pragma once

#include "measure/ergometers/LoadReader.h"

#include <functional>

// The frames of that line, byte by byte: a frame is recognised by its start byte and checksum
// wherever it begins, so a lost or stray byte costs at most the frames it touched.
class CLoadFrameDecoder {
public:
    // Takes one received byte; TRUE when it ends a good frame, whose load (W) goes to 'load'.
    bool Take(BYTE byte, int& load);
    void Reset() { m_windowSize = 0; }

private:
    BYTE m_window[4] = {};
    int m_windowSize = 0;
};

class CSerialLoadReader : public CLoadReader {
public:
    // The line of a load-reporting ergometer on 'port' ("Connection\EffortDev" "COM") with the read
    // time-out 'timeout' (its "Timeout").
    static SerialPortSettings Line(DWORD port, DWORD timeout);

    // 'showMessage' shows a message box of the given string (16001 when the worker does not end).
    CSerialLoadReader(DWORD port, DWORD timeout, std::function<void(UINT id)> showMessage = {});
    ~CSerialLoadReader() override;

    // Opens the port and starts the worker; FALSE when either fails. TRUE at once when it runs.
    BOOL Start() override;
    // Waits for the worker (three waits of 5 s, message 16001 after each that times out; then the
    // port is closed under it, which ends its read) and closes the port.
    BOOL Stop() override;

    CSerialPort* Port() const { return m_pPort.get(); }
    // Called on the worker thread with every load decoded; set it before Start.
    void SetFrameObserver(std::function<void(int load)> observer) { m_observer = std::move(observer); }

    static constexpr UINT IDS_THREAD_FINISH_FAILED = 16001; // "Auxiliary thread finish failed."

private:
    static UINT Run(LPVOID reader);
    // Stop, with or without the messages about a worker that is slow to end.
    BOOL StopWorker(bool tellUser);
    void ReadOnce();
    std::function<void(UINT id)> m_showMessage;
    std::function<void(int load)> m_observer;
    CLoadFrameDecoder m_decoder;
};
