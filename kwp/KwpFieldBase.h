// KwpFieldBase: the base of the document's numbered field objects. A field
// lives in the document's KwpFieldList under a small id; the text names it
// with a field-mark cell (kind 4) whose code is that id.
#pragma once

#include <cstdint>

#include "common/KrString.h"
#include "kwp/KwpHeapNew.h"

class KwpLine;

class KwpFieldBase {
 public:
  KWP_ENGINE_HEAP_NEW

  static constexpr int32_t kKind = 28;

  KwpFieldBase();
  virtual ~KwpFieldBase();
  KwpFieldBase(const KwpFieldBase&) = delete;
  KwpFieldBase& operator=(const KwpFieldBase&) = delete;

  // Writes the field's marker (or text) into the line at the offset; 0 when
  // the line is shorter than the offset. The writing of field runs belongs
  // to the text-editing code; until it lands this refuses.
  virtual int32_t insertIntoLine(KwpLine* line, int32_t offset);
  // Whether the field's marker cells carry flag bit 7 / bit 6.
  virtual bool markerBit7() const { return false; }
  virtual bool markerBit6() const { return true; }

  // Base copy: kind, id, name and text.
  void copyBase(const KwpFieldBase& source);
  // Replaces the text by count units (a private zero-terminated copy); null
  // or 0 leaves no text.
  bool setText(const uint16_t* units, int32_t count);

  int32_t fieldKind;
  int32_t fieldId;  // unique in the list; 0 for the list's placeholder
  KrString fieldName;
  uint16_t* fieldText;  // owned (KrMalloc), zero-terminated, or null
  int32_t fieldTextLength;
};
