// Footnotes and endnotes: the first note makes the page's note area,
// insertion before existing notes renumbers them (lines, number marks and
// references), endnote runs, the room headers, footers and note areas take
// from a body frame, mark visibility and the separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/KrDib.h"
#include "kwp/base/KwpHeaderFooterArea.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/layout/KwpNotes.h"
#include "tests/kwp/KwpMarkedText.h"
#include "tests/kwp/KwpTableBuild.h"
#include "tests/kwp/KwpPaintFixture.h"

namespace {

// Fixture for the note tests: its helpers build pages, frames and marked lines in the document
// that KwpDocTestBase provides, and turn the result back into strings that can be compared. Note
// texts made by noteText() stay with the fixture and are deleted in TearDown. Frames and lines
// that a test makes but never hands to a page or flow are deleted by that test.
class KwpNotesTest : public KwpDocTestBase {
 protected:
  KwpPage* addPage() {
    KwpPageArray& pages = doc()->m_pages;
    KwpPage* p = new KwpPage(&pages);
    EXPECT_TRUE(pages.insertAt(pages.getCount(), p));
    pages.renumber(1);
    return p;
  }
  // Puts a body frame into the page's body ring and any other type into the second ring, where
  // KwpNotes also puts the note area it makes. A header or footer added here has no effect on the
  // room calculations until useSection() ties it to the page.
  KwpFrame* addFrame(KwpPage* page, uint8_t type, const KrRect& r) {
    KwpFrame* f = makeFrame(type);
    f->m_rect = r;
    KwpFrameList* ring = type == kKwpFrameBody ? page->bodyRing() : page->secondRing();
    ring->insertByOrder(f, -99999);
    f->setPage(page, 0);
    return f;
  }
  // Text with marks: '#' a footnote reference, '@' a footnote number mark,
  // '$' an endnote reference, '%' an endnote number mark; the digit after
  // the sign is the mark's code.
  KwpLine* line(const char* text, int32_t note = 0) {
    // Each sign and digit pair collapses into one character, so positions passed to KwpNotes count
    // marks as one: in "ab#0c" the reference is at 2, and in "#0A#1B#2" the references are at 0, 2
    // and 4.
    std::vector<KwpTestMark> marks;
    std::string plain = KwpSplitMarks(
        text,
        [](char c) -> uint8_t {
          return c == '#' ? 1 : c == '@' ? 2 : c == '$' ? 4 : c == '%' ? 8 : 0;
        },
        &marks);
    KwpLine* l = makeLine(plain.c_str());
    KwpApplyMarks(l, marks, kKwpCharMark);
    // The note number a line belongs to. Body text has 0, and all lines of one note share the same
    // number.
    l->m_nGroupRef = note;
    return l;
  }
  // The line's text with marks written back in the notation above.
  static std::string dump(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; l != nullptr && i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharMark) {
        // The flags are the values line() assigns, and any other value is written as '%'.
        const char* sign = c->getFlags() == 1   ? "#"
                           : c->getFlags() == 2 ? "@"
                           : c->getFlags() == 4 ? "$"
                                                : "%";
        s += sign + std::to_string(c->code);
      } else {
        s += static_cast<char>(c->code);
      }
    }
    return s;
  }
  // "number:text" for every line of a frame's flow.
  static std::vector<std::string> flow(KwpFrame* f) {
    // The prefix comes from the line's own note number and the text from its characters, so the
    // two can differ. "2:@1 two" is a line that already belongs to note 2 while its mark still
    // reads 1.
    std::vector<std::string> v;
    for (KwpLine* l = KwpFrame::firstLine(f); l != nullptr; l = l->nextInFlow()) {
      v.push_back(std::to_string(l->m_nGroupRef) + ":" + dump(l));
    }
    return v;
  }
  // Gives the page's first text line a section whose header and footer
  // are the frames given (either may be null).
  void useSection(KwpPage* page, KwpFrame* header, KwpFrame* footer) {
    // The page must already hold a text line, so append text to a body frame before calling this.
    // The assertion leaves just this helper, not the calling test.
    KwpLine* first = page->getFirstTextLine();
    ASSERT_NE(first, nullptr);
    KwpSection* section = new KwpSection();
    section->frames[KwpSection::kHeader] = header;
    section->frames[KwpSection::kFooter] = footer;
    first->setSectionRecord(section);
    doc()->addSectionLine(first);
    // One line is remembered for TearDown, so call this at most once per test.
    m_sectionLine = first;
  }
  // The numbers count from 1 within the text being inserted, not within the document. Insertion
  // shifts them to their final place: a text numbered 1 that goes in after one existing note
  // becomes note 2. Lines with the same number form one note.
  KwpLinkedText* noteText(std::initializer_list<std::pair<int, const char*>> lines) {
    KwpLinkedText* t = new KwpLinkedText();
    for (const auto& l : lines) t->append(line(l.second, l.first));
    m_texts.push_back(t);
    return t;
  }
  void TearDown() override {
    // Done before the base class's TearDown because it still works through doc().
    if (m_sectionLine != nullptr) doc()->removeSectionLine(m_sectionLine);
    for (KwpLinkedText* t : m_texts) delete t;
    KwpDocTestBase::TearDown();
  }

  std::vector<KwpLinkedText*> m_texts;
  KwpLine* m_sectionLine = nullptr;
};

TEST_F(KwpNotesTest, FirstFootnoteMakesTheLinkedNoteArea) {
  KwpPage* page = addPage();
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(1440, 1440, 10466, 15398));
  KwpLine* ref = line("ab#0c");
  body->linkedText()->append(ref);
  // With no notes in the document the next number is 1, and a null third argument means that the
  // preceding note line isn't wanted.
  EXPECT_EQ(KwpNotes::nextFootnoteNumber(ref, 2, nullptr), 1);
  EXPECT_EQ(KwpNotes::insertFootnote(ref, 2, noteText({{1, "@0 first"}})), 1);
  EXPECT_EQ(doc()->getFootnoteSettings()->noteCount, 1);
  KwpFrame* area = KwpNotes::noteAreaOf(page, body);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->m_nType, kKwpFrameNotes);
  // The link runs both ways: the area and its body frame each hold the other's id.
  EXPECT_EQ(KwpNotes::noteLink(area), body->m_nId);
  EXPECT_EQ(KwpNotes::noteLink(body), area->m_nId);
  EXPECT_EQ(area->m_pOwner, page->secondRing());
  EXPECT_EQ(area->m_rect.bottom, 15398);
  EXPECT_EQ(area->m_rect.top, 15398 - 200);  // the "footnote" style's size
  EXPECT_EQ(area->m_outerMargins[1], doc()->getFootnoteSettings()->noteHead());
  EXPECT_NE(doc()->m_styles.findByName(KrString("footnote")), nullptr);
  // Insertion sets the line's note number but leaves the code in the mark at 0; bringing marks up
  // to date is the work of renumberFootnotes().
  EXPECT_EQ(flow(area), (std::vector<std::string>{"1:@0 first"}));
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1), KwpFrame::firstLine(area));
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 2), nullptr);
  // 7 is no note kind, so the lookup finds nothing even though note 1 exists.
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), 7, 1), nullptr);
}

TEST_F(KwpNotesTest, FootnoteBeforeExistingNotesRenumbersThem) {
  KwpPage* page = addPage();
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(1440, 1440, 10466, 15398));
  KwpLine* ref = line("#0A#1B#2");
  body->linkedText()->append(ref);
  // Notes 1 and 2 for the references at 2 and 4, then a new one at 0.
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 2, noteText({{1, "@1 one"}})), 1);
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, noteText({{1, "@1 two"}, {1, "two more"}})), 2);
  KwpFrame* area = KwpNotes::noteAreaOf(page, body);
  ASSERT_EQ(flow(area), (std::vector<std::string>{"1:@1 one", "2:@1 two", "2:two more"}));
  // Note 2 has two lines, so its last line is "two more", which carries the number 2 but no mark.
  EXPECT_EQ(KwpNotes::noteLastLine(KwpNotes::findNoteLine(doc(), 1, 2))->m_nGroupRef, 2);
  EXPECT_EQ(KwpNotes::insertFootnote(ref, 0, noteText({{1, "@0 new"}})), 1);
  ref->getAt(0)->code = 1;  // the caller numbers the new reference
  EXPECT_EQ(doc()->getFootnoteSettings()->noteCount, 3);
  int32_t running = 0;
  KwpNotes::renumberFootnotes(ref, nullptr, 0, &running, nullptr);
  // The counter comes back as the next free number: references 1, 2 and 3 leave 4.
  EXPECT_EQ(running, 4);
  EXPECT_EQ(dump(ref), "#1A#2B#3");
  EXPECT_EQ(flow(area),
            (std::vector<std::string>{"1:@1 new", "2:@2 one", "3:@3 two", "3:two more"}));
  KwpLine* prev = nullptr;
  // Position 3 is the 'B' in "#1A#2B#3". Two references lie before it, so a note added there would
  // be number 3, and prev receives the first line of note 2.
  EXPECT_EQ(KwpNotes::nextFootnoteNumber(ref, 3, &prev), 3);
  EXPECT_EQ(prev, KwpNotes::findNoteLine(doc(), 1, 2));
}

// A footnote reference in a table cell is numbered in document order with
// the references of the body text around the table.
TEST_F(KwpNotesTest, ReferencesInATableCellAreNumberedInDocumentOrder) {
  KwpPage* page = addPage();
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(1440, 1440, 10466, 15398));
  KwpLine* ref = line("#0AXB#0");  // X: the table's anchor
  body->linkedText()->append(ref);
  // Three notes at once, their references numbered by the walk below.
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 0, noteText({{1, "@1 first"}, {2, "@2 second"}, {3, "@3 third"}})), 1);
  ASSERT_EQ(doc()->getFootnoteSettings()->noteCount, 3);

  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  table->m_rect = KrRect(1440, 3000, 6000, 3600);
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  table->setPage(page, 0);
  KwpFillTable(doc(), table, page, {{KrRect(1440, 3000, 6000, 3600)}});
  KwpFrame* cell = table->table()->firstCell()->m_pFrame;
  ASSERT_NE(cell, nullptr);
  KwpLine* inCell = line("c#0");
  cell->linkedText()->append(inCell);
  // Turns the 'X' into an object character whose code is the table frame's id. This ties the table
  // to a place in the text, between the two body references.
  ref->getAt(2)->set(static_cast<uint16_t>(table->m_nId), 0, kKwpCharObject, 0);
  ref->getAt(0)->code = 1;

  int32_t running = 0;
  KwpNotes::renumberFootnotes(ref, nullptr, 0, &running, nullptr);
  EXPECT_EQ(running, 4);
  // The anchor at 2 lies between the references at 0 and 4, so the cell's reference gets 2 and the
  // one after the table gets 3.
  EXPECT_EQ(dump(inCell), "c#2");
  EXPECT_EQ(ref->getAt(0)->code, 1);
  EXPECT_EQ(ref->getAt(4)->code, 3);
  doc()->m_floatFrames.remove(table);
}

TEST_F(KwpNotesTest, RenumberingWithoutFootnotesChangesNothing) {
  KwpPage* page = addPage();
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(0, 0, 9000, 9000));
  KwpLine* ref = line("x#7y#9");
  body->linkedText()->append(ref);
  int32_t running = 0;
  KwpNotes::renumberFootnotes(ref, nullptr, 0, &running, nullptr);
  // With a note count of zero the walk leaves everything as it is: the counter stays 0 and the
  // codes 7 and 9 stay, although they are out of sequence.
  EXPECT_EQ(running, 0);
  EXPECT_EQ(dump(ref), "x#7y#9");
  // Outside a body frame nothing is inserted.
  KwpFrame* box = makeFrame(kKwpFrameTextBox, {line("#0")});
  // 0 reports that nothing was inserted; real note numbers start at 1.
  EXPECT_EQ(KwpNotes::insertFootnote(KwpFrame::firstLine(box), 0, noteText({{1, "n"}})), 0);
  delete box;
}

TEST_F(KwpNotesTest, EndnotesFollowTheBodyAndRenumber) {
  KwpPage* page = addPage();
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(0, 0, 9000, 9000));
  KwpLine* text = line("a$0b$0c$0");
  body->linkedText()->append(text);
  // Endnotes have no frame of their own but continue the body's flow. Number 0 therefore stands
  // for the last line of body text, after which endnote 1 belongs.
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 0), text);
  ASSERT_EQ(KwpNotes::insertEndnotes(text, 1, 2, noteText({{1, "%1 e1"}, {2, "%2 e2"}})), 1);
  ASSERT_EQ(KwpNotes::insertEndnotes(text, 3, 1, noteText({{1, "%1 e3"}})), 3);
  EXPECT_EQ(doc()->getEndnoteSettings()->noteCount, 3);
  // Endnote 0 is still the last body line.
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 0), text);
  // A run of two before endnote 3: it becomes 3 and 4, the old 3 becomes 5.
  ASSERT_EQ(KwpNotes::insertEndnotes(text, 3, 2, noteText({{1, "%1 n1"}, {2, "%2 n2"}})), 3);
  // Insertion moves the line numbers alone. "e3" goes from 3 to 5 with its mark still reading 1,
  // and the references in the text are still 0.
  EXPECT_EQ(flow(body), (std::vector<std::string>{"0:a$0b$0c$0", "1:%1 e1", "2:%2 e2", "3:%1 n1",
                                                  "4:%2 n2", "5:%1 e3"}));
  // Numbering starts from the last argument, 1. The three references become 1 to 3, and the marks
  // in the notes take the number of their line, so "n1" changes from 1 to 3.
  KwpNotes::renumberEndnotes(text, nullptr, 0, 1);
  EXPECT_EQ(dump(text), "a$1b$2c$3");
  EXPECT_EQ(dump(KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 3)), "%3 n1");
  KwpLine* out = nullptr;
  // One reference lies before position 3, so the next number is 2 and out is the line of endnote
  // 1. Before position 0 there is none, which gives 1 and the last body line.
  EXPECT_EQ(KwpNotes::nextEndnoteNumber(text, 3, &out), 2);
  EXPECT_EQ(out, KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 1));
  EXPECT_EQ(KwpNotes::nextEndnoteNumber(text, 0, &out), 1);
  EXPECT_EQ(out, text);  // endnotes exist: the last body line
}

TEST_F(KwpNotesTest, RoomTakenFromTheBodyFrame) {
  KwpPage* page = addPage();
  page->footerArea()->gap = 100;
  KwpFrame* body = addFrame(page, kKwpFrameBody, KrRect(1440, 1440, 10466, 15000));
  EXPECT_EQ(KwpNotes::headerIntrusion(page, body), 0);
  EXPECT_EQ(KwpNotes::bottomIntrusion(page, body), 0);
  body->linkedText()->append(line("text"));
  KwpFrame* header = addFrame(page, kKwpFrameHeader, KrRect(1440, 700, 10466, 1700));
  KwpFrame* footer = addFrame(page, kKwpFrameFooter, KrRect(1440, 14800, 10466, 15500));
  useSection(page, header, footer);
  // The header's bottom at 1700 reaches 260 below the body's top at 1440.
  EXPECT_EQ(KwpNotes::headerIntrusion(page, body), 260);
  // The footer's gap counts too: 14800 - 100 = 14700, which is 300 above the body's bottom at
  // 15000.
  EXPECT_EQ(KwpNotes::bottomIntrusion(page, body), 15000 - (14800 - 100));
  // A note area of the body takes the place of the footer.
  KwpFrame* area = KwpNotes::createNoteFrame(body, KrRect(1440, 14000, 10466, 14000));
  page->secondRing()->insertByOrder(area, -99999);
  // Top and bottom are both 14000 here. The footer's 300 no longer counts either, since the body
  // now has a note area.
  EXPECT_EQ(KwpNotes::bottomIntrusion(page, body), 0) << "an empty area takes nothing";
  area->m_rect.top = 13000;
  EXPECT_EQ(KwpNotes::bottomIntrusion(page, body),
            15000 - (13000 - doc()->getFootnoteSettings()->noteHead()));
  KrRect r(0, 0, 12000, 16000);
  KwpNotes::clipToHeaderFooter(body, &r);
  // The clipped rectangle stops one unit short of its neighbours: 1700 + 1 below the header and
  // 13000 - 1 above the note area. Neither the footer's gap nor noteHead() enters into it.
  EXPECT_EQ(r.top, 1701);
  EXPECT_EQ(r.bottom, 12999 - 0) << "the highest of note area and footer";
}

TEST_F(KwpNotesTest, NoteAreasSitAboveTheLimit) {
  KwpPage* page = addPage();
  page->footerArea()->gap = 100;
  KwpFrame* a = addFrame(page, kKwpFrameBody, KrRect(0, 0, 4000, 12000));
  KwpFrame* b = addFrame(page, kKwpFrameBody, KrRect(4500, 0, 9000, 14000));
  a->linkedText()->append(line("text"));
  useSection(page, nullptr, addFrame(page, kKwpFrameFooter, KrRect(0, 14500, 9000, 15000)));
  KrRect r;
  KwpNotes::getNoteAreaRect(b, &r);
  // The footer's limit is 14500 - 100 = 14400, but the body ends higher, at 14000, and the higher
  // of the two wins.
  EXPECT_EQ(r.bottom, 14000 - 0) << "above the footer less its gap: 14400";
  KwpNotes::getNoteAreaRect(a, &r);
  EXPECT_EQ(r.bottom, 12000);
  EXPECT_EQ(r.top, 11800);
  KwpFrame* na = KwpNotes::createNoteFrame(a, KrRect(0, 5000, 4000, 5600));
  KwpFrame* nb = KwpNotes::createNoteFrame(b, KrRect(4500, 1000, 9000, 1300));
  page->secondRing()->insertByOrder(na, -99999);
  page->secondRing()->insertByOrder(nb, -99999);
  EXPECT_EQ(KwpNotes::nextNoteFrame(a), nb);
  EXPECT_EQ(KwpNotes::prevNoteFrame(b), na);
  EXPECT_EQ(KwpNotes::prevNoteFrame(a), nullptr);
  // The limit is carried from one area to the next. The first becomes min(13000, 12000) = 12000,
  // and its height of 600 puts the top at 11400. The second then starts from 12000 instead of
  // 13000, and its height of 300 gives 11700.
  KwpNotes::placeNoteFrames(page, 13000);
  EXPECT_EQ(na->m_rect.bottom, 12000);
  EXPECT_EQ(na->m_rect.top, 11400);  // its height kept
  EXPECT_EQ(nb->m_rect.bottom, 12000) << "the first body's bottom became the limit";
  EXPECT_EQ(nb->m_rect.top, 11700);
}

TEST_F(KwpNotesTest, MarkVisibilityFollowsTheMarkSwitch) {
  KwpLine* l = line("#1@1$1%1x");
  // Both flags are expected results of isMarkShown(): `hidden` with the mark switch at its
  // default, `shown` with it set to 1. References (0 and 2) are shown either way, number marks (1
  // and 3) need the switch, and the plain 'x' at 4 is never a shown mark.
  struct Case {
    int index;
    bool hidden, shown;
  } cases[] = {
      {0, true, true}, {1, false, true}, {2, true, true}, {3, false, true}, {4, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(KwpNotes::isMarkShown(doc(), l->getAt(c.index)), c.hidden) << c.index;
  }
  doc()->getFootnoteSettings()->markSwitch = 1;
  doc()->getEndnoteSettings()->markSwitch = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(KwpNotes::isMarkShown(doc(), l->getAt(c.index)), c.shown) << c.index;
  }
  EXPECT_FALSE(KwpNotes::isMarkShown(nullptr, l->getAt(1)));
  delete l;
}

TEST_F(KwpNotesTest, SettingsResetWithTheDocument) {
  KwpNoteSettings* f = doc()->getFootnoteSettings();
  KwpNoteSettings* e = doc()->getEndnoteSettings();
  f->noteCount = 5;
  f->startNumber = 3;
  f->prefix = "[";
  e->suffix = "]";
  doc()->m_extras.lastPlacedNote = 7;
  doc()->clear(false);
  // The pointers fetched before clear() are used again here, so the settings have to be reset in
  // place, not replaced by new objects.
  for (KwpNoteSettings* s : {f, e}) {
    EXPECT_EQ(s->startNumber, 1);
    EXPECT_EQ(s->noteCount, 0);
    EXPECT_EQ(s->separatorLength, 2835);
    EXPECT_EQ(s->separatorSwitch, 1);
    EXPECT_TRUE(s->prefix.isEmpty());
  }
  // The default suffix is the one checked setting in which footnotes and endnotes differ, so it
  // stays outside the loop.
  EXPECT_TRUE(f->suffix == ")");
  EXPECT_TRUE(e->suffix == ">");
  EXPECT_EQ(doc()->m_extras.lastPlacedNote, 0);
  EXPECT_EQ(doc()->m_extras.linkId, 0);
  EXPECT_EQ(KwpNotes::footnoteSettings(nullptr), nullptr);
}

TEST_F(KwpNotesTest, FirstReferencedNoteAndTheLastPlacedLine) {
  KwpPage* page = addPage();
  KwpFrame* a = addFrame(page, kKwpFrameBody, KrRect(0, 0, 4000, 9000));
  KwpFrame* b = addFrame(page, kKwpFrameBody, KrRect(4500, 0, 9000, 9000));
  a->linkedText()->append(line("plain"));
  b->linkedText()->append(line("x#4"));
  EXPECT_EQ(KwpNotes::firstReferencedNote(doc(), a, nullptr), 0) << "no footnotes yet";
  // Set by hand, as no note is inserted. With a count of 0 the search gives 0 whatever the text
  // refers to.
  doc()->getFootnoteSettings()->noteCount = 4;
  EXPECT_EQ(KwpNotes::firstReferencedNote(doc(), a, nullptr), 0);
  // The search by page goes on from frame a, which has no reference, to frame b and finds its
  // reference to note 4.
  EXPECT_EQ(KwpNotes::firstReferencedNoteOnPage(doc(), page, a, nullptr), 4);

  KwpFrame* area = makeFrame(kKwpFrameNotes, {line("n1", 1), line("n2", 2), line("n3", 3)});
  KwpLine* l1 = KwpFrame::firstLine(area);
  KwpLine* l2 = l1->nextInFlow();
  l1->m_nTop = 100;
  l2->m_nTop = 400;
  // This top makes the third line count as not laid out, so a search up to note 3 falls back to
  // the line of note 2.
  l2->nextInFlow()->m_nTop = -9999;
  EXPECT_EQ(KwpNotes::lastLaidOutLine(area, 3), l2);
  EXPECT_EQ(KwpNotes::lastLaidOutLine(area, 1), l1);
  EXPECT_EQ(KwpNotes::lastLaidOutLine(area, 0), nullptr);
  delete area;
}

TEST_F(KwpNotesTest, SeparatorDrawsAboveTheNoteArea) {
  doc()->m_viewport.dpiX = doc()->m_viewport.dpiY = 1440;
  doc()->m_viewport.zoom = 10000;
  KwpNoteSettings* s = doc()->getFootnoteSettings();
  s->separatorGap = 100;
  s->separatorThickness = 20;
  s->separatorLength = 3000;
  KwpFrame* area = makeFrame(kKwpFrameNotes);
  area->m_rect = KrRect(1000, 5000, 9000, 6000);
  RecordingPainter painter;
  KrPen pen(0, 1, 0);
  painter.selectPen(&pen);
  KwpNotes::drawSeparator(nullptr, &painter, &doc()->m_viewport, area, 0);
  KrViewport vp = doc()->m_viewport;
  // The line runs through the middle of its thickness: 100 of gap plus half of 20 puts it 110
  // above the area's top, at 4890. It starts at the area's left edge, 1000, and its length of 3000
  // ends it at 4000, well before the right edge at 9000.
  KrRect r(1000, 5000 - 110, 4000, 5000 - 110);
  vp.rectToDevice(&r, true);
  ASSERT_EQ(painter.calls.size(), 1u);
  char expected[64];
  std::snprintf(expected, sizeof(expected), "line %d,%d,%d,%d", r.left, r.top, r.right, r.top);
  EXPECT_EQ(painter.calls[0], expected);
  s->separatorSwitch = 0;
  KwpNotes::drawSeparator(nullptr, &painter, &doc()->m_viewport, area, 0);
  // The count is still 1 because nothing is drawn with the separator switch at 0.
  EXPECT_EQ(painter.calls.size(), 1u);
  delete area;
}

}  // namespace
