// The drawing layer of a BIFF8 workbook. The globals' MSODRAWINGGROUP
// records hold the workbook's pictures (the OfficeArt BLIP store); each
// sheet's MSODRAWING records hold its shape tree, with the OBJ, TXO and
// NOTE records that follow each shape's client data. XlsDrawingReader
// gathers both as the record reader meets them and turns them into the
// sheet's objects and comments at the end of the sheet.
//
// Every length of the OfficeArt headers is checked against its container
// and the gathered bytes: a record that claims more is refused, the shape
// keeps its defaults and reading resumes after the container.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "sheet/book/xlsSheetObj.h"

class xlsBook;
class KrStorage;
class xlsSheet;
struct xlsHyperlink;

// The pictures of the BLIP store in store order (0: a slot without a
// picture the engine reads), added to the workbook's picture cache.
std::vector<uint32_t> XlsReadBlipStore(const uint8_t* data, size_t size, xlsBook* book);

// A HLINK record (BIFF8) as a cell hyperlink: false when the record is too
// short for what its flags announce (every length is checked against it).
bool XlsReadHyperlink(const uint8_t* data, size_t size, xlsHyperlink* out);
// A HLINKTOOLTIP record: the range and the tooltip text; false when short.
bool XlsReadHyperlinkTooltip(const uint8_t* data, size_t size, int32_t range[4], KrString* tooltip);

class XlsDrawingReader {
 public:
  // Most bytes of drawing records gathered for one sheet (or the globals).
  static constexpr size_t kMaxBytes = size_t{64} << 20;
  // Nesting bound of shape groups.
  static constexpr int32_t kMaxDepth = 64;

  // The record handlers: MSODRAWING and the CONTINUE records after it, OBJ,
  // TXO (its text and runs arrive in the CONTINUE records after it) and NOTE.
  void addDrawing(const uint8_t* data, size_t size);
  void addObject(const uint8_t* data, size_t size);
  void addTextObject(const uint8_t* data, size_t size);
  void addTextContinue(const uint8_t* data, size_t size);
  void addNote(const uint8_t* data, size_t size);
  // The chart substream after a chart's OBJ record: it becomes the chart of
  // that object's frame (a substream after any other record is dropped).
  void addChart(std::unique_ptr<xlsChartStream> chart);
  bool expectsText() const { return textPending_ > 0; }

  // Builds the sheet's objects and comments; the number of objects added.
  // Pictures name entries of `blips` (the globals' store); the text runs
  // name the fonts of the file, whose weight and slant `fontStyles` gives
  // (bit 0 bold, bit 1 italic, by the font index as the records write it).
  // `fonts`, when given, holds the whole look of each font by the same
  // index (height, face, underline, colour), which the text runs then take.
  struct RunFont {
    int32_t height = 0;  // twips, 0: the run's default
    std::string face;    // UTF-8, empty: the workbook's default face
    uint8_t underline = 0;
    uint8_t hasColour = 0;
    uint32_t colour = 0;  // 0x00BBGGRR
  };
  int32_t finish(xlsSheet* sheet, const std::vector<uint32_t>& blips,
                 const std::vector<uint8_t>& fontStyles = std::vector<uint8_t>(),
                 const std::vector<RunFont>* fonts = nullptr);
  bool truncated() const { return truncated_; }
  // Where the pictures of embedded objects find their object storages (the
  // workbook's compound file), asked for on the first such object; without
  // it the objects keep only the storage's name.
  void setObjectStorage(std::function<KrStorage*()> provider) { objectStorage_ = std::move(provider); }

  // What an OBJ record says beyond its kind: the state of a form control
  // (check box ticks, scroll bar and spinner values) and, for a picture of
  // an embedded object, the storage ("MBD0000ABCD") its data lives in.
  struct ObjDetails {
    xlsControlState control;
    uint8_t embedded = 0;
    std::string storage;
  };
  // Reads the sub-records of an OBJ record after its common object data.
  static ObjDetails readObjDetails(const uint8_t* data, size_t size);

 private:
  std::function<KrStorage*()> objectStorage_;
  struct ObjRecord {
    uint16_t kind = 0;
    uint16_t id = 0;
    std::vector<uint8_t> common;  // the common object data, from the kind on
    ObjDetails details;
  };
  struct TextRecord {
    std::u16string text;
    int32_t expected = 0;  // characters the TXO announced
    uint16_t options = 0;
    uint16_t rotation = 0;  // 0 across, 1 stacked, 2 turned left, 3 turned right
    std::vector<std::pair<uint16_t, uint16_t>> runs;  // first character, font
  };
  struct Note {
    int32_t row = 0, col = 0;
    uint16_t options = 0;
    uint16_t objectId = 0;
    KrString author;
  };
  std::vector<uint8_t> drawing_;
  std::vector<ObjRecord> objects_;
  // The chart substreams by the index of their object record.
  std::vector<std::pair<size_t, std::unique_ptr<xlsChartStream>>> charts_;
  std::vector<TextRecord> texts_;
  std::vector<Note> notes_;
  int32_t textPending_ = 0;  // CONTINUE records of the last TXO still to come
  bool textRead_ = false;    // the last TXO's text is in; the runs come next
  bool truncated_ = false;
};
