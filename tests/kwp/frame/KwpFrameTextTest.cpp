// A frame's plain text, its paragraph count, the header and footer presets,
// and connectors glued to other frames.
#include <gtest/gtest.h>

#include <string>

#include "kwp/KwpModelFixture.h"
#include "common/text/KrString.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Builds frames from short literal lines and checks their text, paragraph counts, presets,
// connectors and anchors against values worked out by hand. Letters in a literal reserve cells,
// which setCell then turns into object or field cells. An object cell names its frame by id alone,
// and countParagraphs follows that id to a frame in the document's floating list. Frames from
// makeFrame are deleted by the test, while those from floating are left to the document.
class KwpFrameTextTest : public KwpModelTest {
 protected:
  std::string textOfFrame(const KwpFrame* f) {
    KrString s;
    f->getText(&s);
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.at(i).unicode());
    return out;
  }
  // A floating frame of the type with an id, in the document's list.
  KwpFrame* floating(uint8_t type, int32_t id, KrRect rect) {
    KwpFrame* f = makeFrame(type);
    f->setId(id, 0);
    f->m_rect = rect;
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  static void setCell(KwpLine* line, int32_t i, uint16_t code, uint8_t kind, uint8_t flags) {
    line->getAt(i)->set(code, 0, kind, flags);
  }
};

TEST_F(KwpFrameTextTest, TextTurnsParagraphEndsIntoCrLfAndObjectsIntoSpaces) {
  KwpLine* first = makeLine("ab\n", 0, 3);
  KwpLine* second = makeLine("cXd\n", 0, 3);
  // The object yields exactly one space, so the text after it keeps its place: d stays at index 2
  // of its line.
  setCell(second, 1, 77, kKwpCharObject, 0);  // an anchored picture
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {first, second});
  EXPECT_EQ(textOfFrame(box), "ab\r\nc d\r\n");
  KwpFrame* line = makeFrame(kKwpFrameLine);
  EXPECT_EQ(textOfFrame(line), "");
  delete box;
  delete line;
}

TEST_F(KwpFrameTextTest, ParagraphsCountOnlyWhenTheyHoldText) {
  // A paragraph counts when its end mark is reached with something before it. Thus "ab" without an
  // end gives 0, a lone end gives 0, and the empty paragraph between a and b in the last case is
  // passed over, leaving 2. Character 11 also separates text that counts on both sides.
  struct Case {
    const char* text;
    int32_t paragraphs;
  } cases[] = {{"ab\n", 1}, {"\n", 0}, {"a\vb\n", 2}, {"ab", 0}, {"a\n\nb\n", 2}};
  for (const Case& c : cases) {
    std::string t = c.text;
    for (char& ch : t) {
      if (ch == '\v') ch = 11;
    }
    KwpFrame* box = makeFrame(kKwpFrameTextBox, {makeLine(t.c_str())});
    EXPECT_EQ(box->countParagraphs(), c.paragraphs) << c.text;
    delete box;
  }
  KwpFrame* line = makeFrame(kKwpFrameLine);
  EXPECT_EQ(line->countParagraphs(), 0);
  delete line;
}

TEST_F(KwpFrameTextTest, AnchoredTextBoxesAddTheirParagraphs) {
  KwpFrame* inner = floating(kKwpFrameTextBox, 500, KrRect(0, 0, 10, 10));
  inner->linkedText()->append(makeLine("x\ny\n"));
  KwpLine* outer = makeLine("aO\n");
  setCell(outer, 1, 500, kKwpCharObject, 0);
  KwpFrame* body = makeFrame(kKwpFrameTextBox, {outer});
  // One paragraph of outer plus the two of inner, x and y. The id 500 in the cell is the whole
  // link, as inner has no anchor line set.
  EXPECT_EQ(body->countParagraphs(), 3);
  // A frame anchored in itself is not counted twice.
  KwpLine* self = inner->linkedText()->first();
  // Cell 0 now leads from inner back to inner, and following it unchecked would never end. The 2
  // below are inner's own paragraphs.
  setCell(self, 0, 500, kKwpCharObject, 0);
  EXPECT_EQ(inner->countParagraphs(), 2);
  delete body;
}

TEST_F(KwpFrameTextTest, HeaderAndFooterPresets) {
  doc()->m_headerFooterPresets[0] = KrString("Draft copy");
  KwpFrame* header = makeFrame(kKwpFrameHeader, {makeLine("Draft copy")});
  int32_t preset = -1;
  // The return value and the preset are separate answers: text equal to slot 0 gives preset 1, yet
  // the call returns 0. It returns 1 below, where a field cell and its alignment pick the preset.
  EXPECT_EQ(header->getHeaderFooterPreset(&preset), 0);
  EXPECT_EQ(preset, 1);
  delete header;

  struct Case {
    uint8_t align;
    int32_t preset;
  } cases[] = {{0, 3}, {2, 4}, {1, 5}, {3, 0}};
  // Alignments 0, 2 and 1 pick presets 3, 4 and 5. Alignment 3 matches none and writes 0 over the
  // 5 left by the case before.
  for (const Case& c : cases) {
    KwpParaProps para;
    para.align = c.align;
    KwpLine* l = makeLine("P\n");
    l->m_nParaIndex = paraPool().findOrAdd(para);
    setCell(l, 0, 132, kKwpCharField, 0x04);
    KwpFrame* footer = makeFrame(kKwpFrameFooter, {l});
    EXPECT_EQ(footer->getHeaderFooterPreset(&preset), c.preset != 0 ? 1 : 0) << int(c.align);
    EXPECT_EQ(preset, c.preset);
    delete footer;
  }
  KwpFrame* two = makeFrame(kKwpFrameFooter, {makeLine("a\n"), makeLine("b\n")});
  EXPECT_EQ(two->getHeaderFooterPreset(&preset), 0);
  EXPECT_EQ(preset, 0);
  delete two;
}

// Places a picture and a line so that they touch: the picture's top midpoint is ((1000 + 3000) /
// 2, 1000), which is where the line ends. Pointer state 7 is set first because glue refuses in
// state 0.
class KwpConnectorTest : public KwpFrameTextTest {
 protected:
  void SetUp() override {
    KwpFrameTextTest::SetUp();
    doc()->m_view.pointerState = 7;
    m_box = floating(kKwpFramePicture, 10, KrRect(1000, 1000, 3000, 2000));
    m_line = floating(kKwpFrameLine, 20, KrRect(0, 0, 2000, 1000));
    static_cast<KwpLineShape*>(KrDrawShape::ofFrame(m_line))->setPoints(KrPoint(0, 0),
                                                                        KrPoint(2000, 1000));
  }
  KwpFrame* m_box = nullptr;
  KwpFrame* m_line = nullptr;
};

TEST_F(KwpConnectorTest, SitesAreTheSideMidpointsMirroredAndTurned) {
  KrPoint s[4];
  ASSERT_EQ(m_box->getOwnConnectionSites(s), 4);
  EXPECT_EQ(s[0].x, 2000);
  EXPECT_EQ(s[0].y, 1000);
  EXPECT_EQ(s[3].x, 1000);
  EXPECT_EQ(s[3].y, 1500);
  KwpFrame* box = makeFrame(kKwpFrameTextBox);
  EXPECT_EQ(box->getOwnConnectionSites(s), 0);
  delete box;
}

TEST_F(KwpConnectorTest, GlueHoldsWithin300AndDropsBeyond) {
  // The line's end (2000, 1000) sits on the box's top site.
  ASSERT_EQ(m_line->glue(m_box, 0, false), 1);
  EXPECT_EQ(m_box->m_connectors.count(), 1u);
  EXPECT_TRUE(m_line->isEndGlued());
  EXPECT_EQ(m_line->glue(m_box, 0, false), 1);  // again: nothing added
  EXPECT_EQ(m_box->m_connectors.count(), 1u);
  m_box->m_rect = KrRect(1300, 1000, 3300, 2000);  // site moves 300
  EXPECT_TRUE(m_line->isEndGlued());
  m_box->m_rect = KrRect(1302, 1000, 3302, 2000);  // 301
  // The top site is now at x (1302 + 3302) / 2 = 2302, too far from the line's end at 2000, while
  // 2300 still held. This call is more than a query: it drops the glue on both sides, and the two
  // checks below depend on it.
  EXPECT_FALSE(m_line->isEndGlued());
  EXPECT_EQ(m_box->m_connectors.count(), 0u);
  EXPECT_EQ(m_line->m_connectorEnd.frameId, -1);
}

TEST_F(KwpConnectorTest, GlueNeedsTheConnectorModeAndARealTarget) {
  doc()->m_view.pointerState = 0;
  EXPECT_EQ(m_line->glue(m_box, 0, true), 0);
  doc()->m_view.pointerState = 7;
  KwpFrame* other = floating(kKwpFrameLine, 30, KrRect(0, 0, 10, 10));
  EXPECT_EQ(m_line->glue(other, 0, true), 0);  // lines are no targets
  EXPECT_EQ(m_line->glue(nullptr, 0, true), 0);
  EXPECT_FALSE(m_line->isStartGlued());
}

TEST_F(KwpConnectorTest, UnglueAllReleasesEveryConnectorOfAFrame) {
  KwpFrame* second = floating(kKwpFrameLine, 21, KrRect(0, 0, 1000, 1000));
  ASSERT_EQ(m_line->glue(m_box, 0, false), 1);
  ASSERT_EQ(second->glue(m_box, 3, true), 1);
  EXPECT_EQ(m_box->m_connectors.count(), 2u);
  KwpObjRing ring;
  m_box->collectConnectors(&ring);
  EXPECT_EQ(ring.getCount(), 2);
  ring.clear(false);
  // Called on the target, this also clears the connectors' own records, whether they were glued by
  // their start or their end.
  m_box->unglueAll();
  EXPECT_EQ(m_box->m_connectors.count(), 0u);
  EXPECT_EQ(m_line->m_connectorEnd.frameId, -1);
  EXPECT_EQ(second->m_connectorStart.frameId, -1);
  EXPECT_FALSE(m_line->isEndGlued());
}

}  // namespace

namespace {

class KwpFrameAnchorTest : public KwpFrameTextTest {
 protected:
  // The ids of the object cells of a line, with '.' for other cells.
  static std::string cellsOf(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      s += c->getKind() == kKwpCharObject ? std::to_string(c->code) : ".";
    }
    return s;
  }
};

TEST_F(KwpFrameAnchorTest, MovingAnAnchorKeepsTheOtherAnchorsConsistent) {
  KwpPage* page = new KwpPage(nullptr);
  KwpFrame* a = floating(kKwpFramePicture, 7, KrRect(0, 0, 10, 10));
  KwpFrame* b = floating(kKwpFramePicture, 8, KrRect(0, 0, 10, 10));
  a->m_pPage = b->m_pPage = page;
  KwpLine* l = makeLine("xyz");
  ASSERT_EQ(a->moveAnchor(l, 1), 1);
  ASSERT_EQ(b->moveAnchor(l, 3), 1);
  EXPECT_EQ(cellsOf(l), ".7.8.");
  EXPECT_EQ(a->m_nAnchorIndex, 1);
  EXPECT_EQ(b->m_nAnchorIndex, 3);
  EXPECT_EQ(a->moveAnchor(l, 1), 1);  // already there
  // The index counts cells after the old one is taken out: without 7 the line is x y 8 z, and 4 is
  // its end. Frame 8 slides from index 3 to 2, so its stored index has to follow.
  ASSERT_EQ(a->moveAnchor(l, 4), 1);  // later in the same line
  EXPECT_EQ(cellsOf(l), "..8.7");
  EXPECT_EQ(b->m_nAnchorIndex, 2);
  EXPECT_EQ(l->getAt(b->m_nAnchorIndex)->code, 8);
  EXPECT_EQ(l->getAt(a->m_nAnchorIndex)->code, 7);
  ASSERT_EQ(a->moveAnchor(l, 0), 1);  // before the other one
  EXPECT_EQ(cellsOf(l), "7..8.");
  EXPECT_EQ(l->getAt(b->m_nAnchorIndex)->code, 8);
  b->releaseAnchor();
  EXPECT_EQ(cellsOf(l), "7...");
  EXPECT_EQ(b->m_pAnchorLine, nullptr);
  b->releaseAnchor();  // nothing left to release
  // A result of 0 does not mean that nothing changed: the new place is refused, but the old cell
  // is gone.
  EXPECT_EQ(a->moveAnchor(l, 99), 0);  // past the line: refused, released
  EXPECT_EQ(cellsOf(l), "...");
  // Both frames stay in the document's list, so they must not keep pointing at the page deleted
  // here.
  a->m_pPage = b->m_pPage = nullptr;
  delete l;
  delete page;
}

TEST_F(KwpFrameAnchorTest, AStaleIndexNeverRemovesAnotherFramesCell) {
  KwpFrame* a = floating(kKwpFramePicture, 7, KrRect(0, 0, 10, 10));
  KwpLine* l = makeLine("x");
  l->getAt(0)->set(9, 0, kKwpCharObject, 0);  // some other frame's cell
  a->m_pAnchorLine = l;
  a->m_nAnchorIndex = 0;
  // The stored index leads to a cell with id 9, not 7, so the cell must stay.
  a->releaseAnchor();
  EXPECT_EQ(cellsOf(l), "9");
  a->m_pAnchorLine = nullptr;
  delete l;
}

}  // namespace
