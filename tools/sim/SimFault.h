// A fault the simulator puts on its next replies, to test how the program copes with a bad line.
#pragma once

#include <cstdint>
#include <vector>

struct SimFault {
    enum class Kind {
        Silence, // the reply is not sent
        Corrupt, // byte 'at' of the reply is XORed with 'mask'
        Split,   // the first 'at' bytes go at once, the rest 'gapMs' later
        Stray,   // 'stray' bytes go out just before the reply
    };
    Kind kind = Kind::Silence;
    size_t at = 0;
    std::uint8_t mask = 0xFF;
    int gapMs = 0;
    std::vector<std::uint8_t> stray;
    int replies = 1; // how many replies it affects; -1: every reply from now on

    static SimFault Silence(int replies = 1) { return {Kind::Silence, 0, 0xFF, 0, {}, replies}; }
    static SimFault Corrupt(size_t at, std::uint8_t mask = 0xFF) { return {Kind::Corrupt, at, mask, 0, {}, 1}; }
    static SimFault Split(size_t at, int gapMs) { return {Kind::Split, at, 0xFF, gapMs, {}, 1}; }
    static SimFault Stray(std::vector<std::uint8_t> bytes) { return {Kind::Stray, 0, 0xFF, 0, std::move(bytes), 1}; }
};
