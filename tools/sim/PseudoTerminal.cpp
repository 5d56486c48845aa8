/*
 * Opens a pseudo-terminal pair, puts the slave in raw mode and holds both descriptors until
 * destruction. The constructor closes what it opened before it throws, since no destructor runs
 * for an object whose constructor failed.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}
} // namespace

CPseudoTerminal::CPseudoTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        Fail("posix_openpt");
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        // close may overwrite errno, so it is saved here for Fail to report the original error.
        int err = errno;
        ::close(m_master);
        errno = err;
        Fail("pseudo-terminal set-up");
    }
    m_slavePath = name;
    m_slaveHolder = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slaveHolder < 0) {
        int err = errno;
        ::close(m_master);
        errno = err;
        Fail("open pseudo-terminal slave");
    }
    // Raw from the start: a fresh slave echoes and edits lines, which would turn the program's
    // requests into false answers.
    termios t{};
    tcgetattr(m_slaveHolder, &t);
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(m_slaveHolder, TCSANOW, &t);
    // The other flags are kept; reads and writes on the master now fail with EAGAIN instead of
    // blocking.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

CPseudoTerminal::~CPseudoTerminal()
{
    ::close(m_slaveHolder);
    ::close(m_master);
}
