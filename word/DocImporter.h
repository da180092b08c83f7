// DocImporter: the Word 97 importer behind the word-processor open switch.
// The reader is not built yet: load answers failure, and the switch goes on
// to the DOCX and RTF roads.
#pragma once

#include <cstdint>

#include "kwp/KwpObject.h"

class DocImporter : public KwpObject {
 public:
  DocImporter() = default;
  ~DocImporter() override = default;

  bool load(const char* path, int32_t pageSizeCode, int32_t pageLimit);
  // True when no further work is left.
  bool isIdle() const { return true; }
  // Closes and frees the compound file the importer keeps open.
  void closeStorage() {}
};

// Fills the Word 97 part of the word-processor open switch (kwp/KwpReaderHooks.h).
void DocInstallReader();
