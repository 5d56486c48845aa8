// A CUPS scheduler of the test's own: its configuration, spool and socket in a temporary folder,
// one queue "VamberPDF" that takes PDF jobs and discards them, so the print path of the program
// is exercised as on a workstation with a printer, without touching the machine's printers.
// The process's CUPS client (and Qt's print support on it) is pointed at its socket while it runs.
#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/types.h>

class PrivateCups {
public:
    static constexpr const char* kQueue = "VamberPDF";

    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the scheduler runs and answers; otherwise why not.
    const std::string& error() const { return m_error; }
    // The scheduler's log, for a failing test's message.
    std::string Log() const;

private:
    TempDir m_dir{"vamber-cups"};
    pid_t m_pid = -1;
    std::string m_error;
};
