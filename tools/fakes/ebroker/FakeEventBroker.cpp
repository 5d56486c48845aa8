// Stand-in for the ECG system's event broker. Started (by a test, or by Quenor as the registered
// server with "-Embedding") it owns the broker's window, takes one advice and then plays the
// script "<program>.script" to the advised window, one event per line, each copied with
// WM_COPYDATA and handled before the next:
//   start <mode> <text>        StartRecording; the recording offers IXECG with the mode and text
//   startn <mode> <count>      the same with a text of <count> letters
//   start-bare                 StartRecording with an object that offers no IXECG
//   stop                       StopRecording
//   hr <heart rate> <time>     HeartRate
//   load <first> <third>       a load-change event (type 4)
//   phase <phase> <first> <third>   a phase-change event (type 8) that is also a load-change event
//   bp <text>                  a blood-pressure event (type 16)
//   list                       a list event (type 32)
//   raw <dispatch id> <hex>    the bytes as given
//   wait                       waits for WM_APP+1 to the broker's window before going on
// It appends to "<program>.log": "start <arguments>", "advise", "unadvise", "sent <n>" after the
// script, "end". It ends when the advice is withdrawn (or after its lifetime).
//
//   fake_ebroker --intrude <script>
// plays the script to the window of class "TfmQuenor" without being the broker, and ends.
#include "PeerLoop.h"

#include "BridgeMessages.h"
#include "EventBrokerRecords.h"

#include "core/CodePage.h"
#include "ipc/Process.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace EventBroker;

namespace {

constexpr UINT WM_FAKE_GO_ON = WM_APP + 1;
constexpr UINT kCopyBoundMs = 10000;

std::u16string Wide(const std::string& utf8)
{
    return CodePage::ToUtf16(CodePage::FromUtf8(utf8));
}

std::string Rest(std::istringstream& words)
{
    std::string rest;
    std::getline(words >> std::ws, rest);
    return rest;
}

struct Datum {
    ULONG_PTR id = 0;
    std::vector<BYTE> bytes;
    bool wait = false;
};

Datum ParseLine(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    Datum d;
    if (verb == "start" || verb == "startn" || verb == "start-bare") {
        XecgRecord r;
        if (verb != "start-bare") {
            r.interfaces = IID_IXECG;
            words >> r.mode;
            if (verb == "startn") {
                int count = 0;
                words >> count;
                for (int i = 0; i < count; ++i)
                    r.text += char16_t(u'a' + i % 26);
            } else {
                r.text = Wide(Rest(words));
            }
        }
        d.id = StartRecording;
        d.bytes = r.Encode();
    } else if (verb == "stop") {
        d.id = StopRecording;
        d.bytes = XecgRecord{IID_IXECG, 0, {}}.Encode();
    } else if (verb == "hr") {
        HeartRateRecord r;
        words >> r.heartRate >> r.time;
        d.id = HeartRate;
        d.bytes = r.Encode();
    } else if (verb == "load" || verb == "phase" || verb == "bp" || verb == "list") {
        EventRecord r;
        r.interfaces = IID_IXEcgEvent;
        if (verb == "load") {
            r.type = LoadChange;
            r.interfaces |= IID_ILoadChangeEvent;
            words >> r.first >> r.third;
        } else if (verb == "phase") {
            r.type = PhaseChange;
            r.interfaces |= IID_ILoadChangeEvent | IID_IPhaseChangeEvent;
            words >> r.phase >> r.first >> r.third;
        } else if (verb == "bp") {
            r.type = BloodPressure;
            r.interfaces |= IID_IBloodPressureEvent;
            r.bloodPressure = Wide(Rest(words));
        } else {
            r.type = List;
            r.interfaces |= IID_IListEvent;
        }
        d.id = Event;
        d.bytes = r.Encode();
    } else if (verb == "raw") {
        std::string hex;
        words >> d.id >> hex;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            d.bytes.push_back(BYTE(std::stoul(hex.substr(i, 2), nullptr, 16)));
    } else if (verb == "wait") {
        d.wait = true;
    }
    return d;
}

std::deque<Datum> ReadScript(const std::string& file)
{
    std::deque<Datum> script;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            script.push_back(ParseLine(line));
    return script;
}

bool Copy(HWND target, const Datum& d)
{
    COPYDATASTRUCT data{d.id, DWORD(d.bytes.size()), d.bytes.empty() ? nullptr : const_cast<BYTE*>(d.bytes.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeout(target, WM_COPYDATA, 0, LPARAM(&data), SMTO_NORMAL, kCopyBoundMs, &result) != 0;
}

int Intrude(const std::string& scriptFile)
{
    HWND quenor = FindWindow(BridgeMessages::QuenorClass, nullptr);
    if (!quenor)
        return 2;
    for (const Datum& d : ReadScript(scriptFile))
        if (!d.wait && !Copy(quenor, d))
            return 3;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--intrude")
        return Intrude(argv[2]);

    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::ofstream log(program + ".log", std::ios::app);
    log << "start";
    for (int i = 1; i < argc; ++i)
        log << ' ' << argv[i];
    log << std::endl;

    std::deque<Datum> script = ReadScript(program + ".script");
    const UINT advise = RegisterWindowMessage(AdviseMessage);
    HWND sink = nullptr;
    bool ended = false, waiting = false;
    int sent = 0;
    PeerLoop* running = nullptr;
    PeerLoop loop([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == advise && lParam == 1 && !sink) {
            sink = HandleFromValue(wParam);
            log << "advise" << std::endl;
            return 1;
        }
        if (message == advise && lParam == 0 && sink == HandleFromValue(wParam)) {
            log << "unadvise" << std::endl;
            ended = true;
            running->Quit();
            return 1;
        }
        if (message == WM_FAKE_GO_ON)
            waiting = false;
        return 0;
    });
    running = &loop;
    HWND self = CBus::Instance().CreateWindowHandle(ClassId, "EventBroker", WindowEntry::TopLevel | WindowEntry::Enabled);
    // The script plays from the loop, once the advice has been answered.
    loop.RunUntil([&] { return ended; }, std::chrono::seconds(120), [&] {
        PeerLoop::Ready();
        while (sink && !waiting && !script.empty()) {
            Datum d = std::move(script.front());
            script.pop_front();
            if (d.wait) {
                waiting = true;
            } else if (Copy(sink, d)) {
                ++sent;
                if (script.empty())
                    log << "sent " << sent << std::endl;
            }
            CBus::Instance().DispatchPending();
        }
    });
    log << "end" << std::endl;
    CBus::Instance().DestroyWindowHandle(self);
    return 0;
}
