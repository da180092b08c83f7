// Pivot caches of XLSX workbooks: the definition part (source, fields and
// shared items) and the records part, the pivot table definitions' fields
// over them, and parts that claim more than they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/sheet/XlsxFixture.h"
#include "sheet/import/XlsxPivotCaches.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"

namespace {

// Goes into the root elements of the definition, records and table parts. The definition needs the
// r prefix bound because its r:id names the records part.
constexpr const char* kNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A workbook with one pivot cache (definition and records as given; an
// empty records text leaves the part out) and a sheet holding `table`.
XlsxFixture WithCache(const std::string& definition, const std::string& records, const std::string& table = "") {
  // The cache id 7 is given by the workbook's pivotCache element, not by the definition part, and
  // rP connects that element to the part.
  XlsxFixture f;
  f.afterSheets = "<pivotCaches><pivotCache cacheId=\"7\" r:id=\"rP\"/></pivotCaches>";
  f.workbookRels = std::string("<Relationship Id=\"rP\" Type=\"") + kRel +
                   "pivotCacheDefinition\" Target=\"pivotCache/pivotCacheDefinition1.xml\"/>";
  // The definition text starts inside the open root tag, so it must supply any attributes and then
  // the closing bracket itself; one starting with ">" adds no attributes. The records and table
  // texts are spliced in the same way.
  f.parts.push_back({"xl/pivotCache/pivotCacheDefinition1.xml",
                     std::string("<pivotCacheDefinition ") + kNs + " r:id=\"rId1\" " + definition + "</pivotCacheDefinition>"});
  // Without records the definition still carries r:id rId1, but no rels part resolves it. The
  // cache must then load with hasRecords false.
  if (!records.empty()) {
    f.parts.push_back({"xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                       std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + kRel +
                           "pivotCacheRecords\" Target=\"pivotCacheRecords1.xml\"/></Relationships>"});
    f.parts.push_back({"xl/pivotCache/pivotCacheRecords1.xml",
                       std::string("<pivotCacheRecords ") + kNs + " " + records + "</pivotCacheRecords>"});
  }
  // The table hangs on the sheet through the sheet's rels. Its tie to a cache is the cacheId
  // attribute in its own text, so a test can give an id that differs from the workbook's 7.
  if (!table.empty()) {
    f.parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                       std::string("<Relationships><Relationship Id=\"rT\" Type=\"") + kRel +
                           "pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/></Relationships>"});
    f.parts.push_back({"xl/pivotTables/pivotTable1.xml",
                       std::string("<pivotTableDefinition ") + kNs + " " + table + "</pivotTableDefinition>"});
  }
  return f;
}

// Writes an item so that its kind shows in the text: a bare number, a quoted text, x and a number
// for an index into the shared items, or missing. By the expected results, booleans read as the
// numbers 1 or 0, while dates and errors read as text. The text is fetched through the cache, so
// the item must be passed with the cache it came from.
std::string Describe(const XlsxPivotCache& c, const XlsxPivotItem& v) {
  switch (v.kind) {
    case XlsxPivotItem::kNumber: {
      char b[32];
      std::snprintf(b, sizeof b, "%g", v.number);
      return b;
    }
    case XlsxPivotItem::kText: return "\"" + c.textOf(v) + "\"";
    // The index is held in the item's number. The cast prints it without decimals and keeps a
    // negative one visible, as in x-1.
    case XlsxPivotItem::kIndex: return "x" + std::to_string(static_cast<int64_t>(v.number));
    default: return "missing";
  }
}

// Every record's values as read, and as resolved through the shared items.
std::string Records(const XlsxPivotCache& c, bool resolved) {
  std::string out;
  for (int64_t r = 0; r < c.recordCount(); ++r) {
    out += r == 0 ? "" : " | ";
    // Asks for one column more than there are fields, so each record also shows what a column past
    // the end gives. Four fields print five values, the last one missing. With no fields just the
    // first value is printed, which is why a record of 4 and "z" is expected as "4".
    for (int32_t i = 0; i < static_cast<int32_t>(c.fields.size()) + 1; ++i) {
      const XlsxPivotItem v = resolved ? c.valueAt(r, i) : c.rawValue(r, i);
      out += (i == 0 ? "" : " ") + Describe(c, v);
    }
  }
  return out;
}

// Writes each field as name, number format, [min,max] and then its shared items. The bounds print
// as whole numbers: a minValue of 1.5 is expected as 1, and absent bounds as 0.
std::string Fields(const XlsxPivotCache& c) {
  std::string out;
  for (const auto& f : c.fields) {
    out += (out.empty() ? "" : "; ") + f.name + " " + std::to_string(f.numFmtId) + " [" +
           std::to_string(f.minValue) + "," + std::to_string(f.maxValue) + "]";
    for (const auto& i : f.sharedItems) out += " " + Describe(c, i);
  }
  return out;
}

// An empty list gives an empty string, which is how the tests state that an axis has no fields.
std::string Ints(const std::vector<int32_t>& v) {
  std::string out;
  for (int32_t i : v) out += (out.empty() ? "" : ",") + std::to_string(i);
  return out;
}

// Writes each data field as name, field index and function number, so "Average of B 1 2" is
// function 2 over field 1.
std::string DataFields(const xlsPivotTableDef& d) {
  std::string out;
  for (const auto& f : d.dataFields)
    out += (out.empty() ? "" : "; ") + f.name + " " + std::to_string(f.field) + " " + std::to_string(f.function);
  return out;
}

// The definition's source, fields, shared items and records, with the
// cases at their edges.
TEST(XlsxPivotCaches, DefinitionAndRecordsAreRead) {
  // source is compared as type number, range and sheet name, with 0 for a definition that has no
  // cacheSource. raw and resolved show the same records before and after the shared item lookup:
  // x0 becomes "abc", while x5 points at the sixth item, itself a missing value. In the last entry
  // XFE is one column past XFD, the last column of the XLSX grid, so the range is dropped but the
  // sheet name stays.
  struct Case {
    const char* what;
    std::string definition, records;
    const char *source, *fields, *raw, *resolved;
  } const kCases[] = {
      {"worksheet source, items of each kind",
       "refreshedBy=\"Ann\" refreshedDate=\"44927.5\" createdVersion=\"6\" refreshedVersion=\"300\" "
       "upgradeOnRefresh=\"1\" recordCount=\"2\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"B2:D30\" "
       "sheet=\"Data\"/></cacheSource><cacheFields count=\"4\"><cacheField name=\"Name\" numFmtId=\"0\"><sharedItems>"
       "<s v=\"abc\"/><n v=\"3.75\"/><b v=\"1\"/><d v=\"2022-01-01T00:00:00\"/><e v=\"#N/A\"/><m/></sharedItems>"
       "</cacheField><cacheField name=\"Amount\" numFmtId=\"4\"><sharedItems minValue=\"1.5\" maxValue=\"10\"/>"
       "</cacheField><cacheField name=\"Q\"/><cacheField name=\"Last\"/></cacheFields>",
       "count=\"2\"><r><x v=\"0\"/><n v=\"12.5\"/><s v=\"q\"/><m/></r><r><x v=\"5\"/><b v=\"true\"/><e v=\"#DIV/0!\"/>"
       "<d v=\"2023-02-03\"/></r>",
       "1 B2:D30 Data",
       "Name 0 [0,0] \"abc\" 3.75 1 \"2022-01-01T00:00:00\" \"#N/A\" missing; Amount 4 [1,10]; Q 0 [0,0]; Last 0 [0,0]",
       "x0 12.5 \"q\" missing missing | x5 1 \"#DIV/0!\" \"2023-02-03\" missing",
       "\"abc\" 12.5 \"q\" missing missing | missing 1 \"#DIV/0!\" \"2023-02-03\" missing"},
      {"an index outside the shared items reads as missing",
       "><cacheFields><cacheField name=\"A\"><sharedItems><s v=\"one\"/></sharedItems></cacheField></cacheFields>",
       "><r><x v=\"1\"/></r><r><x v=\"-1\"/></r><r><x v=\"0\"/></r><r/>", "0 none ", "A 0 [0,0] \"one\"",
       "x1 missing | x-1 missing | x0 missing | missing missing", "missing missing | missing missing | \"one\" missing | missing missing"},
      {"an external source, no worksheet source",
       "><cacheSource type=\"external\" connectionId=\"1\"/>", "", "3 none ", "", "", ""},
      {"no cache fields: the records still read", "><cacheSource type=\"consolidation\"/>",
       "><r><n v=\"4\"/><s v=\"z\"/></r>", "4 none ", "", "4", "4"},
      {"a source range outside the grid is none",
       "><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:XFE3\" sheet=\"S\"/></cacheSource>", "",
       "1 none S", "", "", ""},
  };
  for (const Case& c : kCases) {
    OpenBook book;
    ASSERT_TRUE(book.readFirstSheet(WithCache(c.definition, c.records).build())) << c.what;
    // Stops the test before the first cache is dereferenced.
    ASSERT_EQ(book.book->pivotCaches().count(), 1) << c.what;
    const XlsxPivotCache& cache = *book.book->pivotCaches().getAt(0);
    EXPECT_EQ(cache.cacheId, 7);
    EXPECT_EQ(cache.index, 0);
    EXPECT_EQ(book.book->pivotCaches().byId(7), &cache);
    // The lookup goes by cacheId and not by position: this cache has index 0, yet asking for id 0
    // finds nothing.
    EXPECT_EQ(book.book->pivotCaches().byId(0), nullptr);
    const xlsRange& r = cache.sourceRange;
    std::string source = std::to_string(cache.sourceType) + " ";
    // A negative first row marks a cache without a source range.
    if (r.row1 < 0) {
      source += "none";
    } else {
      // Rows and columns count from zero, so B2:D30 is held as columns 1 to 3 and rows 1 to 29.
      // One letter per column is enough for the ranges used here, which end before column Z.
      source += std::string(1, static_cast<char>('A' + r.col1)) + std::to_string(r.row1 + 1) + ":" +
                std::string(1, static_cast<char>('A' + r.col2)) + std::to_string(r.row2 + 1);
    }
    // The blank is added even when the sheet name is empty, hence the trailing space in expected
    // texts such as "0 none ".
    EXPECT_EQ(source + " " + cache.sourceSheet, c.source) << c.what;
    EXPECT_EQ(Fields(cache), c.fields) << c.what;
    EXPECT_EQ(Records(cache, false), c.raw) << c.what;
    EXPECT_EQ(Records(cache, true), c.resolved) << c.what;
    EXPECT_EQ(cache.hasRecords, !c.records.empty()) << c.what;
    EXPECT_FALSE(cache.truncated) << c.what;
  }
  // Reads the first entry again to check the attributes of its root element, which the table above
  // doesn't compare.
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(WithCache(kCases[0].definition, kCases[0].records).build()));
  const XlsxPivotCache& cache = *book.book->pivotCaches().getAt(0);
  EXPECT_EQ(cache.refreshedBy, "Ann");
  EXPECT_DOUBLE_EQ(cache.refreshedDate, 44927.5);
  EXPECT_EQ(cache.createdVersion, 6);
  // The definition says 300, which is held at 255 and not wrapped round to 44.
  EXPECT_EQ(cache.refreshedVersion, 255);
  EXPECT_EQ(cache.upgradeOnRefresh, 1);
}

// Counts that claim more than the parts hold size nothing: a cache
// claiming 2^31 records and items holds what is there.
TEST(XlsxPivotCaches, ClaimedCountsSizeNothing) {
  OpenBook book;
  // The claims sit at the edges of 32-bit integers: 2147483648 is one more than a signed one
  // holds, 4294967295 is the largest unsigned one and 2147483647 the largest signed one. One
  // field, one item and one record are really there.
  const std::string definition =
      "recordCount=\"2147483648\"><cacheFields count=\"4294967295\"><cacheField name=\"A\">"
      "<sharedItems count=\"2147483647\"><s v=\"a\"/></sharedItems></cacheField></cacheFields>";
  ASSERT_TRUE(book.readFirstSheet(WithCache(definition, "count=\"2147483648\"><r><x v=\"0\"/></r>").build()));
  const XlsxPivotCache& cache = *book.book->pivotCaches().getAt(0);
  EXPECT_EQ(cache.fields.size(), 1u);
  EXPECT_EQ(cache.fields[0].sharedItems.size(), 1u);
  EXPECT_EQ(cache.recordCount(), 1);
  // Capacity is checked because memory reserved from the claimed count would not show in the size,
  // which is small either way.
  EXPECT_LT(cache.values.capacity(), 1024u);
}

// A pivot table's fields: the cache it shows, the axes, the row, column and
// page fields (the values field -2 kept, indexes outside the fields left
// out) and the data fields with their functions (sum when none is given).
TEST(XlsxPivotCaches, TableFieldsAndDataFunctions) {
  // The bounds for field indexes come from this table's three pivotFields, not from the cache,
  // which has a single field. So index 2 is kept for the page axis, while 7 and -1 are dropped
  // from the rows and 3 from the pages.
  const std::string table =
      "name=\"P\" cacheId=\"7\"><location ref=\"A3:D9\" firstHeaderRow=\"1\" firstDataRow=\"2\" firstDataCol=\"1\"/>"
      "<pivotFields count=\"3\"><pivotField axis=\"axisRow\"><items><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>"
      "</items></pivotField><pivotField dataField=\"1\"/><pivotField axis=\"axisPage\"/></pivotFields>"
      "<rowFields><field x=\"0\"/><field x=\"7\"/><field x=\"-1\"/></rowFields><colFields><field x=\"-2\"/></colFields>"
      "<pageFields><pageField fld=\"2\" hier=\"-1\"/><pageField fld=\"3\"/></pageFields>"
      "<dataFields><dataField name=\"Sum of B\" fld=\"1\"/><dataField name=\"Average of B\" fld=\"1\" "
      "subtotal=\"average\"/><dataField name=\"Count\" fld=\"0\" subtotal=\"count\"/>"
      "<dataField name=\"Bad\" fld=\"9\" subtotal=\"median\"/></dataFields>";
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(WithCache("><cacheFields><cacheField name=\"A\"/></cacheFields>", "", table).build()));
  const xlsPivotTables* tables = book.book->getSheet(0)->getPivotTables();
  ASSERT_EQ(tables->count(), 1u);
  const xlsPivotTableDef& d = *tables->at(0);
  EXPECT_EQ(d.cacheId, 7);
  ASSERT_EQ(d.fields.size(), 3u);
  EXPECT_EQ(d.fields[0].axis, xlsPivotTableDef::kRowAxis);
  // The default subtotal entry counts as an item beside the two indexed ones.
  EXPECT_EQ(d.fields[0].items, 3);
  EXPECT_TRUE(d.fields[1].dataField);
  EXPECT_EQ(d.fields[2].axis, xlsPivotTableDef::kPageAxis);
  EXPECT_EQ(Ints(d.rowFields), "0");
  EXPECT_EQ(Ints(d.colFields), "-2");
  EXPECT_EQ(Ints(d.pageFieldIndexes), "2");
  // A data field whose index is out of range is not dropped like an axis field: it stays in the
  // list with field -1. The unknown function "median" falls back to 0, the sum, just as an absent
  // one does.
  EXPECT_EQ(DataFields(d), "Sum of B 1 0; Average of B 1 2; Count 0 1; Bad -1 0");
  // Both pageField elements count here, although pageFieldIndexes keeps just the valid one.
  EXPECT_EQ(d.pageFields, 2);
}

// What a definition states beyond what the table shows is kept as written:
// versions (255 when absent), option bytes, page counts, the fields' sort
// types and items, the item lines' types and indexes, the page fields and
// the data fields' base field, base item and number format.
TEST(XlsxPivotCaches, TableDefinitionsKeepWhatTheyState) {
  // cacheId 3 matches no cache in this workbook, whose one cache has id 7. The table must still be
  // read, with its id kept as stated. The values bogus, other and sideways test the fallback for
  // names the reader doesn't know.
  const std::string table =
      "name=\"P\" cacheId=\"3\" dataCaption=\"Values\" compact=\"0\" outline=\"true\" indent=\"2\" "
      "updatedVersion=\"6\" dataOnRows=\"1\"><location ref=\"A3:C20\" firstHeaderRow=\"1\" firstDataRow=\"2\" "
      "firstDataCol=\"1\" rowPageCount=\"1\" colPageCount=\"2\"/>"
      "<pivotFields><pivotField axis=\"axisRow\" sortType=\"descending\" showAll=\"0\" subtotalTop=\"1\"><items>"
      "<item x=\"2\"/><item x=\"0\" h=\"1\" n=\"Renamed\"/><item x=\"1\" sd=\"0\"/><item t=\"default\"/>"
      "<item t=\"bogus\"/></items></pivotField><pivotField compact=\"0\" sortType=\"ascendingAlpha\"/>"
      "<pivotField sortType=\"sideways\"/></pivotFields>"
      "<rowItems><i t=\"grand\"><x/></i><i r=\"1\" i=\"2\"><x v=\"3\"/><x v=\"4\"/></i><i t=\"other\"/></rowItems>"
      "<pageFields><pageField fld=\"2\" hier=\"-1\" item=\"4\" cap=\"Region\" name=\"[R]\"/></pageFields>"
      "<dataFields><dataField name=\"Sum\" fld=\"1\" baseField=\"0\" baseItem=\"1048832\" numFmtId=\"4\"/>"
      "<dataField name=\"Plain\" fld=\"0\"/></dataFields>"
      "<pivotTableStyleInfo name=\"PivotStyleLight16\" showLastColumn=\"1\"/>";
  OpenBook book;
  ASSERT_TRUE(book.readFirstSheet(WithCache("><cacheFields><cacheField name=\"A\"/><cacheField name=\"B\"/>"
                                            "<cacheField name=\"C\"/></cacheFields>",
                                            "", table)
                                      .build()));
  const xlsPivotTables* tables = book.book->getSheet(0)->getPivotTables();
  ASSERT_EQ(tables->count(), 1u);
  const xlsPivotTableDef& d = *tables->at(0);
  EXPECT_EQ(d.cacheId, 3);
  EXPECT_EQ(d.dataCaption, "Values");
  EXPECT_EQ(d.updatedVersion, 6);
  EXPECT_EQ(d.createdVersion, 255);
  EXPECT_EQ(d.minRefreshableVersion, 255);
  EXPECT_EQ(d.options.compact, 0);
  // The file writes this one as "true", which must read the same as 1.
  EXPECT_EQ(d.options.outline, 1);
  EXPECT_EQ(d.options.indent, 2);
  EXPECT_EQ(d.options.dataOnRows, 1);
  // Not stated in the table, so this shows the default of 0.
  EXPECT_EQ(d.options.gridDropZones, 0);
  EXPECT_EQ(d.rowPageCount, 1);
  EXPECT_EQ(d.colPageCount, 2);
  EXPECT_TRUE(d.showLastColumn);

  ASSERT_EQ(d.fields.size(), 3u);
  const xlsPivotTableDef::Field& f = d.fields[0];
  EXPECT_EQ(f.axisName, "axisRow");
  // Sort types are stored as numbers: descending is 4, ascendingAlpha is 2, and the unknown
  // "sideways" gives 0.
  EXPECT_EQ(f.sortType, 4);
  // Neither compact nor outline is stated on this field, and both default to 1. The second field's
  // explicit 0 shows that the default doesn't override a stated value.
  EXPECT_EQ(f.compact, 1);
  EXPECT_EQ(f.outline, 1);
  EXPECT_EQ(f.subtotalTop, 1);
  EXPECT_EQ(d.fields[1].compact, 0);
  EXPECT_EQ(d.fields[1].sortType, 2);
  EXPECT_EQ(d.fields[2].sortType, 0);
  // Each item is written as index, type, hidden flag and name. An item without a type gets 15, so
  // the renamed hidden one reads 0/15/1/Renamed. The default item and the unknown "bogus" both
  // give type 0, and with no index stated their x is 0.
  std::string items;
  for (const auto& e : f.itemList)
    items += std::to_string(e.x) + "/" + std::to_string(e.type) + "/" + std::to_string(e.h) + "/" + e.name + " ";
  EXPECT_EQ(items, "2/15/0/ 0/15/1/Renamed 1/15/0/ 0/0/0/ 0/0/0/ ");

  ASSERT_EQ(d.rowItems.size(), 3u);
  // The grand line has one x element without a value, which counts as an index of 0. It states no
  // data field, so that reads as -1.
  EXPECT_EQ(d.rowItems[0].fileType, 6);
  EXPECT_EQ(d.rowItems[0].lastIndex, 0);
  EXPECT_EQ(d.rowItems[0].indexCount, 1);
  EXPECT_EQ(d.rowItems[0].dataFieldIndex, -1);
  EXPECT_EQ(d.rowItems[1].fileType, 15);
  EXPECT_EQ(d.rowItems[1].dataFieldIndex, 2);
  // lastIndex is the value of the last x element, 4 after 3, and indexCount counts the x elements.
  // The line's r attribute of 1 is not added to either.
  EXPECT_EQ(d.rowItems[1].lastIndex, 4);
  EXPECT_EQ(d.rowItems[1].indexCount, 2);
  // An unknown line type falls back to 15, the same as a line that states none. This differs from
  // the field items above, where an unknown type gives 0.
  EXPECT_EQ(d.rowItems[2].fileType, 15);

  ASSERT_EQ(d.pageFieldList.size(), 1u);
  EXPECT_EQ(d.pageFieldList[0].field, 2);
  EXPECT_EQ(d.pageFieldList[0].hierarchy, -1);
  EXPECT_EQ(d.pageFieldList[0].item, 4);
  EXPECT_EQ(d.pageFieldList[0].caption, "Region");
  EXPECT_EQ(d.pageFieldList[0].name, "[R]");
  ASSERT_EQ(d.dataFields.size(), 2u);
  EXPECT_EQ(d.dataFields[0].baseField, 0);
  // This value doesn't fit in 16 bits, so the member must be wider for the number to survive as
  // written.
  EXPECT_EQ(d.dataFields[0].baseItem, 1048832);
  EXPECT_EQ(d.dataFields[0].numFmtId, 4);
  // Absent is -1 and not 0, because 0 is a real base field, the one the first data field names.
  EXPECT_EQ(d.dataFields[1].baseField, -1);
  EXPECT_EQ(d.dataFields[1].numFmtId, -1);
}

// The corpus workbooks: cache field names, item counts, records, and each
// table's row, column, page and data fields.
TEST(XlsxPivotCaches, CorpusWorkbooks) {
  // What one sheet's single pivot table should hold. sheet is the zero-based sheet index; rows,
  // cols and pages are in the form Ints writes, and data in the form DataFields writes.
  struct Table {
    int32_t sheet;
    const char *name, *rows, *cols, *pages, *data;
    int32_t cacheId;
  };
  // The first workbook has cache ids 0 and 2, so id and list position differ for its second cache.
  // The other one has shared items but no records.
  struct Case {
    const char* file;
    const char* caches;  // per cache: id, field names with item counts, records
    std::vector<Table> tables;
  } const kCases[] = {
      {"ExcelPivotTableSample.xlsx",
       "0: Field1/3 Field2/0 Field3/3 records 3; 2: Field1/3 Field2/0 Field3/3 records 3",
       {{1, "PivotTable1", "0", "2", "", "Summe von Field2 1 0", 0}, {2, "PivotTable1", "0", "", "2", "Summe von Field2 1 0", 2}}},
      {"64450.xlsx",
       "0: uno/1 dos/1 tres/1 cuatro/1 cinco/1 seis/1 siete/1 ocho/1 records 0",
       {{1, "Hoja 2", "0,2,4,6", "1", "", "SUM of siete 6 0", 0}}},
  };
  for (const Case& c : kCases) {
    OpenBook book;
    ASSERT_TRUE(book.open(KrReadFile(KrCorpusDir() + "/xlsx/" + c.file))) << c.file;
    ASSERT_EQ(book.book->ReadWorkbook(), 1) << c.file;
    std::string caches;
    // The caches are compared before any sheet is read, so ReadWorkbook alone must have loaded
    // them.
    for (int32_t i = 0; i < book.book->pivotCaches().count(); ++i) {
      const XlsxPivotCache& cache = *book.book->pivotCaches().getAt(i);
      caches += (i == 0 ? "" : "; ") + std::to_string(cache.cacheId) + ":";
      for (const auto& f : cache.fields) caches += " " + f.name + "/" + std::to_string(f.sharedItems.size());
      caches += " records " + std::to_string(cache.recordCount());
    }
    EXPECT_EQ(caches, c.caches) << c.file;
    for (const Table& t : c.tables) {
      // The sheet's page is read before its pivot tables are asked for, and a failed read ends the
      // test here.
      ASSERT_EQ(book.book->ReadXlsxPage(t.sheet), 1) << c.file;
      const xlsPivotTables* tables = book.book->getSheet(t.sheet)->getPivotTables();
      ASSERT_NE(tables, nullptr);
      ASSERT_EQ(tables->count(), 1u) << c.file << " sheet " << t.sheet;
      const xlsPivotTableDef& d = *tables->at(0);
      EXPECT_EQ(d.name, t.name);
      EXPECT_EQ(d.cacheId, t.cacheId);
      EXPECT_EQ(Ints(d.rowFields), t.rows) << c.file;
      EXPECT_EQ(Ints(d.colFields), t.cols) << c.file;
      EXPECT_EQ(Ints(d.pageFieldIndexes), t.pages) << c.file;
      EXPECT_EQ(DataFields(d), t.data) << c.file;
      // The table's id must lead to a loaded cache; for the table with id 2 that is the second in
      // the list.
      ASSERT_NE(book.book->pivotCaches().byId(d.cacheId), nullptr);
    }
  }
  // The first sample's records, through the shared items.
  OpenBook book;
  ASSERT_TRUE(book.open(KrReadFile(KrCorpusDir() + "/xlsx/ExcelPivotTableSample.xlsx")));
  ASSERT_EQ(book.book->ReadWorkbook(), 1);
  // Position 1 is the cache with id 2. Field2 has no shared items, so 11, 22 and 33 stand in the
  // records themselves, while the values around them come from the shared items. The closing
  // missing on each record is the extra column that Records asks for.
  EXPECT_EQ(Records(*book.book->pivotCaches().getAt(1), true),
            "\"x\" 11 \"2022-11-11T00:00:00\" missing | \"y\" 22 \"2022-11-12T00:00:00\" missing | "
            "\"z\" 33 \"2022-11-13T00:00:00\" missing");
}

}  // namespace
