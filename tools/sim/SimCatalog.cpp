/*
 * Turns a simulator's name and a set of options into a device ready to be run. Make picks the
 * branch by name; most devices are built with no arguments, while the echo-checksum device, the
 * load stream, the script and the measuring unit go through helpers that use the options. A bad
 * option or an unknown name comes back as nullptr with a message in 'error'. ParseBreaths fills in
 * the breath options beforehand from text, and Names supplies the texts for a listing.
 */
#include "SimCatalog.h"

#include "AmbientSensorDevice.h"
#include "BloodPressureDevice.h"
#include "EchoChecksumDevice.h"
#include "ErgosanaP10Device.h"
#include "GeneratedBreaths.h"
#include "HPCosmosDevice.h"
#include "KTR90Device.h"
#include "Monark829Device.h"
#include "FieldTestRecords.h"
#include "MeasuringUnitDevice.h"
#include "Monark839Device.h"
#include "Q418ADevice.h"
#include "Q418CDevice.h"
#include "RelayBoxDevice.h"
#include "WeatherSensorDevice.h"
#include "ScriptedDevice.h"
#include "StabilSensorDevice.h"
#include "StreamingDevice.h"
#include "T2000Device.h"
#include "VLT100Device.h"

namespace {

// Every command byte is answered with a frame of the set length: payload bytes that count up with
// each answer, the checksum, and the echo.
std::unique_ptr<ISimDevice> MakeEchoChecksum(const SimOptions& options, std::string& error)
{
    // Two bytes of the frame go to the checksum and the echo, so 2 is the shortest length and
    // leaves an empty payload; without the check, 'frameLength - 2' would wrap round to a huge
    // size for 0 or 1.
    if (options.frameLength < 2 || options.frameLength > 256) {
        error = "frame length must be 2 to 256";
        return nullptr;
    }
    auto device = std::make_unique<CEchoChecksumDevice>();
    // One counter shared by all 256 commands, kept alive by the handlers that capture it. With
    // 14-byte frames a first command 10 (hex) gets the payload 10 to 1B, and a command 20 after it
    // gets 21 to 2C. The counter and the payload bytes wrap at 256.
    auto counter = std::make_shared<std::uint8_t>(0);
    for (int code = 0; code < 256; ++code) {
        size_t n = options.frameLength - 2;
        device->AddCommand({std::uint8_t(code), 0,
                            [code, n, counter](const std::vector<std::uint8_t>&) {
                                std::vector<std::uint8_t> payload(n);
                                for (size_t i = 0; i < n; ++i)
                                    payload[i] = std::uint8_t(code + i + *counter);
                                ++*counter;
                                return payload;
                            },
                            true, 0});
    }
    return device;
}

// Load frames of an ergometer: 03, load low byte, load high byte, sum of the three; the load steps
// by 5 W per frame from 0 to 400 W and over again.
std::unique_ptr<ISimDevice> MakeStream(const SimOptions& options, std::string& error)
{
    if (options.periodMs < 1 || options.periodMs > 60000) {
        error = "period must be 1 to 60000 ms";
        return nullptr;
    }
    return std::make_unique<CStreamingDevice>(options.periodMs, [](std::uint64_t index) {
        // The load follows from the frame's index alone, 81 values from 0 to 400 W: index 60 gives
        // 300 W (0x12C) and the frame 03 2C 01 30, index 81 starts again at 0.
        unsigned load = unsigned(index % 81) * 5;
        std::vector<std::uint8_t> frame{0x03, std::uint8_t(load & 0xFF), std::uint8_t(load >> 8)};
        frame.push_back(CEchoChecksumDevice::Sum(frame.data(), frame.size()));
        return frame;
    });
}

std::unique_ptr<ISimDevice> MakeScripted(const SimOptions& options, std::string& error)
{
    auto device = std::make_unique<CScriptedDevice>();
    if (!device->LoadScript(options.script, error))
        return nullptr;
    return device;
}

// The measuring unit breathing a generated exercise test, the recorded frames of the options, or a
// few sample breaths.
std::unique_ptr<CMeasuringUnitDevice> MakeMeasuringUnitBreathing(const SimOptions& options, std::string& error)
{
    // Checked before the source of the breaths is chosen, so it holds for recorded and generated
    // breaths alike.
    if (options.speed < 1) {
        error = "the speed is a whole number of 1 or more";
        return nullptr;
    }
    CMeasuringUnitDevice::Options unit;
    unit.breathSpeedUp = options.speed;
    unit.breathingAfterZeroing = options.breathingAfterZeroing;
    if (options.breaths == SimOptions::Breaths::Generated) {
        // Frames given along with generated breaths are an error rather than being dropped
        // silently.
        if (!options.frames.empty()) {
            error = "recorded frames and generated breaths exclude each other";
            return nullptr;
        }
        return std::make_unique<CMeasuringUnitDevice>(
            std::make_shared<CGeneratedBreaths>(CGeneratedBreaths::DefaultTest(options.seed)), unit);
    }
    // The sample stands unless the options bring a frame list; only then does Parse run, with the
    // same vector to fill. A list that parses but leaves no frame is caught by the check after it,
    // so the unit is not given an empty set of breaths.
    std::vector<std::vector<std::uint8_t>> frames = CRecordedBreaths::Sample();
    if (!options.frames.empty() && !CRecordedBreaths::Parse(options.frames, frames, error))
        return nullptr;
    if (frames.empty()) {
        error = "the frame list holds no frame";
        return nullptr;
    }
    return std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(std::move(frames)), unit);
}

// The measuring unit breathing a generated exercise test, the recorded frames of the options, or a
// few sample breaths; its memory empty or holding generated field tests.
std::unique_ptr<ISimDevice> MakeMeasuringUnit(const SimOptions& options, std::string& error)
{
    // A failed set-up passes through as nullptr with its error. The field tests take the same seed
    // as the generated breaths, and it counts here even when the breaths are recorded.
    auto unit = MakeMeasuringUnitBreathing(options, error);
    if (unit && options.fieldTests)
        FieldTestRecords::Store(*unit, options.seed);
    return unit;
}

} // namespace

namespace SimCatalog {

// Each name here has its branch in Make, but nothing ties the two lists together: a simulator
// added only to this one would be listed and then refused as unknown.
std::vector<std::pair<std::string, std::string>> Names()
{
    return {
        {"echo-checksum", "answers any command byte with a fixed-length frame: payload, checksum, echo"},
        {"relay-box", "relay box: acknowledges 38 FF out state sum, answers 39 FF in sum with the input and 39"},
        {"stream", "ergometer load frames 03 lo hi sum at a fixed period"},
        {"scripted", "request -> reply rules from a script file"},
        {"hp-cosmos", "HP-Cosmos treadmill: SOH code value checksum ETB, acknowledged and answered"},
        {"t2000", "GE T2000 treadmill: letter and four digits, CR; echoes each line"},
        {"q418c", "Q418 C treadmill: ESC letter value; CR for settings, letter and value for queries"},
        {"q418a", "Q418 A / Trackmaster treadmill: A1 reset, A3/A4 and four digits, no answers"},
        {"ergosana-p10", "Ergosana P10 bicycle: letter and three digits, CR; five-byte answers"},
        {"ktr90", "KTR90 bicycle: letter and three digits, CR; ESC m and m answered with the load"},
        {"vlt100", "VLT-100 bicycle: four comma-separated numbers, answered with ACK BEL"},
        {"monark839", "Monark 839 bicycle: words and values, CR LF; answers lines ended by LF"},
        {"monark829", "Monark 829 bicycle: letter and number, CR; answers numbers ended by CR"},
        {"stabil-sensor", "stabilisation sensor module: 1 hex readings, 2 channel packet, 3 echo"},
        {"measuring-unit", "measuring unit: one-byte commands, 14/16-byte frames, breaths from --frames FILE or generated, --field-tests in its memory"},
        {"ambient-sensor", "ambient sensor: '2' answered with raw temperature, humidity and '2'"},
        {"weather-sensor", "laboratory conditions sensor: '1' answered with \"PP HH-TT \" CR LF in hexadecimal"},
        {"blood-pressure", "blood-pressure monitor: INITR reports, INIT/STRT/STOP/ENDD/CLRR, 28-byte results"},
    };
}

// Names must match exactly, case included. Success is told by the pointer and not by 'error',
// which is not cleared here.
std::unique_ptr<ISimDevice> Make(const std::string& name, const SimOptions& options, std::string& error)
{
    if (name == "echo-checksum")
        return MakeEchoChecksum(options, error);
    if (name == "relay-box")
        return std::make_unique<CRelayBoxDevice>();
    if (name == "stream")
        return MakeStream(options, error);
    if (name == "scripted")
        return MakeScripted(options, error);
    if (name == "hp-cosmos")
        return std::make_unique<CHPCosmosDevice>();
    if (name == "t2000")
        return std::make_unique<CT2000Device>();
    if (name == "q418c")
        return std::make_unique<CQ418CDevice>();
    if (name == "q418a")
        return std::make_unique<CQ418ADevice>();
    if (name == "ergosana-p10")
        return std::make_unique<CErgosanaP10Device>();
    if (name == "ktr90")
        return std::make_unique<CKTR90Device>();
    if (name == "vlt100")
        return std::make_unique<CVLT100Device>();
    if (name == "monark839")
        return std::make_unique<CMonark839Device>();
    if (name == "monark829")
        return std::make_unique<CMonark829Device>();
    if (name == "stabil-sensor")
        return std::make_unique<CStabilSensorDevice>();
    if (name == "measuring-unit")
        return MakeMeasuringUnit(options, error);
    if (name == "weather-sensor")
        return std::make_unique<CWeatherSensorDevice>();
    if (name == "ambient-sensor")
        return std::make_unique<CAmbientSensorDevice>();
    if (name == "blood-pressure")
        return std::make_unique<CBloodPressureDevice>();
    error = "unknown simulator '" + name + "'";
    return nullptr;
}

// 'options' is written only once the whole text has been accepted, so a false return leaves it as
// it was. "recorded" keeps the seed already set, while plain "generated" sets it to 1.
bool ParseBreaths(const std::string& text, SimOptions& options)
{
    if (text == "recorded") {
        options.breaths = SimOptions::Breaths::Recorded;
        return true;
    }
    const std::string generated = "generated";
    if (text.compare(0, generated.size(), generated) != 0)
        return false;
    std::uint32_t seed = 1;
    if (text.size() > generated.size()) {
        const std::string number = text.substr(generated.size() + 1);
        // The order of the tests matters: only one to ten digits reach stoull, which then can
        // neither throw nor overflow. Ten digits are enough for 4294967295, while 4294967296 fails
        // the last test. "generated:" fails on the empty number and "generated7" on the missing
        // colon.
        if (text[generated.size()] != ':' || number.empty() || number.size() > 10 ||
            number.find_first_not_of("0123456789") != std::string::npos || std::stoull(number) > UINT32_MAX)
            return false;
        seed = std::uint32_t(std::stoull(number));
    }
    options.breaths = SimOptions::Breaths::Generated;
    options.seed = seed;
    return true;
}

} // namespace SimCatalog
