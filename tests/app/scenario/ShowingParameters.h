// The parameters a chart draws or the results table shows, chosen by the technician as on the
// screen: the view's "Parameters..." command (its context menu item sends it), then in the
// "Showing parameters" window each item picked in the list and its check turned with the space bar,
// and OK.
#pragma once

#include "../application/ModalScript.h"

#include "controls/CheckDragListBox.h"
#include "views/dialogs/ShowParamsDlg.h"
#include "ui/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Exactly 'names' checked in the view's parameter window, which 'command' opens.
inline void ChooseParameters(CWnd& view, UINT command, const std::vector<CString>& names)
{
    ModalScript choice;
    choice.Then([&](CDialog& dialog, DialogDriver& driver) {
        CCheckDragListBox& list = dynamic_cast<CShowParamsDlg&>(dialog).m_list;
        const auto toggle = [&](bool wanted) {
            for (int item = 0; item < list.GetCount(); ++item) {
                CString name;
                list.GetText(item, name);
                const bool listed = std::find(names.begin(), names.end(), name) != names.end();
                if (listed == wanted && (list.GetItemData(item) == 1) != wanted) {
                    list.SetCurSel(item);
                    list.SendMessage(WM_CHAR, ' ');
                }
            }
        };
        // The new checks first, so that the window's least number of checks is never undercut.
        toggle(true);
        toggle(false);
        std::vector<CString> checked;
        for (int item = 0; item < list.GetCount(); ++item)
            if (list.GetItemData(item) == 1) {
                checked.emplace_back();
                list.GetText(item, checked.back());
            }
        std::vector<CString> wanted = names;
        std::sort(wanted.begin(), wanted.end());
        std::sort(checked.begin(), checked.end());
        EXPECT_EQ(checked, wanted);
        driver.PressOk();
    });
    view.SendMessage(WM_COMMAND, command, 0);
    EXPECT_TRUE(choice.Done());
}
