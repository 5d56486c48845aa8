// CDlgCardiologicParams: dialog "Cardiologic params", the choice of the ECG values (a wave of a
// lead: "Ra V5", ...) that the ECG bridge passes into the test, at most eight of the 132. The
// selection string has one character per wave and lead, wave by wave ("TombelParams").
#pragma once

#include "documents/dialogs/DlgDisplayingParameters.h"

class CDlgCardiologicParams : public CDlgDisplayingParameters {
public:
    static constexpr int kMaxSelected = 8;

    explicit CDlgCardiologicParams(CWnd* parent = nullptr);

protected:
    void AddItems(CListBox& list) override;
    void OnRemoveAll();

    DECLARE_MESSAGE_MAP()
};
