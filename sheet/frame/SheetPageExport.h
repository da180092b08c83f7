// The page description a workbook gives the viewer: the record view's
// header, font table and cell-format table, and for one visible sheet a page
// list holding its cell grid record (the page record), sized to the sheet's
// used extent. A workbook without visible sheets gives one empty page.
#pragma once

#include <cstdint>

class KrRecordView;
class xlsBook;
struct SheetPageRequest;

// Bound to one workbook (borrowed) for one export.
class SheetPageExporter {
 public:
  explicit SheetPageExporter(xlsBook* book) : m_pBook(book) {}
  ~SheetPageExporter() = default;
  SheetPageExporter(const SheetPageExporter&) = delete;
  SheetPageExporter& operator=(const SheetPageExporter&) = delete;

  xlsBook* book() const { return m_pBook; }

 private:
  xlsBook* m_pBook;
};

// Exports visible sheet `pageIndex` (0-based) into the request: the record
// view (made and given its header when the request has none), its font and
// cell-format tables, and a new page list in request->pageList (the caller
// owns both, and takes the page list out before the next export). A
// workbook without visible sheets gives the empty page. 1 success; 0 for a
// page index outside the visible sheets, a missing sheet, a null exporter,
// workbook or request, or when memory runs out (the request's page list is
// then null). Charts on the sheet are marked to read their series again,
// and each object the page shows takes its size there as its logical size.
// Between its steps and along the objects the export checks the time
// budget; a job cut short there unwinds through it, leaving the request
// without a page list (its record view stays the caller's).
int32_t SheetPageExport(SheetPageExporter* exporter, int32_t pageIndex, SheetPageRequest* request);
// The empty page: one Arial font, sixteen blank cell formats, a page of
// 1024 x 768 pixels (in twips at the engine's resolution) whose cell grid
// spans every row and column of the grid. 1; 0 for a null request or when
// memory runs out.
int32_t SheetPageExportEmpty(SheetPageExporter* exporter, SheetPageRequest* request);
// The record view's font table made to match the workbook's fonts (at most
// 32766): entries already equal to their font stay as they are. 1; 0
// without a workbook or record view, or when the table cannot grow.
int32_t UpdatePageFontTable(SheetPageExporter* exporter, KrRecordView* recordView);
// The record view's cell-format table written from the workbook's cell
// formats (colours through the palette). 1; 0 as UpdatePageFontTable.
int32_t UpdatePageFormatTable(SheetPageExporter* exporter, KrRecordView* recordView);
