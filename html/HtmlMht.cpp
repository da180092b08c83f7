/*
 * Takes a MIME message apart into decoded parts and finds the part that a reference in the page
 * names. HtmlMhtArchive::open reads the top header block; a lone text/html message becomes the
 * single part, while a multipart body goes to readParts, which walks the delimiters and calls
 * itself for nested multiparts. MakePart turns each header block and raw body into a part, and the
 * first text/html part becomes the page. Once all parts are known, open resolves their locations
 * against one base, since the page's location may be that base. The lookups in resource rest on
 * those results, so open has to come first, and the pointers handed out last only until the next
 * open.
 */
#include "html/HtmlMht.h"

#include <utility>

#include "html/HtmlText.h"
#include "html/RcString.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = HtmlLowerAscii(c);
  return s;
}

// Blanks here are all bytes up to the space, control characters included. The unsigned cast keeps
// UTF-8 bytes from 0x80 up from counting as negative and being cut off.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

struct Headers {
  std::vector<std::pair<std::string, std::string>> fields;  // lower-case names
  // Names are compared exactly, so callers pass them in lower case. The first of repeated fields
  // wins, and an absent field looks the same as an empty one.
  std::string get(const char* name) const {
    for (const auto& f : fields) {
      if (f.first == name) return f.second;
    }
    return std::string();
  }
};

// Reads header lines from `at` up to the blank line; folded lines join the
// field before them. Answers the offset of the body, or npos when the text
// holds no header block. With `openEnded`, a line that is no header field
// after at least one that is ends the block and starts the body: archives
// whose writer left out the blank line before the preamble or the first
// delimiter.
size_t ReadHeaders(const std::string& s, size_t at, Headers* out, bool openEnded = false) {
  size_t p = at;
  const size_t limit = at + HtmlMhtArchive::kMaxHeaderBytes;
  while (p < s.size()) {
    // The limit is tested where a line starts, so the last line accepted may itself run past it.
    if (p > limit) return std::string::npos;
    size_t eol = s.find('\n', p);
    if (eol == std::string::npos) eol = s.size();
    std::string line = s.substr(p, eol - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t lineStart = p;
    p = eol + 1;
    // A last line without "\n" leaves p one past the end. It is brought back to the size, so that
    // the caller's substr of the body gives an empty string rather than throwing.
    if (line.empty()) return p > s.size() ? s.size() : p;
    // Before the first field there is nothing to fold onto; such a line falls through to the name
    // check, where its leading blank fails it.
    if ((line[0] == ' ' || line[0] == '\t') && !out->fields.empty()) {
      out->fields.back().second += " " + Trim(line);
      continue;
    }
    const size_t colon = line.find(':');
    bool field = colon != std::string::npos && colon != 0;
    // A field name holds printable ASCII without blanks. A byte from 0x80 up fails one of the two
    // tests whether char is signed or not.
    for (size_t i = 0; field && i < colon; ++i) {
      const char c = line[i];
      if (c <= ' ' || c > '~') field = false;
    }
    // The body starts at this very line, not after it, because it may be the first delimiter.
    if (!field) return openEnded && !out->fields.empty() ? lineStart : std::string::npos;
    // Fields past 256 are still checked for form but not stored, which bounds the memory a long
    // header takes.
    if (out->fields.size() < 256) out->fields.emplace_back(Lower(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  // The text ended inside the headers: the block counts, with an empty body.
  return s.size();
}

// A parameter of a header value ("multipart/related; boundary=\"x\"").
std::string Parameter(const std::string& value, const char* name) {
  // The search runs in a lower-case copy, but the value is cut from the original at the same
  // offsets, as a boundary must keep its case. The name is expected in lower case.
  const std::string lower = Lower(value);
  const std::string key = std::string(name) + "=";
  size_t at = 0;
  while ((at = lower.find(key, at)) != std::string::npos) {
    // The name must start the value or follow a separator, so "boundary=" is not found inside
    // "xboundary=". In "text/html; charset=utf-8" the key is found at 11, after a blank, and the
    // value starts at 19.
    if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t') break;
    at += key.size();
  }
  if (at == std::string::npos) return std::string();
  size_t p = at + key.size();
  if (p < value.size() && value[p] == '"') {
    const size_t end = value.find('"', p + 1);
    // Without a closing quote the rest of the value is taken.
    return value.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1);
  }
  size_t end = p;
  while (end < value.size() && value[end] != ';' && value[end] != ' ' && value[end] != '\t') ++end;
  return value.substr(p, end - p);
}

HtmlMhtPart MakePart(const Headers& h, const std::string& raw) {
  HtmlMhtPart part;
  const std::string type = h.get("content-type");
  // Only the type before the first ";" is kept, so that it can be compared with "text/html"
  // directly.
  part.contentType = Lower(Trim(type.substr(0, type.find(';'))));
  part.charset = Parameter(type, "charset");
  part.location = h.get("content-location");
  std::string id = h.get("content-id");
  // References of the "cid:" form are compared with the id as it stands here, without brackets.
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  part.contentId = id;
  const std::string encoding = Lower(h.get("content-transfer-encoding"));
  if (encoding == "quoted-printable") {
    part.body = HtmlDecodeQuotedPrintable(raw);
  } else if (encoding == "base64") {
    part.body = HtmlDecodeBase64(raw);
  } else {
    // Any other encoding, or none, leaves the bytes as they are.
    part.body = raw;
  }
  return part;
}

// The length of the reference's scheme with its colon ("http:" 5), or 0.
size_t SchemeLength(const std::string& s) {
  // A scheme starts with a letter, and the scan gives up after 32 characters. "a/b:c" gives 0,
  // since the slash comes before the colon.
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return 0;
  for (size_t i = 1; i < s.size() && i < 32; ++i) {
    const char c = s[i];
    if (c == ':') return i + 1;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '-' || c == '.';
    if (!ok) return 0;
  }
  return 0;
}

// The path with its "." and ".." segments taken out; "/" ends a folder.
std::string RemoveDotSegments(const std::string& path) {
  std::vector<std::string> out;
  const bool rooted = !path.empty() && path[0] == '/';
  bool folder = !path.empty() && path.back() == '/';
  size_t p = rooted ? 1 : 0;
  while (p < path.size()) {
    size_t slash = path.find('/', p);
    if (slash == std::string::npos) slash = path.size();
    const std::string seg = path.substr(p, slash - p);
    const bool last = slash >= path.size();
    if (seg == "..") {
      // A ".." with nothing left to take away is dropped: "../../a" becomes "a", and "/d/../a.css"
      // becomes "/a.css".
      if (!out.empty()) out.pop_back();
      if (last) folder = true;
    } else if (seg == ".") {
      if (last) folder = true;
    } else if (!seg.empty()) {
      // Empty segments are skipped, so "a//b" becomes "a/b".
      out.push_back(seg);
    }
    p = slash + 1;
  }
  std::string result = rooted ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  // With no segments left the result is already "/" or empty; another slash would make "//" of the
  // first and root the second.
  if (folder && !out.empty()) result += '/';
  return result;
}

}  // namespace

std::string HtmlResolveUrl(const std::string& reference, const std::string& base) {
  std::string ref = reference.substr(0, reference.find('#'));
  // A reference with a scheme stands by itself and keeps its dot segments; only the fragment is
  // gone.
  if (SchemeLength(ref) > 0 || base.empty()) return ref;
  const std::string b = base.substr(0, base.find_first_of("?#"));
  const size_t scheme = SchemeLength(b);
  // The authority ("//host") after the scheme, when there is one.
  size_t pathStart = scheme;
  if (b.compare(scheme, 2, "//") == 0) {
    const size_t slash = b.find('/', scheme + 2);
    pathStart = slash == std::string::npos ? b.size() : slash;
  }
  const std::string prefix = b.substr(0, pathStart);
  // A "//host" reference takes only the scheme from the base. This has to be tested before the
  // single "/" below, which would keep the base's host.
  if (ref.compare(0, 2, "//") == 0) return b.substr(0, scheme) + ref;
  // Only a fragment was given, which names the base document itself.
  if (ref.empty()) return b;
  std::string path;
  if (ref[0] == '/') {
    path = ref;
  } else if (ref[0] == '?') {
    return b + ref;
  } else {
    const std::string basePath = b.substr(pathStart);
    const size_t last = basePath.rfind('/');
    path = (last == std::string::npos ? (prefix.empty() ? std::string() : std::string("/"))
                                      : basePath.substr(0, last + 1)) +
           ref;
  }
  // The query is set aside first, so that slashes and dots in it are not taken for path segments.
  const size_t query = path.find('?');
  const std::string tail = query == std::string::npos ? std::string() : path.substr(query);
  return prefix + RemoveDotSegments(path.substr(0, query)) + tail;
}

std::string HtmlDecodeQuotedPrintable(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = HtmlLowerAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '=') {
      out.push_back(s[i]);
      continue;
    }
    // A soft line break: "=" at the end of a line (blanks before it allowed).
    size_t j = i + 1;
    while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
    // The "=", the blanks and the line break all vanish, with "\r\n" taken as one break; the
    // loop's own step then moves past it.
    if (j < s.size() && (s[j] == '\r' || s[j] == '\n')) {
      if (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ++j;
      i = j;
      continue;
    }
    // An "=" with nothing but blanks up to the end of the text is dropped as well.
    if (j >= s.size()) break;
    // "=3D" gives 3 * 16 + 13 = 61, which is "=" again. Digits of either case are taken.
    if (i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
      continue;
    }
    // An "=" that starts no valid escape stays as text, and the characters after it are read in
    // the usual way: "=zz" stays "=zz".
    out.push_back('=');
  }
  return out;
}

std::string HtmlDecodeBase64(const std::string& s) {
  std::string out;
  out.reserve(s.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (char ch : s) {
    int v = -1;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    // The URL variant's "-" and "_" are taken for "+" and "/".
    if (ch == '+' || ch == '-') v = 62;
    if (ch == '/' || ch == '_') v = 63;
    if (ch == '=') break;
    // Line breaks and other characters outside the alphabet are passed over without breaking up a
    // group.
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    // Four digits of 6 bits make three bytes: "TWFu" gathers 0x4D616E, which is "Man".
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two digits hold 12 bits, one byte and 4 spare bits: "TQ" gives 1232, and 1232 >> 4 is 77, "M".
  // Three digits hold two bytes and 2 spare bits; a single digit left over is too short for a byte
  // and is dropped.
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

HtmlMhtArchive::Result HtmlMhtArchive::open(const std::string& bytes) {
  m_parts.clear();
  m_page = static_cast<size_t>(-1);
  // A byte-order mark or a leading "<" says HTML.
  size_t start = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
  Headers top;
  const size_t body = ReadHeaders(bytes, start, &top, true);
  const std::string type = top.get("content-type");
  // An HTML text usually ends up here, as a first line like "<html>" is no header field. Fields
  // without a Content-Type are not enough to make a message either.
  if (body == std::string::npos || type.empty()) return kNotMime;
  m_base = top.get("content-location");
  const std::string lowerType = Lower(type);
  // Not a multipart: the whole body is the one part. Its url stays empty, so address() answers its
  // location.
  if (lowerType.compare(0, 10, "multipart/") != 0) {
    m_parts.push_back(MakePart(top, bytes.substr(body)));
    if (m_parts.back().contentType != "text/html") return kBroken;
    m_page = 0;
    return kOpened;
  }
  const std::string boundary = Parameter(type, "boundary");
  if (boundary.empty()) return kBroken;
  readParts(bytes, body, boundary, 0);
  // With no page found m_page is still the largest size_t, which no part count reaches.
  if (m_page >= m_parts.size()) return kBroken;
  // Relative locations are the message's (or the page's) base's.
  const std::string& base = m_base.empty() ? m_parts[m_page].location : m_base;
  for (HtmlMhtPart& part : m_parts) {
    // Only url is written here, so the reference to the page's location above stays valid. A part
    // without a location keeps an empty url.
    if (!part.location.empty()) part.url = HtmlResolveUrl(part.location, base);
  }
  return kOpened;
}

void HtmlMhtArchive::readParts(const std::string& bytes, size_t from, const std::string& boundary, int depth) {
  const std::string marker = "--" + boundary;
  size_t at = bytes.find(marker, from);
  // The part limit covers all nesting levels together, since they add to the same m_parts.
  while (at != std::string::npos && m_parts.size() < kMaxParts) {
    size_t p = at + marker.size();
    if (bytes.compare(p, 2, "--") == 0) break;  // the closing delimiter
    while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
    if (p < bytes.size() && bytes[p] == '\r') ++p;
    if (p < bytes.size() && bytes[p] == '\n') ++p;
    const size_t next = bytes.find(marker, p);
    Headers h;
    const size_t partBody = ReadHeaders(bytes, p, &h);
    // A part whose headers cannot be read is left out, and the walk goes on with the next
    // delimiter.
    if (partBody != std::string::npos) {
      size_t end = next == std::string::npos ? bytes.size() : next;
      // The line break before the delimiter belongs to it.
      if (end > partBody && bytes[end - 1] == '\n') --end;
      if (end > partBody && bytes[end - 1] == '\r') --end;
      const std::string type = h.get("content-type");
      const std::string inner = Parameter(type, "boundary");
      // The inner call gets a copy of just this part, so its search cannot run on into the outer
      // parts. A multipart that repeats the outer boundary is stored as a plain part, and one
      // nested deeper than kMaxDepth is left out.
      if (Lower(type).compare(0, 10, "multipart/") == 0 && !inner.empty() && inner != boundary) {
        // A nested multipart (a page with its plain-text alternative)
        // gives its own parts; its delimiters lie inside this part.
        if (depth < kMaxDepth) readParts(bytes.substr(partBody, end > partBody ? end - partBody : 0), 0, inner, depth + 1);
      } else {
        m_parts.push_back(MakePart(h, bytes.substr(partBody, end > partBody ? end - partBody : 0)));
        // Nested parts are added before later siblings, so the page is the first HTML part in the
        // order of the text.
        if (m_page == static_cast<size_t>(-1) && m_parts.back().contentType == "text/html") {
          m_page = m_parts.size() - 1;
        }
      }
    }
    at = next;
  }
}

const HtmlMhtPart* HtmlMhtArchive::resource(const std::string& reference, const std::string& base) const {
  if (reference.empty()) return nullptr;
  const bool cid = Lower(reference.substr(0, 4)) == "cid:";
  if (cid) {
    const std::string key = reference.substr(4);
    for (const HtmlMhtPart& part : m_parts) {
      if (part.contentId == key) return &part;
    }
    // A content id is never tried as a URL.
    return nullptr;
  }
  // The location as written is tried first, which needs no base; the first of several equal ones
  // wins.
  for (const HtmlMhtPart& part : m_parts) {
    if (part.location == reference) return &part;
  }
  // The reference against the page's (or the sheet's) own location.
  const HtmlMhtPart* p = page();
  std::string from = base;
  if (from.empty() && p != nullptr) from = p->address();
  const std::string full = HtmlResolveUrl(reference, from);
  // Parts without a location have an empty url too, and an empty address would match the first of
  // them.
  if (full.empty()) return nullptr;
  for (const HtmlMhtPart& part : m_parts) {
    if (part.url == full || part.location == full) return &part;
  }
  return nullptr;
}
