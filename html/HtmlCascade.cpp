#include "html/HtmlCascade.h"

#include <cstdio>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/context/KrFile.h"
#include "common/geometry/KrMath.h"
#include "html/HtmlElement.h"
#include "html/HtmlMht.h"
#include "html/HtmlPaths.h"
#include "html/HtmlText.h"
#include "html/HtmlValues.h"

int32_t HtmlFontSizeToTwips(int32_t code) {
  static const int32_t kTwips[7] = {156, 200, 240, 288, 346, 480, 720};
  return kTwips[code < 1 ? 0 : code > 7 ? 6 : code - 1];
}

namespace {

// Tag defaults: the look of unstyled pages in browsers and word processors.
const char kDefaultSheet[] =
    // A paragraph's margins are 18 pixels whatever its size.
    "p,address{margin-top:18px;margin-bottom:18px}"
    "dl,pre,xmp,listing,plaintext{margin-top:1em;margin-bottom:1em}"
    "ul,ol,dir,menu{margin-top:1em;margin-bottom:1em;padding-left:40px}"
    "ul ul,ul ol,ol ul,ol ol,ul dir,ul menu,ol dir,ol menu{margin-top:0;margin-bottom:0}"
    // Lists mark their items alike at any depth; a definition starts at a
    // tab, not an indent.
    "ol{list-style-type:decimal}"
    "blockquote{margin:1em 40px}"
    // Headings have sizes of their own, whatever the text around them, and
    // 18 pixels below them.
    "h1,h2,h3,h4,h5,h6{margin:0 0 18px;font-weight:bold}"
    "h1{font-size:24pt}h2{font-size:18pt}h3{font-size:14pt}h4{font-size:12pt}h5{font-size:10pt}"
    "h6{font-size:8pt}"
    "b,strong,th{font-weight:bold}i,em,cite,var,dfn,address{font-style:italic}"
    "u,ins{text-decoration:underline}s,strike,del{text-decoration:line-through}"
    "tt,code,kbd,samp,pre,xmp,listing,plaintext{font-family:\"Courier New\"}"
    "pre,xmp,listing,plaintext,textarea{white-space:pre}"
    "big{font-size:larger}small{font-size:smaller}"
    "sup{vertical-align:super;font-size:smaller}sub{vertical-align:sub;font-size:smaller}"
    "center{text-align:center}th{text-align:center}";

const HtmlStyleSheet& DefaultSheet() {
  static const HtmlStyleSheet* sheet = [] {
    auto* s = new HtmlStyleSheet();
    s->parse(kDefaultSheet, nullptr);
    return s;
  }();
  return *sheet;
}

std::string Lower(std::string s) {
  for (char& c : s) c = HtmlLowerAscii(c);
  return s;
}

bool IsBlockTag(int16_t tag) { return (HtmlTagInfoOf(tag).flags & kHtmlTagBlock) != 0; }


// The size step of a size attribute ("5", "+2", "-1": relative to `base`),
// within 1 to 7; 0 when it gives none.
int32_t FontSizeStep(const std::string& size, int32_t base) {
  size_t i = 0;
  while (i < size.size() && size[i] == ' ') ++i;
  int32_t n = 0, sign = 0, digits = 0;
  if (i < size.size() && (size[i] == '+' || size[i] == '-')) sign = size[i++] == '+' ? 1 : -1;
  for (; i < size.size() && size[i] >= '0' && size[i] <= '9'; ++i) {
    if (digits++ < 3) n = n * 10 + (size[i] - '0');
  }
  if (digits == 0) return 0;
  if (sign != 0) n = base + sign * n;
  return n < 1 ? 1 : n > 7 ? 7 : n;
}

// Align, dir, font, list types and the other attributes that style an element.
void PresentationalHints(const HtmlElement* e, HtmlDeclarations* d, const HtmlFontSizeSteps* steps) {
  const int16_t tag = e->tag();
  const std::string align = Lower(e->attributeUtf8("align"));
  if (!align.empty() && tag != kHtmlTagTable && tag != kHtmlTagImg) {
    // The attribute's words: "middle" centres, "adjust" and "absmiddle"
    // justify as "justify" does; others say nothing.
    static const char* const kAligns[4] = {"left", "right", "center", "justify"};
    const int32_t code = HtmlAlignToCode(align.c_str(), -1);
    if (code >= 0) d->parse(std::string("text-align:") + kAligns[code]);
  }
  const std::string dir = Lower(e->attributeUtf8("dir"));
  if (dir == "rtl" || dir == "ltr") d->parse("direction:" + dir);
  if (e->attribute("hidden") != nullptr) d->parse("display:none");
  if (tag == kHtmlTagFont) {
    const std::string face = e->attributeUtf8("face");
    if (!face.empty()) d->parse("font-family:" + face);
    const int32_t step = FontSizeStep(e->attributeUtf8("size"), HtmlBaseFontSize(*steps));
    if (step > 0) {
      // Twips as points with their two decimals (7.80pt for 156 twips).
      const int32_t twips = HtmlFontSizeToTwips(step);
      char size[32];
      std::snprintf(size, sizeof size, "font-size:%d.%02dpt", twips / 20, twips % 20 * 5);
      d->parse(size);
    }
    const std::string colour = e->attributeUtf8("color");
    uint32_t c = 0;
    if (HtmlParseColourAttribute(colour, &c)) {
      d->color = c;
      d->set |= uint64_t{1} << kCssColor;
    }
  }
  if (tag == kHtmlTagBody) {
    uint32_t c = 0;
    if (HtmlParseColourAttribute(e->attributeUtf8("text"), &c)) {
      d->color = c;
      d->set |= uint64_t{1} << kCssColor;
    }
  }
  if (tag == kHtmlTagA && e->attribute("href") != nullptr) d->parse("color:#0000ff;text-decoration:underline");
  if (tag == kHtmlTagOl || tag == kHtmlTagUl || tag == kHtmlTagLi) {
    const std::string type = e->attributeUtf8("type");
    static const struct {
      const char* type;
      const char* style;
    } kTypes[] = {{"1", "decimal"}, {"a", "lower-alpha"}, {"A", "upper-alpha"}, {"i", "lower-roman"},
                  {"I", "upper-roman"}};
    // A bulleted list takes the bullet words only, a numbered one the
    // number letters only (in their case); an item either.
    if (tag != kHtmlTagUl) {
      for (const auto& t : kTypes) {
        if (type == t.type) d->parse(std::string("list-style-type:") + t.style);
      }
    }
    const std::string lower = Lower(type);
    if (tag != kHtmlTagOl && (lower == "disc" || lower == "circle" || lower == "square")) {
      d->parse("list-style-type:" + lower);
    }
  }
}

int32_t ResolveBox(const HtmlCssLength& l, int32_t fontSize) {
  // Percentages of the text width, taken as that of an A4 page.
  if (l.unit == kCssPercent) return static_cast<int32_t>(static_cast<int64_t>(l.value) * 9638 / 1000);
  return HtmlCssResolve(l, fontSize);
}

// A word spacing as the width a space takes, in percent of its own: a
// space is reckoned a third of the font size, and the spacing adds to it.
// The percentage stays within a positive 16-bit value (0 means normal).
int32_t WordSpacingPercent(const HtmlCssLength& l, int32_t fontSize) {
  const int32_t base = fontSize / 3;
  if (base <= 0) return 0;
  const int32_t amount = std::clamp(HtmlCssResolve(l, fontSize), -base, 1000000);
  return std::clamp(KrMulDiv(base + amount, 100, base), 1, static_cast<int32_t>(INT16_MAX));
}

}  // namespace

bool HtmlReadFile(const std::string& path, std::string* out, int64_t limit) {
  out->clear();
  // Only regular files, sized by the file system: a pipe never ends, and
  // the stream's 32-bit position cannot tell a size past 2 GB.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit || st.st_size > 0x7FFFFFFF) {
    return false;
  }
  KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 0, 0);
  if (file == nullptr) return false;
  bool ok = KrFileSeek(file, 0, 2) == 0;
  const int32_t size = ok ? KrFileTell(file) : -1;
  ok = ok && size >= 0 && size <= limit && KrFileSeek(file, 0, 0) == 0;
  if (ok && size > 0) {
    out->resize(static_cast<size_t>(size));
    ok = KrFileRead(file, &(*out)[0], size) == size;
  }
  KrFileClose(file);
  if (!ok) out->clear();
  return ok;
}

std::string HtmlResolveLocal(const std::string& folder, const std::string& reference) {
  std::string ref = reference;
  // A query or fragment names no part of a local file.
  const size_t cut = ref.find_first_of("?#");
  if (cut != std::string::npos) ref.resize(cut);
  return NormalizeUrl(ref, folder, std::string());
}

void HtmlCascade::run(HtmlElement* root) {
  collectSheets(root);
  computeTree(root);
}

void HtmlCascade::collectSheets(HtmlElement* root) {
  // Document order, without recursion: the tree may be deep.
  std::vector<HtmlElement*> work{root};
  while (!work.empty()) {
    HtmlElement* e = work.back();
    work.pop_back();
    if (e->tag() == kHtmlTagStyle) {
      addSheet(HtmlToUtf8(e->text), m_folder, std::string(), 0);
    } else if (e->tag() == kHtmlTagLink) {
      // Only a plain style sheet: an alternate one, or one named for
      // anything else besides ("stylesheet preload"), is not the page's.
      std::string rel = Lower(e->attributeUtf8("rel"));
      const size_t first = rel.find_first_not_of(" \t\r\n\f");
      rel = first == std::string::npos ? std::string() : rel.substr(first, rel.find_last_not_of(" \t\r\n\f") - first + 1);
      if (rel == "stylesheet") {
        loadSheet(m_folder, std::string(), e->attributeUtf8("href"), 1);
      }
    }
    const auto& children = e->children();
    for (size_t i = children.size(); i-- > 0;) {
      if (!children[i]->isText()) work.push_back(children[i]);
    }
  }
}

void HtmlCascade::addSheet(const std::string& text, const std::string& folder, const std::string& base,
                           int32_t depth) {
  std::vector<std::string> imports;
  m_sheet.parse(text, &imports);
  for (const std::string& target : imports) loadSheet(folder, base, target, depth + 1);
}

void HtmlCascade::loadSheet(const std::string& folder, const std::string& base, const std::string& reference,
                            int32_t depth) {
  if (depth > kMaxSheetNesting || reference.empty() || m_seen.size() >= 64) return;
  // A web archive's page names its sheets by their archived locations or
  // content ids; a sheet found there is never looked for on disk.
  const HtmlMhtPart* part = m_archive != nullptr ? m_archive->resource(reference, base) : nullptr;
  if (part != nullptr) {
    const std::string& location = part->address();
    if (!m_seen.insert("mht:" + location + "#" + part->contentId).second) return;
    if (part->body.size() > static_cast<size_t>(kMaxSheetBytes)) return;
    ++m_loaded;
    std::u16string text;
    HtmlDecodePage(reinterpret_cast<const uint8_t*>(part->body.data()), static_cast<int32_t>(part->body.size()),
                   &text, HtmlCodePageFromCharset(part->charset.c_str()));
    addSheet(HtmlToUtf8(text), folder, location, depth);
    return;
  }
  // A reference inside an archived sheet names nothing outside the archive.
  if (!base.empty()) return;
  const std::string path = HtmlResolveLocal(folder, reference);
  if (path.empty() || !m_seen.insert(path).second) return;
  std::string bytes;
  if (!HtmlReadFile(path, &bytes, kMaxSheetBytes)) return;
  ++m_loaded;
  std::u16string text;
  HtmlDecodePage(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &text);
  const size_t slash = path.rfind('/');
  addSheet(HtmlToUtf8(text), slash == std::string::npos ? std::string() : path.substr(0, slash + 1), std::string(),
           depth);
}

void HtmlCascade::computeTree(HtmlElement* root) {
  HtmlStyle base;
  compute(root, base);
}

void HtmlCascade::compute(HtmlElement* e, const HtmlStyle& p) {
  // The builder bounds the depth of the tree, and so this recursion.
  auto s = std::make_unique<HtmlStyle>();
  // Inherited values.
  s->fontFamily = p.fontFamily;
  s->fontSize = p.fontSize;
  s->bold = p.bold, s->italic = p.italic, s->underline = p.underline, s->strike = p.strike;
  s->color = p.color;
  s->textAlign = p.textAlign;
  s->alignGiven = p.alignGiven;
  if (e->tag() == kHtmlTagTable) {
    // A table starts its cells' text at their start again: a centring
    // block round it centres the table, not the text in its cells.
    s->textAlign = kCssAlignLeft;
    s->alignGiven = false;
  }
  s->preserveSpace = p.preserveSpace;
  s->lineHeight = p.lineHeight;
  s->lineExact = p.lineExact;
  s->rtl = p.rtl;
  s->listStyle = p.listStyle;
  s->listStyleGiven = p.listStyleGiven;
  s->upperCase = p.upperCase, s->smallCaps = p.smallCaps, s->hidden = p.hidden;
  s->verticalAlign = p.verticalAlign;
  s->textIndent = p.textIndent;
  s->wordSpacing = p.wordSpacing;
  const int16_t tag = e->tag();
  s->display = IsBlockTag(tag) ? kCssDisplayBlock : kCssDisplayInline;
  if (tag == kHtmlTagLi) s->display = kCssDisplayListItem;
  if (!IsBlockTag(tag)) s->background = p.background;
  if (!e->isText()) {
    HtmlDeclarations d;
    std::vector<const HtmlRule*> rules;
    DefaultSheet().match(e, &rules);
    for (const HtmlRule* r : rules) d.merge(*r->declarations);
    HtmlDeclarations hints;
    PresentationalHints(e, &hints, &m_fontSteps);
    d.merge(hints);
    rules.clear();
    m_sheet.match(e, &rules);
    for (const HtmlRule* r : rules) d.merge(*r->declarations);
    const std::u16string* inlineStyle = e->attribute("style");
    if (inlineStyle != nullptr) {
      HtmlDeclarations own;
      own.parse(HtmlToUtf8(*inlineStyle));
      d.merge(own);
    }
    if (d.has(kCssFontFamily)) s->fontFamily = d.fontFamily;
    if (d.has(kCssFontSize)) {
      int64_t size = d.fontSize.unit == kCssTwips ? d.fontSize.value
                                                  : static_cast<int64_t>(d.fontSize.value) * p.fontSize / 1000;
      s->fontSize = static_cast<int32_t>(size < 40 ? 40 : size > 16000 ? 16000 : size);
    }
    if (d.has(kCssFontWeight)) s->bold = d.bold;
    if (d.has(kCssFontStyle)) s->italic = d.italic;
    if (d.has(kCssUnderline)) s->underline = d.underline;
    if (d.has(kCssStrike)) s->strike = d.strike;
    if (d.has(kCssColor)) s->color = d.color == kCssInheritColour ? p.color : d.color;
    if (d.has(kCssBackground)) s->background = d.background;
    if (d.has(kCssTextAlign)) s->textAlign = d.textAlign, s->alignGiven = true;
    const int32_t fs = s->fontSize;
    if (d.has(kCssMarginTop)) s->marginTop = ResolveBox(d.marginTop, fs);
    if (d.has(kCssMarginBottom)) s->marginBottom = ResolveBox(d.marginBottom, fs);
    if (d.has(kCssMarginLeft)) s->marginLeft = ResolveBox(d.marginLeft, fs);
    if (d.has(kCssMarginRight)) s->marginRight = ResolveBox(d.marginRight, fs);
    if (d.has(kCssPaddingLeft)) s->padding[0] = ResolveBox(d.paddingLeft, fs), s->marginLeft += s->padding[0];
    if (d.has(kCssPaddingRight)) s->padding[2] = ResolveBox(d.paddingRight, fs), s->marginRight += s->padding[2];
    if (d.has(kCssPaddingTop)) s->padding[1] = std::clamp(ResolveBox(d.paddingTop, fs), 0, 31680);
    if (d.has(kCssPaddingBottom)) s->padding[3] = std::clamp(ResolveBox(d.paddingBottom, fs), 0, 31680);
    if (d.has(kCssTextIndent)) s->textIndent = ResolveBox(d.textIndent, fs);
    if (d.has(kCssLineHeight)) {
      s->lineHeight = 0, s->lineExact = 0;
      if (d.lineHeight.unit == kCssEm || d.lineHeight.unit == kCssPercent) {
        const int32_t percent = d.lineHeight.value / 10;
        s->lineHeight = percent < 50 ? 50 : percent > 1000 ? 1000 : percent;
      } else if (d.lineHeight.unit == kCssTwips && d.lineHeight.value > 0) {
        s->lineExact = d.lineHeight.value > 20000 ? 20000 : d.lineHeight.value;
      }
    }
    if (d.has(kCssDisplay)) s->display = d.display, s->inlineBlock = d.inlineBlock;
    if (d.has(kCssVisibility)) s->hidden = d.hidden;
    if (d.has(kCssDirection)) s->rtl = d.rtl;
    if (d.has(kCssListStyle)) s->listStyle = d.listStyle, s->listStyleGiven = true;
    // Raising and lowering move inline boxes: a block's own value does
    // nothing to its text, and its text starts on the line again.
    if (d.has(kCssVerticalAlign) && s->display == kCssDisplayInline) s->verticalAlign = d.verticalAlign;
    if (s->display != kCssDisplayInline) s->verticalAlign = kCssVAlignBaseline;
    if (d.has(kCssFloat)) s->floatSide = d.floatSide;
    if (d.has(kCssTextTransform)) s->upperCase = d.upperCase;
    if (d.has(kCssFontVariant)) s->smallCaps = d.smallCaps;
    if (d.has(kCssPageBreakBefore)) s->pageBreak = d.pageBreak;
    if (d.has(kCssWhiteSpace)) s->preserveSpace = d.preserveSpace;
    if (d.has(kCssLetterSpacing)) {
      const int32_t twips = d.letterSpacing.unit == kCssAuto ? 0 : HtmlCssResolve(d.letterSpacing, fs);
      s->letterSpacing = twips < -2000 ? -2000 : twips > 2000 ? 2000 : twips;
    }
    if (d.has(kCssWordSpacing)) s->wordSpacing = WordSpacingPercent(d.wordSpacing, fs);
    if (d.has(kCssWidth)) {
      if (d.width.unit == kCssPercent) {
        s->widthPercent = d.width.value;
      } else if (d.width.unit == kCssTwips) {
        s->width = d.width.value;
      }
    }
    if (d.has(kCssHeight) && d.height.unit == kCssTwips) s->height = d.height.value;
    for (int k = 0; k < 4; ++k) {
      if (d.has(static_cast<HtmlCssProperty>(kCssBorderLeft + k))) s->borders[k] = d.borders[k];
    }
    s->paragraphBox = tag == kHtmlTagP || (tag >= kHtmlTagH1 && tag <= kHtmlTagH6) || tag == kHtmlTagDiv ||
                      tag == kHtmlTagBlockquote || tag == kHtmlTagPre || tag == kHtmlTagAddress;
  }
  if (tag == kHtmlTagBasefont) {
    // The base step for the text that follows it.
    const int32_t step = FontSizeStep(e->attributeUtf8("size"), HtmlBaseFontSize(m_fontSteps));
    if (step > 0) HtmlAddFontSizeStep(&m_fontSteps, step - HtmlBaseFontSize(m_fontSteps));
  }
  const bool table = tag == kHtmlTagTable;
  if (table && m_fontSteps.tableDepth++ == 0) {
    // A table starts from the text's base step and keeps its own.
    m_fontSteps.steps[1] = m_fontSteps.steps[0];
    m_fontSteps.second = true;
  }
  const HtmlStyle& mine = *s;
  e->style = std::move(s);
  for (HtmlElement* c : e->children()) {
    if (c->isText()) continue;  // text takes its parent's style
    compute(c, mine);
  }
  if (table && --m_fontSteps.tableDepth == 0) m_fontSteps.second = false;
}
