#include "word/DocParagraphs.h"

std::vector<DocParagraph> DocParagraphs::split(const std::u16string& text) {
  std::vector<DocParagraph> out;
  DocParagraph current;
  // Per open field: true once its separator has been seen (its result shows).
  bool shown[kMaxFieldDepth];
  int32_t depth = 0;
  int32_t overflow = 0;  // begins past the cap: their marks change nothing
  // Text is hidden while any open field is still in its code part.
  auto hidden = [&]() {
    for (int32_t i = 0; i < depth; ++i) {
      if (!shown[i]) return true;
    }
    return false;
  };
  auto endParagraph = [&](uint8_t flags, uint32_t end) {
    current.breakFlags = flags;
    current.end = end;
    out.push_back(std::move(current));
    current = DocParagraph();
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    switch (c) {
      case 0x13:
        if (depth < kMaxFieldDepth) {
          shown[depth++] = false;
        } else {
          ++overflow;
        }
        continue;
      case 0x14:
        if (overflow == 0 && depth > 0) shown[depth - 1] = true;
        continue;
      case 0x15:
        if (overflow > 0) {
          --overflow;
        } else if (depth > 0) {
          --depth;
        }
        continue;
      default:
        break;
    }
    // Paragraph ends close the paragraph even inside a field code, so that a
    // broken field cannot swallow the rest of the story.
    if (c == 13 || c == 7) {
      endParagraph(0, static_cast<uint32_t>(i));
      continue;
    }
    if (c == 12) {
      // A break right before a paragraph end marks that end.
      if (i + 1 < n && text[i + 1] == 13) {
        ++i;
      }
      endParagraph(1, static_cast<uint32_t>(i));
      continue;
    }
    if (hidden()) continue;
    if (c == 9 || c == 11 || c >= 32) {
      current.text.push_back(c);
    } else if (c == 0x1E) {
      current.text.push_back(u'-');
    } else {
      continue;
    }
    current.source.push_back(static_cast<uint32_t>(i));
  }
  if (!current.text.empty()) endParagraph(0, DocParagraph::kNoMark);
  return out;
}
