#include "sheet/formula/xlsSheetCellSource.h"

#include "sheet/xlsCellRecord.h"
#include "sheet/xlsRange.h"
#include "sheet/xlsSheet.h"

namespace {
// UTF-16 units to UTF-8; an unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, const uint16_t* units, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}
}  // namespace

void xlsSheetCellSource::readCell(int32_t row, int32_t col, xlsOperand* out) const {
  const xlsCellRecord* cell = sheet_ != nullptr ? sheet_->getCell(row, col) : nullptr;
  if (cell == nullptr) {
    out->setEmpty();
    return;
  }
  switch (cell->getType()) {
    case xlsValue::kNumber:
      out->setNumber(cell->getNumber());
      break;
    case xlsValue::kBoolean:
      out->setBool(cell->getNumber() != 0);
      break;
    case xlsValue::kError:
      out->setError(static_cast<int32_t>(cell->getNumber()));
      break;
    case xlsValue::kText: {
      std::string s;
      const xlsTextBuffer* t = cell->getText();
      if (t != nullptr) appendUtf8(s, t->units(), t->getLength());
      out->setText(std::move(s));
      break;
    }
    default:
      out->setEmpty();
      break;
  }
}

void xlsSheetCellSource::getUsedArea(int32_t* lastRow, int32_t* lastCol) const {
  *lastRow = -1;
  *lastCol = -1;
  if (sheet_ == nullptr) return;
  xlsRange used;
  sheet_->getUsedRange(&used);
  *lastRow = used.row2;
  *lastCol = used.col2;
}
