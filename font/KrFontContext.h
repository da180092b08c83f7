// KrFontContext: the text attributes a drawing subsystem holds (face name,
// size, style, colours, effects, rotation, device scale). Attributes go into
// the one shared font engine lazily, just before a measurement or drawing
// (realize), and only what changed since this context was last pushed: the
// engine handle records which context's attributes the engine holds.
//
// Without a font engine every push does nothing and every measurement
// answers 0, except the full-cell widths of Hangul and Han characters.
//
// A context is often a local of one drawing pass while the painter it was
// selected into lives on. The painter that selected it last is recorded,
// and a context that ends takes itself out of that painter and tells its
// listener, so that neither keeps a dead context to draw or measure with.
#pragma once

#include <cstdint>
#include <vector>

class KrFontListener;
class KrPainter;
class KrPainterAbstract;
class KrString;
struct FontEngineHandle;

// Everything of a context the font engine measures a character by (face,
// size, style, scale, device scale, rotation, hint, layout value and the
// engine's face set), as plain bytes: widths measured through one context
// hold for every context of an equal key. Made with KrFontContext::measureKey.
struct KrFontMeasureKey {
  int32_t size, sizeUnit, zoom, layoutValue;
  uint32_t faceSet;
  uint16_t face[32];  // zero past the face's length
  uint16_t faceLength;
  int16_t rotation, dpiX, dpiY, scale;
  uint8_t bold, italic, unitMode, hint;
  uint16_t spare;  // 0: the key has no padding
  bool operator==(const KrFontMeasureKey& o) const;
  bool operator!=(const KrFontMeasureKey& o) const { return !(*this == o); }
};

// What KrFontContext::getFont reports.
struct KrFontAttributes {
  int32_t size;  // device units
  uint32_t textColor;
  uint32_t secondColor;
  int32_t shadowColor;
  int32_t rotation;  // 360 - the angle set
  int32_t scale;
  int32_t bold;
  int32_t italic;
};

class KrFontContext {
 public:
  enum Dirty : uint32_t {
    kFace = 0x1,
    kItalic = 0x2,
    kBold = 0x4,
    kUnderline = 0x8,
    kStrikeout = 0x10,
    kShadowColor = 0x20,
    kRotation = 0x40,
    kRenderFlag = 0x80,
    kSize = 0x100,
    kTextColor = 0x200,
    kDeviceScale = 0x400,
    kSecondColor = 0x800,
    kScale = 0x1000,
    kSizeUnit = 0x2000,
    kEmboss = 0x4000,
    kEngrave = 0x8000,
    kEffectMode = 0x10000,
    kLayoutValue = 0x100000,
  };

  // Takes the engine context's font-engine handle (null when there is none).
  KrFontContext();
  // Leaves the painter it is selected in without a font, and tells the
  // listener (KrFontListener::contextEnded).
  ~KrFontContext();
  KrFontContext(const KrFontContext&) = default;
  KrFontContext& operator=(const KrFontContext&) = default;

  void setListener(KrFontListener* listener) { this->listener = listener; }

  // ---- setters ----
  void setFaceName(const uint16_t* name, int32_t length);
  int32_t setSize(int32_t size, int32_t unit);
  void setSizeUnit(int32_t unit);
  void setBold(int32_t flag);
  void setItalic(int32_t flag);
  void setUnderline(int32_t flag);
  void setStrikeout(int32_t flag);
  void setShadowColor(int32_t color);
  int32_t setRotation(int32_t angle);
  void setRenderFlag(int32_t value);
  uint32_t setColorRGB(uint8_t r, uint8_t g, uint8_t b);
  uint32_t setColor(uint32_t packed);
  void setSecondColor(uint8_t r, uint8_t g, uint8_t b);
  void setDeviceScale(int32_t mode, int32_t zoom, int32_t dpiX, int32_t dpiY);
  void setScale(int32_t percent);
  void setEmboss(int32_t flag);
  void setEngrave(int32_t flag);
  void setEffectMode(int32_t mode);
  void setLayoutValue(int32_t value);
  // The size the glyphs stand for, in 1/1024 of a device unit, where the
  // drawing knows it finer than the whole units the context draws at (a
  // sheet printed at a scale): a target that sets text as text takes it.
  // Any later change of the size clears it; 0 is none.
  void setExactSize(int32_t size1024);
  void setFontBasic(int32_t size, int32_t bold, int32_t italic, uint8_t r, uint8_t g, uint8_t b,
                    int32_t unit);
  void setFontAndRealize(int32_t size, int32_t bold, int32_t italic, uint8_t r, uint8_t g,
                         uint8_t b, int32_t unit);
  void setFont(int32_t size, int32_t bold, int32_t underline, int32_t strikeout, int32_t italic,
               int32_t shadowColor, int32_t rotation, int32_t renderFlag);
  void setFontEx(int32_t size, int32_t bold, int32_t underline, uint8_t style1, uint8_t style2,
                 uint8_t style3, int32_t strikeout, int32_t italic, int32_t shadowColor,
                 int32_t rotation, int32_t renderFlag);
  void setHint(int32_t value);
  void setRotationOrigin(int32_t x, int32_t y);

  // Pushes the attributes into the engine (see the class comment).
  void realize();

  // ---- queries and drawing ----
  int32_t height() const { return size; }
  int32_t cellHeight();
  int32_t ascent();
  int32_t descent();
  int32_t metric();
  int32_t charWidth(uint32_t c);
  int32_t charAdvance(uint32_t c);
  int32_t charWidthUnrotated(uint32_t c);
  int32_t textWidth(const KrString* text);
  int32_t textAdvance(const KrString* text);
  int32_t textWidthUnrotated(const KrString* text);
  int32_t rangeWidth(const uint16_t* units, int32_t start, int32_t count);
  int32_t textAdvanceWithSpacing(const KrString* text, const int32_t* spacing);
  int32_t textExtent(const KrString* text, int32_t count);
  int32_t drawString(KrPainter* device, int32_t x, int32_t y, const KrString* text, int32_t count,
                     const int16_t* advances);
  int32_t glyphBox(int32_t box[4], uint32_t c);
  // The line of the face that draws c: its own ascent and descent in
  // pixels, and how far below the y that drawString takes the baseline
  // lies. False without a face.
  bool faceLine(uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline);
  int32_t getRotation() const { return rotation; }
  uint32_t colorRGB() const;
  int32_t shadowOffset(int32_t* x, int32_t* y);
  void getFont(KrFontAttributes* out);
  // The context's measuring key (see KrFontMeasureKey).
  KrFontMeasureKey measureKey() const;
  int32_t toDeviceX(int32_t v, bool toDevice) const;
  int32_t toDeviceY(int32_t v, bool toDevice) const;
  // Always 0, as the font engine answers (FontEngineGetZero).
  int32_t engineZero() const { return 0; }
  void releaseFont();

  // Engine-wide (no context needed).
  static int32_t thaiFaceKind();
  static int32_t arabicFaceKind();
  static void setLayoutHint(int32_t value);
  static void setVerticalMode(int32_t a, int32_t b);
  // The engine's face-set serial (FontEngine::FaceSetSerial), 0 without an
  // engine.
  static uint32_t faceSetSerial();

  // ---- fields, in order ----
  uint16_t faceName[32];
  uint16_t faceNameLength = 15;
  int32_t sizeUnit = 1000;
  uint8_t italic = 0;
  uint8_t bold = 0;
  uint8_t underline = 0;
  uint8_t styleBytes[3] = {};
  uint8_t strikeout = 0;
  int32_t shadowColor = -1;
  int32_t shadowDirection = 7;
  int16_t rotation = 0;
  uint8_t renderFlag = 0;
  int32_t size = 10;
  int32_t exactSize = 0;  // 1/1024 device units; 0: the whole size
  uint8_t textColor[3] = {};
  uint32_t dirty = 0;
  uint8_t emboss = 0;
  uint8_t engrave = 0;
  uint8_t effectMode = 0;
  uint8_t unitMode = 0;
  int32_t zoom = 10000;
  int16_t dpiX = 96;
  int16_t dpiY = 96;
  int16_t scalePercent = 100;
  uint8_t secondColor[3] = {255, 255, 255};
  uint8_t hint = 0;
  int32_t rotationOrigin[2] = {};
  int32_t layoutValue = 0;
  FontEngineHandle* engine = nullptr;  // borrowed
  KrFontListener* listener = nullptr;  // borrowed

  // The painters that have this context selected (KrPainter::selectFont
  // records them; one context may be selected in several painters at once).
  // A copy is selected nowhere; an assignment keeps the target's own.
  class Selection {
   public:
    Selection() = default;
    Selection(const Selection&) {}
    Selection& operator=(const Selection&) { return *this; }
    std::vector<KrPainterAbstract*> painters;  // borrowed
  };
  Selection selection;

 private:
  bool isFullCell(uint32_t c) const;
  int32_t fullCell() const { return size * scalePercent / 100; }
  void pushAll();
};
