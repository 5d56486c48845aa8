/*
 * Builds a Qt tool bar from a tool bar resource and keeps m_buttons, one entry per button or
 * separator in resource order, as the table the index-based methods read. LoadToolBar needs the
 * QToolBar from CreateWidget, so it runs after the bar is created, and SetThemeIcons changes only
 * buttons already loaded. Clicks go out as WM_COMMAND to the parent frame; OnUpdateCmdUI brings
 * the enabled and checked state back from the command handlers.
 */
#include "ui/ToolBar.h"

#include "core/ResourceTypes.h"
#include "core/Resources.h"
#include "ui/FrameWnd.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QToolBar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

QWidget* CToolBar::CreateWidget(QWidget* parent, const CREATESTRUCT&)
{
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    return bar;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateBar(dwStyle, pParentWnd, nID); }

// The control style and the borders are ignored, so the result is the same as from Create.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    return CreateBar(dwStyle, pParentWnd, nID);
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    const Resources::ToolbarTemplate* tmpl = Resources::FindToolbar(nIDResource);
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    // Checked before anything changes, so a failed load leaves the present buttons as they were.
    if (!tmpl || !bar)
        return FALSE;
    m_buttonSize = CSize(tmpl->buttonWidth, tmpl->buttonHeight);
    QImage strip;
    if (const Resources::ImageResource* bitmap = Resources::FindBitmap(nIDResource))
        strip.loadFromData(bitmap->data, int(bitmap->size));
    bar->clear();
    bar->setIconSize(QSize(tmpl->buttonWidth, tmpl->buttonHeight));
    m_buttons.clear();
    // Counts pictures, not entries, because a separator has no picture in the strip. With ids 10,
    // 0, 11 and width 16, the button for 11 has index 2 but its picture starts at x = 16.
    int image = 0;
    for (std::size_t i = 0; i < tmpl->count; ++i) {
        const UINT id = tmpl->buttons[i];
        if (id == 0) {
            m_buttons.push_back({0, bar->addSeparator()});
            continue;
        }
        QAction* action = bar->addAction(QString());
        const QRect piece(image++ * tmpl->buttonWidth, 0, tmpl->buttonWidth, tmpl->buttonHeight);
        // A missing or too short strip leaves the button without a picture; QImage::copy would
        // otherwise fill the part outside the strip with blank pixels.
        if (!strip.isNull() && strip.rect().contains(piece))
            action->setIcon(QIcon(QPixmap::fromImage(strip.copy(piece))));
        // Stored before the tip is fetched, because GetButtonTip finds the id through m_buttons.
        m_buttons.push_back({id, action});
        // The command, as a menu item's action carries it.
        action->setData(uint(id));
        // The tip is also the button's text, which a button shows when it has no picture.
        const QString tip = QString::fromStdString(GetButtonTip(int(m_buttons.size() - 1)).ToUtf8());
        action->setText(tip);
        action->setToolTip(tip);
        // The lambda keeps the handle instead of this and looks the window up at each click, so it
        // never follows a pointer to a destroyed bar.
        HWND self = m_hWnd;
        QObject::connect(action, &QAction::triggered, action, [self, id] {
            if (CWnd* wnd = CWnd::FromHandlePermanent(self))
                if (CFrameWnd* frame = wnd->GetParentFrame())
                    frame->SendMessage(WM_COMMAND, id, 0);
        });
    }
    return TRUE;
}

void CToolBar::SetThemeIcons(std::initializer_list<ThemeIcon> icons)
{
    for (const ThemeIcon& icon : icons)
        for (const Button& button : m_buttons)
            if (button.id && button.id == icon.id)
                button.action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon.name), button.action->icon()));
}

void CToolBar::SetIconTheme(LPCTSTR name)
{
    // Icon themes are installed in the "icons" folders of the data folders (/usr/share/icons...);
    // a platform without a desktop integration (offscreen) searches only the
    // program's own resources.
    QStringList paths = QIcon::themeSearchPaths();
    // New folders go to the end and only once, so the existing paths are searched first and
    // repeated calls do not lengthen the list.
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths.append(folder);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromUtf8(name ? name : ""));
}

QAction* CToolBar::GetButtonAction(int nIndex) const
{
    // GetItemID also does the range check, so the vector is indexed only with a valid position. A
    // separator gives null although it has an action.
    return GetItemID(nIndex) ? m_buttons[std::size_t(nIndex)].action : nullptr;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[std::size_t(nIndex)].id : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    // Id 0 never matches, as it would find a separator. If a command has several buttons, the
    // first one is returned.
    for (int i = 0; i < GetCount(); ++i)
        if (nIDFind != 0 && m_buttons[std::size_t(i)].id == nIDFind)
            return i;
    return -1;
}

CString CToolBar::GetButtonTip(int nIndex) const
{
    const UINT id = GetItemID(nIndex);
    const char* text = id ? Resources::FindString(id) : nullptr;
    if (!text)
        return CString();
    CString prompt = text;
    // In "Open a file\nOpen" the newline is at 11, so the tip is "Open". A string without a
    // newline gives an empty tip.
    const int at = prompt.Find('\n');
    return at < 0 ? CString() : prompt.Mid(at + 1);
}

BOOL CToolBar::IsButtonEnabled(int nIndex) const
{
    return GetItemID(nIndex) && m_buttons[std::size_t(nIndex)].action->isEnabled();
}

BOOL CToolBar::IsButtonChecked(int nIndex) const
{
    return GetItemID(nIndex) && m_buttons[std::size_t(nIndex)].action->isChecked();
}

void CToolBar::PressButton(int nIndex)
{
    if (GetItemID(nIndex))
        m_buttons[std::size_t(nIndex)].action->trigger();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& button = m_buttons[i];
        if (!button.id)
            continue;
        CCmdUI state;
        state.m_nID = button.id;
        state.m_nIndex = UINT(i);
        if (!pTarget->OnCmdMsg(button.id, CN_UPDATE_COMMAND_UI, &state)) {
            // A button whose command nobody handles is disabled, as the framework does.
            if (bDisableIfNoHndler)
                button.action->setEnabled(pTarget->HasCommandHandler(button.id));
            continue;
        }
        // A handler that did not touch the enabled state leaves the button as it was.
        if (state.m_enableChanged)
            button.action->setEnabled(state.m_enabled);
        // A negative m_check leaves the check mark alone; 2 (indeterminate) shows as checked, like
        // 1.
        if (state.m_check >= 0) {
            button.action->setCheckable(true);
            button.action->setChecked(state.m_check != 0);
        }
    }
}
