// DocParagraphs: the characters of a DOC story split into paragraphs, with
// the format's control characters turned into the model's cells:
//
//   13       paragraph end           7     cell or row end (ends a paragraph)
//   12       page or section break   11    line break (kept as 11)
//   9        tab (kept)              0x1E  non-breaking hyphen ('-')
//   0x13     field begin: the field code up to 0x14 is hidden, the result
//            up to 0x15 is shown; fields nest at most kMaxFieldDepth deep,
//            deeper begins count as text
//   0x1F, 0 and other controls (picture and note anchors) give no cell
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DocParagraph {
  static constexpr uint32_t kNoMark = 0xFFFFFFFFu;

  std::u16string text;  // without its end mark
  // Per character of `text`, its index in the story text.
  std::vector<uint32_t> source;
  // The index of the character that ends it (the paragraph mark after a
  // page break), kNoMark for a last paragraph without one.
  uint32_t end = kNoMark;
  uint8_t breakFlags = 0;  // 0 plain, 1 a page break ends it
};

class DocParagraphs {
 public:
  static constexpr int32_t kMaxFieldDepth = 32;

  // Splits the text; a last paragraph without its end mark is kept.
  static std::vector<DocParagraph> split(const std::u16string& text);
};
