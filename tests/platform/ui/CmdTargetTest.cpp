/*
 * Tests how a command target finds its handlers through message maps, without a window. A derived
 * target is given command numbers and messages directly; its own map is searched before that of
 * its base, and the handlers leave a trace in calls or a result for the caller. ExecuteCommand
 * adds a step in front: the update handler is asked whether the command is enabled.
 */
#include "ui/CmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_START = 32790, ID_STOP = 32789, ID_CHART_FIRST = 1000, ID_CHART_LAST = 1003;
constexpr UINT WM_ROW_ADDED = 0x0400 + 5;
// The map looks at this variable when a message is dispatched, so a number assigned later takes
// effect. It outlives a single test and must be set back to 0.
UINT g_bridgeMessage = 0;

class CBaseTarget : public CCmdTarget {
public:
    std::vector<std::string> calls;
    bool stopAllowed = true;

protected:
    void OnStart() { calls.push_back("base start"); }
    void OnStop() { calls.push_back("stop"); }
    void OnUpdateStop(CCmdUI* ui) { ui->Enable(stopAllowed); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_START, OnStart)
    ON_COMMAND(ID_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
protected:
    // Not an override, as the base handler is not virtual: it wins because the derived map is
    // searched first.
    void OnStart() { calls.push_back("derived start"); }
    void OnChart(UINT id) { calls.push_back("chart " + std::to_string(id - ID_CHART_FIRST)); }
    LRESULT OnRowAdded(WPARAM w, LPARAM l)
    {
        calls.push_back("row " + std::to_string(w) + "," + std::to_string(l));
        return 7;
    }
    LRESULT OnBridge(WPARAM w, LPARAM) { return LRESULT(w * 2); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(ID_START, OnStart)
    ON_COMMAND_RANGE(ID_CHART_FIRST, ID_CHART_LAST, OnChart)
    ON_MESSAGE(WM_ROW_ADDED, OnRowAdded)
    ON_REGISTERED_MESSAGE(g_bridgeMessage, OnBridge)
END_MESSAGE_MAP()

} // namespace

TEST(MessageMapTest, DerivedEntriesWinAndBaseEntriesStillServe)
{
    CDerivedTarget t;
    EXPECT_TRUE(t.OnCmdMsg(ID_START, CN_COMMAND, nullptr));
    EXPECT_TRUE(t.OnCmdMsg(ID_STOP, CN_COMMAND, nullptr));
    // The range includes both ends: 1003 - 1000 gives "chart 3", while 1004 finds no handler.
    EXPECT_TRUE(t.OnCmdMsg(ID_CHART_LAST, CN_COMMAND, nullptr));
    EXPECT_FALSE(t.OnCmdMsg(ID_CHART_LAST + 1, CN_COMMAND, nullptr));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"derived start", "stop", "chart 3"}));
}

TEST(MessageMapTest, WindowAndRegisteredMessagesReturnTheHandlersResult)
{
    CDerivedTarget t;
    LRESULT r = 0;
    EXPECT_TRUE(t.DispatchMessage(WM_ROW_ADDED, 3, 4, &r));
    EXPECT_EQ(r, 7);
    // Not yet registered: a zero number matches nothing, not message 0.
    EXPECT_FALSE(t.DispatchMessage(0, 0, 0, &r));
    g_bridgeMessage = 0xC123;
    EXPECT_TRUE(t.DispatchMessage(0xC123, 21, 0, &r));
    EXPECT_EQ(r, 42);
    g_bridgeMessage = 0;
}

TEST(MessageMapTest, DisabledCommandIsNotExecuted)
{
    CDerivedTarget t;
    t.stopAllowed = false;
    EXPECT_FALSE(t.ExecuteCommand(ID_STOP));
    EXPECT_TRUE(t.calls.empty());
    t.stopAllowed = true;
    EXPECT_TRUE(t.ExecuteCommand(ID_STOP));
    // A command without an update handler runs.
    EXPECT_TRUE(t.ExecuteCommand(ID_START));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"stop", "derived start"}));

    CCmdUI ui;
    ui.m_nID = ID_STOP;
    t.stopAllowed = false;
    // TRUE says that an update handler was found, not that the command is enabled; that answer is
    // in m_enabled.
    EXPECT_TRUE(t.OnCmdMsg(ID_STOP, CN_UPDATE_COMMAND_UI, &ui));
    EXPECT_FALSE(ui.m_enabled);
}
