#include "documents/dialogs/DlgComment.h"

#include "../../../resources/Vamber/resource.h"

#include "ui/Edit.h"

CDlgComment::CDlgComment(CWnd* parent) : CDialog(IDD_COMMENT, parent) {}

BOOL CDlgComment::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString text;
    for (int i = 0; i < m_lines.GetSize(); ++i)
        text += m_lines[i] + "\r\n";
    SetDlgItemText(IDC_COMMENT_TEXT, text);
    return TRUE;
}

void CDlgComment::OnOK()
{
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_COMMENT_TEXT));
    if (!edit)
        return;
    m_lines.RemoveAll();
    int count = edit->GetLineCount();
    // Every line was shown followed by a line break, so the field ends in an empty line that is
    // no line of the comment: taking it would add an empty line at each edit.
    if (count > 0 && edit->LineLength(edit->LineIndex(count - 1)) == 0)
        --count;
    for (int i = 0; i < count; ++i) {
        char buffer[kMaxLineLength] = {};
        const int length = edit->GetLine(i, buffer, kMaxLineLength);
        CString line(buffer, length);
        line.Remove('\r');
        line.Remove('\n');
        m_lines.Add(line);
    }
    EndDialog(IDOK);
}
