// HtmlMht: the MIME envelope of a saved web archive (.mht, multipart/related).
// The page is the first text/html part (nested multiparts, such as a
// page beside its plain-text alternative, are looked into), with its transfer encoding
// (quoted-printable or base64) undone and its charset from the part header;
// the other parts (pictures, sheets) are kept by Content-Location and
// Content-ID so that references to them can be resolved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HtmlMhtPart {
  std::string contentType;  // lower case, without parameters
  std::string charset;
  std::string location;     // Content-Location
  std::string contentId;    // Content-ID without its angle brackets
  std::string body;         // decoded
  std::string url;          // the location resolved against the archive's base
  // The address the part's own references resolve against.
  const std::string& address() const { return url.empty() ? location : url; }
};

class HtmlMhtArchive {
 public:
  static constexpr size_t kMaxParts = 4096;
  static constexpr size_t kMaxHeaderBytes = 64 << 10;
  static constexpr int kMaxDepth = 8;  // nested multiparts

  enum Result { kNotMime, kOpened, kBroken };
  // kNotMime: the bytes have no MIME header and are read as HTML.
  // kBroken: a MIME message without a text/html part (or a multipart
  // message without its boundary).
  Result open(const std::string& bytes);

  const HtmlMhtPart* page() const { return m_page < m_parts.size() ? &m_parts[m_page] : nullptr; }
  // The part that a reference (a Content-Location, or "cid:" and a
  // Content-ID) names, or null. A relative reference is resolved against
  // `base` (a part's own location, for the references inside a style
  // sheet), or the page's location when `base` is empty.
  const HtmlMhtPart* resource(const std::string& reference, const std::string& base = std::string()) const;
  size_t partCount() const { return m_parts.size(); }

 private:
  // The parts between the delimiters of the boundary, from `from` on.
  void readParts(const std::string& bytes, size_t from, const std::string& boundary, int depth);

  std::vector<HtmlMhtPart> m_parts;
  size_t m_page = static_cast<size_t>(-1);
  std::string m_base;  // the message's own Content-Location
};

// A reference resolved against a base URL ("../a.css" against
// "http://h/d/p.html" is "http://h/a.css"), without its fragment; a base
// without a scheme gives the reference joined to the base's folder.
std::string HtmlResolveUrl(const std::string& reference, const std::string& base);

// Transfer encodings.
std::string HtmlDecodeQuotedPrintable(const std::string& text);
std::string HtmlDecodeBase64(const std::string& text);
