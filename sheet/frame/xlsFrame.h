// xlsFrame: the spreadsheet frame of the viewer. It holds the workbook the
// viewer shows page by page (one page is one visible sheet), reads the
// workbook once and each sheet on demand, and paints a page through the
// sheet painter. The frame lives in the engine context's sheet-frame slot
// from the first page open until CloseSheetFrame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/KrString.h"
#include "sheet/frame/xlsFrameChartState.h"
#include "sheet/frame/xlsFrameViewState.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/xlsRange.h"

class KrPainter;
class xlsFrameListener;
class xlsxBook;
class xlsBiffBook;
class xlsBook;
class xlsSheet;
struct KrRect;

// What a page open answers the viewer: the page's sheet, the area it shows,
// that area's size and the page's size in twips (the sheet's paper with its
// margins, larger when the area does not fit it), where the area starts on
// the page, and the status (1 success; -1 set-up failed, -3 not a workbook, -4 neither a workbook
// package nor an encrypted one, -5/-22/-25 from the package decryption).
struct SheetPageRequest {
  int32_t status = 1;
  int32_t pageCount = 0;  // visible sheets
  int32_t sheetIndex = -1;
  xlsRange area;
  int32_t widthTwips = 0;
  int32_t heightTwips = 0;
  int32_t pageWidthTwips = 0;
  int32_t pageHeightTwips = 0;
  int32_t marginLeftTwips = 0;
  int32_t marginTopTwips = 0;
};

class xlsFrame {
 public:
  xlsFrame();
  ~xlsFrame();
  xlsFrame(const xlsFrame&) = delete;
  xlsFrame& operator=(const xlsFrame&) = delete;

  // Opens the package (or the encrypted package) at `path` and reads the
  // workbook-level parts: 1, or 0 with `*status` set.
  int32_t openDocument(const char* path, int32_t* status);
  void close();
  // The workbook on view (an XLSX or an XLS one), or null.
  xlsBook* getBook() const;
  xlsxBook* getXlsxBook() const { return m_pBook; }
  xlsBiffBook* getXlsBook() const { return m_pBiff; }
  const std::string& getDocumentPath() const { return m_path; }
  int32_t getVisibleSheetCount() const;
  // The sheet index of a 1-based page, or -1.
  int32_t getSheetOfPage(int32_t page) const;
  // The sheet of the page on view (the first visible sheet before any page
  // is shown), or null.
  xlsSheet* getCurrentSheet() const;
  // Reads the page's sheet (once) and describes the page: 1, or 0.
  int32_t readPage(int32_t page, SheetPageRequest* request);
  // Reads the first visible sheet not read yet: 1 when one was read, 0
  // when every visible sheet is.
  int32_t readNextSheet();
  bool isAllVisibleSheetsRead() const;
  // The page opened last (1-based; 0 before any).
  int32_t getCurrentPage() const { return m_nCurrentPage; }
  // The sheet index of the visible page nearest to the current one (next
  // and previous alternately) that is not read yet, or -1.
  int32_t nearestUnreadSheet() const;
  // The resolution pages are painted at, when set (0: the caller's).
  void setResolution(int32_t dpi) { m_nResolution = dpi > 0 && dpi <= 4800 ? dpi : 0; }
  int32_t getResolution() const { return m_nResolution; }
  // The sheet of the page opened last was read (0 before any page open).
  bool isCurrentPageRead() const {
    return m_nCurrentPage >= 1 && m_nCurrentPage <= static_cast<int32_t>(m_read.size()) &&
           m_read[static_cast<size_t>(m_nCurrentPage - 1)] != 0;
  }
  // Paints a page of the workbook at a device resolution and zoom (10000 =
  // 100 %) with the page's top-left corner at (x, y) (the sheet area starts
  // one margin in): 1, or 0 when the page is not read.
  int32_t paintPage(int32_t page, KrPainter* painter, int32_t dpiX, int32_t dpiY, int32_t zoom,
                    int32_t x, int32_t y, const KrRect* clip);
  // The viewer's object of the page on view (its page record), owned by the
  // frame from here on and released by `release` when another replaces it
  // or the frame closes.
  void attachPageObject(void* object, void (*release)(void*));
  // Heading bands on the pages: 0 as each sheet's page setup asks (its
  // printed headings), 1 always, 2 never.
  void setHeadingMode(int32_t mode) { m_nHeadingMode = mode; }
  int32_t getHeadingMode() const { return m_nHeadingMode; }
  // Whether a sheet's pages show the row and the column headings.
  void headingsOf(const xlsSheet* sheet, bool* rows, bool* cols) const;
  void* getPageObject() const { return m_pPageObject; }
  // The host's chart commands: the request, the selected objects, the data
  // range pick and the edits recorded (emptied when the document closes).
  xlsFrameChartState& charts() { return m_charts; }
  // The viewer's zoom and fling state of the sheet on view.
  xlsFrameViewState& viewState() { return m_viewState; }
  // A pointer action on the sheet on view (pixels of the screen, the
  // pointer code and modifier): what it did, 0 when nothing. The page view
  // selects nothing yet: the action is noted and 0 answered.
  int32_t handlePointer(int32_t x, int32_t y, int32_t code, int32_t modifier, int32_t clicks,
                        int32_t value1, int32_t value2);
  // The document was changed since it was opened (its listener says so).
  void setDocChanged(bool changed) { m_bDocChanged = changed; }
  bool isDocChanged() const { return m_bDocChanged; }
  // Services for commands, on the sheet on view: null, 0 or the stated
  // default without one.
  xlsSheet* getActiveSheet() const { return getCurrentSheet(); }
  class xlsSelection* getSelection() const;
  int32_t getSelectionRangeCount() const;
  const xlsRange* getSelectionRange(int32_t i) const;
  int32_t getActiveRow() const;
  int32_t getActiveCol() const;
  // The sheet window's zoom (10000 = 100 %; 10000 without a sheet); setting
  // it answers 1, or 0 without a sheet.
  int32_t getZoomPercent() const;
  int32_t setZoomPercent(int32_t zoom);
  // The painter's row layout (isRows nonzero) or column layout.
  const rclist* getPaneInfo(int32_t isRows) const { return m_painter.layoutOf(isRows != 0); }
  bool isModified() const { return m_bModified != 0; }
  void setModified(bool modified) { m_bModified = modified ? 1 : 0; }
  // Renames the current sheet: 1, 0 for its own name or without a sheet,
  // -1 for a name another sheet has. And a copy of the name.
  int32_t renameActiveSheet(const KrString& name);
  KrString getActiveSheetName() const;
  // Undo: the limit is held within 0-50; 0 switches undo off and forgets
  // what was recorded. Recording itself waits for the undoable edits.
  void setUndoLimit(int32_t limit);
  int32_t getUndoLimit() const { return m_nUndoLimit; }
  bool hasUndoManager() const { return m_nUndoLimit > 0; }
  // 1 when undo is on (its records dropped), 0 otherwise.
  int32_t resetUndo();
  // The listener the frame hands the workbook, the view and the controller.
  xlsFrameListener* getListener() const { return m_pListener.get(); }

 private:
  // Reads a sheet of whichever workbook is open.
  void readSheetOf(int32_t index);
  int32_t openXls(const char* path, int32_t* status);

  xlsxBook* m_pBook = nullptr;   // owned
  xlsBiffBook* m_pBiff = nullptr;  // owned
  std::string m_path;
  std::vector<uint8_t> m_read;    // per visible page: its sheet was read
  int32_t m_nCurrentPage = 0;     // the page opened last (1-based)
  int32_t m_nHeadingMode = 0;
  bool m_bDocChanged = false;
  uint8_t m_bModified = 0;
  int32_t m_nUndoLimit = 0;
  std::unique_ptr<xlsFrameListener> m_pListener;
  int32_t m_nResolution = 0;
  void* m_pPageObject = nullptr;  // owned, released through m_pReleasePage
  void (*m_pReleasePage)(void*) = nullptr;
  xlsPainter m_painter;
  xlsFrameChartState m_charts;
  xlsFrameViewState m_viewState;
};

// The sheet-frame slot's frame, or null.
xlsFrame* GetSheetFrame();

// Page open of an XLSX workbook (document kind 4098) or an XLS one (kind 2): creates the frame on
// the first call and reads the workbook, then reads the page's sheet. A page
// number beyond the visible sheets opens page 1. 1 on success; 0 with
// request->status (and the engine status word) telling why.
int32_t OpenSheetDocument(const char* path, int32_t pageNumber, SheetPageRequest* request);
// The sheet nearest to the current one that is neither hidden nor read
// yet, or -1 (also without a frame). Background loading reads it next.
int32_t SheetGetNearestUnloadedSheet();
// A formula token's identifier without its class (BIFF token classes:
// 64-95 and 96-127 fold onto 32-63).
uint16_t xlsTokenBaseId(uint16_t id);
// 1 when the sheet on view has rows, a used area or drawing objects; 0
// otherwise and without a frame.
int32_t SheetHasContent();
// Releases the frame and its workbook (nothing without a frame).
void CloseSheetFrame();
// The objects the sheet engine keeps beside the frame; nothing is kept
// beyond the frame in this engine yet.
void InitSheetEngineObjects();
void ReleaseSheetEngineObjects();
