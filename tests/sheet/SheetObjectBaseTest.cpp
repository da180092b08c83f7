// The sheet object's base class on its own: what a new object starts with,
// its fill and outline formats, laying its geometry out from the anchor or
// the rectangle, the texts of its object record and a group made plain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/services/KrUnits.h"
#include "graphics/shape/KrShape.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsObjectRecord.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "sheet/book/xlsSheetOperations.h"
#include "sheet/import/xlsxBook.h"

namespace {

std::u16string Units(const KrString& s) {
  std::u16string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char16_t>(s.unicode()[i].ucs));
  return out;
}

}  // namespace

TEST(SheetObjectBase, NewObjectsStartWithTheBaseDefaults) {
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObj o(sheet);
  EXPECT_EQ(o.track.handle, 9);
  EXPECT_FALSE(o.isRegistered());
  EXPECT_EQ(o.getRotation(), 0);
  // No shape type until a maker gives one: with a shape it is a drawing.
  EXPECT_EQ(o.getShapeType(), 0);
  EXPECT_EQ(o.getObjectType(), xlsSheetObj::kKindGroup);
  {
    xlsSheetObj shaped(sheet);
    shaped.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
    EXPECT_EQ(shaped.getObjectType(), xlsSheetObj::kKindDrawing);
  }
  EXPECT_EQ(o.width, 1440);
  EXPECT_EQ(o.height, 1440);
  EXPECT_EQ(o.initialWidth, 1440);
  EXPECT_EQ(o.initialHeight, 1440);
  EXPECT_EQ(o.scaleX, 100);
  EXPECT_EQ(o.scaleY, 100);
  EXPECT_EQ(o.fontSizeWord, 36u);
  EXPECT_EQ(o.alpha, 255);
  EXPECT_EQ(o.recordWords[0], 2);
  EXPECT_EQ(o.recordWords[1], 0);
  const double box[4] = {0, 0, 1000, 1000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.coordBox[i], box[i]) << i;
  EXPECT_EQ(o.getBook(), &book);
  // The fill is automatic at 100 %; the outline shows: solid black, one
  // device pixel wide, its three automatic flags set.
  EXPECT_EQ(o.getFill()->automatic, 1);
  EXPECT_EQ(o.getFill()->percentage, 100);
  const xlsLineFormat* line = o.getLine();
  EXPECT_EQ(line->style, 1);
  EXPECT_EQ(line->color, 0);
  const int32_t dpi = KrGetDeviceDpi() > 0 ? KrGetDeviceDpi() : 96;
  EXPECT_EQ(line->weight, (1440 + dpi / 2) / dpi);
  EXPECT_EQ(line->colorAuto, 1);
  EXPECT_EQ(line->weightAuto, 1);
  EXPECT_EQ(line->styleAuto, 1);
  EXPECT_TRUE(o.isLineVisible());
  EXPECT_EQ(o.getLineChecked(), o.getLine());
  EXPECT_EQ(o.getSubItemCount(), 0);
  o.releaseSubItems();
  EXPECT_EQ(o.newSubItemRef(0), nullptr);
  EXPECT_FALSE(o.isPlacing());
  o.track.placing = 1;
  EXPECT_TRUE(o.isPlacing());
  o.track.placing = 0;
  KrRect r(1, 2, 3, 4);
  xlsSheetObj::clearRecord(&r);
  EXPECT_EQ(r, KrRect(0, 0, 0, 0));
  EXPECT_TRUE(o.isPlainShape());
  EXPECT_FALSE(o.isKindOfName("xlsGroup"));
  EXPECT_FALSE(o.isStale(nullptr));
  xlsGroup group(sheet);
  EXPECT_FALSE(group.isPlainShape());
  EXPECT_TRUE(group.isKindOfName("xlsGroup"));
  EXPECT_FALSE(group.isKindOfName("xlsSheetObj"));
  // A chart frame answers the frame's own formats.
  xlsChartFrame frame(sheet);
  EXPECT_TRUE(frame.isKindOfName("xlsGroup"));
  EXPECT_EQ(frame.getFill(), frame.getFillFormat());
  EXPECT_EQ(frame.getLine(), frame.getLineFormat());
}

// Fill colours go in as colours and come back as the workbook's palette
// slot nearest to them; each change tells the sheet (flag 0).
TEST(SheetObjectBase, FillColoursSnapToTheNearestPaletteSlotAndTellTheSheet) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  const xlsPalette* palette = book.getPalette();
  ASSERT_NE(palette, nullptr);
  ASSERT_GT(palette->getCount(), 16);
  static std::vector<std::vector<int32_t>> heard;
  heard.clear();
  xlsSetObjectChangeHook([](xlsBook*, xlsSheetObj*, int32_t a, int32_t b) { heard.push_back({a, b}); });
  xlsSheetObj o(sheet);
  // Slot 10 is pure red, slot 12 pure blue, slot 9 white: near colours
  // land on them, exact ones too.
  ASSERT_EQ(palette->getColor(10), 0xFF0000u);
  ASSERT_EQ(palette->getColor(12), 0x0000FFu);
  ASSERT_EQ(palette->getColor(9), 0xFFFFFFu);
  static const struct {
    uint32_t given;
    int32_t slot;
  } kCases[] = {{0xFF0000, 10}, {0xF00808, 10}, {0x0404F0, 12}, {0xFAFAFA, 9}};
  for (const auto& c : kCases) {
    o.setFillForeColor(c.given);
    EXPECT_EQ(o.getFill()->foreColor, c.slot) << std::hex << c.given;
    EXPECT_EQ(o.getFillForeColor(), palette->getColor(c.slot)) << std::hex << c.given;
    o.setFillBackColor(c.given);
    EXPECT_EQ(o.getFill()->backColor, c.slot) << std::hex << c.given;
    EXPECT_EQ(o.getFillBackColor(), palette->getColor(c.slot)) << std::hex << c.given;
  }
  o.setFillPattern(3);
  EXPECT_EQ(o.getFillPattern(), 3);
  // A direct colour (painter's order, marked) is answered as it is.
  o.getFill()->foreColor = static_cast<int32_t>(0x010000FFu);
  EXPECT_EQ(o.getFillForeColor(), 0xFF0000u);
  o.getFill()->foreColor = 9;
  xlsSetObjectChangeHook(nullptr);
  EXPECT_EQ(heard.size(), 2 * std::size(kCases) + 1);
  for (const auto& h : heard) EXPECT_EQ(h, (std::vector<int32_t>{0, 0}));
  // A copy answers the same fill and outline, and keeps the spare fields.
  o.alpha = 90;
  o.coordBox[2] = 500;
  o.getLine()->setWeight(60);
  std::unique_ptr<xlsSheetObj> copy(static_cast<xlsSheetObj*>(o.clone(nullptr)));
  EXPECT_EQ(copy->getFill()->backColor, 9);
  EXPECT_EQ(copy->getFillPattern(), 3);
  EXPECT_EQ(copy->getLine()->weight, 60);
  EXPECT_EQ(copy->alpha, 90);
  EXPECT_EQ(copy->coordBox[2], 500);
}

TEST(SheetObjectBase, ShowingAndHidingChangesOnlyOnADifference) {
  xlsBook book(nullptr, false, false);
  xlsSheetObj o(book.addSheet(0));
  EXPECT_TRUE(o.isVisible());
  o.setVisible(false);
  EXPECT_FALSE(o.isVisible());
  EXPECT_EQ(o.visible, 0);
  o.setVisible(false);
  EXPECT_EQ(o.visible, 0);
  o.setVisible(true);
  EXPECT_EQ(o.visible, 1);
}

// Columns 1000 twips wide, rows 300 high, row 3 hidden.
class SheetObjectGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_ = book_.addSheet(0);
    sheet_->setColumnWidths(0, 40, 1000, 0);
    sheet_->setRowHeights(0, 40, 300, 0);
    sheet_->getRowInfoList()->hide(3, 3, true);
  }
  xlsxBook book_{nullptr};
  xlsSheet* sheet_ = nullptr;
};

// An object without a rectangle takes its anchor's (twips); the size, the
// place and the scale follow it, the rotation comes from the shape.
TEST_F(SheetObjectGeometry, AnEmptyRectangleComesFromTheAnchor) {
  xlsSheetObj o(sheet_);
  o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  o.anchor.col1 = 1, o.anchor.dx1 = 512, o.anchor.row1 = 2, o.anchor.dy1 = 128;
  o.anchor.col2 = 3, o.anchor.dx2 = 0, o.anchor.row2 = 5, o.anchor.dy2 = 0;
  o.shape()->m_nRotation = -30;
  o.scaleX = 40, o.scaleY = 50, o.scaleLock = 1;
  o.updateGeometry();
  // Row 3 takes no room: row 5 starts at 4 x 300.
  EXPECT_EQ(o.logical, KrRect(1500, 750, 3000, 1200));
  EXPECT_EQ(o.width, 1500);
  EXPECT_EQ(o.height, 450);
  EXPECT_EQ(o.position.x, 1500);
  EXPECT_EQ(o.position.y, 750);
  EXPECT_EQ(o.getRotation(), 330);
  EXPECT_EQ(o.shape()->m_nRotation, 330);
  EXPECT_EQ(o.scaleX, 100);
  EXPECT_EQ(o.scaleY, 100);
  EXPECT_EQ(o.scaleLock, 0u);
  // The anchor itself stays.
  EXPECT_EQ(o.anchor.col1, 1);
  EXPECT_EQ(o.anchor.dx1, 512);
}

// An object that keeps twips offsets is anchored again from its rectangle:
// each edge lands in a shown row or column, the rest is the offset.
TEST_F(SheetObjectGeometry, TwipsOffsetsAreFoundAgainFromTheRectangle) {
  static const struct {
    KrRect rect;
    xlsAnchor want;  // col1, col2, row1, row2, dy1, dx1, dy2, dx2
  } kCases[] = {
      {KrRect(1500, 750, 3250, 1300), {1, 3, 2, 5, 150, 500, 100, 250}},
      // An edge on the hidden row's place belongs to the next shown row.
      {KrRect(0, 900, 1000, 905), {0, 1, 4, 4, 0, 0, 5, 0}},
      // Given the wrong way round: ordered.
      {KrRect(3250, 1300, 1500, 750), {1, 3, 2, 5, 150, 500, 100, 250}},
      // Before the sheet's start: the first cell.
      {KrRect(-50, -10, 20, 10), {0, 0, 0, 0, 0, 0, 10, 20}},
  };
  for (const auto& c : kCases) {
    xlsSheetObj o(sheet_);
    o.ooxmlOffsets = true;
    o.logical = c.rect;
    o.updateGeometry();
    const std::string what = std::to_string(c.rect.left) + "," + std::to_string(c.rect.top);
    EXPECT_EQ(o.anchor.col1, c.want.col1) << what;
    EXPECT_EQ(o.anchor.dx1, c.want.dx1) << what;
    EXPECT_EQ(o.anchor.row1, c.want.row1) << what;
    EXPECT_EQ(o.anchor.dy1, c.want.dy1) << what;
    EXPECT_EQ(o.anchor.col2, c.want.col2) << what;
    EXPECT_EQ(o.anchor.dx2, c.want.dx2) << what;
    EXPECT_EQ(o.anchor.row2, c.want.row2) << what;
    EXPECT_EQ(o.anchor.dy2, c.want.dy2) << what;
    EXPECT_EQ(o.width, c.rect.right - c.rect.left) << what;
    EXPECT_EQ(o.position.x, c.rect.left) << what;
    EXPECT_EQ(o.position.y, c.rect.top) << what;
  }
  // Past the last column the edge stays in it.
  xlsSheetObj far(sheet_);
  far.ooxmlOffsets = true;
  far.logical = KrRect(0, 0, 2000000000, 10);
  far.updateGeometry();
  EXPECT_EQ(far.anchor.col2, 16383);
  EXPECT_EQ(far.anchor.dx2, 32767);
  // A rectangle wider than 32 bits keeps the widest extent.
  xlsSheetObj wide(sheet_);
  wide.logical = KrRect(-2000000000, 0, 2000000000, 10);
  wide.updateGeometry();
  EXPECT_EQ(wide.width, INT32_MAX);
  EXPECT_EQ(wide.anchor.col1, 0);
}

// Texts of an object record, from bytes: counted or not, 8-bit or 16-bit,
// and the record name by the reader's version.
TEST(SheetObjectBase, RecordTextsReadByTheReadersKindAndVersion) {
  using Bytes = std::vector<uint8_t>;
  enum Op { kText3, kText2, kName };
  static const struct {
    const char* what;
    bool biff8;
    int32_t version;
    Op op;
    Bytes bytes;
    std::u16string want;
    bool failed;
  } kCases[] = {
      {"plain bytes in BIFF8", true, 11, kText3, {'a', 'b', 'c', 'd'}, u"abc", false},
      {"plain bytes cut short", false, 4, kText3, {'a', 'b'}, u"ab", true},
      {"code page bytes", false, 4, kText3, {'c', 0xE9, 'z'}, u"c\u00E9z", false},
      {"two-byte count", true, 11, kText2, {2, 0, 'h', 'i'}, u"hi", false},
      {"one-byte count", false, 4, kText2, {2, 'h', 'i'}, u"hi", false},
      {"version 12 name", false, 12, kName, {3, 0, 'a', 'b', 'c'}, u"abc", false},
      {"BIFF5 name", false, 4, kName, {3, 'a', 'b', 'c'}, u"abc", false},
      {"BIFF8 wide name", true, 11, kName, {2, 0, 1, 'x', 0, 0x3B, 0x04}, u"x\u043B", false},
      {"BIFF8 byte name", true, 13, kName, {2, 0, 0, 'o', 'k'}, u"ok", false},
      {"no count", true, 11, kName, {}, u"", true},
  };
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  for (const auto& c : kCases) {
    xlsObjectRecordReader reader(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), c.biff8);
    reader.version = c.version;
    KrString got;
    xlsSheetObj o(sheet);
    if (c.op == kText3) got = xlsSheetObj::readText(reader, 3);
    if (c.op == kText2) got = xlsSheetObj::readText2(reader);
    if (c.op == kName) {
      o.readRecordName(reader);
      got = o.recordName;
    }
    EXPECT_EQ(Units(got), c.want) << c.what;
    EXPECT_EQ(reader.failed(), c.failed) << c.what;
    // The Unicode form is left out only for the read.
    EXPECT_EQ(reader.unicode, c.biff8) << c.what;
  }
}

TEST(SheetObjectBase, ReaderKindsChooseTheDrawingLayersProperties) {
  static const struct {
    bool biff8;
    int32_t version;
    bool isBiff8, version13, escher;
  } kCases[] = {
      {true, 13, true, true, true},   {true, 12, true, false, true}, {true, 11, true, false, true},
      {false, 5, false, false, true}, {false, 12, false, false, true}, {false, 4, false, false, false},
  };
  for (const auto& c : kCases) {
    xlsObjectRecordReader reader(nullptr, 0, c.biff8);
    reader.version = c.version;
    const int what = c.version * 10 + (c.biff8 ? 8 : 5);
    EXPECT_EQ(xlsSheetObj::isBiff8(reader), c.isBiff8) << what;
    EXPECT_EQ(xlsSheetObj::isBiff8Version13(reader), c.version13) << what;
    EXPECT_EQ(xlsSheetObj::usesEscherProperties(reader), c.escher) << what;
  }
  // A reader starts with its format's version code.
  EXPECT_EQ(xlsObjectRecordReader(nullptr, 0, true).version, 11);
  EXPECT_EQ(xlsObjectRecordReader(nullptr, 0, false).version, 4);
}

// A group made plain: an object of the insert menu's making for the
// group's shape type code, in the group's place with its formats.
TEST(SheetObjectBase, AGroupMadePlainKeepsItsAnchorAndFormats) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  for (const int32_t type : {xlsSheetObj::kGroup, xlsSheetObj::kChart}) {
    xlsGroup group(sheet);
    group.setShapeType(type);
    group.anchor.col1 = 2, group.anchor.row1 = 3, group.anchor.col2 = 5, group.anchor.row2 = 7;
    group.anchor.dx1 = 40, group.anchor.dy2 = 20;
    group.ooxmlOffsets = true;
    group.getFill()->set(4, 12, 10, 0);
    group.getLine()->set(5, 13, 40, 0);
    group.spareViewRect = KrRect(1, 2, 3, 4);
    std::unique_ptr<xlsSheetObj> plain(group.convertToPlainObject());
    ASSERT_NE(plain, nullptr) << type;
    EXPECT_FALSE(plain->isGroupObject()) << type;
    EXPECT_EQ(plain->getShapeType(), xlsMapShapeIdToType(type)) << type;
    EXPECT_EQ(plain->anchor.col1, 2) << type;
    EXPECT_EQ(plain->anchor.row2, 7) << type;
    EXPECT_EQ(plain->anchor.dx1, 40) << type;
    EXPECT_EQ(plain->anchor.dy2, 20) << type;
    EXPECT_TRUE(plain->ooxmlOffsets) << type;
    EXPECT_EQ(plain->getFillPattern(), 4) << type;
    EXPECT_EQ(plain->getFill()->foreColor, 12) << type;
    EXPECT_EQ(plain->getFill()->backColor, 10) << type;
    EXPECT_EQ(plain->getLine()->style, 5) << type;
    EXPECT_EQ(plain->getLine()->color, 13) << type;
    EXPECT_EQ(plain->getLine()->weight, 40) << type;
    EXPECT_EQ(plain->getBook(), &book) << type;
    EXPECT_EQ(group.spareViewRect, KrRect(0, 0, 1000, 1000)) << type;
    EXPECT_EQ(group.getGroupExtra(), 0) << type;
  }
}

// A copy keeps what the object record gave: its identifier word, options
// and their state bytes, and the text alignment code.
TEST(SheetObjectBase, CopiesKeepTheObjectRecordsOptionsAndTextAlignment) {
  xlsBook book(nullptr, false, false);
  xlsSheetObj o(book.addSheet(0));
  o.recordId = 7;
  o.recordOptions = 0x0611;
  o.recordStates[0] = 1;
  o.recordStates[6] = 1;
  o.setTextAlignFromOptions(0x0026);
  o.recordWords[1] = 2;
  o.spareViewRect = KrRect(5, 6, 7, 8);
  std::unique_ptr<xlsSheetObj> copy(static_cast<xlsSheetObj*>(o.clone(nullptr)));
  EXPECT_EQ(copy->recordId, 7);
  EXPECT_EQ(copy->recordOptions, 0x0611);
  EXPECT_EQ(copy->recordStates[0], 1);
  EXPECT_EQ(copy->recordStates[6], 1);
  EXPECT_EQ(copy->recordStates[1], 0);
  EXPECT_EQ(copy->textAlignCode, 275u);
  EXPECT_EQ(copy->recordWords[1], 2);
  EXPECT_EQ(copy->spareViewRect, KrRect(5, 6, 7, 8));
  // A new picture from the insert menu has its second word 2.
  std::unique_ptr<xlsSheetObj> picture(xlsCreateSheetObjForShape(1, book.getSheet(0), true));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->recordWords[1], 2);
  std::unique_ptr<xlsSheetObj> shape(xlsCreateSheetObjForShape(1, book.getSheet(0), false));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->recordWords[1], 0);
}

// Turning the shape to a new angle leaves its outline to be built again on
// the next paint; the same angle changes nothing.
TEST(SheetObjectBase, TurningMarksTheOutlineForTheNextPaint) {
  xlsBook book(nullptr, false, false);
  xlsSheetObj o(book.addSheet(0));
  o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  o.setRotation(0);
  EXPECT_EQ(o.geometryChanged, 0);
  o.setRotation(30);
  EXPECT_EQ(o.geometryChanged, 1);
  o.geometryChanged = 0;
  o.setRotation(390);
  EXPECT_EQ(o.geometryChanged, 0);
}

// init puts an object back to a new one's state for its sheet: what it
// owned goes, its registration is given back, a group lets its members go
// and keeps its type, as a chart frame does.
TEST(SheetObjectBase, InitPutsAnObjectBackToANewOnesState) {
  xlsxBook book(nullptr);
  xlsSheet* sheet = book.addSheet(0);
  xlsSheetObj o(sheet);
  o.setShape(KrShape::create(1, KrRect(0, 0, 0, 0)));
  o.setShapeType(xlsSheetObj::kEllipse);
  o.setId(5);
  o.setRotation(30);
  o.setFlips(true, true);
  o.registerIn(sheet);
  ASSERT_TRUE(o.isRegistered());
  xlsCreateLinkRecord(&o);
  o.name = KrString("Oval 5");
  o.recordName = KrString("rec");
  o.text2 = KrString("two");
  o.setPlainText(u"text");
  o.anchor.col2 = 4;
  o.ooxmlOffsets = true;
  o.logical = KrRect(1, 2, 3, 4);
  o.visible = 0;
  o.commentFlag = 1;
  o.pictureId = 3;
  o.width = 99;
  o.scaleX = 50;
  o.alpha = 9;
  o.coordBox[2] = 5;
  o.recordWords[0] = 7;
  o.track.handle = 2;
  o.init();
  EXPECT_EQ(o.shape(), nullptr);
  EXPECT_EQ(o.hyperlink(), nullptr);
  EXPECT_FALSE(o.isRegistered());
  EXPECT_EQ(sheet->registryEntry(0), nullptr);
  EXPECT_EQ(o.getShapeType(), 0);
  EXPECT_EQ(o.getId(), 0u);
  EXPECT_EQ(o.getRotation(), 0);
  EXPECT_FALSE(o.isFlippedH());
  EXPECT_TRUE(o.name.isEmpty());
  EXPECT_TRUE(o.recordName.isEmpty());
  EXPECT_TRUE(o.getText2().isEmpty());
  EXPECT_TRUE(o.text.isEmpty());
  EXPECT_EQ(o.anchor.col2, 0);
  EXPECT_FALSE(o.ooxmlOffsets);
  EXPECT_EQ(o.logical, KrRect(0, 0, 0, 0));
  EXPECT_TRUE(o.isVisible());
  EXPECT_EQ(o.commentFlag, 0);
  EXPECT_EQ(o.pictureId, 0u);
  EXPECT_EQ(o.width, 1440);
  EXPECT_EQ(o.scaleX, 100);
  EXPECT_EQ(o.alpha, 255);
  EXPECT_EQ(o.coordBox[2], 1000);
  EXPECT_EQ(o.recordWords[0], 2);
  EXPECT_EQ(o.track.handle, 9);
  EXPECT_EQ(o.getBook(), &book);
  // A group's members go; a group and a chart keep their type.
  xlsGroup group(sheet);
  group.addChild(new xlsSheetObj(sheet));
  ASSERT_EQ(group.childCount(), 1);
  group.init();
  EXPECT_EQ(group.childCount(), 0);
  EXPECT_EQ(group.getShapeType(), xlsSheetObj::kGroup);
  xlsChartFrame frame(sheet);
  frame.init();
  EXPECT_EQ(frame.getShapeType(), xlsSheetObj::kChart);
  EXPECT_EQ(frame.getObjectType(), xlsSheetObj::kKindChart);
}
