/*
 * Works out what conditional formatting draws in one cell. evaluate first finds the smallest
 * priority among matching "stop if true" rules, then walks the formats again and lets the
 * remaining rules write fills, styles, bars and icons into one xlsCondPaint. Rules that rank a
 * cell against others read the cache from valuesOf, which is kept with the format and rebuilt when
 * the workbook's modification counter differs. Value points of scales, bars and icon sets become
 * numbers through PointValue. Tests and painting share code: a null out makes the cellIs path test
 * only.
 */
#include "sheet/book/xlsCondFormatEval.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsCellIterator.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Copies by length, so the source needs no terminator.
std::u16string UnitsOf(const KrString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.unicode()), s.length());
}

// Folds A to Z and the Latin-1 capitals, for example 0xC9 to 0xE9. 0xD7 lies inside that range but
// is the multiplication sign, so it is left alone. Letters outside these ranges keep their case
// and compare case-sensitively.
char16_t Lower(char16_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

std::u16string Folded(std::u16string s) {
  for (char16_t& c : s) c = Lower(c);
  return s;
}

// Case-insensitive comparison of two texts: -1, 0 or 1.
int32_t CompareTexts(const std::u16string& a, const std::u16string& b) {
  // The order is by UTF-16 code unit after folding, not by a language's sorting rules: "z" comes
  // before a word that starts with 0xE9.
  const std::u16string x = Folded(a), y = Folded(b);
  return x < y ? -1 : (x == y ? 0 : 1);
}

int32_t Order(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The threshold the sorted values give a percentile p (0..100).
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  p = std::min(100.0, std::max(0.0, p));
  // The position is a fractional index into the sorted values. For 10, 20, 30, 40 and p = 50 it is
  // 3 * 50 / 100 = 1.5, so the result lies halfway between 20 and 30, at 25.
  const double pos = static_cast<double>(sorted.size() - 1) * p / 100;
  const size_t i = static_cast<size_t>(pos);
  const double frac = pos - static_cast<double>(i);
  // A whole position needs no blending, and at the last value there is no right neighbour to read.
  if (frac <= 0 || i + 1 >= sorted.size()) return sorted[std::min(i, sorted.size() - 1)];
  return sorted[i] + frac * (sorted[i + 1] - sorted[i]);
}

// Blends each of the three low bytes separately, so no channel carries into the next; the top byte
// of the result is zero. From 0 to 255 at t = 0.5 a channel gives 127.5, which lround takes to
// 128.
uint32_t Lerp(uint32_t a, uint32_t b, double t) {
  t = std::min(1.0, std::max(0.0, t));
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const double x = static_cast<double>((a >> shift) & 0xFF), y = static_cast<double>((b >> shift) & 0xFF);
    const uint32_t v = static_cast<uint32_t>(std::lround(x + (y - x) * t));
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}
}  // namespace

// A null sheet leaves book_ null as well, which colourOf, valuesOf and the differential format
// lookups check for.
xlsCondFormatEvaluator::xlsCondFormatEvaluator(xlsSheet* sheet)
    : sheet_(sheet), book_(sheet == nullptr ? nullptr : sheet->getBook()) {}

// A direct colour carries its value in the low 24 bits, and the marker bits are masked off. Any
// other reference is looked up in the palette, and without a palette the answer is 0.
uint32_t xlsCondFormatEvaluator::colourOf(int32_t reference) const {
  const uint32_t ref = static_cast<uint32_t>(reference);
  if ((ref & kXlsDirectColourMask) != 0) return ref & 0xFFFFFF;
  xlsPalette* palette = book_ == nullptr ? nullptr : book_->getPalette();
  return palette == nullptr ? 0 : palette->getColorRef(ref) & 0xFFFFFF;
}

// Returns the format's cache when its stamp equals the current counter, else collects a new one.
// The format owns the result, so callers borrow it and must not keep it past the next rebuild.
const xlsCondFormatCache* xlsCondFormatEvaluator::valuesOf(const xlsCondFormat* format) {
  const int32_t stamp = book_ == nullptr ? 0 : book_->modificationCounter;
  xlsCondFormatCache* c = format->cache();
  if (c != nullptr && c->stamp == stamp) return c;
  auto fresh = std::make_unique<xlsCondFormatCache>();
  fresh->stamp = stamp;
  const xlsRange* first = format->getRange(0);
  // Without a range or sheet the empty cache is still stored, so callers have to test sorted for
  // emptiness before using its ends.
  if (first != nullptr && sheet_ != nullptr) {
    xlsCellIterator it(sheet_, *first);
    for (int32_t more = it.first(); more != 0; more = it.next()) {
      // Text, blanks and errors are left out, so they count neither in the average nor in ranks
      // and percentiles.
      if (!it.cell()->isNumber()) continue;
      const double v = it.cell()->getNumber();
      fresh->sorted.push_back(v);
      fresh->sum += v;
    }
    std::sort(fresh->sorted.begin(), fresh->sorted.end());
  }
  // The raw pointer is taken before the move, because fresh is null afterwards.
  c = fresh.get();
  format->setCache(std::move(fresh));
  return c;
}

// Gives the text as formatted for display, so text rules compare what the cell shows rather than
// its stored content.
std::u16string xlsCondFormatEvaluator::displayText(int32_t row, int32_t col) {
  xlsFormattedText formatted;
  sheet_->getFormattedText(row, col, &formatted);
  xlsTextBuffer display;
  formatted.toDisplayText(&display);
  return UnitsOf(display.toString());
}

// The result tells whether the differential format exists, not whether it has a fill. A format
// with only a font returns true and leaves a fill set by an earlier rule in place.
bool xlsCondFormatEvaluator::fillWithDifferentialFormat(int32_t dxfIndex, xlsCondPaint* out) {
  const xlsDxfList* list = book_ == nullptr || dxfIndex < 0 ? nullptr : book_->getDxfList();
  const xlsDxf* dxf = list == nullptr ? nullptr : list->getAt(dxfIndex);
  if (dxf == nullptr) return false;
  const xlsCellFill* fill = dxf->getFill();
  // Accepts patterns 0 to 18. Kinds 0 and 1 are both passed on as 1, without a hatch; from 2 up
  // the kind is kept, with foreColour as the ground and backColour as the hatch lines.
  if (fill != nullptr && (fill->pattern == 0 || fill->pattern == 1 || (fill->pattern >= 2 && fill->pattern <= 18))) {
    out->hasFill = true;
    out->fillColour = colourOf(fill->foreColour);
    out->fillPattern = fill->pattern >= 2 ? fill->pattern : 1;
    out->fillHatchColour = colourOf(fill->backColour);
  }
  return true;
}

bool xlsCondFormatEvaluator::useRuleStyle(int32_t dxfIndex, xlsCondPaint* out) {
  const xlsDxfList* list = book_ == nullptr || dxfIndex < 0 ? nullptr : book_->getDxfList();
  const xlsDxf* dxf = list == nullptr ? nullptr : list->getAt(dxfIndex);
  if (dxf == nullptr) return false;
  // Only the pointer is kept, so a later matching rule replaces the whole style instead of merging
  // with it.
  out->dxf = dxf;
  return true;
}

// Runs both steps, fill first. Each fails only when the differential format is not found, so the
// two results agree.
bool xlsCondFormatEvaluator::applyDxf(int32_t dxfIndex, xlsCondPaint* out) {
  const bool filled = fillWithDifferentialFormat(dxfIndex, out);
  return useRuleStyle(dxfIndex, out) && filled;
}

// The result is never null: an unknown code gives an operator that matches nothing, so callers can
// use it unchecked.
std::unique_ptr<xlsCondOperator> xlsCondOperator::make(int32_t code) {
  switch (code) {
    case kCondOpBetween:
    case kCondOpNotBetween:
      return std::make_unique<xlsCondOpBetween>(code == kCondOpNotBetween);
    case kCondOpEqual:
    case kCondOpNotEqual:
      return std::make_unique<xlsCondOpEqual>(code == kCondOpNotEqual);
    case kCondOpGreaterThan:
    case kCondOpGreaterThanOrEqual:
      return std::make_unique<xlsCondOpGreater>(code == kCondOpGreaterThanOrEqual);
    case kCondOpLessThan:
    case kCondOpLessThanOrEqual:
      return std::make_unique<xlsCondOpLess>(code == kCondOpLessThanOrEqual);
    default:
      return std::make_unique<xlsCondOpNone>();
  }
}

bool xlsCondOperator::matches(xlsCondFormatEvaluator*, const xlsCondRule*, int32_t, int32_t,
                              double v, double f) const {
  // The second order is a filler 0, since the one-operand operators ignore it. Between overrides
  // this method.
  return holds(Order(v, f), 0);
}

bool xlsCondOperator::matchAndFill(xlsCondFormatEvaluator* context, const xlsCondRule* rule,
                                   int32_t row, int32_t col, double v, double f, int32_t dxfIndex,
                                   xlsCondPaint* out) const {
  if (!matches(context, rule, row, col, v, f)) return false;
  // With out null the match alone decides. Otherwise a match whose differential format is missing
  // counts as no match.
  return out == nullptr || context->fillWithDifferentialFormat(dxfIndex, out);
}

int32_t xlsCondOperator::matchAndDrawContent(xlsCondFormatEvaluator* context,
                                             const xlsCondRule* rule, int32_t row, int32_t col,
                                             double v, double f, int32_t dxfIndex,
                                             xlsCondPaint* out) const {
  if (!matches(context, rule, row, col, v, f)) return 0;
  if (out != nullptr && !context->useRuleStyle(dxfIndex, out)) return 0;
  return 2;
}

// Both bounds count as inside. A value 5 against 5 and 10 gives orders 0 and -1, which is true for
// between and false for not between.
bool xlsCondOpBetween::holds(int32_t order, int32_t order2) const {
  const bool inside = order >= 0 && order2 <= 0;
  return inside != outside_;
}

bool xlsCondOpBetween::matches(xlsCondFormatEvaluator* context, const xlsCondRule* rule,
                               int32_t row, int32_t col, double v, double f) const {
  double f1 = 0;
  // If the second operand can't be evaluated the rule doesn't match, and that holds for not
  // between as well.
  if (rule == nullptr || !rule->evaluateNumber(context->sheet(), 1, row, col, &f1)) return false;
  // Sorting the operands lets a rule written as 10 and 1 cover the same range as 1 and 10.
  const double lo = std::min(f, f1), hi = std::max(f, f1);
  return holds(Order(v, lo), Order(v, hi));
}

int32_t xlsCondFormatEvaluator::evaluate(int32_t row, int32_t col, int32_t cellWidth, xlsCondPaint* out) {
  if (out == nullptr) return 0;
  *out = xlsCondPaint();
  // The paint has been reset by now, so on an early return the caller sees the defaults and not
  // the previous cell's results.
  const xlsCondFormatHolder* holder = xlsCondFormatHolder::peekHolder(sheet_);
  if (holder == nullptr || !holder->hasFormatAt(row, col)) return 0;
  const xlsCondFormatList* list = holder->getList();
  const xlsCellRecord* cell = sheet_->getCell(row, col);
  const bool number = cell != nullptr && cell->isNumber();
  // The 0 is a placeholder; bars, icons and colour scales use v only when number is true.
  const double v = number ? cell->getNumber() : 0;
  const xlsCondRule* icon = nullptr;
  const xlsCondFormat* iconFormat = nullptr;
  // A matching rule that stops the rest: rules of larger priority numbers
  // do not apply to the cell.
  int32_t stopAt = INT32_MAX;
  // This pass must finish before anything is painted, because a stopping rule may sit in a later
  // format than the rules it holds back. With matching stop rules of priority 3 and 5, stopAt
  // becomes 3: rules up to 3 still apply, the stopping one included, and 4 upwards are skipped.
  for (int32_t fi = 0; fi < list->getCount(); ++fi) {
    const xlsCondFormat* format = list->getFormat(fi);
    if (!format->containsCell(row, col)) continue;
    for (int32_t ri = 0; ri < format->getRuleCount(); ++ri) {
      const xlsCondRule* rule = format->getRule(ri);
      // The cheap tests come first, so ruleMatches runs only for a rule that could lower stopAt.
      // Colour scales, data bars and icon sets can't stop others.
      if (rule->stopIfTrue != 0 && rule->priority < stopAt && rule->type != kCondColorScale &&
          rule->type != kCondDataBar && rule->type != kCondIconSet && ruleMatches(format, rule, row, col))
        stopAt = rule->priority;
    }
  }
  for (int32_t fi = 0; fi < list->getCount(); ++fi) {
    const xlsCondFormat* format = list->getFormat(fi);
    if (!format->containsCell(row, col)) continue;
    // Fill rules, the last first: the smallest priority number is applied last.
    for (int32_t ri = format->getRuleCount() - 1; ri >= 0; --ri) {
      const xlsCondRule* rule = format->getRule(ri);
      if (rule->type == kCondDataBar || rule->type == kCondIconSet || rule->priority > stopAt) continue;
      bool drew = false;
      if (rule->type == kCondColorScale) {
        uint32_t colour = 0;
        if (number && colourScaleColour(format, rule, v, &colour)) {
          out->hasFill = true;
          out->fillColour = colour;
          out->fillPattern = 1;
          drew = true;
        }
      } else if (rule->type == kCondCellIs) {
        // Passes out, so a match paints inside the call. The other fill rules are tested first and
        // painted by applyDxf.
        drew = cellIsMatches(rule, row, col, out);
      } else if (ruleMatches(format, rule, row, col)) {
        drew = applyDxf(rule->dxfIndex, out);
      }
      // Overwritten by each fill rule tried, so a last rule that doesn't match sets it to 0 even
      // when an earlier one left a fill in out.
      out->fillResult = drew ? 1 : 0;
    }
    // The first data bar that draws.
    if (number) {
      for (int32_t ri = 0; ri < format->getRuleCount(); ++ri) {
        const xlsCondRule* rule = format->getRule(ri);
        if (rule->type != kCondDataBar || rule->dataBar == nullptr || rule->priority > stopAt) continue;
        const int32_t length = dataBarLength(format, rule, v, cellWidth);
        // A negative length means this bar can't be drawn, so the next one is tried. A length of 0
        // is a valid bar and ends the walk.
        if (length < 0) continue;
        out->barLength = length;
        out->barColour = rule->dataBar->colours.empty() ? 0x84C663 : colourOf(rule->dataBar->colours[0]);
        out->barGradient = rule->dataBar->gradient != 0;
        break;
      }
    }
    for (int32_t ri = 0; ri < format->getRuleCount(); ++ri) {
      const xlsCondRule* rule = format->getRule(ri);
      if (rule->type != kCondIconSet || rule->iconSet == nullptr || rule->priority > stopAt) continue;
      // Icon rules compete across all formats covering the cell. The strict comparison keeps the
      // first one found when priorities are equal. Its format is remembered too, because the
      // thresholds depend on that format's values.
      if (icon == nullptr || rule->priority < icon->priority) icon = rule, iconFormat = format;
    }
  }
  if (icon != nullptr && number) {
    const int32_t position = iconPosition(iconFormat, icon, v);
    if (position >= 0) {
      out->iconSet = icon->iconSet->iconSetCode;
      out->iconPosition = position;
      out->iconNumber = xlsCondIconNumber(out->iconSet, position);
    }
  }
  // Returned even when no rule matched: it means only that a format covers the cell.
  return 1;
}

// Tests a rule without painting, for both the stop pass and the fill pass. Colour scales, data
// bars and icon sets fall to the default and never match here.
bool xlsCondFormatEvaluator::ruleMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row,
                                         int32_t col) {
  const xlsCellRecord* cell = sheet_->getCell(row, col);
  const bool number = cell != nullptr && cell->isNumber();
  const double v = number ? cell->getNumber() : 0;
  switch (rule->type) {
    case kCondCellIs:
      return cellIsMatches(rule, row, col);
    case kCondExpression:
      return !rule->formulas.empty() && rule->evaluateBool(sheet_, rule->formulas[0], row, col);
    case kCondAboveAverage: {
      if (!number) return false;
      const xlsCondFormatCache* c = valuesOf(format);
      const double mean = c->sorted.empty() ? 0 : c->sum / static_cast<double>(c->sorted.size());
      // Equality is settled before the side is chosen, so it works for above and below alike. With
      // 10, 20 and 30 the mean is 20, and a cell of 20 matches only when equalAverage is set.
      if (rule->equalAverage != 0 && v == mean) return true;
      return rule->aboveAverage != 0 ? v > mean : v < mean;
    }
    case kCondTop10:
      return number && top10Matches(format, rule, v, col);
    case kCondDuplicateValues:
    case kCondUniqueValues:
      return duplicateMatches(format, rule, row, col);
    case kCondContainsText:
    case kCondNotContainsText:
    case kCondBeginsWith:
    case kCondEndsWith:
    case kCondTimePeriod:
      return textRuleMatches(format, rule, row, col);
    case kCondContainsBlanks:
    case kCondNotContainsBlanks: {
      // A missing cell, an empty one and a string with nothing but spaces all count as blank. For
      // an empty string find_first_not_of returns npos too.
      bool blank = cell == nullptr || cell->isEmpty();
      if (!blank && cell->isString()) {
        const std::u16string t = UnitsOf(cell->getText() != nullptr ? cell->getText()->toString() : KrString());
        blank = t.find_first_not_of(u' ') == std::u16string::npos;
      }
      return (rule->type == kCondContainsBlanks) == blank;
    }
    case kCondContainsErrors:
    case kCondNotContainsErrors: {
      // A missing cell has no error, so it matches the "not contains errors" rule.
      const bool error = cell != nullptr && cell->isError();
      return (rule->type == kCondContainsErrors) == error;
    }
    default:
      return false;
  }
}

bool xlsCondFormatEvaluator::cellIsMatches(const xlsCondRule* rule, int32_t row, int32_t col,
                                           xlsCondPaint* out) {
  if (rule->formulas.empty()) return false;
  const xlsCellRecord* cell = sheet_->getCell(row, col);
  const std::unique_ptr<xlsCondOperator> op = xlsCondOperator::make(rule->op);
  if (cell != nullptr && cell->isNumber()) {
    double f0 = 0;
    if (!rule->evaluateNumber(sheet_, 0, row, col, &f0)) return false;
    const double v = cell->getNumber();
    const bool filled = op->matchAndFill(this, rule, row, col, v, f0, rule->dxfIndex, out);
    // Both calls are made before the results are joined. Calling them inside the || would skip the
    // style whenever the fill succeeded.
    const bool drawn =
        op->matchAndDrawContent(this, rule, row, col, v, f0, rule->dxfIndex, out) != 0;
    return filled || drawn;
  }
  // What is neither number nor text, such as a blank or an error, never matches, not even with
  // "not equal".
  if (cell == nullptr || !cell->isString()) return false;
  KrString operand;
  if (!rule->evaluateText(sheet_, row, col, &operand)) return false;
  const std::u16string text = displayText(row, col);
  bool match = false;
  if (op->operandCount() == 2) {
    KrString second;
    if (rule->formulas.size() < 2) return false;
    // evaluateText takes no formula index, so the second operand is placed alone in a temporary
    // rule.
    xlsCondRule probe;
    probe.formulas.assign(1, rule->formulas[1]);
    if (!probe.evaluateText(sheet_, row, col, &second)) return false;
    match = op->holds(CompareTexts(text, UnitsOf(operand)), CompareTexts(text, UnitsOf(second)));
  } else {
    match = op->holds(CompareTexts(text, UnitsOf(operand)), 0);
  }
  return match && (out == nullptr || applyDxf(rule->dxfIndex, out));
}

bool xlsCondFormatEvaluator::top10Matches(const xlsCondFormat* format, const xlsCondRule* rule, double v,
                                          int32_t) {
  if (rule->rank <= 0) return false;
  const std::vector<double>& s = valuesOf(format)->sorted;
  const int64_t count = static_cast<int64_t>(s.size());
  if (rule->percent != 0) {
    if (count == 0) return false;
    // When all values are equal, a top percent rule marks every cell. A bottom percent rule goes
    // on to the count below.
    if (rule->bottom == 0 && s.front() == s.back()) return true;
    // The cell is one of the k largest (smallest) values: a number of a
    // later range that only passes the threshold is not among them.
    const int64_t k = std::min(count, std::max<int64_t>(1, count * rule->rank / 100));
    // k is rounded down but is at least 1 and at most count: 10 percent of 25 values gives 2. The
    // top takes the last k sorted values and the bottom the first k, and the search asks whether v
    // is one of them.
    const auto from = rule->bottom != 0 ? s.begin() : s.end() - k;
    return std::binary_search(from, from + k, v);
  }
  const int64_t n = rule->rank;
  // No numbers to rank against: the top n still holds every cell, the
  // bottom n none.
  if (count == 0) return rule->bottom == 0;
  // Besides answering the case where everything fits, n >= count keeps both indexes below in
  // range.
  if (s.front() == s.back() || n >= count) return true;
  // Compares with the first value beyond the wanted n. For 1, 2, 3, 4, 5 and a top 2, the index is
  // 5 - 1 - 2 = 2, the value there is 3, and so 4 and 5 match.
  return rule->bottom != 0 ? s[static_cast<size_t>(n)] > v : s[static_cast<size_t>(count - 1 - n)] < v;
}

bool xlsCondFormatEvaluator::duplicateMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row,
                                              int32_t col) {
  const xlsCellRecord* cell = sheet_->getCell(row, col);
  if (cell == nullptr || cell->isEmpty()) return false;
  // Called for its effect: it makes sure the cache is current before the pointer that can be
  // modified is fetched.
  valuesOf(format);
  xlsCondFormatCache* c = format->cache();
  // Counting is put off until a duplicate or unique rule asks, then done once per cache. A rebuilt
  // cache starts with countsMade false and is counted again.
  if (!c->countsMade) {
    c->countsMade = true;
    const xlsRange* first = format->getRange(0);
    xlsCellIterator it(sheet_, *first);
    for (int32_t more = it.first(); more != 0; more = it.next()) {
      if (it.cell()->isNumber()) {
        ++c->numberCounts[it.cell()->getNumber()];
      } else if (it.cell()->isString()) {
        // Texts are counted by their displayed form, case included, and the lookup below must
        // build its key the same way.
        ++c->textCounts[displayText(it.row(), it.column())];
      }
    }
  }
  int32_t n = 0;
  const xlsRange* first = format->getRange(0);
  // Only cells of the first range were counted, so only such a cell has itself in n.
  const bool inside = first != nullptr && first->contains(row, col);
  if (cell->isNumber()) {
    auto it = c->numberCounts.find(cell->getNumber());
    n = it == c->numberCounts.end() ? 0 : it->second;
  } else if (cell->isString()) {
    auto it = c->textCounts.find(displayText(row, col));
    n = it == c->textCounts.end() ? 0 : it->second;
  } else {
    return false;
  }
  // The cell itself is not its own duplicate.
  const int32_t others = inside ? n - 1 : n;
  // With n = 1, a cell of the first range has no others and is unique, while a cell of a later
  // range has one other and is a duplicate.
  return rule->type == kCondDuplicateValues ? others > 0 : others == 0;
}

bool xlsCondFormatEvaluator::textRuleMatches(const xlsCondFormat* format, const xlsCondRule* rule, int32_t row,
                                             int32_t col) {
  const xlsCellRecord* cell = sheet_->getCell(row, col);
  if (cell == nullptr) return false;
  const xlsRange* first = format->getRange(0);
  if (first == nullptr) return false;
  if (rule->type == kCondTimePeriod || rule->type == kCondContainsText) {
    if (rule->type == kCondTimePeriod ? !cell->isNumber() : !cell->isString()) return false;
    // The attempt is recorded as well as the formula, so a build that gave null isn't repeated for
    // each cell. The formula is built for the top-left cell of the first range and then evaluated
    // at the cell being tested.
    if (!rule->builtTried) {
      rule->builtTried = true;
      rule->builtFormula = rule->type == kCondTimePeriod
                               ? xlsCondBuildTimePeriodFormula(sheet_, first->row1, first->col1, rule->timePeriod)
                               : xlsCondBuildContainsTextFormula(sheet_, first->row1, first->col1, rule->text);
    }
    return rule->builtFormula != nullptr && rule->evaluateBool(sheet_, rule->builtFormula, row, col);
  }
  // A number or other non-empty content that isn't text can't contain the needle, so only "not
  // contains" accepts it.
  if (!cell->isString()) return rule->type == kCondNotContainsText && !cell->isEmpty();
  const std::u16string text = Folded(displayText(row, col)), needle = Folded(UnitsOf(rule->text));
  switch (rule->type) {
    case kCondNotContainsText:
      return text.find(needle) == std::u16string::npos;
    // compare cuts the count to the text's length, so a text shorter than the needle is simply
    // unequal.
    case kCondBeginsWith:
      return text.compare(0, needle.size(), needle) == 0;
    case kCondEndsWith:
      // The size test must come first, since the unsigned subtraction would wrap for a text
      // shorter than the needle.
      return text.size() >= needle.size() && text.compare(text.size() - needle.size(), needle.size(), needle) == 0;
    default:
      return false;
  }
}

namespace {
// The number a value point stands for among the sorted values.
bool PointValue(xlsSheet* sheet, const xlsCondFormat* format, const xlsCondValuePoint& p,
                const std::vector<double>& s, double* out) {
  // The values must not be empty here; each caller checks that before calling.
  const double lo = s.front(), hi = s.back();
  switch (p.kind) {
    case kCondValueMin:
      *out = lo;
      return true;
    case kCondValueMax:
      *out = hi;
      return true;
    case kCondValueNum:
      *out = p.value;
      return true;
    // Percent measures along the distance from lowest to highest, while percentile goes by rank.
    // For 0, 0, 0, 100 the 50 percent point is 50, but the 50th percentile is 0.
    case kCondValuePercent:
      *out = lo + std::min(100.0, std::max(0.0, p.value)) / 100 * (hi - lo);
      return true;
    case kCondValuePercentile:
      *out = Percentile(s, p.value);
      return true;
    // The formula is evaluated at the top-left cell of the first range, not at the painted cell,
    // so one threshold serves the whole format.
    case kCondValueFormula: {
      const xlsRange* first = format->getRange(0);
      xlsCondRule probe;
      probe.formulas.assign(1, p.formula);
      return first != nullptr && probe.evaluateNumber(sheet, 0, first->row1, first->col1, out);
    }
    default:
      return false;
  }
}
}  // namespace

bool xlsCondFormatEvaluator::colourScaleColour(const xlsCondFormat* format, const xlsCondRule* rule, double v,
                                               uint32_t* out) {
  const xlsCondColorScale* scale = rule->colorScale;
  if (scale == nullptr || book_ == nullptr) return false;
  const size_t n = scale->colours.size();
  if ((n != 2 && n != 3) || scale->points.size() < n) return false;
  const std::vector<double>& s = valuesOf(format)->sorted;
  if (s.empty()) return false;
  double anchors[3] = {0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    // One point without a value drops the whole scale, since its colours couldn't be placed.
    if (!PointValue(sheet_, format, scale->points[i], s, &anchors[i])) return false;
  }
  uint32_t colours[3];
  for (size_t i = 0; i < n; ++i) colours[i] = colourOf(scale->colours[i]);
  if (s.front() == s.back()) {
    // All values equal: a two-colour scale has no direction, a three-colour
    // scale shows its last colour.
    if (n == 2) return false;
    *out = colours[2];
    return true;
  }
  const double first = anchors[0], last = anchors[n - 1];
  // Values beyond the ends take the end colours. Past these two tests v lies strictly between
  // first and last, so the divisor last - first is positive.
  if (v <= first) {
    *out = colours[0];
  } else if (v >= last) {
    *out = colours[n - 1];
  } else if (n == 2) {
    *out = Lerp(colours[0], colours[1], (v - first) / (last - first));
  } else {
    // A middle point outside the ends is pulled to the nearer one, so each half runs in the right
    // direction. With anchors 0, 50 and 100, a value of 25 is halfway from the first colour to the
    // second.
    const double mid = std::min(std::max(anchors[1], first), last);
    if (v <= mid) {
      *out = mid > first ? Lerp(colours[0], colours[1], (v - first) / (mid - first)) : colours[1];
    } else {
      *out = last > mid ? Lerp(colours[1], colours[2], (v - mid) / (last - mid)) : colours[2];
    }
  }
  return true;
}

int32_t xlsCondFormatEvaluator::dataBarLength(const xlsCondFormat* format, const xlsCondRule* rule, double v,
                                              int32_t width) {
  const xlsCondDataBar* bar = rule->dataBar;
  // Returns -1 for a bar that can't be drawn, as opposed to 0 for one of no length; evaluate tells
  // the two apart.
  if (bar == nullptr || width <= 0) return -1;
  const std::vector<double>& s = valuesOf(format)->sorted;
  if (s.empty()) return 0;
  const int32_t minLength = width / 10, maxLength = 90 * width / 100;
  // A rule that lists fewer than two points falls back to the lowest and highest values for the
  // ones it lacks.
  xlsCondValuePoint minPoint, maxPoint;
  minPoint.kind = kCondValueMin;
  maxPoint.kind = kCondValueMax;
  if (bar->points.size() >= 1) minPoint = bar->points[0];
  if (bar->points.size() >= 2) maxPoint = bar->points[1];
  double lo = s.front(), hi = s.back();
  // Unlike a colour scale, a bar survives a point without a value and uses the matching end of the
  // data instead.
  if (!PointValue(sheet_, format, minPoint, s, &lo)) lo = s.front();
  if (!PointValue(sheet_, format, maxPoint, s, &hi)) hi = s.back();
  // With these kinds a value at or past the limit gives an empty or a full-width bar. With the
  // others the length stays between about 10 and 90 percent of the width.
  auto thresholdKind = [](int32_t k) { return k == kCondValueNum || k == kCondValuePercent || k == kCondValuePercentile; };
  if (thresholdKind(minPoint.kind) && v <= lo) return 0;
  if (thresholdKind(maxPoint.kind) && v >= hi) return width;
  double length;
  // Equal limits would divide by zero, so the bar gets half the maximum: 45 pixels in a cell 100
  // wide.
  if (hi == lo) {
    length = maxLength / 2.0;
  } else {
    const double t = std::min(1.0, std::max(0.0, (v - lo) / (hi - lo)));
    // In a cell 100 wide with limits 0 and 50, a value of 25 gives t = 0.5 and 10 + 0.5 * 80 = 50
    // pixels.
    length = minLength + t * (maxLength - minLength);
  }
  return std::min(width, std::max(0, static_cast<int32_t>(length)));
}

int32_t xlsCondFormatEvaluator::iconPosition(const xlsCondFormat* format, const xlsCondRule* rule, double v) {
  const xlsCondIconSet* set = rule->iconSet;
  if (set == nullptr || !xlsCondIsIconSet(set->iconSetCode)) return -1;
  const int32_t icons = xlsCondIconCount(set->iconSetCode);
  const std::vector<double>& s = valuesOf(format)->sorted;
  // Limited by the points present, so a set with fewer points than icons is never read past its
  // end.
  const int32_t n = std::min<int32_t>(icons, static_cast<int32_t>(set->points.size()));
  if (s.empty() || n <= 0) return 0;
  // Point i opens bucket i: the value reaches it (or passes it, when the
  // point is not "greater or equal").
  int32_t bucket = 0;
  // Starts at 1 because bucket 0 needs no threshold. The loop doesn't stop at a miss, so the
  // highest point reached wins, and a point without a value is passed over. With thresholds 0, 33
  // and 67, a value of 50 ends in bucket 1.
  for (int32_t i = 1; i < n; ++i) {
    double t = 0;
    if (!PointValue(sheet_, format, set->points[static_cast<size_t>(i)], s, &t)) continue;
    const bool reached = set->points[static_cast<size_t>(i)].gte != 0 ? v >= t : v > t;
    if (reached) bucket = i;
  }
  // Reversing mirrors the buckets: of three, bucket 2 becomes position 0 and bucket 1 stays.
  return set->reverse != 0 ? n - 1 - bucket : bucket;
}
