// The events of a test as the user enters and edits them through the test data.
#include "../../../../resources/Vamber/resource.h"
#include "../../application/ModalScript.h"
#include "measure/rows/TestData.h"
#include "support/QtApp.h"

#include "ui/DateTimeCtrl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Day part zero, so equal arguments give equal times to check a marker against; minutes and
// seconds must each stay below 60.
COleDateTime Elapsed(int minutes, int seconds)
{
    COleDateTime time;
    time.SetTime(0, minutes, seconds);
    return time;
}

// Builds the step that answers one event dialog. The number it expects counts from one: the events
// already held plus one. The lambda copies the two pointers, not their text, so the strings must
// outlive the script; literals do.
ModalScript::Step EnterEvent(const char* name, const char* comment, int expectedNumber)
{
    return [=](CDialog&, DialogDriver& driver) {
        EXPECT_EQ(driver.Text(IDC_EVENT_NUMBER), CString("Event nr ") + CString(std::to_string(expectedNumber).c_str()));
        driver.SetText(IDC_EVENT_NAME, name);
        driver.SetText(IDC_EVENT_COMMENT, comment);
        driver.PressOk();
    };
}

ModalScript::Step Cancel()
{
    return [](CDialog&, DialogDriver& driver) { driver.PressCancel(); };
}

// Runs CTestData against its dialogs, which need the Qt application made in SetUp. ModalScript
// plays the user: the steps queued with Then are used up in order, one for each dialog that opens.
class TestDataEventsTest : public testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }

    // Three events entered through the event dialog.
    void EnterThree()
    {
        ModalScript script;
        script.Then(EnterEvent("Warm-up", "", 1)).Then(EnterEvent("Start", "50 W", 2)).Then(EnterEvent("Stop", "", 3));
        ASSERT_EQ(m_data.InsertEvent(Elapsed(0, 30)), 0);
        ASSERT_EQ(m_data.InsertEvent(Elapsed(1, 5)), 1);
        ASSERT_EQ(m_data.InsertEvent(Elapsed(9, 0)), 2);
        ASSERT_TRUE(script.Done());
    }
    // The pointers still belong to m_data; comparing them tells a kept object from a replaced one.
    std::vector<CMarker*> Markers() const
    {
        std::vector<CMarker*> markers;
        for (int i = 0; i < m_data.GetMarkerCount(); ++i)
            markers.push_back(m_data.GetMarker(i));
        return markers;
    }
    std::vector<CString> Names() const
    {
        std::vector<CString> names;
        for (const CMarker* marker : Markers())
            names.push_back(marker->m_strName);
        return names;
    }

    CTestData m_data;
};

using NameList = std::vector<CString>;

TEST_F(TestDataEventsTest, InsertEventAppendsWhatWasEnteredAndCancelAddsNothing)
{
    // Four steps for four InsertEvent calls: cancel, accept, cancel, accept, giving -1, 0, -1, 1.
    // A cancelled dialog uses up no number, so the accepted ones are 1 and 2.
    ModalScript script;
    script.Then(Cancel())
        .Then([](CDialog& dialog, DialogDriver& driver) {
            COleDateTime shown;
            dynamic_cast<CDateTimeCtrl&>(*dialog.GetDlgItem(IDC_EVENT_TIME)).GetTime(shown);
            EXPECT_EQ(shown.Format("%H:%M:%S"), CString("00:04:10"));
            EnterEvent("Start", "load on\r\n50 W", 1)(dialog, driver);
        })
        .Then(Cancel())
        .Then(EnterEvent("Stop", "", 2));
    EXPECT_EQ(m_data.InsertEvent(Elapsed(3, 0)), -1);
    EXPECT_EQ(m_data.GetMarkerCount(), 0);
    EXPECT_EQ(m_data.InsertEvent(Elapsed(4, 10)), 0);
    EXPECT_EQ(m_data.InsertEvent(Elapsed(5, 0)), -1);
    EXPECT_EQ(m_data.InsertEvent(Elapsed(6, 0)), 1);
    EXPECT_TRUE(script.Done());

    ASSERT_EQ(m_data.GetMarkerCount(), 2);
    const CMarker& start = *m_data.GetMarker(0);
    EXPECT_EQ(start.m_strName, CString("Start"));
    EXPECT_EQ(start.m_strComment, CString("load on\r\n50 W"));
    EXPECT_EQ(start.m_time, Elapsed(4, 10));
    EXPECT_EQ(m_data.GetMarker(1)->m_time, Elapsed(6, 0));
}

TEST_F(TestDataEventsTest, CancelledEditorKeepsEveryEventAsItWas)
{
    EnterThree();
    const std::vector<CMarker*> before = Markers();
    ModalScript script;
    // The first step works the editor; its click on Add opens an event dialog on top, which takes
    // the second step. With one of three events removed, the new one is number 3.
    script.Then([](CDialog&, DialogDriver& driver) {
              driver.Select(IDC_EVENTS_LIST, 0);
              driver.Command(IDC_EVENTS_REMOVE);
              driver.Select(IDC_EVENTS_LIST, 0); // now "Start"
              driver.SetText(IDC_EVENTS_NAME, "Load on");
              driver.Click(IDC_EVENTS_CHANGE);
              driver.Click(IDC_EVENTS_ADD);
              driver.PressCancel();
          })
        .Then(EnterEvent("Extra", "", 3));
    EXPECT_FALSE(m_data.EditEvents());
    EXPECT_TRUE(script.Done());
    // Same events, same objects, unchanged; the added one went with the editor.
    EXPECT_EQ(Markers(), before);
    EXPECT_EQ(Names(), (NameList{"Warm-up", "Start", "Stop"}));
}

TEST_F(TestDataEventsTest, AcceptedEditorReplacesTheEvents)
{
    EnterThree();
    CMarker* stop = m_data.GetMarker(2);
    ModalScript script;
    // The list goes from Warm-up, Start, Stop to Warm-up, Stop; Mistake comes in at index 2 and is
    // removed there, so Recovery is number 3 again. Index 1 is then Stop, which is renamed End.
    script.Then([](CDialog&, DialogDriver& driver) {
              driver.Select(IDC_EVENTS_LIST, 1);
              driver.Command(IDC_EVENTS_REMOVE);
              driver.Click(IDC_EVENTS_ADD); // added, then removed again
              driver.Select(IDC_EVENTS_LIST, 2);
              driver.Command(IDC_EVENTS_REMOVE);
              driver.Click(IDC_EVENTS_ADD);
              driver.Select(IDC_EVENTS_LIST, 1);
              driver.SetText(IDC_EVENTS_NAME, "End");
              driver.Click(IDC_EVENTS_CHANGE);
              driver.PressOk();
          })
        .Then(EnterEvent("Mistake", "", 3))
        .Then(EnterEvent("Recovery", "easy", 3));
    EXPECT_TRUE(m_data.EditEvents());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Names(), (NameList{"Warm-up", "End", "Recovery"}));
    // The renamed event is still the same object, not a copy put in its stead.
    EXPECT_EQ(m_data.GetMarker(1), stop);
    // An event added from the editor gets a time of zero.
    EXPECT_EQ(m_data.GetMarker(2)->m_time, Elapsed(0, 0));
}

} // namespace
