// One custom row or column header text of a sheet (an element of the
// sheet's header-text list).
#pragma once

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"

class xlsHeaderTextEntry : public xlsObj {
 public:
  xlsHeaderTextEntry() = default;
  explicit xlsHeaderTextEntry(const KrString& t) : text(t) {}
  // A new entry with a copy of the text.
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  KrString text;
};
