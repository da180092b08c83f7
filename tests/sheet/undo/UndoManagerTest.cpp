// The sheet frame's undo history: its position, the redo branch a new
// edit forgets, the window the limit keeps around the position, the
// level it follows, and the removal of the edits of one sheet.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/undo/xlsSSUndoableEdit.h"
#include "sheet/undo/xlsSUndoManager.h"

namespace {

// An edit that notes what happened to it in a shared log.
class LoggedEdit : public xlsAbstractUndoableEdit {
 public:
  LoggedEdit(int id, std::vector<std::string>* log) : id_(id), log_(log) {}
  ~LoggedEdit() override { log_->push_back("gone " + std::to_string(id_)); }
  bool undo() override {
    if (!xlsAbstractUndoableEdit::undo()) return false;
    log_->push_back("undo " + std::to_string(id_));
    return true;
  }
  bool redo() override {
    if (!xlsAbstractUndoableEdit::redo()) return false;
    log_->push_back("redo " + std::to_string(id_));
    return true;
  }
  void die() override {
    log_->push_back("die " + std::to_string(id_));
    xlsAbstractUndoableEdit::die();
  }
  int id() const { return id_; }

 private:
  int id_;
  std::vector<std::string>* log_;
};

int IdAt(const xlsSUndoManager& m, int i) { return static_cast<const LoggedEdit*>(m.getAt(i))->id(); }

std::vector<int> Ids(const xlsSUndoManager& m) {
  std::vector<int> out;
  for (int i = 0; i < m.getCount(); ++i) out.push_back(IdAt(m, i));
  return out;
}

}  // namespace

TEST(UndoManagerTest, StepsMoveThePositionAndTheLevel) {
  std::vector<std::string> log;
  xlsSUndoManager m;
  EXPECT_EQ(m.getLimit(), 100);
  EXPECT_FALSE(m.undo());  // nothing to undo: the level stays
  EXPECT_EQ(m.getLevel(), 0);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(m.addEdit(new LoggedEdit(i, &log)));
  EXPECT_EQ(m.getNextIndex(), 3);
  EXPECT_TRUE(m.undo());
  EXPECT_TRUE(m.undo());
  EXPECT_EQ(m.getNextIndex(), 1);
  EXPECT_EQ(m.getLevel(), -2);
  EXPECT_TRUE(m.redo());
  EXPECT_EQ(m.getLevel(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"undo 3", "undo 2", "redo 2"}));
  // A new edit forgets the undone one (discarded, then destroyed).
  log.clear();
  ASSERT_TRUE(m.addEdit(new LoggedEdit(4, &log)));
  EXPECT_EQ(log, (std::vector<std::string>{"die 3", "gone 3"}));
  EXPECT_EQ(Ids(m), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(m.getNextIndex(), 3);
  EXPECT_FALSE(m.canRedo());
  EXPECT_EQ(m.getUndoPresentationName(), "");
  EXPECT_EQ(m.getRedoPresentationName(), "");
  // Undo and forget drops the step and the branch after it.
  m.undoAndDropRedo();
  EXPECT_EQ(Ids(m), (std::vector<int>{1, 2}));
  EXPECT_EQ(m.getNextIndex(), 2);
}

TEST(UndoManagerTest, TheLimitKeepsAWindowAroundThePosition) {
  struct Case {
    const char* what;
    int limit, added, undone, newLimit;
    std::vector<int> kept;
    int nextIndex;
  };
  const Case cases[] = {
      {"eleven edits under a limit of ten keep the last ten", 10, 11, 0, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10},
      {"an even limit in the middle keeps that many around the position", 10, 10, 5, 4, {4, 5, 6, 7}, 2},
      {"an odd limit in the middle keeps half on each side", 10, 10, 5, 3, {4, 5, 6}, 2},
      {"a smaller limit at the end keeps the newest", 50, 8, 0, 2, {7, 8}, 2},
      {"a limit above the count keeps everything", 10, 4, 1, 20, {1, 2, 3, 4}, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    xlsSUndoManager m;
    m.setLimit(c.limit);
    for (int i = 1; i <= c.added; ++i) m.addEdit(new LoggedEdit(i, &log));
    for (int i = 0; i < c.undone; ++i) m.undo();
    m.setLimit(c.newLimit);
    EXPECT_EQ(Ids(m), c.kept) << c.what;
    EXPECT_EQ(m.getNextIndex(), c.nextIndex) << c.what;
  }
}

TEST(UndoManagerTest, ALimitOfZeroOrLessIsUndoOff) {
  for (int limit : {0, -3}) {
    std::vector<std::string> log;
    xlsSUndoManager m;
    m.addEdit(new LoggedEdit(1, &log));
    m.addEdit(new LoggedEdit(2, &log));
    m.setLimit(limit);
    EXPECT_EQ(m.getCount(), 0) << limit;
    EXPECT_EQ(m.getNextIndex(), 0) << limit;
    // Nothing is kept afterwards either: the edit is destroyed at once.
    EXPECT_FALSE(m.addEdit(new LoggedEdit(3, &log))) << limit;
    EXPECT_EQ(m.getCount(), 0) << limit;
    EXPECT_EQ(log.back(), "gone 3") << limit;
  }
}

TEST(UndoManagerTest, RemovingTheEditsOfOneSheetMovesThePositionBelowThem) {
  std::vector<std::string> log;
  xlsSUndoManager m;
  for (int i = 1; i <= 4; ++i) m.addEdit(new LoggedEdit(i, &log));
  m.undo();  // 4 undone
  const int levelBefore = m.getLevel();
  EXPECT_EQ(m.removeIf([](xlsAbstractUndoableEdit* e) {
    const int id = static_cast<LoggedEdit*>(e)->id();
    return id == 2 || id == 4;
  }), 2);
  EXPECT_EQ(Ids(m), (std::vector<int>{1, 3}));
  // Only the done edit below the position moved it.
  EXPECT_EQ(m.getNextIndex(), 2);
  EXPECT_EQ(m.getLevel(), levelBefore - 1);
  EXPECT_TRUE(m.dropOldest());
  EXPECT_EQ(Ids(m), (std::vector<int>{3}));
  EXPECT_EQ(m.getNextIndex(), 1);
}

TEST(UndoManagerTest, SheetRecordsFollowDeletedAndMovedSheets) {
  xlsSSUndoableEdit::Scope scope;
  scope.sheets = {0, 2, 3};
  scope.currentSheet = 2;
  xlsSSUndoableEdit record(nullptr, 0x100000, 0, xlsSSUndoableEdit::Values());
  record.capture(scope);
  // A sheet of a group goes: the record stays, later sheets move down.
  EXPECT_TRUE(record.dropSheet(2));
  EXPECT_EQ(record.getScope().sheets, (std::vector<int32_t>{0, 2}));
  EXPECT_FALSE(record.concernsSheet(3));
  // A sheet the record never named only renumbers it.
  EXPECT_TRUE(record.dropSheet(1));
  EXPECT_EQ(record.getScope().sheets, (std::vector<int32_t>{0, 1}));
  record.renumberSheets({1, 0});
  EXPECT_EQ(record.getScope().sheets, (std::vector<int32_t>{1, 0}));
  xlsSSUndoableEdit single(nullptr, 0x100000, 0, xlsSSUndoableEdit::Values());
  scope.sheets = {4};
  single.capture(scope);
  EXPECT_FALSE(single.dropSheet(4));  // its only sheet: the record is to go
}
