// The technician at the main window: chooses menu items by the captions the menu bar shows (each
// pop-up asked for its items' state as it opens, a grey item not chosen), presses tool-bar buttons
// by their tips, closes the test window,
// and reads what the window shows: its title and the results table's cells.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

class CFrameWnd;
class CTableView;
class QAction;
class QMenu;

class LabUser {
public:
    using Path = std::vector<std::string>;

    explicit LabUser(CFrameWnd& frame) : m_frame(frame) {}

    // Chooses the item at 'path' ({"Test", "Laboratory Test"}) and lets the program handle the
    // command; false when an item of the path is missing or grey (Why() says which).
    bool Choose(const Path& path);
    // Whether the item at 'path' is there and enabled when its menu opens.
    bool Offers(const Path& path);
    // What the user can choose: an item of the menu bar ("Test > Start") or a button of a shown
    // tool bar ("button Start"), with its command.
    struct Offer {
        std::string where;
        UINT id;
    };
    // Every enabled item of the menu bar, each pop-up opened as the user opens it, and every enabled
    // button of the shown tool bars.
    std::vector<Offer> Offered();
    // Clicks the tool-bar button whose tip is 'tip' ("Set SBP, DBP, Borg, Lct") and lets the
    // program handle the command; false when no shown button has the tip or it is grey.
    bool Press(const std::string& tip);
    // Clicks the close box of the active test window; false without one.
    bool CloseTestWindow();

    CString Title() const;
    // The results table of the active test, null without one.
    CTableView* Table() const;
    // The text of a cell of the results table as shown, empty outside it.
    CString Cell(long row, long column) const;
    long TableRows() const;

    const std::string& Why() const { return m_why; }

private:
    QAction* Find(const Path& path);
    void OfferedIn(QMenu& menu, const std::string& where, std::vector<Offer>& offers);

    CFrameWnd& m_frame;
    std::string m_why;
};
