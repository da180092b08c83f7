// Character and paragraph records and their pools: find or add by value,
// record 0 the default, copies keep handles, masked merges.
#include <gtest/gtest.h>

#include <cstring>

#include "common/KrTestHeap.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

using KwpPoolTest = KrTestHeap;

// Answers whether the reserved elements listed here are all zero; one nonzero element makes it
// false. They are named one by one, so a reserved field added to the record goes unchecked until
// it is added here too.
bool gapsAreZero(const KwpCharProps& r) {
  return r.reserved0[0] == 0 && r.reserved0[1] == 0 && r.reserved1[0] == 0 && r.reserved1[1] == 0 &&
         r.reserved1[2] == 0 && r.reserved2[0] == 0 && r.reserved2[1] == 0 && r.reserved3[0] == 0 &&
         r.reserved3[1] == 0 && r.reserved4[0] == 0 && r.reserved4[1] == 0;
}

// Handles are record indexes: a new pool already holds record 0, so the first two new records get
// 1 and 2.
TEST_F(KwpPoolTest, CharPoolFindsOrAddsByValue) {
  KwpCharPropsPool* pool = new KwpCharPropsPool();
  EXPECT_EQ(pool->recordCount(), 1u);
  // A default-built record matches record 0 and adds nothing, which is why bold can still expect
  // handle 1 below.
  EXPECT_EQ(pool->findOrAdd(KwpCharProps()), 0);

  KwpCharProps bold;
  bold.style = kKwpStyleBold;
  KwpCharProps italic;
  italic.style = kKwpStyleItalic;
  uint16_t b = pool->findOrAdd(bold);
  uint16_t i = pool->findOrAdd(italic);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(pool->findOrAdd(bold), b);  // found again, not added
  EXPECT_EQ(pool->lastHit(), b);

  KwpCharProps dimmed = bold;  // differs only in the saved colours
  dimmed.savedTextColour = 0x123456;
  dimmed.savedBackColour = 0;
  // The search ignores the saved colours, so the dimmed record gets bold's handle and the count
  // stays at 3: default, bold, italic.
  EXPECT_EQ(pool->findOrAdd(dimmed), b);
  EXPECT_EQ(pool->recordCount(), 3u);
  EXPECT_TRUE(gapsAreZero(pool->recordAt(b)));
  // With three records the valid handles are 0 to 2. Both -1 and 3 answer the embedded default
  // itself, which is why addresses are compared, not values.
  EXPECT_EQ(&pool->recordAt(-1), &pool->defaultRecord());
  EXPECT_EQ(&pool->recordAt(3), &pool->defaultRecord());
  delete pool;
}

TEST_F(KwpPoolTest, CharPoolResetAndCopyKeepHandles) {
  KwpCharPropsPool source;
  // defaultRecord() is an object apart from element 0: after reset() the checks below expect 240
  // from the one and 200 from the other.
  source.defaultRecord().size = 240;  // the document's default formatting
  KwpCharProps r;
  for (int k = 0; k < 5; ++k) {
    // The spacings 1 to 5 differ from each other and from the default's 0, so each call adds a
    // record. With record 0 that makes handles 0 to 5, the range the comparison loop walks.
    r.spacing = k + 1;
    source.findOrAdd(r);
  }
  KwpCharPropsPool copy;
  copy.copyFrom(source);
  // The count is asserted first because a handle past the end answers the default record, so a
  // short copy would be compared through that instead of failing clearly.
  ASSERT_EQ(copy.recordCount(), source.recordCount());
  for (int32_t h = 0; h < 6; ++h) EXPECT_TRUE(copy.recordAt(h).equals(source.recordAt(h))) << h;
  EXPECT_EQ(copy.defaultRecord().size, 240);
  EXPECT_EQ(copy.lastHit(), source.lastHit());

  // Comes last, since it throws away the records that the copy was compared with.
  source.reset();
  EXPECT_EQ(source.recordCount(), 1u);
  EXPECT_EQ(source.recordAt(0).size, 200) << "element 0 holds the reset values";
  EXPECT_EQ(source.defaultRecord().size, 240) << "the embedded default is kept";
  EXPECT_EQ(source.lastHit(), 0);
}

TEST_F(KwpPoolTest, FullCharPoolAnswersTheRefusalHandle) {
  // Handles are 16 bits wide: index 65536 would be cut to 0 and pass for the default record.
  static_assert(KwpCharPropsPool::kMaxRecords <= 0xFFFF, "a handle must never wrap to 0");
  KwpCharPropsPool pool;
  // The limit counts record 0 too, so 4 leaves room for three additions, handles 1 to 3.
  pool.setRecordLimit(4);
  KwpCharProps r;
  for (int k = 1; k <= 3; ++k) {
    r.spacing = k;
    EXPECT_EQ(pool.findOrAdd(r), k);
  }
  r.spacing = 99;
  // The refused record leaves the count at 4 and record 0 untouched. The refusal handle lies
  // outside the stored records, so reading through it gives the embedded default.
  EXPECT_EQ(pool.findOrAdd(r), KwpCharPropsPool::kFullHandle);
  EXPECT_EQ(pool.recordCount(), 4u);
  EXPECT_EQ(pool.recordAt(0).spacing, 0);
  EXPECT_EQ(&pool.recordAt(KwpCharPropsPool::kFullHandle), &pool.defaultRecord());
  // A full pool still finds what it holds: spacing 2 was stored under handle 2, and the limit
  // stops only additions.
  r.spacing = 2;
  EXPECT_EQ(pool.findOrAdd(r), 2);
}

TEST_F(KwpPoolTest, ApplyMaskedSizes) {
  struct Row {
    int step;
    uint16_t size, sourceSize, wantSize, wantAlt;
  } rows[] = {
      {2, 30, 0, 20, 200},   {2, 20, 0, 20, 200},     {1, 250, 0, 260, 200},
      {0, 300, 0, 200, 200}, {0, 300, 360, 360, 360},
  };
  // Step 2 shrinks: 30 becomes 20, and 20 stays there. Step 1 grows 250 to 260. Step 0 takes the
  // source's size, 360, for both size and altSize; a source size of 0 gives 200 instead.
  for (const Row& r : rows) {
    KwpCharProps target, source;
    target.size = r.size;
    source.size = r.sourceSize;
    target.applyMasked(source, 1u << 2, r.step);
    EXPECT_EQ(target.size, r.wantSize) << "step " << r.step << " size " << r.size;
    EXPECT_EQ(target.altSize, r.wantAlt);
  }
}

TEST_F(KwpPoolTest, ApplyMaskedStyleBits) {
  KwpCharProps engraved, embossed;
  engraved.style = kKwpStyleEngraved;
  embossed.style = kKwpStyleEmbossed;
  // Both effects are in the mask, so both take the source's state: engraved is cleared as embossed
  // is set, and the two do not end up together.
  engraved.applyMasked(embossed, (1u << 22) | (1u << 23), 0);
  EXPECT_EQ(engraved.style, kKwpStyleEmbossed);

  KwpCharProps target, superOnly;
  target.style = kKwpStyleBold | kKwpStyleItalic | kKwpStyleSubscript;
  superOnly.style = kKwpStyleSuperscript;
  // Bit 4 removes bold and italic but leaves the target's subscript, and the source's superscript
  // is not brought over.
  target.applyMasked(superOnly, 1u << 4, 0);  // plain
  EXPECT_EQ(target.style, kKwpStyleSubscript);

  KwpCharProps underlined, plain;
  underlined.style = kKwpStyleUnderline;
  underlined.underlineStyle = 3;
  underlined.underlineColour = 0xFF;
  plain.applyMasked(underlined, (1u << 7) | (1u << 25), 0);
  EXPECT_EQ(plain.underlineStyle, 3);
  EXPECT_EQ(plain.underlineColour, 0xFFu);

  // The same underlined record sent through applyChange() sets the underline bit but leaves
  // underlineStyle at 0, whereas applyMasked() with bits 7 and 25 brought the 3 across.
  KwpCharChange change;
  change.props = underlined;
  change.mask = 1u << 7;
  KwpCharProps viaChange;
  viaChange.applyChange(change);
  EXPECT_EQ(viaChange.style, kKwpStyleUnderline);
  EXPECT_EQ(viaChange.underlineStyle, 0) << "a change copies only the style bit";
}

TEST_F(KwpPoolTest, NarrowCommonMask) {
  KwpCharProps a, b;
  b.style = kKwpStyleItalic;
  KwpCharMask mask = kKwpCharMaskAll;
  EXPECT_EQ(a.narrowCommonMask(b, &mask), 1);
  // The records differ only in italic, yet two bits go: italic's own bit 6 and bit 4, the plain
  // bit, which also covers italic.
  EXPECT_EQ(mask, kKwpCharMaskAll & ~((1u << 6) | (1u << 4)));
  // With bit 6 as the only candidate nothing common remains, and the answer is -1 instead of 1.
  KwpCharMask one = 1u << 6;
  EXPECT_EQ(a.narrowCommonMask(b, &one), -1);
}

TEST_F(KwpPoolTest, DimAndRestoreColours) {
  KwpCharProps r;
  r.textColour = 0x000080;
  r.backColour = 0x00FFFFFF;
  r.dimColours();
  uint32_t dimmed = r.textColour;
  EXPECT_NE(dimmed, 0x000080u);
  // If this call saved the dimmed colour over the original, restoreColours() could no longer bring
  // back 0x000080.
  r.dimColours();  // already dimmed: no second step
  EXPECT_EQ(r.textColour, dimmed);
  r.restoreColours();
  EXPECT_EQ(r.textColour, 0x000080u);
  EXPECT_EQ(r.backColour, 0x00FFFFFFu);
  EXPECT_EQ(r.savedTextColour, 0xFFFFFFFFu);
}

// Records that differ in a single tab leader get separate handles here, unlike character records
// that differ only in their saved colours.
TEST_F(KwpPoolTest, ParaPoolComparesAllBytes) {
  KwpParaPropsPool* pool = new KwpParaPropsPool();
  EXPECT_EQ(pool->recordCount(), 1u);
  EXPECT_EQ(pool->findOrAdd(KwpParaProps()), 0);
  KwpParaProps a, b;
  a.tabPos[0] = 720;
  b.tabPos[0] = 720;
  b.tabLeader[0] = '.';
  int32_t ia = pool->findOrAdd(a);
  int32_t ib = pool->findOrAdd(b);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(pool->findOrAdd(a), ia);
  EXPECT_EQ(&pool->getAt(-1), &pool->defaultRecord());
  EXPECT_EQ(&pool->getAt(99), &pool->defaultRecord());

  // A record with dirt in its gaps is stored zero-filled.
  KwpParaProps dirty;
  dirty.spaceBefore = 240;
  dirty.reserved1[3] = 0x5A;
  int32_t id = pool->findOrAdd(dirty);
  EXPECT_EQ(pool->getAt(id).reserved1[3], 0);
  // Because the gaps were zeroed, a record that never had dirt in them matches the stored one and
  // gets the same handle.
  KwpParaProps clean;
  clean.spaceBefore = 240;
  EXPECT_EQ(pool->findOrAdd(clean), id);

  KwpParaPropsPool copy;
  copy.copyFrom(*pool);
  ASSERT_EQ(copy.recordCount(), pool->recordCount());
  EXPECT_TRUE(copy.getAt(ib).equals(pool->getAt(ib)));
  pool->reset();
  EXPECT_EQ(pool->recordCount(), 1u);
  delete pool;
}

TEST_F(KwpPoolTest, ParaDefaultsAndLineSpacingSteps) {
  KwpParaProps p;
  EXPECT_EQ(p.align, 0x40);
  EXPECT_EQ(p.lineRule, 1);
  EXPECT_EQ(p.lineValue, 150.0);  // no document: not DOCX
  EXPECT_EQ(p.defaultTab, 800);
  EXPECT_EQ(p.shadeColour, 0xFFFFFFFFu);
  struct Row {
    uint8_t rule;
    double value;
    bool increase;
    double want;
  } rows[] = {{1, 595, true, 600}, {1, 600, true, 600}, {0, 100, true, 120},
              {1, 15, false, 10},  {2, 25, false, 20},  {2, 300, false, 280}};
  // One record serves all rows, so rule and value are both set each time. Rule 1 stops at 600: 595
  // reaches it and 600 stays. The results are whole numbers, so comparing doubles exactly works.
  for (const Row& r : rows) {
    p.lineRule = r.rule;
    p.lineValue = r.value;
    if (r.increase) {
      p.increaseLineSpacing();
    } else {
      p.decreaseLineSpacing();
    }
    EXPECT_EQ(p.lineValue, r.want) << int(r.rule) << " " << r.value;
  }
}

TEST_F(KwpPoolTest, TabStops) {
  KwpParaProps p;
  // Starts at a value none of the stops use, so the 0 expected below proves that nextTabStop()
  // wrote it.
  uint8_t kind = 9;
  // No stops are set, so the default tab of 800 applies. A stop must lie beyond the position: from
  // 800 the answer is 1600, not 800.
  EXPECT_EQ(p.nextTabStop(800, 10000, &kind, 0), 1600);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(p.nextTabStop(0, 10000, &kind, 0), 800);
  EXPECT_EQ(p.nextTabStop(100, 10000, &kind, 400), 400);  // hanging indent stop
  EXPECT_EQ(p.nextTabStop(10000, 10000, &kind, 0), 10010);
  // Left of the margin the next default stop is the next multiple, not one
  // past 0.
  EXPECT_EQ(p.nextTabStop(-500, 10000, &kind, 0), 0);
  EXPECT_EQ(p.nextTabStop(-800, 10000, &kind, 0), 0);
  // -1000 lies between the multiples -1600 and -800, so the next stop is -800.
  EXPECT_EQ(p.nextTabStop(-1000, 10000, &kind, 0), -800);

  for (int i = 0; i < 10; ++i) {
    p.tabPos[i] = 1000 * (i + 1);
    p.tabLeader[i] = 'a' + i;
    p.tabKind[i] = i == 2 ? 1 : 0;
  }
  EXPECT_EQ(p.tabCount(), 10);
  EXPECT_EQ(p.nextTabStop(1500, 20000, &kind, 0), 2000);
  EXPECT_EQ(p.nextTabStop(2500, 20000, &kind, 0), 3000);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(p.nextTabStop(2500, 2800, &kind, 0), 3000) << "a right stop past the limit";
  // The next stop, 4000, has kind 0 and is cut to the limit of 3800, while the kind 1 stop at 3000
  // above was answered whole, past its limit of 2800.
  EXPECT_EQ(p.nextTabStop(3500, 3800, &kind, 0), 3800) << "a left stop past the limit";
  EXPECT_EQ(p.nextTabPosition(4500, 20000), 5000);
  // The leader belongs to the next stop after the position: from 4500 that is 5000 in slot 4, so
  // 'e'.
  EXPECT_EQ(p.tabLeaderAt(4500), 'a' + 4);

  EXPECT_FALSE(p.removeTab(10));
  EXPECT_EQ(p.tabCount(), 10);
  EXPECT_TRUE(p.removeTab(9));
  EXPECT_EQ(p.tabCount(), 9);
  EXPECT_EQ(p.tabPos[8], 9000);
  EXPECT_EQ(p.tabPos[9], 0);
  // Removing the first stop moves the others down a slot, leaders along with positions, so 2000
  // and 'b' arrive in slot 0.
  EXPECT_TRUE(p.removeTab(0));
  EXPECT_EQ(p.tabPos[0], 2000);
  EXPECT_EQ(p.tabLeader[0], 'b');
}

}  // namespace

namespace {

// Tab stops stay in ascending order: a new one goes into the first free
// slot or before the first larger stop (the tenth falls off), an equal
// position only takes the new leader and kind, kinds above 3 become 0, and
// ten smaller stops leave no room.
TEST(KwpParaPropsEditTest, TabStopsKeepTheirOrder) {
  KwpParaProps p;
  p.clearTabStops();
  struct Case {
    int32_t position, leader, kind;
    int32_t index;
  };
  const Case cases[] = {
      {720, 0, 4, 0},       // kind 4 is stored as 0
      {1440, '.', 1, 1},    // after it
      {360, 0, 2, 0},       // before both
      {720, '-', 3, 1},     // the same position: leader and kind only
  };
  // The cases build on each other, so their order matters: 360 pushes 720 to slot 1, where the
  // last case then finds it.
  for (const Case& c : cases) {
    EXPECT_EQ(p.setTabStop(c.position, c.leader, c.kind), c.index) << c.position;
  }
  const int32_t positions[3] = {360, 720, 1440};
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(p.tabPos[i], positions[i]) << i;
  EXPECT_EQ(p.tabPos[3], 0);
  EXPECT_EQ(p.tabKindAt(720), 3);
  EXPECT_EQ(p.tabLeader[1], '-');
  EXPECT_EQ(p.tabKindAt(1440), 1);
  EXPECT_EQ(p.tabKindAt(1000), 0);
  p.clearTabStops();
  // Repeated on an empty list because the last case replaced the kind stored for 720 with 3.
  EXPECT_EQ(p.setTabStop(720, 0, 4), 0);
  EXPECT_EQ(p.tabKind[0], 0);
  p.clearTabStops();
  for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(p.setTabStop(100 * (i + 1), 0, 0), i);
  EXPECT_EQ(p.setTabStop(1500, 0, 0), -1) << "ten smaller stops";
  EXPECT_EQ(p.setTabStop(50, 0, 0), 0) << "a smaller one goes first, the tenth falls off";
  // The stops are now 50, 100 and so on up to 900; 1000 was pushed out.
  EXPECT_EQ(p.tabPos[9], 900);
}

// Points to twips and back: the indents, spacing, default tab and stops are
// scaled by 20; the line value only when it is an added amount (rule 0).
TEST(KwpParaPropsEditTest, PointsAndTwips) {
  for (uint8_t rule : {0, 1}) {
    KwpParaProps p;
    p.clearTabStops();
    p.firstIndent = 3;
    p.leftIndent = 4;
    p.rightIndent = 5;
    p.spaceBefore = 6;
    p.spaceAfter = 7;
    p.defaultTab = 36;
    p.tabPos[0] = 72;
    p.lineRule = rule;
    p.lineValue = 12.0;
    p.pointsToTwips();
    EXPECT_EQ(p.firstIndent, 60);
    EXPECT_EQ(p.leftIndent, 80);
    EXPECT_EQ(p.rightIndent, 100);
    EXPECT_EQ(p.spaceBefore, 120);
    EXPECT_EQ(p.spaceAfter, 140);
    EXPECT_EQ(p.defaultTab, 720);
    EXPECT_EQ(p.tabPos[0], 1440);
    EXPECT_EQ(p.lineValue, rule == 0 ? 240.0 : 12.0) << int(rule);
    // Under rule 1 the line value must be skipped on the way back as well; dividing it would leave
    // 0.6.
    p.twipsToPoints();
    EXPECT_EQ(p.leftIndent, 4);
    EXPECT_EQ(p.tabPos[0], 72);
    EXPECT_EQ(p.lineValue, 12.0) << int(rule);
  }
}

}  // namespace
