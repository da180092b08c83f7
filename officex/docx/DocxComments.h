// DocxComments: the comments part (word/comments.xml): each w:comment's id,
// author, date and initials and its text (the text of its paragraphs, a
// line feed after each). The converter places a comment as a memo when an
// anchor in the body names it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml_parser/XmlReader.h"

struct DocxComment {
  int32_t id = 0;
  std::u16string author, date, initials;
  std::u16string text;
  int32_t memoId = -1;  // the memo once placed
};

class DocxComments : public XmlHandler {
 public:
  // At most this many comments, each with at most kMaxText units of text.
  static constexpr size_t kMaxComments = 65535;
  static constexpr size_t kMaxText = 65536;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // The comment of the id (the decimal value of the text); null when none.
  DocxComment* find(const char* id);
  size_t count() const { return m_comments.size(); }

  // UTF-8 text as UTF-16 (damaged sequences as U+FFFD), at most `limit`
  // units appended.
  static void appendUtf8(std::u16string* out, const char* text, int32_t length, size_t limit);

 private:
  enum State : uintptr_t { kRoot = 0, kComments = 58, kContent = 59, kText = 60 };

  std::vector<std::unique_ptr<DocxComment>> m_comments;
};
