// KwpNoteSettings: how the footnotes (or the endnotes) of a document are
// numbered and separated from the text: the number format, whether the
// number marks inside the note text are shown, the numbering start and the
// count of notes in use, and the separator drawn above the notes with the
// gaps around it. The separator is a line segment whose width is its
// thickness; its position is set when it is drawn.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

class KwpNoteSettings {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpNoteSettings() { reset(); }
  ~KwpNoteSettings() = default;
  KwpNoteSettings(const KwpNoteSettings&) = delete;
  KwpNoteSettings& operator=(const KwpNoteSettings&) = delete;

  // Format 0, marks hidden, start 1, count 0, no restart, both gaps the
  // view environment's note spacing, a separator 2835 twips (50 mm) long,
  // no prefix, suffix ")".
  void reset();
  // The room a note area needs above its text: the area gap, plus the
  // separator gap and thickness when the separator is drawn.
  int32_t noteHead() const;

  uint8_t numberFormat;
  uint8_t markSwitch;  // 0: number marks inside note text are not drawn
  int32_t startNumber;
  int32_t noteCount;  // the highest note number in use
  uint8_t restartEachPage;
  int32_t areaGap;  // separator to note text, twips
  uint8_t separatorSwitch;
  uint8_t secondByte;
  int32_t separatorLength;  // twips
  int32_t separatorGap;     // space above the separator, twips
  KrString prefix;
  KrString suffix;
  // The separator line: its two ends and its width (the thickness), twips.
  KrPoint separatorFrom;
  KrPoint separatorTo;
  int32_t separatorThickness;
};
