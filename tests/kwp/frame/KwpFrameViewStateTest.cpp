// The view's marks on frames: each mark stores its bit and repaints the
// frame's page; pressed frames show lightened colours until restored.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/KwpModelFixture.h"
#include "common/geometry/KrHsl.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "image/KrDib.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"

namespace {

// Drives the frame's view marks, pressed colours, ink mode and text editing, and reads the results
// back from the raw fields. Each test gets a page and a text box pointing to it. An image cached
// on the page serves as the probe, since a repaint drops it and a quiet change leaves it. The text
// editing tests install a KwpNeighbours subclass that answers the frame's questions about its
// shape and logs its calls. That object lives on the test's stack, so the tests take it out again
// with install(nullptr).
class KwpFrameViewStateTest : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    doc()->m_nViewKind = 1;
    m_page = new KwpPage(&doc()->m_pages);
    m_frame = makeFrame(kKwpFrameTextBox);
    m_frame->m_pPage = m_page;
  }
  void TearDown() override {
    // The frame points at the page, so it goes first and never holds a pointer to a deleted page.
    delete m_frame;
    delete m_page;
    KwpModelTest::TearDown();
  }
  // Gives the page a cached image; answers whether it still has one.
  void cacheImage() { m_page->setCachedImage(KrDibNew()); }
  bool hasCachedImage() const { return m_page->cachedImage() != nullptr; }

  KwpPage* m_page = nullptr;
  KwpFrame* m_frame = nullptr;
};

TEST_F(KwpFrameViewStateTest, SettersStoreTheirBitAndRepaintThePage) {
  struct Case {
    const char* name;
    void (*set)(KwpFrame*, bool);
    // Bits 3 to 7 lie in m_nViewState, but bit 8 no longer fits that byte and is bit 0 of
    // m_nFlags5, so each case names its own byte.
    uint8_t KwpFrame::*field;
    uint8_t bit;
  } cases[] = {
      {"bit 3", [](KwpFrame* f, bool on) { f->setViewBit3(on, false); }, &KwpFrame::m_nViewState, 0x08},
      {"bit 4", [](KwpFrame* f, bool on) { f->setViewBit4(on, false); }, &KwpFrame::m_nViewState, 0x10},
      {"bit 5", [](KwpFrame* f, bool on) { f->setViewBit5(on); }, &KwpFrame::m_nViewState, 0x20},
      {"highlight", [](KwpFrame* f, bool on) { f->setHighlight(on); }, &KwpFrame::m_nViewState, 0x40},
      {"bit 7", [](KwpFrame* f, bool on) { f->setViewBit7(on); }, &KwpFrame::m_nViewState, 0x80},
      {"bit 8", [](KwpFrame* f, bool on) { f->setViewBit8(on); }, &KwpFrame::m_nFlags5, 0x01},
  };
  for (const Case& c : cases) {
    m_frame->m_nViewState = 0;
    m_frame->m_nFlags5 = 0;
    // Planted anew for each case, because the case before has dropped it.
    cacheImage();
    c.set(m_frame, true);
    EXPECT_EQ(m_frame->*c.field & c.bit, c.bit) << c.name;
    EXPECT_FALSE(hasCachedImage()) << c.name;
    EXPECT_TRUE(m_page->isChanged()) << c.name;
    c.set(m_frame, false);
    EXPECT_EQ(m_frame->*c.field & c.bit, 0) << c.name;
  }
}

TEST_F(KwpFrameViewStateTest, QuietMarksLeaveThePageAlone) {
  cacheImage();
  m_frame->setViewBit3(true, true);
  EXPECT_EQ(m_frame->m_nViewState & 0x08, 0x08);
  EXPECT_TRUE(hasCachedImage());
  // The bit is already set from the quiet call, and the image still goes: the repaint depends on
  // the second argument, not on the value changing.
  m_frame->setViewBit3(true, false);
  EXPECT_FALSE(hasCachedImage());
}

TEST_F(KwpFrameViewStateTest, HighlightOffKeepsFlags5Bit4) {
  m_frame->setHighlight(true);
  EXPECT_EQ(m_frame->m_nFlags5 & 0x10, 0x10);
  // Turning the highlight on sets two bits, but turning it off clears just 0x40 in m_nViewState.
  m_frame->setHighlight(false);
  EXPECT_EQ(m_frame->m_nViewState & 0x40, 0);
  EXPECT_EQ(m_frame->m_nFlags5 & 0x10, 0x10);
}

TEST_F(KwpFrameViewStateTest, OtherViewKindsIgnoreBitsFourToEight) {
  // In this view kind the setters for bits 4 to 8 return without storing anything, so no stale
  // mark can show up after a change of view.
  doc()->m_nViewKind = 2;
  m_frame->m_nViewState = 0;
  m_frame->m_nFlags5 = 0;
  m_frame->setViewBit4(true, false);
  m_frame->setViewBit5(true);
  m_frame->setHighlight(true);
  m_frame->setViewBit7(true);
  m_frame->setViewBit8(true);
  EXPECT_EQ(m_frame->m_nViewState, 0);
  EXPECT_EQ(m_frame->m_nFlags5, 0);
  m_frame->setViewBit3(true, true);  // bit 3 holds in every view
  EXPECT_EQ(m_frame->m_nViewState, 0x08);
}

TEST_F(KwpFrameViewStateTest, AFrameWithoutPageOnlyKeepsTheBit) {
  m_frame->m_pPage = nullptr;
  m_frame->setViewBit5(true);
  EXPECT_EQ(m_frame->m_nViewState & 0x20, 0x20);
}

TEST_F(KwpFrameViewStateTest, PresentationTextMark) {
  struct Case {
    uint8_t viewKind, type, state;
    int32_t result;
  } cases[] = {{3, 3, 0x04, 1}, {3, 3, 0x06, 0}, {3, 3, 0x00, 0}, {1, 3, 0x04, 0}, {3, 2, 0x04, 0}};
  // The mark needs view kind 3, type 3, and a state with 0x04 set and 0x02 clear, which is why
  // 0x06 fails. Success sets 0x10 in m_nFlags1 and clears 0x10 in m_nFlags3; a refusal leaves both
  // as they were.
  for (const Case& c : cases) {
    doc()->m_nViewKind = c.viewKind;
    m_frame->m_nType = c.type;
    m_frame->m_nViewState = c.state;
    m_frame->m_nFlags3 = 0x10;
    m_frame->m_nFlags1 = 0;
    EXPECT_EQ(m_frame->markPresentationText(doc()), c.result);
    EXPECT_EQ(m_frame->m_nFlags1 & 0x10, c.result ? 0x10 : 0);
    EXPECT_EQ(m_frame->m_nFlags3 & 0x10, c.result ? 0 : 0x10);
  }
  // The last case leaves type 2 on a frame made as a text box, so the type is put back before
  // TearDown deletes it.
  m_frame->m_nType = kKwpFrameTextBox;
}

TEST_F(KwpFrameViewStateTest, PressedColoursAreSavedOnceAndRestored) {
  m_frame->setShapeFormat(KwpLinkCreateShapeFormat(&m_frame->m_rect));
  KrShapeFormat* f = m_frame->getShapeFormat();
  ASSERT_NE(f, nullptr);
  f->m_line.m_crColor = 0x000080;
  f->m_fill.reset(kFillSolid);
  f->m_fill.m_crColor = 0x404040;
  m_frame->lightenColours();
  const uint32_t lightLine = f->m_line.m_crColor, lightFill = f->m_fill.m_crColor;
  EXPECT_EQ(lightLine, KrLightenHalfway(0x000080));
  EXPECT_EQ(lightFill, KrLightenHalfway(0x404040));
  EXPECT_GT(KrRgbToHsl(lightFill).l, KrRgbToHsl(0x404040).l);
  // The colours saved by the first call block the second. Otherwise the lightened values would be
  // saved as the originals, and restoring could not bring 0x000080 and 0x404040 back.
  m_frame->lightenColours();  // nothing saved twice, nothing lightened twice
  EXPECT_EQ(f->m_line.m_crColor, lightLine);
  m_frame->restoreColours();
  EXPECT_EQ(f->m_line.m_crColor, 0x000080u);
  EXPECT_EQ(f->m_fill.m_crColor, 0x404040u);
  // A slot of -1 means nothing is saved, which lets the next press lighten the colours again.
  EXPECT_EQ(m_frame->m_savedColours[0], -1);
  EXPECT_EQ(m_frame->m_savedColours[1], -1);

  // An outline without fill comes back too.
  f->m_fill.reset(kFillNone);
  m_frame->lightenColours();
  EXPECT_NE(f->m_line.m_crColor, 0x000080u);
  m_frame->restoreColours();
  EXPECT_EQ(f->m_line.m_crColor, 0x000080u);
  EXPECT_EQ(f->m_fill.m_nType, kFillNone);
}

TEST_F(KwpFrameViewStateTest, InkModeReachesEveryGroupMember) {
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  KwpFrame* inner = makeFrame(kKwpFrameGroup);
  KwpFrame* a = makeFrame(kKwpFrameInk);
  KwpFrame* b = makeFrame(kKwpFrameInk);
  inner->memberList()->insertAfter(nullptr, b);
  group->memberList()->insertAfter(nullptr, a);
  group->memberList()->insertAfter(nullptr, inner);
  // The mode goes down through nested groups, from group to inner to b. A frame that is no group,
  // like m_frame below, just takes it itself.
  group->setInkMode(2);
  EXPECT_EQ(a->m_layoutFlags[0], 2);
  EXPECT_EQ(b->m_layoutFlags[0], 2);
  m_frame->setInkMode(1);
  EXPECT_EQ(m_frame->m_layoutFlags[0], 1);
  delete group;
}

// Entering and leaving a frame's text: text effects take their edit mode,
// warped text shows unwarped while edited; the cached drawing goes only
// when the look changes.
class TextEditNeighbours : public KwpNeighbours {
 public:
  bool hasShapeFormat(const KwpFrame*) override { return format; }
  bool shapeHasTextEffect(const KwpFrame*) override { return effect; }
  // Logs each call in order, and returns the answer set by the test, which the frame uses to
  // decide whether its cached drawing must go.
  int32_t shapeTextEdit(KwpFrame*, bool editing) override {
    edits.push_back(editing);
    return editAnswer;
  }
  bool shapeTextWarped(const KwpFrame*) override { return warped; }
  // Returns the state before the call, so the frame can tell whether the look really changed.
  bool setShapeWarpDisplay(KwpFrame*, bool shown) override {
    const bool was = display;
    display = shown;
    return was;
  }
  bool format = true, effect = false, warped = false, display = true;
  int32_t editAnswer = 0;
  std::vector<bool> edits;
};

// Counts the requests to drop the cached drawing instead of carrying them out.
struct CountingFrame : KwpFrame {
  void releaseCache(int32_t, int32_t) override { ++releases; }
  int32_t releases = 0;
};

// On entering, a text effect is told through shapeTextEdit, and the cache goes if the answer is 0.
// Without an effect, warped text is switched to plain display, and the cache goes if it was shown
// warped until then. A frame without a shape format does nothing at all.
TEST_F(KwpFrameViewStateTest, EditingTextOfEffectsAndWarpedShapes) {
  struct Case {
    const char* name;
    bool format, effect, warped, displayBefore;
    int32_t editAnswer;
    bool editing;
    int32_t releases;
    bool displayAfter;
    size_t edits;
  };
  // On leaving, shapeTextEdit is called even for plain text, hence one edit in each such row. The
  // answer works the other way round here: 1 drops the cache and 0 keeps it. In "warped leaves"
  // the answer is 0, and the release comes from the display going back from false to true.
  const Case cases[] = {
      {"effect enters", true, true, false, true, 0, true, 1, true, 1},
      {"effect handles it", true, true, false, true, 1, true, 0, true, 1},
      {"warped enters", true, false, true, true, 0, true, 1, false, 0},
      {"warped already plain", true, false, true, false, 0, true, 0, false, 0},
      {"plain text enters", true, false, false, true, 0, true, 0, true, 0},
      {"warped leaves", true, false, true, false, 0, false, 1, true, 1},
      {"effect leaves, handled", true, true, false, true, 1, false, 1, true, 1},
      {"plain text leaves", true, false, false, true, 0, false, 0, true, 1},
      {"no shape format", false, true, true, true, 0, true, 0, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TextEditNeighbours n;
    n.format = k.format;
    n.effect = k.effect;
    n.warped = k.warped;
    n.display = k.displayBefore;
    n.editAnswer = k.editAnswer;
    KwpNeighbours::install(&n);
    CountingFrame f;
    f.setTextEditing(k.editing);
    // Taken out before the checks, so that nothing later, the destructor of f included, can reach
    // n.
    KwpNeighbours::install(nullptr);
    EXPECT_EQ(f.releases, k.releases);
    EXPECT_EQ(n.display, k.displayAfter);
    EXPECT_EQ(n.edits.size(), k.edits);
  }
}

}  // namespace

namespace {

// In presentation-like documents the caret tells the frame whose text it
// enters and the one it leaves; a destroyed frame is forgotten.
TEST_F(KwpFrameViewStateTest, TheCaretMarksTheFrameWhoseTextItEdits) {
  TextEditNeighbours n;
  n.effect = true;
  KwpNeighbours::install(&n);
  // Document type 20 makes the caret report to frames; with type 0, near the end of the test, it
  // reports nothing.
  doc()->m_nDocType = 20;
  KwpLine* a = makeLine("ab");
  KwpLine* b = makeLine("cd");
  KwpFrame* first = makeFrame(kKwpFrameTextBox, {a});
  KwpFrame* second = makeFrame(kKwpFrameTextBox, {b});
  KwpCaret& caret = doc()->m_caret;

  caret.setLine(a, 1, kKwpCaretText, false, false);
  EXPECT_EQ(caret.highlightedFrame, first);
  EXPECT_EQ(n.edits, (std::vector<bool>{true}));
  caret.setLine(a, 2, kKwpCaretText, false, false);  // same frame: no news
  EXPECT_EQ(n.edits.size(), 1u);
  caret.setLine(b, 0, kKwpCaretText, false, false);
  EXPECT_EQ(caret.highlightedFrame, second);
  // The old frame is left before the new one is entered, so false comes ahead of the second true.
  EXPECT_EQ(n.edits, (std::vector<bool>{true, false, true}));
  caret.setMode(kKwpCaretNone);
  EXPECT_EQ(caret.highlightedFrame, nullptr);
  EXPECT_EQ(n.edits.size(), 4u);
  EXPECT_FALSE(n.edits.back());

  caret.setLine(a, 0, kKwpCaretText, false, false);
  ASSERT_EQ(caret.highlightedFrame, first);
  // The caret still stands in this frame. Deleting it has to clear both caret pointers, or the
  // next setLine would tell a deleted frame that its text is left.
  delete first;
  EXPECT_EQ(caret.highlightedFrame, nullptr);
  EXPECT_EQ(caret.frame, nullptr);
  caret.setLine(b, 0, kKwpCaretText, false, false);  // nothing left to unmark
  EXPECT_EQ(caret.highlightedFrame, second);

  // Locked documents and other kinds mark nothing.
  caret.reset();
  // Cleared after the reset, so that a leave reported by the reset itself is not taken for one
  // from setLine.
  n.edits.clear();
  doc()->m_nDocType = 0;
  caret.setLine(b, 0, kKwpCaretText, false, false);
  EXPECT_TRUE(n.edits.empty());
  // Takes the caret out of line b before the frame holding that line is deleted.
  caret.reset();
  delete second;
  KwpNeighbours::install(nullptr);
}

}  // namespace
