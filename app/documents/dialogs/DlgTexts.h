// CDlgTexts: a dialog that only shows texts its caller prepared, each in a static of its own, with
// an OK button. The dialogs of the last spirometry parameters and of the predicted values are of
// this kind.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"

#include <vector>

class CDlgTexts : public CDialog {
public:
    // Text 'index' (in the caller's order) for the dialog to show; indexes past the statics are ignored.
    void SetText(int index, const CString& text);
    int GetTextCount() const { return int(m_texts.size()); }

    BOOL OnInitDialog() override;

protected:
    // Text i goes into static staticIds[i].
    CDlgTexts(UINT templateId, std::vector<int> staticIds, CWnd* parent);

private:
    std::vector<int> m_staticIds;
    std::vector<CString> m_texts;
};
