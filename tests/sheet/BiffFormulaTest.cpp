// The BIFF formula codec: token streams decoded into formulas, formulas
// encoded back (decode(encode(f)) renders and computes as f in every
// layout, at any base cell), the link tables, the record variant over an
// in-memory record reader, and hostile streams (truncated, random, indexes
// beyond the tables).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/import/XlsRecordReader.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {
std::vector<uint8_t> bytesOf(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

std::string hexOf(const std::vector<uint8_t>& bytes, int32_t n) {
  std::string s;
  char buf[4];
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(bytes.size()); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[static_cast<size_t>(i)]);
    if (!s.empty()) s.push_back(' ');
    s += buf;
  }
  return s;
}

// Record data served from memory, in pieces as a record stream would.
class MemoryRecordReader : public XlsRecordReader {
 public:
  explicit MemoryRecordReader(std::vector<uint8_t> data) : data_(std::move(data)) {}
  int32_t read(uint8_t* buffer, int32_t n) override {
    const int32_t left = static_cast<int32_t>(data_.size()) - at_;
    const int32_t count = n < left ? n : left;
    if (count > 0) std::memcpy(buffer, data_.data() + at_, static_cast<size_t>(count));
    at_ += count > 0 ? count : 0;
    return count > 0 ? count : 0;
  }
  int32_t position() const { return at_; }

 private:
  std::vector<uint8_t> data_;
  int32_t at_ = 0;
};

// Three sheets with numbers in A1:C5 of each, and a workbook name Rate.
class BiffFormulaTest : public ::testing::Test {
 protected:
  BiffFormulaTest() {
    book = new xlsBook(nullptr, false, false);
    book->reset(true);
    book->addSheet(book->getCount());
    book->addSheet(book->getCount());
    const char* names[3] = {"Sheet1", "Sheet2", "Sheet3"};
    for (int32_t s = 0; s < 3; ++s) {
      xlsSheet* sheet = book->getSheet(s);
      sheet->setName(KrString(names[s]));
      sheet->ensureCells(0, 0, 4, 2, xlsCellRecord::kDefaultFormat);
      for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 3; ++c)
          sheet->getOrCreateCell(r, c)->setNumber(100 * s + 10 * r + c + 1);
      }
    }
    manager = static_cast<xlsFormulaManager*>(book->getFormulaContext());
    xlsName* rate = new xlsName(book);
    rate->setName(KrString("Rate"));
    book->addName(rate);
    xlsSheetCellSource source(book, 0);
    rate->compileFormula(&source, 0, 0, "Sheet1!$B$2*2");
  }
  ~BiffFormulaTest() override { delete book; }

  const xlsFormula* compile(const std::string& text, int32_t row, int32_t col) {
    int16_t error = 0;
    const xlsFormula* f = manager->compileFormula(book, 0, row, col, text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
  }
  std::string valueText(const xlsFormula* f, int32_t row, int32_t col) {
    xlsOperand v;
    if (f == nullptr || !manager->evaluate(f, book, 0, row, col, &v)) return "<none>";
    switch (v.type) {
      case xlsOperand::kNumber:
        return numberText(v.number);
      case xlsOperand::kText:
        return "\"" + v.text + "\"";
      case xlsOperand::kBoolean:
        return v.number != 0 ? "TRUE" : "FALSE";
      case xlsOperand::kError:
        return errorText(static_cast<int32_t>(v.number));
      default:
        return "<type " + std::to_string(v.type) + ">";
    }
  }
  // A codec whose link table knows this workbook's sheets.
  std::unique_ptr<xlsBiffFormula> codec(int32_t mode) {
    std::unique_ptr<xlsBiffFormula> c(new xlsBiffFormula(manager, book, mode));
    c->addSupBook(true, 0, std::string(), std::vector<std::string>());
    return c;
  }
  std::string decodeText(xlsBiffFormula* c, const std::string& hex, int32_t row = 0,
                         int32_t col = 0, int32_t flags = xlsBiffFormulaReader::kDecodeAbsolute,
                         int32_t tokenLength = -1) {
    const std::vector<uint8_t> b = bytesOf(hex);
    const xlsFormula* f = c->decode(
        b, 0, tokenLength < 0 ? static_cast<int32_t>(b.size()) : tokenLength, row, col, flags);
    return f == nullptr ? "<null>" : f->toText(row, col);
  }

  xlsBook* book = nullptr;
  xlsFormulaManager* manager = nullptr;
};

TEST_F(BiffFormulaTest, DecodesTheTokensOfEachKind) {
  auto c = codec(2);
  struct Case {
    const char* bytes;
    int32_t row, col;
    const char* text;
  } cases[] = {
      {"1E 05 00", 0, 0, "5"},
      {"1F 00 00 00 00 00 00 F8 3F", 0, 0, "1.5"},
      {"17 03 00 61 22 62", 0, 0, "\"a\"\"b\""},
      {"17 02 01 41 00 42 00", 0, 0, "\"AB\""},
      {"1D 01", 0, 0, "TRUE"},
      {"1C 07", 0, 0, "#DIV/0!"},
      {"1C 99", 0, 0, "#N/A"},
      // ptgRef of B3 with both parts relative, seen from (10, 3).
      {"24 02 00 01 C0", 10, 3, "B3"},
      {"44 00 00 00 00 1E 01 00 03", 0, 0, "$A$1+1"},
      {"25 00 00 02 00 00 C0 01 C0", 0, 0, "A1:B3"},
      {"25 00 00 FF FF 00 00 01 00", 0, 0, "$A:$B"},
      {"1E 01 00 1E 02 00 22 02 04 00", 0, 0, "SUM(1,2)"},
      {"25 00 00 02 00 00 C0 01 C0 19 10 00 00", 0, 0, "SUM(A1:B3)"},
      {"1E 04 00 21 14 00", 0, 0, "SQRT(4)"},
      {"1E 01 00 1E 02 00 03 15 1E 03 00 05", 0, 0, "(1+2)*3"},
      {"19 01 00 00 22 00 4A 00", 0, 0, "NOW()"},
      {"1E 01 00 19 40 00 01 1E 02 00 03", 0, 0, "1+2"},
      {"3A 01 00 00 00 00 C0", 0, 0, "Sheet2!A1"},
      {"3B 02 00 00 00 01 00 00 00 02 00", 0, 0, "Sheet2:Sheet3!$A$1:$C$2"},
      {"23 01 00 00 00", 0, 0, "Rate"},
      {"1E 01 00 13 14", 0, 0, "-1%"},
  };
  // The XTI table: 0 this workbook's first sheet, 1 the second, 2 the second to third.
  c->addExternSheet(0, 0, 0, 0);
  c->addExternSheet(1, 0, 1, 1);
  c->addExternSheet(2, 0, 1, 2);
  for (const Case& k : cases)
    EXPECT_EQ(decodeText(c.get(), k.bytes, k.row, k.col), k.text) << k.bytes;
}

TEST_F(BiffFormulaTest, DecodesJumpsOfIfAndChooseIntoWorkingFormulas) {
  auto c = codec(2);
  // IF(A1>10,"big","small"): the attribute skips to the else value; each value ends in a goto.
  const std::string ifBytes =
      "44 00 00 00 C0 1E 0A 00 0D 19 02 08 00 17 03 00 62 69 67 19 08 0A 00 17 05 00 73 6D 61 6C "
      "6C "
      "19 08 03 00 42 03 01 00";
  const std::vector<uint8_t> b = bytesOf(ifBytes);
  const xlsFormula* f = c->decode(b, 0, static_cast<int32_t>(b.size()), 0, 3, 2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->toText(), "IF(A1>10,\"big\",\"small\")");
  EXPECT_EQ(valueText(f, 0, 3), "\"small\"");  // A1 is 1
  EXPECT_EQ(valueText(f, 4, 3), "\"big\"");    // A5 is 41
  // CHOOSE(2,10,20,30): the index, the choose attribute and its jump table, a goto per choice.
  const std::string chooseBytes =
      "1E 02 00 19 04 03 00 08 00 0E 00 14 00 18 00 1E 0A 00 19 08 0F 00 1E 14 00 19 08 08 00 "
      "1E 1E 00 19 08 01 00 42 04 64 00";
  const xlsFormula* g = c->decode(bytesOf(chooseBytes), 0,
                                  static_cast<int32_t>(bytesOf(chooseBytes).size()), 0, 0, 2);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->toText(), "CHOOSE(2,10,20,30)");
  EXPECT_EQ(valueText(g, 0, 0), "20");
  // An IF whose attribute is missing still computes from all its arguments.
  EXPECT_EQ(decodeText(c.get(), "1D 00 1E 01 00 1E 02 00 42 03 01 00"), "IF(FALSE,1,2)");
}

TEST_F(BiffFormulaTest, ArrayConstantsAndSharedMarkers) {
  auto c = codec(2);
  // ptgArray, its 7 reserved bytes, then the extra data: 2 x 1, number 1 and the string "A".
  const std::string arrayBytes =
      "60 00 00 00 00 00 00 00 01 00 00 01 00 00 00 00 00 00 F0 3F 02 01 00 01 41 00";
  EXPECT_EQ(decodeText(c.get(), arrayBytes, 0, 0, 2, 8), "{1,\"A\"}");
  // A marker alone names the shared formula's anchor.
  const std::vector<uint8_t> marker = bytesOf("01 05 00 02 00");
  EXPECT_EQ(c->decode(marker, 0, 5, 7, 2, 2), nullptr);
  EXPECT_TRUE(c->isShared());
  EXPECT_EQ(c->getSharedRow(), 5);
  EXPECT_EQ(c->getSharedCol(), 2);
  // A shared formula's relative references are offsets: the same bytes read
  // at two cells name the cells one row up.
  const std::string refN = "2C FF FF 00 C0";
  EXPECT_EQ(decodeText(c.get(), refN, 4, 1, 0), "B4");
  EXPECT_EQ(decodeText(c.get(), refN, 9, 2, 0), "C9");
}

TEST_F(BiffFormulaTest, BadStreamsGiveTheFormulaErrorOrNothing) {
  auto c = codec(2);
  struct Case {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"FF", "#FORMULA!"},
      {"1E 01 00 02 00 00 00 00", "#FORMULA!"},  // a data-table token
      {"03", "#FORMULA!"},                       // an operator without operands
      {"1E 01 00 1E 02 00", "#FORMULA!"},        // two values and nothing joining them
      {"1E 05", "#FORMULA!"},                    // a payload past the stream
      {"1F 00 00 00", "#FORMULA!"},
      {"17 09 01 41 00", "#FORMULA!"},     // a string longer than its bytes
      {"22 00 04 00", "<null>"},           // SUM without arguments
      {"21 FF 7F", "<null>"},              // no such function
      {"1E 01 00 22 01 04 80", "<null>"},  // a command, not a worksheet function
      // A ptgNameX the tables do not hold names nothing (#NAME?); a
      // ptgRef3d index beyond the table reads the first sheet.
      {"39 09 00 01 00 00 00", "#NAME?"},
      {"3A 09 00 00 00 00 C0", "Sheet1!A1"},
      {"23 40 00 00 00", "#NAME?"},              // a defined name the workbook lacks
      {"20 00 00 00 00 00 00 00", "#FORMULA!"},  // an array without its data
  };
  for (const Case& k : cases) EXPECT_EQ(decodeText(c.get(), k.bytes), k.text) << k.bytes;
  // A hostile array size is refused before anything is allocated.
  EXPECT_EQ(decodeText(c.get(), "60 00 00 00 00 00 00 00 FF FF FF 01", 0, 0, 2, 8), "#FORMULA!");
}

TEST_F(BiffFormulaTest, EncodesConstantsAttributesAndRangeErrors) {
  struct Case {
    int32_t mode;
    const char* text;
    const char* bytes;
  } cases[] = {
      {2, "5", "1E 05 00"},
      {2, "5.5", "1F 00 00 00 00 00 00 16 40"},
      {2, "70000", "1F 00 00 00 00 00 17 F1 40"},
      {2, "#N/A", "1C 2A"},
      {2, "NOW()", "19 01 00 00 41 4A 00"},
      {3, "NOW()", "41 4A 00"},
      {2, "SQRT(4)", "1E 04 00 41 14 00"},
      {2, "A1", "44 00 00 00 C0"},
      {1, "A1", "44 00 C0 00"},
      {2, "Sheet2!$B$3", "5A 00 00 02 00 01 00"},
      {1, "Sheet2!$B$3", "5A FE FF 00 00 00 00 00 00 01 00 01 00 01 00 02 00 01"},
      {2, "IF(A1,5)", "44 00 00 00 C0 19 02 07 00 1E 05 00 19 08 03 00 42 02 01 00"},
  };
  for (const Case& k : cases) {
    auto c = codec(k.mode);
    const xlsFormula* f = compile(k.text, 0, 0);
    ASSERT_NE(f, nullptr) << k.text;
    EXPECT_EQ(c->encode(f, 0, 0, xlsFormulaStream::kFlagAbsolute, 0), 0) << k.text;
    EXPECT_EQ(hexOf(*c->getBytes(), c->getTotalSize()), k.bytes) << k.text;
  }
  // A row beyond BIFF5's 16,384: written as the error reference, and said so.
  auto c1 = codec(1);
  EXPECT_EQ(c1->encode(compile("A20001", 0, 0), 0, 0, xlsFormulaStream::kFlagAbsolute, 0), 0);
  EXPECT_TRUE(c1->hasRangeError());
  EXPECT_EQ(c1->getBytes()->at(0), 0x4A);
  // A function the target format lacks: the whole formula is #N/A.
  auto c2 = codec(2);
  EXPECT_EQ(c2->encode(compile("1+AVERAGEA(A1:A3)", 0, 0), 0, 0, 2, 16), 2);
  EXPECT_EQ(hexOf(*c2->getBytes(), c2->getTotalSize()), "1C 2A");
  EXPECT_EQ(c2->encode(compile("AVERAGEA(A1:A3)", 0, 0), 0, 0, 2, 0x1000), 1);
  // More arguments than the format's 30: #N/A as well.
  std::string many = "SUM(1";
  for (int32_t i = 2; i <= 31; ++i) many += "," + std::to_string(i);
  EXPECT_EQ(c2->encode(compile(many + ")", 0, 0), 0, 0, 2, 0), 2);
  EXPECT_EQ(hexOf(*c2->getBytes(), c2->getTotalSize()), "1C 2A");
  // A dropped IF leaves no jump pending for the next formula.
  EXPECT_EQ(c2->encode(compile("IF(A1,AVERAGEA(B1:B2),1)", 0, 0), 0, 0, 2, 16), 2);
  EXPECT_EQ(c2->encode(compile("IF(A1,5)", 0, 0), 0, 0, 2, 0), 0);
  EXPECT_EQ(hexOf(*c2->getBytes(), c2->getTotalSize()),
            "44 00 00 00 C0 19 02 07 00 1E 05 00 19 08 03 00 42 02 01 00");
  // An array constant's data follows the tokens.
  EXPECT_EQ(c2->encode(compile("SUM({1,2;3,4})", 0, 0), 0, 0, 2, 0), 0);
  EXPECT_EQ(c2->getTotalSize() - c2->getTokenSize(), 3 + 4 * 9);
  EXPECT_EQ(c2->encode(compile("SUM(1,2)", 0, 0), 0, 0, 2, 0), 0);
  EXPECT_EQ(c2->getTotalSize(), c2->getTokenSize());
}

// Edge cases of the reference, area and call tokens through the flat
// chain: class variants of the base codes, parentheses kept, rows past the
// BIFF8 grid written as the error forms (and said so), whole columns, 3-D
// spans, and calls by name written as function index 255.
TEST_F(BiffFormulaTest, TokenEdgeCasesEncodeAsTheFormatWants) {
  struct Case {
    const char* text;
    const char* bytes;
    bool rangeError;
  } cases[] = {
      // Past row 65,536: the error forms of each token, in its class.
      {"A70000", "4A 6F 11 00 C0", true},
      {"SUM(A1:B70000)", "2B 00 00 6F 11 00 C0 01 C0 19 10 00 00", true},
      {"Sheet2!A70000", "5C 00 00 6F 11 00 C0", true},
      {"SUM(Sheet2:Sheet3!A1:B70000)", "3D 00 00 00 00 6F 11 00 C0 01 C0 19 10 00 00", true},
      {"A65536", "44 FF FF 00 C0", false},  // the last row still fits
      // Class variants: a reference argument, a value argument.
      {"SUM(A1)", "24 00 00 00 C0 19 10 00 00", false},
      {"ABS(A1)", "44 00 00 00 C0 41 18 00", false},
      {"INDEX(A1:B2,1,1)", "25 00 00 01 00 00 C0 01 C0 1E 01 00 1E 01 00 42 03 1D 00", false},
      // Each parenthesis its own token.
      {"((1))", "1E 01 00 15 15", false},
      // Whole columns span the format's rows; a 3-D span names its sheets.
      {"SUM(A:A)", "25 00 00 FF FF 00 40 00 40 19 10 00 00", false},
      {"SUM(Sheet2:Sheet3!B2:C3)", "3B 00 00 01 00 02 00 01 C0 02 C0 19 10 00 00", false},
  };
  for (const Case& k : cases) {
    auto c = codec(2);
    const xlsFormula* f = compile(k.text, 0, 0);
    ASSERT_NE(f, nullptr) << k.text;
    EXPECT_EQ(c->encode(f, 0, 0, xlsFormulaStream::kFlagAbsolute, 0), 0) << k.text;
    EXPECT_EQ(hexOf(*c->getBytes(), c->getTotalSize()), k.bytes) << k.text;
    EXPECT_EQ(c->hasRangeError(), k.rangeError) << k.text;
  }
}

// decode(encode(f)) renders and computes as f: every layout, absolute cell
// formulas and shared formulas written relative to a base of their own.
TEST_F(BiffFormulaTest, RoundTripsRenderAndComputeAlike) {
  const char* texts[] = {
      "1+2*3",
      "A1+$B$2-C$3*$A4",
      "SUM(A1:B3)",
      "SUM(A1,B2,3)",
      "IF(A1>0,\"pos\",\"neg\")",
      "IF(A1,5)",
      "IF(IF(A1>5,B1,0),1,2)",
      "CHOOSE(2,A1,B1,C1)",
      "Sheet2!A1+SUM(Sheet2:Sheet3!B2:C3)",
      "SUM({1,2;3,4})",
      "-A1%",
      "(1+2)*3",
      "SUM(A:A)",
      "SUM(2:3)",
      "\"a\"&\"\"\"b\"",
      "TRUE",
      "#DIV/0!",
      "SUM(A1:B3 B2:C4)",
      "SUM((A1,C1))",
      "ROUND(PI(),2)",
      "Rate*2",
      "MOD(17,5)+ABS(-2)",
      "SUM(A1,,3)",
  };
  struct Where {
    int32_t mode, flags, row, col;
  } places[] = {{2, 2, 0, 0}, {2, 2, 3, 2}, {1, 2, 2, 1}, {3, 2, 4, 2},
                {2, 0, 3, 1}, {1, 0, 2, 2}, {3, 0, 1, 1}};
  for (const Where& w : places) {
    auto c = codec(w.mode);
    for (const char* text : texts) {
      const xlsFormula* f = compile(text, w.row, w.col);
      ASSERT_NE(f, nullptr) << text;
      ASSERT_EQ(c->encode(f, w.row, w.col, w.flags, 0), 0) << text;
      const std::vector<uint8_t> b(c->getBytes()->begin(),
                                   c->getBytes()->begin() + c->getTotalSize());
      const xlsFormula* g = c->decode(b, 0, c->getTokenSize(), w.row, w.col, w.flags);
      ASSERT_NE(g, nullptr) << text << " mode " << w.mode << " flags " << w.flags;
      EXPECT_EQ(g->toText(w.row, w.col), f->toText(w.row, w.col))
          << text << " mode " << w.mode << " flags " << w.flags << " "
          << hexOf(b, static_cast<int32_t>(b.size()));
      EXPECT_EQ(valueText(g, w.row, w.col), valueText(f, w.row, w.col)) << text;
      // A shared formula is computed at its other cells too.
      EXPECT_EQ(valueText(g, w.row + 1, w.col), valueText(f, w.row + 1, w.col)) << text;
    }
  }
}

// The optimizing manager's typed and fused tokens write the very bytes of
// the generic chain, and the generic decoder reads them back into the same
// tokens and text.
TEST_F(BiffFormulaTest, TypedTokensWriteTheBytesOfTheGenericChain) {
  const char* texts[] = {
      "A1+B2",           "A1-$B$2*C3/$A$4", "-C3+-$B1",     "SQRT(B2)+NORMSDIST(C1)",
      "SQRT($B$2)",      "A1/(B1)",         "2^A1%&\"a\"\"b\"", "IF(A1>1,TRUE,#N/A)-B1",
      "ABS(-A2)*EXP(0)", "LN(B3)+SIGN(A1)", "A1=B1",
  };
  struct Where {
    int32_t mode, flags, row, col;
  } places[] = {{2, 2, 0, 0}, {2, 0, 3, 1}, {1, 0, 2, 2}, {3, 2, 4, 2}};
  for (const Where& w : places) {
    auto c = codec(w.mode);
    for (const char* text : texts) {
      const xlsFormula* f = compile(text, w.row, w.col);
      ASSERT_NE(f, nullptr) << text;
      ASSERT_EQ(f->typed.size(), f->tokens.size()) << text;  // typed tokens are laid over it
      xlsFormula plain(*f);
      plain.typed.clear();
      ASSERT_EQ(c->encode(&plain, w.row, w.col, w.flags, 0), 0) << text;
      const std::vector<uint8_t> generic(c->getBytes()->begin(),
                                         c->getBytes()->begin() + c->getTotalSize());
      ASSERT_EQ(c->encode(f, w.row, w.col, w.flags, 0), 0) << text;
      const std::vector<uint8_t> b(c->getBytes()->begin(),
                                   c->getBytes()->begin() + c->getTotalSize());
      EXPECT_EQ(hexOf(b, static_cast<int32_t>(b.size())),
                hexOf(generic, static_cast<int32_t>(generic.size())))
          << text << " mode " << w.mode;
      const xlsFormula* g = c->decode(b, 0, c->getTokenSize(), w.row, w.col, w.flags);
      ASSERT_NE(g, nullptr) << text;
      EXPECT_EQ(g->toText(w.row, w.col), f->toText(w.row, w.col)) << text;
      ASSERT_EQ(g->tokens.size(), plain.tokens.size()) << text;
      for (size_t i = 0; i < plain.tokens.size(); ++i) {
        const xlsToken &x = g->tokens[i], &y = plain.tokens[i];
        EXPECT_TRUE(x.code == y.code && x.row1 == y.row1 && x.col1 == y.col1 &&
                    x.relFlags == y.relFlags && x.function == y.function &&
                    x.argCount == y.argCount && x.number == y.number && x.text == y.text)
            << text << " token " << i;
      }
      EXPECT_EQ(valueText(g, w.row, w.col), valueText(&plain, w.row, w.col)) << text;
      EXPECT_EQ(valueText(f, w.row + 1, w.col), valueText(&plain, w.row + 1, w.col)) << text;
    }
  }
}

TEST_F(BiffFormulaTest, TruncatedAndRandomStreamsStayInsideTheirBytes) {
  auto c = codec(2);
  c->addExternSheet(0, 0, 1, 2);
  const char* texts[] = {"IF(A1>0,SUM(A1:B3),\"x\")", "CHOOSE(2,A1,{1,\"ab\";TRUE,#N/A})",
                         "Sheet2:Sheet3!A1*Rate"};
  for (const char* text : texts) {
    ASSERT_EQ(c->encode(compile(text, 0, 0), 0, 0, 2, 0), 0);
    const std::vector<uint8_t> full(c->getBytes()->begin(),
                                    c->getBytes()->begin() + c->getTotalSize());
    const int32_t tokens = c->getTokenSize();
    for (int32_t n = 0; n < static_cast<int32_t>(full.size()); ++n) {
      // Cut within the tokens, or within the array data after them.
      const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
      const xlsFormula* f = c->decode(cut, 0, n < tokens ? n : tokens, 0, 0, 2);
      if (f != nullptr) {
        EXPECT_FALSE(f->tokens.empty());
        valueText(f, 0, 0);
      }
    }
  }
  std::mt19937 random(1234);
  for (int32_t round = 0; round < 3000; ++round) {
    std::vector<uint8_t> b(1 + random() % 40);
    for (uint8_t& v : b) v = static_cast<uint8_t>(random());
    for (int32_t mode = 1; mode <= 3; ++mode) {
      auto m = codec(mode);
      const xlsFormula* f = m->decode(b, 0, static_cast<int32_t>(b.size() - random() % 2), 1, 1,
                                      static_cast<int32_t>(random() % 8));
      if (f != nullptr) {
        f->toText();
        valueText(f, 1, 1);
      }
    }
  }
}

TEST_F(BiffFormulaTest, RecordVariantReadsTheSameBytes) {
  auto c = codec(2);
  // The first token byte pushed back by the reader; the array data read from
  // the record as the decoder reaches it.
  MemoryRecordReader reader(
      bytesOf("00 00 00 00 00 00 00 1E 02 00 22 02 04 00 01 00 00 01 00 00 00 00 00 00 F0 3F 02 01 "
              "00 01 41 "
              "00 EE"));
  reader.pushBack(0x60);
  const xlsFormula* f = c->decodeRecord(15, 0, 0, 2, &reader);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->toText(), "SUM({1,\"A\"},2)");
  EXPECT_EQ(reader.position(), 32);  // the byte after the formula is left to its reader
  // A leading marker whose second byte is not 1 keeps both bytes in the stream.
  MemoryRecordReader marker(bytesOf("01 07 00 03 00"));
  EXPECT_EQ(c->decodeRecord(5, 0, 0, 2, &marker), nullptr);
  EXPECT_TRUE(c->isShared());
  EXPECT_EQ(c->getSharedRow(), 7);
  EXPECT_EQ(c->getSharedCol(), 3);
  // A record shorter than the formula's length: the #FORMULA! constant.
  MemoryRecordReader shortRecord(bytesOf("1F 00 00"));
  const xlsFormula* g = c->decodeRecord(9, 0, 0, 2, &shortRecord);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->toText(), "#FORMULA!");
  // The base reader of the workbook stream reads nothing.
  XlsRecordReader none;
  EXPECT_EQ(c->decodeRecord(3, 0, 0, 2, &none)->toText(), "#FORMULA!");
}

TEST_F(BiffFormulaTest, LinkTablesOfBooksSheetsNamesAndCachedValues) {
  xlsBiffFormula c(manager, book, 2);
  c.addSupBook(true, 0, std::string(), {});
  c.addSupBook(false, 0, "other.xls", {"Jan", "Feb", "Mar"});
  c.addExternName("Total", 0, nullptr);
  // The same book again, its sheets listed in another order.
  c.addSupBook(false, 0, "OTHER.XLS", {"Mar", "Jan"});
  c.addExternSheet(0, 0, 0, 0);
  c.addExternSheet(1, 2, 0, 0);    // Mar of the second entry: the first entry's sheet 2
  c.addExternSheet(2, 0, -2, -2);  // a workbook-level span
  c.addExternSheet(3, 9, 0, 0);    // no such book: nothing recorded
  c.addExternSheet(4, 1, 0, 0);
  ASSERT_EQ(c.getSupBooks().size(), 3u);
  EXPECT_EQ(c.getSupBooks()[2].entry, 1);
  EXPECT_EQ(c.getExternSheets()[1].first, 2);
  EXPECT_EQ(c.getExternSheets()[2].first, -2);
  EXPECT_EQ(c.getExternSheets()[2].last, -2);
  EXPECT_EQ(c.getExternSheets()[3].book, -1);
  EXPECT_EQ(decodeText(&c, "3A 01 00 00 00 00 C0"), "[OTHER.XLS]Mar!A1");
  EXPECT_EQ(decodeText(&c, "39 04 00 01 00 00 00"), "other.xls!Total");
  EXPECT_EQ(decodeText(&c, "3A 02 00 00 00 00 C0"), "#REF!");  // no sheet to name
  EXPECT_EQ(decodeText(&c, "39 00 00 01 00 00 00"), "Rate");
  EXPECT_EQ(decodeText(&c, "39 00 00 07 00 00 00"), "#NAME?");  // no name 7

  // The manager keeps one link for the book listed twice, with its sheets
  // and the spans of its XTI entries (Mar through the second listing, Jan).
  ASSERT_EQ(manager->getLinkCount(), 1);
  xlsSupBook* link = manager->getLink(0);
  EXPECT_EQ(link->getName(), "other.xls");
  EXPECT_EQ(link->getSheetCount(), 3);
  EXPECT_EQ(link->getReferrer(0), book);
  EXPECT_EQ(c.getSupBooks()[2].link, link);
  ASSERT_EQ(manager->getSheetSpanCount(), 2);
  EXPECT_EQ(manager->getSheetSpan(0)->getFirstSheet(), 2);
  EXPECT_EQ(manager->getSheetSpan(1)->getFirstSheet(), 0);

  // CRN: columns 2..4 of row 7; a record shorter than its count; columns backwards.
  c.setCachedSheet(3, 1);
  MemoryRecordReader crn(
      bytesOf("04 02 07 00 01 00 00 00 00 00 00 F0 3F 04 01 00 00 00 00 00 00 00 "
              "02 02 00 00 68 69"));
  c.readCachedValues(&crn);
  MemoryRecordReader cut(bytesOf("05 02 08 00 01 00 00 00 00 00 00 00 40 10"));
  c.readCachedValues(&cut);
  MemoryRecordReader backwards(bytesOf("01 03 09 00 01"));
  c.readCachedValues(&backwards);
  const std::vector<xlsBiffSupBook::CachedRow>& cached = c.getSupBooks()[2].cached;
  ASSERT_EQ(cached.size(), 2u);
  EXPECT_EQ(cached[0].sheet, 1);
  EXPECT_EQ(cached[0].row, 7);
  EXPECT_EQ(cached[0].firstCol, 2);
  EXPECT_EQ(cached[0].lastCol, 4);
  ASSERT_EQ(cached[0].values.size(), 3u);
  EXPECT_EQ(cached[0].values[0].number, 1);
  EXPECT_EQ(cached[0].values[1].type, xlsOperand::kBoolean);
  EXPECT_EQ(cached[0].values[2].text, "hi");
  EXPECT_EQ(cached[1].values.size(), 1u);
  // The manager's link keeps them under its own number of the sheet (Jan is
  // its first), and formulas read them while the workbook is closed.
  xlsOperand value;
  ASSERT_TRUE(link->findCachedValue(0, 7, 2, &value));
  EXPECT_EQ(value.number, 1);
  ASSERT_TRUE(link->findCachedValue(0, 7, 4, &value));
  EXPECT_EQ(value.text, "hi");
  EXPECT_FALSE(link->findCachedValue(2, 7, 2, &value));
  const std::vector<uint8_t> ref = bytesOf("3A 04 00 07 00 02 C0");
  const xlsFormula* read = c.decode(ref, 0, static_cast<int32_t>(ref.size()), 0, 0,
                                    xlsBiffFormulaReader::kDecodeAbsolute);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->toText(), "[other.xls]Jan!C8");
  EXPECT_EQ(valueText(read, 0, 0), "1");
  const std::vector<uint8_t> missing = bytesOf("3A 04 00 07 00 09 C0");
  EXPECT_EQ(valueText(c.decode(missing, 0, static_cast<int32_t>(missing.size()), 0, 0,
                               xlsBiffFormulaReader::kDecodeAbsolute),
                      0, 0),
            "0");  // a cell the cached sheet leaves out

  // The name block: a count of 0 reads nothing after it; then two formulas.
  MemoryRecordReader empty(bytesOf("00 00 00 00 1E"));
  c.readNameFormulas(&empty);
  EXPECT_EQ(empty.position(), 4);
  EXPECT_EQ(c.getNameFormula(0), nullptr);
  MemoryRecordReader block(bytesOf("02 00 00 00 03 00 03 00 1E 09 00 05 00 05 00 2C 01 00 00 C0"));
  c.readNameFormulas(&block);
  ASSERT_NE(c.getNameFormula(0), nullptr);
  EXPECT_EQ(c.getNameFormula(0)->toText(), "9");
  ASSERT_NE(c.getNameFormula(1), nullptr);
  EXPECT_EQ(c.getNameFormula(1)->toText(4, 0), "A6");
  EXPECT_EQ(c.getNameFormula(2), nullptr);
  EXPECT_EQ(c.getNameFormula(-1), nullptr);
}

TEST_F(BiffFormulaTest, TheManagerMakesCodecsForEachLayout) {
  EXPECT_EQ(manager->createBiffFormulaReader(book, 0), nullptr);
  EXPECT_EQ(manager->createBiffFormulaWriter(book, 4), nullptr);
  std::unique_ptr<xlsBiffFormulaWriter> writer = manager->createBiffFormulaWriter(book, 2);
  ASSERT_NE(writer, nullptr);
  const xlsFormula* f = compile("SUM(A1:B2)*2", 0, 0);
  ASSERT_EQ(writer->encode(f, 0, 0, 2, 0), 0);
  std::unique_ptr<xlsBiffFormulaReader> reader = manager->createBiffFormulaReader(book, 2);
  ASSERT_NE(reader, nullptr);
  const std::vector<uint8_t> b(writer->getBytes()->begin(),
                               writer->getBytes()->begin() + writer->getTotalSize());
  // The decoded formula is the manager's: equal to the one encoded, so the same object.
  EXPECT_EQ(reader->decode(b, 0, writer->getTokenSize(), 0, 0, 2), f);
}

TEST_F(BiffFormulaTest, Biff5ExternSheetsAndSheetTokens) {
  xlsBiffFormula c(manager, book, 1);
  xlsBiff5ExternSheet own;
  own.kind = 2;
  c.addBiff5ExternSheet(1, 1, own);
  xlsBiff5ExternSheet other;
  other.kind = 1;
  other.fileName = "ext.xls";
  other.sheetName = "Data";
  c.addBiff5ExternSheet(1, 0, other);
  c.addExternName("Price", 0, nullptr);
  ASSERT_EQ(c.getBiff5ExternSheets().size(), 2u);
  EXPECT_EQ(c.getBiff5ExternSheets()[1].nameIndices.size(), 1u);
  int32_t bookIndex = 0, s1 = 0, s2 = 0;
  EXPECT_TRUE(c.sheetRangeBiff5(-1, 2, 0, &bookIndex, &s1, &s2));
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 2);
  EXPECT_FALSE(c.sheetRangeBiff5(5, 0, 5, &bookIndex, &s1, &s2));
  EXPECT_FALSE(c.sheetRangeBiff5(1, 0, 9, &bookIndex, &s1, &s2));  // the last entry is missing
  // A 3-D reference of this workbook (negative index): Sheet2:Sheet3!A1.
  EXPECT_EQ(decodeText(&c, "3A FE FF 00 00 00 00 00 00 00 00 01 00 02 00 00 00 00"),
            "Sheet2:Sheet3!$A$1");
  // An index with no entry: the reference is dropped, the token after it read.
  EXPECT_EQ(decodeText(&c, "3A 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 07 00"), "7");
  // A name of the external sheet through its sheet token.
  EXPECT_EQ(decodeText(&c,
                       "1A 00 00 00 00 00 00 02 00 00 00 23 01 00 00 00 00 00 00 00 00 00 00 00 "
                       "00 00 1B 00 00 00 00"),
            "ext.xls!Price");
  // A new sheet list empties the table.
  c.addBiff5ExternSheet(2, 0, own);
  EXPECT_EQ(c.getBiff5ExternSheets().size(), 1u);
}
}  // namespace

// Calls by name are written as function index 255 after their name (an
// add-in's external name) and read back as the same call, in each layout.
TEST_F(BiffFormulaTest, CallsByNameSurviveARoundTrip) {
  const char* texts[] = {
      "MYADDIN(1,2)",
      "MYADDIN()",
      "1+MYADDIN(A1)*2",
      "SUM(A1,MYADDIN(2,B2:C3))",
      "MYADDIN(OTHERADDIN(A1),MYADDIN(3))",
      "IF(A1>0,MYADDIN(1),OTHERADDIN(2))",
      "CHOOSE(2,MYADDIN(1),A1)",
      "-MYADDIN(Sheet2!A1)%",
  };
  for (int32_t mode : {1, 2, 3}) {
    auto c = codec(mode);
    for (const char* text : texts) {
      const xlsFormula* f = compile(text, 1, 1);
      ASSERT_NE(f, nullptr) << text;
      ASSERT_EQ(c->encode(f, 1, 1, 2, 0), 0) << text << " mode " << mode;
      const std::vector<uint8_t> b(c->getBytes()->begin(), c->getBytes()->begin() + c->getTotalSize());
      const xlsFormula* g = c->decode(b, 0, c->getTokenSize(), 1, 1, 2);
      ASSERT_NE(g, nullptr) << text;
      EXPECT_EQ(g->toText(1, 1), f->toText(1, 1)) << text << " mode " << mode << " " << hexOf(b, static_cast<int32_t>(b.size()));
    }
    // One add-in link whatever the number of calls, its names listed once.
    int32_t addIns = 0;
    for (const xlsBiffSupBook& sb : c->getSupBooks()) {
      if (sb.kind != 1) continue;
      ++addIns;
      ASSERT_EQ(sb.names.size(), 2u);
      EXPECT_EQ(sb.names[0].name, "MYADDIN");
      EXPECT_EQ(sb.names[1].name, "OTHERADDIN");
    }
    EXPECT_EQ(addIns, 1);
  }
  // The bytes: the name token first, then the arguments, then the call
  // counting the name among them.
  auto c = codec(2);
  ASSERT_EQ(c->encode(compile("MYADDIN(7)", 0, 0), 0, 0, 2, 0), 0);
  EXPECT_EQ(hexOf(*c->getBytes(), c->getTotalSize()), "39 00 00 01 00 00 00 1E 07 00 42 02 FF 00");
  // A call through a name the workbook defines is written back through it.
  const std::vector<uint8_t> viaName = bytesOf("23 01 00 00 00 1E 07 00 42 02 FF 00");
  const xlsFormula* g = c->decode(viaName, 0, static_cast<int32_t>(viaName.size()), 0, 0, 2);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(c->encode(g, 0, 0, 2, 0), 0);
  EXPECT_EQ(hexOf(*c->getBytes(), c->getTotalSize()), "23 01 00 00 00 1E 07 00 42 02 FF 00");
  // BIFF5: the add-in EXTERNSHEET entry (1), its first name, 24 bytes in all.
  auto old = codec(1);
  ASSERT_EQ(old->encode(compile("MYADDIN(7)", 0, 0), 0, 0, 2, 0), 0);
  EXPECT_EQ(hexOf(*old->getBytes(), old->getTotalSize()),
            "39 01 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 07 00 42 02 FF 00");
  ASSERT_EQ(old->getBiff5ExternSheets().size(), 1u);
  EXPECT_EQ(old->getBiff5ExternSheets()[0].kind, 0x3A);
}

// A call by name always carries the value class, whatever class the place
// it stands in asks for (an array argument, a reference argument).
TEST_F(BiffFormulaTest, CallsByNameKeepTheValueClassInEveryPlace) {
  const char* texts[] = {
      "MYADDIN(1)",
      "SUMPRODUCT(MYADDIN(1))",
      "MMULT(MYADDIN(1),A1)",
      "TRANSPOSE(MYADDIN(1))",
      "ROWS(MYADDIN(1))",
      "SUM(MYADDIN(1),2)",
  };
  for (const char* text : texts) {
    auto c = codec(2);
    const xlsFormula* f = compile(text, 0, 0);
    ASSERT_NE(f, nullptr) << text;
    ASSERT_EQ(c->encode(f, 0, 0, 2, 0), 0) << text;
    const std::string hex = hexOf(*c->getBytes(), c->getTotalSize());
    // The call of one argument counts its name too: count 2, index 255.
    const size_t at = hex.find(" 02 FF 00");
    ASSERT_NE(at, std::string::npos) << text << ": " << hex;
    ASSERT_GE(at, 2u) << text;
    EXPECT_EQ(hex.substr(at - 2, 2), "42") << text << ": " << hex;
  }
}
