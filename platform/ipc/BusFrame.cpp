/*
 * Converts a BusFrame to bytes and back. Nothing in the bytes names a field, so Encode and Decode
 * must keep the same field order.
 */
#include "ipc/BusFrame.h"

#include "ipc/Bytes.h"

std::string BusFrame::Encode() const
{
    ByteWriter body;
    body.U8(kind);
    body.U64(id);
    body.U32(target);
    body.U32(message);
    body.U64(wParam);
    body.I64(lParam);
    body.U64(dwData);
    body.U8(status);
    body.Bytes(payload);
    ByteWriter frame;
    frame.U32(static_cast<std::uint32_t>(body.str().size()));
    frame.str() += body.str();
    return std::move(frame.str());
}

std::optional<BusFrame> BusFrame::Decode(std::string_view body)
{
    ByteReader in(body);
    BusFrame f;
    BYTE kind = in.U8();
    f.id = in.U64();
    f.target = in.U32();
    f.message = in.U32();
    f.wParam = in.U64();
    f.lParam = in.I64();
    f.dwData = in.U64();
    f.status = in.U8();
    f.payload = std::string(in.Bytes(kMaxPayload));
    // Trailing bytes also fail, and the raw kind is checked before its cast to the enum.
    if (in.failed() || !in.atEnd() || kind < Post || kind > Reply || f.status > NoWindow)
        return std::nullopt;
    f.kind = static_cast<Kind>(kind);
    return f;
}

std::optional<size_t> BusFrame::BodyLength(std::string_view prefix)
{
    ByteReader in(prefix);
    size_t n = in.U32();
    // With an empty payload a body takes 46 bytes, so kMaxBody's extra 64 cover the fixed fields.
    if (in.failed() || n > kMaxBody)
        return std::nullopt;
    return n;
}
