// The pictures and simple shapes of BIFF5 sheets, which keep no drawing
// records: each object is an OBJ record of its own (kind, identifier,
// options and cell anchor, then data of its kind), and a picture's bytes
// follow it in an IMDATA record (and the CONTINUE records after it).
//
//   OBJ (BIFF5)   offset  size  meaning
//                 0       4     object count (not used)
//                 4       2     kind (1 line, 2 rectangle, 3 oval, 8 picture, ...)
//                 6       2     identifier
//                 8       2     options
//                 10      16    anchor: column, x offset (1/1024), row, y offset (1/256), twice
//                 26      2     macro length
//                 28      6     reserved
//                 34            rectangles and ovals: back colour, fore colour, fill pattern,
//                               automatic fill, line colour, line style, line weight, automatic line;
//                               lines: line colour, style, weight, automatic, end options (2),
//                               direction (0 down right, 1 down left, 2 up left, 3 up right)
//   IMDATA        0       2     format: 2 metafile (environment 1) or picture, 9 bitmap
//                 2       2     environment: 1 Windows, 2 Macintosh
//                 4       4     byte count of the data
//                 8             the data
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sheet/book/xlsSheetObj.h"

struct XlsBiff5Object {
  // Kind, identifier, options and anchor, which the object reads.
  xlsObjectCommonData common;
  uint16_t kind() const { return common.kind; }
  // Rectangles and ovals: palette indexes of the fill and the line, the
  // fill pattern (0 none) and the line style (5 none) and weight (0-3).
  // The fill's back colour (fillColour, which the shape is filled with)
  // and its fore colour.
  uint8_t fillColour = 0, lineColour = 0, pattern = 0, lineStyle = 0, lineWeight = 0;
  uint8_t foreColour = 1;
  // The workbook's version code (4, or 5 and 12 from the producer's record).
  int32_t version = 4;
  bool autoFill = false, autoLine = false;
  uint8_t direction = 0;  // lines
};

// A BIFF5 line style byte as the shape's line style (0: no line; a byte
// past the known ones is solid) and a weight byte (0-3) in twips.
int32_t Biff5LineStyle(uint8_t style);
int32_t Biff5LineWeight(uint8_t weight);

// Reads a BIFF5 OBJ record; false when it is too short for its common
// object data.
bool XlsReadBiff5Object(const uint8_t* data, size_t size, XlsBiff5Object* out);

// The picture file (a Windows metafile with its placeable header, or a
// BMP file) an IMDATA record's data make; false when the format is not
// one the engine draws or the data are not what the format says.
// `format` and `environment` are the record's first two words.
bool XlsImageDataToFile(uint16_t format, uint16_t environment, const uint8_t* data, size_t size,
                        std::vector<uint8_t>* file);

class xlsSheet;

// The sheet object of a BIFF5 OBJ record: a picture showing `pictureId`
// (kind 8), a line, a rectangle or an oval in its colours (palette indexes of the
// sheet's workbook), or null for the kinds not drawn this way.
xlsSheetObj* XlsMakeBiff5Object(const XlsBiff5Object& record, xlsSheet* sheet, uint32_t pictureId);

// Gathers one IMDATA record and its CONTINUE records: the data announced,
// never more than the records carry nor kMaxBytes.
class XlsImageDataReader {
 public:
  static constexpr uint32_t kMaxBytes = 64u << 20;
  // Starts with the IMDATA record; false when its header is cut.
  bool begin(const uint8_t* data, size_t size);
  void addContinue(const uint8_t* data, size_t size);
  bool active() const { return active_; }
  bool complete() const { return active_ && bytes_.size() >= want_; }
  // The picture file of the gathered data (false when short or refused);
  // the reader is idle afterwards.
  bool finish(std::vector<uint8_t>* file);
  void reset();

 private:
  bool active_ = false;
  uint16_t format_ = 0, environment_ = 0;
  uint32_t want_ = 0;
  std::vector<uint8_t> bytes_;
};
