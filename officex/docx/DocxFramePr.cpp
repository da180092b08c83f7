/*
 * Reads a paragraph's frame properties from the attributes of one element into codes, twips and
 * checked names. Small helpers map each attribute's text to a code, read() applies them over the
 * values the object already holds, and framed() and the comparison work on the result.
 */
#include "officex/docx/DocxFramePr.h"

#include <cstring>
#include <initializer_list>

#include "officex/docx/DocxXml.h"
#include "platform/BTrace.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A missing or unknown anchor keeps the caller's value, unlike the two alignment helpers below,
// which go back to kNoAlign.
int32_t anchorCode(const char* v, int32_t fallback) {
  if (v == nullptr) return fallback;
  if (is(v, "margin")) return DocxFramePr::kMargin;
  if (is(v, "page")) return DocxFramePr::kPage;
  if (is(v, "text")) return DocxFramePr::kText;
  return fallback;
}

int32_t xAlignCode(const char* v) {
  if (v == nullptr) return DocxFramePr::kNoAlign;
  if (is(v, "left")) return DocxFramePr::kLeft;
  if (is(v, "right")) return DocxFramePr::kRight;
  if (is(v, "center")) return DocxFramePr::kCenter;
  if (is(v, "inside")) return DocxFramePr::kInside;
  if (is(v, "outside")) return DocxFramePr::kOutside;
  return DocxFramePr::kNoAlign;
}

int32_t yAlignCode(const char* v) {
  if (v == nullptr) return DocxFramePr::kNoAlign;
  if (is(v, "top")) return DocxFramePr::kTop;
  if (is(v, "bottom")) return DocxFramePr::kBottom;
  if (is(v, "center")) return DocxFramePr::kCenter;
  if (is(v, "inside")) return DocxFramePr::kInside;
  if (is(v, "outside")) return DocxFramePr::kOutside;
  if (is(v, "inline")) return DocxFramePr::kInline;
  return DocxFramePr::kNoAlign;
}

// One of the known names; anything else is refused (traced, default kept).
bool takeName(const char* v, std::initializer_list<const char*> known, const char* what,
              std::string* out) {
  // A missing attribute is no error: the value already held stays and the read still succeeds.
  if (v == nullptr) return true;
  for (const char* k : known) {
    if (is(v, k)) {
      *out = v;
      return true;
    }
  }
  BTrace("docx: frame %s \"%.32s\" not known, ignored", what, v);
  return false;
}

}  // namespace

// Sizes, spaces, offsets and anchors keep their present value when the attribute is missing, but
// the anchor lock and both alignments are set afresh on each call. False means a name was refused;
// the other attributes have still been taken.
bool DocxFramePr::read(const XmlElementInfo* e) {
  anchorLock = DocxAttrInt(e, "w:anchorLock", 0) != 0 ? 1 : 0;
  width = DocxAttrTwips(e, "w:w", width);
  height = DocxAttrTwips(e, "w:h", height);
  hSpace = DocxAttrTwips(e, "w:hSpace", hSpace);
  vSpace = DocxAttrTwips(e, "w:vSpace", vSpace);
  lines = DocxAttrInt(e, "w:lines", lines);
  x = DocxAttrTwips(e, "w:x", x);
  y = DocxAttrTwips(e, "w:y", y);
  hAnchor = anchorCode(DocxAttr(e, "w:hAnchor"), hAnchor);
  vAnchor = anchorCode(DocxAttr(e, "w:vAnchor"), vAnchor);
  if (const char* w = DocxAttr(e, "w:wrap")) {
    // With the attribute present, any other name, "around" included, gives kWrapAround; without it
    // the old wrap stays.
    wrap = is(w, "notBeside") ? kWrapNotBeside : is(w, "none") ? kWrapNone : kWrapAround;
  }
  xAlign = xAlignCode(DocxAttr(e, "w:xAlign"));
  yAlign = yAlignCode(DocxAttr(e, "w:yAlign"));
  bool ok = takeName(DocxAttr(e, "w:dropCap"), {"drop", "margin", "none"}, "drop cap", &dropCap);
  // `ok` stands last so that the height rule is read even after a refused drop cap.
  ok = takeName(DocxAttr(e, "w:hRule"), {"atLeast", "auto", "exact"}, "height rule", &heightRule) && ok;
  return ok;
}

// An inline vertical alignment rules a frame out whatever the drop cap says; otherwise only the
// drop cap "none" does, and an empty one still counts as framed.
bool DocxFramePr::framed() const {
  if (yAlign == kInline) return false;
  return dropCap.empty() || dropCap != "none";
}

// Compares the stored values, not their effect: an empty drop cap and "none" are different.
bool DocxFramePr::operator==(const DocxFramePr& o) const {
  return anchorLock == o.anchorLock && lines == o.lines && width == o.width &&
         height == o.height && vSpace == o.vSpace && hSpace == o.hSpace && x == o.x &&
         y == o.y && hAnchor == o.hAnchor && vAnchor == o.vAnchor && wrap == o.wrap &&
         xAlign == o.xAlign && yAlign == o.yAlign && dropCap == o.dropCap &&
         heightRule == o.heightRule;
}
