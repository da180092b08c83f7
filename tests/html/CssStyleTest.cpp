/*
 * Feeds CSS blocks to CssStyle::parseDeclarations and reads the record back. Two arrays indexed by
 * property carry the result: set tells whether a block gave the property a usable value, code
 * tells which keyword or unit holds, and fields such as length, margin and families keep the value
 * itself. A code is present even where set is 0, so the property table checks both. Parsing works
 * on top of what the record already holds, which is why table rows build a new CssStyle each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/CssStyle.h"

namespace {

// The lookup is case-sensitive: COLOR gives -1 here, yet the block "COLOR:Red" is accepted further
// down, so the parser has to lower a name before looking it up. Two names share index 42, so
// mso-hansi-font-family and font-family write to one slot.
TEST(CssStyleTest, PropertyNamesAndTheEmptyRecord) {
  struct Row {
    const char* name;
    int32_t index;
  } rows[] = {{"background", 0},        {"border-spacing", 21}, {"font-family", 42},
              {"mso-hansi-font-family", 42}, {"min-width", 67}, {"text-align", 88},
              {"z-index", 101},         {"COLOR", -1},          {"colour", -1},
              {"", -1},                 {"azimuth", -1}};
  for (const Row& r : rows) EXPECT_EQ(CssPropertyIndex(r.name), r.index) << r.name;

  CssStyle s;
  // Nothing counts as set in a fresh record, although the codes checked below already hold initial
  // keywords. Code that needs to know whether a block named a property must look at set.
  for (int32_t i = 0; i < kCssPropertyTotal; ++i) EXPECT_EQ(s.set[i], 0) << i;
  EXPECT_EQ(s.code[kCssPDisplay], kCssVInline);
  EXPECT_EQ(s.code[kCssPVisibility], kCssVInherit);
  EXPECT_EQ(s.code[kCssPFontSize], kCssVSmall);
  EXPECT_EQ(s.code[kCssPContent], kCssVContentInitial);
  EXPECT_EQ(s.code[kCssPListStylePosition], kCssVListPositionInitial);
  EXPECT_EQ(s.code[kCssPOutlineColor], kCssVInvert);
  EXPECT_EQ(s.widows, 2.0);
  EXPECT_EQ(s.borderWidth[CssStyle::kBorderTop], 1.0);
  // 240 twips is 12pt, the size that the initial keyword small resolves to.
  EXPECT_EQ(s.fontSizeTwips(), 240);
  EXPECT_EQ(s.widthTwips(), kCssNoLength);

  // A reset takes back what a block set.
  s.parseDeclarations("display: block; font-family: a; widows: 3");
  EXPECT_EQ(s.set[kCssPDisplay], 1);
  s.reset();
  EXPECT_EQ(s.set[kCssPDisplay], 0);
  EXPECT_EQ(s.code[kCssPDisplay], kCssVInline);
  EXPECT_TRUE(s.families.empty());
}

TEST(CssStyleTest, SizesAndLengthsInTwips) {
  // The fraction is cut, not rounded: 1cm is about 566.93 twips and gives 566. An em depends on a
  // font, which this function is not given, so it answers -1.
  EXPECT_EQ(CssLengthCodeToTwips(kCssVIn, 1), 1440);
  EXPECT_EQ(CssLengthCodeToTwips(kCssVCm, 1), 566);
  EXPECT_EQ(CssLengthCodeToTwips(kCssVEm, 1), -1);
  // A percentage width comes back negative, 50% as -50; this stays unambiguous because a negative
  // length such as -4px yields kCssNoLength. A bare 10 counts as pixels at 15 twips each, giving
  // 150. With 2em written before font-size: 10pt the width is 2 * 200 = 400, not 480, so an em
  // uses the font size of the whole block, whatever the order.
  struct Row {
    const char* block;
    int32_t fontSize, width;
  } rows[] = {
      {"font-size: 12pt", 240, kCssNoLength}, {"font-size: 1.5em", 360, kCssNoLength},
      {"font-size: small", 240, kCssNoLength}, {"font-size: medium", 270, kCssNoLength},
      {"font-size: -3px", 240, kCssNoLength}, {"font-size: xx-small", 150, kCssNoLength},
      {"font-size: 150%", 360, kCssNoLength}, {"font-size: 2ex", 240, kCssNoLength},
      {"width: 50%", 240, -50},               {"width: auto", 240, kCssNoLength},
      {"width: 2in", 240, 2880},              {"width: 3mm", 240, 170},
      {"width: -4px", 240, kCssNoLength},     {"width: 2em; font-size: 10pt", 200, 400},
      {"width: 10", 240, 150},
  };
  for (const Row& r : rows) {
    CssStyle s;
    s.parseDeclarations(r.block);
    EXPECT_EQ(s.fontSizeTwips(), r.fontSize) << r.block;
    EXPECT_EQ(s.widthTwips(), r.width) << r.block;
  }
}

TEST(CssStyleTest, InheritAndRelativeSizesFollowTheParent) {
  CssStyle parent;
  parent.parseDeclarations("font-size: 20pt; width: 3in; height: 2pt");
  CssStyle child;
  // The link is a plain pointer to a local, so the parent has to outlive the child. With it in
  // place, larger scales the parent's 400 twips by 1.2 to 480.
  child.parent = &parent;
  child.parseDeclarations("font-size: larger; width: inherit; height: 1em");
  EXPECT_EQ(child.fontSizeTwips(), 480);
  EXPECT_EQ(child.widthTwips(), 4320);
  // An em of the child is its own resolved size.
  EXPECT_EQ(child.heightTwips(), 480);
  // A second block on the same record replaces the earlier font size, and inherit takes the
  // parent's 400 twips unscaled.
  child.parseDeclarations("font-size: inherit");
  EXPECT_EQ(child.fontSizeTwips(), 400);
  // With no parent there is nothing to inherit, and the width reads as if it had no length.
  CssStyle orphan;
  orphan.parseDeclarations("width: inherit");
  EXPECT_EQ(orphan.widthTwips(), kCssNoLength);
}

TEST(CssStyleTest, DeclarationsAndLonghands) {
  CssStyle s;
  // A piece without a colon and an empty piece between two semicolons are skipped without stopping
  // the declarations after them, and the result is still 1.
  EXPECT_EQ(s.parseDeclarations("COLOR:Red; color red; width: 10px;; left: auto; z-index: 0"), 1);
  EXPECT_EQ(s.text, "COLOR:Red; color red; width: 10px;; left: auto; z-index: 0");
  EXPECT_EQ(s.set[kCssPColor], 1);
  EXPECT_EQ(s.code[kCssPColor], kCssVColour);
  // Colours are packed with red in the lowest byte, so red is 0x0000FF and blue is 0xFF0000.
  EXPECT_EQ(s.color, 0x0000FFu);
  EXPECT_EQ(s.code[kCssPWidth], kCssVPx);
  EXPECT_EQ(s.length[CssStyle::kLenWidth], 10);
  EXPECT_EQ(s.code[kCssPLeft], kCssVAuto);
  EXPECT_EQ(s.set[kCssPZIndex], 1);

  // Codes are written as raw numbers, so renumbering the constants fails here. A row with set 0
  // still pins the code: widows is passed over, so its 3 is what a fresh record holds. Keyword
  // lists differ by property: hidden is taken for a border style but not for an outline style.
  struct Row {
    const char* block;
    int32_t property;
    uint8_t set;
    int16_t code;
  } rows[] = {
      {"z-index: abc", kCssPZIndex, 0, 19},
      {"z-index: 7", kCssPZIndex, 1, 3},
      {"border-spacing: 2px", kCssPBorderSpacing, 0, 3},
      {"border-spacing: inherit", kCssPBorderSpacing, 1, 0},
      {"display: table", kCssPDisplay, 0, 23},
      {"text-align: middle", kCssPTextAlign, 1, 32},
      {"text-align: adjust", kCssPTextAlign, 1, 33},
      {"visibility: collapse", kCssPVisibility, 1, 13},
      {"vertical-align: text-top", kCssPVerticalAlign, 1, 41},
      {"vertical-align: 3pt", kCssPVerticalAlign, 1, 4},
      {"font-weight: 700", kCssPFontWeight, 1, 90},
      {"font-stretch: semi-expanded", kCssPFontStretch, 1, 74},
      {"border-top-style: hidden", kCssPBorderTopStyle, 1, 45},
      {"outline-style: hidden", kCssPOutlineStyle, 0, 1},
      {"outline-color: invert", kCssPOutlineColor, 1, 116},
      {"background-color: transparent", kCssPBackgroundColor, 1, 117},
      {"list-style-type: hiragana-iroha", kCssPListStyleType, 1, 111},
      {"counter-reset: none", kCssPCounterReset, 1, 1},
      {"content: none", kCssPContent, 0, 135},
      // Passed over by the dispatcher, though the name is known.
      {"page-break-before: always", kCssPPageBreakBefore, 0, 19},
      {"widows: 4", kCssPWidows, 0, 3},
  };
  for (const Row& r : rows) {
    CssStyle t;
    t.parseDeclarations(r.block);
    EXPECT_EQ(t.set[r.property], r.set) << r.block;
    EXPECT_EQ(t.code[r.property], r.code) << r.block;
  }
  CssStyle u;
  // Blanks inside the parentheses and the quotes are stripped, while the blank within the file
  // name stays.
  u.parseDeclarations("background-image: url( 'a b.png' ) ; list-style-image: none");
  EXPECT_EQ(u.code[kCssPBackgroundImage], kCssVUrl);
  EXPECT_EQ(u.backgroundImage, "a b.png");
  EXPECT_EQ(u.code[kCssPListStyleImage], kCssVNone);
}

TEST(CssStyleTest, BoxAndSideShorthands) {
  CssStyle m;
  m.parseDeclarations("margin: 1px 2px 3px");
  // The order top, right, bottom, left must match the indices of margin[], since one k walks both
  // arrays. The left side has no value of its own in the block and copies the right one, 2.
  const int32_t sides[4] = {kCssPMarginTop, kCssPMarginRight, kCssPMarginBottom, kCssPMarginLeft};
  const double want[4] = {1, 2, 3, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(m.set[sides[k]], 1) << k;
    EXPECT_EQ(m.code[sides[k]], kCssVPx) << k;
    EXPECT_EQ(m.margin[k], want[k]) << k;
  }
  EXPECT_EQ(m.set[kCssPMargin], 1);
  EXPECT_EQ(m.code[kCssPMargin], 0);  // a shorthand's own code is never written

  CssStyle five;
  // A fifth value is ignored: left keeps the fourth, 4.
  five.parseDeclarations("padding: 1px 2px 3px 4px 5px");
  EXPECT_EQ(five.padding[CssStyle::kBoxLeft], 4);
  CssStyle inherit;
  inherit.parseDeclarations("margin: inherit");
  EXPECT_EQ(inherit.code[kCssPMarginLeft], kCssVInherit);
  EXPECT_EQ(inherit.set[kCssPMarginLeft], 1);
  CssStyle colours;
  // Two values pair up as with margins: the first goes to top and bottom, the second to left and
  // right.
  colours.parseDeclarations("border-color: red blue");
  EXPECT_EQ(colours.borderColor[CssStyle::kBorderTop], 0x0000FFu);
  EXPECT_EQ(colours.borderColor[CssStyle::kBorderLeft], 0xFF0000u);

  CssStyle b;
  b.parseDeclarations("border: 1px solid red");
  for (int k = 0; k < 4; ++k) {
    // A fresh record already has a top border width of 1.0, so this check alone would not prove
    // that the width was parsed; the code and set checks below do.
    EXPECT_EQ(b.borderWidth[k], 1.0) << k;
    EXPECT_EQ(b.borderColor[k], 0x0000FFu) << k;
  }
  for (int32_t p : {kCssPBorderLeftWidth, kCssPBorderTopWidth, kCssPBorderRightWidth, kCssPBorderBottomWidth}) {
    EXPECT_EQ(b.code[p], kCssVPx);
    EXPECT_EQ(b.set[p], 1);
  }
  for (int32_t p : {kCssPBorderLeftStyle, kCssPBorderTopStyle, kCssPBorderRightStyle, kCssPBorderBottomStyle}) {
    EXPECT_EQ(b.code[p], kCssVSolid);
  }
  EXPECT_EQ(b.code[kCssPBorderBottomColor], kCssVColour);
  EXPECT_EQ(b.set[kCssPBorder], 1);

  CssStyle foo;
  // An unknown first word refuses the whole value, so the valid 1px after it is not stored.
  foo.parseDeclarations("border-left: foo 1px");
  EXPECT_EQ(foo.set[kCssPBorderLeft], 0);
  EXPECT_EQ(foo.set[kCssPBorderLeftWidth], 0);
  CssStyle part;
  // Reading stops at the unknown word: the width and style before foo are kept, red after it is
  // dropped, and the other sides stay untouched.
  part.parseDeclarations("border-left: thick dashed foo red");
  EXPECT_EQ(part.code[kCssPBorderLeftWidth], kCssVThick);
  EXPECT_EQ(part.code[kCssPBorderLeftStyle], kCssVDashed);
  EXPECT_EQ(part.set[kCssPBorderLeftColor], 0);
  EXPECT_EQ(part.set[kCssPBorderTopStyle], 0);
  CssStyle outline;
  // The three parts are recognised by their kind, so their order does not matter.
  outline.parseDeclarations("outline: invert dotted 2px");
  EXPECT_EQ(outline.code[kCssPOutlineColor], kCssVInvert);
  EXPECT_EQ(outline.code[kCssPOutlineStyle], kCssVDotted);
  EXPECT_EQ(outline.outlineWidth, 2);
}

TEST(CssStyleTest, FontFamilyAndFontShorthand) {
  CssStyle f;
  f.parseDeclarations("font: bold 12px/14px \"Times New Roman\", serif");
  EXPECT_EQ(f.code[kCssPFontWeight], kCssVBold);
  EXPECT_EQ(f.code[kCssPFontSize], kCssVPx);
  EXPECT_EQ(f.fontSize, 12);
  EXPECT_EQ(f.code[kCssPLineHeight], kCssVPx);
  EXPECT_EQ(f.length[CssStyle::kLenLineHeight], 14);
  EXPECT_EQ(f.families, (std::vector<std::string>{"times new roman", "serif"}));
  EXPECT_EQ(f.code[kCssPFontFamily], kCssVFamilies);
  EXPECT_EQ(f.set[kCssPFont], 1);

  // Unlike the border shorthands, font is all or nothing. Each value starts with a valid bold but
  // lacks a family or a size, or has an unknown word where the size belongs, and not even the
  // weight is stored.
  for (const char* refused : {"font: bold 12px", "font: bold italic", "font: bold fast arial"}) {
    CssStyle r;
    r.parseDeclarations(refused);
    EXPECT_EQ(r.set[kCssPFont], 0) << refused;
    EXPECT_EQ(r.set[kCssPFontWeight], 0) << refused;
    EXPECT_EQ(r.set[kCssPFontSize], 0) << refused;
  }

  // Names in lower case, quote runs off; a later declaration's names go in
  // front of the earlier ones; the alias fills the same list.
  CssStyle n;
  n.parseDeclarations("font-family: Arial, ''Courier New'', \"\"; mso-hansi-font-family: Symbol");
  EXPECT_EQ(n.families, (std::vector<std::string>{"symbol", "arial", "courier new"}));
  // Only the parsed list is lowered; text keeps the spelling of the block.
  EXPECT_EQ(n.text.find("Arial") != std::string::npos, true);
}

TEST(CssStyleTest, BackgroundListStyleAndDecoration) {
  CssStyle b;
  // The words before bogus all take effect, but blue after it does not replace red.
  b.parseDeclarations("background: url(x.png) red no-repeat fixed top bogus blue");
  EXPECT_EQ(b.code[kCssPBackgroundImage], kCssVUrl);
  EXPECT_EQ(b.backgroundImage, "x.png");
  EXPECT_EQ(b.backgroundColor, 0x0000FFu);
  EXPECT_EQ(b.code[kCssPBackgroundRepeat], kCssVNoRepeat);
  EXPECT_EQ(b.code[kCssPBackgroundAttachment], kCssVFixed);
  EXPECT_EQ(b.code[kCssPBackgroundPosition], kCssVTop);
  EXPECT_EQ(b.set[kCssPBackground], 1);

  CssStyle l;
  // A lone none goes to the image and not to the type, which stays at its initial disc.
  l.parseDeclarations("list-style: none");
  EXPECT_EQ(l.code[kCssPListStyleImage], kCssVNone);
  EXPECT_EQ(l.set[kCssPListStyleType], 0);
  EXPECT_EQ(l.code[kCssPListStyleType], kCssVDisc);
  CssStyle l2;
  l2.parseDeclarations("list-style: inside square");
  EXPECT_EQ(l2.code[kCssPListStylePosition], kCssVInside);
  EXPECT_EQ(l2.code[kCssPListStyleType], 95);

  CssStyle d;
  // Decoration is a bit mask, and underline with overline gives 3.
  d.parseDeclarations("text-decoration: underline overline");
  EXPECT_EQ(d.code[kCssPTextDecoration], kCssVDecoration);
  EXPECT_EQ(d.decoration, 3);
  // Switching to none changes the code but leaves the old bits at 3, so decoration means something
  // only while the code is kCssVDecoration.
  d.parseDeclarations("text-decoration: none");
  EXPECT_EQ(d.code[kCssPTextDecoration], kCssVNone);
  EXPECT_EQ(d.decoration, 3);
  CssStyle x;
  // An unknown first word refuses the value even though a valid one follows.
  x.parseDeclarations("text-decoration: wavy underline");
  EXPECT_EQ(x.set[kCssPTextDecoration], 0);
}

}  // namespace
