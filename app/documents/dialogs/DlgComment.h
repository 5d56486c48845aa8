// CDlgComment: dialog "Comment", the comment of a test as lines of text. The lines are the lines
// the field shows, so a long paragraph that wraps is stored as the lines it wraps into, each of at
// most 200 characters, as the report prints them.
#pragma once

#include "core/Array.h"
#include "ui/Dialog.h"

class CDlgComment : public CDialog {
public:
    static constexpr int kMaxLineLength = 200;

    explicit CDlgComment(CWnd* parent = nullptr);

    void SetLines(const CStringArray& lines) { m_lines.Copy(lines); }
    // The lines given, or those accepted with OK.
    void GetLines(CStringArray& lines) const { lines.Copy(m_lines); }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;

private:
    CStringArray m_lines;
};
