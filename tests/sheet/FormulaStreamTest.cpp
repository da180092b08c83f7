// The byte form of formulas: reference fields in the three layouts, strings,
// array constants, jump fixups and reads that stay inside the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sheet/formula/biff/xlsFormulaStream.h"
#include "sheet/formula/xlsOperand.h"

namespace {
std::string hex(const std::vector<uint8_t>& bytes, int32_t from, int32_t to) {
  std::string s;
  char buf[4];
  for (int32_t i = from; i < to && i < static_cast<int32_t>(bytes.size()); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[static_cast<size_t>(i)]);
    if (!s.empty()) s.push_back(' ');
    s += buf;
  }
  return s;
}

TEST(FormulaStream, ReferenceFieldsInEachLayout) {
  xlsFormulaStream biff8;
  biff8.setMode(2, false);
  biff8.flags = xlsFormulaStream::kFlagAbsolute;
  biff8.writeArea(0, 0, 1, 1, true, true, true, true, -1, 0x2B);
  EXPECT_EQ(hex(*biff8.bytes(), 0, biff8.cursor), "00 00 01 00 00 C0 01 C0");

  xlsFormulaStream biff5;
  biff5.setMode(1, false);
  biff5.flags = xlsFormulaStream::kFlagAbsolute;
  biff5.writeRef(5, 3, false, false, -1, 0x2A);
  EXPECT_EQ(hex(*biff5.bytes(), 0, biff5.cursor), "05 00 03");

  xlsFormulaStream wide;
  wide.setMode(3, true);
  wide.writeRef(70000, 2, true, false, -1, 0x2A);
  EXPECT_EQ(hex(*wide.bytes(), 0, wide.cursor), "70 11 01 80 02 00");
  wide.cursor = 0;
  EXPECT_EQ(wide.readRef(0, false, false), 6);
  EXPECT_EQ(wide.row1, 70000);
  EXPECT_EQ(wide.row1Rel, 1);
  EXPECT_EQ(wide.col1, 2);
  EXPECT_EQ(wide.col1Rel, 0);
}

TEST(FormulaStream, ReferencesOutsideTheGridBecomeErrorTokens) {
  for (bool big : {false, true}) {
    xlsFormulaStream s;
    s.setMode(2, big);
    s.flags = xlsFormulaStream::kFlagAbsolute;
    s.baseRow = 69990;
    s.ensureCapacity(8);
    s.writeByte(0x24);
    s.writeRef(10, 0, true, false, -1, 0x2A);
    // The position 70000 lies past the format's rows in either grid: an
    // error reference, never the cell 4464 rows down.
    EXPECT_EQ((*s.bytes())[0], 0x2A) << big;
    EXPECT_EQ(s.errorFlag, 1) << big;
  }
  // A position before the first row wraps round the engine's grid, which
  // the small one's format holds.
  xlsFormulaStream s;
  s.setMode(2, false);
  s.flags = xlsFormulaStream::kFlagAbsolute;
  s.baseRow = 0;
  s.ensureCapacity(8);
  s.writeByte(0x24);
  s.writeRef(-1, 0, true, false, -1, 0x2A);
  EXPECT_EQ((*s.bytes())[0], 0x24);
  EXPECT_EQ(s.errorFlag, 0);
  EXPECT_EQ(s.peekUInt16(-4), 0xFFFF);
}

TEST(FormulaStream, RelativeFormReadsBackAtAnyBase) {
  // A ptgRefN row field 0xFFFE at base row 10: offset -2, kept modulo the grid.
  std::vector<uint8_t> bytes = {0xFE, 0xFF, 0x00, 0xC0};
  xlsFormulaStream r(&bytes);
  r.setMode(2, false);
  r.baseRow = 10;
  EXPECT_EQ(r.readRef(0, false, true), 4);
  EXPECT_EQ(r.row1, 65534);
  // Written in relative mode at a non-zero base and read back there.
  for (int32_t base : {0, 7, 300}) {
    xlsFormulaStream w;
    w.setMode(2, false);
    w.baseRow = base;
    w.baseCol = 3;
    w.writeArea(-2 & 0xFFFF, 1, 4, 0, true, true, true, false, -1, 0x2B);
    w.cursor = 0;
    EXPECT_EQ(w.readRef(0, true, true), 8);
    EXPECT_EQ(w.row1, 65534) << base;
    EXPECT_EQ(w.col1, 1) << base;
    EXPECT_EQ(w.row2, 4) << base;
    EXPECT_EQ(w.col2, 0) << base;
    EXPECT_EQ(w.col2Rel, 0) << base;
  }
}

TEST(FormulaStream, StringsArraysAndJumps) {
  std::vector<uint16_t> units(300, 'x');
  xlsFormulaStream s;
  s.setMode(2, true);
  ASSERT_TRUE(s.writeString(units.data(), 300, true));
  EXPECT_EQ(hex(*s.bytes(), 0, 3), "2C 01 01");
  EXPECT_EQ(s.cursor, 603);
  // A one-byte length cannot hold 300 units: refused, nothing written.
  EXPECT_FALSE(s.writeString(units.data(), 300, false));
  EXPECT_EQ(s.cursor, 603);

  xlsFormulaStream a;
  a.setMode(2, true);
  std::vector<xlsOperand> items(4);
  items[0].setNumber(1.5);
  items[1].setText("ab");
  items[2].setBool(true);
  items[3].setError(2);
  a.writeArrayConstant(items, 2, 2);
  ASSERT_NE(a.extra(), nullptr);
  const std::vector<uint8_t>& x = *a.extra()->bytes();
  EXPECT_EQ(hex(x, 0, 3), "01 01 00");                      // columns - 1, rows - 1
  EXPECT_EQ(hex(x, 3, 12), "01 00 00 00 00 00 00 F8 3F");   // 1.5
  EXPECT_EQ(hex(x, 12, 19), "02 02 00 01 61 00 62");        // "ab", 16-bit length
  EXPECT_EQ(hex(x, 20, 29), "04 01 00 00 00 00 00 00 00");  // TRUE
  EXPECT_EQ(hex(x, 29, 31), "10 07");                       // #DIV/0!

  // A skip filled in when its target token is reached.
  xlsFormulaStream j;
  j.setMode(2, true);
  j.ensureCapacity(16);
  j.writeByte(0x19);
  j.writeByte(0x02);
  j.addJumpFixup(5, 0);
  j.writeZeros(4);
  j.resolveJumpFixups(4);  // another token: nothing yet
  EXPECT_EQ(j.peekUInt16(-6), 0);
  j.resolveJumpFixups(5);
  EXPECT_EQ(j.peekUInt16(-6), 4);
}

TEST(FormulaStream, ReadsStopAtTheEndOfTheBytes) {
  std::vector<uint8_t> bytes = {0x24, 0x01};
  xlsFormulaStream s(&bytes);
  s.setMode(2, false);
  EXPECT_EQ(s.readByte(), 0x24);
  EXPECT_FALSE(s.isOverrun());
  EXPECT_EQ(s.readUInt16(), 0);  // one byte left
  EXPECT_TRUE(s.isOverrun());
  EXPECT_EQ(s.readDouble(), 0);
  EXPECT_EQ(s.readRef(0, true, false), 8);
  EXPECT_EQ(s.row1, 0);
  EXPECT_EQ(xlsFormulaStream::getPayloadSize(0x24), 4);
  EXPECT_EQ(xlsFormulaStream::getPayloadSize(0x17), 255);
  EXPECT_EQ(xlsFormulaStream::getPayloadSize(0x3B), 10);
  EXPECT_EQ(xlsFormulaStream::getPayloadSize(200), 255);
}
}  // namespace
