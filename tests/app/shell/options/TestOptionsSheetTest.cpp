// The "Test options" sheet driven as a user would, and the valve buttons of the stabilisation and
// cardiac-output pages against the relay box simulator.
#include "../OptionsFixture.h"

#include "../../measure/SimLine.h"
#include "RelayBoxDevice.h"

#include "shell/options/TestOptionsSheet.h"

#include "../../../../resources/Vamber/resource.h"

#include <string>

namespace {

using Bytes = std::string;

// The helpers queue a scripted step before the modal call that blocks, so the step runs while the
// sheet is open and drives it from inside. Assertions placed after a helper returns therefore see
// what closing the sheet left behind.
class TestOptionsTest : public OptionsTest {
protected:
    // Returns what the sheet's Run gave: true after an accepted OK, false after Cancel. A fatal
    // ASSERT inside a step leaves just that lambda, so the code after RunSheet still runs.
    BOOL RunSheet(const std::function<void(CTestOptionsSheet&)>& step)
    {
        ModalScript script;
        // The cast is unchecked, so the sheet must be the first modal dialog to meet the script.
        script.Then([&](CDialog& dialog, DialogDriver&) { step(static_cast<CTestOptionsSheet&>(dialog)); });
        CTestOptionsSheet sheet;
        const BOOL ok = sheet.Run(App());
        // Without this check a step that never ran would let its expectations pass unnoticed.
        EXPECT_TRUE(script.Done());
        return ok;
    }
    // Shows one page alone in a sheet while 'step' drives it; the page's window goes with the sheet.
    static void ShowPage(CPropertyPage& page, const std::function<void(CPropertySheet&)>& step)
    {
        ModalScript script;
        script.Then([&](CDialog& dialog, DialogDriver&) { step(static_cast<CPropertySheet&>(dialog)); });
        CPropertySheet sheet("Page");
        sheet.AddPage(&page);
        sheet.DoModal();
        // The page belongs to the caller and outlives this local sheet, so a test can still ask it
        // about its link afterwards.
        sheet.RemovePage(&page);
    }
    // Uses the page's own builder, so comparing with it proves which packets were sent and in what
    // order, but not their layout. The literal bytes compared elsewhere pin the layout.
    static Bytes Packet(int valve, int state)
    {
        BYTE packet[CValvePage::kPacketSize];
        CValvePage::BuildPacket(packet, valve, state);
        // Built from a pointer range because a closing packet carries a zero, where a C string
        // would end.
        return Bytes(packet, packet + CValvePage::kPacketSize);
    }
};

TEST_F(TestOptionsTest, OkStoresEveryPageAndPassesWhatNoPageShowsThrough)
{
    // A bit mask with bit 0 for chart 1: 3 is charts 1 and 2. Clearing chart 1 and ticking chart 3
    // gives 3 - 1 + 4 = 6.
    App().m_nDocViewChartCnfg = 3;
    App().m_nDocViewChartKindCnfg = 0xE4; // kinds 3, 2, 1, 0
    App().m_dStabilO2Concentration = 33.5;
    App().m_nStabilCtrlPort = 0;
    App().m_nCOCtrlPort = 0;
    App().m_nCORBMaxBreaths = 77;
    // No step edits this list, so it has to come back unchanged after OK.
    App().m_strCOCtrlCO2Valve = "3 5 7";
    ASSERT_TRUE(RunSheet([&](CTestOptionsSheet& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 4);
        DialogDriver view(sheet.m_documentView);
        EXPECT_FALSE(view.IsVisible(IDC_DOCVIEW_KIND_FIRST)) << "the kinds are not offered";
        view.SetCheck(IDC_DOCVIEW_CHART1, false);
        view.SetCheck(IDC_DOCVIEW_CHART1 + 2, true);
        view.SetText(IDC_DOCVIEW_TABLE_HEIGHT, "35");
        view.SetText(IDC_DOCVIEW_SCROLL, "120.5");
        Picture(sheet, "test-document-view");
        // Leaving a page runs its checks, so success here also means the two charts, the height
        // and the scroll range were accepted.
        ASSERT_TRUE(sheet.SetActivePage(1));
        DialogDriver general(sheet.m_general);
        general.SetCheck(IDC_TOMAIN_READ_BV, true);
        general.SetCheck(IDC_TOMAIN_COUNT, false);
        Picture(sheet, "test-general");
        ASSERT_TRUE(sheet.SetActivePage(2));
        DialogDriver stabilisation(sheet.m_stabilisation);
        EXPECT_EQ(stabilisation.Text(IDC_STABIL_O2_CONC), CString("33.50"));
        stabilisation.SetText(IDC_STABIL_O2_CONC, "40");
        stabilisation.SetText(IDC_STABIL_READ_PORT, "5");
        Picture(sheet, "test-stabilisation");
        ASSERT_TRUE(sheet.SetActivePage(3));
        DialogDriver co(sheet.m_cardiacOutput);
        EXPECT_EQ(co.Text(IDC_CO_MAX_BREATHS), CString("77"));
        co.SetText(IDC_CO_MAX_BREATHS, "30");
        co.SetText(IDC_CO_CTRL_PORT, "6");
        Picture(sheet, "test-cardiac-output");
        DialogDriver(sheet).PressOk();
    }));
    EXPECT_EQ(App().m_nDocViewChartCnfg, 6) << "charts 2 and 3";
    // The start value was not zero, so a zero here shows that OK wrote the kinds even though the
    // page hides them.
    EXPECT_EQ(App().m_nDocViewChartKindCnfg, 0);
    EXPECT_EQ(App().m_nDocViewTableHight, 35);
    EXPECT_DOUBLE_EQ(App().m_dScrollRange, 120.5);
    EXPECT_EQ(App().m_nReadBVParams, 1);
    EXPECT_EQ(App().m_nCountCalorymetry, 0);
    EXPECT_EQ(App().m_nIndirectCalorymetry, 1);
    EXPECT_DOUBLE_EQ(App().m_dStabilO2Concentration, 40.0);
    EXPECT_EQ(App().m_nStabilReadPort, 5);
    EXPECT_EQ(App().m_nCORBMaxBreaths, 30);
    EXPECT_EQ(App().m_nCOCtrlPort, 6);
    EXPECT_EQ(App().m_strCOCtrlCO2Valve, CString("3 5 7"));
    // The stored settings are read separately from the application's members, since either could
    // be updated without the other.
    EXPECT_EQ(Stored(VamberSection::Settings, "DocViewChartCnfg"), 6);
    EXPECT_EQ(Stored(VamberSection::Settings, "DocViewChartKindCnfg"), 0);
    EXPECT_EQ(Stored(VamberSection::Advanced, "Count calorymetry"), 0);
    EXPECT_EQ(Stored(VamberSection::CardiacOutput, "CO RB Mode Max Breaths"), 30);
    EXPECT_EQ(Stored(VamberSection::Stabilisation, "Stabil Read Port Nr"), 5);
}

TEST_F(TestOptionsTest, FewerThanTwoChartsKeepTheUserOnThePageAndCancelStoresNothing)
{
    App().m_nDocViewChartCnfg = 3;
    const BOOL ok = RunSheet([&](CTestOptionsSheet& sheet) {
        DialogDriver view(sheet.m_documentView);
        // Mask 3 without bit 0 leaves 2, a single chart, which is one too few.
        view.SetCheck(IDC_DOCVIEW_CHART1, false);
        EXPECT_FALSE(sheet.SetActivePage(1));
        // The literal is split after \xEA because a hex escape takes every hex digit that follows,
        // and the d of the next part would be read as one.
        EXPECT_EQ(m_boxes.LastText(), CString("Prosz\xEA zaznaczy\xE6 ilo\x9C\xE6 wykres\xF3w mi\xEA" "dzy 2 a 4"));
        // The press itself reports true even though OK is refused; the refusal shows in the second
        // message box.
        EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
        EXPECT_EQ(m_boxes.Boxes().size(), 2u) << "OK is refused the same way";
        // Leaves a scroll range below the accepted limit as well, so Cancel has to close the sheet
        // despite invalid input.
        view.SetText(IDC_DOCVIEW_SCROLL, "9");
        DialogDriver(sheet).PressCancel();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(App().m_nDocViewChartCnfg, 3);
    EXPECT_EQ(Stored(VamberSection::Settings, "DocViewChartCnfg"), -12345);
}

TEST_F(TestOptionsTest, ScrollRangeAndTableHeightAreCheckedOnLeavingThePage)
{
    // The scroll range accepts 600 itself and refuses 600.1 and 9.9; the table height accepts 0
    // and refuses 101.
    struct Case {
        int edit;
        const char* text;
        bool accepted;
    } cases[] = {{IDC_DOCVIEW_SCROLL, "9.9", false}, {IDC_DOCVIEW_SCROLL, "600", true},
                 {IDC_DOCVIEW_SCROLL, "600.1", false}, {IDC_DOCVIEW_TABLE_HEIGHT, "101", false},
                 {IDC_DOCVIEW_TABLE_HEIGHT, "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a fresh sheet and ends in Cancel, so a refused text cannot affect the
        // next case.
        RunSheet([&](CTestOptionsSheet& sheet) {
            DialogDriver(sheet.m_documentView).SetText(c.edit, c.text);
            EXPECT_EQ(bool(sheet.SetActivePage(1)), c.accepted);
            DialogDriver(sheet).PressCancel();
        });
    }
}

TEST_F(TestOptionsTest, StabilisationValvesSwitchByteForByteAndCloseWhenThePageGoes)
{
    // The simulator must exist before the page is shown, because the page opens its port then, and
    // must outlive the sheet to receive the closing packets.
    SimLine line(std::make_unique<CRelayBoxDevice>());
    CPPStabilisation page;
    CPPStabilisation::Values values;
    values.ctrlPort = int(kSimPort);
    page.SetValues(values);
    ShowPage(page, [&](CPropertySheet& sheet) {
        EXPECT_TRUE(page.HasLink());
        // Received takes an offset and a length, and a packet is five bytes: the closing at
        // opening fills 0 to 4, so the first click's packet starts at 5.
        EXPECT_EQ(line.Received(0, 5), Packet(8, 0)) << "the air valve closed at opening";
        DialogDriver driver(page);
        EXPECT_EQ(driver.Text(IDC_STABIL_O2_OPEN), CString("Open"));
        driver.Click(IDC_STABIL_O2_OPEN);
        // Written out as bytes to check the layout independently of the builder; the third byte,
        // 0x0A, is valve 10, the oxygen valve.
        EXPECT_EQ(line.Received(5, 5), Bytes("\x38\xFF\x0A\x01\x42", 5));
        EXPECT_EQ(driver.Text(IDC_STABIL_O2_OPEN), CString("Close"));
        // The argument is the button's index on the page, not the valve number 10 sent in the
        // packet.
        EXPECT_TRUE(page.IsValveOpen(0));
        driver.Click(IDC_STABIL_AIR_OPEN);
        EXPECT_EQ(line.Received(10, 5), Packet(8, 1));
        Picture(sheet, "test-stabilisation");
        EXPECT_TRUE(m_boxes.Boxes().empty());
    });
    EXPECT_FALSE(page.HasLink());
    // Both valves were left open, so the page sends two packets, ten bytes, as it goes.
    EXPECT_EQ(line.Received(15, 10), Packet(10, 0) + Packet(8, 0)) << "O2 then air closed at the end";
}

TEST_F(TestOptionsTest, AValvePacketWithoutEchoKeepsStateAndCaptionAndTells)
{
    SimLine line(std::make_unique<CRelayBoxDevice>());
    CPPStabilisation page;
    CPPStabilisation::Values values;
    values.ctrlPort = int(kSimPort);
    page.SetValues(values);
    ShowPage(page, [&](CPropertySheet&) {
        ASSERT_TRUE(page.HasLink());
        // Injected after the page has opened, so the link is up and just the click's packet goes
        // unanswered.
        line.Sim().InjectFault(SimFault::Silence());
        DialogDriver driver(page);
        driver.Click(IDC_STABIL_O2_OPEN);
        // The packet did reach the box; state and caption wait for the echo, so they stay as they
        // were.
        EXPECT_EQ(line.Received(5, 5), Packet(10, 1));
        EXPECT_FALSE(page.IsValveOpen(0));
        EXPECT_EQ(driver.Text(IDC_STABIL_O2_OPEN), CString("Open"));
        EXPECT_EQ(m_boxes.LastText(), CString("Communication error with stabilisation device."));
    });
}

TEST_F(TestOptionsTest, ALinkThatCannotOpenIsReportedTwiceAndTheButtonsOnlyChangeTheirCaptions)
{
    CPPStabilisation page;
    CPPStabilisation::Values values;
    values.ctrlPort = 9; // no device there
    page.SetValues(values);
    ShowPage(page, [&](CPropertySheet&) {
        EXPECT_FALSE(page.HasLink());
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, CString("Initiation port failed\nCheck settings !"));
        EXPECT_EQ(m_boxes.Boxes()[1].text, CString("Communication error with stabilisation device."));
        DialogDriver driver(page);
        driver.Click(IDC_STABIL_AIR_OPEN);
        // With no link the caption still changes, and the count after the sheet closes shows that
        // neither the click nor the closing added a box.
        EXPECT_EQ(driver.Text(IDC_STABIL_AIR_OPEN), CString("Close"));
    });
    EXPECT_EQ(m_boxes.Boxes().size(), 2u);

    CPPStabilisation noPort; // port 0: nothing opened, nothing said
    values.ctrlPort = 0;
    noPort.SetValues(values);
    ShowPage(noPort, [&](CPropertySheet&) { EXPECT_FALSE(noPort.HasLink()); });
    // Still the two boxes from port 9, so port 0 added none.
    EXPECT_EQ(m_boxes.Boxes().size(), 2u);
}

TEST_F(TestOptionsTest, CardiacOutputValveListsSendOnePacketPerNumberInOrder)
{
    SimLine line(std::make_unique<CRelayBoxDevice>());
    CPP_CO page;
    CPP_CO::Values values;
    values.ctrlPort = int(kSimPort);
    page.SetValues(values);
    // The first list is for CO2 and the second for air; here the air list is empty.
    page.SetValveLists("3 5 7", "");
    ShowPage(page, [&](CPropertySheet& sheet) {
        ASSERT_TRUE(page.HasLink());
        DialogDriver driver(page);
        EXPECT_FALSE(driver.IsVisible(IDC_CO_AIR_OPEN));
        EXPECT_FALSE(driver.IsVisible(IDC_CO_AIR_FLOW_SPIN)) << "hidden in the template, though bound to its class";
        driver.Click(IDC_CO_CO2_OPEN);
        // Three numbers make three packets, 15 bytes. They start at offset 0, so this page sent
        // nothing while opening.
        EXPECT_EQ(line.Received(0, 15), Packet(3, 1) + Packet(5, 1) + Packet(7, 1)) << "nothing for the empty air list";
        driver.Click(IDC_CO_CO2_OPEN);
        EXPECT_EQ(line.Received(15, 15), Packet(3, 0) + Packet(5, 0) + Packet(7, 0));
        Picture(sheet, "test-cardiac-output");
    });
    // The valves were already closed by the second click, yet the page sends the closing packets
    // again when it goes.
    EXPECT_EQ(line.Received(30, 15), Packet(3, 0) + Packet(5, 0) + Packet(7, 0));
    EXPECT_EQ(Packet(10, 1), Bytes("\x38\xFF\x0A\x01\x42", 5));
    // 300 is 0x12C, so the low byte 0x2C remains at index 2 of the packet.
    EXPECT_EQ(Packet(300, 0).substr(2, 1), Bytes("\x2C", 1)) << "the valve number is one byte";
}

} // namespace
