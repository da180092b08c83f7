// xlsCondRuleGetters: what a conditional-format rule record of either reader
// (XLSX cfRule records and BIFF CF/CF12 records) tells about its rule, in one
// table of getters, so that one conversion makes the sheet's rules from
// both kinds of record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/text/KrString.h"

class xlsBook;
class xlsCondColorScale;
class xlsCondDataBar;
class xlsCondIconSet;
class xlsCondRule;

class xlsCondRuleGetters {
 public:
  virtual ~xlsCondRuleGetters() = default;
  virtual uint8_t bottom() const = 0;
  virtual uint8_t percent() const = 0;
  virtual uint8_t aboveAverage() const = 0;
  virtual int32_t type() const = 0;
  virtual int32_t op() const = 0;
  virtual int32_t priority() const = 0;
  virtual int32_t rank() const = 0;
  virtual uint8_t stopIfTrue() const = 0;
  // The colour scale's colours and points; false without a scale.
  virtual bool fillColorScale(xlsCondColorScale* out) const = 0;
  virtual int32_t dxfId() const = 0;
  // The average rule's settings beside aboveAverage.
  virtual uint8_t equalAverage() const = 0;
  virtual int32_t stdDev() const = 0;
  virtual KrString text() const = 0;
  virtual KrString timePeriod() const = 0;
  // Appends the rule's compiled formulas to `rule`.
  virtual void copyFormulasTo(xlsCondRule* rule) const = 0;
  virtual bool fillIconSet(xlsCondIconSet* out) const = 0;
  virtual bool fillDataBar(xlsCondDataBar* out) const = 0;
  // The id linking a data bar to its extension record ("" without one).
  virtual std::string dataBarId() const = 0;

  // A rule of the model made from the getters: its settings, formulas and
  // the part its type needs (a colour scale, data bar or icon set, when the
  // record gives one).
  static std::unique_ptr<xlsCondRule> makeRule(const xlsCondRuleGetters& record, xlsBook* book);
};
