// KwpTextFramePainterState: what the text frame painter keeps across lines
// and calls for the document being painted: the field-shading tracker, the
// composition record of an input method and the current comment of
// vertical comment shading. One per process, bound to one document: asking
// for another document starts a fresh record (the previous document's
// borrowed pointers are never used for another; reset() serves a document
// opened at the address of a closed one).
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/view/KwpCompositionMarks.h"

class KwpDoc;

struct KwpFieldShading {
  uint8_t on = 1;                 // off turns field shading off
  uint8_t suppressed = 0;         // the view-side editing environment hides it
  int32_t depth = 0;              // field nesting at the painted place
  int32_t editedFieldId = -1;     // the field being edited
  uint8_t insideEdited = 0;       // painting is inside the edited field
  KrRect editedRect;              // device rectangle of the edited field
  uint8_t editedRectVisible = 0;  // set when that rectangle lies on screen
};

struct KwpTextFramePainterState {
  KwpFieldShading fieldShading;
  KwpComposition composition;
  int32_t currentCommentId = -1;  // -1: none

  // The composing range of the caret (the characters of an unfinished
  // composition before it) mirrored into `composition`; inactive without
  // one. Read at paint time, so the lines it names are those of now.
  void syncComposition(const KwpDoc* doc);
  // The record of the document (a fresh one when the document changed).
  static KwpTextFramePainterState& of(const KwpDoc* doc);
  // A fresh record for a document being opened: a new document may take a
  // closed one's address, and must not inherit its borrowed pointers.
  static void reset(const KwpDoc* doc);

 private:
  const KwpDoc* m_pDoc = nullptr;
};
