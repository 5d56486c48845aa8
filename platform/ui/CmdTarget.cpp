/*
 * Finds handlers in the message-map tables and calls them. OnCmdMsg, DispatchNotify and
 * DispatchMessage each turn their arguments into a search key for FindEntry, then pack them into a
 * Call for the adapter of the entry found. ExecuteCommand goes through the virtual OnCmdMsg twice,
 * first to ask for the command's state and then to run it, so an override's routing applies to
 * both steps.
 */
#include "ui/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const MessageMap::Map* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the terminator, and its null base ends the walk in FindEntry.
    static const MessageMap::Entry entries[] = {{MessageMap::Kind::Message, 0, nullptr, 0, 0, 0, nullptr}};
    static const MessageMap::Map map = {nullptr, entries};
    return &map;
}

const MessageMap::Entry* CCmdTarget::FindEntry(MessageMap::Kind kind, UINT message, int code, UINT id) const
{
    using MessageMap::Kind;
    // The first match wins: a derived class's entry hides a base class's entry for the same key,
    // and within one table the earlier entry hides the later.
    for (const MessageMap::Map* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMap::Entry* e = map->entries; e->handler; ++e) {
            if (e->kind != kind)
                continue;
            switch (kind) {
            case Kind::Message:
                if (e->message == message)
                    return e;
                break;
            case Kind::Registered:
                // A registered message's number is only known at run time; 0 means not registered.
                if (e->registered && *e->registered != 0 && *e->registered == message)
                    return e;
                break;
            case Kind::Command:
            case Kind::UpdateUI:
            case Kind::Control:
            case Kind::Notify:
                if (e->code == code && id >= e->firstId && id <= e->lastId)
                    return e;
                break;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra)
{
    using MessageMap::Kind;
    MessageMap::Call call{0, 0, 0, id, code, nullptr};
    const MessageMap::Entry* e = nullptr;
    if (code == CN_UPDATE_COMMAND_UI) {
        e = FindEntry(Kind::UpdateUI, 0, code, id);
        call.cmdUI = static_cast<CCmdUI*>(extra);
    } else if (code == int(CN_COMMAND)) {
        // A control's notification code 0 (a button's click) is also CN_COMMAND.
        e = FindEntry(Kind::Command, 0, code, id);
        if (!e)
            e = FindEntry(Kind::Control, 0, code, id);
    } else {
        e = FindEntry(Kind::Control, 0, code, id);
    }
    if (!e)
        return FALSE;
    if (code == int(CN_COMMAND) && extra) {
        static_cast<AFX_CMDHANDLERINFO*>(extra)->pTarget = this;
        return TRUE;
    }
    e->handler(this, call);
    return TRUE;
}

BOOL CCmdTarget::DispatchNotify(UINT id, int code, NMHDR* header, LRESULT* result)
{
    const MessageMap::Entry* e = FindEntry(MessageMap::Kind::Notify, 0, code, id);
    if (!e)
        return FALSE;
    MessageMap::Call call{0x004E /* WM_NOTIFY */, 0, reinterpret_cast<LPARAM>(header), id, code, nullptr};
    LRESULT r = e->handler(this, call);
    if (result)
        *result = r;
    return TRUE;
}

BOOL CCmdTarget::DispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    using MessageMap::Kind;
    const MessageMap::Entry* e = FindEntry(Kind::Message, message, 0, 0);
    // Each search covers the whole class chain for one kind, so an ON_MESSAGE entry in a base
    // class wins over a derived class's ON_REGISTERED_MESSAGE entry for the same number.
    if (!e)
        e = FindEntry(Kind::Registered, message, 0, 0);
    if (!e)
        return FALSE;
    MessageMap::Call call{message, wParam, lParam, 0, 0, nullptr};
    LRESULT r = e->handler(this, call);
    if (result)
        *result = r;
    return TRUE;
}

BOOL CCmdTarget::ExecuteCommand(UINT id)
{
    // Starts out enabled with m_enableChanged false, so a command that has no update handler, or
    // whose handler does not call Enable, still runs.
    CCmdUI state;
    state.m_nID = id;
    // An update handler that disables the command keeps it from running.
    if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state) && state.m_enableChanged && !state.m_enabled)
        return FALSE;
    return OnCmdMsg(id, int(CN_COMMAND), nullptr);
}
