/*
 * Gives each dialog control a simple window that imitates a button, combo box or list box by
 * answering their messages from its own state. Messages enter through WindowProc, where the combo
 * and list forms of a request share one case and one item list, and whatever isn't handled goes on
 * to CWnd. A click changes the check state first and then tells the parent with WM_COMMAND, while
 * a selection in a combo box also becomes its window text. The factory function picks the combo
 * behaviour from the class name and returns a window that frees itself when it is destroyed.
 */
#include "ui/DialogPlaceholder.h"

#include "core/WinStyles.h"
#include "ui/Wnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class CPlaceholderControl : public CWnd {
public:
    explicit CPlaceholderControl(bool combo) : m_combo(combo) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case BM_GETCHECK:
            return m_check;
        case BM_SETCHECK:
            m_check = UINT(wParam);
            return 0;
        case BM_CLICK:
            Click();
            return 0;
        case CB_ADDSTRING:
        case LB_ADDSTRING:
            m_items.emplace_back(reinterpret_cast<LPCTSTR>(lParam));
            return LRESULT(m_items.size() - 1);
        case CB_GETCOUNT:
        case LB_GETCOUNT:
            return LRESULT(m_items.size());
        case CB_GETCURSEL:
        case LB_GETCURSEL:
            return m_selection;
        case CB_SETCURSEL:
        case LB_SETCURSEL:
            return Select(int(wParam));
        case CB_GETLBTEXT:
        case LB_GETTEXT: {
            int index = int(wParam);
            // CB_ERR and LB_ERR are both -1, so one return value serves both messages.
            if (index < 0 || index >= int(m_items.size()))
                return CB_ERR;
            std::strcpy(reinterpret_cast<LPTSTR>(lParam), m_items[size_t(index)].GetString());
            return m_items[size_t(index)].GetLength();
        }
        // The search starts at item 0 whatever wParam says, ignores case and takes the first item
        // that begins with the text: "re" picks "Red" before "Reset" if "Red" was added first.
        case CB_SELECTSTRING: {
            CString prefix(reinterpret_cast<LPCTSTR>(lParam));
            for (size_t i = 0; i < m_items.size(); ++i)
                if (m_items[i].Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
                    return Select(int(i));
            return CB_ERR;
        }
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

protected:
    // PostNcDestroy is the last call a window gets, so the object must come from new and nothing
    // may use it afterwards.
    void PostNcDestroy() override { delete this; }

private:
    LRESULT Select(int index)
    {
        // An index out of range, including the usual -1, clears the selection and returns CB_ERR.
        if (index < 0 || index >= int(m_items.size())) {
            m_selection = -1;
            return CB_ERR;
        }
        m_selection = index;
        if (m_combo)
            SetWindowText(m_items[size_t(index)]);
        return index;
    }

    // A user's click: automatic boxes and radio buttons change their check first.
    void Click()
    {
        const DWORD type = GetStyle() & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX)
            m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        else if (type == BS_AUTO3STATE)
            m_check = (m_check + 1) % 3;
        else if (type == BS_AUTORADIOBUTTON)
            CheckInGroup();
        // Sent last, so that a handler reading the check state sees the new value.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    }

    // Checks this radio button and clears the others of its group (WS_GROUP starts a group).
    void CheckInGroup()
    {
        std::vector<CWnd*> siblings = GetParent()->GetChildren();
        auto self = std::find(siblings.begin(), siblings.end(), this);
        auto first = self;
        // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, then
        // the loop below visits A, B and C and stops at D.
        while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP))
            --first;
        for (auto it = first; it != siblings.end(); ++it) {
            if (it != first && ((*it)->GetStyle() & WS_GROUP))
                break;
            if ((((*it)->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON))
                (*it)->SendMessage(BM_SETCHECK, *it == this ? BST_CHECKED : BST_UNCHECKED);
        }
    }

    bool m_combo;
    UINT m_check = BST_UNCHECKED;
    std::vector<CString> m_items;
    int m_selection = -1;
};

} // namespace

CWnd* CreatePlaceholderControl(const Resources::DialogControl& control, CWnd* parent, const CRect& pixels)
{
    auto* wnd = new CPlaceholderControl(std::strcmp(control.className, "COMBOBOX") == 0);
    if (!wnd->CreateEx(control.exStyle, control.className, control.text, control.style, pixels, parent,
                       UINT(control.id))) {
        delete wnd;
        return nullptr;
    }
    return wnd;
}
