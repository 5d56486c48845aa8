// While alive, the calling thread, and the threads it starts meanwhile, are held to the files'
// modes even when the tests run as root: the capabilities that pass over them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) leave the thread's effective set and come back at the end. A folder made
// read-only then refuses the program as it refuses any user. Threads started before keep theirs.
#pragma once

class FileModesBind {
public:
    FileModesBind();
    ~FileModesBind();
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;

private:
    unsigned m_effective[2] = {};
    bool m_changed = false;
};
