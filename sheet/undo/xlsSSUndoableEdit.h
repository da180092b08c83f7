// The undo record a sheet command leaves behind: the command's flags word
// and action code with the values the command was given, and copies of
// what the command is about to change on each sheet of its group, taken
// before it runs (`capture`). Undo keeps the state the command left (the
// first time) and puts the copies back; redo puts the command's state back.
// Rows or columns inserted or deleted are undone by the opposite shift
// (which also carries the formulas of every sheet back), a deletion's
// cells then copied back. Undo and redo run through one routine with a
// direction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sheet/undo/xlsAbstractUndoableEdit.h"
#include "sheet/undo/xlsSheetBackup.h"
#include "sheet/ranges/xlsRange.h"

class xlsBook;
class xlsSheet;

// The record interface the history keeps.
class xlsUndoableEdit {
 public:
  virtual ~xlsUndoableEdit() = default;
  virtual const std::string& getName() const = 0;
  // Undo and redo answer whether anything changed.
  virtual bool undo() = 0;
  virtual bool redo() = 0;
  // The record will not be used again: it lets go of what it keeps.
  virtual void discard() = 0;
  virtual bool isAlive() const = 0;
};

class xlsSSUndoableEdit : public xlsAbstractUndoableEdit, public xlsUndoableEdit {
 public:
  // Flags bits of the kind word.
  static constexpr uint32_t kSelectedRanges = 0x400000;
  static constexpr uint32_t kActiveCellOnly = 0x200000;
  static constexpr uint32_t kWholeSheets = 0x40000;
  static constexpr uint32_t kWithObjects = 0x20000;
  static constexpr uint32_t kWithPageSettings = 0x10000;

  // The values a recorder passes after the kind and the command.
  struct Values {
    int32_t mode = 0;
    uint8_t flag = 0;
    std::string text1, text2;
    uint8_t bytes[3] = {0, 0, 0};
    int32_t area[5] = {0, 0, 0, 0, 0};
    uint8_t filterFlags[4] = {0, 0, 0, 0};  // a, b, c, d of a filter-column command
    int32_t filterValue = 0;
    uint8_t formatFlags[12] = {};
  };

  // What the record is to copy of the sheets of its group (the frame
  // fills it from the command, `capture` takes it).
  struct Scope {
    xlsBook* book = nullptr;
    std::vector<int32_t> sheets;          // workbook indexes of the group
    int32_t currentSheet = -1;            // the sheet on view
    std::vector<xlsRange> selection;      // the view's ranges
    int32_t activeRow = 0, activeCol = 0;  // the view's active cell
    int32_t activeRange = 0;              // the range holding it
  };

  // `controller` is the grid controller of the view the command ran on
  // (none in this engine: null).
  xlsSSUndoableEdit(void* controller, uint32_t kind, uint32_t command, const Values& values);
  ~xlsSSUndoableEdit() override;
  const char* getClassName() const override { return "xlsSSUndoableEdit"; }

  uint32_t getFlags() const { return m_nFlags; }
  uint32_t getAction() const { return m_nAction; }
  const Values& getValues() const { return m_values; }
  bool isUndone() const { return m_bUndone; }

  // Takes the copies the flags and the action code name: the information
  // lists for the size and visibility codes, the cells of the active cell's
  // rows (active-cell commands) or of the selected ranges' rows (selection
  // commands, with the merged areas and comments), whole sheets when asked;
  // `extraRows` widens the row band (a fill beyond the selection). Throws
  // std::bad_alloc when a copy cannot be made.
  void capture(const Scope& scope, int32_t extraRow1 = -1, int32_t extraRow2 = -1);
  // Rows or columns inserted (insert) or deleted over `range` in a shift
  // mode of xlsSheet: a deletion keeps the cells it removes first (whole
  // rows: the rows; anything else: the whole sheet), so does an insertion
  // of cells beside others (the whole sheet). Throws std::bad_alloc.
  void setStructure(const xlsRange& range, int32_t mode, bool insert);
  const xlsRange& getStructRange() const { return m_structRange; }
  // The cells kept (both directions).
  int64_t getKeptCells() const;
  bool hasWholeSheetBackups() const;
  const Scope& getScope() const { return m_scope; }
  // The selection the view is to show after the last undo (before the
  // command) or redo (after it).
  const std::vector<xlsRange>& selectionToShow() const {
    return m_bUndone ? m_scope.selection : m_selectionAfter;
  }
  int32_t activeRowToShow() const { return m_bUndone ? m_scope.activeRow : m_activeRowAfter; }
  int32_t activeColToShow() const { return m_bUndone ? m_scope.activeCol : m_activeColAfter; }
  // A step of the command's own that the sheet copies do not hold (the
  // autofilter's state and rows): run after the copies are put back, with
  // true for undo and false for redo.
  void setReplay(std::function<void(bool undoing)> replay) { m_replay = std::move(replay); }
  // A record that puts back more than cells (its replay runs with it).
  bool hasReplay() const { return static_cast<bool>(m_replay); }
  void setSelectionAfter(const std::vector<xlsRange>& ranges, int32_t row, int32_t col) {
    m_selectionAfter = ranges;
    m_activeRowAfter = row;
    m_activeColAfter = col;
    m_bSelectionAfter = true;
  }
  // The selection an undo shows, in place of the one the view had when
  // the record was made (a drag had moved it already).
  void setSelectionBefore(const std::vector<xlsRange>& ranges, int32_t row, int32_t col) {
    m_scope.selection = ranges;
    m_scope.activeRow = row;
    m_scope.activeCol = col;
  }
  // A redo shows a selection of its own (setSelectionAfter).
  bool hasSelectionAfter() const { return m_bSelectionAfter; }
  // The record concerns the workbook sheet `index`.
  bool concernsSheet(int32_t index) const;
  // Sheet `index` goes: its entries leave the record (false when that was
  // its only sheet: the record is then to go), later sheets move down.
  bool dropSheet(int32_t index);
  // Sheet indexes follow a move: `map[i]` is where sheet i went.
  void renumberSheets(const std::vector<int32_t>& map);

  const std::string& getName() const override { return m_name; }
  // Both answer whether anything of the workbook changed.
  bool undo() override { return run(true); }
  bool redo() override { return run(false); }
  void discard() override;
  void die() override { discard(); }
  bool isAlive() const override { return m_bAlive; }
  bool canUndo() const override { return m_bAlive && !m_bUndone; }
  bool canRedo() const override { return m_bAlive && m_bUndone; }

 private:
  bool run(bool undoing);
  xlsSheet* sheetAt(int32_t index) const;

  void* m_pController;
  uint32_t m_nFlags;
  uint32_t m_nAction;
  Values m_values;
  std::string m_name;
  bool m_bAlive = true;
  bool m_bUndone = false;
  Scope m_scope;
  std::vector<std::unique_ptr<xlsSheetBackup>> m_before;
  std::vector<std::unique_ptr<xlsSheetBackup>> m_after;  // taken at the first undo
  bool m_bAfterTaken = false;
  // Inserted or deleted rows or columns.
  bool m_bStructure = false;
  bool m_bInsert = false;
  int32_t m_nShiftMode = 0;
  xlsRange m_structRange;
  std::vector<xlsRange> m_selectionAfter;
  bool m_bSelectionAfter = false;
  int32_t m_activeRowAfter = 0, m_activeColAfter = 0;
  std::function<void(bool)> m_replay;
};
