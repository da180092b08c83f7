/*
 * Numbers, stores and places footnotes and endnotes. A note is a run of lines sharing one
 * m_nGroupRef, and a reference is a mark character holding that number. Footnote lines stand in
 * note frames of a page's second ring, tied to their body frames by ids; endnote lines follow the
 * body text, whose lines carry 0. Inserting a run raises the numbers of later notes, links the
 * lines in and adds to the settings' noteCount. The renumbering walks then bring the marks in step
 * and stop at noteCount, so the count must be right first. The remaining functions measure, move
 * and draw the areas.
 */
#include "kwp/layout/KwpNotes.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHeaderFooterArea.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpNotes {

namespace {

// The m_nTop value that lastLaidOutLine reads as "this line has no place".
constexpr int32_t kNotPlaced = -9999;
// Tables inside tables inside ... are walked this deep at most.
constexpr int32_t kMaxDepth = 16;
// Line selectors of the reference summary bits.
constexpr int32_t kFootnoteRefLine = 3;
constexpr int32_t kEndnoteRefLine = 4;
// The least room above a note area in documents laid out by Word's rules:
// 0.1 cm above and below a rule of half a point.
constexpr int32_t kWordSeparatorRoom = 124;

// The result can still be null when there is no current document either, so callers test it or
// pass it to something that does.
KwpDoc* docOf(const KwpLine* line) {
  KwpDoc* doc = line != nullptr ? line->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

// Reached through the page: a frame that stands on no page gets the current document.
KwpDoc* docOfFrame(KwpFrame* frame) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  KwpDoc* doc = page != nullptr ? page->getDoc() : nullptr;
  return doc != nullptr ? doc : KwpDoc::current();
}

// References and the marks inside notes share one character kind; the flags, compared as a whole,
// tell the four uses apart.
bool isMark(const KwpChar* c, uint8_t flags) {
  return c->getKind() == kKwpCharMark && c->getFlags() == flags;
}

int32_t footerGap(KwpPage* page) {
  return page != nullptr && page->footerArea() != nullptr ? page->footerArea()->gap : 0;
}

// Footer limits and the restacking of note areas apply only to such pages. The page must not be
// null.
bool singleColumn(KwpPage* page) {
  KwpPageProps* props = page->getPageProps();
  return props->bandCount() <= 1 && props->columnCount[0] <= 1;
}

// The margins are stored in the order left, top, right, bottom. A left edge of 100 with a left
// margin of 20 gives an outer left of 80.
void outerRect(const KwpFrame* f, KrRect* out) {
  *out = f->m_rect;
  out->left -= f->m_outerMargins[0];
  out->top -= f->m_outerMargins[1];
  out->right += f->m_outerMargins[2];
  out->bottom += f->m_outerMargins[3];
}

// Moves every line of `from` whose note number is at most `limit` into
// `to`, in order (the lines come first in a run).
void takeLeadingNotes(KwpLinkedText* from, KwpLinkedText* to, int32_t limit) {
  // The head of the list is read again after each unlink, because the unlinked line no longer
  // leads to the rest of `from`. The first number above the limit ends the run.
  for (KwpLine* l = from->first(); l != nullptr && l->m_nGroupRef <= limit; l = from->first()) {
    from->unlink(l);
    to->append(l);
  }
}

// Meant for lists that hold note lines alone: a line numbered 0 would be shifted too, unlike in
// shiftLaterNotes.
void shiftNumbers(KwpLinkedText* lines, int32_t delta) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) l->m_nGroupRef += delta;
}

// Raises the number of every note line from `from` on, along the flow.
void shiftLaterNotes(KwpLine* from, int32_t delta) {
  for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) {
    // 0 marks body text and must stay 0, or the walks could no longer tell the body from the
    // notes.
    if (l->m_nGroupRef != 0) l->m_nGroupRef += delta;
  }
}

// Id 0 means "no link". The type is checked because the ring also holds headers and footers.
KwpFrame* noteAreaInRing(KwpPage* page, int32_t id) {
  if (page == nullptr || id == 0 || page->secondRing() == nullptr) return nullptr;
  KwpFrame* f = page->secondRing()->findById(id);
  return f != nullptr && f->m_nType == kKwpFrameNotes ? f : nullptr;
}

// A new note area for the body frame, linked into its page's second ring
// after the area of the nearest earlier frame that has one (else at the
// end), with an empty text.
KwpFrame* addNoteArea(KwpFrame* body) {
  KwpPage* page = body->getPage();
  if (page == nullptr || page->secondRing() == nullptr) return nullptr;
  KrRect rect;
  getNoteAreaRect(body, &rect);
  KwpFrame* area = createNoteFrame(body, rect);
  if (area == nullptr) return nullptr;
  KwpFrameList* ring = page->secondRing();
  // Keeps the areas in the order of their body frames. The search starts at the frame before
  // `body`, so the link createNoteFrame has just set on `body` itself does not disturb it.
  if (KwpFrame* before = prevNoteFrame(body)) {
    ring->insertAfter(before, area);
  } else {
    ring->insertByOrder(area, -99999);
  }
  KwpLayout::rebuildWrapList(page);
  return area;
}

// The last line of the footnote flow when it is note `number`'s, else null.
KwpLine* endOfFootnotes(KwpDoc* doc, int32_t number) {
  // Pages are tried from the back, and the first one that has a note area decides: if its last
  // line does not qualify, earlier pages are not tried and the caller falls back to the slower
  // search.
  KwpPageArray* pages = &doc->m_pages;
  for (int32_t n = pages->getCount(); n >= 1; --n) {
    KwpPage* page = pages->getAt(n);
    KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
    if (ring == nullptr) continue;
    KwpFrame* last = nullptr;
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      if (f->m_nType == kKwpFrameNotes) last = f;
    }
    if (last == nullptr) continue;
    KwpLine* l = KwpFrame::lastLine(last);
    // The line must both end the flow and carry the number; a line with a successor is not the
    // end, even when the number fits.
    return l != nullptr && l->nextInFlow() == nullptr && l->m_nGroupRef == number ? l : nullptr;
  }
  return nullptr;
}

// Puts a run of k footnote lines numbered m.. in place for a reference in
// the body frame.
int32_t placeFootnoteRun(KwpDoc* doc, KwpFrame* body, int32_t m, KwpLinkedText* run, int32_t k) {
  KwpNoteSettings* s = doc->getFootnoteSettings();
  // The number is in use: the run goes in front of the note that has it, and that note and the
  // later ones move up by k. With 5 notes, m = 3 and k = 2, the old 3 to 5 become 5 to 7, the run
  // keeps 3 and 4, and noteCount becomes 7.
  if (m <= s->noteCount) {
    KwpLine* at = findNoteLine(doc, kFootnote, m);
    if (at != nullptr && at->m_pOwner != nullptr) {
      shiftLaterNotes(at, k);
      at->m_pOwner->moveAllBefore(at, run);
      s->noteCount += k;
      return m;
    }
  }
  KwpPage* page = body->getPage();
  // No later note has to give way, so the run goes into the area of the body frame that holds the
  // reference.
  KwpFrame* area = noteAreaOf(page, body);
  if (area != nullptr && area->linkedText() != nullptr) {
    // A note after the last one (a reader placing its notes in order) goes
    // after the end of the note flow, found from the last page: the walk
    // from the first note to the last, note after note, made a long
    // report's notes cost the square of their number.
    KwpLine* prev = m > 1 && m - 1 == s->noteCount ? endOfFootnotes(doc, m - 1) : nullptr;
    // The general way to the end of note m - 1; when that note is not found the result stays null
    // and the run goes to the end of the area.
    if (prev == nullptr && m > 1) prev = noteLastLine(findNoteLine(doc, kFootnote, m - 1));
    // The previous note may end in the text of another frame's area. The run must stay with its
    // own body frame, so then it is appended here instead.
    if (prev != nullptr && prev->m_pOwner == area->linkedText()) {
      area->linkedText()->moveAllAfter(prev, run);
    } else {
      area->linkedText()->moveAllToEnd(run);
    }
  } else {
    area = addNoteArea(body);
    // On this way out the run still holds its lines and noteCount is unchanged, which lets
    // insertFootnotes hand the lines back.
    if (area == nullptr || area->linkedText() == nullptr) return 0;
    area->linkedText()->moveAllToEnd(run);
  }
  // Raised once the lines are linked in, so the count never runs ahead of the notes on a failed
  // insertion.
  s->noteCount += k;
  return m;
}

// A line in a frame of another type, such as a table cell, gives null, and the insert functions
// then answer 0.
KwpFrame* bodyFrameOf(KwpLine* line) {
  KwpFrame* f = line != nullptr ? line->ownerFrame() : nullptr;
  return f != nullptr && f->m_nType == kKwpFrameBody ? f : nullptr;
}

// The footnote walk of one flow; answers false once the running number
// passed the count (the walk is over).
bool walkFootnotes(KwpDoc* doc, KwpLine* start, KwpLine* end, int32_t index, int32_t* running,
                   int32_t* extra, int32_t depth, bool* reachedEnd) {
  const int32_t count = doc->getFootnoteSettings()->noteCount;
  // The start index holds for the first line alone; the lines after it are read from their first
  // character.
  for (KwpLine* l = start; l != nullptr; l = l->nextInFlow(), index = 0) {
    for (int32_t i = index < 0 ? 0 : index; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (isMark(c, kFootnoteRef)) {
        // A running number of 0 means the caller gave no start: the first reference met supplies
        // it with its own code.
        if (*running == 0) *running = c->code;
        // The note is looked up by the running number, not by the reference's old code. The note
        // lines must therefore already be numbered in order; the call then only brings the marks
        // inside the note in step.
        if (KwpLine* first = findNoteLine(doc, kFootnote, *running)) {
          setNoteNumber(kFootnoteMark, *running, first);
        }
        c->code = static_cast<uint16_t>(*running);
        ++*running;
        // With a count of 3, the third reference raises the number to 4 and ends the walk. The
        // false passes up through the enclosing tables, so nothing behind them is touched either.
        if (*running > count) return false;
      } else if (c->getKind() == kKwpCharObject && depth < kMaxDepth) {
        // An object character's code is the id of its frame. References in a table's cells count
        // at the place where the table is anchored, before the characters behind it.
        KwpFrame* f = doc->findFrameById(c->code);
        KwpFrame* owner = l->ownerFrame();
        bool nested = owner != nullptr && owner->m_nType == kKwpFrameCell;
        // An inline table that itself stands in a cell is not entered.
        if (f != nullptr && f->m_nType == kKwpFrameTable && !(nested && f->isInline()) &&
            f->table() != nullptr) {
          for (KwpCell* cell = f->table()->firstCell(); cell != nullptr;
               cell = cell->nextCell(true)) {
            KwpLine* first =
                cell->m_pFrame != nullptr ? KwpFrame::firstLine(cell->m_pFrame) : nullptr;
            if (first == nullptr) continue;
            // Whether a cell's text came to its end does not matter to the outer walk, so this
            // flag is dropped.
            bool inner = false;
            if (!walkFootnotes(doc, first, nullptr, 0, running, extra, depth + 1, &inner)) {
              return false;
            }
          }
        }
      }
    }
    // Tested after the line was read, so the end line is included. With a null end the flow runs
    // out and *reachedEnd stays as the caller set it.
    if (l == end) {
      *reachedEnd = true;
      return true;
    }
  }
  return true;
}

}  // namespace

namespace {

// Depth 0 is the body line itself, whose own marks the caller counts.
void tableReferencesOf(KwpDoc* doc, KwpLine* line, int32_t depth, int32_t* first, int32_t* last) {
  for (int32_t i = 0; i < line->getCount(); ++i) {
    KwpChar* c = line->getAt(i);
    if (depth > 0 && isMark(c, kFootnoteRef)) {
      // The first code found stays, while the last is overwritten by each later one. Cells are
      // read in table order and nested tables at their anchor.
      if (*first == 0) *first = c->code;
      *last = c->code;
      continue;
    }
    // The depth limit also ends the recursion should a table lead back to itself.
    if (c->getKind() != kKwpCharObject || depth >= kMaxDepth) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || f->m_nType != kKwpFrameTable || f->table() == nullptr) continue;
    for (KwpCell* cell = f->table()->firstCell(); cell != nullptr; cell = cell->nextCell(true)) {
      KwpFrame* cf = cell->m_pFrame;
      KwpLinkedText* text = cf != nullptr ? cf->linkedText() : nullptr;
      if (text == nullptr) continue;
      for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
        // A cell's text can hold lines that another frame owns; those are not counted for this
        // cell.
        if (l->ownerFrame() == cf) tableReferencesOf(doc, l, depth + 1, first, last);
      }
    }
  }
}

}  // namespace

// Gives the first and last footnote numbers referenced in tables anchored in the line. Cells that
// refer to 4, 5 and 7 give 4 and 7; 0 and 0 mean none. Both outputs must be non-null, since they
// are cleared before any check.
void tableReferences(KwpDoc* doc, KwpLine* line, int32_t* first, int32_t* last) {
  *first = *last = 0;
  if (doc == nullptr || line == nullptr || doc->getFootnoteSettings()->noteCount == 0) return;
  tableReferencesOf(doc, line, 0, first, last);
}

KwpNoteSettings* footnoteSettings(KwpDoc* doc) {
  return doc != nullptr ? doc->getFootnoteSettings() : nullptr;
}

KwpNoteSettings* endnoteSettings(KwpDoc* doc) {
  return doc != nullptr ? doc->getEndnoteSettings() : nullptr;
}

// One field serves both directions: a body frame keeps the id of its note area there, and a note
// area the id of its body frame. 0 means no partner.
int32_t noteLink(const KwpFrame* frame) { return frame != nullptr ? frame->m_nWordA : 0; }

void setNoteLink(KwpFrame* frame, int32_t id) {
  if (frame != nullptr) frame->m_nWordA = id;
}

// A null page stands for the body frame's own page.
KwpFrame* noteAreaOf(KwpPage* page, const KwpFrame* bodyFrame) {
  if (bodyFrame == nullptr) return nullptr;
  if (page == nullptr) page = const_cast<KwpFrame*>(bodyFrame)->getPage();
  KwpFrame* area = noteAreaInRing(page, noteLink(bodyFrame));
  // Both links must agree. An area that names another body frame, or a link whose area has left
  // the ring, counts as no area.
  return area != nullptr && noteLink(area) == bodyFrame->m_nId ? area : nullptr;
}

// Answers the first line of the note, or null. Footnotes are searched forward from the first note
// area, endnotes backward from the document's last line.
KwpLine* findNoteLine(KwpDoc* doc, int32_t kind, int32_t number) {
  if (doc == nullptr) return nullptr;
  if (kind == kFootnote) {
    KwpPageArray* pages = &doc->m_pages;
    for (int32_t n = 1; n <= pages->getCount(); ++n) {
      KwpPage* page = pages->getAt(n);
      KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
      if (ring == nullptr) continue;
      for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
        if (f->m_nType != kKwpFrameNotes) continue;
        // The areas of the following pages continue this one's flow.
        for (KwpLine* l = KwpFrame::firstLine(f); l != nullptr; l = l->nextInFlow()) {
          if (l->m_nGroupRef == number) return l;
        }
        // The first note area starts the footnote flow, so a walk that ran from there to the end
        // has seen the later areas too.
        return nullptr;
      }
    }
    return nullptr;
  }
  if (kind != kEndnote) return nullptr;
  for (KwpLine* l = doc->getLastBodyLine(); l != nullptr; l = l->prevInFlow()) {
    // Number 0 asks for the last body line, the one that stands before the endnotes.
    if (number == 0) {
      if (l->m_nGroupRef == 0) return l;
      continue;
    }
    // Coming from the back, the walk meets the note's last line first, so it has to go on to the
    // first one.
    if (l->m_nGroupRef == number) return noteFirstLine(l);
  }
  return nullptr;
}

// Follows the flow rather than the list, so a note that began in an earlier area is traced back to
// its start there.
KwpLine* noteFirstLine(KwpLine* line) {
  if (line == nullptr) return nullptr;
  for (KwpLine* p = line->prevInFlow(); p != nullptr && p->m_nGroupRef == line->m_nGroupRef;
       p = p->prevInFlow()) {
    line = p;
  }
  return line;
}

// The counterpart of noteFirstLine, also across areas: for a note that runs on to the next page it
// answers a line there.
KwpLine* noteLastLine(KwpLine* line) {
  if (line == nullptr) return nullptr;
  for (KwpLine* n = line->nextInFlow(); n != nullptr && n->m_nGroupRef == line->m_nGroupRef;
       n = n->nextInFlow()) {
    line = n;
  }
  return line;
}

namespace {

// The code of the nearest reference of the flags before the position, 0
// when none.
int32_t previousReference(KwpLine* line, int32_t index, uint8_t flags) {
  for (KwpLine* l = line; l != nullptr; l = l->prevInFlow()) {
    // The position itself is excluded, so a reference standing at `index` does not count as its
    // own predecessor. An index past the end is brought back to the last character.
    int32_t i = l == line ? index - 1 : l->getCount() - 1;
    if (i >= l->getCount()) i = l->getCount() - 1;
    for (; i >= 0; --i) {
      if (isMark(l->getAt(i), flags)) return l->getAt(i)->code;
    }
  }
  return 0;
}

// The last body line: back from the document's last line over note lines.
KwpLine* lastBodyLine(KwpDoc* doc) {
  KwpLine* l = doc->getLastBodyLine();
  while (l != nullptr && l->m_nGroupRef != 0) l = l->prevInFlow();
  return l;
}

}  // namespace

// A nearest earlier reference with code 4 gives 5, and *outPrevNote the first line of note 4.
// Without an earlier reference the answer is 1 and *outPrevNote is null.
int32_t nextFootnoteNumber(KwpLine* line, int32_t index, KwpLine** outPrevNote) {
  if (outPrevNote != nullptr) *outPrevNote = nullptr;
  int32_t code = previousReference(line, index, kFootnoteRef);
  if (code == 0) return 1;
  if (outPrevNote != nullptr) *outPrevNote = findNoteLine(docOf(line), kFootnote, code);
  return code + 1;
}

// *outLine is the line the new note goes behind: the last line of the previous endnote or, when
// this one becomes the first, the last body line.
int32_t nextEndnoteNumber(KwpLine* line, int32_t index, KwpLine** outLine) {
  KwpDoc* doc = docOf(line);
  if (outLine != nullptr) *outLine = nullptr;
  if (doc == nullptr) return 1;
  int32_t code = previousReference(line, index, kEndnoteRef);
  if (code != 0) {
    if (outLine != nullptr) *outLine = noteLastLine(findNoteLine(doc, kEndnote, code));
    return code + 1;
  }
  // Without endnotes the document's last line is already a body line, and no walk back over notes
  // is needed.
  if (outLine != nullptr) {
    *outLine =
        doc->getEndnoteSettings()->noteCount > 0 ? lastBodyLine(doc) : doc->getLastBodyLine();
  }
  return 1;
}

// Expects the lines numbered from 1, so the last line's number is also the count of notes. Answers
// the first number given, or 0 when nothing was placed.
int32_t insertFootnote(KwpLine* refLine, int32_t refIndex, KwpLinkedText* lines) {
  KwpFrame* body = bodyFrameOf(refLine);
  KwpDoc* doc = docOf(refLine);
  if (body == nullptr || doc == nullptr || lines == nullptr || lines->last() == nullptr) return 0;
  int32_t k = lines->last()->m_nGroupRef;
  if (k < 1) return 0;
  int32_t m = 1;
  // In a document without footnotes the number is 1, and the search back for a reference is
  // spared.
  if (doc->getFootnoteSettings()->noteCount > 0) {
    m = nextFootnoteNumber(refLine, refIndex, nullptr);
    // Two notes numbered 1 and 2, inserted behind reference 3, get m = 4 and are shifted by 3 to 4
    // and 5.
    if (m > 1) shiftNumbers(lines, m - 1);
  }
  return placeFootnoteRun(doc, body, m, lines, k);
}

// Takes the first `count` notes off a longer list and leaves the others ready for the next call.
// For a list of 1 to 5 with first = 4 and count = 2, notes 1 and 2 go in as 4 and 5.
int32_t insertFootnotes(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines) {
  KwpFrame* body = bodyFrameOf(refLine);
  KwpDoc* doc = docOf(refLine);
  if (body == nullptr || doc == nullptr || lines == nullptr || count < 1 || first < 1) return 0;
  KwpLinkedText run;
  takeLeadingNotes(lines, &run, count);
  if (run.first() == nullptr) return 0;
  shiftNumbers(&run, first - 1);
  // The notes left behind start at 1 again: in the example 3 to 5 become 1 to 3. The next call
  // relies on this, since it takes numbers up to its own count.
  shiftNumbers(lines, -count);
  int32_t m = placeFootnoteRun(doc, body, first, &run, count);
  // Lines that found no place go back to the caller.
  if (run.first() != nullptr) lines->moveAllToFront(&run);
  return m;
}

// Links the whole list in and lays nothing out; that is left to the caller or to
// insertEndnotesLaidOut.
int32_t insertEndnotes(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines) {
  KwpDoc* doc = docOf(refLine);
  if (bodyFrameOf(refLine) == nullptr || doc == nullptr || lines == nullptr || count < 1 ||
      first < 1 || lines->first() == nullptr) {
    return 0;
  }
  KwpNoteSettings* s = doc->getEndnoteSettings();
  if (s->noteCount > 0) shiftNumbers(lines, first - 1);
  // A number right after the last one is an append. Skipping the search then avoids a walk back
  // through the whole flow that could find nothing.
  KwpLine* at =
      s->noteCount > 0 && first != s->noteCount + 1 ? findNoteLine(doc, kEndnote, first) : nullptr;
  if (at != nullptr && at->m_pOwner != nullptr) {
    shiftLaterNotes(at, count);
    at->m_pOwner->moveAllBefore(at, lines);
  } else {
    // The endnotes end the body flow, so behind the document's last line is behind the last note,
    // or behind the body when there are no notes yet.
    KwpLine* last = doc->getLastBodyLine();
    if (last == nullptr || last->m_pOwner == nullptr) return 0;
    last->m_pOwner->moveAllAfter(last, lines);
  }
  s->noteCount += count;
  return first;
}

int32_t insertEndnotesLaidOut(KwpLine* refLine, int32_t first, int32_t count, KwpLinkedText* lines) {
  const int32_t at = insertEndnotes(refLine, first, count, lines);
  KwpDoc* doc = docOf(refLine);
  // The lines have left the caller's list by now, so the start of the run is found again by its
  // number.
  KwpLine* from = at != 0 && doc != nullptr ? findNoteLine(doc, kEndnote, at) : nullptr;
  if (from == nullptr) return at;
  // The later endnotes are included: they have moved down and may carry new numbers.
  for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, true);
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  // The environment is shared, so the former value is put back after the layout instead of a fixed
  // one.
  const uint8_t extent = env.extentUpdate;
  env.extentUpdate = 1;
  KwpLayout::relayoutFrom(doc, from);
  env.extentUpdate = extent;
  return at;
}

// Like insertEndnotesLaidOut, but takes the first number from the position in the line and the
// count from the last line's number. Answers the first number, or 0 when nothing was inserted.
int32_t insertEndnoteAt(KwpLine* line, int32_t position, KwpLinkedText* lines) {
  KwpDoc* doc = docOf(line);
  if (bodyFrameOf(line) == nullptr || doc == nullptr || lines == nullptr ||
      lines->last() == nullptr) {
    return 0;
  }
  const int32_t k = lines->last()->m_nGroupRef;
  if (k < 1) return 0;
  int32_t first = nextEndnoteNumber(line, position, nullptr);
  if (first > 1) shiftNumbers(lines, first - 1);
  KwpNoteSettings* s = doc->getEndnoteSettings();
  // Kept before the lines leave the list, because the layout below starts from this line.
  KwpLine* runFirst = lines->first();
  KwpLine* at =
      s->noteCount > 0 && first <= s->noteCount ? findNoteLine(doc, kEndnote, first) : nullptr;
  if (at != nullptr && at->m_pOwner != nullptr) {
    shiftLaterNotes(at, k);
    // The later notes change both number and place, so they wait for layout as well. An appended
    // run has none behind it.
    for (KwpLine* l = at; l != nullptr; l = l->nextInFlow()) KwpLineState::setPending(l, true);
    at->m_pOwner->moveAllBefore(at, lines);
  } else {
    KwpLine* last = doc->getLastBodyLine();
    if (last == nullptr || last->m_pOwner == nullptr) return 0;
    last->m_pOwner->moveAllAfter(last, lines);
  }
  s->noteCount += k;
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  uint8_t extent = env.extentUpdate;
  env.extentUpdate = 1;
  KwpLayout::relayoutFrom(doc, runFirst);
  env.extentUpdate = extent;
  // Cut to 16 bits, the width in which numbers are written into the marks.
  return static_cast<uint16_t>(first);
}

// Unlinks the named notes, closes the gaps in the numbering and hands the lines over numbered from
// 1. Asking for 5, 2 and 5 takes notes 2 and 5; they arrive as 1 and 2, and the old note 6 becomes
// 4. The reference marks in the body keep their codes. Answers how many notes were taken.
int32_t takeNotesOut(KwpDoc* doc, int32_t kind, const int32_t* numbers, int32_t count, KwpLinkedText* out) {
  if (doc == nullptr || numbers == nullptr || count <= 0 || (kind != kFootnote && kind != kEndnote)) return 0;
  // Sorted and without duplicates, so a number given twice cannot take a second note that has
  // moved up into its place.
  std::vector<int32_t> wanted(numbers, numbers + count);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  KwpNoteSettings* s = kind == kFootnote ? doc->getFootnoteSettings() : doc->getEndnoteSettings();
  // From the last note back, so the numbers still to find stay as they are.
  std::vector<KwpLinkedText> taken(wanted.size());
  int32_t done = 0;
  for (size_t k = wanted.size(); k-- > 0;) {
    const int32_t number = wanted[k];
    if (number <= 0) continue;
    KwpLine* first = findNoteLine(doc, kind, number);
    if (first == nullptr || first->m_nGroupRef != number) continue;
    KwpLine* last = noteLastLine(first);
    // Read before the unlinking, as the note's lines no longer lead to what follows once they are
    // out.
    KwpLine* after = last->nextInFlow();
    for (KwpLine* l = first; l != nullptr;) {
      KwpLine* next = l == last ? nullptr : l->nextInFlow();
      if (l->m_pOwner != nullptr) l->m_pOwner->unlink(l);
      KwpLineState::setPending(l, true);
      taken[k].append(l);
      l = next;
    }
    for (KwpLine* l = after; l != nullptr; l = l->nextInFlow()) {
      if (l->m_nGroupRef > number) {
        --l->m_nGroupRef;
        KwpLineState::setPending(l, true);
      }
    }
    if (s->noteCount > 0) --s->noteCount;
    ++done;
  }
  int32_t at = 0;
  for (KwpLinkedText& t : taken) {
    if (t.first() == nullptr) continue;
    // Counts the notes actually found, so a number that had no note leaves no gap.
    ++at;
    for (KwpLine* l = t.first(); l != nullptr; l = t.nextInList(l)) l->m_nGroupRef = at;
    if (out != nullptr) out->moveAllToEnd(&t);
  }
  return done;
}

void setNoteNumber(uint8_t markFlags, int32_t number, KwpLine* firstLine) {
  if (firstLine == nullptr || firstLine->m_nGroupRef == 0) return;
  // Remembered because the loop overwrites the first line's number at once; the end of the note is
  // recognised by the old one.
  const int32_t old = firstLine->m_nGroupRef;
  for (KwpLine* l = firstLine; l != nullptr && l->m_nGroupRef == old; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (isMark(l->getAt(i), markFlags)) l->getAt(i)->code = static_cast<uint16_t>(number);
    }
    l->m_nGroupRef = number;
  }
}

// Walks from the start position and leaves in *runningNumber the next number to give. A value of 0
// on entry takes the number from the first reference met.
void renumberFootnotes(KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                       int32_t* runningNumber, int32_t* extra) {
  KwpDoc* doc = docOf(startLine);
  if (doc == nullptr || startLine == nullptr || runningNumber == nullptr) return;
  const int32_t count = doc->getFootnoteSettings()->noteCount;
  if (count == 0 || *runningNumber > count) return;
  bool reachedEnd = false;
  if (!walkFootnotes(doc, startLine, endLine, startIndex, runningNumber, extra, 0, &reachedEnd)) {
    return;
  }
  KwpFrame* frame = startLine->ownerFrame();
  // The text of a cell or box ended before the end line was met, so the numbering goes on behind
  // the place where that frame is anchored.
  if (!reachedEnd && frame != nullptr &&
      (frame->m_nType == kKwpFrameCell || frame->m_nType == kKwpFrameTextBox)) {
    renumberAfterFrame(doc, frame, kFootnote, runningNumber, extra);
  }
}

// Carries the footnote numbering outward: the remaining cells of the table, then the text behind
// the table's or box's anchor, and so on until the body has been walked.
void renumberAfterFrame(KwpDoc* doc, KwpFrame* frame, int32_t kind, int32_t* runningNumber,
                        int32_t* extra) {
  if (doc == nullptr || frame == nullptr || runningNumber == nullptr || kind != kFootnote) return;
  // Out of nested cells and boxes, one anchor at a time.
  for (int32_t depth = 0; frame != nullptr && depth < kMaxDepth; ++depth) {
    const int32_t count = doc->getFootnoteSettings()->noteCount;
    KwpFrame* anchored = frame;
    if (frame->m_nType == kKwpFrameCell) {
      KwpCell* cell = frame->m_pCell;
      if (cell == nullptr) return;
      for (KwpCell* c = cell->nextCell(true); c != nullptr; c = c->nextCell(true)) {
        KwpLine* first = c->m_pFrame != nullptr ? KwpFrame::firstLine(c->m_pFrame) : nullptr;
        if (first == nullptr) continue;
        bool inner = false;
        if (!walkFootnotes(doc, first, nullptr, 0, runningNumber, extra, 1, &inner)) return;
      }
      anchored = cell->getTableFrame();
    } else if (frame->m_nType != kKwpFrameTextBox) {
      return;
    }
    if (anchored == nullptr || anchored->m_pAnchorLine == nullptr || *runningNumber > count) return;
    KwpLine* line = anchored->m_pAnchorLine;
    bool reachedEnd = false;
    // Starts one past the anchor character, since the table or box itself has been dealt with.
    if (!walkFootnotes(doc, line, nullptr, anchored->m_nAnchorIndex + 1, runningNumber, extra, 1,
                       &reachedEnd)) {
      return;
    }
    frame = line->ownerFrame();
    // That walk already ran through the rest of the body flow. Another kind of frame means one
    // more level to leave.
    if (frame == nullptr || frame->m_nType == kKwpFrameBody) return;
  }
}

void renumberEndnotes(KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                      int32_t firstNumber) {
  KwpDoc* doc = docOf(startLine);
  if (doc == nullptr || startLine == nullptr) return;
  const int32_t count = doc->getEndnoteSettings()->noteCount;
  // A start line inside a note is refused, because the references counted here stand in body
  // lines.
  if (count == 0 || firstNumber > count || startLine->m_nGroupRef != 0) return;
  int32_t running = firstNumber;
  // The first line with a number is where the endnotes begin, and it ends the walk.
  for (KwpLine* l = startLine; l != nullptr && l->m_nGroupRef == 0;
       l = l->nextInFlow(), startIndex = 0) {
    for (int32_t i = startIndex < 0 ? 0 : startIndex; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (!isMark(c, kEndnoteRef)) continue;
      KwpLine* note = findNoteLine(doc, kEndnote, running);
      bool marked = false;
      // Brings the first endnote mark of the note in step and stops there; the note may span
      // several lines.
      for (KwpLine* n = note; n != nullptr && n->m_nGroupRef == running && !marked;
           n = n->nextInFlow()) {
        for (int32_t j = 0; j < n->getCount(); ++j) {
          if (isMark(n->getAt(j), kEndnoteMark)) {
            n->getAt(j)->code = static_cast<uint16_t>(running);
            marked = true;
            break;
          }
        }
      }
      c->code = static_cast<uint16_t>(running);
      if (++running > count) return;
    }
    if (l == endLine) return;
  }
}

// The room kept free between the body text and the note area, separator included.
int32_t noteHead(KwpDoc* doc) {
  if (doc == nullptr) return 0;
  const KwpNoteSettings* s = doc->getFootnoteSettings();
  const int32_t head = s->noteHead();
  // A head from the settings comes first. When it is 0 and the separator is off, nothing is drawn
  // there and no room is needed.
  if (head != 0 || s->separatorSwitch == 0) return head;
  const bool wordRules = KwpLayoutDocState::wordLayout(doc) || doc->m_nDocType == kKwpDocRtf;
  if (!wordRules) return 0;
  // Word sets the rule in a paragraph of its own above the notes, a
  // single-spaced line of the document's default text (1.15 times its size
  // in the usual faces): the body ends above it.
  const int32_t size = doc->m_charProps.defaultRecord().size;
  // Adding 50 rounds to the nearest unit: a size of 200 gives 23050 / 100 = 230. A size of 100
  // gives 115, and the least room of 124 takes its place.
  return std::max(kWordSeparatorRoom, (size * 115 + 50) / 100);
}

// Makes the area and links it with its body frame in both directions, but puts it into no ring:
// that is the caller's part, and until then noteAreaOf does not find it. Null without a body frame
// or without memory.
KwpFrame* createNoteFrame(KwpFrame* bodyFrame, const KrRect& rect) {
  if (bodyFrame == nullptr) return nullptr;
  KwpDoc* doc = docOfFrame(bodyFrame);
  KwpFrame* area;
  try {
    if (doc != nullptr) {
      area = doc->createFrame(kKwpFrameNotes);
    } else {
      area = new KwpFrame();
      area->m_nType = kKwpFrameNotes;
    }
    area->setContent(area->createContent(kKwpFrameNotes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  area->m_nOrderKey = area->m_nId;
  area->m_nFlags0 = static_cast<uint8_t>((area->m_nFlags0 & ~0x30) | 0x21);
  area->m_rect = rect;
  setNoteLink(area, bodyFrame->m_nId);
  area->setPage(bodyFrame->getPage(), 0);
  area->m_nVertical = bodyFrame->m_nVertical;
  // Set after the creation succeeded, so a failure for lack of memory leaves the body frame's link
  // as it was.
  setNoteLink(bodyFrame, area->m_nId);
  int32_t head = noteHead(doc);
  for (int32_t& m : area->m_outerMargins) m = 0;
  // The head goes on the side that faces the body text: the top margin in horizontal text, the
  // right one in vertical text.
  if (bodyFrame->m_nVertical == 0) {
    area->m_outerMargins[1] = head;
    area->setDirection2(0);
  } else {
    area->m_outerMargins[2] = head;
    area->setDirection2(2);
  }
  return area;
}

// Looks through the earlier frames in the body frame's own ring. Frames without a matching pair of
// links are passed over by noteAreaOf.
KwpFrame* prevNoteFrame(KwpFrame* bodyFrame) {
  KwpFrameList* ring = bodyFrame != nullptr ? bodyFrame->m_pOwner : nullptr;
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->prev(bodyFrame); f != nullptr; f = ring->prev(f)) {
    if (KwpFrame* area = noteAreaOf(bodyFrame->getPage(), f)) return area;
  }
  return nullptr;
}

KwpFrame* nextNoteFrame(KwpFrame* bodyFrame) {
  KwpFrameList* ring = bodyFrame != nullptr ? bodyFrame->m_pOwner : nullptr;
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->next(bodyFrame); f != nullptr; f = ring->next(f)) {
    if (KwpFrame* area = noteAreaOf(bodyFrame->getPage(), f)) return area;
  }
  return nullptr;
}

// A first rectangle for a new area: a strip at the foot of the body frame, as high as the footnote
// style's text size. placeNoteArea later sets the edge that depends on the notes.
void getNoteAreaRect(KwpFrame* bodyFrame, KrRect* out) {
  if (bodyFrame == nullptr || out == nullptr) return;
  *out = bodyFrame->m_rect;
  KwpPage* page = bodyFrame->getPage();
  if (page != nullptr && singleColumn(page)) {
    if (KwpFrame* footer = page->getFooterFrame()) {
      // The area must end above the footer. With a body bottom of 5000, a footer top of 4900 and a
      // gap of 50 the strip ends at 4850; a size of 200 then puts its top at 4650.
      int32_t limit = footer->m_rect.top - footerGap(page);
      if (out->bottom > limit) out->bottom = limit;
    }
  }
  // Stands in when no document or style supplies a size.
  int32_t size = 200;
  if (KwpDoc* doc = docOfFrame(bodyFrame)) {
    int32_t id = doc->m_styles.findOrAddByName(doc, KrString("footnote"), nullptr, nullptr);
    if (const KwpStyle* style = doc->m_styles.findById(id)) size = style->charProps().size;
  }
  out->top = out->bottom - size;
}

// Moves the page's note areas to their bottom edge without changing their heights.
void placeNoteFrames(KwpPage* page, int32_t bottomLimit) {
  if (page == nullptr || page->secondRing() == nullptr || !singleColumn(page)) return;
  KwpFrameList* ring = page->secondRing();
  int32_t limit = bottomLimit;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->m_nType != kKwpFrameNotes) continue;
    const int32_t height = f->m_rect.bottom - f->m_rect.top;
    KwpFrame* body = page->findFrameById(noteLink(f));
    int32_t bottom = limit;
    // The limit comes down to the lowest body bottom met so far and stays there for the following
    // areas. With a limit of 5000, a body bottom of 4800 and a height of 300, the area spans 4500
    // to 4800.
    if (body != nullptr && body->m_rect.bottom < limit) {
      bottom = body->m_rect.bottom;
      limit = bottom;
    }
    f->m_rect.bottom = bottom;
    f->m_rect.top = bottom - height;
  }
}

KwpLine* lastLaidOutLine(KwpFrame* frame, int32_t noteNumber) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) return nullptr;
  KwpLine* found = nullptr;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    // Note numbers rise along the list, so the first higher one ends the search. A caller that
    // wants any note passes INT32_MAX, as keepOrDrop does.
    if (l->m_nGroupRef > noteNumber) break;
    // An unplaced line does not end the search; a placed line behind it still counts.
    if (l->m_nTop != kNotPlaced) found = l;
  }
  return found;
}

// References in the text are always shown, while the mark inside a note depends on the markSwitch
// of its own kind's settings.
bool isMarkShown(KwpDoc* doc, const KwpChar* cell) {
  if (cell == nullptr || cell->getKind() != kKwpCharMark) return false;
  switch (cell->getFlags()) {
    case kFootnoteRef:
    case kEndnoteRef:
      return true;
    case kFootnoteMark:
      return doc != nullptr && doc->getFootnoteSettings()->markSwitch != 0;
    case kEndnoteMark:
      return doc != nullptr && doc->getEndnoteSettings()->markSwitch != 0;
    default:
      return false;
  }
}

namespace {

int32_t firstReferenceFrom(KwpLinkedText* text, KwpLine* from, int64_t cells = INT64_MAX) {
  for (KwpLine* l = from; l != nullptr && cells > 0; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (isMark(l->getAt(i), kFootnoteRef)) return l->getAt(i)->code;
    }
    // A line costs its characters plus one, so empty lines use up the budget too. The budget is
    // tested between lines: with 10 cells and lines of 6, the second line is still read whole (3
    // left) and the third is not.
    cells -= l->getCount() + 1;
  }
  return 0;
}

}  // namespace

// A null line starts from the beginning of the frame's text. 0 means no reference, or a document
// without footnotes.
int32_t firstReferencedNote(KwpDoc* doc, KwpFrame* frame, KwpLine* line) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || text == nullptr || doc->getFootnoteSettings()->noteCount == 0) return 0;
  return firstReferenceFrom(text, line != nullptr ? line : text->first());
}

// The bounded form of firstReferencedNote: 0 can also mean that the budget ran out before a
// reference was met.
int32_t firstReferencedNoteWithin(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int64_t cells) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || text == nullptr || doc->getFootnoteSettings()->noteCount == 0) return 0;
  return firstReferenceFrom(text, line != nullptr ? line : text->first(), cells);
}

int32_t firstReferencedNoteOnPage(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line) {
  int32_t code = firstReferencedNote(doc, frame, line);
  if (code != 0 || page == nullptr || page->bodyRing() == nullptr || frame == nullptr) return code;
  KwpFrameList* ring = page->bodyRing();
  // A frame outside the body ring, such as a cell, has no following frames to search.
  if (frame->m_pOwner != ring) return 0;
  for (KwpFrame* f = ring->next(frame); f != nullptr; f = ring->next(f)) {
    if (f->m_nType != kKwpFrameBody || f->linkedText() == nullptr) continue;
    code = firstReferenceFrom(f->linkedText(), f->linkedText()->first());
    if (code != 0) return code;
  }
  return 0;
}

// How far the header reaches below the top of the body frame: a header bottom of 1200 over a body
// top of 1000 gives 200. 0 when they do not meet or the document reflows.
int32_t headerIntrusion(KwpPage* page, KwpFrame* bodyFrame) {
  if (page == nullptr || bodyFrame == nullptr) return 0;
  if (KwpLayoutDocState::reflow(page->getDoc())) return 0;
  KwpFrame* header = page->getHeaderFrame();
  if (header == nullptr) return 0;
  KrRect outer;
  outerRect(header, &outer);
  // A header without extent, margins included, takes no room.
  if (outer.isEmpty() || outer.right <= outer.left || outer.bottom <= outer.top) return 0;
  int32_t d = header->m_rect.bottom - bodyFrame->m_rect.top;
  return d > 0 ? d : 0;
}

int32_t bottomIntrusion(KwpPage* page, KwpFrame* bodyFrame) {
  if (page == nullptr || bodyFrame == nullptr) return 0;
  KwpDoc* doc = page->getDoc();
  if (KwpLayoutDocState::reflow(doc)) return 0;
  KwpFrame* area = noteAreaOf(page, bodyFrame);
  int32_t head = 0;
  // The body frame's note area comes before the footer, each with its own gap. The footer is
  // looked at only when the frame has no area.
  if (area != nullptr) {
    head = noteHead(doc);
  } else {
    area = page->getFooterFrame();
    head = footerGap(page);
  }
  if (area == nullptr || area->m_rect.top == area->m_rect.bottom) return 0;
  int32_t top = area->m_rect.top - head;
  // With a body bottom of 5000, an area top of 4600 and a head of 124, the text must end at 4476,
  // so 524 is lost.
  int32_t d = bodyFrame->m_rect.bottom - top;
  return d > 0 ? d : 0;
}

void clipToHeaderFooter(KwpFrame* frame, KrRect* rect) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  if (page == nullptr || rect == nullptr || page->secondRing() == nullptr) return;
  KwpFrameList* ring = page->secondRing();
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    uint8_t t = f->m_nType;
    if (t != kKwpFrameHeader && t != kKwpFrameFooter && t != kKwpFrameNotes) continue;
    KrRect outer;
    outerRect(f, &outer);
    // Overlap is tested against the outer box with its margins, and edges that merely touch do not
    // count. The cut below is made at the frame's inner rectangle, and each later frame is tested
    // against the rectangle as already cut.
    if (!(outer.left < rect->right && rect->left < outer.right && outer.top < rect->bottom &&
          rect->top < outer.bottom)) {
      continue;
    }
    bool vertical = f->m_nVertical != 0;
    // A header takes from the side where the text begins: the top, or the right in vertical text.
    // Footers and note areas take from the opposite side.
    if (t == kKwpFrameHeader) {
      if (vertical) {
        rect->right = f->m_rect.left - 1;
      } else {
        rect->top = f->m_rect.bottom + 1;
      }
    } else if (vertical) {
      rect->left = f->m_rect.right + 1;
    } else {
      rect->bottom = f->m_rect.top - 1;
    }
  }
}

void drawSeparator(KwpView*, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                   int32_t y) {
  if (painter == nullptr || viewport == nullptr || frame == nullptr) return;
  KwpDoc* doc = docOfFrame(frame);
  if (doc == nullptr) return;
  KwpNoteSettings* s = nullptr;
  // A note area has the footnotes' separator above it; in a body frame the line belongs to the
  // endnotes.
  if (frame->m_nType == kKwpFrameNotes) {
    s = doc->getFootnoteSettings();
  } else if (frame->m_nType == kKwpFrameBody) {
    s = doc->getEndnoteSettings();
  }
  if (s == nullptr || s->separatorSwitch == 0) return;
  // A y of 0 asks for the usual place above the frame. With a top of 4600, a gap of 60 and a
  // thickness of 10 the line's middle is at 4600 - 65 = 4535.
  int32_t yy = y != 0 ? y : frame->m_rect.top - (s->separatorGap + s->separatorThickness / 2);
  // Drawing writes the line's ends, in document units, into the document's settings, so they
  // describe the separator drawn last.
  s->separatorFrom = KrPoint(frame->m_rect.left, yy);
  s->separatorTo = KrPoint(frame->m_rect.left + s->separatorLength, yy);
  KrRect r;
  r.setCoords(s->separatorFrom.x, yy, s->separatorTo.x, yy);
  viewport->rectToDevice(&r, true);
  int32_t width = viewport->toDevice(s->separatorThickness, false);
  // A thin line scaled down could come out as 0 wide; it is drawn at least 1 device unit wide.
  KrPen pen(0, width > 0 ? width : 1, 0);
  KrPen* previousPen = painter->selectPen(&pen);
  int32_t previousMode = painter->setMixMode(2);
  painter->drawLine(r.left, r.top, r.right, r.top);
  painter->setMixMode(previousMode);
  // The pen lives on this function's stack, so the painter must have its former pen back before
  // the return.
  painter->selectPen(previousPen);
}

}  // namespace KwpNotes
