/*
 * Fills a relationship set from the XML of its relationships part and answers lookups on it. For a
 * part, the constructor goes through init, which has the package find and read that part with this
 * object as handler; start tags then arrive in parse, which resolves the target and hands it to
 * add. The set owns its relationships, so pointers from the lookups and lists end with it. Lookups
 * walk the entries in the order they were added.
 */
#include "xml_parser/OoxmlRelationships.h"

#include <cstring>

#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/OoxmlPart.h"

OoxmlRelationship::OoxmlRelationship(const KrString& id, OoxmlPackage* package,
                                     const KrString& type, OoxmlPart* sourcePart, bool external,
                                     const OoxmlUri& target)
    : m_id(id),
      m_package(package),
      m_type(type),
      m_sourcePart(sourcePart),
      m_external(external ? 1 : 0),
      m_target(target) {}

OoxmlRelationships::OoxmlRelationships(OoxmlPackage* package) { init(package, nullptr); }

OoxmlRelationships::OoxmlRelationships(OoxmlPart* sourcePart) {
  init(sourcePart->package(), sourcePart);
}

OoxmlRelationships::~OoxmlRelationships() {
  for (Entry& e : m_entries) delete e.relationship;
  delete m_partName;
}

void OoxmlRelationships::init(OoxmlPackage* package, OoxmlPart* sourcePart) {
  m_package = package;
  m_sourcePart = sourcePart;
  OoxmlPartName* source = sourcePart != nullptr ? sourcePart->name() : package->rootName();
  if (source == nullptr) return;
  OoxmlPartName* name = source->relationshipsPartName();
  // A relationships part has no relationships part of its own; this null ends the chain.
  if (name == nullptr) return;
  OoxmlPart* part = package->getOrCreatePart(name);
  if (part == nullptr) {
    // No relationships part in the archive: the set stays empty.
    m_partName = name;
    return;
  }
  // The part took `name` when it was created with it: keep a copy of our own.
  m_partName = part->name() == name ? name->copy() : name;
  m_relationshipsPart = part;
  const KrString text = m_partName->text();
  const char* latin1 = text.latin1();
  // The callbacks can arrive while the constructor is still running, so an override in a derived
  // class would not be reached.
  XmlHandlerBinding binding = {this, 0, 0};
  if (latin1 != nullptr) package->readPart(latin1, binding, false);
}

// Resolves a relative internal target against `base` (a folder ending in "/"
// or empty). ".." never climbs above the package root.
KrString OoxmlRelationships::resolve(const KrString& base, const KrString& target) {
  // This also matches "../". With base "word/", the target "../media/a.png" drops "word" and gives
  // "media/a.png". The folder is rebuilt from its segments, so a leading "/" of the base is lost.
  if (target.find("./") >= 0) {
    std::vector<KrString> folder = SplitString(base, KrChar('/'));
    std::vector<KrString> parts = SplitString(target, KrChar('/'));
    std::vector<KrString> kept;
    for (const KrString& segment : parts) {
      if (segment == "..") {
        if (!folder.empty()) folder.pop_back();
      } else if (!(segment == ".")) {
        kept.push_back(segment);
      }
    }
    KrString out;
    for (const KrString& segment : folder) {
      out += segment;
      out += '/';
    }
    for (size_t i = 0; i < kept.size(); ++i) {
      out += kept[i];
      if (i + 1 < kept.size()) out += '/';
    }
    return out;
  }
  if (target.startsWith(KrString("http://")) || target.startsWith(KrString("mailto:"))) return target;
  KrString out = base;
  out += target;
  return out;
}

int32_t OoxmlRelationships::parse(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  if (std::strcmp(frame->element->name, "Relationship") != 0) return 1;
  KrString id, type, target;
  bool relative = false;
  bool external = false;
  for (const char** a = frame->element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    if (std::strcmp(a[0], "Id") == 0) {
      id = KrString(a[1]);
    } else if (std::strcmp(a[0], "Type") == 0) {
      type = KrString(a[1]);
    } else if (std::strcmp(a[0], "Target") == 0) {
      const char* value = a[1];
      // A value of one byte or none leaves the target empty, and the relationship is still added.
      // A leading "/" means the path already counts from the root, so it is cut and no folder is
      // put before it.
      if (std::strlen(value) > 1) {
        relative = value[0] != '/';
        target = KrString::fromCodePage(65001, value[0] == '/' ? value + 1 : value);
      }
    } else if (std::strcmp(a[0], "TargetMode") == 0) {
      // Anything but "internal", in upper or lower case, counts as external; without the attribute
      // the target is internal.
      external = !(KrString(a[1]).lower() == "internal");
    }
  }
  // This waits for the end of the loop because TargetMode may follow Target. From
  // "word/document.xml", "styles.xml" becomes "word/styles.xml".
  if (!external && relative && m_sourcePart != nullptr) {
    target = resolve(m_sourcePart->name()->uri().folder(), target);
  }
  OoxmlUri uri;
  // Set before parse, which falls back on the earlier scheme when the text has none of its own.
  uri.setScheme(KrString("file"));
  uri.parse(target);
  add(uri, external, type, id);
  return 1;
}

OoxmlRelationship* OoxmlRelationships::add(const OoxmlUri& target, bool external,
                                           const KrString& type, const KrString& id) {
  KrString chosen = id;
  if (chosen.isEmpty()) {
    // With "rId1" and "rId2" taken this picks "rId3" and leaves the counter there; the next search
    // finds it in use and moves on.
    for (;; ++m_nextNumber) {
      KrString candidate("rId");
      candidate += KrString::number(m_nextNumber);
      if (getById(candidate) == nullptr) {
        chosen = candidate;
        break;
      }
    }
  }
  OoxmlRelationship* relationship =
      new OoxmlRelationship(chosen, m_package, type, m_sourcePart, external, target);
  m_entries.push_back(Entry{relationship, chosen});
  return relationship;
}

OoxmlRelationship* OoxmlRelationships::getFirstByType(const KrString& type) {
  for (Entry& e : m_entries) {
    if (e.relationship->getType() == type) return e.relationship;
  }
  return nullptr;
}

// Ids given in the XML are not checked for duplicates; the first one added is found.
OoxmlRelationship* OoxmlRelationships::getById(const KrString& id) {
  for (Entry& e : m_entries) {
    if (e.id == id) return e.relationship;
  }
  return nullptr;
}

// The list is never null: no match gives an empty one.
OoxmlRelationshipList* OoxmlRelationships::getAllByType(const KrString& type) {
  OoxmlRelationshipList* list = new OoxmlRelationshipList();
  for (Entry& e : m_entries) {
    if (e.relationship->getType() == type) list->push_back(e.relationship);
  }
  return list;
}

OoxmlRelationshipList* OoxmlRelationships::getAll() {
  OoxmlRelationshipList* list = new OoxmlRelationshipList();
  for (Entry& e : m_entries) list->push_back(e.relationship);
  return list;
}

OoxmlRelationship* OoxmlRelationships::at(int32_t index) {
  if (index < 0 || index >= count()) return nullptr;
  return m_entries[static_cast<size_t>(index)].relationship;
}
