// A reader of an ergometer that reports its load by itself; the phase data reads the last decoded
// load while a worker thread keeps it current.
#pragma once

#include "core/Object.h"
#include "core/Thread.h"
#include "measure/unit/SerialPort.h"

#include <atomic>
#include <memory>

class CLoadReader : public CObject {
public:
    ~CLoadReader() override;
    CLoadReader(const CLoadReader&) = delete;
    CLoadReader& operator=(const CLoadReader&) = delete;

    virtual BOOL Start() = 0;
    // Ends the worker thread and closes the port; the last load stays.
    virtual BOOL Stop() = 0;
    // The worker thread's handle while it runs, else null.
    virtual HANDLE GetThreadHandle() const;

    // Last decoded load in W, 0 until the first good frame; written by the worker thread only.
    std::atomic<int> m_nLoad{0};

protected:
    CLoadReader() = default;

    std::unique_ptr<CWinThread> m_pThread; // not auto-deleting: Stop joins it
    std::atomic<int> m_bRun{0};
    std::unique_ptr<CSerialPort> m_pPort;
};
