/*
 * Assembles command lines from received bytes and answers them with fixed-width reports, at once
 * or through scheduled callbacks. Scheduled work can't be withdrawn here, so each callback carries
 * the generation it was made for and does nothing once a later command has raised m_generation.
 * Only the results and their index are under the lock.
 */
#include "BloodPressureDevice.h"

#include <algorithm>

#include <cstdio>

namespace {

constexpr int kAnnouncePeriodMs = 1000;

} // namespace

std::vector<std::uint8_t> CBloodPressureDevice::Report(const char* head, char flag, Result result)
{
    char text[64];
    // The flag lands at 7 and the numbers at 9, 16 and 23; the remainders keep non-negative values
    // within their three columns, so 1120 prints as 120 and nothing after it shifts.
    std::snprintf(text, sizeof text, "%-5.5s  %c %3dmmHg%3dmmHg%3d\n\r", head, flag, result.systolic % 1000,
                  result.diastolic % 1000, result.pulse % 1000);
    return std::vector<std::uint8_t>(text, text + kReportLength);
}

void CBloodPressureDevice::SetResults(std::vector<Result> results)
{
    // The list must never become empty, because OnLine indexes up to size() - 1.
    if (results.empty())
        return;
    std::lock_guard lock(m_lock);
    m_results = std::move(results);
    m_next = 0;
}

void CBloodPressureDevice::OnStart(ISimLink& link)
{
    AnnounceStart(link, m_generation);
}

void CBloodPressureDevice::AnnounceStart(ISimLink& link, std::uint64_t generation)
{
    if (m_mode == Mode::Silent || m_initialised || generation != m_generation)
        return;
    link.Reply(Report("INITR", ' ', Result{0, 0, 0}));
    // The callback holds this and the link by address, so both must outlive it.
    link.Schedule(kAnnouncePeriodMs, [this, &link, generation] { AnnounceStart(link, generation); });
}

void CBloodPressureDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    // Commands end with LF then CR; a line is complete at its CR.
    for (size_t i = 0; i < size; ++i) {
        char c = char(data[i]);
        if (c == '\r') {
            if (!m_line.empty() && m_line.back() == '\n')
                m_line.pop_back();
            OnLine(m_line, link);
            m_line.clear();
        } else if (m_line.size() < 16) {
            m_line += c;
        }
    }
}

void CBloodPressureDevice::OnLine(const std::string& line, ISimLink& link)
{
    if (m_mode == Mode::Silent)
        return;
    if (line == "INIT") {
        m_initialised = true;
        // INIT also discards a measurement still running.
        ++m_generation;
    } else if (line == "STRT" && m_initialised) {
        std::uint64_t generation = ++m_generation;
        link.Schedule(m_measureMs, [this, &link, generation] {
            if (generation != m_generation)
                return;
            Result result;
            {
                std::lock_guard lock(m_lock);
                // With two results the index runs 0, 1, 1, and so on.
                result = m_results[std::min(m_next++, m_results.size() - 1)];
            }
            std::vector<std::uint8_t> report = Report("RESLT", m_mode == Mode::Unknown ? '?' : ' ', result);
            if (m_mode == Mode::Short)
                report.pop_back();
            link.Reply(std::move(report));
        });
    } else if (line == "STOP") {
        ++m_generation;
    } else if (line == "CLRR") {
        m_initialised = false;
        // Without a new generation, a second CLRR within the period would leave two announcement
        // chains running.
        std::uint64_t generation = ++m_generation;
        link.Schedule(kAnnouncePeriodMs, [this, &link, generation] { AnnounceStart(link, generation); });
    }
}
