// KwpNumbering: the document's list and bullet definitions. The numbering code fills
// this in; the document only resets it with itself.
#pragma once

#include <cstdint>

class KwpNumbering {
 public:
  KwpNumbering() = default;
  ~KwpNumbering() = default;
  KwpNumbering(const KwpNumbering&) = delete;
  KwpNumbering& operator=(const KwpNumbering&) = delete;

  void clear() {}
};
