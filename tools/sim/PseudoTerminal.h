// A pseudo-terminal whose master side a simulator owns; the program under test opens the slave path
// as its serial port. The simulator also keeps the slave open itself, so that the master never sees
// a hang-up while the program closes and reopens its port.
#pragma once

#include <string>

class CPseudoTerminal {
public:
    // Opens a new pair in raw mode; throws std::system_error when the host has no pseudo-terminals.
    CPseudoTerminal();
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    int Master() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slaveHolder = -1;
    std::string m_slavePath;
};
