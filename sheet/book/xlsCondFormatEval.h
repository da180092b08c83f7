// Conditional-format evaluation for one painted cell: which rules of the
// sheet's formats match the cell, and what they ask the painter to draw (a
// fill, a font colour, a colour-scale shade, a data bar, an icon).
//
// The rule pass walks the formats in list order, skips those whose ranges
// miss the cell, and calls the fill rules of each format from the last to
// the first, so that the rule of the smallest priority number is applied
// last, over the others. The first data bar of a format that draws ends
// that format's bar walk; of all icon-set rules covering the cell the one
// with the smallest priority draws its icon. A matching rule marked "stop
// if true" keeps the rules of larger priority numbers from the cell.
//
// Rules that compare a cell with the values of its format look at the
// numbers of the format's first range. Those values are collected and
// sorted once and kept with the format (xlsCondFormatCache) until the
// workbook's modification counter moves, so painting a large colour scale
// sorts once, not once per cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/book/xlsCondFormat.h"

class xlsDxf;

// The values of a format's first range as the rules need them.
struct xlsCondFormatCache {
  int32_t stamp = 0;               // the workbook's modification counter when collected
  std::vector<double> sorted;      // the numbers, ascending
  double sum = 0;
  bool countsMade = false;         // duplicates: how often each number and text occurs
  std::unordered_map<double, int32_t> numberCounts;
  std::unordered_map<std::u16string, int32_t> textCounts;
  std::unordered_map<int32_t, std::vector<double>> columns;  // top/bottom n per column, sorted
};

// What the matching rules ask for one cell. Colours are painter colours
// (0x00BBGGRR).
struct xlsCondPaint {
  bool hasFill = false;
  uint32_t fillColour = 0;
  // A hatch (kinds 2 to 18): drawn in fillHatchColour on fillColour.
  int32_t fillPattern = 1;
  uint32_t fillHatchColour = 0;
  const xlsDxf* dxf = nullptr;  // the format of the last matching fill rule (borrowed), font and border parts
  int32_t fillResult = 0;       // non-zero when the last fill rule called drew
  int32_t barLength = -1;       // pixels from the cell's left edge; -1 no bar
  uint32_t barColour = 0;
  bool barGradient = false;
  int32_t iconSet = 0;          // 513..532 when an icon is drawn
  int32_t iconPosition = -1;
  int32_t iconNumber = -1;
};

class xlsCondFormatEvaluator;

// The operator of a cellIs rule on a numeric cell: one evaluator per
// evaluation, made from the rule's operator code. Each compares the cell's
// number v with the rule's first operand f (the number formula 0 gives).
// With `out` null the operations only test; otherwise a match applies the
// rule's differential format: matchAndFill its fill, matchAndDrawContent its
// style for the cell's text (the painter draws the text with the style's
// font), answering 2 on a match.
class xlsCondOperator {
 public:
  static std::unique_ptr<xlsCondOperator> make(int32_t code);
  virtual ~xlsCondOperator() = default;
  bool matchAndFill(xlsCondFormatEvaluator* context, const xlsCondRule* rule, int32_t row,
                    int32_t col, double v, double f, int32_t dxfIndex, xlsCondPaint* out) const;
  int32_t matchAndDrawContent(xlsCondFormatEvaluator* context, const xlsCondRule* rule, int32_t row,
                              int32_t col, double v, double f, int32_t dxfIndex,
                              xlsCondPaint* out) const;
  // Whether a value stands to the operands as the operator asks, given the
  // order of the value to the first operand and to the second (-1, 0, 1);
  // text comparisons ask it too.
  virtual bool holds(int32_t order, int32_t order2) const = 0;
  // The operands the operator compares with (between: two).
  virtual int32_t operandCount() const { return 1; }

 protected:
  // The comparison of v with the rule's operands (f the first).
  virtual bool matches(xlsCondFormatEvaluator* context, const xlsCondRule* rule, int32_t row,
                       int32_t col, double v, double f) const;
};

// Between (258) evaluates the second operand itself and takes the two in
// either order; with `outside`, not between (266).
class xlsCondOpBetween : public xlsCondOperator {
 public:
  explicit xlsCondOpBetween(bool outside = false) : outside_(outside) {}
  bool holds(int32_t order, int32_t order2) const override;
  int32_t operandCount() const override { return 2; }

 protected:
  bool matches(xlsCondFormatEvaluator* context, const xlsCondRule* rule, int32_t row, int32_t col,
               double v, double f) const override;

 private:
  bool outside_;
};

// Equal (261); with `negated`, not equal (268).
class xlsCondOpEqual : public xlsCondOperator {
 public:
  explicit xlsCondOpEqual(bool negated = false) : negated_(negated) {}
  bool holds(int32_t order, int32_t) const override { return (order == 0) != negated_; }

 private:
  bool negated_;
};

// Greater than (262); with `orEqual`, greater than or equal (263).
class xlsCondOpGreater : public xlsCondOperator {
 public:
  explicit xlsCondOpGreater(bool orEqual = false) : orEqual_(orEqual) {}
  bool holds(int32_t order, int32_t) const override {
    return order > 0 || (orEqual_ && order == 0);
  }

 private:
  bool orEqual_;
};

// Less than (264); with `orEqual`, less than or equal (265).
class xlsCondOpLess : public xlsCondOperator {
 public:
  explicit xlsCondOpLess(bool orEqual = false) : orEqual_(orEqual) {}
  bool holds(int32_t order, int32_t) const override {
    return order < 0 || (orEqual_ && order == 0);
  }

 private:
  bool orEqual_;
};

// Every other operator code: never matches.
class xlsCondOpNone : public xlsCondOperator {
 public:
  bool holds(int32_t, int32_t) const override { return false; }
};

class xlsCondFormatEvaluator {
 public:
  explicit xlsCondFormatEvaluator(xlsSheet* sheet);
  // 0 when no format covers the cell (nothing to draw); else 1, with `out`
  // telling what the rules ask. `cellWidth` is the width of the cell in
  // device pixels (data-bar lengths are in [0, cellWidth]).
  int32_t evaluate(int32_t row, int32_t col, int32_t cellWidth, xlsCondPaint* out);

  // The painter colour of a model colour reference (palette slot or a direct
  // colour marked by bit 24 or 25).
  uint32_t colourOf(int32_t reference) const;
  // The values of a format, collected when stale (never null).
  const xlsCondFormatCache* valuesOf(const xlsCondFormat* format);
  // The colour a colour scale gives a number among the format's values;
  // false when the scale draws nothing for it.
  bool colourScaleColour(const xlsCondFormat* format, const xlsCondRule* rule, double v, uint32_t* out);
  // The bar length of a number in a cell `width` pixels wide.
  int32_t dataBarLength(const xlsCondFormat* format, const xlsCondRule* rule, double v, int32_t width);
  // The icon position (bucket) of a number; -1 when the rule shows none.
  int32_t iconPosition(const xlsCondFormat* format, const xlsCondRule* rule, double v);

  xlsSheet* sheet() const { return sheet_; }
  // The fill of differential format `dxfIndex` into `out`; false when the
  // workbook has no such format (nothing is drawn).
  bool fillWithDifferentialFormat(int32_t dxfIndex, xlsCondPaint* out);
  // The differential format's style for the cell's text (its font); false
  // when there is no such format.
  bool useRuleStyle(int32_t dxfIndex, xlsCondPaint* out);

 private:
  bool ruleMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row, int32_t col);
  // With `out`, a match also applies the rule's format.
  bool cellIsMatches(const xlsCondRule* rule, int32_t row, int32_t col,
                     xlsCondPaint* out = nullptr);
  bool top10Matches(const xlsCondFormat* format, const xlsCondRule* rule, double v, int32_t col);
  bool duplicateMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row, int32_t col);
  bool textRuleMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row, int32_t col);
  bool applyDxf(int32_t dxfIndex, xlsCondPaint* out);
  std::u16string displayText(int32_t row, int32_t col);

  xlsSheet* sheet_;  // borrowed
  xlsBook* book_;    // borrowed
};
