#include "sheet/formula/xlsFormulaManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/xls3DRefToken.h"
#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaCellWalk.h"
#include "sheet/formula/xlsSheetCellSource.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/formula/xlsTypedToken.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/notes/xlsName.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/base/xlsSheetFormulaList.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// A hash that agrees with xlsFormula::equals: relative coordinates enter as
// their distance from the base cell.
size_t hashFormula(const xlsFormula& f) {
  size_t h = f.tokens.size() * 31u + f.flags;
  auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  for (const xlsToken& t : f.tokens) {
    mix(t.code);
    mix(static_cast<size_t>(t.function) * 257u + t.argCount);
    mix(t.relFlags);
    const bool reference =
        t.code == kPtgRef || t.code == kPtgArea || t.code == kPtgRef3d || t.code == kPtgArea3d;
    if (reference) {
      mix(static_cast<size_t>(t.row1 - ((t.relFlags & 1) ? f.baseRow : 0)));
      mix(static_cast<size_t>(t.col1 - ((t.relFlags & 2) ? f.baseColumn : 0)));
      mix(static_cast<size_t>(t.row2 - ((t.relFlags & 4) ? f.baseRow : 0)));
      mix(static_cast<size_t>(t.col2 - ((t.relFlags & 8) ? f.baseColumn : 0)));
    }
    if (!t.text.empty()) mix(std::hash<std::string>()(t.text));
    if (t.code == kPtgNum) mix(std::hash<double>()(t.number));
  }
  return h;
}
// Set once at start-up, read when a book set makes its manager.
xlsFormulaManager::ResultNotice g_defaultNotice = nullptr;
void* g_defaultNoticeData = nullptr;  // borrowed
}  // namespace

namespace {
// The rectangles overlap.
bool Meets(const xlsRecalcArea& a, int32_t sheet, const xlsCellBlock& b) {
  return a.sheet1 <= sheet && a.sheet2 >= sheet && a.row1 <= b.row2 && a.row2 >= b.row1 && a.col1 <= b.col2 &&
         a.col2 >= b.col1;
}

bool SameArea(const xlsRecalcArea& a, const xlsRecalcArea& b, int32_t dr = 0, int32_t dc = 0) {
  return a.sheet1 == b.sheet1 && a.sheet2 == b.sheet2 && a.row1 + dr == b.row1 && a.row2 + dr == b.row2 &&
         a.col1 + dc == b.col1 && a.col2 + dc == b.col2;
}

// After lines of a sheet moved (the cells of source now in destination,
// by dr and dc), the area reads the very cells it read before: it moved
// with them, or lies away from every cell that moved, came or went.
bool ReadsTheSameCells(const xlsRecalcArea& before, const xlsRecalcArea& after, int32_t sheet,
                       const xlsCellBlock& source, const xlsCellBlock& destination, int32_t dr, int32_t dc) {
  if (!Meets(after, sheet, source) && !Meets(after, sheet, destination)) return SameArea(before, after);
  const bool inside = after.sheet1 == sheet && after.sheet2 == sheet && after.row1 >= destination.row1 &&
                      after.row2 <= destination.row2 && after.col1 >= destination.col1 &&
                      after.col2 <= destination.col2;
  return inside && SameArea(before, after, dr, dc);
}

// A formula whose value tells where its cells or its references stand
// (ROW, COLUMN and CELL, and the functions called by name, whatever they do).
bool ReadsPlaces(const xlsFormula& f) {
  for (const xlsToken& t : f.tokens)
    if (t.code == kPtgFuncVar && (t.function == 8 || t.function == 9 || t.function == 125 || t.function == 255))
      return true;
  return false;
}
}  // namespace

xlsFormulaManager::xlsFormulaManager()
    : notice_(g_defaultNotice), noticeData_(g_defaultNoticeData) {}

xlsFormulaManager::~xlsFormulaManager() = default;

void xlsFormulaManager::setDefaultResultNotice(ResultNotice notice, void* data) {
  g_defaultNotice = notice;
  g_defaultNoticeData = data;
}

xlsCellRecord* xlsFormulaManager::createValueCell(xlsSheet* sheet, int32_t, int32_t) {
  return new xlsCellRecord(sheet);
}

xlsCellRecord* xlsFormulaManager::createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col) {
  return new xlsFormulaCell(sheet, row, col);
}

const xlsFormula* xlsFormulaManager::intern(std::unique_ptr<xlsFormula> formula) {
  const size_t h = hashFormula(*formula);
  auto range = index_.equal_range(h);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->equals(*formula)) return it->second;
  }
  // A formula kept may stay long after its cell let it go (until
  // recalcAll): it holds no more token room than its tokens need.
  formula->tokens.shrink_to_fit();
  prepareFormula(formula.get());
  const xlsFormula* kept = formula.get();
  file(std::move(formula), h);
  return kept;
}

void xlsFormulaManager::file(std::unique_ptr<xlsFormula> formula, size_t hash) {
  const xlsFormula* kept = formula.get();
  if (!positions_.empty()) positions_.emplace(kept, formulas_.size());
  formulas_.push_back(std::move(formula));
  filedHashes_.push_back(hash);
  index_.emplace(hash, kept);
}

std::unique_ptr<xlsFormula> xlsFormulaManager::withdraw(const xlsFormula* formula) {
  if (formula == nullptr || formulas_.empty()) return nullptr;
  // Where each held formula stands, made at the first withdrawal and kept
  // from then on (a sheet of formulas changed one by one finds each at once).
  if (positions_.empty()) {
    positions_.reserve(formulas_.size());
    for (size_t i = 0; i < formulas_.size(); ++i) positions_.emplace(formulas_[i].get(), i);
  }
  auto place = positions_.find(formula);
  if (place == positions_.end()) return nullptr;
  const size_t at = place->second;
  positions_.erase(place);
  auto range = index_.equal_range(filedHashes_[at]);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == formula) {
      index_.erase(it);
      break;
    }
  }
  std::unique_ptr<xlsFormula> out = std::move(formulas_[at]);
  // The last held formula takes its place.
  if (at + 1 != formulas_.size()) {
    formulas_[at] = std::move(formulas_.back());
    filedHashes_[at] = filedHashes_.back();
    positions_[formulas_[at].get()] = at;
  }
  formulas_.pop_back();
  filedHashes_.pop_back();
  return out;
}

void xlsFormulaManager::refile(std::unique_ptr<xlsFormula> formula) {
  if (formula == nullptr) return;
  const size_t h = hashFormula(*formula);
  file(std::move(formula), h);
}

const xlsFormula* xlsFormulaManager::compileFormula(xlsBook* book, int32_t sheet, int32_t row,
                                                    int32_t col, const std::string& text,
                                                    int16_t* error) {
  if (error != nullptr) *error = 0;
  if (text.empty()) {
    if (error != nullptr) *error = kParseIncomplete;
    return nullptr;
  }
  xlsSheetCellSource source(book, sheet);
  parser_.setWorkbook(book != nullptr ? &source : nullptr, sheet, true);
  std::unique_ptr<xlsFormula> f(new xlsFormula());
  const int16_t e = parser_.parse(text, row, col, f.get());
  parser_.setWorkbook(nullptr, -1, false);
  if (e != 0) {
    if (error != nullptr) *error = e;
    return nullptr;
  }
  linkExternalSheets(*f, book);
  return intern(std::move(f));
}

int16_t xlsFormulaManager::parseReferences(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                           const std::string& text, xlsFormula* out,
                                           std::vector<xlsReferenceSpan>* spans) {
  if (spans != nullptr) spans->clear();
  if (out == nullptr) return kParseIncomplete;
  xlsSheetCellSource source(book, sheet);
  // A reference to the edited cell itself is shown like any other.
  parser_.setWorkbook(book != nullptr ? &source : nullptr, sheet, false);
  const int16_t e = parser_.parse(text, row, col, out);
  parser_.setWorkbook(nullptr, -1, false);
  if (spans != nullptr) *spans = parser_.getReferenceSpans();
  return e;
}

const xlsFormula* xlsFormulaManager::copyFormulaAcross(const xlsFormula* formula, xlsBook* source,
                                                      xlsBook* destination) {
  if (formula == nullptr) return nullptr;
  auto copy = xlsFormula::createCopy(*formula, source);
  linkExternalSheets(*copy, destination);
  return intern(std::move(copy));
}

// References into other workbooks ("[book]sheet") get the link of their
// workbook, with this workbook among its users, and their sheet span.
void xlsFormulaManager::linkExternalSheets(const xlsFormula& formula, xlsBook* user) {
  // (Names of other workbooks carry the same "[book]sheet" text.)
  for (const xlsToken& t : formula.tokens) xls3DRefToken(&t).getSheetSpanFor(this, user);
}

std::string xlsFormulaManager::formulaToText(const xlsFormula* formula, int32_t row, int32_t col,
                                             bool localeSeparators) {
  if (formula == nullptr || formula->tokens.empty()) return std::string();
  // The frame runs on the manager's text buffers (made at the first text);
  // it hands them back at their own count, whatever a deep chain added.
  if (textStack_ == nullptr)
    textStack_.reset(new std::vector<std::string>(xlsFormulaTextFrame::kTextStackEntries));
  xlsFormulaTextFrame frame(formula, row, col);
  if (localeSeparators) frame.separators = xlsFormulaSeparators::locale();
  frame.entries.swap(*textStack_);
  const std::string* text = frame.render(-1, 0);
  std::string out = text == nullptr ? std::string() : *text;
  frame.entries.resize(xlsFormulaTextFrame::kTextStackEntries);
  frame.entries.swap(*textStack_);
  return out;
}

namespace {
// Formulas of a sheet set to the alternate expression evaluation compute so.
bool AlternateEvaluation(xlsBook* book, int32_t sheet) {
  const xlsSheet* s = book != nullptr ? book->getSheet(sheet) : nullptr;
  return s != nullptr && s->isAlternateEvaluation();
}
}  // namespace

bool xlsFormulaManager::evaluate(const xlsFormula* formula, xlsBook* book, int32_t sheet,
                                 int32_t row, int32_t col, xlsOperand* result) {
  if (formula == nullptr || result == nullptr) return false;
  xlsSheetCellSource source(book, sheet);
  xlsCalculator calc(&source);
  calc.setDate1904(book != nullptr && book->date1904 != 0);
  calc.setAlternateEvaluation(AlternateEvaluation(book, sheet));
  calc.evaluate(*formula, row, col, result);
  return true;
}

// ---- recalculation ----

// Emptied without keeping the buckets a burst of changes grew: a clear
// would sweep them at every later pass.
void xlsFormulaManager::forgetChanges(Group* g) {
  if (g->changed.bucket_count() > 64)
    CellSet().swap(g->changed);
  else
    g->changed.clear();
}

void xlsFormulaManager::markBookDirty(xlsBook* book) {
  if (book == nullptr) return;
  Group& g = groups_[book];
  g.dirty = true;
  g.stale = true;
  // Read from a file: the cells keep the values it stored.
  if (book->loading != 0) return;
  g.full = true;
  forgetChanges(&g);
  g.pendingChain.clear();
}

// The workbooks linked with this one (its calculation group) are computed
// again with it.
void xlsFormulaManager::markGroupDirty(xlsBook* book) {
  if (book == nullptr) return;
  for (xlsBook* member : getCalcGroup(book)) markBookDirty(member);
}

bool xlsFormulaManager::isGroupDirty(xlsBook* book) const {
  auto it = groups_.find(book);
  return it != groups_.end() && it->second.dirty;
}

void xlsFormulaManager::cellChanged(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  if (book == nullptr) return;
  if (book->loading != 0) {
    markBookDirty(book);
    return;
  }
  // The other workbooks of its group read it through their links: they are
  // computed again as a whole.
  if (!calcGroups_.empty()) {
    auto linked = calcGroups_.find(book);
    if (linked != calcGroups_.end() && linked->second != nullptr && linked->second->getCount() > 1) {
      linked->second->dirty = 1;
      for (xlsBook* member : linked->second->getBooks())
        if (member != book) markBookDirty(member);
    }
  }
  Group& g = groups_[book];
  g.dirty = true;
  if (g.full) {
    g.pendingChain.clear();
    return;
  }
  // The cells an interrupted pass had not reached still wait.
  g.unreachedToChanged();
  // Past this many single changes a full pass is cheaper than the checks.
  constexpr size_t kMostChanges = 1u << 20;
  if (g.changed.size() >= kMostChanges) {
    markBookDirty(book);
    return;
  }
  g.changed.insert(CellKey{sheet, row, col});
}

void xlsFormulaManager::recalcIfNeeded(xlsBook* book, bool fullRecalc) {
  if (book == nullptr || book->isAuxiliary() || !isGroupDirty(book)) return;
  recalcGroup(book, fullRecalc);
}

bool xlsFormulaManager::orderChanges(xlsBook* book, Group& g) {
  std::vector<int32_t> seeds;
  if ((g.stale || !g.graph.isBuilt()) && g.full) {
    // Everything anew: the graph's own walk orders it.
    g.stale = false;
    const bool circular = g.graph.buildAndOrderAll(book, &chain_);
    forgetChanges(&g);
    return circular;
  }
  if (g.stale || !g.graph.isBuilt()) {
    g.graph.build(book);
    g.stale = false;
    // Cells that never held a value: read from a file that stored none.
    if (!g.full) seeds = g.graph.unvaluedNodes(book);
  } else {
    for (const CellKey& k : g.changed) g.graph.sync(book, k.sheet, k.row, k.col);
  }
  if (!g.full) {
    for (const CellKey& k : g.changed) {
      const int32_t node = g.graph.find(k.sheet, k.row, k.col);
      if (node >= 0) seeds.push_back(node);
      g.graph.collectReaders(k.sheet, k.row, k.col, &seeds);
    }
    const std::vector<int32_t>& always = g.graph.alwaysNodes();
    seeds.insert(seeds.end(), always.begin(), always.end());
  }
  const bool circular = g.graph.order(book, seeds, g.full, &chain_);
  forgetChanges(&g);
  return circular;
}

// Computes an entry's formula and stores the result (an empty result is the
// number 0); change is how far a number moved (text and errors move 0).
bool xlsFormulaManager::evaluateEntry(xlsBook* book, const xlsRecalcEntry& e, double* change) {
  const xlsFormula* f = e.cell->formula();
  if (f == nullptr) return false;
  if (f->planStale) const_cast<xlsFormula*>(f)->refreshPlan();
  xlsSheetCellSource source(book, e.sheet);
  // Results go into cells that exist: the sheets keep their used areas
  // for the whole pass.
  if (busy_) source.shareUsedAreas(&usedAreas_);
  xlsCalculator calc(&source);
  calc.setDate1904(book->date1904 != 0);
  calc.setAlternateEvaluation(AlternateEvaluation(book, e.sheet));
  if (busy_ && sharingTotals_) calc.shareRangeTotals(&rangeTotals_);
  xlsOperand result;
  if (e.cell->isArrayCell()) {
    // The array formula's matrix at its first cell (kept while the cells of
    // one block follow each other: they cannot read one another), and this
    // cell's place of it; #N/A past its size.
    const int32_t* a = e.cell->getArrayRange();
    const int32_t i = e.row - a[0], j = e.col - a[1];
    // (A cell may lie outside its block, i or j negative: the place is
    // only a key.)
    const int64_t place = static_cast<int64_t>((uint64_t{static_cast<uint32_t>(i)} << 32) | static_cast<uint32_t>(j));
    // A cell served before means a new pass: the matrix is computed again.
    if (arrayFormula_ != f || arraySheet_ != e.sheet || arrayRow_ != a[0] || arrayCol_ != a[1] ||
        arrayServed_.count(place) != 0) {
      calc.evaluateArray(*f, a[0], a[1], &arrayValue_);
      arrayFormula_ = f, arraySheet_ = e.sheet, arrayRow_ = a[0], arrayCol_ = a[1];
      arrayServed_.clear();
    }
    arrayServed_.insert(place);
    // A matrix of one row (or column) serves every row (column) of the
    // block: its single line repeats.
    const int32_t ri = arrayValue_.arrayRows == 1 && i >= 0 ? 0 : i;
    const int32_t cj = arrayValue_.arrayColumns == 1 && j >= 0 ? 0 : j;
    if (arrayValue_.type != xlsOperand::kArray)
      result = arrayValue_;
    else if (ri >= 0 && cj >= 0 && ri < arrayValue_.arrayRows && cj < arrayValue_.arrayColumns)
      result = arrayValue_.items[static_cast<size_t>(ri) * arrayValue_.arrayColumns + cj];
    else
      result.setError(7);
  } else {
    arrayFormula_ = nullptr;
    calc.evaluate(*f, e.row, e.col, &result);
  }
  if (result.type == xlsOperand::kEmpty) result.setNumber(0);
  if (result.type == xlsOperand::kNumber && book->precisionAsDisplayed != 0) {
    // Precision as displayed: the number is kept as the cell's format shows it.
    if (const xlsNumFormat* nf = book->getNumberFormatOfCell(e.cell)) {
      xlsValue shown;
      shown.setNumber(result.number);
      nf->roundAsDisplayed(book->getNumFormatContext(), &shown);
      result.setNumber(shown.getNumber());
    }
  }
  double moved = 0;
  if (result.type == xlsOperand::kNumber) {
    moved = e.cell->getType() == xlsValue::kNumber ? std::fabs(result.number - e.cell->getNumber())
                                                   : std::fabs(result.number);
  }
  e.cell->storeResult(result);
  ++lastEvaluated_;
  if (change != nullptr) *change = moved;
  return true;
}

void xlsFormulaManager::notifyCircular() {
  if (circularSent_) return;
  circularSent_ = true;
  if (notice_ != nullptr) notice_(kResultCircular, noticeData_);
}

// Without iteration: every cell computed once in order, the cells of each
// circle a second time. A circle whose values move on the second pass
// really reads itself: its cells hold 0 and the cells after it are computed
// again from those zeros. A circle that holds still (a reference in a
// branch that is never taken) keeps its values and is no circle.
void xlsFormulaManager::recalcCircularOnce(xlsBook* book) {
  for (const xlsRecalcEntry& e : chain_) evaluateEntry(book, e, nullptr);
  std::vector<uint8_t> moved;
  for (const xlsRecalcEntry& e : chain_) {
    if (e.cycle < 0) continue;
    if (moved.size() <= static_cast<size_t>(e.cycle))
      moved.resize(static_cast<size_t>(e.cycle) + 1, 0);
    const int16_t type = e.cell->getType();
    double change = 0;
    evaluateEntry(book, e, &change);
    if (change != 0 || e.cell->getType() != type) moved[static_cast<size_t>(e.cycle)] = 1;
  }
  bool any = false;
  xlsOperand zero;
  zero.setNumber(0);
  for (const xlsRecalcEntry& e : chain_) {
    if (e.cycle >= 0 && moved[static_cast<size_t>(e.cycle)] != 0) {
      e.cell->storeResult(zero);
      any = true;
    }
  }
  if (any) {
    for (const xlsRecalcEntry& e : chain_) {
      if (e.cycle < 0) evaluateEntry(book, e, nullptr);
    }
  }
  circular_ = any;
  lastPasses_ = any ? 3 : 2;
}

namespace {
void (*g_timeCheck)() = nullptr;
}  // namespace

void xlsFormulaManager::setTimeCheck(void (*check)()) { g_timeCheck = check; }

// The interrupted pass's order still stands when every cell it names is
// still the formula cell at its place.
bool xlsFormulaManager::resumeChain(xlsBook* book, Group& g) {
  if (g.pendingChain.empty() || !g.changed.empty()) return false;
  for (size_t i = g.cursor; i < g.pendingChain.size(); ++i) {
    const xlsRecalcEntry& e = g.pendingChain[i];
    const xlsSheet* sheet = e.sheet >= 0 && e.sheet < book->getCount() ? book->getSheet(e.sheet) : nullptr;
    if (sheet == nullptr || sheet->getCell(e.row, e.col) != e.cell) return false;
  }
  return true;
}

void xlsFormulaManager::recalcGroup(xlsBook* book, bool fullRecalc) {
  if (book == nullptr || book->loading != 0 || busy_) return;
  // The links are bound first: the group that calculates together, and
  // the workbooks its references read, are the ones open now.
  validateLinks(book->getBookSet());
  // The group computes as one chain, each cell after the cells it reads:
  // the workbooks of the group this one reads, when they wait too, are
  // computed before it (round a circle of workbooks, once each).
  if (findCalcGroup(book) != nullptr && readersWaiting_.insert(book).second) {
    for (size_t k = 0; k < links_.size(); ++k) {
      xlsBook* target = links_[k]->getBook();
      if (target == nullptr || target == book || readersWaiting_.count(target) != 0 || !isGroupDirty(target) ||
          target->isAuxiliary() || findCalcGroup(target) != findCalcGroup(book))
        continue;
      bool reads = false;
      for (int32_t i = 0; i < links_[k]->getReferrerCount() && !reads; ++i) reads = links_[k]->getReferrer(i) == book;
      if (reads) recalcGroup(target, fullRecalc);
    }
    readersWaiting_.erase(book);
    if (busy_) return;
  }
  arrayFormula_ = nullptr;  // cells may have changed since the last matrix
  Group& g = groups_[book];
  // Workbooks that calculate together iterate as far as the most patient
  // of them allows.
  int32_t maxIterations = book->iterationEnabled != 0 ? book->iterationCount : 0;
  double maxChange = book->maxChange;
  auto together = calcGroups_.find(book);
  if (together != calcGroups_.end() && together->second != nullptr) {
    for (xlsBook* member : together->second->getBooks()) {
      if (member == nullptr) continue;
      maxIterations = std::max<int32_t>(maxIterations, member->iterationEnabled != 0 ? member->iterationCount : 0);
      maxChange = std::max(maxChange, member->maxChange);
    }
  }
  lastEvaluated_ = 0;
  lastPasses_ = 0;
  // An interrupted pass resumes where it stopped: a full pass at the cell
  // it had reached, one that is not full where it began (it walks the
  // chain without moving the place to resume at).
  size_t start = 0;
  if (resumeChain(book, g)) {
    chain_.swap(g.pendingChain);
    start = g.cursor;
    circular_ = false;
  } else {
    circular_ = orderChanges(book, g);
  }
  g.pendingChain.clear();
  g.cursor = 0;
  // A failure inside the pass (the time check, or the heap) leaves the
  // manager usable; a straight full pass keeps its place to resume at.
  struct Unwind {
    xlsFormulaManager* m;
    Group* g;
    size_t at = 0;
    bool keep = false;
    ~Unwind() {
      if (m->busy_ && keep) {
        g->pendingChain.swap(m->chain_);
        g->cursor = at;
      }
      m->chain_.clear();
      m->busy_ = false;
      m->sharingTotals_ = false;
      m->rangeTotals_.clear();
    }
  } unwind{this, &g};
  busy_ = true;
  usedAreas_.bySheet.clear();
  rangeTotals_.clear();
  if (circular_ && maxIterations != 0) notifyCircular();
  if (!chain_.empty()) {
    if (circular_ && maxIterations == 0) {
      recalcCircularOnce(book);
      if (circular_) notifyCircular();
    } else if (circular_ && maxIterations > 1) {
      for (int32_t pass = 1;; ++pass) {
        double largest = 0;
        for (const xlsRecalcEntry& e : chain_) {
          double moved = 0;
          evaluateEntry(book, e, &moved);
          largest = std::max(largest, moved);
        }
        lastPasses_ = pass;
        if (pass >= maxIterations || largest <= maxChange) break;
      }
    } else {
      // One pass in order over the cells the changes reach.
      unwind.keep = !circular_;
      unwind.at = start;
      sharingTotals_ = !circular_;
      for (size_t i = start; i < chain_.size(); ++i) {
        if (fullRecalc) unwind.at = i;
        // The cell a few entries on is asked for now: its load overlaps this one's work.
        if (i + kAheadCells < chain_.size()) xlsPrefetchCell(chain_[i + kAheadCells].cell);
        if (g_timeCheck != nullptr && (i - start) % kTimeCheckCells == kTimeCheckCells - 1)
          g_timeCheck();
        evaluateEntry(book, chain_[i], nullptr);
      }
      unwind.keep = false;
      lastPasses_ = 1;
    }
  }
  g.dirty = false;
  g.full = false;
  forgetChanges(&g);
  // The group is clean once none of its workbooks waits.
  auto linked = calcGroups_.find(book);
  if (linked != calcGroups_.end() && linked->second != nullptr) {
    bool waiting = false;
    for (xlsBook* member : linked->second->getBooks()) waiting = waiting || isGroupDirty(member);
    if (!waiting) linked->second->dirty = 0;
  }
}

void xlsFormulaManager::recalcCell(xlsBook* book, int32_t sheet, int32_t row, int32_t col) {
  arrayFormula_ = nullptr;
  // (Inside a recalculation the links stay as the pass found them: binding
  // them anew may regroup the workbooks the pass is computing.)
  if (book != nullptr && !busy_) validateLinks(book->getBookSet());
  if (book == nullptr || sheet < 0 || sheet >= book->getCount() || book->getSheet(sheet) == nullptr)
    return;
  xlsCellRecord* record = book->getSheet(sheet)->getCell(row, col);
  if (record == nullptr || !record->isFormula()) return;
  const std::vector<xlsRecalcEntry> one{{static_cast<xlsFormulaCell*>(record), sheet, row, col, false}};
  size_t cursor = 0;
  recalcChain(book, one, &cursor);
}

int32_t xlsFormulaManager::recalcChain(xlsBook* book, const std::vector<xlsRecalcEntry>& chain, size_t* cursor) {
  if (book == nullptr || cursor == nullptr) return 0;
  int32_t computed = 0;
  for (; *cursor < chain.size(); ++*cursor) {
    const xlsRecalcEntry& e = chain[*cursor];
    if (e.cell != nullptr && evaluateEntry(book, e, nullptr)) ++computed;
  }
  return computed;
}

bool xlsFormulaManager::evaluateText(const std::string& text, xlsBook* book, int32_t sheet, int32_t row,
                                     int32_t col, xlsOperand* result) {
  if (text.empty() || book == nullptr || result == nullptr) return false;
  // Compiled for this once: the formula is not kept among the held ones.
  xlsSheetCellSource source(book, sheet);
  parser_.setWorkbook(&source, sheet, true);
  xlsFormula f;
  const int16_t e = parser_.parse(text, row, col, &f);
  parser_.setWorkbook(nullptr, -1, false);
  if (e != 0) return false;
  linkExternalSheets(f, book);
  return evaluate(&f, book, sheet, row, col, result);
}

void xlsFormulaManager::recalculate(xlsBook* book) {
  {
    // Every formula that uses a name looks it up: by an index while the
    // pass runs (a walk of the names each made a large workbook's
    // recalculation, run after each replaced cell, take seconds).
    xlsBook::NameIndexScope names(book);
    recalcIfNeeded(book, true);
  }
  if (busy_ || book == nullptr || book->getBookSet() == nullptr) return;
  const size_t held = links_.size() + spans_.size();
  if (held >= linksKept_ + std::max(kLinkSlack, linksKept_)) dropUnusedLinks(book->getBookSet());
}

void xlsFormulaManager::markCondFormatFormulas(const xlsBook* book,
                                               std::unordered_set<const xlsFormula*>* used) {
  for (int32_t s = 0; book != nullptr && s < book->getCount(); ++s) {
    const xlsSheet* sheet = book->getSheet(s);
    const xlsCondFormatHolder* holder = sheet != nullptr ? sheet->peekCondFormatHolder() : nullptr;
    if (holder == nullptr) continue;
    const xlsCondFormatList* list = holder->getList();
    for (int32_t f = 0; f < list->getCount(); ++f) {
      const xlsCondFormat* format = list->getFormat(f);
      for (int32_t r = 0; format != nullptr && r < format->getRuleCount(); ++r) {
        const xlsCondRule* rule = format->getRule(r);
        if (rule == nullptr) continue;
        for (const xlsFormula* formula : rule->formulas) used->insert(formula);
        used->insert(rule->builtFormula);
        const std::vector<xlsCondValuePoint>* lists[] = {
            rule->colorScale != nullptr ? &rule->colorScale->points : nullptr,
            rule->iconSet != nullptr ? &rule->iconSet->points : nullptr,
            rule->dataBar != nullptr ? &rule->dataBar->points : nullptr};
        for (const std::vector<xlsCondValuePoint>* points : lists) {
          if (points == nullptr) continue;
          for (const xlsCondValuePoint& point : *points) used->insert(point.formula);
        }
      }
    }
  }
}

int32_t xlsFormulaManager::recalcAll(const xlsBookSet* set) {
  if (set == nullptr || busy_) return 0;
  validateLinks(set);
  std::unordered_set<const xlsBook*> books;
  for (int32_t i = 0; i < set->getCount(); ++i) {
    xlsBook* book = static_cast<xlsBook*>(set->getAt(i));
    if (book == nullptr) continue;
    books.insert(book);
    if (!book->isAuxiliary()) recalcIfNeeded(book, true);
  }
  bool dropped = false;
  for (auto it = groups_.begin(); it != groups_.end();) {
    if (books.count(it->first) == 0) {
      it = groups_.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  // The formulas the cells of the set still hold.
  std::unordered_set<const xlsFormula*> used;
  for (const xlsBook* book : books) {
    xlsRecalcWalker::visitFormulaCells(
        const_cast<xlsBook*>(book),
        [&used](xlsFormulaCell* cell, int32_t, int32_t, int32_t) { used.insert(cell->formula()); });
  }
  // So do the rules of conditional formats, which borrow theirs.
  for (const xlsBook* book : books) markCondFormatFormulas(book, &used);
  // A codec reading a file holds formulas not stored yet: none goes then.
  const bool keepAll = !codecs_->empty();
  const size_t before = formulas_.size();
  formulas_.erase(std::remove_if(formulas_.begin(), formulas_.end(),
                                 [&used, keepAll](const std::unique_ptr<xlsFormula>& f) {
                                   return !keepAll && used.count(f.get()) == 0;
                                 }),
                  formulas_.end());
  if (formulas_.size() != before) {
    dropped = true;
    // The kept matrix names its formula by address, which a new one may take.
    arrayFormula_ = nullptr;
    index_.clear();
    positions_.clear();
    filedHashes_.clear();
    for (const std::unique_ptr<xlsFormula>& f : formulas_) {
      filedHashes_.push_back(hashFormula(*f));
      index_.emplace(filedHashes_.back(), f.get());
    }
  }
  // Links and spans no holder uses any more go.
  if (dropUnusedLinks(set)) dropped = true;
  // What the books use is marked afresh; the marks of links and spans hold
  // their numbers again at their next look-up.
  std::vector<xlsBook*> marking;
  for (const xlsBook* book : books) marking.push_back(const_cast<xlsBook*>(book));
  clearMarks(marking);
  for (xlsBook* book : marking) markUsedBy(book);
  chain_.clear();
  chain_.shrink_to_fit();
  textStack_.reset();
  parser_.releaseWork();
  return dropped ? 1 : 0;
}

void xlsFormulaManager::clearMarks(const std::vector<xlsBook*>& books) {
  for (const std::unique_ptr<xlsFormula>& f : formulas_) f->clearMark();
  for (const std::unique_ptr<xlsSupBook>& link : links_) link->mark = -1;
  for (const std::unique_ptr<xlsSheetRange>& span : spans_) span->mark = -1;
  for (xlsBook* book : books) {
    if (book == nullptr) continue;
    for (int32_t i = 0; i < book->getNameCount(); ++i) {
      xlsObj* o = book->getNameAt(i);
      if (o != nullptr && std::strcmp(o->getClassName(), "xlsName") == 0)
        static_cast<xlsName*>(o)->clearMark();
    }
  }
}

void xlsFormulaManager::markUsedBy(xlsBook* book) {
  if (book == nullptr) return;
  xlsRecalcWalker::visitFormulaCells(book, [this, book](xlsFormulaCell* cell, int32_t sheet, int32_t,
                                                        int32_t) {
    if (cell->formula() != nullptr)
      const_cast<xlsFormula*>(cell->formula())->markUsed(book, sheet, this);
  });
}

namespace {
// A copy of the formula with its qualified spans mapped (null when nothing
// changed); the sheet text follows the workbook's sheet names.
std::unique_ptr<xlsFormula> remapped(const xlsFormula& f, xlsBook* book,
                                     const std::function<bool(int32_t*, int32_t*)>& map) {
  std::unique_ptr<xlsFormula> copy;
  for (size_t i = 0; i < f.tokens.size(); ++i) {
    const xlsToken& t = f.tokens[i];
    const bool span =
        t.code == kPtgRef3d || t.code == kPtgArea3d || (t.code == kPtgName && t.sheet1 >= 0);
    if (!span || t.sheet1 < 0) continue;
    int32_t first = t.sheet1, last = t.sheet2 < 0 ? t.sheet1 : t.sheet2;
    const bool kept = map(&first, &last);
    if (kept && first == t.sheet1 && last == (t.sheet2 < 0 ? t.sheet1 : t.sheet2)) continue;
    if (!copy) copy.reset(new xlsFormula(f));
    xlsToken& c = copy->tokens[i];
    // Deleted, or past the workbook's sheets: nothing left to name.
    if (!kept || book->getSheet(first) == nullptr || book->getSheet(last) == nullptr) {
      c.sheet1 = c.sheet2 = -1;
      c.sheetText.clear();  // shown as #REF!
      continue;
    }
    c.sheet1 = static_cast<int16_t>(first);
    c.sheet2 = static_cast<int16_t>(last);
    if (c.code == kPtgName) continue;
    c.sheetText.clear();
    appendUtf8(c.sheetText, book->getSheet(first)->getName());
    if (last != first) {
      c.sheetText.push_back(':');
      appendUtf8(c.sheetText, book->getSheet(last)->getName());
    }
  }
  return copy;
}
}  // namespace

void xlsFormulaManager::remapSheets(xlsBook* book, const std::function<bool(int32_t*, int32_t*)>& map,
                                    const std::vector<int32_t>& newIndexOfOld) {
  if (book == nullptr) return;
  Group* follow = usableGroup(book);
  std::vector<ShiftedCell> touched;  // with follow: the cells whose formulas changed
  xlsForEachFormulaCell(book, [&](xlsFormulaCell* cell, int32_t sheet, int32_t row, int32_t col) {
    if (cell->formula() == nullptr) return;
    std::unique_ptr<xlsFormula> copy = remapped(*cell->formula(), book, map);
    if (!copy) return;
    cell->swapFormula(intern(std::move(copy)));
    if (follow != nullptr) touched.push_back(ShiftedCell{sheet, row, col, false});
  });
  bool namesChanged = false;
  for (int32_t i = 0; i < book->getNameCount(); ++i) {
    xlsName* name = static_cast<xlsName*>(book->getNameAt(i));
    if (name == nullptr) continue;
    if (name->getScope() > 0) {
      int32_t first = name->getScope() - 1, last = first;
      // A name of a deleted sheet keeps no sheet to belong to.
      const int32_t scope = map(&first, &last) ? first + 1 : 0;
      namesChanged = namesChanged || scope != name->getScope();
      name->setScope(scope);
    }
    if (name->getFormula() == nullptr) continue;
    std::unique_ptr<xlsFormula> copy = remapped(*name->getFormula(), book, map);
    if (!copy) continue;
    delete name->setFormula(copy.release());
    namesChanged = true;
  }
  if (follow == nullptr) {
    markBookDirty(book);
    return;
  }
  Group& g = *follow;
  xlsDependencyGraph& graph = g.graph;
  auto mapped = [&newIndexOfOld](int32_t sheet) {
    return sheet >= 0 && static_cast<size_t>(sheet) < newIndexOfOld.size() ? newIndexOfOld[static_cast<size_t>(sheet)]
                                                                           : sheet;
  };
  // The changes waiting follow their sheets (those of a deleted sheet go).
  g.unreachedToChanged();
  CellSet waiting;
  for (const CellKey& k : g.changed)
    if (mapped(k.sheet) >= 0) waiting.insert(CellKey{mapped(k.sheet), k.row, k.col});
  g.changed.swap(waiting);
  graph.renumberSheets(newIndexOfOld);
  // The cells of changed formulas (references to moved or deleted sheets),
  // and those reading through changed names, read anew and are computed.
  if (namesChanged) {
    for (int32_t node : graph.alwaysNodes()) {
      int32_t sheet = -1, row = -1, col = -1;
      if (graph.placeOf(node, &sheet, &row, &col)) touched.push_back(ShiftedCell{sheet, row, col, false});
    }
  }
  graph.beginBatch();
  for (const ShiftedCell& c : touched) graph.remove(c.sheet, c.row, c.col);
  for (const ShiftedCell& c : touched) {
    graph.add(book, c.sheet, c.row, c.col);
    g.changed.insert(CellKey{c.sheet, c.row, c.col});
  }
  graph.endBatch();
  // A formula that tells where it stands (a sheet's number) is computed on
  // a sheet that took another number.
  for (int32_t old = 0; static_cast<size_t>(old) < newIndexOfOld.size(); ++old) {
    const int32_t now = newIndexOfOld[static_cast<size_t>(old)];
    if (now < 0 || now == old || now >= book->getCount()) continue;
    xlsForEachFormulaCell(book, xlsRecalcArea{now, now, 0, 0, 1048575, 16383},
                          [&](xlsFormulaCell* cell, int32_t sheet, int32_t row, int32_t col) {
                            if (cell->formula() != nullptr && ReadsPlaces(*cell->formula()))
                              g.changed.insert(CellKey{sheet, row, col});
                          });
  }
  g.dirty = true;
}

void xlsFormulaManager::sheetMoved(xlsBook* book, int32_t from, int32_t to) {
  if (from == to || book == nullptr) return;
  auto moved = [from, to](int32_t v) {
    if (v == from) return to;
    if (to < from && v >= to && v < from) return v + 1;
    if (from < to && v > from && v <= to) return v - 1;
    return v;
  };
  std::vector<int32_t> newIndexOfOld(static_cast<size_t>(std::max({book->getCount(), from + 1, to + 1})));
  for (size_t i = 0; i < newIndexOfOld.size(); ++i) newIndexOfOld[i] = moved(static_cast<int32_t>(i));
  remapSheets(
      book,
      [&moved](int32_t* first, int32_t* last) {
        *first = moved(*first);
        *last = moved(*last);
        if (*first > *last) std::swap(*first, *last);
        return true;
      },
      newIndexOfOld);
  moveSheetSpans(book, from, to);
}

void xlsFormulaManager::sheetsDeleted(xlsBook* book, int32_t first, int32_t last) {
  if (first > last) return;
  const int32_t count = last - first + 1;
  // The sheets as they were numbered before the deletion.
  std::vector<int32_t> newIndexOfOld(static_cast<size_t>(std::max(book != nullptr ? book->getCount() + count : 0, last + 1)));
  for (size_t i = 0; i < newIndexOfOld.size(); ++i) {
    const int32_t v = static_cast<int32_t>(i);
    newIndexOfOld[i] = v < first ? v : v <= last ? -1 : v - count;
  }
  remapSheets(
      book,
      [first, last, count](int32_t* a, int32_t* b) {
        if (*a >= first && *b <= last) return false;  // inside the deleted block
        if (*a < first && *b >= first)
          *b = std::max(first - 1, *b - count);
        else if (*a >= first) {
          *a = std::max(first, *a - count);
          *b -= count;
        }
        return true;
      },
      newIndexOfOld);
  // The spans lose the deleted sheets, then find theirs again by name.
  if (!links_.empty() && book != nullptr) {
    deleteSheetSpans(book, first, last, -1, nullptr);
    validateLinks(book->getBookSet());
  }
}

xlsFormulaManager::Group* xlsFormulaManager::usableGroup(xlsBook* book) {
  if (book == nullptr || busy_ || book->loading != 0) return nullptr;
  auto it = groups_.find(book);
  if (it == groups_.end() || !it->second.graph.isBuilt() || it->second.stale || it->second.full) return nullptr;
  return &it->second;
}

void xlsFormulaManager::cellsReplaced(xlsBook* book, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                                      int32_t col2) {
  Group* g = usableGroup(book);
  if (g == nullptr || sheet < 0 || sheet >= book->getCount()) {
    markBookDirty(book);
    return;
  }
  // The cells of the block are new: their nodes are made again, they are
  // computed, and so is every cell that reads one of them.
  g->graph.beginBatch();
  g->graph.removeWithin(sheet, row1, col1, row2, col2);
  xlsForEachFormulaCell(book, xlsRecalcArea{sheet, sheet, row1, col1, row2, col2},
                        [&](xlsFormulaCell*, int32_t s, int32_t r, int32_t c) {
                          g->graph.add(book, s, r, c);
                          g->changed.insert(CellKey{s, r, c});
                        });
  g->graph.endBatch();
  std::vector<int32_t> readers;
  g->graph.collectMeeting(sheet, row1, col1, row2, col2, &readers);
  for (int32_t node : readers) {
    int32_t s = -1, r = -1, c = -1;
    if (g->graph.placeOf(node, &s, &r, &c)) g->changed.insert(CellKey{s, r, c});
  }
  g->dirty = true;
}

bool xlsFormulaManager::adjustInPlace(xlsReferenceAdjuster& adjuster, xlsFormula* formula,
                                      xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                      bool moved) {
  // The index keeps it under its old tokens: a look-up there compares the
  // tokens it has now, so the entry only misses a chance to share it.
  bool cut = false;
  if (!adjuster.adjustCellFormulaInPlace(formula, book, sheet, row, col, moved, &cut)) return false;
  if (cut || formula->typed.empty()) {
    // A reference became #REF!: the evaluation plan is laid anew.
    if (cut) prepareFormula(formula);
    return true;
  }
  // The plan's cell references take their tokens' new places when it next
  // runs (a large shift touches no plan).
  formula->planStale = true;
  return true;
}

void xlsFormulaManager::adjustReferences(const xlsCellBlock& source,
                                         const xlsCellBlock& destination, uint32_t flags,
                                         AdjustListener* listener) {
  if (source.book == nullptr || destination.book == nullptr) return;
  std::vector<xlsBook*> books;
  if (const xlsBookSet* set = source.book->getBookSet()) {
    for (int32_t i = 0; i < set->getCount(); ++i)
      if (xlsBook* b = static_cast<xlsBook*>(set->getAt(i))) books.push_back(b);
  }
  for (xlsBook* b : {source.book, destination.book})
    if (std::find(books.begin(), books.end(), b) == books.end()) books.push_back(b);

  xlsReferenceAdjuster adjuster(source, destination, flags);
  // A formula only one cell ever took is adjusted in its own tokens; one
  // that cells share (a copy kept for undo is a cell too), or a conditional
  // format borrows, on a copy. While a BIFF codec holds formulas not stored
  // yet, every change is a copy.
  const bool inPlace = codecs_->empty();
  std::unordered_set<const xlsFormula*> borrowed;
  if (inPlace)
    for (xlsBook* book : books) markCondFormatFormulas(book, &borrowed);
  // The cells of an array block share one formula and one block: adjusted
  // once, at the block's first cell, then handed to its other cells.
  struct ArrayKey {
    const xlsFormula* formula;
    int32_t sheet, row, col;
    bool operator<(const ArrayKey& o) const {
      return std::tie(formula, sheet, row, col) < std::tie(o.formula, o.sheet, o.row, o.col);
    }
  };
  struct ArrayResult {
    const xlsFormula* formula;
    int32_t range[4];
  };
  // Lines inserted or deleted on one sheet: the source workbook's graph
  // follows the cells it had, when it stands.
  const bool shift = (flags & xlsReferenceAdjuster::kShift) != 0 && source.book == destination.book &&
                     source.sheet1 == destination.sheet1 && source.sheet2 == destination.sheet2 &&
                     source.sheet1 == source.sheet2;
  for (xlsBook* book : books) {
    bool changed = false;
    Group* follow = shift && book == source.book ? usableGroup(book) : nullptr;
    std::vector<ShiftedCell> touched;  // with follow: the formula cells moved or changed
    std::map<ArrayKey, ArrayResult> arrays;
    xlsForEachFormulaCell(
        book, [&](xlsFormulaCell* cell, int32_t sheet, int32_t row, int32_t col) {
          cell->setPosition(row, col);
          const xlsFormula* f = cell->formula();
          if (f == nullptr) return;
          const bool moved = destination.contains(book, sheet, row, col);
          if (!cell->isArrayCell()) {
            bool adjusted = false;
            if (inPlace && f->takenOnce() && (borrowed.empty() || borrowed.count(f) == 0)) {
              adjusted = adjustInPlace(adjuster, const_cast<xlsFormula*>(f), book, sheet, row, col, moved);
            } else if (std::unique_ptr<xlsFormula> copy = adjuster.adjustCellFormula(*f, book, sheet, row, col, moved)) {
              cell->swapFormula(intern(std::move(copy)));
              adjusted = true;
            }
            changed = changed || adjusted;
            if (follow != nullptr && (adjusted || moved)) touched.push_back(ShiftedCell{sheet, row, col, moved});
            return;
          }
          const int32_t* r = cell->getArrayRange();
          const ArrayKey key{f, sheet, r[0], r[1]};
          auto it = arrays.find(key);
          if (it == arrays.end()) {
            ArrayResult result{f, {r[0], r[1], r[2], r[3]}};
            if (moved) {
              result.range[0] += adjuster.rowOffset(), result.range[2] += adjuster.rowOffset();
              result.range[1] += adjuster.columnOffset(), result.range[3] += adjuster.columnOffset();
            }
            std::unique_ptr<xlsFormula> copy = adjuster.adjustCellFormula(
                *f, book, sheet, result.range[0], result.range[1], moved);
            if (copy) result.formula = intern(std::move(copy));
            it = arrays.emplace(key, result).first;
          }
          const ArrayResult& a = it->second;
          const bool block = !std::equal(a.range, a.range + 4, r);
          if (a.formula != f) cell->swapFormula(a.formula);
          if (block) cell->setArrayRange(a.range[0], a.range[1], a.range[2], a.range[3]);
          changed = changed || a.formula != f || moved;
          if (follow != nullptr && (a.formula != f || moved || block))
            touched.push_back(ShiftedCell{sheet, row, col, moved});
        });
    bool namesChanged = false;
    // Defined names: no cell of their own. A sheet's name has its
    // references without sheets on that sheet; a workbook's name on none.
    for (int32_t i = book->getNameCount() - 1; i >= 0; --i) {
      xlsName* name = static_cast<xlsName*>(book->getNameAt(i));
      if (name == nullptr || name->getFormula() == nullptr) continue;
      std::unique_ptr<xlsFormula> copy =
          adjuster.adjustFreeFormula(*name->getFormula(), book, name->getScope() - 1);
      if (!copy) continue;
      delete name->setFormula(copy.release());
      if (listener != nullptr) listener->nameChanged(name, name->getFormula());
      changed = true;
      namesChanged = true;
    }
    if ((flags & xlsReferenceAdjuster::kKeepObjects) == 0 && adjustObjects(adjuster, book, listener))
      changed = true;
    // Formulas the sheets keep outside their cells: references without a
    // sheet lie on the owning sheet.
    for (int32_t s = book->getCount() - 1; s >= 0; --s) {
      xlsSheet* sheet = book->getSheet(s);
      xlsSheetFormulaList* list = sheet == nullptr ? nullptr : sheet->peekFormulaList();
      for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
        const xlsFormula* f = list->at(i);
        if (f == nullptr) continue;
        std::unique_ptr<xlsFormula> copy = adjuster.adjustFreeFormula(*f, book, s);
        if (!copy) continue;
        list->replace(i, std::move(copy));
        changed = true;
      }
    }
    if (follow != nullptr)
      followShift(book, *follow, adjuster, (flags & xlsReferenceAdjuster::kDelete) != 0, namesChanged, &touched);
    else if (changed || book == source.book || book == destination.book)
      markBookDirty(book);
  }
}


void xlsFormulaManager::followShift(xlsBook* book, Group& g, const xlsReferenceAdjuster& adjuster, bool deleting,
                                    bool namesChanged, std::vector<ShiftedCell>* touched) {
  const xlsCellBlock& source = adjuster.source();
  const xlsCellBlock& destination = adjuster.destination();
  const int32_t dr = adjuster.rowOffset(), dc = adjuster.columnOffset();
  const int32_t sheet = source.sheet1;
  xlsDependencyGraph& graph = g.graph;
  // The lines a deletion took: between the block that moved back and where
  // it went (the block itself when it reached the grid's end and nothing moved).
  xlsCellBlock gone = source;
  if (dr != 0) gone.row1 = destination.row1, gone.row2 = source.row1 - 1;
  if (dc != 0) gone.col1 = destination.col1, gone.col2 = source.col1 - 1;
  auto before = [&](const ShiftedCell& c, int32_t* row, int32_t* col) {
    *row = c.moved ? c.row - dr : c.row;
    *col = c.moved ? c.col - dc : c.col;
  };
  // The cells that read through changed names are read again too.
  if (namesChanged) {
    for (int32_t node : graph.alwaysNodes()) {
      int32_t s = -1, r = -1, c = -1;
      if (!graph.placeOf(node, &s, &r, &c)) continue;
      const bool moved = s == sheet && r >= source.row1 && r <= source.row2 && c >= source.col1 && c <= source.col2 &&
                         !(deleting && r >= gone.row1 && r <= gone.row2 && c >= gone.col1 && c <= gone.col2);
      touched->push_back(ShiftedCell{s, moved ? r + dr : r, moved ? c + dc : c, moved});
    }
  }
  // The changes still waiting (and the cells an interrupted pass had not
  // reached) stand where their cells went.
  g.unreachedToChanged();
  CellSet waiting;
  for (const CellKey& k : g.changed) {
    if (k.sheet != sheet) {
      waiting.insert(k);
      continue;
    }
    if (deleting && k.row >= gone.row1 && k.row <= gone.row2 && k.col >= gone.col1 && k.col <= gone.col2)
      continue;  // its cell is gone; its readers were cut
    const bool moved = k.row >= source.row1 && k.row <= source.row2 && k.col >= source.col1 && k.col <= source.col2;
    waiting.insert(moved ? CellKey{k.sheet, k.row + dr, k.col + dc} : k);
  }
  g.changed.swap(waiting);
  // What each cell read before, from where it stood.
  std::vector<xlsRecalcArea> old;
  std::vector<std::pair<size_t, size_t>> spans(touched->size(), {0, 0});
  std::vector<uint8_t> had(touched->size(), 0);
  for (size_t i = 0; i < touched->size(); ++i) {
    int32_t row = 0, col = 0;
    before((*touched)[i], &row, &col);
    const size_t at = old.size();
    had[i] = graph.readsAt((*touched)[i].sheet, row, col, &old) ? 1 : 0;
    spans[i] = {at, old.size() - at};
  }
  // The deleted lines' nodes go, then the old nodes of the cells, then the
  // cells come back where they stand now.
  if (touched->size() * 2 >= static_cast<size_t>(graph.nodeCount())) {
    // Most of the graph moved: it is built again (what it read is kept above).
    graph.build(book);
  } else {
    graph.beginBatch();
    if (deleting) graph.removeWithin(sheet, gone.row1, gone.col1, gone.row2, gone.col2);
    for (const ShiftedCell& c : *touched) {
      int32_t row = 0, col = 0;
      before(c, &row, &col);
      graph.remove(c.sheet, row, col);
    }
    for (const ShiftedCell& c : *touched) graph.add(book, c.sheet, c.row, c.col);
    graph.endBatch();
  }
  // A cell that kept its place and its tokens may still read cells that
  // moved, came or went (a whole column, an area across the moved columns
  // of a part of the lines): it is computed again.
  std::vector<uint8_t> isTouched;
  for (const ShiftedCell& c : *touched) {
    const int32_t node = graph.find(c.sheet, c.row, c.col);
    if (node < 0) continue;
    if (isTouched.size() <= static_cast<size_t>(node)) isTouched.resize(static_cast<size_t>(node) + 1, 0);
    isTouched[static_cast<size_t>(node)] = 1;
  }
  std::vector<int32_t> meeting;
  graph.collectMeeting(sheet, std::min(source.row1, destination.row1), std::min(source.col1, destination.col1),
                       std::max(source.row2, destination.row2), std::max(source.col2, destination.col2), &meeting);
  for (int32_t node : meeting) {
    if (static_cast<size_t>(node) < isTouched.size() && isTouched[static_cast<size_t>(node)] != 0) continue;
    int32_t s = -1, r = -1, c = -1;
    if (graph.placeOf(node, &s, &r, &c)) g.changed.insert(CellKey{s, r, c});
  }
  // A cell is computed again when it reads other cells than before, or
  // tells places that moved; the cells that read it follow.
  std::vector<xlsRecalcArea> now;
  for (size_t i = 0; i < touched->size(); ++i) {
    const ShiftedCell& c = (*touched)[i];
    now.clear();
    if (!graph.readsAt(c.sheet, c.row, c.col, &now)) continue;
    bool same = had[i] != 0 && now.size() == spans[i].second;
    bool placesMoved = c.moved;
    for (size_t k = 0; same && k < now.size(); ++k) {
      const xlsRecalcArea& was = old[spans[i].first + k];
      same = ReadsTheSameCells(was, now[k], sheet, source, destination, dr, dc);
      placesMoved = placesMoved || !SameArea(was, now[k]);
    }
    if (same && placesMoved) {
      const xlsSheet* s = book->getSheet(c.sheet);
      const xlsCellRecord* cell = s != nullptr ? s->getCell(c.row, c.col) : nullptr;
      const xlsFormula* f = cell != nullptr && cell->isFormula() ? static_cast<const xlsFormulaCell*>(cell)->formula() : nullptr;
      same = f != nullptr && !ReadsPlaces(*f);
    }
    if (!same) g.changed.insert(CellKey{c.sheet, c.row, c.col});
  }
  g.dirty = true;
}

// The drawing objects of every sheet follow the moved cells (sheets and
// objects from the last to the first, so removals keep the walk's places).
bool xlsFormulaManager::adjustObjects(xlsReferenceAdjuster& adjuster, xlsBook* book,
                                      AdjustListener* listener) {
  bool changed = false;
  for (int32_t s = book->getCount() - 1; s >= 0; --s) {
    xlsSheet* sheet = book->getSheet(s);
    xlsSheetObjList* objects =
        sheet != nullptr && sheet->peekObjects() != nullptr ? sheet->getObjects() : nullptr;
    if (objects == nullptr) continue;
    for (int32_t i = objects->count() - 1; i >= 0; --i) {
      xlsSheetObj* object = objects->at(i);
      if (object == nullptr || object->anchorKind == 0) continue;  // placed on the sheet
      xlsAnchor& a = object->anchor;
      int32_t r1 = a.row1, c1 = a.col1, r2 = a.row2, c2 = a.col2;
      bool cut = false;
      const bool areaChanged = adjuster.adjustArea(book, s, &r1, &c1, &r2, &c2, &cut);
      if (cut) {
        if (object->anchorKind == 2) {
          if (listener != nullptr) listener->objectRemoved(sheet, object);
          objects->removeAt(i);
          changed = true;
        }
        // An object that keeps its size stays where it was.
        continue;
      }
      if (!areaChanged) continue;
      if (object->anchorKind == 1) {
        // Keeps its size: the far corner goes as far as the first.
        r2 = a.row2 + (r1 - a.row1);
        c2 = a.col2 + (c1 - a.col1);
        if (r2 > xlsLastRow() || c2 > xlsLastColumn()) {
          r2 = std::min(r2, xlsLastRow());
          c2 = std::min(c2, xlsLastColumn());
        }
      }
      if (r1 == a.row1 && c1 == a.col1 && r2 == a.row2 && c2 == a.col2) continue;
      a.row1 = r1, a.col1 = c1, a.row2 = r2, a.col2 = c2;
      if (listener != nullptr) listener->objectMoved(sheet, object);
      changed = true;
    }
  }
  return changed;
}

std::unique_ptr<xlsBiffFormulaReader> xlsFormulaManager::createBiffFormulaReader(xlsBook* book,
                                                                                 int32_t mode) {
  if (mode < 1 || mode > 3) return nullptr;
  return std::unique_ptr<xlsBiffFormulaReader>(new xlsBiffFormula(this, book, mode));
}

std::unique_ptr<xlsBiffFormulaWriter> xlsFormulaManager::createBiffFormulaWriter(xlsBook* book,
                                                                                 int32_t mode) {
  if (mode < 1 || mode > 3) return nullptr;
  return std::unique_ptr<xlsBiffFormulaWriter>(new xlsBiffFormula(this, book, mode));
}
