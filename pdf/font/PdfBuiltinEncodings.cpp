/*
 * Maps a character code to a glyph name in one of eight built-in encodings. Two of the tables are
 * spelled out here, and the others come in through the includes; they share one shape, an array
 * indexed directly by the code, with null where the encoding assigns nothing. A caller names an
 * encoding by its position constant: table() turns that into an array, and name() adds the range
 * check and reads one entry. The data is constant and there is no state, so calls can come in any
 * order.
 */
#include "pdf/font/PdfBuiltinEncodings.h"

#include "pdf/font/PdfCffTables.h"
#include "pdf/font/PdfStdFontData.h"

// clang-format off
// The Mac expert set: small capitals, old-style figures, fractions, superior
// and inferior figures and letters (165 codes).
const char* const kPdfMacExpertEncoding[256] = {
    nullptr, nullptr, nullptr, nullptr,  // 0
    nullptr, nullptr, nullptr, nullptr,  // 4
    nullptr, nullptr, nullptr, nullptr,  // 8
    nullptr, nullptr, nullptr, nullptr,  // 12
    nullptr, nullptr, nullptr, nullptr,  // 16
    nullptr, nullptr, nullptr, nullptr,  // 20
    nullptr, nullptr, nullptr, nullptr,  // 24
    nullptr, nullptr, nullptr, nullptr,  // 28
    "space", "exclamsmall", "Hungarumlautsmall", "centoldstyle",  // 32
    "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",  // 36
    "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader",  // 40
    "comma", "hyphen", "period", "fraction",  // 44
    "zerooldstyle", "oneoldstyle", "twooldstyle", "threeoldstyle",  // 48
    "fouroldstyle", "fiveoldstyle", "sixoldstyle", "sevenoldstyle",  // 52
    "eightoldstyle", "nineoldstyle", "colon", "semicolon",  // 56
    nullptr, "threequartersemdash", nullptr, "questionsmall",  // 60
    nullptr, nullptr, nullptr, nullptr,  // 64
    "Ethsmall", nullptr, nullptr, "onequarter",  // 68
    "onehalf", "threequarters", "oneeighth", "threeeighths",  // 72
    "fiveeighths", "seveneighths", "onethird", "twothirds",  // 76
    nullptr, nullptr, nullptr, nullptr,  // 80
    nullptr, nullptr, "ff", "fi",  // 84
    "fl", "ffi", "ffl", "parenleftinferior",  // 88
    nullptr, "parenrightinferior", "Circumflexsmall", "hypheninferior",  // 92
    "Gravesmall", "Asmall", "Bsmall", "Csmall",  // 96
    "Dsmall", "Esmall", "Fsmall", "Gsmall",  // 100
    "Hsmall", "Ismall", "Jsmall", "Ksmall",  // 104
    "Lsmall", "Msmall", "Nsmall", "Osmall",  // 108
    "Psmall", "Qsmall", "Rsmall", "Ssmall",  // 112
    "Tsmall", "Usmall", "Vsmall", "Wsmall",  // 116
    "Xsmall", "Ysmall", "Zsmall", "colonmonetary",  // 120
    "onefitted", "rupiah", "Tildesmall", nullptr,  // 124
    nullptr, "asuperior", "centsuperior", nullptr,  // 128
    nullptr, nullptr, nullptr, "Aacutesmall",  // 132
    "Agravesmall", "Acircumflexsmall", "Adieresissmall", "Atildesmall",  // 136
    "Aringsmall", "Ccedillasmall", "Eacutesmall", "Egravesmall",  // 140
    "Ecircumflexsmall", "Edieresissmall", "Iacutesmall", "Igravesmall",  // 144
    "Icircumflexsmall", "Idieresissmall", "Ntildesmall", "Oacutesmall",  // 148
    "Ogravesmall", "Ocircumflexsmall", "Odieresissmall", "Otildesmall",  // 152
    "Uacutesmall", "Ugravesmall", "Ucircumflexsmall", "Udieresissmall",  // 156
    nullptr, "eightsuperior", "fourinferior", "threeinferior",  // 160
    "sixinferior", "eightinferior", "seveninferior", "Scaronsmall",  // 164
    nullptr, "centinferior", "twoinferior", nullptr,  // 168
    "Dieresissmall", nullptr, "Caronsmall", "osuperior",  // 172
    "fiveinferior", nullptr, "commainferior", "periodinferior",  // 176
    "Yacutesmall", nullptr, "dollarinferior", nullptr,  // 180
    nullptr, "Thornsmall", nullptr, "nineinferior",  // 184
    "zeroinferior", "Zcaronsmall", "AEsmall", "Oslashsmall",  // 188
    "questiondownsmall", "oneinferior", "Lslashsmall", nullptr,  // 192
    nullptr, nullptr, nullptr, nullptr,  // 196
    nullptr, "Cedillasmall", nullptr, nullptr,  // 200
    nullptr, nullptr, nullptr, "OEsmall",  // 204
    "figuredash", "hyphensuperior", nullptr, nullptr,  // 208
    nullptr, nullptr, "exclamdownsmall", nullptr,  // 212
    "Ydieresissmall", nullptr, "onesuperior", "twosuperior",  // 216
    "threesuperior", "foursuperior", "fivesuperior", "sixsuperior",  // 220
    "sevensuperior", "ninesuperior", "zerosuperior", nullptr,  // 224
    "esuperior", "rsuperior", "tsuperior", nullptr,  // 228
    nullptr, "isuperior", "ssuperior", "dsuperior",  // 232
    nullptr, nullptr, nullptr, nullptr,  // 236
    nullptr, "lsuperior", "Ogoneksmall", "Brevesmall",  // 240
    "Macronsmall", "bsuperior", "nsuperior", "msuperior",  // 244
    "commasuperior", "periodsuperior", "Dotaccentsmall", "Ringsmall",  // 248
    nullptr, nullptr, nullptr, nullptr,  // 252
};

// The encoding of document text strings by glyph name: the accents at
// 24-31, ASCII, typographic marks at 128-158, Euro at 160 and Latin-1 on
// from 161 (173 unassigned); 229 codes.
const char* const kPdfPdfDocEncoding[256] = {
    nullptr, nullptr, nullptr, nullptr,  // 0
    nullptr, nullptr, nullptr, nullptr,  // 4
    nullptr, nullptr, nullptr, nullptr,  // 8
    nullptr, nullptr, nullptr, nullptr,  // 12
    nullptr, nullptr, nullptr, nullptr,  // 16
    nullptr, nullptr, nullptr, nullptr,  // 20
    "breve", "caron", "circumflex", "dotaccent",  // 24
    "hungarumlaut", "ogonek", "ring", "tilde",  // 28
    "space", "exclam", "quotedbl", "numbersign",  // 32
    "dollar", "percent", "ampersand", "quotesingle",  // 36
    "parenleft", "parenright", "asterisk", "plus",  // 40
    "comma", "hyphen", "period", "slash",  // 44
    "zero", "one", "two", "three",  // 48
    "four", "five", "six", "seven",  // 52
    "eight", "nine", "colon", "semicolon",  // 56
    "less", "equal", "greater", "question",  // 60
    "at", "A", "B", "C",  // 64
    "D", "E", "F", "G",  // 68
    "H", "I", "J", "K",  // 72
    "L", "M", "N", "O",  // 76
    "P", "Q", "R", "S",  // 80
    "T", "U", "V", "W",  // 84
    "X", "Y", "Z", "bracketleft",  // 88
    "backslash", "bracketright", "asciicircum", "underscore",  // 92
    "grave", "a", "b", "c",  // 96
    "d", "e", "f", "g",  // 100
    "h", "i", "j", "k",  // 104
    "l", "m", "n", "o",  // 108
    "p", "q", "r", "s",  // 112
    "t", "u", "v", "w",  // 116
    "x", "y", "z", "braceleft",  // 120
    "bar", "braceright", "asciitilde", nullptr,  // 124
    "bullet", "dagger", "daggerdbl", "ellipsis",  // 128
    "emdash", "endash", "florin", "fraction",  // 132
    "guilsinglleft", "guilsinglright", "minus", "perthousand",  // 136
    "quotedblbase", "quotedblleft", "quotedblright", "quoteleft",  // 140
    "quoteright", "quotesinglbase", "trademark", "fi",  // 144
    "fl", "Lslash", "OE", "Scaron",  // 148
    "Ydieresis", "Zcaron", "dotlessi", "lslash",  // 152
    "oe", "scaron", "zcaron", nullptr,  // 156
    "Euro", "exclamdown", "cent", "sterling",  // 160
    "currency", "yen", "brokenbar", "section",  // 164
    "dieresis", "copyright", "ordfeminine", "guillemotleft",  // 168
    "logicalnot", nullptr, "registered", "macron",  // 172
    "degree", "plusminus", "twosuperior", "threesuperior",  // 176
    "acute", "mu", "paragraph", "periodcentered",  // 180
    "cedilla", "onesuperior", "ordmasculine", "guillemotright",  // 184
    "onequarter", "onehalf", "threequarters", "questiondown",  // 188
    "Agrave", "Aacute", "Acircumflex", "Atilde",  // 192
    "Adieresis", "Aring", "AE", "Ccedilla",  // 196
    "Egrave", "Eacute", "Ecircumflex", "Edieresis",  // 200
    "Igrave", "Iacute", "Icircumflex", "Idieresis",  // 204
    "Eth", "Ntilde", "Ograve", "Oacute",  // 208
    "Ocircumflex", "Otilde", "Odieresis", "multiply",  // 212
    "Oslash", "Ugrave", "Uacute", "Ucircumflex",  // 216
    "Udieresis", "Yacute", "Thorn", "germandbls",  // 220
    "agrave", "aacute", "acircumflex", "atilde",  // 224
    "adieresis", "aring", "ae", "ccedilla",  // 228
    "egrave", "eacute", "ecircumflex", "edieresis",  // 232
    "igrave", "iacute", "icircumflex", "idieresis",  // 236
    "eth", "ntilde", "ograve", "oacute",  // 240
    "ocircumflex", "otilde", "odieresis", "divide",  // 244
    "oslash", "ugrave", "uacute", "ucircumflex",  // 248
    "udieresis", "yacute", "thorn", "ydieresis",  // 252
};
// clang-format on

namespace PdfBuiltinEncodings {

// Returns the array itself, for callers that walk a whole encoding or look up many codes. It
// carries no length, so the caller has to keep its index within 0..255 and expect null entries: in
// the kMacExpert table, the first 32 are null and index 32 is "space". The array and its strings
// are static constants that last as long as the program and must not be freed.
const char* const* table(int32_t position) {
  // Each constant is tied to its table by name, so the result does not depend on the numeric
  // values or order of the constants. A new encoding needs a case here before name() can reach it;
  // until then its position gives null.
  switch (position) {
    case kMacRoman: return kPdfMacRomanEncoding;
    // kMacExpert and kExpert further down select different arrays. The element types are the same,
    // so a mix-up would compile and show only as wrong glyph names.
    case kMacExpert: return kPdfMacExpertEncoding;
    case kWinAnsi: return kPdfWinAnsiEncoding;
    case kStandard: return kPdfStandardEncoding;
    case kExpert: return kPdfExpertEncoding;
    case kSymbol: return kPdfSymbolEncoding;
    case kZapfDingbats: return kPdfZapfDingbatsEncoding;
    // Gives glyph names like the other cases, not Unicode values. The same code can mean different
    // things between tables: 86 is "V" here and "ff" under kMacExpert, while "fi" is at 147 here
    // and at 87 there.
    case kPdfDoc: return kPdfPdfDocEncoding;
    // A position outside the eight is an ordinary answer, not an error: no error word is set, and
    // the caller tests for null.
    default: return nullptr;
  }
}

// The checked way to read a single entry. Null has three causes that the caller cannot tell apart:
// an unknown position, a code outside 0..255, or a code the encoding leaves unassigned, such as
// 173 under kPdfDoc. Code that must know which one applies can call table() first and check the
// range itself.
const char* name(int32_t position, int32_t code) {
  const char* const* t = table(position);
  // The code is a signed 32-bit value, so both ends need the test. A byte 0xA0 read through a
  // signed char arrives as -96 and gives null instead of reading before the array; converted to
  // unsigned first, it is 160 and gives "Euro" under kPdfDoc.
  if (t == nullptr || code < 0 || code > 255) return nullptr;
  // The position in the array is the code, with no offset or search. In the two tables above, the
  // number after a row is the code of its first entry, so under kMacExpert 161 is the second entry
  // of row 160, "eightsuperior". An entry left out while editing would shift the later names down
  // by one and still compile, with the last slot filled by null; one too many would be rejected by
  // the compiler.
  return t[code];
}

}  // namespace PdfBuiltinEncodings
