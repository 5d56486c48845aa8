// CToolBar: a row of command buttons from a tool bar resource. The images come from the bitmap of
// the same id, a strip of button-wide pictures, one per button that is not a separator; a
// button's tool tip is the part after "\n" of the string resource of its command. A button may
// take its picture from the icon theme by a freedesktop icon name instead; without the theme (or
// the name in it) it keeps the strip's picture, and a button without any picture shows its tip as
// text, never an empty square. Clicking a
// button sends its command to the frame; at idle the buttons are enabled and checked through the
// commands' update handlers.
#pragma once

#include "ui/ControlBar.h"

#include <initializer_list>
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
    // Pictures from the icon theme for the buttons of these commands (command id, freedesktop icon
    // name), where the theme has them.
    struct ThemeIcon {
        UINT id;
        const char* name;
    };
    void SetThemeIcons(std::initializer_list<ThemeIcon> icons);
    // The icon theme whose pictures SetThemeIcons looks up, for every tool bar of the program.
    static void SetIconTheme(LPCTSTR name);

    int GetCount() const { return int(m_buttons.size()); }
    // The command id of a button, 0 for a separator.
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    CString GetButtonTip(int nIndex) const;
    CSize GetButtonSize() const { return m_buttonSize; }
    // The button's action (its picture, text and tip as shown).
    QAction* GetButtonAction(int nIndex) const;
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
