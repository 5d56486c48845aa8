// The messages that the bus tests exchange with their peer program.
#pragma once

#include "ipc/Messages.h"

#include <string>

namespace PeerProtocol {

// Registered: posted to every top-level window with the sender's handle (16 bits) in lParam; each
// peer answers kAck to that handle with its process id and its own handle (16 bits).
constexpr const char* kBroadcast = "VamberTest_Broadcast";
constexpr const char* kAck = "VamberTest_Ack";
// Registered: posted to every top-level window by a peer when its window exists, with the show
// state it was started with in wParam and its handle in lParam.
constexpr const char* kHello = "VamberTest_Hello";

constexpr UINT kTwiceplusOne = WM_USER + 1;     // sent: returns 2 * wParam + 1
constexpr UINT kHang = WM_USER + 2;             // sent: posts kHanging to window lParam (if any), never returns
constexpr UINT kHanging = WM_USER + 9;
constexpr UINT kReverseClipboard = WM_USER + 3; // sent: reverses the clipboard's block of format wParam
constexpr UINT kSendBack = WM_USER + 7;         // sent: sends kAnswerMe(wParam) to window lParam, returns its result + 1
constexpr UINT kAnswerMe = WM_USER + 8;
constexpr UINT kSendTo = WM_USER + 10;          // sent: sends message wParam (7, 9) to window lParam, returns 1 when it was delivered

// WM_COPYDATA's dwData: what the peer does with the bytes.
constexpr ULONG_PTR kHashData = 0;     // returns Hash(bytes) ^ (wParam << 32)
constexpr ULONG_PTR kRegisterName = 1; // returns RegisterWindowMessage(bytes)

inline ULONGLONG Hash(const std::string& bytes)
{
    ULONGLONG h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h ^ bytes.size();
}

} // namespace PeerProtocol
