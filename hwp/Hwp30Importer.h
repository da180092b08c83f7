// Hwp30Importer: an HWP 3.0 document (one little-endian file: a 30-byte
// signature, the document information, the summary, an optional
// information block and the body, raw deflate data when the document
// information says so) into the current word-processor document.
//
// The body's font names, styles, character and paragraph shapes become the
// tables the HWP 5.0 placement works from, and its paragraphs, with their
// notes, headers, footers and boxes (tables, text boxes, equations), become
// the same paragraph records, so both versions share one way into the
// model. Reading pauses once the document holds more than pageLimit + 1
// pages and resumes with the next paragraph of the main list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hwp/Hwp50Importer.h"
#include "hwp/Hwp50Section.h"

// HWP 3.0 lengths (1/1800 inch) as twips, rounded half away from zero.
int32_t Hwp30UnitToTwips(int32_t value);

// An HWP 3.0 colour index at a percentage as RGB (red in the low byte),
// blended toward white below 100 percent; -1 for 0 percent.
int32_t HwpShadeColor(int32_t percent, int32_t colourIndex, bool darkGreen);

// The text of a date code: its 94 bytes of data (forty format codes, then
// year, month, weekday, day, hour and minute), the format expanded.
std::u16string Hwp30ExpandDateCode(const uint8_t* data);

// The head an outline number puts in front of its paragraph: its 62 bytes of
// data (kind, type, level, seven numbers, seven styles, seven pairs of the
// characters before and after).
std::u16string Hwp30OutlineText(const uint8_t* data);
// The list definition an outline number's data gives its paragraph: the
// number format of its one level (-1: an empty level) and the level the
// paragraph's lines take.
void Hwp30OutlineNumbering(const uint8_t* data, int16_t* format, uint8_t* lineLevel);

class Hwp30Importer : public Hwp50Importer {
 public:
  explicit Hwp30Importer(const char* path);
  ~Hwp30Importer() override;

  bool loadUpToPage(int32_t pageLimit) override;

  // The paper and margins of the document information, for the tests.
  const Hwp50PageDef& pageDef() const { return m_pageDef; }

  // Writes `length` bytes to a new file of the engine's temporary folder,
  // named after `name` and made unique; the importer deletes it when it is
  // released. The path, or an empty string (-16 recorded when the folder
  // or the file cannot be had, -1 without memory).
  std::string writeTempFile(const uint8_t* data, const std::string& name, uint32_t length);
  // The native data of OLE object `name` (a storage of the document's
  // compound file, written out while reading the blocks after the body)
  // into `object`; false when the file, the object or its native data is
  // missing.
  bool openHwp30OleObject(const std::string& name, class KrOleObject* object);
  // The files written so far, for the tests.
  const std::vector<std::string>& tempFiles() const { return m_tempFiles; }

  // Nested boxes, lists and paragraphs go at most this deep.
  static constexpr int32_t kDepthLimit = 32;

 private:
  struct Source;
  int32_t sourceVersion() const override { return 3; }
  bool loadOleNative(const class HwpObjectRecord& record, class KrOleObject* object) override;
  bool openFile(KwpDoc* doc);
  bool readHead(KwpDoc* doc);
  // Title, subject, author, keywords and comments into the document's
  // properties, when it has them.
  void readSummary(const uint8_t* summary);
  bool readFontNames(KwpDoc* doc);
  bool readStyles(KwpDoc* doc);
  // One paragraph: 1 read, 0 the end of its list, -1 a failure (recorded).
  int32_t readParagraph(Hwp50Paragraph* p, int32_t depth, bool inNote, uint8_t* breaksAfter,
                        bool* newSection, uint8_t* columns, int32_t* gap);
  // A whole paragraph list; false on failure (recorded).
  bool readList(std::vector<Hwp50Paragraph>* out, int32_t depth, bool inNote);
  bool readSpecial(uint16_t code, Hwp50Paragraph* p, int32_t depth, bool inNote,
                   const std::vector<uint16_t>& shapes, uint32_t pos, uint32_t* extra);
  bool readBox(Hwp50Paragraph* p, int32_t depth);
  bool readPicture(Hwp50Paragraph* p, int32_t depth);
  // A drawing: its container head and its first object (a container holds
  // the rest) into `c`'s shape, reading no further than `end`. Objects the
  // reader cannot take end the drawing quietly; false only on failures
  // that end the paragraph (recorded).
  bool readDrawing(size_t end, int32_t depth, Hwp50Control* c);
  // One drawing object and, for a container, its members; null when it
  // gives no shape (`*link` is then 0 when the walk must end).
  std::unique_ptr<Hwp50Shape> readDrawObject(size_t end, int32_t depth, int32_t listDepth,
                                             uint16_t* link);
  // One information block of an object (a 32-bit length, at most 8,192,
  // then its bytes); false (recorded -4) past the bounds.
  bool readDrawInfo(size_t end, std::string* bytes);
  // A line control (special character 14) as a drawn line.
  bool readLineControl(Hwp50Paragraph* p);
  // The added-information blocks after the main list: embedded pictures
  // go to the frames that name them.
  void readAddedInfo(KwpDoc* doc);
  // The OLE block's compound file (`size` bytes): each OLE box named in
  // the body takes the picture its object's storage holds.
  void readOleObjects(KwpDoc* doc, const uint8_t* data, uint32_t size);
  // The hyperlink block: the targets of the body's button links.
  void readLinkTargets(KwpDoc* doc, const uint8_t* data, uint32_t size);
  // The page background block: its colour, and its embedded picture
  // behind the text of the first page.
  void readBackground(KwpDoc* doc, const uint8_t* data, uint32_t size);
  // The 1-based border fill of a cell's four border kinds and shade (one
  // entry for each such look); 0 when the table is full.
  uint16_t cellFill(const uint8_t sides[4], uint8_t shadeRatio, uint8_t shadeColour);
  uint16_t charShape(const uint8_t* shape);
  uint16_t paraShape(const uint8_t* shape);
  void sectionControls(Hwp50Paragraph* p, uint8_t columns, int32_t gap);
  void record(KwpDoc* doc, int32_t code);

  std::vector<uint8_t> m_file;
  Source* m_src = nullptr;  // owned
  Hwp50PageDef m_pageDef;
  std::vector<std::u16string> m_styleNames;
  std::map<std::string, uint16_t> m_charIds;  // shape bytes to the shape's id
  std::map<std::string, uint16_t> m_paraIds;
  std::vector<std::string> m_oleNames;  // OLE boxes' object names, in body order
  std::vector<std::string> m_tempFiles;  // written by writeTempFile, deleted with the importer
  std::string m_olePath;  // the document's compound file of OLE objects, when written
  std::map<std::string, uint16_t> m_cellFills;  // cell looks to their border fills
  std::vector<uint8_t> m_paraColumns;  // column count per paragraph shape
  std::vector<int32_t> m_paraGaps;     // column gap per paragraph shape, twips
  uint16_t m_currentPara = 0;
  bool m_hasPara = false;
  bool m_first = true;
  bool m_pageNumberPlaced = false;
  uint8_t m_pendingBreak = 0;  // breaks after the last paragraph
  int32_t m_sinceCheck3 = 0;
  int32_t m_error = 0;  // first failure met while reading
  bool m_listEnded = false;  // the main list reached its end mark
  bool m_drawEnded = false;  // the drawing being read ran out of its data
};
