// Two owning lists of objects the binary workbook reader keeps while it
// reads (each element deleted with the holder, the first list first, in
// index order).
#pragma once

#include <vector>

#include "sheet/base/xlsObj.h"

class XlsReaderListHolder : public xlsObj {
 public:
  XlsReaderListHolder() = default;
  ~XlsReaderListHolder() override;
  const char* getClassName() const override { return "XlsReaderListHolder"; }
  std::vector<xlsObj*> first;   // owned
  std::vector<xlsObj*> second;  // owned
};
