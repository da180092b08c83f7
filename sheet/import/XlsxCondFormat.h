// The conditional formats of an XLSX worksheet as its reader finds them,
// before they become the sheet's xlsCondFormatList: a set of formats (the
// worksheet's own `conditionalFormatting` elements, or those of its
// extension list), each with its sqref text, its ranges and its rules, each
// rule with its colour-scale, data-bar, icon-set or formula part.
//
// After the sheet part is read, the extension set's data-bar gradient
// flags are matched to main data-bar rules by their id, its icon-set rules
// join the main set as formats of their own, and the main set is turned
// into the sheet's list (XlsxConvertCondFormats).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/book/xlsCondFormat.h"
#include "sheet/ranges/xlsRange.h"

struct XlsxXmlNode;
class xlsBook;
class xlsSheet;

// Interface numbers a record's `query` answers: the record itself, its
// add/list operations, its iterator, its children's iterator and a part's
// fill operations. A record without the interface stores null and answers
// false.
enum : int32_t {
  kXlsxCondSelf = 1,
  kXlsxCondList = 2,
  kXlsxCondIterator = 3,
  kXlsxCondChildIterator = 4,
  kXlsxCondPartFill = 5,
};

struct xlsxCondValue {
  int32_t kind = kCondValueOther;
  double value = 0;
  uint8_t gte = 1;
  std::string formula;  // the value's text when it is no number
};

struct xlsxCondRule {
  // Rule records (several per format) and the cap of a part's points.
  static constexpr size_t kMaxPoints = 8;

  int32_t type = kCondNone;
  int32_t op = kCondOpNone;
  int32_t priority = 0;
  int32_t rank = 0;
  int32_t dxfId = -1;
  uint8_t aboveAverage = 1, equalAverage = 0, bottom = 0, percent = 0, stopIfTrue = 0;
  std::string text, timePeriod, id;
  std::vector<std::string> formulas;
  // Colour-scale and data-bar colours (model colour references), points of
  // the three kinds of part.
  std::vector<int32_t> colours;
  std::vector<xlsxCondValue> points;
  bool hasColorScale = false, hasDataBar = false, hasIconSet = false;
  uint8_t gradient = 1;
  int32_t iconSetCode = kCondIconSetNone;
  uint8_t reverse = 0;
  // 1 (the rule) and, for a colour scale, data bar or icon set, 5 (the
  // rule, whose part fills the model's).
  bool query(int32_t id, void** out);
  bool hasPart() const { return hasColorScale || hasDataBar || hasIconSet; }
};

struct xlsxCondFormat {
  std::string sqref;
  std::vector<xlsRange> ranges;
  std::vector<std::unique_ptr<xlsxCondRule>> rules;
  // The sqref text into ranges: "A1:B2 D4" gives two; corners outside the
  // grid are cut to it.
  void parseRanges();
  // 1 (the format) and 3 (the walk over its rules, below).
  bool query(int32_t id, void** out);
  // The walk over the rules: next answers the rule at the position and
  // moves on (null at the end); removeCurrent deletes the rule at the
  // position, the later ones moving down.
  int32_t ruleCount() const { return static_cast<int32_t>(rules.size()); }
  bool hasNext() const { return position < rules.size(); }
  xlsxCondRule* next() { return hasNext() ? rules[position++].get() : nullptr; }
  void removeCurrent();
  void reset() { position = 0; }
  size_t position = 0;
};

struct xlsxCondFormatSet {
  // The most formats and ranges a sheet's set keeps.
  static constexpr size_t kMaxFormats = 131072;
  static constexpr size_t kMaxRanges = 262144;
  explicit xlsxCondFormatSet(bool ext) : extension(ext) {}
  bool extension;
  std::vector<std::unique_ptr<xlsxCondFormat>> items;
  size_t rangeCount = 0;
  // 1 (the set), 2 (add and count) and 3 (the walk over its formats).
  bool query(int32_t id, void** out);
  // Takes ownership; false (the format deleted) once the set is full.
  bool add(std::unique_ptr<xlsxCondFormat> item);
  int32_t count() const { return static_cast<int32_t>(items.size()); }
  // The walk: as the format's walk over its rules.
  bool hasNext() const { return position < items.size(); }
  xlsxCondFormat* next() { return hasNext() ? items[position++].get() : nullptr; }
  void removeCurrent();
  void reset() { position = 0; }
  size_t position = 0;
};

// A `conditionalFormatting` element (of the worksheet, or the extension
// list's form with its `sqref` child) read into the set.
void XlsxReadCondFormatting(const XlsxXmlNode& element, xlsBook* book, xlsxCondFormatSet* set);
// The worksheet's `extLst`: its `conditionalFormatting` elements into the set.
void XlsxReadCondFormattingExtensions(const XlsxXmlNode& extLst, xlsBook* book, xlsxCondFormatSet* set);
// Matches and merges the two sets and fills the sheet's list (its holder
// is made); either set may be null.
void XlsxConvertCondFormats(xlsSheet* sheet, xlsxCondFormatSet* main, xlsxCondFormatSet* extension);
