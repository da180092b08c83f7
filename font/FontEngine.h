// FontEngine: the one font manager of the engine context, over FreeType.
//
// It owns the faces opened at start-up (the compiled-in substitutes and the
// table of faces: three compiled-in ones first, then the host's fonts),
// classifies face names into family codes, chooses per character the face
// that draws it, keeps the text-output state that KrFontContext pushes into
// it, measures characters against reference widths and renders glyphs
// through a bounded glyph cache into a KrPainter.
//
// Single-threaded, as the whole engine: it takes no lock. Every allocation
// (its own, the glyph cache's and FreeType's) comes from the heap's
// auxiliary pool and never unwinds through a FreeType frame: exhaustion
// evicts glyphs first and then answers null.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "font/GlyphCache.h"
#include "font/GlyphCacheKey.h"

class KrArray;
class KrPainter;
class KrString;
struct FontEngineHandle;
struct FontFileStream;

// A glyph outline copied for the drawing targets (FontEngine::GlyphOutline).
struct FontGlyphOutline {
  static constexpr int32_t kMaxPoints = 4096;
  int32_t lineHeight = 0;  // pixels: ascender - descender of the face's size
  int32_t pointCount = 0;
  int32_t contourCount = 0;
  int32_t points[kMaxPoints][2];  // 26.6 coordinates
  uint8_t tags[kMaxPoints];
  int16_t contourEnds[512];
};

class FontEngine {
 public:
  static constexpr int kMaxFaces = 256;
  static constexpr int kBuiltinCount = 8;
  static constexpr uint32_t kMissingGlyph = 0x25A1;

  FontEngine();
  virtual ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // ---- life (FontEngine.cpp) ----
  // The context's handle, created (with the engine and its faces) on first
  // use; null when no FreeType library or no host face could be had.
  static FontEngineHandle* Get();
  // The context's handle without creating it (null when none).
  static FontEngineHandle* Current();
  // Deletes the engine and the handle and shuts FreeType down.
  static void Release(FontEngineHandle* handle);
  static void* operator new(size_t size);
  static void operator delete(void* p);

  virtual int32_t LoadFaces();
  virtual int32_t CharWidth(uint32_t c);
  virtual int32_t DrawChar(KrPainter* device, int32_t x, int32_t y, uint32_t c);
  virtual int32_t DrawString(KrPainter* device, int32_t x, int32_t y, const KrString* text,
                             int32_t count, const int16_t* advances);

  // ---- face table queries ----
  const void* GetFontData(int32_t kind, int32_t index, int32_t* outSize, int32_t style,
                          int32_t* outStyle);
  FT_Face* GetFaceTable() { return faces; }
  const char* GetFaceFilePath(uint32_t c);
  int32_t FindRichestFace(uint32_t c);
  // Always 8: the count the editor's font list is told.
  int32_t GetUsedFontCount() const { return 8; }
  int32_t GetUsedFontNames(char** names);
  void BuildFaceList(KrArray* list);
  bool IsBuiltinFamilyName(const uint16_t* name, int32_t length);
  int32_t AddMemoryFace(const void* data, int32_t size);
  int32_t AddFaceFile(const char* path);
  // Changes whenever the faces that answer a measurement may have changed
  // (faces loaded or added) and differs between engines, so that a
  // measurement remembered outside the engine knows when to forget it.
  uint32_t FaceSetSerial() const { return faceSetSerial; }
  void NoteScriptFace(int32_t n);

  // ---- face selection (FontEngineSelect.cpp) ----
  int32_t SetFaceName(const uint16_t* name, int32_t length);
  int32_t ClassifyFamily(const uint16_t* name, int32_t length, bool select);
  // For a name the classification does not know: the family code of the
  // document family whose stand-in draws the name (the first one of the
  // stand-in that the classification knows), so that the name measures
  // with the widths of the face that draws it; 0 when none.
  int32_t StandInFamilyCode();
  // Whether text in the family name (UTF-8) draws with a face of its own:
  // an installed face of the name, the family standing in for it, or a
  // family the classification knows.
  bool DrawsFamily(const char* name8);
  // The length of a face name without a style word the engine's families
  // do not carry in their names (" Bold", " Italic", " Bold Italic"); the
  // style in *style. A name that is itself a family stays whole.
  int32_t WithoutStyleSuffix(const uint16_t* name, int32_t n, uint8_t* style);
  // Whether the family name (n units) is a heavy family that is not
  // installed and draws with its stand-in: its weight is the stand-in's bold.
  bool IsHeavyStandInName(const uint16_t* name, int32_t n);
  static bool MatchNameTail(const uint16_t* name, const char* tail, int32_t count);
  bool FaceMatchesName(const char* faceName8, const char* family, const char* style) const;
  static void NormalizeFaceName(const char* name, char* out, int32_t outSize);
  static bool IsKnownAlias(const char* normalized, const char* family);
  void PickBuiltinFace(int32_t code);
  void ResetStyleVariant();
  bool BuiltinCovers(uint32_t c);
  FT_Face BuiltinFaceForStyle();
  FT_Face FaceForChar(uint32_t c, int32_t* outIndex, int32_t* outFound);
  // The table faces that answer the current face name (nameFaces, nameMatch):
  // the faces of that very family, or, when none is installed, those of the
  // family standing in for it (platform/KrFontStandIns.h).
  void ResolveNameFaces();
  // For a name the tables do not class: the advance in 1/200 em of c in
  // the face that draws it in the current style (the name's own installed
  // face, else the fallback face), or -1 where that is the default face
  // (whose widths the tables hold) or a stand-in draws the name.
  int32_t NamedFaceWidth(uint32_t c);
  // The face the fallback scan draws c with in the given style (the first
  // face that maps it, then that family's face of the style), or -1.
  int32_t FallbackFace(uint32_t c, int32_t style);
  // The table face of the current name for a style (bit 0 bold, bit 1
  // italic): the face of that style, else the nearest one, else -1.
  int32_t NameFaceForStyle(int32_t style) const;
  // With a bold or italic run, whether the chosen substitute has no face of
  // that style of its own (it would embolden or slant its regular face).
  bool BuiltinLacksStyle() const;
  // Whether the face has the style drawn from its own outlines: such a face
  // is never emboldened or slanted on top.
  static bool IsBoldFace(FT_Face face);
  static bool IsItalicFace(FT_Face face);
  int32_t LoadChar(FT_Face face, uint32_t c, int32_t flags, int32_t index);
  int32_t SymbolKind() const;
  uint32_t RemapWingdings23(uint32_t c) const;
  bool IsJapaneseProportionalFace() const;
  bool IsWingdings23Name() const;
  bool IsWebdingsName() const;
  void NoteFaceName();
  // The kinds (kName* bits) of a face name.
  static uint8_t NameKinds(const char* name);

  // ---- sizes, transforms, metrics (FontEngineMetrics.cpp) ----
  int32_t ConvertX(int32_t v, bool toDevice) const;
  int32_t ConvertY(int32_t v, bool toDevice) const;
  void SetDeviceScale(int32_t mode, int32_t zoomValue, int32_t x, int32_t y);
  void SetScale(int32_t percent);
  void SetSize(int32_t s);
  void SetBold(int32_t flag);
  void SetItalic(int32_t flag);
  void SetRotation(int32_t angle);
  void SetColor(uint8_t r, uint8_t g, uint8_t b);
  void SetSecondColor(uint8_t r, uint8_t g, uint8_t b);
  void SetShadowColor(int32_t color) { shadowColor = color; }
  void SetShadowDirection(int32_t d) { shadowDirection = static_cast<uint8_t>(d); }
  void SetRenderFlag(int32_t v);
  void SetEmboss(int32_t v) { emboss = static_cast<uint8_t>(v); }
  void SetEngrave(int32_t v) { engrave = static_cast<uint8_t>(v); }
  void SetEffectMode(int32_t v) { effectMode = static_cast<uint8_t>(v); }
  void SetRotationOrigin(int32_t x, int32_t y) {
    rotationOrigin[0] = x;
    rotationOrigin[1] = y;
  }
  void SetVerticalMode(int32_t a, int32_t b) {
    verticalMode = static_cast<uint8_t>(a);
    resetAdvance = static_cast<uint8_t>(b);
  }
  int32_t CellHeight() const;
  int32_t Ascent() const;
  int32_t Descent() const;
  int32_t ReferenceWidth(uint32_t c, bool useDefault);
  // The reference width of c in another family's table (code as familyCode).
  int32_t ReferenceWidthOfFamily(uint32_t c, int32_t code);
  // The width that the face at index draws c with, in the units of
  // ReferenceWidth: for the substitutes and the default face the table
  // width, for any other face its own advance.
  int32_t DrawnReferenceWidth(uint32_t c, int32_t index);
  // The face's own advance of c in 1/200 em (remembered), -1 when unmapped.
  int32_t OwnWidth200(int32_t index, uint32_t c);
  static bool HasReferenceWidth(uint32_t c);
  int32_t OutlineWidth(uint32_t c);
  int32_t GlyphOutline(FontGlyphOutline* record, uint32_t c);
  void MeasureDefaultFace();
  int32_t RawAdvance(uint32_t c, bool boldFlag);
  // `face`, when given, is the face about to draw c: a style face of the
  // family (its bold or italic file) is none of the engine's faces and takes
  // the fit too (given for scaled text, whose glyphs are widened).
  double FitWidth(uint32_t c, int32_t actual, int32_t target, FT_Face face = nullptr);
  void SetTransformAll(FT_Matrix* matrix, FT_Vector* delta);
  // As SetTransformAll, slanting (xy 0.25) only the faces that are not
  // italic faces of their own when slant is set.
  void SetTransformAllSlanted(FT_Matrix matrix, bool slant, FT_Face also = nullptr);
  void ApplyRotation(int32_t x, int32_t y);
  void SetFacePixelSize(FT_Face face, bool halved = false);

  // ---- glyph cache and output (FontEngineGlyphs.cpp) ----
  const GlyphCacheKey& MakeCacheKey(uint32_t c, int32_t widthDiff, int32_t faceIndex);
  CachedGlyph* CacheGlyphBitmap(FT_Face face);
  int32_t CharAdvance(uint32_t c);
  // In a Japanese proportional face, a symbol of the full-width list (the
  // ideographic comma and full stop, the brackets) advances by the drawing
  // face's own advance where that exceeds its ink: the device pixels, or -1.
  int32_t ProportionalSymbolAdvance(uint32_t c, int32_t index);
  // The device width of a fixed-width space (U+2000 to U+200A): its
  // fraction of the em (U+2007 a digit's width, U+2008 a full stop's).
  int32_t FixedSpaceWidth(uint32_t c);
  // The device advance of a full-width character: the em at the scale.
  int32_t FullWidthAdvance() const;
  int32_t StringCharWidth(uint32_t c);
  int32_t GlyphBox(int32_t box[4], uint32_t c);
  // The line of the face that draws c at the current size: its own ascent
  // and descent (pixels, as its size metrics give them) and how far below
  // the y that DrawString takes the baseline lies. False without a face.
  bool FaceLine(uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline);
  int32_t ShadowOffset(int32_t* x, int32_t* y) const;
  static void RotatePoint(const int32_t origin[2], int32_t point[2], int32_t angle);
  // FreeType's allocator over the auxiliary pool, evicting glyphs on failure.
  static void* Alloc(FontEngine* engine, long size);
  static void* Realloc(FontEngine* engine, void* block, long size);

  // ---- faces opened on first use ----
  // A host face that the platform describes (family, style, coverage) enters
  // the table closed: faces[i] stays null until Face(i) opens it, so that a
  // long font list costs nothing at start-up. Code that walks the table goes
  // through these accessors.
  enum : uint8_t { kFaceOpen = 0, kFaceDeferred = 1, kFaceBroken = 2 };
  FT_Face Face(int32_t i);
  const char* FaceFamilyName(int32_t i) const;
  const char* FaceStyleName(int32_t i) const;
  // Bit 0 bold, bit 1 italic.
  int32_t FaceStyle(int32_t i) const;
  // Whether the face maps c, with its recorded charmap selected first when
  // asked; a closed face the platform says lacks c stays closed.
  bool FaceMaps(int32_t i, uint32_t c, bool selectCharmap);
  int32_t AddDeferredFace(const char* path, const char* family, int32_t style);
  int32_t OpenedFaceCount() const;

  // ---- face table ----
  FT_Face faces[kMaxFaces] = {};
  uint8_t faceState[kMaxFaces] = {};
  char* facePath[kMaxFaces] = {};        // owned, closed faces
  char* faceFamilyName[kMaxFaces] = {};  // owned, closed faces
  uint8_t faceStyleBits[kMaxFaces] = {};
  FontFileStream* faceStreams[kMaxFaces] = {};  // owned, for faces opened from files
  uint8_t knownFamily[kMaxFaces] = {};
  int32_t faceCount = 0;
  int16_t symbolFaceIndex = -1;
  int16_t wingdingFaceIndex = -1;
  int16_t koreanFaceIndex = -1;
  int16_t extraFaceIndex = -1;
  int16_t firstHostFace = 0;
  uint8_t* charmapIndex = nullptr;  // owned, 256 bytes
  uint8_t thaiFaceKind = 0;
  int32_t thaiFaceIndex = -1;
  uint8_t arabicFaceKind = 0;
  int32_t arabicFaceIndex = -1;
  const void* firstFaceData = nullptr;  // borrowed
  int32_t firstFaceSize = 0;
  char fontPath[1024] = {};

  // ---- compiled-in substitutes (outside the table) ----
  FT_Face builtinFaces[kBuiltinCount] = {};
  FT_Face serifBold = nullptr;
  FT_Face serifItalic = nullptr;
  FT_Face serifBoldItalic = nullptr;
  FT_Face timesFull = nullptr;

  // ---- text-output state ----
  char faceName[514] = {};
  // What the face name is, noted when it changes (NoteFaceName).
  enum : uint8_t {
    kNameSymbol = 0x1,
    kNameWing = 0x2,
    kNameWing23 = 0x4,
    kNameWebdings = 0x8,
    kNameJapaneseProportional = 0x10,
    kNameLatin = 0x20,  // written in ASCII letters
    kNameDingbats = 0x40,  // the Zapf Dingbats set (Monotype Sorts)
  };
  uint8_t faceNameKinds = 0;
  uint16_t* faceNameW = nullptr;  // owned
  int32_t faceNameWLength = 0;
  int16_t familyCode = 0;
  int16_t defaultFamilyCode = -1;
  int32_t nameFaceIndex = 0;
  int32_t size = 0;
  int32_t pixelHeight = 0;
  int32_t pixelWidth = 0;
  uint8_t unitMode = 0;
  int32_t zoom = 10000;
  int16_t dpiX = 96;
  int16_t dpiY = 96;
  int16_t scalePercent = 100;
  int32_t extraSpacing = 0;
  uint8_t fixedPitchDefault = 0;
  uint32_t textColor = 0;
  uint8_t textRGB[3] = {};
  uint32_t secondColor = 0;
  uint8_t secondRGB[3] = {};
  int32_t shadowColor = -1;
  uint8_t shadowDirection = 7;
  int16_t rotation = 0;
  int32_t rotationOrigin[2] = {};
  uint8_t bold = 0;
  uint8_t italic = 0;
  // The style the caller asked for, and the style a face name carries
  // ("Times New Roman Bold": bit 0 bold, bit 1 italic); bold and italic
  // hold both.
  uint8_t askedBold = 0;
  uint8_t askedItalic = 0;
  uint8_t nameStyle = 0;
  // The current face name is a heavy family drawn with its stand-in's bold.
  uint8_t heavyName = 0;
  uint8_t renderFlag = 0;
  uint8_t emboss = 0;
  uint8_t engrave = 0;
  uint8_t effectMode = 0;
  uint8_t verticalMode = 0;
  uint8_t resetAdvance = 0;
  int32_t layoutHint = 0;
  int32_t loadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING;
  int8_t builtinIndex = -1;
  int8_t variantFace = -1;
  uint8_t variantBold = 0;
  uint8_t variantItalic = 0;
  uint8_t useTimesFull = 0;
  int32_t baselineOffset = 0;
  double cachedRatio = 0;

  // ---- name cache of FaceForChar ----
  char resolvedName[514] = {};
  uint8_t resolvedIsFaceName = 1;  // resolvedName equals faceName (kept with both)
  int32_t cachedFaceIndex = -1;
  uint8_t cacheValid = 0;
  // The faces of the resolved name by style (bit 0 bold, bit 1 italic), -1
  // none; nameMatch marks every face of the resolved name.
  int16_t nameFaces[4] = {-1, -1, -1, -1};
  uint8_t nameMatch[kMaxFaces] = {};
  // The resolved faces are the named family's own (not a stand-in's).
  uint8_t nameInstalled = 0;

  // Per-character memory of the fallback scan: the scan does not depend on
  // the face name, so each character is scanned once per engine.
  struct FallbackSlot {
    uint32_t c;
    int16_t face;       // -1 none maps it
    int16_t faces;      // the table's face count when scanned
    int16_t start;      // the face the scan began at
    int16_t styled[4];  // the face of each style of face's family; -2 not looked up
    uint8_t used;
  };
  static constexpr int kFallbackSlots = 4096;
  struct AdvanceSlot {
    uint32_t c;
    int16_t face;
    int16_t width;  // 1/200 em, -1 unmapped
    uint8_t used;
  };
  static constexpr int kAdvanceSlots = 4096;
  AdvanceSlot* advanceMemo = nullptr;  // owned
  // The face FaceForChar chose last was a compiled-in substitute.
  uint8_t lastFaceBuiltin = 0;
  // The table face the default reference widths were measured on.
  int32_t defaultFaceIndex = -1;
  FallbackSlot* fallbackMemo = nullptr;  // owned
  int32_t fallbackScans = 0;             // scans actually run (observable in tests)

  // ---- glyph cache ----
  GlyphCache* cache = nullptr;  // owned
  GlyphCacheKey keyBuffer;
  int32_t lastPixelHeight = 0;
  int32_t lastAdvance = 0;

  // Default face's reference widths (1/200 em), regular and bold.
  int16_t defaultWidths[98] = {};
  int16_t defaultBoldWidths[98] = {};

  FontEngineHandle* handle = nullptr;  // borrowed back-pointer
  uint32_t faceSetSerial = 0;
  void NewFaceSetSerial();

  // Loads c into face's glyph slot with load flags, emboldening when the
  // slot is marked bold, and rendering when asked; 0 or a FreeType error.
  FT_Error LoadGlyphInto(FT_Face face, uint32_t glyphIndexOrChar, int32_t flags, bool byChar);
  // Draws a glyph that is not (or cannot be) cached, straight from the slot.
  void DrawSlotGlyph(KrPainter* device, FT_Face face, int32_t x, int32_t y, int32_t inset,
                     uint32_t color, const uint16_t* rgb565);
  void BlitGlyph(KrPainter* device, const CachedGlyph* glyph, FT_Face slotFace, int32_t x,
                 int32_t y, int32_t inset, uint32_t color);

 private:
  FT_Face OpenMemoryFace(const void* data, int32_t size);
  FT_Face OpenFileFace(const char* path, FontFileStream** outStream);
  void CloseFace(FT_Face face, FontFileStream* stream);
  int32_t AddOpenedFace(FT_Face face, FontFileStream* stream, const char* path);
  void NoteFaceFamily(int32_t n, const char* family);
  void RecordCharmap(int32_t i);
};
