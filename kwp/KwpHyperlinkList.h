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
  // Adds a bookmark record with its name (UTF-16) from `start` to `end`
  // (text positions) and answers its index; places a record in the text.
  // The records are not kept yet: add answers -1 and place false.
  int32_t add(const uint16_t* name, int32_t length, int32_t start, int32_t end) {
    (void)name, (void)length, (void)start, (void)end;
    return -1;
  }
  bool place(int32_t index) { return index >= 0 && false; }
};
