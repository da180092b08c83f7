// Lookup, reference and conditional functions: VLOOKUP, HLOOKUP, MATCH,
// LOOKUP, INDEX, ROW, COLUMN, ROWS, COLUMNS, AREAS, OFFSET, INDIRECT,
// ADDRESS, COUNTIF, SUMIF, COUNTIFS, SUMIFS, AVERAGEIF, AVERAGEIFS and
// COUNTBLANK. Walks over ranges stop at the sheet's used area.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsCriteria.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {

// A table argument: an array, or one area (cell) of one sheet.
struct Table {
  const xlsOperand* op = nullptr;
  bool array = false;
  int32_t sheet = 0, row1 = 0, col1 = 0, rows = 0, cols = 0;
};

bool tableOf(const xlsOperand& a, Table* t) {
  t->op = &a;
  if (a.type == xlsOperand::kArray) {
    t->array = true;
    t->rows = a.arrayRows;
    t->cols = a.arrayColumns;
    return t->rows > 0 && t->cols > 0 &&
           static_cast<size_t>(t->rows) * static_cast<size_t>(t->cols) <= a.items.size();
  }
  if (!a.isSingleReference() || a.sheet1 != a.sheet2 || a.sheet1 < 0) return false;
  t->array = false;
  t->sheet = a.sheet1;
  t->row1 = a.row1;
  t->col1 = a.col1;
  t->rows = a.row2 - a.row1 + 1;
  t->cols = a.col2 - a.col1 + 1;
  return t->rows > 0 && t->cols > 0;
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?~") != std::string::npos; }

// Match types: 1 the largest value not above (ascending), 0 equal, -1 the
// smallest value not below (descending).
constexpr int32_t kAscending = 1, kExact = 0, kDescending = -1;

// A lookup value as searched: a blank is 0.
xlsOperand lookupValue(const xlsOperand& arg, xlsCalculator* calc) {
  xlsOperand v = arg;
  calc->resolve(v);
  if (v.type == xlsOperand::kEmpty) v.setNumber(0);
  return v;
}

int32_t truncToInt(double x) {
  if (!(x > -2147483648.0)) return INT32_MIN;
  if (!(x < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(std::trunc(x));
}

}  // namespace

void xlsCalculator::tableCell(const void* table, int32_t i, int32_t j, xlsOperand* out) {
  const Table& t = *static_cast<const Table*>(table);
  if (t.array) {
    *out = t.op->items[static_cast<size_t>(i) * static_cast<size_t>(t.cols) + static_cast<size_t>(j)];
    return;
  }
  readCell(t.sheet, t.row1 + i, t.col1 + j, out);
}

// The used length of a run of cells from (row, col) along rows or columns.
int32_t xlsCalculator::usedLength(int32_t sheet, int32_t row, int32_t col, int32_t length,
                                  bool alongRows) const {
  int32_t lastRow = kA1MaxRows - 1, lastCol = kA1MaxColumns - 1;
  if (cells_ != nullptr) cells_->getUsedArea(sheet, &lastRow, &lastCol);
  const int32_t last = alongRows ? lastRow - row : lastCol - col;
  return std::max(0, std::min(length, last + 1));
}

int32_t xlsCalculator::searchVector(const xlsOperand& lookup, const void* table, bool alongRows,
                                    int32_t fixed, int32_t length, int32_t matchType) {
  const Table& t = *static_cast<const Table*>(table);
  // Cells past the used area are empty and never match.
  if (!t.array) {
    length = usedLength(t.sheet, t.row1 + (alongRows ? 0 : fixed), t.col1 + (alongRows ? fixed : 0),
                        length, alongRows);
  }
  xlsOperand v;
  auto at = [&](int32_t k) {
    tableCell(&t, alongRows ? k : fixed, alongRows ? fixed : k, &v);
    return &v;
  };
  // Under the alternate evaluation a blank or a truth value is looked up
  // as a number, and a text only ever matches itself, case and all.
  xlsOperand value = lookup;
  if (alternate_ && (value.type == xlsOperand::kEmpty || value.type == xlsOperand::kBoolean))
    value.setNumber(value.type == xlsOperand::kEmpty ? 0 : value.number);
  const bool exactText = alternate_ && value.type == xlsOperand::kText;
  const bool wild = value.type == xlsOperand::kText && !exactText && hasWildcard(value.text);
  if (matchType == kExact || exactText) {
    for (int32_t k = 0; k < length; ++k) {
      const xlsOperand* c = at(k);
      if (c->type != value.type) continue;
      const bool same = exactText ? c->text == value.text
                        : wild    ? xlsWildcardMatch(value.text, c->text)
                                  : compare(value, *c) == 0;
      if (same) return k;
    }
    return -1;
  }
  if (matchType == kDescending) {
    int32_t found = -1;
    for (int32_t k = 0; k < length; ++k) {
      const xlsOperand* c = at(k);
      if (c->type != value.type) continue;
      const int32_t order = compare(*c, value);
      if (order < 0) break;
      // The first equal value is the match.
      if (order == 0) return k;
      found = k;
    }
    return found;
  }
  // Ascending: a binary search, as Excel's results show (on unsorted data
  // a walk in order answers otherwise), passing over values of another kind.
  int32_t lo = 0, hi = length - 1, found = -1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    int32_t k = mid;
    while (k >= lo && at(k)->type != value.type) --k;
    if (k < lo) {
      lo = mid + 1;
      continue;
    }
    if (compare(v, value) <= 0) {
      found = k;
      lo = mid + 1;
    } else {
      hi = k - 1;
    }
  }
  return found;
}

bool xlsCalculator::evalLookupFunction(int32_t index, xlsOperand* args, size_t n,
                                       xlsOperand* result) {
  // Argument i as a number; on failure the result takes its error.
  auto number = [&](size_t i, double* x) { return numberArgument(args, n, i, x, result); };
  auto given = [&](size_t i) { return i < n && args[i].type != xlsOperand::kEmpty; };
  // A search that finds nothing: #N/A, or #VALUE! under the alternate evaluation.
  const int32_t notFound = alternate_ ? 3 : 7;
  switch (index) {
    case 101:    // HLOOKUP
    case 102: {  // VLOOKUP
      xlsOperand value = lookupValue(args[0], this);
      if (value.isError()) {
        *result = value;
        return true;
      }
      Table t;
      if (!tableOf(args[1], &t)) {
        // A text table is a wrong kind of value; a number or boolean finds nothing.
        const xlsOperand& a = args[1];
        result->setError(a.isError() ? static_cast<int32_t>(a.number) : a.type == xlsOperand::kText ? 3 : 7);
        return true;
      }
      // The sort switch first: an error stays, text is refused, and an
      // argument left empty asks for an exact match.
      bool sorted = true;
      if (n >= 4) {
        xlsOperand s = args[3];
        resolve(s);
        if (s.isError()) {
          *result = std::move(s);
          return true;
        }
        if (s.type == xlsOperand::kText) {
          result->setError(3);
          return true;
        }
        sorted = s.type != xlsOperand::kEmpty && s.number != 0;
      }
      // The index: an error stays; text that is no number gives #REF!, as
      // Excel's saved results show.
      xlsOperand column = args[2];
      resolve(column);
      if (column.isError()) {
        *result = std::move(column);
        return true;
      }
      double number = 0;
      if (column.type == xlsOperand::kText) {
        if (!textToNumber(column.text, date1904_, &number)) {
          result->setError(4);
          return true;
        }
        column.setNumber(number);
      }
      if (column.type == xlsOperand::kEmpty) column.setNumber(0);
      const int32_t k = truncToInt(column.number);
      const bool vertical = index == 102;
      if (k < 1) {
        result->setError(3);
        return true;
      }
      if (k > (vertical ? t.cols : t.rows)) {
        result->setError(4);
        return true;
      }
      const int32_t at = searchVector(value, &t, vertical, 0, vertical ? t.rows : t.cols,
                                      sorted ? kAscending : kExact);
      if (at < 0) {
        result->setError(notFound);
        return true;
      }
      tableCell(&t, vertical ? at : k - 1, vertical ? k - 1 : at, result);
      if (result->type == xlsOperand::kEmpty) result->setNumber(0);
      return true;
    }
    case 64: {  // MATCH
      xlsOperand value = lookupValue(args[0], this);
      if (value.isError()) {
        *result = value;
        return true;
      }
      Table t;
      if (!tableOf(args[1], &t)) {
        result->setError(args[1].isError() ? static_cast<int32_t>(args[1].number) : 3);
        return true;
      }
      double x = 1;
      if (given(2) && !number(2, &x)) return true;
      const int32_t type = x > 0 ? kAscending : (x < 0 ? kDescending : kExact);
      if (t.rows != 1 && t.cols != 1) {
        result->setError(7);
        return true;
      }
      const bool alongRows = t.cols == 1 && t.rows > 1;
      const int32_t at = searchVector(value, &t, alongRows, 0, alongRows ? t.rows : t.cols, type);
      if (at < 0)
        result->setError(notFound);
      else
        result->setNumber(at + 1);
      return true;
    }
    case 28: {  // LOOKUP
      xlsOperand value = lookupValue(args[0], this);
      if (value.isError()) {
        *result = value;
        return true;
      }
      Table vector, out;
      if (!tableOf(args[1], &vector)) {
        result->setError(args[1].isError() ? static_cast<int32_t>(args[1].number) : 3);
        return true;
      }
      bool alongRows = vector.cols == 1 || (vector.rows >= vector.cols && vector.rows > 1);
      int32_t at = -1;
      if (n >= 3) {
        if (!tableOf(args[2], &out) || (out.rows != 1 && out.cols != 1)) {
          result->setError(7);
          return true;
        }
        if (vector.rows != 1 && vector.cols != 1) {
          result->setError(7);
          return true;
        }
        at = searchVector(value, &vector, alongRows, 0, alongRows ? vector.rows : vector.cols,
                          kAscending);
        if (at < 0 || at >= std::max(out.rows, out.cols)) {
          result->setError(at < 0 ? notFound : 4);
          return true;
        }
        const bool outRows = out.cols == 1;
        tableCell(&out, outRows ? at : 0, outRows ? 0 : at, result);
      } else {
        // The array form: the first column (or row, when wider than tall)
        // is searched and the last one answers.
        alongRows = vector.rows >= vector.cols;
        at = searchVector(value, &vector, alongRows, 0, alongRows ? vector.rows : vector.cols,
                          kAscending);
        if (at < 0) {
          result->setError(notFound);
          return true;
        }
        tableCell(&vector, alongRows ? at : vector.rows - 1, alongRows ? vector.cols - 1 : at,
                  result);
      }
      if (result->type == xlsOperand::kEmpty) result->setNumber(0);
      return true;
    }
    case 29: {  // INDEX
      const xlsOperand* ref = &args[0];
      double r = 0, c = 0, a = 1;
      if (given(1) && !number(1, &r)) return true;
      if (given(2) && !number(2, &c)) return true;
      if (given(3) && !number(3, &a)) return true;
      // An area number below 1 is no area at all; a first argument that is
      // already an error keeps its own.
      if (truncToInt(a) < 1) {
        if (ref->isError())
          *result = *ref;
        else
          result->setError(3);
        return true;
      }
      if (ref->type == xlsOperand::kUnion) {
        const int32_t k = truncToInt(a);
        if (static_cast<size_t>(k) > ref->items.size()) {
          result->setError(4);
          return true;
        }
        ref = &ref->items[static_cast<size_t>(k - 1)];
      } else if (truncToInt(a) != 1) {
        result->setError(4);
        return true;
      }
      // Only a reference or an array has places to index (an array takes
      // the area number 1 as itself: INDEX.xlsx E18 relies on it).
      Table t;
      if (!tableOf(*ref, &t)) {
        if (ref->isError())
          *result = *ref;
        else
          result->setError(3);
        return true;
      }
      int32_t row = truncToInt(r), col = truncToInt(c);
      // Excel's stored answers (IndexFunctionTestCaseData.xls, INDEX.xlsx
      // C9): a negative row or column is #VALUE!, not the whole column or
      // row.
      if (row < 0 || col < 0) {
        result->setError(3);
        return true;
      }
      // One row or column: a lone index runs along it; a table of both
      // needs its column (IndexFunctionTestCaseData.xls B13: #REF!), but
      // for an array, whose lone index is a row.
      if (n == 2 && t.rows == 1) std::swap(row, col);
      if (n == 2 && t.rows > 1 && t.cols > 1 && !t.array) {
        result->setError(4);
        return true;
      }
      if (!given(2) && n > 2 && t.cols == 1) col = 0;
      if (row < 0 || col < 0 || row > t.rows || col > t.cols) {
        result->setError(4);
        return true;
      }
      if (t.array) {
        // An index of 0 (or none) takes the whole row or column of the
        // array; a single value where both are given.
        if (t.rows == 1 && row == 0) row = 1;
        if (t.cols == 1 && col == 0) col = 1;
        if (row >= 1 && col >= 1) {
          tableCell(&t, row - 1, col - 1, result);
          if (result->type == xlsOperand::kEmpty) result->setNumber(0);
          return true;
        }
        const int32_t rows = row >= 1 ? 1 : t.rows, cols = col >= 1 ? 1 : t.cols;
        xlsOperand part;
        part.type = xlsOperand::kArray;
        part.arrayRows = rows, part.arrayColumns = cols;
        part.items.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        for (int32_t i = 0; i < rows; ++i) {
          for (int32_t j = 0; j < cols; ++j) {
            xlsOperand& item = part.items[static_cast<size_t>(i) * static_cast<size_t>(cols) + j];
            tableCell(&t, row >= 1 ? row - 1 : i, col >= 1 ? col - 1 : j, &item);
            if (item.type == xlsOperand::kEmpty) item.setNumber(0);
          }
        }
        *result = std::move(part);
        return true;
      }
      // A reference answers a reference: a cell, or a whole row or column
      // of the area for an index of 0.
      result->type = xlsOperand::kEmpty;
      result->setSheets(t.sheet, t.sheet);
      const int32_t r1 = row == 0 ? t.row1 : t.row1 + row - 1;
      const int32_t r2 = row == 0 ? t.row1 + t.rows - 1 : r1;
      const int32_t c1 = col == 0 ? t.col1 : t.col1 + col - 1;
      const int32_t c2 = col == 0 ? t.col1 + t.cols - 1 : c1;
      if (r1 == r2 && c1 == c2)
        result->setCellReference(r1, c1);
      else
        result->setArea(r1, c1, r2, c2);
      return true;
    }
    case 8:    // ROW
    case 9: {  // COLUMN
      const bool rows = index == 8;
      if (n == 0 || args[0].type == xlsOperand::kEmpty) {
        result->setNumber((rows ? row_ : col_) + 1);
        return true;
      }
      const xlsOperand* ref = &args[0];
      if (ref->type == xlsOperand::kUnion && ref->items.size() == 1) ref = &ref->items[0];
      if (!ref->isSingleReference()) {
        if (ref->isError())
          *result = *ref;
        else
          result->setError(4);
        return true;
      }
      result->setNumber((rows ? ref->row1 : ref->col1) + 1);
      return true;
    }
    case 76:    // ROWS
    case 77: {  // COLUMNS
      const xlsOperand& a = args[0];
      const bool rows = index == 76;
      if (a.isSingleReference()) {
        result->setNumber(rows ? a.row2 - a.row1 + 1 : a.col2 - a.col1 + 1);
      } else if (a.type == xlsOperand::kArray) {
        result->setNumber(rows ? a.arrayRows : a.arrayColumns);
      } else if (a.isError()) {
        *result = a;
      } else if (a.type == xlsOperand::kUnion || a.type == xlsOperand::kText) {
        // A text or a union of areas has no rows of its own.
        result->setError(3);
      } else {
        result->setNumber(1);
      }
      return true;
    }
    case 75:  // AREAS
      if (args[0].type == xlsOperand::kUnion)
        result->setNumber(static_cast<double>(args[0].items.size()));
      else if (args[0].isSingleReference())
        result->setNumber(1);
      else if (args[0].isError())
        *result = args[0];
      else
        result->setError(3);
      return true;
    case 78: {  // OFFSET
      const xlsOperand& ref = args[0];
      if (!ref.isSingleReference() || ref.sheet1 != ref.sheet2) {
        if (ref.isError())
          *result = ref;
        else
          result->setError(3);
        return true;
      }
      double dr = 0, dc = 0, h = ref.row2 - ref.row1 + 1, w = ref.col2 - ref.col1 + 1;
      if (!number(1, &dr) || !number(2, &dc)) return true;
      if (given(3) && !number(3, &h)) return true;
      if (given(4) && !number(4, &w)) return true;
      // A part of a row or column still counts as one.
      auto extent = [](double v) {
        const int32_t k = truncToInt(v);
        return static_cast<int64_t>(k == 0 && v != 0 ? (v > 0 ? 1 : -1) : k);
      };
      const int64_t height = extent(h), width = extent(w);
      if (height == 0 || width == 0) {
        result->setError(4);
        return true;
      }
      // A negative height or width reaches up or left from the moved corner.
      int64_t r1 = static_cast<int64_t>(ref.row1) + truncToInt(dr);
      int64_t c1 = static_cast<int64_t>(ref.col1) + truncToInt(dc);
      int64_t r2 = height > 0 ? r1 + height - 1 : r1;
      int64_t c2 = width > 0 ? c1 + width - 1 : c1;
      if (height < 0) r1 = r1 + height + 1;
      if (width < 0) c1 = c1 + width + 1;
      if (r1 < 0 || c1 < 0 || r2 >= kA1MaxRows || c2 >= kA1MaxColumns) {
        result->setError(4);
        return true;
      }
      result->type = xlsOperand::kEmpty;
      result->setSheets(ref.sheet1, ref.sheet1);
      if (r1 == r2 && c1 == c2)
        result->setCellReference(static_cast<int32_t>(r1), static_cast<int32_t>(c1));
      else
        result->setArea(static_cast<int32_t>(r1), static_cast<int32_t>(c1),
                        static_cast<int32_t>(r2), static_cast<int32_t>(c2));
      return true;
    }
    case 148:  // INDIRECT
      indirect(args, n, result);
      return true;
    case 219: {  // ADDRESS
      double r = 0, c = 0, kind = 1;
      if (!number(0, &r) || !number(1, &c)) return true;
      if (given(2) && !number(2, &kind)) return true;
      bool a1 = true;
      if (given(3)) {
        xlsOperand s = args[3];
        if (!toBoolean(s)) {
          *result = std::move(s);
          return true;
        }
        a1 = s.number != 0;
      }
      std::string sheet;
      if (given(4)) {
        xlsOperand s = args[4];
        if (!toText(s)) {
          *result = std::move(s);
          return true;
        }
        sheet = s.text;
      }
      const int32_t row = truncToInt(r), col = truncToInt(c), k = truncToInt(kind);
      if (row < 1 || row > kA1MaxRows || col < 1 || col > kA1MaxColumns || k < 1 || k > 4) {
        result->setError(3);
        return true;
      }
      std::string out;
      if (!sheet.empty()) {
        bool plain = true;
        for (char ch : sheet) {
          const unsigned char u = static_cast<unsigned char>(ch);
          if (!(std::isalnum(u) || ch == '_' || ch == '.' || ch == '[' || ch == ']' || u >= 0x80))
            plain = false;
        }
        if (plain) {
          out = sheet;
        } else {
          out = "'";
          for (char ch : sheet) {
            out += ch;
            if (ch == '\'') out += '\'';
          }
          out += "'";
        }
        out += "!";
      }
      const bool absRow = k == 1 || k == 2, absCol = k == 1 || k == 3;
      if (a1) {
        appendA1CellRef(out, row - 1, col - 1, absRow, absCol);
      } else {
        out += absRow ? "R" + std::to_string(row) : "R[" + std::to_string(row) + "]";
        out += absCol ? "C" + std::to_string(col) : "C[" + std::to_string(col) + "]";
      }
      result->setText(out);
      return true;
    }
    case 346:  // COUNTIF
    case 345:  // SUMIF
      conditionalAggregate(index, args, n, result);
      return true;
    case 371:  // AVERAGEIF
      averageIf(args, n, result);
      return true;
    case 369:  // COUNTIFS
      countIfs(args, n, result);
      return true;
    case 370:    // SUMIFS
    case 372: {  // AVERAGEIFS
      sumOrAverageIfs(args, n, result, index == 372);
      return true;
    }
    case 347: {  // COUNTBLANK
      Table t;
      if (!tableOf(args[0], &t) || t.array) {
        result->setError(args[0].isError() ? static_cast<int32_t>(args[0].number) : 3);
        return true;
      }
      int64_t filled = 0;
      const int32_t rows = usedLength(t.sheet, t.row1, t.col1, t.rows, true);
      const int32_t cols = usedLength(t.sheet, t.row1, t.col1, t.cols, false);
      xlsOperand v;
      for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
          tableCell(&t, i, j, &v);
          if (v.type != xlsOperand::kEmpty && !(v.type == xlsOperand::kText && v.text.empty()))
            ++filled;
        }
      }
      result->setNumber(static_cast<double>(static_cast<int64_t>(t.rows) * t.cols - filled));
      return true;
    }
    default:
      return false;
  }
}

bool xlsCalculator::sameShape(const xlsOperand& a, const xlsOperand& b) {
  Table ta, tb;
  if (!tableOf(a, &ta) || !tableOf(b, &tb)) return false;
  return ta.rows == tb.rows && ta.cols == tb.cols;
}

void xlsCalculator::conditionalAggregate(int32_t index, xlsOperand* args, size_t n,
                                         xlsOperand* result) {
  // (range, criteria) pairs and the range whose numbers are summed.
  std::vector<std::pair<const xlsOperand*, const xlsOperand*>> pairs;
  const xlsOperand* valueRange = nullptr;
  const bool many = index == 369 || index == 370 || index == 372;
  if (index == 346) {
    // COUNTIF counts the cells of a reference; any other range is #N/A.
    if (!(args[0].type == xlsOperand::kCellRef || args[0].type == xlsOperand::kArea)) {
      result->setError(7);
      return;
    }
    pairs.emplace_back(&args[0], &args[1]);
  } else if (index == 345 || index == 371) {
    pairs.emplace_back(&args[0], &args[1]);
    valueRange = n >= 3 && args[2].type != xlsOperand::kEmpty ? &args[2] : &args[0];
  } else if (index == 369) {
    if (n % 2 != 0) {
      result->setError(3);
      return;
    }
    for (size_t i = 0; i + 1 < n; i += 2) pairs.emplace_back(&args[i], &args[i + 1]);
  } else {
    if (n < 3 || n % 2 == 0) {
      result->setError(3);
      return;
    }
    valueRange = &args[0];
    for (size_t i = 1; i + 1 < n; i += 2) pairs.emplace_back(&args[i], &args[i + 1]);
  }
  // Criteria read once; ranges share the first one's shape.
  std::vector<xlsCriteria> criteria(pairs.size());
  std::vector<Table> ranges(pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    // An error criteria counts the cells holding that error; a blank one
    // stands for 0, as Excel's results show.
    xlsOperand c = *pairs[i].second;
    resolve(c);
    if (c.type == xlsOperand::kEmpty) c.setNumber(0);
    if (!tableOf(*pairs[i].first, &ranges[i]) || ranges[i].array) {
      result->setError(pairs[i].first->isError() ? static_cast<int32_t>(pairs[i].first->number) : 3);
      return;
    }
    if (many && i > 0 && !sameShape(*pairs[i].first, *pairs[0].first)) {
      result->setError(3);
      return;
    }
    criteria[i].set(c, date1904_);
  }
  Table values;
  if (valueRange != nullptr) {
    if (!tableOf(*valueRange, &values) || values.array) {
      result->setError(valueRange->isError() ? static_cast<int32_t>(valueRange->number) : 3);
      return;
    }
    if (many && !sameShape(*valueRange, *pairs[0].first)) {
      result->setError(3);
      return;
    }
    // The single-criterion forms sum the criteria range's shape from the
    // value range's first cell.
    values.rows = ranges[0].rows;
    values.cols = ranges[0].cols;
    if (values.row1 + values.rows > kA1MaxRows || values.col1 + values.cols > kA1MaxColumns) {
      result->setError(3);
      return;
    }
  }
  // Cells past every range's used area are empty: they match alike, so the
  // walk covers the used part and counts the rest at once.
  const Table& first = ranges[0];
  int32_t rows = 0, cols = 0;
  for (const Table& t : ranges) {
    rows = std::max(rows, usedLength(t.sheet, t.row1, t.col1, t.rows, true));
    cols = std::max(cols, usedLength(t.sheet, t.row1, t.col1, t.cols, false));
  }
  if (valueRange != nullptr) {
    rows = std::max(rows, usedLength(values.sheet, values.row1, values.col1, values.rows, true));
    cols = std::max(cols, usedLength(values.sheet, values.row1, values.col1, values.cols, false));
  }
  double sum = 0;
  int64_t count = 0;
  xlsOperand cell;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) {
      bool all = true;
      for (size_t k = 0; k < ranges.size() && all; ++k) {
        tableCell(&ranges[k], i, j, &cell);
        all = criteria[k].matches(cell.type == xlsOperand::kEmpty ? nullptr : &cell, alternate_);
      }
      if (!all) continue;
      if (valueRange == nullptr) {
        ++count;
        continue;
      }
      tableCell(&values, i, j, &cell);
      if (cell.type == xlsOperand::kNumber) {
        sum += cell.number;
        ++count;
      } else if (cell.isError()) {
        *result = cell;
        return;
      }
    }
  }
  if (valueRange == nullptr) {
    // The cells outside the walked part, empty in every range.
    const int64_t outside = static_cast<int64_t>(first.rows) * first.cols - static_cast<int64_t>(rows) * cols;
    if (outside > 0) {
      bool all = true;
      for (const xlsCriteria& c : criteria) all = all && c.matches(nullptr, alternate_);
      if (all) count += outside;
    }
    result->setNumber(static_cast<double>(count));
    return;
  }
  if (index == 371 || index == 372) {
    if (count == 0)
      result->setError(2);
    else
      result->setNumber(sum / static_cast<double>(count));
    return;
  }
  result->setNumber(sum);
}

void xlsCalculator::indirect(xlsOperand* args, size_t n, xlsOperand* result) {
  bool a1 = true;
  if (n >= 2 && args[1].type != xlsOperand::kEmpty) {
    xlsOperand s = args[1];
    if (!toBoolean(s)) {
      *result = std::move(s);
      return;
    }
    a1 = s.number != 0;
  }
  xlsOperand textArg = args[0];
  if (!toText(textArg)) {
    *result = std::move(textArg);
    return;
  }
  const std::string& text = textArg.text;
  // An optional sheet name (quoted or plain) before "!".
  int32_t sheet = sheet_;
  size_t at = 0;
  const size_t bang = text.rfind('!');
  if (bang != std::string::npos) {
    std::string name = text.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      std::string unquoted;
      for (size_t i = 1; i + 1 < name.size(); ++i) {
        unquoted += name[i];
        if (name[i] == '\'' && i + 2 < name.size() && name[i + 1] == '\'') ++i;
      }
      name = unquoted;
    }
    sheet = cells_ != nullptr ? cells_->findSheet(name.data(), name.size()) : -1;
    if (sheet < 0) {
      result->setError(4);
      return;
    }
    at = bang + 1;
  }
  const char* p = text.c_str() + at;
  const size_t length = text.size() - at;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  bool ok = false;
  if (a1) {
    xlsRangeRef ref;
    const size_t used = readA1Reference(p, length, &ref);
    ok = used > 0 && used == length;
    r1 = ref.row1, c1 = ref.col1, r2 = ref.row2, c2 = ref.col2;
    if (ok && !ref.isArea) r2 = r1, c2 = c1;
  } else {
    // R1C1 text: absolute numbers, or [offsets] from the formula's cell.
    auto part = [&](size_t* i, char letter, int32_t base, int32_t* out) {
      if (*i >= length || (p[*i] != letter && p[*i] != letter + 32)) return false;
      ++*i;
      bool relative = false;
      if (*i < length && p[*i] == '[') {
        relative = true;
        ++*i;
      }
      bool negative = false;
      if (*i < length && (p[*i] == '-' || p[*i] == '+')) negative = p[(*i)++] == '-';
      int64_t v = 0;
      bool digits = false;
      while (*i < length && p[*i] >= '0' && p[*i] <= '9' && v < 10000000) {
        v = v * 10 + (p[(*i)++] - '0');
        digits = true;
      }
      if (relative) {
        if (*i >= length || p[*i] != ']') return false;
        ++*i;
        *out = base + static_cast<int32_t>(negative ? -v : v);
      } else {
        if (negative) return false;
        *out = digits ? static_cast<int32_t>(v) - 1 : base;
      }
      return true;
    };
    size_t i = 0;
    ok = part(&i, 'R', row_, &r1) && part(&i, 'C', col_, &c1);
    r2 = r1, c2 = c1;
    if (ok && i < length && p[i] == ':') {
      ++i;
      ok = part(&i, 'R', row_, &r2) && part(&i, 'C', col_, &c2);
    }
    ok = ok && i == length;
  }
  if (!ok || r1 < 0 || c1 < 0 || r2 < 0 || c2 < 0 || r1 >= kA1MaxRows || r2 >= kA1MaxRows ||
      c1 >= kA1MaxColumns || c2 >= kA1MaxColumns) {
    result->setError(4);
    return;
  }
  result->type = xlsOperand::kEmpty;
  result->setSheets(sheet, sheet);
  if (r1 == r2 && c1 == c2)
    result->setCellReference(r1, c1);
  else
    result->setArea(r1, c1, r2, c2);
}
