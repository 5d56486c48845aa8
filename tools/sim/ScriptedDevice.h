// A device that answers requests it knows with set replies: when the bytes received so far begin
// with a rule's request, the rule's reply goes out after its delay. Bytes that cannot begin any
// request are dropped and counted.
//
// Script text, one rule a line ('#' starts a comment):
//     39 -> 01 02 03 06 39 @ 20        request bytes -> reply bytes, optional delay in ms
#pragma once

#include "SimDevice.h"

#include <atomic>
#include <string>

class CScriptedDevice : public ISimDevice {
public:
    struct Rule {
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> reply;
        int delayMs = 0;
    };

    void AddRule(Rule rule);
    // Adds the rules of a script; false with a message naming the line when the script is bad
    // (then no rule of it is added).
    bool LoadScript(const std::string& text, std::string& error);

    size_t UnmatchedBytes() const { return m_unmatched; }

    void OnReceived(const std::uint8_t* data, size_t size, ISimLink& link) override;

private:
    std::vector<Rule> m_rules;
    std::vector<std::uint8_t> m_pending;
    std::atomic<size_t> m_unmatched{0};
};
