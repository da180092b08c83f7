// Thai and Vietnamese helpers, right-to-left reordering and Arabic shaping,
// and justified line spacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "common/KrTestHeap.h"
#include "font/KrArabicShaping.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "font/KrJustifyLine.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"
#include "font/KrThaiText.h"
#include "font/KrVietText.h"

namespace {

using U16 = std::u16string;

// The length is passed explicitly, so the result does not hang on a terminator.
KrString str(const U16& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
}

U16 units(const KrString& s) {
  U16 out;
  for (int32_t i = 0; i < s.length(); ++i) out += char16_t(s.at(i).unicode());
  return out;
}

// Turns each unit into four hex digits and a space, so that a failed comparison of right-to-left
// text prints in storage order instead of being rearranged by the terminal. The buffer needs six
// bytes: a char16_t never takes more than four digits.
std::string hex(const U16& s) {
  std::string out;
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", unsigned(c));
    out += buf;
  }
  return out;
}

class TextScriptsTest : public KrTestHeap {
 protected:
  // The scratch outlives a single ReorderText call, so it is released here, before the base class
  // tears down.
  void TearDown() override {
    ReleaseRtlScratch();
    KrTestHeap::TearDown();
  }
  // Takes direction before mode, the reverse of ReorderText, because most cases set only the
  // direction.
  U16 reorder(const U16& text, int32_t direction = 0, int32_t mode = 0) {
    KrString in = str(text);
    KrString out;
    ReorderText(&in, &out, mode, direction);
    return units(out);
  }
};

// ---------------------------------------------------------------- Thai

TEST_F(TextScriptsTest, ThaiClasses) {
  struct Case {
    // U+0E33 shares class 3 with the consonants and has position class 7, which agrees with
    // ThaiIsCombining refusing it below.
    uint32_t c;
    int32_t charClass, positionClass;
  } cases[] = {
      {0x0001, 0, 0},  {0x20AC, 0, 0}, {0x0E48, 1, 4},  {0x0E47, 1, 10}, {0x0E31, 2, 10},
      {0x0E4E, 2, 10}, {0x0E38, 4, 5}, {0x0E0D, 5, 0},  {0x0E10, 5, 0},  {0x0E1B, 3, 1},
      {0x0E2C, 3, 2},  {0x0E01, 3, 3}, {0x0E33, 3, 7},  {0x0041, 3, 8},  {0x0E50, 3, 8},
      {0x0E40, 3, 9},  {0x0E46, 3, 8}, {0x0E4C, 1, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThaiCharClass(c.c), c.charClass) << std::hex << c.c;
    EXPECT_EQ(ThaiPositionClass(c.c), c.positionClass) << std::hex << c.c;
  }
  EXPECT_TRUE(ThaiIsCombining(0x0E3A));
  EXPECT_FALSE(ThaiIsCombining(0x0E33));
}

TEST_F(TextScriptsTest, ThaiClusters) {
  EXPECT_TRUE(ThaiCombines(0x0E01, 0x0E48));
  EXPECT_FALSE(ThaiCombines(0x0E1B, 0x0E48));  // tall consonants are not regular
  EXPECT_TRUE(ThaiCombines(0x0E34, 0x0E4D));
  EXPECT_FALSE(ThaiCombines(0x0E31, 0x0E4C));
  EXPECT_TRUE(ThaiCombines(0x0E37, 0x0E47));
  EXPECT_FALSE(ThaiCombines(0x0041, 0x0E48));
}

TEST_F(TextScriptsTest, ThaiMarkOffsets) {
  struct Case {
    // The inputs are the face kind, the mark, its base, and the units after and before. The
    // expected dy includes the start value the loop picks, so 10 in a row that starts at 10 means
    // the helper left dy alone.
    int32_t kind;
    uint32_t m, b, n, p;
    int32_t dx, dy;
    bool appends;
  } cases[] = {
      // GS_Thai, cell height 24: tone over a regular consonant lifts by 4.
      {3, 0x0E48, 0x0E01, 0x0E01, 0, 0, -4, false},
      {3, 0x0E48, 0x0E01, 0x0E33, 0, 0, 2, false},
      {3, 0x0E33, 0x0E01, 0, 0, 4, 0, true},
      {3, 0x0E34, 0x0E1A, 0, 0, 2, 0, false},
      {3, 0x0E38, 0x0E01, 0, 0, 1, 0, false},
      {3, 0x0E48, 0x0E1B, 0, 0, -4, -4, false},
      {3, 0x0E34, 0x0E1B, 0, 0, -2, 0, false},
      {3, 0x0E34, 0x0E2C, 0, 0, -2, 4, false},  // replaces dy
      {3, 0x0E33, 0x0E48, 0, 0x0E1B, 0, 0, true},
      {3, 0x0E48, 0x0E34, 0, 0x0E2C, -2, 14, false},
      // Droid Sans Thai.
      {1, 0x0E48, 0x0E01, 0, 0, 0, -6, false},
      {1, 0x0E38, 0x0E01, 0, 0, 2, 0, false},
      {1, 0x0E48, 0x0E38, 0, 0x0E01, 0, -4, false},
      // GP_Thai.
      {2, 0x0E48, 0x0E34, 0, 0x0E1D, -4, 10, false},
      {2, 0x0E48, 0x0E01, 0x0E33, 0, -4, 10, false},
      // No Thai face: nothing moves, nothing appended.
      {0, 0x0E33, 0x0E01, 0, 0, 0, 10, false},
      {0, 0x0E48, 0x0E01, 0, 0, 0, 10, false},
  };
  for (const Case& c : cases) {
    int32_t dx = 0;
    // Starting from 10 shows whether the helper adds to dy or leaves it. For kind 3 with mark
    // U+0E48, base U+0E34 and U+0E2C before, none of the conditions below applies, so 10 plus a
    // shift of 4 gives the expected 14. The other kind 3 rows start from 0, and so do the kind 1
    // rows.
    int32_t dy = 10;
    if (c.kind == 3 && c.m == 0x0E48 && c.b == 0x0E01 && c.n == 0x0E01) dy = 0;
    if (c.kind == 3 && c.m == 0x0E48 && c.b == 0x0E01 && c.n == 0x0E33) dy = 0;
    if (c.kind == 3 && (c.m == 0x0E33 || c.m == 0x0E34 || c.m == 0x0E38)) dy = 0;
    if (c.kind == 3 && c.b == 0x0E1B) dy = 0;
    if (c.kind == 1) dy = 0;
    // Kept for the trace message, since the call overwrites dy.
    int32_t startDy = dy;
    KrString out;
    ThaiMarkOffsetFor(c.kind, 24, c.m, c.b, c.n, c.p, &out, &dx, &dy);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mark " << std::hex << c.m << " base "
                                    << c.b << " from dy " << std::dec << startDy);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
    // In the rows that append, the mark is U+0E33 on a kind 3 face: it is split into the
    // private-use unit U+F711 and the vowel U+0E32. With kind 0 the same mark appends nothing.
    EXPECT_EQ(units(out), c.appends ? U16(u"\uF711\u0E32") : U16());
  }
}

TEST_F(TextScriptsTest, ThaiLowerVowelsAndDescenderlessForms) {
  // The drop needs both a lower vowel and a base with a descender: replacing U+0E0D by U+0E01, or
  // the vowel by the tone mark U+0E48, gives 0.
  EXPECT_EQ(ThaiLowerVowelDropFor(24, 0x0E38, 0x0E0D), 4);
  EXPECT_EQ(ThaiLowerVowelDropFor(24, 0x0E38, 0x0E01), 0);
  EXPECT_EQ(ThaiLowerVowelDropFor(24, 0x0E48, 0x0E0D), 0);
  EXPECT_EQ(ThaiDescenderlessFormFor(true, 0x0E38, 0x0E10), 0xF700u);
  EXPECT_EQ(ThaiDescenderlessFormFor(true, 0x0E39, 0x0E0D), 0xF70Fu);
  // The flag alone turns the form off, and 0 means there is no replacement to draw.
  EXPECT_EQ(ThaiDescenderlessFormFor(false, 0x0E38, 0x0E10), 0u);
  EXPECT_EQ(ThaiDescenderlessFormFor(true, 0x0E48, 0x0E10), 0u);
  // Without a font engine the context draws no forms.
  KrFontContext ctx;
  EXPECT_EQ(ThaiDescenderlessForm(&ctx, 0x0E38, 0x0E10), 0u);
  KrString text = str(u"\u0E0D\u0E38");
  // Nonzero start values prove that the call writes both outputs even when there is nothing to
  // move.
  int32_t shift = 7, drop = 7;
  EXPECT_EQ(ThaiLowerVowelDrop(&ctx, &text, 1, &shift, &drop), 0);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(drop, 0);                                               // no engine: cell height 0
  EXPECT_EQ(ThaiLowerVowelDrop(&ctx, &text, 9, &shift, &drop), 0);  // out of range is harmless
}

TEST_F(TextScriptsTest, ThaiWidths) {
  KrFontContext ctx;
  ctx.setSize(200, 0);
  ctx.setScale(150);
  // A zero character has no width, while the Thai letter on the next line gets back the width of 5
  // that was passed in.
  EXPECT_EQ(ThaiCharWidth(&ctx, 0, 0, 5), 0);
  EXPECT_EQ(ThaiCharWidth(&ctx, 0, 0x0E01, 5), 5);
  KrString hangul = str(u"\uAC00\uAC00");
  int32_t cell = ctx.charWidthUnrotated(0xAC00);
  // Text without Thai must measure exactly as the context's own advance; the mixed string below is
  // the sum of its two character widths.
  EXPECT_EQ(ThaiAwareTextWidth(&ctx, &hangul, 2), ctx.textAdvance(&hangul));
  KrString mixed = str(u"\u0E01\uAC00");
  EXPECT_EQ(ThaiAwareTextWidth(&ctx, &mixed, 2), ctx.charWidthUnrotated(0x0E01) + cell);
  EXPECT_EQ(TextCharWidthThai(nullptr, 0, 0x41, 0), 0);
}

// ---------------------------------------------------------------- Vietnamese

TEST_F(TextScriptsTest, VietnameseComposition) {
  // The base comes first and the mark last; 0 means no composed letter exists for the pair. The
  // base may itself be composed already: U+00C2 with the dot below gives U+1EAC.
  EXPECT_EQ(ComposeVietnamese(0x0061, 0, 0x0301), 0x00E1);
  EXPECT_EQ(ComposeVietnamese(0x0062, 0, 0x0301), 0);
  EXPECT_EQ(ComposeVietnamese(0x0041, 0, 0x0302), 0);  // not among the five marks
  EXPECT_EQ(ComposeVietnamese(0x0041, 0, 0x0300), 0x00C0);
  EXPECT_EQ(ComposeVietnamese(0x01A0, 0, 0x0309), 0x1EDE);
  EXPECT_EQ(ComposeVietnamese(0x0079, 0, 0x0323), 0x1EF5);
  EXPECT_EQ(ComposeVietnamese(0x00C2, 0, 0x0323), 0x1EAC);

  KrString s = str(u"a\u0301b");
  ComposeVietnameseString(&s);
  EXPECT_EQ(units(s), U16(u"\u00E1b"));
  // The mark is the last unit here, so the pair must also be joined when nothing follows it.
  KrString tail = str(u"xe\u0301");
  ComposeVietnameseString(&tail);
  EXPECT_EQ(units(tail), U16(u"x\u00E9"));
  KrString plain = str(u"abc");
  ComposeVietnameseString(&plain);
  EXPECT_EQ(units(plain), U16(u"abc"));
}

TEST_F(TextScriptsTest, VietnameseRunsKeepTheBaseAttribute) {
  KrParagraphRuns p;
  KrParagraphRun* run = p.addRun();
  const uint16_t text[] = {'V', 'i', 0x00EA, 0x0323, 't'};
  // The mark's attribute 9 must vanish with the mark. U+00EA at index 2 keeps its 3 when it
  // becomes U+1EC7, and the 4 of the final letter moves from index 4 to 3 along with its text.
  const uint8_t attrs[] = {1, 2, 3, 9, 4};
  ASSERT_TRUE(run->assign(text, 5, attrs));
  ComposeVietnameseRuns(nullptr, &p);
  ASSERT_EQ(run->length(), 4);
  EXPECT_EQ(run->at(2), 0x1EC7);
  EXPECT_EQ(run->attrs()[2], 3);
  EXPECT_EQ(run->attrs()[3], 4);
}

// ---------------------------------------------------------------- right to left

TEST_F(TextScriptsTest, ReorderingCases) {
  struct Case {
    const char* what;
    // The input is in logical order and the output in visual order, left to right. For beh, lam,
    // alef the last two merge into the final ligature U+FEFC and beh takes its initial form
    // U+FE91; reversed, the ligature comes first. A bracket inside a reversed stretch is also
    // swapped for its partner, so that it still opens the right way.
    U16 in;
    int32_t direction;
    U16 out;
  } cases[] = {
      {"Latin only", u"abc", 0, u"abc"},
      {"Hebrew word in Latin text", u"ab \u05D0\u05D1\u05D2 cd", 0, u"ab \u05D2\u05D1\u05D0 cd"},
      {"bracket inside Hebrew", u"\u05D0(\u05D1", 0, u"\u05D1)\u05D0"},
      {"marks dropped", u"\u05D0\u200F\u05D1\u202B", 0, u"\u05D1\u05D0"},
      {"digits keep their order", u"\u05D0 123 \u05D1", 0, u"\u05D1 123 \u05D0"},
      {"right-to-left paragraph", u"\u05D0\u05D1 ab", 2, u"ab \u05D1\u05D0"},
      {"right-to-left paragraph ending in a stop", u"\u05D0\u05D1.", 2, u".\u05D1\u05D0"},
      // Three dual-joining letters: initial, medial, final in logical order,
      // so final, medial, initial from left to right.
      {"Arabic joining", u"\u0628\u062A\u062B", 0, u"\uFE9A\uFE98\uFE91"},
      {"lam-alef ligature", u"\u0644\u0627", 0, u"\uFEFB"},
      {"lam-alef after a joining letter", u"\u0628\u0644\u0627", 0, u"\uFEFC\uFE91"},
      {"marks are skipped when joining", u"\u0628\u064E\u062A", 0, u"\uFE96\u064E\uFE91"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(reorder(c.in, c.direction)), hex(c.out)) << c.what;
}

TEST_F(TextScriptsTest, ReorderParagraphKeepsRunsAndAttributes) {
  KrParagraphRuns src;
  KrParagraphRun* a = src.addRun();
  const uint16_t latin[] = {'a', 'b', ' '};
  const uint8_t latinAttrs[] = {1, 2, 3};
  a->assign(latin, 3, latinAttrs);
  a->styleIndex = 7;
  a->style2 = 70;
  KrParagraphRun* b = src.addRun();
  const uint16_t hebrew[] = {0x05D0, 0x05D1};
  const uint8_t hebrewAttrs[] = {4, 5};
  b->assign(hebrew, 2, hebrewAttrs);
  b->styleIndex = 8;
  b->style2 = 80;
  src.alignment = 3;
  src.layout[2] = 42;
  // Ranges have to be tagged before ReorderParagraph, which produces nothing for a paragraph
  // without any. Positions count through the whole paragraph and the last is included: the first
  // run holds 0 to 2, so the Hebrew run is 3 to 4.
  TagRtlRanges(&src, 0);
  ASSERT_EQ(src.rangeCount(), 1);
  // 1025 is the Windows language identifier for Arabic, yet the tagged letters are Hebrew: the tag
  // marks right-to-left text rather than its actual language.
  EXPECT_EQ(src.ranges()[0].language, 1025);
  EXPECT_EQ(src.ranges()[0].first, 3);
  EXPECT_EQ(src.ranges()[0].last, 4);

  KrParagraphRuns dst;
  ASSERT_TRUE(ReorderParagraph(&src, &dst, 0));
  ASSERT_EQ(dst.count(), 2);
  EXPECT_EQ(dst.run(0)->styleIndex, 7);
  EXPECT_EQ(dst.run(1)->styleIndex, 8);
  // The second run is reversed within itself, and each attribute travels with its letter: U+05D1
  // had 5 and is now first.
  EXPECT_EQ(dst.run(1)->at(0), 0x05D1);
  EXPECT_EQ(dst.run(1)->attrs()[0], 5);
  EXPECT_EQ(dst.run(1)->style2, 80);  // by position
  EXPECT_EQ(dst.alignment, 3);
  EXPECT_EQ(dst.layout[2], 42);

  // No right-to-left range: nothing produced.
  KrParagraphRuns plain;
  plain.addRun()->assign(latin, 3, nullptr);
  // Stays empty: a false answer must not leave half-built runs in the destination.
  KrParagraphRuns none;
  EXPECT_FALSE(ReorderParagraph(&plain, &none, 0));
  EXPECT_EQ(none.count(), 0);
}

TEST_F(TextScriptsTest, DirectionHelpers) {
  EXPECT_EQ(BidiClass('5', 0, 0, 0), 2);
  EXPECT_EQ(BidiClass('%', '5', 0, 0), 2);
  // A comma counts with the digits when a digit follows, even after a letter; two lines down, a
  // letter follows and the comma falls back to 1.
  EXPECT_EQ(BidiClass(',', 'x', '5', 0), 2);
  EXPECT_EQ(BidiClass(',', 0x0661, 0x0662, 0), 2);
  EXPECT_EQ(BidiClass(',', 0x0661, 'a', 0), 1);
  EXPECT_EQ(BidiClass('q', 0, 0, 0), 3);
  EXPECT_EQ(BidiClass('-', 0, 0, 0), 1);
  EXPECT_EQ(BidiClass(0x05D0, 0, 0, 0), 1);
  EXPECT_EQ(BidiClass(0x4E00, 0, 0, 0), 4);
  EXPECT_EQ(BidiClass(0xFE91, 0, 0, 0), 4);
  // Only the last argument differs from the line above, and it moves the Arabic presentation form
  // from class 4 to 1.
  EXPECT_EQ(BidiClass(0xFE91, 0, 0, 24), 1);

  // The character is replaced in place, and one without a partner, such as the Hebrew letter
  // below, stays as it is.
  uint16_t c = '(';
  MirrorChar(&c);
  EXPECT_EQ(c, ')');
  c = 0xFF62;
  MirrorChar(&c);
  EXPECT_EQ(c, 0xFF63);
  c = 0x05D0;
  MirrorChar(&c);
  EXPECT_EQ(c, 0x05D0);
  EXPECT_TRUE(IsMirroredWithoutPair(0x2140));
  EXPECT_TRUE(IsMirroredWithoutPair(0x2206));
  EXPECT_TRUE(IsMirroredWithoutPair(0x2201));
  // Lies above U+FFFF, so the function has to take a whole code point and not a 16-bit unit.
  EXPECT_TRUE(IsMirroredWithoutPair(0x1D7C3));
  EXPECT_FALSE(IsMirroredWithoutPair('('));

  KrString s = str(u"ab\u05D0");
  EXPECT_TRUE(ContainsRtl(&s));
  // The string has three units with the Hebrew letter at index 2. This range runs past the end and
  // still finds it, while the next one covers only units 0 and 1.
  EXPECT_TRUE(ContainsRtlInRange(&s, 2, 5));
  EXPECT_FALSE(ContainsRtlInRange(&s, 0, 2));
  EXPECT_FALSE(ContainsRtlInRange(&s, 9, 1));  // start beyond the string
  // The Hebrew-Arabic block and the presentation forms, edges included.
  static const struct {
    // Each block is tested at its first and last unit and just outside them: U+0590 to U+06FF,
    // U+FB00 to U+FDFF, and U+FE70 to U+FEFF.
    char16_t unit;
    bool rtl;
  } units[] = {{0x058F, false}, {0x0590, true}, {0x06FF, true}, {0x0700, false},
               {0xFAFF, false}, {0xFB00, true}, {0xFDFF, true}, {0xFE6F, false},
               {0xFE70, true},  {0xFEFF, true}, {0xFF00, false}};
  for (const auto& u : units) {
    KrString t = str(U16(1, u.unit));
    EXPECT_EQ(KrHasRtlChar(&t, 0, 1), u.rtl) << std::hex << static_cast<int>(u.unit);
  }
  EXPECT_TRUE(KrHasRtlChar(&s, 1, 9));  // the span is cut at the end
  EXPECT_FALSE(KrHasRtlChar(&s, 0, 2));
  EXPECT_FALSE(KrHasRtlChar(&s, 2, 0));  // empty span
  // A negative start is refused outright rather than cut to 0.
  EXPECT_FALSE(KrHasRtlChar(&s, -1, 3));
  EXPECT_FALSE(KrHasRtlChar(&s, 3, 1));
  EXPECT_FALSE(KrHasRtlChar(nullptr, 0, 1));
  // 1037 is the Windows identifier for Hebrew and 1033 the one for US English.
  EXPECT_TRUE(IsRtlLanguage(1037));
  EXPECT_FALSE(IsRtlLanguage(1033));

  KrString digitsHebrew = str(u"123 \u05D0");
  KrString digitsLatin = str(u"12ab");
  // In both modes leading digits and spaces do not decide the direction; the first letter after
  // them does.
  for (int32_t mode : {0, 1}) {
    EXPECT_TRUE(StartsRtl(&digitsHebrew, mode)) << mode;
    EXPECT_FALSE(StartsRtl(&digitsLatin, mode)) << mode;
  }
  KrString punct = str(u"!x");
  // Here the modes differ: mode 1 answers true at the leading exclamation mark, although a Latin
  // letter follows.
  EXPECT_TRUE(StartsRtl(&punct, 1));
  EXPECT_FALSE(StartsRtl(&punct, 0));
}

TEST_F(TextScriptsTest, SheetParagraphLosesItsFlagWithoutLeadingRtl) {
  KrParagraphRuns p;
  const uint16_t text[] = {'a', ' ', 0x05D0};
  p.addRun()->assign(text, 3, nullptr);
  p.rtl = true;
  // The Latin letter leads, so the flag is cleared even though Hebrew follows. In the second
  // paragraph the leading digit and space are passed over, the Hebrew letter decides, and the flag
  // stays.
  TagRtlRanges(&p, 10);
  EXPECT_FALSE(p.rtl);
  KrParagraphRuns q;
  const uint16_t digits[] = {'1', ' ', 0x05D0};
  q.addRun()->assign(digits, 3, nullptr);
  q.rtl = true;
  TagRtlRanges(&q, 10);
  EXPECT_TRUE(q.rtl);
}

TEST_F(TextScriptsTest, ArabicForms) {
  // Hamza has no index of its own from this lookup, though row 0 of the form table holds its
  // isolated form U+FE80, as ArabicFormOf shows below.
  EXPECT_EQ(ArabicLetterIndex(0x0621), -1);
  EXPECT_EQ(ArabicLetterIndex(0x0622), 1);
  EXPECT_EQ(ArabicLetterIndex(0x064A), 35);
  EXPECT_EQ(ArabicLetterIndex(0x06D3), 52);
  EXPECT_EQ(ArabicFormOf(0, kArabicIsolated), 0xFE80);
  EXPECT_TRUE(ArabicJoins(0x0628));
  EXPECT_FALSE(ArabicJoins(0x0627));  // alef has no medial form
  // The arguments are the letter, the one before and the one after. For beh the four cases give
  // initial, medial, final and, after alef, isolated: alef does not join forward, so it counts as
  // no neighbour.
  EXPECT_EQ(ArabicContextualForm(0x0628, 0, 0x0628), 0xFE91);
  EXPECT_EQ(ArabicContextualForm(0x0628, 0x0628, 0x0628), 0xFE92);
  EXPECT_EQ(ArabicContextualForm(0x0628, 0x0628, 0), 0xFE90);
  EXPECT_EQ(ArabicContextualForm(0x0628, 0x0627, 0), 0xFE8F);
  EXPECT_EQ(ArabicContextualForm('x', 0x0628, 0x0628), 'x');

  KrString out;
  EXPECT_TRUE(ArabicShaddaCombine(0x064D, 0x0651, &out));
  EXPECT_TRUE(ArabicShaddaCombine(0x0650, 0x0651, &out));
  EXPECT_FALSE(ArabicShaddaCombine(0x0650, 0x064E, &out));
  // The output collects one unit for each accepted pair; the refused third pair added nothing.
  EXPECT_EQ(units(out), U16(u"\u064B\u064E"));

  int32_t dx = 0, dy = 0;
  ArabicMarkOffsetFor(3, 30, 0x064E, 0xFE94, &dx, &dy, 0);
  EXPECT_EQ(dy, 10);
  EXPECT_EQ(dx, 3);
  // Cleared so that zeros afterwards show kind 0 adds no offset to the same mark and base.
  dx = dy = 0;
  ArabicMarkOffsetFor(0, 30, 0x064E, 0xFE94, &dx, &dy, 0);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);

  KrFontContext ctx;
  // Starts at a value no measurement gives, so the 0 checked at the end must have been written by
  // the call.
  int32_t width = -1;
  uint16_t ch = 0x00A0;
  EXPECT_EQ(ArabicAwareCharWidth(&ctx, &width, &ch, 0, 0, 0, 0), 0);
  ch = 0x0628;
  // The unit just before is a vowel mark, so the one before that, beh, decides the join. The
  // character itself is rewritten to the form to draw.
  EXPECT_EQ(ArabicAwareCharWidth(&ctx, &width, &ch, 0x064E, 0x0628, 0, 0), 1);
  EXPECT_EQ(ch, 0xFE90);  // the mark before is skipped: final form
  ch = 0x064E;
  width = -1;
  ArabicAwareCharWidth(&ctx, &width, &ch, 0x0628, 0, 0x0628, 0);
  EXPECT_EQ(width, 0);
}

TEST_F(TextScriptsTest, ScratchSurvivesALongParagraph) {
  U16 text;
  // The letters stay between U+05D0 and U+05E3 and the rest are spaces. Nothing here is a mark
  // that reordering drops or a pair that it merges, which is why the length must come out
  // unchanged.
  for (int i = 0; i < 3000; ++i) text += (i % 7 == 0) ? u' ' : char16_t(0x05D0 + i % 20);
  U16 out = reorder(text, 2);
  EXPECT_EQ(out.size(), text.size());
  // Released in mid-test to show that the next call can set the scratch up again.
  ReleaseRtlScratch();
  EXPECT_EQ(reorder(u"\u05D0\u05D1"), U16(u"\u05D1\u05D0"));
}

// ---------------------------------------------------------------- justification

class JustifyTest : public KrTestHeap {
 protected:
  // A one-run paragraph 1440 twips (96 px at 96 dpi) wide.
  KrJustifyResult justify(const U16& line, int32_t lineWidthPx, int32_t alignment = 0) {
    KrParagraphRuns p;
    p.addRun();
    p.setAvailableWidth(1440);
    p.alignment = alignment;
    KrString text = str(line);
    KrJustifyInput in;
    in.dpiX = 96;
    in.paragraph = &p;
    in.text = &text;
    in.count = text.length();
    in.width = lineWidthPx * 15;  // 15 twips per pixel at 96 dpi
    KrJustifyResult out;
    // Marks every field, so that a test can tell a value JustifyLine wrote from one it left alone.
    out.gap = out.extraPerChar = out.remainder = out.spaces = out.extraPerSpace = -99;
    JustifyLine(in, &out);
    return out;
  }
};

TEST_F(JustifyTest, OneRunDistribution) {
  // 96 - 86 leaves 10 px; four spaces get 2 each and 2 remain.
  KrJustifyResult r = justify(u"a b c d e", 86);  // 4 spaces, 10 px short
  EXPECT_EQ(r.gap, 10);
  EXPECT_EQ(r.extraPerSpace, 2);
  EXPECT_EQ(r.remainder, 2);
  EXPECT_EQ(r.spaces, 4);

  // Without spaces the 10 px go to the five characters, 2 each.
  r = justify(u"abcde", 86);
  EXPECT_EQ(r.gap, 10);
  EXPECT_EQ(r.extraPerChar, 2);
  EXPECT_EQ(r.remainder, 0);
  EXPECT_EQ(r.spaces, 0);

  r = justify(u"abcde", 94);  // only the gap
  EXPECT_EQ(r.gap, 2);
  EXPECT_EQ(r.extraPerChar, -99);
  EXPECT_EQ(r.remainder, -99);

  // The gap is the absolute difference, but the shares keep their sign: -7 over three characters
  // is -2 each with -1 left, as integer division rounds toward zero.
  r = justify(u"abc", 103);  // 7 px too wide
  EXPECT_EQ(r.gap, 7);
  EXPECT_EQ(r.extraPerChar, -2);
  EXPECT_EQ(r.remainder, -1);
}

TEST_F(JustifyTest, DistributedAlignmentIgnoresTrailingSpaces) {
  // 96 - 84 leaves 12 px, shared by the three inner spaces at 4 each; counting the trailing ones
  // too would give 2.
  KrJustifyResult r = justify(u"a b c d   ", 84, 3);  // 6 spaces, 3 trailing
  EXPECT_EQ(r.spaces, 3);
  EXPECT_EQ(r.extraPerSpace, 4);
  EXPECT_EQ(r.remainder, 0);
}

TEST_F(JustifyTest, NoWidthWritesNothing) {
  KrParagraphRuns p;
  p.addRun();
  KrString text = str(u"abc");
  // The paragraph's available width is never set, so JustifyLine has nothing to fill and must
  // return before it touches the result.
  KrJustifyInput in;
  in.dpiX = 96;
  in.paragraph = &p;
  in.text = &text;
  in.count = 3;
  KrJustifyResult out;
  out.gap = -99;
  JustifyLine(in, &out);
  EXPECT_EQ(out.gap, -99);
}

TEST_F(JustifyTest, LaterRunsAreMeasuredWithTheirStyle) {
  KrParagraphRuns p;
  p.setAvailableWidth(1440);
  p.addRun();
  KrParagraphRun* second = p.addRun();
  const uint16_t hangul[] = {0xAC00, 0x0020, 0xAC00};
  second->assign(hangul, 3, nullptr);
  second->style.size = 200;  // twips: full-cell Hangul is 200 wide without an engine
  KrString text = str(u"ab");
  KrJustifyInput in;
  in.dpiX = 96;
  in.paragraph = &p;
  in.text = &text;
  in.count = 2;
  // Covers only the first run's text, in twips. JustifyLine has to add the second run's width
  // itself, measured at that run's size of 200.
  in.width = 300;
  KrJustifyResult out;
  JustifyLine(in, &out);
  KrFontContext probe;
  probe.setFont(200, 0, 0, 0, 0, -1, 0, 0);
  int32_t runWidth = 2 * probe.charWidthUnrotated(0xAC00) + probe.charWidthUnrotated(0x20);
  // Adding 7 before dividing by 15 rounds to the nearest pixel.
  int32_t measured = (300 + runWidth + 7) / 15;  // rounded half away from zero
  EXPECT_EQ(out.gap, std::abs(96 - measured));
  // With the flag set, the same input must leave the result untouched.
  in.flag = 1;
  KrJustifyResult untouched;
  untouched.gap = -99;
  JustifyLine(in, &untouched);
  EXPECT_EQ(untouched.gap, -99);
}

}  // namespace
