// The undo record a sheet command leaves behind: the command's flags word
// and action code with the values the command was given. Undo and redo of
// a record run through one routine with a direction; the snapshots the
// action codes name are not taken by this engine yet, so a record restores
// nothing and only keeps its place in the history.
#pragma once

#include <cstdint>
#include <string>

#include "sheet/undo/xlsAbstractUndoableEdit.h"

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

  // `controller` is the grid controller of the view the command ran on
  // (none in this engine: null).
  xlsSSUndoableEdit(void* controller, uint32_t kind, uint32_t command, const Values& values);
  const char* getClassName() const override { return "xlsSSUndoableEdit"; }

  uint32_t getFlags() const { return m_nFlags; }
  uint32_t getAction() const { return m_nAction; }
  const Values& getValues() const { return m_values; }
  bool isUndone() const { return m_bUndone; }

  const std::string& getName() const override { return m_name; }
  // Both answer whether anything of the workbook changed: nothing, as the
  // record keeps no snapshot; the done state flips all the same.
  bool undo() override { return run(true); }
  bool redo() override { return run(false); }
  void discard() override;
  void die() override { discard(); }
  bool isAlive() const override { return m_bAlive; }

 private:
  // Undo (true) or redo: flips the done state of a live record; nothing of
  // the workbook changes (no snapshot was taken).
  bool run(bool undoing);

  void* m_pController;
  uint32_t m_nFlags;
  uint32_t m_nAction;
  Values m_values;
  std::string m_name;
  bool m_bAlive = true;
  bool m_bUndone = false;
};
