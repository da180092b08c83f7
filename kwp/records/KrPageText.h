// Text search and selection over a page list: the viewer finds and selects
// text on the page shown by working on the page list itself. It reads the
// text of the text lines (and of a workbook page's grid cells) and shows the
// result through per-character mark bytes (mark pairs and a mark span for
// grid cells) that the painters highlight. The position reached is kept in
// the viewer document's state words (KrRecordView::state, words 1 to 18 at
// indices 0 to 17) so that the next request goes on from there:
//
//   1  direction of the previous find (1 forward, 0 backward; -1 none yet,
//      -2 start over)           2  where the next find in the item starts
//   3  length of the match or selection
//   4  item (text line) index   5  run index   6  start (character index)
//   7, 8  grid row and cell     9, 10  item and run when the match was found
//   11 to 18  the selection's point and the boxes of the word found
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrTextRun.h"

class KrObjectList;
class KrRecordView;

// Whether a UTF-16 unit separates words.
bool KrPageTextIsSeparator(uint16_t unit);

// The word finder's request: the units and their boxes (one per unit, may be
// fewer), the point (document units) or the direction, and the answer.
struct KrWordRequest {
  const uint16_t* units = nullptr;
  int32_t count = 0;
  const KrCharBox* boxes = nullptr;
  int32_t boxCount = 0;
  int32_t x = 0;
  int32_t y = 0;
  // 0 the word holding the point; 1 the last word that starts before
  // `from`; 3 the first word that starts at or after `from`.
  int32_t mode = 0;
  int32_t from = 0;
  // The answer.
  int32_t start = -1;
  int32_t length = 0;
  KrString text;
  KrCharBox wordBoxes[3] = {};  // the word's boxes, one a line it takes
  int32_t boxesUsed = 0;
};

// Finds the word of the request: 1 with the answer filled, else 0.
int32_t KrPageTextFindWordAt(KrWordRequest* request);

// Clears every mark of the page (text lines, glyph lines, grid cells) and
// the page's match count; on a workbook page also the grid position words.
void KrPageTextClearMarks(KrRecordView* doc, KrObjectList* list);

// The next occurrence of `text` from the position in the state (marking
// every occurrence on a first find of the page): 1 when one was found on
// this page.
int32_t KrPageTextFind(KrRecordView* doc, const KrString& text, bool wholeWord, bool matchCase,
                       bool forward, KrObjectList* list, int32_t viewerMode);

// Selects the word at the point (x, y not both 0; the item under it in
// state word 4) or moves the selection in the mode's direction (0 forward,
// 1 backward, 2 backward over the runs before the current one, 3 forward
// over text lines and glyph text blocks). On success the word is marked 2,
// the state holds it and the document's selection text holds it in UTF-8:
// answers 1. The character boxes the word finder compares are the runs'
// (the viewer's layout fills them).
int32_t KrPageTextSelect(KrRecordView* doc, KrObjectList* list, int32_t mode, int32_t x, int32_t y,
                         bool alternate);

// The page-search companions of the viewer document: the pages searched
// already in the current search, the match counter and the selected text.
struct KrPageSearch {
  KrTypedArray<int32_t> searchedPages;
  int32_t matches = 0;
  char* selection = nullptr;  // owned (KrMalloc); UTF-8, zero-terminated
  int32_t selectionLength = 0;
  int32_t page = 0;  // the page the find works on
  // The found word's identifier: raised at every word found, 0 for none.
  int32_t foundWord = 0;

  KrPageSearch() = default;
  ~KrPageSearch();
  KrPageSearch(const KrPageSearch&) = delete;
  KrPageSearch& operator=(const KrPageSearch&) = delete;
  // With `query`: 1 when `page` is not searched yet, 0 when it is; without,
  // records it as searched.
  int32_t pageAlreadySearched(bool query);
  void countMatch(bool enabled) {
    if (enabled) ++matches;
  }
  void reset();
};
