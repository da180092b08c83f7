// The host's conditional formats of the selection: the query that fills the
// host's record (the range, the icon set met there and the range's mean, the
// default operand of a new comparison) and the edit that applies the
// record's preset rule to that range or takes the rules off it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/undo/xlsSSUndoableEdit.h"

namespace {

void PutI32(uint8_t* record, size_t at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetI32(const uint8_t* record, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(record[at + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// The sheet's formats as they stand, for the undo record; null when no copy
// can be made.
std::shared_ptr<xlsCondFormatList> CopyOf(const xlsCondFormatList* list) {
  try {
    return std::shared_ptr<xlsCondFormatList>(
        static_cast<xlsCondFormatList*>(list->clone(nullptr)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

int32_t xlsFrame::getConditionalFormattingInfo(uint8_t* record) {
  const xlsRange* range = getSelectionRange(0);
  if (record == nullptr || range == nullptr) return 0;
  PutI32(record, kCondFormatRange, range->row1);
  PutI32(record, kCondFormatRange + 4, range->col1);
  PutI32(record, kCondFormatRange + 8, range->row2);
  PutI32(record, kCondFormatRange + 12, range->col2);
  xlsCondFormatHolder* holder = xlsCondFormatHolder::getHolder(getCurrentSheet());
  // A float in the host's byte order (both little-endian).
  const float average = holder != nullptr ? static_cast<float>(holder->getAverageIn(*range)) : 0.0f;
  static_assert(sizeof average == 4, "the record keeps a 32-bit float");
  std::memcpy(record + kCondFormatAverage, &average, 4);
  PutI32(record, kCondFormatRule, holder != nullptr ? holder->getIconSetCodeAt(*range) : -1);
  return 1;
}

int32_t xlsFrame::setConditionalFormat(const uint8_t* record, size_t size) {
  if (isGroupProtected()) return kProtected;
  xlsBook* book = getBook();
  const int32_t sheetIndex = getCurrentSheetIndex();
  xlsSheet* sheet = book != nullptr && sheetIndex >= 0 && sheetIndex < book->getCount()
                        ? book->getSheet(sheetIndex)
                        : nullptr;
  if (record == nullptr || size < kCondFormatInfoSize || sheet == nullptr) return 0;
  xlsCondRequest request;
  request.row1 = GetI32(record, kCondFormatRange);
  request.col1 = GetI32(record, kCondFormatRange + 4);
  request.row2 = GetI32(record, kCondFormatRange + 8);
  request.col2 = GetI32(record, kCondFormatRange + 12);
  request.preset = GetI32(record, kCondFormatRule);
  const char* value = reinterpret_cast<const char*>(record + kCondFormatValue);
  request.text.assign(value, strnlen(value, kCondFormatValueSize));
  // A range the grid does not hold is no request (a cut of the rules would
  // walk it, a rule would be kept for it).
  const int32_t lastRow = xlsLastRow(), lastCol = xlsLastColumn();
  auto inGrid = [](int32_t v, int32_t last) { return v >= 0 && v <= last; };
  if (!inGrid(request.row1, lastRow) || !inGrid(request.row2, lastRow) ||
      !inGrid(request.col1, lastCol) || !inGrid(request.col2, lastCol))
    return 0;
  if (request.preset < 0 || request.preset > kCondFormatRemove) return 0;
  xlsCondFormatHolder* holder = xlsCondFormatHolder::getHolder(sheet);
  if (holder == nullptr) return 0;
  std::shared_ptr<xlsCondFormatList> before = CopyOf(holder->getList());
  const bool done = request.preset == kCondFormatRemove ? holder->removeRange(&request)
                                                        : holder->addPresetRule(&request);
  if (!done) return 0;
  // The formats are the sheet's, not its cells': the record puts them back
  // itself. The history belongs to this frame, so the frame outlives it.
  std::shared_ptr<xlsCondFormatList> after = CopyOf(holder->getList());
  if (before != nullptr && after != nullptr) {
    if (xlsSSUndoableEdit* edit = recordEdit(0x480002, 1041)) {
      edit->setReplay([this, sheetIndex, before, after](bool undoing) {
        xlsBook* b = getBook();
        xlsSheet* s = b != nullptr && sheetIndex >= 0 && sheetIndex < b->getCount()
                          ? b->getSheet(sheetIndex)
                          : nullptr;
        xlsCondFormatHolder* h = xlsCondFormatHolder::getHolder(s);
        if (h == nullptr) return;
        xlsCondFormatHolder::copyFormatsIn(h, undoing ? before.get() : after.get(), nullptr);
        h->getList()->dropCaches();
      });
    }
  }
  afterChange(true);
  return 1;
}
