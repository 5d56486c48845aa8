// CEdit: single-line (QLineEdit) and multi-line (QPlainTextEdit, wrapping unless ES_AUTOHSCROLL)
// edit controls. Typed characters pass through the window procedure first: ES_NUMBER keeps out
// what is not a digit, ES_UPPERCASE/ES_LOWERCASE convert, the text limit holds. Changes report
// EN_UPDATE then EN_CHANGE (also for SetWindowText, as the system control does); focus reports
// EN_SETFOCUS/EN_KILLFOCUS. Multi-line text reads back with CR LF line ends; character positions
// count one per character of the text without the CRs. The lines that GetLineCount, LineIndex,
// LineFromChar, LineLength and GetLine count are the lines shown: a wrapping edit counts each
// wrapped piece of a paragraph as a line of its own, as the system control does.
#pragma once

#include "ui/Wnd.h"

#include <vector>

class QLineEdit;
class QPlainTextEdit;

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void LimitText(int maxChars = 0); // 0: no limit of this program's own
    void SetLimitText(UINT maxChars) { LimitText(int(maxChars)); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel(int(LOWORD(selection)), int(HIWORD(selection)), noScroll); }
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    int GetLineCount() const;
    int LineIndex(int line = -1) const;
    int LineFromChar(int index = -1) const;
    int LineLength(int index = -1) const; // of the line holding character 'index'
    int GetLine(int line, LPTSTR buffer, int maxLength) const;
    void SetMargins(UINT left, UINT right);
    BOOL GetModify() const { return m_modified; }
    void SetModify(BOOL modified = TRUE) { m_modified = modified != FALSE; }
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetPasswordChar(TCHAR ch);

protected:
    QWidget* CreateWidget(QWidget* parent, const CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct LineSpan {
        int start;  // character position of the line's first character
        int length; // characters, without the line break
    };
    std::vector<LineSpan> DisplayedLines() const;
    int DisplayedLineOf(int index) const;
    int Caret() const;
    QLineEdit* Line() const;
    QPlainTextEdit* Text() const;
    QString Contents() const;
    void SetContents(const QString& text);
    void InsertTyped(const QString& text);
    void Changed();
    void NotifyChange();
    int Length() const { return int(Contents().size()); }

    int m_limit = 0;
    bool m_modified = false;
    bool m_settingText = false;
};
