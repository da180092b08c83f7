// OleLinkRecord: the record of a linked object (kinds 2, 4 and 6): the base
// fields, a word, the link target, a word and the link flag, which tells
// file and web targets ("file:", "http:") from storage names.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/layout/OleObject.h"

class OleLinkRecord : public OleObject {
 public:
  int32_t recordClass() const override { return 2; }

  // Takes ownership of name (may be null); the target is copied.
  OleLinkRecord(int32_t firstWord, int32_t kind, const KrString& target, int32_t storageMode,
                KrString* name, int32_t lastWord);

  // A new record from the source's fields with copies of its name and
  // target; null without a source.
  static OleLinkRecord* clone(const OleLinkRecord* source);

  // 1 when the target names a file or web resource anywhere in it.
  static uint8_t linkFlagOf(const KrString& target);

  int32_t m_nFirstWord;
  KrString m_target;
  int32_t m_nLastWord;
  uint8_t m_nLinkFlag;
};
