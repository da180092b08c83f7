#include "pdf/writer/PdfFaceWidths.h"

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/KrFontStandIns.h"
#include "platform/KrSystemFontList.h"

namespace {

constexpr int32_t kSlots = 256;
constexpr int32_t kSlotBytes = 512;

// The best file of the font list for `family` and `style`: the same style
// first, else any face of the family.
bool FindFile(const char* family, int32_t style, char* out) {
  char* slots = static_cast<char*>(PdfMem::alloc(int64_t(kSlots) * kSlotBytes));
  if (slots == nullptr) return false;
  const int32_t n = KrSystemFontListGet(slots, kSlots, kSlotBytes);
  bool found = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int32_t i = 0; i < n && !found; ++i) {
      const char* path = slots + int64_t(i) * kSlotBytes;
      char name[256];
      int32_t faceStyle = 0;
      if (!KrSystemFontDescribe(path, name, sizeof name, &faceStyle)) continue;
      if (!KrFontFamilyEquals(name, family)) continue;
      if (pass == 0 && faceStyle != style) continue;
      std::strncpy(out, path, kSlotBytes - 1);
      out[kSlotBytes - 1] = 0;
      found = true;
    }
  }
  PdfMem::free(slots);
  return found;
}

}  // namespace

// A face file the process read advances from; its entry stays for the
// process (a machine has a few hundred faces at most).
struct PdfFaceFile {
  std::string path;
  int64_t size = 0, modified = 0;  // the file as it was read
  int32_t unitsPerEm = 0;
  std::mutex lock;                                 // guards advances
  std::unordered_map<uint32_t, int32_t> advances;  // kMissing: the face lacks it
};

namespace {

std::mutex gFilesLock;
std::unordered_map<std::string, std::unique_ptr<PdfFaceFile>>& Files() {
  static auto* files = new std::unordered_map<std::string, std::unique_ptr<PdfFaceFile>>();
  return *files;
}

// The entry of a file that FreeType opens (a new one when the file changed
// since), or null.
PdfFaceFile* FileOf(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return nullptr;
  std::lock_guard<std::mutex> hold(gFilesLock);
  std::unique_ptr<PdfFaceFile>& entry = Files()[path];
  if (entry != nullptr && entry->size == int64_t(st.st_size) &&
      entry->modified == int64_t(st.st_mtime)) {
    return entry.get();
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return nullptr;
  FT_Face face = nullptr;
  const bool opens = FT_New_Face(lib, path, 0, &face) == 0;
  const int32_t unitsPerEm = opens ? face->units_per_EM : 0;
  if (opens) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!opens) {
    Files().erase(path);
    return nullptr;
  }
  // An entry of a changed file stays alive for the objects that hold it.
  static std::vector<std::unique_ptr<PdfFaceFile>> replaced;
  if (entry != nullptr) replaced.push_back(std::move(entry));
  entry.reset(new PdfFaceFile());
  entry->path = path;
  entry->size = int64_t(st.st_size);
  entry->modified = int64_t(st.st_mtime);
  entry->unitsPerEm = unitsPerEm;
  return entry.get();
}

}  // namespace

PdfFaceWidths::PdfFaceWidths(const char* family, int32_t style) {
  for (int32_t& key : m_askedKey) key = kMissing;
  if (family == nullptr) return;
  char path[kSlotBytes];
  const char* standIn = KrFontStandInFor(family);
  if (!(standIn != nullptr && FindFile(standIn, style, path)) && !FindFile(family, style, path)) {
    return;
  }
  m_file = FileOf(path);
}

PdfFaceWidths::~PdfFaceWidths() {
  if (m_face != nullptr) FT_Done_Face(static_cast<FT_Face>(m_face));
  if (m_library != nullptr) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool PdfFaceWidths::open() const {
  if (m_face != nullptr) return true;
  if (m_library != nullptr) return false;  // opened once and failed
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  m_library = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, m_file->path.c_str(), 0, &face) != 0) return false;
  m_face = face;
  return true;
}

int32_t PdfFaceWidths::width(uint32_t unicode, int32_t fallback) const {
  if (m_file == nullptr || m_file->unitsPerEm == 0) return fallback;
  const int32_t slot = int32_t((unicode ^ (unicode >> 9)) % kRemembered);
  if (unicode <= INT32_MAX && m_askedKey[slot] == int32_t(unicode)) {
    return m_askedAdvance[slot] == kMissing ? fallback : m_askedAdvance[slot];
  }
  int32_t advance = kMissing;
  bool known = false;
  {
    std::lock_guard<std::mutex> hold(m_file->lock);
    const auto found = m_file->advances.find(unicode);
    if (found != m_file->advances.end()) advance = found->second, known = true;
  }
  if (!known) {
    if (!open()) return fallback;
    FT_Face face = static_cast<FT_Face>(m_face);
    const FT_UInt glyph = FT_Get_Char_Index(face, unicode);
    if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      advance = int32_t((int64_t(face->glyph->metrics.horiAdvance) * 1000 + m_file->unitsPerEm / 2) /
                        m_file->unitsPerEm);
    }
    std::lock_guard<std::mutex> hold(m_file->lock);
    m_file->advances.emplace(unicode, advance);
  }
  if (unicode <= INT32_MAX) {
    m_askedKey[slot] = int32_t(unicode);
    m_askedAdvance[slot] = advance;
  }
  return advance == kMissing ? fallback : advance;
}
