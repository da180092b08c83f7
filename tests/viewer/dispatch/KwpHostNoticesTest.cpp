// The word-processor view's and environment's notices reach the host's
// core-notification callback through the hook the event core installs:
// multi-selection, crop mode, header/footer editing, a header that shows
// less than it holds, the dropped find-all search and the lasso's limit.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/edit/KwpFindReplace.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/view/KwpViewerScroll.h"
#include "tests/viewer/dispatch/PaintKwpFixture.h"
#include "viewer/host/KrHostCallPosters.h"

namespace {

// Drives a word-processor view through changes of state and checks which notice kinds reach the
// host's callback. SetUp() installs RecordNotice as the hook, which appends each kind to this
// list. The test empties the list before a step and compares it whole afterwards, so a repeated or
// extra notice fails as well as a lost one. The steps share one document and view, and each starts
// from the state the last one left.
std::vector<int32_t> g_notices;

int32_t RecordNotice(int32_t kind, int32_t, int32_t) {
  g_notices.push_back(kind);
  return 0;
}

class KwpHostNoticesTest : public PaintKwpFixture {
 protected:
  void SetUp() override {
    PaintKwpFixture::SetUp();
    g_notices.clear();
    // Static storage keeps the struct alive after SetUp() returns, while the hook is still in use.
    static KrHostCallbackHooks hooks{};
    hooks.coreNotify = RecordNotice;
    KrSetHostCallbackHooks(&hooks);
  }
  void TearDown() override {
    // The hook goes first, so leaving crop mode here records nothing; the base class deletes the
    // document last.
    KrSetHostCallbackHooks(nullptr);
    kv().setCropMode(false);
    PaintKwpFixture::TearDown();
  }

  // A filled rectangle on page 1 (a picture format), owned by the document.
  KwpFrame* shape(const KrRect& r) {
    KwpFrame* f = m_doc->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->m_rect = r;
    f->setShapeFormat(KrShape::create(1, f->m_rect));
    f->shapeFormat()->picture();  // made on first use
    f->setPage(m_doc->getPageAt(1), 0);
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  // A lasso stroke through the screen points.
  void lasso(const std::vector<KrPoint>& pts) {
    m_doc->m_pen.mode = KwpInkContent::kLasso;
    kv().pointerMode = 15;
    KwpViewerScroll scroll;
    int32_t t = 0;
    kv().onPointerDown(&scroll, m_painter.get(), 0, 0, pts[0].x, pts[0].y, 0, t, 255);
    // Each move comes 10 time units after the last: five points give moves at 10 to 40 and the
    // release at 50.
    for (size_t i = 1; i < pts.size(); ++i)
      kv().onPointerMove(&scroll, m_painter.get(), 0, pts[i].x, pts[i].y, t += 10, 255);
    kv().onPointerUp(&scroll, m_painter.get(), 0, pts.back().x, pts.back().y, t + 10, 255);
    kv().pointerMode = 0;
    m_doc->m_pen.mode = 0;
  }
};

TEST_F(KwpHostNoticesTest, TheViewsNoticesReachTheHost) {
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<int32_t> notices;
  };
  // Declared outside the steps because their lambdas capture it by reference.
  KwpFrame* picture = nullptr;
  const Step steps[] = {
      {"multi-selection on", [&] { kv().setMultiSelect(true); }, {6}},
      {"on again", [&] { kv().setMultiSelect(true); }, {}},
      {"off", [&] { kv().setMultiSelect(false); }, {5}},
      {"the lasso's own switching",
       [&] {
         m_doc->m_pen.mode = KwpInkContent::kLasso;
         kv().setMultiSelect(true);
         kv().setMultiSelect(false);
         m_doc->m_pen.mode = 0;
       },
       {}},
      {"header editing entered", [&] { kv().setHeaderFooterEditing(1); }, {10}},
      {"on to the footer", [&] { kv().setHeaderFooterEditing(2); }, {}},
      {"its text overflows, twice",
       [&] {
         kv().notifyHeaderFooterEditOnce();
         kv().notifyHeaderFooterEditOnce();
       },
       {13}},
      {"editing left", [&] { kv().setHeaderFooterEditing(0); }, {9}},
      {"an overflow outside editing",
       [&] {
         // Clearing the once-only mark first shows that the silence comes from editing being off,
         // not from the notice already sent.
         kv().clearHeaderFooterNotice();
         kv().notifyHeaderFooterEditOnce();
       },
       {}},
      {"find-all dropped",
       [&] {
         m_env->setPendingInput(new KwpFindAllReplace());
         m_env->dropPendingInput();
         m_env->dropPendingInput();
       },
       {15}},
      {"crop mode on",
       [&] {
         picture = shape(KrRect(1500, 1500, 4500, 3000));
         m_doc->m_selFrames.append(picture);
         // A failed assertion leaves only this lambda; the loop still compares the notices.
         ASSERT_TRUE(kv().setCropMode(true));
       },
       {8}},
      {"crop mode off", [&] { ASSERT_TRUE(kv().setCropMode(false)); }, {7}},
      {"a lasso over eleven objects",
       [&] {
         m_doc->m_selFrames.clear(false);
         // At 15 twips a pixel the squares start at x 100, 120 and so on to 300, at y 600. The
         // crop step's picture ends at y 200, above the stroke, so it cannot add to the count.
         for (int i = 0; i < 11; ++i)
           shape(KrRect((100 + 20 * i) * 15, 600 * 15, (110 + 20 * i) * 15, 610 * 15));
         lasso({{80, 580}, {340, 580}, {340, 630}, {80, 630}, {80, 580}});
         EXPECT_EQ(m_doc->m_selFrames.getCount(), 10);
       },
       {1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    g_notices.clear();
    s.run();
    EXPECT_EQ(g_notices, s.notices);
  }
}

}  // namespace
