// Checks and small conversions the DrawingML, VML and pen-drawing readers
// share: attribute values by kind, enumerations by length, boolean forms,
// punctuation and symbol codes, a contrasting text colour.
#pragma once

#include <cstdint>

#include "common/arrays/KrVector.h"

class XmlHandler;

// 1 valid, 2 invalid, 3 negative where a non-negative value is required; 0
// after reporting a kind the table lacks (with a parser).
int32_t CheckAttrValue(int32_t kind, const char* attributeName, const char* value,
                       XmlHandler* parser);
// 1 valid, 3 invalid (any mode but 1, any kind above 21).
int32_t CheckAttrEnum(int32_t mode, int32_t kind, const char* value);
// "<name> Value incorrect": the engine's status becomes -4 (unless a failure
// is already recorded) and the parser stops.
void ReportBadAttr(const char* attributeName, XmlHandler* parser);
// Form 4 only "true", form 5 only "false", form 1 by the first character
// ('0'/'f' false, '1'/'t' true). 1 when recognised (the flag set), else 0.
int32_t ParseBool(const char* text, int32_t form, bool* outFlag);

// Removes n pairs of words at index, moving the later pairs down; an index
// beyond the array does nothing. count is the number of pairs, updated.
void removePairs(int32_t* pairs, int32_t* count, int32_t index, int32_t n);
// Little-endian; answers 2.
int32_t putU16(uint8_t* buffer, uint16_t value);
inline uint16_t low12(uint16_t code) { return static_cast<uint16_t>(code & 0xFFF); }
// code & 0xFFF when the Latin face of the character record is a symbol face
// (Wingdings, Webdings, Wingdings 2 and 3, Symbol), else 32.
uint16_t symbolCharCode(uint16_t code, uint16_t propIndex);
// The same against a given document's character records.
class KwpDoc;
uint16_t symbolCharCode(const KwpDoc* doc, uint16_t code, uint16_t propIndex);
// The Windows punctuation codes as their Unicode forms (dashes, quotes,
// ellipsis, spaces); other codes unchanged.
uint16_t normalizePunctuation(uint16_t code);
// Black on light colours (299 r + 587 g + 114 b above 59999), else white.
uint32_t contrastColour(uint32_t colour);
// Removes the file when it exists.
void deleteIfExists(const char* path);

// Deletes every item of the vector as a T (through its virtual destructor),
// empties every slot and leaves the vector with no slots.
template <class T>
void clearOwnedVector(KrVector* vector) {
  if (vector == nullptr) return;
  for (uint32_t i = 0; i < vector->size(); ++i) {
    T* item = static_cast<T*>(vector->at(i));
    if (item == nullptr) continue;
    vector->setAt(i, nullptr);
    delete item;
  }
  vector->resize(0);
}

// Copies source to destination and answers the bytes copied (0 for an empty
// or unreadable source or a failed write). Without replace, a destination
// equal to keptName gets ".qbk" appended so the kept file stays. With
// replace, after a good copy the kept file is removed, the copy takes its
// name and becomes the document's path. Failures set the engine status
// (-17: a failed write or rename; the copy is removed).
int32_t CopyFileWithBackup(const char* source, const char* keptName, const char* destination,
                           bool replace);
