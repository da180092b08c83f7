// The small fixed-size atoms of the PowerPoint Document stream as plain
// records. Each reader takes the bytes and the position it reads at and
// answers the position after what it read, for chaining: readers of a
// whole record (header first) answer the end of the record, so a longer
// atom is passed over whole; the document atom's reader answers the end of
// the 40 body bytes it reads; readers of a bare body answer the end of the
// fields they read. Fields past the bytes read 0.
#pragma once

#include <cstdint>
#include <string>

#include "ppt/binary/PptRecord.h"

struct PptDocumentAtomRecord {
  int32_t slideWidth = 0, slideHeight = 0, notesWidth = 0, notesHeight = 0;
  int32_t notesMasterPersistIdRef = 0, handoutMasterPersistIdRef = 0;
  uint16_t firstSlideNumber = 0, slideSizeType = 0;
  uint8_t saveWithFonts = 0, omitTitlePlace = 0, rightToLeft = 0, showComments = 0;
};

struct PptSlideAtomRecord {
  uint32_t layoutGeometry = 0;
  uint8_t placeholderTypes[8] = {};
  int32_t masterIdRef = 0, notesIdRef = 0;
  uint16_t flags = 0;  // bit 0 master objects, bit 1 master scheme, bit 2 master background
};

struct PptNotesAtomRecord {
  int32_t slideIdRef = 0;
  uint16_t flags = 0;
};

struct PptSlidePersistAtomRecord {
  uint32_t persistIdRef = 0, flags = 0, numberTexts = 0, slideId = 0;
};

struct PptSlideShowInfoRecord {
  int32_t slideTime = 0;
  uint32_t soundIdRef = 0;
  uint8_t effectDirection = 0, effectType = 0;
  uint16_t flags = 0;  // bit 0 manual advance, bit 2 hidden, bit 10 auto advance
  uint8_t speed = 0;
};

struct PptColorSchemeRecord {
  uint32_t colours[8] = {};  // R, G, B, unused in file order
};

struct PptFontEntityRecord {
  std::u16string name;
  uint8_t charset = 0, flags1 = 0, flags2 = 0, pitchAndFamily = 0;
};

struct PptInteractiveInfoRecord {
  uint32_t soundIdRef = 0, hyperlinkIdRef = 0;
  uint8_t action = 0, oleVerb = 0, jump = 0, flags = 0, hyperlinkType = 0;
};

struct PptAnimationInfoRecord {
  uint32_t dimColour = 0;
  uint16_t flags = 0;
  uint32_t soundIdRef = 0;
  int32_t delayTime = 0;
  uint16_t orderId = 0, slideCount = 0;
  uint8_t buildType = 0, effect = 0, effectDirection = 0, afterEffect = 0, subEffect = 0, oleVerb = 0;
};

namespace PptAtoms {

// Whole records: the header at `at`, then the fields.
uint32_t readDocumentAtom(const PptBytes& bytes, uint32_t at, PptDocumentAtomRecord* out);
uint32_t readSlideAtom(const PptBytes& bytes, uint32_t at, PptSlideAtomRecord* out);
uint32_t readNotesAtom(const PptBytes& bytes, uint32_t at, PptNotesAtomRecord* out);
uint32_t readSlidePersistAtom(const PptBytes& bytes, uint32_t at, PptSlidePersistAtomRecord* out);
uint32_t readColorScheme(const PptBytes& bytes, uint32_t at, PptColorSchemeRecord* out);
uint32_t readFontEntity(const PptBytes& bytes, uint32_t at, PptFontEntityRecord* out);
// Bare bodies at `at`.
uint32_t readSlideLayout(const PptBytes& bytes, uint32_t at, PptSlideAtomRecord* out);
uint32_t readSlideShowInfo(const PptBytes& bytes, uint32_t at, PptSlideShowInfoRecord* out);
uint32_t readInteractiveInfo(const PptBytes& bytes, uint32_t at, PptInteractiveInfoRecord* out);
uint32_t readAnimationInfo(const PptBytes& bytes, uint32_t at, PptAnimationInfoRecord* out);

// Entry 0-7 of a scheme as R | G << 8 | B << 16; 0 (black) for any other
// index.
uint32_t schemeColour(const PptColorSchemeRecord& scheme, int32_t index);

}  // namespace PptAtoms
