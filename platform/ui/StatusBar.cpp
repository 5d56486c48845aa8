/*
 * Shows a row of labels, one for each entry of m_panes, inside a widget with a horizontal layout.
 * Create must come first, since SetIndicators needs the widget; SetIndicators then builds the
 * panes, and the other methods address them by index. Each pane keeps its id, style, width and
 * text next to its label, and ApplyPane carries these values over to the label. OnUpdateCmdUI lets
 * command handlers set or blank the texts.
 */
#include "ui/StatusBar.h"

#include "core/Resources.h"
#include "ui/FrameWnd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

QWidget* CStatusBar::CreateWidget(QWidget* parent, const CREATESTRUCT&)
{
    auto* widget = new QWidget(parent);
    // SetIndicators and ApplyPane cast the widget's layout to QHBoxLayout without a check, so the
    // type must stay the same in all three.
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return widget;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateBar(dwStyle, pParentWnd, nID); }

// Replaces all panes; a count of 0 just removes them. An id without a string still gets its pane,
// with no text, so FALSE can mean either that the arguments were refused or that a string was
// missing.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    QWidget* widget = GetWidget();
    if (!widget || nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    auto* layout = static_cast<QHBoxLayout*>(widget->layout());
    for (Pane& pane : m_panes)
        delete pane.label;
    m_panes.clear();
    BOOL allFound = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR) {
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        } else if (const char* text = Resources::FindString(pane.id)) {
            pane.text = text;
        } else {
            allFound = FALSE;
        }
        // The label must exist before ApplyPane runs, which uses it unchecked.
        pane.label = new QLabel(widget);
        pane.label->setFrameShape(QFrame::Panel);
        pane.label->setFrameShadow(QFrame::Sunken);
        layout->addWidget(pane.label);
        m_panes.push_back(pane);
        ApplyPane(m_panes.back());
    }
    return allFound;
}

void CStatusBar::ApplyPane(const Pane& pane) const
{
    pane.label->setText(QString::fromStdString(pane.text.ToUtf8()));
    auto* layout = static_cast<QHBoxLayout*>(GetWidget()->layout());
    const bool stretch = (pane.style & SBPS_STRETCH) != 0;
    layout->setStretchFactor(pane.label, stretch ? 1 : 0);
    // Width 80 without SBPS_STRETCH fixes the label at 80 pixels; with SBPS_STRETCH, 80 is set as
    // the minimum and the stretch factor of 1 lets it grow.
    if (!stretch && pane.width > 0)
        pane.label->setFixedWidth(pane.width);
    else
        pane.label->setMinimumWidth(std::max(0, pane.width));
    pane.label->setFrameShape((pane.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
}

// Returns 0 for an index out of range.
UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[std::size_t(nIndex)].id : 0;
}

// Gives the first match, so with several separators it finds the leftmost; -1 means none.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[std::size_t(i)].id == nIDFind)
            return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[std::size_t(nIndex)];
    // A null text is stored as an empty one.
    pane.text = lpszNewText ? lpszNewText : "";
    pane.label->setText(QString::fromStdString(pane.text.ToUtf8()));
    // Paints at once instead of waiting for the event loop, so the text shows even while the
    // caller stays busy.
    if (bUpdate)
        pane.label->repaint();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[std::size_t(nIndex)].text : CString();
}

// Changes id, style and width but keeps the pane's text.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[std::size_t(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    ApplyPane(pane);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // A bad index leaves the caller's variables untouched, so they should be initialised
    // beforehand.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& pane = m_panes[std::size_t(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_panes[std::size_t(i)].id;
        if (id == ID_SEPARATOR)
            continue;
        // A fresh state for each pane keeps one handler's answer from reaching the next pane.
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = UINT(i);
        // A pane that no handler answers for keeps its text.
        if (!pTarget->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state))
            continue;
        // A disabled indicator shows nothing.
        if (state.m_enableChanged && !state.m_enabled)
            SetPaneText(i, "", FALSE);
        else if (state.m_textSet)
            SetPaneText(i, state.m_text, FALSE);
    }
}
