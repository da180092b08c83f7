// The output device that turns a page into display items: every stroke and
// fill becomes a path item with its device bounds, its clip and its paint
// attributes, appended to the page's list; the list draws onto a canvas at
// any zoom (drawItems). Device state follows the interpreter's q/Q through a
// stack of records holding the rectangle clip and the clip paths.
//
// Text becomes text items (runs of glyphs drawn from the fonts' glyph
// stores at any zoom); images become image items with their decoded bitmaps.
// A transparency group collects what is drawn inside it in a list of its
// own and becomes one group item when it is painted; the items of a
// soft-mask group become the state's soft mask. Nothing is drawn
// progressively onto a render target while the page is recorded.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "pdf/render/PdfPathItem.h"
#include "pdf/render/SkiaDeviceState.h"

struct PdfRenderContext;
class PdfDisplayList;
class PdfGroupItem;
class PdfImageItem;

// One transparency group between its begin and its paint (or its use as a
// soft mask): what was being drawn into before it, the items drawn inside
// it, the group item that will hold them (none for a soft-mask group), the
// group's colour space and backdrop colour. Records stack through `next`.
struct SkiaGroupRecord : PdfHeapObject {
  ~SkiaGroupRecord();
  PdfItemList* savedList = nullptr;      // borrowed
  PdfItemList groupList;                 // owned items
  SkiaGroupRecord* next = nullptr;
  uint8_t open = 1;                      // cleared at the group's end
  PdfGroupItem* groupItem = nullptr;     // owned until painted
  PdfColorSpace* colourSpace = nullptr;  // borrowed: the interpreter's, alive until the paint
  PdfColor backdrop = {};
};

class PdfSkiaOutputDevice : public PdfOutputDevice {
 public:
  // `renderTarget` is borrowed and may be null (nothing is drawn while the
  // page runs).
  explicit PdfSkiaOutputDevice(void* renderTarget = nullptr);
  ~PdfSkiaOutputDevice() override;

  bool isTopDown() override { return true; }
  bool drawsCharsSeparately() override { return true; }
  bool reservedQueryB() override { return false; }
  bool clipsTextForPattern(PdfGfxState* state) override;
  // An image mask filled with a pattern: the stencil just drawn leaves the
  // page and masks what the pattern paints until endImageMaskClip.
  bool clipsImageMaskForPattern(PdfGfxState* state) override;
  void endImageMaskClip(PdfGfxState* state) override;

  void startPage(int32_t pageNum, PdfGfxState* state) override;
  // The start of a recording that turns a content stream into one item:
  // as startPage, with the first clip a hundredth of the page's size.
  void startOffscreen(PdfGfxState* state);
  void endPage() override;
  // The register of the page's pictures (reset by each page): how many
  // image items were recorded and the bytes their pixels take, for the
  // page cache's budget.
  int32_t imageItemCount() const { return m_imageItems; }
  int64_t imageItemBytes() const { return m_imageBytes; }
  void saveState(PdfGfxState* state) override;
  void restoreState(PdfGfxState* state) override;
  void updateCTM(PdfGfxState* state, const float* m) override;
  void updateFillColorSpace(PdfGfxState* state) override;
  void updateStrokeColorSpace(PdfGfxState* state) override;
  void updateFont(PdfGfxState* state) override { setFlag(kSkiaFlagFont, true); }
  void updateTextMat(PdfGfxState* state) override { setFlag(kSkiaFlagTextMatrix, true); }
  void updateCharSpace(PdfGfxState* state) override;
  void updateRender(PdfGfxState* state) override;
  void updateRise(PdfGfxState* state) override;
  void updateWordSpace(PdfGfxState* state) override;
  void updateHorizScaling(PdfGfxState* state) override;

  void stroke(PdfGfxState* state) override;
  void fill(PdfGfxState* state, int32_t bandFlag, int32_t fillFlag) override;
  // Axial and radial shadings become one fill through a gradient whose
  // stops the interpreter adds; the two ends must extend alike (one tile
  // mode serves both), else the interpreter paints bands.
  bool handlesShadedFills() override { return true; }
  bool fillAxialShading(PdfGfxState* state, PdfShading* shading, float tMin, float tMax) override;
  bool axialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) override;
  bool fillRadialShading(PdfGfxState* state, PdfShading* shading, float tMin, float tMax) override;
  bool radialShadingHandlesExtend(PdfGfxState* state, PdfShading* shading) override;
  void addFillColorStop(PdfGfxState* state, float t) override;
  void eoFill(PdfGfxState* state) override;
  void clip(PdfGfxState* state) override;
  void eoClip(PdfGfxState* state) override;
  void clipToStrokePath(PdfGfxState* state) override;
  // The state's clip region filled in grey (0x7D7D7D, opaque): a stand-in
  // for content that is not drawn. An empty region makes no item.
  void fillClipPlaceholder(PdfGfxState* state);

  // Text (PdfSkiaTextOutput.cpp): consecutive glyphs of one font, size,
  // matrix, colour, direction and clip gather into one text item, which
  // may go on over several strings of a line.
  void beginTextString(PdfGfxState* state, PdfString* s) override { beginString(state, s); }
  void endTextString(PdfGfxState* state) override { endString(state); }
  void drawGlyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                 float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                 int32_t unicodeLen) override {
    drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, unicode, unicodeLen);
  }
  void beginString(PdfGfxState* state, PdfString* s);
  void endString(PdfGfxState* state);
  void drawChar(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                int32_t unicodeLen);
  // The direction of a text advance (dx, dy) in device space (y down) as
  // one of 0, 45, ..., 315; the quadrant of a text rendering matrix (0 and
  // 2 horizontal, 1 and 3 vertical).
  static int32_t textAngle(int32_t dx, int32_t dy);
  static int32_t textQuadrant(const float* m);
  // Glyphs shown in the clipping modes (4 to 7) gather over the text
  // object and narrow the clip at its end.
  bool hasPendingTextClip(PdfGfxState* state) override { return m_textClip != nullptr; }
  // Type 3 procedures already running when this device records (a device
  // recording a glyph procedure continues its caller's count).
  void setType3Depth(int32_t depth) { m_type3Depth = depth; }
  void endTextObject(PdfGfxState* state) override;
  // A Type 3 glyph: the font's glyph store records each code's procedure
  // once; a glyph whose procedure fills one path joins a text item, others
  // run their procedure with a nested interpreter (at most 4 deep).
  void drawType3Glyph(PdfGfxState* state, float x, float y, float dx, float dy, float originX,
                      float originY, uint32_t code, int32_t nBytes, const uint32_t* unicode,
                      const float* glyphMatrix) override;

  // Images (PdfSkiaImageOutput.cpp): decoded when recorded.
  void drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                       int32_t height, bool invert, bool inlineImg) override;
  void drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                 int32_t height, PdfImageColorMap* colorMap, const int32_t* maskColors,
                 bool inlineImg) override;
  void drawImageWithMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                         int32_t height, PdfImageColorMap* colorMap, PdfStream* maskStr,
                         int32_t maskWidth, int32_t maskHeight, bool maskInvert) override;
  void drawImageWithSoftMask(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width,
                             int32_t height, PdfImageColorMap* colorMap, PdfStream* maskStr,
                             int32_t maskWidth, int32_t maskHeight, PdfImageColorMap* maskColorMap,
                             PdfRGB* matte) override;
  // Transparency groups: a group record collects the items drawn between
  // begin and end; painting moves them into the group item made at the
  // begin (its box, isolation, knockout and clip), which then takes the
  // state's opacity, blend mode and soft mask. The items of a soft-mask
  // group become the mask of the state (setSoftMask): every item drawn
  // under it carries the mask items and is drawn through them.
  void beginTransparencyGroup(PdfGfxState* state, const float* box,
                              PdfColorSpace* blendingColorSpace, bool isolated, bool knockout,
                              bool forSoftMask) override;
  void endTransparencyGroup(PdfGfxState* state) override;
  void paintTransparencyGroup(PdfGfxState* state, const float* box) override;
  void setSoftMask(PdfGfxState* state, const float* box, bool alpha, PdfFunction* transferFunc,
                   const PdfColor* backdropColor) override;
  void clearSoftMask(PdfGfxState* state) override;

  // The device rectangle (x, y, w, h) of the image's unit square under the
  // CTM; false when the matrix is singular or far off the page.
  bool imagePlacement(PdfGfxState* state, int32_t* rect) const;

  // The recorded page.
  int32_t itemCount() const { return static_cast<int32_t>(m_pageList.size()); }
  // While the annotation mode is on, new items go to the annotation list
  // and nowhere else (the page's annotations drawn after its content).
  void setAnnotMode(bool on) { m_annotMode = on; }
  bool annotMode() const { return m_annotMode; }
  int32_t annotItemCount() const { return static_cast<int32_t>(m_annotList.size()); }
  const PdfDisplayItem* annotItem(int32_t i) const {
    return i >= 0 && unsigned(i) < m_annotList.size() ? m_annotList[unsigned(i)] : nullptr;
  }
  const PdfDisplayItem* item(int32_t i) const { return m_pageList[unsigned(i)]; }
  // Sum of the items' sizes (64-bit: many large pages add up).
  int64_t pageItemBytes() const;
  void releaseLists();
  // Hands the recorded page over as a display list of the page's size and
  // leaves the device's list empty; null (the items dropped) without memory.
  PdfDisplayList* takeDisplayList();
  int32_t pageWidth() const { return m_pageWidth; }
  // The page's transform from user space to device space at the page's start.
  const float* pageMatrix() const { return m_pageMatrix; }
  int32_t pageHeight() const { return m_pageHeight; }
  const SkiaDeviceState* state() const { return m_state; }
  // The innermost group record, or null.
  const SkiaGroupRecord* groupStack() const { return m_groupStack; }
  // Draws every recorded item in order.
  void drawItems(const PdfRenderContext& ctx) const;

 private:
  void setFlag(uint32_t flag, bool on);
  void releaseStates();
  // Drops every group record with its items; new items go to the page.
  void releaseGroups();
  // The closed group record on top, taken off the stack; null when none is
  // waiting (or its begin was lost to memory).
  SkiaGroupRecord* takeClosedGroup();
  void fillPath(PdfGfxState* state, krskia::SkiaFillType rule, int32_t bandFlag, int32_t fillFlag);
  void clipPath(PdfGfxState* state, krskia::SkiaFillType rule);
  // The item clip of a device rectangle (x, y, w, h); false when the
  // state's clip leaves nothing of it.
  bool itemClip(const int32_t* rect, int32_t* out) const;
  // A path item of the state's path with its device bounds (padded by `pad`)
  // and item clip; null when the clip leaves nothing or memory runs out.
  PdfPathItem* newItem(PdfGfxState* state, krskia::SkiaFillType rule, float pad);
  void appendItem(PdfDisplayItem* item);
  // Counts a picture of the page in the register below.
  void registerImageItem(const PdfImageItem* item);
  // Thin one-row images (strips) wait in m_strips; runs of strips that
  // stack are joined into one image item when anything else is recorded,
  // when 250 are waiting and at the page's end.
  void addStrip(class PdfImageItem* item);
  void joinStrips();
  void appendJoined(unsigned first, unsigned end);
  // An image item placed by the CTM with its clip and paint attributes, no
  // bitmap yet; null when the clip leaves nothing.
  PdfImageItem* newImageItem(PdfGfxState* state);
  // Sets the item's pixel matrix from its bitmap and appends it.
  void finishImageItem(PdfImageItem* item, PdfGfxState* state);
  // A small image mask under a plain scale that continues the mask item
  // last recorded (no gap between them, same colour, clip and look) is
  // drawn into that item instead of making one of its own (not inside a
  // Type 3 glyph procedure); true when it was.
  bool stackMask(PdfImageItem* item, PdfGfxState* state);
  // The pending run ends; a run the clip leaves nothing of is dropped.
  void closeRun(PdfGfxState* state);
  // Adds a glyph of `store` at device (gx, gy) to the run it continues or
  // to a new text item; dm maps text space (font size 1) to device, box is
  // the glyph's device box.
  // A recorded Type 3 path glyph placed as a run glyph; false when the
  // store has no path for the code.
  bool addType3Glyph(PdfGfxState* state, class PdfType3GlyphStore* store, float x, float y,
                     float dx, float dy, uint32_t code, const uint32_t* unicode);
  void addRunGlyph(PdfGfxState* state, class PdfGlyphStore* store, const float* dm, float gx,
                   float gy, float dx, float dy, uint32_t code, uint32_t unicode,
                   const int32_t* box, bool type3);
  bool runIsLast() const;

  void* m_renderTarget;                       // borrowed, or null
  PdfItemList m_pageList;  // owned items
  PdfItemList m_annotList;  // owned items, recorded in the annotation mode
  bool m_annotMode = false;
  agg::pod_bvector<class PdfImageItem*> m_strips;  // owned, waiting to be joined
  int32_t m_pageWidth = 0, m_pageHeight = 0;
  int32_t m_imageItems = 0;
  int64_t m_imageBytes = 0;
  float m_pageMatrix[6] = {1, 0, 0, 1, 0, 0};
  SkiaDeviceState* m_state = nullptr;  // owned chain
  // Text runs: the item receiving glyphs of the current string, the item
  // of the previous glyph (the last of the page list while it can go on)
  // and what a glyph must share with it to join it.
  class PdfTextItem* m_pendingText = nullptr;  // borrowed from the page list
  class PdfTextItem* m_lastRun = nullptr;      // borrowed from the page list
  unsigned m_lastRunIndex = 0;
  int32_t m_runBaseline = 0, m_runAdvance = 0;
  float m_runMatrix[4] = {0, 0, 0, 0};
  uint32_t m_runColour = 0, m_runStrokeColour = 0;
  int32_t m_runRender = 0;
  int32_t m_runClipRect[4] = {0, 0, 0, 0};  // the clip rectangle the run was made under
  const void* m_runMask = nullptr;   // the soft mask it was made under
  float m_runOpacity[2] = {1, 1};
  int32_t m_runBlend = 0;
  class PdfGlyphStoreList* m_glyphStores = nullptr;  // owned, made on first text
  int32_t m_type3Depth = 0;            // glyph procedures running
  PdfPath* m_textClip = nullptr;       // owned: glyphs of the clipping modes
  // The list new items go to: the page's, or the innermost open group's.
  PdfItemList* m_currentList = &m_pageList;
  SkiaGroupRecord* m_groupStack = nullptr;  // owned chain
  // Groups whose record could not be made (memory): their items go to the
  // enclosing list, and their end and paint are passed over.
  int32_t m_lostGroups = 0;
  bool m_lostPaint = false;
};
