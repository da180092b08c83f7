// The XLSX reader: workbook, styles, shared strings and worksheets read into
// the model; display texts of corpus workbooks, every corpus workbook opening
// without harm, and hostile packages built here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/xlsxBook.h"
#include "tests/storage/ZipFixture.h"

namespace {

std::string CellText(xlsSheet* sheet, int32_t row, int32_t col) {
  xlsFormattedText text;
  sheet->getFormattedText(row, col, &text);
  return SheetUtf8(text);
}

std::string Name(const KrString& s) { return SheetUtf8(xlsTextBuffer(s)); }

// A workbook opened from bytes kept alive beside it.
struct OpenBook {
  std::string bytes;
  std::unique_ptr<xlsxBook> book = std::make_unique<xlsxBook>(nullptr);
  bool open(const std::string& data) {
    bytes = data;
    return book->package().openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<uint32_t>(bytes.size()));
  }
};

}  // namespace

TEST(XlsxProbe, Dump) {
  const char* f = std::getenv("XLSX_PROBE");
  if (f == nullptr) GTEST_SKIP();
  OpenBook b;
  ASSERT_TRUE(b.open(KrReadFile(f)));
  ASSERT_EQ(b.book->ReadWorkbook(), 1);
  for (int32_t s = 0; s < b.book->getCount(); ++s) {
    std::printf("sheet %d '%s' hidden %d load %d\n", s, Name(b.book->getSheet(s)->getName()).c_str(),
                b.book->getSheet(s)->hidden, b.book->ReadXlsxPage(s));
    xlsSheet* sh = b.book->getSheet(s);
    for (int32_t r = 0; r < std::min(sh->getCount(), 30); ++r) {
      for (int32_t c = 0; c < 8; ++c) {
        if (sh->getCell(r, c) == nullptr) continue;
        std::printf("  %c%d [%s]\n", 'A' + c, r + 1, CellText(sh, r, c).c_str());
      }
    }
  }
}
