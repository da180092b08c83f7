// The content interpreter against a recording device: operator dispatch and
// operand checks, paths, painting, clipping, colours, the state stack,
// inline images, the loop's limits and stop request, unwinding, and page
// display over small files made here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PdfGfxTestDevice.h"
#include "PdfTestPdf.h"
#include "common/context/KibTry.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfRenderJob.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/parse/PdfXRef.h"
#include "platform/BTime.h"

namespace {

// The engine context fills its operator tables through the part hook.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

const float kLetter[4] = {0, 0, 612, 792};

class PdfGfxTest : public KrTestHeap {
 protected:
  static PdfObject Parse(const std::string& text) { return PdfTestParse(text); }

  // Runs `content` as a page of 612 x 792 at 72 dpi and answers the log of
  // the run (set-up and destruction calls left out).
  static std::string Run(const std::string& content, PdfRecordingDevice* dev,
                         const char* resources = nullptr) {
    // Released also when the engine's fatal stop unwinds through the run.
    struct Hold {
      PdfObject res, obj;
      PdfGfx* gfx = nullptr;
      ~Hold() {
        delete gfx;
        obj.free();
        res.free();
      }
    } h;
    if (resources != nullptr) {
      h.res = Parse(resources);
    } else {
      h.res.initNull();
    }
    h.gfx = new PdfGfx();
    h.gfx->initPage(nullptr, dev, 1, h.res.isDict() ? h.res.dict : nullptr, nullptr, 72, 72,
                    kLetter, nullptr, 0, nullptr, nullptr, nullptr);
    dev->log.clear();
    h.obj.initStream(PdfTestStream(content));
    EXPECT_EQ(h.gfx->runContent(&h.obj, true), 1);
    return dev->log;
  }
};

TEST_F(PdfGfxTest, OperatorTablesAreSortedAndComplete) {
  PdfOperatorTable* t = context()->m_pPdfOperatorTable;
  ASSERT_NE(t, nullptr);
  for (int i = 1; i < kPdfOperatorCount; ++i) {
    EXPECT_LT(std::strcmp(t->m_full[i - 1].name, t->m_full[i].name), 0) << t->m_full[i].name;
  }
  PdfRecordingDevice dev;
  PdfGfx gfx;
  gfx.initPage(nullptr, &dev, 1, nullptr, nullptr, 72, 72, kLetter, nullptr, 0, nullptr, nullptr,
               nullptr);
  for (int i = 0; i < kPdfOperatorCount; ++i) {
    EXPECT_EQ(gfx.findOperator(t->m_full[i].name), &t->m_full[i]);
  }
  for (const char* name : {"", "A", "BIX", "zz", "Bq", "\x7f"}) {
    EXPECT_EQ(gfx.findOperator(name), nullptr) << name;
  }
  // The text-only table keeps colours, state and text, not paths or painting.
  int emptied = 0;
  for (int i = 0; i < kPdfOperatorCount; ++i) {
    if (t->m_textOnly[i].handler != t->m_full[i].handler) ++emptied;
  }
  EXPECT_EQ(emptied, 30);  // 31 marked operators, "ri" empty in both tables
  const PdfOperatorEntry* re = gfx.findOperator("re");
  EXPECT_EQ(t->m_textOnly[re - t->m_full].handler, &PdfGfx::opNone);
}

struct ContentCase {
  const char* content;
  const char* log;
};

const ContentCase kContent[] = {
    // Paths and painting.
    {"10 20 m 30 40 l S", "S (10,20)(30,40)"},
    {"0 0 10 5 re f", "f (0,0)(10,0)(10,5)(0,5)(0,0)z"},
    {"0 0 10 5 re f*", "f* (0,0)(10,0)(10,5)(0,5)(0,0)z"},
    {"0 0 m 1 2 3 4 5 6 c S", "S (0,0)~(1,2)~(3,4)(5,6)"},
    {"0 0 m 3 4 5 6 v S", "S (0,0)~(0,0)~(3,4)(5,6)"},
    {"0 0 m 1 2 5 6 y S", "S (0,0)~(1,2)~(5,6)(5,6)"},
    {"0 0 m 4 0 l 4 4 l s", "S (0,0)(4,0)(4,4)(0,0)z"},
    {"0 0 m 4 0 l 4 4 l b", "f (0,0)(4,0)(4,4)(0,0)z; S (0,0)(4,0)(4,4)(0,0)z"},
    {"0 0 m 4 0 l B*", "f* (0,0)(4,0); S (0,0)(4,0)"},
    {"0 0 m 4 0 l 9 9 m 8 8 l F", "f (0,0)(4,0) | (9,9)(8,8)"},
    {"1 1 m h f", "f (1,1)z"},
    {"1 1 m S", ""},
    {"5 5 l S", ""},
    {"0 0 m 2 2 m 3 3 l S", "S (2,2)(3,3)"},
    // Clipping happens when the path ends, after the painting.
    {"0 0 m 10 10 l W n", "W 0 0 10 10"},
    {"0 0 m 10 10 l W f", "f (0,0)(10,10); W 0 0 10 10"},
    {"0 0 m 10 10 l W* n 1 1 m 2 2 l S", "W* 0 0 10 10; S (1,1)(2,2)"},
    // Operand counts and kinds.
    {"1 0 0 1 5 5 7 cm", "cm 0 0 1 5 5 7 -> 0 0 1 5 5 7"},
    {"2 0 0 2 0 0 cm 1 0 0 1 10 10 cm",
     "cm 2 0 0 2 0 0 -> 2 0 0 2 0 0; cm 1 0 0 1 10 10 -> 2 0 0 2 20 20"},
    {"1 2 rg", ""},
    {"foo 5 5 m bar 6 6 l S", "S (5,5)(6,6)"},
    {"(text) 5 5 m 6 6 l /N S", "S (5,5)(6,6)"},
    {"5 (x) m", ""},
    {"2 J 2.5 J 1.9 i", "J 2; i 1"},
    {"[3 2] 0.5 d [] 0 d", "d [3 2] 0.5; d [] 0"},
    {"3 w", "w 3"},
    // Colours.
    {"1 0 0 rg", "fillSpace 2; fillColor 65536 0 0"},
    {"0.5 g", "fillSpace 0; fillColor 32768"},
    {"0.25 G 0 0 0 1 K",
     "strokeSpace 0; strokeColor 16384; strokeSpace 4; strokeColor 0 0 0 65536"},
    {"1 1 0 0 k 0 1 0 RG",
     "fillSpace 4; fillColor 65536 65536 0 0; strokeSpace 2; strokeColor 0 65536 0"},
    {"1 2 3 sc 0.5 sc", "fillColor 32768"},
    {"/DeviceRGB cs 0 1 0 sc", "fillSpace 2; fillColor 0 0 0; fillColor 0 65536 0"},
    {"/CMYK CS 0 0 0 0 SC", "strokeSpace 4; strokeColor 0 0 0 65536; strokeColor 0 0 0 0"},
    {"/Nope cs 0.5 sc", "fillColor 32768"},
    {"1 2 3 4 5 sc", ""},
    {"/DeviceRGB cs 1 /P scn 0 0 1 scn", "fillSpace 2; fillColor 0 0 0; fillColor 0 0 65536"},
    {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>] cs", ""},
    // State stack.
    {"q 2 w Q 3 w", "q; w 2; Q; w 3"},
    {"Q Q", "Q; Q"},
    // Text, XObjects, shadings, marked content and ExtGState do nothing yet.
    {"BT /F1 12 Tf 1 0 0 1 5 5 Tm (Hi) Tj [(a) 5 (b)] TJ ET /X Do /Sh sh /GS gs /Tag MP EMC", ""},
    {"12 /F1 Tf 0 0 m 1 1 l S", "S (0,0)(1,1)"},
    // Inline images: the data is consumed exactly, even when it holds "EI".
    {"BI /W 4 /H 2 /BPC 8 /CS /G ID AEI BCDE EI 0 0 1 1 re f",
     "image 4x2; f (0,0)(1,0)(1,1)(0,1)(0,0)z"},
    {"BI /W 9 /H 3 /IM true /D [1 0] ID 123456 EI 0 0 1 1 re f",
     "mask 9x3 inverted; f (0,0)(1,0)(1,1)(0,1)(0,0)z"},
    // A space that cannot be read draws nothing; the data is skipped to "EI".
    {"BI /W 2 /H 1 /BPC 8 /CS /Indexed ID 5 5 m EI 0 0 1 1 re f", "f (0,0)(1,0)(1,1)(0,1)(0,0)z"},
    {"BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID 0102030405> EI 0 0 m 1 1 l S",
     "image 2x1; S (0,0)(1,1)"},
    {"BI /W 2 /H 1 /BPC 8 /CS /G ID", ""},
};

TEST_F(PdfGfxTest, ContentReachesTheDeviceAsExpected) {
  for (const ContentCase& c : kContent) {
    PdfRecordingDevice dev;
    EXPECT_EQ(Run(c.content, &dev), c.log) << c.content;
  }
}

// The keys of a graphics-state dictionary apply in a fixed order, each only
// with its own type; the device hears one update per key applied.
TEST_F(PdfGfxTest, ExtGStateKeysApplyInTheirOrderWithTheirTypes) {
  struct GsDevice : PdfRecordingDevice {
    void updateFillOpacity(PdfGfxState* s) override { note("ca " + num(s->m_fillOpacity)); }
    void updateStrokeOpacity(PdfGfxState* s) override { note("CA " + num(s->m_strokeOpacity)); }
    void updateFillOverprint(PdfGfxState* s) override {
      note("op " + std::to_string(s->m_fillOverprint));
    }
    void updateStrokeOverprint(PdfGfxState* s) override {
      note("OP " + std::to_string(s->m_strokeOverprint));
    }
    void updateTransfer(PdfGfxState* s) override {
      int n = 0;
      for (PdfFunction* f : s->m_transfer) n += f != nullptr;
      note("TR " + std::to_string(n));
    }
  };
  struct Case {
    const char* gs;
    const char* log;
  } cases[] = {
      {"/CA 0.5 /ca 1", "ca 1; CA 0.5"},
      {"/OP true", "OP 1; op 1"},
      {"/op false /OP true", "op 0; OP 1"},
      {"/D [[3 1] 0.5]", ""},
      {"/D [[3 1] 0]", "d [3 1] 0"},
      {"/TR [/Identity /Identity /Identity]", ""},
      {"/TR /Identity", "TR 0"},
      {"/TR2 /Default /TR 5", "TR 0"},
      {"/FL 1.9 /LC 1.5 /LJ 2 /LW 3 /ML 4", "w 3; i 1"},
      {"/ca (x) /CA /N /SA 1", ""},
  };
  for (const Case& c : cases) {
    GsDevice dev;
    const std::string res = std::string("<< /ExtGState << /G1 << ") + c.gs + " >> >> >>";
    EXPECT_EQ(Run("/G1 gs", &dev, res.c_str()), c.log) << c.gs;
  }
}

// A Type 3 string leaves the path's current point at the end of its last
// glyph (a move there), so a following segment starts from it; a new move
// replaces it without a trace.
TEST_F(PdfGfxTest, Type3TextLeavesThePathAtItsEnd) {
  const char* res =
      "<< /Font << /T3 << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
      "/FontBBox [0 0 1000 1000] /CharProcs << >> /Encoding << /Differences [97 /a] >> "
      "/FirstChar 97 /LastChar 97 /Widths [1000] >> >> >>";
  struct Case {
    const char* content;
    const char* stroke;  // the stroke the log holds, or "" for none
  } cases[] = {
      {"BT /T3 10 Tf 5 0 Td (aa) Tj ET 40 40 l S", "S (25,0)(40,40)"},
      {"BT /T3 10 Tf (a) Tj ET 1 1 m 40 40 l S", "S (1,1)(40,40)"},
      {"40 40 l S", ""},
  };
  for (const Case& c : cases) {
    PdfRecordingDevice dev;
    const std::string log = Run(c.content, &dev, res);
    const size_t at = log.find("S (");
    EXPECT_EQ(at == std::string::npos ? "" : log.substr(at), c.stroke) << c.content << ": " << log;
  }
}

// A Flate-coded inline image: the decoder takes no byte past the end of
// the compressed data, so the operators after "EI" are still drawn.
TEST_F(PdfGfxTest, FlateInlineImageLeavesTheContentAfterItsData) {
  const std::string pixels = "\x10\x20\x30\x40";
  uLongf n = compressBound(pixels.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(pixels.data()),
           pixels.size());
  z.resize(n);
  for (const char* filter : {"/Fl", "[/Fl]"}) {
    PdfRecordingDevice dev;
    std::string content = std::string("BI /W 2 /H 2 /BPC 8 /CS /G /F ") + filter + " ID " + z +
                          "\nEI 0 0 m 1 1 l S 2 w";
    EXPECT_EQ(Run(content, &dev), "image 2x2; S (0,0)(1,1); w 2") << filter;
  }
}

TEST_F(PdfGfxTest, FortyOperandsKeepTheFirstThirtyThree) {
  std::string content;
  for (int i = 1; i <= 40; ++i) content += std::to_string(i) + " ";
  PdfRecordingDevice dev;
  EXPECT_EQ(Run(content + "re f", &dev), "f (30,31)(62,31)(62,64)(30,64)(30,31)z");
}

TEST_F(PdfGfxTest, ColourSpaceResourcesAreFoundByName) {
  PdfRecordingDevice dev;
  EXPECT_EQ(
      Run("/CS0 cs 1 0 0 sc /CS1 CS", &dev,
          "<< /ColorSpace << /CS0 /DeviceRGB /CS1 [/CalGray << /WhitePoint [1 1 1] >>] >> >>"),
      "fillSpace 2; fillColor 0 0 0; fillColor 65536 0 0; strokeSpace 1; strokeColor 0");
}

// "scn" in a Pattern space: numbers before the name are the colour of the
// underlying space, and without that space, or with another count of them,
// nothing changes at all, the pattern neither.
TEST_F(PdfGfxTest, PatternColoursNeedTheirUnderlyingSpace) {
  const char* res =
      "<< /Pattern << /P << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
      "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >> >> >> "
      "/ColorSpace << /PRGB [/Pattern /DeviceRGB] >> >>";
  struct Case {
    const char* content;
    const char* log;  // after the colour-space lines
  } cases[] = {
      {"/Pattern cs /P scn", "fillColor - pattern"},
      {"/Pattern cs 1 /P scn", ""},
      {"/Pattern cs /Q scn", ""},
      {"/PRGB cs 0 0 1 /P scn", "fillColor 0 0 65536; fillColor 0 0 65536 pattern"},
      {"/PRGB cs 0 1 /P scn", ""},
      {"/PRGB cs 1 0 0 0 /P scn", ""},
      {"/PRGB cs 0 0 1 0 scn", "fillColor 0 0 65536"},
      {"/PRGB cs /P scn", "fillColor 0 0 0 pattern"},
  };
  for (const Case& c : cases) {
    PdfRecordingDevice dev;
    std::string log = Run(c.content, &dev, res);
    // The "cs" lines: the space and its default colour.
    const size_t cut = log.find("; ", log.find("fillColor"));
    const std::string rest = cut == std::string::npos ? "" : log.substr(cut + 2);
    EXPECT_EQ(rest, c.log) << c.content << " -> " << log;
  }
}

// A shading pattern paints in its whole matrix, rotation and skew
// included, and the pattern keeps it for its next use.
TEST_F(PdfGfxTest, ShadingPatternsKeepTheirWholeMatrix) {
  const char* res =
      "<< /Pattern << /P << /PatternType 2 /Matrix [2 1 1 2 5 5] /Shading << /ShadingType 2 "
      "/ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] "
      "/C1 [1] /N 1 >> >> >> >> >>";
  PdfRecordingDevice dev;
  const std::string log = Run("/Pattern cs /P scn 0 0 10 10 re f 0 0 10 10 re f", &dev, res);
  size_t uses = 0;
  for (size_t at = log.find("cm "); at != std::string::npos; at = log.find("cm ", at + 1)) {
    const size_t end = log.find(';', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    EXPECT_NE(line.find("-> 2 1 1 2 5 5"), std::string::npos) << line;
    ++uses;
  }
  EXPECT_EQ(uses, 2u) << log;
}

TEST_F(PdfGfxTest, TextOnlyTableBuildsNoPath) {
  PdfRecordingDevice dev;
  dev.nonText = false;
  EXPECT_EQ(Run("0 0 10 10 re f 0 0 m 1 1 l S 1 0 0 rg q Q", &dev),
            "fillSpace 2; fillColor 65536 0 0; q; Q");
}

TEST_F(PdfGfxTest, PageSetUpAndDestructionCloseWhatTheContentOpened) {
  PdfRecordingDevice dev;
  dev.topDown = true;
  PdfGfx* gfx = new PdfGfx();
  const float clip[4] = {10, 20, 110, 220};
  gfx->initPage(nullptr, &dev, 1, nullptr, nullptr, 144, 144, kLetter, clip, 0, nullptr, nullptr,
                nullptr);
  // Upside down at 144 dpi; the crop box clips in device space.
  EXPECT_EQ(dev.log, "startPage; W 20 1144 220 1544");
  EXPECT_EQ(PdfRecordingDevice::nums(dev.m_defCTM, 6), "2 0 0 -2 0 1584");
  dev.log.clear();
  PdfObject obj;
  obj.initStream(PdfTestStream("q q q"));
  EXPECT_EQ(gfx->runContent(&obj, true), 1);
  obj.free();
  delete gfx;
  EXPECT_EQ(dev.log, "q; q; q; Q; Q; Q; endPage");
}

TEST_F(PdfGfxTest, FormInterpreterNeitherStartsNorEndsAPage) {
  PdfRecordingDevice dev;
  dev.topDown = true;  // not asked: a form runs at 72 dpi the right way up
  PdfGfx* gfx = new PdfGfx();
  const float box[4] = {0, 0, 100, 50};
  gfx->initForm(nullptr, &dev, nullptr, nullptr, box, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(dev.log, "");
  EXPECT_EQ(PdfRecordingDevice::nums(gfx->getState()->m_ctm, 6), "1 0 0 1 0 0");
  PdfObject obj;
  obj.initStream(PdfTestStream("q 0 0 m 1 1 l S"));
  EXPECT_EQ(gfx->runContent(&obj, false), 1);
  obj.free();
  EXPECT_EQ(dev.flushes, 0);  // only a top-level run flushes at its end
  delete gfx;
  EXPECT_EQ(dev.log, "q; S (0,0)(1,1); Q");
}

TEST_F(PdfGfxTest, OnlyStreamsAndArraysOfStreamsRun) {
  PdfRecordingDevice dev;
  PdfGfx gfx;
  gfx.initPage(nullptr, &dev, 1, nullptr, nullptr, 72, 72, kLetter, nullptr, 0, nullptr, nullptr,
               nullptr);
  PdfObject dict = Parse("<< /A 1 >>");
  EXPECT_EQ(gfx.runContent(&dict, true), 0);
  dict.free();
  PdfObject empty = Parse("[]");
  EXPECT_EQ(gfx.runContent(&empty, true), 1);
  empty.free();
  PdfObject mixed = Parse("[1 2]");
  EXPECT_EQ(gfx.runContent(&mixed, true), 0);
  mixed.free();
  // Two streams read as one: an operand at the end of the first is used by
  // the operator at the start of the second.
  PdfObject arr;
  arr.initArray(nullptr);
  PdfObject s1, s2;
  s1.initStream(PdfTestStream("0 0 m 5"));
  s2.initStream(PdfTestStream(" 5 l S"));
  arr.array->add(&s1);
  arr.array->add(&s2);
  dev.log.clear();
  EXPECT_EQ(gfx.runContent(&arr, true), 1);
  arr.free();
  EXPECT_EQ(dev.log, "S (0,0)(5,5)");
}

// ---- limits, stop request and unwinding -------------------------------------------

struct StoppingDevice : PdfRecordingDevice {
  PdfRenderJob job;
  StoppingDevice() { m_renderJob = &job; }
  void restoreState(PdfGfxState* state) override {
    if (++restores == 3) job.m_stop = 1;
  }
};

TEST_F(PdfGfxTest, StopRequestEndsTheStreamBeforeTheNextObject) {
  StoppingDevice dev;
  Run("Q Q Q Q Q Q", &dev);
  EXPECT_EQ(dev.restores, 3);
}

// A clock driven by the operators run: the device sets the time.
uint32_t g_nowMicros = 0;
uint32_t FakeTicks() { return g_nowMicros; }

struct ClockDevice : PdfRecordingDevice {
  std::vector<int64_t> flushedAt;
  void restoreState(PdfGfxState*) override {
    ++restores;
    switch (restores) {
      case 2000:
        g_nowMicros = 100000;
        break;
      case 4000:
        g_nowMicros = 150000;
        break;
      case 6000:
        g_nowMicros = 180000;
        break;
      case 6001:
        g_nowMicros = 300000;
        break;
    }
  }
  void flush() override { flushedAt.push_back(restores); }
};

TEST_F(PdfGfxTest, FlushesGrowFurtherApart) {
  // Checks after 2,000 operators at 100, 150, 180 and 300 ms: flushed at
  // 100 (accounted 100), 150 (250) and 300 (550), not at 180.
  g_nowMicros = 0;
  const BClock clock = {&FakeTicks, nullptr};
  BSetClock(&clock);
  std::string content;
  for (int i = 0; i < 6001; ++i) content += "Q ";
  ClockDevice dev;
  Run(content, &dev);
  BSetClock(nullptr);
  EXPECT_EQ(dev.flushedAt, (std::vector<int64_t>{2000, 4000, 6001}));
}

TEST_F(PdfGfxTest, LongStreamIsCutAfterTheObjectBudget) {
  std::string content;
  content.reserve(2 * (kPdfMaxContentObjects + 10));
  for (int i = 0; i < kPdfMaxContentObjects + 10; ++i) content += "Q\n";
  PdfRecordingDevice dev;
  dev.logRestores = false;
  Run(content, &dev);
  EXPECT_EQ(dev.restores, kPdfMaxContentObjects);
  EXPECT_GE(dev.flushes, 1);
}

TEST_F(PdfGfxTest, HostileContentStaysBounded) {
  // A million operands, a hundred thousand unknown operators, huge numbers
  // and broken nesting, then a drawing that must still come through.
  std::string content;
  for (int i = 0; i < 1000000; ++i) content += "1 ";
  for (int i = 0; i < 100000; ++i) content += "zq" + std::to_string(i % 97) + " ";
  content += "99999999999 -99999999999 1e38 1e38 re f n 0 0 m 7 7 l S";
  content += " [[[[[[ ] << /A >> >> ] ) <<";
  PdfRecordingDevice dev;
  std::string log = Run(content, &dev);
  EXPECT_NE(log.find("S (0,0)(7,7)"), std::string::npos) << log.substr(0, 200);
}

TEST_F(PdfGfxTest, DeepSaveNestingRunsOutOfMemoryCleanly) {
  // Each "q" copies the state; under a small heap the copies fail and the
  // state stays as it was. The destructor restores every saved state.
  heap()->limit = 4 << 20;
  std::string content;
  for (int i = 0; i < 60000; ++i) content += "q ";
  content += "1 0 0 rg";
  PdfRecordingDevice dev;
  dev.logRestores = false;
  int32_t result = KrWithRecoveryPoint([&] { Run(content, &dev); });
  EXPECT_TRUE(result == 0 || result == -1) << result;
  EXPECT_GT(dev.restores, 0);
  EXPECT_LT(dev.restores, 60000);
  EXPECT_EQ(context()->m_status.nStatus, -1);
  context()->m_status.nStatus = 1;
}

TEST_F(PdfGfxTest, EngineExceptionFromTheDeviceUnwindsEverything) {
  PdfRecordingDevice dev;
  dev.throwOnStroke = [] { KibRaise(KrGetContext(), 2); };
  PdfGfx* gfx = new PdfGfx();
  gfx->initPage(nullptr, &dev, 1, nullptr, nullptr, 72, 72, kLetter, nullptr, 0, nullptr, nullptr,
                nullptr);
  PdfObject obj;
  obj.initStream(PdfTestStream("q q 1 2 3 4 5 6 7 8 0 0 m 1 1 l S 2 2 m 3 3 l S"));
  int32_t code = 0;
  KIB_TRY(context()) { gfx->runContent(&obj, true); }
  KIB_CATCH(failure) { code = failure.code(); }
  EXPECT_EQ(code, 2);
  // The interpreter is usable after the unwind: the path was ended.
  dev.throwOnStroke = nullptr;
  dev.log.clear();
  PdfObject again;
  again.initStream(PdfTestStream("4 4 m 5 5 l S"));
  EXPECT_EQ(gfx->runContent(&again, true), 1);
  EXPECT_EQ(dev.log, "S (4,4)(5,5)");
  again.free();
  obj.free();
  delete gfx;
}

TEST_F(PdfGfxTest, PathHeapCheckDisablesPathsWhenMemoryIsShort) {
  // A few MiB free: after 80 subpaths per free MiB the check fails, later
  // moves and lines are ignored, "re" is still built.
  heap()->limit = 6 << 20;
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += std::to_string(i) + " 0 m " + std::to_string(i) + " 1 l ";
  content += "S 0 0 1 1 re f 5 5 m 6 6 l S";
  PdfRecordingDevice dev;
  std::string log;
  int32_t result = KrWithRecoveryPoint([&] { log = Run(content, &dev); });
  ASSERT_EQ(result, 0);
  size_t subpaths = 1;
  for (size_t p = log.find(" | "); p != std::string::npos; p = log.find(" | ", p + 1)) ++subpaths;
  EXPECT_GT(subpaths, 80u);
  EXPECT_LT(subpaths, 2000u);
  EXPECT_NE(log.find("f (0,0)(1,0)(1,1)(0,1)(0,0)z"), std::string::npos);
  EXPECT_EQ(log.find("(5,5)"), std::string::npos);
}

// ---- page display --------------------------------------------------------------

struct DisplayDoc {
  explicit DisplayDoc(PdfTestFile& f) {
    f.finish();
    str = PdfTestStream(f.bytes);
    doc = new PdfDocument();
    doc->setBaseStream(str);
    doc->setXRef(new PdfXRef(str));
  }
  ~DisplayDoc() { delete doc; }
  PdfMemStream* str;
  PdfDocument* doc;
};

std::string StreamObject(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST_F(PdfGfxTest, DocumentListsTheLinkAnnotationsOfAPage) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>");
  f.add(
      "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Link /Rect [0 0 9 9] >> << /Subtype "
      "/Text /Rect [0 0 9 9] >> << /Subtype /Link /Rect [10 10 19 19] >>] >>");
  f.add("<< /Type /Page /Parent 2 0 R >>");
  DisplayDoc d(f);
  ASSERT_TRUE(d.doc->loadCatalog());
  struct Case {
    int32_t page;
    int32_t links;  // -1: no list
  } cases[] = {{1, 2}, {2, 0}, {3, -1}, {0, -1}};
  for (const Case& c : cases) {
    PdfLinks* links = d.doc->getLinks(c.page);
    EXPECT_EQ(links != nullptr ? links->count() : -1, c.links) << c.page;
    delete links;
  }
}

TEST_F(PdfGfxTest, PagesDisplayTheirContentsWithTheirResources) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add(
      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 200 100] "
      "/Resources << /ColorSpace << /Rgb /DeviceRGB >> >> >>");
  f.add("<< /Type /Page /Parent 2 0 R /Contents [4 0 R 4 0 R] /CropBox [10 10 90 90] >>");
  f.add(StreamObject("/Rgb cs 0 0 1 sc 0 0 5 5 re f"));
  f.add("<< /Type /Page /Parent 2 0 R /Rotate 90 >>");
  DisplayDoc d(f);
  ASSERT_TRUE(d.doc->loadCatalog());
  PdfRecordingDevice dev;
  d.doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
  EXPECT_EQ(dev.log,
            "startPage; q; fillSpace 2; fillColor 0 0 0; fillColor 0 0 65536; "
            "f (0,0)(5,0)(5,5)(0,5)(0,0)z; fillSpace 2; fillColor 0 0 0; fillColor 0 0 65536; "
            "f (0,0)(5,0)(5,5)(0,5)(0,0)z; Q; endPage");
  // The crop box is the page box: nothing left to clip; the CTM moves its
  // corner to the origin.
  EXPECT_EQ(PdfRecordingDevice::nums(dev.m_defCTM, 6), "1 0 0 1 -10 -10");
  EXPECT_EQ(dev.flushes, 2);  // after the contents and after the annotation pass

  // A page without contents answers 0; a page the catalog lacks draws nothing.
  PdfRecordingDevice dev2;
  PdfPage* p2 = d.doc->getCatalog()->getPage(2);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->display(&dev2, 72, 72, 0, true, false, false, false, false, false,
                        d.doc->getCatalog(), nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(PdfRecordingDevice::nums(dev2.m_defCTM, 6), "0 -1 1 0 0 200");
  PdfRecordingDevice dev3;
  d.doc->displayPage(&dev3, 7, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
  EXPECT_EQ(dev3.log, "");
}

struct RefusingDevice : PdfRecordingDevice {
  bool checkPageSlice(PdfPage*, float, float, int32_t, bool, bool, int32_t, int32_t, int32_t,
                      int32_t, bool, PdfCatalog*, PdfAbortCheck, void*) override {
    return false;
  }
};

TEST_F(PdfGfxTest, RefusedPageGetsNoCall) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>");
  f.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  f.add(StreamObject("0 0 5 5 re f"));
  DisplayDoc d(f);
  ASSERT_TRUE(d.doc->loadCatalog());
  RefusingDevice dev;
  PdfPage* page = d.doc->getCatalog()->getPage(1);
  EXPECT_EQ(page->display(&dev, 72, 72, 0, true, false, false, false, false, false,
                          d.doc->getCatalog(), nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(dev.log, "");
  EXPECT_EQ(dev.flushes, 0);
}

TEST_F(PdfGfxTest, SliceBoxesFollowTheRotation) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>");
  f.add("<< /Type /Page /Parent 2 0 R >>");
  DisplayDoc d(f);
  ASSERT_TRUE(d.doc->loadCatalog());
  PdfPage* page = d.doc->getCatalog()->getPage(1);
  struct Row {
    int32_t r;
    bool u;
    float box[4];
  } rows[] = {
      {0, false, {20, 40, 40, 100}},   {0, true, {20, 0, 40, 60}},
      {90, true, {40, 20, 100, 40}},   {90, false, {100, 20, 160, 40}},
      {180, false, {160, 0, 180, 60}}, {270, true, {100, 60, 160, 80}},
  };
  for (const Row& row : rows) {
    PdfBox box;
    bool crop = true;
    // 144 dpi: slice (40, 80) of 40 x 120 pixels is 20 x 60 points.
    page->makeBox(144, 144, row.r, true, row.u, 40, 80, 40, 120, &box, &crop);
    EXPECT_EQ(PdfRecordingDevice::nums(&box.x1, 4), PdfRecordingDevice::nums(row.box, 4))
        << row.r << " " << row.u;
    EXPECT_TRUE(crop);
  }
}

}  // namespace
