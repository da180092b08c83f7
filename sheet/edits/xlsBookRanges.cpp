// A reference text read into the areas it names, through the formula engine.
#include <algorithm>
#include <string>
#include <vector>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsModelLists.h"
#include "sheet/ranges/xlsRange.h"

namespace {

std::string Utf8Of(const KrString& text) {
  const auto* units = reinterpret_cast<const uint16_t*>(text.unicode());
  std::string out(static_cast<size_t>(text.length()) * 3 + 1, '\0');
  const int32_t n = KrUtf8Encode(units, text.length(), reinterpret_cast<uint8_t*>(&out[0]),
                                 static_cast<int32_t>(out.size()), true);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace

bool xlsBook::parseRangeList(int32_t sheetIndex, const KrString& text, xlsRangeList* out) {
  if (out == nullptr) return false;
  // The list owns its areas: they go with it emptied.
  out->deleteRange(0, out->getCount());
  out->clear();
  xlsFormulaContext* context = getFormulaContext();
  if (context == nullptr || text.length() == 0) return false;
  int16_t error = 0;
  const xlsFormula* formula = context->compileFormula(this, sheetIndex, 0, 0, Utf8Of(text), &error);
  if (formula == nullptr || error != 0) return false;
  // The tokens of a reference list: cells and areas of this sheet, joined by
  // unions (and ranges between two of them).
  std::vector<xlsRange> stack;
  for (const xlsToken& t : formula->tokens) {
    switch (t.code) {
      case kPtgRef3d:
      case kPtgArea3d:
        if (t.sheet1 != sheetIndex || t.sheet2 != sheetIndex) return false;
        [[fallthrough]];
      case kPtgRef:
      case kPtgArea: {
        const bool area = t.code == kPtgArea || t.code == kPtgArea3d;
        stack.emplace_back(t.row1, t.col1, area ? t.row2 : t.row1, area ? t.col2 : t.col1);
        break;
      }
      case kPtgRange: {
        if (stack.size() < 2) return false;
        const xlsRange b = stack.back();
        stack.pop_back();
        xlsRange& a = stack.back();
        a = xlsRange(std::min(a.row1, b.row1), std::min(a.col1, b.col1), std::max(a.row2, b.row2),
                     std::max(a.col2, b.col2));
        break;
      }
      case kPtgUnion:
        if (stack.size() < 2) return false;
        break;  // both operands stay listed
      default:
        return false;
    }
  }
  if (stack.empty()) return false;
  // Whole rows and columns end at this workbook's grid.
  const int32_t lastRow = isLargeGrid() ? 1048575 : 65535;
  const int32_t lastCol = isLargeGrid() ? 16383 : 255;
  for (const xlsRange& r : stack)
    out->add(new xlsRange(r.row1, r.col1, std::min(r.row2, lastRow), std::min(r.col2, lastCol)));
  return true;
}
