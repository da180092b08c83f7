// KwpStyleSheet: the document's named styles. The style code fills this in; the
// document only resets it with itself.
#pragma once

#include <cstdint>

class KwpStyleSheet {
 public:
  KwpStyleSheet() = default;
  ~KwpStyleSheet() = default;
  KwpStyleSheet(const KwpStyleSheet&) = delete;
  KwpStyleSheet& operator=(const KwpStyleSheet&) = delete;

  void clear() {}
};
