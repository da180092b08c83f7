// The fill handle's series: the newly covered cells beside a selection take
// the selection's cells one by one, numbers and dates stepped along, texts
// with a trailing number counted up, formulas copied with their references
// moved. The walk reads its source at a fixed distance behind the cell it
// writes, so once past the selection it reads cells it wrote itself and the
// pattern carries on.
#include <algorithm>
#include <cmath>
#include <string>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/book/xlsBook.h"
#include "sheet/values/xlsDateTime.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/values/xlsTextBuffer.h"

namespace {

constexpr int32_t kCategoryDate = 4;
constexpr int32_t kCategoryTime = 5;

// Date, time or another number: 1, 2, 0.
int32_t FamilyOf(xlsSheet* sheet, int32_t row, int32_t col) {
  const int32_t kind = sheet->getNumberFormatKind(row, col);
  return kind == kCategoryDate ? 1 : kind == kCategoryTime ? 2 : 0;
}

const xlsCellRecord* NumberAt(const xlsSheet* sheet, int32_t row, int32_t col) {
  const xlsCellRecord* cell = sheet->getCell(row, col);
  return cell != nullptr && !cell->isFormula() && cell->isNumber() ? cell : nullptr;
}

bool IsMonthEnd(const xlsDateTime& d) { return d.day == xlsDateTime::daysInMonth(d.month, d.year); }

// base moved by the calendar distance from x to next: the differences of
// years, months and days added to base's fields (an overflowing day or
// month rolls on; between two month ends the result is a month end). False
// when the result leaves the dates the workbook holds.
bool CalendarStep(double base, double x, double next, bool date1904, double* out) {
  xlsDateTime a, b, r;
  a.date1904 = b.date1904 = r.date1904 = date1904;
  if (!a.serialToDate(std::floor(x)) || !b.serialToDate(std::floor(next)) || !r.serialToDate(std::floor(base)))
    return false;
  const bool monthEnds = IsMonthEnd(a) && IsMonthEnd(b) && a.day != b.day;
  int32_t months = r.month + (b.year - a.year) * 12 + (b.month - a.month);
  int32_t year = r.year;
  while (months > 12) months -= 12, ++year;
  while (months < 1) months += 12, --year;
  if (year < r.baseYear() || year > 9999) return false;
  int32_t day = r.day + (b.day - a.day);
  if (monthEnds || (IsMonthEnd(a) && IsMonthEnd(b) && IsMonthEnd(r))) day = xlsDateTime::daysInMonth(months, year);
  xlsDateTime result;
  result.date1904 = date1904;
  result.setDate(months, day, year);
  if (!result.dateToSerial()) return false;
  *out = result.serial + (base - std::floor(base));
  return xlsDateTime::isValidSerial(*out);
}

}  // namespace

namespace {

int32_t RunFill(xlsSheet* sheet, xlsSheet* source, const xlsRange& destination, const xlsRange& block,
                       bool forward, bool trend, bool incrementTexts) {
  xlsRange D = destination, S = block;
  D.normalise();
  S.normalise();
  if (D.equals(S) || source == nullptr || sheet->getBook() == nullptr) return 0;
  if (D.isInvalid() || S.isInvalid()) return 0;
  xlsBook* book = sheet->getBook();
  sheet->setLastBlocks(D, S);
  sheet->announceToWorkbook();
  xlsCopyContext copy;
  copy.sourceBook = source->getBook();
  copy.destinationBook = book;
  const bool vertical = S.col1 == D.col1 && S.col2 == D.col2;
  const bool oneDeep = vertical ? S.getRowCount() == 1 : S.getColCount() == 1;
  const bool date1904 = book->date1904 != 0;
  xlsFormulaContext* fc = book->getFormulaContext();
  for (int32_t i = 0; i < D.getRowCount(); ++i) {
    const int32_t sr = forward ? S.row1 + i : S.row2 - i;
    const int32_t dr = forward ? D.row1 + i : D.row2 - i;
    if (sr < 0 || sr > xlsLastRow()) continue;
    const xlsRow* sourceRow = source->getRow(sr);
    if (sourceRow == nullptr) continue;
    xlsRow* row = sheet->getOrCreateRow(dr);
    if (row->getCount() < D.col2 + 1) row->setCount(D.col2 + 1, false);
    for (int32_t j = 0; j < D.getColCount(); ++j) {
      const int32_t sc = forward ? S.col1 + j : S.col2 - j;
      const int32_t dc = forward ? D.col1 + j : D.col2 - j;
      sourceRow = source->getRow(sr);  // the row may have been reached through a write
      const xlsCellRecord* x = sourceRow != nullptr ? sourceRow->cellAt(sc) : nullptr;
      if (x == nullptr || x == row->cellAt(dc)) continue;
      auto* clone = static_cast<xlsCellRecord*>(x->clone(&copy));
      clone->setAttributes(clone->getAttributes() & ~xlsCellRecord::kShared);
      clone->setSheet(sheet);
      bool keep = true;  // false: the destination stays as it was
      if (x->isFormula() || !x->isNumber()) {
        if (forward && incrementTexts && !x->isFormula()) clone->incrementTrailingNumber();
      } else if (trend) {
        if (oneDeep) {
          clone->setNumber(x->getNumber() + (forward ? 1 : -1));
        } else if (fc != nullptr) {
          // TREND over the cells from the start of the source up to the
          // cell before the destination.
          xlsTextBuffer text;
          xlsSheet::buildTrendFormula(S, &text, vertical, forward, dc, dr);
          std::string utf8;
          appendUtf8(utf8, text.toString());
          if (!utf8.empty() && utf8[0] == '=') utf8.erase(0, 1);
          const xlsRange known = vertical ? (forward ? xlsRange(S.row1, dc, dr - 1, dc) : xlsRange(dr + 1, dc, S.row2, dc))
                                          : (forward ? xlsRange(dr, S.col1, dr, dc - 1) : xlsRange(dr, dc + 1, dr, S.col2));
          // Backward, the known values are reversed so that the trend goes on
          // away from the end of the source.
          if (!forward) xlsReverseValues(sheet, known, vertical, vertical ? known.row1 - 1 : dr, vertical ? dc : known.col1 - 1);
          int16_t error = 0;
          const xlsFormula* f = fc->compileFormula(book, sheet->getSheetIndex(), dr, dc, utf8, &error);
          xlsOperand result;
          const bool ok = f != nullptr && fc->evaluate(f, book, sheet->getSheetIndex(), dr, dc, &result) &&
                          result.type == xlsOperand::kNumber;
          if (!forward) xlsReverseValues(sheet, known, vertical, vertical ? known.row1 - 1 : dr, vertical ? dc : known.col1 - 1);
          if (ok) clone->setNumber(result.number);
          keep = ok;
        }
      } else if (oneDeep) {
        const double unit = FamilyOf(source, sr, sc) == 2 ? 1.0 / 24 : 1.0;
        clone->setNumber(x->getNumber() + (forward ? unit : -unit));
      } else {
        // Deeper sources: the step from this cell to the next number on, added
        // to the number nearest the destination.
        const int32_t p = vertical ? sr : sc, q = vertical ? dr : dc;
        const int32_t cross = vertical ? sc : sr;
        const int32_t family = FamilyOf(source, sr, sc);
        const int32_t step = forward ? 1 : -1;
        auto cellAt = [&](int32_t k) { return vertical ? NumberAt(sheet, k, cross) : NumberAt(sheet, cross, k); };
        auto familyAt = [&](int32_t k) { return vertical ? FamilyOf(sheet, k, cross) : FamilyOf(sheet, cross, k); };
        double base = x->getNumber();
        for (int32_t k = p; k != q; k += step) {
          const xlsCellRecord* c = cellAt(k);
          if (c != nullptr && familyAt(k) == family) base = c->getNumber();
        }
        int32_t next = -1;
        for (int32_t k = p + step; k != q; k += step) {
          if (cellAt(k) != nullptr) {
            next = k;
            break;
          }
        }
        double value = 0;
        if (next >= 0 && familyAt(next) == family) {
          const double n = cellAt(next)->getNumber();
          if (family == 1) {
            keep = CalendarStep(base, x->getNumber(), n, date1904, &value);
          } else {
            value = base + (n - x->getNumber());
          }
        } else {
          const int32_t nextFamily = next >= 0 ? familyAt(next) : -1;
          double unit = 1;
          if (nextFamily == 1 && family == 2) unit = 1.0 / 24;
          if (nextFamily == 0 && family == 2) unit = 1.0 / 24;
          value = base + step * unit;
          keep = family != 1 || xlsDateTime::isValidSerial(value);
        }
        if (keep) clone->setNumber(value);
      }
      if (!keep) {
        delete clone;
        continue;
      }
      if (clone->isFormula()) static_cast<xlsFormulaCell*>(clone)->setPosition(dr, dc);
      xlsCellRecord* old = row->cellAt(dc);
      row->setAt(dc, clone);
      if (old != nullptr) old->release();
    }
    row->trim();
    if (row->isEmpty()) sheet->pruneAt(dr);
  }
  sheet->trim();
  xlsNotifyRowsChanged(sheet, D.row1, D.row2, false, false);
  sheet->announceToWorkbook();
  return 1;
}

}  // namespace

int32_t xlsSheet::fillSeriesForward(xlsSheet* sourceSheet, const xlsRange& destination, const xlsRange& source,
                                    bool incrementTexts) {
  return RunFill(this, sourceSheet, destination, source, true, false, incrementTexts);
}

int32_t xlsSheet::fillSeriesBackward(xlsSheet* sourceSheet, const xlsRange& destination, const xlsRange& source) {
  return RunFill(this, sourceSheet, destination, source, false, false, false);
}

int32_t xlsSheet::fillTrendForward(xlsSheet* sourceSheet, const xlsRange& destination, const xlsRange& source) {
  return RunFill(this, sourceSheet, destination, source, true, true, false);
}

int32_t xlsSheet::fillTrendBackward(xlsSheet* sourceSheet, const xlsRange& destination, const xlsRange& source) {
  return RunFill(this, sourceSheet, destination, source, false, true, false);
}
