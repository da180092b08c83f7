// File kind by extension, and the twips-to-pixel rectangle conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "kwp/records/KrViewport.h"
#include "viewer/state/KrFileKind.h"
#include "viewer/state/KrViewportConvert.h"

namespace {

// The context is a member of the fixture, so the previous one is remembered and put back before
// this one is destroyed. The file-kind state and the fixed-width flag are reached through
// functions and not through m_ctx, so a new context alone would not reset them.
class FileKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KrGetContext();
    KrSetContext(&m_ctx);
    m_ctx.m_status.nStatus = 1;  // no error yet
    *ViewerGetFileKindState() = ViewerFileKindState();
    ViewerSetFixedWidth(0);
  }
  void TearDown() override {
    ViewerSetFixedWidth(0);
    KrSetContext(m_previous);
  }
  // The copy is gone when this returns, so later checks of szPath read the text the classifier
  // stored and not the caller's string.
  int32_t classify(const std::string& name) {
    std::string copy = name;
    return ViewerClassifyFile(copy.c_str());
  }
  KrEngineContext m_ctx;
  KrEngineContext* m_previous = nullptr;
};

// The kind names a family and the format tells its members apart: .jpg and .jpeg are both kind 16
// but formats 21 and 22. Cards such as .vcf are kind 32 here, where KrGetDocumentType answers 1.
TEST_F(FileKindTest, ExtensionTable) {
  struct Case {
    const char* name;
    int32_t kind;
    int8_t format;
  } cases[] = {
      {"a.kmv", 0, 0},      {"a.ppt", 4, 1},
      {"a.POT", 4, 1},      {"a.pps", 4, 1},
      {"a.doc", 1, 2},      {"a.dot", 1, 2},
      {"a.hwp", 1, 3},      {"a.xls", 2, 5},
      {"a.xlt", 2, 5},      {"a.pdf", 8, 6},
      {"a.htm", 1, 7},      {"a.html", 1, 8},
      {"a.mht", 1, 9},      {"a.mhtml", 1, 10},
      {"a.sms", 1, 11},     {"a.txt", 1, 12},
      {"a.asc", 1, 12},     {"a.vcf", 32, 13},
      {"a.vcd", 32, 14},    {"a.vcs", 32, 15},
      {"a.vmg", 32, 16},    {"a.vnt", 32, 17},
      {"a.docx", 1, 18},    {"a.dotx", 1, 18},
      {"a.pptx", 4100, 19}, {"a.potx", 4100, 19},
      {"a.ppsx", 4100, 19}, {"a.xlsx", 4098, 20},
      {"a.xltx", 4098, 20}, {"a.jpg", 16, 21},
      {"a.jpeg", 16, 22},   {"a.bmp", 16, 23},
      {"a.gif", 16, 24},    {"a.png", 16, 25},
      {"a.wmf", 16, 28},    {"a.emf", 16, 29},
      {"a.rtf", 1, 39},     {"dir.x/Report.CSV", 2, 40},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a format left over from the row before cannot pass for a fresh one.
    m_ctx.m_docOptions.nHostFormatCode = -1;
    EXPECT_EQ(classify(c.name), c.kind) << c.name;
    EXPECT_EQ(m_ctx.m_docOptions.nHostFormatCode, c.format) << c.name;
    EXPECT_STREQ(m_ctx.m_docOptions.szPath, c.name);
    EXPECT_EQ(ViewerGetFileKindState()->docKind, c.kind) << c.name;
    EXPECT_EQ(m_ctx.m_nMiscWords[1], 100);
  }
  // Still 1 after a.kmv too: kind 0 alone does not mean failure, the status does.
  EXPECT_EQ(m_ctx.m_status.nStatus, 1);
}

TEST_F(FileKindTest, ImageAndRecordFilesSetTheMarker) {
  EXPECT_EQ(classify("a.doc"), 1);
  EXPECT_EQ(ViewerGetFileKindState()->imageOrRecordMarker, 0);
  EXPECT_EQ(classify("card.vcf"), 32);
  EXPECT_EQ(ViewerGetFileKindState()->imageOrRecordMarker, 2);
}

// The good name comes first so that its path and format code 2 can be seen to survive each
// failure. A missing or overlong extension sets only the status; a well-formed but unknown one
// sets loadStatus to -3 as well.
TEST_F(FileKindTest, FailuresStoreNothing) {
  ASSERT_EQ(classify("keep.doc"), 1);
  struct Case {
    const char* name;
    int32_t error;
    int32_t loadStatus;
  } cases[] = {
      {"noextension", -3, 0},
      {"a.toolongext", -3, 0},
      {"a.xyz", -3, -3},
      {"/sd/file.dm", -3, -3},  // the platform names no wrapped content
  };
  for (const Case& c : cases) {
    // Both are reset for each row, since the row before leaves its -3 behind.
    m_ctx.m_status.nStatus = 1;
    ViewerGetFileKindState()->loadStatus = 0;
    EXPECT_EQ(classify(c.name), 0) << c.name;
    EXPECT_EQ(m_ctx.m_status.nStatus, c.error) << c.name;
    EXPECT_EQ(ViewerGetFileKindState()->loadStatus, c.loadStatus) << c.name;
    EXPECT_STREQ(m_ctx.m_docOptions.szPath, "keep.doc") << c.name;
    EXPECT_EQ(m_ctx.m_docOptions.nHostFormatCode, 2) << c.name;
  }
  m_ctx.m_status.nStatus = 1;
  EXPECT_EQ(ViewerClassifyFile(nullptr), 0);
  EXPECT_EQ(m_ctx.m_status.nStatus, -4);
}

// The name has 3,004 characters. The kind is still found although the stored copy loses its end,
// so the extension is read from the full name.
TEST_F(FileKindTest, LongNamesAreCutToTheBuffer) {
  std::string name(3000, 'x');
  name += ".txt";
  EXPECT_EQ(classify(name), 1);
  EXPECT_EQ(std::strlen(m_ctx.m_docOptions.szPath), size_t(kKrPathSize - 1));
}

TEST_F(FileKindTest, ExtensionExtraction) {
  char out[8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(ViewerGetFileExtension("dir.v2/Name.DocX", out), 1);
  EXPECT_STREQ(out, ".docx");
  EXPECT_EQ(ViewerGetFileExtension("a.1234567", out), 0);  // eight characters from the dot
  EXPECT_STREQ(out, ".docx");                              // left alone
  EXPECT_EQ(ViewerGetFileExtension("a.123456", out), 1);
  EXPECT_STREQ(out, ".123456");
  EXPECT_EQ(ViewerGetFileExtension("none", out), 0);
}

// Both conditions must hold: the flag is set and the last classified file is a web page.
// Classifying a.txt turns the answer off while the flag stays on.
TEST_F(FileKindTest, FixedWidthWeb) {
  classify("page.html");
  EXPECT_EQ(ViewerIsFixedWidthWeb(), 0);
  ViewerSetFixedWidth(1);
  EXPECT_EQ(ViewerIsFixedWidthWeb(), 1);
  classify("page.mhtml");
  EXPECT_EQ(ViewerIsFixedWidthWeb(), 1);
  classify("a.txt");
  EXPECT_EQ(ViewerIsFixedWidthWeb(), 0);
}

// ---------------------------------------------------------------- viewport

KrRect toDevice(int32_t dpi, int32_t l, int32_t t, int32_t r, int32_t b, int32_t offset = 0,
                int32_t ox = 0, int32_t sx = 0) {
  KrViewport vp;
  // One resolution serves both axes, but offset and scroll are set for x only, so tests of those
  // look at the left edge.
  vp.dpiX = vp.dpiY = dpi;
  vp.offsetX = ox;
  vp.scrollX = sx;
  KrRect rect(l, t, r, b);
  KrViewportRectToDevice(&vp, &rect, offset);
  return rect;
}

TEST(ViewportConvertTest, RoundsHalvesAwayFromZero) {
  KrRect r = toDevice(300, 1440, 1440, 2880, 2880);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right, 600);
  EXPECT_EQ(r.bottom, 600);
  // Pixels are twips * dpi / 1440. At 96 dpi, 7 twips give 0.47 and become 0, while -8 give -0.53
  // and become -1. At 300 dpi, 12 twips give exactly 2.5 and become 3, and -12 become -3.
  struct Case {
    int32_t dpi, twips, pixels;
  } cases[] = {{96, 15, 1}, {96, 7, 0}, {96, -8, -1}, {96, -7, 0}, {300, 12, 3}, {300, -12, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(toDevice(c.dpi, c.twips, 0, 0, 0).left, c.pixels) << c.dpi << " " << c.twips;
  }
  // The empty marker is converted like any other edge.
  EXPECT_EQ(toDevice(300, 0, 0, -32767, -32767).right, KrViewportMulDiv(-32767, 3000000, 14400000));
}

// Scroll is subtracted in both calls, the offset is added only when the last argument of the
// conversion is not 0: 100 + 10 - 4 = 106, against 100 - 4 = 96.
TEST(ViewportConvertTest, OffsetAndScroll) {
  // 480 twips at 300 dpi is 100 pixels.
  EXPECT_EQ(toDevice(300, 480, 0, 0, 0, 1, 10, 4).left, 106);
  EXPECT_EQ(toDevice(300, 480, 0, 0, 0, 0, 10, 4).left, 96);
}

// A zero divisor answers 0 instead of trapping, and a quotient beyond 32 bits stops at the nearest
// limit.
TEST(ViewportConvertTest, MulDivSaturatesAndSurvivesZero) {
  EXPECT_EQ(KrViewportMulDiv(1, 1, 0), 0);
  EXPECT_EQ(KrViewportMulDiv(INT32_MAX, INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(KrViewportMulDiv(INT32_MIN, INT32_MAX, 1), INT32_MIN);
  KrViewportRectToDevice(nullptr, nullptr, 1);  // harmless
}

}  // namespace
