// The connection to the ECG system's event broker (the form's FBroker): attaches to the running
// broker's window, or starts the program that the user's class registration names and attaches
// to it, advises the client's window, and hands each event record that arrives to the client.
// The broker is a process of the registered program (a window of the broker's class that another
// program made is not it), and records are taken only from the broker process it attached to.
#pragma once

#include "EventBrokerRecords.h"

#include "ipc/Messages.h"
#include "ipc/PeerProgram.h"

#include <sys/types.h>

class CEventBrokerClient {
public:
    CEventBrokerClient() = default;
    ~CEventBrokerClient();
    CEventBrokerClient(const CEventBrokerClient&) = delete;
    CEventBrokerClient& operator=(const CEventBrokerClient&) = delete;

    // Running-or-new: FALSE when no broker runs, none can be started, or it refuses the advice.
    BOOL Connect(HWND sink);
    // Withdraws the advice; nothing arrives afterwards.
    void Disconnect();
    BOOL IsConnected() const { return m_broker != nullptr; }

    // One WM_COPYDATA to the sink, from process 'sender': the event it carries, to 'events'.
    // Another process's record is dropped (FALSE). A record that does not decode, or a read of
    // an interface its object lacks, throws CBrokerCallError out of the handler.
    BOOL Dispatch(const COPYDATASTRUCT& data, pid_t sender, IEventBroker& events) const;

private:
    // The window of the broker's class whose process runs the registered program, with that
    // process in 'broker'; null when none runs.
    static HWND FindBroker(CKnownPeer& broker);
    // Starts the registered server program; TRUE once it is ready.
    static BOOL StartServer();
    BOOL Advise(BOOL on) const;

    HWND m_broker = nullptr;
    HWND m_sink = nullptr;
    CKnownPeer m_brokerProcess;
};
