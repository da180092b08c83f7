// Slide placeholders: when they count as empty and show their prompts, the
// prompt text (the host's or the English one), the outline in the editing
// view and the content icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/KrDib.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/base/KwpPlaceholderPictures.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/slides/KwpSlidePlaceholder.h"
#include "tests/kwp/KwpPaintFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The paint stand-ins plus the four placeholder pictures and a zoom factor.
class PlaceholderNeighbours : public FakeNeighbours {
 public:
  PlaceholderNeighbours() {
    for (KrDib& d : pictures) d.create(51, 51, 16);
  }
  KrDib* embeddedImage(int32_t which) override {
    return which >= 3 && which <= 6 ? &pictures[which - 3] : nullptr;
  }
  float viewZoomFactor(KwpView*) override { return zoomFactor; }
  KrDib pictures[4];
  float zoomFactor = 0.0f;
};

// A host string source for the tests: "Tap" for id 1, nothing otherwise.
int32_t hostPrompts(int32_t id, uint16_t* buffer, int32_t capacity) {
  if (id != 1 || capacity < 4) return 0;
  buffer[0] = 'T';
  buffer[1] = 'a';
  buffer[2] = 'p';
  return 3;
}

class SlidePlaceholder : public KwpPaintTestBase {
 protected:
  void SetUp() override {
    KwpPaintTestBase::SetUp();
    doc()->m_nViewKind = 3;
    doc()->m_nDocType = kKwpDocPptx;
    m_nb = new PlaceholderNeighbours();
  }
  void TearDown() override {
    KwpSetPromptStringSource(nullptr);
    for (KwpFrame* f : m_frames) delete f;
    delete m_nb;
    KwpNeighbours::install(&fake());
    KwpPaintTestBase::TearDown();
  }
  PlaceholderNeighbours& nbs() { return *m_nb; }
  KwpPage* page1() { return doc()->m_pages.getAt(1); }

  // A text box placeholder of the kind whose lines hold the texts given
  // ("\r" is a line with only its paragraph end).
  KwpFrame* placeholder(int32_t kind, std::initializer_list<const char*> lines, bool promptBit,
                        const KrRect& r = KrRect(100, 100, 400, 300)) {
    KwpFrame* f = placed(kKwpFrameTextBox, page1(), r);
    for (const char* t : lines) {
      KwpLine* line = makeLine(t);
      // Not laid out: the frame paints no text of its own.
      line->m_nTop = kKwpLineUnplaced;
      f->linkedText()->append(line);
    }
    f->m_nPlaceholderKind = kind;
    if (promptBit) f->m_nFlags5 |= 0x08;
    m_frames.push_back(f);
    return f;
  }

  Lines paint(KwpFrame* f) {
    RecordingPainter painter;
    f->draw(&doc()->m_view, &painter, nullptr);
    return painter.calls;
  }
  static bool has(const Lines& calls, const std::string& what) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.find(what) != std::string::npos; });
  }
  static Lines images(const Lines& calls) {
    Lines out;
    for (const std::string& c : calls) {
      if (c.rfind("image ", 0) == 0) out.push_back(c);
    }
    return out;
  }

 private:
  PlaceholderNeighbours* m_nb = nullptr;
  std::vector<KwpFrame*> m_frames;
};

TEST_F(SlidePlaceholder, EmptinessAndPromptFollowKindTextAndPromptBit) {
  struct Case {
    const char* where;
    int32_t kind;
    std::vector<const char*> lines;
    bool promptBit;
    bool anchorLock;
    bool empty;
    bool prompt;
  };
  const Case cases[] = {
      {"title, paragraph end only", 2, {"\r"}, false, false, true, true},
      {"title, one typed character", 2, {"a\r"}, false, false, false, false},
      {"title, empty line", 2, {""}, false, false, true, false},
      {"title, no lines", 2, {}, false, false, true, false},
      {"subtitle", 5, {"\r"}, false, false, true, true},
      {"text, two short lines", 3, {"\r", "\r"}, false, false, false, false},
      {"body 13", 13, {"\r"}, false, false, true, true},
      {"content without prompt bit", 6, {"\r"}, false, false, false, false},
      {"content with prompt bit", 6, {"\r"}, true, false, true, true},
      {"content 14 with text", 14, {"ab\r"}, true, false, false, false},
      {"picture placeholder 11", 11, {"\r"}, true, false, true, false},
      {"picture placeholder 11 without bit", 11, {"\r"}, false, false, false, false},
      {"not a placeholder", 0, {"\r"}, true, false, false, false},
      {"kind 7", 7, {"\r"}, true, false, false, false},
      {"anchor-locked title", 2, {"\r"}, false, true, true, false},
  };
  for (const Case& c : cases) {
    KwpFrame* f = placed(kKwpFrameTextBox, page1(), KrRect(0, 0, 10, 10));
    for (const char* t : c.lines) f->linkedText()->append(makeLine(t));
    f->m_nPlaceholderKind = c.kind;
    if (c.promptBit) f->m_nFlags5 |= 0x08;
    f->m_nAnchorLock = c.anchorLock ? 1 : 0;
    EXPECT_EQ(f->isPlaceholderEmpty(), c.empty) << c.where;
    EXPECT_EQ(f->showsPrompt(doc(), true), c.prompt) << c.where;
    EXPECT_EQ(f->hasUserText(), !c.prompt) << c.where;
    delete f;
  }
}

TEST_F(SlidePlaceholder, TheFrameBeingEditedShowsNoPrompt) {
  KwpFrame* f = placeholder(2, {"\r"}, false);
  EXPECT_TRUE(has(paint(f), "\"Double tap to add title\""));
  doc()->m_caret.frame = f;
  doc()->m_caret.caretLine = KwpFrame::firstLine(f);
  EXPECT_FALSE(f->showsPrompt(doc(), true));
  EXPECT_TRUE(f->showsPrompt(doc(), false));
  EXPECT_FALSE(has(paint(f), "Double tap"));
  doc()->m_caret.frame = nullptr;
  doc()->m_caret.caretLine = nullptr;
}

TEST_F(SlidePlaceholder, PromptsByKindAndFromTheHost) {
  struct Case {
    int32_t kind;
    const char* english;
    const char* withHost;
  };
  const Case cases[] = {
      {2, "Double tap to add title", "Tap"},     {4, "Double tap to add title", "Tap"},
      {12, "Double tap to add title", "Tap"},    {5, "Double tap to add subtitle", nullptr},
      {3, "Double tap to add text", nullptr},    {13, "Double tap to add text", nullptr},
      {6, "Double tap to add text", nullptr},    {14, "Double tap to add text", nullptr},
      {11, nullptr, nullptr},                     {15, nullptr, nullptr},
  };
  for (bool host : {false, true}) {
    KwpSetPromptStringSource(host ? hostPrompts : nullptr);
    for (const Case& c : cases) {
      KrString text;
      const bool known = KwpFrame::placeholderPrompt(c.kind, &text);
      EXPECT_EQ(known, c.english != nullptr) << c.kind;
      if (!known) continue;
      // The host that has no string for an id leaves the English one.
      const char* expected = host && c.withHost != nullptr ? c.withHost : c.english;
      EXPECT_STREQ(text.latin1(), expected) << c.kind << " host " << host;
    }
  }
}

TEST_F(SlidePlaceholder, PromptAndOutlineOnlyInTheEditingView) {
  KwpFrame* f = placeholder(2, {"\r"}, false);
  const std::string outline = "frame 100,100,400,300 pen 1/2/E6E6E6";
  Lines editing = paint(f);
  EXPECT_TRUE(has(editing, outline));
  EXPECT_TRUE(has(editing, "\"Double tap to add title\""));
  // A painted prompt asks for the text to be laid out again; drawing
  // clears the mark once it was.
  EXPECT_EQ(f->m_nFlags6 & 0x02, 0);
  RecordingPainter direct;
  EXPECT_EQ(f->insertPrompt(&doc()->m_view, &direct, doc(), nullptr), 1);
  EXPECT_NE(f->m_nFlags6 & 0x02, 0);
  f->m_nFlags6 = 0;

  struct Case {
    const char* where;
    uint8_t stateByte;
    int32_t pointerMode;
    uint8_t lockFlag;
  };
  const Case cases[] = {
      {"slide show", 1, 0, 0},
      {"rendered into an image", 0, 15, 0},
      {"editing lock", 0, 0, 0x08},
  };
  for (const Case& c : cases) {
    nbs().stateByte = c.stateByte;
    doc()->m_view.pointerState = c.pointerMode;
    doc()->m_flags[1] = c.lockFlag;
    Lines calls = paint(f);
    EXPECT_FALSE(has(calls, "Double tap")) << c.where;
    EXPECT_FALSE(has(calls, "pen 1/2/E6E6E6")) << c.where;
  }
  nbs().stateByte = 0;
  doc()->m_view.pointerState = 0;
  doc()->m_flags[1] = 0;
  // An editing view that draws into a surface of its own (the host's
  // bitmap) is still the editing view: prompt and outline show there.
  doc()->m_view.setSurfaceSize(800, 600);
  KwpFrame::firstLine(f)->m_nTop = kKwpLineUnplaced;  // painted straight onto the page
  Lines onSurface = paint(f);
  EXPECT_TRUE(has(onSurface, "\"Double tap to add title\""));
  EXPECT_TRUE(has(onSurface, outline));
  doc()->m_view.setSurfaceSize(0, 0);

  // Typed text ends the prompt; without a rectangle shape being edited the
  // filled placeholder loses its outline too.
  KwpFrame* typed = placeholder(2, {"a\r"}, false, KrRect(500, 100, 700, 300));
  Lines calls = paint(typed);
  EXPECT_FALSE(has(calls, "Double tap"));
  EXPECT_FALSE(has(calls, "pen 1/2/E6E6E6"));
  nbs().shapes[typed].preset = 1;
  doc()->m_caret.frame = typed;
  EXPECT_TRUE(has(paint(typed), "frame 500,100,700,300 pen 1/2/E6E6E6"));
  doc()->m_caret.frame = nullptr;
}

TEST_F(SlidePlaceholder, ContentIconsByDocumentTypeAndZoom) {
  // The frame's centre is (250, 200); the icons are 51 pixels times s.
  struct Case {
    const char* where;
    int32_t docType;
    int32_t kind;
    float zoomFactor;
    Lines icons;
  };
  const Case cases[] = {
      {"PPTX content: a two-by-two square", kKwpDocPptx, 14, 0.0f,
       {"image 185,134,236,185", "image 264,134,315,185", "image 185,213,236,264",
        "image 264,213,315,264"}},
      {"PPT content: two side by side", kKwpDocPpt, 14, 0.0f,
       {"image 185,175,236,226", "image 264,175,315,226"}},
      {"kind 6 at zoom factor 4 (s = 2)", kKwpDocPpt, 6, 4.0f,
       {"image 120,150,222,252", "image 278,150,380,252"}},
      {"picture placeholder: one icon", kKwpDocPptx, 11, 0.0f, {"image 224,174,275,225"}},
  };
  for (const Case& c : cases) {
    doc()->m_nDocType = c.docType;
    nbs().zoomFactor = c.zoomFactor;
    KwpFrame* f = placeholder(c.kind, {"\r"}, true);
    EXPECT_TRUE(f->showsContentIcons(doc())) << c.where;
    EXPECT_EQ(images(paint(f)), c.icons) << c.where;
  }
}

// The pictures the painter draws when no stand-in gives them: the
// environment's own, drawn by the engine and kept for its life.
TEST_F(SlidePlaceholder, TheEnvironmentDrawsItsOwnPlaceholderPictures) {
  KrDib* pictures[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    KrDib* p = env()->placeholderPicture(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(env()->placeholderPicture(i), p) << "made once";
    int32_t w = 0, h = 0;
    p->size(&w, &h);
    EXPECT_EQ(w, kKwpPlaceholderPictureSize);
    EXPECT_EQ(h, kKwpPlaceholderPictureSize);
    ASSERT_EQ(p->bitCount(), 16);
    ASSERT_NE(p->maskBits(), nullptr);
    // A white tile with round corners: the slide shows through the corners.
    const uint8_t* mask = p->maskBits();
    EXPECT_EQ(mask[0], 0) << "the top left corner is clear";
    EXPECT_EQ(mask[25 * w + 25], 255) << "the middle is opaque";
    const uint8_t* top = p->bits() + 4 * p->bytesPerLine(8) + 2 * 25;
    EXPECT_EQ(top[0] | (top[1] << 8), 0xFFFF) << "the tile is white above the glyph";
    pictures[i] = p;
  }
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = i + 1; j < 4; ++j) {
      EXPECT_NE(std::memcmp(pictures[i]->bits(), pictures[j]->bits(), pictures[i]->imageSize()), 0)
          << "pictures " << i << " and " << j << " differ";
    }
  }
  EXPECT_EQ(env()->placeholderPicture(4), nullptr);
  EXPECT_EQ(env()->placeholderPicture(-1), nullptr);

  // Painted without the stand-in's pictures: the four of the environment,
  // in their order, in a PPTX content placeholder.
  struct Capture : RecordingPainter {
    bool stretchImage(int32_t dl, int32_t dt, int32_t dw, int32_t dh, KrDib* source, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, uint32_t rop,
                      const KrImageAttributes* a) override {
      drawn.push_back(source);
      return RecordingPainter::stretchImage(dl, dt, dw, dh, source, sx, sy, sw, sh, rop, a);
    }
    std::vector<KrDib*> drawn;
  };
  KwpNeighbours::install(&fake());
  KwpFrame* f = placeholder(14, {"\r"}, true);
  Capture painter;
  f->draw(&doc()->m_view, &painter, nullptr);
  KwpNeighbours::install(&nbs());
  EXPECT_EQ(painter.drawn, std::vector<KrDib*>(pictures, pictures + 4));
}

TEST_F(SlidePlaceholder, ContentWithoutPromptBitOrWithTextShowsNoIcons) {
  struct Case {
    const char* where;
    int32_t kind;
    const char* text;
    bool promptBit;
  };
  const Case cases[] = {
      {"no prompt bit", 14, "\r", false},
      {"text typed", 6, "x\r", true},
      {"title kind", 2, "\r", true},
  };
  for (const Case& c : cases) {
    KwpFrame* f = placeholder(c.kind, {c.text}, c.promptBit);
    EXPECT_FALSE(f->showsContentIcons(doc())) << c.where;
    EXPECT_TRUE(images(paint(f)).empty()) << c.where;
  }
  // In the show the icons stay off.
  KwpFrame* f = placeholder(14, {"\r"}, true);
  nbs().stateByte = 1;
  EXPECT_TRUE(images(paint(f)).empty());
  nbs().stateByte = 0;
}

}  // namespace

namespace {

uint16_t rgb565(uint32_t colorRef) {
  return static_cast<uint16_t>(((colorRef & 0xF8) << 8) | ((colorRef & 0xFC00) >> 5) |
                               ((colorRef >> 19) & 31));
}
uint16_t pixelAt(const KrDib& dib, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  dib.size(&w, &h);
  const uint8_t* row = dib.bits() + static_cast<size_t>(y) * ((w * 2 + 3) & ~3);
  return static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
}

}  // namespace

// An empty placeholder whose text is laid out goes through its picture:
// prompt and icons are painted into the cache and reach the page from
// there, not a second time straight onto it; the outline is the shape's
// guide as well and is drawn straight onto the page too.
TEST_F(SlidePlaceholder, LaidOutEmptyPlaceholdersPaintTheirPromptIntoTheCache) {
  nbs().pictures[0].fill(0x000000FF, 255);
  KwpFrame* f = placeholder(14, {"\r"}, true);
  KwpFrame::firstLine(f)->m_nTop = 0;
  ASSERT_TRUE(f->needsBitmap());
  RecordingPainter recorded;
  f->draw(&doc()->m_view, &recorded, nullptr);
  EXPECT_FALSE(has(recorded.calls, "Double tap"));
  EXPECT_EQ(recorded.calls, (Lines{"frame 100,100,400,300 pen 1/2/E6E6E6", "image 100,100,400,300"}));

  KrDib page;
  ASSERT_NE(page.create(500, 400, 16), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&page));
    painter.fillTarget(0x0000C000);
    f->draw(&doc()->m_view, &painter, nullptr);
    EXPECT_EQ(pixelAt(page, 100, 200), rgb565(0x00E6E6E6)) << "outline";
    EXPECT_EQ(pixelAt(page, 200, 150), rgb565(0x000000FF)) << "the first icon";
    EXPECT_EQ(pixelAt(page, 50, 50), rgb565(0x0000C000)) << "the page outside";
    EXPECT_EQ(pixelAt(page, 120, 280), rgb565(0x0000C000)) << "the page below the frame";
  }
  EXPECT_NE(f->m_pRenderCache, nullptr);
}

TEST_F(SlidePlaceholder, RenderingThePlaceholderIntoItsCache) {
  KwpFrame* f = placeholder(2, {"\r"}, false);
  KrDib image;
  ASSERT_NE(image.create(10, 10, 16), 0);
  // No area: nothing to render.
  const KrRect none(0, 0, 0, 0);
  EXPECT_FALSE(f->renderPlaceholderToCache(&doc()->m_view, nullptr, &none, &image));
  EXPECT_FALSE(f->renderPlaceholderToCache(&doc()->m_view, nullptr, nullptr, &image));
  // The image takes the area's size; the render scale ends at 1.
  const KrRect area(0, 0, 300, 200);
  EXPECT_TRUE(f->renderPlaceholderToCache(&doc()->m_view, nullptr, &area, &image));
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_FLOAT_EQ(f->m_fRenderScale, 1.0f);
  // A view that keeps its caches keeps the frame's: it asks for a repaint.
  f->m_pRenderCache = new KrDib();
  ASSERT_NE(f->m_pRenderCache->create(4, 4, 16), 0);
  doc()->m_view.pointerState = 10;
  doc()->m_view.repaintPending[0] = doc()->m_view.repaintPending[1] = 0;
  EXPECT_FALSE(f->renderPlaceholderToCache(&doc()->m_view, nullptr, &area, &image));
  EXPECT_EQ(doc()->m_view.repaintPending[0], 1);
  EXPECT_EQ(doc()->m_view.repaintPending[1], 1);
  doc()->m_view.pointerState = 0;
  f->releaseCache(1, 0);
}
