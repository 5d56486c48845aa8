// Driving dialogs in tests as a user would, by control id: type into fields, click buttons,
// check boxes, pick list and combo items, press OK or Cancel, and read the controls' state. The
// message box recorder answers the message boxes the program shows and keeps their texts.
#pragma once

#include "core/String.h"
#include "ui/ControlMessages.h"
#include "ui/UiHooks.h"

#include <deque>
#include <vector>

class CDialog;
class CWnd;

class MessageBoxRecorder {
public:
    struct Box {
        CString text;
        CString caption;
        UINT type;
    };
    // Installs itself as the message box hook; the destructor restores the previous one.
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The answer to the next box; without one queued a box gets its first button (IDOK, IDYES,
    // IDABORT or IDRETRY).
    void Answer(int button) { m_answers.push_back(button); }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    // The text of the last box, empty when none was shown.
    CString LastText() const { return m_boxes.empty() ? CString() : m_boxes.back().text; }

private:
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    UiHooks::MessageBoxHandler m_previous;
};

class DialogDriver {
public:
    explicit DialogDriver(CDialog& dialog) : m_dialog(dialog) {}

    // The control's text replaced, as if typed.
    void SetText(int id, const CString& text);
    CString Text(int id) const;
    // A click: the control sends its notification (BN_CLICKED) to the dialog.
    void Click(int id);
    // Clicks a check box or radio button until it shows 'checked'.
    void SetCheck(int id, bool checked);
    UINT Check(int id) const;
    // Picks item 'index' of a combo or list box and notifies the dialog (CBN_/LBN_SELCHANGE).
    void Select(int id, int index);
    int Selection(int id) const;
    // A click on item 'index' of a multiple-selection list box: its selection toggles, the caret
    // moves to it and the dialog hears LBN_SELCHANGE.
    void ClickItem(int id, int index);
    bool IsItemSelected(int id, int index) const;
    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;
    bool HasFocus(int id) const;
    // WM_COMMAND with 'id' to the dialog, as a button of it would send (IDOK, IDCANCEL, ...).
    void Command(int id);
    void PressOk() { Command(1); }
    void PressCancel() { Command(2); }

private:
    CWnd& Item(int id) const;
    bool IsCombo(int id) const;

    CDialog& m_dialog;
};
