/*
 * Turns a page's UTF-16 text into calls on a tree builder, in page order. The main loop gathers
 * text and hands each "<" to a tag reader, which passes "<!" on to the readers of comments and
 * conditions. These readers take a position and answer the one where reading goes on; the same
 * position back means that the "<" is text. Text waits in a buffer that has to be flushed before
 * an element is opened, closed or added, or it would land in the wrong place. The page is only
 * borrowed for the length of a run, so it must not change meanwhile.
 */
#include "html/HtmlTokenizer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "html/HtmlElement.h"
#include "html/HtmlEntities.h"
#include "html/HtmlTreeBuilder.h"
#include "html/RcString.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNameChar(char16_t c) {
  return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u':' || c == u'.' || c == u'-' || c == u'_';
}

// Whether page[at...] starts with `word` (ASCII, letter case ignored).
bool StartsNoCase(const std::u16string& page, size_t at, const char* word) {
  for (size_t i = 0; word[i] != 0; ++i) {
    // Only the page's side is lowered, so `word` itself must be lower case.
    if (at + i >= page.size() || HtmlLowerAscii16(page[at + i]) != static_cast<char16_t>(word[i])) return false;
  }
  return true;
}

// A miss answers page.size() instead of npos, so callers test the result with "< n" and can use it
// as the end of the page.
size_t Find(const std::u16string& page, size_t at, const char16_t* word) {
  const size_t p = page.find(word, at);
  return p == std::u16string::npos ? page.size() : p;
}

std::string LowerName(const std::u16string& page, size_t from, size_t to) {
  std::string s;
  s.reserve(to - from);
  for (size_t i = from; i < to; ++i) s.push_back(HtmlLowerAscii(static_cast<char>(page[i])));
  return s;
}

void DecodeValue(const std::u16string& raw, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < raw.size();) {
    // The limit on a value was applied before this, so it counts units as written. An "&" that
    // starts no reference is copied as it stands.
    if (raw[i] == u'&') {
      const int32_t used = HtmlDecodeReference(raw.data() + i, static_cast<int32_t>(raw.size() - i), out);
      if (used > 0) {
        i += static_cast<size_t>(used);
        continue;
      }
    }
    out->push_back(raw[i++]);
  }
}

}  // namespace

namespace {

// Past the end of a hidden condition's content: the ">" after the next
// "[endif]", written "<![endif]" or, as browsers copy Word's pages, as a
// comment of its own ("<!--[endif]-->"); conditions do not nest. The page's
// end when none follows.
size_t PastConditionEnd(const std::u16string& page, size_t from) {
  const size_t n = page.size();
  const size_t bare = Find(page, from, u"<![endif]");
  const size_t commented = Find(page, from, u"<!--[endif]");
  const size_t stop = std::min(bare, commented);
  if (stop >= n) return n;
  // In "<![endif]-->" the first ">" is that of "-->", so this one search ends both forms.
  const size_t gt = Find(page, stop, u">");
  return gt < n ? gt + 1 : n;
}

}  // namespace

HtmlCondition HtmlConditionKind(const char16_t* text, size_t n) {
  std::string s;
  // The cap cannot cause a false match: the longest known condition has 28 characters, far fewer
  // than a text cut at 64.
  for (size_t i = 0; i < n && s.size() < 64; ++i) {
    const char16_t c = text[i];
    if (IsSpace(c)) {
      if (!s.empty() && s.back() != ' ') s.push_back(' ');
      continue;
    }
    // Units outside ASCII become "?", which no known condition contains; a plain narrowing could
    // turn them into a matching letter.
    s.push_back(HtmlLowerAscii(static_cast<char>(c < 0x80 ? c : '?')));
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s == "endif") return kHtmlConditionEnd;
  // "if gte vml 1" is shown and "if !vml" hidden, so a drawing that a page gives in both forms is
  // read once.
  if (s == "if gte vml 1" || s == "if !supportemptyparas" || s == "if !supportlists" ||
      s == "if !supportlinebreaknewline" || s == "if !supportnestedanchors")
    return kHtmlConditionShown;
  if (s == "if !vml" || s == "if !mso" || s == "if gte mso 9" || s == "if !mso & !vml" ||
      s == "if gte mso 10" || s == "if mso" || s == "if supportfields" ||
      // Spacer rows and cells for readers that cannot place misaligned
      // cells: the table's spans already place them here.
      s == "if !supportmisalignedcolumns" || s == "if !supportmisalignedrows")
    return kHtmlConditionHidden;
  return kHtmlConditionUnknown;
}

void HtmlTokenizer::flushText() {
  if (m_text.empty()) return;
  m_builder->text(m_text.data(), m_text.size());
  m_text.clear();
}

void HtmlTokenizer::run(const std::u16string& page, void (*progress)(void*), void* data) {
  m_page = &page;
  const size_t n = page.size();
  size_t i = 0;
  size_t nextProgress = 1 << 16;
  while (i < n) {
    // The next call is counted from the current position, not from the last mark: after a jump
    // from 60000 to 300000 there is one call, and the next is due at 365536.
    if (progress != nullptr && i >= nextProgress) {
      nextProgress = i + (1 << 16);
      progress(data);
    }
    const char16_t c = page[i];
    if (c == u'<') {
      const size_t after = tag(i);
      if (after != i) {
        i = after;
        continue;
      }
      m_text.push_back(c);
      ++i;
      continue;
    }
    if (c == u'&') {
      const int32_t used = HtmlDecodeReference(page.data() + i, static_cast<int32_t>(n - i), &m_text);
      if (used > 0) {
        i += static_cast<size_t>(used);
        continue;
      }
    }
    // The indentation after a line break is layout of the source, never text.
    if (c == u'\n') {
      m_text.push_back(c);
      ++i;
      while (i < n && (page[i] == u' ' || page[i] == u'\t')) ++i;
      continue;
    }
    // A zero unit becomes a space, so none enters the text from here.
    m_text.push_back(c == 0 ? u' ' : c);
    ++i;
    // The builder joins pieces to the last text node while that has under 4096 units: two pieces
    // of 2048 share a node, a third starts another.
    if (m_text.size() >= 2048) flushText();
  }
  flushText();
  m_builder->closeAll();
  m_page = nullptr;
}

// A tag at page[at] == '<': answers the position after it, or `at` when the
// "<" is text.
size_t HtmlTokenizer::tag(size_t at) {
  const std::u16string& page = *m_page;
  const size_t n = page.size();
  if (at + 1 >= n) return at;
  const char16_t c = page[at + 1];
  if (c == u'!') return bang(at);
  if (c == u'?') {
    flushText();
    const size_t end = Find(page, at, u">");
    return end < n ? end + 1 : n;
  }
  const bool closing = c == u'/';
  size_t p = at + (closing ? 2 : 1);
  // "<3" stays text, but "</3" is dropped up to its ">".
  if (p >= n || !IsLetter(page[p])) {
    if (closing && p < n && page[p] == u'>') return p + 1;  // "</>"
    if (closing) {
      // "</ x>" and the like: a bogus comment up to ">".
      const size_t end = Find(page, p, u">");
      return end < n ? end + 1 : n;
    }
    return at;
  }
  const size_t nameFrom = p;
  while (p < n && IsNameChar(page[p])) ++p;
  std::string name = LowerName(page, nameFrom, p);
  int16_t id = HtmlTagIdFromName(page.data() + nameFrom, static_cast<int32_t>(p - nameFrom));
  // Flushed only now that the "<" is known to be markup, so "a < b" stays one run of text.
  flushText();
  if (closing) {
    const size_t end = Find(page, p, u">");
    m_builder->endTag(id, name);
    return end < n ? end + 1 : n;
  }
  // Attributes.
  std::vector<std::pair<std::string, std::u16string>> attributes;
  bool selfClosing = false;
  std::u16string raw;
  while (p < n) {
    while (p < n && IsSpace(page[p])) ++p;
    if (p >= n) break;
    if (page[p] == u'>') {
      ++p;
      break;
    }
    if (page[p] == u'/') {
      if (p + 1 < n && page[p + 1] == u'>') {
        selfClosing = true;
        p += 2;
        break;
      }
      ++p;
      continue;
    }
    // The name is empty only at a stray "=". That "=" and its value are still read before being
    // dropped below, so each turn moves on.
    const size_t attrFrom = p;
    while (p < n && !IsSpace(page[p]) && page[p] != u'=' && page[p] != u'>' &&
           !(page[p] == u'/' && p + 1 < n && page[p + 1] == u'>'))
      ++p;
    std::string attrName = LowerName(page, attrFrom, p);
    while (p < n && IsSpace(page[p])) ++p;
    raw.clear();
    if (p < n && page[p] == u'=') {
      ++p;
      while (p < n && IsSpace(page[p])) ++p;
      // The limit cuts what is kept, not what is read: of a quoted "title" value of 3000 units
      // 1024 are kept, and reading goes on after the closing quote.
      const size_t limit = attrName == "style"                       ? kMaxStyleValue
                           : attrName == "points" || attrName == "path" ? kMaxPathValue
                           : attrName == "src"                         ? kMaxSourceValue
                                                                        : kMaxValue;
      if (p < n && (page[p] == u'"' || page[p] == u'\'')) {
        const char16_t q = page[p++];
        // Without a closing quote the value, and with it the tag, runs to the end of the page.
        const size_t end = page.find(q, p);
        const size_t stop = end == std::u16string::npos ? n : end;
        raw.assign(page, p, stop - p < limit ? stop - p : limit);
        p = stop < n ? stop + 1 : n;
      } else {
        const size_t from = p;
        while (p < n && !IsSpace(page[p]) && page[p] != u'>') ++p;
        // Only a "/" directly before ">" is taken off: "href=/>" gives an empty value and a
        // self-closing tag, while "href=x/ >" keeps "x/".
        size_t to = p;
        // "<a href=x/>": the "/" closes the tag.
        if (p < n && page[p] == u'>' && to > from && page[to - 1] == u'/') {
          --to;
          selfClosing = true;
        }
        raw.assign(page, from, to - from < limit ? to - from : limit);
      }
    }
    if (attrName.empty()) continue;
    bool seen = false;
    for (const auto& a : attributes) seen = seen || a.first == attrName;
    // The first of several equal names wins. Attributes past the 64th are read but not kept, so
    // `p` still reaches the end of the tag.
    if (seen || attributes.size() >= 64) continue;
    std::u16string value;
    DecodeValue(raw, &value);
    attributes.emplace_back(std::move(attrName), std::move(value));
  }
  // Names with a prefix, such as "v:textbox", are kept at any length. What follows a dropped tag
  // is still read, into the element open around it.
  if (id == kHtmlTagOther && name.find(':') == std::string::npos && name.size() > 15) {
    return p;  // an unknown long name: nothing of the tag is kept
  }
  // A self-closing raw tag has no content to collect; looking for its end tag could swallow the
  // rest of the page.
  if ((HtmlTagInfoOf(id).flags & kHtmlTagRaw) != 0 && !selfClosing) {
    std::u16string content;
    // This must come before `name` is moved away. The builder adds the element already filled and
    // never opens it, so its end tag is consumed here.
    p = rawContent(p, name, &content);
    m_builder->rawText(id, std::move(name), std::move(attributes), std::move(content));
    return p;
  }
  m_builder->startTag(id, std::move(name), std::move(attributes), selfClosing);
  return p;
}

// Everything up to "</name" (letter case ignored) is the element's text;
// the end tag is consumed. Without an end tag the rest of the page is.
size_t HtmlTokenizer::rawContent(size_t at, const std::string& name, std::u16string* content) {
  const std::u16string& page = *m_page;
  const size_t n = page.size();
  std::string close = "</" + name;
  size_t p = at;
  while (p < n) {
    p = Find(page, p, u"</");
    if (p >= n) break;
    // The unit after the name must not continue it: "</scripts>" does not end a "script".
    if (StartsNoCase(page, p, close.c_str()) &&
        (p + close.size() >= n || !IsNameChar(page[p + close.size()]))) {
      content->assign(page, at, p - at);
      const size_t end = Find(page, p, u">");
      return end < n ? end + 1 : n;
    }
    // Steps over this "</", or the next search would find it again without end.
    p += 2;
  }
  content->assign(page, at, n - at);
  return n;
}

// "<!": a comment, a conditional comment or a declaration.
size_t HtmlTokenizer::bang(size_t at) {
  const std::u16string& page = *m_page;
  const size_t n = page.size();
  flushText();
  if (at + 3 < n && page[at + 2] == u'-' && page[at + 3] == u'-') return comment(at);
  if (at + 2 < n && page[at + 2] == u'[') {
    // "<![if ...]>" and "<![endif]>": the condition decides about what follows.
    const size_t close = Find(page, at + 3, u"]");
    if (close >= n) return n;
    const HtmlCondition kind = HtmlConditionKind(page.data() + at + 3, close - at - 3);
    size_t end = Find(page, close, u">");
    end = end < n ? end + 1 : n;
    // For other kinds only the marker is skipped and the content is read as page, even when the
    // condition is unknown. The "<![endif]>" that closes shown content also ends here and leaves
    // nothing behind.
    if (kind == kHtmlConditionHidden) return PastConditionEnd(page, end);
    return end;
  }
  const size_t end = Find(page, at, u">");
  return end < n ? end + 1 : n;
}

// "<!--": a comment to "-->"; "<!--[if ...]>" a conditional comment.
size_t HtmlTokenizer::comment(size_t at) {
  const std::u16string& page = *m_page;
  const size_t n = page.size();
  const size_t body = at + 4;
  if (body < n && page[body] == u'[') {
    const size_t close = Find(page, body + 1, u"]");
    const size_t gt = close < n ? Find(page, close, u">") : n;
    if (close < n && gt < n) {
      const HtmlCondition kind = HtmlConditionKind(page.data() + body + 1, close - body - 1);
      // Reading goes on just after the opening marker, so the inside of the comment is read as
      // markup.
      if (kind == kHtmlConditionShown || kind == kHtmlConditionEnd) return gt + 1;
      if (kind == kHtmlConditionHidden) return PastConditionEnd(page, gt);
    }
  }
  // Unknown conditions arrive here too: "<!--[if IE 6]>x<![endif]-->" is dropped whole, "x"
  // included. Without "-->" the rest of the page is dropped.
  const size_t end = Find(page, body, u"-->");
  return end < n ? end + 3 : n;
}
