// KwpDocExtras: the document's note settings (footnotes and endnotes), its
// right-to-left layout flag (set by importers from the first section), the
// running id of its hyperlink and bookmark list and the note number that
// note-area placement last worked on. Built with the document and reset by
// its clear. The hyperlink records themselves are in the document's link
// store (KwpLinkStore), which the document's clear empties.
#pragma once

#include <cstdint>

#include "kwp/base/KwpHeapNew.h"
#include "kwp/model/styles/KwpNoteSettings.h"

class KwpDocExtras {
 public:
  KWP_ENGINE_HEAP_NEW

  // Endnote marks end with ">".
  KwpDocExtras() { endnotes.suffix = ">"; }
  ~KwpDocExtras() = default;
  KwpDocExtras(const KwpDocExtras&) = delete;
  KwpDocExtras& operator=(const KwpDocExtras&) = delete;

  void reset() {
    footnotes.reset();
    endnotes.reset();
    endnotes.suffix = ">";
    linkId = 0;
    lastPlacedNote = 0;
    bidirectional = false;
  }

  KwpNoteSettings footnotes;
  KwpNoteSettings endnotes;
  int32_t linkId = 0;
  int32_t lastPlacedNote = 0;
  bool bidirectional = false;
};
