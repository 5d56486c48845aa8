// Reads a tty's line settings straight from the kernel (termios2), independently of the port code,
// so that tests see what the device really got, rates without a B constant included.
#pragma once

#include <cstdint>

struct TermiosProbe {
    std::uint32_t rate = 0; // output rate in baud
    std::uint32_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
};

// False when 'fd' is not a tty.
bool ProbeTermios(int fd, TermiosProbe& out);
