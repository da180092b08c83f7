// KrPainter: the engine's graphics device. A caller constructs one (usually
// on its stack, for one drawing pass), attaches an RGB565 target image,
// selects a pen, a brush and a font context, sets clipping and calls the
// drawing operations with device-pixel coordinates (x right, y down, (0, 0)
// the top-left pixel). The painter belongs to one thread and takes no lock.
//
// Every drawing operation is virtual so that a raster device can extend it;
// the order of the virtual operations is the interface (slot numbers in the
// comments). The base class KrPainterAbstract holds the attribute and clip
// state.
//
// Failure: drawing operations report nothing; when memory runs out they draw
// nothing. Allocation failures inside the geometry library surface as
// std::bad_alloc and are caught at every entry, which then answers 0/false
// and leaves the painter usable.
//
// Shape operations: nothing without a target; while a path bracket is open
// their geometry goes to the recorded path instead; otherwise the shape is
// filled with the brush (slot 75) and then stroked and painted with the pen
// (slot 74). Slots 74 and 75, the glyph output and the secondary clip
// rectangles are the raster back end's (KrPainterFill*.cpp, KrPainterGlyph*.cpp,
// KrPainterClip*.cpp); everything else here is defined in KrPainter*.cpp.
#pragma once

#include <agg_path_storage.h>
#include <agg_scanline_p.h>
#include <agg_trans_affine.h>

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrPointF.h"
#include "common/geometry/KrRect.h"
#include "graphics/geometry/GfxObjList.h"
#include "graphics/raster/KrImageView.h"
#include "graphics/geometry/KrLineEnd.h"
#include "graphics/raster/KrRasterContext.h"

class KrBrush;
class KrPen;
class KrDib;
class KrString;
class KrFontContext;
class KrRegion;
struct KrBitmapInfoHeader;
struct KrImageAttributes;
struct KrGlyphBitmap;

class KrPainterAbstract;

// Font contexts are often locals of one drawing pass while the painter they
// were selected into lives on. The font layer installs this hook to learn of
// every selection (`previous` replaced by `font`) and of a painter's end
// (`font` null), so that a context that ends can take itself out of the
// painter that has it selected (KrPainterAbstract::fontEnded).
using KrFontSelectionHook = void (*)(KrPainterAbstract* painter, KrFontContext* previous,
                                     KrFontContext* font);
void KrSetFontSelectionHook(KrFontSelectionHook hook);

// The base: attribute and clip state, slots 0 to 72.
class KrPainterAbstract {
 public:
  KrPainterAbstract();
  virtual ~KrPainterAbstract();  // slots 0, 1
  KrPainterAbstract(const KrPainterAbstract&) = delete;
  KrPainterAbstract& operator=(const KrPainterAbstract&) = delete;

  virtual int32_t slot2() = 0;                                                                 // 2
  virtual bool begin(KrDib* image) = 0;                                                        // 3
  virtual bool beginPacked(KrBitmapInfoHeader** packed) = 0;                                   // 4
  virtual int32_t setSurfaceOption(int32_t option, int32_t value);                             // 5
  virtual int32_t setMixMode(int32_t mode);                                                    // 6
  virtual KrPen* selectPen(KrPen* pen) = 0;                                                    // 7
  virtual KrBrush* selectBrush(KrBrush* brush) = 0;                                            // 8
  virtual KrPen* selectPenObject(KrPen* pen) = 0;                                              // 9
  virtual KrFontContext* selectFont(KrFontContext* font) = 0;                                  // 10
  virtual bool ptInClipRegion(int32_t x, int32_t y) = 0;                                       // 11
  virtual bool ptInClipRegion(KrPoint point) { return ptInClipRegion(point.x, point.y); }      // 12
  virtual int32_t drawText(const KrString* text, int32_t x, int32_t y, int32_t flags);         // 13
  virtual void intersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);    // 14
  virtual void setClipRect(const KrRect* rect);                                                // 15
  virtual KrRect getClipRect() { return m_clip; }                                              // 16
  virtual void beginPath(bool clear) = 0;                                                      // 17
  virtual void endPath() = 0;                                                                  // 18
  virtual void abortPath() = 0;                                                                // 19
  virtual bool fillPath() = 0;                                                                 // 20
  virtual bool strokePath() = 0;                                                               // 21
  virtual bool selectClipPath(int32_t mode) = 0;                                               // 22
  virtual void moveTo(double x, double y) = 0;                                                 // 23
  virtual void lineTo(double x, double y) = 0;                                                 // 24
  virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;                   // 25
  virtual bool rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                      // 26
  virtual bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                       // 27
  virtual bool frameRect(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                      // 28
  virtual void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) = 0;  // 29
  virtual void fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red,
                                uint8_t green, uint8_t blue) = 0;  // 30
  virtual bool roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw,
                         int32_t ch) = 0;  // 31
  virtual bool fillRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw,
                             int32_t ch) = 0;  // 32
  virtual bool frameRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw,
                              int32_t ch) = 0;                                                 // 33
  virtual bool ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                        // 34
  virtual bool frameEllipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                   // 35
  virtual bool fillEllipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;                    // 36
  virtual bool polyline(const KrPoint* points, uint32_t count) = 0;                            // 37
  virtual bool drawPolyline(const KrPoint* points, uint32_t count) = 0;                        // 38
  virtual bool polylineTo(const KrPoint* points, uint32_t count) = 0;                          // 39
  virtual bool polygon(const KrPoint* points, uint32_t count) = 0;                             // 40
  virtual bool fillPolygon(const KrPoint* points, uint32_t count) = 0;                         // 41
  virtual bool framePolygon(const KrPoint* points, uint32_t count) = 0;                        // 42
  virtual bool polyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) = 0;  // 43
  virtual bool fillPolyPolygon(const KrPoint* points, const uint16_t* counts,
                               int32_t parts) = 0;  // 44
  virtual bool framePolyPolygon(const KrPoint* points, const uint16_t* counts,
                                int32_t parts) = 0;                                            // 45
  virtual bool polyBezier(const KrPoint* points, uint32_t count) = 0;                          // 46
  virtual bool fillPolyBezier(const KrPoint* points, uint32_t count) = 0;                      // 47
  virtual bool framePolyBezier(const KrPoint* points, uint32_t count) = 0;                     // 48
  virtual bool polyBezierTo(const KrPoint* points, uint32_t count) = 0;                        // 49
  virtual bool chord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;      // 50
  virtual bool fillChord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;  // 51
  virtual bool arc(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;        // 52
  virtual bool arcTo(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;      // 53
  virtual bool pie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;        // 54
  virtual bool fillPie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;    // 55
  virtual bool framePie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) = 0;   // 56
  virtual bool drawImage(int32_t x, int32_t y, KrDib* source, int32_t sx, int32_t sy, int32_t width,
                         int32_t height, uint32_t rop,
                         const KrImageAttributes* attributes) = 0;  // 57
  virtual bool drawImageBits(int32_t x, int32_t y, const KrBitmapInfoHeader* header, int32_t sx,
                             int32_t sy, int32_t width, int32_t height, uint32_t transparent,
                             uint32_t rop, const void* bits,
                             const KrImageAttributes* attributes) = 0;  // 58
  virtual bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib* source,
                            int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop,
                            const KrImageAttributes* attributes) = 0;  // 59
  virtual bool stretchImageBits(const KrRect* dest, const KrBitmapInfoHeader* header,
                                const KrRect* src, uint32_t transparent, uint32_t rop,
                                const void* bits, const KrImageAttributes* attributes) = 0;  // 60
  virtual bool stretchBits(const KrRect* dest, const KrBitmapInfoHeader* header, const KrRect* src,
                           uint32_t transparent, uint32_t rop, const KrImageAttributes* attributes,
                           const void* bits) = 0;  // 61
  virtual void fillRectWithImage(const KrBitmapInfoHeader* packed, const KrRect* dest,
                                 int32_t zoom) = 0;  // 62
  // 63-72: nothing here; the raster device gives them meaning.
  virtual int32_t slot63() { return 0; }
  virtual int32_t slot64() { return 0; }
  virtual int32_t slot65() { return 0; }
  virtual void slot66() {}
  virtual void slot67() {}
  virtual void slot68() {}
  virtual void slot69() {}
  virtual int32_t slot70() { return 0; }
  virtual int32_t slot71() { return 0; }
  virtual void slot72() {}

  // `font` is being destroyed: a painter that has it selected is left
  // without a font (the font layer calls it, see KrSetFontSelectionHook).
  void fontEnded(const KrFontContext* font) {
    if (m_pFont == font) m_pFont = nullptr;
  }

  // Attribute state. The drivers of this folder read these fields directly.
  KrBrush* m_pBrush = nullptr;              // current, borrowed
  KrBrush* m_pDefaultBrush = nullptr;       // owned
  KrPen* m_pPen = nullptr;                  // current, borrowed
  KrPen* m_pDefaultPen = nullptr;           // owned
  KrFontContext* m_pFont = nullptr;         // current, borrowed
  KrFontContext* m_pDefaultFont = nullptr;  // owned (none until the font engine exists)
  KrDib* m_pTarget = nullptr;               // null when detached
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  double m_dCurX = 0;
  double m_dCurY = 0;
  uint8_t m_nConstAlpha = 255;
  int32_t m_nMixMode = 13;
  // 1, 2 or 3: set and restored by the shape print route around its passes;
  // the back end draws the same in every mode.
  uint8_t m_nDrawingMode = 1;
  int16_t m_nRotation = 0;  // degrees
  uint8_t m_nFillMode = 0;  // 0 even-odd, 1 non-zero winding
  uint32_t m_nRasterOp = 0x00CC0020;
  uint8_t m_nArcDirection = 1;
  uint8_t m_nMirror = 0;  // 1 x, 2 y, 3 both
  uint32_t m_nBkColor = 0x00FFFFFF;
  KrRect m_clip{0, 0, 0, 0};   // all zero: none
  KrRect m_clipA{0, 0, 0, 0};  // secondary clip rectangles, all zero when unset
  KrRect m_clipB{0, 0, 0, 0};
  uint8_t m_bDraft = 0;
  uint32_t m_nFontStamp = 0;
  uint16_t m_nFlags = 0;  // kFlag*
  uint16_t m_nSuspended = 0;
  uint16_t m_nStrokeFlags = 1;  // bit 0: pixel-snap strokes

  static constexpr uint16_t kFlagAlphaMode = 0x0001;
  static constexpr uint16_t kFlagLayer = 0x0002;
  static constexpr uint16_t kFlagNoAntiAlias = 0x0004;
  static constexpr uint16_t kFlagAlphaKeep = 0x0008;
  static constexpr uint16_t kFlagKeepOffscreen = 0x0010;
  static constexpr uint16_t kFlagOffscreen = 0x0020;
  static constexpr uint16_t kFlagLayerSwapped = 0x0040;
  static constexpr uint16_t kFlagMergeBounds = 0x0100;
  static constexpr uint16_t kFlagMeasureOnly = 0x0200;
  // Silhouette drawing: the shape code fills everything solid black and
  // decodes no pictures; the painter itself draws as usual.
  static constexpr uint16_t kFlagSilhouette = 0x0400;
  static constexpr uint16_t kFlagLayerOverWhite = 0x1000;
};

class KrPainter : public KrPainterAbstract {
 public:
  KrPainter();
  ~KrPainter() override;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  int32_t slot2() override { return 0; }
  bool begin(KrDib* image) override;
  bool beginPacked(KrBitmapInfoHeader** packed) override;
  int32_t setSurfaceOption(int32_t option, int32_t value) override;
  KrPen* selectPen(KrPen* pen) override;
  KrBrush* selectBrush(KrBrush* brush) override;
  KrPen* selectPenObject(KrPen* pen) override { return selectPen(pen); }
  KrFontContext* selectFont(KrFontContext* font) override;
  bool ptInClipRegion(int32_t x, int32_t y) override;
  using KrPainterAbstract::ptInClipRegion;
  void intersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void setClipRect(const KrRect* rect) override;
  void beginPath(bool clear) override;
  void endPath() override;
  void abortPath() override;
  bool fillPath() override;
  bool strokePath() override;
  bool selectClipPath(int32_t mode) override;
  void moveTo(double x, double y) override;
  void lineTo(double x, double y) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override;
  bool frameRect(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) override;
  void fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red, uint8_t green,
                        uint8_t blue) override;
  bool roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) override;
  bool fillRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) override;
  bool frameRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) override;
  bool ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  bool frameEllipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  bool fillEllipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  bool polyline(const KrPoint* points, uint32_t count) override;
  bool drawPolyline(const KrPoint* points, uint32_t count) override;
  bool polylineTo(const KrPoint* points, uint32_t count) override;
  bool polygon(const KrPoint* points, uint32_t count) override;
  bool fillPolygon(const KrPoint* points, uint32_t count) override;
  bool framePolygon(const KrPoint* points, uint32_t count) override;
  bool polyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) override;
  bool fillPolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) override;
  bool framePolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) override;
  bool polyBezier(const KrPoint* points, uint32_t count) override;
  bool fillPolyBezier(const KrPoint* points, uint32_t count) override;
  bool framePolyBezier(const KrPoint* points, uint32_t count) override;
  bool polyBezierTo(const KrPoint* points, uint32_t count) override;
  bool chord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool fillChord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool arc(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool arcTo(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool pie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool fillPie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool framePie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) override;
  bool drawImage(int32_t x, int32_t y, KrDib* source, int32_t sx, int32_t sy, int32_t width,
                 int32_t height, uint32_t rop, const KrImageAttributes* attributes) override;
  bool drawImageBits(int32_t x, int32_t y, const KrBitmapInfoHeader* header, int32_t sx, int32_t sy,
                     int32_t width, int32_t height, uint32_t transparent, uint32_t rop,
                     const void* bits, const KrImageAttributes* attributes) override;
  bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib* source, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, uint32_t rop,
                    const KrImageAttributes* attributes) override;
  bool stretchImageBits(const KrRect* dest, const KrBitmapInfoHeader* header, const KrRect* src,
                        uint32_t transparent, uint32_t rop, const void* bits,
                        const KrImageAttributes* attributes) override;
  bool stretchBits(const KrRect* dest, const KrBitmapInfoHeader* header, const KrRect* src,
                   uint32_t transparent, uint32_t rop, const KrImageAttributes* attributes,
                   const void* bits) override;
  void fillRectWithImage(const KrBitmapInfoHeader* packed, const KrRect* dest,
                         int32_t zoom) override;
  // 73: rectangle outline, filled first with the brush when `fill` is set.
  virtual void drawRectOutline(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t fill);
  // 74: paints the stroke outline in the scan converter (or the collected
  // path) with the current pen; the box matters for gradient pens only.
  // Defined by the pen paint driver.
  virtual void fillOutlineWith(agg::scanline_p8* sl, double x1, double y1, double x2, double y2);
  // 75: fills the scan converter's outline with the current brush, fitted to
  // the box. Defined by the brush fill driver.
  virtual void fillOutline(agg::scanline_p8* sl, double x1, double y1, double x2, double y2,
                           bool roundShape);
  // 76: the image driver: a source rectangle of a packed bitmap into a
  // destination rectangle (scaled with `stretch`, mirrored by negative
  // sizes, turned by the rotation angle), with a transparent colour or an
  // 8-bit alpha mask (a packed 8-bit bitmap), a raster operation and the
  // constant alpha. False for zero sizes, no target or bitmap, or an open
  // path bracket.
  virtual bool blitImage(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                         const KrBitmapInfoHeader* bitmap, int32_t sx, int32_t sy, int32_t sw,
                         int32_t sh, uint8_t stretch, uint32_t transparent, uint32_t rop,
                         const KrImageAttributes* attributes, const uint8_t* alphaMask);

  // --- state (attributes, clip, path bracket) ---
  uint32_t setRasterOp(uint32_t code);
  bool setAntiAlias(bool on);
  bool setAlphaKeep(bool on);
  void resetFlags() { m_nFlags &= kFlagLayerOverWhite; }
  KrRegion* setClipRegion(KrRegion* region);
  void refreshClipMask();
  void resetClipRegion();
  int32_t combineClipRegion(KrRegion* region, int32_t mode);
  bool setCoverageMask(const uint8_t* mask, int32_t width, int32_t height);
  void applyClipMask(KrRegion* region);
  void setBrushRects(int32_t l, int32_t t, int32_t r, int32_t b);
  void setBrushRectsFrom(const KrRect* override, const KrRect* fill);
  void freeBrushRects();
  void setImageAttributes(const KrImageAttributes* attributes);
  void fillRectWithDib(KrDib* image, const KrRect* rect, int32_t zoom);
  bool updatedRect(KrRect* out) const;
  bool setBoundsTracking(bool on, bool draw);
  void mergeBounds();
  void resetUpdatedArea();
  void closeFigure();
  void findLineEnds(const GfxObjList* path, int32_t* lastIndex, int32_t* firstIndex) const;

  // --- clip rectangles and pixel helpers (defined by the raster back end) ---
  void clipRect(KrRect* out) const { *out = m_clip; }
  void storeClampedRect(KrRect* slot, const KrRect* rect);
  void setSecondaryClipRectA(const KrRect* rect);
  void setSecondaryClipRectB(const KrRect* rect);
  void getSecondaryClipRectA(KrRect* out) const { *out = m_clipA; }
  void getSecondaryClipRectB(KrRect* out) const { *out = m_clipB; }
  void trimSecondaryRects();
  bool ptInClipRect(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, uint32_t color);
  int32_t setColorRef(uint32_t color);
  int32_t setPenColorRGB(uint8_t r, uint8_t g, uint8_t b);
  void fillTargetRectRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t r, uint8_t g,
                         uint8_t b);

  // --- glyph output (defined by the raster back end) ---
  void drawGlyph(int32_t x, int32_t y, int32_t bottomInset, const KrGlyphBitmap* glyph,
                 uint32_t color, const uint16_t* color565);
  void drawGlyphClipped(const KrRect* clip, int32_t x, int32_t y, int32_t bottomInset,
                        const KrGlyphBitmap* glyph, uint32_t color, const uint16_t* color565);
  void fillTextCell(int32_t x, int32_t y, const KrGlyphBitmap* cell, uint32_t textColor,
                    uint32_t cellColor, int32_t advance, int32_t height);
  void fillTextCellClipped(const KrRect* clip, int32_t x, int32_t y, const KrGlyphBitmap* cell,
                           uint32_t textColor, uint32_t cellColor, int32_t advance, int32_t height);

  // --- drawing surface ---
  void detachTarget();
  bool reattachTarget();
  bool setTransparencyLayer(bool on);
  // The highlight layer: highlighter strokes drawn between begin and flush
  // composite once over what lay beneath (the darker colour, the strongest
  // coverage), however often they cross. Begin opens the transparency layer
  // in the darker mix (false without a target or memory); flush closes it,
  // the pixels already holding the composite, and draws plainly again.
  bool beginHighlightLayer();
  void flushHighlightLayer();
  bool highlightLayerOpen() const { return (m_nFlags & kFlagLayer) != 0 && m_bHighlightLayer; }
  bool setAlphaMode(bool on, bool dropPlane);
  void clear();
  void fillTarget(uint32_t color);
  void fillTargetRGB(uint8_t r, uint8_t g, uint8_t b);
  bool beginOffscreen(bool on, int32_t width, int32_t height, KrRect* outOverride, KrRect* outFill);
  void prepareWriter(bool ropPath, const KrImageView* source);
  void resetShapeState(bool ropPath);
  // A solid fill of the upright rectangle [l, r) x [t, b) on whole pixels,
  // handed to the renderer as the scan converter would hand it (a run of
  // full cover a row) without building its cells; false, with nothing done,
  // where the converter could answer otherwise (a turned or mirrored
  // painter, bounds tracked or measured, an outline being collected, edges
  // already waiting, a clip region's mask, coordinates far out).
  bool fillUprightRect(int32_t l, int32_t t, int32_t r, int32_t b, const agg::rgba8& colour);
  void blendPixelAlpha(uint16_t* pixel, uint8_t r, uint8_t g, uint8_t b) {
    blendPixel(pixel, r, g, b, m_nConstAlpha);
  }
  static void blendPixel(uint16_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);
  bool hasTarget() const { return m_raster.attached(); }
  // The pixels an image operation hands to slot 76 apart from the packed
  // header (null: they follow the header and its palette).
  const uint8_t* blitBits() const { return m_pBlitBits; }
  // Copies the painter fields the raster back end reads into it.
  void syncRaster();

  // --- shape and brush transforms (read the rotation angle and mirror mode) ---
  void rotateMirrorMatrix(agg::trans_affine& m, double x1, double y1, double hw, double hh) const;
  void rectTransform(agg::trans_affine& m, double x1, double y1, double x2, double y2,
                     bool snap) const;
  void mirrorMatrix(agg::trans_affine& m, double x1, double y1, double hw, double hh) const;
  uint8_t mirrorMatrixVariant(agg::trans_affine& m, double x1, double y1, double hw, double hh,
                              int32_t variant) const;
  static void rotateMatrix(agg::trans_affine& m, double x1, double y1, double hw, double hh,
                           double angle);
  static void rotatedBounds(double* x1, double* y1, double* x2, double* y2, double angle);
  static void gradientExtent(double x1, double y1, double x2, double y2, int32_t angle,
                             int32_t* halfLength, int32_t* direction);

  // --- stroking ---
  uint8_t wideLineStyle() const;
  // Ink strokes: float points in device pixels, moved by `origin` (null:
  // not moved); non-finite points are left out. A polyline through the
  // points with the pen (no line ends), and a stroke whose every point has
  // its own width: its segments (round ends, each the width of its end
  // point) are painted as one shape, so that a translucent pen is even
  // where they meet. False for fewer than two points, no target, an
  // invisible pen or an open path bracket.
  bool drawPolylineF(const KrPointF* points, uint32_t count, const KrPoint* origin);
  bool drawVarWidthStroke(const KrPointF* points, const float* widths, uint32_t count,
                          const KrPoint* origin);

  // --- compound lines: the parallel strokes of a double, thick-thin,
  // thin-thick or triple pen (compound kinds 2..5), outer stroke first, as
  // arrays of doubles on the engine heap (the caller frees them); null for
  // other kinds or when memory is short. Per stroke: line x1, y1, x2, y2,
  // width; rectangle l, t, r, b, width; rounded rectangle l, t, r, b, width,
  // corner width, corner height; ellipse rx, ry, width, radius ratio. The
  // stroke count is 3 for the triple kind, else 2.
  static int32_t compoundCount(uint8_t kind) {
    return kind == 5 ? 3 : (kind >= 2 && kind <= 4 ? 2 : 0);
  }
  double* compoundLine(double x1, double y1, double x2, double y2) const;
  // The same for a pen of that compound kind and width, mirrored in y or
  // not.
  static double* compoundLineOf(uint8_t kind, double width, bool mirroredY, double x1, double y1,
                                double x2, double y2);
  double* compoundRect(int32_t l, int32_t t, int32_t r, int32_t b) const;
  double* compoundRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw,
                            int32_t ch) const;
  double* compoundEllipse(double rx, double ry) const;

  // --- line drawing and shape bodies ---
  int32_t drawLineSegment(const double* start, const double* end, const KrLineEnd* first,
                          const KrLineEnd* second);
  // Adds one line-end decoration at (x, y); (dx, dy) points back along the line.
  void drawLineEnd(const KrLineEnd* end, const agg::trans_affine& matrix, double dx, double dy,
                   double x, double y);
  bool roundRectBody(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch, bool fill);
  bool polyBezierBody(const KrPoint* points, uint32_t count, bool fill, bool fromCurrent);

  // Own part. The drivers of this folder read these fields directly.
  // The raster back end: pixel view, pixel writer, base renderer and scan
  // converter of the attached target, and copies of the painter fields its
  // drivers read (kept current by syncRaster before every drawing step).
  KrRasterContext m_raster;
  uint8_t m_bTargetOwned = 0;
  KrRect* m_pBrushOverride = nullptr;        // owned; replaces the shape's bounds for brushes
  KrRect* m_pFillBounds = nullptr;           // owned
  KrRegion* m_pClipRegion = nullptr;         // current
  KrRegion* m_pDefaultClipRegion = nullptr;  // owned
  agg::path_storage m_collected;             // outlines of pens that collect paths
  GfxObjList m_path;                         // recorded path
  uint8_t m_bPathOpen = 0;
  uint8_t m_nCoverageMode = 1;
  bool m_bHighlightLayer = false;  // the transparency layer is the highlight layer
  // Set by the operations that write the target's pixels past the shape,
  // picture and text slots (glyph and cell output, pixel and target fills,
  // surface modes); a raster device, which marks what its slots draw, then
  // looks over its whole image. Cleared by whoever reads it.
  uint8_t m_bDirectPixels = 0;
  KrDib* m_pLayerBackground = nullptr;              // owned
  KrDib* m_pLayerSurface = nullptr;                 // owned
  KrLayerPlanes* m_pLayerPlanes = nullptr;          // owned record while the layer is active
  KrDib* m_pOffscreen = nullptr;                    // owned
  KrRegion* m_pOffscreenRegion = nullptr;           // owned
  KrImageAttributes* m_pImageAttributes = nullptr;  // owned copy
  // Shape matrix of the operation being drawn: the drivers map brush and pen
  // images onto the figure with it.
  agg::trans_affine m_shapeMatrix;

 private:
  friend struct KrPainterImpl;
  // Where the decorations of an open figure sit and which way they point.
  struct LineEndPlacement {
    bool useStart = false;  // the pen's start line end, at the last point
    bool useEnd = false;    // the pen's end line end, at the first point
    double first[2] = {0, 0}, last[2] = {0, 0};
    double firstBase[2] = {0, 0}, lastBase[2] = {0, 0};
  };
  bool outlineStep(agg::path_storage& path, bool open, const LineEndPlacement* ends);
  bool polylineBody(const KrPoint* points, uint32_t count, bool fromCurrent);
  bool twoPointLine(const KrPoint* points);
  bool polygonBody(const KrPoint* points, uint32_t count, bool fill);
  bool polyPolygonBody(const KrPoint* points, const uint16_t* counts, int32_t parts, bool fill);
  bool ellipseBody(int32_t l, int32_t t, int32_t r, int32_t b, bool fill);
  bool replayClipped(bool fill);
  bool replayPath(bool fill);
  bool arcFill(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2, bool pie);
  bool arcBody(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2, bool fill,
               int32_t variant);
  bool attachTarget();
  void clearClipRect();
  void resetRasterToClip();
  void recover();
  // The image operations' driver call (slot 76), once, or once per secondary
  // clip rectangle (B first), with the pixels at `bits` (null: after the
  // packed header's palette); the scan converter's clip box is restored.
  bool blitClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrBitmapInfoHeader* header,
                   int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t stretch,
                   uint32_t transparent, uint32_t rop, const KrImageAttributes* attributes,
                   const void* bits, const uint8_t* alphaMask = nullptr);
  const uint8_t* m_pBlitBits = nullptr;  // borrowed, set around one driver call
};

// The angle of the vector (x1, y1) -> (x2, y2) in degrees (defined by the
// raster back end).
double KrAngleOfVector(double x1, double y1, double x2, double y2);

// Text output of the painter's current font context (drawText, slot 13),
// provided by the font code: realises the context's font and draws the text
// at (x, y) into the painter; 0 for an empty text.
int32_t KrFontContextDrawText(KrFontContext* font, KrPainter* painter, int32_t x, int32_t y,
                              const KrString* text, int32_t flags);
