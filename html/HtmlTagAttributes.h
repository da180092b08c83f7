// The attribute names each tag knows, in a fixed order: the attribute
// readers and writers address an attribute by its index in its tag's list.
#pragma once

#include <cstdint>
#include <string>

// The tag's attribute names (lower-case tag name, "v:" tags included) and
// their count, or null with a count of 0 when the tag has none.
const char* const* HtmlTagAttributeNames(const char* tagName, int32_t* count);
// The same by tag id (HtmlTagId).
const char* const* HtmlTagAttributeNames(int16_t tag, int32_t* count);
// The index of `name` in the tag's list, or -1.
int32_t HtmlTagAttributeIndex(const char* tagName, const char* name);

// " name=" for the tag's attribute at `index`; empty when the tag has no
// attributes or the index is outside its list.
std::string HtmlFormatAttrName(int16_t tag, int32_t index);
std::string HtmlFormatAttrName(const char* tagName, int32_t index);

// Indexes the writers use, in the lists of table and td.
enum : int32_t {
  kTableBorder = 3,
  kTableCellpadding = 7,
  kTableCellspacing = 8,
  kTdBgcolor = 2,
  kTdColspan = 6,
  kTdHeight = 7,
  kTdRowspan = 9,
  kTdValign = 10,
  kTdWidth = 11,
};
