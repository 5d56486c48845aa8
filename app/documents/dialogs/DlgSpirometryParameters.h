// CDlgSpirometryParameters: dialog "Spirometry parameters", the last spirometry values available
// for the patient: twelve texts, four entries of name, value and date.
#pragma once

#include "documents/dialogs/DlgTexts.h"

class CDlgSpirometryParameters : public CDlgTexts {
public:
    static constexpr int kTextCount = 12;
    explicit CDlgSpirometryParameters(CWnd* parent = nullptr);
};
