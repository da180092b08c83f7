// A writer of .kmv viewer files for tests and fixtures. The engine only
// reads these files; this lays them out as the format says: a header text,
// then blocks (a kind-1 block of document records, kind-2 blocks holding one
// page list each, with the page number as id, or 0 for shared lists). Page
// lists and document records are serialised by the engine's own writers; raw
// blocks let a test lay out hostile files.
//
// The writer's serialisers use the engine heap: build it while a heap is up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KrObjectList;
class KrRecordView;
class KrRunList;

class KmvTestWriter {
 public:
  explicit KmvTestWriter(const std::u16string& headerText = u"KMV-Gintrex-1.0");

  // The document records of `doc` as a kind-1 block (compressed when they
  // take more than 1,024 bytes).
  void documentBlock(const KrRecordView& doc);
  // A page list as a kind-2 block (never compressed); id 0 is a shared list.
  void pageBlock(uint32_t id, const KrObjectList& list);
  // Any block, its lengths as given (they need not match the payload).
  void rawBlock(uint8_t kind, uint8_t flag, uint32_t id, uint32_t stored, uint32_t raw,
                const std::vector<uint8_t>& payload);
  void rawBytes(const std::vector<uint8_t>& bytes);

  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  bool save(const std::string& path) const;

  // A page list's serialised bytes (the payload of its block).
  static std::vector<uint8_t> serialise(const KrObjectList& list);
  static std::vector<uint8_t> serialiseDocument(const KrRecordView& doc);

 private:
  std::vector<uint8_t> m_bytes;
};

// Builders of fixture content.
// A text line at (x, baseline y) of `text` in font `font`, h high.
KrRunList* KmvTextLine(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& text,
                       uint16_t font = 0);
// A 24-bit BMP file of w x h pixels: a gradient with a dark frame.
std::vector<uint8_t> KmvSampleBmp(int32_t w, int32_t h);
// The fixtures the sample set holds, by name: "text", "pictures", "shapes",
// "grid", "mixed" (all of them on two pages with a shared list),
// "sheet" (a workbook's exported page: a grid of 300 rows) and "links" (a
// text page with two hyperlink areas).
bool KmvWriteSample(const std::string& name, const std::string& path);
