// What slide shapes and presentations carry beyond their outlines: 3-D
// bodies and views from both readers (and the shape format the page builder
// gives them), effect graphs, media links, write protection, the timings
// switch and pen drawings.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <string>

#include "common/context/KrEngineContext.h"
#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "equation/OmmlMarkup.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpPenStroke.h"
#include "kwp/layout/OleObjectRecord.h"
#include "ppt/PptLoadEntry.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/model/SlideMediaObject.h"
#include "ppt/pptx/PptxLoader.h"
#include "platform/KrSystemFontList.h"
#include "tests/KrCorpusFiles.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"
#include "xml_parser/OoxmlPackage.h"

using namespace ppt_test;

namespace {

// Builds one slide item as raw XML: non-visual properties first, then a transform of 914400 by
// 914400 EMU (one inch square), a rectangle preset and finally the caller's spPr. That text
// therefore sits inside the p:spPr element, after the geometry. The nvPr text is used just for
// kind "pic"; with another kind it is dropped. Nothing is escaped, so an apostrophe in the name
// would end its attribute early.
std::string shapeWithProperties(const std::string& spPr, const char* name = "s", const char* kind = "sp",
                                const std::string& nvPr = "") {
  // Copied to a std::string so that the comparison with "pic" below compares characters and not
  // pointers.
  const std::string k = kind;
  const std::string nv = k == "pic" ? "<p:nvPicPr><p:cNvPr id='3' name='" + std::string(name) +
                                          "'/><p:cNvPicPr/><p:nvPr>" + nvPr + "</p:nvPr></p:nvPicPr>"
                                    : "<p:nvSpPr><p:cNvPr id='3' name='" + std::string(name) +
                                          "'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>";
  return "<p:" + k + ">" + nv + "<p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>" +
         "<a:prstGeom prst='rect'/>" + spPr + "</p:spPr></p:" + k + ">";
}

// Relationships written whole (types and target modes as given).
std::string rawRels(const std::string& body) {
  // The body has to name each relationship the part needs, because the result is a complete
  // relationships part with nothing added. A test that uses it for a slide must therefore repeat
  // the layout link beside its own entries.
  return "<?xml version='1.0'?><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
         body + "</Relationships>";
}

// Fixture shared by the tests below. A record comes from one of the two readers, load() for a pptx
// deck and loadBinary() for a binary one, and buildOnly() then turns that record into a frame of
// the document from the base class. The readers are members and not locals, so they are still
// alive while a test inspects the record or asks the reader itself, as the pen drawing test does.
class SlideObjectsTest : public KwpDocTestBase {
 protected:
  // Writes the deck to a file, opens it and returns the record of slide 1 (slides count from 1).
  // The result is null when the file does not open, so callers assert on it before touching the
  // shapes. The deck is taken by non-const reference, which means a test that edits parts first
  // must hold it in a named variable.
  std::unique_ptr<SlidePageRecord> load(PptxTestDeck& deck, const char* name) {
    // A new loader for each call, so nothing read from an earlier deck can leak into this one. The
    // previous loader is destroyed here, and m_reader afterwards describes the latest deck.
    m_reader = std::make_unique<PptxLoader>();
    if (m_reader->open(deck.write(name).c_str()) != 1) return nullptr;
    std::string layout, master;
    return m_reader->loadSlide(1, &layout, &master);
  }
  // Shortcut for tests that supply nothing but the contents of the shape tree: it wraps the text
  // in a default deck and forwards to the overload above. The deck itself is gone when this
  // returns, while the loader stays in m_reader.
  std::unique_ptr<SlidePageRecord> load(const std::string& tree, const char* name) {
    PptxTestDeck deck(tree);
    return load(deck, name);
  }
  // The shape format of the frame the page builder makes of a record's
  // only shape.
  KrShapeFormat* buildOnly(const SlidePageRecord& record) {
    // The document is cleared and made anew on each call, so the last floating frame can come from
    // no other record than this one. It also means that a format returned by an earlier call
    // belongs to a cleared document; fetch the pointer again after each build.
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPpt, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    if (page == nullptr) return nullptr;
    // The builder's result has to be exactly 1. A record that yields no frame gives 0 and ends
    // here as null, which keeps a failed build from being mistaken for a frame without a format.
    if (PresentationLoader::buildPageFrom(doc(), record, page, &doc()->m_floatFrames, nullptr) != 1) return nullptr;
    KwpFrame* f = doc()->m_floatFrames.last();
    return f != nullptr ? f->shapeFormat() : nullptr;
  }
  // Makes a binary deck of one slide holding one shape, whose property table is exactly the given
  // list of number and value pairs, and reads that slide back. Tests can so state a raw property
  // and look at the field it ends in. Null means that the deck did not open or the slide did not
  // load.
  std::unique_ptr<SlidePageRecord> loadBinary(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
    Deck deck;
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                          drawing({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                                         fopt(props)})})}));
    m_importer = std::make_unique<PptImporter>();
    if (deck.open(m_importer.get()) != 1) return nullptr;
    int32_t master = -1;
    return m_importer->loadSlide(1, &master);
  }
  // The readers are dropped before the base class takes its document down. Left to the fixture's
  // destructor, they would go after TearDown and outlive it.
  void TearDown() override {
    m_reader.reset();
    m_importer.reset();
    KwpDocTestBase::TearDown();
  }
  std::unique_ptr<PptxLoader> m_reader;
  std::unique_ptr<PptImporter> m_importer;
};

}  // namespace

// Feeds raw property values and checks how each is scaled. -30 * 65536 wraps to an unsigned value
// and must come back as -30, so the number is read as signed with 16 fraction bits. For the other
// turn, (20 << 16) | 0x8000 is 20.5 and only 20 is kept. The ambient light keeps its fraction,
// 0x8000 / 65536 = 0.5, whereas the same 0x8000 given as an origin stays 32768.
TEST_F(SlideObjectsTest, BinaryThreeDPropertiesFillTheBodyViewAndPerspective) {
  // 3-D object booleans on with their use bit, a back depth of 10 pt, a
  // specular amount of 2.5 (whole part kept), metal; a style group with a
  // turn of -30 and 20.5 degrees, half ambient light and a raw origin; a
  // perspective group with a raw scale.
  auto record = loadBinary({{576, 2},
                            {579, 0x8000},
                            {585, 512},
                            {639, 0x00010001},
                            {640, 0x00028000},
                            {645, 127000},
                            {647, 0x0000FF},
                            {701, 1},
                            {703, 0x00080008},
                            {704, static_cast<uint32_t>(-30 * 65536)},
                            {705, (20u << 16) | 0x8000u},
                            {715, static_cast<uint32_t>(-500000)},
                            {718, 0x8000},
                            {721, 30},
                            {722, 0x8000},
                            {765, 0},
                            {767, 0x00040000}});
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  ASSERT_NE(s.extrusion, nullptr);
  // The flag word is stored as it was read, with the use bit in its high half still beside the
  // value bit in its low half.
  EXPECT_EQ(s.extrusion->m_nFlags, 0x00080008u);
  // 10 points of 12700 EMU each make 127000; the depth stays in EMU without conversion.
  EXPECT_EQ(s.extrusion->m_nBackDepth, 127000);
  // 0x00028000 / 65536 is 2.5, and the fraction is cut off rather than rounded, which would have
  // given 3.
  EXPECT_EQ(s.extrusion->m_dSpecularity, 2.0);
  EXPECT_EQ(s.extrusion->m_dDiffusity, 1.0);  // absent: the default
  EXPECT_EQ(s.extrusion->m_nColor, 0x0000FF);
  EXPECT_EQ(s.extrusion->m_bMetal, 1);
  EXPECT_EQ(s.extrusion->m_nShininess, 5);
  ASSERT_NE(s.extrusionView, nullptr);
  EXPECT_EQ(s.extrusionView->m_nStyleFlags, 0x00040000u);
  EXPECT_EQ(s.extrusionView->m_dRotationY, -30.0);
  EXPECT_EQ(s.extrusionView->m_dRotationX, 20.0);
  // The offset was cast to unsigned to fit the property table, so this also proves that the reader
  // turns it back into a negative number.
  EXPECT_EQ(s.extrusionView->m_nViewpointX, -500000);
  EXPECT_EQ(s.extrusionView->m_dOriginX, 32768.0);
  EXPECT_EQ(s.extrusionView->m_dOriginY, -0.5);  // absent: the default
  EXPECT_EQ(s.extrusionView->m_nSkewAmount, 30);
  EXPECT_EQ(s.extrusionView->m_dAmbient, 0.5);
  EXPECT_EQ(s.extrusionView->m_bParallel, 0);
  ASSERT_NE(s.perspective, nullptr);
  EXPECT_EQ(s.perspective->m_nType, 2);
  EXPECT_EQ(s.perspective->m_dScaleXToX, 32768.0);
  EXPECT_EQ(s.perspective->m_nWeight, 512);
  EXPECT_EQ(s.perspective->m_bFlags, 1);

  // The page builder gives the frame's format a 3-D body of its own.
  KrShapeFormat* format = buildOnly(*record);
  ASSERT_NE(format, nullptr);
  auto* shape = static_cast<KrShape*>(format);
  EXPECT_TRUE(shape->has3D());
  ASSERT_NE(shape->m_pExtrusion, nullptr);
  // The pointers must differ while the depth below is equal: the frame holds a copy, so the record
  // can be destroyed without taking the body from under the document.
  EXPECT_NE(shape->m_pExtrusion, s.extrusion.get());
  EXPECT_EQ(shape->m_pExtrusion->m_nBackDepth, 127000);
  ASSERT_NE(shape->m_pExtrusionView, nullptr);
  EXPECT_EQ(shape->m_pExtrusionView->m_dRotationY, -30.0);
}

// Separates the value bits of property 703 from its use bits. 0x00080000 sets the use bit with the
// value bit clear and reads as off; 0x00000008 has the value bit alone and reads as on. A view
// appears only when the style group (767) is present as well, even if that property is 0, as the
// last row shows.
TEST_F(SlideObjectsTest, BinaryThreeDNeedsTheObjectSwitch) {
  struct Case {
    std::vector<std::pair<uint16_t, uint32_t>> props;
    bool body, view;
  } cases[] = {
      // Only the use bit: off, no records.
      {{{703, 0x00080000}, {767, 0x40004}, {645, 100}}, false, false},
      // A style group without the object group: nothing.
      {{{767, 0x40004}, {704, 10u << 16}}, false, false},
      // The object switch alone: a body at the default depth, no view.
      {{{703, 0x00000008}}, true, false},
      // The high switch bit also reads the records.
      {{{703, 0x00008000}, {767, 0}}, true, true},
  };
  for (const Case& c : cases) {
    auto record = loadBinary(c.props);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.extrusion != nullptr, c.body) << c.props[0].second;
    EXPECT_EQ(s.extrusionView != nullptr, c.view) << c.props[0].second;
    if (s.extrusion != nullptr) {
      // The switch is expected in the stored flags for both bodies made here, also for the one
      // turned on through 0x00008000. Code further on can so test the one mask and need not know
      // which bit the file used.
      EXPECT_EQ(s.extrusion->m_nFlags & kExtrusionOn, kExtrusionOn);
      // Just the row with a single property leaves the depth out. Its default of 457200 EMU is 36
      // points.
      if (c.props.size() == 1) EXPECT_EQ(s.extrusion->m_nBackDepth, 457200);
    }
  }
}

// Angles in the XML are 60000ths of a degree and change sign on some axes: lat 300000 becomes -5
// about X, lon 600000 becomes +10 about Y, rev 120000 becomes -2 about Z and the light's rev 60000
// becomes -1. A full turn is 21600000, so 21600001 is refused. Colours are held with red in the
// lowest byte, so FF0000 is expected as 0x0000FF; the lumMod inside it does not change the
// expected value.
TEST_F(SlideObjectsTest, DrawingThreeDDescriptionsFillTheBodyAndView) {
  struct Case {
    const char* xml;
    // The bevel columns describe the top bevel. A bare bevelT still gives a width and height of
    // 76200 and preset 3, while a body without one has 0 for all three. 0xFCFCFC is what the
    // extrusion colour reads as when the XML names none.
    int32_t depth, material, bevelPreset, bevelWidth, extrusionColour, camera, lightDirection, lightRig;
    double rotX, rotY, rotZ, lightRotZ;
    bool view;
  } cases[] = {
      {"<a:scene3d><a:camera prst='isometricLeftDown' fov='5400000'><a:rot lat='300000' lon='600000' rev='0'/>"
       "</a:camera><a:lightRig rig='threePt' dir='tl'><a:rot lat='0' lon='0' rev='60000'/></a:lightRig></a:scene3d>"
       "<a:sp3d extrusionH='76200' prstMaterial='plastic'><a:bevelT/><a:extrusionClr><a:srgbClr val='FF0000'>"
       "<a:lumMod val='50000'/></a:srgbClr></a:extrusionClr></a:sp3d>",
       76200, 10, 3, 76200, 0x0000FF, 3, 7, 26, -5.0, 10.0, 0.0, -1.0, true},
      // A scene alone: a flat body (depth 0) switched on.
      {"<a:scene3d><a:camera prst='orthographicFront'/><a:lightRig rig='glow' dir='b'/></a:scene3d>", 0, 0, 0, 0,
       0xFCFCFC, 47, 1, 8, 0.0, 0.0, 0.0, 0.0, true},
      // Out-of-range values read as 0; an unknown bevel is a circle; without
      // a scene, the front view under the three-point rig from the top.
      {"<a:sp3d extrusionH='123456789012345' prstMaterial='velvet'><a:bevelB w='-5' prst='nope'/></a:sp3d>", 0, 0, 0,
       0, 0xFCFCFC, 47, 6, 26, 0.0, 0.0, 0.0, 0.0, true},
      // A rotation past a full turn reads as 0.
      {"<a:scene3d><a:camera prst='perspectiveFront'><a:rot lat='21600001' lon='1200000' rev='120000'/></a:camera>"
       "<a:lightRig rig='unknown' dir='x'/></a:scene3d><a:sp3d extrusionH='12700'/>",
       12700, 0, 0, 0, 0xFCFCFC, 54, 0, 0, 0.0, 20.0, -2.0, 0.0, true},
  };
  for (const Case& c : cases) {
    auto record = load(shapeWithProperties(c.xml), "threed.pptx");
    ASSERT_NE(record, nullptr) << c.xml;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    ASSERT_NE(s.extrusion, nullptr) << c.xml;
    EXPECT_EQ(s.extrusion->m_nFlags & kExtrusionOn, kExtrusionOn) << c.xml;
    EXPECT_EQ(s.extrusion->m_nBackDepth, c.depth) << c.xml;
    EXPECT_EQ(s.extrusion->m_nMaterial, c.material) << c.xml;
    EXPECT_EQ(s.extrusion->m_nBevelTopPreset, c.bevelPreset) << c.xml;
    EXPECT_EQ(s.extrusion->m_nBevelTopWidth, c.bevelWidth) << c.xml;
    // Height is compared with the width column on purpose: in these rows the top bevel is either
    // wholly default or absent, so both sizes are equal.
    EXPECT_EQ(s.extrusion->m_nBevelTopHeight, c.bevelWidth) << c.xml;
    EXPECT_EQ(s.extrusion->m_nExtrusionColor, c.extrusionColour) << c.xml;
    // The table has no columns for the bottom bevel, so the one row that contains it is found by
    // its text. It shows that a refused width (-5 becomes 0) does not drag the height away from
    // its own default.
    if (std::strstr(c.xml, "bevelB") != nullptr) {
      // The bottom bevel: width refused, height default, unknown preset.
      EXPECT_EQ(s.extrusion->m_nBevelBottomWidth, 0);
      EXPECT_EQ(s.extrusion->m_nBevelBottomHeight, 76200);
      EXPECT_EQ(s.extrusion->m_nBevelBottomPreset, 3);
    }
    ASSERT_EQ(s.extrusionView != nullptr, c.view) << c.xml;
    if (!c.view) continue;
    EXPECT_EQ(s.extrusionView->m_nCamera, c.camera) << c.xml;
    EXPECT_EQ(s.extrusionView->m_nLightDirection, c.lightDirection) << c.xml;
    EXPECT_EQ(s.extrusionView->m_nLightRig, c.lightRig) << c.xml;
    // The angles come out of a division, so they are compared with the tolerance of
    // EXPECT_DOUBLE_EQ. That comparison also accepts a negative zero for 0.0, which matters on
    // axes whose sign is turned.
    EXPECT_DOUBLE_EQ(s.extrusionView->m_dRotationX, c.rotX) << c.xml;
    EXPECT_DOUBLE_EQ(s.extrusionView->m_dRotationY, c.rotY) << c.xml;
    EXPECT_DOUBLE_EQ(s.extrusionView->m_dRotationZ, c.rotZ) << c.xml;
    EXPECT_DOUBLE_EQ(s.extrusionView->m_dLightRotZ, c.lightRotZ) << c.xml;
    // The same style word that the binary tests pass as property 767, so later code sees one form
    // of view whichever reader made it.
    EXPECT_EQ(s.extrusionView->m_nStyleFlags, 0x40004u);
  }
  // The first case's field of view and its 3-D shape format.
  // (filled: an unfilled shape draws no body)
  auto record = load(shapeWithProperties(std::string("<a:solidFill><a:srgbClr val='4472C4'/></a:solidFill>") + cases[0].xml),
                     "threed.pptx");
  ASSERT_NE(record, nullptr);
  // 5400000 / 60000 = 90 degrees.
  EXPECT_EQ(record->shapes[0]->extrusionView->m_nFieldOfView, 90);
  KrShapeFormat* format = buildOnly(*record);
  ASSERT_NE(format, nullptr);
  EXPECT_TRUE(static_cast<KrShape*>(format)->has3D());
  // A shape without 3-D has no records and draws flat.
  record = load(shapeWithProperties(""), "flat.pptx");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->shapes[0]->extrusion, nullptr);
  EXPECT_EQ(record->shapes[0]->extrusionView, nullptr);
  format = buildOnly(*record);
  ASSERT_NE(format, nullptr);
  EXPECT_FALSE(static_cast<KrShape*>(format)->has3D());
}

// Covers the order of precedence between a shape's effect list and its effect graph. The graph
// counts when there is no list, and also when the list is present but empty; a list with one
// entry, here a reflection, hides the glow of the graph completely.
TEST_F(SlideObjectsTest, EffectGraphsApplyWhenTheListIsEmpty) {
  struct Case {
    const char* xml;
    bool glow, outer, reflection;
  } cases[] = {
      {"<a:effectDag><a:glow rad='63500'><a:srgbClr val='00FF00'/></a:glow></a:effectDag>", true, false, false},
      {"<a:effectLst/><a:effectDag><a:outerShdw dist='38100' dir='0'><a:srgbClr val='000000'/></a:outerShdw>"
       "</a:effectDag>",
       false, true, false},
      // A list with entries wins over the graph.
      {"<a:effectLst><a:reflection/></a:effectLst><a:effectDag><a:glow rad='63500'><a:srgbClr val='00FF00'/>"
       "</a:glow></a:effectDag>",
       false, false, true},
  };
  for (const Case& c : cases) {
    auto record = load(shapeWithProperties(c.xml), "dag.pptx");
    ASSERT_NE(record, nullptr) << c.xml;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.effects.hasGlow, c.glow) << c.xml;
    EXPECT_EQ(s.effects.hasOuter, c.outer) << c.xml;
    // An outer shadow is recorded twice, as an effect and as shadow type 6. Both are compared with
    // the same expectation, so one cannot be set without the other.
    EXPECT_EQ(s.shadow.type == 6, c.outer) << c.xml;
    EXPECT_EQ(s.effects.hasReflection, c.reflection) << c.xml;
  }
}

// A media link is a relationship id on the picture that has to be resolved through the slide's
// relationships. An internal target is made absolute within the package, '../media/media1.mp4'
// seen from ppt/slides giving ppt/media/media1.mp4. One marked External keeps its text unchanged.
// The element's name decides the kind, not the file's extension: the same mp4 is kind 3 as a video
// and kind 1 as an audio file.
TEST_F(SlideObjectsTest, PicturesKeepTheirMediaLinks) {
  struct Case {
    const char* nvPr;
    int32_t kind;
    const char* target;
    bool external;
  } cases[] = {
      {"<a:videoFile r:link='rId7'/>", 3, "ppt/media/media1.mp4", false},
      {"<a:audioFile r:link='rId7'/>", 1, "ppt/media/media1.mp4", false},
      {"<a:quickTimeFile r:link='rId8'/>", 2, "file:///C:/clips/a.mov", true},
      {"<a:videoFile r:link='rId8'/>", 3, "file:///C:/clips/a.mov", true},
      // A link naming no relationship keeps the kind and no target.
      {"<a:videoFile r:link='rId99'/>", 3, "", false},
      {"", 0, "", false},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(shapeWithProperties("", "clip", "pic", c.nvPr));
    deck.parts["ppt/media/media1.mp4"] = "not really a film";
    // This text is the slide's whole relationships part, so rId1, the link to the layout, has to
    // be listed with the two media links. rId99 is deliberately missing from it.
    deck.parts["ppt/slides/_rels/slide1.xml.rels"] = rawRels(
        std::string("<Relationship Id='rId1' Type='") + PptxTestDeck::kRel +
        "slideLayout' Target='../slideLayouts/slideLayout1.xml'/>"
        "<Relationship Id='rId7' Type='" + PptxTestDeck::kRel + "video' Target='../media/media1.mp4'/>"
        "<Relationship Id='rId8' Type='" + PptxTestDeck::kRel +
        "video' Target='file:///C:/clips/a.mov' TargetMode='External'/>");
    auto record = load(deck, "media.pptx");
    ASSERT_NE(record, nullptr) << c.nvPr;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.kind, QbShape::kPicture);
    EXPECT_EQ(s.mediaKind, c.kind) << c.nvPr;
    EXPECT_EQ(s.mediaTarget, c.target) << c.nvPr;
    EXPECT_EQ(s.mediaExternal, c.external) << c.nvPr;
    // A media target makes the frame an embedded frame holding a media
    // record named by it (never opened); the picture is its poster.
    const auto* media = dynamic_cast<const SlideMediaObject*>(s.embedded.get());
    // The object depends on the target and not on the kind: the rId99 row has kind 3 and still
    // gets no media object, so its picture remains an ordinary one.
    ASSERT_EQ(media != nullptr, c.target[0] != 0) << c.nvPr;
    if (media == nullptr) continue;
    EXPECT_EQ(media->kind(), c.kind);
    EXPECT_EQ(media->external(), c.external);
    // The page is built here and not through buildOnly() because this test needs the frame and its
    // content, where buildOnly() would hand back just the shape format.
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPptx, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    ASSERT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    ASSERT_EQ(f->m_nType, kKwpFrameEmbedded);
    auto* object = static_cast<OleObjectRecord*>(f->content());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_nWordA, 2);  // a media object
    EXPECT_EQ(object->m_nWordB, c.kind);
    ASSERT_NE(object->name(), nullptr);
    std::string name;
    // Each character is narrowed to one byte, which is enough because the targets in the table are
    // plain ASCII.
    for (int32_t i = 0; i < object->name()->length(); ++i) name.push_back(static_cast<char>(object->name()->at(i).ucs));
    EXPECT_EQ(name, c.target);
    EXPECT_EQ(object->extract(), 0);
  }
}

// Follows two document settings from the XML through the loader to the document. Protection
// depends on the presence of the modifyVerifier element, whose hash and salt are dummies here.
// Timings are on by default, both without a presProps part and with one that has no showPr, and
// 'false' leaves them on because it does not begin with '0'.
TEST_F(SlideObjectsTest, WriteProtectionAndTimingsReachTheDocument) {
  struct Case {
    const char* presentationExtra;
    const char* presProps;  // null: no part
    bool protectedDoc, timings;
  } cases[] = {
      {"<p:modifyVerifier cryptProviderType='rsaAES' hashData='x' saltData='y' spinValue='100000'/>", nullptr, true,
       true},
      {"", "<p:presentationPr xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'>"
           "<p:showPr useTimings='0'/></p:presentationPr>",
       false, false},
      // Only a leading '0' switches timings off.
      {"", "<p:presentationPr xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'>"
           "<p:showPr useTimings='false'/></p:presentationPr>",
       false, true},
      {"", "<p:presentationPr xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'/>", false, true},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck("");
    std::string& presentation = deck.parts["ppt/presentation.xml"];
    // Inserted in front of the last closing tag, so the element becomes the final child of the
    // presentation. If the tag were missing, rfind would give npos and insert would throw, which
    // makes a changed deck template show up at once.
    presentation.insert(presentation.rfind("</p:presentation>"), c.presentationExtra);
    if (c.presProps != nullptr) {
      deck.parts["ppt/presProps.xml"] = c.presProps;
      // The properties part is reached through a relationship, so adding the file alone would not
      // do. The presentation's relationships are written again in full, with the master and the
      // slide kept beside the new entry.
      deck.parts["ppt/_rels/presentation.xml.rels"] =
          PptxTestDeck::rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                              {"rId2", "slide", "slides/slide1.xml"},
                              {"rId3", "presProps", "presProps.xml"}});
    }
    int32_t status = 0;
    // On failure the loader is null and the reason is in status, which the assertion prints. A
    // loader that was returned is given back with ReleasePptxLoader at the end of each round.
    PresentationLoader* loader = LoadPptxDocument(deck.write("protect.pptx").c_str(), &status);
    ASSERT_NE(loader, nullptr) << status;
    EXPECT_EQ(loader->modifyProtected(), c.protectedDoc);
    EXPECT_EQ(loader->useTimings(), c.timings);
    EXPECT_FALSE(loader->encryptedSource());
    KwpDoc* d = doc();
    d->clear(true);
    d->newDocument(nullptr, kKwpDocPptx, 7);
    // These bits are cleared after the new document is made and before the pages are loaded. A bit
    // found set below must therefore come from LoadPptxPages and not from the document's initial
    // state.
    d->m_state[0] &= static_cast<uint8_t>(~0x60);
    d->m_flags[1] &= static_cast<uint8_t>(~0x08);
    EXPECT_TRUE(LoadPptxPages(loader, d, 1));
    EXPECT_EQ((d->m_state[0] & 0x20) != 0, c.protectedDoc);
    EXPECT_EQ((d->m_flags[1] & 0x08) != 0, c.protectedDoc);
    EXPECT_EQ(d->m_bUseTimings, c.timings ? 1 : 0);
    ReleasePptxLoader(loader);
  }
}

// Both conditions must hold for the text to count: the tag is named ___PPT10 and the string inside
// its data has instance 3. The second and third rows break one condition each. The importer then
// reports no protection and an empty text, not an error.
TEST_F(SlideObjectsTest, BinaryWriteProtectionIsTheVersion10TagsText) {
  struct Case {
    const char16_t* tag;
    uint16_t instance;
    bool found;
  } cases[] = {
      {u"___PPT10", 3, true},
      {u"___PPT10", 2, false},
      {u"___PPT9", 3, false},
  };
  for (const Case& c : cases) {
    const Bytes blob = rec(kPptCString, utf16(u"secret-hash"), c.instance, 0);
    // The tag's name comes first and its data blob second; the name is what tells the reader how
    // to treat the blob.
    const Bytes tags =
        box(kPptProgTags, {box(kPptProgBinaryTag, {rec(kPptCString, utf16(c.tag)), rec(kPptBinaryTagDataBlob, blob)})});
    Deck deck;
    deck.documentExtra.push_back(box(kPptList, {tags}));
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0)}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    EXPECT_EQ(importer.writeProtected(), c.found) << c.instance;
    // The text is kept as raw bytes: 11 characters of two bytes make 22, with no terminator
    // counted.
    EXPECT_EQ(importer.writeProtection().size(), c.found ? 22u : 0u);
  }
}

// A binary slide's comment keeps its author, initials and date besides its
// text and anchor (only the text and anchor were read).
TEST_F(SlideObjectsTest, BinaryCommentsKeepTheirAuthorInitialsAndDate) {
  // The atom is put together in file order: a 4-byte number, eight 16-bit date fields (16 bytes)
  // and two 4-byte coordinates, 28 bytes in all. Changing the width of one field would shift each
  // one after it.
  Bytes atom = words({7});
  // SYSTEMTIME: 2021-03-(Tuesday)-09 14:05:33.000
  for (uint32_t v : {2021u, 3u, 2u, 9u, 14u, 5u, 33u, 0u}) put16(&atom, v);
  const Bytes tail = words({120, 340});
  atom.insert(atom.end(), tail.begin(), tail.end());
  const Bytes comment = box(kPptComment10, {rec(kPptCString, utf16(u"Ada Lovelace"), 0, 0),
                                            rec(kPptCString, utf16(u"Check this"), 1, 0),
                                            rec(kPptCString, utf16(u"AL"), 2, 0), rec(kPptComment10Atom, atom)});
  const Bytes tags = box(kPptProgTags, {box(kPptProgBinaryTag, {rec(kPptCString, utf16(u"___PPT10")),
                                                                rec(kPptBinaryTagDataBlob, comment)})});
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0), tags}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto slide = importer.loadSlide(1, &master);
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(slide->comments.size(), 1u);
  const SlideComment& c = slide->comments[0];
  EXPECT_EQ(c.text, u"Check this");
  EXPECT_EQ(c.author, u"Ada Lovelace");
  EXPECT_EQ(c.initials, u"AL");
  EXPECT_EQ(c.index, 7);
  EXPECT_EQ(c.x, 120);
  EXPECT_EQ(c.y, 340);
  EXPECT_EQ(c.year, 2021);
  EXPECT_EQ(c.month, 3);
  EXPECT_EQ(c.day, 9);
  EXPECT_EQ(c.hour, 14);
  EXPECT_EQ(c.minute, 5);
  EXPECT_EQ(c.second, 33);
  // On the page the memo carries them.
  KwpDoc* d = doc();
  d->clear(true);
  d->newDocument(nullptr, kKwpDocPpt, 7);
  KwpPage* page = d->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  PresentationLoader::buildPageFrom(d, *slide, page, &d->m_floatFrames, nullptr);  // no shapes: 0 frames
  ASSERT_EQ(page->m_nMemoMarkerCount, 1);
  const auto* memo = static_cast<const KwpMemo*>(page->m_memoMarkers.at(0));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->initials, KrString("AL"));
  // The parts are padded to two digits and joined into one ISO style string, so month 3 is written
  // as 03. The weekday and the milliseconds of the source have no place in it.
  EXPECT_EQ(memo->date, KrString("2021-03-09T14:05:33Z"));
  EXPECT_FALSE(memo->author.isEmpty());
}

// A shape is tied to its ink by its name: the number after "PenDraw" is looked up among the
// records of the pen part. "PenDraw7" finds record 7, "PenDraw 9" finds no record, and "Other7" is
// not looked up in spite of its number. A missing record leaves the ink null and the shape stays
// on the slide.
TEST_F(SlideObjectsTest, PenDrawingShapesTakeTheirStrokes) {
  PptxTestDeck deck(shapeWithProperties("", "PenDraw7") + shapeWithProperties("", "PenDraw 9") +
                    shapeWithProperties("", "Other7"));
  // The pen part hangs on the package's root relationships, not on the slide's. Since this
  // replaces the text of that part, the link to the presentation must be repeated or the deck
  // could not be found at all.
  deck.parts["_rels/.rels"] = rawRels(std::string("<Relationship Id='rId1' Type='") + PptxTestDeck::kRel +
                                      "officeDocument' Target='ppt/presentation.xml'/><Relationship Id='rId2' Type='" +
                                      OoxmlPackage::penDrawingType() + "' Target='ppt/pens.xml'/>");
  deck.parts["ppt/pens.xml"] =
      "<PenDrawings><PenDraw id='7'><PenInfo Type='2' Red='10' Green='20' Blue='30' Width='4'/>"
      "<points count='2' value='1,2,3,4'/></PenDraw><PenDraw id='8x'/></PenDrawings>";
  auto record = load(deck, "pens.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(m_reader->penDrawings().size(), 2u);
  // The id '8x' reads as 8, so a number is taken from its leading digits and the record is kept
  // although it has neither pen data nor points.
  EXPECT_EQ(m_reader->penDrawings()[1]->strokeId, 8);
  ASSERT_EQ(record->shapes.size(), 3u);
  const KwpPenStroke* ink = record->shapes[0]->ink;
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(ink->strokeId, 7);
  EXPECT_EQ(ink->penType, 2);
  EXPECT_EQ(ink->red, 10);
  EXPECT_EQ(ink->penWidth, 4);
  EXPECT_EQ(record->shapes[1]->ink, nullptr);  // record 9 is not there
  EXPECT_EQ(record->shapes[2]->ink, nullptr);  // not a pen drawing's name
  // Without the part, no pen drawings.
  PptxTestDeck plain(shapeWithProperties("", "PenDraw7"));
  record = load(plain, "nopens.pptx");
  ASSERT_NE(record, nullptr);
  // m_reader is by now the loader of the second deck, since load() replaces it each time, so an
  // empty list here also shows that no strokes are carried over.
  EXPECT_TRUE(m_reader->penDrawings().empty());
  EXPECT_EQ(record->shapes[0]->ink, nullptr);
}

// An equation of a presentation makes its own slide object through the
// presentation's store: a type-29 object the size of the measured equation,
// holding a copy of it; other hosts and equations without a store make none.
TEST_F(SlideObjectsTest, AnEquationMakesItsSlideObjectThroughTheStore) {
  KrSystemFontListSet(nullptr);
  FontEngineHandle* fonts = FontEngine::Get();
  ASSERT_NE(fonts, nullptr);
  // Releases the font engine on each way out, because a failed ASSERT leaves the test body at
  // once. It is declared before the importer and the equations, so it is destroyed after them and
  // the engine is still there while they go.
  struct Release {
    FontEngineHandle* h;
    ~Release() { FontEngine::Release(h); }
  } release{fonts};
  PptInstallReader();
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0)}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  const std::string markup =
      "<w:p xmlns:m='http://schemas.openxmlformats.org/officeDocument/2006/math'"
      " xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><m:oMath>"
      "<m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f>"
      "</m:oMath></w:p>";
  std::unique_ptr<OmmlEquation> eq = OmmlEquationFromMarkup(markup, 20);
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq->createHostObject(), nullptr);  // no store yet
  // The store is given together with a slide number counted from 1. Both are needed: without a
  // store the call above returned null, and with slide 5 of a one-slide deck the call further down
  // does too.
  eq->setHostStore(&importer, 1);
  auto* object = static_cast<QbShape*>(eq->createHostObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->objectType, 29);
  EXPECT_EQ(object->objectFlags & 0x03, 1);
  ASSERT_NE(object->equation, nullptr);
  // The object must hold another equation than the one it was made from. That is what allows the
  // reset below, after which the object's own copy still has a width.
  EXPECT_NE(object->equation.get(), eq.get());
  EXPECT_EQ(object->rect.right - object->rect.left, eq->width());
  EXPECT_EQ(object->rect.bottom - object->rect.top, eq->height());
  EXPECT_GT(eq->height(), 0);
  eq.reset();  // the object's copy outlives the reader's equation
  EXPECT_GT(object->equation->width(), 0);
  int32_t master = -1;
  auto slide = importer.loadSlide(1, &master);
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(slide->shapes.size(), 1u);
  // This compares shared pointers, so the loaded slide refers to the very equation the stored
  // object has; reading a slide does not copy it again.
  EXPECT_EQ(slide->shapes[0]->equation, object->equation);
  // A slide that does not exist, or a word-processor equation: nothing.
  std::unique_ptr<OmmlEquation> other = OmmlEquationFromMarkup(markup, 20);
  other->setHostStore(&importer, 5);
  EXPECT_EQ(other->createHostObject(), nullptr);
  std::unique_ptr<OmmlEquation> word = OmmlEquationFromMarkup(markup, 15);
  word->setHostStore(&importer, 1);
  EXPECT_EQ(word->createHostObject(), nullptr);
}

// createObject takes a type, a slide number and two corners. With two slides in the deck, slide 0
// and slide 3 are both refused, as is type 3. The corners may come in either order: (2000, 1000)
// and (500, 400) are sorted to left 500, top 400, right 2000, bottom 1000.
TEST_F(SlideObjectsTest, EquationObjectsMadeForASlideBecomeEquationFrames) {
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0)}));
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0)}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  // Only equations, only on slides that exist.
  EXPECT_EQ(importer.createObject(3, 1, 0, 0, 100, 100), nullptr);
  EXPECT_EQ(importer.createObject(29, 0, 0, 0, 100, 100), nullptr);
  EXPECT_EQ(importer.createObject(29, 3, 0, 0, 100, 100), nullptr);
  QbShape* object = importer.createObject(29, 2, 2000, 1000, 500, 400);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, QbShape::kObject);
  EXPECT_EQ(object->rect, KrRect(500, 400, 2000, 1000));  // normalised
  // The flags and the equation are filled in through the returned pointer after creation. They
  // still show up in later loads, so the pointer refers to the importer's own object and not to a
  // copy.
  object->objectFlags = 1;
  object->equation = std::shared_ptr<OmmlEquation>(OmmlEquationFromMarkup(
      "<w:p xmlns:m='http://schemas.openxmlformats.org/officeDocument/2006/math'"
      " xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><m:oMath><m:r><m:t>x=1</m:t></m:r>"
      "</m:oMath></w:p>",
      20));
  ASSERT_NE(object->equation, nullptr);
  int32_t master = -1;
  // Slide 1 has to stay empty, which shows that the object is tied to the slide it was made for
  // and not to the deck.
  auto first = importer.loadSlide(1, &master);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->shapes.empty());
  // Every load of the slide gets the object (the importer keeps it).
  for (int pass = 0; pass < 2; ++pass) {
    // Two passes, because the object must not be used up by the first load. Each pass also builds
    // a fresh page, so the document's state from the first cannot hide a failure in the second.
    auto record = importer.loadSlide(2, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.objectType, 29);
    EXPECT_EQ(s.objectFlags, 1);
    EXPECT_EQ(s.equation, object->equation);
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPpt, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PresentationLoader::buildPageFrom(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_nType, kKwpFrameEquation);
    EXPECT_EQ(f->m_rect, KrRect(500, 400, 2000, 1000));
    ASSERT_NE(EquationFrameContent::equationOf(f), nullptr);
    // The record shares the equation with the importer, but the frame has its own. Changing or
    // clearing the document therefore cannot touch what the importer keeps for the next load.
    EXPECT_NE(EquationFrameContent::equationOf(f), object->equation.get());  // a copy of its own
  }
  // An object without an equation makes no frame.
  QbShape* empty = importer.createObject(29, 1, 0, 0, 10, 10);
  ASSERT_NE(empty, nullptr);
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPpt, 7);
  EXPECT_EQ(PresentationLoader::buildPageFrom(doc(), *record, doc()->m_pages.getAt(1), &doc()->m_floatFrames, nullptr), 0);
}

// Links three things: the deck's list of external objects, the shapes that name an entry by its
// number, and the media fields that result. The movie entry gives kind 3 and the MIDI entry kind
// 1, and both paths are marked external even when, like tune.mid, they have no folder.
TEST_F(SlideObjectsTest, ExternalObjectsGiveShapesTheirMediaKindAndPath) {
  // The two kinds nest differently. A MIDI entry has its atom and strings directly in the
  // container, the other movie kinds one level deeper in a video record. The MIDI branch writes
  // two strings so that the test can tell which of them is taken as the path.
  auto media = [](uint16_t container, uint32_t id, const std::u16string& path) {
    Bytes atom = words({id, 0});
    if (container == kPptExternalMidiAudio) {
      return box(container, {rec(kPptExternalMediaAtom, atom), rec(kPptCString, utf16(u"old")),
                             rec(kPptCString, utf16(path))});
    }
    return box(container, {box(kPptExternalVideo, {rec(kPptExternalMediaAtom, atom), rec(kPptCString, utf16(path))})});
  };
  // The third word, 5, is the object's number and the fifth, 9, its reference into the persist
  // table, as the checks on the embedded entry below confirm.
  const Bytes ole = box(kPptExternalOleEmbed, {rec(kPptExternalOleObjectAtom, words({1, 2, 5, 0, 9, 0}))});
  Deck deck;
  deck.documentExtra.push_back(box(kPptExternalObjectList, {ole, media(kPptExternalAviMovie, 6, u"C:\\clip.avi"),
                                                            media(kPptExternalMidiAudio, 7, u"tune.mid"),
                                                            box(kPptExternalMciMovie, {})}));
  auto shapeWithObject = [](uint32_t spid, uint32_t objectId) {
    return box(kPptSpContainer, {fsp(1, spid, 0xA00), anchor16(0, 0, 100, 100),
                                 box(kPptClientData, {rec(kPptExternalObjectRefAtom, words({objectId}))})});
  };
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                        drawing({shapeWithObject(1025, 6), shapeWithObject(1026, 7),
                                                 shapeWithObject(1027, 5), shapeWithObject(1028, 99)})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  // The movie without its video record is left out.
  ASSERT_EQ(importer.externalObjects().size(), 3u);
  const PptImporter::ExternalObject* embed = importer.findExternalObject(5);
  ASSERT_NE(embed, nullptr);
  EXPECT_EQ(embed->kind, 1);
  EXPECT_EQ(embed->persistIdRef, 9u);
  // An unresolved reference keeps the entry and marks its offset with -1. Code that wants the data
  // has to check for a negative offset before using it.
  EXPECT_EQ(embed->persistOffset, -1);  // no such persist entry
  EXPECT_EQ(importer.findExternalObject(7)->path, u"tune.mid");  // the last string
  EXPECT_EQ(importer.findExternalObject(99), nullptr);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 4u);
  // The third shape names the embedded object 5. That entry has kind 1 in the importer's list, yet
  // the shape's mediaKind is 0: the two kinds are separate scales, and embedded objects are not
  // media. The fourth shape names number 99, which is not listed, and gets the same empty result.
  const struct {
    int32_t kind;
    const char* target;
    bool external;
  } expected[] = {{3, "C:\\clip.avi", true}, {1, "tune.mid", true}, {0, "", false}, {0, "", false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(record->shapes[i]->mediaKind, expected[i].kind) << i;
    EXPECT_EQ(record->shapes[i]->mediaTarget, expected[i].target) << i;
    EXPECT_EQ(record->shapes[i]->mediaExternal, expected[i].external) << i;
  }
}

// Uses real files from the corpus folder, so it needs that folder to be present. Where the
// hand-made deck above expects an offset of -1, each embedded object found here must have a
// resolved one, which proves the lookup in a genuine persist table.
TEST_F(SlideObjectsTest, CorpusDecksListTheirExternalObjects) {
  const struct {
    const char* file;
    int32_t kind;
  } cases[] = {{"ppt/ole2-embedding-2003.ppt", 1}, {"ppt/testPPT_oleWorkbook.ppt", 1}};
  for (const auto& c : cases) {
    PptImporter importer;
    ASSERT_EQ(importer.open((KrCorpusDir() + "/" + c.file).c_str()), 1) << c.file;
    bool found = false;
    for (const auto& o : importer.externalObjects()) found = found || o.kind == c.kind;
    EXPECT_TRUE(found) << c.file;
    if (c.kind == 1) {
      for (const auto& o : importer.externalObjects()) {
        if (o.kind == 1) EXPECT_GE(o.persistOffset, 0) << c.file;
      }
    }
  }
}

// Inheritance works property by property: what the shape states itself wins, and what it leaves
// out comes from the master shape named by 0x0301. For a switch, being left out differs from being
// off: 0x00100000 has the use bit set and the value bit clear, so the shape is unfilled even
// though its master is filled. 0x00100010 on the master means on.
TEST_F(SlideObjectsTest, ShapesInheritTheirMasterShapesProperties) {
  // Gives a drawing its own number, written as the instance of its first record, and puts a group
  // shape in front of the given shapes. Master and slide need different numbers so that a shape
  // identifier points to one of them without doubt.
  auto drawingWithId = [](uint16_t id, uint32_t firstSpid, const std::vector<Bytes>& shapes) {
    std::vector<Bytes> group = {box(kPptSpContainer, {fsp(0, firstSpid, 0x5)})};
    group.insert(group.end(), shapes.begin(), shapes.end());
    return box(kPptDrawing, {box(kPptDgContainer, {rec(kPptFdg, words({2, firstSpid + 1}), id),
                                                    box(kPptSpgrContainer, group)})});
  };
  // The master's shape 1025 (drawing 1) is filled red with a dashed line.
  const Bytes masterShape =
      box(kPptSpContainer,
          {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
           fopt({{0x0087, 2}, {0x0181, 0x0000FF}, {0x01BF, 0x00100010}, {0x01CE, 1}})});
  // Clusters: identifiers 1024-2047 belong to drawing 1, 2048-3071 to 2.
  Bytes dgg = words({3072, 3, 4, 2, 1, 2, 2, 2});
  const Bytes group = box(kPptDrawingGroup, {box(kPptDggContainer, {rec(kPptFdggBlock, dgg)})});
  struct Case {
    std::vector<std::pair<uint16_t, uint32_t>> own;
    int32_t fillKind;
    uint32_t fillColour;
    int32_t dash;
    int32_t anchor;  // 0 top, 1 middle, 2 bottom
  } cases[] = {
      // Only the master reference: the master's fill, dash (a system dash,
      // drawn as the dash style 5) and bottom anchor (a title placeholder's).
      {{{0x0301, 1025}}, 1, 0x0000FF, 5, 2},
      // Its own colour wins; the switch and the dash come from the master.
      {{{0x0181, 0x00FF00}, {0x0301, 1025}}, 1, 0x00FF00, 5, 2},
      // Its own switch says no fill.
      {{{0x01BF, 0x00100000}, {0x0301, 1025}}, 0, 0, 5, 2},
      // Its own anchors: top and the baselines (7 and 9 bottom, 8 top).
      {{{0x0087, 0}, {0x0301, 1025}}, 1, 0x0000FF, 5, 0},
      {{{0x0087, 7}, {0x0301, 1025}}, 1, 0x0000FF, 5, 2},
      {{{0x0087, 8}, {0x0301, 1025}}, 1, 0x0000FF, 5, 0},
      {{{0x0087, 9}, {0x0301, 1025}}, 1, 0x0000FF, 5, 2},
      {{{0x0087, 4}, {0x0301, 1025}}, 1, 0x0000FF, 5, 1},
      // A reference to no shape: its own properties only (default white fill).
      {{{0x0301, 5000}}, 1, 0xFFFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    Deck deck;
    deck.documentExtra.push_back(group);
    deck.master = box(kPptMainMaster, {slideAtom(0, 0), drawingWithId(1, 1024, {masterShape})});
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                          drawingWithId(2, 2048, {box(kPptSpContainer, {fsp(1, 2049, 0xA00),
                                                                                        anchor16(0, 0, 50, 50),
                                                                                        fopt(c.own)})})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.fill.kind, c.fillKind) << c.own.size();
    // The colour is compared only for a filled shape; when the switch is off, the colour field has
    // no meaning for this test.
    if (c.fillKind != 0) EXPECT_EQ(s.fill.colour, c.fillColour) << c.own.size();
    EXPECT_EQ(s.line.dash, c.dash) << c.own.size();
    EXPECT_EQ(s.anchor, c.anchor) << c.own.size() << " " << c.own.front().second;
  }
}

// Contrast is a factor with 16 fraction bits turned into a percentage: 0x20000 is 2.0 and gives
// 50, 0x8000 is 0.5 and gives -50. Brightness goes in steps of 327, as the last row writes it, so
// 0x5000 = 20480 gives 62. In that last row both numbers come back as 0, because the pair has been
// folded into the colour mode 4 and must not be applied a second time.
TEST_F(SlideObjectsTest, BinaryPictureAdjustmentsAndGradientStops) {
  struct Case {
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t brightness, contrast, mode;
  } cases[] = {
      {{{0x0104, 1}, {0x0108, 0x20000}, {0x0109, 0x5000}}, 62, 50, 1},
      {{{0x0104, 1}, {0x0108, 0x8000}}, 0, -50, 1},
      {{{0x0104, 1}, {0x013F, 0x00060004}}, 0, 0, 2},
      {{{0x0104, 1}, {0x013F, 0x00060006}}, 0, 0, 3},
      // Grey with brightness 70 and contrast -70 is washed out.
      {{{0x0104, 1}, {0x013F, 0x4}, {0x0109, 70 * 327}, {0x0108, 19467}}, 0, 0, 4},
  };
  for (const Case& c : cases) {
    auto record = loadBinary(c.props);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.kind, QbShape::kPicture);
    EXPECT_EQ(s.pictureBrightness, c.brightness) << c.props.size();
    EXPECT_EQ(s.pictureContrast, c.contrast) << c.props.size();
    EXPECT_EQ(s.pictureColourMode, c.mode) << c.props.size();
  }
  // A gradient of three stops of its own.
  Bytes props;
  // Writes one table entry of six bytes, a 16-bit number and a 32-bit value. The table is made by
  // hand here because the stops need data behind the entries.
  auto prop = [&](uint16_t id, uint32_t value) {
    put16(&props, id);
    put32(&props, value);
  };
  // The array starts with three 16-bit numbers, among them the count of 3 and the element size of
  // 8, followed by a colour and a position for each stop. That makes 6 + 3 * 8 = 30 bytes.
  // Positions have 16 fraction bits, so 0x8000 is 50 percent and 0x10000 is 100.
  Bytes shades;
  put16(&shades, 3);
  put16(&shades, 3);
  put16(&shades, 8);
  append(&shades, words({0x0000FF, 0, 0x00FF00, 0x8000, 0xFF0000, 0x10000}));
  prop(0x0180, 7);
  prop(0x01BF, 0x00100010);
  // The high bit of 0x8197 marks a property whose value is a byte count, with the bytes themselves
  // behind the table. Hence the order: the three fixed entries first, then the array. Appending it
  // earlier would make the reader take its bytes for entries.
  prop(0x8197, static_cast<uint32_t>(shades.size()));
  append(&props, shades);
  Deck deck;
  deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                        drawing({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                                       rec(kPptFopt, props, 3, 3)})})}));
  PptImporter importer;
  ASSERT_EQ(deck.open(&importer), 1);
  int32_t master = -1;
  auto record = importer.loadSlide(1, &master);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbFill& fill = record->shapes[0]->fill;
  EXPECT_EQ(fill.kind, 3);
  ASSERT_EQ(fill.stops.size(), 3u);
  EXPECT_EQ(fill.stops[1].position, 50);
  EXPECT_EQ(fill.stops[1].colour, 0x00FF00u);
  EXPECT_EQ(fill.stops[2].position, 100);
  // The second colour is that of the last stop, so code that can draw just two colours still gets
  // the end of the gradient.
  EXPECT_EQ(fill.colour2, 0xFF0000u);
}

// The XML states these values in thousandths of a percent: 20000 gives 20 and -40000 gives -40.
// Grey is mode 2, the same number the binary reader uses, and the transparent colour FF0000 is
// stored with its bytes turned round as 0x0000FF.
TEST_F(SlideObjectsTest, DrawingPictureAdjustmentsReachThePictureFormat) {
  const std::string pic =
      "<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
      "<a:blip r:embed='rId9'><a:grayscl/><a:lum bright='20000' contrast='-40000'/><a:clrChange>"
      "<a:clrFrom><a:srgbClr val='FF0000'/></a:clrFrom><a:clrTo><a:srgbClr val='FF0000'><a:alpha val='0'/>"
      "</a:srgbClr></a:clrTo></a:clrChange></a:blip></p:blipFill><p:spPr><a:xfrm><a:off x='0' y='0'/>"
      "<a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>";
  auto record = load(pic, "adjust.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  EXPECT_EQ(s.pictureBrightness, 20);
  EXPECT_EQ(s.pictureContrast, -40);
  EXPECT_EQ(s.pictureColourMode, 2);
  EXPECT_EQ(s.pictureTransparent, 0x0000FFu);
}

// Malformed items are left out: a picture without its non-visual
// properties (nvPr), a shape or picture with a negative id. They were
// placed like sound ones.
TEST_F(SlideObjectsTest, MalformedPicturesAndShapesAreLeftOut) {
  const std::string xfrm = "<a:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm>";
  const struct {
    const char* what;
    std::string tree;
    size_t shapes;
  } cases[] = {
      {"picture without nvPr",
       "<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/></p:nvPicPr><p:blipFill><a:blip r:embed='rId9'/>"
       "</p:blipFill><p:spPr>" + xfrm + "<a:prstGeom prst='rect'/></p:spPr></p:pic>",
       0},
      {"picture without nvPicPr",
       "<p:pic><p:blipFill><a:blip r:embed='rId9'/></p:blipFill><p:spPr>" + xfrm +
           "<a:prstGeom prst='rect'/></p:spPr></p:pic>",
       0},
      {"picture with nvPr",
       "<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
       "<a:blip r:embed='rId9'/></p:blipFill><p:spPr>" + xfrm + "<a:prstGeom prst='rect'/></p:spPr></p:pic>",
       1},
      // A negative id marks a malformed shape or picture (a connector keeps
      // its place).
      {"picture of id -3",
       "<p:pic><p:nvPicPr><p:cNvPr id='-3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
       "<a:blip r:embed='rId9'/></p:blipFill><p:spPr>" + xfrm + "<a:prstGeom prst='rect'/></p:spPr></p:pic>",
       0},
      {"shape of id -2",
       "<p:sp><p:nvSpPr><p:cNvPr id='-2' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm +
           "<a:prstGeom prst='rect'/></p:spPr></p:sp>",
       0},
      {"connector of id -4",
       "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id='-4' name='c'/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>" + xfrm +
           "<a:prstGeom prst='line'/></p:spPr></p:cxnSp>",
       1},
      {"shape of id 0",
       "<p:sp><p:nvSpPr><p:cNvPr id='0' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm +
           "<a:prstGeom prst='rect'/></p:spPr></p:sp>",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = load(c.tree, "items.pptx");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shapes.size(), c.shapes);
  }
}

// A graphic frame without its graphic is a light grey box; one whose graphic
// the slide cannot show (here a newer chart outside its compatibility
// branch) leaves nothing. Both were kept as empty frames.
TEST_F(SlideObjectsTest, GraphicFramesWithoutAGraphicTheyShow) {
  // Leaves the p:graphicFrame element open; each case adds its graphic and the loop closes it. The
  // prefixes of the two chart elements are declared on those elements themselves.
  const std::string head =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='g'/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></p:xfrm>";
  const struct {
    const char* what;
    std::string graphic;
    size_t shapes;
    bool grey;
  } cases[] = {
      {"no graphic", "", 1, true},
      {"no graphic data", "<a:graphic/>", 1, true},
      {"a newer chart",
       "<a:graphic><a:graphicData uri='http://schemas.microsoft.com/office/drawing/2014/chartex'>"
       "<cx:chart xmlns:cx='http://schemas.microsoft.com/office/drawing/2014/chartex' r:id='rId9'/>"
       "</a:graphicData></a:graphic>",
       0, false},
      {"a chart",
       "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/chart'>"
       "<c:chart xmlns:c='http://schemas.openxmlformats.org/drawingml/2006/chart' r:id='rId9'/>"
       "</a:graphicData></a:graphic>",
       1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = load(head + c.graphic + "</p:graphicFrame>", "frames.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), c.shapes);
    // With no shape expected there is no fill to look at, and indexing the empty list would be out
    // of bounds.
    if (c.shapes == 0) continue;
    const QbFill& fill = record->shapes[0]->fill;
    EXPECT_EQ(fill.kind == 1 && fill.colour == 0xF0F0F0u, c.grey);
  }
}

// A colour change makes its "from" colour transparent only when it turns it
// clear: a "to" colour of alpha 0 (a missing one counts as clear black) and
// useA off. Changes to an opaque colour made the picture's colour
// transparent as well.
TEST_F(SlideObjectsTest, ColourChangesToAClearColourMakeItTransparent) {
  const struct {
    const char* what;
    const char* change;
    uint32_t transparent;
  } cases[] = {
      {"to clear", "<a:clrFrom><a:srgbClr val='00FF00'/></a:clrFrom><a:clrTo><a:srgbClr val='00FF00'>"
                   "<a:alpha val='0'/></a:srgbClr></a:clrTo>", 0x00FF00u},
      {"no to colour", "<a:clrFrom><a:srgbClr val='0000FF'/></a:clrFrom>", 0xFF0000u},
      {"to opaque", "<a:clrFrom><a:srgbClr val='00FF00'/></a:clrFrom><a:clrTo><a:srgbClr val='FF0000'/>"
                    "</a:clrTo>", kQbNoColour},
      {"to half clear", "<a:clrFrom><a:srgbClr val='00FF00'/></a:clrFrom><a:clrTo><a:srgbClr val='00FF00'>"
                        "<a:alpha val='50000'/></a:srgbClr></a:clrTo>", kQbNoColour},
  };
  for (const auto& c : cases) {
    for (const bool useA : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (useA ? ", useA" : ""));
      const std::string pic =
          std::string("<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
                      "<a:blip r:embed='rId9'><a:clrChange") +
          (useA ? " useA='1'" : "") + ">" + c.change +
          "</a:clrChange></a:blip></p:blipFill><p:spPr><a:xfrm><a:off x='0' y='0'/>"
          "<a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>";
      auto record = load(pic, "change.pptx");
      ASSERT_NE(record, nullptr);
      ASSERT_EQ(record->shapes.size(), 1u);
      EXPECT_EQ(record->shapes[0]->pictureTransparent, useA ? kQbNoColour : c.transparent);
    }
  }
}

// A duotone from black recolours the picture in its second colour (read
// through the theme), one to white in its first; any other pair is not
// shown.
TEST_F(SlideObjectsTest, DuotonesFromBlackOrToWhiteRecolourThePicture) {
  struct Case {
    const char* colours;
    int32_t mode;
    uint32_t colour;
  } cases[] = {
      {"<a:prstClr val='black'/><a:schemeClr val='accent1'/>", 1, 0xBD814F},
      {"<a:srgbClr val='000000'/><a:srgbClr val='00FF00'/>", 1, 0x00FF00},
      {"<a:srgbClr val='FF0000'/><a:prstClr val='white'/>", 2, 0x0000FF},
      {"<a:schemeClr val='accent1'/><a:schemeClr val='accent2'/>", 0, kQbNoColour},
      {"<a:prstClr val='black'/>", 0, kQbNoColour},
  };
  for (const Case& c : cases) {
    const std::string pic =
        "<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
        "<a:blip r:embed='rId9'><a:duotone>" + std::string(c.colours) +
        "</a:duotone></a:blip></p:blipFill><p:spPr><a:xfrm><a:off x='0' y='0'/>"
        "<a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr></p:pic>";
    auto record = load(pic, "duotone.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->pictureDuotoneMode, c.mode) << c.colours;
    EXPECT_EQ(record->shapes[0]->pictureDuotone, c.colour) << c.colours;
  }
}

// A picture in an ellipse keeps the ellipse as its outline (it was drawn
// as a rectangle, its corners showing); one in a rectangle stays a plain
// picture frame.
TEST_F(SlideObjectsTest, PicturesKeepTheOutlineTheyAreClippedTo) {
  for (const char* prst : {"ellipse", "rect"}) {
    const std::string pic =
        std::string("<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
                    "<a:blip r:embed='rId9'/></p:blipFill><p:spPr><a:xfrm><a:off x='0' y='0'/>"
                    "<a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='") +
        prst + "'/></p:spPr></p:pic>";
    auto record = load(pic, "outline.pptx");
    ASSERT_NE(record, nullptr) << prst;
    KrShapeFormat* format = buildOnly(*record);
    ASSERT_NE(format, nullptr) << prst;
    const KrShape* shape = static_cast<KrShape*>(format);
    // The expected number is looked up by name and not written out, so the test follows the preset
    // table if its numbering changes.
    EXPECT_EQ(shape->m_nPreset, PresetNumberFromName(prst)) << prst;
  }
}

TEST_F(SlideObjectsTest, PatternFillsOfBothFormats) {
  // Binary: a one-bit 8 x 8 bitmap in the pictures stream; rows of AA are
  // pattern 35, AA and 55 alternating pattern 7, anything else 1.
  struct Case {
    uint8_t even, odd;
    int32_t pattern;
  } cases[] = {{0xAA, 0xAA, 35}, {0xAA, 0x55, 7}, {0x12, 0x34, 1}};
  for (const Case& c : cases) {
    // A complete bitmap header of 40 bytes is built by hand: size, width and height, one plane,
    // one bit per pixel, then the remaining fields. With two palette colours of 4 bytes and eight
    // rows of 4 bytes the image takes 80 bytes.
    Bytes dib = words({40, 8, 8});
    put16(&dib, 1);
    put16(&dib, 1);
    append(&dib, words({0, 32, 0, 0, 2, 0}));
    append(&dib, words({0x000000, 0xFFFFFF}));
    // One byte holds the eight pixels of a row, and three zero bytes follow because bitmap rows
    // are padded to a multiple of four. Forgetting them would shift the rows and spoil the pattern
    // comparison.
    for (int r = 0; r < 8; ++r) append(&dib, Bytes{(r % 2) == 0 ? c.even : c.odd, 0, 0, 0});
    Bytes body(16, 0xAB);
    body.push_back(0xFF);
    append(&body, dib);
    Deck deck;
    deck.pictures = rec(0xF01F, body, 0x7A8);
    // The store entry has to give the size of the whole picture record and its offset in the
    // pictures stream, here 0. The shape then refers to it through 0x4186 with the value 1, as
    // references into the store count from 1.
    Bytes fbse(20, 0);
    append(&fbse, words({static_cast<uint32_t>(deck.pictures.size()), 1, 0}));
    fbse.resize(36, 0);
    deck.documentExtra.push_back(box(kPptDrawingGroup, {box(kPptDggContainer, {box(kPptBStoreContainer, {
                                                             rec(kPptFbse, fbse, 7, 2)})})}));
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                          drawing({box(kPptSpContainer, {fsp(1, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                                         fopt({{0x0180, 1},
                                                                               {0x0181, 0x0000FF},
                                                                               {0x0183, 0x00FF00},
                                                                               {0x4186, 1},
                                                                               {0x01BF, 0x00100010}})})})}));
    PptImporter importer;
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbFill& fill = record->shapes[0]->fill;
    EXPECT_EQ(fill.kind, 2) << c.pattern;
    EXPECT_EQ(fill.pattern, c.pattern);
    EXPECT_EQ(fill.colour, 0x0000FFu);
    EXPECT_EQ(fill.colour2, 0x00FF00u);
  }
  // DrawingML: a preset by name, in its two colours; the page builder's
  // format draws it as a hatch pattern.
  auto record = load(shapeWithProperties("<a:pattFill prst='dkDnDiag'><a:fgClr><a:srgbClr val='FF0000'/></a:fgClr>"
                                         "<a:bgClr><a:srgbClr val='0000FF'/></a:bgClr></a:pattFill>"),
                     "pattern.pptx");
  ASSERT_NE(record, nullptr);
  const QbFill& fill = record->shapes[0]->fill;
  EXPECT_EQ(fill.kind, 2);
  EXPECT_EQ(fill.pattern, 39);
  EXPECT_EQ(fill.colour, 0x0000FFu);
  EXPECT_EQ(fill.colour2, 0xFF0000u);
  KrShapeFormat* format = buildOnly(*record);
  ASSERT_NE(format, nullptr);
  const KrShape* shape = static_cast<KrShape*>(format);
  EXPECT_EQ(shape->m_fill.m_nType, kFillPattern);
  // The number 39 passes unchanged from the record into the frame's format, so both use the same
  // numbering of patterns.
  EXPECT_EQ(shape->m_fill.m_nPattern, 39);
  // An unknown preset shows its fore colour.
  record = load(shapeWithProperties("<a:pattFill prst='nope'><a:fgClr><a:srgbClr val='00FF00'/></a:fgClr></a:pattFill>"),
                "pattern.pptx");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->shapes[0]->fill.kind, 1);
  EXPECT_EQ(record->shapes[0]->fill.colour, 0x00FF00u);
  // A pattern fill naming no pattern shows its background: white when it
  // names no colours either (it was drawn solid black).
  for (const char* empty : {"<a:pattFill/>", "<a:pattFill><a:bgClr><a:srgbClr val='FFFF00'/></a:bgClr></a:pattFill>"}) {
    record = load(shapeWithProperties(empty), "pattern.pptx");
    ASSERT_NE(record, nullptr) << empty;
    EXPECT_EQ(record->shapes[0]->fill.kind, 1) << empty;
    // The length tells the two strings apart: "<a:pattFill/>" has 13 characters and expects white,
    // the longer one names FFFF00 as its background and expects that colour with its bytes
    // reversed.
    EXPECT_EQ(record->shapes[0]->fill.colour, std::string(empty).size() > 20 ? 0x00FFFFu : 0xFFFFFFu) << empty;
  }
}

// The search goes from the slide to the layout and then to the master, and stops at the first one
// that says something. An explicit noFill on the slide counts as saying something, so it must not
// be treated like a missing fill; otherwise the layout's green would show through.
TEST_F(SlideObjectsTest, PlaceholdersWithoutAFormatTakeTheirLayoutsOrMasters) {
  const std::string title = "<p:sp><p:nvSpPr><p:cNvPr id='5' name='t'/><p:cNvSpPr/><p:nvPr><p:ph type='title'/>"
                            "</p:nvPr></p:nvSpPr><p:spPr>";
  struct Case {
    const char* own;     // the slide placeholder's shape properties
    const char* layout;  // the layout placeholder's fill and line
    const char* master;  // the master placeholder's
    int32_t fillKind;
    uint32_t fillColour;
    bool line;
    int32_t tail;
  } cases[] = {
      {"", "<a:solidFill><a:srgbClr val='00FF00'/></a:solidFill><a:ln w='12700'><a:solidFill><a:srgbClr val='0000FF'/>"
           "</a:solidFill><a:tailEnd type='stealth'/></a:ln>",
       "", 1, 0x00FF00, true, 2},
      // Nothing on the layout: the master's.
      {"", "", "<a:solidFill><a:srgbClr val='FF0000'/></a:solidFill>", 1, 0x0000FF, false, 0},
      // Its own no-fill: nothing inherited.
      {"<a:noFill/>", "<a:solidFill><a:srgbClr val='00FF00'/></a:solidFill>", "", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(title + c.own + "</p:spPr></p:sp>");
    std::string& layout = deck.parts["ppt/slideLayouts/slideLayout1.xml"];
    // 9 is the length of "</a:xfrm>", so the text lands directly behind the first transform of the
    // layout. This relies on the layout template having a placeholder with a transform.
    layout.insert(layout.find("</a:xfrm>") + 9, c.layout);
    std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
    // The template's empty tree, 21 characters long, is replaced by one with a title placeholder.
    // Its type has to match the slide's, since the type is what links the two. If the template's
    // tree were no longer empty, find would fail and replace would throw.
    master.replace(master.find("<p:spTree></p:spTree>"), 21,
                   std::string("<p:spTree><p:sp><p:nvSpPr><p:cNvPr id='2' name='T'/><p:cNvSpPr/><p:nvPr>"
                               "<p:ph type='title'/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x='0' y='0'/>"
                               "<a:ext cx='100' cy='100'/></a:xfrm>") +
                       c.master + "</p:spPr></p:sp></p:spTree>");
    auto record = load(deck, "inherit.pptx");
    ASSERT_NE(record, nullptr) << c.layout;
    ASSERT_EQ(record->shapes.size(), 1u) << c.layout;
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.fill.kind, c.fillKind) << c.layout << c.master;
    if (c.fillKind != 0) EXPECT_EQ(s.fill.colour, c.fillColour) << c.layout << c.master;
    EXPECT_EQ(s.line.visible, c.line) << c.layout;
    EXPECT_EQ(s.line.tailEnd, c.tail) << c.layout;
  }
}

// useBgFill stands in for a fill of the shape's own, so the colour has to be looked up the way the
// page's background is: the slide first, then the master. 102030 is expected as 0x302010 and
// AABBCC as 0xCCBBAA because red is the lowest byte.
TEST_F(SlideObjectsTest, ShapesUsingTheBackgroundTakeThePagesBackground) {
  const std::string shape = "<p:sp useBgFill='1'><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                            "<p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='100' cy='100'/></a:xfrm></p:spPr></p:sp>";
  // The slide has no background: the master's (102030).
  auto record = load(shape, "bgfill.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  EXPECT_EQ(record->shapes[0]->fill.kind, 1);
  EXPECT_EQ(record->shapes[0]->fill.colour, 0x302010u);
  // The slide's own background wins.
  PptxTestDeck deck(shape);
  std::string& slide = deck.parts["ppt/slides/slide1.xml"];
  // 8 is the length of "<p:cSld>"; the background becomes the first child of that element, in
  // front of the shape tree.
  slide.insert(slide.find("<p:cSld>") + 8, "<p:bg><p:bgPr><a:solidFill><a:srgbClr val='AABBCC'/></a:solidFill></p:bgPr></p:bg>");
  record = load(deck, "bgfill.pptx");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->shapes[0]->fill.colour, 0xCCBBAAu);
}

// An index picks an entry of a theme list, counting from 1, and phClr inside that entry is
// replaced by the reference's own colour. Index 2 gives the gradient with two stops, the first in
// accent1. Indexes above 1000 select from the background list, 1001 being its first entry, and a
// line index of 0 means no line.
TEST_F(SlideObjectsTest, StyleReferencesTakeTheThemesFillAndLineStyles) {
  const char* fmtScheme =
      "<a:fmtScheme name='f'><a:fillStyleLst><a:solidFill><a:schemeClr val='phClr'/></a:solidFill>"
      "<a:gradFill><a:gsLst><a:gs pos='0'><a:schemeClr val='phClr'/></a:gs><a:gs pos='100000'>"
      "<a:srgbClr val='000000'/></a:gs></a:gsLst><a:lin ang='5400000'/></a:gradFill>"
      "<a:pattFill prst='pct50'><a:fgClr><a:schemeClr val='phClr'/></a:fgClr><a:bgClr><a:srgbClr val='FFFFFF'/>"
      "</a:bgClr></a:pattFill></a:fillStyleLst>"
      "<a:lnStyleLst><a:ln w='9525'><a:solidFill><a:schemeClr val='phClr'/></a:solidFill></a:ln>"
      "<a:ln w='25400'><a:solidFill><a:schemeClr val='phClr'/></a:solidFill><a:prstDash val='dash'/></a:ln>"
      "</a:lnStyleLst><a:effectStyleLst/><a:bgFillStyleLst><a:solidFill><a:srgbClr val='123456'/></a:solidFill>"
      "</a:bgFillStyleLst></a:fmtScheme>";
  struct Case {
    int32_t fillRef, lnRef;
    int32_t fillKind;
    uint32_t colour;
    size_t stops;
    int32_t lineWidth, dash;
    bool line;
  } cases[] = {
      {1, 1, 1, 0xBD814F, 0, 9525, 0, true},
      {2, 2, 3, 0xBD814F, 2, 25400, 5, true},
      {3, 0, 2, 0xBD814F, 0, 12700, 0, false},
      {1001, 0, 1, 0x563412, 0, 12700, 0, false},
      // Past the list: the reference's colour alone.
      {7, 9, 1, 0xBD814F, 0, 38100, 0, true},
  };
  for (const Case& c : cases) {
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='0' y='0'/>"
        "<a:ext cx='100' cy='100'/></a:xfrm></p:spPr><p:style><a:lnRef idx='" + std::to_string(c.lnRef) +
        "'><a:schemeClr val='accent1'/></a:lnRef><a:fillRef idx='" + std::to_string(c.fillRef) +
        "'><a:schemeClr val='accent1'/></a:fillRef><a:effectRef idx='0'><a:schemeClr val='accent1'/></a:effectRef>"
        "<a:fontRef idx='minor'/></p:style></p:sp>";
    PptxTestDeck deck(shape);
    std::string& theme = deck.parts["ppt/theme/theme1.xml"];
    // The format scheme has to go inside a:themeElements, so it is put in front of that closing
    // tag, after the children the template already has.
    theme.insert(theme.find("</a:themeElements>"), fmtScheme);
    auto record = load(deck, "styles.pptx");
    ASSERT_NE(record, nullptr) << c.fillRef;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_EQ(s.fill.kind, c.fillKind) << c.fillRef;
    // The main colour is checked for the gradient and the pattern too: it is the first stop of the
    // one and the foreground of the other, which is phClr, thus accent1, in both entries.
    EXPECT_EQ(s.fill.colour, c.colour) << c.fillRef;
    EXPECT_EQ(s.fill.stops.size(), c.stops) << c.fillRef;
    if (c.fillKind == 2) EXPECT_EQ(s.fill.pattern, 7);
    EXPECT_EQ(s.line.visible, c.line) << c.lnRef;
    // Width, dash and colour mean something just for a visible line; the rows with line index 0
    // carry values for them that are not compared. Index 9 lies past the list and still gives a
    // line, 38100 wide and in the reference's colour.
    if (c.line) {
      EXPECT_EQ(s.line.width, c.lineWidth) << c.lnRef;
      EXPECT_EQ(s.line.dash, c.dash) << c.lnRef;
      EXPECT_EQ(s.line.colour, 0xBD814Fu) << c.lnRef;
    }
  }
}

// A shape's own gradient line overrides its style's line colour with the
// gradient's representative colour (three stops: the middle one), and an own
// line that names no join is rounded.
TEST_F(SlideObjectsTest, OwnGradientLineTakesItsMiddleStopAndRoundJoin) {
  struct Case {
    const char* ln;
    uint32_t colour;
    int32_t join;
  } cases[] = {
      {"<a:ln w='127000'><a:gradFill><a:gsLst><a:gs pos='0'><a:schemeClr val='tx2'/></a:gs>"
       "<a:gs pos='50000'><a:srgbClr val='632523'/></a:gs><a:gs pos='100000'><a:schemeClr val='accent6'/></a:gs>"
       "</a:gsLst><a:lin ang='5400000' scaled='0'/></a:gradFill></a:ln>",
       0x232563, 2},
      // Two stops: their mean.
      {"<a:ln><a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='000000'/></a:gs><a:gs pos='100000'>"
       "<a:srgbClr val='FF0000'/></a:gs></a:gsLst></a:gradFill><a:miter/></a:ln>",
       0x00007F, 1},
      {"<a:ln><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:ln>", 0x00FF00, 2},
  };
  for (const Case& c : cases) {
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='0' y='0'/>"
        "<a:ext cx='100' cy='100'/></a:xfrm><a:noFill/>" + std::string(c.ln) + "</p:spPr><p:style><a:lnRef idx='2'>"
        "<a:schemeClr val='accent1'/></a:lnRef><a:fillRef idx='1'><a:schemeClr val='accent1'/></a:fillRef>"
        "<a:effectRef idx='0'><a:schemeClr val='accent1'/></a:effectRef><a:fontRef idx='minor'/></p:style></p:sp>";
    PptxTestDeck deck(shape);
    auto record = load(deck, "gradline.pptx");
    ASSERT_NE(record, nullptr) << c.ln;
    ASSERT_EQ(record->shapes.size(), 1u);
    const QbShape& s = *record->shapes[0];
    EXPECT_TRUE(s.line.visible) << c.ln;
    EXPECT_EQ(s.line.colour, c.colour) << c.ln;
    EXPECT_EQ(s.line.join, c.join) << c.ln;
  }
}

// Text of a plain text box takes the presentation's default text style; the
// master's "other" style (here left-aligned and small) is not applied to it.
TEST_F(SlideObjectsTest, PlainTextBoxesTakeThePresentationsDefaultTextStyle) {
  const std::string box =
      "<p:sp><p:nvSpPr><p:cNvPr id='3' name='t'/><p:cNvSpPr txBox='1'/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/></a:xfrm></p:spPr><p:txBody><a:bodyPr/>"
      "<a:p><a:r><a:rPr lang='en-US'/><a:t>centred</a:t></a:r></a:p></p:txBody></p:sp>";
  PptxTestDeck deck(box);
  std::string& presentation = deck.parts["ppt/presentation.xml"];
  presentation.insert(presentation.find("</p:presentation>"),
                      "<p:defaultTextStyle><a:lvl1pPr algn='ctr'><a:defRPr sz='2400'/></a:lvl1pPr>"
                      "</p:defaultTextStyle>");
  std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
  master.insert(master.find("</p:txStyles>"),
                "<p:otherStyle><a:lvl1pPr algn='l'><a:defRPr sz='1000'/></a:lvl1pPr></p:otherStyle>");
  auto record = load(deck, "defaultstyle.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbShape& s = *record->shapes[0];
  ASSERT_FALSE(s.paragraphs.empty());
  EXPECT_EQ(s.paragraphs[0].align, 2);
  ASSERT_FALSE(s.paragraphs[0].runs.empty());
  EXPECT_EQ(s.paragraphs[0].runs[0].size, 2400);
}

// Gradient stops keep their opacity: a stop at 80 % drew fully opaque.
TEST_F(SlideObjectsTest, GradientStopsKeepTheirOpacity) {
  const std::string shape =
      "<p:sp><p:nvSpPr><p:cNvPr id='3' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='0' y='0'/>"
      "<a:ext cx='100' cy='100'/></a:xfrm><a:gradFill><a:gsLst><a:gs pos='50000'><a:srgbClr val='102030'>"
      "<a:alpha val='80000'/></a:srgbClr></a:gs><a:gs pos='50000'><a:srgbClr val='517CFC'/></a:gs></a:gsLst>"
      "<a:lin ang='18900000' scaled='1'/></a:gradFill></p:spPr></p:sp>";
  PptxTestDeck deck(shape);
  auto record = load(deck, "alpha.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  const QbFill& fill = record->shapes[0]->fill;
  ASSERT_EQ(fill.stops.size(), 2u);
  EXPECT_EQ(fill.stops[0].alpha, 204);
  EXPECT_EQ(fill.stops[1].alpha, 255);
  EXPECT_EQ(fill.stops[0].position, 50);
}

// The binary number counts from 0 and the stored kind from 1, so 1 becomes 2 and 4 becomes 5; 77
// is cut to the last kind. An unknown name in the XML falls back to a simple line (1) instead.
// Half opacity is 127 in both formats, as 0.5 * 255 = 127.5 loses its fraction.
TEST_F(SlideObjectsTest, CompoundLinesAndLineOpacityOfBothFormats) {
  struct Case {
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t compound, alpha;
  } binary[] = {
      {{{0x01FF, 0x00080008}}, 1, 255},
      {{{0x01FF, 0x00080008}, {0x01CD, 1}, {0x01C1, 0x8000}}, 2, 127},
      {{{0x01FF, 0x00080008}, {0x01CD, 4}}, 5, 255},
      {{{0x01FF, 0x00080008}, {0x01CD, 77}}, 5, 255},  // past the kinds: the last
  };
  for (const Case& c : binary) {
    auto record = loadBinary(c.props);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->line.compound, c.compound);
    EXPECT_EQ(record->shapes[0]->line.alpha, c.alpha);
  }
  const struct {
    const char* ln;
    int32_t compound, alpha;
  } drawing[] = {
      {"<a:ln w='12700' cmpd='dbl'><a:solidFill><a:srgbClr val='FF0000'><a:alpha val='50000'/></a:srgbClr>"
       "</a:solidFill></a:ln>",
       2, 127},
      {"<a:ln cmpd='tri'><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:ln>", 5, 255},
      {"<a:ln cmpd='odd'><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:ln>", 1, 255},
  };
  for (const auto& c : drawing) {
    auto record = load(shapeWithProperties(c.ln), "compound.pptx");
    ASSERT_NE(record, nullptr) << c.ln;
    EXPECT_EQ(record->shapes[0]->line.compound, c.compound) << c.ln;
    EXPECT_EQ(record->shapes[0]->line.alpha, c.alpha) << c.ln;
    KrShapeFormat* format = buildOnly(*record);
    ASSERT_NE(format, nullptr);
    // The builder has to pass on both values, since the record can be right while the frame still
    // draws a plain, opaque line.
    EXPECT_EQ(static_cast<KrShape*>(format)->m_line.m_nCompound, c.compound) << c.ln;
    EXPECT_EQ(static_cast<KrShape*>(format)->m_line.m_nAlpha, c.alpha) << c.ln;
  }
}
