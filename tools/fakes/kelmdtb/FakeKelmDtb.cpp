// Stand-in for the maker's patient-database program KelmDtb. Started as
//   KelmDtb <title words...>
// it gives its top-level window the title (the arguments joined by blanks), answers the format
// request with its clipboard format, answers a patient selection with a patient on the clipboard,
// stores nothing of a saved test but keeps its bytes, and ends on WM_COMMAND IDCANCEL.
//
// The program's path is fixed for its starter, so its options come from the file "<program>.options"
// beside it (blank-separated):
//   --reply <n>          answers every request with result n (default 1)
//   --format-zero        answers the format request with 0
//   --no-window          never makes its window
//   --exit-on-request    ends when a request arrives, without an answer
//   --hold               answers a request only when WM_APP+2 arrives
//   --observer <hwnd>    posts WM_APP+1 to hwnd for every request (wParam: the requesting window,
//                        lParam: the request)
//   --bad-patient        puts a named value instead of a patient on the clipboard
//   --no-data            answers a selection without putting anything on the clipboard
//   --ignore-close       does not end on IDCANCEL
//   --slow-close <ms>    on IDCANCEL, works on for ms (its own time) before it ends
//   --patient <last> <first> <height>  the patient a selection returns (default Nowak Anna 165)
//   --stored             a selection returns the patient of the test saved last, when there is one
//                        (what it keeps of a saved test is all the database it has)
// It appends what happens to "<program>.log", one line per event: "start <pid> <show state>",
// "format", "select", "save", "received <bytes> ok|unreadable", "close", "exit"; the bytes of a
// saved test go to "<program>.received".
#include "BusLoop.h"

#include "DtbParam.h"
#include "DtbPatient.h"
#include "DtbProtocol.h"
#include "DtbTest.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/WinStyles.h"
#include "ipc/Bus.h"
#include "ipc/Clipboard.h"
#include "ipc/Process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace DtbProtocol;

namespace {

constexpr UINT WM_FAKE_REQUEST_SEEN = WM_APP + 1;
constexpr UINT WM_FAKE_ANSWER_NOW = WM_APP + 2;
// A fake whose test died must not live on.
constexpr auto kLifetime = std::chrono::minutes(2);

struct Options {
    WPARAM reply = DTB_DONE;
    bool formatZero = false, noWindow = false, exitOnRequest = false, hold = false;
    bool badPatient = false, noData = false, ignoreClose = false, stored = false;
    HWND observer = nullptr;
    int slowCloseMs = 0;
    std::string lastName = "Nowak", firstName = "Anna";
    WORD height = 165;
};

Options ReadOptions(const std::string& file)
{
    Options o;
    std::ifstream in(file);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool hasValue = i + 1 < words.size();
        if (w == "--reply" && hasValue)
            o.reply = WPARAM(std::strtoul(words[++i].c_str(), nullptr, 10));
        else if (w == "--slow-close" && hasValue)
            o.slowCloseMs = int(std::strtoul(words[++i].c_str(), nullptr, 10));
        else if (w == "--observer" && hasValue)
            o.observer = HandleFromValue(std::strtoul(words[++i].c_str(), nullptr, 10));
        else if (w == "--format-zero")
            o.formatZero = true;
        else if (w == "--no-window")
            o.noWindow = true;
        else if (w == "--exit-on-request")
            o.exitOnRequest = true;
        else if (w == "--hold")
            o.hold = true;
        else if (w == "--bad-patient")
            o.badPatient = true;
        else if (w == "--no-data")
            o.noData = true;
        else if (w == "--ignore-close")
            o.ignoreClose = true;
        else if (w == "--stored")
            o.stored = true;
        else if (w == "--patient" && i + 3 < words.size()) {
            o.lastName = words[++i];
            o.firstName = words[++i];
            o.height = WORD(std::strtoul(words[++i].c_str(), nullptr, 10));
        }
    }
    return o;
}

class FakeKelmDtb {
public:
    FakeKelmDtb(const std::string& program, Options options)
        : m_program(program), m_options(options), m_format(RegisterClipboardFormat("KelmDtb Records"))
    {
    }

    void Log(const std::string& line)
    {
        std::ofstream(m_program + ".log", std::ios::app) << line << std::endl;
    }

    LRESULT Deliver(HWND, UINT message, WPARAM wParam, LPARAM)
    {
        switch (message) {
        case WM_DTB_GET_FORMAT:
            Log("format");
            return m_options.formatZero ? 0 : m_format;
        case WM_DTB_SELECT_PATIENT:
        case WM_DTB_SAVE_TEST:
            Request(message, HandleFromValue(wParam));
            return 0;
        case WM_FAKE_ANSWER_NOW:
            if (m_pending)
                Answer();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                Log("close");
                std::this_thread::sleep_for(std::chrono::milliseconds(m_options.slowCloseMs));
                m_closed = !m_options.ignoreClose;
            }
            return 0;
        }
        return 0;
    }

    bool Ended() const { return m_closed || m_exit; }

    HWND m_self = nullptr;

private:
    void Request(UINT request, HWND requester)
    {
        Log(request == WM_DTB_SELECT_PATIENT ? "select" : "save");
        if (m_options.exitOnRequest) {
            m_exit = true;
            return;
        }
        m_pending = request;
        m_requester = requester;
        if (m_options.observer)
            PostMessage(m_options.observer, WM_FAKE_REQUEST_SEEN, WPARAM(HandleValue(requester)), LPARAM(request));
        if (!m_options.hold)
            Answer();
    }

    void Answer()
    {
        WPARAM result = m_options.reply;
        if (m_pending == WM_DTB_SELECT_PATIENT) {
            if (result == DTB_DONE && !m_options.noData)
                PutRecordOnClipboard();
        } else if (!KeepReceivedTest()) {
            result = DTB_FAILED;
        }
        PostMessage(m_requester, m_pending, result, m_pending == WM_DTB_SELECT_PATIENT ? LPARAM(m_format) : 0);
        m_pending = 0;
    }

    void PutRecordOnClipboard()
    {
        CDtbPatient patient;
        patient.m_strLastName = m_options.lastName.c_str();
        patient.m_strFirstName = m_options.firstName.c_str();
        patient.m_dtBirthDate.SetDate(1971, 3, 14);
        patient.m_wHeight = m_options.height;
        patient.m_dWeight = 61.5;
        patient.m_dwSex = 1;
        CDtbParam notAPatient("VO2", 2.5);
        std::unique_ptr<CDtbTest> saved(m_options.stored ? ReadSavedTest() : nullptr);
        CObject* answer = &patient;
        if (m_options.badPatient)
            answer = &notAPatient;
        else if (saved && saved->m_pPatient)
            answer = saved->m_pPatient;
        CSharedFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << answer;
        }
        if (OpenClipboard(m_self)) {
            EmptyClipboard();
            HGLOBAL block = file.Detach();
            if (!SetClipboardData(m_format, block))
                GlobalFree(block);
            CloseClipboard();
        }
    }

    // The test saved last, null when there is none or it is unreadable.
    CDtbTest* ReadSavedTest() const
    {
        std::ifstream in(m_program + ".received", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.empty())
            return nullptr;
        CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
        CDtbTest* test = nullptr;
        try {
            CArchive ar(&file, CArchive::load);
            ar >> test;
        } catch (CException* e) {
            e->Delete();
            delete test;
            test = nullptr;
        }
        return test;
    }

    // Keeps the bytes of the test on the clipboard and checks that they hold a test record (or
    // nothing); false when they do not.
    bool KeepReceivedTest()
    {
        if (!OpenClipboard(m_self))
            return false;
        bool readable = false;
        std::string bytes;
        if (HGLOBAL block = GetClipboardData(m_format)) {
            const auto* data = static_cast<const char*>(GlobalLock(block));
            bytes.assign(data, GlobalSize(block));
            GlobalUnlock(block);
            CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
            try {
                CArchive ar(&file, CArchive::load);
                CDtbTest* test = nullptr;
                ar >> test;
                delete test;
                readable = true;
            } catch (CException* e) {
                e->Delete();
            }
        }
        CloseClipboard();
        std::ofstream(m_program + ".received", std::ios::binary) << bytes;
        Log("received " + std::to_string(bytes.size()) + (readable ? " ok" : " unreadable"));
        return readable;
    }

    std::string m_program;
    Options m_options;
    UINT m_format;
    UINT m_pending = 0;
    HWND m_requester = nullptr;
    bool m_closed = false;
    bool m_exit = false;
};

} // namespace

int main(int argc, char** argv)
{
    std::string title;
    for (int i = 1; i < argc; ++i)
        title += (i > 1 ? " " : "") + std::string(argv[i]);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const Options options = ReadOptions(program + ".options");
    FakeKelmDtb fake(program, options);
    fake.Log("start " + std::to_string(getpid()) + " " + std::to_string(ProgramStart::ShowCommand()));

    BusLoop loop([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return fake.Deliver(hwnd, message, wParam, lParam);
    });
    if (!options.noWindow) {
        DWORD flags = WindowEntry::TopLevel | WindowEntry::Enabled;
        if (ProgramStart::ShowCommand() != SW_HIDE)
            flags |= WindowEntry::Visible;
        fake.m_self = CBus::Instance().CreateWindowHandle("KelmDtbFake", title.c_str(), flags);
    }
    loop.RunUntil([&] { return fake.Ended(); }, kLifetime, [] { ProgramStart::NotifyInputIdle(); });
    fake.Log("exit");
    if (fake.m_self)
        CBus::Instance().DestroyWindowHandle(fake.m_self);
    return 0;
}
