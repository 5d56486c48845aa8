/*
 * Turns one control of a dialog template into a live window object. CreateDialogControl looks up
 * the class name in kClasses and calls that row's maker, which uses Make to allocate the object
 * and create its window. The object returned belongs to its window and deletes itself in
 * PostNcDestroy, so the caller must not delete it.
 */
#include "ui/ControlFactory.h"

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/DateTimeCtrl.h"
#include "ui/Edit.h"
#include "ui/ListBox.h"
#include "ui/ListCtrl.h"
#include "ui/ProgressCtrl.h"
#include "ui/ScrollBar.h"
#include "ui/SliderCtrl.h"
#include "ui/SpinButtonCtrl.h"
#include "ui/Static.h"

#include <cstring>
#include <strings.h>

namespace {

// A control that nobody else owns: it goes with its window.
template <class Control>
class OwnedByWindow : public Control {
public:
    explicit OwnedByWindow(bool* gone) : m_gone(gone) {}
    // The flag is a local variable of Make, so it must be dropped before Make returns a live
    // control; PostNcDestroy would otherwise write to it long after it is gone.
    void ForgetFlag() { m_gone = nullptr; }

protected:
    void PostNcDestroy() override
    {
        Control::PostNcDestroy();
        if (m_gone)
            *m_gone = true;
        delete this;
    }

private:
    bool* m_gone;
};

template <class Control>
Control* Make(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels)
{
    bool gone = false;
    auto* wnd = new OwnedByWindow<Control>(&gone);
    const BOOL created = wnd->CreateEx(control.exStyle, control.className, control.text, control.style | WS_CHILD,
                                       pixels, parent, UINT(control.id));
    if (gone) // created and destroyed again: it deleted itself
        return nullptr;
    wnd->ForgetFlag();
    // A creation that failed without reaching PostNcDestroy leaves the object alive, so it is
    // deleted here. The check of the flag above keeps it from being deleted twice.
    if (!created) {
        delete wnd;
        return nullptr;
    }
    return wnd;
}

template <class Control>
CWnd* MakeControl(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels)
{
    return Make<Control>(control, parent, pixels);
}

CWnd* MakeStatic(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels)
{
    CStatic* wnd = Make<CStatic>(control, parent, pixels);
    const DWORD type = control.style & SS_TYPEMASK;
    if (wnd && control.imageId && (type == SS_ICON || type == SS_BITMAP))
        wnd->SetIcon(control.imageId);
    return wnd;
}

using Maker = CWnd* (*)(const Resources::DialogControl&, CWnd*, const CRect&);

struct ClassEntry {
    const char* className;
    Maker make;
};

const ClassEntry kClasses[] = {
    {"BUTTON", &MakeControl<CButton>},
    {"STATIC", &MakeStatic},
    {"EDIT", &MakeControl<CEdit>},
    {"LISTBOX", &MakeControl<CListBox>},
    {"COMBOBOX", &MakeControl<CComboBox>},
    {"SCROLLBAR", &MakeControl<CScrollBar>},
    {"msctls_progress32", &MakeControl<CProgressCtrl>},
    {"msctls_trackbar32", &MakeControl<CSliderCtrl>},
    {"msctls_updown32", &MakeControl<CSpinButtonCtrl>},
    {"SysListView32", &MakeControl<CListCtrl>},
    {"SysDateTimePick32", &MakeControl<CDateTimeCtrl>},
};

} // namespace

CWnd* CreateDialogControl(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels)
{
    if (!control.className || !parent)
        return nullptr;
    // Names match without regard to case, as window class names do on Windows; a class not in the
    // table gives nullptr.
    for (const ClassEntry& entry : kClasses)
        if (strcasecmp(entry.className, control.className) == 0)
            return entry.make(control, parent, pixels);
    return nullptr;
}
