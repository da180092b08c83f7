// KrRunList (record type 55): a text line of a page list, made of runs that
// each have one font. y is the baseline; the line occupies y - height to y.
// Owns its runs. Beside its stored fields it keeps what the viewer and the
// page reflow work with: the wrap count and, after a reflow, where each of
// its output lines begins.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/records/KrDrawRecord.h"
#include "kwp/records/KrTextRun.h"

// Characters first..last are in the Windows language `language`.
struct KrLanguageRange {
  uint16_t language;
  uint16_t first;
  uint16_t last;
};

// Where one line of a reflowed text line starts: its place (document units)
// and the run and unit that begin it.
struct KrReflowPiece {
  int32_t x;
  int32_t y;  // the line's baseline
  int32_t width;
  int32_t lineHeight;
  int16_t run;
  int16_t unit;
};

class KrRunList : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 55;
  static constexpr int32_t kMaxRuns = 127;

  KrRunList() = default;
  ~KrRunList() override;

  int32_t typeId() const override { return kType; }
  int32_t read(KrIODevice* device, uint32_t length) override;
  int32_t write(KrIODevice* device) const override;
  void serialSize(int64_t* total) const override;

  int32_t runCount() const { return static_cast<int32_t>(runs.count()); }
  int32_t count() const { return runCount(); }
  KrTextRun* runAt(int32_t i) const {
    return i >= 0 && i < runCount() ? *runs.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // A new empty run at the end; null when memory runs out or the line is full.
  KrTextRun* appendRun();
  // Sets the run count: runs beyond n are deleted, new ones are empty.
  bool resize(int32_t n);
  int32_t textLength() const;
  KrString text() const;
  bool addLanguageRange(uint16_t language, uint16_t first, uint16_t last);
  int32_t rangeCount() const { return static_cast<int32_t>(ranges.count()); }
  // The right-to-left flag (first giving a flagged line without ranges the
  // range (1, 0, length - 1)), else whether a range is in a right-to-left
  // language.
  bool isRightToLeft();
  // Whether the last unit of the last run is U+00A0.
  bool endsWithNbsp() const;
  void clearMarks();

  uint8_t hidden = 0;       // also the alignment a text box gives the line
  uint8_t rightToLeft = 0;  // the whole line is right-to-left
  int32_t value = 1000;
  int16_t angle = 0;  // degrees
  uint8_t value8 = 0;
  int32_t centreX = 0;  // the rotation centre; both 0: the box's centre
  int32_t centreY = 0;
  uint8_t selectionExcluded = 0;  // search and selection skip the line
  KrTypedArray<KrTextRun*> runs;  // owned
  KrTypedArray<KrLanguageRange> ranges;

  // The viewer's; not serialised.
  uint8_t objectKind = 0;     // 3: spaces take their widths from the runs
  int32_t newLineWord = 0;    // set: the alternate mode starts on line 2
  int32_t contentHeight = 0;  // raised to the drawn text's height
  int32_t sizeUnit = 0;       // font size unit; 0: 1000
  int32_t wrapCount = 0;      // extra lines the text needs at the reflow width
  KrTypedArray<KrReflowPiece> pieces;  // the reflow's lines, when reflowed
};
