// KwpInkContent: the pen-stroke object of the view. The ink subsystem fills
// it in; until then the view only owns an empty one.
#pragma once

class KwpInkContent {
 public:
  KwpInkContent() = default;
  KwpInkContent(const KwpInkContent&) = delete;
  KwpInkContent& operator=(const KwpInkContent&) = delete;
};
