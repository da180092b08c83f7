/*
 * Forwards plain function calls to the FontEngine behind a handle, so callers need neither the
 * class nor a null check of their own. The engine pointer is read from the handle again on each
 * forwarded call and nothing is kept here between calls. Style setters change state that lives in
 * the engine, and the later measuring and drawing calls read it, so face, size and style have to
 * be set before a text is measured or drawn. The selection functions bound and trim a face name
 * first, and the text width is summed here character by character.
 */
#include "font/FontEngineFlat.h"

#include "common/text/KrString.h"
#include "common/text/KrSurrogates.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"

namespace {
// Folds a null handle and a handle without an engine into one null result, so callers test a
// single pointer.
FontEngine* E(FontEngineHandle* h) { return h != nullptr ? h->engine : nullptr; }
// Low byte first: low 0x00 with high 0xAC gives 0xAC00. Two bytes reach no further than 0xFFFF, so
// a character outside the BMP cannot be passed this way.
uint32_t Char(uint8_t low, uint8_t high) { return low | (static_cast<uint32_t>(high) << 8); }
}  // namespace

// A null name is a request of its own, handed on as a null name of length 0, and is not the same
// as no call.
void FontEngineSelectFaceName(FontEngineHandle* h, const uint16_t* name, int32_t length) {
  FontEngine* e = E(h);
  if (e == nullptr) return;
  if (name == nullptr) {
    e->SetFaceName(nullptr, 0);
    return;
  }
  // A longer name is refused whole, not cut, and the face selected before stays in force.
  if (length > 32) return;
  int32_t n = 0;
  while (n < length && name[n] != 0) ++n;
  // The name ends at the first zero unit or at length, whichever comes first: the units A, B, 0, C
  // with length 4 give n = 2. The buffer therefore needs no terminator if length is right.
  e->SetFaceName(name, n);
}

// Here a null or empty name leaves the current face alone, whereas FontEngineSelectFaceName passes
// a null name on to the engine.
void FontEngineSelectFace(FontEngineHandle* h, const KrString* name) {
  FontEngine* e = E(h);
  if (e == nullptr || name == nullptr) return;
  const int32_t length = name->length();
  if (length < 1 || length > 32 || name->unicode() == nullptr) return;
  // Room for the 32 units the check above allows plus the closing zero. The copy is needed because
  // the string holds KrChar records, not a plain array of uint16_t.
  uint16_t units[33];
  for (int32_t i = 0; i < length; ++i) units[i] = name->unicode()[i].ucs;
  units[length] = 0;
  int32_t n = 0;
  while (n < length && units[n] != 0) ++n;
  e->SetFaceName(units, n);
}

void FontEngineSetFont(FontEngineHandle* h, int32_t size, int32_t bold, int32_t italic, uint8_t r,
                       uint8_t g, uint8_t b, int32_t unit) {
  if (FontEngine* e = E(h)) {
    e->SetBold(bold);
    e->SetItalic(italic);
    e->SetSize(size);
    e->SetColor(r, g, b);
  }
}

void FontEngineSetSize(FontEngineHandle* h, int32_t size, int32_t unit) {
  if (FontEngine* e = E(h)) e->SetSize(size);
}
void FontEngineSetDeviceScale(FontEngineHandle* h, int32_t mode, int32_t zoom, int32_t dpiX,
                              int32_t dpiY) {
  if (FontEngine* e = E(h)) e->SetDeviceScale(mode, zoom, dpiX, dpiY);
}
void FontEngineSetScale(FontEngineHandle* h, int32_t percent) {
  if (FontEngine* e = E(h)) e->SetScale(percent);
}
void FontEngineSetColor(FontEngineHandle* h, uint8_t r, uint8_t g, uint8_t b) {
  if (FontEngine* e = E(h)) e->SetColor(r, g, b);
}
void FontEngineSetSecondColor(FontEngineHandle* h, uint8_t r, uint8_t g, uint8_t b) {
  if (FontEngine* e = E(h)) e->SetSecondColor(r, g, b);
}
void FontEngineSetBold(FontEngineHandle* h, int32_t flag) {
  if (FontEngine* e = E(h)) e->SetBold(flag);
}
void FontEngineSetItalic(FontEngineHandle* h, int32_t flag) {
  if (FontEngine* e = E(h)) e->SetItalic(flag);
}
void FontEngineSetRotation(FontEngineHandle* h, int32_t angle) {
  if (FontEngine* e = E(h)) e->SetRotation(angle);
}
void FontEngineSetShadowColor(FontEngineHandle* h, int32_t color) {
  if (FontEngine* e = E(h)) e->SetShadowColor(color);
}
void FontEngineSetShadowDirection(FontEngineHandle* h, int32_t direction) {
  if (FontEngine* e = E(h)) e->SetShadowDirection(direction);
}
void FontEngineSetRenderFlag(FontEngineHandle* h, int32_t value) {
  if (FontEngine* e = E(h)) e->SetRenderFlag(value);
}
void FontEngineSetEmboss(FontEngineHandle* h, int32_t value) {
  if (FontEngine* e = E(h)) e->SetEmboss(value);
}
void FontEngineSetEngrave(FontEngineHandle* h, int32_t value) {
  if (FontEngine* e = E(h)) e->SetEngrave(value);
}
void FontEngineSetEffectMode(FontEngineHandle* h, int32_t value) {
  if (FontEngine* e = E(h)) e->SetEffectMode(value);
}
void FontEngineSetRotationOrigin(FontEngineHandle* h, int32_t x, int32_t y) {
  if (FontEngine* e = E(h)) e->SetRotationOrigin(x, y);
}
void FontEngineSetVerticalMode(FontEngineHandle* h, int32_t a, int32_t b) {
  if (FontEngine* e = E(h)) e->SetVerticalMode(a, b);
}
void FontEngineSetLayoutHint(FontEngineHandle* h, int32_t value) {
  if (FontEngine* e = E(h)) e->layoutHint = value;
}
void FontEngineSetHint(FontEngineHandle* h, int32_t value) {}

// Each output may be null and is then skipped. Without an engine the outputs are left as they
// were, so the caller should give them values beforehand.
void FontEngineGetTextColor(FontEngineHandle* h, uint8_t* r, uint8_t* g, uint8_t* b) {
  FontEngine* e = E(h);
  if (e == nullptr) return;
  if (r != nullptr) *r = e->textRGB[0];
  if (g != nullptr) *g = e->textRGB[1];
  if (b != nullptr) *b = e->textRGB[2];
}
int32_t FontEngineGetCellHeight(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->CellHeight() : 0;
}
int32_t FontEngineGetAscent(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->Ascent() : 0;
}
int32_t FontEngineGetDescent(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->Descent() : 0;
}
int32_t FontEngineCharWidth(FontEngineHandle* h, uint8_t low, uint8_t high) {
  FontEngine* e = E(h);
  return e != nullptr ? e->CharWidth(Char(low, high)) : 0;
}
// Adds up CharWidth for the first count units, or for the whole string if it is shorter. The
// per-character advances that DrawString accepts play no part here, so a run drawn with them can
// differ from this sum.
int32_t FontEngineTextWidth(FontEngineHandle* h, const KrString* text, int32_t count) {
  FontEngine* e = E(h);
  if (e == nullptr || text == nullptr || count < 1 || text->unicode() == nullptr) return 0;
  const int32_t n = count < text->length() ? count : text->length();
  int32_t sum = 0;
  const KrChar* u = text->unicode();
  // For the units D83D, DE00, 0041 the first pass measures 0x1F600, the second is skipped and the
  // third measures 0x41.
  for (int32_t i = 0; i < n; ++i) {
    // A surrogate pair is one character, as it is drawn.
    if (KrIsLowSurrogate(u[i].ucs) && i > 0 && KrIsHighSurrogate(u[i - 1].ucs)) continue;
    uint32_t c = u[i].ucs;
    // The test against n keeps the lookahead inside the counted units. A count that ends between
    // the halves of a pair measures the high half by itself.
    if (KrIsHighSurrogate(c) && i + 1 < n && KrIsLowSurrogate(u[i + 1].ucs)) c = KrCombineSurrogates(c, u[i + 1].ucs);
    sum += e->CharWidth(c);
  }
  return sum;
}
// Shares its measuring code with CharWidth but can differ from it: in a fixed-pitch default face,
// for example, characters with a reference width are not answered from that width directly.
int32_t FontEngineCharAdvance(FontEngineHandle* h, uint8_t low, uint8_t high) {
  FontEngine* e = E(h);
  return e != nullptr ? e->CharAdvance(Char(low, high)) : 0;
}
int32_t FontEngineGlyphBox(FontEngineHandle* h, int32_t box[4], uint8_t low, uint8_t high) {
  FontEngine* e = E(h);
  if (e == nullptr) {
    // The engine also clears the box before it measures, so a result of 0 leaves zeros in a
    // non-null box on both paths.
    if (box != nullptr) box[0] = box[1] = box[2] = box[3] = 0;
    return 0;
  }
  return e->GlyphBox(box, Char(low, high));
}
bool FontEngineFaceLine(FontEngineHandle* h, uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline) {
  FontEngine* e = E(h);
  return e != nullptr && e->FaceLine(c, ascent, descent, baseline);
}
// A null target still runs the layout and returns the advance without drawing. If the engine's
// vertical mode is 1, the call also sets its rotation to 0, and that outlasts the call.
int32_t FontEngineDrawString(FontEngineHandle* h, KrPainter* target, int32_t x, int32_t y,
                             const KrString* text, int32_t count, const int16_t* advances) {
  FontEngine* e = E(h);
  return e != nullptr ? e->DrawString(target, x, y, text, count, advances) : 0;
}
// Moves x and y in place, by pixelHeight / 30 + 1: at a height of 60 the step is 3, so direction 5
// adds 3 to x and takes 3 from y. With no shadow colour, or a null pointer, both stay as they are
// and the result is 0.
int32_t FontEngineShadowOffset(FontEngineHandle* h, int32_t* x, int32_t* y) {
  FontEngine* e = E(h);
  return e != nullptr ? e->ShadowOffset(x, y) : 0;
}
int32_t FontEngineOutlineWidth(FontEngineHandle* h, uint8_t low, uint8_t high) {
  FontEngine* e = E(h);
  return e != nullptr ? e->OutlineWidth(Char(low, high)) : 0;
}
int32_t FontEngineGlyphOutline(FontEngineHandle* h, FontGlyphOutline* record, uint8_t low,
                               uint8_t high) {
  FontEngine* e = E(h);
  return e != nullptr ? e->GlyphOutline(record, Char(low, high)) : 0;
}
int32_t FontEngineGetThaiFaceKind(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->thaiFaceKind : 0;
}
int32_t FontEngineGetArabicFaceKind(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->arabicFaceKind : 0;
}
const void* FontEngineGetFontData(FontEngineHandle* h, int32_t kind, int32_t index,
                                  int32_t* outSize, int32_t style, int32_t* outStyle) {
  FontEngine* e = E(h);
  // Both outputs are cleared here because the engine is not there to fill them.
  if (e == nullptr) {
    if (outSize != nullptr) *outSize = 0;
    if (outStyle != nullptr) *outStyle = 0;
    return nullptr;
  }
  return e->GetFontData(kind, index, outSize, style, outStyle);
}
void* FontEngineGetFaceTable(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? static_cast<void*>(e->GetFaceTable()) : nullptr;
}
const char* FontEngineGetFaceFilePath(FontEngineHandle* h, uint8_t low, uint8_t high) {
  FontEngine* e = E(h);
  return e != nullptr ? e->GetFaceFilePath(Char(low, high)) : nullptr;
}
int32_t FontEngineGetUsedFontCount(FontEngineHandle* h) {
  FontEngine* e = E(h);
  return e != nullptr ? e->GetUsedFontCount() : 0;
}
int32_t FontEngineGetUsedFontNames(FontEngineHandle* h, char** names) {
  FontEngine* e = E(h);
  return e != nullptr ? e->GetUsedFontNames(names) : 0;
}
// The engine's answer to this query is always 0.
int32_t FontEngineGetZero(FontEngineHandle* h) { return 0; }
