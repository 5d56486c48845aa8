/*
 * Carries out GDI-style drawing with a QPainter on an image, a paint device or a list of page
 * images. A drawing call turns logical into device units, records itself if a recorder is set, and
 * then takes Painter(), which opens the painter on first need, saves its state and applies the
 * clip; the caller must restore() it once. Pen, brush, font and modes live in the CDC and are
 * handed over call by call, so SaveDC and RestoreDC need not touch the painter. Whatever changes
 * the target or reads its pixels calls EndPainter first. A print job runs StartDoc, StartPage,
 * EndPage, EndDoc.
 */
#include "ui/DC.h"

#include <QPagedPaintDevice>

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// SaveDC fills this by position, so the order of the members must match its brace list exactly.
// The target, the selected bitmap and the recorder are not part of it, so RestoreDC leaves them
// alone.
struct CDC::State {
    CPen* penPtr;
    CBrush* brushPtr;
    CFont* fontPtr;
    CPen pen;
    CBrush brush;
    CFont font;
    int mapMode;
    CPoint windowOrg;
    CSize windowExt;
    CPoint viewportOrg;
    CSize viewportExt;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    UINT textAlign;
    int rop2;
    int fillMode;
    CPoint current;
    bool hasClip;
    QRegion clip;
};

namespace {

// Stock objects are created on first use and then live as long as the program, so the pointers
// that SelectObject hands back to callers stay valid. The slot is the stock number less WHITE_PEN,
// which requires the three pen numbers to be consecutive.
CPen& StockPen(int index)
{
    static CPen pens[3];
    CPen& p = pens[index - WHITE_PEN];
    if (p.IsNull())
        p.CreateStockObject(index);
    return p;
}

CBrush& StockBrush(int index)
{
    static CBrush brushes[6];
    CBrush& b = brushes[index];
    if (b.IsNull())
        b.CreateStockObject(index);
    return b;
}

// The stock font numbers are mapped to slots one by one. An index other than the three named
// shares the last slot, which keeps whichever font was created there first, so SelectStockObject
// lets only DEFAULT_GUI_FONT through to it.
CFont& StockFont(int index)
{
    static CFont fonts[4];
    int slot = index == ANSI_FIXED_FONT ? 0 : index == ANSI_VAR_FONT ? 1 : index == SYSTEM_FONT ? 2 : 3;
    CFont& f = fonts[slot];
    if (f.IsNull())
        f.CreateStockObject(index);
    return f;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

CString PointText(QPoint p)
{
    CString s;
    s.Format("(%d,%d)", p.x(), p.y());
    return s;
}

CString RectText(const QRect& r)
{
    CString s;
    // The right and bottom edges are computed from the size, because QRect::right() is one less: a
    // rectangle at 10 that is 5 wide is recorded as 10 to 15, as a RECT would give it.
    s.Format("(%d,%d,%d,%d)", r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return s;
}

QString ToQString(const CString& s) { return QString::fromStdU16String(s.ToUtf16()); }

// Text in such a font goes through SymbolFaceText instead of ToQString, both where it is drawn and
// where it is measured. The two have to agree, or alignment and extents would be those of other
// characters.
bool IsSymbolFace(const LOGFONT& lf)
{
    return lf.lfCharSet == SYMBOL_CHARSET || CString(lf.lfFaceName).CompareNoCase("Symbol") == 0;
}

} // namespace

CDC::CDC()
{
    m_penPtr = &StockPen(BLACK_PEN);
    m_pen = *m_penPtr;
    m_brushPtr = &StockBrush(WHITE_BRUSH);
    m_brush = *m_brushPtr;
    m_fontPtr = &StockFont(SYSTEM_FONT);
    m_font = *m_fontPtr;
}

CDC::~CDC() { EndPainter(); }

BOOL CDC::AttachImage(QImage* image)
{
    // The old target's painter is ended while that target is still the current one; a QPainter
    // must not outlive the device it paints on.
    EndPainter();
    m_pages = nullptr;
    m_image = image;
    m_device = image;
    m_printing = false;
    return image != nullptr;
}

BOOL CDC::AttachDevice(QPaintDevice* device, bool printing)
{
    EndPainter();
    m_pages = nullptr;
    // Without an image GetPixel answers CLR_INVALID and this CDC cannot serve as the source of a
    // blit, even if the device is itself an image.
    m_image = nullptr;
    m_device = device;
    m_printing = printing;
    return device != nullptr;
}

BOOL CDC::AttachPages(std::vector<QImage>* pages, CSize pagePixels, int dpi, int imageDpi)
{
    EndPainter();
    m_image = nullptr;
    // There is no target until StartPage adds a page. Drawing before that is still recorded but
    // paints nothing, since Painter() returns null.
    m_device = nullptr;
    m_pages = pages;
    m_printing = true;
    // The device answers from these on every page: the printer's, not the image's.
    SetVirtualDevice(pagePixels, dpi);
    // Must follow SetVirtualDevice, whose resolution is the default here. An imageDpi of 0
    // therefore gives page images in the printer's full size.
    m_pageImageDpi = imageDpi > 0 ? imageDpi : m_virtualDpi;
    return pages != nullptr;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    EndPainter();
    m_pages = nullptr;
    m_image = nullptr;
    m_device = nullptr;
    m_printing = false;
    // Only the size and resolution are taken over from 'dc', so that the mapping modes and
    // GetDeviceCaps have something to answer from. Drawing needs a bitmap selected first.
    if (dc)
        SetVirtualDevice(CSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)), dc->GetDeviceCaps(LOGPIXELSX));
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    EndPainter();
    m_pages = nullptr;
    m_image = nullptr;
    m_device = nullptr;
    m_bitmapPtr = nullptr;
    return TRUE;
}

void CDC::SetVirtualDevice(CSize pixels, int dpi)
{
    m_virtualSize = pixels;
    m_virtualDpi = dpi > 0 ? dpi : 96;
}

void CDC::Flush() { EndPainter(); }

// A printer of 600 dpi previewed at 150 dpi gives 0.25. Drawing code goes on computing in printer
// units, and the painter applies this factor.
double CDC::PageImageScale() const { return m_pages ? double(m_pageImageDpi) / m_virtualDpi : 1.0; }

int CDC::StartDoc(LPCTSTR)
{
    EndPainter();
    m_pagesEnded = 0;
    m_inPage = false;
    return m_device || m_pages ? 1 : SP_ERROR;
}

int CDC::StartPage()
{
    if (m_pages && !m_inPage) {
        const double scale = PageImageScale();
        // A page of 4960 x 7016 printer pixels at scale 0.25 becomes an image of 1240 x 1754. Its
        // resolution is set to match: 150 dpi is 150 / 0.0254, or 5906 dots per metre.
        QImage page(int(std::lround(m_virtualSize.cx * scale)), int(std::lround(m_virtualSize.cy * scale)),
                    QImage::Format_RGB32);
        page.fill(Qt::white);
        const int dotsPerMeter = int(std::lround(m_pageImageDpi / 0.0254));
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        m_pages->push_back(page);
        // push_back may move the images already in the vector, so the pointer is taken afterwards.
        // The painter of the page before was ended by EndPage and holds no pointer to the old
        // place.
        m_image = &m_pages->back();
        m_device = m_image;
        m_inPage = true;
        return 1;
    }
    if (!m_device || m_inPage)
        return SP_ERROR;
    // The painter opens the device's first page; each later page is a new page of the device,
    // which needs the painter active.
    if (m_pagesEnded > 0) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(m_device);
        QPainter* painter = paged ? Painter() : nullptr;
        if (!painter)
            return SP_ERROR;
        // Only the opened painter is wanted here, so the state that Painter() saved is given back
        // at once.
        painter->restore();
        if (!paged->newPage())
            return SP_ERROR;
    }
    m_inPage = true;
    return 1;
}

int CDC::EndPage()
{
    if (!m_inPage)
        return SP_ERROR;
    m_inPage = false;
    // The count tells StartPage that a further page needs newPage(), and EndDoc that a job without
    // a painter still has pages to write.
    ++m_pagesEnded;
    if (m_pages)
        EndPainter(); // the page image is complete
    return 1;
}

int CDC::EndDoc()
{
    // Page images were finished one by one in EndPage, so there is nothing left to close. With a
    // page still open the call falls through and fails below.
    if (m_pages && !m_inPage) {
        m_pagesEnded = 0;
        return 1;
    }
    if (!m_device || m_inPage)
        return SP_ERROR;
    // A job whose pages drew nothing still gives its (blank) pages.
    if (m_pagesEnded > 0 && !m_painter) {
        if (QPainter* painter = Painter())
            painter->restore();
        else
            return SP_ERROR;
    }
    // For a printer or a paged file, ending the painter completes the document. That is why
    // EndPage leaves it open between pages.
    EndPainter();
    m_pagesEnded = 0;
    return 1;
}

int CDC::AbortDoc()
{
    EndPainter();
    m_pagesEnded = 0;
    m_inPage = false;
    return 1;
}

QPainter* CDC::Painter() const
{
    if (!m_device)
        return nullptr;
    // The painter stays open across drawing calls, because opening one for each line would be
    // slow. The render hints and the page scale are set before the save() below, so they survive
    // each caller's restore().
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device)) {
            m_painter.reset();
            return nullptr;
        }
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        // A preview page: the printer's device units onto the smaller image.
        if (const double scale = PageImageScale(); scale != 1.0)
            m_painter->scale(scale, scale);
    }
    m_painter->save();
    // The clip is applied anew for each call, after the scale, so the region is read in device
    // units even on a reduced page image.
    ApplyClip(m_painter.get());
    return m_painter.get();
}

void CDC::EndPainter() const
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

void CDC::Record(const CString& line) const
{
    if (m_log)
        m_log->push_back(line);
}

void CDC::RecordPoints(const char* call, const QPoint* points, int count) const
{
    // Formatting thousands of points costs more than drawing them: only for a recorder.
    if (!m_log)
        return;
    CString line(call);
    for (int i = 0; i < count; ++i)
        line += " " + PointText(points[i]);
    m_log->push_back(line);
}

// ---- selection ------------------------------------------------------------------------------

namespace {

// Selects an object by keeping a copy of it, so drawing never depends on the caller's variable;
// returns the object it replaced, as the framework does.
template <typename T>
T* SelectCopy(T* object, T*& selected, T& copy)
{
    // The pointer is kept only to be returned as the previous object, while drawing reads the
    // copy. Changing a pen after selecting it therefore has no effect until it is selected again.
    // Null selects nothing and just returns the current object.
    T* old = selected;
    if (object) {
        selected = object;
        copy = *object;
    }
    return old;
}

} // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    // State changes are recorded only on request through m_logState, unlike the drawing calls,
    // which are recorded whenever there is a recorder.
    if (pen && m_logState) {
        CString line;
        line.Format("Pen %d %d %06X", pen->m_style, pen->m_width, unsigned(pen->m_color));
        Record(line);
    }
    return SelectCopy(pen, m_penPtr, m_pen);
}

CBrush* CDC::SelectObject(CBrush* brush) { return SelectCopy(brush, m_brushPtr, m_brush); }

CFont* CDC::SelectObject(CFont* font)
{
    if (font && m_logState) {
        CString line;
        line.Format("Font %ld %ld %d %d %s", long(font->m_lf.lfHeight), long(font->m_lf.lfWeight),
                    int(font->m_lf.lfItalic), int(font->m_lf.lfUnderline), font->m_lf.lfFaceName);
        Record(line);
    }
    return SelectCopy(font, m_fontPtr, m_font);
}

// Unlike pens, brushes and fonts, a bitmap is not copied: the CDC draws straight into its image,
// so the bitmap must outlive its selection. A bitmap without pixels can be selected, but leaves
// the CDC without a target.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    CBitmap* old = m_bitmapPtr;
    if (!bitmap)
        return old;
    EndPainter();
    m_bitmapPtr = bitmap;
    m_image = &bitmap->Image();
    m_device = m_image->isNull() ? nullptr : m_image;
    return old;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: return SelectObject(&StockPen(index));
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return SelectObject(&StockBrush(index));
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return SelectObject(&StockFont(index));
    default: return nullptr;
    }
}

// ---- mapping --------------------------------------------------------------------------------

void CDC::ResetMappingExtents()
{
    // The resolution is read when the mode is set. Attaching another target later does not
    // recompute the extents, so a metric mode has to be set after the target is in place.
    int dpiX = GetDeviceCaps(LOGPIXELSX), dpiY = GetDeviceCaps(LOGPIXELSY);
    // Logical units per inch of the fixed modes; their y axis points up.
    int perInch = 0;
    switch (m_mapMode) {
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    default: break;
    }
    if (perInch) {
        // In MM_LOMETRIC at 96 dpi, 254 units (an inch of tenths of a millimetre) become 96
        // pixels. The negative y extent turns the axis: logical y 254 lands at device y -96.
        m_windowExt = CSize(perInch, perInch);
        m_viewportExt = CSize(dpiX, -dpiY);
    } else if (m_mapMode == MM_TEXT) {
        m_windowExt = m_viewportExt = CSize(1, 1);
    } else {
        // Isotropic and anisotropic modes start from the framework's defaults.
        m_windowExt = CSize(1, 1);
        m_viewportExt = CSize(1, 1);
    }
}

int CDC::SetMapMode(int mode)
{
    int old = m_mapMode;
    // Zero reports failure, as no mode has that number; the current mode and its extents are kept.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    m_mapMode = mode;
    ResetMappingExtents();
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old = m_windowOrg;
    m_windowOrg = CPoint(x, y);
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old = m_viewportOrg;
    m_viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint old = m_viewportOrg;
    m_viewportOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    CSize old = m_windowExt;
    // Extents are fixed in every mode but the two scalable ones.
    if ((m_mapMode != MM_ISOTROPIC && m_mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    m_windowExt = CSize(cx, cy);
    IsotropicAdjust();
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    CSize old = m_viewportExt;
    // A zero extent is refused because both extents serve as divisors, one in LPtoDP and the other
    // in DPtoLP.
    if ((m_mapMode != MM_ISOTROPIC && m_mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    m_viewportExt = CSize(cx, cy);
    IsotropicAdjust();
    return old;
}

bool CDC::IsotropicAdjust()
{
    if (m_mapMode != MM_ISOTROPIC)
        return false;
    // One logical unit must be as long in x as in y: shrink the viewport extent of the axis that
    // would be scaled more, keeping its sign.
    long long wx = std::llabs(m_windowExt.cx), wy = std::llabs(m_windowExt.cy);
    long long vx = std::llabs(m_viewportExt.cx), vy = std::llabs(m_viewportExt.cy);
    int dpiX = GetDeviceCaps(LOGPIXELSX), dpiY = GetDeviceCaps(LOGPIXELSY);
    // The height is first expressed in pixels of the horizontal resolution, so that the two axes
    // can be compared on devices whose dots are not square.
    vy = vy * dpiX / std::max(dpiY, 1);
    // Compares vx / wx with vy / wy without dividing. For a window of 100 x 100 and a viewport of
    // 200 x 300 it is 20000 < 30000, so the height is cut to 200 * 100 / 100 = 200 and both axes
    // scale by 2.
    if (vx * wy < vy * wx) {
        long long ny = MulDiv(int(vx), int(wy), int(wx));
        ny = ny * dpiY / std::max(dpiX, 1);
        m_viewportExt.cy = int(m_viewportExt.cy < 0 ? -ny : ny);
    } else if (vx * wy > vy * wx) {
        long long nx = MulDiv(int(vy), int(wx), int(wy));
        m_viewportExt.cx = int(m_viewportExt.cx < 0 ? -nx : nx);
    }
    return true;
}

void CDC::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; i < count; ++i) {
        // The window origin is removed before scaling and the viewport origin added after it, so
        // the first is in logical and the second in device units. MulDiv rounds to the nearest and
        // does not overflow in between. With origin 100, extents 1 to 2 and viewport origin 10, x
        // 103 becomes 16.
        points[i].x = MulDiv(points[i].x - m_windowOrg.x, m_viewportExt.cx, m_windowExt.cx) + m_viewportOrg.x;
        points[i].y = MulDiv(points[i].y - m_windowOrg.y, m_viewportExt.cy, m_windowExt.cy) + m_viewportOrg.y;
    }
}

// A RECT is four integers in the order left, top, right, bottom, and so can be read as two points.
// Where the y axis is turned, the results come out with top below bottom.
void CDC::LPtoDP(RECT* r) const { LPtoDP(reinterpret_cast<POINT*>(r), 2); }

void CDC::LPtoDP(SIZE* s) const
{
    // A size is a length, so neither the origins nor the direction of an axis count: in a mode
    // with y upward a positive height stays positive.
    s->cx = MulDiv(s->cx, std::abs(m_viewportExt.cx), std::abs(m_windowExt.cx));
    s->cy = MulDiv(s->cy, std::abs(m_viewportExt.cy), std::abs(m_windowExt.cy));
}

void CDC::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; i < count; ++i) {
        points[i].x = MulDiv(points[i].x - m_viewportOrg.x, m_windowExt.cx, m_viewportExt.cx) + m_windowOrg.x;
        points[i].y = MulDiv(points[i].y - m_viewportOrg.y, m_windowExt.cy, m_viewportExt.cy) + m_windowOrg.y;
    }
}

void CDC::DPtoLP(RECT* r) const { DPtoLP(reinterpret_cast<POINT*>(r), 2); }

void CDC::DPtoLP(SIZE* s) const
{
    s->cx = MulDiv(s->cx, std::abs(m_windowExt.cx), std::abs(m_viewportExt.cx));
    s->cy = MulDiv(s->cy, std::abs(m_windowExt.cy), std::abs(m_viewportExt.cy));
}

QPoint CDC::ToDevice(int x, int y) const
{
    POINT p{x, y};
    LPtoDP(&p);
    return QPoint(p.x, p.y);
}

QRect CDC::ToDeviceRect(int l, int t, int r, int b) const
{
    // Corners given in reverse, or turned by an upward y axis, are put in order here. In
    // MM_LOMETRIC at 96 dpi (0, 0, 254, 254) gives corners (0, 0) and (96, -96), and so a
    // rectangle at (0, -96) of 96 x 96. Callers rely on never getting a negative width or height.
    QPoint a = ToDevice(l, t), c = ToDevice(r, b);
    int left = std::min(a.x(), c.x()), right = std::max(a.x(), c.x());
    int top = std::min(a.y(), c.y()), bottom = std::max(a.y(), c.y());
    return QRect(left, top, right - left, bottom - top); // right and bottom edges excluded
}

// Scales a length for pen and font sizes. The result is never negative, but may be 0 for a small
// length, which is why the callers raise it to 1.
int CDC::ScaleX(int v) const { return std::abs(MulDiv(v, m_viewportExt.cx, m_windowExt.cx)); }
int CDC::ScaleY(int v) const { return std::abs(MulDiv(v, m_viewportExt.cy, m_windowExt.cy)); }

// ---- attributes -----------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF c)
{
    if (m_logState) {
        CString line;
        line.Format("TextColor %06X", unsigned(c));
        Record(line);
    }
    COLORREF old = m_textColor;
    m_textColor = c;
    return old;
}
COLORREF CDC::SetBkColor(COLORREF c) { COLORREF old = m_bkColor; m_bkColor = c; return old; }

int CDC::SetBkMode(int mode)
{
    int old = m_bkMode;
    // An unknown mode is ignored and the old one returned, so the caller cannot tell from the
    // result whether the change was made.
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return old;
}

UINT CDC::SetTextAlign(UINT align) { UINT old = m_textAlign; m_textAlign = align; return old; }

int CDC::SetROP2(int rop)
{
    int old = m_rop2;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_rop2 = rop;
    return old;
}

int CDC::SetPolyFillMode(int mode)
{
    int old = m_fillMode;
    if (mode == ALTERNATE || mode == WINDING)
        m_fillMode = mode;
    return old;
}

QPen CDC::MakePen() const
{
    if (m_pen.m_style == PS_NULL)
        return QPen(Qt::NoPen);
    // The width is scaled horizontally whatever the direction of the line. In MM_LOMETRIC at 96
    // dpi a pen of 2 units gives 0.76, rounded to 1 and drawn as the thin pen, while 5 units give
    // 1.89, rounded to 2 and drawn wide and solid.
    int width = m_pen.m_width == 0 ? 0 : std::max(1, ScaleX(m_pen.m_width));
    QPen pen(ToQColor(m_pen.m_color));
    pen.setWidth(width <= 1 ? 0 : width); // 0 is Qt's cosmetic one-pixel pen
    // Wide pens are always solid; only one-pixel pens draw the dash styles.
    Qt::PenStyle style = Qt::SolidLine;
    if (width <= 1) {
        switch (m_pen.m_style) {
        case PS_DASH: style = Qt::DashLine; break;
        case PS_DOT: style = Qt::DotLine; break;
        case PS_DASHDOT: style = Qt::DashDotLine; break;
        case PS_DASHDOTDOT: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    pen.setStyle(style);
    pen.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
    return pen;
}

QBrush CDC::MakeBrush(const CBrush& brush) const
{
    if (brush.IsNull() || brush.m_style == BS_NULL)
        return QBrush(Qt::NoBrush);
    if (brush.m_style == BS_HATCHED) {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::BDiagPattern,
                                                 Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number indexes the table directly, so it has to lie between 0 and 5.
        return QBrush(ToQColor(brush.m_color), hatches[brush.m_hatch]);
    }
    return QBrush(ToQColor(brush.m_color));
}

int CDC::FontPixelSize(const LOGFONT& lf) const
{
    int h = lf.lfHeight;
    if (h == 0)
        return std::max(1, MulDiv(10, GetDeviceCaps(LOGPIXELSY), 72)); // a 10-point default
    int device = std::max(1, ScaleY(std::abs(h)));
    if (h < 0)
        return device; // character height: the em size
    // Cell height: ascent plus descent; scale the em so the cell fits.
    QFont probe(HostFontFamily(lf.lfFaceName));
    // Measuring at 1000 pixels keeps the rounding of the font metrics small against the size.
    probe.setPixelSize(1000);
    probe.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight), 100, 900)));
    QFontMetrics fm(probe);
    int cell = fm.ascent() + fm.descent();
    // For a wanted cell of 20 pixels and a probe whose ascent and descent add up to 1172, the em
    // is 20 * 1000 / 1172 = 17 pixels.
    return std::max(1, int(std::lround(double(device) * 1000.0 / std::max(cell, 1))));
}

QFont CDC::MakeFont() const
{
    const LOGFONT& lf = m_font.m_lf;
    QFont font(HostFontFamily(lf.lfFaceName));
    font.setPixelSize(FontPixelSize(lf));
    font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight), 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Text is measured and drawn with fonts from this one method, so a change to spacing, hinting
    // or weight reaches both alike.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (lf.lfWidth > 0) {
        QFontMetrics fm(font);
        int avg = std::max(1, fm.averageCharWidth());
        // The width is met by stretching the face in percent: a wanted average of 8 pixels against
        // a natural 10 gives 80. The natural width has to be measured at the final size and before
        // the stretch is set.
        font.setStretch(std::clamp(ScaleX(lf.lfWidth) * 100 / avg, 1, 4000));
    }
    return font;
}

void CDC::ApplyRop2(QPainter* p) const
{
    switch (m_rop2) {
    case R2_XORPEN: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case R2_NOTXORPEN: p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case R2_NOT: p->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case R2_NOTMERGEPEN: p->setCompositionMode(QPainter::RasterOp_NotSourceOrDestination); break;
    // Raster operations without a case here draw as an ordinary copy, although SetROP2 accepts and
    // returns them.
    default: p->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void CDC::ApplyClip(QPainter* p) const
{
    if (m_hasClip)
        p->setClipRegion(m_clip);
    else
        p->setClipping(false);
}

// ---- lines and shapes -----------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_current;
    m_current = CPoint(x, y);
    return old;
}

void CDC::DrawLineExcludingEnd(QPainter* p, QPoint a, QPoint b) const
{
    // GDI leaves out the last pixel of a line. Qt's one-pixel pen with a flat cap does the same;
    // wide pens draw the whole segment with round caps.
    if (a != b)
        p->drawLine(a, b);
}

BOOL CDC::LineTo(int x, int y)
{
    QPoint a = ToDevice(m_current.x, m_current.y), b = ToDevice(x, y);
    // Recorded before the painter is asked for, so that a CDC without a target still gives the
    // full record. For the same reason the call succeeds when nothing could be painted.
    Record("LineTo " + PointText(a) + "-" + PointText(b));
    if (QPainter* p = Painter()) {
        p->setPen(MakePen());
        ApplyRop2(p);
        DrawLineExcludingEnd(p, a, b);
        p->restore();
    }
    // The current position is kept in logical units. Changing the mapping between MoveTo and
    // LineTo therefore also moves the start of the line.
    m_current = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    std::vector<QPoint> dev;
    dev.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        dev.push_back(ToDevice(points[i].x, points[i].y));
    // Only device coordinates are recorded, after mapping and rounding. The current position is
    // neither used nor moved.
    RecordPoints("Polyline", dev.data(), count);
    if (QPainter* p = Painter()) {
        p->setPen(MakePen());
        ApplyRop2(p);
        p->drawPolyline(dev.data(), int(dev.size()));
        p->restore();
    }
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    // The first curve takes four points and each further one three, starting where the last ended:
    // 4, 7 and 10 are valid counts, 5 and 6 are not.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    CString line("PolyBezier");
    QPainterPath path;
    QPoint first = ToDevice(points[0].x, points[0].y);
    path.moveTo(first);
    line += " " + PointText(first);
    for (int i = 1; i + 2 < count; i += 3) {
        QPoint c1 = ToDevice(points[i].x, points[i].y), c2 = ToDevice(points[i + 1].x, points[i + 1].y),
               e = ToDevice(points[i + 2].x, points[i + 2].y);
        path.cubicTo(c1, c2, e);
        line += " " + PointText(c1) + " " + PointText(c2) + " " + PointText(e);
    }
    Record(line);
    if (QPainter* p = Painter()) {
        p->setPen(MakePen());
        p->setBrush(Qt::NoBrush);
        ApplyRop2(p);
        p->drawPath(path);
        p->restore();
    }
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << ToDevice(points[i].x, points[i].y);
    RecordPoints("Polygon", poly.constData(), count);
    if (QPainter* p = Painter()) {
        p->setPen(MakePen());
        p->setBrush(MakeBrush(m_brush));
        ApplyRop2(p);
        // The fill mode matters only where the outline crosses itself: ALTERNATE leaves doubly
        // enclosed parts empty, while WINDING can fill them.
        p->drawPolygon(poly, m_fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        p->restore();
    }
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    QRect rect = ToDeviceRect(l, t, r, b);
    Record("Rectangle " + RectText(rect));
    // As ToDeviceRect has ordered the edges, only a rectangle without area stops here. It is
    // recorded all the same.
    if (rect.width() <= 0 || rect.height() <= 0)
        return TRUE;
    if (QPainter* p = Painter()) {
        ApplyRop2(p);
        QPen pen = MakePen();
        QBrush brush = MakeBrush(m_brush);
        if (brush.style() != Qt::NoBrush) {
            // Without a pen GDI fills one pixel less to the right and bottom.
            QRect fill = pen.style() == Qt::NoPen ? rect.adjusted(0, 0, -1, -1) : rect;
            p->fillRect(fill, brush);
        }
        if (pen.style() != Qt::NoPen) {
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            // A wide pen is centred on its line, so the outline is moved in by half its width to
            // stay inside: with width 4, a rectangle from 0 to 20 is stroked along 2 to 18 and
            // covers 0 to 20. The thin pen needs one pixel less instead, since Qt draws the far
            // edge at left + width.
            if (pen.width() > 1) {
                int w = pen.width();
                p->drawRect(QRectF(rect).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
            } else {
                p->drawRect(rect.adjusted(0, 0, -1, -1));
            }
        }
        p->restore();
    }
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    QRect rect = ToDeviceRect(l, t, r, b);
    Record("Ellipse " + RectText(rect));
    if (rect.width() <= 0 || rect.height() <= 0)
        return TRUE;
    if (QPainter* p = Painter()) {
        ApplyRop2(p);
        p->setPen(MakePen());
        p->setBrush(MakeBrush(m_brush));
        p->drawEllipse(rect.adjusted(0, 0, -1, -1));
        p->restore();
    }
    return TRUE;
}

// Takes device units, already mapped, and its own composition mode, so the raster operation from
// SetROP2 does not affect the fills that go through here.
void CDC::FillDeviceRect(const QRect& r, const QBrush& brush, QPainter::CompositionMode mode)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (QPainter* p = Painter()) {
        p->setCompositionMode(mode);
        p->fillRect(r, brush);
        p->restore();
    }
}

void CDC::FillRect(const RECT* r, CBrush* brush)
{
    if (!r || !brush)
        return;
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    Record("FillRect " + RectText(rect));
    FillDeviceRect(rect, MakeBrush(*brush), QPainter::CompositionMode_SourceOver);
}

void CDC::FillSolidRect(const RECT* r, COLORREF color)
{
    if (!r)
        return;
    // As the framework does it: through the background colour, which stays changed.
    SetBkColor(color);
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    Record("FillSolidRect " + RectText(rect));
    FillDeviceRect(rect, QBrush(ToQColor(color)), QPainter::CompositionMode_SourceOver);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Negative sizes are allowed: ToDeviceRect puts the edges in order, and Draw3dRect depends on
    // it.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* r, CBrush* brush)
{
    if (!r || !brush)
        return;
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    Record("FrameRect " + RectText(rect));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QBrush b = MakeBrush(*brush);
    // The frame is one device pixel wide whatever the mapping. In a rectangle of two pixels or
    // less across, the inner part is empty and the frame covers all of it.
    QRegion frame = QRegion(rect).subtracted(QRegion(rect.adjusted(1, 1, -1, -1)));
    if (QPainter* p = Painter()) {
        for (const QRect& part : frame)
            p->fillRect(part, b);
        p->restore();
    }
}

void CDC::InvertRect(const RECT* r)
{
    if (!r)
        return;
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    Record("InvertRect " + RectText(rect));
    // XOR with white flips every colour bit, so a second call with the same rectangle brings the
    // old picture back.
    FillDeviceRect(rect, QBrush(Qt::white), QPainter::RasterOp_SourceXorDestination);
}

void CDC::DrawFocusRect(const RECT* r)
{
    if (!r)
        return;
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    Record("DrawFocusRect " + RectText(rect));
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // A dotted frame drawn by inversion: drawing it twice removes it.
    if (QPainter* p = Painter()) {
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->setPen(Qt::white);
        int right = rect.left() + rect.width() - 1, bottom = rect.top() + rect.height() - 1;
        for (int x = rect.left(); x <= right; x += 2) {
            p->drawPoint(x, rect.top());
            if (bottom != rect.top())
                p->drawPoint(x, bottom);
        }
        // Starts two below the top and stops before the bottom, because those rows are done. Under
        // XOR a dot drawn twice would vanish, which is also why a frame of one row or one column
        // skips the opposite side.
        for (int y = rect.top() + 2; y < bottom; y += 2) {
            p->drawPoint(rect.left(), y);
            if (right != rect.left())
                p->drawPoint(right, y);
        }
        p->restore();
    }
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    if (!r)
        return;
    int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The width of -1 reaches back inside: with x 0 and cx 10 it covers column 9. The top and left
    // strips stop one short, so the top right and bottom left corners take the second colour,
    // which also remains as the background colour.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (!region || !brush)
        return FALSE;
    Record("FillRgn " + RectText(region->m_region.boundingRect()));
    if (QPainter* p = Painter()) {
        QBrush b = MakeBrush(*brush);
        // The region is in logical units, so each of its rectangles is mapped on its own.
        for (const QRect& r : region->m_region)
            p->fillRect(ToDeviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), b);
        p->restore();
    }
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region)
{
    if (!region)
        return FALSE;
    Record("InvertRgn " + RectText(region->m_region.boundingRect()));
    // Neighbouring rectangles share an edge that maps to one device coordinate, and right and
    // bottom edges are excluded. No pixel is therefore flipped twice, which would undo the
    // inversion.
    for (const QRect& r : region->m_region)
        FillDeviceRect(ToDeviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                       QBrush(Qt::white), QPainter::RasterOp_SourceXorDestination);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    QRect rect = ToDeviceRect(x, y, x + width, y + height);
    CString line;
    line.Format("PatBlt %s %08X", RectText(rect).GetString(), rop);
    Record(line);
    switch (rop) {
    case PATCOPY: FillDeviceRect(rect, MakeBrush(m_brush), QPainter::CompositionMode_SourceOver); break;
    case PATINVERT: FillDeviceRect(rect, MakeBrush(m_brush), QPainter::RasterOp_SourceXorDestination); break;
    case DSTINVERT: FillDeviceRect(rect, QBrush(Qt::white), QPainter::RasterOp_SourceXorDestination); break;
    case BLACKNESS: FillDeviceRect(rect, QBrush(Qt::black), QPainter::CompositionMode_SourceOver); break;
    case WHITENESS: FillDeviceRect(rect, QBrush(Qt::white), QPainter::CompositionMode_SourceOver); break;
    // Other codes draw nothing, yet they have already been recorded. StretchBlt passes the codes
    // it does not know to this switch, so this is also its answer to them.
    default: return FALSE;
    }
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    QPoint d = ToDevice(x, y);
    Record("SetPixel " + PointText(d));
    if (QPainter* p = Painter()) {
        p->setPen(ToQColor(color));
        p->drawPoint(d);
        p->restore();
        return color;
    }
    return CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    QPoint d = ToDevice(x, y);
    // The image of a preview page is smaller than the page: at scale 0.25 the device point (400,
    // 800) is read at (100, 200).
    if (const double scale = PageImageScale(); scale != 1.0)
        d = QPoint(int(d.x() * scale), int(d.y() * scale));
    // Covers a missing image as well as a point outside it, so a printer or other plain device
    // always gives CLR_INVALID.
    if (!m_image || !m_image->valid(d))
        return CLR_INVALID;
    EndPainter(); // reading needs the painter's work to be in the image
    QRgb c = m_image->pixel(d);
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

// ---- text -----------------------------------------------------------------------------------

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    // With TA_UPDATECP the x and y arguments are ignored, and the text starts at the current
    // position.
    bool updateCp = (m_textAlign & TA_UPDATECP) != 0;
    QPoint ref = updateCp ? ToDevice(m_current.x, m_current.y) : ToDevice(x, y);
    QFont font = MakeFont();
    QFontMetrics fm(font);
    QString s = IsSymbolFace(m_font.m_lf) ? SymbolFaceText(text) : ToQString(text);
    int width = fm.horizontalAdvance(s);
    int height = fm.ascent() + fm.descent();

    int dx = 0;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is compared as a whole;
    // testing for TA_RIGHT with & would also catch centred text.
    switch (m_textAlign & TA_CENTER) {
    case TA_RIGHT: dx = -width; break;
    case TA_CENTER: dx = -width / 2; break;
    default: break;
    }
    int baseline = 0;
    // Gives the distance from the reference point down to the baseline, where Qt places text. By
    // default the point is the top of the text, so the baseline lies one ascent below it.
    switch (m_textAlign & TA_BASELINE) {
    case TA_BASELINE: baseline = 0; break;
    case TA_BOTTOM: baseline = -fm.descent(); break;
    default: baseline = fm.ascent(); break;
    }
    CString line;
    line.Format("TextOut %s \"%s\"", PointText(ref).GetString(), text.GetString());
    Record(line);

    if (QPainter* p = Painter()) {
        p->translate(ref);
        // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900
        // becomes -90 and the text runs upward. Moving the origin to the reference point first
        // makes text and background turn about that point.
        if (m_font.m_lf.lfEscapement != 0)
            p->rotate(-m_font.m_lf.lfEscapement / 10.0);
        if (m_bkMode == OPAQUE)
            p->fillRect(QRect(dx, baseline - fm.ascent(), width, height), ToQColor(m_bkColor));
        p->setFont(font);
        p->setPen(ToQColor(m_textColor));
        p->drawText(QPoint(dx, baseline), s);
        p->restore();
    }
    if (updateCp) {
        // The current position moves along the text, in logical units.
        SIZE adv{width, 0};
        // The width was measured in device pixels and must be converted before it is added to a
        // logical position. A size converts to a positive length, so right-aligned text subtracts
        // it.
        DPtoLP(&adv);
        m_current.x += (m_textAlign & TA_CENTER) == TA_RIGHT ? -adv.cx : adv.cx;
    }
    return TRUE;
}

int CDC::DrawText(const CString& text, RECT* r, UINT format)
{
    if (!r)
        return 0;
    QRect rect = ToDeviceRect(r->left, r->top, r->right, r->bottom);
    QFont font = MakeFont();
    QFontMetrics fm(font);
    QString s = IsSymbolFace(m_font.m_lf) ? SymbolFaceText(text) : ToQString(text);

    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment counts only for a single line; text of several lines starts at the top.
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine | ((format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    // Shortened before it is measured, so the bounds and the height returned are those of the text
    // with the dots.
    if (format & DT_END_ELLIPSIS)
        s = fm.elidedText(s, Qt::ElideRight, rect.width());

    // Without word breaking, DT_CALCRECT measures in a very large box, so the size passed in does
    // not limit the result. With word breaking the given width decides where the lines end.
    QRect bound = fm.boundingRect(format & DT_CALCRECT && !(format & DT_WORDBREAK) ? QRect(rect.left(), rect.top(), 100000, 100000) : rect, flags, s);
    int heightDev = bound.height();
    SIZE logical{bound.width(), heightDev};
    DPtoLP(&logical);
    if (format & DT_CALCRECT) {
        // Keep the left and top, fit the right and bottom to the text.
        r->right = r->left + logical.cx;
        // Where y points up, the bottom lies below the top by a smaller number: with top 100 and a
        // height of 40 it becomes 60. The sign of the two extents together tells the direction.
        r->bottom = r->top + (m_viewportExt.cy * m_windowExt.cy < 0 ? -logical.cy : logical.cy);
        return logical.cy;
    }
    CString line;
    line.Format("DrawText %s \"%s\"", RectText(rect).GetString(), text.GetString());
    Record(line);
    if (QPainter* p = Painter()) {
        if (m_bkMode == OPAQUE)
            p->fillRect(bound.intersected(rect), ToQColor(m_bkColor));
        // Text is cut at its rectangle within the CDC's own clip, if there is one. The change
        // lasts only until the restore() below.
        if (!(format & DT_NOCLIP))
            p->setClipRect(rect, m_hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
        p->setFont(font);
        p->setPen(ToQColor(m_textColor));
        p->drawText(rect, flags, s);
        p->restore();
    }
    return logical.cy;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    QFont font = MakeFont();
    QFontMetrics fm(font);
    QString s = IsSymbolFace(m_font.m_lf) ? SymbolFaceText(text) : ToQString(text);
    // The height is that of the font, so an empty string has a width of 0 but still a height. A
    // line break in the text is not treated as a new line.
    SIZE size{fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
    DPtoLP(&size);
    return CSize(size);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    QFont font = MakeFont();
    QFontMetrics fm(font);
    // Converts along the y axis, which can be scaled differently from x, so the widths further
    // down are converted on their own.
    auto logical = [this](int v) {
        SIZE s{0, v};
        DPtoLP(&s);
        return LONG(s.cy);
    };
    tm->tmAscent = logical(fm.ascent());
    tm->tmDescent = logical(fm.descent());
    tm->tmHeight = logical(fm.ascent() + fm.descent());
    // The part of the cell that the em does not fill: a cell of 20 pixels with an em of 17 leaves
    // 3. It is held at 0 for faces whose cell is smaller than the em.
    tm->tmInternalLeading = logical(std::max(0, fm.ascent() + fm.descent() - font.pixelSize()));
    tm->tmExternalLeading = logical(std::max(0, fm.leading()));
    SIZE w{fm.averageCharWidth(), fm.maxWidth()};
    DPtoLP(&w);
    tm->tmAveCharWidth = w.cx;
    SIZE mw{fm.maxWidth(), 0};
    DPtoLP(&mw);
    tm->tmMaxCharWidth = mw.cx;
    tm->tmWeight = m_font.m_lf.lfWeight;
    tm->tmItalic = m_font.m_lf.lfItalic;
    tm->tmUnderlined = m_font.m_lf.lfUnderline;
    tm->tmCharSet = m_font.m_lf.lfCharSet;
    tm->tmPitchAndFamily = m_font.m_lf.lfPitchAndFamily;
    return TRUE;
}

// ---- clipping and state ---------------------------------------------------------------------

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    QRegion rect(ToDeviceRect(l, t, r, b));
    // The clip is stored in device units, so later changes of origin or mapping do not move it. No
    // clip means the whole target, hence the first rectangle becomes the clip as it is.
    m_clip = m_hasClip ? m_clip.intersected(rect) : rect;
    m_hasClip = true;
    Record("IntersectClipRect " + RectText(m_clip.boundingRect()));
    return RegionKind(m_clip);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    // A hole needs an area to be cut from, so without a clip it starts from the full size of the
    // device.
    QRegion whole = m_hasClip ? m_clip : QRegion(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES));
    m_clip = whole.subtracted(QRegion(ToDeviceRect(l, t, r, b)));
    m_hasClip = true;
    return RegionKind(m_clip);
}

int CDC::SelectClipRgn(CRgn* region)
{
    if (!region) {
        m_hasClip = false;
        m_clip = QRegion();
        return SIMPLEREGION;
    }
    // The region is taken as device units, unlike in FillRgn, which maps it from logical ones.
    m_clip = region->m_region;
    m_hasClip = true;
    return RegionKind(m_clip);
}

int CDC::GetClipBox(RECT* r) const
{
    QRect box = m_hasClip ? m_clip.boundingRect() : QRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES));
    RECT lr{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    DPtoLP(&lr);
    if (r) {
        // Converting back with an upward y axis swaps top and bottom, so the box is put in order
        // before it is returned.
        CRect n(lr);
        n.NormalizeRect();
        *r = n;
    }
    if (m_hasClip && m_clip.isEmpty())
        return NULLREGION;
    return !m_hasClip || m_clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::SaveDC()
{
    m_saved.push_back(State{m_penPtr, m_brushPtr, m_fontPtr, m_pen, m_brush, m_font, m_mapMode, m_windowOrg,
                            m_windowExt, m_viewportOrg, m_viewportExt, m_textColor, m_bkColor, m_bkMode,
                            m_textAlign, m_rop2, m_fillMode, m_current, m_hasClip, m_clip});
    // The result is the number of this save, counted from 1, and can be passed to RestoreDC later.
    return int(m_saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    // A negative number counts back from the last save.
    int index = saved < 0 ? int(m_saved.size()) + saved + 1 : saved;
    // With three saves, -1 gives 3 - 1 + 1 = 3, the last one, and -3 gives the first. 0 and
    // numbers beyond the stack are refused with nothing changed.
    if (index < 1 || index > int(m_saved.size()))
        return FALSE;
    const State& s = m_saved[std::size_t(index - 1)];
    m_penPtr = s.penPtr;
    m_brushPtr = s.brushPtr;
    m_fontPtr = s.fontPtr;
    m_pen = s.pen;
    m_brush = s.brush;
    m_font = s.font;
    m_mapMode = s.mapMode;
    m_windowOrg = s.windowOrg;
    m_windowExt = s.windowExt;
    m_viewportOrg = s.viewportOrg;
    m_viewportExt = s.viewportExt;
    m_textColor = s.textColor;
    m_bkColor = s.bkColor;
    m_bkMode = s.bkMode;
    m_textAlign = s.textAlign;
    m_rop2 = s.rop2;
    m_fillMode = s.fillMode;
    m_current = s.current;
    m_hasClip = s.hasClip;
    m_clip = s.clip;
    // Drops the restored save and those made after it, so each can be used once. It must come
    // last, since 's' refers to an element of this vector.
    m_saved.resize(std::size_t(index - 1));
    return TRUE;
}

// ---- block transfers ------------------------------------------------------------------------

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    if (!src)
        return PatBlt(x, y, width, height, rop);
    // Goes through StretchBlt even for equal sizes, because the two CDCs may have different
    // mappings and so different sizes in pixels.
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    if (!src)
        return PatBlt(x, y, width, height, rop);
    QRect dst = ToDeviceRect(x, y, x + width, y + height);
    QRect from = src->ToDeviceRect(xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight);
    CString line;
    line.Format("StretchBlt %s <- %s %08X", RectText(dst).GetString(), RectText(from).GetString(), rop);
    Record(line);
    QImage* image = src->GetImage();
    if (!image)
        return FALSE;
    // Ends the source's painter, so that what was drawn there is in the image before it is copied.
    src->Flush();
    QImage part = image->copy(from); // a copy also makes a blit within one image safe
    QPainter::CompositionMode mode;
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
    // Reached for codes that use no source, such as PATCOPY, even though a source was passed.
    default: return PatBlt(x, y, width, height, rop);
    }
    if (QPainter* p = Painter()) {
        p->setCompositionMode(mode);
        p->drawImage(dst, part);
        p->restore();
    }
    return TRUE;
}

int CDC::GetDeviceCaps(int index) const
{
    // The virtual values answer for page images and for a CDC without a target, such as a
    // compatible one that has no bitmap yet. An attached device or image overrides them with its
    // own.
    int w = m_virtualSize.cx, h = m_virtualSize.cy, dpiX = m_virtualDpi, dpiY = m_virtualDpi;
    // A preview page is the printer's page, whatever the size of its image.
    if (m_device && !m_pages) {
        w = m_device->width();
        h = m_device->height();
        dpiX = m_device->logicalDpiX();
        dpiY = m_device->logicalDpiY();
        if (m_image) {
            // Images keep their own resolution in dots per metre; a fresh image says 96 dpi.
            dpiX = m_image->dotsPerMeterX() > 0 ? int(std::lround(m_image->dotsPerMeterX() * 0.0254)) : 96;
            dpiY = m_image->dotsPerMeterY() > 0 ? int(std::lround(m_image->dotsPerMeterY() * 0.0254)) : 96;
        }
    }
    switch (index) {
    case TECHNOLOGY: return m_printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return h;
    // Millimetres from pixels: 960 pixels at 96 dpi are 960 * 25.4 / 96 = 254.
    case HORZSIZE: return int(std::lround(w * 25.4 / dpiX));
    case VERTSIZE: return int(std::lround(h * 25.4 / dpiY));
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case PHYSICALWIDTH: return w;
    case PHYSICALHEIGHT: return h;
    // The physical page is reported as equal to the printable one, so the offsets are 0 and layout
    // code finds no unprintable margin.
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}
