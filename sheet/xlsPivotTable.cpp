/*
 * Keeps display records for the pivot tables of loaded sheets and works out the style laid over a
 * cell. onSheetLoad copies location, style name and switches from each definition into a record
 * and tells the host; lookAt then goes through the records, finds each one's style by name and
 * lets LookOf lay the matching elements in turn over one PivotCellLook. The records borrow their
 * definitions, so they must be dropped before those go. A separate state under g_stateLock holds
 * the flags and the host's sink.
 */
#include "sheet/xlsPivotTable.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "sheet/xlsBook.h"
#include "sheet/xlsSheet.h"

namespace {
// Swaps the lowest and third bytes and drops the top one, so 0xF1E5DB becomes 0xDBE5F1. Apply runs
// each colour through it exactly once, as a second pass would undo the swap.
uint32_t Painter(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

enum Line { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

// Growing the vector may move the elements: finish with one reference before asking for a higher
// number. Gaps made on the way keep index 0, so PivotStyle::element answers null for them.
PivotStyleElement& Element(PivotStyle* s, int32_t i) {
  if (static_cast<int32_t>(s->elements.size()) <= i) s->elements.resize(static_cast<size_t>(i) + 1);
  s->elements[static_cast<size_t>(i)].index = i;
  return s->elements[static_cast<size_t>(i)];
}

std::unique_ptr<PivotStyle> BuiltIn(const char* name, const uint32_t c[6]) {
  const uint32_t band = c[0], text = c[1], light = c[3], mid = c[4], accent = c[5];
  auto s = std::make_unique<PivotStyle>();
  s->name = name;
  s->elements.reserve(10);
  for (int32_t e : {0, 1, 2, 3, 5, 8, 10, 14, 15, 20, 21, 24}) s->enabled[e] = 1;
  PivotStyleElement& whole = Element(s.get(), 0);
  whole.fontColourSet = true, whole.fontColour = text;
  whole.lineSet[kTop] = whole.lineSet[kBottom] = true, whole.line[kTop] = whole.line[kBottom] = accent;
  for (int32_t e : {1, 2}) {
    PivotStyleElement& page = Element(s.get(), e);
    page.fillSet = true, page.fill = band;
  }
  PivotStyleElement& columnStripe = Element(s.get(), 3);
  columnStripe.lineSet[kLeft] = columnStripe.lineSet[kRight] = true;
  columnStripe.line[kLeft] = columnStripe.line[kRight] = light;
  PivotStyleElement& rowStripe = Element(s.get(), 5);
  rowStripe.fillSet = true, rowStripe.fill = light;
  PivotStyleElement& header = Element(s.get(), 8);
  header.fillSet = true, header.fill = band, header.boldSet = header.bold = true;
  header.lineSet[kBottom] = true, header.line[kBottom] = accent;
  Element(s.get(), 10).boldSet = Element(s.get(), 10).bold = true;
  for (int32_t e : {14, 15}) {
    PivotStyleElement& subtotal = Element(s.get(), e);
    subtotal.boldSet = subtotal.bold = true;
    subtotal.lineSet[kTop] = e == 14, subtotal.line[kTop] = mid;
  }
  for (int32_t e : {20, 21}) {
    PivotStyleElement& sub = Element(s.get(), e);
    sub.boldSet = sub.bold = true;
    sub.lineSet[kBottom] = true, sub.line[kBottom] = mid;
  }
  PivotStyleElement& total = Element(s.get(), 24);
  total.fillSet = true, total.fill = band, total.boldSet = total.bold = true;
  total.lineSet[kTop] = true, total.line[kTop] = accent;
  return s;
}

// Only what the element sets is replaced; the rest shows through from earlier elements. Bold is
// copied rather than switched on, so a later element can also take it away.
void Apply(const PivotStyleElement* e, PivotCellLook* out) {
  if (e == nullptr) return;
  if (e->fillSet) out->fillSet = true, out->fill = Painter(e->fill);
  if (e->fontColourSet) out->fontColourSet = true, out->fontColour = Painter(e->fontColour);
  if (e->boldSet) out->bold = e->bold;
  for (int32_t i = 0; i < 4; ++i) {
    if (e->lineSet[i]) out->lineSet[i] = true, out->line[i] = Painter(e->line[i]);
  }
}

// The look of one pivot table at a cell, laid over `out`.
bool LookOf(const PivotDisplayRecord& rec, const PivotStyle& style, int32_t row, int32_t col, PivotCellLook* out) {
  const xlsPivotTableDef* d = rec.definition;
  const xlsRange& L = rec.location;
  auto use = [&](int32_t e) {
    if (e >= 0 && e < PivotStyle::kElements && style.enabled[e] != 0) Apply(style.element(e), out);
  };
  // Page fields lie outside the location, so this comes before contains: with row1 5 and col1 1,
  // cell (3, 1) takes element 1 and (3, 2) element 2.
  if (d != nullptr && d->pageFields > 0 && row == L.row1 - 2 && (col == L.col1 || col == L.col1 + 1)) {
    use(col == L.col1 ? 1 : 2);
    return true;
  }
  if (!L.contains(row, col)) return false;
  const int32_t h = d == nullptr ? 1 : std::max(0, d->firstDataRow), w = d == nullptr ? 1 : std::max(0, d->firstDataCol);
  use(0);
  // Stripes start after the header rows or the row-label columns.
  if (rec.switches[2] != 0 && col >= L.col1 + w) use(((col - L.col1 - w) % 2) == 0 ? 3 : 4);
  // Counted from the first row after the headers: with row1 3 and h 2, row 5 takes element 5 and
  // row 6 element 6, which the built-in styles leave off.
  if (rec.switches[8] != 0 && row >= L.row1 + h) use(((row - L.row1 - h) % 2) == 0 ? 5 : 6);
  if (rec.switches[0] != 0 && row >= L.row1 + h && col < L.col1 + w) use(7);
  if (rec.switches[6] != 0 && row < L.row1 + h) use(8);
  // The corner leaves out the last header row, so a table with h 1 has none.
  if (row <= L.row1 + h - 2 && col < L.col1 + w) use(9);
  if (d == nullptr) return true;
  // Row items: row r1 + h + i; column items: column c1 + w + j.
  const int64_t ri = static_cast<int64_t>(row) - L.row1 - h, ci = static_cast<int64_t>(col) - L.col1 - w;
  auto next = [](const std::vector<xlsPivotItem>& items, int64_t i) {
    return i + 1 < static_cast<int64_t>(items.size()) ? &items[static_cast<size_t>(i + 1)] : nullptr;
  };
  if (ri >= 0 && ri < static_cast<int64_t>(d->rowItems.size())) {
    const xlsPivotItem& it = d->rowItems[static_cast<size_t>(ri)];
    // Deeper levels share the third element: depth 5 gives level 2, and a subtotal then asks for
    // element 16.
    const int32_t level = std::min(it.depth, 2);
    if (it.type == xlsPivotItem::kSubtotal) use(14 + level);
    const xlsPivotItem* n = next(d->rowItems, ri);
    // A data item heads a group when the next item starts deeper: of depths 0, 1, 1, 0 only the
    // first does, and it asks for element 17 in the label columns.
    if (it.type == xlsPivotItem::kData && n != nullptr && n->depth > it.depth && col < L.col1 + w) use(17 + level);
    if (it.type == xlsPivotItem::kGrandTotal) use(24);
  }
  if (ci >= 0 && ci < static_cast<int64_t>(d->colItems.size())) {
    const xlsPivotItem& it = d->colItems[static_cast<size_t>(ci)];
    const int32_t level = std::min(it.depth, 2);
    // Column items come after row items, so where a subtotal column crosses a subtotal row,
    // element 10 lies over 14.
    if (it.type == xlsPivotItem::kSubtotal && row >= L.row1 + h) use(10 + level);
    const xlsPivotItem* n = next(d->colItems, ci);
    if (it.type == xlsPivotItem::kData && n != nullptr && n->depth > it.depth && row < L.row1 + h) use(20 + level);
    if (it.type == xlsPivotItem::kGrandTotal && row >= L.row1 + d->firstHeaderRow) use(24);
  }
  return true;
}
}  // namespace

const PivotStyleElement* PivotStyle::element(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(elements.size()) && elements[static_cast<size_t>(i)].index == i
             ? &elements[static_cast<size_t>(i)]
             : nullptr;
}

// A refused definition is destroyed with the parameter. Growth moves only the unique_ptrs, so the
// definition pointers held by records stay good; a new table gets its record from onSheetLoad, not
// here.
bool xlsPivotTables::add(std::unique_ptr<xlsPivotTableDef> definition) {
  if (definition == nullptr || definitions_.size() >= kMaxTables) return false;
  definitions_.push_back(std::move(definition));
  return true;
}

// Built by the first caller under the language's guard for local statics and never deleted, so
// pointers from findStyle stay good even after destroy.
const std::vector<std::unique_ptr<PivotStyle>>& shPivotTableEventProcessor::styleTable() {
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

// The match is exact, case included. Any other name gets PivotStyleLight16, so a table with an
// unknown style still has a look.
const PivotStyle* shPivotTableEventProcessor::findStyle(const std::string& name) {
  const auto& table = styleTable();
  for (const auto& s : table) {
    if (s->name == name) return s.get();
  }
  for (const auto& s : table) {
    if (s->name == kDefaultStyle) return s.get();
  }
  return table.empty() ? nullptr : table.front().get();
}

namespace {
// Guards g_state and the resets. init and state hand out the bare pointer, which is dead once
// destroy has run.
std::mutex g_stateLock;
PivotProcessorState* g_state = nullptr;  // owned while set up
}  // namespace

PivotProcessorState* shPivotTableEventProcessor::init() {
  styleTable();
  std::lock_guard<std::mutex> lock(g_stateLock);
  if (g_state == nullptr) g_state = new PivotProcessorState();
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

// Leaves the flags at 0, 1, 0, 0, 0, 0. The string pairs and the sink survive, so the host need
// not install its sink again.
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
  if (g_state->firstWord == 0) g_state->flags[1] = 1;
}

void shPivotTableEventProcessor::onBookUnload(xlsBook* book) {
  if (book == nullptr) return;
  for (int32_t i = 0; i < book->getCount(); ++i) onSheetUnload(book->getSheet(i));
}

int32_t shPivotTableEventProcessor::onSheetLoad(xlsSheet* sheet) {
  xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->getPivotTables();
  if (pivots == nullptr) return 0;
  // Emptied first, so loading a sheet twice does not double its records.
  pivots->records().clear();
  for (size_t i = 0; i < pivots->count(); ++i) {
    const xlsPivotTableDef* d = pivots->at(i);
    auto r = std::make_unique<PivotDisplayRecord>();
    r->location = d->location;
    r->styleName = d->styleName;
    r->definition = d;
    r->switches[2] = d->showColStripes ? 1 : 0;
    r->switches[8] = d->showRowStripes ? 1 : 0;
    r->switches[6] = d->showColHeaders ? 1 : 0;
    r->switches[0] = d->showRowHeaders ? 1 : 0;
    pivots->records().push_back(std::move(r));
  }
  const int32_t count = static_cast<int32_t>(pivots->records().size());
  // The sink is called without the lock held: the host may call back.
  std::function<void(const PivotSheetNotice&)> notify;
  {
    // The sink is copied, so it outlives a destroy during the call. The mutex is not recursive: a
    // host calling state from its sink would block itself if the lock were still held.
    std::lock_guard<std::mutex> lock(g_stateLock);
    if (g_state != nullptr) notify = g_state->notify;
  }
  // A sheet whose pivot list is empty is still announced, with records 0; one without a list has
  // already returned unannounced.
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
  // Only the records go; the definitions stay, so onSheetLoad can build the records again.
  pivots->records().clear();
  if (!pivots->records().empty()) {
    static bool traced = false;
    if (!traced) std::fprintf(stderr, "pivot display records left after a sheet unload; dropped\n");
    traced = true;
    pivots->records().clear();
  }
}

// An early false leaves *out untouched; after that *out is reset, so a cell outside the tables
// gets a blank look. Where tables overlap, the later record lies over the earlier.
bool shPivotTableEventProcessor::lookAt(const xlsSheet* sheet, int32_t row, int32_t col, PivotCellLook* out) {
  const xlsPivotTables* pivots = sheet == nullptr ? nullptr : sheet->peekPivotTables();
  if (pivots == nullptr || out == nullptr || pivots->records().empty()) return false;
  *out = PivotCellLook();
  bool any = false;
  for (const auto& rec : pivots->records()) {
    const PivotStyle* style = findStyle(rec->styleName);
    if (style != nullptr && LookOf(*rec, *style, row, col, out)) any = true;
  }
  return any;
}
