/*
 * Keeps an integer position between two limits and mirrors it into an optional buddy window. Arrow
 * clicks, the control's own key messages and keys filtered from the buddy all end in Step, which
 * reads the position, asks the parent, stores the result and reports it. With UDS_SETBUDDYINT the
 * buddy's text is the first source for reads and m_pos the fallback, so WriteBuddy follows each
 * move of the position to keep the two equal. The buddy is held as a window handle and looked up
 * again at each use.
 */
#include "ui/SpinButtonCtrl.h"

#include "ui/ControlSupport.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <cstdlib>

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

// Arrow keys in the buddy step the spin.
class BuddyKeys : public QObject {
public:
    // Step is called through the raw spin pointer, so the filter must not outlive the spin; the
    // spin deletes it in its destructor and in SetBuddy.
    BuddyKeys(CSpinButtonCtrl* spin, QObject* parent) : QObject(parent), m_spin(spin) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        m_spin->Step(key == Qt::Key_Up ? 1 : -1);
        // Returning true consumes the key press, so the buddy does not also act on it, for
        // instance by moving its caret.
        return true;
    }

private:
    CSpinButtonCtrl* m_spin;
};

} // namespace

CSpinButtonCtrl::CSpinButtonCtrl() = default;

// The filter is created without a Qt parent, so nothing else deletes it.
CSpinButtonCtrl::~CSpinButtonCtrl() { delete m_buddyKeys; }

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_updown32", "", style, rect, parent, id);
}

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    auto* box = new QWidget(parent);
    const bool horizontal = DWORD(cs.style) & UDS_HORZ;
    auto* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* button : {up, down}) {
        // While a button is held down Qt keeps emitting clicked, and each signal makes a full Step
        // with its own notifications.
        button->setAutoRepeat(true);
        // Without focus of their own the buttons leave the keyboard focus where it was, such as in
        // the buddy.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Left or down comes first in a horizontal control.
    layout->addWidget(horizontal ? down : up);
    layout->addWidget(horizontal ? up : down);
    up->setObjectName("up");
    down->setObjectName("down");
    // Using box as the context object ends the connection when the widget is destroyed.
    QObject::connect(up, &QToolButton::clicked, box, [this] { Step(1); });
    QObject::connect(down, &QToolButton::clicked, box, [this] { Step(-1); });
    return box;
}

LRESULT CSpinButtonCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The buddy is the entry just before this control in the parent's child list. A control
        // that is first in the list, or not in it, gets none.
        if ((GetStyle() & UDS_AUTOBUDDY) && GetParent()) {
            std::vector<CWnd*> siblings = GetParent()->GetChildren();
            auto self = std::find(siblings.begin(), siblings.end(), this);
            if (self != siblings.end() && self != siblings.begin())
                SetBuddy(*(self - 1));
        }
        break;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_DOWN)) {
            Step(wParam == WPARAM(VK_UP) ? 1 : -1);
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

// The lower limit may be larger than the upper, which reverses the arrows, so the limits are
// ordered before clamping. The buddy's text is not rewritten here.
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    // Read before m_pos changes, so the result is what the buddy showed if its text was valid.
    const int previous = GetPos32();
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    WriteBuddy();
    return previous;
}

// Reads the buddy's text when UDS_SETBUDDYINT is set, else m_pos. Text that is empty, has trailing
// characters or lies outside the range sets the error and gives m_pos: with limits 0 and 100, "42"
// gives 42, while "250" or "4x" gives the stored position.
int CSpinButtonCtrl::GetPos32(LPBOOL error) const
{
    if (error)
        *error = FALSE;
    CWnd* buddy = GetBuddy();
    if (!buddy || !(GetStyle() & UDS_SETBUDDYINT))
        return m_pos;
    CString text;
    buddy->GetWindowText(text);
    // Spaces are dropped before parsing, so "1 000" reads as 1000.
    text.Remove(' ');
    char* end = nullptr;
    const long value = std::strtol(text.GetString(), &end, m_base == 16 ? 16 : 10);
    const bool bad = text.IsEmpty() || (end && *end) || value < std::min(m_lower, m_upper) || value > std::max(m_lower, m_upper);
    if (error)
        *error = bad;
    return bad ? m_pos : int(value);
}

int CSpinButtonCtrl::GetPos() const
{
    BOOL error = FALSE;
    const int pos = GetPos32(&error);
    // Only the low 16 bits of the position fit: position 50 with a bad buddy text gives
    // 0x00010032.
    return MAKELONG(WORD(pos), WORD(error ? 1 : 0));
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return m_buddy ? CWnd::FromHandlePermanent(m_buddy) : nullptr; }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* previous = GetBuddy();
    // Deleting the filter also removes it from the old buddy's widget, so that widget no longer
    // steps this spin.
    delete m_buddyKeys;
    m_buddyKeys = nullptr;
    m_buddy = buddy ? buddy->GetSafeHwnd() : nullptr;
    if (buddy && (GetStyle() & UDS_ARROWKEYS) && buddy->GetWidget()) {
        m_buddyKeys = new BuddyKeys(this, nullptr);
        buddy->GetWidget()->installEventFilter(m_buddyKeys);
    }
    AlignToBuddy();
    WriteBuddy();
    return previous;
}

void CSpinButtonCtrl::AlignToBuddy()
{
    CWnd* buddy = GetBuddy();
    if (!buddy || !(GetStyle() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // The spin takes its width off the buddy's edge and its height.
    CRect box, own;
    buddy->GetWindowRect(&box);
    GetWindowRect(&own);
    // MoveWindow takes parent coordinates, while GetWindowRect gave screen ones.
    GetParent()->ScreenToClient(&box);
    const int width = own.Width();
    if (GetStyle() & UDS_ALIGNRIGHT) {
        // A buddy from x 10 to 110 and a spin 16 wide end up as 10 to 94 and 94 to 110. The box is
        // a copy taken earlier, so its right edge still holds after the buddy has moved.
        buddy->MoveWindow(box.left, box.top, box.Width() - width, box.Height());
        MoveWindow(box.right - width, box.top, width, box.Height());
    } else {
        buddy->MoveWindow(box.left + width, box.top, box.Width() - width, box.Height());
        MoveWindow(box.left, box.top, width, box.Height());
    }
}

void CSpinButtonCtrl::WriteBuddy()
{
    CWnd* buddy = GetBuddy();
    if (!buddy || !(GetStyle() & UDS_SETBUDDYINT))
        return;
    CString text;
    // Base 16 writes 26 as 0x001A; the read in GetPos32 accepts the 0x prefix in that base.
    if (m_base == 16)
        text.Format("0x%04X", unsigned(m_pos));
    else
        text.Format("%d", m_pos);
    buddy->SetWindowText(text);
}

// A base other than 10 or 16 changes nothing and returns 0, which no valid previous base equals.
int CSpinButtonCtrl::SetBase(int base)
{
    const int previous = m_base;
    if (base != 10 && base != 16)
        return 0;
    m_base = base;
    WriteBuddy();
    return previous;
}

BOOL CSpinButtonCtrl::SetAccel(int count, const UDACCEL* accel) { return count >= 0 && (count == 0 || accel); }

void CSpinButtonCtrl::Step(int direction)
{
    const int current = GetPos32();
    NMUPDOWN change;
    change.iPos = current;
    change.iDelta = (m_upper >= m_lower ? 1 : -1) * direction;
    if (Controls::NotifyParent(*this, change.hdr, UDN_DELTAPOS) != 0)
        return; // the parent refused the change
    const int low = std::min(m_lower, m_upper);
    const int high = std::max(m_lower, m_upper);
    // The delta is read after the parent has answered, so a handler that alters it changes the
    // step. The wider type keeps the sum from overflowing at the ends of the int range.
    long long next = (long long)current + change.iDelta;
    if (next > high)
        next = (GetStyle() & UDS_WRAP) ? low : high;
    else if (next < low)
        next = (GetStyle() & UDS_WRAP) ? high : low;
    m_pos = int(next);
    WriteBuddy();
    CWnd* parent = GetParent();
    if (!parent)
        return;
    const UINT scroll = (GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    const LPARAM self = reinterpret_cast<LPARAM>(GetSafeHwnd());
    // The message carries 16 bits of the position, so 70000 arrives as 4464; a handler with a
    // larger range has to ask GetPos32. The position and the buddy are already updated at this
    // point.
    parent->SendMessage(scroll, MAKEWPARAM(WORD(SB_THUMBPOSITION), WORD(m_pos)), self);
    parent->SendMessage(scroll, MAKEWPARAM(WORD(SB_ENDSCROLL), WORD(m_pos)), self);
}
