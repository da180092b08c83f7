/*
 * Packs a theme's scheme colours and two latin faces into a chart part's own XML and gets them
 * back later. fromTheme gathers the values, and DmlInsertChartTheme splices them in as text
 * without parsing the part. DmlReadChartTheme parses only as far as the chart space's first child.
 * Both directions share the slot names and the six-digit colour form, so a change to one side has
 * to be made on the other.
 */
#include "officex/docx/DmlChartTheme.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "officex/docx/DmlTheme.h"
#include "xml_parser/XmlReader.h"

const char* const DmlChartTheme::kSlotNames[kColours] = {"lt1",     "dk1",     "lt2",     "dk2",
                                                         "accent1", "accent2", "accent3", "accent4",
                                                         "accent5", "accent6", "hlink",   "folHlink"};

const char kDmlChartThemeElement[] = "krChartTheme";

bool DmlChartTheme::hasColours() const {
  for (bool s : set)
    if (s) return true;
  return false;
}

DmlChartTheme DmlChartTheme::fromTheme(const DmlTheme* theme) {
  DmlChartTheme t;
  if (theme == nullptr) return t;
  for (int32_t i = 0; i < kColours; ++i) {
    uint32_t ref = 0;  // 0x00BBGGRR
    // A slot the theme cannot resolve stays unset, which keeps it apart from a real black.
    if (!theme->schemeColour(kSlotNames[i], &ref)) continue;
    // Swaps red and blue: 0x00C47244 from the theme becomes 0x004472C4.
    t.colours[i] = ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
    t.set[i] = true;
  }
  t.minor = theme->minor().latin;
  t.major = theme->major().latin;
  return t;
}

namespace {

// Apostrophes can stay as they are because the attribute values are written between double quotes.
void appendEscaped(std::string* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

// The end of the chart space's start tag (the index after its '>'), or
// npos: the first start tag whose local name is chartSpace.
size_t chartSpaceTagEnd(const std::string& s) {
  size_t at = 0;
  while ((at = s.find('<', at)) != std::string::npos) {
    size_t name = at + 1;
    // Declarations, comments and end tags are passed over; stepping past this '<' lets the next
    // find move on.
    if (name < s.size() && (s[name] == '?' || s[name] == '!' || s[name] == '/')) {
      ++at;
      continue;
    }
    size_t end = name;
    while (end < s.size() && s[end] != ' ' && s[end] != '>' && s[end] != '/' && s[end] != '\t' &&
           s[end] != '\r' && s[end] != '\n')
      ++end;
    const std::string qualified = s.substr(name, end - name);
    const size_t colon = qualified.find(':');
    const std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    // The first real start tag decides. With any other root the search gives up, and the caller
    // returns the bytes unchanged.
    if (local != "chartSpace") return std::string::npos;
    // Attribute values may hold '>' only inside quotes.
    char quote = 0;
    for (size_t i = end; i < s.size(); ++i) {
      if (quote != 0) {
        if (s[i] == quote) quote = 0;
      } else if (s[i] == '"' || s[i] == '\'') {
        quote = s[i];
      } else if (s[i] == '>') {
        // A self-closing chart space has no content to put a child in, so it counts as not found.
        return s[i - 1] == '/' ? std::string::npos : i + 1;
      }
    }
    return std::string::npos;
  }
  return std::string::npos;
}

class ThemeElementReader : public XmlHandler {
 public:
  explicit ThemeElementReader(DmlChartTheme* out) : out_(out) {}
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    const char* name = frame->element->name;
    // depth_ counts starts only. The root sees 0 and is entered; the next start is its first
    // child, where the parse stops, so nothing has to lower the count.
    if (depth_++ == 0) return 1;  // the chart space
    if (std::strcmp(name, kDmlChartThemeElement) == 0) {
      found_ = true;
      // The attributes are a flat list of name, value pairs that ends with a null name, hence the
      // step of two.
      for (const char** a = frame->element->attributes; a != nullptr && a[0] != nullptr; a += 2) read(a[0], a[1]);
    }
    // Only the chart space's first child counts.
    frame->flags |= kXmlSkip;
    stopParsing();
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame*) override { return 1; }
  bool found() const { return found_; }

 private:
  void read(const char* name, const char* value) {
    if (std::strcmp(name, "minor") == 0) out_->minor = value;
    if (std::strcmp(name, "major") == 0) out_->major = value;
    for (int32_t i = 0; i < DmlChartTheme::kColours; ++i) {
      if (std::strcmp(name, DmlChartTheme::kSlotNames[i]) != 0) continue;
      char* end = nullptr;
      const unsigned long v = std::strtoul(value, &end, 16);
      // The whole value must parse as hex and be six characters long, as in "4472C4"; otherwise
      // the slot stays unset.
      if (end != value && *end == 0 && std::strlen(value) == 6) {
        out_->colours[i] = static_cast<uint32_t>(v);
        out_->set[i] = true;
      }
    }
  }
  DmlChartTheme* out_;
  int32_t depth_ = 0;
  bool found_ = false;
};

}  // namespace

std::string DmlInsertChartTheme(const char* bytes, size_t size, const DmlChartTheme& t) {
  std::string s(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
  if (!t.hasColours() && t.minor.empty() && t.major.empty()) return s;
  const size_t at = chartSpaceTagEnd(s);
  if (at == std::string::npos) return s;
  std::string element = "<";
  element += kDmlChartThemeElement;
  if (!t.minor.empty()) element += " minor=\"", appendEscaped(&element, t.minor), element += '"';
  if (!t.major.empty()) element += " major=\"", appendEscaped(&element, t.major), element += '"';
  for (int32_t i = 0; i < DmlChartTheme::kColours; ++i) {
    if (!t.set[i]) continue;
    char hex[8];
    // The mask keeps the value to six digits, which with the terminator fit hex and meet the
    // reader's length test.
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(t.colours[i] & 0xFFFFFF));
    element += ' ';
    element += DmlChartTheme::kSlotNames[i];
    element += "=\"";
    element += hex;
    element += '"';
  }
  element += "/>";
  s.insert(at, element);
  return s;
}

bool DmlReadChartTheme(const char* bytes, size_t size, DmlChartTheme* out) {
  // The upper bound is there because the stream takes its length as an int32_t.
  if (bytes == nullptr || size == 0 || out == nullptr || size > 0x7FFFFFFF) return false;
  // Cheap refusal of parts that carry no theme.
  const size_t window = size < 8192 ? size : 8192;
  // A name that does not end within the first 8192 bytes counts as absent.
  if (std::string(bytes, window).find(kDmlChartThemeElement) == std::string::npos) return false;
  // Filled locally, so that *out stays untouched whenever false is returned.
  DmlChartTheme theme;
  ThemeElementReader handler(&theme);
  XmlReader* reader = new (std::nothrow) XmlReader();
  if (reader == nullptr) return false;
  XmlReader::reset(reader);
  KrMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes)), static_cast<int32_t>(size));
  XmlHandlerBinding binding = {&handler, 0, 0};
  // The handler stops the parse at the chart space's first child.
  handler.m_pContext = reader;
  // An exception ends the reading but does not discard an element already read: found() alone
  // decides the result.
  try {
    XmlReader::parse(&stream, &binding, reader);
  } catch (...) {
  }
  handler.m_pContext = nullptr;
  reader->stream = nullptr;
  XmlReader::release(reader);
  delete reader;
  if (!handler.found()) return false;
  *out = theme;
  return true;
}
