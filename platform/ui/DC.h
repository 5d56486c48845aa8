// CDC: the device context. One drawing interface over an image (memory DC, a window's backing
// image, a PNG for a test), a printer or PDF page, and a recording target that logs every call
// with its device coordinates. Logical coordinates go through the mapping mode with the
// framework's rounding; all painting is aliased, as GDI draws.
#pragma once

#include "ui/Gdi.h"

#include <QPainter>

#include <memory>
#include <vector>

class QPaintDevice;

// Mapping modes
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
              MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// Background modes
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Text alignment
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
               TA_BOTTOM = 8, TA_BASELINE = 24;
// DrawText formats
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
               DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_END_ELLIPSIS = 0x8000;
// Binary raster operations of pens and brushes
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_NOT = 6, R2_XORPEN = 7, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_COPYPEN = 13, R2_WHITE = 16;
// Ternary raster operations of the block transfers
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009, PATCOPY = 0x00F00021,
                PATINVERT = 0x005A0049, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
// Polygon fill modes
constexpr int ALTERNATE = 1, WINDING = 2;
// Device capabilities
constexpr int TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
              PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90,
              PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 1, RC_STRETCHBLT = 0x800;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Failure of the print-job calls
constexpr int SP_ERROR = -1;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Targets. An image target paints into the image (kept alive by the caller); a device target
    // paints on a printer or PDF page; without a target only the recorder, if any, sees the calls.
    BOOL AttachImage(QImage* image);
    BOOL AttachDevice(QPaintDevice* device, bool printing);
    // The print-preview target: every page of a print job becomes a white image, appended to
    // 'pages' by StartPage. It reports the printer's page, 'pagePixels' at 'dpi', and prints
    // (IsPrinting), so a view lays out its pages as on paper; the images hold those pages scaled
    // to 'imageDpi' (0: the same), so text, pens and boxes keep their share of the page.
    BOOL AttachPages(std::vector<QImage>* pages, CSize pagePixels, int dpi, int imageDpi = 0);
    // Memory device context: paints into the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // Size and resolution a target-less (recording) device context reports.
    void SetVirtualDevice(CSize pixels, int dpi);
    // Every drawing call is appended to 'log' as a line with device coordinates.
    void SetRecorder(std::vector<CString>* log) { m_log = log; }
    // With 'on', the recorder also logs the font and pen selections and the text colour set
    // ("Font height weight italic underline face", "Pen style width RRGGBB", "TextColor RRGGBB").
    void SetRecordState(bool on) { m_logState = on; }
    BOOL IsPrinting() const { return m_printing; }
    // Image painted into, when the target is an image or a memory DC with a bitmap.
    QImage* GetImage() const { return m_image; }
    // Ends painting so the target can be read or shown (the painter starts again on the next call).
    void Flush();

    // A print job on a paged device (printer, PDF): StartDoc, StartPage and EndPage around each
    // page, then EndDoc, or AbortDoc to give up. Each returns a positive value, or SP_ERROR.
    // Other targets have one page. The device's document is complete after EndDoc.
    int StartDoc(LPCTSTR docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    // Selection of drawing objects; each returns the object it replaced.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region) { return SelectClipRgn(region); }
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const { return m_penPtr; }
    CBrush* GetCurrentBrush() const { return m_brushPtr; }
    CFont* GetCurrentFont() const { return m_fontPtr; }
    CBitmap* GetCurrentBitmap() const { return m_bitmapPtr; }

    // Mapping
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_windowOrg; }
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const { return m_windowExt; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const { return m_viewportExt; }
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* r) const;
    void LPtoDP(SIZE* s) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* r) const;
    void DPtoLP(SIZE* s) const;

    // Attributes
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_textAlign; }
    int SetROP2(int rop);
    int GetROP2() const { return m_rop2; }
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode) { int old = m_stretchMode; m_stretchMode = mode; return old; }

    // Lines and shapes
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_current; }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    void FillRect(const RECT* r, CBrush* brush);
    void FillSolidRect(const RECT* r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const RECT* r, CBrush* brush);
    void InvertRect(const RECT* r);
    void DrawFocusRect(const RECT* r);
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL InvertRgn(CRgn* region);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;

    // Text
    BOOL TextOut(int x, int y, const CString& text);
    BOOL TextOut(int x, int y, LPCTSTR text, int count) { return TextOut(x, y, CString(text, count)); }
    int DrawText(const CString& text, RECT* r, UINT format);
    CSize GetTextExtent(const CString& text) const;
    CSize GetTextExtent(LPCTSTR text, int count) const { return GetTextExtent(CString(text, count)); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    // Clipping and state
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b);
    int SelectClipRgn(CRgn* region); // device units; null removes the clipping
    int GetClipBox(RECT* r) const;
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Block transfers from another image-backed device context.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);

    int GetDeviceCaps(int index) const;

    // Height in device pixels that a LOGFONT height gives on this device (the font height rule).
    int FontPixelSize(const LOGFONT& lf) const;

private:
    struct State;
    QPainter* Painter() const;
    void EndPainter() const;
    void Record(const CString& line) const;
    void RecordPoints(const char* call, const QPoint* points, int count) const;
    QPoint ToDevice(int x, int y) const;
    QRect ToDeviceRect(int l, int t, int r, int b) const;
    int ScaleX(int v) const;
    int ScaleY(int v) const;
    QPen MakePen() const;
    QBrush MakeBrush(const CBrush& brush) const;
    QFont MakeFont() const;
    void ApplyRop2(QPainter* p) const;
    void ApplyClip(QPainter* p) const;
    void DrawLineExcludingEnd(QPainter* p, QPoint a, QPoint b) const;
    void FillDeviceRect(const QRect& r, const QBrush& brush, QPainter::CompositionMode mode);
    bool IsotropicAdjust();
    void ResetMappingExtents();
    // Image pixels per device unit: below 1 on a preview page drawn at the printer's resolution.
    double PageImageScale() const;

    QImage* m_image = nullptr;
    QPaintDevice* m_device = nullptr;
    std::vector<QImage>* m_pages = nullptr;
    mutable std::unique_ptr<QPainter> m_painter;
    std::vector<CString>* m_log = nullptr;
    bool m_logState = false;
    bool m_printing = false;
    int m_pagesEnded = 0; // pages of the print job done so far
    bool m_inPage = false;
    CSize m_virtualSize{1024, 768};
    int m_virtualDpi = 96;
    int m_pageImageDpi = 96; // the preview's images, drawn at m_virtualDpi and scaled to this

    CPen* m_penPtr = nullptr;
    CBrush* m_brushPtr = nullptr;
    CFont* m_fontPtr = nullptr;
    CBitmap* m_bitmapPtr = nullptr;
    CPen m_pen;
    CBrush m_brush;
    CFont m_font;

    int m_mapMode = MM_TEXT;
    CPoint m_windowOrg{0, 0};
    CSize m_windowExt{1, 1};
    CPoint m_viewportOrg{0, 0};
    CSize m_viewportExt{1, 1};

    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    UINT m_textAlign = TA_LEFT | TA_TOP;
    int m_rop2 = R2_COPYPEN;
    int m_fillMode = ALTERNATE;
    int m_stretchMode = 1;
    CPoint m_current{0, 0};
    bool m_hasClip = false;
    QRegion m_clip; // device units

    std::vector<State> m_saved;
};
