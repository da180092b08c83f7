/*
 * Splits URI text into its fields with a table-driven state machine and writes them back as text.
 * The path exists in two forms: the raw one, and a cleaned one that cleanPath computes on demand
 * and caches, so code that changes m_path must set m_dirty. Part names wrap such a URI: they
 * derive their extension, kind and relationships name from the cleaned path, while their text
 * comes from the raw one.
 */
#include "xml_parser/OoxmlUri.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"

namespace {

// Parser states.
enum : uint8_t {
  // 0 is also the start state: row 0 serves the first character only, and any step into 0 ends the
  // scan.
  kEnd = 0,
  kScheme = 1,
  kAfterColon = 2,
  kOneSlash = 3,
  kTwoSlashes = 4,
  kUser = 5,
  kPassword = 6,
  kHost = 7,
  kPath = 8,
  kFragment = 9,
  kQuery = 10,
  kPort = 11,
};

// Rows: states; columns: character classes 0 (never produced), 1 other,
// 2 digit, 3 "/", 4 ":", 5 "@", 6 "#", 7 "?". Row 0 "other" and "digit" and
// row 4 "other" and "digit" are set for each parse.
const uint8_t kTemplate[12][8] = {
    {0, 0, 0, 8, 0, 0, 0, 0},         {0, 1, 1, 0, 2, 0, 0, 0},
    {0, 8, 8, 3, 0, 0, 0, 0},         {0, 8, 8, 4, 0, 0, 0, 0},
    {0, 0, 0, 4, 6, 7, 0, 0},         {0, 5, 5, 5, 6, 7, 5, 5},
    {0, 6, 6, 6, 6, 7, 6, 6},         {0, 7, 7, 8, 11, 7, 9, 10},
    {0, 8, 8, 8, 8, 8, 9, 10},        {0, 9, 9, 9, 9, 9, 9, 10},
    {0, 10, 10, 10, 10, 10, 10, 10},  {0, 0, 11, 8, 0, 0, 0, 0},
};

int ClassOf(uint16_t c) {
  if (c > 0xFF || c < '#' || c > '@') return 1;
  if (c >= '0' && c <= '9') return 2;
  switch (c) {
    case '/': return 3;
    case ':': return 4;
    case '@': return 5;
    case '#': return 6;
    case '?': return 7;
    default: return 1;
  }
}

uint16_t At(const KrString& s, int32_t i) { return s.at(i).ucs; }

bool StartsWith(const KrString& s, const char* prefix) {
  for (int32_t i = 0; prefix[i] != 0; ++i) {
    if (i >= s.length() || At(s, i) != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

}  // namespace

OoxmlUri::OoxmlUri() = default;

OoxmlUri::OoxmlUri(const KrString& text) : m_scheme("file") { parse(text); }

void OoxmlUri::setPath(const KrString& path) {
  m_path = path;
  m_dirty = 1;
}

void OoxmlUri::setEncodedPathAndQuery(const KrString& text) { setPath(text); }

void OoxmlUri::setFileName(const KrString& name) {
  KrString path = folder();
  path += name;
  setPath(path);
}

void OoxmlUri::reset() {
  m_scheme = "file";
  m_user = KrString();
  m_password = KrString();
  m_host = KrString();
  m_path = KrString();
  m_query = KrString();
  m_fragment = KrString();
  m_port = -1;
  m_dirty = 1;
}

bool OoxmlUri::parse(const KrString& text) {
  m_text = text;
  // Empty text clears m_text only; the other fields keep their former values.
  if (text.isEmpty()) return false;
  m_dirty = 1;
  const KrString remembered = m_scheme;
  m_scheme = KrString();
  m_user = KrString();
  m_password = KrString();
  m_host = KrString();
  m_path = KrString();
  m_fragment = KrString();
  m_query = KrString();
  m_port = -1;

  uint8_t table[12][8];
  std::memcpy(table, kTemplate, sizeof table);
  table[0][2] = kPath;
  const int32_t colonSlash = text.find(":/");
  // A colon at index 1 is taken for a drive letter, as in "C:/a", and the text is read as a path.
  const bool authorityForm = colonSlash >= 0 && colonSlash != 1;
  if (authorityForm) {
    table[0][1] = kScheme;
    uint8_t next = kUser;
    // The authority: after the ":" and every "/" that follows it, up to and
    // including the next "/" (or to the end).
    int32_t start = colonSlash + 1;
    while (start < text.length() && At(text, start) == '/') ++start;
    int32_t stop = start;
    while (stop < text.length() && At(text, stop) != '/') ++stop;
    if (stop < text.length()) ++stop;
    const KrString authority = text.mid(start, stop - start);
    if (!authority.isEmpty() && authority.find('@') < 0) {
      next = StartsWith(text, "file") || text.find("///", colonSlash) >= 0 ? kPath : kHost;
    }
    table[4][1] = table[4][2] = next;
  } else {
    table[4][1] = table[4][2] = kUser;
    // Text with a colon but no ":/", such as "mailto:name", begins with a scheme; "word/a.xml"
    // goes to the path from its first character.
    table[0][1] = text.find(':') < 0 || colonSlash == 1 ? kPath : kScheme;
  }

  KrString portText;
  uint8_t state = 0;
  for (int32_t i = 0; i < text.length(); ++i) {
    const KrChar c = text.at(i);
    state = table[state][ClassOf(c.ucs)];
    if (state == kEnd) break;
    switch (state) {
      case kScheme: m_scheme += c; break;
      case kUser: m_user += c; break;
      case kPassword: m_password += c; break;
      case kHost: m_host += c; break;
      case kPath: m_path += c; break;
      case kFragment: m_fragment += c; break;
      case kQuery: m_query += c; break;
      case kPort: portText += c; break;
      default: break;  // 2, 3, 4 consume the character
    }
  }
  // portText still starts with its ":", which is cut here. A ":" without digits gives port 0, not
  // -1.
  if (!portText.isEmpty()) {
    const KrString digits = portText.mid(1);
    const char* latin1 = digits.latin1();
    m_port = latin1 != nullptr ? std::atoi(latin1) : 0;
  }
  if (m_scheme.isEmpty()) m_scheme = remembered;
  if (m_path.isEmpty()) m_path = "/";
  if (m_path.length() == 2 && At(m_path, 1) == ':') m_path += '/';
  m_user = KrString();
  m_password = KrString();
  if (At(m_path, 0) == '@' || At(m_path, 0) == ':') m_path.remove(0, 1);
  if (authorityForm && At(m_path, 0) != '/' && At(m_path, 1) != ':') m_path.prepend(KrString("/"));
  // The table stores each delimiter with the field it opens. Only that first one goes, so "p?q#f"
  // gives the query "q#f" and no fragment.
  if (At(m_fragment, 0) == '#') m_fragment.remove(0, 1);
  if (At(m_query, 0) == '?') m_query.remove(0, 1);
  if (At(m_host, 0) == '@') m_host.remove(0, 1);
  m_dirty = 1;
  return true;
}

KrString OoxmlUri::removeDotSegments(const KrString& path) {
  const bool relative = At(path, 0) != '/';
  std::vector<KrString> segments = SplitString(path, KrChar('/'));
  KrString result;
  int32_t pending = 0;
  // Walking from the end lets a ".." wait in pending for the next name on its left: "/a/b/../c"
  // keeps c, skips b, keeps a, and gives "/a/c".
  for (size_t i = segments.size(); i-- > 0;) {
    const KrString& s = segments[i];
    if (s.isEmpty() || s == ".") continue;
    if (s == "..") {
      ++pending;
    } else if (pending > 0) {
      --pending;
    } else {
      KrString piece("/");
      piece += s;
      result.prepend(piece);
    }
  }
  if (relative) {
    // Unmatched ".." survive in a relative path ("../x" stays "../x"), while an absolute path
    // drops them at the root.
    for (int32_t i = 0; i < pending; ++i) result.prepend(KrString("/.."));
    if (At(result, 0) == '/') result.remove(0, 1);
    if (result.isEmpty()) result = ".";
  } else if (result.isEmpty()) {
    result = "/";
  }
  return result;
}

KrString OoxmlUri::cleanPath(bool clean) {
  if (!clean) return m_path;
  if (m_dirty) {
    // Only absolute paths outside the file scheme lose their dot segments; a file path keeps them
    // and just has its doubled slashes collapsed.
    if (At(m_path, 0) == '/' && !isFileScheme()) {
      m_cleanPath = removeDotSegments(m_path);
      const int32_t n = m_path.length();
      // removeDotSegments loses a final "/", so "/a/b/" gets it back here.
      if (!(m_path == "/") && n > 0 && At(m_path, n - 1) == '/' &&
          At(m_cleanPath, m_cleanPath.length() - 1) != '/') {
        m_cleanPath += '/';
      }
    } else {
      m_cleanPath = m_path;
    }
    // A "/" or "\" right after a "/" goes.
    KrString collapsed;
    for (int32_t i = 0; i < m_cleanPath.length(); ++i) {
      const uint16_t c = At(m_cleanPath, i);
      if ((c == '/' || c == '\\') && collapsed.length() > 0 &&
          At(collapsed, collapsed.length() - 1) == '/') {
        continue;
      }
      collapsed += KrChar(c);
    }
    m_cleanPath = collapsed;
    m_dirty = 0;
  }
  return m_cleanPath;
}

// The first flag has no effect. Host and port of a file URI are left out, but its fragment and
// query are still written.
KrString OoxmlUri::toString(bool, bool withFileScheme) const {
  KrString out;
  if (isFileScheme()) {
    if (withFileScheme) out = "file:";
    out += m_path;
  } else if (m_scheme == "mailto") {
    out = m_scheme;
    out += ':';
    out += m_path;
  } else {
    out = m_scheme;
    out += KrString("://");
    out += m_host;
    if (m_port != -1) {
      out += ':';
      out += KrString::number(m_port);
    }
    if (!m_path.isEmpty()) {
      if (!m_host.isEmpty() && At(m_path, 0) != '/') out += '/';
      out += m_path;
    }
  }
  if (!m_fragment.isEmpty()) {
    out += '#';
    out += m_fragment;
  }
  if (!m_query.isEmpty()) {
    out += '?';
    out += m_query;
  }
  return out;
}

bool OoxmlUri::isRelativePath(const KrString& path) { return path.isEmpty() || At(path, 0) != '/'; }

KrString OoxmlUri::fileName() const {
  const int32_t slash = m_path.findRev('/');
  return slash < 0 ? m_path : m_path.mid(slash + 1);
}

// The result ends with its "/", which OoxmlRelationships::resolve needs to append a target
// directly; it is empty when the path has no slash.
KrString OoxmlUri::folder() const {
  const int32_t slash = m_path.findRev('/');
  return slash < 0 ? KrString() : m_path.left(slash + 1);
}

KrString OoxmlUri::lastSegment() {
  const KrString clean = cleanPath(true);
  const int32_t slash = clean.findRev('/');
  return slash < 0 ? clean : clean.mid(slash + 1);
}

void OoxmlUri::addPath(const KrString& text) {
  if (text.isEmpty()) return;
  const bool leadingSlash = At(text, 0) == '/';
  if (cleanPath(true).isEmpty()) {
    m_path = leadingSlash ? text : KrString("/");
    if (!leadingSlash) m_path += text;
  } else {
    const int32_t n = m_path.length();
    // Text with its own "/" is appended as it is, so "word/" and "/a" give "word//a" until
    // cleanPath collapses the pair.
    if (!leadingSlash && !(n > 0 && At(m_path, n - 1) == '/')) m_path += '/';
    m_path += text;
  }
  m_dirty = 1;
}

OoxmlPartName* OoxmlUri::normalize(const KrString& text) {
  OoxmlUri uri(text);
  return new OoxmlPartName(uri);
}

// ---- part names -----------------------------------------------------------------

void* OoxmlPartName::operator new(size_t size) {
  void* block = KrMalloc(static_cast<int32_t>(size));
  // Throwing here means new on this class never returns null.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void OoxmlPartName::operator delete(void* block) { KrFree(block); }

// m_text and m_cleanPath are not copied: the name's text is built from the fields, and the dirty
// flag has the cleaned path computed afresh.
OoxmlPartName::OoxmlPartName(const OoxmlUri& from) {
  m_uri.m_scheme = from.m_scheme;
  m_uri.m_user = from.m_user;
  m_uri.m_password = from.m_password;
  m_uri.m_host = from.m_host;
  m_uri.m_path = from.m_path;
  m_uri.m_query = from.m_query;
  m_uri.m_fragment = from.m_fragment;
  m_uri.m_port = from.m_port;
  m_uri.m_dirty = 1;
  const KrString clean = m_uri.cleanPath(true);
  // Both must hold: "word/_rels/a.xml.rels" qualifies, "word/a.rels" does not.
  m_isRelationshipsPart = clean.find("_rels") >= 0 && m_uri.lastSegment().find(".rels") >= 0;
}

OoxmlPartName* OoxmlPartName::copy() const {
  OoxmlPartName* name = new OoxmlPartName(m_uri);
  name->m_isRelationshipsPart = m_isRelationshipsPart;
  return name;
}

// "a.xml" gives "xml" and "/_rels/.rels" gives "rels"; a name without a dot gives an empty
// extension.
KrString OoxmlPartName::extension() {
  const KrString clean = m_uri.cleanPath(true);
  const int32_t dot = clean.findRev('.');
  return dot < 0 ? KrString() : clean.mid(dot + 1);
}

// For "word/a.xml" this is "word/_rels/a.xml.rels", and for "a.xml" it is "_rels/a.xml.rels".
OoxmlPartName* OoxmlPartName::relationshipsPartName() {
  const KrString clean = m_uri.cleanPath(true);
  // The package root's relationships live in "/_rels/.rels".
  if (clean == "/") return OoxmlUri::normalize(KrString("/_rels/.rels"));
  if (m_isRelationshipsPart) return nullptr;
  const int32_t slash = clean.findRev('/');
  KrString text = slash < 0 ? KrString() : clean.left(slash + 1);
  text += KrString("_rels/");
  text += slash < 0 ? clean : clean.mid(slash + 1);
  text += KrString(".rels");
  return OoxmlUri::normalize(text);
}

std::vector<KrString> SplitString(const KrString& text, KrChar separator) {
  std::vector<KrString> out;
  int32_t start = 0;
  const int32_t n = text.length();
  for (int32_t i = 0; i <= n; ++i) {
    // i runs up to n so that the end closes the last segment, and testing i == n first keeps at()
    // inside the text. "/a//b" gives "a" and "b".
    if (i == n || text.at(i).ucs == separator.ucs) {
      if (i > start) out.push_back(text.mid(start, i - start));
      start = i + 1;
    }
  }
  return out;
}
