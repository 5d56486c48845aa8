// One message on a bus connection: a length-prefixed frame. Frames are checked strictly; the
// reader of a connection drops it at the first frame that does not decode.
#pragma once

#include "core/Types.h"

#include <optional>
#include <string>
#include <string_view>

struct BusFrame {
    enum Kind : BYTE { Post = 1, Send = 2, Reply = 3 };
    enum Status : BYTE { Delivered = 0, NoWindow = 1 };

    // Largest WM_COPYDATA payload that travels between programs.
    static constexpr size_t kMaxPayload = 16u << 20;
    // Size of the length prefix, and largest frame body it may announce.
    static constexpr size_t kPrefix = 4;
    static constexpr size_t kMaxBody = kMaxPayload + 64;

    Kind kind = Post;
    ULONGLONG id = 0;      // Send and Reply: pairs a reply with its request
    DWORD target = 0;      // Post and Send: the window handle (full or its low 16 bits)
    UINT message = 0;
    ULONGLONG wParam = 0;
    LONGLONG lParam = 0;   // Reply: the handler's result
    ULONGLONG dwData = 0;  // WM_COPYDATA
    BYTE status = Delivered;
    std::string payload;   // WM_COPYDATA's bytes

    // The frame with its length prefix.
    std::string Encode() const;
    // The frame of a body (without prefix), or nothing when it is malformed.
    static std::optional<BusFrame> Decode(std::string_view body);
    // The body length announced by a prefix, or nothing when it exceeds kMaxBody.
    static std::optional<size_t> BodyLength(std::string_view prefix);
};
