/*
 * Decodes AUTOFILTER records into columns and creates or clears the state a sheet's filter keeps.
 * readColumn lets a new column parse the record and appends it only on success, so columns never
 * receives a half-read one from here.
 */
#include "sheet/book/xlsAutoFilter.h"

#include <cstring>
#include <string>

#include "sheet/filter/FilterIndexComboControl.h"
#include "sheet/filter/FilterPopupRecord.h"
#include "sheet/filter/xlsOverlayWindow.h"
#include "sheet/book/xlsSheet.h"

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// An RK number: 30 bits of an integer or of a double's high word, divided by
// 100 when bit 0 is set.
double RkValue(uint32_t rk) {
  double v = 0;
  if ((rk & 2) != 0) {
    // The shift drops the two flag bits and keeps the sign. For example 4939 has both flags set:
    // 4939 >> 2 is 1234, and the division by 100 gives 12.34.
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) != 0 ? v / 100 : v;
}
}  // namespace

bool xlsAutoFilterColumn::readConditions(const uint8_t* d, size_t n) {
  // Cleared first, so every failure leaves no conditions; column and flags may already hold the
  // new record's values by then.
  conditions.clear();
  if (d == nullptr || n < 24) return false;
  column = U16(d);
  flags = U16(d + 2);
  std::vector<xlsAutoFilterCondition> read;
  for (int32_t i = 0; i < 2; ++i) {
    // The two conditions start at bytes 4 and 14, which puts the first string at 24 and explains
    // the minimum size above.
    const uint8_t* p = d + 4 + 10 * i;
    xlsAutoFilterCondition c;
    switch (p[0]) {
      case 0:
      case 12:
      case 14:
        // These types carry no value, but an entry is still added, so a successful read always
        // yields two conditions in record order.
        break;
      case 2:
        c.type = xlsAutoFilterCondition::kRk;
        c.comparison = p[1];
        c.rk = U32(p + 2);
        c.number = RkValue(c.rk);
        break;
      case 4: {
        c.type = xlsAutoFilterCondition::kDouble;
        c.comparison = p[1];
        std::memcpy(&c.number, p + 2, 8);
        break;
      }
      case 6:
        c.type = xlsAutoFilterCondition::kString;
        c.comparison = p[1];
        // Only the character count is here; the text is picked up below, once both conditions are
        // known.
        c.length = p[6];
        break;
      case 8:
        c.type = xlsAutoFilterCondition::kBoolError;
        c.comparison = p[1];
        c.value = p[2];
        c.errorFlag = p[3];
        break;
      default:
        return false;
    }
    read.push_back(std::move(c));
  }
  size_t at = 24;
  for (xlsAutoFilterCondition& c : read) {
    if (c.type != xlsAutoFilterCondition::kString) continue;
    if (at >= n) return false;
    const bool wide = (d[at++] & 1) != 0;
    const size_t bytes = static_cast<size_t>(c.length) * (wide ? 2 : 1);
    // Comparing with the bytes left keeps the subtraction from wrapping, as at is at most n here.
    // Three 16-bit characters need 6 bytes after their flag byte.
    if (bytes > n - at) return false;
    std::u16string s;
    for (size_t k = 0; k < c.length; ++k) s.push_back(wide ? static_cast<char16_t>(U16(d + at + 2 * k)) : d[at + k]);
    at += bytes;
    c.text = KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
  }
  conditions = std::move(read);
  return true;
}

xlsAutoFilter::xlsAutoFilter()
    : popup(std::make_unique<FilterPopupRecord>()),
      overlays(std::make_unique<xlsOverlayWindowList>()) {}
// Defined here, where the types held by the unique_ptr members are complete.
xlsAutoFilter::~xlsAutoFilter() = default;

void xlsAutoFilter::dropImportedConditions() {
  columns.clear();
  xlsxColumns.clear();
  sortState = xlsxSortState();
  range = xlsRange(-1, -1, -1, -1);
  // The list goes back to one unset range rather than to empty, as in a new filter.
  ranges.assign(1, range);
}

xlsAutoFilter* xlsAutoFilter::createAutoFilter(xlsSheet* sheet) {
  if (sheet == nullptr) return nullptr;
  auto* f = new xlsAutoFilter();
  f->sheet = sheet;
  // The sheet owns the filter from here on; the returned pointer is only borrowed.
  sheet->setAutoFilter(f);
  return f;
}

bool xlsAutoFilter::readColumn(const uint8_t* data, size_t size) {
  if (columns.size() >= kMaxColumns) return false;
  auto c = std::make_unique<xlsAutoFilterColumn>();
  if (!c->readConditions(data, size)) return false;
  columns.push_back(std::move(c));
  return true;
}
