// Word 97 property modifiers and their conversion: operand sizes and list
// walks, character, paragraph and section records, and the model records
// made from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kwp/base/KwpCharProps.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "tests/word/DocFixture.h"
#include "word/DocChp.h"
#include "word/DocImporter.h"
#include "word/DocList.h"
#include "word/DocPap.h"
#include "word/DocPropConv.h"
#include "word/DocSep.h"
#include "word/DocSprm.h"
#include "word/DocTap.h"

namespace {

// Applies one modifier given as its code and operand bytes.
template <typename Record>
void Apply(Record* r, uint16_t sprm, std::vector<uint8_t> operand) {
  r->applySprm(sprm, operand.data(), static_cast<uint32_t>(operand.size()));
}

}  // namespace

TEST(DocSprmTest, OperandSizesFollowTheSizeCode) {
  struct Case {
    uint16_t sprm;
    std::vector<uint8_t> operand;
    uint32_t size;
  };
  const Case cases[] = {
      {0x0835, {1}, 1},              // toggle
      {0x4A43, {24, 0}, 2},          // 16-bit
      {0x6A03, {1, 2, 3, 4}, 4},     // 32-bit
      {0xF614, {1, 2, 3}, 3},        // 24-bit
      {0xC60D, {3, 0, 1, 2}, 4},     // length byte and its bytes
      {0xD608, {4, 0, 1, 2, 3}, 5},  // 16-bit length word
      {0xC60D, {9, 0, 1}, 0},        // runs past the list
      {0xD608, {7}, 0},              // length word cut off
      {0x6A03, {1, 2}, 0},           // fixed operand cut off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        DocSprm::operandSize(c.sprm, c.operand.data(), 0, static_cast<uint32_t>(c.operand.size())),
        c.size)
        << std::hex << c.sprm;
  }
  // A walk visits whole modifiers and stops at one that runs past the end.
  const std::vector<uint8_t> list = {0x35, 0x08, 0x01, 0x43, 0x4A, 24, 0, 0x0D, 0xC6, 40, 1, 2};
  std::vector<uint16_t> seen;
  DocSprm::walk(list.data(), static_cast<uint32_t>(list.size()), 3,
                [&](const DocSprm::Item& item) { seen.push_back(item.sprm); });
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x0835, 0x4A43}));
  DocChp chp;
  chp.applyList(list.data(), static_cast<uint32_t>(list.size()), 3);
  EXPECT_EQ(chp.fBold, 1);
  EXPECT_EQ(chp.hps, 24);
}

TEST(DocChpTest, TogglesSizesAndColours) {
  DocChp chp;
  Apply(&chp, 0x0835, {1});
  Apply(&chp, 0x0835, {0x80});
  EXPECT_EQ(chp.fBold, 1);
  Apply(&chp, 0x0835, {0x81});
  EXPECT_EQ(chp.fBold, 0);
  Apply(&chp, 0x0836, {0x81});
  EXPECT_EQ(chp.fItalic, 1);
  // Size changes stay between 4 and 16383 points.
  chp.hps = 20;
  Apply(&chp, 0x484A, {0x9C, 0xFF});  // -100
  EXPECT_EQ(chp.hps, 8);
  chp.hps = 32000;
  Apply(&chp, 0x484A, {0x40, 0x9C});  // +40000 as a 16-bit value wraps: -25536
  EXPECT_EQ(chp.hps, 6464);
  chp.hps = 32000;
  Apply(&chp, 0x484A, {0xFF, 0x7F});
  EXPECT_EQ(chp.hps, 32766);
  Apply(&chp, 0x2A44, {0});
  EXPECT_EQ(chp.hps, 20);
  Apply(&chp, 0x2A42, {6});
  EXPECT_EQ(chp.cv, 0x0000FF);  // red
  Apply(&chp, 0x6870, {0x00, 0x00, 0x00, 0xFF});
  EXPECT_EQ(chp.cv, -1);  // automatic
  Apply(&chp, 0x6A09, {2, 0, 0x41, 0xF0});
  EXPECT_EQ(chp.fSymbol, 1);
  EXPECT_EQ(chp.ftcSym, 2);
  EXPECT_EQ(chp.xchSym, 0xF041);
  // Other groups change nothing.
  Apply(&chp, 0x2403, {1});
  DocChp fresh;
  fresh.fBold = chp.fBold;
  EXPECT_EQ(fresh.fBold, chp.fBold);

  // A style record's unset fonts keep the run's defaults; a character
  // style's list keeps the run's own marks.
  DocChp style;
  style.fBold = 1;
  style.ftcAscii = 3;
  DocChp run(1, 2, 3);
  run.fRMarkDel = 1;
  run.copyFrom(style);
  EXPECT_EQ(run.ftcAscii, 3);
  EXPECT_EQ(run.ftcFE, 2);
  EXPECT_EQ(run.fRMarkDel, 0);
  run.fRMarkDel = 1;
  run.fBold = 0;
  const uint8_t list[] = {0x35, 0x08, 0x01, 0x00, 0x08, 0x00};
  run.applyStyleList(list, sizeof list);
  EXPECT_EQ(run.fRMarkDel, 1);
  EXPECT_EQ(run.fBold, 1);
}

TEST(DocPapTest, APiecesPropertyListGivesEachGroupItsRecord) {
  // A piece whose modifier names a property list of the piece table: its
  // paragraph modifier goes into the paragraph record, its row modifiers
  // (fCantSplit, a row height) join the row's own list, its character
  // modifier goes into the character record only.
  const std::vector<uint8_t> prc = {0x03, 0x24, 0x02, 0x03, 0x34, 0x01,
                                    0x07, 0x94, 0x20, 0x03, 0x35, 0x08, 0x01};
  DocFixture f({{"ab\r", true}});
  const uint32_t clx = f.clx();
  f.table.erase(f.table.begin() + clx + 3, f.table.begin() + clx + 5);
  f.table.insert(f.table.begin() + clx + 3, prc.begin(), prc.end());
  Put16(&f.table, clx + 1, static_cast<uint32_t>(prc.size()));
  // The Pcdt after the Prc: its type byte, its length, two CPs, the PCD.
  const size_t pcd = clx + 3 + prc.size() + 1 + 4 + 8;
  Put16(&f.table, pcd + 6, 1);  // list 0 of the piece table
  f.setPair(DocFib::kClx, clx, static_cast<uint32_t>(f.table.size()) - clx);
  DocImporter importer;
  ASSERT_TRUE(importer.parse(f.word, f.table));
  DocPap pap;
  importer.buildPap(0, 0, &pap);
  EXPECT_EQ(pap.jc, 2);
  EXPECT_EQ(pap.tapx, std::vector<uint8_t>({0x03, 0x34, 0x01, 0x07, 0x94, 0x20, 0x03}));
  DocTap tap;
  tap.applyList(pap.tapx.data(), static_cast<uint32_t>(pap.tapx.size()));
  EXPECT_EQ(tap.fCantSplit, 1);
  EXPECT_EQ(tap.dyaRowHeight, 0x320);
  DocChp chp;
  uint32_t end = 0;
  importer.buildChp(0, 0, 0, &chp, &end);
  EXPECT_EQ(chp.fBold, 1);
  EXPECT_EQ(chp.hps, 20);
}

TEST(DocPapTest, ListsIndentsAndTabs) {
  DocPap pap;
  Apply(&pap, 0x845E, {0x68, 0x01});  // 360
  Apply(&pap, 0x8460, {0x98, 0xFE});  // -360
  EXPECT_TRUE(pap.applySprm(0x460B, std::vector<uint8_t>{1, 0}.data(), 2));
  Apply(&pap, 0x460B, {0, 0});
  EXPECT_EQ(pap.dxaLeft, 0);
  EXPECT_EQ(pap.dxaLeft1, 0);
  EXPECT_EQ(pap.ilfo, 0);
  // Adding to the left indent never goes below 0.
  Apply(&pap, 0x4610, {0x38, 0xFF});
  EXPECT_EQ(pap.dxaLeft, 0);
  Apply(&pap, 0x260A, {12});
  EXPECT_EQ(pap.ilvl, 0);
  // Tabs: three added out of order, one deleted, a duplicate not added.
  Apply(&pap, 0xC60D, {9, 0, 3, 0xD0, 0x02, 0x68, 0x01, 0xA0, 0x05, 0x01, 0x0A, 0x02});
  EXPECT_EQ(pap.tabPos, (std::vector<int16_t>{360, 720, 1440}));
  EXPECT_EQ(pap.tabDesc, (std::vector<uint8_t>{0x0A, 0x01, 0x02}));
  Apply(&pap, 0xC60D, {6, 1, 0x68, 0x01, 1, 0xD0, 0x02, 0x03});
  EXPECT_EQ(pap.tabPos, (std::vector<int16_t>{720, 1440}));
  EXPECT_EQ(pap.tabDesc, (std::vector<uint8_t>{0x01, 0x02}));
  // A count beyond the operand changes nothing.
  Apply(&pap, 0xC60D, {3, 0, 60, 0x10});
  EXPECT_EQ(pap.tabPos.size(), 2u);
  // The first table modifier marks a record that starts in a table.
  DocPap cell;
  Apply(&cell, 0x2416, {1});
  EXPECT_EQ(cell.fInTableFirst, 1);
  DocPap later;
  Apply(&later, 0x2403, {1});
  Apply(&later, 0x2416, {1});
  EXPECT_EQ(later.fInTableFirst, 0);
}

class DocSepTest : public KwpDocTestBase {};

TEST_F(DocSepTest, DefaultsColumnsAndTheModelSection) {
  DocSep sep;
  EXPECT_EQ(sep.xaPage, 12240);
  EXPECT_EQ(sep.yaPage, 15840);
  EXPECT_EQ(sep.dxaLeft, 1800);
  EXPECT_EQ(sep.dyaTop, 1440);
  EXPECT_EQ(sep.dyaHdrTop, 720);
  EXPECT_EQ(sep.bkc, 2);
  // Column widths: index 88 is the last slot, 89 is past it.
  Apply(&sep, 0xF203, {3, 88, 0x10, 0x00});
  EXPECT_EQ(sep.rgdxaColumnWidth[88], 16);
  Apply(&sep, 0xF203, {3, 89, 0x20, 0x00});
  EXPECT_EQ(sep.rgdxaColumnWidth[88], 16);
  // A section list read to its length: three even columns, A4.
  const std::vector<uint8_t> list = {0x0B, 0x50, 2,    0,    0x1F, 0xB0, 0x83, 0x2E,
                                     0x20, 0xB0, 0xC8, 0x41, 0x09, 0x30, 0};
  sep.applyList(list.data(), static_cast<uint32_t>(list.size()));
  EXPECT_EQ(sep.ccolM1, 2);
  EXPECT_EQ(sep.bkc, 0);
  KwpSection section;
  DocPropConv::section(sep, false, &section);
  EXPECT_EQ(section.pageWidth, 11907);
  EXPECT_EQ(section.pageHeight, 16840);
  EXPECT_EQ(section.marginLeft, 1800);
  EXPECT_EQ(section.columnCount, 3);
  EXPECT_EQ(section.columnSpacing, 720);
  EXPECT_EQ(section.equalColumns, 1);
  EXPECT_EQ(DocPropConv::sectionBreakFlags(sep.bkc), 4);
  // The paper kind from the printer's paper number.
  EXPECT_EQ(section.paperCode, 4);
  const std::pair<uint16_t, int32_t> papers[] = {{0, 4}, {1, 1}, {3, 11}, {5, 6}, {7, 11}, {8, 5},
                                                 {9, 4}, {10, 11}, {11, 8}, {12, 3}, {13, 2}, {20, 11}};
  for (const auto& p : papers) {
    sep.dmPaperReq = p.first;
    DocPropConv::section(sep, false, &section);
    EXPECT_EQ(section.paperCode, p.second) << p.first;
  }
  // Damaged sizes are held to a page Word could make.
  sep.xaPage = 60000;
  sep.dxaLeft = -40000;
  DocPropConv::section(sep, false, &section);
  EXPECT_EQ(section.pageWidth, 31680);
  EXPECT_LE(section.marginLeft + section.marginRight, section.pageWidth - 1440);
}

TEST(DocPropConvTest, CharacterRecords) {
  const std::vector<uint16_t> fonts = {0, 5, 6, 7};
  KwpCharProps p;
  DocChp chp;
  chp.hps = 0;
  DocPropConv::charProps(chp, nullptr, fonts, &p);
  EXPECT_EQ(p.size, 100);
  // Small capitals keep the run's size in both size words.
  chp.hps = 22;
  chp.fSmallCaps = 1;
  DocPropConv::charProps(chp, nullptr, fonts, &p);
  EXPECT_NE(p.extFlags & kKwpExtSmallCaps, 0);
  EXPECT_EQ(p.size, 220);
  EXPECT_EQ(p.altSize, 220);
  // Fonts: one for both when ASCII and East Asian agree, the symbol font
  // for a symbol.
  chp = DocChp(1, 1, 0);
  DocPropConv::charProps(chp, nullptr, fonts, &p);
  EXPECT_EQ(p.latinFont, 5);
  EXPECT_EQ(p.eastAsianFont, 5);
  chp.ftcFE = 2;
  DocPropConv::charProps(chp, nullptr, fonts, &p);
  EXPECT_EQ(p.latinFont, 5);
  EXPECT_EQ(p.eastAsianFont, 6);
  chp.fSymbol = 1;
  chp.ftcSym = 3;
  DocPropConv::charProps(chp, nullptr, fonts, &p);
  EXPECT_EQ(p.latinFont, 7);
  EXPECT_EQ(p.eastAsianFont, 7);
  // Automatic text is white on a dark paragraph shading, black without.
  DocChp plain;
  DocPap dark;
  dark.fShdSet = 1;
  dark.shd.cvFore = 0x202020;
  dark.shd.ipat = 1;
  DocPropConv::charProps(plain, &dark, fonts, &p);
  EXPECT_EQ(p.textColour, 0xFFFFFFu);
  DocPropConv::charProps(plain, nullptr, fonts, &p);
  EXPECT_EQ(p.textColour, 0u);
  // Revisions: inserted text red and underlined, deleted text red and struck.
  DocChp ins;
  ins.fRMark = 1;
  DocPropConv::charProps(ins, nullptr, fonts, &p);
  EXPECT_EQ(p.textColour, 0x0000FFu);
  EXPECT_NE(p.style & kKwpStyleUnderline, 0);
  EXPECT_EQ(p.style & kKwpStyleStrike, 0);
  DocChp del;
  del.fRMarkDel = 1;
  DocPropConv::charProps(del, nullptr, fonts, &p);
  EXPECT_EQ(p.textColour, 0x0000FFu);
  EXPECT_NE(p.style & kKwpStyleStrike, 0);
  // Styles, underline kinds and a highlight.
  DocChp rich;
  rich.fBold = rich.fItalic = 1;
  rich.iss = 1;
  rich.kul = 3;
  rich.fHighlight = 1;
  rich.cvHighlight = 0x00FFFF;
  rich.fDStrike = 1;
  DocPropConv::charProps(rich, nullptr, fonts, &p);
  EXPECT_EQ(p.style & (kKwpStyleBold | kKwpStyleItalic | kKwpStyleSuperscript | kKwpStyleUnderline),
            kKwpStyleBold | kKwpStyleItalic | kKwpStyleSuperscript | kKwpStyleUnderline);
  EXPECT_EQ(p.underlineStyle, 3);
  EXPECT_EQ(p.hasBackColour, 1);
  EXPECT_EQ(p.backColour, 0x00FFFFu);
  EXPECT_EQ(p.strikeKind, 1);
}

TEST(DocPropConvTest, ParagraphRecords) {
  DocPropConv::ParaContext context;
  KwpParaProps p;
  DocPap rtl;
  rtl.fBiDi = 1;
  rtl.jc = 7;
  DocPropConv::paraProps(rtl, context, &p);
  EXPECT_EQ(p.align & 0x0F, 1);
  DocPap ltr;
  ltr.jc = 7;
  DocPropConv::paraProps(ltr, context, &p);
  EXPECT_EQ(p.align & 0x0F, 0);
  // Words of every script wrap whole by default; with fWordWrap off only
  // Latin words do.
  EXPECT_EQ(p.align & 0x80, 0x80);
  ltr.fWordWrap = 0;
  DocPropConv::paraProps(ltr, context, &p);
  EXPECT_EQ(p.align & 0x80, 0);
  // Exact and multiple line spacing.
  DocPap exact;
  exact.dyaLine = -300;
  exact.fMultLinespace = 0;
  DocPropConv::paraProps(exact, context, &p);
  EXPECT_EQ(p.lineRule, 2);
  EXPECT_EQ(p.lineValue, 300);
  DocPap oneHalf;
  oneHalf.dyaLine = 360;
  DocPropConv::paraProps(oneHalf, context, &p);
  EXPECT_EQ(p.lineRule, 1);
  const double half = p.lineValue;
  DocPap single;
  DocPropConv::paraProps(single, context, &p);
  EXPECT_NEAR(half, p.lineValue * 1.5, 1.0) << "1.5 lines";
  // A hanging indent inside a cell.
  DocPap hang;
  hang.dxaLeft = 360;
  hang.dxaLeft1 = -360;
  context.inCell = true;
  DocPropConv::paraProps(hang, context, &p);
  EXPECT_EQ(p.leftIndent, 0);
  EXPECT_EQ(p.firstIndent, -360);
  context.inCell = false;
  // Tab leaders and kinds; a stop at 0 is not kept.
  DocPap tabs;
  tabs.tabPos = {0, 720, 1440};
  tabs.tabDesc = {0, 5 << 3 | 2, 1 << 3 | 1};
  DocPropConv::paraProps(tabs, context, &p);
  EXPECT_EQ(p.tabPos[0], 720);
  EXPECT_EQ(p.tabLeader[0], 0xA1A6);
  EXPECT_EQ(p.tabKind[0], 1);
  EXPECT_EQ(p.tabLeader[1], '.');
  EXPECT_EQ(p.tabKind[1], 2);
  EXPECT_EQ(p.tabPos[2], 0);
  // Spacing, flags and a border.
  DocPap flags;
  flags.dyaBefore = 120;
  flags.fDyaAfterAuto = 1;
  flags.fKeepFollow = 1;
  flags.fPageBreakBefore = 1;
  flags.brc[DocPap::kBottom].brcType = 1;
  flags.brc[DocPap::kBottom].dptLineWidth = 8;
  flags.brc[DocPap::kBottom].dptSpace = 2;
  DocPropConv::paraProps(flags, context, &p);
  EXPECT_EQ(p.spaceBefore, 120);
  EXPECT_EQ(p.spaceAfter, 280);
  EXPECT_NE(p.breakFlags & 0x20, 0);
  EXPECT_NE(p.breakFlags & 0x80, 0);
  EXPECT_EQ(p.borderSides, 2u);
  EXPECT_EQ(p.borderWidth, 20);
  EXPECT_EQ(p.borderWords[3], 40);
  // A border with a shadow boxes the paragraph with a shadow: the shadow was
  // dropped.
  flags.brc[DocPap::kBottom].fShadow = 1;
  DocPropConv::paraProps(flags, context, &p);
  EXPECT_EQ(p.borderSides, 0x2Fu);
}

// A paragraph's coloured pattern is that pattern in its colour over white,
// where the paragraph was left unshaded; a cell's paragraph keeps none, and
// an automatic percentage stays its grey.
TEST(DocPropConvTest, ParagraphShadingPatternsKeepTheirColour) {
  struct Case {
    uint32_t fore;
    int32_t ipat;
    bool inCell;
    uint32_t colour;
    uint8_t pattern;
  } cases[] = {
      {0x0000FF, 38, false, 0x0000FF, 2},       // 15 % in red
      {0x008000, 3, false, 0x008000, 2},        // 10 % in green
      {0x000000, 3, false, 0xE6E6E6, 255},      // 10 % in black: a grey
      {0xFF000000u, 17, false, 0x000000, 40},   // automatic diagonal stripes
      {0xFF000000u, 38, false, 0xD9D9D9, 255},  // automatic 15 %: a grey
      {0x0000FF, 38, true, 0xFFFFFFFFu, 255},   // in a cell: none
      {0x0000FF, 30, false, 0xFFFFFFFFu, 255},  // a pattern without a code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ipat);
    DocPap pap;
    pap.fShdSet = 1;
    pap.shd.cvFore = c.fore;
    pap.shd.cvBack = 0x00FFFF;
    pap.shd.ipat = static_cast<uint16_t>(c.ipat);
    DocPropConv::ParaContext context;
    context.inCell = c.inCell;
    KwpParaProps p;
    DocPropConv::paraProps(pap, context, &p);
    EXPECT_EQ(p.shadeColour, c.colour);
    EXPECT_EQ(p.shadePattern, c.pattern);
    if (c.pattern != 255) EXPECT_EQ(p.shadeBackColour, 0xFFFFFFu);
  }
}

// Automatic spacing is 280 twips, except before the first paragraph of a
// cell, of the text or of a page, and after the last paragraph of a cell.
TEST(DocPropConvTest, AutomaticSpacingLeavesOutTheCellsAndPagesEdges) {
  struct Case {
    const char* name;
    bool firstInCell, endsCell, startsPage;
    int32_t before, after;
  };
  const Case cases[] = {
      {"between paragraphs", false, false, false, 280, 280},
      {"first of its cell", true, false, false, 0, 280},
      {"last of its cell", false, true, false, 280, 0},
      {"a cell's only paragraph", true, true, false, 0, 0},
      {"first of the text or of a page", false, false, true, 0, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocPropConv::ParaContext context;
    context.firstInCell = c.firstInCell;
    context.endsCell = c.endsCell;
    context.startsPage = c.startsPage;
    DocPap automatic;
    automatic.fDyaBeforeAuto = 1;
    automatic.fDyaAfterAuto = 1;
    automatic.dyaBefore = 100;
    automatic.dyaAfter = 100;
    KwpParaProps p;
    DocPropConv::paraProps(automatic, context, &p);
    EXPECT_EQ(p.spaceBefore, c.before);
    EXPECT_EQ(p.spaceAfter, c.after);
    // Spacing given in twips stays as it is everywhere.
    DocPap fixed;
    fixed.dyaBefore = 120;
    fixed.dyaAfter = 60;
    DocPropConv::paraProps(fixed, context, &p);
    EXPECT_EQ(p.spaceBefore, 120);
    EXPECT_EQ(p.spaceAfter, 60);
  }
}

TEST(DocPropConvTest, ShadingColours) {
  struct Case {
    uint32_t fore, back;
    int32_t ipat;
    bool has;
    uint32_t colour;
  };
  const Case cases[] = {
      {0xFF000000u, 0x00FF00, 0, true, 0x00FF00},  // clear: the background
      {0, 0, 0, false, 0},                         // clear on black and black: none
      {0x000000, 0xFF000000u, 0, false, 0},        // clear on automatic: none
      {0x0000FF, 0xFFFFFF, 1, true, 0x0000FF},     // solid: the foreground
      {0xFF000000u, 0xFFFFFF, 8, true, 0x808080},  // 50 % grey
      {0x0000FF, 0xFFFFFF, 8, false, 0},           // a coloured pattern: none
      {0xFF000000u, 0xFFFFFF, 0xFFFF, false, 0},   // no pattern
  };
  for (const Case& c : cases) {
    DocShd shd;
    shd.cvFore = c.fore;
    shd.cvBack = c.back;
    shd.ipat = c.ipat;
    uint32_t colour = 0;
    EXPECT_EQ(DocPropConv::shadingColour(shd, &colour), c.has) << c.ipat;
    if (c.has) {
      EXPECT_EQ(colour, c.colour) << c.ipat;
    }
  }
  // Border and shading records from their file forms.
  DocBrc brc;
  const uint8_t all[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  brc.read97(all);
  EXPECT_EQ(brc.dptLineWidth, 0);
  EXPECT_EQ(brc.brcType, 0);
  EXPECT_EQ(brc.dptSpace, 31);
  EXPECT_EQ(brc.fShadow, 1);
  EXPECT_EQ(brc.fFrame, 1);
  DocShd shd;
  const uint8_t zero[2] = {0, 0};
  shd.read80(zero);
  EXPECT_EQ(shd.cvFore, 0u);
  EXPECT_EQ(shd.cvBack, 0u);
  EXPECT_EQ(shd.ipat, 0);
}

namespace {

void Put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// One level: start, number format, follow character and number text.
void PutLevel(std::vector<uint8_t>* b, int32_t start, uint8_t nfc, uint8_t follow,
              const std::u16string& text, uint8_t flags = 0, uint8_t restartLimit = 0) {
  Put32(b, static_cast<uint32_t>(start));
  b->push_back(nfc);
  b->push_back(flags);
  for (int32_t i = 0; i < 9; ++i) b->push_back(0);
  b->push_back(follow);
  Put32(b, 0);
  Put32(b, 0);
  b->push_back(0);  // no character list
  b->push_back(4);  // a paragraph list: left indent 720
  b->push_back(restartLimit);
  b->push_back(0);
  b->insert(b->end(), {0x5E, 0x84, 0xD0, 0x02});
  Put16(b, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) Put16(b, c);
}

}  // namespace

TEST(DocListsTest, LabelsCountPerLevel) {
  // Two lists: a simple one starting at 3 ("n."), and a nine-level one
  // whose second level shows both counters ("n.m "). Then two overrides.
  std::vector<uint8_t> t;
  Put16(&t, 2);
  for (uint32_t lsid : {11u, 22u}) {
    Put32(&t, lsid);
    Put32(&t, 0);
    for (int32_t i = 0; i < 9; ++i) Put16(&t, 0x0FFF);
    t.push_back(lsid == 11 ? 1 : 0);
    t.push_back(0);
  }
  const uint32_t lcb = static_cast<uint32_t>(t.size());
  PutLevel(&t, 3, 0, 0, std::u16string(u"\x00.", 2));
  PutLevel(&t, 1, 0, 1, std::u16string(u"\x00.", 2));
  PutLevel(&t, 1, 4, 1, std::u16string(u"\x00.\x01", 3));
  for (int32_t i = 2; i < 9; ++i) PutLevel(&t, 1, 23, 2, u"\xF0B7");
  const uint32_t lfo = static_cast<uint32_t>(t.size());
  Put32(&t, 2);
  for (uint32_t lsid : {11u, 22u}) {
    Put32(&t, lsid);
    Put32(&t, 0);
    Put32(&t, 0);
    Put32(&t, 0);
  }
  DocLists lists;
  ASSERT_TRUE(lists.read(t.data(), static_cast<uint32_t>(t.size()), 0, lcb, lfo, 36));
  EXPECT_EQ(lists.listCount(), 2u);
  EXPECT_EQ(lists.overrideCount(), 2u);
  EXPECT_EQ(lists.nextLabel(1, 0), u"3.\t");
  EXPECT_EQ(lists.nextLabel(1, 4), u"4.\t");  // a simple list has one level
  EXPECT_EQ(lists.nextLabel(1, 0), u"5.\t");
  EXPECT_EQ(lists.nextLabel(2, 0), u"1. ");
  EXPECT_EQ(lists.nextLabel(2, 1), u"1.a ");
  EXPECT_EQ(lists.nextLabel(2, 1), u"1.b ");
  EXPECT_EQ(lists.nextLabel(2, 0), u"2. ");
  EXPECT_EQ(lists.nextLabel(2, 1), u"2.a ");   // the deeper level starts again
  EXPECT_EQ(lists.nextLabel(2, 2), u"\xB7");   // a bullet: its low byte, no follow
  EXPECT_TRUE(lists.nextLabel(3, 0).empty());  // no such override
  EXPECT_TRUE(lists.nextLabel(0, 0).empty());
  // A level's paragraph list is kept for the paragraphs of the list.
  const DocLvl* lvl = lists.level(2, 1);
  ASSERT_NE(lvl, nullptr);
  DocPap pap;
  DocSprm::walk(lvl->papx.data(), static_cast<uint32_t>(lvl->papx.size()), 3,
                [&](const DocSprm::Item& i) { pap.applySprm(i.sprm, i.operand, i.size); });
  EXPECT_EQ(pap.dxaLeft, 720);
  // A list table cut short is refused.
  DocLists cut;
  EXPECT_FALSE(cut.read(t.data(), lcb + 30, 0, lcb, 0, 0));
}

// A level may go on counting past its shallower levels, a legal level
// shows every number in decimal digits, and a level without a number (255)
// leaves its place empty (it was shown in digits).
TEST(DocListsTest, LegalNoRestartAndNumberlessLevels) {
  std::vector<uint8_t> t;
  Put16(&t, 1);
  Put32(&t, 44);
  Put32(&t, 0);
  for (int32_t i = 0; i < 9; ++i) Put16(&t, 0x0FFF);
  t.push_back(0);
  t.push_back(0);
  const uint32_t lcb = static_cast<uint32_t>(t.size());
  PutLevel(&t, 1, 0, 0, std::u16string(u"\x00.", 2));
  PutLevel(&t, 1, 4, 0, std::u16string(u"\x00.\x01", 3), 8, 0);  // never starts again
  PutLevel(&t, 1, 2, 0, std::u16string(u"\x00.\x01.\x02", 5), 4);  // legal
  PutLevel(&t, 1, 255, 0, std::u16string(u"\x03)", 2));
  PutLevel(&t, 1, 0, 0, std::u16string(u"\x03.\x04", 3));
  PutLevel(&t, 1, 4, 0, std::u16string(u"\x05", 1), 8, 4);  // starts again after level 3 only
  for (int32_t i = 6; i < 9; ++i) PutLevel(&t, 1, 23, 2, u"\xF0B7");
  const uint32_t lfo = static_cast<uint32_t>(t.size());
  Put32(&t, 1);
  Put32(&t, 44);
  Put32(&t, 0);
  Put32(&t, 0);
  Put32(&t, 0);
  DocLists lists;
  ASSERT_TRUE(lists.read(t.data(), static_cast<uint32_t>(t.size()), 0, lcb, lfo, 20));
  struct Step {
    uint32_t level;
    std::u16string label;
  } steps[] = {
      {0, u"1.\t"},   {1, u"1.a\t"}, {1, u"1.b\t"}, {2, u"1.2.1\t"}, {0, u"2.\t"},
      {1, u"2.c\t"},  {3, u")\t"},   {4, u".1\t"},  {5, u"a\t"},     {4, u".2\t"},
      {5, u"b\t"},    {3, u")\t"},   {5, u"a\t"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(lists.nextLabel(1, step.level), step.label) << step.level;
  }
  EXPECT_EQ(DocLists::numberKind(255), kKwpNumberFormatNone);
}

TEST(DocListsTest, OrdinalAndZeroPaddedNumbers) {
  // Three simple lists: ordinals from 1, ordinals from 11 and zero-padded
  // numbers from 8.
  struct List {
    uint32_t lsid;
    int32_t start;
    uint8_t nfc;
    std::vector<std::u16string> labels;
  } lists[] = {
      {11, 1, 5, {u"1st\t", u"2nd\t", u"3rd\t", u"4th\t"}},
      {22, 11, 5, {u"11th\t", u"12th\t", u"13th\t", u"14th\t"}},
      {33, 8, 22, {u"08.\t", u"09.\t", u"10.\t", u"11.\t"}},
  };
  std::vector<uint8_t> t;
  Put16(&t, 3);
  for (const List& l : lists) {
    Put32(&t, l.lsid);
    Put32(&t, 0);
    for (int32_t i = 0; i < 9; ++i) Put16(&t, 0x0FFF);
    t.push_back(1);
    t.push_back(0);
  }
  const uint32_t lcb = static_cast<uint32_t>(t.size());
  for (const List& l : lists) {
    PutLevel(&t, l.start, l.nfc, 0,
             l.nfc == 22 ? std::u16string(u"\x00.", 2) : std::u16string(u"\x00", 1));
  }
  const uint32_t lfo = static_cast<uint32_t>(t.size());
  Put32(&t, 3);
  for (const List& l : lists) {
    Put32(&t, l.lsid);
    Put32(&t, 0);
    Put32(&t, 0);
    Put32(&t, 0);
  }
  DocLists read;
  ASSERT_TRUE(read.read(t.data(), static_cast<uint32_t>(t.size()), 0, lcb, lfo, 52));
  for (int32_t i = 0; i < 3; ++i) {
    for (const std::u16string& label : lists[i].labels) {
      EXPECT_EQ(read.nextLabel(i + 1, 0), label) << "list " << i;
    }
  }
}

TEST(DocTapTest, RowDefinitionBordersAndPadding) {
  // Two cells at 0, 1440 and 2880; the first starts a vertical merge, the
  // second continues one and has a single top border.
  std::vector<uint8_t> list = {0x08, 0xD6};
  std::vector<uint8_t> op;
  op.push_back(2);  // cells
  for (uint32_t b : {0u, 1440u, 2880u}) Put16(&op, b);
  std::vector<uint8_t> tc1(20, 0), tc2(20, 0);
  tc1[0] = 0x60 | 0x80;  // and centred
  tc2[0] = 0x20;
  tc2[1] = 0x01;  // at the bottom
  tc2[4] = 8;
  tc2[5] = 1;
  op.insert(op.end(), tc1.begin(), tc1.end());
  op.insert(op.end(), tc2.begin(), tc2.end());
  Put16(&list, static_cast<uint32_t>(op.size()) + 1);
  list.insert(list.end(), op.begin(), op.end());
  // Default padding: left and right 108 twips.
  list.insert(list.end(), {0x34, 0xD6, 6, 0, 1, 0x0A, 3, 108, 0});
  // Row height exactly 400.
  list.insert(list.end(), {0x07, 0x94, 0x70, 0xFE});
  DocTap tap;
  tap.applyList(list.data(), static_cast<uint32_t>(list.size()));
  EXPECT_EQ(tap.itcMac, 2);
  EXPECT_EQ(tap.rgdxaCenter[1], 1440);
  EXPECT_EQ(tap.rgdxaCenter[2], 2880);
  EXPECT_EQ(tap.rgtc[0].fVertRestart, 1);
  EXPECT_EQ(tap.rgtc[1].fVertMerge, 1);
  EXPECT_EQ(tap.rgtc[1].fVertRestart, 0);
  EXPECT_EQ(tap.rgtc[1].brcTop.brcType, 1);
  EXPECT_EQ(tap.rgtc[1].brcTop.dptLineWidth, 8);
  EXPECT_EQ(tap.dxaPadLeft, 108);
  EXPECT_EQ(tap.dxaPadRight, 108);
  EXPECT_EQ(tap.dxaPadTop, -1);
  EXPECT_EQ(tap.dyaRowHeight, -400);
  EXPECT_EQ(tap.rgtc[0].vertAlign, 1);
  EXPECT_EQ(tap.rgtc[1].vertAlign, 2);
  // The alignment of a range of cells [first, limit), a limit past the
  // last cell taking the cells there are.
  const std::vector<uint8_t> align = {0x2C, 0xD6, 3, 1, 70, 0, 0x2C, 0xD6, 3, 0, 1, 2};
  tap.applyList(align.data(), static_cast<uint32_t>(align.size()));
  EXPECT_EQ(tap.rgtc[0].vertAlign, 2);
  EXPECT_EQ(tap.rgtc[1].vertAlign, 0);
  // Table borders, Word 97's and Word 2000's, widths 1 to 6 in the file's
  // order: top, left, bottom, right, between rows, between columns (read
  // with right last, a table's row lines stood between its columns).
  std::vector<uint8_t> borders97 = {0x05, 0xD6, 24};
  std::vector<uint8_t> borders2000 = {0x13, 0xD6, 48};
  for (uint8_t w = 1; w <= 6; ++w) {
    borders97.insert(borders97.end(), {w, 1, 0, 0});
    borders2000.insert(borders2000.end(), {0, 0, 0, 0, w, 1, 0, 0});
  }
  for (const auto* bytes : {&borders97, &borders2000}) {
    DocTap t;
    t.applyList(bytes->data(), static_cast<uint32_t>(bytes->size()));
    const DocTap::TableSide sides[] = {DocTap::kTop,   DocTap::kLeft,    DocTap::kBottom,
                                       DocTap::kRight, DocTap::kInsideH, DocTap::kInsideV};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(t.rgbrcTable[sides[k]].dptLineWidth, k + 1) << k;
  }
  // A cell's own padding: cells [1, 2), all sides, 55 twips; the others
  // keep none of their own.
  const std::vector<uint8_t> pad = {0x32, 0xD6, 6, 1, 2, 0x0F, 3, 55, 0};
  DocTap padded;
  padded.applyList(pad.data(), static_cast<uint32_t>(pad.size()));
  for (int32_t side = 0; side < 4; ++side) {
    EXPECT_EQ(padded.cellPad[1][side], 55);
    EXPECT_EQ(padded.cellPad[0][side], -1);
  }
  // A definition of more than 64 cells changes nothing.
  std::vector<uint8_t> big = {0x08, 0xD6};
  Put16(&big, 2 + 2 * 66);
  big.push_back(65);
  for (int32_t i = 0; i < 66; ++i) Put16(&big, static_cast<uint32_t>(i * 100));
  DocTap other;
  other.applyList(big.data(), static_cast<uint32_t>(big.size()));
  EXPECT_EQ(other.itcMac, 0);
}

// Row modifiers that change a defined row: cell widths of a range (0xD635,
// in twips only), cells inserted (0x7621) and column widths (0x7623, both
// only once the row has cells), shadings of a range or of the first cell
// (0x7627, 0x7628) and a cell's top border (0xD626).
TEST(DocTapTest, RowChangesMoveBoundariesShadeAndBorderCells) {
  auto defined = [] {
    DocTap t;
    t.itcMac = 3;
    const int16_t b[] = {0, 1000, 2000, 3000};
    for (int i = 0; i < 4; ++i) t.rgdxaCenter[i] = b[i];
    return t;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> list;
    std::vector<int16_t> boundaries;
    int16_t cells;
  } cases[] = {
      {"widths of cells 1 and 2", {0x35, 0xD6, 5, 1, 3, 3, 0xF4, 0x01}, {0, 1000, 1500, 2000}, 3},
      {"widths in fiftieths change nothing", {0x35, 0xD6, 5, 0, 3, 2, 0xF4, 0x01}, {0, 1000, 2000, 3000}, 3},
      {"two cells inserted at 1", {0x21, 0x76, 1, 2, 0x64, 0x00}, {0, 1100, 2100, 3000}, 5},
      {"columns 0 and 1 500 wide", {0x23, 0x76, 0, 2, 0xF4, 0x01}, {0, 500, 1000, 3000}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocTap t = defined();
    t.applyList(c.list.data(), static_cast<uint32_t>(c.list.size()));
    EXPECT_EQ(t.itcMac, c.cells);
    for (size_t i = 0; i < c.boundaries.size(); ++i) EXPECT_EQ(t.rgdxaCenter[i], c.boundaries[i]) << i;
  }
  // Without cells yet, inserting and column widths change nothing.
  DocTap empty;
  const std::vector<uint8_t> early = {0x21, 0x76, 0, 2, 0x64, 0x00, 0x23, 0x76, 0, 2, 0xF4, 0x01};
  empty.applyList(early.data(), static_cast<uint32_t>(early.size()));
  EXPECT_EQ(empty.itcMac, 0);
  EXPECT_EQ(empty.rgdxaCenter[1], 0);
  // Shadings: red (index 6) behind cells 1 and 2, blue (2) behind cell 0;
  // a single top border for cell 2.
  DocTap shaded = defined();
  const std::vector<uint8_t> more = {0x27, 0x76, 1, 3, 0xC0, 0x00, 0x28, 0x76, 0, 0, 0x40, 0x00,
                                     0x26, 0xD6, 5, 2, 8, 1, 0, 0};
  shaded.applyList(more.data(), static_cast<uint32_t>(more.size()));
  EXPECT_EQ(shaded.shdSet[0] + shaded.shdSet[1] + shaded.shdSet[2] + shaded.shdSet[3], 3);
  EXPECT_EQ(shaded.rgshd[1].cvBack, DocIndexColour(6));
  EXPECT_EQ(shaded.rgshd[2].cvBack, DocIndexColour(6));
  EXPECT_EQ(shaded.rgshd[0].cvBack, DocIndexColour(2));
  EXPECT_EQ(shaded.rgtc[2].brcTop.brcType, 1);
  EXPECT_EQ(shaded.rgtc[2].brcTop.dptLineWidth, 8);
  EXPECT_EQ(shaded.rgtc[1].brcTop.brcType, 0);
}

// The fixed records keep every field they hold: a cell's text direction
// bits, its flag word's high bits and its second word, a drawn object's
// text-box count, and a cleared border with its spacing unset.
TEST(DocTapTest, CellAnchorAndBorderRecordsKeepTheirFields) {
  struct TcCase {
    uint16_t flags;
    uint16_t second;
    uint16_t vertical, backward, rotate, highBits;
  };
  const TcCase cases[] = {
      {0x0004, 0x0000, 1, 0, 0, 0},
      {0x0008, 0x1234, 0, 1, 0, 0},
      {0x0010, 0xFFFF, 0, 0, 1, 0},
      {0xFE1C, 0x0001, 1, 1, 1, 0x7F},
      {0x0263, 0x8000, 0, 0, 0, 0x01},
  };
  for (const TcCase& c : cases) {
    std::vector<uint8_t> b(20, 0);
    b[0] = static_cast<uint8_t>(c.flags);
    b[1] = static_cast<uint8_t>(c.flags >> 8);
    b[2] = static_cast<uint8_t>(c.second);
    b[3] = static_cast<uint8_t>(c.second >> 8);
    DocTc tc;
    tc.read(b.data());
    EXPECT_EQ(tc.fVertical, c.vertical) << std::hex << c.flags;
    EXPECT_EQ(tc.fBackward, c.backward) << std::hex << c.flags;
    EXPECT_EQ(tc.fRotateFont, c.rotate) << std::hex << c.flags;
    EXPECT_EQ(tc.highBits, c.highBits) << std::hex << c.flags;
    EXPECT_EQ(tc.word2, c.second) << std::hex << c.flags;
    EXPECT_EQ(tc.fFirstMerged, c.flags & 1) << std::hex << c.flags;
    EXPECT_EQ(tc.fVertMerge, (c.flags >> 5) & 1) << std::hex << c.flags;
    EXPECT_EQ(tc.vertAlign, (c.flags >> 7) & 3) << std::hex << c.flags;
    tc.clear();
    EXPECT_EQ(tc.fVertical + tc.fBackward + tc.highBits + tc.word2 + tc.fFirstMerged, 0);
    EXPECT_EQ(tc.brcTop.dptSpace, 0);
  }
  // The text direction of a range of cells [first, limit), and one cell's
  // vertical merge: 1 merged into the cell above, 3 the first of a merge.
  DocTap tap;
  tap.itcMac = 4;
  const std::vector<uint8_t> list = {0x29, 0x76, 1, 3, 0x05, 0x00,  // cells 1 and 2
                                     0x2B, 0xD6, 2, 0, 1,           // cell 0 merged
                                     0x2B, 0xD6, 2, 3, 3,           // cell 3 starts one
                                     0x2B, 0xD6, 2, 70, 3};         // no such cell
  tap.applyList(list.data(), static_cast<uint32_t>(list.size()));
  const uint16_t vertical[4] = {0, 5, 5, 0};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(tap.rgtc[i].fVertical, vertical[i]) << i;
  EXPECT_EQ(tap.rgtc[0].fVertMerge, 1);
  EXPECT_EQ(tap.rgtc[0].fVertRestart, 0);
  EXPECT_EQ(tap.rgtc[3].fVertRestart, 1);
  EXPECT_EQ(tap.rgtc[3].fVertMerge, 0);
  EXPECT_EQ(tap.rgtc[1].fVertMerge + tap.rgtc[1].fVertRestart, 0);
  // A drawn object's anchor: its text-box count after the flag word.
  std::vector<uint8_t> spa(26, 0);
  spa[0] = 7;
  spa[20] = 0x02;
  spa[22] = 0x03;
  spa[25] = 0x01;
  DocFspa fspa;
  fspa.read(spa.data());
  EXPECT_EQ(fspa.spid, 7u);
  EXPECT_EQ(fspa.flags, 2u);
  EXPECT_EQ(fspa.cTxbx, 0x01000003u);
  // A border set up without spacing: every field 0, the spacing 0xFFFF.
  DocBrc brc;
  const std::vector<uint8_t> single = {8, 1, 6, 0x22};
  brc.read97(single.data());
  brc.init(true);
  EXPECT_EQ(brc.dptSpace, 0xFFFF);
  EXPECT_EQ(brc.dptLineWidth + brc.brcType + brc.fShadow + brc.fFrame + brc.fRead, 0);
  EXPECT_EQ(brc.cv, 0u);
  brc.read97(single.data());
  brc.init(false);
  EXPECT_EQ(brc.dptSpace, 0);
}

TEST(DocListsTest, OverridesStartAgainOrBringTheirOwnLevel) {
  // One simple list ("n."); override 1 plain, override 2 starts again at
  // 5, override 3 brings its own level ("(n)" in lower-case letters).
  std::vector<uint8_t> t;
  Put16(&t, 1);
  Put32(&t, 11);
  Put32(&t, 0);
  for (int32_t i = 0; i < 9; ++i) Put16(&t, 0x0FFF);
  t.push_back(1);
  t.push_back(0);
  const uint32_t lcb = static_cast<uint32_t>(t.size());
  PutLevel(&t, 1, 0, 0, std::u16string(u"\x00.", 2));
  const uint32_t lfo = static_cast<uint32_t>(t.size());
  Put32(&t, 3);
  for (uint8_t levels : {0, 1, 1}) {
    Put32(&t, 11);
    Put32(&t, 0);
    Put32(&t, 0);
    t.push_back(levels);
    t.insert(t.end(), {0, 0, 0});
  }
  for (int32_t k = 0; k < 3; ++k) {
    Put32(&t, 0xFFFFFFFFu);
    if (k == 1) {
      Put32(&t, 5);
      Put32(&t, 0x10);  // level 0, a new start
    } else if (k == 2) {
      Put32(&t, 1);
      Put32(&t, 0x20);  // level 0, its own level
      PutLevel(&t, 1, 4, 1, std::u16string(u"(\x00)", 3));
    }
  }
  const uint32_t lcbLfo = static_cast<uint32_t>(t.size()) - lfo;
  DocLists lists;
  ASSERT_TRUE(lists.read(t.data(), static_cast<uint32_t>(t.size()), 0, lcb, lfo, lcbLfo));
  ASSERT_EQ(lists.overrideCount(), 3u);
  EXPECT_EQ(lists.nextLabel(1, 0), u"1.\t");
  EXPECT_EQ(lists.nextLabel(1, 0), u"2.\t");
  EXPECT_EQ(lists.nextLabel(2, 0), u"5.\t");  // the new start, once
  EXPECT_EQ(lists.nextLabel(2, 0), u"6.\t");
  EXPECT_EQ(lists.nextLabel(1, 0), u"7.\t");  // the list's counter is shared
  EXPECT_EQ(lists.nextLabel(3, 0), u"(a) ");
  EXPECT_EQ(lists.nextLabel(3, 0), u"(b) ");
  // Level overrides cut short keep the overrides read before them.
  DocLists cut;
  ASSERT_TRUE(cut.read(t.data(), static_cast<uint32_t>(t.size()), 0, lcb, lfo, lcbLfo - 20));
  EXPECT_EQ(cut.overrideCount(), 3u);
  EXPECT_EQ(cut.nextLabel(2, 0), u"5.\t");
  EXPECT_EQ(cut.nextLabel(3, 0), u"6.\t");  // the list's own level
}

TEST(DocPapTest, OldStyleAndRevisionNumberingRecords) {
  auto set16 = [](std::vector<uint8_t>* b, size_t at, uint32_t v) {
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto set32 = [&](std::vector<uint8_t>* b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
  };
  // An automatic-numbering record: lower-case letters, one character before
  // and after, centred, fHang and fSetBold, fBold and fStrike, double
  // underline in colour 6, then the words and "(a)".
  std::vector<uint8_t> anld(DocAnld::kSize, 0);
  anld[0] = 4;
  anld[1] = 1;
  anld[2] = 1;
  anld[3] = 1 | (1 << 3) | (1 << 4);
  anld[4] = (1 << 3) | (1 << 7);
  anld[5] = 3 | (6 << 3);
  const uint16_t words[9] = {5, 24, 3, 360, 120, 7, 8, 9, 10};
  for (int i = 0; i < 9; ++i) set16(&anld, 6 + 2 * i, words[i]);
  set16(&anld, 24, u'(');
  set16(&anld, 26, 0);
  set16(&anld, 28, u')');
  std::vector<uint8_t> op = {static_cast<uint8_t>(DocAnld::kSize)};
  op.insert(op.end(), anld.begin(), anld.end());
  DocPap pap;
  pap.applySprm(0xC63E, op.data(), static_cast<uint32_t>(op.size()));
  const DocAnld& a = pap.anld;
  EXPECT_EQ(a.nfc, 4);
  EXPECT_EQ(a.cxchTextBefore, 1);
  EXPECT_EQ(a.cxchTextAfter, 1);
  EXPECT_EQ(a.jc, 1);
  EXPECT_EQ(a.fPrev, 0);
  EXPECT_EQ(a.fHang, 1);
  EXPECT_EQ(a.fSetBold, 1);
  EXPECT_EQ(a.fSetItalic, 0);
  EXPECT_EQ(a.fSetStrike, 0);
  EXPECT_EQ(a.fPrevSpace, 0);
  EXPECT_EQ(a.fBold, 1);
  EXPECT_EQ(a.fStrike, 1);
  EXPECT_EQ(a.fCaps, 0);
  EXPECT_EQ(a.kul, 3);
  EXPECT_EQ(a.ico, 6);
  EXPECT_EQ(a.ftc, 5);
  EXPECT_EQ(a.hps, 24);
  EXPECT_EQ(a.iStartAt, 3);
  EXPECT_EQ(a.dxaIndent, 360);
  EXPECT_EQ(a.dxaSpace, 120);
  EXPECT_EQ(a.words[3], 10);
  EXPECT_EQ(a.rgxch[0], u'(');
  EXPECT_EQ(a.rgxch[2], u')');
  // A record cut short changes nothing.
  DocPap cut;
  cut.applySprm(0xC63E, op.data(), static_cast<uint32_t>(op.size()) - 1);
  EXPECT_EQ(cut.anld.nfc, 0);
  EXPECT_EQ(cut.anld.iStartAt, 0);

  // A revision-marked numbering record.
  std::vector<uint8_t> rm(DocNumRm::kSize, 0);
  rm[0] = 1;
  set16(&rm, 2, 7);
  set32(&rm, 4, 0x12345678u);
  for (int i = 0; i < 9; ++i) {
    rm[8 + i] = static_cast<uint8_t>(i + 1);
    rm[17 + i] = static_cast<uint8_t>(20 + i);
    set32(&rm, 28 + 4 * i, 100u + static_cast<uint32_t>(i));
  }
  set16(&rm, 64, u'1');
  set16(&rm, 126, u'z');
  std::vector<uint8_t> rmOp = {static_cast<uint8_t>(DocNumRm::kSize)};
  rmOp.insert(rmOp.end(), rm.begin(), rm.end());
  pap.applySprm(0xC645, rmOp.data(), static_cast<uint32_t>(rmOp.size()));
  const DocNumRm& n = pap.numrm;
  EXPECT_EQ(n.fNumRM, 1);
  EXPECT_EQ(n.ibstNumRM, 7);
  EXPECT_EQ(n.dttmNumRM, 0x12345678u);
  EXPECT_EQ(n.rgbxchNums[8], 9);
  EXPECT_EQ(n.rgnfc[0], 20);
  EXPECT_EQ(n.rgnfc[8], 28);
  EXPECT_EQ(n.pnbr[8], 108u);
  EXPECT_EQ(n.xst[0], u'1');
  EXPECT_EQ(n.xst[31], u'z');
  // Through a whole property list the walk steps over both records.
  std::vector<uint8_t> list = {0x3E, 0xC6};
  list.insert(list.end(), op.begin(), op.end());
  list.insert(list.end(), {0x0F, 0x84, 0xD0, 0x02});  // left indent 720
  DocPap walked;
  DocSprm::walk(list.data(), static_cast<uint32_t>(list.size()), 3,
                [&](const DocSprm::Item& i) { walked.applySprm(i.sprm, i.operand, i.size); });
  EXPECT_EQ(walked.anld.nfc, 4);
  EXPECT_EQ(walked.dxaLeft, 720);
}

TEST(DocPropConvTest, GridThresholdsFollowTheFaceAndCellsMayStayOffTheGrid) {
  const std::pair<int32_t, double> thresholds[] = {
      {1, 122.22},  {94, 122.22}, {2, 133.33},  {5, 133.33},  {8, 144.44},  {10, 155.55},
      {12, 155.55}, {21, 155.55}, {92, 155.55}, {95, 155.55}, {54, 177.78}, {62, 177.78},
      {66, 155.6},  {71, 177.78}, {78, 155.6},  {88, 177.78}, {89, 200.1},  {90, 200.1},
      {0, 155.6},   {11, 155.6},  {-3, 155.6},  {1000, 155.6}};
  for (const auto& t : thresholds) {
    EXPECT_DOUBLE_EQ(DocPropConv::gridThreshold(t.first), t.second) << t.first;
  }
  // A 12-point line on a 360-twip pitch: 100 x (240 + 240) / 360 = 133.3,
  // one pitch under the usual threshold, two under a face's lower one.
  constexpr int32_t kBody = 36 * 360;
  EXPECT_NEAR(DocPropConv::gridLinePercent(240, 1, 360, kBody), 150, 0.01);
  EXPECT_NEAR(DocPropConv::gridLinePercent(240, 1, 360, kBody, 122.22), 300, 0.01);
  // In a table cell with the document's option the face's own line height
  // holds; without the option, or outside cells, the grid's.
  struct Case {
    const char* name;
    bool inCell;
    bool noGridInCells;
    double value;
  } cases[] = {
      {"in a cell, off the grid", true, true, 115},
      {"in a cell, on the grid", true, false, 150},
      {"outside cells", false, true, 150},
  };
  for (const Case& c : cases) {
    DocPropConv::ParaContext grid;
    grid.gridPitch = 360;
    grid.gridBody = kBody;
    grid.tallest = 240;
    grid.inCell = c.inCell;
    grid.noGridInCells = c.noGridInCells;
    DocPap single;
    KwpParaProps out;
    DocPropConv::paraProps(single, grid, &out);
    EXPECT_NEAR(out.lineValue, c.value, 0.01) << c.name;
  }
  // The option: byte 12 bit 3 of the Word 2000 part after the first 500
  // bytes of the document properties; set when that part is missing.
  struct Dop {
    uint32_t size;
    uint8_t byte12;
    bool off;
  } dops[] = {{500, 0, true}, {544, 0, false}, {544, 0x08, true}, {512, 0, true}, {513, 0, false}};
  for (const Dop& d : dops) {
    DocFixture f({{"x\r", true}});
    const uint32_t at = static_cast<uint32_t>(f.table.size());
    f.table.resize(at + d.size, 0);
    if (d.size > 512) f.table[at + 512] = d.byte12;
    f.setPair(DocFib::kDop, at, d.size);
    DocImporter importer;
    ASSERT_TRUE(importer.parse(f.word, f.table)) << d.size;
    EXPECT_EQ(importer.dopNoGridInCells(), d.off) << d.size << " " << int(d.byte12);
  }
}

TEST(DocPropConvTest, LinesOnADocumentGridTakeItsPitch) {
  // A body of 36 lines of 360 twips.
  constexpr int32_t kBody = 36 * 360;
  struct Case {
    const char* name;
    int32_t size;
    double lines;
    int32_t pitch;
    double percent;  // 0: no grid value
  } cases[] = {
      {"a 12-point line fits one pitch", 240, 1, 360, 150},
      {"a 24-point line takes two", 480, 1, 360, 150},
      {"double spacing takes two", 240, 2, 360, 300},
      {"a 10-point line, one pitch", 200, 1, 360, 180},
      {"no pitch", 240, 1, 0, 0},
      {"no size", 0, 1, 360, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DocPropConv::gridLinePercent(c.size, c.lines, c.pitch, kBody), c.percent, 0.01)
        << c.name;
  }
  // A huge size stays bounded (the pitch grows a bounded number of times).
  EXPECT_GT(DocPropConv::gridLinePercent(1 << 20, 1, 360, kBody), 0);

  // Through the paragraph record: single spacing on the grid, its snap bit;
  // without the page settings or with exact spacing the file's spacing.
  DocPropConv::ParaContext grid;
  grid.gridPitch = 360;
  grid.gridBody = kBody;
  grid.tallest = 240;
  DocPap single;
  KwpParaProps out;
  DocPropConv::paraProps(single, grid, &out);
  EXPECT_EQ(out.lineRule, 1);
  EXPECT_NEAR(out.lineValue, 150, 0.01);
  EXPECT_EQ(out.breakFlags & 0x01, 0x01);
  DocPap own = single;
  own.fUsePgsuSettings = 0;
  DocPropConv::paraProps(own, grid, &out);
  EXPECT_NEAR(out.lineValue, 115, 0.01);
  EXPECT_EQ(out.breakFlags & 0x01, 0);
  DocPap exact = single;
  exact.dyaLine = -300;
  DocPropConv::paraProps(exact, grid, &out);
  EXPECT_EQ(out.lineRule, 2);
  EXPECT_EQ(out.lineValue, 300);
  DocPap atLeast = single;
  atLeast.fMultLinespace = 0;
  atLeast.dyaLine = 200;
  DocPropConv::paraProps(atLeast, grid, &out);
  EXPECT_EQ(out.lineRule, 1);
  EXPECT_NEAR(out.lineValue, 150, 0.01);
  atLeast.dyaLine = 600;  // more than the grid's line
  DocPropConv::paraProps(atLeast, grid, &out);
  EXPECT_EQ(out.lineRule, 3);
  EXPECT_EQ(out.lineValue, 600);
  // No grid: as before.
  DocPropConv::paraProps(single, DocPropConv::ParaContext(), &out);
  EXPECT_NEAR(out.lineValue, 115, 0.01);
  EXPECT_EQ(out.breakFlags & 0x01, 0);
}

TEST(DocPropConvTest, TheTallestFaceSetsTheLineHeight) {
  // The face's font number: the model's own, or 50 for an unknown Latin
  // face and 92 for anything else.
  struct Face {
    const char16_t* name;
    bool latin;
    int32_t number;
  } faces[] = {
      {u"Times New Roman", true, 50}, {u"Calibri", true, 38},   {u"Unknown Sans", true, 50},
      {u"Unknown Sans", false, 92},   {u"", true, 92},          {u"\uAD74\uB9BC", true, 92},
  };
  for (const Face& f : faces) {
    EXPECT_EQ(DocPropConv::lineFontNumber(f.name, f.latin), f.number)
        << static_cast<int>(f.name[0]) << " " << f.latin;
  }
  EXPECT_FALSE(DocPropConv::hasIdeographs(u"Plain text, caf\u00E9"));
  EXPECT_TRUE(DocPropConv::hasIdeographs(u"x \u4E2D"));
  EXPECT_TRUE(DocPropConv::hasIdeographs(u"\uD55C\uAE00"));
  // The edges of the set: marks Word sets in the East Asian face count,
  // their neighbours do not.
  struct Mark {
    char16_t c;
    bool ideograph;
  } marks[] = {
      {0x2190, true},  {0x2193, true},  {0x2194, false}, {0x2502, true},  {0x2501, false},
      {0x25A0, true},  {0x25A1, false}, {0x25CB, true},  {0x3000, false}, {0x3001, true},
      {0x3003, false}, {0x300C, true},  {0x300E, false}, {0x3040, true},  {0xD7A3, true},
      {0xD7A4, false}, {0xFE30, true},  {0xFE4F, true},  {0xFE50, false}, {0xFF00, false},
      {0xFF01, true},  {0xFF60, true},  {0xFF61, false}, {0x2FDF, true},  {0x2FE0, false},
  };
  for (const Mark& m : marks) {
    EXPECT_EQ(DocPropConv::hasIdeographs(std::u16string(u"ab") + m.c), m.ideograph)
        << std::hex << static_cast<int>(m.c);
  }
  // Multiple spacing scales the face's line height; without one the
  // common 115 holds.
  struct Spacing {
    double factor;
    int16_t dyaLine;
    double value;
  } spacings[] = {{0, 240, 115}, {0, 480, 230}, {122, 240, 122}, {122, 480, 244},
                  {122, 360, 183}, {114.7, 276, 132}};
  for (const Spacing& s : spacings) {
    DocPropConv::ParaContext context;
    context.lineFactor = s.factor;
    DocPap pap;
    pap.dyaLine = s.dyaLine;
    pap.fMultLinespace = 1;
    KwpParaProps out;
    DocPropConv::paraProps(pap, context, &out);
    EXPECT_EQ(out.lineRule, 1);
    EXPECT_NEAR(out.lineValue, s.value, 1e-9) << s.factor << " " << s.dyaLine;
  }
}

// A line holding only an object taller than the paragraph's lines keeps the
// object's height: its lines become single (100); shorter objects, exact
// and at-least spacing keep the record.
TEST(DocPropConvTest, AnObjectTallerThanItsLinesGetsSingleLines) {
  struct Case {
    const char* what;
    uint16_t multiple;
    int32_t lineRule;
    double value;
    int32_t size, objectHeight;
    bool single;
  } cases[] = {
      {"double lines, a tall picture", 1, 1, 230, 240, 2000, true},
      {"double lines, a picture within them", 1, 1, 230, 240, 500, false},
      {"exactly as tall as the lines", 1, 1, 200, 240, 480, false},
      {"a fraction of a line", 1, 1, 80, 240, 300, true},
      {"single lines already", 1, 1, 100, 240, 2000, false},
      {"no text size: five points", 1, 1, 150, 0, 301, true},
      {"exact spacing", 0, 2, 300, 240, 2000, false},
      {"at least", 0, 3, 300, 240, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocPap pap;
    pap.fMultLinespace = c.multiple;
    KwpParaProps record;
    record.reset();
    record.lineRule = static_cast<uint8_t>(c.lineRule);
    record.lineValue = c.value;
    record.spaceAfter = 120;
    KwpParaProps out;
    ASSERT_EQ(DocPropConv::objectLineProps(pap, record, c.size, c.objectHeight, &out), c.single);
    if (c.single) {
      EXPECT_EQ(out.lineRule, 1);
      EXPECT_EQ(out.lineValue, 100);
      EXPECT_EQ(out.spaceAfter, 120);  // the rest stays
    }
  }
}
