/*
 * Puts the system edit control's interface on one of two Qt widgets, a QLineEdit or, with
 * ES_MULTILINE, a QPlainTextEdit. Line() and Text() cast the widget, so at most one is non-null,
 * and both are null without a widget. Text loses its carriage returns on the way in through window
 * text and ReplaceSel, and gets them back for WM_GETTEXT. Widget changes arrive in Changed, which
 * sets m_modified and notifies the parent unless m_settingText is up. The line queries all rest on
 * DisplayedLines, which lays the text out afresh on each call.
 */
#include "ui/Edit.h"

#include "ui/ControlSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {

// Expects text without carriage returns: an existing "\r\n" would become "\r\r\n".
QString WithCrLf(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); }
QString WithoutCr(QString text) { return text.remove(QLatin1Char('\r')); }

} // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", "", style, rect, parent, id);
}

QWidget* CEdit::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    const DWORD style = DWORD(cs.style);
    const QString text = WithoutCr(Controls::ToQt(cs.lpszName ? cs.lpszName : ""));
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // As the system control: the scroll bar is there with WS_VSCROLL, else never.
        edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setReadOnly(style & ES_READONLY);
        // Tab moves to the next control instead of entering a tab character.
        edit->setTabChangesFocus(true);
        // Connected after the initial text is in, so creating the control neither marks it
        // modified nor notifies the parent. The single-line branch does the same.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { Changed(); });
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // ES_RIGHT wins when both alignment styles are set.
    edit->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    edit->setFrame(style & WS_BORDER || cs.dwExStyle & WS_EX_CLIENTEDGE);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
    return edit;
}

QLineEdit* CEdit::Line() const { return qobject_cast<QLineEdit*>(GetWidget()); }
QPlainTextEdit* CEdit::Text() const { return qobject_cast<QPlainTextEdit*>(GetWidget()); }

QString CEdit::Contents() const
{
    if (QLineEdit* line = Line())
        return line->text();
    return Text() ? Text()->toPlainText() : QString();
}

// Replaces the text as the program does. m_settingText silences Changed during the call, and the
// parent is then told once, even if the text is the same as before. The modified flag is cleared
// first, so a handler of the notification already sees it down.
void CEdit::SetContents(const QString& text)
{
    m_settingText = true;
    if (QLineEdit* line = Line())
        line->setText(text);
    else if (QPlainTextEdit* edit = Text())
        edit->setPlainText(text);
    m_settingText = false;
    m_modified = false;
    NotifyChange();
}

void CEdit::Changed()
{
    if (m_settingText)
        return;
    // The user's edits (and ReplaceSel) mark the text modified; SetWindowText does not.
    m_modified = true;
    NotifyChange();
}

void CEdit::NotifyChange()
{
    Controls::NotifyCommand(*this, EN_UPDATE);
    Controls::NotifyCommand(*this, EN_CHANGE);
}

// Replaces the selection, or inserts at the caret. The widget's textChanged signal then runs
// Changed, so the flag and the notifications need no code here.
void CEdit::InsertTyped(const QString& text)
{
    if (QLineEdit* line = Line())
        line->insert(text);
    else if (QPlainTextEdit* edit = Text())
        edit->insertPlainText(text);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        CWnd::DefWindowProc(message, wParam, lParam);
        SetContents(WithoutCr(Controls::ToQt(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "")));
        return TRUE;
    case WM_GETTEXT:
        return Controls::CopyText(Controls::FromQt(WithCrLf(Contents())), wParam, lParam);
    case WM_GETTEXTLENGTH:
        // Counts the converted text, carriage returns included, to agree with WM_GETTEXT: "ab\ncd"
        // gives 6, not 5.
        return Controls::FromQt(WithCrLf(Contents())).GetLength();
    case EM_LIMITTEXT:
        LimitText(int(wParam));
        return 0;
    case WM_SETFOCUS:
        Controls::NotifyCommand(*this, EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Controls::NotifyCommand(*this, EN_KILLFOCUS);
        break;
    // Applies the style and length rules to a typed character. Returning 0 keeps the character
    // from the base class, whether it was inserted or refused.
    case WM_CHAR: {
        const BYTE ch = BYTE(wParam);
        if (ch < 0x20 || (GetStyle() & ES_READONLY))
            break; // editing keys and the rest: Qt's own handling
        if ((GetStyle() & ES_NUMBER) && !(ch >= '0' && ch <= '9'))
            return 0; // kept out
        int start = 0, end = 0;
        GetSel(start, end);
        // The selected characters are about to be replaced, so they do not count. With limit 5 and
        // 5 characters, 2 of them selected, 5 - 2 = 3 and the character goes in; with none
        // selected it is refused.
        if (m_limit > 0 && Length() - (end - start) >= m_limit)
            return 0;
        QString typed = Controls::ToQt(CString(char(ch), 1));
        if (GetStyle() & ES_UPPERCASE)
            typed = typed.toUpper();
        else if (GetStyle() & ES_LOWERCASE)
            typed = typed.toLower();
        InsertTyped(typed);
        return 0;
    }
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CEdit::LimitText(int maxChars)
{
    // The limit holds for what the user types (WM_CHAR); text set by the program is not cut.
    m_limit = std::max(0, maxChars);
}

// An m_limit of 0 means no limit is set; the figure returned then is only reported, as WM_CHAR
// checks only a positive m_limit.
UINT CEdit::GetLimitText() const { return m_limit > 0 ? UINT(m_limit) : (Line() ? 32767u : 0x7FFFFFFEu); }

void CEdit::SetSel(int start, int end, BOOL)
{
    const int length = Length();
    // Must come before the range checks, which would turn -1 into 0. An existing selection
    // collapses to its end.
    if (start == -1) { // no selection, caret kept
        int s = 0, e = 0;
        GetSel(s, e);
        start = end = e;
    }
    // A negative end means the end of the text: SetSel(0, -1) selects everything, and SetSel(3,
    // -1) on 10 characters selects 3 to 10.
    if (end < 0 || end > length)
        end = length;
    start = std::clamp(start, 0, length);
    if (QLineEdit* line = Line()) {
        line->setSelection(start, end - start);
    } else if (QPlainTextEdit* edit = Text()) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        // The anchor stays at start and the caret goes to end, as setSelection also leaves it in
        // the single-line widget.
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& start, int& end) const
{
    if (QLineEdit* line = Line()) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            // Without a selection both values are the caret position.
            start = end = line->cursorPosition();
        }
    } else if (QPlainTextEdit* edit = Text()) {
        QTextCursor cursor = edit->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    } else {
        start = end = 0;
    }
}

DWORD CEdit::GetSel() const
{
    int start = 0, end = 0;
    GetSel(start, end);
    // Start is in the low word and end in the high word: 2 to 5 gives 0x00050002. Each has 16
    // bits, so positions above 65535 need the overload with two references.
    return MAKELONG(WORD(start), WORD(end));
}

// Bypasses WM_CHAR, so the length limit, ES_NUMBER and the case styles do not apply. With canUndo
// FALSE the whole undo history goes, not just this step.
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo)
{
    InsertTyped(WithoutCr(Controls::ToQt(text ? text : "")));
    if (!canUndo)
        EmptyUndoBuffer();
}

BOOL CEdit::CanUndo() const
{
    if (QLineEdit* line = Line())
        return line->isUndoAvailable();
    return Text() && Text()->document()->isUndoAvailable();
}

BOOL CEdit::Undo()
{
    if (!CanUndo())
        return FALSE;
    if (QLineEdit* line = Line())
        line->undo();
    else
        Text()->undo();
    return TRUE;
}

void CEdit::EmptyUndoBuffer()
{
    if (QLineEdit* line = Line()) {
        // QLineEdit drops its history when its text is set; keep text, selection and flag.
        int start = 0, end = 0;
        // Read before setText, which clears the selection and moves the caret to the end.
        GetSel(start, end);
        const bool modified = m_modified;
        m_settingText = true;
        line->setText(line->text());
        m_settingText = false;
        SetSel(start, end);
        m_modified = modified;
    } else if (QPlainTextEdit* edit = Text()) {
        edit->document()->clearUndoRedoStacks();
    }
}

// Inserting an empty text removes the selection as a step that Undo can take back.
void CEdit::Clear() { ReplaceSel("", TRUE); }

void CEdit::Copy()
{
    if (QLineEdit* line = Line())
        line->copy();
    else if (Text())
        Text()->copy();
}

void CEdit::Cut()
{
    if (QLineEdit* line = Line())
        line->cut();
    else if (Text())
        Text()->cut();
}

void CEdit::Paste()
{
    if (QLineEdit* line = Line())
        line->paste();
    else if (Text())
        Text()->paste();
}

// Returns the start and length of each line as shown, wrapped lines counted separately and line
// breaks left out. "ab\n\ncd" without wrapping gives {0,2}, {3,0}, {4,2}. The result has at least
// one span, on which LineLength relies for its index.
std::vector<CEdit::LineSpan> CEdit::DisplayedLines() const
{
    QPlainTextEdit* edit = Text();
    if (!edit)
        return {LineSpan{0, Length()}};
    std::vector<LineSpan> lines;
    const bool wrap = edit->lineWrapMode() != QPlainTextEdit::NoWrap;
    // The width the text wraps at: the area inside the frame and beside the scroll bar, less the
    // document's margins.
    int width = edit->contentsRect().width() - 2 * int(edit->document()->documentMargin());
    // contentsRect still includes the scroll bar. With width 200, margin 4 and a bar of 17, the
    // text wraps at 200 - 8 - 17 = 175.
    if (edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width -= edit->verticalScrollBar()->sizeHint().width();
    QTextOption option = edit->document()->defaultTextOption();
    // Breaks between words, and inside a word only when it does not fit on a line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        const size_t first = lines.size();
        if (wrap && width > 0 && !block.text().isEmpty()) {
            QTextLayout layout(block.text(), edit->font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set first: it decides how much text the line takes, and so
                // textLength and the start of the next line.
                line.setLineWidth(width);
                lines.push_back(LineSpan{block.position() + line.textStart(), line.textLength()});
            }
            layout.endLayout();
        }
        // Covers unwrapped text, an empty block and a width of 0 or less: the block counts as one
        // line. Its length includes the separator, hence the - 1.
        if (lines.size() == first)
            lines.push_back(LineSpan{block.position(), block.length() - 1});
    }
    return lines;
}

int CEdit::DisplayedLineOf(int index) const
{
    const std::vector<LineSpan> lines = DisplayedLines();
    int line = 0;
    while (line + 1 < int(lines.size()) && lines[size_t(line) + 1].start <= index)
        ++line;
    return line;
}

int CEdit::Caret() const
{
    // With a selection the line queries refer to the line where it starts. The single-line case
    // may use the plain cursor, since it has only one line.
    if (QPlainTextEdit* edit = Text())
        return edit->textCursor().selectionStart();
    return Line() ? Line()->cursorPosition() : 0;
}

int CEdit::GetLineCount() const { return int(DisplayedLines().size()); }

int CEdit::LineIndex(int line) const
{
    // A negative number stands for the caret's line; a number past the last line gives -1.
    if (line < 0)
        line = LineFromChar(-1);
    const std::vector<LineSpan> lines = DisplayedLines();
    return line < int(lines.size()) ? lines[size_t(line)].start : -1;
}

int CEdit::LineFromChar(int index) const { return DisplayedLineOf(index < 0 ? Caret() : index); }

// Takes a character position, not a line number, and returns the length of the line holding it.
int CEdit::LineLength(int index) const
{
    const std::vector<LineSpan> lines = DisplayedLines();
    return lines[size_t(DisplayedLineOf(index < 0 ? Caret() : index))].length;
}

int CEdit::GetLine(int line, LPTSTR buffer, int maxLength) const
{
    const std::vector<LineSpan> lines = DisplayedLines();
    if (line < 0 || line >= int(lines.size()))
        return 0;
    const QString text = Contents().mid(lines[size_t(line)].start, lines[size_t(line)].length);
    // As the system control: the line is copied without a terminating zero.
    CString bytes = Controls::FromQt(text);
    // The cut is made in converted bytes: "hello" with maxLength 3 copies "hel" and returns 3.
    // Callers must use the result as the length, since no zero marks the end.
    const int n = std::min(maxLength, bytes.GetLength());
    if (!buffer || n <= 0)
        return 0;
    std::memcpy(buffer, bytes.GetString(), size_t(n));
    return n;
}

void CEdit::SetMargins(UINT left, UINT right)
{
    if (QLineEdit* line = Line())
        line->setTextMargins(int(left), 0, int(right), 0);
    else if (QPlainTextEdit* edit = Text()) {
        QTextFrame* root = edit->document()->rootFrame();
        // Starts from the current format, so the frame's other settings, such as its top and
        // bottom margins, are kept.
        QTextFrameFormat format = root->frameFormat();
        format.setLeftMargin(left);
        format.setRightMargin(right);
        root->setFrameFormat(format);
    }
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    // The window style must follow the widget's state, because WM_CHAR tests ES_READONLY and not
    // the widget.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    if (QLineEdit* line = Line())
        line->setReadOnly(readOnly);
    else if (Text())
        Text()->setReadOnly(readOnly);
    return TRUE;
}

void CEdit::SetPasswordChar(TCHAR ch)
{
    if (QLineEdit* line = Line())
        line->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
}
