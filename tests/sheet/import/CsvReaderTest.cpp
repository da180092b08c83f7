// Comma-separated files read into a one-sheet workbook: RFC 4180 quotes
// (commas, doubled quotes and line breaks inside quoted fields), CR LF and
// LF line ends, the corpus texts in UTF-8 with a mark, code page 949 and
// UTF-16 LE against their expected UTF-8 lines, the sheet named after the
// file, cells cut at the longest cell text, rows past the grid left out with
// the warning, hostile bytes, and the page open the viewer goes through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "common/text/KrUtf8.h"
#include "platform/KrIcuConverters.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/import/xlsCsvReader.h"
#include "sheet/import/xlsxBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrContainerTimeCheck.h"
#include "tests/KrCorpusFiles.h"

namespace {

std::string Utf8(const KrString& s) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.unicode()),
                      static_cast<size_t>(s.length()));
  return out;
}

// The rows of the first sheet, each its cells' texts joined by commas (a
// missing cell between two gives an empty text); rows after the last one
// with cells are left out.
std::vector<std::string> Rows(xlsSheet* sheet) {
  std::vector<std::string> rows;
  size_t used = 0;
  for (int32_t r = 0; r < sheet->getCount(); ++r) {
    std::string line;
    const xlsRow* row = sheet->getRow(r);
    int32_t last = -1;
    for (int32_t c = 0; row != nullptr && c < row->getCount(); ++c) {
      if (row->cellAt(c) != nullptr && !sheet->getPlainTextString(r, c).isEmpty()) last = c;
    }
    for (int32_t c = 0; c <= last; ++c) {
      if (c > 0) line += ",";
      line += Utf8(sheet->getPlainTextString(r, c));
    }
    rows.push_back(line);
    if (last >= 0) used = rows.size();
  }
  rows.resize(used);
  return rows;
}

std::vector<std::string> Lines(std::string text, bool dropEmptyTail = true) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (dropEmptyTail && !lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class CsvReaderTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // Code-page text is converted by the platform's ICU, loaded at start-up.
    icu_ = loadUCNVlib() == 1;
    char pattern[] = "/tmp/csv-read-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    CloseSheetFrame();
    frame_.reset();
    std::system(("rm -rf '" + dir_ + "'").c_str());
    KrTestHeap::TearDown();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string copyOfCorpus(const std::string& file, const std::string& name) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/text/" + file);
    return write(name, bytes);
  }
  xlsSheet* read(const std::string& path) {
    int32_t status = 0;
    EXPECT_EQ(frame_->readCsvFile(path.c_str(), &status), 1) << path;
    EXPECT_EQ(status, 1) << path;
    EXPECT_NE(frame_->getBook(), nullptr);
    if (frame_->getBook() == nullptr) return nullptr;
    EXPECT_EQ(frame_->getBook()->getCount(), 1) << path;
    return frame_->getBook()->getSheet(0);
  }
  uint32_t warnings() const {
    return frame_->getXlsxBook() != nullptr ? frame_->getXlsxBook()->warnings() : 0xFFFFFFFFu;
  }

  bool icu_ = false;
  std::string dir_;
  std::unique_ptr<xlsFrame> frame_ = std::make_unique<xlsFrame>();
};

TEST_F(CsvReaderTest, FieldsFollowRfc4180Quoting) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::vector<std::string>> cells;  // per row, per column
  } cases[] = {
      {"plain fields, LF", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"CR LF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a comma inside quotes", "a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
      {"a doubled quote inside quotes", "a,\"b\"\"c\",d\n", {{"a", "b\"c", "d"}}},
      {"only a doubled quote", "\"\"\"\"\n", {{"\""}}},
      {"an LF inside quotes", "a,\"x\ny\",b\nnext\n", {{"a", "x\ny", "b"}, {"next"}}},
      {"a CR LF inside quotes is a line break",
       "a,\"x\r\ny\"\r\nnext\r\n",
       {{"a", "x\ny"}, {"next"}}},
      {"empty fields leave no cell", "a,,c\n,,\n\n\"\",z\n", {{"a", "", "c"}, {}, {}, {"", "z"}}},
      {"a quote inside an unquoted field is text", "ab\"c,d\n", {{"ab\"c", "d"}}},
      {"text after the closing quote joins the field", "\"ab\"cd,e\n", {{"abcd", "e"}}},
      {"a lone CR is dropped", "a\rb,c\n", {{"ab", "c"}}},
      {"a quote left open runs to the end", "a,\"b,c\nd\n", {{"a", "b,c\nd\n"}}},
      {"spaces are kept", " a , b \n", {{" a ", " b "}}},
      {"UTF-8 with its mark", "\xEF\xBB\xBF\xED\x95\x9C,b\n", {{"\xED\x95\x9C", "b"}}},
      {"a mark inside the file is text",
       "a,\xEF\xBB\xBF"
       "b\n",
       {{"a",
         "\xEF\xBB\xBF"
         "b"}}},
  };
  for (const Case& c : cases) {
    xlsSheet* sheet = read(write("case.csv", c.bytes));
    ASSERT_NE(sheet, nullptr) << c.what;
    std::vector<std::vector<std::string>> got;
    for (int32_t r = 0; r < sheet->getCount(); ++r) {
      got.emplace_back();
      const xlsRow* row = sheet->getRow(r);
      for (int32_t col = 0; row != nullptr && col < row->getCount(); ++col)
        got.back().push_back(Utf8(sheet->getPlainTextString(r, col)));
      while (!got.back().empty() && got.back().back().empty()) got.back().pop_back();
    }
    while (!got.empty() && got.back().empty()) got.pop_back();
    auto want = c.cells;
    while (!want.empty() && want.back().empty()) want.pop_back();
    EXPECT_EQ(got, want) << c.what;
    EXPECT_EQ(warnings() & xlsxBook::kWarningBeyondGrid, 0u) << c.what;
  }
}

// A field that is a plain decimal number becomes a number cell; anything a
// number would change (a code's leading zeros, digits a double cannot
// hold, other characters) stays the text it is.
TEST_F(CsvReaderTest, PlainNumbersBecomeNumberCells) {
  struct Case {
    const char* field;
    bool number;
    double value;
  } cases[] = {
      {"12", true, 12},
      {"-3.5", true, -3.5},
      {"+7", true, 7},
      {".25", true, 0.25},
      {"0", true, 0},
      {"0.5", true, 0.5},
      {"1e3", true, 1000},
      {"1.5E-2", true, 0.015},
      {"123456789012345", true, 123456789012345.0},
      {"\"42\"", true, 42},  // quotes are the file's syntax, not the value's
      {"007", false, 0},
      {"000", false, 0},
      {"1234567890123456", false, 0},
      {"1e999", false, 0},
      {"12a", false, 0},
      {"1.2.3", false, 0},
      {"--1", false, 0},
      {"1e", false, 0},
      {" 12", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"1 000", false, 0},
  };
  std::string bytes;
  for (const Case& c : cases) bytes += std::string("x,") + c.field + "\n";
  xlsSheet* sheet = read(write("numbers.csv", bytes));
  ASSERT_NE(sheet, nullptr);
  for (int32_t r = 0; r < static_cast<int32_t>(std::size(cases)); ++r) {
    const Case& c = cases[r];
    const xlsCellRecord* cell = sheet->getCell(r, 1);
    ASSERT_NE(cell, nullptr) << c.field;
    EXPECT_EQ(cell->isNumber(), c.number) << c.field;
    if (c.number) {
      EXPECT_DOUBLE_EQ(cell->getNumber(), c.value) << c.field;
    } else {
      std::string text = c.field;
      if (text.front() == '"') text = text.substr(1, text.size() - 2);
      EXPECT_EQ(Utf8(sheet->getPlainTextString(r, 1)), text) << c.field;
    }
    EXPECT_FALSE(sheet->getCell(r, 0)->isNumber());
  }
}

// Each corpus text as a .csv copy: its rows' cells joined by commas give
// the expected UTF-8 lines; a UTF-16 text keeps each line in one cell.
TEST_F(CsvReaderTest, CorpusTextsGiveTheirExpectedLines) {
  struct Case {
    const char* file;
    const char* expected;
    const char* name;  // the sheet's
    bool codePage;     // decoded in code page 949
  } cases[] = {
      {"sample-korean.txt", "sample-korean.utf8.txt", "sample-korean", true},
      {"sample-korean.utf-16le-bom.txt", "sample-korean.utf8.txt", "sample-korean.utf-16le-bom",
       false},
      {"sample-english.bom.txt", "sample-english.bom.utf8.txt", "sample-english.bom", false},
  };
  for (const Case& c : cases) {
    if (c.codePage && !icu_) continue;
    xlsSheet* sheet = read(copyOfCorpus(c.file, std::string(c.name) + ".csv"));
    ASSERT_NE(sheet, nullptr) << c.file;
    // A line's trailing commas end in empty fields, which leave no cells.
    std::vector<std::string> expected =
        Lines(KrReadFile(KrCorpusDir() + "/text/expected/" + c.expected));
    if (!c.codePage && std::string(c.file).find("utf-16") == std::string::npos) {
      for (std::string& line : expected) {
        while (!line.empty() && line.back() == ',') line.pop_back();
      }
    }
    ASSERT_FALSE(expected.empty()) << c.expected;
    EXPECT_EQ(Rows(sheet), expected) << c.file;
    EXPECT_EQ(Utf8(sheet->getName()), c.name) << c.file;
  }
  if (icu_) {
    xlsSheet* sheet = read(write("cp949.csv", "\xC7\xD1,\xB1\xDB\n"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(Rows(sheet), std::vector<std::string>{"\xED\x95\x9C,\xEA\xB8\x80"});
  }
  // UTF-16: the line's commas stay in its one cell.
  xlsSheet* sheet = read(copyOfCorpus("sample-korean.utf-16le-bom.txt", "k16.csv"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(Utf8(sheet->getPlainTextString(0, 0)).find(','), std::string::npos);
  EXPECT_EQ(sheet->getCell(0, 1), nullptr);
}

TEST_F(CsvReaderTest, EmptyAndMissingFilesGiveOneEmptySheet) {
  xlsSheet* sheet = read(copyOfCorpus("empty.txt", "empty.csv"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getName()), "empty");
  EXPECT_TRUE(Rows(sheet).empty());
  // A file that does not open keeps the new sheet's own name.
  sheet = read(dir_ + "/absent.csv");
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(Utf8(sheet->getName()), "absent");
  EXPECT_TRUE(Rows(sheet).empty());
  EXPECT_EQ(frame_->getDocumentPath(), dir_ + "/absent.csv");
}

TEST_F(CsvReaderTest, SheetNamesComeFromTheFileName) {
  struct Case {
    const char* file;
    const char* name;
    bool codePage;
  } cases[] = {
      {"data.2024.csv", "data.2024", false},
      {"\xED\x95\x9C\xEA\xB8\x80.csv", "\xED\x95\x9C\xEA\xB8\x80", false},  // UTF-8 name
      {"\xC7\xD1\xB1\xDB.csv", "\xED\x95\x9C\xEA\xB8\x80", true},           // code page 949 name
      {"abcdefghijklmnopqrstuvwxyz0123456789.csv", "abcdefghijklmnopqrstuvwxyz01234", false},
  };
  for (const Case& c : cases) {
    if (c.codePage && !icu_) continue;
    xlsSheet* sheet = read(write(c.file, "x\n"));
    ASSERT_NE(sheet, nullptr) << c.file;
    EXPECT_EQ(Utf8(sheet->getName()), c.name) << c.file;
  }
}

// Cell texts stop at 32,767 units without splitting a character; the bytes
// beyond are not kept.
// The engine's time check runs once every 100 lines; a job cancelled in it
// unwinds through the read with the file closed.
int g_timeChecks = 0;
int g_throwAt = -1;
void CountingTimeCheck() {
  if (++g_timeChecks == g_throwAt) throw std::runtime_error("cancelled");
}

TEST_F(CsvReaderTest, LongReadsCheckTheTimeEveryHundredLines) {
  std::string lines;
  for (int i = 0; i < 250; ++i) lines += std::to_string(i) + ",x\n";
  const std::string path = write("timed.csv", lines);
  KrSetContainerTimeCheck(&CountingTimeCheck);
  g_timeChecks = 0;
  g_throwAt = -1;
  xlsSheet* sheet = read(path);
  EXPECT_EQ(g_timeChecks, 2);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(249, 0)), "249");
  g_timeChecks = 0;
  g_throwAt = 1;
  xlsFrame cancelled;
  int32_t status = 0;
  EXPECT_THROW(cancelled.readCsvFile(path.c_str(), &status), std::runtime_error);
  KrSetContainerTimeCheck(nullptr);
}

TEST_F(CsvReaderTest, LongFieldsAreCutToTheLongestCellText) {
  const std::string han = "\xED\x95\x9C";  // one unit in three bytes
  std::string text;
  for (int i = 0; i < 50000; ++i) text += han;  // past the bytes kept
  std::string emoji;                            // two units each
  for (int i = 0; i < 20000; ++i) emoji += "\xF0\x9F\x98\x80";
  xlsSheet* sheet =
      read(write("long.csv", std::string(40000, 'a') + ",\"" + text + "\"," + emoji + "\n"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getPlainTextString(0, 0).length(), 32767);
  const KrString k = sheet->getPlainTextString(0, 1);
  ASSERT_EQ(k.length(), 32767);
  EXPECT_EQ(k.at(32766).unicode(), 0xD55C);
  const KrString e = sheet->getPlainTextString(0, 2);
  EXPECT_EQ(e.length(), 32766);  // the last pair would not fit whole
  EXPECT_EQ(e.at(32765).unicode(), 0xDE00);
}

// Rows past the grid's last row stop the read with the beyond-the-grid
// warning, the rows before kept; fields past the last column likewise.
TEST_F(CsvReaderTest, RowsAndColumnsPastTheGridAreLeftOutWithTheWarning) {
  std::string bytes;
  bytes.reserve(2300000);
  for (int32_t i = 0; i < 2000000; ++i) {
    if (i % 1000 == 0) bytes += std::to_string(i) + ",x";
    bytes += '\n';
  }
  xlsSheet* sheet = read(write("tall.csv", bytes));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(warnings() & xlsxBook::kWarningBeyondGrid, xlsxBook::kWarningBeyondGrid);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 0)), "0");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1048000, 0)), "1048000");
  EXPECT_LE(sheet->getCount(), 1048576);
  EXPECT_EQ(sheet->getRow(1049000), nullptr);

  // A file that ends right at the grid's last row has nothing left out.
  sheet = read(write("exact.csv", std::string(1048575, '\n') + "last\n"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1048575, 0)), "last");
  EXPECT_EQ(warnings() & xlsxBook::kWarningBeyondGrid, 0u);

  std::string wide;
  for (int32_t c = 0; c < 16400; ++c) wide += "v,";
  sheet = read(write("wide.csv", wide + "\nnext\n"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 16383)), "v");
  EXPECT_EQ(Utf8(sheet->getPlainTextString(1, 0)), "next");
  EXPECT_EQ(warnings() & xlsxBook::kWarningBeyondGrid, xlsxBook::kWarningBeyondGrid);
}

// One line of 50 MB: read through with one cut cell kept.
TEST_F(CsvReaderTest, AFiftyMegabyteLineKeepsOneCutCell) {
  const std::string path = dir_ + "/huge.csv";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string chunk(1 << 20, 'z');
    for (int i = 0; i < 50; ++i) out << chunk;
    out << ",end\n";
  }
  xlsSheet* sheet = read(path);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getPlainTextString(0, 0).length(), 32767);
  EXPECT_EQ(Utf8(sheet->getPlainTextString(0, 1)), "end");
}

// Hostile texts read as comma-separated files open with bounded answers:
// NUL bytes are dropped, invalid UTF-8 falls back to the code page and a
// UTF-16 mark inside the text is no mark.
TEST_F(CsvReaderTest, HostileTextsOpenWithClearAnswers) {
  xlsSheet* sheet = read(copyOfCorpus("nul-bytes.txt", "nul-bytes.csv"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getName()), "nul-bytes");
  EXPECT_TRUE(Rows(sheet).empty());

  sheet = read(copyOfCorpus("invalid-utf8.txt", "invalid-utf8.csv"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Utf8(sheet->getName()), "invalid-utf8");
  const std::vector<std::string> rows = Rows(sheet);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].compare(0, 6, "valid "), 0) << rows[0];
  EXPECT_EQ(rows[0].substr(rows[0].size() - 4), " end") << rows[0];
  EXPECT_EQ(sheet->getCell(0, 1), nullptr);

  // UTF-16 cut in the middle of a unit: the half unit is dropped.
  sheet = read(copyOfCorpus("truncated-utf16le.txt", "truncated.csv"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(Rows(sheet).empty());
  EXPECT_EQ(sheet->getCell(0, 1), nullptr);

  // A file of one quote and many commas and line breaks is one cell.
  sheet =
      read(write("open-quote.csv", "\"" + std::string(200000, ',') + std::string(200000, '\n')));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getPlainTextString(0, 0).length(), 32767);
  EXPECT_EQ(sheet->getCount() <= 1, true);
}

// The page open the viewer uses for a .csv file: the frame is made in the
// engine's slot, page 1 is read and the status word says success.
TEST_F(CsvReaderTest, PageOpenReadsTheFileAsAOneSheetWorkbook) {
  const std::string path = write("people.csv", "name,age\r\n\"Kim, Y.\",41\r\n");
  SheetPageRequest request;
  EXPECT_EQ(OpenCsvDocument(nullptr, &request), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 0);
  EXPECT_EQ(GetSheetFrame(), nullptr);
  ASSERT_EQ(OpenCsvDocument(path.c_str(), &request), 1);
  EXPECT_EQ(request.status, 1);
  EXPECT_EQ(request.pageCount, 1);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 16);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  xlsSheet* sheet = frame->getBook()->getSheet(0);
  EXPECT_EQ(Utf8(sheet->getName()), "people");
  EXPECT_EQ(Rows(sheet), (std::vector<std::string>{"name,age", "Kim, Y.,41"}));
  EXPECT_GT(request.widthTwips, 0);
  // The page asked again (as the viewer does) keeps the workbook.
  SheetPageRequest again;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &again), 1);
  EXPECT_EQ(GetSheetFrame(), frame);
  EXPECT_EQ(Utf8(frame->getBook()->getSheet(0)->getPlainTextString(1, 0)), "Kim, Y.");
}

}  // namespace
