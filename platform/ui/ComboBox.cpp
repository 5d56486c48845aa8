/*
 * Serves the combo-box messages and member calls from a Qt combo box. CreateWidget builds a
 * CComboWidget and connects its signals, which turn the user's actions into CBN_ notifications.
 * Members that change the list or the selection hold a QuietChange on m_quiet, which the selection
 * signal tests before it reports. DefWindowProc hands the CB_ messages to the same members, so
 * both ways in share their index checks. Without a widget the count is 0, and Valid then rejects
 * each index.
 */
#include "ui/ComboBox.h"

#include "ui/ControlSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)


// Reports its list opening and closing.
class CComboWidget : public QComboBox {
public:
    CComboWidget(CComboBox* owner, QWidget* parent) : QComboBox(parent), m_owner(owner) {}

    void showPopup() override
    {
        // Sent before the list is shown, so a handler can still fill it; GetDroppedState becomes
        // true only afterwards.
        Controls::NotifyCommand(*m_owner, CBN_DROPDOWN);
        m_owner->m_dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // Qt may call hidePopup with no list open; the flag limits CBN_CLOSEUP to one for each
        // opening. It is cleared first, so a handler already sees the list as closed.
        if (m_owner->m_dropped) {
            m_owner->m_dropped = false;
            Controls::NotifyCommand(*m_owner, CBN_CLOSEUP);
        }
    }

private:
    CComboBox* m_owner;
};

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
}

QComboBox* CComboBox::Combo() const { return qobject_cast<QComboBox*>(GetWidget()); }

QWidget* CComboBox::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    auto* combo = new CComboWidget(this, parent);
    // The two low style bits hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST
    // 3, so 1 and 2 both get an edit field.
    const DWORD type = DWORD(cs.style) & 3;
    combo->setEditable(type != CBS_DROPDOWNLIST);
    // Otherwise Enter in the edit field would add the typed text to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The height becomes a number of rows: 100 pixels with a font height of 14 give 100 / 16 = 6.
    // A height too small for one row still gives 1.
    combo->setMaxVisibleItems(std::max(1, cs.cy / std::max(1, combo->fontMetrics().height() + 2)));
    // A dialog template gives the height with the list dropped down; the field is one line.
    combo->setMaximumHeight(combo->sizeHint().height());
    combo->setCurrentIndex(-1);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this] {
        if (!m_quiet)
            Controls::NotifyCommand(*this, CBN_SELCHANGE);
    });
    // textEdited fires for the user's typing but not for setText, so WM_SETTEXT sends no edit
    // notifications.
    if (QLineEdit* edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, combo, [this] {
            Controls::NotifyCommand(*this, CBN_EDITUPDATE);
            Controls::NotifyCommand(*this, CBN_EDITCHANGE);
        });
    return combo;
}

QString CComboBox::CurrentText() const
{
    if (!Combo())
        return {};
    if (QLineEdit* edit = Combo()->lineEdit())
        return edit->text();
    return Combo()->currentIndex() >= 0 ? Combo()->currentText() : QString();
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        CWnd::DefWindowProc(message, wParam, lParam);
        if (QLineEdit* edit = Combo() ? Combo()->lineEdit() : nullptr) {
            edit->setText(Controls::ToQt(lParam ? reinterpret_cast<LPCTSTR>(lParam) : ""));
            return TRUE;
        }
        return CB_ERR; // a drop-list has no text of its own
    case WM_GETTEXT:
        return Controls::CopyText(Controls::FromQt(CurrentText()), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return Controls::FromQt(CurrentText()).GetLength();
    case EM_LIMITTEXT:
        return LimitText(int(wParam));
    // The messages a dialog sends to a combo box it does not hold an object for.
    case CB_ADDSTRING:
        return AddString(reinterpret_cast<LPCTSTR>(lParam));
    case CB_GETCOUNT:
        return GetCount();
    case CB_GETCURSEL:
        return GetCurSel();
    case CB_SETCURSEL:
        return SetCurSel(int(wParam));
    case CB_GETLBTEXT:
        return GetLBText(int(wParam), reinterpret_cast<LPTSTR>(lParam));
    case CB_GETLBTEXTLEN:
        return GetLBTextLen(int(wParam));
    case CB_SELECTSTRING:
        return SelectString(int(wParam), reinterpret_cast<LPCTSTR>(lParam));
    case CB_FINDSTRINGEXACT:
        return FindStringExact(int(wParam), reinterpret_cast<LPCTSTR>(lParam));
    case WM_SETFOCUS:
        Controls::NotifyCommand(*this, CBN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Controls::NotifyCommand(*this, CBN_KILLFOCUS);
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

int CComboBox::GetCount() const { return Combo() ? Combo()->count() : 0; }

int CComboBox::AddString(LPCTSTR text)
{
    // Only this path sorts; InsertString keeps the index it is given, even in a CBS_SORT box.
    if (!(GetStyle() & CBS_SORT))
        return InsertString(-1, text);
    return InsertString(Controls::SortedPosition(GetCount(), [this](int i) { return Combo()->itemText(i); }, text), text);
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    if (!Combo() || index < -1 || index > GetCount())
        return CB_ERR;
    if (index == -1)
        index = GetCount();
    Controls::QuietChange quiet(m_quiet);
    const bool wasEmpty = GetCount() == 0;
    Combo()->insertItem(index, Controls::ToQt(text ? text : ""), qulonglong(0));
    if (wasEmpty) // Qt selects the first item; the system control selects nothing
        Combo()->setCurrentIndex(-1);
    return index;
}

int CComboBox::DeleteString(UINT index)
{
    if (!Valid(int(index)))
        return CB_ERR;
    // Removing an item at or before the current one makes Qt change its current index, which would
    // otherwise be reported as the user's choice.
    Controls::QuietChange quiet(m_quiet);
    Combo()->removeItem(int(index));
    return GetCount();
}

void CComboBox::ResetContent()
{
    Controls::QuietChange quiet(m_quiet);
    if (Combo())
        Combo()->clear();
}

void CComboBox::GetLBText(int index, CString& text) const
{
    text = Valid(index) ? Controls::FromQt(Combo()->itemText(index)) : CString();
}

int CComboBox::GetLBText(int index, LPTSTR buffer) const
{
    if (!Valid(index))
        return CB_ERR;
    CString text;
    GetLBText(index, text);
    // The buffer's size is not passed in: it must hold GetLBTextLen(index) + 1 bytes, as the
    // terminating zero is copied too but not counted in the result.
    if (buffer)
        std::memcpy(buffer, text.GetString(), size_t(text.GetLength()) + 1);
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const
{
    if (!Valid(index))
        return CB_ERR;
    CString text;
    GetLBText(index, text);
    return text.GetLength();
}

int CComboBox::Find(int startAfter, LPCTSTR text, bool exact) const
{
    const int index = Controls::FindItem(GetCount(), [this](int i) { return Combo()->itemText(i); }, startAfter, text, exact);
    return index >= 0 ? index : CB_ERR;
}

int CComboBox::FindString(int startAfter, LPCTSTR prefix) const { return Find(startAfter, prefix, false); }
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const { return Find(startAfter, text, true); }

int CComboBox::SelectString(int startAfter, LPCTSTR prefix)
{
    // A match is selected through SetCurSel and so sends no CBN_SELCHANGE; without a match the
    // selection stays as it was.
    const int index = FindString(startAfter, prefix);
    if (index != CB_ERR)
        SetCurSel(index);
    return index;
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    return Valid(index) ? DWORD_PTR(Combo()->itemData(index).toULongLong()) : DWORD_PTR(CB_ERR);
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    if (!Valid(index))
        return CB_ERR;
    Combo()->setItemData(index, qulonglong(data));
    return CB_OKAY;
}

int CComboBox::GetCurSel() const
{
    const int index = Combo() ? Combo()->currentIndex() : -1;
    return index >= 0 ? index : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    if (!Combo() || (index != -1 && !Valid(index)))
        return CB_ERR;
    Controls::QuietChange quiet(m_quiet);
    Combo()->setCurrentIndex(index);
    // If the index is already -1, setCurrentIndex(-1) changes nothing and typed text would stay in
    // the field, so it is cleared separately.
    if (index == -1 && Combo()->lineEdit())
        Combo()->lineEdit()->clear();
    return index == -1 ? CB_ERR : index;
}

void CComboBox::ShowDropDown(BOOL show)
{
    if (!Combo())
        return;
    if (show)
        Combo()->showPopup();
    else
        Combo()->hidePopup();
}

BOOL CComboBox::GetDroppedState() const { return m_dropped; }

BOOL CComboBox::LimitText(int maxChars)
{
    QLineEdit* edit = Combo() ? Combo()->lineEdit() : nullptr;
    if (!edit)
        return CB_ERR;
    // Zero or less restores QLineEdit's default limit. Text already longer than the new limit is
    // cut to it.
    edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
    return TRUE;
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    QLineEdit* edit = Combo() ? Combo()->lineEdit() : nullptr;
    if (!edit)
        return CB_ERR;
    if (start < 0) {
        edit->deselect();
        return TRUE;
    }
    const int length = int(edit->text().size());
    // A negative end, or one past the text, means the end of the text: with 5 characters, (2, -1)
    // selects the 3 characters from position 2.
    end = end < 0 || end > length ? length : end;
    edit->setSelection(start, end - start);
    return TRUE;
}
