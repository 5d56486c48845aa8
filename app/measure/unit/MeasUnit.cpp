/*
 * Samples one channel group of the card, times the samples and finds breath phases in the flow and
 * volume derived from them. ReadTimed fetches the words through ReadPort and puts the interval
 * into word 0; the owner then writes converted values through GetValues and calls DetectPhase. The
 * detector compares each volume with the previous one and with a turning point, so these are
 * cleared whenever the volume is. ReadFrame is a separate way in, by direct handshake, that fills
 * the caller's array and leaves the stored port record alone.
 */
#include "measure/unit/MeasUnit.h"

#include "application/VamberApp.h"

#include "core/Clock.h"
#include "devices/PortIo.h"

#include <cctype>
#include <cmath>

namespace {

// The card's registers for a direct frame reading.
constexpr WORD kDataPort = 0x2A4;
constexpr WORD kControlPort = 0x2A6;
constexpr BYTE kStart = 0xFE;
constexpr BYTE kAcknowledge = 0xFD;
constexpr BYTE kRelease = 0xFF;
constexpr BYTE kReadyBit = 0x10;
// Every wait gives up after this many polls of the control port.
constexpr DWORD kWaitPolls = 16ul * 65535ul;
// The card needs a moment after the start byte; timed by a loop, as its handshakes are.
constexpr DWORD kStartSteps = 10000;

// Re-reads of a sample whose counter did not move yet.
constexpr int kRereads = 3;

bool WaitReady(IPortIo& io, bool set)
{
    for (DWORD i = 0; i < kWaitPolls; ++i)
        if (bool(io.In(kControlPort) & kReadyBit) == set)
            return true;
    return false;
}

int NowMs()
{
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Multiplying first keeps the milliseconds: 25000000 counts at 10000000 per second give 2500,
    // while dividing first would give 2000.
    return int(count.QuadPart * 1000 / frequency.QuadPart);
}

} // namespace

CMeasUnit::CMeasUnit(WORD index) : m_nIndex(index)
{
    LARGE_INTEGER frequency{};
    m_bPerformanceCounter = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    Reset();
}

int CMeasUnit::HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

int CMeasUnit::HexNumber(const BYTE* digits, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isxdigit(digits[i]))
            return -1;
        n = n * 16 + HexDigitValue(digits[i]);
    }
    return n;
}

SHORT CMeasUnit::FromSignMagnitude(WORD raw)
{
    const SHORT magnitude = SHORT(raw & 0x7FFF);
    // 0x8005 becomes -5; read as two's complement it would be -32763.
    return (raw & 0x8000) ? SHORT(-magnitude) : magnitude;
}

double CMeasUnit::GetValue(int i) const
{
    return i >= 0 && i < kValueCount ? m_adValues[i] : 0.0;
}

double* CMeasUnit::Channel(int i)
{
    return i >= 0 && i < kValueCount ? &m_adValues[i] : nullptr;
}

// Channel indices and thresholds survive, so the unit needs no new setup. Clearing the
// first-sample flag makes the next ReadTimed prime the timing again.
void CMeasUnit::Reset()
{
    m_dPrevVolume = 0.0;
    m_dTurningPointVolume = 0.0;
    m_nPhase = 0;
    m_nFlowDirection = 0;
    m_bFirstSample = 0;
    m_nLastInterval = 0;
    m_port = tagKelmPort{};
    for (double& v : m_adValues)
        v = 0.0;
}

void CMeasUnit::ResetVolume()
{
    for (int i : {m_nVolumeChannel, m_nPhaseVolumeChannel})
        if (double* v = Channel(i))
            *v = 0.0;
    // Cleared with the volume: with 2.0 L left as the previous volume, a new 0.03 L would look
    // like a fall of 1.97 L and could switch the phase.
    m_dTurningPointVolume = 0.0;
    m_dPrevVolume = 0.0;
    m_dPhaseVolumeExtreme = 0.0;
}

BOOL CMeasUnit::ReadPort()
{
    // Selected before each read because the active port is global to the program and another unit
    // may have changed it.
    KelmComSwitchPort(WORD(m_nIndex + 1));
    return KelmComReadPort(&m_port) == 0;
}

BOOL CMeasUnit::ReadStabilValues(double*, double*, double*)
{
    return FALSE;
}

BOOL CMeasUnit::ReadStabilValuesStd(double*, double*, double*)
{
    return FALSE;
}

BOOL CMeasUnit::ReadTimed()
{
    if (!ReadPort())
        return FALSE;
    int now = NowMs();
    if (!m_bFirstSample) {
        m_nPrevTime = now;
        m_wPrevCounter = WORD(m_port.value[0]);
        m_port.value[0] = 0;
        m_bFirstSample = 1;
        return TRUE;
    }
    // The unit may not have taken a new sample yet: ask again a few times. The time is taken at
    // the read that brought the new sample, so that the interval belongs to that sample.
    for (int reread = 0; WORD(m_port.value[0]) == m_wPrevCounter; ++reread) {
        // After three re-reads with the same counter the call fails; the previous time stays, so
        // the next good interval covers the gap.
        if (reread == kRereads)
            return FALSE;
        Sleep(DWORD(m_nPause));
        if (!ReadPort())
            return FALSE;
        now = NowMs();
    }
    const int interval = now - m_nPrevTime;
    m_nPrevTime = now;
    // Saved before word 0 is overwritten, since the next call compares it with the card's counter,
    // not with an interval.
    m_wPrevCounter = WORD(m_port.value[0]);
    // An interval of 40000 ms is stored as -25536 and becomes 40000 again when ProcessFrames casts
    // the word to WORD.
    if (m_bPerformanceCounter)
        m_port.value[0] = SHORT(WORD(interval));
    m_nLastInterval = interval;
    return TRUE;
}

int CMeasUnit::ReadFrame(SHORT* words)
{
    IPortIo& io = PortIo::Backend();
    if (!m_bFramePortsAcquired)
        m_bFramePortsAcquired = io.Acquire(kDataPort, 4);
    io.Out(kControlPort, kStart);
    volatile DWORD counter = 0;
    for (DWORD s = 0; s < kStartSteps; ++s)
        counter = s;
    (void)counter;

    for (int w = 0; w < kFrameWords; ++w) {
        int error = 0;
        BYTE high = 0, low = 0;
        // Each word is two bytes, high first. A clear ready bit means a byte can be read; after
        // the acknowledge the bit has to be set before the release, and the next byte is awaited
        // after that.
        if (!WaitReady(io, false)) {
            error = 1;
        } else {
            high = io.In(kDataPort);
            io.Out(kControlPort, kAcknowledge);
            if (!WaitReady(io, true)) {
                error = 2;
            } else {
                io.Out(kControlPort, kRelease);
                if (!WaitReady(io, false)) {
                    error = 3;
                } else {
                    low = io.In(kDataPort);
                    io.Out(kControlPort, kAcknowledge);
                    if (!WaitReady(io, true))
                        error = 4;
                }
            }
        }
        // The release also ends a handshake that broke off, so the card is ready for the next one.
        io.Out(kControlPort, kRelease);
        if (error) {
            for (int i = 0; i < kFrameWords; ++i)
                words[i] = 0;
            return error;
        }
        words[w] = SHORT(WORD((high << 8) | low));
    }
    words[1] = FromSignMagnitude(WORD(words[1]));
    // Words 4 to 7 carry 12-bit two's complement, so bit 11 is copied upward: 0x0FFF becomes -1
    // and 0x07FF stays 2047.
    for (int w = 4; w <= 7; ++w)
        if (words[w] & 0x0800)
            words[w] = SHORT(WORD(words[w]) | 0xF000);
    return 0;
}

void CMeasUnit::DetectFlowDirection(double& flow)
{
    // The test for zero matters with a threshold of 0, where nothing is below it. The flow is
    // zeroed in the unit's values themselves.
    if (std::fabs(flow) < m_dFlowThreshold || flow == 0.0) {
        flow = 0.0;
        m_nFlowDirection = 0;
    } else if (flow > 0.0) {
        m_nFlowDirection = kExpiration;
        if (flow > m_dMaxFlow)
            m_dMaxFlow = flow;
    } else {
        m_nFlowDirection = kInspiration;
        if (flow < m_dMinFlow)
            m_dMinFlow = flow;
    }
    m_nPrevFlowDirection = m_nFlowDirection;
}

void CMeasUnit::DetectPhase()
{
    double* flow = Channel(m_nFlowChannel);
    double* volume = Channel(m_nVolumeChannel);
    if (!flow || !volume)
        return;
    double* phaseVolume = Channel(m_nPhaseVolumeChannel);
    DetectFlowDirection(*flow);

    const double v = *volume;
    const double step = v - m_dPrevVolume;
    int phase = m_nPhase;
    if (!theApp().m_nValveSystem) {
        // The turning point follows the volume within a phase, and only a move back by the
        // threshold switches. With a low of 1.00 L and a threshold of 0.05 L, 1.03 L changes
        // nothing and 1.06 L starts expiration.
        if (step > 0.0) {
            if (m_nPhase == kExpiration) {
                if (v >= m_dTurningPointVolume)
                    m_dTurningPointVolume = v;
                if (phaseVolume && *phaseVolume >= m_dPhaseVolumeExtreme)
                    m_dPhaseVolumeExtreme = *phaseVolume;
            } else if (v - m_dTurningPointVolume >= m_dVolumeThreshold) {
                phase = kExpiration;
            }
        } else if (step < 0.0) {
            if (m_nPhase == kInspiration) {
                if (v <= m_dTurningPointVolume)
                    m_dTurningPointVolume = v;
                if (phaseVolume && *phaseVolume <= m_dPhaseVolumeExtreme)
                    m_dPhaseVolumeExtreme = *phaseVolume;
            } else if (m_dTurningPointVolume - v >= m_dVolumeThreshold) {
                phase = kInspiration;
            }
        }
    } else {
        // With valves the volume restarts from zero each breath, so it is compared with the
        // threshold itself.
        if (step > 0.0) {
            if (m_nPhase == kExpiration) {
                if (v >= m_dTurningPointVolume)
                    m_dTurningPointVolume = v;
            } else if (v >= m_dVolumeThreshold) {
                phase = kExpiration;
            }
        } else {
            // Unlike without valves, an unchanged volume also comes here, so one resting below the
            // threshold counts as inspiration.
            if (m_nPhase == kInspiration) {
                if (v <= m_dTurningPointVolume)
                    m_dTurningPointVolume = v;
            } else if (v < m_dVolumeThreshold) {
                phase = kInspiration;
            }
        }
    }
    if (phase != m_nPhase) {
        m_nPhase = phase;
        // The phase volume starts with what has moved since the turning point, such as 1.06 - 1.00
        // = 0.06 L. It is computed before the turning point moves, or it would be 0.
        if (phaseVolume)
            *phaseVolume = v - m_dTurningPointVolume;
        m_dTurningPointVolume = v;
    }
    m_dPrevVolume = v;
}
