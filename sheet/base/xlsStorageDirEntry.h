// One 128-byte directory entry of a compound file that holds an embedded
// object's storage: read from the directory stream, changed in memory by
// the storage code, written back when it changed.
//
//   offset  size  meaning (little-endian)
//        0    64  name, up to 32 UTF-16 units with a terminating zero unit
//       64     2  name length in bytes, the terminating unit included
//       66     1  entry type
//       67     1  node colour
//       68     4  left sibling
//       72     4  right sibling
//       76     4  child
//      116     4  start sector
//      120     4  stream size
#pragma once

#include <cstdint>

#include "sheet/base/xlsObj.h"

// The directory stream an entry is read from and written to.
class xlsDirectoryStream {
 public:
  virtual ~xlsDirectoryStream() = default;
  // Bytes read or written at the offset (fewer at the stream's end, -1 on failure).
  virtual int32_t readAt(int64_t offset, uint8_t* data, int32_t size) = 0;
  virtual int32_t writeAt(int64_t offset, const uint8_t* data, int32_t size) = 0;
  virtual void setModified() {}
};

class xlsStorageDirEntry : public xlsObj {
 public:
  static constexpr int32_t kEntrySize = 128;
  // The longest name the entry holds: 31 characters and the zero unit.
  static constexpr int32_t kMaxNameChars = 31;

  xlsStorageDirEntry();
  const char* getClassName() const override { return "xlsStorageDirEntry"; }
  void copyFrom(const xlsObj* source, void* context) override;

  void reset(int32_t number, uint8_t type);
  // 1 when the whole entry was read, else 0 (the entry stays as it was).
  int32_t read(xlsDirectoryStream* stream, int32_t number);
  // The low byte of each character (0 above U+00FF, which ends the name),
  // cut at 31 characters.
  void setName(const char16_t* text, int32_t length);
  void setStartAndSize(xlsDirectoryStream* stream, int32_t start, int32_t size);
  // Writes the entry when it changed: 1, or 0 when the write fails.
  int32_t write(xlsDirectoryStream* stream);
  // The difference of the name lengths, else 0 for equal names (letters compared upper-cased).
  static int32_t compareName(const xlsStorageDirEntry& entry, const char* text);

  const char* getName() const { return name_; }
  uint8_t type = 0;
  uint8_t colour = 1;
  int32_t left = -1, right = -1, child = -1;
  int32_t startSector = -2;
  int32_t size = 0;
  int32_t number = 0;
  uint8_t changed = 0;
  uint8_t raw[kEntrySize] = {};

 private:
  char name_[kMaxNameChars + 2] = {};
};
