// Every mix mode and raster operation of the RGB565 pixel writer, on plain,
// alpha-plane and layer surfaces: one row per rule, the expected pixel
// written out from the blending formulas (not through the writer).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/raster/KrPixelWriter565.h"

namespace {

using W = KrPixelWriter565;

// Drops the low bits of each channel: (200, 100, 50) becomes 0xC800 | 0x320 | 6 = 0xCB26, the
// value of S. Blue is shifted but not masked, so arguments must stay within 0 to 255.
uint16_t Pack(int r, int g, int b) {
  return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}
// Blend of p toward (r, g, b) at weight a / 256.
uint16_t Toward(uint16_t p, int r, int g, int b, int a) {
  // Channels are widened with zero low bits, not by repeating the high ones, so full blue 0x1F
  // reads as 0xF8. P = 0x8410 opens to 128 in each channel.
  const int R8 = (p >> 8) & 0xF8, G8 = (p >> 3) & 0xFC, B8 = (p << 3) & 0xFF;
  // The sums carry 8 fraction bits. For the constant B, red is 128 * 256 + 127 * 72 = 41912, whose
  // top five bits are 0xA000; green and blue add 0x380 and 11, so B is 0xA38B.
  const int R = (R8 << 8) + a * (r - R8), G = (G8 << 8) + a * (g - G8),
            B = (B8 << 8) + a * (b - B8);
  return static_cast<uint16_t>((R & 0xF800) | ((G >> 5) & 0x7E0) | (B >> 11));
}
// Blends toward a stored pixel, which has already lost its low bits: S reads back with blue 48,
// not 50. The layer rows use it to put the layer colour over the background.
uint16_t Toward565(uint16_t p, uint16_t q, int a) {
  return Toward(p, (q >> 8) & 0xF8, (q >> 3) & 0xFC, (q << 3) & 0xFF, a);
}
// Straight-alpha over: the pixel value and the new alpha.
uint16_t OverP(uint16_t p, int A, int r, int g, int b, int a) {
  // 128 over 100 gives (25600 + 128 * 155) >> 8 = 177. The channels below are divided by this
  // value, so the zero case has to return first.
  const int outA = ((A << 8) + a * (255 - A)) >> 8;
  if (outA == 0) return 0;
  auto ch = [&](int c8, int c, int maxValue) {
    // Adds the colours weighted by their alphas, then divides by the new alpha to get a straight
    // colour back. For P at alpha 100 under kHalf, red is (128 * 100 + 128 * (200 - 50)) / 177 =
    // 180; with green 108 and blue 72 the pixel is 0xB369.
    const int v = (c8 * A + a * (c - (c8 * A) / 255)) / outA;
    // The truncated divisor can push the quotient past 255: with both alphas 1, 248 under 255
    // gives (248 + 255) / 1 = 503. The cap keeps such a value from losing its high bits in Pack.
    return v >= 255 ? maxValue : v;
  };
  return Pack(ch((p >> 8) & 0xF8, r, 0xF8), ch((p >> 3) & 0xFC, g, 0xFC),
              ch((p << 3) & 0xFF, b, 0xFF));
}
// Repeats the outA formula of OverP; the two must change together, or a row's expected colour and
// alpha would contradict each other. An old alpha of 255 stays 255.
uint8_t OverA(int A, int a) { return static_cast<uint8_t>(((A << 8) + a * (255 - A)) >> 8); }
// Compares packed pixels as whole numbers, so red decides before green and blue: 0x7FFF wins over
// 0x8000 although its green and blue are brighter.
uint16_t Min(uint16_t a, uint16_t b) { return a < b ? a : b; }

// Decides which planes the test hangs on the view; the drawing calls stay the same.
enum Kind { kPlain, kAlpha, kLayer };
// Which writer entries a row is run through.
enum Forms : uint8_t { kRun = 1, kSolid = 2, kColors = 4, kAll = 7 };

constexpr uint16_t P = 0x8410;  // the target pixel of most rows
// Marks an unpainted pixel when its alpha is 0; the same bits with alpha 100 or 200 are paint and
// get blended over.
constexpr uint16_t E = W::EMPTY_PIXEL;
const uint16_t S = Pack(200, 100, 50);
const agg::rgba8 kColour(200, 100, 50, 255);
const agg::rgba8 kHalf(200, 100, 50, 128);
const agg::rgba8 kBlack(0, 0, 0, 255);
// The mask-mode rows and the full-weight kPatAndDest rows read red as a mask value, where 255
// leaves pixel and alpha untouched.
const agg::rgba8 kRedMask(255, 10, 10, 255);
const agg::rgba8 kRedMaskHalf(255, 10, 10, 128);
// Cover 127 of an opaque colour: a = 255 x 128 >> 8 = 127.
const uint16_t B = Toward(P, 200, 100, 50, 127);
// Red sits in the low byte, so Apply reads 10, 20, 30 from the bottom up; the top bits mark the
// code as a solid fill.
constexpr uint32_t kSolid10 = 0x10000000 | 30 << 16 | 20 << 8 | 10;  // solid fill (10, 20, 30)

// One drawing rule: start state, modes, colour and expected state. Plain rows that pair mix 11
// with an operation other than SRCCOPY show that the operation decides, since mix 11 under SRCCOPY
// draws nothing.
struct Case {
  const char* name;
  Kind kind;
  uint8_t mix;
  // The bits 0x20000000 and 0x40000000 choose the source of the alpha. With the first it is the
  // colour's red, so 77 stays 77 at cover 10; with the second it is the colour's alpha unscaled by
  // cover, so 128 stays 128 at cover 10.
  uint32_t rop;  // as the painter stores it: 0x10000000 codes carry their colour
  uint16_t p;    // pixel (plain, alpha) or layer colour (layer)
  // Unused by plain rows. On an alpha plane 0 means empty whatever the colour: SRCINVERT on P with
  // alpha 0 gives S ^ E, not S ^ P.
  uint8_t A;     // alpha byte (alpha) or layer alpha (layer)
  agg::rgba8 c;
  uint8_t cover;
  uint8_t forms;
  // The NOT operations are logical, not bitwise: the inverse of 0 is 1 and that of a non-zero
  // pixel is 0. So NOTSRCCOPY of black gives 1, MERGEPAINT of black gives P | 1, and DSTINVERT of
  // P gives 0.
  uint16_t expectP;  // pixel (plain, alpha) or layer colour (layer)
  // Not compared for plain rows. A PATINVERT that lands on the key colour clears the alpha to 0: E
  // ^ S drawn with S gives E.
  uint8_t expectA;
};

constexpr uint16_t G = 0x001F;  // background under the layer

// clang-format off
const Case kCases[] = {
  // Plain surface, copy path: mix modes.
  {"copy opaque",            kPlain, 13, W::kSrcCopy, P, 0, kColour, 255, kAll, S, 0},
  {"copy partial",           kPlain, 13, W::kSrcCopy, P, 0, kColour, 127, kAll, B, 0},
  {"unknown mix is copy",    kPlain, 5,  W::kSrcCopy, P, 0, kColour, 255, kAll, S, 0},
  {"xor opaque",             kPlain, 7,  W::kSrcCopy, P, 0, kColour, 255, kAll, uint16_t(P ^ S), 0},
  {"xor partial",            kPlain, 7,  W::kSrcCopy, P, 0, kColour, 127, kAll, uint16_t(P ^ B), 0},
  {"mask opaque",            kPlain, 9,  W::kSrcCopy, P, 0, kColour, 255, kAll, S, 0},
  {"mask partial",           kPlain, 9,  W::kSrcCopy, P, 0, kColour, 127, kAll, B, 0},
  {"mask red 255 opaque",    kPlain, 9,  W::kSrcCopy, P, 0, kRedMask, 255, kAll, P, 0},
  {"mask red 255 partial",   kPlain, 9,  W::kSrcCopy, P, 0, kRedMask, 127, kAll, P, 0},
  {"nop",                    kPlain, 11, W::kSrcCopy, P, 0, kColour, 255, kAll, P, 0},
  {"darker opaque",          kPlain, 17, W::kSrcCopy, P, 0, kColour, 255, kAll, Min(P, S), 0},
  {"darker keeps 0x7FFF",    kPlain, 17, W::kSrcCopy, 0x7FFF, 0, agg::rgba8(128, 0, 0, 255), 255, kAll, 0x7FFF, 0},
  {"darker partial",         kPlain, 17, W::kSrcCopy, P, 0, kColour, 127, kAll, Min(P, B), 0},
  {"alpha 1 cover 1",        kPlain, 13, W::kSrcCopy, P, 0, agg::rgba8(200, 100, 50, 1), 1, kAll, P, 0},
  // Plain surface, raster-operation path (mix mode ignored: 11 set throughout).
  {"srcinvert",              kPlain, 11, W::kSrcInvert, P, 0, kColour, 255, kAll, uint16_t(P ^ S), 0},
  {"srcinvert partial",      kPlain, 11, W::kSrcInvert, P, 0, kColour, 127, kAll, uint16_t(P ^ B), 0},
  {"patinvert",              kPlain, 11, W::kPatInvert, P, 0, kColour, 255, kAll, uint16_t(P ^ S), 0},
  {"srcpaint",               kPlain, 11, W::kSrcPaint, P, 0, kColour, 255, kAll, uint16_t(P | S), 0},
  {"srcpaint partial",       kPlain, 11, W::kSrcPaint, P, 0, kColour, 127, kAll, uint16_t(P | B), 0},
  {"srcand",                 kPlain, 11, W::kSrcAnd, P, 0, kColour, 255, kAll, uint16_t(P & S), 0},
  {"srcand partial",         kPlain, 11, W::kSrcAnd, P, 0, kColour, 127, kAll, uint16_t(P & B), 0},
  {"pat and dest",           kPlain, 11, W::kPatAndDest, P, 0, kColour, 255, kAll, S, 0},
  {"pat and dest red 255",   kPlain, 11, W::kPatAndDest, P, 0, kRedMask, 255, kAll, P, 0},
  {"pat and dest partial",   kPlain, 11, W::kPatAndDest, P, 0, kColour, 127, kAll, uint16_t(P & B), 0},
  {"mergepaint black",       kPlain, 11, W::kMergePaint, P, 0, kBlack, 255, kAll, uint16_t(P | 1), 0},
  {"mergepaint colour",      kPlain, 11, W::kMergePaint, P, 0, kColour, 255, kAll, P, 0},
  {"notsrccopy black",       kPlain, 11, W::kNotSrcCopy, P, 0, kBlack, 255, kAll, 1, 0},
  {"notsrccopy colour",      kPlain, 11, W::kNotSrcCopy, P, 0, kColour, 255, kAll, 0, 0},
  {"notsrcerase 0 black",    kPlain, 11, W::kNotSrcErase, 0, 0, kBlack, 255, kAll, 1, 0},
  {"notsrcerase P black",    kPlain, 11, W::kNotSrcErase, P, 0, kBlack, 255, kAll, 0, 0},
  {"srcerase painted",       kPlain, 11, W::kSrcErase, P, 0, kColour, 255, kAll, 0, 0},
  {"srcerase 0 odd",         kPlain, 11, W::kSrcErase, 0, 0, agg::rgba8(0, 0, 8, 255), 255, kAll, 1, 0},
  {"srcerase 0 odd partial", kPlain, 11, W::kSrcErase, 0, 0, agg::rgba8(0, 0, 255, 255), 127,
   kAll, uint16_t((Toward(0, 0, 0, 255, 127) & 1) ? 1 : 0), 0},
  {"dstinvert 0",            kPlain, 11, W::kDstInvert, 0, 0, kColour, 255, kAll, 1, 0},
  {"dstinvert 1",            kPlain, 11, W::kDstInvert, 1, 0, kColour, 255, kAll, 0, 0},
  {"dstinvert P",            kPlain, 11, W::kDstInvert, P, 0, kColour, 255, kAll, 0, 0},
  {"blackness",              kPlain, 11, W::kBlackness, P, 0, kColour, 255, kAll, 0, 0},
  {"blackness partial",      kPlain, 11, W::kBlackness, P, 0, kColour, 127, kAll, Toward(P, 0, 0, 0, 127), 0},
  {"whiteness",              kPlain, 11, W::kWhiteness, P, 0, kColour, 255, kAll, 0xFFFF, 0},
  {"whiteness partial",      kPlain, 11, W::kWhiteness, P, 0, kColour, 127, kAll, Toward(P, 255, 255, 255, 127), 0},
  {"solid fill",             kPlain, 11, kSolid10, P, 0, kColour, 255, kAll, Pack(10, 20, 30), 0},
  {"darker rop",             kPlain, 11, W::kDarker, P, 0, kColour, 255, kAll, Min(P, S), 0},
  {"darker rop partial",     kPlain, 11, W::kDarker, P, 0, kColour, 127, kAll, Min(P, B), 0},
  {"patcopy",                kPlain, 11, W::kPatCopy, P, 0, kColour, 255, kAll, S, 0},
  {"patcopy partial",        kPlain, 11, W::kPatCopy, P, 0, kColour, 127, kAll, B, 0},
  {"patpaint",               kPlain, 11, W::kPatPaint, P, 0, kColour, 255, kAll, S, 0},
  {"mergecopy",              kPlain, 11, W::kMergeCopy, P, 0, kColour, 255, kAll, S, 0},
  {"unlisted rop copies",    kPlain, 11, 0x00E20746, P, 0, kColour, 255, kAll, S, 0},

  // Alpha-plane surface, copy path.
  {"a: painted opaque",      kAlpha, 13, W::kSrcCopy, P, 100, kColour, 255, kAll, S, 255},
  {"a: painted half",        kAlpha, 13, W::kSrcCopy, P, 100, kHalf, 255, kAll, OverP(P, 100, 200, 100, 50, 128), OverA(100, 128)},
  {"a: empty half",          kAlpha, 13, W::kSrcCopy, E, 0, kHalf, 255, kAll, S, 128},
  // What is painted is told by the alpha alone: the key colour with alpha is paint.
  {"a: key colour painted",  kAlpha, 13, W::kSrcCopy, E, 200, kHalf, 255, kAll, OverP(E, 200, 200, 100, 50, 128), OverA(200, 128)},
  {"a: 128 over 128",        kAlpha, 13, W::kSrcCopy, S, 128, kHalf, 255, kAll, OverP(S, 128, 200, 100, 50, 128), 191},
  {"a: darker painted",      kAlpha, 17, W::kSrcCopy, P, 100, kColour, 255, kAll, Min(P, S), 255},
  {"a: darker painted half", kAlpha, 17, W::kSrcCopy, P, 100, kHalf, 255, kAll, Min(P, S), 128},
  {"a: darker empty",        kAlpha, 17, W::kSrcCopy, E, 0, kColour, 255, kAll, S, 255},
  {"a: mask painted",        kAlpha, 9,  W::kSrcCopy, P, 100, kColour, 255, kSolid | kColors, S, 100},
  {"a: mask painted run",    kAlpha, 9,  W::kSrcCopy, P, 100, kColour, 255, kRun, S, 255},
  {"a: mask painted half",   kAlpha, 9,  W::kSrcCopy, P, 100, kHalf, 255, kSolid | kColors, S, 100},
  {"a: mask painted half run", kAlpha, 9, W::kSrcCopy, P, 100, kHalf, 255, kRun, OverP(P, 100, 200, 100, 50, 128), OverA(100, 128)},
  {"a: mask empty",          kAlpha, 9,  W::kSrcCopy, E, 0, agg::rgba8(100, 10, 10, 255), 255, kSolid | kColors, Pack(100, 10, 10), 155},
  {"a: mask empty run",      kAlpha, 9,  W::kSrcCopy, E, 0, agg::rgba8(100, 10, 10, 255), 255, kRun, Pack(100, 10, 10), 255},
  {"a: mask red 255",        kAlpha, 9,  W::kSrcCopy, E, 0, kRedMask, 255, kAll, E, 0},
  {"a: mask red 255 painted",kAlpha, 9,  W::kSrcCopy, P, 100, kRedMask, 255, kAll, P, 100},
  {"a: xor opaque paints",   kAlpha, 7,  W::kSrcCopy, P, 100, kColour, 255, kAll, S, 255},
  {"a: nop",                 kAlpha, 11, W::kSrcCopy, P, 100, kColour, 255, kAll, P, 100},

  // Alpha-plane surface, raster-operation path.
  {"ar: empty srcinvert",    kAlpha, 13, W::kSrcInvert, E, 0, kHalf, 255, kAll, uint16_t(S ^ E), 128},
  {"ar: empty patinvert key",kAlpha, 13, W::kPatInvert, E, 0, kBlack, 255, kAll, E, 0},
  {"ar: empty srcpaint",     kAlpha, 13, W::kSrcPaint, E, 0, kColour, 255, kAll, uint16_t(S | E), 255},
  {"ar: empty srcand",       kAlpha, 13, W::kSrcAnd, E, 0, kColour, 255, kAll, uint16_t(S & E), 255},
  {"ar: empty mergepaint",   kAlpha, 13, W::kMergePaint, E, 0, kBlack, 255, kAll, uint16_t(E | 1), 255},
  {"ar: empty notsrccopy",   kAlpha, 13, W::kNotSrcCopy, E, 0, kBlack, 255, kAll, 1, 255},
  {"ar: empty notsrcerase",  kAlpha, 13, W::kNotSrcErase, E, 0, kBlack, 255, kAll, 0, 255},
  {"ar: empty dstinvert",    kAlpha, 13, W::kDstInvert, E, 0, kColour, 255, kAll, 0, 255},
  {"ar: empty srcerase",     kAlpha, 13, W::kSrcErase, E, 0, kColour, 255, kAll, 0, 255},
  {"ar: empty blackness",    kAlpha, 13, W::kBlackness, E, 0, kHalf, 255, kAll, 0, 128},
  {"ar: empty solid fill",   kAlpha, 13, kSolid10, E, 0, kColour, 255, kAll, Pack(10, 20, 30), 255},
  {"ar: empty pat and dest", kAlpha, 13, W::kPatAndDest, E, 0, agg::rgba8(100, 10, 10, 255), 255, kAll, Pack(100, 10, 10), 155},
  {"ar: empty pat and red",  kAlpha, 13, W::kPatAndDest, E, 0, kRedMask, 255, kAll, E, 0},
  {"ar: empty darker",       kAlpha, 13, W::kDarker, E, 0, kHalf, 255, kAll, S, 128},
  {"ar: empty patcopy",      kAlpha, 13, W::kPatCopy, E, 0, kHalf, 255, kAll, S, 128},
  {"ar: painted srcinvert",  kAlpha, 13, W::kSrcInvert, P, 100, kHalf, 255, kAll, uint16_t(P ^ S), 100},
  {"ar: zero alpha is empty",kAlpha, 13, W::kSrcInvert, P, 0, kHalf, 255, kAll, uint16_t(S ^ E), 128},
  {"ar: patinvert to key",   kAlpha, 13, W::kPatInvert, uint16_t(E ^ S), 100, kColour, 255, kAll, E, 0},
  {"ar: painted srcand",     kAlpha, 13, W::kSrcAnd, P, 100, kColour, 255, kAll, uint16_t(P & S), 100},
  {"ar: painted dstinvert",  kAlpha, 13, W::kDstInvert, 1, 100, kColour, 255, kAll, 0, 100},
  {"ar: painted whiteness",  kAlpha, 13, W::kWhiteness, P, 100, kHalf, 255, kSolid | kColors, 0xFFFF, 255},
  {"ar: whiteness run",      kAlpha, 13, W::kWhiteness, P, 100, kHalf, 255, kRun, 0xFFFF, 128},
  {"ar: painted darker",     kAlpha, 13, W::kDarker, P, 100, kHalf, 255, kSolid | kColors, S, 100},
  {"ar: darker run opaque",  kAlpha, 13, W::kDarker, P, 100, kColour, 255, kRun, Min(P, S), 255},
  {"ar: darker run half",    kAlpha, 13, W::kDarker, P, 100, kHalf, 255, kRun, Min(P, S), 128},
  {"ar: painted patcopy",    kAlpha, 13, W::kPatCopy, P, 100, kHalf, 255, kAll, S, 128},
  {"ar: unlisted rop",       kAlpha, 13, 0x00E20746, P, 100, kHalf, 255, kAll, S, 128},
  {"ar: replace mode",       kAlpha, 13, 0x40000000 | W::kSrcInvert, P, 100, kHalf, 255, kAll, uint16_t(P ^ S), 128},
  {"ar: alpha from red",     kAlpha, 13, 0x20000000 | W::kSrcInvert, E, 0, agg::rgba8(77, 0, 0, 255), 10, kAll, uint16_t(Pack(77, 0, 0) ^ E), 77},
  {"ar: alpha from red c0",  kAlpha, 13, 0x20000000 | W::kSrcInvert, E, 0, agg::rgba8(77, 0, 0, 255), 0, kSolid | kColors, E, 0},
  {"ar: unscaled alpha",     kAlpha, 13, 0x40000000 | W::kSrcInvert, E, 0, kHalf, 10, kAll, uint16_t(S ^ E), 128},

  // Layer planes (background G = 0x001F); p and A are the layer colour and alpha.
  {"l: empty opaque",        kLayer, 13, W::kSrcCopy, E, 0, kColour, 255, kAll, S, 255},
  {"l: empty half",          kLayer, 13, W::kSrcCopy, E, 0, kHalf, 255, kAll, S, 128},
  {"l: painted opaque",      kLayer, 13, W::kSrcCopy, P, 100, kColour, 255, kAll, S, 255},
  {"l: painted half",        kLayer, 13, W::kSrcCopy, P, 100, kHalf, 255, kAll, OverP(P, 100, 200, 100, 50, 128), OverA(100, 128)},
  {"l: key colour painted",  kLayer, 13, W::kSrcCopy, E, 100, kHalf, 255, kAll, OverP(E, 100, 200, 100, 50, 128), OverA(100, 128)},
  {"l: darker opaque",       kLayer, 17, W::kSrcCopy, P, 100, kColour, 255, kAll, Min(P, S), 255},
  {"l: darker half",         kLayer, 17, W::kSrcCopy, P, 100, kHalf, 255, kAll, Min(P, S), 128},
  {"l: darker half full C",  kLayer, 17, W::kSrcCopy, P, 255, kHalf, 255, kAll, OverP(P, 255, 200, 100, 50, 128), 255},
  {"l: nop",                 kLayer, 11, W::kSrcCopy, P, 100, kColour, 255, kAll, P, 100},
  {"l: rop draws as copy",   kLayer, 11, W::kSrcInvert, P, 100, kColour, 255, kAll, S, 255},
  {"l: darker rop",          kLayer, 11, W::kDarker, P, 100, kHalf, 255, kAll, Min(P, S), 128},
};
// clang-format on

void Apply(W& w, const Case& c) {
  w.setMixMode(c.mix);
  // A solid-fill code carries a colour in its low bytes, so it goes to setSolidFill, red first,
  // instead of being passed on as an operation.
  if (c.rop & W::kSolidFill) {
    w.setSolidFill(c.rop & 0xFF, (c.rop >> 8) & 0xFF, (c.rop >> 16) & 0xFF);
  } else {
    w.setRasterOp(c.rop);
  }
}

TEST(KrRasterModesTest, EveryModeAndOperationByTheFormula) {
  for (const Case& c : kCases) {
    for (uint8_t form : {kRun, kSolid, kColors}) {
      if (!(c.forms & form)) continue;
      constexpr int kLen = 3;
      // Planes and writer are made anew for each form, so no pixel or mode carries over from the
      // previous form or row.
      std::vector<uint16_t> pixels(kLen, c.p), background(kLen, G), layer(kLen, c.p);
      std::vector<uint8_t> alpha(kLen, c.A), layerAlpha(kLen, c.A);
      KrImageView view;
      view.init(reinterpret_cast<uint8_t*>(pixels.data()), kLen, 1, kLen * 2, 16);
      KrLayerPlanes planes{background.data(), layer.data(), layerAlpha.data()};
      if (c.kind == kAlpha) {
        view.alphaPlane = alpha.data();
        view.alphaStride = kLen;
      }
      // Without this pointer the planes made above take no part, and the row draws on the surface
      // alone.
      if (c.kind == kLayer) view.layerPlanes = &planes;
      W w(&view);
      Apply(w, c);
      const uint8_t covers[kLen] = {c.cover, c.cover, c.cover};
      const agg::rgba8 colours[kLen] = {c.c, c.c, c.c};
      if (form == kRun) w.blendHLine(0, 0, kLen, c.c, c.cover);
      if (form == kSolid) w.blendSolidHSpan(0, 0, kLen, c.c, covers);
      // With null covers the single cover applies to the whole span, which makes the three forms
      // comparable.
      if (form == kColors) w.blendColorHSpan(0, 0, kLen, colours, nullptr, c.cover);
      // Three equal inputs must give three equal pixels, which catches a run whose first or last
      // pixel is handled differently.
      for (int i = 0; i < kLen; ++i) {
        SCOPED_TRACE(testing::Message() << c.name << " form " << int(form) << " pixel " << i);
        if (c.kind == kLayer) {
          EXPECT_EQ(layer[i], c.expectP);
          EXPECT_EQ(layerAlpha[i], c.expectA);
          // Only an opaque draw shows the layer colour exactly; any other
          // is composited over the background at the layer's alpha.
          const bool opaque = ((c.c.a * (c.cover + 1)) >> 8) == 255;
          // Half-weight S on an empty layer shows Toward565(G, S, 128) = 0x6192, while the layer
          // itself keeps S and alpha 128. Mix 11 leaves the surface alone under SRCCOPY; the layer
          // rows that pair it with another operation still draw.
          const uint16_t shown = opaque ? c.expectP : Toward565(G, c.expectP, c.expectA);
          // An untouched layer pixel keeps the surface as it was.
          EXPECT_EQ(pixels[i], c.mix == 11 && c.rop == W::kSrcCopy ? c.p : shown);
          // The background is input to the composite, so a draw must not write to it.
          EXPECT_EQ(background[i], G);
        } else {
          EXPECT_EQ(pixels[i], c.expectP);
          if (c.kind == kAlpha) {
            EXPECT_EQ(alpha[i], c.expectA);
          }
        }
      }
    }
  }
}

TEST(KrRasterModesTest, SetRasterOpModesAndFillColours) {
  KrImageView view;
  uint16_t px = 0;
  view.init(reinterpret_cast<uint8_t*>(&px), 1, 1, 2, 16);
  W w(&view);
  // 0x20000000 selects mode 1 and is removed, which leaves plain SRCINVERT.
  w.setRasterOp(0x20660046);
  EXPECT_EQ(w.alphaMode(), 1);
  EXPECT_EQ(w.rasterOp(), W::kSrcInvert);
  w.setRasterOp(0x40CC0020);
  EXPECT_EQ(w.alphaMode(), 2);
  EXPECT_EQ(w.rasterOp(), W::kSrcCopy);
  w.setRasterOp(0x60660046);  // both bits: mode 1 wins, only its bit is removed
  EXPECT_EQ(w.alphaMode(), 1);
  EXPECT_EQ(w.rasterOp(), 0x40660046u);
  // A code without mode bits puts the mode back to 0 instead of keeping the earlier one.
  w.setRasterOp(W::kWhiteness);
  EXPECT_EQ(w.alphaMode(), 0);
  // WHITENESS ignores the colour passed in.
  w.blendHLine(0, 0, 1, agg::rgba8(1, 2, 3, 255), 255);
  EXPECT_EQ(px, 0xFFFF);
  // A solid-fill code keeps its own colour after BLACKNESS set the fill to black.
  w.setRasterOp(W::kBlackness);
  w.setSolidFill(248, 0, 0);
  w.blendHLine(0, 0, 1, agg::rgba8(1, 2, 3, 255), 255);
  EXPECT_EQ(px, 0xF800);
}

TEST(KrRasterModesTest, XorTwiceRestoresOnEveryForm) {
  // Covers all bits clear, all bits set and the key colour, which has no special meaning on a
  // surface without an alpha plane.
  std::vector<uint16_t> pixels = {0x1234, 0xFFFF, 0x0000, W::EMPTY_PIXEL};
  const std::vector<uint16_t> before = pixels;
  KrImageView view;
  view.init(reinterpret_cast<uint8_t*>(pixels.data()), 4, 1, 8, 16);
  W w(&view);
  for (uint32_t rop : {W::kSrcCopy, W::kSrcInvert, W::kPatInvert}) {
    // The xor comes from the mix mode under SRCCOPY, or else from the operation itself. The mix
    // mode goes back to copy for the latter, so those passes do not depend on what the first one
    // left set.
    w.setMixMode(rop == W::kSrcCopy ? W::kMixXor : W::kMixCopy);
    w.setRasterOp(rop);
    const agg::rgba8 c(0x40, 0x80, 0xC0, 255);
    const uint8_t covers[4] = {255, 255, 255, 255};
    w.blendSolidHSpan(0, 0, 4, c, covers);
    // Undoes the span with a run, so both have to xor the same value, 0x4418: 0x1234 becomes
    // 0x562C and then 0x1234 again.
    w.blendHLine(0, 0, 4, c, 255);
    EXPECT_EQ(pixels, before) << rop;
  }
}

TEST(KrRasterModesTest, LayerRunCopiesIntoTheLayerPlane) {
  std::vector<uint16_t> pixels(8, 0), background(8, G), layer(8, E);
  std::vector<uint8_t> layerAlpha(8, 0);
  KrImageView view;
  view.init(reinterpret_cast<uint8_t*>(pixels.data()), 8, 1, 16, 16);
  KrLayerPlanes planes{background.data(), layer.data(), layerAlpha.data()};
  view.layerPlanes = &planes;
  W w(&view);
  // Start 2 and length 4 touch columns 2 to 5.
  w.blendHLine(2, 0, 4, kColour, 255);
  for (int x = 0; x < 8; ++x) {
    const bool in = x >= 2 && x < 6;
    // Outside the run the surface keeps its 0; the background is not composited into pixels the
    // run did not cover.
    EXPECT_EQ(pixels[x], in ? S : 0) << x;
    EXPECT_EQ(layer[x], in ? S : E) << x;
    EXPECT_EQ(layerAlpha[x], in ? 255 : 0) << x;
    EXPECT_EQ(background[x], G) << x;
  }
}

}  // namespace
