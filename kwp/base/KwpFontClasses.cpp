/*
 * Finds the line-height figure for a font from its face name. The name is packed into bytes and
 * looked up in a fixed table, which gives a class, and the class is the index into a second table
 * of heights. LineFontClass chooses a fallback class and leaves the lookup to MapFontName; the
 * caller then passes the class to GetFontMetricValue. Arial, for example, gives class 50 and so
 * 114.7.
 */
#include "kwp/base/KwpFontClasses.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// fontClass is an index into kLineHeights, so it has to stay within 0 to 95. Many names share a
// class, and changing one height therefore changes it for all the fonts of that class.
struct FaceClass {
  const char16_t* name;
  int32_t fontClass;
};

// Face names by class; the first equal packed name wins.
const FaceClass kFaceClasses[] = {
    {u"Arial Unicode MS", 0},
    {u"\uB9D1\uC740 \uACE0\uB515", 1},
    {u"Viner Hand ITC", 2},
    {u"Papyrus", 3},
    {u"Lucida Sans Unicode", 4},
    {u"Jokerman", 5},
    {u"\uD734\uBA3C\uD3B8\uC9C0\uCCB4", 5},
    {u"\uC724\uB514\uC790\uC778\uACE0\uB515", 5},
    {u"Bauhaus 93", 6},
    {u"Padauk", 7},
    {u"\uD734\uBA3C\uC544\uBBF8\uCCB4", 8},
    {u"Arial Black", 9},
    {u"\uC724\uB514\uC790\uC778\uBA85\uC870", 9},
    {u"Comic Sans MS", 10},
    {u"\uD734\uBA3C\uC61B\uCCB4", 11},
    {u"Lucida Handwriting", 12},
    {u"Palatino Linotype", 13},
    {u"Vineta BT", 13},
    {u"Kristen ITC", 14},
    {u"\uD734\uBA3C\uB465\uADFC\uD5E4\uB4DC\uB77C\uC778", 15},
    {u"Fences", 15},
    {u"Forte", 15},
    {u"Lucida Calligraphy", 15},
    {u"Goudy Stout", 16},
    {u"Curlz MT", 17},
    {u"Segoe UI", 17},
    {u"Ravie", 17},
    {u"Matura MT Script Capitals", 17},
    {u"\uD6C8\uBBFC\uC77C\uBCF8\uC5B4sJIS", 17},
    {u"Algerian", 18},
    {u"OldDreadfulNo7 BT", 18},
    {u"MT Extra", 19},
    {u"Tempus Sans ITC", 19},
    {u"MingLiU", 19},
    {u"MS Gothic", 19},
    {u"MS Mincho", 19},
    {u"MS PGothic", 19},
    {u"MS PMincho", 19},
    {u"MS UI Gothic", 19},
    {u"NSimSun", 19},
    {u"PMingLiU", 19},
    {u"SimSun", 19},
    {u"SimHei", 19},
    {u"\u5B8B\u4F53", 19},
    {u"Pristina", 20},
    {u"Sylfaen", 21},
    {u"Blackadder ITC", 22},
    {u"Elephant", 22},
    {u"Umbra BT", 22},
    {u"Snap ITC", 23},
    {u"Bradley Hand ITC", 24},
    {u"Gill Sans Ultra Bold", 24},
    {u"Rage Italic", 25},
    {u"Harlow Solid Italic", 26},
    {u"Snell BT", 27},
    {u"Bookshelf Symbol 4", 27},
    {u"Bookshelf Symbol 3", 28},
    {u"Bookshelf Symbol 6", 28},
    {u"Brush Script MT", 28},
    {u"Century Gothic", 28},
    {u"Symbol", 28},
    {u"VAGRounded BT", 28},
    {u"UnivrstyRoman BT", 28},
    {u"MS Reference Specialty", 28},
    {u"Wide Latin", 29},
    {u"Freehand591 BT", 30},
    {u"Geometr231 BT", 30},
    {u"Showcard Gothic", 30},
    {u"Book Antiqua", 31},
    {u"BrushScript BT", 31},
    {u"ZapfCalligr BT", 31},
    {u"Palatino Bold", 31},
    {u"Gill Sans Ultra Bold Condensed", 32},
    {u"CentSchbook BT", 33},
    {u"Century", 33},
    {u"Century Schoolbook", 33},
    {u"Geometr231 Hv BT", 33},
    {u"Gill Sans MT Condensed", 33},
    {u"Script MT Bold", 33},
    {u"Stencil BT", 33},
    {u"Blippo Blk BT", 34},
    {u"Dutch801 XBd BT", 34},
    {u"Castellar", 34},
    {u"Nina", 34},
    {u"Palatino", 34},
    {u"ParkAvenue BT", 34},
    {u"Tahoma", 34},
    {u"Magneto", 35},
    {u"Vladimir Script", 35},
    {u"Verdana", 36},
    {u"MS Reference Sans Serif", 36},
    {u"Dutch801 Rm BT", 37},
    {u"Impact", 37},
    {u"Mistral", 37},
    {u"Old English Text MT", 37},
    {u"SnowCap BT", 37},
    {u"Vivaldi", 37},
    {u"Calibri", 38},
    {u"Candara", 38},
    {u"Constantia", 38},
    {u"Cooper Blk BT", 38},
    {u"Cooper BlkIt BT", 38},
    {u"Corbel", 38},
    {u"Agency FB", 39},
    {u"Freefrm721 BT", 39},
    {u"Stencil", 39},
    {u"Perpetua Titling MT", 39},
    {u"Bernard MT Condensed", 40},
    {u"HolidayPi BT", 40},
    {u"Juice ITC", 40},
    {u"NewspaperPi BT", 41},
    {u"PTBarnum BT", 41},
    {u"Gill Sans MT Ext Condensed Bold", 42},
    {u"NewsGoth BT", 42},
    {u"Shotgun BT", 42},
    {u"Bodoni MT", 43},
    {u"BroadwayEngraved BT", 43},
    {u"FuturaBlack BT", 43},
    {u"GeoSlab703 Md BT", 43},
    {u"GeoSlab703 XBd BT", 43},
    {u"GoudyHandtooled BT", 43},
    {u"Goudy Old Style", 43},
    {u"Incised901 Ct BT", 43},
    {u"Informal Roman", 43},
    {u"Informal011 BT", 43},
    {u"Maiandra GD", 43},
    {u"Swis721 Blk BT", 43},
    {u"Swis721 BT", 43},
    {u"Swis721 Lt BT", 43},
    {u"WeddingText BT", 43},
    {u"Engravers MT", 44},
    {u"Gloucester MT Extra Condensed", 44},
    {u"High Tower Text", 44},
    {u"Trebuchet MS", 44},
    {u"Bodoni MT Black", 45},
    {u"Felix Titling", 45},
    {u"Bodoni MT Condensed", 46},
    {u"Bookman Old Style", 46},
    {u"Cambria", 46},
    {u"Cambria Math", 46},
    {u"Consolas", 46},
    {u"Harrington", 46},
    {u"Exotc350 DmBd BT", 46},
    {u"Rockwell Condensed", 46},
    {u"Lucida Sans Typewriter", 46},
    {u"Rockwell", 46},
    {u"Rockwell Extra Bold", 46},
    {u"Edwardian Script ITC", 47},
    {u"Freestyle Script", 47},
    {u"FormalScrp421 BT", 47},
    {u"Latha Bright", 47},
    {u"Lucida Bright", 47},
    {u"Imprint MT Shadow", 47},
    {u"Lucida Fax", 47},
    {u"Lucida Sans", 47},
    {u"Staccato555 BT", 47},
    {u"Balloon XBd BT", 48},
    {u"Arial Narrow", 49},
    {u"Bodoni MT Poster Compressed", 49},
    {u"Cooper Black", 49},
    {u"Perpetua", 49},
    {u"Onyx", 49},
    {u"Arial", 50},
    {u"Eras Demi ITC", 50},
    {u"Estrangelo Edessa", 50},
    {u"Euro Batang", 50},
    {u"Euro Dotum", 50},
    {u"Euro Gulim", 50},
    {u"Euro Gungso", 50},
    {u"Gautami", 50},
    {u"Helvetica", 50},
    {u"Bookshelf Symbol 1", 50},
    {u"Bookshelf Symbol 2", 50},
    {u"Shruti", 50},
    {u"Latha", 50},
    {u"Times New Roman", 50},
    {u"Mangal", 50},
    {u"MV Boli", 50},
    {u"Raavi", 50},
    {u"Tunga", 50},
    {u"Chiller", 51},
    {u"Calisto MT", 51},
    {u"Americana BT", 52},
    {u"Arial Rounded MT Bold", 52},
    {u"Courier10 BT", 52},
    {u"Eras Bold ITC", 53},
    {u"Gill Sans MT", 53},
    {u"Orbit-B BT", 53},
    {u"Ribbon131 Bd BT", 53},
    {u"Garamond", 54},
    {u"Poor Richard", 55},
    {u"Berlin Sans FB Demi", 56},
    {u"Broadway", 57},
    {u"Courier New", 57},
    {u"Microsoft Sans Serif", 57},
    {u"Eras Light ITC", 58},
    {u"Franklin Gothic Book", 58},
    {u"Franklin Gothic Demi", 58},
    {u"Franlin Gothic Demi Cond", 58},
    {u"Franklin Gothic Medium", 58},
    {u"Franklin Gothic Medium Cond", 58},
    {u"Franklin Gothic Heavy", 58},
    {u"Californian FB", 59},
    {u"Georgia", 59},
    {u"Impuls BT", 59},
    {u"Centaur", 60},
    {u"French Script MT", 60},
    {u"Wingdings 3", 60},
    {u"Eras Medium ITC", 61},
    {u"Baskerville Old Face", 61},
    {u"Britannic Bold", 62},
    {u"Wingdings", 63},
    {u"Bell MT", 64},
    {u"Copperplate Gothic Bold", 65},
    {u"Bookshelf Symbol 5", 66},
    {u"Monotype Corsiva", 67},
    {u"Tw Cen MT", 68},
    {u"Kunstler Script", 69},
    {u"H_MULTI2", 70},
    {u"Berlin Sans FB", 71},
    {u"Copperplate Gothic Light", 71},
    {u"Niagara Engraved", 72},
    {u"Niagara Solid", 72},
    {u"H_PROSYM", 73},
    {u"H_MULTI1", 74},
    {u"Tw Cen MT Condensed Extra Bold", 75},
    {u"Footlight MT Light", 76},
    {u"Wingdings 2", 77},
    {u"Colonna MT", 77},
    {u"H_ESPERANTO", 78},
    {u"Haettenschweiler", 79},
    {u"Parchment", 80},
    {u"Tw Cen MT Condensed", 81},
    {u"Modern No. 20", 82},
    {u"CopprplGoth BT", 83},
    {u"BankGothic Md BT", 84},
    {u"OCR A Extended", 85},
    {u"MS Outlook", 86},
    {u"Playbill", 87},
    {u"Vrinda", 88},
    {u"Bookshelf Symbol 7", 89},
    {u"H_CIRNUM", 89},
    {u"H_EQSYM1", 89},
    {u"H_EQSYM2", 89},
    {u"H_KEYBD", 89},
    {u"Webdings", 89},
    {u"VisualUI", 89},
    {u"Marlett", 89},
    {u"MaritimeReversed BT", 89},
    {u"Lucida Console", 89},
    {u"H_HEBREW", 89},
    {u"Kartika", 89},
    {u"\uC2E0\uBA85\uC870\uD655\uC7A5\uD558\uB098", 89},
    {u"\uC2E0\uBA85\uC870\uD655\uC7A5\uB458", 89},
    {u"\uC2E0\uBA85\uC870\uD655\uC7A5\uC14B", 89},
    {u"\uC57D\uBB3C", 89},
    {u"\uC601\uBB38\uAFB8\uBBF8\uAE30(\uAC00)", 89},
    {u"\uC601\uBB38\uAFB8\uBBF8\uAE30(\uB098)", 89},
    {u"\uC601\uBB38\uAFB8\uBBF8\uAE30(\uB2E4)", 89},
    {u"\uCABD\uC790", 89},
    {u"\uD654\uC0B4\uD45C", 89},
    {u"\uD6C8\uBBFC\uACE0\uC5B4\uBA85\uC870", 89},
    {u"\uD6C8\uBBFC\uC77C\uC5B4\uC911\uACE0\uB515", 89},
    {u"Palace Script MT", 90},
    {u"Microsoft YaHei", 91},
    {u"\uC724\uB514\uC790\uC778\uC6F9\uACE0\uB515", 93},
    {u"\uC724\uB514\uC790\uC778\uC6F9\uBA85\uC870", 93},
    {u"\uD55C\uCEF4\uBC14\uD0D5\uD655\uC7A5", 94},
    {u"\uD55C\uC591\uC2E0\uBA85\uC870", 94},
    {u"\uC2E0\uBA85 \uB514\uB098\uB8E8", 94},
    {u"\uD734\uBA3C\uBAA8\uC74CT", 95},
    {u"\uD734\uBA3C\uC5D1\uC2A4\uD3EC", 95},
};

// Entry 50 is 114.7 and entry 95 is 145.5. The position is the class number, and the figures do
// not fall steadily (class 6 has 147.3, class 7 has 148), so sorting the list or inserting a value
// in the middle would give fonts the wrong height. No face name carries class 92, whose height is
// 131: it is the fallback of LineFontClass().
const double kLineHeights[96] = {
    175.5, 175, 162.3, 158.5, 155, 152, 147.3, 148, 141, 141.5, 139.45, 137.9, 138.7, 135.7, 136.7, 136, 136.9, 133.5, 132.5, 130.4, 131.5, 132, 128.5, 128.7, 124.75, 125.7, 126.23, 126.6, 122.75, 123, 123.5, 124, 124.5, 120.25, 120.5, 121, 121.3, 121.7, 122, 118.25, 118.73, 119, 119.5, 120, 116.25, 116.7, 117.2, 117.5, 118, 114.3, 114.7, 115, 115.2, 115.7, 112.25, 112.35, 112.4, 112.6, 112.8, 113.2, 113.7, 114, 110.25, 110.7, 111, 111.2, 111.7, 112, 108.25, 108.7, 109.2, 109.7, 106.75, 107, 107.3, 107.7, 115, 105.3, 105.6, 105.8, 106, 106.25, 106.5, 103.7, 104, 102.7, 103.1, 100.3, 101.2, 99, 91.5, 173.3, 131, 213.3, 167.8, 145.5
};

// The packed byte form of a zero-terminated UTF-16 name into out (at most
// capacity - 1 bytes, terminated).
void pack(const char16_t* name, char* out, size_t capacity) {
  size_t n = 0;
  // Each turn asks for room for two bytes and the terminator, so the two-byte case below needs no
  // check of its own. With a capacity of 72 the last turn can start at n = 69 and end at 71, which
  // is where the terminator goes. A null name packs to an empty string.
  for (; name != nullptr && *name != 0 && n + 2 < capacity; ++name) {
    uint16_t u = static_cast<uint16_t>(*name);
    if (u < 128) {
      out[n++] = static_cast<char>(u);
    } else if (u < 256) {
      // All units from 128 to 255 become the same space, so names that differ only there pack
      // alike, and a packed form cannot be turned back into its name.
      out[n++] = ' ';
    } else {
      // High byte first: U+B9D1 becomes B9 D1.
      out[n++] = static_cast<char>(u >> 8);
      out[n++] = static_cast<char>(u & 0xFF);
    }
  }
  out[n] = 0;
}

}  // namespace

// A null, empty, overlong or unlisted name gets defaultClass back unchecked, so the caller decides
// what such a font means. Matching is exact, letter case included: "Arial" is class 50, while
// "arial" is not found.
int32_t MapFontName(const uint16_t* faceName, int32_t defaultClass) {
  if (faceName == nullptr) return defaultClass;
  // Face names are at most 32 units; longer names match nothing.
  char16_t name[34];
  size_t len = 0;
  while (faceName[len] != 0 && len < 33) {
    name[len] = static_cast<char16_t>(faceName[len]);
    ++len;
  }
  // A name of 32 units stops the loop at len 32 and passes; len reaches 33 only when the first 33
  // units are all non-zero.
  if (len >= 33) return defaultClass;
  name[len] = 0;
  // 32 units of two bytes each plus the terminator need 65 bytes, so pack() does not cut a name
  // short here.
  char packed[72];
  pack(name, packed, sizeof(packed));
  // The table's names packed once, the first entry of a name kept: every
  // line's height asks, and packing the whole table each time cost a
  // document's layout a few per cent.
  static const std::unordered_map<std::string, int32_t> byName = [] {
    // Runs once, at the first lookup that gets this far. C++ makes other threads wait while a
    // local static is being built, and afterwards the map is only read.
    std::unordered_map<std::string, int32_t> map;
    for (const FaceClass& entry : kFaceClasses) {
      char candidate[72];
      pack(entry.name, candidate, sizeof(candidate));
      // emplace() leaves an existing key alone, which is what keeps the first entry; assigning
      // through operator[] would keep the last one.
      map.emplace(candidate, entry.fontClass);
    }
    return map;
  }();
  // The key has gone through the same pack() as the table's names. Both sides have to keep using
  // one packing, or listed names would no longer be found.
  const auto found = byName.find(packed);
  return found != byName.end() ? found->second : defaultClass;
}

double GetFontMetricValue(int32_t fontClass) {
  // A class outside the table gets 115.0 instead of a read past its end, so a caller may use -1 as
  // the default class of MapFontName(). The bound 95 has to change together with the size of
  // kLineHeights.
  if (fontClass < 0 || fontClass > 95) return 115.0;
  return kLineHeights[fontClass];
}

// An unlisted name that starts with a unit below 0x100 gets class 50 (114.7) for Latin text and
// class 92 (131) for other text. A null or empty name gets 92 in both cases.
int32_t LineFontClass(const uint16_t* faceName, bool latin) {
  const bool empty = faceName == nullptr || faceName[0] == 0;
  // The empty test has to come before faceName[0] is read, because faceName may be null. Only the
  // first unit decides: an unlisted name that starts with U+B9D1 falls back to 92 even when latin
  // is true.
  const int32_t fallback = latin && !empty && faceName[0] < 0x100 ? 50 : 92;
  // The fallback matters only on a miss. A listed name keeps its own class whatever latin says:
  // Verdana is 36 (121.3) either way.
  return empty ? fallback : MapFontName(faceName, fallback);
}
