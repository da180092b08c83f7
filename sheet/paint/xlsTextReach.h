// How far a cell's text runs on over the empty cells after it: an unwrapped
// text that is wider than its cell (aligned left, by the general rule or
// centred, not in a merged area) is drawn on over its neighbours until a
// cell that is not empty. The page area, the print pages' content test and
// their painting all take the same measure, in twips, so that a page is
// printed exactly when the text reaches it, at every resolution.
#pragma once

#include <cstdint>

#include "font/KrFontContext.h"

class xlsCellRecord;
class xlsFont;
class xlsSheet;

class xlsTextReach {
 public:
  explicit xlsTextReach(xlsSheet* sheet) : sheet_(sheet) {}
  xlsTextReach(const xlsTextReach&) = delete;
  xlsTextReach& operator=(const xlsTextReach&) = delete;

  // The twips from the cell's left edge to the end of its text and its
  // margins; 0 when the text does not run on past its cell, or cannot pass
  // column `through` (at least its own) even at a whole em a character.
  // With `halfEmFloor` a text that runs on reaches at least half an em a
  // character: the screen's page area keeps that room.
  int64_t reach(const xlsCellRecord* cell, int32_t row, int32_t col, int32_t through = -1, bool halfEmFloor = false);
  // The first column (at most `col`) whose text, on row `row`, runs on to
  // column `col`: the nearest cell before `col` that is not empty, when its
  // text (without the margin after it) reaches more than two pixels past
  // `col`'s left edge; else `col`.
  int32_t sourceOf(int32_t row, int32_t col);
  // The nearest column before `col` (`back`: after it) whose text, on row
  // `row`, may run on (back) onto column `col` even at a whole em a
  // character: the nearest cell that is not empty, when its text aligned
  // for it is that long; else `col`. A screen lays such cells so that their
  // texts show on it.
  int32_t mayRunFrom(int32_t row, int32_t col, bool back);
  // Widens the columns [*first, *last] shown on rows row0..row1 by the
  // cells whose texts may run onto them (mayRunFrom), never before `low`.
  // Only rows that hold cells are read.
  void widen(int32_t row0, int32_t row1, int32_t low, int32_t* first, int32_t* last);

 private:
  // The sheet reads from the right: its following columns lie to the left.
  bool rightToLeft() const;
  // The cell's format when its text may run past its cell (an unwrapped,
  // unturned text outside a merged area), else null.
  const class xlsCellFormat* formatRunning(const xlsCellRecord* cell, int32_t row, int32_t col);
  // The height of the format's font (twips), the width of a whole em.
  int64_t emOf(const class xlsCellFormat* format) const;

  xlsSheet* sheet_;
  KrFontContext measure_;
  const xlsFont* measured_ = nullptr;
};
