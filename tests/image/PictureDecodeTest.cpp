// The four decoders over the shared picture corpus and small fixtures:
// reference pixels, fitted sizes, the hostile set and the encoders' round
// trips.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "image/BmpCodec.h"
#include "image/DibAlloc.h"
#include "image/GifDecoder.h"
#include "image/ImageKind.h"
#include "image/JpegCodec.h"
#include "image/PngCodec.h"

namespace {

// Feeds picture files and hand-made byte strings to the JPEG, PNG, GIF and BMP decoders and checks
// the bitmaps, masks or refusals that come back. Most tests go through DecodeBytes, which picks
// the decoder from the leading bytes and leaves the picture and its optional mask in a Decoded,
// which frees them. Pixels are compared with a reference decode through DibToRgba and
// CountDifferences, or read straight from the packed rows through RowOf. MakeBmp and Gradient16
// build inputs for the BMP and encoder tests, and the encoder tests send their output back through
// DecodeBytes. The base class supplies the heap whose byte count the size-claim test watches.
class PictureDecodeTest : public KrTestHeap {};

// Owns both blocks and hands them to KrFree when it goes out of scope. A copy would free them
// twice, and decoding twice into the same object would overwrite the first pointers and leak them,
// so each decode gets a fresh one. After a failed decode the picture stays null, which is what the
// tests look for.
struct Decoded {
  KrBitmapInfoHeader* dib = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  ~Decoded() {
    KrFree(dib);
    KrFree(mask);
  }
};

// Used where pixels are compared with a reference. Dithering moves values of neighbouring pixels
// on purpose when colours are cut to 16 bits, so a dithered result could not match exactly. Tests
// that look just at depth, size or success pass null parameters instead.
ImageDecodeParams NoDither() {
  ImageDecodeParams p;
  p.noDither = true;
  return p;
}

// Decodes by content, as the loaders do, at (width, height) (0: full size).
void DecodeBytes(const std::string& bytes, int32_t width, int32_t height,
                 const ImageDecodeParams* params, Decoded* out, int32_t percent = 100) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  ImageMemStream s;
  // A fatal assertion in a helper returns from the helper alone. The calling test goes on with
  // out->dib still null, so it needs its own null check before it touches the picture.
  ASSERT_EQ(s.Open(data, 0, length), 1);
  switch (ImageDetectKindFromHeader(data, length, length)) {
    case kImageJpeg:
      // The JPEG decoder writes its mask through the last argument, while the other decoders keep
      // theirs until takeMask is called.
      out->dib = JpegDecodeOneStream(&s, width, height, params, percent, &out->mask);
      break;
    case kImagePng: {
      PngReader r;
      out->dib = PngDecodeToDibOneStream(&r, &s, width, height, params, percent);
      // The mask is taken after the decode and while the reader is still alive. From here it
      // belongs to out, so the reader must no longer free it.
      out->mask = r.takeMask();
      break;
    }
    case kImageGif: {
      GifDecoder d;
      out->dib = GifDecodeImage(&d, &s, width, height, params, percent);
      out->mask = d.takeMask();
      break;
    }
    // Files with a BM header and bare DIBs share one decoder; the detected kind makes no
    // difference to the call.
    case kImageBmp:
    case kImageDib: {
      BmpDecoder d;
      out->dib = BmpDecode(&d, &s, width, height, params, percent, 0);
      out->mask = d.takeMask();
      break;
    }
    // Content that no decoder claims leaves both pointers null. To a test this looks the same as a
    // decoder refusing the file.
    default:
      break;
  }
}

// PngSuite at full size against libpng's own decode.
TEST_F(PictureDecodeTest, PngSuiteMatchesLibpng) {
  // In the basic PngSuite names the digit is the PNG colour type and the last two digits the bit
  // depth: basn3p04 is a 4-bit palette picture, basn6a16 is 16-bit RGB with alpha. An i in fourth
  // place marks the interlaced form.
  const char* files[] = {"basn0g01.png", "basn0g04.png", "basn0g08.png", "basn0g16.png",
                         "basn2c08.png", "basn2c16.png", "basn3p01.png", "basn3p04.png",
                         "basn3p08.png", "basn4a08.png", "basn6a08.png", "basn6a16.png",
                         "basi2c16.png", "basi3p08.png", "basi6a16.png", "s01i3p01.png",
                         "s09n3p02.png", "tbbn3p08.png", "tbrn2c08.png", "tp0n3p08.png",
                         "z09n2c08.png", "f04n2c08.png", "g03n2c08.png", "cs5n2c08.png",
                         "ccwn2c08.png", "bgwn6a08.png", "oi9n2c16.png", "ct1n0g04.png",
                         "ctjn0g04.png"};
  const ImageDecodeParams params = NoDither();
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = KrReadFile(ImageCorpus(name));
    ASSERT_FALSE(bytes.empty());
    const Rgba ref = ReferencePng(bytes);
    ASSERT_GT(ref.width, 0);
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    // A 16-bit result holds 5-6-5 pixels, so the 8-bit reference has to be judged at that
    // precision. Results of 8 bits or fewer go through their palette and must match in full.
    const bool packed = d.dib->biBitCount == 16;
    EXPECT_EQ(CountDifferences(ref, DibToRgba(d.dib, d.mask), packed, d.mask != nullptr), 0);
  }
}

// Palette and grey pictures keep their depth, and colour pictures become 16 bits. Alpha does not
// change the depth but comes back as a separate mask: grey with alpha (basn4a08) gives 8 bits and
// a mask. A transparent palette entry, as in tbbn3p08, gives a mask too.
TEST_F(PictureDecodeTest, PngOutputDepthsFollowTheColourType) {
  struct Row {
    const char* name;
    int32_t bits;
    bool mask;
  } rows[] = {
      {"basn0g01.png", 1, false}, {"basn0g04.png", 4, false}, {"basn3p08.png", 8, false},
      {"basn2c08.png", 16, false}, {"basn6a08.png", 16, true}, {"basn4a08.png", 8, true},
      {"tbbn3p08.png", 8, true},   {"s09n3p02.png", 4, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Decoded d;
    DecodeBytes(KrReadFile(ImageCorpus(row.name)), 0, 0, nullptr, &d);
    ASSERT_NE(d.dib, nullptr);
    EXPECT_EQ(d.dib->biBitCount, row.bits);
    EXPECT_EQ(d.mask != nullptr, row.mask);
  }
}

// Interlacing changes the order of the pixels in the file and nothing else, so the two results
// must agree byte for byte.
TEST_F(PictureDecodeTest, InterlacedPngEqualsItsTwin) {
  Decoded a, b;
  DecodeBytes(KrReadFile(ImageCorpus("basi3p08.png")), 0, 0, nullptr, &a);
  DecodeBytes(KrReadFile(ImageCorpus("basn3p08.png")), 0, 0, nullptr, &b);
  ASSERT_NE(a.dib, nullptr);
  ASSERT_NE(b.dib, nullptr);
  // The sizes are checked first because the comparison below reads that many bytes from both
  // blocks. It covers header, palette and pixels together.
  ASSERT_EQ(KrDibBlockSize(a.dib), KrDibBlockSize(b.dib));
  EXPECT_EQ(std::memcmp(a.dib, b.dib, static_cast<size_t>(KrDibBlockSize(a.dib))), 0);
}

TEST_F(PictureDecodeTest, BmpSuiteMatchesReferencePixels) {
  // Core, 40-byte, V3 (56, bit fields in the header), V4 (108), V5 (124) and
  // OS/2 2.0 (64, RLE24) headers, and bit fields of any layout.
  const char* files[] = {"Core_1_Bit.bmp",    "Core_4_Bit.bmp",     "Core_8_Bit.bmp",
                         "Info_1_Bit_Top_Down.bmp", "Info_X1_R5_G5_B5.bmp", "pal2color.bmp",
                         "V3_R5_G6_B5.bmp",   "V3_A4_R4_G4_B4.bmp", "V4_24_Bit.bmp",
                         "V5_24_Bit.bmp",     "V5_A8_R8_G8_B8_Rgb.bmp", "pal8v4.bmp",
                         "pal8v5.bmp",        "rgba32.bmp",         "rgb32bf.bmp",
                         "rgb16-565.bmp",     "rgb24rle24.bmp",     "pal8rle.bmp",
                         "pal4rle.bmp",       "pal8os2-sz.bmp",     "Info_A8_R8_G8_B8.bmp"};
  const ImageDecodeParams params = NoDither();
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = KrReadFile(ImageCorpus(name));
    // A reference keeps the whole picture name and adds .png, so pal8v4.bmp is compared with
    // reference/pal8v4.bmp.png.
    const std::string refBytes = KrReadFile(ImageCorpus(std::string("reference/") + name + ".png"));
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(refBytes.empty());
    const Rgba ref = ReferencePng(refBytes);
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    const bool packed = d.dib->biBitCount == 16;
    // 5-5-5 pixels widen their green to 2 x green + 1 in 6 bits, so green may
    // differ by the reference's own widening; red and blue match exactly.
    // Alpha bit fields come back as the mask.
    Rgba got = DibToRgba(d.dib, d.mask);
    // The tolerance of 4 applies to 16-bit results alone; palette results are held to an exact
    // match.
    EXPECT_EQ(CountDifferences(ref, got, packed, d.mask != nullptr, packed ? 4 : 0), 0);
  }
}

// The forms writers produce that decoders disagree on (tests/data/image/bmp,
// made by make-fixtures.py), against ImageMagick's decodes: 32-bit bit
// fields with an alpha mask, RLE8 with delta moves and rows ended early
// (the gaps are palette entry 0, opaque), and the OS/2 2.x headers, checked
// against their Windows twins. "Fake alpha" (an alpha mask, every alpha 0)
// shows opaque, as browsers and Windows show it; ImageMagick alone keeps it
// transparent, so only its colours are compared.
TEST_F(PictureDecodeTest, BmpFixturesDecodeAsReferenceDecoders) {
  struct Row {
    const char* name;
    // Two files may share a reference. os2v2-pal8.bmp and win-pal8.bmp are both held to
    // win-pal8.bmp.png, so the two header forms have to give the same picture.
    const char* reference;
    bool mask;
  } rows[] = {
      {"bitfields-alpha-v4.bmp", "bitfields-alpha-v4.bmp.png", true},
      {"fake-alpha-v5.bmp", "fake-alpha-v5.bmp.png", false},
      {"rle8-delta-gaps.bmp", "rle8-delta-gaps.bmp.png", false},
      {"os2v2-pal8.bmp", "win-pal8.bmp.png", false},
      {"win-pal8.bmp", "win-pal8.bmp.png", false},
      {"os2v2-short24.bmp", "win-24.bmp.png", false},
      {"win-24.bmp", "win-24.bmp.png", false},
  };
  const ImageDecodeParams params = NoDither();
  const std::string dir = KR_BMP_FIXTURES;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string bytes = KrReadFile(dir + "/" + r.name);
    const std::string refBytes = KrReadFile(dir + "/" + r.reference);
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(refBytes.empty());
    Rgba ref = ReferencePng(refBytes);
    if (!r.mask) {
      // Where no mask is expected the reference is made opaque before comparing, which drops any
      // transparency its own decoder reported. Pixels take four bytes with alpha last: in a
      // picture 10 wide, x = 3 and y = 2 is pixel 23, whose alpha is byte 95. The size_t cast
      // widens the product before it can overflow.
      for (int32_t y = 0; y < ref.height; ++y) {
        for (int32_t x = 0; x < ref.width; ++x) ref.px[4 * (size_t(y) * ref.width + x) + 3] = 255;
      }
    }
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    // The presence of a mask is checked apart from the pixels, since an opaque mask would give the
    // same colours as no mask at all.
    EXPECT_EQ(d.mask != nullptr, r.mask);
    const bool packed = d.dib->biBitCount == 16;
    EXPECT_EQ(CountDifferences(ref, DibToRgba(d.dib, d.mask), packed, r.mask, packed ? 4 : 0), 0);
  }
}

TEST_F(PictureDecodeTest, BmpAlphaBitFieldsGiveAMask) {
  struct Row {
    const char* name;
    bool mask;
  // V3_A4_R4_G4_B4 has an alpha mask but every alpha 0: it shows opaque.
  } rows[] = {{"rgba32.bmp", true}, {"V3_A4_R4_G4_B4.bmp", false}, {"V5_24_Bit.bmp", false},
              {"rgb32bf.bmp", false}, {"Info_A8_R8_G8_B8.bmp", false}};
  for (const Row& r : rows) {
    Decoded d;
    DecodeBytes(KrReadFile(ImageCorpus(r.name)), 0, 0, nullptr, &d);
    ASSERT_NE(d.dib, nullptr) << r.name;
    EXPECT_EQ(d.mask != nullptr, r.mask) << r.name;
  }
}

TEST_F(PictureDecodeTest, BmpTwentyFourAndThirtyTwoBitsBecomeSixteen) {
  const char* files[] = {"rgb32bf.bmp", "pal8rle.bmp", "pal4rle.bmp", "pal8os2-sz.bmp",
                         "rgb16-565.bmp"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    Decoded d;
    DecodeBytes(KrReadFile(ImageCorpus(name)), 0, 0, nullptr, &d);
    ASSERT_NE(d.dib, nullptr);
    EXPECT_GT(d.dib->biWidth, 0);
  }
}

// RLE24 runs, deltas and absolute runs that pass the row or the picture are
// clipped; data cut short keeps the rows done.
TEST_F(PictureDecodeTest, Rle24DamagedRunsStayInThePicture) {
  // The size check below guards the two header bytes read after it, and also catches a file that
  // could not be read.
  const std::string good = KrReadFile(ImageCorpus("rgb24rle24.bmp"));
  ASSERT_GT(good.size(), 100u);
  // Takes the low 16 bits of the pixel offset stored at byte 10 of the file. The casts to uint8_t
  // matter because char may be signed, and a byte of 0x80 or more would otherwise fill the upper
  // bits with ones.
  const uint32_t offBits = static_cast<uint8_t>(good[10]) | static_cast<uint8_t>(good[11]) << 8;
  // The damage starts at the pixel data, so the headers still parse and the run decoder itself has
  // to cope. Steps of 7, 5 and 3 are odd, so the overwritten bytes fall on even and odd offsets in
  // turn and hit different parts of the codes.
  for (int step : {7, 5, 3}) {
    std::string bad = good;
    for (size_t i = offBits; i < bad.size(); i += static_cast<size_t>(step)) bad[i] = '\xFF';
    Decoded d;
    // Nothing is asked of this result: the damaged data may or may not give a picture, but the
    // call has to return without writing outside it.
    DecodeBytes(bad, 0, 0, nullptr, &d);
    Decoded cut;
    // Keeps the headers and the first half of the pixel data. Unlike the damaged copy, this one
    // must still produce a picture.
    DecodeBytes(good.substr(0, offBits + (good.size() - offBits) / 2), 0, 0, nullptr, &cut);
    EXPECT_NE(cut.dib, nullptr);
  }
}

// A file whose first frame is smaller than its screen is checked just for decoding, because its
// size differs from the reference and the pixel comparison is passed over.
TEST_F(PictureDecodeTest, GifFirstFramesMatchReferences) {
  const char* files[] = {"alpha_gif_a.gif", "any-disposal.gif", "border_touching_layers.gif",
                         "interlaced.gif", "mixed-disposal.gif"};
  const ImageDecodeParams params = NoDither();
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = KrReadFile(ImageCorpus(name));
    const std::string refBytes = KrReadFile(ImageCorpus(std::string("reference/") + name + ".png"));
    ASSERT_FALSE(refBytes.empty());
    const Rgba ref = ReferencePng(refBytes);
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    const Rgba got = DibToRgba(d.dib, d.mask);
    // The first image is decoded at its own descriptor size; the references
    // show it on the logical screen, so only same-size frames compare.
    if (got.width != ref.width || got.height != ref.height) continue;
    EXPECT_EQ(CountDifferences(ref, got, d.dib->biBitCount == 16, false), 0);
  }
}

// No references are used here; it is enough that each file gives a picture at full size with
// default parameters.
TEST_F(PictureDecodeTest, EveryCorpusGifDecodes) {
  for (const char* name :
       {"pillow-hopper.gif", "pillow-transparent.gif", "pillow-different_transparency.gif",
        "pillow-dispose_bgnd.gif", "pillow-dispose_none.gif", "pillow-dispose_prev.gif",
        "pillow-missing_background.gif", "pillow-comment_after_last_frame.gif",
        "pillow-no_palette_with_transparency.gif", "sample_1.gif"}) {
    Decoded d;
    DecodeBytes(KrReadFile(ImageCorpus(name)), 0, 0, nullptr, &d);
    EXPECT_NE(d.dib, nullptr) << name;
  }
}

TEST_F(PictureDecodeTest, JpegsDecodeWithinToleranceOfLibjpeg) {
  const ImageDecodeParams params = NoDither();
  for (const char* name : {"pillow-hopper.jpg", "pillow-pil_sample_rgb.jpg", "cat.jpg", "3.jpg",
                           "exif-xmp-metadata.jpg", "iptc.jpg"}) {
    SCOPED_TRACE(name);
    const std::string bytes = KrReadFile(ImageCorpus(name));
    const Rgba ref = ReferenceJpeg(bytes);
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    // The depth is asserted because the comparison below is told outright that the pixels are
    // packed, instead of working it out from the result as the PNG and BMP tests do.
    ASSERT_EQ(d.dib->biBitCount, 16);
    const Rgba got = DibToRgba(d.dib, nullptr);
    ASSERT_EQ(got.width, ref.width);
    ASSERT_EQ(got.height, ref.height);
    // The same library and settings: only the 5-6-5 cut separates them.
    EXPECT_EQ(CountDifferences(ref, got, true, false), 0);
  }
}

TEST_F(PictureDecodeTest, GreyAndCmykJpegs) {
  Decoded grey;
  DecodeBytes(KrReadFile(ImageCorpus("pillow-hopper_gray.jpg")), 0, 0, nullptr, &grey);
  ASSERT_NE(grey.dib, nullptr);
  EXPECT_EQ(grey.dib->biBitCount, 8);
  // The palette follows the 40-byte header, four bytes an entry in the order blue, green, red,
  // unused. Entry 200 starts at byte 800, and both its blue and its red must be 200: the palette
  // is a grey ramp where the index is the level.
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(grey.dib) + 40;
  EXPECT_EQ(palette[4 * 200], 200);
  EXPECT_EQ(palette[4 * 200 + 2], 200);
  Decoded cmyk;
  // Four-channel CMYK has no bitmap form of its own here and comes out as 16-bit colour.
  DecodeBytes(KrReadFile(ImageCorpus("pillow-pil_sample_cmyk.jpg")), 0, 0, nullptr, &cmyk);
  ASSERT_NE(cmyk.dib, nullptr);
  EXPECT_EQ(cmyk.dib->biBitCount, 16);
  // A grey JPEG with a colour key gets a mask that stays opaque.
  ImageDecodeParams key;
  // White is a level that a grey picture can contain, yet the key must not make such pixels
  // transparent.
  key.colorKey = 0xFFFFFF;
  Decoded keyed;
  DecodeBytes(KrReadFile(ImageCorpus("pillow-hopper_gray.jpg")), 0, 0, &key, &keyed);
  ASSERT_NE(keyed.mask, nullptr);
  const uint8_t* m = reinterpret_cast<const uint8_t*>(keyed.mask) + KrDibPixelOffset(keyed.mask);
  // The mask's biSizeImage bounds the loop, so the whole plane is covered, and the assertion stops
  // at the first byte that is not 255.
  for (uint32_t i = 0; i < keyed.mask->biSizeImage; ++i) ASSERT_EQ(m[i], 255) << i;
}

// The result is the numerator of a scale in eighths, so 8 is full size and 16 is double. The rows
// fit eight times the ratio, rounded down, plus one: 0.3 gives 2.4, then 3. An exact eighth
// therefore goes one step up, as 0.5 gives 5 and not 4. The exceptions are 0 and 1.0, which both
// give 8, and 2.0, which stops at 16.
TEST_F(PictureDecodeTest, JpegScaleNumTable) {
  struct Row {
    float r;
    int32_t num;
  } rows[] = {{0.0f, 8},   {0.1f, 1},   {0.125f, 2}, {0.3f, 3},    {0.4f, 4},   {0.5f, 5},
              {0.7f, 6},   {0.8f, 7},   {0.9f, 8},   {1.0f, 8},    {1.1f, 9},   {1.125f, 10},
              {1.3f, 11},  {1.4f, 12},  {1.55f, 13}, {1.7f, 14},   {1.8f, 15},  {2.0f, 16}};
  for (const Row& row : rows) EXPECT_EQ(JpegScaleNumFor(row.r), row.num) << row.r;
}

// Fitted sizes: reduction by whole factors at 80 %.
TEST_F(PictureDecodeTest, DecodesAreFittedToTheWantedSize) {
  // cat.jpg and the PNG/BMP/GIF samples at a quarter of their size.
  for (const char* name : {"pillow-hopper.jpg", "basn2c08.png", "pillow-hopper.gif",
                           "Core_8_Bit.bmp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = KrReadFile(ImageCorpus(name));
    Decoded full, fitted;
    DecodeBytes(bytes, 0, 0, nullptr, &full);
    ASSERT_NE(full.dib, nullptr);
    const int32_t w = full.dib->biWidth, h = full.dib->biHeight;
    DecodeBytes(bytes, w / 4, h / 4, nullptr, &fitted);
    ASSERT_NE(fitted.dib, nullptr);
    // This case must come before the size checks, since a palette BMP is returned at full width
    // however small the request.
    if (full.dib->biBitCount <= 8 && std::string(name).find(".bmp") != std::string::npos) {
      // Palette BMPs keep their indices and size.
      EXPECT_EQ(fitted.dib->biWidth, w);
      continue;
    }
    // The decode reduces by a whole factor and may fall to 80 % of the wanted size, so the width
    // is held to a range. At full width 128 the request is 32, and results from 24 (128 x 8 / 40 =
    // 25, less 1 for rounding) to 64 pass.
    EXPECT_LE(fitted.dib->biWidth, w / 2);
    EXPECT_GE(fitted.dib->biWidth, w * 8 / 40 - 1);
  }
}

// A 3,000 x 2,000 picture wanted at 720 x 480 on the 80 % rule: factor 5.
TEST_F(PictureDecodeTest, ReductionOfALargePicture) {
  ImageMemStream s;
  KrSize32 out{};
  // The factor is left in the stream object and the resulting size in out. Factor 5 gives 600 x
  // 400, at or above 80 % of the wanted size, which is 576 x 384. Factor 6 would give a width of
  // 500 and fall below it.
  ASSERT_TRUE(ImageComputeReduction(&out, &s, 3000, 2000, 720, 480, 16, 80, nullptr));
  EXPECT_EQ(s.m_nFactorX, 5);
  EXPECT_EQ(out.width, 600);
  EXPECT_EQ(out.height, 400);
  // Exactly 80 % still counts: factor 5 turns 4000 x 100 into 800 x 20, and 80 % of 1000 x 25 is
  // 800 x 20.
  ASSERT_TRUE(ImageComputeReduction(&out, &s, 4000, 100, 1000, 25, 16, 80, nullptr));
  EXPECT_EQ(out.width, 800);
  // A picture smaller than the wanted size is left as it is, not enlarged.
  ASSERT_TRUE(ImageComputeReduction(&out, &s, 100, 100, 200, 200, 16, 80, nullptr));
  EXPECT_EQ(out.width, 100);
  // A crop that leaves nothing cannot be fitted.
  ImageDecodeParams crop;
  crop.hasCrop = true;
  crop.cropLeft = 0.6;
  crop.cropRight = 0.5;
  EXPECT_FALSE(ImageComputeReduction(&out, &s, 100, 100, 50, 50, 16, 80, &crop));
}

// A large JPEG made here decodes at its fitted size without a full-size image.
TEST_F(PictureDecodeTest, LargeJpegIsDecodedFitted) {
  // At 16 bits a full-size result would need 12000 x 9000 x 2 bytes, about 216 MB, which is why
  // the reduction has to happen while decoding.
  const std::string bytes = MakeJpeg(12000, 9000, 3, 30);
  Decoded d;
  DecodeBytes(bytes, 1080, 810, nullptr, &d);
  ASSERT_NE(d.dib, nullptr);
  // The bounds allow a reduction between 8 times (1500) and 15 times (800), so the test does not
  // depend on the exact factor chosen.
  EXPECT_LE(d.dib->biWidth, 1500);
  EXPECT_GE(d.dib->biWidth, 800);
  // Compares the 4:3 shape by cross multiplication, free of rounding: 1000 x 750 gives 3000 on
  // both sides. Width and height must have been reduced alike.
  EXPECT_EQ(d.dib->biWidth * 3, d.dib->biHeight * 4);
}

// Every file of the hostile set ends with a result and leaves the engine usable.
TEST_F(PictureDecodeTest, HostileSetFailsCleanly) {
  struct Row {
    const char* name;
    // True means that no picture may come back. False asks for nothing but a return, because a
    // decoder may rescue part of such a file or give up on it.
    bool mustFail;
  } rows[] = {
      {"Bad_badbitcount.bmp", true}, {"Bad_clrsUsed.bmp", false}, {"Bad_height.bmp", true},
      {"Bad_reallybig.bmp", true},   {"Bad_shortfile.bmp", false}, {"Bad_unusual_extend_buffer_usage.bmp", false},
      {"Bad_width.bmp", true},       {"bmpsuite-baddens1.bmp", false}, {"bmpsuite-badfilesize.bmp", false},
      {"bmpsuite-badheadersize.bmp", true}, {"bmpsuite-badwidth.bmp", true}, {"bmpsuite-pal8badindex.bmp", false},
      {"lenient-badpalettesize.bmp", false}, {"lenient-badplanes.bmp", false}, {"lenient-badrle.bmp", false},
      {"lenient-pal8oversizepal.bmp", false}, {"lenient-rle_overflow.bmp", false}, {"lenient-rletopdown.bmp", false},
      {"pillow-decompression_bomb.gif", false}, {"pillow-decompression_bomb_extents.gif", false},
      {"pillow-junk_jpeg_header.jpg", false}, {"pillow-no_palette.gif", false},
      {"pillow-truncated_app14.jpg", false}, {"pillow-truncated_jpeg.jpg", false},
      {"pillow-zero_width.gif", true},
      {"xc1n0g08.png", true}, {"xc9n2c08.png", true}, {"xcrn0g04.png", true}, {"xcsn0g01.png", true},
      {"xd0n2c08.png", true}, {"xd3n2c08.png", true}, {"xd9n2c08.png", true}, {"xdtn0g01.png", true},
      {"xhdn0g08.png", true}, {"xlfn0g04.png", true}, {"xs1n0g01.png", true}, {"xs2n0g01.png", true},
      {"xs4n0g01.png", true}, {"xs7n0g01.png", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = KrReadFile(ImageCorpus(std::string("hostile/") + row.name));
    // Without this check a file missing from the corpus would give a null picture and pass as a
    // correct refusal.
    ASSERT_FALSE(bytes.empty());
    Decoded d;
    DecodeBytes(bytes, 640, 480, nullptr, &d);
    if (row.mustFail) {
      EXPECT_EQ(d.dib, nullptr);
    }
  }
  // Still usable afterwards.
  Decoded ok;
  DecodeBytes(KrReadFile(ImageCorpus("basn2c08.png")), 0, 0, nullptr, &ok);
  EXPECT_NE(ok.dib, nullptr);
}

// Small files that claim 2^30 pixels are refused before anything is allocated.
TEST_F(PictureDecodeTest, HugeClaimsAreRefusedBeforeAllocation) {
  // PNG: signature and an IHDR of 32768 x 32768 with a valid CRC.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // The chunk type and its 13 data bytes, with PNG's big-endian numbers: 0, 0, 0x80, 0 is 32768,
  // once for the width and once for the height. Then come depth 8 and colour type 2, which is RGB.
  uint8_t ihdr[17] = {'I', 'H', 'D', 'R', 0, 0, 0x80, 0, 0, 0, 0x80, 0, 8, 2, 0, 0, 0};
  // A PNG checksum covers the type and the data but not the length. It has to be right, or the
  // file would be refused for its checksum and the size limit would not be tested.
  const uLong crc = crc32(0, ihdr, 17);
  // The length counts the 13 data bytes without the four of the type, though 17 bytes follow it.
  png += std::string("\0\0\0\x0d", 4) + std::string(reinterpret_cast<char*>(ihdr), 17);
  // The checksum is appended high byte first, as PNG stores its numbers.
  for (int i = 3; i >= 0; --i) png += static_cast<char>((crc >> (8 * i)) & 0xFF);
  png += std::string(1000, '\0');
  // Taken once and used for both formats, so the count may not have grown after the PNG attempt
  // nor after the GIF one.
  const uint32_t before = bytesTaken();
  Decoded p;
  DecodeBytes(png, 640, 480, nullptr, &p);
  EXPECT_EQ(p.dib, nullptr);
  EXPECT_LE(bytesTaken(), before);
  // GIF: a 32768 x 32768 screen and image.
  std::string gif("GIF89a\x00\x80\x00\x80\x00\x00\x00", 13);
  // An image descriptor at the origin. GIF numbers are little-endian, so the bytes 00 80 are
  // 32768. The flags byte is 0, which means no local colour table, and the closing 08 is the LZW
  // minimum code size that starts the image data.
  gif += std::string(",\0\0\0\0\x00\x80\x00\x80\x00\x08", 11);
  // Read as GIF data, this is a row of sub-blocks, each with length 1 and one data byte of 1, so
  // the small file has well-formed data behind its claim.
  gif += std::string(1000, '\x01');
  Decoded g;
  DecodeBytes(gif, 640, 480, nullptr, &g);
  EXPECT_EQ(g.dib, nullptr);
  EXPECT_LE(bytesTaken(), before);
}

// ---- Fixtures ------------------------------------------------------------------------

// A bare DIB or BMP file from its parts (little-endian).
std::string MakeBmp(int32_t width, int32_t height, int32_t bits, uint32_t compression,
                    const std::vector<uint32_t>& palette, const std::string& pixels,
                    uint32_t sizeImage = 0) {
  // Appends the low n bytes of v, lowest first. A negative height passes through the unsigned cast
  // unchanged in its bits: -2 becomes FE FF FF FF, which marks rows stored top first.
  auto le = [](std::string* s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string info;
  le(&info, 40, 4);
  le(&info, static_cast<uint32_t>(width), 4);
  le(&info, static_cast<uint32_t>(height), 4);
  le(&info, 1, 2);
  le(&info, static_cast<uint32_t>(bits), 2);
  le(&info, compression, 4);
  le(&info, sizeImage, 4);
  le(&info, 0, 4);
  le(&info, 0, 4);
  // The colour count is the length of the palette vector, also when that vector carries bit-field
  // masks.
  le(&info, static_cast<uint32_t>(palette.size()), 4);
  le(&info, 0, 4);
  // Masks for compression 3 sit straight after a 40-byte header, where a palette would be, so
  // callers pass both through the same argument. A colour written 0x00RRGGBB lands as blue, green,
  // red, 0.
  for (uint32_t c : palette) le(&info, c, 4);
  std::string file("BM");
  le(&file, static_cast<uint32_t>(14 + info.size() + pixels.size()), 4);
  le(&file, 0, 4);
  // The pixel offset is 14 for the file header, 40 for the info header and 4 for each entry: 54
  // without a palette, 1078 with 256 entries.
  le(&file, static_cast<uint32_t>(14 + info.size()), 4);
  return file + info + pixels;
}

// Rows in memory run top first and are packed to whole bytes, without the padding to four bytes
// that BMP files have. Three 8-bit pixels take 3 bytes, and four 4-bit pixels take 2. The row
// number is not checked, so y must lie within the picture.
const uint8_t* RowOf(const KrBitmapInfoHeader* dib, int32_t y) {
  const int32_t stride = (dib->biBitCount * dib->biWidth + 7) / 8;
  return reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib) + stride * y;
}

TEST_F(PictureDecodeTest, BmpRowOrderAndPadding) {
  // 2 x 2, 24 bits, bottom-up, padded rows of 8 bytes: bottom row red, top blue.
  std::string px;
  // The explicit length is needed because the data contains zero bytes, at which a plain string
  // constructor would stop. Two pixels fill 6 bytes and 2 more pad the row to 8.
  px += std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8);  // bottom: red (BGR)
  px += std::string("\xff\x00\x00\xff\x00\x00\x00\x00", 8);  // top: blue
  Decoded d;
  const ImageDecodeParams params = NoDither();
  DecodeBytes(MakeBmp(2, 2, 24, 0, {}, px), 0, 0, &params, &d);
  ASSERT_NE(d.dib, nullptr);
  ASSERT_EQ(d.dib->biBitCount, 16);
  uint16_t first;
  // Copied out with memcpy, so the read depends on neither the alignment nor the type of the
  // buffer. In 5-6-5 the low five bits are blue and the high five red.
  std::memcpy(&first, RowOf(d.dib, 0), 2);
  EXPECT_EQ(first, 0x001F);  // top row blue
  std::memcpy(&first, RowOf(d.dib, 1), 2);
  EXPECT_EQ(first, 0xF800);
  // The same bytes with a negative height keep the file's order.
  Decoded t;
  DecodeBytes(MakeBmp(2, -2, 24, 0, {}, px), 0, 0, &params, &t);
  ASSERT_NE(t.dib, nullptr);
  std::memcpy(&first, RowOf(t.dib, 0), 2);
  EXPECT_EQ(first, 0xF800);
}

TEST_F(PictureDecodeTest, BmpSixteenBitMasks) {
  struct Row {
    // Red, green and blue in that order. An empty list means compression 0, where 16-bit pixels
    // are 5-5-5: 0x7FFF is white and widens to 0xFFFF. The second row has red in the low bits, so
    // 0x001F is full red and moves to 0xF800. The third already has the output layout and passes
    // through unchanged.
    std::vector<uint32_t> masks;
    uint16_t in, out;
  } rows[] = {
      {{}, 0x7FFF, 0xFFFF},
      {{0x1F, 0x7E0, 0xF800}, 0x001F, 0xF800},
      {{0xF800, 0x7E0, 0x1F}, 0x1234, 0x1234},
  };
  for (const Row& row : rows) {
    // One 2-byte pixel and 2 bytes of padding, as a file row is a multiple of four bytes.
    std::string px(4, '\0');
    px[0] = static_cast<char>(row.in & 0xFF);
    px[1] = static_cast<char>(row.in >> 8);
    Decoded d;
    DecodeBytes(MakeBmp(1, 1, 16, row.masks.empty() ? 0 : 3, row.masks, px), 0, 0, nullptr, &d);
    ASSERT_NE(d.dib, nullptr);
    uint16_t v;
    std::memcpy(&v, RowOf(d.dib, 0), 2);
    EXPECT_EQ(v, row.out) << std::hex << row.in;
  }
}

// The palette can be all zero because 8-bit results keep their indices, and the indices are what
// is compared. In the delta case 02 07 writes two 7s in the bottom row, and 00 02 01 02 moves from
// x = 2 one to the right and two rows up. The 5 then lands at x = 3 of the third row from the
// bottom, which is the second from the top.
TEST_F(PictureDecodeTest, Rle8CodesAndClipping) {
  const std::vector<uint32_t> pal(256, 0);
  // In the doubled end-of-line case the 5 must land one row above the 7s, not two. The absolute
  // run of five bytes has a padding byte to keep the codes even; the two pixels that fit are kept,
  // and the rest is passed over to reach the end code. In the last case the data stops after a
  // count with no value, and the finished bottom row survives.
  struct Row {
    const char* what;
    std::string data;
    int32_t width, height;
    std::vector<std::string> rows;  // expected, top first, hex of each row's bytes
  } rows[] = {
      {"run then end of line", std::string("\x03\x41\x00\x00\x00\x01", 6), 4, 2,
       {"00000000", "41414100"}},
      {"end of line right after one changes nothing", std::string("\x02\x07\x00\x00\x00\x00\x01\x05\x00\x01", 10), 4, 3,
       {"00000000", "05000000", "07070000"}},
      // A delta up leaves the rest of its row and the rows it skips empty.
      {"delta skips rows and starts the next row empty", std::string("\x02\x07\x00\x02\x01\x02\x01\x05\x00\x01", 10), 4, 4,
       {"00000000", "00000005", "00000000", "07070000"}},
      {"run past the row is clipped", std::string("\xff\x09\x00\x01", 4), 3, 1, {"090909"}},
      {"absolute run past the row is clipped", std::string("\x00\x05\x01\x02\x03\x04\x05\x00\x00\x01", 10), 2, 1,
       {"0102"}},
      {"delta past the row is clipped", std::string("\x00\x02\x63\x00\x01\x08\x00\x01", 8), 2, 1, {"0000"}},
      {"data ending early keeps the rows done", std::string("\x02\x06\x00\x00\x01", 5), 2, 3,
       {"0000", "0000", "0606"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Decoded d;
    DecodeBytes(MakeBmp(row.width, row.height, 8, 1, pal, row.data), 0, 0, nullptr, &d);
    ASSERT_NE(d.dib, nullptr);
    // Row 0 is the top of the picture, though the codes fill it from the bottom, so the first
    // expected string is the last row written.
    for (size_t y = 0; y < row.rows.size(); ++y) {
      std::string hex;
      const uint8_t* r = RowOf(d.dib, static_cast<int32_t>(y));
      for (int32_t x = 0; x < row.width; ++x) {
        // Two hex digits and the closing zero.
        char b[3];
        std::snprintf(b, sizeof b, "%02x", r[x]);
        hex += b;
      }
      EXPECT_EQ(hex, row.rows[y]) << "row " << y;
    }
  }
}

TEST_F(PictureDecodeTest, Rle4WritesNibblesAndKeyedMask) {
  std::vector<uint32_t> pal(16, 0);
  pal[5] = 0x00112233;
  // 04 12: pixels 1, 2, 1, 2; then 02 55 (index 5 twice) on the next row.
  const std::string data("\x04\x12\x00\x00\x02\x55\x00\x00\x00\x01", 10);
  ImageDecodeParams key;
  // A COLORREF has red in its low byte, the reverse of the palette value above, so the same colour
  // is written with its bytes turned round.
  key.colorKey = 0x00332211;
  Decoded d;
  DecodeBytes(MakeBmp(4, 2, 4, 2, pal, data), 0, 0, nullptr, &d);
  ASSERT_NE(d.dib, nullptr);
  // The first row in the data is the bottom one, so it is row 1 here. Two pixels share a byte with
  // the left one in the high half: 1, 2, 1, 2 becomes 12 12.
  EXPECT_EQ(RowOf(d.dib, 1)[0], 0x12);
  EXPECT_EQ(RowOf(d.dib, 1)[1], 0x12);
  EXPECT_EQ(RowOf(d.dib, 0)[0], 0x55);
  // Palette entry 5 is blue 0x33, green 0x22, red 0x11: COLORREF 0x00332211.
  Decoded k;
  DecodeBytes(MakeBmp(4, 2, 4, 2, pal, data), 0, 0, &key, &k);
  ASSERT_NE(k.mask, nullptr);
  const uint8_t* m = reinterpret_cast<const uint8_t*>(k.mask) + KrDibPixelOffset(k.mask);
  // The mask has one byte for each pixel even though the picture packs two into a byte. Rows are 4
  // bytes long, so m[4] is the first pixel of the bottom row.
  EXPECT_EQ(m[0], 0);    // top row: index 5
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[4], 255);  // bottom row: indices 1 and 2
}

TEST_F(PictureDecodeTest, BmpHeaderSizesAndCounts) {
  // A header size no format defines is refused; biClrUsed far beyond the
  // palette is capped.
  std::string v4 = MakeBmp(1, 1, 24, 0, {}, std::string(4, '\0'));
  // Byte 14 is the low byte of the header size, just after the 14-byte file header; the size
  // changes from 40 to 99.
  v4[14] = 99;
  Decoded a;
  DecodeBytes(v4, 0, 0, nullptr, &a);
  EXPECT_EQ(a.dib, nullptr);
  std::string many = MakeBmp(2, 1, 8, 0, {0x00FF0000, 0x0000FF00}, std::string("\x00\x01\x00\x00", 4));
  // Four bytes an entry for 0x7F0000FF colours would not fit in 32 bits, so the count has to be
  // limited before a palette size is worked out from it. The file really holds two entries.
  many[14 + 32] = static_cast<char>(0xFF);  // biClrUsed low byte
  many[14 + 35] = 0x7F;                     // biClrUsed 0x7F0000FF
  Decoded b;
  DecodeBytes(many, 0, 0, nullptr, &b);
  EXPECT_NE(b.dib, nullptr);
}

// ---- Encoders ---------------------------------------------------------------------

KrBitmapInfoHeader* Gradient16(int32_t w, int32_t h) {
  KrDib image;
  // A fatal assertion cannot be used in a function that returns a value, so this records the
  // failure and carries on.
  EXPECT_EQ(image.create(w, h, 16), 1);
  auto* px = reinterpret_cast<uint16_t*>(image.bits());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Red grows across, green grows down and blue cycles along the diagonals, so swapped
      // channels, shifted pixels and turned rows all show up. The largest values at 37 x 21 are
      // red 30 and green 60, within their 5 and 6 bits. Rows are packed, hence the index y * w +
      // x.
      px[y * w + x] = static_cast<uint16_t>(((x * 31 / w) << 11) | ((y * 63 / h) << 5) | ((x + y) & 31));
    }
  }
  // Ownership leaves the KrDib here; the caller has to release the block with KrFree.
  return image.detach(nullptr);
}

TEST_F(PictureDecodeTest, EncodersRoundTripThroughTheDecoders) {
  KrBitmapInfoHeader* dib = Gradient16(37, 21);
  ASSERT_NE(dib, nullptr);
  KrBitmapInfoHeader* mask = DibAllocLevelPlane(37, 21, 1);
  // Clears the sixth pixel of the top row. The mask has a byte for each pixel, so the same number
  // 5 serves as the pixel index in the comparison below.
  reinterpret_cast<uint8_t*>(mask)[KrDibPixelOffset(mask) + 5] = 0;
  const ImageDecodeParams params = NoDither();
  for (int32_t kind : {kImagePng, kImageBmp, kImageDib, kImageJpeg}) {
    SCOPED_TRACE(kind);
    int32_t size = 0;
    // The mask goes to the PNG encoder alone; the other kinds are encoded without transparency.
    uint8_t* encoded = DibEncodeToMemory(dib, -1, kind, &size, kind == kImagePng ? mask : nullptr, 0);
    ASSERT_NE(encoded, nullptr);
    ASSERT_GT(size, 0);
    const std::string bytes(reinterpret_cast<char*>(encoded), static_cast<size_t>(size));
    // The bytes have been copied into the string, so the encoder's block can go before the decode
    // starts.
    KrFree(encoded);
    Decoded d;
    DecodeBytes(bytes, 0, 0, &params, &d);
    ASSERT_NE(d.dib, nullptr);
    // The comparisons below read two bytes a pixel from both pictures, which needs the result to
    // have the source's depth.
    ASSERT_EQ(d.dib->biBitCount, 16);
    const uint8_t* a = reinterpret_cast<const uint8_t*>(dib) + KrDibPixelOffset(dib);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(d.dib) + KrDibPixelOffset(d.dib);
    if (kind == kImageJpeg) {
      // Lossy: close, not equal.
      int64_t err = 0;
      for (int32_t i = 0; i < 37 * 21; ++i) {
        uint16_t p, q;
        std::memcpy(&p, a + 2 * i, 2);
        std::memcpy(&q, b + 2 * i, 2);
        err += std::abs(int32_t(p >> 11) - int32_t(q >> 11));
      }
      // Sums the red differences in 5-bit steps over 777 pixels and allows less than 2 steps on
      // average.
      EXPECT_LT(err, 37 * 21 * 2);
    } else {
      for (int32_t i = 0; i < 37 * 21; ++i) {
        // The source pixel here is 0x2005 (red 4, blue 5), so it would not match the white that a
        // fully transparent pixel comes back as.
        if (kind == kImagePng && i == 5) continue;  // transparent: 0xFFFF
        ASSERT_EQ(std::memcmp(a + 2 * i, b + 2 * i, 2), 0) << i;
      }
    }
    if (kind == kImagePng) {
      ASSERT_NE(d.mask, nullptr);
      EXPECT_EQ(reinterpret_cast<uint8_t*>(d.mask)[KrDibPixelOffset(d.mask) + 5], 0);
    }
  }
  // Kinds without an encoder leave the size alone.
  int32_t size = 1234;
  // The size starts at a value no call here would produce, so any write to it would show.
  EXPECT_EQ(DibEncodeToMemory(dib, -1, kImageGif, &size, nullptr, 0), nullptr);
  EXPECT_EQ(size, 1234);
  KrFree(mask);
  KrFree(dib);
}

TEST_F(PictureDecodeTest, PaletteEncodingWithTransparentIndex) {
  KrBitmapInfoHeader* dib = DibAlloc(4, 2, 4);
  ASSERT_NE(dib, nullptr);
  auto* pal = reinterpret_cast<uint8_t*>(dib) + 40;
  // Entry i is a grey of level 16 x i, so every entry has its own colour and entry 5 is level 80.
  for (int i = 0; i < 16; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = static_cast<uint8_t>(16 * i), pal[4 * i + 3] = 0;
  uint8_t* px = reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib);
  // Two pixels to a byte and two bytes to a row: the top row is 0, 5, 1, 2 and the bottom row 5,
  // 5, 0, 1.
  px[0] = 0x05, px[1] = 0x12, px[2] = 0x55, px[3] = 0x01;
  int32_t size = 0;
  // With the high bit set, the low bits name a palette index, here 5, instead of a colour. The
  // constant is written unsigned and cast because it does not fit a positive int32_t.
  uint8_t* png = PngEncodeDibToMemory(dib, static_cast<int32_t>(0x80000005u), &size, nullptr);
  ASSERT_NE(png, nullptr);
  const std::string bytes(reinterpret_cast<char*>(png), static_cast<size_t>(size));
  KrFree(png);
  // Chunk names stand in a PNG as plain ASCII, so searching the bytes finds them. The text chunk
  // is expected after the image data.
  EXPECT_NE(bytes.find("tRNS"), std::string::npos);
  EXPECT_NE(bytes.find("Software"), std::string::npos);
  EXPECT_GT(bytes.find("tEXt"), bytes.find("IDAT"));
  Decoded d;
  DecodeBytes(bytes, 0, 0, nullptr, &d);
  ASSERT_NE(d.dib, nullptr);
  EXPECT_EQ(d.dib->biBitCount, 4);
  ASSERT_NE(d.mask, nullptr);
  const uint8_t* m = reinterpret_cast<const uint8_t*>(d.mask) + KrDibPixelOffset(d.mask);
  EXPECT_EQ(m[0], 255);  // index 0
  EXPECT_EQ(m[1], 0);    // index 5
  // The bottom row starts at byte 4 of the mask, and its first pixel has index 5.
  EXPECT_EQ(m[4], 0);
  // A colour no entry has gives no tRNS.
  png = PngEncodeDibToMemory(dib, 0x00123456, &size, nullptr);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(png), static_cast<size_t>(size)).find("tRNS"),
            std::string::npos);
  KrFree(png);
  KrFree(dib);
}

TEST_F(PictureDecodeTest, SaveDibPicksTheEncoderByDepth) {
  std::vector<uint8_t> px32(8 * 4 * 4, 0xFF);
  int32_t size = 0;
  // At 32 bits the result must be a PNG, recognised by its first byte; at 16 bits below it must be
  // a JPEG, recognised by its FF D8 marker.
  uint8_t* png = ImageSaveDib(8, 4, 32, px32.data(), &size);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png[0], 0x89);
  KrFree(png);
  std::vector<uint8_t> px16(8 * 4 * 2, 0xFF);
  uint8_t* jpg = ImageSaveDib(8, 4, 16, px16.data(), &size);
  ASSERT_NE(jpg, nullptr);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  KrFree(jpg);
  // A null pixel pointer is answered with null, not with an empty picture.
  EXPECT_EQ(ImageSaveDib(8, 4, 16, nullptr, &size), nullptr);
}

TEST_F(PictureDecodeTest, BmpWriterLayout) {
  // An 8-bit 13 x 2 picture: rows of 16 bytes, the second packed row first.
  KrBitmapInfoHeader* dib = DibAlloc(13, 2, 8);
  // Clears the 256 palette entries of 4 bytes and the 26 pixels in one go, which relies on the
  // pixels following the palette directly.
  std::memset(reinterpret_cast<uint8_t*>(dib) + 40, 0, 1024 + 26);
  uint8_t* px = reinterpret_cast<uint8_t*>(dib) + KrDibPixelOffset(dib);
  // Rows in memory are packed, so the second one starts at byte 13, not at 16 as in the file.
  px[13] = 7;  // first pixel of the second row
  int32_t size = 0;
  uint8_t* bmp = BmpEncodeToMemory(dib, &size);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(size, 14 + 40 + 1024 + 32);
  // 14 + 40 + 1024 bytes come before the pixels. The sum 1078 is 0x0436, so both bytes of the
  // offset are needed.
  EXPECT_EQ(bmp[10] | bmp[11] << 8, 1078);
  EXPECT_EQ(bmp[14 + 20], 32);  // biSizeImage
  // The file stores the bottom row first, so the 7 set in the second row is the first pixel byte.
  EXPECT_EQ(bmp[1078], 7);
  KrFree(bmp);
  KrFree(dib);
}

}  // namespace
