// Slide pictures for the host: the fitting rule, one slide at an exact size,
// fitted into a box and at its own size, and the thumbnail strip with its
// render window; each reaches the host's callback with its record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/slides/KwpSlideProperties.h"
#include "tests/kwp/KwpModelFixture.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/slides/PaintKwpSlideImages.h"

namespace {

// What the host's callback saw of one message.
struct Seen {
  int32_t event, code, value;
  bool record;
  bool bits;
  int32_t width, height, slide, hidden, aborted;
  // Narrowed from 16-bit units, which is enough for the ASCII titles used here.
  std::string title;
  uint16_t centre;  // the middle pixel (RGB 565)
};
// Shared by the callback and the tests. It is emptied in SetUp and again before each further
// request, so indexes and sizes count one request's messages.
std::vector<Seen> g_seen;

// Copies what the tests need out of the message during the call, so no check depends on the record
// or its pixels outliving it.
int32_t hostCallback(void* message, intptr_t, void*) {
  const KrHostMessage* m = static_cast<const KrHostMessage*>(message);
  Seen s{m->nEvent, m->nCode, m->nValue, m->pPayload != nullptr, false, 0, 0, 0, 0, 0, "", 0};
  // The payload is read as a thumbnail record only for the two codes that carry one; any other
  // message is still logged, with the defaults above.
  if (m->pPayload != nullptr && (m->nCode == kKrSlideImageNotice || m->nCode == kKrSlideNativeNotice)) {
    const KrSlideThumbInfo* r = static_cast<const KrSlideThumbInfo*>(m->pPayload);
    s.bits = r->pBits != nullptr;
    s.width = r->nWidth;
    s.height = r->nHeight;
    s.slide = r->nSlide;
    s.hidden = r->nHidden;
    s.aborted = r->nAborted;
    for (const uint16_t* t = r->pTitle; t != nullptr && *t != 0; ++t) s.title.push_back(static_cast<char>(*t));
    if (s.bits && s.width > 0 && s.height > 0) {
      // 16-bit rows, top row first, unpadded.
      const int32_t stride = s.width * 2;
      // For a 160 x 90 picture a row is 320 bytes, so the middle row starts at 45 * 320 = 14400
      // and the middle pixel lies 160 bytes further on.
      const uint8_t* row = static_cast<const uint8_t*>(r->pBits) + (s.height / 2) * stride;
      // The low byte comes first: 00 F8 reads as 0xF800, full red in RGB 565.
      s.centre = static_cast<uint16_t>(row[(s.width / 2) * 2] | (row[(s.width / 2) * 2 + 1] << 8));
    }
  }
  g_seen.push_back(s);
  return 1;
}

class SlideImages : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    g_seen.clear();
    KrGetContext()->m_pKwpDocument = doc();
    deck(3);
  }
  void TearDown() override {
    g_seen.clear();
    KwpModelTest::TearDown();
  }
  // Can be called again within a test: it clears the document, builds it anew and sets the current
  // slide back to 1, so a test chooses its current slide afterwards.
  void deck(int32_t slides) {
    doc()->clear(true);
    doc()->newDocument(kKwpDocPptx, 7);
    // A new presentation already has slide 1, so insertion starts at 2.
    for (int32_t n = 2; n <= slides; ++n) ASSERT_EQ(doc()->insertSlidePage(n), 1);
    // Exactly 4:3 (960 x 720 pixels at 96 dpi).
    doc()->m_nSlideW = 14400;
    doc()->m_nSlideH = 10800;
    // The size is kept on the document and on each page; nativeW and nativeH read it from the
    // page.
    for (int32_t n = 1; n <= slides; ++n) {
      doc()->getPageAt(n)->m_size.width = 14400;
      doc()->getPageAt(n)->m_size.height = 10800;
    }
    // A red shape covers slide 1; slide 2 is hidden.
    const KrRect rect(0, 0, 14400, 10800);
    KrShape* shape = KrShape::create(1, rect);
    ASSERT_NE(shape, nullptr);
    shape->m_fill.reset(kFillSolid);
    // Red sits in the lowest byte of the colour, which is why the picture's middle pixel is
    // expected to be 0xF800.
    shape->m_fill.setColor(0x000000FF);
    shape->m_line.m_nStyle = 0;
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->m_rect = rect;
    f->setPage(doc()->getPageAt(1), 0);
    f->setShapeFormat(shape);
    f->setContent(f->createContent(kKwpFrameTextBox));
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    // This byte is what the records report as nHidden for slide 2.
    if (slides >= 2) doc()->getPageAt(2)->m_twoBytes[1] = 1;
    if (slides >= 3) {
      // Slide 3 has a title.
      KwpFrame* title = doc()->createFrame(kKwpFrameTextBox);
      title->m_rect = KrRect(1000, 1000, 5000, 2000);
      title->setPage(doc()->getPageAt(3), 0);
      title->setContent(title->createContent(kKwpFrameTextBox));
      title->linkedText()->append(makeLine("Hi\r"));
      // Marks the frame as the slide's title, whose text the strip reports as "Hi", without the
      // closing carriage return.
      title->m_nPlaceholderKind = 2;
      doc()->m_floatFrames.insertByOrder(title, kKwpOrderAppend);
    }
    m_view.m_nCurPage = 1;
  }
  int32_t nativeW() { return KrLogToPixel(doc()->getPageAt(1)->getWidth(), 96, 10000); }
  int32_t nativeH() { return KrLogToPixel(doc()->getPageAt(1)->getHeight(), 96, 10000); }

  KrDocView m_view;
};

// The smaller of the two ratios scales both sides: 400 x 300 in 300 x 400 takes 300/400 and gives
// 300 x 225. A slide smaller than the box is enlarged, as 3 x 3 becomes 7 x 7.
TEST(SlideFit, BoxesTakeTheSlideWholeAndTruncate) {
  struct Case {
    int32_t W, H, w, h, outW, outH;
  };
  const Case cases[] = {
      {400, 300, 300, 400, 300, 225},  // 4:3 in the default strip box
      {400, 300, 400, 300, 400, 300},
      {1600, 900, 400, 300, 400, 225},
      {300, 400, 400, 300, 225, 300},  // a portrait slide in a wide box
      {3, 3, 10, 7, 7, 7},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    KrFitSlideInto(c.W, c.H, c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.outW) << c.W << "x" << c.H << " in " << c.w << "x" << c.h;
    EXPECT_EQ(h, c.outH) << c.W << "x" << c.H << " in " << c.w << "x" << c.h;
  }
}

// 160 x 90 is 16:9 and the slide is 4:3, so getting exactly that size back shows that the
// proportions are not kept here.
TEST_F(SlideImages, AnExactSizeStretchesTheSlideAndReachesTheHost) {
  ASSERT_EQ(SlideImageExact(&m_view, 1, 160, 90, hostCallback, 1036), 1);
  ASSERT_EQ(g_seen.size(), 1u);
  const Seen& s = g_seen[0];
  // The event is the number handed in as the last argument, by which the host can match the
  // message to its request.
  EXPECT_EQ(s.event, 1036);
  EXPECT_EQ(s.code, kKrSlideImageNotice);
  EXPECT_TRUE(s.bits);
  EXPECT_EQ(s.width, 160);
  EXPECT_EQ(s.height, 90);
  EXPECT_EQ(s.slide, 1);
  EXPECT_EQ(s.hidden, 0);
  EXPECT_EQ(s.aborted, 0);
  EXPECT_EQ(s.centre, 0xF800) << "the slide's red background";

  // Refused without a message: slide 0, a slide past the deck, no size.
  struct Refused {
    int32_t slide, w, h;
  };
  // The deck has three slides, so 4 is the first number past its end. A width of 100000 is refused
  // as well, so sizes have an upper limit too.
  for (const Refused& r : {Refused{0, 160, 90}, Refused{4, 160, 90}, Refused{1, 0, 90},
                           Refused{1, 160, -1}, Refused{1, 100000, 90}}) {
    g_seen.clear();
    EXPECT_EQ(SlideImageExact(&m_view, r.slide, r.w, r.h, hostCallback, 1036), 0) << r.slide;
    EXPECT_TRUE(g_seen.empty()) << r.slide;
  }
}

// Slide 0 stands for the current slide and a box of 0 x 0 for a default one. That default gives a
// 4:3 slide 400 x 300, unlike the strip's, which gives 300 x 225. A hidden slide is still drawn
// and only flagged.
TEST_F(SlideImages, FittedAndNativeImages) {
  struct Case {
    const char* where;
    int32_t slide, boxW, boxH;
    int32_t slideOut, w, h;
  };
  const Case cases[] = {
      {"the current slide in the default box", 0, 0, 0, 1, 400, 300},
      {"slide 2 in a tall box", 2, 300, 400, 2, 300, 225},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    ASSERT_EQ(SlideImageFitted(&m_view, c.slide, c.boxW, c.boxH, hostCallback, 1037), 1) << c.where;
    ASSERT_EQ(g_seen.size(), 1u) << c.where;
    EXPECT_EQ(g_seen[0].code, kKrSlideImageNotice) << c.where;
    EXPECT_EQ(g_seen[0].slide, c.slideOut) << c.where;
    EXPECT_EQ(g_seen[0].hidden, c.slideOut == 2 ? 1 : 0) << c.where;
    EXPECT_EQ(g_seen[0].width, c.w) << c.where;
    EXPECT_EQ(g_seen[0].height, c.h) << c.where;
  }
  g_seen.clear();
  // Moved off slide 1 so that the answer 3 proves that 0 follows the current slide.
  m_view.m_nCurPage = 3;
  ASSERT_EQ(SlideImageNative(&m_view, 0, hostCallback, 1049), 1);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].code, kKrSlideNativeNotice);
  EXPECT_EQ(g_seen[0].slide, 3);
  EXPECT_EQ(g_seen[0].width, nativeW());
  EXPECT_EQ(g_seen[0].height, nativeH());
  EXPECT_EQ(SlideImageNative(&m_view, 9, hostCallback, 1049), 0);
}

TEST_F(SlideImages, TheStripRendersTheWindowAroundTheCurrentSlide) {
  struct Case {
    int32_t current;
    int32_t first, last;  // the slides sent with images
  };
  // The rows fit a window that starts five slides before the current one, but not below 1, and
  // spans eleven slides, cut at the end of the deck. For slide 9 it starts at 4 and would reach
  // 14, so it ends at 13.
  const Case cases[] = {{1, 1, 11}, {2, 1, 11}, {9, 4, 13}, {13, 8, 13}};
  deck(13);
  for (const Case& c : cases) {
    g_seen.clear();
    m_view.m_nCurPage = c.current;
    ASSERT_EQ(SlideThumbnailStrip(&m_view, 0, 0, hostCallback, 1032), 1);
    // Thirteen slides and the closing message. This has to stop the test on failure, because the
    // loop below indexes the list by slide number.
    ASSERT_EQ(g_seen.size(), 14u) << "a record per slide and the end";
    for (int32_t n = 1; n <= 13; ++n) {
      const Seen& s = g_seen[static_cast<size_t>(n - 1)];
      // Slides outside the window still get a record with number, size and hidden flag, but no
      // pixels and no title: with slide 9 current, slide 3 reports an empty title.
      const bool inside = n >= c.first && n <= c.last;
      EXPECT_EQ(s.slide, n);
      EXPECT_EQ(s.bits, inside) << "current " << c.current << " slide " << n;
      // Images and sizes alike fit the default 300 x 400 box.
      EXPECT_EQ(s.width, 300) << n;
      EXPECT_EQ(s.height, 225) << n;
      EXPECT_EQ(s.title, inside && n == 3 ? "Hi" : "") << n;
      EXPECT_EQ(s.hidden, n == 2 ? 1 : 0) << n;
    }
    EXPECT_FALSE(g_seen.back().record) << "the end of the strip has no record";
    EXPECT_EQ(g_seen.back().code, kKrSlideImageNotice);
  }
}

// The three slides from SetUp are replaced by a text document, so slide 1 is refused for the kind
// of document and not for its number.
TEST_F(SlideImages, NoPresentationNoPictures) {
  doc()->clear(true);
  doc()->newDocument(kKwpDocText, 7);
  KrDib image;
  EXPECT_EQ(SlideImageExact(&m_view, 1, 10, 10, hostCallback, 1036), 0);
  EXPECT_EQ(SlideImageFitted(&m_view, 1, 10, 10, hostCallback, 1037), 0);
  EXPECT_EQ(SlideImageNative(&m_view, 1, hostCallback, 1049), 0);
  EXPECT_EQ(SlideThumbnailStrip(&m_view, 10, 10, hostCallback, 1032), 0);
  EXPECT_EQ(SlideRenderInto(&m_view, &image, 10, 10, 1), 0);
  EXPECT_TRUE(g_seen.empty());
}

// A 0 x 0 box falls back to the strip's 300 x 400 one, hence 300 x 225. Slide 0 does not mean the
// current slide here, unlike in the fitted and native requests.
TEST_F(SlideImages, RenderIntoTheCallersImage) {
  KrDib image;
  ASSERT_EQ(SlideRenderInto(&m_view, &image, 0, 0, 1), 1);
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 225);
  EXPECT_EQ(SlideRenderInto(&m_view, &image, 0, 0, 0), 0) << "slide 0 is refused here";
  EXPECT_EQ(SlideRenderInto(&m_view, nullptr, 0, 0, 1), 0);
}

}  // namespace

// The host's slide-object commands reach the pictures through the engine
// step: 1036 asks for slide N at an exact size; other classes than slides and
// other codes answer 0 and tell the host nothing.
TEST_F(SlideImages, TheSlideObjectStepOf1036GivesTheExactPicture) {
  // The payload has 36 bytes, of which only the first three words are filled in; the rest stay
  // zero.
  std::vector<uint8_t> bytes(kKrCommandPayloadOffset + 36, 0);
  auto* command = reinterpret_cast<KrEngineCommand*>(bytes.data());
  command->nLength = static_cast<uint16_t>(bytes.size());
  command->nEventType = 1036;
  command->pfnCallback = hostCallback;
  uint8_t* p = KrPayload(command);
  const int32_t words[] = {2, 120, 80};
  // Copied byte by byte because the payload sits inside a byte buffer and need not be aligned for
  // 32-bit access.
  for (int i = 0; i < 3; ++i) std::memcpy(p + 4 * i, &words[i], 4);
  KrEngineContext* ctx = KrGetContext();
  // The step takes its view from the context. The view belongs to the fixture, so the pointer is
  // taken back at the end.
  ctx->m_pDocument = &m_view;
  struct Case {
    int32_t documentClass;
    uint16_t code;
    int32_t answer;
  };
  // One row passes and the others each change one condition. nEventType stays 1036 throughout, so
  // the refusal of 1035 shows that nCode selects the command.
  const Case cases[] = {{3, 1036, 1}, {1, 1036, 0}, {3, 1035, 0}};
  for (const Case& c : cases) {
    g_seen.clear();
    m_view.m_nDocumentClass = c.documentClass;
    command->nCode = c.code;
    EXPECT_EQ(KrRunSlideObjectStep(command), c.answer) << c.documentClass << " " << c.code;
    if (c.answer == 0) {
      EXPECT_TRUE(g_seen.empty()) << c.code;
      continue;
    }
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].code, kKrSlideImageNotice);
    EXPECT_EQ(g_seen[0].slide, 2);
    EXPECT_EQ(g_seen[0].width, 120);
    EXPECT_EQ(g_seen[0].height, 80);
  }
  ctx->m_pDocument = nullptr;
}
