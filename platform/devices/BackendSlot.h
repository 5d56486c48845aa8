// Where a device family's backend is installed: the one a test or tool installs, else the host's,
// made on first use.
#pragma once

#include <atomic>

template <typename Interface, typename Host>
class CBackendSlot {
public:
    Interface& Get()
    {
        if (Interface* installed = m_installed.load())
            return *installed;
        static Host host;
        return host;
    }
    void Set(Interface* backend) { m_installed = backend; }

private:
    std::atomic<Interface*> m_installed{nullptr};
};
