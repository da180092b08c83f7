// xlsFindReplace: the search engine of the sheet frame's find and replace.
// It walks the cells of a sheet from a cursor, range by range of the
// selection (the whole used area when one cell is selected), matches each
// cell's shown text against a wildcard pattern (xlsWildcard.h) and
// replaces matches in one cell or in a batch of cells. Its state lives
// between calls: a repeated find goes on from the last hit, and a
// replace-all goes on in the next call after 100 replacements.
//
// The walk visits stored cells only (a cell that is not stored shows no
// text and can hold no match), in rows (or columns) order; it notes when it
// comes back to the cell it started from (the walk then "wrapped"). With
// kStopAtEnd a sheet's walk ends at its last range instead of wrapping: the
// caller moves on to the next sheet, and the engine takes up that sheet's
// whole used area when it finds the frame on another sheet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "sheet/ranges/xlsRange.h"

class xlsFrame;
class xlsSheet;

class xlsFindReplace {
 public:
  // Engine flags.
  static constexpr uint32_t kMatchCase = 0x01;
  static constexpr uint32_t kWholeCell = 0x02;
  static constexpr uint32_t kByColumns = 0x04;
  static constexpr uint32_t kKeep = 0x08;
  static constexpr uint32_t kReplaceAll = 0x10;
  static constexpr uint32_t kReplaceOne = 0x20;
  static constexpr uint32_t kStopAtEnd = 0x40;
  static constexpr uint32_t kBackward = 0x80;
  static constexpr uint32_t kMatchFormat = 0x100;
  static constexpr uint32_t kReplaceFormat = 0x200;
  static constexpr uint32_t kFromFirstCell = 0x400;
  // Replacements of one replace-all call, and of one cell.
  static constexpr int32_t kBatch = 100;
  static constexpr int32_t kMaxPerCell = 100;
  // The longest text a cell takes.
  static constexpr int32_t kMaxCellUnits = 32767;
  // m_nHits after a find that came back to its start cell and hit there.
  static constexpr int32_t kBackAtStart = -3;
  // The result of a replace whose every replacement was refused.
  static constexpr int32_t kRefused = -2;

  // `record(row1, row2, action)` records an undoable edit over rows
  // row1..row2 of the sheet on view before cells there change (action 1024
  // for one cell, 1033 for a replace-all batch); it may do nothing.
  using Recorder = std::function<void(int32_t row1, int32_t row2, uint32_t action)>;

  // `progress(sheet)` hears that a replace-all batch goes on on workbook
  // sheet `sheet`, once each time its walk enters a sheet; it may do
  // nothing.
  using Progress = std::function<void(int32_t sheet)>;
  void setProgress(Progress progress) { m_progress = std::move(progress); }

  // `frame` is borrowed and outlives the engine.
  xlsFindReplace(xlsFrame* frame, Recorder record);
  xlsFindReplace(const xlsFindReplace&) = delete;
  xlsFindReplace& operator=(const xlsFindReplace&) = delete;

  // The workbook's sheet count when the engine was made (a change asks for
  // a new engine).
  int32_t getBuiltSheetCount() const { return static_cast<int32_t>(m_Sheets.size()); }
  const class xlsBook* getBook() const { return m_pBook; }

  // Takes the frame's current sheet; with `restart` the walk starts over
  // at the active cell (the first cell of its merged area) over the
  // selection's ranges. Either way the counts of the last call clear.
  void setup(bool restart);
  // Finds the next hit from the cursor (UTF-16 pattern): 1 hit (the cursor
  // on it, made the active cell), 0 none.
  int32_t find(const std::vector<uint16_t>& text, uint32_t flags, bool restart, bool checkCurrent);
  // Replaces the hit under the cursor, or (kReplaceAll) up to a batch of
  // hits on sheet `sheet` from the cursor on: 1 when the walk ran, 0 when
  // there was nothing to replace; the count is getReplaced().
  // A batch runs the engine's time check (KrContainerTimeCheck) at its
  // calls 3, 6, 12 ..., the interval doubling up to 100.
  int32_t replace(const std::vector<uint16_t>& findText, const std::vector<uint16_t>& replaceText, uint32_t flags,
                  bool restart, int32_t sheet);

  // Whether a find of `text` with `flags` goes on with the last one's walk
  // (the same text, case, whole-cell and direction options, and the same
  // format asked for); the request is noted as the last one.
  bool continues(const std::vector<uint16_t>& text, uint32_t flags);

  // ---- Formats. The host asks for a format in a 120-byte block laid out
  // as the Format Cells record (xlsFormatDialogRecord, little-endian):
  // the number category at 0 (0xFFFF any) with the sub-fields that
  // category uses; horizontal (18) and vertical (20) alignment codes, 0
  // any; the font size (56, when mask bit 2 is set and the size is not 0),
  // bold (64, mask bit 5), italic (65, mask bit 6) and colour (60, mask
  // bit 14, -1 any) under the mask word at 76; the fill colour (108, -1
  // any); the border style nibbles of the left, top, right and bottom
  // lines (80, -1 or -2 any) with the colours of the lines asked for (84
  // on, -1 any). A style word of 0 whose six colours are all 0 (fields
  // the host never filled) asks nothing of the borders.
  static constexpr size_t kFormatBlockSize = 120;
  using FormatBlock = std::array<uint8_t, kFormatBlockSize>;
  // Whether a block asks for a format at all: one of all zeros, and the
  // host's empty block (category 0xFFFF, font and fill colours -1, the
  // rest 0), ask for none.
  static bool asksFormat(const uint8_t* block);
  // Whether the cell at (row, col) of `sheet` is formatted as `block`
  // asks.
  static bool formatMatches(class xlsSheet* sheet, int32_t row, int32_t col,
                            const FormatBlock& block);
  // Gives one cell what a Format Cells block asks, by the rules the
  // format find reads it with: the number category and its fields (unless
  // the category is -1), alignment codes that are set, the font size, bold,
  // italic and colour the mask names, a fill colour that is not -1, and
  // the left, top, right and bottom lines the border style nibbles give. A
  // block that asks nothing changes nothing. False when nothing was written.
  static bool applyFormatBlock(class xlsSheet* sheet, int32_t row, int32_t col, const uint8_t* block);
  // The format blocks of the next requests (null or a block asking
  // nothing: none). A find with kMatchFormat matches a cell only when its
  // format matches too; an empty find text then matches every cell whose
  // format matches. The replace block is kept with the search.
  void setFormats(const uint8_t* findBlock, const uint8_t* replaceBlock);
  bool hasFindFormat() const { return m_bFindFormat; }
  bool hasReplaceFormat() const { return m_bReplaceFormat; }

  int32_t getHits() const { return m_nHits; }
  int32_t getFound() const { return m_nFound; }
  // Replacements of the last call; kRefused when some were refused and
  // none made.
  int32_t getReplaced() const { return m_nReplaced > 0 || !m_bRefused ? m_nReplaced : kRefused; }
  bool isWrapped() const { return m_bWrapped; }
  int32_t getRow() const { return m_nRow; }
  int32_t getCol() const { return m_nCol; }
  int32_t getSheetIndex() const { return m_nSheet; }
  int32_t getStartSheet() const { return m_nStartSheet; }

 private:
  struct Cursor {
    int32_t sheet, range, row, col;
  };

  bool forward() const { return (m_nFlags & kBackward) == 0; }
  bool byColumns() const { return (m_nFlags & kByColumns) != 0; }
  void selectSheet(int32_t index);
  void useWholeArea();
  xlsRange rangeAt(int32_t i) const;
  // The walk's order: a position's key along the walk within a range.
  int64_t keyOf(int32_t row, int32_t col) const;
  // The next (previous) cell that loads strictly after (before) the cursor
  // within range `r`, when there is one.
  bool nextInRange(const xlsRange& r, int32_t row, int32_t col, int32_t* outRow, int32_t* outCol);
  bool move();
  bool loads(int32_t row, int32_t col);
  bool loadCell();
  bool matchText(int32_t from);
  bool matchFormat();
  bool advanceToMatch();
  // What replaceInCell would do at the cursor: 1 with the new text and the
  // replacements it counts, 0 when nothing matches there, -1 when the cell
  // refuses the replacement (a formula cell; a text that would pass the
  // longest cell text, or that ends in an exponent no number carries and
  // would grow).
  int32_t plan(std::vector<uint16_t>* out, int32_t* count);
  void replaceInCell();

  xlsFrame* m_pFrame;  // borrowed
  Recorder m_record;
  Progress m_progress;
  int32_t m_nProgressSheet = -1;           // the sheet the last progress named
  const class xlsBook* m_pBook = nullptr;  // borrowed: the workbook searched
  xlsSheet* m_pSheet = nullptr;  // borrowed: the sheet being walked
  int32_t m_nSheet = -1;
  int32_t m_nRange = 0;
  uint32_t m_nFlags = 0;
  std::vector<xlsRange> m_ranges;
  std::vector<xlsSheet*> m_Sheets;  // borrowed, by workbook index
  int32_t m_nStartSheet = -1, m_nStartRow = 0, m_nStartCol = 0, m_nStartRange = 0;
  int32_t m_nRow = 0, m_nCol = 0;
  int32_t m_nMatchPos = 0;
  int32_t m_nMatchLen = 0;
  std::vector<uint16_t> m_find, m_replace, m_cellText;
  std::vector<uint16_t> m_lastText;
  uint32_t m_lastFlags = 0xFFFFFFFFu;
  FormatBlock m_findFormat{}, m_replaceFormat{}, m_lastFormat{};
  bool m_bFindFormat = false, m_bReplaceFormat = false, m_bLastFormat = false;
  bool m_bWrapped = false;
  bool m_bSkipWrapTest = false;
  bool m_bRefused = false;
  int32_t m_nFound = 0;
  int32_t m_nHits = 0;
  int32_t m_nReplaced = 0;
};
