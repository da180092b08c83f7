// The document-wide tables of an HWP 5.0 file ("DocInfo" stream): face
// names, border fills, character shapes, tab definitions, paragraph shapes
// and styles, kept as plain records. The body refers to them by index;
// converting them into the word-processor model is Hwp50Convert's job.
//
// Records are read as far as their size reaches: a short record keeps the
// fields it holds and zeros for the rest. Every table holds at most
// kHwpTableLimit entries (ids in the body are 16-bit), so a stream of tiny
// records cannot make the tables grow past its own size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kHwpTableLimit = 65535;
constexpr uint32_t kHwpFaceNameLimit = 64;
constexpr uint32_t kHwpNameLimit = 8192;

struct Hwp50Border {
  uint8_t kind = 0;
  uint8_t width = 0;
  uint32_t colour = 0;
  // A width in twips that stands for the width code (HWP 3.0 lines have
  // widths of their own); 0 when the code holds.
  int16_t twips = 0;
};

// A two-colour gradient (kind 1 linear, 2 radial, 3 conical, 4 square;
// angle in degrees, centre in percent).
struct Hwp50Gradient {
  uint8_t kind = 0;
  int32_t angle = 0;
  int32_t centreX = 0;
  int32_t centreY = 0;
  uint32_t colour1 = 0;
  uint32_t colour2 = 0;
};

struct Hwp50BorderFill {
  uint16_t property = 0;
  Hwp50Border sides[4];  // left, right, top, bottom
  Hwp50Border diagonal;
  uint32_t fillKind = 0;  // bit 0 colour, bit 1 image, bit 2 gradient
  uint32_t backColour = 0xFFFFFFFFu;
  uint32_t patternColour = 0;
  uint32_t patternKind = 0xFFFFFFFFu;
  bool hasBackground = false;
  Hwp50Gradient gradient;  // fill bit 2
};

// Reads a gradient block: kind, angle, centre x and y, blur, a colour count
// (two colours are read whatever it says), the two colours.
void Hwp50ReadGradient(class Hwp50RecordReader* r, Hwp50Gradient* g);

struct Hwp50CharShape {
  uint16_t faceIds[7] = {0, 0, 0, 0, 0, 0, 0};
  uint8_t ratios[7] = {0, 0, 0, 0, 0, 0, 0};
  int8_t spacings[7] = {0, 0, 0, 0, 0, 0, 0};
  uint8_t relativeSizes[7] = {0, 0, 0, 0, 0, 0, 0};
  int8_t offsets[7] = {0, 0, 0, 0, 0, 0, 0};
  int32_t baseSize = 0;  // 1/100 point
  uint32_t property = 0;
  int8_t shadowX = 0;
  int8_t shadowY = 0;
  uint32_t textColour = 0;
  uint32_t underlineColour = 0;
  uint32_t shadeColour = 0xFFFFFFFFu;
  uint32_t shadowColour = 0;
  uint16_t borderFillId = 0;
  // Style bits of the text's looks beyond those of the property word
  // (HWP 3.0 shadows).
  uint16_t extraStyle = 0;
};

struct Hwp50TabStop {
  int32_t position = 0;
  uint8_t kind = 0;
  uint8_t fill = 0;
};

struct Hwp50TabDef {
  uint32_t property = 0;
  std::vector<Hwp50TabStop> stops;
};

struct Hwp50ParaShape {
  uint32_t property1 = 0;
  // Twips: the stored values are divided by ten as they are read.
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  int32_t indent = 0;
  int32_t spaceAbove = 0;
  int32_t spaceBelow = 0;
  int32_t lineSpacing = 0;
  uint16_t tabDefId = 0;
  uint16_t numberingId = 0;
  uint16_t borderFillId = 0;
  int16_t borderSpacing[4] = {0, 0, 0, 0};  // left, right, top, bottom
  uint32_t property2 = 0;
  uint32_t property3 = 0;
  int32_t lineSpacing2 = 0;
  bool hasSecondSpacing = false;
};

struct Hwp50NumberLevel {
  uint32_t property = 0;  // bits 5-8 the number format
  uint16_t distance = 0;
  uint32_t charShapeId = 0xFFFFFFFFu;
  std::u16string format;  // "^n" stands for level n's number
};

struct Hwp50Numbering {
  Hwp50NumberLevel levels[7];
  uint16_t start = 1;
};

struct Hwp50Bullet {
  uint32_t property = 0;
  uint32_t charShapeId = 0xFFFFFFFFu;
  uint16_t character = 0;
};

struct Hwp50Style {
  std::u16string localName;
  std::u16string englishName;
  uint8_t property = 0;
  uint8_t nextStyle = 0;
  uint16_t language = 0;
  uint16_t paraShapeId = 0;
  uint16_t charShapeId = 0;
};

// A binary-data item: a linked file, or a stream of the "BinData" storage.
struct Hwp50BinItem {
  uint16_t property = 0;  // bits 0-3 kind: 0 link, 1 embedded, 2 storage
  uint16_t number = 0;    // embedded and storage items
  std::u16string extension;
  std::u16string absolutePath;  // links
  uint32_t kind() const { return property & 0xF; }
};

struct Hwp50DocInfo {
  uint16_t sectionCount = 0;
  std::vector<uint32_t> idCounts;  // the ID-mapping slots
  std::vector<std::u16string> hangulFaces;
  std::vector<std::u16string> latinFaces;
  std::vector<Hwp50BorderFill> borderFills;  // referred to by 1-based ids
  std::vector<Hwp50CharShape> charShapes;
  std::vector<Hwp50TabDef> tabDefs;
  std::vector<Hwp50ParaShape> paraShapes;
  std::vector<Hwp50Numbering> numberings;  // referred to by 1-based ids
  std::vector<Hwp50Bullet> bullets;        // referred to by 1-based ids
  std::vector<Hwp50Style> styles;
  uint32_t binDataCount = 0;
  std::vector<Hwp50BinItem> binItems;  // referred to by 1-based ids
  uint32_t version = 0;  // the FileHeader's version word
};

// Reads the whole (inflated) DocInfo stream. kHwpOk; kHwpCorrupt for a
// broken record layer or a refused length (a face name above 64 units, a
// name or number format above 8,192, a tab count above 8,192);
// kHwpNoMemory. The tables keep
// what was read before a failure. `version` is the FileHeader's word.
int32_t Hwp50ReadDocInfo(const uint8_t* bytes, uint32_t size, uint32_t version, Hwp50DocInfo* info);

// The name under which binary-data item `id` (1-based) is found: a link's
// absolute path, or "BIN%04X." and the extension for the other kinds (each
// extension unit cut to its low byte). Empty for id 0 or an unknown id.
std::string Hwp50BinDataStreamName(const Hwp50DocInfo& info, uint32_t id);
