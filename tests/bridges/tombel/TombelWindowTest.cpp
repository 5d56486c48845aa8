// Tombel's window as a technician sees it: its size from the fonts, the digits, its saved place,
// its system menu and the two dialogs, and its settings in the store.
#include "MainFrame.h"
#include "TombelPathDlg.h"
#include "TombelPollingDlg.h"
#include "TombelSettings.h"
#include "resource.h"

#include "core/Registry.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/MessageLoop.h"
#include "ui/ClientDC.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

namespace {

// A test fills m_settings first and then calls CreateFrame, since the saved place is taken while
// the window is created.
class TombelWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves and m_frame keeps its old value, so the
        // separately kept handle decides whether there is still a window to destroy.
        if (m_frame && IsWindow(m_hwnd))
            m_frame->DestroyWindow();
        UiPump::Pump();
        // The message loop is shared by the tests of this process; a quit left from this window
        // must not reach the next one.
        CMessageLoop::Instance().ResetQuit();
        // The key is deleted after the window is gone, because destroying the window writes the
        // settings.
        RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Brask");
    }

    void CreateFrame()
    {
        // The frame works on m_settings itself, not on a copy: tests change a field after this
        // call and see it in the dialogs, and read the dialogs' results from it.
        m_frame = new CMainFrame(m_settings, false);
        ASSERT_TRUE(m_frame->CreateMainWindow());
        m_hwnd = m_frame->GetSafeHwnd();
        // With the timer stopped, no tick can change the display between a test's own calls and
        // its checks.
        m_frame->KillTimer(CMainFrame::TimerId);
        m_frame->ShowWindow(SW_SHOW);
        UiPump::Pump();
    }

    CRect WindowRect() const
    {
        CRect r;
        m_frame->GetWindowRect(&r);
        return r;
    }

    // Runs the system-menu command with 'drive' answering its dialog.
    void SysCommand(UINT id, const std::function<void(CDialog&)>& drive)
    {
        // The handler takes the place of the modal loop, so no user is needed. It returns IDCANCEL
        // even after 'drive' pressed OK, and the tests still expect OK's values in the settings.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
            drive(dialog);
            return IDCANCEL;
        });
        // SendMessage returns when the command is done, so the dialog has ended and the caller can
        // check the settings at once. The references captured by the handler stay valid for the
        // same reason.
        m_frame->SendMessage(WM_SYSCOMMAND, id, 0);
        UiHooks::SetModalDialogHandler(previous);
    }

    CTombelSettings m_settings;
    CMainFrame* m_frame = nullptr;
    HWND m_hwnd = nullptr;
};

// Columns of 'image' with a dark pixel, between 'from' and 'to'.
int InkColumns(const QImage& image, int from, int to)
{
    int columns = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(x, y)).lightness() < 100) {
                ++columns;
                // One dark pixel is enough: a column counts once, however tall the stroke in it.
                break;
            }
    return columns;
}

TEST_F(TombelWindowTest, TheWindowFitsTheLabelAndThreeDigits)
{
    CreateFrame();
    CRect client;
    m_frame->GetClientRect(&client);
    // " HR" at 6.5 mm and "200 " at 20 mm, side by side: wider than high, and about 20 mm high.
    CClientDC dc(m_frame);
    // One unit is 0.01 mm in this mode, so 2000 is 20 mm, about 76 pixels at 96 dpi. The y axis
    // points upwards, so the converted height can be negative and is compared by its absolute
    // value.
    dc.SetMapMode(MM_HIMETRIC);
    CSize band(0, 2000);
    dc.LPtoDP(&band);
    EXPECT_GT(client.Width(), client.Height());
    EXPECT_NEAR(client.Height(), std::abs(band.cy), std::abs(band.cy) / 3);

    m_frame->ShowHeartRate(123);
    UiPump::Pump();
    EXPECT_EQ(m_frame->HeartRateText(), CString("123"));
    const QImage shot = m_frame->GetWidget()->grab().toImage();
    shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/tombel-window.png"));
    // Ink in the label's part and in the number's part.
    CPoint numberLeft(m_frame->NumberRect().left, 0);
    // The number's left edge is in the same 0.01 mm units, while the picture is counted in pixels.
    dc.LPtoDP(&numberLeft);
    EXPECT_GT(InkColumns(shot, 0, numberLeft.x), 0);
    EXPECT_GT(InkColumns(shot, numberLeft.x, shot.width()), InkColumns(shot, 0, numberLeft.x));

    // A smaller rate erases the wider digits first.
    m_frame->ShowHeartRate(7);
    UiPump::Pump();
    const QImage seven = m_frame->GetWidget()->grab().toImage();
    seven.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/tombel-window-7.png"));
    EXPECT_EQ(m_frame->HeartRateText(), CString("  7"));
    // Had "123" not been erased, its columns would still be dark and the count could not fall
    // below that of the first picture.
    EXPECT_LT(InkColumns(seven, numberLeft.x, seven.width()), InkColumns(shot, numberLeft.x, shot.width()));
}

TEST_F(TombelWindowTest, ASavedPlaceOnTheDesktopIsTakenAndOneOffItOnlySizes)
{
    struct Case {
        CRect saved;
        bool moved;
    };
    // One place on the desktop, one far off it and one empty, as when nothing was saved. The last
    // two leave the window at 0, 0.
    const Case cases[] = {
        {CRect(50, 60, 150, 160), true},
        {CRect(-5000, -5000, -4900, -4900), false},
        {CRect(), false},
    };
    for (const Case& c : cases) {
        // Set anew for each case before the window is created.
        m_settings.m_windowPosition = c.saved;
        CreateFrame();
        const CRect r = WindowRect();
        if (c.moved)
            EXPECT_EQ(r.TopLeft(), c.saved.TopLeft());
        else
            EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
        m_frame->DestroyWindow();
    }
}

TEST_F(TombelWindowTest, SettingsAreStoredWhenTheWindowGoesAndReadBack)
{
    m_settings.m_tombelPath = "C:\\Cardiax";
    m_settings.m_hrFreq = 3;
    m_settings.m_paramFreq = 0;
    CreateFrame();
    m_frame->MoveWindow(40, 30, WindowRect().Width(), WindowRect().Height());
    // The place is read back after the move, so the later comparison uses what the window really
    // got, not the numbers asked for.
    const CRect placed = WindowRect();
    m_frame->SendMessage(WM_SYSCOMMAND, CMainFrame::IdAlwaysOnTop, 0);
    EXPECT_TRUE(m_settings.m_alwaysOnTop);
    EXPECT_TRUE(m_frame->GetExStyle() & WS_EX_TOPMOST);
    m_frame->DestroyWindow();

    // A fresh object can have these values only from the registry, which shows that destroying the
    // window stored them.
    CTombelSettings read;
    read.Load();
    EXPECT_EQ(read.m_windowPosition, placed);
    EXPECT_TRUE(read.m_alwaysOnTop);
    EXPECT_EQ(read.m_tombelPath, CString("C:\\Cardiax"));
    EXPECT_EQ(read.m_hrFreq, 3u);
    EXPECT_EQ(read.m_paramFreq, 0u);
}

TEST_F(TombelWindowTest, StoredTextsAndValuesAsTheyAreRead)
{
    struct Case {
        const char* position;
        CRect rect;
    };
    // Leading zeros are decimal: "010" gives 10, not the octal 8. Blanks around the commas and
    // minus signs are accepted. A hexadecimal part or a missing fourth number makes the whole
    // rectangle empty, with no part of it kept.
    const Case cases[] = {
        {"10, 20, 300, 400", CRect(10, 20, 300, 400)}, {"08, 010, 0x10, 4", CRect()},
        {"08, 010, 16, 40", CRect(8, 10, 16, 40)},      {"-5,-6 ,  7,8", CRect(-5, -6, 7, 8)},
        {"1, 2, 3", CRect()},                           {"", CRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWindowPosition(c.position), c.rect) << c.position;

    // A value of another type, or a DWORD of another size, keeps the default.
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Brask\\Tombel Import", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, &disposition),
              ERROR_SUCCESS);
    // Read as a number in spite of its type, this text would give 5 instead of the default.
    RegSetValueEx(key, "HR_Freq", 0, REG_SZ, reinterpret_cast<const BYTE*>("5"), 2);
    const BYTE shortValue[2] = {7, 0};
    RegSetValueEx(key, "ParamFreq", 0, REG_BINARY, shortValue, 2);
    // The size of 17 is the 16 characters and the closing null. "09" is no octal number, so it
    // also shows that the stored text is read as decimal.
    RegSetValueEx(key, "WindowPosition", 0, REG_SZ, reinterpret_cast<const BYTE*>("08, 09, 100, 110"), 17);
    RegCloseKey(key);
    CTombelSettings read;
    read.Load();
    EXPECT_EQ(read.m_hrFreq, CTombelSettings::DefaultHrFreq);
    EXPECT_EQ(read.m_paramFreq, CTombelSettings::DefaultParamFreq);
    EXPECT_EQ(read.m_windowPosition, CRect(8, 9, 100, 110));
}

TEST_F(TombelWindowTest, PollingDialogKeepsThePeriodInItsBounds)
{
    struct Case {
        const char* typed;
        bool never;
        DWORD stored;
    };
    // Periods from 1 to 31 rise to 32 and those above 3600 fall to 3600, but 0 stays 0 and is not
    // raised. In the last case the "never" button overrides the typed 77.
    const Case cases[] = {
        {"10", false, 32}, {"1", false, 32},  {"31", false, 32},    {"32", false, 32},
        {"5000", false, 3600}, {"3600", false, 3600}, {"0", false, 0}, {"77", true, 0},
    };
    CreateFrame();
    for (const Case& c : cases) {
        // Back to 600 for each case, so that a result left by the case before cannot pass for this
        // one.
        m_settings.m_paramFreq = 600;
        // Checked after the dialog: if it never opened, this stays empty and the comparison with
        // "600" fails.
        CString shown;
        SysCommand(CMainFrame::IdTombelPolling, [&](CDialog& dialog) {
            DialogDriver driver(dialog);
            shown = driver.Text(IDC_TOMBEL_PARAM_FREQ);
            driver.SetText(IDC_TOMBEL_PARAM_FREQ, c.typed);
            if (c.never) {
                driver.Click(IDC_TOMBEL_NEVER);
                // The button puts 0 into the field at once, before OK.
                EXPECT_EQ(driver.Text(IDC_TOMBEL_PARAM_FREQ), CString("0"));
            }
            driver.PressOk();
        });
        EXPECT_EQ(shown, CString("600"));
        EXPECT_EQ(m_settings.m_paramFreq, c.stored) << c.typed;
    }
    // Cancel keeps the period.
    m_settings.m_paramFreq = 600;
    SysCommand(CMainFrame::IdTombelPolling, [](CDialog& dialog) {
        DialogDriver driver(dialog);
        // 100 lies within the bounds, so OK would have stored it; 600 can remain only through
        // Cancel.
        driver.SetText(IDC_TOMBEL_PARAM_FREQ, "100");
        driver.PressCancel();
    });
    EXPECT_EQ(m_settings.m_paramFreq, 600u);
}

TEST_F(TombelWindowTest, FolderDialogTakesATypedOrBrowsedFolder)
{
    m_settings.m_tombelPath = "C:\\Old";
    CreateFrame();
    CString title, proposed;
    // Stands in for the folder dialog: 'folder' comes in as the proposal and goes out as the
    // choice, and TRUE says that one was made.
    auto previous = UiHooks::SetFolderDialogHandler([&](const CString& t, CString& folder) {
        title = t;
        proposed = folder;
        folder = "C:\\Browsed\\Cardiax";
        return TRUE;
    });
    SysCommand(CMainFrame::IdTombelFolder, [](CDialog& dialog) {
        DialogDriver driver(dialog);
        EXPECT_EQ(driver.Text(IDC_TOMBEL_PATH), CString("C:\\Old"));
        driver.SetText(IDC_TOMBEL_PATH, "C:\\Typed");
        // The hook runs within the click, so the field already holds the browsed folder on the
        // next line.
        driver.Click(IDC_TOMBEL_BROWSE);
        EXPECT_EQ(driver.Text(IDC_TOMBEL_PATH), CString("C:\\Browsed\\Cardiax"));
        const QImage shot = dialog.GetWidget()->grab().toImage();
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/tombel-folder-dialog.png"));
        driver.PressOk();
    });
    UiHooks::SetFolderDialogHandler(previous);
    EXPECT_EQ(title, CString("Insert Folder into Project"));
    // Browsing starts from the text in the field, not from the stored "C:\Old".
    EXPECT_EQ(proposed, CString("C:\\Typed"));
    EXPECT_EQ(m_settings.m_tombelPath, CString("C:\\Browsed\\Cardiax"));

    // This time without browsing: the typed text alone must reach the settings.
    SysCommand(CMainFrame::IdTombelFolder, [](CDialog& dialog) {
        DialogDriver driver(dialog);
        driver.SetText(IDC_TOMBEL_PATH, "D:\\Typed");
        driver.PressOk();
    });
    EXPECT_EQ(m_settings.m_tombelPath, CString("D:\\Typed"));
}

TEST_F(TombelWindowTest, PollingDialogPicture)
{
    CTombelPollingDlg dialog(600);
    auto previous = UiHooks::SetModalDialogHandler([](CDialog& d) -> INT_PTR {
        const QImage shot = d.GetWidget()->grab().toImage();
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/tombel-polling-dialog.png"));
        EXPECT_FALSE(shot.isNull());
        return IDCANCEL;
    });
    // No button is pressed here, so the handler's IDCANCEL is what DoModal returns.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    UiHooks::SetModalDialogHandler(previous);
}

} // namespace
