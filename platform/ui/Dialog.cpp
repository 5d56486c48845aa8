/*
 * Builds dialog windows from resource templates and runs them modally or modelessly. Creation
 * measures the template's font first, since positions are scaled by it, then makes the hidden
 * window and its controls and sends WM_INITDIALOG, which fills the fields. Keys are turned into
 * focus moves or WM_COMMAND messages, which lead to OnOK and OnCancel and from there to EndDialog.
 * In a modal run, EndDialog just records the result and stops the nested loop; DoModal then
 * destroys the window.
 */
#include "ui/Dialog.h"

#include "core/Resources.h"
#include "ui/ControlFactory.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/UserException.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

// The template's font in pixels at 96 dots per inch; the usual dialog face when it names none.
QFont TemplateFont(const Resources::DialogTemplate& tmpl)
{
    // An empty face name or a zero size selects the default. Points become pixels in integer
    // arithmetic: 8 points give 8 * 96 / 72 = 10. The lower limit of 1 keeps the size positive, as
    // Qt requires.
    QFont font(QString::fromStdString(CString(*tmpl.fontFace ? tmpl.fontFace : "MS Shell Dlg").ToUtf8()));
    font.setPixelSize(std::max(1, (tmpl.fontSize ? tmpl.fontSize : 8) * 96 / 72));
    font.setBold(tmpl.fontWeight >= 600);
    font.setItalic(tmpl.fontItalic != 0);
    return font;
}

// Dialog base units: the average letter width and the line height of the template's font.
CSize BaseUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    // The 52 letters are averaged with rounding: a width of 338 gives 338 / 26 = 13, then (13 + 1)
    // / 2 = 7 for an average of 6.5.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return CSize((letters / 26 + 1) / 2, metrics.height());
}

// The class comes from the template entry, but the button type comes from the live control, whose
// style may have changed since creation.
bool IsPushButton(const CWnd* control, const Resources::DialogControl* entry)
{
    if (!entry || std::strcmp(entry->className, "BUTTON") != 0)
        return false;
    DWORD type = control->GetStyle() & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

} // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId), m_nIDHelp(templateId)
{
}

CDialog::~CDialog()
{
    // Derived overrides are no longer reachable here, so messages sent during this destruction get
    // the handling of CDialog and its bases.
    if (m_hWnd)
        DestroyWindow();
}

const Resources::DialogTemplate* CDialog::GetTemplate() const
{
    return m_templateId ? Resources::FindDialog(m_templateId) : nullptr;
}

const Resources::DialogControl* CDialog::GetTemplateControl(int id) const
{
    const Resources::DialogTemplate* tmpl = GetTemplate();
    if (!tmpl)
        return nullptr;
    // When ids repeat, the first entry in template order wins.
    for (std::size_t i = 0; i < tmpl->controlCount; ++i)
        if (tmpl->controls[i].id == id)
            return &tmpl->controls[i];
    return nullptr;
}

// ------------------------------------------------------------------------------------- creation

BOOL CDialog::CreateDialogWindow(CWnd* parent)
{
    const Resources::DialogTemplate* tmpl = GetTemplate();
    return tmpl && CreateFromTemplate(*tmpl, parent);
}

BOOL CDialog::CreateFromTemplate(const Resources::DialogTemplate& tmpl, CWnd* parent)
{
    QFont font = TemplateFont(tmpl);
    // Must precede the MapDialogRect calls below, which scale by these units.
    m_baseUnits = BaseUnits(font);

    // The window stays hidden while it is built; Create and DoModal show it afterwards. A modal
    // dialog also loses WS_CHILD, as it has to stand as a top-level window beside its disabled
    // owner.
    DWORD style = tmpl.style & ~WS_VISIBLE;
    if (m_modal)
        style &= ~WS_CHILD;
    CRect rect(tmpl.x, tmpl.y, tmpl.x + tmpl.cx, tmpl.y + tmpl.cy);
    MapDialogRect(&rect);
    if (!CreateEx(tmpl.exStyle, "#32770", tmpl.caption, style, rect, parent, 0))
        return FALSE;
    GetWidget()->setFont(font);
    // IDOK is the default unless the template has a BS_DEFPUSHBUTTON; with several, the last one
    // wins.
    m_defId = IDOK;
    for (std::size_t i = 0; i < tmpl.controlCount; ++i) {
        const Resources::DialogControl& entry = tmpl.controls[i];
        CRect pixels(entry.x, entry.y, entry.x + entry.cx, entry.y + entry.cy);
        MapDialogRect(&pixels);
        CWnd* control = CreateDialogControl(entry, this, pixels);
        if (control && std::strcmp(entry.className, "BUTTON") == 0 && (entry.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_defId = UINT(entry.id);
    }
    if (!(style & WS_CHILD))
        CenterWindow(parent);
    // OnInitDialog returns FALSE when it set the focus itself.
    if (SendMessage(WM_INITDIALOG, 0, 0))
        FocusFirstControl();
    // A handler may have destroyed the window during initialisation.
    return m_hWnd != nullptr;
}

// Measures the font afresh instead of using m_baseUnits, so it works before any dialog exists.
CSize CDialog::TemplatePixelSize(const Resources::DialogTemplate& tmpl)
{
    const CSize units = BaseUnits(TemplateFont(tmpl));
    return CSize(tmpl.cx * units.cx / 4, tmpl.cy * units.cy / 8);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_pParentWnd = parent;
    m_modal = false;
    if (!CreateDialogWindow(parent))
        return FALSE;
    // Creation removed WS_VISIBLE from the window's style, so the wish to be shown is read from
    // the template again.
    const Resources::DialogTemplate* tmpl = GetTemplate();
    if (tmpl && (tmpl->style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    // These are set before creation because OnInitDialog may already call EndDialog, which needs
    // m_modal to record the end. Resetting m_ended later would lose that call; as it stands, the
    // dialog is then never shown.
    m_modal = true;
    m_ended = false;
    m_nModalResult = -1;
    if (!CreateDialogWindow(owner)) {
        m_modal = false;
        return -1;
    }
    // An owner that was already disabled, for instance by another modal dialog, is left alone and
    // not enabled at the end.
    const bool disableOwner = owner && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);
    if (!m_ended) {
        // The focus that initialisation chose takes effect once the window is shown.
        QWidget* focus = GetWidget()->focusWidget();
        ShowWindow(SW_SHOW);
        GetWidget()->activateWindow();
        // Activation arrives as a window-system event; the focus is only real once it is handled.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (focus && m_hWnd)
            focus->setFocus(Qt::OtherFocusReason);
        if (m_ended || !m_hWnd) {
            // Ended while it was being shown.
        } else if (const auto& hook = UiHooks::ModalDialogHook()) {
            // The hook's answer counts only if its actions did not already end the dialog through
            // EndDialog.
            INT_PTR answer = hook(*this);
            if (!m_ended) {
                m_nModalResult = answer;
                m_ended = true;
            }
        } else {
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
            // The loop lives on this stack frame, so the pointer must not outlast it.
            m_loop = nullptr;
            // A quit ends the dialog as Cancel; the program's loop sees the quit itself.
            if (!m_ended)
                m_nModalResult = IDCANCEL;
        }
    }
    // The owner is enabled before the window goes, so that it can take the activation back.
    if (disableOwner)
        owner->EnableWindow(TRUE);
    if (m_hWnd)
        DestroyWindow();
    m_modal = false;
    return m_nModalResult;
}

// The window survives this call in both modes, so a handler can still read controls after it. With
// no loop running, as during initialisation or under the hook, m_ended alone tells DoModal to
// finish.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (!m_modal) {
        ShowWindow(SW_HIDE);
        return;
    }
    m_ended = true;
    if (m_loop)
        m_loop->exit(0);
}

// ----------------------------------------------------------------------------------- messages

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Initialisation is the dialog's own; everything else goes to the message map first, and only
    // what the map leaves reaches the dialog's default handling (DefWindowProc below), so a
    // dialog's ON_MESSAGE for a number that a dialog message shares (WM_USER + 1) is honoured.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Closing the window is Cancel, which the dialog may refuse.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case DM_GETDEFID:
        return GetDefID();
    case DM_SETDEFID:
        SetDefID(UINT(wParam));
        return TRUE;
    // A nonzero lParam means wParam is the handle of the control to focus; otherwise wParam picks
    // the direction, nonzero for backwards.
    case WM_NEXTDLGCTL:
        if (lParam)
            GotoDlgCtrl(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        else
            Step(wParam ? -1 : 1);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// TRUE means the key was consumed here; FALSE leaves it to normal dispatch, as for keys aimed at
// windows outside this dialog.
BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !m_hWnd)
        return CWnd::PreTranslateMessage(msg);
    CWnd* target = CWnd::FromHandlePermanent(msg->hwnd);
    if (!target || (target != this && !IsChild(target)))
        return FALSE;
    // Enter and Esc belong to the top-level dialog (a property sheet, not its page); Tab to the
    // dialog whose controls the focus is on.
    const bool topLevel = !(GetStyle() & WS_CHILD);
    const Resources::DialogControl* entry = target != this ? GetTemplateControl(target->GetDlgCtrlID()) : nullptr;
    switch (msg->wParam) {
    case VK_RETURN: {
        if (!topLevel)
            return FALSE;
        // A multiline edit with ES_WANTRETURN keeps Enter for its own text. Otherwise a focused
        // push button is pressed, and for any other control the default button, whose id is the
        // low word of GetDefID.
        const bool edit = entry && std::strcmp(entry->className, "EDIT") == 0;
        if (edit && (target->GetStyle() & ES_WANTRETURN) && (target->GetStyle() & ES_MULTILINE))
            return FALSE;
        PressButton(IsPushButton(target, entry) ? target->GetDlgCtrlID() : int(LOWORD(GetDefID())));
        return TRUE;
    }
    case VK_ESCAPE:
        if (!topLevel)
            return FALSE;
        PressButton(IDCANCEL);
        return TRUE;
    case VK_TAB:
        // Controls nested deeper, such as those of a child dialog, are left to their own parent.
        if (target != this && target->GetParent() != this)
            return FALSE;
        Step((QApplication::keyboardModifiers() & Qt::ShiftModifier) ? -1 : 1);
        return TRUE;
    default:
        return FALSE;
    }
}

// A disabled button blocks the command, but a missing one does not: Esc still cancels a dialog
// that has no Cancel button.
void CDialog::PressButton(int id)
{
    CWnd* button = GetDlgItem(id);
    if (button && !button->IsWindowEnabled())
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
}

// An override that skips this leaves the controls unfilled unless it calls UpdateData itself. TRUE
// asks CreateFromTemplate to focus the first control.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A field that fails validation keeps the dialog open.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // CDataExchange::Fail lands here. Variables exchanged before the failing field keep their new
    // values; other exception types pass through.
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------- navigation

std::vector<CWnd*> CDialog::TabStops() const
{
    std::vector<CWnd*> stops;
    for (CWnd* c : GetChildren())
        if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled())
            stops.push_back(c);
    return stops;
}

void CDialog::Step(int direction)
{
    std::vector<CWnd*> stops = TabStops();
    if (stops.empty())
        return;
    CWnd* focus = GetFocus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    // With the focus on no stop, forward starts at -1 to reach the first and backward at 0 to
    // reach the last. The second modulo handles C++'s negative remainder: with 5 stops, (0 - 1) %
    // 5 is -1, and (-1 + 5) % 5 is 4.
    int index = it == stops.end() ? (direction > 0 ? -1 : 0) : int(it - stops.begin());
    int count = int(stops.size());
    GotoDlgCtrl(stops[size_t(((index + direction) % count + count) % count)]);
}

void CDialog::NextDlgCtrl() { Step(1); }
void CDialog::PrevDlgCtrl() { Step(-1); }

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    control->SendMessage(EM_SETSEL, 0, -1);
}

// Unlike TabStops, this does not ask for visibility, because it runs during creation while the
// dialog is still hidden.
void CDialog::FocusFirstControl()
{
    std::vector<CWnd*> stops;
    for (CWnd* c : GetChildren())
        if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled())
            stops.push_back(c);
    if (!stops.empty())
        stops.front()->SetFocus();
}

void CDialog::SetDefID(UINT id) { m_defId = id; }

DWORD CDialog::GetDefID() const { return MAKELONG(WORD(m_defId), WORD(DC_HASDEFID)); }

// Each edge is scaled and truncated separately, so controls that share an edge in dialog units
// also share it in pixels. With units of 6 by 13, x 3 to 53 becomes 4 to 79.
void CDialog::MapDialogRect(LPRECT rect) const
{
    rect->left = rect->left * m_baseUnits.cx / 4;
    rect->right = rect->right * m_baseUnits.cx / 4;
    rect->top = rect->top * m_baseUnits.cy / 8;
    rect->bottom = rect->bottom * m_baseUnits.cy / 8;
}
