/*
 * Turns test steps into the window messages a user's action would cause, addressed by control id.
 * Item finds the control for nearly every step and throws when the dialog has none, so a wrong id
 * fails the test at once. The recorder stands in for message boxes: each is logged and answered
 * immediately, so no test waits for a person.
 */
#include "DialogDriver.h"

#include "core/WinStyles.h"
#include "ui/Dialog.h"
#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "ui/WinMessages.h"

#include <QItemSelectionModel>
#include <QListWidget>

#include <cstring>
#include <stdexcept>

MessageBoxRecorder::MessageBoxRecorder()
{
    // The handler captures this object, so the recorder must stay at one address while installed.
    // Queued answers are used up in the order given.
    m_previous = UiHooks::SetMessageBoxHandler([this](const CString& text, const CString& caption, UINT type) {
        m_boxes.push_back({text, caption, type});
        if (!m_answers.empty()) {
            int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        int count = 0;
        return MessageBoxButtons(type, count)[0];
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { UiHooks::SetMessageBoxHandler(std::move(m_previous)); }

CWnd& DialogDriver::Item(int id) const
{
    CWnd* item = m_dialog.GetDlgItem(id);
    if (!item)
        throw std::runtime_error("the dialog has no control " + std::to_string(id));
    return *item;
}

bool DialogDriver::IsCombo(int id) const
{
    // The template's class name decides, because combo and list boxes use different message
    // numbers for the same request.
    const Resources::DialogControl* entry = m_dialog.GetTemplateControl(id);
    return entry && std::strcmp(entry->className, "COMBOBOX") == 0;
}

void DialogDriver::SetText(int id, const CString& text) { Item(id).SetWindowText(text); }

CString DialogDriver::Text(int id) const
{
    CString text;
    Item(id).GetWindowText(text);
    return text;
}

void DialogDriver::Click(int id) { Item(id).SendMessage(BM_CLICK); }

void DialogDriver::SetCheck(int id, bool checked)
{
    // The state is read again before each click, so a box already in the wanted state gets none
    // and sends no notification.
    const UINT wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    // Three clicks at most bring a three-state box round.
    for (int i = 0; i < 3 && Check(id) != wanted; ++i)
        Click(id);
    if (Check(id) != wanted)
        throw std::runtime_error("control " + std::to_string(id) + " does not take the check by a click");
}

UINT DialogDriver::Check(int id) const { return UINT(Item(id).SendMessage(BM_GETCHECK)); }

void DialogDriver::Select(int id, int index)
{
    CWnd& item = Item(id);
    const bool combo = IsCombo(id);
    item.SendMessage(combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index));
    // Setting the selection by message does not notify the dialog, so the notification a user's
    // choice would send follows by hand.
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(item.m_hWnd));
}

int DialogDriver::Selection(int id) const
{
    return int(Item(id).SendMessage(IsCombo(id) ? CB_GETCURSEL : LB_GETCURSEL));
}

void DialogDriver::ClickItem(int id, int index)
{
    // The cast to a reference throws when the control is not a list box.
    auto& list = dynamic_cast<CListBox&>(Item(id));
    // What a click does in a multiple-selection list.
    list.List()->setCurrentRow(index, QItemSelectionModel::Toggle);
}

bool DialogDriver::IsItemSelected(int id, int index) const
{
    // An error result is negative and so counts as not selected.
    return dynamic_cast<CListBox&>(Item(id)).GetSel(index) > 0;
}

bool DialogDriver::IsEnabled(int id) const { return Item(id).IsWindowEnabled(); }
bool DialogDriver::IsVisible(int id) const { return Item(id).IsWindowVisible(); }
bool DialogDriver::HasFocus(int id) const { return CWnd::GetFocus() == &Item(id); }

void DialogDriver::Command(int id)
{
    // The button may be missing: the command then goes out with a null handle, so OK and Cancel
    // work without such buttons.
    CWnd* button = m_dialog.GetDlgItem(id);
    m_dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
}
