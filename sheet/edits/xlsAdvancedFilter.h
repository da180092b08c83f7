// The advanced filter: the rows of a list range that satisfy a criteria
// range are copied into an output range of the same workbook. The criteria
// range's first row names list columns; each row below is one alternative
// (its conditions all hold), a condition being a comparison text (">=5",
// "<>x", "abc") or a formula computed for each list row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/formula/xlsDatabaseQuery.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsFormula;

class xlsAdvancedFilter {
 public:
  // Status codes.
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kBadCriteria = 2;    // a header missing, not text or not in the list; ranges of two workbooks
  static constexpr int32_t kOtherWorkbook = 7;  // a reference into another workbook
  static constexpr int32_t kNotOneRange = 14;   // the text gives no single range

  // The three ranges as reference text ("Sheet2!A1:C20", or a range of the
  // workbook's active sheet); an empty text clears the range.
  int32_t setListRange(xlsBook* book, const std::string& text);
  int32_t setCriteriaRange(xlsBook* book, const std::string& text) {
    return setRange(book, text, &criteria_);
  }
  int32_t setOutputRange(xlsBook* book, const std::string& text) { return setRange(book, text, &output_); }

  // Finds the matching list rows and, with an output range, copies them
  // below its header row through the header names. kOk or kBadCriteria.
  int32_t run();
  // The list rows that matched the last run, in order.
  const std::vector<int32_t>& getMatches() const { return matches_; }
  // Forgets the conditions and matches of the last run (the ranges stay).
  void clear();

  // What aggregate gathers over one field of the matching rows: the
  // database query's aggregate (booleans as numbers).
  using Aggregate = xlsDatabaseQuery::Aggregate;
  // The alternate evaluation: booleans and texts of the field also count as
  // values. The list's sheet sets it when the list range is set.
  void setAlternateEvaluation(bool on) { alternate_ = on; }
  // Gathers the field of the rows the last run matched: field empty (no
  // field: both value counters are the row count), a 1-based column number
  // or a header text. result is cleared, then holds the first error of the
  // field's cells, or error 3 (#VALUE!) for a field not in the list.
  void aggregate(xlsOperand* result, const xlsOperand& field);
  const Aggregate& getAggregate() const { return aggregate_; }

 private:
  struct Field {
    xlsBook* book = nullptr;
    int32_t sheet = -1;
    xlsRange range;
    bool set = false;
  };
  struct Condition {
    int16_t comparison = 4;  // 0 <=, 1 >=, 2 <>, 3 <, 4 =, 5 >, 6 formula
    int32_t column = 0;      // the list column tested
    int16_t type = 0;        // the value's type (xlsValue): number or text
    double number = 0;
    std::string text;
    const xlsFormula* formula = nullptr;  // borrowed from the criteria cell
    int32_t row = 0, col = 0;             // the criteria cell
  };
  int32_t setRange(xlsBook* book, const std::string& text, Field* field);
  bool matches(const Condition& c, int32_t row);
  bool matchText(const Condition& c, int16_t type, double number, const std::string& text) const;
  Condition parseCondition(const std::string& text) const;

  Field list_, criteria_, output_;
  std::vector<std::vector<Condition>> alternatives_;
  std::vector<int32_t> matches_;
  Aggregate aggregate_;
  bool alternate_ = false;
};
