// The sheet input controller: typing, commit and cancel, reference insertion
// by the arrow keys, paste and clear, each changing the cells exactly as the
// direct model call does; the edit state, the view items and controller,
// and the undoable edit base with its compound.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SheetTestHelpers.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/undo/xlsAbstractUndoableEdit.h"
#include "sheet/window/CellEditState.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/window/xlsTouchItems.h"
#include "sheet/window/xlsViewItem.h"
#include "sheet/window/xlsWindow.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"

namespace {

// Rows and columns come out zero-based, so "C3" gives row 2, column 2, and a single cell has equal
// corners. The result of the parse is not examined, so callers must pass well-formed references.
xlsRange At(const std::string& a1) {
  xlsRangeRef r;
  readA1Reference(a1.data(), a1.size(), &r);
  return xlsRange(r.row1, r.col1, r.row2, r.col2);
}

// A cell as compared: its kind, value, format and formula text.
std::string Describe(xlsSheet* s, const std::string& a1) {
  // Only the top left cell of the reference is described.
  const xlsRange r = At(a1);
  const xlsCellRecord* c = s->getCell(r.row1, r.col1);
  // A cell that was never created reads "none", which keeps it distinct from a cell that exists
  // but shows nothing.
  if (c == nullptr) return "none";
  std::string out = std::to_string(c->getType()) + "/" + std::to_string(c->getFormatIndex()) + "/";
  out += SheetUtf8(xlsTextBuffer(s->getPlainTextString(r.row1, r.col1)));
  if (c->isFormula()) out += "/=" + static_cast<const xlsFormulaCell*>(c)->formula()->toText(r.row1, r.col1);
  return out;
}

// The sheet under test is changed through the window, view and controller. `twin` is a second
// workbook built the same way that receives the direct model calls, so equal Describe() texts mean
// both routes had the same effect.
class SheetControllerTest : public KrTestHeap {
 protected:
  void SetUp() override {
    // The base set-up comes first and its tear-down last, so every engine object is created and
    // destroyed between the two.
    KrTestHeap::SetUp();
    // The grid size is a global setting that other tests switch, so it is fixed here before the
    // workbooks are built.
    xlsSetLargeGrid(false);
    book = std::make_unique<xlsBook>(nullptr, false, false);
    book->reset(true);
    twin = std::make_unique<xlsBook>(nullptr, false, false);
    twin->reset(true);
    window = std::make_unique<xlsWnd>(1);
    view = std::make_unique<xlsSheetView>(book.get(), window->getContainer());
    window->getContainer()->attach(view.get());
    controller = std::make_unique<xlsSheetController>(view.get());
    sheet = view->getSheet();
  }
  void TearDown() override {
    // Released in reverse order of creation, since the controller was given the view, and the view
    // the book and the container. The resets are explicit because the members would otherwise
    // outlive KrTestHeap::TearDown().
    controller.reset();
    view.reset();
    window.reset();
    twin.reset();
    book.reset();
    KrTestHeap::TearDown();
  }
  void select(const std::string& a1) {
    const xlsRange r = At(a1);
    // The last two arguments put the active cell on the top left corner, which is where typing
    // then goes.
    view->getSelection()->select(r.row1, r.col1, r.row2, r.col2, r.row1, r.col1);
  }
  void type(const std::string& text) {
    // Each byte is sent as one character, so the text must be ASCII. The unsigned type keeps a
    // byte above 127 from turning negative.
    for (unsigned char c : text) window->getContainer()->onChar(c);
  }
  // Takes virtual key codes: 9 Tab, 13 Enter, 27 Escape, 37 left, 39 right, 40 down, 46 Delete.
  // Typed characters go to the container instead.
  void key(int32_t k, int32_t flags = 0) { window->onKeyDown(k, flags); }

  std::unique_ptr<xlsBook> book, twin;
  std::unique_ptr<xlsWnd> window;
  std::unique_ptr<xlsSheetView> view;
  std::unique_ptr<xlsSheetController> controller;
  // Borrowed from the view, and valid only while the book lives.
  xlsSheet* sheet = nullptr;
};

}  // namespace

TEST_F(SheetControllerTest, TypingAndCommittingEntersAsTheDirectCall) {
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(window->getContainer()->hasController());
  static const char* const kTexts[] = {"42", "12%", "1/31/2024", "text here", "=1+2", "'007", "=SUM(1,2"};
  int32_t row = 0;
  for (const char* text : kTexts) {
    // After the increment `row` is the one-based number of the cell being typed into, which is
    // also the zero-based index of the row below. For A1 it is 1, and the active row expected
    // after Enter is 1, that is A2.
    const std::string a1 = "A" + std::to_string(++row);
    select(a1);
    type(text);
    EXPECT_TRUE(controller->isEditing());
    key(13);
    EXPECT_FALSE(controller->isEditing());
    // Enter moves down.
    EXPECT_EQ(view->getSelection()->getActiveCell().row, row);
    // The twin gets the formula with its parenthesis closed, because committing "=SUM(1,2" is
    // expected to add the missing one.
    twin->getSheet(0)->enterText(row - 1, 0, SheetKr(std::string(text) == "=SUM(1,2" ? "=SUM(1,2)" : text));
    // Both books are recalculated before the comparison, since Describe() includes the value a
    // formula shows.
    book->recalculate(false);
    twin->recalculate(false);
    EXPECT_EQ(Describe(sheet, a1), Describe(twin->getSheet(0), a1)) << text;
  }
  // Escape cancels: nothing written.
  select("C1");
  type("gone");
  key(27);
  EXPECT_FALSE(controller->isEditing());
  // Row 0, column 2 is C1. Cancelling must not even leave an empty cell record behind.
  EXPECT_EQ(sheet->getCell(0, 2), nullptr);
  // Tab commits and moves along the row; a backspace edits the text.
  select("C2");
  type("abx");
  // Backspace arrives as character 8, not as a key code. It removes the x, so "abx" followed by
  // "c" gives "abc".
  window->getContainer()->onChar(8);
  type("c");
  key(9);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(sheet->getPlainTextString(1, 2))), "abc");
  EXPECT_EQ(view->getSelection()->getActiveCell().col, 3);
}

TEST_F(SheetControllerTest, ArrowsInsertReferencesWhileAFormulaIsTyped) {
  select("C3");
  type("=");
  key(40);  // down: C4
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=C4");
  key(40);  // the same reference moves on: C5
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=C5");
  type("+");
  // The operator finished the first reference, so the arrow starts again from the edited cell C3
  // and gives B3. Going on from C5 would have given B5.
  key(37);  // left of the edited cell: B3
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=C5+B3");
  key(13);
  // Cutting at the last slash leaves just the formula part, whatever the cell's kind and format.
  // This works because the formula has no division in it.
  EXPECT_EQ(Describe(sheet, "C3").substr(Describe(sheet, "C3").rfind('/')), "/=C5+B3");
  // A merged area is taken whole; after a closing parenthesis an arrow commits.
  sheet->addMergedRanges(At("E1:F2"));
  sheet->rebuildMergedCells();
  select("D1");
  type("=(");
  key(39);
  // The step right from D1 lands in the merged area E1:F2, which is written as its top left cell.
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=(E1");
  type(")");
  key(39);
  EXPECT_FALSE(controller->isEditing());
  EXPECT_NE(sheet->getCell(0, 3), nullptr);
  // The rules of a tap while a formula is edited.
  select("A10");
  type("=A1+");
  EXPECT_TRUE(controller->mayInsertReference(true));
  controller->insertReference(At("B2:C3"));
  // The text ended in an operator, so the range is added behind it. The next call replaces that
  // range instead of adding a second one.
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=A1+B2:C3");
  // Column index 4 from row 0 to the last row of the grid is a full column, so it is written E:E
  // and not as two corner cells.
  controller->insertReference(xlsRange(0, 4, xlsLastRow(), 4));
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(controller->editor()->getText())), "=A1+E:E");
  EXPECT_FALSE(controller->mayInsertReference(true));  // ends in a reference
  controller->cancelEdit();
}

TEST_F(SheetControllerTest, PasteAndClearChangeCellsAsTheDirectCalls) {
  // Both sheets start with the same cells, otherwise the later comparisons would say nothing about
  // the paste.
  for (xlsSheet* s : {sheet, twin->getSheet(0)}) {
    s->enterText(0, 0, SheetKr("5"));
    s->enterText(1, 1, SheetKr("x"));
    // A1 gets a format index of its own, so a paste of formats has something to carry to E5, where
    // a text already stands.
    s->getCell(0, 0)->setFormatIndex(17);
    s->enterText(4, 4, SheetKr("keep"));
  }
  // The pending block's formats onto the selection.
  controller->setPendingSource(sheet, At("A1:B2"));
  select("E5");
  // One selected cell is enough as a destination: the 2 by 2 source spreads from E5 to F6. The
  // pending source is used up by the paste.
  EXPECT_EQ(controller->pastePending(false), 1);
  EXPECT_FALSE(controller->hasPendingSource());
  xlsRange d = At("E5");
  twin->getSheet(0)->pasteBlock(&d, twin->getSheet(0), At("A1:B2"), nullptr, 0, false, false,
                                xlsSheet::kPasteFormats, false);
  // E6 corresponds to A2, which was never entered, so the comparison also covers an empty source
  // cell.
  for (const char* a1 : {"E5", "F6", "E6"}) EXPECT_EQ(Describe(sheet, a1), Describe(twin->getSheet(0), a1)) << a1;
  // A second paste has nothing pending; two ranges refuse one.
  EXPECT_EQ(controller->pastePending(false), 0);
  controller->setPendingSource(sheet, At("A1"));
  view->getSelection()->addRange(9, 9, 9, 9);
  EXPECT_EQ(controller->pastePending(false), 0);
  // A refused paste drops the pending source as well.
  EXPECT_FALSE(controller->hasPendingSource());
  // An overlapping destination pastes nothing.
  controller->setPendingSource(sheet, At("A1:B2"));
  select("B2");
  // Pasted at B2 the block would cover B2:C3, which shares B2 with its source A1:B2.
  EXPECT_EQ(controller->pastePending(false), 0);
  // Delete clears the contents of the selection.
  select("A1:B2");
  key(46);
  twin->getSheet(0)->clearBlock(0, 0, 1, 1, false, 1, xlsSheet::kClearContents, false, true);
  for (const char* a1 : {"A1", "B2"}) EXPECT_EQ(Describe(sheet, a1), Describe(twin->getSheet(0), a1)) << a1;
  EXPECT_EQ(controller->clearSelection(4, 0), 0);  // no such mode
  EXPECT_EQ(controller->clearSelection(xlsSheet::kClearAll, 0), 1);
  // Clearing everything removes the cell record itself.
  EXPECT_EQ(sheet->getCell(0, 0), nullptr);
  // The value of a cell into the selection.
  sheet->enterText(0, 0, SheetKr("7"));
  select("A1:C2");
  EXPECT_EQ(controller->fillSelection(0, 0), 1);
  // The first two characters of the description, a one-digit kind and a slash, are kept and the
  // rest is replaced. C2 must therefore match A1 in kind, with format index 15 and the value 7.
  EXPECT_EQ(Describe(sheet, "C2"), Describe(sheet, "A1").replace(2, std::string::npos, "15/7"));
}

TEST_F(SheetControllerTest, SmallServicesOfTheController) {
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(xlsSheetController::makeUrl(SheetKr("example.com")))), "http://example.com");
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(xlsSheetController::makeUrl(SheetKr("rtsp://a/b")))), "rtsp://a/b");
  EXPECT_TRUE(xlsSheetController::sheetNeedsQuotes(SheetKr("My Sheet")));
  EXPECT_TRUE(xlsSheetController::sheetNeedsQuotes(SheetKr("a-b")));
  EXPECT_FALSE(xlsSheetController::sheetNeedsQuotes(SheetKr("Sheet2")));
  EXPECT_TRUE(controller->isKindOf(55));
  EXPECT_TRUE(controller->isKindOf(57));
  EXPECT_TRUE(controller->isKindOf(41));
  EXPECT_TRUE(controller->isKindOf(47));
  // An xlsViewItem answers to 45, as a later test checks, but the controller does not.
  EXPECT_FALSE(controller->isKindOf(45));
  EXPECT_STREQ(controller->getClassName(), "xlsObj");
  // The version message instead of a commit.
  for (int32_t q = 0; q < 3; ++q) window->getContainer()->setState(q, true);
  // All three states are on at this point. Enter then gives one message and leaves A1 without a
  // cell.
  select("A1");
  type("diiYcpyumw()");
  key(13);
  EXPECT_EQ(window->getContainer()->messageCount(), 1);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(window->getContainer()->lastMessage())), "KSheet for WinCE");
  EXPECT_EQ(sheet->getCell(0, 0), nullptr);
  // Locked active cell of a protected sheet: no edit starts.
  for (int32_t q = 0; q < 3; ++q) window->getContainer()->setState(q, false);
  sheet->enterText(0, 0, SheetKr("1"));
  // A1 was given no format of its own, so its default format counts as locked once the sheet is
  // protected.
  sheet->setProtected(true);
  view->selectSheetTabs(0);
  EXPECT_FALSE(controller->beginEdit(0, 0, 0, 'x', nullptr));
}

TEST_F(SheetControllerTest, EditStateQueriesAnswerOnlyWhileEditing) {
  CellEditState state(nullptr);
  xlsTextEditor editor;
  editor.setText(SheetKr("=SUM(A1"), 0);
  state.editor = &editor;
  // The text is a formula, but the answer stays false until the editing flag is set.
  EXPECT_FALSE(state.isFormulaText());  // not editing
  state.editing = 1;
  struct Case {
    const char* text;
    bool formula, endsWithOperator;
  };
  // An opening parenthesis counts as an operator and a trailing space is skipped, as in "=A1+ ". A
  // leading space makes the text no formula. The last case ends in a single character of three
  // UTF-8 bytes.
  static const Case kCases[] = {{"=SUM(", true, true},  {"=A1", true, false}, {"=A1+ ", true, true},
                                {"==1", true, false},   {" =1", false, false}, {"", false, false},
                                {"=A1\xE2\x82\xAC", true, false}};
  for (const Case& c : kCases) {
    editor.setText(SheetKr(c.text), 0);
    EXPECT_EQ(state.isFormulaText(), c.formula) << c.text;
    EXPECT_EQ(state.endsWithOperator(), c.endsWithOperator) << c.text;
  }
  editor.setText(SheetKr("abc"), 0);
  editor.setSelection(1, 2);
  state.captureFromEditor();
  xlsTextEditor other;
  // The state carries both text and selection over to an editor it was never attached to.
  state.restoreToEditor(&other);
  EXPECT_EQ(SheetUtf8(xlsTextBuffer(other.getText())), "abc");
  EXPECT_EQ(other.getSelectionStart(), 1);
  EXPECT_EQ(other.getSelectionEnd(), 2);
  EXPECT_FALSE(state.isCompletable());
}

TEST_F(SheetControllerTest, ViewItemsKindsListenersAndEnabledNotices) {
  // Static, because the hook is a lambda without captures and can reach only such variables.
  static int32_t notices = 0, last = 0;
  xlsSetControllerNoticeHook([](int32_t code, int32_t value) {
    if (code == kControllerCoreNotify) ++notices, last = value;
  });
  xlsViewController plain(nullptr);
  // This name hides the fixture's controller, so the rest of the test drives a plain one without a
  // view.
  xlsViewController& controller = plain;
  EXPECT_TRUE(controller.isKindOf(41));
  EXPECT_EQ(controller.getCurrentItem(), controller.getRootItem());
  EXPECT_EQ(controller.getRootItem()->getKind(), 0);
  controller.setEnabled(true);
  controller.setEnabled(true);
  // The second call changes nothing and sends no notice. Turning on reports 6, turning off 5.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(last, 6);
  controller.setEnabled(false);
  EXPECT_EQ(last, 5);
  // The hook is global, so it is removed before other code can trigger it.
  xlsSetControllerNoticeHook(nullptr);
  struct Answer : xlsViewListener2 {
    bool yes;
    int32_t told = 0;
    explicit Answer(bool y) : yes(y) {}
    bool onAsk(int32_t) override { return yes; }
    void onTell(int32_t, const KrString&, int32_t, int32_t) override { ++told; }
  } no(false), yes(true);
  controller.addListenerA(&no);
  EXPECT_FALSE(controller.anyListenerA(1));
  controller.addListenerA(&yes);
  EXPECT_TRUE(controller.anyListenerA(1));
  controller.addListenerB(&yes);
  controller.notifyB(1, KrString("t"), 2, 3);
  // The two listener lists are separate: `yes` is in both and is still told once.
  EXPECT_EQ(yes.told, 1);
  xlsViewItem item(&controller, 7, 1);
  EXPECT_TRUE(item.isKindOf(45));
  EXPECT_TRUE(item.isKindOf(47));
  EXPECT_EQ(item.getFlagA(), 1);
  EXPECT_EQ(item.getFlagB(), 1);
  HeaderTextItem header(&controller);
  ColumnWidthItem width(&controller);
  EXPECT_TRUE(header.isKindOf(39));
  EXPECT_EQ(header.getKind(), 14);
  EXPECT_TRUE(width.isKindOf(137));
  EXPECT_FALSE(width.isKindOf(45));
  EXPECT_EQ(width.getKind(), 11);
  // Without a laid-out view they claim no point.
  EXPECT_FALSE(header.hitTest(1, 1));
  EXPECT_FALSE(width.hitTest(1, 1));
}

TEST_F(SheetControllerTest, UndoableEditsAndCompounds) {
  xlsAbstractUndoableEdit edit;
  EXPECT_TRUE(edit.canUndo());
  EXPECT_TRUE(edit.undo());
  EXPECT_FALSE(edit.canUndo());
  EXPECT_TRUE(edit.canRedo());
  EXPECT_TRUE(edit.redo());
  // Undo and redo swap the two answers back and forth, and die() ends both for good.
  edit.die();
  EXPECT_FALSE(edit.canUndo());
  EXPECT_FALSE(edit.canRedo());
  EXPECT_TRUE(edit.isKindOf("xlsAbstractUndoableEdit"));
  // Undo in reverse, redo in order.
  static std::vector<std::string> order;
  // A local struct cannot use automatic variables of the enclosing function, which is why `order`
  // is static.
  struct Named : xlsAbstractUndoableEdit {
    std::string name;
    explicit Named(std::string n) : name(std::move(n)) {}
    bool undo() override {
      order.push_back("u" + name);
      // The base call switches the edit from undoable to redoable. Without it the edit's state
      // would not follow.
      return xlsAbstractUndoableEdit::undo();
    }
    bool redo() override {
      order.push_back("r" + name);
      return xlsAbstractUndoableEdit::redo();
    }
    std::string getPresentationName() const override { return name; }
  };
  xlsCompoundEdit compound;
  EXPECT_EQ(compound.getPresentationName(), "");
  // The edits are handed over to the compound, and the test keeps no pointer to them.
  for (const char* n : {"A", "B", "C"}) EXPECT_TRUE(compound.addEdit(new Named(n)));
  EXPECT_FALSE(compound.canUndo());  // still in progress
  compound.end();
  // Nothing can be added after end(). Passing null leaves no edit to free when it is refused.
  EXPECT_FALSE(compound.addEdit(nullptr));
  EXPECT_TRUE(compound.undo());
  EXPECT_TRUE(compound.redo());
  EXPECT_EQ(order, (std::vector<std::string>{"uC", "uB", "uA", "rA", "rB", "rC"}));
  // A compound takes the name of its last edit, and an empty one has an empty name.
  EXPECT_EQ(compound.getPresentationName(), "C");
  EXPECT_TRUE(compound.isSignificant());
  compound.die();
  EXPECT_EQ(compound.getEditCount(), 0);
}

namespace {

// A one-pixel PNG file's bytes, in the engine heap as the picture list takes them.
uint32_t AddPicture(xlsBook* book) {
  static const uint8_t kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
      0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00,
      0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
      0x42, 0x60, 0x82};
  // The list gets a heap copy that is not freed here, so the static array remains usable for
  // further calls.
  auto* bytes = static_cast<uint8_t*>(KrMalloc(sizeof kPng));
  std::memcpy(bytes, kPng, sizeof kPng);
  return book->getPictures()->addPictureBytes(bytes, sizeof kPng);
}

// The file bytes the entry `id` of a workbook's picture list holds.
std::vector<uint8_t> PictureBytes(xlsBook* book, uint32_t id) {
  // A missing list, an unknown id or an entry without an image all give an empty vector, so a
  // wrong id fails the comparison instead of crashing the test.
  PictureCacheEntry* e = book->peekPictures() != nullptr ? book->peekPictures()->find(id) : nullptr;
  uint32_t size = 0;
  const uint8_t* b = e != nullptr && e->m_pImage != nullptr ? e->m_pImage->sourceData(&size, 1) : nullptr;
  return b != nullptr ? std::vector<uint8_t>(b, b + size) : std::vector<uint8_t>();
}

}  // namespace

// A copied picture shows a picture of its own workbook's list: always when
// it goes to another workbook, and with the picture-copy flag within one.
TEST_F(SheetControllerTest, CopiedPicturesTakeEntriesOfTheirOwnWorkbook) {
  const uint32_t id = AddPicture(book.get());
  ASSERT_NE(id, 0u);
  const std::vector<uint8_t> bytes = PictureBytes(book.get(), id);
  ASSERT_FALSE(bytes.empty());
  xlsSheetObj* picture = xlsCreateSheetObjForShape(1, sheet, true);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->shape(), nullptr);
  picture->pictureFlag = 1;
  picture->pictureId = id;
  // The picture id is held by the object and by its shape's picture format, and the fill below
  // holds it a third time. A copy has to keep all of them in step.
  picture->shape()->picture()->m_nPictureId = id;
  picture->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(picture));
  // A picture fill takes its own entry too.
  picture->shape()->m_fill.reset(kFillPicture);
  picture->shape()->m_fill.picture()->m_nPictureId = id;

  // To another workbook: the copy's ids name entries of that workbook's list.
  twin->addSheet(twin->getCount());
  xlsSheet* other = twin->getSheet(0);
  ASSERT_NE(other, nullptr);
  xlsSheetObj* across = controller->copyObject(other, true, picture, true, 0, 0);
  ASSERT_NE(across, nullptr);
  // Ids belong to one workbook's list and may coincide by chance between two, so the bytes are
  // compared instead.
  EXPECT_EQ(PictureBytes(twin.get(), across->pictureId), bytes);
  EXPECT_EQ(across->shape()->picture()->m_nPictureId, across->pictureId);
  EXPECT_EQ(across->shape()->m_fill.m_pPicture->m_nPictureId, across->pictureId);
  EXPECT_EQ(picture->pictureId, id);  // the original keeps its own

  // Within the workbook the copy shares the picture unless the flag asks otherwise.
  xlsSheetObj* shared = controller->copyObject(sheet, true, picture, false, 10, 10);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->pictureId, id);
  controller->setPictureCopy(true);
  xlsSheetObj* own = controller->copyObject(sheet, true, picture, false, 20, 20);
  ASSERT_NE(own, nullptr);
  // With the flag on, the same list gains a second entry with equal bytes under a new id.
  EXPECT_NE(own->pictureId, id);
  EXPECT_EQ(PictureBytes(book.get(), own->pictureId), bytes);
  EXPECT_EQ(own->shape()->m_fill.m_pPicture->m_nPictureId, own->pictureId);
  // An object without a picture is copied as it is.
  xlsSheetObj* box = xlsCreateSheetObjForShape(1, sheet, false);
  ASSERT_NE(box, nullptr);
  box->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(box));
  const int32_t entries = static_cast<int32_t>(book->getPictures()->count());
  ASSERT_NE(controller->copyObject(sheet, true, box, true, 0, 0), nullptr);
  // The picture-copy flag is still on here, so an unchanged count shows that an object without a
  // picture adds no entry.
  EXPECT_EQ(static_cast<int32_t>(book->getPictures()->count()), entries);
}
