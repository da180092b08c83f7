// Conditional formats of a sheet: the per-sheet holder, the ordered list of
// formats (each a set of ranges with its rules, smallest priority first),
// the rule with its colour-scale, data-bar and icon-set parts, the code
// tables that classify rules, and the edits the frame's commands make (a
// preset rule over a selection, extending a format, removing rules from an
// area).
//
// Formulas of rules are compiled by the workbook's formula context at the
// top-left cell of the format's first range; they are evaluated at the
// painted cell, so relative references follow the cell. How a rule is
// evaluated for one cell is xlsCondFormatEval.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsObj.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsFormula;
class xlsSheet;
struct xlsCondFormatCache;

// Rule types (the XLSX type names).
enum xlsCondRuleType : int32_t {
  kCondNone = 0,
  kCondAboveAverage = 1,
  kCondBeginsWith = 2,
  kCondCellIs = 3,
  kCondColorScale = 4,
  kCondContainsBlanks = 5,
  kCondContainsErrors = 6,
  kCondContainsText = 7,
  kCondDataBar = 8,
  kCondDuplicateValues = 9,
  kCondEndsWith = 10,
  kCondExpression = 11,
  kCondIconSet = 12,
  kCondNotContainsBlanks = 13,
  kCondNotContainsErrors = 14,
  kCondNotContainsText = 15,
  kCondTimePeriod = 16,
  kCondTop10 = 17,
  kCondUniqueValues = 18
};

// Operator codes (the evaluators of cellIs rules are xlsCondOperator).
enum xlsCondOperatorCode : int32_t {
  kCondOpNone = 256,
  kCondOpBeginsWith = 257,
  kCondOpBetween = 258,
  kCondOpContainsText = 259,
  kCondOpEndsWith = 260,
  kCondOpEqual = 261,
  kCondOpGreaterThan = 262,
  kCondOpGreaterThanOrEqual = 263,
  kCondOpLessThan = 264,
  kCondOpLessThanOrEqual = 265,
  kCondOpNotBetween = 266,
  kCondOpNotContains = 267,
  kCondOpNotEqual = 268
};

// Value-point kinds.
enum xlsCondValueKind : int32_t {
  kCondValueOther = 0,
  kCondValueFormula = 1,
  kCondValueMax = 2,
  kCondValueMin = 3,
  kCondValueNum = 4,
  kCondValuePercent = 5,
  kCondValuePercentile = 6
};

constexpr int32_t kCondIconSetNone = 512;
constexpr int32_t kCondIconSetFirst = 513;  // "3Arrows"
constexpr int32_t kCondIconSetLast = 532;   // "5Boxes"

// Names to codes; whole names, case-sensitive. Unknown names give 0, 256,
// 0 and 512.
int32_t xlsCondRuleTypeOf(const char* name);
int32_t xlsCondOperatorOf(const char* name);
int32_t xlsCondValueKindOf(const char* name);
int32_t xlsCondIconSetOf(const char* name);
inline bool xlsCondIsIconSet(int32_t code) { return code >= kCondIconSetFirst && code <= kCondIconSetLast; }
// The icons of a set (3, 4 or 5; 0 for no set) and the icon number at a
// position (0 when the position is outside the set).
int32_t xlsCondIconCount(int32_t iconSet);
int32_t xlsCondIconNumber(int32_t iconSet, int32_t position);

// A value point of a colour scale, data bar or icon set. The value is kept
// as written (a number; a formula point keeps its compiled formula).
struct xlsCondValuePoint {
  int32_t kind = kCondValueOther;
  double value = 0;
  int32_t gte = 1;  // an icon threshold the value may equal
  const xlsFormula* formula = nullptr;  // borrowed from the formula context
};

class xlsCondColorScale : public xlsObj {
 public:
  const char* getClassName() const override { return "xlsCondColorScale"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // Colours are colour references of the model (palette slots, or direct
  // colours marked by bit 24).
  std::vector<int32_t> colours;
  std::vector<xlsCondValuePoint> points;
};

class xlsCondIconSet : public xlsObj {
 public:
  const char* getClassName() const override { return "xlsCondIconSet"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  int32_t iconSetCode = kCondIconSetNone;
  uint8_t reverse = 0;
  std::vector<xlsCondValuePoint> points;
};

class xlsCondDataBar : public xlsObj {
 public:
  const char* getClassName() const override { return "xlsCondDataBar"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  std::vector<int32_t> colours;           // entry 0 is the bar colour
  std::vector<xlsCondValuePoint> points;  // point 0 the minimum, point 1 the maximum
  uint8_t gradient = 1;
};

class xlsCondRule : public xlsObj {
 public:
  // The longest text a text rule keeps, in UTF-16 units.
  static constexpr uint32_t kMaxTextUnits = 32767;

  explicit xlsCondRule(xlsBook* book = nullptr) : workbook(book) {}
  ~xlsCondRule() override;
  const char* getClassName() const override { return "xlsCondRule"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;

  // Appends a compiled formula (borrowed from the formula context; null
  // entries are kept so that the second operand keeps its place).
  void setFormulaFromText(const xlsFormula* formula) { formulas.push_back(formula); }
  // Compiles `text` (UTF-8, no "=") at the cell and appends it; false when
  // it does not compile (a null entry is appended).
  bool addFormulaText(xlsSheet* sheet, int32_t row, int32_t col, const std::string& text);
  // Formula `index` evaluated at the cell: a number / a text / a truth value.
  bool evaluateNumber(xlsSheet* sheet, int32_t index, int32_t row, int32_t col, double* out) const;
  bool evaluateText(xlsSheet* sheet, int32_t row, int32_t col, KrString* out) const;
  bool evaluateBool(xlsSheet* sheet, const xlsFormula* formula, int32_t row, int32_t col) const;

  int32_t type = kCondNone;
  int32_t priority = -1;
  int32_t dxfIndex = -1;
  int32_t op = kCondOpNone;
  std::vector<const xlsFormula*> formulas;  // borrowed from the formula context
  uint8_t bottom = 0;
  uint8_t percent = 0;
  uint8_t stopIfTrue = 0;
  uint8_t aboveAverage = 1;
  uint8_t equalAverage = 0;
  uint8_t excluded = 0;
  int32_t rank = 0;
  int32_t stdDev = 0;
  KrString text;
  KrString timePeriod;
  xlsCondColorScale* colorScale = nullptr;  // owned
  xlsCondIconSet* iconSet = nullptr;        // owned
  xlsCondDataBar* dataBar = nullptr;        // owned
  xlsBook* workbook = nullptr;              // borrowed
  // The text and time-period formulas built for this rule (at the format's
  // first cell), made on first use.
  mutable const xlsFormula* builtFormula = nullptr;
  mutable bool builtTried = false;
};

class xlsCondFormat : public xlsObj {
 public:
  explicit xlsCondFormat(xlsBook* book = nullptr);
  ~xlsCondFormat() override;
  const char* getClassName() const override { return "xlsCondFormat"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;

  int32_t getRangeCount() const { return static_cast<int32_t>(ranges.size()); }
  const xlsRange* getRange(int32_t i) const {
    return i < 0 || i >= getRangeCount() ? nullptr : &ranges[static_cast<size_t>(i)];
  }
  void setRanges(const std::vector<xlsRange>& list) { ranges = list; }
  // Appends unless an equal range is there; true when appended.
  bool addRange(const xlsRange& range);
  // Before index (count appends); false for an index outside 0..count.
  bool insertRange(int32_t index, const xlsRange& range);
  int32_t getRuleCount() const { return static_cast<int32_t>(rules.size()); }
  xlsCondRule* getRule(int32_t i) const {
    return i < 0 || i >= getRuleCount() ? nullptr : rules[static_cast<size_t>(i)].get();
  }
  // Appends (owned), then sorts by priority (equal priorities keep their order).
  void addRule(xlsCondRule* rule);
  void bumpPriorities();
  bool containsCell(int32_t row, int32_t col) const;
  // The values the evaluator collects (see xlsCondFormatEval); dropped on
  // every change of the format.
  xlsCondFormatCache* cache() const { return cache_.get(); }
  void setCache(std::unique_ptr<xlsCondFormatCache> c) const;
  void dropCache() const;

  std::vector<xlsRange> ranges;  // the first is the format's primary area
  std::vector<std::unique_ptr<xlsCondRule>> rules;
  xlsBook* workbook = nullptr;  // borrowed
  uint8_t isNew = 0;
  uint8_t copied = 0;

 private:
  mutable std::unique_ptr<xlsCondFormatCache> cache_;
};

// The frame's request of a preset rule or of a removal.
struct xlsCondRequest {
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  int32_t preset = 0;
  std::string text;  // the user's text (UTF-8)
};

// What the painter last told the list about the area it draws: its
// drawing context, the device resolution, the painted and the clip
// rectangles (left, top, right, bottom; empty ones are 0, 0, -32767,
// -32767), the zoom, the drawing flags (never the relayout bits 0x80 and
// 0x200) and the first painted row.
struct xlsCondPaintState {
  static constexpr uint32_t kRelayoutFlags = 0x80 | 0x200;
  void* context = nullptr;
  int32_t resX = 0, resY = 0;
  int32_t area[4] = {0, 0, -32767, -32767};
  int32_t clip[4] = {0, 0, -32767, -32767};
  int32_t zoom = 0;
  uint32_t flags = 0;
  int32_t firstRow = 0;
};

class xlsCondFormatList : public xlsObj {
 public:
  // The most formats a sheet keeps; the readers drop the rest.
  static constexpr int32_t kMaxFormats = 131072;

  explicit xlsCondFormatList(xlsSheet* sheet = nullptr) : sheet_(sheet) {}
  ~xlsCondFormatList() override;
  const char* getClassName() const override { return "xlsCondFormatList"; }
  xlsObj* clone(void* context) const override;
  void copyFrom(const xlsObj* source, void* context) override;
  // Removes the formats that have no range left.
  void trim() override;

  xlsSheet* getSheet() const { return sheet_; }
  int32_t getCount() const { return static_cast<int32_t>(formats_.size()); }
  xlsCondFormat* getFormat(int32_t i) const {
    return i < 0 || i >= getCount() ? nullptr : formats_[static_cast<size_t>(i)].get();
  }
  const xlsRange* getFormatRange(int32_t i) const {
    const xlsCondFormat* f = getFormat(i);
    return f == nullptr ? nullptr : f->getRange(0);
  }
  xlsCondRule* getRule(int32_t format, int32_t rule) const {
    const xlsCondFormat* f = getFormat(format);
    return f == nullptr ? nullptr : f->getRule(rule);
  }
  // The first format whose first range is this one, else the count.
  int32_t findFormatByRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const;
  // Takes the format unless one of its rules is missing or excluded (then
  // it is deleted); true when appended.
  bool appendFormat(xlsCondFormat* format);
  // Some range of some format holds the cell.
  bool hasFormatAt(int32_t row, int32_t col) const;
  // The icon set of the last icon-set rule of the formats whose ranges
  // meet the range; -1 when none.
  int32_t getIconSetCodeAt(const xlsRange& range) const;
  bool hasIconSetAt(int32_t row, int32_t col) const {
    return xlsCondIsIconSet(getIconSetCodeAt(xlsRange(row, col)));
  }
  void removeAll() { formats_.clear(); }
  // Every cached value set is dropped (the values changed without a
  // modification count, or a format was edited).
  void dropCaches() const;

  // The bounding box of all ranges (empty list: row1 > row2).
  xlsRange bounds() const;

  // Stored by the painter before each pass; overwritten by the next one.
  void setPaintState(const xlsCondPaintState& state) {
    paintState_ = state;
    paintState_.flags &= ~xlsCondPaintState::kRelayoutFlags;
  }
  const xlsCondPaintState& getPaintState() const { return paintState_; }

 private:
  friend class xlsCondFormatHolder;
  xlsCondPaintState paintState_;
  std::vector<std::unique_ptr<xlsCondFormat>> formats_;
  xlsSheet* sheet_;  // borrowed
};

class xlsCondFormatHolder {
 public:
  explicit xlsCondFormatHolder(xlsSheet* sheet) : sheet_(sheet), list_(sheet) {}
  // The sheet's holder, made with an empty list on first use; null without a sheet.
  static xlsCondFormatHolder* getHolder(xlsSheet* sheet);
  // The sheet's holder when it has one.
  static xlsCondFormatHolder* peekHolder(const xlsSheet* sheet);

  xlsSheet* getSheet() const { return sheet_; }
  xlsCondFormatList* getList() { return &list_; }
  const xlsCondFormatList* getList() const { return &list_; }
  bool hasFormats() const { return list_.getCount() > 0; }
  bool hasFormatAt(int32_t row, int32_t col) const { return list_.hasFormatAt(row, col); }
  int32_t getIconSetCodeAt(const xlsRange& range) const { return list_.getIconSetCodeAt(range); }
  static void setPaintState(xlsCondFormatHolder* holder, const xlsCondPaintState& state) {
    if (holder != nullptr) holder->list_.setPaintState(state);
  }
  // The cell holds no text while an icon set covers it (the painter lays
  // out the icon without a value's text).
  bool iconCellWithoutText(int32_t row, int32_t col) const;
  // The mean of the numbers of the range, rounded to one decimal; 0 without numbers.
  double getAverageIn(const xlsRange& range) const;

  // With no range the target's list becomes a copy of the source; else
  // the formats whose first range meets the range are copied in.
  static void copyFormatsIn(xlsCondFormatHolder* target, const xlsCondFormatList* source,
                            const xlsRange* range);
  // Presets 0-14 (see the .cpp); false for a missing request or another kind.
  bool addPresetRule(const xlsCondRequest* request);
  // Cuts the request's area out of every format; false when the list is empty.
  bool removeRange(const xlsCondRequest* request);
  // The first format whose first range meets the range gets their bounding
  // box as its new first range.
  void extendFormat(const xlsRange& range);

 private:
  xlsSheet* sheet_;  // borrowed
  xlsCondFormatList list_;
};

// NOT(ISERROR(SEARCH(text, c))) and the time-period formulas (yesterday,
// today, tomorrow, last7Days, lastWeek, thisWeek, nextWeek, lastMonth,
// thisMonth, nextMonth) with c the cell (row, col), compiled there; null
// for another period name or without a formula context.
const xlsFormula* xlsCondBuildContainsTextFormula(xlsSheet* sheet, int32_t row, int32_t col, const KrString& text);
const xlsFormula* xlsCondBuildTimePeriodFormula(xlsSheet* sheet, int32_t row, int32_t col, const KrString& period);
// The formula's text at the cell; "" without a formula.
std::string xlsCondFormulaText(const xlsCondRule* rule, int32_t index, int32_t row, int32_t col);
// Range A cut by Q: the pieces of A that lie outside Q (top, left, right,
// bottom), or A itself when they do not meet.
void xlsCondCutRange(const xlsRange& a, const xlsRange& q, std::vector<xlsRange>* out);
