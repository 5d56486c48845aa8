/*
 * Plays the measuring unit: OnReceived gathers a command byte and its parameters, and OnCommand
 * changes the state, replies and starts the streams. A stream is a callback that schedules its own
 * successor and carries the generation it was started with, so raising the generation ends it.
 * Records, faults and stored conditions are guarded by m_lock. Send takes that lock itself, so it
 * is called only after the lock has been released.
 */
#include "MeasuringUnitDevice.h"

#include "../../app/measure/unit/UnitCommands.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kRecordUsed = UNIT_RECORD_USED;
constexpr std::uint8_t kNoRecord = 0xFF;
// Flow and gas offsets of a unit that has not been zeroed since it was switched on.
constexpr std::uint8_t kDrift = 3;

} // namespace

CMeasuringUnitDevice::CMeasuringUnitDevice(std::shared_ptr<IBreathSource> breaths, Options options)
    : m_breaths(std::move(breaths)), m_options(options)
{
}

// Four faults are counters, each used up by the command it concerns. The others queue up and spoil
// the next frames sent, one fault per frame, in the order they were injected.
void CMeasuringUnitDevice::InjectFault(Fault fault)
{
    std::lock_guard lock(m_lock);
    if (fault == Fault::WrongEcho)
        ++m_wrongEchoes;
    else if (fault == Fault::RefuseDirectory)
        ++m_refusedDirectories;
    else if (fault == Fault::SilenceMidRecord)
        ++m_silentRecordReads;
    else if (fault == Fault::EraseUnfinished)
        ++m_unfinishedErases;
    else
        m_faults.push_back(fault);
}

// The conditions the unit holds at this moment go with the record; later commands do not change
// them.
void CMeasuringUnitDevice::StoreRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state)
{
    std::lock_guard lock(m_lock);
    PutRecord(index, std::move(breaths), state, {ConditionsFrame(0), ConditionsFrame(1)});
}

void CMeasuringUnitDevice::StoreRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state,
                                       const RecordConditions& conditions)
{
    std::lock_guard lock(m_lock);
    PutRecord(index, std::move(breaths), state, ConditionsFrames(conditions));
}

// The caller holds m_lock. An index out of range is ignored, and a record already at the index is
// replaced.
void CMeasuringUnitDevice::PutRecord(int index, std::vector<UnitBreath> breaths, std::uint8_t state,
                                     const std::array<Body, 2>& conditions)
{
    if (index < 0 || index >= kRecords)
        return;
    Record& record = m_records[size_t(index)];
    record.used = true;
    record.state = state;
    record.conditions[0] = conditions[0];
    record.conditions[1] = conditions[1];
    record.breaths = std::move(breaths);
}

// Returns a copy, taken under the lock. An index out of range, a free record and a used record
// without breaths all give an empty list.
std::vector<UnitBreath> CMeasuringUnitDevice::RecordBreaths(int index) const
{
    std::lock_guard lock(m_lock);
    if (index < 0 || index >= kRecords || !m_records[size_t(index)].used)
        return {};
    return m_records[size_t(index)].breaths;
}

// Must keep the same layout as ConditionsFrame. Each cast keeps the low byte, so wider values are
// split by shifts, high byte first: a pressure of 1013 goes as 3 and 245, and the year 2024 as 24.
std::array<CMeasuringUnitDevice::Body, 2> CMeasuringUnitDevice::ConditionsFrames(const RecordConditions& c)
{
    auto b = [](int value) { return std::uint8_t(value); };
    Body first{b(c.temperature), b(c.humidity),    b(c.pressure >> 8), b(c.pressure),
               b(c.year - 2000), b(c.month),       b(c.day),           b(c.gasHour),
               b(c.gasMinute),   b(c.gasSecond),   b(c.volumeHour),    b(c.volumeMinute)};
    Body second{b(c.volumeSecond), b(c.volumeCoef >> 24), b(c.volumeCoef >> 16), b(c.volumeCoef >> 8),
                b(c.volumeCoef),   b(c.o2Coef >> 8),      b(c.o2Coef),            b(c.co2Coef >> 8),
                b(c.co2Coef),      b(c.startHour),        b(c.startMinute),       b(c.startSecond)};
    return {first, second};
}

// Takes the first free record. If all are used, m_recording stays -1 and the breaths are streamed
// without being stored.
void CMeasuringUnitDevice::StartRecording()
{
    std::lock_guard lock(m_lock);
    m_recording = -1;
    for (int i = 0; i < kRecords && m_recording < 0; ++i)
        if (!m_records[size_t(i)].used)
            m_recording = i;
    if (m_recording < 0)
        return;
    Record& record = m_records[size_t(m_recording)];
    record = Record{};
    record.used = true;
    // Copied at the start, so conditions sent during the test do not alter the record.
    record.conditions[0] = ConditionsFrame(0);
    record.conditions[1] = ConditionsFrame(1);
}

bool CMeasuringUnitDevice::RecordUsed(int index) const
{
    std::lock_guard lock(m_lock);
    return index >= 0 && index < kRecords && m_records[size_t(index)].used;
}

// The set-up stream reads these values anew for each frame, so a change of gas shows while it is
// running.
void CMeasuringUnitDevice::ConnectGas(double o2, double co2)
{
    std::lock_guard lock(m_lock);
    m_gasO2 = o2;
    m_gasCO2 = co2;
}

// Takes effect at the next start of breaths, since a running stream keeps its source. A null pump
// gives the breathing back to m_breaths.
void CMeasuringUnitDevice::ConnectPump(std::shared_ptr<IBreathSource> pump)
{
    std::lock_guard lock(m_lock);
    m_pump = std::move(pump);
}

std::vector<std::uint8_t> CMeasuringUnitDevice::Commands() const
{
    std::lock_guard lock(m_lock);
    return m_commands;
}

std::vector<std::uint8_t> CMeasuringUnitDevice::LinkRequests() const
{
    std::lock_guard lock(m_lock);
    return m_linkRequests;
}

// Counter, 12 body bytes and kind make 14 bytes; the long form has 16.
std::vector<std::uint8_t> CMeasuringUnitDevice::Frame(std::uint8_t counter, std::uint8_t kind, const Body& body,
                                                      bool isLong, std::uint8_t endTidalCo2)
{
    std::vector<std::uint8_t> frame{counter};
    if (!isLong) {
        frame.insert(frame.end(), body.begin(), body.end());
    } else {
        // Bytes 6 and 7 (unused, end-tidal CO2) come before the time stamps.
        frame.insert(frame.end(), body.begin(), body.begin() + 5);
        frame.push_back(0);
        frame.push_back(endTidalCo2);
        frame.insert(frame.end(), body.begin() + 5, body.end());
    }
    frame.push_back(kind);
    return frame;
}

// The counter advances for each frame, spoiled or not. It is taken when the frame is built, so
// frames with different delays are numbered in the order of the calls.
void CMeasuringUnitDevice::Send(ISimLink& link, std::uint8_t kind, const Body& body, int delayMs,
                                std::uint8_t endTidalCo2)
{
    std::vector<std::uint8_t> frame = Frame(m_counter++, kind, body, m_long, endTidalCo2);
    {
        std::lock_guard lock(m_lock);
        // One queued fault is used per frame: either the kind is raised by 2, or the last three
        // bytes are cut, which leaves 11 of 14.
        if (!m_faults.empty()) {
            Fault fault = m_faults.front();
            m_faults.pop_front();
            if (fault == Fault::WrongKind)
                frame.back() = std::uint8_t(kind + 2);
            else
                frame.erase(frame.end() - 3, frame.end()); // a short frame
        }
    }
    link.Reply(std::move(frame), delayMs);
}

void CMeasuringUnitDevice::Reply(ISimLink& link, std::uint8_t command, const Body& body)
{
    Send(link, command, body, m_options.replyDelayMs);
}

// A command and its parameters may be spread over several calls, as m_pending and m_params
// persist. m_pending is 0 while a command byte is awaited; otherwise each byte counts as a
// parameter, even one that equals a command.
void CMeasuringUnitDevice::OnReceived(const std::uint8_t* data, size_t size, ISimLink& link)
{
    for (size_t i = 0; i < size; ++i) {
        if (m_spirometry) {
            // The one-byte requests of the serial link are echoed; its end request gives the unit
            // back to the commands.
            {
                std::lock_guard lock(m_lock);
                m_linkRequests.push_back(data[i]);
            }
            link.Reply({data[i]}, m_options.replyDelayMs);
            // Tested after the echo, so the end request is echoed as well.
            m_spirometry = data[i] != UNIT_SPIROMETRY_END;
            continue;
        }
        if (m_pending == 0) {
            std::uint8_t command = data[i];
            {
                std::lock_guard lock(m_lock);
                // Logged before the parameters arrive, and also when the unit does not know the
                // command.
                m_commands.push_back(command);
            }
            m_params.clear();
            if (UnitCommandParamCount(command) == 0) {
                OnCommand(command, m_params, link);
                continue;
            }
            m_pending = command;
            continue;
        }
        m_params.push_back(data[i]);
        if (int(m_params.size()) == UnitCommandParamCount(m_pending)) {
            std::uint8_t command = m_pending;
            m_pending = 0;
            OnCommand(command, m_params, link);
        }
    }
}

// A callback already scheduled finds its generation outdated and returns without sending or
// scheduling again. New streams must therefore take m_generation after this call.
void CMeasuringUnitDevice::StopStream()
{
    ++m_generation;
    m_streamKind = 0;
}

// The parameters must be as many as UnitCommandParamCount gives, because the cases index them
// without a check.
void CMeasuringUnitDevice::OnCommand(std::uint8_t command, const std::vector<std::uint8_t>& params, ISimLink& link)
{
    Body body{};
    // The parameters padded with zeros, which the storing commands send back as their echo.
    for (size_t i = 0; i < params.size() && i < body.size(); ++i)
        body[i] = params[i];
    switch (command) {
    case UNIT_CMD_STOP:
        StopStream();
        m_cableStarted = false;
        {
            // A memory start that recorded nothing leaves its record free.
            std::lock_guard lock(m_lock);
            // A record with at least one breath is kept; a free one can be taken again by the next
            // start.
            if (m_recording >= 0 && m_records[size_t(m_recording)].breaths.empty())
                m_records[size_t(m_recording)] = Record{};
            m_recording = -1;
            m_detached = false;
        }
        // Cleared before the reply, so that the stop itself is answered with a short frame.
        m_long = false;
        m_gasCalibration = false;
        Reply(link, command);
        break;
    case UNIT_CMD_ZERO_CHECK:
        StopStream();
        // Remembered for the next start, which may wait for a zero check before it breathes.
        m_zeroChecked = true;
        Reply(link, command);
        StreamZeroCheck(link, m_generation);
        break;
    case UNIT_CMD_ZERO_GAS:
    case UNIT_CMD_ZERO_FLOW:
        // Set by either zeroing. A zero check stream still running reads it for each frame, so its
        // offsets drop to 0 from the next frame on.
        m_zeroed = true;
        Reply(link, command);
        // In a gas calibration the zeroed analyser reads ambient air: O2 20.9 %, CO2 0.05 %.
        if (command == UNIT_CMD_ZERO_GAS && m_gasCalibration) {
            StopStream();
            // Chosen once per gas calibration at the zeroing and kept for the model gases that
            // follow.
            m_gasGain = OffRun(m_gasCalibrations) ? m_options.offGain : 1.0;
            // One CO2 count is 0.05 %, so ambient air reads as 1 count of CO2 and no O2 deficit.
            StreamCalibration(link, m_generation, 0, 1, 0);
        }
        break;
    case UNIT_CMD_GAS_CALIBRATION:
        StopStream();
        m_gasCalibration = true;
        Reply(link, command);
        // Only the short cable start sets m_cableStarted, and the StopStream above leaves it set.
        if (m_cableStarted && m_options.bigSetupPeriodMs > 0)
            StreamBigSetup(link, m_generation, 0);
        break;
    case UNIT_CMD_MODEL_GASES: {
        // Leaves before StopStream, so an unanswered command does not disturb the stream that is
        // running.
        if (!m_options.answerModelGases)
            break;
        StopStream();
        // The echo of the model gases' low bytes in fields 10 and 12; a unit that got the gases
        // wrong echoes and reads what it got.
        const int co2Model = (params[0] << 8 | params[1]) + (m_options.wrongModelGasEcho ? 1 : 0);
        // Fields count from 1, so fields 10 and 12 are indexes 9 and 11.
        Body echo{};
        echo[9] = std::uint8_t(co2Model);
        echo[11] = params[3];
        Reply(link, command, echo);
        // Parameters 0 and 100 with gains of 1 give 100 counts, which is 5 % CO2. The gain of the
        // last zeroing acts on both gases.
        const double co2 = co2Model * m_options.co2Gain * m_gasGain;
        const double o2 = (params[2] << 8 | params[3]) * m_options.o2Gain * m_gasGain;
        StreamCalibration(link, m_generation, 0, co2, o2);
        break;
    }
    case UNIT_CMD_GAS_COEFFICIENTS:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            // Copies all parameters, so the array must hold at least as many bytes as the command
            // takes.
            std::copy(params.begin(), params.end(), m_gasCoefficients.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_START_RADIO:
    case UNIT_CMD_START_RADIO_LONG:
    case UNIT_CMD_START_CABLE:
    case UNIT_CMD_START_CABLE_LONG:
        StopStream();
        // Set before the reply, which therefore already has the length of the chosen format.
        m_long = command == UNIT_CMD_START_RADIO_LONG || command == UNIT_CMD_START_CABLE_LONG;
        m_cableStarted = command == UNIT_CMD_START_CABLE;
        // Only the radio starts open a record; a cable test is just streamed.
        if (command == UNIT_CMD_START_RADIO || command == UNIT_CMD_START_RADIO_LONG)
            StartRecording();
        Reply(link, command);
        if (m_cableStarted && m_options.bigSetupPeriodMs > 0)
            break; // the set-up streams its gas readings once the calibration (6) begins
        // Without a zero check before it, the start is acknowledged but no breaths follow.
        if (m_options.breathingAfterZeroing && !m_zeroChecked)
            break;
        // One zero check serves one start of breaths; the set-up start above leaves before using
        // it up.
        m_zeroChecked = false;
        StartBreaths(link, command);
        break;
    // The breath stream is not stopped: the breaths go on into the record, but are no longer sent.
    case UNIT_CMD_DETACH: {
        Reply(link, command);
        // A radio test keeps filling the record it began, while a cable test gets a new one from
        // here on.
        const bool recording = m_recording >= 0;
        if (!recording)
            StartRecording();
        std::lock_guard lock(m_lock);
        m_detached = true;
        break;
    }
    case UNIT_CMD_REATTACH:
        StopStream();
        m_detached = false;
        m_recording = -1;
        Reply(link, command);
        break;
    // Two frames answer an erase: the reply at once and a second one after eraseMs. The records
    // are cleared right away, not when the second frame goes out.
    case UNIT_CMD_ERASE_FLASH: {
        StopStream();
        Reply(link, command);
        {
            std::lock_guard lock(m_lock);
            // An unfinished erase keeps the records and never sends the second frame.
            if (m_unfinishedErases > 0) {
                --m_unfinishedErases;
                break;
            }
            for (Record& record : m_records)
                record = Record{};
        }
        Send(link, command, body, m_options.eraseMs);
        break;
    }
    case UNIT_CMD_RECORD_HEADER: {
        Body header{};
        {
            std::lock_guard lock(m_lock);
            if (params[0] >= kRecords) {
                // Tells an index beyond the last record from a free record, whose header stays all
                // zeros.
                header[UNIT_RECORD_STATE_FIELD - 1] = kNoRecord;
            } else if (const Record& record = m_records[params[0]]; record.used) {
                header[UNIT_RECORD_STATE_FIELD - 1] = record.state;
                // Counts what ReadRecord sends: two frames of conditions and one per breath. 300
                // breaths make 302 frames, sent as 1 and 46; the cap keeps the count within two
                // bytes.
                const size_t frames = std::min<size_t>(record.breaths.size() + 2, 0xFFFF);
                // The field constants count from 1, so the high byte goes to the constant less one
                // and the low byte to the constant itself.
                header[UNIT_RECORD_FRAMES_FIELD - 1] = std::uint8_t(frames >> 8);
                header[UNIT_RECORD_FRAMES_FIELD] = std::uint8_t(frames);
            }
        }
        Send(link, command, header, m_options.replyDelayMs);
        break;
    }
    case UNIT_CMD_READ_RECORD:
        StopStream();
        Reply(link, command);
        // A free record or an index out of range sends nothing after the reply.
        ReadRecord(link, params[0]);
        break;
    case UNIT_CMD_AMBIENT:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_ambient.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_DATE:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_date.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_GAS_CALIB_TIME:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_gasTime.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_VOLUME_CALIB_TIME:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_volumeTime.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_VOLUME_COEFFICIENT:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_volumeCoefficient.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_TIME:
        {
            std::lock_guard lock(m_lock); // StoreRecord reads the conditions
            std::copy(params.begin(), params.end(), m_time.begin());
        }
        Reply(link, command, body);
        break;
    case UNIT_CMD_ECHO_CONDITIONS: {
        // No reply of its own: the two frames of what is stored.
        std::unique_lock lock(m_lock);
        Body first = ConditionsFrame(0);
        if (m_wrongEchoes > 0) {
            --m_wrongEchoes;
            // Changes only the copy that is sent; the stored humidity stays as it was.
            ++first[1]; // the humidity, as if the unit had kept another value
        }
        // Holds just the seconds of the volume time and the volume coefficient. The fields for the
        // gas coefficients and the time stay 0, unlike in a record's second frame.
        Body second{};
        second[0] = m_volumeTime[2];
        std::copy(m_volumeCoefficient.begin(), m_volumeCoefficient.end(), second.begin() + 1);
        lock.unlock();
        Send(link, command, first, m_options.replyDelayMs);
        // The extra 50 ms put the second frame after the first.
        Send(link, command, second, m_options.replyDelayMs + 50);
        break;
    }
    case UNIT_CMD_SPIROMETRY:
        StopStream();
        Reply(link, command);
        // Set after the reply, so the very next byte, even in the same block, is taken as a
        // request of the serial link.
        m_spirometry = true;
        break;
    case UNIT_CMD_OPEN_DIRECTORY: {
        std::unique_lock lock(m_lock);
        if (m_refusedDirectories > 0) {
            // A refusal is silence: the command gets no reply at all.
            --m_refusedDirectories;
            break;
        }
        lock.unlock();
        Reply(link, command);
        break;
    }
    case UNIT_CMD_VENTILATE:
    case UNIT_CMD_TEST_START:
        Reply(link, command);
        break;
    default:
        break; // the unit ignores bytes it does not know
    }
}

// Called with m_lock held. The volume time is split over the frames: hour and minute end the
// first, the seconds open the second.
CMeasuringUnitDevice::Body CMeasuringUnitDevice::ConditionsFrame(int which) const
{
    Body body{};
    if (which == 0) {
        std::copy(m_ambient.begin(), m_ambient.end(), body.begin());
        std::copy(m_date.begin(), m_date.end(), body.begin() + 4);
        std::copy(m_gasTime.begin(), m_gasTime.end(), body.begin() + 7);
        body[10] = m_volumeTime[0];
        body[11] = m_volumeTime[1];
    } else {
        body[0] = m_volumeTime[2];
        std::copy(m_volumeCoefficient.begin(), m_volumeCoefficient.end(), body.begin() + 1);
        std::copy(m_gasCoefficients.begin(), m_gasCoefficients.end(), body.begin() + 5);
        std::copy(m_time.begin(), m_time.end(), body.begin() + 9);
    }
    return body;
}

// The callback holds the link by reference, as in the other streams, so the link and this device
// must outlive what is scheduled. The stream runs on until the generation changes.
void CMeasuringUnitDevice::StreamZeroCheck(ISimLink& link, std::uint64_t generation)
{
    link.Schedule(m_options.zeroCheckPeriodMs, [this, &link, generation] {
        if (generation != m_generation)
            return;
        Body body{};
        std::uint8_t offset = m_zeroed ? 0 : kDrift;
        body[0] = offset; // volume
        body[3] = offset; // O2
        body[4] = offset; // CO2
        Send(link, UNIT_CMD_ZERO_CHECK, body, 0);
        StreamZeroCheck(link, generation);
    });
}

void CMeasuringUnitDevice::StreamCalibration(ISimLink& link, std::uint64_t generation, int index, double co2, double o2)
{
    link.Schedule(m_options.calibrationPeriodMs, [this, &link, generation, index, co2, o2] {
        if (generation != m_generation)
            return;
        // The sign changes every two frames: indexes 0 and 1 add the noise, 2 and 3 subtract it.
        const int noise = (index / 2) % 2 == 0 ? m_options.gasNoise : -m_options.gasNoise;
        // Held at 0 because the counts are unsigned: 1 count with a noise of -2 would otherwise
        // wrap to 65535.
        auto counts = [noise](double value) { return std::uint16_t(std::max(0L, std::lround(value) + noise)); };
        const std::uint16_t co2Counts = counts(co2);
        const std::uint16_t o2Counts = counts(o2);
        // Readings: CO2 in fields 9 and 10, the O2 deficit below 20.9 % in fields 11 and 12;
        // 0xAA in field 8 ends the phase.
        Body body{};
        body[8] = std::uint8_t(co2Counts >> 8);
        body[9] = std::uint8_t(co2Counts);
        body[10] = std::uint8_t(o2Counts >> 8);
        body[11] = std::uint8_t(o2Counts);
        // The index starts at 0, so calibrationFrames ordinary frames come before the last one;
        // with 10, the eleventh is marked as the end.
        const bool last = index >= m_options.calibrationFrames;
        if (last && m_options.endPhases)
            body[7] = UNIT_PHASE_END;
        Send(link, UNIT_CMD_GAS_CALIBRATION, body, 0);
        // With endPhases off no frame is marked, and the readings go on until the stream is
        // stopped.
        if (!last || !m_options.endPhases)
            StreamCalibration(link, generation, index + 1, co2, o2);
    });
}

// Has no last frame: it repeats until the generation changes.
void CMeasuringUnitDevice::StreamBigSetup(ISimLink& link, std::uint64_t generation, int index)
{
    link.Schedule(m_options.bigSetupPeriodMs, [this, &link, generation, index] {
        if (generation != m_generation)
            return;
        double o2 = 0.0, co2 = 0.0;
        {
            std::lock_guard lock(m_lock);
            o2 = m_gasO2;
            co2 = m_gasCO2;
        }
        const int noise = (index / 2) % 2 == 0 ? m_options.gasNoise : -m_options.gasNoise;
        // The O2 deficit below 20.9 % goes signed: a gas richer than air reads below zero.
        const auto o2Counts = std::int16_t(std::lround((20.9 - o2) / 0.05 * m_options.o2Gain) + m_options.o2Offset + noise);
        // With a gain of 1 and no offset or noise, 5 % CO2 gives 100 counts. Unlike the O2
        // deficit, CO2 is held at 0.
        const auto co2Counts =
            std::uint16_t(std::max(0L, std::lround(co2 / 0.05 * m_options.co2Gain) + m_options.co2Offset + noise));
        Body body{};
        body[8] = std::uint8_t(co2Counts >> 8);
        body[9] = std::uint8_t(co2Counts);
        // A gas with 25.9 % O2 gives -100 counts at gain 1 without offset or noise, which goes as
        // 0xFF9C, the bytes 255 and 156.
        body[10] = std::uint8_t(std::uint16_t(o2Counts) >> 8);
        body[11] = std::uint8_t(o2Counts);
        // These frames carry the kind of the cable start, although the calibration command set
        // them going.
        Send(link, UNIT_CMD_START_CABLE, body, 0);
        StreamBigSetup(link, generation, index + 1);
    });
}

CMeasuringUnitDevice::Body CMeasuringUnitDevice::BreathBody(const UnitBreath& breath, std::int64_t startMs) const
{
    // The unit's clock counts 1/255 s; a time in ms goes to the nearest count.
    auto toCounts = [](std::int64_t ms) { return (ms * 255 + 500) / 1000; };
    // 1500 ms become 383 counts, which is second 1 and tick 128. Minutes wrap at 60, so the stamp
    // alone does not tell the hour.
    auto stamp = [&toCounts](std::int64_t ms, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& ticks) {
        const std::int64_t counts = toCounts(ms);
        minute = std::uint8_t(counts / (255 * 60) % 60);
        second = std::uint8_t(counts / 255 % 60);
        ticks = std::uint8_t(counts % 255);
    };
    Body body{};
    // The volume goes low byte first, the reverse of the two-byte values in the conditions.
    body[0] = std::uint8_t(breath.volume & 0xFF);
    body[1] = std::uint8_t(breath.volume >> 8);
    body[2] = breath.heartRate;
    body[3] = breath.o2;
    body[4] = breath.co2;
    // Only the start has an hour; an end stamp past the full hour just shows a smaller minute.
    body[5] = std::uint8_t(toCounts(startMs) / (255 * 3600) % 24);
    stamp(startMs, body[6], body[7], body[8]);
    // Without an expiration time the end stamp falls at the end of the whole breath.
    stamp(startMs + (breath.expirationMs > 0 ? breath.expirationMs : breath.durationMs), body[9], body[10], body[11]);
    return body;
}

void CMeasuringUnitDevice::StartBreaths(ISimLink& link, std::uint8_t kind)
{
    m_streamKind = kind;
    {
        std::lock_guard lock(m_lock);
        // Chosen once per start, the pump before the patient.
        m_stream = m_pump ? m_pump : m_breaths;
    }
    // OffRun is asked only when the pump is the source, so a patient's breaths neither count as
    // pump runs nor get the off gain.
    m_streamGain = m_stream != m_breaths && OffRun(m_pumpRuns) ? m_options.offGain : 1.0;
    // Both times start equal, so the first breath is stamped 0.
    m_clockStartMs = link.NowMs();
    m_breathStartMs = m_clockStartMs;
    NextBreath(link, m_generation);
}

void CMeasuringUnitDevice::NextBreath(ISimLink& link, std::uint64_t generation)
{
    UnitBreath breath;
    // Without a source, or when it has no more breaths, the stream ends without a frame to say so.
    if (!m_stream || !m_stream->Next(breath))
        return;
    breath.volume = std::uint16_t(std::lround(breath.volume * m_streamGain));
    // At least 1 ms, so that the breath clock moves on with each breath.
    breath.durationMs = std::max(breath.durationMs, 1);
    // A breath is sent when it is over. The speed-up shortens only this wait: 3000 ms at a
    // speed-up of 10 waits 300 ms, yet the stamps advance by 3000 ms.
    link.Schedule(std::max(breath.durationMs / std::max(m_options.breathSpeedUp, 1), 1), [this, &link, generation, breath] {
        if (generation != m_generation)
            return;
        // Built before the start moves on, as the body needs this breath's own start.
        Body body = BreathBody(breath, m_breathStartMs - m_clockStartMs);
        m_breathStartMs += breath.durationMs;
        {
            std::lock_guard lock(m_lock);
            // Stored with the gain applied and also while detached, so the record holds breaths
            // that were never sent.
            if (m_recording >= 0)
                m_records[size_t(m_recording)].breaths.push_back(breath);
        }
        if (!m_detached) {
            Send(link, m_streamKind, body, 0, breath.endTidalCo2);
            // The sensor's frame follows each breath under the same kind, with its values high
            // byte first.
            if (m_options.oldAmbientSensor) {
                Body sensor{};
                sensor[0] = std::uint8_t(m_options.ambientTemperature >> 8);
                sensor[1] = std::uint8_t(m_options.ambientTemperature);
                sensor[2] = std::uint8_t(m_options.ambientHumidity >> 8);
                sensor[3] = std::uint8_t(m_options.ambientHumidity);
                bool isLong = m_long;
                m_long = false; // the sensor frame is always 14 bytes
                Send(link, m_streamKind, sensor, 0);
                m_long = isLong;
            }
        }
        NextBreath(link, generation);
    });
}

void CMeasuringUnitDevice::ReadRecord(ISimLink& link, int index)
{
    // Worked on as a copy, so the lock is free while the frames are sent and a shortened reading
    // leaves the stored record whole.
    Record record;
    bool silenceHalfway = false;
    {
        std::lock_guard lock(m_lock);
        if (index < 0 || index >= kRecords || !m_records[size_t(index)].used)
            return;
        record = m_records[size_t(index)];
        if (m_silentRecordReads > 0) {
            --m_silentRecordReads;
            silenceHalfway = true;
        }
    }
    // The conditions and the first half of the breaths still come, rounded down: 3 of 7.
    if (silenceHalfway)
        record.breaths.resize(record.breaths.size() / 2);
    int delay = m_options.replyDelayMs;
    // All frames are handed over at once with growing delays: a reply delay of 10 and a period of
    // 20 give 30, 50, 70 ms.
    for (const Body& conditions : record.conditions)
        Send(link, UNIT_CMD_READ_RECORD, conditions, delay += m_options.recordFramePeriodMs);
    // The record keeps no start times, so they are rebuilt from 0 by adding up the durations.
    std::int64_t start = 0;
    for (const UnitBreath& breath : record.breaths) {
        Send(link, UNIT_CMD_READ_RECORD, BreathBody(breath, start), delay += m_options.recordFramePeriodMs,
             breath.endTidalCo2);
        start += breath.durationMs;
    }
}
