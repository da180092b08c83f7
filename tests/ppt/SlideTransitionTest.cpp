// Slide transitions: every PPTX transition element with its directions and
// options to the show's effect id, the duration rule and the advance
// settings; every binary transition type and direction; both readers end
// to end into the slide page, markup compatibility around p:transition,
// and the corpus decks' transitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/KrTestHeap.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/pptx/PptxLoader.h"
#include "ppt/pptx/PptxTransition.h"
#include "ppt/pptx/PptxXmlNode.h"
#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KwpDocFixture.h"
#include "tests/ppt/PptTestDeck.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

// Starts with a space so it can follow an element name directly. Any p, p14 or p15 prefix used in
// a fragment must be bound on the element or above it, and the fragments in the tables bind none
// themselves.
constexpr const char* kTransitionNs =
    " xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main'"
    " xmlns:p14='http://schemas.microsoft.com/office/powerpoint/2010/main'"
    " xmlns:p15='http://schemas.microsoft.com/office/powerpoint/2012/main'";

// Reads `<p:transition ATTRS>CHILD</p:transition>`.
PptxTransition readTransition(const std::string& attrs, const std::string& child) {
  // Attributes go inside the start tag after the namespace bindings, so p14:dur resolves. An empty
  // child gives a transition element with no children, which is what the rows with an empty
  // fragment test.
  const std::string xml =
      std::string("<p:transition") + kTransitionNs + " " + attrs + ">" + child + "</p:transition>";
  // The node lives only until this function returns, while the transition is handed back by value,
  // so callers look at its fields and not at the XML tree.
  std::unique_ptr<PptxXmlNode> node = PptxXmlNode::parseBytes(xml.data(), xml.size());
  PptxTransition t;
  // EXPECT rather than ASSERT, because the ASSERT macros of gtest can only be used in functions
  // returning void. After a failed parse the default-constructed transition is returned and the
  // caller's own checks still run.
  EXPECT_NE(node, nullptr) << xml;
  if (node != nullptr) t.read(node.get());
  return t;
}

// A one-slide deck whose slide part ends with `show` after its shape tree.
void setSlide(PptxTestDeck* deck, const std::string& shapes, const std::string& show) {
  // Replaces the whole slide part, so it must run before the deck is written. The p prefix has to
  // come from PptxTestDeck::kNs, since this text adds only mc and p14; a p15 element in the show
  // text would need its own binding.
  deck->parts["ppt/slides/slide1.xml"] =
      std::string("<p:sld") + PptxTestDeck::kNs +
      " xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'"
      " xmlns:p14='http://schemas.microsoft.com/office/powerpoint/2010/main'><p:cSld><p:spTree>" +
      shapes + "</p:spTree></p:cSld>" + show + "</p:sld>";
}

// The format doubles as the subdirectory: "pptx" and "keyframes.pptx" give the corpus directory
// followed by /pptx/keyframes.pptx.
std::string corpus(const std::string& format, const std::string& name) {
  return KrCorpusDir() + "/" + format + "/" + name;
}

}  // namespace

class SlideTransitionTest : public KrTestHeap {};
// Same base as the fixture above, but a suite name of its own lets a gtest filter select or leave
// out the tests that need corpus files on disk. They stop at the loader's record and build no
// page, so no document is needed.
class SlideTransitionCorpusTest : public KrTestHeap {};

// Rows that leave out an attribute pin its default. A pull without dir gives 12, the slot between
// down (11) and right (13), so it means left; a wheel without spokes gives 24, the same as four
// spokes.
TEST_F(SlideTransitionTest, EveryPptxKindAndDirectionGivesItsEffect) {
  struct Case {
    const char* child;
    // The ids follow no common order, so they can't be computed from the direction. Hexagon
    // glitter runs left, up, right, down from 70 to 73, while plain glitter runs right, down,
    // left, up from 74 to 77. Likewise invX raises drape from 129 to 130 but lowers wind from 133
    // to 132.
    int32_t effect;
  } cases[] = {
      {"<p:cut/>", 3},
      {"<p:cut thruBlk='1'/>", 4},
      {"<p:random/>", 58},
      {"<p:blinds dir='vert'/>", 51},
      {"<p:blinds dir='horz'/>", 50},
      {"<p:blinds/>", 50},
      {"<p:checker dir='vert'/>", 53},
      {"<p:checker/>", 52},
      {"<p:cover dir='d'/>", 42},
      {"<p:cover dir='l'/>", 43},
      {"<p:cover dir='r'/>", 44},
      {"<p:cover dir='u'/>", 45},
      {"<p:cover dir='ld'/>", 46},
      {"<p:cover dir='lu'/>", 47},
      {"<p:cover dir='rd'/>", 48},
      {"<p:cover dir='ru'/>", 49},
      {"<p:dissolve/>", 5},
      {"<p:fade/>", 1},
      {"<p:fade thruBlk='1'/>", 2},
      {"<p:pull dir='d'/>", 11},
      {"<p:pull/>", 12},
      {"<p:pull dir='r'/>", 13},
      {"<p:pull dir='u'/>", 14},
      {"<p:pull dir='ld'/>", 15},
      {"<p:pull dir='lu'/>", 16},
      {"<p:pull dir='rd'/>", 17},
      {"<p:pull dir='ru'/>", 18},
      {"<p:randomBar dir='vert'/>", 57},
      {"<p:randomBar/>", 56},
      {"<p:strips dir='ld'/>", 30},
      {"<p:strips/>", 31},
      {"<p:strips dir='rd'/>", 32},
      {"<p:strips dir='ru'/>", 33},
      {"<p:wipe dir='d'/>", 6},
      {"<p:wipe/>", 7},
      {"<p:wipe dir='r'/>", 8},
      {"<p:wipe dir='u'/>", 9},
      {"<p:zoom dir='in'/>", 19},
      {"<p:zoom/>", 20},
      {"<p:split orient='vert' dir='in'/>", 28},
      {"<p:split orient='vert'/>", 29},
      {"<p:split orient='horz' dir='in'/>", 26},
      {"<p:split/>", 27},
      {"<p:diamond/>", 35},
      {"<p:plus/>", 36},
      {"<p:wedge/>", 10},
      {"<p:push dir='d'/>", 38},
      {"<p:push/>", 39},
      {"<p:push dir='r'/>", 40},
      {"<p:push dir='u'/>", 41},
      {"<p:comb dir='vert'/>", 55},
      {"<p:comb/>", 54},
      {"<p:newsflash/>", 37},
      {"<p:wheel spokes='1'/>", 21},
      {"<p:wheel spokes='2'/>", 22},
      {"<p:wheel spokes='3'/>", 23},
      {"<p:wheel spokes='4'/>", 24},
      {"<p:wheel spokes='8'/>", 25},
      {"<p:wheel/>", 24},
      {"<p:circle/>", 34},
      {"<p14:reveal thruBlk='1' dir='r'/>", 61},
      {"<p14:reveal thruBlk='1'/>", 62},
      {"<p14:reveal dir='r'/>", 59},
      {"<p14:reveal/>", 60},
      {"<p14:flash/>", 63},
      {"<p14:ripple dir='ld'/>", 68},
      {"<p14:ripple dir='lu'/>", 66},
      {"<p14:ripple dir='rd'/>", 67},
      {"<p14:ripple dir='ru'/>", 65},
      {"<p14:ripple/>", 64},
      {"<p14:honeycomb/>", 69},
      {"<p14:glitter pattern='hexagon' dir='d'/>", 73},
      {"<p14:glitter pattern='hexagon'/>", 70},
      {"<p14:glitter pattern='hexagon' dir='r'/>", 72},
      {"<p14:glitter pattern='hexagon' dir='u'/>", 71},
      {"<p14:glitter dir='d'/>", 75},
      {"<p14:glitter/>", 76},
      {"<p14:glitter dir='r'/>", 74},
      {"<p14:glitter dir='u'/>", 77},
      {"<p14:vortex dir='d'/>", 80},
      {"<p14:vortex/>", 79},
      {"<p14:vortex dir='r'/>", 78},
      {"<p14:vortex dir='u'/>", 81},
      {"<p14:shred dir='out'/>", 83},
      {"<p14:shred/>", 82},
      {"<p14:shred pattern='rectangle' dir='out'/>", 85},
      {"<p14:shred pattern='rectangle'/>", 84},
      {"<p14:switch dir='r'/>", 87},
      {"<p14:switch/>", 86},
      {"<p14:flip dir='r'/>", 89},
      {"<p14:flip/>", 88},
      {"<p14:gallery dir='r'/>", 90},
      {"<p14:gallery/>", 91},
      {"<p14:prism isInverted='1' isContent='1' dir='d'/>", 120},
      {"<p14:prism isInverted='1' isContent='1'/>", 119},
      {"<p14:prism isInverted='1' isContent='1' dir='r'/>", 118},
      {"<p14:prism isInverted='1' isContent='1' dir='u'/>", 121},
      {"<p14:prism isInverted='1' dir='d'/>", 100},
      {"<p14:prism isInverted='1'/>", 99},
      {"<p14:prism isInverted='1' dir='r'/>", 98},
      {"<p14:prism isInverted='1' dir='u'/>", 101},
      {"<p14:prism isContent='1' dir='d'/>", 114},
      {"<p14:prism isContent='1'/>", 113},
      {"<p14:prism isContent='1' dir='r'/>", 112},
      {"<p14:prism isContent='1' dir='u'/>", 115},
      {"<p14:prism dir='d'/>", 94},
      {"<p14:prism/>", 93},
      {"<p14:prism dir='r'/>", 92},
      {"<p14:prism dir='u'/>", 95},
      {"<p14:doors dir='vert'/>", 96},
      {"<p14:doors/>", 97},
      {"<p14:warp dir='in'/>", 102},
      {"<p14:warp/>", 103},
      {"<p14:pan dir='d'/>", 106},
      {"<p14:pan/>", 105},
      {"<p14:pan dir='r'/>", 104},
      {"<p14:pan dir='u'/>", 107},
      {"<p14:ferris dir='r'/>", 108},
      {"<p14:ferris/>", 109},
      {"<p14:conveyor dir='r'/>", 110},
      {"<p14:conveyor/>", 111},
      {"<p14:window dir='vert'/>", 116},
      {"<p14:window/>", 117},
      {"<p14:flythrough dir='out'/>", 123},
      {"<p14:flythrough/>", 122},
      {"<p14:flythrough hasBounce='1' dir='out'/>", 125},
      {"<p14:flythrough hasBounce='1'/>", 124},
      {"<p14:wheelReverse/>", 126},
      {"<p15:prstTrans prst='fallOver'/>", 127},
      {"<p15:prstTrans prst='fallOver' invX='1'/>", 128},
      {"<p15:prstTrans/>", 127},
      {"<p15:prstTrans prst='drape'/>", 129},
      {"<p15:prstTrans prst='drape' invX='1'/>", 130},
      {"<p15:prstTrans prst='curtains'/>", 131},
      {"<p15:prstTrans prst='wind'/>", 133},
      {"<p15:prstTrans prst='wind' invX='1'/>", 132},
      {"<p15:prstTrans prst='prestige'/>", 134},
      {"<p15:prstTrans prst='fracture'/>", 135},
      {"<p15:prstTrans prst='crush'/>", 136},
      {"<p15:prstTrans prst='peelOff'/>", 137},
      {"<p15:prstTrans prst='peelOff' invX='1'/>", 138},
      {"<p15:prstTrans prst='pageCurlDouble'/>", 139},
      {"<p15:prstTrans prst='pageCurlDouble' invX='1'/>", 140},
      {"<p15:prstTrans prst='pageCurlSingle'/>", 141},
      {"<p15:prstTrans prst='pageCurlSingle' invX='1'/>", 142},
      {"<p15:prstTrans prst='airplane'/>", 144},
      {"<p15:prstTrans prst='airplane' invX='1'/>", 143},
      {"<p15:prstTrans prst='origami'/>", 146},
      {"<p15:prstTrans prst='origami' invX='1'/>", 145},
      // No transition element: the slide shows at once.
      {"", 0},
      {"<p:sndAc><p:stSnd/></p:sndAc>", 0},
      {"<p:unknownKind/>", 0},
      {"<p15:prstTrans prst='noSuchPreset'/>", 0},
  };
  // EXPECT lets the loop go on after a mismatch, and the streamed fragment tells which row failed.
  for (const Case& c : cases) {
    const PptxTransition t = readTransition("", c.child);
    EXPECT_EQ(PresentationLoader::transitionEffect(t), c.effect) << c.child;
  }
}

// Each step assigns a freshly read transition, so no option can carry over from the fragment
// before.
TEST_F(SlideTransitionTest, ReaderKeepsOptionsAndSound) {
  PptxTransition t = readTransition("", "<p:fade/><p:sndAc><p:stSnd/></p:sndAc>");
  EXPECT_EQ(t.kind, PptxTransition::kFade);
  // The sound element comes after the kind, so reading must go on past the first child, and the
  // sound must not replace the fade already found.
  EXPECT_EQ(t.hasSound, 1);
  t = readTransition("", "<p14:glitter/>");
  EXPECT_EQ(t.pattern, 1);
  t = readTransition("", "<p14:shred/>");
  // The default pattern depends on the kind: with no pattern attribute glitter reads as 1 and
  // shred as 3. One default shared by both would break one of these checks.
  EXPECT_EQ(t.pattern, 3);
  t = readTransition("", "<p15:prstTrans prst='drape' invY='1'/>");
  EXPECT_EQ(t.invY, 1);
  // The two inversions are separate flags. In the effect table only invX picks another id, so
  // setting it from invY would turn drape from 129 into 130.
  EXPECT_EQ(t.invX, 0);
  // An unknown direction keeps the default.
  t = readTransition("", "<p:wipe dir='sideways'/>");
  EXPECT_EQ(t.direction, 0);
}

// A p14:dur above zero wins over the speed: med with 2000 gives 2000, not 750. Zero counts as not
// given, so slow with 0 falls back to 1000. A missing or unrecognised speed, such as "medium",
// gets the 500 of fast.
TEST_F(SlideTransitionTest, DurationComesFromTheExtensionElseTheSpeed) {
  struct Case {
    const char* attrs;
    const char* child;
    int32_t ms;
  } cases[] = {
      {"spd='slow'", "", 1000},
      {"spd='med'", "<p:fade/>", 750},
      {"spd='fast'", "<p:fade/>", 500},
      {"", "<p:fade/>", 500},
      {"spd='medium'", "<p:fade/>", 500},
      {"spd='med' p14:dur='2000'", "<p:fade/>", 2000},
      {"spd='slow' p14:dur='0'", "<p:fade/>", 1000},
  };
  for (const Case& c : cases) {
    const PptxTransition t = readTransition(c.attrs, c.child);
    EXPECT_EQ(PresentationLoader::transitionDuration(t), c.ms) << c.attrs;
  }
  // A transition with no kind but a slow speed: no effect, one second.
  const PptxTransition none = readTransition("spd='slow'", "");
  // Only the effect is checked here; the 1000 ms for the same input is the first row of the table.
  EXPECT_EQ(PresentationLoader::transitionEffect(none), 0);
}

// Click and timer are independent, and both can be on: advTm='3000' alone leaves the click at 1.
// The separate hasAdvanceAfter flag is needed because zero is a real time: advTm='0' reads as 1
// and 0, a missing attribute as 0 and 0.
TEST_F(SlideTransitionTest, AdvanceSettingsReadAsBooleansAndTimes) {
  struct Case {
    const char* attrs;
    uint8_t onClick;
    int32_t hasAfter, after;
  } cases[] = {
      {"", 1, 0, 0},
      {"advClick='0'", 0, 0, 0},
      {"advClick='false'", 0, 0, 0},
      {"advClick='1'", 1, 0, 0},
      // A boolean true keeps the click (a digits-only reading would clear it).
      {"advClick='true'", 1, 0, 0},
      {"advTm='3000'", 1, 1, 3000},
      {"advClick='0' advTm='0'", 0, 1, 0},
  };
  for (const Case& c : cases) {
    const PptxTransition t = readTransition(c.attrs, "<p:fade/>");
    EXPECT_EQ(t.advanceOnClick, c.onClick) << c.attrs;
    EXPECT_EQ(t.hasAdvanceAfter, c.hasAfter) << c.attrs;
    EXPECT_EQ(t.advanceAfter, c.after) << c.attrs;
  }
}

// The binary bytes lead to the same ids as the PPTX elements: type 10 with direction 2 gives 8, as
// a wipe to the right does. For cover and pull, directions 0 to 7 are left, up, right, down,
// left-up, right-up, left-down, right-down.
TEST_F(SlideTransitionTest, EveryPptTypeAndDirectionGivesItsEffect) {
  struct Case {
    // Values outside a type's own range still get an effect: cover with 200 acts like 7 (48),
    // strips with 0 like 7 (32), and a wheel with 0 spokes like 8 (25), unlike the PPTX default of
    // 24. Type 6 gives the fade through black for both directions tried. A type with no effect
    // gives 0.
    uint8_t type, dir;
    int32_t effect;
  } cases[] = {
      {0, 0, 3},
      {0, 1, 4},
      {1, 0, 58},
      // Blinds: 0 vertical, 1 horizontal; checker, random bars and comb:
      // 0 horizontal, any other vertical.
      {2, 0, 51},
      {2, 1, 50},
      {2, 2, 51},
      {3, 0, 52},
      {3, 1, 53},
      {3, 2, 53},
      {8, 0, 56},
      {8, 1, 57},
      {21, 0, 54},
      {21, 1, 55},
      {4, 0, 43},
      {4, 1, 45},
      {4, 2, 44},
      {4, 3, 42},
      {4, 4, 47},
      {4, 5, 49},
      {4, 6, 46},
      {4, 7, 48},
      {4, 200, 48},
      {5, 0, 5},
      {6, 0, 2},
      {6, 1, 2},
      {7, 0, 12},
      {7, 1, 14},
      {7, 2, 13},
      {7, 3, 11},
      {7, 4, 16},
      {7, 5, 18},
      {7, 6, 15},
      {7, 7, 17},
      {9, 4, 31},
      {9, 5, 33},
      {9, 6, 30},
      {9, 7, 32},
      {9, 0, 32},
      {10, 0, 7},
      {10, 1, 9},
      {10, 2, 8},
      {10, 3, 6},
      {11, 0, 20},
      {11, 1, 19},
      {13, 0, 27},
      {13, 1, 26},
      {13, 2, 29},
      {13, 3, 28},
      {17, 0, 35},
      {18, 0, 36},
      {19, 0, 10},
      {20, 0, 39},
      {20, 1, 41},
      {20, 2, 40},
      {20, 3, 38},
      {22, 0, 37},
      // The alpha fade plays as the plain fade.
      {23, 0, 1},
      {26, 1, 21},
      {26, 2, 22},
      {26, 3, 23},
      {26, 4, 24},
      {26, 8, 25},
      {26, 0, 25},
      {27, 0, 34},
      {12, 0, 0},
      {14, 0, 0},
      {24, 0, 0},
      {25, 0, 0},
      {28, 0, 0},
      {255, 0, 0},
  };
  for (const Case& c : cases) {
    // The casts to int matter in the message: a uint8_t would be streamed as a character, not as a
    // number.
    EXPECT_EQ(PresentationLoader::pptTransitionEffect(c.type, c.dir), c.effect)
        << int(c.type) << "/" << int(c.dir);
  }
}

// Building a page needs a document with its page and floating frame list, which this base supplies
// through doc().
class SlideTransitionPageTest : public KwpDocTestBase {};

// Flag bit 0x0001 is advance on click and 0x0400 is advance after the time, so 0x0401 sets both.
// Speeds 0, 1 and 2 give 750, 500 and 250 ms, and the out-of-range 7 gives 750. These differ from
// the PPTX speeds of 1000, 750 and 500.
TEST_F(SlideTransitionPageTest, PptShowInformationReachesThePage) {
  using namespace ppt_test;
  struct Case {
    uint8_t type, dir, speed;
    uint16_t flags;
    int32_t time;
    int32_t effect, ms;
    uint8_t onClick, afterTime;
    int32_t advanceTime;
  } cases[] = {
      {10, 2, 1, 0x0001, 0, 8, 500, 1, 0, 0},
      {3, 0, 0, 0x0400, 2500, 52, 750, 0, 1, 2500},
      {26, 4, 2, 0x0401, 300, 24, 250, 1, 1, 300},
      // A time without the advance-after flag is not taken.
      {5, 0, 7, 0x0000, 4000, 5, 750, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The record is 16 bytes: the time, a zero word, direction, type, two bytes of flags, speed
    // and three bytes of padding. Direction comes before type here, the reverse of the order in
    // the table.
    Bytes show = words({static_cast<uint32_t>(c.time), 0});
    show.push_back(c.dir);
    show.push_back(c.type);
    put16(&show, c.flags);
    show.push_back(c.speed);
    show.insert(show.end(), 3, 0);
    Deck deck;
    deck.slides.push_back(
        box(kPptSlide, {slideAtom(0x80000000, 0), rec(kPptSSSlideInfoAtom, show)}));
    PptImporter importer;
    // ASSERT ends the test at once, since the steps below can't work on a deck that did not open.
    ASSERT_EQ(deck.open(&importer), 1);
    int32_t master = -1;
    auto record = importer.loadSlide(1, &master);
    ASSERT_NE(record, nullptr);
    KwpPage* page = doc()->m_pages.getAt(1);
    // All rows build into page 1 of the same document. The third row leaves 300 and 1 behind while
    // the fourth expects 0 and 0, so without this reset the fourth would see old values wherever
    // the build leaves these fields alone.
    page->m_nAdvanceTime = 0;
    page->m_bAdvanceAfterTime = 0;
    PresentationLoader::buildPageFrom(doc(), *record, page, &doc()->m_floatFrames, nullptr);
    // The effect and click fields are not reset, but their expected values change from each row to
    // the next, so a value left over from the row before would fail.
    EXPECT_EQ(page->m_nTransition, c.effect) << int(c.type);
    EXPECT_EQ(page->m_nTransitionDuration, c.ms) << int(c.type);
    EXPECT_EQ(page->m_bAdvanceOnClick, c.onClick) << int(c.type);
    EXPECT_EQ(page->m_bAdvanceAfterTime, c.afterTime) << int(c.type);
    EXPECT_EQ(page->m_nAdvanceTime, c.advanceTime) << int(c.type);
  }
}

// The branches are chosen to give different results. In the first row the Fallback would give 1
// and 1000 instead of 78 and 1500; in the second the Choice would give 79, 500 and a click of 1
// instead of 1, 750 and 0. The last row has no wrapper, so the plain path is covered too.
TEST_F(SlideTransitionPageTest, A2010ChoiceWinsOverItsFallbackAroundTheTransition) {
  struct Case {
    const char* show;
    int32_t effect, ms;
    uint8_t onClick;
  } cases[] = {
      {"<mc:AlternateContent><mc:Choice Requires='p14'><p:transition spd='slow' p14:dur='1500'>"
       "<p14:vortex dir='r'/></p:transition></mc:Choice><mc:Fallback><p:transition "
       "spd='slow'><p:fade/>"
       "</p:transition></mc:Fallback></mc:AlternateContent>",
       78, 1500, 1},
      // A Choice of a namespace the reader does not know: the Fallback.
      {"<mc:AlternateContent><mc:Choice "
       "Requires='p99'><p:transition><p14:vortex/></p:transition></mc:Choice>"
       "<mc:Fallback><p:transition spd='med' advClick='0'><p:fade/></p:transition></mc:Fallback>"
       "</mc:AlternateContent>",
       1, 750, 0},
      {"<p:transition spd='med'><p:push dir='r'/></p:transition>", 40, 750, 1},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck("");
    // The slide must be replaced before write() below, or the file would hold the deck's own first
    // slide and no transition from this row.
    setSlide(&deck, "", c.show);
    PptxLoader reader;
    // Every row writes the same file name. The reader is local to the loop body, so the one from
    // the previous row is destroyed before the file is written again.
    ASSERT_EQ(reader.open(deck.write("choice.pptx").c_str()), 1);
    std::string layout, master;
    auto record = reader.loadSlide(1, &layout, &master);
    ASSERT_NE(record, nullptr);
    // A transition that was not found fails here with its fragment, rather than further down as
    // wrong page values.
    ASSERT_NE(record->transition, nullptr) << c.show;
    KwpPage* page = doc()->m_pages.getAt(1);
    PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
    EXPECT_EQ(page->m_nTransition, c.effect) << c.show;
    EXPECT_EQ(page->m_nTransitionDuration, c.ms) << c.show;
    EXPECT_EQ(page->m_bAdvanceOnClick, c.onClick) << c.show;
  }
}

TEST_F(SlideTransitionCorpusTest, KeyframesSlidesCarryTheirTransitions) {
  // Every slide is slow (one second); slides without a transition element
  // show at once.
  const int32_t expected[28] = {5,  35, 23, 23, 25, 57, 56, 51, 37, 25, 31, 36, 51, 54,
                                31, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  39, 0,  0};
  PptxLoader reader;
  ASSERT_EQ(reader.open(corpus("pptx", "keyframes.pptx").c_str()), 1);
  // The loop indexes expected with n - 1, so the slide count has to match its 28 entries before
  // any slide is compared.
  ASSERT_EQ(reader.slideCount(), 28);
  for (int32_t n = 1; n <= 28; ++n) {
    std::string layout, master;
    auto record = reader.loadSlide(n, &layout, &master);
    ASSERT_NE(record, nullptr);
    // Required even on slides whose effect is 0, such as 16 to 25. They still yield a transition
    // record with a one-second duration, so no effect is not the same as no record.
    ASSERT_NE(record->transition, nullptr) << n;
    EXPECT_EQ(PresentationLoader::transitionEffect(*record->transition), expected[n - 1]) << n;
    EXPECT_EQ(PresentationLoader::transitionDuration(*record->transition), 1000) << n;
  }
}

// Duration and click are read whether or not there is an effect: missing-blip-fill.pptx has effect
// 0 yet 2000 ms and no click. The last row expects 500 ms and a click, the same values a
// transition without attributes gives.
TEST_F(SlideTransitionCorpusTest, OtherDecksCarryTheirTransitions) {
  struct Case {
    const char* name;
    int32_t slide;
    int32_t effect, ms;
    uint8_t onClick;
  } cases[] = {
      {"customGeo.pptx", 1, 1, 500, 1},
      {"customGeo.pptx", 15, 1, 500, 1},
      {"45545_Comment.pptx", 1, 20, 1000, 1},
      {"45545_Comment.pptx", 11, 20, 1000, 1},
      // The 2010 duration beside a slow speed, and no advance on click.
      {"missing-blip-fill.pptx", 1, 0, 2000, 0},
      {"49386-null_dates.pptx", 1, 0, 500, 1},
  };
  for (const Case& c : cases) {
    // A new reader is opened for each row, even where two rows name the same deck, so no row
    // depends on slides loaded before it.
    PptxLoader reader;
    ASSERT_EQ(reader.open(corpus("pptx", c.name).c_str()), 1) << c.name;
    std::string layout, master;
    auto record = reader.loadSlide(c.slide, &layout, &master);
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_NE(record->transition, nullptr) << c.name;
    EXPECT_EQ(PresentationLoader::transitionEffect(*record->transition), c.effect) << c.name;
    EXPECT_EQ(PresentationLoader::transitionDuration(*record->transition), c.ms) << c.name;
    EXPECT_EQ(record->transition->advanceOnClick, c.onClick) << c.name;
  }
}
