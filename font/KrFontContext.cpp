/*
 * Keeps a set of font attributes and hands them to a font engine that several contexts can share.
 * Setters store values and set dirty bits, some also telling the listener; realize, called by
 * charWidth and drawString among others, sends them to the engine. The handle's owner says whose
 * attributes the engine holds: the owner sends what changed, while another context sends
 * everything and becomes the owner. During static initialisation the code also installs painter
 * hooks that record which painters have a context selected and that make default contexts.
 */
#include "font/KrFontContext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "common/text/KrSurrogates.h"
#include "common/services/KrUnits.h"
#include "font/FontEngine.h"
#include "font/FontEngineFlat.h"
#include "font/FontEngineHandle.h"
#include "font/KrFontListener.h"
#include "graphics/painter/KrDefaultFont.h"
#include "graphics/painter/KrPainter.h"

namespace {
const char kDefaultFace[] = "Times New Roman";

// Red is the low byte: 0x12, 0x34, 0x56 pack to 0x563412. setColor takes a value apart in the same
// order.
uint32_t Pack(const uint8_t rgb[3]) { return rgb[0] + rgb[1] * 256u + rgb[2] * 65536u; }

// Keeps each context's record of the painters that have it selected.
void TrackSelection(KrPainterAbstract* painter, KrFontContext* previous, KrFontContext* font) {
  // Selecting the same context again must not list the painter a second time.
  if (previous == font) return;
  if (previous != nullptr) {
    std::vector<KrPainterAbstract*>& held = previous->selection.painters;
    held.erase(std::remove(held.begin(), held.end(), painter), held.end());
  }
  if (font != nullptr) font->selection.painters.push_back(painter);
}

// The comma expression installs the hook as a side effect of initialising this constant, so no
// start-up call is needed.
const bool kSelectionTracked = (KrSetFontSelectionHook(&TrackSelection), true);

// Every painter starts with a default context of its own: black Times New
// Roman at size 10.
KrFontContext* MakeDefaultFont() {
  try {
    return new KrFontContext();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void DestroyDefaultFont(KrFontContext* font) { delete font; }
const KrDefaultFontHooks kDefaultFontHooks = {MakeDefaultFont, DestroyDefaultFont};
const bool kDefaultFontInstalled = (KrSetDefaultFontHooks(&kDefaultFontHooks), true);

}  // namespace

// The engine is the one current at construction, and a later change of FontEngine::Current()
// doesn't reach this member. The default face name is ASCII, so each character widens to one
// 16-bit unit.
KrFontContext::KrFontContext() {
  std::memset(faceName, 0, sizeof faceName);
  for (int i = 0; kDefaultFace[i] != 0; ++i) faceName[i] = static_cast<uint8_t>(kDefaultFace[i]);
  engine = FontEngine::Current();
}

KrFontContext::~KrFontContext() {
  // Without this a later context at the same address would pass for the owner and not send its
  // full state.
  if (engine != nullptr && engine->owner == this) engine->owner = nullptr;
  // A painter that has this context selected goes back to its default.
  const std::vector<KrPainterAbstract*> painters = selection.painters;
  // This walks a copy, because a painter that changes its selection goes through TrackSelection,
  // which edits selection.painters.
  for (KrPainterAbstract* painter : painters) KrPainterFontEnded(painter, this);
  if (listener != nullptr) listener->contextEnded(this);
}

// Takes units up to length, 32 or the first zero. An empty name just sets hint and the length to
// 0: the old units stay, no dirty bit is set and the listener isn't told. A name of 32 units has
// no closing zero, so readers have to go by faceNameLength.
void KrFontContext::setFaceName(const uint16_t* name, int32_t length) {
  hint = 0;
  int32_t n = 0;
  uint16_t copy[32] = {};
  if (name != nullptr) {
    while (n < length && n < 32 && name[n] != 0) {
      copy[n] = name[n];
      ++n;
    }
  }
  if (n == 0) {
    faceNameLength = 0;
    return;
  }
  std::memcpy(faceName, copy, sizeof faceName);
  faceNameLength = static_cast<uint16_t>(n);
  dirty |= kFace;
  if (listener != nullptr) listener->faceChanged(faceName, n);
}

// Answers the size before the call. It clears hint and exactSize, so values for those have to be
// set afterwards. The listener gets the size in device units.
int32_t KrFontContext::setSize(int32_t value, int32_t unit) {
  const int32_t previous = size;
  hint = 0;
  size = value;
  exactSize = 0;
  sizeUnit = unit;
  dirty |= kSize;
  if (listener != nullptr) listener->sizeChanged(toDeviceY(size, true));
  return previous;
}

void KrFontContext::setSizeUnit(int32_t unit) {
  sizeUnit = unit;
  dirty |= kSizeUnit;
}

void KrFontContext::setBold(int32_t flag) {
  bold = static_cast<uint8_t>(flag);
  dirty |= kBold;
  if (listener != nullptr) listener->boldChanged(flag);
}

void KrFontContext::setItalic(int32_t flag) {
  italic = static_cast<uint8_t>(flag);
  dirty |= kItalic;
  if (listener != nullptr) listener->italicChanged(flag);
}

void KrFontContext::setUnderline(int32_t flag) {
  underline = static_cast<uint8_t>(flag);
  dirty |= kUnderline;
}

void KrFontContext::setStrikeout(int32_t flag) {
  strikeout = static_cast<uint8_t>(flag);
  dirty |= kStrikeout;
}

void KrFontContext::setShadowColor(int32_t color) {
  shadowColor = color;
  dirty |= kShadowColor;
}

// Going from 0 to 0 is skipped. Otherwise the engine gets the angle at once, besides the dirty bit
// for realize. The listener gets the opposite sense: 90 is reported as 270, and a return to 0 as
// 360.
int32_t KrFontContext::setRotation(int32_t angle) {
  if (rotation == 0 && angle == 0) return 0;
  const int32_t previous = rotation;
  FontEngineSetRotation(engine, angle);
  rotation = static_cast<int16_t>(angle);
  dirty |= kRotation;
  if (listener != nullptr) listener->rotationChanged(360 - angle);
  return previous;
}

void KrFontContext::setRenderFlag(int32_t value) {
  renderFlag = static_cast<uint8_t>(value);
  dirty |= kRenderFlag;
}

// Answers the colour before the call, packed as setColor takes it, so a caller can put it back.
uint32_t KrFontContext::setColorRGB(uint8_t r, uint8_t g, uint8_t b) {
  const uint32_t previous = Pack(textColor);
  textColor[0] = r;
  textColor[1] = g;
  textColor[2] = b;
  dirty |= kTextColor;
  if (listener != nullptr) listener->textColorChanged(Pack(textColor), g, b);
  return previous;
}

uint32_t KrFontContext::setColor(uint32_t packed) {
  return setColorRGB(static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                     static_cast<uint8_t>(packed >> 16));
}

void KrFontContext::setSecondColor(uint8_t r, uint8_t g, uint8_t b) {
  secondColor[0] = r;
  secondColor[1] = g;
  secondColor[2] = b;
  dirty |= kSecondColor;
  if (listener != nullptr) listener->secondColorChanged(Pack(secondColor), g, b);
}

// mode picks the conversion in toDeviceX and toDeviceY, which use the zoom and the resolutions in
// mode 2 alone.
void KrFontContext::setDeviceScale(int32_t mode, int32_t zoomValue, int32_t x, int32_t y) {
  hint = 0;
  unitMode = static_cast<uint8_t>(mode);
  zoom = zoomValue;
  dpiX = static_cast<int16_t>(x);
  dpiY = static_cast<int16_t>(y);
  dirty |= kDeviceScale;
}

void KrFontContext::setScale(int32_t percent) {
  scalePercent = static_cast<int16_t>(percent == 0 ? 100 : percent);
  dirty |= kScale;
  if (listener != nullptr) listener->scaleChanged(scalePercent);
}

void KrFontContext::setEmboss(int32_t flag) {
  emboss = static_cast<uint8_t>(flag);
  dirty |= kEmboss;
}

void KrFontContext::setEngrave(int32_t flag) {
  engrave = static_cast<uint8_t>(flag);
  dirty |= kEngrave;
}

void KrFontContext::setEffectMode(int32_t mode) {
  effectMode = static_cast<uint8_t>(mode);
  dirty |= kEffectMode;
}

// Zero and negative values both store 0. setSize, setFontBasic and setFont clear exactSize, so
// this has to follow them.
void KrFontContext::setExactSize(int32_t size1024) {
  exactSize = size1024 > 0 ? size1024 : 0;
  if (listener != nullptr) listener->sizeChanged(toDeviceY(size, true));
}

void KrFontContext::setLayoutValue(int32_t value) {
  layoutValue = value;
  dirty |= kLayoutValue;
}

void KrFontContext::setFontBasic(int32_t value, int32_t boldFlag, int32_t italicFlag, uint8_t r,
                                 uint8_t g, uint8_t b, int32_t unit) {
  hint = 0;
  size = value;
  exactSize = 0;
  bold = static_cast<uint8_t>(boldFlag);
  italic = static_cast<uint8_t>(italicFlag);
  textColor[0] = r;
  textColor[1] = g;
  textColor[2] = b;
  sizeUnit = unit;
  // The mask has to cover the attributes stored above. A field added here needs its bit too, or
  // realize won't send it while this context owns the handle. The listener is told last, so that
  // it finds the whole change in place.
  dirty |= 0x306;
  if (listener != nullptr) {
    listener->sizeChanged(toDeviceY(size, true));
    listener->textColorChanged(Pack(textColor), g, b);
    listener->boldChanged(boldFlag);
    listener->italicChanged(italicFlag);
  }
}

void KrFontContext::setFontAndRealize(int32_t value, int32_t boldFlag, int32_t italicFlag,
                                      uint8_t r, uint8_t g, uint8_t b, int32_t unit) {
  setFontBasic(value, boldFlag, italicFlag, r, g, b, unit);
  realize();
}

void KrFontContext::setFont(int32_t value, int32_t boldFlag, int32_t underlineFlag,
                            int32_t strikeoutFlag, int32_t italicFlag, int32_t shadow,
                            int32_t angle, int32_t render) {
  hint = 0;
  // Sizes below 1 become 1. sizeUnit stays as it was, since this method takes no unit.
  size = value < 1 ? 1 : value;
  exactSize = 0;
  bold = static_cast<uint8_t>(boldFlag);
  underline = static_cast<uint8_t>(underlineFlag);
  strikeout = static_cast<uint8_t>(strikeoutFlag);
  italic = static_cast<uint8_t>(italicFlag);
  shadowColor = shadow;
  rotation = static_cast<int16_t>(angle);
  renderFlag = static_cast<uint8_t>(render);
  dirty |= 0x1FE;
  if (listener != nullptr) {
    listener->sizeChanged(toDeviceY(size, true));
    listener->rotationChanged(360 - angle);
    listener->boldChanged(boldFlag);
    listener->italicChanged(italicFlag);
  }
}

void KrFontContext::setFontEx(int32_t value, int32_t boldFlag, int32_t underlineFlag,
                              uint8_t style1, uint8_t style2, uint8_t style3, int32_t strikeoutFlag,
                              int32_t italicFlag, int32_t shadow, int32_t angle, int32_t render) {
  styleBytes[0] = style1;
  styleBytes[1] = style2;
  styleBytes[2] = style3;
  setFont(value, boldFlag, underlineFlag, strikeoutFlag, italicFlag, shadow, angle, render);
}

void KrFontContext::setHint(int32_t value) {
  hint = static_cast<uint8_t>(value);
  realize();
}

void KrFontContext::setRotationOrigin(int32_t x, int32_t y) {
  rotationOrigin[0] = x;
  rotationOrigin[1] = y;
  realize();
}

// Sends the full state, for when the engine may hold another context's attributes. An attribute
// added to the class needs a line both here and in realize, which has also made sure that the
// engine isn't null.
void KrFontContext::pushAll() {
  FontEngineHandle* h = engine;
  FontEngineSetDeviceScale(h, unitMode, zoom, dpiX, dpiY);
  FontEngineSetScale(h, scalePercent);
  FontEngineSetSecondColor(h, secondColor[0], secondColor[1], secondColor[2]);
  FontEngineSetShadowColor(h, shadowColor);
  FontEngineSetShadowDirection(h, shadowDirection);
  FontEngineSelectFaceName(h, faceName, faceNameLength);
  FontEngineSetItalic(h, italic);
  FontEngineSetBold(h, bold);
  FontEngineSetSize(h, size, sizeUnit);
  FontEngineSetColor(h, textColor[0], textColor[1], textColor[2]);
  FontEngineSetRotation(h, rotation);
  FontEngineSetRenderFlag(h, renderFlag);
  FontEngineSetEmboss(h, emboss);
  FontEngineSetEngrave(h, engrave);
  FontEngineSetEffectMode(h, effectMode);
  FontEngineSetHint(h, hint);
  FontEngineSetRotationOrigin(h, rotationOrigin[0], rotationOrigin[1]);
  FontEngineSetLayoutHint(h, layoutValue);
}

void KrFontContext::realize() {
  FontEngineHandle* h = engine;
  if (h == nullptr) return;
  // While this context is the owner, the engine still has what it sent last, so the changed
  // attributes are enough. If A draws, B draws and A then measures with nothing changed, the owner
  // is B and A sends everything again.
  if (h->owner == this) {
    if (dirty == 0) return;
    if (dirty & kDeviceScale) FontEngineSetDeviceScale(h, unitMode, zoom, dpiX, dpiY);
    if (dirty & kScale) FontEngineSetScale(h, scalePercent);
    if (dirty & kSecondColor) {
      FontEngineSetSecondColor(h, secondColor[0], secondColor[1], secondColor[2]);
    }
    if (dirty & kShadowColor) FontEngineSetShadowColor(h, shadowColor);
    if (dirty & (kStrikeout | kShadowColor)) FontEngineSetShadowDirection(h, shadowDirection);
    if (dirty & kFace) FontEngineSelectFaceName(h, faceName, faceNameLength);
    if (dirty & kItalic) FontEngineSetItalic(h, italic);
    if (dirty & kBold) FontEngineSetBold(h, bold);
    // Size has no test of its own: it goes along whenever a bit is set. kSize and kSizeUnit do
    // their part by making dirty non-zero.
    FontEngineSetSize(h, size, sizeUnit);
    if (dirty & kTextColor) FontEngineSetColor(h, textColor[0], textColor[1], textColor[2]);
    if (dirty & kRotation) FontEngineSetRotation(h, rotation);
    if (dirty & kRenderFlag) FontEngineSetRenderFlag(h, renderFlag);
    if (dirty & kEmboss) FontEngineSetEmboss(h, emboss);
    if (dirty & kEngrave) FontEngineSetEngrave(h, engrave);
    if (dirty & kEffectMode) FontEngineSetEffectMode(h, effectMode);
    if (dirty & kLayoutValue) FontEngineSetLayoutHint(h, layoutValue);
    FontEngineSetHint(h, hint);
    FontEngineSetRotationOrigin(h, rotationOrigin[0], rotationOrigin[1]);
  } else {
    pushAll();
  }
  // Clearing the bits and taking ownership belong together: the next call relies on both to tell
  // what the engine already has.
  dirty = 0;
  h->owner = this;
}

// The engine answers for the attributes it holds at the moment, so realize has to come first, here
// and in the next two methods.
int32_t KrFontContext::cellHeight() {
  realize();
  return FontEngineGetCellHeight(engine);
}
int32_t KrFontContext::ascent() {
  realize();
  return FontEngineGetAscent(engine);
}
int32_t KrFontContext::descent() {
  realize();
  return FontEngineGetDescent(engine);
}
int32_t KrFontContext::metric() { return descent(); }

// Hangul and Han characters in these blocks are taken to share one width, so charWidth and
// charAdvance answer fullCell for them without asking the engine. Kana such as U+3042 is not
// listed and is measured.
bool KrFontContext::isFullCell(uint32_t c) const {
  return (c >= 0x1100 && c <= 0x11F9) || (c >= 0x3131 && c <= 0x318E) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0xF900 && c <= 0xFAFF);
}

int32_t KrFontContext::charWidth(uint32_t c) {
  if (isFullCell(c)) return fullCell();
  realize();
  // The byte-pair call below carries 16 bits, so a character past U+FFFF goes to the engine object
  // itself. For the rest the low byte comes first: U+0E01 is passed as 0x01, 0x0E.
  if (c > 0xFFFF) {
    FontEngine* e = engine != nullptr ? engine->engine : nullptr;
    return e != nullptr ? e->CharWidth(c) : 0;
  }
  return FontEngineCharWidth(engine, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8));
}

// Sets the engine's rotation to 0 for one call and puts it back, so the advance is that of
// unrotated text while later drawing still turns.
int32_t KrFontContext::charAdvance(uint32_t c) {
  if (isFullCell(c)) return fullCell();
  realize();
  FontEngine* e = engine != nullptr ? engine->engine : nullptr;
  if (e == nullptr) return 0;
  const int16_t saved = e->rotation;
  e->rotation = 0;
  const int32_t a = e->CharAdvance(c);
  e->rotation = saved;
  return a;
}

// Lifts the rotation as charAdvance does, but asks for the width and has no full-cell shortcut, so
// Han characters are measured too.
int32_t KrFontContext::charWidthUnrotated(uint32_t c) {
  realize();
  FontEngine* e = engine != nullptr ? engine->engine : nullptr;
  if (e == nullptr) return 0;
  const int16_t saved = e->rotation;
  e->rotation = 0;
  const int32_t w = e->CharWidth(c);
  e->rotation = saved;
  return w;
}

namespace {
// Calls f once per character with its code point and the index of its first unit, and adds up the
// answers. A surrogate without its partner is passed on by itself.
template <class F>
int32_t SumOver(const KrString* text, F&& f) {
  if (text == nullptr || text->unicode() == nullptr) return 0;
  const KrChar* u = text->unicode();
  const int32_t n = text->length();
  int32_t sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    // A surrogate pair is one character, measured once.
    if (KrIsLowSurrogate(u[i].ucs) && i > 0 && KrIsHighSurrogate(u[i - 1].ucs)) continue;
    uint32_t c = u[i].ucs;
    if (KrIsHighSurrogate(c) && i + 1 < n && KrIsLowSurrogate(u[i + 1].ucs)) c = KrCombineSurrogates(c, u[i + 1].ucs);
    sum += f(c, i);
  }
  return sum;
}
}  // namespace

int32_t KrFontContext::textWidth(const KrString* text) {
  return SumOver(text, [this](uint32_t c, int32_t) { return charWidth(c); });
}
int32_t KrFontContext::textAdvance(const KrString* text) {
  return SumOver(text, [this](uint32_t c, int32_t) { return charAdvance(c); });
}
int32_t KrFontContext::textWidthUnrotated(const KrString* text) {
  return SumOver(text, [this](uint32_t c, int32_t) { return charWidthUnrotated(c); });
}

// Looks at nothing outside the range: if start falls on the second half of a surrogate pair, that
// half is measured by itself. The caller has to make sure that start + count units exist.
int32_t KrFontContext::rangeWidth(const uint16_t* units, int32_t start, int32_t count) {
  if (units == nullptr || count <= 0 || start < 0) return 0;
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t c = units[start + i];
    if (KrIsLowSurrogate(c) && i > 0 && KrIsHighSurrogate(units[start + i - 1])) continue;
    if (KrIsHighSurrogate(c) && i + 1 < count && KrIsLowSurrogate(units[start + i + 1])) {
      c = KrCombineSurrogates(c, units[start + i + 1]);
    }
    sum += charWidth(c);
  }
  return sum;
}

// spacing needs an entry for each unit of the text; for a surrogate pair the first unit's entry
// counts. Advance and spacing are added, then converted to device units one character at a time,
// not as one sum.
int32_t KrFontContext::textAdvanceWithSpacing(const KrString* text, const int32_t* spacing) {
  if (spacing == nullptr) return textAdvance(text);
  return SumOver(text, [this, spacing](uint32_t c, int32_t i) {
    return toDeviceX(charAdvance(c) + spacing[i], true);
  });
}

int32_t KrFontContext::textExtent(const KrString* text, int32_t count) {
  realize();
  return FontEngineTextWidth(engine, text, count);
}

int32_t KrFontContext::drawString(KrPainter* device, int32_t x, int32_t y, const KrString* text,
                                  int32_t count, const int16_t* advances) {
  // A device that takes text as text (the export devices, in their text
  // modes) gets the run through its own text operation, not as pixels.
  const int32_t mode = device != nullptr ? device->slot70() : 0;
  if ((mode == 1 || mode == 2) && advances == nullptr && text != nullptr && count > 0) {
    // The whole text goes as it is; a part of it as a copy.
    const bool whole = count >= text->length();
    const KrString part = whole ? KrString() : KrString(text->unicode(), static_cast<uint32_t>(count));
    // The device draws with its selected font, so this context is selected for the call.
    // Afterwards the previous one is put back, unless there was none or it was this one.
    KrFontContext* previous = device->selectFont(this);
    const int32_t drawn = device->drawText(whole ? text : &part, x, y, 0);
    if (previous != nullptr && previous != this) device->selectFont(previous);
    return drawn;
  }
  realize();
  return FontEngineDrawString(engine, device, x, y, text, count, advances);
}

int32_t KrFontContextDrawText(KrFontContext* font, KrPainter* painter, int32_t x, int32_t y,
                              const KrString* text, int32_t) {
  if (font == nullptr) return 0;
  font->realize();  // the font follows the context's attributes even for an empty text
  if (text == nullptr || text->length() == 0) return 0;
  return font->drawString(painter, x, y, text, text->length(), nullptr);
}

bool KrFontContext::faceLine(uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline) {
  realize();
  return FontEngineFaceLine(engine, c, ascent, descent, baseline);
}

int32_t KrFontContext::glyphBox(int32_t box[4], uint32_t c) {
  return FontEngineGlyphBox(engine, box, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8));
}

uint32_t KrFontContext::colorRGB() const { return Pack(textColor); }

// A shadowColor of -1 means no shadow: the answer is 0 and x and y are not written.
int32_t KrFontContext::shadowOffset(int32_t* x, int32_t* y) {
  if (shadowColor == -1) return 0;
  return FontEngineShadowOffset(engine, x, y);
}

// Size and rotation come out as the listener gets them, in device units and as 360 minus the
// angle, so an unrotated font reports 360.
void KrFontContext::getFont(KrFontAttributes* out) {
  if (out == nullptr) return;
  realize();
  out->size = toDeviceY(size, true);
  out->textColor = Pack(textColor);
  out->secondColor = Pack(secondColor);
  out->shadowColor = shadowColor;
  out->rotation = 360 - rotation;
  out->scale = scalePercent;
  out->bold = bold;
  out->italic = italic;
}

// toDevice picks the direction. In mode 1, 240 becomes 12 and 12 becomes 240 again; mode 2 goes by
// resolution and zoom; other modes leave v alone.
int32_t KrFontContext::toDeviceX(int32_t v, bool toDevice) const {
  switch (unitMode) {
    case 1:
      return toDevice ? KrMulDiv(v, 1, 20) : v * 20;
    case 2:
      return toDevice ? KrLogToPixel(v, dpiX, zoom) : KrPixelToLog(v, dpiX, zoom);
    default:
      return v;
  }
}

int32_t KrFontContext::toDeviceY(int32_t v, bool toDevice) const {
  switch (unitMode) {
    case 1:
      return toDevice ? KrMulDiv(v, 1, 20) : v * 20;
    case 2:
      return toDevice ? KrLogToPixelEx(v, dpiY, false, zoom) : KrPixelToLog(v, dpiY, zoom);
    default:
      return v;
  }
}

// Leaves the engine without an owner, so the next realize on it, from this context or another,
// sends all attributes.
void KrFontContext::releaseFont() {
  if (engine != nullptr) engine->owner = nullptr;
}

// This method and the next three go to the current engine, not to the engine member, and they
// don't realize first.
int32_t KrFontContext::thaiFaceKind() { return FontEngineGetThaiFaceKind(FontEngine::Current()); }
int32_t KrFontContext::arabicFaceKind() {
  return FontEngineGetArabicFaceKind(FontEngine::Current());
}
// layoutValue is not touched, so the hint lasts only until a context sends its own layoutValue to
// the same engine.
void KrFontContext::setLayoutHint(int32_t value) {
  FontEngineSetLayoutHint(FontEngine::Current(), value);
}
void KrFontContext::setVerticalMode(int32_t a, int32_t b) {
  FontEngineSetVerticalMode(FontEngine::Current(), a, b);
}
// Gathers the attributes by which measurements are told apart. Colours and shadow are left out, so
// contexts that differ only in those have equal keys.
KrFontMeasureKey KrFontContext::measureKey() const {
  KrFontMeasureKey k;
  // Zeroed whole, padding included: keys compare as bytes.
  std::memset(&k, 0, sizeof k);
  std::memcpy(k.face, faceName, std::min<size_t>(faceNameLength, 32) * sizeof faceName[0]);
  k.faceLength = faceNameLength;
  k.rotation = rotation;
  k.dpiX = dpiX;
  k.dpiY = dpiY;
  k.scale = scalePercent;
  k.bold = bold;
  k.italic = italic;
  k.unitMode = unitMode;
  k.hint = hint;
  k.size = size;
  k.sizeUnit = sizeUnit;
  k.zoom = zoom;
  k.layoutValue = layoutValue;
  // The serial keeps keys taken under different face sets apart even when the other fields match.
  k.faceSet = faceSetSerial();
  return k;
}

// A new field changes this size. It also has to be filled in measureKey, or keys that differ only
// in it compare equal.
static_assert(sizeof(KrFontMeasureKey) == 100, "a measuring key without padding");

bool KrFontMeasureKey::operator==(const KrFontMeasureKey& o) const {
  return std::memcmp(this, &o, sizeof o) == 0;
}

uint32_t KrFontContext::faceSetSerial() {
  FontEngineHandle* h = FontEngine::Current();
  return h != nullptr && h->engine != nullptr ? h->engine->FaceSetSerial() : 0;
}
