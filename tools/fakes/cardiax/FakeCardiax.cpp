// Stand-in for the Cardiax PC-ECG program. It owns a window of class "TombelGrFrame" and answers
// Tombel's messages as the script "<program>.script" says, one setting a line:
//   appear <ms>|never      the window appears after <ms> (real time), or never (the program
//                          then ends after half a second)
//   running 0|1            the acquisition's state at start (0)
//   hr <rate> <rate> ...   heart rates answered in turn, the last one repeated (70)
//   refuse start|stop      the acquisition will not start, or not stop
//   report none            no report: the copy request answers 1
//   report <file>          a report text (beside the script); several are given in turn
//   empty <count>          the first <count> copies put an empty text on the clipboard
//   block oversized        the report's block is padded with zeros to 70000 bytes
//   block unterminated     the report's block ends without its zero
// It appends to "<program>.log" one line per event: "start <arguments>", "query <state>",
// "start <result>", "stop <result>", "hr <rate>", "copy <what>", "release", "end". It ends on the
// release message (or after its lifetime).
#include "PeerLoop.h"

#include "core/GlobalMemory.h"
#include "ipc/Clipboard.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kQueryState = WM_USER + 1;
constexpr UINT kGetHr = WM_USER + 3;
constexpr UINT kCopyReport = WM_USER + 8;
constexpr UINT kStart = WM_USER + 0x15;
constexpr UINT kStop = WM_USER + 0x16;
constexpr UINT kRelease = WM_USER + 0x17;
constexpr size_t kOversizedBytes = 70000;

struct Script {
    int appearMs = 0; // -1: never
    bool running = false;
    std::vector<int> rates{70};
    bool refuseStart = false;
    bool refuseStop = false;
    bool noReport = false;
    std::vector<std::string> reports;
    int empty = 0;
    bool oversized = false;
    bool unterminated = false;
};

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

Script ReadScript(const std::string& file)
{
    Script s;
    std::ifstream in(file);
    const auto folder = std::filesystem::path(file).parent_path();
    bool ratesGiven = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb, word;
        words >> verb >> word;
        if (verb == "appear")
            s.appearMs = word == "never" ? -1 : std::stoi(word);
        else if (verb == "running")
            s.running = word == "1";
        else if (verb == "hr") {
            if (!ratesGiven)
                s.rates.clear();
            ratesGiven = true;
            for (std::istringstream rates(line.substr(2)); rates >> word;)
                s.rates.push_back(std::stoi(word));
        } else if (verb == "refuse")
            (word == "start" ? s.refuseStart : s.refuseStop) = true;
        else if (verb == "report" && word == "none")
            s.noReport = true;
        else if (verb == "report")
            s.reports.push_back(ReadFile(folder / word));
        else if (verb == "empty")
            s.empty = std::stoi(word);
        else if (verb == "block")
            (word == "oversized" ? s.oversized : s.unterminated) = true;
    }
    return s;
}

// Puts 'bytes' on the clipboard under the private format.
bool PutOnClipboard(UINT format, const std::string& bytes)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    bool put = false;
    if (block) {
        if (void* data = GlobalLock(block)) {
            std::memcpy(data, bytes.data(), bytes.size());
            GlobalUnlock(block);
            put = SetClipboardData(format, block) != nullptr;
        }
        if (!put)
            GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::ofstream log(program + ".log", std::ios::app);
    log << "start";
    for (int i = 1; i < argc; ++i)
        log << ' ' << argv[i];
    log << std::endl;

    Script script = ReadScript(program + ".script");
    const UINT format = RegisterClipboardFormat("tombel");
    size_t rate = 0, report = 0;
    int copies = 0;
    PeerLoop* running = nullptr;
    PeerLoop loop([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        switch (message) {
        case kQueryState:
            log << "query " << script.running << std::endl;
            return script.running;
        case kStart:
            script.running = script.running || !script.refuseStart;
            log << "start " << script.running << std::endl;
            return script.running;
        case kStop:
            script.running = script.running && script.refuseStop;
            log << "stop " << !script.running << std::endl;
            return !script.running;
        case kGetHr: {
            const int value = script.rates[std::min(rate++, script.rates.size() - 1)];
            log << "hr " << value << std::endl;
            return value;
        }
        case kCopyReport: {
            if (script.noReport || script.reports.empty()) {
                log << "copy none" << std::endl;
                return 1;
            }
            std::string bytes;
            if (copies++ < script.empty) {
                bytes.assign(1, '\0');
                log << "copy empty" << std::endl;
            } else {
                bytes = script.reports[std::min(report++, script.reports.size() - 1)];
                if (!script.unterminated)
                    bytes.push_back('\0');
                if (script.oversized)
                    bytes.resize(std::max(bytes.size(), kOversizedBytes), '\0');
                log << "copy report " << bytes.size() << std::endl;
            }
            return PutOnClipboard(format, bytes) ? 0 : 1;
        }
        case kRelease:
            log << "release" << std::endl;
            running->Quit();
            return 0;
        default:
            return 0;
        }
    });
    running = &loop;
    if (script.appearMs < 0) {
        // Nobody can release it: it ends soon by itself.
        loop.RunUntil([] { return false; }, std::chrono::milliseconds(500), &PeerLoop::Ready);
        log << "end" << std::endl;
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(script.appearMs));
    HWND self = CBus::Instance().CreateWindowHandle("TombelGrFrame", "Cardiax",
                                                    WindowEntry::TopLevel | WindowEntry::Visible | WindowEntry::Enabled);
    loop.Run(true);
    log << "end" << std::endl;
    CBus::Instance().DestroyWindowHandle(self);
    return 0;
}
