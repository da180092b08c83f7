// PptImporter: the reader of a binary presentation (an OLE compound file
// with a "PowerPoint Document" stream). It follows the edit chain from the
// current-user atom through the user edits and their persist directories,
// reads the document container (slide size, the master, slide and notes
// lists, fonts, default text styles, the drawing group with its BLIP
// store) and gives each slide and master as a SlidePageRecord for the page
// builder.
//
// The document and pictures streams are read into memory at open; every
// later read is bounded by those buffers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ppt/binary/PptPictureStore.h"
#include "ppt/binary/PptRecord.h"
#include "ppt/binary/PptTextStyle.h"
#include "ppt/model/SlidePageRecord.h"
#include "ppt/model/SlidePictureSource.h"


class PptPropertyTable;
class PptDeferredPicture;
class PptRc4CryptoApiCipher;

class PptImporter : public SlidePictureSource {
 public:
  // Edits followed before the chain counts as looping.
  static constexpr int32_t kMaxEdits = 4096;
  // Groups nested deeper than this are skipped with their shapes.
  static constexpr int32_t kMaxGroupDepth = 64;

  PptImporter();
  ~PptImporter() override;
  PptImporter(const PptImporter&) = delete;
  PptImporter& operator=(const PptImporter&) = delete;

  // 1, or -4 (no "PowerPoint Document" stream), -2 (the document cannot be
  // read), -5 (encrypted, no password opens it), -22 (the password given
  // to the engine is wrong), -25 (an encryption other than RC4 CryptoAPI),
  // -1 (out of memory).
  int32_t open(const char* path);
  // The same over stream bytes already in memory (the pictures stream may
  // be empty).
  int32_t openStreams(std::vector<uint8_t> document, std::vector<uint8_t> currentUser,
                      std::vector<uint8_t> pictures);

  int32_t slideCount() const { return static_cast<int32_t>(m_slides.size()); }
  int32_t masterCount() const { return static_cast<int32_t>(m_masters.size()); }
  int32_t slideWidth() const { return m_nSlideW; }  // twips
  int32_t slideHeight() const { return m_nSlideH; }
  int32_t firstSlideNumber() const { return m_nFirstSlideNumber; }
  bool encrypted() const { return m_store->cipher != nullptr; }
  // An object the document keeps outside its slides: an embedded OLE
  // object (kind 1) or a media file (kind 2: a movie or sound; its path
  // as the file says, never opened by the reader).
  struct ExternalObject {
    int32_t kind = 0;
    uint32_t id = 0;
    uint16_t recordType = 0;  // of the object's container
    uint32_t type = 0;        // OLE: its type word; media: the record type
    uint32_t drawAspect = 0, subType = 0, persistIdRef = 0, extra = 0;
    int64_t persistOffset = -1;  // of the OLE object's storage, -1 none
    std::u16string path;
  };
  static constexpr size_t kMaxExternalObjects = 65536;
  // Connector rules read of one drawing at most (each shape looks through
  // them).
  static constexpr size_t kMaxConnectorRules = 4096;
  const std::vector<ExternalObject>& externalObjects() const { return m_externalObjects; }
  // The first external object of that id, or null.
  const ExternalObject* findExternalObject(uint32_t id) const;
  // The embedded object of an object shape: type 1 an OLE embedding (with a
  // copy of its storage record), 2 a media object, 4 other; named by the
  // object's path.
  std::shared_ptr<const SlideEmbeddedObject> makeOleObject(const ExternalObject& object) const;
  // Storage records of embedded objects larger than this are not copied.
  static constexpr uint32_t kMaxObjectRecord = 64u << 20;
  // The document carries write-protection data (its bytes, uninterpreted).
  bool writeProtected() const { return m_bWriteProtected; }
  const std::vector<uint8_t>& writeProtection() const { return m_writeProtection; }
  const std::vector<std::string>& fonts() const { return m_fonts; }
  // The bytes that follow a font's face name in its entity atom: the
  // character set, two flag bytes (the second the font type) and the pitch
  // and family, one entry per font.
  struct FontBytes {
    uint8_t charset = 0, flags = 0, type = 0, pitchFamily = 0;
  };
  const std::vector<FontBytes>& fontBytes() const { return m_fontBytes; }
  struct Hyperlink {
    uint32_t id = 0;
    std::u16string target;    // the address
    std::u16string location;  // a place inside the document
  };
  const std::vector<Hyperlink>& hyperlinks() const { return m_hyperlinks; }
  // The text language the document's environment names.
  const PptLanguageDefault& languageDefault() const { return m_language; }
  // The hyperlink of that id, or null.
  const Hyperlink* findHyperlink(uint32_t id) const;

  // The record of slide n (1-based) and the 0-based index of its master
  // (-1 none); null when there is no such slide or it cannot be read.
  std::unique_ptr<SlidePageRecord> loadSlide(int32_t n, int32_t* master);
  // The record of master i (0-based).
  std::unique_ptr<SlidePageRecord> loadMaster(int32_t i);

  // Slide objects asked for by the readers of other content (an
  // equation's host): an object of the type on slide n (1-based) with the
  // rectangle in twips, which the slide's record takes when the slide is
  // loaded; its flag byte and content are the caller's to fill. Only type
  // 29 (an equation) is made; null for other types, slides that do not
  // exist and past kMaxCreatedObjects a slide. The importer owns the object.
  static constexpr size_t kMaxCreatedObjects = 4096;
  QbShape* createObject(int32_t type, int32_t slide, int32_t left, int32_t top, int32_t right, int32_t bottom);

  // The deferred picture of picture number blip shown with the colour
  // key, crop and adjustments: one already made for the same picture and
  // display, else a new one kept in the importer's list (at most
  // kMaxDeferredPictures; past that, null). Shared: it outlives the importer.
  static constexpr size_t kMaxDeferredPictures = 65536;
  std::shared_ptr<PptDeferredPicture> deferredPicture(uint32_t blip, uint32_t colour, double crop1, double crop2,
                                                      double crop3, double crop4, int32_t brightness,
                                                      int32_t contrast);
  size_t deferredPictureCount() const { return m_deferred.size(); }

  // A BLIP store entry ("ppt-blip:N", N 1-based) as a picture file.
  uint8_t* loadPicture(const std::string& target, uint32_t* size) override;

  // Converts master units (576 an inch) to twips (by 1440 / 575).
  static int32_t toTwips(int32_t masterUnits);

  using BlipEntry = PptBlipEntry;
  const std::vector<BlipEntry>& blips() const { return m_store->blips; }
  // What the pictures are read from, shared with the deferred pictures.
  const std::shared_ptr<PptPictureStore>& pictureStore() const { return m_store; }

 private:
  struct TextGroup {  // one text of a slide list: its atoms' headers
    uint32_t first = 0;  // index into the list's record index
    uint32_t end = 0;
  };
  struct SlideEntry {
    uint32_t persistIdRef = 0;
    uint32_t slideId = 0;
    uint32_t listIndex = 0;  // which slide list
    std::vector<PptRecordHeader> textAtoms;  // the list's atoms after the persist atom
  };
  struct PageInfo {  // what a slide or master container says of itself
    int64_t offset = -1;
    PptRecordIndex index;
    uint32_t masterIdRef = 0;
    uint32_t notesIdRef = 0;
    uint16_t flags = 0;
    uint32_t layout = 0xFFFFFFFF;  // the slide atom's layout (0 the title slide)
    uint8_t placeholders[8] = {};  // the placeholder types the layout places
    bool hasScheme = false;
    uint32_t scheme[8] = {};
    bool hidden = false;  // the slide show skips it
    PptSlideShowInfo show;
  };
  struct ShapeContext;

  int32_t readChain();
  int32_t decryptDocument(uint32_t sessionId);
  int32_t readDocument();
  void readSlideLists();
  void readEnvironment(const PptRecordHeader& env);
  void readDrawingGroup();
  void readHyperlinks();
  // The automatic numbers of a shape's text, from its client data.
  void readNumbering(const PptRecordHeader& clientData, std::vector<PptAutoNumber>* out);
  void readOutlineNumbering(uint32_t slideId, uint32_t textType, std::vector<PptAutoNumber>* out);
  // The standard pattern (1 to 54) a pattern fill's bitmap shows; the
  // fallback when it matches none or cannot be read.
  int32_t patternOfBlip(uint32_t blip, int32_t fallback = 1);
  // The write-protection data of the document's version-10 tag; false
  // when there are none.
  bool readWriteProtection();
  // A shape's property table, completed from its master shape's (hspMaster)
  // when that shape is found.
  void readPropertiesWithMaster(PptRecordIndex& shape, PptPropertyTable* props);
  // The shape container of a shape identifier, through the identifier's
  // cluster and that drawing; false when there is none.
  bool findMasterShape(uint32_t spid, PptRecordHeader* out);
  // The shapes of a drawing container by identifier (their containers'
  // positions), at most kMaxIndexedShapes.
  static constexpr size_t kMaxIndexedShapes = 1u << 20;
  void indexShapesIn(uint32_t containerAt, int32_t depth, std::map<uint32_t, uint32_t>* out);
  void buildDrawingMap();
  void readExternalObjects();
  bool findVersion9Blob(const PptRecordHeader& owner, PptRecordIndex* blob);
  // The data blob of the owner's binary program tag of that name.
  bool findTagBlob(const PptRecordHeader& owner, const std::u16string& name, PptRecordIndex* blob);
  // The review comments of a slide container into its record.
  void readComments(const PptRecordHeader& slide, SlidePageRecord* record);
  bool readPage(const SlideEntry& entry, PageInfo* info);
  // A slide's animation list from its time nodes (null: none).
  std::unique_ptr<KwpAnimTree> readAnimations(const PageInfo& info, const uint32_t* scheme);
  // The body text shapes of the notes page with that id into the slide's
  // record.
  void readNotes(uint32_t notesId, SlidePageRecord* slide);
  int32_t masterIndexOf(uint32_t slideId) const;
  const PptMasterStyles* stylesOf(int32_t masterIndex);
  std::unique_ptr<SlidePageRecord> buildRecord(const SlideEntry& entry, PageInfo& info, uint8_t kind,
                                               const PageInfo* master, const PptMasterStyles* styles);
  void readDrawing(ShapeContext& cx, PptRecordIndex& page, bool background);
  // The shapes of the page that show its background take the background's
  // fill (after the page's drawing was read).
  void fillWithBackground(const ShapeContext& cx, const PageInfo* master, bool ownBackground);
  void readShapes(ShapeContext& cx, const PptRecordHeader& group, int32_t depth);
  void readShape(ShapeContext& cx, const PptRecordHeader& container, bool groupShape, KrRect* groupRect,
                 KrRect* groupSpace);
  uint32_t colourOf(uint32_t officeArt, const uint32_t* scheme, uint32_t fallbackIndex) const;
  // A shape's client data: its click action (a web address) and external
  // object; a link or object the shape already has stays.
  void readAnimationInfo(const PptRecordHeader& data, QbShape* shape) const;
  void readClientData(const PptRecordHeader& data, QbShape* shape) const;
  // A WordArt shape's text, size and face into its text.
  void applyWordArt(const PptPropertyTable& props, QbShape* shape) const;
  // A shadow colour: as colourOf (scheme entry 2 for an index past it), or
  // derived from the base (the shape's fill colour).
  uint32_t shadowColourOf(uint32_t officeArt, const uint32_t* scheme, uint32_t base) const;
  // The shadow of a property table (type -1 when it has none), a derived
  // colour from the base.
  QbShadow shadowOf(const PptPropertyTable& props, const uint32_t* scheme, uint32_t base) const;

  std::vector<uint8_t> m_userBytes;
  // The document and pictures streams, the picture index and the
  // decryptor; the importer's PptBytes views look into its vectors.
  std::shared_ptr<PptPictureStore> m_store = std::make_shared<PptPictureStore>();
  PptBytes m_doc;
  PptBytes m_pics;
  PptPersistDirectory m_persist;
  PptUserEdit m_edit;
  PptRecordIndex m_document;
  int32_t m_nSlideW = 0;
  int32_t m_nSlideH = 0;
  int32_t m_nFirstSlideNumber = 1;
  // The document hides the date, footer and slide number on title slides.
  bool m_bOmitTitlePlace = false;
  std::vector<SlideEntry> m_masters;
  std::vector<SlideEntry> m_slides;
  std::vector<SlideEntry> m_notes;
  std::vector<PptRecordIndex> m_lists;  // the slide lists, in order
  std::vector<std::string> m_fonts;
  std::vector<FontBytes> m_fontBytes;
  PptMasterStyles m_defaultStyles;  // the environment's
  std::vector<std::unique_ptr<PptMasterStyles>> m_masterStyles;  // per master, built on first use
  std::vector<Hyperlink> m_hyperlinks;
  PptLanguageDefault m_language;  // the environment's default language
  std::vector<std::shared_ptr<PptDeferredPicture>> m_deferred;  // the pictures made, in order
  std::map<int32_t, std::vector<std::unique_ptr<QbShape>>> m_createdObjects;  // by slide
  std::vector<ExternalObject> m_externalObjects;
  std::vector<uint32_t> m_clusters;  // per identifier cluster: its drawing
  std::map<uint32_t, uint32_t> m_drawings;  // drawing identifier -> its container
  bool m_bDrawingMapBuilt = false;
  std::map<uint32_t, std::map<uint32_t, uint32_t>> m_drawingShapes;  // drawing -> shape id -> container
  std::vector<uint8_t> m_writeProtection;
  bool m_bWriteProtected = false;
};

// The password a binary presentation is encrypted with when its writer was
// given none (a setting, "/01Hannes Ruescher/01" unless set otherwise; UTF-8,
// at most 255 bytes, null or longer text changes nothing). It is tried
// before the user's and never traced or written anywhere.
void PptSetDefaultPassword(const char* utf8);
const char* PptDefaultPassword();
