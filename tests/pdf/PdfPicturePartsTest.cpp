// Colour spaces, functions, shadings, patterns and image forms on one-page
// files written here, drawn through the Skia output device at 150 dpi. Each
// case samples a 3 x 3 grid of pixels (the centres of the page's nine cells);
// the expected colours come from a reference rendering of the same files at
// 150 dpi, reviewed once, and a channel may differ by 24. Where the
// reference departs from what the file asks (the cases say so), the
// expected colours are the engine's, reviewed against a second renderer.
//
// KR_PDF_PARTS_DUMP=<folder> writes each case's file there (NAME.pdf) and
// prints the engine's samples, for renewing the table against a reference.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

// The comma expression runs install() during static initialisation, so the operator table is in
// place before a test parses page content. The constant itself carries no information; it exists
// to give the call a place to run.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr int kTolerance = 24;
// Cell centres at 7, 20 and 33 points from the top-left corner of a 40-point
// page, in pixels at 150 dpi.
constexpr int kGrid[3] = {15, 42, 69};

using Samples = std::array<uint32_t, 9>;

// One page to draw and the colours it must show. Object numbers follow from position: draw()
// writes four objects of its own first, so objects[0] is "5 0 R" and objects[1] is "6 0 R" in the
// other strings, and inserting an entry shifts the later ones. The name also becomes part of the
// file name, so it must be distinct and free of path characters.
struct Case {
  const char* name;
  std::string resources;             // the page's /Resources dictionary
  std::string content;               // the page's content
  std::vector<std::string> objects;  // objects 5, 6, ...
  Samples expect;                    // RGB of the nine cells, row by row
};

// A stream object of `dict` entries over `data`.
std::string Stream(const std::string& dict, const std::string& data) {
  // Length counts the data alone; the line feed before endstream lies outside it. The data travels
  // as a std::string with its size, so zero bytes in image samples or mesh records survive.
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Turns hex text into bytes. Characters other than 0-9 and a-f are skipped, which lets the tables
// group digits with spaces, but it drops capital digits as well. "0f80 f0c0" gives the four bytes
// 0f 80 f0 c0. A lone digit at the end adds no byte.
std::string Unhex(const char* hex) {
  std::string out;
  // The high half of a byte that still waits for its low half; -1 means that the next digit starts
  // a new byte. A skipped character leaves it as it is, so a byte may be split by a space.
  int hi = -1;
  for (const char* p = hex; *p != 0; ++p) {
    int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out += static_cast<char>(hi * 16 + v);
      hi = -1;
    }
  }
  return out;
}

// Fills the nine cells of the page, row by row from the top, each after its
// own colour operators.
std::string Cells(const std::string& before, const std::vector<std::string>& colours) {
  // The prefix is written once, ahead of the cells, so a colour space chosen there stays in force
  // for all nine squares and each entry need only set its components.
  std::string out = before + "\n";
  for (size_t i = 0; i < colours.size() && i < 9; ++i) {
    int col = static_cast<int>(i % 3), row = static_cast<int>(i / 3);
    // Squares are 12 points wide on a 13-point step, which leaves a one-point gap. The columns
    // start at x = 1, 14 and 27. PDF's y axis points up, so rows 0, 1 and 2 start at y = 27, 14
    // and 1. Cell 0 thus spans 1 to 13 across and 27 to 39 up, and its centre is 7 points from the
    // left and from the top, where the first grid pixel samples it.
    out += colours[i] + " " + std::to_string(1 + 13 * col) + " " +
           std::to_string(40 - 13 * (row + 1)) + " 12 12 re f\n";
  }
  return out;
}

// An image drawn over the whole page.
const char kWholePage[] = "q 40 0 0 40 0 0 cm /Im0 Do Q";

// Holds the path shared by the tests: a test builds a table of cases, check() passes each one to
// draw(), and draw() writes a PDF, opens it, renders page 1 and samples the bitmap.
class PdfPicturePartsTest : public KrTestHeap {
 protected:
  void TearDown() override {
    // The bitmap is a member, so its destructor would run after the base fixture's TearDown.
    // Resetting it here gives the pixels back first.
    bm.reset();
    KrTestHeap::TearDown();
  }

  // Writes the case's file, draws it and answers the nine samples.
  bool draw(const Case& c, Samples* got) {
    PdfTestFile f;
    f.bytes = "%PDF-1.5\n";
    // The order of these add() calls fixes the object numbers: catalogue 1, page tree 2, page 3,
    // content 4. The literal references in the dictionaries rely on it, and so do the cases, whose
    // own objects begin at 5.
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Contents 4 0 R /Resources " +
          (c.resources.empty() ? std::string("<< >>") : c.resources) + " >>");
    f.add(Stream("", c.content));
    for (const std::string& o : c.objects) f.add(o);
    f.finish();
    const char* dumpDir = std::getenv("KR_PDF_PARTS_DUMP");
    std::string path = dumpDir != nullptr ? std::string(dumpDir) + "/" + c.name + ".pdf"
                                          : ::testing::TempDir() + "/parts-" + c.name + ".pdf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // PdfTestOpen reads the file. Binary mode keeps line feeds from being translated, which would
    // change stream lengths and move the objects.
    std::ofstream(path, std::ios::binary) << f.bytes;
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    // The order matters: the catalogue is loaded only when there is a document and it opened
    // without error.
    bool ok = doc != nullptr && err == 0 && doc->loadCatalog();
    if (ok) {
      // The device lives in this block, so it is destroyed before the document is deleted below.
      PdfSkiaOutputDevice dev;
      // This pass sends the page to the device at 150 by 150 dpi; pixels appear in the bitmap only
      // later, when drawItems() paints into the canvas.
      doc->displayPage(&dev, 1, 150, 150, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
      bm.reset();
      // The furthest sample is at pixel 69 in both directions, so the page must be at least 70
      // pixels wide and high. A 40-point page at 150 dpi is about 83. The bitmap takes the
      // device's size, after the size has been checked.
      ok = dev.pageWidth() > kGrid[2] && dev.pageHeight() > kGrid[2] &&
           bm.allocPixels(SkiaConfig::argb8888, dev.pageWidth(), dev.pageHeight());
      if (ok) {
        // Opaque white stands for bare paper. Cells that a case leaves unpainted therefore read
        // ffffff, which is what the cases that must draw nothing expect.
        bm.eraseColor(0xFFFFFFFFu);
        SkiaCanvas canvas(&bm);
        // The context holds a pointer to the local canvas, which in turn writes to bm, so both
        // must outlive drawItems(). The window covers the whole bitmap, so no sampled cell is cut
        // off.
        PdfRenderContext ctx;
        ctx.canvas = &canvas;
        ctx.window = SkiaIRect::make(0, 0, bm.width(), bm.height());
        dev.drawItems(ctx);
        // i % 3 picks the column and i / 3 the row, so index 5 reads x = 69, y = 42. The mask
        // drops the alpha byte, because the expected values are plain RGB.
        for (int i = 0; i < 9; ++i) (*got)[i] = bm.getColor(kGrid[i % 3], kGrid[i / 3]) & 0xFFFFFFu;
      }
    }
    // Reached on success and on failure alike; deleting a null pointer does nothing.
    delete doc;
    // Printed only for a page that drew, one line a case: the name, then nine six-digit RGB values
    // in the order of the expect table.
    if (ok && dumpDir != nullptr) {
      std::printf("%s", c.name);
      for (uint32_t v : *got) std::printf(" %06x", v);
      std::printf("\n");
    }
    return ok;
  }

  // Compares every case with its table. A wrong colour is recorded and the run goes on, so one run
  // shows all the wrong cells, while a page that did not draw ends the run at that case.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      Samples got{};
      // ASSERT_TRUE returns from check() itself, so the cases after the one that failed to draw
      // are not tried.
      ASSERT_TRUE(draw(c, &got)) << c.name << ": the page did not draw";
      for (int i = 0; i < 9; ++i) {
        // Shifts 0, 8 and 16 pick blue, green and red. The channels are compared one by one, since
        // a difference of whole RGB numbers would weigh red 65536 times as much as blue. A channel
        // of 0x80 against 0x98 differs by 24 and passes; against 0x99 it fails.
        for (int shift = 0; shift <= 16; shift += 8) {
          int a = static_cast<int>((got[i] >> shift) & 255),
              b = static_cast<int>((c.expect[i] >> shift) & 255);
          if (std::abs(a - b) > kTolerance) {
            ADD_FAILURE() << c.name << ": cell " << i << " is " << std::hex << got[i]
                          << ", expected " << c.expect[i];
            // Leaves the channel loop only, so a cell is reported once even if two or three of its
            // channels are off, and the next cell is still checked.
            break;
          }
        }
      }
    }
  }

  // The page drawn last. draw() resets it before each allocation, so two cases do not hold pixels
  // at the same time.
  SkiaBitmap bm;
};

const uint32_t W = kWhite;

}  // namespace

namespace {

// A linear ramp from white to red: tint t gives 1 - 0.2t, 1 - 0.8t, 1 - 0.9t. Tint 0.5 is 0.9,
// 0.6, 0.55, about e6998c, which is within the tolerance of the e69a8e expected in the fills
// below.
const char kTintToRed[] = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.8 0.2 0.1] /N 1 >>";
// Two inputs a and b to RGB (1 - a, 1 - b, 1 - ab).
const char kTwoInkProgram[] =
    "{ 2 copy mul 1 exch sub 3 1 roll 1 exch sub exch 1 exch sub exch 3 -1 roll }";
// Cell i gets tint i / 8, so the top left cell shows no ink and the bottom right one full ink.
const std::vector<std::string> kNineTints = {"0 scn",     "0.125 scn", "0.25 scn",
                                             "0.375 scn", "0.5 scn",   "0.625 scn",
                                             "0.75 scn",  "0.875 scn", "1 scn"};

// The tables can be worked out by hand. Three samples sit at tints 0, 0.5 and 1, so 0.25 falls
// midway between white and red, ff8080. The stitched tint changes function at 0.5, and that tint
// already belongs to the second one, whose reversed Encode turns it into input 1: 00ffff. The
// two-ink program keeps 1 - ab below the other results, so inks 0.5 and 0.5 give 0.5, 0.5, 0.75,
// or 8080bf. Index 7 is held to the last entry, 3, and -2 to entry 0.
TEST_F(PdfPicturePartsTest, SpecialAndCieColourSpaces) {
  // The name C0 leads to object 5, a case's first object. A sampled or calculator function is a
  // stream, and a PDF stream must be an indirect object, so those cases add it as object 6 and
  // refer to it from the colour space.
  const std::string cs0 = "<< /ColorSpace << /C0 5 0 R >> >>";
  // The reference paints fills in Separation and DeviceN spaces as fractions
  // of each colourant's full-tint colour; the engine runs the tint
  // transform, so the gray-exponent, sampled, stitched and calculator cases
  // and /None (which marks nothing) keep the engine's colours. DeviceCMYK goes
  // through the standard CMYK profile, where the reference without colour
  // management uses the plain formula. An Indexed colour rounds to the
  // nearest entry (2.6 is entry 3); the reference truncates.
  std::vector<Case> cases = {
      {"separation-rgb",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /Spot /DeviceRGB " + std::string(kTintToRed) + "]"},
       {0xffffff, 0xf9e7e4, 0xf3cec7, 0xedb4ab, 0xe69a8e, 0xe08171, 0xd96754, 0xd34e37, 0xcd341b}},
      {"separation-gray-exponent",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 2.2 "
        ">>]"},
       {0xffffff, 0xfcfcfc, 0xf3f3f3, 0xe2e2e2, 0xc7c7c7, 0xa4a4a4, 0x787878, 0x414141, 0x000000}},
      {"separation-cmyk",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 "
        "1 0] /N 1 >>]"},
       {0xffffff, 0xffeedc, 0xffe0bf, 0xfed3a4, 0xfdc689, 0xfcb971, 0xfaac56, 0xf99f39, 0xf7941d}},
      {"separation-none-marks-nothing",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]"},
       {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}},
      {"separation-all",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /All /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]"},
       {0xffffff, 0xdfdfdf, 0xbfbfbf, 0x9f9f9f, 0x7f7f7f, 0x5f5f5f, 0x3f3f3f, 0x1f1f1f, 0x000000}},
      {"separation-sampled-tint",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /Spot /DeviceRGB 6 0 R]",
        Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3] /BitsPerSample 8",
               Unhex("ffffff ff0000 0000ff"))},
       {0xffffff, 0xffbfbf, 0xff8080, 0xff4040, 0xff0000, 0xbf0040, 0x800080, 0x4000bf, 0x0000ff}},
      {"separation-stitched-tint",
       cs0,
       Cells("/C0 cs", kNineTints),
       {"[/Separation /Spot /DeviceRGB << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 "
        "1 0] "
        "/Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 1 0] /N 1 >> "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 1 1] /N 1 >>] >>]"},
       {0xffff00, 0xbfff00, 0x80ff00, 0x40ff00, 0x00ffff, 0x00bfff, 0x0080ff, 0x0040ff, 0x0000ff}},
      {"devicen-calculator",
       cs0,
       Cells("/C0 cs", {"0 0 scn", "1 0 scn", "0 1 scn", "1 1 scn", "0.5 0.5 scn", "0.25 0.75 scn",
                        "0.75 0.25 scn", "1 0.5 scn", "0.2 0.2 scn"}),
       {"[/DeviceN [/Cyan /Spot] /DeviceRGB 6 0 R]",
        Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", kTwoInkProgram)},
       {0xffffff, 0x00ffff, 0xff00ff, 0x000000, 0x8080bf, 0xbf40cf, 0x40bfcf, 0x008080, 0xccccf5}},
      {"devicen-with-none",
       cs0,
       Cells("/C0 cs", {"0 0 scn", "1 0 scn", "0 1 scn", "1 1 scn", "0.5 0.5 scn", "0.25 0.75 scn",
                        "0.75 0.25 scn", "1 0.5 scn", "0.2 0.2 scn"}),
       {"[/DeviceN [/None /Spot] /DeviceGray 6 0 R]",
        Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ exch pop 1 exch sub }")},
       {0xffffff, 0xffffff, 0x000000, 0x000000, 0x808080, 0x404040, 0xc0c0c0, 0x808080, 0xcccccc}},
      {"indexed-string",
       cs0,
       Cells("/C0 cs", {"0 scn", "1 scn", "2 scn", "3 scn", "7 scn", "1.4 scn", "-2 scn", "2.6 scn",
                        "0.4 scn"}),
       {"[/Indexed /DeviceRGB 3 <ff0000 00ff00 0000ff 808080>]"},
       {0xff0000, 0x00ff00, 0x0000ff, 0x808080, 0x808080, 0x00ff00, 0xff0000, 0x808080, 0xff0000}},
      {"indexed-stream-over-separation",
       cs0,
       Cells("/C0 cs",
             {"0 scn", "1 scn", "2 scn", "3 scn", "0 scn", "1 scn", "2 scn", "3 scn", "3 scn"}),
       {"[/Indexed 6 0 R 3 7 0 R]",
        "[/Separation /Spot /DeviceRGB " + std::string(kTintToRed) + "]",
        Stream("", Unhex("00 55 aa ff"))},
       {0xffffff, 0xefbdb4, 0xde7867, 0xcd341b, 0xffffff, 0xefbdb4, 0xde7867, 0xcd341b, 0xcd341b}},
      {"lab-d65",
       cs0,
       Cells("/C0 cs", {"50 0 0 scn", "100 0 0 scn", "0 0 0 scn", "50 80 0 scn", "50 -80 0 scn",
                        "50 0 80 scn", "50 0 -80 scn", "75 20 -30 scn", "50 200 0 scn"}),
       {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]"},
       {0x6d6d6d, 0xffffff, 0x000000, 0xd90071, 0x008c6b, 0x816b00, 0x0076ff, 0xbda4ee, 0xff0074}},
      {"lab-d50-narrow-range",
       cs0,
       Cells("/C0 cs", {"50 0 0 scn", "100 0 0 scn", "0 0 0 scn", "50 80 0 scn", "50 -80 0 scn",
                        "50 0 80 scn", "50 0 -80 scn", "75 20 -30 scn", "50 200 0 scn"}),
       {"[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-50 50 -50 50] >>]"},
       {0x6d6d6d, 0xffffff, 0x000000, 0xd90071, 0x008c6b, 0x816b00, 0x0076ff, 0xbda4ee, 0xff0074}},
  };
  // The cases run in table order and share the fixture's bitmap. The two Lab cases expect the same
  // nine colours although their white points and ranges differ.
  check(cases);
}

// A mesh stream's bytes: 16-bit coordinates over 0..40 points and 8-bit
// colour components; each entry of `items` is a patch (its points, then
// four RGB colours) or a vertex (x, y, RGB), after an 8-bit flag when
// `flags`.
std::string Mesh(const std::vector<std::vector<float>>& items, bool flags = true) {
  // Flags and colours take 8 bits and coordinates 16, so each record ends on a byte boundary and
  // no bit packing is needed. A change of these widths must be made in kMeshDict too.
  std::string out;
  for (const std::vector<float>& p : items) {
    // The length tells the kinds apart: a vertex has exactly five numbers, x, y and one RGB
    // colour, while a patch has 36 or 44, of which the last twelve are four RGB colours.
    size_t colours = p.size() > 5 ? 12 : 3;
    // Flag 0 starts a new patch or triangle that borrows no edge from the one before. The zero is
    // added as a character; as a string literal it would append nothing.
    if (flags) out += '\0';
    for (size_t i = 0; i + colours < p.size(); ++i) {
      // Maps 0..40 points onto 0..65535, rounded to the nearest step: 40 gives ffff, and 13 gives
      // 21299, written as the bytes 53 33. The high byte goes first, as PDF reads its sample data.
      // Coordinates outside 0..40 do not fit the 16 bits.
      int v = static_cast<int>(p[i] / 40.0f * 65535.0f + 0.5f);
      out += static_cast<char>(v >> 8);
      out += static_cast<char>(v & 255);
    }
    // The colours are counted from the end of the item, so the same loop serves vertices, Coons
    // patches and tensor patches. Components run from 0 to 1, and 1 becomes ff.
    for (size_t i = p.size() - colours; i < p.size(); ++i)
      out += static_cast<char>(static_cast<int>(p[i] * 255.0f + 0.5f));
  }
  return out;
}

const char kMeshDict[] =
    "/ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 40 0 40 0 1 0 1 0 1]";

// A square patch over the page: its twelve boundary points from the
// bottom-left corner up, its four tensor points when `tensor`, then red,
// green, blue and white corners.
std::vector<float> SquarePatch(bool tensor) {
  // The path goes up the left edge, along the top, down the right edge and back along the bottom,
  // with the corners at points 1, 4, 7 and 10. Control points at 13 and 27 lie near the thirds of
  // each edge, so the edges are straight and evenly paced.
  std::vector<float> p = {0,  0,  0,  13, 0,  27, 0,  40, 13, 40, 27, 40,
                          40, 40, 40, 27, 40, 13, 40, 0,  27, 0,  13, 0};
  if (tensor) {
    // Pulled toward the bottom-left corner so that the inside differs from
    // a Coons patch of the same edges.
    const float inner[8] = {5, 5, 5, 20, 20, 20, 20, 5};
    // The inner points must come after the boundary points and before the colours, since a tensor
    // patch stores all its points first. This makes 24 + 8 + 12 = 44 numbers, against 36 for a
    // Coons patch.
    p.insert(p.end(), inner, inner + 8);
  }
  // The colours follow the corners in path order: red bottom left, green top left, blue top right,
  // white bottom right. The expected cells agree: cell 0, at the top left, is mostly green, and
  // cell 6, at the bottom left, mostly red.
  const float colours[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  p.insert(p.end(), colours, colours + 12);
  return p;
}

// The first five cases vary the function under one fixed axis; the others vary the shading. In the
// function-based ones the matrix stretches the unit square over the page, so cell 0, at x = 7 and
// y = 33 points, has inputs 0.175 and 0.825, and the calculator adds their product, 0.144. In the
// radial case a corner cell is 18.4 points from the centre of a 20-point circle, so it is 92
// percent of the way to blue.
TEST_F(PdfPicturePartsTest, FunctionsAndShadings) {
  // "/Sh0 sh" paints object 5 over the whole page with no path or clip, so a white cell means that
  // the shading itself left it out.
  const std::string sh0 = "<< /Shading << /Sh0 5 0 R >> >>";
  // The axis runs from the top left corner to the bottom right one. A cell's parameter is its
  // distance from the left plus its distance from the top, over 80: 0.175 for cell 0, 0.3375 for
  // cells 1 and 3, 0.5 for cells 2, 4 and 6, 0.6625 for cells 5 and 7, and 0.825 for cell 8. Cells
  // with the same parameter must agree, which helps when a table is changed.
  const std::string diagonal = "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 40 40 0] ";
  // Three worked values: the stitched function at 0.5 is one sixth into its second part, reversed
  // to five sixths, so blue has moved most of the way to white, d3d3ff. The 16-bit case reverses
  // Encode, so 0.175 lands at sample 1.65, and its Decode inverts green, which gives 00a5a5. The
  // axial pair runs from x = 12 to 28, so the outer columns, at 7 and 33, lie beyond the ends and
  // are painted only with Extend.
  std::vector<Case> cases = {
      {"function-sampled-8bit",
       sh0,
       "/Sh0 sh",
       {"<< " + diagonal + "/Function 6 0 R >>",
        Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [4] /BitsPerSample 8",
               Unhex("ff0000 00ff00 0000ff ffff00"))},
       {0x778700, 0x00f905, 0x007d81, 0x00f509, 0x007a84, 0x0303fb, 0x007d81, 0x0000ff, 0x7b7b83}},
      {"function-sampled-16bit-encode-decode",
       sh0,
       "/Sh0 sh",
       {"<< " + diagonal + "/Function 6 0 R >>",
        Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3] /BitsPerSample 16 "
               "/Encode [2 0] /Decode [0 1 1 0 0 1]",
               Unhex("ffff00000000 0000ffff0000 00000000ffff"))},
       {0x00a5a5, 0x005050, 0x010100, 0x004f4f, 0x030300, 0x575700, 0x010100, 0x555500, 0xa7a700}},
      {"function-exponential",
       sh0,
       "/Sh0 sh",
       {"<< " + diagonal +
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [1 1 0] /N 2 >> >>"},
       {0x0707f7, 0x1d1de1, 0x4040be, 0x1e1ee0, 0x4141bd, 0x72728c, 0x4040be, 0x71718d, 0xaeae50}},
      {"function-stitched",
       sh0,
       "/Sh0 sh",
       {"<< " + diagonal +
        "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 1 0] /Functions ["
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [1 1 1] /N 1 >>] >> >>"},
       {0x8e7000, 0x25d900, 0xd3d3ff, 0x22dc00, 0xd1d1ff, 0x8b8bff, 0xd3d3ff, 0x8d8dff, 0x4949ff}},
      {"function-calculator",
       sh0,
       "/Sh0 sh",
       {"<< " + diagonal + "/Function 6 0 R >>",
        Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
               "{ dup 0.5 lt { 0.2 0.4 } { dup dup mul 1 } ifelse }")},
       {0x2d3366, 0x573366, 0x8040ff, 0x583366, 0x8141ff, 0xab72ff, 0x8040ff, 0xaa71ff, 0xd3aeff}},
      {"shading-function-based-calculator",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [40 0 0 40 0 0] "
        "/Function 6 0 R >>",
        Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy mul }")},
       {0x2fd127, 0x83d16b, 0xd5d1ae, 0x307e18, 0x837e41, 0xd47e69, 0x2f2b08, 0x832b16, 0xd32b24}},
      {"shading-function-based-sampled",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [40 0 0 40 0 0] "
        "/Function 6 0 R >>",
        Stream(
            "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8",
            Unhex("ff0000 00ff00 0000ff ffffff"))},
       {0x4c2fd1, 0x8283d1, 0xb6d5d1, 0x80307e, 0x7f837e, 0x7ed47e, 0xb32f2b, 0x7c832b, 0x48d32b}},
      {"shading-axial-unextended",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [12 0 28 0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"},
       {0xffffff, 0x770087, 0xffffff, 0xffffff, 0x780086, 0xffffff, 0xffffff, 0x7a0084, 0xffffff}},
      {"shading-axial-extended",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [12 0 28 0] /Extend [true true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"},
       {0xff0000, 0x770087, 0x0000ff, 0xff0000, 0x780086, 0x0000ff, 0xff0000, 0x7a0084, 0x0000ff}},
      {"shading-radial",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 20 0 20 20 20] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"},
       {0x1900e5, 0x5b00a3, 0x1400ea, 0x5b00a3, 0xf70008, 0x5500a9, 0x1600e8, 0x5700a7, 0x0f00ef}},
      {"shading-radial-offset-extended",
       sh0,
       "/Sh0 sh",
       {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [10 30 2 20 20 12] /Extend [true true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] /N 1 >> >>"},
       {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0x007f00, 0x007f00, 0xffffff, 0x007f00, 0x007f00}},
      {"shading-coons-patch",
       sh0,
       "/Sh0 sh",
       {Stream("/ShadingType 6 " + std::string(kMeshDict), Mesh({SquarePatch(false)}))},
       {0x2eb42e, 0x2e7e82, 0x2e4bd3, 0x807e30, 0x807f83, 0x8080d2, 0xd24d2f, 0xd28182, 0xd2b7d2}},
      {"shading-tensor-patch",
       sh0,
       "/Sh0 sh",
       {Stream("/ShadingType 7 " + std::string(kMeshDict), Mesh({SquarePatch(true)}))},
       {0x25b138, 0x22758d, 0x2841d9, 0x6c8843, 0x687b99, 0x7577df, 0xc35d3f, 0xbe8a94, 0xcab6dc}},
      // Triangle meshes draw nothing in this engine (the reference fills them).
      {"shading-free-triangles-draw-nothing",
       sh0,
       "/Sh0 sh",
       {Stream("/ShadingType 4 " + std::string(kMeshDict), Mesh({{0, 0, 1, 0, 0},
                                                                 {40, 0, 0, 1, 0},
                                                                 {0, 40, 0, 0, 1},
                                                                 {40, 0, 0, 1, 0},
                                                                 {0, 40, 0, 0, 1},
                                                                 {40, 40, 1, 1, 0}}))},
       {W, W, W, W, W, W, W, W, W}},
      {"shading-lattice-draws-nothing",
       sh0,
       "/Sh0 sh",
       {Stream(
           "/ShadingType 5 /VerticesPerRow 2 " + std::string(kMeshDict),
           Mesh({{0, 0, 1, 0, 0}, {40, 0, 0, 1, 0}, {0, 40, 0, 0, 1}, {40, 40, 1, 1, 0}}, false))},
       {W, W, W, W, W, W, W, W, W}},
  };
  // The lattice case leaves the flag byte out of its records, because shading type 5 has none; its
  // shape comes from VerticesPerRow instead.
  check(cases);
}

TEST_F(PdfPicturePartsTest, TilingAndShadingPatterns) {
  // P0 is the pattern, object 5, and C0 a colour space, object 6. Only the uncoloured case selects
  // C0, but the others still supply an object 6 so that this shared dictionary has no dangling
  // reference.
  const std::string p0 = "<< /Pattern << /P0 5 0 R >> /ColorSpace << /C0 6 0 R >> >>";
  // Four 13-point squares in a 26-point tile whose origin is at (1, 1).
  const std::string quadrants =
      "1 0 0 rg 0 0 13 13 re f 0 1 0 rg 13 0 13 13 re f 0 0 1 rg 0 13 13 13 re f 1 1 0 rg 13 13 13 "
      "13 re f";
  // Sets no colour, because a pattern of PaintType 2 takes it from the scn operands: 0 0.5 1
  // paints 007fff. Only two of the four squares are filled, and the page shows through the others,
  // hence the white cells.
  const std::string quadrantMask = "0 0 13 13 re f 13 13 13 13 re f";
  // The shift by (1, 1) lines the 13-point squares up with the sampled cells: they start at 1 and
  // 14, and the tile repeats at 27. The third column therefore equals the first, and the top row
  // equals the bottom one. BBox and steps are both 26, so tiles meet without gap or overlap.
  const std::string tile =
      "/PatternType 1 /TilingType 1 /BBox [0 0 26 26] /XStep 26 /YStep 26 "
      "/Resources << >> /Matrix [1 0 0 1 1 1] ";
  // In the scaled case the squares are 9.75 points wide from an origin at 2. The centres 7, 20 and
  // 33 fall at 6.7, 24 and 41.3 in tile units, and 41.3 wraps to 15.3, so the squares hit are
  // first, second, second. In the shading case the gradient belongs to the page and not to each
  // rectangle: the bottom left cell is mostly red, while the three on the other diagonal are half
  // red, half blue.
  std::vector<Case> cases = {
      {"pattern-tiling-coloured",
       p0,
       "/Pattern cs /P0 scn 0 0 40 40 re f",
       {Stream(tile + "/PaintType 1", quadrants), "/DeviceRGB"},
       {0xff0000, 0x00ff00, 0xff0000, 0x0000ff, 0xffff00, 0x0000ff, 0xff0000, 0x00ff00, 0xff0000}},
      {"pattern-tiling-uncoloured",
       p0,
       "/C0 cs 0 0.5 1 /P0 scn 0 0 40 40 re f",
       {Stream(tile + "/PaintType 2", quadrantMask), "[/Pattern /DeviceRGB]"},
       {0x007fff, 0xffffff, 0x007fff, 0xffffff, 0x007fff, 0xffffff, 0x007fff, 0xffffff, 0x007fff}},
      {"pattern-tiling-scaled",
       p0,
       "/Pattern cs /P0 scn 0 0 40 40 re f",
       {Stream(
            "/PatternType 1 /TilingType 1 /BBox [0 0 26 26] /XStep 26 /YStep 26 /Resources << >> "
            "/Matrix [0.75 0 0 0.75 2 2] /PaintType 1",
            quadrants),
        "/DeviceRGB"},
       {0x0000ff, 0xffff00, 0xffff00, 0x0000ff, 0xffff00, 0xffff00, 0xff0000, 0x00ff00, 0x00ff00}},
      {"pattern-shading",
       p0,
       Cells("/Pattern cs /P0 scn", {"", "", "", "", "", "", "", "", ""}),
       {"<< /PatternType 2 /Matrix [1 0 0 1 0 0] /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
        "/Coords [0 0 40 40] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N "
        "1 >> >> >>",
        "/DeviceRGB"},
       {0x7e0080, 0x5500a9, 0x2c00d2, 0xa90056, 0x7e0080, 0x5500a9, 0xd2002d, 0xa90056, 0x7e0080}},
  };
  check(cases);
}

// A 3 x 3 image over the page.
std::string Image(const std::string& dict, const std::string& data) {
  // With three samples a side, each one covers a 13.3-point square around a sampled cell, and the
  // expected table reads in the order of the data, top row first. The caller must give colour
  // space and depth in `dict`, and pad every row to a whole byte.
  return Stream("/Type /XObject /Subtype /Image /Width 3 /Height 3 " + dict, data);
}

// The 16-bit cases use values whose high and low bytes differ, so that a wrong byte shows: 1234
// 5678 abcd must come out as 1256ab. The inverted grey images at 16 and 8 bits share one expected
// table, which ties the two depths together.
TEST_F(PdfPicturePartsTest, ImageDepthsAndDecodeArrays) {
  // All the cases here use one image, object 5, drawn by kWholePage, whose matrix enlarges the
  // unit square of an image to the 40-point page.
  const std::string im0 = "<< /XObject << /Im0 5 0 R >> >>";
  // Rows below a byte's width carry padding. In the 4-bit case 0f80 holds samples 0, 15 and 8 and
  // a spare digit; Decode maps 8 to 0.2 + 0.6 * 8 / 15 = 0.52, or 858585. In the 2-bit case 1b
  // holds indices 0, 1, 2 and a spare 3, which the reversed Decode turns into 3, 2, 1: yellow,
  // blue, green. In the 1-bit RGB case 9c00 starts 100 111 000, and with red and blue inverted
  // that is blue, green, magenta.
  std::vector<Case> cases = {
      {"image-rgb-16bit",
       im0,
       kWholePage,
       {Image("/ColorSpace /DeviceRGB /BitsPerComponent 16",
              Unhex("ffff00000000 0000ffff0000 00000000ffff"
                    "800080008000 ffffffffffff 000000000000"
                    "ffffffff0000 4000c000ff00 12345678abcd"))},
       {0xff0000, 0x00ff00, 0x0000ff, 0x808080, 0xffffff, 0x000000, 0xffff00, 0x40c0ff, 0x1256ab}},
      {"image-gray-16bit-inverted",
       im0,
       kWholePage,
       {Image("/ColorSpace /DeviceGray /BitsPerComponent 16 /Decode [1 0]",
              Unhex("0000 4000 8000 c000 ffff 1000 f000 7fff 2000"))},
       {0xffffff, 0xbfbfbf, 0x7f7f7f, 0x3f3f3f, 0x000000, 0xefefef, 0x0f0f0f, 0x808080, 0xdfdfdf}},
      {"image-gray-8bit-inverted",
       im0,
       kWholePage,
       {Image("/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]",
              Unhex("00 40 80 c0 ff 10 f0 7f 20"))},
       {0xffffff, 0xbfbfbf, 0x7f7f7f, 0x3f3f3f, 0x000000, 0xefefef, 0x0f0f0f, 0x808080, 0xdfdfdf}},
      {"image-gray-4bit-narrow-decode",
       im0,
       kWholePage,
       {Image("/ColorSpace /DeviceGray /BitsPerComponent 4 /Decode [0.2 0.8]",
              Unhex("0f80 f0c0 3a60"))},
       {0x333333, 0xcccccc, 0x858585, 0xcccccc, 0x333333, 0xadadad, 0x525252, 0x999999, 0x707070}},
      {"image-indexed-2bit-reversed",
       im0,
       kWholePage,
       {Image(
           "/ColorSpace [/Indexed /DeviceRGB 3 <ff0000 00ff00 0000ff ffff00>] /BitsPerComponent 2 "
           "/Decode [3 0]",
           Unhex("1b 4e c6"))},
       {0xffff00, 0x0000ff, 0x00ff00, 0x0000ff, 0xffff00, 0xff0000, 0xff0000, 0xffff00, 0x0000ff}},
      {"image-mask-inverted",
       im0,
       "0 0.5 0 rg " + std::string(kWholePage),
       {Image("/ImageMask true /BitsPerComponent 1 /Decode [1 0]", Unhex("a0 40 e0"))},
       {0x007f00, 0xffffff, 0x007f00, 0xffffff, 0x007f00, 0xffffff, 0x007f00, 0x007f00, 0x007f00}},
      {"image-rgb-1bit-decode",
       im0,
       kWholePage,
       {Image("/ColorSpace /DeviceRGB /BitsPerComponent 1 /Decode [1 0 0 1 1 0]",
              Unhex("9c 00 2a 00 f1 c0"))},
       {0x0000ff, 0x00ff00, 0xff00ff, 0xff0000, 0xffffff, 0x0000ff, 0x00ff00, 0x0000ff, 0xffff00}},
      {"image-separation",
       im0,
       kWholePage,
       {Image("/ColorSpace [/Separation /Spot /DeviceRGB " + std::string(kTintToRed) +
                  "] /BitsPerComponent 8",
              Unhex("00 20 40 60 80 a0 c0 e0 ff"))},
       {0xffffff, 0xf9e6e3, 0xf3cdc7, 0xecb3a9, 0xe69a8d, 0xe08070, 0xd96653, 0xd34d37, 0xcd341b}},
      // The reference draws 8-bit Lab images in false colours; the expected
      // ones match the same Lab colours used as fills above.
      {"image-lab",
       im0,
       kWholePage,
       {Image("/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] "
              "/BitsPerComponent 8",
              Unhex("808080 ff8080 008080 80d080 802080 8080d0 808020 c09060 80ff80"))},
       {0x6b6d6b, 0xffffff, 0x000000, 0xe70073, 0x008e6b, 0x8c6900, 0x0079ff, 0xb5aaf7, 0xff0073}},
  };
  // The mask case has no colours of its own: the fill colour set before the image shows where a
  // bit is painted. With Decode [1 0] those are the 1 bits, so a0, or 101, gives green, white,
  // green.
  check(cases);
}

// Coded pictures of 24 x 24 pixels in 8-pixel blocks, one block a cell.
// The bilevel one is black, white, black / white, black, white / black,
// black, white, with a one-pixel gap in the fourth row of each block; the
// colour ones are red, green, blue / yellow, cyan, magenta / grey, white,
// black, and the opacity of the alpha one is 255, 0, 128 / 255, 255, 0 /
// 64, 255, 192.
// Rows after end-of-line codes, coded one-dimensionally.
const char kCcittG3OneD[] =
    "0013516628009a8b314004d4598a0026a63f331f0013516628009a8b314004d4598a0026a2cc500198b300198b3001"
    "98"
    "b3001998fcc00662cc00662cc00662cc00662cc004d41798009a82f30013505e60026a638c7e60026a0bcc004d4179"
    "80"
    "09a82f30013505e6";

// Rows after end-of-line codes and their tag bit, two-dimensional after every fourth.
const char kCcittG3TwoD[] =
    "0019a8b314005e003351662800a088fc1050019a8b314005e003351662800bc0073166002e00398b30014111f800e6"
    "2c"
    "c005c0073166002e0033505e6002e0033505e6002931c111f800cd4179800b800cd4179800b8";

// Every row coded against the one above it.
const char kCcittG4[] = "26a2998bff0447e082c71fff998bfe088fe3ffc9a82ffe4c70447f11ffe0020020";

// One-dimensional rows whose end-of-line codes end on a byte boundary.
const char kCcittG3Aligned[] =
    "00013516628001351662800135166280013531f998f80001351662800135166280013516628001351662800198b300"
    "01"
    "98b3000198b30001998fcc000198b3000198b3000198b3000198b300013505e600013505e600013505e600013531c6"
    "3f"
    "30013505e600013505e600013505e600013505e6";

// Mixed rows whose end-of-line codes end on a byte boundary, each before its tag bit.
const char kCcittG3TwoDAligned[] =
    "00019a8b3140017800019a8b3140014111f820a0019a8b3140017800019a8b314001780001cc5980017001cc598001"
    "41"
    "11f80001cc5980017001cc59800170019a82f3000170019a82f30001498e088fc0019a82f3000170019a82f300017"
    "0";

// A JP2 file of 8 x 8 tiles, two resolution levels.
const char kJpxTiled[] =
    "0000000c6a5020200d0a870a00000014667479706a703220000000006a7032200000002d6a70326800000016696864"
    "72"
    "00000018000000180003070700000000000f636f6c7201000000000010000001936a703263ff4fff51002f00000000"
    "00"
    "18000000180000000000000000000000080000000800000000000000000003070101070101070101ff52000c000000"
    "01"
    "010104040001ff5c00074040484850ff640025000143726561746564206279204f70656e4a5045472076657273696f"
    "6e"
    "20322e352e30ff90000a0000000000240001ff93cfb4201150498a6520000580df802014005caf808080ff90000a00"
    "01"
    "000000240001ff93c02311503fdf8020115054afdf8020115054af808080ff90000a0002000000240001ff93cfb420"
    "11"
    "50498a65200005df802014005caf80808080ff90000a0003000000200001ff93c7d40814005cafdf8020115054af80"
    "80"
    "8080ff90000a0004000000200001ff93c7d40814005caf80df8020115054af808080ff90000a0005000000240001ff"
    "93"
    "c02311503fdf802014005cafdf802014005caf808080ff90000a0006000000140001ff93808080808080ff90000a00"
    "07"
    "0000001a0001ff93cfb41014005caf8080808080ff90000a00080000001a0001ff93df80201150499f8080808080ff"
    "d9";

// A bare codestream of four resolution levels.
const char kJpxLevels[] =
    "ff4fff51002f0000000000180000001800000000000000000000001800000018000000000000000000030701010701"
    "01"
    "070101ff52000c00000001010304040001ff5c000d4040484850484850484850ff6400250001437265617465642062"
    "79"
    "204f70656e4a5045472076657273696f6e20322e352e30ff90000a00000000026c0001ff93cfb42c06550d2cfc5a44"
    "7f"
    "2fec27ff186010821753d204438830714740ff186803e8ed8d14c6ddc807ac19fdbfc7da151f68541f50481344e006"
    "92"
    "2000630d2b0998b4f4d7ff2e4fae7f0b4ce539402fe73c1fdf985cfc0323f00b1082ad8424ea788230cd4e005dd911"
    "90"
    "4a3f402a51ec7f04b8a1df82e3f250b48263df9864fc0323f00c030cf439c2302a338c471e0f030bcd725f7b0396cb"
    "83"
    "ee3f12aebf753741d6f334003c7fcfc05e3ed1683ea0e0559541205af5dd50137761e73e8c65d0e215aba6378ddf0c"
    "64"
    "9242bcedb3657b761ba8223f81d95c7f9485707f19c23111e242f9e2705629bc9edfdf98d4fc06e3f0132153a893f7"
    "29"
    "c340ca8cc771d23ad6fb27b90a02b03302af05df0eca1de4ea20e8b610d9b38dde5567ab78aafc2ea54b47e57d117f"
    "16"
    "afefdfe70fba66bf1268b2c7021d6d6c9d21df98e4fc06a3f01417bb4af906858556f09a81b760bedc7058aeedfe9c"
    "e2"
    "611ab946f8e80f1365ade3bbf23f6a9d8e3f4e9b3e32719aefe9b2e1715867cb24e446dd870a5b62831ca0ec8be1ff"
    "7d"
    "c20c526acfc0623ed1083ea0708b0bfe700c78f6ccb923c8374960645fa4047ffe3e1ed63f00caa554fc74909cd81c"
    "96"
    "ee95e18f0f6198b2f221235fdf98dcfc0763f00b396704b03fb8739c4385d247503f2122c08ad33790a7956c7943a6"
    "03"
    "7902b8733eaf25ede337e3167f9ea755008788f35bcb66fe9142b473242c1a981219887f9a723fdf98e4fc0761f685"
    "00"
    "24269a0dbee30bfa8d6bd3ad126063effa2fe4b5d96d90001cf8b57f037aa0fe80a4195fa141960abdaf70c7f6e992"
    "5a"
    "0ad438dbf0ef2653bf240d18d9f657eb11d76fffd9";

// A JP2 file whose fourth channel is opacity.
const char kJpxAlpha[] =
    "0000000c6a5020200d0a870a00000014667479706a703220000000006a7032200000004f6a70326800000016696864"
    "72"
    "00000018000000180004070700000000000f636f6c7201000000000010000000226364656600040000000000010001"
    "00"
    "0000020002000000030003000100000000038c6a703263ff4fff510032000000000018000000180000000000000000"
    "00"
    "0000180000001800000000000000000004070101070101070101070101ff52000c00000001010204040001ff5c000a"
    "40"
    "40484850484850ff640025000143726561746564206279204f70656e4a5045472076657273696f6e20322e352e30ff"
    "90"
    "000a00000000030b0001ff93df81384f0e0067d00a62735ab25324f40689b19618e26240b8fb594ed0969bec0f26e7"
    "f5"
    "7a791775d68fff1950009f24a68328964b85bf0122f0f15f1a2be99f23e3a0d49cda814960d7af533984262a0e61d2"
    "32"
    "66db37ff19500fd44374cc86f0cc59b3c36556a27487770542f683bd77a0a0fcc708c0f311bfcba92254704a5e3d66"
    "1f"
    "df814802bb028a5f10ff2295b3d065d0b07dc6620ce362f9444f834e89ac4c90d99ab2acb05b6a70ca25e705cfc05e"
    "3e"
    "d1683ea0e0559541205af5dd50137761e73e8c65d0e215aba6378ddf0c649242bcedb3657b761ba8223f81d95c7f94"
    "85"
    "707f19c23111e242f9e2705629bc9edfdf98d4fc06e3f0132153a893f729c340ca8cc771d23ad6fb27b90a02b03302"
    "af"
    "05df0eca1de4ea20e8b610d9b38dde5567ab78aafc2ea54b47e57d117f16afefdfe70fba66bf1268b2c7021d6d6c9d"
    "21"
    "df98e4fc06a3f01417bb4af906858556f09a81b760bedc7058aeedfe9ce2611ab946f8e80f1365ade3bbf23f6a9d8e"
    "3f"
    "4e9b3e32719aefe9b2e1715867cb24e446dd870a5b62831ca0ec8be1ff7dc20c526acfc06a7e0370fb44c017bb52dd"
    "e8"
    "e2aac19a1e4741080d93c79326bc7e3b4727720a8f204203b44be1e0073e2383d0e546410acf1178246ba3dff09bd6"
    "3f"
    "169ae94224f0365dc02388f438191495fb00f9cfc0623ed1083ea0708b0bfe700c78f6ccb923c8374960645fa4047f"
    "fe"
    "3e1ed63f00caa554fc74909cd81c96ee95e18f0f6198b2f221235fdf98dcfc0763f00b396704b03fb8739c4385d247"
    "50"
    "3f2122c08ad33790a7956c7943a6037902b8733eaf25ede337e3167f9ea755008788f35bcb66fe9142b473242c1a98"
    "12"
    "19887f9a723fdf98e4fc0761f6850024269a0dbee30bfa8d6bd3ad126063effa2fe4b5d96d90001cf8b57f037aa0fe"
    "80"
    "a4195fa141960abdaf70c7f6e9925a0ad438dbf0ef2653bf240d18d9f657eb11d76fcfc0667e0370fb4280221a0679"
    "3d"
    "126baf588701b133aa0b417bcd2989a00aea68683968352f152d7192c6289164ab084722ef62bd7889d1ba7973ff7f"
    "24"
    "0cb302b8f2bdb30413ffd9";

// Unlike Image(), this takes hex text and 24 samples a side. The cell centres at 7, 20 and 33
// points fall at samples 4.2, 12 and 19.8, one in each 8-sample block. Colour space and depth are
// left to the caller, because a JPEG 2000 stream can bring its own and two of the cases below
// depend on that being read.
std::string Image24(const std::string& dict, const char* hex) {
  return Stream("/Type /XObject /Subtype /Image /Width 24 /Height 24 " + dict, Unhex(hex));
}

// The fax cases are meant to give one picture from several codings, so they share an expected
// table and a difference points at the decoder or its parameters. The JPEG 2000 cases likewise
// repeat one set of colours, as tiles, as resolution levels and with opacity.
TEST_F(PdfPicturePartsTest, FaxAndJpegTwoThousandForms) {
  const std::string im0 = "<< /XObject << /Im0 5 0 R >> >>";
  // The part common to the fax cases. K then selects the coding: 0 for one-dimensional rows, above
  // 0 for mixed rows, below 0 for Group 4. It must suit the data, as the coded bytes do not name
  // their scheme.
  const std::string fax = "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode ";
  const uint32_t B = 0;
  // Black and white in the order of the picture's blocks, row by row from the top.
  const Samples blocks = {B, W, B, W, B, W, B, B, W};
  // Every cell of `blocks` swapped. BlackIs1 and Decode [1 0] must each lead here from the same
  // Group 4 bytes, one by way of the decoder's output and the other by way of the sample mapping.
  const Samples inverted = {W, B, W, B, W, B, W, W, B};
  // The one-dimensional data appears twice, with EndOfLine declared and without, so the decoder
  // has to cope with end-of-line codes it was not told of. With SMaskInData 1 the opacity blends
  // each block with the white page: blue at 128 becomes 7f7fff, black at 192 becomes 3f3f3f, and
  // green at 0 vanishes. Without that key the same file must show the plain colours.
  std::vector<Case> cases = {
      {"ccitt-g3-1d",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K 0 /Columns 24 /Rows 24 /EndOfLine true >>",
                kCcittG3OneD)},
       blocks},
      {"ccitt-g3-1d-undeclared-eol",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K 0 /Columns 24 /Rows 24 >>", kCcittG3OneD)},
       blocks},
      {"ccitt-g3-2d",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K 4 /Columns 24 /Rows 24 /EndOfLine true >>",
                kCcittG3TwoD)},
       blocks},
      {"ccitt-g4",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K -1 /Columns 24 /Rows 24 >>", kCcittG4)},
       blocks},
      {"ccitt-g3-byte-aligned",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K 0 /Columns 24 /Rows 24 /EndOfLine true /EncodedByteAlign "
                      "true >>",
                kCcittG3Aligned)},
       blocks},
      {"ccitt-g3-2d-byte-aligned",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K 4 /Columns 24 /Rows 24 /EndOfLine true /EncodedByteAlign "
                      "true >>",
                kCcittG3TwoDAligned)},
       blocks},
      {"ccitt-g4-black-is-1",
       im0,
       kWholePage,
       {Image24(fax + "/DecodeParms << /K -1 /Columns 24 /Rows 24 /BlackIs1 true >>", kCcittG4)},
       inverted},
      {"ccitt-g4-decode-inverted",
       im0,
       kWholePage,
       {Image24(fax + "/Decode [1 0] /DecodeParms << /K -1 /Columns 24 /Rows 24 >>", kCcittG4)},
       inverted},
      {"jpx-tiled",
       im0,
       kWholePage,
       {Image24("/Filter /JPXDecode", kJpxTiled)},
       {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff, 0x808080, 0xffffff, 0x000000}},
      {"jpx-resolution-levels",
       im0,
       kWholePage,
       {Image24("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode", kJpxLevels)},
       {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff, 0x808080, 0xffffff, 0x000000}},
      {"jpx-smask-in-data",
       im0,
       kWholePage,
       {Image24("/Filter /JPXDecode /SMaskInData 1", kJpxAlpha)},
       {0xff0000, 0xffffff, 0x7f7fff, 0xffff00, 0x00ffff, 0xffffff, 0xdfdfdf, 0xffffff, 0x3f3f3f}},
      // The reference applies the opacity channel even without SMaskInData.
      {"jpx-alpha-without-smask-in-data",
       im0,
       kWholePage,
       {Image24("/Filter /JPXDecode", kJpxAlpha)},
       {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff, 0x848284, 0xffffff, 0x000000}},
  };
  // The table is compared with the usual tolerance, which absorbs small losses such as 848284 for
  // mid grey.
  check(cases);
}

// Forms that loop or claim more than is sane end with the page drawn and
// the part that asked for too much left out.
TEST_F(PdfPicturePartsTest, LoopsAndOversizedFormsEndCleanly) {
  // As in the tests above, each name leads to object 5. That number matters more here: the
  // self-referring cases loop because object 5 names "5 0 R" inside itself, so placing another
  // object before it would break the loop and the test would prove nothing.
  const std::string cs0 = "<< /ColorSpace << /C0 5 0 R >> >>";
  const std::string sh0 = "<< /Shading << /Sh0 5 0 R >> >>";
  const std::string im0 = "<< /XObject << /Im0 5 0 R >> >>";
  // A green square first, so that a stopped page shows it.
  const std::string green = "0 1 0 rg 1 27 12 12 re f ";
  // The green square is cell 0. Several cases then fill cell 1, at 14 27, and its colour tells the
  // outcomes apart: green means that the fill went ahead with the earlier colour, white that it
  // painted nothing. The pattern that paints itself must give white there.
  const Samples greenOnly = {0x00ff00, W, W, W, W, W, W, W, W};
  std::string fortyOnes;
  // Forty C0 values against three in C1, for a shading in RGB. The shading must be dropped without
  // touching the green square.
  for (int i = 0; i < 40; ++i) fortyOnes += "1 ";
  // A colour space that cannot be read leaves the colour before it (green)
  // in force; a function or shading that cannot be read draws nothing.
  std::vector<Case> cases = {
      {"indexed-base-is-itself",
       cs0,
       green + "/C0 cs 1 scn 14 27 12 12 re f",
       {"[/Indexed 5 0 R 1 <ff0000 0000ff>]"},
       {0x00ff00, 0x00ff00, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}},
      {"separation-alternate-is-itself",
       cs0,
       green + "/C0 cs 1 scn 14 27 12 12 re f",
       {"[/Separation /Spot 5 0 R " + std::string(kTintToRed) + "]"},
       {0x00ff00, 0x00ff00, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}},
      {"pattern-underlying-space-is-itself",
       cs0,
       green + "/C0 cs 14 27 12 12 re f",
       {"[/Pattern 5 0 R]"},
       {0x00ff00, 0x00ff00, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}},
      {"exponential-with-forty-outputs",
       sh0,
       green + "/Sh0 sh",
       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 40 0] /Function << /FunctionType 2 "
        "/Domain [0 1] "
        "/C0 [" +
        fortyOnes + "] /C1 [0 0 0] /N 1 >> >>"},
       greenOnly},
      {"sampled-size-overflows",
       sh0,
       green + "/Sh0 sh",
       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 40 0] /Function 6 0 R >>",
        Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2147483647] "
               "/BitsPerSample 32",
               Unhex("ffffffff"))},
       greenOnly},
      {"tiling-pattern-paints-itself",
       "<< /Pattern << /P0 5 0 R >> >>",
       green + "/Pattern cs /P0 scn 14 27 12 12 re f",
       {Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
               "/Resources << /Pattern << /P0 5 0 R >> >>",
               "/Pattern cs /P0 scn 0 0 4 4 re f")},
       {0x00ff00, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}},
      {"fax-columns-over-the-cap",
       im0,
       green + kWholePage,
       {Image("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
              "/DecodeParms << /K -1 /Columns 2000000 >>",
              Unhex("26a2998b"))},
       greenOnly},
      // Drawn sampled down to the page; the samples its data lack are 0.
      {"image-of-ten-billion-pixels",
       im0,
       green + kWholePage,
       {Stream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
               "/BitsPerComponent 8",
               Unhex("ff0000 00ff00 0000ff"))},
       {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000}},
  };
  // The size claims are far beyond the data. The sampled function asks for 2147483647 samples of
  // three 32-bit outputs, about 206 billion bits, more than a 32-bit product can hold, and
  // supplies four bytes. The big image claims 10 billion pixels and supplies three; it still
  // draws, and since it covers the whole page its black hides the green square too, which is why
  // that case does not expect greenOnly.
  check(cases);
}

}  // namespace
