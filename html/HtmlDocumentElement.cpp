/*
 * Gathers page-level settings from a finished element tree and writes the outer HTML of a page
 * from the same set of fields. One walk in page order fills the margins, colours, charset, link
 * records and shape types. It must run after the tree is built, since it only looks at elements
 * already there. Writing goes the other way: the body text is made beforehand, and the fields
 * become the attributes of the body tag around it. Link records are copies owned by their list,
 * while shape types are pointers into the tree and are valid only as long as its elements live.
 */
#include "html/HtmlDocumentElement.h"

#include <cstring>

#include "html/HtmlCss.h"
#include "html/HtmlExport.h"
#include "html/HtmlOutputStream.h"
#include "html/HtmlTagAttributes.h"
#include "html/HtmlValues.h"

namespace {

// Works on UTF-8 bytes: the bytes of a multi-byte character are all above 0x7F, so none can be
// mistaken for one of the four markup characters.
void AppendEscaped(std::string* out, const std::string& value) {
  for (char c : value) {
    switch (c) {
      case '"': *out += "&quot;"; break;
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      default: out->push_back(c);
    }
  }
}

// Folds A to Z only and never changes the length, so an index found in the result is also valid in
// the original string.
std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The charset a content type names ("text/html; charset=utf-8"), or empty.
std::string CharsetOfContentType(const std::string& content) {
  // The search runs on the folded copy but the result is cut from the original, so the charset
  // keeps its letter case. In "text/html; charset=utf-8" the word is found at 11, the value starts
  // at 19 after the "=", and it ends at 24.
  const std::string lower = LowerAscii(content);
  size_t at = lower.find("charset");
  if (at == std::string::npos) return std::string();
  at += 7;
  while (at < lower.size() && (lower[at] == ' ' || lower[at] == '=')) ++at;
  size_t end = at;
  while (end < lower.size() && lower[end] != ';' && lower[end] != ' ' && lower[end] != '"' && lower[end] != '\'') ++end;
  return content.substr(at, end - at);
}

// A body margin in pixels: the first of the two attributes that gives a
// length (pixels; large values saturate), else the browsers' 8.
int32_t BodyMargin(const HtmlElement* body, const char* name, const char* alternative) {
  for (const char* n : {name, alternative}) {
    // The fallback of -1 lies outside the accepted range, so a margin of 0 counts as given, while
    // a negative result moves on to the alternative name.
    const int32_t px = HtmlParseLength(body->attributeUtf8(n).c_str(), -1);
    if (px >= 0) return px;
  }
  return 8;
}

}  // namespace

// Each attribute brings its own leading space, so the result can follow a tag name directly; with
// no attributes it is empty.
std::string HtmlAnchorElement::attributeText() const {
  std::string out;
  for (const auto& a : attributes) {
    out += ' ';
    out += a.first;
    out += "=\"";
    AppendEscaped(&out, HtmlToUtf8(a.second));
    out += '"';
  }
  return out;
}

int32_t HtmlLinkList::add(HtmlAnchorElement* link) {
  // Ownership is taken before the checks, so a refused record is freed on return and the caller
  // must not use it after -1.
  std::unique_ptr<HtmlAnchorElement> owned(link);
  if (!owned || m_links.size() >= static_cast<size_t>(kMaxLinks)) return -1;
  m_links.push_back(std::move(owned));
  return lastIndex();
}

// In an empty list lastIndex() is -1, so no index passes the test.
HtmlAnchorElement* HtmlLinkList::getAt(int32_t index) const {
  return index >= 0 && index <= lastIndex() ? m_links[static_cast<size_t>(index)].get() : nullptr;
}

void HtmlLinkList::deleteAll() {
  m_links.clear();
  // Without this reset an old index could select an unrelated record added later.
  m_current = -1;
}

// The choice rests on `second` alone; tableDepth is not consulted here.
int32_t HtmlBaseFontSize(const HtmlFontSizeSteps& context) { return context.steps[context.second ? 1 : 0]; }

void HtmlAddFontSizeStep(HtmlFontSizeSteps* context, int32_t step) {
  int32_t& value = context->steps[context->tableDepth == 0 ? 0 : 1];
  // Summed in 64 bits so that an extreme step cannot overflow before the clamp. From 3, a step of
  // 6 gives 9 and is stored as 7; a step of -5 gives -2 and is stored as 1.
  const int64_t sum = static_cast<int64_t>(value) + step;
  value = static_cast<int32_t>(sum < 1 ? 1 : sum > 7 ? 7 : sum);
}

HtmlDocumentElement::HtmlDocumentElement(KwpDoc* doc) : HtmlElement(kHtmlTagDocument), m_doc(doc) {
  name = "#document";
}

HtmlDocumentElement::~HtmlDocumentElement() = default;

// Looks through the types in the order they were added, so the first of several with the same id
// wins. Null, "" and a bare "#" find nothing.
const HtmlElement* HtmlDocumentElement::findShapeType(const char* typeName) const {
  if (typeName == nullptr) return nullptr;
  if (*typeName == '#') ++typeName;
  if (*typeName == 0) return nullptr;
  for (const HtmlElement* t : m_shapeTypes) {
    const std::u16string* id = t->attribute("id");
    if (id == nullptr || id->empty()) continue;
    if (HtmlToUtf8(*id) == typeName) return t;
  }
  return nullptr;
}

void HtmlDocumentElement::addShapeType(const HtmlElement* type) {
  // Types beyond the limit are dropped without a sign to the caller, so a later lookup of their id
  // gives null.
  if (type != nullptr && m_shapeTypes.size() < kMaxShapeTypes) m_shapeTypes.push_back(type);
}

// Walks the tree with its own stack. Fields the page does not set keep their earlier values, and
// links and shape types are appended without clearing, so it is meant for one call per object.
void HtmlDocumentElement::readPageSettings() {
  bool bodySeen = false, charsetSeen = false;
  std::vector<const HtmlElement*> work;
  // Pushed last to first, so that the first child is popped first and the walk follows page order.
  // The rules "first body" and "first charset" depend on this.
  for (size_t i = children().size(); i-- > 0;) work.push_back(children()[i]);
  while (!work.empty()) {
    const HtmlElement* e = work.back();
    work.pop_back();
    if (e->isText()) continue;
    const int16_t tag = e->tag();
    if (tag == kHtmlTagBody && !bodySeen) {
      bodySeen = true;
      leftMargin = BodyMargin(e, "leftmargin", "marginwidth");
      topMargin = BodyMargin(e, "topmargin", "marginheight");
      const std::string background = e->attributeUtf8("background");
      if (!background.empty()) backgroundImage = RcString(background.c_str(), static_cast<int32_t>(background.size()));
      uint32_t c = 0;
      // `c` is shared by the three colours and copied only when parsing succeeds, so a bad value
      // leaves that field's default.
      if (HtmlParseColourAttribute(e->attributeUtf8("bgcolor"), &c)) backgroundColour = c;
      if (HtmlParseColourAttribute(e->attributeUtf8("text"), &c)) textColour = c;
      if (HtmlParseColourAttribute(e->attributeUtf8("link"), &c)) linkColour = c;
    } else if (tag == kHtmlTagMeta && !charsetSeen) {
      std::string value = e->attributeUtf8("charset");
      if (value.empty() && LowerAscii(e->attributeUtf8("http-equiv")) == "content-type") {
        value = CharsetOfContentType(e->attributeUtf8("content"));
      }
      if (!value.empty() && value.size() < 64) {
        charset = RcString(value.c_str(), static_cast<int32_t>(value.size()));
        // Set only once a usable name is found; a meta tag for something else, such as keywords,
        // leaves the search open.
        charsetSeen = true;
      }
    } else if (tag == kHtmlTagA) {
      auto* link = new HtmlAnchorElement();
      for (const char* n : {"href", "name", "target", "title"}) {
        if (const std::u16string* v = e->attribute(n)) link->attributes.emplace_back(n, *v);
      }
      // An `a` tag with none of the four attributes gets no record.
      if (link->attributes.empty()) {
        delete link;
      } else {
        links.add(link);
      }
    } else if (e->name == "v:shapetype") {
      addShapeType(e);
    }
    const auto& kids = e->children();
    for (size_t i = kids.size(); i-- > 0;) {
      if (!kids[i]->isText()) work.push_back(kids[i]);
    }
  }
}

std::string HtmlDocumentElement::bodyAttributes() const {
  // Indexes in the body's attribute list.
  enum { kBackground = 1, kBgcolor = 2, kLeftmargin = 4, kLink = 5, kText = 6, kTopmargin = 7 };
  std::string out;
  // Adds the quotes and the escaped value; all that comes before the opening quote is left to
  // HtmlFormatAttrName, whose table the indexes above must match.
  auto add = [&](int32_t index, const std::string& value) {
    out += HtmlFormatAttrName(kHtmlTagBody, index);
    out += '"';
    AppendEscaped(&out, value);
    out += '"';
  };
  if (!backgroundImage.empty()) add(kBackground, backgroundImage.c_str());
  if (backgroundColour != kNoColour) add(kBgcolor, HtmlColorName(backgroundColour).c_str());
  if (textColour != kNoColour && textColour != 0) add(kText, HtmlColorName(textColour).c_str());
  // 0xFF0000 is blue in 0x00BBGGRR order and the field's default, so it is left out, as black text
  // is above.
  if (linkColour != 0xFF0000) add(kLink, HtmlColorName(linkColour).c_str());
  if (leftMargin > 0) add(kLeftmargin, std::to_string(leftMargin));
  if (topMargin > 0) add(kTopmargin, std::to_string(topMargin));
  return out;
}

void HtmlDocumentElement::write(HtmlOutputStream* stream, const std::u16string& body) const {
  stream->paragraphOpen = false;
  HtmlEmitStartTag(stream, kHtmlTagHtml,
                   "xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\n"
                   "xmlns:k=\"urn:schemas-taveloexternel-com:office:html\"\r\n"
                   "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
                   "xmlns:w=\"urn:schemas-microsoft-com:office:word\"");
  HtmlEmitStartTag(stream, kHtmlTagHead, nullptr);
  // The page is declared as UTF-8 whatever the `charset` field holds; that field is not used in
  // writing.
  HtmlEmitStartTag(stream, kHtmlTagMeta, "http-equiv=Content-Type content=\"text/html;charset=utf-8\"");
  HtmlEmitStartTag(stream, kHtmlTagMeta, std::string("name=Generator content=\"Gintrex KTextAx Unicode ") +
                                             std::string(HtmlGeneratorVersion()).substr(0, 3) + "\"");
  HtmlEmitStartTag(stream, kHtmlTagStyle, nullptr);
  // The doubled backslash puts a single one in the page, where CSS needs it to take the colon as
  // part of the element name.
  stream->writeText(
      "\r\nv\\:* {behavior:url(#default#VML);}\r\no\\:* {behavior:url(#default#VML);}"
      "\r\nw\\:* {behavior:url(#default#VML);}");
  HtmlEmitEndTag(stream, kHtmlTagStyle);
  HtmlEmitEndTag(stream, kHtmlTagHead);
  HtmlEmitStartTag(stream, kHtmlTagBody, bodyAttributes());
  stream->writeWide(body);
  // Cleared again so that the end tags start from the same state as the start tags did, whatever
  // the body left behind.
  stream->paragraphOpen = false;
  HtmlEmitEndTag(stream, kHtmlTagBody);
  HtmlEmitEndTag(stream, kHtmlTagHtml);
}
