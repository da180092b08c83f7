/*
 * Maps tag names to ids and ids back to names, content models and attribute lists, all from one
 * sorted constant array in which a tag's position is its id. Narrow and wide names share one
 * templated binary search, and the attribute lists come from html/HtmlTagAttributes.h by the tag's
 * name. HtmlTagToken gathers these answers for one id. Nothing here changes after start-up, so
 * calls may come in any order.
 */
#include "html/HtmlTagTable.h"

#include "html/HtmlTagAttributes.h"

namespace HtmlTagTable {

namespace {

// `model` holds one of the content model values of the header, for example 4 (kContainer) for
// "td".
struct Tag {
  const char* name;
  int32_t model;
};

// A new tag must go in at its sorted place and kTagCount must grow with it. That moves the ids of
// all later tags, so stored ids would no longer fit. A count larger than the list would leave null
// names at the end for the search to run into.
constexpr Tag kTags[kTagCount] = {
    {"a", 8},           {"added", 4},        {"address", 4},     {"applet", 7},      {"area", 0},
    {"arg", 4},         {"audio", 7},        {"b", 8},           {"base", 0},        {"basefont", 0},
    {"bgsound", 0},     {"big", 4},          {"blink", 0},       {"blockquote", 8},  {"body", 4},
    {"br", 0},          {"button", 4},       {"caption", 4},     {"center", 4},      {"cite", 8},
    {"cmd", 4},         {"code", 4},         {"col", 0},         {"colgroup", 0},    {"comment", 4},
    {"dd", 4},          {"dfn", 8},          {"dir", 0},         {"div", 4},         {"dl", 4},
    {"dt", 4},          {"em", 8},           {"embed", 7},       {"figure", 4},      {"font", 4},
    {"form", 7},        {"frame", 0},        {"frameset", 4},    {"h1", 4},          {"h2", 4},
    {"h3", 4},          {"h4", 4},           {"h5", 4},          {"h6", 4},          {"h7", 4},
    {"head", 4},        {"hr", 0},           {"html", 4},        {"html.table", 4},  {"i", 8},
    {"iframe", 4},      {"image", 0},        {"img", 0},         {"input", 0},       {"isindex", 0},
    {"item", 4},        {"kbd", 0},          {"l", 4},           {"li", 4},          {"link", 0},
    {"listing", 1},     {"lit", 4},          {"map", 7},         {"marquee", 7},     {"menu", 7},
    {"meta", 0},        {"multicol", 4},     {"nextid", 0},      {"nobr", 4},        {"noframes", 4},
    {"object", 7},      {"ol", 4},           {"olist", 4},       {"option", 4},      {"p", 4},
    {"param", 0},       {"plaintext", 1},    {"pre", 4},         {"q", 4},           {"s", 6},
    {"samp", 7},        {"script", 7},       {"select", 4},      {"small", 4},       {"source", 0},
    {"spacer", 0},      {"span", 4},         {"strike", 4},      {"strong", 8},      {"style", 4},
    {"sub", 4},         {"sup", 4},          {"tab", 0},         {"table", 4},       {"tbody", 7},
    {"td", 4},          {"textarea", 4},     {"tfoot", 7},       {"th", 4},          {"thead", 7},
    {"title", 4},       {"tr", 4},           {"tt", 7},          {"u", 8},           {"ul", 4},
    {"ulist", 4},       {"v:arc", 4},        {"v:background", 4}, {"v:curve", 4},    {"v:fill", 4},
    {"v:fomulas", 4},   {"v:group", 4},      {"v:handles", 4},   {"v:image", 4},     {"v:imagedata", 4},
    {"v:line", 4},      {"v:oval", 4},       {"v:path", 4},      {"v:polyline", 4},  {"v:rect", 4},
    {"v:roundrect", 4}, {"v:shadow", 4},     {"v:shape", 4},     {"v:shapetype", 4}, {"v:stroke", 4},
    {"v:textbox", 4},   {"v:textplain", 4},  {"var", 7},         {"video", 7},       {"w:wrap", 0},
    {"wbr", 6},         {"xmp", 1},
};

// Orders a table name against a key, folding only A to Z on both sides. The end mark takes part in
// the comparison, so a prefix sorts first: "html" against "html.table" differs where 0 meets '.',
// giving -1.
template <typename Unit>
int32_t Compare(const char* table, const Unit* key) {
  for (size_t i = 0;; ++i) {
    uint32_t a = static_cast<unsigned char>(table[i]);
    // A key byte above 127 may widen to a very large value where char is signed. The table is
    // plain ASCII, so such a key sorts after the name and can't match.
    uint32_t b = static_cast<uint32_t>(key[i]);
    if (a >= 'A' && a <= 'Z') a += 32;
    if (b >= 'A' && b <= 'Z') b += 32;
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
}

// Half-open search over the ids. For "td" it probes 66 (multicol), 99 (thead), 83 (small), 91
// (sup) and then 95, which is the answer.
template <typename Unit>
int32_t Lookup(const Unit* key) {
  if (key == nullptr) return -1;
  int32_t low = 0, high = kTagCount;
  while (high > low) {
    const int32_t mid = low + (high - low) / 2;
    const int32_t c = Compare(kTags[mid].name, key);
    if (c == 0) return mid;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return -1;
}

}  // namespace

const char* HtmlTagName(int32_t id) { return id >= 0 && id < kTagCount ? kTags[id].name : nullptr; }

int32_t HtmlTagModel(int32_t id) { return id >= 0 && id < kTagCount ? kTags[id].model : -1; }

int32_t HtmlTagIdFromName(const char* name) { return Lookup(name); }

int32_t HtmlTagIdFromWideName(const char16_t* name) { return Lookup(name); }

const char* const* HtmlTagAttributeNames(int32_t id, int32_t* count) {
  if (id < 0 || id >= kTagCount) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  // The leading :: reaches the global lookup by name; without it the function of this namespace
  // hides that one and the call does not compile.
  return ::HtmlTagAttributeNames(kTags[id].name, count);
}

// An id outside the table leaves the defaults, with tagId at -1. Test tagId, not model, since the
// default model 0 is also kEmpty. A good token may still have null attributes, as "b" does.
// `lookup` is stored unchecked.
HtmlTagToken::HtmlTagToken(int32_t id, int32_t lookup) {
  if (id < 0 || id >= kTagCount) return;
  name = RcString(kTags[id].name);
  attributes = HtmlTagTable::HtmlTagAttributeNames(id, &attributeCount);
  model = kTags[id].model;
  tagId = id;
  lookupId = lookup;
}

}  // namespace HtmlTagTable
