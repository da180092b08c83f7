// xlsBook: a workbook. Its elements are its sheets in tab order; beside them
// it owns the tables every sheet refers to by index (fonts, cell formats,
// number formats, validation entries, fills, borders, defined names), the
// calculation settings and the window settings. After any load, and for a
// new document, the tables are completed so that cell formats 0-20 and fonts
// 0-5 always exist.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/base/xlsBookVector.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsCollection.h"
#include "sheet/values/xlsNumFormat.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObjIterator.h"

class xlsFormulaContext;
class xlsBook;

// The set of workbooks of one document: it gives the formula engine its
// formula context and makes cell records for it.
class xlsBookSet : public xlsCollection {
 public:
  static constexpr int32_t kClassId = 3;
  explicit xlsBookSet(void* owner) : owner_(owner) {}
  ~xlsBookSet() override;
  bool isKindOf(int32_t id) const override { return id == kClassId || id == xlsObj::kClassId; }

  xlsFormulaContext* getFormulaContext();
  xlsFormulaContext* peekFormulaContext() const { return context_; }
  // Skips auxiliary workbooks; the strict comparison first, then the lenient one.
  xlsBook* findBook(const KrString& name) const;
  xlsCellRecord* createCellRecord(xlsSheet* sheet) const;
  void* getOwner() const { return owner_; }

 private:
  void* owner_;  // borrowed
  xlsFormulaContext* context_ = nullptr;
};

// The workbook window settings.
// Hears that the tabs' selection or the active sheet of a workbook window
// changed: (2, 0).
class xlsBookWindowListener {
 public:
  virtual ~xlsBookWindowListener() = default;
  virtual void bookWindowChanged(int32_t what, int32_t value) = 0;
};

class xlsBookWindow {
 public:
  void reset();
  // The settings of another window; this one keeps its listener.
  void copyFrom(const xlsBookWindow& o) {
    xlsBookWindowListener* listener = listener_;
    *this = o;
    listener_ = listener;
  }
  int32_t getActiveSheet() const { return activeSheet_; }
  void setActiveSheet(int32_t i, bool notify = true) {
    if (i == activeSheet_) return;
    activeSheet_ = i;
    if (notify) tellListener();
  }
  // Borrowed; null: none.
  void setListener(xlsBookWindowListener* listener) { listener_ = listener; }
  bool isSelected(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(selected_.size()) && selected_[static_cast<size_t>(i)] != 0;
  }
  void setSelected(int32_t i, bool flag);
  void selectOnly(int32_t i);
  int32_t selectedCount() const;
  void setTabCount(int32_t n);
  void onSheetRemoved(int32_t sheetCount);
  int32_t tabRatio = 0;
  int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom in twips
  uint8_t flags[6] = {0, 0, 0, 1, 0, 0};
  // The window's own settings as the file gives them: its first tab shown,
  // how many tabs are selected, whether the window is hidden and whether it
  // shows its tabs.
  int32_t firstVisibleTab = 0;
  int32_t selectedTabCount = 0;
  uint8_t windowHidden = 0;
  uint8_t tabsShown = 1;

 private:
  void tellListener() const {
    if (listener_ != nullptr) listener_->bookWindowChanged(2, 0);
  }
  int32_t activeSheet_ = 0;
  std::vector<uint8_t> selected_;
  xlsBookWindowListener* listener_ = nullptr;
};

// A data-validation entry of the workbook: the rule as formula text (UTF-8,
// without "="; empty: no rule), true for a value that passes, and the
// rule's own message. Cell entry checks it.
class xlsValidation : public xlsCellValue {
 public:
  xlsObj* clone(void*) const override {
    xlsValidation* v = new xlsValidation();
    v->ruleText = ruleText;
    v->message = message;
    return v;
  }
  int32_t compareTo(const xlsObj* other) const override {
    if (other == nullptr) return 1;
    const xlsValidation* v = static_cast<const xlsValidation*>(other);
    if (ruleText != v->ruleText) return ruleText < v->ruleText ? -1 : 1;
    return KrString::compare(message, v->message);
  }
  bool hasRule() const { return !ruleText.empty(); }

  std::string ruleText;
  KrString message;
};

class xlsBook;

// Where a workbook's owner hears that the workbook's sheet list changed
// (null: nowhere).
using xlsSheetsChangedHook = void (*)(void* owner, xlsBook* book);
void xlsSetSheetsChangedHook(xlsSheetsChangedHook hook);

// Two sheets that cells are copied or moved between, their workbooks and
// whether they are one sheet or of one workbook.
struct xlsSheetTransfer {
  xlsSheet* first = nullptr;
  xlsSheet* second = nullptr;
  xlsBook* firstBook = nullptr;
  xlsBook* secondBook = nullptr;
  bool sameSheet = false;
  bool sameBook = false;
};

// An entry the frame's edit support keeps with the workbook while an edit
// runs (borrowed by the workbook).
class xlsBookPendingEntry {
 public:
  virtual void reset() = 0;

 protected:
  ~xlsBookPendingEntry() = default;
};

class xlsBook : public xlsCollection {
 public:
  xlsBook(void* owner, bool auxiliary, bool largeGrid);
  ~xlsBook() override;

  void clear() override;
  // Every sheet, then the tables, then the sheet list drop their unused ends.
  void trim() override;
  void compactSheets() { trim(); }

  // Sheets.
  xlsSheet* getSheet(int32_t i) const { return static_cast<xlsSheet*>(getAt(i)); }
  virtual xlsSheet* createSheet(int32_t index);
  virtual xlsSheet* addSheet(int32_t position);
  // Removes (and frees) the sheets first..first+count-1: the sheets after
  // them are renumbered and their 3-D references follow, and the print area
  // of the first goes with it. 1, or 0 with nothing changed when the range
  // leaves the list or would leave the workbook without a sheet.
  int32_t deleteSheets(int32_t first, int32_t count);
  int32_t removeSheet(int32_t index) { return deleteSheets(index, 1); }
  // count new sheets from `at` (0..the sheet count): 1, or 0 with nothing
  // changed for a bad place or count, or past 32,768 sheets.
  int32_t insertSheets(int32_t at, int32_t count);
  // Whether the sheet at `index` is read: 1; otherwise 0 with the status 32
  // (a workbook's own answer: the frame reads sheets through its importer).
  int32_t loadSheet(int32_t index, int32_t* status) const;
  // A new sheet at the end with its defaults; the owner hears of it.
  xlsSheet* appendSheet();
  // The record a copy or move of cells between two sheets works from (the
  // caller's).
  std::unique_ptr<xlsSheetTransfer> prepareSheetCopy(xlsSheet* first, xlsSheet* second) const;
  // Cuts the list to n sheets or appends new ones up to n.
  void setSheetCount(int32_t n);
  void deleteAllSheets();
  // The first sheet of exactly that name; null when none.
  xlsSheet* findSheetByName(const KrString& name) const;
  void renumberSheets();
  // The same, then the views are told (flags 4 and the code) and the
  // change counter rises.
  void renumberSheets(int32_t code);

  // Fonts.
  int32_t getFontCount() const { return fonts_.getCount(); }
  xlsFont* getFontAt(int32_t i) const { return static_cast<xlsFont*>(fonts_.getAt(i)); }
  xlsFont* getDefaultFont() const { return getFontAt(0); }
  xlsFont* getFontOf(const xlsCellFormat* format) const {
    return format == nullptr ? nullptr : getFontAt(format->fontIndex);
  }
  int32_t addFont(xlsFont* font);
  int32_t findOrAddFont(xlsFont* font, bool deleteDuplicate);

  // Number formats.
  int32_t getNumberFormatCount() const { return numberFormats_.getCount(); }
  xlsNumFormat* getNumberFormatAt(int32_t i) const { return static_cast<xlsNumFormat*>(numberFormats_.getAt(i)); }
  void ensureNumberFormatCount(int32_t n) { numberFormats_.ensureCount(n); }
  void setNumberFormatAt(int32_t i, xlsNumFormat* format);
  int32_t findNumberFormat(const KrString& code) const;
  // The index of an equal number format, else of the code compiled and
  // added at the first user index (164) or the end; -1 when it does not
  // compile.
  int32_t findOrAddNumberFormat(const KrString& code);
  xlsNumFormat* getNumberFormatOf(const xlsCellFormat* format) const {
    return format == nullptr ? nullptr : getNumberFormatAt(format->formatIndex);
  }
  xlsNumFormat* getNumberFormatOfCell(const xlsCellRecord* cell) const {
    return cell == nullptr ? nullptr : getNumberFormatOf(getCellFormatOf(cell));
  }
  xlsNumFormatContext* getNumFormatContext() { return &numFormatContext_; }

  // Cell formats, fills, borders, validations, names.
  int32_t getCellFormatCount() const { return cellFormats_.getCount(); }
  xlsCellFormat* getCellFormatAt(int32_t i) const { return static_cast<xlsCellFormat*>(cellFormats_.getAt(i)); }
  xlsCellFormat* getCellFormatOf(const xlsCellRecord* cell) const {
    return getCellFormatAt(cell == nullptr ? 0 : cell->getFormatIndex());
  }
  int32_t addCellFormat(xlsCellFormat* format) { return cellFormats_.add(format); }
  // The last cell format equal to `format`; -1 when none.
  int32_t findCellFormat(const xlsCellFormat* format) const;
  // The index of an equal format (the given one is then deleted) or of the new one.
  int32_t registerCellFormat(xlsCellFormat* format);
  xlsCollection* cellFormatList() { return &cellFormats_; }
  int32_t getFillCount() const { return fills_.getCount(); }
  xlsCellFill* getFillAt(int32_t i) const { return static_cast<xlsCellFill*>(fills_.getAt(i)); }
  int32_t addFill(int32_t pattern, int32_t fore, int32_t back) { return fills_.add(new xlsCellFill(pattern, fore, back)); }
  int32_t addFillObject(xlsCellFill* fill) { return fills_.add(fill); }
  int32_t getBorderCount() const { return borders_.getCount(); }
  xlsCellBorder* getBorderAt(int32_t i) const { return static_cast<xlsCellBorder*>(borders_.getAt(i)); }
  int32_t addBorder(uint8_t s1, uint8_t s2, uint8_t s3, uint8_t s4, uint8_t diagonalStyle, uint16_t c1, uint16_t c2,
                    uint16_t c3, uint16_t c4, uint16_t diagonalColour, uint8_t diagonalKind);
  int32_t addBorderObject(xlsCellBorder* border) { return borders_.add(border); }
  int32_t getValidationCount() const { return validations_.getCount(); }
  xlsObj* getValidationAt(int32_t i) const { return validations_.getAt(i); }
  // The validation a cell format names; null for a null format or an index
  // past the list.
  const xlsValidation* getValidationOf(const xlsCellFormat* format) const {
    return format != nullptr ? static_cast<const xlsValidation*>(validations_.getAt(format->validationIndex)) : nullptr;
  }
  // Clears the font-taken or format-taken byte of the cell formats first..last
  // (cut to the list).
  void clearUsedFromFonts(int32_t first, int32_t last);
  void clearUsedFromFormats(int32_t first, int32_t last);
  int32_t getNameCount() const { return names_.getCount(); }
  xlsObj* getNameAt(int32_t i) const { return names_.getAt(i); }
  // Takes ownership of a defined name; its index in the list.
  int32_t addName(class xlsName* name);
  // The name at `index`, made (empty, growing the list) when the slot holds none.
  class xlsName* getOrCreateName(int32_t index);
  // The first name shown exactly as `text`, in any scope; -1 (null) when none.
  int32_t findNameIndex(const KrString& text) const;
  class xlsName* findName(const KrString& text) const;
  // The same among the names of one sheet (scope sheet + 1) that hold a
  // formula; -1 when none.
  int32_t findNameIndexInSheet(const KrString& text, int32_t sheet) const;
  // Defines the workbook name `text` (found by its exact text, else made) as
  // formulaText (UTF-8, no "="; read from sheet `sheet`, A1): 1, or 0 with
  // nothing changed when the text is no valid name or the formula does not
  // read.
  int32_t defineName(const KrString& text, const std::string& formulaText, int32_t sheet);
  // Drops the formula of the name at `index` (the name stays).
  void removeName(int32_t index);
  // Takes the sheet's own name of that text out of the list (its slot stays
  // empty, so that the indexes of the others hold); false when there is none.
  bool removeNameInSheet(const KrString& text, int32_t sheet);
  // The print areas of the sheets after `sheet` one sheet on (inserted) or
  // back (removed).
  void shiftPrintAreaNames(int32_t sheet, bool inserted);
  // The defined name of that text (caseless) seen from a sheet: the sheet's
  // own name first, then the workbook's; sheet -1 looks at workbook names only.
  class xlsName* findName(const KrString& text, int32_t sheet) const;
  // While a scope is held, findName answers from an index of the names by
  // their caseless text, made at the first look-up and again when the list's
  // count changes; a recalculation holds one, since it renames nothing and
  // looks names up for every formula that uses one.
  class NameIndexScope {
   public:
    explicit NameIndexScope(xlsBook* book);
    ~NameIndexScope();
    NameIndexScope(const NameIndexScope&) = delete;
    NameIndexScope& operator=(const NameIndexScope&) = delete;

   private:
    xlsBook* book_;
  };

  // Visible sheets: the indexes of the sheets that are not hidden, in order.
  int32_t getVisibleCount() const { return static_cast<int32_t>(visible_.size()); }
  int32_t getVisibleAt(int32_t i) const {
    return (i >= 0 && i < getVisibleCount()) ? visible_[static_cast<size_t>(i)] : 0;
  }
  bool rebuildVisibleList(bool loadAll);
  // The width of "0" in the font of a cell format; 0 without a measuring
  // provider (the sheet painter installs them).
  int32_t getDigitWidth(int32_t formatIndex) const;

  xlsPalette* getPalette();
  // The vector of objects the workbook shares with its views, made on
  // first use (owned by the workbook).
  xlsBookVector* getBookVector() {
    if (bookVector_ == nullptr) bookVector_ = std::make_unique<xlsBookVector>();
    return bookVector_.get();
  }
  // A new, empty vector for the workbook's objects (owned by the caller).
  std::unique_ptr<xlsBookVector> newBookVector() const { return std::make_unique<xlsBookVector>(); }
  // The differential formats (null until a reader makes the list; owned).
  class xlsDxfList* getDxfList() const { return dxfs_; }
  class xlsDxfList* createDxfList();
  xlsBookSet* getBookSet() const { return bookSet_; }
  void setOwner(void* owner);
  // Tells the owner, through the installed hook, that the sheet list
  // changed; what the owner does with the notice is its own. An auxiliary
  // workbook tells nobody.
  void notifySheetsChanged();
  xlsFormulaContext* getFormulaContext() { return bookSet_ == nullptr ? nullptr : bookSet_->getFormulaContext(); }

  // The views' listeners, in the order they came (one may come more than
  // once); every registration counts. Removing one takes out each of its
  // registrations. The workbook stays when the count falls to 0: its
  // document owns it and frees it.
  void addListener(class xlsBookListener* listener);
  void removeListener(class xlsBookListener* listener);
  int32_t getListenerCount() const { return static_cast<int32_t>(listeners_.size()); }
  // The pending entries: appended in order; removing one takes out every
  // occurrence, the others keeping their order; null empties the list.
  void addPending(xlsBookPendingEntry* entry) {
    if (entry != nullptr) pending_.push_back(entry);
  }
  void removePending(xlsBookPendingEntry* entry);
  const std::vector<xlsBookPendingEntry*>& getPending() const { return pending_; }
  int32_t getViewRefCount() const { return viewRefs_; }
  // One view reference less (never below 0; the workbook is not freed here).
  void releaseRef() {
    if (viewRefs_ > 0) --viewRefs_;
  }
  // Notices go to the listeners only while this is set (off for a new or
  // cleared workbook; callers turn it on around a notice they mean to send).
  uint8_t notificationsEnabled = 0;
  // Tells every listener of a change between the corners (sheet, row,
  // column): flags 0x80 has every sheet work out its used range first;
  // flags 0x02 and 0x08 add 0x40 and 0x80 to the code.
  void notifyViews(int32_t flags, int32_t code, int32_t sheet1, int32_t row1, int32_t col1, int32_t sheet2,
                   int32_t row2, int32_t col2);
  // The whole workbook (code 63), and everything (flags -1, code 255).
  void notifyViewsAll(int32_t flags);
  void notifyViewsEverything();
  // Cells of a sheet changed (the sheet and two words), and the names
  // changed, to every listener while notices are on.
  void notifyViewsCellsChanged(int32_t sheet, int32_t a, int32_t b);
  void notifyViewsNamesChanged();
  // A query the listeners answer in turn, each given the answer so far (16
  // bits); `start` when notices are off or nobody listens.
  int16_t queryViews(int16_t start);
  // Reads `text` as a reference in sheet `sheetIndex` (areas, cells and
  // their unions, "A1:B2,D4"): true with its areas in `out`; otherwise (or
  // without a formula engine) false with `out` emptied.
  bool parseRangeList(int32_t sheetIndex, const KrString& text, class xlsRangeList* out);
  bool matchName(const KrString& name, bool strict) const;
  // The workbook's name without its directories (after the last / or \).
  KrString getFileName() const;
  // Whether a path names this workbook: by the file names, or, with
  // keepDirectories and a directory in both texts, by the whole texts.
  bool isSameWorkbook(const KrString& path, bool keepDirectories) const;

  // Tables and lifecycle.
  void completeDefaults();
  void compactFormats();
  void compactValidations();
  int32_t addValidation(xlsValidation* v) { return validations_.add(v); }
  void finishTables(bool compact, bool notify);
  void reset(bool withDefaults);
  void resetSettings();
  // Opens a spreadsheet file: the result, with the status -4 (cannot be
  // opened or read, or no spreadsheet), -2 (a BIFF2 to BIFF4 worksheet) or
  // -1 (no compound-file reader) on failure; result 3 for text.
  int32_t load(const KrString& path, int32_t* status);
  void recalculate(bool onlyWhenAutomatic);
  // The formula engine hears that the workbook changed (not, when asked
  // only for automatic calculation, while it calculates by hand) or that its
  // names or sheets did; the owner hears that the workbook changed. A
  // workbook that takes no part in calculation tells nobody.
  void notifyChange(bool onlyWhenAutomatic);
  void notifyNamesChanged();
  void notifyOwnerChanged() { notifySheetsChanged(); }
  // The loader's request for a recalculation (a file saved without
  // recalculating), ignored by a workbook that takes no part in
  // calculation. The sheets are read on demand, so nothing can be computed
  // when the globals end: the request stays until the viewer has read a
  // sheet, which then recalculates once and clears it (clearRecalcRequest).
  void requestRecalc() {
    if (!auxiliary_) recalcRequested_ = true;
  }
  bool isRecalcRequested() const { return recalcRequested_; }
  void clearRecalcRequest() { recalcRequested_ = false; }
  void setAutomaticCalculation(uint8_t on);
  // The edit mode: switched on from off, the workbook calculates
  // automatically from then on. The edit flag is kept for its callers.
  void setEditMode(uint8_t on) {
    if (on != 0 && editMode_ == 0) automaticCalculation = 1;
    editMode_ = on;
  }
  uint8_t getEditMode() const { return editMode_; }
  void setEditFlag(uint8_t value) { editFlag_ = value; }
  uint8_t getEditFlag() const { return editFlag_; }

  KrString name;
  // The style a pivot table whose own style is unknown takes (the styles
  // part's defaultPivotStyle; empty: the engine's default).
  std::string defaultPivotStyle;
  int32_t highestDefaultSheet = -1;
  int32_t modificationCounter = 0;
  double maxChange = 0.001;
  uint16_t iterationCount = 0;
  uint8_t iterationEnabled = 0;
  uint8_t automaticCalculation = 0;
  uint8_t precisionAsDisplayed = 0;
  uint8_t recalcBeforeSave = 1;
  uint8_t date1904 = 0;
  uint8_t calcFlags[3] = {0, 1, 1};
  uint8_t ready = 0;
  uint8_t loading = 0;
  uint8_t hasExternalReferences = 0;
  uint8_t allSheetsLoaded = 0;
  uint8_t defaultFontBold = 0;
  uint8_t defaultFontItalic = 0;
  // How the file is protected: encrypted, write-protected (it asks for a
  // password to save), opened read-only by recommendation.
  static constexpr uint32_t kFileEncrypted = 2;
  static constexpr uint32_t kFileWriteProtected = 8;
  static constexpr uint32_t kFileReadOnlyRecommended = 16;
  uint32_t fileFlags = 0;
  // The number of built-in function groups the file names.
  int32_t builtInFunctionGroups = 0;
  // Charts of host documents: the sheet the next one is bound to, and the
  // modes the last load and the last chart-part image set.
  int32_t mBoundSheet = 0;
  uint8_t embeddedChartMode = 0;
  uint8_t chartImageMode = 0;
  // A number no other workbook of this process had (for holders that keep
  // an index into a workbook they do not own).
  uint32_t getSerial() const { return serial_; }
  bool isAuxiliary() const { return auxiliary_; }
  bool isLargeGrid() const { return largeGrid_; }
  // Column widths are kept in twips (set, as the readers store them) or in
  // 1/256 of the width of the default font's digit "0" (clear).
  bool hasTwipsWidths() const { return twipsWidths_; }
  void setTwipsWidths(bool on) { twipsWidths_ = on; }
  xlsBookWindow window;
  // The walk over one sheet's drawing objects that the formula engine
  // uses (xlsBindObjectList points it at a sheet).
  xlsSheetObjIterator objectCursor;
  // The pictures of the workbook's drawing objects (made on first use; owned).
  class PictureCache* getPictures();
  // The document's pictures: the id of a picture equal to `picture` stored
  // under that kind (0 when none), and a picture stored (owned from here
  // on) under the kind it reports, 12 (a bare DIB) when it reports none,
  // answering its id (an equal one's when held already; 0 when the list is
  // full or there is no picture).
  uint32_t findPicture(class KrDib* picture, int32_t kind);
  uint32_t addPicture(class KrDib* picture);
  class PictureCache* peekPictures() const { return pictures_; }
  // Which sheets are loaded, and their release when memory runs short (made
  // on first use; owned).
  class xlsSheetMemoryManager* getMemoryManager();
  // The series lists the fill handle continues (built on first use; owned).
  class xlsSeriesLists* getSeriesLists();

 private:
  std::unique_ptr<xlsBookVector> bookVector_;
  void* owner_ = nullptr;  // borrowed
  uint32_t serial_;
  xlsBookSet* bookSet_ = nullptr;
  bool ownsBookSet_ = false;
  bool auxiliary_;
  bool recalcRequested_ = false;
  bool largeGrid_;
  bool twipsWidths_ = true;
  xlsPalette* palette_ = nullptr;
  class xlsDxfList* dxfs_ = nullptr;  // owned
  class PictureCache* pictures_ = nullptr;  // owned
  class xlsSheetMemoryManager* memory_ = nullptr;  // owned
  class xlsSeriesLists* seriesLists_ = nullptr;    // owned
  xlsOwningList fonts_;
  xlsOwningList cellFormats_;
  xlsOwningList numberFormats_;
  xlsOwningList validations_;
  xlsOwningList names_;
  int32_t nameScopes_ = 0;
  mutable int32_t nameIndexCount_ = -1;
  mutable std::unordered_map<std::u16string, std::vector<int32_t>> nameIndex_;
  xlsOwningList fills_;
  xlsOwningList borders_;
  xlsNumFormatContext numFormatContext_;
  std::vector<int32_t> visible_;
  std::vector<class xlsBookListener*> listeners_;  // borrowed
  int32_t viewRefs_ = 0;
  std::vector<xlsBookPendingEntry*> pending_;  // borrowed
  uint8_t editMode_ = 0;
  uint8_t editFlag_ = 0;
};

// Marks a workbook as being read from its file for a scope: the cells read
// meanwhile keep the values the file stored (see xlsFormulaContext).
class xlsBookLoading {
 public:
  explicit xlsBookLoading(xlsBook* book) : book_(book), was_(book->loading) { book->loading = 1; }
  ~xlsBookLoading() { end(); }
  void end() {
    if (book_ != nullptr) book_->loading = was_;
    book_ = nullptr;
  }
  xlsBookLoading(const xlsBookLoading&) = delete;
  xlsBookLoading& operator=(const xlsBookLoading&) = delete;

 private:
  xlsBook* book_;
  uint8_t was_;
};
