// The search of an open workbook: one find, replace or replace-all request
// of the host, run over the document's pages (one page a visible sheet) in
// the requested direction, each sheet searched by the sheet frame.
#pragma once

#include <cstddef>
#include <cstdint>

struct KrDocView;
struct KrEngineCommand;

// Result codes of the step.
enum : int32_t {
  kSheetFindNothing = 0,   // nothing found, the walk stopped, or no workbook
  kSheetFindFound = 1,     // a match is shown
  kSheetFindOver = 16,     // no further match after an earlier one
  kSheetReplacedAll = 49,  // the count is in the view's replace count
  kSheetReplaced = 51,
  kSheetFindRefused = 80,  // every replacement was refused, no match shown
};

// Command 13's workbook record (768 bytes of payload): +0 the find text
// (256, NUL-terminated), +256 the replacement (256), +512 and +632 the
// format blocks (120 each), +752 the option word (bit 0 kept, 1 match
// case, 2 whole cell, 3 backwards, 4 replace all, 5 replace, 6 from the
// first page).
constexpr size_t kSheetFindReplaceText = 256;
constexpr size_t kSheetFindFormat = 512;
constexpr size_t kSheetReplaceFormat = 632;
constexpr size_t kSheetFindOptions = 752;

// Runs the request of `command` on the view's workbook; `restart` begins a
// new search from the active cell. The result code.
int32_t SheetFindReplaceStep(KrDocView* view, const KrEngineCommand* command, bool restart);
// After an engine failure inside the step: the search state and the
// search's pages are released and the host is told (active value 17).
void SheetFindReplaceAbort(KrDocView* view, const KrEngineCommand* command);
// The host stopped the search: the next request begins a new one.
void SheetFindReplaceStop(KrDocView* view);
// The search text of the last match (at most 255 bytes, cut on a
// character), empty when none is shown.
const char* SheetLastSearchText();
// The replacement count of the last replace or replace-all (-1 when the
// operation failed).
int32_t SheetLastReplaceCount();
