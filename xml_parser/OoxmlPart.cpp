/*
 * Keeps the parts of a package in a list that finds them by name, and works out the content type
 * of a name. A part builds its relationship set in its constructor, so making one part can make
 * the package fetch another. The list owns the parts, and a part owns its name and its
 * relationships. The content-type tables are filled from start tags, so lookups depend on that
 * reading having finished.
 */
#include "xml_parser/OoxmlPart.h"

#include <cstring>

#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/OoxmlRelationships.h"

namespace {

// A part name as compared: content-type overrides write names from the
// package root ("/word/document.xml"), relationship targets become names
// without the leading '/' ("word/document.xml"); both name the same part.
KrString comparable(const KrString& text) {
  KrString t = text.lower();
  return t.length() > 0 && t.at(0).ucs == '/' ? t.mid(1, t.length() - 1) : t;
}

}  // namespace

// A single null gives 1 on whichever side it stands, so the result tells equality but cannot order
// null names.
int32_t OoxmlPartNameCompare(OoxmlPartName* a, OoxmlPartName* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : 1;
  return KrString::compare(comparable(a->text()), comparable(b->text()));
}

// The array runs name, value, name, value up to a null name, hence the step of two; the result
// points at the array's own string.
const char* XmlAttribute(const XmlElementInfo* element, const char* name) {
  for (const char** a = element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], name) == 0) return a[1];
  }
  return nullptr;
}

OoxmlContentType::OoxmlContentType(const KrString& text) {
  std::vector<KrString> parts = SplitString(text, KrChar('/'));
  if (parts.size() >= 2) {
    type = parts[0];
    subtype = parts[1];
  }
}

// ---- parts ----------------------------------------------------------------------

OoxmlPart::OoxmlPart(OoxmlPackage* package, OoxmlPartName* name, const KrString& contentType)
    : m_package(package),
      m_name(name),
      m_contentType(contentType),
      m_isRelationshipsPart(name != nullptr && name->isRelationshipsPart() ? 1 : 0) {
  // Done in the body because the set calls package() and name() on this part, which must be in
  // place by then.
  if (!m_isRelationshipsPart) m_relationships = new OoxmlRelationships(this);
}

OoxmlPart::~OoxmlPart() {
  delete m_relationships;
  delete m_name;
}

OoxmlRelationships* OoxmlPart::getRelationships() {
  if (m_relationships == nullptr) m_relationships = new OoxmlRelationships(this);
  return m_relationships;
}

void OoxmlPart::adoptRelationships(OoxmlRelationships* set) {
  // Without this test, adopting the current set would delete it and keep the dangling pointer.
  if (set == m_relationships) return;
  delete m_relationships;
  m_relationships = set;
}

OoxmlPartList::~OoxmlPartList() {
  for (Entry& e : m_entries) delete e.part;
}

// The pointer leads into the vector, so an add that grows it leaves the pointer dangling.
OoxmlPartList::Entry* OoxmlPartList::find(OoxmlPartName* name) {
  for (Entry& e : m_entries) {
    if (OoxmlPartNameEquals(e.name, name)) return &e;
  }
  return nullptr;
}

OoxmlPart* OoxmlPartList::add(OoxmlPartName* name, OoxmlPart* part, bool* refused) {
  *refused = false;
  // A name below a registered name (a part cannot also be a folder) is refused.
  const KrString text = name->text();
  // For "word/media/a.png" the folders "word" and "word/media" are tested; a hit leaves both
  // vectors unchanged.
  const std::vector<KrString> segments = SplitString(text, KrChar('/'));
  KrString prefix;
  // The name's own folders, from the root: "word", "word/media", ... (the
  // registered names are compared the same way, without a leading '/').
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    if (i > 0) prefix += '/';
    prefix += segments[i];
    const KrString folder = comparable(prefix);
    for (const KrString& registered : m_registeredNames) {
      if (comparable(registered) == folder) {
        *refused = true;
        return nullptr;
      }
    }
  }
  m_registeredNames.push_back(text);
  Entry* existing = find(name);
  if (existing != nullptr) {
    OoxmlPart* previous = existing->part;
    // The old name belongs to the previous part and dies with it, so the entry must switch to the
    // new one. From here on the list no longer deletes the previous part.
    existing->name = name;
    existing->part = part;
    return previous;
  }
  m_entries.push_back(Entry{name, part});
  return nullptr;
}

// ---- content types ----------------------------------------------------------------

OoxmlContentTypes::~OoxmlContentTypes() {
  for (Override& o : m_overrides) delete o.name;
}

int32_t OoxmlContentTypes::parse(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  const char* element = frame->element->name;
  if (std::strcmp(element, "Default") == 0) {
    const char* extension = XmlAttribute(frame->element, "Extension");
    const char* type = XmlAttribute(frame->element, "ContentType");
    // Missing attributes are stored as empty text; an empty extension matches names that have no
    // dot.
    m_defaults.push_back(
        Default{KrString::fromCodePage(65001, extension != nullptr ? extension : "").lower(),
                KrString::fromCodePage(65001, type != nullptr ? type : "").lower()});
  } else if (std::strcmp(element, "Override") == 0) {
    const char* partName = XmlAttribute(frame->element, "PartName");
    const char* type = XmlAttribute(frame->element, "ContentType");
    if (partName != nullptr && type != nullptr && *type != '\0') {
      m_overrides.push_back(Override{OoxmlUri::normalize(KrString::fromCodePage(65001, partName)),
                                     KrString::fromCodePage(65001, type)});
    }
  }
  return 1;
}

// The first match wins among duplicates, and an Override goes before a Default: "a.PNG" without an
// override takes the type stored for "png".
KrString OoxmlContentTypes::contentTypeOf(OoxmlPartName* name) {
  if (name == nullptr) return KrString();
  for (Override& o : m_overrides) {
    if (OoxmlPartNameEquals(o.name, name)) return o.contentType;
  }
  const KrString extension = name->extension().lower();
  for (const Default& d : m_defaults) {
    if (d.extension == extension) return d.contentType;
  }
  return KrString();
}
