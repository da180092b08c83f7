// Test doubles for frame and page painting: a painter that records its
// calls as readable lines, and stand-ins for the view and the shape formats
// (KwpNeighbours) that tests can set per frame.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "tests/kwp/KwpDocFixture.h"

// Records the drawing calls the model makes; draws nothing.
class RecordingPainter : public KrPainter {
 public:
  // One entry for each recorded call, in the order made: the operation, four coordinates and any
  // extra text. Nothing here clears it between paints.
  std::vector<std::string> calls;

  void log(const char* op, const KrRect& r, const char* extra = "") {
    char line[160];
    // The numbers are the edges left, top, right and bottom, not a width and height. An entry
    // longer than 159 characters is cut off, which can happen with long text.
    std::snprintf(line, sizeof(line), "%s %d,%d,%d,%d%s", op, r.left, r.top, r.right, r.bottom,
                  extra);
    calls.push_back(line);
  }
  // Needs a pen to be set on the painter. The leading space separates it from the coordinates:
  // style 1, width 20 and black give " pen 1/20/000000".
  std::string pen() const {
    char s[64];
    std::snprintf(s, sizeof(s), " pen %u/%d/%06X", m_pPen->m_nStyle, m_pPen->m_nWidth,
                  m_pPen->colorRef());
    return s;
  }

  void fillSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color) override {
    char c[32];
    std::snprintf(c, sizeof(c), " #%06X", color);
    // A block of 0x3366CC from 0,0 to 10,20 is logged as "fill 0,0,10,20 #3366CC".
    log("fill", KrRect(l, t, r, b), c);
  }
  void fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red, uint8_t green,
                        uint8_t blue) override {
    char c[32];
    std::snprintf(c, sizeof(c), " rgb %02X%02X%02X", red, green, blue);
    // A separate operation name lets a test tell which of the two fill calls was made.
    log("fillrgb", KrRect(l, t, r, b), c);
  }
  bool frameRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    log("frame", KrRect(l, t, r, b), pen().c_str());
    return true;
  }
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    // The rectangle only carries the two end points, so the last two numbers are x2 and y2; the
    // pen is not logged.
    log("line", KrRect(x1, y1, x2, y2));
  }
  int32_t drawText(const KrString* text, int32_t x, int32_t y, int32_t) override {
    std::string s = " \"";
    // A null string, or one without Latin-1 text, is logged as empty quotes. The point appears
    // twice because log() takes a rectangle.
    s += text != nullptr && text->latin1() != nullptr ? text->latin1() : "";
    s += "\"";
    log("text", KrRect(x, y, x, y), s.c_str());
    return 1;
  }
  bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib*, int32_t, int32_t,
                    int32_t, int32_t, uint32_t, const KrImageAttributes*) override {
    // The width and height are turned into right and bottom edges, so this entry has the same form
    // as one from stretchImageBits. The source area and the attributes are not logged.
    log("image", KrRect(dl, dt, dl + dw, dt + dh));
    return true;
  }
  bool stretchImageBits(const KrRect* dest, const KrBitmapInfoHeader*, const KrRect*, uint32_t,
                        uint32_t, const void*, const KrImageAttributes*) override {
    log("image", *dest);
    return true;
  }
};

// The view and shape stand-ins. Frames named in the maps have a shape
// format with that angle, flips and outline width.
class FakeNeighbours : public KwpNeighbours {
 public:
  // These defaults are also what the queries answer for a frame without an entry, through at().
  struct Shape {
    int32_t angle = 0;
    bool flipH = false, flipV = false;
    int32_t outline = 0;
    int32_t preset = 1;
    bool namesPicture = false;
    KrRect bounds{0, 0, -32767, -32767};  // empty: the rectangle itself
  };
  // Having an entry is itself the answer to hasShapeFormat, so a test gives a frame a plain format
  // by adding a default Shape.
  std::map<const KwpFrame*, Shape> shapes;
  std::vector<std::string> events;
  // First above last: no page is visible until a test sets a range.
  int32_t firstVisible = 1, lastVisible = 0;
  std::map<int32_t, KrPoint> origins;
  int32_t pictureW = 0, pictureH = 0;
  int32_t zoom = 10000;
  std::vector<int32_t> zoomsSet;
  uint8_t stateByte = 0;
  int32_t largestBitmap = 0;
  std::map<int32_t, KrRect> slideRects;
  std::map<int32_t, uint32_t> viewProperties;
  // A marker outside the 24-bit colours, so that black, 0, can still be used as an ink.
  static constexpr uint32_t kNoInk = 0xFFFFFFFFu;
  uint32_t textInk = kNoInk;  // set: text paints a block of this colour
  bool textAtTopLeft = false;  // the block in the top-left corner, not the middle

  // Creating the object puts it in place for the model and destroying it leaves none installed, so
  // it has to live as long as the painting it serves.
  FakeNeighbours() { KwpNeighbours::install(this); }
  ~FakeNeighbours() override { KwpNeighbours::install(nullptr); }

  // Frames without an entry have no shape format; queries never add one.
  Shape at(const KwpFrame* f) const {
    auto it = shapes.find(f);
    return it != shapes.end() ? it->second : Shape();
  }
  bool hasShapeFormat(const KwpFrame* f) override { return shapes.count(f) != 0; }
  int32_t shapeAngle(const KwpFrame* f) override { return at(f).angle; }
  void setShapeAngle(KwpFrame* f, int32_t a) override {
    // The check comes first because operator[] would add an entry and so give the frame a shape
    // format.
    if (shapes.count(f) != 0) shapes[f].angle = a;
  }
  bool shapeFlipH(const KwpFrame* f) override { return at(f).flipH; }
  bool shapeFlipV(const KwpFrame* f) override { return at(f).flipV; }
  void toggleShapeFlip(KwpFrame* f, bool h) override {
    if (shapes.count(f) == 0) return;
    if (h) {
      shapes[f].flipH = !shapes[f].flipH;
    } else {
      shapes[f].flipV = !shapes[f].flipV;
    }
  }
  int32_t shapeOutlineWidth(const KwpFrame* f) override { return at(f).outline; }
  int32_t shapePresetKind(const KwpFrame* f) override { return at(f).preset; }
  bool shapeNamesPicture(const KwpFrame* f) override { return at(f).namesPicture; }
  bool shapeBounds(const KwpFrame* f, const KrRect&, KrRect* out) override {
    // The default bounds have right and bottom at -32767 and count as empty; out is then left as
    // the caller had it.
    if (at(f).bounds.isEmpty()) return false;
    *out = at(f).bounds;
    return true;
  }
  bool picturePixelSize(const KwpFrame*, int32_t* w, int32_t* h) override {
    *w = pictureW;
    *h = pictureH;
    // The width alone decides the answer; both sizes are written even when it is false.
    return pictureW > 0;
  }
  void contentDraw(KwpFrame* f, KwpView*, KrPainter*, const KrPoint&) override {
    // Frame 7 with that flag at 1 gives "content 7 memberDraw 1".
    events.push_back("content " + std::to_string(f->m_nId) + " memberDraw " +
                     std::to_string(f->m_layoutFlags[1]));
  }
  void inkDraw(KwpFrame* f, KwpView*, KrPainter*, const KrRect*, int32_t show) override {
    events.push_back("ink " + std::to_string(f->m_nId) + " show " + std::to_string(show));
  }
  void layoutDrawTextLines(KwpView*, KrPainter* p, KwpFrame* f, const KrRect*) override {
    int32_t w = 0, h = 0;
    // Without a target the size stays 0 by 0, which the event then shows and which leaves any
    // block empty.
    if (p->m_pTarget != nullptr) p->m_pTarget->size(&w, &h);
    // "Text": a block of the ink colour in the middle fifth of the target.
    if (textInk != kNoInk && textAtTopLeft) {
      // From one tenth to three tenths each way: on a 100 by 50 target the block runs from 10,5 to
      // 30,15.
      p->fillSolidRect(w / 10, h / 10, w * 3 / 10, h * 3 / 10, textInk);
    } else if (textInk != kNoInk) {
      // From two to three fifths each way: on 100 by 50 it runs from 40,20 to 60,30. The
      // multiplication comes first so that whole-number division loses little.
      p->fillSolidRect(w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5, textInk);
    }
    // Logged whether or not a block was painted, so tests can follow the text calls without
    // choosing an ink.
    events.push_back("text " + std::to_string(f->m_nId) + " into " + std::to_string(w) + "x" +
                     std::to_string(h));
  }
  uint8_t viewStateByte(KwpView*) override { return stateByte; }
  uint32_t viewProperty(KwpView*, int32_t i) override {
    // Looks before indexing, so asking for an unlisted property answers 0 without adding it to the
    // map.
    return viewProperties.count(i) != 0 ? viewProperties[i] : 0;
  }
  void viewVisibleRange(KwpView*, int32_t* first, int32_t* last) override {
    *first = firstVisible;
    *last = lastVisible;
  }
  bool viewPageOrigin(KwpView*, int32_t n, KrPoint* out) override {
    // A page without a listed origin answers false and leaves out untouched.
    if (origins.count(n) == 0) return false;
    *out = origins[n];
    return true;
  }
  void viewFillViewport(KwpView*, KwpViewport* vp) override {
    vp->dpiX = vp->dpiY = 1440;
    // Fixed at 100 %, independent of the zoom member that viewZoom reports.
    vp->zoom = 10000;
  }
  bool viewSlideRect(KwpView*, int32_t n, KrRect* out) override {
    if (slideRects.count(n) == 0) return false;
    *out = slideRects[n];
    return true;
  }
  int32_t viewZoom(KwpView*) override { return zoom; }
  void viewSetZoom(KwpView*, int32_t z) override {
    // Later viewZoom calls answer the new value, while zoomsSet keeps every value that was set, in
    // order.
    zoom = z;
    zoomsSet.push_back(z);
  }
  int32_t viewLargestBitmap(KwpView*) override { return largestBitmap; }
};

// A started heap, a document, the stand-ins and a one-to-one viewport
// (1440 dpi at 100 %: one twip is one pixel).
class KwpPaintTestBase : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    // Set after init(), so these are the values in force when a test starts.
    doc()->m_viewport.dpiX = doc()->m_viewport.dpiY = 1440;
    doc()->m_viewport.zoom = 10000;
    m_fake = new FakeNeighbours();
  }
  void TearDown() override {
    delete m_fake;
    KwpDocTestBase::TearDown();
  }
  FakeNeighbours& fake() { return *m_fake; }

  // A frame of the type on the page, rectangle in twips.
  KwpFrame* placed(uint8_t type, KwpPage* page, const KrRect& r) {
    // makeFrame gives the frame an id from the document, which is the number seen in the events.
    // This fixture keeps no pointer to the frame.
    KwpFrame* f = makeFrame(type);
    f->m_rect = r;
    f->setPage(page, 0);
    return f;
  }

 private:
  FakeNeighbours* m_fake = nullptr;
};
