/*
 * Turns one of three sources, a caller's or environment's path list, fontconfig's view of the
 * machine, or a fixed list, into readable font paths copied into caller-supplied slots. The
 * fontconfig scan runs once, on first need: faces are gathered, picked family by family into an
 * ordered path list, and the picked ones kept with their names, style and character set.
 * Describing a file and testing its coverage read that same kept result, so both depend on the
 * installed list and not on the setting. Every list, whatever its source, passes the same filter
 * for fit and readability on the way out.
 */
#include "platform/KrSystemFontList.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/KrFontStandIns.h"

namespace {

// Latin, Greek and Cyrillic first: the first face is the engine's default
// face. Then Chinese, Japanese and Korean, Thai and Arabic, then the STIX
// faces equations are set in.
const char kFixedList[] =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf:"
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf:"
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc:"
    "/usr/share/fonts/opentype/tlwg/Loma.otf:"
    "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Regular.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Italic.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-Bold.otf:"
    "/usr/share/fonts/opentype/stix/STIXGeneral-BoldItalic.otf";

// The default face's family, listed before everything else.
const char kDefaultFamily[] = "DejaVu Sans";

// After the stand-in families: the faces kept for what they cover (the
// default face's other styles and DejaVu's other families for Latin, Greek,
// Cyrillic, Hebrew and Arabic; Chinese; Thai; Arabic; equations).
const char* const kScriptFamilies[] = {
    "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "WenQuanYi Micro Hei",
    "Loma",        "Amiri",        "STIXGeneral",
};

// Built on first use, so it can be set even while other static objects are still being
// constructed.
std::string& Override() {
  static std::string value;
  return value;
}
// Kept apart from the text because an empty override still counts: it bypasses KR_SYSTEM_FONTS and
// leads to the installed list.
bool gHasOverride = false;

// One installed face as fontconfig describes it.
struct Face {
  std::string path;
  std::vector<std::string> families;
  std::string english;  // the family in English, else the first one
  int weight = FC_WEIGHT_REGULAR;
  bool italic = false;
  bool normalWidth = true;
  // Face has no destructor and a move merely copies this pointer, so code that drops a Face must
  // release the reference itself.
  FcCharSet* charset = nullptr;  // a reference of its own, or null
};

// Tries every name the face carries, so a localized name matches as well as the English one.
bool HasFamily(const Face& f, const char* family) {
  for (const std::string& name : f.families) {
    if (KrFontFamilyEquals(name.c_str(), family)) return true;
  }
  return false;
}

std::vector<Face> ListFaces() {
  std::vector<Face> faces;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE, FC_INDEX,
                       FC_CHARSET, static_cast<char*>(nullptr));
  // The empty pattern matches every font; the object set limits which properties come back.
  FcFontSet* set =
      pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
    // The engine opens the first face of a file only.
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index != 0) continue;
    Face f;
    f.path = reinterpret_cast<const char*>(file);
    FcChar8* family = nullptr;
    // FC_FAMILY and FC_FAMILYLANG run in parallel: the nth language belongs to the nth name. The
    // first name tagged "en" wins.
    for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      if (family == nullptr) continue;
      f.families.emplace_back(reinterpret_cast<const char*>(family));
      FcChar8* lang = nullptr;
      if (f.english.empty() && FcPatternGetString(p, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
          lang != nullptr && std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0) {
        f.english = f.families.back();
      }
    }
    if (f.english.empty() && !f.families.empty()) f.english = f.families.front();
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) == FcResultMatch && charset != nullptr) {
      // The set read above belongs to the pattern, which goes away with the font set below; the
      // extra reference keeps it alive in the Face.
      f.charset = FcCharSetCopy(charset);
    }
    // A property the pattern lacks leaves its variable untouched, so these defaults and the Face's
    // regular weight stand.
    int slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &width);
    // Oblique faces count as italic too.
    f.italic = slant != FC_SLANT_ROMAN;
    f.normalWidth = width == FC_WIDTH_NORMAL;
    // A face without any family name could never be picked by family, so it is dropped and its
    // charset reference returned.
    if (!f.families.empty()) {
      faces.push_back(std::move(f));
    } else if (f.charset != nullptr) {
      FcCharSetDestroy(f.charset);
    }
  }
  if (set != nullptr) FcFontSetDestroy(set);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return faces;
}

// The faces of one family in the order regular, bold, italic, bold italic:
// for each, the face of that slant nearest the weight (regular 80, bold
// 200), normal widths before condensed or expanded ones.
void AppendFamily(const std::vector<Face>& faces, const char* family, bool regularOnly,
                  std::vector<std::string>& out) {
  for (int style = 0; style < (regularOnly ? 1 : 4); ++style) {
    const bool wantBold = (style & 1) != 0, wantItalic = (style & 2) != 0;
    const int wantWeight = wantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const Face* best = nullptr;
    int bestCost = 0;
    for (const Face& f : faces) {
      // Demibold (180) and up compete only for the bold places, so a family with just a regular
      // face adds nothing there rather than listing that face twice.
      if (f.italic != wantItalic || (f.weight >= FC_WEIGHT_DEMIBOLD) != wantBold) continue;
      if (!HasFamily(f, family)) continue;
      // The 1000 exceeds any weight difference, so width decides first. For bold at normal width,
      // a demibold costs 20 and a black (210) costs 10, so the black is taken; on a tie the
      // earlier face stays.
      const int cost = std::abs(f.weight - wantWeight) + (f.normalWidth ? 0 : 1000);
      if (best == nullptr || cost < bestCost) {
        best = &f;
        bestCost = cost;
      }
    }
    if (best == nullptr) continue;
    bool listed = false;
    for (const std::string& p : out) listed = listed || p == best->path;
    if (!listed) out.push_back(best->path);
  }
}

// Empty pieces are dropped: "a::b" gives "a" and "b", and an empty text gives no paths.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) paths.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

// The installed list, worked out once per process: a machine's fonts do not
// change while the engine runs.
struct Installed {
  std::vector<std::string> paths;
  std::vector<Face> faces;                         // the listed ones
  std::unordered_map<std::string, size_t> byPath;  // into faces
};

const Installed& InstalledList() {
  static Installed installed;
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<Face> faces = ListFaces();
    std::vector<std::string>& paths = installed.paths;
    // Only the regular face goes in here, to hold first place; later passes add the family's other
    // styles.
    AppendFamily(faces, kDefaultFamily, true, paths);
    for (int32_t i = 0; i < KrFontStandInCount(); ++i) {
      AppendFamily(faces, KrFontStandInAt(i)->family, false, paths);
    }
    for (const char* family : kScriptFamilies) AppendFamily(faces, family, false, paths);
    // Keep what is known of the listed files; give the other charsets back.
    for (Face& f : faces) {
      bool keep = false;
      // The first face recorded for a path wins; a further one with the same path is released
      // below.
      if (installed.byPath.count(f.path) == 0) {
        for (const std::string& p : paths) keep = keep || p == f.path;
      }
      if (keep) {
        // The size before the push is the index the face is about to get.
        installed.byPath[f.path] = installed.faces.size();
        installed.faces.push_back(std::move(f));
      } else if (f.charset != nullptr) {
        FcCharSetDestroy(f.charset);
      }
    }
    // On this fallback byPath stays empty, so KrSystemFontDescribe answers false and
    // KrSystemFontCovers -1 for the fixed paths.
    if (paths.empty()) paths = SplitList(kFixedList);
  });
  return installed;
}

const std::vector<std::string>& InstalledPaths() { return InstalledList().paths; }

// The pointer stays good while the process runs normally, since the faces vector is not changed
// after the one-time build.
const Face* Described(const char* path) {
  if (path == nullptr) return nullptr;
  const Installed& installed = InstalledList();
  const auto it = installed.byPath.find(path);
  return it == installed.byPath.end() ? nullptr : &installed.faces[it->second];
}

int32_t FillSlots(const std::vector<std::string>& paths, char* slots, int32_t maxCount,
                  int32_t slotBytes) {
  if (slots == nullptr || maxCount <= 0 || slotBytes <= 1) return 0;
  int32_t n = 0;
  for (const std::string& path : paths) {
    if (n >= maxCount) break;
    // The terminating NUL needs a byte: with 256-byte slots a path of 255 bytes fits and one of
    // 256 is skipped.
    if (path.empty() || path.size() >= static_cast<size_t>(slotBytes)) continue;
    if (access(path.c_str(), R_OK) != 0) continue;
    char* slot = slots + static_cast<size_t>(n) * static_cast<size_t>(slotBytes);
    std::memcpy(slot, path.c_str(), path.size() + 1);
    // Advances only after a copy, so skipped paths leave no gaps and do not use up maxCount.
    ++n;
  }
  return n;
}

}  // namespace

void KrSystemFontListSet(const char* list) {
  gHasOverride = list != nullptr;
  Override() = list != nullptr ? list : "";
}

// The override comes before the environment. A non-empty setting is final: if none of its files
// can be read the answer is 0, without falling back to the installed list.
int32_t KrSystemFontListGet(char* slots, int32_t maxCount, int32_t slotBytes) {
  std::string list;
  if (gHasOverride) {
    list = Override();
  } else if (const char* env = std::getenv("KR_SYSTEM_FONTS")) {
    list = env;
  }
  if (list.empty()) return KrSystemFontListInstalled(slots, maxCount, slotBytes);
  return FillSlots(SplitList(list), slots, maxCount, slotBytes);
}

int32_t KrSystemFontListInstalled(char* slots, int32_t maxCount, int32_t slotBytes) {
  return FillSlots(InstalledPaths(), slots, maxCount, slotBytes);
}

// A name that does not fit with its NUL fails outright instead of being cut, and nothing is
// written then. The style is optional; a bold italic face gives 3.
bool KrSystemFontDescribe(const char* path, char* family, int32_t familyBytes, int32_t* style) {
  const Face* f = Described(path);
  if (f == nullptr || family == nullptr || familyBytes <= 0 ||
      f->english.size() >= static_cast<size_t>(familyBytes)) {
    return false;
  }
  std::memcpy(family, f->english.c_str(), f->english.size() + 1);
  if (style != nullptr) {
    *style = (f->weight >= FC_WEIGHT_DEMIBOLD ? 1 : 0) | (f->italic ? 2 : 0);
  }
  return true;
}

int32_t KrSystemFontCovers(const char* path, uint32_t c) {
  const Face* f = Described(path);
  // A listed face for which fontconfig gave no character set is also "not known", which callers
  // must keep apart from 0.
  if (f == nullptr || f->charset == nullptr) return -1;
  return FcCharSetHasChar(f->charset, c) ? 1 : 0;
}

int32_t KrSystemFontListFixed(char* slots, int32_t maxCount, int32_t slotBytes) {
  return FillSlots(SplitList(kFixedList), slots, maxCount, slotBytes);
}
