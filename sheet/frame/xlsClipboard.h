// The engine-wide sheet clipboard: the last copied text with its valid flag,
// a workbook of its own the copied cells are placed into (so a copy outlives
// the document it came from), the copy counter, the kind of the last copy,
// the sheet it came from and the open-time byte; and the host's scrap
// switches that read it (the thumbnail of the copy, the scrap file read into
// the clipboard workbook). One store per engine context, made on first use
// and freed with the context (or by clear()).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/frame/xlsHostClipboardRecord.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsFrame;
class xlsSheet;
class xlsxBook;
struct KrEngineContext;

class xlsClipboard {
 public:
  // What the last copy was (the host may set it as well).
  static constexpr int32_t kKindText = 0;     // a copy in the cell edit
  static constexpr int32_t kKindObjects = 1;
  static constexpr int32_t kKindCells = 2;
  static constexpr int32_t kHostModeCells = 0;
  static constexpr int32_t kHostModeObjects = 1;
  static constexpr int32_t kHostModeClipImage = 2;

  // The clipboard record with a copy of `text`, not yet valid.
  static void create(const KrString& text);
  // The record and the clipboard workbook go (the counters stay).
  static void clear();
  // A sheet document opened: the open-time byte set, its companion cleared.
  static void resetOnOpen();
  static uint8_t isFromOpen();
  // The clipboard workbook, made empty on first use.
  static xlsxBook* getBook();
  static xlsxBook* peekBook();
  // 1 once a copy succeeded, until the record is cleared.
  static uint8_t isValid();
  // 1 while the record exists (made by a copy or an open), else 0.
  static uint8_t hasRecord();
  // Whether the frame's selection can be copied: always in the cell edit;
  // without a selected range only objects; with `singleRangeOnly` not
  // several ranges; otherwise cells with no object selected.
  static int32_t canCopy(xlsFrame* frame, bool singleRangeOnly);
  // The frame's selection into the clipboard workbook's sheet: the selected
  // objects (moved to its top left; the host's record gets the first one's
  // clip image path) or range 0 of the cells (the host's record gets their
  // shown text). 1; -1 when nothing can be copied (the clipboard keeps the
  // last copy); a refusal of the model's cell copy passed on.
  static int32_t copySelection(xlsFrame* frame, xlsHostClipboardRecord* record, int32_t option);
  // The record's text, and the host's record filled from it (left alone
  // when it carries a clip image path already).
  static void setText(const KrString& text, xlsHostClipboardRecord* record);

  // The clipboard workbook's objects anchored inside `sourceRange` (of its
  // first sheet) copied onto `target`, their anchors moved by the distance
  // from the range's first cell to (row, col) and held to the grid; each
  // copy gets a new number of the target's list. The copies go to `pasted`
  // when given. 1 when at least one object was pasted, else 0.
  static int32_t pasteObjects(xlsBook* book, xlsSheet* target, const xlsRange& sourceRange, int32_t row,
                              int32_t col, std::vector<class xlsSheetObj*>* pasted);
  // The last copy was of objects and the clipboard workbook holds them.
  static bool hasObjects();

  static KrString getText();
  static int32_t getCopyCount();
  static int32_t getKind();
  static void setKind(int32_t kind);
  static int32_t getSourceSheet();
  // The clipboard workbook's sheet 0 and the copied block on it (range 0 of
  // its window's selection); null without a valid copy of cells.
  static xlsSheet* getCopiedSheet();
  static const xlsRange* getCopiedRange();

  // The host's scrap switches. While the thumbnail byte is 1 and a
  // clipboard workbook exists, a sheet paint shows only the copied block
  // and no headings; in read-scrap mode the XLSX reader loads into the
  // clipboard workbook.
  static void setScrapThumbnail(uint8_t on);
  static uint8_t getScrapThumbnail();
  // The copied block a scrap thumbnail limits a paint to; false outside
  // thumbnail mode or without a clipboard workbook.
  static bool scrapThumbnailRange(xlsRange* out);
  static void setReadScrap(uint8_t on);
  static uint8_t isReadScrap();
  // An XLSX scrap file read into a new clipboard workbook: its first sheet
  // with the block its window selects (range 0) becomes the copy, as a copy
  // of cells would leave it. 1; 0 when the file is no readable workbook
  // (the clipboard keeps what it held).
  static int32_t readScrap(const KrString& path);

  // The context's part hooks (freeing the store with the context).
  static void install();

 private:
  static struct xlsClipboardStore* store(bool make);
  static void release(KrEngineContext* context);
};
