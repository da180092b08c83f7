// The drawing layer of BIFF8 workbooks: OfficeArt shape trees, property
// tables, anchors and groups, the BLIP store, OBJ, TXO and NOTE records;
// from the corpus and from records built here, hostile ones included.
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShape.h"
#include "image/KrOleObject.h"
#include "sheet/import/XlsCfbFile.h"
#include "sheet/import/XlsDrawingReader.h"
#include "sheet/import/XlsImageData.h"
#include "sheet/import/XlsImport.h"
#include "sheet/import/xlsBiffBook.h"
#include "sheet/paint/xlsFrameObjectB.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/notes/xlsHyperlink.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "storage/KrStorage.h"

namespace {

// Folds a KrString to one char per UTF-16 unit so it can be compared with a plain literal. Units
// from 0x80 up become '?', so a wrongly decoded character shows as a mismatch instead of being cut
// to its low byte and matching by chance.
std::string Ascii(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint16_t c = s.unicode()[i].ucs;
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

using Bytes = std::vector<uint8_t>;

// Appends the low byte first and drops everything above bit 15, so callers may hand over a wider
// value. The record helpers build their bytes through this function and Put32, which keeps the
// little-endian order of the file format in one place.
void Put16(Bytes* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
// Writes the low word before the high one: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// An OfficeArt record: version and instance, type, body; `length` overrides
// the length written (for records whose length lies).
Bytes Art(uint16_t ver, uint16_t inst, uint16_t type, const Bytes& body, int64_t length = -1) {
  Bytes out;
  // The version takes the low four bits and the instance the twelve above, so version 2 with
  // instance 1 gives 0x0012 and the 0x6E0 of a PNG picture gives 0x6E00. An instance above 0xFFF
  // would lose its top bits in Put16.
  Put16(&out, static_cast<uint32_t>(ver | (inst << 4)));
  Put16(&out, type);
  // The default of -1 means the true body size. Any value from 0 up replaces the number in the
  // header and leaves the body alone, which is how a record gets a length that disagrees with its
  // bytes.
  Put32(&out, static_cast<uint32_t>(length >= 0 ? length : static_cast<int64_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// Joins finished child records into one body under version 0xF, the mark of an OfficeArt
// container. The children keep whatever lengths their own headers claim, so a lie can be planted
// at any depth while the container around it stays truthful, or the other way round.
Bytes Container(uint16_t type, const std::vector<Bytes>& children, int64_t length = -1) {
  Bytes body;
  for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
  return Art(0xF, 0, type, body, length);
}
// The shape type travels in the record's instance field; the eight body bytes are the id and the
// flags. Among the flags used here, 0x1 marks a group, 0x2 a child of a group, 0x4 the root of the
// tree and 0x40 a horizontal flip.
Bytes Fsp(uint16_t shapeType, uint32_t id, uint32_t flags) {
  Bytes b;
  Put32(&b, id);
  Put32(&b, flags);
  return Art(2, shapeType, 0xF00A, b);
}
// Arguments come as column, offset, row, offset for the top left corner and then for the bottom
// right, which is also the order in the record. Swapping a row with an offset compiles without
// complaint, so check the order when adding a case.
Bytes Anchor(uint16_t c1, uint16_t dx1, uint16_t r1, uint16_t dy1, uint16_t c2, uint16_t dx2, uint16_t r2,
             uint16_t dy2) {
  Bytes b;
  // The leading zero is the record's flag word. Its explicit uint16_t also gives the list the same
  // element type as the parameters, without which the type of the list could not be deduced.
  for (uint16_t v : {uint16_t{0}, c1, dx1, r1, dy1, c2, dx2, r2, dy2}) Put16(&b, v);
  return Art(0, 0, 0xF010, b);
}
// Serves both the coordinate box of a group (0xF009) and the place of a child inside its group
// (0xF00F). The two differ in their version, 1 for the box and 0 for the child, as well as in
// their type.
Bytes Rect4(uint16_t type, int32_t l, int32_t t, int32_t r, int32_t bt) {
  Bytes b;
  for (int32_t v : {l, t, r, bt}) Put32(&b, static_cast<uint32_t>(v));
  return Art(type == 0xF009 ? 1 : 0, 0, type, b);
}
// One property of a table. When `complex` has bytes, `value` is ignored, because the value field
// of the entry then has to carry the length of those bytes.
struct Prop {
  uint16_t id;
  uint32_t value;
  Bytes complex;
};
// Builds the two parts of a property table: the six-byte entries first, then the complex data in
// the same order as their entries. A `complexLength` from 0 up makes each entry of the table claim
// that many bytes, whatever it really brings.
Bytes Opt(const std::vector<Prop>& props, int64_t complexLength = -1) {
  Bytes b, tail;
  for (const Prop& p : props) {
    // Bit 0x8000 of the id tells a reader that the value is a byte count. A name of eight bytes
    // under 0x380 is written as id 0x8380 with value 8, and its eight bytes go to the tail.
    const bool complex = !p.complex.empty() || complexLength >= 0;
    Put16(&b, static_cast<uint32_t>(p.id | (complex ? 0x8000 : 0)));
    Put32(&b, complex ? static_cast<uint32_t>(complexLength >= 0 ? complexLength : static_cast<int64_t>(p.complex.size()))
                      : p.value);
    tail.insert(tail.end(), p.complex.begin(), p.complex.end());
  }
  b.insert(b.end(), tail.begin(), tail.end());
  // The number of properties is stored in the instance field and nowhere else. A reader finds the
  // start of the complex data as six times that number, so a wrong count moves the tail.
  return Art(3, static_cast<uint16_t>(props.size()), 0xF00B, b);
}
// An empty marker inside a shape. The tests supply one OBJ record for each shape that carries it,
// in tree order, and that order is what joins a shape to its record.
Bytes ClientData() { return Art(0, 0, 0xF011, {}); }
// The marker for a shape with text. Its text arrives separately, through a TXO record and the
// CONTINUE records after it.
Bytes ClientText() { return Art(0, 0, 0xF00D, {}); }

// The root shape of the tree, with the group and root flags (0x4 and 0x1). It brings no client
// data, and the object counts expected by the tests do not include it.
Bytes Patriarch() { return Container(0xF004, {Rect4(0xF009, 0, 0, 0, 0), Fsp(0, 1024, 0x5)}); }
// Wraps shapes as a complete drawing: the root shape goes first in the tree and the given shapes
// follow in order. The 0xF008 record holds eight zero bytes, so no expectation rests on the shape
// count or last id it would give. The shapes end the byte sequence, which the CONTINUE test uses
// to split it.
Bytes Drawing(const std::vector<Bytes>& shapes) {
  std::vector<Bytes> tree = {Patriarch()};
  tree.insert(tree.end(), shapes.begin(), shapes.end());
  return Container(0xF002, {Art(0, 0, 0xF008, Bytes(8, 0)), Container(0xF003, tree)});
}
// An OBJ record of a kind and id (the common object data only).
Bytes Obj(uint16_t kind, uint16_t id) {
  // The sub-record header says type 0x15 and 0x12 bytes: two for the kind, two for the id and
  // fourteen zeros, 22 bytes with the header. No end record follows; ObjWith adds one after its
  // further sub-records.
  Bytes b;
  Put16(&b, 0x15);
  Put16(&b, 0x12);
  Put16(&b, kind);
  Put16(&b, id);
  for (int i = 0; i < 14; ++i) b.push_back(0);
  return b;
}
// The fixed 18 bytes of a text object. The character count takes bytes 10 and 11, but options and
// run length are written as one byte each, so cases must keep both below 256. Bytes 2 and 3, the
// rotation, stay zero unless a test sets them.
Bytes Txo(uint16_t characters, uint16_t runBytes, uint16_t options = 0) {
  Bytes b(18, 0);
  b[0] = static_cast<uint8_t>(options);
  b[10] = static_cast<uint8_t>(characters);
  b[11] = static_cast<uint8_t>(characters >> 8);
  b[12] = static_cast<uint8_t>(runBytes);
  return b;
}
Bytes Chars(const std::string& s) {
  // The zero in front is the string's flag byte and says one byte per character. It is not counted
  // in the TXO's character count: "Hello" is announced as 5 and stored in 6 bytes.
  Bytes b = {0};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
// The id must equal the one in the OBJ record of the comment's box, since that is the link from a
// cell's note to its text. Options value 2 marks a comment that is shown all the time. The zero
// after the author's length is the string's flag byte.
Bytes Note(uint16_t row, uint16_t col, uint16_t options, uint16_t id, const std::string& author) {
  Bytes b;
  for (uint16_t v : {row, col, options, id, static_cast<uint16_t>(author.size())}) Put16(&b, v);
  b.push_back(0);
  b.insert(b.end(), author.begin(), author.end());
  return b;
}

// Gives each test an empty workbook with one sheet and a way to finish a reader into it. Tests
// that run several cases must clear the sheet's object list or make a workbook of their own,
// because finishing a reader adds to what the sheet holds.
class XlsObjects : public ::testing::Test {
 protected:
  void SetUp() override { sheet_ = book_.addSheet(0); }
  xlsSheetObjList* objects() { return sheet_->getObjects(); }
  // Closes the reading. The shapes, object records, texts and notes handed to the reader must all
  // have been added by then, as this call turns them into objects on the sheet. `blips` maps
  // 1-based picture numbers to picture ids; `styles` gives the bold and italic bits by font index.
  void read(XlsDrawingReader& r, const std::vector<uint32_t>& blips = {}, const std::vector<uint8_t>& styles = {}) {
    r.finish(sheet_, blips, styles);
  }
  xlsBook book_{nullptr, false, false};
  xlsSheet* sheet_ = nullptr;
};

// A 2 x 2 RGB picture.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    73);

// An FBSE entry holding `blip`, or one whose embedded BLIP claims `claim` bytes.
Bytes Fbse(const Bytes& blip) {
  // The 36 bytes before the picture are left zero, so the size and reference fields of the entry
  // say nothing useful. The first and last entries of the store test are still expected to load,
  // from the embedded record alone.
  Bytes b(36, 0);
  b.insert(b.end(), blip.begin(), blip.end());
  return Art(2, 6, 0xF007, b);
}
// `claim` replaces the length in the picture record's header and leaves the real bytes as they
// are. kPng is built with an explicit length because its bytes contain zeros, at which a plain C
// string would end.
Bytes PngBlip(const std::string& png, int64_t claim = -1) {
  Bytes b(17, 0);  // the picture's id and the tag byte
  b.insert(b.end(), png.begin(), png.end());
  return Art(0, 0x6E0, 0xF01E, b, claim);
}

}  // namespace

// Follows two shapes through the whole reader: addDrawing brings the tree, then the OBJ records
// meet the shapes in order, and the text records sent after the first OBJ belong to the first
// shape. Nothing is looked up on the sheet before `read` has run.
TEST_F(XlsObjects, ShapesTakeTheirAnchorsPropertiesAndRecords) {
  XlsDrawingReader r;
  // "Box" as UTF-16 with its closing zero, eight bytes in all. The expected name has three
  // characters, so the terminator must not become part of it.
  const Bytes name = {'B', 0, 'o', 0, 'x', 0, 0, 0};
  const Bytes drawing = Drawing({
      Container(0xF004, {Fsp(1, 1025, 0xA00 | 0x40), Opt({{0x181, 0x0000FF, {}}, {0x1C0, 0x08000041, {}},
                                                          {0x1CB, 25400, {}}, {0x004, 45u << 16, {}},
                                                          {0x380, 0, name}}),
                         Anchor(1, 512, 2, 128, 3, 0, 5, 0), ClientData(), ClientText()}),
      Container(0xF004, {Fsp(3, 1026, 0xA00), Opt({{0x1BF, 0x100000, {}}, {0x1FF, 0x80000, {}}}),
                         Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()}),
  });
  r.addDrawing(drawing.data(), drawing.size());
  // The options word packs the horizontal alignment from bit 1 and the vertical one from bit 4, so
  // 2 and 3 give 0x34. The object's text counts from zero instead, hence the expected 1 for
  // centred and 2 for the bottom.
  Bytes o1 = Obj(2, 1), o2 = Obj(3, 2), txo = Txo(5, 16, (2 << 1) | (3 << 4)), text = Chars("Hello"), runs(16, 0);
  r.addObject(o1.data(), o1.size());
  r.addTextObject(txo.data(), txo.size());
  // The TXO announced five characters and 16 bytes of runs, so two CONTINUE records are due. The
  // reader reports that it waits until both have come; a caller needs this to tell text from other
  // CONTINUE data.
  ASSERT_TRUE(r.expectsText());
  r.addTextContinue(text.data(), text.size());
  r.addTextContinue(runs.data(), runs.size());
  EXPECT_FALSE(r.expectsText());
  r.addObject(o2.data(), o2.size());
  read(r);
  ASSERT_EQ(objects()->count(), 2);
  const xlsSheetObj* a = objects()->at(0);
  EXPECT_EQ(a->getId(), 1025u);
  EXPECT_EQ(Ascii(a->name), "Box");
  EXPECT_EQ(a->getObjectType(), xlsSheetObj::kKindRectangle);
  EXPECT_FALSE(a->ooxmlOffsets);
  EXPECT_EQ(a->anchor.col1, 1);
  EXPECT_EQ(a->anchor.dx1, 512);
  EXPECT_EQ(a->anchor.row1, 2);
  EXPECT_EQ(a->anchor.dy1, 128);
  EXPECT_EQ(a->anchor.col2, 3);
  EXPECT_EQ(a->anchor.row2, 5);
  // Angles are 16.16 fixed point degrees: 45 << 16 in the property gives 45 here.
  EXPECT_EQ(a->getRotation(), 45);
  EXPECT_TRUE(a->isFlippedH());
  ASSERT_NE(a->shape(), nullptr);
  EXPECT_EQ(a->shape()->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(a->shape()->m_fill.m_crColor, 0x0000FFu);
  EXPECT_EQ(a->shape()->m_line.m_crColor, 0xFFFFFFu);  // palette entry: window background
  // Widths are stored in EMU, 12,700 to the point, and kept in twips, 20 to the point: 25,400 EMU
  // are 2 points, or 40 twips.
  EXPECT_EQ(a->shape()->m_line.m_nWidth, 40);
  const std::u16string plain = a->text.plainText();
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "Hello");
  EXPECT_EQ(a->text.paragraphs[0].align, 1);  // centred
  EXPECT_EQ(a->text.anchor, 2);               // at the bottom
  const xlsSheetObj* b = objects()->at(1);
  EXPECT_EQ(b->getObjectType(), xlsSheetObj::kKindOval);
  // The property 0x1BF holds booleans: the high half says which of them are set and the low half
  // gives their values. 0x100000 sets the "filled" bit with the value off. 0x80000 in 0x1FF does
  // the same for the outline.
  EXPECT_EQ(b->shape()->m_fill.m_nType, kFillNone);
  EXPECT_EQ(b->shape()->m_line.m_nStyle, 0);
  EXPECT_EQ(b->hasText, 0);
}

// The object's own fill and outline hold the palette slots nearest to the
// colours its properties give; no fill and no line leave pattern 0 and
// style 255 (none). The description is kept as the second text.
TEST_F(XlsObjects, ShapesKeepTheirColoursAsPaletteSlotsAndTheirDescription) {
  XlsDrawingReader r;
  const Bytes drawing = Drawing({
      Container(0xF004, {Fsp(1, 1025, 0xA00), Opt({{0x181, 0x0000F0, {}}, {0x183, 0xF00000, {}},
                                                   {0x1C0, 0x08000041, {}}, {0x1CB, 25400, {}},
                                                   {0x381, 0, {'A', 0, 'l', 0, 't', 0, 0, 0}}}),
                         Anchor(1, 0, 2, 0, 3, 0, 5, 0), ClientData()}),
      Container(0xF004, {Fsp(3, 1026, 0xA00), Opt({{0x1BF, 0x100000, {}}, {0x1FF, 0x80000, {}}}),
                         Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()}),
  });
  r.addDrawing(drawing.data(), drawing.size());
  Bytes o1 = Obj(2, 1), o2 = Obj(3, 2);
  r.addObject(o1.data(), o1.size());
  r.addObject(o2.data(), o2.size());
  read(r);
  ASSERT_EQ(objects()->count(), 2);
  const xlsPalette* palette = book_.getPalette();
  // The palette answers with red in the high byte, while the properties hold red in the low byte.
  // The property 0x0000F0 is therefore a red of 240 and lands on slot 10, and 0xF00000 is a blue
  // that lands on slot 12. Checking the slots first keeps a changed palette from looking like a
  // reader fault.
  ASSERT_EQ(palette->getColor(10), 0xFF0000u);
  ASSERT_EQ(palette->getColor(12), 0x0000FFu);
  ASSERT_EQ(palette->getColor(9), 0xFFFFFFu);
  const xlsSheetObj* a = objects()->at(0);
  EXPECT_EQ(a->getFillPattern(), 1);
  EXPECT_EQ(a->getFill()->foreColor, 10);  // near red
  EXPECT_EQ(a->getFill()->backColor, 12);  // near blue
  EXPECT_EQ(a->getFillForeColor(), 0xFF0000u);
  EXPECT_EQ(a->getLine()->style, 1);
  EXPECT_EQ(a->getLine()->color, 9);  // the window background
  EXPECT_EQ(a->getLine()->weight, 40);
  EXPECT_TRUE(a->isLineVisible());
  // The description is the record's second text as well.
  EXPECT_EQ(Ascii(a->description), "Alt");
  EXPECT_EQ(Ascii(a->getText2()), "Alt");
  const xlsSheetObj* b = objects()->at(1);
  EXPECT_EQ(b->getFillPattern(), 0);
  EXPECT_TRUE(b->getText2().isEmpty());
  EXPECT_EQ(b->getLine()->style, 255);
  EXPECT_FALSE(b->isLineVisible());
}

// A text object's options word gives the object its text alignment code.
TEST_F(XlsObjects, TextObjectsGiveTheirAlignmentCodes) {
  // The code is 256, plus 16 for each vertical step past the top, plus the horizontal value.
  // Options 0x0026 hold 3 across and 2 down: 256 + 16 + 3 = 275. A field left at zero counts as 1,
  // so 0x0000 gives 257.
  static const struct {
    uint16_t options;
    uint32_t code;
  } kCases[] = {{0x0004, 258}, {0x0024, 274}, {0x0034, 290}, {0x0026, 275}, {0x0000, 257}, {0x0016, 259}};
  for (const auto& c : kCases) {
    // A workbook for each case, so that the object at index 0 is the one this case made.
    xlsBook book(nullptr, false, false);
    xlsSheet* sheet = book.addSheet(0);
    XlsDrawingReader r;
    const Bytes drawing = Drawing({Container(0xF004, {Fsp(202, 1025, 0xA00), Opt({}), Anchor(0, 0, 0, 0, 2, 0, 2, 0),
                                                      ClientData(), ClientText()})});
    r.addDrawing(drawing.data(), drawing.size());
    Bytes o = Obj(6, 1), txo = Txo(2, 16, c.options), text = Chars("Hi"), runs(16, 0);
    r.addObject(o.data(), o.size());
    r.addTextObject(txo.data(), txo.size());
    r.addTextContinue(text.data(), text.size());
    r.addTextContinue(runs.data(), runs.size());
    r.finish(sheet, {}, {});
    ASSERT_EQ(sheet->getObjects()->count(), 1) << c.options;
    EXPECT_EQ(sheet->getObjects()->at(0)->textAlignCode, c.code) << c.options;
  }
}

// A shade fill is drawn as a gradient from the fill colour to the second
// one, in the style its kind, focus, far edges and angle give.
TEST_F(XlsObjects, ShadeFillsAreGradients) {
  // `props` holds what distinguishes the case: the fill kind in 0x180, the angle in 0x18B as 16.16
  // degrees, the focus in 0x18C and the right edge in 0x18F. `style` is the gradient style
  // expected on the shape and is compared for gradients alone.
  struct Case {
    const char* what;
    std::vector<Prop> props;
    int32_t type, style;
  } cases[] = {
      {"a line, focus 50", {{0x180, 4, {}}, {0x18C, 50, {}}}, kFillGradient, 6},
      {"turned upright", {{0x180, 4, {}}, {0x18B, 90u << 16, {}}, {0x18C, 50, {}}}, kFillGradient, 4},
      {"turned diagonally", {{0x180, 7, {}}, {0x18B, 45u << 16, {}}, {0x18C, 100, {}}}, kFillGradient, 8},
      {"from the centre, focus 100", {{0x180, 6, {}}, {0x18C, 100, {}}}, kFillGradient, 41},
      {"from a corner, right edge", {{0x180, 5, {}}, {0x18C, 0, {}}, {0x18F, 0, {}}}, kFillGradient, 21},
      {"a solid fill stays solid", {{0x180, 0, {}}}, kFillSolid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XlsDrawingReader r;
    std::vector<Prop> props = c.props;
    // The two colours are appended after the case's own properties, so the ids in the table do not
    // ascend. The expectations hold only if the reader finds properties by id and not by their
    // place.
    props.push_back({0x181, 0x0000FF, {}});
    props.push_back({0x183, 0x00FF00, {}});
    const Bytes drawing =
        Drawing({Container(0xF004, {Fsp(1, 1025, 0xA00), Opt(props), Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()})});
    r.addDrawing(drawing.data(), drawing.size());
    const Bytes o = Obj(2, 1);
    r.addObject(o.data(), o.size());
    xlsBook book(nullptr, false, false);
    xlsSheet* sheet = book.addSheet(0);
    r.finish(sheet, {}, {});
    ASSERT_EQ(sheet->getObjects()->count(), 1);
    const KrShape* shape = sheet->getObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_fill.m_nType, c.type);
    // The mask leaves the top byte of the stored colour out of the comparison, so this checks the
    // red, green and blue parts and nothing else.
    EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
    if (c.type == kFillGradient) {
      EXPECT_EQ(shape->m_fill.m_nGradientStyle, c.style);
      EXPECT_EQ(shape->m_fill.m_crBackColor & 0xFFFFFF, 0x00FF00u);
    }
  }
}

// Lines of a binary drawing draw the arrowheads their properties give, at
// the end each belongs to, in the line format's kinds and size classes, and
// in a palette colour given as red, green, blue (arrowheads were dropped).
TEST_F(XlsObjects, LinesTakeTheirArrowheadsAndPaletteColours) {
  struct Case {
    std::vector<Prop> props;
    int32_t startKind, endKind, startSize, endSize;
  };
  // The file's kinds are renumbered on the way: 1 stays 1, 2 becomes 3, 3 becomes 4, 4 becomes 5
  // and 5 becomes 2. The size is 1 + 3 * width + length with classes from 0 to 2: width 2 and
  // length 1 give 8, and the medium pair gives 5. A class out of range counts as medium, and an
  // end without an arrowhead has size 0.
  const Case cases[] = {
      {{}, 0, 0, 0, 0},                                // no line ends
      {{{0x1D1, 1, {}}}, 0, 1, 5, 5},                  // a triangle at the end, medium
      {{{0x1D0, 2, {}}, {0x1D1, 5, {}}}, 3, 2, 5, 5},  // stealth start, open end
      {{{0x1D0, 3, {}}, {0x1D2, 2, {}}, {0x1D3, 1, {}}}, 4, 0, 8, 5},       // a wide diamond
      {{{0x1D1, 4, {}}, {0x1D4, 0, {}}, {0x1D5, 0, {}}}, 0, 5, 5, 1},       // a small oval
      {{{0x1D1, 1, {}}, {0x1D4, 7, {}}, {0x1D5, 0xFFFF, {}}}, 0, 1, 5, 5},  // classes out of range
      {{{0x1D0, 9, {}}}, 0, 0, 0, 0},  // an unknown kind draws none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.startKind << "," << c.endKind << "," << c.startSize << "," << c.endSize);
    xlsBook book{nullptr, false, false};
    xlsSheet* sheet = book.addSheet(0);
    XlsDrawingReader r;
    std::vector<Prop> props = c.props;
    // The 0x08 in the top byte says that the low bytes are a palette index, not a colour. Slot 12
    // has blue in its low byte, so the value expected on the shape has its bytes turned round.
    props.push_back({0x1C0, 0x0800000C, {}});  // palette slot 12, blue
    const Bytes drawing = Drawing({Container(
        0xF004, {Fsp(20, 1025, 0xA00), Opt(props), Anchor(1, 0, 1, 0, 4, 0, 3, 0), ClientData()})});
    r.addDrawing(drawing.data(), drawing.size());
    const Bytes obj = Obj(1, 1);
    r.addObject(obj.data(), obj.size());
    r.finish(sheet, {}, {});
    ASSERT_EQ(sheet->getObjects()->count(), 1);
    const KrShape* shape = sheet->getObjects()->at(0)->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_line.m_crColor, 0xFF0000u);  // blue in the painter's order
    EXPECT_EQ(shape->m_line.startKind(), c.startKind);
    EXPECT_EQ(shape->m_line.endKind(), c.endKind);
    EXPECT_EQ(shape->m_line.startSize(), c.startSize);
    EXPECT_EQ(shape->m_line.endSize(), c.endSize);
  }
}

namespace {
// The terminator is part of the byte count of a complex property: "Hi" takes six bytes with it and
// four without.
Bytes Utf16(const std::u16string& s, bool terminated = true) {
  Bytes b;
  for (char16_t c : s) Put16(&b, c);
  if (terminated) Put16(&b, 0);
  return b;
}
// The one shape of a drawing of that type and properties, read with the
// drawing group's pictures `blips`.
const xlsSheetObj* OneShape(xlsSheet* sheet, uint16_t type, const std::vector<Prop>& props, uint16_t kind,
                            const std::vector<uint32_t>& blips = {}) {
  // The reader is local and gone on return, while the object stays with the sheet. Callers must
  // keep the workbook alive as long as they use the pointer, which is why the tests declare the
  // book first in each block.
  XlsDrawingReader r;
  const Bytes drawing = Drawing({Container(
      0xF004, {Fsp(type, 1025, 0xA00), Opt(props), Anchor(1, 0, 1, 0, 4, 0, 3, 0), ClientData()})});
  r.addDrawing(drawing.data(), drawing.size());
  const Bytes obj = Obj(kind, 1);
  r.addObject(obj.data(), obj.size());
  r.finish(sheet, blips, {});
  // Null stands for no object as well as for more than one, so the ASSERT_NE in the callers also
  // checks that exactly one shape was made.
  return sheet->getObjects()->count() == 1 ? sheet->getObjects()->at(0) : nullptr;
}
}  // namespace

TEST_F(XlsObjects, WordArtDrawsItsTextAlongItsPath) {
  // The properties are the text in 0x0C0, the alignment in 0x0C2, the size in 0x0C3 as 16.16
  // points and the booleans in 0x0FF, or single ones such as 0x0FA. Alignment 2 in the file is
  // left and becomes 1; without the property the text is centred (2) at 36 points.
  struct Case {
    uint16_t type;
    std::vector<Prop> props;
    int32_t preset;
    std::u16string text;
    int32_t align, size;
    uint8_t bold, italic, underline, strike;
  };
  const Case kCases[] = {
      // Left aligned, 48 points, bold and italic.
      {136, {{0x0C0, 0, Utf16(u"Hi")}, {0x0C2, 2, {}}, {0x0C3, 48u << 16, {}}, {0x0FF, 0x30, {}}}, 136, u"Hi", 1, 48,
       1, 1, 0, 0},
      // Centred (the default), struck through, underlined by the single booleans.
      {150, {{0x0C0, 0, Utf16(u"Ab c")}, {0x0FF, 0x01, {}}, {0x0FA, 0x08, {}}}, 150, u"Ab c", 2, 36, 0, 0, 1, 1},
      // Stretched text is the layout's own; the size stays inside what a run holds.
      {175, {{0x0C0, 0, Utf16(u"X")}, {0x0C2, 0, {}}, {0x0C3, 9000u << 16, {}}}, 175, u"X", 0, 4000, 0, 0, 0, 0},
  };
  // The presets 136, 150 and 175 are the shape types themselves, carried over as they are. The
  // text path exists because each of these cases brings a text; the shape after the loop shows
  // what happens without one.
  for (const Case& c : kCases) {
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), c.type, c.props, 1);
    ASSERT_NE(o, nullptr);
    const KrShape* shape = o->shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_nPreset, c.preset) << c.type;
    ASSERT_NE(shape->m_pTextPath, nullptr) << c.type;
    const KrString& text = shape->m_pTextPath->m_strText;
    // The cast works because a KrChar is one 16-bit unit. The length is passed along, so the
    // comparison does not depend on a terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.unicode()), text.length()), c.text);
    EXPECT_EQ(shape->m_pTextPath->m_nAlign, c.align) << c.type;
    EXPECT_EQ(shape->m_pTextPath->m_nSize, c.size) << c.type;
    EXPECT_EQ(shape->m_pTextPath->m_bBold, c.bold) << c.type;
    EXPECT_EQ(shape->m_pTextPath->m_bItalic, c.italic) << c.type;
    EXPECT_EQ(shape->m_pTextPath->m_bUnderline, c.underline) << c.type;
    EXPECT_EQ(shape->m_pTextPath->m_bStrike, c.strike) << c.type;
  }
  // A WordArt shape without text has no path to draw: a rectangle.
  xlsBook book{nullptr, false, false};
  // A size alone is not enough to make a text path. The reader falls back to preset 1, the
  // rectangle, so the painter is not left with a text shape that has no text.
  const xlsSheetObj* bare = OneShape(book.addSheet(0), 136, {{0x0C3, 20u << 16, {}}}, 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->shape()->m_nPreset, 1);
  EXPECT_EQ(bare->shape()->m_pTextPath, nullptr);
}

TEST_F(XlsObjects, LinePictureFillAndShadowPropertiesReachTheShape) {
  // Compound lines and their opacity.
  struct LineCase {
    uint32_t style, opacity;
    uint8_t compound;
    int32_t alpha;
  };
  // The dashes: solid, the system forms, then the dot, dash, long dash,
  // dash dot, long dash dot and long dash dot dot forms.
  const int32_t kDashStyles[] = {1, 4, 2, 6, 11, 3, 5, 8, 6, 9, 10};
  // Runs one step beyond the eleven styles of the table. The value 11 is expected to give a solid
  // line (1), so an unknown dash does not make the outline vanish.
  for (uint32_t dash = 0; dash < 12; ++dash) {
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x1CE, dash, {}}}, 2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->shape()->m_line.m_nStyle, dash < 11 ? kDashStyles[dash] : 1) << dash;
  }
  // The compound kind is the file's style plus one, held at 5, so both 4 and 9 give 5. Opacity is
  // 16.16 with 0x10000 as one: 0x8000 gives 127, since 127.5 is cut and not rounded.
  for (const LineCase& c : {LineCase{0, 0x10000, 1, 255}, LineCase{1, 0x8000, 2, 127}, LineCase{4, 0, 5, 0},
                            LineCase{9, 0x10000, 5, 255}}) {
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x1CD, c.style, {}}, {0x1C1, c.opacity, {}}}, 2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->shape()->m_line.m_nCompound, c.compound) << c.style;
    EXPECT_EQ(o->shape()->m_line.m_nAlpha, c.alpha) << c.style;
  }
  // A shade of three colours goes through each at its place.
  {
    Bytes shades;
    // An array property starts with three words: the number of elements, the number allocated and
    // the size of one element. Here that is three pairs of eight bytes, a colour and then its
    // position.
    for (uint32_t w : {3u, 3u, 8u}) Put16(&shades, w);
    for (const auto& stop : {std::pair<uint32_t, uint32_t>{0x0000FF, 0}, {0x00FF00, 0x8000}, {0xFF0000, 0x10000}}) {
      Put32(&shades, stop.first);
      Put32(&shades, stop.second);
    }
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x180, 7, {}}, {0x197, 0, shades}}, 2);
    ASSERT_NE(o, nullptr);
    const KrFillFormat& fill = o->shape()->m_fill;
    EXPECT_EQ(fill.m_nType, kFillGradient);
    ASSERT_EQ(fill.m_aStops.count(), 3u);
    // Positions turn from 16.16 into percent, so 0x8000 becomes 50.
    EXPECT_EQ(fill.m_aStops.elementAt(0)->position, 0);
    EXPECT_EQ(fill.m_aStops.elementAt(1)->position, 50);
    EXPECT_EQ(fill.m_aStops.elementAt(2)->position, 100);
    EXPECT_EQ(fill.m_aStops.elementAt(1)->color & 0xFFFFFF, 0x00FF00u);
    // An array cut short keeps the pairs it holds.
    shades.resize(6 + 8 + 4);
    // The cut leaves 18 bytes: the six of the header, one whole pair and half of the second. The
    // header still says three, yet a single stop is expected, because a pair counts only when it
    // is complete.
    xlsBook cutBook{nullptr, false, false};
    const xlsSheetObj* cut = OneShape(cutBook.addSheet(0), 1, {{0x180, 7, {}}, {0x197, 0, shades}}, 2);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->shape()->m_fill.m_aStops.count(), 1u);
  }
  // A picture fill names its picture by the drawing group's number.
  {
    xlsBook book{nullptr, false, false};
    // The 0x4000 in the id marks the value as a picture number. Numbers start at 1, so 2 picks the
    // second entry of {11, 12}, which is 12.
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x180, 3, {}}, {0x4186, 2, {}}}, 2, {11, 12});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->shape()->m_fill.m_nType, kFillPicture);
    ASSERT_NE(o->shape()->m_fill.m_pPicture, nullptr);
    EXPECT_EQ(o->shape()->m_fill.m_pPicture->m_nPictureId, 12u);
  }
  // A picture's contrast and brightness.
  {
    xlsBook book{nullptr, false, false};
    // Contrast and brightness sit beside the picture number in the same table. The frame needs the
    // number 1 and a picture list with an entry to have a picture format at all in which the two
    // can be checked.
    const xlsSheetObj* o =
        OneShape(book.addSheet(0), 75, {{0x104, 1, {}}, {0x108, 0x20000, {}}, {0x109, 16350, {}}}, 8, {11});
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->shape()->m_pPicture, nullptr);
    EXPECT_EQ(o->shape()->m_pPicture->m_nContrast, 49);
    EXPECT_EQ(o->shape()->m_pPicture->m_nBrightness, 50);
  }
  // The shadow's kind, opacity, second colour and second offset.
  {
    xlsBook book{nullptr, false, false};
    // 0x20002 sets the shadow boolean in both halves, so it is given and on. The second offset of
    // 12,700 EMU is one point, thus 20 twips, and the opacity 0x8000 gives 127 as it does for
    // lines.
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1,
                                    {{0x23F, 0x20002, {}}, {0x200, 1, {}}, {0x204, 0x8000, {}},
                                     {0x202, 0x0800000C, {}}, {0x207, 12700, {}}, {0x209, 0x10000, {}}},
                                    2);
    ASSERT_NE(o, nullptr);
    const KrShadowFormat* shadow = o->shape()->m_pShadow;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_nShadowType, 1);
    EXPECT_EQ(shadow->m_nAlpha, 127);
    EXPECT_EQ(shadow->m_crBackColor, 0xFF0000u);
    EXPECT_EQ(shadow->m_nSecondOffsetX, 20);
    // The expected value goes through KrMulDiv and not through plain arithmetic, so that it rounds
    // the way that helper does.
    EXPECT_EQ(shadow->m_nScaleXToX, KrMulDiv(0x10000, 1440, 575));
  }
}

TEST_F(XlsObjects, ThreeDPropertiesGiveTheBodyAndItsView) {
  struct Case {
    std::vector<Prop> props;
    bool body, view;
    int32_t depth;
    double rotationY;
  };
  // The booleans decide what is made. 0x80008 in 0x2BF switches the body on, and the view comes
  // with it; 0x40004 in 0x2FF makes a view without a body. Depth and angle alone make neither, so
  // a table with stray values leaves the shape flat.
  const Case kCases[] = {
      // Switched on: the body with its depth, seen turned by 30 degrees.
      {{{0x285, 100000, {}}, {0x2BF, 0x80008, {}}, {0x2C0, 30u << 16, {}}, {0x2FF, 0x40000, {}}}, true, true, 100000,
       30.0},
      // Properties without the switch make nothing.
      {{{0x285, 100000, {}}, {0x2C0, 30u << 16, {}}}, false, false, 0, 0},
      // The view's own booleans make the view alone.
      {{{0x285, 100000, {}}, {0x2C1, 15u << 16, {}}, {0x2FF, 0x40004, {}}}, false, true, 0, 0},
  };
  for (const Case& c : kCases) {
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, c.props, 2);
    ASSERT_NE(o, nullptr);
    const KrShape* shape = o->shape();
    EXPECT_EQ(shape->m_pExtrusion != nullptr, c.body) << c.depth;
    EXPECT_EQ(shape->m_pExtrusionView != nullptr, c.view) << c.depth;
    // Depth, flags and rotation are compared for the case with a body. The other rows leave their
    // last two numbers at 0 as fillers.
    if (c.body) {
      EXPECT_EQ(shape->m_pExtrusion->m_nBackDepth, c.depth);
      EXPECT_EQ(shape->m_pExtrusion->m_nFlags, 0x80008u);
      EXPECT_DOUBLE_EQ(shape->m_pExtrusionView->m_dRotationY, c.rotationY);
    }
  }
}

TEST_F(XlsObjects, ShapeHyperlinksTakeTheirKindsTargetsAndPlaces) {
  // Wraps the parts of a link as the property 0x382 holds them: 20 zero bytes, the flags, then the
  // pieces the flags announce. Unlike the HLINK record built further down, it has no cell range in
  // front.
  auto link = [](uint32_t flags, const Bytes& rest) {
    Bytes b(20, 0);
    Put32(&b, flags);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  };
  // A URL moniker: a 16-byte identifier, the length of the text in bytes with its terminator, and
  // the text. The identifier has its first four bytes filled in and the rest zero, and the links
  // are still expected to be recognised.
  auto url = [](const std::u16string& target) {
    Bytes b = {0xE0, 0xC9, 0xEA, 0x79};
    b.resize(16, 0);
    const Bytes text = Utf16(target);
    Put32(&b, static_cast<uint32_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  // This form counts characters, not bytes, and includes the terminator: "shown" is announced as 6
  // and takes 12 bytes. Mixing it up with the byte count of `url` would shift what follows.
  auto counted = [](const std::u16string& s) {
    Bytes b;
    Put32(&b, static_cast<uint32_t>(s.size() + 1));
    const Bytes text = Utf16(s);
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  // With the flags 0x17 the display text stands before the moniker. The reader has to step over it
  // by its count to reach the address.
  Bytes named = counted(u"shown");
  const Bytes web = url(u"http://example.org/");
  named.insert(named.end(), web.begin(), web.end());
  // A file moniker: its 16-byte identifier, a zero word, the length of the one-byte path, the
  // path, 24 more bytes and a final zero that says no wide path follows. The length 7 covers
  // "a.xls", the zero kept by the explicit string length and one more zero.
  Bytes file = {0x03, 0x03, 0, 0};
  file.resize(16, 0);
  Put16(&file, 0);
  Put32(&file, 7);
  for (char ch : std::string("a.xls\0", 6)) file.push_back(static_cast<uint8_t>(ch));
  file.push_back(0);
  file.resize(file.size() + 24, 0);
  Put32(&file, 0);
  struct Case {
    Bytes data;
    int32_t kind;
    std::u16string address, location;
  };
  // The kind follows from the flags and the target: 3 for a URL, 15 when the URL is a mail
  // address, whatever its case, 0x20 for a place in the workbook, 7 for an address kept as a
  // string and 1 for a file. A place fills the location and leaves the address empty.
  const Case kCases[] = {
      {link(0x03, url(u"http://example.org/")), 3, u"http://example.org/", u""},
      {link(0x17, named), 3, u"http://example.org/", u""},
      {link(0x03, url(u"MAILTO:a@b.c")), 15, u"MAILTO:a@b.c", u""},
      {link(0x08, counted(u"Sheet2!A1")), 0x20, u"", u"Sheet2!A1"},
      {link(0x100, counted(u"C:\\x.xls")), 7, u"C:\\x.xls", u""},
      {link(0x01, file), 1, u"a.xls", u""},
  };
  for (const Case& c : kCases) {
    xlsBook book{nullptr, false, false};
    const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x382, 0, c.data}}, 2);
    ASSERT_NE(o, nullptr);
    const xlsObjHyperlink* h = o->hyperlink();
    ASSERT_NE(h, nullptr) << c.kind;
    EXPECT_EQ(h->kind, c.kind);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->address.unicode()), h->address.length()),
              c.address);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->location.unicode()), h->location.length()),
              c.location);
  }
  // Data cut inside the target: no link.
  xlsBook book{nullptr, false, false};
  Bytes cut = link(0x03, url(u"http://example.org/"));
  // Thirty bytes hold the 20 in front, the four of the flags and six of the sixteen identifier
  // bytes. The flags still promise a target, so the reader has to give the link up and keep the
  // shape.
  cut.resize(30);
  const xlsSheetObj* o = OneShape(book.addSheet(0), 1, {{0x382, 0, cut}}, 2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->hyperlink(), nullptr);
}

TEST_F(XlsObjects, GroupsNestWithTheirChildAnchorsAndStopAtTheBound) {
  // A child carries the flag 0x2 and a 0xF00F rectangle in the coordinates of its group, in place
  // of the cell anchor a top-level shape has.
  auto member = [](uint32_t id, int32_t l, int32_t r) {
    return Container(0xF004, {Fsp(1, id, 0xA02), Rect4(0xF00F, l, 0, r, 100), ClientData()});
  };
  // The first shape container of a 0xF003 container describes the group itself, so it supplies the
  // group's box and id and is not counted as a child. This group takes the range 500 to 1000 of
  // its parent and gives its own children a box of 0 to 10.
  const Bytes inner = Container(0xF003, {Container(0xF004, {Rect4(0xF009, 0, 0, 10, 10), Fsp(0, 3000, 0x203),
                                                            Rect4(0xF00F, 500, 0, 1000, 100), ClientData()}),
                                         member(3001, 0, 5)});
  const Bytes group = Container(
      0xF003, {Container(0xF004, {Rect4(0xF009, 0, 0, 1000, 100), Fsp(0, 2000, 0x201), Anchor(0, 0, 0, 0, 4, 0, 4, 0),
                                  ClientData()}),
               member(2001, 0, 500), inner});
  // A thousand groups inside each other.
  Bytes deep = member(9999, 0, 1);
  // Wraps the shape from the inside out, so the last group made is the outermost and shape 9999
  // lies under a thousand levels. Reading this by unlimited recursion could use up the stack.
  for (int i = 0; i < 1000; ++i) {
    deep = Container(0xF003, {Container(0xF004, {Rect4(0xF009, 0, 0, 1, 1), Fsp(0, 5000 + i, 0x203), ClientData()}),
                              deep});
  }
  const Bytes drawing = Drawing({group, Container(0xF003, {Container(0xF004, {Fsp(0, 4000, 0x201),
                                                                              Anchor(0, 0, 0, 0, 1, 0, 1, 0)}),
                                                           deep})});
  XlsDrawingReader r;
  r.addDrawing(drawing.data(), drawing.size());
  read(r);
  ASSERT_EQ(objects()->count(), 2);
  const auto* g = static_cast<const xlsGroup*>(objects()->at(0));
  ASSERT_TRUE(g->isGroupObject());
  EXPECT_EQ(g->getObjectType(), xlsSheetObj::kKindGroup);
  EXPECT_EQ(g->childBox.right, 1000);
  ASSERT_EQ(g->childCount(), 2);
  EXPECT_EQ(g->childAt(0)->getId(), 2001u);
  EXPECT_EQ(g->childAt(0)->logical.right, 500);
  const auto* n = static_cast<const xlsGroup*>(g->childAt(1));
  ASSERT_TRUE(n->isGroupObject());
  EXPECT_EQ(n->logical.left, 500);
  EXPECT_EQ(n->childBox.right, 10);
  ASSERT_EQ(n->childCount(), 1);
  // The top group is the outermost one: a child of the inner group names the outer group, not its
  // direct parent.
  EXPECT_EQ(n->childAt(0)->getTopGroup(), g);
  int32_t depth = 0;
  // Follows the first child downwards and counts the groups passed. It ends at an empty group or
  // at an object that is no group, so a tree cut off at the bound ends the walk as well.
  for (const xlsSheetObj* o = objects()->at(1); o != nullptr && o->isGroupObject(); ++depth) {
    const auto* x = static_cast<const xlsGroupBase*>(o);
    o = x->childCount() > 0 ? x->childAt(0) : nullptr;
  }
  EXPECT_LE(depth, XlsDrawingReader::kMaxDepth + 1);
  // The shape below the bound is left out altogether and not moved up to a level that was kept.
  EXPECT_EQ(objects()->findById(9999), nullptr);
}

TEST_F(XlsObjects, LyingLengthsAreRefusedAndReadingGoesOn) {
  const Bytes good = Container(0xF004, {Fsp(1, 1100, 0xA00), Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()});
  static const struct {
    const char* what;
    int32_t shapes;  // objects expected beside the good one
  } kCases[] = {{"child longer than its container", 0}, {"complex data past the table", 1},
                {"property count past the record", 1}, {"container past the drawing", 0}};
  for (int c = 0; c < 4; ++c) {
    // The four cases share the fixture's sheet, so its list is emptied first; otherwise the counts
    // of earlier cases would add up.
    sheet_->getObjects()->clear();
    std::vector<Bytes> shapes;
    if (c == 0) {
      // The FSP claims 4,000 bytes inside a container of a few dozen.
      shapes.push_back(Container(0xF004, {Art(2, 1, 0xF00A, Bytes(8, 0), 4000), ClientData()}));
    } else if (c == 1) {
      // The entry claims nearly 2 GB of complex data and brings two bytes. The length must be
      // compared with the bytes left in the record without a sum that can overflow.
      shapes.push_back(Container(0xF004, {Fsp(1, 1200, 0xA00), Opt({{0x181, 0, {1, 2}}}, 0x7FFFFFF0),
                                          Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()}));
    } else if (c == 2) {
      Bytes opt = Opt({{0x181, 0xFF, {}}});
      // Rewrites the first word of the record header to 0x7FF3, version 3 with instance 0x7FF,
      // stored as F3 7F. At six bytes each, 2,047 properties would need 12,282 bytes.
      opt[0] = static_cast<uint8_t>(3 | (0x7FF << 4));  // 2,047 properties in 6 bytes
      opt[1] = static_cast<uint8_t>(0x7FF >> 4);
      shapes.push_back(Container(0xF004, {Fsp(1, 1200, 0xA00), opt, Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData()}));
    }
    shapes.push_back(good);
    Bytes drawing = Drawing(shapes);
    // Here the outermost container lies, claiming 1 GB. The good shape inside is lost with it, so
    // the count is 0; in the other cases the damage stays within one shape.
    if (c == 3) drawing = Container(0xF002, {Container(0xF003, {Patriarch(), good})}, 1 << 30);
    XlsDrawingReader r;
    r.addDrawing(drawing.data(), drawing.size());
    Bytes o = Obj(2, 1);
    // The same OBJ record is added twice so that the cases with two shapes have one for each.
    // Where the bad shape is dropped the second is left over, and that must do no harm.
    r.addObject(o.data(), o.size());
    r.addObject(o.data(), o.size());
    read(r);
    EXPECT_EQ(objects()->count(), c == 3 ? 0 : kCases[c].shapes + 1) << kCases[c].what;
    if (c == 1 || c == 2) {
      // The bad table is dropped whole: the shape keeps its default fill.
      ASSERT_NE(objects()->at(0)->shape(), nullptr);
      // The tables would have given the colours 0 and 0xFF. White shows that nothing of the bad
      // table was used, not even an entry that could be read.
      EXPECT_EQ(objects()->at(0)->shape()->m_fill.m_crColor, 0xFFFFFFu) << kCases[c].what;
    }
  }
}

TEST_F(XlsObjects, FreeFormsTakeTheirOutlineAndRefuseBadArrays) {
  auto array = [](uint16_t count, uint16_t size, const std::vector<uint32_t>& words, int bytesPerWord) {
    Bytes b;
    Put16(&b, count);
    Put16(&b, count);
    Put16(&b, size);
    // Picks the writer by element width; both functions have the same signature, so the
    // conditional yields a function pointer. The header words are written above regardless of what
    // the case claims in `count` and `size`, which lets it claim more than it brings.
    for (uint32_t w : words) (bytesPerWord == 4 ? Put32 : Put16)(&b, w);
    return b;
  };
  // A triangle: three vertices of 8 bytes, move, two lines, close, end.
  const Bytes vertices = array(3, 8, {0, 0, 100, 0, 50, 100}, 4);
  // Segment codes of two bytes: 0x4000 moves to the first vertex, each 0x0001 draws a line to the
  // next, 0x6001 closes the figure and 0x8000 ends the path. One move and two lines use up exactly
  // the three vertices.
  const Bytes segments = array(5, 2, {0x4000, 0x0001, 0x0001, 0x6001, 0x8000}, 2);
  static const struct {
    const char* what;
    Bytes vertices;
    bool freeForm;
  } kCases[] = {
      {"triangle", vertices, true},
      {"elements of 36 bytes", array(3, 36, {0, 0, 100, 0, 50, 100}, 4), false},
      {"more elements than bytes", array(300, 8, {0, 0, 100, 0, 50, 100}, 4), false},
  };
  // The bad arrays would need 3 * 36 = 108 and 300 * 8 = 2,400 bytes and hold 24. The shape then
  // falls back to preset 1, but its shape type and object type still say free form, since those do
  // not depend on the outline.
  for (const auto& c : kCases) {
    sheet_->getObjects()->clear();
    const Bytes drawing = Drawing({Container(
        0xF004, {Fsp(0, 1500, 0xA00), Opt({{0x142, 100, {}}, {0x143, 100, {}}, {0x145, 0, c.vertices}, {0x146, 0, segments}}),
                 Anchor(0, 0, 0, 0, 2, 0, 2, 0), ClientData()})});
    XlsDrawingReader r;
    r.addDrawing(drawing.data(), drawing.size());
    Bytes o = Obj(9, 1);
    r.addObject(o.data(), o.size());
    read(r);
    ASSERT_EQ(objects()->count(), 1) << c.what;
    const xlsSheetObj* f = objects()->at(0);
    ASSERT_NE(f->shape(), nullptr);
    EXPECT_EQ(f->shape()->presetNumber(), c.freeForm ? 0 : 1) << c.what;
    EXPECT_EQ(f->getShapeType(), xlsSheetObj::kFreeform) << c.what;
    EXPECT_EQ(f->getObjectType(), xlsSheetObj::kKindPolygon) << c.what;
  }
}

TEST_F(XlsObjects, BlipStoreKeepsItsSlotsAndRefusesBadPictures) {
  Bytes deflated(compressBound(kPng.size()));
  uLongf n = deflated.size();
  ASSERT_EQ(compress(deflated.data(), &n, reinterpret_cast<const Bytef*>(kPng.data()), kPng.size()), Z_OK);
  // An EMF whose header says its deflated data is larger than the record.
  Bytes emf(16 + 34, 0);
  // After the 16 bytes of the picture id comes a header of 34 bytes. Its first field says 16 bytes
  // unpacked, and the field at offset 28 says 65,535 bytes of deflated data, of which none follow.
  emf[16] = 0x10;
  emf[16 + 28] = 0xFF;
  emf[16 + 29] = 0xFF;
  const Bytes store = Container(
      0xF000, {Art(0, 0, 0xF006, Bytes(16, 0)),
               Container(0xF001, {Fbse(PngBlip(kPng)), Fbse(PngBlip(kPng, 0x7FFFFFFF)), Fbse(PngBlip("not a picture")),
                                  Fbse(Art(0, 0x3D4, 0xF01A, emf)), Fbse(PngBlip(kPng))})});
  const std::vector<uint32_t> ids = XlsReadBlipStore(store.data(), store.size(), &book_);
  // A refused picture keeps its slot with the id 0. Shapes name pictures by position, so dropping
  // the slot would make later numbers point at the wrong picture; the good fifth entry shows that
  // reading goes on.
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_NE(ids[0], 0u);
  EXPECT_EQ(ids[1], 0u);  // a BLIP claiming 2 GB
  EXPECT_EQ(ids[2], 0u);
  EXPECT_EQ(ids[3], 0u);
  EXPECT_NE(ids[4], 0u);
  // A picture frame names its BLIP by its 1-based store index.
  const Bytes drawing = Drawing({Container(0xF004, {Fsp(75, 1300, 0xA00), Opt({{0x104, 1, {}}, {0x102, 0x4000, {}}}),
                                                    Anchor(0, 0, 0, 0, 2, 0, 2, 0), ClientData()}),
                                 Container(0xF004, {Fsp(75, 1301, 0xA00), Opt({{0x104, 40, {}}}),
                                                    Anchor(0, 0, 0, 0, 2, 0, 2, 0), ClientData()})});
  XlsDrawingReader r;
  r.addDrawing(drawing.data(), drawing.size());
  Bytes o = Obj(8, 1);
  r.addObject(o.data(), o.size());
  r.addObject(o.data(), o.size());
  read(r, ids);
  ASSERT_EQ(objects()->count(), 2);
  EXPECT_EQ(objects()->at(0)->pictureId, ids[0]);
  EXPECT_EQ(objects()->at(0)->getObjectType(), xlsSheetObj::kKindPicture);
  ASSERT_NE(objects()->at(0)->shape(), nullptr);
  EXPECT_DOUBLE_EQ(objects()->at(0)->shape()->picture()->cropRect().left, 0.25);  // a quarter cut off the left
  EXPECT_EQ(objects()->at(1)->pictureId, 0u);
}

TEST_F(XlsObjects, NotesTakeTheTextsOfTheirBoxes) {
  const Bytes drawing = Drawing({
      Container(0xF004, {Fsp(202, 1400, 0xA00), Anchor(2, 0, 1, 0, 4, 0, 5, 0), ClientData(), ClientText()}),
      Container(0xF004, {Fsp(202, 1401, 0xA00), Anchor(2, 0, 1, 0, 4, 0, 5, 0), ClientData(), ClientText()}),
  });
  XlsDrawingReader r;
  r.addDrawing(drawing.data(), drawing.size());
  // Kind 25 is the box of a comment. The ids 7 and 8 are what the NOTE records refer to, while the
  // shape ids 1400 and 1401 play no part in that link.
  Bytes o1 = Obj(25, 7), o2 = Obj(25, 8);
  // The first text's runs: characters 0-1 in font 6 (bold), the rest in font 0.
  Bytes t1 = Txo(5, 16), c1 = Chars("first"), runs1;
  // A run is four words: first character, font, and two that are not used here. The first run
  // starts at 0 in font 6, the second at 2 in font 0, so "first" splits into "fi" and "rst".
  for (uint16_t v : {0, 6, 0, 0, 2, 0, 0, 0}) Put16(&runs1, v);
  // The second text says 50 characters but its CONTINUE carries 6.
  Bytes t2 = Txo(50, 0), c2 = Chars("second");
  r.addObject(o1.data(), o1.size());
  r.addTextObject(t1.data(), t1.size());
  r.addTextContinue(c1.data(), c1.size());
  r.addTextContinue(runs1.data(), runs1.size());
  r.addObject(o2.data(), o2.size());
  r.addTextObject(t2.data(), t2.size());
  r.addTextContinue(c2.data(), c2.size());
  EXPECT_FALSE(r.expectsText());
  // The notes are added out of order and are expected by row and column: row 0, then row 3, then
  // row 9. The id 99 belongs to no box, so that note stays in the list with an empty text.
  Bytes n1 = Note(0, 1, 0, 7, "Ann"), n2 = Note(9, 0, 2, 8, "Bo"), n3 = Note(3, 3, 0, 99, "");
  r.addNote(n2.data(), n2.size());
  r.addNote(n1.data(), n1.size());
  r.addNote(n3.data(), n3.size());
  // The seventh entry, index 6, has bit 1 set, which makes font 6 bold. The test on run fonts uses
  // 2 for italic.
  read(r, {}, {0, 0, 0, 0, 0, 0, 1});
  const xlsCommentList* list = sheet_->peekComments();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(Ascii(list->at(0)->text), "first");
  EXPECT_EQ(Ascii(list->at(0)->author), "Ann");
  EXPECT_EQ(list->at(0)->visible, 0);
  EXPECT_EQ(Ascii(list->at(2)->text), "second");
  EXPECT_EQ(list->at(2)->visible, 1);
  EXPECT_EQ(list->at(1)->text.length(), 0);  // a note without its box
  // Only the box of the comment shown all the time is painted.
  ASSERT_EQ(objects()->count(), 2);
  EXPECT_EQ(objects()->at(0)->getObjectType(), xlsSheetObj::kKindComment);
  EXPECT_EQ(objects()->at(0)->visible, 0);
  EXPECT_EQ(objects()->at(1)->visible, 1);
  const std::vector<xlsShapeParagraph>& paras = objects()->at(0)->text.paragraphs;
  ASSERT_EQ(paras.size(), 1u);
  ASSERT_EQ(paras[0].runs.size(), 2u);
  EXPECT_EQ(paras[0].runs[0].bold, 1);
  EXPECT_EQ(paras[0].runs[1].bold, 0);
  EXPECT_EQ(std::string(paras[0].runs[1].text.begin(), paras[0].runs[1].text.end()), "rst");
  EXPECT_EQ(objects()->at(1)->commentRow, 9);
  EXPECT_EQ(objects()->at(1)->commentCol, 0);
  ASSERT_NE(objects()->at(1)->shape(), nullptr);
}

// The pictures of embedded objects keep the record of their object
// storage, from which the host is handed the object.
TEST(XlsObjectCorpus, EmbeddedObjectsKeepTheirStorageRecords) {
  // Goes through a real file, so it needs the corpus directory; a missing file ends the test at
  // the first assertion.
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/WithEmbeddedObjects.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  const xlsSheetObjList* objects = book.getSheet(0)->peekObjects();
  ASSERT_NE(objects, nullptr);
  int32_t embedded = 0;
  for (int32_t i = 0; i < objects->count(); ++i) {
    xlsSheetObj* o = objects->at(i);
    if (o->oleFlag == 0) continue;
    ++embedded;
    // The name of the storage starts with "MBD" followed by the object's number in hexadecimal.
    // The object keeps this name as the key by which its storage is opened further down.
    EXPECT_EQ(o->embedded.part.compare(0, 3, "MBD"), 0) << o->embedded.part;
    ASSERT_NE(o->oleObject(), nullptr) << o->embedded.part;
    EXPECT_EQ(o->oleObject()->source(), KrOleObject::kXlsStorage);
  }
  // The checks in the loop run only for objects marked as embedded. Without this line the test
  // would pass on a sheet on which none were recognised.
  EXPECT_GT(embedded, 0);
  ASSERT_NE(book.objectStorage(), nullptr);
  // Each object storage is found in the workbook's file.
  for (int32_t i = 0; i < objects->count(); ++i) {
    const xlsSheetObj* o = objects->at(i);
    if (o->oleFlag == 0) continue;
    EXPECT_EQ(book.objectStorage()->openSubStorage(o->embedded.part.c_str()), 1) << o->embedded.part;
    // Closes the sub-storage again before the next name is looked up, so each lookup starts from
    // the same place.
    book.objectStorage()->closeSubStorage();
  }
  // A workbook read from memory opens its storage over the same bytes.
  const std::string bytes = KrReadFile(KrCorpusDir() + "/xls/WithEmbeddedObjects.xls");
  xlsBiffBook memory(nullptr);
  ASSERT_EQ(memory.openBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &status), 1);
  ASSERT_EQ(memory.readSheet(0, &status), 1);
  EXPECT_NE(memory.objectStorage(), nullptr);
}

TEST(XlsObjectCorpus, PicturesShapesAndCommentsOfTheCorpus) {
  // Expected totals for the first sheet of each file. The object count includes the comments'
  // boxes, so a file with three comments and no other shapes has three objects. The last fields
  // describe the first comment by cell position and are not used when the count is 0.
  static const struct {
    const char* file;
    int32_t objects, pictures, comments;
    int32_t row, col;           // of the first comment in walk order
    const char* text;           // its text
    const char* author;
  } kFiles[] = {
      {"SimpleWithImages.xls", 4, 4, 0, 0, 0, "", ""},
      {"SimpleWithComments.xls", 3, 0, 3, 0, 1, "Yegor Kozlov:\nfirst cell", "Yegor Kozlov"},
      {"comments.xls", 3, 0, 3, 0, 0, "comment top row1 (index0)\n", "Sven Nissel"},
      {"DrawingAndComments.xls", 5, 0, 3, 3, 1, "evgeniy:\ndbgdfbtgbfdgb", "evgeniy"},
  };
  for (const auto& c : kFiles) {
    xlsBiffBook book(nullptr);
    int32_t status = 0;
    ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/" + c.file).c_str()), &status), 1) << c.file;
    ASSERT_EQ(book.readSheet(0, &status), 1) << c.file;
    xlsSheet* s = book.getSheet(0);
    const xlsSheetObjList* objects = s->peekObjects();
    const int32_t total = objects != nullptr ? objects->count() : 0;
    int32_t pictures = 0;
    // Counts objects with a picture id, so a picture frame whose data was refused would lower this
    // number without changing the total.
    for (int32_t i = 0; i < total; ++i) pictures += objects->at(i)->pictureId != 0 ? 1 : 0;
    EXPECT_EQ(total, c.objects) << c.file;
    EXPECT_EQ(pictures, c.pictures) << c.file;
    const xlsCommentList* comments = s->peekComments();
    EXPECT_EQ(comments != nullptr ? comments->count() : 0, c.comments) << c.file;
    if (c.comments == 0 || comments == nullptr) continue;
    EXPECT_EQ(comments->at(0)->row, c.row) << c.file;
    EXPECT_EQ(comments->at(0)->col, c.col) << c.file;
    EXPECT_EQ(Ascii(comments->at(0)->text), c.text) << c.file;
    EXPECT_EQ(Ascii(comments->at(0)->author), c.author) << c.file;
  }
  // The shapes of the drawing sheet: an oval and a free-hand line over the cells.
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/DrawingAndComments.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  // The comment boxes take the first places and the two drawn shapes the last, which is why the
  // indexes 3 and 4 are used here.
  const xlsSheetObjList* objects = book.getSheet(0)->peekObjects();
  ASSERT_EQ(objects->count(), 5);
  EXPECT_EQ(objects->at(3)->getObjectType(), xlsSheetObj::kKindOval);
  EXPECT_EQ(objects->at(3)->anchor.row1, 12);
  EXPECT_EQ(objects->at(4)->getObjectType(), xlsSheetObj::kKindPolygon);  // a free-hand line
  EXPECT_EQ(objects->at(4)->anchor.col2, 7);
  // The free-hand line keeps the outline it was read with; a shape frame
  // made from it traces that outline inside its box, the oval has none.
  EXPECT_EQ(objects->at(3)->freeForm, nullptr);
  ASSERT_NE(objects->at(4)->freeForm, nullptr);
  xlsFrameObjectB frame;
  ASSERT_TRUE(frame.applyRecord(*objects->at(4)));
  EXPECT_EQ(frame.anchor.right, 7);
  ASSERT_FALSE(frame.paths.empty());
  EXPECT_GT(frame.paths[0].entries.size(), 10u);
  const KrRect target(0, 0, 1000, 800);
  // The outline is scaled into the target box. It must stay inside the box on all four sides, and
  // the minimum of 100 units in width and height rules out an outline that has collapsed to a
  // point or a line.
  const KrRect bounds = frame.boundsInTarget(target);
  EXPECT_GT(bounds.right - bounds.left, 100);
  EXPECT_GT(bounds.bottom - bounds.top, 100);
  EXPECT_GE(bounds.left, target.left);
  EXPECT_LE(bounds.right, target.right);
  EXPECT_GE(bounds.top, target.top);
  EXPECT_LE(bounds.bottom, target.bottom);
  EXPECT_EQ(objects->at(0)->getObjectType(), xlsSheetObj::kKindComment);
  EXPECT_EQ(objects->at(0)->visible, 0);
}

namespace {
// The count is in characters and includes the terminator. Going through uint8_t keeps a char above
// 0x7F from being sign-extended into a different 16-bit unit.
void PutText(Bytes* b, const std::string& s) {
  Put32(b, static_cast<uint32_t>(s.size() + 1));
  for (char c : s) Put16(b, static_cast<uint8_t>(c));
  Put16(b, 0);
}
// A HLINK record of the range with the flags, then the pieces in order.
Bytes Hlink(uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2, uint32_t flags, const Bytes& rest) {
  // The range comes as both rows and then both columns, not corner by corner. After it stand 16
  // bytes of identifier, left zero, the version 2 and the flags, which decide how `rest` is read.
  Bytes b;
  for (uint16_t v : {r1, r2, c1, c2}) Put16(&b, v);
  b.insert(b.end(), 16, 0);
  Put32(&b, 2);
  Put32(&b, flags);
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}
Bytes UrlMoniker(const std::string& url) {
  Bytes b;
  // Written as a little-endian number, this gives the same four bytes E0 C9 EA 79 that the drawing
  // test spells out one by one.
  Put32(&b, 0x79EAC9E0);
  b.insert(b.end(), 12, 0);
  Put32(&b, static_cast<uint32_t>(2 * (url.size() + 1)));
  for (char c : url) Put16(&b, static_cast<uint8_t>(c));
  Put16(&b, 0);
  return b;
}
}  // namespace

TEST(XlsHyperlinks, RecordsGiveKindsAddressesAndPlaces) {
  Bytes display;
  PutText(&display, "Click");
  Bytes url = display;
  // The display text is placed before the moniker, as the flags 0x17 require. The same bytes are
  // used again below to check the display text itself.
  const Bytes moniker = UrlMoniker("http://example.com/");
  url.insert(url.end(), moniker.begin(), moniker.end());
  Bytes mail = UrlMoniker("MAILTO:a@b.c");
  Bytes place;
  PutText(&place, "Sheet2!B3");
  Bytes asString;
  PutText(&asString, "C:\\a.xls");
  Bytes file;
  Put32(&file, 0x00000303);
  file.insert(file.end(), 12, 0);
  Put16(&file, 0);
  Put32(&file, 6);
  for (char c : std::string("a.xls")) file.push_back(static_cast<uint8_t>(c));
  file.push_back(0);
  file.insert(file.end(), 24, 0);
  Put32(&file, 0);
  Bytes truncated = UrlMoniker("http://example.com/");
  // Takes ten bytes off the end, while the moniker still says 40. Its length now points past the
  // record, and the reader must return false.
  truncated.resize(truncated.size() - 10);
  static const struct {
    const char* what;
    uint32_t flags;
    Bytes rest;
    bool ok;
    int32_t kind;
    const char* address;
    const char* location;
  } kCases[] = {
      {"URL with its display text", 0x17, url, true, 3, "http://example.com/", ""},
      {"mail address", 0x03, mail, true, 15, "MAILTO:a@b.c", ""},
      {"place in the workbook", 0x08, place, true, 32, "", "Sheet2!B3"},
      {"moniker kept as a string", 0x101, asString, true, 7, "C:\\a.xls", ""},
      {"file moniker", 0x01, file, true, 1, "a.xls", ""},
      {"moniker past the record", 0x03, truncated, false, 0, "", ""},
      {"nothing to link to", 0x00, {}, false, 0, "", ""},
  };
  for (const auto& c : kCases) {
    // Rows 2 to 3 and columns 1 to 4 are four different numbers, so a mix-up of rows and columns
    // or of first and last shows in the range checks.
    const Bytes record = Hlink(2, 3, 1, 4, c.flags, c.rest);
    xlsHyperlink link;
    EXPECT_EQ(XlsReadHyperlink(record.data(), record.size(), &link), c.ok) << c.what;
    // For a refused record nothing is checked in `link`; a caller should not rely on its contents
    // after false.
    if (!c.ok) continue;
    EXPECT_EQ(link.kind, c.kind) << c.what;
    EXPECT_EQ(Ascii(link.address), c.address) << c.what;
    EXPECT_EQ(Ascii(link.location), c.location) << c.what;
    EXPECT_EQ(link.range.row1, 2);
    EXPECT_EQ(link.range.row2, 3);
    EXPECT_EQ(link.range.col1, 1);
    EXPECT_EQ(link.range.col2, 4);
  }
  const Bytes withName = Hlink(0, 0, 0, 0, 0x17, url);
  xlsHyperlink named;
  ASSERT_TRUE(XlsReadHyperlink(withName.data(), withName.size(), &named));
  EXPECT_EQ(Ascii(named.display), "Click");
  Bytes tip;
  // The tooltip record repeats its own number, 0x0800, in its first word, then gives the range in
  // the order rows, columns. The text follows without a count and runs to its terminator.
  Put16(&tip, 0x0800);
  for (uint16_t v : {2, 3, 1, 4}) Put16(&tip, v);
  for (char ch : std::string("Go there")) Put16(&tip, static_cast<uint8_t>(ch));
  Put16(&tip, 0);
  int32_t range[4] = {};
  KrString text;
  ASSERT_TRUE(XlsReadHyperlinkTooltip(tip.data(), tip.size(), range, &text));
  EXPECT_EQ(range[0], 2);
  EXPECT_EQ(range[3], 4);
  EXPECT_EQ(Ascii(text), "Go there");
}

TEST(XlsHyperlinks, CorpusLinksOfTheirCells) {
  xlsBiffBook book(nullptr);
  int32_t status = 0;
  ASSERT_EQ(book.open(KrString((KrCorpusDir() + "/xls/WithHyperlink.xls").c_str()), &status), 1);
  ASSERT_EQ(book.readSheet(0, &status), 1);
  const xlsHyperlinkList* links = book.getSheet(0)->peekHyperlinks();
  ASSERT_NE(links, nullptr);
  ASSERT_GE(links->count(), 1);
  for (int32_t i = 0; i < links->count(); ++i) {
    const xlsHyperlink* l = links->at(i);
    EXPECT_NE(l->kind, 0);
    EXPECT_TRUE(l->address.length() > 0 || l->location.length() > 0);
    // Looks each link up by the top left cell of its own range. A hit shows that the cell is
    // covered; it does not have to be the same link, since ranges may overlap.
    EXPECT_EQ(links->find(l->range.row1, l->range.col1) != nullptr, true);
  }
}

namespace {
// One sub-record of an OBJ record.
Bytes Sub(uint16_t ft, const Bytes& body, int64_t claim = -1) {
  // A sub-record is its type, its length and its body. `claim` replaces the length, which is what
  // a walk over the record uses to find the next one.
  Bytes b;
  Put16(&b, ft);
  Put16(&b, static_cast<uint32_t>(claim >= 0 ? claim : static_cast<int64_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
Bytes Words(const std::vector<uint16_t>& words) {
  Bytes b;
  for (uint16_t w : words) Put16(&b, w);
  return b;
}
Bytes ObjWith(uint16_t kind, uint16_t id, const std::vector<Bytes>& subs) {
  Bytes b = Obj(kind, id);
  for (const Bytes& s : subs) b.insert(b.end(), s.begin(), s.end());
  // Four zero bytes: type 0 with length 0, which ends the walk over the sub-records.
  Put32(&b, 0);  // the end record
  return b;
}
// A picture formula naming an embedded object of `storage` (marker 0x03
// after the formula's tokens, the storage number after the formula).
Bytes PictFormula(uint32_t storage, uint8_t marker = 0x03) {
  Bytes tokens = {0x02, 0, 0, 0, 0};  // a table token and its reference
  Bytes f;
  // The token bytes have their own length, followed by four unused bytes, the tokens, the marker,
  // an empty class name and one more word. That makes 15 bytes, and the length word in front
  // covers just these, so a reader finds the storage number right behind them.
  Put16(&f, static_cast<uint32_t>(tokens.size()));
  Put32(&f, 0);
  f.insert(f.end(), tokens.begin(), tokens.end());
  f.push_back(marker);
  f.push_back(0);  // class name length
  Put16(&f, 0);
  Bytes b;
  Put16(&b, static_cast<uint32_t>(f.size()));
  b.insert(b.end(), f.begin(), f.end());
  Put32(&b, storage);
  return b;
}
}  // namespace

TEST(XlsObjectDetails, SubRecordsGiveControlStateAndEmbeddedStorage) {
  // Word 0 of sub-record 0x12 is the tick, held at 2. In 0x0C the words from the third on are
  // value, minimum and maximum: 50 in the range 0 to 10 becomes 10, and ends given as 9 and 1 are
  // swapped. Controls without such data keep 0, 0 and 100. The storage number is written as eight
  // hexadecimal digits: 0x2A3F1 becomes MBD0002A3F1.
  const struct {
    const char* what;
    uint16_t kind;
    std::vector<Bytes> subs;
    uint8_t checked, flat, horizontal, embedded;
    int32_t value, minimum, maximum;
    const char* storage;
  } kCases[] = {
      {"ticked flat check box", 11, {Sub(0x12, Words({1, 0, 0, 1}))}, 1, 1, 0, 0, 0, 0, 100, ""},
      {"mixed check box", 11, {Sub(0x12, Words({2, 0, 0, 0}))}, 2, 0, 0, 0, 0, 0, 100, ""},
      {"checked past mixed", 12, {Sub(0x12, Words({9, 0, 0, 0}))}, 2, 0, 0, 0, 0, 0, 100, ""},
      {"scroll bar past its end", 17, {Sub(0x0C, Words({0, 0, 50, 0, 10, 1, 2, 1, 0, 8}))}, 0, 1, 1, 0, 10, 0, 10, ""},
      {"spinner with its ends swapped", 16, {Sub(0x0C, Words({0, 0, 3, 9, 1, 1, 2, 0, 0, 0}))}, 0, 0, 0, 0, 3, 1, 9, ""},
      {"embedded object", 8, {Sub(0x07, Words({2})), Sub(0x08, Words({0})), Sub(0x09, PictFormula(0x2A3F1))},
       0, 0, 0, 1, 0, 0, 100, "MBD0002A3F1"},
      {"linked picture", 8, {Sub(0x08, Words({0x04})), Sub(0x09, PictFormula(7))}, 0, 0, 0, 0, 0, 0, 100, ""},
      {"camera picture", 8, {Sub(0x08, Words({0x40})), Sub(0x09, PictFormula(7))}, 0, 0, 0, 0, 0, 0, 100, ""},
      {"no embedding marker", 8, {Sub(0x08, Words({0})), Sub(0x09, PictFormula(7, 0x05))}, 0, 0, 0, 0, 0, 0, 100, ""},
      {"formula without picture options", 8, {Sub(0x09, PictFormula(7))}, 0, 0, 0, 0, 0, 0, 100, ""},
      // A sub-record longer than the record, and list data (whose length
      // word is no length), end the walk: what follows is not read.
      {"lying length", 11, {Sub(0x12, Words({1, 0, 0, 0}), 400)}, 0, 0, 0, 0, 0, 0, 100, ""},
      {"after list data", 11, {Sub(0x13, Words({0, 0}), 0x1FEE), Sub(0x12, Words({1, 0, 0, 0}))}, 0, 0, 0, 0, 0, 0, 100, ""},
      {"state of a rectangle", 2, {Sub(0x12, Words({1, 0, 0, 0}))}, 0, 0, 0, 0, 0, 0, 100, ""},
  };
  for (const auto& c : kCases) {
    const Bytes obj = ObjWith(c.kind, 1, c.subs);
    // Reads the details straight from the bytes, without a drawing or a sheet. The same record is
    // also passed through a reader, where it only has to be accepted.
    XlsDrawingReader::ObjDetails d = XlsDrawingReader::readObjDetails(obj.data(), obj.size());
    // The reader keeps control state only for controls, storages only for pictures.
    XlsDrawingReader r;
    r.addObject(obj.data(), obj.size());
    // Puts the rule by object kind on the details before they are compared. This is why a
    // rectangle with the sub-record of a check box is expected to show the defaults.
    if (!xlsControlState::isControlKind(c.kind)) d.control = xlsControlState();
    if (c.kind != 8) d.embedded = 0;
    EXPECT_EQ(d.control.checked, c.checked) << c.what;
    EXPECT_EQ(d.control.flat, c.flat) << c.what;
    EXPECT_EQ(d.control.horizontal, c.horizontal) << c.what;
    EXPECT_EQ(d.control.value, c.value) << c.what;
    EXPECT_EQ(d.control.minimum, c.minimum) << c.what;
    EXPECT_EQ(d.control.maximum, c.maximum) << c.what;
    EXPECT_EQ(d.embedded, c.embedded) << c.what;
    EXPECT_EQ(d.storage, c.storage) << c.what;
  }
  // Cut records: every prefix reads without reading past it.
  const Bytes full = ObjWith(8, 1, {Sub(0x08, Words({0})), Sub(0x09, PictFormula(0x2A3F1))});
  for (size_t n = 0; n <= full.size(); ++n) {
    // Copies the prefix into a vector of its own, so a read past the cut leaves the buffer, where
    // a memory checker can see it, instead of landing on the rest of the full record. The loop
    // includes the empty prefix and the whole record.
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    XlsDrawingReader::readObjDetails(cut.data(), cut.size());
  }
}

TEST_F(XlsObjects, ControlsAndTurnedTextFromTheirRecords) {
  const Bytes drawing = Drawing({
      Container(0xF004, {Fsp(201, 1500, 0xA00), Anchor(1, 0, 1, 0, 3, 0, 2, 0), ClientData(), ClientText()}),
      Container(0xF004, {Fsp(1, 1501, 0xA00), Anchor(4, 0, 1, 0, 5, 0, 6, 0), ClientData(), ClientText()}),
      Container(0xF004, {Fsp(75, 1502, 0xA00), Anchor(6, 0, 1, 0, 8, 0, 4, 0), ClientData()}),
  });
  XlsDrawingReader r;
  r.addDrawing(drawing.data(), drawing.size());
  // A sub-record the test makes no use of stands before the tick's, so the walk has to step over
  // it by its length to find the state.
  const Bytes box = ObjWith(11, 1, {Sub(0x0A, Bytes(12, 0)), Sub(0x12, Words({1, 0, 0, 0}))});
  Bytes label = Txo(4, 0), labelText = Chars("Tick");
  const Bytes rect = Obj(2, 2);
  Bytes turned = Txo(6, 0), turnedText = Chars("Across");
  // Byte 2 is the rotation field of the TXO. The value 3 is expected to come out as text turned to
  // the right, while the check box, whose field is 0, keeps its text across.
  turned[2] = 3;  // read top to bottom
  const Bytes object = ObjWith(8, 3, {Sub(0x08, Words({0})), Sub(0x09, PictFormula(0x10))});
  // Each TXO and its CONTINUE record follow the OBJ they belong to. The picture has no text marker
  // and gets none; its OBJ goes to the third shape because two were added before it.
  r.addObject(box.data(), box.size());
  r.addTextObject(label.data(), label.size());
  r.addTextContinue(labelText.data(), labelText.size());
  r.addObject(rect.data(), rect.size());
  r.addTextObject(turned.data(), turned.size());
  r.addTextContinue(turnedText.data(), turnedText.size());
  r.addObject(object.data(), object.size());
  read(r);
  ASSERT_EQ(objects()->count(), 3);
  const xlsSheetObj* check = objects()->at(0);
  EXPECT_EQ(check->getObjectType(), xlsSheetObj::kKindCheckBox);
  EXPECT_EQ(check->control.kind, xlsControlState::kCheckBox);
  EXPECT_EQ(check->control.checked, 1);
  EXPECT_EQ(Ascii(KrString(reinterpret_cast<const KrChar*>(check->text.plainText().data()),
                           static_cast<uint32_t>(check->text.plainText().size()))),
            "Tick");
  EXPECT_EQ(check->text.insets[0], 30);
  ASSERT_NE(check->shape(), nullptr);
  // The shape gives no fill property, and a plain shape would have its default fill. For a control
  // the expected fill is none.
  EXPECT_EQ(check->shape()->m_fill.m_nType, kFillNone);
  const xlsSheetObj* across = objects()->at(1);
  EXPECT_EQ(across->control.kind, xlsControlState::kNone);
  EXPECT_EQ(across->text.vertical, xlsShapeText::kTurnedRight);
  EXPECT_EQ(check->text.vertical, xlsShapeText::kAcross);
  // A picture of an embedded object without its picture data keeps the storage.
  const xlsSheetObj* ole = objects()->at(2);
  // The frame names no picture, so there is nothing to paint, yet the link to the embedded
  // object's storage must not get lost: number 0x10 gives MBD00000010.
  EXPECT_EQ(ole->oleFlag, 1);
  EXPECT_EQ(ole->embedded.part, "MBD00000010");
}

// ---- BIFF5 objects and their picture data ----

namespace {
// A bitmap with the old (core) header: 2 x 2, 24 bits, rows padded to 8 bytes.
Bytes CoreBitmap(uint16_t width = 2, uint16_t height = 2, uint16_t bits = 24) {
  Bytes b;
  // The core header is 12 bytes long and begins with its own size, by which a reader tells it from
  // the 40-byte Windows header. Width and height are words here, not double words.
  Put32(&b, 12);
  Put16(&b, width);
  Put16(&b, height);
  Put16(&b, 1);
  Put16(&b, bits);
  if (bits <= 8) {
    // Palettes of the core form have three bytes per colour and two to the power of the bit depth
    // entries. The blue part is i * 40 cut to a byte, so entry 2 has 80, which the test looks for
    // after the conversion.
    for (uint32_t i = 0; i < (1u << bits); ++i) {
      b.push_back(static_cast<uint8_t>(i * 40));  // blue, green, red
      b.push_back(0x11);
      b.push_back(0x22);
    }
  }
  // Rows are rounded up to a multiple of 4 bytes. Two pixels of 24 bits are 48 bits and take 8
  // bytes, so the default bitmap has 16 bytes of pixels and 28 bytes in all; three pixels of 8
  // bits take 4.
  const uint32_t stride = (uint32_t{width} * bits + 31) / 32 * 4;
  for (uint32_t i = 0; i < stride * height; ++i) b.push_back(static_cast<uint8_t>(0x30 + i));
  return b;
}
// A bare metafile whose window is (orgX, orgY) + (extX, extY).
Bytes BareMetafile(int16_t orgX, int16_t orgY, int16_t extX, int16_t extY) {
  Bytes b;
  // The standard metafile header of 18 bytes: type 1, nine words long, version 0x300, followed by
  // the size, object count and largest record.
  for (uint32_t w : {1u, 9u, 0x300u}) Put16(&b, w);
  Put32(&b, 0);   // size: not used
  Put16(&b, 0);   // objects
  Put32(&b, 5);   // largest record
  Put16(&b, 0);
  auto record = [&b](uint16_t function, std::vector<int16_t> params) {
    // The size of a metafile record is in 16-bit words and counts its own three header words: two
    // parameters make 5.
    Put32(&b, static_cast<uint32_t>(3 + params.size()));
    Put16(&b, function);
    for (int16_t p : params) Put16(&b, static_cast<uint16_t>(p));
  };
  // Metafile records hold their parameters in reverse, so y goes before x in both the origin and
  // the extent. The last record, with number 0, ends the file.
  record(0x020B, {orgY, orgX});
  record(0x020C, {extY, extX});
  record(0x0000, {});
  return b;
}
uint32_t Le32(const std::vector<uint8_t>& f, size_t at) {
  // The top byte is widened to unsigned before the shift; as an int, a byte of 0x80 or more would
  // be shifted into the sign bit. Nothing checks the index, so tests compare the file size first
  // where it matters.
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<uint32_t>(f[at + 3]) << 24);
}
// Signed, because the corners of a metafile's box may be negative.
int16_t Le16(const std::vector<uint8_t>& f, size_t at) { return static_cast<int16_t>(f[at] | (f[at + 1] << 8)); }
}  // namespace

TEST(XlsImageData, PictureFilesOfTheirFormats) {
  std::vector<uint8_t> file;
  // A core bitmap becomes a BMP file with the Windows header.
  const Bytes core = CoreBitmap();
  ASSERT_TRUE(XlsImageDataToFile(9, 1, core.data(), core.size(), &file));
  // 14 bytes of file header, 40 of Windows header and the 16 pixel bytes, which are taken over
  // unchanged. The pixels therefore start at 54, as the field at offset 10 says.
  ASSERT_EQ(file.size(), 14u + 40u + 16u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 14), 40u);
  EXPECT_EQ(Le32(file, 18), 2u);
  EXPECT_EQ(file[54], 0x30);
  // Its palette entries widen to four bytes.
  const Bytes paletted = CoreBitmap(3, 1, 8);
  ASSERT_TRUE(XlsImageDataToFile(9, 1, paletted.data(), paletted.size(), &file));
  // An 8-bit picture has 256 palette entries, and each grows from three bytes to four, 1,024 in
  // all. Offset 54 + 4 * 2 is entry 2, whose blue is 80 and whose added fourth byte is 0.
  EXPECT_EQ(Le32(file, 10), 14u + 40u + 1024u);
  EXPECT_EQ(file[54 + 4 * 2], 80);
  EXPECT_EQ(file[54 + 4 * 2 + 3], 0);
  // A bare metafile gets a placeable header boxed by its window.
  const Bytes wmf = BareMetafile(-100, 50, 400, -200);
  ASSERT_TRUE(XlsImageDataToFile(2, 1, wmf.data(), wmf.size(), &file));
  ASSERT_EQ(file.size(), 22u + wmf.size());
  EXPECT_EQ(Le32(file, 0), 0x9AC6CDD7u);
  EXPECT_EQ(Le16(file, 6), -100);
  EXPECT_EQ(Le16(file, 8), -150);
  EXPECT_EQ(Le16(file, 10), 300);
  EXPECT_EQ(Le16(file, 12), 50);
  uint16_t sum = 0;
  // The check word of a placeable header is the exclusive or of the ten words before it. It is
  // computed from the file itself, so it holds for whatever box was written.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(Le16(file, i));
  EXPECT_EQ(static_cast<uint16_t>(Le16(file, 20)), sum);
  // One with its placeable header stays as it is.
  std::vector<uint8_t> placed = file;
  // A second header in front of the first would give a file no reader accepts, so the data must
  // come back byte for byte. The input is a copy because `file` is also the output.
  ASSERT_TRUE(XlsImageDataToFile(2, 1, placed.data(), placed.size(), &file));
  EXPECT_EQ(file, placed);
  // Refused: Macintosh pictures, native data, bitmaps shorter than they
  // say, odd depths, huge sizes, a metafile header that is none.
  const struct {
    const char* what;
    uint16_t format, environment;
    Bytes data;
  } kRefused[] = {
      {"Macintosh picture", 2, 2, wmf},
      {"native data", 0x0E, 1, core},
      {"short bitmap", 9, 1, Bytes(core.begin(), core.end() - 1)},
      {"bitmap of 7 bits", 9, 1, CoreBitmap(2, 2, 7)},
      {"bitmap of 40,000 columns", 9, 1, [] { Bytes b = CoreBitmap(); b[4] = 0x40; b[5] = 0x9C; return b; }()},
      {"no metafile", 2, 1, Bytes(30, 0x41)},
      {"empty", 9, 1, Bytes()},
  };
  for (const auto& c : kRefused) {
    EXPECT_FALSE(XlsImageDataToFile(c.format, c.environment, c.data.data(), c.data.size(), &file)) << c.what;
  }
}

namespace {
// Writes one stream record: number, length, data. The length field has 16 bits, so data must stay
// below 64 KB.
void Rec5(Bytes* out, uint16_t id, const Bytes& data) {
  Put16(out, id);
  Put16(out, static_cast<uint32_t>(data.size()));
  out->insert(out->end(), data.begin(), data.end());
}
// A BIFF5 workbook stream with one sheet whose records are `sheet`.
Bytes Biff5Book(const Bytes& sheet) {
  auto bof = [](uint16_t type) {
    Bytes b;
    Put16(&b, 0x0500);
    Put16(&b, type);
    Put32(&b, 0);
    return b;
  };
  Bytes g;
  Rec5(&g, 0x0809, bof(5));
  // Remembers where the body of the sheet's entry will start, past its four header bytes. The
  // entry begins with the stream position of the sheet, which is known only once the records
  // before the sheet have been written.
  const size_t boundAt = g.size() + 4;
  Rec5(&g, 0x0085, {0, 0, 0, 0, 0, 0, 2, 'S', '1'});
  Rec5(&g, 0x000A, {});
  const uint32_t at = static_cast<uint32_t>(g.size());
  // Fills in the position of the sheet's BOF record, low byte first. Without this the importer
  // would look for the sheet at position 0, where the workbook's own BOF stands.
  for (int i = 0; i < 4; ++i) g[boundAt + i] = static_cast<uint8_t>(at >> (8 * i));
  Rec5(&g, 0x0809, bof(0x10));
  g.insert(g.end(), sheet.begin(), sheet.end());
  Rec5(&g, 0x000A, {});
  return g;
}
// A BIFF5 OBJ record of a kind over B2 (+256/1024, +64/256) to D5.
Bytes Obj5(uint16_t kind, uint16_t id, const Bytes& extra = Bytes(8, 0)) {
  // After the object count come kind, id and flags, then the anchor as column, offset, row, offset
  // for both corners. The eight bytes of `extra` close the record and hold the fill and line
  // looks, or for a line its colour, style, weight and direction.
  Bytes b;
  Put32(&b, 1);
  for (uint32_t v : {uint32_t{kind}, uint32_t{id}, 0u, 1u, 256u, 1u, 64u, 3u, 0u, 4u, 0u, 0u}) Put16(&b, v);
  for (int i = 0; i < 6; ++i) b.push_back(0);
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}
Bytes ImData(uint16_t format, const Bytes& data, int64_t claim = -1) {
  // Eight bytes of header: format, environment and length. `claim` changes the length alone, so
  // the data behind it stays short.
  Bytes b;
  Put16(&b, format);
  Put16(&b, 1);
  Put32(&b, static_cast<uint32_t>(claim >= 0 ? claim : static_cast<int64_t>(data.size())));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
Bytes Label5(uint16_t row, uint16_t col, const std::string& text) {
  Bytes b;
  // The 15 is the cell's format index. BIFF5 text has one byte per character and no flag byte,
  // unlike the strings of the BIFF8 helpers above.
  for (uint32_t v : {uint32_t{row}, uint32_t{col}, 15u, static_cast<uint32_t>(text.size())}) Put16(&b, v);
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// Runs a sheet's records through the real importer, since BIFF5 objects have no drawing layer that
// could be fed to a reader directly. Stream and reader are members and outlive `read`; members go
// in reverse order, so the reader is destroyed first and the bytes last.
class Biff5Objects : public ::testing::Test {
 protected:
  xlsSheet* read(const Bytes& sheet) {
    bytes_ = Biff5Book(sheet);
    // Empties the workbook so that one test can read several sheets in turn. The pointer returned
    // by an earlier call must not be used after this.
    book_.clear();
    stream_ = std::make_unique<XlsMemoryStream>(bytes_);
    reader_ = std::make_unique<XlsImport>(&book_, stream_.get(), false);
    int32_t status = 0;
    // The globals come first, because they hold the list from which sheet 0 is found.
    EXPECT_GT(reader_->readWorkbookGlobals(&status), 0);
    EXPECT_EQ(reader_->readSheet(0, &status), 1);
    return book_.getSheet(0);
  }
  // A sheet without objects may have no list at all; that counts as 0, so the tests need not tell
  // the two apart.
  static int32_t count(const xlsSheet* s) { return s->peekObjects() == nullptr ? 0 : s->peekObjects()->count(); }
  Bytes bytes_;
  xlsBook book_{nullptr, false, false};
  std::unique_ptr<XlsMemoryStream> stream_;
  std::unique_ptr<XlsImport> reader_;
};
}  // namespace

TEST_F(Biff5Objects, PicturesTakeTheirDataFromImdataAndItsContinueRecords) {
  const Bytes bitmap = CoreBitmap();
  const Bytes im = ImData(9, bitmap);
  Bytes sheet;
  Rec5(&sheet, 0x005D, Obj5(8, 7));
  // The data split over IMDATA and a CONTINUE record.
  Rec5(&sheet, 0x007F, Bytes(im.begin(), im.begin() + 20));
  Rec5(&sheet, 0x003C, Bytes(im.begin() + 20, im.end()));
  Rec5(&sheet, 0x0204, Label5(0, 0, "after"));
  xlsSheet* s = read(sheet);
  ASSERT_EQ(count(s), 1);
  const xlsSheetObj* o = s->peekObjects()->at(0);
  EXPECT_EQ(o->getObjectType(), xlsSheetObj::kKindPicture);
  EXPECT_NE(o->pictureId, 0u);
  // There is no shape tree here, so the object's id is the one in the OBJ record. For BIFF8 shapes
  // it is the id of the shape.
  EXPECT_EQ(o->getId(), 7u);
  EXPECT_FALSE(o->ooxmlOffsets);
  EXPECT_EQ(o->anchor.col1, 1);
  EXPECT_EQ(o->anchor.dx1, 256);
  EXPECT_EQ(o->anchor.row1, 1);
  EXPECT_EQ(o->anchor.dy1, 64);
  EXPECT_EQ(o->anchor.col2, 3);
  EXPECT_EQ(o->anchor.row2, 4);
  ASSERT_NE(s->getCell(0, 0), nullptr);
}

TEST_F(Biff5Objects, PicturesWithoutTheirDataAreLeftOutAndTheRestIsRead) {
  const Bytes bitmap = CoreBitmap();
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, Bytes>> records;
    int32_t objects;
  } kCases[] = {
      // The record after the picture's OBJ is read as usual (the label stays).
      {"no IMDATA", {{0x005D, Obj5(8, 1)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"2 GB claimed", {{0x005D, Obj5(8, 1)}, {0x007F, ImData(9, bitmap, 0x7FFFFFFF)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"cut header", {{0x005D, Obj5(8, 1)}, {0x007F, Bytes(5, 0)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"refused format", {{0x005D, Obj5(8, 1)}, {0x007F, ImData(0x0E, bitmap)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"IMDATA without its OBJ", {{0x007F, ImData(9, bitmap)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"cut OBJ", {{0x005D, Bytes(10, 0)}, {0x0204, Label5(0, 0, "kept")}}, 0},
      {"two pictures, the first without data",
       {{0x005D, Obj5(8, 1)}, {0x005D, Obj5(8, 2)}, {0x007F, ImData(9, bitmap)}, {0x0204, Label5(0, 0, "kept")}}, 1},
  };
  for (const auto& c : kCases) {
    Bytes sheet;
    // Each case ends with a label record in A1. Finding that cell afterwards shows that the
    // importer did not swallow the record while it looked for picture data, and did not give up on
    // the sheet. In the last case the second OBJ ends the wait for the first picture's data.
    for (const auto& r : c.records) Rec5(&sheet, r.first, r.second);
    xlsSheet* s = read(sheet);
    EXPECT_EQ(count(s), c.objects) << c.what;
    EXPECT_NE(s->getCell(0, 0), nullptr) << c.what;
  }
}

TEST_F(Biff5Objects, RectanglesAndOvalsTakeTheirColours) {
  // Back colour 10 (palette red), pattern 1, line colour 12 (blue), style 0, weight 2.
  const Bytes looks = {10, 0, 1, 0, 12, 0, 2, 0};
  // Pattern 0 and line style 5 mean no fill and no line. The colour bytes do not matter then.
  const Bytes none = {0, 0, 0, 0, 0, 5, 0, 0};
  Bytes sheet;
  Rec5(&sheet, 0x005D, Obj5(2, 1, looks));
  Rec5(&sheet, 0x005D, Obj5(3, 2, none));
  Rec5(&sheet, 0x005D, Obj5(6, 3));  // a text box: not drawn this way
  // Lines: colour 10, solid, single weight, then the direction (up right).
  Rec5(&sheet, 0x005D, Obj5(1, 4, {10, 0, 1, 0, 0, 0, 3, 0}));
  Rec5(&sheet, 0x005D, Obj5(1, 5, {0, 0, 1, 1, 0, 0, 0, 0}));
  xlsSheet* s = read(sheet);
  // Five OBJ records were written and four objects are expected: the text box is passed over, so
  // the lines take the indexes 2 and 3.
  ASSERT_EQ(count(s), 4);
  const xlsSheetObj* up = s->peekObjects()->at(2);
  EXPECT_EQ(up->getObjectType(), xlsSheetObj::kKindLine);
  EXPECT_FALSE(up->isFlippedH());
  // The direction byte 3 turns the line to run from the bottom left to the top right. This is kept
  // as a vertical flip, since the anchor itself has its first corner at the top left.
  EXPECT_TRUE(up->isFlippedV());
  EXPECT_EQ(up->shape()->m_line.m_crColor, 0x0000FFu);
  EXPECT_EQ(up->shape()->m_fill.m_nType, kFillNone);
  const xlsSheetObj* down = s->peekObjects()->at(3);
  EXPECT_FALSE(down->isFlippedH());
  EXPECT_FALSE(down->isFlippedV());
  // The automatic flag is set for this line, so it is drawn black whatever the palette index says.
  EXPECT_EQ(down->shape()->m_line.m_crColor, 0u);  // automatic
  const xlsSheetObj* rect = s->peekObjects()->at(0);
  EXPECT_EQ(rect->getObjectType(), xlsSheetObj::kKindRectangle);
  EXPECT_EQ(rect->shape()->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(rect->shape()->m_fill.m_crColor, 0x0000FFu);
  EXPECT_EQ(rect->shape()->m_line.m_crColor, 0xFF0000u);
  EXPECT_EQ(rect->shape()->m_line.m_nWidth, 40);  // double weight: 40 twips
  const xlsSheetObj* oval = s->peekObjects()->at(1);
  EXPECT_EQ(oval->getObjectType(), xlsSheetObj::kKindOval);
  EXPECT_EQ(oval->shape()->m_fill.m_nType, kFillNone);
  EXPECT_EQ(oval->shape()->m_line.m_nStyle, 0);
}

TEST_F(Biff5Objects, LineStylesWeightsAndColourIndexesFollowTheRecord) {
  // Rectangles with line colour, style and weight bytes (not automatic).
  const struct {
    uint8_t colour, style, weight;
    int32_t wantStyle, wantWidth;
    uint32_t wantColour;
  } kCases[] = {
      {12, 0, 0, 1, 0, 0xFF0000u},    // solid hairline, blue
      {12, 1, 1, 5, 20, 0xFF0000u},   // dash, single
      {12, 2, 2, 3, 40, 0xFF0000u},   // dot, double
      {12, 3, 3, 6, 60, 0xFF0000u},   // dash dot, thick
      {12, 4, 3, 11, 60, 0xFF0000u},  // dash dot dot
      {12, 5, 1, 0, 0, 0u},           // none
      {12, 255, 1, 0, 0, 0u},         // none as well
      {12, 6, 1, 8, 20, 0xFF0000u},   // the three greys
      {12, 7, 1, 9, 20, 0xFF0000u},
      {12, 8, 1, 10, 20, 0xFF0000u},
      {64, 0, 1, 1, 20, 0x000000u},   // a system index: slot 0 (black)
      {7, 0, 1, 1, 20, 0x000000u},    // a built-in slot below 8: slot 0 as well
  };
  for (const auto& c : kCases) {
    Bytes sheet;
    // The fill bytes are zero and the last byte, the automatic flag of the line, is off, so the
    // colour, style and weight of the case are what counts.
    Rec5(&sheet, 0x005D, Obj5(2, 1, {0, 0, 0, 0, c.colour, c.style, c.weight, 0}));
    xlsSheet* s = read(sheet);
    ASSERT_EQ(count(s), 1);
    const KrLineFormat& line = s->peekObjects()->at(0)->shape()->m_line;
    // A label for failures that joins style and colour index: style 3 with colour 12 prints as
    // 3012.
    const int what = c.style * 1000 + c.colour;
    EXPECT_EQ(line.m_nStyle, c.wantStyle) << what;
    // A line that is not drawn has no width or colour worth comparing; the zeros in those rows are
    // fillers.
    if (c.wantStyle == 0) continue;
    EXPECT_EQ(line.m_nWidth, c.wantWidth) << what;
    EXPECT_EQ(line.m_crColor, c.wantColour) << what;
  }
  // A fill colour index outside the user slots falls back to slot 0 too.
  Bytes sheet;
  Rec5(&sheet, 0x005D, Obj5(3, 1, {70, 0, 1, 0, 8, 0, 0, 0}));
  xlsSheet* s = read(sheet);
  ASSERT_EQ(count(s), 1);
  // Index 70 lies past the last user slot, 63, and takes the colour of slot 0, black, just as the
  // line colours 64 and 7 do.
  EXPECT_EQ(s->peekObjects()->at(0)->shape()->m_fill.m_crColor, 0x000000u);
}

TEST_F(Biff5Objects, NotesKeepTheirTextAcrossTheirRecords) {
  // `count` is the length of the whole text in the first record of a note and that of the piece in
  // a continuing one. It is given apart from the text so that a case can claim more than it holds.
  auto note = [](uint16_t row, uint16_t col, uint16_t count, const std::string& text) {
    Bytes b;
    for (uint32_t v : {uint32_t{row}, uint32_t{col}, uint32_t{count}}) Put16(&b, v);
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  Bytes sheet;
  Rec5(&sheet, 0x001C, note(2, 1, 11, "first "));       // 11 characters, 6 here
  // Row 0xFFFF marks a record that goes on with the note before it. Six characters and these five
  // reach the announced 11, so the next piece no longer belongs to the text.
  Rec5(&sheet, 0x001C, note(0xFFFF, 0, 5, "part2"));    // the other 5
  Rec5(&sheet, 0x001C, note(0xFFFF, 0, 5, "extra"));    // past the length: ignored
  Rec5(&sheet, 0x001C, note(0, 0, 3, "abc"));
  Rec5(&sheet, 0x001C, note(5, 3, 900, "short"));       // claims more than it holds
  Rec5(&sheet, 0x001C, note(60000, 999, 1, "x"));       // beyond the grid: dropped
  Rec5(&sheet, 0x001C, Bytes(3, 0));                    // cut
  xlsSheet* s = read(sheet);
  const xlsCommentList* list = s->peekComments();
  ASSERT_NE(list, nullptr);
  // Seven records leave three comments: two were joined or ignored as continuations, one lies
  // beyond the grid and one is too short for its header.
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(Ascii(list->at(0)->text), "abc");  // walk order: A1 first
  EXPECT_EQ(list->at(1)->row, 2);
  EXPECT_EQ(list->at(1)->col, 1);
  EXPECT_EQ(Ascii(list->at(1)->text), "first part2");
  EXPECT_EQ(Ascii(list->at(2)->text), "short");
  EXPECT_EQ(list->at(1)->visible, 0);
}

TEST_F(XlsObjects, TextRunsTakeTheLookOfTheirFonts) {
  const Bytes drawing = Drawing(
      {Container(0xF004, {Fsp(202, 1600, 0xA00), Anchor(1, 0, 1, 0, 4, 0, 6, 0), ClientData(), ClientText()})});
  XlsDrawingReader r;
  r.addDrawing(drawing.data(), drawing.size());
  const Bytes box = Obj(6, 1);
  Bytes txo = Txo(8, 16), text = Chars("BigSmall"), runs;
  // Run 1 starts at character 0 in font 1 and run 2 at character 3 in font 2, which splits the
  // text into "Big" and "Small".
  for (uint16_t v : {0, 1, 0, 0, 3, 2, 0, 0}) Put16(&runs, v);
  r.addObject(box.data(), box.size());
  r.addTextObject(txo.data(), txo.size());
  r.addTextContinue(text.data(), text.size());
  r.addTextContinue(runs.data(), runs.size());
  // Indexed by the font number in the runs, so index 0 is present but not used by this text.
  // Heights are in twips: 480 is 24 points and 160 is 8.
  std::vector<XlsDrawingReader::RunFont> looks(3);
  looks[1].height = 480;
  looks[1].face = "Arial";
  looks[1].hasColour = 1;
  looks[1].colour = 0x0000FF;
  looks[2].height = 160;
  looks[2].underline = 1;
  // Bold and italic come from the style bits, 1 and 2, while height, face, colour and underline
  // come from `looks`. The second font sets no colour, so its run must report that it has none
  // instead of black.
  r.finish(sheet_, {}, {0, 1, 2}, &looks);
  ASSERT_EQ(objects()->count(), 1);
  const std::vector<xlsShapeTextRun>& got = objects()->at(0)->text.paragraphs.at(0).runs;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::string(got[0].text.begin(), got[0].text.end()), "Big");
  EXPECT_EQ(got[0].sizeTwips, 480);
  EXPECT_EQ(got[0].face, "Arial");
  EXPECT_EQ(got[0].hasColour, 1);
  EXPECT_EQ(got[0].colour, 0x0000FFu);
  EXPECT_EQ(got[0].bold, 1);
  EXPECT_EQ(got[1].sizeTwips, 160);
  EXPECT_EQ(got[1].underline, 1);
  EXPECT_EQ(got[1].hasColour, 0);
  EXPECT_EQ(got[1].italic, 1);
}

// An OBJ record whose common object data are cut short: its shape still
// takes what the drawing layer says of it (it reads as no kind), and the
// next shape keeps its own record.
namespace {
void Record(Bytes* out, uint16_t id, const Bytes& data) {
  Put16(out, id);
  Put16(out, static_cast<uint32_t>(data.size()));
  out->insert(out->end(), data.begin(), data.end());
}
// A BIFF8 BOF record: the version 0x0600 and the stream type, padded to its 16 bytes.
Bytes Bof(uint16_t type) {
  Bytes d;
  Put16(&d, 0x0600);
  Put16(&d, type);
  d.resize(16, 0);
  return d;
}
// A BIFF8 workbook stream of one sheet holding `records` (BOF and EOF added).
Bytes OneSheetWorkbook(const Bytes& records) {
  Bytes g;
  Record(&g, 0x0809, Bof(0x0005));
  // Here the position of the record's header is kept, and the four bytes are added when the
  // sheet's position is patched in. The BIFF5 helper adds them at once; copying a line from one to
  // the other would patch the wrong bytes.
  const size_t boundAt = g.size();
  Record(&g, 0x0085, {0, 0, 0, 0, 0, 0, 2, 0, 'S', '1'});
  Record(&g, 0x000A, {});
  const uint32_t sheetAt = static_cast<uint32_t>(g.size());
  for (int i = 0; i < 4; ++i) g[boundAt + 4 + i] = static_cast<uint8_t>(sheetAt >> (8 * i));
  Record(&g, 0x0809, Bof(0x0010));
  g.insert(g.end(), records.begin(), records.end());
  Record(&g, 0x000A, {});
  return g;
}
}  // namespace

// Some writers go on with the drawing in CONTINUE records right after a
// text box's text and runs: the shapes there are read as those of an
// MSODRAWING record, and their OBJ records find them.
TEST(XlsDrawingContinue, DrawingDataAfterATextBoxsRunsKeepsItsShapes) {
  // The whole drawing is built first so that the lengths of its containers cover all three shapes.
  // The stream then delivers it in parts, and the reader has to accept containers that go on
  // beyond the first record.
  const Bytes tree = Drawing({
      Container(0xF004, {Fsp(202, 1025, 0xA00), Anchor(0, 0, 0, 0, 1, 0, 1, 0), ClientData(), ClientText()}),
      Container(0xF004, {Fsp(3, 1026, 0xA00), Anchor(2, 0, 2, 0, 3, 0, 3, 0), ClientData()}),
      Container(0xF004, {Fsp(20, 1027, 0xA00), Anchor(4, 0, 4, 0, 6, 0, 5, 0), ClientData()}),
  });
  // The second and third shapes' bytes: the tail of the tree.
  const Bytes second = Container(0xF004, {Fsp(3, 1026, 0xA00), Anchor(2, 0, 2, 0, 3, 0, 3, 0), ClientData()});
  const Bytes third = Container(0xF004, {Fsp(20, 1027, 0xA00), Anchor(4, 0, 4, 0, 6, 0, 5, 0), ClientData()});
  // The last two shapes are the final bytes of the tree, as containers have no closing mark.
  // Subtracting their sizes gives the cut right after the first shape.
  const size_t firstEnd = tree.size() - second.size() - third.size();
  const Bytes head(tree.begin(), tree.begin() + static_cast<std::ptrdiff_t>(firstEnd));
  const Bytes text = Chars("Hello"), runs(16, 0);
  struct Case {
    const char* what;
    bool runsGiven;  // the TXO announces runs (a CONTINUE of their own)
  };
  for (const Case& c : {Case{"after the runs", true}, Case{"after the text alone", false}}) {
    SCOPED_TRACE(c.what);
    Bytes records;
    Record(&records, 0x00EC, head);
    Record(&records, 0x005D, Obj(6, 1));
    // The run length decides what the CONTINUE record after the text is: with 16 the runs come
    // first and then the shapes, with 0 the shapes follow at once. Taking it wrongly would lose
    // the oval or read shape data as runs.
    Record(&records, 0x01B6, Txo(5, c.runsGiven ? 16 : 0));
    Record(&records, 0x003C, text);
    if (c.runsGiven) Record(&records, 0x003C, runs);
    Record(&records, 0x003C, second);
    Record(&records, 0x005D, Obj(3, 2));
    Record(&records, 0x003C, third);  // drawing data after an OBJ, as before
    Record(&records, 0x005D, Obj(20, 3));
    const Bytes bytes = OneSheetWorkbook(records);
    xlsBook book(nullptr, false, false);
    XlsMemoryStream stream(bytes);
    XlsImport reader(&book, &stream, true);
    int32_t status = 0;
    ASSERT_EQ(reader.readWorkbookGlobals(&status), 11);
    ASSERT_EQ(reader.readSheet(0, &status), 1);
    const xlsSheetObjList* objects = book.getSheet(0)->getObjects();
    // All three shapes must be present and in order. Losing one would also pair the later OBJ
    // records with the wrong shapes.
    ASSERT_EQ(objects->count(), 3);
    const xlsSheetObj* box = objects->at(0);
    const std::u16string plain = box->text.plainText();
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "Hello");
    const xlsSheetObj* oval = objects->at(1);
    EXPECT_EQ(oval->getId(), 1026u);
    EXPECT_EQ(oval->getObjectType(), xlsSheetObj::kKindOval);
    EXPECT_EQ(oval->anchor.col1, 2);
    EXPECT_EQ(oval->anchor.row2, 3);
    EXPECT_EQ(objects->at(2)->getId(), 1027u);
    EXPECT_EQ(objects->at(2)->anchor.col2, 6);
  }
}

TEST_F(XlsObjects, ObjectRecordCutShortKeepsTheShapeAndTheNextRecord) {
  XlsDrawingReader r;
  const Bytes drawing = Drawing({
      Container(0xF004, {Fsp(1, 1025, 0xA00), Opt({{0x181, 0x0000FF, {}}}), Anchor(0, 0, 0, 0, 1, 0, 1, 0),
                         ClientData()}),
      Container(0xF004, {Fsp(3, 1026, 0xA00), Anchor(2, 0, 2, 0, 3, 0, 3, 0), ClientData()}),
  });
  r.addDrawing(drawing.data(), drawing.size());
  Bytes cut = Obj(25, 1);
  // Shortens both the claimed length and the bytes: four of header and six of data, with kind 25
  // and id 1 still readable. The record agrees with itself, but it is too short to count as common
  // object data.
  cut[2] = 6;  // the sub-record claims 6 bytes: kind, id and options only
  cut.resize(10);
  const Bytes whole = Obj(3, 2);
  r.addObject(cut.data(), cut.size());
  r.addObject(whole.data(), whole.size());
  read(r);
  ASSERT_EQ(objects()->count(), 2);
  const xlsSheetObj* a = objects()->at(0);
  EXPECT_EQ(a->getId(), 1025u);
  // Neither the id 1 nor the comment kind 25 is taken from the cut record. Colour and anchor come
  // from the drawing layer and stay.
  EXPECT_EQ(a->recordId, 0);
  EXPECT_EQ(a->commentFlag, 0);
  ASSERT_NE(a->shape(), nullptr);
  EXPECT_EQ(a->shape()->m_fill.m_crColor, 0x0000FFu);
  const xlsSheetObj* b = objects()->at(1);
  // The cut record still used up the first shape's place. If it were skipped, the record with id 2
  // would go to the rectangle and the oval would have none.
  EXPECT_EQ(b->recordId, 2);
  EXPECT_EQ(b->getObjectType(), xlsSheetObj::kKindOval);
  EXPECT_EQ(b->anchor.col1, 2);
}

// The object's own fill and outline keep the record's palette references:
// slots 8 to 63 as written, others the fallback slot (back and line 0, fore
// 1); line styles 5 and 255 are none (255); an automatic fill is the plain
// automatic one.
TEST_F(Biff5Objects, TheObjectsOwnFormatsKeepTheRecordsPaletteSlots) {
  const struct {
    uint8_t bytes[8];  // back, fore, pattern, auto, line colour, style, weight, line auto
    int32_t fore, back, pattern, automatic;
    int32_t lineColour, lineStyle, lineWeight, lineAuto;
  } kCases[] = {
      {{10, 12, 1, 0, 13, 1, 2, 0}, 12, 10, 1, 0, 13, 5, 40, 0},
      {{70, 64, 3, 0, 7, 5, 3, 0}, 1, 0, 3, 0, 0, 255, 60, 0},
      {{9, 9, 0, 0, 20, 255, 0, 0}, 9, 9, 0, 0, 20, 255, 0, 0},
      {{30, 31, 2, 1, 40, 4, 1, 1}, 1, 0, 1, 1, 40, 11, 20, 1},
  };
  // Row by row: valid slots pass unchanged, with dash 1 kept as style 5 and weight 2 as 40 twips.
  // Slots 70, 64 and 7 fall back to 0, 1 and 0. The automatic fill drops pattern 2 and slots 30
  // and 31 for pattern 1 with fore 1 and back 0, while an automatic line keeps its slot, style and
  // weight.
  for (const auto& c : kCases) {
    Bytes sheet;
    Rec5(&sheet, 0x005D, Obj5(2, 1, {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], c.bytes[4], c.bytes[5],
                                     c.bytes[6], c.bytes[7]}));
    xlsSheet* s = read(sheet);
    ASSERT_EQ(count(s), 1);
    xlsSheetObj* o = s->peekObjects()->at(0);
    const int what = c.bytes[0] * 1000 + c.bytes[5];
    EXPECT_EQ(o->getFill()->foreColor, c.fore) << what;
    EXPECT_EQ(o->getFill()->backColor, c.back) << what;
    EXPECT_EQ(o->getFillPattern(), c.pattern) << what;
    EXPECT_EQ(o->getFill()->automatic, c.automatic) << what;
    EXPECT_EQ(o->getLine()->color, c.lineColour) << what;
    // The object's own line format uses 255 for no line, where the line of the shape drawn from it
    // uses style 0. The two must not be compared with each other.
    EXPECT_EQ(o->getLine()->style, c.lineStyle) << what;
    EXPECT_EQ(o->getLine()->weight, c.lineWeight) << what;
    EXPECT_EQ(o->getLine()->automatic, c.lineAuto) << what;
    EXPECT_EQ(o->isLineVisible(), c.lineStyle != 255) << what;
  }
}

// An automatic fill has its automatic colours worked out, except in the
// versions whose objects take the drawing layer's way (5 and 12), which
// keep the record's pattern and colours with the automatic flag.
TEST(Biff5ObjectFormats, AutomaticFillsAreWorkedOutByTheWorkbooksVersion) {
  xlsBook book(nullptr, false, false);
  xlsSheet* sheet = book.addSheet(0);
  static const struct {
    int32_t version;
    int32_t pattern, fore, back;
  } kCases[] = {{4, 1, 1, 0}, {5, 2, 31, 30}, {12, 2, 31, 30}};
  for (const auto& c : kCases) {
    // Fills the parsed record by hand, since the version is what varies here and the stream
    // helpers write a single one. Kind 2 is a rectangle; the fields not set keep their defaults.
    XlsBiff5Object r;
    r.common.kind = 2;
    r.autoFill = true;
    r.pattern = 2;
    r.foreColour = 31;
    r.fillColour = 30;
    r.version = c.version;
    // The caller owns the object that is made, as it has not been added to the sheet; the
    // unique_ptr frees it after each case.
    std::unique_ptr<xlsSheetObj> o(XlsMakeBiff5Object(r, sheet, 0));
    ASSERT_NE(o, nullptr) << c.version;
    EXPECT_EQ(o->getFillPattern(), c.pattern) << c.version;
    EXPECT_EQ(o->getFill()->foreColor, c.fore) << c.version;
    EXPECT_EQ(o->getFill()->backColor, c.back) << c.version;
    // The automatic flag stays set whichever way is taken, so it does not tell whether the pattern
    // and colours were worked out or kept from the record.
    EXPECT_EQ(o->getFill()->automatic, 1) << c.version;
  }
}
