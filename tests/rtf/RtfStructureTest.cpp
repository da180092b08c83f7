// The structure of RTF documents: page set-up, page and section breaks, the
// step-wise import, headers and footers, notes and tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/tables/KwpTable.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpNotes.h"
#include "common/context/KrHeap.h"
#include "rtf/RtfReader.h"
#include "storage/KrContainerTimeCheck.h"
#include "tests/rtf/RtfDocTestSupport.h"

namespace {

class RtfStructureTest : public RtfDocTest {
 protected:
  KwpSection* firstSection() {
    KwpLine* l = doc()->getFirstBodyLine();
    return l != nullptr ? l->getSection() : nullptr;
  }
  // The tables anchored in the body, in order.
  std::vector<KwpTable*> tables() {
    std::vector<KwpTable*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->table() != nullptr) out.push_back(f->table());
      }
    }
    return out;
  }
  // Row by row, the cells' text separated by '|', rows by '/'.
  static std::string tableText(KwpTable* t) {
    std::string out;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->next()) {
      if (!out.empty()) out += "/";
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->next()) {
        if (c != r->m_pFirstCell) out += "|";
        std::string text = linesUtf8(c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        out += text;
      }
    }
    return out;
  }
  // The set-up both tests write: A4, margins 1000/900/800/700, header at
  // 400 and footer at 300.
  void expectA4SetUp(const KwpSection* s) {
    EXPECT_EQ(s->pageWidth, 11906);
    EXPECT_EQ(s->pageHeight, 16838);
    EXPECT_EQ(s->paperCode, 4);
    EXPECT_EQ(s->marginLeft, 1000);
    EXPECT_EQ(s->marginRight, 900);
    EXPECT_EQ(s->marginTop, 800);
    EXPECT_EQ(s->marginBottom, 700);
    EXPECT_EQ(s->headerDistance, 400);
    EXPECT_EQ(s->footerDistance, 300);
    EXPECT_EQ(doc()->getPageAt(1)->getWidth(), 11906);
  }
};

TEST_F(RtfStructureTest, PageSetUpGivesTheFirstSection) {
  ASSERT_EQ(openBytes("{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr900\\margt800\\margb700"
                      "\\headery400\\footery300 text\\par}"),
            1);
  KwpSection* s = firstSection();
  ASSERT_NE(s, nullptr);
  expectA4SetUp(s);
  // The section's own words.
  ASSERT_EQ(openBytes("{\\rtf1\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn500\\margtsxn600 text\\par}"), 1);
  s = firstSection();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pageWidth, 16838);
  EXPECT_EQ(s->pageHeight, 11906);
  EXPECT_EQ(s->marginLeft, 500);
  EXPECT_EQ(s->marginTop, 600);
  // Without a paper size the page is Letter, the format's default (it was
  // A4, so files written without one broke their lines and pages early),
  // and so is a later section's that gives none.
  ASSERT_EQ(openBytes("{\\rtf1 text\\par\\sect\\sectd\\margl500 more\\par}"), 1);
  s = firstSection();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pageWidth, 12240);
  EXPECT_EQ(s->pageHeight, 15840);
  EXPECT_EQ(doc()->getPageAt(1)->getWidth(), 12240);
  EXPECT_EQ(doc()->getPageAt(1)->getHeight(), 15840);
  ASSERT_NE(doc()->getPageAt(2), nullptr);
  EXPECT_EQ(doc()->getPageAt(2)->getWidth(), 12240);
  EXPECT_EQ(doc()->getPageAt(2)->getHeight(), 15840);
  // Without margins the body is inset by the reader's defaults.
  ASSERT_EQ(openBytes("{\\rtf1\\paperw12240\\paperh15840 text\\par}"), 1);
  s = firstSection();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->paperCode, 11);
  EXPECT_EQ(s->marginLeft, 1440);
  EXPECT_EQ(s->marginTop, 1440);
  EXPECT_EQ(s->marginRight, 1440);
  EXPECT_EQ(s->marginBottom, 1440);
  // Margins that leave no text are bounded.
  ASSERT_EQ(openBytes("{\\rtf1\\paperw2000\\paperh2000\\margl5000\\margr5000 text\\par}"), 1);
  s = firstSection();
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->pageWidth - s->marginLeft - s->marginRight, 1440);
}

// The page set-up may follow the header and footer groups (latex2rtf
// writes it so): it was read after the section had taken the defaults, and
// the pages kept Letter with inch margins.
TEST_F(RtfStructureTest, PageSetUpAfterTheHeadersStillGivesTheSection) {
  ASSERT_EQ(openBytes("{\\rtf1{\\header head\\par}{\\footer foot\\par}"
                      "\\paperw11906\\paperh16838\\margl1000\\margr900\\margt800\\margb700"
                      "\\headery400\\footery300 text\\par}"),
            1);
  KwpSection* s = firstSection();
  ASSERT_NE(s, nullptr);
  expectA4SetUp(s);
  EXPECT_EQ(doc()->getPageAt(1)->getHeight(), 16838);
  // The header and footer span the margins and stand at their distances.
  KwpFrame* header = s->frameAt(KwpSection::kHeader);
  KwpFrame* footer = s->frameAt(KwpSection::kFooter);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(header->m_rect.left, 1000);
  EXPECT_EQ(header->m_rect.right, 11906 - 900);
  EXPECT_EQ(header->m_rect.top, 400);
  EXPECT_EQ(footer->m_rect.right, 11906 - 900);
  EXPECT_EQ(footer->m_rect.bottom, 16838 - 300);
}

TEST_F(RtfStructureTest, PaperCodes) {
  EXPECT_EQ(RtfReader::paperCode(11906, 16838), 4);
  EXPECT_EQ(RtfReader::paperCode(12246, 15817), 1);
  EXPECT_EQ(RtfReader::paperCode(8391, 11906), 8);
  EXPECT_EQ(RtfReader::paperCode(12240, 15840), 11);
}

TEST_F(RtfStructureTest, PageAndSectionBreaksStartPages) {
  ASSERT_EQ(openBytes("{\\rtf1 one\\page two\\par\\page three\\sect four\\par}"), 1);
  // A break after a paragraph end goes on that paragraph's mark.
  EXPECT_EQ(docUtf8(), "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(doc()->getPageCount(), 4);
  // A section that runs on (\sbknone) breaks no page.
  ASSERT_EQ(openBytes("{\\rtf1 one\\par\\sect\\sectd\\sbknone two\\par\\sect\\sectd three\\par}"), 1);
  EXPECT_EQ(docUtf8(), "one\ntwo\nthree\n");
  EXPECT_EQ(doc()->getPageCount(), 2);
  // A break before any text makes no empty page.
  ASSERT_EQ(openBytes("{\\rtf1\\page one\\par}"), 1);
  EXPECT_EQ(doc()->getPageCount(), 1);
  // A paragraph holding only a page break (\par\page\par) makes no empty
  // line at the top of the new page: its break went to the mark before it.
  ASSERT_EQ(openBytes("{\\rtf1 one\\par\\page\\par two\\par\\page\\par\\par three\\par}"), 1);
  EXPECT_EQ(docUtf8(), "one\ntwo\n\nthree\n");
  EXPECT_EQ(doc()->getPageCount(), 3);
}

TEST_F(RtfStructureTest, ImportStopsAtThePageCountAndGoesOn) {
  std::string rtf = "{\\rtf1 ";
  const std::string para(400, 'x');
  for (int i = 0; i < 600; ++i) rtf += "{\\b " + std::to_string(i) + "}" + para + "\\par\n";
  rtf += "end\\par}";
  const std::string path = tempPath("steps");
  {
    std::ofstream out(path, std::ios::binary);
    out << rtf;
  }
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  EXPECT_FALSE(doc()->isLoaded());
  const int32_t first = doc()->getPageCount();
  EXPECT_GE(first, 1);
  EXPECT_LT(first, 20);
  int32_t steps = 0;
  for (int32_t next = 2; !doc()->isLoaded() && steps < 1000; ++next, ++steps) {
    ASSERT_EQ(doc()->continueLoading(next), 1);
  }
  std::remove(path.c_str());
  EXPECT_TRUE(doc()->isLoaded());
  EXPECT_EQ(doc()->m_pRtfImporter, nullptr) << "the last step lets go of the importer";
  EXPECT_GT(steps, 1);
  EXPECT_GT(doc()->getPageCount(), 20);
  // Every paragraph arrived once, in order.
  std::string expected;
  for (int i = 0; i < 600; ++i) expected += std::to_string(i) + para + "\n";
  EXPECT_EQ(docUtf8(), expected + "end\n");
}

int g_timeChecks = 0;

TEST_F(RtfStructureTest, ParagraphEndsGiveTheSchedulerItsTurn) {
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  g_timeChecks = 0;
  KrSetContainerTimeCheck([] { ++g_timeChecks; });
  const int32_t opened = openBytes("{\\rtf1 a\\par b\\par c\\par}");
  KrSetContainerTimeCheck(saved);
  ASSERT_EQ(opened, 1);
  EXPECT_GE(g_timeChecks, 3);
}

TEST_F(RtfStructureTest, ADocumentBeyondTheHeapFailsAsOutOfMemory) {
  KrHeap* heap = context()->m_pHeap;
  ASSERT_NE(heap, nullptr);
  const int32_t saved = heap->limit;
  // Room for the file, not for its text.
  context()->m_status.nStatus = 1;
  heap->limit = static_cast<int32_t>(heap->inUse) + (6 << 20);
  std::string rtf = "{\\rtf1 ";
  while (rtf.size() < (1u << 20)) rtf += "word word word word word word word word\\par\n";
  const int32_t opened = openBytes(rtf + "}");
  heap->limit = saved;
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(doc()->m_nLoadStatus, -1);
  ASSERT_EQ(openBytes("{\\rtf1 fine\\par}"), 1);
  EXPECT_EQ(docUtf8(), "fine\n");
}

TEST_F(RtfStructureTest, HeadersAndFootersGoToTheSection) {
  ASSERT_EQ(openBytes("{\\rtf1\\titlepg{\\header head {\\b one}\\par}{\\footer foot}{\\headerf first}"
                      "{\\headerr more}{\\footerl left}body\\par}"),
            1);
  EXPECT_EQ(docUtf8(), "body\n");
  KwpSection* s = firstSection();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kHeader), nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kFooter), nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kFirstHeader), nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kEvenFooter), nullptr);
  EXPECT_EQ(s->titlePage, 1);
  EXPECT_EQ(s->oddEven, 0);
  // The right-page header is the header: its text adds to the first group's.
  EXPECT_EQ(linesUtf8(s->frameAt(KwpSection::kHeader)->linkedText()), "head one\nmore\n");
  EXPECT_EQ(linesUtf8(s->frameAt(KwpSection::kFirstHeader)->linkedText()), "first\n");
  EXPECT_EQ(linesUtf8(s->frameAt(KwpSection::kFooter)->linkedText()), "foot\n");
  EXPECT_EQ(linesUtf8(s->frameAt(KwpSection::kEvenFooter)->linkedText()), "left\n");
  // A page field shows the page: a page cell instead of its result. In the
  // body the result stays.
  ASSERT_EQ(openBytes("{\\rtf1{\\footer p {\\field{\\*\\fldinst { PAGE }}{\\fldrslt 7}} of "
                      "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt 9}}}"
                      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}\\par}"),
            1);
  EXPECT_EQ(docUtf8(), "3\n");
  s = firstSection();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kFooter), nullptr);
  KwpLine* footer = s->frameAt(KwpSection::kFooter)->linkedText()->first();
  ASSERT_NE(footer, nullptr);
  std::string codes;
  for (int32_t i = 0; i < footer->getCount(); ++i) {
    const KwpChar* c = footer->getAt(i);
    if (c->getFlags() == 9) codes += "[" + std::to_string(c->code) + "]";
    else codes += static_cast<char>(c->code);
  }
  EXPECT_EQ(codes, "p [132] of [136]\n");
  // \chpgn is the page number too.
  ASSERT_EQ(openBytes("{\\rtf1{\\header page \\chpgn\\par}body \\chpgn\\par}"), 1);
  EXPECT_EQ(docUtf8(), "body \n");
  s = firstSection();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kHeader), nullptr);
  KwpLine* header = s->frameAt(KwpSection::kHeader)->linkedText()->first();
  ASSERT_NE(header, nullptr);
  codes.clear();
  for (int32_t i = 0; i < header->getCount(); ++i) {
    const KwpChar* c = header->getAt(i);
    if (c->getFlags() == 9) codes += "[" + std::to_string(c->code) + "]";
    else codes += static_cast<char>(c->code);
  }
  EXPECT_EQ(codes, "page [132]\n");
}

TEST_F(RtfStructureTest, FootnotesAndEndnotesKeepTheirText) {
  ASSERT_EQ(openBytes("{\\rtf1 a{\\footnote first note}b{\\footnote\\ftnalt end note}c"
                      "{\\footnote second}\\par d\\par}"),
            1);
  // The body holds the references; the note text is not body text.
  KwpLine* line = nullptr;
  ASSERT_NE(cellOf('a', &line), nullptr);
  int32_t refs = 0;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c->getKind() == kKwpCharMark && c->getFlags() == 1) ++refs;
  }
  EXPECT_EQ(refs, 2);
  KwpLine* note1 = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  KwpLine* note2 = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 2);
  ASSERT_NE(note1, nullptr);
  ASSERT_NE(note2, nullptr);
  auto text = [](KwpLine* l) {
    std::u16string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText) s += static_cast<char16_t>(l->getAt(i)->code);
    }
    return RtfUtf8(s);
  };
  EXPECT_EQ(text(note1), "first note\n");
  EXPECT_EQ(text(note2), "second\n");
  KwpLine* end = KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 1);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(text(end), "end note\n");
}

// A note's or header's last paragraph ends with its group, without \par: it
// took the paragraph format around the group, so a hanging note lost its
// indents (its tab went to the default stop) and a centred footer stood left.
TEST_F(RtfStructureTest, AStorysLastParagraphKeepsItsOwnFormat) {
  ASSERT_EQ(openBytes("{\\rtf1{\\footer\\pard\\qc foot}\\pard\\fi-339\\li339 hang\\par"
                      "\\pard body{\\super\\chftn}{\\footnote\\pard\\fi-339\\li339 {\\super\\chftn}\\tab note}"
                      "\\par}"),
            1);
  KwpLine* hang = nullptr;
  ASSERT_NE(cellOf('h', &hang), nullptr);
  const KwpParaProps& hanging = doc()->m_paraProps.getAt(hang->m_nParaIndex);
  ASSERT_LT(hanging.firstIndent, 0);
  KwpLine* note = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(note, nullptr);
  const KwpParaProps& inNote = doc()->m_paraProps.getAt(note->m_nParaIndex);
  EXPECT_EQ(inNote.firstIndent, hanging.firstIndent);
  EXPECT_EQ(inNote.leftIndent, hanging.leftIndent);
  KwpSection* s = firstSection();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->frameAt(KwpSection::kFooter), nullptr);
  KwpLine* footer = s->frameAt(KwpSection::kFooter)->linkedText()->first();
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(doc()->m_paraProps.getAt(footer->m_nParaIndex).align & 0x0F, 2) << "centred";
}

// A note's number mark takes the format of the note's first text, not the
// format around the note (the reference's, a 12-point body's): the mark
// stood larger than its note.
TEST_F(RtfStructureTest, ANotesMarkTakesItsFirstTextsFormat) {
  for (const char* note : {"\\pard\\plain\\fs16 {\\super\\chftn}\\tab note", "\\pard\\plain\\fs16 note",
                           "\\ftnalt\\pard\\plain\\fs16 {\\super\\chftn} note"}) {
    SCOPED_TRACE(note);
    ASSERT_EQ(openBytes(std::string("{\\rtf1\\fs24 body{\\super\\chftn}{\\footnote") + note + "}\\par}"), 1);
    const bool endnote = std::string(note).find("ftnalt") != std::string::npos;
    KwpLine* line = KwpNotes::findNoteLine(doc(), endnote ? KwpNotes::kEndnote : KwpNotes::kFootnote, 1);
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->getCount(), 1);
    const KwpChar* mark = line->getAt(0);
    EXPECT_EQ(mark->getKind(), kKwpCharMark);
    EXPECT_EQ(mark->code, 1);
    EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, mark->propIndex).size, 160);
  }
}

// LibreOffice writes its notes as ignorable destinations ({\*\footnote});
// a note referenced in a table cell waits for the table's line. Both were
// dropped, the references with them.
TEST_F(RtfStructureTest, IgnorableNotesAndNotesInCellsKeepTheirText) {
  ASSERT_EQ(openBytes("{\\rtf1 a{\\super \\chftn{\\*\\footnote \\chftn\\pard written note}}\\par"
                      "\\trowd\\cellx3000\\pard\\intbl cell{\\footnote cell note}\\cell\\row"
                      "\\pard after\\par}"),
            1);
  auto text = [](KwpLine* l) {
    std::u16string s;
    for (int32_t i = 0; l != nullptr && i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharText) s += static_cast<char16_t>(l->getAt(i)->code);
    }
    return RtfUtf8(s);
  };
  EXPECT_EQ(text(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)), "written note\n");
  EXPECT_EQ(text(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 2)), "cell note\n");
  EXPECT_EQ(doc()->getFootnoteSettings()->noteCount, 2);
}

TEST_F(RtfStructureTest, TablesBecomeTableFrames) {
  struct Case {
    const char* rtf;
    const char* tables;  // the cells of each table, tables separated by ' '
    const char* body;
  };
  const Case cases[] = {
      {"{\\rtf1 before\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
       "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\cell d\\par e\\cell\\row\\pard after\\par}",
       "a|b/c|d\ne", "before\n\nafter\n"},
      // Rows without definitions of their own repeat the previous row's.
      {"{\\rtf1\\trowd\\cellx3000\\intbl x\\cell\\row\\intbl y\\cell\\row\\pard z\\par}", "x/y", "\nz\n"},
      // Definitions may follow the cells of their row.
      {"{\\rtf1\\pard\\intbl p\\cell q\\cell{\\trowd\\cellx1000\\cellx2000\\row}\\pard r\\par}", "p|q", "\nr\n"},
      // A cell merged into the one before it widens it.
      {"{\\rtf1\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\intbl m\\cell\\cell n\\cell\\row\\pard\\par}",
       "m|n", "\n\n"},
      // A height of 0 is automatic: the row stays.
      {"{\\rtf1\\trowd\\trrh0\\cellx2000\\intbl k\\cell\\row\\pard\\par}", "k", "\n\n"},
      // Two tables apart.
      {"{\\rtf1\\trowd\\cellx2000\\intbl 1\\cell\\row\\pard mid\\par\\trowd\\cellx2000\\intbl 2\\cell\\row\\pard\\par}",
       "1 2", "\nmid\n\n\n"},
      // A file that ends inside a table keeps its rows.
      {"{\\rtf1\\trowd\\cellx2000\\intbl open\\cell ", "open", "\n"},
      {"{\\rtf1\\trowd\\cellx2000\\intbl open}", "open", "\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(openBytes(c.rtf), 1) << c.rtf;
    std::string got;
    for (KwpTable* t : tables()) got += (got.empty() ? "" : " ") + tableText(t);
    EXPECT_EQ(got, c.tables) << c.rtf;
    EXPECT_EQ(docUtf8(), c.body) << c.rtf;
  }
}

TEST_F(RtfStructureTest, CellGeometryBordersAndMerges) {
  ASSERT_EQ(openBytes("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                      "\\trowd\\trrh500\\clvmgf\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrtbl\\cellx2000"
                      "\\clcbpat1\\cellx5000"
                      "\\intbl top\\cell right\\cell\\row"
                      "\\trowd\\trrh500\\clvmrg\\cellx2000\\cellx5000\\intbl\\cell under\\cell\\row\\pard\\par}"),
            1);
  std::vector<KwpTable*> t = tables();
  ASSERT_EQ(t.size(), 1u);
  KwpRow* r1 = t[0]->m_pFirstRow;
  ASSERT_NE(r1, nullptr);
  KwpCell* c1 = r1->m_pFirstCell;
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c1->next(), nullptr);
  // Layout has moved the table to the margin: widths and neighbours count.
  EXPECT_EQ(c1->getWidth(), 2000);
  EXPECT_EQ(c1->next()->getLeft(), c1->getRight());
  EXPECT_EQ(c1->next()->getWidth(), 3000);
  // The first cell spans both rows; the second row keeps its other cell.
  KwpRow* r2 = r1->next();
  ASSERT_NE(r2, nullptr);
  ASSERT_NE(r2->m_pFirstCell, nullptr);
  EXPECT_EQ(r2->m_pFirstCell->next(), nullptr);
  EXPECT_EQ(r2->m_pFirstCell->getLeft(), c1->getRight());
  EXPECT_EQ(c1->getBottom(), r2->m_pFirstCell->getBottom());
  // The top border as given; sides without a border, or whose border is
  // the table's (\\brdrtbl, none here), draw nothing.
  EXPECT_EQ(c1->m_borders.top().colour, 0x0000FFu);
  EXPECT_EQ(c1->m_borders.top().width, 30);
  EXPECT_EQ(c1->m_borders.bottom().colour, kKwpNoColour);
  // The shaded cell is filled.
  EXPECT_NE(c1->next()->m_pFrame->shapeFormat(), nullptr);
  EXPECT_EQ(c1->m_pFrame->shapeFormat(), nullptr);
}

// Each cell border word gives its own line kind; dot-dash lines were drawn
// as single ones.
TEST_F(RtfStructureTest, CellBorderWordsGiveTheirLineKinds) {
  const struct {
    const char* word;
    uint32_t lineType;
  } kCases[] = {{"\\brdrs", 0x0101},     {"\\brdrdb", 0x0201},    {"\\brdrdot", 0x0102},
                {"\\brdrdash", 0x0105},  {"\\brdrdashd", 0x0109}, {"\\brdrdashdd", 0x010A}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    const std::string w = c.word;
    ASSERT_EQ(openBytes("{\\rtf1\\trowd\\clbrdrt" + w + "\\clbrdrl" + w + "\\clbrdrb" + w +
                        "\\clbrdrr" + w + "\\cellx3000\\intbl a\\cell\\row\\pard\\par}"),
              1);
    std::vector<KwpTable*> t = tables();
    ASSERT_EQ(t.size(), 1u);
    KwpCell* cell = t[0]->m_pFirstRow->m_pFirstCell;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_borders.top().lineType, c.lineType);
    EXPECT_EQ(cell->m_borders.bottom().lineType, c.lineType);
    EXPECT_EQ(cell->m_borders.left().lineType, c.lineType);
  }
}

// A cell's diagonal words draw its diagonals: \cldgll down from the top
// left, \cldglu up from the bottom left, each with its own line words; the
// cell's sides keep theirs.
TEST_F(RtfStructureTest, CellDiagonalsAreDrawn) {
  const struct {
    const char* words;
    int32_t mask;  // 1 rising, 2 falling
    uint32_t risingType, fallingType;
    int32_t fallingWidth;
  } kCases[] = {
      {"", 0, 0, 0, 0},
      {"\\cldgll\\brdrs\\brdrw30\\brdrcf1", 2, 0, 0x0101, 30},
      {"\\cldglu\\brdrdot", 1, 0x0102, 0, 0},
      {"\\cldgll\\brdrdb\\cldglu\\brdrdash", 3, 0x0105, 0x0201, 15},
      // A diagonal without a line is none.
      {"\\cldgll\\brdrnone", 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(openBytes(std::string("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\clbrdrt\\brdrs") +
                        c.words + "\\cellx3000\\intbl a\\cell\\row\\pard\\par}"),
              1);
    std::vector<KwpTable*> t = tables();
    ASSERT_EQ(t.size(), 1u);
    KwpCell* cell = t[0]->m_pFirstRow->m_pFirstCell;
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_borders.top().lineType, 0x0101u);
    if (c.mask == 0) {
      EXPECT_TRUE(cell->m_pDiagonals == nullptr || cell->m_pDiagonals->mask == 0);
      continue;
    }
    ASSERT_NE(cell->m_pDiagonals, nullptr);
    EXPECT_EQ(cell->m_pDiagonals->mask, c.mask);
    if ((c.mask & 1) != 0) {
      EXPECT_EQ(cell->m_pDiagonals->rising.lineType, c.risingType);
    }
    if ((c.mask & 2) != 0) {
      EXPECT_EQ(cell->m_pDiagonals->falling.lineType, c.fallingType);
      EXPECT_EQ(cell->m_pDiagonals->falling.width, c.fallingWidth);
    }
    if (c.fallingWidth == 30) {
      EXPECT_EQ(cell->m_pDiagonals->falling.colour, 0x0000FFu);
    }
  }
}

TEST_F(RtfStructureTest, NestedTablesGoInsideTheirCell) {
  ASSERT_EQ(openBytes("{\\rtf1\\trowd\\cellx4000\\cellx8000\\pard\\intbl outer\\par"
                      "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500"
                      "\\cellx3000\\nestrow}\\pard\\intbl\\itap2 in3\\nestcell\\nestcell{\\*\\nesttableprops"
                      "\\trowd\\cellx1500\\cellx3000\\nestrow}{\\*\\nonesttables lost}{\\nonesttables\\par}"
                      "\\pard\\intbl after\\cell right\\cell\\row\\pard end\\par}"),
            1);
  std::vector<KwpTable*> outer = tables();
  ASSERT_EQ(outer.size(), 1u);
  // The anchor of the inner table is a line of the outer cell ("\n" here).
  EXPECT_EQ(tableText(outer[0]), "outer\n\nafter|right");
  KwpCell* cell = outer[0]->m_pFirstRow->m_pFirstCell;
  KwpTable* inner = nullptr;
  KwpLinkedText* text = cell->m_pFrame->linkedText();
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
      if (f != nullptr && f->table() != nullptr) inner = f->table();
    }
  }
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(tableText(inner), "in1|in2/in3|");
  EXPECT_EQ(docUtf8(), "\nend\n");
}

TEST_F(RtfStructureTest, RowAlignmentAndLeftEdgePlaceTheTable) {
  struct Case {
    const char* rtf;
    int32_t align;
    int32_t indent;
    int32_t width;
  };
  const Case cases[] = {
      {"{\\rtf1\\trowd\\trleft-108\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\\pard\\par}", 0, -108, 4108},
      {"{\\rtf1\\trowd\\trleft500\\cellx2000\\intbl a\\cell\\row\\pard\\par}", 0, 500, 1500},
      {"{\\rtf1\\trowd\\trqc\\cellx2000\\intbl a\\cell\\row\\pard\\par}", 2, 0, 2000},
      {"{\\rtf1\\trowd\\trqr\\cellx2000\\intbl a\\cell\\row\\pard\\par}", 1, 0, 2000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(openBytes(c.rtf), 1) << c.rtf;
    std::vector<KwpTable*> t = tables();
    ASSERT_EQ(t.size(), 1u) << c.rtf;
    KwpFrame* frame = t[0]->m_pFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_rect.right - frame->m_rect.left, c.width) << c.rtf;
    KwpLine* anchor = frame->m_pAnchorLine;
    ASSERT_NE(anchor, nullptr);
    const KwpParaProps p = doc()->m_paraProps.getAt(anchor->m_nParaIndex);
    EXPECT_EQ(p.align & 0x0F, c.align) << c.rtf;
    EXPECT_EQ(p.leftIndent, c.indent) << c.rtf;
  }
}

TEST_F(RtfStructureTest, HostileStructuresEndClearly) {
  const std::string cases[] = {
      // Cell marks and rows outside tables.
      "{\\rtf1 a\\cell b\\row c\\nestcell d\\par}",
      // Tables the file leaves open, with text pending, at every depth.
      "{\\rtf1\\intbl open}",
      "{\\rtf1\\intbl a\\cell\\row\\intbl b}",
      "{\\rtf1\\intbl a\\cell\\row{\\intbl b}c}",
      "{\\rtf1\\trowd\\cellx900\\intbl\\itap2 deep{\\itap5 deeper}\\nestcell more}",
      "{\\rtf1\\intbl\\itap9 x\\nestcell\\nestrow\\cell\\row\\itap3 y\\nestrow z}",
      // Thousands of cell definitions in one row.
      [] {
        std::string s = "{\\rtf1\\trowd";
        for (int i = 1; i <= 5000; ++i) s += "\\cellx" + std::to_string(i * 10);
        return s + "\\intbl x\\cell\\row\\pard\\par}";
      }(),
      // Negative and huge edges.
      "{\\rtf1\\trowd\\cellx-5000\\cellx99999999\\intbl a\\cell b\\cell\\row\\pard\\par}",
      // Notes and headers inside notes, cells and headers.
      "{\\rtf1{\\header{\\footnote n}{\\header h}x}{\\footnote{\\footnote deep}y}"
      "\\trowd\\cellx1000\\intbl{\\footnote c}{\\header d}z\\cell\\row\\pard\\par}",
      // Many notes.
      [] {
        std::string s = "{\\rtf1 ";
        for (int i = 0; i < 3000; ++i) s += "x{\\footnote n}";
        return s + "\\par}";
      }(),
  };
  for (const std::string& c : cases) {
    context()->m_status.nStatus = 1;
    EXPECT_EQ(openBytes(c), 1) << c.substr(0, 80);
    EXPECT_TRUE(doc()->isLoaded());
  }
  ASSERT_EQ(openBytes("{\\rtf1 fine\\par}"), 1);
  EXPECT_EQ(docUtf8(), "fine\n");
}

// A cell without text holds one paragraph mark of the first character and
// paragraph records, whatever format its \cell came in: it took the reader's
// plain 12-point format, so rows left empty stood a third taller than the
// reference's.
TEST_F(RtfStructureTest, AnEmptyCellTakesTheFirstRecords) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f1\\fswiss Arial;}}\\trowd\\trgaph108\\cellx3000\\cellx6000"
                      "\\pard\\intbl{\\f1\\fs18 \\cell}{\\f1\\fs18 x\\cell}\\row\\pard after\\par}"),
            1);
  const std::vector<KwpTable*> t = tables();
  ASSERT_EQ(t.size(), 1u);
  KwpCell* empty = t[0]->m_pFirstRow->m_pFirstCell;
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(empty->m_pFrame, nullptr);
  KwpLine* line = empty->m_pFrame->linkedText()->first();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->getCount(), 1);
  EXPECT_EQ(line->getAt(0)->code, 10);
  EXPECT_EQ(line->getAt(0)->propIndex, 0);
  EXPECT_EQ(line->m_nParaIndex, 0);
  // A cell with text keeps the format of its text for its mark.
  KwpLine* full = empty->next()->m_pFrame->linkedText()->first();
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->getCount(), 2);
  EXPECT_EQ(full->getAt(1)->propIndex, full->getAt(0)->propIndex);
  EXPECT_NE(full->getAt(0)->propIndex, 0);
}

// A table that a header's, footer's or note's group ends in ends with the
// group, as its last row needs no paragraph after it: it stayed open, so the
// footer lost its table and every table of the body after it became loose
// paragraphs.
TEST_F(RtfStructureTest, ATableEndsWithItsStorysGroup) {
  const std::string row = "\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row";
  for (const std::string story : {"\\footer", "\\header"}) {
    SCOPED_TRACE(story);
    ASSERT_EQ(openBytes("{\\rtf1{" + story + " \\pard text\\par" + row + "}\\pard body\\par" + row +
                        row + "\\pard after\\par}"),
              1);
    const std::vector<KwpTable*> t = tables();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(tableText(t[0]), "a|b/a|b");
    EXPECT_EQ(docUtf8(), "body\n\nafter\n") << "the table's line between";
    KwpSection* s = firstSection();
    ASSERT_NE(s, nullptr);
    KwpFrame* band = s->frameAt(story == "\\footer" ? KwpSection::kFooter : KwpSection::kHeader);
    ASSERT_NE(band, nullptr);
    int32_t anchors = 0;
    for (KwpLine* l = band->linkedText()->first(); l != nullptr; l = band->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->table() != nullptr) ++anchors;
      }
    }
    EXPECT_EQ(anchors, 1) << "the band's own table";
  }
}

}  // namespace

// A footer is as tall as its lines and ends at its distance from the page
// foot: its height counted each line's ascent twice, so it stood about a
// line's ascent higher than the document puts it.
TEST_F(RtfStructureTest, FooterIsAsTallAsItsLines) {
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\paperh15840\\margb1134\\footery720"
                      "{\\footer \\pard\\plain\\f0\\fs36 one\\par}body\\par}"),
            1);
  KwpSection* s = firstSection();
  ASSERT_NE(s, nullptr);
  KwpFrame* footer = s->frameAt(KwpSection::kFooter);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->m_rect.bottom, 15840 - 720);
  // One line of 18 points: at least its size, no more than 130 % of it.
  const int32_t height = footer->m_rect.bottom - footer->m_rect.top;
  EXPECT_GE(height, 360);
  EXPECT_LE(height, 468);
  ASSERT_EQ(openBytes("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}\\paperh15840\\margb1134\\footery720"
                      "{\\footer \\pard\\plain\\f0\\fs36 one\\par two\\par}body\\par}"),
            1);
  s = firstSection();
  ASSERT_NE(s, nullptr);
  footer = s->frameAt(KwpSection::kFooter);
  ASSERT_NE(footer, nullptr);
  EXPECT_GE(footer->m_rect.bottom - footer->m_rect.top, 720);
  EXPECT_LE(footer->m_rect.bottom - footer->m_rect.top, 936);
}

// Cell padding (\clpad*, else the row's \trpadd*, else \trgaph across and
// none down) is the cells' text inset: a table written with padded cells
// had its text against the borders, its rows as short as their lines. A
// cell's \clpadl is its top padding and \clpadt its left, as Word writes.
TEST_F(RtfStructureTest, CellPaddingInsetsTheCellsText) {
  ASSERT_EQ(openBytes("{\\rtf1\\trowd\\trgaph70\\trpaddl50\\trpaddt30\\trpaddfl3\\trpaddft3"
                      "\\clpadl80\\clpadt90\\clpadb80\\clpadr90\\cellx2000"
                      "\\clpadt200\\clpadft0\\cellx4000\\cellx6000"
                      "\\intbl a\\cell b\\cell c\\cell\\row\\pard\\par}"),
            1);
  std::vector<KwpTable*> t = tables();
  ASSERT_EQ(t.size(), 1u);
  KwpRow* row = t[0]->m_pFirstRow;
  ASSERT_NE(row, nullptr);
  auto insets = [&](int32_t k) {
    KwpCell* cell = row->getCellAt(k);
    EXPECT_NE(cell, nullptr);
    if (cell == nullptr || cell->m_pFrame == nullptr) return std::vector<int32_t>();
    const int32_t* i = cell->m_pFrame->m_textInsets;
    return std::vector<int32_t>{i[0], i[1], i[2], i[3]};
  };
  EXPECT_EQ(insets(0), (std::vector<int32_t>{90, 80, 90, 80})) << "the cell's own";
  EXPECT_EQ(insets(1), (std::vector<int32_t>{50, 30, 70, 0})) << "a unit of 0 sets it aside for the row's";
  EXPECT_EQ(insets(2), (std::vector<int32_t>{50, 30, 70, 0})) << "the row's, else the gap across";
  // Without padding words: the gap across, nothing down; a row without a
  // gap sets its text at the cell's edges (the text stood a made-up gap of
  // 108 twips in).
  const std::pair<const char*, std::vector<int32_t>> gaps[] = {
      {"{\\rtf1\\trowd\\trgaph108\\cellx2000\\intbl a\\cell\\row\\pard\\par}", {108, 0, 108, 0}},
      {"{\\rtf1\\trowd\\cellx2000\\intbl a\\cell\\row\\pard\\par}", {0, 0, 0, 0}},
      {"{\\rtf1\\trowd\\trgaph-40\\cellx2000\\intbl a\\cell\\row\\pard\\par}", {0, 0, 0, 0}},
      // A row repeating the one before takes its gap.
      {"{\\rtf1\\trowd\\cellx2000\\intbl a\\cell\\row\\intbl b\\cell\\row\\pard\\par}", {0, 0, 0, 0}},
  };
  for (const auto& g : gaps) {
    SCOPED_TRACE(g.first);
    ASSERT_EQ(openBytes(g.first), 1);
    t = tables();
    ASSERT_EQ(t.size(), 1u);
    for (row = t[0]->m_pFirstRow; row != nullptr; row = row->next()) EXPECT_EQ(insets(0), g.second);
  }
}

// Word sets a row's text below the line at its top and the last row's above
// its bottom line, so a bordered row is taller by its line widths: without
// the room the rows came out short of the reference's by a border each.
TEST_F(RtfStructureTest, RowsMakeRoomForTheirHorizontalBorders) {
  const std::string boxed = "\\clbrdrt\\brdrs\\brdrw60\\clbrdrb\\brdrs\\brdrw60";
  auto rowsOf = [&](const std::string& first, const std::string& others) {
    std::string rtf = "{\\rtf1";
    for (int r = 0; r < 3; ++r) {
      rtf += "\\trowd" + (r == 0 ? first : others) + "\\cellx3000\\pard\\intbl a\\cell\\row";
    }
    rtf += "\\pard\\par}";
    std::vector<int32_t> heights;
    std::vector<int32_t> tops;
    EXPECT_EQ(openBytes(rtf), 1);
    std::vector<KwpTable*> t = tables();
    EXPECT_EQ(t.size(), 1u);
    if (t.size() != 1u) return std::make_pair(heights, tops);
    for (KwpRow* r = t[0]->m_pFirstRow; r != nullptr; r = r->next()) {
      heights.push_back(r->m_pFirstCell->getHeight());
      tops.push_back(r->m_pFirstCell->m_pFrame->m_textInsets[1]);
    }
    return std::make_pair(heights, tops);
  };
  const auto plain = rowsOf("", "");
  ASSERT_EQ(plain.first.size(), 3u);
  const int32_t h = plain.first[0];
  const auto ruled = rowsOf(boxed, boxed);
  EXPECT_EQ(ruled.first, (std::vector<int32_t>{h + 60, h + 60, h + 120}));
  EXPECT_EQ(ruled.second, (std::vector<int32_t>{60, 60, 60}));
  // A heading row ruled below only: the line between the rows is the second
  // row's room, and nothing closes the table.
  const auto heading = rowsOf("\\clbrdrb\\brdrs\\brdrw60", "");
  EXPECT_EQ(heading.first, (std::vector<int32_t>{h, h + 60, h}));
}

// The body ends a separator's line above its page's notes, as Word sets the
// rule in a paragraph of its own: the last body line stood 0.1 cm above the
// rule, its descenders on it. Notes of one to six lines bring the last line
// of the body to every place above them.
TEST_F(RtfStructureTest, TheBodyEndsASeparatorsLineAboveTheNotes) {
  const std::string words =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
      "labore et dolore magna aliqua. ";
  for (int32_t noteWords = 1; noteWords <= 8; ++noteWords) {
    SCOPED_TRACE(noteWords);
    std::string body = "{\\rtf1{\\fonttbl{\\f0\\fswiss Carlito;}}\\paperw12240\\paperh15840\\margt1440"
                       "\\margb1440\\margl1440\\margr1440\\f0\\fs22 ";
    std::string note;
    for (int32_t k = 0; k < noteWords; ++k) note += words;
    for (int32_t i = 0; i < 40; ++i) {
      body += "\\pard Para " + std::to_string(i) + ". " + words;
      if (i % 4 == 3) body += "{\\super \\chftn}{\\footnote \\pard\\fs20 {\\super \\chftn} " + note + "}";
      body += "\\par ";
    }
    ASSERT_EQ(openBytes(body + "}"), 1);
    KwpLine* first = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
    ASSERT_NE(first, nullptr);
    KwpFrame* area = first->ownerFrame();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->m_nType, kKwpFrameNotes);
    KwpPage* page = area->storedPage();
    KwpLine* last = nullptr;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      if (l->ownerFrame() != nullptr && l->ownerFrame()->storedPage() == page) last = l;
    }
    ASSERT_NE(last, nullptr);
    KwpFrame* frame = last->ownerFrame();
    const int32_t bodyBottom = frame->m_rect.top + KwpLayout::getLineBottom(frame, last);
    const int32_t noteTop = area->m_rect.top + first->m_nTop - first->m_nExtentA;
    // The separator's line of 10 points lies between, less the spacing
    // below the last body line that may hang into it.
    EXPECT_GE(noteTop - bodyBottom, 180);
    EXPECT_LT(noteTop - bodyBottom, 600) << "and the page is not cut short";
  }
}

// A shaded cell is filled and keeps only the borders it names: the fill was
// drawn with a black outline, so a cell shaded white stood boxed.
// A cell's pattern word counts inside its definition, after a border word;
// a cell without colours or shading is filled with the pattern alone, in
// black, and one with a colour keeps the colour.
TEST_F(RtfStructureTest, CellPatternsFillCellsWithoutColours) {
  struct Case {
    const char* word;
    int32_t hatch;
  } cases[] = {{"\\clbgvert", 17},    {"\\clbghoriz", 16},   {"\\clbgbdiag", 19},
               {"\\clbgfdiag", 18},   {"\\clbgcross", 20},   {"\\clbgdcross", 21},
               {"\\clbgdkvert", 17},  {"\\clbgdkhor", 16},   {"\\clbgdkbdiag", 19},
               {"\\clbgdkfdiag", 18}, {"\\clbgdkcross", 21}, {"\\clbgdkdcross", 21}};
  for (const Case& c : cases) {
    const std::string rtf = std::string("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd") +
                            "\\clbrdrt\\brdrs" + c.word + "\\cellx2000" +  // after a border word
                            c.word + "\\cellx4000" +                        // before any: no effect
                            "\\clbrdrt\\brdrs" + c.word + "\\clcbpat1\\cellx6000" +
                            "\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard after\\par}";
    ASSERT_EQ(openBytes(rtf.c_str()), 1) << c.word;
    const std::vector<KwpTable*> t = tables();
    ASSERT_EQ(t.size(), 1u) << c.word;
    KwpCell* first = t[0]->m_pFirstRow->m_pFirstCell;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next(), nullptr);
    ASSERT_NE(first->next()->next(), nullptr);
    const KrShapeFormat* f = first->m_pFrame->shapeFormat();
    ASSERT_NE(f, nullptr) << c.word;
    EXPECT_EQ(f->m_fill.m_nType, kFillPattern) << c.word;
    EXPECT_EQ(f->m_fill.m_nPattern, c.hatch) << c.word;
    EXPECT_EQ(f->m_fill.m_crColor & 0xFFFFFFu, 0u) << c.word;
    EXPECT_EQ(first->next()->m_pFrame->shapeFormat(), nullptr) << c.word;
    const KrShapeFormat* coloured = first->next()->next()->m_pFrame->shapeFormat();
    ASSERT_NE(coloured, nullptr) << c.word;
    EXPECT_EQ(coloured->m_fill.m_nType, kFillSolid) << c.word;
    EXPECT_EQ(coloured->m_fill.m_crColor & 0xFFFFFFu, 0x0000FFu) << c.word;
  }
}

TEST_F(RtfStructureTest, AShadedCellHasNoOutline) {
  ASSERT_EQ(openBytes("{\\rtf1{\\colortbl;\\red255\\green255\\blue255;\\red255\\green200\\blue200;}"
                      "\\trowd\\trgaph0\\clcbpat1\\cellx5000\\clcbpat2\\cellx9000"
                      "\\pard\\intbl white\\cell pink\\cell\\row\\pard after\\par}"),
            1);
  const std::vector<KwpTable*> t = tables();
  ASSERT_EQ(t.size(), 1u);
  int32_t filled = 0;
  for (KwpCell* c = t[0]->m_pFirstRow->m_pFirstCell; c != nullptr; c = c->next()) {
    ASSERT_NE(c->m_pFrame, nullptr);
    const KrShapeFormat* f = c->m_pFrame->shapeFormat();
    ASSERT_NE(f, nullptr);
    ++filled;
    EXPECT_TRUE(f->isLineInvisible());
    EXPECT_EQ(c->m_borders.bottom().colour, kKwpNoColour) << "no border of its own";
  }
  EXPECT_EQ(filled, 2);
}
