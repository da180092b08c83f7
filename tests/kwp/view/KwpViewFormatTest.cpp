// The view's paragraph merge and the character properties it reports for
// the selection.
#include <gtest/gtest.h>

#include "kwp/base/KwpCharProps.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/text/KwpParaProps.h"
#include "tests/kwp/layout/KwpFrameFixture.h"

namespace {

using KwpViewFormatTest = KwpFrameTest;

constexpr uint32_t kSizeBits = 0x4 | 0x8;  // the two sizes of a character

// Direction, alignment and stepped spacing of a merged change.
TEST_F(KwpViewFormatTest, MergeMirrorsAndStepsAsTheChangeAsks) {
  // Each row sets one base paragraph and one change. The mask picks what the merge takes from the
  // change: 0x100000 the direction, 0x1 the alignment, 0x40 the left indent, 0x8 the line spacing.
  // A step of 1 raises the spacing and 2 lowers it, within the limits the rows name.
  struct Case {
    const char* what;
    uint8_t align;         // the paragraph's alignment
    uint8_t lineRule;
    double lineValue;
    uint32_t mask;         // of the change
    uint8_t changeAlign;
    bool changeRtl;
    int32_t step;
    uint8_t wantAlign;
    bool wantRtl;
    double wantValue;
    // The change carries 300 left and 700 right while the base has 0 and 0. A turn of direction
    // takes them swapped, giving 700 and 300. With 0x40 set the left 300 is taken as it stands and
    // the right stays at the base's 0. Without a turn both stay 0.
    int32_t wantLeft, wantRight;  // indents after the merge
  } cases[] = {
      {"centred turns right-to-left", 2, 1, 100, 0x100000, 0, true, 0, 2, true, 100, 700, 300},
      {"left becomes right", 0, 1, 100, 0x100000, 0, true, 0, 1, true, 100, 700, 300},
      {"direction and alignment: neither alignment taken", 0, 1, 100, 0x100001, 2, true, 0, 0, true,
       100, 700, 300},
      {"a set indent keeps both", 0, 1, 100, 0x100040, 0, true, 0, 1, true, 100, 300, 0},
      {"same direction changes nothing", 0, 1, 100, 0x100000, 0, false, 0, 0, false, 100, 0, 0},
      {"percent stops at 600", 0, 1, 600, 0x8, 0, false, 1, 0, false, 600, 0, 0},
      {"percent stops at 10", 0, 1, 10, 0x8, 0, false, 2, 0, false, 10, 0, 0},
      {"fixed steps by 20 without a top", 0, 2, 2000, 0x8, 0, false, 1, 0, false, 2020, 0, 0},
  };
  KwpView* v = &doc()->m_view;
  for (const Case& c : cases) {
    KwpParaProps base;
    // The alignment sits in the low four bits. The 0x40 above them is a marker that shows whether
    // the merge rewrites the whole byte.
    base.align = static_cast<uint8_t>(0x40 | c.align);
    base.lineRule = c.lineRule;
    base.lineValue = c.lineValue;
    const int32_t from = paraProps(base);
    KwpParaChange change;
    change.mask = c.mask;
    change.props.align = c.changeAlign;
    change.props.paraFlags = c.changeRtl ? 1 : 0;
    // Both indents are filled in for every row, even where the mask lacks 0x40, so a merge that
    // copies them when it should not shows up as a nonzero result.
    change.props.leftIndent = 300;
    change.props.rightIndent = 700;
    // The merge takes and returns indexes into the document's paragraph properties, so the result
    // has to be looked up before it can be compared.
    const KwpParaProps& got = doc()->m_paraProps.getAt(v->mergeParaChange(change, from, c.step));
    EXPECT_EQ(got.align & 0x0F, c.wantAlign) << c.what;
    EXPECT_EQ(got.align & 0xF0, 0x40) << c.what << ": the high bits stay";
    EXPECT_EQ((got.paraFlags & 1) != 0, c.wantRtl) << c.what;
    EXPECT_EQ(got.lineValue, c.wantValue) << c.what;
    EXPECT_EQ(got.leftIndent, c.wantLeft) << c.what;
    EXPECT_EQ(got.rightIndent, c.wantRight) << c.what;
  }
  KwpParaChange none;
  none.mask = 0;
  const int32_t plain = paraProps(KwpParaProps());
  EXPECT_EQ(v->mergeParaChange(none, plain, 0), plain) << "an empty change finds its source";
}

// An empty range reports the typing properties, whatever objects the
// document holds selected.
TEST_F(KwpViewFormatTest, EmptyRangeReportsTheTypingProperties) {
  // The selected box holds text of size 480 as a decoy: a query that looked at the objects would
  // not report 333.
  KwpFrame* box = floating(2, KrRect(1000, 1000, 5000, 3000));
  line(box, {{charProps(480), 'x'}});
  KwpLine* l = line(body(), {text('a'), text('b')});
  doc()->m_selFrames.append(box);
  KwpCaret* caret = doc()->m_view.caret;
  ASSERT_NE(caret, nullptr);
  caret->mode = kKwpCaretText;
  // Anchor and caret share one line and one index, which makes the range empty.
  caret->anchorLine = caret->caretLine = l;
  caret->anchorIndex = caret->caretIndex = 2;  // at the line's end: no character
  caret->anchorOffset = caret->caretOffset = 2;
  caret->props.size = caret->props.altSize = 333;
  KwpCharPropsQuery q;
  doc()->m_view.getSelectionCharProps(&q, false);
  EXPECT_EQ(q.props.size, 333);
  caret->mode = kKwpCaretNone;
  caret->anchorLine = caret->caretLine = nullptr;
  doc()->m_selFrames.clear(false);
}

// With objects selected the common attributes are those of all their text
// together: a size that differs between two frames, or between two
// paragraphs of one frame, is not common.
TEST_F(KwpViewFormatTest, ObjectSelectionMaskCoversAllTheText) {
  struct Case {
    const char* what;
    int32_t sizes[2][2];  // per frame, per paragraph; 0: none
    bool sizeCommon;
  } cases[] = {
      {"two frames alike", {{200, 0}, {200, 0}}, true},
      {"two frames of different sizes", {{200, 0}, {240, 0}}, false},
      {"one frame, its second paragraph larger", {{200, 240}, {0, 0}}, false},
  };
  KwpCaret* caret = doc()->m_view.caret;
  ASSERT_NE(caret, nullptr);
  int32_t at = 1000;
  for (const Case& c : cases) {
    doc()->m_selFrames.clear(false);
    for (const auto& sizes : c.sizes) {
      // A first size of 0 means the row has no such frame.
      if (sizes[0] == 0) continue;
      KwpFrame* f = floating(2, KrRect(at, 1000, at + 2000, 3000));
      // The position carries on across rows, leaving 500 twips between frames 2000 wide, so no
      // frame overlaps one from an earlier row.
      at += 2500;
      for (int32_t size : sizes) {
        if (size != 0) line(f, {{charProps(size), 'x'}, {charProps(size), 'y'}});
      }
      doc()->m_selFrames.append(f);
    }
    caret->mode = kKwpCaretObjects;
    KwpCharPropsQuery q;
    // Starting from an empty mask, a bit found afterwards was set by the query.
    q.mask = 0;
    doc()->m_view.getSelectionCharProps(&q, true);
    // The size is reported even when it is not common: 200 and 240 give 200 with the size bits not
    // both set, so a caller must check the mask before trusting the value.
    EXPECT_EQ(q.props.size, c.sizes[0][0]) << c.what << ": the first frame's first character";
    EXPECT_EQ((q.mask & kSizeBits) == kSizeBits, c.sizeCommon) << c.what;
    EXPECT_NE(q.mask & 0x20000, 0u) << c.what << ": the text colour is the same throughout";
  }
  caret->mode = kKwpCaretNone;
  doc()->m_selFrames.clear(false);
}

}  // namespace
