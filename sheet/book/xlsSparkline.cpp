/*
 * Turns the text of a data range and a location into cell positions, reads the cells as points and
 * draws them as a line, columns or win/loss bars. Drawing starts by collecting: the range is
 * walked, hidden values dropped and the rest squeezed into no more points than the area has
 * pixels, with flags for first, last, high, low and negative that later choose the colours. The
 * parsed area and the range text describe the same block, so code that moves one must rewrite the
 * other. The list owns its sparklines and drops those whose own cell is deleted by a row or column
 * change.
 */
#include "sheet/book/xlsSparkline.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/services/KrUnits.h"
#include "common/text/KrUtf8.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Rows and columns count from 0 here, so the last valid ones are 1048575 and 16383 (XFD).
constexpr int32_t kRows = 1048576, kColumns = 16384;

// "$B$5" -> "B5".
std::string WithoutDollars(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '$') out.push_back(c);
  return out;
}

// One cell reference: letters then digits, nothing else, inside the grid.
bool ParseCell(const std::string& text, int32_t* row, int32_t* col) {
  // Dollars go first, so "$B$5" and "B5" both give row 4, column 1. The outputs are written only
  // on success; callers keep their own defaults otherwise.
  const std::string s = WithoutDollars(text);
  size_t i = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])) != 0) ++i;
  // Needs one to three letters with something after them: "B", "5" and "ABCD1" all fail here.
  if (i == 0 || i == s.size() || i > 3) return false;
  for (size_t j = i; j < s.size(); ++j)
    if (s[j] < '0' || s[j] > '9') return false;
  const int32_t r = ParseRowNumber(s.c_str()) - 1, c = ParseColumnLetters(s.c_str());
  if (r < 0 || r >= kRows || c < 0 || c >= kColumns) return false;
  *row = r, *col = c;
  return true;
}

std::string Upper(const std::string& s) {
  // Used to compare sheet names without regard to case. The cast to unsigned char matters: UTF-8
  // bytes above 127 may be negative as char, which toupper does not accept.
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string SheetName(const xlsSheet* sheet) {
  // Converted to UTF-8 because the sheet name cut from a range text is a byte string, and the two
  // are compared.
  std::string out;
  const KrString& name = sheet->getName();
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(name.unicode()), static_cast<size_t>(name.length()));
  return out;
}

// The number a cell gives a point; false for an empty or error cell.
bool PointValue(const xlsCellRecord* cell, double* out) {
  if (cell == nullptr) return false;
  switch (cell->getType()) {
    case xlsValue::kNumber:
    case xlsValue::kBoolean:
      *out = cell->getNumber();
      // Infinity and NaN are refused here, since one of them would spoil the scale computed from
      // the highest and lowest value.
      return std::isfinite(*out);
    case xlsValue::kText:
      *out = cell->asNumber(nullptr);
      return std::isfinite(*out);
    default:
      return false;
  }
}

bool Hidden(const xlsRowColInfoList* list, int32_t i) {
  // A line without a layout record counts as visible.
  if (list == nullptr) return false;
  const xlsRowColInfo* info = list->lookup(i);
  return info != nullptr && info->hidden != 0;
}

// Moves one coordinate for lines inserted or deleted at `at`; false when it
// lay in the deleted lines.
bool Move(int32_t* v, int32_t at, int32_t count, int32_t limit) {
  if (count > 0) {
    // Lines at or after the insertion move on; a coordinate pushed over the grid's end stops at
    // the last line.
    if (*v >= at) *v = std::min(*v + count, limit - 1);
    return true;
  }
  const int32_t gone = -count;
  if (*v >= at + gone) {
    *v -= gone;
  } else if (*v >= at) {
    return false;
  }
  return true;
}

uint32_t Black() { return kXlsDirectColourMask; }

}  // namespace

bool xlsSparkline::setDataRange(const std::string& text) {
  // The text is kept even when it can't be parsed; then hasArea_ stays false and nothing is
  // collected or drawn.
  dataRange = text;
  hasArea_ = false;
  areaSheet_.clear();
  std::string refs = text;
  // The last exclamation mark separates sheet and cells, because a quoted sheet name may contain
  // one itself.
  const size_t bang = text.rfind('!');
  if (bang != std::string::npos) {
    std::string name = text.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      std::string unquoted;
      for (size_t i = 1; i + 1 < name.size(); ++i) {
        // Inside quotes a doubled apostrophe stands for one: 'It''s' becomes It's.
        unquoted.push_back(name[i]);
        if (name[i] == '\'' && i + 2 < name.size() && name[i + 1] == '\'') ++i;
      }
      name = unquoted;
    }
    if (name.empty()) return false;
    areaSheet_ = name;
    refs = text.substr(bang + 1);
  }
  const size_t colon = refs.find(':');
  // A colon is required, so a single cell has to be written as B5:B5.
  if (colon == std::string::npos) return false;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!ParseCell(refs.substr(0, colon), &r1, &c1) || !ParseCell(refs.substr(colon + 1), &r2, &c2)) return false;
  // The corners may come in any order: D9:B2 gives the same area as B2:D9. The code that walks and
  // shifts the area relies on row1 <= row2 and col1 <= col2.
  area_ = xlsRange(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
  hasArea_ = true;
  markDirty();
  return true;
}

bool xlsSparkline::setUp(const std::string& dataRangeText, const std::string& locationText) {
  int32_t row = 0, col = 0;
  // The location is tested before anything is stored, so a bad one leaves the sparkline as it was.
  // A bad data range has already replaced the old one when it fails.
  if (!ParseCell(locationText, &row, &col)) return false;
  if (!setDataRange(dataRangeText)) return false;
  location = WithoutDollars(locationText);
  xlsPalette* palette = sheet_ != nullptr && sheet_->getBook() != nullptr ? sheet_->getBook()->getPalette() : nullptr;
  auto index = [palette](uint32_t r, uint32_t g, uint32_t b) {
    // Packs the colour as red, green, blue: 36, 64, 98 is 0x244062. Without a palette each colour
    // is -1, which drawing takes as not set.
    return palette != nullptr ? palette->indexOf((r << 16) | (g << 8) | b, true) : -1;
  };
  colours[kSeries] = colours[kMarkers] = index(36, 64, 98);
  colours[kFirstColour] = colours[kLastColour] = index(149, 179, 215);
  colours[kHighColour] = colours[kLowColour] = index(79, 129, 189);
  colours[kNegativeColour] = index(192, 80, 77);
  colours[kAxisColour] = index(0, 0, 0);
  return true;
}

int32_t xlsSparkline::getRow() const {
  // Parsed from the location text on each call, so there is no second copy to keep in step when
  // the location changes. -1 means the text names no cell.
  int32_t row = -1, col = -1;
  return ParseCell(location, &row, &col) ? row : -1;
}

int32_t xlsSparkline::getColumn() const {
  int32_t row = -1, col = -1;
  return ParseCell(location, &row, &col) ? col : -1;
}

bool xlsSparkline::dataArea(std::string* sheetName, xlsRange* area) const {
  if (!hasArea_) return false;
  // An empty name means the data lies on the sparkline's own sheet.
  if (sheetName != nullptr) *sheetName = areaSheet_;
  if (area != nullptr) *area = area_;
  return true;
}

bool xlsSparkline::collect(int32_t columns, std::vector<Point>* points, double* maximum, double* minimum) {
  points->clear();
  // Cleared before the first return, so a collection that fails also counts as done until the next
  // markDirty.
  valuesDirty = layoutDirty = 0;
  if (!hasArea_ || sheet_ == nullptr) return false;
  const xlsSheet* sheet = sheet_;
  // A range naming another sheet is looked up by name each time; if the workbook has no such
  // sheet, nothing is collected.
  if (!areaSheet_.empty()) {
    sheet = nullptr;
    const xlsBook* book = sheet_->getBook();
    const std::string wanted = Upper(areaSheet_);
    for (int32_t i = 0; book != nullptr && i < book->getCount() && sheet == nullptr; ++i) {
      const xlsSheet* s = book->getSheet(i);
      if (s != nullptr && Upper(SheetName(s)) == wanted) sheet = s;
    }
    if (sheet == nullptr) return false;
  }
  // 64 bits are needed: the whole grid holds 1048576 * 16384 = 17179869184 cells.
  const int64_t width = static_cast<int64_t>(area_.col2) - area_.col1 + 1;
  const int64_t total = width * (static_cast<int64_t>(area_.row2) - area_.row1 + 1);
  // Only the cells that exist are walked; the positions between them are
  // empty points. A hidden cell with a value is no point at all.
  struct Known {
    int64_t position;
    double value;
  };
  std::vector<Known> known;
  int64_t skipped = 0;
  const xlsRowColInfoList* rowInfo = sheet->getRowInfoList();
  const xlsRowColInfoList* colInfo = sheet->getColumnInfoList();
  // Cut to the rows the sheet has, so a range over whole columns doesn't walk a million missing
  // rows.
  const int32_t lastRow = std::min(area_.row2, sheet->getCount() - 1);
  for (int32_t r = area_.row1; r <= lastRow; ++r) {
    const xlsRow* row = sheet->getRow(r);
    if (row == nullptr) continue;
    const bool rowHidden = displayHidden == 0 && Hidden(rowInfo, r);
    const int32_t lastCol = std::min(area_.col2, row->getCount() - 1);
    for (int32_t c = area_.col1; c <= lastCol; ++c) {
      double v = 0;
      if (!PointValue(row->cellAt(c), &v)) continue;
      if (rowHidden || (displayHidden == 0 && Hidden(colInfo, c))) {
        ++skipped;
        continue;
      }
      // Position in reading order, closed up over the hidden values before it. In A1:E1 with all
      // five filled and column C hidden, D1 gets 3 - 1 = 2, E1 gets 3, and n is 4.
      const int64_t at = (static_cast<int64_t>(r) - area_.row1) * width + (c - area_.col1) - skipped;
      known.push_back({at, v});
    }
  }
  const int64_t n = total - skipped;
  // A range without a single value draws nothing, whatever its empty cells show.
  if (n <= 0 || known.empty()) return false;
  // At most one point for each pixel column, and at least one.
  const int32_t slots = static_cast<int32_t>(std::min<int64_t>(n, std::max(1, std::min(columns, kMaxColumns))));
  // Each slot starts empty; a value met in it replaces the one before.
  points->assign(static_cast<size_t>(slots), Point{0, kEmptyPoint});
  for (const Known& k : known) {
    // Scales positions down when there are more cells than slots: with 100 cells in 40 slots,
    // position 50 goes to slot 20 and 99 to slot 39.
    const int64_t slot = slots == n ? k.position : k.position * slots / n;
    if (slot < 0 || slot >= slots) continue;
    Point& p = (*points)[static_cast<size_t>(slot)];
    p.value = k.value;
    p.flags = k.value < 0 ? kNegative : 0;
  }
  const bool gap = displayEmptyCellsAs == kGap;
  bool any = false;
  double hi = 0, lo = 0;
  for (const Point& p : *points) {
    // With kGap, empty points take no part in the extremes or in the first and last marks; in the
    // other modes they count with the value 0.
    if ((p.flags & kEmptyPoint) != 0 && gap) continue;
    hi = any ? std::max(hi, p.value) : p.value;
    lo = any ? std::min(lo, p.value) : p.value;
    any = true;
  }
  auto counts = [gap](const Point& p) { return !gap || (p.flags & kEmptyPoint) == 0; };
  auto firstOf = std::find_if(points->begin(), points->end(), counts);
  auto lastOf = std::find_if(points->rbegin(), points->rend(), counts);
  // Drawing mirrors the order when rightToLeft is set, so the flags are swapped here: kFirst
  // remains the leftmost point on screen and kLast the rightmost.
  if (firstOf != points->end()) firstOf->flags |= rightToLeft != 0 ? kLast : kFirst;
  if (lastOf != points->rend()) lastOf->flags |= rightToLeft != 0 ? kFirst : kLast;
  if (any) {
    for (Point& p : *points) {
      if (!counts(p)) continue;
      // Equal extremes are all marked, and when every value is the same each counted point is both
      // high and low.
      if (std::fabs(p.value - hi) <= 1e-5) p.flags |= kHigh;
      if (std::fabs(p.value - lo) <= 1e-5) p.flags |= kLow;
    }
  }
  // The manual limits replace the extremes only after the flags are set, so the marks follow the
  // data and only the scale follows the limits.
  if (maxAxisType == kCustom) hi = manualMax;
  if (minAxisType == kCustom) lo = manualMin;
  *maximum = hi;
  *minimum = lo;
  return true;
}

bool xlsSparkline::draw(xlsGraphics* graphics, const KrRect& area) {
  rect = area;
  // Only the size of the area is used below: coordinates run from 0 to W and H, not from its left
  // and top.
  const int32_t W = area.right - area.left, H = area.bottom - area.top;
  if (graphics == nullptr || W <= 0 || H <= 0) return false;
  std::vector<Point> points;
  double hi = 0, lo = 0;
  if (!collect(W, &points, &hi, &lo) || points.empty()) return false;
  const int32_t n = static_cast<int32_t>(points.size());
  // Shares the width out between side margins m, gaps g and bars b. For W = 100 and n = 5: u = 13,
  // m = 4, g = 5 and b = (100 - 8 - 20) / 5 = 14.
  const int32_t u = static_cast<int32_t>(W / (0.22 + 1.44 * n));
  const int32_t m = u / 3, g = 4 * u / 9;
  int32_t v = H < 20 ? H / 4 : H / 50 + 5;
  const int32_t t = static_cast<int32_t>(std::clamp(lineWeight, 0.0, 1584.0) * 20);
  const int32_t s = KrLogToPixel(t * 2, graphics->getResolution(), graphics->getZoom());
  // Markers reach s / 2 beyond their point, so a line gets that much more margin at top and
  // bottom.
  if (type == kLine) v += s / 2;
  const int32_t P = H - 2 * v;
  const int32_t b = std::max(1, (W - 2 * m + g * (1 - n)) / n);
  // y0 is the height of the value 0. It stays in the middle for win/loss and for data without
  // spread, where k remains 0 and all points share one level.
  int32_t y0 = v + P / 2;
  double k = 0;
  if (type != kWinLoss && hi - lo >= 1e-5) {
    // Puts the highest value at v and the lowest at v + P. With v = 6, P = 48, hi = 3 and lo = -1:
    // k = 12 and y0 = 42, so 3 lands at 6 and -1 at 54.
    k = P / (hi - lo);
    if (k > 1e-5 && std::isfinite(k * hi))
      y0 = v + static_cast<int32_t>(std::clamp(k * hi, -1e6, 1e6));
    else
      k = 0;
  }
  auto yOf = [&](double value) {
    if (type == kWinLoss) return value >= 0 ? v : v + P;
    const double y = y0 - value * k;
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    return std::isfinite(y) ? static_cast<int32_t>(std::clamp(y, -1e6, 1e6)) : y0;
  };
  auto colourOf = [this](uint8_t flags, bool forMarker, uint32_t* out) {
    struct Rule {
      uint8_t option;
      uint8_t flag;
      int32_t colour;
    };
    // The order is the precedence: a point both high and last takes the high colour. A rule that
    // is switched off or has no colour passes the point on to the next.
    const Rule rules[] = {{high, kHigh, colours[kHighColour]},        {first, kFirst, colours[kFirstColour]},
                          {low, kLow, colours[kLowColour]},           {last, kLast, colours[kLastColour]},
                          {negative, kNegative, colours[kNegativeColour]}};
    for (const Rule& r : rules) {
      if (r.option != 0 && (flags & r.flag) != 0 && r.colour != -1) {
        *out = static_cast<uint32_t>(r.colour);
        return true;
      }
    }
    if (markers != 0 && colours[kMarkers] != -1) {
      *out = static_cast<uint32_t>(colours[kMarkers]);
      return true;
    }
    // Without a rule or marker colour a marker is left out, while a bar falls back to the series
    // colour, then black.
    if (forMarker) return false;
    *out = colours[kSeries] != -1 ? static_cast<uint32_t>(colours[kSeries]) : Black();
    return true;
  };
  auto pointAt = [&](int32_t j) -> const Point& { return points[static_cast<size_t>(rightToLeft != 0 ? n - 1 - j : j)]; };
  // Empty points are drawn only as zeros, under kZero. Otherwise they are skipped, and the line
  // branch decides whether the line breaks (kGap) or runs on to the next value.
  auto passed = [this](const Point& p) { return (p.flags & kEmptyPoint) != 0 && displayEmptyCellsAs != kZero; };
  bool drew = false;
  if (type == kLine) {
    graphics->lineFormat()->set(0, colours[kSeries] != -1 ? colours[kSeries] : static_cast<int32_t>(Black()), t, 0);
    bool running = false;
    for (int32_t j = 0; j < n; ++j) {
      const Point& p = pointAt(j);
      if (passed(p)) {
        if (displayEmptyCellsAs == kGap) running = false;
        continue;
      }
      const int32_t x = m + j * (b + g) + b / 2, y = yOf(p.value);
      if (running) {
        graphics->lineTo(x, y);
        drew = true;
      } else {
        graphics->moveTo(x, y);
      }
      running = true;
    }
    graphics->lineFormat()->set(255, 0, 0, 0);
    // Markers take a second pass so that they lie over the finished line.
    for (int32_t j = 0; j < n; ++j) {
      const Point& p = pointAt(j);
      uint32_t colour = 0;
      if (passed(p) || !colourOf(p.flags, true, &colour)) continue;
      const int32_t cx = m + j * (b + g) + b / 2, cy = yOf(p.value), r = s / 2;
      graphics->fillFormat()->set(1, static_cast<int32_t>(colour), static_cast<int32_t>(colour), 0);
      graphics->drawPolygon({KrPoint(cx, cy - r), KrPoint(cx + r, cy), KrPoint(cx, cy + r), KrPoint(cx - r, cy)});
      drew = true;
    }
  } else {
    for (int32_t j = 0; j < n; ++j) {
      const Point& p = pointAt(j);
      if (passed(p)) continue;
      if (type == kWinLoss && p.value == 0) continue;
      const int32_t x = m + j * (b + g), y = yOf(p.value);
      uint32_t colour = 0;
      colourOf(p.flags, false, &colour);
      int32_t top = y, height = 0;
      // Values below zero hang down from y0, the others stand on it. With y0 = 42, the value at y
      // = 54 fills 42 to 54 and the one at y = 6 fills 6 to 42.
      if (y0 <= y) {
        top = y0;
        height = y == v ? v - y0 + 1 : y - y0;
      } else {
        height = y0 - y;
      }
      // A value at the zero level still shows as a bar one pixel high.
      if (height <= 0) height = 1;
      graphics->fillSolidRect(x, top, b, height, colour);
      drew = true;
    }
  }
  // The axis appears only when zero lies strictly between the limits, or for win/loss.
  if (displayXAxis != 0 && (hi * lo < 0 || type == kWinLoss)) {
    graphics->lineFormat()->set(0, colours[kAxisColour] != -1 ? colours[kAxisColour] : static_cast<int32_t>(Black()), 5, 0);
    graphics->drawLine(0, y0, W, y0);
    drew = true;
  }
  return drew;
}

bool xlsSparkline::shift(bool rows, int32_t at, int32_t count, int32_t from, int32_t to, bool onSheet,
                         const std::string& named) {
  const int32_t limit = rows ? kRows : kColumns;
  // The cell and its data move independently: a sparkline elsewhere still follows data on the
  // changed sheet. False, returned when its own cell is deleted, tells the list to drop it.
  if (onSheet) {
    int32_t row = 0, col = 0;
    if (ParseCell(location, &row, &col)) {
      // The change covers only the lines from..to in the other direction; a sparkline outside them
      // stays put.
      const int32_t across = rows ? col : row;
      if (across >= from && across <= to) {
        int32_t& moved = rows ? row : col;
        if (!Move(&moved, at, count, limit)) return false;
        location.clear();
        appendA1CellRef(location, row, col, false, false);
      }
    }
  }
  const bool ownData = areaSheet_.empty() ? onSheet : Upper(areaSheet_) == Upper(named);
  if (hasArea_ && ownData) {
    const int32_t a1 = rows ? area_.col1 : area_.row1, a2 = rows ? area_.col2 : area_.row2;
    // The area moves only when it lies within from..to across its whole breadth; otherwise it is
    // left alone.
    if (a1 >= from && a2 <= to) {
      int32_t lo = rows ? area_.row1 : area_.col1, hi = rows ? area_.row2 : area_.col2;
      const bool keepLo = Move(&lo, at, count, limit);
      const bool keepHi = Move(&hi, at, count, limit);
      // An end in the deleted lines closes in on what is left.
      if (!keepLo) lo = at;
      // Deleting five rows at 7 from an area of rows 4 to 9 leaves 4 to 6. For an area of rows 7
      // to 9, lo becomes 7 and hi 6, which means nothing is left.
      if (!keepHi) hi = at - 1;
      if (lo <= hi) {
        if (rows)
          area_.row1 = lo, area_.row2 = hi;
        else
          area_.col1 = lo, area_.col2 = hi;
        std::string text;
        if (!areaSheet_.empty()) {
          const size_t bang = dataRange.rfind('!');
          // The sheet part is copied from the old text, so its quotes and doubled apostrophes
          // survive.
          text = dataRange.substr(0, bang + 1);
        }
        appendA1CellRef(text, area_.row1, area_.col1, false, false);
        text.push_back(':');
        appendA1CellRef(text, area_.row2, area_.col2, false, false);
        dataRange = text;
      } else {
        // The sparkline stays in the list without data and draws nothing until a new range is set.
        hasArea_ = false;
      }
      markDirty();
    }
  }
  return true;
}

std::unique_ptr<xlsSparkline> xlsSparkline::cloneFor(xlsSheet* sheet) const {
  auto copy = std::make_unique<xlsSparkline>(*this);
  // Data without a sheet name is now read from the new sheet; a named sheet is still looked up by
  // its name in that sheet's workbook.
  copy->sheet_ = sheet;
  copy->markDirty();
  return copy;
}

void xlsSparklineList::copyFrom(const xlsSparklineList& source, xlsSheet* sheet) {
  // Copying onto itself must stop here, as clearing the list would destroy the source.
  if (&source == this) return;
  items_.clear();
  items_.reserve(source.items_.size());
  for (const auto& s : source.items_) items_.push_back(s->cloneFor(sheet));
}

xlsSparkline* xlsSparklineList::add(std::unique_ptr<xlsSparkline> s) {
  // Null is refused, so the other methods can use each item without a test. When the list is full,
  // the sparkline passed in is destroyed.
  if (s == nullptr || items_.size() >= kMaxSparklines) return nullptr;
  items_.push_back(std::move(s));
  // The pointer stays valid while the list grows, since only the owning pointers move; it ends
  // when the item is removed.
  return items_.back().get();
}

bool xlsSparklineList::remove(const xlsSparkline* s) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == s) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

// When no sparkline is at the cell, find gives null, which matches no item, and the result is
// false.
bool xlsSparklineList::removeAt(int32_t row, int32_t col) { return remove(find(row, col)); }

int32_t xlsSparklineList::removeIn(const xlsRange& range) {
  const size_t before = items_.size();
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&range](const std::unique_ptr<xlsSparkline>& s) {
                                const int32_t r = s->getRow(), c = s->getColumn();
                                return r >= range.row1 && r <= range.row2 && c >= range.col1 && c <= range.col2;
                              }),
               items_.end());
  return static_cast<int32_t>(before - items_.size());
}

xlsSparkline* xlsSparklineList::find(int32_t row, int32_t col) const {
  for (const auto& s : items_)
    if (s->getRow() == row && s->getColumn() == col) return s.get();
  return nullptr;
}

void xlsSparklineList::markAllDirty() {
  for (auto& s : items_) s->markDirty();
}

void xlsSparklineList::onRowsColumnsChanged(bool rows, int32_t at, int32_t count, int32_t first, int32_t last,
                                            bool onSheet, const std::string& named) {
  if (count == 0) return;
  // The test also moves the sparkline, so it must run once for each item; std::remove_if
  // guarantees that.
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [&](const std::unique_ptr<xlsSparkline>& s) {
                                return !s->shift(rows, at, count, first, last, onSheet, named);
                              }),
               items_.end());
}
