/*
 * Drives the main window through its Qt menus and tool bars, the way a person would click them,
 * and reads back its title and results table. Menu actions are found by caption, buttons by tool
 * tip, and grey ones are refused. Pending events are pumped before a lookup, so that enabled
 * states are current, and again after a trigger, so that the command's effects are in place on
 * return. A failed choice, press or close leaves its reason in m_why, while listing and reading
 * leave that text alone.
 */
#include "LabUser.h"

#include "support/UiPump.h"

#include "ui/Document.h"
#include "ui/FrameWnd.h"
#include "ui/MDIChildWnd.h"
#include "ui/MDIFrameWnd.h"
#include "ui/WinMessages.h"
#include "views/TableView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace {

// A caption as the user reads it: without the '&' of its access key and the shortcut after the tab.
std::string Caption(const QString& text)
{
    // "Sa&ve \tCtrl+S" becomes "Save": the cut at the tab comes first, then the '&' goes, then the
    // trailing spaces that are left. Leading spaces stay.
    std::string caption;
    for (QChar c : text.section('\t', 0, 0))
        if (c != '&')
            caption += QString(c).toStdString();
    const size_t end = caption.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : caption.substr(0, end + 1);
}

// The first match wins, and it is returned even when grey, so that Find can tell a grey item from
// a missing one.
QAction* ByCaption(const QList<QAction*>& actions, const std::string& caption)
{
    for (QAction* action : actions)
        if (!action->isSeparator() && Caption(action->text()) == caption)
            return action;
    return nullptr;
}

} // namespace

QAction* LabUser::Find(const Path& path)
{
    m_why.clear();
    QMenuBar* bar = m_frame.GetWidget() ? m_frame.GetWidget()->findChild<QMenuBar*>() : nullptr;
    // The empty path is turned away here because front() and back() below need at least one
    // caption.
    if (!bar || path.empty()) {
        m_why = "no menu bar";
        return nullptr;
    }
    // Idle updates first, as between the user's clicks.
    UiPump::Pump();
    QAction* action = ByCaption(bar->actions(), path.front());
    // For {"Tools", "Calibration", "Gases..."} the bar gives "Tools", then each round opens the
    // menu of path[i - 1] and looks for path[i] in it. The search must follow aboutToShow, which
    // may replace the actions.
    for (size_t i = 1; action && i < path.size(); ++i) {
        QMenu* menu = action->menu();
        if (!menu || !action->isEnabled()) {
            m_why = "\"" + path[i - 1] + "\" opens no menu";
            return nullptr;
        }
        // What opening the pop-up does: its items are asked for their state and rebuilt.
        emit menu->aboutToShow();
        action = ByCaption(menu->actions(), path[i]);
    }
    if (!action)
        m_why = "no item \"" + path.back() + "\"";
    else if (!action->isEnabled())
        m_why = "\"" + path.back() + "\" is grey";
    return action && action->isEnabled() ? action : nullptr;
}

bool LabUser::Offers(const Path& path) { return Find(path) != nullptr; }

bool LabUser::Choose(const Path& path)
{
    QAction* action = Find(path);
    if (!action)
        return false;
    // Triggered straight after the lookup, since opening the menu again could rebuild its actions.
    // True means the item was triggered, not that its command succeeded.
    action->trigger();
    UiPump::Pump();
    return true;
}

// A command found both in a menu and on a tool bar is listed twice, menu entry first; callers
// wanting each once must compare ids.
std::vector<LabUser::Offer> LabUser::Offered()
{
    std::vector<Offer> offers;
    QWidget* window = m_frame.GetWidget();
    if (!window)
        return offers;
    UiPump::Pump();
    // What the idle time does when messages were handled: the tool bars take their commands' state.
    m_frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
    if (QMenuBar* bar = window->findChild<QMenuBar*>())
        for (QAction* action : bar->actions())
            if (action->menu() && action->isEnabled())
                OfferedIn(*action->menu(), Caption(action->text()), offers);
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->isEnabled())
                offers.push_back({"button " + action->toolTip().toStdString(), action->data().toUInt()});
    }
    return offers;
}

void LabUser::OfferedIn(QMenu& menu, const std::string& where, std::vector<Offer>& offers)
{
    // What opening the pop-up does: its items are asked for their state and rebuilt.
    emit menu.aboutToShow();
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        // The path grows with each level, as in "Tools > Calibration > Gases...". An item with a
        // submenu adds no entry itself, only those below it.
        const std::string path = where + " > " + Caption(action->text());
        if (action->menu())
            OfferedIn(*action->menu(), path, offers);
        else
            offers.push_back({path, action->data().toUInt()});
    }
}

bool LabUser::Press(const std::string& tip)
{
    // Set before the search, so every exit that finds no button already has its reason.
    m_why = "no button \"" + tip + "\"";
    QWidget* window = m_frame.GetWidget();
    if (!window)
        return false;
    // Idle updates first: the buttons take their commands' state.
    UiPump::Pump();
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || action->toolTip().toStdString() != tip)
                continue;
            // The first button with the tip decides: a grey one ends the search.
            if (!action->isEnabled()) {
                m_why = "\"" + tip + "\" is grey";
                return false;
            }
            m_why.clear();
            action->trigger();
            UiPump::Pump();
            // Leaves at once, as the command may have changed the tool bars being looped over.
            return true;
        }
    }
    return false;
}

bool LabUser::CloseTestWindow()
{
    auto* frame = dynamic_cast<CMDIFrameWnd*>(&m_frame);
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    m_why = child ? "" : "no test window";
    if (!child)
        return false;
    // The message is only queued; the pump delivers it. The child may be gone afterwards, so it is
    // not used again.
    child->PostMessage(WM_CLOSE, 0, 0);
    UiPump::Pump();
    return true;
}

CString LabUser::Title() const
{
    CString title;
    m_frame.GetWindowText(title);
    return title;
}

CTableView* LabUser::Table() const
{
    CDocument* doc = m_frame.GetActiveDocument();
    if (!doc)
        return nullptr;
    // GetNextView moves pos on and makes it null after the last view, which ends the loop.
    POSITION pos = doc->GetFirstViewPosition();
    while (pos)
        if (auto* table = dynamic_cast<CTableView*>(doc->GetNextView(pos)))
            return table;
    return nullptr;
}

CString LabUser::Cell(long row, long column) const
{
    CTableView* table = Table();
    // Indexes count from 0: with 5 rows, row 5 is already outside.
    if (!table || row >= table->GetGrid()->GetRows() || column >= table->GetGrid()->GetCols())
        return CString();
    return table->GetGrid()->GetTextMatrix(row, column);
}

// Header rows are included in the count.
long LabUser::TableRows() const
{
    CTableView* table = Table();
    return table ? table->GetGrid()->GetRows() : 0;
}
