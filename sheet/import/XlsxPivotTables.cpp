#include "sheet/import/XlsxPivotTables.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include <strings.h>

#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"

namespace {
bool On(const char* v, bool fallback) { return v == nullptr ? fallback : XlsxReadBool(v); }

// An option byte or a small number: "true" and "false" as the file's
// booleans, else the low 8 bits of the decimal value.
uint8_t Byte(const char* v, uint8_t fallback) {
  if (v == nullptr) return fallback;
  if (std::strcmp(v, "true") == 0) return 1;
  if (std::strcmp(v, "false") == 0) return 0;
  return static_cast<uint8_t>(XlsxReadInt(v));
}

// A 32-bit number attribute of a node, `fallback` when absent.
int32_t Number(const XlsxXmlNode& n, const char* name, int32_t fallback) {
  return static_cast<int32_t>(std::clamp<int64_t>(n.attrInt(name, fallback), INT32_MIN, INT32_MAX));
}

constexpr size_t kMaxFields = 16384;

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
    item.fileType = xlsPivotItemTypeOf(t, 15);
    item.dataFieldIndex = Number(*i, "i", -1);
    for (const auto& x : i->children) {
      if (x->name != "x") continue;
      item.lastIndex = Number(*x, "v", 0);
      ++item.indexCount;
    }
    out->push_back(item);
  }
}

// The field indexes of rowFields, colFields (field x) or pageFields
// (pageField fld): the data values' -2 and the table's own fields; others
// are left out.
void ReadFieldList(const XlsxXmlNode* list, const char* element, const char* attribute, size_t fields,
                   std::vector<int32_t>* out) {
  if (list == nullptr) return;
  for (const auto& c : list->children) {
    if (c->name != element || out->size() >= fields + 1) continue;
    const int64_t x = c->attrInt(attribute, INT64_MIN);
    if (x == xlsPivotTableDef::kValuesField || (x >= 0 && static_cast<size_t>(x) < fields))
      out->push_back(static_cast<int32_t>(x));
  }
}

int32_t FunctionOf(const char* name) {
  static const char* const kNames[] = {"sum", "count",     "average", "max", "min", "product",
                                       "countNums", "stdDev", "stdDevp", "var", "varp"};
  for (int32_t i = 0; name != nullptr && i < 11; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return i;
  return xlsPivotTableDef::kSum;
}

// The cache id, the fields with their axes, the row, column and page
// fields and the data fields with their functions.
void ReadFields(const XlsxXmlNode& d, xlsPivotTableDef* def) {
  def->cacheId = static_cast<int32_t>(std::clamp<int64_t>(d.attrInt("cacheId", -1), -1, INT32_MAX));
  if (const XlsxXmlNode* fields = d.child("pivotFields")) {
    static const char* const kAxes[] = {"axisRow", "axisCol", "axisPage", "axisValues"};
    for (const auto& f : fields->children) {
      if (f->name != "pivotField" || def->fields.size() >= kMaxFields) continue;
      xlsPivotTableDef::Field field;
      const char* axis = f->attr("axis");
      for (int32_t i = 0; axis != nullptr && i < 4; ++i)
        if (std::strcmp(axis, kAxes[i]) == 0) field.axis = i + 1;
      field.dataField = On(f->attr("dataField"), false);
      if (axis != nullptr) field.axisName = axis;
      static const char* const kSorts[] = {"ascending", "ascendingAlpha", "ascendingNatural", "descending",
                                           "descendingAlpha", "descendingNatural"};
      const char* sort = f->attr("sortType");
      for (int32_t i = 0; sort != nullptr && i < 6; ++i)
        if (strcasecmp(sort, kSorts[i]) == 0) field.sortType = i + 1;
      field.compact = Byte(f->attr("compact"), 1);
      field.outline = Byte(f->attr("outline"), 1);
      field.subtotalTop = Byte(f->attr("subtotalTop"), 0);
      field.showAll = Byte(f->attr("showAll"), 0);
      field.includeNewItemsInFilter = Byte(f->attr("includeNewItemsInFilter"), 0);
      if (const XlsxXmlNode* items = f->child("items")) {
        for (const auto& item : items->children) {
          if (item->name != "item") continue;
          ++field.items;
          if (field.itemList.size() >= xlsPivotTables::kMaxItems) continue;
          xlsPivotTableDef::FieldItem e;
          uint8_t* flags[] = {&e.c, &e.d, &e.e, &e.f, &e.h, &e.m, &e.s, &e.sd};
          static const char* const kFlags[] = {"c", "d", "e", "f", "h", "m", "s", "sd"};
          for (int32_t k = 0; k < 8; ++k) *flags[k] = Byte(item->attr(kFlags[k]), 0);
          if (const char* n = item->attr("n")) e.name = n;
          if (const char* t = item->attr("t")) e.type = xlsPivotItemTypeOf(t, 0);
          e.x = Number(*item, "x", 0);
          field.itemList.push_back(std::move(e));
        }
      }
      def->fields.push_back(field);
    }
  }
  const size_t n = def->fields.size();
  ReadFieldList(d.child("rowFields"), "field", "x", n, &def->rowFields);
  ReadFieldList(d.child("colFields"), "field", "x", n, &def->colFields);
  ReadFieldList(d.child("pageFields"), "pageField", "fld", n, &def->pageFieldIndexes);
  if (const XlsxXmlNode* pages = d.child("pageFields")) {
    for (const auto& p : pages->children) {
      if (p->name != "pageField" || def->pageFieldList.size() >= kMaxFields) continue;
      xlsPivotTableDef::PageField page;
      page.field = Number(*p, "fld", -1);
      page.hierarchy = Number(*p, "hier", -1);
      page.item = Number(*p, "item", -1);
      if (const char* cap = p->attr("cap")) page.caption = cap;
      if (const char* name = p->attr("name")) page.name = name;
      def->pageFieldList.push_back(std::move(page));
    }
  }
  if (const XlsxXmlNode* data = d.child("dataFields")) {
    for (const auto& c : data->children) {
      if (c->name != "dataField" || def->dataFields.size() >= kMaxFields) continue;
      xlsPivotTableDef::DataField field;
      if (const char* name = c->attr("name")) field.name = name;
      const int64_t fld = c->attrInt("fld", -1);
      field.field = fld >= 0 && static_cast<size_t>(fld) < n ? static_cast<int32_t>(fld) : -1;
      field.function = FunctionOf(c->attr("subtotal"));
      field.baseField = Number(*c, "baseField", -1);
      field.baseItem = Number(*c, "baseItem", -1);
      field.numFmtId = Number(*c, "numFmtId", -1);
      def->dataFields.push_back(field);
    }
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
  def->rowPageCount = Number(*location, "rowPageCount", 0);
  def->colPageCount = Number(*location, "colPageCount", 0);
  if (const char* name = d.attr("name")) def->name = name;
  if (const char* caption = d.attr("dataCaption")) def->dataCaption = caption;
  def->updatedVersion = Byte(d.attr("updatedVersion"), 255);
  def->minRefreshableVersion = Byte(d.attr("minRefreshableVersion"), 255);
  def->createdVersion = Byte(d.attr("createdVersion"), 255);
  xlsPivotTableDef::Options& o = def->options;
  const struct {
    const char* name;
    uint8_t* byte;
  } kOptions[] = {{"compactData", &o.compactData},
                  {"gridDropZones", &o.gridDropZones},
                  {"compact", &o.compact},
                  {"dataOnRows", &o.dataOnRows},
                  {"applyNumberFormats", &o.applyNumberFormats},
                  {"applyAlignmentFormats", &o.applyAlignmentFormats},
                  {"applyBorderFormats", &o.applyBorderFormats},
                  {"applyFontFormats", &o.applyFontFormats},
                  {"applyPatternFormats", &o.applyPatternFormats},
                  {"applyWidthHeightFormats", &o.applyWidthHeightFormats},
                  {"showCalcMbrs", &o.showCalcMbrs},
                  {"useAutoFormatting", &o.useAutoFormatting},
                  {"itemPrintTitles", &o.itemPrintTitles},
                  {"indent", &o.indent},
                  {"outline", &o.outline},
                  {"outlineData", &o.outlineData},
                  {"multipleFieldFilters", &o.multipleFieldFilters}};
  for (const auto& option : kOptions) *option.byte = Byte(d.attr(option.name), 0);
  if (const XlsxXmlNode* style = d.child("pivotTableStyleInfo")) {
    if (const char* name = style->attr("name")) def->styleName = name;
    def->showRowHeaders = On(style->attr("showRowHeaders"), true);
    def->showColHeaders = On(style->attr("showColHeaders"), true);
    def->showRowStripes = On(style->attr("showRowStripes"), false);
    def->showColStripes = On(style->attr("showColStripes"), false);
    def->showLastColumn = On(style->attr("showLastColumn"), false);
  }
  if (const XlsxXmlNode* pages = d.child("pageFields")) {
    for (const auto& p : pages->children) def->pageFields += p->name == "pageField";
  }
  ReadItems(d.child("rowItems"), &def->rowItems);
  ReadItems(d.child("colItems"), &def->colItems);
  ReadFields(d, def.get());
  return sheet->getPivotTables()->add(std::move(def));
}
