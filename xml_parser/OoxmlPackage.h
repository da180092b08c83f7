// OoxmlPackage: a ZIP-based Office Open XML package (DOCX, XLSX, PPTX, or a
// workbook embedded in another package) opened from a file or from memory.
// It lists the archive's entries, reads "[Content_Types].xml" and the package
// relationships, keeps the parts asked for, and parses any part by name
// through the XML reader; parts of 128,000,000 bytes or more are refused.
// Each package owns its shared names, so several packages may be open at once.
#pragma once

#include <cstdint>
#include <vector>

#include "common/KrString.h"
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

class OoxmlPackage {
 public:
  static constexpr uint32_t kMaxPartSize = 127999999;

  OoxmlPackage();
  ~OoxmlPackage();
  OoxmlPackage(const OoxmlPackage&) = delete;
  OoxmlPackage& operator=(const OoxmlPackage&) = delete;

  static void setImageProbe(OoxmlImageProbe probe);

  bool open(const KrString& path);
  // The caller keeps `buffer` alive while the package is open.
  bool openFromMemory(const uint8_t* buffer, uint32_t size);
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

  // Parts (created on first lookup) and content types.
  OoxmlPart* getOrCreatePart(OoxmlPartName* name);
  OoxmlPart* getTargetPart(OoxmlRelationship* relationship);
  OoxmlRelationships* relationships() const { return m_relationships; }
  OoxmlContentTypes* contentTypes() const { return m_contentTypes; }
  OoxmlPartName* rootName() const { return m_rootName; }

  int32_t entryCount() const { return m_entryCount; }
  const ZipEntryInfo* entryInfo(int32_t index) const;
  const KrString& path() const { return m_path; }

 private:
  bool openZip(const uint8_t* buffer, uint32_t size);
  bool readStructure();

  OoxmlPartList* m_parts = nullptr;
  OoxmlRelationships* m_relationships = nullptr;
  OoxmlContentTypes* m_contentTypes = nullptr;
  KrString m_path;
  ZipArchive* m_zip = nullptr;
  int32_t m_entryCount = 0;
  std::vector<ZipEntryInfo> m_entryInfos;
  const uint8_t* m_memoryBuffer = nullptr;  // borrowed
  uint32_t m_memorySize = 0;
  OoxmlPartName* m_rootName = nullptr;  // "/", owned
  std::vector<OoxmlPart*> m_refusedParts;  // parts the prefix rule kept out of the list
};
