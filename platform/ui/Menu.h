// CMenu: a menu's items (command ids, texts, states and pop-ups) as the framework's calls change
// them. This is the model; the window that owns the menu shows it and hears of every change
// through the change hook (the system menu, for one, turns into the frame's buttons and whether
// the window may be closed).
#pragma once

#include "core/String.h"
#include "core/Geometry.h"
#include "core/WinStyles.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

// Item lookup for the calls that take an item.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;

class CWnd;
class QMenu;
class QMenuBar;

constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002,
               TPM_NONOTIFY = 0x0080, TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu() { return CreateMenu(); }
    BOOL DestroyMenu();
    // The items of menu resource 'id'; FALSE when there is none.
    BOOL LoadMenu(UINT id);

    // Shows the pop-up at the screen point for the owner: the owner gets WM_INITMENUPOPUP first
    // (a frame updates the items from their update handlers). With TPM_RETURNCMD the chosen
    // command (0 for none) is returned; otherwise the owner gets it as WM_COMMAND, posted, and
    // the result is whether an item was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* ignored = nullptr);
    // Replaces the user's choice in TrackPopupMenu (tests): gets the menu after its update and
    // returns the command picked, 0 for none. An empty hook shows the menu.
    using TrackHook = std::function<UINT(CMenu& menu)>;
    static void SetTrackHook(TrackHook hook);

    // Builds the Qt menu bar or menu from the items. 'command' runs when an item is chosen;
    // 'update' runs on a pop-up's items before it opens (they are rebuilt after it).
    using CommandFn = std::function<void(UINT id)>;
    using UpdateFn = std::function<void(CMenu& popup)>;
    void FillQMenuBar(QMenuBar* bar, const CommandFn& command, const UpdateFn& update);
    void FillQMenu(QMenu* menu, const CommandFn& command, const UpdateFn& update);

    // By command (MF_BYCOMMAND) the calls below also find the items of the pop-ups.
    // 'flags' holds the item's type and state (MF_STRING, MF_SEPARATOR, MF_GRAYED, MF_CHECKED...);
    // for MF_POPUP, 'id' is a CMenu* that this menu then owns.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    // Removes the item; a pop-up's menu is destroyed by DeleteMenu and handed back by RemoveMenu.
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    // The previous state (MF_GRAYED, MF_DISABLED or MF_ENABLED), or -1 when there is no such item.
    UINT EnableMenuItem(UINT id, UINT flags);
    // The previous check state, or -1.
    UINT CheckMenuItem(UINT id, UINT flags);

    int GetMenuItemCount() const;
    // The command id at a position: 0 for a separator, -1 for a pop-up or no item.
    UINT GetMenuItemID(int position) const;
    // The state flags of an item, or -1.
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // Called after each change of the items.
    void SetChangeHook(std::function<void()> hook) { m_changed = std::move(hook); }

private:
    struct Item {
        UINT flags = 0;
        UINT_PTR id = 0;
        CString text;
        std::unique_ptr<CMenu> popup;
    };
    // Index of the item, or -1.
    int Find(UINT position, UINT flags) const;
    // The menu that holds the item: this one, or by command one of its pop-ups; null for none.
    CMenu* Holder(UINT position, UINT flags) const;
    Item Make(UINT flags, UINT_PTR id, LPCTSTR text) const;
    static void FillSubMenu(QMenu* sub, Item& item, const CommandFn& command, const UpdateFn& update);
    void Changed() const;
    UINT SetState(UINT id, UINT flags, UINT mask);
    BOOL Remove(UINT position, UINT flags, bool keepPopup);

    std::vector<Item> m_items;
    std::function<void()> m_changed;
};
