// The parts of an OOXML package that somebody asked for, their content types
// ("[Content_Types].xml") and the list that keys them by part name. Creating
// a part also creates its relationships, which reads the part's relationships
// part when the archive has one: the relationship graph is built lazily.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "xml_parser/OoxmlUri.h"
#include "xml_parser/XmlReader.h"

class OoxmlPackage;
class OoxmlRelationships;

// Names compare as lower-cased text (the archive lookup behind a first
// creation is case-sensitive, Part lookups are not).
int32_t OoxmlPartNameCompare(OoxmlPartName* a, OoxmlPartName* b);
inline bool OoxmlPartNameEquals(OoxmlPartName* a, OoxmlPartName* b) {
  return OoxmlPartNameCompare(a, b) == 0;
}

struct OoxmlContentType {
  // The first two non-empty segments of the media type; both empty when it
  // has fewer.
  explicit OoxmlContentType(const KrString& text);
  KrString type;
  KrString subtype;
};

class OoxmlPart {
 public:
  // Takes ownership of `name`.
  OoxmlPart(OoxmlPackage* package, OoxmlPartName* name, const KrString& contentType);
  ~OoxmlPart();
  OoxmlPart(const OoxmlPart&) = delete;
  OoxmlPart& operator=(const OoxmlPart&) = delete;

  // Created with the part unless it is a relationships part; else on first request.
  OoxmlRelationships* getRelationships();
  // Replaces the part's relationships (deleting the old set) with `set`.
  void adoptRelationships(OoxmlRelationships* set);
  OoxmlPartName* name() const { return m_name; }
  const OoxmlContentType& contentType() const { return m_contentType; }
  bool isRelationshipsPart() const { return m_isRelationshipsPart != 0; }
  OoxmlPackage* package() const { return m_package; }

 private:
  OoxmlPackage* m_package;  // borrowed
  OoxmlPartName* m_name;    // owned
  OoxmlContentType m_contentType;
  uint8_t m_isRelationshipsPart;
  OoxmlRelationships* m_relationships = nullptr;  // owned
};

class OoxmlPartList {
 public:
  struct Entry {
    OoxmlPartName* name;  // the part's own name (borrowed)
    OoxmlPart* part;      // owned
  };
  OoxmlPartList() = default;
  ~OoxmlPartList();
  OoxmlPartList(const OoxmlPartList&) = delete;
  OoxmlPartList& operator=(const OoxmlPartList&) = delete;

  Entry* find(OoxmlPartName* name);
  // Registers the part; answers the part an equal name held before, or null.
  // `refused` is set when a prefix of the name is a registered name (the
  // part is then not listed).
  OoxmlPart* add(OoxmlPartName* name, OoxmlPart* part, bool* refused);
  size_t size() const { return m_entries.size(); }

 private:
  std::vector<Entry> m_entries;
  std::vector<KrString> m_registeredNames;
};

// The handler of "[Content_Types].xml".
class OoxmlContentTypes : public XmlHandler {
 public:
  OoxmlContentTypes() = default;
  ~OoxmlContentTypes() override;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override { return parse(frame); }
  int32_t parse(XmlCallbackFrame* frame);
  // An override of an equal name, else the Default of the lower-cased
  // extension; empty when neither.
  KrString contentTypeOf(OoxmlPartName* name);

 private:
  struct Default {
    KrString extension;  // lower-cased
    KrString contentType;  // lower-cased
  };
  struct Override {
    OoxmlPartName* name;  // owned
    KrString contentType;
  };
  std::vector<Default> m_defaults;
  std::vector<Override> m_overrides;
};

// An attribute of a start tag, or null.
const char* XmlAttribute(const XmlElementInfo* element, const char* name);
