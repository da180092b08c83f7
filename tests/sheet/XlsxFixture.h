// A workbook opened from bytes kept alive beside it, for the sheet tests
// (the packages come from XlsxPackageFixture.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sheet/import/xlsxBook.h"
#include "tests/sheet/XlsxPackageFixture.h"

// A workbook opened from bytes kept alive beside it.
struct OpenBook {
  std::string bytes;
  std::unique_ptr<xlsxBook> book = std::make_unique<xlsxBook>(nullptr);
  bool open(const std::string& data) {
    bytes = data;
    return book->package().openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<uint32_t>(bytes.size()));
  }
  bool readFirstSheet(const std::string& data) {
    return open(data) && book->ReadWorkbook() == 1 && book->ReadXlsxPage(0) == 1;
  }
};
