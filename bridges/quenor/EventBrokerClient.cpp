/*
 * Finds the registered broker program's window, starting the program if need be, and asks it to
 * send its events to a sink window. The sink's owner passes each WM_COPYDATA to Dispatch, which
 * checks the sending process, decodes the record and calls the matching event method. The broker's
 * window handle doubles as the connected state, so it is set and cleared together with the process
 * that records are accepted from.
 */
#include "EventBrokerClient.h"

#include "core/Paths.h"

#include "core/Registry.h"
#include "ipc/Bus.h"
#include "ipc/PeerProgram.h"
#include "ipc/Process.h"

#include <vector>

using namespace EventBroker;

namespace {

// Bounds of the broker's start and of one advice.
constexpr DWORD kServerStartMs = 10000;
constexpr UINT kAdviseMs = 5000;

// Reads the key's default value in two steps, first its type and size, then its text. A missing
// key, another type or a failed read gives an empty string.
CString ServerProgram()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, ServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    DWORD type = 0, size = 0;
    CString program;
    if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ && size > 0) {
        // The extra zero byte ends the text even if the stored value has no terminator: 5 stored
        // bytes get a buffer of 6.
        std::vector<char> text(size + 1, '\0');
        if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) == ERROR_SUCCESS)
            program = text.data();
    }
    RegCloseKey(key);
    return program;
}

} // namespace

CEventBrokerClient::~CEventBrokerClient()
{
    Disconnect();
}

HWND CEventBrokerClient::FindBroker(CKnownPeer& broker)
{
    // The broker is a process of the program that the class registration names: another program
    // that took the broker's window class is not it.
    return PeerProgram::FindWindowOf(ClassId, PeerProgram::Canonical(ServerProgram()), broker);
}

BOOL CEventBrokerClient::StartServer()
{
    const CString program = ServerProgram();
    if (!Paths::IsAbsolute(program))
        return FALSE;
    // A local server is started as the system starts one for a client: with "-Embedding".
    auto server = CProcess::Start(program, {CString("-Embedding")}, CString(), SW_HIDE);
    // A server that is not ready within 10 seconds counts as not started.
    return server && server->WaitForInputIdle(kServerStartMs) == CProcess::Idle::Ready;
}

BOOL CEventBrokerClient::Connect(HWND sink)
{
    // An existing connection keeps its first sink; the new argument is ignored.
    if (m_broker)
        return TRUE;
    HWND broker = FindBroker(m_brokerProcess);
    if (!broker && StartServer())
        broker = FindBroker(m_brokerProcess);
    if (!broker)
        return FALSE;
    // Advise reads both members, so they are set before the call and the broker is cleared again
    // on a refusal. Otherwise IsConnected would report a connection that was never granted.
    m_broker = broker;
    m_sink = sink;
    if (!Advise(TRUE)) {
        m_broker = nullptr;
        m_brokerProcess = CKnownPeer();
        return FALSE;
    }
    return TRUE;
}

void CEventBrokerClient::Disconnect()
{
    if (!m_broker)
        return;
    // The handle is still needed to withdraw the advice; the outcome is ignored, and the
    // connection is dropped locally in either case.
    Advise(FALSE);
    m_broker = nullptr;
    m_brokerProcess = CKnownPeer();
}

BOOL CEventBrokerClient::Advise(BOOL on) const
{
    DWORD_PTR result = 0;
    // Success needs both a delivered message and the answer 1; a hung or slow broker counts as a
    // refusal.
    return SendMessageTimeout(m_broker, RegisterWindowMessage(AdviseMessage), WPARAM(HandleValue(m_sink)), on ? 1 : 0,
                              SMTO_ABORTIFHUNG, kAdviseMs, &result) &&
           result == 1;
}

BOOL CEventBrokerClient::Dispatch(const COPYDATASTRUCT& data, pid_t sender, IEventBroker& events) const
{
    if (!m_broker || !m_brokerProcess.IsSender(sender))
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(data.lpData);
    switch (data.dwData) {
    case StartRecording:
        events.StartRecording(XecgRecord::Decode(bytes, data.cbData));
        break;
    case StopRecording:
        events.StopRecording(XecgRecord::Decode(bytes, data.cbData));
        break;
    case Event:
        events.Event(EventRecord::Decode(bytes, data.cbData));
        break;
    case HeartRate: {
        const HeartRateRecord r = HeartRateRecord::Decode(bytes, data.cbData);
        events.HeartRate(r.heartRate, r.time);
        break;
    }
    default:
        throw CBrokerCallError("unknown event");
    }
    return TRUE;
}
