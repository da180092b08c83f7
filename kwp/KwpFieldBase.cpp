/*
 * Keeps a field's kind, id, name and owned text buffer. copyBase goes through setText, so the copy
 * gets its own buffer to free.
 */
#include "kwp/KwpFieldBase.h"

#include <cstring>

KwpFieldBase::KwpFieldBase()
    : fieldKind(kKind), fieldId(0), fieldText(nullptr), fieldTextLength(0) {}

KwpFieldBase::~KwpFieldBase() { KrFree(fieldText); }

int32_t KwpFieldBase::insertIntoLine(KwpLine* line, int32_t offset) { return 0; }

void KwpFieldBase::copyBase(const KwpFieldBase& source) {
  if (&source == this) return;
  fieldKind = source.fieldKind;
  fieldId = source.fieldId;
  fieldName = source.fieldName;
  setText(source.fieldText, source.fieldTextLength);
}

bool KwpFieldBase::setText(const uint16_t* units, int32_t count) {
  uint16_t* copy = nullptr;
  if (units != nullptr && count > 0) {
    // One extra unit holds the closing zero; on failure the old text stays.
    copy = static_cast<uint16_t*>(KrMalloc((count + 1) * 2));
    if (copy == nullptr) return false;
    std::memcpy(copy, units, static_cast<size_t>(count) * 2);
    copy[count] = 0;
  }
  // Freed only after copying, so units may point into the current text.
  KrFree(fieldText);
  fieldText = copy;
  fieldTextLength = copy != nullptr ? count : 0;
  return true;
}
