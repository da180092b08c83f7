/*
 * Holds a defined name as a text and an owned formula, and turns built-in names into one-character
 * codes and back. The formula comes in through setFormula, or as pending text that compilePending
 * compiles later; until there is one, isValid answers false. The mark word lets a walk through
 * names and formulas handle a name once until clearMark is called.
 */
#include "sheet/notes/xlsName.h"

#include <cstring>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/ranges/xlsA1Reference.h"

namespace {
// The index is the stored code, so the order must not change.
const char* const kBuiltInNames[xlsName::kBuiltInCount] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",  "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder", "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  ""};

bool equalsLatin1(const KrString& s, const char* text) {
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  if (s.length() != n) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (s.at(i).ucs != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}
}  // namespace

xlsName::~xlsName() { delete formula_; }

xlsObj* xlsName::clone(void* context) const {
  auto* copy = new xlsName(book_);
  copy->copyFrom(this, context);
  return copy;
}

void xlsName::copyFrom(const xlsObj* source, void*) {
  const auto* s = dynamic_cast<const xlsName*>(source);
  // Copying from itself would delete the formula before it is read. The workbook and the mark are
  // not copied.
  if (s == nullptr || s == this) return;
  options_ = s->options_;
  builtIn_ = s->builtIn_;
  text_ = s->text_;
  scope_ = s->scope_;
  pending_ = s->pending_;
  delete formula_;
  formula_ = s->formula_ != nullptr ? new xlsFormula(*s->formula_) : nullptr;
}

// Tells equal from unequal and gives no order. Formulas are compared by address, so a clone with a
// formula differs from its source.
int32_t xlsName::compareTo(const xlsObj* other, int32_t) const {
  const auto* o = dynamic_cast<const xlsName*>(other);
  if (o == nullptr) return 1;
  if (o == this) return 0;
  const bool same = options_ == o->options_ && builtIn_ == o->builtIn_ && scope_ == o->scope_ &&
                    KrString::compare(text_, o->text_) == 0 && formula_ == o->formula_;
  return same ? 0 : 1;
}

// A code of 14 to 255 has no table entry and gives a fixed text; a code above 255, or no text at
// all, gives the name of code 0.
KrString xlsName::getName() const {
  if (!builtIn_) return text_;
  int32_t code = 0;
  if (!text_.isEmpty()) {
    if (text_.at(0).ucs > 255) return KrString("Consolidate_Area");
    code = text_.at(0).ucs & 0xFF;
  }
  if (code >= kBuiltInCount) return KrString("UnsupportedBuiltinName");
  return KrString(kBuiltInNames[code]);
}

void xlsName::setName(const KrString& text) {
  builtIn_ = 0;
  for (int32_t code = 0; code < kBuiltInCount; ++code) {
    // Case counts: Print_Area is stored as the single character with code 6, print_area as a user
    // name.
    if (equalsLatin1(text, kBuiltInNames[code])) {
      text_ = KrString(KrChar(static_cast<uint16_t>(code)));
      builtIn_ = 1;
      return;
    }
  }
  text_ = text;
}

xlsFormula* xlsName::setFormula(xlsFormula* formula) {
  xlsFormula* previous = formula_;
  formula_ = formula;
  return previous;
}

int32_t xlsName::compileFormula(const xlsCellSource* workbook, int32_t column, int32_t row,
                                const std::string& text) {
  xlsFormulaParser parser;
  parser.setWorkbook(workbook, -1, false);
  xlsFormula* f = new xlsFormula();
  // Parsed into a formula of its own, so an error leaves the old one in place. The parser takes
  // the row first, this method the column.
  const int16_t error = parser.parse(text, row, column, f);
  if (error != 0) {
    delete f;
    return error;
  }
  delete setFormula(f);
  return 0;
}

int32_t xlsName::compilePending(const xlsCellSource* workbook) {
  if (pending_.empty()) return 0;
  std::string text;
  // Emptied before compiling, so a text that fails is not tried again.
  text.swap(pending_);
  return compileFormula(workbook, 0, 0, text);
}

bool xlsName::isValid() const {
  if (text_.isEmpty() || formula_ == nullptr) return false;
  if (!builtIn_) return true;
  const uint16_t code = text_.at(0).ucs;
  return code > 255 || code < kBuiltInCount;
}

bool xlsName::isValidNameText(const KrString& text) {
  if (text.isEmpty()) return false;
  std::string utf8;
  appendUtf8(utf8, text);
  xlsRangeRef ref;
  // A text that reads whole as a cell reference, such as B7, is refused, since in a formula it
  // would mean the cell.
  if (readA1Reference(utf8.data(), utf8.size(), &ref) == utf8.size()) return false;
  auto letter = [](uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const uint16_t first = text.at(0).ucs;
  bool valid = first <= 255 && (letter(first) || first == '_' || first == '\\');
  for (int32_t i = 1; i < text.length(); ++i) {
    const uint16_t c = text.at(i).ucs;
    if (c > 255 ||
        !(letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '?' || c == '\\'))
      valid = false;
  }
  return valid;
}

void xlsName::markUsed(int32_t sheet, xlsFormulaManager* manager) {
  if (mark_ != -1) return;
  // Set before the formula is walked, so names that refer to each other in a circle end at the
  // check above.
  mark_ = -2;
  if (formula_ != nullptr) formula_->markUsed(book_, scope_ > 0 ? scope_ - 1 : sheet, manager);
}

void xlsName::clearMark() {
  mark_ = -1;
  if (formula_ != nullptr) formula_->clearMark();
}
