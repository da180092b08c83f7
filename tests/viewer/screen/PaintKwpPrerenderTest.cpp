// Shape pictures decoded ahead of the page paint: every picture frame of
// the page ends decoded at its screen size, the page's pictures-ready bit
// follows, and the gates (low heap, pages off screen at a high zoom,
// missing pages) answer as the page paint expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PptLoadEntry.h"
#include "tests/viewer/ViewerOutputTestSupport.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/records/ViewerViewServices.h"

using namespace kr_output_test;

namespace {

class PrerenderTest : public OutputFixture {
 protected:
  void SetUp() override {
    OutputFixture::SetUp();
    KrShapeInstallImagePictures();
    const std::string source = KrCorpusDir() + "/docx/VariousPictures.docx";
    if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
    ASSERT_TRUE(open(source, 15));
    m_doc->m_view.setResolution(96, 96);
    m_doc->m_view.zoom = 10000;
    m_doc->m_view.firstVisiblePage = m_doc->m_view.lastVisiblePage = 1;
  }

  // The picture frames (flag bit 7 with a picture source) of page n.
  std::vector<KwpFrame*> pictureFrames(int32_t n) {
    std::vector<KwpFrame*> out;
    KwpPage* page = m_doc->getPageAt(n);
    KwpFrameList* rings[] = {&m_doc->m_floatFrames, &m_doc->m_extraFrames};
    for (KwpFrameList* ring : rings) {
      for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
        auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
        if (f->storedPage() == page && (f->m_nFlags1 & 0x80) != 0 && shape != nullptr &&
            shape->hasPictureSource()) {
          out.push_back(f);
        }
      }
    }
    return out;
  }

  bool decoded(KwpFrame* f) {
    KrRect screen = f->m_rect;
    m_doc->m_view.docToScreenRect(f->storedPage(), &screen);
    return dynamic_cast<KrShape*>(f->shapeFormat())->pictureDecodedFor(screen);
  }

  const uint8_t* pixels(KwpFrame* f) {
    auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
    return KrShapePictures().decodedImage(shape->m_pPictureCache, nullptr)->bits();
  }

  bool ready(int32_t n) {
    return (m_doc->getPageAt(n)->m_nPageFlags & KwpPage::kPicturesReady) != 0;
  }
};

TEST_F(PrerenderTest, ThePagePaintFindsEveryPictureDecoded) {
  const std::vector<KwpFrame*> frames = pictureFrames(1);
  ASSERT_FALSE(frames.empty());
  for (KwpFrame* f : frames) EXPECT_FALSE(decoded(f)) << "frame " << f->m_nId;

  EXPECT_EQ(PrerenderPagePictures_KWP(nullptr, 1), 1);
  EXPECT_TRUE(ready(1));
  // The JPEG and the PNG decode into images; the metafiles draw directly.
  std::vector<const uint8_t*> bits;
  for (KwpFrame* f : frames) bits.push_back(decoded(f) ? pixels(f) : nullptr);
  EXPECT_GE(frames.size() - std::count(bits.begin(), bits.end(), nullptr), 2u);

  // A paint of the page decodes nothing more and nothing again.
  KrDib image;
  ASSERT_TRUE(image.create(793, 1122, 16));
  ASSERT_EQ(RenderCurrentPage_KWP(m_view, &image), 1);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(decoded(frames[i]) ? pixels(frames[i]) : nullptr, bits[i])
        << "frame " << frames[i]->m_nId;
  }
  // Rendering the current page into an image clears the mark.
  EXPECT_FALSE(ready(1));
  EXPECT_EQ(PrerenderPagePictures_KWP(nullptr, 1), 1);
  EXPECT_TRUE(ready(1));
}

// A picture inside a group is prepared through its group, on the group's
// page when it keeps none of its own.
TEST_F(PrerenderTest, GroupMembersArePreparedOnTheGroupsPage) {
  std::vector<KwpFrame*> frames = pictureFrames(1);
  ASSERT_FALSE(frames.empty());
  KwpFrame* picture = nullptr;
  for (KwpFrame* f : frames) {
    // The first one a page paint decodes (a raster picture).
    PrerenderFramePicture_KWP(nullptr, f);
    if (decoded(f)) {
      picture = f;
      break;
    }
  }
  ASSERT_NE(picture, nullptr);
  KwpPage* page = picture->storedPage();
  KrRect screen = picture->m_rect;
  m_doc->m_view.docToScreenRect(page, &screen);
  auto* shape = dynamic_cast<KrShape*>(picture->shapeFormat());
  shape->releasePictures(false, false);
  ASSERT_FALSE(shape->pictureDecodedFor(screen));

  auto* group = new KwpFrame();
  group->m_nType = kKwpFrameGroup;
  group->setContent(group->createContent(kKwpFrameGroup));
  group->setPage(page, 0);
  m_doc->m_extraFrames.insertByOrder(group, kKwpOrderAppend);
  m_doc->m_floatFrames.unlink(picture);
  picture->setPage(nullptr, 0);
  group->memberList()->insertByOrder(picture, kKwpOrderAppend);

  EXPECT_EQ(PrerenderPagePictures_KWP(nullptr, 1), 1);
  EXPECT_TRUE(shape->pictureDecodedFor(screen));
}

TEST_F(PrerenderTest, GatesAnswerWithoutDecoding) {
  const std::vector<KwpFrame*> frames = pictureFrames(1);
  ASSERT_FALSE(frames.empty());
  struct Case {
    const char* what;
    int32_t zoom, visibleFirst, visibleLast, screenW, page;
    int32_t want;
  } cases[] = {
      {"high zoom, page off screen", 20000, 2, 2, 480, 1, 0},
      {"heap too small for a screen", 10000, 1, 1, 60000, 1, 0},
      {"page beyond the document", 10000, 1, 1, 480, 999, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_doc->getPageAt(1)->m_nPageFlags |= KwpPage::kPicturesReady;
    m_doc->m_view.zoom = c.zoom;
    m_doc->m_view.firstVisiblePage = c.visibleFirst;
    m_doc->m_view.lastVisiblePage = c.visibleLast;
    context()->m_nCurScreenWidth = context()->m_nScreenWidth = c.screenW;
    context()->m_nCurScreenHeight = context()->m_nScreenHeight = c.screenW == 480 ? 800 : 60000;
    EXPECT_EQ(PrerenderPagePictures_KWP(nullptr, c.page), c.want);
    for (KwpFrame* f : frames) EXPECT_FALSE(decoded(f));
  }
  context()->m_nCurScreenWidth = context()->m_nScreenWidth = 480;
  context()->m_nCurScreenHeight = context()->m_nScreenHeight = 800;
  EXPECT_EQ(PrerenderFramePicture_KWP(nullptr, nullptr), 0);
  // At a high zoom a visible page is still prepared.
  m_doc->m_view.zoom = 20000;
  m_doc->m_view.firstVisiblePage = m_doc->m_view.lastVisiblePage = 1;
  EXPECT_EQ(PrerenderPagePictures_KWP(nullptr, 1), 1);
  EXPECT_GE(std::count_if(frames.begin(), frames.end(), [&](KwpFrame* f) { return decoded(f); }),
            2);
}

}  // namespace

namespace {

// The background filling of a presentation view decodes the pictures of the
// slides near the current one, one slide a call, until every such slide is
// ready; slides further away are left for later.
class DeckPrerenderTest : public OutputFixture {};

TEST_F(DeckPrerenderTest, TheFillerPreparesTheSlidesNearTheCurrentOne) {
  const char* decks[] = {"pptx/54542_cropped_bitmap.pptx", "pptx/rain.pptx",
                         "pptx/backgrounds.pptx", "pptx/SampleShow.pptx"};
  KrShapeInstallImagePictures();
  PptInstallReader();
  int pictures = 0;
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    const std::string source = KrCorpusDir() + "/" + deck;
    if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
    ASSERT_TRUE(open(source, 19));
    ASSERT_TRUE(m_doc->isPresentation());
    m_doc->m_view.setResolution(96, 96);
    m_doc->m_view.zoom = 10000;
    const int32_t slides = m_doc->getPageCount();
    ASSERT_GE(slides, 1);
    m_view->m_nViewKind = 3;
    m_view->m_pDocModel = m_doc;
    m_view->m_nPageCount = slides;
    m_view->m_nCurPage = 1;
    // Every picture frame of the deck, by slide.
    std::vector<std::pair<int32_t, KwpFrame*>> frames;
    KwpFrameList* rings[] = {&m_doc->m_floatFrames, &m_doc->m_extraFrames};
    for (KwpFrameList* ring : rings) {
      for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
        auto* shape = dynamic_cast<KrShape*>(f->shapeFormat());
        if (f->storedPage() != nullptr && (f->m_nFlags1 & 0x80) != 0 && shape != nullptr &&
            shape->hasPictureSource()) {
          frames.emplace_back(f->storedPage()->m_nPageNumber, f);
        }
      }
    }
    pictures += static_cast<int>(frames.size());
    int32_t answer = 2;
    int calls = 0;
    while (answer == 2 && calls < 2 * slides + 2) {
      answer = ViewerFillPageCache(m_view);
      ++calls;
    }
    if (slides == 1) {
      EXPECT_EQ(answer, 0) << "a one-slide deck is painted as it is shown";
    } else {
      EXPECT_EQ(answer, 1);
      // One call a slide within reach of the current one; the last call
      // finds nothing left.
      EXPECT_EQ(calls, std::min(slides, 11));
      for (int32_t n = 1; n <= slides; ++n) {
        const bool ready = (m_doc->getPageAt(n)->m_nPageFlags & KwpPage::kPicturesReady) != 0;
        EXPECT_EQ(ready, n <= 11) << "slide " << n;
      }
      for (const auto& [slide, frame] : frames) {
        if (slide > 11) continue;
        KrRect screen = frame->m_rect;
        m_doc->m_view.docToScreenRect(frame->storedPage(), &screen);
        auto* shape = dynamic_cast<KrShape*>(frame->shapeFormat());
        // Metafiles draw straight into the page and keep no decoded image.
        if (KrShapePictures().decodedImage(shape->m_pPictureCache, nullptr) == nullptr) continue;
        EXPECT_TRUE(shape->pictureDecodedFor(screen)) << "frame " << frame->m_nId;
      }
    }
    m_view->m_pDocModel = nullptr;
  }
  EXPECT_GT(pictures, 0) << "the decks hold pictures to prepare";
}

}  // namespace
