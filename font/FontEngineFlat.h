// The flat functions over the engine context's font-engine handle, for the
// sheet painter, the sheet frame and the font context. Each does nothing, or
// answers 0, when the handle (or its engine) is missing. Characters are
// passed as two bytes, low then high.
#pragma once

#include <cstdint>

// Forward declarations are enough, as these types appear below only as pointers.
class KrPainter;
class KrString;
struct FontEngineHandle;
struct FontGlyphOutline;

void FontEngineSelectFaceName(FontEngineHandle* h, const uint16_t* name, int32_t length);
void FontEngineSelectFace(FontEngineHandle* h, const KrString* name);
void FontEngineSetFont(FontEngineHandle* h, int32_t size, int32_t bold, int32_t italic, uint8_t r,
                       uint8_t g, uint8_t b, int32_t unit);
void FontEngineSetSize(FontEngineHandle* h, int32_t size, int32_t unit);
void FontEngineSetDeviceScale(FontEngineHandle* h, int32_t mode, int32_t zoom, int32_t dpiX,
                              int32_t dpiY);
// 100 means unscaled. The full-width advance also takes zero or less as 100; a pixel width of 20
// at 50 percent gives 10.
void FontEngineSetScale(FontEngineHandle* h, int32_t percent);
void FontEngineSetColor(FontEngineHandle* h, uint8_t r, uint8_t g, uint8_t b);
void FontEngineSetSecondColor(FontEngineHandle* h, uint8_t r, uint8_t g, uint8_t b);
void FontEngineSetBold(FontEngineHandle* h, int32_t flag);
void FontEngineSetItalic(FontEngineHandle* h, int32_t flag);
void FontEngineSetRotation(FontEngineHandle* h, int32_t angle);
// Drawing takes a stored colour of -1 as no shadow.
void FontEngineSetShadowColor(FontEngineHandle* h, int32_t color);
// Drawing reads 0 as no offset, 1 right, 2 left, 3 down, 4 up, 5 right and up, 6 left and up, 8
// left and down, and other values as right and down.
void FontEngineSetShadowDirection(FontEngineHandle* h, int32_t direction);
void FontEngineSetRenderFlag(FontEngineHandle* h, int32_t value);
// If emboss and engrave are both on, emboss decides the offset of the second pass.
void FontEngineSetEmboss(FontEngineHandle* h, int32_t value);
void FontEngineSetEngrave(FontEngineHandle* h, int32_t value);
// With mode 0 and a text colour other than 0 the second pass of emboss or engrave uses the text
// colour, otherwise white.
void FontEngineSetEffectMode(FontEngineHandle* h, int32_t value);
// Takes effect only in rotated text, and only when x and y are both nonzero.
void FontEngineSetRotationOrigin(FontEngineHandle* h, int32_t x, int32_t y);
void FontEngineSetVerticalMode(FontEngineHandle* h, int32_t a, int32_t b);
void FontEngineSetLayoutHint(FontEngineHandle* h, int32_t value);
void FontEngineSetHint(FontEngineHandle* h, int32_t value);  // ignored
void FontEngineGetTextColor(FontEngineHandle* h, uint8_t* r, uint8_t* g, uint8_t* b);
int32_t FontEngineGetCellHeight(FontEngineHandle* h);
int32_t FontEngineGetAscent(FontEngineHandle* h);
int32_t FontEngineGetDescent(FontEngineHandle* h);
int32_t FontEngineCharWidth(FontEngineHandle* h, uint8_t low, uint8_t high);
int32_t FontEngineTextWidth(FontEngineHandle* h, const KrString* text, int32_t count);
int32_t FontEngineCharAdvance(FontEngineHandle* h, uint8_t low, uint8_t high);
// On success the box holds left, top, right and bottom of the upright glyph; a left of 1 and a
// width of 8 put the right edge at 9 before unit conversion.
int32_t FontEngineGlyphBox(FontEngineHandle* h, int32_t box[4], uint8_t low, uint8_t high);
// Takes a whole code point. The results are in rounded pixels, with descent normally positive: a
// descender of -130 in 1/64 pixel gives 2. On false the outputs are not written.
bool FontEngineFaceLine(FontEngineHandle* h, uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline);
// advances is indexed by string unit, not by character, and a 0 entry falls back to the engine's
// own width.
int32_t FontEngineDrawString(FontEngineHandle* h, KrPainter* target, int32_t x, int32_t y,
                             const KrString* text, int32_t count, const int16_t* advances);
int32_t FontEngineShadowOffset(FontEngineHandle* h, int32_t* x, int32_t* y);
int32_t FontEngineOutlineWidth(FontEngineHandle* h, uint8_t low, uint8_t high);
int32_t FontEngineGlyphOutline(FontEngineHandle* h, FontGlyphOutline* record, uint8_t low,
                               uint8_t high);
int32_t FontEngineGetThaiFaceKind(FontEngineHandle* h);
int32_t FontEngineGetArabicFaceKind(FontEngineHandle* h);
const void* FontEngineGetFontData(FontEngineHandle* h, int32_t kind, int32_t index,
                                  int32_t* outSize, int32_t style, int32_t* outStyle);
void* FontEngineGetFaceTable(FontEngineHandle* h);
const char* FontEngineGetFaceFilePath(FontEngineHandle* h, uint8_t low, uint8_t high);
int32_t FontEngineGetUsedFontCount(FontEngineHandle* h);
int32_t FontEngineGetUsedFontNames(FontEngineHandle* h, char** names);
int32_t FontEngineGetZero(FontEngineHandle* h);
