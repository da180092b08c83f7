/*
 * Collects the comments part as the parser walks it. Start callbacks move each frame's state from
 * root to comments to content to text, and add a record when a comment opens; end callbacks append
 * text and line feeds to the newest record. Lookups by id then scan the records in part order.
 */
#include "officex/docx/DocxComments.h"

#include <cstring>

#include "common/text/KrCString.h"
#include "officex/docx/DocxXml.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

// A negative length means the text ends at its NUL. The limit is compared with the whole of out,
// so the runs of one comment share a single allowance.
void DocxComments::appendUtf8(std::u16string* out, const char* text, int32_t length, size_t limit) {
  if (text == nullptr) return;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  if (length < 0) length = static_cast<int32_t>(std::strlen(text));
  int32_t i = 0;
  while (i < length && out->size() < limit) {
    const uint8_t b = s[i];
    const int32_t need = b < 0x80    ? 1
                         : b >= 0xF8 ? 0
                         : b >= 0xF0 ? 4
                         : b >= 0xE0 ? 3
                         : b >= 0xC0 ? 2
                                     : 0;
    // A stray continuation byte, or a lead byte promising more than is left, uses up one byte and
    // gives one U+FFFD, so the loop advances and stays within the length.
    if (need == 0 || need > length - i) {
      out->push_back(u'\xFFFD');
      ++i;
      continue;
    }
    uint32_t v = need == 1 ? b : need == 2 ? (b & 0x1F) : need == 3 ? (b & 0x0F) : (b & 0x07);
    int32_t k = 1;
    for (; k < need && (s[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (s[i + k] & 0x3F);
    // Only the bytes accepted are passed over: E2 41 42 gives U+FFFD, then A and B are read as
    // themselves.
    i += k;
    if (k < need || v > 0x10FFFF) {
      out->push_back(u'\xFFFD');
    } else if (v > 0xFFFF) {
      // U+1F600 leaves 0xF600 here, which becomes D83D DE00.
      v -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(v));
    }
  }
}

int32_t DocxComments::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  frame->binding.handler = this;
  switch (frame->binding.user1) {
    case kRoot:
      if (is(name, "w:comments")) {
        frame->binding.user1 = kComments;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kComments: {
      // Skipping a comment past the cap skips its content too, so its text cannot land in the
      // record before it.
      if (!is(name, "w:comment") || m_comments.size() >= kMaxComments) {
        frame->flags |= kXmlSkip;
        break;
      }
      auto c = std::make_unique<DocxComment>();
      const char* id = DocxAttr(e, "w:id");
      c->id = id != nullptr ? KrAtoi(id) : 0;
      appendUtf8(&c->author, DocxAttr(e, "w:author"), -1, 256);
      appendUtf8(&c->date, DocxAttr(e, "w:date"), -1, 64);
      appendUtf8(&c->initials, DocxAttr(e, "w:initials"), -1, 64);
      m_comments.push_back(std::move(c));
      frame->binding.user1 = kContent;
      break;
    }
    case kContent:
      // Paragraphs end with a line feed; the text of their runs is kept,
      // whatever wraps it.
      if (is(name, "w:p")) {
        frame->flags |= kXmlAlwaysEnd;
      } else if (is(name, "w:t")) {
        frame->binding.user1 = kText;
        frame->flags |= kXmlAlwaysEnd;
      } else if (is(name, "w:rPr") || is(name, "w:pPr") || is(name, "w:instrText") ||
                 is(name, "w:delText")) {
        frame->flags |= kXmlSkip;
      }
      break;
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DocxComments::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (m_comments.empty()) return 1;
  DocxComment* c = m_comments.back().get();
  if (frame->binding.user1 == kText && is(e->name, "w:t")) {
    appendUtf8(&c->text, e->text, e->textLength, kMaxText);
  } else if (frame->binding.user1 == kContent && is(e->name, "w:p") && c->text.size() < kMaxText) {
    c->text.push_back(u'\n');
  }
  return 1;
}

// The first of several equal ids wins. The pointer survives later additions, as the vector holds
// owning pointers and its growth does not move the records.
DocxComment* DocxComments::find(const char* id) {
  if (id == nullptr || m_comments.empty()) return nullptr;
  const int32_t value = KrAtoi(id);
  for (const auto& c : m_comments) {
    if (c->id == value) return c.get();
  }
  return nullptr;
}
