// A laboratory test in its window with four test chart panes, and the ways the tests draw a chart:
// into the recording target (every call with device coordinates), into an image as the screen
// shows it, and into a page as the report's chart box does.
#pragma once

#include "../documents/ExerciseFixture.h"

#include "measure/rows/ChartData.h"
#include "measure/rows/FullBreathMap.h"
#include "measure/rows/OnLineParamSet.h"
#include "measure/rows/Record.h"
#include "views/ViewChart.h"

#include "ui/DC.h"
#include "ui/Menu.h"
#include "ui/FrameWnd.h"
#include "ui/View.h"

#include <QImage>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The numbers of a recorded call before its quoted text: "LineTo (1,2)-(3,4)" gives 1, 2, 3, 4.
inline std::vector<int> Numbers(const CString& line)
{
    std::vector<int> numbers;
    const std::string text(line.GetString());
    const std::string head = text.substr(0, text.find('"'));
    for (size_t i = 0; i < head.size();) {
        if (std::isdigit(static_cast<unsigned char>(head[i])) || (head[i] == '-' && i + 1 < head.size() &&
                                                                 std::isdigit(static_cast<unsigned char>(head[i + 1])) &&
                                                                 (i == 0 || head[i - 1] == '(' || head[i - 1] == ','))) {
            size_t used = 0;
            numbers.push_back(std::stoi(head.substr(i), &used));
            i += used;
        } else {
            ++i;
        }
    }
    return numbers;
}

// The points of a recorded call.
inline std::vector<CPoint> RecordedPoints(const CString& line)
{
    const std::vector<int> n = Numbers(line);
    std::vector<CPoint> points;
    for (size_t i = 0; i + 1 < n.size(); i += 2)
        points.emplace_back(n[i], n[i + 1]);
    return points;
}

// The quoted text of a recorded TextOut.
inline std::string QuotedText(const CString& line)
{
    const std::string text(line.GetString());
    const size_t open = text.find('"');
    return open == std::string::npos ? std::string() : text.substr(open + 1, text.rfind('"') - open - 1);
}

// The recorded lines that start with 'call'.
inline std::vector<CString> Calls(const std::vector<CString>& log, const char* call)
{
    std::vector<CString> found;
    for (const CString& line : log)
        if (std::string(line.GetString()).rfind(std::string(call) + " ", 0) == 0)
            found.push_back(line);
    return found;
}

// One command item of a menu as it opens.
struct MenuItemState {
    bool present = false;
    bool enabled = false;
    bool checked = false;
};

// The context menu of a chart made the active pane, as it opens: every command item's state.
inline std::map<UINT, MenuItemState> ContextMenuItems(CViewChart* chart)
{
    chart->GetParentFrame()->SetActiveView(chart);
    std::map<UINT, MenuItemState> items;
    CMenu::SetTrackHook([&items](CMenu& menu) {
        const std::function<void(CMenu&)> collect = [&](CMenu& popup) {
            for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
                if (CMenu* sub = popup.GetSubMenu(i)) {
                    collect(*sub);
                    continue;
                }
                const UINT id = popup.GetMenuItemID(i);
                const UINT state = popup.GetMenuState(UINT(i), MF_BYPOSITION);
                items[id] = MenuItemState{true, !(state & (MF_GRAYED | MF_DISABLED)), (state & MF_CHECKED) != 0};
            }
        };
        collect(menu);
        return 0u;
    });
    chart->SendMessage(WM_CONTEXTMENU, WPARAM(chart->GetSafeHwnd()), 0);
    CMenu::SetTrackHook(nullptr);
    return items;
}

// The catalogue indexes of a chart's drawn curves.
inline std::vector<int> DrawnParams(const CViewChart* chart)
{
    std::vector<int> params;
    for (int j = 0; j < chart->m_drawnParams.GetSize(); ++j)
        params.push_back(chart->m_drawnParams[j]);
    return params;
}

// The screen's scale at 1024 x 512: one device pixel is four logical units both ways.
struct ChartTestScale {
    static constexpr int Device = 1024;
    static constexpr int Logical = 4096;
};

// Whether 'target' enables command 'id' (its update handler must answer).
inline bool CommandEnabled(CCmdTarget& target, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    EXPECT_TRUE(target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
    return ui.m_enabled;
}

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ChartTest : public ExerciseDocTest {
protected:
    static constexpr int Width = 1024;
    static constexpr int Height = 512;

    void SetUp() override
    {
        ExerciseDocTest::SetUp();
        App().m_nDocViewChartCnfg = 15; // four test chart panes
        App().m_nDocViewChartKindCnfg = 0;
        m_doc = NewTest();
        ASSERT_TRUE(m_doc);
    }

    // The pane of class T in the test window.
    template <typename T>
    T* Pane() const
    {
        for (CView* view : m_doc->GetViews())
            if (auto* pane = dynamic_cast<T*>(view))
                return pane;
        return nullptr;
    }

    // A row at 't' seconds with the given values (catalogue index, value).
    static CRecord Row(int t, std::initializer_list<std::pair<int, double>> values)
    {
        CRecord row;
        row.m_time = COleDateTime(1899, 12, 30, t / 3600, t / 60 % 60, t % 60);
        for (const auto& [p, v] : values)
            row[CRecord::ValueOfParam(p)] = v;
        return row;
    }

    // The small chart data: eleven rows a minute apart, 0..600 s; HR rises 60..160, VE 10..60,
    // the load steps 0, 50, 100, ... every two minutes. Axes: time 0..600, HR 50..200, VE 0..100,
    // load 0..300.
    void FillSmallChartData()
    {
        CChartData& data = m_doc->m_chartData;
        data.Reset();
        for (int i = 0; i <= 10; ++i)
            data.AddRecord(Row(60 * i, {{4, 60.0 + 10 * i}, {6, 10.0 + 5 * i}, {19, 50.0 * (i / 2)}}));
        data.SetParamRange(0, 600, 1);
        data.SetParamRange(50, 200, 4);
        data.SetParamRange(0, 100, 6);
        data.SetParamRange(0, 300, 19);
    }

    // Chooses the curves of a chart by their catalogue indexes.
    static void Choose(CViewChart* chart, std::initializer_list<int> params)
    {
        CString selection(std::string(54, '0').c_str());
        for (int p : params)
            selection.SetAt(p, '1');
        chart->m_pParamSet->SetSelectionString(selection);
        chart->ParseParams();
    }

    // The screen's mapping of a 'width' x 'height' window.
    static void MapAsScreen(CDC& dc, int width = Width, int height = Height)
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(CViewChart::LogicalWidth, CViewChart::LogicalHeight);
        dc.SetViewportExt(width, height);
    }

    // Every call of one screen paint at 1024 x 512; with 'state' also every pen and font selected.
    static std::vector<CString> Record(CViewChart* chart, int width = Width, int height = Height, bool state = false)
    {
        std::vector<CString> log;
        CDC dc;
        dc.SetVirtualDevice(CSize(width, height), 96);
        dc.SetRecorder(&log);
        dc.SetRecordState(state);
        MapAsScreen(dc, width, height);
        chart->OnDraw(&dc);
        return log;
    }

    // One screen paint into an image.
    static QImage Screen(CViewChart* chart, int width = Width, int height = Height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        MapAsScreen(dc, width, height);
        chart->OnDraw(&dc);
        dc.Flush();
        return image;
    }

    // The chart drawn on paper into a box of 'box' device pixels at its top-left corner 'at', as
    // the report's chart box maps it: the chart's logical size over the box, the pen 2/100 inch
    // wide and the print font scaled to the box.
    static void DrawOnPaper(CViewChart* chart, CDC& dc, CPoint at, CSize box, int dpi)
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(0, 0);
        dc.SetWindowExt(CViewChart::LogicalWidth, CViewChart::LogicalHeight);
        dc.SetViewportOrg(at);
        dc.SetViewportExt(box);
        CSize pen(2 * dpi / 100, 2 * dpi / 100);
        dc.DPtoLP(&pen);
        const int oldPen = chart->SetPenWidth(pen.cx);
        chart->SetPrintFontScale(box.cx, box.cy, dpi);
        chart->OnDraw(&dc);
        chart->SetPenWidth(oldPen);
    }

    // The chart on a printed page image (white paper), in a box of 1024 x 512 pixels.
    static QImage Paper(CViewChart* chart)
    {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachDevice(&image, true);
        DrawOnPaper(chart, dc, CPoint(0, 0), CSize(Width, Height), 96);
        dc.Flush();
        return image;
    }

    CDocOnlineTest* m_doc = nullptr;
};
