// A top-level window that records what its controls tell it, for the control tests.
#pragma once

#include "core/ResourceTypes.h"
#include "ui/ControlFactory.h"
#include "ui/ControlMessages.h"
#include "ui/Wnd.h"

#include <string>
#include <vector>

class CControlParent : public CWnd {
public:
    // Every WM_COMMAND as "cmd <id> <code>", WM_NOTIFY as "notify <id> <code as int>", scrolls as
    // "hscroll <code> <pos>", owner drawing as "draw <id> <item>"/"measure <id> <item>".
    std::vector<std::string> log;
    // UDN_DELTAPOS answers this (non-zero cancels the change).
    LRESULT deltaPosAnswer = 0;
    NMUPDOWN lastUpDown{};
    NMLISTVIEW lastListView{};
    SYSTEMTIME lastDateTime{};
    std::vector<DRAGLISTINFO> dragInfo;
    // What DL_BEGINDRAG and DL_DRAGGING answer.
    LRESULT beginDragAnswer = TRUE;
    int measuredHeight = 0; // when non-zero, WM_MEASUREITEM answers with this height
    bool handleDrawItem = true;

    static UINT DragListMessage();

    bool Has(const std::string& entry) const;
    int Count(const std::string& entry) const;
    void CreateVisible();
    // A control from a template entry, at the given pixel rectangle.
    CWnd* Add(const char* className, int id, DWORD style, const CRect& rect, const char* text = "");

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnHScroll(UINT code, UINT pos, class CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, class CScrollBar* bar);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    LRESULT OnDragList(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
