// INFO, CELL, DATEDIF and GETPIVOTDATA. INFO and CELL tell facts about the
// workbook and about a cell that the calculator reaches through its cell
// source; CELL's keys about fonts, borders, fills, alignment and sizes come
// from the source's formats (#N/A from a source that has none).
// GETPIVOTDATA finds no pivot table through the source and answers #N/A.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "sheet/formula/functions/xlsDateSerials_p.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {

// Keys compare without case (ASCII) and with the same length.
bool sameKey(const std::string& text, const char* key) {
  size_t i = 0;
  for (; key[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char a = text[i], b = key[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return i == text.size();
}

}  // namespace

bool xlsCalculator::evalInformationFunction(int32_t index, xlsOperand* args, size_t n,
                                            xlsOperand* result) {
  if (index == 267) {  // REGISTERID: no code resources are registered here
    result->setError(7);
    return true;
  }
  if (index == 351) {  // DATEDIF(start, end, unit)
    xlsOperand a = n > 0 ? args[0] : xlsOperand(), b = n > 1 ? args[1] : xlsOperand();
    xlsOperand unit = n > 2 ? args[2] : xlsOperand();
    if (!toNumber(a)) {
      *result = std::move(a);
      return true;
    }
    if (!toNumber(b)) {
      *result = std::move(b);
      return true;
    }
    if (!toText(unit)) {
      *result = std::move(unit);
      return true;
    }
    const double start = std::trunc(a.number), end = std::trunc(b.number);
    if (start < 0 || end < 0 || start > end || end >= 2958466) {
      result->setError(6);
      return true;
    }
    int64_t y1, m1, d1, y2, m2, d2;
    xlsDates::fromSerial(static_cast<int64_t>(start), date1904_, &y1, &m1, &d1);
    xlsDates::fromSerial(static_cast<int64_t>(end), date1904_, &y2, &m2, &d2);
    const std::string& u = unit.text;
    const int64_t months = (y2 - y1) * 12 + (m2 - m1) - (d2 < d1 ? 1 : 0);
    if (sameKey(u, "Y")) {
      result->setNumber(static_cast<double>(months / 12));
    } else if (sameKey(u, "M")) {
      result->setNumber(static_cast<double>(months));
    } else if (sameKey(u, "D")) {
      result->setNumber(end - start);
    } else if (sameKey(u, "MD")) {
      // Days past the last whole month: into the month before the end's when the day is behind.
      int64_t days = d2 - d1;
      if (days < 0) {
        const int64_t py = m2 == 1 ? y2 - 1 : y2, pm = m2 == 1 ? 12 : m2 - 1;
        days += xlsDates::daysIn(py, pm);
      }
      result->setNumber(static_cast<double>(days));
    } else if (sameKey(u, "YM")) {
      result->setNumber(static_cast<double>(months % 12));
    } else if (sameKey(u, "YD")) {
      // By the days of the year of both dates: a leap day that only one
      // of the two years has (past February) is left out.
      const bool leap1 = xlsDates::isLeap(y1), leap2 = xlsDates::isLeap(y2);
      int64_t s = xlsDates::dayOfYear(y1, m1, d1), e = xlsDates::dayOfYear(y2, m2, d2);
      int64_t days;
      if (e < s) {
        days = e + (leap1 ? 366 : 365) - s;
      } else {
        if (leap1 && !leap2 && m2 > 2) --s;
        else if (!leap1 && leap2 && m2 > 2) --e;
        days = e - s;
      }
      result->setNumber(static_cast<double>(days));
    } else {
      result->setError(6);
    }
    return true;
  }
  if (index == 358) {  // GETPIVOTDATA: no pivot table reaches the calculator
    result->setError(7);
    return true;
  }
  if (index == 244) {  // INFO(key)
    // The key is a text as given: anything else (an error too) names no key.
    xlsOperand key = n > 0 ? args[0] : xlsOperand();
    resolve(key);
    const std::string k = key.type == xlsOperand::kText ? key.text : std::string();
    if (sameKey(k, "numfile")) {
      result->setNumber(sheetCount_);
    } else if (sameKey(k, "origin")) {
      result->setText("$A:$A$1");  // the sheet's top-left cell
    } else if (sameKey(k, "osversion")) {
      result->setText(k);
    } else if (sameKey(k, "recalc")) {
      result->setText(cells_ == nullptr || cells_->isAutomaticCalculation() ? "Automatic" : "Manual");
    } else if (sameKey(k, "release")) {
      result->setText("12.0");
    } else if (sameKey(k, "system")) {
      result->setText("linux");
    } else if (sameKey(k, "worksheet-number")) {
      result->setNumber(sheet_);
    } else if (sameKey(k, "memavail") || sameKey(k, "memused") || sameKey(k, "totmem")) {
      result->setError(7);
    } else {
      result->setError(3);  // unknown, or nothing this engine can tell (directory, ...)
    }
    return true;
  }
  if (index != 125) return false;
  // CELL(key, reference): the reference's first cell, or the formula's own.
  xlsOperand key = n > 0 ? args[0] : xlsOperand();
  if (!toText(key)) {
    *result = std::move(key);
    return true;
  }
  int32_t sheet = sheet_, row = row_, col = col_;
  if (n >= 2 && args[1].type != xlsOperand::kEmpty) {
    const xlsOperand& ref = args[1];
    if (ref.isError()) {
      *result = ref;
      return true;
    }
    if (!ref.isSingleReference()) {
      result->setError(7);
      return true;
    }
    if (ref.sheet1 < 0 || ref.sheet1 >= sheetCount_) {
      result->setError(4);
      return true;
    }
    sheet = ref.sheet1, row = ref.row1, col = ref.col1;
  }
  const std::string& k = key.text;
  xlsOperand value;
  readCell(sheet, row, col, &value);
  auto kind = [&]() {  // "b" blank, "l" text, "n" #N/A, "e" other errors, "v" values
    switch (value.type) {
      case xlsOperand::kEmpty:
        return "b";
      case xlsOperand::kText:
        return "l";
      case xlsOperand::kError:
        return value.number == 7 ? "n" : "e";
      default:
        return "v";
    }
  };
  if (sameKey(k, "address") || sameKey(k, "coord")) {
    std::string out;
    if (sameKey(k, "coord") && sheet != sheet_ && cells_ != nullptr) {
      // Another sheet's cell is named with its workbook and sheet.
      out = "[" + cells_->getBookName() + "]" + cells_->getSheetName(sheet) + "!";
    }
    appendA1CellRef(out, row, col, true, true);
    result->setText(out);
  } else if (sameKey(k, "col")) {
    result->setNumber(col + 1);
  } else if (sameKey(k, "row")) {
    result->setNumber(row + 1);
  } else if (sameKey(k, "contents")) {
    *result = value;
    if (result->type == xlsOperand::kEmpty) result->setNumber(0);
  } else if (sameKey(k, "type")) {
    const bool formula = cells_ != nullptr && cells_->isFormulaCell(sheet, row, col);
    result->setText(value.type == xlsOperand::kEmpty              ? "b"
                    : value.type == xlsOperand::kText && !formula ? "l"
                                                                  : "v");
  } else if (sameKey(k, "datatype")) {
    result->setText(kind());
  } else if (sameKey(k, "formulatype")) {
    const bool formula = cells_ != nullptr && cells_->isFormulaCell(sheet, row, col);
    result->setText(value.type == xlsOperand::kEmpty ? std::string("b")
                    : formula                        ? std::string("f") + kind()
                                                     : std::string(kind()));
  } else if (sameKey(k, "sheet")) {
    std::string out;
    appendColumnLetters(out, sheet);
    result->setText(out);
  } else if (sameKey(k, "sheetname")) {
    std::string name = cells_ != nullptr ? cells_->getSheetName(sheet) : std::string();
    if (name.empty()) appendColumnLetters(name, sheet);
    result->setText(name);
  } else {
    // The keys of the cell's look: its format, fill, border and font.
    static const char* const kNotTold[] = {"color",       "filedate", "filename", "format",
                                           "orientation", "parentheses", "protect", "rotation"};
    for (const char* f : kNotTold) {
      if (sameKey(k, f)) {
        result->setError(7);
        return true;
      }
    }
    xlsCellStyleFacts style;
    const bool known = cells_ != nullptr && cells_->getCellStyle(sheet, row, col, &style);
    static const char* const kBorders[4][2] = {{"leftborder", "leftbordercolor"},
                                               {"topborder", "topbordercolor"},
                                               {"rightborder", "rightbordercolor"},
                                               {"bottomborder", "bottombordercolor"}};
    bool matched = true;
    if (sameKey(k, "across")) {
      result->setNumber(style.hAlign == 6 ? 1 : 0);
    } else if (sameKey(k, "backgroundcolor")) {
      result->setNumber(style.hasFill ? style.backgroundColour : 0);
    } else if (sameKey(k, "pattern")) {
      result->setNumber(style.hasFill ? style.pattern : 0);
    } else if (sameKey(k, "patterncolor")) {
      result->setNumber(style.hasFill ? style.patternColour : 0);
    } else if (sameKey(k, "bold")) {
      result->setNumber(style.bold);
    } else if (sameKey(k, "italic")) {
      result->setNumber(style.italic);
    } else if (sameKey(k, "underline")) {
      result->setNumber(style.underline);
    } else if (sameKey(k, "textcolor")) {
      result->setNumber(style.fontColour);
    } else if (sameKey(k, "fontface")) {
      result->setText(style.fontFace);
    } else if (sameKey(k, "fontsize")) {
      result->setNumber((style.fontHeight * 100 + 1000) / 2000);
    } else if (sameKey(k, "halign")) {
      result->setNumber(style.hAlign);
    } else if (sameKey(k, "valign")) {
      result->setNumber(style.vAlign);
    } else if (sameKey(k, "wrap")) {
      result->setNumber(style.wrap);
    } else if (sameKey(k, "height")) {
      result->setNumber(style.rowHeight / 20.0);
    } else if (sameKey(k, "width")) {
      result->setNumber(style.columnWidth);
    } else if (sameKey(k, "prefix")) {
      static const char* const kPrefix[8] = {"'", "'", "^", "\"", "\\", "'", "^", ""};
      result->setText(value.type != xlsOperand::kText || style.hAlign < 0 || style.hAlign > 7
                          ? ""
                          : kPrefix[style.hAlign]);
    } else {
      matched = false;
      for (int32_t side = 0; side < 4 && !matched; ++side) {
        if (sameKey(k, kBorders[side][0])) {
          result->setNumber(style.hasBorder ? style.borderStyles[side] : 0);
          matched = true;
        } else if (sameKey(k, kBorders[side][1])) {
          result->setNumber(style.hasBorder ? style.borderColours[side] : 0);
          matched = true;
        }
      }
    }
    // Unknown keys are #VALUE!; a source that knows no formats tells nothing.
    if (!matched)
      result->setError(3);
    else if (!known)
      result->setError(7);
  }
  return true;
}
