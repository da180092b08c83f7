// KrRunList (record type 55): a text line of a page list, made of runs that
// each have one font. y is the baseline; the line occupies y - height to y.
// Owns its runs.
#pragma once

#include <cstdint>

#include "common/KrTypedArray.h"
#include "kwp/KrDrawRecord.h"
#include "kwp/KrTextRun.h"

class KrRunList : public KrDrawRecord {
 public:
  static constexpr int32_t kType = 55;
  static constexpr int32_t kMaxRuns = 127;

  KrRunList() = default;
  ~KrRunList() override {
    for (uint32_t i = 0; i < runs.count(); ++i) delete *runs.elementAt(i);
  }

  int32_t typeId() const override { return kType; }
  int32_t runCount() const { return static_cast<int32_t>(runs.count()); }
  KrTextRun* runAt(int32_t i) const {
    return i >= 0 && i < runCount() ? *runs.elementAt(static_cast<uint32_t>(i)) : nullptr;
  }
  // A new empty run at the end; null when memory runs out or the line is full.
  KrTextRun* appendRun() {
    if (runCount() >= kMaxRuns) return nullptr;
    KrTextRun* run = new KrTextRun();
    if (run == nullptr) return nullptr;
    if (!runs.append(run)) {
      delete run;
      return nullptr;
    }
    return run;
  }

  uint8_t hidden = 0;
  uint8_t rightToLeft = 0;  // the whole line is right-to-left
  int32_t value = 1000;
  KrTypedArray<KrTextRun*> runs;  // owned
};
