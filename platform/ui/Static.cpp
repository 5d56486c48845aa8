/*
 * Chooses a Qt widget by the style's type bits: a self-painting area for SS_OWNERDRAW, a QLabel
 * for the rest. Later calls tell the two apart with a cast to QLabel, which gives null for the
 * owner-drawn area. Captions pass through LabelText both at creation and on WM_SETTEXT, so both
 * treat ampersands alike. Pictures are set on the label as pixmaps.
 */
#include "ui/Static.h"

#include "core/Resources.h"
#include "ui/ControlSupport.h"
#include "ui/Gdi.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace {

class OwnerDrawnArea : public QWidget {
public:
    OwnerDrawnArea(CStatic* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
    // Each repaint asks for the entire item to be drawn. The request goes out through
    // SendDrawItem, with the control's own DrawItem handed over as the fallback.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_STATIC;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = isEnabled() ? 0 : ODS_DISABLED;
        Controls::PaintOwnerDrawn(painter, rect(), item, [this](DRAWITEMSTRUCT& dis) {
            Controls::SendDrawItem(*m_owner, dis, [this](DRAWITEMSTRUCT& d) { m_owner->DrawItem(&d); });
        });
    }

private:
    CStatic* m_owner;
};

// Icons are searched before bitmaps, so an id used by both gives the icon. An unknown id or data
// Qt cannot decode gives a null image.
QImage ResourceImage(UINT id)
{
    const Resources::ImageResource* image = Resources::FindIcon(id);
    if (!image)
        image = Resources::FindBitmap(id);
    QImage result;
    if (image)
        result.loadFromData(image->data, int(image->size));
    return result;
}

} // namespace

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

namespace {

// The label's text as the system shows it: without SS_NOPREFIX "&" marks the mnemonic (not shown)
// and "&&" is one ampersand.
QString LabelText(LPCTSTR text, DWORD style)
{
    QString shown = Controls::ToQt(text ? text : "");
    if (style & SS_NOPREFIX)
        return shown;
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The marker is skipped and the next character copied as it is: "&File" becomes "File" and
        // "A && B" becomes "A & B". An ampersand at the very end has nothing to mark and stays.
        if (shown[i] == u'&' && i + 1 < shown.size())
            ++i;
        out += shown[i];
    }
    return out;
}

} // namespace

QWidget* CStatic::CreateWidget(QWidget* parent, const CREATESTRUCT& cs)
{
    // The types are values within the mask, not separate flags, so they are compared for equality.
    const DWORD type = DWORD(cs.style) & SS_TYPEMASK;
    if (type == SS_OWNERDRAW)
        return new OwnerDrawnArea(this, parent);
    auto* label = new QLabel(parent);
    // A picture label gets no text; its content comes from SetBitmap or SetIcon.
    if (type == SS_ICON || type == SS_BITMAP)
        return label;
    label->setText(LabelText(cs.lpszName, DWORD(cs.style)));
    // Without this QLabel would guess the format and could render a caption that looks like markup
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
    const Qt::Alignment horizontal = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(horizontal | ((cs.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDFRAME)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    else if (type == SS_ETCHEDHORZ)
        label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    else if (type == SS_ETCHEDVERT)
        label->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    // Comes last because setFrameStyle replaces the whole style, so a sunken edge wins over a
    // frame chosen above.
    if (cs.style & SS_SUNKEN)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// A null bitmap clears the picture. On an owner-drawn control the call has no effect.
void CStatic::SetBitmap(const CBitmap* bitmap)
{
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setPixmap(bitmap ? QPixmap::fromImage(bitmap->Image()) : QPixmap());
}

BOOL CStatic::SetIcon(UINT resourceId)
{
    QImage image = ResourceImage(resourceId);
    auto* label = qobject_cast<QLabel*>(GetWidget());
    // On failure the label keeps the picture it had.
    if (image.isNull() || !label)
        return FALSE;
    label->setPixmap(QPixmap::fromImage(image));
    return TRUE;
}

// Draws nothing by default; a derived class overrides it to paint itself.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT) {
        // The base class handles the text first, so the window's own text is updated before the
        // widget is refreshed.
        LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        const DWORD type = GetStyle() & SS_TYPEMASK;
        auto* label = qobject_cast<QLabel*>(GetWidget());
        // Picture labels must not take the text, as QLabel's setText would replace the pixmap.
        // They and owner-drawn areas are only repainted.
        if (label && type != SS_ICON && type != SS_BITMAP)
            label->setText(LabelText(reinterpret_cast<LPCTSTR>(lParam), GetStyle()));
        else if (GetWidget())
            GetWidget()->update();
        return r;
    }
    // The parent hears of clicks only with SS_NOTIFY, and the message still goes on to the base
    // class.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && (GetStyle() & SS_NOTIFY))
        Controls::NotifyCommand(*this, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
    return CWnd::DefWindowProc(message, wParam, lParam);
}
