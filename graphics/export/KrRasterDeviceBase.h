// KrRasterDeviceBase: the state, the output modes, the painter overrides and
// the flushing of the raster device (KrRasterDevice adds the operations that
// reach the PDF export target).
//
// The device is a full painter with two outputs: a 16-bit backing image of
// the page, into which the inherited operations draw as on any target, and
// the export target, which receives vector rectangles, lines, images and
// text runs. The output mode chooses per call:
//   1 raster       shapes rasterised, text emitted as text
//   2 vector       solid unrotated rectangles, horizontal and plain lines and
//                  images emitted directly, everything else rasterised; text
//                  emitted as text
//   3 raster text  shapes and text rasterised
// What has been rasterised is handed to the export as one image of the
// backing image (a flush of the raster layer) before the next item that goes
// to the export directly, so the export keeps the painting order. Horizontal
// lines of one pen in vector mode merge into runs, emitted when a run ends.
//
// Export coordinates are the operation's coordinates plus the placement
// position (the origin of the part being drawn, with its angle).
#pragma once

#include <climits>
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/records/PdfExportTarget.h"
#include "graphics/painter/KrPainter.h"

class KrOutputAdapter;

// The placement record of getPlacement and setPlacementRecord.
struct KrPlacement {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t angle;      // degrees
  int32_t textAngle;  // degrees
};

class KrRasterDeviceBase : public KrPainter {
 public:
  // Mode flag bits.
  static constexpr uint8_t kRasterDirty = 0x01;
  static constexpr uint8_t kVectorMode = 0x02;
  static constexpr uint8_t kLineRunPending = 0x04;
  static constexpr uint8_t kRasterText = 0x08;

  KrRasterDeviceBase();
  ~KrRasterDeviceBase() override;

  // Sizes the backing image (made, owned, on first use; 16 bits per pixel,
  // filled with the background colour). False when it cannot be made, and
  // when nothing had to be made anew (the same size); alpha-plane and layer
  // modes end either way.
  bool setSize(int32_t width, int32_t height);

  // ---- painter overrides ----
  KrFontContext* selectFont(KrFontContext* font) override;
  int32_t drawText(const KrString* text, int32_t x, int32_t y, int32_t flags) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool fillRect(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red, uint8_t green,
                        uint8_t blue) override;
  void drawRectOutline(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t fill) override;
  void fillOutlineWith(agg::scanline_p8* sl, double x1, double y1, double x2, double y2) override;
  void fillOutline(agg::scanline_p8* sl, double x1, double y1, double x2, double y2,
                   bool roundShape) override;
  bool blitImage(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const KrBitmapInfoHeader* bitmap,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t stretch,
                 uint32_t transparent, uint32_t rop, const KrImageAttributes* attributes,
                 const uint8_t* alphaMask) override;

  // ---- the painter's operations 63 to 72 ----
  int32_t slot63() override { return flushPending() ? 1 : 0; }
  int32_t slot65() override { return getUserWord(); }
  int32_t slot70() override { return getOutputMode(); }
  void slot72() override { markRasterDirty(); }
  bool flushPending();                                                 // 63
  bool flushPendingAt(int32_t dx, int32_t dy, const KrPoint* centre);  // 64
  int32_t getUserWord() const { return m_nUserWord; }                  // 65
  void setUserWord(int32_t word) { m_nUserWord = word; }               // 66
  void getPlacement(KrPlacement* out) const;                           // 67
  void setPlacement(int32_t x, int32_t y, int32_t width, int32_t height, int32_t angle,
                    const int32_t* textAngle = nullptr);    // 68
  void setPlacementRecord(const KrPlacement* record);       // 69
  int32_t getOutputMode() const;                            // 70
  int32_t setOutputMode(int32_t mode);                      // 71
  // Marks the layer dirty; where the drawing lies is not told, so the next
  // flush looks over the whole backing image.
  void markRasterDirty() { markDrawn(KrRect(0, 0, INT32_MAX, INT32_MAX)); }  // 72

  // ---- operations 77 to 90 ----
  virtual bool beginDocument(const char* name, const void* info, int32_t option) = 0;        // 77
  virtual int32_t endDocument(intptr_t value) = 0;                                           // 78
  virtual void abortDocument() = 0;                                                          // 79
  virtual bool beginPage(int32_t width, int32_t height) = 0;                                 // 80
  virtual void endPage() = 0;                                                                // 81
  virtual int32_t flushLineRun();                                                            // 82
  virtual int32_t emitLine(const KrPdfExportPoint& from, const KrPdfExportPoint& to);        // 83
  virtual void emitRect(int32_t l, int32_t t, int32_t r, int32_t b, int64_t fill);           // 84
  virtual void emitFilledRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour);  // 85
  virtual void emitSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour);   // 86
  virtual bool flushRasterLayer(int32_t dx, int32_t dy, bool flushRun, const KrPoint* centre);
  virtual bool emitImageRotated(const KrDib* image, const KrRect& rect, int32_t angle,
                                const KrPoint* centre);                                     // 88
  virtual int32_t emitText(const KrString* text, int32_t x, int32_t y, int32_t flags) = 0;  // 89
  virtual bool emitImage(const KrDib* image, const KrRect& rect, int32_t angle,
                         const KrPoint& centre);  // 90

  uint8_t modeFlags() const { return m_nModeFlags; }
  const KrRect& pageRect() const { return m_pageRect; }

 protected:
  // Merges a horizontal segment into the pending run, or ends the run and
  // starts a new one.
  void extendLineRun(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t width,
                     uint8_t style, uint8_t kind);
  void startLineRun(int32_t x1, int32_t y, int32_t x2, uint32_t colour, int32_t width,
                    uint8_t style, uint8_t kind);
  void takeExportPen();
  // Placement, export pen, mode flags, line run, user word and page
  // rectangle back to their start values.
  void resetPageState();
  // The part of the backing image that differs from the background, with
  // an alpha plane clear where it does not (none when it is drawn all over),
  // and its place in the image; false when nothing was drawn.
  bool takeDrawnArea(KrDib* out, KrRect* area) const;
  // Marks the layer dirty with drawing that lies within `area` (backing-image
  // pixels, right and bottom excluded). The flush looks for drawing within
  // the union of the areas since the last flush only, and clears only that:
  // a page-sized image looked over whole for each small drawing cost the
  // export most of its time.
  void markDrawn(const KrRect& area);
  // What the scan converter holds, as an area marked drawn.
  void markOutlineDrawn();
  // A picture drawn into (dx, dy, dw, dh) marked drawn: the whole image
  // when the painter turns it.
  void markBlitDrawn(int32_t dx, int32_t dy, int32_t dw, int32_t dh);
  // The marked area within the backing image (empty when nothing is marked).
  KrRect drawnBounds() const;
  // A rectangle rasterised off-screen at its own size and handed to the
  // export as an image at (l, t).
  void rasteriseRect(int32_t l, int32_t t, int32_t r, int32_t b, bool outline, uint8_t fill);

  KrOutputAdapter* m_pEmitter = nullptr;  // owned: the text emitter
  int32_t m_nOriginX = 0;                 // placement origin
  int32_t m_nOriginY = 0;
  KrPlacement m_placement{};  // position includes the origin
  uint32_t m_nPenColour = 0;  // the export pen
  int32_t m_nPenWidth = 1;
  uint8_t m_nPenStyle = 1;
  uint8_t m_nPenKind = 1;
  KrRect m_pageRect{0, 0, 0, 0};
  uint8_t m_nModeFlags = 0;
  float m_run[4] = {0, 0, 0, 0};  // start x, y, end x, y (export coordinates)
  int32_t m_nUserWord = 0;
  KrRect m_drawn{0, 0, 0, 0};  // where drawing may lie since the last flush (empty: none)
};
