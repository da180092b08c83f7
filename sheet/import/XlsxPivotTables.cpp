#include "sheet/import/XlsxPivotTables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/xlsPivotTable.h"
#include "sheet/xlsSheet.h"

namespace {
bool On(const char* v, bool fallback) { return v == nullptr ? fallback : XlsxReadBool(v); }

// Items of rowItems or colItems: "grand" is the grand total, "blank" a
// blank line, "data" (or none) an ordinary item, the others subtotals. An
// item repeats its first r fields from the item before and names one more
// per x child: it starts at level r.
void ReadItems(const XlsxXmlNode* list, std::vector<xlsPivotItem>* out) {
  if (list == nullptr) return;
  for (const auto& i : list->children) {
    if (i->name != "i" || out->size() >= xlsPivotTables::kMaxItems) continue;
    xlsPivotItem item;
    const char* t = i->attr("t");
    if (t == nullptr || std::strcmp(t, "data") == 0) {
      item.type = xlsPivotItem::kData;
    } else if (std::strcmp(t, "grand") == 0) {
      item.type = xlsPivotItem::kGrandTotal;
    } else if (std::strcmp(t, "blank") == 0) {
      item.type = xlsPivotItem::kBlank;
    } else {
      item.type = xlsPivotItem::kSubtotal;
    }
    item.depth = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(i->attrInt("r", 0), 0), 64));
    out->push_back(item);
  }
}
}  // namespace

bool XlsxReadPivotTable(const XlsxXmlNode& d, xlsSheet* sheet) {
  if (sheet == nullptr || d.name != "pivotTableDefinition") return false;
  const XlsxXmlNode* location = d.child("location");
  const char* ref = location == nullptr ? nullptr : location->attr("ref");
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (ref == nullptr || !XlsxParseCellRef(ref, &r1, &c1)) return false;
  const char* colon = std::strchr(ref, ':');
  if (colon == nullptr || !XlsxParseCellRef(colon + 1, &r2, &c2)) r2 = r1, c2 = c1;
  if (std::min(r1, r2) > xlsLastRow() || std::min(c1, c2) > xlsLastColumn()) return false;
  auto def = std::make_unique<xlsPivotTableDef>();
  def->location = xlsRange(std::min(r1, r2), std::min(c1, c2), std::min(std::max(r1, r2), xlsLastRow()),
                           std::min(std::max(c1, c2), xlsLastColumn()));
  const int32_t rows = def->location.getRowCount(), cols = def->location.getColCount();
  auto offset = [&](const char* name, int32_t limit) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(location->attrInt(name, 0), 0), limit));
  };
  def->firstHeaderRow = offset("firstHeaderRow", rows);
  def->firstDataRow = offset("firstDataRow", rows);
  def->firstDataCol = offset("firstDataCol", cols);
  if (const char* name = d.attr("name")) def->name = name;
  if (const XlsxXmlNode* style = d.child("pivotTableStyleInfo")) {
    if (const char* name = style->attr("name")) def->styleName = name;
    def->showRowHeaders = On(style->attr("showRowHeaders"), true);
    def->showColHeaders = On(style->attr("showColHeaders"), true);
    def->showRowStripes = On(style->attr("showRowStripes"), false);
    def->showColStripes = On(style->attr("showColStripes"), false);
  }
  if (const XlsxXmlNode* pages = d.child("pageFields")) {
    for (const auto& p : pages->children) def->pageFields += p->name == "pageField";
  }
  ReadItems(d.child("rowItems"), &def->rowItems);
  ReadItems(d.child("colItems"), &def->colItems);
  return sheet->getPivotTables()->add(std::move(def));
}
