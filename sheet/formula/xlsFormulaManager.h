// The formula engine's entry point for the rest of the model, one per book
// set: formula text compiled into formulas that equal formulas share,
// formulas evaluated for a cell and rendered back to text, and the formula
// cells the model stores. It recalculates a workbook in dependency order:
// changes mark the workbook dirty (all of it, or the cells that read a
// changed cell), and a recalculation computes the dirty formula cells after
// the cells they read, iterating a circular order within the workbook's
// limits. The order comes from each workbook's dependency graph, built once
// and brought up to date by the cells changed since the last pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sheet/formula/xlsCalcGroup.h"
#include "sheet/formula/xlsDependencyGraph.h"
#include "sheet/formula/xlsFormulaContext.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsRangeTotals.h"
#include "sheet/formula/xlsRecalcWalker.h"
#include "sheet/formula/xlsSheetCellSource.h"

class xlsBookSet;
class xlsSheetRange;
class xlsSupBook;
class xlsBiffFormulaReader;
class xlsBiffFormulaWriter;

class xlsFormulaManager : public xlsFormulaContext {
 public:
  xlsFormulaManager();
  ~xlsFormulaManager() override;

  xlsCellRecord* createValueCell(xlsSheet* sheet, int32_t row, int32_t col) override;
  xlsCellRecord* createFormulaCell(xlsSheet* sheet, int32_t row, int32_t col) override;

  const xlsFormula* compileFormula(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                                   const std::string& text, int16_t* error) override;
  std::string formulaToText(const xlsFormula* formula, int32_t row, int32_t col,
                            bool localeSeparators = false) override;
  int16_t parseReferences(xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                          const std::string& text, xlsFormula* out,
                          std::vector<xlsReferenceSpan>* spans) override;
  bool evaluate(const xlsFormula* formula, xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                xlsOperand* result) override;

  // References to the source's own sheets become references into the
  // source workbook by name ("[Source.xlsx]Data!A1", with its link); other
  // references stay. Names keep their text and resolve in the destination.
  const xlsFormula* copyFormulaAcross(const xlsFormula* formula, xlsBook* source,
                                      xlsBook* destination) override;
  // Takes a formula built elsewhere (the BIFF codec's); an equal one held
  // already is given instead.
  const xlsFormula* adoptFormula(std::unique_ptr<xlsFormula> formula) {
    return formula == nullptr ? nullptr : intern(std::move(formula));
  }
  // A BIFF formula codec for a workbook read or written in a layout (1
  // BIFF5/7, 2 BIFF8, 3 the wide one); decoded formulas are held here. Null
  // for another layout; the caller owns it.
  std::unique_ptr<xlsBiffFormulaReader> createBiffFormulaReader(xlsBook* book, int32_t mode);
  std::unique_ptr<xlsBiffFormulaWriter> createBiffFormulaWriter(xlsBook* book, int32_t mode);
  // Formulas held (each distinct chain once).
  size_t getFormulaCount() const { return formulas_.size(); }
  // The held formula at position i (in the order taken; null past the end).
  const xlsFormula* getFormulaAt(size_t i) const {
    return i < formulas_.size() ? formulas_[i].get() : nullptr;
  }
  // A held formula whose tokens are about to change in place: withdraw
  // takes it out of the held formulas and their index (null, nothing done,
  // when the manager does not hold it), in constant time, the last held
  // formula taking its place; refile takes it back at the end, filed under
  // what its tokens are then (never merged with an equal one).
  std::unique_ptr<xlsFormula> withdraw(const xlsFormula* formula);
  void refile(std::unique_ptr<xlsFormula> formula);

  // Change notices: the workbook changed as a whole (every formula cell is
  // computed again), or one cell of a sheet changed (the formula cells that
  // read it, directly or through other formula cells, are computed again).
  // While a workbook is read, changes only say that its dependency graph
  // is to be built again: a loaded workbook shows the values its file
  // stored, and only its formula cells without one (and the volatile ones)
  // are computed at the first recalculation.
  void workbookChanged(xlsBook* book) override { markBookDirty(book); }
  void cellPrepared(xlsBook* book, int32_t sheet, int32_t row, int32_t col) override {
    cellChanged(book, sheet, row, col);
  }
  void cellChanged(xlsBook* book, int32_t sheet, int32_t row, int32_t col) override;
  // A block's cells were put back from a copy (an undo): they and their
  // readers are computed; the graph takes the block's formula cells anew.
  void cellsReplaced(xlsBook* book, int32_t sheet, int32_t row1, int32_t col1, int32_t row2,
                     int32_t col2) override;
  // A recalculation request of the model: the workbook when it is dirty.
  // At the end of the pass the links and spans that no workbook uses any
  // more are dropped, once enough were made since the last look.
  void recalculate(xlsBook* book) override;

  // Computes every workbook of the set that needs it, then forgets what no
  // workbook uses any more: the calculation state of books that left the
  // set and the interned formulas that no formula cell holds (a formula
  // taken from the manager must be stored in a cell or a conditional
  // format's rule before this runs; while a BIFF codec is alive none goes).
  // 1 when anything was dropped, else 0.
  // Afterwards the marks tell what the books still use (see markUsedBy).
  // Links and sheet spans that nothing marks are dropped too (see
  // dropUnusedLinks).
  int32_t recalcAll(const xlsBookSet* set);
  // Drops the links and sheet spans that no holder uses any more: every
  // workbook of the set marks those its formula cells and defined names
  // reach, every live BIFF codec the links of its tables; a span through an
  // unmarked link goes with it, and so does one naming the same sheets of
  // its link as an earlier span. The calculation groups are made anew at the
  // next validateLinks when a link went. Never inside a recalculation (busy:
  // nothing done). True when anything was dropped.
  bool dropUnusedLinks(const xlsBookSet* set);
  // Unmarks the interned formulas, the links and the sheet spans, and each
  // defined name of the books given.
  void clearMarks(const std::vector<xlsBook*>& books);
  // The workbook marks what it uses: each formula its cells hold, with the
  // names and sheet spans those reach (xlsFormula::markUsed).
  void markUsedBy(xlsBook* book);

  // 3-D references and sheet-scoped names follow moved and deleted sheets
  // (a span inside the deleted block becomes #REF!); the formulas are
  // copied, never changed in place. The graph follows the sheets, and the
  // changed formulas, the readers of changed names and the formulas that
  // tell their places on renumbered sheets are computed with their readers.
  void sheetMoved(xlsBook* book, int32_t from, int32_t to) override;
  void sheetsDeleted(xlsBook* book, int32_t first, int32_t last) override;
  // Cells moved: every formula cell (its position learnt from where it now
  // stands) and every defined name of the source's workbook set is
  // adjusted; changed formulas are copies, array blocks move with their
  // cells, and the changed workbooks are computed again. Lines inserted or
  // deleted (kShift) keep the source workbook's graph and compute only the
  // cells whose values may change: those that read other cells than before
  // (an area that grew or shrank, a reference cut) and those that tell the
  // places of moved cells, and whatever reads them.
  void adjustReferences(const xlsCellBlock& source, const xlsCellBlock& destination,
                        uint32_t flags) override {
    adjustReferences(source, destination, flags, nullptr);
  }
  // Told of what an adjustment changed besides the cells: a defined name's
  // new formula, a drawing object's new anchor or its removal (its anchor
  // lay only in deleted cells).
  class AdjustListener {
   public:
    virtual ~AdjustListener() = default;
    virtual void nameChanged(class xlsName* name, const xlsFormula* formula) {
      (void)name, (void)formula;
    }
    virtual void objectMoved(xlsSheet* sheet, class xlsSheetObj* object) { (void)sheet, (void)object; }
    virtual void objectRemoved(xlsSheet* sheet, class xlsSheetObj* object) { (void)sheet, (void)object; }
  };
  // The same with a listener (may be null). Drawing objects follow their
  // cells unless flags carry kKeepObjects: an object sized with its cells
  // takes the adjusted area, one that keeps its size moves with its first
  // cell, one placed on the sheet stays; an object sized with its cells
  // whose cells were all deleted is removed.
  void adjustReferences(const xlsCellBlock& source, const xlsCellBlock& destination, uint32_t flags,
                        AdjustListener* listener);

  void markBookDirty(xlsBook* book);
  void markGroupDirty(xlsBook* book);
  bool isGroupDirty(xlsBook* book) const;
  void recalcIfNeeded(xlsBook* book, bool fullRecalc);
  void recalcGroup(xlsBook* book, bool fullRecalc);
  // Computes one formula cell and stores its result.
  void recalcCell(xlsBook* book, int32_t sheet, int32_t row, int32_t col);
  // Computes the cells of a chain from *cursor to its end in order, each
  // result stored (an empty one as 0, numbers as displayed when the book
  // keeps precision as displayed), *cursor moving past each; the number of
  // cells computed.
  int32_t recalcChain(xlsBook* book, const std::vector<xlsRecalcEntry>& chain, size_t* cursor);
  // Compiles the text at the cell and computes it there; false for an
  // empty text or one that does not compile.
  bool evaluateText(const std::string& text, xlsBook* book, int32_t sheet, int32_t row, int32_t col,
                    xlsOperand* result);
  // The text buffers formulaToText lends its frames (null until the first
  // text, and again after recalcAll).
  const std::vector<std::string>* getTextStack() const { return textStack_.get(); }
  // The builder of the formulas compiled from text.
  const xlsFormulaBuilder& getBuilder() const { return parser_.getBuilder(); }
  // Whether a recalculation is running (its changes wait until it ends).
  bool isCalcLatched() const { return busy_; }

  // The host hears result codes through this hook (the viewer installs the
  // poster); code 10, a circular reference, is sent once per manager.
  static constexpr int32_t kResultCircular = 10;
  using ResultNotice = void (*)(int32_t code, void* data);
  void setResultNotice(ResultNotice notice, void* data) {
    notice_ = notice;
    noticeData_ = data;
  }
  // The notice every manager made afterwards starts with; the viewer
  // installs its poster at start-up, before any workbook is opened.
  static void setDefaultResultNotice(ResultNotice notice, void* data);
  // Called once for each formula the manager keeps, before it is shared;
  // the optimizing manager gives it its evaluation plan.
  virtual void prepareFormula(xlsFormula* formula) { (void)formula; }

  // External links: one entry per referenced workbook (by workbook, or by
  // kind and name), each knowing the workbooks that use it, and the sheet
  // spans of 3-D references through them. Entries live until the manager
  // goes; a span is shared by every reference to the same sheets.
  xlsSupBook* findOrCreateLink(xlsBook* book, int32_t kind, const std::string& name, xlsBook* user);
  xlsSheetRange* findOrCreateSheetSpan(xlsSupBook* link, int16_t firstSheet, int16_t lastSheet);
  xlsSheetRange* findOrCreateBookSpan(xlsBook* book, int16_t firstSheet, int16_t lastSheet,
                                      xlsBook* user);
  int32_t getLinkCount() const { return static_cast<int32_t>(links_.size()); }
  xlsSupBook* getLink(int32_t i) const;
  int32_t getSheetSpanCount() const { return static_cast<int32_t>(spans_.size()); }
  xlsSheetRange* getSheetSpan(int32_t i) const;
  // The spans through links to the workbook follow a moved sheet.
  void moveSheetSpans(xlsBook* book, int32_t from, int32_t to);
  // Told of each link and span that a sheet deletion cuts.
  class LinkListener {
   public:
    virtual ~LinkListener() = default;
    virtual void spanCut(xlsSupBook* link, xlsSheetRange* span) = 0;
  };
  // Spans through links to the workbook that overlap the deleted sheets
  // first..last without containing them lose the deleted part; one inside
  // the block names no sheet any more (65535). Only for a negative mode
  // (the deletion itself, not its preview).
  void deleteSheetSpans(xlsBook* book, int32_t first, int32_t last, int32_t mode,
                        LinkListener* listener);
  // A relinked workbook's sheets were renumbered: newIndexOfOld gives each
  // old sheet's new number (-1 gone); the spans through the link follow.
  void renumberSheetSpans(const xlsSupBook* link, const std::vector<int32_t>& newIndexOfOld);
  void setLinksDirty() { linksDirty_ = true; }
  bool areLinksDirty() const { return linksDirty_; }
  // Rebuilds the links when they are dirty: users that left the set are
  // dropped, links bound again by name, calculation groups made anew (a
  // workbook and the open workbooks its links reach recalculate together)
  // and the spans of unbound links kept inside their sheet names.
  void validateLinks(const xlsBookSet* set) {
    if (linksDirty_) rebuildLinks(set);
  }
  void rebuildLinks(const xlsBookSet* set);
  // The workbooks that recalculate with this one (itself at least).
  std::vector<xlsBook*> getCalcGroup(xlsBook* book) const;
  // The group object of a workbook that links made (null while it is alone).
  const xlsCalcGroup* findCalcGroup(const xlsBook* book) const;

  // A check the long passes make every kTimeCheckCells cells (the host's
  // time slice): it may raise the engine's recovery exception to interrupt
  // the pass, which then resumes at the interrupted cell the next time the
  // workbook is computed, unless it changed in between.
  static constexpr int32_t kTimeCheckCells = 64;
  static constexpr size_t kAheadCells = 32;
  static void setTimeCheck(void (*check)());

  // What the last recalculation did (for hosts and tests).
  bool wasCircular() const { return circular_; }
  int32_t getLastEvaluatedCount() const { return lastEvaluated_; }
  int32_t getLastPassCount() const { return lastPasses_; }

 private:
  struct CellKey {
    int32_t sheet, row, col;
    bool operator==(const CellKey& o) const {
      return sheet == o.sheet && row == o.row && col == o.col;
    }
  };
  struct CellKeyHash {
    size_t operator()(const CellKey& k) const {
      return (static_cast<size_t>(static_cast<uint32_t>(k.sheet)) * 0x9E3779B1u) ^
             (static_cast<size_t>(static_cast<uint32_t>(k.row)) << 14) ^
             static_cast<size_t>(static_cast<uint32_t>(k.col));
    }
  };
  using CellSet = std::unordered_set<CellKey, CellKeyHash>;
  // The calculation state of a workbook (a group of one book).
  struct Group {
    bool dirty = false;
    bool full = false;  // every formula cell, not only those reading a changed cell
    bool stale = true;  // the graph is built again before the next pass
    // Cells changed since the last pass: their readers are computed, and
    // they themselves when they hold a formula.
    CellSet changed;
    // A pass that was interrupted: its order and the entry it resumes at
    // (a change in between makes the cells it had not reached changed ones).
    std::vector<xlsRecalcEntry> pendingChain;
    size_t cursor = 0;
    xlsDependencyGraph graph;
    // The cells the interrupted pass had not reached become changed ones.
    void unreachedToChanged() {
      for (size_t i = cursor; i < pendingChain.size(); ++i)
        changed.insert(CellKey{pendingChain[i].sheet, pendingChain[i].row, pendingChain[i].col});
      pendingChain.clear();
      cursor = 0;
    }
  };
  // A formula cell an adjustment moved or changed, where it stands now.
  struct ShiftedCell {
    int32_t sheet, row, col;
    bool moved;
  };
  // Lines of a sheet were inserted or deleted and the formulas adjusted:
  // the graph drops the nodes of the deleted lines and of the cells
  // touched, takes them anew where they stand, and the cells that read
  // other cells than before (or tell places that moved) are the group's
  // changes, with the changes already waiting moved with their cells.
  void followShift(xlsBook* book, Group& g, const class xlsReferenceAdjuster& adjuster, bool deleting,
                   bool namesChanged, std::vector<ShiftedCell>* touched);
  bool resumeChain(xlsBook* book, Group& g);
  static void forgetChanges(Group* g);
  // The order of the cells the group's changes reach (its graph brought up to date).
  bool orderChanges(xlsBook* book, Group& g);
  bool evaluateEntry(xlsBook* book, const xlsRecalcEntry& e, double* change);
  void notifyCircular();
  void recalcCircularOnce(xlsBook* book);
  // Maps the sheet span of every qualified token of the book's formulas; the
  // map answers false for a span that no longer exists.
  // newIndexOfOld gives each sheet's new number (-1: deleted) for the graph,
  // which follows the sheets when it stands.
  void remapSheets(xlsBook* book, const std::function<bool(int32_t*, int32_t*)>& map,
                   const std::vector<int32_t>& newIndexOfOld);
  // The group of a workbook whose graph stands and can follow an edit in
  // place (null: the workbook is computed as a whole instead).
  Group* usableGroup(xlsBook* book);

  // Marks the links (and their spans) the formula's tokens reach by
  // workbook name, and the spans into the user's own sheets.
  void markLinksOf(const xlsFormula& formula, xlsBook* user);
  void markSpan(xlsSheetRange* span);
  // The formulas the conditional formats of the workbook's sheets borrow.
  static void markCondFormatFormulas(const xlsBook* book,
                                     std::unordered_set<const xlsFormula*>* used);

  // Adjusts a formula no one else holds in its own tokens, its evaluation
  // plan kept up; true when it changed.
  bool adjustInPlace(class xlsReferenceAdjuster& adjuster, xlsFormula* formula, xlsBook* book,
                     int32_t sheet, int32_t row, int32_t col, bool moved);

  const xlsFormula* intern(std::unique_ptr<xlsFormula> formula);
  void linkExternalSheets(const xlsFormula& formula, xlsBook* user);
  bool adjustObjects(class xlsReferenceAdjuster& adjuster, xlsBook* book, AdjustListener* listener);

  // Files a formula under its hash at the end of the held formulas.
  void file(std::unique_ptr<xlsFormula> formula, size_t hash);
  std::vector<std::unique_ptr<xlsFormula>> formulas_;
  // The hash each held formula is filed under in index_ (its tokens may
  // change in place afterwards), and where each stands (see withdraw).
  std::vector<size_t> filedHashes_;
  std::unordered_map<const xlsFormula*, size_t> positions_;
  std::unordered_multimap<size_t, const xlsFormula*> index_;
  xlsFormulaParser parser_;
  std::unique_ptr<std::vector<std::string>> textStack_;
  std::unordered_map<const xlsBook*, Group> groups_;
  std::vector<xlsRecalcEntry> chain_;
  bool busy_ = false;
  bool circular_ = false;
  bool circularSent_ = false;
  int32_t lastEvaluated_ = 0;
  int32_t lastPasses_ = 0;
  // The matrix of the array formula computed last (see evaluateEntry).
  const xlsFormula* arrayFormula_ = nullptr;
  int32_t arraySheet_ = -1, arrayRow_ = -1, arrayCol_ = -1;
  xlsOperand arrayValue_;
  std::unordered_set<int64_t> arrayServed_;  // its places stored since
  xlsSheetCellSource::UsedAreas usedAreas_;  // of the pass running (see evaluateEntry)
  // The area totals of the pass running, shared while it computes each cell
  // once in order (not in a circle's passes).
  xlsRangeTotals rangeTotals_;
  bool sharingTotals_ = false;
  ResultNotice notice_ = nullptr;
  void* noticeData_ = nullptr;  // borrowed
  // Link entries, sheet spans and calculation groups (see findOrCreateLink).
  std::vector<std::unique_ptr<xlsSupBook>> links_;
  std::vector<std::unique_ptr<xlsSheetRange>> spans_;
  std::unordered_map<const xlsBook*, std::shared_ptr<xlsCalcGroup>> calcGroups_;
  // The workbooks of a group whose recalculation is waiting for the
  // workbooks they read (recalcGroup computes those first, once round a
  // circle of workbooks).
  std::unordered_set<const xlsBook*> readersWaiting_;
  bool linksDirty_ = false;
  // Links and spans kept by the last dropUnusedLinks; recalculate looks
  // again once as many more were made (at least kLinkSlack).
  static constexpr size_t kLinkSlack = 16;
  size_t linksKept_ = 0;

 public:
  // The BIFF codecs alive: each holds links of its tables, so the drop asks
  // them to mark those. A codec enters itself at construction and leaves at
  // destruction; the list outlives neither side (a codec may outlive its
  // manager and then finds the list gone).
  using CodecList = std::vector<class xlsBiffFormula*>;
  std::weak_ptr<CodecList> codecList() { return codecs_; }

 private:
  std::shared_ptr<CodecList> codecs_ = std::make_shared<CodecList>();
};
