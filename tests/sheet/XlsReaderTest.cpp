// The XLS reader over the corpus: compound files, record streams, globals,
// sheets, decryption and hostile input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "SheetTestHelpers.h"
#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "sheet/book/xlsAutoFilter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsColumnUnits.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/paint/xlsPageSetup.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/ranges/xlsCFRuleRecord.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrDecryptContext.h"

namespace {
std::string Text(xlsSheet* s, int32_t r, int32_t c) {
  xlsTextBuffer b;
  s->getPlainText(r, c, &b);
  return SheetUtf8(b);
}
std::string Xls(const std::string& name) { return KrCorpusDir() + "/xls/" + name; }
}  // namespace

namespace {
// A record of a workbook stream.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Record(std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& data) {
  Put16(out, id);
  Put16(out, static_cast<uint32_t>(data.size()));
  out->insert(out->end(), data.begin(), data.end());
}
std::vector<uint8_t> Bof(uint16_t type) {
  std::vector<uint8_t> d;
  Put16(&d, 0x0600);
  Put16(&d, type);
  for (int i = 0; i < 12; ++i) d.push_back(0);
  return d;
}
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> d;
  for (uint32_t w : words) Put16(&d, w);
  return d;
}
// A BIFF8 stream with one sheet whose records are `sheet` (BOF and EOF
// added), the globals holding `sst` strings.
std::vector<uint8_t> Workbook(const std::vector<std::string>& sst,
                              const std::vector<uint8_t>& sheet,
                              const std::vector<uint8_t>& globals = {}) {
  std::vector<uint8_t> g;
  Record(&g, 0x0809, Bof(0x0005));
  g.insert(g.end(), globals.begin(), globals.end());
  // The table goes on in CONTINUE records; the first split falls inside a
  // string, whose characters go on after an option byte of their own.
  std::vector<std::vector<uint8_t>> pieces(1);
  Put32(&pieces[0], static_cast<uint32_t>(sst.size()));
  Put32(&pieces[0], static_cast<uint32_t>(sst.size()));
  bool splitInside = true;
  for (const std::string& t : sst) {
    if (pieces.back().size() + t.size() + 3 > 8000) {
      if (splitInside && t.size() >= 2) {
        Put16(&pieces.back(), static_cast<uint32_t>(t.size()));
        pieces.back().push_back(0);
        pieces.back().insert(pieces.back().end(), t.begin(), t.begin() + 1);
        pieces.emplace_back();
        pieces.back().push_back(0);
        pieces.back().insert(pieces.back().end(), t.begin() + 1, t.end());
        splitInside = false;
        continue;
      }
      pieces.emplace_back();
    }
    Put16(&pieces.back(), static_cast<uint32_t>(t.size()));
    pieces.back().push_back(0);
    pieces.back().insert(pieces.back().end(), t.begin(), t.end());
  }
  for (size_t i = 0; i < pieces.size(); ++i) Record(&g, i == 0 ? 0x00FC : 0x003C, pieces[i]);
  const size_t boundAt = g.size();
  std::vector<uint8_t> bound;
  Put32(&bound, 0);
  bound.push_back(0);
  bound.push_back(0);
  bound.push_back(2);
  bound.push_back(0);
  bound.push_back('S');
  bound.push_back('1');
  Record(&g, 0x0085, bound);
  Record(&g, 0x000A, {});
  const uint32_t sheetAt = static_cast<uint32_t>(g.size());
  for (int i = 0; i < 4; ++i) g[boundAt + 4 + i] = static_cast<uint8_t>(sheetAt >> (8 * i));
  Record(&g, 0x0809, Bof(0x0010));
  g.insert(g.end(), sheet.begin(), sheet.end());
  Record(&g, 0x000A, {});
  return g;
}
// Reads the globals and the one sheet of a BIFF8 stream into `book`: the
// sheet read, or null when either read fails.
xlsSheet* ReadOneSheet(const std::vector<uint8_t>& bytes, xlsBook* book) {
  book->clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(book, &stream, true);
  int32_t status = 0;
  if (reader.readWorkbookGlobals(&status) != 11 || reader.readSheet(0, &status) != 1) return nullptr;
  return book->getSheet(0);
}
std::vector<uint8_t> Label(uint16_t row, uint16_t col, uint32_t sst) {
  std::vector<uint8_t> d = Words({row, col, 15});
  Put32(&d, sst);
  return d;
}
}  // namespace

TEST(XlsRecordStream, ContinueJoinsOnlyContinueRecords) {
  // A record cut short is not continued by the record after it: the read
  // stops there, and that record stays for the next call.
  std::vector<uint8_t> s;
  Record(&s, 0x0203, {1, 2});
  Record(&s, 0x003C, {3, 4});
  Record(&s, 0x0203, {5, 6});
  Record(&s, 0x0207, {7});
  XlsMemoryStream stream(s);
  XlsRecordReader r(&stream, true);
  ASSERT_EQ(r.nextRecord(), 1);
  uint8_t buf[6] = {0};
  EXPECT_EQ(r.readRaw(buf, 4), 4);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(r.nextRecord(), 1);
  EXPECT_EQ(r.readRaw(buf, 4), 2);
  ASSERT_EQ(r.nextRecord(), 1);
  EXPECT_EQ(r.recordId(), 0x0207);
  EXPECT_EQ(r.nextRecord(), 0);
}

TEST(XlsRecordStream, HeaderLimitsIdsAndRkNumbers) {
  std::vector<uint8_t> s;
  Record(&s, 0x0200, std::vector<uint8_t>(8224, 0));
  Record(&s, 0x0300, {});
  Record(&s, 0x01B6, {});
  XlsMemoryStream stream(s);
  XlsRecordReader r(&stream, true);
  ASSERT_EQ(r.nextRecord(), 1);
  EXPECT_EQ(r.recordId(), 0x0200);
  ASSERT_EQ(r.nextRecord(), 1);
  EXPECT_EQ(r.recordId(), XlsRecordReader::kUnknownId);
  ASSERT_EQ(r.nextRecord(), 1);
  EXPECT_EQ(r.recordId(), 0x01B6);
  std::vector<uint8_t> big;
  Put16(&big, 0x0203);
  Put16(&big, 8225);
  big.resize(big.size() + 8225);
  XlsMemoryStream bigStream(big);
  XlsRecordReader b(&bigStream, true);
  EXPECT_EQ(b.nextRecord(), 0);
  EXPECT_DOUBLE_EQ(XlsRecordReader::rkToDouble(0x00000007), 0.01);
  EXPECT_DOUBLE_EQ(XlsRecordReader::rkToDouble(0x3FF00000), 1.0);
  EXPECT_DOUBLE_EQ(XlsRecordReader::rkToDouble(0x000007D2), 500.0);
  EXPECT_DOUBLE_EQ(XlsRecordReader::rkToDouble(0xFFFFFFFE), -1.0);
}

TEST(XlsRecordStream, RefusedHeaderLeavesStreamAtThatHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // bytes after one sound record
  };
  std::vector<uint8_t> tooLong = {0x03, 0x02, 0x21, 0x20};  // length 8225
  tooLong.resize(tooLong.size() + 8225, 0);
  const Case cases[] = {
      {"header cut short", {0x03, 0x02, 0x04}},
      {"length past the record limit", tooLong},
      {"data cut short", {0x03, 0x02, 0x08, 0x00, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> s;
    Record(&s, 0x0203, {9, 8, 7, 6, 5, 4});
    const int64_t tailAt = static_cast<int64_t>(s.size());
    s.insert(s.end(), c.tail.begin(), c.tail.end());
    XlsMemoryStream stream(s);
    XlsRecordReader r(&stream, true);
    ASSERT_EQ(r.nextRecord(), 1);
    EXPECT_EQ(r.nextRecord(), 0);
    EXPECT_EQ(stream.tell(), tailAt);
    // The record read before stays whole and readable.
    EXPECT_EQ(r.recordId(), 0x0203);
    r.setOffset(0);
    uint8_t buf[6] = {0};
    EXPECT_EQ(r.readRaw(buf, 6), 6);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{9, 8, 7, 6, 5, 4}));
    // Asking again gives the same refusal from the same place.
    EXPECT_EQ(r.nextRecord(), 0);
    EXPECT_EQ(stream.tell(), tailAt);
  }
}

TEST(XlsRecordStream, StringCharactersChangeWidthInContinue) {
  std::vector<uint8_t> s;
  Record(&s, 0x0204, {4, 0, 0, 'a', 'b'});
  Record(&s, 0x003C, {1, 0x42, 0x26, 'c', 0});  // wide: U+2642 'c'
  Record(&s, 0x0204, {2, 0, 1, 'x', 0});
  Record(&s, 0x003C, {0, 'y'});
  XlsMemoryStream stream(s);
  XlsRecordReader r(&stream, true);
  ASSERT_EQ(r.nextRecord(), 1);
  KrString t = r.readString16();
  ASSERT_EQ(t.length(), 4);
  EXPECT_EQ(t.unicode()[2].unicode(), 0x2642);
  EXPECT_EQ(t.unicode()[3].unicode(), 'c');
  ASSERT_EQ(r.nextRecord(), 1);
  t = r.readString16();
  ASSERT_EQ(t.length(), 2);
  EXPECT_EQ(t.unicode()[1].unicode(), 'y');
}

TEST(XlsImportStream, SheetRecordsWithBadCountsEndClearly) {
  std::vector<uint8_t> sheet;
  Record(&sheet, 0x00FD, Label(0, 0, 1));   // the second string
  Record(&sheet, 0x00FD, Label(1, 0, 99));  // past the table: empty
  Record(&sheet, 0x00A0, Words({1, 0}));    // SCL 1/0
  std::vector<uint8_t> merge = Words({65535, 0, 1, 0, 1});
  Record(&sheet, 0x00E5, merge);            // 65,535 areas in a 10-byte record
  Record(&sheet, 0x0208, Words({3, 0, 65535, 300, 0, 0, 0x100, 15}));  // colMac 65535
  Record(&sheet, 0x0203, {2, 0, 0x2C, 1, 15, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // column 300
  const std::vector<uint8_t> bytes = Workbook({"zero", "one"}, sheet);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(book.getCount(), 1);
  EXPECT_EQ(book.getSheet(0)->hidden, 0);
  EXPECT_EQ(reader.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  EXPECT_EQ(Text(s, 0, 0), "one");
  EXPECT_EQ(Text(s, 1, 0), "");
  EXPECT_EQ(s->getWindow()->getZoom(), 10000);
  EXPECT_EQ(s->getMergedRangeCount(), 1);
  EXPECT_EQ(s->getCell(2, 300), nullptr);
  EXPECT_NE(reader.warnings() & XlsImport::kWarningDropped, 0u);
  // A second read answers at once.
  EXPECT_EQ(reader.readSheet(0, &status), 1);
  EXPECT_EQ(reader.readSheet(5, &status), 0);
}

// The sheet's WSBOOL: bit 0x100 fits its printed pages, bit 0x4000 sets its
// formulas to the alternate expression evaluation.
TEST(XlsImportStream, WsBoolGivesFitToPageAndTheAlternateEvaluation) {
  const struct {
    uint32_t flags;
    uint8_t fit;
    bool alternate;
  } cases[] = {{0x04C1, 0, false}, {0x4000, 0, true}, {0x44C1 | 0x100, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<uint8_t> sheet;
    Record(&sheet, 0x0081, Words({c.flags}));
    xlsBook book(nullptr, false, false);
    xlsSheet* s = ReadOneSheet(Workbook({"x"}, sheet), &book);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getPageSetup()->m_bFitToPage, c.fit);
    EXPECT_EQ(s->isAlternateEvaluation(), c.alternate);
  }
}

TEST(XlsImportStream, PrinterSettingsAndProtectionRecordsAreKept) {
  auto setup = [](uint32_t options) {
    // Paper 9, scale 80, first page 1, fit 1 x 2, the options, 600 x 300
    // dpi, header and footer margins of 0.5 inch, 3 copies.
    std::vector<uint8_t> d = Words({9, 80, 1, 1, 2, options, 600, 300});
    const double half = 0.5;
    uint64_t bits = 0;
    std::memcpy(&bits, &half, sizeof bits);
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 8; ++b) d.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    Put16(&d, 3);
    return d;
  };
  struct Case {
    uint32_t options;
    int16_t resX, resY;
    int32_t copies;
  };
  // With printer settings they are taken; without (fNoPls) the defaults stay.
  const Case kCases[] = {{0x0000, 600, 300, 3}, {0x0004, 0, 0, 1}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> sheet;
    Record(&sheet, 0x00A1, setup(c.options));
    Record(&sheet, 0x0012, Words({1}));       // PROTECT
    Record(&sheet, 0x0063, Words({1}));       // OBJPROTECT
    Record(&sheet, 0x00DD, Words({0}));       // SCENPROTECT off
    Record(&sheet, 0x0013, Words({0xCE4B}));  // PASSWORD
    Record(&sheet, 0x009B, {});               // FILTERMODE
    xlsBook book(nullptr, false, false);
    xlsSheet* s = ReadOneSheet(Workbook({"x"}, sheet), &book);
    ASSERT_NE(s, nullptr);
    const xlsPageSetup* p = s->getPageSetup();
    EXPECT_EQ(p->m_nResX, c.resX) << c.options;
    EXPECT_EQ(p->m_nResY, c.resY) << c.options;
    EXPECT_EQ(p->m_nCopies, c.copies) << c.options;
    EXPECT_DOUBLE_EQ(p->m_dHeader, 720.0);
    EXPECT_TRUE(s->isProtected(0));
    EXPECT_TRUE(s->isProtected(1));
    EXPECT_FALSE(s->isProtected(2));
    EXPECT_EQ(s->passwordHash, 0xCE4B);
    ASSERT_NE(s->getAutoFilter(), nullptr);
    EXPECT_TRUE(s->getAutoFilter()->filterMode);
  }
}

TEST(XlsImportStream, DimensionsAndRowFloodsStayBounded) {
  // DIMENSIONS claiming 0xFFFFFFFF rows, then 65,536 ROW records of 65,535 columns.
  std::vector<uint8_t> sheet;
  std::vector<uint8_t> dims;
  Put32(&dims, 0);
  Put32(&dims, 0xFFFFFFFF);
  Put16(&dims, 0);
  Put16(&dims, 10);
  Put16(&dims, 0);
  Record(&sheet, 0x0200, dims);
  for (uint32_t r = 0; r < 65536; ++r) Record(&sheet, 0x0208, Words({r, 0, 65535, 300, 0, 0, 0x100, 15}));
  Record(&sheet, 0x00FD, Label(7, 3, 0));
  const std::vector<uint8_t> bytes = Workbook({"kept"}, sheet);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  EXPECT_NE(reader.warnings() & XlsImport::kWarningDropped, 0u);
  EXPECT_EQ(Text(s, 7, 3), "kept");
  EXPECT_LE(s->getCount(), 8);
}

// DIMENSIONS describes the sheet, it does not bound it: a writer that
// counted one row short still has every cell read (3dFormulas.xls keeps its
// SUM one row past its DIMENSIONS).
TEST(XlsImportStream, CellsPastTheDimensionsAreKept) {
  std::vector<uint8_t> sheet;
  std::vector<uint8_t> dims;
  Put32(&dims, 0);
  Put32(&dims, 2);  // rows 0 and 1
  Put16(&dims, 0);
  Put16(&dims, 4);
  Put16(&dims, 0);
  Record(&sheet, 0x0200, dims);
  Record(&sheet, 0x00FD, Label(1, 0, 0));
  Record(&sheet, 0x00FD, Label(6, 2, 1));
  const std::vector<uint8_t> bytes = Workbook({"row 2", "row 7"}, sheet);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  EXPECT_EQ(Text(book.getSheet(0), 1, 0), "row 2");
  EXPECT_EQ(Text(book.getSheet(0), 6, 2), "row 7");
  EXPECT_EQ(reader.warnings() & XlsImport::kWarningDropped, 0u);
}

// A worksheet saved without calculating (its UNCALCED record, which Excel
// writes into the worksheet itself) asks its workbook to compute it once
// the sheet is read.
TEST(XlsImportStream, AnUncalculatedWorksheetRequestsItsRecalculation) {
  for (bool uncalced : {false, true}) {
    std::vector<uint8_t> sheet;
    if (uncalced) Record(&sheet, 0x005E, Words({0}));
    Record(&sheet, 0x00FD, Label(0, 0, 0));
    const std::vector<uint8_t> bytes = Workbook({"a"}, sheet);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsMemoryStream stream(bytes);
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
    EXPECT_FALSE(book.isRecalcRequested());
    ASSERT_EQ(reader.readSheet(0, &status), 1);
    EXPECT_EQ(book.isRecalcRequested(), uncalced);
  }
}

TEST(XlsImportStream, SharedStringCountBoundedByItsRecords) {
  std::vector<uint8_t> g;
  Record(&g, 0x0809, Bof(0x0005));
  std::vector<uint8_t> sst;
  Put32(&sst, 0xFFFFFFFF);
  Put32(&sst, 0xFFFFFFFF);
  Put16(&sst, 1);
  sst.push_back(0);
  sst.push_back('a');
  Record(&g, 0x00FC, sst);
  Record(&g, 0x000A, {});
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(g);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  reader.readWorkbookGlobals(&status);
  EXPECT_LE(reader.sstCount(), 2u);
}

TEST(XlsImportStream, LazyAndEagerTablesGiveTheSameTexts) {
  std::vector<std::string> strings;
  for (int i = 0; i < 3000; ++i) strings.push_back("s" + std::to_string(i) + std::string(i % 7, 'x'));
  strings[1] = "no\xA0" "break";  // an 8-bit U+00A0
  std::vector<uint8_t> sheet;
  for (uint16_t r = 0; r < 3000; r += 37) Record(&sheet, 0x00FD, Label(r, 1, r));
  // The SST is more than one record: the tail goes into CONTINUE records.
  std::vector<uint8_t> bytes = Workbook(strings, sheet);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  EXPECT_TRUE(reader.isLazySst());
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  for (uint16_t r = 0; r < 3000; r += 37) EXPECT_EQ(Text(book.getSheet(0), r, 1), strings[r]) << r;
  // The same table read at once gives the same strings, in any order of lookup.
  xlsBook eagerBook(nullptr, false, false);
  eagerBook.clear();
  XlsMemoryStream eagerStream(bytes);
  XlsImport eager(&eagerBook, &eagerStream, true);
  eager.setEagerStringLimit(1u << 30);
  ASSERT_EQ(eager.readWorkbookGlobals(&status), 11);
  EXPECT_FALSE(eager.isLazySst());
  ASSERT_EQ(eager.sstCount(), reader.sstCount());
  auto utf8 = [](const KrString& k) {
    xlsTextBuffer b;
    b.assign(k);
    return SheetUtf8(b);
  };
  for (uint32_t i = 2999; i < 3000; i -= 13)
    EXPECT_EQ(utf8(eager.getSstString(i, nullptr)), utf8(reader.getSstString(i, nullptr))) << i;
  // Read at once, a no-break space becomes a space; read on demand it stays.
  EXPECT_EQ(utf8(eager.getSstString(1, nullptr)), "no break");
  EXPECT_EQ(utf8(reader.getSstString(1, nullptr)), "no\xC2\xA0" "break");
}

TEST(XlsCompoundFile, SignaturesAndHostileHeaders) {
  static const uint8_t kA[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  static const uint8_t kB[8] = {0x0E, 0x11, 0xFC, 0x0D, 0xD0, 0xCF, 0x11, 0xE0};
  static const uint8_t kC[8] = {0x50, 0x4B, 0x03, 0x04, 0, 0, 0, 0};
  EXPECT_TRUE(XlsCfbFile::isSignature(kA, 8));
  EXPECT_TRUE(XlsCfbFile::isSignature(kB, 8));
  EXPECT_FALSE(XlsCfbFile::isSignature(kC, 8));
  const std::string file = KrReadFile(Xls("Simple.xls"));
  ASSERT_FALSE(file.empty());
  const std::vector<uint8_t> good(file.begin(), file.end());
  {
    XlsMemorySource src(good.data(), good.size());
    XlsCfbFile cfb(&src);
    ASSERT_TRUE(cfb.isValid());
    XlsCfbEntry e;
    EXPECT_TRUE(cfb.findEntry("WORKBOOK", &e));
    EXPECT_FALSE(cfb.findEntry("Book", &e));
    std::unique_ptr<XlsCfbStream> st(cfb.openStream("Workbook"));
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->seek(st->size()));
    EXPECT_FALSE(st->seek(st->size() + 1));
  }
  // Sector shift 31.
  std::vector<uint8_t> bad = good;
  bad[30] = 31;
  {
    XlsMemorySource src(bad.data(), bad.size());
    EXPECT_FALSE(XlsCfbFile(&src).isValid());
  }
  // A directory chain that loops onto itself.
  bad = good;
  const uint32_t dirStart = bad[48] | (bad[49] << 8) | (bad[50] << 16) | (static_cast<uint32_t>(bad[51]) << 24);
  const uint32_t fat0 = bad[76] | (bad[77] << 8) | (bad[78] << 16) | (static_cast<uint32_t>(bad[79]) << 24);
  const size_t entry = 512 + static_cast<size_t>(fat0) * 512 + dirStart * 4;
  ASSERT_LT(entry + 4, bad.size());
  for (int i = 0; i < 4; ++i) bad[entry + i] = static_cast<uint8_t>(dirStart >> (8 * i));
  {
    XlsMemorySource src(bad.data(), bad.size());
    EXPECT_FALSE(XlsCfbFile(&src).isValid());
  }
  // Directory siblings pointing at each other: the search ends.
  bad = good;
  const size_t dir = 512 + static_cast<size_t>(dirStart) * 512;
  for (int e = 1; e < 4; ++e) {
    for (int k = 0; k < 2; ++k) {
      const size_t at = dir + e * 128 + 68 + 4 * k;
      bad[at] = static_cast<uint8_t>(e == 1 ? 2 : 1);
      bad[at + 1] = bad[at + 2] = bad[at + 3] = 0;
    }
  }
  {
    XlsMemorySource src(bad.data(), bad.size());
    XlsCfbFile cfb(&src);
    XlsCfbEntry e;
    if (cfb.isValid()) {
      EXPECT_FALSE(cfb.findEntry("Nowhere", &e));
      cfb.findEmbeddedStorage();
    }
  }
}

TEST(XlsWorkbook, CorpusBooksReadTheirCells) {
  struct Case {
    const char* file;
    int32_t row, col, sheet;
    const char* text;
  };
  // file, row, column, sheet, text
  const Case kCases[] = {
      {"SimpleWithStyling.xls", 0, 0, 0, "replaceMe"},
      {"testEXCEL_5.xls", 3, 1, 0, "Number"},             // BIFF5, code page 1252
      {"testEXCEL_5.xls", 5, 4, 0, "1"},
      {"chinese-provinces.xls", 1, 1, 0, "\xE5\xAE\x89\xE5\xBE\xBD\xE7\x9C\x81"},
      {"SharedFormulaTest.xls", 1, 0, 0, "2"},
      {"3dFormulas.xls", 0, 2, 0, "33"},
  };
  for (const Case& c : kCases) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString(Xls(c.file).c_str()), &status), 1) << c.file << " " << status;
    ASSERT_EQ(book.readSheet(c.sheet, &status), 1) << c.file;
    EXPECT_EQ(Text(book.getSheet(c.sheet), c.row, c.col), c.text) << c.file;
  }
  xlsBiffBook hidden(nullptr);
  int32_t status = 0;
  ASSERT_EQ(hidden.open(KrString(Xls("TwoSheetsOneHidden.xls").c_str()), &status), 1);
  EXPECT_EQ(hidden.getCount(), 2);
  EXPECT_EQ(hidden.getVisibleCount(), 1);
}

TEST(XlsWorkbook, EncryptedBooksNeedTheirPassword) {
  struct Case {
    const char* file;
    const char* password;  // null: none given
    int32_t status;
  };
  const Case kCases[] = {
      {"poi-password.xls", nullptr, -5},
      {"poi-password.xls", "wrong", -22},
      {"poi-password.xls", "password", 1},
      {"poi-xor-encryption-abc.xls", "abc", 1},
      {"poi-xor-encryption-abc.xls", "abd", -22},
      {"msoffcrypto-xor_password_123456789012345.xls", "123456789012345", 1},
      {"msoffcrypto-xor_password_123456789012345.xls", "1234567890123456", -22},
      {"msoffcrypto-rc4cryptoapi_password.xls", "Password1234_", -25},
  };
  for (const Case& c : kCases) {
    KrDestroyDecryptContext();
    if (c.password != nullptr) KrGetDecryptContext(0)->setPassword(c.password);
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    const int32_t opened =
        book.open(KrString((KrCorpusDir() + "/encrypted/" + c.file).c_str()), &status);
    EXPECT_EQ(status, c.status) << c.file << " " << (c.password ? c.password : "-");
    if (c.status == 1) {
      ASSERT_EQ(opened, 1);
      EXPECT_EQ(book.readSheet(0, &status), 1);
    }
  }
  KrDestroyDecryptContext();
  // Read after the globals, an earlier sheet of an RC4 file reads the same again.
  KrGetDecryptContext(0)->setPassword("password");
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/encrypted/poi-password.xls").c_str()), &status), 1);
  KrDestroyDecryptContext();
  book.readSheet(2, &status);
  book.readSheet(0, &status);
  EXPECT_EQ(Text(book.getSheet(0), 4, 3).substr(0, 10), "A ZIP bomb");
}

TEST(XlsWorkbook, EncryptedBooksAreMarkedSo) {
  struct Case {
    const char* file;
    const char* password;
    bool encrypted;
  };
  const Case kCases[] = {
      {"encrypted/poi-password.xls", "password", true},
      {"encrypted/poi-xor-encryption-abc.xls", "abc", true},
      {"encrypted/msoffcrypto-plain.xls", nullptr, false},
      {"xls/SimpleWithStyling.xls", nullptr, false},
  };
  for (const Case& c : kCases) {
    KrDestroyDecryptContext();
    if (c.password != nullptr) KrGetDecryptContext(0)->setPassword(c.password);
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/" + c.file).c_str()), &status), 1) << c.file;
    EXPECT_EQ((book.fileFlags & xlsBook::kFileEncrypted) != 0, c.encrypted) << c.file;
  }
  KrDestroyDecryptContext();
}

TEST(XlsImportGlobals, WorkbookSettingsRecordsAreKept) {
  std::vector<uint8_t> g;
  // WINDOW1: x 120, y 45, width 15000, height 9000, hidden with its tabs
  // shown, active tab 0, first tab 3, 2 tabs selected, tab ratio 750.
  Record(&g, 0x003D, Words({120, 45, 15000, 9000, 0x21, 0, 3, 2, 750}));
  Record(&g, 0x005F, Words({0}));        // CALCSAVERECALC: no recalculation before saving
  Record(&g, 0x009C, Words({17}));       // BUILTINFNGROUPCOUNT
  Record(&g, 0x008C, Words({82, 1}));    // COUNTRY
  Record(&g, 0x0086, {});                // WRITEPROT
  Record(&g, 0x005B, Words({1, 0x1234, 0}));  // FILESHARING, read-only recommended
  // FONT: outline and shadow, then one without either.
  std::vector<uint8_t> font = Words({200, 0x30, 8, 400, 0});
  for (uint8_t b : std::vector<uint8_t>{0, 0, 0, 0, 5, 0, 'A', 'r', 'i', 'a', 'l'}) font.push_back(b);
  Record(&g, 0x0031, font);
  std::vector<uint8_t> plainFont = Words({200, 0, 8, 400, 0});
  for (uint8_t b : std::vector<uint8_t>{0, 0, 0, 0, 5, 0, 'A', 'r', 'i', 'a', 'l'}) plainFont.push_back(b);
  Record(&g, 0x0031, plainFont);
  // NAME: a hidden function name of group 3, without a formula.
  std::vector<uint8_t> name = Words({0x0001 | 0x0002 | (3 << 6)});
  for (uint8_t b : std::vector<uint8_t>{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}) name.push_back(b);
  Record(&g, 0x0018, name);
  std::vector<uint8_t> sheet;
  Record(&sheet, 0x00FD, Label(0, 0, 0));
  xlsBook book(nullptr, false, false);
  ASSERT_NE(ReadOneSheet(Workbook({"a"}, sheet, g), &book), nullptr);
  const xlsBookWindow& w = book.window;
  EXPECT_EQ(std::vector<int32_t>(w.rect, w.rect + 4), (std::vector<int32_t>{120, 45, 15120, 9045}));
  EXPECT_EQ(w.windowHidden, 1);
  EXPECT_EQ(w.tabsShown, 1);
  EXPECT_EQ(w.firstVisibleTab, 3);
  EXPECT_EQ(w.selectedTabCount, 2);
  EXPECT_EQ(w.tabRatio, 750);
  EXPECT_EQ(book.recalcBeforeSave, 0);
  EXPECT_EQ(book.builtInFunctionGroups, 17);
  EXPECT_EQ(book.getNumFormatContext()->countryDefault, 82);
  EXPECT_EQ(book.getNumFormatContext()->countryWinIni, 1);
  EXPECT_EQ(book.fileFlags, xlsBook::kFileWriteProtected | xlsBook::kFileReadOnlyRecommended);
  ASSERT_GE(book.getFontCount(), 2);
  const xlsFont* styled = book.getFontAt(0);
  const xlsFont* plain = book.getFontAt(1);
  EXPECT_EQ(styled->style3, 1);
  EXPECT_EQ(styled->extraWord, 0);
  EXPECT_EQ(plain->style3, 0);
  EXPECT_EQ(plain->extraWord, -1);
  ASSERT_EQ(book.getNameCount(), 1);
  const auto* defined = static_cast<const xlsName*>(book.getNameAt(0));
  EXPECT_TRUE(defined->isHidden());
  EXPECT_EQ(defined->getFunctionGroup(), 3);
  // A window whose tabs are off, and a record cut after the active tab.
  std::vector<uint8_t> noTabs;
  Record(&noTabs, 0x003D, Words({0, 0, 100, 100, 0, 0}));
  ASSERT_NE(ReadOneSheet(Workbook({"a"}, sheet, noTabs), &book), nullptr);
  EXPECT_EQ(book.window.tabsShown, 0);
  EXPECT_EQ(book.window.windowHidden, 0);
  EXPECT_EQ(book.window.rect[2], 100);
}

TEST(XlsImportGlobals, EncodedExternalPathsAreDecoded) {
  struct Case {
    std::u16string stored;
    std::u16string path;
  };
  const Case kCases[] = {
      {u"\x01" u"\x01" u"Cdata" u"\x03" u"book.xls", u"C:\\data/book.xls"},
      {u"\x01" u"\x01" u"@server" u"\x03" u"share" u"\x03" u"b.xls", u"//server/share/b.xls"},
      {u"\x01" u"\x02" u"top" u"\x03" u"b.xls", u"/top/b.xls"},
      {u"\x01" u"\x04" u"b.xls", u"../b.xls"},
      {u"\x01" u"\x05" u"\x06" u"\x07" u"\x08" u"b.xls", u"b.xls"},
      {u"\x01" u"b.xls", u"b.xls"},
      {u"plain\x03" u"path.xls", u"plain\x03" u"path.xls"},
      {u"", u""},
  };
  for (const Case& c : kCases) {
    const KrString stored(reinterpret_cast<const KrChar*>(c.stored.data()), static_cast<uint32_t>(c.stored.size()));
    const KrString decoded = XlsDecodeSupBookPath(stored);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(decoded.unicode()), decoded.length()), c.path);
  }
}

TEST(XlsWorkbook, HostileFilesEndClearly) {
  std::vector<std::string> files;
  for (const char* name :
       {"42464-ExpPtg-bad.xls", "WrongFormulaRecordType.xls", "poi-fuzz.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-4651309315719168.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-4819588401201152.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-4977868385681408.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5175219985448960.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5285517825277952.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5436547081830400.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5786329142919168.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5816431116615680.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-5889658057523200.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-6137883240824832.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-6322470200934400.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-6483562584932352.xls",
        "clusterfuzz-testcase-minimized-POIHSSFFuzzer-6537773940867072.xls"})
    files.push_back(Xls(std::string("hostile/") + name));
  for (const std::string& f : files) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    if (book.open(KrString(f.c_str()), &status) != 1) {
      EXPECT_LT(status, 0) << f;
      continue;
    }
    for (int32_t i = 0; i < book.getCount(); ++i) book.readSheet(i, &status);
  }
  // Truncated copies of a good file: every cut opens or fails, nothing more.
  const std::string good = KrReadFile(Xls("SimpleWithStyling.xls"));
  for (size_t cut = 0; cut < good.size(); cut += 509) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    if (book.openBytes(reinterpret_cast<const uint8_t*>(good.data()), cut, &status) == 1)
      for (int32_t i = 0; i < book.getCount(); ++i) book.readSheet(i, &status);
  }
  xlsBiffBook after(nullptr);
  int32_t status = 0;
  EXPECT_EQ(after.open(KrString(Xls("SimpleWithStyling.xls").c_str()), &status), 1);
}

TEST(XlsImportStream, EqualCellsAreKeptOnceUntilOneChanges) {
  std::vector<uint8_t> sheet;
  for (uint16_t r = 0; r < 120; ++r) {
    std::vector<uint8_t> number = Words({r, 0, 15});
    const double v = r % 2 == 0 ? 7.0 : 8.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) number.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    Record(&sheet, 0x0203, number);
    Record(&sheet, 0x00FD, Label(r, 1, 0));
  }
  const std::vector<uint8_t> bytes = Workbook({"same"}, sheet);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(bytes);
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  EXPECT_EQ(s->getCell(0, 0), s->getCell(2, 0));
  EXPECT_EQ(s->getCell(1, 0), s->getCell(3, 0));
  EXPECT_NE(s->getCell(0, 0), s->getCell(1, 0));
  EXPECT_EQ(s->getCell(0, 1), s->getCell(119, 1));
  EXPECT_TRUE(s->getCell(0, 0)->isShared());
  // A writer gets a private copy: the other positions keep their value.
  s->getOrCreateCell(2, 0)->setNumber(9);
  EXPECT_EQ(Text(s, 2, 0), "9");
  EXPECT_EQ(Text(s, 0, 0), "7");
  EXPECT_EQ(Text(s, 4, 0), "7");
  EXPECT_NE(s->getCell(0, 0), s->getCell(2, 0));
}

TEST(XlsImportStream, MemoryReserveLeavesRoomForTheScreen) {
  static const struct {
    int64_t free;
    int32_t w, h, bits;
    int64_t reserve;
  } kCases[] = {
      {10 << 20, 100, 100, 16, ((10 << 20) - 524288 - 20000) / 5 * 4},  // small screen: 512 KiB floor
      {64 << 20, 1000, 1000, 32, ((64 << 20) - 8000000 - 4000000) / 5 * 4},
      {1 << 20, 1000, 1000, 16, ((1 << 20) - 4000000 - 2000000) / 5 * 4},  // negative: nothing more
      {int64_t{3} << 32, 2000, 2000, 4, ((int64_t{3} << 32) - 8000000 - 4000000) / 5 * 4},  // 64-bit, 1 byte
  };
  for (const auto& c : kCases)
    EXPECT_EQ(XlsImport::memoryReserve(c.free, c.w, c.h, c.bits), c.reserve) << c.free;
  EXPECT_LT(XlsImport::memoryReserve(1 << 20, 1000, 1000, 16), 0);
}

TEST(XlsWorkbook, FormulaCellsKeepTheirCachedValues) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("SharedFormulaTest.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  int32_t formulas = 0, sharedOnes = 0;
  for (int32_t r = 0; r < s->getCount(); ++r) {
    xlsRow* row = s->getRow(r);
    for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
      xlsCellRecord* cell = row->cellAt(c);
      if (cell == nullptr || !cell->isFormula()) continue;
      ++formulas;
      const xlsFormula* f = static_cast<xlsFormulaCell*>(cell)->formula();
      ASSERT_NE(f, nullptr);
      if (r > 1) ++sharedOnes;
      EXPECT_FALSE(Text(s, r, c).empty()) << r << "," << c;
    }
  }
  EXPECT_EQ(formulas, 32);  // every FORMULA record of the sheet, shared ones included
  EXPECT_GT(sharedOnes, 20);
}

namespace {
// A SELECTION record: pane, active cell, active area, then the areas.
std::vector<uint8_t> Selection(uint8_t pane, uint16_t row, uint16_t col, uint16_t active, uint16_t claim,
                               const std::vector<std::array<uint16_t, 4>>& areas) {
  std::vector<uint8_t> d = {pane};
  for (uint32_t v : {uint32_t{row}, uint32_t{col}, uint32_t{active}, uint32_t{claim}}) Put16(&d, v);
  for (const auto& a : areas) {
    Put16(&d, a[0]);
    Put16(&d, a[1]);
    d.push_back(static_cast<uint8_t>(a[2]));
    d.push_back(static_cast<uint8_t>(a[3]));
  }
  return d;
}
xlsSheet* ReadOneSheet(xlsBook* book, const std::vector<uint8_t>& bytes, XlsImport** keep,
                       std::unique_ptr<XlsMemoryStream>* stream, std::unique_ptr<XlsImport>* reader) {
  *stream = std::make_unique<XlsMemoryStream>(bytes);
  *reader = std::make_unique<XlsImport>(book, stream->get(), true);
  int32_t status = 0;
  EXPECT_EQ((*reader)->readWorkbookGlobals(&status), 11);
  EXPECT_EQ((*reader)->readSheet(0, &status), 1);
  *keep = reader->get();
  return book->getSheet(0);
}
}  // namespace

TEST(XlsImportStream, WindowOptionsReachTheSheetWindow) {
  struct Case {
    uint32_t options;
    bool formulas, grid, zeros, autoGrid, rightToLeft, outline;
  };
  const Case kCases[] = {
      {0x0000, false, false, false, false, false, false},
      {0x00B6, false, true, true, true, false, true},
      {0x0041, true, false, false, false, true, false},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> sheet;
    Record(&sheet, 0x023E, Words({c.options, 3, 2, 0, 0}));
    xlsBook book(nullptr, false, false);
    xlsSheet* s = ReadOneSheet(Workbook({"x"}, sheet), &book);
    ASSERT_NE(s, nullptr);
    const xlsSheetWindow* w = s->getWindow();
    EXPECT_EQ(w->isShowFormulas(), c.formulas) << c.options;
    EXPECT_EQ(w->isShowGrid(), c.grid) << c.options;
    EXPECT_EQ(w->isShowZeros(), c.zeros) << c.options;
    EXPECT_EQ(w->isAutoGridColor(), c.autoGrid) << c.options;
    EXPECT_EQ(w->isRightToLeft(), c.rightToLeft) << c.options;
    EXPECT_EQ(w->isShowOutline(), c.outline) << c.options;
    EXPECT_EQ(w->getFirstRow(), 3);
    EXPECT_EQ(w->getFirstCol(), 2);
  }
}

TEST(XlsImportStream, SelectionOfTheActivePane) {
  const struct {
    const char* what;
    bool frozenRows, frozenCols;
    std::vector<std::vector<uint8_t>> records;
    int32_t count;
    int32_t current, activeRow, activeCol;
    std::array<int32_t, 4> first;  // row1, col1, row2, col2
  } kCases[] = {
      {"one pane", false, false, {Selection(3, 4, 2, 1, 2, {{0, 1, 0, 1}, {4, 6, 2, 3}})}, 2, 1, 4, 2, {0, 0, 1, 1}},
      {"other panes ignored", false, false,
       {Selection(0, 9, 9, 0, 1, {{9, 9, 9, 9}}), Selection(3, 1, 1, 0, 1, {{1, 1, 1, 1}})}, 1, 0, 1, 1, {1, 1, 1, 1}},
      {"frozen rows: pane 2", true, false,
       {Selection(3, 0, 0, 0, 1, {{0, 0, 0, 0}}), Selection(2, 7, 3, 0, 1, {{7, 8, 3, 4}})}, 1, 0, 7, 3, {7, 3, 8, 4}},
      {"frozen both: pane 0", true, true, {Selection(0, 2, 2, 5, 1, {{2, 2, 2, 2}})}, 1, 0, 2, 2, {2, 2, 2, 2}},
      // 65,535 areas claimed in a record holding two: the two are read.
      {"lying count", false, false, {Selection(3, 0, 0, 0, 65535, {{0, 0, 0, 0}, {3, 1, 5, 2}})}, 2, 0, 0, 0, {0, 0, 0, 0}},
      // Reversed and past-the-grid areas are kept inside the grid.
      // An active cell outside its area is not taken.
      {"reversed area", false, false, {Selection(3, 0, 0, 0, 1, {{9, 2, 200, 4}})}, 1, 0, -1, -1, {2, 4, 9, 200}},
      {"cut record", false, false, {{3, 1, 0}}, 0, 0, -1, -1, {0, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> sheet;
    // WINDOW2 with the frozen bit, then PANE.
    Record(&sheet, 0x023E, Words({c.frozenRows || c.frozenCols ? 0x08u : 0u, 0, 0, 0, 0}));
    if (c.frozenRows || c.frozenCols) Record(&sheet, 0x0041, Words({c.frozenCols ? 1u : 0u, c.frozenRows ? 2u : 0u, 2, 1, 0}));
    for (const auto& r : c.records) Record(&sheet, 0x001D, r);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsImport* reader = nullptr;
    std::unique_ptr<XlsMemoryStream> stream;
    std::unique_ptr<XlsImport> owner;
    xlsSheet* s = ReadOneSheet(&book, Workbook({"a"}, sheet), &reader, &stream, &owner);
    ASSERT_NE(s, nullptr) << c.what;
    const xlsSelection* sel = s->getWindow()->peekSelection();
    ASSERT_EQ(sel->getRangeCount(), c.count) << c.what;
    if (c.count == 0) continue;
    EXPECT_EQ(sel->getCurrent(), c.current) << c.what;
    if (c.activeRow >= 0) {
      EXPECT_EQ(sel->getActiveCell().row, c.activeRow) << c.what;
      EXPECT_EQ(sel->getActiveCell().col, c.activeCol) << c.what;
    }
    const xlsRange* r = sel->getRangeAt(0);
    EXPECT_EQ((std::array<int32_t, 4>{r->row1, r->col1, r->row2, r->col2}), c.first) << c.what;
  }
}

TEST(XlsImportStream, PageBreaksAcrossTheWholeSheet) {
  std::vector<uint8_t> sheet;
  // BIFF8 row breaks: (row, first column, last column); only whole-width ones count.
  Record(&sheet, 0x001B, Words({3, 10, 0, 255, 20, 0, 100, 30, 0, 255}));
  // Column breaks claiming 500 entries in a record of two: both read as positions.
  Record(&sheet, 0x001A, Words({500, 4, 9}));
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsImport* reader = nullptr;
  std::unique_ptr<XlsMemoryStream> stream;
  std::unique_ptr<XlsImport> owner;
  xlsSheet* s = ReadOneSheet(&book, Workbook({"a"}, sheet), &reader, &stream, &owner);
  const xlsPageSetup* setup = s->peekPageSetup();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->m_aRowBreaks, (std::vector<int32_t>{10, 30}));
  EXPECT_EQ(setup->m_aColBreaks, (std::vector<int32_t>{4, 9}));
  EXPECT_NE(reader->warnings() & XlsImport::kWarningDropped, 0u);
}

// STDWIDTH gives the default column width in 1/256 of a character, as
// COLINFO gives widths: every column without a width of its own takes it,
// wherever it stands among the sheet's records (LibreOffice writes it after
// the cells), and DEFCOLWIDTH's digits count only without it.
TEST(XlsImportStream, TheStandardWidthIsTheColumnsDefault) {
  const std::vector<uint8_t> stdWidth = Words({2962}), defWidth = Words({8});
  const std::vector<uint8_t> colInfo = Words({1, 1, 0x0F00, 15, 0});
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
    int32_t defaultUnits;  // 1/256 characters; 0: DEFCOLWIDTH's 8 digits
  };
  const Case cases[] = {
      {"standard width after a column's own", {{0x007D, colInfo}, {0x0099, stdWidth}}, 2962},
      {"standard width after the cells",
       {{0x007D, colInfo}, {0x0203, {}}, {0x0099, stdWidth}},
       2962},
      {"default width after the standard one",
       {{0x0099, stdWidth}, {0x0055, defWidth}, {0x007D, colInfo}},
       2962},
      {"default width before it",
       {{0x0055, defWidth}, {0x0099, stdWidth}, {0x007D, colInfo}},
       2962},
      {"default width alone", {{0x0055, defWidth}, {0x007D, colInfo}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> sheet;
    for (const auto& r : c.records) {
      std::vector<uint8_t> data = r.second;
      if (r.first == 0x0203) {  // a number in C5
        data = Words({4, 2, 15});
        for (int i = 0; i < 8; ++i) data.push_back(i == 7 ? 0x40 : 0);
      }
      Record(&sheet, r.first, data);
    }
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsImport* reader = nullptr;
    std::unique_ptr<XlsMemoryStream> stream;
    std::unique_ptr<XlsImport> owner;
    xlsSheet* s = ReadOneSheet(&book, Workbook({"a"}, sheet), &reader, &stream, &owner);
    ASSERT_NE(s, nullptr);
    const XlsColumnUnits units(&book, false);
    const int32_t wanted =
        c.defaultUnits > 0 ? units.unitsToTwips(c.defaultUnits) : units.digitsToTwips(8);
    EXPECT_EQ(s->getColumnWidth(0), wanted);
    EXPECT_EQ(s->getColumnWidth(2), wanted);
    EXPECT_EQ(s->getColumnWidth(200), wanted);
    EXPECT_EQ(s->getColumnWidth(1), units.unitsToTwips(0x0F00));
  }
}

TEST(XlsWorkbook, CorpusPageBreaksAreKept) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("SimpleWithPageBreaks.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  const xlsSheet* s = book.getSheet(0);
  ASSERT_NE(s->peekPageSetup(), nullptr);
  EXPECT_FALSE(s->peekPageSetup()->m_aRowBreaks.empty());
  // A plain sheet has none.
  xlsBiffBook plain(nullptr);
  ASSERT_EQ(plain.open(KrString(Xls("SimpleMultiCell.xls").c_str()), &status), 1);
  ASSERT_EQ(plain.readSheet(0, &status), 1);
  const xlsSheet* p = plain.getSheet(0);
  EXPECT_TRUE(p->peekPageSetup() == nullptr || p->peekPageSetup()->m_aRowBreaks.empty());
}

namespace {
// A CF record: type, comparison, the format options and blocks, two formulas.
std::vector<uint8_t> Cf(uint8_t type, uint8_t comparison, uint32_t flags, uint16_t flags2, size_t blockBytes,
                        const std::vector<uint8_t>& f1, const std::vector<uint8_t>& f2, int64_t claim1 = -1) {
  std::vector<uint8_t> d = {type, comparison};
  Put16(&d, static_cast<uint32_t>(claim1 >= 0 ? claim1 : static_cast<int64_t>(f1.size())));
  Put16(&d, static_cast<uint32_t>(f2.size()));
  Put32(&d, flags);
  Put16(&d, flags2);
  for (size_t i = 0; i < blockBytes; ++i) d.push_back(0);
  d.insert(d.end(), f1.begin(), f1.end());
  d.insert(d.end(), f2.begin(), f2.end());
  return d;
}
std::vector<uint8_t> PtgInt(uint16_t v) { return {0x1E, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> PtgNum(double v) {
  std::vector<uint8_t> d = {0x1F};
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  d.insert(d.end(), b, b + 8);
  return d;
}
std::vector<uint8_t> CondFmt(uint16_t rules, const std::vector<std::array<uint16_t, 4>>& areas, int64_t claim = -1) {
  std::vector<uint8_t> d = Words({rules, 0, 0, 0, 0, 0});
  Put16(&d, static_cast<uint32_t>(claim >= 0 ? claim : static_cast<int64_t>(areas.size())));
  for (const auto& a : areas)
    for (uint16_t v : a) Put16(&d, v);
  return d;
}
}  // namespace

TEST(XlsConditionalFormats, ComparisonsAndConditionTypesMap) {
  const struct {
    int32_t code, op;
  } kCases[] = {{0, 256}, {1, 0x102}, {2, 0x10A}, {3, 0x105}, {4, 0x10C}, {5, 0x106}, {6, 0x108}, {7, 0x107}, {8, 0x109}, {9, 256}};
  for (const auto& c : kCases) EXPECT_EQ(xlsCFMapComparison(c.code), c.op) << c.code;
  xlsCFRuleRecord r;
  r.m_nKind = 7;
  xlsCFMapConditionType(&r, 3);
  EXPECT_EQ(r.getKind(), 7);
  xlsCFMapConditionType(&r, 2);
  EXPECT_EQ(r.getKind(), xlsCFRuleRecord::kKindFormula);
}

TEST(XlsConditionalFormats, BlocksAndRulesOfTheSheet) {
  std::vector<uint8_t> sheet;
  // Between 10 and 2.5 with a font and a pattern block; a formula rule; a
  // rule whose first formula claims more than the record holds; a second
  // block with a user number format and an area past the grid.
  Record(&sheet, 0x01B0, CondFmt(3, {{1, 4, 0, 2}, {9, 6, 3, 3}}));
  Record(&sheet, 0x01B1, Cf(1, 1, 0x24000000u, 0, 118 + 4, PtgInt(10), PtgNum(2.5)));
  Record(&sheet, 0x01B1, Cf(2, 0, 0x20000000u, 0, 4, {0x24, 0, 0, 0, 0}, {}));
  Record(&sheet, 0x01B1, Cf(1, 3, 0, 0, 0, PtgInt(1), {}, 500));
  std::vector<uint8_t> user = {7, 0, 0, 0, 0, 0, 0};  // a block of 7 bytes holding its size
  std::vector<uint8_t> second = CondFmt(1, {{0, 0, 0, 0}, {0, 0xFFFF, 3, 400}, {0, 1, 300, 301}}, 9);  // the last starts past the grid  // claims 9 areas, holds 2
  Record(&sheet, 0x01B0, second);
  std::vector<uint8_t> cf = Cf(1, 3, 0x02000000u, 1, 0, {}, {});
  cf.insert(cf.end() - 0, user.begin(), user.end());
  Record(&sheet, 0x01B1, cf);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(Workbook({"a"}, sheet));
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  const xlsCondFormatBlocks* blocks = book.getSheet(0)->peekCondFormatBlocks();
  ASSERT_NE(blocks, nullptr);
  ASSERT_EQ(blocks->blocks.size(), 2u);
  const xlsCondFormatBlock& b = *blocks->blocks[0];
  ASSERT_EQ(b.ranges.size(), 2u);
  EXPECT_EQ(b.ranges[1].row1, 6);  // rows given last-first are put in order
  EXPECT_EQ(b.ranges[1].row2, 9);
  ASSERT_EQ(b.rules.size(), 2u);
  EXPECT_EQ(b.rules[0]->getKind(), xlsCFRuleRecord::kKindCellValue);
  EXPECT_EQ(b.rules[0]->getOperator(), 0x102);
  EXPECT_EQ(b.rules[0]->format.size(), 6u + 118u + 4u);
  KrString text;
  int32_t unsupported = 0;
  b.rules[0]->appendOperandText(&text, &unsupported);
  std::string ascii;
  for (int32_t i = 0; i < text.length(); ++i) ascii.push_back(static_cast<char>(text.unicode()[i].ucs));
  EXPECT_EQ(ascii, "102.5");
  EXPECT_EQ(unsupported, 0);
  EXPECT_EQ(b.rules[1]->getKind(), xlsCFRuleRecord::kKindFormula);
  EXPECT_EQ(b.rules[1]->getOperator(), 256);
  KrString none;
  b.rules[1]->appendOperandText(&none, &unsupported);
  EXPECT_EQ(unsupported, 1);
  const xlsCondFormatBlock& c = *blocks->blocks[1];
  ASSERT_EQ(c.ranges.size(), 2u);
  EXPECT_EQ(c.ranges[1].row2, reader.maxRow());
  EXPECT_EQ(c.ranges[1].col2, reader.maxColumn());
  ASSERT_EQ(c.rules.size(), 1u);
  EXPECT_EQ(c.rules[0]->format.size(), 6u + 7u);
  EXPECT_NE(reader.warnings() & XlsImport::kWarningDropped, 0u);
}

// The blocks become the sheet's conditional formats, with a format of
// their own; AUTOFILTER records keep the columns whose conditions read.
TEST(XlsConditionalFormats, RulesAreAppliedAndFiltersKept) {
  std::vector<uint8_t> sheet;
  for (uint16_t r = 0; r < 3; ++r) {
    std::vector<uint8_t> number = Words({r, 0, 15});
    const std::vector<uint8_t> v = PtgNum(r * 3 + 1.0);  // 1, 4, 7
    number.insert(number.end(), v.begin() + 1, v.end());
    Record(&sheet, 0x0203, number);
  }
  Record(&sheet, 0x01B0, CondFmt(1, {{0, 2, 0, 0}}));
  // Between 2 and 5, a solid pattern in palette colour 10 (red).
  std::vector<uint8_t> cf = {1, 1};
  Put16(&cf, 3);
  Put16(&cf, 3);
  Put32(&cf, 0x20000000u);
  Put16(&cf, 0);
  Put16(&cf, 1 << 10);
  Put16(&cf, 10 | (10 << 7));
  for (const auto& t : {PtgInt(2), PtgInt(5)}) cf.insert(cf.end(), t.begin(), t.end());
  Record(&sheet, 0x01B1, cf);
  Record(&sheet, 0x009D, {1, 0});
  std::vector<uint8_t> filter = {0, 0, 0, 0, 2, 2, 0x16, 0, 0, 0, 0, 0, 0, 0};
  filter.resize(24, 0);
  Record(&sheet, 0x009E, filter);
  filter[4] = 10;  // no such condition type: that column is dropped, the sheet reads on
  Record(&sheet, 0x009E, filter);
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(Workbook({"a"}, sheet));
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  ASSERT_NE(xlsCondFormatHolder::peekHolder(s), nullptr);
  ASSERT_EQ(xlsCondFormatHolder::peekHolder(s)->getList()->getCount(), 1);
  xlsCondFormatEvaluator e(s);
  const bool expected[3] = {false, true, false};
  for (int32_t r = 0; r < 3; ++r) {
    xlsCondPaint p;
    ASSERT_EQ(e.evaluate(r, 0, 100, &p), 1);
    EXPECT_EQ(p.hasFill, expected[r]) << r;
    if (p.hasFill) EXPECT_EQ(p.fillColour, 0x0000FFu);
  }
  ASSERT_NE(s->getAutoFilter(), nullptr);
  EXPECT_EQ(s->getAutoFilter()->buttonCount, 1);
  ASSERT_EQ(s->getAutoFilter()->columns.size(), 1u);
  EXPECT_EQ(s->getAutoFilter()->columns[0]->conditions[0].number, 5);
  EXPECT_NE(reader.warnings() & XlsImport::kWarningDropped, 0u);
}

TEST(XlsConditionalFormats, CorpusRulesAreKept) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("WithConditionalFormatting.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  const xlsCondFormatBlocks* blocks = book.getSheet(0)->peekCondFormatBlocks();
  ASSERT_NE(blocks, nullptr);
  ASSERT_FALSE(blocks->blocks.empty());
  size_t rules = 0;
  for (const auto& b : blocks->blocks) {
    EXPECT_FALSE(b->ranges.empty());
    rules += b->rules.size();
  }
  EXPECT_GT(rules, 0u);
}

namespace {
// Hands out its bytes in pieces of at most `step`, then nothing.
class PieceReader : public XlsExternalReader {
 public:
  PieceReader(std::vector<uint8_t> bytes, int32_t step) : bytes_(std::move(bytes)), step_(step) {}
  int32_t read(uint8_t* target, int32_t offset, int32_t n) override {
    const int32_t left = static_cast<int32_t>(bytes_.size()) - at_;
    const int32_t k = std::min({n, step_, left});
    if (k <= 0) return -1;
    std::memcpy(target + offset, bytes_.data() + at_, static_cast<size_t>(k));
    at_ += k;
    return k;
  }

 private:
  std::vector<uint8_t> bytes_;
  int32_t step_;
  int32_t at_ = 0;
};

std::string ReadAllChars(XlsCharInput* input, size_t limit) {
  std::string out;
  for (uint16_t c; out.size() < limit && (c = input->next()) != 0;) out.push_back(static_cast<char>(c));
  return out;
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  return bytes;
}
}  // namespace

TEST(XlsFileSource, FilesAreReadFrontToBackAndAgainAfterARewind) {
  const std::string dir = testing::TempDir() + "xls_source_" + std::to_string(getpid());
  static const size_t sizes[] = {0, 5, XlsFileSource::kBufferSize, XlsFileSource::kBufferSize * 2 + 7};
  for (size_t n : sizes) {
    const std::string path = dir + "_" + std::to_string(n) + ".txt";
    const std::vector<uint8_t> bytes = Pattern(n);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (n > 0) std::fwrite(bytes.data(), 1, n, f);
    std::fclose(f);
    XlsFileSource source;
    ASSERT_TRUE(source.open(KrString(path.c_str())));
    uint8_t head[5] = {0};
    EXPECT_EQ(source.read(head, 0, 5), n == 0 ? -1 : static_cast<int32_t>(std::min<size_t>(n, 5))) << n;
    XlsCharSource chars(&source);
    chars.rewind();
    const std::string want(bytes.begin(), bytes.end());
    EXPECT_EQ(ReadAllChars(&chars, n + 10), want) << n;
    EXPECT_EQ(chars.next(), 0) << n;  // past the end: 0 again and again
    EXPECT_EQ(chars.next(), 0) << n;
    chars.rewind();
    EXPECT_EQ(ReadAllChars(&chars, n + 10), want) << n;
    // Reading by offset still works beside it.
    if (n > 3) {
      uint8_t at[3];
      ASSERT_TRUE(source.readAt(static_cast<int64_t>(n) - 3, at, 3));
      EXPECT_EQ(std::memcmp(at, bytes.data() + n - 3, 3), 0) << n;
    }
    std::remove(path.c_str());
  }
  XlsFileSource missing;
  EXPECT_FALSE(missing.open(KrString((dir + "_none").c_str())));
  uint8_t b[5];
  EXPECT_EQ(missing.read(b, 0, 5), -1);
}

TEST(XlsFileSource, AnExternalReadersBytesAreReplayedAfterARewind) {
  static const struct {
    size_t size;
    int32_t step;
  } cases[] = {{0, 100}, {10, 3}, {XlsFileSource::kBufferSize + 100, 5000}, {70000, 28672}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Pattern(c.size);
    XlsFileSource source(std::make_unique<PieceReader>(bytes, c.step), true);
    XlsCharSource chars(&source);
    const std::string want(bytes.begin(), bytes.end());
    EXPECT_EQ(ReadAllChars(&chars, c.size + 10), want) << c.size;
    chars.rewind();
    EXPECT_EQ(ReadAllChars(&chars, c.size + 10), want) << c.size;
    // Half way, rewound, and read through to the end.
    chars.rewind();
    EXPECT_EQ(ReadAllChars(&chars, c.size / 2), want.substr(0, c.size / 2)) << c.size;
    chars.rewind();
    EXPECT_EQ(ReadAllChars(&chars, c.size + 10), want) << c.size;
    EXPECT_EQ(chars.next(), 0) << c.size;
  }
  // Through the byte reads the loader uses: 5 at a time, then a rewind.
  const std::vector<uint8_t> bytes = Pattern(12);
  XlsFileSource source(std::make_unique<PieceReader>(bytes, 4), true);
  uint8_t head[12] = {0};
  ASSERT_EQ(source.read(head, 0, 5), 5);
  ASSERT_EQ(source.read(head, 5, 5), 5);
  source.rewind();
  uint8_t again[12] = {0};
  ASSERT_EQ(source.read(again, 0, 12), 12);
  EXPECT_EQ(std::memcmp(again, bytes.data(), 12), 0);
}

namespace {
// Counts the time-slice checks the reader makes (the containers' hook the
// scheduler installs); with `raiseAt`, the check of that number raises the
// engine unwind a cancelled load gets at a hand-over.
struct CountedTimeChecks {
  static int32_t count;
  static int32_t raiseAt;
  static void check() {
    ++count;
    if (raiseAt > 0 && count == raiseAt) KibRaise(KrGetContext(), 2);
  }
  CountedTimeChecks() : old(KrGetContainerTimeCheck()) {
    count = 0;
    raiseAt = 0;
    KrSetContainerTimeCheck(&CountedTimeChecks::check);
  }
  ~CountedTimeChecks() { KrSetContainerTimeCheck(old); }
  KrContainerTimeCheckFn old;
};
int32_t CountedTimeChecks::count = 0;
int32_t CountedTimeChecks::raiseAt = 0;

// The checks made for the record count alone over `records` records: after
// the 3rd, 6th, 12th, 24th and 48th, then every 50th.
int32_t RecordChecks(int32_t records) {
  int32_t n = 0;
  for (int32_t i : {3, 6, 12, 24, 48}) n += records >= i ? 1 : 0;
  return n + records / 50;
}

// Reads sheet 0 of `bytes` with the checks counted from the sheet's start.
int32_t ChecksReadingSheet(const std::vector<uint8_t>& bytes, xlsBook* book) {
  XlsMemoryStream stream(bytes);
  XlsImport reader(book, &stream, true);
  int32_t status = 0;
  EXPECT_EQ(reader.readWorkbookGlobals(&status), 11);
  CountedTimeChecks checks;
  EXPECT_EQ(reader.readSheet(0, &status), 1);
  return CountedTimeChecks::count;
}

std::vector<uint8_t> LabelText(uint16_t row, uint16_t col, const std::string& text) {
  std::vector<uint8_t> d = Words({row, col, 15, static_cast<uint32_t>(text.size())});
  d.push_back(0);
  d.insert(d.end(), text.begin(), text.end());
  return d;
}
std::vector<uint8_t> NumberAt(uint16_t row, uint16_t col) {
  std::vector<uint8_t> d = Words({row, col, 15});
  for (int i = 0; i < 6; ++i) d.push_back(0);
  d.push_back(0xF0);
  d.push_back(0x3F);
  return d;
}
}  // namespace

TEST(XlsImportTimeSlice, ChecksAfterAGrowingNumberOfRecords) {
  // Blank cells on row 0 only: the record count alone decides. The sheet's
  // EOF is a record too; its BOF is not.
  for (int32_t blanks : {1, 2, 5, 11, 46, 47, 48, 49, 99, 148, 149}) {
    std::vector<uint8_t> sheet;
    for (int32_t c = 0; c < blanks; ++c) Record(&sheet, 0x0201, Words({0, static_cast<uint32_t>(c), 15}));
    xlsBook book(nullptr, false, false);
    book.clear();
    EXPECT_EQ(ChecksReadingSheet(Workbook({"a"}, sheet), &book), RecordChecks(blanks + 1)) << blanks << " blanks";
    EXPECT_NE(book.getSheet(0)->getCell(0, blanks - 1), nullptr) << blanks << " blanks";
  }
}

TEST(XlsImportTimeSlice, TextCellsAndRowRecordsCheckAtRowsOfHundreds) {
  enum Kind { kSst, kLabel, kNumber, kRow, kEmptyRow };
  const struct {
    const char* what;
    std::vector<std::pair<Kind, uint16_t>> cells;  // record kind and row
    int32_t rowChecks;
  } kCases[] = {
      {"shared strings off the hundreds", {{kSst, 1}, {kSst, 2}, {kSst, 51}}, 0},
      // Every shared-string cell of such a row checks.
      {"shared strings on row 0", {{kSst, 0}, {kSst, 0}, {kSst, 0}}, 3},
      // Past the memory-check row a text cell checks once more.
      {"shared strings on rows 100 and 200", {{kSst, 100}, {kSst, 200}}, 4},
      // Text cells move the memory-check row on by 100: from 150 to 250.
      {"labels on 100, 160, 200", {{kLabel, 100}, {kLabel, 160}, {kLabel, 200}}, 1},
      // Other cells move it by 50 and never check.
      {"numbers on 100 and 200", {{kNumber, 100}, {kNumber, 200}}, 0},
      {"a number at 60, labels at 100 and 200", {{kNumber, 60}, {kLabel, 100}, {kLabel, 200}}, 2},
      {"row records with cells", {{kRow, 1}, {kRow, 2}, {kRow, 3}}, 3},
      {"row records without cells", {{kEmptyRow, 1}, {kEmptyRow, 100}}, 0},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> sheet;
    uint16_t col = 0;
    for (const auto& [kind, row] : c.cells) {
      switch (kind) {
        case kSst: Record(&sheet, 0x00FD, Label(row, col++, 0)); break;
        case kLabel: Record(&sheet, 0x0204, LabelText(row, col++, "t")); break;
        case kNumber: Record(&sheet, 0x0203, NumberAt(row, col++)); break;
        case kRow: Record(&sheet, 0x0208, Words({row, 0, 4, 255, 0, 0, 0x100, 15})); break;
        case kEmptyRow: Record(&sheet, 0x0208, Words({row, 0, 0, 255, 0, 0, 0x100, 15})); break;
      }
    }
    xlsBook book(nullptr, false, false);
    book.clear();
    const int32_t records = static_cast<int32_t>(c.cells.size()) + 1;
    EXPECT_EQ(ChecksReadingSheet(Workbook({"a"}, sheet), &book), RecordChecks(records) + c.rowChecks) << c.what;
  }
}

TEST(XlsImportTimeSlice, ALoadCancelledAtAHandOverLeavesTheSheetUnreadAndReadable) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("SimpleWithStyling.xls").c_str()), &status), 1) << status;
  int32_t caught = 0;
  {
    CountedTimeChecks checks;
    CountedTimeChecks::raiseAt = 1;
    KIB_TRY(KrGetContext()) {
      book.readSheet(0, &status);
      ADD_FAILURE() << "the cancellation did not reach its frame";
    }
    KIB_CATCH(failure) { caught = failure.code(); }
  }
  EXPECT_EQ(caught, 2);
  xlsSheet* s = book.getSheet(0);
  EXPECT_EQ(s->loaded, 0);
  EXPECT_EQ(Text(s, 0, 0), "");
  // Read again from its start, the sheet is whole.
  ASSERT_EQ(book.readSheet(0, &status), 1);
  EXPECT_EQ(s->loaded, 1);
  EXPECT_EQ(Text(s, 0, 0), "replaceMe");
}

namespace {
// A BIFF8 stream whose globals hold `fillers` CALCCOUNT records, an SST of
// `strings` one-letter strings (none when 0) and `sheets` BOUNDSHEETs, each
// sheet an empty worksheet substream; with `uncalced`, an UNCALCED record.
std::vector<uint8_t> GlobalsBook(int32_t fillers, int32_t strings, int32_t sheets, bool uncalced = false) {
  std::vector<uint8_t> g;
  Record(&g, 0x0809, Bof(0x0005));
  if (uncalced) Record(&g, 0x005E, Words({0}));
  for (int32_t i = 0; i < fillers; ++i) Record(&g, 0x000C, Words({100}));
  if (strings > 0) {
    std::vector<uint8_t> sst;
    Put32(&sst, static_cast<uint32_t>(strings));
    Put32(&sst, static_cast<uint32_t>(strings));
    for (int32_t i = 0; i < strings; ++i) {
      Put16(&sst, 1);
      sst.push_back(0);
      sst.push_back(static_cast<uint8_t>('a' + i % 26));
    }
    Record(&g, 0x00FC, sst);
  }
  std::vector<size_t> bound;
  for (int32_t i = 0; i < sheets; ++i) {
    bound.push_back(g.size() + 4);
    std::vector<uint8_t> b;
    Put32(&b, 0);
    b.insert(b.end(), {0, 0, 1, 0, static_cast<uint8_t>('A' + i % 26)});
    Record(&g, 0x0085, b);
  }
  Record(&g, 0x000A, {});
  for (int32_t i = 0; i < sheets; ++i) {
    const uint32_t at = static_cast<uint32_t>(g.size());
    for (int k = 0; k < 4; ++k) g[bound[static_cast<size_t>(i)] + k] = static_cast<uint8_t>(at >> (8 * k));
    Record(&g, 0x0809, Bof(0x0010));
    Record(&g, 0x000A, {});
  }
  return g;
}
}  // namespace

TEST(XlsImportTimeSlice, TheGlobalsCheckByRecordsStringsAndEveryFifthSheet) {
  const struct {
    const char* what;
    int32_t fillers, strings, sheets;
    uint32_t eagerLimit;
    int32_t checks;
  } kCases[] = {
      // BOF, BOUNDSHEET, EOF: the third record checks; the walk over the
      // sheets checks at sheet 0.
      {"one sheet", 0, 0, 1, 1001, 1 + 1},
      // Eight records check at 3 and 6; the walk at sheets 5 and 0.
      {"six sheets", 0, 0, 6, 1001, 2 + 2},
      {"eleven sheets", 0, 0, 11, 1001, 3 + 3},
      // 101 records: 3, 6, 12, 24, 48, then 50 and 100.
      {"a hundred records", 98, 0, 1, 1001, 7 + 1},
      // Four records (one check); 100 strings check at 3, 6, 12, 24, 48, 96
      // and 100, read at once or on demand alike.
      {"a table read at once", 0, 100, 1, 1001, 1 + 7 + 1},
      {"a table read on demand", 0, 100, 1, 10, 1 + 7 + 1},
      {"a short table", 0, 5, 1, 1001, 1 + 1 + 1},
  };
  for (const auto& c : kCases) {
    const std::vector<uint8_t> bytes = GlobalsBook(c.fillers, c.strings, c.sheets);
    XlsMemoryStream stream(bytes);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsImport reader(&book, &stream, true);
    reader.setEagerStringLimit(c.eagerLimit);
    int32_t status = 0;
    CountedTimeChecks checks;
    ASSERT_EQ(reader.readWorkbookGlobals(&status), 11) << c.what;
    EXPECT_EQ(CountedTimeChecks::count, c.checks) << c.what;
    EXPECT_EQ(book.getCount(), c.sheets) << c.what;
    EXPECT_EQ(reader.isLazySst(), c.strings >= static_cast<int32_t>(c.eagerLimit)) << c.what;
  }
}

TEST(XlsImportTimeSlice, AnOpenCancelledAtAHandOverLeavesNoSheetsAndCanBeRepeated) {
  const std::vector<uint8_t> bytes = GlobalsBook(60, 0, 7);
  // Checks 1 to 6 fall in the 69 records (after the 3rd to the 50th), 7
  // and 8 in the closing walk (at sheets 5 and 0), after every sheet was
  // made.
  for (int32_t at : {1, 7, 8}) {
    XlsMemoryStream stream(bytes);
    xlsBook book(nullptr, false, false);
    book.clear();
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    int32_t caught = 0;
    {
      CountedTimeChecks checks;
      CountedTimeChecks::raiseAt = at;
      KIB_TRY(KrGetContext()) {
        reader.readWorkbookGlobals(&status);
        ADD_FAILURE() << "the cancellation did not reach its frame: " << at;
      }
      KIB_CATCH(failure) { caught = failure.code(); }
    }
    EXPECT_EQ(caught, 2) << at;
    EXPECT_EQ(book.getCount(), 0) << at;
    EXPECT_EQ(reader.readSheet(0, &status), 0) << at;
    // The same file opens whole afterwards.
    XlsMemoryStream again(bytes);
    xlsBook whole(nullptr, false, false);
    whole.clear();
    XlsImport next(&whole, &again, true);
    ASSERT_EQ(next.readWorkbookGlobals(&status), 11) << at;
    EXPECT_EQ(whole.getCount(), 7) << at;
    EXPECT_EQ(next.readSheet(6, &status), 1) << at;
  }
}

TEST(XlsImportGlobals, AFileSavedWithoutRecalculatingRequestsItOfItsWorkbook) {
  const struct {
    bool uncalced, auxiliary, requested;
  } kCases[] = {
      {true, false, true},
      {false, false, false},
      // A workbook that takes no part in calculation ignores the request.
      {true, true, false},
  };
  for (const auto& c : kCases) {
    const std::vector<uint8_t> bytes = GlobalsBook(0, 0, 2, c.uncalced);
    XlsMemoryStream stream(bytes);
    xlsBook book(nullptr, c.auxiliary, false);
    book.clear();
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
    EXPECT_EQ(book.isRecalcRequested(), c.requested) << c.uncalced << c.auxiliary;
    // Reading a sheet leaves the request to the viewer.
    ASSERT_EQ(reader.readSheet(1, &status), 1);
    EXPECT_EQ(book.isRecalcRequested(), c.requested) << c.uncalced << c.auxiliary;
  }
}

// The first cell of a data table has its TABLE record between its FORMULA
// and the STRING of its text result: the text still reaches the cell (it
// was dropped, and the cell drew blank).
TEST(XlsWorkbook, DataTableCellsKeepTheirTextResults) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("testArraysAndTables.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  static const struct {
    int32_t row, col;
    const char* text;
  } kCases[] = {{26, 2, "103a"}, {26, 3, "104a"}, {40, 2, "9aa"}};
  for (const auto& c : kCases) EXPECT_EQ(Text(s, c.row, c.col), c.text) << c.row << "," << c.col;
}

// A BIFF5 workbook writes its NAME records before its BOUNDSHEET records:
// the names' references to its own sheets are read once the sheets are
// known (they were #REF!, and every formula using a name computed #REF!
// over the value the file saved).
TEST(XlsWorkbook, Biff5NamesReferToTheirWorkbooksSheets) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("60284.xls").c_str()), &status), 1);
  ASSERT_GE(book.getNameCount(), 2);
  const auto* first = static_cast<const xlsName*>(book.getNameAt(0));
  const auto* second = static_cast<const xlsName*>(book.getNameAt(1));
  ASSERT_NE(first->getFormula(), nullptr);
  ASSERT_NE(second->getFormula(), nullptr);
  EXPECT_EQ(first->getFormula()->toText(0, 0), "Pipad!$B$9");
  EXPECT_EQ(second->getFormula()->toText(0, 0), "Tpad!$B$9");
  ASSERT_EQ(book.readSheet(0, &status), 1);
  xlsSheet* s = book.getSheet(0);
  std::vector<std::pair<const xlsCellRecord*, double>> saved;
  for (int32_t r = 0; r < s->getCount(); ++r) {
    for (int32_t c = 0; c < 256; ++c) {
      const xlsCellRecord* cell = s->getCell(r, c);
      if (cell != nullptr && cell->isFormula() && cell->getType() == xlsValue::kNumber)
        saved.push_back({cell, cell->getNumber()});
    }
  }
  ASSERT_GT(saved.size(), 20u);
  auto* manager = static_cast<xlsFormulaManager*>(book.getFormulaContext());
  manager->markBookDirty(&book);
  manager->recalcGroup(&book, true);
  for (const auto& v : saved) {
    EXPECT_EQ(v.first->getType(), xlsValue::kNumber);
    EXPECT_NEAR(v.first->getNumber(), v.second, 1e-9 * std::max(1.0, std::fabs(v.second)));
  }
  EXPECT_EQ(Text(s, 10, 4).rfind("-8.21", 0), 0u) << Text(s, 10, 4);  // E11, in dBm
}

namespace {
// A BIFF8 (or BIFF5) stream of the sheets (name, BOF type), each holding
// `cells[i]` (BOF and EOF added); `links` go into the globals after the
// sheet list.
std::vector<uint8_t> Sheets(const std::vector<std::pair<std::string, uint16_t>>& sheets,
                            const std::vector<uint8_t>& links, const std::vector<std::vector<uint8_t>>& cells,
                            bool biff5 = false) {
  auto bof = [biff5](uint16_t type) {
    std::vector<uint8_t> d = Bof(type);
    if (biff5) d[1] = 0x05;
    return d;
  };
  std::vector<uint8_t> g;
  Record(&g, 0x0809, bof(0x0005));
  std::vector<size_t> bounds;
  for (const auto& s : sheets) {
    bounds.push_back(g.size() + 4);
    std::vector<uint8_t> bound;
    Put32(&bound, 0);
    bound.push_back(0);
    bound.push_back(s.second == 0x0006 ? 6 : s.second == 0x0040 ? 1 : 0);
    bound.push_back(static_cast<uint8_t>(s.first.size()));
    if (!biff5) bound.push_back(0);
    bound.insert(bound.end(), s.first.begin(), s.first.end());
    Record(&g, 0x0085, bound);
  }
  g.insert(g.end(), links.begin(), links.end());
  Record(&g, 0x000A, {});
  for (size_t i = 0; i < sheets.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(g.size());
    for (int k = 0; k < 4; ++k) g[bounds[i] + static_cast<size_t>(k)] = static_cast<uint8_t>(at >> (8 * k));
    Record(&g, 0x0809, bof(sheets[i].second));
    if (i < cells.size()) g.insert(g.end(), cells[i].begin(), cells[i].end());
    Record(&g, 0x000A, {});
  }
  return g;
}
// ptgRef3d to $A$1 through XTI entry `ixti`.
std::vector<uint8_t> Ref3d(uint16_t ixti) {
  std::vector<uint8_t> t = {0x3A};
  const std::vector<uint8_t> rest = Words({ixti, 0, 0});
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}
// FORMULA records on row 0, one a column, of the token streams given.
std::vector<uint8_t> FormulaRow(const std::vector<std::vector<uint8_t>>& tokens) {
  std::vector<uint8_t> cells;
  for (size_t col = 0; col < tokens.size(); ++col) {
    std::vector<uint8_t> f = Words({0, static_cast<uint32_t>(col), 15, 0, 0, 0, 0});  // cell, format, cached 0
    const std::vector<uint8_t> rest = Words({0, 0, 0, static_cast<uint32_t>(tokens[col].size())});
    f.insert(f.end(), rest.begin(), rest.end());
    f.insert(f.end(), tokens[col].begin(), tokens[col].end());
    Record(&cells, 0x0006, f);
  }
  return cells;
}
// The formula texts of row 0's cells, column by column.
void ExpectFormulaRow(xlsSheet* s, const std::vector<std::string>& want) {
  for (size_t col = 0; col < want.size(); ++col) {
    const xlsCellRecord* cell = s->getCell(0, static_cast<int32_t>(col));
    ASSERT_TRUE(cell != nullptr && cell->isFormula()) << col;
    EXPECT_EQ(static_cast<const xlsFormulaCell*>(cell)->formula()->toText(0, static_cast<int32_t>(col)), want[col])
        << col;
  }
}
}  // namespace

// Macro sheets and modules leave the workbook when it opens (a module drew
// a page of its own saying it was not supported); the references to the
// sheets after them, in names and in cells, still find their sheets, and a
// reference to the sheet that left is #REF!.
TEST(XlsWorkbook, MacroSheetsAndModulesLeaveTheWorkbook) {
  std::vector<uint8_t> links;
  Record(&links, 0x01AE, Words({4, 0x0401}));
  // XTI 0: sheet "b" (file sheet 3); 1: the macro sheet; 2: "a" to "b".
  Record(&links, 0x0017, Words({3, 0, 3, 3, 0, 1, 1, 0, 0, 3}));
  std::vector<uint8_t> name = Words({0, 0});  // grbit; shortcut and length patched below
  name[3] = 1;
  const std::vector<uint8_t> ref = Ref3d(0);
  Put16(&name, static_cast<uint32_t>(ref.size()));
  Put16(&name, 0);
  Put16(&name, 4);  // scope: sheet "b"
  for (int i = 0; i < 4; ++i) name.push_back(0);
  name.push_back(0);
  name.push_back('N');
  name.insert(name.end(), ref.begin(), ref.end());
  Record(&links, 0x0018, name);
  const std::vector<uint8_t> cells = FormulaRow({Ref3d(0), Ref3d(1), Ref3d(2)});
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(Sheets({{"a", 0x0010}, {"mod", 0x0006}, {"m", 0x0040}, {"b", 0x0010}}, links, {cells}));
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  ASSERT_EQ(book.getCount(), 2);
  EXPECT_TRUE(book.getSheet(0)->getName() == SheetKr("a"));
  EXPECT_TRUE(book.getSheet(1)->getName() == SheetKr("b"));
  EXPECT_EQ(book.getSheet(1)->getSheetIndex(), 1);
  EXPECT_EQ(book.getVisibleCount(), 2);
  ASSERT_EQ(book.getNameCount(), 1);
  const auto* n = static_cast<const xlsName*>(book.getNameAt(0));
  ASSERT_NE(n->getFormula(), nullptr);
  EXPECT_EQ(n->getFormula()->toText(0, 0), "b!$A$1");
  EXPECT_EQ(n->getScope(), 2);
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  ASSERT_EQ(reader.readSheet(1, &status), 1);
  ExpectFormulaRow(book.getSheet(0), {"b!$A$1", "#REF!", "a:b!$A$1"});
}

// BIFF5 numbers a workbook's own sheets in its 3-D references as the file
// lists them: past a module that left, they still find their sheets.
TEST(XlsWorkbook, Biff5ReferencesPastAModuleFindTheirSheets) {
  // ptgRef3d: own workbook (negative index), sheets first..last, $A$1.
  auto ref = [](uint16_t first, uint16_t last) {
    std::vector<uint8_t> t = {0x3A};
    const std::vector<uint8_t> rest = Words({0xFFFF, 0, 0, 0, 0, first, last, 0});
    t.insert(t.end(), rest.begin(), rest.end());
    t.push_back(0);
    return t;
  };
  std::vector<uint8_t> links;
  std::vector<uint8_t> name = {0, 0, 0, 1};
  const std::vector<uint8_t> named = ref(2, 2);
  Put16(&name, static_cast<uint32_t>(named.size()));
  Put16(&name, 0);
  Put16(&name, 0);
  for (int i = 0; i < 4; ++i) name.push_back(0);
  name.push_back('N');
  name.insert(name.end(), named.begin(), named.end());
  Record(&links, 0x0018, name);
  const std::vector<uint8_t> cells = FormulaRow({ref(2, 2), ref(1, 1), ref(0, 2)});
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(Sheets({{"a", 0x0010}, {"mod", 0x0006}, {"b", 0x0010}}, links, {cells}, true));
  XlsImport reader(&book, &stream, false);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 4);
  ASSERT_EQ(book.getCount(), 2);
  ASSERT_EQ(book.getNameCount(), 1);
  const auto* n = static_cast<const xlsName*>(book.getNameAt(0));
  ASSERT_NE(n->getFormula(), nullptr);
  EXPECT_EQ(n->getFormula()->toText(0, 0), "b!$A$1");
  ASSERT_EQ(reader.readSheet(0, &status), 1);
  ExpectFormulaRow(book.getSheet(0), {"b!$A$1", "#REF!", "a:b!$A$1"});
}

// A workbook of one module keeps it: a workbook has a sheet at least.
TEST(XlsWorkbook, AWorkbookOfOneModuleKeepsIt) {
  xlsBook book(nullptr, false, false);
  book.clear();
  XlsMemoryStream stream(Sheets({{"mod", 0x0006}}, {}, {}));
  XlsImport reader(&book, &stream, true);
  int32_t status = 0;
  ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
  EXPECT_EQ(book.getCount(), 1);
  EXPECT_EQ(reader.sheetType(0), 0x0006);
}

// The Excel 95 workbook ends with a module: it opens with its five sheets.
TEST(XlsWorkbook, AnExcel95ModuleIsNoSheet) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString(Xls("60284.xls").c_str()), &status), 1);
  ASSERT_EQ(book.getCount(), 5);
  EXPECT_TRUE(book.getSheet(4)->getName() == SheetKr("Notes"));
  EXPECT_EQ(book.getVisibleCount(), 5);
}
