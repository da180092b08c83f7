// The face a document's font takes when the family it names is not drawn
// here: readers keep a font's generic family (roman, swiss, modern...) from
// the document's font table and ask for the face text of that font takes.
#pragma once

#include <cstdint>

enum KrFontGeneric : int32_t {
  kKrFontGenericNone = 0,    // not said, or a family without a standard face
  kKrFontGenericRoman = 1,   // proportional serif
  kKrFontGenericSwiss = 2,   // proportional sans serif
  kKrFontGenericModern = 3,  // fixed pitch
  kKrFontGenericScript = 4,
  kKrFontGenericDecorative = 5,
  kKrFontGenericTech = 6,  // symbols
};

// Whether the font engine draws text in the family (UTF-8) with a face of
// its own or of the family standing in for it. True while no font engine is
// running (it is not started for the question): nothing is then known of
// the installed faces.
bool KrFontFamilyDrawn(const char* name8);

// The standard family name of a generic family ("Times New Roman", "Arial",
// "Courier New"), or null for one without.
const char* KrFontGenericStandardName(int32_t generic);

// The face name a font of the document takes: its own name where drawn or
// where its generic family has no standard name, else the standard name.
const char* KrFontFaceForDocumentFont(const char* name8, int32_t generic);
