// The records the host reads PDF annotations and outline entries into, as
// KrGetPDFAnnotListItem and KrGetPDFTOCList fill them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The host's annotation record (88 bytes): page, index within its page,
// kind, rectangle, the annotation's handle (its position in the list, from
// 1) and the words of the viewer's annotation entry: border style, creation
// time, a note's icon code, line endings, and the address of the
// annotation's text (UTF-8, held by the viewer until its next record; 0
// without text): the low 32 bits at +52 and, where an address is wider, the
// whole address in the eight bytes at +56 (KrPdfAnnotRecordText reads it).
struct KrPdfAnnotRecord {
  int32_t nPageNum;     // +0
  int32_t nIndex;       // +4
  int32_t nType;        // +8
  float rect[4];        // +12
  int32_t nReserved28;  // +28
  uint32_t nAnnotItem;  // +32
  int32_t nStyle;       // +36
  int32_t nWords40[3];  // +40
  uint32_t nText;       // +52
  int32_t nWords56[4];  // +56
  int32_t nTime;        // +72
  int32_t nWord76;      // +76
  int32_t nSubType;     // +80
  int32_t nLineStyle;   // +84
};
static_assert(sizeof(KrPdfAnnotRecord) == 88, "the host's annotation record");

// The record's text, or null.
inline const char* KrPdfAnnotRecordText(const KrPdfAnnotRecord& record) {
  uintptr_t address = record.nText;
  if (sizeof address > 4) std::memcpy(&address, record.nWords56, sizeof address);
  return reinterpret_cast<const char*>(address);
}

// The host's outline entry, filled by KrGetPDFTOCList. Built for 32-bit
// targets as 32 bytes; the three addresses are pointer-sized here (the
// order of the fields is kept). The title and the address are new blocks
// on the engine heap that the host releases with KrReleaseData; the colour
// stays the document's (valid while it is open).
struct KrPdfTocEntry {
  int32_t item;            // +0 the entry's handle (1 up), the parent of its children
  int32_t nTitleLen;       // +4 bytes of the title
  char* szTitle;           // +8 UTF-8, terminated
  uint8_t bHasKids;        // +12
  uint8_t reserved;
  uint16_t nBookmarkType;  // +14 the action's kind (3 a web address), 9 without one
  int32_t nURLLen;         // +16
  char* szURL;             // +20 UTF-8, terminated, for type 3 (else null)
  const float* color;      // +24 red, green, blue
  int32_t font_style;      // +28 the style flags (1 italic, 2 bold)
};
static_assert(sizeof(void*) != 4 || sizeof(KrPdfTocEntry) == 32, "32 bytes on 32-bit targets");
static_assert(offsetof(KrPdfTocEntry, szTitle) == 8, "the title's address follows its length");
static_assert(offsetof(KrPdfTocEntry, nBookmarkType) == sizeof(void*) + 10, "+14 on 32-bit targets");

