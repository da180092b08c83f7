// HtmlSource: the HTML source object of the word-processor open switch. The
// HTML reader is not built yet: parsing yields no loader, so an HTML open
// fails with "cannot open".
#pragma once

#include "kwp/KwpObject.h"

class KwpDoc;

class HtmlSource : public KwpObject {
 public:
  HtmlSource() = default;
  ~HtmlSource() override = default;

  // Parses the file into a new loader (owned by this source), or null.
  KwpObject* parse(KwpDoc* doc, const char* path);
};

class HtmlImport {
 public:
  // Imports the loader's elements into the document; false when nothing went in.
  static bool import(KwpObject* loader, KwpDoc* doc);
};

// Fills the HTML part of the word-processor open switch (kwp/KwpReaderHooks.h).
void HtmlInstallReader();
