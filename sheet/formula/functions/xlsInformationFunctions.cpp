// INFO and CELL: facts about the workbook and about a cell that the
// calculator can reach through its cell source. CELL's keys about fonts,
// borders, alignment and sizes need the sheet's formats, which the source
// does not give; they answer #N/A.
#include <cstdint>
#include <string>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/xlsA1Reference.h"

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
  if (index == 244) {  // INFO(key)
    xlsOperand key = n > 0 ? args[0] : xlsOperand();
    resolve(key);
    if (key.isError()) {
      *result = std::move(key);
      return true;
    }
    const std::string k = key.type == xlsOperand::kText ? key.text : std::string();
    if (sameKey(k, "numfile")) {
      result->setNumber(sheetCount_);
    } else if (sameKey(k, "origin")) {
      result->setText("$A:$A$1");  // the sheet's top-left cell
    } else if (sameKey(k, "osversion")) {
      result->setText(k);
    } else if (sameKey(k, "recalc")) {
      result->setText("Automatic");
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
      case xlsOperand::kEmpty: return "b";
      case xlsOperand::kText: return "l";
      case xlsOperand::kError: return value.number == 7 ? "n" : "e";
      default: return "v";
    }
  };
  if (sameKey(k, "address") || sameKey(k, "coord")) {
    std::string out;
    if (sameKey(k, "coord") && sheet != sheet_) {
      out = cells_ != nullptr ? cells_->getSheetName(sheet) : std::string();
      out += "!";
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
    result->setText(value.type == xlsOperand::kEmpty ? "b"
                    : value.type == xlsOperand::kText && !formula ? "l" : "v");
  } else if (sameKey(k, "datatype")) {
    result->setText(kind());
  } else if (sameKey(k, "formulatype")) {
    const bool formula = cells_ != nullptr && cells_->isFormulaCell(sheet, row, col);
    result->setText(value.type == xlsOperand::kEmpty ? std::string("b")
                    : formula ? std::string("f") + kind() : std::string(kind()));
  } else if (sameKey(k, "sheet")) {
    std::string out;
    appendColumnLetters(out, sheet);
    result->setText(out);
  } else if (sameKey(k, "sheetname")) {
    std::string name = cells_ != nullptr ? cells_->getSheetName(sheet) : std::string();
    if (name.empty()) appendColumnLetters(name, sheet);
    result->setText(name);
  } else {
    static const char* const kFormatKeys[] = {
        "across", "backgroundcolor", "bold", "bottomborder", "bottombordercolor", "color",
        "filedate", "filename", "fontface", "fontsize", "format", "halign", "height", "italic",
        "leftborder", "leftbordercolor", "orientation", "parentheses", "pattern", "patterncolor",
        "prefix", "protect", "rightborder", "rightbordercolor", "rotation", "textcolor",
        "topborder", "topbordercolor", "underline", "valign", "width", "wrap"};
    bool known = false;
    for (const char* f : kFormatKeys) known = known || sameKey(k, f);
    result->setError(known ? 7 : 3);
  }
  return true;
}
