/*
 * Turns references into local paths, joins relative paths and looks up MIME types by extension.
 * The functions work on strings alone, so a returned path need not exist on disk. NormalizeUrl
 * first settles references that carry a scheme or a drive letter, then joins the rest to the
 * folder and resolves their dot steps.
 */
#include "html/HtmlPaths.h"

#include "html/RcString.h"

namespace {

// Only `s` is lowered, so `prefix` must be given in lower case; a string shorter than the prefix
// does not match.
bool StartsNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= s.size() || HtmlLowerAscii(s[i]) != prefix[i]) return false;
  }
  return true;
}

// Control characters go as well as blanks; the unsigned cast keeps bytes of 0x80 and up from
// comparing as negative and being cut.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

void Slashes(std::string* s) {
  for (char& c : *s) {
    if (c == '\\') c = '/';
  }
}

}  // namespace

std::string NormalizeUrl(const std::string& reference, const std::string& folder, const std::string& root) {
  if (StartsNoCase(reference, "http://") || StartsNoCase(reference, "ftp://")) return std::string();
  if (StartsNoCase(reference, "file://")) return reference.substr(7);
  std::string base = Trim(folder);
  std::string ref = Trim(reference);
  const bool letter = !ref.empty() && ((ref[0] >= 'a' && ref[0] <= 'z') || (ref[0] >= 'A' && ref[0] <= 'Z'));
  // A drive path returns before the slashes are turned, so it keeps its backslashes.
  if (letter && ref.find(":\\") == 1) return ref;
  Slashes(&base);
  Slashes(&ref);
  if (!base.empty() && base.back() != '/') {
    const size_t slash = base.rfind('/');
    if (slash != std::string::npos) base.resize(slash + 1);
  }
  std::string result;
  const bool absolute = root.empty() ? (!ref.empty() && ref[0] == '/') : ref.compare(0, root.size(), root) == 0;
  result = absolute ? ref : base + ref;
  for (size_t p; (p = result.find("/./")) != std::string::npos;) result.erase(p, 2);
  // Each pass drops the name before the step: "a/b/../c.gif" splits into "a/b" and "c.gif" and
  // gives "a/c.gif". When the head has no slash left, the result is empty.
  for (size_t p; (p = result.find("/../")) != std::string::npos;) {
    std::string head = result.substr(0, p);
    const std::string tail = result.substr(p + 4);
    if (tail.empty()) return std::string();
    const size_t slash = head.rfind('/');
    if (slash == std::string::npos) return std::string();
    result = head.substr(0, slash + 1) + tail;
  }
  for (size_t p; (p = result.find("%20")) != std::string::npos;) result.replace(p, 3, " ");
  return result;
}

std::string JoinRelativePath(const std::string& base, const std::string& relative) {
  if (base.empty()) return relative;
  if (relative.empty()) return base;
  std::string b = base, r = relative;
  const bool up = r.compare(0, 3, "../") == 0 || r.compare(0, 3, "..\\") == 0;
  if (up) {
    const char sep = r[2];
    while (!b.empty() && b.back() == sep) b.pop_back();
    const size_t cut = b.rfind(sep);
    if (cut != std::string::npos) b.resize(cut);
    // Only the dots go and the separator stays: "a/b/" and "../c" become "a" and "/c", joined as
    // "a/c".
    r.erase(0, r.find_first_not_of('.'));
  } else if (r.compare(0, 2, "./") == 0 || r.compare(0, 2, ".\\") == 0) {
    const char sep = r[1];
    size_t i = 0;
    while (i < r.size() && (r[i] == '.' || r[i] == sep)) ++i;
    r.erase(0, i);
  }
  const bool baseSep = !b.empty() && (b.back() == '/' || b.back() == '\\');
  const bool relSep = !r.empty() && (r[0] == '/' || r[0] == '\\');
  return baseSep && relSep ? b + r.substr(1) : b + r;
}

const char* MimeTypeFromExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return "";
  std::string ext;
  // The copy starts at the dot and is lowered, so "A.JPG" matches ".jpg".
  for (size_t i = dot; i < name.size(); ++i) ext.push_back(HtmlLowerAscii(name[i]));
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".htm" || ext == ".html") return "text/html";
  if (ext == ".txt") return "text/plain";
  if (ext == ".qwp") return "application/qwp";
  if (ext == ".kwp") return "application/kwp";
  return "";
}
