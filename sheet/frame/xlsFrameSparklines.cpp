// The host's sparkline record: the sparkline under the selection read out,
// created, changed or deleted.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "sheet/frame/xlsFrame.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSparkline.h"

namespace {

// Trades sparkline data with the host through a flat byte record: two fixed text fields, three
// bytes of flags and little-endian numbers. findSparkline picks the sparkline that covers the
// selection, and both directions start from it: getSparklineInfo packs it into a record, while
// editSparklines changes or deletes it, or creates one when the selection has none.
// applySparklineSettings then unpacks the request's flags and numbers into the sparkline and
// repaints the view. The flag bits are written in one method and read in another, so the two must
// change together.
constexpr int32_t kTextSize = 94;
constexpr int32_t kAxisUnset = -1;
// The text fields sit back to back: 4 + 94 = 98 and 98 + 94 = 192, so a longer field would run
// into the next one or the flag bytes.
constexpr int32_t kLocationAt = 4, kRangeAt = 98, kEmptyAt = 192, kPointAt = 193, kAxisAt = 194, kDeleteAt = 195;

// UTF-8 text as Latin-1 bytes (a character beyond U+00FF as "?"), cut to
// the field with its NUL.
void PutText(uint8_t* field, const std::string& text) {
  std::memset(field, 0, kTextSize);
  int32_t n = 0;
  // Stopping at 93 characters leaves the last byte of the zeroed field as the NUL.
  for (size_t i = 0; i < text.size() && n < kTextSize - 1;) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = b;
    size_t len = 1;
    if (b >= 0xC0 && b < 0xE0) cp = b & 0x1Fu, len = 2;
    else if (b >= 0xE0 && b < 0xF0) cp = b & 0x0Fu, len = 3;
    else if (b >= 0xF0) cp = b & 0x07u, len = 4;
    else if (b >= 0x80) cp = '?';
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        // A broken or cut-off sequence gives one "?" and skips just the bytes accepted so far, so
        // the byte that broke it is decoded afresh on the next pass.
        len = k, cp = '?';
        break;
      }
      // Each continuation byte adds six bits: for C3 A9, cp starts at 3 and becomes (3 << 6) | 29
      // hex = E9, which fits the one-byte field.
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    field[n++] = static_cast<uint8_t>(cp <= 0xFF ? cp : '?');
    i += len;
  }
}

// A Latin-1 field (up to its NUL or its end) as UTF-8.
std::string GetText(const uint8_t* field) {
  std::string out;
  for (int32_t i = 0; i < kTextSize && field[i] != 0; ++i) {
    const uint8_t c = field[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The reverse of PutText: E9 becomes C3 (its top two bits) and A9 (its low six).
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

uint16_t GetU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

double GetDouble(const uint8_t* at) {
  uint64_t bits = 0;
  // Builds the value from the highest byte down, so the result does not depend on the machine's
  // byte order or on the alignment of the field.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | at[i];
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void PutDouble(uint8_t* at, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof d);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

xlsSparkline* xlsFrame::findSparkline() {
  const xlsSelection* selection = getSelection();
  xlsSheet* sheet = getActiveSheet();
  if (selection == nullptr || sheet == nullptr || sheet->sparklines().empty()) return nullptr;
  const xlsCellPosition a = selection->getAnchor(), b = selection->getActiveCell();
  // The anchor may lie below or right of the active cell, so the corners are sorted first.
  const xlsRange target(std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row), std::max(a.col, b.col));
  for (const auto& s : sheet->sparklines()) {
    const int32_t row = s->getRow(), col = s->getColumn();
    if (row < 0 || col < 0) continue;
    xlsRange cell(row, col, row, col);
    for (int32_t i = 0; i < sheet->getMergedRangeCount(); ++i) {
      const xlsRange* m = sheet->getMergedRangeAt(i);
      if (m != nullptr && row >= m->row1 && row <= m->row2 && col >= m->col1 && col <= m->col2) {
        // The cell grows to the end of its merged range: with a sparkline at row 2, column 1 and a
        // merge over rows 2-3, columns 1-2, selecting row 3, column 2 still finds it.
        cell.row2 = m->row2, cell.col2 = m->col2;
        break;
      }
    }
    // The whole selection must fit inside the sparkline's cell; one that reaches a neighbouring
    // cell matches nothing. The returned pointer stays owned by the sheet's list.
    if (target.row1 >= cell.row1 && target.row2 <= cell.row2 && target.col1 >= cell.col1 && target.col2 <= cell.col2)
      return s.get();
  }
  return nullptr;
}

int32_t xlsFrame::getSparklineInfo(uint8_t* record) {
  if (record == nullptr) return 0;
  const xlsSparkline* s = findSparkline();
  if (s == nullptr) return 0;
  // Bytes 0 and 1 are left as the caller had them. The last field ends at byte 224, so the buffer
  // must be at least that long.
  PutU16(record + 2, static_cast<uint16_t>(s->type));
  PutText(record + kLocationAt, s->location);
  PutText(record + kRangeAt, s->dataRange);
  static const uint8_t kEmpty[] = {4, 1, 2};
  // A stored value outside 0 to 2 is reported as 1, the bit that applySparklineSettings reads as a
  // gap.
  uint8_t empty = s->displayEmptyCellsAs >= 0 && s->displayEmptyCellsAs <= 2 ? kEmpty[s->displayEmptyCellsAs] : 1;
  if (s->displayHidden != 0) empty |= 8;
  record[kEmptyAt] = empty;
  record[kPointAt] = static_cast<uint8_t>((s->markers != 0 ? 1 : 0) | (s->negative != 0 ? 2 : 0) |
                                          (s->last != 0 ? 4 : 0) | (s->low != 0 ? 8 : 0) |
                                          (s->first != 0 ? 16 : 0) | (s->high != 0 ? 32 : 0));
  uint8_t axis = static_cast<uint8_t>((s->displayXAxis != 0 ? 1 : 0) | (s->rightToLeft != 0 ? 2 : 0));
  // Bits 2-4 hold the minimum's type and bits 5-7 the maximum's. A shown axis with a group minimum
  // and a custom maximum gives 1 + 8 + 128 = 137.
  axis |= s->minAxisType == xlsSparkline::kGroup ? 8 : s->minAxisType == xlsSparkline::kCustom ? 16 : 4;
  axis |= s->maxAxisType == xlsSparkline::kGroup ? 64 : s->maxAxisType == xlsSparkline::kCustom ? 128 : 32;
  record[kAxisAt] = axis;
  record[kDeleteAt] = 0;
  std::memset(record + 196, 0, 4);
  PutDouble(record + 200, s->lineWeight);
  PutDouble(record + 208, s->maxAxisType == xlsSparkline::kCustom ? s->manualMax : 0.0);
  PutDouble(record + 216, s->minAxisType == xlsSparkline::kCustom ? s->manualMin : 0.0);
  return 1;
}

void xlsFrame::applySparklineSettings(const uint8_t* request, xlsSparkline* s, bool created) {
  (void)created;
  xlsSheet* sheet = getActiveSheet();
  if (request == nullptr || s == nullptr || sheet == nullptr) return;
  if (request[kDeleteAt] != 0) {
    // The sparkline is not touched after this call; only the repaint follows.
    sheet->sparklines().remove(s);
  } else {
    // The value is unsigned, so the upper clamp alone keeps it in range.
    s->type = std::min<int32_t>(GetU16(request + 2), xlsSparkline::kWinLoss);
    const uint8_t empty = request[kEmptyAt];
    // With several bits set the last test wins; with none set the earlier choice stays.
    if ((empty & 1) != 0) s->displayEmptyCellsAs = xlsSparkline::kGap;
    if ((empty & 2) != 0) s->displayEmptyCellsAs = xlsSparkline::kZero;
    if ((empty & 4) != 0) s->displayEmptyCellsAs = xlsSparkline::kSpan;
    s->displayHidden = (empty & 8) != 0 ? 1 : 0;
    const uint8_t points = request[kPointAt];
    s->markers = points & 1, s->negative = (points >> 1) & 1, s->last = (points >> 2) & 1;
    s->low = (points >> 3) & 1, s->first = (points >> 4) & 1, s->high = (points >> 5) & 1;
    const uint8_t axis = request[kAxisAt];
    s->displayXAxis = axis & 1, s->rightToLeft = (axis >> 1) & 1;
    auto axisType = [](uint8_t bits) {
      int32_t t = kAxisUnset;
      if ((bits & 1) != 0) t = xlsSparkline::kIndividual;
      if ((bits & 2) != 0) t = xlsSparkline::kGroup;
      if ((bits & 4) != 0) t = xlsSparkline::kCustom;
      return t;
    };
    // Only the low three bits of each shifted value are tested. For 137, 137 >> 2 = 34 has bit 2
    // set (group) and 137 >> 5 = 4 is custom.
    const int32_t minType = axisType(static_cast<uint8_t>(axis >> 2)), maxType = axisType(static_cast<uint8_t>(axis >> 5));
    // No type bit in the request means the sparkline keeps the type it has, and the manual limits
    // below follow that kept type.
    if (minType != kAxisUnset) s->minAxisType = minType;
    if (maxType != kAxisUnset) s->maxAxisType = maxType;
    s->manualMin = s->minAxisType == xlsSparkline::kCustom ? GetDouble(request + 212) : 0.0;
    s->manualMax = s->maxAxisType == xlsSparkline::kCustom ? GetDouble(request + 204) : 0.0;
    const double weight = GetDouble(request + 196);
    // A weight out of range, or not a number, fails the test and the old weight stays.
    if (weight >= 0 && weight <= 1584) s->lineWeight = weight;
    s->markDirty();
  }
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

int32_t xlsFrame::editSparklines(const uint8_t* request) {
  if (isGroupProtected()) return kProtected;
  xlsSheet* sheet = getActiveSheet();
  if (request == nullptr || sheet == nullptr) return 0;
  xlsSparkline* s = findSparkline();
  bool created = false;
  if (s == nullptr) {
    // Deleting where there is no sparkline must not create one first.
    if (request[kDeleteAt] != 0) return 0;
    auto made = std::make_unique<xlsSparkline>(sheet);
    // The request's range and location are used only here; an existing sparkline keeps its own. If
    // setUp fails, the new object is freed on return.
    if (!made->setUp(GetText(request + kRangeAt), GetText(request + kLocationAt))) return 0;
    // Ownership passes to the sheet's list, so from here on the pointer that add returns is used.
    s = sheet->sparklines().add(std::move(made));
    if (s == nullptr) return 0;
    created = true;
  }
  applySparklineSettings(request, s, created);
  return 1;
}
