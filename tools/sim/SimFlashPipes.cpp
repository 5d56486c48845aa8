/*
 * Simulates a USB device's flash protocol as a state machine driven by writes. Open hands out a
 * request pipe, whose writes go to Take, and a reply pipe, whose reads empty the queue that Send
 * fills; both work on the state of one CSimFlashPipes, which must outlive them.
 */
#include "SimFlashPipes.h"

#include <algorithm>

class CSimPipe : public IUsbPipe {
public:
    CSimPipe(CSimFlashPipes& device, bool replies) : m_device(device), m_replies(replies) {}

    bool Read(BYTE* buffer, DWORD size, DWORD& got) override
    {
        if (!m_replies)
            return false;
        // An empty queue makes a successful read of 0 bytes; it does not wait.
        got = 0;
        while (got < size && !m_device.m_out.empty()) {
            buffer[got++] = m_device.m_out.front();
            m_device.m_out.pop_front();
        }
        return true;
    }
    bool Write(const BYTE* data, DWORD size, DWORD& written) override
    {
        if (m_replies)
            return false;
        m_device.Take(data, size);
        written = size;
        return true;
    }

private:
    CSimFlashPipes& m_device;
    bool m_replies;
};

std::unique_ptr<IUsbPipe> CSimFlashPipes::Open(const std::string& pipePath)
{
    if (pipePath == kDevicePath + "\\PIPE00")
        return std::make_unique<CSimPipe>(*this, false);
    if (pipePath == kDevicePath + "\\PIPE01")
        return std::make_unique<CSimPipe>(*this, true);
    return nullptr;
}

void CSimFlashPipes::Send(std::vector<std::uint8_t> bytes)
{
    // A silenced reply still counts and the exchange moves on: with SilenceReply(1), a first flash
    // read answers 80 04 but its data never comes.
    if (m_silent != m_sent)
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    ++m_sent;
}

void CSimFlashPipes::Take(const std::uint8_t* data, size_t size)
{
    m_requests.insert(m_requests.end(), data, data + size);
    m_in.insert(m_in.end(), data, data + size);
    // Runs until the current step lacks bytes, so a request may come in pieces, or several in one
    // write. An unknown request byte is dropped without a reply.
    for (;;) {
        if (m_step == Step::Request && !m_in.empty()) {
            m_request = m_in.front();
            m_in.erase(m_in.begin());
            if (m_request == 0x80 || m_request == 0x90) {
                Send({m_request, kRecordLength});
                m_step = Step::Record;
            } else if (auto reply = m_replies.find(m_request); reply != m_replies.end()) {
                Send(reply->second);
            }
        } else if (m_step == Step::Record && m_in.size() >= kRecordLength) {
            // Kept inside the 128 bytes of flash: offset 120 with size 16 reads 8 bytes, offset
            // 200 reads none.
            m_offset = std::min<std::uint8_t>(m_in[0], kFlashSize);
            m_size = std::uint8_t(std::min<size_t>(m_in[1], kFlashSize - m_offset));
            m_in.erase(m_in.begin(), m_in.begin() + kRecordLength);
            if (m_request == 0x80) {
                Send({m_flash.begin() + m_offset, m_flash.begin() + m_offset + m_size});
                m_step = Step::Request;
            } else {
                Send({0x90, 0x00});
                m_step = Step::Data;
            }
        } else if (m_step == Step::Data && m_in.size() >= m_size) {
            // Refused data is still taken off the input, or it would be read as new requests.
            if (!m_refuse)
                std::copy(m_in.begin(), m_in.begin() + m_size, m_flash.begin() + m_offset);
            m_in.erase(m_in.begin(), m_in.begin() + m_size);
            Send({0x00, std::uint8_t(m_refuse ? 0x00 : 0x90)});
            m_step = Step::Request;
        } else {
            return;
        }
    }
}
