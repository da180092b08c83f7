/*
 * Static lists of attribute names, one per tag or group of tags, are found by a binary search on
 * the tag name, so that callers can turn a tag and an attribute into an index and back. The lookup
 * by name is the base: the lookup by id first gets the tag's name, the index search scans the list
 * returned, and the formatters pick one name out of it. An attribute's place in its list is the
 * number callers hold, so order within a list matters. The tables are constant and returned
 * pointers refer to them, so callers free nothing.
 */
#include "html/HtmlTagAttributes.h"

#include <cstring>

#include "html/HtmlElement.h"

namespace {

// Lists shared by several tags.
const char* const kA[] = {"href", "name", "rel", "rev", "target"};
// Serves added, arg, cmd, lit and q, so an edit here reaches all five.
const char* const kIndex[] = {"index"};
// Serves address, caption, div and h1 to h7.
const char* const kAlign[] = {"align"};
const char* const kApplet[] = {"align", "alt", "code", "codebase", "height", "hspace", "name", "param name", "vspace", "width"};
const char* const kArea[] = {"coords", "href", "nohref", "shape", "target"};
const char* const kAudio[] = {"autoplay", "controls", "loop", "preload", "src"};
const char* const kBase[] = {"href", "target"};
const char* const kFont[] = {"color", "face", "size"};
const char* const kBgsound[] = {"loop", "src"};
const char* const kBody[] = {"alink", "background", "bgcolor", "bgproperties", "leftmargin", "link", "text", "topmargin", "vlink"};
const char* const kBr[] = {"clear"};
const char* const kButton[] = {"disabled", "img", "type"};
const char* const kCol[] = {"align", "span", "valign", "width"};
const char* const kColgroup[] = {"align", "valign"};
const char* const kEmbed[] = {"autostart", "height", "name", "optional param", "palette", "src", "width"};
const char* const kForm[] = {"action", "enctype", "method", "target"};
const char* const kFrame[] = {"border", "bordercolor", "frameborder", "marginheight", "marginwidth", "name", "noresize", "scrolling", "src"};
const char* const kFrameset[] = {"border", "bordercolor", "cols", "framespacing", "rows"};
const char* const kHr[] = {"align", "color", "noshade", "size", "width"};
// Serves both table and html.table. The header's kTableBorder, kTableCellpadding and
// kTableCellspacing are places in this list (3, 7 and 8), so a name put in ahead of them must be
// matched there.
const char* const kTable[] = {"align", "background", "bgcolor", "border", "bordercolor", "bordercolordark", "bordercolorlight", "cellpadding", "cellspacing", "cols", "frame", "height", "width"};
const char* const kIframe[] = {"align", "frameborder", "height", "marginheight", "marginwidth", "name", "scrolling", "src", "width"};
// Serves image and img. The list is not in alphabetical order, "style" standing last at index 21
// after "width", so it can only be searched from end to end.
const char* const kImg[] = {"align", "alt", "k:anchor", "k:fillcolor", "k:orgtype", "k:orgx", "k:orgy", "k:ra", "k:shapeid", "border", "controls", "dynsrc", "height", "hspace", "ismap", "loop", "lowsrc", "src", "usemap", "vspace", "width", "style"};
const char* const kInput[] = {"checked", "cols", "rows", "size", "type", "value"};
const char* const kIsindex[] = {"action", "prompt"};
const char* const kLi[] = {"type", "value"};
const char* const kL[] = {"align", "index"};
const char* const kLink[] = {"href", "idref", "methods", "rel", "rev"};
const char* const kMap[] = {"name"};
const char* const kMarquee[] = {"align", "behavior", "bgcolor", "direction", "height", "hspace", "loop", "scrollamount", "scrolldelay", "vspace", "width"};
const char* const kMenu[] = {"compact"};
const char* const kMeta[] = {"content", "http-equiv", "name", "url"};
const char* const kMulticol[] = {"cols", "gutter", "width"};
const char* const kNextid[] = {"n"};
const char* const kObject[] = {"align", "border", "classid", "codebase", "codetype", "data", "declare", "height", "hspace", "name", "shapes", "standby", "type", "usemap", "vpace", "width"};
const char* const kOl[] = {"start", "type"};
const char* const kOption[] = {"selected", "value"};
const char* const kP[] = {"align", "k:bc", "k:bd", "k:bi", "k:ls", "k:lsu", "k:oo", "k:sa", "k:sb"};
const char* const kParam[] = {"name", "type", "value", "valuetype"};
const char* const kPre[] = {"width"};
const char* const kScript[] = {"language"};
const char* const kSelect[] = {"multiple", "name", "size"};
const char* const kSource[] = {"media", "src", "type"};
const char* const kSpacer[] = {"align", "size", "type", "width"};
const char* const kTab[] = {"align", "at"};
// Serves td and th. The kTd constants of the header count into this list: "bgcolor" is 2 and
// "width" 11, and a new name is best added at the end to leave them valid.
const char* const kTd[] = {"align", "background", "bgcolor", "bordercolor", "bordercolordark", "bordercolorlight", "colspan", "height", "nowrap", "rowspan", "valign", "width"};
const char* const kTextarea[] = {"cols", "disabled", "error", "name", "rows", "wrap"};
const char* const kTr[] = {"align", "bgcolor", "bordercolor", "bordercolordark", "bordercolorlight", "height", "valign"};
const char* const kUl[] = {"compact", "index", "plain", "type", "wrap"};
// Serves the "v:" tags that have no list of their own, such as v:rect and v:line.
const char* const kVml[] = {"adj", "k:anchor", "k:arrowsize", "k:ra", "coordsize", "dashstyle", "endarrow", "endarrowlength", "endarrowwidth", "fillcolor", "filled", "from", "linestyle", "o:spt", "src", "startarrow", "startarrowlength", "startarrowwidth", "strokecolor", "stroked", "strokeweight", "to", "type"};
const char* const kVFill[] = {"angle", "k:gradid", "color2", "focus", "o:title", "type"};
const char* const kVGroup[] = {"k:anchor", "k:ra", "coordorigin", "coordsize"};
const char* const kVImagedata[] = {"src"};
const char* const kVPolyline[] = {"fillcolor", "points", "strokecolor", "strokeweight"};
const char* const kVShadow[] = {"color", "offset"};
const char* const kVShapetype[] = {"adj", "coordsize", "o:spt", "path"};
const char* const kVideo[] = {"audio", "autoplay", "controls"};
const char* const kWWrap[] = {"type"};

// One row of the search table. It owns nothing: `names` points at one of the static lists above,
// and several rows may point at the same one.
struct TagAttributes {
  const char* tag;
  const char* const* names;
  int32_t count;
};

// The count comes from the array's own size, so it follows edits to a list. This holds only while
// `list` is a real array; a pointer would give a wrong count without an error.
#define KR_LIST(tag, list) {tag, list, static_cast<int32_t>(sizeof(list) / sizeof(list[0]))}

// Sorted by tag name (byte order).
const TagAttributes kTable_[] = {
    KR_LIST("a", kA), KR_LIST("added", kIndex), KR_LIST("address", kAlign), KR_LIST("applet", kApplet),
    KR_LIST("area", kArea), KR_LIST("arg", kIndex), KR_LIST("audio", kAudio), KR_LIST("base", kBase),
    KR_LIST("basefont", kFont), KR_LIST("bgsound", kBgsound), KR_LIST("body", kBody), KR_LIST("br", kBr),
    KR_LIST("button", kButton), KR_LIST("caption", kAlign), KR_LIST("cmd", kIndex), KR_LIST("col", kCol),
    KR_LIST("colgroup", kColgroup), KR_LIST("div", kAlign), KR_LIST("embed", kEmbed), KR_LIST("font", kFont),
    KR_LIST("form", kForm), KR_LIST("frame", kFrame), KR_LIST("frameset", kFrameset), KR_LIST("h1", kAlign),
    KR_LIST("h2", kAlign), KR_LIST("h3", kAlign), KR_LIST("h4", kAlign), KR_LIST("h5", kAlign),
    KR_LIST("h6", kAlign), KR_LIST("h7", kAlign), KR_LIST("hr", kHr), KR_LIST("html.table", kTable),
    KR_LIST("iframe", kIframe), KR_LIST("image", kImg), KR_LIST("img", kImg), KR_LIST("input", kInput),
    KR_LIST("isindex", kIsindex), KR_LIST("item", kLi), KR_LIST("l", kL), KR_LIST("li", kLi),
    KR_LIST("link", kLink), KR_LIST("lit", kIndex), KR_LIST("map", kMap), KR_LIST("marquee", kMarquee),
    KR_LIST("menu", kMenu), KR_LIST("meta", kMeta), KR_LIST("multicol", kMulticol), KR_LIST("nextid", kNextid),
    KR_LIST("object", kObject), KR_LIST("ol", kOl), KR_LIST("olist", kOl), KR_LIST("option", kOption),
    KR_LIST("p", kP), KR_LIST("param", kParam), KR_LIST("pre", kPre), KR_LIST("q", kIndex),
    KR_LIST("script", kScript), KR_LIST("select", kSelect), KR_LIST("source", kSource),
    KR_LIST("spacer", kSpacer), KR_LIST("tab", kTab), KR_LIST("table", kTable), KR_LIST("td", kTd),
    KR_LIST("textarea", kTextarea), KR_LIST("th", kTd), KR_LIST("tr", kTr), KR_LIST("ul", kUl),
    KR_LIST("ulist", kUl), KR_LIST("v:arc", kVml), KR_LIST("v:background", kVml), KR_LIST("v:curve", kVml),
    KR_LIST("v:fill", kVFill), KR_LIST("v:fomulas", kVml), KR_LIST("v:group", kVGroup),
    KR_LIST("v:handles", kVml), KR_LIST("v:image", kVml), KR_LIST("v:imagedata", kVImagedata),
    KR_LIST("v:line", kVml), KR_LIST("v:oval", kVml), KR_LIST("v:path", kVml), KR_LIST("v:polyline", kVPolyline),
    KR_LIST("v:rect", kVml), KR_LIST("v:roundrect", kVml), KR_LIST("v:shadow", kVShadow),
    KR_LIST("v:shape", kVml), KR_LIST("v:shapetype", kVShapetype), KR_LIST("v:stroke", kVml),
    KR_LIST("v:textbox", kVml), KR_LIST("v:textplain", kVml), KR_LIST("video", kVideo), KR_LIST("w:wrap", kWWrap),
};

#undef KR_LIST

// Binary search with strcmp, so the match is exact and case counts: "td" is found, "TD" is not. A
// row out of byte order could become unreachable. Note that ':' sorts before the letters, which
// puts the "v:" rows ahead of "video".
const TagAttributes* Find(const char* tagName) {
  if (tagName == nullptr) return nullptr;
  // The range is half open: `hi` is one past the last row still possible, and the search ends when
  // the two meet.
  size_t lo = 0, hi = sizeof(kTable_) / sizeof(kTable_[0]);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = std::strcmp(kTable_[mid].tag, tagName);
    if (c == 0) return &kTable_[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      // `mid` itself was ruled out but stays as the open end, which keeps the range shrinking
      // without going below zero.
      hi = mid;
    }
  }
  return nullptr;
}

}  // namespace

// A null or unknown tag name gives null and a count of 0. `count` may be null when the caller
// wants only the list; the list has no end mark, so it can't be walked without the count.
const char* const* HtmlTagAttributeNames(const char* tagName, int32_t* count) {
  const TagAttributes* t = Find(tagName);
  if (count != nullptr) *count = t != nullptr ? t->count : 0;
  return t != nullptr ? t->names : nullptr;
}

// Takes ids of html/HtmlElement.h, not the places in HtmlTagTable, which number the tags
// differently.
const char* const* HtmlTagAttributeNames(int16_t tag, int32_t* count) {
  // The document id and those below it have no attribute list, and ids from kHtmlTagCount up are
  // no tags. Both are turned away before the id is used to fetch a name.
  if (tag <= kHtmlTagDocument || tag >= kHtmlTagCount) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  return HtmlTagAttributeNames(HtmlTagInfoOf(tag).name, count);
}

// The result is the same number the header's constants hold: "td" with "width" gives 11. Names are
// compared exactly, so the caller passes them as the list spells them.
int32_t HtmlTagAttributeIndex(const char* tagName, const char* name) {
  int32_t count = 0;
  const char* const* names = HtmlTagAttributeNames(tagName, &count);
  // The null tests sit in the loop condition, so an unknown tag or a null name runs no step and
  // falls through to -1.
  for (int32_t i = 0; names != nullptr && name != nullptr && i < count; ++i) {
    if (std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

// Gives only the part before the value: "td" with index 6 gives " colspan=". The leading space
// lets the result be appended straight after the tag name or an earlier attribute; the value is
// the caller's to add.
std::string HtmlFormatAttrName(const char* tagName, int32_t index) {
  int32_t count = 0;
  const char* const* names = HtmlTagAttributeNames(tagName, &count);
  // A -1 from HtmlTagAttributeIndex ends here too, so an attribute that was not found formats as
  // an empty string.
  if (names == nullptr || index < 0 || index >= count) return std::string();
  return std::string(" ") + names[index] + "=";
}

std::string HtmlFormatAttrName(int16_t tag, int32_t index) {
  // The same bounds as in the lookup by id, repeated because the name is fetched here directly.
  if (tag <= kHtmlTagDocument || tag >= kHtmlTagCount) return std::string();
  return HtmlFormatAttrName(HtmlTagInfoOf(tag).name, index);
}
