// Fields, the font table and font list, page-number sections, the viewport
// and the small model classes.
#include <gtest/gtest.h>

#include "platform/KrIcuConverters.h"

#include "kwp/model/frames/KwpConnectorList.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpField58.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpFontList.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/frame/KwpFrameVector.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/base/KwpViewProps.h"
#include "kwp/records/KwpViewport.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Exercises the small model classes mostly on objects built by hand, with the fixture supplying a
// document, lines and frames. Field tests start at the list, which hands out ids, and go on to the
// cells a field writes into a line, read back through the document's character property table. The
// font, page-number and viewport tests need no document, but the current font list is global state
// and has to be unregistered before the list dies. The remaining tests pin down copying and
// ownership: what a clone, a copied table or a deleted container shares with its source.
class KwpFieldsTest : public KwpDocTestBase {};

// Reads the ids in list order, so one comparison checks both which ids exist and that the list
// stays sorted by id.
std::vector<int32_t> ids(const KwpFieldList& list) {
  std::vector<int32_t> v;
  for (uint32_t i = 0; i < list.size(); ++i) v.push_back(list.getAt(i)->fieldId);
  return v;
}

// The list is born with a base field of id 0, so the first field added gets id 1. The add
// functions return the id given, not an index.
TEST_F(KwpFieldsTest, FieldsGetTheSmallestFreeIdAndAName) {
  KwpFieldList list;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.getAt(0)->fieldKind, KwpFieldBase::kKind);
  KwpField* a = new KwpField();
  KwpField* b = new KwpField();
  EXPECT_EQ(list.addField(a), 1);
  EXPECT_EQ(list.addField(b), 2);
  EXPECT_EQ(KrString::compare(a->fieldName, KrString("FIELD")), 0);
  EXPECT_EQ(KrString::compare(b->fieldName, KrString("FIELD")), 0);
  KwpFieldBase* named = new KwpField58();
  named->fieldName = "PAGE";
  // A default name is given only to a field without one; this field arrives named and keeps its
  // name.
  EXPECT_EQ(list.addField(named), 3);
  EXPECT_EQ(KrString::compare(named->fieldName, KrString("PAGE")), 0);

  // A gap at 2 is filled in place.
  list.getAt(2)->fieldId = 2;  // b
  // takeAt hands the object over but leaves its slot, so the test closes the gap itself: the entry
  // with id 3 moves from index 3 to index 2, then the list shrinks by one.
  delete static_cast<KwpFieldBase*>(list.takeAt(2));
  for (uint32_t i = 2; i + 1 < list.size(); ++i) list.setAt(i, list.takeAt(i + 1));
  list.resize(list.size() - 1);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{0, 1, 3}));
  KwpFieldBase* c = new KwpFieldBase();
  // With 0, 1 and 3 in use the smallest free id is 2, and the field goes in before id 3 instead of
  // at the end.
  EXPECT_EQ(list.add(c), 2);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(list.findById(2), c);
  EXPECT_EQ(list.findById(9), nullptr);
  EXPECT_EQ(list.maxId(), 3);
  // Only a can count here: b is deleted, and the other entries are not of class KwpField. Giving a
  // a link kind therefore settles the whole list.
  EXPECT_TRUE(list.hasUnresolvedLink());
  a->linkKind = KwpField::kWebAddress;
  EXPECT_FALSE(list.hasUnresolvedLink());

  // Clearing does not leave an empty list: the base field with id 0 is there again.
  list.clear();
  EXPECT_EQ(ids(list), (std::vector<int32_t>{0}));
}

TEST_F(KwpFieldsTest, CloneAndCopyKeepTheFieldKind) {
  KrString display("ab");
  KrString target("http://x");
  KwpField link(KwpField::kWebAddress, 7, &display, &target, nullptr);
  EXPECT_EQ(link.fieldTextLength, 2);
  EXPECT_EQ(link.fieldText[0], 'a');
  link.fieldId = 4;
  KwpFieldBase* copy = KwpFieldList::clone(&link);
  // This check has to stop the test, because the cast below is valid only if the clone was made as
  // a KwpField.
  ASSERT_EQ(copy->fieldKind, KwpField::kKind);
  KwpField* f = static_cast<KwpField*>(copy);
  EXPECT_EQ(f->fieldId, 4);
  EXPECT_EQ(f->linkWord, 7);
  EXPECT_EQ(KrString::compare(f->target, target), 0);
  EXPECT_EQ(f->fieldTextLength, 2);
  EXPECT_NE(f->fieldText, link.fieldText) << "the text is the copy's own";
  EXPECT_TRUE(f->markerBit7());
  delete copy;

  // Double-byte display text is joined into units.
  KrString dbcs;
  // The lead byte 0xB1 and trail byte 0xBC become the single unit 0xB1BC, while the ASCII byte
  // stands alone, so three bytes give two units. The unit is the raw byte pair, not a Unicode code
  // point.
  dbcs += KrChar(0xB1);
  dbcs += KrChar(0xBC);
  dbcs += KrChar('x');
  KwpField korean(0, 0, &dbcs, &target, nullptr);
  ASSERT_EQ(korean.fieldTextLength, 2);
  EXPECT_EQ(korean.fieldText[0], 0xB1BC);
  EXPECT_EQ(korean.fieldText[1], 'x');
}

TEST_F(KwpFieldsTest, FieldInsertionIsRefusedWhileMasterPagesAreCurrent) {
  doc()->m_flags[0] |= 0x02;
  KwpField* f = new KwpField();
  // A refusal returns 0, which is never the id of an added field, and the list does not keep the
  // field. The caller still owns it, which is why f can be offered again below.
  EXPECT_EQ(doc()->m_fields.addFieldAt(doc(), f, nullptr, 0), 0);
  EXPECT_EQ(doc()->m_fields.size(), 1u);
  doc()->m_flags[0] = 0;
  EXPECT_EQ(doc()->m_fields.addFieldAt(doc(), f, nullptr, 0), 1);
  KwpImportedField element{42, 0};
  KwpField* g = new KwpField();
  // The field takes its link word from the imported element, and the element is marked as used.
  EXPECT_EQ(doc()->m_fields.addImportedField(g, &element), 2);
  EXPECT_EQ(g->linkWord, 42);
  EXPECT_EQ(element.bUsed, 1);
}

// An 8-bit face name is in the Korean code page: "Gulim" in EUC-KR is the
// same face as its UTF-16 name (its byte pairs joined were another name).
TEST_F(KwpFieldsTest, EightBitFaceNamesAreKoreanText) {
  // Without the converters the Korean bytes cannot become UTF-16, so the test would fail for a
  // reason outside the font table.
  if (loadUCNVlib() != 1) GTEST_SKIP() << "no ICU converters";
  KwpFontTable table;
  const int32_t gulim = table.addFontName8("\xB1\xBC\xB8\xB2");
  EXPECT_EQ(gulim, 1);
  EXPECT_TRUE(table.getAt(gulim)->sameFaceName(W(u"\uAD74\uB9BC")));
  EXPECT_EQ(table.addFontName(W(u"\uAD74\uB9BC")), gulim);
  // Times New Roman is the entry a new table starts with, so its index 0 is a valid result and not
  // a failure.
  EXPECT_EQ(table.addFontName8("Times New Roman"), 0);
}

TEST_F(KwpFieldsTest, FontTableFindsNamesIgnoringAsciiCase) {
  KwpFontTable table;
  ASSERT_EQ(table.count(), 1u);
  EXPECT_TRUE(table.getAt(0)->sameFaceName(W(u"Times New Roman")));
  int32_t arial = table.addFontName(W(u"Arial"));
  EXPECT_EQ(arial, 1);
  EXPECT_EQ(table.addFontName(W(u"ARIAL")), 1);
  // The whole name is compared: sharing the prefix "Arial" does not make it the same face.
  EXPECT_EQ(table.addFontName(W(u"Arial Black")), 2);
  EXPECT_EQ(table.addFontName8("arial"), 1);
  KwpFontTable copy;
  ASSERT_TRUE(copy.copyFrom(table));
  EXPECT_EQ(copy.count(), 3u);
  // Resetting the source goes back to the single starting entry and must not reach the copy's
  // three.
  table.reset();
  EXPECT_EQ(table.count(), 1u);
  EXPECT_EQ(copy.count(), 3u);
}

TEST_F(KwpFieldsTest, FontListIsSortedWithVerticalFontsLast) {
  KwpFontList list;
  for (const char16_t* name : {u"@Gulim", u"Times New Roman", u"Arial", u"batang", u"Courier"}) {
    KwpFontRecord r;
    r.clear();
    r.setFaceName(reinterpret_cast<const uint16_t*>(name));
    // The second letter of the name serves as a tag, 'i' for Times New Roman, so that a record can
    // later be recognised as coming from this list.
    r.attributes[0] = static_cast<uint8_t>(name[1]);
    ASSERT_TRUE(list.add(r));
  }
  ASSERT_EQ(list.count(), 5);
  EXPECT_NE(list.find(W(u"Courier")), nullptr);
  EXPECT_NE(list.find(W(u"@Gulim")), nullptr);
  EXPECT_NE(list.find(W(u"batang")), nullptr);
  EXPECT_EQ(list.find(W(u"")), nullptr);
  EXPECT_EQ(list.find(nullptr), nullptr);
  EXPECT_EQ(list.find(W(u"Missing")), nullptr);
  // An empty name finds nothing, but lookup falls back to the Times New Roman record.
  EXPECT_TRUE(list.lookup(W(u""))->sameFaceName(W(u"Times New Roman")));
  // By character code '@' comes before 'Z', so this order needs a rule of its own: names starting
  // with '@' go after ordinary ones, and the empty name after both.
  EXPECT_LT(KwpFontList::compareNames(W(u"Zed"), W(u"@A")), 0);
  EXPECT_LT(KwpFontList::compareNames(W(u"@A"), W(u"")), 0);

  // A document's font table starts from the registered list's record.
  KwpFontList::setCurrent(&list);
  // The table takes its first record while it is constructed, so the list has to be registered
  // before this point.
  KwpFontTable table;
  EXPECT_EQ(table.getAt(0)->attributes[0], 'i');
  // The list is a local object; left registered, it would be used by later tables after its
  // lifetime ended.
  KwpFontList::setCurrent(nullptr);
  list.release();
  EXPECT_TRUE(list.timesRecord()->sameFaceName(W(u"Times New Roman")));
}

TEST_F(KwpFieldsTest, RangeListFindsTheRecordOfAPage) {
  KwpRangeList list;
  ASSERT_EQ(list.count(), 1);
  const KwpRangeRecord* r = list.getAt(0);
  EXPECT_EQ(r->firstPage, 1);
  EXPECT_EQ(r->pageCount, 0);
  EXPECT_EQ(r->firstNumber, 1);
  EXPECT_EQ(r->position, KwpRangeRecord::kBottom);
  EXPECT_EQ(r->alignment, KwpRangeRecord::kCentre);
  EXPECT_EQ(r->flags & KwpRangeRecord::kPrintNumbers, 0u);
  EXPECT_EQ(r->distance, 113);

  // Pages 1 to 3 now belong to the first record and page 4 onwards to the second, whose count of 0
  // leaves it open-ended.
  list.getAt(0)->pageCount = 3;
  KwpRangeRecord tail = *list.getAt(0);
  tail.firstPage = 4;
  tail.pageCount = 0;
  ASSERT_TRUE(list.append(tail));
  // Page 6 is the third page of the record starting at 4, and numbering there starts at 1: 6 - 4 +
  // 1 = 3. Page 0 or a document of 0 pages gives 0.
  EXPECT_EQ(list.pageNumberFor(6, 10), 3);
  EXPECT_EQ(list.pageNumberFor(2, 10), 2);
  EXPECT_EQ(list.pageNumberFor(0, 10), 0);
  EXPECT_EQ(list.pageNumberFor(2, 0), 0);
  // A negative first number means no number at all; plain arithmetic would have given -1 + 2 = 1.
  list.getAt(1)->firstNumber = -1;
  EXPECT_EQ(list.pageNumberFor(6, 10), 0);

  // A record starting at page 0 sends every page to the first record.
  list.getAt(0)->firstPage = 0;
  EXPECT_EQ(list.findContaining(6), list.getAt(0));

  KwpRangeList other;
  ASSERT_TRUE(other.assign(list));
  EXPECT_EQ(other.count(), 2);
  EXPECT_NE(other.getAt(0), list.getAt(0));

  // With parity mode off no page matches. With it on, m_bOddFirst picks the odd pages, otherwise
  // the even ones. Page -3 counts as odd although -3 % 2 is -1 in C++, so a test for a remainder
  // of 1 would miss it.
  struct Case {
    uint8_t parity, oddFirst;
    int32_t page, expected;
  } cases[] = {{0, 1, 3, 0}, {1, 1, 3, 1}, {1, 1, 2, 0}, {1, 0, 2, 1}, {1, 0, 3, 0}, {1, 1, -3, 1}};
  for (const Case& c : cases) {
    list.m_bParityMode = c.parity;
    list.m_bOddFirst = c.oddFirst;
    EXPECT_EQ(list.isParityPage(c.page), c.expected) << c.page;
  }
}

// Each edge rounds on its own, halves away from zero; the origins are added
// after rounding.
TEST_F(KwpFieldsTest, ViewportEdgesRoundHalfAwayFromZero) {
  // Pixels are twips * dpi / 1440. At 300 dpi 12 twips are 2.5 pixels and give 3, and -12 gives
  // -3, where adding a half and rounding down would give -2.
  struct Case {
    int32_t dpi, twips, pixels;
  } cases[] = {{96, 15, 1}, {96, 7, 0}, {96, -8, -1}, {96, -7, 0}, {300, 12, 3}, {300, -12, -3}};
  for (const Case& c : cases) {
    KwpViewport vp;
    vp.dpiX = vp.dpiY = c.dpi;
    KrRect r(c.twips, c.twips, c.twips, c.twips);
    vp.rectToDevice(&r, false);
    EXPECT_EQ(r, KrRect(c.pixels, c.pixels, c.pixels, c.pixels)) << c.dpi << " " << c.twips;
  }
  KwpViewport vp;
  vp.offsetX = 10;
  vp.scrollX = 4;
  // At the default 300 dpi 480 twips are 100 pixels. The scroll is subtracted in both calls, the
  // offset added only when the flag is true: 100 + 10 - 4 = 106 against 100 - 4 = 96.
  KrRect with(480, 0, 480, 0), without(480, 0, 480, 0);
  vp.rectToDevice(&with, true);
  vp.rectToDevice(&without, false);
  EXPECT_EQ(with.left, 106);
  EXPECT_EQ(without.left, 96);
}

TEST_F(KwpFieldsTest, ViewportMapsAnInchTo300Pixels) {
  KwpViewport vp;
  KrRect r(0, 0, 1440, 2880);
  vp.rectToDevice(&r, false);
  EXPECT_EQ(r, KrRect(0, 0, 300, 600));
  vp.offsetX = 10;
  vp.scrollY = 5;
  // An edge holding kEmptyEdge is a marker, not a coordinate: it passes through neither scaled nor
  // shifted, while the real edges become 300 + 10 and 300 - 5.
  KrRect s(1440, 1440, KrRect::kEmptyEdge, KrRect::kEmptyEdge);
  vp.rectToDevice(&s, true);
  EXPECT_EQ(s, KrRect(310, 295, KrRect::kEmptyEdge, KrRect::kEmptyEdge));
  for (int p : {4, 5, 6, 10, 11, 21, 22, 23}) EXPECT_EQ(KwpGetViewProp(vp.viewProps, p), 1) << p;
  EXPECT_EQ(KwpGetViewProp(vp.viewProps, kKwpViewPropGrid), 0);
  EXPECT_EQ(KwpGetViewProp(vp.viewProps, kKwpViewPropGridSpacing), 15);
}

TEST_F(KwpFieldsTest, SmallClassesOwnOnlyWhatTheySay) {
  KwpHtmlControl* control = new KwpHtmlControl();
  control->setName("iframe");
  EXPECT_STREQ(control->name, "iframe");
  control->setName(nullptr);
  EXPECT_EQ(control->name, nullptr);
  control->setValue("v");
  control->optionCount = 1;
  // The control frees this memory itself, so it comes from KrMalloc, and optionCount has to match
  // the array's length. A pair may have a null second string.
  control->options = static_cast<KwpHtmlControl::Option*>(KrMalloc(sizeof(KwpHtmlControl::Option)));
  control->options[0].first = static_cast<char*>(KrMalloc(2));
  control->options[0].second = nullptr;
  delete control;  // frees the pairs, the array and the value

  KwpFrame* frame = makeFrame(3);
  KwpFrameVector* frames = new KwpFrameVector();
  frames->resize(1);
  frames->setAt(0, frame);
  delete frames;
  EXPECT_EQ(frame->m_nType, 3) << "the frame outlives the vector";
  delete frame;

  KwpConnectorList connectors;
  // Unlike the frame vector above, this list is told to own its entries; nothing else holds the
  // block appended next.
  connectors.setAutoDelete(true);
  connectors.append(KrMalloc(16));
}

}  // namespace

namespace {

// A cell stores only an index; its kind and flags live in the document's character property table.
uint8_t kindOf(KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind;
}
uint8_t flagsOf(KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(&doc->m_charProps, c->propIndex).kindFlags;
}

}  // namespace

// A field's text goes into a line as a run of marker cells whose flags say
// text (20 or 28 for form fields) plus the field's marker bits.
TEST_F(KwpFieldsTest, FieldTextIsWrittenAsARun) {
  // The flags add up by bits: 4 for text, 16 more for a form field, 8 more when the caller's flag
  // is set, and 64 from the field's marker bits.
  struct Case {
    bool form;
    bool flags;
    uint8_t run;
  };
  for (const Case& c : {Case{false, false, 4 | 64}, Case{true, false, 20 | 64},
                        Case{true, true, 28 | 64}}) {
    // Declared before the text that points to it, so that it is destroyed after it.
    KwpFrame holder;
    KwpLinkedText text;
    text.setOwnerFrame(&holder);
    KwpLine* line = makeLine("abcd");
    text.append(line);
    KwpFieldBase plain;
    KwpField58 form;
    form.fieldKind = KwpField58::kKind;
    KwpFieldBase& f = c.form ? static_cast<KwpFieldBase&>(form) : plain;
    const uint16_t xy[] = {'X', 'Y'};
    ASSERT_TRUE(f.setText(xy, 2));
    // Offset 9 lies beyond the four characters. The count of 6 checked after the next call also
    // shows that this one inserted nothing.
    EXPECT_EQ(f.insertText(doc(), line, 9, false, c.flags), 0);  // past the line's end
    ASSERT_EQ(f.insertText(doc(), line, 2, true, c.flags), 1);
    ASSERT_EQ(line->getCount(), 6);
    EXPECT_EQ(line->getAt(2)->code, 'X');
    EXPECT_EQ(line->getAt(3)->code, 'Y');
    for (int32_t i : {2, 3}) {
      EXPECT_EQ(kindOf(doc(), line->getAt(i)), 4);
      EXPECT_EQ(flagsOf(doc(), line->getAt(i)), c.run) << c.form << c.flags;
    }
    EXPECT_EQ(kindOf(doc(), line->getAt(4)), 0);  // "c" keeps its record
    // The caret ends behind the inserted text, at 2 + 2 = 4, and the anchor stays where it began.
    EXPECT_EQ(doc()->m_caret.caretLine, line);
    EXPECT_EQ(doc()->m_caret.caretOffset, 4);
    EXPECT_EQ(doc()->m_caret.anchorOffset, 2);
    // The document outlives this pass but the text does not, so the caret must let go of its line.
    doc()->m_caret.reset();
  }
}

// A result field: its start mark, then the end mark written later; the
// cells between (over two lines) become its run and its text.
TEST_F(KwpFieldsTest, ResultFieldsCollectTheirTextBackToTheStartMark) {
  KwpLinkedText text;
  KwpLine* first = makeLine("ab");
  // The literal is split because "\xA0d" would be read as one longer hex escape.
  KwpLine* second = makeLine("c\xA0" "d");
  text.append(first);
  text.append(second);
  KwpFieldBase f;
  f.fieldKind = KwpFieldBase::kResultKind;
  f.fieldId = 5;
  // The mark goes in at offset 1 and carries the field's id as its character code, giving a, mark,
  // b. The field cursor moves just behind it.
  ASSERT_EQ(f.insertStartMark(doc(), first, 1), 1);
  EXPECT_EQ(doc()->m_nFieldCursor, 2);
  ASSERT_EQ(first->getCount(), 3);
  EXPECT_EQ(first->getAt(1)->code, 5);
  EXPECT_EQ(kindOf(doc(), first->getAt(1)), 4);
  EXPECT_EQ(flagsOf(doc(), first->getAt(1)), 1 | 64);

  // Writing the end mark walks back to the start mark, across the line break, and collects b, c,
  // the 0xA0 as a plain space, and d. Those four cells get the text flag, while the marks keep 1
  // and 2.
  ASSERT_EQ(f.insertResult(doc(), second, 3), 1);
  EXPECT_EQ(doc()->m_nFieldCursor, 4);
  ASSERT_EQ(second->getCount(), 4);
  EXPECT_EQ(flagsOf(doc(), second->getAt(3)), 2 | 64);
  ASSERT_EQ(f.fieldTextLength, 4);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(f.fieldText), 4), u"bc d");
  for (const KwpChar* c : {first->getAt(2), second->getAt(0), second->getAt(1), second->getAt(2)})
    EXPECT_EQ(flagsOf(doc(), c), 4 | 64);
  EXPECT_EQ(kindOf(doc(), first->getAt(0)), 0);  // before the start mark

  // Only result fields write an end mark; a short line refuses.
  KwpFieldBase other;
  // This field has the default kind, so it is refused even at a valid offset; the next two calls
  // fail on the offset alone.
  EXPECT_EQ(other.insertResult(doc(), second, 0), 0);
  EXPECT_EQ(f.insertResult(doc(), second, 10), 0);
  EXPECT_EQ(f.insertStartMark(doc(), first, 10), 0);
}
