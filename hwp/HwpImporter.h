// HwpImporter: the HWP importer behind the word-processor open switch.
// Create sniffs the file: the older flat format (its 30-byte signature) goes
// to the HWP 3.0 importer; every other readable file goes to the HWP 5.0
// importer, which refuses what is not a compound file.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "kwp/base/KwpObject.h"

class HwpImporter : public KwpObject {
 public:
  ~HwpImporter() override = default;
  // The importer for the file, or null when the file is not HWP.
  static HwpImporter* Create(const char* path, int32_t flag);
  // Loads up to the page; false on failure.
  virtual bool loadUpToPage(int32_t pageLimit) = 0;
  // True while content is left to load, or while the importer is kept
  // for the document (see setKeepAlive).
  virtual bool isLoading() const = 0;
  // An importer that the view still needs after the body is complete (to
  // open embedded objects) keeps itself alive; the document then deletes
  // it with itself.
  // Writing HWP files is not done: traces the request and answers false.
  virtual bool Export(const char* path);
  bool isKeepAlive() const { return m_keepAlive; }
  void setKeepAlive(bool flag) { m_keepAlive = flag; }

 private:
  bool m_keepAlive = false;
};

// Records a reader's failure: `code` becomes the current document's import
// status and the engine's error word, and the check that failed (its source
// file, line and message) is traced. Always 0, which the reader returns.
int32_t HwpSetError(int32_t code, const char* file, int32_t line, const char* message);

// Little-endian values at byte `off` of `buf`: unsigned and sign-extended
// 16-bit, unsigned and signed 32-bit.
inline uint32_t ReadLE16(const uint8_t* buf, uint32_t off) {
  return static_cast<uint32_t>(buf[off]) | (static_cast<uint32_t>(buf[off + 1]) << 8);
}
inline int32_t ReadLE16s(const uint8_t* buf, uint32_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(ReadLE16(buf, off)));
}
inline uint32_t ReadLE32(const uint8_t* buf, uint32_t off) {
  return ReadLE16(buf, off) | (ReadLE16(buf, off + 2) << 16);
}
inline int32_t ReadLE32s(const uint8_t* buf, uint32_t off) {
  return static_cast<int32_t>(ReadLE32(buf, off));
}

// Path records of a drawn outline in the shape format's geometry: a
// command of `count` points for the letter 'm' (move to), 'l' (line to),
// 'c' (curve to) or 'x' (close), an all-zero record for any other letter;
// and a point of two literal coordinates. False when the list cannot grow.
bool HwpAddPathCommand(KrTypedArray<GeometrySegment>* list, int32_t count, char letter);
bool HwpAddPathPoint(KrTypedArray<GeometryVertex>* list, int32_t x, int32_t y);

// 1 for the older flat format's signature, 2 for any other readable file of
// at least 30 bytes, 0 when the file cannot be read that far.
int32_t HwpDetectVersion(const char* path);

// The distance of two points, truncated toward zero; the squares are
// summed in 64 bits, so coordinates of any size give the true distance.
int32_t HwpDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Page numbers start again from `startNumber` on `page`, the document's
// last page: the numbering range there ends before it and a new one (of
// the same look) begins, or the range that begins on that page takes the
// number. False when the range list cannot grow.
bool HwpAddSection(class KwpDoc* doc, int32_t page, int32_t startNumber);

// Places the document's pages for the continuous view (one column of
// pages from (120, 120), 240 twips apart) and sets the document's extent;
// nothing for a document without pages.
void HwpLayoutSections(class KwpDoc* doc);

// Fills the HWP part of the word-processor open switch (kwp/base/KwpReaderHooks.h).
void HwpInstallReader();
