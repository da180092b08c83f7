/*
 * Carries out script commands on spreadsheets, charts and PDF documents by calling an engine
 * library, and prints what the engine answers as lines of text on the run's output. Library
 * functions are looked up by name when a command runs, so a library without one gives a "not done"
 * result instead of a link error. Actions such as caret keys, pointer events and searches travel
 * as event records through `run.send`; queries let the library fill zeroed buffers that are then
 * printed. The cursor, selection and marked text live in the engine, so a query reports whatever
 * the commands before it left there. Moves are therefore checked by reading the engine's state
 * back.
 */
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptText.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "kwp/records/KrChartData.h"
#include "pdf/viewer/PdfHostRecords.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostSelectionInfo.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

// The library's entry point `name` as a function of type Fn, or null.
template <typename Fn>
Fn entry(KmvScriptContext& run, const char* name) {
  // Nothing checks Fn against the library's real signature, so the type written at the call must
  // match it exactly, argument widths included.
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

// The shared result for a lookup that gave null; commands that need several functions report them
// all under one name.
KmvActionResult missing(const char* name) {
  return KmvActionResult::notDone(std::string("the library has no ") + name);
}

// A caret key as ICaretMove builds it: 276 up, 277 down, 278 left, 279
// right; +8 1 extends the selection.
KmvActionResult caretKey(KmvScriptContext& run, uint16_t type, bool extend) {
  // The record starts zeroed, so the bytes not set here go out as 0. The type fills the first two
  // bytes through memcpy, which needs no alignment of the byte array.
  uint8_t record[16] = {};
  std::memcpy(record, &type, 2);
  if (extend) record[8] = 1;
  return run.send(record);
}

// The active cell of the sheet on view (KrGetCellInfo); false without one.
bool activeCell(KmvScriptContext& run, KrCellInfo* info) {
  auto getCellInfo = entry<int32_t (*)(void*)>(run, "KrGetCellInfo");
  if (getCellInfo == nullptr) return false;
  // Zeroed first, so a field the library leaves alone reads as 0 and not as stack garbage.
  std::memset(info, 0, sizeof *info);
  // Only an answer of 1 counts as a cell. After false the caller must not read `info`, which is
  // still unset when the lookup failed.
  return getCellInfo(info) == 1;
}

// Caret keys the cursor's moves take at most, about a screen's rows; a
// farther cell is gone to. Each key repaints the screen, as it does for a
// host, and a screen of hatched cells takes a while to paint.
constexpr int kMaxCaretKeys = 50;

// Moves the cursor from its cell to (toRow, toCol) with caret keys, a row
// at a time and then a column at a time, watching where each key lands: a
// key onto a merged area takes the caret over the whole area, so a key count
// from the distance overshoots. False when the engine refused a key, the
// cursor stopped moving or it took more than kMaxCaretKeys keys.
bool walkTo(KmvScriptContext& run, int toRow, int toCol) {
  KrCellInfo info;
  // One budget for both axes: keys spent on rows are not available for columns.
  int keys = 0;
  for (int axis = 0; axis < 2; ++axis) {
    for (;;) {
      // Read afresh before each key, because a merged area can carry the cursor farther than one
      // cell.
      if (!activeCell(run, &info)) return false;
      const KrRangeInfo& a = info.tActiveRange;
      // A plain cell has from equal to last. On a merged area over rows 3 to 5, from is 3 and last
      // is 5.
      const int from = axis == 0 ? a.nRow1 : a.nCol1, last = axis == 0 ? a.nRow2 : a.nCol2;
      const int to = axis == 0 ? toRow : toCol;
      // Being anywhere inside the active range ends this axis, so the walk can succeed on a merged
      // area that merely covers the target. The caller checks the selection for that reason.
      if (to >= from && to <= last) break;
      if (++keys > kMaxCaretKeys) return false;
      // With the cursor on rows 3 to 5, target row 8 gives 277 (down) and target row 1 gives 276
      // (up). Columns work the same way with 279 and 278.
      const uint16_t key = axis == 0 ? (to > last ? 277 : 276) : (to > last ? 279 : 278);
      if (caretKey(run, key, false).status != KmvActionResult::kDone) return false;
      KrCellInfo after;
      // `a` refers into `info`, which still holds the place before the key, so equal ranges mean
      // the key moved nothing. Stopping here saves spending the rest of the budget at an edge.
      if (!activeCell(run, &after) || std::memcmp(&after.tActiveRange, &a, sizeof a) == 0) return false;
    }
  }
  return true;
}

// Stretches the selection from (row, col) to (toRow, toCol) with shifted
// caret keys; false when the engine refused one.
bool stretchBy(KmvScriptContext& run, int row, int col, int toRow, int toCol) {
  // Rows first, then columns, each with the key for a positive and for a negative distance.
  const struct {
    int delta;
    uint16_t forward, backward;
  } axes[] = {{toRow - row, 277, 276}, {toCol - col, 279, 278}};
  for (const auto& axis : axes) {
    // A distance of 0 sends no key, so a range within one row or one column stretches along one
    // axis only.
    const int n = axis.delta < 0 ? -axis.delta : axis.delta;
    for (int i = 0; i < n; ++i) {
      if (caretKey(run, axis.delta > 0 ? axis.forward : axis.backward, true).status != KmvActionResult::kDone)
        return false;
    }
  }
  // True says only that the keys were accepted. A merged area may have widened the selection,
  // which the caller finds out with `selected`.
  return true;
}

// Whether the selection is the range asked for: the selection, not the
// active cell, which a merged area widens to the whole area.
bool selected(KmvScriptContext& run, int row1, int col1, int row2, int col2) {
  KrCellInfo info;
  if (!activeCell(run, &info)) return false;
  const KrRangeInfo& s = info.tSelectedRange;
  return s.nRow1 == row1 && s.nCol1 == col1 && s.nRow2 == row2 && s.nCol2 == col2;
}

// Puts text in double quotes for an output line, escaping quotes, backslashes and newlines so that
// one value stays on one line: a"b becomes "a\"b". Other control characters pass through
// unchanged. The text must not be null.
std::string quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    if (*p == '\n') {
      out += "\\n";
      continue;
    }
    out += *p;
  }
  return out + "\"";
}

// Names a range by its corners, 0-based in the record and 1-based in the name: rows 0 to 2 of
// columns 0 to 1 give "A1:B3". A single cell gets no colon.
std::string rangeName(const KrRangeInfo& r) {
  std::string s = KmvCellName(r.nRow1, r.nCol1);
  if (r.nRow2 != r.nRow1 || r.nCol2 != r.nCol1) s += ":" + KmvCellName(r.nRow2, r.nCol2);
  return s;
}

// A column given as letters ("C") or as a 0-based number.
bool parseColumn(const std::string& text, int* col) {
  if (text.empty()) return false;
  // The first character decides the form, so a mix such as "3C" is read as a number and refused at
  // the C.
  if (std::isdigit(static_cast<unsigned char>(text[0]))) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // 16383 is the last 0-based column, XFD. A number too large for long comes back from strtol as
    // its largest value and fails this test too.
    if (*end != 0 || v < 0 || v > 16383) return false;
    *col = static_cast<int>(v);
    return true;
  }
  // Letters count in base 26 with A as 1 and no zero digit: "AB" is 1 * 26 + 2 = 28, which gives
  // the 0-based column 27. Lower case is accepted.
  long v = 0;
  for (char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    v = v * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    // Tested inside the loop so that a long run of letters is refused before `v` can overflow.
    if (v > 16384) return false;
  }
  *col = static_cast<int>(v - 1);
  return true;
}

// Reads a name such as "B12" into the 0-based row 11 and column 1. Letters must come first and
// digits must fill the rest, so signs, spaces and "$" are refused. `*col` may already be written
// when the row turns out bad.
bool parseCell(const std::string& text, int* row, int* col) {
  size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  // Both parts must be there: "12" has no letters and "AB" has no digits.
  if (i == 0 || i == text.size() || !parseColumn(text.substr(0, i), col)) return false;
  long r = 0;
  for (size_t k = i; k < text.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    r = r * 10 + (text[k] - '0');
    // As with the column, the limit is tested at each digit so that no length of input overflows
    // `r`.
    if (r > 1048576) return false;
  }
  // Rows are 1-based in the text, so "A0" names no cell.
  if (r < 1) return false;
  *row = static_cast<int>(r - 1);
  return true;
}

}  // namespace

// Builds the name from 0-based indexes, the reverse of the parsing above. The letters come out
// last first: column 27 starts as c = 28 and gives B, then c = 1 gives A, so "AB". Taking 1 off
// before each division is what makes column 25 "Z" and column 26 "AA".
std::string KmvCellName(int row, int col) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// Parses "B2" or "B2:D5" into 0-based corners; a single cell is returned as both corners. The
// corners keep the order they were written in and are not sorted. A second colon lands in the
// second cell's digits and is refused. On false the outputs may be partly written.
bool KmvParseCellRange(const std::string& text, int* row1, int* col1, int* row2, int* col2) {
  const size_t colon = text.find(':');
  // Without a colon the position is npos, and substr then takes the whole text.
  if (!parseCell(text.substr(0, colon), row1, col1)) return false;
  if (colon == std::string::npos) {
    *row2 = *row1, *col2 = *col1;
    return true;
  }
  return parseCell(text.substr(colon + 1), row2, col2);
}

// Selects a cell or range in one of two ways, caret keys for a near target and the name box for a
// far one or where the keys fail. Success is reported only after the engine's selection reads back
// as the range asked for.
KmvActionResult KmvSelectCells(KmvScriptContext& run, const std::string& range) {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  if (!KmvParseCellRange(range, &row1, &col1, &row2, &col2)) return KmvActionResult::failed("not a cell reference: " + range, 2);
  KrCellInfo info;
  if (!activeCell(run, &info)) return KmvActionResult::notDone("the engine shows no cell");
  // The name is rebuilt from the parsed corners, so "b2:b2" is asked for as "B2" and messages show
  // the same form.
  const std::string asked = KmvCellName(row1, col1) + (row2 != row1 || col2 != col1 ? ":" + KmvCellName(row2, col2) : "");
  // A far cell is reached as the host's go-to does, through the name box:
  // a key at a time to the last cell of a sheet is a million keys.
  const auto keys = [](int r1, int c1, int r2, int c2) { return std::abs(r2 - r1) + std::abs(c2 - c1); };
  // Counts the keys to the first corner plus those to stretch to the second. From A1 to C5:D9 that
  // is 4 + 2 and 4 + 1, 11 keys in all, so the caret is used.
  if (keys(info.tActiveRange.nRow1, info.tActiveRange.nCol1, row1, col1) + keys(row1, col1, row2, col2) <=
      kMaxCaretKeys) {
    // The cursor to the first corner, then the selection stretched to the
    // second, as the host's caret keys do.
    if (walkTo(run, row1, col1) && selected(run, row1, col1, row1, col1) &&
        ((row2 == row1 && col2 == col1) || stretchBy(run, row1, col1, row2, col2)) &&
        selected(run, row1, col1, row2, col2))
      return KmvActionResult::done();
    // The keys cannot select it (a cell inside a merged area, a selection a
    // merged area widens): the host goes to it by name.
  }
  auto go = entry<int32_t (*)(const char*)>(run, "KrSetNameBoxText");
  if (go == nullptr) return missing("KrSetNameBoxText");
  if (go(asked.c_str()) != 1) return KmvActionResult::notDone("the engine did not go to " + asked);
  // The session settles before the state is read, so that the check below looks at the result of
  // the go-to.
  run.session().settle();
  if (!activeCell(run, &info)) return KmvActionResult::notDone("the engine shows no cell");
  // An accepted name does not prove the selection: a merged area can widen it. The message then
  // gives both ranges.
  if (!selected(run, row1, col1, row2, col2))
    return KmvActionResult::notDone("the selection is " +
                                    (info.tSelectedRange.nRow1 < 0 ? std::string("none") : rangeName(info.tSelectedRange)) +
                                    ", not " + asked);
  return KmvActionResult::done();
}

// Prints a line for each sheet that has a name and then the totals. Numbers run over the named
// sheets only: of three sheets with the second unnamed, it prints sheets 1 and 2, then "sheets 3,
// 1 hidden".
KmvActionResult KmvQuerySheets(KmvScriptContext& run) {
  auto count = entry<int32_t (*)()>(run, "KrGetSheetCount");
  auto names = entry<void (*)(char**)>(run, "KrGetSheetNameList");
  auto current = entry<int32_t (*)()>(run, "KrGetCurrentSheetIndex");
  if (count == nullptr || names == nullptr || current == nullptr) return missing("KrGetSheetCount");
  const int32_t n = count();
  if (n <= 0) return KmvActionResult::notDone("no workbook is open");
  // One 94-byte buffer per sheet, owned here and filled by the library through `table`. `buffers`
  // must not grow once the pointers are taken.
  std::vector<std::vector<char>> buffers(static_cast<size_t>(n), std::vector<char>(94, 0));
  std::vector<char*> table;
  for (auto& b : buffers) table.push_back(b.data());
  names(table.data());
  // The host lists the visible sheets by name; hidden ones have none.
  int named = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Forces an end on the name, so that a full buffer cannot send the printing past it.
    buffers[static_cast<size_t>(i)][93] = 0;
    if (buffers[static_cast<size_t>(i)][0] == 0) continue;
    std::fprintf(run.out(), "sheet %d %s\n", named + 1, quoted(table[static_cast<size_t>(i)]).c_str());
    ++named;
  }
  std::fprintf(run.out(), "sheets %d, %d hidden, current %d\n", n, n - named, current());
  return KmvActionResult::done();
}

// Prints the active cell's name, format type and shown text, drawing on three library calls
// because no single record used here holds them all.
KmvActionResult KmvQueryCell(KmvScriptContext& run) {
  auto formatInfo = entry<int32_t (*)(void*)>(run, "KrGetFormatInfo");
  // The link query hands over the active cell's shown text as it stands,
  // link or not; a touch on the cell drops its blanks.
  auto shown = entry<int32_t (*)(int32_t*, char*, char*)>(run, "KrGetHyperLinkInfo_Sheet");
  KrCellInfo info;
  if (formatInfo == nullptr) return missing("KrGetFormatInfo");
  if (shown == nullptr) return missing("KrGetHyperLinkInfo_Sheet");
  if (!activeCell(run, &info)) return KmvActionResult::notDone("the engine shows no cell");
  const KrRangeInfo* a = &info.tActiveRange;
  char text[2083] = {}, target[2083] = {};
  int32_t kind = 0;
  // The answer is not tested, since the text is wanted with or without a link; `kind` and `target`
  // are there only because the call fills them.
  shown(&kind, text, target);
  text[sizeof text - 1] = 0;
  uint8_t format[120] = {};
  // Stays -1 in the output when the format call does not answer 1, which keeps a failed query
  // apart from a type 0.
  int32_t type = -1;
  // The type is a 32-bit value at byte 112 of the 120-byte record.
  if (formatInfo(format) == 1) std::memcpy(&type, format + 112, 4);
  std::fprintf(run.out(), "cell %s type %d text %s\n", rangeName(*a).c_str(), type, quoted(text).c_str());
  return KmvActionResult::done();
}

// Prints the selected range beside the active cell, the library's own reference text, the
// whole-row and whole-column answers and the cell's size. A negative first row in the record
// stands for no selection and prints "none".
KmvActionResult KmvQuerySelection(KmvScriptContext& run) {
  auto reference = entry<int32_t (*)(char**)>(run, "KrGetSelectionRange");
  auto release = entry<void (*)(void*, int32_t)>(run, "KrReleaseData");
  auto wholeRows = entry<int32_t (*)()>(run, "KrIsWholeRowsSelected");
  auto wholeCols = entry<int32_t (*)()>(run, "KrIsWholeColsSelected");
  KrCellInfo info;
  if (reference == nullptr || release == nullptr || wholeRows == nullptr || wholeCols == nullptr)
    return missing("KrGetSelectionRange");
  if (!activeCell(run, &info)) return KmvActionResult::notDone("the engine shows no cell");
  char* text = nullptr;
  // Both tests are needed before `text` is printed: the call must answer 1 and must have set the
  // pointer.
  const bool named = reference(&text) == 1 && text != nullptr;
  std::fprintf(run.out(), "selection %s active %s reference %s rows %d columns %d height %d width %d\n",
               info.tSelectedRange.nRow1 < 0 ? "none" : rangeName(info.tSelectedRange).c_str(),
               rangeName(info.tActiveRange).c_str(), named ? quoted(text).c_str() : "none", wholeRows(), wholeCols(),
               info.wRowHeight, info.wColWidth);
  // The library allocated the string, so it goes back through the library's release function, and
  // only after the print above has used it.
  if (text != nullptr) release(text, 0);
  return KmvActionResult::done();
}

// Prints the selection's handles on a single line built in pieces: the first print has no newline
// and the one for the menu ends it. A return added in between would leave the line open.
KmvActionResult KmvQueryHandles(KmvScriptContext& run) {
  auto info = entry<int32_t (*)(void*)>(run, "KrGetSheetSelectionInfo");
  auto menu = entry<int32_t (*)(char*, int32_t)>(run, "KrGetSheetTouchMenu");
  if (info == nullptr || menu == nullptr) return missing("KrGetSheetSelectionInfo");
  KrSheetSelectionRecord r;
  std::memset(&r, 0, sizeof r);
  if (info(&r) != 1) return KmvActionResult::notDone("the engine shows no sheet");
  std::fprintf(run.out(), "handles kind %d rect %d %d %d %d size %d %d resize %d", r.kind, r.left, r.top, r.right,
               r.bottom, r.width, r.height, r.resizeMode);
  // The count comes from the engine, so it is also held to the size of the record's point array.
  for (int i = 0; i < r.pointCount && i < KrSheetSelectionRecord::kMaxPoints; ++i)
    std::fprintf(run.out(), " point %d %d type %d", r.points[i][0], r.points[i][1], r.points[i][2]);
  auto objects = entry<int32_t (*)(void*, int32_t)>(run, "KrGetSheetObjectInfo");
  // Asked with no buffer, so only the returned number is used. This part and the two after it are
  // optional: a library without the function leaves them off the line.
  if (objects != nullptr) std::fprintf(run.out(), " objects %d", objects(nullptr, 0));
  auto anchors = entry<int32_t (*)(int32_t*, int32_t)>(run, "KrGetSheetObjectAnchorPoints");
  if (anchors != nullptr) {
    // Room for four points as pairs of x and y, matching the 4 passed below. A larger count is
    // printed as it is, but at most four pairs follow it.
    int32_t at[8] = {};
    const int32_t n = anchors(at, 4);
    if (n >= 0) std::fprintf(run.out(), " anchors %d", n);
    for (int32_t i = 0; i < n && i < 4; ++i) std::fprintf(run.out(), " %d %d", at[2 * i], at[2 * i + 1]);
  }
  auto clicked = entry<uint8_t (*)()>(run, "KrIsClicked");
  if (clicked != nullptr) std::fprintf(run.out(), " clicked %d", clicked());
  char name[64] = {};
  menu(name, sizeof name);
  std::fprintf(run.out(), " menu %s\n", name[0] != 0 ? name : "none");
  return KmvActionResult::done();
}

// Prints the active cell's comment or, with `all`, steps through the sheet's comments and numbers
// them. The walk moves the engine's cursor, which is not put back.
KmvActionResult KmvQueryComment(KmvScriptContext& run, bool all) {
  auto comment = entry<int32_t (*)(char*)>(run, "KrGetCommentText");
  if (comment == nullptr) return missing("KrGetCommentText");
  // Reads the comment under the cursor and the cell it belongs to. Text comes back in quotes and a
  // lack of one as the bare word none, so a comment that reads "none" is not mistaken for a
  // missing one.
  auto one = [&](std::string* cell) {
    std::vector<char> text(1537, 0);
    const int32_t has = comment(text.data());
    text.back() = 0;
    KrCellInfo info;
    *cell = activeCell(run, &info) ? rangeName(info.tActiveRange) : std::string("?");
    return has == 1 ? quoted(text.data()) : std::string("none");
  };
  std::string cell;
  if (!all) {
    const std::string text = one(&cell);
    std::fprintf(run.out(), "comment %s %s\n", cell.c_str(), text.c_str());
    return KmvActionResult::done();
  }
  // The walk the host's next-comment button makes (IGetNextCommentText),
  // until it comes back to the first comment it reached.
  std::vector<std::string> seen;
  // The bound ends the walk even if the engine never returns to the first comment.
  for (int i = 0; i < 100000; ++i) {
    uint8_t record[8] = {};
    const uint16_t type = 802;
    std::memcpy(record, &type, 2);
    KmvActionResult r = run.send(record);
    if (r.status != KmvActionResult::kDone) return r;
    const std::string text = one(&cell);
    // With comments in B2 and D5 the third step lands on B2 again, which equals the first cell
    // seen, so the walk ends with a count of 2. The test comes before the print so that B2 is not
    // listed twice.
    if (text == "none" || (!seen.empty() && seen.front() == cell)) break;
    seen.push_back(cell);
    std::fprintf(run.out(), "comment %zu %s %s\n", seen.size(), cell.c_str(), text.c_str());
  }
  std::fprintf(run.out(), "comments %zu\n", seen.size());
  return KmvActionResult::done();
}

// Lists the values the filter of one column offers, then prints its menu. The column may be
// letters or a 0-based number, so "C" and "2" mean the same one.
KmvActionResult KmvQueryFilterItems(KmvScriptContext& run, const std::string& column) {
  auto items = entry<int32_t (*)(int32_t, char*, int32_t)>(run, "KrGetAutoFilterItems");
  if (items == nullptr) return missing("KrGetAutoFilterItems");
  int col = 0;
  if (!parseColumn(column, &col)) return KmvActionResult::failed("not a column: " + column, 2);
  std::vector<char> buffer(1 << 20, 0);
  const int32_t n = items(col, buffer.data(), static_cast<int32_t>(buffer.size()));
  // A negative count means no filter range covers the column; 0 is a valid answer and prints an
  // empty list.
  if (n < 0) return KmvActionResult::notDone("no filter range holds column " + column);
  std::fprintf(run.out(), "filter-items %s %d\n", column.c_str(), n);
  size_t at = 0;
  for (int32_t i = 0; i < n && at < buffer.size(); ++i) {
    const char* text = buffer.data() + at;
    std::fprintf(run.out(), "  %s\n", quoted(text).c_str());
    // The items lie back to back, each ended by a zero byte: after "ab" at offset 0 the next one
    // starts at 3.
    at += std::strlen(text) + 1;
  }
  KmvPrintFilterMenu(run, column);
  return KmvActionResult::done();
}

// Prints the chart's type, title and counts, then its item names, then a line per series with its
// values. Numbers on the lines are 1-based, while the arrays are read from 0.
KmvActionResult KmvQueryChartData(KmvScriptContext& run) {
  auto data = entry<int32_t (*)(void*)>(run, "KrGetKWPChartData_Editor");
  if (data == nullptr) return missing("KrGetKWPChartData_Editor");
  // Kept on the heap and freed on every return path by the unique_ptr.
  std::unique_ptr<KrChartData> record(new KrChartData());
  std::memset(record.get(), 0, sizeof(KrChartData));
  if (data(record.get()) != 1) return KmvActionResult::notDone("the document shows no chart");
  // Reads a fixed-size field up to its zero byte or its full size, so a field filled to the last
  // byte needs no terminator.
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  std::fprintf(run.out(), "chart type %d series %d items %d title %s style %d\n", record->nChartType,
               record->nSerialCnt, record->nItemCnt, quoted(text(record->szTitle, 94).c_str()).c_str(),
               record->nStyleID);
  // The engine's count is capped at the array size, here and in the loops over series, so the
  // header line may show more items than are listed.
  for (int i = 0; i < record->nItemCnt && i < kKrChartDataMaxCount; ++i)
    std::fprintf(run.out(), "  item %d %s\n", i + 1, quoted(text(record->itemNames[i], 31).c_str()).c_str());
  for (int j = 0; j < record->nSerialCnt && j < kKrChartDataMaxCount; ++j) {
    std::string line = "  series " + std::to_string(j + 1) + " " + quoted(text(record->seriesNames[j], 31).c_str());
    for (int i = 0; i < record->nItemCnt && i < kKrChartDataMaxCount; ++i)
      line += " " + text(KrChartDataCell(record.get(), j, i), 32);
    std::fprintf(run.out(), "%s\n", line.c_str());
  }
  return KmvActionResult::done();
}

// Prints the chart's axes from a 112-byte record read by offset. The library's answer is printed
// and not tested; since the record starts zeroed, a call that fills nothing yields the header line
// and no axes.
KmvActionResult KmvQueryChartAxes(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(void*)>(run, "KrGetChartAxesInfo");
  if (f == nullptr) return missing("KrGetChartAxesInfo");
  uint8_t r[112] = {};
  const int32_t answer = f(r);
  // memcpy reads the fields without relying on the byte array's alignment.
  auto i16 = [&](size_t at) { int16_t v; std::memcpy(&v, r + at, 2); return static_cast<int>(v); };
  auto i32 = [&](size_t at) { int32_t v; std::memcpy(&v, r + at, 4); return static_cast<int>(v); };
  std::fprintf(run.out(), "chart-axes %d type %d nonpositive %d\n", answer, i16(2), r[108]);
  for (size_t k = 0; k < 5; ++k) {
    // Five axis slots, each spread over parallel arrays; the byte at 4 + k tells whether slot k is
    // in use. For k = 2 that is byte 6, with flags at 11, rotation at 24, scale at 38, the double
    // value at 64 and the unit at 96.
    if (r[4 + k] == 0) continue;
    double value = 0;
    std::memcpy(&value, r + 48 + 8 * k, sizeof value);
    std::fprintf(run.out(), "  axis %zu flags %d rotation %d scale %d value %g unit %d\n", k, r[9 + k],
                 i32(16 + 4 * k), r[36 + k], value, i32(88 + 4 * k));
  }
  return KmvActionResult::done();
}

// Prints the data label settings from a 14-byte record of 16-bit fields, except for the single
// byte at 8. The library's answer leads the line, so a refused call still shows.
KmvActionResult KmvQueryChartLabels(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(void*)>(run, "KrGetChartDataLabelInfo");
  if (f == nullptr) return missing("KrGetChartDataLabelInfo");
  uint8_t r[14] = {};
  const int32_t answer = f(r);
  auto i16 = [&](size_t at) { int16_t v; std::memcpy(&v, r + at, 2); return static_cast<int>(v); };
  std::fprintf(run.out(), "chart-labels %d kind %d contents %d position %d formatted %d decimals %d negative %d\n",
               answer, i16(2), i16(4), i16(6), r[8], i16(10), i16(12));
  return KmvActionResult::done();
}

KmvActionResult KmvQueryChartFonts(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(void*)>(run, "KrGetChartFontInfo");
  if (f == nullptr) return missing("KrGetChartFontInfo");
  // Six 32-byte names the caller provides, then the size ratio.
  char names[6][32] = {};
  // The library writes through these pointers into `names`, so both must live until the printing
  // is done. The member order is the layout the library expects: six pointers, then the float.
  struct {
    char* names[6];
    float ratio;
  } record{{names[0], names[1], names[2], names[3], names[4], names[5]}, 0.0f};
  const int32_t answer = f(&record);
  std::string line = "chart-fonts " + std::to_string(answer);
  // A name may fill all 32 bytes without a zero, so its length is bounded before it is quoted.
  for (auto& name : names) line += " " + quoted(std::string(name, strnlen(name, 32)).c_str());
  std::fprintf(run.out(), "%s ratio %.3f\n", line.c_str(), static_cast<double>(record.ratio));
  return KmvActionResult::done();
}

// Lists the PDF's annotations with page, type, rectangle and any text. Building the list has to
// come first, then the session settles, and only then are items read.
KmvActionResult KmvQueryPdfAnnotations(KmvScriptContext& run) {
  auto build = entry<int32_t (*)()>(run, "KrGetPDFAnnotCount");
  auto item = entry<int32_t (*)(int32_t, void*)>(run, "KrGetPDFAnnotListItem");
  if (build == nullptr || item == nullptr) return missing("KrGetPDFAnnotListItem");
  // The count goes to the host's callback; the list is read item by item.
  build();
  run.session().settle();
  int n = 0;
  std::string lines;
  for (int32_t i = 0; i < 100000; ++i) {
    KrPdfAnnotRecord r;
    std::memset(&r, 0, sizeof r);
    // The end of the list is found by the first item the library refuses, so the loop needs no
    // count of its own.
    if (item(i, &r) != 1) break;
    char line[160];
    std::snprintf(line, sizeof line, "  %d page %d index %d type %d subtype %d rect %.1f %.1f %.1f %.1f", i, r.nPageNum,
                  r.nIndex, r.nType, r.nSubType, r.rect[0], r.rect[1], r.rect[2], r.rect[3]);
    // Lines are gathered first because the total is printed ahead of them.
    lines += line;
    // The annotation's text, when it has one.
    if (const char* text = KrPdfAnnotRecordText(r)) lines += " text " + quoted(text);
    lines += "\n";
    ++n;
  }
  std::fprintf(run.out(), "pdf-annotations %d\n%s", n, lines.c_str());
  return KmvActionResult::done();
}

namespace {

// One level of the outline below `parent`, depth first.
KmvActionResult outlineLevel(KmvScriptContext& run, int32_t parent, int level, int* entries) {
  auto count = entry<int32_t (*)(int32_t)>(run, "KrGetPDFTOCCount");
  auto list = entry<int32_t (*)(int32_t, void*)>(run, "KrGetPDFTOCList");
  auto release = entry<void (*)(void*, int32_t)>(run, "KrReleaseData");
  if (count == nullptr || list == nullptr || release == nullptr) return missing("KrGetPDFTOCList");
  // Bounds the recursion; entries deeper than 64 levels are left out and the listing still counts
  // as done.
  if (level > 64) return KmvActionResult::done();
  const int32_t n = count(parent);
  if (n <= 0) return KmvActionResult::done();
  std::vector<KrPdfTocEntry> items(static_cast<size_t>(n));
  std::memset(items.data(), 0, items.size() * sizeof(KrPdfTocEntry));
  // Only the entries the library says it wrote are read and released below, which may be fewer
  // than `n`.
  const int32_t written = list(parent, items.data());
  for (int32_t i = 0; i < written; ++i) {
    const KrPdfTocEntry& e = items[static_cast<size_t>(i)];
    // The page the entry shows: followed, then read back.
    KmvOutlineGoto(run, e.item);
    // The entry as the host reads it: the title's UTF-8 byte count, the
    // action's kind (9 without one), its web address for kind 3 and the
    // style flags, so a change of the title's encoding shows here.
    std::string line = std::to_string(level) + " " + quoted(e.szTitle != nullptr ? e.szTitle : "") + " item " +
                       std::to_string(e.item) + " page " + std::to_string(run.session().currentPage()) + " bytes " +
                       std::to_string(e.nTitleLen) + " kind " + std::to_string(e.nBookmarkType);
    if (e.szURL != nullptr) line += " url " + quoted(e.szURL);
    if (e.font_style != 0) line += " style " + std::to_string(e.font_style);
    std::fprintf(run.out(), "%s\n", line.c_str());
    // The counter is shared by all levels, so the caller ends up with the total for the whole
    // outline.
    ++*entries;
    // Children are printed right after their parent and before its next sibling. This level's
    // strings stay allocated meanwhile.
    if (e.bHasKids != 0) outlineLevel(run, e.item, level + 1, entries);
  }
  // Titles and addresses belong to the library and are released once all lines of this level are
  // printed.
  for (int32_t i = 0; i < written; ++i) {
    release(items[static_cast<size_t>(i)].szTitle, 0);
    release(items[static_cast<size_t>(i)].szURL, 0);
  }
  return KmvActionResult::done();
}

}  // namespace

// Asks the library for the rectangle that matches an area on a page and prints it after the
// library's answer. `mode` goes after the four coordinates in the library's call. The rectangle
// prints as zeros if the call sets nothing.
KmvActionResult KmvPdfTextRect(KmvScriptContext& run, int32_t page, int32_t mode,
                               const int32_t area[4]) {
  auto f = entry<int32_t (*)(int32_t, float, float, float, float, int32_t, int32_t*, int32_t*,
                             int32_t*, int32_t*)>(run, "KrGetPDFAnnotRectForView");
  if (f == nullptr) return missing("KrGetPDFAnnotRectForView");
  int32_t l = 0, t = 0, r = 0, b = 0;
  const int32_t answer = f(page, float(area[0]), float(area[1]), float(area[2]), float(area[3]),
                           mode, &l, &t, &r, &b);
  std::fprintf(run.out(), "pdf-text-rect %d %d %d %d %d\n", answer, l, t, r, b);
  return KmvActionResult::done();
}

// Prints the whole outline and its total. It starts at parent 0 as level 1. Listing follows every
// entry to learn its page, so the view is moved by the command.
KmvActionResult KmvPdfOutline(KmvScriptContext& run) {
  int entries = 0;
  KmvActionResult r = outlineLevel(run, 0, 1, &entries);
  if (r.status != KmvActionResult::kDone) return r;
  std::fprintf(run.out(), "pdf-outline %d entries\n", entries);
  return KmvActionResult::done();
}

// Sends the engine to an outline entry. The handle is cut to 32 bits and placed at byte 4; bytes 2
// and 3 stay 0.
KmvActionResult KmvOutlineGoto(KmvScriptContext& run, long handle) {
  uint8_t record[8] = {};
  const uint16_t type = 1543;  // IGotoPDFBookmark
  const int32_t value = static_cast<int32_t>(handle);
  std::memcpy(record, &type, 2);
  std::memcpy(record + 4, &value, 4);
  return run.send(record);
}

namespace {

// The selected text and whether a selection notice (event 1536, code
// 1541) came since message `before`, on one line after `what`.
KmvActionResult reportSelection(KmvScriptContext& run, const char* what, size_t before) {
  auto mark = entry<int32_t (*)(char*, int32_t)>(run, "KrGetMarkString_Editor");
  if (mark == nullptr) return missing("KrGetMarkString_Editor");
  std::vector<char> text(4096, 0);
  mark(text.data(), static_cast<int32_t>(text.size()));
  text.back() = 0;
  const auto& messages = run.session().messages();
  bool notice = false;
  for (size_t i = before < messages.size() ? before : 0; i < messages.size(); ++i)
    if (messages[i].first == 1541) notice = true;
  std::fprintf(run.out(), "%s %s notice %s\n", what, quoted(text.data()).c_str(), notice ? "1536/1541" : "none");
  return KmvActionResult::done();
}

// Sends one pointer event at (x, y). The callers below use action 0 to press, 1 to move, 2 to lift
// and 3 for the long press, and a gesture has to start with 0 and end with 2.
KmvActionResult hidAt(KmvScriptContext& run, int action, long x, long y) {
  KrHIDActionEvent r;
  std::memset(&r, 0, sizeof r);
  r.type = kKrEvHIDAction;
  r.nArg1 = action;
  r.nArg2 = static_cast<int32_t>(x);
  r.nArg3 = static_cast<int32_t>(y);
  return run.send(&r);
}

}  // namespace

// Selects PDF text by dragging from one point to the other, then reports the marked text and
// whether a notice came. A refused event ends the gesture at once and its result is returned.
KmvActionResult KmvPdfSelect(KmvScriptContext& run, long x1, long y1, long x2, long y2) {
  auto select = entry<int32_t (*)(uint8_t)>(run, "KrSelectPdfObject");
  if (select == nullptr) return missing("KrSelectPdfObject");
  select(1);
  // Taken before the press, so that a notice raised by any event of the gesture falls after this
  // mark.
  const size_t before = run.session().messages().size();
  KmvActionResult r = hidAt(run, 0, x1, y1);
  // Eight even moves, the last exactly on the end point. Multiplying before dividing keeps short
  // drags moving: a distance of 4 gives offsets 0, 1, 1, 2, 2, 3, 3, 4, where dividing first would
  // give 0 throughout.
  for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i)
    r = hidAt(run, 1, x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
  if (r.status == KmvActionResult::kDone) r = hidAt(run, 2, x2, y2);
  if (r.status != KmvActionResult::kDone) return r;
  return reportSelection(run, "select", before);
}

KmvActionResult KmvLongPress(KmvScriptContext& run, long x, long y) {
  const size_t before = run.session().messages().size();
  // A press, the host's long-press action, the lift.
  KmvActionResult r = hidAt(run, 0, x, y);
  if (r.status == KmvActionResult::kDone) r = hidAt(run, 3, x, y);
  if (r.status == KmvActionResult::kDone) r = hidAt(run, 2, x, y);
  if (r.status != KmvActionResult::kDone) return r;
  return reportSelection(run, "long-press", before);
}

KmvActionResult KmvFind(KmvScriptContext& run, const std::string& text, bool back, bool matchCase, bool word) {
  // Stored before the branch, so a search is remembered for workbooks and other documents alike,
  // found or not.
  KmvRememberFind(text, back, matchCase, word);
  if (KmvOnWorkbook(run)) {
    // A workbook: the sheet search's record, whole words meaning the whole
    // cell; the hit's sheet and cell, or "not found".
    KmvActionResult sent;
    int32_t count = 0;
    // The choices are separate bits: matching case while searching backwards is 2 + 8 = 10.
    const int32_t options = (matchCase ? 2 : 0) | (word ? 4 : 0) | (back ? 8 : 0);
    const int32_t code = KmvSheetSearch(run, text, std::string(), options, &count, &sent);
    // A negative code means the search was not carried out, and `sent` holds the result to hand
    // on.
    if (code < 0) return sent;
    KrCellInfo info;
    if (code == 1 && activeCell(run, &info)) {
      std::fprintf(run.out(), "find sheet %d cell %s\n", entry<int32_t (*)()>(run, "KrGetCurrentSheetIndex")(),
                   rangeName(info.tActiveRange).c_str());
    } else {
      std::fprintf(run.out(), "find not found\n");
    }
    return KmvActionResult::done();
  }
  // ISearchStart: +2 the text, +132 match case, +136 whole words, +140
  // backwards.
  KrSearchEvent r;
  std::memset(&r, 0, sizeof r);
  r.type = kKrEvSearch;
  // Copies at most one byte less than the field; the zeroed record supplies the terminator. Longer
  // search text is cut.
  std::strncpy(r.pStrFind, text.c_str(), sizeof r.pStrFind - 1);
  r.nArg2 = matchCase ? 1 : 0;
  r.nArg3 = word ? 1 : 0;
  r.nArg4 = back ? 1 : 0;
  KmvActionResult sent = run.send(&r);
  if (sent.status != KmvActionResult::kDone) return sent;
  return KmvReportFind(run);
}

// Reports the last search by reading the marked text, since a hit is left marked in the document.
// The page is the session's current one and is printed even when nothing was hit.
KmvActionResult KmvReportFind(KmvScriptContext& run) {
  auto mark = entry<int32_t (*)(char*, int32_t)>(run, "KrGetMarkString_Editor");
  if (mark == nullptr) return missing("KrGetMarkString_Editor");
  std::vector<char> text(4096, 0);
  const bool hit = mark(text.data(), static_cast<int32_t>(text.size())) == 1;
  text.back() = 0;
  std::fprintf(run.out(), "find page %d hit %s\n", run.session().currentPage(), hit ? quoted(text.data()).c_str() : "none");
  return KmvActionResult::done();
}

