// Message maps and command targets. A class lists the messages and commands it handles in a
// static table (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP); dispatch walks the tables from the most
// derived class to its bases. Entries call the class's On... members through small adapters, so
// the tables stay declarative and every handler keeps its own typed signature.
#pragma once

#include "core/Geometry.h"
#include "core/Object.h"
#include "core/String.h"
#include "core/Types.h"

class CCmdTarget;
class CCmdUI;
struct NMHDR;

// Notification codes carried with WM_COMMAND for menu and accelerator commands, and the code the
// framework uses to ask a command's update handler.
constexpr UINT CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

namespace MessageMap {

// What a handler receives: the message, its parameters and, for update handlers, the CCmdUI.
struct Call {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;       // command or control id, for range handlers
    int code;      // notification code
    CCmdUI* cmdUI; // only for update handlers
};

using Handler = LRESULT (*)(CCmdTarget* target, const Call& call);

// Kinds of entries; the dispatcher matches on them.
enum class Kind : BYTE { Message, Registered, Command, UpdateUI, Control, Notify };

struct Entry {
    Kind kind;
    UINT message;            // window message (Message)
    const UINT* registered;  // variable holding a registered message number (Registered)
    int code;                // notification code (Control, Notify)
    UINT firstId;            // command or control ids (inclusive range)
    UINT lastId;
    Handler handler;
};

struct Map {
    const Map* (*base)();
    const Entry* entries; // ends with an entry whose handler is null
};

} // namespace MessageMap

// Updates the state of a command's user-interface item (menu item, toolbar button, control).
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; m_enableChanged = true; }
    virtual void SetCheck(int check = 1) { m_check = check; }
    virtual void SetRadio(BOOL on = TRUE) { m_check = on ? 1 : 0; }
    virtual void SetText(LPCTSTR text) { m_text = text ? text : ""; m_textSet = true; }

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    // For a menu item: its menu, which the handler may change (the recent-file list puts its
    // entries there); after the handler, m_nIndexMax is one past the last item it stands for.
    class CMenu* m_pMenu = nullptr;
    UINT m_nIndexMax = 0;
    // Results read by the caller after the update handler ran.
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = -1; // -1: not set
    CString m_text; // a copy: the handler's text may be a temporary
    bool m_textSet = false;
    BOOL m_bContinueRouting = FALSE;
};

// Passed with CN_COMMAND to ask whether a command has a handler on the route without running it:
// OnCmdMsg then returns TRUE and names the target that would run it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// A CObject, so that documents, views and frames have run-time classes and are created by them.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command (code CN_COMMAND or a control notification) or an update request
    // (CN_UPDATE_COMMAND_UI with a CCmdUI in 'extra') through this target's map; returns TRUE when
    // a handler took it. CN_COMMAND with an AFX_CMDHANDLERINFO in 'extra' only asks. Frames, views and documents override it to route further.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra);

    // Runs the ON_NOTIFY handler of a control's notification (WM_NOTIFY), if the map has one.
    BOOL DispatchNotify(UINT id, int code, NMHDR* header, LRESULT* result);

    // Runs the handler of a window message, if the map has one; 'result' gets its value.
    BOOL DispatchMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Asks the command's update handler, as the framework does before it runs a command: a
    // command whose update handler disables it is not executed. Returns TRUE when the command was
    // found and run.
    BOOL ExecuteCommand(UINT id);

protected:
    static const MessageMap::Map* GetThisMessageMap();
    virtual const MessageMap::Map* GetMessageMap() const { return GetThisMessageMap(); }
    const MessageMap::Entry* FindEntry(MessageMap::Kind kind, UINT message, int code, UINT id) const;
};

// Declaration inside a class that has a message map.
#define DECLARE_MESSAGE_MAP()                                                                          \
protected:                                                                                             \
    static const MessageMap::Map* GetThisMessageMap();                                                 \
    const MessageMap::Map* GetMessageMap() const override { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                         \
    const MessageMap::Map* theClass::GetThisMessageMap()                                               \
    {                                                                                                  \
        using ThisClass = theClass;                                                                    \
        using TheBaseClass = baseClass;                                                                \
        static const MessageMap::Entry entries[] = {

#define END_MESSAGE_MAP()                                                                              \
            {MessageMap::Kind::Message, 0, nullptr, 0, 0, 0, nullptr}};                                 \
        static const MessageMap::Map map = {&TheBaseClass::GetThisMessageMap, entries};                \
        return &map;                                                                                   \
    }

#define VAMBER_MSG_HANDLER(body) [](CCmdTarget* t_, const MessageMap::Call& c_) -> LRESULT {             \
    auto* self_ = static_cast<ThisClass*>(t_); (void)self_; (void)c_; body }

// Commands, update handlers and control notifications.
#define ON_COMMAND(id, fn)                                                                             \
    {MessageMap::Kind::Command, 0, nullptr, int(CN_COMMAND), UINT(id), UINT(id),                      \
     VAMBER_MSG_HANDLER(self_->fn(); return TRUE;)},
#define ON_COMMAND_RANGE(first, last, fn)                                                              \
    {MessageMap::Kind::Command, 0, nullptr, int(CN_COMMAND), UINT(first), UINT(last),                 \
     VAMBER_MSG_HANDLER(self_->fn(c_.id); return TRUE;)},
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                   \
    {MessageMap::Kind::UpdateUI, 0, nullptr, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id),                \
     VAMBER_MSG_HANDLER(self_->fn(c_.cmdUI); return TRUE;)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                    \
    {MessageMap::Kind::UpdateUI, 0, nullptr, CN_UPDATE_COMMAND_UI, UINT(first), UINT(last),           \
     VAMBER_MSG_HANDLER(self_->fn(c_.cmdUI); return TRUE;)},
#define ON_CONTROL(code, id, fn)                                                                       \
    {MessageMap::Kind::Control, 0, nullptr, int(code), UINT(id), UINT(id),                            \
     VAMBER_MSG_HANDLER(self_->fn(); return TRUE;)},
#define ON_CONTROL_RANGE(code, first, last, fn)                                                        \
    {MessageMap::Kind::Control, 0, nullptr, int(code), UINT(first), UINT(last),                       \
     VAMBER_MSG_HANDLER(self_->fn(c_.id); return TRUE;)},
// fn(NMHDR*, LRESULT*)
#define ON_NOTIFY(code, id, fn)                                                                        \
    {MessageMap::Kind::Notify, 0, nullptr, int(code), UINT(id), UINT(id),                             \
     VAMBER_MSG_HANDLER(LRESULT r_ = 0; self_->fn(reinterpret_cast<NMHDR*>(c_.lParam), &r_); return r_;)},

// Window messages with their own parameters: fn(WPARAM, LPARAM) -> LRESULT.
#define ON_MESSAGE(message, fn)                                                                        \
    {MessageMap::Kind::Message, UINT(message), nullptr, 0, 0, 0,                                      \
     VAMBER_MSG_HANDLER(return self_->fn(c_.wParam, c_.lParam);)},
// 'variable' is a UINT that holds the number RegisterWindowMessage gave.
#define ON_REGISTERED_MESSAGE(variable, fn)                                                            \
    {MessageMap::Kind::Registered, 0, &(variable), 0, 0, 0,                                           \
     VAMBER_MSG_HANDLER(return self_->fn(c_.wParam, c_.lParam);)},
