// Character cells: records shared by index from the document's pool, kind
// and flag changes re-pooled, never written in place.
#include <gtest/gtest.h>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/text/KwpItemList.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

// Works on character cells that hold a code and an index into the document's pool of formatting
// records. A test builds cells by brace initialisation or with set(), changes them through calls
// that look up or add a pool record, and reads kind and flags back through the index. Record
// counts taken around a step show whether it shared a record or added one. The last two tests move
// on to lists of such cells, and to font runs and frame anchors, which need the document as well.
class KwpCharTest : public KwpModelTest {
 protected:
  // A pooled record with this kind and flags.
  uint16_t recordOf(uint8_t kind, uint8_t flags, uint16_t size = 200) {
    KwpCharProps r;
    r.kind = kind;
    r.kindFlags = flags;
    r.size = size;
    // Equal records come back with the same index, so a test may ask twice for one kind and flags
    // without growing the pool.
    return charPool().findOrAdd(r);
  }
};

TEST_F(KwpCharTest, IndexBeyondThePoolReadsTheEmbeddedDefault) {
  charPool().defaultRecord().kind = kKwpCharField;
  charPool().defaultRecord().kindFlags = 4;
  KwpChar plain{0, 'a'};
  // Index 500 lies past the last record, so this cell follows the changed default record, while
  // index 0 is a real record and stays plain text.
  KwpChar stray{500, 'b'};
  EXPECT_EQ(plain.getKind(), kKwpCharText);
  EXPECT_EQ(stray.getKind(), kKwpCharField);
  EXPECT_EQ(stray.getFlags(), 4);
  EXPECT_TRUE(stray.isText());  // kind 4 with bit 2
}

TEST_F(KwpCharTest, SettersRepoolAndNeverChangeRecordZero) {
  KwpChar a{0, 'x'};
  uint32_t before = charPool().recordCount();
  a.setKind(kKwpCharText);  // unchanged kind: nothing pooled
  EXPECT_EQ(a.propIndex, 0);
  EXPECT_EQ(charPool().recordCount(), before);

  a.setKind(kKwpCharObject);
  EXPECT_NE(a.propIndex, 0);
  EXPECT_EQ(a.getKind(), kKwpCharObject);
  EXPECT_EQ(charPool().recordAt(0).kind, kKwpCharText) << "record 0 written in place";
  EXPECT_EQ(charPool().recordCount(), before + 1);

  uint16_t old = a.propIndex;
  // The cell already has this kind and these flags, so it must get its own index back and not a
  // second, equal record.
  EXPECT_EQ(a.setKindAndFlags(kKwpCharObject, 0), old);
  // Other cells may hold the old index too, so a change of flags moves this cell to another record
  // that keeps the kind.
  a.setFlags(2);
  EXPECT_EQ(a.getKind(), kKwpCharObject);
  EXPECT_EQ(a.getFlags(), 2);
  EXPECT_EQ(charPool().recordAt(old).kindFlags, 0) << "shared record changed";
}

TEST_F(KwpCharTest, SameSetGivesSameIndex) {
  uint16_t big = recordOf(0, 0, 480);
  KwpChar a{}, b{};
  a.set('A', big, kKwpCharHyperlink, 1);
  // Taken after the first set(): the second one must find the record made for the first, so the
  // count may not rise again.
  uint32_t count = charPool().recordCount();
  b.set('B', big, kKwpCharHyperlink, 1);
  EXPECT_EQ(a.propIndex, b.propIndex);
  EXPECT_EQ(charPool().recordCount(), count);
  EXPECT_EQ(a.code, 'A');
  EXPECT_EQ(a.record().size, 480) << "the copy keeps the base record's formatting";
  KwpChar c{};
  c.set('C', big, 0, 0);  // the base already fits
  EXPECT_EQ(c.propIndex, big);
}

TEST_F(KwpCharTest, KindTests) {
  // Several rows differ in one value to pin a rule down: code 128 breaks a word with flags 1 but
  // not with flags 0, and kind 4 turns from separator to text once flag 4 is set.
  struct Row {
    uint8_t kind, flags;
    uint16_t code;
    bool text, plain, sepSimple, sepFull, breakFull;
  } rows[] = {
      {0, 0, 'a', true, true, false, false, false},
      {0, 0, ' ', true, true, true, true, true},
      {0, 0, 12, true, true, false, true, true},
      {0, 1, 128, true, true, false, true, true},
      {0, 0, 128, true, true, false, false, false},
      {0, 0, ',', true, true, false, false, true},
      {0, 8, 'a', true, false, false, false, false},
      {4, 0, 'a', false, false, true, true, true},  // field mark: a separator
      {4, 4, 'a', true, false, false, false, false},
      {3, 0, 7, false, false, true, true, true},
  };
  for (const Row& r : rows) {
    KwpChar c{};
    c.set(r.code, 0, r.kind, r.flags);
    SCOPED_TRACE(testing::Message()
                 << "kind " << int(r.kind) << " flags " << int(r.flags) << " code " << r.code);
    EXPECT_EQ(c.isText(), r.text);
    EXPECT_EQ(c.isPlainText(), r.plain);
    EXPECT_EQ(c.isTextKind(true), r.sepSimple);
    EXPECT_EQ(c.isTextKind(false), r.sepFull);
    EXPECT_EQ(c.isWordBreak(false), r.breakFull);
    EXPECT_EQ(c.isMarkedText(), r.kind == 0 && r.flags == 8);
  }
}

TEST_F(KwpCharTest, FullPoolRefusesInsteadOfOverwritingRecordZero) {
  // The limit counts record 0 as well, so it leaves room for two more: kind and flags of a, then
  // of b.
  charPool().setRecordLimit(3);
  KwpChar a{}, b{}, c{};
  a.set('a', 0, kKwpCharHyperlink, 1);
  b.set('b', 0, kKwpCharHyperlink, 2);  // record 2: the pool is now full
  ASSERT_EQ(charPool().recordCount(), 3u);
  c.set('c', 0, kKwpCharMemo, 1);
  EXPECT_EQ(c.propIndex, KwpCharPropsPool::kFullHandle);
  EXPECT_EQ(charPool().recordCount(), 3u);
  // The refused cell reads the default record; every other cell keeps its own.
  EXPECT_EQ(c.getKind(), charPool().defaultRecord().kind);
  EXPECT_EQ(charPool().recordAt(0).kind, kKwpCharText);
  EXPECT_EQ(a.getFlags(), 1);
  EXPECT_EQ(b.getFlags(), 2);
  // Records already pooled are still found.
  KwpChar d{};
  // The same kind and flags as b: the search for an equal record must succeed even though nothing
  // can be added.
  d.set('d', 0, kKwpCharHyperlink, 2);
  EXPECT_EQ(d.propIndex, b.propIndex);
}

TEST_F(KwpCharTest, CellArrayQueries) {
  uint16_t note = recordOf(kKwpCharMark, 1);
  uint16_t object = recordOf(kKwpCharObject, 0);
  KwpItemList list(6);
  const uint16_t codes[6] = {'A', 0xAC00, 'x', 7, 9, 'b'};
  const uint16_t props[6] = {0, 0, note, object, note, 0};
  for (int i = 0; i < 6; ++i) *list.cellAt(i) = KwpChar{props[i], codes[i]};

  EXPECT_EQ(list.findKind(0, 6, kKwpCharObject, 0), 3);
  // The search starts at its first argument, past the object in cell 3. The next two calls cover
  // an empty range and an end of 7 in a list of 6, which is refused although cell 0 would match.
  EXPECT_EQ(list.findKind(4, 6, kKwpCharObject, 0), -1);
  EXPECT_EQ(list.findKind(6, 6, kKwpCharText, 0), -1);
  EXPECT_EQ(list.findKind(0, 7, kKwpCharText, 0), -1);
  uint16_t first = 0, last = 0;
  // The markers are cells 2 and 4; first and last receive their codes, not their positions.
  EXPECT_EQ(list.countMarkers(&first, &last), 2);
  EXPECT_EQ(first, 'x');
  EXPECT_EQ(last, 9);
  EXPECT_EQ(list.nextTextCode(0), 0xAC00);
  EXPECT_EQ(list.nextTextCode(2), 0);  // object cell
  EXPECT_EQ(list.prevTextCode(0), 0);
  // The one Hangul code stands in cell 1. Having it just before is enough for cell 2, while cell
  // 0, which has it just after, is refused.
  EXPECT_TRUE(list.isBetweenCjk(2));
  EXPECT_FALSE(list.isBetweenCjk(0));
  EXPECT_FALSE(list.isBetweenCjk(5));
  EXPECT_FALSE(list.isBetweenLatin(1));

  KwpItemList copy;
  // The end is exclusive: 1 to 3 copies cells 1 and 2, and the next call adds cell 5 behind them,
  // which makes three.
  EXPECT_EQ(copy.copyRange(&list, 1, 3, false), 2);
  EXPECT_EQ(copy.copyRange(&list, 5, 6, true), 1);
  ASSERT_EQ(copy.count(), 3u);
  EXPECT_EQ(copy.cellAt(0)->code, 0xAC00);
  EXPECT_EQ(copy.cellAt(2)->code, 'b');
  EXPECT_EQ(copy.copyRange(nullptr, 0, 1, true), 0);
  EXPECT_EQ(copy.copyRange(&list, 3, 3, true), 0);
}

TEST_F(KwpCharTest, FontRunAndFrameLookupOnTheDocument) {
  KwpCharProps bold;
  bold.style = kKwpStyleBold;
  KwpCharProps coloured;
  coloured.textColour = 0xFF;
  KwpChar a{0, 'a'}, b{charPool().findOrAdd(bold), 'b'}, c{charPool().findOrAdd(coloured), 'c'};
  EXPECT_FALSE(KwpIsSameFontRun(doc(), &a, &b));
  EXPECT_TRUE(KwpIsSameFontRun(doc(), &a, &c));  // colour is not a font property
  EXPECT_FALSE(KwpIsSameFontRun(doc(), &a, nullptr));

  KwpFrame* frame = new KwpFrame();
  // The id has to be set before attachFrame(), which stores it as the cell's code; the lookup by
  // id below relies on that code.
  frame->setId(doc()->issueFrameId(), 0);
  KwpChar anchor{};
  anchor.set(0, 0, kKwpCharObject, 0);
  anchor.attachFrame(doc(), frame);
  EXPECT_EQ(anchor.code, frame->m_nId);
  EXPECT_EQ(frame->m_pOwner, &doc()->m_floatFrames);
  EXPECT_EQ(KwpFindFrameById(&anchor, doc()), frame);
  EXPECT_EQ(KwpFindFrameById(&anchor, nullptr), nullptr);
  anchor.attachFrame(nullptr, frame);  // ignored
}

}  // namespace
