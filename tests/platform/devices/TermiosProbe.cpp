// Kernel termios only: <termios.h> must stay out of this file.
#include "TermiosProbe.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool ProbeTermios(int fd, TermiosProbe& out)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    out.rate = t.c_ospeed;
    out.iflag = t.c_iflag;
    out.oflag = t.c_oflag;
    out.cflag = t.c_cflag;
    out.lflag = t.c_lflag;
    return true;
}
