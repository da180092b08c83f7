// The fixed table of the 132 tag names the HTML writer and the document
// element's records know, sorted for a case-insensitive binary search: a
// tag's id is its place in the table, and the table gives its content model
// and its attribute list. This id space is the table's own; the reader's
// element tree keeps the ids of html/HtmlElement.h.
#pragma once

#include <cstdint>

#include "html/RcString.h"

namespace HtmlTagTable {

constexpr int32_t kTagCount = 132;

// Content models.
enum : int32_t { kEmpty = 0, kLiteral = 1, kContainer = 4, kInline = 6, kObject = 7, kInlineMarker = 8 };

// The name of a tag id ("a" for 0 to "xmp" for 131), or null.
const char* HtmlTagName(int32_t id);
// The content model of a tag id; -1 for an id outside the table.
int32_t HtmlTagModel(int32_t id);
// The tag id of a name (ASCII letters compared without case), or -1.
int32_t HtmlTagIdFromName(const char* name);
int32_t HtmlTagIdFromWideName(const char16_t* name);
// The tag's attribute names in index order and their count; null (count 0)
// for a tag without attributes or an id outside the table.
const char* const* HtmlTagAttributeNames(int32_t id, int32_t* count);

// The number of tags, kept by each tree builder.
class HtmlTagCount {
 public:
  virtual ~HtmlTagCount() = default;
  int32_t count() const { return m_count; }

 private:
  int32_t m_count = kTagCount;
};

// A recognised tag: its name, attribute list and count, content model, tag
// id and the id the lookup answered (which differs when a tag stands in for
// another).
struct HtmlTagToken {
  RcString name;
  const char* const* attributes = nullptr;
  int32_t attributeCount = 0;
  int32_t model = 0;
  int32_t tagId = -1;
  int32_t lookupId = -1;

  HtmlTagToken() = default;
  // Filled from the table; a default token for an id outside it.
  HtmlTagToken(int32_t id, int32_t lookup);
  static void copy(HtmlTagToken* to, const HtmlTagToken& from) { *to = from; }
};

}  // namespace HtmlTagTable
