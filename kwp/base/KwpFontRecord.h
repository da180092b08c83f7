// KwpFontRecord: one 96-byte font record of the document's font table and of
// the engine's font list. The face name is UTF-16 from byte 28, at most 31
// units before its terminator; the other bytes are the font attributes that
// the font list supplies and are copied whole.
#pragma once

#include <cstddef>
#include <cstdint>

struct KwpFontRecord {
  static constexpr int32_t kMaxNameUnits = 31;

  uint8_t attributes[28];
  uint16_t faceName[32];
  uint8_t tail[4];

  void clear();
  // Stores at most 31 units of the zero-terminated name (null: empty).
  void setFaceName(const uint16_t* name);
  void setFaceName(const char* latin1);
  int32_t faceNameLength() const;
  // Face names equal when the ASCII letters are folded.
  bool sameFaceName(const uint16_t* name) const;
};

static_assert(sizeof(KwpFontRecord) == 96, "font record is 96 bytes");
static_assert(offsetof(KwpFontRecord, faceName) == 28, "face name at byte 28");
