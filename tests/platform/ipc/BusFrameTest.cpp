/*
 * Turns a frame into bytes and back, and feeds the decoder damaged input. An encoded frame is a
 * four-byte prefix holding the body's length, then the body, so a reader first takes the prefix
 * through BodyLength and then hands Decode the body alone.
 */
#include "ipc/BusFrame.h"
#include "ipc/Bytes.h"

#include <gtest/gtest.h>

TEST(BusFrameTest, RoundTripKeepsEveryField)
{
    BusFrame f;
    f.kind = BusFrame::Send;
    f.id = 0x0102030405060708ull;
    f.target = 0x7FFF1234;
    f.message = 0xC001;
    f.wParam = ~0ull;
    f.lParam = -5;
    f.dwData = 77;
    // The explicit length 3 keeps the null in the middle; built from the literal alone the payload
    // would end after one byte.
    f.payload = std::string("a\0b", 3);
    std::string bytes = f.Encode();
    ASSERT_EQ(BusFrame::BodyLength(std::string_view(bytes).substr(0, BusFrame::kPrefix)), bytes.size() - BusFrame::kPrefix);
    std::optional<BusFrame> back = BusFrame::Decode(std::string_view(bytes).substr(BusFrame::kPrefix));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, f.kind);
    EXPECT_EQ(back->id, f.id);
    EXPECT_EQ(back->target, f.target);
    EXPECT_EQ(back->message, f.message);
    EXPECT_EQ(back->wParam, f.wParam);
    EXPECT_EQ(back->lParam, f.lParam);
    EXPECT_EQ(back->dwData, f.dwData);
    EXPECT_EQ(back->payload, f.payload);
}

TEST(BusFrameTest, MalformedBodiesAreRefused)
{
    BusFrame f;
    f.payload = "xyz";
    std::string body = f.Encode().substr(BusFrame::kPrefix);
    struct Case {
        const char* what;
        std::string body;
    };
    // Each copy differs from the good body in one byte, so a refusal can only come from that
    // field.
    std::string badKind = body, badStatus = body, longPayload = body;
    badKind[0] = 0;
    badStatus[41] = 7;
    longPayload[42] = 4; // announces one byte more than follows
    const Case cases[] = {
        {"empty", ""},
        {"cut in the header", body.substr(0, 20)},
        {"cut in the payload", body.substr(0, body.size() - 1)},
        {"trailing byte", body + "!"},
        {"unknown kind", badKind},
        {"unknown status", badStatus},
        {"payload longer than the body", longPayload},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(BusFrame::Decode(c.body)) << c.what;
    // The untouched body still decodes, so the refusals above come from the damage and not from
    // the frame itself.
    EXPECT_TRUE(BusFrame::Decode(body));
}

TEST(BusFrameTest, PrefixBeyondTheLimitIsRefusedBeforeReading)
{
    ByteWriter w;
    w.U32(std::uint32_t(BusFrame::kMaxBody));
    EXPECT_EQ(BusFrame::BodyLength(w.str()), BusFrame::kMaxBody);
    ByteWriter over;
    over.U32(std::uint32_t(BusFrame::kMaxBody + 1));
    EXPECT_FALSE(BusFrame::BodyLength(over.str()));
    EXPECT_FALSE(BusFrame::BodyLength("\x01\x00"));
}
