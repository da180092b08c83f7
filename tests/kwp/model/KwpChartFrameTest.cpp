// Chart frames of word documents and slides: a drawing draws the chart and
// a pan of the view copies its last picture, the picture is taken again
// when the zoom changes below 20000, a clip that cuts the chart keeps no
// cache, a copy keeps the host's changes of the chart, the host's chart data changes what is
// drawn and undoes in one step with the frame's own flags, a copy keeps no
// cached image, counts past 20 are cut, and the frame is hit like any
// other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrChartData.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/undo/KwpChartUndo.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpFrameFixture.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/records/KrViewport.h"

namespace {

// A chart of one value; it paints its rectangle in a grey of that value.
struct FakeChart {
  int32_t value = 0;
  int32_t series = 1;
};
int32_t g_paints = 0;
int32_t g_live = 0;
int32_t g_onSlide = -1;

void* createChart(const char* bytes, size_t size, bool onSlide) {
  g_onSlide = onSlide ? 1 : 0;
  if (size == 0 || bytes[0] < '0' || bytes[0] > '9') return nullptr;
  ++g_live;
  auto* c = new FakeChart();
  c->value = std::atoi(std::string(bytes, size).c_str());
  return c;
}
bool paintChart(void* chart, KrPainter* painter, const KrRect* rect, int32_t, int32_t) {
  ++g_paints;
  const uint8_t grey = static_cast<uint8_t>(static_cast<FakeChart*>(chart)->value * 20);
  painter->fillSolidRectRGB(rect->left, rect->top, rect->right, rect->bottom, grey, grey, grey);
  return true;
}
void releaseChart(void* chart) {
  --g_live;
  delete static_cast<FakeChart*>(chart);
}
bool getData(void* chart, KrChartData* out) {
  const auto* c = static_cast<FakeChart*>(chart);
  out->nSerialCnt = static_cast<uint16_t>(c->series);
  out->nItemCnt = static_cast<uint16_t>(c->series);
  std::snprintf(KrChartDataCell(out, 0, 0), kKrChartDataCellSize, "%d", c->value);
  std::strcpy(out->seriesNames[0], "S");
  std::strcpy(out->itemNames[0], "I");
  return true;
}
bool setData(void* chart, const KrChartData* data, int32_t mask) {
  auto* c = static_cast<FakeChart*>(chart);
  if ((mask & 0x0200) == 0) return false;
  const int32_t v = std::atoi(KrChartDataCell(data, 0, 0));
  if (v == c->value) return false;
  c->value = v;
  return true;
}
int32_t styleNumber(void*) { return 7; }
int32_t effect(void*) { return 2; }

// Style previews: a preview of a chart whose value is 0 cannot be made;
// each image is 2 x 1 pixels and the styles drawn are noted.
std::vector<int32_t> g_previewStyles;
int32_t g_previewsLive = 0;
void* createPreview(void* chart) {
  if (static_cast<FakeChart*>(chart)->value == 0) return nullptr;
  ++g_previewsLive;
  return new int32_t(0);
}
KrDib* previewImage(void*, int32_t style, int32_t width, int32_t height, int32_t dpi) {
  g_previewStyles.push_back(style);
  if (style == 9 || dpi != 120) return nullptr;  // a style that cannot be drawn goes unsent
  auto* image = new KrDib();
  image->create(width, height, 16);
  return image;
}
void releasePreview(void* preview) {
  --g_previewsLive;
  delete static_cast<int32_t*>(preview);
}

void* copyChart(void* chart) {
  ++g_live;
  return new FakeChart(*static_cast<FakeChart*>(chart));
}

// The axes record: the chart's value in its first word; 1.
int32_t axesInfo(void* chart, uint8_t* record) {
  const int32_t v = static_cast<FakeChart*>(chart)->value;
  std::memcpy(record, &v, sizeof v);
  return 1;
}

const KwpChartHooks kHooks = {&createChart, &paintChart,    &releaseChart, &getData,       &setData,
                              &styleNumber, &effect,        &createPreview, &previewImage, &releasePreview,
                              &copyChart,   &axesInfo};

class KwpChartFrameTest : public KwpFrameTest {
 protected:
  void SetUp() override {
    KwpFrameTest::SetUp();
    KwpChartFrame::setChartHooks(&kHooks);
    g_paints = 0;
    // Made on the engine heap the fixture has set up.
    m_targetDib.reset(new KrDib());
    m_painterObject.reset(new KrPainter());
    ASSERT_EQ(m_target().create(400, 300, 16), 1);
    ASSERT_TRUE(painter()->begin(&m_target()));
  }
  void TearDown() override {
    m_painterObject.reset();
    m_targetDib.reset();
    KwpFrameTest::TearDown();
    EXPECT_EQ(g_live, 0) << "every chart released with its frame";
    KwpChartFrame::setChartHooks(nullptr);
  }

  KwpChartFrame* chartFrame(const char* part, const KrRect& rect) {
    auto* f = new KwpChartFrame();
    f->setContent(f->createContent(kKwpFrameChart));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = rect;
    f->setChartPartBytes(part, std::strlen(part));
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    f->setPage(page(), 0);
    return f;
  }
  std::vector<uint8_t> pixels() const {
    const uint8_t* b = m_target().bits();
    return std::vector<uint8_t>(b, b + m_target().imageSize());
  }
  void clearTarget() { painter()->fillSolidRectRGB(0, 0, 400, 300, 255, 255, 255); }
  KrChartData dataWith(KwpChartFrame* f, int32_t value) {
    KrChartData d;
    EXPECT_TRUE(f->getChartData(&d));
    std::snprintf(KrChartDataCell(&d, 0, 0), kKrChartDataCellSize, "%d", value);
    return d;
  }

  KrDib& m_target() const { return *m_targetDib; }
  KrPainter* painter() { return m_painterObject.get(); }
  std::unique_ptr<KrDib> m_targetDib;
  std::unique_ptr<KrPainter> m_painterObject;
};

// A drawing draws the chart (what lies under it shows); only a pan of the
// view copies the last picture, at the frame's corner.
// The view answers the host's chart queries for the one selected object
// when it is a chart; any other selection gets 0.
TEST_F(KwpChartFrameTest, TheViewAnswersChartQueriesForTheOneSelectedChart) {
  KwpChartFrame* five = chartFrame("5", KrRect(150, 150, 1500, 1000));
  KwpChartFrame* eight = chartFrame("8", KrRect(150, 1500, 1500, 2500));
  KwpFrame* picture = floating(kKwpFramePicture, KrRect(2000, 150, 3000, 1000));
  KwpView& v = doc()->m_view;
  const struct {
    const char* what;
    std::vector<KwpFrame*> selected;
    int32_t answer;
    int32_t value;
  } cases[] = {
      {"one chart", {five}, 1, 5},
      {"the other chart", {eight}, 1, 8},
      {"two charts", {five, eight}, 0, 0},
      {"a picture", {picture}, 0, 0},
      {"nothing", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : c.selected) doc()->m_selFrames.append(f);
    uint8_t axes[112] = {};
    EXPECT_EQ(v.getChartAxes(axes), c.answer);
    int32_t first = 0;
    std::memcpy(&first, axes, sizeof first);
    EXPECT_EQ(first, c.value);
    std::unique_ptr<KrChartData> data(new KrChartData());
    EXPECT_EQ(v.getChartData(data.get()), c.answer);
    if (c.answer == 1) EXPECT_EQ(std::atoi(KrChartDataCell(data.get(), 0, 0)), c.value);
  }
  doc()->m_selFrames.clear(false);
}

TEST_F(KwpChartFrameTest, ADrawingDrawsTheChartAndAPanCopiesItsLastPicture) {
  KwpChartFrame* f = chartFrame("5", KrRect(150, 150, 1500, 1000));
  KwpView& v = doc()->m_view;
  clearTarget();
  f->draw(&v, painter(), nullptr);
  const std::vector<uint8_t> first = pixels();
  EXPECT_EQ(g_paints, 1);
  EXPECT_EQ(f->directDrawings(), 1);
  ASSERT_NE(f->cachedImage(), nullptr);
  EXPECT_EQ(f->cachedZoom(), 10000);
  clearTarget();
  f->draw(&v, painter(), nullptr);
  EXPECT_EQ(g_paints, 2) << "the chart is drawn again";
  EXPECT_EQ(f->cachedDrawings(), 0);
  EXPECT_EQ(pixels(), first);
  const int32_t state = v.pointerState;
  v.pointerState = 10;
  clearTarget();
  f->draw(&v, painter(), nullptr);
  EXPECT_EQ(g_paints, 2) << "a pan copies the picture";
  EXPECT_EQ(f->cachedDrawings(), 1);
  EXPECT_EQ(pixels(), first);
  // A changed chart is not shown by its old picture, even in a pan.
  f->markCacheDirty();
  f->draw(&v, painter(), nullptr);
  EXPECT_EQ(g_paints, 3);
  EXPECT_FALSE(f->isCacheDirty());
  EXPECT_NE(f->cachedImage(), nullptr);
  v.pointerState = state;
  // A clip that cuts the chart: drawn, and no cache of a cut drawing.
  f->markCacheDirty();
  KrRect dev;
  f->getDeviceRect(&dev);
  ASSERT_GT(dev.right - dev.left, 2);
  const KrRect clip(dev.left, dev.top, (dev.left + dev.right) / 2, dev.bottom);
  f->draw(&v, painter(), &clip);
  EXPECT_EQ(g_paints, 4);
  EXPECT_EQ(f->cachedImage(), nullptr);
  f->draw(&v, painter(), nullptr);
  EXPECT_EQ(g_paints, 5);
  EXPECT_NE(f->cachedImage(), nullptr) << "a picture that could not be taken is taken again";
}

// The picture is taken again when the zoom changes below 20000 and kept
// from 20000 on.
TEST_F(KwpChartFrameTest, AZoomChangeRetakesThePictureOnlyBelowTwoHundredPercent) {
  KwpChartFrame* f = chartFrame("5", KrRect(150, 150, 900, 700));
  KrViewport vp;
  vp.dpiX = vp.dpiY = 96;
  struct Case {
    int32_t zoom;
    bool retaken;
  };
  const Case cases[] = {{10000, true}, {10000, false}, {15000, true}, {20000, false}, {25000, false}, {30000, false},
                        {12000, true}};
  // Each drawing draws another grey without marking the chart changed: a
  // picture taken again holds the new grey.
  int32_t value = 1;
  uint16_t kept = 0;
  for (const Case& c : cases) {
    vp.zoom = c.zoom;
    KwpPaintViewportScope scope(&vp);
    ASSERT_NE(f->ensureChart(), nullptr);
    static_cast<FakeChart*>(f->chart())->value = value++;
    clearTarget();
    f->draw(nullptr, painter(), nullptr);
    ASSERT_NE(f->cachedImage(), nullptr) << c.zoom;
    uint16_t pixel = 0;
    std::memcpy(&pixel, f->cachedImage()->bits(), sizeof pixel);
    EXPECT_EQ(pixel != kept, c.retaken) << c.zoom;
    EXPECT_EQ(f->cachedZoom(), c.zoom);
    kept = pixel;
  }
}

TEST_F(KwpChartFrameTest, HostDataChangesTheDrawingAndUndoesInOneStep) {
  KwpChartFrame* f = chartFrame("5", KrRect(150, 150, 1500, 1000));
  clearTarget();
  f->draw(nullptr, painter(), nullptr);
  const std::vector<uint8_t> before = pixels();
  KrChartData d = dataWith(f, 9);
  d.bBorder = 1;
  EXPECT_EQ(f->applyChartData(&d, 0x0200 | kKrChartMaskBorder), 1);
  EXPECT_TRUE(f->isCacheDirty());
  EXPECT_EQ(f->m_nBorder, 1);
  EXPECT_EQ(f->dataRevision(), 1);
  EXPECT_TRUE(doc()->isModified());
  clearTarget();
  f->draw(nullptr, painter(), nullptr);
  EXPECT_EQ(g_paints, 2) << "a dirty cache draws the chart";
  EXPECT_NE(pixels(), before);
  // Nothing changed: nothing recorded.
  const int32_t steps = doc()->m_undo.undoStack().count();
  EXPECT_EQ(f->applyChartData(&d, 0x0200 | kKrChartMaskBorder), 0);
  EXPECT_EQ(doc()->m_undo.undoStack().count(), steps);
  // The data (kind 2084) and the flags (kind 2078) undo together.
  ASSERT_EQ(doc()->m_undo.undo(doc(), nullptr), 1);
  KrChartData back;
  ASSERT_TRUE(f->getChartData(&back));
  EXPECT_STREQ(KrChartDataCell(&back, 0, 0), "5");
  EXPECT_EQ(f->m_nBorder, 0);
  EXPECT_EQ(f->dataRevision(), 0);
  clearTarget();
  f->draw(nullptr, painter(), nullptr);
  EXPECT_EQ(pixels(), before);
}

TEST_F(KwpChartFrameTest, TheFramesOwnFlagsChangeAloneAndUndo) {
  KwpChartFrame* f = chartFrame("3", KrRect(0, 0, 20, 20));
  KrChartData d = dataWith(f, 3);
  d.bFrameBorder = 1;
  d.bPlotVisOnly = 1;
  // Flags the mask does not name stay.
  EXPECT_EQ(f->applyChartData(&d, kKrChartMaskFrameBorder), 1);
  EXPECT_EQ(f->m_nFrameBorder, 1);
  EXPECT_EQ(f->m_bPlotVisOnly, 0);
  EXPECT_EQ(f->applyChartData(&d, kKrChartMaskPlotVisible), 1);
  EXPECT_EQ(f->m_bPlotVisOnly, 1);
  KrChartData read;
  ASSERT_TRUE(f->getChartData(&read));
  EXPECT_EQ(read.bFrameBorder, 1);
  EXPECT_EQ(read.bPlotVisOnly, 1);
  EXPECT_EQ(read.nStyleID, 7);
  EXPECT_EQ(f->getEffect(), 2);
  ASSERT_EQ(doc()->m_undo.undo(doc(), nullptr), 1);
  EXPECT_EQ(f->m_bPlotVisOnly, 0);
  EXPECT_EQ(f->m_nFrameBorder, 1);
  ASSERT_EQ(doc()->m_undo.undo(doc(), nullptr), 1);
  EXPECT_EQ(f->m_nFrameBorder, 0);
}

TEST_F(KwpChartFrameTest, CountsPastTwentyAreCutAndACopyKeepsNoCache) {
  KwpChartFrame* f = chartFrame("4", KrRect(150, 150, 600, 600));
  ASSERT_NE(f->ensureChart(), nullptr);
  static_cast<FakeChart*>(f->chart())->series = 25;
  KrChartData d;
  ASSERT_TRUE(f->getChartData(&d));
  EXPECT_EQ(d.nSerialCnt, 20);
  EXPECT_EQ(d.nItemCnt, 20);
  f->draw(nullptr, painter(), nullptr);
  ASSERT_NE(f->cachedImage(), nullptr);
  f->m_nBorder = 1;
  std::unique_ptr<KwpFrame> copy(f->clone(nullptr));
  auto* c = static_cast<KwpChartFrame*>(copy.get());
  EXPECT_EQ(c->cachedImage(), nullptr);
  ASSERT_NE(c->chart(), nullptr) << "the copy has a chart of its own";
  EXPECT_NE(c->chart(), f->chart());
  EXPECT_EQ(c->chartPartBytes(), "4");
  EXPECT_EQ(c->m_nBorder, 1);
  EXPECT_EQ(c->m_nStyleNumber, f->m_nStyleNumber);
}

// A copy shows the chart as the host left it, not as the part was read, and
// changes apart from its source; a frame whose chart was never made reads the
// part on the copy's first use.
TEST_F(KwpChartFrameTest, ACopyKeepsTheHostsChangesAndGoesItsOwnWay) {
  KwpChartFrame* f = chartFrame("5", KrRect(150, 150, 600, 600));
  KrChartData d = dataWith(f, 8);
  ASSERT_EQ(f->applyChartData(&d, 0x0200), 1);
  std::unique_ptr<KwpFrame> copy(f->clone(nullptr));
  auto* c = static_cast<KwpChartFrame*>(copy.get());
  KrChartData read;
  ASSERT_TRUE(c->getChartData(&read));
  EXPECT_STREQ(KrChartDataCell(&read, 0, 0), "8");
  // The two charts go their own ways.
  d = dataWith(f, 3);
  ASSERT_EQ(f->applyChartData(&d, 0x0200), 1);
  ASSERT_TRUE(c->getChartData(&read));
  EXPECT_STREQ(KrChartDataCell(&read, 0, 0), "8");
  KwpChartFrame* fresh = chartFrame("6", KrRect(150, 700, 600, 900));
  std::unique_ptr<KwpFrame> second(fresh->clone(nullptr));
  auto* s = static_cast<KwpChartFrame*>(second.get());
  EXPECT_EQ(s->chart(), nullptr);
  ASSERT_TRUE(s->getChartData(&read));
  EXPECT_STREQ(KrChartDataCell(&read, 0, 0), "6");
}

TEST_F(KwpChartFrameTest, APartWithoutAChartDrawsNothingAndIsReadOnce) {
  KwpChartFrame* f = chartFrame("no chart", KrRect(150, 150, 600, 600));
  f->draw(nullptr, painter(), nullptr);
  EXPECT_EQ(g_paints, 0);
  EXPECT_EQ(f->directDrawings(), 0);
  KrChartData d;
  EXPECT_FALSE(f->getChartData(&d));
  EXPECT_EQ(f->applyChartData(&d, 0x0200), 0);
  EXPECT_EQ(f->getStyleNumber(), -1);
}

// The chart code is told whether the frame stands on a slide: a slide's
// chart without a box of its own shows the slide through it, a document's
// keeps its automatic box.
TEST_F(KwpChartFrameTest, TheChartKnowsWhetherItsFrameIsOnASlide) {
  const uint8_t flags = doc()->m_flags[2];
  for (const bool slide : {false, true}) {
    doc()->m_flags[2] = slide ? (flags | 0x08) : (flags & ~0x08);
    g_onSlide = -1;
    KwpChartFrame* f = chartFrame("3", KrRect(150, 150, 600, 600));
    f->draw(nullptr, painter(), nullptr);
    EXPECT_EQ(g_onSlide, slide ? 1 : 0);
  }
  doc()->m_flags[2] = flags;
}

TEST_F(KwpChartFrameTest, TheFrameIsHitLikeOtherFrames) {
  KwpChartFrame* f = chartFrame("1", KrRect(100, 100, 400, 300));
  EXPECT_TRUE(f->hitTest(200, 200, 0, false));
  EXPECT_TRUE(f->hitTest(98, 200, 5, false));
  EXPECT_FALSE(f->hitTest(50, 50, 5, false));
  EXPECT_FALSE(f->hitTest(450, 200, 5, false));
}

struct SentPreviews {
  std::vector<int32_t> indexes, styles;
};

void NotePreview(void* context, int32_t index, int32_t style, const KrDib* image) {
  auto* sent = static_cast<SentPreviews*>(context);
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  sent->indexes.push_back(index);
  sent->styles.push_back(style);
}

TEST_F(KwpChartFrameTest, StylePreviewsGoInTheGalleryOrderAndTheScratchChartGoes) {
  KwpChartFrame* f = chartFrame("3", KrRect(0, 0, 100, 80));
  SentPreviews sent;
  g_previewStyles.clear();
  EXPECT_EQ(f->getChartStyleBitmap(2, 1, 120, &NotePreview, &sent), 0);
  // Rows 1..6, columns 0, 1, 3 and 5 of the style table: r + 8c.
  std::vector<int32_t> table;
  for (int32_t r = 1; r <= 6; ++r)
    for (int32_t c : {0, 1, 3, 5}) table.push_back(r + 8 * c);
  EXPECT_EQ(g_previewStyles, table);
  ASSERT_EQ(sent.styles.size(), 23u);  // style 9's image could not be made
  EXPECT_EQ(sent.styles[0], 1);
  EXPECT_EQ(sent.styles[1], 25);
  EXPECT_EQ(sent.indexes[1], 2);  // each keeps its place in the table
  EXPECT_EQ(sent.indexes.back(), 23);
  EXPECT_EQ(g_previewsLive, 0);
  // No scratch chart, or no sink: nothing drawn.
  KwpChartFrame* none = chartFrame("0", KrRect(0, 100, 100, 180));
  g_previewStyles.clear();
  EXPECT_EQ(none->getChartStyleBitmap(2, 1, 120, &NotePreview, &sent), 0);
  EXPECT_EQ(f->getChartStyleBitmap(2, 1, 120, nullptr, nullptr), 0);
  EXPECT_TRUE(g_previewStyles.empty());
}

}  // namespace

