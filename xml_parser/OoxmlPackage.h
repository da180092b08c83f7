// OoxmlPackage: a ZIP-based Office Open XML package (DOCX, XLSX, PPTX, or a
// workbook embedded in another package) opened from a file or from memory.
// It lists the archive's entries, reads "[Content_Types].xml" and the package
// relationships, keeps the parts asked for, and parses any part by name
// through the XML reader; parts of 128,000,000 bytes or more are refused.
// Each package owns its shared names, so several packages may be open at once.
#pragma once

#include <cstdint>
#include <vector>

#include "common/text/KrString.h"
#include "storage/ZipArchive.h"
#include "xml_parser/OoxmlPart.h"
#include "xml_parser/OoxmlRelationships.h"
#include "xml_parser/OoxmlUri.h"
#include "xml_parser/XmlReader.h"

// What a picture probe reports of an entry.
struct OoxmlImageInfo {
  int32_t kind;  // the picture-kind code
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t bytesRead;
};

// The picture probe the image layer installs (it lies above this folder):
// true and the header fields when `bytes` start a known picture.
using OoxmlImageProbe = bool (*)(const uint8_t* bytes, uint32_t size, OoxmlImageInfo* info);

// Where a chart's embedded workbook goes to be shown (the sheet frame, which
// lies above this folder, installs it): it takes `bytes` (engine heap) over
// and answers whether the workbook opened.
using OoxmlChartWorkbookOpener = bool (*)(uint8_t* bytes, uint32_t size);

// An object of a higher layer that lives with the package (the picture data
// objects of its image parts): the package deletes it at close.
class OoxmlPackageAttachment {
 public:
  virtual ~OoxmlPackageAttachment() = default;
};

class OoxmlPackage;

// A part of a package as the source of an embedded object's or a medium's
// bytes: the package (borrowed), the part name and an extra word of the
// caller; external when the name is a "file:" or "http:" address. Sources
// of kind kListed belong to the package (findPartSource), those of kind
// kUnlisted to their caller (createPartSource).
class OoxmlPartSource {
 public:
  static constexpr int32_t kUnlisted = 4;
  static constexpr int32_t kListed = 6;

  OoxmlPartSource(OoxmlPackage* package, const KrString& name, int32_t extra, int32_t kind);
  virtual ~OoxmlPartSource() = default;
  OoxmlPartSource(const OoxmlPartSource&) = delete;
  OoxmlPartSource& operator=(const OoxmlPartSource&) = delete;

  // The part's bytes and a NUL (engine heap, the caller frees them), the
  // archive reopened when it was closed; null for an external name, a
  // missing part or a closed package.
  uint8_t* rawData(uint32_t* size) const;

  OoxmlPackage* m_pPackage;
  KrString m_strName;
  int32_t m_nExtra;
  int32_t m_nKind;
  bool m_bExternal;
  OoxmlPartSource* m_pNext = nullptr;  // the package's list
};

class OoxmlPackage {
 public:
  static constexpr uint32_t kMaxPartSize = 127999999;

  OoxmlPackage();
  ~OoxmlPackage();
  OoxmlPackage(const OoxmlPackage&) = delete;
  OoxmlPackage& operator=(const OoxmlPackage&) = delete;

  static void setImageProbe(OoxmlImageProbe probe);
  // Null removes the opener; loadChartWorkbook then answers false.
  static void setChartWorkbookOpener(OoxmlChartWorkbookOpener opener);

  // The attachment kept under `tag` (borrowed), or null; setAttachment hands
  // one over (a previous one under the tag is deleted).
  OoxmlPackageAttachment* attachment(int32_t tag) const;
  void setAttachment(int32_t tag, OoxmlPackageAttachment* attachment);

  bool open(const KrString& path);
  // The caller keeps `buffer` alive while the package is open.
  bool openFromMemory(const uint8_t* buffer, uint32_t size);
  // As openFromMemory over an engine-heap buffer the package takes over: it
  // is freed when the archive closes, at once when the open fails.
  bool openOwnedMemory(uint8_t* buffer, uint32_t size);
  void close();

  // Parses the entry named exactly `name` with the binding. With `keep` the
  // parse may stay suspended: the handler's context word then owns it.
  bool readPart(const char* name, const XmlHandlerBinding& binding, bool keep);
  bool parsePart(int32_t index, const XmlHandlerBinding& binding, bool keep);
  bool hasEntry(const char* name) const { return findEntry(name) >= 0; }
  int32_t findEntry(const char* name) const;
  // The entry's bytes and a NUL (engine heap, the caller frees them), or null.
  uint8_t* loadPart(const char* name, uint32_t* size);
  uint8_t* loadEntry(int32_t index, uint32_t* size);
  // In memory: the bytes when the picture probe knows them; to a file: the
  // written path (engine heap) in the temporary folder.
  uint8_t* extractPart(const char* name, OoxmlImageInfo* info, bool toFile);
  uint8_t* extractEntry(int32_t index, OoxmlImageInfo* info, bool toFile, const char* destination);
  bool probeImagePart(const char* name, OoxmlImageInfo* info);
  bool probeImageEntry(int32_t index, OoxmlImageInfo* info);
  // Writes the entry into the temporary folder; the path, or null. `done` is set in any case.
  KrString* extractToTempFolder(const char* name, const char* target, int32_t* done);
  bool reopenArchive();
  void closeArchive();
  // The listed source of the part `name` (created and listed on first use;
  // the package deletes it at close), or null without memory.
  OoxmlPartSource* findPartSource(const KrString& name);
  // A new unlisted source (the caller deletes it), or null without memory.
  OoxmlPartSource* createPartSource(const KrString& name, int32_t extra);
  // Why the last read was refused ("Current Parseing File is Over 128M"),
  // or null.
  const char* lastRefusal() const { return m_pRefusal; }

  // Parts (created on first lookup) and content types.
  OoxmlPart* getOrCreatePart(OoxmlPartName* name);
  OoxmlPart* getTargetPart(OoxmlRelationship* relationship);
  OoxmlRelationships* relationships() const { return m_relationships; }
  OoxmlContentTypes* contentTypes() const { return m_contentTypes; }
  OoxmlPartName* rootName() const { return m_rootName; }

  // ---- relationship-type lookups (OoxmlPackageLookups.cpp) ----
  // The relationship type of a local name of the transitional namespace.
  static KrString relationshipType(const char* localName);
  // Whether `type` is that local name of the transitional or the strict namespace.
  static bool isRelationshipType(const KrString& type, const char* localName);
  // The package-level type marking the pen-drawing part (a setting).
  static void setPenDrawingType(const char* type);
  static const char* penDrawingType();

  // Document properties: the package-level core and extended properties.
  bool readCoreProperties(const XmlHandlerBinding& binding);
  bool readExtendedProperties(const XmlHandlerBinding& binding);
  // Word processing.
  bool readMainDocument(const XmlHandlerBinding& binding, bool checkOnly);
  bool readMainDocumentIncremental(const XmlHandlerBinding& binding, bool keep);
  bool readFontTable(const XmlHandlerBinding& binding);
  bool readStyles(const XmlHandlerBinding& binding);
  bool readNumbering(const XmlHandlerBinding& binding);
  bool readFootnotes(const XmlHandlerBinding& binding);
  bool readEndnotes(const XmlHandlerBinding& binding);
  bool readTheme(const XmlHandlerBinding& binding);
  bool readSettings(const XmlHandlerBinding& binding);
  bool readComments(const XmlHandlerBinding& binding);
  bool readHeader(const XmlHandlerBinding& binding, const char* id);
  bool readFooter(const XmlHandlerBinding& binding, const char* id);
  OoxmlRelationshipList* getMainHyperlinks();
  OoxmlRelationshipList* getHyperlinksOfRelationshipsPart(const char* name);
  // The hyperlink relationships of the main part's part of the type (and
  // id, when given): a header, footer or notes part. Null when there is no
  // such part; the caller deletes the list.
  OoxmlRelationshipList* getHyperlinksOfMainPart(const char* localType, const char* id);
  void getMainImagePath(KrString* out, const char* id);
  // The image target `id` of a part the main part names by type (and id,
  // when given): a header's, footer's or notes part's picture.
  void getImagePathOfMainPart(KrString* out, const char* localType, const char* partId,
                              const char* id);
  // The cleaned target of the main part's relationship `id`, of any type.
  void getMainTargetPath(KrString* out, const char* id);
  // The cleaned name of the main part (empty without one).
  void getMainPartPath(KrString* out);
  uint8_t* extractMainImage(const char* id, OoxmlImageInfo* info);
  void getMediaTarget(KrString* out, const char* partName, const char* id, bool audio);
  // Presentations.
  bool readTableStyles(const XmlHandlerBinding& binding);
  bool readPresentationProperties(const XmlHandlerBinding& binding);
  bool readSlideMaster(const XmlHandlerBinding& binding, const char* id);
  bool readSlide(const XmlHandlerBinding& binding, const char* id);
  bool readNotesSlide(const XmlHandlerBinding& binding, const char* slideId);
  // Copies the layout's cleaned path (no NUL, at most `capacity` bytes) into `out`.
  bool readSlideLayout(const XmlHandlerBinding& binding, const char* slideId, char* out,
                       size_t capacity);
  const char* getMasterIdOfSlide(const char* slideId);
  bool readDrawingTheme(const XmlHandlerBinding& binding, const char* masterId);
  bool hasMainDocument();
  // 20 presentation, 15 word processing, 19 workbook, -1 other, 0 none.
  int32_t getDocumentKind();
  // Spreadsheets.
  bool readWorkbookAndTheme(const XmlHandlerBinding& binding);
  bool readStylesAndSharedStrings(const XmlHandlerBinding& binding);
  bool readExternalLink(const XmlHandlerBinding& binding, const char* id);
  bool getExternalLinkPath(const char* id, KrString* out);
  bool readPivotCacheDefinition(const XmlHandlerBinding& binding, const char* id);
  // The records part of the pivot cache definition the workbook names by `id`.
  bool readPivotCacheRecords(const XmlHandlerBinding& binding, const char* id);
  bool readSheet(const XmlHandlerBinding& binding, const char* sheetId, bool* chartsheet);
  bool readSheetParts(const XmlHandlerBinding& binding, OoxmlPart* mainPart, const char* sheetType,
                      const char* sheetId);
  bool readChartOfSheet(const XmlHandlerBinding& binding, const char* sheetId, const char* chartId,
                        bool chartsheet);
  bool readChartThemeOverrideOfSheet(const XmlHandlerBinding& binding, const char* sheetId,
                                     const char* chartId, bool chartsheet);
  void getTargetPathById(KrString* out, const char* partName, const char* id);
  void getTargetTextById(KrString* out, const char* partName, const char* id);
  // Pictures, drawings and charts.
  uint8_t* extractImageById(const char* partName, const char* id, OoxmlImageInfo* info, bool toFile);
  void getImagePathById(KrString* out, const char* partName, const char* id);
  bool probeImageById(const char* partName, const char* id, OoxmlImageInfo* info);
  void getVmlDrawingPath(KrString* out, const char* partName);
  void getCommentsPath(KrString* out, const char* partName);
  bool readRelatedPartById(const XmlHandlerBinding& binding, const char* partName, const char* type,
                           const char* id);
  bool readChartById(const XmlHandlerBinding& binding, const char* partName, const char* id);
  bool readChartThemeOverride(const XmlHandlerBinding& binding, const char* partName,
                              const char* chartId);
  void getEmbeddedPackageName(KrString* out, const char* partName, const char* id);
  // The chart that the chart relationship `id` of part `partName` names:
  // 1 when its relationships name a target in the embeddings folder of the
  // "word" or "ppt" part tree (an embedded workbook), else 0; the target's
  // part name (no leading "/") in `out` when given.
  int32_t chartHasEmbeddedWorkbook(const char* partName, const char* id, KrString* out = nullptr);
  bool readPartByName(const XmlHandlerBinding& binding, const char* name);
  bool readPenDrawing(const XmlHandlerBinding& binding);
  // The embedded workbook of the chart `chartId` of a word or presentation
  // part ("word/document.xml", "ppt/slides/slide1.xml") handed to the
  // installed opener, for the sheet frame to show the chart's data. The
  // workbook is the "../embeddings/..." target of the chart's relationships
  // entry, found by the chart's number ("chart3.xml" has
  // "charts/_rels/chart3.xml.rels"). False when the chart, that entry, its
  // target or the opener is missing, the target is an XML part, or the
  // workbook does not open.
  bool loadChartWorkbook(const char* partName, const char* chartId);

  int32_t entryCount() const { return m_entryCount; }
  const ZipEntryInfo* entryInfo(int32_t index) const;
  const KrString& path() const { return m_path; }

 private:
  bool openZip(const uint8_t* buffer, uint32_t size);
  // The walk of the lookups.
  OoxmlPart* mainPart();
  OoxmlPart* partFor(OoxmlPartName* name);
  OoxmlPart* partNamed(const char* name);
  OoxmlPart* partOf(OoxmlRelationship* relationship);
  OoxmlRelationship* select(OoxmlPart* part, const char* localType, const char* id);
  OoxmlPart* step(OoxmlPart* part, const char* localType, const char* id);
  bool read(OoxmlPart* part, const XmlHandlerBinding& binding, bool keep = false);
  void cleanTarget(OoxmlRelationship* relationship, KrString* out);
  OoxmlRelationship* byId(const char* partName, const char* id);
  bool readChartsOfSheet(const XmlHandlerBinding& binding, const char* sheetId, const char* chartId,
                         bool chartsheet, bool themeOverride);
  bool readStructure();

  OoxmlPartList* m_parts = nullptr;
  OoxmlRelationships* m_relationships = nullptr;
  OoxmlContentTypes* m_contentTypes = nullptr;
  KrString m_path;
  ZipArchive* m_zip = nullptr;
  static constexpr int32_t kAttachmentSlots = 2;
  OoxmlPackageAttachment* m_attachments[kAttachmentSlots] = {};  // owned
  int32_t m_entryCount = 0;
  std::vector<ZipEntryInfo> m_entryInfos;
  const uint8_t* m_memoryBuffer = nullptr;  // borrowed, or m_ownedBuffer
  uint8_t* m_ownedBuffer = nullptr;         // engine heap, freed by closeArchive
  uint32_t m_memorySize = 0;
  OoxmlPartName* m_rootName = nullptr;  // "/", owned
  std::vector<OoxmlPart*> m_refusedParts;  // parts the prefix rule kept out of the list
  OoxmlPartSource* m_pPartSources = nullptr;  // owned list
  const char* m_pRefusal = nullptr;           // a static text
};
