/*
 * Turns a click action and its target into a slide link. An empty action links to the target
 * itself; otherwise the action's length, then its text, selects a show jump or a slide jump.
 */
#include "ppt/pptx/PptxHyperlinkAction.h"

#include <cstdint>

namespace {

std::u16string widen(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = static_cast<unsigned char>(utf8[i++]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) continue;  // a stray continuation byte
    // Strips the length marker from the lead byte: two-byte forms keep 5 bits, four-byte forms 3.
    if (extra > 0) c &= 0x3Fu >> extra;
    for (int k = 0; k < extra && i < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
    if (c >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: U+1F600 becomes D83D DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<const SlideLink> PptxHyperlinkAction::parse(bool hasLink, const std::string& action,
                                                            const std::string& target) {
  if (!hasLink) return nullptr;
  auto link = std::make_shared<SlideLink>();
  if (action.empty()) {
    if (target.empty()) return nullptr;
    link->action = 1;
    link->target = widen(target);
    return link;
  }
  static const char kShowJump[] = "ppaction://hlinkshowjump?jump=";
  // The slide jump text has 23 characters and so passes on to the test below.
  if (action.size() >= 25) {
    if (action.size() > 30) {
      static const struct {
        const char* name;
        int32_t action;
      } kJumps[] = {{"firstslide", 4}, {"lastslide", 5}, {"nextslide", 3}, {"previousslide", 2}};
      for (const auto& j : kJumps) {
        // Index 30 is the first character after the 30-character prefix; comparing it first avoids
        // building strings for names that cannot match.
        if (action[30] == j.name[0] && action.find(std::string(kShowJump) + j.name) != std::string::npos) {
          link->action = j.action;
          break;
        }
      }
    }
    return link;
  }
  if (action.find("ppaction://hlinksldjump") != std::string::npos) {
    link->action = 6;
    link->target = widen(target);
    size_t i = 0;
    while (i < target.size() && (target[i] < '0' || target[i] > '9')) ++i;
    uint32_t n = 0;
    for (; i < target.size() && target[i] >= '0' && target[i] <= '9'; ++i) {
      // Stops growing at nine digits, so it cannot overflow; "slide12.xml" gives 12, no digits
      // give 0.
      n = n > 99999999u ? n : n * 10 + static_cast<uint32_t>(target[i] - '0');
    }
    link->id = n;
    return link;
  }
  return nullptr;
}
