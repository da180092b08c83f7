// DOCX footnotes laid out at the foot of their pages: every note stands on
// the page of its reference, below a separator the body text leaves room
// for, also when the references are in the rows of a long table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpNotes.h"
#include "officex/docx/DocxLoader.h"
#include "tests/officex/DocxDocTest.h"
#include "tests/officex/DocxTestPackage.h"

namespace {

const char* kSection =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";

std::string reference(int32_t id) {
  return "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"" +
         std::to_string(id) + "\"/></w:r>";
}

std::string text(const std::string& t) {
  return "<w:r><w:t xml:space=\"preserve\">" + t + "</w:t></w:r>";
}

// Notes 1..count, one short paragraph each.
std::string notesPart(int32_t count) {
  std::string s = std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs + ">";
  s += "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";
  for (int32_t i = 1; i <= count; ++i) {
    s += "<w:footnote w:id=\"" + std::to_string(i) + "\"><w:p><w:r><w:footnoteRef/></w:r>" +
         text(" Note " + std::to_string(i) + ".") + "</w:p></w:footnote>";
  }
  return s + "</w:footnotes>";
}

const std::string kLorem =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
    "labore et dolore magna aliqua. ";

}  // namespace

class DocxNotesTest : public DocxDocTest {
 protected:
  void open(const std::string& body, int32_t notes) {
    const std::string path = DocxWriteTemp(
        testing::TempDir() + "docx_notes.docx",
        DocxPackageBytes(DocxDocumentXml(body + kSection),
                         {{"rIdN", "footnotes", "footnotes.xml", notesPart(notes)}}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    std::remove(path.c_str());
  }

  // The page a note's text stands on.
  KwpPage* notePage(int32_t number) {
    KwpLine* l = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, number);
    KwpFrame* f = l != nullptr ? l->ownerFrame() : nullptr;
    return f != nullptr && f->m_nType == kKwpFrameNotes ? f->storedPage() : nullptr;
  }

  // The note references in the table parts, with the page of each part's line.
  void tableReferences(std::vector<std::pair<KwpPage*, int32_t>>* out) {
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(c->code);
        if (f == nullptr || f->table() == nullptr || l->ownerFrame() == nullptr) continue;
        for (KwpRow* r = f->table()->m_pFirstRow; r != nullptr; r = r->m_pNext) {
          for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
            KwpLinkedText* t = cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
            for (KwpLine* cl = t != nullptr ? t->first() : nullptr; cl != nullptr; cl = t->nextInList(cl)) {
              for (int32_t k = 0; k < cl->getCount(); ++k) {
                const KwpChar* m = cl->getAt(k);
                const KwpCharProps& p = KwpChar::recordIn(&doc()->m_charProps, m->propIndex);
                if (p.kind == kKwpCharMark && p.kindFlags == KwpNotes::kFootnoteRef) {
                  out->push_back({l->ownerFrame()->storedPage(), m->code});
                }
              }
            }
          }
        }
      }
    }
  }
};

// A body line stops above the room of the separator: the note's first line
// begins a separator's room below the last body line of its page. The
// body ran down to the note area's top, and its last line was crossed by
// the separator.
TEST_F(DocxNotesTest, TheBodyLeavesRoomForTheSeparatorAboveTheNotes) {
  std::string words;
  for (int32_t i = 0; i < 40; ++i) words += kLorem;
  open("<w:p>" + text("Referenced") + reference(1) + text(words) + "</w:p>", 1);
  KwpLine* note = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(note, nullptr);
  KwpFrame* area = note->ownerFrame();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->m_nType, kKwpFrameNotes);
  KwpPage* page = area->storedPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_nPageNumber, 1);
  // The last body line of the note's page.
  KwpLine* last = nullptr;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if (l->ownerFrame() != nullptr && l->ownerFrame()->storedPage() == page) last = l;
  }
  ASSERT_NE(last, nullptr);
  KwpFrame* body = last->ownerFrame();
  const int32_t bodyBottom = body->m_rect.top + KwpLayout::getLineBottom(body, last);
  const int32_t noteTop = area->m_rect.top + note->m_nTop - note->m_nExtentA;
  // The body frame gives up the notes and their separator's room.
  EXPECT_GE(KwpNotes::bottomIntrusion(page, body), body->m_rect.bottom - area->m_rect.top + 100);
  EXPECT_LE(bodyBottom, area->m_rect.top - 100) << "the separator needs its room";
  EXPECT_LT(noteTop - bodyBottom, 600) << "and the page is not cut short";
}

// References in the rows of a table that runs over pages: each note stands
// on the page of the row that references it, and no row reaches into the
// notes' room. The notes of the rows on a full page found no room below the
// table and went on to the next page.
TEST_F(DocxNotesTest, NotesOfATablesRowsStandOnTheirRowsPages) {
  std::string rows;
  for (int32_t r = 0; r < 60; ++r) {
    const std::string cell = r % 10 == 0 ? "<w:p>" + text("Row " + std::to_string(r)) +
                                               reference(r / 10 + 1) + "</w:p>"
                                         : "<w:p>" + text("Row " + std::to_string(r)) + "</w:p>";
    rows += "<w:tr><w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>" + cell +
            "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr><w:p>" + text("x") +
            "</w:p></w:tc></w:tr>";
  }
  open("<w:tbl><w:tblPr><w:tblW w:w=\"9000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol "
       "w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>" +
           rows + "</w:tbl><w:p/>",
       6);
  std::vector<std::pair<KwpPage*, int32_t>> refs;
  tableReferences(&refs);
  ASSERT_EQ(refs.size(), 6u);
  for (const auto& ref : refs) {
    SCOPED_TRACE(ref.second);
    ASSERT_NE(ref.first, nullptr);
    EXPECT_EQ(notePage(ref.second), ref.first) << "reference on page " << ref.first->m_nPageNumber;
  }
  EXPECT_NE(refs.front().first, refs.back().first) << "the table runs over pages";
  // Each table part stays above its page's notes and their separator.
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if (l->getFlag(kKwpLineTables) == 0 || l->getCount() == 0) continue;
    KwpFrame* part = doc()->findFrameById(l->getAt(0)->code);
    KwpFrame* body = l->ownerFrame();
    if (part == nullptr || body == nullptr) continue;
    // Rows that went from one part to another stand across in their part.
    for (KwpRow* r = part->table() != nullptr ? part->table()->m_pFirstRow : nullptr; r != nullptr;
         r = r->m_pNext) {
      ASSERT_NE(r->m_pFirstCell, nullptr);
      EXPECT_EQ(r->m_pFirstCell->m_pFrame->m_rect.left, part->m_rect.left);
    }
    KwpPage* page = body->storedPage();
    KwpFrame* area = KwpNotes::noteAreaOf(page, body);
    if (area == nullptr) continue;
    EXPECT_LE(part->m_rect.bottom + KwpNotes::noteHead(doc()), area->m_rect.top)
        << "page " << page->m_nPageNumber;
  }
}

// A note referenced from a cell of a floating table (w:tblpPr) stands at the
// foot of the page of the paragraph the table is anchored in, as an inline
// table's does; it had shown its mark and no text.
TEST_F(DocxNotesTest, NotesOfInlineAndFloatingTablesStandOnTheirPage) {
  const char* kPlacements[] = {
      "",
      "<w:tblpPr w:leftFromText=\"180\" w:rightFromText=\"180\" w:vertAnchor=\"text\" "
      "w:tblpY=\"1\"/>",
  };
  for (const char* placement : kPlacements) {
    SCOPED_TRACE(placement);
    open("<w:p>" + text("Before") + "</w:p><w:tbl><w:tblPr>" + placement +
             "<w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol "
             "w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:p>" +
             text("Cell") + reference(1) + "</w:p></w:tc></w:tr></w:tbl><w:p>" + text("After") +
             "</w:p>",
         1);
    KwpPage* page = notePage(1);
    ASSERT_NE(page, nullptr) << "the note stands in a note area";
    EXPECT_EQ(page->m_nPageNumber, 1);
    // Its line is laid out inside the area.
    KwpLine* note = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
    const KwpFrame* area = note->ownerFrame();
    EXPECT_GT(note->m_nExtentA + note->m_nExtentB, 0) << "the note's line was never laid out";
    EXPECT_GE(area->m_rect.top + note->m_nTop - note->m_nExtentA, area->m_rect.top);
    EXPECT_LE(area->m_rect.top + note->m_nTop + note->m_nExtentB, area->m_rect.bottom);
  }
}
