// The relationship-type lookups the importers use: each follows a fixed
// chain of relationship types from the package relationships (or from a
// named part), turns the last target into a part and reads it with the
// caller's binding, or answers a path, a text or a list.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/context/KrHeap.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Both prefixes end in a slash, so a local name is appended as it stands: "styles" gives
// ".../relationships/styles".
const char* const kNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Strict packages (ISO/IEC 29500 strict) name the same relationships under
// their own namespace.
const char* const kStrictNamespace = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
// A whole type, not a local name. It is shared by all packages in the process, and readPenDrawing
// looks at its value at the moment of the call.
std::string g_penDrawingType = "http://schemas.taveloexternel.local/relationships/penDrawing";
// Null until setChartWorkbookOpener is called; while it is null, loadChartWorkbook ends in false.
OoxmlChartWorkbookOpener g_chartWorkbookOpener = nullptr;

// The identifier must not be null, so callers test it first. A relationship whose own identifier
// gives no text matches just the empty string.
bool IdEquals(OoxmlRelationship* relationship, const char* id) {
  const char* text = relationship->id().latin1();
  return text != nullptr ? std::strcmp(text, id) == 0 : *id == '\0';
}

// The first relationship of the set with that type name, in either form.
OoxmlRelationship* FirstOfType(OoxmlRelationships* rels, const char* localName) {
  // A null set is allowed and answers null, the same as a set without that type.
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    if (OoxmlPackage::isRelationshipType(rels->at(i)->getType(), localName)) return rels->at(i);
  }
  return nullptr;
}

// Every relationship of the set with that type name, in either form.
OoxmlRelationshipList* AllOfType(OoxmlRelationships* rels, const char* localName) {
  // The caller owns the list but not the relationships in it, which still belong to the set. A
  // null set gives an empty list rather than null, so the loops over the result need no check.
  OoxmlRelationshipList* list = new OoxmlRelationshipList();
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    if (OoxmlPackage::isRelationshipType(r->getType(), localName)) list->push_back(r);
  }
  return list;
}

}  // namespace

// Builds the transitional form; the strict form is put together separately in isRelationshipType.
KrString OoxmlPackage::relationshipType(const char* localName) {
  KrString type(kNamespace);
  type += KrString(localName);
  return type;
}

// Compares the whole type against the transitional form, then the strict one. A type that merely
// ends in the local name under some other namespace does not match.
bool OoxmlPackage::isRelationshipType(const KrString& type, const char* localName) {
  if (type == relationshipType(localName)) return true;
  KrString strict(kStrictNamespace);
  strict += KrString(localName);
  return type == strict;
}

// A null type is stored as the empty string, since a std::string cannot be assigned from a null
// pointer.
void OoxmlPackage::setPenDrawingType(const char* type) { g_penDrawingType = type != nullptr ? type : ""; }
// The pointer reaches into the shared string, so it is good until the next setPenDrawingType.
const char* OoxmlPackage::penDrawingType() { return g_penDrawingType.c_str(); }

// ---- the walk -----------------------------------------------------------------------

OoxmlPart* OoxmlPackage::partFor(OoxmlPartName* name) {
  // The name changes hands here. The test below compares pointers, not text: a part that holds
  // this very object keeps it, and otherwise it is deleted. Callers must not use the name after
  // this call.
  OoxmlPart* part = getOrCreatePart(name);
  // An existing part keeps its own name: ours goes.
  if (part == nullptr || part->name() != name) delete name;
  return part;
}

// The name is taken as UTF-8 (code page 65001) and normalized, so that lookups by name and lookups
// by relationship target meet in the same part.
OoxmlPart* OoxmlPackage::partNamed(const char* name) {
  if (name == nullptr || m_parts == nullptr) return nullptr;
  return partFor(OoxmlUri::normalize(KrString::fromCodePage(65001, name)));
}

// A null relationship answers null. That is what lets select, step and read be nested without a
// check at each level.
OoxmlPart* OoxmlPackage::partOf(OoxmlRelationship* relationship) {
  if (relationship == nullptr || m_parts == nullptr) return nullptr;
  return partFor(OoxmlUri::normalize(relationship->target().cleanPath(true)));
}

// The starting point of most lookups here: the target of the package's first "officeDocument"
// relationship, or null if there is none.
OoxmlPart* OoxmlPackage::mainPart() {
  if (m_relationships == nullptr) return nullptr;
  OoxmlRelationship* main = FirstOfType(m_relationships, "officeDocument");
  return main != nullptr ? getTargetPart(main) : nullptr;
}

// The first relationship of the type, or the one with the identifier.
OoxmlRelationship* OoxmlPackage::select(OoxmlPart* part, const char* localType, const char* id) {
  // A null identifier means "the first of that type". Callers that need one particular
  // relationship must therefore refuse a null identifier themselves, or they would silently get
  // the first one.
  if (part == nullptr) return nullptr;
  OoxmlRelationships* rels = part->getRelationships();
  if (rels == nullptr) return nullptr;
  for (int32_t i = 0; i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    // Type and identifier must both fit, so an identifier that belongs to a relationship of
    // another type is not found.
    if (isRelationshipType(r->getType(), localType) && (id == nullptr || IdEquals(r, id))) return r;
  }
  return nullptr;
}

// One link of a chain. A null part or a missing relationship gives null, which passes through any
// further steps until read turns it into false.
OoxmlPart* OoxmlPackage::step(OoxmlPart* part, const char* localType, const char* id) {
  return partOf(select(part, localType, id));
}

// Reads by name: the part is turned back into its name text and handed to readPart. A null part is
// how a broken chain arrives here, and the false it gives is the same as for a failed read.
bool OoxmlPackage::read(OoxmlPart* part, const XmlHandlerBinding& binding, bool keep) {
  if (part == nullptr) return false;
  // Held in a local so that the text is still there while readPart uses the pointer taken from it.
  const KrString text = part->name()->text();
  const char* name = text.latin1();
  return name != nullptr && readPart(name, binding, keep);
}

// The output is written in both cases, so a path from an earlier call cannot survive a lookup that
// found nothing.
void OoxmlPackage::cleanTarget(OoxmlRelationship* relationship, KrString* out) {
  *out = relationship != nullptr ? relationship->target().cleanPath(true) : KrString();
}

// ---- document properties ------------------------------------------------------------

bool OoxmlPackage::readCoreProperties(const XmlHandlerBinding& binding) {
  // The core properties relationship lives in the package namespace (the
  // transitional and the strict writings).
  static const char* const kTypes[] = {
      "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
      "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties",
  };
  // These types do not start with the two prefixes above, so FirstOfType cannot find them and the
  // full strings are compared instead. The first relationship that fits decides the result; if its
  // read fails, no later one is tried.
  for (int32_t i = 0; m_relationships != nullptr && i < m_relationships->count(); ++i) {
    OoxmlRelationship* r = m_relationships->at(i);
    const KrString type = r->getType();
    for (const char* t : kTypes) {
      if (type == KrString(t)) return read(partOf(r), binding);
    }
  }
  return false;
}

bool OoxmlPackage::readExtendedProperties(const XmlHandlerBinding& binding) {
  return m_relationships != nullptr &&
         read(partOf(FirstOfType(m_relationships, "extended-properties")), binding);
}

// ---- word processing ------------------------------------------------------------------

bool OoxmlPackage::readMainDocument(const XmlHandlerBinding& binding, bool checkOnly) {
  // The check looks at the package relationships alone; no part is read and the binding is not
  // used.
  if (checkOnly) return hasMainDocument();
  return read(mainPart(), binding);
}

// Same walk as readMainDocument, but the caller's keep flag goes through to readPart.
bool OoxmlPackage::readMainDocumentIncremental(const XmlHandlerBinding& binding, bool keep) {
  return read(mainPart(), binding, keep);
}

// This and the seven lookups below go one step from the main part and take the first relationship
// of the type, as they pass no identifier. False means either that the part is absent or that
// reading it failed.
bool OoxmlPackage::readFontTable(const XmlHandlerBinding& b) { return read(step(mainPart(), "fontTable", nullptr), b); }
bool OoxmlPackage::readStyles(const XmlHandlerBinding& b) { return read(step(mainPart(), "styles", nullptr), b); }
bool OoxmlPackage::readNumbering(const XmlHandlerBinding& b) { return read(step(mainPart(), "numbering", nullptr), b); }
bool OoxmlPackage::readFootnotes(const XmlHandlerBinding& b) { return read(step(mainPart(), "footnotes", nullptr), b); }
bool OoxmlPackage::readEndnotes(const XmlHandlerBinding& b) { return read(step(mainPart(), "endnotes", nullptr), b); }
bool OoxmlPackage::readTheme(const XmlHandlerBinding& b) { return read(step(mainPart(), "theme", nullptr), b); }
bool OoxmlPackage::readSettings(const XmlHandlerBinding& b) { return read(step(mainPart(), "settings", nullptr), b); }
bool OoxmlPackage::readComments(const XmlHandlerBinding& b) { return read(step(mainPart(), "comments", nullptr), b); }
// A document can have several headers, so the identifier is required; a null one passed on to
// select would pick the first header.
bool OoxmlPackage::readHeader(const XmlHandlerBinding& b, const char* id) {
  return id != nullptr && read(step(mainPart(), "header", id), b);
}
bool OoxmlPackage::readFooter(const XmlHandlerBinding& b, const char* id) {
  return id != nullptr && read(step(mainPart(), "footer", id), b);
}

// Null means there is no main part or it has no relationships; an empty list means it has
// relationships but no hyperlinks. The caller deletes the list.
OoxmlRelationshipList* OoxmlPackage::getMainHyperlinks() {
  OoxmlPart* main = mainPart();
  if (main == nullptr || main->getRelationships() == nullptr) return nullptr;
  return AllOfType(main->getRelationships(), "hyperlink");
}

// The same for a part one step from the main part: "header" with "rId7" lists the links of that
// header. A null identifier takes the first part of the type.
OoxmlRelationshipList* OoxmlPackage::getHyperlinksOfMainPart(const char* localType,
                                                             const char* id) {
  OoxmlPart* part = step(mainPart(), localType, id);
  if (part == nullptr || part->getRelationships() == nullptr) return nullptr;
  return AllOfType(part->getRelationships(), "hyperlink");
}

// The name is that of a relationships part itself, such as "word/_rels/document.xml.rels", which
// is parsed here into a new set.
OoxmlRelationshipList* OoxmlPackage::getHyperlinksOfRelationshipsPart(const char* name) {
  OoxmlPart* part = partNamed(name);
  if (part == nullptr) return nullptr;
  // A set without a source part: its targets stay as written.
  OoxmlRelationships* set = new OoxmlRelationships(this);
  // The set is handed to the part before the read and is not deleted here, on the failed read
  // either. The returned list points into it, so it has to outlive this method.
  part->adoptRelationships(set);
  XmlHandlerBinding binding = {set, 0, 0};
  if (!readPart(name, binding, false)) return nullptr;
  return AllOfType(set, "hyperlink");
}

// The null test matters: select would answer a null identifier with the first image, where an
// empty path is wanted.
void OoxmlPackage::getMainImagePath(KrString* out, const char* id) {
  cleanTarget(id != nullptr ? select(mainPart(), "image", id) : nullptr, out);
}

// The two identifiers differ on null: a null partId takes the first part of the type, a null id
// gives an empty path.
void OoxmlPackage::getImagePathOfMainPart(KrString* out, const char* localType, const char* partId,
                                          const char* id) {
  OoxmlPart* part = localType != nullptr ? step(mainPart(), localType, partId) : nullptr;
  cleanTarget(part != nullptr && id != nullptr ? select(part, "image", id) : nullptr, out);
}

void OoxmlPackage::getMainTargetPath(KrString* out, const char* id) {
  *out = KrString();
  // Goes by identifier alone, whatever the relationship's type, which is why it loops here instead
  // of calling select.
  OoxmlPart* part = mainPart();
  OoxmlRelationships* rels = part != nullptr ? part->getRelationships() : nullptr;
  for (int32_t i = 0; rels != nullptr && id != nullptr && i < rels->count(); ++i) {
    if (IdEquals(rels->at(i), id)) {
      cleanTarget(rels->at(i), out);
      return;
    }
  }
}

void OoxmlPackage::getMainPartPath(KrString* out) {
  *out = KrString();
  OoxmlRelationship* main = m_relationships != nullptr ? FirstOfType(m_relationships, "officeDocument") : nullptr;
  if (main != nullptr) cleanTarget(main, out);
}

// An empty path stands for "no such image" and gives null without calling extractPart.
uint8_t* OoxmlPackage::extractMainImage(const char* id, OoxmlImageInfo* info) {
  KrString path;
  getMainImagePath(&path, id);
  const char* text = path.latin1();
  return text != nullptr && *text != '\0' ? extractPart(text, info, false) : nullptr;
}

void OoxmlPackage::getMediaTarget(KrString* out, const char* partName, const char* id, bool audio) {
  *out = KrString();
  OoxmlRelationship* r = id != nullptr ? select(partNamed(partName), audio ? "audio" : "video", id) : nullptr;
  if (r == nullptr) return;
  // Takes the target as written, not the cleaned path. Video targets are returned in that form;
  // audio targets go on to be unescaped.
  KrString text = r->target().text();
  if (!audio) {
    *out = text;
    return;
  }
  const int32_t scheme = text.find("file:///");
  if (scheme >= 0) text.remove(0, scheme + 8);
  // Percent escapes become their characters.
  KrString decoded;
  for (int32_t i = 0; i < text.length(); ++i) {
    const uint16_t c = text.at(i).ucs;
    // Both digits must be within the text, so a "%" among the last two characters is copied
    // unchanged. After an escape the index moves on by three in all: two here and one in the loop.
    if (c == '%' && i + 2 < text.length()) {
      char hex[3] = {static_cast<char>(text.at(i + 1).ucs), static_cast<char>(text.at(i + 2).ucs), 0};
      decoded += KrChar(static_cast<uint16_t>(std::strtoul(hex, nullptr, 16)));
      i += 2;
    } else {
      decoded += KrChar(c);
    }
  }
  *out = decoded;
}

// ---- presentations -------------------------------------------------------------------

bool OoxmlPackage::readTableStyles(const XmlHandlerBinding& b) {
  return read(step(mainPart(), "tableStyles", nullptr), b);
}
bool OoxmlPackage::readPresentationProperties(const XmlHandlerBinding& b) {
  return read(step(mainPart(), "presProps", nullptr), b);
}
// Presentations hold many masters and slides, so these two need the identifier that the main
// part's relationships use.
bool OoxmlPackage::readSlideMaster(const XmlHandlerBinding& b, const char* id) {
  return id != nullptr && read(step(mainPart(), "slideMaster", id), b);
}
bool OoxmlPackage::readSlide(const XmlHandlerBinding& b, const char* id) {
  return id != nullptr && read(step(mainPart(), "slide", id), b);
}
// Two steps: the slide by its identifier, then the first notes relationship in the slide's own
// set.
bool OoxmlPackage::readNotesSlide(const XmlHandlerBinding& b, const char* slideId) {
  if (slideId == nullptr) return false;
  return read(step(step(mainPart(), "slide", slideId), "notesSlide", nullptr), b);
}

bool OoxmlPackage::readSlideLayout(const XmlHandlerBinding& b, const char* slideId, char* out,
                                   size_t capacity) {
  if (slideId == nullptr) return false;
  OoxmlRelationship* layout = select(step(mainPart(), "slide", slideId), "slideLayout", nullptr);
  if (layout == nullptr) return false;
  // The path is handed out before the layout is read, so the caller has it even when the read then
  // fails.
  const KrString path = layout->target().cleanPath(true);
  const char* text = path.latin1();
  if (out != nullptr && text != nullptr) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n < capacity ? n : capacity);
  }
  return read(partOf(layout), b);
}

// Walks from slide to layout to master, then looks for that master among the main part's
// relationships and answers the identifier used there.
const char* OoxmlPackage::getMasterIdOfSlide(const char* slideId) {
  if (slideId == nullptr) return nullptr;
  OoxmlPart* main = mainPart();
  OoxmlPart* layout = step(step(main, "slide", slideId), "slideLayout", nullptr);
  OoxmlRelationship* master = select(layout, "slideMaster", nullptr);
  if (main == nullptr || master == nullptr) return nullptr;
  // Identifiers are local to one relationship set, so the layout's identifier for its master says
  // nothing in the main part. The cleaned target path is what the two sets have in common, and the
  // match is made on it.
  const KrString wanted = master->target().cleanPath(true);
  std::unique_ptr<OoxmlRelationshipList> masters(
      AllOfType(main->getRelationships(), "slideMaster"));
  for (OoxmlRelationship* r : *masters) {
    if (r->target().cleanPath(true) == wanted) return r->id().latin1();
  }
  return nullptr;
}

// The identifier is the main part's own for the master, the kind getMasterIdOfSlide returns. The
// theme is then the first one in the master's set.
bool OoxmlPackage::readDrawingTheme(const XmlHandlerBinding& b, const char* masterId) {
  if (masterId == nullptr) return false;
  return read(step(step(mainPart(), "slideMaster", masterId), "theme", nullptr), b);
}

// Tells that the relationship exists; whether its target can be read is not tested.
bool OoxmlPackage::hasMainDocument() {
  return m_relationships != nullptr &&
         FirstOfType(m_relationships, "officeDocument") != nullptr;
}

// Decided by the target path alone, without opening the part. 0 means there is no main document
// relationship; -1 means there is one, but its path is none of the three below.
int32_t OoxmlPackage::getDocumentKind() {
  if (m_relationships == nullptr) return 0;
  OoxmlRelationship* main = FirstOfType(m_relationships, "officeDocument");
  if (main == nullptr) return 0;
  const KrString path = main->target().cleanPath(true);
  if (path == "ppt/presentation.xml") return 20;
  if (path == "word/document.xml") return 15;
  if (path == "xl/workbook.xml") return 19;
  return -1;
}

// ---- spreadsheets ---------------------------------------------------------------------

bool OoxmlPackage::readWorkbookAndTheme(const XmlHandlerBinding& b) {
  // The workbook comes first, and if it fails the theme is not tried. True needs both reads, so a
  // workbook without a theme gives false although the binding has already received the workbook.
  OoxmlPart* main = mainPart();
  if (!read(main, b)) return false;
  return read(step(main, "theme", nullptr), b);
}

bool OoxmlPackage::readStylesAndSharedStrings(const XmlHandlerBinding& b) {
  OoxmlPart* main = mainPart();
  // An absent part is not a failure: styles alone or shared strings alone can give true, and false
  // is left when neither exists. Styles that exist but fail to read end the method before the
  // strings.
  bool result = false;
  OoxmlPart* styles = step(main, "styles", nullptr);
  if (styles != nullptr) {
    result = read(styles, b);
    if (!result) return false;
  }
  OoxmlPart* strings = step(main, "sharedStrings", nullptr);
  if (strings != nullptr) result = read(strings, b);
  return result;
}

bool OoxmlPackage::readExternalLink(const XmlHandlerBinding& b, const char* id) {
  OoxmlPart* main = mainPart();
  if (main == nullptr || id == nullptr) return false;
  std::unique_ptr<OoxmlRelationshipList> links(
      AllOfType(main->getRelationships(), "externalLink"));
  bool result = false;
  for (OoxmlRelationship* r : *links) {
    // No break after a match: should the identifier occur twice, both links are read and the last
    // result counts.
    if (IdEquals(r, id)) result = read(partOf(r), b);
  }
  return result;
}

// Goes from the workbook to the link part, then to that part's own relationships. The output is
// not cleared first, so after false it still holds what the caller put there.
bool OoxmlPackage::getExternalLinkPath(const char* id, KrString* out) {
  OoxmlPart* link = id != nullptr ? step(mainPart(), "externalLink", id) : nullptr;
  if (link == nullptr || out == nullptr) return false;
  std::unique_ptr<OoxmlRelationshipList> paths(
      AllOfType(link->getRelationships(), "externalLinkPath"));
  bool found = false;
  for (OoxmlRelationship* r : *paths) {
    const KrString path = r->target().cleanPath(true);
    // Keeps what follows the last slash: "data/Book2.xlsx" gives "Book2.xlsx", and a path without
    // a slash is kept whole. With several paths the last one stays.
    const int32_t slash = path.findRev('/');
    *out = slash < 0 ? path : path.mid(slash + 1);
    found = true;
  }
  return found;
}

bool OoxmlPackage::readPivotCacheDefinition(const XmlHandlerBinding& b, const char* id) {
  OoxmlPart* main = mainPart();
  if (main == nullptr || id == nullptr) return false;
  std::unique_ptr<OoxmlRelationshipList> caches(
      AllOfType(main->getRelationships(), "pivotCacheDefinition"));
  bool result = false;
  for (OoxmlRelationship* r : *caches) {
    if (!IdEquals(r, id)) continue;
    result = read(partOf(r), b);
    // Stops at the first failed read, so a later match cannot turn the result back to true, as it
    // can in readExternalLink.
    if (!result) break;
  }
  return result;
}

bool OoxmlPackage::readPivotCacheRecords(const XmlHandlerBinding& b, const char* id) {
  OoxmlPart* main = mainPart();
  if (main == nullptr || id == nullptr) return false;
  // The records hang off the cache definition, not the workbook, so the definition has to be found
  // first; it is not read here.
  OoxmlPart* definition = step(main, "pivotCacheDefinition", id);
  return read(step(definition, "pivotCacheRecords", nullptr), b);
}

// Tries the identifier as a worksheet, then as a chartsheet. The flag is set to true for a
// chartsheet but never to false, so the caller must initialise it.
bool OoxmlPackage::readSheet(const XmlHandlerBinding& b, const char* sheetId, bool* chartsheet) {
  OoxmlPart* main = mainPart();
  if (main == nullptr || sheetId == nullptr) return false;
  if (select(main, "worksheet", sheetId) != nullptr) return readSheetParts(b, main, "worksheet", sheetId);
  if (select(main, "chartsheet", sheetId) == nullptr) return false;
  if (chartsheet != nullptr) *chartsheet = true;
  return readSheetParts(b, main, "chartsheet", sheetId);
}

bool OoxmlPackage::readSheetParts(const XmlHandlerBinding& b, OoxmlPart* main,
                                  const char* sheetType, const char* sheetId) {
  OoxmlPart* sheet = step(main, sheetType, sheetId);
  // The sheet itself must be read before its related parts; if that fails, none of them is tried.
  if (sheet == nullptr || !read(sheet, b)) return false;
  for (const char* type : {"drawing", "comments", "pivotTable"}) {
    std::unique_ptr<OoxmlRelationshipList> list(
        AllOfType(sheet->getRelationships(), type));
    // These results are dropped on purpose of the return value: true says that the sheet was read,
    // not that its drawings, comments and pivot tables were. All of them go to the same binding,
    // in the order of the types above.
    for (OoxmlRelationship* r : *list) read(partOf(r), b);
  }
  return true;
}

// Every chart of that identifier in the drawings of a sheet (or the chart's
// theme override): the last read's result.
bool OoxmlPackage::readChartsOfSheet(const XmlHandlerBinding& b, const char* sheetId,
                                     const char* chartId, bool chartsheet, bool themeOverride) {
  if (sheetId == nullptr || chartId == nullptr) return false;
  OoxmlPart* sheet = step(mainPart(), chartsheet ? "chartsheet" : "worksheet", sheetId);
  if (sheet == nullptr) return false;
  std::unique_ptr<OoxmlRelationshipList> drawings(
      AllOfType(sheet->getRelationships(), "drawing"));
  bool result = false;
  for (OoxmlRelationship* drawing : *drawings) {
    // Chart identifiers are local to each drawing, so two drawings of one sheet may both have an
    // "rId1", and then both charts are read.
    OoxmlPart* chart = step(partOf(drawing), "chart", chartId);
    OoxmlPart* target = themeOverride ? step(chart, "themeOverride", nullptr) : chart;
    // A drawing without that chart, or a chart without an override, leaves the result of an
    // earlier drawing as it was.
    if (target != nullptr) result = read(target, b);
  }
  return result;
}

bool OoxmlPackage::readChartOfSheet(const XmlHandlerBinding& b, const char* sheetId,
                                    const char* chartId, bool chartsheet) {
  return readChartsOfSheet(b, sheetId, chartId, chartsheet, false);
}

bool OoxmlPackage::readChartThemeOverrideOfSheet(const XmlHandlerBinding& b, const char* sheetId,
                                                 const char* chartId, bool chartsheet) {
  return readChartsOfSheet(b, sheetId, chartId, chartsheet, true);
}

// Finds a relationship by identifier whatever its type, starting from a named part rather than the
// main part.
OoxmlRelationship* OoxmlPackage::byId(const char* partName, const char* id) {
  OoxmlPart* part = partNamed(partName);
  if (part == nullptr || id == nullptr) return nullptr;
  OoxmlRelationships* rels = part->getRelationships();
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    if (IdEquals(rels->at(i), id)) return rels->at(i);
  }
  return nullptr;
}

void OoxmlPackage::getTargetPathById(KrString* out, const char* partName, const char* id) {
  cleanTarget(byId(partName, id), out);
}

// Gives the target as written, where getTargetPathById gives the cleaned path. An unknown part or
// identifier gives empty text.
void OoxmlPackage::getTargetTextById(KrString* out, const char* partName, const char* id) {
  OoxmlRelationship* r = byId(partName, id);
  *out = r != nullptr ? r->target().text() : KrString();
}

// ---- pictures, drawings and charts ----------------------------------------------------------

uint8_t* OoxmlPackage::extractImageById(const char* partName, const char* id, OoxmlImageInfo* info,
                                        bool toFile) {
  // Image lookup and extraction are joined by the path: empty means that nothing was found, and
  // the result is null.
  KrString path;
  getImagePathById(&path, partName, id);
  const char* text = path.latin1();
  return text != nullptr && *text != '\0' ? extractPart(text, info, toFile) : nullptr;
}

void OoxmlPackage::getImagePathById(KrString* out, const char* partName, const char* id) {
  *out = KrString();
  if (m_parts == nullptr || id == nullptr) return;
  cleanTarget(select(partNamed(partName), "image", id), out);
}

// Same lookup as extractImageById, but the caller gets a yes or no and the info, not the image
// bytes.
bool OoxmlPackage::probeImageById(const char* partName, const char* id, OoxmlImageInfo* info) {
  KrString path;
  getImagePathById(&path, partName, id);
  const char* text = path.latin1();
  return text != nullptr && *text != '\0' && probeImagePart(text, info);
}

void OoxmlPackage::getVmlDrawingPath(KrString* out, const char* partName) {
  cleanTarget(select(partNamed(partName), "vmlDrawing", nullptr), out);
}

void OoxmlPackage::getCommentsPath(KrString* out, const char* partName) {
  cleanTarget(select(partNamed(partName), "comments", nullptr), out);
}

// The general form of the lookups by part name: the caller chooses the type. Both type and
// identifier are required, as a null identifier would select the first of the type.
bool OoxmlPackage::readRelatedPartById(const XmlHandlerBinding& b, const char* partName,
                                       const char* type, const char* id) {
  if (type == nullptr || id == nullptr) return false;
  return read(step(partNamed(partName), type, id), b);
}

bool OoxmlPackage::readChartById(const XmlHandlerBinding& b, const char* partName, const char* id) {
  return id != nullptr && read(step(partNamed(partName), "chart", id), b);
}

bool OoxmlPackage::readChartThemeOverride(const XmlHandlerBinding& b, const char* partName,
                                          const char* chartId) {
  if (chartId == nullptr) return false;
  // Two steps from the named part: the chart by identifier, then the first override in the chart's
  // own set.
  return read(step(step(partNamed(partName), "chart", chartId), "themeOverride", nullptr), b);
}

void OoxmlPackage::getEmbeddedPackageName(KrString* out, const char* partName, const char* id) {
  *out = KrString();
  OoxmlRelationship* r = id != nullptr ? select(partNamed(partName), "package", id) : nullptr;
  if (r == nullptr) return;
  // No part is made from this name, so nothing else takes it over and it is freed here, unlike the
  // names given to partFor.
  std::unique_ptr<OoxmlPartName> name(OoxmlUri::normalize(r->target().cleanPath(true)));
  *out = name->text();
}

// Answers 1 or 0. The chart's relationships are judged by where they point, not by type, and
// external ones are skipped. The output may be null if just the answer is wanted.
int32_t OoxmlPackage::chartHasEmbeddedWorkbook(const char* partName, const char* id, KrString* out) {
  if (out != nullptr) *out = KrString();
  OoxmlPart* chart = id != nullptr ? step(partNamed(partName), "chart", id) : nullptr;
  OoxmlRelationships* rels = chart != nullptr ? chart->getRelationships() : nullptr;
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    if (r == nullptr || r->isExternal()) continue;
    std::unique_ptr<OoxmlPartName> name(OoxmlUri::normalize(r->target().cleanPath(true)));
    const KrString text = name != nullptr ? name->text() : KrString();
    const char* target = text.latin1();
    if (target == nullptr) continue;
    // The slash is dropped so that "/word/embeddings/a.xlsx" and "word/embeddings/a.xlsx" compare
    // alike; the output has no leading slash either. The lengths 16 and 15 below are those of the
    // two folder prefixes.
    if (*target == '/') ++target;
    if (std::strncmp(target, "word/embeddings/", 16) != 0 && std::strncmp(target, "ppt/embeddings/", 15) != 0)
      continue;
    if (out != nullptr) *out = KrString(target);
    return 1;
  }
  return 0;
}

bool OoxmlPackage::readPartByName(const XmlHandlerBinding& b, const char* name) {
  return readPart(name, b, false);
}

bool OoxmlPackage::readPenDrawing(const XmlHandlerBinding& b) {
  if (m_relationships == nullptr) return false;
  // The configured type is compared as a whole, so the two namespace prefixes play no part here.
  OoxmlRelationship* pen = m_relationships->getFirstByType(KrString(penDrawingType()));
  return pen != nullptr && read(partOf(pen), b);
}

void OoxmlPackage::setChartWorkbookOpener(OoxmlChartWorkbookOpener opener) { g_chartWorkbookOpener = opener; }

// Does not follow the chart's relationships as objects: it works out the name of the chart's
// relationships part from the chart number, searches its raw text for the embedded workbook and
// passes the workbook's bytes to the opener.
bool OoxmlPackage::loadChartWorkbook(const char* partName, const char* chartId) {
  if (partName == nullptr || chartId == nullptr) return false;
  OoxmlRelationship* chart = select(partNamed(partName), "chart", chartId);
  if (chart == nullptr) return false;
  // Dropped after partNamed has had the name as given, because the folder test below expects no
  // leading slash.
  if (*partName == '/') ++partName;
  const char* tree = std::strncmp(partName, "word/", 5) == 0 ? "word" : "ppt";
  // The chart's number: the digits just before ".xml" in its target.
  KrString target;
  cleanTarget(chart, &target);
  const char* path = target.latin1();
  int32_t number = 0;
  const char* dot = nullptr;
  // Moves on to the last ".xml", so that an earlier one within the path is not mistaken for the
  // extension.
  for (const char* at = path != nullptr ? std::strstr(path, ".xml") : nullptr; at != nullptr;
       at = std::strstr(at + 1, ".xml"))
    dot = at;
  if (dot != nullptr) {
    const char* digit = dot;
    int32_t scale = 1;
    // Reads the digits from right to left: for "chart12.xml" it adds 2 * 1, then 1 * 10. At most
    // nine digits are taken, so neither the number nor the scale can overflow 32 bits. Without
    // digits the number stays 0.
    for (int32_t n = 0; digit > path && digit[-1] >= '0' && digit[-1] <= '9' && n < 9; ++n, scale *= 10)
      number += (*--digit - '0') * scale;
  }
  // Large enough: with "word" and nine digits the name has 41 characters.
  char relsName[64];
  std::snprintf(relsName, sizeof relsName, "%s/charts/_rels/chart%d.xml.rels", tree, number);
  // The workbook is the relationships entry's "../embeddings/..." target,
  // taken from its "/" on.
  std::string name;
  uint32_t size = 0;
  if (uint8_t* rels = loadPart(relsName, &size)) {
    const char* text = reinterpret_cast<const char*>(rels);
    if (const char* found = std::strstr(text, " Target=\"../embeddings")) {
      // 11 skips the space, Target=" and the two dots. From ../embeddings/Book1.xlsx there remains
      // "/embeddings/Book1.xlsx", and with the tree in front it becomes
      // "word/embeddings/Book1.xlsx".
      const char* from = found + 11;
      const char* end = std::strchr(from, '"');
      if (end != nullptr) name = std::string(tree) + std::string(from, static_cast<size_t>(end - from));
    }
    // The name is a copy by now, so the text it was cut from can go.
    KrFree(rels);
  }
  // Ends here if no target was found or if it is a plain ".xml" part. The size test comes first
  // because a shorter name would make the start position wrap around.
  if (name.empty() || (name.size() >= 4 && name.compare(name.size() - 4, 4, ".xml") == 0)) return false;
  uint8_t* workbook = loadPart(name.c_str(), &size);
  if (workbook == nullptr) return false;
  // The bytes are freed here if there is no opener. Otherwise they pass to the opener, and this
  // method neither frees nor touches them again.
  if (g_chartWorkbookOpener == nullptr) {
    KrFree(workbook);
    return false;
  }
  return g_chartWorkbookOpener(workbook, size);
}
