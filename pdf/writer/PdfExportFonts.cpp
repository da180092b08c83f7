// The built-in font table of the export target: the faces documents name,
// as standard, TrueType or CID fonts with their metrics.
#include "pdf/writer/PdfWriterTarget.h"

namespace {

// name, bbox, Flags, Ascent, Descent, ItalicAngle, CapHeight, StemV, script,
// glyphs, explicit widths, default width, last width, special ranges, the
// family measured.
constexpr PdfBuiltinFont kTable[kPdfBuiltinFontCount] = {
    {"Times-Roman", {-568, -215, 2000, 891}, 34, 891, -215, 0, 693, 80, 0, 0, 0, 0, 0, 6, "Times New Roman"},
    {"Helvetica", {-665, -325, 2000, 1006}, 32, 1006, -325, 0, 716, 80, 0, 0, 0, 0, 0, 0, "Arial"},
    {"Courier New", {-122, -680, 623, 1021}, 35, 833, -300, 0, 571, 80, 0, 0, 0, 0, 0, 6, "Courier New"},
    {"Symbol", {-180, -293, 1090, 1010}, 4, 1005, -220, 0, 693, 80, 0, 0, 0, 0, 0, 0, "Symbol"},
    {"Tahoma", {-600, -208, 1338, 1034}, 32, 1000, -207, 0, 727, 80, 0, 224, 224, 500, 500, 6, "Tahoma"},
    {"Arial", {-665, -325, 2000, 1006}, 32, 1006, -325, 0, 500, 80, 0, 224, 97, 500, 1000, 6, "Arial"},
    {"ArialUnicodeMS", {-1011, -330, 2260, 1078}, 32, 1069, -271, 0, 716, 80, 0, 224, 224, 500, 500, 6, "Arial Unicode MS"},
    {"ArialNarrow", {-182, -307, 1000, 1086}, 32, 936, -212, 0, 716, 80, 0, 224, 224, 500, 500, 0, "Arial Narrow"},
    {"Palatino Linotype", {-170, -289, 1073, 1058}, 34, 1031, -260, 0, 692, 80, 0, 224, 224, 500, 500, 0, "Palatino Linotype"},
    {"Verdana", {-560, -303, 1523, 1005}, 32, 1005, -210, 0, 727, 80, 0, 224, 224, 500, 500, 0, "Verdana"},
    {"ComicSansMS", {-93, -293, 1263, 1102}, 32, 1102, -292, 0, 714, 80, 0, 224, 224, 500, 500, 0, "Comic Sans MS"},
    {"Calibri", {-503, -307, 1240, 1026}, 32, 750, -250, 0, 632, 80, 0, 224, 224, 500, 500, 0, "Calibri"},
    {"Garamond", {-139, -306, 1162, 986}, 34, 866, -263, 0, 620, 80, 0, 224, 224, 500, 500, 0, "Garamond"},
    {"Georgia", {-173, -217, 1167, 916}, 34, 917, -219, 0, 692, 80, 0, 224, 224, 500, 500, 0, "Georgia"},
    {"Wingdings", {0, -210, 1358, 898}, 4, 898, -210, 0, 722, 80, 0, 224, -1, 1000, 1000, 0, "Wingdings"},
    {"Webdings", {0, -200, 1000, 800}, 4, 800, -200, 0, 700, 80, 0, 224, -1, 1000, 1000, 0, "Webdings"},
    {"LucidaSans", {-50, -205, 1005, 965}, 32, 965, -205, 0, 723, 80, 0, 224, 224, 500, 500, 0, "Lucida Sans"},
    {"LucidaSansUnicode", {-1100, -390, 1663, 1071}, 32, 1048, -250, 0, 723, 80, 0, 224, 224, 500, 500, 0, "Lucida Sans Unicode"},
    {"Batang", {0, -154, 1000, 861}, 34, 861, -154, 0, 692, 80, 5, 95, 95, 1000, 1000, 0, "Batang"},
    {"Gulim", {0, -154, 1000, 861}, 32, 861, -154, 0, 692, 80, 5, 95, 95, 1000, 1000, 0, "Gulim"},
    {"Dotum", {0, -154, 1000, 861}, 32, 861, -154, 0, 692, 80, 5, 95, 95, 1000, 1000, 0, "Dotum"},
    {"Gungsuh", {0, -154, 1000, 861}, 34, 861, -154, 0, 692, 80, 5, 95, 95, 1000, 1000, 0, "Gungsuh"},
    {"MalgunGothic", {-963, -443, 1950, 1000}, 32, 1000, -250, 0, 715, 80, 5, 95, 95, 1000, 1000, 0, "Malgun Gothic"},
    {"SimSun", {-8, -145, 1000, 859}, 34, 859, -141, 0, 700, 80, 1, 0, 0, 500, 500, 0, "SimSun"},
    {"MingLiU", {-29, -140, 1000, 860}, 33, 860, -140, 0, 700, 80, 2, 0, 0, 500, 500, 0, "MingLiU"},
    {"MotoyaLMaru", {0, -141, 1000, 859}, 32, 859, -141, 0, 700, 80, 3, 0, 0, 500, 500, 0, "MotoyaLMaru"},
    {"MSPGothic", {-121, -137, 996, 859}, 32, 859, -137, 0, 700, 80, 3, 0, 0, 500, 500, 0, "MS PGothic"},
    {"MSPMincho", {-82, -137, 996, 859}, 34, 859, -137, 0, 700, 80, 3, 0, 0, 500, 500, 0, "MS PMincho"},
    {"KSpecial1", {0, -154, 1000, 861}, 32, 861, -154, 0, 692, 80, 6, 95, 95, 1000, 1000, 0, "Gulim"},
    {"CSpecial2", {-29, -140, 1000, 860}, 32, 860, -140, 0, 700, 80, 2, 95, 95, 1000, 1000, 0, "MingLiU"},
    {"JSpecial1", {-121, -137, 996, 859}, 32, 859, -137, 0, 700, 80, 3, 0, 0, 500, 500, 0, "MS PGothic"},
    {"BatangChe", {0, -154, 1000, 861}, 35, 861, -154, 0, 692, 80, 5, 0, 0, 500, 500, 0, "BatangChe"},
    {"GulimChe", {0, -154, 1000, 861}, 33, 861, -154, 0, 692, 80, 5, 0, 0, 500, 500, 0, "GulimChe"},
    {"DotumChe", {0, -154, 1000, 861}, 33, 861, -154, 0, 692, 80, 5, 0, 0, 500, 500, 0, "DotumChe"},
    {"GungsuhChe", {0, -154, 1000, 861}, 35, 861, -154, 0, 692, 80, 5, 0, 0, 500, 500, 0, "GungsuhChe"},
    // No script of their own in the table: Adobe-Japan1 (UniJIS-UCS2-H),
    // half-width ASCII.
    {"MSGothic", {0, -141, 1000, 859}, 33, 859, -141, 0, 700, 80, 0, 95, 95, 500, 500, 0, "MS Gothic"},
    {"MSMincho", {0, -141, 1000, 859}, 35, 859, -141, 0, 700, 80, 0, 95, 95, 500, 500, 0, "MS Mincho"},
};

}  // namespace

// The index is the row's position in kTable, so 0 gives Times-Roman and 5 gives Arial, while -1 or
// kPdfBuiltinFontCount gives null, which callers must test for. A row inserted or moved mid-table
// changes the index of the rows after it, so any index kept elsewhere would then name another
// font. The bound is the declared count and not the rows written: one row too many fails to
// compile, but one too few compiles, and the last index then returns a non-null entry that no row
// filled. The entry is constant static storage, valid for the whole run and not to be freed.
const PdfBuiltinFont* PdfBuiltinFontAt(int32_t index) {
  return index >= 0 && index < kPdfBuiltinFontCount ? &kTable[index] : nullptr;
}
