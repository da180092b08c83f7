// Relationships of a package or of one part: read from its relationships
// part, internal relative targets resolved against the source part's folder,
// missing identifiers generated, lookups by type, identifier and position.
// External targets are only reported, never opened.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "xml_parser/OoxmlUri.h"
#include "xml_parser/XmlReader.h"

class OoxmlPackage;
class OoxmlPart;

class OoxmlRelationship {
 public:
  OoxmlRelationship(const KrString& id, OoxmlPackage* package, const KrString& type,
                    OoxmlPart* sourcePart, bool external, const OoxmlUri& target);
  KrString getId() const { return m_id; }
  const KrString& id() const { return m_id; }
  KrString getType() const { return m_type; }
  bool isExternal() const { return m_external != 0; }
  OoxmlUri& target() { return m_target; }
  OoxmlPart* sourcePart() const { return m_sourcePart; }

 private:
  KrString m_id;
  OoxmlPackage* m_package;  // borrowed
  KrString m_type;
  OoxmlPart* m_sourcePart;  // borrowed; null for package relationships
  int32_t m_external;
  OoxmlUri m_target;
};

// A list handed out by the queries: the caller deletes the list, never the
// relationships.
using OoxmlRelationshipList = std::vector<OoxmlRelationship*>;

class OoxmlRelationships : public XmlHandler {
 public:
  // The package-level set: reads nothing here (the package reads "_rels/.rels").
  explicit OoxmlRelationships(OoxmlPackage* package);
  // The set of a part: reads the part's relationships part when the archive has one.
  explicit OoxmlRelationships(OoxmlPart* sourcePart);
  ~OoxmlRelationships() override;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override { return parse(frame); }
  int32_t parse(XmlCallbackFrame* frame);

  OoxmlRelationship* add(const OoxmlUri& target, bool external, const KrString& type,
                         const KrString& id);
  OoxmlRelationship* getFirstByType(const KrString& type);
  OoxmlRelationship* getById(const KrString& id);
  OoxmlRelationshipList* getAllByType(const KrString& type);
  OoxmlRelationshipList* getAll();
  int32_t count() const { return static_cast<int32_t>(m_entries.size()); }
  OoxmlRelationship* at(int32_t index);

  // A relative internal target resolved against a source folder ("" at the root).
  static KrString resolve(const KrString& base, const KrString& target);

 private:
  void init(OoxmlPackage* package, OoxmlPart* sourcePart);

  struct Entry {
    OoxmlRelationship* relationship;  // owned
    KrString id;
  };
  std::vector<Entry> m_entries;
  OoxmlPart* m_relationshipsPart = nullptr;  // borrowed
  OoxmlPart* m_sourcePart = nullptr;         // borrowed
  OoxmlPartName* m_partName = nullptr;       // owned
  OoxmlPackage* m_package = nullptr;         // borrowed
  // The next "rIdN" to try for a relationship without an id: the search
  // goes on from the last one chosen instead of from 1 (relationships
  // without ids once took cubic time).
  int32_t m_nextNumber = 1;
};
