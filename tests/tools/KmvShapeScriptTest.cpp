// The shape-format and object-command actions through the command-line
// host: values outside what a section takes stop the script with a usage
// failure before anything is sent; without a selected object the panel's
// query answers that there is nothing to read and the commands leave the
// screen as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/KrRefPng.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

TEST(KmvShapeScript, BadSectionValuesAreUsageFailures) {
  const char* const kBad[] = {"shape-property fill red",     "shape-property line 12345",
                              "shape-property dash 9",       "shape-property line-width -1",
                              "shape-property shadow 28",    "shape-property turn 45",
                              "shape-property size 10",      "shape-property size 1e9x5",
                              "shape-property glow #12",     "shape-property transparency 101",
                              "shape-property brightness 200", "shape-property picture-pixels blue",
                              "format line FF0000",
                              "format line FF0000 wide"};
  for (const char* line : kBad) {
    SCOPED_TRACE(line);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string copy = dir.path() + "/book.xlsx";
    std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/WithDrawing.xlsx");
    std::ofstream(dir.path() + "/steps.kmv") << line << "\n";
    const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
    EXPECT_EQ(r.status, kKmvExitUsage) << r.err << r.out;
  }
}

TEST(KmvShapeScript, WithoutASelectedObjectNothingChanges) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/xlsx/WithDrawing.xlsx");
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\n"
                                              "shape-property fill FF0000\nshape-property shadow 1\n"
                                              "object-order front\ndelete-object\nrender after 1\nquery shape\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  EXPECT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.err.find("no object's formats to read"), std::string::npos) << r.err;
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(KrReadFile(dir.path() + "/after/page-0001.png"), first);
}

TEST(KmvShapeScript, ADrawnFrameTakesAPictureFillFromTheHostsPixels) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "draw-frame shape 120 150 260 230\nformat fill 00FF00\nrender solid 1\n"
                                              "shape-property picture-pixels 0000FF\nrender picture 1\nquery shape\n"
                                              "echo end\n";
  const HostRun r =
      runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/docx/VariousPictures.docx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("shape fill picture"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::string solid = KrReadFile(dir.path() + "/solid/page-0001.png");
  ASSERT_FALSE(solid.empty());
  const std::string picture = KrReadFile(dir.path() + "/picture/page-0001.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_NE(picture, solid) << "the picture fill shows on the page";
}

// A plain drawn ellipse shows the host's pixels as its fill, cut to its
// outline: the blue fills about as much of its box as an ellipse does.
TEST(KmvShapeScript, APlainDrawnEllipseShowsItsPictureFillInsideItsOutline) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "draw-shape ellipse 120 150 260 230\n"
                                              "shape-property picture-pixels 0000FF\nrender picture 1\nquery shape\n";
  const HostRun r =
      runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/docx/VariousPictures.docx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("shape fill picture"), std::string::npos) << r.out;
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> rgb = KrReadPngRgb(dir.path() + "/picture/page-0001.png", &w, &h);
  ASSERT_GT(w, 0);
  int32_t left = w, top = h, right = -1, bottom = -1;
  int64_t blue = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      if (p[2] < 200 || p[0] > 60 || p[1] > 60) continue;
      ++blue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(blue, 1000) << "the picture fill shows";
  const double box = double(right - left + 1) * (bottom - top + 1);
  EXPECT_GT(blue / box, 0.65);
  EXPECT_LT(blue / box, 0.9) << "an ellipse, not its box";
}

// The host's picture insertion into a text: without a caret the picture
// floats over the page, at a caret it goes into the line; either way it is
// selected and undo takes it out. A file that is no picture leaves the text
// as it was.
TEST(KmvShapeScript, APictureInsertedIntoATextIsSelectedAndUndoTakesItOut) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string png = KrCorpusDir() + "/images/basn2c08.png";
  std::ofstream(dir.path() + "/steps.kmv") << "insert-picture " << KrCorpusDir() << "/text/empty.txt\nquery object-info\n"
                                           << "insert-picture " << png << "\nquery object-info\nundo\nquery object-info\n"
                                           << "tap 200 130\ninsert-picture " << png << "\nquery object-info\n"
                                           << "undo\nquery object-info\n";
  const HostRun r =
      runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/docx/VariousPictures.docx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::string> infos;
  for (size_t at = r.out.find("object-info"); at != std::string::npos; at = r.out.find("object-info", at + 1)) {
    infos.push_back(r.out.substr(at, r.out.find('\n', at) - at));
  }
  ASSERT_EQ(infos.size(), 5u) << r.out;
  EXPECT_EQ(infos[0], "object-info none") << "no picture in a text file";
  // 8 x 8 millimetres: the 32-pixel picture at 96 dots an inch.
  EXPECT_NE(infos[1].find("size-mm 8 8"), std::string::npos) << infos[1];
  EXPECT_NE(infos[1].find("movable 1"), std::string::npos) << "floating: " << infos[1];
  EXPECT_EQ(infos[2], "object-info none") << "undo took it out";
  EXPECT_NE(infos[3].find("size-mm 8 8"), std::string::npos) << infos[3];
  EXPECT_NE(infos[3].find("movable 0"), std::string::npos) << "in the line: " << infos[3];
  EXPECT_EQ(infos[4], "object-info none") << "undo took it out";
}

// A text document's drawn shape takes a picture file as its fill; a path
// that names no picture leaves the fill it had.
TEST(KmvShapeScript, ADrawnShapeTakesAPictureFileAsItsFill) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() + "/steps.kmv") << "draw-shape ellipse 120 150 260 230\nquery shape\n"
                                           << "shape-property picture-fill /no/such/picture.png\nquery shape\n"
                                           << "shape-property picture-fill " << KrCorpusDir()
                                           << "/images/basn2c08.png\nquery shape\n";
  const HostRun r =
      runHost(dir.path(), "--script steps.kmv " + quote(KrCorpusDir() + "/docx/VariousPictures.docx"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::string> fills;
  for (size_t at = r.out.find("shape fill "); at != std::string::npos; at = r.out.find("shape fill ", at + 1)) {
    fills.push_back(r.out.substr(at, r.out.find_first_of(" \n", at + 11) - at));
  }
  ASSERT_EQ(fills.size(), 3u) << r.out;
  EXPECT_NE(fills[0], "shape fill picture") << r.out;
  EXPECT_EQ(fills[1], fills[0]) << "no picture in the file: " << r.out;
  EXPECT_EQ(fills[2], "shape fill picture") << r.out;
}

// Flipped shapes on a slide: a right triangle flipped from side to side has
// its right angle on the right; the text of a box flipped top to bottom is
// turned half round with it, into the box's lower right, upside down.
TEST(KmvShapeScript, FlippedShapesAndTheirTextOnASlide) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = std::string(KR_SOURCE_ROOT) + "/tests/data/pptx/flipped-shapes.pptx";
  const HostRun r = runHost(dir.path(), "--out pages --pages 1 --dpi 60 " + quote(file));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> rgb = KrReadPngRgb(dir.path() + "/pages/page-0001.png", &w, &h);
  ASSERT_GE(w, 430);
  ASSERT_GE(h, 120);
  auto count = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool (*is)(const uint8_t*)) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y) {
      for (int32_t x = x0; x < x1; ++x) n += is(&rgb[(size_t(y) * w + x) * 3]) ? 1 : 0;
    }
    return n;
  };
  auto dark = [](const uint8_t* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; };
  auto blue = [](const uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; };
  // The box spans x 24..141, y 24..118 at 60 dpi.
  EXPECT_EQ(count(24, 24, 141, 71, dark), 0) << "no text left in the upper half";
  EXPECT_GT(count(83, 71, 141, 118, dark), 20) << "the text in the lower right";
  // The triangle spans x 307..425, y 24..118: its top corners.
  EXPECT_GT(count(405, 28, 422, 40, blue), 100) << "the right angle on the right";
  EXPECT_EQ(count(310, 28, 327, 40, blue), 0);
}
