/*
 * Keeps a sheet's conditional formats as a tree: the holder has a list, each format has ranges and
 * rules sorted by priority, and a rule owns its colour scale, icon set or data bar. Names become
 * numeric codes by their position in the tables at the top. Formulas are compiled through the
 * workbook's formula context and evaluated for a given cell; rules only borrow them. The holder
 * adds preset rules and cuts or extends ranges, and a change of ranges must drop the format's
 * cache. The last functions build formulas for text and time-period conditions.
 */
#include "sheet/book/xlsCondFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsNumericHelpers.h"
#include "sheet/formula/xlsOperand.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellIterator.h"
#include "sheet/book/xlsCellRecord.h"
#include "sheet/book/xlsCondFormatEval.h"
#include "sheet/book/xlsDxf.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Turns a name into first plus its position in the table, comparing case-sensitively; a null or
// unknown name gives the fallback. With first 257, equal at position 4 of kOperators becomes 261,
// so moving a table entry changes its code.
int32_t CodeOf(const char* name, const char* const* names, int32_t count, int32_t first, int32_t fallback) {
  if (name == nullptr) return fallback;
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(name, names[i]) == 0) return first + i;
  }
  return fallback;
}

const char* const kRuleTypes[] = {"aboveAverage",      "beginsWith",        "cellIs",          "colorScale",
                                  "containsBlanks",    "containsErrors",    "containsText",    "dataBar",
                                  "duplicateValues",   "endsWith",          "expression",      "iconSet",
                                  "notContainsBlanks", "notContainsErrors", "notContainsText", "timePeriod",
                                  "top10",             "uniqueValues"};
const char* const kOperators[] = {"beginsWith",         "between",  "containsText", "endsWith",
                                  "equal",              "greaterThan", "greaterThanOrEqual", "lessThan",
                                  "lessThanOrEqual",    "notBetween",  "notContains",        "notEqual"};
const char* const kValueKinds[] = {"formula", "max", "min", "num", "percent", "percentile"};
// Each position here is also a row of kIcons below, where -1 fills the places past the set's last
// icon. The two tables must keep the same order.
const char* const kIconSets[] = {"3Arrows",         "3ArrowsGray",     "3Flags",     "3Signs",     "3Symbols",
                                 "3Symbols2",       "3TrafficLights1", "3TrafficLights2", "4Arrows", "4ArrowsGray",
                                 "4Rating",         "4RedToBlack",     "4TrafficLights",  "5Arrows", "5ArrowsGray",
                                 "5Quarters",       "5Rating",         "3Triangles",      "3Stars",  "5Boxes"};
// Icon numbers by set (513..532) and position.
const int8_t kIcons[20][5] = {
    {36, 34, 32, -1, -1}, {41, 39, 37, -1, -1}, {2, 1, 0, -1, -1},      {52, 51, 42, -1, -1},
    {8, 7, 6, -1, -1},    {11, 10, 9, -1, -1},  {44, 43, 42, -1, -1},   {14, 13, 12, -1, -1},
    {36, 35, 33, 32, -1}, {41, 40, 38, 37, -1}, {47, 48, 49, 50, -1},   {21, 20, 19, 18, -1},
    {45, 44, 43, 42, -1}, {36, 35, 34, 33, 32}, {41, 40, 39, 38, 37},   {31, 30, 29, 28, 27},
    {46, 47, 48, 49, 50}, {17, 16, 15, -1, -1}, {5, 4, 3, -1, -1},      {26, 25, 24, 23, 22}};

template <class T>
T* CloneOf(const T* part) {
  if (part == nullptr) return nullptr;
  return static_cast<T*>(part->clone(nullptr));
}

// The formula context and sheet index a rule's formulas use.
xlsFormulaContext* ContextOf(xlsSheet* sheet) {
  xlsBook* book = sheet == nullptr ? nullptr : sheet->getBook();
  return book == nullptr ? nullptr : book->getFormulaContext();
}

bool Evaluate(xlsSheet* sheet, const xlsFormula* f, int32_t row, int32_t col, xlsOperand* out) {
  xlsFormulaContext* context = ContextOf(sheet);
  if (context == nullptr || f == nullptr) return false;
  return context->evaluate(f, sheet->getBook(), sheet->getSheetIndex(), row, col, out);
}

KrString FromUtf8(const std::string& text) {
  if (text.empty()) return KrString();
  // One unit per byte is enough, since UTF-8 never needs fewer bytes than UTF-16 needs units: a
  // 4-byte character takes two units. The text is then cut at the first zero unit.
  std::vector<uint16_t> units(text.size() + 16);
  const int32_t n = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                                 units.data(), static_cast<int32_t>(units.size()));
  int32_t end = 0;
  while (end < n && units[static_cast<size_t>(end)] != 0) ++end;
  return KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(end));
}

// Makes a string literal for formula text: a quote inside is doubled, so a"b comes out as "a""b"
// and does not end the literal early.
std::string QuotedText(const KrString& text) {
  std::string utf8;
  appendUtf8(utf8, text);
  std::string q = "\"";
  for (char c : utf8) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

std::string CellName(int32_t row, int32_t col) {
  std::string letters;
  // Column letters are base 26 without a zero digit, hence the c - 1. Column 27 starts as 28: 27 %
  // 26 gives B, 27 / 26 leaves 1, which puts A in front, so the name is AB.
  for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

const xlsFormula* Compile(xlsSheet* sheet, int32_t row, int32_t col, const std::string& text) {
  xlsFormulaContext* context = ContextOf(sheet);
  if (context == nullptr || text.empty()) return nullptr;
  int16_t error = 0;
  return context->compileFormula(sheet->getBook(), sheet->getSheetIndex(), row, col, text, &error);
}
}  // namespace

int32_t xlsCondRuleTypeOf(const char* name) { return CodeOf(name, kRuleTypes, 18, 1, kCondNone); }
int32_t xlsCondOperatorOf(const char* name) { return CodeOf(name, kOperators, 12, 257, kCondOpNone); }
int32_t xlsCondValueKindOf(const char* name) { return CodeOf(name, kValueKinds, 6, 1, kCondValueOther); }
int32_t xlsCondIconSetOf(const char* name) { return CodeOf(name, kIconSets, 20, kCondIconSetFirst, kCondIconSetNone); }

// Counts the icons up to the -1 filler: 525 is row 12, {45, 44, 43, 42, -1}, and gives 4. A code
// that is no icon set gives 0.
int32_t xlsCondIconCount(int32_t iconSet) {
  if (!xlsCondIsIconSet(iconSet)) return 0;
  int32_t n = 0;
  while (n < 5 && kIcons[iconSet - kCondIconSetFirst][n] >= 0) ++n;
  return n;
}

// A position outside the set gives 0, which is also a real icon number (the third icon of set
// 515), so only the count tells the two apart.
int32_t xlsCondIconNumber(int32_t iconSet, int32_t position) {
  if (position < 0 || position >= xlsCondIconCount(iconSet)) return 0;
  return kIcons[iconSet - kCondIconSetFirst][position];
}

// ---- parts --------------------------------------------------------------------------------

xlsObj* xlsCondColorScale::clone(void* context) const {
  auto* c = new xlsCondColorScale();
  c->copyFrom(this, context);
  return c;
}

void xlsCondColorScale::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsCondColorScale*>(source);
  if (s == nullptr || s == this) return;
  colours = s->colours;
  points = s->points;
}

xlsObj* xlsCondIconSet::clone(void* context) const {
  auto* c = new xlsCondIconSet();
  c->copyFrom(this, context);
  return c;
}

void xlsCondIconSet::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsCondIconSet*>(source);
  if (s == nullptr || s == this) return;
  iconSetCode = s->iconSetCode;
  reverse = s->reverse;
  points = s->points;
}

xlsObj* xlsCondDataBar::clone(void* context) const {
  auto* c = new xlsCondDataBar();
  c->copyFrom(this, context);
  return c;
}

void xlsCondDataBar::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsCondDataBar*>(source);
  if (s == nullptr || s == this) return;
  colours = s->colours;
  points = s->points;
  gradient = s->gradient;
}

// ---- rule ---------------------------------------------------------------------------------

xlsCondRule::~xlsCondRule() {
  delete colorScale;
  delete iconSet;
  delete dataBar;
}

xlsObj* xlsCondRule::clone(void* context) const {
  auto* r = new xlsCondRule(workbook);
  r->copyFrom(this, context);
  return r;
}

// Copies the plain fields but clones the three parts, because each rule deletes its own in the
// destructor. The formulas are copied as pointers, so both rules then share them.
void xlsCondRule::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsCondRule*>(source);
  // The self test protects the deletes below: a rule copied onto itself would free its parts and
  // then clone them.
  if (s == nullptr || s == this) return;
  type = s->type;
  priority = s->priority;
  dxfIndex = s->dxfIndex;
  op = s->op;
  formulas = s->formulas;
  bottom = s->bottom;
  percent = s->percent;
  stopIfTrue = s->stopIfTrue;
  aboveAverage = s->aboveAverage;
  equalAverage = s->equalAverage;
  excluded = s->excluded;
  rank = s->rank;
  stdDev = s->stdDev;
  text = s->text;
  timePeriod = s->timePeriod;
  delete colorScale;
  delete iconSet;
  delete dataBar;
  colorScale = CloneOf(s->colorScale);
  iconSet = CloneOf(s->iconSet);
  dataBar = CloneOf(s->dataBar);
  workbook = s->workbook;
  builtFormula = nullptr;
  builtTried = false;
}

// One leading equals sign is dropped, so =5 and 5 compile alike. A text that yields no formula
// still takes a place as null, which keeps the index of the formulas added after it; evaluation
// treats null as no result.
bool xlsCondRule::addFormulaText(xlsSheet* sheet, int32_t row, int32_t col, const std::string& formulaText) {
  std::string t = formulaText;
  if (!t.empty() && t[0] == '=') t.erase(0, 1);
  const xlsFormula* f = Compile(sheet, row, col, t);
  formulas.push_back(f);
  return f != nullptr;
}

bool xlsCondRule::evaluateNumber(xlsSheet* sheet, int32_t index, int32_t row, int32_t col, double* out) const {
  if (index < 0 || index >= static_cast<int32_t>(formulas.size())) return false;
  xlsOperand v;
  if (!Evaluate(sheet, formulas[static_cast<size_t>(index)], row, col, &v) || v.type != xlsOperand::kNumber)
    return false;
  if (out != nullptr) *out = v.number;
  return true;
}

bool xlsCondRule::evaluateText(xlsSheet* sheet, int32_t row, int32_t col, KrString* out) const {
  if (formulas.empty()) return false;
  xlsOperand v;
  if (!Evaluate(sheet, formulas[0], row, col, &v) || v.type != xlsOperand::kText) return false;
  if (out != nullptr) *out = FromUtf8(v.text);
  return true;
}

// A number counts as true when it is not 0, so a formula giving 3 applies and one giving 0 does
// not. Text, errors and a failed evaluation count as false.
bool xlsCondRule::evaluateBool(xlsSheet* sheet, const xlsFormula* formula, int32_t row, int32_t col) const {
  xlsOperand v;
  if (!Evaluate(sheet, formula, row, col, &v)) return false;
  if (v.type == xlsOperand::kBoolean || v.type == xlsOperand::kNumber) return v.number != 0;
  return false;
}

// ---- format -------------------------------------------------------------------------------

xlsCondFormat::xlsCondFormat(xlsBook* book) : workbook(book) {}
xlsCondFormat::~xlsCondFormat() = default;

xlsObj* xlsCondFormat::clone(void* context) const {
  auto* f = new xlsCondFormat(workbook);
  f->copyFrom(this, context);
  return f;
}

void xlsCondFormat::copyFrom(const xlsObj* source, void* context) {
  const auto* s = static_cast<const xlsCondFormat*>(source);
  if (s == nullptr || s == this) return;
  ranges = s->ranges;
  rules.clear();
  for (const auto& r : s->rules) {
    if (r != nullptr) rules.emplace_back(static_cast<xlsCondRule*>(r->clone(context)));
  }
  workbook = s->workbook;
  isNew = 1;
  copied = 1;
  dropCache();
}

// Only an exact repeat is refused; a range that overlaps or lies inside another is still added.
bool xlsCondFormat::addRange(const xlsRange& range) {
  for (const xlsRange& r : ranges) {
    if (r.row1 == range.row1 && r.row2 == range.row2 && r.col1 == range.col1 && r.col2 == range.col2) return false;
  }
  ranges.push_back(range);
  dropCache();
  return true;
}

bool xlsCondFormat::insertRange(int32_t index, const xlsRange& range) {
  if (index < 0 || index > getRangeCount()) return false;
  ranges.insert(ranges.begin() + index, range);
  dropCache();
  return true;
}

// Takes ownership of the rule. The sort is stable, so rules of equal priority keep the order they
// were added in: adding 2, 1, 2 gives 1, then the first 2, then the second.
void xlsCondFormat::addRule(xlsCondRule* rule) {
  if (rule == nullptr) return;
  rules.emplace_back(rule);
  std::stable_sort(rules.begin(), rules.end(),
                   [](const std::unique_ptr<xlsCondRule>& a, const std::unique_ptr<xlsCondRule>& b) {
                     return a->priority < b->priority;
                   });
}

// Frees priority 1 for a rule about to go in front: 1 and 2 become 2 and 3. addPresetRule() calls
// it before adding its rule to a format it found.
void xlsCondFormat::bumpPriorities() {
  for (auto& r : rules) ++r->priority;
}

bool xlsCondFormat::containsCell(int32_t row, int32_t col) const {
  for (const xlsRange& r : ranges) {
    if (r.contains(row, col)) return true;
  }
  return false;
}

void xlsCondFormat::setCache(std::unique_ptr<xlsCondFormatCache> c) const { cache_ = std::move(c); }
void xlsCondFormat::dropCache() const { cache_.reset(); }

// ---- list ---------------------------------------------------------------------------------

xlsCondFormatList::~xlsCondFormatList() = default;

xlsObj* xlsCondFormatList::clone(void* context) const {
  auto* l = new xlsCondFormatList(sheet_);
  l->copyFrom(this, context);
  return l;
}

// Appends clones to the formats already here and takes no more at kMaxFormats, so a caller who
// wants a replacement clears the list first, as copyFormatsIn() does. A sheet already set is kept.
void xlsCondFormatList::copyFrom(const xlsObj* source, void* context) {
  const auto* s = static_cast<const xlsCondFormatList*>(source);
  if (s == nullptr || s == this) return;
  for (const auto& f : s->formats_) {
    if (f != nullptr && getCount() < kMaxFormats)
      formats_.emplace_back(static_cast<xlsCondFormat*>(f->clone(context)));
  }
  if (sheet_ == nullptr) sheet_ = s->sheet_;
}

void xlsCondFormatList::trim() {
  formats_.erase(std::remove_if(formats_.begin(), formats_.end(),
                                [](const std::unique_ptr<xlsCondFormat>& f) { return f == nullptr || f->ranges.empty(); }),
                 formats_.end());
}

// Answers getCount() when nothing matches, not -1. addPresetRule() passes that on to getFormat()
// and takes a null format as not found.
int32_t xlsCondFormatList::findFormatByRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const {
  for (int32_t i = 0; i < getCount(); ++i) {
    const xlsRange* r = getFormatRange(i);
    if (r != nullptr && r->row1 == row1 && r->col1 == col1 && r->row2 == row2 && r->col2 == col2) return i;
  }
  return getCount();
}

// Owns the format from the call on, even when it refuses: with a null or excluded rule, or a full
// list, the format is deleted on return. After such a refusal the caller's pointer is dead.
bool xlsCondFormatList::appendFormat(xlsCondFormat* format) {
  if (format == nullptr) return false;
  std::unique_ptr<xlsCondFormat> owned(format);
  for (const auto& r : format->rules) {
    if (r == nullptr || r->excluded != 0) return false;
  }
  if (getCount() >= kMaxFormats) return false;
  format->isNew = 0;
  formats_.push_back(std::move(owned));
  return true;
}

bool xlsCondFormatList::hasFormatAt(int32_t row, int32_t col) const {
  for (const auto& f : formats_) {
    if (f->containsCell(row, col)) return true;
  }
  return false;
}

// A later match overwrites an earlier one, so the last icon-set rule in list order wins; -1 means
// none touches the range.
int32_t xlsCondFormatList::getIconSetCodeAt(const xlsRange& range) const {
  int32_t code = -1;
  for (const auto& f : formats_) {
    for (const xlsRange& r : f->ranges) {
      if (!r.intersects(range)) continue;
      for (const auto& rule : f->rules) {
        if (rule->type == kCondIconSet && rule->iconSet != nullptr) code = rule->iconSet->iconSetCode;
      }
    }
  }
  return code;
}

void xlsCondFormatList::dropCaches() const {
  for (const auto& f : formats_) f->dropCache();
}

xlsRange xlsCondFormatList::bounds() const {
  // An inverted range, row 1 to 0, stands for no ranges at all. The flag keeps it out of the
  // result, as min() with its 1 would pull a block starting at row 5 up to row 1.
  xlsRange b(1, 1, 0, 0);
  bool any = false;
  for (const auto& f : formats_) {
    for (const xlsRange& r : f->ranges) {
      if (!any) {
        b = r;
        any = true;
      } else {
        b.row1 = std::min(b.row1, r.row1), b.col1 = std::min(b.col1, r.col1);
        b.row2 = std::max(b.row2, r.row2), b.col2 = std::max(b.col2, r.col2);
      }
    }
  }
  return b;
}

// ---- holder -------------------------------------------------------------------------------

xlsCondFormatHolder* xlsCondFormatHolder::getHolder(xlsSheet* sheet) {
  return sheet == nullptr ? nullptr : sheet->getCondFormatHolder();
}

xlsCondFormatHolder* xlsCondFormatHolder::peekHolder(const xlsSheet* sheet) {
  return sheet == nullptr ? nullptr : sheet->peekCondFormatHolder();
}

bool xlsCondFormatHolder::iconCellWithoutText(int32_t row, int32_t col) const {
  if (!hasFormats() || !list_.hasIconSetAt(row, col)) return false;
  const xlsCellRecord* cell = sheet_ == nullptr ? nullptr : sheet_->getCell(row, col);
  return cell == nullptr || !cell->isString();
}

// Only numeric cells enter the sum and the divisor: 2, a text and 4 average to 3. A range without
// numbers gives 0 instead of dividing by zero.
double xlsCondFormatHolder::getAverageIn(const xlsRange& range) const {
  if (sheet_ == nullptr) return 0;
  xlsCellIterator it(sheet_, range);
  double sum = 0;
  int64_t n = 0;
  for (int32_t more = it.first(); more != 0; more = it.next()) {
    if (it.cell()->isNumber()) sum += it.cell()->getNumber(), ++n;
  }
  return n == 0 ? 0 : RoundToDigits(sum / static_cast<double>(n), 1);
}

// Without a range the target's list is replaced. With one, formats whose range from
// getFormatRange() meets it are added whole, their ranges not cut to it. The target's own list is
// refused as a source, since clearing it would empty the source too.
void xlsCondFormatHolder::copyFormatsIn(xlsCondFormatHolder* target, const xlsCondFormatList* source,
                                        const xlsRange* range) {
  if (target == nullptr || source == nullptr || &target->list_ == source) return;
  if (range == nullptr) {
    target->list_.formats_.clear();
    target->list_.copyFrom(source, nullptr);
    return;
  }
  for (int32_t i = 0; i < source->getCount(); ++i) {
    const xlsRange* first = source->getFormatRange(i);
    if (first != nullptr && first->intersects(*range))
      target->list_.appendFormat(static_cast<xlsCondFormat*>(source->getFormat(i)->clone(nullptr)));
  }
}

namespace {
void SetPoints(std::vector<xlsCondValuePoint>* out, std::initializer_list<std::pair<int32_t, int32_t>> points) {
  out->clear();
  for (const auto& p : points) {
    xlsCondValuePoint v;
    v.kind = p.first;
    v.value = p.second;
    out->push_back(v);
  }
}

int32_t SlotOf(xlsBook* book, uint32_t argb) {
  xlsPalette* palette = book == nullptr ? nullptr : book->getPalette();
  return palette == nullptr ? 0 : palette->indexOf(argb & 0xFFFFFF, true);
}

// A new differential format with the preset's pale red fill.
int32_t PresetDxf(xlsBook* book) {
  if (book == nullptr) return -1;
  xlsDxfList* list = book->getDxfList() != nullptr ? book->getDxfList() : book->createDxfList();
  xlsDxf* dxf = list == nullptr ? nullptr : list->add();
  if (dxf == nullptr) return -1;
  xlsCellFill* fill = dxf->takeFill();
  fill->pattern = 1;
  fill->foreColour = SlotOf(book, 0xFFFFC7CE);
  fill->backColour = fill->foreColour;
  return list->getCount() - 1;
}
}  // namespace

// The preset number picks the rule: 0 to 2 compare with the typed value, 3 marks duplicates, 4 and
// 5 the top by count or percent, 6 and 7 the bottom likewise, 8 to 11 are colour scales, 12 to 14
// icon sets. The rule joins a format with exactly the same range or starts a new one, which fresh
// owns until the list takes it.
bool xlsCondFormatHolder::addPresetRule(const xlsCondRequest* q) {
  if (q == nullptr || q->preset < 0 || q->preset > 14 || sheet_ == nullptr) return false;
  xlsBook* book = sheet_->getBook();
  const xlsRange area(std::min(q->row1, q->row2), std::min(q->col1, q->col2), std::max(q->row1, q->row2),
                      std::max(q->col1, q->col2));
  const int32_t at = list_.findFormatByRange(area.row1, area.col1, area.row2, area.col2);
  std::unique_ptr<xlsCondFormat> fresh;
  xlsCondFormat* format = list_.getFormat(at);
  if (format == nullptr) {
    fresh = std::make_unique<xlsCondFormat>(book);
    fresh->isNew = 1;
    format = fresh.get();
  }
  format->workbook = book;
  format->addRange(area);
  if (fresh == nullptr) format->bumpPriorities();
  auto rule = std::make_unique<xlsCondRule>(book);
  rule->priority = 1;
  const int32_t k = q->preset;
  if (k <= 2) {
    rule->type = kCondCellIs;
    rule->op = k == 0 ? kCondOpGreaterThan : (k == 1 ? kCondOpLessThan : kCondOpEqual);
    rule->addFormulaText(sheet_, area.row1, area.col1, q->text);
  } else if (k == 3) {
    rule->type = kCondDuplicateValues;
  } else if (k <= 7) {
    rule->type = kCondTop10;
    // The typed text counts only for presets 4 and 6: 25 gives rank 25, and text that does not
    // start with a number gives 0. Presets 5 and 7 use 10 percent.
    const int32_t typed = static_cast<int32_t>(std::strtol(q->text.c_str(), nullptr, 10));
    rule->rank = (k == 4 || k == 6) ? typed : 10;
    rule->bottom = (k == 6 || k == 7) ? 1 : 0;
    rule->percent = (k == 5 || k == 7) ? 1 : 0;
  } else if (k <= 11) {
    rule->type = kCondColorScale;
    rule->colorScale = new xlsCondColorScale();
    static const uint32_t kColours[4][3] = {{0xFFF8696B, 0xFFFFEB84, 0xFF63BE7B},
                                            {0xFF63BE7B, 0xFFFFEB84, 0xFFF8696B},
                                            {0xFFF8696B, 0xFFFCFCFF, 0},
                                            {0xFFFCFCFF, 0xFFF8696B, 0}};
    // Presets 8 and 9 use three colours, 10 and 11 two, so the closing 0 in the last two table
    // rows is not read. The colours follow the order of the points, from minimum to maximum.
    const int32_t n = k <= 9 ? 3 : 2;
    for (int32_t i = 0; i < n; ++i) rule->colorScale->colours.push_back(SlotOf(book, kColours[k - 8][i]));
    if (n == 3) {
      SetPoints(&rule->colorScale->points, {{kCondValueMin, 0}, {kCondValuePercentile, 50}, {kCondValueMax, 0}});
    } else {
      SetPoints(&rule->colorScale->points, {{kCondValueMin, 0}, {kCondValueMax, 0}});
    }
  } else {
    rule->type = kCondIconSet;
    rule->iconSet = new xlsCondIconSet();
    // Kind 5 is percent, by its place in kValueKinds. Each set gets as many points as it has
    // icons: 3 for 513, 4 for 525 and 5 for 528.
    if (k == 12) {
      rule->iconSet->iconSetCode = 513;
      SetPoints(&rule->iconSet->points, {{5, 0}, {5, 33}, {5, 67}});
    } else if (k == 13) {
      rule->iconSet->iconSetCode = 525;
      SetPoints(&rule->iconSet->points, {{5, 0}, {5, 25}, {5, 50}, {5, 75}});
    } else {
      rule->iconSet->iconSetCode = 528;
      SetPoints(&rule->iconSet->points, {{5, 0}, {5, 20}, {5, 40}, {5, 60}, {5, 80}});
    }
  }
  if (rule->type != kCondColorScale && rule->type != kCondIconSet) rule->dxfIndex = PresetDxf(book);
  format->addRule(rule.release());
  format->dropCache();
  // This has to stay after the other uses of format, because appendFormat() may delete it and
  // leave the local pointer dangling.
  if (fresh != nullptr) list_.appendFormat(fresh.release());
  return true;
}

// Splits what is left of a outside q into up to four ranges that do not overlap: full-width strips
// above and below, and side pieces between them. For a with rows and columns 0-9 and q with rows
// 3-5, columns 4-6, the pieces are rows 0-2, rows 3-5 in columns 0-3 and in 7-9, and rows 6-9.
// With nothing in common a comes back whole; when q covers a, nothing is added.
void xlsCondCutRange(const xlsRange& a, const xlsRange& q, std::vector<xlsRange>* out) {
  const xlsRange i(std::max(a.row1, q.row1), std::max(a.col1, q.col1), std::min(a.row2, q.row2),
                   std::min(a.col2, q.col2));
  if (i.row1 > i.row2 || i.col1 > i.col2 || i.row1 > xlsLastRow() || i.col1 > xlsLastColumn()) {
    out->push_back(a);
    return;
  }
  if (a.row1 < i.row1) out->emplace_back(a.row1, a.col1, i.row1 - 1, a.col2);
  if (a.col1 < i.col1) out->emplace_back(i.row1, a.col1, i.row2, i.col1 - 1);
  if (a.col2 > i.col2) out->emplace_back(i.row1, i.col2 + 1, i.row2, a.col2);
  if (a.row2 > i.row2) out->emplace_back(i.row2 + 1, a.col1, a.row2, a.col2);
}

// The answer tells whether the list held formats before the call, not whether the request cut one.
bool xlsCondFormatHolder::removeRange(const xlsCondRequest* request) {
  if (request == nullptr) return false;
  const bool had = list_.getCount() > 0;
  const xlsRange q(std::min(request->row1, request->row2), std::min(request->col1, request->col2),
                   std::max(request->row1, request->row2), std::max(request->col1, request->col2));
  for (const auto& f : list_.formats_) {
    std::vector<xlsRange> kept;
    for (const xlsRange& r : f->ranges) {
      if (q.contains(r)) continue;
      if (!r.intersects(q)) {
        kept.push_back(r);
        continue;
      }
      std::vector<xlsRange> pieces;
      xlsCondCutRange(r, q, &pieces);
      for (const xlsRange& p : pieces) {
        if (!q.contains(p)) kept.push_back(p);
      }
    }
    f->setRanges(kept);
    f->dropCache();
  }
  // Formats left without ranges go only after the loop, since erasing inside it would invalidate
  // its iterator.
  list_.trim();
  return had;
}

// Changes only the first format whose first range meets e. The bounding box goes in at index 0 and
// so becomes the new first range, with the older ones behind it: rows 2-4 and 4-8 give 2-8.
void xlsCondFormatHolder::extendFormat(const xlsRange& e) {
  for (const auto& f : list_.formats_) {
    const xlsRange* first = f->getRange(0);
    if (first == nullptr || !first->intersects(e)) continue;
    const xlsRange box(std::min(first->row1, e.row1), std::min(first->col1, e.col1), std::max(first->row2, e.row2),
                       std::max(first->col2, e.col2));
    f->insertRange(0, box);
    return;
  }
}

// ---- built formulas -----------------------------------------------------------------------

const xlsFormula* xlsCondBuildContainsTextFormula(xlsSheet* sheet, int32_t row, int32_t col, const KrString& text) {
  // SEARCH gives an error when the text is absent, and the two wrappers turn that into a truth
  // value. For text a at row 0, column 1 the formula is NOT(ISERROR(SEARCH("a",B1))).
  return Compile(sheet, row, col, "NOT(ISERROR(SEARCH(" + QuotedText(text) + "," + CellName(row, col) + ")))");
}

const xlsFormula* xlsCondBuildTimePeriodFormula(xlsSheet* sheet, int32_t row, int32_t col, const KrString& period) {
  const std::string c = CellName(row, col);
  // Both forms cut the time of day off a date serial, so 45000.75 counts as day 45000.
  const std::string f = "FLOOR(" + c + ",1)", d = "ROUNDDOWN(" + c + ",0)";
  std::string p;
  appendUtf8(p, period);
  std::string text;
  if (p == "yesterday") {
    text = f + "=TODAY()-1";
  } else if (p == "today") {
    text = f + "=TODAY()";
  } else if (p == "tomorrow") {
    text = f + "=TODAY()+1";
  } else if (p == "last7Days") {
    text = "AND(TODAY()-" + f + "<=6," + f + "<=TODAY())";
  } else if (p == "lastWeek") {
    // WEEKDAY counts from Sunday as 1. On a Wednesday, 4, the condition takes the days 4 to 10
    // back, which are Saturday down to Sunday of the week before.
    text = "AND(TODAY()-" + d + ">=WEEKDAY(TODAY()),TODAY()-" + d + "<WEEKDAY(TODAY())+7)";
  } else if (p == "thisWeek") {
    text = "AND(TODAY()-" + d + "<=WEEKDAY(TODAY())-1," + d + "-TODAY()<=7-WEEKDAY(TODAY()))";
  } else if (p == "nextWeek") {
    text = "AND(" + d + "-TODAY()>7-WEEKDAY(TODAY())," + d + "-TODAY()<15-WEEKDAY(TODAY()))";
  } else if (p == "lastMonth") {
    // Month and year both come from the shifted date, so in January this looks for December of the
    // year before.
    text = "AND(MONTH(" + c + ")=MONTH(EDATE(TODAY(),0-1)),YEAR(" + c + ")=YEAR(EDATE(TODAY(),0-1)))";
  } else if (p == "thisMonth") {
    text = "AND(MONTH(" + c + ")=MONTH(TODAY()),YEAR(" + c + ")=YEAR(TODAY()))";
  } else if (p == "nextMonth") {
    text = "AND(MONTH(" + c + ")=MONTH(EDATE(TODAY(),0+1)),YEAR(" + c + ")=YEAR(EDATE(TODAY(),0+1)))";
  } else {
    return nullptr;
  }
  return Compile(sheet, row, col, text);
}

// Gives an empty string for an index out of range and for a formula stored as null, as
// addFormulaText() leaves one when compiling yields nothing.
std::string xlsCondFormulaText(const xlsCondRule* rule, int32_t index, int32_t row, int32_t col) {
  if (rule == nullptr || index < 0 || index >= static_cast<int32_t>(rule->formulas.size()) ||
      rule->formulas[static_cast<size_t>(index)] == nullptr)
    return std::string();
  return rule->formulas[static_cast<size_t>(index)]->toText(row, col);
}
