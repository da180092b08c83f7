// XlsImport: the reader of a BIFF5 or BIFF8 workbook stream. The globals
// (sheet list, fonts, cell formats, number formats, palette, shared
// strings, names and link tables, window and calculation settings) are read
// once; each sheet's records are read on demand from the position its
// BOUNDSHEET gave. An encrypted stream (FILEPASS) is deciphered once the
// password is accepted and read from the plain copy from there on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/import/XlsColumnUnits.h"
#include "sheet/import/XlsDrawingReader.h"
#include "sheet/import/XlsRecordReader.h"

class xlsBook;
class xlsSheet;
class xlsBiffFormula;
class xlsCellRecord;
class XlsByteStream;
class XlsMemoryStream;
class xlsCacheManager;

class KrStorage;

class XlsImport : public XlsRecordReader {
 public:
  // Status and warning values.
  static constexpr int32_t kStatusMemory = 16;
  static constexpr int32_t kStatusNoEof = 48;
  // Warnings of a load (bit values of warnings()).
  static constexpr uint32_t kWarningDropped = 16;  // records beyond the grid or the record
  // At or above this many unique strings the table is read on demand.
  static constexpr uint32_t kEagerStringLimit = 1001;
  static constexpr int32_t kMaxBlocks = 50000;

  XlsImport(xlsBook* book, XlsByteStream* stream, bool biff8);
  ~XlsImport() override;
  const char* getClassName() const override { return "XlsImport"; }
  // Where embedded objects find their storages (see XlsDrawingReader).
  void setObjectStorage(std::function<KrStorage*()> provider) { objectStorage_ = std::move(provider); }

  // Reads the globals: the version code (4, 5, 11, 12 or 13) on success,
  // -1 when a record cannot be read or the file cannot be deciphered
  // (status -5, -22, -25 or -4), 0 when a sheet's BOF cannot be reached.
  // The time-slice check is made after 3, 6, 12, 24 and 48 records, then
  // every 50 (the shared strings likewise by string, then every 100), and
  // at every fifth sheet of the closing walk over the sheets; a workbook
  // saved without recalculating asks its recalculation (requestRecalc). An
  // open cancelled during a hand-over leaves no sheet in the workbook and
  // the unwind goes on to the caller.
  int16_t readWorkbookGlobals(int32_t* status);
  // Reads sheet `index`: 1 when loaded (now or before), 0 when it cannot be
  // read; status 48 for a substream without EOF or BOF, 16 when the sheet
  // was cut (memory), -4 when its position cannot be reached. The reading
  // makes the engine's time-slice check after 3, 6, 12, 24 and 48 records,
  // then every 50, and at rows that are multiples of 100 (text cells and
  // ROW records); a load cancelled during a hand-over leaves the sheet
  // emptied and not loaded, and the unwind goes on to the caller.
  int32_t readSheet(int32_t index, int32_t* status);

  // The text of a shared string (empty outside the table) and its runs.
  KrString getSstString(uint32_t index, std::vector<uint32_t>* runs);
  uint32_t sstCount() const { return sstCount_; }
  bool isLazySst() const { return lazy_; }
  int32_t stringsPerBlock() const { return perBlock_; }
  uint32_t warnings() const { return warnings_; }
  int32_t versionCode() const { return version_; }
  // The file was saved without recalculating (UNCALCED): its cached values
  // may be stale.
  bool wantsRecalc() const { return uncalced_; }
  int32_t sheetType(int32_t index) const;
  // The largest row and column the reader keeps.
  int32_t maxRow() const { return maxRow_; }
  int32_t maxColumn() const { return maxColumn_; }
  // Tables of fewer unique strings than this are read at once (default
  // 1,001); larger ones are read on demand.
  void setEagerStringLimit(uint32_t n) { eagerLimit_ = n; }
  // The memory a sheet may take from the engine heap: with free heap F,
  // screen W x H at B bytes a pixel, (F - max(2WHB, 512 KiB) - WHB) x 4/5.
  static int64_t memoryReserve(int64_t freeBytes, int32_t width, int32_t height, int32_t bitsPerPixel);
  // Stops storing cells of a sheet beyond this many cells (memory bound).
  void setCellBudget(int64_t cells) { cellBudget_ = cells; }

 private:
  struct Block {
    int64_t header;  // stream position of the record holding the block's first string
    int32_t offset;  // that string's offset in the record's data
  };
  struct SharedFormula {
    int32_t row1, row2, col1, col2;
    std::vector<uint8_t> bytes;  // the record's data
    // The cell whose FORMULA record the host follows: the block's cells name
    // it, and it need not be the block's first cell.
    int32_t anchorRow = -1, anchorCol = -1;
    bool array = false;  // an ARRAY record: references are positions, the cells take places
  };
  struct SheetEntry {
    int64_t position = 0;
    uint16_t type = 0x10;
  };

  bool readFilePass(int32_t* status);
  void readWindow1();
  void readBoundSheet();
  bool readSst(int32_t* status);
  void readFont();
  void readXf();
  void readFormat();
  void readPalette();
  void readName();
  void decodePendingNames();
  void readLinkRecord();
  int16_t readGlobalRecords(int32_t* status);
  void finishGlobals();
  int32_t fillIndex(int32_t pattern, int32_t fore, int32_t back);
  int32_t borderIndex(const uint8_t styles[5], const uint16_t colours[5], uint8_t kind);

  // Sheet records.
  bool skipSubstream();
  // Reads the chart substream whose BOF is the current record into `out`,
  // up to its EOF: false when the stream ends (or cannot be read) first,
  // what was read before stays.
  bool readChartSubstream(xlsChartStream* out);
  // A chart sheet's chart: one chart frame over the sheet's first cells.
  void readChartSheet(xlsSheet* sheet);
  int32_t readSheetRecords(xlsSheet* sheet, int32_t index, int32_t* status);
  xlsCellRecord* cellFor(xlsSheet* sheet, int32_t row, int32_t col, uint16_t xf);
  void shareCell(int32_t row, int32_t col);
  // The time-slice check of a cell or row record at `row`: made when the
  // row is a multiple of 100.
  void yieldAtRow(int32_t row);
  void readCellRecord(xlsSheet* sheet);
  void readFormula(xlsSheet* sheet);
  void readRow(xlsSheet* sheet);
  void readColInfo(xlsSheet* sheet);
  void readMergeCells(xlsSheet* sheet);
  void readWindow2(xlsSheet* sheet);
  void readPane(xlsSheet* sheet);
  void readSelection(xlsSheet* sheet);
  struct Note5 {
    bool active = false;
    int32_t row = 0, col = 0, total = 0;
  };
  void readNote5(xlsSheet* sheet, Note5* pending);
  void readPageBreaks(xlsSheet* sheet, bool rows);
  // Takes sheet `index` out of the workbook while the globals end.
  void removeSheet(int32_t index);
  void showUnsupported(xlsSheet* sheet, uint16_t type);
  // The workbook's character width, measured once its fonts are read.
  const XlsColumnUnits& columnUnits();

  xlsBook* book_;  // borrowed
  std::function<KrStorage*()> objectStorage_;
  std::unique_ptr<XlsMemoryStream> plain_;  // the deciphered stream, when encrypted
  std::unique_ptr<xlsBiffFormula> codec_;
  std::unique_ptr<XlsColumnUnits> columnUnits_;
  std::vector<SheetEntry> sheets_;
  std::vector<int32_t> fontMap_;  // file font index -> workbook font index
  std::vector<uint64_t> fillKeys_, borderKeys_;
  std::vector<int32_t> fillIds_, borderIds_;
  int32_t xfCount_ = 0;
  int32_t nameCount_ = 0;
  int32_t biff5ExternId_ = 0;
  // BIFF5 writes its NAME records before the BOUNDSHEET records, so a name's
  // reference to a sheet of its own workbook can only be read once the
  // sheets are known: the formula bytes wait here until the globals end.
  struct PendingName {
    class xlsName* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<PendingName> pendingNames_;
  // Shared strings: the eager table, or the lazy block table.
  std::vector<KrString> strings_;
  std::vector<std::vector<uint32_t>> stringRuns_;
  std::vector<Block> blocks_;
  std::unique_ptr<XlsRecordReader> sstReader_;  // reads blocks of the table read on demand
  uint32_t sstCount_ = 0;
  int32_t perBlock_ = 1;
  bool lazy_ = false;
  bool uncalced_ = false;
  int32_t version_ = 11;
  uint32_t warnings_ = 0;
  // The CONDFMT block the following CF records belong to (the sheet owns it).
  struct xlsCondFormatBlock* condFmtBlock_ = nullptr;
  int32_t maxRow_ = 65535;
  int32_t maxColumn_ = 255;
  int64_t cellBudget_ = 0;  // 0: no bound
  uint32_t eagerLimit_ = kEagerStringLimit;
  // Sheet reading state.
  bool frozen_ = false;
  int64_t cellsStored_ = 0;
  bool outOfMemory_ = false;
  // The MSODRAWINGGROUP bytes while the globals are read, then the
  // workbook's pictures in store order.
  std::vector<uint8_t> drawingGroup_;
  std::vector<uint32_t> blips_;
  // The memory a sheet may take: free heap at its start and the reserve
  // (computed in 64 bits; negative means nothing more), checked every 50 rows.
  int64_t heapAtStart_ = 0;
  int64_t reserve_ = 0;
  int32_t nextCheckRow_ = 50;
  int32_t sheetStatus_ = 0;
  xlsCellRecord* lastFormula_ = nullptr;
  int32_t lastFormulaRow_ = -1, lastFormulaCol_ = -1;
  xlsSheet* lastFormulaSheet_ = nullptr;
  xlsCacheManager* cache_ = nullptr;
  std::vector<SharedFormula> sharedFormulas_;  // the sheet being read's  // the sheet being read's, while it is read
  int32_t defaultRowHeight_ = 255;
  bool defaultSynced_ = true;
  // The sheet's STDWIDTH was read: a DEFCOLWIDTH after it changes nothing.
  bool standardWidthRead_ = false;
};

class xlsSheetWindow;
// The pane whose SELECTION record a sheet keeps, by the window's frozen
// columns and rows: 0 bottom right (both frozen), 1 top right (columns
// only), 2 bottom left (rows only), 3 top left (neither; negative counts
// count as none).
int16_t xlsActivePaneForFreeze(const xlsSheetWindow* window);

// The path of an external workbook as SUPBOOK stores it. A path that
// starts with the character 1 is encoded: 1 then '@' is "//", 1 then a
// drive letter is the letter with ":\", 2 and 3 are "/", 4 is "../", 5 to
// 8 are dropped. Any other path is answered as it is.
KrString XlsDecodeSupBookPath(const KrString& path);

// 8-bit KS X 1001 (code page 949) text, up to its terminator, as a string
// (empty for null); out is answered.
KrString& MakeStringFromC(KrString& out, const char* text);
// The string's KS X 1001 bytes (0xA1 for a character without a code), one
// character of out per byte; out is answered.
KrString& MakeKscByteString(KrString& out, const KrString& text);
