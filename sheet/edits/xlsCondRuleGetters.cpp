/*
 * Turns a conditional-format rule record, seen through its getters, into a model rule that the
 * caller owns. Plain settings are copied first, the record then appends its formulas, and the
 * rule's type picks at most one extra part to fill.
 */
#include "sheet/edits/xlsCondRuleGetters.h"

#include "sheet/book/xlsCondFormat.h"

std::unique_ptr<xlsCondRule> xlsCondRuleGetters::makeRule(const xlsCondRuleGetters& record, xlsBook* book) {
  auto rule = std::make_unique<xlsCondRule>(book);
  rule->type = record.type();
  rule->op = record.op();
  rule->priority = record.priority();
  rule->rank = record.rank();
  rule->dxfIndex = record.dxfId();
  rule->percent = record.percent();
  rule->bottom = record.bottom();
  rule->aboveAverage = record.aboveAverage();
  rule->equalAverage = record.equalAverage();
  rule->stdDev = record.stdDev();
  rule->stopIfTrue = record.stopIfTrue();
  rule->text = record.text();
  rule->timePeriod = record.timePeriod();
  record.copyFormulasTo(rule.get());
  if (rule->type == kCondColorScale) {
    auto scale = std::make_unique<xlsCondColorScale>();
    // The part is handed over only when the record fills it; otherwise the unique_ptr frees it and
    // the rule keeps the pointer its constructor gave it.
    if (record.fillColorScale(scale.get())) rule->colorScale = scale.release();
  } else if (rule->type == kCondDataBar) {
    auto bar = std::make_unique<xlsCondDataBar>();
    if (record.fillDataBar(bar.get())) rule->dataBar = bar.release();
  } else if (rule->type == kCondIconSet) {
    auto icons = std::make_unique<xlsCondIconSet>();
    if (record.fillIconSet(icons.get())) rule->iconSet = icons.release();
  }
  return rule;
}
