// The common object data of a BIFF OBJ record and the cursor it is read
// through (xlsSheetObj::readObjectRecord).
//
// Both record layouts, as the cursor sees them (it starts at the kind):
//
//   BIFF8 (the common-object sub-record, after its id 0x15 and length)
//     offset  size  meaning
//     0       2     kind (read by whoever chose the object's class)
//     2       2     identifier
//     4       2     options (bit 0 locked, bit 4 printed, ...)
//     6       12    reserved
//   BIFF5 (after the record's 4-byte object count)
//     0       2     kind
//     2       2     identifier
//     4       2     options
//     6       16    anchor: column, x offset (1/1024), row, y offset (1/256), twice
//     22      2     macro length
//     24      6     reserved
//
// A BIFF8 object takes everything else from the drawing layer: the shape's
// properties (xlsDrawingProps), which the cursor carries when they are
// known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "sheet/book/xlsSheet.h"

struct xlsChartStream;

// What the drawing layer says of one shape: its shape record (type, id,
// flags), anchors and property table.
struct xlsDrawingProps {
  // The shape record.
  uint16_t type = 0;
  uint32_t id = 0;
  bool group = false, flipH = false, flipV = false;
  // The cell anchor, the place inside the parent group and, for a group,
  // the box its members' places are given in.
  bool anchored = false, childAnchored = false, groupBox = false;
  xlsAnchor anchor;
  KrRect child{0, 0, 0, 0}, box{0, 0, 0, 0};
  // The property table.
  bool filled = true, lined = true, hidden = false;
  bool fillSet = false, lineSet = false;
  uint32_t fillColour = 0xFFFFFF, lineColour = 0x000000;
  uint32_t fillType = 0;
  int32_t fillAlpha = 255;
  // A shade fill (types 4 to 8): its second colour, and the kind (1 along
  // a line, 5 from a corner, 6 from the centre) and variant (1 to 4) its
  // properties give, in their order; the angle (16.16 degrees).
  uint32_t fillBackColour = 0xFFFFFF;
  int32_t gradientKind = 0, gradientVariant = 0;
  int32_t fillAngle = 0;
  // The gradient style code of the shade (0 when it names none): a line's
  // angle of 45, 90 or 135 degrees (and the opposite ones) turns it into a
  // diagonal or an upright line.
  int32_t gradientStyle() const;
  int64_t lineWidth = 9525;
  int32_t dash = 0;
  // The line's arrowheads at its start and end (the drawing layer's kinds:
  // 0 none, 1 triangle, 2 stealth, 3 diamond, 4 oval, 5 open), each with
  // its width and length class (0 narrow or short, 1 medium, 2 wide or long).
  int32_t startArrow = 0, endArrow = 0;
  int32_t startArrowWidth = 1, startArrowLength = 1, endArrowWidth = 1, endArrowLength = 1;
  int32_t rotation = 0;
  uint32_t blip = 0;
  int32_t adjust[8] = {};
  uint8_t adjustGiven[8] = {};
  int32_t insets[4] = {91440, 45720, 91440, 45720};
  std::u16string name, description;
  // The outline of a free form: its coordinate box and the complex data of
  // its vertices, segments and guides (each an array with its header).
  int32_t geometry[4] = {0, 0, 21600, 21600};
  // The picture's crop from the top, bottom, left and right (16.16 fractions).
  int32_t crop[4] = {0, 0, 0, 0};
  // The classic shadow: on, colour, offsets in EMU.
  bool shadow = false;
  uint32_t shadowColour = 0x808080;
  int32_t shadowX = 25400, shadowY = 25400;
  std::vector<uint8_t> vertices, segments, guides;
  // The shadow's kind (0 offset, 1 double, 2 rich, 3 shape, 4 drawing, 5
  // embossed), second colour, opacity (0-255), second offset (EMU) and its
  // scales, perspective and origin (the shadow record's units).
  int32_t shadowType = 0;
  uint32_t shadowHighlight = 0xCBCBCB;
  int32_t shadowAlpha = 255;
  int32_t shadowSecondX = 0, shadowSecondY = 0;
  int32_t shadowScale[4] = {0, 0, 0, 0};  // x to x, y to x, x to y, y to y
  int32_t shadowPerspective[2] = {0, 0};
  int32_t shadowOrigin[2] = {0, 0};
  bool shadowExtras = false;  // any of the fields above given
  // The line's compound kind (0 single, 1 double, 2 thick-thin, 3
  // thin-thick, 4 triple) and opacity (0-255).
  int32_t lineStyle = 0;
  int32_t lineAlpha = 255;
  // The picture's colour changes: contrast and brightness in percent
  // (-100..100; 0 none) and its transparent colour.
  int32_t contrast = 0, brightness = 0;
  bool transparentGiven = false;
  uint32_t transparentColour = 0;
  // The colours of a shade fill along its way: each a colour and its place
  // (16.16 fraction of the way), in the file's order.
  std::vector<std::pair<uint32_t, int32_t>> shadeColours;
  // A picture fill's picture: the drawing layer's picture number (1 the
  // first), or the id of a picture the table holds itself.
  uint32_t fillBlip = 0;
  uint32_t fillPicture = 0;
  // WordArt: its text and face, alignment (0 stretched, 1 centred, 2 left,
  // 3 right, 4 letters justified, 5 words justified), size in points and
  // styles.
  std::u16string wordArtText, wordArtFont;
  int32_t wordArtAlign = 1, wordArtSize = 36;
  uint8_t wordArtBold = 0, wordArtItalic = 0, wordArtUnderline = 0, wordArtStrike = 0, wordArtVertical = 0;
  // The shape's click hyperlink (the link kinds of xlsObjHyperlink).
  bool hyperlinkGiven = false;
  int32_t hyperlinkKind = 0;
  std::u16string hyperlinkTarget, hyperlinkLocation;
  // The 3-D properties as given (ids 0x280-0x2FF), turned into the shape's
  // body and view when the body's booleans switch it on.
  std::vector<std::pair<uint16_t, uint32_t>> threeD;
  // Resets the property table, keeping the shape record and anchors.
  void resetTable();
};

// A bounded little-endian cursor over one record's bytes. Reading past the
// end answers 0 and marks the cursor failed; it never reads outside.
class xlsObjectRecordReader {
 public:
  xlsObjectRecordReader(const uint8_t* data, size_t size, bool biff8)
      : unicode(biff8), version(biff8 ? 11 : 4), data_(data), size_(data != nullptr ? size : 0), biff8_(biff8) {}

  uint8_t u8();
  uint16_t u16();
  void skip(size_t n);
  bool failed() const { return failed_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool biff8() const { return biff8_; }

  // Texts read through the cursor: with `unicode` set a character count
  // is followed by an option byte (bit 0: 16-bit units) and the units;
  // clear, by that many bytes of `codePage`. A text running past the end
  // is cut there and marks the cursor failed.
  bool unicode;
  // The workbook's version code: 4 and 5 for BIFF5 files, 11, 12 and 13
  // for BIFF8 files (12 and 13 from the producer's record).
  int32_t version;
  int32_t codePage = 1252;
  KrString chars(uint32_t count);
  // A text with its own count before it: two bytes in BIFF8, one before.
  KrString prefixedText();

  // The drawing layer's properties of the shape (borrowed), or null.
  const xlsDrawingProps* drawingProps = nullptr;
  // The workbook's pictures by the drawing layer's picture numbers (1 the
  // first; borrowed), or null.
  const std::vector<uint32_t>* blips = nullptr;
  // A chart frame's chart substream, taken by the frame that reads it.
  std::unique_ptr<xlsChartStream>* chart = nullptr;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool biff8_;
  bool failed_ = false;
};

// The common object data as read: the option bits kept one a byte (BIFF5:
// bits 0, 1, 2, 4, 7, 8, 9, 10 in that order; BIFF8: bits 0 and 4).
struct xlsObjectCommonData {
  uint16_t kind = 0;
  uint16_t id = 0;
  uint16_t options = 0;
  uint8_t states[8] = {};
  bool prints = true;  // BIFF8: the options' print bit
  bool hasAnchor = false;  // BIFF5 only
  xlsAnchor anchor;
  uint16_t macroLength = 0;
};

// Reads the common object data; false (and `out` untouched) when the
// record is too short for it.
bool xlsReadObjectCommonData(xlsObjectRecordReader& reader, xlsObjectCommonData* out);
