// The character and paragraph formats of the RTF reader: one of each per
// open group, changed by the property words, and their conversion into the
// pooled property records of the word-processor document.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpCharProps;
class KwpParaProps;

// Style flags of a character format.
enum : uint8_t {
  kRtfStyleItalic = 0x01,
  kRtfStyleBold = 0x02,
  kRtfStyleUnderline = 0x04,
  kRtfStyleSuperscript = 0x20,
  kRtfStyleSubscript = 0x40,
  kRtfStyleStrike = 0x80,
};

constexpr int32_t kRtfFaceBytes = 40;
constexpr int32_t kRtfTabStops = 10;

// Every field is compared, so a format is always built from reset().
// Text without a size word is 12 point: the file format's own default of 24
// half points, which every writer of RTF relies on.
constexpr int32_t kRtfDefaultSize = 240;

struct RtfCharFormat {
  int32_t language;
  uint32_t colour;
  int32_t size;  // twips
  uint8_t hidden;
  uint8_t style;
  uint8_t highlighted;  // \highlight with a colour
  uint32_t highlight;   // the highlight's colour
  int32_t faceCodePage;  // the code page the face names are written in
  char eastAsianFace[kRtfFaceBytes];
  char latinFace[kRtfFaceBytes];

  void reset();
  bool equals(const RtfCharFormat& other) const;
};

struct RtfParaFormat {
  int32_t leftIndent;
  int32_t rightIndent;
  int32_t firstIndent;
  int32_t lineSpacing;  // \sl as given (twips; negative: exactly)
  int32_t lineMultiple; // \slmult
  int32_t spaceAfter;
  int32_t spaceBefore;
  int32_t align;  // 0 left, 1 right, 2 centre, 3 justified, 4 distributed
  uint32_t borderSides;  // 1 top, 2 bottom, 4 left, 8 right
  int32_t borderStyle;
  int32_t borderWidth;
  uint32_t borderColour;
  int32_t pattern;
  int32_t shading;
  int32_t patternColour;  // colour-table index, -1 none
  int32_t backColour;     // colour-table index, -1 none
  int32_t tabPos[kRtfTabStops];  // 0: a free slot
  int32_t tabLeader[kRtfTabStops];
  uint8_t tabKind[kRtfTabStops];
  uint8_t nextTabKind;    // the kind word read before the next \tx
  uint8_t inTable;        // \intbl
  uint8_t nesting;        // \itap: the depth of the table the paragraph is in
  uint8_t keepFlags;      // 0x20 \keepn, 0x40 \keep, 0x80 \pagebb (the document's bits)
  uint8_t contextual;     // \contextualspace: no space towards a paragraph of the same style
  int32_t style;          // \s: the number of the paragraph's style (0 without one)
  int32_t nextTabLeader;  // the leader word read before the next \tx

  void reset();
  bool equals(const RtfParaFormat& other) const;
  // \tx: a stop at the position with the kind and leader read before it.
  // At most ten stops are kept.
  void addTab(int32_t position);
};

// The document record of a character format: faces from the document's
// font table, size, style bits and colour.
void RtfFillCharProps(KwpDoc* doc, const RtfCharFormat& format, KwpCharProps* out);
// The document record of a paragraph format whose single line is
// `lineFactor` percent of the text's size (the height its face gives).
void RtfFillParaProps(const RtfParaFormat& format, uint32_t borderColour, double lineFactor,
                      KwpParaProps* out);
// Registers a face name written in a code page (0: as Latin-1) in the
// document's font table; names over 32 bytes are left out. The face's
// index, or -1 when it was not registered.
int32_t RtfRegisterFace(KwpDoc* doc, const char* face, int32_t codePage);
// The single-line height, in percent of the size, of a character format's
// Latin face (120 for a face the class table does not know).
double RtfLineFactor(KwpDoc* doc, const RtfCharFormat& format);
// The alignment code of the document for a paragraph alignment.
uint8_t RtfDocumentAlign(int32_t align);
// The left indent the document stores: the indent of the leftmost line.
int32_t RtfDocumentLeftIndent(int32_t leftIndent, int32_t firstIndent);
