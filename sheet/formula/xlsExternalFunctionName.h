// A name a formula uses from another workbook or an add-in: a defined name
// of that workbook, or a function called by name. It is resolved when made
// and again when its owner asks (a workbook opened or closed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sheet/base/xlsObj.h"

class xlsFunctionInfo;
class xlsName;
class xlsSupBook;

class xlsExternalFunctionName : public xlsObj {
 public:
  xlsExternalFunctionName() = default;
  const char* getClassName() const override { return "xlsExternalFunctionName"; }
  xlsObj* clone(void* context) const override;
  // Copies the flag and the name; the resolved name is cleared, the
  // reserved object cloned.
  void copyFrom(const xlsObj* source, void* context) override;
  // 1 when the names differ, else whether the flags differ (0 equal).
  int32_t compareTo(const xlsObj* other) const override;
  int32_t compareTo(const xlsObj* other, int32_t) const override { return compareTo(other); }

  void setName(const std::string& name, uint8_t flag, xlsSupBook* owner);
  // Resolution mode 0 (a workbook's names): the owner workbook's defined
  // name of this name, or none; otherwise the add-in function of the name,
  // looked up a second time (and the owner's look-up flag set) when the
  // first finds nothing.
  void resolve(xlsSupBook* owner);

  const std::string& getName() const { return name_; }
  uint8_t getFlag() const { return flag_; }
  xlsName* getDefinedName() const { return definedName_; }
  xlsFunctionInfo* getAddIn() const { return addIn_; }
  // Data of the reader that made the entry (owned; cloned with the entry).
  std::unique_ptr<xlsObj> reserved;

 private:
  uint8_t flag_ = 0;
  std::string name_;
  xlsName* definedName_ = nullptr;    // borrowed
  xlsFunctionInfo* addIn_ = nullptr;  // borrowed: the function table's
};
