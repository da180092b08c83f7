// The word-processor view object that the engine context embeds.
#pragma once

#include "kwp/model/caret/KwpPointerState.h"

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
};
