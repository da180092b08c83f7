// The format records of a drawing object as the host's format panel reads
// and writes them, one record a property group, and the shape-property
// record that carries any set of groups to the engine in one event.
//
// Every field is 32 bits unless it is a byte flag or text; colours are the
// engine's 0x00BBGGRR (0xFFFFFFFF: automatic), lengths and angles are the
// units each record names. The layouts are fixed: the host interface copies
// the records field by field and the shape-property record crosses the event
// queue as bytes (little-endian, 1,876 bytes).
//
//   offset  group (mask bit)
//   +0      u16 event type (342)
//   +2      u8 record an undo step
//   +4      u32 mask of the groups present
//   +8      quick style (0x1)             +1640 glow (0x40)
//   +24     fill (0x2)                    +1656 soft edge (0x80)
//   +1364   line colour (0x4)             +1664 3-D format (0x100)
//   +1556   line style (0x8)              +1716 3-D rotation (0x200)
//   +1592   shadow (0x10)                 +1744 picture correction (0x400)
//   +1620   reflection (0x20)             +1756 picture colour (0x800)
//   +1784   artistic effect (0x1000)      +1788 cropping (0x2000)
//   +1836   size (0x4000)                 +1856 location (0x8000)
//   +1872   text box (0x10000)
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  kKrShapeQuickStyle = 0x1,
  kKrShapeFill = 0x2,
  kKrShapeLineColor = 0x4,
  kKrShapeLineStyle = 0x8,
  kKrShapeShadow = 0x10,
  kKrShapeReflection = 0x20,
  kKrShapeGlow = 0x40,
  kKrShapeSoftEdge = 0x80,
  kKrShape3DFormat = 0x100,
  kKrShape3DRotation = 0x200,
  kKrShapePictureCorrection = 0x400,
  kKrShapePictureColor = 0x800,
  kKrShapeArtisticEffect = 0x1000,
  kKrShapeCropping = 0x2000,
  kKrShapeSize = 0x4000,
  kKrShapeLocation = 0x8000,
  kKrShapeTextBox = 0x10000,
};

// The quick-style frame kinds of nQuickStyleFrameType.
enum : int32_t {
  KR_QUICK_STYLE_FRAME_SHAPE = 0,
  KR_QUICK_STYLE_FRAME_LINE = 1,
  KR_QUICK_STYLE_FRAME_PICTURE = 2,
};

struct KR_FRAME_FORMAT_QUICK_STYLE {
  int32_t nQuickStyleFrameType;
  int32_t nShapePreset;
  int32_t nLinePreset;
  int32_t nPicturePreset;
};
static_assert(sizeof(KR_FRAME_FORMAT_QUICK_STYLE) == 16, "quick style: 16 bytes");

// One stop of a gradient: its colour, its position (percent) and two
// values passed on unchanged.
struct KrGradientStopRecord {
  uint32_t nColor;
  int32_t nPosition;
  int32_t nValue1;
  int32_t nValue2;
};
static_assert(sizeof(KrGradientStopRecord) == 16, "gradient stop: 16 bytes");

constexpr int32_t kKrMaxGradientStops = 10;

// The picture or texture of a fill. nSourceKind: 0 texture, 1 picture
// file, 2 the host's pixels. The pixels are described by format code (0
// none, 1 RGBA 8888, 2 RGB 565, 3 RGBA 4444, 4 alpha 8), width and height;
// their address is a 32-bit field, and on a build with wider pointers the
// whole address travels in nPixelAddressWide as well (zero otherwise).
struct KR_FRAME_FORMAT_FILL_PICTURE {
  int32_t nSourceKind;
  int32_t nTextureType;
  char szPictureFilePath[1024];
  int32_t reserved[3];
  uint32_t nPixelAddress;
  int32_t nPixelFormat;
  int32_t nPixelWidth;
  int32_t nPixelHeight;
  int32_t nTextureFormat;  // 1: 32 bits a pixel, 2: 16 bits a pixel
  int32_t nTextureWidth;
  int32_t nTextureHeight;
  uint8_t nPixelAddressWide[8];
};
static_assert(sizeof(KR_FRAME_FORMAT_FILL_PICTURE) == 1080, "fill picture: 1,080 bytes");
static_assert(offsetof(KR_FRAME_FORMAT_FILL_PICTURE, nPixelAddress) == 1044, "pixel address at +1044");
static_assert(offsetof(KR_FRAME_FORMAT_FILL_PICTURE, nPixelHeight) == 1056, "pixel height at +1056");

// nFillSelector: 0 none, 1 solid, 2 gradient, 3 picture or texture, 4
// pattern. The host's start and end colours are the colours of stops 0
// and 1.
struct KR_FRAME_FORMAT_FILL {
  int32_t nFillSelector;
  uint32_t nSolidColor;
  int32_t nSolidTransparency;  // percent
  int32_t nGradientType;
  int32_t nGradientDirection;
  int32_t nGradientPresetColors;
  int32_t nGradientAngle;  // degrees
  int32_t nGradientStopCount;
  int32_t reserved0;
  KrGradientStopRecord stops[kKrMaxGradientStops];
  KR_FRAME_FORMAT_FILL_PICTURE picture;
  int32_t nPictureTransparency;  // percent
  int32_t reserved1[12];
  int32_t nPatternIndex;
  uint32_t nPatternForeColor;
  uint32_t nPatternBackColor;
};
static_assert(sizeof(KR_FRAME_FORMAT_FILL) == 1340, "fill: 335 words");
static_assert(offsetof(KR_FRAME_FORMAT_FILL, stops) == 36, "gradient stops at +36");
static_assert(offsetof(KR_FRAME_FORMAT_FILL, picture) == 196, "picture block at +196");
static_assert(offsetof(KR_FRAME_FORMAT_FILL, nPictureTransparency) == 1276, "picture transparency: word 319");
static_assert(offsetof(KR_FRAME_FORMAT_FILL, nPatternIndex) == 1328, "pattern: word 332");

struct KR_FRAME_FORMAT_LINE_COLOR {
  int32_t nLineColorSelector;  // 0 none, 1 solid
  uint32_t nSolidColor;
  int32_t nSolidTransparency;
  int32_t nGradientPresetColors;
  int32_t nGradientType;
  int32_t nGradientDirection;
  int32_t nGradientAngle;
  int32_t nGradientStopNumbers;
  KrGradientStopRecord stops[kKrMaxGradientStops];
};
static_assert(sizeof(KR_FRAME_FORMAT_LINE_COLOR) == 192, "line colour: 48 words");

struct SHAPE_LINE_ARROW {
  int32_t nBeginType;
  int32_t nEndType;
  int32_t nBeginSize;
  int32_t nEndSize;
};

struct KR_FRAME_FORMAT_LINE_STYLE {
  int32_t nWidth;
  int32_t nCompoundType;
  int32_t nDashType;
  int32_t nCapType;
  int32_t nJoinType;
  SHAPE_LINE_ARROW stArrow;
};
static_assert(sizeof(KR_FRAME_FORMAT_LINE_STYLE) == 36, "line style: 9 fields");

struct KR_FRAME_FORMAT_SHADOW {
  int32_t nPreset;
  uint32_t nColor;
  int32_t nTransparency;  // percent
  float nSize;            // percent
  float nBlur;            // points
  float nAngle;           // degrees
  float nDistance;        // points
};
static_assert(sizeof(KR_FRAME_FORMAT_SHADOW) == 28, "shadow: 7 fields");

struct KR_FRAME_FORMAT_REFLECTION {
  int32_t nPreset;
  int32_t nTransparency;
  float nSize;
  float nDistance;
  float nBlur;
};
static_assert(sizeof(KR_FRAME_FORMAT_REFLECTION) == 20, "reflection: 5 fields");

struct KR_FRAME_FORMAT_GLOW {
  int32_t nPreset;
  uint32_t nColor;
  float nSize;  // points
  int32_t nTransparency;
};
static_assert(sizeof(KR_FRAME_FORMAT_GLOW) == 16, "glow: 4 fields");

struct KR_FRAME_FORMAT_SOFTEDGE {
  int32_t nPreset;
  float nSize;
};
static_assert(sizeof(KR_FRAME_FORMAT_SOFTEDGE) == 8, "soft edge: 2 fields");

struct KR_FRAME_FORMAT_3D_FORMAT {
  int32_t nBevelTopType;
  float nBevelTopWidth;
  float nBevelTopHeight;
  int32_t nBevelBottomType;
  float nBevelBottomWidth;
  float nBevelBottomHeight;
  uint32_t nDepthColor;
  float nBackDepth;
  uint32_t nContourColor;
  float nContourSize;
  int32_t nSurfaceMaterial;
  int32_t nSurfaceLight;
  float nSurfaceAngle;
};
static_assert(sizeof(KR_FRAME_FORMAT_3D_FORMAT) == 52, "3-D format: 13 fields");

// The identifier is spelled so by the host.
struct KR_FRAME_FORMAT_3D_ROATION {
  int32_t nPreset;
  int32_t n3DCameraType;
  float nXRotation;
  float nYRotation;
  float nZRotation;
  float nPerspectiveAngle;
  int32_t nObjectPos;
};
static_assert(sizeof(KR_FRAME_FORMAT_3D_ROATION) == 28, "3-D rotation: 7 fields");

struct KR_FRAME_FORMAT_PICTURE_CORRECTION {
  int32_t reserved;
  float nBrightness;  // percent
  float nContrast;    // percent
};
static_assert(sizeof(KR_FRAME_FORMAT_PICTURE_CORRECTION) == 12, "picture correction: 3 fields");

// The picture colour group: its third word the colour mode (1-8), its
// last three the recolour colours.
struct KR_FRAME_FORMAT_PICTURE_COLOR {
  int32_t reserved0;
  int32_t reserved1;
  int32_t nColorMode;
  int32_t reserved2;
  uint32_t nColors[3];
};
static_assert(sizeof(KR_FRAME_FORMAT_PICTURE_COLOR) == 28, "picture colour: 7 words");

struct KR_FRAME_FORMAT_CROPPING {
  int32_t nCropSelector;  // 0 back to a rectangle, 1 cropping mode, 2 crop to shape
  int32_t bCroppingMode;
  int32_t bCroppingApply;
  int32_t nShape;
  float nPicturePositionWidth;
  float nPicturePositionHeight;
  float nPicturePositionOffsetX;
  float nPicturePositionOffsetY;
  float nCropPositionWidth;
  float nCropPositionHeight;
  float nCropPositionLeft;
  float nCropPositionTop;
};
static_assert(sizeof(KR_FRAME_FORMAT_CROPPING) == 48, "cropping: 12 fields");

struct KR_FRAME_FORMAT_SIZE {
  float nWidth;     // millimetres
  float nHeight;    // millimetres
  float nRotation;  // degrees
  uint8_t bFlip;
  uint8_t bMirror;
  uint8_t reserved[2];
  int32_t nRotationPreset;  // 0 none, 1 +90, 2 +180, 3 +270, 4 flip, 5 mirror
};
static_assert(sizeof(KR_FRAME_FORMAT_SIZE) == 20, "size: 20 bytes");
static_assert(offsetof(KR_FRAME_FORMAT_SIZE, bFlip) == 12, "flip byte at +12");

struct KR_FRAME_FORMAT_LOCATION {
  float nX;  // millimetres
  float nY;
  int32_t reserved[2];
};
static_assert(sizeof(KR_FRAME_FORMAT_LOCATION) == 16, "location: 4 words");

struct KrShapePropertyRecord {
  uint16_t type;
  uint8_t recordUndo;
  uint8_t reserved0;
  uint32_t mask;
  KR_FRAME_FORMAT_QUICK_STYLE quickStyle;
  KR_FRAME_FORMAT_FILL fill;
  KR_FRAME_FORMAT_LINE_COLOR lineColor;
  KR_FRAME_FORMAT_LINE_STYLE lineStyle;
  KR_FRAME_FORMAT_SHADOW shadow;
  KR_FRAME_FORMAT_REFLECTION reflection;
  KR_FRAME_FORMAT_GLOW glow;
  KR_FRAME_FORMAT_SOFTEDGE softEdge;
  KR_FRAME_FORMAT_3D_FORMAT format3D;
  KR_FRAME_FORMAT_3D_ROATION rotation3D;
  KR_FRAME_FORMAT_PICTURE_CORRECTION pictureCorrection;
  KR_FRAME_FORMAT_PICTURE_COLOR pictureColor;
  int32_t artisticEffect;
  KR_FRAME_FORMAT_CROPPING cropping;
  KR_FRAME_FORMAT_SIZE size;
  KR_FRAME_FORMAT_LOCATION location;
  int32_t textBox;

  bool has(uint32_t group) const { return (mask & group) != 0; }
};
constexpr size_t kKrShapePropertyRecordSize = 1876;
static_assert(sizeof(KrShapePropertyRecord) == kKrShapePropertyRecordSize, "shape-property record: 1,876 bytes");
static_assert(offsetof(KrShapePropertyRecord, quickStyle) == 8, "quick style at +8");
static_assert(offsetof(KrShapePropertyRecord, fill) == 24, "fill at +24");
static_assert(offsetof(KrShapePropertyRecord, lineColor) == 1364, "line colour at +1364");
static_assert(offsetof(KrShapePropertyRecord, lineStyle) == 1556, "line style at +1556");
static_assert(offsetof(KrShapePropertyRecord, shadow) == 1592, "shadow at +1592");
static_assert(offsetof(KrShapePropertyRecord, reflection) == 1620, "reflection at +1620");
static_assert(offsetof(KrShapePropertyRecord, glow) == 1640, "glow at +1640");
static_assert(offsetof(KrShapePropertyRecord, softEdge) == 1656, "soft edge at +1656");
static_assert(offsetof(KrShapePropertyRecord, format3D) == 1664, "3-D format at +1664");
static_assert(offsetof(KrShapePropertyRecord, rotation3D) == 1716, "3-D rotation at +1716");
static_assert(offsetof(KrShapePropertyRecord, pictureCorrection) == 1744, "picture correction at +1744");
static_assert(offsetof(KrShapePropertyRecord, pictureColor) == 1756, "picture colour at +1756");
static_assert(offsetof(KrShapePropertyRecord, cropping) == 1788, "cropping at +1788");
static_assert(offsetof(KrShapePropertyRecord, size) == 1836, "size at +1836");
static_assert(offsetof(KrShapePropertyRecord, location) == 1856, "location at +1856");
static_assert(offsetof(KrShapePropertyRecord, textBox) == 1872, "text box at +1872");

// The records of one format query: exactly one is set, the others null.
struct KrFrameFormatRequest {
  KR_FRAME_FORMAT_QUICK_STYLE* quickStyle = nullptr;
  KR_FRAME_FORMAT_FILL* fill = nullptr;
  KR_FRAME_FORMAT_LINE_COLOR* lineColor = nullptr;
  KR_FRAME_FORMAT_LINE_STYLE* lineStyle = nullptr;
  KR_FRAME_FORMAT_SHADOW* shadow = nullptr;
  KR_FRAME_FORMAT_REFLECTION* reflection = nullptr;
  KR_FRAME_FORMAT_GLOW* glow = nullptr;
  KR_FRAME_FORMAT_SOFTEDGE* softEdge = nullptr;
  KR_FRAME_FORMAT_3D_FORMAT* format3D = nullptr;
  KR_FRAME_FORMAT_3D_ROATION* rotation3D = nullptr;
  KR_FRAME_FORMAT_PICTURE_CORRECTION* pictureCorrection = nullptr;
  KR_FRAME_FORMAT_PICTURE_COLOR* pictureColor = nullptr;
  int32_t* artisticEffect = nullptr;
  KR_FRAME_FORMAT_CROPPING* cropping = nullptr;
  KR_FRAME_FORMAT_SIZE* size = nullptr;
  KR_FRAME_FORMAT_LOCATION* location = nullptr;
  int32_t* textBox = nullptr;
};

// The record as its 1,876 little-endian bytes, and back. `from` holds the
// record's bytes from `skip` on (a queued command carries them from byte 2,
// after the event type), `size` bytes of them; bytes past them read as 0.
void KrEncodeShapeProperty(const KrShapePropertyRecord& record, uint8_t out[kKrShapePropertyRecordSize]);
void KrDecodeShapeProperty(const uint8_t* from, size_t size, size_t skip, KrShapePropertyRecord* out);

// The fill picture's pixel address (null when none).
const void* KrShapeFillPixels(const KR_FRAME_FORMAT_FILL_PICTURE& picture);
void KrSetShapeFillPixels(KR_FRAME_FORMAT_FILL_PICTURE* picture, const void* pixels);
