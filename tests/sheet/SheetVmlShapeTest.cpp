// The legacy (VML) drawing of an XLSX sheet beyond its comment boxes: the
// pictures of embedded objects named by the sheet's oleObjects element,
// form controls with their state, plain shapes and text boxes; the corpus
// workbook with two embedded objects; hostile drawings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "XlsxDrawingFixture.h"
#include "XlsxFixture.h"
#include "XlsxVmlFixture.h"
#include "graphics/shape/KrShape.h"
#include "image/KrOleObject.h"
#include "sheet/import/XlsxVmlShapes.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetControl.h"
#include "sheet/book/xlsSheetObj.h"

using namespace xlsxdraw;
using namespace xlsxvml;

namespace {

// Gives one character for each UTF-16 unit, with a question mark for anything outside ASCII, so a
// surrogate pair shows as two.
std::string Ascii(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Loads a fixture and looks up the objects of its first sheet. The returned sheet belongs to the
// book held in book_, so a further load frees the earlier book and leaves older sheet and object
// pointers dangling.
class SheetVmlShapes : public ::testing::Test {
 protected:
  xlsSheet* load(const XlsxFixture& f) {
    book_ = std::make_unique<OpenBook>();
    // A failure is recorded without stopping, because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(book_->readFirstSheet(f.build()));
    return book_->book->getSheet(0);
  }
  // A sheet without drawings may have no object list at all, which counts as zero. byId relies on
  // this to skip its loop.
  static int32_t count(const xlsSheet* s) { return s->peekObjects() == nullptr ? 0 : s->peekObjects()->count(); }
  // Returns null when no object has the id; tests that go on to use the result have to check it
  // first.
  static const xlsSheetObj* byId(const xlsSheet* s, uint32_t id) {
    for (int32_t i = 0; i < count(s); ++i) {
      if (s->peekObjects()->at(i)->getId() == id) return s->peekObjects()->at(i);
    }
    return nullptr;
  }
  std::unique_ptr<OpenBook> book_;
};

}  // namespace

TEST_F(SheetVmlShapes, EmbeddedObjectsShowTheirPictureOnTheirCells) {
  const std::string image = "<v:imagedata o:relid=\"rI\" o:title=\"\"/>";
  // The number at the end of a shape id is what an object's shapeId refers to: "_x0000_s1025"
  // pairs with shapeId 1025.
  const std::string shapes = VShape("_x0000_s1025", "Pict", Anchor("1, 15, 4, 0, 5, 1, 10, 2"), image) +
                             VShape("_x0000_s1026", "Pict", Anchor("0, 0, 11, 0, 0, 42, 13, 3"), image) +
                             VShape("_x0000_s1027", "Pict", Anchor("6, 0, 1, 0, 8, 0, 3, 0"), image);
  // In an alternate-content block only the fallback's object counts.
  const std::string oles =
      std::string("<oleObjects ") + kR +
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<oleObject progId=\"Excel.Sheet.12\" shapeId=\"1025\" r:id=\"rP\"/>"
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><oleObject progId=\"Package\" shapeId=\"1027\" r:id=\"rO\"/>"
      "</mc:Choice><mc:Fallback><oleObject progId=\"Package\" shapeId=\"1026\" r:id=\"rO\"/></mc:Fallback>"
      "</mc:AlternateContent></oleObjects>";
  xlsSheet* s = load(WithLegacyDrawing(shapes, oles));
  ASSERT_EQ(count(s), 3);
  // Anchors name column, offset, row, offset for the top left corner and again for the bottom
  // right. Offsets are pixels in the file and are stored times 15, so 15 becomes 225 and 42
  // becomes 630. Shape 1027 is named just in the skipped choice, so it stays a plain picture
  // without a part.
  const struct {
    uint32_t id;
    uint8_t ole;
    const char* part;
    const char* progId;
    int32_t col1, dx1, row1, dy1, col2, dx2, row2, dy2;
  } kCases[] = {
      {1025, 1, "xl/embeddings/Sheet2.xlsx", "Excel.Sheet.12", 1, 225, 4, 0, 5, 15, 10, 30},
      {1026, 1, "xl/embeddings/oleObject1.bin", "Package", 0, 0, 11, 0, 0, 630, 13, 45},
      {1027, 0, "", "", 6, 0, 1, 0, 8, 0, 3, 0},
  };
  for (const auto& c : kCases) {
    const xlsSheetObj* o = byId(s, c.id);
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_EQ(o->getObjectType(), xlsSheetObj::kKindPicture) << c.id;
    EXPECT_NE(o->pictureId, 0u) << c.id;
    EXPECT_EQ(o->oleFlag, c.ole) << c.id;
    EXPECT_EQ(o->embedded.part, c.part) << c.id;
    EXPECT_EQ(o->embedded.progId, c.progId) << c.id;
    EXPECT_TRUE(o->ooxmlOffsets);
    EXPECT_EQ(o->anchorKind, 2);
    // Both arrays follow the field order of the anchor text, so the field number in a failure
    // message points straight at the number in the markup.
    const int32_t got[8] = {o->anchor.col1, o->anchor.dx1, o->anchor.row1, o->anchor.dy1,
                            o->anchor.col2, o->anchor.dx2, o->anchor.row2, o->anchor.dy2};
    const int32_t want[8] = {c.col1, c.dx1, c.row1, c.dy1, c.col2, c.dx2, c.row2, c.dy2};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], want[k]) << c.id << " anchor field " << k;
  }
  // The same picture part is loaded once.
  EXPECT_EQ(byId(s, 1025)->pictureId, byId(s, 1027)->pictureId);
}

TEST_F(SheetVmlShapes, FormControlsKeepTheirKindStateAndLabel) {
  const std::string label = TextBox("<font face=\"Tahoma\" size=\"160\" color=\"#FF0000\">Tick me</font>");
  // Several shapes carry odd state on purpose: the second checkbox has the value 7, and the scroll
  // bar has its minimum above its maximum and a value outside both.
  const std::string shapes =
      VShape("_x0000_s2001", "Checkbox", Anchor("1, 0, 1, 0, 3, 0, 2, 0") + "<x:Checked>1</x:Checked>", label) +
      VShape("_x0000_s2002", "Radio", Anchor("1, 0, 3, 0, 3, 0, 4, 0") + "<x:NoThreeD/>", TextBox("One")) +
      VShape("_x0000_s2003", "Button", Anchor("4, 0, 1, 0, 6, 0, 3, 0"), "<v:textbox><div style='text-align:center'>Run</div><div>now</div></v:textbox>") +
      VShape("_x0000_s2004", "Scroll", Anchor("7, 0, 1, 0, 8, 0, 9, 0") +
                                          "<x:Val>99</x:Val><x:Min>5</x:Min><x:Max>1</x:Max><x:Horiz/>") +
      VShape("_x0000_s2005", "Drop", Anchor("1, 0, 6, 0, 3, 0, 7, 0")) +
      VShape("_x0000_s2006", "Checkbox", Anchor("1, 0, 8, 0, 3, 0, 9, 0") + "<x:Checked>7</x:Checked>") +
      VShape("_x0000_s2007", "GBox", Anchor("0, 0, 0, 0, 9, 0, 10, 0"), TextBox("Group"));
  xlsSheet* s = load(WithLegacyDrawing(shapes));
  ASSERT_EQ(count(s), 7);
  // A checked value of 7 reads as 2, the NoThreeD element sets flat, and the two div blocks of the
  // button become two lines of one label.
  const struct {
    uint32_t id;
    uint8_t kind;
    uint8_t checked;
    uint8_t flat;
    const char* text;
  } kCases[] = {
      {2001, xlsControlState::kCheckBox, 1, 0, "Tick me"}, {2002, xlsControlState::kOptionButton, 0, 1, "One"},
      {2003, xlsControlState::kButton, 0, 0, "Run\nnow"},  {2004, xlsControlState::kScrollBar, 0, 0, ""},
      {2005, xlsControlState::kDropDown, 0, 0, ""},        {2006, xlsControlState::kCheckBox, 2, 0, ""},
      {2007, xlsControlState::kGroupBox, 0, 0, "Group"},
  };
  for (const auto& c : kCases) {
    const xlsSheetObj* o = byId(s, c.id);
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_EQ(o->control.kind, c.kind) << c.id;
    // For a control the object type is the control's kind, so the two must agree.
    EXPECT_EQ(o->getObjectType(), c.kind) << c.id;
    EXPECT_EQ(o->control.checked, c.checked) << c.id;
    EXPECT_EQ(o->control.flat, c.flat) << c.id;
    EXPECT_EQ(Ascii(o->text.plainText()), c.text) << c.id;
    // hasText follows the label, so a control without one must report 0.
    EXPECT_EQ(o->hasText, c.text[0] != '\0' ? 1 : 0) << c.id;
  }
  // The label's run keeps its font; sizes over 72 are twentieths of a point.
  const xlsShapeTextRun& run = byId(s, 2001)->text.paragraphs.at(0).runs.at(0);
  EXPECT_EQ(run.face, "Tahoma");
  EXPECT_EQ(run.sizeTwips, 160);
  EXPECT_EQ(run.hasColour, 1);
  // The markup gives red first, the model keeps it in the lowest byte: #FF0000 becomes 0x0000FF.
  EXPECT_EQ(run.colour, 0x0000FFu);
  // A label without a size of its own shows at 8 points.
  EXPECT_EQ(byId(s, 2002)->text.paragraphs.at(0).runs.at(0).sizeTwips, 160);
  // A button centres its label; a scroll bar keeps its numbers in order.
  EXPECT_EQ(byId(s, 2003)->text.paragraphs.at(0).align, 1);
  const xlsControlState& bar = byId(s, 2004)->control;
  // The limits 5 and 1 are swapped to 1 and 5, and the value 99 is then held at the new maximum,
  // 5.
  EXPECT_EQ(bar.minimum, 1);
  EXPECT_EQ(bar.maximum, 5);
  EXPECT_EQ(bar.value, 5);
  EXPECT_EQ(bar.horizontal, 1);
  // Copies keep the control.
  std::unique_ptr<xlsObj> copy(byId(s, 2001)->clone(nullptr));
  EXPECT_EQ(static_cast<xlsSheetObj*>(copy.get())->control.kind, xlsControlState::kCheckBox);
  EXPECT_EQ(static_cast<xlsSheetObj*>(copy.get())->control.checked, 1);
}

TEST_F(SheetVmlShapes, PlainShapesAndTextBoxesTakeTheirColours) {
  const std::string shapes =
      VShape("_x0000_s3001", "Rect", Anchor("1, 0, 1, 0, 3, 0, 3, 0"), "",
             "fillcolor=\"#00FF00\" strokecolor=\"blue\" strokeweight=\"2pt\"") +
      VShape("_x0000_s3002", "Text", Anchor("4, 0, 1, 0, 6, 0, 3, 0") + "<x:TextHAlign>Center</x:TextHAlign>",
             TextBox("<font face=\"Arial\" size=\"11\">Hello</font>"), "type=\"#_x0000_t202\" filled=\"f\"") +
      VShape("_x0000_s3003", "Rect", Anchor("7, 0, 1, 0, 8, 0, 3, 0"), "",
             "fillcolor=\"infoBackground [80]\" stroked=\"f\" style=\"visibility:hidden\"");
  xlsSheet* s = load(WithLegacyDrawing(shapes));
  ASSERT_EQ(count(s), 3);
  const xlsSheetObj* rect = byId(s, 3001);
  ASSERT_NE(rect->shape(), nullptr);
  EXPECT_EQ(rect->shape()->m_fill.m_crColor, 0x00FF00u);
  EXPECT_EQ(rect->shape()->m_line.m_crColor, 0xFF0000u);  // blue, 0x00BBGGRR
  // Line widths are twentieths of a point: 2pt is 2 * 20 = 40.
  EXPECT_EQ(rect->shape()->m_line.m_nWidth, 40);
  // A plain rectangle comes through the same reader as the controls but must not turn into one.
  EXPECT_EQ(rect->control.kind, xlsControlState::kNone);
  const xlsSheetObj* box = byId(s, 3002);
  EXPECT_EQ(box->getShapeType(), xlsSheetObj::kTextBox);
  // filled="f" has to leave the text box without a fill, so whatever lies behind it shows through.
  EXPECT_EQ(box->shape()->m_fill.m_nType, kFillNone);
  EXPECT_EQ(Ascii(box->text.plainText()), "Hello");
  EXPECT_EQ(box->text.paragraphs.at(0).align, 1);
  // A size of 11 is taken as points, 11 * 20 = 220, whereas the 160 in the control test is above
  // 72 and is kept as it stands.
  EXPECT_EQ(box->text.paragraphs.at(0).runs.at(0).sizeTwips, 220);
  // Vertical flows of the text box.
  EXPECT_EQ(box->text.vertical, xlsShapeText::kAcross);
  // The vertical flow alone turns the text to the right; the added bottom-to-top hint turns it to
  // the left.
  const std::string flows =
      VShape("_x0000_s1", "Text", Anchor("1, 0, 1, 0, 3, 0, 3, 0"),
             "<v:textbox style=\"layout-flow:vertical\"><div>Down</div></v:textbox>") +
      VShape("_x0000_s2", "Text", Anchor("1, 0, 1, 0, 3, 0, 3, 0"),
             "<v:textbox style=\"layout-flow:vertical;mso-layout-flow-alt:bottom-to-top\"><div>Up</div></v:textbox>");
  // load replaces book_, which would free the sheet s points to. The first book is therefore set
  // aside and put back afterwards, since s is used again below.
  std::unique_ptr<OpenBook> other = std::move(book_);
  const xlsSheet* f = load(WithLegacyDrawing(flows));
  EXPECT_EQ(byId(f, 1)->text.vertical, xlsShapeText::kTurnedRight);
  EXPECT_EQ(byId(f, 2)->text.vertical, xlsShapeText::kTurnedLeft);
  // This frees the second book, so f must not be used from here on.
  book_ = std::move(other);
  const xlsSheetObj* hidden = byId(s, 3003);
  // A hidden shape is still loaded and counted, with its visible flag at 0.
  EXPECT_EQ(hidden->visible, 0);
  // The system colour name resolves to a light yellow, RGB FFFFE1, stored with blue in the high
  // byte as 0xE1FFFF.
  EXPECT_EQ(hidden->shape()->m_fill.m_crColor, 0xE1FFFFu);
  EXPECT_EQ(hidden->shape()->m_line.m_nStyle, 0);
}

TEST_F(SheetVmlShapes, HostileLegacyDrawingsLeaveTheBadShapesOut) {
  const std::string image = "<v:imagedata o:relid=\"rI\"/>";
  // Of these eight shapes three survive: 5, 6 and the one with the overlong id. The seventh is
  // dropped because its client data names no object type; the first four fail by their picture or
  // their anchor.
  const std::string shapes =
      VShape("_x0000_s1", "Pict", Anchor("1, 0, 1, 0, 2, 0, 2, 0"), "<v:imagedata o:relid=\"rM\"/>") +  // part missing
      VShape("_x0000_s2", "Pict", Anchor("1, 0, 1, 0, 2, 0, 2, 0"), "<v:imagedata o:relid=\"rX\"/>") +  // outside
      VShape("_x0000_s3", "Pict", Anchor("1, 0, 1, 0, 2, 0, 2, 0"), "<v:imagedata o:relid=\"rZ\"/>") +  // no such id
      VShape("_x0000_s4", "Pict", Anchor("1, 0, 1"), image) +                                          // short anchor
      VShape("_x0000_s5", "Pict", Anchor("99999999, -5, 99999999999, 99999, 1, 2, 3, 4"), image) +
      VShape("_x0000_s6", "Checkbox", Anchor("1, 0, 1, 0, 2, 0, 2, 0") + "<x:Checked>-3</x:Checked>") +
      "<v:shape id=\"_x0000_s7\"><x:ClientData><x:Anchor>1,0,1,0,2,0,2,0</x:Anchor></x:ClientData></v:shape>" +
      VShape("_x0000_s99999999999999", "Rect", Anchor("1, 0, 1, 0, 2, 0, 2, 0"));
  xlsSheet* s = load(WithLegacyDrawing(shapes));
  ASSERT_EQ(count(s), 3);
  const xlsSheetObj* far = byId(s, 5);
  ASSERT_NE(far, nullptr);
  // Each number is limited separately: column 99999999 to 16383, offset -5 to 0, the row, which
  // does not fit in 32 bits, to 1048575, and offset 99999 to 32767. The shape is kept even though
  // its end corner now lies before its start.
  EXPECT_EQ(far->anchor.col1, 16383);
  EXPECT_EQ(far->anchor.dx1, 0);
  EXPECT_EQ(far->anchor.row1, 1048575);
  EXPECT_EQ(far->anchor.dy1, 32767);
  // A negative checked value reads as 0, whereas the 7 of the control test reads as 2.
  EXPECT_EQ(byId(s, 6)->control.checked, 0);
  EXPECT_NE(byId(s, 0), nullptr);  // an id too long for the model reads as 0

  // A legacy drawing part that is missing or no XML: the sheet opens without shapes.
  XlsxFixture missing = WithLegacyDrawing("");
  // Entry 1 of the fixture's parts is the legacy drawing; the case below overwrites the content of
  // the same entry. A change to the part order in the fixture would make both cases hit another
  // part.
  missing.parts.erase(missing.parts.begin() + 1);
  // This frees the first book, so far and the earlier sheet are gone from here on.
  s = load(missing);
  EXPECT_EQ(count(s), 0);
  XlsxFixture garbage = WithLegacyDrawing("");
  garbage.parts[1].second = "<xml><v:shape";
  s = load(garbage);
  EXPECT_EQ(count(s), 0);
}

TEST_F(SheetVmlShapes, VmlAnchorsParse) {
  const struct {
    const char* text;
    bool ok;
    int64_t v[8];
  } kCases[] = {
      {"0, 15, 4, 0, 5, 1, 10, 1", true, {0, 15, 4, 0, 5, 1, 10, 1}},
      {"\n    2,3,4,5,6,7,8,9", true, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"1, 2, 3, 4, 5, 6, 7", false, {}},
      {"", false, {}},
      {"-4, 0, 0, 0, 20000, 0, 2000000, 0", true, {0, 0, 0, 0, 16383, 0, 1048575, 0}},
  };
  for (const auto& c : kCases) {
    int64_t v[8] = {};
    EXPECT_EQ(XlsxParseVmlAnchor(c.text, v), c.ok) << c.text;
    // The numbers are compared for accepted texts alone; what a refused text leaves in v is not
    // fixed by this test.
    if (!c.ok) continue;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(v[k], c.v[k]) << c.text << " field " << k;
  }
}

// An embedded object's picture kept its frame out: the outline and fill its
// legacy shape asks for were dropped, so the object's box was not drawn.
TEST_F(SheetVmlShapes, EmbeddedObjectPicturesKeepTheFrameTheirShapeAsksFor) {
  const std::string image = "<v:imagedata o:relid=\"rI\" o:title=\"\"/>";
  // An outline without a weight gets 15 twentieths of a point, that is 0.75pt. The last row closes
  // the shape's start tag early, so a stroke element follows as its first child; its on="f"
  // overrides the stroked="t" of the shape.
  const struct {
    const char* id;
    const char* attrs;
    uint8_t lineStyle;
    uint32_t lineColour;
    int32_t lineWidth;
    int32_t fillType;
  } kCases[] = {
      {"_x0000_s1025", "filled=\"t\" fillcolor=\"window [65]\" stroked=\"t\" strokecolor=\"windowText [64]\"", 1, 0, 15,
       kFillSolid},
      {"_x0000_s1026", "stroked=\"t\" strokecolor=\"#FF0000\" strokeweight=\"2pt\"", 1, 0x0000FF, 40, kFillNone},
      {"_x0000_s1027", "", 0, 0, 0, kFillNone},  // the picture shape type: no fill, no outline
      {"_x0000_s1028", "stroked=\"t\"><v:stroke on=\"f\"/", 0, 0, 0, kFillNone},
  };
  std::string shapes;
  for (const auto& c : kCases) shapes += VShape(c.id, "Pict", Anchor("1, 0, 1, 0, 3, 0, 4, 0"), image, c.attrs);
  // No oleObjects element is passed, so the frame has to come from the shape's own attributes.
  xlsSheet* s = load(WithLegacyDrawing(shapes, ""));
  ASSERT_EQ(count(s), 4);
  // Objects are taken by position, which relies on the sheet keeping the order of the markup. They
  // all share one anchor.
  for (int32_t i = 0; i < 4; ++i) {
    const auto& c = kCases[i];
    const KrShape* shape = s->peekObjects()->at(i)->shape();
    ASSERT_NE(shape, nullptr) << c.id;
    EXPECT_EQ(shape->m_line.m_nStyle, c.lineStyle) << c.id;
    // Without an outline its colour and width have no effect, so they are not compared.
    if (c.lineStyle != 0) {
      EXPECT_EQ(shape->m_line.m_crColor, c.lineColour) << c.id;
      EXPECT_EQ(shape->m_line.m_nWidth, c.lineWidth) << c.id;
    }
    EXPECT_EQ(shape->m_fill.m_nType, c.fillType) << c.id;
    EXPECT_NE(s->peekObjects()->at(i)->pictureId, 0u) << c.id;
  }
  // The corpus workbook's two objects are framed in window text.
  book_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(book_->open(KrReadFile(KrCorpusDir() + "/xlsx/WithEmbeded.xlsx")));
  // The workbook has to be read before its first page, and both calls report success with 1.
  ASSERT_EQ(book_->book->ReadWorkbook(), 1);
  ASSERT_EQ(book_->book->ReadXlsxPage(0), 1);
  // The new book has freed the old one, so the sheet pointer must be fetched again.
  s = book_->book->getSheet(0);
  ASSERT_EQ(count(s), 2);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(s->peekObjects()->at(i)->shape()->m_line.m_nStyle, 1) << i;
}

TEST_F(SheetVmlShapes, CorpusEmbeddedObjectsShowTheirPreviews) {
  book_ = std::make_unique<OpenBook>();
  ASSERT_TRUE(book_->open(KrReadFile(KrCorpusDir() + "/xlsx/WithEmbeded.xlsx")));
  ASSERT_EQ(book_->book->ReadWorkbook(), 1);
  ASSERT_EQ(book_->book->ReadXlsxPage(0), 1);
  const xlsSheet* s = book_->book->getSheet(0);
  ASSERT_EQ(count(s), 2);
  const xlsSheetObj* sheet = byId(s, 1025);
  const xlsSheetObj* package = byId(s, 1026);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(sheet->oleFlag, 1);
  EXPECT_EQ(sheet->embedded.progId, "Worksheet");
  EXPECT_EQ(sheet->embedded.part, "xl/embeddings/Microsoft_Office_Excel_97-2003_Worksheet1.xls");
  EXPECT_EQ(package->embedded.progId, "Package");
  EXPECT_EQ(package->embedded.part, "xl/embeddings/oleObject1.bin");
  // "0, 0, 4, 0, 5, 1, 10, 1" and "0, 0, 11, 0, 0, 42, 13, 3".
  EXPECT_EQ(sheet->anchor.row1, 4);
  EXPECT_EQ(sheet->anchor.col2, 5);
  // The offsets are scaled by 15 as in the fixture test: 1 gives 15, and 42 gives 630 for the
  // package.
  EXPECT_EQ(sheet->anchor.dx2, 15);
  EXPECT_EQ(sheet->anchor.row2, 10);
  EXPECT_EQ(package->anchor.row1, 11);
  EXPECT_EQ(package->anchor.dx2, 630);
  // Two objects with different previews must not end up sharing one stored picture.
  EXPECT_NE(sheet->pictureId, package->pictureId);
  // Each keeps the record of its embedded object: the package's native
  // data in a compound file, the workbook as the file itself.
  ASSERT_NE(sheet->oleObject(), nullptr);
  // Both records are asserted before use, because the checks below go straight through the
  // pointers.
  ASSERT_NE(package->oleObject(), nullptr);
  EXPECT_EQ(sheet->oleObject()->source(), KrOleObject::kPackagePart);
  EXPECT_EQ(sheet->oleObject()->mode(), 3);
  EXPECT_EQ(package->oleObject()->mode(), 0);
  // A copy names the part but holds no record of the source package.
  std::unique_ptr<xlsSheetObj> copy(static_cast<xlsSheetObj*>(package->clone(nullptr)));
  // The copy is made before extract runs on the source, so its missing record does not depend on
  // any extraction.
  EXPECT_EQ(copy->embedded.part, package->embedded.part);
  EXPECT_EQ(copy->oleObject(), nullptr);
  // Success is reported as 1, with the object's own error text added to a failure. The path is
  // looked at once extract has run.
  EXPECT_EQ(package->oleObject()->extract(), 1) << package->oleObject()->error();
  EXPECT_FALSE(package->oleObject()->path().isEmpty());
}

// A text box's markup spaces as HTML does: line ends and runs of spaces in
// the text are one space, and a paragraph neither starts nor ends with
// one. They were kept, so the text stood indented and wide.
TEST_F(SheetVmlShapes, TextBoxesCollapseTheirMarkupSpaces) {
  // The text puts spaces at awkward places: before and after the font element, at the start of the
  // bold run, and a tab between words. The space ending the first run and the one starting the
  // second must merge into one, so collapsing inside each run separately would not be enough.
  const std::string shapes = VShape("_x0000_s3002", "Text", Anchor("4, 0, 1, 0, 6, 0, 3, 0"),
                                    TextBox("\n   <font face=\"Arial\" size=\"11\">\n      Two   words\n   </font>"
                                            "<b> and\tmore </b>\n"),
                                    "type=\"#_x0000_t202\"");
  xlsSheet* s = load(WithLegacyDrawing(shapes));
  ASSERT_EQ(count(s), 1);
  const xlsSheetObj* box = byId(s, 3002);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Ascii(box->text.plainText()), "Two words and more");
}
