// Quenor's form inside the test program (with Quenor's resources as the program's), attached to
// the stand-in broker: its log of the load, phase and blood-pressure events, its buttons and its
// picture.
#include "BridgeProcess.h"
#include "BrokerRegistration.h"
#include "MessageRecorder.h"

#include "QuenorForm.h"

#include "BridgeMessages.h"
#include "EventBrokerRecords.h"

#include "core/Paths.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/MessageLoop.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using namespace EventBroker;

// The form lives in the test process and the broker is a real process beside it, started from a
// copy in the Ecg folder. Tests call the form's event methods directly, so the broker only has to
// accept the advice and see it withdrawn. The broker must be registered and its window present
// before the form is created.
class QuenorFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        fs::create_directories(Folder());
        fs::copy_file(FAKE_EBROKER, Broker(), fs::copy_options::overwrite_existing);
        RegisterEventBroker(Paths::FromHost(Broker()));
        std::ofstream(Broker() + ".script").flush(); // no events of its own
        m_broker = std::make_unique<CBridgeProcess>(Broker());
        // Starting a process does not wait for its window. Without this the form could look for
        // the broker too early.
        ASSERT_TRUE(UiPump::RunUntil([] { return FindWindow(ClassId, nullptr) != nullptr; }));
        m_form = CQuenorForm::Create();
        ASSERT_NE(m_form, nullptr);
        m_hwnd = m_form->GetSafeHwnd();
    }
    void TearDown() override
    {
        // The exit test has already closed the form, so the handle is checked first. Closing must
        // come before the wait for the broker, which would otherwise not end.
        if (IsWindow(m_hwnd))
            m_form->Close();
        if (m_broker)
            m_broker->WaitForExit(); // it ends once the advice is withdrawn
        CMessageLoop::Instance().ResetQuit();
        fs::remove_all(Folder());
        RegDeleteTree(HKEY_CURRENT_USER, EventBroker::ServerKey);
    }

    static std::string Folder() { return Paths::DriveRoot('C') + "/Ecg"; }
    static std::string Broker() { return Folder() + "/EventBroker"; }

    CString Log() const
    {
        CString text;
        m_form->mST.GetWindowText(text);
        return text;
    }

    // Builds a load event as the broker would deliver it. The first number is the load in watts in
    // ergometer mode.
    static EventRecord Load(int first, int third)
    {
        return {IID_IXEcgEvent | IID_ILoadChangeEvent, LoadChange, first, third, 0, {}};
    }

    std::unique_ptr<CBridgeProcess> m_broker;
    CQuenorForm* m_form = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(QuenorFormTest, LogsLoadInErgometerModePhasesAndBloodPressure)
{
    CMessageRecorder recorder(BridgeMessages::WelchImport);
    EXPECT_TRUE(m_form->IsIconic());
    // Mode 1 is the ergometer, which makes the next load read as watts.
    m_form->StartRecording({IID_IXECG, 1, u"Ramp1"});
    m_form->Event(Load(125, 0));
    // Speed is in thousandths of km/h and slope in tenths of a percent: 4500 and 55 are logged as
    // 4.5 km/h and 5.5%. The last number, 3, is the phase.
    m_form->Event({IID_IXEcgEvent | IID_ILoadChangeEvent | IID_IPhaseChangeEvent, PhaseChange, 4500, 55, 3, {}});
    // U+0141 has to arrive in the log as the single byte A3 of the ANSI code page.
    m_form->Event({IID_IXEcgEvent | IID_IBloodPressureEvent, BloodPressure, 0, 0, 0, u"130/85 \u0141"});
    m_form->Event({IID_IXEcgEvent | IID_IListEvent, List, 0, 0, 0, {}});
    EXPECT_EQ(Log(), CString("125 Watt\r\nPhase: 3\r\n4.5 km/h, 5.5%\r\nBP: 130/85 \xA3"));
    // Only the start (5) and the load (2) are posted; phase and blood pressure are just logged.
    // The recording's name is missing because it goes out with the first heart rate, and none is
    // sent here.
    ASSERT_TRUE(recorder.WaitForCount(2));
    UiPump::Pump();
    EXPECT_EQ(recorder.Messages(), (std::vector<Posted>{{5, 0}, {2, 125}}));

    // The picture of the form, restored from its minimised start.
    m_form->ShowWindow(SW_RESTORE);
    // A fixed size keeps the picture's dimensions the same from run to run.
    m_form->MoveWindow(0, 0, 300, 150);
    UiPump::Pump();
    const QImage shot = m_form->GetWidget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/quenor-form.png"));

    m_form->SendMessage(WM_COMMAND, m_form->btnClear.GetDlgCtrlID());
    EXPECT_EQ(Log(), CString());
}

TEST_F(QuenorFormTest, LogKeepsTheNewestThousandLines)
{
    m_form->StartRecording({IID_IXECG, 1, u"R"});
    // Loads 1 to 1005 give five lines too many, so the log has to begin at 6 and end at 1005.
    for (int load = 1; load <= CQuenorForm::MaxLogLines + 5; ++load)
        m_form->Event(Load(load, 0));
    const CString log = Log();
    EXPECT_EQ(log.Left(10), CString("6 Watt\r\n7 "));
    EXPECT_EQ(log.Right(9), CString("1005 Watt"));
    // Starts at 1 because the last line has no line break after it: 999 breaks make 1000 lines.
    int lines = 1;
    for (int i = 0; i < log.GetLength(); ++i)
        lines += log[i] == '\n';
    EXPECT_EQ(lines, CQuenorForm::MaxLogLines);
}

TEST_F(QuenorFormTest, ExitButtonWithdrawsTheAdviceAndClosesTheForm)
{
    m_form->SendMessage(WM_COMMAND, m_form->btnExit.GetDlgCtrlID());
    EXPECT_FALSE(IsWindow(m_hwnd));
    // The log is read only after the broker has ended, so that its final line is there.
    EXPECT_EQ(m_broker->WaitForExit(), 0);
    std::ifstream in(Broker() + ".log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The whole text is compared, which also shows that the advice was made and withdrawn exactly
    // once.
    EXPECT_EQ(all, "start\nadvise\nunadvise\nend\n");
}

} // namespace
