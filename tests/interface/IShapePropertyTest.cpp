// The shape-property record the host's format panel sends: each row fills
// host objects as the host does, sends a mask, and states the bytes the
// record must carry (every byte not listed 0); the record layout round-trips
// through its little-endian form; the getters write the host's fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IFakeJni.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "interface/IShapeProperties.h"
#include "viewer/events/KrGUIEvent.h"

namespace {

// Feeds fake host objects through the shape-property setter and compares the raw bytes of the
// event record it posts. The hook copies each record into g_record and counts it in g_posts; the
// fixture clears both and installs the hook before a test, then removes it afterwards. The tests
// of the layout skip the host and run the encoder and decoder against each other, and the getter
// test goes the other way, from engine to host object. Offsets are written as plain numbers, so a
// moved field fails here even if encoder and decoder still agree.
std::vector<uint8_t> g_record;
int g_posts = 0;

// Copies the whole record during the call, so the checks do not depend on how long the poster
// keeps its memory. The pointer must have kKrShapePropertyRecordSize readable bytes behind it.
int32_t CaptureRecord(const void* record, KrEventProcessFn) {
  ++g_posts;
  const auto* bytes = static_cast<const uint8_t*>(record);
  g_record.assign(bytes, bytes + kKrShapePropertyRecordSize);
  return 1;
}

// One expected value in the record, stored low byte first: value 0x332211 with width 4 at offset
// 28 means bytes 11, 22, 33, 00 (hex) from 28 on.
struct Bytes {
  uint32_t offset;
  int width;  // 1 or 4
  uint32_t value;
};
Bytes b8(uint32_t at, uint32_t v) { return {at, 1, v}; }
Bytes w32(uint32_t at, uint32_t v) { return {at, 4, v}; }
// Carries the float's bit pattern instead of its numeric value: 100.0f is compared as 0x42C80000.
Bytes f32(uint32_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return {at, 4, bits};
}

// The host objects of one call, one per group argument.
struct Host {
  // detail and arrow are not arguments of the setter; send() hangs them into fill and lineStyle. A
  // field a row leaves out is absent from its fake object.
  FakeJni::Object quick, fill, detail, lineColor, lineStyle, arrow, shadow, reflection, glow, softEdge, format3D,
      rotation3D, correction, cropping, size;
};

struct Row {
  std::string name;
  // Bit n stands for group argument n of the setter, counted from 0: quick style is 0x1, fill 0x2,
  // and, past the two arguments passed as null (bits 11 and 12), cropping is 0x2000 and size
  // 0x4000.
  uint32_t mask;
  std::function<void(Host&)> fill;
  std::vector<Bytes> expect;
};

class ShapePropertyRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_record.clear();
    g_posts = 0;
    KrSetGUIEventHook(CaptureRecord);
  }
  void TearDown() override { KrSetGUIEventHook(nullptr); }

  // The nested objects are created first because a parent keeps the handle of its child, which
  // must exist before the parent itself is handed to jni.object(). The group objects are passed
  // whatever the mask says, so the mask alone tells the setter which groups are meant.
  void send(FakeJni& jni, Host& h, uint32_t mask) {
    jobject detail = jni.object(h.detail);
    h.fill.children["stPictureTextureDetail"] = detail;
    jobject arrow = jni.object(h.arrow);
    h.lineStyle.children["stArrow"] = arrow;
    ISetShapeProperty(jni.env(), nullptr, static_cast<jint>(mask), jni.object(h.quick), jni.object(h.fill),
                      jni.object(h.lineColor), jni.object(h.lineStyle), jni.object(h.shadow), jni.object(h.reflection),
                      jni.object(h.glow), jni.object(h.softEdge), jni.object(h.format3D), jni.object(h.rotation3D),
                      jni.object(h.correction), nullptr, nullptr, jni.object(h.cropping), jni.object(h.size));
  }
};

}  // namespace

// Each row states only the nonzero bytes, so an offset that is not listed is itself a check: a
// field the host filled but the engine must not take has to stay 0 there.
TEST_F(ShapePropertyRecordTest, EachGroupLandsAtItsOffsetsAndNothingElseIsWritten) {
  const std::vector<Row> rows = {
      {"mask 0: the header alone", 0, [](Host&) {}, {}},
      {"quick style", 0x1,
       [](Host& h) {
         h.quick.ints = {{"nQuickStyleFrameType", 1}, {"nShapePreset", 7}, {"nLinePreset", 14}, {"nPicturePreset", 3}};
       },
       {w32(8, 1), w32(12, 7), w32(16, 14), w32(20, 3)}},
      {"solid fill: colour swapped to the engine's order", 0x2,
       [](Host& h) {
         // 0xFF112233 loses its top byte and has its outer colour bytes exchanged, giving
         // 0x332211. The gradient type 9 belongs to another selector and must not appear at offset
         // 36.
         h.fill.ints = {{"nFillSelector", 1}, {"nSolidTransparency", 40}, {"nGradientType", 9}};
         h.fill.longs = {{"nSolidColor", 0xFF112233}};
       },
       {w32(24, 1), w32(28, 0x332211), w32(32, 40)}},
      {"gradient fill: two stops at 0 and 100, no solid fields", 0x2,
       [](Host& h) {
         // Offset 52 holds the stop count. The stops' colours lie 16 bytes apart, at 60 and 76,
         // with the position 4 bytes after the colour; the first position, at 64, is 0 and so is
         // not listed. The start colour 0x0000FF arrives as 0xFF0000. Solid colour and solid
         // transparency are set to show that 28 and 32 stay 0.
         h.fill.ints = {{"nFillSelector", 2},   {"nGradientType", 1}, {"nGradientDirection", 4},
                        {"nGradientAngle", 90}, {"nSolidTransparency", 33}};
         h.fill.longs = {{"nGradientStartColor", 0x0000FF}, {"nGradientEndColor", 0xFF0000}, {"nSolidColor", 0x123456}};
       },
       {w32(24, 2), w32(36, 1), w32(40, 4), w32(48, 90), w32(52, 2), w32(60, 0xFF0000), w32(76, 0x0000FF),
        w32(80, 100)}},
      {"texture type 3 becomes 27 with its path", 0x2,
       [](Host& h) {
         h.fill.ints = {{"nFillSelector", 3}, {"nPictureTransparency", 25}};
         h.detail.ints = {{"nPictureTextureType", 3}};
       },
       {w32(24, 3), w32(224, 27), w32(1300, 25)}},
      {"texture type 9 is none", 0x2,
       [](Host& h) {
         // An unknown type leaves offset 224 at 0 instead of passing the host's 9 through.
         h.fill.ints = {{"nFillSelector", 3}};
         h.detail.ints = {{"nPictureTextureType", 9}};
       },
       {w32(24, 3)}},
      {"line colour, all eight fields", 0x4,
       [](Host& h) {
         // Pure green reads the same after the outer bytes are exchanged, hence the equal value at
         // 1368.
         h.lineColor.ints = {{"nLineColorSelector", 1}, {"nSolidTransparency", 5},   {"nGradientPresetColors", 2},
                             {"nGradientType", 3},      {"nGradientDirection", 11}, {"nGradientAngle", 45},
                             {"nGradientStopNumbers", 2}};
         h.lineColor.longs = {{"nSolidColor", 0x00FF00}};
       },
       {w32(1364, 1), w32(1368, 0x00FF00), w32(1372, 5), w32(1376, 2), w32(1380, 3), w32(1384, 11), w32(1388, 45),
        w32(1392, 2)}},
      {"line style with the arrows of its nested object", 0x8,
       [](Host& h) {
         // The four arrow words from 1576 on directly follow the five of the line itself, though
         // the host keeps them in a separate object.
         h.lineStyle.ints = {{"nWidth", 40}, {"nCompoundType", 1}, {"nDashType", 2}, {"nCapType", 1}, {"nJoinType", 3}};
         h.arrow.ints = {{"nBeginType", 2}, {"nEndType", 5}, {"nBeginSize", 4}, {"nEndSize", 9}};
       },
       {w32(1556, 40), w32(1560, 1), w32(1564, 2), w32(1568, 1), w32(1572, 3), w32(1576, 2), w32(1580, 5),
        w32(1584, 4), w32(1588, 9)}},
      {"shadow: host colour 0 is the automatic colour", 0x10,
       [](Host& h) {
         // nColor is left out on purpose: it reads as 0, which turns into 0xFFFFFFFF at 1596.
         h.shadow.ints = {{"nPreset", 25}, {"nTransparency", 60}};
         h.shadow.floats = {{"nSize", 100.0f}, {"nBlur", 4.0f}, {"nAngle", 45.0f}, {"nDistance", 3.0f}};
       },
       {w32(1592, 25), w32(1596, 0xFFFFFFFF), w32(1600, 60), f32(1604, 100.0f), f32(1608, 4.0f), f32(1612, 45.0f),
        f32(1616, 3.0f)}},
      {"reflection", 0x20,
       [](Host& h) {
         h.reflection.ints = {{"nPreset", 2}, {"nTransparency", 48}};
         h.reflection.floats = {{"nSize", 35.0f}, {"nDistance", 1.5f}, {"nBlur", 0.5f}};
       },
       {w32(1620, 2), w32(1624, 48), f32(1628, 35.0f), f32(1632, 1.5f), f32(1636, 0.5f)}},
      {"glow", 0x40,
       [](Host& h) {
         // The transparency comes last in this group, after the size, unlike in the shadow and
         // reflection groups where it precedes the size.
         h.glow.ints = {{"nPreset", 6}, {"nTransparency", 60}};
         h.glow.longs = {{"nColor", 0x4D50C0}};
         h.glow.floats = {{"nSize", 8.0f}};
       },
       {w32(1640, 6), w32(1644, 0xC0504D), f32(1648, 8.0f), w32(1652, 60)}},
      {"soft edge", 0x80,
       [](Host& h) {
         h.softEdge.ints = {{"nPreset", 3}};
         h.softEdge.floats = {{"nSize", 2.5f}};
       },
       {w32(1656, 3), f32(1660, 2.5f)}},
      {"3-D format: the bottom bevel and the colours stay 0", 0x100,
       [](Host& h) {
         // The bottom bevel's type and width and the depth colour are given by the host, yet none
         // of them is listed below, so a setter that starts to copy them fails this row.
         h.format3D.ints = {{"nBevelTopType", 5}, {"nBevelBottomType", 5}, {"nSurfaceMaterial", 2}};
         h.format3D.floats = {{"nBevelTopWidth", 6.0f}, {"nBevelTopHeight", 3.0f}, {"nBackDepth", 12.0f},
                              {"nBevelBottomWidth", 9.0f}};
         h.format3D.longs = {{"nDepthColor", 0x123456}};
       },
       {w32(1664, 5), f32(1668, 6.0f), f32(1672, 3.0f), f32(1692, 12.0f)}},
      {"3-D rotation", 0x200,
       [](Host& h) {
         h.rotation3D.ints = {{"nPreset", 4}, {"n3DCameraType", 20}, {"nObjectPos", 7}};
         h.rotation3D.floats = {{"nXRotation", 315.0f}, {"nYRotation", 35.0f}, {"nZRotation", 300.0f},
                                {"nPerspectiveAngle", 45.0f}};
       },
       {w32(1716, 4), w32(1720, 20), f32(1724, 315.0f), f32(1728, 35.0f), f32(1732, 300.0f), f32(1736, 45.0f),
        w32(1740, 7)}},
      {"picture correction", 0x400,
       [](Host& h) { h.correction.floats = {{"nBrightness", -20.0f}, {"nContrast", 40.0f}}; },
       {f32(1748, -20.0f), f32(1752, 40.0f)}},
      {"cropping", 0x2000,
       [](Host& h) {
         // Only one field of each rectangle is set: the picture width lands at 1804 and the crop's
         // left edge at 1828, which tells the two blocks apart.
         h.cropping.ints = {{"nCropSelector", 2}, {"bCroppingMode", 1}, {"bCroppingApply", 1}, {"nShape", 209}};
         h.cropping.floats = {{"nCropPositionLeft", 1.25f}, {"nPicturePositionWidth", 50.0f}};
       },
       {w32(1788, 2), w32(1792, 1), w32(1796, 1), w32(1800, 209), f32(1804, 50.0f), f32(1828, 1.25f)}},
      {"size: the flags are bytes", 0x4000,
       [](Host& h) {
         // bMirror is the byte at 1849; with the flags one byte wide, the next word starts at 1852
         // and the two bytes between stay 0.
         h.size.floats = {{"nWidth", 25.4f}, {"nHeight", 12.7f}, {"nRotation", 30.0f}};
         h.size.bools = {{"bFlip", JNI_TRUE}, {"bMirror", JNI_FALSE}};
         h.size.ints = {{"nRotationPreset", 3}};
       },
       {f32(1836, 25.4f), f32(1840, 12.7f), f32(1844, 30.0f), b8(1848, 1), w32(1852, 3)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh environment and fresh host objects for each row, so that no field of an earlier
    // group leaks into a later one.
    FakeJni jni;
    Host h;
    row.fill(h);
    g_posts = 0;
    send(jni, h, row.mask);
    // Must be an assertion that stops the test: without a post g_record would be empty or hold the
    // previous row's bytes, and the loop below indexes it.
    ASSERT_EQ(g_posts, 1);
    std::vector<uint8_t> want(kKrShapePropertyRecordSize, 0);
    // The event type 342 is 0x156, so byte 0 is 0x56 and byte 1 is 0x01. Byte 2 is 1 for every
    // mask in the table.
    want[0] = 342 & 0xFF;
    want[1] = 342 >> 8;
    want[2] = 1;
    // The mask sits at offset 4, low byte first: 0x2000 puts 0x20 into byte 5.
    for (int i = 0; i < 4; ++i) want[4 + i] = static_cast<uint8_t>(row.mask >> (8 * i));
    for (const Bytes& b : row.expect)
      for (int i = 0; i < b.width; ++i) want[b.offset + i] = static_cast<uint8_t>(b.value >> (8 * i));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(g_record[i], want[i]) << "byte " << i;
    // Rows leave out many fields the setter may look up; a failed lookup must not leave an
    // exception pending in the host's thread.
    EXPECT_FALSE(jni.exceptionPending());
    EXPECT_EQ(jni.openChars(), 0);
  }
}

TEST_F(ShapePropertyRecordTest, AFillPathIsCutToItsFieldAndEndsInside) {
  FakeJni jni;
  Host h;
  h.fill.ints = {{"nFillSelector", 3}};
  const std::string path(2000, 'p');
  h.detail.strings = {{"szPictureFilePath", jni.str(path)}};
  send(jni, h, 0x2);
  ASSERT_EQ(g_posts, 1);
  // The fill group starts at 24, its picture detail 196 bytes further at 220, and the path 8 bytes
  // into that: 228.
  const size_t at = 24 + 196 + 8;
  // Building the string stops at the first 0 byte, so equality proves both the cut at 1023
  // characters and the terminator behind them.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g_record[at])), std::string(1023, 'p'));
  EXPECT_EQ(g_record[at + 1023], 0);
  EXPECT_EQ(g_record[at + 1024], 0);  // nothing spills past the field
  // The borrowed characters must be released also when the path is cut.
  EXPECT_EQ(jni.openChars(), 0);
}

TEST(ShapePropertyLayout, TheRecordRoundTripsThroughItsBytes) {
  KrShapePropertyRecord r;
  // Clears padding bytes too, not just the fields; the memcmp further down compares the whole
  // struct and would otherwise depend on leftover stack contents.
  std::memset(&r, 0, sizeof r);
  r.type = 342;
  r.recordUndo = 1;
  // The low fifteen bits, one for each group argument of the setter.
  r.mask = 0x7FFF;
  r.fill.nFillSelector = 2;
  r.fill.stops[1].nColor = 0xAABBCC;
  std::strcpy(r.fill.picture.szPictureFilePath, "/pictures/a.png");
  int pixel = 0;
  // The record carries the address of the pixels, not the pixels, so the variable has to outlive
  // the decoding below.
  KrSetShapeFillPixels(&r.fill.picture, &pixel);
  r.shadow.nBlur = 3.15f;
  r.size.bFlip = 1;
  r.size.bMirror = 1;
  r.size.nRotationPreset = 5;
  r.textBox = 7;
  uint8_t bytes[kKrShapePropertyRecordSize];
  KrEncodeShapeProperty(r, bytes);
  // Little-endian words at their offsets.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 342);
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), 0x7FFF);
  // Colour of the second stop, at the same offset the gradient row above expects. The encoder
  // writes the record's engine-order value unchanged.
  EXPECT_EQ(bytes[76] | (bytes[77] << 8) | (bytes[78] << 16), 0xAABBCC);
  EXPECT_EQ(bytes[1848], 1);
  EXPECT_EQ(bytes[1849], 1);
  EXPECT_EQ(bytes[1852], 5);
  EXPECT_EQ(bytes[1872], 7);

  // A queued command carries the bytes from +2: decoding them from there
  // gives the record back (its type aside, which the command does not carry).
  KrShapePropertyRecord back;
  // The third argument is the record offset of the first byte given: with 2, bytes[2] is decoded
  // as offset 2 although it is first in the input.
  KrDecodeShapeProperty(bytes + 2, sizeof bytes - 2, 2, &back);
  EXPECT_EQ(back.type, 0);
  // Put back by hand because the two type bytes were not in the input; without it the comparison
  // of the whole struct would fail.
  back.type = 342;
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  // The address survives its passage through the bytes, so the decoded record refers to the very
  // same pixel storage.
  EXPECT_EQ(KrShapeFillPixels(back.fill.picture), &pixel);

  // A short command: the missing bytes read as 0 and the path still ends.
  std::memset(bytes + 228, 'x', 1024);
  // 600 bytes starting at offset 2 reach up to offset 601. The path field from 228 on was just
  // filled with x and has no terminator, so 602 - 228 = 374 characters arrive and the decoder has
  // to supply the end. The text box at 1872 lies beyond the input and reads 0, although back still
  // held 7 from the call before.
  KrDecodeShapeProperty(bytes + 2, 600, 2, &back);
  EXPECT_EQ(back.fill.nFillSelector, 2);
  EXPECT_EQ(back.textBox, 0);
  EXPECT_EQ(std::strlen(back.fill.picture.szPictureFilePath), 602u - 228u);
  // Null with length 0 is valid input and clears the record; the mask held 0x7FFF until here.
  KrDecodeShapeProperty(nullptr, 0, 2, &back);
  EXPECT_EQ(back.mask, 0u);
}

TEST(ShapePropertyGetters, WithoutADocumentTheHostReadsTheClearedGroup) {
  // Nothing open: each getter copies a cleared group, so colours read as
  // the engine's colour 0 turned into the host's order (opaque black).
  FakeJni jni;
  FakeJni::Object shadow;
  // Nonzero starting values, so that a getter that writes nothing cannot pass for one that writes
  // zeros.
  shadow.ints = {{"nPreset", 9}};
  shadow.longs = {{"nColor", 77}};
  shadow.floats = {{"nBlur", 3.0f}};
  jobject s = jni.object(shadow);
  IGetShapeShadowInfo(jni.env(), nullptr, s);
  EXPECT_EQ(jni.objectAt(s).ints["nPreset"], 0);
  // The colour crosses as a signed 32-bit value and is then widened, so the host's long holds
  // -16777216 and not 4278190080.
  EXPECT_EQ(jni.objectAt(s).longs["nColor"], static_cast<jlong>(static_cast<int32_t>(0xFF000000u)));
  EXPECT_EQ(jni.objectAt(s).floats["nBlur"], 0.0f);

  FakeJni::Object size;
  size.bools = {{"bFlip", JNI_TRUE}};
  jobject z = jni.object(size);
  IGetShapeSizeInfo(jni.env(), nullptr, z);
  EXPECT_EQ(jni.objectAt(z).bools["bFlip"], JNI_FALSE);

  FakeJni::Object gradient;
  gradient.longs = {{"lSelectedColor", 0x808080}};
  gradient.bools = {{"bBright", JNI_TRUE}, {"bSupport", JNI_TRUE}};
  jobject g = jni.object(gradient);
  IGetGradientDrawColorInfo(jni.env(), nullptr, g);
  EXPECT_EQ(jni.objectAt(g).bools["bSupport"], JNI_FALSE);
  // The object had no lColor1 to begin with, so a count of 0 shows that the getter wrote no colour
  // while bSupport is false.
  EXPECT_EQ(jni.objectAt(g).longs.count("lColor1"), 0u);

  // Null objects and environments are passed over.
  IGetShapeFillInfo(jni.env(), nullptr, nullptr);
  IGetShapeLineStyleInfo(nullptr, nullptr, nullptr);
  EXPECT_FALSE(jni.exceptionPending());
}

// The fill detail the host fills carries no source kind of its own: a
// texture type makes a texture (with the bitmap's pixels as its 32- or
// 16-bit texture), else a path a picture file, else a bitmap the host's
// pixels. Without the kind every picture fill arrived as a texture of no
// type and was never applied.
TEST_F(ShapePropertyRecordTest, ThePictureFillSourceFollowsWhatTheHostGave) {
  struct Case {
    const char* what;
    jint texture;
    const char* path;
    jint bitmapFormat;  // the host's format; -1 for no bitmap
    // As the rows use them, source is 0 for a texture, 1 for a file and 2 for the host's pixels;
    // textureFormat is 1 for 32-bit and 2 for 16-bit. The host's bitmap format 1 becomes
    // pixelFormat 1, and its 4 becomes 2.
    uint32_t source, textureFormat, textureWidth, pixelFormat;
  };
  const std::vector<Case> cases = {
      {"a path alone: a picture file", 0, "/p/a.png", -1, 1, 0, 0, 0},
      {"a bitmap alone: the host's pixels", 0, "", 1, 2, 0, 0, 1},
      {"a path and a bitmap: the file", 0, "/p/a.png", 4, 1, 0, 0, 2},
      {"a texture type with an RGBA bitmap: a 32-bit texture", 2, "", 1, 0, 1, 6, 1},
      {"a texture type with an RGB 565 bitmap: a 16-bit texture", 5, "/p/a.png", 4, 0, 2, 6, 2},
      {"a texture type alone", 3, "", -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeJni jni;
    Host h;
    h.fill.ints = {{"nFillSelector", 3}};
    h.detail.ints = {{"nPictureTextureType", c.texture}};
    h.detail.strings = {{"szPictureFilePath", jni.str(c.path)}};
    // With -1 the detail object gets no pBitmapData child at all, which is how a fill without a
    // bitmap looks to the setter.
    if (c.bitmapFormat >= 0) {
      FakeJni::Object buffer;
      // Two rows of 24 bytes, matching mRowBytes and mHeight below. The RGB 565 rows use the same
      // buffer, so there a row of 6 pixels fills only 12 of its 24 bytes.
      buffer.direct.assign(6 * 2 * 4, 0x40);
      FakeJni::Object bitmap;
      bitmap.ints = {{"mWidth", 6}, {"mHeight", 2}, {"mRowBytes", 24}, {"mFormat", c.bitmapFormat}};
      bitmap.children["mBuffer"] = jni.object(buffer);
      h.detail.children["pBitmapData"] = jni.object(bitmap);
    }
    send(jni, h, 0x2);
    ASSERT_EQ(g_posts, 1);
    auto word = [](size_t at) {
      // The top byte is made unsigned before the shift; as a plain int, a value of 0x80 or more
      // would be shifted into the sign bit.
      return static_cast<uint32_t>(g_record[at] | (g_record[at + 1] << 8) | (g_record[at + 2] << 16) |
                                   (static_cast<uint32_t>(g_record[at + 3]) << 24));
    };
    const size_t detail = 24 + 196;
    EXPECT_EQ(word(detail), c.source);
    EXPECT_EQ(word(detail + 1060), c.textureFormat);
    EXPECT_EQ(word(detail + 1064), c.textureWidth);
    // The height, 2, accompanies the texture width; both stay 0 if the bitmap is not used as a
    // texture.
    EXPECT_EQ(word(detail + 1068), c.textureWidth != 0 ? 2u : 0u);
    // Pixel format and bitmap width are stored whenever the host gave a bitmap, even if a path or
    // a texture type decides the source.
    EXPECT_EQ(word(detail + 1048), c.pixelFormat);
    EXPECT_EQ(word(detail + 1052), c.bitmapFormat >= 0 ? 6u : 0u);
    // The hook only counts up, so the count goes back to 0 for the next row's check of exactly one
    // post.
    g_posts = 0;
  }
}
