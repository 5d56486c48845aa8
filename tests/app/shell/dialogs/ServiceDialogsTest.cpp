// The service dialogs against the simulators of their devices, in virtual time so that the
// drivers' pauses cost nothing.
#include "../OptionsFixture.h"

#include "../../measure/SimLine.h"
#include "EchoChecksumDevice.h"
#include "SimCatalog.h"

#include "shell/dialogs/DlgBicycleService.h"
#include "shell/dialogs/DlgCommService.h"
#include "shell/dialogs/DlgQ418Service.h"
#include "shell/dialogs/DlgT2000Service.h"
#include "shell/dialogs/DlgTreadmillService.h"

#include "../../../../resources/Vamber/resource.h"

#include "core/Clock.h"

namespace {

// Opens the service dialogs modally with a simulated device at the other end of the port, and
// compares the bytes that reached the device with what the controls show. The simulated line is
// set up first, because the drivers open their port while the dialog starts. A ModalScript step is
// queued before DoModal and runs inside its modal loop, so the step itself has to end the dialog
// with OK or Cancel. Message boxes are collected in m_boxes, whose count runs on through a test.
class ServiceDialogsTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        // Points the drivers at the simulated port; a test of a failing port overwrites the number
        // afterwards.
        App().m_nErgometrDevCom = int(kSimPort);
        App().m_nErgometrDevTimeout = 100;
    }
    // Makes a simulator by its catalogue name. ASSERT_TRUE needs a function returning void, so an
    // unknown name is reported with EXPECT_TRUE and the catalogue's error text, and the empty
    // pointer is still returned.
    static std::unique_ptr<ISimDevice> Device(const char* name)
    {
        std::string error;
        auto device = SimCatalog::Make(name, SimOptions{}, error);
        EXPECT_TRUE(device) << error;
        return device;
    }
    // As a member of the fixture the clock is in place before SetUp and outlives the lines and
    // dialogs, which are locals of the test bodies.
    VirtualClock m_clock{0, true};
};

TEST_F(ServiceDialogsTest, TheTreadmillDialogSendsTheTaskAndShowsTheFramedAnswer)
{
    SimLine line(Device("hp-cosmos"));
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(driver.Text(IDC_SERVICE_VALUE), CString("-1"));
        driver.SetText(IDC_SERVICE_TASK, "E01");
        driver.Click(IDC_SERVICE_SEND);
        // The answer starts with the task itself; what follows the three characters is left open.
        EXPECT_EQ(driver.Text(IDC_SERVICE_REPLY).Left(3), CString("E01"));
        Picture(dialog, "service-treadmill");
        EXPECT_TRUE(m_boxes.Boxes().empty());
        driver.PressOk();
    });
    CDlgTreadmillService dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // This dialog returns IDOK also when its port does not open, so the result alone does not tell
    // that the step ran.
    EXPECT_TRUE(script.Done());
}

TEST_F(ServiceDialogsTest, TheBicycleDialogTalksToTheMonarkThatTheSettingNames)
{
    // The two driver types end the task differently: 51 sends CR LF after it, 52 a lone CR. The
    // answer is compared as a prefix, so the empty one for 52 accepts whatever the field shows.
    struct Case {
        int type;
        const char* device;
        const char* task;
        const char* sent;
        const char* answer;
    } cases[] = {
        {51, "monark839", "pedal", "pedal\r\n", "pedal: "},
        {52, "monark829", "?0H", "?0H\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        App().m_nErgometerTypeDriver = c.type;
        SimLine line(Device(c.device));
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            // Bytes exchanged while the driver opened lie before this mark. Received(before, 7)
            // then gives just "pedal" with its CR LF, and four bytes cover "?0H" with its CR.
            const size_t before = line.ReceivedTotal();
            driver.SetText(IDC_SERVICE_BIKE_TASK, c.task);
            driver.Click(IDC_SERVICE_SEND);
            EXPECT_EQ(line.Received(before, std::strlen(c.sent)), std::string(c.sent));
            EXPECT_EQ(driver.Text(IDC_SERVICE_BIKE_ANSWER).Left(int(std::strlen(c.answer))), CString(c.answer));
            driver.PressOk(); // "Read": stays open
            EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
            Picture(dialog, "service-bicycle");
            driver.PressCancel();
        });
        CDlgBicycleService dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        for (const auto& box : m_boxes.Boxes()) // the 829's driver asks about its panel itself
            EXPECT_NE(box.text, CString("Communication with ergometer failed."));
    }
}

TEST_F(ServiceDialogsTest, ADriverThatDoesNotOpenReportsAndThenRunsButtonOne)
{
    App().m_nErgometrDevCom = 9; // no device there
    {
        // No step is queued, because the dialog gives up while it opens and DoModal returns by
        // itself.
        ModalScript none;
        CDlgTreadmillService treadmill;
        EXPECT_EQ(treadmill.DoModal(), IDOK) << "closed at once";
        EXPECT_TRUE(none.Done());
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.LastText(), CString("Initiation port failed\nCheck settings !"));
    }
    {
        App().m_nErgometerTypeDriver = 51;
        ModalScript script;
        script.Then([&](CDialog&, DialogDriver& driver) {
            // The treadmill's box is still number 0. The bicycle dialog adds its port failure as
            // number 1 and the failed first read as number 2, which makes three.
            ASSERT_EQ(m_boxes.Boxes().size(), 3u);
            EXPECT_EQ(m_boxes.Boxes()[1].text, CString("Initiation port failed\nCheck settings !"));
            EXPECT_EQ(m_boxes.LastText(), CString("Communication with ergometer failed.")) << "the read tried";
            // Sending without an open driver brings one more box, 3 + 1 = 4, and the dialog stays
            // open until Cancel.
            driver.Click(IDC_SERVICE_SEND);
            EXPECT_EQ(m_boxes.Boxes().size(), 4u);
            driver.PressCancel();
        });
        CDlgBicycleService bicycle;
        EXPECT_EQ(bicycle.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(ServiceDialogsTest, TheT2000DialogSetsTheSpeedAndTheQ418DialogReadsIt)
{
    {
        // The inner blocks end the first dialog and its line before the next device takes over the
        // same simulated port.
        SimLine line(Device("t2000"));
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            const size_t before = line.ReceivedTotal();
            EXPECT_EQ(driver.Text(IDC_SERVICE_VALUE), CString("0"));
            driver.SetText(IDC_SERVICE_VALUE, "5");
            driver.Click(IDC_SERVICE_SEND);
            EXPECT_EQ(line.Received(before, 1).substr(0, 1), std::string("S"));
            Picture(dialog, "service-t2000");
            driver.PressOk();
        });
        CDlgT2000Service dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    {
        SimLine line(Device("q418c"));
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver& driver) {
            // OK reads from the device here and leaves the dialog open, which the further steps
            // depend on.
            driver.PressOk(); // "Czytaj"
            EXPECT_EQ(driver.Text(IDC_SERVICE_BIKE_ANSWER), CString("0.000000"));
            driver.SetText(IDC_SERVICE_BIKE_TASK, "S");
            driver.SetText(IDC_SERVICE_BIKE_VALUE, "40");
            driver.SetCheck(IDC_SERVICE_BACK, true);
            // Taken after the read, so that nothing the read sent is mistaken for the frame below.
            const size_t before = line.ReceivedTotal();
            driver.Click(IDC_SERVICE_SEND);
            // The frame is ESC, the task letter and the value as one raw byte: 40 is 0x28. S is no
            // hexadecimal digit, so the escape \x1B ends before it.
            EXPECT_EQ(line.Received(before, 3), std::string("\x1BS\x28", 3));
            Picture(dialog, "service-q418");
            driver.PressCancel();
        });
        CDlgQ418Service dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(ServiceDialogsTest, CommServiceSendsBytesAndLogsWhatComesBack)
{
    // The device answers with the given bytes, their sum and the command itself. Command 3 so
    // gives 12 + 1 + 1 = 14 bytes, one whole packet, and command 5 gives 5 + 1 + 1 = 7. Command 7,
    // which has no data, gives back its own byte alone.
    auto device = std::make_unique<CEchoChecksumDevice>();
    device->AddCommand(3, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    device->AddCommand(5, std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    device->AddCommand(7, std::vector<std::uint8_t>{}, false);
    SimLine line(std::move(device));
    App().m_nCom = int(kSimPort);
    ModalScript script;
    script.Then([&](CDialog& dialog, DialogDriver& driver) {
        // Opening reports its success with a box, so the count stands at 1 before the first Send.
        EXPECT_EQ(m_boxes.LastText(), CString("Comm Start OK"));
        // 256 is the first number that does not fit into a byte.
        driver.SetText(IDC_COMMSERVICE_BYTE, "256");
        driver.Click(IDC_COMMSERVICE_SEND);
        EXPECT_EQ(m_boxes.Boxes().size(), 2u) << "refused by the field check";
        EXPECT_EQ(line.ReceivedTotal(), 0u) << "nothing sent";

        driver.SetText(IDC_COMMSERVICE_BYTE, "3");
        driver.Click(IDC_COMMSERVICE_SEND);
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_STATUS), CString("Command Send OK"));
        EXPECT_EQ(line.Received(0, 1), std::string("\x03"));
        driver.Click(IDC_COMMSERVICE_READ_PACKET);
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_STATUS), CString("Command Read OK"));
        // 1 + 2 + ... + 12 is 78, hence 4E, and 03 is the command. The log writes a byte as two
        // hexadecimal digits and a blank, and closes a packet with CR LF.
        const CString packet = "01 02 03 04 05 06 07 08 09 0A 0B 0C 4E 03 \r\n";
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_LOG), packet);

        driver.SetText(IDC_COMMSERVICE_BYTE, "7");
        driver.Click(IDC_COMMSERVICE_SEND);
        driver.Click(IDC_COMMSERVICE_READ);
        // A single read appends its byte without a line end, so the packet's line stays as it was.
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_LOG), packet + "07 ");

        // Seven bytes where fourteen are read: nothing logged.
        driver.SetText(IDC_COMMSERVICE_BYTE, "5");
        driver.Click(IDC_COMMSERVICE_SEND);
        driver.Click(IDC_COMMSERVICE_READ_PACKET);
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_STATUS), CString("Command Read FAILED"));
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_LOG), packet + "07 ");
        Picture(dialog, "service-comm");
        driver.Click(IDC_COMMSERVICE_CLEAR);
        EXPECT_EQ(driver.Text(IDC_COMMSERVICE_LOG), CString());
        EXPECT_EQ(m_boxes.Boxes().size(), 2u) << "no message box after opening";
        driver.PressOk();
    });
    CDlgCommService dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // The simulated line still exists, so the failure comes from the port number alone. The queued
    // Cancel keeps the modal loop from waiting for a user.
    App().m_nCom = 9;
    ModalScript again;
    again.Then([&](CDialog&, DialogDriver& driver) { driver.PressCancel(); });
    CDlgCommService failing;
    failing.DoModal();
    EXPECT_EQ(m_boxes.LastText(), CString("Comm Start FAILED"));
}

} // namespace
