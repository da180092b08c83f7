// The element tree of a parsed page, and the tag table it is built from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlCss.h"

// Tags the reader treats by name. Every other known tag keeps kHtmlTagOther
// with its name; text nodes are kHtmlTagText.
enum HtmlTagId : int16_t {
  kHtmlTagText = -2,
  kHtmlTagOther = -1,
  kHtmlTagDocument = 0,
  kHtmlTagA, kHtmlTagAbbr, kHtmlTagAddress, kHtmlTagApplet, kHtmlTagArea, kHtmlTagArticle,
  kHtmlTagAside, kHtmlTagAudio, kHtmlTagB, kHtmlTagBase, kHtmlTagBasefont, kHtmlTagBdi,
  kHtmlTagBdo, kHtmlTagBig, kHtmlTagBlink, kHtmlTagBlockquote, kHtmlTagBody, kHtmlTagBr,
  kHtmlTagButton, kHtmlTagCaption, kHtmlTagCenter, kHtmlTagCite, kHtmlTagCode, kHtmlTagCol,
  kHtmlTagColgroup, kHtmlTagDd, kHtmlTagDel, kHtmlTagDetails, kHtmlTagDfn, kHtmlTagDir,
  kHtmlTagDiv, kHtmlTagDl, kHtmlTagDt, kHtmlTagEm, kHtmlTagEmbed, kHtmlTagFieldset,
  kHtmlTagFigcaption, kHtmlTagFigure, kHtmlTagFont, kHtmlTagFooter, kHtmlTagForm, kHtmlTagFrame,
  kHtmlTagFrameset, kHtmlTagH1, kHtmlTagH2, kHtmlTagH3, kHtmlTagH4, kHtmlTagH5, kHtmlTagH6,
  kHtmlTagHead, kHtmlTagHeader, kHtmlTagHr, kHtmlTagHtml, kHtmlTagI, kHtmlTagIframe,
  kHtmlTagImg, kHtmlTagInput, kHtmlTagIns, kHtmlTagKbd, kHtmlTagLabel, kHtmlTagLegend,
  kHtmlTagLi, kHtmlTagLink, kHtmlTagListing, kHtmlTagMain, kHtmlTagMap, kHtmlTagMark,
  kHtmlTagMarquee, kHtmlTagMenu, kHtmlTagMeta, kHtmlTagNav, kHtmlTagNobr, kHtmlTagNoembed,
  kHtmlTagNoframes, kHtmlTagNoscript, kHtmlTagObject, kHtmlTagOl, kHtmlTagOptgroup,
  kHtmlTagOption, kHtmlTagP, kHtmlTagParam, kHtmlTagPlaintext, kHtmlTagPre, kHtmlTagQ,
  kHtmlTagS, kHtmlTagSamp, kHtmlTagScript, kHtmlTagSection, kHtmlTagSelect, kHtmlTagSmall,
  kHtmlTagSource, kHtmlTagSpan, kHtmlTagStrike, kHtmlTagStrong, kHtmlTagStyle, kHtmlTagSub,
  kHtmlTagSummary, kHtmlTagSup, kHtmlTagTable, kHtmlTagTbody, kHtmlTagTd, kHtmlTagTemplate,
  kHtmlTagTextarea, kHtmlTagTfoot, kHtmlTagTh, kHtmlTagThead, kHtmlTagTitle, kHtmlTagTr,
  kHtmlTagTrack, kHtmlTagTt, kHtmlTagU, kHtmlTagUl, kHtmlTagVar, kHtmlTagVideo, kHtmlTagWbr,
  kHtmlTagXmp,
  kHtmlTagCount
};

// Tag classes.
enum : uint8_t {
  kHtmlTagVoid = 0x01,      // no content, no end tag
  kHtmlTagBlock = 0x02,     // starts and ends a paragraph
  kHtmlTagRaw = 0x04,       // content is text up to the end tag (script, style, ...)
  kHtmlTagHidden = 0x08,    // content never reaches the document
  kHtmlTagClosesP = 0x10,   // its start ends an open p
};

struct HtmlTagInfo {
  const char* name;
  uint8_t flags;
};

// The tag id of a lower- or upper-case name, or kHtmlTagOther.
int16_t HtmlTagIdFromName(const char16_t* name, int32_t length);
const HtmlTagInfo& HtmlTagInfoOf(int16_t id);

// One node: an element with its attributes and children, or a text node.
// Children are owned; the tree's depth is bounded by its builder.
class HtmlElement {
 public:
  explicit HtmlElement(int16_t tag) : m_tag(tag) {}
  virtual ~HtmlElement();
  HtmlElement(const HtmlElement&) = delete;
  HtmlElement& operator=(const HtmlElement&) = delete;

  int16_t tag() const { return m_tag; }
  bool isText() const { return m_tag == kHtmlTagText; }
  uint8_t flags() const { return m_tag >= 0 ? HtmlTagInfoOf(m_tag).flags : 0; }
  HtmlElement* parent() const { return m_parent; }
  const std::vector<HtmlElement*>& children() const { return m_children; }
  void append(HtmlElement* child);
  // Deletes the first `count` children (the part of the tree already used),
  // the last of them first; a count of 0, or more than there are children,
  // deletes nothing.
  void deleteFirstChildren(size_t count);
  // Takes child `index` out of the tree, unchanged, for the caller to own;
  // null when there is no such child.
  HtmlElement* detachChild(size_t index);

  // Lower-case name (ASCII letters folded), as written for unknown tags.
  std::string name;
  // Text of a text node, or raw content of script and style elements.
  std::u16string text;
  // Attributes in page order; names lower-case, the first of a repeated name kept.
  std::vector<std::pair<std::string, std::u16string>> attributes;
  // The attribute value, or null.
  const std::u16string* attribute(const char* name) const;
  std::string attributeUtf8(const char* name) const;

  // Filled by the style passes; owned.
  std::unique_ptr<HtmlStyle> style;

 private:
  int16_t m_tag;
  HtmlElement* m_parent = nullptr;
  std::vector<HtmlElement*> m_children;
};

// The length that marks a size as not given; it stays what it is through
// the unit conversions.
constexpr int32_t kHtmlUnsetLength = -999999;

// Pixels are 15 twips; twips give pixels rounded, 1 to 14 twips 1 pixel.
inline int32_t HtmlPixelsToTwips(int32_t pixels) {
  if (pixels == kHtmlUnsetLength) return pixels;
  const int64_t t = static_cast<int64_t>(pixels) * 15;
  return static_cast<int32_t>(t > 0x7FFFFFFF ? 0x7FFFFFFF : t < -0x7FFFFFFF ? -0x7FFFFFFF : t);
}
inline int32_t HtmlTwipsToPixels(int32_t twips) {
  if (twips > 0 && twips < 15) return 1;
  return static_cast<int32_t>((static_cast<int64_t>(twips) + (twips >= 0 ? 7 : -7)) / 15);
}

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string HtmlToUtf8(const std::u16string& text);
