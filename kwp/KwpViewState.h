// The word-processor view object that the engine context embeds.
#pragma once

class KwpViewState {
 public:
  KwpViewState();
  ~KwpViewState();
  KwpViewState(const KwpViewState&) = delete;
  KwpViewState& operator=(const KwpViewState&) = delete;
};
