// The style sheet's helpers of style application: the parent of a style,
// the records a style gives once its parent is resolved beneath it, and the
// add-or-replace of a named style.
#include "kwp/base/KwpCharChange.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/styles/KwpStyleSheet.h"

// A basedOn of 0 means that the style has no parent.
KwpStyle* KwpStyleSheet::findParent(const KwpStyle* style) const {
  if (style == nullptr || style->basedOn == 0) return nullptr;
  return findById(style->basedOn);
}

bool KwpStyleSheet::resolveCharProps(const KwpStyle* style, KwpCharChange* request) const {
  if (style == nullptr || request == nullptr) return false;
  request->props = style->charProps();
  request->mask = style->charMask;
  const KwpStyle* parent = findParent(style);
  if (parent != nullptr && parent != style) {
    // The parent supplies only what the style leaves unset: with style mask 0x3 and parent mask
    // 0x6 it gives 0x4, and the joined mask is 0x7. Just one level is resolved; the parent's own
    // parent is not looked at.
    request->props.applyMasked(parent->charProps(), parent->charMask & ~style->charMask, 0);
    request->mask = style->charMask | parent->charMask;
  }
  return true;
}

bool KwpStyleSheet::resolveParaProps(const KwpStyle* style, KwpParaChange* request) const {
  if (style == nullptr || request == nullptr) return false;
  request->props = style->paraProps();
  request->mask = style->paraMask;
  const KwpStyle* parent = findParent(style);
  if (parent != nullptr && parent->id != parent->basedOn) {
    request->props.applyMasked(parent->paraProps(), parent->paraMask & ~style->paraMask);
    request->mask = style->paraMask | parent->paraMask;
  }
  return true;
}

// The name decides: a match is overwritten in place, otherwise the style is added.
int32_t KwpStyleSheet::addOrReplaceStyle(const KwpStyle& style) {
  KwpStyle* same = findByName(style.name);
  int32_t id = 0;
  if (same != nullptr) {
    id = same->id;
    same->copy(style);
    // The copy must not change the id, because other styles refer to this one through basedOn.
    same->id = id;
  } else {
    id = addStyle(style);
    same = findById(id);
  }
  // A style based on style 7 that replaces style 7 would become its own parent, so the link is
  // cut.
  if (same != nullptr && same->basedOn == same->id) same->basedOn = 0;
  return id;
}
