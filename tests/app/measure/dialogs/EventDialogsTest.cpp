/*
 * Runs the single-event dialog and the events editor without a user and checks what they show and
 * hand back. Apart from the plain check of the list line, a test registers its steps with a
 * ModalScript and then calls DoModal, which runs them while the dialog is open. The steps have to
 * be registered first, because control returns to the test only once the dialog has closed. Edits
 * made in the editor reach the fixture's events only through GetMarkers after an OK, so the order
 * of DoModal, GetMarkers and the checks matters.
 */
#include "../../../../resources/Vamber/resource.h"
#include "../../application/ModalScript.h"
#include "measure/rows/Marker.h"
#include "measure/dialogs/DlgEvent.h"
#include "measure/dialogs/DlgEventsEditor.h"
#include "support/QtApp.h"

#include "ui/DateTimeCtrl.h"
#include "ui/ListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Splits the minutes because SetTime takes an hour and a minute within the hour: Elapsed(70, 3)
// becomes 01:10:03. The day part stays zero.
COleDateTime Elapsed(int minutes, int seconds)
{
    COleDateTime time;
    time.SetTime(minutes / 60, minutes % 60, seconds);
    return time;
}

CDateTimeCtrl& Picker(CDialog& dialog)
{
    // The cast gives null both for a missing control and for one of another class, so the single
    // test below covers both. The dialog keeps ownership of the picker.
    auto* picker = dynamic_cast<CDateTimeCtrl*>(dialog.GetDlgItem(IDC_EVENT_TIME));
    if (!picker)
        throw std::runtime_error("the event dialog has no time picker");
    return *picker;
}

COleDateTime Shown(CDialog& dialog)
{
    COleDateTime time;
    Picker(dialog).GetTime(time);
    return time;
}

std::vector<CString> Lines(CDialog& dialog)
{
    auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_EVENTS_LIST));
    if (!list)
        throw std::runtime_error("the events editor has no list");
    // Sized up front because GetText writes into an element that already exists. An empty list
    // gives an empty vector and the loop does not run.
    std::vector<CString> lines(size_t(list->GetCount()));
    for (size_t i = 0; i < lines.size(); ++i)
        list->GetText(int(i), lines[i]);
    return lines;
}

using LineList = std::vector<CString>;

class EventDialogsTest : public testing::Test {
protected:
    // Qt widgets need an application object, so it has to exist before a test body builds a
    // dialog.
    void SetUp() override { EnsureQtApplication(); }

    // Events of a test, owned here.
    void AddEvent(const char* name, const char* comment, int minutes, int seconds)
    {
        auto marker = std::make_unique<CMarker>();
        marker->m_strName = name;
        marker->m_strComment = comment;
        marker->m_time = Elapsed(minutes, seconds);
        // The list gets the bare pointer before the move on the next line empties the unique_ptr.
        // The object itself does not move, so the pointer stays valid.
        m_events.Add(marker.get());
        m_owned.push_back(std::move(marker));
    }
    // The cast is unchecked: it relies on AddEvent having put nothing but CMarker objects into the
    // list, and on i being within it.
    CMarker& EventAt(int i) { return *static_cast<CMarker*>(m_events[i]); }

    // Holds plain pointers and frees nothing. RemoveAll on it leaves the markers alive in m_owned
    // until the fixture goes.
    CObArray m_events;
    std::vector<std::unique_ptr<CMarker>> m_owned;
};

TEST_F(EventDialogsTest, EventDialogShowsNumberAndTimeAndHandsOverWhatWasEntered)
{
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(driver.Text(IDC_EVENT_NUMBER), CString("Event nr 7"));
        EXPECT_TRUE(driver.HasFocus(IDC_EVENT_NAME));
        EXPECT_EQ(Shown(dialog).Format("%H:%M:%S"), CString("00:12:34"));
        driver.SetText(IDC_EVENT_NAME, "Anaerobic threshold");
        driver.SetText(IDC_EVENT_COMMENT, "RER above 1\r\nsteady load");
        // Differs from the 12:34 set before opening, so the time read back later can only have
        // come from the picker.
        Picker(dialog).SetTime(Elapsed(13, 2));
        driver.PressOk();
    });
    CDlgEvent dialog;
    dialog.SetEvent(7, Elapsed(12, 34));
    // Stops the test on any other result, as the marker read below would then not hold the entered
    // values.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());

    CMarker marker;
    dialog.GetMarker(marker);
    EXPECT_EQ(marker.m_strName, CString("Anaerobic threshold"));
    EXPECT_EQ(marker.m_strComment, CString("RER above 1\r\nsteady load"));
    // The elapsed time keeps its zero day: only the time of day is entered.
    EXPECT_EQ(marker.m_time, Elapsed(13, 2));
    EXPECT_EQ(marker.m_time.GetStatus(), COleDateTime::valid);
}

TEST_F(EventDialogsTest, ListLineIsNameSeparatorMinutesAndSeconds)
{
    struct Case {
        const char* name;
        int minutes, seconds;
        const char* line;
    } cases[] = {
        {"Start", 1, 5, "Start  -  01:05"},
        {"", 0, 0, "  -  00:00"},
        {"Stop", 59, 59, "Stop  -  59:59"},
        {"Rest", 70, 3, "Rest  -  70:03"}, // after the first hour the minutes go on counting
    };
    // The times pass through Elapsed, so the last case starts as 01:10:03 and must come back as
    // 70:03. The empty name shows that the separator stays even with nothing before it.
    for (const Case& c : cases)
        EXPECT_EQ(CDlgEventsEditor::ListLine(c.name, Elapsed(c.minutes, c.seconds)), CString(c.line)) << c.name;
}

TEST_F(EventDialogsTest, EditorListsTheEventsWithTheFocusInTheListAndChangeNotOffered)
{
    AddEvent("Warm-up", "", 0, 30);
    AddEvent("Start", "load on", 1, 5);
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(Lines(dialog), (LineList{"Warm-up  -  00:30", "Start  -  01:05"}));
        // The list is the first control: it has the focus, which offers Remove.
        EXPECT_TRUE(driver.HasFocus(IDC_EVENTS_LIST));
        EXPECT_TRUE(driver.IsEnabled(IDC_EVENTS_REMOVE));
        EXPECT_FALSE(driver.IsEnabled(IDC_EVENTS_CHANGE));
        EXPECT_TRUE(driver.IsEnabled(IDC_EVENTS_ADD));
    });
    CDlgEventsEditor editor(m_events);
    // The result is not checked: the step presses no button and only the state on opening is of
    // interest.
    editor.DoModal();
    EXPECT_TRUE(script.Done());
}

TEST_F(EventDialogsTest, SelectingShowsTheEventAndEditingOffersChange)
{
    AddEvent("Warm-up", "easy", 0, 30);
    AddEvent("Start", "load on\r\n50 W", 1, 5);
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        driver.Select(IDC_EVENTS_LIST, 1);
        EXPECT_EQ(driver.Text(IDC_EVENTS_NAME), CString("Start"));
        EXPECT_EQ(driver.Text(IDC_EVENT_COMMENT), CString("load on\r\n50 W"));
        EXPECT_FALSE(driver.IsEnabled(IDC_EVENTS_CHANGE)) << "nothing edited yet";

        driver.SetText(IDC_EVENT_COMMENT, "load on\r\n75 W");
        EXPECT_TRUE(driver.IsEnabled(IDC_EVENTS_CHANGE));
        // Moving to another event without pressing Change drops the typed comment, which is why
        // the button goes back to disabled and the last check of this test still finds 50 W.
        driver.Select(IDC_EVENTS_LIST, 0);
        EXPECT_FALSE(driver.IsEnabled(IDC_EVENTS_CHANGE)) << "another event shown";
        EXPECT_EQ(driver.Text(IDC_EVENTS_NAME), CString("Warm-up"));

        // The focus entering the list offers Remove.
        dialog.GetDlgItem(IDC_EVENTS_NAME)->SetFocus();
        // Focus is first moved away and Remove switched off by hand. Without both, the button
        // could be enabled already and the check would not prove that entering the list does it.
        dialog.GetDlgItem(IDC_EVENTS_REMOVE)->EnableWindow(FALSE);
        dialog.GetDlgItem(IDC_EVENTS_LIST)->SetFocus();
        EXPECT_TRUE(driver.IsEnabled(IDC_EVENTS_REMOVE));
    });
    CDlgEventsEditor editor(m_events);
    editor.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(EventAt(1).m_strComment, CString("load on\r\n50 W")) << "no Change pressed";
}

TEST_F(EventDialogsTest, ChangeReplacesTheLineAndReachesTheEventOnlyWithOk)
{
    // One pass per closing button, with the same edits, so that the only difference between the
    // passes is how the editor is left.
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // Index 1 must mean this pass's "Start". The first pass's markers stay in m_owned, but the
        // list no longer refers to them.
        m_events.RemoveAll();
        AddEvent("Warm-up", "", 0, 30);
        AddEvent("Start", "load", 1, 5);
        AddEvent("Stop", "", 9, 0);
        ModalScript script;
        script.Then([button](CDialog& dialog, DialogDriver& driver) {
            driver.Select(IDC_EVENTS_LIST, 1);
            driver.SetText(IDC_EVENTS_NAME, "Load on");
            driver.SetText(IDC_EVENT_COMMENT, "50 W");
            driver.Click(IDC_EVENTS_CHANGE);
            EXPECT_EQ(Lines(dialog), (LineList{"Warm-up  -  00:30", "Load on  -  01:05", "Stop  -  09:00"}));
            // Replacing the line must not lose the selection, otherwise a second Change would have
            // no event to act on.
            EXPECT_EQ(driver.Selection(IDC_EVENTS_LIST), 1);
            EXPECT_FALSE(driver.IsEnabled(IDC_EVENTS_CHANGE));
            // The edit is the editor's until it closes: shown again when the event is selected again.
            driver.Select(IDC_EVENTS_LIST, 0);
            driver.Select(IDC_EVENTS_LIST, 1);
            EXPECT_EQ(driver.Text(IDC_EVENTS_NAME), CString("Load on"));
            driver.Command(button);
        });
        CDlgEventsEditor editor(m_events);
        ASSERT_EQ(editor.DoModal(), button);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(EventAt(1).m_strName, CString("Start")) << "nothing changes before the list is taken back";
        if (button == IDOK) {
            CObArray edited;
            // This call writes the edits into the events. The check above it still sees "Start"
            // even after OK, and the checks below would fail if they ran before it.
            editor.GetMarkers(edited);
            ASSERT_EQ(edited.GetSize(), 3);
            // Compares pointers: the edited event is the same object, not a copy, so others
            // holding it see the new name.
            EXPECT_EQ(edited[1], m_events[1]);
        }
        const bool changed = button == IDOK;
        EXPECT_EQ(EventAt(1).m_strName, CString(changed ? "Load on" : "Start"));
        EXPECT_EQ(EventAt(1).m_strComment, CString(changed ? "50 W" : "load"));
        EXPECT_EQ(EventAt(1).m_time, Elapsed(1, 5));
    }
}

TEST_F(EventDialogsTest, RemoveAndChangeWithoutSelectionDoNothing)
{
    AddEvent("Start", "", 1, 5);
    ModalScript script;
    script.Then([](CDialog&, DialogDriver& driver) {
        driver.SetText(IDC_EVENTS_NAME, "Other");
        driver.Click(IDC_EVENTS_CHANGE);
        // Sent as a command rather than a click, so the handler is reached whether or not the
        // button is enabled. With no selection it must leave the one event alone.
        driver.Command(IDC_EVENTS_REMOVE);
        driver.PressOk();
    });
    CDlgEventsEditor editor(m_events);
    ASSERT_EQ(editor.DoModal(), IDOK);
    CObArray edited;
    editor.GetMarkers(edited);
    ASSERT_EQ(edited.GetSize(), 1);
    EXPECT_EQ(edited[0], m_events[0]);
    EXPECT_EQ(EventAt(0).m_strName, CString("Start"));
}

TEST_F(EventDialogsTest, AddAsksForTheNextNumberAtZeroAndAppendsTheEvent)
{
    AddEvent("Warm-up", "", 0, 30);
    AddEvent("Start", "", 1, 5);
    AddEvent("Stop", "", 9, 0);
    ModalScript script;
    // Steps are taken in the order in which dialogs open. The first belongs to the editor and is
    // suspended inside each Click on Add while the next step runs the nested event dialog: step
    // one, step two (cancelled), step one, step three (OK), step one.
    script
        .Then([](CDialog& dialog, DialogDriver& driver) {
            driver.Click(IDC_EVENTS_ADD); // cancelled: nothing added
            EXPECT_EQ(Lines(dialog).size(), 3u);
            driver.Click(IDC_EVENTS_ADD);
            EXPECT_EQ(Lines(dialog).back(), CString("Recovery  -  12:00"));
            EXPECT_EQ(Lines(dialog).size(), 4u);
            driver.PressOk();
        })
        .Then([](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(driver.Text(IDC_EVENT_NUMBER), CString("Event nr 4"));
            EXPECT_EQ(Shown(dialog).Format("%H:%M:%S"), CString("00:00:00"));
            driver.PressCancel();
        })
        .Then([](CDialog& dialog, DialogDriver& driver) {
            // Still 4, the count of three plus one, because the cancelled dialog used up no
            // number.
            EXPECT_EQ(driver.Text(IDC_EVENT_NUMBER), CString("Event nr 4"));
            driver.SetText(IDC_EVENT_NAME, "Recovery");
            Picker(dialog).SetTime(Elapsed(12, 0));
            driver.PressOk();
        });
    CDlgEventsEditor editor(m_events);
    ASSERT_EQ(editor.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
    CObArray edited;
    editor.GetMarkers(edited);
    ASSERT_EQ(edited.GetSize(), 4);
    // The first three are the fixture's own objects and stay owned by m_owned. Only the fourth,
    // made by the editor, needs a new owner.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(edited[i], m_events[i]);
    // Handed out: the new event is ours now.
    std::unique_ptr<CMarker> added(static_cast<CMarker*>(edited[3]));
    EXPECT_EQ(added->m_strName, CString("Recovery"));
    EXPECT_EQ(added->m_time, Elapsed(12, 0));
}

} // namespace
