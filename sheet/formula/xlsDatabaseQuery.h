// The database query behind the database functions (DSUM, DCOUNT, DGET
// ...): a database area whose first row holds the field labels, a criteria
// area whose first row names database labels and whose further rows are
// alternatives (the conditions of a row all hold, any row selects a
// record), the records that match, and what one field of those records
// adds up to. The calculator owns one, made on the first database call and
// reused by every later one; each call sets its areas anew.
#pragma once

#include <cstdint>
#include <vector>

#include "sheet/formula/xlsCriteria.h"
#include "sheet/formula/xlsOperand.h"

class xlsCalculator;

class xlsDatabaseQuery {
 public:
  // What the aggregation gathers over one field of the matching records
  // (the advanced filter gathers the same over the rows it matched).
  struct Aggregate {
    int32_t column = -1;   // the field's column, -1 without one
    int32_t numbers = 0;   // numeric count: cells holding a number
    int32_t counted = 0;   // count: numbers (booleans and text too under the transition option)
    int32_t nonEmpty = 0;  // value count: non-empty cells, errors included
    double maximum = -1.7976931348623157e308;
    double minimum = 1.7976931348623157e308;
    double sum = 0;        // numbers, and booleans as 1 or 0 when they count as numbers
    double secondSum = 0;  // numbers only
    double squares = 0;    // numbers squared
    double product = 1;
    xlsOperand first;  // the first record's value (empty when its cell is)
    int32_t rows = 0;  // records taken
    // Booleans count as 1 or 0 for the maximum, minimum, sum and product;
    // the database functions take them as values only.
    bool booleansAsNumbers = true;
    // Takes the field's cell of the next matching record (the first one is
    // kept as first); an error cell becomes result's error unless it holds
    // one. With alternate, booleans and texts count as values too.
    void add(const xlsOperand& cell, bool alternate, xlsOperand* result);
  };

  // The database and the criteria: an area list holding exactly one area
  // (or cell) of one sheet; false, the area forgotten, for any other list.
  bool setDatabaseArea(const std::vector<xlsOperand>& areas) { return setArea(areas, &database_); }
  bool setCriteriaArea(const std::vector<xlsOperand>& areas) { return setArea(areas, &criteria_); }
  // Reads the criteria area: each label of its first row is looked up among
  // the database's labels, each further row (up to the last one used)
  // becomes an alternative. A text condition without a comparison matches
  // the values that begin with it; a condition under a label the database
  // lacks makes its row select nothing; a criteria area of its label row
  // alone selects every record.
  void compileCriteria(xlsCalculator& calc);
  // The records (rows below the label row, up to the last one used) that
  // satisfy at least one alternative, in order; answers their count.
  int32_t findMatches(xlsCalculator& calc);
  const std::vector<int32_t>& getMatches() const { return matches_; }
  // Gathers the field of the matched records. result is set to 0 first.
  // An empty field means no field: both value counts are the record count.
  // A number (or boolean) n selects column n (1 .. the database's width);
  // a text the column whose label equals it (labels of any kind, texts
  // without case), else, read as a number, that column; an error field is
  // the result. False, with #VALUE! (or the field's error) in result, when
  // the field selects no column. Error cells of the field become result's
  // error unless it already holds one. Under the calculator's transition
  // (alternate) evaluation booleans and texts also raise the count.
  bool aggregate(xlsCalculator& calc, xlsOperand* result, const xlsOperand& field);
  const Aggregate& getAggregate() const { return aggregate_; }
  // The database's records taken by the last findMatches.
  int32_t getRecordCount() const { return static_cast<int32_t>(matches_.size()); }
  // Booleans of the field raise the maximum, minimum, sum and product as 1
  // or 0 (off: values only, as the database functions take them).
  void setBooleansAsNumbers(bool on) { booleansAsNumbers_ = on; }

 private:
  struct Area {
    int32_t sheet = -1;
    int32_t row1 = 0, col1 = 0, row2 = -1, col2 = -1;
    bool set = false;
  };
  struct Condition {
    int32_t column;  // the database column tested, -1: the row selects nothing
    xlsCriteria criteria;
  };
  static bool setArea(const std::vector<xlsOperand>& areas, Area* area);
  // The database column (0-based) of a label of the same kind and value, or -1.
  int32_t columnOf(xlsCalculator& calc, const xlsOperand& label) const;

  Area database_, criteria_;
  std::vector<std::vector<Condition>> alternatives_;
  std::vector<int32_t> matches_;
  Aggregate aggregate_;
  bool booleansAsNumbers_ = false;
};
