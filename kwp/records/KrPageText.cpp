/*
 * Finds text on a page and selects words, marking the units concerned and remembering the place in
 * the document's state words, which carry one call's result into the next. A find walks the text
 * lines, or the grid cells of a workbook page, and records direction (word 1), resume index (2),
 * length (3) and position (4 to 10). A selection picks a word through the word finder, clears the
 * previous marks with the help of those same words, then overwrites them and stores a UTF-8 copy.
 * Clearing must therefore come before the words change.
 */
#include "kwp/records/KrPageText.h"

#include <cstring>

#include "common/text/KrCodePage.h"
#include "common/context/KrHeap.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"

namespace {

constexpr uint8_t kWorkbook = 10;

// The state words by their numbers (1 to 18).
int32_t& Word(KrRecordView* doc, int32_t n) { return doc->state[n - 1]; }

KrRunList* LineAt(const KrObjectList* list, int32_t i) {
  KrDrawRecord* item = list->itemAt(i);
  return item != nullptr && item->typeId() == KrRunList::kType ? static_cast<KrRunList*>(item) : nullptr;
}

// The run and offset of a character index of a line.
bool Locate(const KrRunList* line, int32_t index, int32_t* run, int32_t* offset) {
  // With runs of 3 and 4 units, index 5 gives run 1, offset 2, and index 7 is past the line and
  // fails. Empty runs are stepped over, as no index is below 0 units.
  if (index < 0) return false;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    const int32_t n = line->runAt(r)->unitCount();
    if (index < n) {
      *run = r;
      *offset = index;
      return true;
    }
    index -= n;
  }
  return false;
}

void MarkLine(KrRunList* line, int32_t start, int32_t length, uint8_t mark) {
  for (int32_t i = 0; i < length; ++i) {
    int32_t r = 0, o = 0;
    // The place is looked up afresh for each unit because a match may cross from one run into the
    // next; past the line's end the marking stops.
    if (!Locate(line, start + i, &r, &o)) break;
    KrTextRun* run = line->runAt(r);
    // The mark array may lag behind the units, so it is brought into step before a mark is set.
    if (static_cast<int32_t>(run->marks.count()) < run->unitCount()) run->syncArrays();
    // An overlapping match does not take the current match's mark away.
    if (mark == kTextMarkHit && run->markAt(o) == kTextMarkCurrent) continue;
    run->setMark(o, mark);
  }
}

// The text of a line with full-width forms folded; marks 2 become 1.
KrString LineText(KrRunList* line) {
  KrString text;
  for (int32_t r = 0; r < line->runCount(); ++r) {
    KrTextRun* run = line->runAt(r);
    for (int32_t i = 0; i < run->unitCount(); ++i) {
      uint16_t c = run->unitAt(i);
      // 0xFF21 becomes 0x0041, a plain A. One unit stays one unit, so an index into the folded
      // text is also an index into the line.
      if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<uint16_t>(c - 0xFEE0);
      text += KrChar(c);
      // The former current match is demoted while the line is read, so this must run before the
      // new current match is marked.
      if (run->markAt(i) == kTextMarkCurrent) run->setMark(i, kTextMarkHit);
    }
  }
  return text;
}

// Tells the find loops to step by one unit: "aa" in "aaaa" then matches at 0, 1 and 2 instead of 0
// and 2. A single unit needs no such care, its length being 1 already.
bool OneRepeatedUnit(const KrString& text) {
  if (text.length() < 2) return false;
  for (int32_t i = 1; i < text.length(); ++i) {
    if (text.at(i).unicode() != text.at(0).unicode()) return false;
  }
  return true;
}

int32_t FindIn(const KrString& hay, const KrString& needle, int32_t from, bool forward, bool wholeWord,
               bool matchCase) {
  if (forward) {
    if (from < 0) from = 0;
    if (from > hay.length()) return -1;
    return wholeWord ? hay.findWord(needle, from, matchCase) : hay.find(needle, from, matchCase);
  }
  // Going backwards, a negative start means the text is used up, while going forwards it is raised
  // to 0.
  if (from < 0) return -1;
  return wholeWord ? hay.findRevWord(needle, from, matchCase) : hay.findRev(needle, from, matchCase);
}

bool BoxHolds(const KrCharBox& b, int32_t x, int32_t y) {
  // The edges are put in order first, so a box with left and right or top and bottom exchanged
  // still works. Points on an edge count as inside.
  const int32_t l = b.left < b.right ? b.left : b.right;
  const int32_t r = b.left < b.right ? b.right : b.left;
  const int32_t t = b.top < b.bottom ? b.top : b.bottom;
  const int32_t d = b.top < b.bottom ? b.bottom : b.top;
  return x >= l && x <= r && y >= t && y <= d;
}

// A character box continues the word's current line when it overlaps it
// vertically and does not start to its left.
bool Continues(const KrCharBox& line, const KrCharBox& c) {
  // Boxes that merely touch vertically do not continue the line. One unit of slack is allowed on
  // the left: with the line starting at 100, a character at 99 continues it and one at 98 does
  // not.
  return c.top < line.bottom && c.bottom > line.top && c.left >= line.left - 1;
}

void Extend(KrCharBox* into, const KrCharBox& c) {
  if (c.left < into->left) into->left = c.left;
  if (c.top < into->top) into->top = c.top;
  if (c.right > into->right) into->right = c.right;
  if (c.bottom > into->bottom) into->bottom = c.bottom;
}

// Fills in the request for units start to end, the end not included. Character boxes are merged
// into one box per visual line of the word; from the fourth line on they widen the third box, as
// there are three slots. Units without a character box add nothing.
void Answer(KrWordRequest* r, int32_t start, int32_t end) {
  r->start = start;
  r->length = end - start;
  r->text = KrString();
  r->text.setUnicodeCodes(r->units + start, end - start);
  r->boxesUsed = 0;
  for (int32_t i = start; i < end && i < r->boxCount; ++i) {
    const KrCharBox& c = r->boxes[i];
    if (r->boxesUsed > 0 && Continues(r->wordBoxes[r->boxesUsed - 1], c)) {
      Extend(&r->wordBoxes[r->boxesUsed - 1], c);
    } else if (r->boxesUsed < 3) {
      r->wordBoxes[r->boxesUsed++] = c;
    } else {
      Extend(&r->wordBoxes[2], c);
    }
  }
}

// The UTF-8 copy of the selection: 3 x length + 32 zeroed bytes.
void StoreSelection(KrRecordView* doc, const KrString& text) {
  KrPageSearch& s = doc->search;
  KrFree(s.selection);
  // Pointer and length are cleared before the early returns, so an empty text, an oversized one or
  // a failed allocation leaves no selection instead of a freed pointer.
  s.selection = nullptr;
  s.selectionLength = 0;
  if (text.isEmpty()) return;
  // A UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair 4 for its two units. A text
  // of 10 units gets 62 bytes.
  const int64_t bytes = 3 * static_cast<int64_t>(text.length()) + 32;
  if (bytes > 0x7FFFFFFF) return;
  s.selection = static_cast<char*>(KrMalloc(static_cast<int32_t>(bytes)));
  if (s.selection == nullptr) return;
  std::memset(s.selection, 0, static_cast<size_t>(bytes));
  KrTypedArray<uint16_t> units;
  for (int32_t i = 0; i < text.length(); ++i) units.append(text.at(i).unicode());
  // The capacity is given as one byte less than the buffer, so the last zero byte remains as
  // terminator.
  s.selectionLength = KrWideCharToMultiByte(kKrCodePageUtf8, units.elementAt(0), text.length(), s.selection,
                                            static_cast<int32_t>(bytes) - 1);
}

// The previous selection's marks (words 3 to 6) cleared.
void ClearSelection(KrRecordView* doc, KrObjectList* list) {
  // Reads the words as the previous call left them, so callers run this before storing a new
  // position. A length of 0 or less means there is nothing to clear.
  const int32_t length = Word(doc, 3);
  if (length <= 0) return;
  if (KrCellGrid* grid = doc->docType == kWorkbook ? list->findGrid() : nullptr) {
    if (KrGridCell* cell = grid->cellAt(Word(doc, 7), Word(doc, 8))) cell->markSpan[0] = cell->markSpan[1] = -1;
  }
  KrDrawRecord* item = list->itemAt(Word(doc, 4));
  if (item == nullptr) return;
  if (item->typeId() == KrRunList::kType) {
    KrTextRun* run = static_cast<KrRunList*>(item)->runAt(Word(doc, 5));
    for (int32_t i = 0; run != nullptr && i < length; ++i) run->setMark(Word(doc, 6) + i, kTextMarkNone);
  } else if (item->typeId() == KrGlyphText::kType) {
    KrGlyphLine* line = static_cast<KrGlyphText*>(item)->lineAt(Word(doc, 5));
    for (int32_t i = 0; line != nullptr && i < length; ++i) line->setMark(Word(doc, 6) + i, kTextMarkNone);
  }
}

// Whether a page item's rectangle holds the point (mode 3 with a point).
bool ItemHolds(const KrDrawRecord& item, int32_t x, int32_t y) {
  return x >= item.x && x <= item.x + item.w && y >= item.y && y <= item.y + item.h;
}

void StoreBoxes(KrRecordView* doc, const KrWordRequest& r) {
  // Words 11 to 18: the point, then the first three boxes' left and top.
  Word(doc, 11) = r.x;
  Word(doc, 12) = r.y;
  for (int32_t i = 0; i < 3; ++i) {
    // Box 0 goes to words 13 and 14, box 1 to 15 and 16, box 2 to 17 and 18. Slots the word does
    // not use are zeroed, so no coordinates of an earlier word remain.
    Word(doc, 13 + 2 * i) = i < r.boxesUsed ? r.wordBoxes[i].left : 0;
    Word(doc, 14 + 2 * i) = i < r.boxesUsed ? r.wordBoxes[i].top : 0;
  }
}

}  // namespace

bool KrPageTextIsSeparator(uint16_t u) {
  // Digits and the letters A to Z and a to z fall between these ranges and so form words. An
  // apostrophe (0x0027) lies inside the first range, so "don't" counts as two words.
  return u == 0x000D || (u >= 0x0020 && u <= 0x002F) || (u >= 0x003A && u <= 0x0040) ||
         (u >= 0x005B && u <= 0x0060) || (u >= 0x007B && u <= 0x00BB) || u == 0x0900 || u == 0x0D0A ||
         (u >= 0x200C && u <= 0x266B) || u == 0x5B00;
}

// Splits the units into words and picks one by mode. In "one two three" with from at 4, mode 1
// gives "one", the last word starting before 4, and mode 3 gives "two", the first starting at 4 or
// later. Any other mode picks by the point, which needs character boxes: without them no word is
// found.
int32_t KrPageTextFindWordAt(KrWordRequest* r) {
  if (r == nullptr || r->units == nullptr || r->count <= 0) return 0;
  int32_t best = -1, bestEnd = -1;
  int64_t bestDistance = INT64_MAX;
  int32_t i = 0;
  while (i < r->count) {
    while (i < r->count && KrPageTextIsSeparator(r->units[i])) ++i;
    if (i >= r->count) break;
    const int32_t start = i;
    while (i < r->count && !KrPageTextIsSeparator(r->units[i])) ++i;
    const int32_t end = i;
    switch (r->mode) {
      case 1:
        // Later words overwrite earlier ones, so the last one that starts before the limit wins.
        if (start < r->from) {
          best = start;
          bestEnd = end;
        }
        break;
      case 3:
        if (start >= r->from && best < 0) {
          best = start;
          bestEnd = end;
        }
        break;
      default: {
        Answer(r, start, end);
        for (int32_t b = 0; b < r->boxesUsed; ++b) {
          if (BoxHolds(r->wordBoxes[b], r->x, r->y)) return 1;
        }
        // Between words: the nearest word on the point's line.
        for (int32_t b = 0; b < r->boxesUsed; ++b) {
          const KrCharBox& box = r->wordBoxes[b];
          if (r->y < box.top || r->y > box.bottom) continue;
          // The point lies in none of the boxes here, so the horizontal gap to the nearer edge is
          // the distance. It is taken in 64 bits so that far-apart coordinates do not overflow,
          // and on a tie the earlier word stays.
          const int64_t d = r->x < box.left ? int64_t{box.left} - r->x : int64_t{r->x} - box.right;
          if (d < bestDistance) {
            bestDistance = d;
            best = start;
            bestEnd = end;
          }
        }
        break;
      }
    }
  }
  if (best < 0) {
    r->start = -1;
    r->length = 0;
    return 0;
  }
  // The point search has filled the request with each word it tried, so the chosen word has to be
  // answered again.
  Answer(r, best, bestEnd);
  return 1;
}

void KrPageTextClearMarks(KrRecordView* doc, KrObjectList* list) {
  if (list == nullptr) return;
  // The document may be null; the page is then treated as no workbook and no state word is
  // touched.
  const bool workbook = doc != nullptr && doc->docType == kWorkbook;
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr) continue;
    switch (item->typeId()) {
      case KrRunList::kType:
        static_cast<KrRunList*>(item)->clearMarks();
        break;
      case KrGlyphText::kType:
        if (!workbook) static_cast<KrGlyphText*>(item)->clearMarks();
        break;
      case KrCellGrid::kType:
        static_cast<KrCellGrid*>(item)->clearCellMarks();
        break;
      default:
        break;
    }
  }
  // A negative row or cell makes the next find walk the grid from its start, and the next
  // selection begin at the first cell.
  if (workbook) Word(doc, 7) = Word(doc, 8) = -1;
  list->matchCount = 0;
}

int32_t KrPageTextFind(KrRecordView* doc, const KrString& text, bool wholeWord, bool matchCase, bool forward,
                       KrObjectList* list, int32_t viewerMode) {
  if (doc == nullptr || list == nullptr || text.isEmpty() || list->count() == 0) return 0;
  const int32_t len = text.length();
  const int32_t dir = forward ? 1 : 0;
  // With -1 or -2 in word 1 this is a first find: it walks the whole page, marks all the matches
  // and makes the first one met the current match. The direction stored below replaces that value,
  // so a later call goes on from the current match.
  const bool markAll = Word(doc, 1) == -1 || Word(doc, 1) == -2;
  const int32_t items = list->count();
  int32_t item = 0, index = 0;
  // Where a later find on a workbook page goes on inside the cell of the
  // current match; -2 when that cell is used up.
  int32_t cellFrom = -2;
  auto lineLength = [&](int32_t i) {
    KrRunList* line = LineAt(list, i);
    return line != nullptr ? line->textLength() : 0;
  };
  if (markAll) {
    item = forward ? 0 : items - 1;
    index = forward ? 0 : lineLength(item) - 1;
  } else if (dir != Word(doc, 1)) {
    // Turning round: going forward the match just passed may hold the
    // start of the next one.
    item = Word(doc, 4);
    // From a match at 8, turning forward resumes at 9 and turning backward at 7. A match at 0
    // gives -1 going backward, for which the search finds nothing, so the walk moves on to the
    // item before.
    index = forward ? Word(doc, 6) + 1 : Word(doc, 6) - 1;
    if (forward) Word(doc, 6) = Word(doc, 6) + 1 - len;
    if (index < 0) Word(doc, 2) = -2;
    cellFrom = index < 0 ? -2 : index;
  } else if (Word(doc, 2) == -2) {
    item = forward ? Word(doc, 4) + 1 : Word(doc, 4) - 1;
    index = forward ? 0 : (item >= 0 ? lineLength(item) - 1 : -1);
  } else {
    item = Word(doc, 4);
    index = Word(doc, 2);
    cellFrom = index;
  }
  Word(doc, 1) = dir;
  const bool repeated = OneRepeatedUnit(text);
  bool found = false;

  // A workbook page searches its grid cells.
  KrCellGrid* grid = doc->docType == kWorkbook && (viewerMode & 2) == 0 ? list->findGrid() : nullptr;
  if (grid != nullptr) {
    const int32_t rows = grid->rowSlots();
    // A first find walks the whole grid; a later one goes on from the
    // current match, in its cell first, or from the next cell when that one
    // is used up.
    const bool fromStart = markAll || Word(doc, 7) < 0 || Word(doc, 8) < 0;
    int32_t row = fromStart ? (forward ? 0 : rows - 1) : Word(doc, 7);
    int32_t column = fromStart ? (forward ? 0 : -1) : Word(doc, 8);
    int32_t within = fromStart ? -1 : cellFrom;
    if (!fromStart && within < 0) {
      // Past the row's last cell the walk moves on by itself; before its
      // first, it goes to the end of the row above.
      column += forward ? 1 : -1;
      if (column < 0) --row;
      within = -1;
    }
    for (; row >= 0 && row < rows; row += forward ? 1 : -1) {
      KrGridRow* r = grid->rowAt(row);
      const int32_t cells = r != nullptr ? r->count() : 0;
      // Going backwards, a column of -1 stands for the row's last cell, whose index is known only
      // now: with 5 cells it becomes 4.
      if (column < 0 && !forward) column = cells - 1;
      // The resume index belongs to the first cell visited; resetting it on each step makes later
      // cells start from their own beginning or end.
      for (; column >= 0 && column < cells; column += forward ? 1 : -1, within = -1) {
        KrGridCell* cell = r->cellAt(column);
        if (cell == nullptr || cell->text.isEmpty()) continue;
        cell->resetMarks();
        const KrString hay = cell->text;
        const int32_t from = within >= 0 ? within : (forward ? 0 : hay.length() - 1);
        int32_t at = FindIn(hay, text, from, forward, wholeWord, matchCase);
        while (at >= 0) {
          // Pairs include both ends: a match of length 3 at 4 is stored as 4 and 6. All further
          // matches in this cell are marked even when a single one was asked for, as the loop over
          // cells stops only after the cell is done.
          cell->addMarkPair(at, at + len - 1);
          doc->search.countMatch(true);
          ++list->matchCount;
          if (!found) {
            found = true;
            cell->markSpan[0] = at;
            cell->markSpan[1] = at + len - 1;
            Word(doc, 6) = at;
            Word(doc, 7) = row;
            Word(doc, 8) = column;
            Word(doc, 9) = row;
            Word(doc, 10) = column;
          }
          const int32_t step = repeated ? 1 : len;
          at = FindIn(hay, text, forward ? at + step : at - step, forward, wholeWord, matchCase);
        }
        if (found && !markAll) break;
      }
      if (found && !markAll) break;
      column = forward ? 0 : -1;
    }
    Word(doc, 3) = len;
    if (found) {
      const int32_t start = Word(doc, 6);
      // For a length of 3 and a match at 8, the next forward find starts at 9 and the next
      // backward one at 5. A match at 2 going backward would give -1, so -2 records that the cell
      // is used up.
      Word(doc, 2) = forward ? start + 1 : (start - len < 0 ? -2 : start - len);
    }
    return found ? 1 : 0;
  }

  for (int32_t i = item; i >= 0 && i < items; i += forward ? 1 : -1) {
    KrRunList* line = LineAt(list, i);
    // Items that are not text lines, and lines excluded from selection, are passed over without a
    // search.
    if (line == nullptr || line->selectionExcluded != 0) {
      index = forward ? 0 : -2;
      continue;
    }
    const KrString hay = LineText(line);
    int32_t from = i == item ? index : (forward ? 0 : hay.length() - 1);
    if (!forward && from == -2) from = hay.length() - 1;
    int32_t at = FindIn(hay, text, from, forward, wholeWord, matchCase);
    while (at >= 0) {
      doc->search.countMatch(true);
      ++list->matchCount;
      if (!found) {
        found = true;
        MarkLine(line, at, len, kTextMarkCurrent);
        int32_t run = 0, offset = 0;
        Locate(line, at, &run, &offset);
        Word(doc, 4) = i;
        Word(doc, 5) = run;
        // This index counts from the start of the whole line, not of the run, because the next
        // find resumes from it in the line's joined text.
        Word(doc, 6) = at;
        Word(doc, 9) = i;
        Word(doc, 10) = run;
        // A single find ends at its first match, so other matches in the line keep the marks they
        // had.
        if (!markAll) break;
      } else {
        MarkLine(line, at, len, kTextMarkHit);
      }
      const int32_t step = repeated ? 1 : len;
      at = FindIn(hay, text, forward ? at + step : at - step, forward, wholeWord, matchCase);
    }
    if (found && !markAll) break;
    index = forward ? 0 : -2;
  }
  Word(doc, 3) = len;
  if (found) {
    const int32_t start = Word(doc, 6);
    Word(doc, 2) = forward ? start + 1 : (start - len < 0 ? -2 : start - len);
  }
  return found ? 1 : 0;
}

// Selects one word and stores its position, boxes and text. Modes 1 and 2 walk the items
// backwards, the others forwards, and mode 3 also looks into glyph blocks. Answers 1 when a word
// was taken; otherwise 0, with the previous selection still in place.
int32_t KrPageTextSelect(KrRecordView* doc, KrObjectList* list, int32_t mode, int32_t x, int32_t y,
                         bool alternate) {
  (void)alternate;
  if (doc == nullptr || list == nullptr || list->count() == 0) return 0;
  // The point (0, 0) means that no point was given.
  const bool point = x != 0 || y != 0;
  KrWordRequest r;
  r.x = x;
  r.y = y;
  const int32_t items = list->count();
  int32_t start = Word(doc, 4);
  // A saved item that is not on this page is replaced by the end from which the walk begins.
  if (start < 0 || start >= items) start = mode == 1 || mode == 2 ? items - 1 : 0;
  const uint8_t kind = doc->docType;
  // Workbook pages select in their grid cells.
  if (KrCellGrid* grid = kind == kWorkbook ? list->findGrid() : nullptr) {
    // From the saved row and cell.
    const bool saved = Word(doc, 7) >= 0 && Word(doc, 8) >= 0;
    // The mode plays no part on a grid: the walk goes forward from the saved cell, row by row, and
    // the saved column applies to the saved row alone.
    for (int32_t row = saved ? Word(doc, 7) : 0; row < grid->rowSlots(); ++row) {
      KrGridRow* gr = grid->rowAt(row);
      const int32_t firstCell = saved && row == Word(doc, 7) ? Word(doc, 8) : 0;
      for (int32_t c = firstCell; gr != nullptr && c < gr->count(); ++c) {
        KrGridCell* cell = gr->cellAt(c);
        if (cell == nullptr || cell->text.isEmpty()) continue;
        cell->syncBoxes();
        KrTypedArray<uint16_t> units;
        for (int32_t i = 0; i < cell->text.length(); ++i) units.append(cell->text.at(i).unicode());
        r.units = units.elementAt(0);
        r.count = cell->text.length();
        r.boxes = cell->charBoxes.count() > 0 ? cell->charBoxes.elementAt(0) : nullptr;
        r.boxCount = static_cast<int32_t>(cell->charBoxes.count());
        r.mode = point ? 0 : 3;
        r.from = 0;
        if (!KrPageTextFindWordAt(&r)) continue;
        // This comes before the new span is set: when the saved cell is this same cell, clearing
        // afterwards would put its span back to -1.
        ClearSelection(doc, list);
        cell->markSpan[0] = r.start;
        cell->markSpan[1] = r.start + r.length - 1;
        Word(doc, 3) = r.length;
        Word(doc, 6) = r.start;
        Word(doc, 7) = row;
        Word(doc, 8) = c;
        StoreBoxes(doc, r);
        StoreSelection(doc, r.text);
        return 1;
      }
    }
    return 0;
  }
  // Shared by text runs and glyph lines. The old selection is cleared only once a word is found,
  // so a run without one changes nothing. Marks for the new word are left to the caller, which
  // sets them after the clearing done here.
  auto tryRun = [&](int32_t i, int32_t run, KrTypedArray<uint16_t>* units, KrTypedArray<KrCharBox>* boxes,
                    int32_t wordMode, int32_t from) {
    if (units->count() == 0) return false;
    r.units = units->elementAt(0);
    r.count = static_cast<int32_t>(units->count());
    r.boxes = boxes->count() > 0 ? boxes->elementAt(0) : nullptr;
    r.boxCount = static_cast<int32_t>(boxes->count());
    r.mode = wordMode;
    r.from = from;
    if (!KrPageTextFindWordAt(&r)) return false;
    ClearSelection(doc, list);
    Word(doc, 3) = r.length;
    Word(doc, 4) = i;
    Word(doc, 5) = run;
    Word(doc, 6) = r.start;
    Word(doc, 9) = i;
    Word(doc, 10) = run;
    StoreBoxes(doc, r);
    return true;
  };
  const int32_t step = mode == 1 || mode == 2 ? -1 : 1;
  // In mode 3 the point chooses an item by its rectangle, not a word by its boxes. Document types
  // 1, 10 and 14 are left out of this and use the point on the words.
  const bool pointInItems = point && mode == 3 && kind != 1 && kind != 10 && kind != 14;
  for (int32_t i = start; i >= 0 && i < items; i += step) {
    KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr) continue;
    if (item->typeId() == KrRunList::kType) {
      auto* line = static_cast<KrRunList*>(item);
      if (line->selectionExcluded != 0) continue;
      // Mode 2 leaves the starting line out, so its word comes from a line before it.
      if (mode == 2 && i == start) continue;
      if (pointInItems && !ItemHolds(*item, x, y)) continue;
      const int32_t first = step > 0 ? 0 : line->runCount() - 1;
      for (int32_t k = first; k >= 0 && k < line->runCount(); k += step) {
        KrTextRun* run = line->runAt(k);
        run->syncArrays();
        // Mode 3 at a point has taken the line by its rectangle: its words
        // are then taken forwards like the glyph blocks'.
        const bool byPoint = point && !pointInItems;
        int32_t wordMode = byPoint ? 0 : (step > 0 ? 3 : 1);
        int32_t from = 0;
        if (!byPoint) {
          // In the run that holds the selection the walk goes on from it: with a word at 4 of
          // length 3, forwards takes words starting at 7 or later, backwards those starting before
          // 4. Other runs are taken from their own beginning or end.
          const bool current = i == Word(doc, 4) && k == Word(doc, 5) && Word(doc, 3) > 0;
          from = current ? (step > 0 ? Word(doc, 6) + Word(doc, 3) : Word(doc, 6))
                         : (step > 0 ? 0 : run->unitCount());
        }
        if (tryRun(i, k, &run->units, &run->charBoxes, wordMode, from)) {
          for (int32_t u = 0; u < r.length; ++u) run->setMark(r.start + u, kTextMarkCurrent);
          StoreSelection(doc, r.text);
          return 1;
        }
      }
    } else if (item->typeId() == KrGlyphText::kType && mode == 3) {
      if (pointInItems && !ItemHolds(*item, x, y)) continue;
      auto* block = static_cast<KrGlyphText*>(item);
      for (int32_t k = 0; k < block->count(); ++k) {
        KrGlyphLine* line = block->lineAt(k);
        // Glyph lines have no character boxes, so the first word is taken and the box words of the
        // state are stored as 0.
        KrTypedArray<KrCharBox> none;
        if (tryRun(i, k, &line->units, &none, 3, 0)) {
          for (int32_t u = 0; u < r.length; ++u) line->setMark(r.start + u, kTextMarkCurrent);
          StoreSelection(doc, r.text);
          return 1;
        }
      }
    }
  }
  return 0;
}

KrPageSearch::~KrPageSearch() { KrFree(selection); }

int32_t KrPageSearch::pageAlreadySearched(bool query) {
  const int32_t found = searchedPages.find(page);
  // A query answers 1 while the page is not yet recorded and 0 once it is, and records nothing.
  // Without a query the page is recorded, at most once, and the answer is 1.
  if (query) return found < 0 ? 1 : 0;
  if (found < 0) searchedPages.append(page);
  return 1;
}

void KrPageSearch::reset() {
  searchedPages.resize(0);
  matches = 0;
  KrFree(selection);
  // The pointer is cleared because the destructor and the next stored selection free it again.
  selection = nullptr;
  selectionLength = 0;
}
