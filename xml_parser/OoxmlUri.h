// OoxmlUri: the URI of a package part name or a relationship target, parsed
// by a small state table. Part names use the file scheme ("word/document.xml",
// "/_rels/.rels"); external targets keep scheme, host and port. This engine's
// URI form puts a fragment before a query: scheme://host:port/path#fragment?query.
//
// OoxmlPartName: the name under which a part is found and compared.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"

class OoxmlPartName;

class OoxmlUri {
 public:
  // Empty fields and an empty scheme.
  OoxmlUri();
  // Scheme "file", port -1, then parse(text).
  explicit OoxmlUri(const KrString& text);
  OoxmlUri(const OoxmlUri& other) = default;
  OoxmlUri& operator=(const OoxmlUri& other) = default;
  virtual ~OoxmlUri() = default;

  virtual void setScheme(const KrString& scheme) { m_scheme = scheme; }
  virtual void setUser(const KrString& user) { m_user = user; }
  virtual void setPassword(const KrString& password) { m_password = password; }
  virtual void setHost(const KrString& host) { m_host = host; }
  virtual void setPort(int32_t port) { m_port = port; }
  virtual void setPath(const KrString& path);
  // Percent-decoding has no caller: the text is stored as it is.
  virtual void setEncodedPathAndQuery(const KrString& text);
  virtual void setQuery(const KrString& query) { m_query = query; }
  virtual void setFragment(const KrString& fragment) { m_fragment = fragment; }
  virtual void addPath(const KrString& text);
  virtual void setFileName(const KrString& name);
  // Scheme "file", every other field empty, port -1.
  virtual void reset();
  // False only for an empty text.
  virtual bool parse(const KrString& text);

  // The cleaned path (with `clean`) or the raw one.
  KrString cleanPath(bool clean);
  // With both flags clear (every caller): a file URI gives its raw path.
  KrString toString(bool escape, bool withFileScheme) const;
  const KrString& text() const { return m_text; }
  bool isFileScheme() const { return m_scheme == "file"; }
  static bool isRelativePath(const KrString& path);
  KrString fileName() const;
  KrString folder() const;
  KrString lastSegment();
  static KrString removeDotSegments(const KrString& path);
  // A new part name for the text (the caller owns it).
  static OoxmlPartName* normalize(const KrString& text);

  const KrString& scheme() const { return m_scheme; }
  const KrString& user() const { return m_user; }
  const KrString& password() const { return m_password; }
  const KrString& host() const { return m_host; }
  const KrString& path() const { return m_path; }
  const KrString& fragment() const { return m_fragment; }
  const KrString& query() const { return m_query; }
  int32_t port() const { return m_port; }

 private:
  friend class OoxmlPartName;
  KrString m_text;
  KrString m_scheme;
  KrString m_user;
  KrString m_password;
  KrString m_host;
  KrString m_path;
  KrString m_cleanPath;
  KrString m_fragment;
  KrString m_query;
  int32_t m_port = -1;
  uint8_t m_dirty = 1;
};

class OoxmlPartName {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  explicit OoxmlPartName(const OoxmlUri& uri);

  KrString text() const { return m_uri.toString(false, false); }
  OoxmlPartName* copy() const;
  KrString extension();
  // The name of this part's relationships part (a new object the caller
  // owns), or null for a relationships part itself.
  OoxmlPartName* relationshipsPartName();
  bool isRelationshipsPart() const { return m_isRelationshipsPart != 0; }
  OoxmlUri& uri() { return m_uri; }

 private:
  OoxmlUri m_uri;
  uint8_t m_isRelationshipsPart = 0;
};

// The segments between separators, in order; empty segments are dropped.
std::vector<KrString> SplitString(const KrString& text, KrChar separator);
