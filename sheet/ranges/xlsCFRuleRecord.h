// The conditional formats a binary workbook's sheet holds, as its reader
// finds them: each block (CONDFMT) names its ranges and holds its rules
// (CF), each rule a kind, a comparison and up to two operands. The rules
// are kept for the formatting code; nothing is evaluated here.
//
//   CONDFMT  rule count (2), recalculation flag and id (2), bounding area (8),
//            area count (2), areas (8 each: first and last row, first and last column)
//   CF       condition type (1: cell value, 2: formula), comparison (1),
//            first and second formula sizes (2 each), the format: options (4 and 2)
//            and the blocks they announce, then the two formulas' tokens
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"
#include "sheet/ranges/xlsRange.h"

// A value point of a newer rule (colour scale, data bar, icon set): its
// kind in the binary numbering (1 number, 2 minimum, 3 maximum, 4 percent,
// 5 percentile, 7 formula), its number, its formula's tokens, and for an
// icon threshold whether the value may equal it.
struct xlsCFValuePoint12 {
  int32_t kind = 0;
  double value = 0;
  uint8_t gte = 1;
  std::vector<uint8_t> tokens;
};

// A colour of a newer rule: kind 0 automatic, 1 palette index, 2 RGB (red
// in bits 0-7), 3 theme colour, 4 none; and its tint (-1..1).
struct xlsCFColour12 {
  uint32_t kind = 0;
  uint32_t value = 0;
  double tint = 0;
};

// One operand of a rule as its formula's single constant token gives it.
struct xlsCFOperand {
  // Token kinds: 101 a number, 124 a second number, 85 text; 0 any other formula.
  int32_t kind = 0;
  double number = 0;
  KrString text;
};

class xlsCFRuleRecord : public xlsObj {
 public:
  enum : int32_t { kKindCellValue = 3, kKindFormula = 11, kNoOperator = 256 };
  const char* getClassName() const override { return "xlsCFRuleRecord"; }
  int32_t getKind() const { return m_nKind; }
  int32_t getOperator() const { return m_nOperator; }
  uint16_t getOptions() const { return m_nOptions; }
  // The operands' text: numbers in general format with six significant
  // digits, text as it is, one after the other; `status` becomes 1 when an
  // operand is a formula that has no such text.
  void appendOperandText(KrString* out, int32_t* status) const;

  int32_t m_nKind = 0;
  int32_t m_nOperator = kNoOperator;
  uint16_t m_nOptions = 0;
  // The format block's bytes as the record holds them.
  std::vector<uint8_t> format;
  std::vector<xlsCFOperand> operands;  // at most two
  // The two formulas' token bytes as stored (empty when absent).
  std::vector<uint8_t> tokens[2];

  // What a newer rule (CF12) or a rule's extension (CFEX) adds: its
  // priority (0: none given), stop-if-true, the parts of colour scales,
  // data bars and icon sets, and the top/bottom filter.
  int32_t priority = 0;
  uint8_t stopIfTrue = 0;
  std::vector<xlsCFValuePoint12> points;
  std::vector<xlsCFColour12> colours;  // a scale's colours, a bar's colour
  int32_t iconSet = -1;                // the binary icon-set number (0-16)
  uint8_t iconReverse = 0;
  uint8_t top = 1, percent = 0;
  int32_t rank = 0;
  uint8_t aboveAverage = 1, equalAverage = 0;
  int32_t stdDev = 0;
};

// Comparison codes of the CF record: 1 between 0x102, 2 not between 0x10A,
// 3 equal 0x105, 4 not equal 0x10C, 5 greater 0x106, 6 less 0x108,
// 7 greater or equal 0x107, 8 less or equal 0x109, any other 256.
int32_t xlsCFMapComparison(int32_t code);
// Condition type 1 makes the rule a cell-value rule (kind 3), 2 a formula
// rule (kind 11); other types leave the kind.
void xlsCFMapConditionType(xlsCFRuleRecord* rule, int32_t type);

struct xlsCondFormatBlock {
  int32_t id = 0;  // the block number CFEX records refer to
  bool newer = false;  // read from CONDFMT12: its rules are CF12 records
  std::vector<xlsRange> ranges;
  std::vector<std::unique_ptr<xlsCFRuleRecord>> rules;
};

class xlsCondFormatBlocks {
 public:
  // A file may hold no more than these.
  static constexpr size_t kMaxBlocks = 65536;
  static constexpr size_t kMaxRanges = 8192;
  static constexpr size_t kMaxSheetRanges = size_t{1} << 18;  // over all blocks
  static constexpr size_t kMaxRules = 3;  // a block of the binary format holds at most three
  std::vector<std::unique_ptr<xlsCondFormatBlock>> blocks;

  // CONDFMT: a new block with its areas (kept in the grid); null when the
  // record is short or the sheet holds the most blocks.
  xlsCondFormatBlock* readBlock(const uint8_t* data, size_t size, int32_t lastRow, int32_t lastCol);
  // CF: a rule for `block`; false when the record is short for what it announces.
  static bool readRule(const uint8_t* data, size_t size, xlsCondFormatBlock* block);
  // CONDFMT12: as readBlock after the record's 12-byte header.
  xlsCondFormatBlock* readBlock12(const uint8_t* data, size_t size, int32_t lastRow, int32_t lastCol);
  // CF12: a newer rule for `block` (cell value and formula rules, colour
  // scales, data bars, top/bottom filters, icon sets); false when the record
  // is short for what it announces or names an unknown kind.
  static bool readRule12(const uint8_t* data, size_t size, xlsCondFormatBlock* block);
  // CFEX: the priority and stop-if-true of a CF rule of the block its id
  // names; false when no such block or rule is there or the record is short.
  bool readRuleExtension(const uint8_t* data, size_t size);
  // Rules a newer block may hold.
  static constexpr size_t kMaxRules12 = 1024;

 private:
  size_t ranges_ = 0;
};
