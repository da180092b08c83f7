// KwpHyperlinkList: the document's hyperlink records. The hyperlink code fills
// this in; the document only resets it with itself.
#pragma once

#include <cstdint>

class KwpHyperlinkList {
 public:
  KwpHyperlinkList() = default;
  ~KwpHyperlinkList() = default;
  KwpHyperlinkList(const KwpHyperlinkList&) = delete;
  KwpHyperlinkList& operator=(const KwpHyperlinkList&) = delete;

  void clear() {}
};
