// Slides drawn whole: small decks opened through the document and their
// first slide painted at 96 dpi and 100 %, the pixels looked at where a
// shape's line ends, shadows, outlines and text fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShapeImagePictures.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/records/KrViewport.h"
#include "officex/docx/DocxLoader.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "ppt/PptLoadEntry.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/pptx/PptxLoader.h"
#include "platform/KrSystemFontList.h"
#include "tests/KrCorpusFiles.h"
#include "xml_parser/OoxmlPackage.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

struct Rgb {
  int r, g, b;
  bool dark() const { return r + g + b < 3 * 96; }
  bool white() const { return r > 240 && g > 240 && b > 240; }
};

// A picture of w x h pixels, each from the colour function, as PNG bytes.
template <typename F>
std::string pngOf(int32_t w, int32_t h, F colour) {
  std::string pixels(static_cast<size_t>(w) * h * 3, '\0');
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const Rgb c = colour(x, y);
      char* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<char>(c.r), p[1] = static_cast<char>(c.g), p[2] = static_cast<char>(c.b);
    }
  }
  int32_t size = 0;
  uint8_t* png = PngEncodeToMemory(w, h, 24, reinterpret_cast<const uint8_t*>(pixels.data()), &size);
  if (png == nullptr) return std::string();
  std::string bytes(reinterpret_cast<const char*>(png), static_cast<size_t>(size));
  KrFree(png);
  return bytes;
}

// The slide tree of one picture at (x, y) of cx by cy EMU, with an effect
// list when effects are given, the blip's own effects and an outline of its
// own; addPicture gives the deck the picture (orange) and the slide's
// relationships to it.
std::string pictureTree(const char* x, const char* y, const char* cx, const char* cy,
                        const std::string& effects = std::string(), const std::string& blipEffects = std::string(),
                        const std::string& geometry = "rect") {
  return std::string("<p:pic><p:nvPicPr><p:cNvPr id='3' name='p'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
                     "<a:blip r:embed='rIdP'>") +
         blipEffects + "</a:blip><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x='" + x +
         "' y='" + y + "'/><a:ext cx='" + cx + "' cy='" + cy + "'/></a:xfrm><a:prstGeom prst='" + geometry + "'/>" +
         (effects.empty() ? std::string() : "<a:effectLst>" + effects + "</a:effectLst>") + "</p:spPr></p:pic>";
}

void addPicture(PptxTestDeck& deck) {
  deck.parts["ppt/media/image1.png"] = pngOf(16, 16, [](int32_t, int32_t) { return Rgb{255, 200, 0}; });
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] = PptxTestDeck::rels(
      {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rIdP", "image", "../media/image1.png"}});
}

// This machine's fonts, held while a test measures and draws text with them.
struct MachineFonts {
  MachineFonts() {
    KrSystemFontListSet(nullptr);
    handle = FontEngine::Get();
  }
  ~MachineFonts() {
    if (handle != nullptr) FontEngine::Release(handle);
  }
  MachineFonts(const MachineFonts&) = delete;
  MachineFonts& operator=(const MachineFonts&) = delete;
  FontEngineHandle* handle = nullptr;
};

}  // namespace

class SlideDrawingTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    PptInstallReader();
    KrShapeInstallImagePictures();
    context()->m_status.nStatus = 1;
  }
  void TearDown() override {
    // The document lets its pictures go before the hooks are taken away.
    doc()->clear(true);
    KrShapeInstallPictureHooks(KrShapePictureHooks{});
    m_image.release();
    m_reader.reset();
    KwpDocTestBase::TearDown();
  }

  // Opens the deck and paints its first slide (10 by 7.5 inches) into
  // m_image, 960 by 720 pixels (at 100 %; a larger zoom keeps the top left;
  // a larger height leaves room below the slide). The master's background
  // is made white.
  void paint(PptxTestDeck& deck, const char* name, int32_t zoom = 10000, int32_t height = 720) {
    std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
    const size_t bg = master.find("val='102030'");
    if (bg != std::string::npos) master.replace(bg, 12, "val='FFFFFF'");
    ASSERT_EQ(doc()->openFile(nullptr, deck.write(name).c_str(), 7, 1), 1);
    for (int guard = 0; !doc()->isLoaded() && guard < 100; ++guard) {
      ASSERT_EQ(doc()->continueLoading(doc()->getPageCount() + 1), 1);
    }
    KwpPage* page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(m_image.create(960, height, 16), 1);
    m_image.fill(0xFFFFFF, 255);
    KrPainter painter;
    ASSERT_TRUE(painter.begin(&m_image));
    KrViewport vp = doc()->m_viewport;
    vp.dpiX = vp.dpiY = 96;
    vp.zoom = zoom;
    page->draw(&doc()->m_view, &painter, &vp, true, false, false, false);
  }
  Rgb at(int32_t x, int32_t y) const {
    int32_t w = 0, h = 0;
    m_image.size(&w, &h);
    const int32_t stride = m_image.imageSize() / h;
    const uint16_t p = reinterpret_cast<const uint16_t*>(m_image.bits() + y * stride)[x];
    return Rgb{((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
  }
  // How many pixels of the box (x, y, w, h) the test holds for.
  template <typename F>
  int32_t count(int32_t x, int32_t y, int32_t w, int32_t h, F test) const {
    int32_t n = 0;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) n += test(at(i, j)) ? 1 : 0;
    }
    return n;
  }
  int32_t dark(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return count(x, y, w, h, [](const Rgb& c) { return c.dark(); });
  }
  int32_t inked(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return count(x, y, w, h, [](const Rgb& c) { return !c.white(); });
  }

  // The deck's layout maps the theme's colours the dark way round.
  static void darkenLayout(PptxTestDeck& deck) {
    std::string& layout = deck.parts["ppt/slideLayouts/slideLayout1.xml"];
    layout.replace(layout.find("</p:sldLayout>"), 0,
                   "<p:clrMapOvr><a:overrideClrMapping bg1='dk1' tx1='lt1' bg2='dk2' tx2='lt2'/></p:clrMapOvr>");
  }
  // The deck's first slide as the reader gives it, or null.
  std::unique_ptr<SlidePageRecord> readFirstSlide(PptxTestDeck& deck, const char* name) {
    m_reader = std::make_unique<PptxLoader>();
    if (m_reader->open(deck.write(name).c_str()) != 1) return nullptr;
    std::string layoutKey, masterKey;
    return m_reader->loadSlide(1, &layoutKey, &masterKey);
  }
  // The first line of the last frame of the record built on the first page
  // of a new document of that kind, or null.
  KwpLine* firstLineBuilt(const SlidePageRecord& record, int32_t docType) {
    doc()->clear(true);
    doc()->newDocument(nullptr, docType, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    if (page == nullptr ||
        PresentationLoader::buildPageFrom(doc(), record, page, &doc()->m_floatFrames, nullptr) != 1) {
      return nullptr;
    }
    KwpFrame* f = doc()->m_floatFrames.last();
    return f != nullptr && f->linkedText() != nullptr ? f->linkedText()->first() : nullptr;
  }

  KrDib m_image;
  std::unique_ptr<PptxLoader> m_reader;  // the last deck read, until the test ends
};

// A connector's tail end sits where its path ends and its head end where it
// begins: arrowheads were not drawn on slides at all (no size class), and
// once drawn they came out at the opposite ends.
TEST_F(SlideDrawingTest, ConnectorArrowheadsSitAtTheirOwnEnds) {
  // A level line from (96, 240) to (480, 240) pixels, 3 pixels wide.
  auto connector = [](const std::string& ends) {
    return "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id='6' name='c'/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr>"
           "<a:xfrm><a:off x='914400' y='2286000'/><a:ext cx='3657600' cy='0'/></a:xfrm>"
           "<a:prstGeom prst='straightConnector1'><a:avLst/></a:prstGeom><a:ln w='28575'><a:solidFill>"
           "<a:srgbClr val='000000'/></a:solidFill>" +
           ends + "</a:ln></p:spPr></p:cxnSp>";
  };
  struct Case {
    const char* ends;
    bool head, tail;
  } cases[] = {
      {"<a:tailEnd type='arrow'/>", false, true},
      {"<a:headEnd type='triangle'/>", true, false},
      {"<a:headEnd type='stealth' w='lg' len='lg'/><a:tailEnd type='triangle' w='sm' len='sm'/>", true, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    PptxTestDeck deck(connector(c.ends));
    paint(deck, "arrows.pptx");
    if (HasFatalFailure()) return;
    // Ink just above and below the line, beside either end, is an
    // arrowhead's.
    const int32_t nearHead = inked(97, 236, 12, 2) + inked(97, 243, 12, 2);
    const int32_t nearTail = inked(471, 236, 12, 2) + inked(471, 243, 12, 2);
    EXPECT_EQ(nearHead > 0, c.head) << nearHead;
    EXPECT_EQ(nearTail > 0, c.tail) << nearTail;
    doc()->clear(true);
  }
}

// The binary arrowhead kinds (triangle 1, stealth 2, diamond 3, oval 4, open
// 5) become the line format's (open 2, stealth 3, diamond 4, oval 5) with
// their size classes from the width and length properties.
TEST_F(SlideDrawingTest, BinaryArrowheadsTakeTheirKindsAndSizes) {
  using namespace ppt_test;
  struct Case {
    std::vector<std::pair<uint16_t, uint32_t>> props;
    int32_t startKind, startSize, endKind, endSize;
  } cases[] = {
      {{{0x01D0, 1}, {0x01D1, 5}}, 1, 5, 2, 5},
      {{{0x01D0, 2}, {0x01D2, 0}, {0x01D3, 0}, {0x01D1, 3}, {0x01D4, 2}, {0x01D5, 2}}, 3, 1, 4, 9},
      {{{0x01D1, 4}, {0x01D4, 2}, {0x01D5, 0}}, 0, 0, 5, 7},
      // Kinds past the table draw nothing.
      {{{0x01D1, 9}}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint16_t, uint32_t>> props = {{0x01FF, 0x00080008}};
    props.insert(props.end(), c.props.begin(), c.props.end());
    Deck deck;
    deck.slides.push_back(box(kPptSlide, {slideAtom(0x80000000, 0),
                                          drawing({box(kPptSpContainer, {fsp(20, 1025, 0xA00), anchor16(0, 0, 100, 100),
                                                                         fopt(props)})})}));
    PptImporter importer;
    auto record = deck.firstSlide(&importer);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPpt, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(PresentationLoader::buildPageFrom(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
    KwpFrame* f = doc()->m_floatFrames.last();
    ASSERT_NE(f, nullptr);
    auto* shape = static_cast<KrShape*>(f->shapeFormat());
    ASSERT_NE(shape, nullptr);
    SCOPED_TRACE(c.endKind);
    EXPECT_EQ(shape->m_line.startKind(), c.startKind);
    EXPECT_EQ(shape->m_line.endKind(), c.endKind);
    if (c.startKind != 0) EXPECT_EQ(shape->m_line.startSize(), c.startSize);
    if (c.endKind != 0) EXPECT_EQ(shape->m_line.endSize(), c.endSize);
  }
}

// A picture's outer shadow is cast by the picture: the shadow was cast from
// the shape drawn without its picture, which has no fill or line, so
// nothing came of it.
TEST_F(SlideDrawingTest, PicturesCastTheirOuterShadows) {
  PptxTestDeck deck(pictureTree("457200", "457200", "2286000", "1828800",
                                "<a:outerShdw blurRad='0' dist='127000' dir='2700000' algn='tl' "
                                "rotWithShape='0'><a:srgbClr val='000000'/></a:outerShdw>"));
  addPicture(deck);
  paint(deck, "picshadow.pptx");
  if (HasFatalFailure()) return;
  // The picture covers (48, 48) to (288, 240); the shadow lies about 9
  // pixels right of and below it.
  EXPECT_EQ(count(100, 100, 20, 20, [](const Rgb& c) { return c.r > 200 && c.b < 60; }), 400);
  EXPECT_GT(dark(290, 80, 4, 100), 300);
  EXPECT_GT(dark(80, 242, 100, 4), 300);
  // Above and left of the picture stays white.
  EXPECT_EQ(inked(40, 80, 6, 100), 0);
}

// A picture with effects is drawn from its effects' content, which sits a
// whole number of pixels from the picture's box: placed by the box's margin
// unrounded, at a zoom that puts the margin between pixels (3 pixels of
// margin at 125 % are 3.75) the content landed a pixel up and left, its
// last column and row showing the shadow or glow beneath.
TEST_F(SlideDrawingTest, PicturesWithEffectsKeepTheirEdgesOnTheirBox) {
  struct Case {
    const char* effect;
    int32_t zoom;
  };
  const Case cases[] = {
      {"<a:outerShdw blurRad='0' dist='127000' dir='2700000' algn='tl' rotWithShape='0'>"
       "<a:srgbClr val='000000'/></a:outerShdw>",
       12500},
      {"<a:outerShdw blurRad='0' dist='127000' dir='2700000' algn='tl' rotWithShape='0'>"
       "<a:srgbClr val='000000'/></a:outerShdw>",
       10000},
      {"<a:glow rad='127000'><a:srgbClr val='FF00FF'/></a:glow>", 12500},
  };
  const auto orange = [](const Rgb& c) { return c.r > 240 && c.g > 185 && c.g < 215 && c.b < 30; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect).substr(0, 12) + " at " + std::to_string(c.zoom));
    TearDown();
    SetUp();
    PptxTestDeck deck(pictureTree("457200", "457200", "2286000", "1828800", c.effect));
    addPicture(deck);
    paint(deck, "picedges.pptx", c.zoom);
    if (HasFatalFailure()) return;
    // The picture's box, on whole pixels at both zooms.
    const int32_t l = 48 * c.zoom / 10000, t = l, r = 288 * c.zoom / 10000, b = 240 * c.zoom / 10000;
    const int32_t w = r - l, h = b - t;
    EXPECT_EQ(count(l, t + 8, 1, h - 16, orange), h - 16) << "first column";
    EXPECT_EQ(count(r - 1, t + 8, 1, h - 16, orange), h - 16) << "last column";
    EXPECT_EQ(count(l + 8, t, w - 16, 1, orange), w - 16) << "first row";
    EXPECT_EQ(count(l + 8, b - 1, w - 16, 1, orange), w - 16) << "last row";
    EXPECT_EQ(count(r, t + 20, 1, h - 40, orange), 0) << "right of the picture";
    EXPECT_EQ(count(l + 20, b, w - 40, 1, orange), 0) << "below the picture";
  }
}

// What a slide's shapes cast past its edges is not drawn: a glow or shadow
// reaching past the slide lay over whatever the view shows there (the
// slide below, in a view of slides one under the other).
TEST_F(SlideDrawingTest, EffectsEndAtTheSlidesEdges) {
  PptxTestDeck deck(pictureTree("0", "4572000", "9144000", "2286000",
                                "<a:glow rad='228600'><a:srgbClr val='FF00FF'/></a:glow>"
                                "<a:outerShdw blurRad='0' dist='190500' dir='5400000' algn='tl' "
                                "rotWithShape='0'><a:srgbClr val='000000'/></a:outerShdw>"));
  addPicture(deck);
  paint(deck, "offslide.pptx", 10000, 760);
  if (HasFatalFailure()) return;
  // The picture fills the slide's lower third; its glow shows above it.
  EXPECT_EQ(count(100, 600, 760, 100, [](const Rgb& c) { return c.r > 240 && c.g > 185 && c.b < 30; }), 76000);
  EXPECT_GT(inked(100, 470, 760, 8), 0);
  // Below the slide nothing is drawn.
  EXPECT_EQ(inked(0, 720, 960, 40), 0);
}

// A bevelled shape seen straight on keeps its outline: the bevel's faces
// were drawn without it.
TEST_F(SlideDrawingTest, BevelledShapesKeepTheirOutline) {
  struct Case {
    const char* threeD;
    bool outline;
  } cases[] = {
      {"<a:sp3d><a:bevelT w='63500' h='25400'/></a:sp3d>", true},
      {"<a:scene3d><a:camera prst='orthographicFront'/><a:lightRig rig='threePt' dir='t'/></a:scene3d>"
       "<a:sp3d><a:bevelT w='63500' h='25400'/></a:sp3d>",
       true},
      {"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threeD);
    // (96, 96) to (336, 288) pixels, a 4-pixel blue line over a red fill.
    PptxTestDeck deck(std::string("<p:sp><p:nvSpPr><p:cNvPr id='5' name='b'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                                  "<a:xfrm><a:off x='914400' y='914400'/><a:ext cx='2286000' cy='1828800'/></a:xfrm>"
                                  "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val='FF0000'/>"
                                  "</a:solidFill><a:ln w='38100'><a:solidFill><a:srgbClr val='0000FF'/></a:solidFill>"
                                  "</a:ln>") +
                      c.threeD + "</p:spPr></p:sp>");
    paint(deck, "bevel.pptx");
    if (HasFatalFailure()) return;
    auto blue = [](const Rgb& p) { return p.b > 200 && p.r < 60 && p.g < 60; };
    // Along the left and top edges, and none inside.
    EXPECT_EQ(count(95, 150, 2, 80, blue) > 120, c.outline);
    EXPECT_EQ(count(150, 95, 80, 2, blue) > 120, c.outline);
    EXPECT_EQ(count(180, 160, 40, 40, blue), 0);
    doc()->clear(true);
  }
}

// A bevel without a scene of its own is seen as under the front camera and
// the three-point rig lit from the top, its face in its fill colour and its
// edges lit and shaded; it was drawn through the old default view as a dark
// inset, face and all.
TEST_F(SlideDrawingTest, BevelsWithoutASceneAreSeenFromTheFront) {
  const char* threeD[2] = {"<a:sp3d><a:bevelT w='152400' h='50800'/></a:sp3d>",
                           "<a:scene3d><a:camera prst='orthographicFront'/><a:lightRig rig='threePt' dir='t'/>"
                           "</a:scene3d><a:sp3d><a:bevelT w='152400' h='50800'/></a:sp3d>"};
  Rgb face[2], edge[2];
  for (int k = 0; k < 2; ++k) {
    // (96, 96) to (336, 288) pixels, blue.
    PptxTestDeck deck(std::string("<p:sp><p:nvSpPr><p:cNvPr id='5' name='b'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                                  "<a:xfrm><a:off x='914400' y='914400'/><a:ext cx='2286000' cy='1828800'/></a:xfrm>"
                                  "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val='4F81BD'/>"
                                  "</a:solidFill>") +
                      threeD[k] + "</p:spPr></p:sp>");
    paint(deck, "bevel-scene.pptx");
    if (HasFatalFailure()) return;
    face[k] = at(216, 192);
    edge[k] = at(216, 100);  // the top edge's slope, 4 pixels in
    doc()->clear(true);
  }
  for (const auto& pair : {std::make_pair(face[0], face[1]), std::make_pair(edge[0], edge[1])}) {
    EXPECT_NEAR(pair.first.r, pair.second.r, 12);
    EXPECT_NEAR(pair.first.g, pair.second.g, 12);
    EXPECT_NEAR(pair.first.b, pair.second.b, 12);
  }
}

// A box that fits its text, anchored at the bottom, in a group that halves
// it (the text keeps its size) grows upwards to hold its lines: its text
// spilled out of its top.
TEST_F(SlideDrawingTest, BoxesFittingTheirTextInAShrunkenGroupHoldIt) {
  std::string lines;
  for (const char* word : {"one", "two", "three", "four", "five"}) {
    lines += std::string("<a:p><a:r><a:rPr sz='2400'/><a:t>") + word + "</a:t></a:r></a:p>";
  }
  PptxTestDeck deck(
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='50' name='G'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
      "<a:off x='914400' y='2743200'/><a:ext cx='2286000' cy='1371600'/><a:chOff x='0' y='0'/>"
      "<a:chExt cx='4572000' cy='2743200'/></a:xfrm></p:grpSpPr><p:sp><p:nvSpPr><p:cNvPr id='51' name='T'/>"
      "<p:cNvSpPr txBox='1'/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='4572000' cy='2743200'/>"
      "</a:xfrm><a:prstGeom prst='rect'><a:avLst/></a:prstGeom><a:ln w='25400'><a:solidFill><a:srgbClr val='FF0000'/>"
      "</a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr wrap='square' anchor='b'><a:spAutoFit/></a:bodyPr>" +
      lines + "</p:txBody></p:sp></p:grpSp>");
  MachineFonts fonts;
  ASSERT_NE(fonts.handle, nullptr);
  paint(deck, "grown.pptx");
  if (HasFatalFailure()) return;
  auto red = [](const Rgb& p) { return p.r > 200 && p.g < 80 && p.b < 80; };
  // The box spans x 96..336; its line's top row, and the text's first row.
  int32_t boxTop = -1, textTop = -1;
  for (int32_t y = 0; y < 720 && (boxTop < 0 || textTop < 0); ++y) {
    if (boxTop < 0 && count(150, y, 100, 1, red) > 80) boxTop = y;
    if (textTop < 0 && count(100, y, 230, 1, [&](const Rgb& p) { return p.dark() && !red(p); }) > 0) textTop = y;
  }
  ASSERT_GE(textTop, 0);
  ASSERT_GE(boxTop, 0);
  EXPECT_LT(boxTop, textTop);
  // Its bottom stays where the group puts it (y 432).
  EXPECT_GT(count(150, 428, 100, 8, red), 80);
}

// A diagram whose producer saved no drawing for it is laid out from its data,
// layout, quick style and colour parts (here those of a corpus deck, whose
// default layout is five boxes in rows of two); it was left out. So is one
// whose saved drawing holds nothing but the empty shape tree: that drawing
// hid the whole diagram.
TEST_F(SlideDrawingTest, DiagramsWithoutADrawingAreLaidOut) {
  OoxmlPackage source;
  ASSERT_TRUE(source.open(KrString((KrCorpusDir() + "/pptx/SmartArt.pptx").c_str())));
  auto part = [&](const char* name) {
    uint32_t size = 0;
    const int32_t at = source.findEntry(name);
    uint8_t* bytes = at >= 0 ? source.loadEntry(at, &size) : nullptr;
    std::string out = bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
    KrFree(bytes);
    return out;
  };
  for (const bool emptyDrawing : {false, true}) {
    SCOPED_TRACE(emptyDrawing ? "empty saved drawing" : "no saved drawing");
    PptxTestDeck deck(
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='Diagram'/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x='914400' y='457200'/><a:ext cx='7315200' cy='5486400'/></p:xfrm>"
        "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/diagram'>"
        "<dgm:relIds xmlns:dgm='http://schemas.openxmlformats.org/drawingml/2006/diagram' r:dm='rIdD' r:lo='rIdL' "
        "r:qs='rIdQ' r:cs='rIdC'/></a:graphicData></a:graphic></p:graphicFrame>");
    const char* names[4] = {"data1.xml", "layout1.xml", "quickStyle1.xml", "colors1.xml"};
    for (const char* n : names) {
      deck.parts[std::string("ppt/diagrams/") + n] = part((std::string("ppt/diagrams/") + n).c_str());
      ASSERT_FALSE(deck.parts[std::string("ppt/diagrams/") + n].empty()) << n;
    }
    // The saved drawing holds only its empty shape tree; without it no
    // relationship names the drawing the data part points at (rId6).
    deck.parts["ppt/slides/_rels/slide1.xml.rels"] =
        PptxTestDeck::rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                            {"rIdD", "diagramData", "../diagrams/data1.xml"},
                            {"rIdL", "diagramLayout", "../diagrams/layout1.xml"},
                            {"rIdQ", "diagramQuickStyle", "../diagrams/quickStyle1.xml"},
                            {"rIdC", "diagramColors", "../diagrams/colors1.xml"},
                            {emptyDrawing ? "rId6" : "rIdX", "diagramDrawing", "../diagrams/drawing1.xml"}});
    deck.parts["ppt/diagrams/drawing1.xml"] =
        "<?xml version='1.0'?><dsp:drawing xmlns:dsp='http://schemas.microsoft.com/office/drawing/2008/diagram' "
        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><dsp:spTree><dsp:nvGrpSpPr>"
        "<dsp:cNvPr id='0' name=''/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/></dsp:spTree></dsp:drawing>";
    PptxLoader reader;
    ASSERT_EQ(reader.open(deck.write("diagram.pptx").c_str()), 1);
    std::string layout, master;
    auto record = reader.loadSlide(1, &layout, &master);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    ASSERT_EQ(record->shapes[0]->kind, QbShape::kGroup);
    const auto* group = static_cast<const QbGroup*>(record->shapes[0].get());
    ASSERT_EQ(group->members.size(), 5u);
    // Inside the frame (twips 1440, 720 to 12960, 9360), two boxes a row; the
    // fifth centred below.
    const KrRect frame(1440, 720, 12960, 9360);
    for (const auto& m : group->members) {
      EXPECT_GE(m->rect.left, frame.left);
      EXPECT_GE(m->rect.top, frame.top);
      EXPECT_LE(m->rect.right, frame.right);
      EXPECT_LE(m->rect.bottom, frame.bottom);
    }
    EXPECT_EQ(group->members[0]->rect.top, group->members[1]->rect.top);
    EXPECT_LT(group->members[0]->rect.right, group->members[1]->rect.left);
    EXPECT_GT(group->members[2]->rect.top, group->members[0]->rect.bottom);
    const int32_t middle = (frame.left + frame.right) / 2;
    EXPECT_NEAR((group->members[4]->rect.left + group->members[4]->rect.right) / 2, middle, 20);
  }
}

// A Strict package names its relationships and its parts' namespaces
// under purl.oclc.org: its pictures are found as a transitional package's.
TEST_F(SlideDrawingTest, StrictPackagesShowTheirPictures) {
  PptxTestDeck deck(pictureTree("457200", "457200", "2286000", "1828800"));
  addPicture(deck);
  const std::pair<std::string, std::string> strict[] = {
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"},
      {"http://schemas.openxmlformats.org/presentationml/2006/main", "http://purl.oclc.org/ooxml/presentationml/main"}};
  for (auto& part : deck.parts) {
    for (const auto& ns : strict) {
      for (size_t at = part.second.find(ns.first); at != std::string::npos; at = part.second.find(ns.first, at)) {
        part.second.replace(at, ns.first.size(), ns.second);
      }
    }
  }
  paint(deck, "strict.pptx");
  if (HasFatalFailure()) return;
  EXPECT_EQ(count(100, 100, 20, 20, [](const Rgb& c) { return c.r > 200 && c.b < 60 && c.g > 150; }), 400);
}

// A preset's text goes in the preset's text rectangle: a cloud callout's
// text took the whole box. The frame's insets reach the rectangle (a sixth
// of the box on each side for the cloud; for a round rectangle 0.29289 of
// its corner's radius, a sixth of the shorter side by default).
TEST_F(SlideDrawingTest, PresetTextGoesInThePresetsTextRectangle) {
  struct Case {
    const char* preset;
    int32_t left, top;  // the frame's left and top text insets, twips, about
    const char* adjust = "";
  } cases[] = {
      {"cloudCallout", 144 + 4320 * 166 / 1000, 72 + 2880 * 166 / 1000},
      {"ellipse", 144 + 4320 * 146 / 1000, 72 + 2880 * 146 / 1000},
      {"roundRect", 144 + 480 * 29289 / 100000, 72 + 480 * 29289 / 100000},
      {"roundRect", 144 + 1440 * 29289 / 100000, 72 + 1440 * 29289 / 100000, "<a:gd name='adj' fmla='val 50000'/>"},
      {"rect", 144, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    PptxTestDeck deck(std::string("<p:sp><p:nvSpPr><p:cNvPr id='8' name='Shape'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                                  "<p:spPr><a:xfrm><a:off x='457200' y='457200'/><a:ext cx='2743200' cy='1828800'/>"
                                  "</a:xfrm><a:prstGeom prst='") +
                      c.preset + "'><a:avLst>" + c.adjust +
                      "</a:avLst></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>Text</a:t></a:r>"
                      "</a:p></p:txBody></p:sp>");
    paint(deck, "textrect.pptx");
    if (HasFatalFailure()) return;
    KwpFrame* frame = nullptr;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (f->m_name == "Shape") frame = f;
    }
    ASSERT_NE(frame, nullptr);
    EXPECT_NEAR(frame->m_textInsets[0], c.left, 16);
    EXPECT_NEAR(frame->m_textInsets[1], c.top, 16);
    doc()->clear(true);
  }
}

// A centred word wider than its box on a slide runs past both edges, as
// the presentation shows it (a box that does not wrap); it started at the
// left edge and ran past the right one only.
TEST_F(SlideDrawingTest, CentredTextWiderThanItsBoxRunsPastBothEdges) {
  // A box of 96 x 96 pixels at (384, 288), no insets, a long word at 40
  // points.
  PptxTestDeck deck(
      "<p:sp><p:nvSpPr><p:cNvPr id='8' name='Box'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x='3657600' y='2743200'/><a:ext cx='914400' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/>"
      "</p:spPr><p:txBody><a:bodyPr wrap='none' lIns='0' tIns='0' rIns='0' bIns='0'/><a:p><a:pPr algn='ctr'/><a:r>"
      "<a:rPr sz='4000'/><a:t>WWWWWWWW</a:t></a:r></a:p></p:txBody></p:sp>");
  // The text is measured and drawn with this machine's fonts.
  MachineFonts fonts;
  ASSERT_NE(fonts.handle, nullptr);
  paint(deck, "overflow.pptx");
  if (HasFatalFailure()) return;
  const int32_t leftOfBox = inked(300, 288, 80, 60), rightOfBox = inked(484, 288, 80, 60);
  EXPECT_GT(leftOfBox, 200);
  EXPECT_NEAR(leftOfBox, rightOfBox, (leftOfBox + rightOfBox) / 4);
}

// Text running down its box (vert), in a shape or a table cell, lays its
// Latin letters on their side, along the column; they were drawn upright,
// each advanced only by its own width, so a row of narrow letters piled up
// into a thin overlapping stack.
TEST_F(SlideDrawingTest, VerticalTextLaysLatinLettersOnTheirSide) {
  // A box of 96 x 480 pixels at (384, 96), no insets, "iiiiiiiiii" at 40
  // points in black.
  const std::string run =
      "<a:r><a:rPr sz='4000'><a:solidFill><a:srgbClr val='000000'/></a:solidFill></a:rPr><a:t>iiiiiiiiii</a:t></a:r>";
  const std::string trees[] = {
      "<p:sp><p:nvSpPr><p:cNvPr id='8' name='Box'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x='3657600' y='914400'/><a:ext cx='914400' cy='4572000'/></a:xfrm><a:prstGeom prst='rect'/>"
      "</p:spPr><p:txBody><a:bodyPr vert='vert' lIns='0' tIns='0' rIns='0' bIns='0'/><a:p>" +
          run + "</a:p></p:txBody></p:sp>",
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='Table'/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x='3657600' y='914400'/><a:ext cx='914400' cy='4572000'/></p:xfrm>"
      "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/table'><a:tbl><a:tblPr/>"
      "<a:tblGrid><a:gridCol w='914400'/></a:tblGrid><a:tr h='4572000'><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>"
      "<a:p>" +
          run +
          "</a:p></a:txBody><a:tcPr vert='vert' marL='0' marR='0' marT='0' marB='0'/></a:tc></a:tr></a:tbl>"
          "</a:graphicData></a:graphic></p:graphicFrame>",
  };
  MachineFonts fonts;
  ASSERT_NE(fonts.handle, nullptr);
  for (const std::string& tree : trees) {
    SCOPED_TRACE(tree.substr(0, 20));
    PptxTestDeck deck(tree);
    paint(deck, "vertical.pptx");
    if (HasFatalFailure()) return;
    // Columns of the box holding ink: a letter on its side spans its height
    // (some 35 pixels) across the column, an upright 'i' only its stem.
    int32_t columns = 0, top = 720, bottom = -1;
    for (int32_t x = 384; x < 480; ++x) {
      if (dark(x, 96, 1, 480) > 0) ++columns;
    }
    for (int32_t y = 96; y < 576; ++y) {
      if (dark(384, y, 96, 1) > 0) top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_GE(columns, 24);
    // Ten letters laid along the column: their widths (some 11 pixels each)
    // end to end, not one letter's height.
    EXPECT_GE(bottom - top, 80);
    EXPECT_LE(bottom - top, 160);
  }
}

// A layout's colour-map override maps the colours of its slides: text in tx1
// and the background in bg1 follow the override (a dark section header), not
// the master's map; and text in all capitals is set in capitals.
TEST_F(SlideDrawingTest, LayoutColourMapsAndCapitals) {
  PptxTestDeck deck(
      "<p:sp><p:nvSpPr><p:cNvPr id='4' name='Text'/><p:cNvSpPr txBox='1'/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x='914400' y='2743200'/><a:ext cx='6400800' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz='3600' cap='all'><a:solidFill><a:schemeClr val='tx1'/></a:solidFill>"
      "</a:rPr><a:t>tx1 text</a:t></a:r></a:p></p:txBody></p:sp>");
  std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
  const std::string solidBg = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val='102030'/></a:solidFill></p:bgPr></p:bg>";
  master.replace(master.find(solidBg), solidBg.size(), "<p:bg><p:bgRef idx='1001'><a:schemeClr val='bg1'/></p:bgRef></p:bg>");
  std::string& theme = deck.parts["ppt/theme/theme1.xml"];
  theme.replace(theme.find("</a:themeElements>"), 0,
                "<a:fmtScheme name='f'><a:fillStyleLst/><a:bgFillStyleLst><a:solidFill><a:schemeClr val='phClr'/>"
                "</a:solidFill></a:bgFillStyleLst></a:fmtScheme>");
  darkenLayout(deck);
  auto record = readFirstSlide(deck, "colourmap.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->shapes.size(), 1u);
  ASSERT_FALSE(record->shapes[0]->paragraphs.empty());
  const SlideTextRun& run = record->shapes[0]->paragraphs[0].runs.at(0);
  EXPECT_EQ(run.colour, 0xFFFFFFu);  // lt1
  EXPECT_EQ(run.caps, 1);
  EXPECT_EQ(record->background.kind, 1);
  EXPECT_EQ(record->background.colour, 0x000000u);  // dk1
  // On the page the run's text is drawn in capitals.
  KwpLine* line = firstLineBuilt(*record, kKwpDocPptx);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->getAt(0), nullptr);
  const KwpCharProps& props = KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex);
  EXPECT_NE(props.extFlags & kKwpExtAllCaps, 0);
}

// A background's own solid colour keeps its opacity (it was drawn opaque);
// without one it stays opaque.
TEST_F(SlideDrawingTest, SolidBackgroundsKeepTheirOpacity) {
  struct Case {
    const char* colour;
    int32_t alpha;
  } cases[] = {{"<a:srgbClr val='336699'><a:alpha val='50000'/></a:srgbClr>", 127},
               {"<a:srgbClr val='336699'><a:alpha val='0'/></a:srgbClr>", 0},
               {"<a:srgbClr val='336699'/>", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    PptxTestDeck deck("");
    std::string& slide = deck.parts["ppt/slides/slide1.xml"];
    slide.insert(slide.find("<p:cSld>") + 8,
                 std::string("<p:bg><p:bgPr><a:solidFill>") + c.colour + "</a:solidFill><a:effectLst/></p:bgPr></p:bg>");
    auto record = readFirstSlide(deck, "bgalpha.pptx");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->background.kind, 1);
    EXPECT_EQ(record->background.colour, 0x996633u);
    EXPECT_EQ(record->background.alpha, c.alpha);
  }
}

// A binary presentation's bulleted paragraph whose first line does not hang
// sets its text right after the bullet; a hanging one goes to the margin
// with a tab. A DrawingML paragraph that does not hang keeps a space.
TEST_F(SlideDrawingTest, BulletsMeetTheirTextAsTheIndentsSay) {
  struct Case {
    bool binary;
    int32_t leftMargin, indent;
    char16_t after;  // the cell after the bullet
  } cases[] = {{true, 0, 0, u'T'}, {true, 360, 0, u'T'}, {true, 360, -360, u'\t'}, {false, 0, 0, u' '},
               {false, 360, -360, u'\t'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.binary) + " " + std::to_string(c.indent));
    SlidePageRecord record;
    auto shape = std::make_unique<QbShape>();
    shape->rect = KrRect(0, 0, 4000, 1000);
    shape->legacyGeometry = c.binary;
    SlideParagraph para;
    para.bullet = u"\u2022";
    para.leftMargin = c.leftMargin;
    para.indent = c.indent;
    SlideTextRun run;
    run.text = u"Text";
    para.runs.push_back(run);
    shape->paragraphs.push_back(para);
    record.shapes.push_back(std::move(shape));
    KwpLine* line = firstLineBuilt(record, c.binary ? kKwpDocPpt : kKwpDocPptx);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->getAt(1), nullptr);
    EXPECT_EQ(line->getAt(0)->code, 0x2022);
    EXPECT_EQ(line->getAt(1)->code, c.after);
  }
}

// A bullet character is set in its paragraph's first run without that run's
// bold, italic and underline (a paragraph opening with a link drew the
// link's underline under its bullet and the gap after it); a number takes
// them.
TEST_F(SlideDrawingTest, OnlyNumbersTakeTheirFirstRunsBoldItalicAndUnderline) {
  constexpr uint16_t kFaces = kKwpStyleBold | kKwpStyleItalic | kKwpStyleUnderline;
  struct Case {
    const char16_t* bullet;
    bool numbered;
    uint16_t expected;
  } cases[] = {{u"\u2022", false, 0}, {u"1.", true, kFaces}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbered);
    SlidePageRecord record;
    auto shape = std::make_unique<QbShape>();
    shape->rect = KrRect(0, 0, 4000, 1000);
    SlideParagraph para;
    para.bullet = c.bullet;
    para.bulletNumbered = c.numbered;
    para.leftMargin = 360;
    para.indent = -360;
    SlideTextRun run;
    run.text = u"Link";
    run.bold = run.italic = run.underline = true;
    para.runs.push_back(run);
    shape->paragraphs.push_back(para);
    record.shapes.push_back(std::move(shape));
    KwpLine* line = firstLineBuilt(record, kKwpDocPptx);
    ASSERT_NE(line, nullptr);
    const int32_t label = static_cast<int32_t>(std::u16string(c.bullet).size());
    // The bullet's characters and the tab after them, then the text.
    for (int32_t i = 0; i <= label + 1; ++i) {
      ASSERT_NE(line->getAt(i), nullptr);
      const KwpCharProps& props = KwpChar::recordIn(&doc()->m_charProps, line->getAt(i)->propIndex);
      EXPECT_EQ(props.style & kFaces, i <= label ? c.expected : kFaces) << i;
    }
    EXPECT_EQ(line->getAt(label)->code, u'\t');
  }
  // The reader tells a number from a bullet character.
  PptxTestDeck deck(
      "<p:sp><p:nvSpPr><p:cNvPr id='4' name='List'/><p:cNvSpPr txBox='1'/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x='914400' y='914400'/><a:ext cx='6400800' cy='914400'/></a:xfrm><a:prstGeom prst='rect'/></p:spPr>"
      "<p:txBody><a:bodyPr/><a:p><a:pPr><a:buChar char='-'/></a:pPr><a:r><a:t>one</a:t></a:r></a:p>"
      "<a:p><a:pPr><a:buAutoNum type='arabicPeriod'/></a:pPr><a:r><a:t>two</a:t></a:r></a:p></p:txBody></p:sp>");
  auto slide = readFirstSlide(deck, "bullets.pptx");
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(slide->shapes.size(), 1u);
  const std::vector<SlideParagraph>& paras = slide->shapes[0]->paragraphs;
  ASSERT_EQ(paras.size(), 2u);
  EXPECT_EQ(paras[0].bullet, u"-");
  EXPECT_FALSE(paras[0].bulletNumbered);
  EXPECT_EQ(paras[1].bullet, u"1.");
  EXPECT_TRUE(paras[1].bulletNumbered);
}

// A picture faded by a fixed opacity lets what lies beneath show through, as
// a picture fill's opacity does: drawn opaque, a 10 % overlay hid the slide
// under it. A picture in an outline, or with effects, fades the same way.
TEST_F(SlideDrawingTest, FadedPicturesLetTheSlideShowThrough) {
  struct Case {
    const char* opacity;  // the blip's effects
    const char* geometry;
    int32_t blue;  // the picture is orange over white
    const char* effects = "";
  } cases[] = {
      {"", "rect", 0},
      {"<a:alphaModFix amt='10000'/>", "rect", 230},
      {"<a:alphaModFix amt='40000'/>", "rect", 153},
      {"<a:alphaModFix amt='10000'/>", "ellipse", 230},
      // One with effects, drawn through its outline.
      {"<a:alphaModFix amt='10000'/>", "rect", 230,
       "<a:effectLst><a:glow rad='63500'><a:srgbClr val='0000FF'/></a:glow></a:effectLst>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opacity) + " " + c.geometry);
    PptxTestDeck deck(pictureTree("457200", "457200", "2286000", "1828800", c.effects, c.opacity, c.geometry));
    addPicture(deck);
    paint(deck, "faded.pptx");
    if (HasFatalFailure()) return;
    // The picture covers (48, 48) to (288, 240); its middle.
    const Rgb mid = at(168, 144);
    EXPECT_NEAR(mid.b, c.blue, 20);
    EXPECT_GT(mid.r, 230);
    doc()->clear(true);
  }
}

// A slide's headers and footers take the slide's colour map, a layout's
// override included: its footer placeholder's text (in tx1 by the master's
// footer placeholder) and the master's own slide number (a text box in tx1)
// are light on the dark background the override gives, not dark on it.
TEST_F(SlideDrawingTest, HeadersAndFootersTakeTheLayoutsColourMap) {
  PptxTestDeck deck(
      "<p:sp><p:nvSpPr><p:cNvPr id='5' name='Footer'/><p:cNvSpPr/><p:nvPr><p:ph type='ftr' idx='11'/></p:nvPr>"
      "</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>footer</a:t></a:r></a:p></p:txBody></p:sp>");
  std::string& master = deck.parts["ppt/slideMasters/slideMaster1.xml"];
  master.replace(master.find("<p:spTree></p:spTree>"), 21,
                 "<p:spTree><p:sp><p:nvSpPr><p:cNvPr id='6' name='Footer'/><p:cNvSpPr/><p:nvPr><p:ph type='ftr' "
                 "idx='11'/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x='914400' y='6172200'/><a:ext cx='2743200' "
                 "cy='365125'/></a:xfrm></p:spPr><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr sz='1200'>"
                 "<a:solidFill><a:schemeClr val='tx1'/></a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle><a:p/>"
                 "</p:txBody></p:sp><p:sp><p:nvSpPr><p:cNvPr id='7' name='Number'/><p:cNvSpPr txBox='1'/><p:nvPr/>"
                 "</p:nvSpPr><p:spPr><a:xfrm><a:off x='7315200' y='6172200'/><a:ext cx='914400' cy='365125'/>"
                 "</a:xfrm><a:prstGeom prst='rect'/></p:spPr><p:txBody><a:bodyPr/><a:p><a:fld id='{1}' "
                 "type='slidenum'><a:rPr sz='1200'><a:solidFill><a:schemeClr val='tx1'/></a:solidFill></a:rPr>"
                 "<a:t>1</a:t></a:fld></a:p></p:txBody></p:sp></p:spTree>");
  darkenLayout(deck);
  auto record = readFirstSlide(deck, "footers.pptx");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->background.kind, 1);
  int32_t seen = 0;
  for (const auto& s : record->shapes) {
    if (s->paragraphs.empty() || s->paragraphs[0].runs.empty()) continue;
    const SlideTextRun& run = s->paragraphs[0].runs[0];
    SCOPED_TRACE(s->name);
    EXPECT_EQ(run.colour, 0xFFFFFFu);  // lt1
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

// A DrawingML line gradient scaled with its box at a compass angle runs
// corner to corner (the format's diagonal sweep, style 8 at 45 degrees): on
// a wide box the top left corner shows the first colour, the bottom right
// the last and the other two corners the middle. It was drawn as the
// unscaled angled sweep (style 60), whose far corner fell short of the last
// colour. Unscaled lines keep that sweep and their angle.
TEST_F(SlideDrawingTest, BoxScaledGradientsRunCornerToCorner) {
  struct Case {
    const char* lin;
    int32_t style;
  } cases[] = {{"<a:lin ang='2700000' scaled='1'/>", 8},
               {"<a:lin ang='8100000' scaled='1'/>", 11},
               {"<a:lin ang='2700000' scaled='0'/>", 60},
               {"<a:lin ang='1800000' scaled='1'/>", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lin);
    // 6 by 1.5 inches at (1, 1) inch: pixels 96..672 across, 96..240 down.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id='3' name='g'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x='914400' y='914400'/><a:ext cx='5486400' cy='1371600'/></a:xfrm><a:prstGeom prst='rect'/>"
        "<a:gradFill><a:gsLst><a:gs pos='0'><a:srgbClr val='FF0000'/></a:gs><a:gs pos='100000'>"
        "<a:srgbClr val='0000FF'/></a:gs></a:gsLst>" +
        std::string(c.lin) + "</a:gradFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    PptxTestDeck deck(shape);
    paint(deck, "scaled-gradient.pptx");
    if (HasFatalFailure()) return;
    KwpFrame* f = doc()->m_floatFrames.last();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->shapeFormat(), nullptr);
    EXPECT_EQ(f->shapeFormat()->m_fill.m_nGradientStyle, c.style);
    if (c.style != 8) {
      doc()->clear(true);
      continue;
    }
    const Rgb topLeft = at(99, 99), bottomRight = at(668, 236), topRight = at(668, 99), bottomLeft = at(99, 236);
    EXPECT_GT(topLeft.r, 200);
    EXPECT_LT(topLeft.b, 60);
    EXPECT_GT(bottomRight.b, 200);
    EXPECT_LT(bottomRight.r, 60);
    EXPECT_NEAR(topRight.r, 128, 40);
    EXPECT_NEAR(bottomLeft.r, 128, 40);
    doc()->clear(true);
  }
}
