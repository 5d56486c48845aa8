/*
 * Clears two capability bits for the object's lifetime through raw system calls, which act on the
 * calling thread.
 */
#include "support/FileModesBind.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned Overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool Get(__user_cap_data_struct (&data)[2])
{
    // Version 3 of the interface splits the capabilities over two 32-bit words, hence the array of
    // two; pid 0 means the caller.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool Set(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

FileModesBind::FileModesBind()
{
    __user_cap_data_struct data[2] = {};
    if (!Get(data) || !(data[0].effective & Overrides))
        return; // an ordinary user is held to the modes already
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // Only the effective set shrinks. The permitted set keeps both bits, without which the
    // destructor could not raise them again.
    data[0].effective &= ~Overrides;
    m_changed = Set(data);
}

FileModesBind::~FileModesBind()
{
    __user_cap_data_struct data[2] = {};
    if (!m_changed || !Get(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    Set(data);
}
