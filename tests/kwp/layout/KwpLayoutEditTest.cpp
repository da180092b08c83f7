// Range editing (cut, delete with marks, notes and objects), clones for
// paste, the right-to-left caret at a paragraph start, common character
// properties of a selection and date-field text under an injected clock.
#include <cstring>
#include <string>

#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/layout/OleLinkRecord.h"
#include "kwp/layout/OleObjectRecord.h"
#include "image/KrDib.h"
#include "common/context/KrHeap.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "image/PictureCache.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "platform/BTime.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

class KwpLayoutEditTest : public KwpLayoutTest {
 protected:
  // A one-line paragraph from a spec string: lower-case letters are text,
  // '[' / ']' a hyperlink start / end with code 7, 'F<n>' a footnote
  // reference n, 'O' the anchor of a new floating frame, 'R' a
  // right-to-left marker; a paragraph mark ends it.
  KwpLine* line(const std::string& spec) {
    KwpLine* l = paragraph(body(), u"", 0, 0, false);
    KwpItemList* cells = l->cells();
    auto add = [&](uint16_t prop, uint16_t code) {
      const uint32_t n = cells->count();
      cells->resize((n + 1) * sizeof(KwpChar));
      cells->elementAt(n)->propIndex = prop;
      cells->elementAt(n)->code = code;
    };
    for (size_t i = 0; i < spec.size(); ++i) {
      const char c = spec[i];
      if (c == '[') {
        add(charProps(200, kKwpCharHyperlink, 1), 7);
      } else if (c == ']') {
        add(charProps(200, kKwpCharHyperlink, 2), 7);
      } else if (c == 'F') {
        add(charProps(200, kKwpCharMark, 1), static_cast<uint16_t>(spec[++i] - '0'));
      } else if (c == 'O') {
        KwpFrame* f = new KwpFrame();
        f->m_nType = kKwpFrameRect;
        f->setId(doc()->issueFrameId(), 0);
        doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
        add(charProps(200, kKwpCharObject, 0), static_cast<uint16_t>(f->m_nId));
      } else if (c == 'R') {
        add(charProps(200, kKwpCharText, 8), 0x05D0);
      } else {
        add(0, static_cast<uint16_t>(c));
      }
    }
    add(0, 10);
    return l;
  }

  static std::string text(KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      switch (c->getKind()) {
        case kKwpCharHyperlink:
          s += (c->getFlags() & 1) != 0 ? '[' : ']';
          break;
        case kKwpCharMark:
          s += 'F';
          s += static_cast<char>('0' + c->code);
          break;
        case kKwpCharObject:
          s += 'O';
          break;
        default:
          s += c->code == 10 ? '|' : c->getFlags() == 8 ? 'R' : static_cast<char>(c->code);
      }
    }
    return s;
  }
  std::string bodyText() {
    std::string s;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) s += text(l) + "/";
    return s;
  }
};

TEST_F(KwpLayoutEditTest, CutRangeMovesWholeLinesAndCopiesTheEnds) {
  struct Case {
    int32_t firstLine, from, lastLine, to;
    const char* left;  // the body afterwards
    const char* cut;   // the lines handed out
  } cases[] = {
      {0, 1, 0, 3, "ad|/efg|/hij|/", "bc/"},
      {0, 1, 2, 1, "a/ij|/", "bcd|/efg|/h/"},
      {0, 0, 1, 4, "/hij|/", "abcd|/efg|/"},
      {1, 3, 2, 0, "abcd|/efg/hij|/", "|/"},
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* l[3] = {line("abcd"), line("efg"), line("hij")};
    KwpLinkedText cut;
    ASSERT_EQ(KwpLayout::cutRange(l[c.firstLine], l[c.lastLine], c.from, c.to, &cut), 1);
    std::string cutText;
    for (KwpLine* x = cut.first(); x != nullptr; x = cut.nextInList(x)) {
      cutText += text(x) + "/";
      EXPECT_TRUE(x->needsLayout());
    }
    EXPECT_EQ(bodyText(), c.left) << c.firstLine << ":" << c.from << "-" << c.lastLine << ":" << c.to;
    EXPECT_EQ(cutText, c.cut);
  }
  // Taking a paragraph mark takes the line's last-line bit with it.
  clearFrame(body());
  KwpLine* a = line("ab");
  KwpLinkedText cut;
  ASSERT_EQ(KwpLayout::cutRange(a, a, 1, 3, &cut), 1);
  EXPECT_FALSE(a->isParaEnd());
  EXPECT_TRUE(cut.first()->isParaEnd());
}

TEST_F(KwpLayoutEditTest, CutRangeRefusesBadRangesWithoutChangingText) {
  KwpLine* a = line("abc");
  KwpLine* b = line("de");
  KwpLinkedText cut;
  EXPECT_EQ(KwpLayout::cutRange(b, a, 0, 1, &cut), 0);  // last before first
  EXPECT_EQ(KwpLayout::cutRange(a, a, 2, 1, &cut), 0);
  EXPECT_EQ(KwpLayout::cutRange(a, b, 0, 9, &cut), 0);
  EXPECT_EQ(KwpLayout::cutRange(a, a, -1, 1, &cut), 0);
  EXPECT_EQ(cut.first(), nullptr);
  EXPECT_EQ(bodyText(), "abc|/de|/");
}

TEST_F(KwpLayoutEditTest, DeleteRangeHandlesMarksNotesAndObjects) {
  struct Case {
    const char* spec;
    int32_t from, to;
    const char* after;
  } cases[] = {
      // A whole hyperlink goes; half of one leaves its mark where the text was.
      {"a[bc]d", 1, 5, "ad|/"},
      {"a[bc]d", 0, 3, "[c]d|/"},
      {"a[bc]d", 3, 6, "a[b]|/"},
      // Footnote 3 of 5 removed: the later ones become 3 and 4.
      {"aF1bF2cF3dF4eF5", 5, 7, "aF1bF2cF3eF4|/"},
      {"aF1bF2", 0, 4, "|/"},
      // An anchored object leaves with its frame.
      {"aOb", 1, 2, "ab|/"},
  };
  for (const Case& c : cases) {
    clearFrame(body());
    doc()->m_floatFrames.clear();
    KwpLine* l = line(c.spec);
    const int32_t frames = doc()->m_floatFrames.getCount();
    doc()->m_caret.setLine(l, c.to, kKwpCaretInsert, false, false);
    ASSERT_EQ(KwpLayout::deleteRange(doc(), l, l, c.from, c.to, false), 1) << c.spec;
    EXPECT_EQ(bodyText(), c.after) << c.spec;
    EXPECT_EQ(doc()->m_caret.caretLine, l);
    EXPECT_EQ(doc()->m_caret.caretOffset, c.from);
    if (std::string(c.spec).find('O') != std::string::npos) {
      EXPECT_EQ(doc()->m_floatFrames.getCount(), frames - 1);
    }
    EXPECT_TRUE(doc()->isModified());
  }
}

TEST_F(KwpLayoutEditTest, DeleteRangeAcrossLinesRenumbersFollowingNotes) {
  KwpLine* a = line("aF1b");
  KwpLine* b = line("cF2d");
  line("eF3");
  doc()->m_caret.setLine(b, 1, kKwpCaretInsert, false, false);
  doc()->m_caret.anchorLine = b;
  doc()->m_caret.anchorOffset = 4;  // after the cut part: keeps its place
  ASSERT_EQ(KwpLayout::deleteRange(doc(), a, b, 1, 3, false), 1);
  EXPECT_EQ(doc()->m_caret.anchorLine, b);
  EXPECT_EQ(doc()->m_caret.anchorOffset, 1);
  EXPECT_EQ(bodyText(), "a/|/eF1|/");
  EXPECT_EQ(doc()->m_caret.caretLine, a);
  EXPECT_EQ(KwpLayout::deleteRange(doc(), a, a, 1, 1, false), 0);
}

TEST_F(KwpLayoutEditTest, RemoveAnchorCharDropsTheFrameAndTheCaret) {
  KwpLine* l = line("aOb");
  const int32_t id = l->getAt(1)->code;
  doc()->m_caret.setLine(l, 2, kKwpCaretInsert, false, false);
  EXPECT_EQ(KwpLayout::removeAnchorChar(doc(), l, 0, 0), 0);  // not an anchor
  ASSERT_EQ(KwpLayout::removeAnchorChar(doc(), l, 1, 0), 1);
  EXPECT_EQ(text(l), "ab|");
  EXPECT_EQ(doc()->m_floatFrames.findById(id), nullptr);
  EXPECT_EQ(doc()->m_caret.mode, kKwpCaretNone);
}

TEST_F(KwpLayoutEditTest, ClonesCopyTextAndGiveAnchorsNewFrames) {
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 2000, 1000));
  paragraph(box, u"x");
  KwpLine* l = paragraph(box, u"", 0, 0, false);
  {
    KwpLine* src = line("a[b]O");
    l->setCells(new KwpItemList());
    KwpLayout::appendCells(l->cells(), src->cells());
  }
  const int32_t oldId = l->getAt(4)->code;
  const int32_t before = doc()->m_floatFrames.getCount();
  struct Case {
    bool keepMarks;
    const char* text;
  } cases[] = {{false, "x|/abO|/"}, {true, "x|/a[b]O|/"}};
  for (const Case& c : cases) {
    KwpCloneContext ctx;
    ctx.keepRangeMarks = c.keepMarks;
    KwpFrame* copy = KwpLayout::cloneFrame(doc(), box, &ctx);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->linkedText(), box->linkedText());
    std::string s;
    KwpLinkedText* list = copy->linkedText();
    for (KwpLine* x = list->first(); x != nullptr; x = list->nextInList(x)) s += text(x) + "/";
    EXPECT_EQ(s, c.text);
    KwpLine* last = list->last();
    const int32_t newId = last->getLast()->code == 10 ? last->getAt(last->getCount() - 2)->code
                                                      : last->getLast()->code;
    EXPECT_NE(newId, oldId);
    EXPECT_NE(doc()->m_floatFrames.findById(newId), nullptr);
    delete copy;
  }
  EXPECT_EQ(doc()->m_floatFrames.getCount(), before + 2);
  // The source is untouched.
  EXPECT_EQ(text(l), "a[b]O|");
  // A table frame without its table has nothing to copy: no clone rather
  // than a shared one.
  KwpFrame table;
  table.m_nType = kKwpFrameTable;
  EXPECT_EQ(KwpLayout::cloneFrame(doc(), &table, nullptr), nullptr);
}

// A pasted embedded object gets a record of its own, copied by the record's
// class: an object and a link keep their fields; a record of a kind that is
// not copied leaves the copy its frame (and preview) without the source's
// record.
TEST_F(KwpLayoutEditTest, ClonesOfEmbeddedObjectsOwnACopyOfTheirRecord) {
  struct Case {
    const char* name;
    OleObject* record;
    bool copied;
  } cases[] = {
      {"object", new OleObjectRecord(1, 2, new KrString("Obj"), 11, 12), true},
      {"link", new OleLinkRecord(3, 4, KrString("file:x.xls"), 2, new KrString("L"), 5), true},
      {"kind not copied", new OleObjectRecord(9, 2, new KrString("X"), 1, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame object;
    object.m_nType = kKwpFrameEmbedded;
    object.m_rect = KrRect(100, 200, 1100, 900);
    object.setContent(static_cast<KwpObject*>(c.record));
    KwpFrame* copy = KwpLayout::cloneFrame(doc(), &object, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nType, kKwpFrameEmbedded);
    EXPECT_EQ(copy->m_rect, object.m_rect);
    EXPECT_NE(copy->content(), object.content());
    if (c.copied) {
      ASSERT_NE(copy->content(), nullptr);
      const OleObject* mine = static_cast<const OleObject*>(static_cast<KwpObject*>(copy->content()));
      EXPECT_EQ(mine->recordClass(), c.record->recordClass());
      EXPECT_EQ(mine->kind(), c.record->kind());
      ASSERT_NE(mine->name(), nullptr);
      EXPECT_STREQ(mine->name()->latin1(), c.record->name()->latin1());
    } else {
      EXPECT_EQ(copy->content(), nullptr);
    }
    delete copy;
    // The source keeps its own record.
    EXPECT_EQ(object.content(), static_cast<KwpObject*>(c.record));
  }
}

// A cloned picture frame is one more holder of its picture in the
// document's picture cache, and a context with a picture list learns the
// picture; a frame without a picture changes neither.
TEST_F(KwpLayoutEditTest, ClonesOfPictureFramesHoldTheirPicture) {
  KrDib* image = new KrDib();
  ASSERT_TRUE(image->create(2, 2, 32));
  const uint32_t id = doc()->m_pictures.get(image, 1, 0, 1, nullptr);
  ASSERT_NE(id, 0u);
  PictureCacheEntry* entry = doc()->m_pictures.find(id);
  ASSERT_NE(entry, nullptr);
  struct Case {
    const char* name;
    bool picture;
    bool withList;
  } cases[] = {{"picture, list", true, true}, {"picture, no context", true, false}, {"no picture", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KwpFrame frame;
    frame.m_nType = kKwpFramePicture;
    frame.m_rect = KrRect(100, 200, 1100, 900);
    frame.m_nFlags1 = c.picture ? 0x80 : 0;
    frame.m_nWordA = c.picture ? static_cast<int32_t>(id) : 0;
    const uint16_t usesBefore = entry->m_nUses;
    std::vector<uint32_t> pictures;
    KwpCloneContext ctx;
    ctx.pictures = &pictures;
    KwpFrame* copy = KwpLayout::cloneFrame(doc(), &frame, c.withList ? &ctx : nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(entry->m_nUses, usesBefore + (c.picture ? 1 : 0));
    EXPECT_EQ(pictures, c.picture && c.withList ? std::vector<uint32_t>{id} : std::vector<uint32_t>{});
    delete copy;
  }
}

// Charts and HTML controls are copied by their own frames: the copy of a
// chart keeps its part, the copy of a control owns a record of its own
// with the same name, value and options.
TEST_F(KwpLayoutEditTest, ChartsAndControlsAreClonedWithContentsOfTheirOwn) {
  KwpChartFrame chart;
  chart.m_nType = kKwpFrameChart;
  chart.m_rect = KrRect(0, 0, 3000, 2000);
  const char part[] = "<c:chartSpace/>";
  ASSERT_TRUE(chart.setChartPartBytes(part, sizeof part - 1));
  KwpFrame* chartCopy = KwpLayout::cloneFrame(doc(), &chart, nullptr);
  ASSERT_NE(chartCopy, nullptr);
  auto* asChart = dynamic_cast<KwpChartFrame*>(chartCopy);
  ASSERT_NE(asChart, nullptr);
  EXPECT_EQ(asChart->chartPartBytes(), chart.chartPartBytes());
  EXPECT_EQ(chartCopy->m_rect, chart.m_rect);
  delete chartCopy;

  KwpFrame control;
  control.m_nType = kKwpFrameHtmlControl;
  auto* record = new KwpHtmlControl();
  record->setName("input");
  record->setValue("Go");
  record->width = 80;
  record->options = static_cast<KwpHtmlControl::Option*>(KrMalloc(sizeof(KwpHtmlControl::Option)));
  ASSERT_NE(record->options, nullptr);
  record->options[0].first = static_cast<char*>(KrMalloc(5));
  record->options[0].second = static_cast<char*>(KrMalloc(7));
  std::memcpy(record->options[0].first, "type", 5);
  std::memcpy(record->options[0].second, "submit", 7);
  record->optionCount = 1;
  control.setContent(static_cast<KwpObject*>(record));
  KwpFrame* controlCopy = KwpLayout::cloneFrame(doc(), &control, nullptr);
  ASSERT_NE(controlCopy, nullptr);
  auto* mine = dynamic_cast<KwpHtmlControl*>(static_cast<KwpObject*>(controlCopy->content()));
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, record);
  EXPECT_STREQ(mine->name, "input");
  EXPECT_STREQ(mine->value, "Go");
  EXPECT_EQ(mine->width, 80);
  ASSERT_EQ(mine->optionCount, 1);
  EXPECT_STREQ(mine->options[0].first, "type");
  EXPECT_STREQ(mine->options[0].second, "submit");
  EXPECT_NE(mine->options[0].first, record->options[0].first);
  delete controlCopy;
  EXPECT_EQ(control.content(), static_cast<KwpObject*>(record));
}

TEST_F(KwpLayoutEditTest, CloneLinesKeepsParagraphEdgesAndCells) {
  line("ab");
  line("cd");
  KwpLinkedText out;
  ASSERT_EQ(KwpLayout::cloneLines(doc(), body()->linkedText(), &out, nullptr), 1);
  ASSERT_EQ(out.getCount(), 2);
  EXPECT_EQ(text(out.first()), "ab|");
  EXPECT_TRUE(out.first()->isParaStart());
  EXPECT_TRUE(out.first()->isParaEnd());
  EXPECT_NE(out.first()->cells(), body()->linkedText()->first()->cells());
}

TEST_F(KwpLayoutEditTest, RtlCaretAtParagraphStartSkipsTheRun) {
  struct Case {
    const char* spec;
    int32_t offset, expected, moved;
  } cases[] = {
      {"RRRab", 1, 3, 1},  // inside the run: past it
      {"RRRab", 0, 3, 1},
      {"RRRab", 3, 3, 0},  // at its end already
      {"[]RRa", 3, 4, 1},  // after the leading link marks
      {"aRRb", 2, 2, 0},   // not at the paragraph start
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* l = line(c.spec);
    KwpTextPos p;
    p.set(l, c.offset);
    EXPECT_EQ(KwpLayout::adjustRtlCaret(&p), c.moved) << c.spec << " " << c.offset;
    EXPECT_EQ(p.offset, c.expected) << c.spec << " " << c.offset;
  }
}

TEST_F(KwpLayoutEditTest, CommonPropsOfSelectionNarrowTheMask) {
  const uint16_t big = charProps(400);
  KwpLine* a = line("abc");
  KwpLine* b = line("de");
  b->getAt(1)->propIndex = big;
  KwpTextPos s, e;
  s.set(a, 1);
  e.set(b, 1);
  KwpCharProps props;
  uint32_t mask = 0;
  ASSERT_EQ(KwpLayout::commonCharPropsOfSelection(doc(), s, e, &props, &mask), 1);
  EXPECT_EQ(mask, kKwpCharMaskAll);
  // Ends given in either order; the larger character narrows the mask.
  e.set(b, 2);
  uint32_t narrowed = 0;
  ASSERT_EQ(KwpLayout::commonCharPropsOfSelection(doc(), e, s, &props, &narrowed), 1);
  EXPECT_NE(narrowed, kKwpCharMaskAll);
  EXPECT_EQ(KwpLayout::commonCharPropsOfSelection(nullptr, s, e, &props, &mask), -1);
}

TEST_F(KwpLayoutEditTest, ApplyCharPropsToFrameRepoolsEveryCharacter) {
  KwpLine* a = line("ab");
  KwpLine* r = line("Rc");
  KwpCharProps bold;
  bold.style = kKwpStyleBold;
  KwpCharProps current;
  uint32_t mask = 0;
  KwpTextPos s, e;
  s.set(a, 0);
  e.set(a, 2);
  ASSERT_EQ(KwpLayout::commonCharPropsOfSelection(doc(), s, e, &current, &mask), 1);
  // Everything but the sizes from the bold record.
  KwpCharMask all = kKwpCharMaskAll;
  EXPECT_GT(KwpLayout::applyCharPropsToFrame(doc(), body(), bold, all, 0), 0);
  for (KwpLine* l : {a, r})
    for (int32_t i = 0; i < l->getCount(); ++i)
      EXPECT_NE(doc()->m_charProps.recordAt(l->getAt(i)->propIndex).style & kKwpStyleBold, 0)
          << i;
  EXPECT_TRUE(a->needsLayout());
  // The marker keeps its kind and role: it is still a right-to-left marker.
  EXPECT_TRUE(KwpLayout::isRtlMarkerCell(r->getAt(0)));
  EXPECT_EQ(KwpLayout::applyCharPropsToFrame(doc(), nullptr, bold, all, 0), 0);
}

int g_year = 2024;
bool fixedTime(int* y, int* mo, int* d, int* wd, int* h, int* mi, int* s) {
  *y = g_year;
  *mo = 3;
  *d = 9;
  *wd = 6;
  *h = 14;
  *mi = 5;
  *s = 0;
  return true;
}
uint32_t fixedTicks() { return 0; }

TEST_F(KwpLayoutEditTest, DateFieldTextFollowsTheInjectedClock) {
  static const BClock clock = {fixedTicks, fixedTime};
  BSetClock(&clock);
  for (int32_t style : {0, 1, 2}) {
    g_year = 2024;
    KwpLayout::FieldText t;
    KwpLayout::dateFieldText(style, 0, &t);
    std::u16string s(reinterpret_cast<const char16_t*>(t.units), static_cast<size_t>(t.length));
    EXPECT_NE(s.find(u"2024"), std::u16string::npos) << style;
    g_year = 2031;
    KwpLayout::FieldText u;
    KwpLayout::dateFieldText(style, 0, &u);
    std::u16string s2(reinterpret_cast<const char16_t*>(u.units), static_cast<size_t>(u.length));
    EXPECT_NE(s2.find(u"2031"), std::u16string::npos) << style;
  }
  // A style outside the three lists gives no text rather than a guess.
  KwpLayout::FieldText none;
  KwpLayout::dateFieldText(7, 0, &none);
  EXPECT_EQ(none.length, 0);
  BSetClock(nullptr);
}

}  // namespace
