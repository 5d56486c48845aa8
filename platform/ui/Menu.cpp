/*
 * Keeps a menu as a tree of items and turns it into Qt menus on demand. Calls that name an item
 * first look for the menu that holds it and pass the work on when that is a pop-up; a change ends
 * by running the change hook. Qt menus are built from the items as they are at that moment, so a
 * pop-up in a menu bar is refilled each time it opens. Tracking a pop-up lets the owner update the
 * items first, then takes the choice from the hook or from a Qt menu.
 */
#include "ui/Menu.h"

#include "core/ResourceTypes.h"
#include "core/Resources.h"
#include "ui/Wnd.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
// The state bits that GetMenuState reports, next to the separator and pop-up bits.
constexpr UINT kStateMask = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;
// Tells how a call finds its item, so it must not be stored in the item's flags.
constexpr UINT kLookupMask = MF_BYPOSITION;

// One hook shared by all menus, created on first use.
CMenu::TrackHook& TrackHookSlot()
{
    static CMenu::TrackHook hook;
    return hook;
}

QString Text(const CString& text) { return QString::fromStdString(text.ToUtf8()); }

// Recurses into pop-ups. Each one is filled before it is appended, so a change hook on the parent
// sees it complete.
void AddItems(CMenu& menu, const Resources::MenuItem* items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Resources::MenuItem& item = items[i];
        const UINT state = (item.state & MFS_GRAYED ? MF_GRAYED : 0) | (item.state & MFS_CHECKED ? MF_CHECKED : 0);
        if (item.popup) {
            auto popup = std::make_unique<CMenu>();
            AddItems(*popup, item.children, item.childCount);
            // AppendMenu takes the pointer over through Make, so the unique_ptr has to let go of
            // it here.
            menu.AppendMenu(MF_POPUP | state, UINT_PTR(popup.release()), item.text);
        } else if ((item.type & MFT_SEPARATOR) || (!*item.text && item.id == 0)) {
            // An entry with no text and id 0 counts as a separator even without the separator
            // type.
            menu.AppendMenu(MF_SEPARATOR);
        } else {
            menu.AppendMenu(MF_STRING | state, item.id, item.text);
        }
    }
}
} // namespace

BOOL CMenu::CreateMenu()
{
    m_items.clear();
    return TRUE;
}

// Pop-ups are owned by their items and go with them, so pointers from GetSubMenu are invalid
// afterwards. Unlike CreateMenu, this runs the change hook.
BOOL CMenu::DestroyMenu()
{
    m_items.clear();
    Changed();
    return TRUE;
}

int CMenu::Find(UINT position, UINT flags) const
{
    if (flags & MF_BYPOSITION)
        return position < m_items.size() ? int(position) : -1;
    // Pop-ups and separators never match by command: a pop-up's id is only a filler and a
    // separator's is 0. The first of several equal ids wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!(m_items[i].flags & MF_POPUP) && !(m_items[i].flags & MF_SEPARATOR) && m_items[i].id == position)
            return int(i);
    return -1;
}

// Searches this menu before its pop-ups, depth first, so an id at this level hides the same id
// further down. The menu returned finds the item in itself, so a call passed on to it goes no
// deeper.
CMenu* CMenu::Holder(UINT position, UINT flags) const
{
    if (Find(position, flags) >= 0)
        return const_cast<CMenu*>(this);
    // By command an item of a pop-up counts too, as in the system's menus.
    if (!(flags & MF_BYPOSITION))
        for (const Item& item : m_items)
            if (item.popup)
                if (CMenu* holder = item.popup->Holder(position, flags))
                    return holder;
    return nullptr;
}

// With MF_POPUP the id is really a CMenu pointer, and the new item becomes its owner. The caller
// must not delete it or add it to a second menu.
CMenu::Item CMenu::Make(UINT flags, UINT_PTR id, LPCTSTR text) const
{
    Item item;
    item.flags = flags & ~kLookupMask;
    if (flags & MF_POPUP) {
        item.popup.reset(reinterpret_cast<CMenu*>(id));
        item.id = UINT_PTR(-1);
    } else {
        item.id = (flags & MF_SEPARATOR) ? 0 : id;
    }
    item.text = text ? text : "";
    return item;
}

void CMenu::Changed() const
{
    if (m_changed)
        m_changed();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCTSTR text)
{
    m_items.push_back(Make(flags, id, text));
    Changed();
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    int at = Find(position, flags);
    // A position past the end appends, as the system does.
    m_items.insert(at < 0 ? m_items.end() : m_items.begin() + at, Make(flags, id, text));
    Changed();
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCTSTR text)
{
    if (CMenu* holder = Holder(position, flags); holder && holder != this)
        return holder->ModifyMenu(position, flags, id, text);
    int at = Find(position, flags);
    if (at < 0)
        return FALSE;
    // The whole item is replaced, so state bits absent from flags are lost and an old pop-up is
    // destroyed.
    m_items[size_t(at)] = Make(flags, id, text);
    Changed();
    return TRUE;
}

BOOL CMenu::Remove(UINT position, UINT flags, bool keepPopup)
{
    if (CMenu* holder = Holder(position, flags); holder && holder != this) {
        const BOOL removed = holder->Remove(position, flags, keepPopup);
        // The holder has run its own hook; this one informs whoever listens to the menu the call
        // was made on.
        Changed();
        return removed;
    }
    int at = Find(position, flags);
    if (at < 0)
        return FALSE;
    if (keepPopup)
        (void)m_items[size_t(at)].popup.release(); // the caller keeps a removed pop-up's menu
    m_items.erase(m_items.begin() + at);
    Changed();
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return Remove(position, flags, false); }

BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return Remove(position, flags, true); }

// Replaces only the bits in mask and returns their old values. Example: EnableMenuItem with
// MF_GRAYED (1) on a checked item (flags 8) uses mask 3, stores 9 and returns 0, which is
// MF_ENABLED; the check mark stays.
UINT CMenu::SetState(UINT id, UINT flags, UINT mask)
{
    if (CMenu* holder = Holder(id, flags); holder && holder != this) {
        const UINT previous = holder->SetState(id, flags, mask);
        Changed();
        return previous;
    }
    int at = Find(id, flags);
    if (at < 0)
        return UINT(-1);
    Item& item = m_items[size_t(at)];
    UINT previous = item.flags & mask;
    item.flags = (item.flags & ~mask) | (flags & mask);
    Changed();
    return previous;
}

UINT CMenu::EnableMenuItem(UINT id, UINT flags) { return SetState(id, flags, MF_GRAYED | MF_DISABLED); }

UINT CMenu::CheckMenuItem(UINT id, UINT flags) { return SetState(id, flags, MF_CHECKED); }

int CMenu::GetMenuItemCount() const { return int(m_items.size()); }

UINT CMenu::GetMenuItemID(int position) const
{
    if (position < 0 || size_t(position) >= m_items.size() || m_items[size_t(position)].popup)
        return UINT(-1);
    return UINT(m_items[size_t(position)].id);
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    if (const CMenu* holder = Holder(id, flags); holder && holder != this)
        return holder->GetMenuState(id, flags);
    int at = Find(id, flags);
    return at < 0 ? UINT(-1) : m_items[size_t(at)].flags & (kStateMask | MF_SEPARATOR | MF_POPUP);
}

// A missing item gives an empty text and length 0, the same as an item without text.
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const
{
    if (const CMenu* holder = Holder(id, flags); holder && holder != this)
        return holder->GetMenuString(id, text, flags);
    int at = Find(id, flags);
    text = at < 0 ? CString() : m_items[size_t(at)].text;
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (position < 0 || size_t(position) >= m_items.size())
        return nullptr;
    return m_items[size_t(position)].popup.get();
}

// An unknown id leaves the present items untouched. Otherwise the hook runs for each top-level
// item appended and once more at the end.
BOOL CMenu::LoadMenu(UINT id)
{
    const Resources::MenuTemplate* menu = Resources::FindMenu(id);
    if (!menu)
        return FALSE;
    m_items.clear();
    AddItems(*this, menu->items, menu->count);
    Changed();
    return TRUE;
}

void CMenu::SetTrackHook(TrackHook hook) { TrackHookSlot() = std::move(hook); }

void CMenu::FillSubMenu(QMenu* sub, Item& item, const CommandFn& command, const UpdateFn& update)
{
    sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    // The handler below keeps this pointer and not the item, because items move when the vector
    // grows while the CMenu stays in place. The CMenu must outlive the Qt menu.
    CMenu* popup = item.popup.get();
    // The items are asked for their state and rebuilt each time the pop-up opens.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [popup, sub, command, update] {
        // The update must come before the refill, or the menu would open with the old states.
        if (update)
            update(*popup);
        sub->clear();
        popup->FillQMenu(sub, command, update);
    });
    popup->FillQMenu(sub, command, update);
}

void CMenu::FillQMenuBar(QMenuBar* bar, const CommandFn& command, const UpdateFn& update)
{
    for (Item& item : m_items) {
        if (item.popup) {
            FillSubMenu(bar->addMenu(Text(item.text)), item, command, update);
        } else if (!(item.flags & MF_SEPARATOR)) {
            QAction* action = bar->addAction(Text(item.text));
            action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            const UINT id = UINT(item.id);
            QObject::connect(action, &QAction::triggered, action, [command, id] { command(id); });
        }
    }
}

void CMenu::FillQMenu(QMenu* menu, const CommandFn& command, const UpdateFn& update)
{
    for (Item& item : m_items) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
        } else if (item.popup) {
            FillSubMenu(menu->addMenu(Text(item.text)), item, command, update);
        } else {
            QAction* action = menu->addAction(Text(item.text));
            action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            // Only a checked item is made checkable; the others appear as plain entries.
            action->setCheckable((item.flags & MF_CHECKED) != 0);
            action->setChecked((item.flags & MF_CHECKED) != 0);
            // TrackPopupMenu reads the chosen command back from this data.
            action->setData(uint(item.id));
            const UINT id = UINT(item.id);
            if (command)
                QObject::connect(action, &QAction::triggered, action, [command, id] { command(id); });
        }
    }
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*)
{
    // The owner updates the items of the pop-up and of each of its sub-menus, as it would when
    // each of them opens.
    if (owner) {
        // Updates a menu before going into its sub-menus, and asks for the count on each pass, so
        // items the owner adds or removes in its handler are taken into account.
        const std::function<void(CMenu&)> init = [owner, &init](CMenu& popup) {
            owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&popup), 0);
            for (int i = 0; i < popup.GetMenuItemCount(); ++i)
                if (CMenu* sub = popup.GetSubMenu(i))
                    init(*sub);
        };
        init(*this);
    }
    // 0 stands for no choice. The grey check further down must exclude -1, the answer for an id
    // the menu does not hold, because -1 has all bits set and would pass for grey.
    UINT chosen = 0;
    if (TrackHookSlot()) {
        chosen = TrackHookSlot()(*this);
    } else {
        QMenu menu(owner ? owner->GetWidget() : nullptr);
        // No callbacks are needed: the owner has already updated the items, and the choice comes
        // from the action that exec returns.
        FillQMenu(&menu, nullptr, nullptr);
        if (QAction* action = menu.exec(QPoint(x, y)))
            chosen = action->data().toUInt();
    }
    // A command that the menu shows grey cannot be chosen.
    if (chosen && (GetMenuState(chosen, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) &&
        GetMenuState(chosen, MF_BYCOMMAND) != UINT(-1))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    // Posted, not sent, so the command is not handled inside this call.
    if (chosen && owner)
        owner->PostMessage(WM_COMMAND, chosen, 0);
    return chosen != 0;
}
