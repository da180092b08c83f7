/*
 * Holds the table of known tags and the element tree's ownership and attribute lookups. A tag name
 * is turned into an id by binary search, and the id is the row's position, so the table must stay
 * in byte order and in step with the HtmlTagId enum at once. Each element owns its children:
 * append hands a child over, detachChild gives it back, and the destructor frees whatever is left
 * below it. Attribute values are kept as UTF-16 and converted to UTF-8 on request.
 */
#include "html/HtmlElement.h"

#include <cstring>

#include "common/text/KrUtf8.h"
#include "html/HtmlCss.h"

namespace {

// Indexed by tag id; names sorted for the binary search.
const HtmlTagInfo kTags[kHtmlTagCount] = {
    {"#document", kHtmlTagBlock},
    {"a", 0},
    {"abbr", 0},
    {"address", kHtmlTagBlock | kHtmlTagClosesP},
    {"applet", kHtmlTagHidden},
    {"area", kHtmlTagVoid | kHtmlTagHidden},
    {"article", kHtmlTagBlock | kHtmlTagClosesP},
    {"aside", kHtmlTagBlock | kHtmlTagClosesP},
    {"audio", kHtmlTagHidden},
    {"b", 0},
    {"base", kHtmlTagVoid | kHtmlTagHidden},
    {"basefont", kHtmlTagVoid | kHtmlTagHidden},
    {"bdi", 0},
    {"bdo", 0},
    {"big", 0},
    {"blink", 0},
    {"blockquote", kHtmlTagBlock | kHtmlTagClosesP},
    {"body", kHtmlTagBlock},
    {"br", kHtmlTagVoid},
    {"button", kHtmlTagHidden},
    {"caption", kHtmlTagBlock},
    {"center", kHtmlTagBlock | kHtmlTagClosesP},
    {"cite", 0},
    {"code", 0},
    {"col", kHtmlTagVoid | kHtmlTagHidden},
    {"colgroup", kHtmlTagHidden},
    {"dd", kHtmlTagBlock | kHtmlTagClosesP},
    {"del", 0},
    {"details", kHtmlTagBlock | kHtmlTagClosesP},
    {"dfn", 0},
    {"dir", kHtmlTagBlock | kHtmlTagClosesP},
    {"div", kHtmlTagBlock | kHtmlTagClosesP},
    {"dl", kHtmlTagBlock | kHtmlTagClosesP},
    {"dt", kHtmlTagBlock | kHtmlTagClosesP},
    {"em", 0},
    {"embed", kHtmlTagVoid | kHtmlTagHidden},
    {"fieldset", kHtmlTagBlock | kHtmlTagClosesP},
    {"figcaption", kHtmlTagBlock | kHtmlTagClosesP},
    {"figure", kHtmlTagBlock | kHtmlTagClosesP},
    {"font", 0},
    {"footer", kHtmlTagBlock | kHtmlTagClosesP},
    {"form", kHtmlTagBlock | kHtmlTagClosesP},
    {"frame", kHtmlTagVoid | kHtmlTagHidden},
    {"frameset", kHtmlTagHidden},
    {"h1", kHtmlTagBlock | kHtmlTagClosesP},
    {"h2", kHtmlTagBlock | kHtmlTagClosesP},
    {"h3", kHtmlTagBlock | kHtmlTagClosesP},
    {"h4", kHtmlTagBlock | kHtmlTagClosesP},
    {"h5", kHtmlTagBlock | kHtmlTagClosesP},
    {"h6", kHtmlTagBlock | kHtmlTagClosesP},
    {"head", kHtmlTagHidden},
    {"header", kHtmlTagBlock | kHtmlTagClosesP},
    {"hr", kHtmlTagVoid | kHtmlTagBlock | kHtmlTagClosesP},
    {"html", kHtmlTagBlock},
    {"i", 0},
    {"iframe", kHtmlTagHidden},
    {"img", kHtmlTagVoid},
    {"input", kHtmlTagVoid | kHtmlTagHidden},
    {"ins", 0},
    {"kbd", 0},
    {"label", 0},
    {"legend", kHtmlTagBlock},
    {"li", kHtmlTagBlock | kHtmlTagClosesP},
    {"link", kHtmlTagVoid | kHtmlTagHidden},
    {"listing", kHtmlTagBlock | kHtmlTagRaw | kHtmlTagClosesP},
    {"main", kHtmlTagBlock | kHtmlTagClosesP},
    {"map", kHtmlTagHidden},
    {"mark", 0},
    {"marquee", 0},
    {"menu", kHtmlTagBlock | kHtmlTagClosesP},
    {"meta", kHtmlTagVoid | kHtmlTagHidden},
    {"nav", kHtmlTagBlock | kHtmlTagClosesP},
    {"nobr", 0},
    {"noembed", kHtmlTagRaw | kHtmlTagHidden},
    {"noframes", kHtmlTagRaw | kHtmlTagHidden},
    {"noscript", kHtmlTagHidden},
    {"object", kHtmlTagHidden},
    {"ol", kHtmlTagBlock | kHtmlTagClosesP},
    {"optgroup", kHtmlTagHidden},
    {"option", kHtmlTagHidden},
    {"p", kHtmlTagBlock | kHtmlTagClosesP},
    {"param", kHtmlTagVoid | kHtmlTagHidden},
    {"plaintext", kHtmlTagBlock | kHtmlTagRaw | kHtmlTagClosesP},
    {"pre", kHtmlTagBlock | kHtmlTagClosesP},
    {"q", 0},
    {"s", 0},
    {"samp", 0},
    {"script", kHtmlTagRaw | kHtmlTagHidden},
    {"section", kHtmlTagBlock | kHtmlTagClosesP},
    {"select", kHtmlTagHidden},
    {"small", 0},
    {"source", kHtmlTagVoid | kHtmlTagHidden},
    {"span", 0},
    {"strike", 0},
    {"strong", 0},
    {"style", kHtmlTagRaw | kHtmlTagHidden},
    {"sub", 0},
    {"summary", kHtmlTagBlock | kHtmlTagClosesP},
    {"sup", 0},
    {"table", kHtmlTagBlock | kHtmlTagClosesP},
    {"tbody", kHtmlTagBlock},
    {"td", kHtmlTagBlock},
    {"template", kHtmlTagRaw | kHtmlTagHidden},
    {"textarea", kHtmlTagRaw},
    {"tfoot", kHtmlTagBlock},
    {"th", kHtmlTagBlock},
    {"thead", kHtmlTagBlock},
    {"title", kHtmlTagRaw | kHtmlTagHidden},
    {"tr", kHtmlTagBlock},
    {"track", kHtmlTagVoid | kHtmlTagHidden},
    {"tt", 0},
    {"u", 0},
    {"ul", kHtmlTagBlock | kHtmlTagClosesP},
    {"var", 0},
    {"video", kHtmlTagHidden},
    {"wbr", kHtmlTagVoid},
    {"xmp", kHtmlTagBlock | kHtmlTagRaw | kHtmlTagClosesP},
};

}  // namespace

// Folds the name into a small ASCII buffer and searches the table with it. The name needs no
// terminator. Null, empty, non-ASCII or overlong names give kHtmlTagOther, and the limit of 15
// leaves room for the closing zero in `key`.
int16_t HtmlTagIdFromName(const char16_t* name, int32_t length) {
  if (name == nullptr || length <= 0 || length > 15) return kHtmlTagOther;
  char key[16];
  for (int32_t i = 0; i < length; ++i) {
    char16_t c = name[i];
    // 'A' is 65 and 'a' is 97, hence 32. Folding is needed because the comparison below is byte by
    // byte against lower-case names.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c > 0x7F) return kHtmlTagOther;
    key[i] = static_cast<char>(c);
  }
  key[length] = 0;
  // The search starts at 1, so "#document" in row 0 can never be matched by a tag in a page. The
  // range is half open: `hi` is one past the last candidate.
  int32_t lo = 1, hi = kHtmlTagCount;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(kTags[mid].name, key);
    // The row number is itself the tag id; a row put in without its enum value at the same place
    // would shift every id after it.
    if (c == 0) return static_cast<int16_t>(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return kHtmlTagOther;
}

// Text nodes (-2) and unknown tags (-1) share one static row with an empty name and no flags, so
// the returned reference stays valid for any id.
const HtmlTagInfo& HtmlTagInfoOf(int16_t id) {
  static const HtmlTagInfo kUnknown = {"", 0};
  return id >= 0 && id < kHtmlTagCount ? kTags[id] : kUnknown;
}

HtmlElement::~HtmlElement() {
  // Iterative, so that a deep tree cannot exhaust the stack: children are
  // moved up into a work list before they are deleted.
  std::vector<HtmlElement*> work;
  // After the swap this element has no children of its own, and the work list alone decides what
  // is deleted.
  work.swap(m_children);
  while (!work.empty()) {
    HtmlElement* e = work.back();
    work.pop_back();
    for (HtmlElement* c : e->m_children) work.push_back(c);
    // Needed before the delete: the children are already in the work list, and the element's own
    // destructor would otherwise delete them a second time.
    e->m_children.clear();
    delete e;
  }
}

// Takes ownership of a child that must not be null. It does not remove the child from an earlier
// parent, so one that is still in a tree has to go through detachChild first, or both parents
// would delete it.
void HtmlElement::append(HtmlElement* child) {
  child->m_parent = this;
  m_children.push_back(child);
}

// With five children and a count of 2, it deletes index 1, then 0, and the old index 2 becomes 0.
// Indexes a caller holds must be lowered by `count`.
void HtmlElement::deleteFirstChildren(size_t count) {
  if (count == 0 || count > m_children.size()) return;
  for (size_t i = count; i-- > 0;) delete m_children[i];
  m_children.erase(m_children.begin(), m_children.begin() + static_cast<std::ptrdiff_t>(count));
}

HtmlElement* HtmlElement::detachChild(size_t index) {
  if (index >= m_children.size()) return nullptr;
  HtmlElement* child = m_children[index];
  // Later siblings move down one place, so a loop that detaches should not advance its index after
  // a hit.
  m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
  // The child may outlive this element, so it must not keep pointing at it.
  child->m_parent = nullptr;
  return child;
}

// Compares names exactly; they are stored in lower case, so callers must ask in lower case. The
// pointer leads into the attribute list and holds only until that list changes.
const std::u16string* HtmlElement::attribute(const char* n) const {
  for (const auto& a : attributes) {
    if (a.first == n) return &a.second;
  }
  return nullptr;
}

// A missing attribute and one with an empty value both give an empty string; where the difference
// matters, test the pointer from attribute() instead.
std::string HtmlElement::attributeUtf8(const char* n) const {
  const std::u16string* v = attribute(n);
  return v != nullptr ? HtmlToUtf8(*v) : std::string();
}

std::string HtmlToUtf8(const std::u16string& s) {
  std::string out;
  // Both types are 16-bit units, so the cast changes only the type's name. The length goes along,
  // so no terminator is relied on.
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(s.data()), s.size());
  return out;
}
