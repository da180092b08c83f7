// The XLS reader over the corpus: compound files, record streams, globals,
// sheets, decryption and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/xlsSheet.h"
#include "storage/KrDecryptContext.h"

namespace {
std::string Text(xlsSheet* s, int32_t r, int32_t c) {
  xlsTextBuffer b;
  s->getPlainText(r, c, &b);
  return SheetUtf8(b);
}
std::string Xls(const std::string& name) { return KrCorpusDir() + "/xls/" + name; }
}  // namespace

TEST(XlsReaderDebug, Dump) {
  const char* f = getenv("XLS_DUMP");
  if (f == nullptr) GTEST_SKIP();
  if (const char* pw = getenv("XLS_PASSWORD")) KrGetDecryptContext(0)->setPassword(pw);
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(f), &status), 1) << status;
  for (int32_t i = 0; i < book.getCount(); ++i) {
    int32_t st = 0;
    int32_t r = book.readSheet(i, &st);
    xlsSheet* s = book.getSheet(i);
    xlsTextBuffer nb;
    printf("sheet %d read %d status %d hidden %d rows %d\n", i, r, st, s->hidden, s->getCount());
    for (int32_t row = 0; row < std::min(s->getCount(), 20); ++row)
      for (int32_t col = 0; col < 10; ++col) {
        std::string t = Text(s, row, col);
        if (!t.empty()) printf("  %d,%d: %s h=%d w=%d xf=%d\n", row, col, t.c_str(), s->getRowHeight(row), s->getColumnWidth(col), s->getCell(row,col)->getFormatIndex());
      }
  }
}
