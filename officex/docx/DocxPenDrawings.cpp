#include "officex/docx/DocxPenDrawings.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

enum : uintptr_t {
  kRoot = 0,
  kDrawings = 70,  // inside the part's root
  kStroke = 71,    // inside one stroke; user2 is its index + 1
};

const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

const char* attributeOf(const char** attributes, const char* name) {
  for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(localName(a[0]), name) == 0) return a[1];
  }
  return nullptr;
}

// The id's leading decimal number (0 without one), held to 32 bits.
int32_t strokeNumber(const char* text) {
  int64_t n = 0;
  for (const char* p = text; p != nullptr && *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(n);
}

}  // namespace

int32_t DocxPenDrawings::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e != nullptr && e->name != nullptr ? e->name : "";
  switch (frame->binding.user1) {
    case kRoot:
      // Any other root is not a pen-drawing part.
      if (std::strcmp(name, "CorvanePenDraw") == 0) {
        frame->binding = XmlHandlerBinding{this, kDrawings, 0};
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kDrawings:
      if (std::strcmp(localName(name), "PenDraw") == 0 && m_strokes.size() < kMaxStrokes) {
        try {
          m_strokes.push_back(std::make_unique<KwpPenStroke>(strokeNumber(attributeOf(e->attributes, "id"))));
        } catch (const std::bad_alloc&) {
          // Without room the stroke is left out and the part goes on.
          frame->flags |= kXmlSkip;
          return 1;
        }
        frame->binding = XmlHandlerBinding{this, kStroke, m_strokes.size()};
      } else {
        frame->flags |= kXmlSkip;
      }
      return 1;
    case kStroke: {
      // The stroke's contents, at any depth, go to its record.
      const uintptr_t index = frame->binding.user2;
      if (index >= 1 && index <= m_strokes.size()) m_strokes[index - 1]->onElement(localName(name), e->attributes);
      return 1;
    }
    default:
      frame->flags |= kXmlSkip;
      return 1;
  }
}

const KwpPenStroke* DocxPenDrawings::find(int32_t id) const {
  for (const auto& s : m_strokes) {
    if (s->strokeId == id) return s.get();
  }
  return nullptr;
}
