// Text insertion at the caret: line cutting, the direct and split paths,
// property choice for right-to-left text, the plain and double-byte paths,
// and the relayout that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/layout/OleObjectRecord.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "image/PictureCache.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/view/KwpCharArray.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"

namespace {

// An embedded-object record whose data lives outside it (as a reader's
// record over its document's package): its copy keeps that source.
class SourcedRecord : public OleObjectRecord {
 public:
  explicit SourcedRecord(std::shared_ptr<int> from) : OleObjectRecord(2, 1, nullptr, 0, 0), source(std::move(from)) {}
  OleObject* copyWithSource() const override { return new SourcedRecord(source); }
  std::shared_ptr<int> source;
};

// A record whose data only its document reaches (as a reader's record
// borrowing its document's package): its copy may not leave it.
class HomeBoundRecord : public SourcedRecord {
 public:
  using SourcedRecord::SourcedRecord;
  OleObject* copyWithSource() const override { return new HomeBoundRecord(source); }
  bool copyStandsAlone() const override { return false; }
};

class KwpViewInsertTest : public KwpLayoutTest {
 protected:
  KwpView* view() { return &doc()->m_view; }
  KwpCaret& caret() { return doc()->m_caret; }

  // The body's lines as text ('~' for a paragraph end).
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      std::string s;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        uint16_t c = l->getAt(i)->code;
        s += c == 10 ? '~' : c < 127 ? static_cast<char>(c) : '#';
      }
      out.push_back(s);
    }
    return out;
  }
  static const uint16_t* w(const char16_t* p) { return reinterpret_cast<const uint16_t*>(p); }
  const KwpCharProps& propsOf(const KwpChar* c) {
    return doc()->m_charProps.recordAt(c->propIndex);
  }
};

TEST_F(KwpViewInsertTest, InsertRangeTakesIndexesFromZeroToTheCount) {
  KwpItemList dst(3), src(2);
  for (int32_t i = 0; i < 3; ++i) dst.cellAt(i)->code = static_cast<uint16_t>('a' + i);
  src.cellAt(0)->code = 'X';
  src.cellAt(1)->code = 'Y';
  struct Case {
    int32_t index;
    bool ok;
    std::string result;
  } cases[] = {{0, true, "XYabc"},
               {2, true, "abXYc"},
               {3, true, "abcXY"},
               {4, false, "abc"},
               {-1, false, "abc"}};
  for (const Case& c : cases) {
    KwpItemList d(3);
    for (int32_t i = 0; i < 3; ++i) *d.cellAt(i) = *dst.cellAt(i);
    EXPECT_EQ(KwpCharArray::insertRange(&d, c.index, &src), c.ok) << c.index;
    std::string s;
    for (uint32_t i = 0; i < d.count(); ++i) s += static_cast<char>(d.cellAt(i)->code);
    EXPECT_EQ(s, c.result) << c.index;
  }
  KwpItemList empty(0);
  EXPECT_FALSE(KwpCharArray::insertRange(&dst, 0, &empty));
  EXPECT_FALSE(KwpCharArray::insertRange(nullptr, 0, &src));
}

TEST_F(KwpViewInsertTest, AOneLineSetGoesIntoLinesBelow200CharactersAndSplitsLongerOnes) {
  for (int32_t length : {199, 200}) {
    clearFrame(body());
    KwpLine* line = paragraph(body(), std::u16string(length - 1, u'a'));  // + the mark
    ASSERT_EQ(line->getCount(), length);
    caret().setLine(line, 10, kKwpCaretInsert, false, false);
    ASSERT_EQ(view()->insertPlainText(w(u"XYZ"), 3, false, false), 1);
    std::vector<std::string> t = texts();
    if (length == 199) {
      ASSERT_EQ(t.size(), 1u) << "straight into the line";
      EXPECT_EQ(t[0].substr(8, 7), "aaXYZaa");
      EXPECT_EQ(caret().caretLine, line);
      EXPECT_EQ(caret().caretOffset, 13);
    } else {
      ASSERT_EQ(t.size(), 3u) << "the line is split around the inserted line";
      EXPECT_EQ(t[0], std::string(10, 'a'));
      EXPECT_EQ(t[1], "XYZ");
      EXPECT_EQ(t[2], std::string(189, 'a') + "~");
      EXPECT_EQ(caret().caretLine, body()->linkedText()->getAtIndex(1));
      EXPECT_EQ(caret().caretOffset, 3);
    }
    EXPECT_TRUE(KwpLineState::pending(caret().caretLine));
  }
}

TEST_F(KwpViewInsertTest, TextIsCutIntoLinesAndSplicedAtTheCaret) {
  KwpLine* line = paragraph("PQ");
  caret().setLine(line, 1, kKwpCaretInsert, false, false);
  const int32_t viewKind = doc()->m_nViewKind;
  doc()->m_nViewKind = 1;
  body()->m_nViewState = static_cast<uint8_t>(body()->m_nViewState & ~0x10);
  std::u16string text = u"ab\r\ncd";
  ASSERT_EQ(view()->insertText(w(text.data()), static_cast<int32_t>(text.size()), false, false, 0),
            1);
  EXPECT_NE(body()->m_nViewState & 0x10, 0) << "the frame typed into is marked as edited";
  doc()->m_nViewKind = viewKind;
  EXPECT_EQ(texts(), (std::vector<std::string>{"P", "ab~", "cd", "Q~"}));
  // Behind the paragraph end of "ab" comes "cd": the caret stays behind "cd".
  EXPECT_EQ(caret().caretOffset, 2);
  KwpLinkedText* list = body()->linkedText();
  EXPECT_EQ(list->getAtIndex(1)->getFlag(kKwpLineParaPos), 2) << "ab ends the paragraph";
  EXPECT_EQ(list->getAtIndex(2)->getFlag(kKwpLineParaPos), 1) << "cd starts the next";

  clearFrame(body());
  line = paragraph("");
  caret().setLine(line, 0, kKwpCaretInsert, false, false);
  std::u16string many(250, u'x');
  ASSERT_EQ(view()->insertText(w(many.data()), 250, false, false, 0), 1);
  std::vector<std::string> t = texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].size(), 100u);
  EXPECT_EQ(t[1].size(), 100u);
  EXPECT_EQ(t[2].size(), 50u);
  EXPECT_EQ(t[3], "~");
}

TEST_F(KwpViewInsertTest, RightToLeftLettersTakeTheTwinPropertiesUntilAStrongLatinLetter) {
  KwpLine* line = paragraph("");
  caret().setLine(line, 0, kKwpCaretInsert, false, false);
  // alef, digit 5, space, comma, Latin b, Hebrew alef.
  std::u16string text = {0x0627, u'5', u' ', u',', u'b', 0x05D0};
  ASSERT_EQ(view()->insertText(w(text.data()), 6, false, false, 0), 1);
  bool want[] = {true, true, true, true, false, true};
  for (int32_t i = 0; i < 6; ++i) {
    bool rtl = (propsOf(line->getAt(i)).extFlags & kKwpExtRightToLeft) != 0;
    EXPECT_EQ(rtl, want[i]) << i;
  }
  EXPECT_NE((caret().props.extFlags & kKwpExtRightToLeft), 0) << "typing goes on right to left";
}

TEST_F(KwpViewInsertTest, PlainAndDoubleByteTextsTurnTheirCodesAsTheyArrive) {
  struct Case {
    std::string bytes;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"a\xA0", {'a', 32}},          // a lone no-break space -> space
      {"\xB0\xA1!", {0xB0A1, '!'}},  // a pair forms one code
      {"\x80\x41", {0x80, 0x41}},    // 128 itself stands alone
      {"x\r\ny", {'x', 10, 'y'}},    // carriage return before a line feed goes
      {"\xC3", {0xC3}},              // a lead byte at the end stands alone
  };
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* line = paragraph("");
    caret().setLine(line, 0, kKwpCaretInsert, false, false);
    ASSERT_EQ(view()->insertMbTextFast(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                       static_cast<int32_t>(c.bytes.size())),
              1);
    std::vector<uint16_t> got;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) got.push_back(l->getAt(i)->code);
    }
    ASSERT_FALSE(got.empty());
    got.pop_back();  // the paragraph's own end
    EXPECT_EQ(got, c.codes) << c.bytes;
  }
  // Typed no-break space through the plain path.
  clearFrame(body());
  KwpLine* line = paragraph("");
  caret().setLine(line, 0, kKwpCaretInsert, false, false);
  std::u16string nbsp = {u'a', 0xA0};
  ASSERT_EQ(view()->insertPlainText(w(nbsp.data()), 2, false, false), 1);
  EXPECT_EQ(line->getAt(1)->code, 32);
}

TEST_F(KwpViewInsertTest, ParagraphEndsInsertedIntoALineEndItsRecord) {
  KwpLine* line = paragraph("PQ");
  caret().setLine(line, 1, kKwpCaretInsert, false, false);
  ASSERT_EQ(view()->insertPlainText(w(u"a\nb\nc"), 5, false, false), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Pa~", "b~", "cQ~"}));
  EXPECT_EQ(caret().caretLine, body()->linkedText()->getAtIndex(2));
  EXPECT_EQ(caret().caretOffset, 1) << "behind the c";
}

TEST_F(KwpViewInsertTest, ASingleParagraphEndSplitsTheCaretLine) {
  KwpLine* line = paragraph("abcd");
  caret().setLine(line, 2, kKwpCaretInsert, false, false);
  const uint8_t nl = 10;
  ASSERT_EQ(view()->insertMbTextFast(&nl, 1), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ab~", "cd~"}));
  EXPECT_EQ(caret().caretLine, body()->linkedText()->getAtIndex(1));
  EXPECT_EQ(caret().caretOffset, 0);
}

TEST_F(KwpViewInsertTest, BadInputChangesNothingAndNoCaretFallsBackToTheEndOfTheText) {
  KwpLine* line = paragraph("abc");
  caret().setLine(line, 1, kKwpCaretInsert, false, false);
  const uint16_t zero[] = {0, 'x'};
  EXPECT_EQ(view()->insertText(nullptr, 3, false, false, 0), 0);
  EXPECT_EQ(view()->insertText(w(u"x"), 0, false, false, 0), 0);
  EXPECT_EQ(view()->insertText(zero, 2, false, false, 0), 0);
  EXPECT_EQ(view()->insertPlainText(nullptr, 1, false, false), 0);
  EXPECT_EQ(view()->insertMbText(nullptr, 1, false, false), 0);
  const uint8_t cr = 13;
  EXPECT_EQ(view()->insertMbText(&cr, 1, false, false), 0) << "only a dropped code";
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc~"}));

  caret().reset();
  ASSERT_EQ(view()->insertText(w(u"Z"), 1, false, false, 0), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcZ~"})) << "typed before the closing mark";
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
}

TEST_F(KwpViewInsertTest, ARangeIsReplacedByTheTypedText) {
  KwpLine* line = paragraph("abcdef");
  caret().setLine(line, 1, kKwpCaretInsert, false, false);
  caret().setSelection(line, 4, -1);
  caret().mode = kKwpCaretText;
  caret().anchorLine = line;
  caret().anchorOffset = 1;
  caret().caretOffset = 4;
  ASSERT_EQ(view()->insertText(w(u"X"), 1, false, false, 0), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"aXef~"}));
}

TEST_F(KwpViewInsertTest, InsertionWithRelayoutLaysTheChangedLinesOut) {
  KwpLine* line = paragraph("PQ");
  paragraph("tail");
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::pending(line));
  caret().setLine(line, 1, kKwpCaretInsert, false, false);
  std::u16string text = u"ab\ncd";
  ASSERT_EQ(view()->insertText(w(text.data()), 5, false, true, 0), 1);
  KwpLinkedText* list = body()->linkedText();
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    EXPECT_FALSE(KwpLineState::pending(l)) << dumpText(dump(body()));
    EXPECT_FALSE(KwpLineState::unplaced(l));
  }
  // Lines stack down the frame in order.
  int32_t prevTop = -1;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    EXPECT_GT(l->m_nTop, prevTop) << dumpText(dump(body()));
    prevTop = l->m_nTop;
  }
  EXPECT_TRUE(doc()->isModified());
}

TEST_F(KwpViewInsertTest, EnsureFinalParagraphAppendsAMissingParagraphEnd) {
  paragraph(body(), u"abc", 0, 0, false);
  ASSERT_EQ(view()->ensureFinalParagraph(), 0) << "text ends it properly";
  clearFrame(body());
  KwpLine* before = paragraph(body(), u"ab\x000B", 0, 0, false);
  // Only a link-end mark behind the line break: the text has no proper end.
  KwpLine* last = paragraph(body(), u"\x0001", charProps(200, kKwpCharHyperlink, 2), 0, false);
  EXPECT_EQ(view()->ensureFinalParagraph(), 1);
  ASSERT_NE(last->getLast(), nullptr);
  EXPECT_EQ(last->getLast()->code, 10);
  EXPECT_EQ(before->getLast()->code, 10) << "the closing line break ends its paragraph";
  // An inline object ends the text properly; a floating object's character
  // is passed over like a mark.
  for (const bool inlineFrame : {true, false}) {
    SCOPED_TRACE(inlineFrame ? "inline" : "floating");
    clearFrame(body());
    KwpFrame* f = doc()->createFrame(kKwpFramePicture);
    f->setContent(f->createContent(kKwpFramePicture));
    f->m_rect = KrRect(0, 0, 500, 500);
    f->setPage(page(), 0);
    f->m_nFlags1 = static_cast<uint8_t>((f->m_nFlags1 & ~0x03) | (inlineFrame ? 1 : 0));
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    paragraph(body(), u"ab");  // a paragraph of its own, ended
    paragraph(body(), std::u16string(1, static_cast<char16_t>(f->m_nId)), charProps(200, kKwpCharObject, 0), 0,
              false);
    EXPECT_EQ(view()->ensureFinalParagraph(), inlineFrame ? 0 : 1);
    // Layout may join the two lines: the text's last line is asked.
    const KwpLine* last = doc()->getLastBodyLine();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->getLast(), nullptr);
    EXPECT_EQ(last->getLast()->code == 10, !inlineFrame);
  }
}

TEST_F(KwpViewInsertTest, AnchoredFramesGetAnObjectCharacterUnlessInsertedObjectsFloat) {
  struct Case {
    bool floats;
    int32_t position, at;
  } cases[] = {{false, 2, 2}, {false, 99, 5}, {true, 1, 1}};
  for (const Case& c : cases) {
    clearFrame(body());
    KwpLine* line = paragraph("abcd");  // 5 cells with the mark
    KwpFrame* f = new KwpFrame();
    f->m_nType = 4;
    f->setId(doc()->issueFrameId(), 0);
    KwpViewEnv::current().floatInsertedObjects = c.floats ? 1 : 0;
    ASSERT_EQ(KwpView::anchorFrameInline(doc(), line, c.position, f), 1);
    KwpViewEnv::current().floatInsertedObjects = 0;
    EXPECT_EQ(doc()->m_floatFrames.findById(f->m_nId), f);
    EXPECT_EQ(f->m_pAnchorLine, line);
    EXPECT_EQ(f->m_nAnchorIndex, c.at);
    EXPECT_TRUE(KwpLineState::pending(line));
    if (c.floats) {
      EXPECT_EQ(line->getCount(), 5);
      EXPECT_EQ(f->m_nFlags1 & 0x03, 0);
    } else {
      ASSERT_EQ(line->getCount(), 6);
      EXPECT_EQ(line->getAt(c.at)->getKind(), kKwpCharObject);
      EXPECT_EQ(line->getAt(c.at)->code, static_cast<uint16_t>(f->m_nId));
      EXPECT_EQ(f->m_nFlags1 & 0x03, 1);
    }
    // A frame that already sits in a list is not linked twice.
    EXPECT_EQ(KwpView::anchorFrameInline(doc(), line, 0, f), 0);
    doc()->m_floatFrames.remove(f);
  }
  EXPECT_EQ(KwpView::anchorFrameInline(doc(), nullptr, 0, nullptr), 0);
}

// A selected inline frame is deleted with its object character: the caret
// stands where it was, and undo puts the character and the frame back.
TEST_F(KwpViewInsertTest, ASelectedInlineFrameGoesWithItsCharacterAndComesBack) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpFrame* f = new KwpFrame();
  f->m_nType = 4;
  const int32_t id = doc()->issueFrameId();
  f->setId(id, 0);
  ASSERT_EQ(KwpView::anchorFrameInline(doc(), line, 2, f), 1);
  f->setPage(page(), 0);
  ASSERT_LT(id, 127);
  const std::string anchored = std::string("ab") + static_cast<char>(id) + "cd~";
  ASSERT_EQ(texts(), std::vector<std::string>{anchored});
  doc()->m_selFrames.append(f);
  view()->deleteSelection(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcd~"}));
  EXPECT_EQ(doc()->findFrameById(id), nullptr);
  EXPECT_EQ(doc()->m_selFrames.firstNode(), nullptr);
  EXPECT_EQ(caret().mode, kKwpCaretInsert);
  EXPECT_EQ(caret().caretOffset, 2);
  EXPECT_EQ(view()->pointerMode, 1);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  ASSERT_EQ(texts(), std::vector<std::string>{anchored});
  KwpLine* back = body()->linkedText()->first();
  EXPECT_EQ(back->getAt(2)->getKind(), kKwpCharObject);
  EXPECT_EQ(back->getAt(2)->code, static_cast<uint16_t>(id));
  EXPECT_NE(doc()->findFrameById(id), nullptr);
}

// A picture frame of the size (twips), in no list yet.
KwpFrame* pictureFrame(KwpDoc* doc, int32_t width, int32_t height) {
  KwpFrame* f = doc->createFrame(kKwpFramePicture);
  f->m_rect = KrRect(0, 0, width, height);
  return f;
}

// An object anchored while a header or footer is edited joins the list of
// header and footer objects; in the body it joins the body's list.
TEST_F(KwpViewInsertTest, ObjectsAnchoredInAHeaderJoinTheHeaderAndFooterList) {
  KwpFrame* header = new KwpFrame();
  header->m_nType = kKwpFrameHeader;
  header->setContent(header->createContent(kKwpFrameHeader));
  header->setId(doc()->issueFrameId(), 0);
  header->m_rect = KrRect(1000, 200, 10000, 800);
  KwpLine* inHeader = paragraph(header, u"head");
  clearFrame(body());
  KwpLine* inBody = paragraph("body");
  struct Case {
    const char* name;
    int32_t editing;
    KwpLine* line;
    bool headerList;
  } cases[] = {{"body text", 0, inBody, false}, {"header edited", 1, inHeader, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view()->headerFooterEditing = c.editing;
    caret().setLine(c.line, 1, kKwpCaretInsert, true, false);
    KwpFrame* f = pictureFrame(doc(), 300, 300);
    ASSERT_EQ(view()->anchorFrameAt(c.line, 1, f, 0, kKwpOrderAppend), 1);
    EXPECT_EQ(doc()->m_extraFrames.findById(f->m_nId) == f, c.headerList);
    EXPECT_EQ(doc()->m_floatFrames.findById(f->m_nId) == f, !c.headerList);
    EXPECT_EQ(c.line->getAt(1)->getKind(), kKwpCharObject);
    (c.headerList ? doc()->m_extraFrames : doc()->m_floatFrames).remove(f);
  }
  view()->headerFooterEditing = 0;
  caret().reset();
  delete header;
}

// A prepared object goes into the text at the caret as one character and
// one undo step: the object is selected with the caret before it, a later
// object's anchor moves up with its character, and undo and redo take the
// object out and put it back.
TEST_F(KwpViewInsertTest, AnObjectGoesIntoTheTextAtTheCaretAsOneUndoStep) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpFrame* later = pictureFrame(doc(), 300, 300);
  ASSERT_EQ(view()->anchorFrameAt(line, 3, later, 0, kKwpOrderAppend), 1);
  layoutAll(body());
  caret().setLine(line, 1, kKwpCaretInsert, true, false);
  KwpFrame* f = pictureFrame(doc(), 1000, 500);
  ASSERT_EQ(view()->insertObjectAtCaret(f, nullptr, 0, nullptr, false, kKwpOrderAppend, false), 1);
  ASSERT_LT(f->m_nId, 127);
  ASSERT_LT(later->m_nId, 127);
  const std::string with = std::string("a") + static_cast<char>(f->m_nId) + "bc" + static_cast<char>(later->m_nId) + "d~";
  EXPECT_EQ(texts(), std::vector<std::string>{with});
  EXPECT_TRUE(f->isInline());
  EXPECT_EQ(f->m_pAnchorLine, line);
  EXPECT_EQ(f->m_nAnchorIndex, 1);
  EXPECT_EQ(later->m_nAnchorIndex, 4) << "the later object's character moved up";
  EXPECT_EQ(f->getPage(), page());
  EXPECT_EQ(f->m_rect.right - f->m_rect.left, 1000) << "an object that fits keeps its size";
  EXPECT_EQ(caret().mode, kKwpCaretObjects);
  EXPECT_EQ(caret().caretOffset, 1);
  EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string("abc") + static_cast<char>(later->m_nId) + "d~"}));
  EXPECT_EQ(doc()->findFrameById(f->m_nId), nullptr);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{with});
  EXPECT_NE(doc()->findFrameById(f->m_nId), nullptr);
}

// Without a caret the object floats on the current page, becomes the
// selection and is remembered as the last object inserted.
TEST_F(KwpViewInsertTest, AnObjectInsertedWithoutACaretFloatsSelectedAndIsRemembered) {
  clearFrame(body());
  paragraph("abcd");
  layoutAll(body());
  caret().setMode(kKwpCaretNone);
  KwpViewEnv::current().lastInsertedFrameId = -1;
  KwpFrame* f = pictureFrame(doc(), 1000, 500);
  const KrRect r(2000, 2000, 3000, 2500);
  ASSERT_EQ(view()->insertObjectAtCaret(f, &r, 0, nullptr, false, kKwpOrderAppend, false), 1);
  EXPECT_FALSE(f->isInline());
  EXPECT_EQ(f->getPage(), page());
  EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
  EXPECT_EQ(KwpViewEnv::current().lastInsertedFrameId, f->m_nId);
  doc()->m_selFrames.clear(false);
  KwpViewEnv::current().lastInsertedFrameId = -1;
}

// Without a caret the object floats tied to the text under it: its
// character goes into the line below its corner, not into the page's first
// line.
TEST_F(KwpViewInsertTest, AnObjectInsertedWithoutACaretIsTiedToTheTextUnderIt) {
  clearFrame(body());
  for (int i = 0; i < 30; ++i) paragraph("a line of text");
  layoutAll(body());
  caret().setMode(kKwpCaretNone);
  KwpLine* first = body()->linkedText()->first();
  ASSERT_NE(first, nullptr);
  KwpFrame* f = pictureFrame(doc(), 1000, 500);
  const KrRect r(body()->m_rect.left + 500, body()->m_rect.top + 3000, body()->m_rect.left + 1500,
                 body()->m_rect.top + 3500);
  ASSERT_EQ(view()->insertObjectAtCaret(f, &r, 0, nullptr, false, kKwpOrderAppend, false), 1);
  EXPECT_FALSE(f->isInline());
  EXPECT_EQ(f->m_nWrapWord, 2);
  ASSERT_NE(f->m_pAnchorLine, nullptr);
  EXPECT_NE(f->m_pAnchorLine, first) << "the line under the object, far below the first";
  const KwpChar* mark = f->m_pAnchorLine->getAt(f->m_nAnchorIndex);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getKind(), kKwpCharObject);
  EXPECT_EQ(mark->code, static_cast<uint16_t>(f->m_nId));
  EXPECT_EQ(doc()->m_selFrames.firstItem(), f);
  doc()->m_selFrames.clear(false);
}

// The size an inserted object takes: fitted into the text area keeping its
// proportions, unless an offset is given or a rectangle without the fit
// flag; a selected range gives way to the object.
TEST_F(KwpViewInsertTest, AnInsertedObjectFitsTheTextAreaAndReplacesTheSelection) {
  const int32_t width = body()->m_rect.right - body()->m_rect.left;  // no insets here
  struct Case {
    const char* what;
    bool rect, fit, offset;
    int32_t wantWidth;
  } cases[] = {
      {"fitted", false, false, false, width},
      {"a rectangle fitted", true, true, false, width},
      {"a rectangle as given", true, false, false, 2 * width},
      {"moved by an offset", false, false, true, 2 * width},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpLine* line = paragraph("abcd");
    layoutAll(body());
    caret().setLine(line, 3, kKwpCaretText, true, false);
    caret().setSelection(line, 1, -1);
    caret().setMode(kKwpCaretText);
    KwpFrame* f = pictureFrame(doc(), 2 * width, 4000);
    const KrRect r(0, 0, 2 * width, 4000);
    const KrPoint by(10, 10);
    ASSERT_EQ(view()->insertObjectAtCaret(f, c.rect ? &r : nullptr, 0, c.offset ? &by : nullptr, false,
                                          kKwpOrderAppend, c.fit),
              1);
    std::string joined;
    for (const std::string& t : texts()) joined += t;
    EXPECT_EQ(joined, std::string("a") + static_cast<char>(f->m_nId) + "d~") << "the selected bc went";
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, c.wantWidth);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 4000 * c.wantWidth / (2 * width)) << "proportions kept";
    doc()->m_selFrames.clear(false);
    caret().setMode(kKwpCaretNone);
  }
}

TEST_F(KwpViewInsertTest, AnObjectThatCannotBePlacedStaysTheCallers) {
  clearFrame(body());
  KwpLine* line = paragraph("ab");
  EXPECT_EQ(view()->insertObjectAtCaret(nullptr, nullptr, 0, nullptr, false, kKwpOrderAppend, false), 0);
  // A frame already in the document is not put in twice.
  KwpFrame* placed = pictureFrame(doc(), 100, 100);
  ASSERT_EQ(view()->anchorFrameAt(line, 0, placed, 0, kKwpOrderAppend), 1);
  caret().setLine(line, 1, kKwpCaretInsert, true, false);
  EXPECT_EQ(view()->insertObjectAtCaret(placed, nullptr, 0, nullptr, false, kKwpOrderAppend, false), 0);
  // A caret whose line left the text places nothing.
  KwpFrame* f = pictureFrame(doc(), 100, 100);
  KwpLine stray;
  caret().caretLine = &stray;
  EXPECT_EQ(view()->insertObjectAtCaret(f, nullptr, 0, nullptr, false, kKwpOrderAppend, false), 0);
  EXPECT_EQ(f->m_pOwner, nullptr);
  caret().caretLine = nullptr;
  caret().setMode(kKwpCaretNone);
  delete f;
}

// An object inserted at the caret over another object of its page (the
// same top-left) steps 255 twips aside, as a paste does; one on a free spot
// keeps its place, and so does every object of document kind 16.
TEST_F(KwpViewInsertTest, AnObjectInsertedOverAnotherStepsAside) {
  struct Case {
    const char* what;
    int32_t docKind;
    KrRect second;
    KrRect want;
  } cases[] = {
      {"over the first", 0, KrRect(1000, 1000, 2000, 1500), KrRect(1255, 1255, 2255, 1755)},
      {"a free spot", 0, KrRect(4000, 4000, 5000, 4500), KrRect(4000, 4000, 5000, 4500)},
      {"document kind 16", 16, KrRect(1000, 1000, 2000, 1500), KrRect(1000, 1000, 2000, 1500)},
  };
  const int32_t kind = doc()->m_nDocType;
  KwpViewEnv::current().floatInsertedObjects = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    doc()->m_nDocType = c.docKind;
    KwpLine* line = paragraph("abcd");
    layoutAll(body());
    const KrRect first(1000, 1000, 2000, 1500);
    KwpFrame* a = pictureFrame(doc(), 1000, 500);
    caret().setLine(line, 1, kKwpCaretInsert, true, false);
    ASSERT_EQ(view()->insertObjectAtCaret(a, &first, 0, nullptr, false, kKwpOrderAppend, false), 1);
    KwpFrame* b = pictureFrame(doc(), 1000, 500);
    caret().setLine(line, 2, kKwpCaretInsert, true, false);
    ASSERT_EQ(view()->insertObjectAtCaret(b, &c.second, 0, nullptr, false, kKwpOrderAppend, false), 1);
    EXPECT_FALSE(b->isInline());
    EXPECT_EQ(a->m_rect, first);
    EXPECT_EQ(b->m_rect, c.want);
    doc()->m_selFrames.clear(false);
    caret().setMode(kKwpCaretNone);
    for (KwpFrame* f : {a, b}) doc()->m_floatFrames.remove(f);
  }
  KwpViewEnv::current().floatInsertedObjects = 0;
  doc()->m_nDocType = kind;
}

// A floating object inserted at the caret has no character of its own, and
// is still one undo step: undo takes the frame out, redo puts it back, and
// the steps before it stay.
TEST_F(KwpViewInsertTest, AFloatingObjectInsertedAtTheCaretIsOneUndoStep) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  layoutAll(body());
  caret().setLine(line, 4, kKwpCaretInsert, true, false);
  ASSERT_EQ(view()->insertText(w(u"x"), 1, true, false, 0), 1);
  KwpViewEnv::current().floatInsertedObjects = 1;
  KwpFrame* f = pictureFrame(doc(), 1000, 500);
  const KrRect r(2000, 2000, 3000, 2500);
  caret().setLine(line, 1, kKwpCaretInsert, true, false);
  ASSERT_EQ(view()->insertObjectAtCaret(f, &r, 0, nullptr, false, kKwpOrderAppend, false), 1);
  KwpViewEnv::current().floatInsertedObjects = 0;
  const int32_t id = f->m_nId;
  ASSERT_FALSE(f->isInline());
  ASSERT_EQ(doc()->findFrameById(id), f);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(doc()->findFrameById(id), nullptr);
  EXPECT_EQ(texts(), std::vector<std::string>{"abcdx~"}) << "the text stays";
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(doc()->findFrameById(id), f);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1) << "the typing before it is still there to undo";
  EXPECT_EQ(texts(), std::vector<std::string>{"abcd~"});
  doc()->m_selFrames.clear(false);
  caret().setMode(kKwpCaretNone);
}

// An object kept at its given size is shrunk to a reflow page's body area,
// keeping its proportions, when its place is outside the body text; in the
// body, or out of reflow, it keeps that size.
TEST_F(KwpViewInsertTest, AnObjectKeptAtItsSizeOutsideTheBodyFitsAReflowPage) {
  KwpFrame* header = new KwpFrame();
  header->m_nType = kKwpFrameHeader;
  header->setContent(header->createContent(kKwpFrameHeader));
  header->setId(doc()->issueFrameId(), 0);
  header->m_rect = KrRect(1000, 200, 10000, 800);
  KwpLine* inHeader = paragraph(header, u"head");
  KwpPage* p = doc()->m_pages.getAt(1);
  ASSERT_NE(p, nullptr);
  const int32_t areaW = p->getWidth() - p->getLeftMargin() - p->getRightMargin();
  ASSERT_GT(areaW, 0);
  const int32_t wide = 3 * areaW;
  struct Case {
    const char* what;
    bool header, reflow;
    int32_t wantWidth;
  } cases[] = {
      {"header in reflow", true, true, areaW},
      {"header, print pages", true, false, wide},
      {"body in reflow", false, true, wide},
  };
  const uint8_t flags = doc()->m_flags[3];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpLine* line = c.header ? inHeader : paragraph("abcd");
    doc()->m_flags[3] = static_cast<uint8_t>(c.reflow ? flags | 0x40 : flags & ~0x40);
    caret().setLine(line, 1, kKwpCaretInsert, true, false);
    KwpFrame* f = pictureFrame(doc(), wide, 900);
    const KrRect r(0, 0, wide, 900);
    ASSERT_EQ(view()->insertObjectAtCaret(f, &r, 0, nullptr, false, kKwpOrderAppend, false), 1);
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, c.wantWidth);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 900 * c.wantWidth / wide) << "proportions kept";
    doc()->m_selFrames.clear(false);
    caret().setMode(kKwpCaretNone);
    doc()->m_floatFrames.remove(f);
  }
  doc()->m_flags[3] = flags;
  caret().reset();
  delete header;
}

// A frame anchored at a line's end: its character goes before the line's
// paragraph end (a frame in a text box: after the box's own anchor), and
// a caret at or after that place stays on its character.
TEST_F(KwpViewInsertTest, AFrameAnchoredAtALineEndGoesBeforeItsLastCharacter) {
  clearFrame(body());
  KwpLine* line = paragraph("abc");
  caret().setLine(line, 3, kKwpCaretInsert, false, false);
  KwpFrame* f = pictureFrame(doc(), 500, 500);
  ASSERT_EQ(view()->anchorFrameAtLineEnd(page(), line, f, 1, 0, kKwpOrderAppend, false), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string("abc") + static_cast<char>(f->m_nId) + "~"}));
  EXPECT_EQ(f->m_nAnchorIndex, 3);
  EXPECT_TRUE(f->isInline());
  EXPECT_EQ(caret().caretOffset, 4);
  // Into a text box anchored in the body: after the box's anchor.
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->m_rect = KrRect(0, 0, 2000, 600);
  box->setPage(page(), 0);
  paragraph(box, u"in");
  ASSERT_EQ(view()->anchorFrameAt(line, 0, box, 0, kKwpOrderAppend), 1);
  KwpFrame* g = pictureFrame(doc(), 200, 200);
  g->m_rect = KrRect(300, 400, 500, 600);
  g->m_nHAnchor = g->m_nVAnchor = 0;  // against the paper
  g->m_nAnchorOffsetX = g->m_nAnchorOffsetY = 12345;
  ASSERT_EQ(view()->anchorFrameAtLineEnd(page(), box->linkedText()->first(), g, 0, 2, kKwpOrderAppend, true), 1);
  // Its place is counted from the new anchor: on the paper, its corner.
  EXPECT_EQ(g->m_nAnchorOffsetX, 300);
  EXPECT_EQ(g->m_nAnchorOffsetY, 400);
  EXPECT_EQ(g->m_pAnchorLine, line);
  EXPECT_EQ(g->m_nAnchorIndex, 1);
  EXPECT_EQ(f->m_nAnchorIndex, 5) << "two characters went in before it";
  EXPECT_FALSE(g->isInline());
  // A text box made at a rectangle is anchored the same way and floats.
  KwpFrame* made = view()->createAnchoredFrame(page(), KrRect(1500, 5000, 4500, 6000), line, false, kKwpOrderAppend);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_nType, kKwpFrameTextBox);
  EXPECT_FALSE(made->isInline());
  EXPECT_EQ(made->m_pAnchorLine, line);
  EXPECT_EQ(doc()->m_floatFrames.findById(made->m_nId), made);
  KwpFrame* stray = pictureFrame(doc(), 1, 1);
  EXPECT_EQ(view()->anchorFrameAtLineEnd(page(), nullptr, stray, 0, 0, 0, false), 0);
  EXPECT_EQ(stray->m_pOwner, nullptr) << "still the caller's";
  delete stray;
  caret().setMode(kKwpCaretNone);
}

// Undo and redo of inserted paragraphs lay the text out again: what
// follows goes back up where it was and down again (regression: the lines
// after stayed where the inserted ones had pushed them).
TEST_F(KwpViewInsertTest, UndoingAndRedoingInsertedParagraphsMovesTheTextAfterThem) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpLine* after = paragraph("after");
  layoutAll(body());
  const int32_t top = after->m_nTop;
  caret().setLine(line, 2, kKwpCaretInsert, true, false);
  ASSERT_EQ(view()->insertText(w(u"x\ny\nz\n"), 6, true, true, 0), 1);
  layoutAll(body());
  const int32_t pushed = after->m_nTop;
  ASSERT_GT(pushed, top);
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(after->m_nTop, top);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_EQ(after->m_nTop, pushed);
}

}  // namespace

namespace {

// A text drag's drop: a move takes the selection ("bc") to the drop caret
// and ends without a selection or caret, a copy leaves the source as it
// was and selects the copy; a move onto the selection or its edges changes
// nothing, and a copy of text that holds a note reference, or that cuts
// through a field, only moves the caret to the drop.
TEST_F(KwpViewInsertTest, ADroppedSelectionMovesOrCopiesToTheDropCaret) {
  const struct {
    const char* what;
    bool copy;
    int32_t dropLine, dropOffset;
    int32_t mark;  // 0 none, 1 a note reference, 2 a field's start, at 'c'
    std::vector<std::string> want;
    int32_t mode;  // the caret's mode afterwards (-1 not checked)
  } kCases[] = {
      {"a move to the next paragraph", false, 1, 1, 0, {"adef~", "xbcyz~"}, kKwpCaretNone},
      {"a move behind the range on its line", false, 0, 5, 0, {"adebcf~", "xyz~"}, kKwpCaretNone},
      {"a copy", true, 1, 3, 0, {"abcdef~", "xyzbc~"}, kKwpCaretText},
      {"a move onto the range's start", false, 0, 1, 0, {"abcdef~", "xyz~"}, -1},
      {"a move into the range", false, 0, 2, 0, {"abcdef~", "xyz~"}, -1},
      {"a copy holding a note reference", true, 1, 2, 1, {"abcdef~", "xyz~"}, kKwpCaretInsert},
      {"a copy cutting through a field", true, 1, 2, 2, {"abcdef~", "xyz~"}, kKwpCaretInsert},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpLine* lines[2] = {paragraph("abcdef"), paragraph("xyz")};
    if (c.mark == 1) lines[0]->getAt(2)->propIndex = charProps(200, kKwpCharMark, 1);
    if (c.mark == 2) lines[0]->getAt(2)->propIndex = charProps(200, kKwpCharField, 1);
    layoutAll(body());
    caret().setLine(lines[0], 3, kKwpCaretText, true, false);
    caret().setSelection(lines[0], 1, -1);
    caret().setMode(kKwpCaretText);
    view()->dropCaretPending = 1;
    view()->dropCaretLine = lines[c.dropLine];
    view()->dropCaretOffset = c.dropOffset;
    view()->dropText(nullptr, 0, c.copy);
    layoutAll(body());
    EXPECT_EQ(texts(), c.want);
    EXPECT_EQ(view()->dropCaretLine, nullptr) << "the drop caret is gone";
    EXPECT_EQ(view()->dropCaretPending, 0);
    if (c.mode >= 0) {
      EXPECT_EQ(caret().mode, c.mode);
    }
    if (c.mark != 0) {
      EXPECT_EQ(caret().caretLine, lines[1]);
      EXPECT_EQ(caret().caretOffset, 2);
    }
  }
  // A move goes back in one undo step (regression: undo took back only its
  // arrival, leaving the text cut out of its place).
  clearFrame(body());
  KwpLine* first = paragraph("abcdef");
  KwpLine* second = paragraph("xyz");
  layoutAll(body());
  caret().setLine(first, 3, kKwpCaretText, true, false);
  caret().setSelection(first, 1, -1);
  caret().setMode(kKwpCaretText);
  view()->dropCaretPending = 1;
  view()->dropCaretLine = second;
  view()->dropCaretOffset = 1;
  view()->dropText(nullptr, 0, false);
  ASSERT_EQ(texts(), (std::vector<std::string>{"adef~", "xbcyz~"}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  layoutAll(body());
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcdef~", "xyz~"}));
  caret().setMode(kKwpCaretNone);
}

// Text dragged with a picture in it takes the picture along: a move
// carries it to the drop (the old frame goes with the range), a copy puts a
// picture of its own there and leaves the first in place. Undo takes the
// drop back whole.
TEST_F(KwpViewInsertTest, ATextDragHoldingAPictureDoesNotLoseIt) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "a copy" : "a move");
    clearFrame(body());
    KwpLine* lines[2] = {paragraph("abcd"), paragraph("xyz")};
    KwpFrame* f = pictureFrame(doc(), 300, 300);
    ASSERT_EQ(view()->anchorFrameAt(lines[0], 2, f, 0, kKwpOrderAppend), 1);
    f->setPage(page(), 0);
    const int32_t id = f->m_nId;
    layoutAll(body());
    caret().setLine(lines[0], 4, kKwpCaretText, true, false);
    caret().setSelection(lines[0], 1, -1);
    caret().setMode(kKwpCaretText);
    view()->dropCaretPending = 1;
    view()->dropCaretLine = lines[1];
    view()->dropCaretOffset = 1;
    view()->dropText(nullptr, 0, copy);
    layoutAll(body());
    const std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), copy ? 6u : 3u) << "a copy leaves a, b, the picture, c, d; a move leaves a, d";
    ASSERT_EQ(t[1].size(), 7u) << "x, b, the picture, c, y, z and the paragraph end";
    KwpLine* dropped = body()->linkedText()->last();
    const KwpChar* anchor = dropped->getAt(2);
    ASSERT_EQ(anchor->getKind(), kKwpCharObject);
    KwpFrame* arrived = doc()->findFrameById(anchor->code);
    ASSERT_NE(arrived, nullptr) << "the picture arrives with the text";
    EXPECT_NE(arrived, f);
    EXPECT_EQ(arrived->m_nType, kKwpFramePicture);
    EXPECT_EQ(arrived->m_pAnchorLine, dropped);
    EXPECT_EQ(doc()->findFrameById(id) != nullptr, copy) << "a copy keeps the first picture";
    EXPECT_EQ(view()->dropCaretLine, nullptr);
    // One undo step puts the text and the first picture back and takes the
    // arrived one away.
    const int32_t arrivedId = arrived->m_nId;
    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    layoutAll(body());
    const std::vector<std::string> back = texts();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].size(), 6u);
    EXPECT_EQ(back[1], "xyz~");
    EXPECT_NE(doc()->findFrameById(id), nullptr);
    EXPECT_EQ(doc()->findFrameById(arrivedId), nullptr) << "no picture is left without its character";
    caret().setMode(kKwpCaretNone);
  }
}

// An embedded object dragged with text goes along when its record can be
// copied: a record without one, or one that copies itself with the source
// of its data (a reader's record over its document's package), arrives
// at the drop. A record that cannot be copied would arrive as a preview
// alone: the move is refused and nothing changes; a copy still copies the
// text, without it.
TEST_F(KwpViewInsertTest, ATextDragHoldingAnEmbeddedObjectDoesNotLoseIt) {
  enum Record { kNone, kSourced, kBare };
  struct Case {
    const char* what;
    Record record;
    bool carried;
  } cases[] = {{"no record", kNone, true}, {"a record with its source", kSourced, true}, {"a bare record", kBare, false}};
  for (const Case& k : cases) {
    for (const bool copy : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (copy ? ", a copy" : ", a move"));
      clearFrame(body());
      KwpLine* lines[2] = {paragraph("abcd"), paragraph("xyz")};
      KwpFrame* f = doc()->createFrame(kKwpFrameEmbedded);
      ASSERT_NE(f, nullptr);
      f->m_rect = KrRect(0, 0, 300, 300);
      auto source = std::make_shared<int>(7);
      if (k.record == kSourced) f->setContent(static_cast<KwpObject*>(new SourcedRecord(source)));
      if (k.record == kBare) f->setContent(static_cast<KwpObject*>(new OleObjectRecord(2, 1, nullptr, 0, 0)));
      ASSERT_EQ(view()->anchorFrameAt(lines[0], 2, f, 0, kKwpOrderAppend), 1);
      f->setPage(page(), 0);
      const int32_t id = f->m_nId;
      layoutAll(body());
      caret().setLine(lines[0], 4, kKwpCaretText, true, false);
      caret().setSelection(lines[0], 1, -1);
      caret().setMode(kKwpCaretText);
      view()->dropCaretPending = 1;
      view()->dropCaretLine = lines[1];
      view()->dropCaretOffset = 1;
      view()->dropText(nullptr, 0, copy);
      layoutAll(body());
      const std::vector<std::string> t = texts();
      ASSERT_EQ(t.size(), 2u);
      EXPECT_EQ(view()->dropCaretLine, nullptr);
      if (!k.carried) {
        EXPECT_NE(doc()->findFrameById(id), nullptr) << "the object stays";
        EXPECT_EQ(t[0].size(), 6u) << "a, b, the object, c, d and the paragraph end stay in place";
        EXPECT_EQ(t[1], copy ? "xbcyz~" : "xyz~");
      } else {
        EXPECT_EQ(t[0].size(), copy ? 6u : 3u);
        ASSERT_EQ(t[1].size(), 7u) << "x, b, the object, c, y, z and the paragraph end";
        const KwpChar* anchor = body()->linkedText()->last()->getAt(2);
        ASSERT_EQ(anchor->getKind(), kKwpCharObject);
        KwpFrame* arrived = doc()->findFrameById(anchor->code);
        ASSERT_NE(arrived, nullptr) << "the object arrives with the text";
        EXPECT_EQ(arrived->m_nType, kKwpFrameEmbedded);
        EXPECT_EQ(doc()->findFrameById(id) != nullptr, copy);
        if (k.record == kSourced) {
          auto* record = static_cast<SourcedRecord*>(static_cast<KwpObject*>(arrived->content()));
          ASSERT_NE(record, nullptr) << "the record comes along";
          EXPECT_EQ(record->source, source) << "and still reaches the object's data";
        }
      }
      caret().setMode(kKwpCaretNone);
    }
  }
}

// A cut deletes what it copies: text holding an object the clipboard
// cannot carry is not cut (the text, the object and the clipboard stay);
// with an object it carries, the paste brings the object back with its
// record.
TEST_F(KwpViewInsertTest, ACutNeverDeletesAnObjectTheClipboardCannotCarry) {
  for (const bool bare : {true, false}) {
    SCOPED_TRACE(bare ? "a bare record" : "a record with its source");
    clearFrame(body());
    KwpClipBlock::setCurrent(nullptr);
    KwpLine* line = paragraph("abcd");
    paragraph("xyz");
    KwpFrame* f = doc()->createFrame(kKwpFrameEmbedded);
    ASSERT_NE(f, nullptr);
    f->m_rect = KrRect(0, 0, 300, 300);
    auto source = std::make_shared<int>(3);
    if (bare) {
      f->setContent(static_cast<KwpObject*>(new OleObjectRecord(2, 1, nullptr, 0, 0)));
    } else {
      f->setContent(static_cast<KwpObject*>(new SourcedRecord(source)));
    }
    ASSERT_EQ(view()->anchorFrameAt(line, 2, f, 0, kKwpOrderAppend), 1);
    f->setPage(page(), 0);
    const int32_t id = f->m_nId;
    layoutAll(body());
    caret().setLine(line, 4, kKwpCaretText, true, false);
    caret().setSelection(line, 1, -1);
    caret().setMode(kKwpCaretText);
    EXPECT_EQ(view()->cutSelection(), bare ? 0 : 1);
    layoutAll(body());
    if (bare) {
      EXPECT_EQ(texts()[0].size(), 6u) << "the text stays";
      EXPECT_NE(doc()->findFrameById(id), nullptr) << "the object stays";
      EXPECT_EQ(KwpClipBlock::current(), nullptr) << "the clipboard keeps what it held";
      caret().setMode(kKwpCaretNone);
      continue;
    }
    EXPECT_EQ(texts()[0], "ad~");
    KwpLine* target = body()->linkedText()->last();
    caret().setLine(target, 1, kKwpCaretInsert, true, false);
    ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
    layoutAll(body());
    const KwpChar* anchor = body()->linkedText()->last()->getAt(2);
    ASSERT_EQ(anchor->getKind(), kKwpCharObject);
    KwpFrame* pasted = doc()->findFrameById(anchor->code);
    ASSERT_NE(pasted, nullptr);
    auto* record = static_cast<SourcedRecord*>(static_cast<KwpObject*>(pasted->content()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->source, source);
    caret().setMode(kKwpCaretNone);
  }
  KwpClipBlock::setCurrent(nullptr);
}

// Cut text holding a picture and paste it: the picture comes back with
// it, and a second paste places a picture of its own. Pasted into another
// document the picture comes too, as a frame of that document showing the
// same picture from that document's own cache (it came without it).
TEST_F(KwpViewInsertTest, CutAndPastedTextKeepsItsPicture) {
  // A 1 x 1 PNG.
  static const uint8_t kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
      0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
      0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  auto addPng = [](KwpDoc* d) {
    auto* bytes = static_cast<uint8_t*>(KrMalloc(sizeof kPng));
    std::memcpy(bytes, kPng, sizeof kPng);
    return d->m_pictures.addPictureBytes(bytes, sizeof kPng);
  };
  auto bytesOf = [](KwpDoc* d, uint32_t id) {
    PictureCacheEntry* e = d->m_pictures.find(id);
    uint32_t size = 0;
    const uint8_t* data = e != nullptr && e->m_pImage != nullptr ? e->m_pImage->sourceData(&size, 1) : nullptr;
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
  };
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpLine* into = paragraph("xyz");
  KwpFrame* f = pictureFrame(doc(), 300, 300);
  KrShape* shape = KrShape::create(1, KrRect(0, 0, 300, 300));
  ASSERT_NE(shape, nullptr);
  f->setShapeFormat(shape);
  const uint32_t sourcePicture = addPng(doc());
  ASSERT_NE(sourcePicture, 0u);
  shape->picture()->m_nPictureId = sourcePicture;
  ASSERT_EQ(view()->anchorFrameAt(line, 2, f, 0, kKwpOrderAppend), 1);
  f->setPage(page(), 0);
  layoutAll(body());
  caret().setLine(line, 4, kKwpCaretText, true, false);
  caret().setSelection(line, 1, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->cutSelection(), 1);
  layoutAll(body());
  EXPECT_EQ(texts()[0], "ad~");
  std::vector<int32_t> ids;
  for (const int32_t at : {1, 4}) {
    SCOPED_TRACE(at);
    KwpLine* target = body()->linkedText()->last();
    caret().setLine(target, at, kKwpCaretInsert, true, false);
    ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
    layoutAll(body());
    target = body()->linkedText()->last();
    const KwpChar* anchor = target->getAt(at + 1);
    ASSERT_EQ(anchor->getKind(), kKwpCharObject);
    KwpFrame* pasted = doc()->findFrameById(anchor->code);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->m_nType, kKwpFramePicture);
    EXPECT_EQ(pasted->m_pAnchorLine, target);
    ids.push_back(pasted->m_nId);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]) << "each paste has a picture of its own";
  EXPECT_EQ(texts()[1], std::string{"xb"} + texts()[1][2] + "cb" + texts()[1][5] + "cyz~");
  (void)into;

  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = doc()->m_nSerial + 1;
  // The other document's picture of the same id is another picture.
  addPng(other);
  ASSERT_EQ(bytesOf(other, sourcePicture).size(), sizeof kPng);
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* there = paragraph(frame, u"q");
  other->m_caret.setLine(there, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
  const KwpLine* pasted = frame->linkedText()->first();
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->getCount(), 5) << "b, the picture, c, then the paragraph it went into";
  EXPECT_EQ(pasted->getAt(0)->code, 'b');
  EXPECT_EQ(pasted->getAt(2)->code, 'c');
  const KwpChar* anchor = pasted->getAt(1);
  ASSERT_EQ(anchor->getKind(), kKwpCharObject);
  KwpFrame* arrived = other->findFrameById(anchor->code);
  ASSERT_NE(arrived, nullptr) << "the picture is a frame of the other document";
  EXPECT_EQ(doc()->findFrameById(anchor->code) == arrived, false);
  auto* arrivedShape = dynamic_cast<KrShape*>(arrived->shapeFormat());
  ASSERT_NE(arrivedShape, nullptr);
  const uint32_t shown = arrivedShape->picture()->m_nPictureId;
  ASSERT_NE(shown, 0u);
  EXPECT_NE(shown, sourcePicture) << "a picture of the other document's own";
  EXPECT_EQ(bytesOf(other, shown), std::vector<uint8_t>(kPng, kPng + sizeof kPng));
  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
}

// A selected inline object dragged to another place in the text moves
// there with its character, keeps its id (links and animations name it by
// it) and stays selected; onto its own place or into a header from the body
// nothing moves; one undo step puts it back.
TEST_F(KwpViewInsertTest, ADraggedInlineObjectMovesInTheTextAsOneUndoStep) {
  struct Case {
    const char* what;
    int32_t dropLine, dropOffset;
    bool moves;
    std::vector<std::string> want;  // '@' for the object's character
  } cases[] = {
      {"to the next paragraph", 1, 1, true, {"abcd~", "x@yz~"}},
      {"further on its own line", 0, 4, true, {"abc@d~", "xyz~"}},
      {"back on its own line", 0, 0, true, {"@abcd~", "xyz~"}},
      {"onto its own place", 0, 2, false, {"ab@cd~", "xyz~"}},
      {"just behind itself", 0, 3, false, {"ab@cd~", "xyz~"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearFrame(body());
    KwpLine* lines[2] = {paragraph("abcd"), paragraph("xyz")};
    KwpFrame* f = pictureFrame(doc(), 300, 300);
    ASSERT_EQ(view()->anchorFrameAt(lines[0], 2, f, 0, kKwpOrderAppend), 1);
    f->setPage(page(), 0);
    const int32_t id = f->m_nId;
    layoutAll(body());
    caret().setLine(lines[0], 2, kKwpCaretInsert, true, false);
    caret().mode = kKwpCaretObjects;
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(f);
    auto shown = [&]() {
      std::vector<std::string> out = texts();
      for (std::string& t : out)
        for (char& ch : t)
          if (static_cast<unsigned char>(ch) < 32 && ch != '~') ch = '@';
      return out;
    };
    view()->dropCaretPending = 1;
    view()->dropCaretLine = lines[c.dropLine];
    view()->dropCaretOffset = c.dropOffset;
    view()->dropText(nullptr, 0, false);
    layoutAll(body());
    EXPECT_EQ(shown(), c.want);
    EXPECT_EQ(view()->dropCaretLine, nullptr);
    KwpFrame* selected = doc()->m_selFrames.firstItem();
    if (!c.moves) {
      EXPECT_EQ(selected, f);
      continue;
    }
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->m_nId, id) << "the object keeps its id";
    EXPECT_EQ(doc()->findFrameById(id), selected);
    EXPECT_TRUE(selected->isInline());
    EXPECT_EQ(caret().mode, kKwpCaretObjects);
    EXPECT_EQ(selected->m_pAnchorLine->getAt(selected->m_nAnchorIndex)->code, static_cast<uint16_t>(selected->m_nId));
    EXPECT_EQ(selected->m_rect.right - selected->m_rect.left, 300) << "it keeps its size";
    ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
    layoutAll(body());
    EXPECT_EQ(shown(), (std::vector<std::string>{"ab@cd~", "xyz~"}));
    EXPECT_EQ(doc()->findFrameById(id), f) << "the frame itself is back";
    ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
    layoutAll(body());
    EXPECT_EQ(shown(), c.want);
    ASSERT_NE(doc()->findFrameById(id), nullptr);
    EXPECT_NE(doc()->findFrameById(id), f) << "one frame of that id, the moved one";
    caret().setMode(kKwpCaretNone);
    doc()->m_selFrames.clear(false);
  }
}

// Copied text pasted into another document names that document's fonts,
// styles and lists: a font by its face, a style by its name (a missing one
// comes with the styles it is based on, an existing one of the same name
// stays as it is), a list by its definition.
TEST_F(KwpViewInsertTest, TextPastedIntoAnotherDocumentNamesItsFontsStylesAndLists) {
  auto font = [](KwpDoc* d, const char* face) {
    KwpFontRecord r;
    r.clear();
    r.setFaceName(face);
    return static_cast<uint16_t>(d->m_fonts.findOrAdd(r));
  };
  auto style = [](KwpDoc* d, const char* name, int32_t basedOn, int32_t size) {
    KwpStyle s;
    s.name = KrString(name);
    s.basedOn = basedOn;
    s.charProps().size = static_cast<uint16_t>(size);
    return d->m_styles.addStyle(s);
  };
  auto faceOf = [](KwpDoc* d, uint16_t index) {
    const KwpFontRecord* r = d->m_fonts.getAt(index);
    std::string out;
    for (int32_t i = 0; r != nullptr && i < r->faceNameLength(); ++i) out += static_cast<char>(r->faceName[i]);
    return out;
  };
  // The source: "abc" in Arial and the character style "Kept", the
  // paragraph in "Quote" (based on "Quote Base") and in a nine-level list.
  const uint16_t arial = font(doc(), "Arial");
  const int32_t quoteBase = style(doc(), "Quote Base", 1, 260);
  const int32_t quote = style(doc(), "Quote", quoteBase, 280);
  const int32_t kept = style(doc(), "Kept", 1, 400);
  KwpNumbering bullets, letters;
  bullets.initBuiltin(KrString("Wingdings"), 1);
  letters.initBuiltin(KrString("Arial"), 13);
  doc()->m_numbering.findOrAdd(bullets);
  const int32_t list = doc()->m_numbering.findOrAdd(letters) + 1;
  KwpCharProps p;
  p.latinFont = arial;
  p.charStyleId = static_cast<uint16_t>(kept);
  KwpLine* line = paragraph(body(), u"abc", static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p)));
  KwpLine* quoted = paragraph(body(), u"def", line->getAt(0)->propIndex);
  quoted->m_nParaStyleId = quote;
  quoted->m_nNumberingId = list;
  layoutAll(body());
  doc()->m_nSerial = 1;  // as opening gives each document its own
  caret().setLine(quoted, 4, kKwpCaretText, true, false);
  caret().setSelection(line, 0, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->copySelection(), 1);
  caret().setMode(kKwpCaretNone);

  // The target: Courier first in its font table, its own "Kept".
  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = 2;
  const uint16_t courier = font(other, "Courier");
  const int32_t otherKept = style(other, "Kept", 1, 300);
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* into = paragraph(frame, u"xy");
  other->m_caret.setLine(into, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);

  // "abc" joins the paragraph it was dropped into; "def" is a paragraph of
  // its own.
  const KwpLine* pasted = frame->linkedText()->first();
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->getAt(0)->code, 'a');
  pasted = frame->linkedText()->nextInList(pasted);
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->getAt(0)->code, 'd');
  const KwpCharProps& r = other->m_charProps.recordAt(pasted->getAt(0)->propIndex);
  EXPECT_NE(r.latinFont, courier);
  EXPECT_EQ(faceOf(other, r.latinFont), "Arial");
  EXPECT_EQ(r.charStyleId, otherKept) << "the target's own style of that name";
  ASSERT_NE(other->m_styles.findById(otherKept), nullptr);
  EXPECT_EQ(other->m_styles.findById(otherKept)->charProps().size, 300) << "and it stays as it was";
  const KwpStyle* q = other->m_styles.findById(pasted->m_nParaStyleId);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->name == KrString("Quote"));
  EXPECT_EQ(q->charProps().size, 280);
  const KwpStyle* base = other->m_styles.findById(q->basedOn);
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(base->name == KrString("Quote Base"));
  EXPECT_EQ(base->basedOn, 1);
  const KwpNumbering* n = other->m_numbering.getAt(pasted->m_nNumberingId - 1);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->equals(letters));

  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
}

// A link in text pasted into another document names a record of that
// document holding the link's target, added there under an id of its own;
// the target's record of the same id stays its own. Before, the marks kept
// the source's id and the pasted link led to whatever the target held
// under it.
TEST_F(KwpViewInsertTest, ALinkPastedIntoAnotherDocumentKeepsItsTarget) {
  auto link = [](KwpDoc* d, const char* target) {
    KwpField* f = new KwpField();
    f->target = KrString(target);
    bool stored = false;
    const int32_t id = d->m_fields.add(f, &stored);
    if (!stored) delete f;
    return id;
  };
  auto targetOf = [](KwpDoc* d, int32_t id) {
    const KwpFieldBase* base = d->m_fields.findById(id);
    const KwpField* f = base != nullptr && base->fieldKind == KwpField::kKind ? static_cast<const KwpField*>(base) : nullptr;
    return f != nullptr ? std::string(f->target.latin1() != nullptr ? f->target.latin1() : "") : std::string("(none)");
  };
  clearFrame(body());
  link(doc(), "https://first.example");
  const int32_t id = link(doc(), "https://link.example");
  ASSERT_EQ(id, 2);
  // "a", the link's start mark, its text "bc", its end mark, "d".
  KwpLine* line = paragraph(body(), u"aSbcEd");
  const uint16_t props = line->getAt(0)->propIndex;
  line->getAt(1)->set(static_cast<uint16_t>(id), props, kKwpCharField, 1);
  line->getAt(2)->set('b', props, kKwpCharField, 4);
  line->getAt(3)->set('c', props, kKwpCharField, 4);
  line->getAt(4)->set(static_cast<uint16_t>(id), props, kKwpCharField, 2);
  layoutAll(body());
  doc()->m_nSerial = 1;
  caret().setLine(line, 6, kKwpCaretText, true, false);
  caret().setSelection(line, 0, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->copySelection(), 1);
  caret().setMode(kKwpCaretNone);

  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = 2;
  ASSERT_EQ(link(other, "https://other.example"), 1);
  ASSERT_EQ(link(other, "https://second.example"), 2);
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* into = paragraph(frame, u"xy");
  std::vector<int32_t> pastedIds;
  for (int32_t pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    other->m_caret.setLine(into, 0, kKwpCaretInsert, true, false);
    ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
    const KwpLine* pasted = frame->linkedText()->first();
    ASSERT_NE(pasted, nullptr);
    ASSERT_GE(pasted->getCount(), 6);
    const KwpChar* start = pasted->getAt(1);
    const KwpChar* end = pasted->getAt(4);
    ASSERT_EQ(start->getKind(), kKwpCharField);
    ASSERT_EQ(end->getKind(), kKwpCharField);
    EXPECT_EQ(start->code, end->code) << "both marks name one record";
    EXPECT_EQ(targetOf(other, start->code), "https://link.example");
    EXPECT_EQ(pasted->getAt(2)->code, 'b') << "the link's text is text";
    pastedIds.push_back(start->code);
  }
  EXPECT_NE(pastedIds[0], pastedIds[1]) << "each paste has a record of its own";
  EXPECT_EQ(targetOf(other, 1), "https://other.example") << "the target's own links stay";
  EXPECT_EQ(targetOf(other, 2), "https://second.example");
  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
}

// Text pasted into another document brings its text boxes and tables: the
// box's text and the cells' text name that document's records (a font by
// its face, not by the source's index), and the table is a table of its
// own there. Before, they were left out.
TEST_F(KwpViewInsertTest, BoxesAndTablesPastedIntoAnotherDocumentNameItsRecords) {
  auto font = [](KwpDoc* d, const char* face) {
    KwpFontRecord r;
    r.clear();
    r.setFaceName(face);
    return static_cast<uint16_t>(d->m_fonts.findOrAdd(r));
  };
  auto faceOf = [](KwpDoc* d, uint16_t index) {
    const KwpFontRecord* r = d->m_fonts.getAt(index);
    std::string out;
    for (int32_t i = 0; r != nullptr && i < r->faceNameLength(); ++i) out += static_cast<char>(r->faceName[i]);
    return out;
  };
  clearFrame(body());
  KwpCharProps arial;
  arial.latinFont = font(doc(), "Arial");
  const uint16_t arialProps = static_cast<uint16_t>(doc()->m_charProps.findOrAdd(arial));
  KwpLine* line = paragraph("abcd");
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  ASSERT_NE(box, nullptr);
  box->m_rect = KrRect(0, 0, 2000, 600);
  if (box->linkedText() == nullptr) box->setContent(box->createContent(kKwpFrameTextBox));
  paragraph(box, u"box", arialProps);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, box, 0, kKwpOrderAppend), 1);
  box->setPage(page(), 0);
  KwpFrame* table = KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), KrRect(0, 1000, 3000, 2000), 2, 2);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->table(), nullptr);
  KwpCell* first = table->table()->getRowAt(0)->getCellAt(0);
  ASSERT_NE(first, nullptr);
  KwpLinkedText* cellText = first->m_pFrame->linkedText();
  ASSERT_NE(cellText, nullptr);
  for (KwpLine* l = cellText->first(); l != nullptr; l = cellText->nextInList(l))
    for (int32_t i = 0; i < l->getCount(); ++i) l->getAt(i)->propIndex = arialProps;
  ASSERT_EQ(view()->anchorFrameAt(line, 4, table, 0, kKwpOrderAppend), 1);
  const int32_t sourceTableId = table->table()->m_nTableId;
  layoutAll(body());
  doc()->m_nSerial = 1;
  // A table stands on a line of its own: the range runs to the line after.
  KwpLine* last = body()->linkedText()->last();
  ASSERT_NE(last, line);
  caret().setLine(last, 1, kKwpCaretText, true, false);
  caret().setSelection(line, 1, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->copySelection(), 1);
  caret().setMode(kKwpCaretNone);

  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = 2;
  font(other, "Courier");
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* into = paragraph(frame, u"q");
  other->m_caret.setLine(into, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
  std::vector<KwpFrame*> objects;
  for (KwpLine* pasted = frame->linkedText()->first(); pasted != nullptr; pasted = frame->linkedText()->nextInList(pasted)) {
    for (int32_t i = 0; i < pasted->getCount(); ++i) {
      const KwpChar* c = pasted->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = other->findFrameById(c->code);
      ASSERT_NE(f, nullptr) << "each object is a frame of the other document";
      objects.push_back(f);
    }
  }
  ASSERT_EQ(objects.size(), 2u) << "the box and the table";
  ASSERT_EQ(objects[0]->m_nType, kKwpFrameTextBox);
  const KwpLine* boxLine = objects[0]->linkedText()->first();
  ASSERT_NE(boxLine, nullptr);
  EXPECT_EQ(boxLine->getAt(0)->code, 'b');
  EXPECT_EQ(faceOf(other, other->m_charProps.recordAt(boxLine->getAt(0)->propIndex).latinFont), "Arial");
  ASSERT_EQ(objects[1]->m_nType, kKwpFrameTable);
  ASSERT_NE(objects[1]->table(), nullptr);
  EXPECT_NE(objects[1]->table()->m_nTableId, sourceTableId) << "a table of its own";
  const KwpLine* cellLine = objects[1]->table()->getRowAt(0)->getCellAt(0)->m_pFrame->linkedText()->first();
  ASSERT_NE(cellLine, nullptr);
  EXPECT_EQ(faceOf(other, other->m_charProps.recordAt(cellLine->getAt(0)->propIndex).latinFont), "Arial");
  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
}

// Text holding a text box whose own text anchors a picture is cut and
// pasted whole: the box comes back with a picture of its own anchored in
// its text, and so it does pasted into another document. Before, such a
// cut was refused and the paste had nothing to bring.
TEST_F(KwpViewInsertTest, ABoxHoldingAPictureIsCutAndPastedWithIt) {
  // The box's picture: the cell in the box's text names a frame of the
  // document that is a picture, not the box, and no other paste's.
  auto innerOf = [](KwpDoc* d, const KwpFrame* box) -> KwpFrame* {
    const KwpLinkedText* text = box != nullptr ? box->linkedText() : nullptr;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharObject) return d->findFrameById(l->getAt(i)->code);
      }
    }
    return nullptr;
  };
  auto boxAt = [](KwpDoc* d, KwpLinkedText* list) -> KwpFrame* {
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = d->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->m_nType == kKwpFrameTextBox) return f;
      }
    }
    return nullptr;
  };
  clearFrame(body());
  KwpClipBlock::setCurrent(nullptr);
  KwpLine* line = paragraph("abcd");
  paragraph("xyz");
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  ASSERT_NE(box, nullptr);
  box->m_rect = KrRect(0, 0, 3000, 900);
  if (box->linkedText() == nullptr) box->setContent(box->createContent(kKwpFrameTextBox));
  KwpLine* boxLine = paragraph(box, u"p\x01q");
  KwpFrame* picture = pictureFrame(doc(), 300, 300);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  picture->setPage(page(), 0);
  boxLine->getAt(1)->propIndex = charProps(200, kKwpCharObject);
  boxLine->getAt(1)->code = static_cast<uint16_t>(picture->m_nId);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, box, 0, kKwpOrderAppend), 1);
  box->setPage(page(), 0);
  ASSERT_EQ(innerOf(doc(), box), picture);
  layoutAll(body());
  caret().setLine(line, 4, kKwpCaretText, true, false);
  caret().setSelection(line, 1, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->cutSelection(), 1) << "the box is carried, so the cut is made";
  layoutAll(body());
  EXPECT_EQ(texts()[0], "ad~");
  EXPECT_EQ(boxAt(doc(), body()->linkedText()), nullptr);
  auto floats = [&](const KwpFrame* f) {
    for (KwpFrame* g = doc()->m_floatFrames.first(); g != nullptr; g = doc()->m_floatFrames.next(g)) {
      if (g == f) return true;
    }
    return false;
  };
  EXPECT_FALSE(floats(picture)) << "the box's picture left with the box, not stayed on the page";
  // Undone, the cut gives both back, the picture in the box's text.
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(boxAt(doc(), body()->linkedText()), box);
  EXPECT_TRUE(floats(picture));
  EXPECT_EQ(innerOf(doc(), box), picture);
  EXPECT_EQ(picture->m_pAnchorLine, boxLine);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_FALSE(floats(picture));
  layoutAll(body());
  KwpLine* target = body()->linkedText()->last();
  caret().setLine(target, 1, kKwpCaretInsert, true, false);
  ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
  layoutAll(body());
  KwpFrame* pastedBox = boxAt(doc(), body()->linkedText());
  ASSERT_NE(pastedBox, nullptr);
  KwpFrame* pastedPicture = innerOf(doc(), pastedBox);
  ASSERT_NE(pastedPicture, nullptr) << "the box's picture came with it";
  EXPECT_EQ(pastedPicture->m_nType, kKwpFramePicture);
  EXPECT_NE(pastedPicture, picture);
  EXPECT_EQ(pastedPicture->m_pOwner, &doc()->m_floatFrames);
  // A second paste brings a second picture.
  caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
  KwpFrame* again = boxAt(doc(), body()->linkedText());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again, pastedBox);
  EXPECT_NE(innerOf(doc(), again), pastedPicture);
  EXPECT_NE(innerOf(doc(), again), nullptr);

  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = doc()->m_nSerial + 1;
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* there = paragraph(frame, u"q");
  other->m_caret.setLine(there, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
  KwpFrame* otherBox = boxAt(other, frame->linkedText());
  ASSERT_NE(otherBox, nullptr) << "the box comes into the other document";
  KwpFrame* otherPicture = innerOf(other, otherBox);
  ASSERT_NE(otherPicture, nullptr) << "with its picture";
  EXPECT_EQ(otherPicture->m_nType, kKwpFramePicture);
  EXPECT_EQ(otherPicture->m_pOwner, &other->m_floatFrames);
  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
  caret().setMode(kKwpCaretNone);
}

// A box whose text holds a memo range, pasted in its document, comes with
// a memo of its own: the pasted range names a new memo with the same text,
// and the first memo keeps its one range. Pasted into another document it
// comes without the range.
TEST_F(KwpViewInsertTest, APastedBoxHasAMemoOfItsOwn) {
  clearFrame(body());
  KwpClipBlock::setCurrent(nullptr);
  KwpLine* line = paragraph("abcd");
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  ASSERT_NE(box, nullptr);
  box->m_rect = KrRect(0, 0, 3000, 900);
  if (box->linkedText() == nullptr) box->setContent(box->createContent(kKwpFrameTextBox));
  KwpLine* boxLine = paragraph(box, u"pqrs");
  KwpMemo* memo = new KwpMemo(KrString("note"));
  const int32_t id = doc()->m_memos.insertWithLowestFreeId(memo);
  ASSERT_GE(id, 0);
  boxLine->getAt(1)->propIndex = charProps(200, kKwpCharMemo, 1);
  boxLine->getAt(1)->code = static_cast<uint16_t>(id);
  boxLine->getAt(3)->propIndex = charProps(200, kKwpCharMemo, 2);
  boxLine->getAt(3)->code = static_cast<uint16_t>(id);
  boxLine->setFlag(kKwpLineMemoStarts, 1);
  boxLine->setFlag(kKwpLineMemoEnds, 1);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, box, 0, kKwpOrderAppend), 1);
  box->setPage(page(), 0);
  layoutAll(body());
  caret().setLine(line, 4, kKwpCaretText, true, false);
  caret().setSelection(line, 1, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->copySelection(), 1);
  KwpLine* target = body()->linkedText()->last();
  caret().setLine(target, target->getCount() - 1, kKwpCaretInsert, true, false);
  const int32_t memos = doc()->m_memos.getCount();
  ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
  KwpFrame* pasted = nullptr;
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      KwpFrame* f = c->getKind() == kKwpCharObject ? doc()->findFrameById(c->code) : nullptr;
      if (f != nullptr && f != box && f->m_nType == kKwpFrameTextBox) pasted = f;
    }
  }
  ASSERT_NE(pasted, nullptr);
  const KwpLine* copied = pasted->linkedText()->first();
  while (copied != nullptr && copied->getCount() < 4) copied = pasted->linkedText()->nextInList(copied);
  ASSERT_NE(copied, nullptr);
  const int32_t named = copied->getAt(1)->code;
  EXPECT_NE(named, id) << "a memo of its own";
  EXPECT_EQ(copied->getAt(3)->code, named);
  EXPECT_EQ(doc()->m_memos.getCount(), memos + 1);
  const KwpMemo* own = doc()->m_memos.findById(named);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->text == KrString("note"));
  EXPECT_EQ(boxLine->getAt(1)->code, id);

  // Into another document the box comes without the range (the memo is
  // its document's), where before it did not come at all.
  KwpDoc* other = new KwpDoc();
  KwpLayoutDocState::reset(other);
  other->m_nSerial = doc()->m_nSerial + 1;
  KwpFrame* frame = new KwpFrame();
  frame->m_nType = kKwpFrameBody;
  frame->setContent(frame->createContent(kKwpFrameBody));
  frame->setId(other->issueFrameId(), 0);
  frame->m_rect = KrRect(1440, 1701, 10466, 15398);
  other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
  frame->setPage(other->getPageAt(1), 0);
  KwpLine* there = paragraph(frame, u"q");
  other->m_caret.setLine(there, 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
  KwpFrame* arrived = nullptr;
  for (KwpLine* l = frame->linkedText()->first(); l != nullptr; l = frame->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      KwpFrame* f = c->getKind() == kKwpCharObject ? other->findFrameById(c->code) : nullptr;
      if (f != nullptr && f->m_nType == kKwpFrameTextBox) arrived = f;
    }
  }
  ASSERT_NE(arrived, nullptr) << "the box comes into the other document";
  std::string text;
  for (KwpLine* l = arrived->linkedText()->first(); l != nullptr; l = arrived->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      EXPECT_NE(KwpChar::recordIn(&other->m_charProps, c->propIndex).kind, kKwpCharMemo);
      if (c->code >= 'a' && c->code <= 'z') text += static_cast<char>(c->code);
    }
  }
  EXPECT_EQ(text, "pr");
  other->m_caret.setMode(kKwpCaretNone);
  KwpClipBlock::setCurrent(nullptr);
  KwpLayoutDocState::forget(other);
  delete other;
  caret().setMode(kKwpCaretNone);
}

// Copying a selected text box whose text anchors a picture adds no object
// to the document: before, the picture's copy joined the document's
// floating objects, anchored nowhere.
TEST_F(KwpViewInsertTest, CopyingASelectedBoxAddsNoObjectToTheDocument) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  ASSERT_NE(box, nullptr);
  box->m_rect = KrRect(0, 0, 3000, 900);
  if (box->linkedText() == nullptr) box->setContent(box->createContent(kKwpFrameTextBox));
  KwpLine* boxLine = paragraph(box, u"p\x01q");
  KwpFrame* picture = pictureFrame(doc(), 300, 300);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  picture->setPage(page(), 0);
  boxLine->getAt(1)->propIndex = charProps(200, kKwpCharObject);
  boxLine->getAt(1)->code = static_cast<uint16_t>(picture->m_nId);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, box, 0, kKwpOrderAppend), 1);
  box->setPage(page(), 0);
  auto count = [&]() {
    int32_t n = 0;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) ++n;
    return n;
  };
  const int32_t before = count();
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(box);
  KwpClipBlock* block = view()->captureSelection();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->kind, KwpClipBlock::kObjects);
  ASSERT_EQ(block->frames->getCount(), 1);
  EXPECT_EQ(count(), before);
  KrString text;
  block->toPlainText(&text);
  EXPECT_GT(text.length(), 0);
  delete block;
  doc()->m_selFrames.clear(false);
}

// Text holding a table whose cell anchors a picture is cut and pasted
// with the picture: each pasted table's cell names a picture of its own,
// and the cut takes the table's picture along (undo gives it back in its
// cell). Before, every copy of the table named the one picture.
TEST_F(KwpViewInsertTest, ATableHoldingAPictureIsCutAndPastedWithIt) {
  auto tableIn = [](KwpDoc* d, KwpLinkedText* list) -> KwpFrame* {
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = d->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->m_nType == kKwpFrameTable) return f;
      }
    }
    return nullptr;
  };
  // The frame the first object cell of the table's first cell names.
  auto cellObject = [](KwpDoc* d, KwpFrame* table) -> KwpFrame* {
    KwpCell* cell = table != nullptr && table->table() != nullptr ? table->table()->getRowAt(0)->getCellAt(0) : nullptr;
    KwpLinkedText* text = cell != nullptr && cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharObject) return d->findFrameById(l->getAt(i)->code);
      }
    }
    return nullptr;
  };
  auto floats = [&](const KwpFrame* f) {
    for (KwpFrame* g = doc()->m_floatFrames.first(); g != nullptr; g = doc()->m_floatFrames.next(g)) {
      if (g == f) return true;
    }
    return false;
  };
  clearFrame(body());
  KwpClipBlock::setCurrent(nullptr);
  KwpLine* line = paragraph("abcd");
  KwpFrame* table = KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), KrRect(0, 1000, 3000, 2000), 2, 2);
  ASSERT_NE(table, nullptr);
  KwpCell* first = table->table()->getRowAt(0)->getCellAt(0);
  KwpLine* cellLine = paragraph(first->m_pFrame, u"p\x01q");
  KwpFrame* picture = pictureFrame(doc(), 300, 300);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  picture->setPage(page(), 0);
  cellLine->getAt(1)->propIndex = charProps(200, kKwpCharObject);
  cellLine->getAt(1)->code = static_cast<uint16_t>(picture->m_nId);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, table, 0, kKwpOrderAppend), 1);
  ASSERT_EQ(cellObject(doc(), table), picture);
  layoutAll(body());
  KwpLine* last = body()->linkedText()->last();
  ASSERT_NE(last, line);
  caret().setLine(last, 1, kKwpCaretText, true, false);
  caret().setSelection(line, 1, -1);
  caret().setMode(kKwpCaretText);
  ASSERT_EQ(view()->cutSelection(), 1);
  layoutAll(body());
  EXPECT_EQ(tableIn(doc(), body()->linkedText()), nullptr);
  EXPECT_FALSE(floats(picture)) << "the cell's picture left with its table";
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(tableIn(doc(), body()->linkedText()), table);
  EXPECT_TRUE(floats(picture));
  EXPECT_EQ(cellObject(doc(), table), picture);
  ASSERT_EQ(doc()->m_undo.redo(doc(), view()), 1);
  EXPECT_FALSE(floats(picture));
  layoutAll(body());
  std::vector<KwpFrame*> pictures;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    caret().setLine(body()->linkedText()->first(), 0, kKwpCaretInsert, true, false);
    ASSERT_EQ(view()->pasteClipboard(nullptr), 1);
    layoutAll(body());
    KwpFrame* pasted = tableIn(doc(), body()->linkedText());
    ASSERT_NE(pasted, nullptr);
    KwpFrame* inCell = cellObject(doc(), pasted);
    ASSERT_NE(inCell, nullptr) << "the cell's picture came with the table";
    EXPECT_EQ(inCell->m_nType, kKwpFramePicture);
    EXPECT_NE(inCell, picture);
    EXPECT_TRUE(floats(inCell));
    pictures.push_back(inCell);
  }
  EXPECT_NE(pictures[0], pictures[1]) << "each paste has a picture of its own";
  KwpClipBlock::setCurrent(nullptr);
  caret().setMode(kKwpCaretNone);
}

// A selected table dragged right before or right after a table (to the
// end of the line before one, or to the start of the line after one) is
// refused: nothing changes and no undo step is left. It moved a copy of
// the table onto the place it had.
TEST_F(KwpViewInsertTest, ATableDroppedNextToATableIsRefused) {
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  paragraph("xyz");
  KwpFrame* table =
      KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), KrRect(0, 1000, 3000, 2000), 2, 2);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, table, 0, kKwpOrderAppend), 1);
  layoutAll(body());
  ASSERT_TRUE(table->isInline());
  KwpLine* own = table->m_pAnchorLine;
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(table->m_nAnchorIndex, 0) << "the table stands on a line of its own";
  const std::vector<std::string> before = texts();
  for (const bool after : {false, true}) {
    SCOPED_TRACE(after ? "at the start of the line after it" : "at the end of the line before it");
    KwpLine* drop = after ? body()->linkedText()->nextInList(own) : body()->linkedText()->prevInList(own);
    ASSERT_NE(drop, nullptr);
    caret().setLine(own, 0, kKwpCaretInsert, true, false);
    caret().mode = kKwpCaretObjects;
    doc()->m_selFrames.clear(false);
    doc()->m_selFrames.append(table);
    const int32_t steps = doc()->m_undo.undoCount();
    view()->dropCaretPending = 1;
    view()->dropCaretLine = drop;
    view()->dropCaretOffset = after ? 0 : drop->getCount();
    view()->dropText(nullptr, 0, false);
    layoutAll(body());
    EXPECT_EQ(texts(), before);
    EXPECT_EQ(doc()->m_selFrames.firstItem(), table) << "the table itself stays";
    EXPECT_EQ(table->m_pAnchorLine, own);
    EXPECT_EQ(doc()->m_undo.undoCount(), steps) << "no undo step";
    EXPECT_EQ(view()->dropCaretLine, nullptr);
  }
  caret().setMode(kKwpCaretNone);
  doc()->m_selFrames.clear(false);
}

// A table holding a picture in a cell, dragged to another place in the
// text, arrives with a picture in that cell; undone, the table and its own
// picture are back. Before, the moved table's cell named the picture that
// went into the undo record with the table: it showed none.
TEST_F(KwpViewInsertTest, ADraggedTableKeepsThePictureInItsCell) {
  auto floats = [&](const KwpFrame* f) {
    for (KwpFrame* g = doc()->m_floatFrames.first(); g != nullptr; g = doc()->m_floatFrames.next(g)) {
      if (g == f) return true;
    }
    return false;
  };
  auto cellObject = [&](KwpFrame* t) -> KwpFrame* {
    KwpCell* cell = t != nullptr && t->table() != nullptr ? t->table()->getRowAt(0)->getCellAt(0) : nullptr;
    KwpLinkedText* text = cell != nullptr && cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() == kKwpCharObject) return doc()->findFrameById(l->getAt(i)->code);
      }
    }
    return nullptr;
  };
  clearFrame(body());
  KwpLine* line = paragraph("abcd");
  KwpLine* other = paragraph("xyz");
  KwpFrame* table =
      KwpTableSelection::createTableFrame(doc(), page(), doc()->issueFrameId(), KrRect(0, 1000, 3000, 2000), 2, 2);
  ASSERT_NE(table, nullptr);
  KwpLine* cellLine = paragraph(table->table()->getRowAt(0)->getCellAt(0)->m_pFrame, u"p\x01q");
  KwpFrame* picture = pictureFrame(doc(), 300, 300);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  picture->setPage(page(), 0);
  cellLine->getAt(1)->propIndex = charProps(200, kKwpCharObject);
  cellLine->getAt(1)->code = static_cast<uint16_t>(picture->m_nId);
  ASSERT_EQ(view()->anchorFrameAt(line, 2, table, 0, kKwpOrderAppend), 1);
  layoutAll(body());
  ASSERT_TRUE(table->isInline());
  caret().setLine(table->m_pAnchorLine, table->m_nAnchorIndex, kKwpCaretInsert, true, false);
  caret().mode = kKwpCaretObjects;
  doc()->m_selFrames.clear(false);
  doc()->m_selFrames.append(table);
  view()->dropCaretPending = 1;
  view()->dropCaretLine = other;
  view()->dropCaretOffset = 1;
  view()->dropText(nullptr, 0, false);
  layoutAll(body());
  KwpFrame* moved = doc()->findFrameById(table->m_nId);
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(moved, table) << "a copy under the table's id arrived";
  KwpFrame* inCell = cellObject(moved);
  ASSERT_NE(inCell, nullptr) << "the moved table's cell shows a picture";
  EXPECT_TRUE(floats(inCell));
  EXPECT_NE(inCell, picture);
  EXPECT_FALSE(floats(picture)) << "the table's own picture left with it";
  ASSERT_EQ(doc()->m_undo.undo(doc(), view()), 1);
  EXPECT_EQ(doc()->findFrameById(table->m_nId), table);
  EXPECT_TRUE(floats(picture));
  EXPECT_EQ(cellObject(table), picture);
  EXPECT_FALSE(floats(inCell));
  caret().setMode(kKwpCaretNone);
  doc()->m_selFrames.clear(false);
}

// An embedded object in text pasted into another document comes along when
// its record's copy stands alone (its data is its own or shared); one whose
// data only its own document reaches stays behind. A chart comes with the
// bytes of its part.
TEST_F(KwpViewInsertTest, EmbeddedObjectsPastedIntoAnotherDocumentComeWhenTheirDataTravels) {
  for (const int32_t kind : {0, 1, 2}) {
    const bool standsAlone = kind != 1;
    const bool chart = kind == 2;
    SCOPED_TRACE(chart ? "a chart" : standsAlone ? "a record that stands alone" : "a record bound to its document");
    // The first document is the current one again (the other one of the
    // last round took the slot).
    KrGetContext()->m_pKwpDocument = doc();
    clearFrame(body());
    KwpLine* line = paragraph("abcd");
    KwpFrame* f = nullptr;
    auto source = std::make_shared<int>(5);
    if (chart) {
      auto* c = new KwpChartFrame();
      c->setId(doc()->issueFrameId(), 0);
      ASSERT_TRUE(c->setChartPartBytes("<c:chartSpace/>", 15));
      f = c;
    } else {
      f = doc()->createFrame(kKwpFrameEmbedded);
      ASSERT_NE(f, nullptr);
      if (standsAlone) {
        f->setContent(static_cast<KwpObject*>(new SourcedRecord(source)));
      } else {
        f->setContent(static_cast<KwpObject*>(new HomeBoundRecord(source)));
      }
    }
    f->m_rect = KrRect(0, 0, 300, 300);
    ASSERT_EQ(view()->anchorFrameAt(line, 2, f, 0, kKwpOrderAppend), 1);
    f->setPage(page(), 0);
    layoutAll(body());
    doc()->m_nSerial = 1;
    caret().setLine(line, 4, kKwpCaretText, true, false);
    caret().setSelection(line, 1, -1);
    caret().setMode(kKwpCaretText);
    ASSERT_EQ(view()->copySelection(), 1);
    caret().setMode(kKwpCaretNone);

    KwpDoc* other = new KwpDoc();
    KwpLayoutDocState::reset(other);
    other->m_nSerial = 2;
    KwpFrame* frame = new KwpFrame();
    frame->m_nType = kKwpFrameBody;
    frame->setContent(frame->createContent(kKwpFrameBody));
    frame->setId(other->issueFrameId(), 0);
    frame->m_rect = KrRect(1440, 1701, 10466, 15398);
    other->getPageAt(1)->bodyRing()->insertByOrder(frame, kKwpOrderAppend);
    frame->setPage(other->getPageAt(1), 0);
    KwpLine* into = paragraph(frame, u"q");
    other->m_caret.setLine(into, 0, kKwpCaretInsert, true, false);
    ASSERT_EQ(other->m_view.pasteClipboard(nullptr), 1);
    const KwpLine* pasted = frame->linkedText()->first();
    ASSERT_NE(pasted, nullptr);
    KwpFrame* arrived = nullptr;
    for (int32_t i = 0; i < pasted->getCount(); ++i) {
      const KwpChar* c = pasted->getAt(i);
      if (c->getKind() == kKwpCharObject) arrived = other->findFrameById(c->code);
    }
    EXPECT_EQ(arrived != nullptr, standsAlone);
    if (arrived != nullptr && chart) {
      ASSERT_EQ(arrived->m_nType, kKwpFrameChart);
      EXPECT_EQ(static_cast<KwpChartFrame*>(arrived)->chartPartBytes(), "<c:chartSpace/>");
    } else if (arrived != nullptr) {
      EXPECT_EQ(arrived->m_nType, kKwpFrameEmbedded);
      auto* record = static_cast<SourcedRecord*>(static_cast<KwpObject*>(arrived->content()));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->source, source);
    }
    other->m_caret.setMode(kKwpCaretNone);
    KwpClipBlock::setCurrent(nullptr);
    KwpLayoutDocState::forget(other);
    delete other;
  }
  KrGetContext()->m_pKwpDocument = doc();
}

}  // namespace
