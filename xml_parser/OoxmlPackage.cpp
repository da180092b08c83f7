/*
 * Opens a ZIP package from a path or a memory buffer, keeps a table of its entries, and serves
 * them as parsed XML, raw bytes, probed pictures or temporary files. An open first closes the
 * previous state, then openZip fills the table and readStructure parses the content types and
 * package relationships that part lookups use. findEntry turns a name into a table index, and that
 * index drives extraction. The archive alone can be closed and reopened by path while the table
 * and parts stay; close drops everything the package owns.
 */
#include "xml_parser/OoxmlPackage.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrUtf8.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// Shared by all packages. While it is null, in-memory picture extraction and probing answer as if
// no picture were known.
OoxmlImageProbe g_imageProbe = nullptr;

// Folds only A to Z, independent of the locale; other bytes must be equal. A shorter string
// differs at its NUL, so the loop never runs past either end.
bool sameIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

void OoxmlPackage::setImageProbe(OoxmlImageProbe probe) { g_imageProbe = probe; }

OoxmlPackage::OoxmlPackage() = default;

OoxmlPackage::~OoxmlPackage() { close(); }

OoxmlPackageAttachment* OoxmlPackage::attachment(int32_t tag) const {
  return tag >= 0 && tag < kAttachmentSlots ? m_attachments[tag] : nullptr;
}

void OoxmlPackage::setAttachment(int32_t tag, OoxmlPackageAttachment* attachment) {
  // The package takes the attachment over even when the tag is out of range, so it is deleted here
  // and the caller must not use it afterwards.
  if (tag < 0 || tag >= kAttachmentSlots) {
    delete attachment;
    return;
  }
  // Setting the same object again must not delete it.
  if (m_attachments[tag] != attachment) delete m_attachments[tag];
  m_attachments[tag] = attachment;
}

// Every pointer is reset after its delete, so close may run repeatedly: before each open and again
// in the destructor. m_path is kept, but without the entry table no name is found until the next
// open.
void OoxmlPackage::close() {
  // Attachments first: they may still ask the package for parts.
  for (OoxmlPackageAttachment*& a : m_attachments) {
    delete a;
    a = nullptr;
  }
  while (m_pPartSources != nullptr) {
    OoxmlPartSource* next = m_pPartSources->m_pNext;
    delete m_pPartSources;
    m_pPartSources = next;
  }
  m_pRefusal = nullptr;
  delete m_parts;
  m_parts = nullptr;
  // These parts are not in m_parts, so deleting both the list and this vector frees each part
  // once.
  for (OoxmlPart* part : m_refusedParts) delete part;
  m_refusedParts.clear();
  delete m_relationships;
  m_relationships = nullptr;
  delete m_contentTypes;
  m_contentTypes = nullptr;
  delete m_rootName;
  m_rootName = nullptr;
  m_entryInfos.clear();
  m_entryCount = 0;
  closeArchive();
}

// The pointer leads into m_entryInfos and is valid only until close or the next open.
const ZipEntryInfo* OoxmlPackage::entryInfo(int32_t index) const {
  if (index < 0 || index >= m_entryCount) return nullptr;
  return &m_entryInfos[static_cast<size_t>(index)];
}

bool OoxmlPackage::openZip(const uint8_t* buffer, uint32_t size) {
  // A null buffer selects the file at m_path, which must be set before the call.
  if (buffer == nullptr) {
    const char* path = m_path.latin1();
    m_zip = path != nullptr ? ZipOpenPath(path, nullptr, 0, 0) : nullptr;
  } else {
    m_zip = ZipOpen(buffer, size, nullptr);
  }
  if (m_zip == nullptr) return false;
  m_entryCount = ZipGetEntryCount(m_zip);
  m_entryInfos.assign(static_cast<size_t>(m_entryCount), ZipEntryInfo{});
  try {
    for (int32_t i = 0; i < m_entryCount; ++i) {
      if (!ZipGetEntryInfo(m_zip, &m_entryInfos[static_cast<size_t>(i)], i)) {
        m_entryInfos.clear();
        m_entryCount = 0;
        return false;
      }
      KrContainerTimeCheck();
    }
  } catch (...) {
    // Cancelled while the engine was yielded: the archive closes first.
    m_entryInfos.clear();
    m_entryCount = 0;
    closeArchive();
    throw;
  }
  m_memoryBuffer = buffer;
  m_memorySize = size;
  return true;
}

// Content types, then the package relationships: both must read.
bool OoxmlPackage::readStructure() {
  // The part list must exist before getOrCreatePart is called, and the content types are parsed
  // before the relationships so that parts created later get their type.
  m_rootName = OoxmlUri::normalize(KrString("/"));
  m_parts = new OoxmlPartList();
  m_contentTypes = new OoxmlContentTypes();
  OoxmlPartName* types = OoxmlUri::normalize(KrString("[Content_Types].xml"));
  // Null means that no part was made for the name, so it is still ours to delete.
  if (getOrCreatePart(types) == nullptr) delete types;
  XmlHandlerBinding typesBinding = {m_contentTypes, 0, 0};
  if (!readPart("[Content_Types].xml", typesBinding, false)) return false;
  OoxmlPartName* rels = OoxmlUri::normalize(KrString("_rels/.rels"));
  if (getOrCreatePart(rels) == nullptr) delete rels;
  m_relationships = new OoxmlRelationships(this);
  XmlHandlerBinding relsBinding = {m_relationships, 0, 0};
  return readPart("_rels/.rels", relsBinding, false);
}

bool OoxmlPackage::open(const KrString& path) {
  close();
  m_path = path;
  if (!openZip(nullptr, 0)) return false;
  return readStructure();
}

bool OoxmlPackage::openFromMemory(const uint8_t* buffer, uint32_t size) {
  close();
  // An empty path makes reopenArchive refuse: a package opened from memory cannot be reopened once
  // its archive is closed.
  m_path = KrString();
  if (buffer == nullptr || size == 0 || !openZip(buffer, size)) return false;
  return readStructure();
}

bool OoxmlPackage::openOwnedMemory(uint8_t* buffer, uint32_t size) {
  close();
  m_path = KrString();
  if (buffer == nullptr) return false;
  // Recorded before the size check and openZip, so that closeArchive below frees the buffer when
  // either fails.
  m_ownedBuffer = buffer;
  if (size == 0 || !openZip(buffer, size)) {
    closeArchive();
    return false;
  }
  return readStructure();
}

// Part names match without regard to ASCII case ("Sheet1.xml" is the part
// whose relationships sit in "_rels/sheet1.xml.rels"); an entry of the exact
// name is preferred when the archive holds names differing only in case.
int32_t OoxmlPackage::findEntry(const char* name) const {
  if (name == nullptr) return -1;
  int32_t folded = -1;
  for (int32_t i = 0; i < m_entryCount; ++i) {
    const char* entry = m_entryInfos[static_cast<size_t>(i)].name;
    if (entry == nullptr) continue;
    if (std::strcmp(entry, name) == 0) return i;
    // Only the first case-insensitive match is remembered, and the loop goes on because an exact
    // one may follow: with entries "a.xml" and "A.xml", looking for "A.xml" gives index 1.
    if (folded < 0 && sameIgnoringCase(entry, name)) folded = i;
  }
  return folded;
}

bool OoxmlPackage::readPart(const char* name, const XmlHandlerBinding& binding, bool keep) {
  const int32_t index = findEntry(name);
  if (index < 0 || m_zip == nullptr) return false;
  // Checked before any memory is taken. A part of exactly 127999999 bytes still passes; one byte
  // more is refused.
  if (m_entryInfos[static_cast<size_t>(index)].uncompressedSize > kMaxPartSize) {
    KrSetErrorCode(-1);
    m_pRefusal = "Current Parseing File is Over 128M";
    return false;
  }
  return parsePart(index, binding, keep);
}

// Extracts the entry whole, then parses it from memory. Without `keep`, or without a handler,
// everything allocated here is freed before returning; with both, the context, stream and bytes
// stay alive.
bool OoxmlPackage::parsePart(int32_t index, const XmlHandlerBinding& binding, bool keep) {
  const ZipEntryInfo* info = entryInfo(index);
  if (info == nullptr || m_zip == nullptr) return false;
  const uint32_t size = info->uncompressedSize;
  // At least one byte is requested, so an empty entry still gets a buffer and null means that
  // memory ran out.
  uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size != 0 ? size : 1)));
  if (bytes == nullptr) {
    KrSetErrorCode(-1);
    return false;
  }
  if (size != 0 && !ZipExtractEntry(nullptr, m_zip, index, bytes, size, 0, nullptr)) {
    // A part whose data claims more than the reader's limits allow is refused
    // like an oversized one.
    if (ZipLastReaderResult() == kZipDataFailed) KrSetErrorCode(-1);
    KrFree(bytes);
    return false;
  }
  // The bytes the entry really held, never the size its header claimed.
  const uint32_t delivered = size != 0 ? ZipExtractedLength(m_zip) : 0;
  void* room = KrMalloc(static_cast<int32_t>(sizeof(XmlReader)));
  if (room == nullptr) {
    KrFree(bytes);
    return false;
  }
  XmlReader* context = new (room) XmlReader();
  XmlReader::reset(context);
  // Borrowed from the entry table, so a kept context must not use the name after the package is
  // closed.
  context->userData = const_cast<char*>(info->name);
  KrMemStream* stream = new KrMemStream(bytes, static_cast<int32_t>(delivered));
  // A kept parse is the handler's from the start, so a callback can suspend it.
  if (keep && binding.handler != nullptr) binding.handler->m_pContext = context;
  bool ok;
  try {
    ok = XmlReader::parse(stream, &binding, context);
  } catch (...) {
    // The context is about to be freed, so the handler must not go on pointing to it when the
    // exception reaches the caller.
    if (keep && binding.handler != nullptr) binding.handler->m_pContext = nullptr;
    XmlReader::release(context);
    context->~XmlReader();
    KrFree(context);
    delete stream;
    KrFree(bytes);
    throw;
  }
  // Applies whether the parse succeeded or not: nothing is freed here, and the handler reaches the
  // parse through m_pContext.
  if (keep && binding.handler != nullptr) return ok;
  // Torn down from the user to the used: the context, then the stream it reads, then the bytes
  // under the stream.
  XmlReader::release(context);
  context->~XmlReader();
  KrFree(context);
  delete stream;
  KrFree(bytes);
  return ok;
}

uint8_t* OoxmlPackage::loadEntry(int32_t index, uint32_t* size) {
  const ZipEntryInfo* info = entryInfo(index);
  if (info == nullptr || m_zip == nullptr) return nullptr;
  const uint32_t n = info->uncompressedSize;
  // Leaves room for the NUL: the largest accepted size, 0x7FFFFFFE, plus one is still a positive
  // 32-bit count.
  if (n >= 0x7FFFFFFFu) return nullptr;
  uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (bytes == nullptr) return nullptr;
  if (n != 0 && !ZipExtractEntry(nullptr, m_zip, index, bytes, n, 0, nullptr)) {
    KrFree(bytes);
    return nullptr;
  }
  const uint32_t delivered = n != 0 ? ZipExtractedLength(m_zip) : 0;
  // The NUL follows the bytes really delivered, which may be fewer than the header claims. An
  // empty entry gives a buffer holding only the NUL, not null.
  bytes[delivered] = 0;
  if (size != nullptr) *size = delivered;
  return bytes;
}

uint8_t* OoxmlPackage::loadPart(const char* name, uint32_t* size) {
  const int32_t index = findEntry(name);
  return index >= 0 ? loadEntry(index, size) : nullptr;
}

namespace {

// The temporary folder with a final "/", in `out`; false when there is none
// or it does not fit.
bool TempFolder(char* out, size_t capacity) {
  const char* temp = KrGetTempDir();
  if (temp == nullptr || *temp == '\0') return false;
  const size_t n = std::strlen(temp);
  const bool slash = temp[n - 1] == '/';
  // Counts the text, a slash when one is missing, and the NUL: "/tmp" and "/tmp/" both need 6
  // bytes.
  if (n + (slash ? 0 : 1) + 1 > capacity) return false;
  std::snprintf(out, capacity, slash ? "%s" : "%s/", temp);
  return true;
}

// "ppt/media/image1.png" gives "image1.png"; a name ending in a slash gives an empty string.
const char* LeafOf(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

}  // namespace

// The result is of two kinds: with `toFile` a path string, and `info` is left alone; otherwise the
// entry's bytes, and `info` is filled. The caller frees either with KrFree.
uint8_t* OoxmlPackage::extractEntry(int32_t index, OoxmlImageInfo* info, bool toFile,
                                    const char* destination) {
  const ZipEntryInfo* entry = entryInfo(index);
  if (entry == nullptr || m_zip == nullptr) return nullptr;
  if (toFile) {
    char* path = static_cast<char*>(KrMalloc(512));
    if (path == nullptr) return nullptr;
    if (!TempFolder(path, kZipNameCapacity)) {
      KrFree(path);
      return nullptr;
    }
    // With a destination or without, the entry goes into the folder under
    // its own file name: the reader appends it, and refuses names that would
    // leave the folder.
    (void)destination;
    if (!ZipExtractEntryToFile(nullptr, m_zip, index, path, 1, 0, nullptr)) {
      KrFree(path);
      return nullptr;
    }
    return reinterpret_cast<uint8_t*>(path);
  }
  uint32_t size = 0;
  uint8_t* bytes = loadEntry(index, &size);
  if (bytes == nullptr) return nullptr;
  OoxmlImageInfo probed = {};
  // Bytes that the probe does not recognise are dropped, so a non-null result in memory mode is a
  // known picture.
  if (g_imageProbe == nullptr || !g_imageProbe(bytes, size, &probed)) {
    KrFree(bytes);
    return nullptr;
  }
  if (info != nullptr) {
    *info = probed;
    // Set after the copy, so it holds the number of bytes loaded whatever the probe wrote there.
    info->bytesRead = size;
  }
  return bytes;
}

uint8_t* OoxmlPackage::extractPart(const char* name, OoxmlImageInfo* info, bool toFile) {
  const int32_t index = findEntry(name);
  return index >= 0 ? extractEntry(index, info, toFile, nullptr) : nullptr;
}

// Reads only as much of the entry as the probe needs, starting with at most 8192 bytes. Each
// attempt extracts from the beginning again into a new buffer.
bool OoxmlPackage::probeImageEntry(int32_t index, OoxmlImageInfo* info) {
  const ZipEntryInfo* entry = entryInfo(index);
  if (entry == nullptr || m_zip == nullptr || g_imageProbe == nullptr) return false;
  const uint32_t size = entry->uncompressedSize;
  uint32_t prefix = size < 8192 ? size : 8192;
  for (;;) {
    uint8_t* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(prefix != 0 ? prefix : 1)));
    if (bytes == nullptr) return false;
    bool ok = prefix != 0 && ZipExtractEntry(nullptr, m_zip, index, bytes, prefix, 0, nullptr);
    OoxmlImageInfo probed = {};
    const uint32_t got = ok ? ZipExtractedLength(m_zip) : 0;
    ok = ok && g_imageProbe(bytes, got, &probed);
    KrFree(bytes);
    if (ok) {
      if (info != nullptr) {
        *info = probed;
        info->bytesRead = got;
      }
      return true;
    }
    // Headers further in: retry with a doubled prefix, up to the whole entry.
    if (size < 8192 || prefix >= size) return false;
    // Comparing with half the size keeps the doubling from overflowing or passing the end. For
    // 20000 bytes the prefixes are 8192, 16384 and 20000.
    prefix = prefix > size / 2 ? size : prefix * 2;
  }
}

bool OoxmlPackage::probeImagePart(const char* name, OoxmlImageInfo* info) {
  const int32_t index = findEntry(name);
  return index >= 0 && probeImageEntry(index, info);
}

// The caller deletes the returned string. `done` is set before anything can fail, so it does not
// tell success; only a non-null result does.
KrString* OoxmlPackage::extractToTempFolder(const char* name, const char* target, int32_t* done) {
  if (done != nullptr) *done = 1;
  const int32_t index = findEntry(name);
  if (index < 0 || m_zip == nullptr) return nullptr;
  char path[kZipNameCapacity];
  if (!TempFolder(path, sizeof path)) return nullptr;
  const char* tail;
  const char* firstSlash = std::strchr(name, '/');
  // A given target decides the path below the folder. Otherwise "word/diagrams/data1.xml" keeps
  // "diagrams/data1.xml", while "word/media/a.png" is reduced to "a.png".
  if (target != nullptr) {
    tail = target;
  } else if (firstSlash != nullptr && std::strncmp(firstSlash + 1, "diagrams", 8) == 0) {
    tail = firstSlash + 1;
  } else {
    tail = LeafOf(name);
  }
  // The entry's part of the path stays inside the temporary folder.
  if (std::strstr(tail, "..") != nullptr || tail[0] == '/' || tail[0] == '\0') return nullptr;
  // Must precede strcat, which does not check the room left; the extra byte is for the NUL.
  if (std::strlen(path) + std::strlen(tail) + 1 > sizeof path) return nullptr;
  std::strcat(path, tail);
  if (!ZipExtractEntryToFile(nullptr, m_zip, index, path, 0, 0, nullptr)) return nullptr;
  return new KrString(path);
}

// Only the archive handle is renewed. The entry table from the first open stays in use, so its
// indices hold only while the file on disk is unchanged.
bool OoxmlPackage::reopenArchive() {
  if (m_zip != nullptr) return true;
  if (m_path.isEmpty()) return false;
  m_memoryBuffer = nullptr;
  m_memorySize = 0;
  const char* path = m_path.latin1();
  m_zip = path != nullptr ? ZipOpenPath(path, nullptr, 0, 0) : nullptr;
  return m_zip != nullptr;
}

// Leaves the entry table, parts and relationships in place, so names can still be looked up. The
// archive is closed before the owned buffer it was opened over is freed.
void OoxmlPackage::closeArchive() {
  if (m_zip != nullptr) ZipClose(m_zip);
  m_zip = nullptr;
  if (m_ownedBuffer != nullptr) KrFree(m_ownedBuffer);
  m_ownedBuffer = nullptr;
  m_memoryBuffer = nullptr;
  m_memorySize = 0;
}

OoxmlPart* OoxmlPackage::getOrCreatePart(OoxmlPartName* name) {
  if (name == nullptr || m_parts == nullptr) return nullptr;
  // A listed part is returned without looking at the archive; a new one is made only when the
  // archive has an entry of that name.
  OoxmlPartList::Entry* found = m_parts->find(name);
  if (found != nullptr) return found->part;
  const KrString text = name->text();
  const char* latin1 = text.latin1();
  if (latin1 == nullptr || !hasEntry(latin1)) return nullptr;
  const KrString contentType = m_contentTypes != nullptr ? m_contentTypes->contentTypeOf(name) : KrString();
  OoxmlPart* part = new OoxmlPart(this, name, contentType);
  bool refused = false;
  // The list hands back the part that the new one displaced, if there was one, and it is deleted
  // below.
  OoxmlPart* previous = m_parts->add(name, part, &refused);
  if (refused) {
    m_refusedParts.push_back(part);  // answered once, unlisted, freed at close
  }
  delete previous;
  return part;
}

// Only the type of the given relationship is used: the answer is the target of the first
// package-level relationship of that type.
OoxmlPart* OoxmlPackage::getTargetPart(OoxmlRelationship* relationship) {
  if (relationship == nullptr || m_relationships == nullptr || m_parts == nullptr) return nullptr;
  OoxmlRelationship* first = m_relationships->getFirstByType(relationship->getType());
  if (first == nullptr) return nullptr;
  OoxmlPartName* name = OoxmlUri::normalize(first->target().cleanPath(true));
  OoxmlPartList::Entry* found = m_parts->find(name);
  if (found != nullptr) {
    // The listed part already has its name, so the one just normalized is not needed.
    delete name;
    return found->part;
  }
  const KrString contentType = m_contentTypes != nullptr ? m_contentTypes->contentTypeOf(name) : KrString();
  OoxmlPart* part = new OoxmlPart(this, name, contentType);
  bool refused = false;
  OoxmlPart* previous = m_parts->add(name, part, &refused);
  if (refused) m_refusedParts.push_back(part);
  delete previous;
  return part;
}

OoxmlPartSource::OoxmlPartSource(OoxmlPackage* package, const KrString& name, int32_t extra,
                                 int32_t kind)
    : m_pPackage(package),
      m_strName(name),
      m_nExtra(extra),
      m_nKind(kind),
      m_bExternal(name.find("file:") >= 0 || name.find("http:") >= 0) {}

// Needs `size` as well: without it nothing is read. The length is set to 0 first, so every failure
// leaves a defined value.
uint8_t* OoxmlPartSource::rawData(uint32_t* size) const {
  if (size != nullptr) *size = 0;
  if (m_pPackage == nullptr || m_bExternal || size == nullptr) return nullptr;
  // The archive may have been closed since the source was made; this opens it again by path when
  // there is one.
  if (!m_pPackage->reopenArchive()) return nullptr;
  // Entry names are stored in UTF-8 and carry no leading "/".
  std::string name;
  KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(m_strName.unicode()),
                      static_cast<size_t>(m_strName.length()));
  size_t from = 0;
  while (from < name.size() && name[from] == '/') ++from;
  // "/word/media/a.bin" is looked up as "word/media/a.bin"; a name that is empty or made only of
  // slashes has no entry.
  if (from == name.size()) return nullptr;
  return m_pPackage->loadPart(name.c_str() + from, size);
}

// Repeated calls with an equal name return the same object until close. The comparison is on the
// name as given, before any slash is removed.
OoxmlPartSource* OoxmlPackage::findPartSource(const KrString& name) {
  OoxmlPartSource** tail = &m_pPartSources;
  for (OoxmlPartSource* s = m_pPartSources; s != nullptr; s = s->m_pNext) {
    if (s->m_strName == name) return s;
    // `tail` ends at the last link, or at the list head when the list is empty, so one assignment
    // appends in both cases.
    tail = &s->m_pNext;
  }
  OoxmlPartSource* created =
      new (std::nothrow) OoxmlPartSource(this, name, 0, OoxmlPartSource::kListed);
  if (created != nullptr) *tail = created;
  return created;
}

// Not linked into m_pPartSources, so close does not delete it. It keeps a plain pointer to this
// package, so the caller must not read from it after the package is destroyed.
OoxmlPartSource* OoxmlPackage::createPartSource(const KrString& name, int32_t extra) {
  return new (std::nothrow) OoxmlPartSource(this, name, extra, OoxmlPartSource::kUnlisted);
}
