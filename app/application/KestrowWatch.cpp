#include "application/KestrowWatch.h"

#include "ipc/Process.h"

#include <unistd.h>

namespace {
// How often the watch looks whether it is to stop; the program's end waits at most this long.
constexpr unsigned kStepMs = 200;
} // namespace

CKestrowWatch::CKestrowWatch(std::unique_ptr<CProcess> kestrow, std::string hostPath)
    : m_kestrow(std::move(kestrow)), m_hostPath(std::move(hostPath)), m_thread([this] { Run(); })
{
}

CKestrowWatch::~CKestrowWatch()
{
    m_stop = true;
    m_thread.join();
}

void CKestrowWatch::Run()
{
    while (!m_stop) {
        if (m_kestrow->Wait(kStepMs)) {
            unlink(m_hostPath.c_str());
            return;
        }
    }
}
