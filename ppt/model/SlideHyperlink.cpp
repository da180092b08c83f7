/*
 * Classifies a slide link by its action and, for an address, by its prefix, then fills a new field
 * with that kind, the frame id and the link's id and text.
 */
#include "ppt/model/SlideHyperlink.h"

#include <new>

#include "common/text/KrString.h"
#include "kwp/model/text/KwpField.h"

namespace {

bool startsWith(const std::u16string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    // The length test comes first, so a target shorter than the prefix answers false without
    // reading past its end.
    if (i >= s.size() || s[i] != static_cast<char16_t>(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

KrString toKrString(const std::u16string& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), static_cast<uint32_t>(s.size()));
}

}  // namespace

int32_t SlideHyperlink::kindOf(const SlideLink& link) {
  switch (link.action) {
    case 1:
      if (startsWith(link.target, "http://") || startsWith(link.target, "www.")) return 2;
      return startsWith(link.target, "mailto:") ? 3 : 1;
    case 2: return 7;
    case 3: return 8;
    case 4: return 6;
    case 5: return 9;
    case 6: return 10;
    default: return 0;
  }
}

KwpField* SlideHyperlink::build(const SlideLink* link, int32_t frameId, const std::u16string* display) {
  if (link == nullptr) return nullptr;
  KwpField* field = nullptr;
  try {
    field = new KwpField();
  } catch (const std::bad_alloc&) {
    // Running out of memory here answers null, just as a missing link does.
    return nullptr;
  }
  field->linkKind = kindOf(*link);
  field->linkWord = frameId;
  field->auxLinkWord = link->id;
  field->target = toKrString(link->target);
  if (display != nullptr) field->displayText = toKrString(*display);
  field->fieldName = KrString("HyperLink");
  return field;
}
