// Pelvar's window inside the test program (with Pelvar's resources as the program's): its about
// box, its menu commands, its settings and what it tells the user when a patient cannot be handed
// over.
#include "MessageRecorder.h"

#include "PelvarWnd.h"
#include "PermittedSender.h"
#include "resource.h"

#include "BridgeMessages.h"
#include "SmartFile.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Resources.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/Dialog.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tests work on real files under the folder that drive C: is mapped to on the host, so this
// path and Windows paths such as C:\Kelm name the same place.
std::string KelmFolder() { return Paths::DriveRoot('C') + "/Kelm"; }

// Stores a setting as a string whose size counts the terminating zero. A failed ASSERT here leaves
// only this helper, and the calling test goes on.
void SetValue(const char* name, const CString& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, CPelvarSettings::Key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), DWORD(value.GetLength() + 1));
    RegCloseKey(key);
}

// Gives an empty string when the key or the value is missing, so a test comparing with real text
// fails instead of reading leftovers.
CString Value(const char* name)
{
    HKEY key = nullptr;
    char text[256] = {};
    // One byte is held back from the zeroed buffer, so the text ends in a zero even if the stored
    // data has none.
    DWORD size = sizeof text - 1;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, CPelvarSettings::Key, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
        RegCloseKey(key);
    }
    return CString(text);
}

// Runs the window in the test process, against the user's real registry key and the real Kelm
// folder. Both are cleared before or after each test, because a setting or file left behind would
// change what the next window does. Tests store their settings first and then call Create.
class PelvarWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar");
        fs::create_directories(KelmFolder());
    }
    void TearDown() override
    {
        // The handle is asked, not the pointer: once the window has gone, m_wnd dangles, while
        // IsWindow still gives a valid answer for m_hwnd.
        if (m_wnd && IsWindow(m_hwnd))
            m_wnd->DestroyWindow(); // the window deletes itself
        // The message loop and the language belong to the whole process, so a quit posted by one
        // test would otherwise still be pending in the next.
        CMessageLoop::Instance().ResetQuit();
        Resources::SetLanguage(Resources::English);
        fs::remove_all(KelmFolder());
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Kelm\\Pelvar");
    }

    void Create()
    {
        // No test deletes this object, since destroying the window does so.
        m_wnd = new CPelvarWnd;
        ASSERT_TRUE(m_wnd->CreateMainWindow("TFormWM", "Pelvar"));
        m_hwnd = m_wnd->GetSafeHwnd();
    }

    // A patient record as SmartSoft copies it.
    void CopyPatient()
    {
        // The zeroed bytes leave the other fields empty. The surname field starts with its length,
        // 5, followed by the five letters. SendMessage returns only after the window has handled
        // the copy, so the local record lives long enough.
        std::vector<BYTE> record(95, 0);
        record[0] = 5;
        std::copy_n("Nowak", 5, record.begin() + 1);
        COPYDATASTRUCT data{SMARTSOFT_PATIENT, DWORD(record.size()), record.data()};
        ::SendMessage(m_hwnd, WM_COPYDATA, 0, LPARAM(&data));
    }

    // Valid only while m_hwnd is a live window.
    CPelvarWnd* m_wnd = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(PelvarWindowTest, AboutBoxInEnglishAndPolish)
{
    Create();
    EXPECT_FALSE(m_wnd->IsWindowVisible());
    EXPECT_FALSE(m_wnd->GetWidget()->windowIcon().isNull());
    struct Case {
        Resources::Language language;
        const char* caption;
        const char* file;
    };
    for (const Case& c : {Case{Resources::English, "About", "/pelvar-about.en.png"},
                          Case{Resources::Polish, "O programie", "/pelvar-about.pl.png"}}) {
        // Set before the command, so that the box is built from this language's resources.
        Resources::SetLanguage(c.language);
        CString caption, version;
        bool shown = false;
        // Stands in for the modal loop, which would otherwise wait for a user. The box exists only
        // during this call, so its texts and picture are taken here and compared afterwards.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
            shown = true;
            dialog.GetWindowText(caption);
            // The version line is found by its text and not by a control's number; the word
            // "Version" is the same in both languages.
            for (CWnd* child : dialog.GetChildren()) {
                CString text;
                child->GetWindowText(text);
                if (text.Find("Version") >= 0)
                    version = text;
            }
            dialog.GetWidget()->grab().toImage().save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + c.file));
            DialogDriver(dialog).PressOk();
            return IDOK;
        });
        // Sent, not posted: the handler has filled the captured locals by the time this returns.
        m_wnd->SendMessage(WM_COMMAND, IDM_ABOUT);
        // The handler refers to locals of this pass through the loop, so it must be removed before
        // they go out of scope.
        UiHooks::SetModalDialogHandler(previous);
        EXPECT_TRUE(shown);
        EXPECT_EQ(caption, CString(c.caption));
        EXPECT_EQ(version, CString("Pelvar Version 1.0"));
    }
}

TEST_F(PelvarWindowTest, ExitWritesTheSettingsAndEndsTheProgram)
{
    // Both values differ from the ones the program writes by default, so finding them again shows
    // that closing did not replace them with defaults.
    SetValue(CPelvarSettings::NameValue, "Lumtar");         // a stored value is honoured
    SetValue(CPelvarSettings::FolderValue, "D:\\Programs"); // and kept
    Create();
    EXPECT_EQ(m_wnd->Settings().ProgramName(), CString("Lumtar"));
    m_wnd->SendMessage(WM_COMMAND, IDM_EXIT);
    EXPECT_FALSE(IsWindow(m_hwnd));
    // Only a flag in the loop is checked; the test process itself keeps running. The window object
    // is gone by now and m_wnd must not be used.
    EXPECT_TRUE(CMessageLoop::Instance().QuitPosted());
    EXPECT_EQ(Value(CPelvarSettings::NameValue), CString("Lumtar"));
    EXPECT_EQ(Value(CPelvarSettings::FolderValue), CString("D:\\Programs"));
}

TEST_F(PelvarWindowTest, NamesLongerThanTheirBuffersAreNotTaken)
{
    SetValue(CPelvarSettings::NameValue, "AProgramNameOfTwentyChars"); // 25 characters: 26 bytes
    // 16 characters, 17 bytes with the zero: this one fits. The two settings are judged
    // separately, so a refused name does not cost the folder.
    SetValue(CPelvarSettings::FolderValue, "C:\\Kelm\\Eighteen");
    Create();
    EXPECT_EQ(m_wnd->Settings().ProgramName(), CString(CPelvarSettings::DefaultName));
    EXPECT_EQ(m_wnd->Settings().ProgramFolder(), CString("C:\\Kelm\\Eighteen"));
}

// A program that cannot be started still leaves the file written and message 779 posted, with a
// box naming the path that was tried. When the file itself cannot be written, nothing is posted.
TEST_F(PelvarWindowTest, PatientThatCannotBeHandedOverIsReported)
{
    struct Case {
        const char* name;
        const char* folder;
        bool fileBlocked;
        const char* box;
        std::vector<Posted> posted;
    };
    const Case cases[] = {
        {"Missing", "C:\\Kelm", false, "Execute program failed:  C:\\Kelm\\Missing", {{779, 0}}},
        {"Vamber", "Kelm", false, "Execute program failed:  Kelm\\Vamber", {{779, 0}}}, // relative: not started
        {"Vamber", "C:\\Kelm", true, "The patient file cannot be written: C:\\Kelm\\SmartFile.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SetValue(CPelvarSettings::NameValue, c.name);
        SetValue(CPelvarSettings::FolderValue, c.folder);
        const std::string file = Paths::ToHost(CSmartFile::Path);
        if (c.fileBlocked)
            fs::create_directories(file); // a folder in the file's place
        // Made anew for each case, before the window, so counts start at zero and no message or
        // box is missed.
        CMessageRecorder recorder(BridgeMessages::SmartSoftImport);
        MessageBoxRecorder boxes;
        Create();
        CopyPatient();
        // With no message expected there is nothing to wait for; the pump below still lets an
        // unwanted one arrive and fail the comparison.
        if (!c.posted.empty()) {
            ASSERT_TRUE(recorder.WaitForCount(c.posted.size()));
        }
        UiPump::Pump();
        EXPECT_EQ(recorder.Messages(), c.posted);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.LastText(), CString(c.box));
        EXPECT_EQ(fs::is_regular_file(file), !c.fileBlocked);
        // The next case needs a window that reads its own settings, and TearDown then finds a dead
        // handle and leaves it alone.
        m_wnd->DestroyWindow();
        fs::remove_all(file);
    }
}

// The sender is this test process, identified by its process number. Its path is accepted both as
// a Windows path and as a host path. Process number 0 names no program, so it passes only when
// there is no restriction.
TEST(PermittedSender, TakesEveryProgramOrOnlyTheOneNamedByAbsolutePath)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    struct Case {
        bool restricted;
        CString program;
        bool allowsSelf;
    };
    const Case cases[] = {
        {false, "", true},
        {true, Paths::FromHost(self), true},
        {true, CString(self.c_str()), true},
        {true, "C:\\Kelm\\SmartSoft.exe", false},
        {true, "SmartSoft.exe", false}, // not absolute: nothing matches
        {true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.GetString());
        EXPECT_EQ(CPermittedSender(c.restricted, c.program).Allows(getpid()), c.allowsSelf);
        EXPECT_EQ(CPermittedSender(c.restricted, c.program).Allows(0), !c.restricted);
    }
}

} // namespace
