// The document records of a viewer document (the kind-1 block of a .kmv
// file): the document information and the entries of the tables that page
// records name by index. Fields follow the stream order; values this engine
// only carries are named by width and written back as they came.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/records/KrCellFormat.h"
#include "kwp/records/KrFontEntry.h"
#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;

// Type 50: the kind of the document the file was made from (a file-format
// code of KrGetFileFormat), three 16-bit values and the title.
struct KrDocInfo {
  static constexpr int32_t kType = 50;
  uint8_t kind = 0;
  uint16_t values[3] = {0, 0, 0};
  KrString title;

  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;
};

// Type 52: a line and fill style. Colours 0x00BBGGRR; all ones: none.
class KrStyleEntry {
 public:
  KR_VIEWER_HEAP_NEW
  static constexpr int32_t kType = 52;
  static constexpr uint32_t kNoColour = 0xFFFFFFFFu;
  static constexpr uint8_t kNoLine = 255;

  bool hasLine() const { return lineColour != kNoColour && lineStyle != kNoLine; }
  bool hasFill() const { return fillColour != kNoColour; }
  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;

  int16_t lineWidth = 0;  // document units
  uint8_t compound = 0;   // the pen's compound kind
  uint32_t lineColour = kNoColour;
  uint32_t fillColour = kNoColour;
  uint16_t value = 0;
  uint8_t lineStyle = 0;  // the pen style
};

// Type 77: a short text with two small values.
class KrTextItem {
 public:
  KR_VIEWER_HEAP_NEW
  static constexpr int32_t kType = 77;
  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;

  uint8_t value8 = 0;
  KrString text;
  uint16_t value16 = 65535;
};

// Type 83: two 16-bit values.
class KrIndexPair {
 public:
  KR_VIEWER_HEAP_NEW
  static constexpr int32_t kType = 83;
  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;

  uint16_t values[2] = {0, 0};
};

// Type 95: a byte string (a picture's file bytes, for instance) with two
// 16-bit values. Owns its bytes.
class KrDataItem {
 public:
  KR_VIEWER_HEAP_NEW
  static constexpr int32_t kType = 95;
  KrDataItem() = default;
  ~KrDataItem();
  KrDataItem(const KrDataItem&) = delete;
  KrDataItem& operator=(const KrDataItem&) = delete;

  int32_t read(KrIODevice* device, uint32_t length);
  int32_t write(KrIODevice* device) const;
  // Copies the bytes (at most 65535); false when memory is short.
  bool setBytes(const uint8_t* data, int32_t n);

  uint16_t values[2] = {0, 0};
  uint8_t* bytes = nullptr;  // owned (KrMalloc); null when there are none
  uint16_t size = 0;
};

// Type 51 (KrFontEntry) and 53 (KrCellFormat) bodies. A font entry read from
// the stream starts as KrFontEntryDefault(): all zero but both colours all
// ones and the scale 100.
KrFontEntry KrFontEntryDefault();
int32_t KrReadFontEntry(KrIODevice* device, uint32_t length, KrFontEntry* out);
int32_t KrWriteFontEntry(KrIODevice* device, const KrFontEntry& entry);
int32_t KrReadCellFormat(KrIODevice* device, uint32_t length, KrCellFormat* out);
int32_t KrWriteCellFormat(KrIODevice* device, const KrCellFormat& format);
