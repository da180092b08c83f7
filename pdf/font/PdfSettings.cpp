/*
 * Answers font questions from constant tables and from process-wide state that lives in
 * function-local statics. Three mutexes divide that state: one for the font folders, one for the
 * glyph-map slots, one for the remap files and display fonts. The public methods take the lock
 * themselves, and none here holds two at once. Text is copied out to the caller's buffer under the
 * lock, but display-font entries are lent as bare pointers, so entries taken out of use are set
 * aside instead of being freed.
 */
#include "pdf/font/PdfSettings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfBuiltinEncodings.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDataCache.h"
#include "pdf/font/PdfFontList.h"
#include "pdf/font/PdfGlyphList.h"
#include "platform/BSettings.h"

namespace {
// Debian's fonts-urw-base35, used when the host names no PDF font folder.
const char kDefaultStdFontDir[] = "/usr/share/fonts/type1/urw-base35";

// Guards both FontDirs() and StdFontDir(); hold it for as long as a reference into either is in
// use.
std::mutex& FontDirLock() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& FontDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}
std::string& StdFontDir() {
  static std::string dir = kDefaultStdFontDir;
  return dir;
}

// The glyph-map cache lives as long as the process: its data stay off the
// engine heaps of the documents that filled it.
struct GlyphMapSlot {
  int32_t fontType = 0;
  std::string fontName, fileKey;
  std::vector<uint16_t> map;  // empty: a free slot
};
std::mutex& GlyphMapLock() {
  static std::mutex m;
  return m;
}
// Hold GlyphMapLock() while touching the slots. An empty map is the sole mark of a free slot, so a
// stored map must have at least one entry.
GlyphMapSlot* GlyphMaps() {
  static GlyphMapSlot slots[PdfSettings::kGlyphMapSlots];
  return slots;
}

// Text beyond 255 bytes is cut, so two longer texts with the same first 255 bytes give equal keys.
PdfString* KeyString(const char* text) {
  size_t n = std::strlen(text);
  if (n > 255) n = 255;
  PdfString* s = new PdfString(text, int32_t(n));
  if (s == nullptr) PdfSetError(-1);
  return s;
}

}  // namespace

int32_t PdfSettings::findGlyphMap(int32_t fontType, const PdfString* fontName,
                                  const PdfString* fileKey, int32_t* slot) {
  if (fontName == nullptr || fileKey == nullptr) return 0;
  std::lock_guard<std::mutex> hold(GlyphMapLock());
  GlyphMapSlot* slots = GlyphMaps();
  for (int32_t i = 0; i < kGlyphMapSlots; ++i) {
    const GlyphMapSlot& g = slots[i];
    if (g.map.empty() || g.fontType != fontType) continue;
    // The strings are compared by their full length, so a zero byte inside a name counts as part
    // of it.
    if (g.fontName != std::string(fontName->getCString(), size_t(fontName->getLength())) ||
        g.fileKey != std::string(fileKey->getCString(), size_t(fileKey->getLength())))
      continue;
    if (slot != nullptr) *slot = i;
    return int32_t(g.map.size());
  }
  // Zero cannot be mistaken for a stored map, because addGlyphMap refuses a count below 1.
  return 0;
}

// dest needs room for the count findGlyphMap answered; no size is passed to check it. The lock is
// taken anew here, and a slot emptied in between leaves dest untouched.
void PdfSettings::copyGlyphMap(int32_t slot, uint16_t* dest) {
  if (slot < 0 || slot >= kGlyphMapSlots || dest == nullptr) return;
  std::lock_guard<std::mutex> hold(GlyphMapLock());
  const GlyphMapSlot& g = GlyphMaps()[slot];
  if (!g.map.empty()) std::memcpy(dest, g.map.data(), g.map.size() * sizeof(uint16_t));
}

// Takes the first free slot without looking for an equal key. If the same key is added twice,
// findGlyphMap answers the lower slot.
bool PdfSettings::addGlyphMap(int32_t fontType, PdfString* fontName, PdfString* fileKey,
                              const uint16_t* map, int32_t count) {
  bool stored = false;
  if (fontName != nullptr && fileKey != nullptr && map != nullptr && count > 0) {
    std::lock_guard<std::mutex> hold(GlyphMapLock());
    GlyphMapSlot* slots = GlyphMaps();
    for (int32_t i = 0; i < kGlyphMapSlots && !stored; ++i) {
      GlyphMapSlot& g = slots[i];
      if (!g.map.empty()) continue;
      try {
        g.map.assign(map, map + count);
        g.fontName.assign(fontName->getCString(), size_t(fontName->getLength()));
        g.fileKey.assign(fileKey->getCString(), size_t(fileKey->getLength()));
        g.fontType = fontType;
        stored = true;
      } catch (const std::bad_alloc&) {
        // The map is filled first and already marks the slot as taken, so a failure while copying
        // the strings must reset the whole slot.
        g = GlyphMapSlot();
        PdfSetError(-1);
        break;
      }
    }
  }
  // Reached on every outcome, refused arguments included, so the caller must not use or delete
  // either string afterwards.
  delete fontName;
  delete fileKey;
  return stored;
}

// "C:\fonts\a.ttf" is rewritten in place to "C:/fonts/a.ttf" and gives the key "a.ttf"; a bare
// "a.ttf" has no slash and gives an empty key.
PdfString* PdfSettings::makeGlyphMapKey(char* path) {
  if (path == nullptr) return KeyString("");
  for (char* p = path; *p != 0; ++p)
    if (*p == '\\') *p = '/';
  const char* slash = std::strrchr(path, '/');
  return KeyString(slash != nullptr ? slash + 1 : "");
}

PdfString* PdfSettings::makeGlyphMapKey(uint32_t value) {
  // A 32-bit value needs at most 8 hex digits and the NUL, so nothing is cut; 255 gives "ff".
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", unsigned(value));
  return KeyString(buf);
}

void PdfSettings::clearGlyphMaps() {
  std::lock_guard<std::mutex> hold(GlyphMapLock());
  GlyphMapSlot* slots = GlyphMaps();
  for (int32_t i = 0; i < kGlyphMapSlots; ++i) slots[i] = GlyphMapSlot();
}

int32_t PdfSettings::glyphMapsHeld() {
  std::lock_guard<std::mutex> hold(GlyphMapLock());
  int32_t n = 0;
  for (int32_t i = 0; i < kGlyphMapSlots; ++i) n += GlyphMaps()[i].map.empty() ? 0 : 1;
  return n;
}

const PdfFontList& PdfSettings::fontList() {
  static const PdfFontList list;
  return list;
}

const PdfFontListEntry* PdfSettings::fallbackFont() {
  // The initialiser runs once, so the host's font path is the one reported at the first call; a
  // later change on the host's side is not picked up.
  static const PdfFontListEntry fallback = [] {
    PdfFontListEntry e;
    std::snprintf(e.name, sizeof e.name, "KeloFont");
    e.sourceKind = PdfFontListEntry::kFile;
    e.origin = PdfFontListEntry::kInstalled;
    const char* path = BGetFontFilePath();
    std::snprintf(e.path, sizeof e.path, "%s", path != nullptr ? path : "");
    return e;
  }();
  return &fallback;
}

namespace {

// Configuration tables: unicode-to-unicode files by font-name substring and
// display fonts by name. Entries are never freed while the process runs
// (callers keep the entries they were given); replacing one keeps the old.
struct RemapFile {
  std::string key, file;
};
std::mutex& ConfigLock() {
  static std::mutex m;
  return m;
}
std::vector<RemapFile>& RemapFiles() {
  static std::vector<RemapFile> files;
  return files;
}
using EntryPtr = std::unique_ptr<PdfFontListEntry>;
// The vector holds pointers, so entries keep their address when it grows or when they move to the
// retired list. That is what lets getDisplayFont lend them out.
std::vector<EntryPtr>& DisplayFonts() {
  static std::vector<EntryPtr> fonts;  // live entries
  return fonts;
}
std::vector<EntryPtr>& RetiredDisplayFonts() {
  static std::vector<EntryPtr> retired;  // removed, still lent out
  return retired;
}

}  // namespace

// Changing the file of a known key keeps its place in the search order, while a new key goes last.
// Removing a key that is not set also answers true.
bool PdfSettings::setUnicodeToUnicodeFile(const char* key, const char* fileName) {
  if (key == nullptr || key[0] == 0) return false;
  std::lock_guard<std::mutex> hold(ConfigLock());
  std::vector<RemapFile>& files = RemapFiles();
  try {
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].key != key) continue;
      if (fileName == nullptr)
        files.erase(files.begin() + long(i));
      else
        files[i].file = fileName;
      return true;
    }
    if (fileName != nullptr) files.push_back(RemapFile{key, fileName});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PdfSettings::clearUnicodeToUnicodeFiles() {
  std::lock_guard<std::mutex> hold(ConfigLock());
  RemapFiles().clear();
}

bool PdfSettings::unicodeToUnicodeFile(const char* fontName, char* buf, int32_t size) {
  if (fontName == nullptr || buf == nullptr || size <= 0) return false;
  std::lock_guard<std::mutex> hold(ConfigLock());
  for (const RemapFile& r : RemapFiles()) {
    // The first key found in the name decides: if its file name does not fit, the search ends with
    // false instead of trying later entries.
    if (std::strstr(fontName, r.key.c_str()) == nullptr) continue;
    if (r.file.size() + 1 > size_t(size)) return false;
    std::memcpy(buf, r.file.c_str(), r.file.size() + 1);
    return true;
  }
  return false;
}

bool PdfSettings::setDisplayFont(const char* fontName, const char* path, bool bold, bool italic) {
  if (fontName == nullptr || fontName[0] == 0) return false;
  // Used only for the sizes of its arrays. Text that would not fit is refused, since a shortened
  // name would never equal the full name looked up later.
  PdfFontListEntry probe;
  if (std::strlen(fontName) >= sizeof probe.name) return false;
  if (path != nullptr && std::strlen(path) >= sizeof probe.path) return false;
  std::lock_guard<std::mutex> hold(ConfigLock());
  std::vector<EntryPtr>& fonts = DisplayFonts();
  try {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (std::strcmp(fonts[i]->name, fontName) != 0) continue;
      // Making room first means that a failed allocation leaves the entry in the live list; the
      // move that follows needs no memory.
      RetiredDisplayFonts().reserve(RetiredDisplayFonts().size() + 1);
      RetiredDisplayFonts().push_back(std::move(fonts[i]));
      fonts.erase(fonts.begin() + long(i));
      break;
    }
    // Any earlier entry of that name has been retired by now, so a null path has nothing left to
    // do. An unknown name counts as success too.
    if (path == nullptr) return true;
    EntryPtr e(new PdfFontListEntry());
    std::snprintf(e->name, sizeof e->name, "%s", fontName);
    std::snprintf(e->path, sizeof e->path, "%s", path);
    e->sourceKind = PdfFontListEntry::kFile;
    e->origin = PdfFontListEntry::kInstalled;
    // Bit 0 is bold and bit 1 italic, so a bold italic font has style 3.
    e->style = (bold ? 1 : 0) | (italic ? 2 : 0);
    fonts.push_back(std::move(e));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PdfSettings::clearDisplayFonts() {
  std::lock_guard<std::mutex> hold(ConfigLock());
  std::vector<EntryPtr>& fonts = DisplayFonts();
  std::vector<EntryPtr>& retired = RetiredDisplayFonts();
  try {
    // Room for all entries is reserved before the first one moves, so the lists cannot be left
    // half transferred.
    retired.reserve(retired.size() + fonts.size());
  } catch (const std::bad_alloc&) {
    return;  // kept live rather than lost
  }
  for (EntryPtr& e : fonts) retired.push_back(std::move(e));
  fonts.clear();
}

PdfFontDataCache& PdfSettings::fontDataCache() { return PdfFontDataCache::instance(); }

const PdfFontListEntry* PdfSettings::getDisplayFont(const PdfFont* font) {
  const PdfString* name = font != nullptr ? font->m_name : nullptr;
  if (name == nullptr || name->getLength() == 0) return fallbackFont();
  const char* n = name->getCString();
  // A subset tag ("ABCDEF+") names no family.
  const char* plus = std::strchr(n, '+');
  // "ABCDEF+Arial" has its plus at offset 6 and is looked up as "Arial"; a plus at another offset
  // stays part of the name.
  if (plus != nullptr && plus - n == 6) n = plus + 1;
  {
    // The lock covers only the search of the live entries. The pointer stays valid after it is
    // released, because removal merely retires an entry.
    std::lock_guard<std::mutex> hold(ConfigLock());
    for (const EntryPtr& d : DisplayFonts())
      if (std::strcmp(d->name, n) == 0) return d.get();
  }
  const PdfFontListEntry* e = fontList().find(n, nullptr);
  return e != nullptr ? e : fallbackFont();
}

void PdfSettings::setFontDirs(const char* list) {
  std::lock_guard<std::mutex> hold(FontDirLock());
  std::vector<std::string>& dirs = FontDirs();
  dirs.clear();
  if (list == nullptr) return;
  try {
    std::string all(list);
    size_t start = 0;
    // Empty pieces are dropped: "/a::/b" gives "/a" and "/b". After the last piece start becomes
    // size + 1, which ends the loop.
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) dirs.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  } catch (const std::bad_alloc&) {
    // A list cut short by lack of memory is dropped whole, leaving no folders configured.
    dirs.clear();
  }
}

bool PdfSettings::fontDir(int32_t i, char* buf, int32_t size) {
  std::lock_guard<std::mutex> hold(FontDirLock());
  const std::vector<std::string>& dirs = FontDirs();
  if (i < 0 || size_t(i) >= dirs.size() || size < 1) return false;
  int n = std::snprintf(buf, size_t(size), "%s", dirs[size_t(i)].c_str());
  // A folder that does not fit answers false, though buf then holds its shortened text.
  return n >= 0 && n < size;
}

const PdfSettings& PdfSettings::get() {
  static const PdfSettings settings;
  return settings;
}

// The tables are constant and shared: callers index them by character code and must not free the
// names. Names are matched exactly, including case.
const char* const* PdfSettings::getEncoding(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "MacRomanEncoding") == 0) return kPdfMacRomanEncoding;
  if (std::strcmp(name, "MacExpertEncoding") == 0) return kPdfMacExpertEncoding;
  if (std::strcmp(name, "WinAnsiEncoding") == 0) return kPdfWinAnsiEncoding;
  if (std::strcmp(name, "StandardEncoding") == 0) return kPdfStandardEncoding;
  if (std::strcmp(name, "SymbolEncoding") == 0) return kPdfSymbolEncoding;
  if (std::strcmp(name, "ZapfDingbatsEncoding") == 0) return kPdfZapfDingbatsEncoding;
  return nullptr;
}

uint32_t PdfSettings::nameToUnicode(const char* name) {
  return PdfBuiltinGlyphList::lookupUnicode(name);
}

int32_t PdfSettings::macRomanCode(const char* name) {
  if (name == nullptr) return -1;
  // Codes 255 down to 0: the lowest code of a name wins.
  int32_t found = -1;
  for (int32_t c = 255; c >= 0; --c) {
    const char* n = kPdfMacRomanEncoding[c];
    if (n != nullptr && std::strcmp(n, name) == 0) found = c;
  }
  return found;
}

int32_t PdfSettings::findStdFont(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < kPdfStdFontCount; ++i) {
    if (std::strcmp(kPdfStdFontMetrics[i].name, name) == 0) return i;
  }
  return -1;
}

bool PdfSettings::stdWidth(int32_t index, const char* glyph, int32_t* width) {
  if (index < 0 || index >= kPdfStdFontCount || glyph == nullptr) return false;
  const PdfStdFontMetrics& f = kPdfStdFontMetrics[index];
  // The binary search relies on each font's widths being sorted by glyph name in strcmp order.
  // *width is left alone when the name is not found.
  int32_t lo = 0, hi = f.widthCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    int c = std::strcmp(f.widths[mid].name, glyph);
    if (c == 0) {
      *width = f.widths[mid].width;
      return true;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return false;
}

// Bit 0 selects Courier and is tested before bit 1, which selects Times; with neither it is
// Helvetica. Flags 0x42 (Times bit and italic) give 11, and 0x40000 alone gives 5, Helvetica bold.
int32_t PdfSettings::substituteStdFont(int32_t flags) {
  bool bold = (flags & 0x40000) != 0, italic = (flags & 0x40) != 0;
  // Indexes into the 14: Courier 0..3, Helvetica 4..7, Times 9..12.
  if (flags & 1) return bold ? (italic ? 2 : 1) : (italic ? 3 : 0);
  if (flags & 2) return bold ? (italic ? 10 : 9) : (italic ? 11 : 12);
  return bold ? (italic ? 6 : 5) : (italic ? 7 : 4);
}

void PdfSettings::setStdFontDir(const char* dir) {
  std::lock_guard<std::mutex> hold(FontDirLock());
  try {
    StdFontDir() = dir != nullptr ? dir : kDefaultStdFontDir;
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
  }
}

bool PdfSettings::stdFontFile(int32_t index, char* path, int32_t size) {
  if (index < 0 || index >= kPdfStdFontCount || size < 1) return false;
  const char* host = BGetPDFFontFilePath();
  int n;
  // The host's folder is asked for on each call and wins over the one given to setStdFontDir.
  if (host != nullptr && host[0] != 0) {
    n = std::snprintf(path, size_t(size), "%s/%s.t1", host, kPdfStdFontMetrics[index].fileBase);
  } else {
    std::lock_guard<std::mutex> hold(FontDirLock());
    n = std::snprintf(path, size_t(size), "%s/%s.t1", StdFontDir().c_str(),
                      kPdfStdFontMetrics[index].fileBase);
  }
  // True means that the whole path fitted into the buffer; whether such a file exists is not
  // tested.
  return n > 0 && n < size;
}
