// The word-processor view object that the engine context embeds.
#pragma once

#include <cstdint>
#include <vector>

#include "kwp/model/caret/KwpPointerState.h"

// What the host reads while objects are dragged: one 37-word record per
// selected object (0-3 screen rectangle, 4 angle, 9 kind of change, 11-14
// feedback rectangle, 15 feedback angle, 16 object id, 32-33 handle
// orientations, 34-35 glued line ends), the current record and two handle
// words.
struct KwpObjectFeedback {
  static constexpr int32_t kWords = 37;
  static constexpr size_t kMaxRecords = 255;  // the count is a byte
  struct Record {
    int32_t w[kWords] = {};
  };
  std::vector<Record> records;
  Record current;
  int32_t handleWords[2] = {0, 0};
};

// The guide lines the view hands over for the host to draw: a count and
// records of five words (centre flag, x1, y1, x2, y2).
struct KwpPendingRects {
  static constexpr int32_t kMax = 6;
  uint8_t count = 0;
  int32_t records[kMax][5] = {};
};

class KwpViewState {
 public:
  KwpViewState();
  ~KwpViewState();
  KwpViewState(const KwpViewState&) = delete;
  KwpViewState& operator=(const KwpViewState&) = delete;

  // Installs the context's part hooks (start-up): the first init() of a
  // context makes its view state, the context's end frees it.
  static void install();

  // The pointer samples of the tap classifier, shared by every view.
  KwpTapHistory taps;
  KwpObjectFeedback feedback;
  KwpPendingRects pendingRects;
};

// The current engine context's object feedback and pending guides (a view
// made without a context, as in a test, gets process-wide ones).
KwpObjectFeedback* KwpCurrentObjectFeedback();
KwpPendingRects* KwpCurrentPendingRects();
