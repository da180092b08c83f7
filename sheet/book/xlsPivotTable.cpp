/*
 * Paints the built-in pivot table styles into a sheet's display layer, a per-cell store of looks
 * kept apart from the cells' own formats. Loading a sheet turns each pivot definition into a
 * display record and paints the records in order: a style's elements go down from general to
 * specific, and each setting travels through a format builder whose applier writes layer entries.
 * Later paint replaces just the attributes it sets, so the order of painting decides the result.
 * Look-ups then read the finished entries, until an unload drops records and layer together. One
 * processor state, guarded by a mutex, holds the flags and the host's notice sink.
 */
#include "sheet/book/xlsPivotTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsFormatBuilder.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Swaps the first and third colour bytes and drops anything above bit 23: 0x123456 becomes
// 0x563412.
uint32_t Painter(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }
// A direct colour reference of an 0xRRGGBB colour (kept out of the palette).
uint32_t Direct(uint32_t rgb) { return 0x01000000u | Painter(rgb); }
// The reference the layer reads as "the cell's own text colour".
constexpr int32_t kAutomaticColour = 0x7FFF;
// The thin line of the style elements.
constexpr int32_t kThin = 13;

using E = PivotStyleElement;

// Grows the list so that slot i exists and stamps its index, since PivotStyle::element takes a
// slot as present only when the stored index equals its position. The reference lasts only until a
// later call grows the vector, so BuiltIn finishes with one element before asking for the next.
PivotStyleElement& Element(PivotStyle* s, int32_t i) {
  if (static_cast<int32_t>(s->elements.size()) <= i) s->elements.resize(static_cast<size_t>(i) + 1);
  s->elements[static_cast<size_t>(i)].index = i;
  return s->elements[static_cast<size_t>(i)];
}

// kThin is an index into the painter's kStyleOf table, not a cell border style: entry 13 there is
// 1, the thin cell border.
void SetLine(PivotStyleElement& e, int32_t border, uint32_t colour) {
  e.borders[border].set = true;
  e.borders[border].colour = colour;
  e.borders[border].lineStyle = kThin;
}

// The flag and the pattern are both needed: the painter skips a fill whose flag is clear or whose
// pattern is out of range.
void SetFill(PivotStyleElement& e, uint32_t colour) {
  e.fillSet = true;
  e.fillPattern = E::kSolidFill;
  e.fill = colour;
}

// 700 is the lowest weight the painter turns into bold.
void SetBold(PivotStyleElement& e) {
  e.boldSet = true;
  e.weight = 700;
}

std::unique_ptr<PivotStyle> BuiltIn(const char* name, const uint32_t c[6]) {
  const uint32_t band = c[0], text = c[1], light = c[3], mid = c[4], accent = c[5];
  auto s = std::make_unique<PivotStyle>();
  s->name = name;
  s->elements.reserve(10);
  // An element is painted only when it is enabled here and also described below, so the two lists
  // must be kept in step. Elements 4 and 6, the second stripes, are in neither; that leaves plain
  // bands between the painted ones.
  for (int32_t e : {0, 1, 2, 3, 5, 8, 10, 14, 15, 20, 21, 24}) s->enabled[e] = 1;
  PivotStyleElement& whole = Element(s.get(), 0);
  whole.fontColourSet = true, whole.fontColour = text;
  for (int32_t b : {E::kTop, E::kBottom, E::kInnerH}) SetLine(whole, b, accent);
  for (int32_t e : {1, 2}) SetFill(Element(s.get(), e), band);
  PivotStyleElement& columnStripe = Element(s.get(), 3);
  for (int32_t b : {E::kLeft, E::kRight, E::kInnerV}) SetLine(columnStripe, b, light);
  SetFill(Element(s.get(), 5), light);
  PivotStyleElement& header = Element(s.get(), 8);
  SetFill(header, band);
  SetBold(header);
  SetLine(header, E::kBottom, accent);
  SetBold(Element(s.get(), 10));
  for (int32_t e : {14, 15}) {
    PivotStyleElement& subtotal = Element(s.get(), e);
    SetBold(subtotal);
    // Only the outermost row subtotal (depth 0) gets a line above it; the next level is just bold.
    if (e == 14) SetLine(subtotal, E::kTop, mid);
  }
  for (int32_t e : {20, 21}) {
    PivotStyleElement& sub = Element(s.get(), e);
    SetBold(sub);
    SetLine(sub, E::kBottom, mid);
  }
  PivotStyleElement& total = Element(s.get(), 24);
  SetFill(total, band);
  SetBold(total);
  SetLine(total, E::kTop, accent);
  return s;
}

// Writes the builders' changes into the sheet's display layer instead of
// the cells' formats.
class LayerApplier : public xlsFormatBuilder::Applier {
 public:
  // The pivot tables are borrowed and must outlive the applier. makesCells is not overridden, so
  // painting asks for no missing sheet cells to be made.
  explicit LayerApplier(xlsPivotTables* pivots) : pivots_(pivots) {}
  bool full() const { return full_; }

  void apply(xlsFormatBuilder& b, xlsSheet*, int32_t row, int32_t col) override {
    // The layer keeps top, bottom, left, right; the builder's edges are left, top, right, bottom.
    static const int32_t kSide[4] = {2, 0, 3, 1};
    if (b.clearMode() != 0) {
      // Clearing looks an entry up without creating one, so a neighbour outside every painted area
      // gains no entry just because its edge was to be removed.
      PivotCellLook* l = pivots_->findLayerEntry(row, col);
      if (l == nullptr) return;
      const int32_t side = b.clearMode() == xlsFormatBuilder::kClearTopEdge      ? 0
                           : b.clearMode() == xlsFormatBuilder::kClearBottomEdge ? 1
                           : b.clearMode() == xlsFormatBuilder::kClearLeftEdge   ? 2
                                                                                 : 3;
      l->lineSet[side] = false, l->line[side] = 0, l->lineStyle[side] = 0;
      return;
    }
    // The entry is made before any attribute is tested, so a builder that requests nothing still
    // leaves an empty entry behind; StylePainter::base relies on that.
    PivotCellLook* l = pivots_->layerEntry(row, col);
    if (l == nullptr) {
      full_ = true;
      return;
    }
    if (b.boldSet) l->bold = b.bold != 0;
    if (b.fontColourSet) {
      // The automatic reference removes a colour set by an earlier element instead of storing
      // 0x7FFF as if it were a colour.
      l->fontColourSet = b.fontColour2 != kAutomaticColour;
      l->fontColour = l->fontColourSet ? Colour(b.fontColour2) : 0;
    }
    if (b.fontExtraSet) l->furtherSet = true, l->further = b.fontExtra;
    // The fill colour is read only along with a pattern request. Pattern 0 takes the fill away and
    // zeroes its colour, so no stale colour from an earlier element survives.
    if (b.fillPatternSet) {
      l->fillPattern = b.fillPattern;
      l->fillSet = b.fillPattern != 0;
      if (b.fillColourSet) l->fill = Colour(b.fillColourSecond);
      if (!l->fillSet) l->fill = 0;
    }
    for (int32_t edge = 0; edge < 4; ++edge) {
      // The same cell can get different lines depending on the area being painted: its top edge is
      // the outline top on the area's first row and the inner horizontal line on the others.
      const int32_t line = b.lineAt(edge, row, col);
      if (line < 0) continue;
      const int32_t side = kSide[edge];
      if (b.isValid(xlsFormatBuilder::kTopStyle + line)) {
        l->lineStyle[side] = b.lineStyle(line);
        l->lineSet[side] = b.lineStyle(line) != 0;
      }
      if (b.isValid(xlsFormatBuilder::kTopColour + line)) l->line[side] = b.resolvedColour(line);
    }
  }

 private:
  // Strips the marker byte of a direct reference: 0x01563412 gives 0x563412.
  static uint32_t Colour(int32_t reference) { return static_cast<uint32_t>(reference) & 0xFFFFFFu; }
  xlsPivotTables* pivots_;
  bool full_ = false;
};

// Paints one element's format description over an area, each setting
// through a builder of its own.
class StylePainter {
 public:
  // Sheet, applier and style are all held without ownership; the style is a reference, so it must
  // stay alive while the painter is used.
  StylePainter(xlsSheet* sheet, LayerApplier* applier, const PivotStyle& style)
      : sheet_(sheet), applier_(applier), style_(style) {}

  // Each call starts from a rangeless builder, in which every attribute is cleared, so only what
  // `set` requests reaches the layer. With fixNeighbours false the cells above and to the left
  // keep their touching edges; for border changes, those below and to the right still lose theirs.
  template <typename Set>
  void run(int32_t r1, int32_t c1, int32_t r2, int32_t c2, Set set) {
    xlsFormatBuilder b;
    b.setApplier(applier_);
    set(b);
    b.applyToRange(sheet_, r1, c1, r2, c2, false);
  }

  void base(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    run(r1, c1, r2, c2, [](xlsFormatBuilder&) {});
  }

  void element(int32_t e, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    if (e < 0 || e >= PivotStyle::kElements || style_.enabled[e] == 0) return;
    // Empty areas are normal input, not errors: paintStyle computes bounds such as r1 + h - 2,
    // which falls before r1 when there is one header row, and counts on this test to skip them.
    if (r1 > r2 || c1 > c2 || r1 < 0 || c1 < 0) return;
    const PivotStyleElement* el = style_.element(e);
    if (el == nullptr) return;
    // Bold, font colour, further font setting, fill and each border go out in separate passes, so
    // an element changes only the attributes it describes.
    if (el->boldSet)
      run(r1, c1, r2, c2, [el](xlsFormatBuilder& b) { b.setBold(el->weight >= 700 ? 1 : 0); });
    if (el->fontColourSet) {
      const int32_t ref =
          el->isAutomaticColour() ? kAutomaticColour : static_cast<int32_t>(Direct(el->fontColour));
      run(r1, c1, r2, c2, [ref](xlsFormatBuilder& b) { b.setFontColourReference(ref); });
    }
    if (el->furtherSet)
      run(r1, c1, r2, c2, [el](xlsFormatBuilder& b) { b.setFontExtra(el->further); });
    if (el->fillSet && el->fillPattern >= E::kNoFill && el->fillPattern <= E::kHalfFill) {
      run(r1, c1, r2, c2, [el](xlsFormatBuilder& b) {
        b.setFillPattern(el->fillPattern);
        if (el->fillPattern != E::kNoFill)
          b.setFillColourReference(static_cast<int32_t>(Direct(el->fill)));
      });
    }
    // The description's borders are the builder's bottom, right, inner
    // horizontal, left, top and inner vertical lines; line-style indices
    // map to cell border styles.
    static const int32_t kLineOf[E::kBorders] = {
        xlsFormatBuilder::kBottom, xlsFormatBuilder::kRight, xlsFormatBuilder::kInnerH,
        xlsFormatBuilder::kLeft,   xlsFormatBuilder::kTop,   xlsFormatBuilder::kInnerV};
    // Position is the description's line style, value the cell border style: 0 gives 9 and 13
    // gives 1. Index 10 gives 0, so a border set with it removes the line an earlier element drew.
    static const uint8_t kStyleOf[14] = {9, 11, 3, 4, 6, 7, 2, 10, 12, 8, 0, 13, 5, 1};
    for (int32_t i = 0; i < E::kBorders; ++i) {
      const PivotStyleElement::Line& line = el->borders[i];
      if (!line.set) continue;
      const uint8_t style =
          line.lineStyle >= 0 && line.lineStyle <= 13 ? kStyleOf[line.lineStyle] : 15;
      const uint32_t colour = Direct(line.colour);
      // Capturing by reference is fine because run calls the lambda before it returns.
      run(r1, c1, r2, c2, [&](xlsFormatBuilder& b) { b.setLine(kLineOf[i], style, colour); });
    }
  }

  // Stripes of two elements alternating from `first` to `last` (rows or
  // columns), each as wide as its element's stripe size.
  void stripes(int32_t a, int32_t b, bool rows, int32_t first, int32_t last, int32_t from,
               int32_t to) {
    // `from` and `to` bound the other direction. With widths 2 and 1 over 3 to 8, element a takes
    // 3-4, b takes 5, a takes 6-7 and b takes 8. A missing element or a size below 1 counts as
    // width 1, which keeps the loop advancing.
    const PivotStyleElement* ea = style_.element(a);
    const PivotStyleElement* eb = style_.element(b);
    const int32_t wa = std::max(1, ea == nullptr ? 1 : ea->stripeSize);
    const int32_t wb = std::max(1, eb == nullptr ? 1 : eb->stripeSize);
    // The position is 64-bit so that adding a large stripe size near the end cannot overflow; the
    // last stripe is cut at `last`.
    for (int64_t at = first; at <= last;) {
      for (const auto& part : {std::make_pair(a, wa), std::make_pair(b, wb)}) {
        if (at > last) break;
        const int32_t s = static_cast<int32_t>(at);
        const int32_t e = static_cast<int32_t>(std::min<int64_t>(last, at + part.second - 1));
        if (rows) {
          element(part.first, s, from, e, to);
        } else {
          element(part.first, from, s, to, e);
        }
        at += part.second;
      }
    }
  }

 private:
  xlsSheet* sheet_;
  LayerApplier* applier_;
  const PivotStyle& style_;
};

// Tells a group's heading from an ordinary item: with depths 0, 1, 1, 0 only the first qualifies.
// The last item never does.
bool HasDeeperNext(const std::vector<xlsPivotItem>& items, size_t i) {
  return i + 1 < items.size() && items[i + 1].depth > items[i].depth;
}
}  // namespace

// Slots that exist only because a higher index was added are told apart by their stored index and
// answer null when it differs from their position.
const PivotStyleElement* PivotStyle::element(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(elements.size()) && elements[static_cast<size_t>(i)].index == i
             ? &elements[static_cast<size_t>(i)]
             : nullptr;
}

const PivotCellLook* xlsPivotTables::layerAt(int32_t row, int32_t col) const {
  auto it = layer_.find(key(row, col));
  return it == layer_.end() ? nullptr : &it->second;
}

PivotCellLook* xlsPivotTables::findLayerEntry(int32_t row, int32_t col) {
  auto it = layer_.find(key(row, col));
  return it == layer_.end() ? nullptr : &it->second;
}

// The limit refuses new cells only; a cell already in the layer can still be repainted when the
// layer is full.
PivotCellLook* xlsPivotTables::layerEntry(int32_t row, int32_t col) {
  if (PivotCellLook* found = findLayerEntry(row, col)) return found;
  if (layer_.size() >= kMaxLayerCells) return nullptr;
  return &layer_[key(row, col)];
}

// The result is the name's position in the table ("default" 0, "data" 5, "grand" 6), so reordering
// the names changes the codes. The match is exact and case-sensitive; a null or unlisted name
// gives `unknown`.
int32_t xlsPivotItemTypeOf(const char* name, int32_t unknown) {
  static const char* const kNames[] = {"default", "avg",     "blank",  "count", "countA", "data", "grand",  "max",
                                       "min",     "product", "stdDev", "stdDevP", "sum",  "var",  "varP"};
  for (int32_t i = 0; name != nullptr && i < 15; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i;
  return unknown;
}

// Takes ownership in either case: a definition refused at the limit is destroyed on return.
bool xlsPivotTables::add(std::unique_ptr<xlsPivotTableDef> definition) {
  if (definition == nullptr || definitions_.size() >= kMaxTables) return false;
  definitions_.push_back(std::move(definition));
  return true;
}

const std::vector<std::unique_ptr<PivotStyle>>& shPivotTableEventProcessor::styleTable() {
  // Built once, on first use, and never freed, so style pointers handed out by findStyle stay
  // valid after destroy.
  static const std::vector<std::unique_ptr<PivotStyle>>* table = [] {
    auto* t = new std::vector<std::unique_ptr<PivotStyle>>();
    static const struct {
      const char* name;
      uint32_t colours[6];
    } kStyles[] = {
        {"PivotStyleLight15", {0xD8D8D8, 0x000000, 0xA5A5A5, 0xD8D8D8, 0xBFBFBF, 0x808080}},
        {"PivotStyleLight16", {0xF1E5DB, 0x000000, 0xD7B395, 0xD8D8D8, 0xBFBFBF, 0xBD814F}},
        {"PivotStyleLight17", {0xDCDDF2, 0x000000, 0x9597D9, 0xD8D8D8, 0xBFBFBF, 0x4D50C0}},
        {"PivotStyleLight18", {0xDDF1EA, 0x000000, 0x9AD6C2, 0xD8D8D8, 0xBFBFBF, 0x59BB9B}},
        {"PivotStyleLight19", {0xECE0E5, 0x000000, 0xC7A1B2, 0xD8D8D8, 0xBFBFBF, 0xA26480}},
        {"PivotStyleLight20", {0xF3EEDB, 0x000000, 0xDDCD93, 0xD8D8D8, 0xBFBFBF, 0xC6AC4B}},
        {"PivotStyleLight21", {0xD9E9FD, 0x000000, 0x90C0FA, 0xD8D8D8, 0xBFBFBF, 0x4696F7}},
    };
    for (const auto& s : kStyles) t->push_back(BuiltIn(s.name, s.colours));
    return t;
  }();
  return *table;
}

// Tries the table's own style, then the document's default, then kDefaultStyle, then the first
// entry. An unknown name is treated like an empty one: it falls through to the next choice.
const PivotStyle* shPivotTableEventProcessor::findStyle(const std::string& name, const std::string& documentDefault) {
  const auto& table = styleTable();
  for (const std::string* wanted : {&name, &documentDefault}) {
    for (const auto& s : table) {
      if (!wanted->empty() && s->name == *wanted) return s.get();
    }
  }
  for (const auto& s : table) {
    if (s->name == kDefaultStyle) return s.get();
  }
  return table.empty() ? nullptr : table.front().get();
}

namespace {
// Guards the state pointer and the default sink. The pointers that init and state return are used
// after the lock is released, so they hold only until destroy.
std::mutex g_stateLock;
PivotProcessorState* g_state = nullptr;  // owned while set up
// Callers hold g_stateLock while they touch the returned function.
std::function<void(const PivotSheetNotice&)>& DefaultNotify() {
  static auto* notify = new std::function<void(const PivotSheetNotice&)>();
  return *notify;
}
}  // namespace

// init copies the sink when it creates the state, so a change made while a state exists shows only
// after destroy and a new init.
void shPivotTableEventProcessor::setDefaultNotify(
    std::function<void(const PivotSheetNotice&)> notify) {
  std::lock_guard<std::mutex> lock(g_stateLock);
  DefaultNotify() = std::move(notify);
}

// Repeated calls return the same state. The style table is built before the lock is taken, which
// keeps that work out of the locked section.
PivotProcessorState* shPivotTableEventProcessor::init() {
  styleTable();
  std::lock_guard<std::mutex> lock(g_stateLock);
  if (g_state == nullptr) {
    g_state = new PivotProcessorState();
    g_state->notify = DefaultNotify();
  }
  return g_state;
}

void shPivotTableEventProcessor::destroy() {
  std::lock_guard<std::mutex> lock(g_stateLock);
  delete g_state;
  g_state = nullptr;
}

PivotProcessorState* shPivotTableEventProcessor::state() {
  std::lock_guard<std::mutex> lock(g_stateLock);
  return g_state;
}

// Does nothing before init. Unlike an import, opening sets flag 1 whatever firstWord holds.
void shPivotTableEventProcessor::resetOnOpen() {
  std::lock_guard<std::mutex> lock(g_stateLock);
  if (g_state == nullptr) return;
  std::fill(g_state->flags, g_state->flags + 6, 0);
  g_state->flags[1] = 1;
}

void shPivotTableEventProcessor::resetOnImport() {
  std::lock_guard<std::mutex> lock(g_stateLock);
  if (g_state == nullptr) return;
  std::fill(g_state->flags, g_state->flags + 6, 0);
  // A non-zero firstWord leaves all six flags at 0 after an import.
  if (g_state->firstWord == 0) g_state->flags[1] = 1;
}

void shPivotTableEventProcessor::onBookUnload(xlsBook* book) {
  if (book == nullptr) return;
  for (int32_t i = 0; i < book->getCount(); ++i) onSheetUnload(book->getSheet(i));
}

int32_t shPivotTableEventProcessor::onSheetLoad(xlsSheet* sheet) {
  xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->getPivotTables();
  if (pivots == nullptr) return 0;
  // Starting from empty keeps a second load of the same sheet from doubling its records or leaving
  // old paint behind.
  pivots->records().clear();
  pivots->clearLayer();
  for (size_t i = 0; i < pivots->count(); ++i) {
    const xlsPivotTableDef* d = pivots->at(i);
    auto r = std::make_unique<PivotDisplayRecord>();
    r->location = d->location;
    r->styleName = d->styleName;
    // The record borrows the definition, which must therefore outlive it.
    r->definition = d;
    // These switch positions are the ones paintStyle tests: 2 column stripes, 8 row stripes, 6
    // column headers, 0 row headers.
    r->switches[2] = d->showColStripes ? 1 : 0;
    r->switches[8] = d->showRowStripes ? 1 : 0;
    r->switches[6] = d->showColHeaders ? 1 : 0;
    r->switches[0] = d->showRowHeaders ? 1 : 0;
    pivots->records().push_back(std::move(r));
  }
  for (const auto& r : pivots->records()) paintStyle(sheet, *r);
  // Taken before the sink runs, so the notice and the return value agree even if the host changes
  // the records.
  const int32_t count = static_cast<int32_t>(pivots->records().size());
  // The sink is called without the lock held: the host may call back.
  std::function<void(const PivotSheetNotice&)> notify;
  {
    // Copying the sink under the lock lets the call go ahead even if the state is destroyed
    // meanwhile. Without a state or a sink the copy is empty and no notice is sent.
    std::lock_guard<std::mutex> lock(g_stateLock);
    if (g_state != nullptr) notify = g_state->notify;
  }
  if (notify) {
    PivotSheetNotice notice;
    notice.sheet = sheet;
    notice.sheetIndex = sheet->getSheetIndex();
    notice.records = count;
    notify(notice);
  }
  return count;
}

void shPivotTableEventProcessor::onSheetUnload(xlsSheet* sheet) {
  xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->getPivotTables();
  if (pivots == nullptr) return;
  pivots->records().clear();
  pivots->clearLayer();
  if (!pivots->records().empty()) {
    static bool traced = false;
    if (!traced) std::fprintf(stderr, "pivot display records left after a sheet unload; dropped\n");
    traced = true;
    pivots->records().clear();
  }
}

void shPivotTableEventProcessor::paintStyle(xlsSheet* sheet, const PivotDisplayRecord& rec) {
  xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->getPivotTables();
  const PivotStyle* style =
      findStyle(rec.styleName, sheet != nullptr && sheet->getBook() != nullptr ? sheet->getBook()->defaultPivotStyle
                                                                             : std::string());
  const xlsRange& L = rec.location;
  if (pivots == nullptr || style == nullptr || L.row1 < 0 || L.col1 < 0 || L.row2 < L.row1 ||
      L.col2 < L.col1)
    return;
  // Computed in 64 bits: 1,048,576 rows by 16,384 columns is 17,179,869,184 cells, beyond a 32-bit
  // integer.
  const int64_t cells =
      (static_cast<int64_t>(L.row2) - L.row1 + 1) * (static_cast<int64_t>(L.col2) - L.col1 + 1);
  // All or nothing: a table that might not fit is left unpainted rather than styled in part. Cells
  // already in the layer are counted again, so overlapping tables can be refused early.
  if (cells > static_cast<int64_t>(xlsPivotTables::kMaxLayerCells - pivots->layerSize())) {
    static bool traced = false;
    if (!traced)
      std::fprintf(stderr, "pivot table too large for its style; shown in its cells' formats\n");
    traced = true;
    return;
  }
  LayerApplier applier(pivots);
  StylePainter paint(sheet, &applier, *style);
  const xlsPivotTableDef* d = rec.definition;
  const int32_t rows = L.row2 - L.row1 + 1, cols = L.col2 - L.col1 + 1;
  // h is the number of heading rows and w the number of label columns, clamped to the table. For
  // rows 3 to 20 with firstDataRow 2, h is 2 and the data starts on row 5.
  const int32_t h = d == nullptr ? 1 : std::min(rows, std::max(0, d->firstDataRow));
  const int32_t w = d == nullptr ? 1 : std::min(cols, std::max(0, d->firstDataCol));
  const int32_t r1 = L.row1, c1 = L.col1, r2 = L.row2, c2 = L.col2;
  // The base: every cell of the table gets its entry, nothing set.
  paint.base(r1, c1, r2, c2);
  paint.element(0, r1, c1, r2, c2);
  // The page field cells lie two rows above the table, so a table starting on row 0 or 1 has no
  // room for them. They were not part of the size check above.
  if (d != nullptr && d->pageFields > 0 && r1 >= 2) {
    paint.element(1, r1 - 2, c1, r1 - 2, c1);
    paint.element(2, r1 - 2, c1 + 1, r1 - 2, c1 + 1);
  }
  // Column stripes run through the heading rows, row stripes through the label columns. Where both
  // set the same attribute the row stripe wins, and the headers painted next override both.
  if (rec.switches[2] != 0) paint.stripes(3, 4, false, c1 + w, c2, r1, r2);
  if (rec.switches[8] != 0) paint.stripes(5, 6, true, r1 + h, r2, c1, c2);
  if (rec.switches[0] != 0) paint.element(7, r1 + h, c1, r2, c1 + w - 1);
  if (rec.switches[6] != 0) paint.element(8, r1, c1, r1 + h - 1, c2);
  paint.element(9, r1, c1, r1 + h - 2, c1 + w - 1);
  if (d == nullptr) return;
  // Row items stand on rows r1 + h + i, column items on columns c1 + w + j.
  const size_t rowItems = std::min(d->rowItems.size(), static_cast<size_t>(std::max(0, rows - h)));
  // Items past the table's edge are ignored, so item painting stays inside the location.
  const size_t colItems = std::min(d->colItems.size(), static_cast<size_t>(std::max(0, cols - w)));
  // Depths beyond 2 share the last level: an item of depth 4 uses elements 12, 16, 19 or 22. Going
  // upwards lets deeper levels paint over shallower ones.
  for (int32_t level = 0; level <= 2; ++level) {
    auto atLevel = [level](const xlsPivotItem& it) {
      return std::min(std::max(it.depth, 0), 2) == level;
    };
    for (size_t j = 0; j < colItems; ++j) {
      const xlsPivotItem& it = d->colItems[j];
      const int32_t col = c1 + w + static_cast<int32_t>(j);
      // A column subtotal covers the data rows only, while a row subtotal spans the full width,
      // labels included.
      if (it.type == xlsPivotItem::kSubtotal && atLevel(it))
        paint.element(10 + level, r1 + h, col, r2, col);
    }
    for (size_t i = 0; i < rowItems; ++i) {
      const xlsPivotItem& it = d->rowItems[i];
      const int32_t row = r1 + h + static_cast<int32_t>(i);
      if (it.type == xlsPivotItem::kSubtotal && atLevel(it))
        paint.element(14 + level, row, c1, row, c2);
    }
    for (size_t i = 0; i < rowItems; ++i) {
      const xlsPivotItem& it = d->rowItems[i];
      const int32_t row = r1 + h + static_cast<int32_t>(i);
      // A group's heading row is styled in its label columns only; with w = 0 that area is empty
      // and is skipped.
      if (it.type == xlsPivotItem::kData && atLevel(it) && HasDeeperNext(d->rowItems, i))
        paint.element(17 + level, row, c1, row, c1 + w - 1);
    }
    for (size_t j = 0; j < colItems; ++j) {
      const xlsPivotItem& it = d->colItems[j];
      const int32_t col = c1 + w + static_cast<int32_t>(j);
      if (it.type == xlsPivotItem::kData && atLevel(it) && HasDeeperNext(d->colItems, j))
        paint.element(20 + level, r1, col, r1 + h - 1, col);
    }
  }
  // The grand totals: the row across the table, the column below the first header row.
  for (size_t i = 0; i < rowItems; ++i) {
    // Grand totals come last so that they win over stripes, subtotals and headings.
    if (d->rowItems[i].type != xlsPivotItem::kGrandTotal) continue;
    const int32_t row = r1 + h + static_cast<int32_t>(i);
    paint.element(24, row, c1, row, c2);
  }
  for (size_t j = 0; j < colItems; ++j) {
    if (d->colItems[j].type != xlsPivotItem::kGrandTotal) continue;
    const int32_t col = c1 + w + static_cast<int32_t>(j);
    // With r1 = 3 and firstHeaderRow = 1 the column starts on row 4, leaving the row above to the
    // header's look.
    paint.element(24, r1 + std::max(0, d->firstHeaderRow), col, r2, col);
  }
  if (applier.full()) {
    static bool traced = false;
    if (!traced)
      std::fprintf(stderr, "pivot display layer full; later cells keep their own formats\n");
    traced = true;
  }
}

// False leaves `out` untouched. True means only that the cell has an entry, which may set nothing
// at all, so callers still have to test the entry's own flags.
bool shPivotTableEventProcessor::lookAt(const xlsSheet* sheet, int32_t row, int32_t col, PivotCellLook* out) {
  const xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->peekPivotTables();
  if (pivots == nullptr || out == nullptr || pivots->records().empty()) return false;
  const PivotCellLook* look = pivots->layerAt(row, col);
  if (look == nullptr) return false;
  *out = *look;
  return true;
}
