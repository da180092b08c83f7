// The advances of characters in the installed face that stands in for a
// font family (the face of the machine's font list with the stand-in
// family's name, else the family's own, in the asked style), read through
// FreeType in thousandths of the em: the widths the export target's font
// table leaves open.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

struct PdfFaceFile;

class PdfFaceWidths : public PdfHeapObject {
 public:
  // style: bit 0 bold, bit 1 italic.
  PdfFaceWidths(const char* family, int32_t style);
  ~PdfFaceWidths();
  PdfFaceWidths(const PdfFaceWidths&) = delete;
  PdfFaceWidths& operator=(const PdfFaceWidths&) = delete;

  bool isOk() const { return m_file != nullptr; }
  // The advance of `unicode`, or `fallback` when the face lacks it.
  int32_t width(uint32_t unicode, int32_t fallback) const;

 private:
  // Opens the face of m_file for an advance no document read before.
  bool open() const;

  // The advances read from the face's file so far, kept for the process
  // (each document's records asked every face for them again): shared by
  // the objects over one file, found again while the file is unchanged.
  PdfFaceFile* m_file = nullptr;  // the process's
  mutable void* m_library = nullptr;  // FT_Library, opened on a first miss
  mutable void* m_face = nullptr;     // FT_Face
  // The advances asked before (a glyph loaded for each of a font record's
  // 224 codes at every record made): by character, kMissing where the
  // face lacks it, slot unused while its key is kMissing.
  static constexpr int32_t kMissing = INT32_MIN;
  static constexpr int32_t kRemembered = 512;
  mutable int32_t m_askedKey[kRemembered];
  mutable int32_t m_askedAdvance[kRemembered];
};
