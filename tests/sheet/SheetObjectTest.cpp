// The drawing objects and comments of a sheet: the XLSX drawing part
// (anchors, shapes, pictures, groups, chart frames, hyperlinks) and the
// comments part, read from the corpus and from packages built here,
// hostile ones included; the comment list's edits and walk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "XlsxDrawingFixture.h"
#include "XlsxFixture.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/base/KwpPenStroke.h"
#include "kwp/view/KwpInkContent.h"
#include "officex/docx/DmlTheme.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/window/xlsEmbeddedView.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/objects/xlsObjectAnchor.h"
#include "sheet/ranges/xlsRange.h"
#include "sheet/edits/xlsRangeEx.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "sheet/paint/xlsObjectImage.h"
#include "storage/KrContainerTimeCheck.h"

using namespace xlsxdraw;

namespace {

// Turns a string into ASCII for comparing with literals and for failure messages. It goes by
// 16-bit units, so the result is as long as the input and a character outside ASCII shows as "?"
// (a surrogate pair as two). Expected texts must therefore be plain ASCII; two strings that differ
// only in other characters would compare equal here.
std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t c = s.unicode()[i].ucs;
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

// The same conversion for the UTF-16 strings that are held as std::u16string, with the same one
// "?" for a unit from 0x80 up. Keep the two overloads in step, or one text would compare
// differently depending on the type that carries it.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The fixture owns the workbook and the tests work on bare sheet pointers into it. A second load
// replaces book_ and destroys the earlier workbook, so sheets, objects and shapes taken from the
// earlier one must not be used after it. Tests that load inside a loop fetch their sheet and
// objects anew in each round for that reason.
class SheetObjects : public ::testing::Test {
 protected:
  // Builds the package in memory and reads its first sheet. The read is checked with EXPECT
  // because ASSERT can return only from a void function, so a failed read is reported but the call
  // still goes on to hand out the sheet. Tests check the pointer or the object count before they
  // look at single objects.
  xlsSheet* load(const XlsxFixture& f) {
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->readFirstSheet(f.build()));
    return book_->book->getSheet(0);
  }
  // Opens a workbook of the corpus, reads its workbook part and then just the one sheet asked for
  // (counted from 0). The order matters: the sheets are known only after the workbook part is
  // read. Other sheets of the file are not read, so a test that needs several calls this once for
  // each.
  xlsSheet* loadCorpus(const char* name, int32_t sheet = 0) {
    book_ = std::make_unique<OpenBook>();
    EXPECT_TRUE(book_->open(KrReadFile(KrCorpusDir() + "/xlsx/" + name))) << name;
    EXPECT_EQ(book_->book->ReadWorkbook(), 1);
    EXPECT_EQ(book_->book->ReadXlsxPage(sheet), 1);
    return book_->book->getSheet(sheet);
  }
  // The sheet has no object list at all while nothing has been put in it, so a null list counts as
  // zero objects. Reading through peekObjects leaves it that way.
  static int32_t count(const xlsSheet* s) { return s->peekObjects() == nullptr ? 0 : s->peekObjects()->count(); }
  std::unique_ptr<OpenBook> book_;
};

}  // namespace

// A twip is 635 EMU. The cases sit on both sides of the half: 317 / 635 is just under a half and
// gives 0, 318 gives 1, and -318 gives -1, so negative offsets round as the mirror image of
// positive ones. 914400 EMU, an inch, come out as 1440.
TEST(SheetObjectUnits, EmuToTwipsRoundsHalfAwayFromZero) {
  static const struct {
    // Both sides are 64-bit. The last case, 2 to the 40th, does not fit in 32 bits, so a
    // conversion that narrowed its argument or its result would fail there while passing the small
    // cases.
    int64_t emu, twips;
  } kCases[] = {{0, 0},          {635, 1},        {317, 0},           {318, 1},         {-318, -1},
                {914400, 1440},  {12700, 20},     {952500, 1500},     {-914400, -1440},
                {int64_t{1} << 40, ((int64_t{1} << 40) + 317) / 635}};
  for (const auto& c : kCases) EXPECT_EQ(XlsxEmuToTwips(c.emu), c.twips) << c.emu;
}

TEST(SheetObjectUnits, HyperlinkTargetsGiveKinds) {
  static const struct {
    const char* target;
    int32_t kind;
    const char* address;
    const char* location;
  } kCases[] = {
      {"http://example.com/a", 3, "http://example.com/a", ""},
      {"https://example.com/a", 1, "https://example.com/a", ""},  // only http:// is kind 3
      {"file:///C:/a.xlsx", 7, "C:/a.xlsx", ""},
      {"mailto:a@b.c", 15, "mailto:a@b.c", ""},
      {"tel:123", 31, "tel:123", ""},
      {"#Sheet2!A1", 32, "", "Sheet2!A1"},
      {"other.xlsx", 1, "other.xlsx", ""},
  };
  for (const auto& c : kCases) {
    // Declared inside the loop, so an address or location written for one target cannot be taken
    // for the result of the next.
    std::string address, location;
    EXPECT_EQ(XlsxHyperlinkKind(c.target, &address, &location), c.kind) << c.target;
    EXPECT_EQ(address, c.address) << c.target;
    EXPECT_EQ(location, c.location) << c.target;
  }
}

// A name that does not start as a theme reference comes back unchanged. A reference gives the
// empty string both when there is no theme to ask and when the theme has no such font group, as
// for "+xx-lt"; callers thus see an empty name, not the reference itself.
TEST(SheetObjectUnits, ThemeFontNames) {
  DmlTheme theme;
  EXPECT_EQ(XlsxResolveThemeFont("Arial", &theme), "Arial");
  EXPECT_EQ(XlsxResolveThemeFont("+mn-lt", nullptr), "");
  EXPECT_EQ(XlsxResolveThemeFont("+xx-lt", &theme), "");
}

// The same references with a real theme: "+mn-lt" is its minor Latin font and "+mj-lt" its major
// one. The theme is asked of the workbook and used while book_ still holds that workbook.
TEST_F(SheetObjects, ThemeFontNamesOfTheCorpusTheme) {
  loadCorpus("WithDrawing.xlsx");
  const DmlTheme* theme = book_->book->drawingTheme();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(XlsxResolveThemeFont("+mn-lt", theme), "Calibri");
  EXPECT_EQ(XlsxResolveThemeFont("+mj-lt", theme), "Cambria");
}

// The object kind is worked out from the shape's type: 1, 2 and 202 are rectangles, 20 and 32
// lines, 75 a picture. Types 5 and 33 stand for those without a kind of their own and give 30. The
// order in the loop matters, as a type needs a shape to hold it.
TEST(SheetObjectModel, KindsFollowTheShapeType) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  static const struct {
    int32_t type;
    int32_t kind;
  } kCases[] = {{1, 2}, {2, 2}, {202, 2}, {3, 3}, {19, 4}, {20, 1}, {32, 1}, {75, 8}, {206, 9}, {5, 30}, {33, 30}};
  for (const auto& c : kCases) {
    xlsSheetObj o(sheet);
    o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    o.setShapeType(c.type);
    EXPECT_EQ(o.getObjectType(), c.kind) << c.type;
    // The comment flag wins over the shape type. It is set after the type has been checked, so the
    // same object is seen to change its kind while its shape stays as it was.
    o.commentFlag = 1;
    EXPECT_EQ(o.getObjectType(), xlsSheetObj::kKindComment);
  }
  // An object without a shape reports the group kind although it is no group class. The kind alone
  // therefore does not prove that an object may be cast to a group; isGroupObject is the question
  // to ask before such a cast.
  xlsSheetObj bare(sheet);
  EXPECT_EQ(bare.getObjectType(), xlsSheetObj::kKindGroup);
  EXPECT_FALSE(bare.isControlOrChart());
  xlsChartFrame chart(sheet);
  EXPECT_TRUE(chart.isChart());
  EXPECT_EQ(chart.getObjectType(), xlsSheetObj::kKindChart);
  EXPECT_TRUE(chart.isControlOrChart());
  // Controls report their own kinds; a picture is none.
  static const struct {
    // The control kind is tested on picture shapes (type 75), so the shape type cannot be what
    // makes an object a control. With the kind 0 the same picture is neither a control nor a
    // chart.
    uint8_t control;
    bool expected;
  } kControls[] = {{7, true}, {11, true}, {101, true}, {0, false}};
  for (const auto& c : kControls) {
    xlsSheetObj o(sheet);
    o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    o.setShapeType(75);
    o.control.kind = c.control;
    EXPECT_EQ(o.isControlOrChart(), c.expected) << int(c.control);
  }
}

// The area to repaint is the object's rectangle grown on all four sides by six half handle sizes.
// The distance is taken from the constant, so the test follows a change of the handle size but
// fails when the factor or one of the sides changes.
TEST(SheetObjectModel, RepaintAreaTakesInTheHandles) {
  const KrRect r = xlsSheetObj::getRepaintRect(KrRect(100, 50, 200, 80));
  const int32_t d = 6 * xlsSheetObj::kHandleHalfSize;
  EXPECT_EQ(r.left, 100 - d);
  EXPECT_EQ(r.top, 50 - d);
  EXPECT_EQ(r.right, 200 + d);
  EXPECT_EQ(r.bottom, 80 + d);
}

// An anchor corner is a cell index plus a fraction, stored as 1/1024 of a column and 1/256 of a
// row. Column 1.25 becomes column 1 with offset 256, row 2.5 becomes row 2 with offset 128, and
// row 4.75 row 4 with offset 192. The small grid ends at column 255 and row 65535, the large one
// at 16383 and 1048575; a corner outside is refused.
TEST(SheetObjectModel, AnchorBoxesAreSplitIntoCellsAndOffsetsWithinTheGrid) {
  xlsBook small(nullptr, false, false);
  xlsBook large(nullptr, false, true);
  xlsSheet* smallSheet = small.addSheet(0);
  xlsSheet* largeSheet = large.addSheet(0);
  static const struct {
    bool large;
    double c1, r1, c2, r2;
    bool accepted;
    // The initializers follow the order of the struct's members, where the y offset of a corner
    // comes before its x offset. In {1, 3, 2, 4, 128, 256, 192, 0} the 128 belongs to the row 2
    // and the 256 to the column 1.
    xlsAnchor want;  // col1, col2, row1, row2, dy1, dx1, dy2, dx2
  } kCases[] = {
      {false, 1.25, 2.5, 3.0, 4.75, true, {1, 3, 2, 4, 128, 256, 192, 0}},
      // Given the other way round: ordered.
      {false, 3.0, 4.75, 1.25, 2.5, true, {1, 3, 2, 4, 128, 256, 192, 0}},
      {false, 0, 0, 255.5, 65535.5, true, {0, 255, 0, 65535, 0, 0, 128, 512}},
      {false, 0, 0, 256, 1, false, {}},
      {false, 0, 0, 1, 65536, false, {}},
      {false, -0.5, 0, 1, 1, false, {}},
      {true, 0, 0, 256, 65536, true, {0, 256, 0, 65536, 0, 0, 0, 0}},
      {true, 0, 0, 16384, 1, false, {}},
      {true, 0, 0, 1, 1048576, false, {}},
  };
  for (const auto& c : kCases) {
    xlsSheetObj o(c.large ? largeSheet : smallSheet);
    xlsAnchor before;
    // Values that none of the accepted cases gives. When a box is refused the anchor must still
    // hold them, so a call that stored one corner before it rejected the other would be seen.
    before.col1 = 7, before.row1 = 8, before.col2 = 9, before.row2 = 10, before.dx1 = 11;
    o.anchor = before;
    const std::string what = std::to_string(c.c1) + "," + std::to_string(c.r1) + "," + std::to_string(c.c2) +
                             "," + std::to_string(c.r2) + (c.large ? " large" : "");
    EXPECT_EQ(o.setAnchorBox(c.c1, c.r1, c.c2, c.r2), c.accepted) << what;
    const xlsAnchor& want = c.accepted ? c.want : before;
    EXPECT_EQ(o.anchor.col1, want.col1) << what;
    EXPECT_EQ(o.anchor.row1, want.row1) << what;
    EXPECT_EQ(o.anchor.col2, want.col2) << what;
    EXPECT_EQ(o.anchor.row2, want.row2) << what;
    EXPECT_EQ(o.anchor.dx1, want.dx1) << what;
    EXPECT_EQ(o.anchor.dy1, want.dy1) << what;
    EXPECT_EQ(o.anchor.dx2, want.dx2) << what;
    EXPECT_EQ(o.anchor.dy2, want.dy2) << what;
  }
}

// The way back from setAnchorBox. The corners are given the wrong way round and read back ordered,
// and since quarters, halves and whole cells are exact in both units, no rounding is lost between
// the two calls.
TEST(SheetObjectModel, AnchorBoxesReadBackAsCellsAndFractions) {
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObj o(sheet);
  ASSERT_TRUE(o.setAnchorBox(3.0, 4.75, 1.25, 2.5));
  xlsSheetObj::AnchorBox box = o.getAnchorBox();
  EXPECT_DOUBLE_EQ(box.col1, 1.25);
  EXPECT_DOUBLE_EQ(box.row1, 2.5);
  EXPECT_DOUBLE_EQ(box.col2, 3.0);
  EXPECT_DOUBLE_EQ(box.row2, 4.75);
  // A package anchor's offsets are twips: fractions of the cell's size, a
  // hidden cell's counting for nothing.
  sheet->setColumnWidths(2, 2, 2000, 0);
  // The sizes are chosen for round fractions: with a column of 2000 twips and a row of 400, the
  // offsets 500 and 1500 are 0.25 and 0.75 of the column, and 100 and 300 the same shares of the
  // row.
  sheet->setRowHeights(5, 5, 400, 0);
  o.anchor = xlsAnchor();
  o.anchor.col1 = 2, o.anchor.dx1 = 500, o.anchor.row1 = 5, o.anchor.dy1 = 100;
  o.anchor.col2 = 2, o.anchor.dx2 = 1500, o.anchor.row2 = 5, o.anchor.dy2 = 300;
  // This flag decides the unit of the offsets. Without it 500 would be read as 500/1024 of the
  // column, about 0.49, whatever the column's width; with it the offset is divided by the width
  // the sheet gives.
  o.ooxmlOffsets = true;
  box = o.getAnchorBox();
  EXPECT_DOUBLE_EQ(box.col1, 2.25);
  EXPECT_DOUBLE_EQ(box.row1, 5.25);
  EXPECT_DOUBLE_EQ(box.col2, 2.75);
  EXPECT_DOUBLE_EQ(box.row2, 5.75);
  sheet->getColumnInfoList()->hide(2, 2, true);
  // The same anchor gives another fraction once its column is hidden, since the box is worked out
  // from the sheet's present sizes at the call. A column without width has no room for an offset,
  // so the corner falls on the column's start, 2.0.
  EXPECT_DOUBLE_EQ(o.getAnchorBox().col1, 2.0);
}

// Angles are brought into 0 to 359 before they are stored: 725 less two full turns is 5, -90 is
// 270 and 360 is 0. The angle goes to the object and to its shape, and the cached image is dropped
// because it shows the object at its old angle.
TEST(SheetObjectModel, TurningAnObjectTurnsItsShape) {
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  static const struct {
    int32_t given, want;
  } kCases[] = {{30, 30}, {-90, 270}, {725, 5}, {0, 0}, {360, 0}};
  for (const auto& c : kCases) {
    xlsSheetObj o(sheet);
    o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    // The shape starts turned and the object starts with a cached image, so the cases that end at
    // 0 also prove something: a call that took 0 for "nothing to do" would leave 45 and the old
    // image behind.
    o.shape()->m_nRotation = 45;
    o.imageCached = 1;
    o.setRotation(c.given);
    EXPECT_EQ(o.getRotation(), c.want) << c.given;
    EXPECT_EQ(o.shape()->m_nRotation, c.want) << c.given;
    EXPECT_EQ(o.imageCached, 0) << c.given;
  }
  // Without a shape only the object's own angle changes.
  xlsSheetObj bare(sheet);
  bare.setRotation(-30);
  EXPECT_EQ(bare.getRotation(), 330);
}

// The codes are sums over two fields of the options word. Starting from 256, the bits 0x06 add 1,
// 1, 2 or 3 for 0x00, 0x02, 0x04 and 0x06, and the bits 0x30 add 0, 16 or 32 for 0x00, 0x20 and
// 0x30. So 0x0026 gives 256 + 16 + 3 = 275 and 0x0034 gives 256 + 32 + 2 = 290.
TEST(SheetObjectModel, TextAlignmentCodesFromTheTextOptionsWord) {
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  static const struct {
    uint32_t options, code;
  } kCases[] = {{0x0000, 257}, {0x0004, 258}, {0x0024, 274}, {0x0034, 290}, {0x0026, 275},
                {0x0006, 259}, {0x0030, 289}, {0x0020, 273}, {0x0002, 257}};
  for (const auto& c : kCases) {
    xlsSheetObj o(sheet);
    // Cleared first, so that the code for an options word of zero, 257, can come only from the
    // call and not from a default of the object.
    o.textAlignCode = 0;
    o.setTextAlignFromOptions(c.options);
    EXPECT_EQ(o.textAlignCode, c.code) << std::hex << c.options;
  }
}

// The top group is the outermost group above an object, none for an
// object in no group (the group itself included).
TEST(SheetObjectModel, TheTopGroupIsTheOutermostGroupAboveAnObject) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsGroup outer(sheet);
  // The nested group and the leaves are created with new and handed over by addChild; the test
  // deletes none of them. The leaf sits two levels down, so an answer that stopped at its direct
  // parent would give inner instead of outer.
  auto* inner = new xlsGroup(sheet);
  auto* leaf = new xlsSheetObj(sheet);
  auto* member = new xlsSheetObj(sheet);
  inner->addChild(leaf);
  outer.addChild(inner);
  outer.addChild(member);
  xlsSheetObj alone(sheet);
  EXPECT_EQ(alone.getTopGroup(), nullptr);
  EXPECT_EQ(outer.getTopGroup(), nullptr);
  EXPECT_EQ(member->getTopGroup(), &outer);
  EXPECT_EQ(inner->getTopGroup(), &outer);
  EXPECT_EQ(leaf->getTopGroup(), &outer);
}

// A copy into another sheet keeps the object's class (a group its
// members, a chart its frame) and belongs to that sheet and its workbook;
// a format copy takes over an object of the same kind only.
TEST(SheetObjectModel, CopiesIntoASheetKeepTheirClassAndFormatsCopyWithinAKind) {
  // The copies go into a second workbook, not just a second sheet, because an object answers for
  // both: after the copy getSheet and getBook must point to the new owner. The group gets a member
  // and the chart a non-default field, so that the copy's content can be told from a freshly made
  // object.
  xlsxBook book(nullptr), other(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheet* target = other.addSheet(0);
  xlsGroup group(sheet);
  group.addChild(new xlsSheetObj(sheet));
  xlsChartFrame chart(sheet);
  chart.byRows = 1;
  for (const xlsSheetObj* source : std::initializer_list<const xlsSheetObj*>{&group, &chart}) {
    SCOPED_TRACE(source->getClassName());
    std::unique_ptr<xlsSheetObj> copy(source->cloneInto(target, nullptr));
    ASSERT_NE(copy, nullptr);
    // The class name is asked through the base pointer. A clone that fell back to the base class
    // would still be a valid object, but it would report the base's name and have lost its members
    // or its chart fields.
    EXPECT_STREQ(copy->getClassName(), source->getClassName());
    EXPECT_EQ(copy->getSheet(), target);
    EXPECT_EQ(copy->getBook(), &other);
    if (auto* frame = dynamic_cast<xlsChartFrame*>(copy.get())) {
      EXPECT_EQ(frame->byRows, 1);
    } else {
      ASSERT_TRUE(copy->isGroupObject());
      auto* g = static_cast<xlsGroupBase*>(copy.get());
      ASSERT_EQ(g->childCount(), 1);
      // The target sheet has to reach down into the group: a member still tied to the source sheet
      // would point into another workbook.
      EXPECT_EQ(g->childAt(0)->getSheet(), target);
    }
  }
  // The format copy is tried on two targets that differ only in their shape type. The rectangle
  // takes over the anchor but stays in its own workbook; the line, type 20, is of another kind, so
  // neither its anchor nor its type changes.
  xlsSheetObj from(sheet), to(target), line(target);
  from.anchor.col1 = 3, from.anchor.row1 = 4;
  from.setId(7);
  for (xlsSheetObj* o : {&from, &to, &line}) o->setShape(new KrShape(1));
  from.setShapeType(1);
  to.setShapeType(1);
  line.setShapeType(20);
  to.copyFormatFrom(&from);
  EXPECT_EQ(to.anchor.col1, 3);
  EXPECT_EQ(to.anchor.row1, 4);
  EXPECT_EQ(to.getBook(), &other);
  line.copyFormatFrom(&from);
  EXPECT_EQ(line.anchor.col1, 0) << "a line is no rectangle's kind";
  EXPECT_EQ(line.getShapeType(), 20);
}

// An object's change notices reach the workbook's hook: the sheet notice
// with its flag, the change notices with flag 0 and their detail.
TEST(SheetObjectModel, ChangeNoticesReachTheSheetWithTheirFlag) {
  // What reaches the hook is a pair of numbers: notifySheet(1, 0) passes both on, while
  // notifyChanged(5, 2) arrives as {0, 2} and notifyChanged2(6, 3) as {0, 3}. The first argument
  // of the two change calls is not heard here, so a listener can rely only on the flag and the
  // second number.
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObj object(sheet);
  // The hook is given as a lambda without captures, so what it writes to must have static storage.
  // Static data also outlives one run of the test, hence the clearing before the hook is set.
  static std::vector<std::vector<int32_t>> heard;
  static const xlsSheetObj* from = nullptr;
  heard.clear();
  xlsSetObjectChangeHook([](xlsBook*, xlsSheetObj* o, int32_t a, int32_t b) {
    from = o;
    heard.push_back({a, b});
  });
  object.notifySheet(1, 0);
  object.notifyChanged(5, 2);
  object.notifyChanged2(6, 3);
  // The hook is shared by the whole process. Left in place it would go on recording the notices of
  // objects made in later tests.
  xlsSetObjectChangeHook(nullptr);
  EXPECT_EQ(from, &object);
  EXPECT_EQ(heard, (std::vector<std::vector<int32_t>>{{1, 0}, {0, 2}, {0, 3}}));
  EXPECT_TRUE(object.getText2().isEmpty());
  EXPECT_TRUE(object.getText3().isEmpty());
}

// Registration: each object takes the next index of its sheet's registry
// and finds itself there; giving it back (or going away, or moving to
// another sheet) leaves the index empty, and the others keep theirs.
TEST(SheetObjectModel, ObjectsRegisterWithTheirSheetAndGiveTheIndexBack) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheet* other = book.addSheet(1);
  xlsSheetObj a(sheet), b(sheet), c(sheet);
  EXPECT_FALSE(a.isRegistered());
  EXPECT_EQ(a.getRegistration(), nullptr);
  a.registerIn(sheet);
  b.registerIn(sheet);
  // Registering asks for the object's own sheet. The call with another sheet does nothing, so c
  // stays unregistered and the other sheet's registry gains no entry for it.
  c.registerIn(other);  // not its sheet
  EXPECT_TRUE(a.isRegistered());
  EXPECT_EQ(a.getRegistration(), &a);
  EXPECT_EQ(b.getRegistration(), &b);
  EXPECT_EQ(sheet->registryEntry(1), &b);
  EXPECT_FALSE(c.isRegistered());
  a.unregister();
  EXPECT_FALSE(a.isRegistered());
  // The entry is emptied and the later ones do not move up, since objects remember their index: if
  // b slid from 1 to 0, its stored index would point at somebody else's place.
  EXPECT_EQ(sheet->registryEntry(0), nullptr);
  EXPECT_EQ(b.getRegistration(), &b);
  {
    xlsSheetObj d(sheet);
    d.registerIn(sheet);
    // The new object gets index 2 although index 0 is free by now. Freed places are left empty and
    // the count goes on, so an index given back does not come to mean a different object here.
    EXPECT_EQ(sheet->registryEntry(2), &d);
  }
  EXPECT_EQ(sheet->registryEntry(2), nullptr) << "a deleted object stays registered";
  // A change of sheet gives up the registration in the old one. The object is not entered in the
  // new sheet by itself; that takes another registerIn.
  b.setSheet(other);
  EXPECT_FALSE(b.isRegistered());
  EXPECT_EQ(sheet->registryEntry(1), nullptr);
  // A copy is not registered.
  c.setSheet(sheet);
  c.registerIn(sheet);
  std::unique_ptr<xlsSheetObj> copy(static_cast<xlsSheetObj*>(c.clone(nullptr)));
  EXPECT_FALSE(copy->isRegistered());
}

// Children are scaled from the group's child space into the box given. Here 1000 x 1000 units go
// into 200 x 400 at (100, 100), so x shrinks to 0.2 and y to 0.4: the child (0, 0, 500, 250)
// becomes (100, 100, 200, 200), and the one starting at (500, 500) starts at (200, 300).
TEST(SheetObjectModel, GroupLayoutScalesAndMirrorsChildren) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  auto* g = new xlsGroup(sheet);
  g->childBox = KrRect(0, 0, 1000, 1000);
  auto* a = new xlsSheetObj(sheet);
  a->logical = KrRect(0, 0, 500, 250);
  auto* b = new xlsSheetObj(sheet);
  b->logical = KrRect(500, 500, 1000, 1000);
  g->addChild(a);
  g->addChild(b);
  EXPECT_EQ(a->getTopGroup(), g);
  std::vector<KrRect> got;
  g->layoutChildren(KrRect(100, 100, 300, 500), 0, [&](xlsSheetObj*, const KrRect& r, int32_t, int32_t) { got.push_back(r); });
  ASSERT_EQ(got.size(), 2u);
  // Doubling the box's width doubles the children's widths and distances.
  EXPECT_EQ(got[0].left, 100);
  EXPECT_EQ(got[0].right, 200);
  EXPECT_EQ(got[0].bottom, 200);
  EXPECT_EQ(got[1].left, 200);
  EXPECT_EQ(got[1].top, 300);
  got.clear();
  // The flip mirrors within the box, not around each child: the child that lay at 100 to 200 in a
  // box from 100 to 300 now lies at 200 to 300, with its width unchanged.
  g->setFlips(true, false);
  g->layoutChildren(KrRect(100, 100, 300, 500), 0, [&](xlsSheetObj*, const KrRect& r, int32_t, int32_t) { got.push_back(r); });
  EXPECT_EQ(got[0].left, 200);
  EXPECT_EQ(got[0].right, 300);
  // A group turned by 90 degrees turns its members' centres and adds its
  // turn to theirs; 350 and 20 make 10.
  got.clear();
  std::vector<int32_t> turns;
  g->setFlips(false, false);
  // Only the centres move; each rectangle is handed out unturned, with its angle beside it. In the
  // 200 x 200 box the first child is 100 x 50 with its centre at (50, 25), which is (-50, -75)
  // from the middle. A quarter turn makes that (75, -50), so the centre is (175, 50) and the
  // rectangle starts at (125, 25).
  g->setRotation(90);
  g->layoutChildren(KrRect(0, 0, 200, 200), 0, [&](xlsSheetObj*, const KrRect& r, int32_t, int32_t turn) {
    got.push_back(r);
    turns.push_back(turn);
  });
  ASSERT_EQ(got.size(), 2u);
  // The first member, 100 x 50 at the top left, ends 100 x 50 at the top right.
  EXPECT_EQ(got[0].left, 125);
  EXPECT_EQ(got[0].top, 25);
  EXPECT_EQ(got[0].right - got[0].left, 100);
  EXPECT_EQ(turns[0], 90);
  turns.clear();
  // The angle passed in as the last argument is the turn gathered from outer groups. It is added
  // to the group's own, and the sum is kept within one full turn: 350 + 20 = 370 gives 10.
  g->setRotation(20);
  g->layoutChildren(KrRect(0, 0, 200, 200), 0, [&](xlsSheetObj*, const KrRect&, int32_t, int32_t turn) {
    turns.push_back(turn);
  }, 350);
  EXPECT_EQ(turns[0], 10);
  // A group without children visits nothing.
  xlsGroup empty(sheet);
  int32_t visits = 0;
  empty.layoutChildren(KrRect(0, 0, 10, 10), 0, [&](xlsSheetObj*, const KrRect&, int32_t, int32_t) { ++visits; });
  EXPECT_EQ(visits, 0);
  delete g;
}

// The comments go in out of order and come out by row and then by column. Rows 4464 and 70000 are
// 65,536 apart, so they agree in their low 16 bits: a list that kept a row in 16 bits would take
// "far" and "near" for one cell.
TEST(SheetComments, SetReplaceRemoveAndWalkWithFullRows) {
  xlsCommentList list;
  static const struct {
    int32_t row, col;
    const char* text;
  } kAdds[] = {{5, 2, "c"}, {0, 0, "a"}, {70000, 1, "far"}, {5, 1, "b"}, {4464, 1, "near"}};
  for (const auto& a : kAdds) {
    xlsComment c(a.row, a.col);
    c.text = KrString(a.text);
    // The comment is a local of the loop and gone after each round, yet the list still gives its
    // text later, so the list keeps a copy. Changing the object passed in after set has no effect
    // on the list.
    EXPECT_TRUE(list.set(c));
  }
  const char* const kOrder[] = {"a", "b", "c", "near", "far"};
  ASSERT_EQ(list.count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Utf8(list.at(i)->text), kOrder[i]) << i;
  // A comment 65,536 rows further down is a comment of its own.
  ASSERT_NE(list.find(70000, 1), nullptr);
  EXPECT_EQ(Utf8(list.find(70000, 1)->text), "far");
  EXPECT_EQ(Utf8(list.find(4464, 1)->text), "near");
  EXPECT_EQ(list.find(70000 - 65536 + 1, 1), nullptr);
  // Replacing keeps one comment a cell.
  xlsComment again(5, 1);
  again.text = KrString("b2");
  EXPECT_TRUE(list.set(again));
  EXPECT_EQ(list.count(), 5);
  EXPECT_EQ(Utf8(list.find(5, 1)->text), "b2");
  // The walk goes on from a cell, also from one without a comment.
  EXPECT_EQ(Utf8(list.next(-1, 0)->text), "a");
  EXPECT_EQ(Utf8(list.next(5, 1)->text), "c");
  EXPECT_EQ(Utf8(list.next(6, 0)->text), "near");
  EXPECT_EQ(list.next(70000, 1), nullptr);
  EXPECT_TRUE(list.remove(5, 2));
  EXPECT_FALSE(list.remove(5, 2));
  EXPECT_EQ(list.count(), 4);
  // A negative row is refused with false and nothing is stored, so every entry of the list has a
  // real cell.
  EXPECT_FALSE(list.set(xlsComment(-1, 0)));
}

TEST_F(SheetObjects, CorpusPicturesAndTextBoxLandOnTheirCells) {
  xlsSheet* s = loadCorpus("WithDrawing.xlsx");
  ASSERT_NE(s, nullptr);
  static const struct {
    const char* name;
    int32_t kind;
    int32_t col1, row1, col2, row2;
  } kObjects[] = {
      // The text box is 200 px wide from 59 px into D: over columns of
      // 64 px it ends in H.
      {"Picture 1", 8, 0, 0, 3, 8},   {"Picture 2", 8, 4, 1, 8, 10}, {"Picture 4", 8, 8, 1, 10, 6},
      {"Picture 6", 8, 0, 10, 3, 16}, {"TextBox 8", 2, 3, 15, 7, 18}, {"Picture 7", 8, 8, 9, 11, 19},
  };
  // The fixed count comes before the loop because the loop reads six entries by index. The entries
  // stand in the drawing's own order, which puts the text box fifth, and the later look at index 4
  // depends on that.
  ASSERT_EQ(count(s), 6);
  for (int32_t i = 0; i < 6; ++i) {
    const xlsSheetObj* o = s->peekObjects()->at(i);
    const auto& e = kObjects[i];
    EXPECT_EQ(Utf8(o->name), e.name);
    EXPECT_EQ(o->getObjectType(), e.kind) << e.name;
    EXPECT_EQ(o->anchor.col1, e.col1) << e.name;
    EXPECT_EQ(o->anchor.row1, e.row1) << e.name;
    EXPECT_EQ(o->anchor.col2, e.col2) << e.name;
    EXPECT_EQ(o->anchor.row2, e.row2) << e.name;
    if (e.kind == 8) EXPECT_NE(o->pictureId, 0u) << e.name;
  }
  const xlsSheetObj* box = s->peekObjects()->at(4);
  EXPECT_EQ(box->getShapeType(), xlsSheetObj::kTextBox);
  EXPECT_EQ(box->anchorKind, 1);
  // An object with a one-cell anchor keeps its size beside the anchor. 1905971 EMU / 635 is
  // 3001.53, so 3002 twips; the end cell in the table above is derived from this width and the
  // widths of the columns passed.
  EXPECT_EQ(box->extWidth, XlsxEmuToTwips(1905971));
  EXPECT_EQ(Utf8(box->text.plainText()), "Sheet with various pictures\n(jpeg, png, wmf, emf and pict)");
  ASSERT_EQ(box->text.paragraphs.size(), 2u);
  EXPECT_EQ(box->text.paragraphs[0].align, 1);
  // Font sizes are twips like lengths: 220 is 11 points at 20 twips a point.
  EXPECT_EQ(box->text.paragraphs[0].runs[0].sizeTwips, 220);
  // Runs without a typeface take the theme's minor font.
  for (const auto& p : box->text.paragraphs)
    for (const auto& r : p.runs) EXPECT_EQ(r.face, "Calibri");
  EXPECT_EQ(box->text.anchor, 1);
  // The picture of the first anchor is named by its description.
  EXPECT_EQ(Utf8(s->peekObjects()->at(0)->description), "clock.jpg");
}

// The texts of all boxes are joined with a separator before the search, so the test does not
// depend on which box holds which line or on their order.
TEST_F(SheetObjects, CorpusTextBoxAndChartFrames) {
  xlsSheet* s = loadCorpus("WithTextBox.xlsx");
  ASSERT_GE(count(s), 1);
  std::string all;
  for (int32_t i = 0; i < count(s); ++i) all += Utf8(s->peekObjects()->at(i)->text.plainText()) + "|";
  for (const char* line : {"Line 1", "Line 2", "Line 3"}) EXPECT_NE(all.find(line), std::string::npos) << all;

  // Two charts on the second sheet, one on the third.
  int32_t charts = 0;
  for (int32_t sheet = 0; sheet < 3; ++sheet) {
    // Each round opens the file again, as loadCorpus reads a single sheet. The charts are added up
    // over the three sheets, so the total would show a chart that was lost as well as one that was
    // read into two sheets.
    s = loadCorpus("WithThreeCharts.xlsx", sheet);
    for (int32_t i = 0; i < count(s); ++i) {
      const xlsSheetObj* o = s->peekObjects()->at(i);
      if (!o->isChart()) continue;
      ++charts;
      const std::string& part = static_cast<const xlsChartFrame*>(o)->chartPart;
      // rfind with the position 0 can match only at the very start, so this asks whether the part
      // name begins with the chart path. The name must be the full path within the package, not
      // the relative target of the relationship.
      EXPECT_EQ(part.rfind("xl/charts/chart", 0), 0u) << part;
      EXPECT_GT(o->anchor.col2, o->anchor.col1);
    }
  }
  EXPECT_EQ(charts, 3);
}

// The three anchor elements give the kinds 2, 1 and 0. Offsets and sizes arrive in EMU and are
// kept in twips: 635 and 1270 become 1 and 2, an extent of 914400 x 457200 becomes 1440 x 720. An
// absolute anchor at the origin is placed in cell (0, 0).
TEST_F(SheetObjects, AnchorsOfTheThreeKinds) {
  const std::string rect = Shape(2, "R", "<a:prstGeom prst=\"ellipse\"/>");
  xlsSheet* s = load(WithDrawing(
      TwoCell(rect, 1, 2, 3, 5) +
      "<xdr:oneCellAnchor>" + From(2, 635, 1, 1270) + "<xdr:ext cx=\"914400\" cy=\"457200\"/>" + rect +
      "<xdr:clientData fPrintsWithSheet=\"0\"/></xdr:oneCellAnchor>"
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"1828800\" cy=\"914400\"/>" + rect +
      "<xdr:clientData/></xdr:absoluteAnchor>"
      // The to cell before the from cell: the object stays inside its first cell.
      + TwoCell(rect, 4, 6, 2, 3)));
  ASSERT_EQ(count(s), 4);
  const xlsSheetObj* two = s->peekObjects()->at(0);
  EXPECT_EQ(two->anchorKind, 2);
  EXPECT_TRUE(two->ooxmlOffsets);
  EXPECT_EQ(two->anchor.col1, 1);
  EXPECT_EQ(two->anchor.row1, 2);
  EXPECT_EQ(two->anchor.col2, 3);
  EXPECT_EQ(two->anchor.row2, 5);
  EXPECT_EQ(two->getShapeType(), 3);
  EXPECT_EQ(two->getObjectType(), xlsSheetObj::kKindOval);
  const xlsSheetObj* one = s->peekObjects()->at(1);
  EXPECT_EQ(one->anchorKind, 1);
  EXPECT_EQ(one->anchor.dx1, 1);
  EXPECT_EQ(one->anchor.dy1, 2);
  EXPECT_EQ(one->extWidth, 1440);
  EXPECT_EQ(one->extHeight, 720);
  EXPECT_EQ(one->printsWithSheet, 0);
  const xlsSheetObj* abs = s->peekObjects()->at(2);
  EXPECT_EQ(abs->anchorKind, 0);
  EXPECT_EQ(abs->anchor.col1, 0);
  EXPECT_EQ(abs->anchor.row1, 0);
  EXPECT_EQ(abs->extWidth, 2880);
  const xlsSheetObj* back = s->peekObjects()->at(3);
  // The end cell written before the start cell is pulled back to the start. The object is still
  // made, unlike one whose two corners are written as the same place, which gives none; dropping
  // must therefore be decided on the corners as the file has them.
  EXPECT_EQ(back->anchor.col2, back->anchor.col1);
  EXPECT_EQ(back->anchor.row2, back->anchor.row1);
}

// Path gradients of drawing shapes grow from their focus (they were drawn
// as linear ones).
TEST_F(SheetObjects, PathGradientsGrowFromTheirFocus) {
  // Two stops from white to blue serve all cases, so only the path differs. The focus expected is
  // the middle of what fillToRect leaves, in percent: with l and b at 100 % it is (100 + 100) / 2
  // = 100 across and (0 + 0) / 2 = 0 down, and without a fillToRect it is (0 + 100) / 2 = 50 both
  // ways.
  const std::string stops =
      "<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
      "</a:gs></a:gsLst>";
  const struct {
    const char* path;
    int32_t style, x, y;
  } cases[] = {
      {"<a:lin ang=\"0\"/>", 60, 0, 0},
      {"<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>", 55, 50, 50},
      {"<a:path path=\"rect\"><a:fillToRect l=\"100000\" b=\"100000\"/></a:path>", 25, 100, 0},
      {"<a:path path=\"shape\"/>", 25, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string spPr = "<a:prstGeom prst=\"rect\"/><a:gradFill>" + stops + c.path + "</a:gradFill>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr))));
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nType, kFillGradient);
    EXPECT_EQ(shape->m_fill.m_nGradientStyle, c.style);
    // A linear gradient, style 60, has no focus point, so the two coordinates in its row of the
    // table carry no expectation.
    if (c.style != 60) {
      EXPECT_EQ(shape->m_fill.m_ptGradientX, c.x);
      EXPECT_EQ(shape->m_fill.m_ptGradientY, c.y);
    }
  }
}

// Pattern fills of drawing shapes are hatches (they were drawn solid in
// the pattern's foreground): the preset's pattern, its foreground as the
// fill colour (the dots' colour) and its background as the back colour.
TEST_F(SheetObjects, PatternFilledShapesKeepTheirPattern) {
  // Either colour may be absent: the foreground then counts as black and the background as white.
  // A preset name that is not known falls back to a solid fill in the foreground, and a pattern
  // with neither colour fills nothing. File colours are red first, so "FFFF00" is expected as
  // 0x00FFFF.
  const struct {
    const char* fill;
    int32_t type, pattern;
    uint32_t colour, back;  // painter words, 0x00BBGGRR
  } cases[] = {
      {"<a:pattFill prst=\"dkUpDiag\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
       "<a:bgClr><a:srgbClr val=\"00FF00\"/></a:bgClr></a:pattFill>",
       kFillPattern, 40, 0x0000FF, 0x00FF00},
      {"<a:pattFill prst=\"pct5\"><a:fgClr><a:srgbClr val=\"0000FF\"/></a:fgClr></a:pattFill>", kFillPattern, 1,
       0xFF0000, 0xFFFFFF},
      {"<a:pattFill prst=\"ltHorz\"><a:bgClr><a:srgbClr val=\"FFFF00\"/></a:bgClr></a:pattFill>", kFillPattern,
       16, 0x000000, 0x00FFFF},
      {"<a:pattFill prst=\"nope\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr></a:pattFill>", kFillSolid, -1,
       0x0000FF, 0},
      {"<a:pattFill prst=\"pct50\"/>", kFillNone, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", std::string("<a:prstGeom prst=\"rect\"/>") + c.fill))));
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nType, c.type);
    // The -1 and 0 in the table mean "not looked at": an unfilled shape has no colours to compare,
    // and a solid one has no pattern or back colour.
    if (c.type == kFillNone) continue;
    EXPECT_EQ(shape->m_fill.m_crColor, c.colour);
    if (c.type != kFillPattern) continue;
    EXPECT_EQ(shape->m_fill.m_nPattern, c.pattern);
    EXPECT_EQ(shape->m_fill.m_crBackColor, c.back);
  }
}

// A custom outline's own text rectangle (a:rect, by side names or in EMU
// over the shape's extent) sets its text inside it: the insets grow.
TEST_F(SheetObjects, ACustomShapesTextIsSetInItsOwnTextRectangle) {
  // The shape is 1828800 x 914400 EMU. A text rectangle from 457200 to 1371600 leaves 457200 EMU
  // on the left and on the right, 720 twips each, and a bottom at 457200 leaves another 720 below.
  // These are added to the default insets of 144 and 72. A rectangle named by the shape's own
  // sides adds nothing.
  const std::string path =
      "<a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
      "<a:lnTo><a:pt x=\"10\" y=\"10\"/></a:lnTo></a:path></a:pathLst>";
  const std::string text = "<xdr:txBody><a:bodyPr/><a:p><a:r><a:t>in</a:t></a:r></a:p></xdr:txBody>";
  const struct {
    const char* rect;
    int32_t insets[4];
  } cases[] = {
      {"", {144, 72, 144, 72}},
      {"<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>", {144, 72, 144, 72}},
      {"<a:rect l=\"457200\" t=\"t\" r=\"1371600\" b=\"457200\"/>", {144 + 720, 72, 144 + 720, 72 + 720}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect);
    const std::string spPr = "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm>"
                             "<a:custGeom>" + std::string(c.rect) + path + "</a:custGeom>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, text))));
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o->text.insets[i], c.insets[i]) << "side " << i;
  }
}

// Width and length each have three classes, and one number from 1 to 9 holds the pair: three times
// the width class plus the length class plus one, counting sm, med, lg as 0, 1, 2. So med/med is
// 5, sm/lg is 3 and lg/sm is 7. An end without a type has the kind 0 and the size 0.
TEST_F(SheetObjects, LineArrowheadsKeepTheirSizeSoTheyAreDrawn) {
  const struct {
    const char* ends;
    int32_t startKind, startSize, endKind, endSize;
  } kCases[] = {
      {"<a:headEnd/><a:tailEnd type=\"triangle\" w=\"med\" len=\"med\"/>", 0, 0, 1, 5},
      {"<a:headEnd type=\"stealth\" w=\"sm\" len=\"lg\"/><a:tailEnd type=\"oval\" w=\"lg\" len=\"sm\"/>", 3, 3, 5, 7},
      {"<a:headEnd type=\"arrow\"/><a:tailEnd/>", 2, 5, 0, 0},  // no classes: medium
  };
  std::string anchors;
  for (const auto& c : kCases) {
    anchors += TwoCell(Shape(3, "Line", "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:noFill/><a:ln w=\"9525\">"
                                        "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>" +
                                            std::string(c.ends) + "</a:ln>"));
  }
  xlsSheet* s = load(WithDrawing(anchors, ""));
  ASSERT_EQ(count(s), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const auto& c = kCases[i];
    const KrLineFormat& line = s->peekObjects()->at(i)->shape()->m_line;
    EXPECT_EQ(line.startKind(), c.startKind) << c.ends;
    EXPECT_EQ(line.startSize(), c.startSize) << c.ends;
    EXPECT_EQ(line.endKind(), c.endKind) << c.ends;
    EXPECT_EQ(line.endSize(), c.endSize) << c.ends;
    // The pen gives each end it carries a real length.
    for (const auto& end : {std::make_pair(c.startKind, c.startSize), std::make_pair(c.endKind, c.endSize)}) {
      // An end of kind 0 has no arrowhead, so no length is asked of it.
      if (end.first == 0) continue;
      KrLineEnd e;
      e.kind = static_cast<uint8_t>(end.first);
      e.size = static_cast<uint8_t>(end.second);
      double length = 0, width = 0, inset = 0;
      // The results start at zero and must come back above it: an arrowhead whose size was lost on
      // the way from the file would otherwise pass the checks on its kind and still not be seen.
      // The 15 equals the width of the lines above, 9525 / 635 twips.
      KrPen::lineEndGeometry(15, 1, e, 10000, &length, &width, &inset);
      EXPECT_GT(length, 0) << c.ends;
      EXPECT_GT(width, 0) << c.ends;
    }
  }
}

// Every preset dash has its pen dash style (sysDash the short dash 3:1);
// a value outside the table, and a preset without a value, are solid.
TEST_F(SheetObjects, PresetDashesTakeTheirPenDashStyle) {
  const struct {
    const char* dash;
    // Several presets share a style: sysDot and dot are both 2, dashDot and sysDashDot both 6, and
    // an unknown name reads as solid. The style alone therefore does not tell which preset the
    // file named.
    int32_t style;
  } cases[] = {{"<a:prstDash val=\"solid\"/>", 1},         {"<a:prstDash val=\"sysDot\"/>", 2},
               {"<a:prstDash val=\"dot\"/>", 2},           {"<a:prstDash val=\"dash\"/>", 5},
               {"<a:prstDash val=\"sysDash\"/>", 4},       {"<a:prstDash val=\"dashDot\"/>", 6},
               {"<a:prstDash val=\"sysDashDot\"/>", 6},    {"<a:prstDash val=\"lgDash\"/>", 8},
               {"<a:prstDash val=\"lgDashDot\"/>", 9},     {"<a:prstDash val=\"lgDashDotDot\"/>", 10},
               {"<a:prstDash val=\"sysDashDotDot\"/>", 11}, {"<a:prstDash val=\"wavy\"/>", 1},
               {"<a:prstDash/>", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dash);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
        "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>" +
        std::string(c.dash) + "</a:ln>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, ""))));
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_nStyle, c.style);
  }
}

// A line's corners: bevelled 4, mitred 1, round 3 (looked for in that
// order); without one the default mitre.
TEST_F(SheetObjects, LineJoinsAreRead) {
  const struct {
    const char* join;
    // The last case holds two joins at once. Round stands first in the file, yet bevel is
    // expected, because the kinds are looked for one after the other and the place in the document
    // does not count.
    uint16_t code;
  } cases[] = {{"<a:round/>", 3}, {"<a:bevel/>", 4}, {"<a:miter lim=\"800000\"/>", 1}, {"", 1},
               {"<a:round/><a:bevel/>", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.join);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
        "<a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>" +
        std::string(c.join) + "</a:ln>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, ""))));
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_nJoin, c.code);
  }
}

// A shape whose line comes from its style reference takes the theme's line
// style of that index: its width, dash, compound kind and no-fill; what the
// shape's own line gives wins.
TEST_F(SheetObjects, StyledLinesTakeTheThemesLineStyle) {
  // The index of the reference counts the theme's line styles from 1: the first is dashed and 6350
  // EMU wide, which is 10 twips, the second double and 20 twips, the third draws nothing. The
  // theme's colour is the placeholder phClr, for which the colour given in the shape's reference
  // stands.
  const std::string theme =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
      "<a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
      "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1></a:clrScheme><a:fontScheme name=\"F\"/>"
      "<a:fmtScheme name=\"S\"><a:fillStyleLst/><a:lnStyleLst>"
      "<a:ln w=\"6350\" cmpd=\"sng\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:prstDash val=\"dash\"/></a:ln>"
      "<a:ln w=\"12700\" cmpd=\"dbl\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
      "<a:ln w=\"19050\"><a:noFill/></a:ln></a:lnStyleLst><a:effectStyleLst/><a:bgFillStyleLst/>"
      "</a:fmtScheme></a:themeElements></a:theme>";
  const struct {
    int idx;
    const char* ownLine;
    // Each property is settled by itself. An own width of 38100 gives 60 twips but leaves the
    // theme's double line, an own dash leaves the theme's width of 10. In the last case an own
    // fill brings back a line the theme switches off, at the theme's width of 19050 EMU, 30 twips.
    uint8_t style, compound;
    int32_t widthTwips;
  } cases[] = {
      {2, "", 1, 2, 20},                                  // the theme's 1 pt double line
      {1, "", 5, 1, 10},                                  // a dashed half point
      {3, "", 0, 0, 0},                                   // the theme's style draws no line
      {2, "<a:ln w=\"38100\"/>", 1, 2, 60},               // the shape's own width
      {1, "<a:ln><a:prstDash val=\"sysDot\"/></a:ln>", 2, 1, 10},  // its own dash
      {3, "<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>", 1, 1, 30},  // its own fill
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + " " + c.ownLine);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>" +
        std::string(c.ownLine);
    const std::string style = "<xdr:style><a:lnRef idx=\"" + std::to_string(c.idx) +
                              "\"><a:srgbClr val=\"00FF00\"/></a:lnRef><a:fillRef idx=\"0\"/>"
                              "<a:effectRef idx=\"0\"/><a:fontRef idx=\"minor\"/></xdr:style>";
    XlsxFixture f = WithDrawing(TwoCell(Shape(3, "S", spPr, style)));
    // The theme is found through a relationship of the workbook, not of the drawing. Both the
    // relationship and the part have to be added before the package is built in load.
    f.workbookRels += Rel("rTh", "theme", "theme/theme1.xml");
    f.parts.push_back({"xl/theme/theme1.xml", theme});
    xlsSheet* s = load(f);
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_nStyle, c.style);
    // Style 0 means that no line is drawn, so its width and compound kind are of no interest.
    if (c.style == 0) continue;
    EXPECT_EQ(shape->m_line.m_nCompound, c.compound);
    EXPECT_EQ(shape->m_line.m_nWidth, c.widthTwips);
  }
}

// A shape whose fill comes from its style reference takes the theme's fill
// style of that index in the reference's colour: a gradient stays one, a
// style without fill leaves the shape unfilled; the shape's own fill wins,
// its colour giving way to the reference's only where it names none.
TEST_F(SheetObjects, StyledFillsTakeTheThemesFillStyle) {
  // The reference's red takes the place of phClr. Style 1 becomes solid red, style 2 a gradient
  // from red to the theme's own blue, style 3 no fill. The colour scheme holds just dk1 and lt1 on
  // purpose: accent6 cannot be resolved, and that is what the fallback case needs.
  const std::string theme =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
      "<a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
      "</a:clrScheme><a:fontScheme name=\"F\"/><a:fmtScheme name=\"S\"><a:fillStyleLst>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill>"
      "<a:noFill/></a:fillStyleLst><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/>"
      "</a:fmtScheme></a:themeElements></a:theme>";
  const struct {
    int idx;
    int32_t type;
    uint32_t colour;  // 0x00BBGGRR
    // An own fill overrides a style without fill in both of the last cases. The difference is the
    // colour: the accent6 one ends up red from the reference, while the direct FFFF00 is used as
    // it is and reads 0x00FFFF in painter order.
    const char* ownFill;
  } cases[] = {{1, kFillSolid, 0x0000FF, ""},
               {2, kFillGradient, 0x0000FF, ""},
               {3, kFillNone, 0, ""},
               // The shape's own colour names no colour of the theme: the
               // reference's stands for it.
               {3, kFillSolid, 0x0000FF, "<a:solidFill><a:schemeClr val=\"accent6\"/></a:solidFill>"},
               {3, kFillSolid, 0x00FFFF, "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + " " + c.ownFill);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>" +
        std::string(c.ownFill);
    const std::string style = "<xdr:style><a:lnRef idx=\"0\"/><a:fillRef idx=\"" + std::to_string(c.idx) +
                              "\"><a:srgbClr val=\"FF0000\"/></a:fillRef><a:effectRef idx=\"0\"/>"
                              "<a:fontRef idx=\"minor\"/></xdr:style>";
    XlsxFixture f = WithDrawing(TwoCell(Shape(3, "S", spPr, style)));
    f.workbookRels += Rel("rTh", "theme", "theme/theme1.xml");
    f.parts.push_back({"xl/theme/theme1.xml", theme});
    xlsSheet* s = load(f);
    ASSERT_EQ(count(s), 1);
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nType, c.type);
    if (c.type == kFillNone) continue;
    // The reference's red; a gradient runs from it to the theme's blue.
    EXPECT_EQ(shape->m_fill.m_crColor, c.colour);
    // The gradient's last stop is kept as the back colour; blue sits in the high byte.
    if (c.type == kFillGradient) EXPECT_EQ(shape->m_fill.m_crBackColor, 0xFF0000u);
  }
}

// One shape with many settings at once, to show that they do not disturb each other. Angles are in
// 60,000ths of a degree, so 5400000 is 90; a line of 25400 EMU is 40 twips; a size of 1400
// hundredths of a point is 280 twips. The adjustment value 30000 is kept unscaled.
TEST_F(SheetObjects, ShapeFormatsTextAndHyperlink) {
  const std::string spPr =
      "<a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm>"
      "<a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 30000\"/></a:avLst></a:prstGeom>"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:prstDash val=\"sysDot\"/>"
      "</a:ln>";
  const std::string text =
      "<xdr:txBody><a:bodyPr anchor=\"b\" lIns=\"0\" wrap=\"none\"/><a:p><a:pPr algn=\"r\"/>"
      "<a:r><a:rPr sz=\"1400\" b=\"1\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:rPr>"
      "<a:t>Big</a:t></a:r><a:br/><a:r><a:t>next</a:t></a:r></a:p><a:p/></xdr:txBody>";
  // The link carries just a relationship id. Its target is in the drawing's relationships, passed
  // as the second argument of WithDrawing, and is marked external, so it is taken as an address
  // and not as a part of the package.
  const std::string linked =
      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"9\" name=\"L\"><a:hlinkClick r:id=\"rL\" tooltip=\"Go\"/></xdr:cNvPr>"
      "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>";
  xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, text)) + TwoCell(linked),
                                 Rel("rL", "hyperlink", "http://example.com/", true)));
  ASSERT_EQ(count(s), 2);
  const xlsSheetObj* o = s->peekObjects()->at(0);
  const KrShape* shape = o->shape();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(o->getRotation(), 90);
  EXPECT_TRUE(o->isFlippedH());
  EXPECT_EQ(shape->m_nRotation, 90);
  EXPECT_EQ(shape->m_bFlipH, 1);
  EXPECT_EQ(shape->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(shape->m_fill.m_crColor, 0x0000FFu);  // red in the low byte
  EXPECT_EQ(shape->m_line.m_nStyle, 2);
  EXPECT_EQ(shape->m_line.m_crColor, 0xFF0000u);
  EXPECT_EQ(shape->m_line.m_nWidth, 40);
  EXPECT_EQ(shape->m_adjust.value[0], 30000);
  ASSERT_EQ(o->text.paragraphs.size(), 2u);
  EXPECT_EQ(o->text.anchor, 2);
  EXPECT_EQ(o->text.wrap, 0);
  EXPECT_EQ(o->text.insets[0], 0);
  const xlsShapeParagraph& p = o->text.paragraphs[0];
  EXPECT_EQ(p.align, 2);
  // The line break is a run of its own between the two text runs, which makes three. Code that
  // counts runs or looks for the second text by index has to allow for it.
  ASSERT_EQ(p.runs.size(), 3u);
  EXPECT_EQ(p.runs[0].sizeTwips, 280);
  EXPECT_EQ(p.runs[0].bold, 1);
  EXPECT_EQ(p.runs[0].colour, 0x00FF00u);
  // The break gives one newline and the end of the first paragraph another. The second paragraph
  // is empty but still counts, so the text ends in a newline.
  EXPECT_EQ(Utf8(o->text.plainText()), "Big\nnext\n");
  const xlsObjHyperlink* link = s->peekObjects()->at(1)->hyperlink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->kind, 3);
  EXPECT_EQ(Utf8(link->address), "http://example.com/");
  EXPECT_EQ(Utf8(link->tooltip), "Go");
}

// A shape's 3-D body reaches its shape: the bevel of its top face and its
// width and height (EMU); a shape without one stays flat.
TEST_F(SheetObjects, ShapesKeepTheirThreeDBody) {
  // Two shapes that differ only in the 3-D elements. The expected bevel goes through the same name
  // lookup as the reader's names, so the test does not fix its number. For the plain shape the
  // extrusion pointer must be null: its presence is what says that there is a body.
  const std::string place =
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
  const std::string bevelled =
      place + "<a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></a:scene3d>"
              "<a:sp3d><a:bevelT w=\"165100\" h=\"38100\" prst=\"coolSlant\"/></a:sp3d>";
  xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", bevelled)) + TwoCell(Shape(4, "T", place))));
  ASSERT_EQ(count(s), 2);
  const KrShape* shape = s->peekObjects()->at(0)->shape();
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->m_pExtrusion, nullptr);
  EXPECT_EQ(shape->m_pExtrusion->m_nBevelTopPreset, ShapeBevelFromName("coolSlant"));
  EXPECT_GT(shape->m_pExtrusion->m_nBevelTopWidth, 0);
  EXPECT_GT(shape->m_pExtrusion->m_nBevelTopHeight, 0);
  const KrShape* flat = s->peekObjects()->at(1)->shape();
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->m_pExtrusion, nullptr);
}

// A run's underline: none, single for every line kind but the double one,
// which stays double.
TEST_F(SheetObjects, RunUnderlinesKeepTheDoubleLine) {
  // The attribute strings begin with a blank because they are pasted straight after the lang
  // attribute. "wavyDbl" is expected as a single line, so the name has to be compared as a whole;
  // a search for "Dbl" in it would make it double.
  const struct {
    const char* u;
    uint8_t underline;
  } cases[] = {{"", 0}, {" u=\"none\"", 0}, {" u=\"sng\"", 1}, {" u=\"dbl\"", 2}, {" u=\"heavy\"", 1},
               {" u=\"wavyDbl\"", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.u);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
    const std::string text =
        std::string("<xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\"") + c.u + "/><a:t>Line</a:t></a:r></a:p></xdr:txBody>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, text))));
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    ASSERT_EQ(o->text.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(o->text.paragraphs[0].runs[0].underline, c.underline);
  }
}

// A slide-number field keeps its digits; saved as anything else (a
// layout's "<#>", nothing) it reads "*". Other fields keep their text.
TEST_F(SheetObjects, SlideNumberFieldsWithoutDigitsReadAsAStar) {
  // The field's text has to consist of digits throughout: "4a" starts with one and still becomes a
  // star, as does a field with no text element. The rule hangs on the type slidenum, since the
  // date field keeps "May".
  const struct {
    const char* field;
    const char* text;
  } cases[] = {{"<a:fld id=\"{1}\" type=\"slidenum\"><a:t>12</a:t></a:fld>", "12"},
               {"<a:fld id=\"{1}\" type=\"slidenum\"><a:t>&lt;#&gt;</a:t></a:fld>", "*"},
               {"<a:fld id=\"{1}\" type=\"slidenum\"><a:t>4a</a:t></a:fld>", "*"},
               {"<a:fld id=\"{1}\" type=\"slidenum\"/>", "*"},
               {"<a:fld id=\"{1}\" type=\"datetime1\"><a:t>May</a:t></a:fld>", "May"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
    const std::string text = std::string("<xdr:txBody><a:bodyPr/><a:p>") + c.field + "</a:p></xdr:txBody>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, text))));
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    ASSERT_EQ(o->text.paragraphs[0].runs.size(), 1u);
    const std::u16string& got = o->text.paragraphs[0].runs[0].text;
    // Narrows each 16-bit unit to a char, which is exact here because the expected texts are
    // ASCII.
    EXPECT_EQ(std::string(got.begin(), got.end()), c.text);
  }
}

// A run's size: its own sz in hundredths of a point as twips, else 11
// points, whatever size the paragraph's default run properties give.
TEST_F(SheetObjects, RunsWithoutASizeAreElevenPoints) {
  // A size in hundredths of a point divided by 5 gives twips: 1400 becomes 280 and 1050 becomes
  // 210. Without its own size a run is 220, also where the paragraph's default asks for 18 points,
  // which would be 360.
  const struct {
    const char* defRPr;
    const char* rPr;
    int32_t twips;
  } cases[] = {{"", "", 220}, {"<a:defRPr sz=\"1800\"/>", "", 220}, {"<a:defRPr sz=\"1800\"/>", " sz=\"1400\"", 280},
               {"", " sz=\"1050\"", 210}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.defRPr) + c.rPr);
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
    const std::string text = std::string("<xdr:txBody><a:bodyPr/><a:p><a:pPr>") + c.defRPr +
                             "</a:pPr><a:r><a:rPr lang=\"en-US\"" + c.rPr + "/><a:t>Line</a:t></a:r></a:p></xdr:txBody>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "S", spPr, text))));
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    ASSERT_EQ(o->text.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(o->text.paragraphs[0].runs[0].sizeTwips, c.twips);
  }
}

// How an anchor says its object follows the cells: a one-cell anchor 3, an
// absolute one 1, a two-cell one by its editAs (absent or unknown 0).
TEST_F(SheetObjects, AnchorsKeepTheirEditMode) {
  // The same rectangle sits in seven anchors, so that kind and edit mode can be read off side by
  // side. All five two-cell anchors have the kind 2 and differ just in their editAs.
  const std::string rect = Shape(2, "R", "<a:prstGeom prst=\"rect\"/>");
  auto twoCell = [&rect](const char* editAs) {
    return std::string("<xdr:twoCellAnchor") + editAs + ">" + From(1, 0, 1, 0) + From(3, 0, 4, 0, "to") + rect +
           "<xdr:clientData/></xdr:twoCellAnchor>";
  };
  xlsSheet* s = load(WithDrawing(
      twoCell("") + twoCell(" editAs=\"absolute\"") + twoCell(" editAs=\"oneCell\"") + twoCell(" editAs=\"twoCell\"") +
      twoCell(" editAs=\"other\"") + "<xdr:oneCellAnchor>" + From(2, 0, 1, 0) +
      "<xdr:ext cx=\"914400\" cy=\"457200\"/>" + rect + "<xdr:clientData/></xdr:oneCellAnchor>" +
      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"914400\" cy=\"457200\"/>" + rect +
      "<xdr:clientData/></xdr:absoluteAnchor>"));
  ASSERT_EQ(count(s), 7);
  // Kind and mode are separate numberings. A one-cell anchor has the kind 1 and the mode 3, the
  // same mode as editAs "twoCell", while editAs "oneCell" on a two-cell anchor gives the mode 2.
  // One cannot be derived from the other's name.
  const uint8_t kinds[7] = {2, 2, 2, 2, 2, 1, 0}, modes[7] = {0, 1, 2, 3, 0, 3, 1};
  for (int32_t i = 0; i < 7; ++i) {
    const xlsSheetObj* o = s->peekObjects()->at(i);
    EXPECT_EQ(o->anchorKind, kinds[i]) << i;
    EXPECT_EQ(o->editMode, modes[i]) << i;
    // A copy keeps it.
    std::unique_ptr<xlsObj> copy(o->clone(nullptr));
    EXPECT_EQ(static_cast<const xlsSheetObj*>(copy.get())->editMode, modes[i]) << i;
  }
}

// A run's line through the letters ("sngStrike", "dblStrike"), and the colour
// of an outer shadow that is its first effect (with the workbook's theme).
TEST_F(SheetObjects, RunsKeepTheirStrikeAndShadowColour) {
  // The theme is nearly empty; it serves to tell a workbook with a theme from one without. The
  // shadows in the cases have direct colours, so no entry of the scheme is needed to work them
  // out.
  const std::string theme =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
      "<a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
      "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1></a:clrScheme><a:fontScheme name=\"F\"/>"
      "<a:fmtScheme name=\"S\"><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/>"
      "</a:fmtScheme></a:themeElements></a:theme>";
  const struct {
    const char* attrs;
    const char* inner;
    bool withTheme;
    uint8_t strikeout;
    // Signed, so that -1 can mean "no shadow colour". Zero is not free for that: it is black.
    int32_t shadow;
  } cases[] = {
      {"", "", true, 0, -1},
      {" strike=\"sngStrike\"", "", true, 1, -1},
      {" strike=\"dblStrike\"", "", true, 1, -1},
      {" strike=\"noStrike\"", "", true, 0, -1},
      {"", "<a:effectLst><a:outerShdw blurRad=\"38100\"><a:srgbClr val=\"FF0000\"/></a:outerShdw></a:effectLst>", true, 0,
       0x0000FF},
      // Not the first effect, or no theme: no shadow colour.
      {"", "<a:effectLst><a:glow rad=\"1\"><a:srgbClr val=\"00FF00\"/></a:glow><a:outerShdw><a:srgbClr val=\"FF0000\"/>"
           "</a:outerShdw></a:effectLst>",
       true, 0, -1},
      {"", "<a:effectLst><a:outerShdw><a:srgbClr val=\"FF0000\"/></a:outerShdw></a:effectLst>", false, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attrs) + c.inner + (c.withTheme ? "" : " no theme"));
    const std::string spPr =
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/>";
    const std::string text = std::string("<xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\"") + c.attrs + ">" +
                             c.inner + "</a:rPr><a:t>Line</a:t></a:r></a:p></xdr:txBody>";
    XlsxFixture f = WithDrawing(TwoCell(Shape(3, "S", spPr, text)));
    // Without the theme the very same shadow gives no colour, although it names its red directly.
    if (c.withTheme) {
      f.workbookRels += Rel("rTh", "theme", "theme/theme1.xml");
      f.parts.push_back({"xl/theme/theme1.xml", theme});
    }
    xlsSheet* s = load(f);
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    ASSERT_EQ(o->text.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(o->text.paragraphs[0].runs[0].strikeout, c.strikeout);
    EXPECT_EQ(o->text.paragraphs[0].runs[0].shadowColour, c.shadow);
  }
}

// Where a shape's text sits: the block's anchor, and a body centred across
// centres every paragraph whatever its own alignment.
TEST_F(SheetObjects, TextBlocksSitWhereTheirBodySays) {
  // The codes: a block sits at the top 0, in the middle 1 or at the bottom 2, and paragraphs are
  // left 0, centred 1, right 2 or justified 3. The body strings begin with a blank since they are
  // appended to the element's name.
  struct Case {
    const char* body;
    const char* algn;
    uint8_t anchor, align;
  };
  // The fourth and fifth cases show that a body spread over its height ("just", "dist") counts as
  // the middle. In the third the paragraph asks for the right side but anchorCtr makes it 1; with
  // anchorCtr written as 0 the paragraph's own alignment counts.
  const Case kCases[] = {
      {"", "r", 0, 2},
      {" anchor=\"b\"", "l", 2, 0},
      {" anchor=\"ctr\" anchorCtr=\"1\"", "r", 1, 1},
      {" anchor=\"just\"", "justLow", 1, 3},
      {" anchor=\"dist\" anchorCtr=\"0\"", "ctr", 1, 1},
      // Distributed and any other value centre.
      {"", "dist", 0, 1},
      {"", "thaiDist", 0, 1},
  };
  for (const Case& c : kCases) {
    const std::string text = std::string("<xdr:txBody><a:bodyPr") + c.body + "/><a:p><a:pPr algn=\"" + c.algn +
                             "\"/><a:r><a:t>x</a:t></a:r></a:p></xdr:txBody>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "T", "<a:prstGeom prst=\"rect\"/>", text))));
    ASSERT_EQ(count(s), 1) << c.body;
    const xlsSheetObj* o = s->peekObjects()->at(0);
    EXPECT_EQ(o->text.anchor, c.anchor) << c.body;
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    EXPECT_EQ(o->text.paragraphs[0].align, c.align) << c.body;
  }
}

// An anchor whose two corners are one place shows nothing and makes no
// object; one cell wide or high is enough to keep it.
TEST_F(SheetObjects, AnchorsWithoutExtentMakeNoObject) {
  // Four anchors and two objects. The first has equal corners and the last an extent of zero by
  // zero, and both are dropped. The two in between span one cell in one direction and nothing in
  // the other, as a straight line does, and are kept; the names tell which ones were left.
  const std::string rect = "<a:prstGeom prst=\"rect\"/>";
  xlsSheet* s = load(WithDrawing(
      TwoCell(Shape(3, "none", rect), 2, 2, 2, 2) + TwoCell(Shape(4, "kept", rect), 2, 2, 3, 2) +
      TwoCell(Shape(5, "also", rect), 2, 2, 2, 3) + "<xdr:oneCellAnchor>" + From(2, 0, 1, 0) +
      "<xdr:ext cx=\"0\" cy=\"0\"/>" + Shape(6, "empty", rect) + "<xdr:clientData/></xdr:oneCellAnchor>"));
  ASSERT_EQ(count(s), 2);
  EXPECT_EQ(Utf8(s->peekObjects()->at(0)->name), "kept");
  EXPECT_EQ(Utf8(s->peekObjects()->at(1)->name), "also");
}

// A run's colour: its own, else the shape style's font colour, else the
// paragraph's default.
TEST_F(SheetObjects, RunColoursFallBackToTheStyleThenTheParagraph) {
  // The first run names its colour and the second does not, so one paragraph shows both cases. The
  // paragraph's default is green, the run's own red and the style's blue: each colour tells where
  // it came from.
  const std::string para =
      "<a:pPr><a:defRPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:defRPr></a:pPr>";
  const std::string text = "<xdr:txBody><a:bodyPr/><a:p>" + para +
                           "<a:r><a:rPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr><a:t>own</a:t></a:r>"
                           "<a:r><a:t>plain</a:t></a:r></a:p></xdr:txBody>";
  const std::string style =
      "<xdr:style><a:lnRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:lnRef><a:fillRef idx=\"0\"><a:srgbClr "
      "val=\"000000\"/></a:fillRef><a:effectRef idx=\"0\"><a:srgbClr val=\"000000\"/></a:effectRef>"
      "<a:fontRef idx=\"minor\"><a:srgbClr val=\"0000FF\"/></a:fontRef></xdr:style>";
  struct Case {
    std::string extra;
    uint32_t plainColour;
  };
  // The style stands before the text, as the shape's child elements are ordered. Without it the
  // plain run falls to the paragraph's green; with it the style's blue wins, 0xFF0000 in painter
  // order. The first run stays red in both.
  const Case kCases[] = {{text, 0x00FF00u}, {style + text, 0xFF0000u}};
  for (const Case& c : kCases) {
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "T", "<a:prstGeom prst=\"rect\"/>", c.extra))));
    ASSERT_EQ(count(s), 1);
    const xlsSheetObj* o = s->peekObjects()->at(0);
    ASSERT_EQ(o->text.paragraphs.size(), 1u);
    ASSERT_EQ(o->text.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(o->text.paragraphs[0].runs[0].colour, 0x0000FFu);  // red, in the painter's order
    EXPECT_EQ(o->text.paragraphs[0].runs[1].hasColour, 1);
    EXPECT_EQ(o->text.paragraphs[0].runs[1].colour, c.plainColour);
  }
}

// A shape's line takes its compound kind and its caps.
TEST_F(SheetObjects, LinesTakeTheirCompoundKindAndCaps) {
  struct Case {
    const char* attributes;
    uint8_t compound;
    uint16_t cap;
  };
  // Compound kinds run from 1 to 5 in the order sng, dbl, thickThin, thinThick, tri, and caps are
  // flat 0, square 1, round 2. A line that names neither is single with flat ends, the same as one
  // that writes the defaults out.
  const Case kCases[] = {
      {"", 1, 0}, {" cmpd=\"dbl\"", 2, 0}, {" cmpd=\"thickThin\" cap=\"rnd\"", 3, 2},
      {" cmpd=\"thinThick\" cap=\"sq\"", 4, 1}, {" cmpd=\"tri\" cap=\"flat\"", 5, 0}, {" cmpd=\"sng\"", 1, 0},
  };
  for (const Case& c : kCases) {
    const std::string spPr = std::string("<a:prstGeom prst=\"rect\"/><a:ln w=\"38100\"") + c.attributes +
                             "><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>";
    xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "L", spPr, ""))));
    ASSERT_EQ(count(s), 1) << c.attributes;
    const KrShape* shape = s->peekObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_nCompound, c.compound) << c.attributes;
    EXPECT_EQ(shape->m_line.m_nCap, c.cap) << c.attributes;
  }
}

// A shape's gradient keeps its stops in percent of the way, the scale the
// painter lays them out on (stops past 100 % are not drawn).
TEST_F(SheetObjects, GradientStopsLieAlongTheWholeWay) {
  // Positions in the file are thousandths of a percent, so 50000 becomes 50 and 100000 becomes
  // 100. Three stops are used because a gradient of two would also come out right from the fill
  // and back colours alone.
  const std::string spPr =
      "<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst>"
      "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"50000\"><a:srgbClr val=\"00FF00\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>";
  xlsSheet* s = load(WithDrawing(TwoCell(Shape(3, "G", spPr, ""))));
  ASSERT_EQ(count(s), 1);
  const KrShape* shape = s->peekObjects()->at(0)->shape();
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->m_fill.m_nType, kFillGradient);
  ASSERT_EQ(shape->m_fill.m_aStops.count(), 3u);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(0)->position, 0);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(1)->position, 50);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(2)->position, 100);
  EXPECT_EQ(shape->m_fill.m_aStops.elementAt(2)->color & 0xFFFFFF, 0xFF0000u);  // blue in the high byte
}

// DrawingML effects of sheet shapes and pictures reach the shape format:
// glow, soft edge, outer and preset shadows;
// a shape without a list keeps none, and a list nested past what effects
// use reads what it can.
TEST_F(SheetObjects, ShapeEffectsReachTheShapeFormat) {
  // Effect lengths are kept in thousandths of a twip: 12700 EMU are 20 twips and so 20000, a
  // distance of 25400 is 40000 and a blur of 38100 is 60000. Opacity is kept on a scale of 255,
  // where 40 % is 102.
  const std::string rect = "<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
  const std::string effects =
      "<a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"00FF00\"><a:alpha val=\"40000\"/></a:srgbClr></a:glow>"
      "<a:outerShdw blurRad=\"38100\" dist=\"25400\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"0\">"
      "<a:srgbClr val=\"000000\"/></a:outerShdw><a:softEdge rad=\"12700\"/></a:effectLst>";
  // The preset shadow and the soft edge come before forty glows nested in one another. Whatever
  // becomes of the deep part, the two entries before it must be read, and the drawing must still
  // open with all three shapes.
  std::string deep = "<a:effectLst><a:prstShdw prst=\"shdw1\" dist=\"25400\"/><a:softEdge rad=\"25400\"/>";
  for (int i = 0; i < 40; ++i) deep += "<a:glow rad=\"12700\">";
  for (int i = 0; i < 40; ++i) deep += "</a:glow>";
  deep += "</a:effectLst>";
  xlsSheet* s = load(WithDrawing(TwoCell(Shape(2, "E", rect + effects)) + TwoCell(Shape(3, "P", rect)) +
                                 TwoCell(Shape(4, "D", rect + deep))));
  ASSERT_EQ(count(s), 3);
  const KrShape* e = s->peekObjects()->at(0)->shape();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->hasEffects());
  EXPECT_EQ(e->glow().radius, 100000);  // 5 points in thousandths of a twip
  EXPECT_EQ(e->glow().color, 0x00FF00u);
  EXPECT_EQ(e->glow().alpha, 102);
  EXPECT_EQ(e->softEdge().radius, 20000);
  EXPECT_EQ(e->outerShadow().distance, 40000);
  EXPECT_EQ(e->outerShadow().blurRadius, 60000);
  EXPECT_FALSE(e->hasShadow());  // an outer shadow draws as an effect
  const KrShape* plain = s->peekObjects()->at(1)->shape();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->hasEffects());
  EXPECT_FALSE(plain->hasShadow());
  const KrShape* d = s->peekObjects()->at(2)->shape();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->softEdge().radius, 40000);
  EXPECT_TRUE(d->hasShadow());  // a preset shadow is a classic one
}

// The group's child space starts at 635 EMU, one twip, and its member is 3175 x 6350 EMU, 5 x 10
// twips, so it reaches from 1 to 6 across and 1 to 11 down. The space written in the file is 10
// wide; the expected one ends at 6, because the picture that would have been the second member is
// left out.
TEST_F(SheetObjects, GroupsKeepTheirMembersInTheirChildSpace) {
  const std::string group =
      "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"4\" name=\"G\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
      "<xdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"635000\"/>"
      "<a:chOff x=\"635\" y=\"635\"/><a:chExt cx=\"6350\" cy=\"6350\"/></a:xfrm></xdr:grpSpPr>" +
      Shape(5, "A", "<a:xfrm><a:off x=\"635\" y=\"635\"/><a:ext cx=\"3175\" cy=\"6350\"/></a:xfrm>") +
      Picture(6, "rP") + "</xdr:grpSp>";
  xlsSheet* s = load(WithDrawing(TwoCell(group), Rel("rP", "image", "../media/p.png")));
  ASSERT_EQ(count(s), 1);
  const xlsSheetObj* g = s->peekObjects()->at(0);
  ASSERT_TRUE(g->isGroupObject());
  const auto* grp = static_cast<const xlsGroup*>(g);
  EXPECT_EQ(grp->getObjectType(), xlsSheetObj::kKindGroup);
  // The child space is refitted to the member read: 1..6 across, 1..11 down
  // (in units of its first corner: a space this small is kept enlarged).
  const int32_t unit = grp->childBox.left;
  ASSERT_GT(unit, 0);
  // Compared in multiples of the left edge, since the factor by which a small space is enlarged is
  // not part of the contract tested here; the proportions are.
  EXPECT_EQ(grp->childBox, KrRect(unit, unit, 6 * unit, 11 * unit));
  // The picture part is missing from the package: the picture is left out.
  ASSERT_EQ(grp->childCount(), 1);
  EXPECT_EQ(grp->childAt(0)->logical.right, 6 * unit);
  EXPECT_EQ(grp->childAt(0)->getParent(), g);
  // The identifier search goes into groups: 5 belongs to the member and not to an object of the
  // sheet's own list.
  EXPECT_EQ(s->peekObjects()->findById(5), grp->childAt(0));
}

// Groups carried over from older files give their members a child space of
// a few hundred units: the members still take their share of the group's
// box (two bands of 906 and 954 units across a space of 1860 x 137 over a
// group of 1728 x 173 twips), where rounding the space to twips first left
// them no height.
TEST_F(SheetObjects, MembersOfATinyChildSpaceKeepTheirShareOfTheGroup) {
  // 137 EMU are about a fifth of a twip, so a member's height would round to zero before the
  // group's scale is applied. Scaled first, the band of 906 out of 1860 takes 906 / 1860 x 1728 =
  // 842 twips of the width and both bands take the full 173 of the height.
  const std::string band = "<a:prstGeom prst=\"rect\"/>";
  const std::string group =
      "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"4\" name=\"G\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>"
      "<xdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1097280\" cy=\"109728\"/>"
      "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"1860\" cy=\"137\"/></a:xfrm></xdr:grpSpPr>" +
      Shape(5, "A", "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"906\" cy=\"137\"/></a:xfrm>" + band) +
      Shape(6, "B", "<a:xfrm><a:off x=\"906\" y=\"0\"/><a:ext cx=\"954\" cy=\"137\"/></a:xfrm>" + band) +
      "</xdr:grpSp>";
  xlsSheet* s = load(WithDrawing(TwoCell(group)));
  ASSERT_EQ(count(s), 1);
  const auto* g = static_cast<const xlsGroup*>(s->peekObjects()->at(0));
  ASSERT_TRUE(g->isGroupObject());
  EXPECT_EQ(g->logical, KrRect(0, 0, 1728, 173));
  std::vector<KrRect> got;
  g->layoutChildren(g->logical, 0, [&](xlsSheetObj*, const KrRect& r, int32_t, int32_t) { got.push_back(r); });
  ASSERT_EQ(got.size(), 2u);
  const KrRect want[2] = {KrRect(0, 0, 842, 173), KrRect(842, 0, 1728, 173)};
  for (int i = 0; i < 2; ++i) {
    // Two twips either way are allowed, because the child space is held in whole units and the
    // scaling rounds again. What must not happen is a member without height or a gap between the
    // two.
    EXPECT_NEAR(got[i].left, want[i].left, 2) << i;
    EXPECT_NEAR(got[i].right, want[i].right, 2) << i;
    EXPECT_NEAR(got[i].top, want[i].top, 2) << i;
    EXPECT_NEAR(got[i].bottom, want[i].bottom, 2) << i;
  }
}

TEST_F(SheetObjects, HostileDrawingsOpenWithoutTheBadObjects) {
  // A thousand nested groups: the nesting is cut at the bound.
  std::string deep;
  // The group tags are opened a thousand times with one shape in the innermost. Nesting beyond the
  // bound is not followed, so that shape, identifier 7, must not turn up, while the outermost
  // group is still there as the first object.
  for (int i = 0; i < 1000; ++i) deep += "<xdr:grpSp><xdr:grpSpPr/>";
  deep += Shape(7, "deep", "");
  for (int i = 0; i < 1000; ++i) deep += "</xdr:grpSp>";
  // The pictures fail in different ways: no relationship, a path that climbs out of the package,
  // an external target, and a part that is not an image. Only the one with real picture data makes
  // an object, and the last anchor has no object in it at all. That leaves the group and picture
  // 6.
  XlsxFixture f = WithDrawing(
      TwoCell(deep) + TwoCell(Picture(2, "rMissing")) + TwoCell(Picture(3, "rOut")) + TwoCell(Picture(4, "rExt")) +
          TwoCell(Picture(5, "rNot")) + TwoCell(Picture(6, "rGood")) + "<xdr:twoCellAnchor><xdr:from/></xdr:twoCellAnchor>",
      Rel("rOut", "image", "../../../../etc/passwd") + Rel("rExt", "image", "http://example.com/a.png", true) +
          Rel("rNot", "image", "../media/x.png") + Rel("rGood", "image", "../media/p.png"));
  f.parts.push_back({"xl/media/x.png", "not a picture"});
  f.parts.push_back({"xl/media/p.png", kPng});
  xlsSheet* s = load(f);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(count(s), 2);
  const xlsSheetObj* top = s->peekObjects()->at(0);
  // Counts the groups on the way down through first children and stops at an object that is no
  // group or at a group without members. The result has to stay within kMaxDepth; the exact depth
  // is not fixed here.
  int32_t depth = 0;
  for (const xlsSheetObj* o = top; o != nullptr && o->isGroupObject(); ++depth) {
    const auto* g = static_cast<const xlsGroupBase*>(o);
    o = g->childCount() > 0 ? g->childAt(0) : nullptr;
  }
  EXPECT_LE(depth, xlsGroup::kMaxDepth);
  EXPECT_EQ(s->peekObjects()->findById(7), nullptr);
  EXPECT_EQ(s->peekObjects()->at(1)->getId(), 6u);
  EXPECT_NE(s->peekObjects()->at(1)->pictureId, 0u);
}

TEST_F(SheetObjects, CommentsOfTheCorpusInWalkOrder) {
  static const struct {
    const char* file;
    int32_t count;
    int32_t row, col;  // of the first comment
    const char* author;
    const char* text;  // of the first comment
  } kFiles[] = {
      {"comments.xlsx", 3, 0, 0, "Sven Nissel", "comment top row1 (index0)\n"},
      {"commentTest.xlsx", -1, 0, 0, "Shaun Kalley", "Shaun Kalley:\nComment A1"},
  };
  for (const auto& c : kFiles) {
    xlsSheet* s = loadCorpus(c.file);
    const xlsCommentList* list = s->peekComments();
    ASSERT_NE(list, nullptr) << c.file;
    // A negative count in the table means that the number of comments is not checked for that
    // file; the check below it still asks for at least one.
    if (c.count >= 0) EXPECT_EQ(list->count(), c.count) << c.file;
    ASSERT_GT(list->count(), 0);
    const xlsComment* first = list->at(0);
    EXPECT_EQ(first->row, c.row);
    EXPECT_EQ(first->col, c.col);
    EXPECT_EQ(Utf8(first->author), c.author);
    EXPECT_EQ(Utf8(first->text), c.text) << c.file;
    for (int32_t i = 1; i < list->count(); ++i) {
      const xlsComment* a = list->at(i - 1);
      const xlsComment* b = list->at(i);
      // Strictly ascending by row and then column, which also rules out two comments on one cell.
      EXPECT_TRUE(a->row < b->row || (a->row == b->row && a->col < b->col)) << c.file << " " << i;
    }
  }
  xlsSheet* s = loadCorpus("comments.xlsx");
  EXPECT_EQ(Utf8(s->peekComments()->find(3, 0)->text), "comment top row4 (index3)\n");
}

TEST_F(SheetObjects, CommentTextsOfRunsAndPlainText) {
  // The cell B70000 comes first in the part but last in the list, which is sorted, and its row
  // 69999 does not fit in 16 bits. The author index 7 is past the two authors and gives an empty
  // author, not a lost comment. The reference that is no cell drops its comment.
  const char* comments =
      "<comments><authors><author>A</author><author>B</author></authors><commentList>"
      "<comment ref=\"B70000\" authorId=\"1\"><text><t>plain</t></text></comment>"
      "<comment ref=\"A1\" authorId=\"7\"><text><r><rPr><b/></rPr><t>bold</t></r><r><t> rest</t></r>"
      "<rPh><t>phonetic</t></rPh></text></comment>"
      "<comment ref=\"not a cell\" authorId=\"0\"><text><t>x</t></text></comment>"
      "</commentList></comments>";
  xlsSheet* s = load(WithDrawing("", "", comments));
  const xlsCommentList* list = s->peekComments();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  // The text is joined from the runs; the phonetic text beside them is not part of it. The second
  // run starts at 4, the length of "bold", so run starts count into the joined text.
  EXPECT_EQ(Utf8(list->at(0)->text), "bold rest");
  EXPECT_EQ(list->at(0)->author.length(), 0);  // an author index past the list
  ASSERT_EQ(list->at(0)->runs.size(), 2u);
  EXPECT_EQ(list->at(0)->runs[0].bold, 1);
  EXPECT_EQ(list->at(0)->runs[1].start, 4);
  EXPECT_EQ(list->at(1)->row, 69999);
  EXPECT_EQ(list->at(1)->col, 1);
  EXPECT_EQ(Utf8(list->at(1)->author), "B");
  EXPECT_EQ(Utf8(list->at(1)->text), "plain");
}

TEST_F(SheetObjects, LegacyDrawingShowsTheCommentsShownAllTheTime) {
  const char* comments =
      "<comments><authors><author>A</author></authors><commentList>"
      "<comment ref=\"B2\" authorId=\"0\"><text><r><rPr><b/></rPr><t>A:</t></r><r><t>shown</t></r></text></comment>"
      "<comment ref=\"C5\" authorId=\"0\"><text><t>hidden</t></text></comment>"
      "</commentList></comments>";
  // Builds one VML note. The anchor lists a column, an x offset, a row and a y offset for the
  // first corner and then the same for the second; the note finds its comment by the Row and
  // Column elements, which count from 0.
  auto note = [](int row, int col, bool visible, const char* anchor) {
    return std::string("<v:shape type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\">") +
           (visible ? "<x:Visible/>" : "") + "<x:Anchor>" + anchor + "</x:Anchor><x:Row>" + std::to_string(row) +
           "</x:Row><x:Column>" + std::to_string(col) + "</x:Column></x:ClientData></v:shape>";
  };
  const std::string vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
                          note(1, 1, true, "2, 15, 0, 10, 4, 20, 4, 5") + note(4, 2, false, "3, 15, 3, 10, 5, 20, 7, 5") +
                          note(9, 9, true, "1, 1, 1, 1, 2, 2, 2, 2") +  // a note without its comment
                          note(1, 1, true, "1, 2, 3") + "</xml>";
  xlsSheet* s = load(WithDrawing("", "", comments, vml));
  const xlsCommentList* list = s->peekComments();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->find(1, 1)->visible, 1);
  EXPECT_EQ(list->find(4, 2)->visible, 0);
  // Four notes make one box: the second is not visible, the third has no comment at its cell, and
  // the fourth names B2 again with an anchor of three numbers. Neither the repetition nor the
  // short anchor may add a box or spoil the first one.
  ASSERT_EQ(count(s), 1);
  const xlsSheetObj* box = s->peekObjects()->at(0);
  EXPECT_EQ(box->getObjectType(), xlsSheetObj::kKindComment);
  EXPECT_EQ(box->anchor.col1, 2);
  EXPECT_EQ(box->anchor.dx1, 225);  // 15 px
  EXPECT_EQ(box->anchor.row1, 0);
  // Offsets in the note are pixels and become twips at 15 each: 15 pixels are the 225 above and 10
  // pixels are 150.
  EXPECT_EQ(box->anchor.dy1, 150);
  EXPECT_EQ(box->anchor.col2, 4);
  EXPECT_EQ(box->anchor.row2, 4);
  // The box takes its text from the comment, not from the note's shape, and keeps the comment's
  // runs: "A:" is bold and "shown" is not.
  EXPECT_EQ(Utf8(box->text.plainText()), "A:shown");
  ASSERT_EQ(box->text.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(box->text.paragraphs[0].runs[0].bold, 1);
  EXPECT_EQ(box->text.paragraphs[0].runs[1].bold, 0);
  EXPECT_EQ(box->commentRow, 1);
  EXPECT_EQ(box->commentCol, 1);
  EXPECT_TRUE(box->shape()->hasShadow());
  // The corpus comments are all hidden.
  s = loadCorpus("comments.xlsx");
  for (int32_t i = 0; i < s->peekComments()->count(); ++i) EXPECT_EQ(s->peekComments()->at(i)->visible, 0);
  EXPECT_EQ(count(s), 0);
}

TEST_F(SheetObjects, CommentMadeVisibleOnlyByItsShapeStyleIsShown) {
  const char* comments =
      "<comments><authors><author>A</author></authors><commentList>"
      "<comment ref=\"B2\" authorId=\"0\"><text><t>styled</t></text></comment>"
      "<comment ref=\"C3\" authorId=\"0\"><text><t>spaced</t></text></comment>"
      "<comment ref=\"D4\" authorId=\"0\"><text><t>hidden</t></text></comment>"
      "<comment ref=\"E5\" authorId=\"0\"><text><t>shown again</t></text></comment>"
      "</commentList></comments>";
  // No x:Visible anywhere: the shape's style alone decides.
  auto note = [](int row, int col, const char* style) {
    // Every note has the same anchor and differs in its cell and in the end of its style, so that
    // visibility is the one thing that varies.
    return std::string("<v:shape type=\"#_x0000_t202\" style='position:absolute;") + style +
           "'><x:ClientData ObjectType=\"Note\"><x:Anchor>2, 15, 0, 10, 4, 20, 4, 5</x:Anchor><x:Row>" +
           std::to_string(row) + "</x:Row><x:Column>" + std::to_string(col) + "</x:Column></x:ClientData></v:shape>";
  };
  const std::string vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
                          note(1, 1, "margin-left:80pt;\n  visibility:visible") +
                          note(2, 2, "visibility : visible;z-index:2") + note(3, 3, "visibility:hidden") +
                          note(4, 4, "visibility:hidden;visibility:visible") + "</xml>";
  xlsSheet* s = load(WithDrawing("", "", comments, vml));
  const xlsCommentList* list = s->peekComments();
  ASSERT_NE(list, nullptr);
  // The styles are written unevenly on purpose: a line break before the name, blanks around the
  // colon, a further entry behind it. In the last note visibility is given twice and the later
  // value, visible, counts. Three of the four comments are therefore shown and have a box.
  EXPECT_EQ(list->find(1, 1)->visible, 1);
  EXPECT_EQ(list->find(2, 2)->visible, 1);
  EXPECT_EQ(list->find(3, 3)->visible, 0);
  EXPECT_EQ(list->find(4, 4)->visible, 1);
  ASSERT_EQ(count(s), 3);
  EXPECT_EQ(Utf8(s->peekObjects()->at(0)->text.plainText()), "styled");
  // The corpus sheet's one note shown all the time (B8) has only its style.
  s = loadCorpus("commentTest.xlsx");
  ASSERT_NE(s->peekComments(), nullptr);
  for (int32_t i = 0; i < s->peekComments()->count(); ++i) {
    const xlsComment* c = s->peekComments()->at(i);
    EXPECT_EQ(c->visible, c->row == 7 && c->col == 1 ? 1 : 0) << c->row << "," << c->col;
  }
  ASSERT_EQ(count(s), 1);
  EXPECT_EQ(s->peekObjects()->at(0)->commentRow, 7);
  EXPECT_EQ(s->peekObjects()->at(0)->commentCol, 1);
}

// The button's colour needs the workbook's own theme and both brightness steps applied to the
// accent. If the theme were not handed to the drawing reader, or one of the steps were left out,
// the fill would still be solid but its colour would differ.
TEST_F(SheetObjects, ThemeColoursOfTheCorpusResolve) {
  xlsSheet* s = loadCorpus("ConditionalFormattingSamples.xlsx");
  ASSERT_GE(count(s), 2);
  // A rounded rectangle in accent 1 at 40 % with 60 % added: light blue.
  const xlsSheetObj* button = s->peekObjects()->at(1);
  ASSERT_NE(button->shape(), nullptr);
  EXPECT_EQ(button->shape()->presetNumber(), 2);
  EXPECT_EQ(button->shape()->m_fill.m_nType, kFillSolid);
  const uint32_t c = button->shape()->m_fill.m_crColor;
  EXPECT_EQ(c, 0xE5CCB8u);  // B8CCE5 with red in the low byte
  EXPECT_EQ(button->shape()->m_line.m_nStyle, 1);
  ASSERT_NE(button->hyperlink(), nullptr);
  EXPECT_EQ(button->hyperlink()->kind, 32);  // a place in the workbook
}

TEST_F(SheetObjects, CellHyperlinksOfTheSheetPart) {
  XlsxFixture f;
  // Six entries and four links: the reference that is no cell is dropped, and so is F6, which has
  // neither a relationship nor a location. C3:D4 is one link for its four cells. E5 has both an
  // address and a location, and the link keeps both.
  f.sheets = {"<sheetData/><hyperlinks xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<hyperlink ref=\"B2\" r:id=\"rH\" tooltip=\"Tip\" display=\"Site\"/>"
              "<hyperlink ref=\"C3:D4\" location=\"'Sheet 2'!A1\"/>"
              "<hyperlink ref=\"E5\" r:id=\"rM\" location=\"part\"/>"
              "<hyperlink ref=\"not a ref\" location=\"x\"/><hyperlink ref=\"F6\"/>"
              "<hyperlink ref=\"G7\" r:id=\"rF\"/></hyperlinks>"};
  f.parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships>" + xlsxdraw::Rel("rH", "hyperlink", "http://example.com/", true) +
                         xlsxdraw::Rel("rM", "hyperlink", "mailto:a@b.c", true) +
                         xlsxdraw::Rel("rF", "hyperlink", "https://example.com/page#part", true) + "</Relationships>"});
  xlsSheet* s = load(f);
  const xlsHyperlinkList* links = s->peekHyperlinks();
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->count(), 4);
  // A cell's target keeps its "#": a web page's fragment is no place in
  // the workbook.
  static const struct {
    int32_t row, col, kind;
    const char* address;
    const char* location;
  } kLinks[] = {{1, 1, 3, "http://example.com/", ""},
                {3, 3, 32, "", "'Sheet 2'!A1"},
                {4, 4, 15, "mailto:a@b.c", "part"},
                {6, 6, 1, "https://example.com/page#part", ""}};
  for (const auto& e : kLinks) {
    // The search asks whether a cell lies in a link's range, not whether it is the range's first
    // cell: the second row of the table looks up D4, the far corner of C3:D4.
    const xlsHyperlink* l = links->find(e.row, e.col);
    ASSERT_NE(l, nullptr) << e.row;
    EXPECT_EQ(l->kind, e.kind) << e.row;
    EXPECT_EQ(Utf8(l->address), e.address) << e.row;
    EXPECT_EQ(Utf8(l->location), e.location) << e.row;
  }
  EXPECT_EQ(Utf8(links->find(1, 1)->tooltip), "Tip");
  EXPECT_EQ(Utf8(links->find(1, 1)->display), "Site");
  EXPECT_NE(links->find(2, 2), nullptr);  // C3, the first cell of C3:D4
  EXPECT_EQ(links->find(0, 0), nullptr);
}

TEST_F(SheetObjects, AlternateContentFallsBackWhenItsChoiceGivesNothing) {
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                         "xmlns:xdr14=\"http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing\"";
  // A rectangle serves as the readable choice, against a picture as its fallback, so that the kind
  // of the object made tells which branch was taken.
  const std::string box = Shape(5, "box", "<a:prstGeom prst=\"rect\"/>");
  // An ink content part the engine does not read, with its picture as the
  // fallback; a choice the engine reads wins over its fallback; nested
  // blocks are followed.
  const std::string anchors =
      TwoCell("<mc:AlternateContent " + mc + "><mc:Choice Requires=\"xdr14\"><xdr14:contentPart r:id=\"rInk\"/>"
              "</mc:Choice><mc:Fallback>" + Picture(2, "rP") + "</mc:Fallback></mc:AlternateContent>") +
      TwoCell("<mc:AlternateContent " + mc + "><mc:Choice Requires=\"xdr14\">" + box +
              "</mc:Choice><mc:Fallback>" + Picture(3, "rP") + "</mc:Fallback></mc:AlternateContent>") +
      TwoCell("<mc:AlternateContent " + mc + "><mc:Choice Requires=\"a14\"><mc:AlternateContent><mc:Choice>" +
              Picture(4, "rP") + "</mc:Choice></mc:AlternateContent></mc:Choice></mc:AlternateContent>") +
      TwoCell("<mc:AlternateContent " + mc + "><mc:Choice Requires=\"xdr14\"><xdr14:contentPart/></mc:Choice>"
              "</mc:AlternateContent>");
  XlsxFixture f = WithDrawing(anchors, Rel("rP", "image", "../media/image1.png"));
  f.parts.push_back({"xl/media/image1.png", kPng});
  xlsSheet* s = load(f);
  // Four blocks and three objects. What decides is whether the choice yields an object: the ink
  // part yields none and its fallback picture is used, the rectangle wins over its fallback, and
  // the nested block is read through. The last block has an empty choice and no fallback and
  // leaves nothing.
  ASSERT_EQ(count(s), 3);
  EXPECT_EQ(s->peekObjects()->at(0)->getObjectType(), xlsSheetObj::kKindPicture);
  EXPECT_NE(s->peekObjects()->at(0)->pictureId, 0u);
  EXPECT_EQ(s->peekObjects()->at(1)->getObjectType(), xlsSheetObj::kKindRectangle);
  EXPECT_EQ(s->peekObjects()->at(2)->getObjectType(), xlsSheetObj::kKindPicture);
}

TEST_F(SheetObjects, CommentBoxesTakeTheFillTheirShapeGives) {
  const char* comments =
      "<comments><authors><author>A</author></authors><commentList>"
      "<comment ref=\"B2\" authorId=\"0\"><text><t>red</t></text></comment>"
      "<comment ref=\"C3\" authorId=\"0\"><text><t>plain</t></text></comment></commentList></comments>";
  // A null fill leaves the attribute out altogether, which is different from an empty one: it is
  // the case where the box has to use its default colour.
  auto note = [](int row, int col, const char* fill) {
    return std::string("<v:shape type=\"#_x0000_t202\"") + (fill != nullptr ? std::string(" fillcolor=\"") + fill + "\"" : "") +
           "><x:ClientData ObjectType=\"Note\"><x:Visible/><x:Anchor>3, 15, 0, 10, 5, 20, 4, 5</x:Anchor><x:Row>" +
           std::to_string(row) + "</x:Row><x:Column>" + std::to_string(col) + "</x:Column></x:ClientData></v:shape>";
  };
  const std::string vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
                          note(1, 1, "#ff0000") + note(2, 2, nullptr) + "</xml>";
  xlsSheet* s = load(WithDrawing("", "", comments, vml));
  ASSERT_EQ(count(s), 2);
  EXPECT_EQ(s->peekObjects()->at(0)->shape()->m_fill.m_crColor, 0x0000FFu);
  // The default fill is a light yellow, red and green full and blue 0xE1, which puts E1 in the
  // high byte.
  EXPECT_EQ(s->peekObjects()->at(1)->shape()->m_fill.m_crColor, 0xE1FFFFu);
}

TEST(SheetObjectModel, IdentifiersAndDrawingOrder) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObjList list;
  // Objects are created with new and pass to the list when they are added; the test deletes just
  // the one it takes out again.
  auto make = [sheet](uint32_t id) {
    auto* o = new xlsSheetObj(sheet);
    o->setId(id);
    return o;
  };
  EXPECT_EQ(list.nextFreeId(), 1u);
  xlsSheetObj* a = make(1);
  xlsSheetObj* b = make(2);
  xlsSheetObj* d = make(4);
  ASSERT_TRUE(list.add(a));
  ASSERT_TRUE(list.add(b));
  ASSERT_TRUE(list.add(d));
  // 1, 2 and 4 in use: 3; then, with 3 taken, 5.
  EXPECT_EQ(list.nextFreeId(), 3u);
  xlsSheetObj* c = make(3);
  // Placed directly after b, so c gets index 2 and d moves up to 3. Positions are the drawing
  // order, with the last index on top.
  ASSERT_TRUE(list.insertAfter(b, c));
  EXPECT_EQ(list.indexOf(c), 2);
  // Asking for the next identifier does not reserve it; it stays the answer until an object with
  // that identifier has been added.
  EXPECT_EQ(list.nextFreeId(), 5u);
  // A member of a group holds its identifier too.
  auto* g = new xlsGroup(sheet);
  g->setId(6);
  g->addChild(make(5));
  ASSERT_TRUE(list.add(g));
  EXPECT_EQ(list.nextFreeId(), 7u);
  // Order: a b c d g.
  list.bringForward(a);
  EXPECT_EQ(list.indexOf(a), 1);
  // The places traced from the start: a b c d g becomes b a c d g by the single step above, b c d
  // g a when a goes to the front, d b c g a when d goes to the back, and d b c a g after the last
  // step of a. Moves at either end change nothing.
  list.bringToFront(a);
  EXPECT_EQ(list.indexOf(a), 4);
  list.bringToFront(a);  // already on top
  EXPECT_EQ(list.indexOf(a), 4);
  list.sendToBack(d);
  EXPECT_EQ(list.indexOf(d), 0);
  list.sendBackward(d);  // already at the bottom
  EXPECT_EQ(list.indexOf(d), 0);
  list.sendBackward(a);
  EXPECT_EQ(list.indexOf(a), 3);
  // Unlinked objects are the caller's; the list forgets them.
  ASSERT_TRUE(list.unlink(c));
  // The second call finds nothing and returns false, so unlinking reports whether the list held
  // the object. From the first call on the object belongs to the caller, who deletes it below.
  EXPECT_FALSE(list.unlink(c));
  EXPECT_EQ(list.findById(3), nullptr);
  delete c;
  EXPECT_FALSE(list.isFull());
  // A full set of identifiers wraps around to the first free one.
  xlsSheetObjList many;
  // Identifiers run from 1 to 65,535. All but 300 are used, with the highest added last, so a
  // search that just counted on from there would run out of the range; it has to start again from
  // the bottom to find 300.
  for (uint32_t id = 1; id < 0x10000; ++id) {
    if (id != 300) many.add(make(id));
  }
  EXPECT_FALSE(many.isFull());
  EXPECT_EQ(many.nextFreeId(), 300u);
  many.add(make(300));
  EXPECT_TRUE(many.isFull());  // 65,535 objects
}

// Members of a group carry the grouped mark and move past together; a
// list copied for another sheet keeps every identifier; detached objects
// are the caller's.
TEST(SheetObjectModel, GroupedMovesCopiesAndDetaching) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheet* other = book.addSheet(1);
  auto make = [sheet](uint32_t id) {
    auto* o = new xlsSheetObj(sheet);
    o->setId(id);
    return o;
  };
  xlsSheetObjList list;
  for (uint32_t id = 1; id <= 5; ++id) ASSERT_TRUE(list.add(make(id)));
  xlsSheetObj* first = list.at(0);
  // 2 and 3 move together: bringing 1 forward passes both.
  list.setGroupedMark(list.at(1));
  list.setGroupedMark(list.at(2));
  list.bringForward(first);
  EXPECT_EQ(list.indexOf(first), 3);
  list.bringForward(first);  // past 4, which carries no mark
  EXPECT_EQ(list.indexOf(first), 4);
  list.bringForward(first);  // already on top
  EXPECT_EQ(list.indexOf(first), 4);
  list.sendBackward(first);
  EXPECT_EQ(list.indexOf(first), 3);
  list.sendBackward(first);  // past 4
  EXPECT_EQ(list.indexOf(first), 2);
  list.sendBackward(first);  // past 3 and 2
  EXPECT_EQ(list.indexOf(first), 0);
  list.at(4)->mark = 1;
  list.clearMarks();
  EXPECT_EQ(list.at(4)->mark, 0);

  // A copy for another sheet: the same identifiers and id candidate.
  auto* g = new xlsGroup(sheet);
  g->setId(9);
  g->addChild(make(8));
  ASSERT_TRUE(list.add(g));
  // In use are 1 to 5 and 9 in the list, and 8 inside the group; 6 is the lowest one free.
  EXPECT_EQ(list.nextFreeId(), 6u);
  xlsSheetObjList copy;
  // The target list is not empty before the copy. Its old object must be gone afterwards: copying
  // replaces the content and does not append to it.
  ASSERT_TRUE(copy.add(make(77)));
  ASSERT_TRUE(copy.copyFrom(list, other, nullptr));
  ASSERT_EQ(copy.count(), list.count());
  EXPECT_EQ(copy.findById(77), nullptr);
  // The 8 belongs to a member, so this also checks the inside of the copied group: the member is a
  // different object from the source's and it too has moved to the other sheet.
  for (uint32_t id : {1u, 3u, 5u, 9u, 8u}) {
    xlsSheetObj* found = copy.findById(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_NE(found, list.findById(id)) << id;
    EXPECT_EQ(found->getSheet(), other) << id;
  }
  // The group's copy is a group holding a copy of its member.
  xlsSheetObj* group = copy.findById(9);
  ASSERT_TRUE(group->isGroupObject());
  EXPECT_EQ(static_cast<xlsGroup*>(group)->childCount(), 1);
  EXPECT_EQ(static_cast<xlsGroup*>(group)->childAt(0)->getParent(), group);
  EXPECT_EQ(copy.nextFreeId(), 6u);

  // Detaching hands over the objects of the list itself: five plain ones and the group. The
  // group's member is not listed separately, since it goes with its group, and deleting it as well
  // would free it twice.
  std::vector<xlsSheetObj*> taken = copy.detachAll();
  EXPECT_EQ(copy.count(), 0);
  EXPECT_EQ(taken.size(), 6u);
  for (xlsSheetObj* o : taken) delete o;
}

TEST(SheetObjectModel, LinkRecordsAndVertexCopies) {
  // The create call returns 1 when it has made a record and 0 when the object has one already or
  // there is no object. Clearing empties the record's address but leaves the record in place,
  // which is why the pointer can still be read after it.
  xlsxBook book(nullptr);
  xlsSheetObj o(book.addSheet(0));
  EXPECT_EQ(xlsCreateLinkRecord(&o), 1);
  ASSERT_NE(o.hyperlink(), nullptr);
  EXPECT_EQ(xlsCreateLinkRecord(&o), 0);
  o.hyperlink()->address = KrString("http://example.com/");
  xlsClearLink(o.hyperlink(), &o);
  EXPECT_TRUE(o.hyperlink()->address.isEmpty());
  EXPECT_EQ(xlsCreateLinkRecord(nullptr), 0);

  KrTypedArray<KrPoint> source;
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(source.append(KrPoint(i, 10 * i)));
  static const struct {
    int32_t start, first, count;
    // The size follows from where the copied points end. Four points from position 1 end at 5, so
    // the target grows from 2 to 5. Five points asked from index 3 of a source of four are cut to
    // one, which goes to position 2 and makes the size 3.
    uint32_t size;     // of the target after the copy (it starts with 2)
    int32_t atStart;   // x of the target's point at start (-1: unchanged)
  } kCases[] = {
      {0, 1, 2, 2, 1},   // fits
      {1, 0, 4, 5, 0},   // grows
      {2, 3, 5, 3, 3},   // only what the source holds
      {0, 4, 2, 2, -1},  // nothing left in the source
      {0, -1, 2, 2, -1},
  };
  for (const auto& c : kCases) {
    KrTypedArray<KrPoint> target;
    ASSERT_TRUE(target.append(KrPoint(-1, -1)));
    ASSERT_TRUE(target.append(KrPoint(-1, -1)));
    // The call returns true also when there is nothing to copy, as with a start past the source or
    // a negative one. True means that the target is in order, not that points were written; the -1
    // points show that it was left alone.
    EXPECT_TRUE(xlsCopyVertices(&target, c.start, source, c.first, c.count)) << c.start << "," << c.first;
    EXPECT_EQ(target.count(), c.size) << c.start << "," << c.first;
    if (c.start < static_cast<int32_t>(target.count())) {
      EXPECT_EQ(target.elementAt(static_cast<uint32_t>(c.start))->x, c.atStart) << c.start << "," << c.first;
    }
  }
}

TEST(SheetObjectModel, ObjectsFromInsertIdentifiersAndRecordKinds) {
  const struct {
    // Two answers mean "no type": 0 for an identifier that has no entry, such as 50, 100 or 1000,
    // and -1 for certain others, such as 113, 150 and 342. The latter is one past 341, which still
    // gives a type.
    int32_t id, type;
  } kIds[] = {{305, 8}, {304, 7}, {341, 88}, {342, -1}, {113, -1}, {150, -1}, {50, 0}, {1000, 0}, {7, 7}, {101, 32},
              {112, 206}, {201, 1}, {428, 99}, {506, 312}, {628, 134}, {720, 188}, {816, 52}, {912, 189}, {100, 0}};
  for (const auto& c : kIds) EXPECT_EQ(xlsMapShapeIdToType(c.id), c.type) << c.id;
  // And back: the first identifier that gives the type; 101 for a type no
  // identifier gives and outside 1-327.
  const struct {
    // 101 is both a real answer, for type 32, and the fallback. Types outside 1 to 327 get it, and
    // so do 20 and 75, which no identifier gives.
    int32_t type, id;
  } kTypes[] = {{32, 101}, {34, 104}, {206, 110}, {1, 201}, {3, 301}, {88, 341}, {13, 401},
                {312, 506}, {327, 709}, {200, 908}, {52, 816}, {75, 101}, {20, 101}, {0, 101}, {328, 101}, {-5, 101}};
  for (const auto& c : kTypes) {
    EXPECT_EQ(xlsMapShapeTypeToId(c.type), c.id) << c.type;
    // The way back is tried only where the identifier is a real match. For the types that fell
    // back to 101 it would give 32 and not the type that was asked for.
    if (c.id != 101 || c.type == 32) EXPECT_EQ(xlsMapShapeIdToType(c.id), c.type) << c.type;
  }
  const struct {
    int32_t type, width, height;
  } kSizes[] = {{74, 1400, 1400}, {117, 1670, 965}, {55, 763, 763}, {182, 1915, 1339}, {45, 1400, 965}, {1, 1400, 1400}};
  for (const auto& c : kSizes) {
    // Width and height go in with the general size and are changed only for types with proportions
    // of their own. Type 1 comes back with the 1400 x 1400 it was given, so a caller has to fill
    // both in first.
    int32_t w = 1400, h = 1400;
    xlsGetDefaultShapeSize(c.type, &w, &h);
    EXPECT_EQ(w, c.width) << c.type;
    EXPECT_EQ(h, c.height) << c.type;
  }
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  // Freehand identifiers, unmapped ones and 14-100 make nothing.
  for (int32_t id : {13, 110, 111, 112, 14, 60, 100, 342, 1000}) EXPECT_EQ(xlsCreateSheetObjForShape(id, sheet, false), nullptr) << id;
  // 103 and 102 are connectors that differ in their arrowheads: 103 has the kind 2 at both ends
  // and 102 at its end alone. The type is 32 in the first case, the same as for 101, so the ends
  // are the only trace of which one was inserted.
  std::unique_ptr<xlsSheetObj> both(xlsCreateSheetObjForShape(103, sheet, false));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->getShapeType(), 32);
  EXPECT_EQ(both->shape()->m_line.startKind(), 2);
  EXPECT_EQ(both->shape()->m_line.endKind(), 2);
  std::unique_ptr<xlsSheetObj> end(xlsCreateSheetObjForShape(102, sheet, false));
  EXPECT_EQ(end->shape()->m_line.startKind(), 0);
  EXPECT_EQ(end->shape()->m_line.endKind(), 2);
  std::unique_ptr<xlsSheetObj> pic(xlsCreateSheetObjForShape(1, sheet, true));
  EXPECT_EQ(pic->getObjectType(), xlsSheetObj::kKindPicture);
  // Record kinds: a table of kind to object kind; 13 (edit box) makes none.
  const struct {
    int32_t kind, objectKind;
  } kKinds[] = {{1, xlsSheetObj::kKindLine},      {2, xlsSheetObj::kKindRectangle}, {3, xlsSheetObj::kKindOval},
                {4, xlsSheetObj::kKindArc},       {5, xlsSheetObj::kKindChart},     {6, xlsSheetObj::kKindRectangle},
                {8, xlsSheetObj::kKindPicture},   {9, xlsSheetObj::kKindPolygon},   {25, xlsSheetObj::kKindRectangle}};
  for (const auto& c : kKinds) {
    std::unique_ptr<xlsSheetObj> o(xlsCreateSheetObjForKind(c.kind, sheet));
    ASSERT_NE(o, nullptr) << c.kind;
    EXPECT_EQ(o->getObjectType(), c.objectKind) << c.kind;
  }
  EXPECT_EQ(xlsCreateSheetObjForKind(13, sheet), nullptr);
  // The import factory takes shape types, not insert identifiers: 201, a chart frame's type in the
  // drawing layer, makes no object here, while 209 makes a group.
  EXPECT_EQ(xlsCreateSheetObjForImport(201, sheet, false), nullptr);
  std::unique_ptr<xlsSheetObj> group(xlsCreateSheetObjForImport(209, sheet, false));
  EXPECT_TRUE(group->isGroupObject());
  std::unique_ptr<xlsSheetObj> free(xlsCreateFreeformObj(sheet));
  EXPECT_EQ(free->getShapeType(), xlsSheetObj::kFreeform);
}

// A new or imported object's shape reads its format the way its sheet's
// file format does: an XLSX sheet's new shape tells the host it takes the
// DrawingML format panel (capability bit 0), as the file's own shapes do.
TEST(SheetObjectModel, NewShapesTakeTheirSheetsFileFormat) {
  // The same seven objects are made on a sheet of each file format, so that whatever differs
  // between the two rounds comes from the sheet and not from the arguments.
  xlsxBook xlsx(nullptr);
  xlsBook biff(nullptr, false, false);
  xlsSheet* sheets[2] = {xlsx.addSheet(0), biff.addSheet(0)};
  for (int k = 0; k < 2; ++k) {
    const bool ooxml = k == 0;
    // The model's preset: an imported picture keeps its outline (an
    // ellipse, 3) on an XLSX sheet only; an inserted picture takes its
    // identifier's.
    const struct {
      const char* what;
      xlsSheetObj* object;
      int32_t preset;
    } kMade[] = {{"shape 201", xlsCreateSheetObjForShape(201, sheets[k], false), 1},
                 {"connector 103", xlsCreateSheetObjForShape(103, sheets[k], false), 32},
                 {"picture", xlsCreateSheetObjForShape(1, sheets[k], true), 1},
                 {"picture of 3", xlsCreateSheetObjForShape(3, sheets[k], true), 3},
                 {"imported rectangle", xlsCreateSheetObjForImport(1, sheets[k], false), 1},
                 {"imported picture", xlsCreateSheetObjForImport(-1, sheets[k], true), 1},
                 {"imported round picture", xlsCreateSheetObjForImport(3, sheets[k], true), ooxml ? 3 : 1}};
    for (const auto& m : kMade) {
      // Takes charge of an object that was made while the table was filled; each row is owned from
      // the start of its own round.
      std::unique_ptr<xlsSheetObj> o(m.object);
      ASSERT_NE(o, nullptr) << m.what;
      ASSERT_NE(o->shape(), nullptr) << m.what;
      EXPECT_EQ(o->shape()->isOoxml(), ooxml) << m.what << (ooxml ? " on XLSX" : " on XLS");
      EXPECT_EQ(o->shape()->presetNumber(), m.preset) << m.what << (ooxml ? " on XLSX" : " on XLS");
      // For a picture the type and the preset are separate things: the type says picture frame,
      // while the preset still names the outline the picture is cut to, for example 3 for an
      // ellipse.
      if (o->pictureFlag != 0) EXPECT_EQ(o->getShapeType(), xlsSheetObj::kPictureFrame) << m.what;
      uint32_t flags = 0;
      getFormatCapabilities(o.get(), &flags);
      // The flags start at zero and only bit 0 is looked at, so other capabilities may be reported
      // without breaking the test.
      EXPECT_EQ(flags & 1u, ooxml ? 1u : 0u) << m.what;
    }
  }
}

// Pen drawings: shapes named "PenDraw..." become ink drawings that take the
// stroke of the workbook's pen-drawing part with their id; strokes of pages
// that name no sheet are left out.
TEST_F(SheetObjects, PenDrawingsBecomeInkWithTheirStrokes) {
  const std::string spPr = "<a:prstGeom prst=\"rect\"/>";
  // Four shapes: two whose names begin with "PenDraw" and that have shape properties, one named
  // just "Pen", which stays an ordinary shape, and one without properties, which is not read. The
  // strokes are matched to them by identifier, so the identifiers here and in the pen part belong
  // together.
  XlsxFixture f = WithDrawing(TwoCell(Shape(5, "PenDraw 1", spPr)) + TwoCell(Shape(6, "Pen", spPr)) +
                              TwoCell(Shape(9, "PenDraw 2", spPr)) + TwoCell("<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"11\" name=\"PenDrawing\"/></xdr:nvSpPr></xdr:sp>"));
  WithPenDrawing(&f, PenStrokeOf("5", "1", 4, "Red=\"200\" Green=\"10\" Blue=\"20\" Alpha=\"128\"", 8,
                               "0,0,500,250,1000,500", 3, "cx=\"1000\" cy=\"500\"") +
                         // A minus sign before the digits negates.
                         PenStrokeOf("x-7", "p1", 0, "", 40, "1,2", 1, "") +
                         // Pages that name no sheet.
                         PenStrokeOf("9", "2", 0, "", 40, "1,2", 1, "") +
                         PenStrokeOf("9", "0", 0, "", 40, "1,2", 1, "") +
                         // A count beyond the pairs the path lists.
                         "<Wrapper>" + PenStrokeOf("12", "1", 9, "", 40, "5,6,7", 1000, "") + "</Wrapper>");
  xlsSheet* s = load(f);
  auto* sheet = static_cast<xlsxSheet*>(s);
  // Kept are the strokes 5, -7 and 12. "x-7" gives -7 and the page "p1" gives page 1, as
  // characters around the digits are passed over. Pages count from 1 and there is one sheet, so 2
  // and 0 name none. The stroke inside a wrapper element is found as well.
  ASSERT_EQ(sheet->penStrokes.size(), 3u);
  ASSERT_NE(sheet->penStroke(-7), nullptr);
  EXPECT_EQ(sheet->penStroke(-7)->penWidth, 40);
  EXPECT_EQ(sheet->penStroke(9), nullptr);
  ASSERT_NE(sheet->penStroke(12), nullptr);
  // The path "5,6,7" has one whole pair and a number left over, and the file claims 1000 points.
  // The count is cut to the pairs that are really there, so one point remains and nothing is read
  // past the path's end.
  EXPECT_EQ(sheet->penStroke(12)->pointCount, 1);

  // The shape without shape properties is left out.
  ASSERT_EQ(count(s), 3);
  const xlsSheetObj* ink = s->peekObjects()->at(0);
  ASSERT_TRUE(ink->isInk());
  EXPECT_EQ(ink->pictureFlag, 1);
  EXPECT_EQ(ink->getShapeType(), xlsSheetObj::kRect);
  const KwpInkContent* c = ink->ink();
  EXPECT_EQ(c->m_nMode, KwpInkContent::kHighlighter);
  EXPECT_EQ(c->m_nRed, 200);
  EXPECT_EQ(c->m_nGreen, 10);
  EXPECT_EQ(c->m_nBlue, 20);
  // The file gives a width of 8, which is raised to the least width.
  EXPECT_EQ(c->m_nWidth, 16);  // at least 16
  ASSERT_EQ(c->m_pointBuffer.size(), 3u);
  EXPECT_EQ(c->m_pointBuffer[1].x, 500.0f);
  EXPECT_EQ(c->m_pointBuffer[1].y, 250.0f);
  EXPECT_EQ(c->m_times.size(), 3u);
  // Three points have three times but two widths, one less than there are points. Code that walks
  // the arrays together must not use the point count for the widths.
  EXPECT_EQ(c->m_widths.size(), 2u);
  EXPECT_EQ(c->m_strokeParams[0], 1000);
  EXPECT_EQ(c->m_strokeParams[1], 500);
  EXPECT_EQ(c->m_nOwnerWord, 5u);
  EXPECT_FALSE(s->peekObjects()->at(1)->isInk());
  // A pen drawing without a stroke of its id holds an empty ink.
  ASSERT_TRUE(s->peekObjects()->at(2)->isInk());
  // This is the shape with identifier 9. Both strokes with that number were on pages that name no
  // sheet, so its ink exists but holds no points; being ink depends on the name and not on a
  // stroke.
  EXPECT_TRUE(s->peekObjects()->at(2)->ink()->m_pointBuffer.empty());

  // A copy holds strokes of its own under its id.
  std::unique_ptr<xlsSheetObj> copy(static_cast<xlsSheetObj*>(ink->clone(nullptr)));
  ASSERT_TRUE(copy->isInk());
  // The copy must not share the content pointer: each object that owns its ink deletes it, and the
  // copy and the source end at different times.
  EXPECT_NE(copy->ink(), ink->ink());
  EXPECT_EQ(copy->ink()->m_pointBuffer.size(), 3u);
  EXPECT_EQ(copy->ink()->m_nOwnerWord, 5u);
}

TEST(SheetObjectModel, InkObjectsHoldAnEmptyContentOfTheirOwn) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  std::unique_ptr<xlsSheetObj> o(xlsCreateInkObj(sheet, 3));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->isInk());
  EXPECT_TRUE(o->ink()->m_pointBuffer.empty());
  EXPECT_EQ(o->inkPen, 3);
  EXPECT_EQ(o->pictureFlag, 1);
  EXPECT_EQ(o->getShapeType(), xlsSheetObj::kRect);
  // A content it does not own stays with its owner.
  KwpInkContent borrowed;
  // False tells the object that it does not own the content. The ink here is on the stack, so if
  // the object deleted it on its way out the program would break; reading it after the reset shows
  // that it was left alone.
  o->setInk(&borrowed, false);
  o.reset();
  EXPECT_TRUE(borrowed.m_pointBuffer.empty());
}

// Anchor ranges: corners as fixed-point positions (index x 65,536 +
// offset), moves by whole rows and columns, fractions in and out.
TEST(SheetAnchorRanges, PositionsFractionsAndMoves) {
  xlsRangeEx r;
  // The arguments come as row, y offset, column, x offset, for the top left corner and then for
  // the bottom right one. A position joins index and offset in one number, so positions can be
  // compared directly: the offset stays below 65,536 and cannot outweigh the index.
  r.set(2, 128, 1, 512, 5, 0, 3, 1023);
  EXPECT_EQ(r.getTopPos(), 2 * 65536 + 128);
  EXPECT_EQ(r.getLeftPos(), 1 * 65536 + 512);
  EXPECT_EQ(r.getRightPos(), 3 * 65536 + 1023);
  int64_t l = 0, t = 0, rt = 0, b = 0;
  r.getPosRect(&l, &t, &rt, &b);
  EXPECT_EQ(b, 5 * 65536);
  // A row of the large grid keeps its index (a 32-bit position would wrap).
  xlsRangeEx big;
  // The last row of the large grid, 1048575 x 65536, is 68,719,411,200, far past what 32 bits
  // hold. The row and its offset have to come back out of that sum unchanged.
  big.setPosRect(l, int64_t{1048575} * 65536 + 200, rt, int64_t{1048575} * 65536 + 255);
  EXPECT_EQ(big.getRow1(), 1048575);
  EXPECT_EQ(big.dyTop, 200);
  EXPECT_EQ(big.getTopPos(), int64_t{1048575} * 65536 + 200);
  // Moves by 10 rows and one column back: rows 2 to 5 become 12 to 15 and columns 1 to 3 become 0
  // to 2. The offsets within the cells stay as they were.
  r.offsetPos(10, -1);
  EXPECT_EQ(r.getRow1(), 12);
  EXPECT_EQ(r.getRow2(), 15);
  EXPECT_EQ(r.getCol1(), 0);
  EXPECT_EQ(r.dyTop, 128);
  EXPECT_EQ(r.dxRight, 1023);

  // The caller owns the rectangle returned. Offsets become fractions of 256 for rows and 1024 for
  // columns: row 12 with 128 is 12.5 and column 0 with 512 is 0.5.
  std::unique_ptr<xlsRectF> f(r.toRectF());
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(f->left, 0.5);
  EXPECT_DOUBLE_EQ(f->top, 12.5);
  EXPECT_DOUBLE_EQ(f->right, 2 + 1023 / 1024.0);
  EXPECT_DOUBLE_EQ(f->bottom, 15.0);

  static const struct {
    double c1, r1, c2, r2;
    bool large;
    bool taken;
    int32_t col1, dx1, row1, dy1, col2, row2;
  } kCases[] = {
      {1.25, 2.5, 3.5, 4.75, false, true, 1, 256, 2, 128, 3, 4},
      {3.5, 4.75, 1.25, 2.5, false, true, 1, 256, 2, 128, 3, 4},  // corners in either order
      {300, 0, 301, 1, false, false, 0, 0, 0, 0, 0, 0},          // past column 255
      {300, 0, 301, 70000, true, true, 300, 0, 0, 0, 301, 70000},
      {-0.5, 0, 1, 1, true, false, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    xlsRangeEx e;
    e.setFromFractions(c.c1, c.r1, c.c2, c.r2, c.large);
    // A corner outside the grid, on either axis, leaves the range empty instead of moving the
    // corner to the edge. The same column 300 is refused on the small grid and taken on the large
    // one.
    if (!c.taken) {
      EXPECT_TRUE(e.isEmpty()) << c.c1;
      continue;
    }
    EXPECT_EQ(e.getCol1(), c.col1) << c.c1;
    EXPECT_EQ(e.dxLeft, c.dx1) << c.c1;
    EXPECT_EQ(e.getRow1(), c.row1) << c.c1;
    EXPECT_EQ(e.dyTop, c.dy1) << c.c1;
    EXPECT_EQ(e.getCol2(), c.col2) << c.c1;
    EXPECT_EQ(e.getRow2(), c.row2) << c.c1;
    // The drawing layer's anchor holds the same corners.
    xlsRangeEx back;
    // A round trip through the drawing layer's anchor, compared by positions so that index and
    // offset are checked together.
    back.setFromAnchor(e.toAnchor());
    EXPECT_EQ(back.getTopPos(), e.getTopPos());
    EXPECT_EQ(back.getRightPos(), e.getRightPos());
  }
}

namespace {

// The objects already in the sheet at each time-slice check.
const xlsSheet* g_checkedSheet = nullptr;
// Filled by RecordCheck. The time check is a plain function without arguments, so the sheet it
// looks at and the list it writes to have to be globals.
std::vector<int32_t> g_objectsAtCheck;

// Notes how many objects the sheet holds at the moment of the check. A sheet that has no object
// list yet counts as empty, as it may at the first check.
void RecordCheck() {
  const xlsSheetObjList* l = g_checkedSheet != nullptr ? g_checkedSheet->peekObjects() : nullptr;
  g_objectsAtCheck.push_back(l == nullptr ? 0 : l->count());
}

// Builds an XML node directly, without a parser. The attributes are a flat list in which names and
// values alternate, so it must have an even length.
std::unique_ptr<XlsxXmlNode> Node(const char* name, std::vector<std::string> attrs = {}, std::string text = "") {
  auto n = std::make_unique<XlsxXmlNode>();
  n->name = name;
  n->attrs = std::move(attrs);
  n->text = std::move(text);
  return n;
}

// A from or to marker with the same number for column and row and no offsets. With i for the start
// and i + 1 for the end, an anchor covers exactly one cell and so has an extent and is not
// dropped.
std::unique_ptr<XlsxXmlNode> Marker(const char* tag, int cell) {
  auto m = Node(tag);
  m->children.push_back(Node("col", {}, std::to_string(cell)));
  m->children.push_back(Node("colOff", {}, "0"));
  m->children.push_back(Node("row", {}, std::to_string(cell)));
  m->children.push_back(Node("rowOff", {}, "0"));
  return m;
}

}  // namespace

// The checks start at the 3rd anchor and the distance doubles up to 96; from 100 on there is one
// at each hundredth. A small drawing is thus checked a few times early on, and a large one at a
// steady pace. The object keeps state, so it has to be asked with rising numbers.
TEST(SheetObjectUnits, AnchorConversionBacksOffItsTimeSliceChecks) {
  XlsxAnchorTimeSlice slice;
  std::vector<int64_t> checked;
  for (int64_t n = 1; n <= 400; ++n) {
    if (slice.checkBefore(n)) checked.push_back(n);
  }
  EXPECT_EQ(checked, (std::vector<int64_t>{3, 6, 12, 24, 48, 96, 100, 200, 300, 400}));
}

// A drawing of 100 anchors (the 50th one empty, so it makes no object but
// still counts) hands the engine over once after gathering the anchors and
// then before anchors 3, 6, 12, 24, 48, 96 and 100; every object is made.
TEST_F(SheetObjects, DrawingReadingMakesTheTimeSliceChecks) {
  // An empty drawing is loaded first for the sheet and the open package that the reader needs. The
  // real drawing is built by hand below, so no parsing takes place while the checks are counted.
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  const int32_t before = count(s);
  auto root = Node("wsDr");
  for (int i = 1; i <= 100; ++i) {
    auto anchor = Node("twoCellAnchor");
    if (i != 50) {
      anchor->children.push_back(Marker("from", i));
      anchor->children.push_back(Marker("to", i + 1));
      auto sp = Node("sp");
      auto nv = Node("nvSpPr");
      nv->children.push_back(Node("cNvPr", {"id", std::to_string(i + 1), "name", "S"}));
      sp->children.push_back(std::move(nv));
      auto pr = Node("spPr");
      pr->children.push_back(Node("prstGeom", {"prst", "rect"}));
      sp->children.push_back(std::move(pr));
      anchor->children.push_back(std::move(sp));
    }
    root->children.push_back(std::move(anchor));
  }
  // The context lends the workbook's package to the reader, so book_ must not be replaced before
  // the drawing has been read.
  XlsxDrawingContext cx;
  cx.package = &book_->book->package();
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  g_checkedSheet = s;
  g_objectsAtCheck.clear();
  KrSetContainerTimeCheck(RecordCheck);
  bool truncated = false;
  const int32_t added = XlsxReadDrawing(*root, cx, s, &truncated);
  // The previous check is put back before anything is verified. A failing expectation then cannot
  // leave the recorder installed for other tests, and the sheet pointer is cleared along with it.
  KrSetContainerTimeCheck(saved);
  g_checkedSheet = nullptr;
  EXPECT_EQ(added, 99);
  EXPECT_FALSE(truncated);
  // The objects present before anchors 3, 6, 12, 24, 48, 96 and 100, with a leading 0 for the
  // check after gathering. Up to 48 it is the anchor's number less one; after the empty 50th
  // anchor it is one less again, so 94 before anchor 96 and 98 before 100.
  std::vector<int32_t> expected = {0, 2, 5, 11, 23, 47, 94, 98};
  for (int32_t& e : expected) e += before;
  EXPECT_EQ(g_objectsAtCheck, expected);
  EXPECT_EQ(count(s), before + 99);
}

namespace {

struct Placement {
  KrRect rect;
  int32_t firstCol, firstRow, lastCol, lastRow;
};

class RecordingInnerView : public xlsEmbeddedInnerView {
 public:
  // The log and the counter are borrowed and must outlive the view. Its end is counted in the
  // destructor, so a test can tell that the embedded view deleted it, and how often.
  RecordingInnerView(std::vector<Placement>* log, int32_t* destroyed) : log_(log), destroyed_(destroyed) {}
  ~RecordingInnerView() override { ++*destroyed_; }
  void place(const KrRect& rect, int32_t firstCol, int32_t firstRow, int32_t lastCol, int32_t lastRow) override {
    log_->push_back({rect, firstCol, firstRow, lastCol, lastRow});
  }

 private:
  std::vector<Placement>* log_;
  int32_t* destroyed_;
};

// An object with a view of its own, as a chart has.
class ObjectWithView : public xlsSheetObj {
 public:
  explicit ObjectWithView(xlsSheet* sheet) : xlsSheetObj(sheet) {}
  // Returns a new view that from then on belongs to the embedded view asking for it. It also notes
  // the sheet view it was bound to.
  xlsEmbeddedInnerView* bindCompanion(xlsSheetView* companion, void*) override {
    boundTo = companion;
    return new RecordingInnerView(&placements, &destroyed);
  }
  xlsSheetView* boundTo = nullptr;
  std::vector<Placement> placements;
  // This counter lies in the object itself, so it can be used only where the embedded views are
  // deleted while the object still exists.
  int32_t destroyed = 0;
};

}  // namespace

TEST_F(SheetObjects, EmbeddedViewsFollowTheirRectangleAndCells) {
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  xlsSheetView view(book_->book.get(), nullptr);
  ASSERT_EQ(view.getSheet(), s);
  // The sizes of the first column and row in the view's units. The rectangles are built from them,
  // so the cells expected do not depend on a fixed cell size.
  const int32_t w = GetRowColSize(s, 0, false, false), h = GetRowColSize(s, 0, true, false);
  ASSERT_GT(w, 1);
  ASSERT_GT(h, 1);
  ObjectWithView object(s);
  // The right edge w + 1 lies just inside column 1 and the bottom 2h + 1 just inside row 2, which
  // gives the cells 0 to 1 across and 0 to 2 down. Creating the view already binds it to the
  // object and places its inner view once.
  auto* ev = new xlsEmbeddedView(&view, &object, KrRect(1, 1, w + 1, 2 * h + 1));
  EXPECT_EQ(object.boundTo, &view);
  EXPECT_EQ(object.attachedItems(), ev);
  ASSERT_NE(ev->innerView(), nullptr);
  struct Step {
    const char* name;
    KrRect rect;
    bool placed;
    int32_t firstCol, firstRow, lastCol, lastRow;
  } steps[] = {
      {"the same rectangle again", KrRect(1, 1, w + 1, 2 * h + 1), false, 0, 0, 1, 2},
      {"moved within the same cells", KrRect(2, 2, w + 2, 2 * h + 2), true, 0, 0, 1, 2},
      {"one column further", KrRect(w + 2, 2, 2 * w + 2, 2 * h + 2), true, 1, 0, 2, 2},
      {"past the grid", KrRect(0, 0, INT32_MAX, INT32_MAX), true, 0, 0, xlsLastColumn(), xlsLastRow()},
  };
  ASSERT_EQ(object.placements.size(), 1u);
  EXPECT_EQ(object.placements[0].lastCol, 1);
  EXPECT_EQ(object.placements[0].lastRow, 2);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    const size_t before = object.placements.size();
    const KrRect old = ev->rect();
    ev->setRect(st.rect.left, st.rect.top, st.rect.right, st.rect.bottom);
    // The inner view is told again when the rectangle changes, also within the same cells, but not
    // when the same rectangle is set twice. A rectangle beyond the last cell is reported with the
    // grid's last column and row.
    ASSERT_EQ(object.placements.size(), before + (st.placed ? 1 : 0));
    EXPECT_EQ(ev->rect(), st.rect);
    if (st.placed) EXPECT_EQ(ev->previousRect(), old);
    EXPECT_EQ(ev->firstCol(), st.firstCol);
    EXPECT_EQ(ev->firstRow(), st.firstRow);
    EXPECT_EQ(ev->lastCol(), st.lastCol);
    EXPECT_EQ(ev->lastRow(), st.lastRow);
    if (st.placed) EXPECT_EQ(object.placements.back().rect, st.rect);
  }
  // Right to left: mirrored against the width of the columns.
  ev->setRect(10, 20, 110, 70);
  // The edges change sides when mirrored: with a width of 1000 the right edge 110 becomes the left
  // one at 890 and the left edge 10 the right one at 990. Height and place from the top are
  // untouched.
  EXPECT_EQ(ev->viewRect(true, 1000), KrRect(890, 20, 990, 70));
  EXPECT_EQ(ev->viewRect(false, 1000), KrRect(10, 20, 110, 70));
  // A second view comes first; destroying a record detaches it and its
  // inner view.
  auto* second = new xlsEmbeddedView(&view, &object, KrRect(0, 0, 5, 5));
  EXPECT_EQ(object.attachedItems(), second);
  // New views go to the head of the object's chain and point on to the older ones. Deleting the
  // older one below has to clear this link, or the chain would lead to freed memory.
  EXPECT_EQ(second->link, ev);
  delete ev;
  EXPECT_EQ(object.destroyed, 1);
  EXPECT_EQ(object.attachedItems(), second);
  EXPECT_EQ(second->link, nullptr);
  delete second;
  EXPECT_EQ(object.destroyed, 2);
  EXPECT_EQ(object.attachedItems(), nullptr);
}

// An object with an attached item waits for the view's next flush, which
// sends its change notice once and empties the list; an object without
// items, or deleted while it waits, sends none.
TEST_F(SheetObjects, DeferredUpdatesWaitForTheNextFlush) {
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  xlsSheetView view(book_->book.get(), nullptr);
  static std::vector<const xlsSheetObj*> heard;
  heard.clear();
  xlsSetObjectChangeHook([](xlsBook*, xlsSheetObj* o, int32_t a, int32_t) {
    // Keeps just the notices with flag 0, the change notices; a sheet notice with flag 1 would
    // otherwise be counted as an update.
    if (a == 0) heard.push_back(o);
  });
  auto* shown = new xlsSheetObj(s);
  auto* gone = new xlsSheetObj(s);
  xlsSheetObj alone(s);
  auto* ev = new xlsEmbeddedView(&view, shown, KrRect(0, 0, 10, 10));
  auto* ev2 = new xlsEmbeddedView(&view, gone, KrRect(0, 0, 10, 10));
  view.repaint(nullptr, 0, 0, 10, 10);
  ASSERT_EQ(view.repaintState(), 1);
  shown->scheduleDeferredUpdate();
  shown->scheduleDeferredUpdate();
  gone->scheduleDeferredUpdate();
  alone.scheduleDeferredUpdate();
  // Two objects wait: asking twice for the first one enters it once, and the object without an
  // attached item is not entered at all. The list is shared by all objects, so the test has to
  // leave it empty.
  EXPECT_EQ(xlsSheetObj::deferredUpdateCount(), 2u);
  EXPECT_EQ(view.repaintState(), 2) << "the item's view is asked to refresh";
  // Deleting a waiting object takes it off the list at once, so the flush does not reach for an
  // object that is gone. No notice is sent for it.
  delete gone;
  EXPECT_EQ(xlsSheetObj::deferredUpdateCount(), 1u);
  EXPECT_TRUE(heard.empty());
  view.update();
  EXPECT_EQ(heard, std::vector<const xlsSheetObj*>{shown});
  EXPECT_EQ(xlsSheetObj::deferredUpdateCount(), 0u);
  // The hook is taken out before the views and the object are deleted, so nothing that happens
  // during their end is recorded.
  xlsSetObjectChangeHook(nullptr);
  delete ev;
  delete ev2;
  delete shown;
}

TEST_F(SheetObjects, EmbeddedViewsOutliveTheirObjectAndPlainObjectsHaveNoInnerView) {
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  xlsSheetView view(book_->book.get(), nullptr);
  // This object does not override bindCompanion and gets no inner view. When it is deleted first,
  // the view made by the test lives on with a null object and can still be moved, so the order in
  // which the two are deleted is free. The test then deletes the view itself.
  auto* plain = new xlsSheetObj(s);
  auto* ev = new xlsEmbeddedView(&view, plain, KrRect(0, 0, 10, 10));
  EXPECT_EQ(ev->innerView(), nullptr);
  EXPECT_EQ(plain->attachedItems(), ev);
  delete plain;
  EXPECT_EQ(ev->object(), nullptr);
  ev->setRect(0, 0, 20, 20);
  EXPECT_EQ(ev->rect(), KrRect(0, 0, 20, 20));
  delete ev;
}

namespace {

// An object whose companion views are counted outside it (the object's own
// counters are gone by the time its base destroys the embedded view).
class ObjectWithCountedView : public xlsSheetObj {
 public:
  // The counters and the log are passed in by pointer and belong to the test, which reads them
  // after the object has been deleted.
  ObjectWithCountedView(xlsSheet* sheet, int32_t* bound, std::vector<Placement>* log, int32_t* destroyed)
      : xlsSheetObj(sheet), bound_(bound), log_(log), destroyed_(destroyed) {}
  xlsEmbeddedInnerView* bindCompanion(xlsSheetView*, void*) override {
    ++*bound_;
    return new RecordingInnerView(log_, destroyed_);
  }

 private:
  int32_t* bound_;
  std::vector<Placement>* log_;
  int32_t* destroyed_;
};

}  // namespace

TEST_F(SheetObjects, SetEmbeddedViewMakesItsRecordOnceThenMovesIt) {
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  xlsSheetView view(book_->book.get(), nullptr);
  int32_t bound = 0, destroyed = 0;
  std::vector<Placement> log;
  auto* object = new ObjectWithCountedView(s, &bound, &log, &destroyed);
  // The last two numbers are a width and a height, not a corner: 10, 20, 100, 50 is the rectangle
  // (10, 20, 110, 70). The first call creates the record and binds an inner view; later calls go
  // to the same record.
  object->setEmbeddedView(&view, 10, 20, 100, 50);
  xlsEmbeddedView* ev = object->embeddedView();
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(object->attachedItems(), ev);
  EXPECT_EQ(ev->rect(), KrRect(10, 20, 110, 70));
  EXPECT_EQ(bound, 1);
  ASSERT_EQ(log.size(), 1u);
  // Moved: the same record and inner view; the same place again tells nobody.
  object->setEmbeddedView(&view, 30, 40, 100, 50);
  EXPECT_EQ(object->embeddedView(), ev);
  EXPECT_EQ(bound, 1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.back().rect, KrRect(30, 40, 130, 90));
  object->setEmbeddedView(&view, 30, 40, 100, 50);
  // Setting the place it already has adds nothing to the log, so callers may repeat the call
  // without causing the inner view to be placed again.
  EXPECT_EQ(log.size(), 2u);
  // A size that runs past the coordinates stops at their end.
  object->setEmbeddedView(&view, INT32_MAX - 5, 0, 100, 100);
  // INT32_MAX - 5 plus 100 would overflow, so the right edge stops at INT32_MAX. The left edge
  // stays where it was asked for, which leaves a rectangle five units wide.
  EXPECT_EQ(object->embeddedView()->rect(), KrRect(INT32_MAX - 5, 0, INT32_MAX, 100));
  // A record destroyed by someone else is no longer the object's: the next
  // call makes a new one.
  delete ev;
  EXPECT_EQ(destroyed, 1);
  // The object does not keep a pointer to the deleted record. If it did, the next setEmbeddedView
  // would move a record that no longer exists instead of making a second one and binding again.
  EXPECT_EQ(object->embeddedView(), nullptr);
  EXPECT_EQ(object->attachedItems(), nullptr);
  object->setEmbeddedView(&view, 0, 0, 10, 10);
  ASSERT_NE(object->embeddedView(), nullptr);
  EXPECT_EQ(bound, 2);
  // The object destroys its record and the record its inner view.
  delete object;
  // Two inner views in all: one went with the record deleted by the test and the other with the
  // object. Here the object deletes its record, while a view that was created directly for an
  // object is left to whoever made it.
  EXPECT_EQ(destroyed, 2);
}

// Showing or hiding an object tells the views placed over it, and only
// when the flag changes.
TEST_F(SheetObjects, ShowingOrHidingRepaintsTheViewsOnlyOnAChange) {
  xlsSheet* s = load(WithDrawing(""));
  ASSERT_NE(s, nullptr);
  xlsSheetView view(book_->book.get(), nullptr);
  ASSERT_EQ(view.getSheet(), s);
  xlsSheetObj object(s);
  object.setEmbeddedView(&view, 0, 0, 40, 20);
  // Placing the view may itself count as a change, so the state is committed first. From this
  // point the flag can be raised only by the calls in the loop.
  view.commitImageState();
  ASSERT_FALSE(view.hasChangedSincePaint());
  static const struct {
    // An object starts visible, so the first step, hiding it, is a change; hiding it again is
    // none, and the same holds for showing it. The state is committed after each step so that one
    // step's repaint is not seen in the next.
    bool show, repaint;
  } kSteps[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const auto& st : kSteps) {
    object.setVisible(st.show);
    EXPECT_EQ(object.isVisible(), st.show);
    EXPECT_EQ(view.hasChangedSincePaint(), st.repaint) << st.show;
    view.commitImageState();
  }
}
