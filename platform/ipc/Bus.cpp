/*
 * Carries window messages between threads of one program and between programs over Unix sockets. A
 * detached reader thread accepts connections, cuts their bytes into frames and queues the
 * messages; the interface thread takes them out in DispatchPending, or while it waits in Send, and
 * hands them to the sink. Requests travel only on connections the sender opened, and replies come
 * back on the same connection. A sender waits on a Pending until it is answered, its connection
 * drops or its deadline passes. SetMessageSink must be called on the thread that dispatches.
 */
#include "ipc/Bus.h"

#include "ipc/AtomTable.h"
#include "ipc/BusFrame.h"
#include "ipc/PeerCredentials.h"
#include "ipc/RuntimeDir.h"

#include "core/Handle.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A program whose interface thread stops dispatching must not make us hold unbounded data.
constexpr size_t kMaxQueued = 10000;
// 64 shifted left by 20 is 67,108,864 bytes. Only payloads count towards it, so kMaxQueued is what
// bounds messages without one.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// A peer that stops reading its socket (a stopped process) gets dropped after this long.
constexpr int kWriteTimeoutMs = 5000;

// The outcome of one sent message, guarded by State::mutex. Done without delivered means failure.
// It is shared by pointer, so an answer that comes after the sender gave up still writes to live
// memory.
struct Pending {
    bool done = false;
    bool delivered = false;
    LRESULT result = 0;
};

// One socket to another program, used in one direction for requests. The descriptor closes with
// the last shared pointer, so its number cannot be reused while the reader or a queued reply still
// refers to it.
struct Connection {
    int fd = -1;
    pid_t peer = 0;
    bool outgoing = false;
    // Held for a whole frame, since bytes of two frames mixed together could not be separated by
    // the peer.
    std::mutex writeMutex;
    std::atomic<bool> closed{false};
    std::string in; // reader thread only
    // The number of bytes at the front of 'in' that belong to frames already handled.
    size_t consumed = 0;

    ~Connection()
    {
        if (fd >= 0)
            close(fd);
    }

    // Sends everything or fails for good. The socket's send time-out makes a blocked send return
    // an error, which ends the connection.
    bool Write(const std::string& bytes)
    {
        std::lock_guard lock(writeMutex);
        if (closed)
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by
            // default end this program.
            ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Half a frame may have gone out: the connection is no longer usable.
                closed = true;
                // Shutdown wakes the reader's poll, which then drops the connection. The
                // descriptor stays open for others that hold it.
                shutdown(fd, SHUT_RDWR);
                return false;
            }
            done += size_t(n);
        }
        return true;
    }
};

// A queued message, from this program or another. A sent one has either replyTo or localReply set,
// and a posted one has neither, so nobody is answered.
struct Incoming {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ULONG_PTR dwData = 0;
    std::string payload;
    bool sent = false;
    pid_t sender = 0;
    std::shared_ptr<Connection> replyTo; // a sent message from another program
    ULONGLONG id = 0;
    std::shared_ptr<Pending> localReply; // a sent message from another thread of this program
};

// The process whose message this thread is handling, or 0 outside a delivery.
thread_local pid_t tlsSender = 0;

// What another program may send or post to a window of this one: its own messages (registered or
// private) and the few system messages that programs send each other. A system message whose
// parameter is a pointer (a text, a notification, a device context, a font) would be taken for an
// address in this program, and the end of the session is the program's own to tell its windows;
// only WM_COPYDATA carries data across, copied by the bus.
bool TakenFromOtherPrograms(UINT message)
{
    if (message >= WM_USER)
        return true;
    switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_COPYDATA:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        return true;
    default:
        return false;
    }
}

void SetTimeout(int fd)
{
    // 5000 ms becomes 5 seconds and 0 microseconds.
    timeval tv{kWriteTimeoutMs / 1000, (kWriteTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SocketAddress(pid_t pid, sockaddr_un& addr)
{
    std::string path = RuntimeDir::ProcessFile(pid, ".sock");
    addr = {};
    addr.sun_family = AF_UNIX;
    // The terminating null needs a byte too: in Linux's 108-byte field the longest path that fits
    // has 107 characters.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

// The bus's shared state. In this code 'mutex', 'sinkMutex' and a connection's write lock are
// taken one after another and never nested, and neither a window handler nor a socket write runs
// under 'mutex'. Keeping to that avoids deadlocks between the reader and the senders.
struct CBus::State {
    bool open = false;
    int listenFd = -1;
    int wakeFd = -1;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Incoming> queue;
    // The sum of the payload sizes in 'queue'; code that removes a message must subtract its size.
    size_t queuedBytes = 0;
    std::set<DWORD> own;
    std::set<DWORD> children; // own handles of child windows, from the table's child blocks
    std::map<pid_t, std::shared_ptr<Connection>> outgoing;
    std::vector<std::shared_ptr<Connection>> connections;
    // Waits for other programs' replies by frame id, with the connection the reply must come on.
    // That pointer is only compared, never followed.
    std::map<ULONGLONG, std::pair<std::shared_ptr<Pending>, Connection*>> pending;
    // Starts at 1 because Wait takes id 0 to mean that there is no entry in 'pending'.
    ULONGLONG nextId = 1;
    std::thread::id interfaceThread;
    DWORD interfaceThreadId = 0; // the same thread, as the kernel's waits know it

    std::mutex sinkMutex;
    IMessageSink* sink = nullptr;
    std::atomic<DWORD> sendBound{30000};
    // Which other programs may give commands; null: every program (guarded by 'mutex').
    std::shared_ptr<const std::function<bool(pid_t)>> commandSenders;

    void Open();
    void Run();
    void Accept();
    bool ReadFrom(const std::shared_ptr<Connection>& conn);
    bool Handle(const std::shared_ptr<Connection>& conn, BusFrame& frame);
    void Drop(const std::shared_ptr<Connection>& conn);
    void AddConnection(const std::shared_ptr<Connection>& conn);
    std::shared_ptr<Connection> Connect(pid_t pid);
    bool Enqueue(Incoming&& message);
    void Wake();
    bool IsOwn(DWORD handle, HWND* full);
    bool OnInterfaceThread();
    void Deliver(Incoming& message);
    bool Wait(const std::shared_ptr<Pending>& pending, ULONGLONG id, SteadyClock::time_point deadline, bool dispatch,
              LRESULT* result);
    bool PostTo(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam);
};

// Any failure throws before 'open' is set, and the public calls that need the bus test that flag.
void CBus::State::Open()
{
    if (!WindowTable::EnsurePresent())
        throw std::runtime_error("cannot take the presence lock");
    sockaddr_un addr;
    if (!SocketAddress(getpid(), addr))
        throw std::runtime_error("runtime folder path too long for a socket");
    // Our presence lock is held: a socket file with our process id is a dead program's leftover.
    unlink(addr.sun_path);
    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The mode is restricted before listen, so no connection can be made while the socket file
    // still has its default permissions.
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(addr.sun_path, 0600) != 0 || listen(listenFd, 64) != 0)
        throw std::runtime_error(std::string("cannot open the bus endpoint: ") + std::strerror(errno));
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        throw std::runtime_error("cannot create the bus's wake-up descriptor");
    // The thread uses this object without owning it, which works because the bus is never
    // destroyed.
    std::thread([this] { Run(); }).detach();
    std::atexit([] {
        // Leave no socket, presence file or window of ours behind on a normal exit.
        unlink(RuntimeDir::ProcessFile(getpid(), ".sock").c_str());
        WindowTable::ReleaseProcess();
        unlink(RuntimeDir::ProcessFile(getpid(), ".lock").c_str());
    });
    open = true;
}

// The reader thread's loop. Slot 0 is the wake-up descriptor, slot 1 the listening socket, and
// watched[i] is at i + 2, so the first connection is in slot 2.
void CBus::State::Run()
{
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Connection>> watched;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            // The copy lets poll run without the lock, and its shared pointers keep the
            // descriptors open meanwhile.
            watched = connections;
        }
        fds.assign({{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}});
        for (const auto& c : watched)
            fds.push_back({c->fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("session bus: poll");
            return;
        }
        if (fds[0].revents) {
            // Reading resets the counter; otherwise poll would return at once in every later
            // round. Several wake-ups merge into one.
            eventfd_t value;
            eventfd_read(wakeFd, &value);
        }
        if (fds[1].revents & POLLIN)
            Accept();
        // Any event counts, including hang-up and error, because the read then fails and leads to
        // the drop.
        for (size_t i = 0; i < watched.size(); ++i)
            if (fds[i + 2].revents && !ReadFrom(watched[i]))
                Drop(watched[i]);
    }
}

void CBus::State::Accept()
{
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // The process id comes from the socket's credentials, not from a frame, and later becomes the
    // sender of the messages received here.
    std::optional<pid_t> peer = PeerCredentials::Verify(fd, geteuid());
    if (!peer) {
        close(fd);
        return;
    }
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->peer = *peer;
    SetTimeout(fd);
    AddConnection(conn);
}

void CBus::State::AddConnection(const std::shared_ptr<Connection>& conn)
{
    {
        std::lock_guard lock(mutex);
        connections.push_back(conn);
    }
    // The reader may be blocked in poll with the old list. Without this, replies on a connection
    // opened by another thread could go unread until something else woke it.
    eventfd_write(wakeFd, 1);
}

// Drains the socket and handles the complete frames. False tells Run to drop the connection. If
// one and a half frames arrive, the first is handled and the half stays in 'in' for the next call.
bool CBus::State::ReadFrom(const std::shared_ptr<Connection>& conn)
{
    char buffer[65536];
    for (;;) {
        // The socket itself is blocking, as Write needs, so this one call asks not to wait.
        ssize_t n = recv(conn->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means the peer closed its end.
        if (n <= 0)
            return false;
        conn->in.append(buffer, size_t(n));
        for (;;) {
            std::string_view rest(conn->in);
            rest.remove_prefix(conn->consumed);
            if (rest.size() < BusFrame::kPrefix)
                break;
            std::optional<size_t> length = BusFrame::BodyLength(rest.substr(0, BusFrame::kPrefix));
            // After a bad prefix there is no way to find where the next frame starts.
            if (!length)
                return false;
            if (rest.size() < BusFrame::kPrefix + *length)
                break;
            std::optional<BusFrame> frame = BusFrame::Decode(rest.substr(BusFrame::kPrefix, *length));
            if (!frame || !Handle(conn, *frame))
                return false;
            conn->consumed += BusFrame::kPrefix + *length;
        }
        // Erasing once per chunk avoids moving the remaining bytes after each small frame.
        conn->in.erase(0, conn->consumed);
        conn->consumed = 0;
    }
    return true;
}

// False means the peer broke the protocol and costs it the connection. A message that is merely
// refused returns true, so the connection goes on.
bool CBus::State::Handle(const std::shared_ptr<Connection>& conn, BusFrame& frame)
{
    if (frame.kind == BusFrame::Reply) {
        // Replies are expected only where this program sends its requests.
        if (!conn->outgoing)
            return false;
        std::lock_guard lock(mutex);
        auto it = pending.find(frame.id);
        // A reply that comes after its sender gave up is dropped.
        if (it != pending.end() && it->second.second == conn.get()) {
            it->second.first->done = true;
            it->second.first->delivered = frame.status == BusFrame::Delivered;
            it->second.first->result = LRESULT(frame.lParam);
            pending.erase(it);
            changed.notify_all();
        }
        return true;
    }
    // The reverse rule: requests are accepted only on connections that the other program opened.
    if (conn->outgoing)
        return false;
    bool sent = frame.kind == BusFrame::Send;
    // A payload and dwData belong to WM_COPYDATA alone.
    if (frame.message != WM_COPYDATA && (!frame.payload.empty() || frame.dwData != 0))
        return false;
    Incoming message;
    bool accepted = false;
    {
        // IsOwn also fills in the full handle, since the frame may name the window by its low 16
        // bits only.
        std::lock_guard lock(mutex);
        // A program's child windows are its own business: other programs reach its top-level ones.
        if (IsOwn(frame.target, &message.hwnd) && !children.count(HandleValue(message.hwnd)) &&
            TakenFromOtherPrograms(frame.message) && (sent || frame.message != WM_COPYDATA)) {
            message.message = frame.message;
            message.wParam = WPARAM(frame.wParam);
            message.lParam = LPARAM(frame.lParam);
            message.dwData = ULONG_PTR(frame.dwData);
            message.payload = std::move(frame.payload);
            message.sent = sent;
            message.sender = conn->peer;
            message.id = frame.id;
            if (sent)
                message.replyTo = conn;
            accepted = true;
        }
    }
    if (accepted && Enqueue(std::move(message)))
        return true;
    // A full queue is answered like a missing window. A refused post is dropped silently because
    // nobody waits for it.
    if (sent) {
        BusFrame reply;
        reply.kind = BusFrame::Reply;
        reply.id = frame.id;
        reply.status = BusFrame::NoWindow;
        conn->Write(reply.Encode());
    }
    return true;
}

void CBus::State::Drop(const std::shared_ptr<Connection>& conn)
{
    {
        // Waits for a write in progress to end; later writers find 'closed' set and fail.
        std::lock_guard writeLock(conn->writeMutex);
        conn->closed = true;
        shutdown(conn->fd, SHUT_RDWR);
    }
    std::lock_guard lock(mutex);
    std::erase(connections, conn);
    // The same process may also have an incoming connection or a newer outgoing one, so the entry
    // goes only if it is this very connection.
    if (auto it = outgoing.find(conn->peer); it != outgoing.end() && it->second == conn)
        outgoing.erase(it);
    // Senders waiting on a program that went away learn it at once.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.second == conn.get()) {
            // 'delivered' stays false, so the waiting Send fails without using up its time.
            it->second.first->done = true;
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    changed.notify_all();
}

// Returns the one live connection for requests to 'pid', opening it if needed. The socket calls
// run without the lock, since connecting may block.
std::shared_ptr<Connection> CBus::State::Connect(pid_t pid)
{
    {
        std::lock_guard lock(mutex);
        if (auto it = outgoing.find(pid); it != outgoing.end() && !it->second->closed)
            return it->second;
    }
    sockaddr_un addr;
    if (!SocketAddress(pid, addr))
        return nullptr;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;
    conn->peer = pid;
    conn->outgoing = true;
    // The process that answers must be the one asked for. On failure, releasing the connection
    // object closes the socket.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || PeerCredentials::Verify(fd, geteuid()) != pid)
        return nullptr;
    SetTimeout(fd);
    {
        std::lock_guard lock(mutex);
        // Two threads may connect at once; all use the first connection, which keeps posts in order.
        if (auto it = outgoing.find(pid); it != outgoing.end() && !it->second->closed)
            return it->second;
        outgoing[pid] = conn;
    }
    // The reader has to watch this socket too, because replies arrive on it.
    AddConnection(conn);
    return conn;
}

bool CBus::State::Enqueue(Incoming&& message)
{
    DWORD target;
    {
        std::lock_guard lock(mutex);
        // With 60 MiB waiting, a payload of 5 MiB is refused, while one of 4 MiB just fits.
        if (queue.size() >= kMaxQueued || queuedBytes + message.payload.size() > kMaxQueuedBytes)
            return false;
        // The size must be added before the move, which takes the payload out of 'message'.
        queuedBytes += message.payload.size();
        queue.push_back(std::move(message));
        // The interface thread may be in Wait, where it has to see a newly sent message.
        changed.notify_all();
        target = interfaceThreadId;
    }
    Wake();
    // The interface thread may be blocked in a wait on a kernel object (a worker's end, an event):
    // the wait runs its dispatcher, so a worker that posts or sends to it and then signals cannot
    // deadlock with it.
    if (target)
        Kernel::AlertThread(target);
    return true;
}

void CBus::State::Wake()
{
    std::lock_guard lock(sinkMutex);
    if (sink)
        sink->Wake();
}

bool CBus::State::IsOwn(DWORD handle, HWND* full)
{
    // A value with zero upper bits matches on the low 16: 0x0034 finds 0x00120034 and 'full'
    // receives the latter. Without a match 'full' is left alone.
    for (DWORD h : own)
        if ((handle >> 16) == 0 ? (h & 0xFFFF) == handle : h == handle) {
            if (full)
                *full = HandleFromValue(h);
            return true;
        }
    return false;
}

bool CBus::State::OnInterfaceThread()
{
    std::lock_guard lock(mutex);
    // Until SetMessageSink runs, the stored id is that of no thread, so the answer is false
    // everywhere.
    return interfaceThread == std::this_thread::get_id();
}

// Hands one message to the sink and answers its sender. The handler runs without locks, so it may
// post, send or create windows itself.
void CBus::State::Deliver(Incoming& m)
{
    bool delivered = false;
    LRESULT result = 0;
    bool exists;
    std::shared_ptr<const std::function<bool(pid_t)>> senders;
    {
        std::lock_guard lock(mutex);
        // The window may have been destroyed while the message was queued.
        exists = IsOwn(HandleValue(m.hwnd), nullptr);
        // The shared copy keeps the function alive if SetCommandSenders replaces it during the
        // call.
        senders = commandSenders;
    }
    // A command of another program that this one does not take from it is not delivered.
    const bool command = m.message == WM_COMMAND || m.message == WM_SYSCOMMAND;
    if (command && m.sender != getpid() && senders && !(*senders)(m.sender))
        exists = false;
    if (exists && sink) {
        // The structure points into this message's payload, so a handler must copy what it wants
        // to keep.
        COPYDATASTRUCT data{m.dwData, DWORD(m.payload.size()), m.payload.empty() ? nullptr : m.payload.data()};
        LPARAM lParam = m.message == WM_COPYDATA ? reinterpret_cast<LPARAM>(&data) : m.lParam;
        // Deliveries nest when a handler sends or dispatches, so the outer sender is put back
        // afterwards.
        pid_t outer = tlsSender;
        tlsSender = m.sender;
        result = sink->Deliver(m.hwnd, m.message, m.wParam, lParam);
        tlsSender = outer;
        delivered = true;
    }
    // An undelivered message is answered as well, so its sender does not wait until the deadline.
    if (m.localReply) {
        std::lock_guard lock(mutex);
        m.localReply->done = true;
        m.localReply->delivered = delivered;
        m.localReply->result = result;
        changed.notify_all();
    } else if (m.replyTo) {
        BusFrame reply;
        reply.kind = BusFrame::Reply;
        reply.id = m.id;
        reply.status = delivered ? BusFrame::Delivered : BusFrame::NoWindow;
        reply.lParam = result;
        m.replyTo->Write(reply.Encode());
    }
}

// Waits until the message is answered or the deadline passes; true only if it was delivered. With
// 'dispatch' the thread handles sent messages meanwhile, so two programs whose interface threads
// send to each other do not block each other. Posted messages stay queued.
bool CBus::State::Wait(const std::shared_ptr<Pending>& p, ULONGLONG id, SteadyClock::time_point deadline, bool dispatch,
                       LRESULT* result)
{
    std::unique_lock lock(mutex);
    while (!p->done) {
        if (dispatch) {
            auto it = std::find_if(queue.begin(), queue.end(), [](const Incoming& m) { return m.sent; });
            if (it != queue.end()) {
                Incoming m = std::move(*it);
                // Removed before the lock is released, so a nested Wait or dispatch cannot take
                // the same message.
                queue.erase(it);
                queuedBytes -= m.payload.size();
                lock.unlock();
                Deliver(m);
                lock.lock();
                continue;
            }
        }
        // The deadline is a fixed point in time, so wake-ups meant for other waiters do not extend
        // it.
        if (changed.wait_until(lock, deadline) == std::cv_status::timeout && !p->done)
            break;
    }
    // After a time-out this makes Handle ignore the late reply. Erasing an id that is already gone
    // does nothing.
    if (id)
        pending.erase(id);
    if (p->done && p->delivered && result)
        *result = p->result;
    return p->done && p->delivered;
}

// For another program, true means that the frame was written to the socket, not that a window
// received it.
bool CBus::State::PostTo(const WindowEntry& target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (target.pid == getpid()) {
        Incoming m;
        m.hwnd = target.hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.sender = getpid();
        return Enqueue(std::move(m));
    }
    std::shared_ptr<Connection> conn = Connect(target.pid);
    if (!conn)
        return false;
    BusFrame frame;
    frame.kind = BusFrame::Post;
    frame.target = HandleValue(target.hwnd);
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return conn->Write(frame.Encode());
}

CBus& CBus::Instance()
{
    // Never destroyed: the reader thread runs until the program ends.
    static CBus* bus = new CBus;
    return *bus;
}

// A failure leaves a closed bus instead of ending the program: creating windows gives null, and
// posting and sending fail.
CBus::CBus() : m_state(new State)
{
    try {
        m_state->Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "session bus closed: %s\n", e.what());
    }
}

bool CBus::IsOpen() const
{
    return m_state->open;
}

// Also makes the calling thread the interface thread, which decides where Send calls the sink
// directly.
void CBus::SetMessageSink(IMessageSink* sink)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->interfaceThread = std::this_thread::get_id();
        m_state->interfaceThreadId = GetCurrentThreadId();
    }
    {
        std::lock_guard lock(m_state->sinkMutex);
        m_state->sink = sink;
    }
    bool waiting;
    {
        std::lock_guard lock(m_state->mutex);
        // Messages queued before the sink was set had nobody to wake. Checking after setting it
        // means that one arriving in between is not missed.
        waiting = !m_state->queue.empty();
    }
    if (waiting)
        m_state->Wake();
}

// Returns how many messages were taken out, including those that could not be delivered. With
// 'sentOnly' posted messages are skipped and keep their order.
int CBus::DispatchPending(bool sentOnly)
{
    if (sentOnly) {
        int done = 0;
        for (;;) {
            Incoming m;
            {
                std::lock_guard lock(m_state->mutex);
                auto& queue = m_state->queue;
                auto it = std::find_if(queue.begin(), queue.end(), [](const Incoming& q) { return q.sent; });
                if (it == queue.end())
                    return done;
                m = std::move(*it);
                queue.erase(it);
                m_state->queuedBytes -= m.payload.size();
            }
            m_state->Deliver(m);
            ++done;
        }
    }
    // If 3 messages wait and the first handler posts another, 3 are handled and the fourth is left
    // for the next call.
    size_t count;
    {
        std::lock_guard lock(m_state->mutex);
        count = m_state->queue.size();
    }
    // Only what was waiting on entry: a handler that posts to itself does not keep us here.
    int done = 0;
    for (; count > 0; --count) {
        Incoming m;
        {
            std::lock_guard lock(m_state->mutex);
            // A handler that dispatched by itself may have emptied the queue already.
            if (m_state->queue.empty())
                break;
            m = std::move(m_state->queue.front());
            m_state->queue.pop_front();
            m_state->queuedBytes -= m.payload.size();
        }
        m_state->Deliver(m);
        ++done;
    }
    return done;
}

HWND CBus::CreateWindowHandle(const CString& className, const CString& title, DWORD flags)
{
    if (!m_state->open)
        return nullptr;
    WindowEntry e;
    e.className = className;
    e.title = title;
    e.flags = flags;
    // Held from allocation until the handle is in 'own', so Handle cannot refuse a message for a
    // window that others can already find.
    std::lock_guard lock(m_state->mutex);
    const bool child = !(flags & WindowEntry::TopLevel);
    HWND hwnd = child ? WindowTable::AllocateChild() : WindowTable::Allocate(e);
    if (hwnd)
        m_state->own.insert(HandleValue(hwnd));
    if (hwnd && child)
        m_state->children.insert(HandleValue(hwnd));
    return hwnd;
}

bool CBus::SetWindowInfo(HWND hwnd, const CString& className, const CString& title, DWORD flags)
{
    {
        // A child is found by its handle alone: its class, title and state are nobody's business
        // but its program's. One that becomes a top-level window gets its entry filled in.
        std::lock_guard lock(m_state->mutex);
        if (m_state->children.count(HandleValue(hwnd))) {
            if (!(flags & WindowEntry::TopLevel))
                return true;
            // From here on, messages from other programs are let through to this window.
            m_state->children.erase(HandleValue(hwnd));
        }
    }
    WindowEntry e;
    e.hwnd = hwnd;
    e.className = className;
    e.title = title;
    e.flags = flags;
    return WindowTable::Update(e);
}

void CBus::DestroyWindowHandle(HWND hwnd)
{
    std::lock_guard lock(m_state->mutex);
    // Handles this program does not own, or has already destroyed, are ignored.
    if (!m_state->own.erase(HandleValue(hwnd)))
        return;
    if (m_state->children.erase(HandleValue(hwnd)))
        WindowTable::ReleaseChild(hwnd);
    else
        WindowTable::Release(hwnd);
}

BOOL CBus::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_COPYDATA's data lives only as long as a sent message's handler.
    if (!m_state->open || message == WM_COPYDATA)
        return FALSE;
    if (hwnd == HWND_BROADCAST) {
        // A broadcast succeeds even if some windows could not be reached.
        for (const WindowEntry& e : WindowTable::Live())
            if (e.Has(WindowEntry::TopLevel))
                m_state->PostTo(e, message, wParam, lParam);
        return TRUE;
    }
    std::optional<WindowEntry> target = WindowTable::Find(hwnd);
    return target && m_state->PostTo(*target, message, wParam, lParam);
}

// Calls the sink directly, queues for the interface thread or sends a frame, depending on who owns
// the window and which thread calls. False means no answer in time or no delivery, and *result is
// then unchanged.
bool CBus::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT* result)
{
    if (!m_state->open || hwnd == HWND_BROADCAST)
        return false;
    const COPYDATASTRUCT* data = nullptr;
    if (message == WM_COPYDATA) {
        data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->cbData > BusFrame::kMaxPayload || (data->cbData > 0 && !data->lpData))
            return false;
    }
    std::optional<WindowEntry> target = WindowTable::Find(hwnd);
    if (!target)
        return false;
    State& s = *m_state;
    bool onInterfaceThread = s.OnInterfaceThread();
    // Set before connecting, so that time counts too. The largest value, 4,294,967,295 ms, is
    // about 49.7 days.
    SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    auto pending = std::make_shared<Pending>();
    if (target->pid == getpid()) {
        // The direct call has no time limit: it returns when the handler does.
        if (onInterfaceThread) {
            // A message sent to a window of one's own thread is a call.
            if (!s.sink || !s.IsOwn(HandleValue(target->hwnd), nullptr))
                return false;
            pid_t outer = tlsSender;
            tlsSender = getpid();
            LRESULT r = s.sink->Deliver(target->hwnd, message, wParam, lParam);
            tlsSender = outer;
            if (result)
                *result = r;
            return true;
        }
        Incoming m;
        m.hwnd = target->hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.sent = true;
        m.sender = getpid();
        m.localReply = pending;
        if (data) {
            m.dwData = data->dwData;
            // The data is copied because this call may time out while the message is still queued.
            m.payload.assign(static_cast<const char*>(data->lpData), data->cbData);
        }
        if (!s.Enqueue(std::move(m)))
            return false;
        return s.Wait(pending, 0, deadline, false, result);
    }
    std::shared_ptr<Connection> conn = s.Connect(target->pid);
    if (!conn)
        return false;
    BusFrame frame;
    frame.kind = BusFrame::Send;
    frame.target = HandleValue(target->hwnd);
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    if (data) {
        // The pointer means nothing in another process; the payload carries the data, and Deliver
        // builds a new structure there.
        frame.lParam = 0;
        frame.dwData = data->dwData;
        frame.payload.assign(static_cast<const char*>(data->lpData), data->cbData);
    }
    {
        // Registered before the write, since the reply can arrive before Wait starts. Wait then
        // finds the result already done.
        std::lock_guard lock(s.mutex);
        frame.id = s.nextId++;
        s.pending[frame.id] = {pending, conn.get()};
    }
    if (!conn->Write(frame.Encode())) {
        std::lock_guard lock(s.mutex);
        s.pending.erase(frame.id);
        return false;
    }
    // SMTO_BLOCK keeps the interface thread from handling sent messages while it waits.
    return s.Wait(pending, frame.id, deadline, onInterfaceThread && !(flags & SMTO_BLOCK), result);
}

void CBus::SetCommandSenders(std::function<bool(pid_t)> allows)
{
    // An empty function becomes null, which lets every program give commands.
    auto senders = allows ? std::make_shared<const std::function<bool(pid_t)>>(std::move(allows)) : nullptr;
    std::lock_guard lock(m_state->mutex);
    m_state->commandSenders = std::move(senders);
}

void CBus::SetSendBound(DWORD ms)
{
    m_state->sendBound = ms;
}

DWORD CBus::SendBound() const
{
    return m_state->sendBound;
}

pid_t CBus::SenderProcess()
{
    return tlsSender;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CBus::Instance().Post(hwnd, message, wParam, lParam);
}

// Returns 0 on failure too, so callers that must tell this from a handler's 0 need
// SendMessageTimeout.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CBus& bus = CBus::Instance();
    LRESULT result = 0;
    bus.Send(hwnd, message, wParam, lParam, SMTO_NORMAL, bus.SendBound(), &result);
    return result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result)
{
    LRESULT r = 0;
    if (!CBus::Instance().Send(hwnd, message, wParam, lParam, flags, timeoutMs, &r))
        return 0;
    if (result)
        *result = DWORD_PTR(r);
    return 1;
}

std::vector<WindowEntry> TopLevelWindows()
{
    std::vector<WindowEntry> all = WindowTable::Live();
    std::vector<WindowEntry> top;
    // Goes through the table backwards, so the last entry comes first, and FindWindow returns the
    // match nearest the table's end.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->Has(WindowEntry::TopLevel))
            top.push_back(*it);
    return top;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    // A null name matches any window; otherwise letter case is ignored.
    for (const WindowEntry& e : TopLevelWindows())
        if ((!className || e.className.CompareNoCase(className) == 0) &&
            (!windowName || e.title.CompareNoCase(windowName) == 0))
            return e.hwnd;
    return nullptr;
}

BOOL IsWindow(HWND hwnd)
{
    return WindowTable::Find(hwnd).has_value();
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    std::optional<WindowEntry> e = WindowTable::Find(hwnd);
    if (processId)
        *processId = e ? DWORD(e->pid) : 0;
    // The windows of a program belong to its interface thread, its main thread.
    return e ? DWORD(e->pid) : 0;
}

UINT RegisterWindowMessage(LPCSTR name)
{
    return AtomTable::Register(CString(name));
}
