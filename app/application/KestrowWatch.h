// CKestrowWatch: deletes the ECG patient file once the Kestrow that took it has ended, so that the
// patient's personal data stays on disk no longer than needed. The watch belongs to the application:
// when the program ends first, the watch stops and the file stays for the Kestrow still reading it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CProcess;

class CKestrowWatch {
public:
    CKestrowWatch(std::unique_ptr<CProcess> kestrow, std::string hostPath);
    ~CKestrowWatch();
    CKestrowWatch(const CKestrowWatch&) = delete;
    CKestrowWatch& operator=(const CKestrowWatch&) = delete;

private:
    void Run();

    std::unique_ptr<CProcess> m_kestrow;
    const std::string m_hostPath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
