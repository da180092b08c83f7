// Shadows and effects of slide shapes: DrawingML effect lists into effect
// records and shadow fields, binary shadow properties, and the shape format
// the page builder gives them; a binary table group read from its records;
// slide comments; notes pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/texteffect/TextMeasurer.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "tests/KrCorpusFiles.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "ppt/model/SlideTable.h"
#include "ppt/pptx/PptxLoader.h"
#include "storage/KrContainerTimeCheck.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

using namespace ppt_test;

namespace {

// The shape is a one inch square at the origin (914400 EMU a side) so that no test result depends
// on its place. Passing "pic" switches both the element name and its non-visual properties, which
// are named differently from those of a plain shape. An empty `effects` string still writes an
// empty effect list, which the comments test uses to get a plain shape.
std::string shapeWith(const std::string& effects, const char* kind = "sp") {
  const std::string k = kind;
  const std::string nv = k == "pic" ? "<p:nvPicPr><p:cNvPr id='3' name='s'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                                    : "<p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>";
  return "<p:" + k + ">" + nv + "<p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>" +
         "<a:prstGeom prst='rect'/><a:effectLst>" + effects + "</a:effectLst></p:spPr></p:" + k + ">";
}

// The fixture holds the two halves the tests share: `load` turns a shape tree into a slide record,
// and `builtFrame` turns a binary record into a frame of the document from the base fixture.
// Records are checked before building, so a failure shows whether reading or building went wrong.
class SlideEffectsTest : public KwpDocTestBase {
 protected:
  // Writes the tree into a one-slide deck on disk and reads it back through the package reader.
  // The reader is a member, so it stays alive while the caller looks at the record, until the next
  // `load` or `TearDown` replaces it. A deck that doesn't open gives null, which callers must
  // assert on before using the record.
  std::unique_ptr<SlidePageRecord> load(const std::string& tree, const char* name) {
    PptxTestDeck deck(tree);
    m_reader = std::make_unique<PptxLoader>();
    if (m_reader->open(deck.write(name).c_str()) != 1) return nullptr;
    std::string layout, master;
    // Slides are counted from 1 by both readers, so 1 is the first slide and not the second.
    return m_reader->loadSlide(1, &layout, &master);
  }
  // The record built on the first page of a new binary presentation: the
  // page's last frame, or null when the page is not built.
  KwpFrame* builtFrame(const SlidePageRecord& record) {
    // Clearing first drops the frames of an earlier build. Tests call this inside loops over
    // cases, and the last floating frame must belong to the record just passed in.
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPpt, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    // The result is the number of shapes built, as the table test's 4 shows. The comparison is
    // with exactly 1, so this helper suits records with a single shape; a record that builds four
    // gives null here even though its page was filled.
    if (page == nullptr ||
        PresentationLoader::buildPageFrom(doc(), record, page, &doc()->m_floatFrames, nullptr) != 1) {
      return nullptr;
    }
    return doc()->m_floatFrames.last();
  }
  void TearDown() override {
    // The reader is released before the base fixture tears down, so nothing it holds outlives the
    // environment set up there.
    m_reader.reset();
    KwpDocTestBase::TearDown();
  }
  std::unique_ptr<PptxLoader> m_reader;
};

}  // namespace

// Each case goes through the package reader and is checked twice: as shadow fields of the shape
// and as an effect record. Directions are in 60000ths of a degree, so 5400000 is 90 degrees,
// straight down, and a distance of 38100 lands wholly in offsetY. A direction of 0 puts it wholly
// in offsetX.
TEST_F(SlideEffectsTest, OuterShadowsGiveOffsetsScalesOriginsAndOpacity) {
  struct Case {
    const char* effect;
    const char* kind;
    // Offsets stay in EMU. Scales, origins and opacity are 16.16 fractions with 0x10000 as one: sy
    // 50000 (50 per cent) gives 32768, alpha 40000 gives 26214, and the bottom left alignment
    // gives half a shape to the left and half down, -32768 and 32768. A colour without an alpha
    // gives 60 per cent (39321) for a shape but full opacity for a picture.
    int32_t offsetX, offsetY, scaleXToX, scaleYToY, originX, originY, opacity;
  } cases[] = {
      {"<a:outerShdw dist='38100' dir='5400000'><a:srgbClr val='000000'/></a:outerShdw>", "sp", 0, 38100, 0x10000,
       0x10000, 0, 0, 39321},
      {"<a:outerShdw dist='38100' dir='0' algn='bl' sy='50000'><a:srgbClr val='000000'><a:alpha val='40000'/>"
       "</a:srgbClr></a:outerShdw>",
       "sp", 38100, 0, 0x10000, 32768, -32768, 32768, 26214},
      {"<a:outerShdw dist='12700' dir='0'><a:srgbClr val='000000'/></a:outerShdw>", "pic", 12700, 0, 0x10000, 0x10000,
       0, 0, 65536},
  };
  for (const Case& c : cases) {
    auto record = load(shapeWith(c.effect, c.kind), "shadow.pptx");
    ASSERT_NE(record, nullptr) << c.effect;
    ASSERT_EQ(record->shapes.size(), 1u) << c.effect;
    const QbShape& s = *record->shapes[0];
    // Package shadows carry type 6, apart from the classic types 0 and 1 that the binary test gets
    // from its properties. A shape without a shadow has -1.
    EXPECT_EQ(s.shadow.type, 6) << c.effect;
    EXPECT_EQ(s.shadow.offsetX, c.offsetX) << c.effect;
    EXPECT_EQ(s.shadow.offsetY, c.offsetY) << c.effect;
    EXPECT_EQ(s.shadow.scaleXToX, c.scaleXToX) << c.effect;
    EXPECT_EQ(s.shadow.scaleYToY, c.scaleYToY) << c.effect;
    EXPECT_EQ(s.shadow.scaleYToX, 0) << c.effect;
    EXPECT_EQ(s.shadow.originX, c.originX) << c.effect;
    EXPECT_EQ(s.shadow.originY, c.originY) << c.effect;
    // The slack of 200 is about 0.3 per cent of 65536. It covers rounding through an 8-bit alpha,
    // where half a step is about 129.
    EXPECT_NEAR(s.shadow.opacity, c.opacity, 200) << c.effect;
    EXPECT_TRUE(s.effects.hasOuter) << c.effect;
    EXPECT_EQ(s.effects.outer.kind, kEffectOuterShadow);
    // Adding the offsets gives the distance because in these cases one of the two is 0. A diagonal
    // case would need the root of the squares instead.
    EXPECT_EQ(s.effects.outer.distance, KrEmuToFineTwips(c.offsetX + c.offsetY));
  }
}

// Effects other than shadows must not switch a shadow on: the list holds a glow, a reflection and
// a soft edge, and the shape keeps shadow type -1. The same record is then built onto a page to
// follow the effects into the shape format.
TEST_F(SlideEffectsTest, GlowAndReflectionAreRecordsWithoutShadow) {
  auto record = load(shapeWith("<a:glow rad='63500'><a:schemeClr val='accent1'><a:alpha val='40000'/></a:schemeClr>"
                               "</a:glow><a:reflection blurRad='6350' stA='52000' endPos='35000' dist='38100' "
                               "dir='5400000'/><a:softEdge rad='12700'/>"),
                     "glow.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  EXPECT_EQ(s.shadow.type, -1);
  EXPECT_FALSE(s.effects.hasOuter);
  ASSERT_TRUE(s.effects.hasGlow);
  EXPECT_EQ(s.effects.glow.radius, KrEmuToFineTwips(63500));
  EXPECT_EQ(s.effects.glow.color, 0xBD814Fu);  // accent 1 as 0x00BBGGRR
  // Alpha is scaled to a byte: 40000 is 40 per cent, and 0.4 x 255 = 102.
  EXPECT_EQ(s.effects.glow.alpha, 102);
  ASSERT_TRUE(s.effects.hasReflection);
  // Unlike the glow's alpha, the reflection's values stay in file units: 52000 is 52 per cent,
  // 35000 is 35 per cent and 5400000 is 90 degrees.
  EXPECT_EQ(s.effects.reflection.startAlpha, 52000);
  EXPECT_EQ(s.effects.reflection.endPosition, 35000);
  EXPECT_EQ(s.effects.reflection.direction, 5400000);
  EXPECT_TRUE(s.effects.hasSoftEdge);

  // The page builder hands the records to the shape format.
  doc()->clear(true);
  // Package records are built with `buildPage` into a kKwpDocPptx document, while the binary tests
  // pair `buildPageFrom` with kKwpDocPpt. Keep the pairs together when adding a test.
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
  KwpFrame* f = doc()->m_floatFrames.last();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->shapeFormat(), nullptr);
  // The kind is checked beside the radius because the format hands back a glow by accessor, and
  // the kind tells that it was filled in.
  EXPECT_EQ(f->shapeFormat()->glow().kind, kEffectGlow);
  EXPECT_EQ(f->shapeFormat()->glow().radius, KrEmuToFineTwips(63500));
  EXPECT_EQ(f->shapeFormat()->reflection().kind, kEffectReflection);
  EXPECT_TRUE(f->shapeFormat()->hasEffects());
}

// The properties are written as id and value pairs into a real binary slide, read by the importer,
// then built onto a page. The record is checked first, then the format made from it, since offsets
// change unit between the two.
TEST_F(SlideEffectsTest, BinaryShadowPropertiesMakeAClassicShadow) {
  struct Case {
    // Id 0x023F holds the shadow switches, where bit 0x2 turns the shadow on. 0x0200 is the type,
    // 0x0201 the colour as 0x00BBGGRR, and 0x0205 and 0x0206 the offsets in EMU. The last case
    // sets the bit without its partner in the high half and still gets a shadow, while a colour
    // alone, as in the first case, gives none.
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t type;
    uint32_t colour;
    int32_t offsetX;  // twips in the format
  } cases[] = {
      // No shadow switch: none.
      {{{0x0201, 0x00FF00}}, -1, 0, 0},
      // On, defaults: an offset shadow in grey at the default pair.
      {{{0x023F, 0x00020002}}, 0, 0x808080, 25400},
      // Double shadow in blue, offset 12700 EMU (20 twips).
      {{{0x023F, 0x2}, {0x0200, 1}, {0x0201, 0xFF0000}, {0x0205, 12700}, {0x0206, 12700}}, 1, 0xFF0000, 20},
  };
  for (const Case& c : cases) {
    Deck deck;
    // Shape type 1 is a rectangle. The flags 0xA00 are 0x200 (has an anchor) and 0x800 (has a
    // shape type).
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                          drawing({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                                         fopt(c.props)})})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->shadow.type, c.type) << c.type;
    // A record without a shadow has nothing to follow into the format, so the case ends here.
    if (c.type < 0) continue;
    EXPECT_EQ(record->shapes[0]->shadow.colour, c.colour);
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPpt, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PresentationLoader::buildPageFrom(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->shapeFormat(), nullptr);
    KrShadowFormat* shadow = f->shapeFormat()->shadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_nShadowType, c.type);
    // A twip is 635 EMU, so the 12700 EMU of the double shadow arrive as 20.
    EXPECT_EQ(shadow->m_nOffsetX, c.offsetX);
    EXPECT_TRUE(f->shapeFormat()->hasShadow());
  }
}

// The slide holds the same group twice, once marked as a table and once not, so one load shows
// both that the mark folds the members into a table and that its absence leaves them alone. The
// members share the edge at x = 287, which is how two boxes and a line can be read as a row of two
// cells.
TEST_F(SlideEffectsTest, BinaryTableGroupBecomesOneTableShape) {
  // A group whose own shape carries the table property: two cells side by
  // side and the line between them; a plain group next to it stays shapes.
  auto member = [](uint16_t type, uint32_t spid, std::initializer_list<uint32_t> anchor, bool line) {
    std::vector<std::pair<uint16_t, uint32_t>> props;
    // Id 0x01FF with bit 0x8, and its partner in the high half, switches the outline on; 0x01CB is
    // its width. 25400 EMU divided by 635 gives the 40 twips checked further down.
    if (line) props = {{0x01FF, 0x00080008}, {0x01CB, 25400}};
    // The flags 0xA02 add bit 0x2, a child of a group, to those of a free shape. Children carry a
    // child anchor in the group's own coordinates rather than a slide anchor.
    return box(kPptSpContainer, {fsp(type, spid, 0xA02), rec(kPptChildAnchor, words(anchor)), fopt(props)});
  };
  // One property entry is six bytes: a 16-bit id and a 32-bit value. This one, 0x039F with value
  // 1, is the table mark.
  Bytes tertiary;
  put16(&tertiary, 0x039F);
  put32(&tertiary, 1);
  auto group = [&](bool table) {
    // The group's inner coordinate box and its anchor on the slide are both 575 by 575, so the
    // child anchors need no scaling. The flags 0x201 are the group bit and the anchor bit.
    std::vector<Bytes> own = {fsp(0, 2000, 0x201), rec(kPptFspgr, words({0, 0, 575, 575})), anchor16(0, 0, 575, 575),
                              fopt({{0x023F, 0x00020002}, {0x0201, 0x00FF00}})};
    // The mark goes into a separate property record of the group's own shape, not into the main
    // one. The trailing 1 is the number of entries in the record and must match what was put into
    // `tertiary`.
    if (table) own.push_back(rec(kPptTertiaryFopt, tertiary, 1, 3));
    // The group's own shape comes first in its container and describes the group; the members
    // follow. Type 1 is a rectangle and type 20 a line.
    return box(kPptSpgrContainer, {box(kPptSpContainer, own), member(1, 2001, {0, 0, 287, 575}, false),
                                   member(1, 2002, {287, 0, 575, 575}, false),
                                   member(20, 2003, {287, 0, 287, 575}, true)});
  };
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0), drawing({group(true), group(false)})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  // The marked group counts once, its line having become cell borders. The plain one gives two
  // boxes and a line, so 1 + 3 = 4.
  ASSERT_EQ(record->shapes.size(), 4u);  // the table, then the plain group's three
  const QbShape& t = *record->shapes[0];
  ASSERT_NE(t.table, nullptr);
  ASSERT_EQ(t.table->rows.size(), 1u);
  ASSERT_EQ(t.table->rows[0].cells.size(), 2u);
  const SlideTableCell& left = t.table->rows[0].cells[0];
  const SlideTableCell& right = t.table->rows[0].cells[1];
  // One line on the shared edge gives two borders: side 2 (right) of the left cell and side 0
  // (left) of the right cell.
  EXPECT_TRUE(left.sides[2].present);
  EXPECT_TRUE(right.sides[0].present);
  EXPECT_EQ(left.sides[2].width, 40);  // two points
  // The cells keep their shapes' default text insets (their text stood
  // against the cell edges).
  const int32_t defaultInsets[4] = {144, 72, 144, 72};
  // Insets are in twips: 144 is a tenth of an inch at the sides, 72 half of that above and below.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(left.shape->insets[i], defaultInsets[i]) << i;
  // The group's shadow is its cells'.
  EXPECT_EQ(left.shape->shadow.type, 0);
  // The right cell is checked for the colour set on the group's own shape, 0x0201 in its
  // properties; the members set no shadow of their own.
  EXPECT_EQ(right.shape->shadow.colour, 0x00FF00u);
  EXPECT_EQ(record->shapes[1]->table, nullptr);

  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPpt, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  // The builder counts the table as one, so the four shapes of the record give 4.
  EXPECT_EQ(PresentationLoader::buildPageFrom(doc(), *record, page, &doc()->m_floatFrames, nullptr), 4);
  int tables = 0;
  // The list holds the plain shapes' frames too. Only table frames are looked at, and the count
  // after the loop makes sure there was one, since the checks inside would pass unnoticed if none
  // were found.
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFrameTable) continue;
    ++tables;
    ASSERT_NE(f->table(), nullptr);
    EXPECT_EQ(f->table()->getRowCount(), 1);
    EXPECT_EQ(f->table()->getRowAt(0)->getCellCount(), 2);
    // Its redraw extent: the cells' bounds and 240 twips around them.
    const KrRect& b = t.table->bounds;
    EXPECT_EQ(f->table()->m_outerRect, KrRect(b.left - 240, b.top - 240, b.right + 240, b.bottom + 240));
    // An empty box would also meet the margin check above, so the bounds are tested on their own.
    EXPECT_FALSE(b.isEmpty());
  }
  EXPECT_EQ(tables, 1);
}

namespace {
// The count is a global because the time check is installed as a plain function pointer, which has
// no room for a captured variable. It must be set to 0 before each measured load.
int g_tableTimeChecks = 0;
void CountTableTimeCheck() { ++g_tableTimeChecks; }
}  // namespace

// A table built past the page's 200th shape hands the engine its turn once;
// nearer the top of the page it does not. (The reader checks elsewhere too:
// the count is taken against the same page with a plain group.)
TEST_F(SlideEffectsTest, TablesDeepInACrowdedPageCheckTheTimeSlice) {
  auto shape = [](uint16_t type, uint32_t spid, uint32_t flags, std::initializer_list<uint32_t> anchor) {
    return box(kPptSpContainer, {fsp(type, spid, flags), rec(kPptChildAnchor, words(anchor)), fopt({})});
  };
  // The same one-entry table mark as in the table test: id 0x039F, value 1.
  Bytes tertiary;
  put16(&tertiary, 0x039F);
  put32(&tertiary, 1);
  // Here the group has two cells and no line. Both variants have the same members, so the mark is
  // the sole difference between the two pages.
  auto group = [&](bool table) {
    std::vector<Bytes> own = {fsp(0, 2000, 0x201), rec(kPptFspgr, words({0, 0, 575, 575})), anchor16(0, 0, 575, 575),
                              fopt({})};
    if (table) own.push_back(rec(kPptTertiaryFopt, tertiary, 1, 3));
    return box(kPptSpgrContainer, {box(kPptSpContainer, own), shape(1, 2001, 0xA02, {0, 0, 287, 575}),
                                   shape(1, 2002, 0xA02, {287, 0, 575, 575})});
  };
  // The cases stand on both sides of the 200 mark: 190 shapes ahead of the table give no check,
  // 205 give one. 400 still gives one, so the extra check comes once for the table and does not
  // grow with the shapes before it.
  struct Case {
    int before;  // plain shapes ahead of the table on the page
    int checks;
  } cases[] = {{0, 0}, {150, 0}, {190, 0}, {205, 1}, {400, 1}};
  // The hook is shared by the whole process, so the one found here is kept and put back after the
  // last case.
  const KrContainerTimeCheckFn saved = KrGetContainerTimeCheck();
  KrSetContainerTimeCheck(&CountTableTimeCheck);
  for (const Case& c : cases) {
    // Index 0 counts the page with the plain group, index 1 the page with the table. Taking the
    // difference removes the checks that reading the shapes makes by itself.
    int counted[2] = {0, 0};
    for (bool table : {false, true}) {
      std::vector<Bytes> shapes;
      // Filler ids start at 3000, clear of the group's 2000 to 2002, so no two shapes on the page
      // share an id.
      for (int i = 0; i < c.before; ++i)
        shapes.push_back(shape(1, 3000 + static_cast<uint32_t>(i), 0xA00, {0, 0, 10, 10}));
      shapes.push_back(group(table));
      Deck deck;
      deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0), drawing(shapes)}));
      PptImporter importer;
      ASSERT_EQ(deck.open(&importer), 1) << c.before;
      // Reset after `open`, so that what opening the file does is not counted, just the slide's
      // load.
      g_tableTimeChecks = 0;
      int32_t master = -1;
      auto record = importer.loadSlide(1, &master);
      ASSERT_NE(record, nullptr) << c.before;
      ASSERT_FALSE(record->shapes.empty()) << c.before;
      // The group is the last thing on the page, so the last shape is the table in one pass and
      // the group's second cell in the other. This proves that the two pages really differ before
      // their counts are compared.
      EXPECT_EQ(record->shapes.back()->table != nullptr, table) << c.before;
      counted[table ? 1 : 0] = g_tableTimeChecks;
    }
    EXPECT_EQ(counted[1] - counted[0], c.checks) << c.before;
  }
  KrSetContainerTimeCheck(saved);
}

// Follows comments from the package to the page: first the record's list, then the memos and
// markers the builder makes from it, and last a comments part with no entries.
TEST_F(SlideEffectsTest, CommentsComeFromTheSlidesCommentsPartAndMarkThePage) {
  PptxTestDeck deck(shapeWith(""));
  // This replaces the slide's whole relationship part, so the layout must be listed again beside
  // the comments. The part is called comment7 for slide 1, so it can be found through the
  // relationship but not by matching numbers.
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
      PptxTestDeck::rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                          {"rId2", "comments", "../comments/comment7.xml"}});
  // The second comment has no text of its own: it keeps the first's.
  deck.parts["ppt/comments/comment7.xml"] =
      std::string("<p:cmLst") + PptxTestDeck::kNs +
      "><p:cm authorId='0' idx='1'><p:pos x='3472' y='1558'/><p:text>first note</p:text></p:cm>"
      "<p:cm authorId='0' idx='2'><p:pos x='10' y='20'/></p:cm></p:cmLst>";
  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open(deck.write("comments.pptx").c_str()), 1);
  std::string layout, master;
  auto record = m_reader->loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->comments.size(), 2u);
  EXPECT_EQ(record->comments[0].text, u"first note");
  EXPECT_EQ(record->comments[0].index, 1);
  EXPECT_EQ(record->comments[0].x, 3472);
  EXPECT_EQ(record->comments[0].y, 1558);
  EXPECT_EQ(record->comments[1].text, u"first note");
  EXPECT_EQ(record->comments[1].index, 2);
  // Just the text is carried over from the comment before; the index and position are the second
  // comment's own.
  EXPECT_EQ(record->comments[1].x, 10);

  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  // The memo count is taken before building, so the check depends on what this page adds and not
  // on what the new document starts with.
  const int32_t before = doc()->m_memos.getCount();
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  EXPECT_EQ(doc()->m_memos.getCount(), before + 2);
  // The page keeps its own marker count beside the document's memo list, and both must move
  // together.
  EXPECT_EQ(page->m_nMemoMarkerCount, 2);

  // An empty list keeps no comments.
  deck.parts["ppt/comments/comment7.xml"] = std::string("<p:cmLst") + PptxTestDeck::kNs + "/>";
  // A fresh reader opens the changed deck under another file name, so nothing read from the first
  // file can answer for the second.
  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open(deck.write("comments2.pptx").c_str()), 1);
  record = m_reader->loadSlide(1, &layout, &master);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->comments.empty());
}

namespace {

// Joins the runs of the notes shapes with nothing between them. A phrase split over several runs
// can therefore be found, but the ends of paragraphs and shapes leave no trace in the result. A
// record without notes gives an empty string.
std::u16string notesText(const SlidePageRecord& record) {
  std::u16string out;
  for (const auto& n : record.notes) {
    for (const SlideParagraph& p : n->paragraphs) {
      for (const SlideTextRun& r : p.runs) out += r.text;
    }
  }
  return out;
}

}  // namespace

TEST_F(SlideEffectsTest, NotesPagesOfBothFormatsGiveTheSlideTheirBodyText) {
  // The same deck saved in both formats: slide 1's notes.
  const std::u16string expected = u"I am the notes of the first slide";
  PptImporter ppt;
  ASSERT_EQ(ppt.open((KrCorpusDir() + "/ppt/SampleShow.ppt").c_str()), 1);
  int32_t master = -1;
  auto binary = ppt.loadSlide(1, &master);
  ASSERT_NE(binary, nullptr);
  // The phrase is searched for rather than compared, as the notes page may carry other text around
  // it.
  EXPECT_NE(notesText(*binary).find(expected), std::u16string::npos);

  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open((KrCorpusDir() + "/pptx/SampleShow.pptx").c_str()), 1);
  std::string layout, masterKey;
  auto package = m_reader->loadSlide(1, &layout, &masterKey);
  ASSERT_NE(package, nullptr);
  EXPECT_NE(notesText(*package).find(expected), std::u16string::npos);
  ASSERT_FALSE(package->notes.empty());
  EXPECT_GT(package->notes[0]->rect.right, package->notes[0]->rect.left);  // placed by the notes master

  // The page gets a hidden notes frame in its second ring.
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  // The builder's result is not looked at, because this test is about the notes frame, which is
  // fetched from the page and not from the floating list.
  PresentationLoader::buildPage(doc(), *package, page, &doc()->m_floatFrames, nullptr);
  KwpFrame* notes = page->getNotesFrame();
  ASSERT_NE(notes, nullptr);
  EXPECT_NE(notes->m_nFlags2 & 0x08, 0);
  ASSERT_NE(notes->linkedText(), nullptr);
  // A first line must exist: the notes text has been put into the frame, not just a frame made for
  // it.
  EXPECT_NE(notes->linkedText()->first(), nullptr);
}

TEST_F(SlideEffectsTest, CustomGeometryPathsBecomeCustomOutlines) {
  // The outer shape is twice as wide as high, while the paths bring their own w and h. Path points
  // are therefore checked in path units and not in EMU. The guide list is left empty on purpose,
  // which the last case relies on.
  auto custom = [](const std::string& paths) {
    return "<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
           "<a:off x='0' y='0'/><a:ext cx='914400' cy='457200'/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/>"
           "<a:pathLst>" + paths + "</a:pathLst></a:custGeom></p:spPr></p:sp>";
  };
  struct Case {
    const char* name;
    std::string paths;
    // False means that the outline was refused: x1 is not defined in the guide list. The built-in
    // names r and b in the first case are accepted without a definition.
    bool custom;
    // Points are counted by segment: a move or line adds one, a curve three. The half turn arc
    // becomes two quarter curves, so the second case has 1 + 3 + 6 = 10.
    size_t vertices;
    // Runs of the same segment share one command: the two lines of the first case give a single
    // kSegLineTo, and the drawn curve with the two from the arc a single kSegCurveTo. A path with
    // fill 'none' puts kSegNoFill ahead of its move, and kSegEnd closes the list.
    std::vector<uint16_t> commands;
  } cases[] = {
      {"lines", "<a:path w='100' h='50'><a:moveTo><a:pt x='0' y='0'/></a:moveTo><a:lnTo><a:pt x='100' y='0'/>"
                "</a:lnTo><a:lnTo><a:pt x='r' y='b'/></a:lnTo><a:close/></a:path>",
       true, 3, {kSegMoveTo, kSegLineTo, kSegClose, kSegEnd}},
      {"curve and arc", "<a:path w='100' h='100' fill='none'><a:moveTo><a:pt x='0' y='50'/></a:moveTo>"
                        "<a:cubicBezTo><a:pt x='0' y='0'/><a:pt x='50' y='0'/><a:pt x='50' y='50'/></a:cubicBezTo>"
                        "<a:arcTo wR='25' hR='25' stAng='0' swAng='10800000'/></a:path>",
       true, 1 + 3 + 6, {kSegNoFill, kSegMoveTo, kSegCurveTo, kSegEnd}},
      {"guide names", "<a:path w='100' h='100'><a:moveTo><a:pt x='x1' y='0'/></a:moveTo></a:path>", false, 0, {}},
  };
  for (const Case& c : cases) {
    auto record = load(custom(c.paths), "custom.pptx");
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_EQ(record->shapes.size(), 1u) << c.name;
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.customGeometry, c.custom) << c.name;
    // A refused path still leaves the shape on the slide, as the size check above shows, but it
    // has no outline to compare.
    if (!c.custom) continue;
    EXPECT_EQ(s.vertices.size(), c.vertices) << c.name;
    std::vector<uint16_t> commands;
    for (const GeometrySegment& g : s.segments) commands.push_back(g.command);
    EXPECT_EQ(commands, c.commands) << c.name;
    // The geometry box takes the path's w, which is 100 in both accepted cases, not the shape's
    // width in EMU.
    EXPECT_EQ(s.geometryRect[2], 100) << c.name;
  }
  // The arc of the second case ends half a turn on: at (0, 50) from the
  // curve's end (50, 50) about (25, 50).
  auto record = load(custom(cases[1].paths), "custom2.pptx");
  ASSERT_NE(record, nullptr);
  const GeometryVertex& last = record->shapes[0]->vertices.back();
  EXPECT_EQ(static_cast<int32_t>(last.x.value), 0);
  EXPECT_EQ(static_cast<int32_t>(last.y.value), 50);
}

// The field's stored text is a placeholder that the reader must replace with a number. On slide 1
// that number equals the first slide number, or 1 when the attribute is missing. The value 'x12'
// gives 12, so characters before the digits are passed over.
TEST_F(SlideEffectsTest, SlideNumberFieldsCountFromTheFirstSlideNumber) {
  struct Case {
    const char* attribute;
    const char* expected;
  } cases[] = {{"", "1"}, {" firstSlideNum='5'", "5"}, {" firstSlideNum='x12'", "12"}};
  for (const Case& c : cases) {
    PptxTestDeck deck(
        "<p:sp><p:nvSpPr><p:cNvPr id='3' name='n'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x='0' y='0'/><a:ext cx='914400' cy='457200'/></a:xfrm></p:spPr><p:txBody><a:bodyPr/><a:p>"
        "<a:fld id='{1}' type='slidenum'><a:t>&lt;#&gt;</a:t></a:fld></a:p></p:txBody></p:sp>");
    std::string& presentation = deck.parts["ppt/presentation.xml"];
    // The search string starts with the closing bracket of the root tag, so the attribute goes in
    // just before it, inside the tag. This depends on the master list being the first child in the
    // test deck; if it is not found, the insert throws.
    presentation.insert(presentation.find("><p:sldMasterIdLst>"), c.attribute);
    m_reader = std::make_unique<PptxLoader>();
    ASSERT_EQ(m_reader->open(deck.write("number.pptx").c_str()), 1) << c.attribute;
    std::string layout, master;
    auto record = m_reader->loadSlide(1, &layout, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_FALSE(record->shapes[0]->paragraphs.empty());
    ASSERT_FALSE(record->shapes[0]->paragraphs[0].runs.empty());
    std::string text;
    // Narrowing to char is enough here because the text is plain digits.
    for (char16_t u : record->shapes[0]->paragraphs[0].runs[0].text) text += static_cast<char>(u);
    EXPECT_EQ(text, c.expected) << c.attribute;
  }
}

// Glyphs that are squares, one per unit, so that a text effect draws
// without a font.
class SquareGlyphs : public TextMeasurer {
 protected:
  // Returning true for every run tells the caller that this measurer supplies the outlines,
  // whatever font the run names.
  bool beginGlyphs(const ShapeTextRunRecord&) override { return true; }
  // The advance and the line height both equal the side of the square, so neighbouring units touch
  // and the text forms a nearly solid block. The tests that count coloured pixels rely on that
  // coverage.
  int32_t glyphAdvance(uint16_t) override { return 640; }
  int32_t lineHeight() override { return 640; }
  // Outlines are appended to two lists shared by the whole text: the points, and the number of
  // points in each contour. An override must keep the two in step.
  bool glyphOutline(uint16_t, int32_t x, int32_t y, KrHeapVector<TextOutlinePoint>* points,
                    KrHeapVector<uint32_t>* counts) override {
    for (TextOutlinePoint p : {TextOutlinePoint{x, y}, TextOutlinePoint{x + 640, y},
                               TextOutlinePoint{x + 640, y + 640}, TextOutlinePoint{x, y + 640}}) {
      points->push_back(p);
    }
    // The number must match the points just pushed, or later contours would begin at the wrong
    // point.
    counts->push_back(4);
    return true;
  }
};

namespace {

// A binary slide of one text-path shape (type 136, 200 by 100) with the
// properties `props` (their count given) read by the importer.
std::unique_ptr<SlidePageRecord> WordArtSlide(const Bytes& props, int32_t count) {
  // The properties arrive as raw bytes because text and font names are stored behind the fixed
  // entries, which a list of id and value pairs can't express. `count` is the number of six-byte
  // entries alone; the importer needs it to know where that trailing data starts. The importer is
  // local, so the record is used after it is gone.
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                        drawing({box(kPptSpContainer, {fsp(136, 1025, 0xA00), anchor16(0, 0, 200, 100),
                                                                       rec(kPptFopt, props, count, 3)})})}));
  PptImporter importer;
  return deck.firstSlide(&importer);
}

// The 80 x 60 picture of a shape drawn with square glyphs at 96 dpi (the
// shape's box 1200 by 900 twips), or an empty one.
void DrawWithSquareGlyphs(KrShape* shape, KrDib* image) {
  // A failure here leaves the picture without pixels, and the callers catch it by asserting on
  // `bits()` before they read.
  if (image->create(80, 60, 16) != 1) return;
  image->fill(0xFFFFFF, 255);
  KrPainter painter;
  if (!painter.begin(image)) return;
  // The factory is installed for the whole process, so it is set just around the drawing and
  // removed straight after. Otherwise later text would be measured with squares too.
  KrInstallTextMeasurerFactory([]() -> TextMeasurer* { return new (std::nothrow) SquareGlyphs(); });
  const ShapeDrawView view{96, 96, 10000, 1};
  // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 1200 by 900 twips fill the 80 by 60 picture
  // exactly.
  shape->draw(&view, &painter, KrRect(0, 0, 1200, 900), 0, 0, 0);
  KrInstallTextMeasurerFactory(nullptr);
}

}  // namespace

// Follows one WordArt through its whole path: property bytes, slide record, frame with a text
// path, and pixels. Each stage is checked before the next, so the first failure names the stage
// that broke.
TEST_F(SlideEffectsTest, BinaryWordArtShowsItsTextInItsFaceAndSize) {
  // A text-path shape (type 136) with "Hi" on two lines, 40 pt Impact, bold,
  // filled red.
  Bytes props;
  auto prop = [&](uint16_t id, uint32_t value) {
    put16(&props, id);
    put32(&props, value);
  };
  const Bytes text = utf16(u"Hi\nyou");
  const Bytes face = utf16(u"Impact");
  // The high bit of the id (0x8000) marks a property whose value is a byte length, with the data
  // behind the entries. The length counts the two zero bytes at the end: six UTF-16 units are 12
  // bytes, and the value is 14.
  prop(0x80C0, static_cast<uint32_t>(text.size() + 2));
  // The size is in points as 16.16, so 40 points are 40 << 16.
  prop(0x00C3, 40u << 16);
  prop(0x80C5, static_cast<uint32_t>(face.size() + 2));
  // Bit 0x20 is bold, and the same bit in the high half says that the value is set.
  prop(0x00FF, 0x00200020);
  prop(0x0181, 0x0000FF);
  // The trailing data must follow in the order of its entries, text first and then face, because
  // nothing but the lengths tells where one ends and the next begins.
  append(&props, text);
  append(&props, Bytes{0, 0});
  append(&props, face);
  append(&props, Bytes{0, 0});
  auto record = WordArtSlide(props, 5);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  ASSERT_EQ(s.paragraphs.size(), 2u);
  ASSERT_EQ(s.paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(s.paragraphs[0].runs[0].text, u"Hi");
  EXPECT_EQ(s.paragraphs[1].runs[0].text, u"you");
  // The record counts in hundredths of a point, so 40 points are 4000. The text path further down
  // goes back to whole points.
  EXPECT_EQ(s.paragraphs[0].runs[0].size, 4000);
  EXPECT_EQ(s.paragraphs[0].runs[0].latinFont, "Impact");
  EXPECT_TRUE(s.paragraphs[0].runs[0].bold);
  EXPECT_EQ(s.paragraphs[0].runs[0].colour, 0x0000FFu);
  EXPECT_EQ(s.paragraphs[0].align, 2);
  // The fill colour has moved to the run, so the shape itself has no fill or line. Otherwise a red
  // box would stand behind the red letters.
  EXPECT_EQ(s.fill.kind, 0);
  EXPECT_FALSE(s.line.visible);
  // On the page the text becomes the shape's text path, filled in its
  // colour; the frame itself holds no text lines.
  KwpFrame* f = builtFrame(*record);
  ASSERT_NE(f, nullptr);
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->isTextEffect());
  ASSERT_NE(shape->m_pTextPath, nullptr);
  const KrString& t = shape->m_pTextPath->m_strText;
  std::u16string got;
  // The two paragraphs are joined again with a line break between them on the way into the text
  // path.
  for (uint32_t i = 0; i < t.length(); ++i) got.push_back(static_cast<char16_t>(t.at(static_cast<int32_t>(i)).ucs));
  EXPECT_EQ(got, u"Hi\nyou");
  EXPECT_EQ(shape->m_pTextPath->m_nSize, 40);
  EXPECT_EQ(shape->m_pTextPath->m_bBold, 1);
  EXPECT_EQ(shape->m_fill.m_nType, kFillSolid);
  EXPECT_EQ(shape->m_fill.m_crColor & 0xFFFFFF, 0x0000FFu);
  KwpLinkedText* lines = f->linkedText();
  // If the text were also laid out as ordinary lines, it would be drawn twice. The bound of 100
  // keeps the scan of a line finite.
  for (KwpLine* line = lines != nullptr ? lines->first() : nullptr; line != nullptr; line = line->m_pNext) {
    for (int32_t i = 0; line->getAt(i) != nullptr && i < 100; ++i) EXPECT_NE(line->getAt(i)->code, u'H');
  }
  // Drawn, the shape goes the text-effect way: square glyphs in red.
  KrDib image;
  DrawWithSquareGlyphs(shape, &image);
  ASSERT_NE(image.bits(), nullptr);
  // The row length is taken from the picture's size rather than as 80 x 2 bytes, since rows may be
  // padded.
  const int32_t stride = image.imageSize() / 60;
  int32_t red = 0;
  for (int32_t y = 0; y < 60; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
    // In a 16-bit pixel with 5, 6 and 5 bits, 0xF800 is full red with no green or blue, so blended
    // edge pixels are not counted.
    for (int32_t x = 0; x < 80; ++x) red += row[x] == 0xF800 ? 1 : 0;
  }
  // A quarter of the 4800 pixels is well above what stray edges could give, yet leaves room for
  // how the text is fitted into the box.
  EXPECT_GT(red, 80 * 60 / 4);
}

TEST_F(SlideEffectsTest, BinaryWordArtKeepsItsGradientFill) {
  // A text-path shape filled with a shade from red to blue: its glyphs take
  // the gradient, where the fill was made the fore colour alone.
  Bytes props;
  auto prop = [&](uint16_t id, uint32_t value) {
    put16(&props, id);
    put32(&props, value);
  };
  const Bytes text = utf16(u"Hi");
  prop(0x80C0, static_cast<uint32_t>(text.size() + 2));
  prop(0x00C3, 40u << 16);
  prop(0x00FF, 0x00200020);
  // Fill type 7 is a shade between the fore colour 0x0181 (red) and the back colour 0x0183 (blue),
  // both stored as 0x00BBGGRR. 0x01BF with bit 0x10 says that the shape is filled.
  prop(0x0180, 7);
  prop(0x0181, 0x0000FF);
  prop(0x0183, 0xFF0000);
  prop(0x01BF, 0x00100010);
  append(&props, text);
  append(&props, Bytes{0, 0});
  // Seven entries precede the text; a changed number of `prop` calls needs the same change here.
  auto record = WordArtSlide(props, 7);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  // In the solid case the record's fill is dropped in favour of the run colour. A shade can't be
  // held in one run colour, so it has to stay on the shape.
  EXPECT_EQ(record->shapes[0]->fill.kind, 3);  // the shade stays for the glyphs
  KwpFrame* f = builtFrame(*record);
  ASSERT_NE(f, nullptr);
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->m_pTextPath, nullptr);
  EXPECT_EQ(shape->m_fill.m_nType, kFillGradient);
  KrDib image;
  DrawWithSquareGlyphs(shape, &image);
  ASSERT_NE(image.bits(), nullptr);
  const int32_t stride = image.imageSize() / 60;
  int32_t reddish = 0, bluish = 0;
  for (int32_t y = 0; y < 60; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
    for (int32_t x = 0; x < 80; ++x) {
      // Unpacks a 5-6-5 pixel: red and blue run from 0 to 31, green from 0 to 63. White has green
      // 63 and falls out at the next line.
      const int32_t r = row[x] >> 11, g = (row[x] >> 5) & 63, b = row[x] & 31;
      if (g > 40) continue;  // the white page
      // The margin of 8 leaves out the middle of the shade, where red and blue are nearly equal.
      // Both counts above zero therefore mean that both ends of the shade were drawn.
      reddish += r > b + 8 ? 1 : 0;
      bluish += b > r + 8 ? 1 : 0;
    }
  }
  EXPECT_GT(reddish, 0);
  EXPECT_GT(bluish, 0);
}

// Reads real files instead of built decks. The totals matter because the checks on each comment
// pass without a word when a slide has none.
TEST_F(SlideEffectsTest, CorpusCommentsOfBothFormats) {
  PptImporter ppt;
  ASSERT_EQ(ppt.open((KrCorpusDir() + "/ppt/WithComments.ppt").c_str()), 1);
  size_t binary = 0;
  // The upper bound is included because slides are numbered from 1.
  for (int32_t n = 1; n <= ppt.slideCount(); ++n) {
    int32_t master = -1;
    auto record = ppt.loadSlide(n, &master);
    ASSERT_NE(record, nullptr);
    for (const SlideComment& c : record->comments) {
      EXPECT_FALSE(c.text.empty());
    }
    binary += record->comments.size();
  }
  EXPECT_GT(binary, 0u);

  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open((KrCorpusDir() + "/pptx/45545_Comment.pptx").c_str()), 1);
  size_t package = 0;
  for (int32_t n = 1; n <= m_reader->slideCount(); ++n) {
    // The keys are declared inside the loop, so each slide starts with empty ones rather than
    // those of the slide before.
    std::string layout, master;
    auto record = m_reader->loadSlide(n, &layout, &master);
    ASSERT_NE(record, nullptr);
    for (const SlideComment& c : record->comments) EXPECT_FALSE(c.text.empty());
    package += record->comments.size();
  }
  EXPECT_GT(package, 0u);
}

// The index counts the theme's effect styles from 1, with 0 for none. Index 1 picks an empty list,
// 3 the outer shadow, and 9 lies past the end of three styles and gives nothing. A list on the
// shape itself wins over the style.
TEST_F(SlideEffectsTest, StyleEffectReferencesTakeTheThemesOuterShadow) {
  struct Case {
    int idx;
    bool own;  // the shape has an effect list of its own
    bool outer;
  } cases[] = {{0, false, false}, {1, false, false}, {3, false, true}, {3, true, false}, {9, false, false}};
  for (const Case& c : cases) {
    // The shape's own list is empty on purpose: its mere presence is enough to keep the theme's
    // shadow away.
    const std::string own = c.own ? "<a:effectLst/>" : "";
    PptxTestDeck deck("<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                      "<a:off x='0' y='0'/><a:ext cx='914400' cy='457200'/></a:xfrm>" + own +
                      "</p:spPr><p:style><a:lnRef idx='0'><a:schemeClr val='accent1'/></a:lnRef>"
                      "<a:fillRef idx='0'><a:schemeClr val='accent1'/></a:fillRef><a:effectRef idx='" +
                      std::to_string(c.idx) +
                      "'><a:schemeClr val='accent1'/></a:effectRef><a:fontRef idx='minor'/></p:style></p:sp>");
    std::string& theme = deck.parts["ppt/theme/theme1.xml"];
    // The second style is a glow that no case asks for. Index 1 read as counting from 0 would land
    // on it, and the check that there is no glow would fail.
    theme.insert(theme.find("</a:themeElements>"),
                 "<a:fmtScheme name='f'><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
                 "<a:effectStyle><a:effectLst><a:glow rad='1'><a:srgbClr val='FF0000'/></a:glow></a:effectLst>"
                 "</a:effectStyle><a:effectStyle><a:effectLst><a:outerShdw blurRad='40000' dist='23000' "
                 "dir='5400000'><a:schemeClr val='phClr'><a:alpha val='35000'/></a:schemeClr></a:outerShdw>"
                 "</a:effectLst></a:effectStyle></a:effectStyleLst></a:fmtScheme>");
    m_reader = std::make_unique<PptxLoader>();
    ASSERT_EQ(m_reader->open(deck.write("effectref.pptx").c_str()), 1);
    std::string layout, master;
    auto record = m_reader->loadSlide(1, &layout, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.effects.hasOuter, c.outer) << c.idx << c.own;
    EXPECT_FALSE(s.effects.hasGlow) << c.idx;
    EXPECT_EQ(s.shadow.type, -1) << c.idx;  // no shadow properties from a style
    if (c.outer) {
      // The theme's shadow uses the placeholder colour, which takes the colour given in the effect
      // reference, here accent 1.
      EXPECT_EQ(s.effects.outer.color, 0xBD814Fu);
      EXPECT_EQ(s.effects.outer.distance, KrEmuToFineTwips(23000));
    }
  }
}

// A binary WordArt's fill opacity (property 386) is its glyphs': a half
// transparent blue WordArt draws light blue on the white page. It was drawn
// opaque, dark where it should be light. A binary shade keeps its opacity
// too.
TEST_F(SlideEffectsTest, BinaryWordArtAndShadesKeepTheirFillOpacity) {
  // The opacity becomes a byte alpha, rounded down: 0x8000 is half, 127.5 to 127, and 0x4000 a
  // quarter, 63.75 to 63. The third case is a shade, which carries its opacity on the fill in the
  // same way.
  struct Case {
    uint32_t fillType;
    uint32_t opacity;  // 16.16
    int32_t alpha;
  } cases[] = {{0, 0x8000, 127}, {0, 0x10000, 255}, {7, 0x4000, 63}};
  for (const Case& c : cases) {
    Bytes props;
    auto prop = [&](uint16_t id, uint32_t value) {
      put16(&props, id);
      put32(&props, value);
    };
    const Bytes text = utf16(u"Hi");
    prop(0x80C0, static_cast<uint32_t>(text.size() + 2));
    prop(0x00C3, 40u << 16);
    prop(0x00FF, 0x00200020);
    prop(0x0180, c.fillType);
    prop(0x0181, 0xFF0000);
    prop(0x0182, c.opacity);
    prop(0x0183, 0x0000FF);
    prop(0x01BF, 0x00100010);
    append(&props, text);
    append(&props, Bytes{0, 0});
    // The count covers the eight `prop` calls; both fill kinds write the same entries, with just
    // the values changing.
    auto record = WordArtSlide(props, 8);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    KwpFrame* f = builtFrame(*record);
    ASSERT_NE(f, nullptr);
    auto* shape = static_cast<KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->m_pTextPath, nullptr) << c.fillType;
    EXPECT_EQ(shape->m_fill.m_nType, c.fillType == 0 ? kFillSolid : kFillGradient);
    EXPECT_EQ(shape->m_fill.effectiveAlpha(), c.alpha) << c.fillType << " " << c.opacity;
    // Pixels are compared for the solid fill alone. A shade mixes colours along the shape, so one
    // threshold could not judge it.
    if (c.fillType != 0) continue;
    // Drawn: the glyphs blend with the white page.
    KrDib image;
    DrawWithSquareGlyphs(shape, &image);
    ASSERT_NE(image.bits(), nullptr);
    const int32_t stride = image.imageSize() / 60;
    int32_t dark = 0, light = 0;
    for (int32_t y = 0; y < 60; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(image.bits() + y * stride);
      for (int32_t x = 0; x < 80; ++x) {
        // Opaque blue has no red at all, while half transparent blue over white has about half of
        // the full 31. The threshold of 8 used below lies between the two.
        const int32_t r = row[x] >> 11, b = row[x] & 31;
        if (b < 20) continue;  // not glyph blue
        (r < 8 ? dark : light) += 1;
      }
    }
    if (c.alpha < 255) {
      EXPECT_GT(light, 80 * 60 / 4);
      EXPECT_EQ(dark, 0);
    } else {
      EXPECT_GT(dark, 80 * 60 / 4);
    }
  }
}

// Square glyphs smaller than their advance and line: blank gaps between
// units, across a line and from line to line.
class GappedGlyphs : public SquareGlyphs {
 protected:
  // The square is 400 units wide inside a cell of 640, with a margin of 120 on each side, so two
  // neighbours are 240 units apart. The advance and line height are inherited, so the layout
  // matches that of the full squares.
  bool glyphOutline(uint16_t, int32_t x, int32_t y, KrHeapVector<TextOutlinePoint>* points,
                    KrHeapVector<uint32_t>* counts) override {
    for (TextOutlinePoint p : {TextOutlinePoint{x + 120, y + 120}, TextOutlinePoint{x + 520, y + 120},
                               TextOutlinePoint{x + 520, y + 520}, TextOutlinePoint{x + 120, y + 520}}) {
      points->push_back(p);
    }
    counts->push_back(4);
    return true;
  }
};

// A binary WordArt whose text booleans set the kern, vertical and text bits
// together stacks its units one below the other; it was drawn across.
TEST_F(SlideEffectsTest, BinaryWordArtWithTheVerticalBitsStandsUpright) {
  // 0x7000 is 0x4000 (text), 0x2000 (vertical) and 0x1000 (kern), repeated in the high half as the
  // bits that say the value is set. 0x30003000 still has the vertical bit but lacks the text bit,
  // and it stays horizontal, so the vertical bit alone is not enough.
  struct Case {
    uint32_t booleans;
    uint8_t vertical;
  } cases[] = {{0x70007000, 1}, {0x30003000, 0}, {0x00000000, 0}};
  for (const Case& c : cases) {
    Bytes props;
    auto prop = [&](uint16_t id, uint32_t value) {
      put16(&props, id);
      put32(&props, value);
    };
    const Bytes text = utf16(u"Hi");
    prop(0x80C0, static_cast<uint32_t>(text.size() + 2));
    prop(0x00C3, 40u << 16);
    prop(0x00FF, c.booleans);
    prop(0x0181, 0xFF0000);
    prop(0x01BF, 0x00100010);
    append(&props, text);
    append(&props, Bytes{0, 0});
    auto record = WordArtSlide(props, 5);
    ASSERT_NE(record, nullptr);
    KwpFrame* f = builtFrame(*record);
    ASSERT_NE(f, nullptr);
    auto* shape = static_cast<KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr);
    // The text path is made in each case, even with no boolean set, so the bits decide the
    // direction and not whether there is text.
    ASSERT_NE(shape->m_pTextPath, nullptr);
    EXPECT_EQ(shape->m_pTextPath->m_bVertical, c.vertical) << std::hex << c.booleans;
    // Drawn into a square box: two units stacked leave a blank row between
    // them, two side by side a blank column.
    KrDib image;
    // The picture is 60 pixels square, and 900 twips at 15 to the pixel fill it, so neither
    // direction is favoured by the shape of the box.
    if (image.create(60, 60, 16) != 1) continue;
    image.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&image));
    KrInstallTextMeasurerFactory([]() -> TextMeasurer* { return new (std::nothrow) GappedGlyphs(); });
    const ShapeDrawView view{96, 96, 10000, 1};
    shape->draw(&view, &painter, KrRect(0, 0, 900, 900), 0, 0, 0);
    KrInstallTextMeasurerFactory(nullptr);
    const int32_t stride = image.imageSize() / 60;
    auto ink = [&](int32_t x, int32_t y) {
      // Whatever is not pure white counts as ink, blended edges included, so a blank row or column
      // has to be truly untouched.
      return reinterpret_cast<const uint16_t*>(image.bits() + y * stride)[x] != 0xFFFF;
    };
    bool blankRow = false, blankColumn = false;
    // The search keeps to the middle third, where the gap between two units falls. The margins
    // near the picture's edges would be blank in either direction and prove nothing.
    for (int32_t k = 20; k < 40; ++k) {
      bool row = true, column = true;
      for (int32_t i = 5; i < 55; ++i) {
        row = row && !ink(i, k);
        column = column && !ink(k, i);
      }
      blankRow = blankRow || row;
      blankColumn = blankColumn || column;
    }
    // Checked both ways: the gap must appear in one direction and be missing in the other, so a
    // picture with nothing drawn fails.
    EXPECT_EQ(blankRow, c.vertical != 0) << std::hex << c.booleans;
    EXPECT_EQ(blankColumn, c.vertical == 0) << std::hex << c.booleans;
  }
}
