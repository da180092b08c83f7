// OleObjectRecord: the embedded-object record of kinds 1, 3 and 5: the base
// fields and two 32-bit words.
#pragma once

#include <cstdint>

#include "kwp/layout/OleObject.h"

class OleObjectRecord : public OleObject {
 public:
  int32_t recordClass() const override { return 1; }

  // Takes ownership of name (may be null).
  OleObjectRecord(int32_t kind, int32_t storageMode, KrString* name, int32_t wordA, int32_t wordB);

  // A new record with a copy of the source's name, kind, storage mode and
  // words; null without a source.
  static OleObjectRecord* clone(const OleObjectRecord* source);

  int32_t m_nWordA;
  int32_t m_nWordB;
  // A media object whose part was written out of its package for the host
  // to play: the file's path (empty until then), and why writing it failed
  // (0 none; 1 the file could not be made, 2 not written, 3 no such part,
  // 4 the part too large, 5 the part could not be read).
  KrString m_extractedPath;
  int32_t m_nExtractError = 0;
};
