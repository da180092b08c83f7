// RtfImporter: the RTF importer behind the word-processor open switch. It
// owns the reader that holds the file; the first call opens the file, each
// call imports into the current document.
#pragma once

#include <cstdint>

#include "kwp/base/KwpObject.h"

class RtfReader;

class RtfImporter : public KwpObject {
 public:
  RtfImporter();
  ~RtfImporter() override;
  RtfImporter(const RtfImporter&) = delete;
  RtfImporter& operator=(const RtfImporter&) = delete;

  // Opens the file on the first call, then imports up to the page count
  // (0x7FFFFFFF: to the end). False when the file cannot be read or is no
  // RTF (the engine status says why).
  bool importFile(const char* path, int32_t pageLimit);
  // True while more is left to read.
  bool hasMore() const;

 private:
  RtfReader* m_pReader;  // owned
  bool m_bOpened = false;
};

// Fills the RTF part of the word-processor open switch (kwp/base/KwpReaderHooks.h).
void RtfInstallReader();
