// SlideHyperlink: a click action of a slide shape or of a run of its text,
// as both presentation readers leave it, and the document hyperlink made of
// it when the page is built.
#pragma once

#include <cstdint>
#include <string>

class KwpField;

// Action kinds: 1 go to the target address, 2 previous slide, 3 next slide,
// 4 first slide, 5 last slide, 6 jump to a slide (id holds its number),
// 0 an action the reader keeps without knowing it.
struct SlideLink {
  int32_t action = 0;
  std::u16string target;
  // The binary presentation's hyperlink id, or the slide of a jump.
  uint32_t id = 0;
};

class SlideHyperlink {
 public:
  // The document hyperlink kind of a link: for an address 2 when it starts
  // with "http://" or "www.", 3 for "mailto:", 1 for any other; slide
  // actions 2..6 give 7, 8, 6, 9, 10; anything else 0.
  static int32_t kindOf(const SlideLink& link);
  // A new hyperlink field for the link, owned by the caller (who registers
  // it with the document's fields); frameId is the owning frame's (0 for a
  // link inside text), display its text or null. Null without a link.
  static KwpField* build(const SlideLink* link, int32_t frameId, const std::u16string* display);
};
