// A show started on a second display is drawn into that display's image,
// and the screen the host receives is that image for as long as the show
// runs there.
#include <gtest/gtest.h>

#include <vector>

#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/viewer/KrCommandWords.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/commands/KrScreenImages.h"
#include "viewer/slides/KrSlideShowDriving.h"

namespace {

std::vector<uint8_t> command(uint16_t code, std::initializer_list<int32_t> words) {
  return KrCommandWithWords(code, words);
}

class SlideDualScreen : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    KrGetContext()->m_pKwpDocument = doc();
    doc()->clear(true);
    doc()->newDocument(kKwpDocPptx, 7);
    doc()->m_viewport.zoom = 1000;
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
  }
  void TearDown() override {
    if (KwpSlideShow::running(doc())) run(command(1034, {0}));
    KrGetContext()->m_pKwpDocument = nullptr;
    KwpModelTest::TearDown();
  }
  static int32_t run(std::vector<uint8_t> c) {
    auto* record = reinterpret_cast<KrEngineCommand*>(c.data());
    return record->nCode == 1034 ? KrRunSlideShow(record) : KrPlaySlideShow(record);
  }
};

}  // namespace

TEST_F(SlideDualScreen, TheHostsScreenIsTheSecondDisplaysImageWhileTheShowRunsThere) {
  int32_t w = -1, h = -1;
  EXPECT_EQ(ViewerDualViewScreen(&w, &h), nullptr);
  // Slide 1, screen 800 x 600, second display 320 x 200.
  ASSERT_EQ(run(command(1034, {1, 800, 600, 320, 200})), 1);
  KrDib* dual = ViewerDualViewScreen(&w, &h);
  ASSERT_NE(dual, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(dual, doc()->m_view.dualShow.bitmap());
  int32_t sw = 0, sh = 0;
  EXPECT_EQ(ViewerDrawScreenImage(nullptr, 0, &sw, &sh, 0), dual->bits());
  EXPECT_EQ(sw, 320);
  EXPECT_EQ(sh, 200);
  // Stepping on keeps drawing there.
  EXPECT_EQ(run(command(1038, {2})), 1);
  EXPECT_EQ(KwpSlideShow::state(doc())->slide, 2);
  EXPECT_EQ(ViewerDualViewScreen(&w, &h), doc()->m_view.dualShow.bitmap());
  // Ended, the screen is the view's again.
  ASSERT_EQ(run(command(1034, {0})), 1);
  EXPECT_EQ(ViewerDualViewScreen(&w, &h), nullptr);
  // A show without a second display never answers one.
  ASSERT_EQ(run(command(1034, {1, 800, 600, 0, 0})), 1);
  EXPECT_EQ(ViewerDualViewScreen(&w, &h), nullptr);
}
