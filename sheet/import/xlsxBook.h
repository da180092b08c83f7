// xlsxBook: a workbook read from an Office Open XML package. The workbook,
// theme, styles and shared-strings parts are read at once by ReadWorkbook;
// each worksheet part is read on demand by ReadXlsxPage. File style indexes
// map to the model's canonical (de-duplicated) table indexes through the
// index maps built while the styles part is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sheet/import/XlsColumnUnits.h"
#include "common/text/KrString.h"
#include "sheet/import/XlsxExternalLinks.h"
#include "sheet/book/xlsBook.h"
#include "xml_parser/OoxmlPackage.h"

class DmlTheme;
class KwpPenStroke;
class XlsxWorkbookPartReader;

// One child of a font or run-properties element (sz, name or rFont, color,
// b, i, strike, u, vertAlign) into `font`; colours through the book's
// palette.
void XlsxReadFontElement(xlsBook* book, xlsFont* font, const char* local, const char* const* a);

// One item of the shared-string table: its text and its rich-text runs
// (three words per run: font index, start in UTF-16 units, 0).
struct XlsxSharedString {
  KrString text;
  std::vector<uint32_t> runs;
};

// A sheet of an XLSX workbook: remembers the relationship id of its part.
class xlsxSheet : public xlsSheet {
 public:
  xlsxSheet(xlsBook* book, int32_t index);
  ~xlsxSheet() override;
  std::string relationshipId;
  uint8_t chartSheet = 0;
  // The pen strokes the workbook's pen-drawing part holds for this sheet;
  // the sheet's ink drawings take theirs by id.
  std::vector<std::unique_ptr<KwpPenStroke>> penStrokes;
  const KwpPenStroke* penStroke(int32_t id) const;
};

class xlsxBook : public xlsBook {
 public:
  // Load warnings (bit values of warnings()).
  static constexpr uint32_t kWarningBeyondGrid = 16;
  // A cell's formula did not compile: the cell keeps its saved value.
  static constexpr uint32_t kWarningFormulaDropped = 32;
  // Defined names kept from the workbook part.
  static constexpr int32_t kMaxNames = 65535;
  // 16-bit sheet indexes elsewhere in the engine.
  static constexpr int32_t kMaxSheets = 65535;
  // Cell formats are 16-bit indexes of a cell.
  static constexpr int32_t kMaxCellFormats = 65535;

  explicit xlsxBook(void* owner);
  ~xlsxBook() override;

  OoxmlPackage& package() { return package_; }
  // 1 when the workbook-level parts were read, 0 otherwise (the package must
  // have been opened).
  int32_t ReadWorkbook();
  // 1 when the sheet is loaded (now or before), 0 otherwise.
  int32_t ReadXlsxPage(int32_t sheetIndex);
  xlsSheet* createSheet(int32_t index) override;
  xlsxSheet* getXlsxSheet(int32_t i) const { return static_cast<xlsxSheet*>(getSheet(i)); }

  int32_t sharedStringCount() const { return static_cast<int32_t>(strings_.size()); }
  const XlsxSharedString* sharedString(int32_t i) const {
    return (i < 0 || i >= sharedStringCount()) ? nullptr : &strings_[static_cast<size_t>(i)];
  }
  // File cell-format index to model index; 15 for an index the file did not define.
  int32_t mapCellFormatIndex(int32_t fileIndex) const;
  // The workbook's theme as the drawing readers resolve colours with it
  // (read on first use; null when the package has none).
  const DmlTheme* drawingTheme();
  // The package names of the workbook part and of a sheet's part ("" when
  // the package does not name them).
  std::string workbookPartName();
  std::string sheetPartName(const xlsxSheet* sheet);
  uint32_t warnings() const { return warnings_; }
  void addWarning(uint32_t w) { warnings_ |= w; }
  // The formulas left out of the cells read so far (see kWarningFormulaDropped).
  int32_t droppedFormulas() const { return droppedFormulas_; }
  void noteDroppedFormula() {
    warnings_ |= kWarningFormulaDropped;
    if (droppedFormulas_ < INT32_MAX) ++droppedFormulas_;
  }
  // Compiles the defined names' formula texts (in list order).
  void compileNames();
  // True when the workbook part held more sheets than the engine keeps.
  bool tooManySheets() const { return tooManySheets_; }
  // True when the styles part gave the workbook its normal font.
  bool normalFontRead() const { return normalFontRead_; }
  // The character width of column widths, measured when the styles are read.
  const XlsColumnUnits& columnUnits() const { return columnUnits_; }
  // The pivot caches the workbook part names, read with the workbook.
  class XlsxPivotCacheList& pivotCaches();
  // The external workbooks the workbook part names, in order ("[1]" is the first).
  const std::vector<XlsxExternalBook>& externalBooks() const { return externalBooks_; }
  // Most pen strokes kept from the pen-drawing part.
  static constexpr size_t kMaxPenStrokes = 65536;

 private:
  friend class XlsxWorkbookPartReader;
  // The package's pen-drawing part: each stroke goes to the sheet its page
  // number names (page n is sheet n - 1); others are left out.
  void readPenDrawings();
  OoxmlPackage package_;
  std::unique_ptr<class XlsxPivotCacheList> pivotCaches_;
  std::vector<XlsxExternalBook> externalBooks_;
  XlsxWorkbookPartReader* reader_ = nullptr;  // owned
  DmlTheme* theme_ = nullptr;                 // owned
  bool themeRead_ = false;
  std::vector<XlsxSharedString> strings_;
  std::vector<int32_t> cellFormatMap_;
  uint32_t warnings_ = 0;
  int32_t droppedFormulas_ = 0;
  int32_t sheetCounter_ = 0;
  bool tooManySheets_ = false;
  bool normalFontRead_ = false;
  XlsColumnUnits columnUnits_{nullptr, false};
};
