// CToolBar: a row of command buttons from a tool bar resource. The images come from the bitmap of
// the same id, a strip of button-wide pictures, one per button that is not a separator; a
// button's tool tip is the part after "\n" of the string resource of its command. Clicking a
// button sends its command to the frame; at idle the buttons are enabled and checked through the
// commands' update handlers.
#pragma once

#include "ui/ControlBar.h"

#include <vector>

class QAction;

constexpr DWORD TBSTYLE_FLAT = 0x0800, TBSTYLE_TRANSPARENT = 0x8000;
constexpr UINT AFX_IDW_REBAR = 0xE804;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of tool bar resource 'nIDResource'; FALSE when there is no such resource.
    BOOL LoadToolBar(UINT nIDResource);

    int GetCount() const { return int(m_buttons.size()); }
    // The command id of a button, 0 for a separator.
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    CString GetButtonTip(int nIndex) const;
    CSize GetButtonSize() const { return m_buttonSize; }
    // Whether the button is enabled and checked (as the last update left it).
    BOOL IsButtonEnabled(int nIndex) const;
    BOOL IsButtonChecked(int nIndex) const;
    // Presses the button (as a click does).
    void PressButton(int nIndex);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;

private:
    struct Button {
        UINT id = 0;
        QAction* action = nullptr;
    };
    std::vector<Button> m_buttons;
    CSize m_buttonSize{22, 22};
};
