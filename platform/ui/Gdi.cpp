/*
 * Implements pens, brushes, fonts, bitmaps and regions as plain values, with QImage holding a
 * bitmap's pixels and QRegion a region's shape. A create or load call checks its arguments, stores
 * the description and sets m_created; GetLogPen, GetLogBrush, GetLogFont and GetBitmap answer 0
 * while that flag is off. The indirect and stock calls fill in arguments and end in the basic
 * create calls, so the checks sit in one place. The functions at the end turn face names and
 * Symbol text into what the host's fonts can show.
 */
#include "ui/Gdi.h"

#include "ui/DC.h"
#include "ui/FontFaces.h"

#include <QFontDatabase>
#include <QHash>

#include <cstring>

int RegionKind(const QRegion& region)
{
    // Emptiness is tested first because an empty region has no rectangles and would otherwise
    // count as complex. An L shape needs two rectangles and gives COMPLEXREGION.
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CGdiObject::DeleteObject()
{
    // A second delete, or one before any create call, answers FALSE.
    if (!m_created)
        return FALSE;
    // Only the flag is cleared. The pixels, region or font description stay in the members until
    // the next create call replaces them.
    m_created = false;
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    // The range test relies on the PS_ constants running without a gap from 0 to 6. A refused
    // style leaves the pen as it was.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return FALSE;
    m_style = style;
    // A negative width is stored as 0, the width the stock pens use.
    m_width = width < 0 ? 0 : width;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    // Only the x part of lopnWidth carries the width; GetLogPen writes 0 into y accordingly.
    return lp && CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

BOOL CPen::CreateStockObject(int index)
{
    // A stock pen is this object filled with fixed values, not a shared handle, so it can be
    // deleted or created anew like another pen. Indexes of brushes and fonts are refused.
    switch (index) {
    case WHITE_PEN: return CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return CreatePen(PS_NULL, 0, 0);
    default: return FALSE;
    }
}

int CPen::GetLogPen(LOGPEN* lp) const
{
    if (!lp || !m_created)
        return 0;
    lp->lopnStyle = UINT(m_style);
    lp->lopnWidth = POINT{m_width, 0};
    lp->lopnColor = m_color;
    return int(sizeof(LOGPEN));
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    // m_hatch keeps its earlier value, which means nothing while the style is solid.
    m_style = BS_SOLID;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    m_style = BS_HATCHED;
    m_hatch = hatch;
    m_color = color;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // BS_HOLLOW is the same value and lands here too. Colour and hatch are left alone, since a
    // null brush paints nothing.
    case BS_NULL:
        m_style = BS_NULL;
        m_created = true;
        return TRUE;
    default: return FALSE;
    }
}

BOOL CBrush::CreateStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH: return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return CreateSolidBrush(RGB(0, 0, 0));
    case NULL_BRUSH: {
        LOGBRUSH lb;
        lb.lbStyle = BS_NULL;
        return CreateBrushIndirect(&lb);
    }
    default: return FALSE;
    }
}

int CBrush::GetLogBrush(LOGBRUSH* lb) const
{
    if (!lb || !m_created)
        return 0;
    lb->lbStyle = m_style;
    lb->lbColor = m_color;
    lb->lbHatch = ULONG_PTR(m_hatch);
    return int(sizeof(LOGBRUSH));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    m_lf = *lf;
    // The caller's array may be filled to its last byte without a terminator, so the end is forced
    // here; a name keeps at most 31 characters.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // LOGFONT starts with a zeroed name, so copying at most 31 characters leaves a terminator. A
    // null face name leaves the name empty.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc)
{
    LOGFONT lf;
    // The height holds tenths of a point only until CreatePointFontIndirect converts it.
    lf.lfHeight = pointSize;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    // The caller's structure stays unchanged; only the height of the copy is replaced.
    LOGFONT copy = *lf;
    // Tenths of a point to device pixels, then to the device context's logical units.
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // 720 is 72 points to the inch times ten. At 96 dpi a size of 120 gives 120 * 96 / 720 = 16
    // pixels, and 100 gives 13.33, which the added half and the cut to int turn into 13.
    POINT pt{0, int((double(lf->lfHeight) * dpi / 720.0) + 0.5)};
    POINT origin{0, 0};
    if (dc) {
        // The origin is converted along with the point, so that a shifted window or viewport
        // origin cancels out in the difference below and only the scale remains.
        dc->DPtoLP(&pt);
        dc->DPtoLP(&origin);
    }
    int h = pt.y - origin.y;
    // The sign is dropped first because the logical y axis may point upwards. The negative result
    // asks for character height, not cell height, so 16 is stored as -16.
    copy.lfHeight = -(h < 0 ? -h : h);
    return CreateFontIndirect(&copy);
}

BOOL CFont::CreateStockObject(int index)
{
    // The negative heights are character heights in logical units and are not scaled to a device's
    // resolution.
    switch (index) {
    case ANSI_FIXED_FONT: return CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, "Courier New");
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    case SYSTEM_FONT: return CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "System");
    default: return FALSE;
    }
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_created)
        return 0;
    *lf = m_lf;
    return int(sizeof(LOGFONT));
}

// Every DC here draws 32-bit colour, so the bitmap does not depend on the DC.
BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height)
{
    if (width <= 0 || height <= 0)
        return FALSE;
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(Qt::black); // a new compatible bitmap's contents are undefined; black like a fresh one
    // QImage is null when its memory could not be allocated. The object then counts as not
    // created, and its former pixels are already gone.
    m_created = !m_image.isNull();
    return m_created;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1)
        return FALSE;
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    // 32-bit rows are taken as packed, width * 4 bytes each, in the byte layout of Format_RGB32.
    // The caller's buffer must hold height such rows. They are copied one by one through scanLine,
    // so the source needs no knowledge of the image's own stride.
    if (bits && bitsPerPixel == 32) {
        const BYTE* src = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(m_image.scanLine(y), src + std::size_t(y) * width * 4, std::size_t(width) * 4);
    } else if (bits && bitsPerPixel == 1) {
        // Monochrome rows padded to 16 bits, a set bit is white.
        const BYTE* src = static_cast<const BYTE*>(bits);
        // Rounds the row up to whole 16-bit words: a width of 16 takes 2 bytes, 17 takes (32 / 16)
        // * 2 = 4. Within a byte the leftmost pixel is the highest bit, so x = 10 tests mask 0x20
        // in byte 1.
        int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (src[y * stride + x / 8] & (0x80 >> (x % 8)))
                    m_image.setPixel(x, y, qRgb(255, 255, 255));
    }
    m_created = !m_image.isNull();
    return m_created;
}

BOOL CBitmap::LoadFromData(const BYTE* data, std::size_t size)
{
    // Decoding goes into a local image, so data that cannot be read leaves the present bitmap
    // intact.
    QImage img;
    if (!data || !img.loadFromData(data, int(size)))
        return FALSE;
    // The source may have a palette or another depth; converting it keeps to the 32 bits per pixel
    // that GetBitmap reports.
    m_image = img.convertToFormat(QImage::Format_RGB32);
    m_created = true;
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!bm || !m_created)
        return 0;
    bm->bmWidth = m_image.width();
    bm->bmHeight = m_image.height();
    bm->bmWidthBytes = LONG(m_image.bytesPerLine());
    bm->bmBitsPixel = 32;
    bm->bmPlanes = 1;
    // No pointer to the pixels is given out here; they are reached through Image().
    bm->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // The corners may come in either order. A rectangle without area still counts as created,
    // holding an empty region.
    SetRectRgn(x1, y1, x2, y2);
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* r)
{
    return r && CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    // A QRect made from two points includes both, so one is taken off to leave the right and
    // bottom edges outside: (0, 0) to (10, 10) becomes 10 pixels wide and high.
    QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
    m_region = QRegion(r, QRegion::Ellipse);
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // Fewer than three points enclose no area. The polygon need not repeat its first point, as the
    // fill closes it.
    if (!points || count < 3)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    m_region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_created = true;
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    // The new shape is computed before it is assigned, so this region may itself be 'a' or 'b'.
    // RGN_COPY ignores 'b', while the other modes need it, and RGN_DIFF keeps what is in 'a' but
    // not in 'b'. On ERROR_REGION this region is unchanged.
    if (!a)
        return ERROR_REGION;
    switch (mode) {
    case RGN_COPY: m_region = a->m_region; break;
    case RGN_AND: if (!b) return ERROR_REGION; m_region = a->m_region.intersected(b->m_region); break;
    case RGN_OR: if (!b) return ERROR_REGION; m_region = a->m_region.united(b->m_region); break;
    case RGN_XOR: if (!b) return ERROR_REGION; m_region = a->m_region.xored(b->m_region); break;
    case RGN_DIFF: if (!b) return ERROR_REGION; m_region = a->m_region.subtracted(b->m_region); break;
    default: return ERROR_REGION;
    }
    m_created = true;
    return RegionKind(m_region);
}

BOOL CRgn::PtInRegion(int x, int y) const { return m_region.contains(QPoint(x, y)); }

int CRgn::GetRgnBox(RECT* r) const
{
    // QRect::right() is the last column inside, so the edges are built from left plus width:
    // columns 0 to 9 report a right edge of 10. The kind is returned even when 'r' is null.
    QRect b = m_region.boundingRect();
    if (r)
        *r = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionKind(m_region);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    // Right and bottom edges are outside the region.
    int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    // A rectangle with no width or height becomes the empty region, which RegionKind reports as
    // NULLREGION. m_created is not touched here; CreateRectRgn sets it.
    m_region = (r > l && b > t) ? QRegion(l, t, r - l, b - t) : QRegion();
}

BOOL CRgn::OffsetRgn(int dx, int dy)
{
    m_region.translate(dx, dy);
    return TRUE;
}

QString HostFontFamily(const char* faceName)
{
    // The keys must be in lower case, because the lookup lowers the requested name. The table is
    // built once, on the first call.
    static const QHash<QString, QString> faces = {
        {"arial", "Liberation Sans"},        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"}, {"tahoma", "Liberation Sans"},
        {"system", "Liberation Sans"},       {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},  {"courier", "Liberation Mono"},
        {"symbol", "Liberation Serif"},
    };
    // Outer blanks are dropped before the lookup, so " Arial " still finds its entry.
    QString face = QString::fromStdString(CString(faceName ? faceName : "").ToUtf8()).trimmed();
    auto it = faces.find(face.toLower());
    if (it != faces.end())
        return it.value();
    // A name outside the table is passed on as spelled, for Qt to match or replace.
    return face.isEmpty() ? QStringLiteral("Liberation Sans") : face;
}

BOOL IsFontFaceInstalled(const char* faceName)
{
    // The mapped family is what gets tested: "Arial" counts as installed when Liberation Sans is.
    return QFontDatabase::hasFamily(HostFontFamily(faceName));
}

// Each input byte yields exactly one QChar, so positions in the result match positions in 'text'.
QString SymbolFaceText(const CString& text)
{
    // The Symbol face puts Greek letters on the Latin letter codes.
    static const char16_t upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                       0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                       0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    // Both tables are indexed by the distance from the first letter: 'c' is entry 2 and gives
    // 0x3C7.
    static const char16_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                       0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                       0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    QString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Char may be signed, and codes such as 0xB0 would then be negative and match none of the
        // tests below.
        unsigned char c = static_cast<unsigned char>(text.GetAt(i));
        // Letters go through the tables and a few high codes have their own signs. What remains
        // passes unchanged below 0x80, such as digits and blanks, and becomes '?' above.
        if (c >= 'A' && c <= 'Z')
            out += QChar(upper[c - 'A']);
        else if (c >= 'a' && c <= 'z')
            out += QChar(lower[c - 'a']);
        else if (c == 0xB0)
            out += QChar(0x00B0);
        else if (c == 0xB1)
            out += QChar(0x00B1);
        else if (c == 0xA3)
            out += QChar(0x2264);
        else if (c == 0xB3)
            out += QChar(0x2265);
        else if (c == 0xB4)
            out += QChar(0x00D7);
        else if (c == 0xB8)
            out += QChar(0x00F7);
        else if (c == 0xA5)
            out += QChar(0x221E);
        else
            out += QChar(c < 0x80 ? char16_t(c) : char16_t('?'));
    }
    return out;
}
