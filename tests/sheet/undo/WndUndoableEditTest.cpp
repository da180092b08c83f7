// The history's entry for a sheet record: the record acts first on undo and
// redo, then the entry's done state flips without asking the record; the
// record is destroyed exactly once whether the entry dies first or not; the
// name is the record's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsWndUndoableEdit.h"

namespace {

struct Log {
  std::vector<std::string> calls;
  int32_t destroyed = 0;
};

class ProbeRecord : public xlsUndoableEdit {
 public:
  ProbeRecord(Log* log, bool answer) : log_(log), answer_(answer) {}
  ~ProbeRecord() override { ++log_->destroyed; }
  const std::string& getName() const override { return name_; }
  bool undo() override {
    log_->calls.push_back("undo");
    return answer_;
  }
  bool redo() override {
    log_->calls.push_back("redo");
    return answer_;
  }
  void discard() override { log_->calls.push_back("discard"); }
  bool isAlive() const override { return true; }

 private:
  Log* log_;
  bool answer_;
  std::string name_ = "Typing";
};

}  // namespace

TEST(WndUndoableEdit, TheRecordActsFirstAndTheEntryKeepsItsOwnState) {
  for (bool recordAnswers : {true, false}) {
    Log log;
    {
      xlsWndUndoableEdit entry(new ProbeRecord(&log, recordAnswers));
      EXPECT_STREQ(entry.getClassName(), "xlsWndUndoableEdit");
      EXPECT_EQ(entry.getPresentationName(), "Typing");
      EXPECT_TRUE(entry.canUndo());
      // The entry's answers are its own, whatever the record says.
      EXPECT_TRUE(entry.undo());
      EXPECT_FALSE(entry.canUndo());
      EXPECT_TRUE(entry.canRedo());
      EXPECT_FALSE(entry.undo());  // already undone: the record is still asked
      EXPECT_TRUE(entry.redo());
      EXPECT_TRUE(entry.canUndo());
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"undo", "undo", "redo"})) << recordAnswers;
    EXPECT_EQ(log.destroyed, 1);
  }
}

TEST(WndUndoableEdit, TheRecordIsDestroyedOnceWhetherTheEntryDiesFirstOrNot) {
  Log log;
  {
    xlsWndUndoableEdit entry(new ProbeRecord(&log, true));
    entry.die();
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(entry.record(), nullptr);
    EXPECT_FALSE(entry.canUndo());
    EXPECT_EQ(entry.getPresentationName(), "");
    // Undo and redo after death touch no record.
    entry.undo();
    entry.redo();
    entry.die();
  }
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"discard"}));
  xlsWndUndoableEdit empty(nullptr);
  EXPECT_TRUE(empty.undo());
  EXPECT_EQ(xlsWndUndoableEdit::sheetRecordOf(&empty), nullptr);
}

TEST(WndUndoableEdit, TheSheetRecordOfAnEntry) {
  auto* record = new xlsSSUndoableEdit(nullptr, 0x500003, 1012, xlsSSUndoableEdit::Values());
  xlsWndUndoableEdit entry(record);
  EXPECT_EQ(xlsWndUndoableEdit::sheetRecordOf(&entry), record);
  EXPECT_EQ(entry.getPresentationName(), record->getName());
  xlsSSUndoableEdit bare(nullptr, 0x500003, 1012, xlsSSUndoableEdit::Values());
  EXPECT_EQ(xlsWndUndoableEdit::sheetRecordOf(&bare), &bare);
  xlsCompoundEdit compound;
  EXPECT_EQ(xlsWndUndoableEdit::sheetRecordOf(&compound), nullptr);
  EXPECT_EQ(xlsWndUndoableEdit::sheetRecordOf(nullptr), nullptr);
}
