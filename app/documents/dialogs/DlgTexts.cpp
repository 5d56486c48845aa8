/*
 * Holds one text per static and writes them all when the dialog opens, so a later SetText changes
 * only the stored text.
 */
#include "documents/dialogs/DlgTexts.h"

// The count is taken from m_staticIds, which must stay declared before m_texts, because the
// parameter has been moved from.
CDlgTexts::CDlgTexts(UINT templateId, std::vector<int> staticIds, CWnd* parent)
    : CDialog(templateId, parent), m_staticIds(std::move(staticIds)), m_texts(m_staticIds.size())
{
}

void CDlgTexts::SetText(int index, const CString& text)
{
    if (index >= 0 && index < GetTextCount())
        m_texts[size_t(index)] = text;
}

BOOL CDlgTexts::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (size_t i = 0; i < m_texts.size(); ++i)
        SetDlgItemText(m_staticIds[i], m_texts[i]);
    return TRUE;
}
