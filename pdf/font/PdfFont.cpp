/*
 * Builds fonts from their dictionaries and gathers what the concrete classes share: descriptor
 * values, the embedded program, a font file on disk and the maps to Unicode. makeFont chooses the
 * class; readFontDescriptor then settles m_type and records the reference of the embedded program,
 * which readEmbFontFile needs, so it has to run first. Programs and ToUnicode maps go through
 * caches tied to the document, so ownership and reference counts matter on each exit path.
 */
#include "pdf/font/PdfFont.h"

#include <cctype>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCIDFont.h"
#include "pdf/font/PdfFontDataCache.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfSettings.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/stream/PdfStream.h"
#include "platform/BFile.h"

namespace {

// Embedded programs and ToUnicode streams larger than this are not read.
constexpr int32_t kMaxFontData = 64 << 20;
constexpr int32_t kMaxToUnicode = 8 << 20;

// The position plus one is the stored stretch, so "Normal" at index 4 becomes 5.
const char* const kStretchNames[9] = {"UltraCondensed", "ExtraCondensed", "Condensed",
                                      "SemiCondensed",  "Normal",         "SemiExpanded",
                                      "Expanded",       "ExtraExpanded",  "UltraExpanded"};

}  // namespace

// Reads the stream from its start into a buffer that grows in steps of 16384 bytes; the caller
// releases it with PdfMem::free. A stream longer than the limit is cut there and still counts as
// read. A null or empty stream and a failed allocation all give null with a length of 0.
uint8_t* PdfReadStreamAll(PdfStream* str, int32_t limit, int32_t* length) {
  *length = 0;
  if (str == nullptr) return nullptr;
  str->reset();
  int32_t cap = 16384, n = 0;
  uint8_t* buf = static_cast<uint8_t*>(PdfMem::alloc(cap));
  if (buf == nullptr) {
    PdfSetError(-1);
    str->close();
    return nullptr;
  }
  for (;;) {
    if (n == cap) {
      if (cap > limit - 16384) break;  // cut at the limit
      uint8_t* grown = static_cast<uint8_t*>(PdfMem::realloc(buf, cap + 16384));
      if (grown == nullptr) {
        PdfSetError(-1);
        // A failed realloc leaves the old block allocated, so it has to be freed here.
        PdfMem::free(buf);
        str->close();
        return nullptr;
      }
      buf = grown;
      cap += 16384;
    }
    int got = str->getBlock(reinterpret_cast<char*>(buf + n), cap - n);
    // An error and the end of data look alike here: what was read before is kept.
    if (got <= 0) break;
    n += got;
  }
  str->close();
  if (n == 0) {
    PdfMem::free(buf);
    return nullptr;
  }
  *length = n;
  return buf;
}

// The font takes over `name`. m_name and m_origName start as the same object, which the destructor
// has to allow for.
PdfFont::PdfFont(const char* tag, int32_t num, int32_t gen, PdfString* name)
    : m_idNum(num), m_idGen(gen), m_name(name), m_origName(name) {
  if (tag != nullptr) m_tag = new PdfString(tag);
}

PdfFont::~PdfFont() {
  delete m_deviceData;
  PdfMem::free(m_glyphMap);
  delete m_tag;
  // m_name is deleted separately just when it has been replaced; otherwise the next line would
  // free the same string twice.
  if (m_name != m_origName) delete m_name;
  delete m_origName;
  delete m_family;
  delete m_embFontName;
  delete m_extFontFile;
}

// Looks for a file named after the font and keeps the first path that opens in m_extFontFile,
// which the font owns. Other font types and names that can't be a plain file name give false, and
// an earlier path is then left in place.
bool PdfFont::findExtFontFile() {
  if (m_name == nullptr || (m_type != fontType1 && m_type != fontTrueType)) return false;
  // The length comparison below refuses names with a zero byte inside, which as C strings would
  // end early and name another file.
  const char* name = m_name->getCString();
  // The name comes from the file: it stays one component of a folder.
  if (name[0] == 0 || name[0] == '.' || std::strchr(name, '/') != nullptr ||
      std::strchr(name, '\\') != nullptr || int32_t(std::strlen(name)) != m_name->getLength())
    return false;
  static const char* const kType1Ext[] = {".pfa", ".pfb", ".ps"};
  static const char* const kTrueTypeExt[] = {".ttf", ".ttc"};
  const char* const* exts = m_type == fontType1 ? kType1Ext : kTrueTypeExt;
  int32_t extCount = m_type == fontType1 ? 3 : 2;
  char dir[1024];
  // Folders are the outer loop, so a ".ps" in the first folder wins over a ".pfa" in the second.
  for (int32_t d = 0; PdfSettings::fontDir(d, dir, sizeof dir); ++d) {
    for (int32_t k = 0; k < extCount; ++k) {
      PdfString* path = new PdfString(dir);
      if (path == nullptr) {
        PdfSetError(-1);
        return false;
      }
      PdfPathAppend(path, name)->append(exts[k]);
      void* f = BFopen(path->getCString(), "rb");
      if (f != nullptr) {
        BFclose(f);
        delete m_extFontFile;
        m_extFontFile = path;
        return true;
      }
      delete path;
    }
  }
  return false;
}

// A missing or unknown Subtype still yields a simple font, of type fontUnknownType, and a missing
// BaseFont leaves the name null, so methods using m_name must test it. The new font owns the name;
// it is deleted here just when no font could be made.
PdfFont* PdfFont::makeFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen,
                           PdfDict* fontDict) {
  PdfObject obj;
  PdfString* name = nullptr;
  if (fontDict->lookup("BaseFont", &obj)->isName()) {
    name = new PdfString(obj.name);
    if (name == nullptr) PdfSetError(-1);
  }
  obj.free();
  int32_t type = fontUnknownType;
  bool composite = false;
  if (fontDict->lookup("Subtype", &obj)->isName()) {
    if (obj.isName("Type1") || obj.isName("MMType1")) type = fontType1;
    if (obj.isName("Type1C")) type = fontType1C;
    if (obj.isName("Type3")) type = fontType3;
    if (obj.isName("TrueType")) type = fontTrueType;
    if (obj.isName("Type0")) composite = true;
  }
  obj.free();
  PdfFont* font;
  if (composite) {
    font = new PdfCIDFont(xref, tag, num, gen, name, fontDict);
  } else {
    font = new PdfSimpleFont(xref, tag, num, gen, name, type, fontDict);
  }
  if (font == nullptr) {
    delete name;
    PdfSetError(-1);
  }
  return font;
}

// Works from weak sources to strong ones: defaults, then hints in the font name, then the
// descriptor. Without a descriptor the first two stand, so "Arial,BoldItalic" ends up with the
// serif, bold and italic flags.
void PdfFont::readFontDescriptor(PdfXRef* xref, PdfDict* dict) {
  m_missingWidth = 0;
  m_flags = kPdfFontSerif;
  m_embFontNum = m_embFontGen = -1;
  if (m_name != nullptr) {
    char lower[256];
    const char* s = m_name->getCString();
    size_t i = 0;
    // The cast matters: tolower is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    for (; s[i] != 0 && i + 1 < sizeof(lower); ++i) lower[i] = char(std::tolower(uint8_t(s[i])));
    lower[i] = 0;
    // The words count anywhere in the name ("Arial,BoldItalic").
    if (std::strstr(lower, "bold") != nullptr) m_flags |= kPdfFontForceBold;
    if (std::strstr(lower, "italic") != nullptr || std::strstr(lower, "oblique") != nullptr)
      m_flags |= kPdfFontItalic;
  }
  PdfObject desc;
  if (!dict->lookup("FontDescriptor", &desc)->isDict()) {
    desc.free();
    return;
  }
  PdfDict* d = desc.dict;
  PdfObject obj;
  // Flags from the file replace the guess from the name altogether instead of being added to it.
  if (d->lookup("Flags", &obj)->isInt()) m_flags = obj.intg;
  obj.free();
  // The second spelling of the key is tried when the first gives no name; obj is freed in between
  // because lookup fills it again.
  if (d->lookup("FontName", &obj)->isName() || (obj.free(), d->lookup("Fontname", &obj)->isName()))
    m_embFontName = new PdfString(obj.name);
  obj.free();
  if (d->lookup("FontFamily", &obj)->isString()) m_family = obj.string->copy();
  obj.free();
  if (d->lookup("FontStretch", &obj)->isName()) {
    for (int32_t i = 0; i < 9; ++i)
      if (std::strcmp(obj.name, kStretchNames[i]) == 0) m_stretch = i + 1;
  }
  obj.free();
  if (d->lookup("FontWeight", &obj)->isNum()) {
    double w = obj.getNum();
    // Just the exact hundreds count: 700 gives 7, while 450 leaves m_weight as it was.
    for (int32_t i = 1; i <= 9; ++i)
      if (w == i * 100) m_weight = i;
  }
  obj.free();

  // Taken once before m_type is rewritten, so the branches below don't depend on the new type.
  bool composite = isCIDFont();
  PdfObject ref;
  // lookupNF leaves the reference unresolved, because its numbers are what readEmbFontFile fetches
  // and caches by. The key decides over the font's Subtype: a simple TrueType font with a FontFile
  // becomes fontType1. The first of the three keys that holds a reference wins.
  if (d->lookupNF("FontFile", &ref)->isRef()) {
    if (composite) {
      m_type = fontCIDType0;
    } else if (m_type != fontType1) {
      m_type = fontType1;
    }
    m_embFontNum = ref.ref.num, m_embFontGen = ref.ref.gen;
  } else if (ref.free(), d->lookupNF("FontFile2", &ref)->isRef()) {
    m_type = composite ? fontCIDType2 : fontTrueType;
    m_embFontNum = ref.ref.num, m_embFontGen = ref.ref.gen;
  } else if (ref.free(), d->lookupNF("FontFile3", &ref)->isRef()) {
    PdfObject str;
    // FontFile3 doesn't tell the format by its key, so the stream's own Subtype has to be read.
    if (ref.fetch(xref, &str)->isStream() && str.stream->getDict() != nullptr) {
      PdfObject sub;
      str.stream->getDict()->lookup("Subtype", &sub);
      bool known = true;
      if (sub.isName("Type1")) {
        m_type = composite ? fontCIDType0 : fontType1;
      } else if (sub.isName("Type1C") || sub.isName("CIDFontType0C")) {
        m_type = composite ? fontCIDType0C : fontType1C;
      } else if (sub.isName("TrueType")) {
        m_type = composite ? fontCIDType2 : fontTrueType;
      } else if (sub.isName("OpenType")) {
        // OpenType is a wrapper: the type known so far says which kind is inside and is turned
        // into its OT or COT counterpart. A type not listed here stays, though the program is
        // still recorded.
        if (m_type == fontTrueType) m_type = fontTrueTypeOT;
        if (m_type == fontType1) m_type = fontType1COT;
        if (m_type == fontCIDType0) m_type = fontCIDType0COT;
        if (m_type == fontCIDType2) m_type = fontCIDType2OT;
      } else {
        known = false;
      }
      // With an unknown Subtype the number stays -1, and readEmbFontFile then answers null.
      if (known) m_embFontNum = ref.ref.num, m_embFontGen = ref.ref.gen;
      sub.free();
    }
    str.free();
  }
  ref.free();
  // MissingWidth keeps the file's number, whereas the lengths below are scaled by 0.001.
  if (d->lookup("MissingWidth", &obj)->isNum()) m_missingWidth = float(obj.getNum());
  obj.free();
  // Zero counts as not given, so the earlier value stays; 905 becomes 0.905.
  if (d->lookup("Ascent", &obj)->isNum() && obj.getNum() != 0)
    m_ascent = float(obj.getNum() * 0.001);
  obj.free();
  if (d->lookup("Descent", &obj)->isNum() && obj.getNum() != 0)
    m_descent = float(obj.getNum() * 0.001);
  obj.free();
  // Descent is kept at or below zero: a file that writes 212 ends up with -0.212.
  if (m_descent > 0) m_descent = -m_descent;
  if (d->lookup("FontBBox", &obj)->isArray()) {
    for (int32_t i = 0; i < 4 && i < obj.array->getLength(); ++i) {
      PdfObject v;
      // An entry that is no number, or is absent from a short array, leaves its old value in
      // m_fontBBox.
      if (obj.array->get(i, &v)->isNum()) m_fontBBox[i] = float(v.getNum() * 0.001);
      v.free();
    }
  }
  obj.free();
  desc.free();
}

// With a null map the result is a map for this stream, shared through the document's cache; with a
// map the stream is merged into it. Null comes back whenever there is no ToUnicode stream, even if
// a map was passed, and that map is then untouched.
PdfToUnicodeMap* PdfFont::readToUnicode(PdfXRef* xref, PdfDict* dict, int32_t bits,
                                        PdfToUnicodeMap* map) {
  PdfObject obj;
  if (!dict->lookup("ToUnicode", &obj)->isStream()) {
    obj.free();
    return nullptr;
  }
  int32_t num = -1, gen = -1;
  dict->lookupRef("ToUnicode", &num, &gen);
  // Merging skips the cache, since its result depends on the caller's map and not on the stream
  // alone.
  PdfFontCache* cache = map == nullptr ? PdfFontCache::of(xref) : nullptr;
  if (cache != nullptr) {
    if (PdfToUnicodeMap* shared = cache->findToUnicode(num, gen)) {
      obj.free();
      return shared;
    }
  }
  int32_t len = 0;
  uint8_t* text = PdfReadStreamAll(obj.stream, kMaxToUnicode, &len);
  obj.free();
  if (text == nullptr) return map;
  if (map == nullptr) {
    map = PdfToUnicodeMap::parseString(reinterpret_cast<char*>(text), len, bits);
  } else {
    map->mergeString(reinterpret_cast<char*>(text), len, bits);
  }
  PdfMem::free(text);
  if (map != nullptr) map->m_refNum = num, map->m_refGen = gen;
  if (cache != nullptr) cache->addToUnicode(map);
  return map;
}

// Passes the font's Unicode values through a second map chosen by font name. `*map` may be
// replaced, and the reference it held is then released. With keepUnremapped off, codes the second
// map doesn't know are missing from the result.
void PdfFont::remapUnicode(PdfXRef* xref, PdfToUnicodeMap** map, uint32_t count,
                           bool keepUnremapped) {
  if (m_name == nullptr) return;
  PdfFontCache* cache = PdfFontCache::of(xref);
  PdfToUnicodeMap* remap = cache != nullptr ? cache->unicodeToUnicode(m_name->getCString()) : nullptr;
  if (remap == nullptr) return;
  PdfToUnicodeMap* from = *map;
  if (from == nullptr) {
    *map = remap;  // the remap's reference passes to the font
    return;
  }
  PdfToUnicodeMap* to = from;
  if (!keepUnremapped) {
    to = new PdfToUnicodeMap();
    if (to != nullptr) to->m_refNum = from->m_refNum, to->m_refGen = from->m_refGen;
  } else if (from->isShared()) {
    // Other holders of a shared map must not see this font's changes, so it is copied first; an
    // unshared one is edited in place.
    to = from->copy();
  }
  if (to == nullptr) {
    PdfSetError(-1);
    remap->decRefCnt();
    return;
  }
  if (count > from->getLength()) count = from->getLength();
  uint32_t units[kPdfMaxUnicodeUnits], out[kPdfMaxUnicodeUnits];
  for (uint32_t c = 0; c < count; ++c) {
    if (from->mapToUnicode(c, units, kPdfMaxUnicodeUnits) <= 0) continue;
    // Just the first unit of a code is looked up, and a hit replaces the code's whole sequence.
    int32_t n = remap->mapToUnicode(units[0], out, kPdfMaxUnicodeUnits);
    if (n > 0) to->setMapping(c, out, n);
  }
  if (to != from) {
    from->decRefCnt();
    *map = to;
  }
  // The reference to remap is given back on each path from here on; it is kept just where the map
  // itself was handed over above.
  remap->decRefCnt();
}

// Answers a block of its own that the caller frees, whether the bytes come from the cache or the
// stream.
uint8_t* PdfFont::readEmbFontFile(PdfXRef* xref, int32_t* length) {
  *length = 0;
  if (m_embFontNum < 0) return nullptr;
  PdfObject ref, str;
  ref.initRef(m_embFontNum, m_embFontGen);
  uint8_t* data = nullptr;
  if (!ref.fetch(xref, &str)->isStream()) {
    // Forgetting the number makes later calls return at once without fetching again.
    m_embFontNum = -1;
    str.free();
    return nullptr;
  }
  // The program read last for this document comes from the font-data
  // cache (as the viewer may have replaced it); others are read and noted.
  PdfFontDataCache& programs = PdfFontDataCache::instance();
  // The address of the document's font cache serves as the document's identity; without one,
  // caching is skipped.
  const void* document = PdfFontCache::of(xref);
  if (PdfSharedFontData* kept = document != nullptr ? programs.findProgram(document, m_embFontNum, m_embFontGen)
                                                     : nullptr) {
    // The bytes are copied so that the result doesn't depend on the cached block, which is
    // released below.
    data = static_cast<uint8_t*>(PdfMem::alloc(kept->length));
    if (data != nullptr) {
      std::memcpy(data, kept->bytes, size_t(kept->length));
      *length = kept->length;
    } else {
      PdfSetError(-1);
    }
    programs.release(kept);
  } else {
    data = PdfReadStreamAll(str.stream, kMaxFontData, length);
    if (data != nullptr && document != nullptr) {
      // If no block can be had the program just isn't cached; the data read is still returned.
      if (PdfSharedFontData* block = programs.acquire(data, *length)) {
        programs.keepProgram(document, m_embFontNum, m_embFontGen, block);
        programs.release(block);
      }
    }
  }
  str.free();
  return data;
}
