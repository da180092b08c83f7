// A defined name: a formula (usually a reference) given a name, for the
// whole workbook (scope 0) or for one sheet (scope = sheet index + 1). The
// thirteen built-in names of the binary format are kept by code, so that
// they survive any language.
#pragma once

#include <cstdint>
#include <string>

#include "common/text/KrString.h"
#include "sheet/base/xlsCollection.h"

class xlsBook;
class xlsCellSource;
class xlsFormula;

class xlsName : public xlsCellValue {
 public:
  static constexpr int32_t kBuiltInCount = 14;

  explicit xlsName(xlsBook* book) : book_(book) {}
  ~xlsName() override;
  const char* getClassName() const override { return "xlsName"; }
  // A name of the same workbook with this one's text, scope, options and a
  // copy of its formula.
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // 0 for equal names: the same options, text and scope, and a formula in
  // both (the same object) or in neither.
  int32_t compareTo(const xlsObj* other, int32_t mode) const override;
  int32_t compareTo(const xlsObj* other) const override { return compareTo(other, 0); }

  // The display text: a user name as stored, a built-in name by its code.
  KrString getName() const;
  // A text equal to a built-in name (exactly) is stored by its code.
  void setName(const KrString& text);
  bool isBuiltIn() const { return builtIn_ != 0; }

  int32_t getScope() const { return scope_; }
  int32_t setScope(int32_t scope) {
    const int32_t previous = scope_;
    scope_ = scope;
    return previous;
  }
  xlsBook* getBook() const { return book_; }

  // The name's options as the file gives them: hidden (bit 0), a function,
  // a macro or a procedure (bits 1-3), a complex formula (bit 4), built in
  // (bit 5) and the function group (bits 6-11).
  uint16_t getOptions() const { return options_; }
  void setOptions(uint16_t options) { options_ = options; }
  bool isHidden() const { return (options_ & 1) != 0; }
  int32_t getFunctionGroup() const { return (options_ >> 6) & 0x3F; }

  // Formula text kept until the workbook is complete (the XLSX reader's).
  const std::string& getPendingText() const { return pending_; }
  void setPendingText(std::string text) { pending_ = std::move(text); }
  // The compiled formula, owned by the name; setting one gives back the
  // previous (now the caller's).
  const xlsFormula* getFormula() const { return formula_; }
  xlsFormula* setFormula(xlsFormula* formula);

  // Compiles text (UTF-8, no leading "=") at the given origin against the
  // workbook's sheets; 0 or the parser's error code (the formula unchanged).
  int32_t compileFormula(const xlsCellSource* workbook, int32_t column, int32_t row,
                         const std::string& text);
  // Compiles the pending text at A1 once; 0 when there is none.
  int32_t compilePending(const xlsCellSource* workbook);

  // The mark word of the link cleanup: -1 unmarked, -2 in use.
  int32_t getMark() const { return mark_; }
  // Marks the name once and, that first time, what its formula names (seen
  // from the name's own sheet, or from sheet for a workbook name). A name
  // still holding only its pending text is marked alone.
  void markUsed(int32_t sheet, class xlsFormulaManager* manager);
  // Unmarks the name and its formula.
  void clearMark();

  bool isValid() const;
  static bool isValidNameText(const KrString& text);

 private:
  xlsBook* book_;  // borrowed: the workbook's list owns the name
  uint8_t builtIn_ = 0;
  KrString text_;
  int32_t scope_ = 0;
  std::string pending_;
  xlsFormula* formula_ = nullptr;  // owned
  int32_t mark_ = -1;
  uint16_t options_ = 0;
};
