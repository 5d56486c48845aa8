// A mutex that every process of the user sees under the same name (the measuring card's
// "KelmComMutex" and the reference configuration's "PredictMutex" are shared between programs).
//
// Each name is a small lock file in $XDG_RUNTIME_DIR/vamber/mutex (folder mode 0700, file 0600),
// locked with open-file-description locks (fcntl F_OFD_*):
//   byte 0  write lock: held by the process one of whose threads owns the mutex;
//   byte 1  read lock: held by every process that has the mutex open, so that the mutex "exists"
//           exactly while some process has it open, as on the system we mirror;
//   byte 2  write lock: taken briefly while a process opens or creates the mutex;
//   byte 3  data: 1 while an owner holds it.
// Why lock files rather than robust pthread mutexes in shared memory: a robust mutex belongs to a
// thread, but here ownership moves between the threads of a process (handed to the next waiter)
// while the process keeps the mutex; an OFD lock belongs to the open file, is released by the
// kernel when the process dies however it dies, and needs no shared memory to initialise. A holder
// that died leaves byte 3 at 1 with the lock gone: the next owner gets WAIT_ABANDONED.
// The price: the system gives no wake-up when another process releases, so a waiter looks again
// every few milliseconds while another process holds the mutex (Kernel.h); within the process
// hand-over is immediate.
#pragma once

#include "core/KernelMutex.h"
#include "core/String.h"

#include <string>

class NamedMutex : public KernelMutex {
public:
    // This process's object for the mutex 'name', opening it, or with 'create' creating it when no
    // process has it open. 'existed' tells whether some process had it open. nullptr when it does
    // not exist and 'create' is false, or when its file cannot be used.
    static std::shared_ptr<NamedMutex> Open(const CString& name, bool create, bool* existed);
    ~NamedMutex() override;

    bool ChangesOutside() const override { return Owner() == 0; }

    // Host folder of the lock files.
    static std::string Folder();

protected:
    DWORD TakeFree() override;
    void Free(bool abandoned) override;

private:
    NamedMutex(std::string key, int fd) : m_key(std::move(key)), m_fd(fd) {}
    static void ChildAfterFork();

    std::string m_key;
    int m_fd;
};
