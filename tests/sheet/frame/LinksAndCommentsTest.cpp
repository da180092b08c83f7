// The host's hyperlink and comment commands on the active cell: kinds by
// address, places in the workbook, the texts cut on characters, telephone
// numbers without a link, and comments set, cut and deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

std::vector<uint8_t> LinkRequest(const std::string& text, const std::string& address) {
  std::vector<uint8_t> r(xlsFrame::kHyperlinkRequestSize, 0);
  r[0] = 0x31, r[1] = 0x03;
  std::memcpy(&r[2], text.data(), std::min<size_t>(text.size(), xlsFrame::kHostLinkTextSize - 1));
  std::memcpy(&r[2 + xlsFrame::kHostLinkTextSize], address.data(),
              std::min<size_t>(address.size(), xlsFrame::kHostLinkTextSize - 1));
  return r;
}

std::vector<uint8_t> CommentRequest(const std::string& text) {
  std::vector<uint8_t> r(xlsFrame::kCommentRequestSize + 20, 0);
  r[0] = 0x20, r[1] = 0x03;
  const size_t n = std::min<size_t>(text.size(), r.size() - 5);
  r[2] = static_cast<uint8_t>(n), r[3] = static_cast<uint8_t>(n >> 8);
  std::memcpy(&r[4], text.data(), n);
  return r;
}

class LinksAndCommentsTest : public OpenedWorkbookTest {
 protected:
  xlsFrame* open() {
    XlsxFixture f;
    f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
    f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>010-1234-5678</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t>tel:(02)555--0101</t></is></c>"
                "<c r=\"C1\" t=\"inlineStr\"><is><t>plain words</t></is></c></row></sheetData>",
                "<sheetData/>"};
    frame_ = openPath(write(f, "links"), false);
    return frame_;
  }
  void select(int32_t row, int32_t col) { ASSERT_TRUE(frame_->getDocWindow()->selectRange(row, col, row, col)); }
  struct Info {
    int32_t found, kind;
    std::string text, address;
  };
  Info info() {
    std::vector<char> text(xlsFrame::kHostLinkTextSize, 'x'), address(xlsFrame::kHostLinkTextSize, 'x');
    Info i;
    i.found = frame_->getHyperLinkInfo(&i.kind, text.data(), address.data());
    i.text = text.data(), i.address = address.data();
    return i;
  }
  xlsFrame* frame_ = nullptr;
};

// Each address keeps its text and gets its kind; a cell reference of the
// workbook is a place in it; the address stands as the text when none is
// given, and the link's cell reads it back.
TEST_F(LinksAndCommentsTest, HyperlinksTakeTheirKindAndReadBack) {
  ASSERT_NE(open(), nullptr);
  struct Case {
    const char *text, *address;
    int32_t kind;
    const char *shown, *back;
  } const kCases[] = {
      {"Site", "http://example.com/a?b=c", 3, "Site", "http://example.com/a?b=c"},
      {"", "mailto:someone@example.com", 15, "mailto:someone@example.com", "mailto:someone@example.com"},
      {"Call", "tel:+82-2-555-0101", 31, "Call", "tel:+82-2-555-0101"},
      {"Doc", "file:///home/user/a b.xlsx", 7, "Doc", "file:///home/user/a b.xlsx"},
      {"Run", "javascript:alert(1)", 1, "Run", "javascript:alert(1)"},
      {"There", "Two!B3", 32, "There", "Two!B3"},
      {"Here", "#One!$A$1:$B$2", 32, "Here", "One!$A$1:$B$2"},
      {"Bad sheet", "Nine!B3", 1, "Bad sheet", "Nine!B3"},
  };
  for (const Case& c : kCases) {
    select(4, 1);
    ASSERT_EQ(frame_->insertHyperlink(LinkRequest(c.text, c.address).data(), xlsFrame::kHyperlinkRequestSize), 1)
        << c.address;
    const Info i = info();
    EXPECT_EQ(i.found, 1) << c.address;
    EXPECT_EQ(i.kind, c.kind) << c.address;
    EXPECT_EQ(i.text, c.shown) << c.address;
    EXPECT_EQ(i.address, c.back) << c.address;
  }
  // One link on the cell: each insertion replaced the one before.
  EXPECT_EQ(frame_->getActiveSheet()->peekHyperlinks()->count(), 1);
  // Without an address the link goes; the text stays.
  ASSERT_EQ(frame_->insertHyperlink(LinkRequest("", "").data(), xlsFrame::kHyperlinkRequestSize), 1);
  EXPECT_EQ(info().found, 0);
  EXPECT_EQ(frame_->getActiveSheet()->peekHyperlinks()->count(), 0);
  EXPECT_EQ(frame_->insertHyperlink(nullptr, 0), 0);
  frame_->getActiveSheet()->setProtected(true);
  EXPECT_EQ(frame_->insertHyperlink(LinkRequest("a", "http://b").data(), xlsFrame::kHyperlinkRequestSize),
            xlsFrame::kProtected);
  frame_->getActiveSheet()->setProtected(false);
}

// Long texts come back cut on a character boundary; a request shorter
// than its fields reads what it holds.
TEST_F(LinksAndCommentsTest, LongTextsAreCutOnCharacters) {
  ASSERT_NE(open(), nullptr);
  select(5, 2);
  std::string address = "http://example.com/";
  while (address.size() < 2060) address += "\xED\x95\x9C";  // three-byte characters
  ASSERT_EQ(frame_->insertHyperlink(LinkRequest("", address).data(), xlsFrame::kHyperlinkRequestSize), 1);
  const Info i = info();
  EXPECT_EQ(i.kind, 3);
  EXPECT_LE(i.address.size(), static_cast<size_t>(xlsFrame::kHostLinkTextSize - 1));
  EXPECT_EQ(i.address.compare(0, 19, "http://example.com/"), 0);
  EXPECT_EQ((i.address.size() - 19) % 3, 0u);
  EXPECT_EQ(i.text, i.address);
  // A request cut short: the address field is not there.
  select(6, 2);
  const std::vector<uint8_t> r = LinkRequest("short", "http://never.read");
  EXPECT_EQ(frame_->insertHyperlink(r.data(), 100), 1);
  EXPECT_EQ(info().found, 0);
}

// Without a link, a cell holding a telephone number reports it, its
// hyphens and brackets removed.
TEST_F(LinksAndCommentsTest, TelephoneNumbersWithoutALink) {
  ASSERT_NE(open(), nullptr);
  struct Case {
    int32_t col;
    int32_t found;
    const char* address;
  } const kCases[] = {{0, 1, "tel:01012345678"}, {1, 1, "tel:025550101"}, {2, 0, ""}, {3, 0, ""}};
  for (const Case& c : kCases) {
    select(0, c.col);
    const Info i = info();
    EXPECT_EQ(i.found, c.found) << c.col;
    EXPECT_EQ(i.kind, c.found != 0 ? 31 : 0) << c.col;
    EXPECT_EQ(i.address, c.address) << c.col;
  }
}

// A comment set on the active cell reads back (cut to 1,536 bytes on a
// character), replaces the one before and goes when deleted.
TEST_F(LinksAndCommentsTest, CommentsSetCutAndDeleted) {
  ASSERT_NE(open(), nullptr);
  select(2, 3);
  char buffer[1537];
  EXPECT_EQ(frame_->getCommentText(buffer, sizeof buffer), 0);
  EXPECT_EQ(frame_->deleteComment(), 0);
  ASSERT_EQ(frame_->setComment(CommentRequest("first note").data(), xlsFrame::kCommentRequestSize), 1);
  ASSERT_EQ(frame_->setComment(CommentRequest("\xEB\xA9\x94\xEB\xAA\xA8 note").data(), xlsFrame::kCommentRequestSize), 1);
  ASSERT_EQ(frame_->getCommentText(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "\xEB\xA9\x94\xEB\xAA\xA8 note");
  EXPECT_EQ(frame_->getActiveSheet()->peekComments()->count(), 1);
  std::string long_text = "a";
  while (long_text.size() < 2000) long_text += "\xED\x95\x9C";
  ASSERT_EQ(frame_->setComment(CommentRequest(long_text).data(), xlsFrame::kCommentRequestSize + 20), 1);
  ASSERT_EQ(frame_->getCommentText(buffer, sizeof buffer), 1);
  EXPECT_EQ(std::strlen(buffer), 1534u);  // "a" and 511 characters of three bytes
  EXPECT_EQ(frame_->deleteComment(), 1);
  EXPECT_EQ(frame_->getCommentText(buffer, sizeof buffer), 0);
  frame_->getActiveSheet()->setProtected(true);
  EXPECT_EQ(frame_->setComment(CommentRequest("x").data(), xlsFrame::kCommentRequestSize), xlsFrame::kProtected);
  frame_->getActiveSheet()->setProtected(false);
}

// A comment set or deleted is one undo step: undo puts the cell's comment
// back as it was, redo as the command left it.
TEST_F(LinksAndCommentsTest, CommentsSetAndDeletedAreUndone) {
  ASSERT_NE(open(), nullptr);
  select(4, 1);
  char buffer[1537];
  auto text = [&]() -> std::string {
    return frame_->getCommentText(buffer, sizeof buffer) == 1 ? std::string(buffer) : std::string("(none)");
  };
  ASSERT_EQ(frame_->setComment(CommentRequest("first").data(), xlsFrame::kCommentRequestSize), 1);
  ASSERT_EQ(frame_->setComment(CommentRequest("second").data(), xlsFrame::kCommentRequestSize), 1);
  ASSERT_EQ(frame_->deleteComment(), 1);
  EXPECT_EQ(text(), "(none)");
  ASSERT_EQ(frame_->undo(false), 1);  // the deletion
  EXPECT_EQ(text(), "second");
  ASSERT_EQ(frame_->undo(false), 1);  // the second text
  EXPECT_EQ(text(), "first");
  ASSERT_EQ(frame_->undo(false), 1);  // the new comment
  EXPECT_EQ(text(), "(none)");
  ASSERT_EQ(frame_->redo(), 1);
  EXPECT_EQ(text(), "first");
  ASSERT_EQ(frame_->redo(), 1);
  ASSERT_EQ(frame_->redo(), 1);
  EXPECT_EQ(text(), "(none)");
}

}  // namespace

// With a drawing object selected the link goes to the object, not to the
// cell: it reads back with its kind, an empty address takes it off, and
// undo gives it back; the cell keeps its text and has no link.
TEST_F(LinksAndCommentsTest, ASelectedObjectTakesTheLink) {
  ASSERT_NE(open(), nullptr);
  select(0, 2);
  xlsSheet* sheet = frame_->getCurrentSheet();
  xlsSheetObj* o = xlsCreateSheetObjForShape(201, sheet, false);
  ASSERT_NE(o, nullptr);
  o->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(o));
  frame_->getSelection()->selectObject(o);
  const struct {
    const char* address;
    int32_t kind;
    const char* back;
  } cases[] = {
      {"mailto:a@example.com", 15, "mailto:a@example.com"},
      {"Two!C4", 32, "Two!C4"},
      {"file:///tmp/x.xlsx", 7, "file:///tmp/x.xlsx"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> r = LinkRequest("Shown", c.address);
    ASSERT_EQ(frame_->insertHyperlink(r.data(), r.size()), 1) << c.address;
    const Info i = info();
    EXPECT_EQ(i.found, 1) << c.address;
    EXPECT_EQ(i.kind, c.kind) << c.address;
    EXPECT_EQ(i.address, c.back);
    EXPECT_EQ(i.text, "plain words") << "the cell's own text";
  }
  const xlsHyperlinkList* links = sheet->peekHyperlinks();
  EXPECT_TRUE(links == nullptr || links->find(0, 2) == nullptr) << "the cell has no link";
  const std::vector<uint8_t> none = LinkRequest("", "");
  ASSERT_EQ(frame_->insertHyperlink(none.data(), none.size()), 1);
  EXPECT_EQ(info().found, 0);
  ASSERT_EQ(frame_->undo(false), 1);
  xlsSheetObj* back = frame_->getSelectedObject();
  ASSERT_NE(back, nullptr) << "the object still selected after undo";
  ASSERT_NE(back->hyperlink(), nullptr);
  EXPECT_EQ(back->hyperlink()->kind, 7);
}

// The comment box of the active cell is found by the cell it names and
// answered where the last layout placed it; a cell whose comment has no
// box, and a cell without a comment, answer nothing.
TEST_F(LinksAndCommentsTest, TheCommentBoxPositionOfTheActiveCell) {
  ASSERT_NE(open(), nullptr);
  xlsSheet* sheet = frame_->getCurrentSheet();
  for (int32_t col : {0, 1}) {
    select(0, col);
    const std::vector<uint8_t> r = CommentRequest(col == 0 ? "with a box" : "hidden");
    ASSERT_EQ(frame_->setComment(r.data(), r.size()), 1);
  }
  auto* box = new xlsSheetObj(sheet);
  box->commentFlag = 1;
  box->commentRow = 0;
  box->commentCol = 0;
  box->setShapeType(xlsSheetObj::kTextBox);
  box->anchor.col1 = 2, box->anchor.row1 = 1, box->anchor.col2 = 4, box->anchor.row2 = 5;
  box->setId(sheet->getObjects()->nextFreeId());
  ASSERT_TRUE(sheet->getObjects()->add(box));
  xlsHostView view;
  view.page = 1;
  view.dpiX = view.dpiY = 96;
  view.zoom = 10000;
  ASSERT_EQ(frame_->layoutForView(view), 1);
  KrRect expected;
  ASSERT_TRUE(frame_->screenPainter()->objectRect(box, &expected));
  const struct {
    int32_t col;
    int32_t found;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}};
  for (const auto& c : cases) {
    select(0, c.col);
    int32_t l = -1, t = -1, r = -1, b = -1;
    EXPECT_EQ(frame_->getCurCommentPos(&l, &t, &r, &b), c.found) << c.col;
    const KrRect got(l, t, r, b);
    EXPECT_EQ(got, c.found == 1 ? expected : KrRect(0, 0, 0, 0)) << c.col;
  }
  EXPECT_GT(expected.right, expected.left);
  EXPECT_GT(expected.bottom, expected.top);
}
