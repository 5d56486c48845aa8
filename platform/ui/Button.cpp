/*
 * Puts a push button, check box, radio button or group box on a Qt widget chosen from the style.
 * The check and state methods send button messages, which DefWindowProc answers from the widget,
 * where the check state lives. A click runs the other way: Qt calls nextCheckState, AdvanceCheck
 * changes the check for the automatic types, and then the clicked signal reports BN_CLICKED, so
 * its handler already sees the new state. A group box is no QAbstractButton, so Button() is null
 * for it.
 */
#include "ui/Button.h"

#include "ui/ControlSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace {

// A Qt button whose click does not change its check state by itself: the CButton decides.
template <class Base>
class ClickButton : public Base {
public:
    ClickButton(const QString& text, QWidget* parent, std::function<void()> next) : Base(text, parent), m_next(std::move(next)) {}

protected:
    void nextCheckState() override { m_next(); }

private:
    std::function<void()> m_next;
};

// These bits lie above the check values 0 to 2, so BM_GETSTATE can combine them: a checked button
// with the focus gives 1 | 8 = 9.
constexpr UINT kPushed = 0x0004, kFocus = 0x0008;

} // namespace

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

QWidget* CButton::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const QString text = Controls::ToQt(cs.lpszName ? cs.lpszName : "");
    const UINT type = DWORD(cs.style) & BS_TYPEMASK;
    auto next = [this] { AdvanceCheck(); };
    QAbstractButton* button = nullptr;
    switch (type) {
    case BS_GROUPBOX:
        // Returns before the connection below, so a group box never reports BN_CLICKED from here.
        return new QGroupBox(text, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new ClickButton<QCheckBox>(text, parent, next);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new ClickButton<QRadioButton>(text, parent, next);
        // Qt would also refuse to uncheck the checked button of an auto-exclusive group, which
        // SetCheck must be able to do.
        radio->setAutoExclusive(false); // groups are the template's, not the parent widget's
        button = radio;
        break;
    }
    default: {
        auto* push = new QPushButton(text, parent);
        // In a QDialog a push button is auto-default and would become the default on getting the
        // focus; here the style alone decides.
        push->setAutoDefault(false);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // With the button as context object, the connection ends when the widget is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { Controls::NotifyCommand(*this, BN_CLICKED); });
    return button;
}

QAbstractButton* CButton::Button() const { return qobject_cast<QAbstractButton*>(GetWidget()); }

void CButton::AdvanceCheck()
{
    switch (Type()) {
    case BS_AUTOCHECKBOX:
        SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked 0, checked 1, indeterminate 2, then (2 + 1) % 3 = 0 again.
        SetCheck(int((UINT(GetCheck()) + 1) % 3));
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        UncheckGroupSiblings();
        break;
    // The other types keep their check on a click; BN_CLICKED still goes out, and its handler may
    // call SetCheck.
    default:
        break;
    }
}

// A group runs from a control with WS_GROUP up to the next one that has it, in the order of
// GetChildren. With A (WS_GROUP), B, C, D (WS_GROUP), a click on C walks back to A, clears A and B
// and stops at D. Without any WS_GROUP before the button, the group starts at the first child.
void CButton::UncheckGroupSiblings()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    std::vector<CWnd*> siblings = parent->GetChildren();
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return;
    auto first = self;
    while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && ((*it)->GetStyle() & WS_GROUP))
            break;
        auto* button = dynamic_cast<CButton*>(*it);
        // Radio buttons of the manual type are left alone, as are other controls within the group.
        if (button && button != this && button->Type() == BS_AUTORADIOBUTTON)
            button->SetCheck(BST_UNCHECKED);
    }
}

int CButton::GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
UINT CButton::GetState() const { return UINT(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QAbstractButton* button = Button();
    auto* check = qobject_cast<QCheckBox*>(GetWidget());
    switch (message) {
    case WM_SETTEXT: {
        LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        // A null text clears the caption.
        QString text = Controls::ToQt(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "");
        if (button)
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(GetWidget()))
            group->setTitle(text);
        return r;
    }
    case BM_GETCHECK:
        if (check)
            return check->checkState() == Qt::Checked ? BST_CHECKED
                 : check->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Indeterminate on a two-state box becomes unchecked, since setting PartiallyChecked would
        // make Qt turn the box tri-state. Setting the check from code emits no clicked signal, so
        // no BN_CLICKED follows.
        if (check)
            check->setCheckState(wParam == BST_CHECKED ? Qt::Checked
                                 : wParam == BST_INDETERMINATE && check->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
        else if (button && button->isCheckable())
            button->setChecked(wParam == BST_CHECKED);
        return 0;
    case BM_GETSTATE: {
        UINT state = UINT(SendMessage(BM_GETCHECK));
        if (button && button->isDown())
            state |= kPushed;
        if (GetWidget() && GetWidget()->hasFocus())
            state |= kFocus;
        return state;
    }
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_CLICK:
        // click() takes the same path as a user's click, with AdvanceCheck first and BN_CLICKED
        // after it.
        if (button && IsWindowEnabled())
            button->click();
        return 0;
    case BM_SETSTYLE: {
        // The kind of widget stays; a push button can become the default one and back.
        ModifyStyle(0xFFFF, DWORD(wParam) & 0xFFFF);
        if (auto* push = qobject_cast<QPushButton*>(GetWidget()))
            push->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // Radio buttons report double clicks regardless of BS_NOTIFY; other types need that style.
        // The base class still gets the message afterwards.
        if (Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON || (GetStyle() & BS_NOTIFY))
            Controls::NotifyCommand(*this, BN_DOUBLECLICKED);
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
