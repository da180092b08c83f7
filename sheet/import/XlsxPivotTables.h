// The display side of an XLSX pivot table definition part: its location
// with the header rows and row-label columns, its row and column items,
// its page fields and its style (pivotTableStyleInfo), and its fields: the
// cache it shows, each field's axis, the row, column and page fields and
// the data fields with their functions.
#pragma once

struct XlsxXmlNode;
class xlsSheet;

// A pivotTableDefinition element into the sheet's pivot tables; false when
// it has no usable location (the table is left out).
bool XlsxReadPivotTable(const XlsxXmlNode& definition, xlsSheet* sheet);
