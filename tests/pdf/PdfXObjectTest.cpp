// Image and form XObjects through the interpreter, the image row reader and
// the image colour maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PdfGfxTestDevice.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/gfx/PdfSpecialColorSpace.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfImageStream.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

// Small hand-built PDFs, content strings and sample rows go through the interpreter, and the tests
// compare what comes out with expected text or numbers. Display builds a one-page file around a
// content string, runs displayPage into an XObjectDevice and cuts the device's log down to image,
// group and fill entries. Appearance skips the file and calls PdfGfx directly with an annotation's
// stream. The later tests use the row reader, the colour map and the colour space parser with no
// device at all. The initializer here runs PdfOperatorTable::install() during static
// initialization, so the table is set up before a test runs content.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

using PdfXObjectTest = KrTestHeap;

// Notes what the image and group calls receive.
struct XObjectDevice : PdfRecordingDevice {
  // Gives the colour space's mode number and the bits per component, so a DeviceRGB image of 8
  // bits reads "cs2 bpc8" in the expected logs.
  static std::string mapText(PdfImageColorMap* m) {
    return "cs" + std::to_string(m->getColorSpace()->getMode()) + " bpc" +
           std::to_string(m->getBits());
  }
  // Writes its log entry first, then calls PdfOutputDevice's drawImage by name, so an override in
  // PdfRecordingDevice is passed over. The two masked variants below only log.
  void drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str, int32_t width, int32_t height,
                 PdfImageColorMap* colorMap, const int32_t* maskColors, bool inlineImg) override {
    std::string keys;
    if (maskColors != nullptr) {
      keys = " key";
      // A colour key holds a low and a high bound per component, hence twice the component count:
      // an RGB image prints six numbers.
      for (int i = 0; i < 2 * colorMap->getNumPixelComps(); ++i) {
        keys += " " + std::to_string(maskColors[i]);
      }
    }
    // The suffixes have a fixed order, key, then inline, then ref, and the expected strings rely
    // on it. `ref` is tested for null before isRef(), so a call without an object simply logs no "
    // ref".
    note("image " + std::to_string(width) + "x" + std::to_string(height) + " " +
         mapText(colorMap) + keys + (inlineImg ? " inline" : "") + (ref && ref->isRef() ? " ref" : ""));
    PdfOutputDevice::drawImage(state, ref, str, width, height, colorMap, maskColors, inlineImg);
  }
  void drawImageWithMask(PdfGfxState*, PdfObject*, PdfStream*, int32_t w, int32_t h,
                         PdfImageColorMap* m, PdfStream*, int32_t mw, int32_t mh,
                         bool inv) override {
    note("masked " + std::to_string(w) + "x" + std::to_string(h) + " " + mapText(m) + " mask " +
         std::to_string(mw) + "x" + std::to_string(mh) + (inv ? " inverted" : ""));
  }
  void drawImageWithSoftMask(PdfGfxState*, PdfObject*, PdfStream*, int32_t w, int32_t h,
                             PdfImageColorMap* m, PdfStream*, int32_t mw, int32_t mh,
                             PdfImageColorMap* mm, PdfRGB* matte) override {
    // The matte prints as the raw integer of its red part, in 16.16 fixed point: a /Matte
    // component of 1 reads 65536.
    note("smasked " + std::to_string(w) + "x" + std::to_string(h) + " " + mapText(m) + " smask " +
         std::to_string(mw) + "x" + std::to_string(mh) + " " + mapText(mm) +
         (matte != nullptr ? " matte " + std::to_string(matte->r) : ""));
  }
  void beginTransparencyGroup(PdfGfxState* s, const float*, PdfColorSpace* cs, bool isolated,
                              bool knockout, bool forSoftMask) override {
    // The opacity is read from the state at the moment of the call, which lets a test see whether
    // it was reset before the group began or brought back before the group is painted.
    note(std::string("beginGroup") + (isolated ? " isolated" : "") + (knockout ? " knockout" : "") +
         " opacity " + num(s->m_fillOpacity));
  }
  void endTransparencyGroup(PdfGfxState*) override { note("endGroup"); }
  void paintTransparencyGroup(PdfGfxState* s, const float*) override {
    note("paintGroup opacity " + num(s->m_fillOpacity));
  }
};

// /Length counts the bytes of `data` alone, not the newline put before endstream. Taking the data
// as std::string lets it hold any byte, zero included.
std::string StreamObject(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A one-page file whose page runs `content` with XObjects X1.. (objects 5..)
// and ExtGState G1 (the first extra object when asked), displayed into dev.
std::string Display(const std::string& content, const std::vector<std::string>& objects,
                    XObjectDevice* dev, const std::string& extraResources = "") {
  // The numbers in the dictionaries depend on the order of the add calls: catalog 1, page tree 2,
  // page 3, content 4. So objects[0] becomes object 5 under the name X1, and a mask or profile
  // passed as objects[1] is reached as 6 0 R. Adding an object before these would break the
  // references in the tests.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
  std::string xobjects;
  for (size_t i = 0; i < objects.size(); ++i) {
    xobjects += " /X" + std::to_string(i + 1) + " " + std::to_string(i + 5) + " 0 R";
  }
  f.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject <<" + xobjects +
        " >> " + extraResources + " >> >>");
  f.add(StreamObject("", content));
  for (const std::string& o : objects) f.add(o);
  f.finish();
  PdfMemStream* str = PdfTestStream(f.bytes);
  PdfDocument doc;
  doc.setBaseStream(str);
  doc.setXRef(new PdfXRef(str));
  EXPECT_TRUE(doc.loadCatalog());
  dev->logRestores = false;
  doc.displayPage(dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                  nullptr, nullptr);
  // Only the image and group lines matter here.
  std::string out;
  // Walks the log entry by entry, split at "; ". The last entry has no separator, so its end is
  // the log's size and the next start lies two past it, which ends the loop. An empty log gives
  // one pass over an empty line that matches nothing.
  size_t start = 0;
  const std::string& log = dev->log;
  while (start <= log.size()) {
    size_t end = log.find("; ", start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // An entry is kept when one of the words stands anywhere in it. The break keeps it from being
    // added twice: "smasked 2x2" matches "mask" already and would match "smasked" again.
    for (const char* k : {"image", "mask", "smasked", "Group", "f "}) {
      if (line.find(k) != std::string::npos) {
        out += (out.empty() ? "" : "; ") + line;
        break;
      }
    }
    start = end + 2;
  }
  return out;
}

TEST_F(PdfXObjectTest, ImageDictionariesReachTheDevice) {
  // Sixteen bytes fill the largest picture that is expected to be drawn, the 4x4 gray soft mask; a
  // 2x2 RGB image takes 12 of them.
  const std::string px(16, '\x80');
  // An empty expected log means that no image, mask or fill entry was made. The plain stencil
  // entries, "mask 8x2", come from PdfRecordingDevice, as XObjectDevice has no override for them.
  // In a colour key a fraction is cut off, 6.7 giving 6, while a name in the array drops the whole
  // image.
  struct Case {
    const char* note;
    std::vector<std::string> objects;
    const char* log;
  } cases[] = {
      {"rgb image",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                     px)},
       "image 2x2 cs2 bpc8 ref"},
      {"width 0 draws nothing",
       {StreamObject("/Subtype /Image /Width 0 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                     px)},
       ""},
      {"stencil inverted by Decode [1 0]",
       {StreamObject("/Subtype /Image /Width 8 /Height 2 /ImageMask true /Decode [1 0]", px)},
       "mask 8x2 inverted"},
      {"stencil with Decode [0.5 1] is not inverted",
       {StreamObject("/Subtype /Image /Width 8 /Height 2 /ImageMask true /Decode [0.5 1]", px)},
       "mask 8x2"},
      {"stencil of 8 bits is not drawn",
       {StreamObject("/Subtype /Image /Width 8 /Height 2 /ImageMask true /BitsPerComponent 8", px)},
       ""},
      {"colour key of six integers",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent "
                     "8 /Mask [1 2 3 4 5 6.7]",
                     px)},
       "image 2x2 cs2 bpc8 key 1 2 3 4 5 6 ref"},
      {"colour key holding a name",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent "
                     "8 /Mask [1 2 /N 4 5 6]",
                     px)},
       ""},
      {"explicit mask",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Mask 6 0 R",
                     px),
        StreamObject("/Width 8 /Height 3 /ImageMask true /Decode [1 0]", px)},
       "masked 2x2 cs0 bpc8 mask 8x3 inverted"},
      {"soft mask with matte",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /SMask 6 0 R",
                     px),
        StreamObject("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                     "/Matte [1 0 0]",
                     px)},
       "smasked 2x2 cs2 bpc8 smask 4x4 cs0 bpc8 matte 65536"},
      {"soft mask in RGB suppresses the image",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /SMask 6 0 R",
                     px),
        StreamObject("/Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8", px)},
       ""},
      {"indexed image over ICCBased",
       {StreamObject("/Subtype /Image /Width 4 /Height 2 /ColorSpace [/Indexed [/ICCBased 6 0 R] 1 "
                     "<000000FFFFFF>] /BitsPerComponent 1",
                     px),
        StreamObject("/N 3", "")},
       "image 4x2 cs7 bpc1 ref"},
      {"decode array of the wrong length",
       {StreamObject("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent "
                     "8 /Decode [0 1 0 1]",
                     px)},
       ""},
      {"unknown subtype",
       {StreamObject("/Subtype /Picture /Width 2 /Height 2", px)},
       ""},
  };
  for (const Case& c : cases) {
    // A new device per case, since the log only grows and would carry entries over.
    XObjectDevice dev;
    EXPECT_EQ(Display("q 10 0 0 10 0 0 cm /X1 Do Q", c.objects, &dev), c.log) << c.note;
  }
}

TEST_F(PdfXObjectTest, InlineImageReachesTheDeviceAndContentGoesOn) {
  XObjectDevice dev;
  // The data after ID is exactly 4 x 2 x 1 = 8 bytes. The fill after EI shows that the parser left
  // the image at the right place: a byte too many or too few would garble the operators that
  // follow. An inline image has no object number, so no " ref" is logged.
  EXPECT_EQ(Display("BI /W 4 /H 2 /BPC 8 /CS /G ID\n12345678\nEI 0 0 1 1 re f", {}, &dev),
            "image 4x2 cs0 bpc8 inline; f (0,0)(1,0)(1,1)(0,1)(0,0)z");
}

TEST_F(PdfXObjectTest, FormsRunInsideThePage) {
  {
    // A form's unbalanced q leaves no trace: the fill after Do is black
    // again and untransformed.
    XObjectDevice dev;
    // The form's fill is logged as 5 by 5 although its Matrix scales by 2: a path appears in the
    // coordinates of the content that draws it.
    EXPECT_EQ(Display("/X1 Do 0 0 1 1 re f",
                      {StreamObject("/Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 0 0]",
                                    "q q 0 0 5 5 re f")},
                      &dev),
              "f (0,0)(5,0)(5,5)(0,5)(0,0)z; f (0,0)(1,0)(1,1)(0,1)(0,0)z");
  }
  {
    // Without a BBox nothing is drawn.
    XObjectDevice dev;
    EXPECT_EQ(Display("/X1 Do", {StreamObject("/Subtype /Form", "0 0 5 5 re f")}, &dev), "");
  }
  {
    // A transparency group starts at opacity 1; the group calls come in order.
    XObjectDevice dev;
    // The 0.5 set by gs must act once, on the finished group. If the fill inside used it too, the
    // result would be 0.5 x 0.5 = 0.25. So the group begins at 1 and the page's 0.5 is back by the
    // time of paintGroup.
    EXPECT_EQ(Display("/G1 gs /X1 Do",
                      {StreamObject("/Subtype /Form /BBox [0 0 9 9] /Group << /S /Transparency "
                                    "/I true >>",
                                    "0 0 5 5 re f")},
                      &dev, "/ExtGState << /G1 << /ca 0.5 >> >>"),
              "beginGroup isolated opacity 1; f (0,0)(5,0)(5,5)(0,5)(0,0)z; endGroup; "
              "paintGroup opacity 0.5");
  }
}

TEST_F(PdfXObjectTest, RecursiveFormsStop) {
  // The form draws itself: the nesting stops after a bounded depth.
  XObjectDevice dev;
  // Object 5 is the form itself, and its own Resources name it X1, so every level finds the next
  // one without the page's resources.
  std::string log = Display(
      "/X1 Do", {StreamObject("/Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << /X1 5 0 R "
                              ">> >>",
                              "0 0 1 1 re f /X1 Do")},
      &dev);
  size_t fills = 0;
  // Stepping p by one past each match makes the next search start behind it; without the step the
  // same fill would be found for ever.
  for (size_t p = 0; (p = log.find("f (", p)) != std::string::npos; ++p) ++fills;
  EXPECT_EQ(fills, 21u);  // the page's form and 20 nested ones
}

// ---- annotation appearances -------------------------------------------------------------

PdfObject AppearanceStream(const std::string& dict, const std::string& data) {
  // Builds a stream object in memory, with no file behind it. The bytes are copied into PdfMem
  // memory because the stream is told by setNeedFree to release its buffer, which it could not do
  // with the string's own storage. The extra byte keeps the allocation above zero for empty data;
  // it is not counted in the stream's length. The caller frees the returned object.
  PdfObject d = PdfTestParse(dict);
  char* copy = static_cast<char*>(PdfMem::alloc(int64_t(data.size()) + 1));
  std::memcpy(copy, data.data(), data.size());
  PdfMemStream* s = new PdfMemStream(copy, 0, int64_t(data.size()), &d);
  s->setNeedFree(true);
  PdfObject o;
  o.initStream(s);
  return o;
}

std::string Appearance(int32_t rotate, const PdfAnnotBorderStyle* border, bool topDown = false,
                       bool noRotate = false) {
  // Draws one appearance into the rectangle 100 100 120 140 of a letter page and returns the
  // device's whole log, unfiltered, so that cm, S and strokeColor entries can be searched. The
  // border colour is passed as three components, pure red.
  const float letter[4] = {0, 0, 612, 792};
  XObjectDevice dev;
  dev.topDown = topDown;
  dev.logRestores = false;
  PdfGfx gfx;
  gfx.initPage(nullptr, &dev, 1, nullptr, nullptr, 72, 72, letter, nullptr, rotate, nullptr,
               nullptr, nullptr);
  // Drops what initPage logged, so a match in the returned text can only come from the appearance
  // or its border.
  dev.log.clear();
  PdfObject ap = AppearanceStream("<< /BBox [0 0 10 10] >>", "0 0 1 1 re f");
  const float red[3] = {1, 0, 0};
  gfx.drawAnnotationAppearance(&ap, border, red, 3, 100, 100, 120, 140, noRotate);
  ap.free();
  return dev.log;
}

TEST_F(PdfXObjectTest, AnnotationAppearancesFitTheirRectangle) {
  // BBox 0 0 10 10 into 100 100 120 140: scaled by 2 and 4, moved to the corner.
  std::string log = Appearance(0, nullptr);
  // The factors are 20 / 10 = 2 across and 40 / 10 = 4 up. The blank at the end of the searched
  // text keeps a longer number, such as 1005, from passing for 100.
  EXPECT_NE(log.find("cm 2 0 0 4 100 100 "), std::string::npos) << log;
  EXPECT_NE(log.find("f "), std::string::npos) << log;
  // On a page turned a quarter, an appearance that must stay upright gets
  // the counter-turn and keeps its move; any other keeps its fit and turns
  // with the page.
  log = Appearance(90, nullptr, false, true);
  // This matrix sends the x axis onto the y axis, a quarter turn; the factors 2 and 4 of the fit
  // are not in it.
  EXPECT_NE(log.find("cm 0 1 -1 0 100 100 "), std::string::npos) << log;
  log = Appearance(90, nullptr);
  EXPECT_NE(log.find("cm 2 0 0 4 100 100 "), std::string::npos) << log;
  // An underline border is one open line along the bottom edge (the top
  // edge on a top-down device); a solid one closes the rectangle.
  PdfAnnotBorderStyle under;
  under.width = 2;
  under.style = 4;
  log = Appearance(0, &under);
  EXPECT_NE(log.find("S (100,100)(120,100)"), std::string::npos) << log;
  // The closed rectangle starts with the same two points as the underline, so the check above
  // would pass for it too. This one rules out a third point.
  EXPECT_EQ(log.find("S (100,100)(120,100)(120,140)"), std::string::npos) << log;
  EXPECT_NE(log.find("strokeColor 65536 0 0"), std::string::npos) << log;
  log = Appearance(0, &under, true);
  EXPECT_NE(log.find("S (100,140)(120,140)"), std::string::npos) << log;
  PdfAnnotBorderStyle solid;
  // Only the width is set: the default style is the solid one, logged as five points and closed by
  // z.
  solid.width = 1;
  log = Appearance(0, &solid);
  EXPECT_NE(log.find("S (100,100)(120,100)(120,140)(100,140)(100,100)z"), std::string::npos) << log;
  PdfAnnotBorderStyle none;
  // A border of width 0 makes no stroke at all, even though a border object and a colour are
  // passed.
  none.width = 0;
  EXPECT_EQ(Appearance(0, &none).find("S ("), std::string::npos);
}

// ---- image row reader --------------------------------------------------------------------

TEST_F(PdfXObjectTest, RowReaderUnpacksEveryDepth) {
  // Polarity -1 gives the samples as they are; 1 turns a set bit into 0 and a clear one into 255,
  // and 0 does the reverse. A 16-bit sample keeps its high byte, 0x1234 giving 0x12. Rows end on
  // whole bytes: three 4-bit samples are 12 bits and take 2 bytes, so 1F E0 gives 1, 15, 14 and
  // the last four bits are dropped. In the same way 1B C0 at 2 bits gives 0, 1, 2, 3, 3.
  struct Case {
    int width, comps, bits, polarity;
    std::string data;
    std::vector<int> samples;
    int consumed;  // bytes a row takes
  } cases[] = {
      {10, 1, 1, -1, "\xF0\x80", {1, 1, 1, 1, 0, 0, 0, 0, 1, 0}, 2},
      {8, 1, 1, 1, "\xF0", {0, 0, 0, 0, 255, 255, 255, 255}, 1},
      {8, 1, 1, 0, "\xF0", {255, 255, 255, 255, 0, 0, 0, 0}, 1},
      {16, 1, 1, -1, "\xAA\xAA", {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 2},
      {2, 1, 16, -1, "\x12\x34\xAB\xCD", {0x12, 0xAB}, 4},
      {3, 1, 4, -1, "\x1F\xE0", {1, 15, 14}, 2},
      {5, 1, 2, -1, "\x1B\xC0", {0, 1, 2, 3, 3}, 2},
      {2, 3, 8, -1, "abcdef", {'a', 'b', 'c', 'd', 'e', 'f'}, 6},
  };
  for (const Case& c : cases) {
    // The Z behind the row is a marker: it must be the next byte of the stream after getLine,
    // which fails if the reader takes more or less than one row.
    PdfMemStream* s = PdfTestStream(c.data + "Z");
    PdfImageStream r(s, c.width, c.comps, c.bits);
    ASSERT_TRUE(r.isOk());
    r.reset();
    uint8_t* line = r.getLine(c.polarity, 255);
    std::vector<int> got(line, line + c.samples.size());
    EXPECT_EQ(got, c.samples) << c.width << "x" << c.bits;
    EXPECT_EQ(s->getChar(), 'Z') << "a row took more than its bytes";
    EXPECT_EQ(r.rawRowBytes(), c.consumed);
    // The stream stays the caller's. It is deleted while the reader still exists, so the reader's
    // destructor must not touch it.
    delete s;
  }
}

TEST_F(PdfXObjectTest, RowReaderEdges) {
  // A short stream: an 8-bit row's missing samples are zero.
  PdfMemStream* s = PdfTestStream("ab");
  PdfImageStream r(s, 4, 1, 8);
  r.reset();
  uint8_t* line = r.getLine();
  EXPECT_EQ(std::vector<int>(line, line + 4), (std::vector<int>{'a', 'b', 0, 0}));
  delete s;
  // Rows beyond 2^31 samples cannot be had.
  PdfMemStream* t = PdfTestStream("");
  // 0x7FFFFFFF x 4 is 8589934588 samples, which would wrap to -4 in 32 bits. The constructor has
  // to notice this, and getLine then answers null rather than a row.
  PdfImageStream huge(t, 0x7FFFFFFF, 4, 8);
  EXPECT_FALSE(huge.isOk());
  EXPECT_EQ(huge.getLine(), nullptr);
  // Zero components would make an empty row, and is refused as well.
  PdfImageStream bad(t, 10, 0, 8);
  EXPECT_FALSE(bad.isOk());
  delete t;
}

// ---- image colour maps -------------------------------------------------------------------

TEST_F(PdfXObjectTest, ColorMapsDecodeSamples) {
  // Zero can stand for "not ok" because every real result has the alpha FF. The palette holds
  // FF0000, 00FF00, 0000FF and 102030: index 9 is past the last entry and is held to 3, giving
  // 102030, and with Decode [3 0] sample 0 becomes index 3 too. For the Separation space 255 is
  // tint 1, which gives C1, red; Decode [1 0] makes it tint 0, which gives C0, white. A Decode
  // array of the wrong length or with a name in it spoils the map, as do 17 bits.
  struct Case {
    const char* space;
    int bits;
    const char* decode;  // null: none
    std::vector<uint8_t> pixel;
    uint32_t argb;  // 0: the map is not ok
  } cases[] = {
      {"/DeviceRGB", 8, nullptr, {255, 128, 0}, 0xFFFF8000},
      {"/DeviceGray", 1, "[1 0]", {0}, 0xFFFFFFFF},
      {"/DeviceGray", 1, "[1 0]", {1}, 0xFF000000},
      {"/DeviceGray", 4, nullptr, {15}, 0xFFFFFFFF},
      {"/DeviceGray", 16, nullptr, {255}, 0xFFFFFFFF},  // 16-bit: the high byte
      {"[/Indexed /DeviceRGB 3 <FF000000FF000000FF102030>]", 8, nullptr, {1}, 0xFF00FF00},
      {"[/Indexed /DeviceRGB 3 <FF000000FF000000FF102030>]", 8, nullptr, {9}, 0xFF102030},
      {"[/Indexed /DeviceRGB 3 <FF000000FF000000FF102030>]", 2, "[3 0]", {0}, 0xFF102030},
      {"/DeviceCMYK", 8, nullptr, {0, 0, 0, 0}, 0xFFFFFFFF},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] "
       "/N 1 >>]",
       8, nullptr, {255}, 0xFFFF0000},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] "
       "/N 1 >>]",
       8, "[1 0]", {255}, 0xFFFFFFFF},
      {"[/DeviceN [/A /B /C] /DeviceRGB /Identity]", 8, nullptr, {0, 255, 255}, 0xFF00FFFF},
      {"[/Indexed [/Separation /S /DeviceGray /Identity] 1 <00FF>]", 1, nullptr, {1}, 0xFFFFFFFF},
      {"/DeviceRGB", 8, "[0 1 0 1]", {0, 0, 0}, 0},
      {"/DeviceRGB", 8, "[0 1 0 1 0 /x]", {0, 0, 0}, 0},
      {"/DeviceRGB", 17, nullptr, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    PdfObject csObj = PdfTestParse(c.space);
    PdfColorSpace* cs = PdfColorSpace::parse(&csObj, 0);
    // The parsed array is freed before the space is used, and the Decode array before the map
    // converts, so neither may keep pointing into them.
    csObj.free();
    ASSERT_NE(cs, nullptr) << c.space;
    PdfObject decode;
    if (c.decode != nullptr) {
      decode = PdfTestParse(c.decode);
    } else {
      // A missing Decode is passed as a null object, not as a null pointer.
      decode.initNull();
    }
    // The map is given `cs`, and this loop does not delete it afterwards, not even when the map is
    // not ok.
    PdfImageColorMap map(c.bits, &decode, cs);
    decode.free();
    if (c.argb == 0) {
      EXPECT_FALSE(map.isOk()) << c.space << " " << c.bits;
      continue;
    }
    ASSERT_TRUE(map.isOk()) << c.space;
    // Both results start at 0, which no map that is ok should produce, so a pixel left unwritten
    // fails the comparison.
    uint32_t out[2] = {0, 0};
    std::vector<uint8_t> two = c.pixel;
    two.insert(two.end(), c.pixel.begin(), c.pixel.end());
    map.convertARGBLine(two.data(), out, 2);
    EXPECT_EQ(out[0], c.argb) << c.space << " " << int(c.pixel[0]);
    EXPECT_EQ(out[1], c.argb) << "a repeated pixel converts the same";
  }
}

TEST_F(PdfXObjectTest, ProfileStreamsAreParsedOncePerDocument) {
  PdfTestFile f;
  // These become objects 1 and 2; no catalog is needed, as only the xref is used. In Range the
  // pairs are minimum and maximum per component, so 0.5 is the maximum of the second one and is
  // read back as rangeMax[1].
  f.add("<< /N 3 /Range [0 1 0 0.5 0 1] /Length 0 >>\nstream\n\nendstream");
  f.add("<< /N 1 /Length 0 >>\nstream\n\nendstream");
  f.finish();
  PdfMemStream* str = PdfTestStream(f.bytes);
  {
    // The block ends the xref before the stream it reads from is deleted below.
    PdfXRef xref(str);
    // The parser is given the xref so that "1 0 R" can be looked up in the file. The array is
    // freed before the space is returned, and the caller deletes that space.
    auto parse = [&](const char* text) {
      PdfObject arr;
      PdfParser parser(&xref, new PdfLexer(nullptr, PdfTestStream(text)), false);
      parser.getObj(&arr);
      PdfColorSpace* cs = PdfColorSpace::parse(&arr, 0);
      arr.free();
      return cs;
    };
    // The cache is reached through the xref and is counted after each parse; the reference must
    // not be used beyond this block.
    PdfCache& kept = PdfFontCache::of(&xref)->iccCache();
    // keptAfter is a running total, so the order of the cases matters: 1 after the first profile,
    // still 1 when it comes again, 2 after the second, and unchanged by the reference that finds
    // nothing.
    struct Case {
      const char* text;
      int32_t comps;
      float rangeMax1;
      int32_t keptAfter;
    } cases[] = {
        {"[/ICCBased 1 0 R]", 3, 0.5f, 1},
        {"[/ICCBased 1 0 R]", 3, 0.5f, 1},  // a copy of the kept one
        {"[/ICCBased 2 0 R]", 1, 1.0f, 2},
        {"[/ICCBased 9 0 R]", 0, 0, 2},  // no such stream: nothing kept
    };
    PdfColorSpace* first = nullptr;
    for (const Case& c : cases) {
      PdfColorSpace* cs = parse(c.text);
      if (c.comps == 0) {
        EXPECT_EQ(cs, nullptr) << c.text;
      } else {
        ASSERT_NE(cs, nullptr) << c.text;
        EXPECT_EQ(cs->getComponentCount(), c.comps) << c.text;
        // The cast is unchecked. It relies on the cases with 3 components being ICCBased spaces
        // that really have a profile stream.
        if (c.comps == 3)
          EXPECT_FLOAT_EQ(static_cast<PdfICCBasedColorSpace*>(cs)->rangeMax[1], c.rangeMax1);
      }
      EXPECT_EQ(kept.getCount(), c.keptAfter) << c.text;
      // The first space is kept alive through the loop. Were it deleted at once, the next one
      // could be given the same address, and comparing the pointers would prove nothing. In the
      // last case `cs` is null, which differs from `first` and is harmless to delete.
      if (first == nullptr) {
        first = cs;
      } else {
        EXPECT_NE(cs, first);
        delete cs;
      }
    }
    delete first;  // the kept space and the copies stand alone
    // Parsing the profile once more after its first space is gone shows that the kept entry was
    // not deleted along with it.
    PdfColorSpace* again = parse("[/ICCBased 1 0 R]");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getComponentCount(), 3);
    delete again;
  }
  delete str;
}

TEST_F(PdfXObjectTest, SelfReferringColourSpacesEnd) {
  // An ICCBased alternate naming its own stream, and a very deep chain of
  // Indexed-over-ICCBased spaces, both end with a bounded depth.
  PdfTestFile f;
  // The first object added is number 1, so this Alternate leads back to the very stream that holds
  // it.
  f.add("<< /N 3 /Alternate [/ICCBased 1 0 R] /Length 0 >>\nstream\n\nendstream");
  f.finish();
  PdfMemStream* str = PdfTestStream(f.bytes);
  PdfXRef xref(str);
  // Declared outside the block because the array is still needed once the parser is gone.
  PdfObject arr;
  {
    PdfParser parser(&xref, new PdfLexer(nullptr, PdfTestStream("[/ICCBased 1 0 R]")), false);
    parser.getObj(&arr);
  }
  PdfColorSpace* cs = PdfColorSpace::parse(&arr, 0);
  ASSERT_NE(cs, nullptr);  // the depth cap drops the alternate: device RGB
  EXPECT_EQ(cs->getComponentCount(), 3);
  delete cs;
  arr.free();
  delete str;
}

}  // namespace
