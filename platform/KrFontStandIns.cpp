#include "platform/KrFontStandIns.h"

#include <cstring>

namespace {

// Sources of the pairs:
// - Carlito for Calibri, Caladea for Cambria, Liberation Sans for Arial and
//   Helvetica, Liberation Serif for Times New Roman and Times, Liberation
//   Mono for Courier New and Courier: fontconfig's metric aliases
//   (30-metric-aliases.conf) and the package descriptions of
//   fonts-crosextra-carlito, fonts-crosextra-caladea and fonts-liberation2,
//   which state the metric compatibility.
// - Palatino, Palatino Linotype and Book Antiqua: P052; Arial Narrow and
//   Helvetica Narrow: Nimbus Sans Narrow; the dingbats of Monotype Sorts
//   and Zapf Dingbats: D050000L, whose codes are theirs (Monotype Sorts
//   lays out the Zapf Dingbats set). All of fonts-urw-base35, whose
//   fontconfig files (61-urw-*.conf) and fontconfig's 30-metric-aliases.conf
//   pair them with these families. They come last, so that they are tried
//   last for characters the requested face lacks.
// - Verdana and Tahoma: DejaVu Sans, the family of Bitstream Vera, whose
//   wide proportions theirs share (LibreOffice draws them with it too); the
//   sans fixed-pitch Lucida Console and Consolas: DejaVu Sans Mono.
// - The Chinese and Japanese names: fontconfig's 65-nonlatin.conf (which
//   classes SimSun, MingLiU and MS Mincho as serif, SimHei, Microsoft YaHei
//   and MS Gothic as sans) and fonts-noto-cjk's 70-fonts-noto-cjk.conf,
//   which puts Noto Serif CJK and Noto Sans CJK in those places. The engine
//   opens the first face of a collection, which is the Japanese one.
// - The Korean names: 65-nonlatin.conf (Batang and Gungsuh serif, Gulim,
//   Dotum and Malgun Gothic sans) and fonts-nanum's 90-fonts-nanum.conf;
//   the fixed-pitch "-Che" families go to NanumGothicCoding, whose Latin
//   letters take half the width of a Hangul syllable, as theirs do.
// - Symbol and Wingdings: fonts-opensymbol, which maps their code points.
// The order is the font list's, and so the order in which faces are tried
// for characters the requested face lacks: sans faces before serif ones.
const KrFontStandIn kStandIns[] = {
    {"Calibri", "Carlito"},
    {"Calibri Light", "Carlito"},
    {"Cambria", "Caladea"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    // Drawn to the widths of the families they stand for.
    {"Verdana", "DejaVu Sans", true},
    {"Tahoma", "DejaVu Sans", true},
    {"Lucida Console", "DejaVu Sans Mono", true},
    {"Consolas", "DejaVu Sans Mono", true},
    // Chinese and Japanese, sans.
    {"SimHei", "Noto Sans CJK JP"},
    {"黑体", "Noto Sans CJK JP"},
    {"Microsoft YaHei", "Noto Sans CJK JP"},
    {"微软雅黑", "Noto Sans CJK JP"},
    {"Microsoft JhengHei", "Noto Sans CJK JP"},
    {"微軟正黑體", "Noto Sans CJK JP"},
    {"DengXian", "Noto Sans CJK JP"},
    {"等线", "Noto Sans CJK JP"},
    {"MS Gothic", "Noto Sans CJK JP"},
    {"ＭＳ ゴシック", "Noto Sans CJK JP"},
    {"MS PGothic", "Noto Sans CJK JP"},
    {"ＭＳ Ｐゴシック", "Noto Sans CJK JP"},
    {"MS UI Gothic", "Noto Sans CJK JP"},
    {"Meiryo", "Noto Sans CJK JP"},
    {"メイリオ", "Noto Sans CJK JP"},
    {"Yu Gothic", "Noto Sans CJK JP"},
    {"游ゴシック", "Noto Sans CJK JP"},
    // Chinese and Japanese, serif.
    {"SimSun", "Noto Serif CJK JP"},
    {"宋体", "Noto Serif CJK JP"},
    {"NSimSun", "Noto Serif CJK JP"},
    {"新宋体", "Noto Serif CJK JP"},
    {"MingLiU", "Noto Serif CJK JP"},
    {"PMingLiU", "Noto Serif CJK JP"},
    {"細明體", "Noto Serif CJK JP"},
    {"新細明體", "Noto Serif CJK JP"},
    {"FangSong", "Noto Serif CJK JP"},
    {"仿宋", "Noto Serif CJK JP"},
    {"KaiTi", "Noto Serif CJK JP"},
    {"楷体", "Noto Serif CJK JP"},
    {"MS Mincho", "Noto Serif CJK JP"},
    {"ＭＳ 明朝", "Noto Serif CJK JP"},
    {"MS PMincho", "Noto Serif CJK JP"},
    {"ＭＳ Ｐ明朝", "Noto Serif CJK JP"},
    {"Yu Mincho", "Noto Serif CJK JP"},
    {"游明朝", "Noto Serif CJK JP"},
    // Korean, proportional.
    {"Gulim", "NanumGothic"},
    {"굴림", "NanumGothic"},
    {"Dotum", "NanumGothic"},
    {"돋움", "NanumGothic"},
    {"Malgun Gothic", "NanumGothic"},
    {"맑은 고딕", "NanumGothic"},
    {"HCR Dotum", "NanumGothic"},
    {"함초롬돋움", "NanumGothic"},
    {"한컴돋움", "NanumGothic"},
    {"새굴림", "NanumGothic"},
    {"중고딕", "NanumGothic"},
    {"나눔고딕", "NanumGothic"},
    {"Batang", "NanumMyeongjo"},
    {"바탕", "NanumMyeongjo"},
    {"Gungsuh", "NanumMyeongjo"},
    {"궁서", "NanumMyeongjo"},
    {"HCR Batang", "NanumMyeongjo"},
    {"함초롬바탕", "NanumMyeongjo"},
    {"한컴바탕", "NanumMyeongjo"},
    {"신명조", "NanumMyeongjo"},
    {"휴먼명조", "NanumMyeongjo"},
    {"나눔명조", "NanumMyeongjo"},
    {"나눔바른고딕", "NanumBarunGothic"},
    // The Korean word processor's own families of its older releases and of
    // the font sets that came with it (the 한양, 신명, 휴먼 and HY sets):
    // their gothic and myeongjo faces, drawn as the Korean faces of those
    // kinds. Their heavy faces (견고딕, 태고딕, 견명조, 태명조, 헤드라인)
    // draw with the bold face of their stand-in.
    {"한양중고딕", "NanumGothic"},
    {"한양견고딕", "NanumGothic", false, true},
    {"한양그래픽", "NanumGothic"},
    {"신명 중고딕", "NanumGothic"},
    {"신명 태고딕", "NanumGothic", false, true},
    {"휴먼고딕", "NanumGothic"},
    {"HY중고딕", "NanumGothic"},
    {"HY견고딕", "NanumGothic", false, true},
    {"HY태고딕", "NanumGothic", false, true},
    {"HY그래픽", "NanumGothic"},
    {"HY헤드라인M", "NanumGothic", false, true},
    {"한양신명조", "NanumMyeongjo"},
    {"한양견명조", "NanumMyeongjo", false, true},
    {"한양궁서", "NanumMyeongjo"},
    {"신명 세명조", "NanumMyeongjo"},
    {"신명 중명조", "NanumMyeongjo"},
    {"신명 태명조", "NanumMyeongjo", false, true},
    {"신명 견명조", "NanumMyeongjo", false, true},
    {"명조", "NanumMyeongjo"},
    {"휴먼옛체", "NanumMyeongjo"},
    {"HY신명조", "NanumMyeongjo"},
    {"HY중명조", "NanumMyeongjo"},
    {"HY견명조", "NanumMyeongjo", false, true},
    {"HY궁서", "NanumMyeongjo"},
    // Korean, fixed pitch.
    {"BatangChe", "NanumGothicCoding"},
    {"바탕체", "NanumGothicCoding"},
    {"GulimChe", "NanumGothicCoding"},
    {"굴림체", "NanumGothicCoding"},
    {"DotumChe", "NanumGothicCoding"},
    {"돋움체", "NanumGothicCoding"},
    {"GungsuhChe", "NanumGothicCoding"},
    {"궁서체", "NanumGothicCoding"},
    // Symbols.
    {"Symbol", "OpenSymbol"},
    {"Wingdings", "OpenSymbol"},
    // Metric-compatible faces of the URW set.
    {"Palatino", "P052"},
    {"Palatino Linotype", "P052"},
    {"Book Antiqua", "P052"},
    {"Arial Narrow", "Nimbus Sans Narrow"},
    {"Helvetica Narrow", "Nimbus Sans Narrow"},
    {"Monotype Sorts", "D050000L"},
    {"Zapf Dingbats", "D050000L"},
    {"ITC Zapf Dingbats", "D050000L"},
};

constexpr int32_t kCount = static_cast<int32_t>(sizeof kStandIns / sizeof kStandIns[0]);

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool KrFontFamilyEquals(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == 0 && *b == 0;
}

int32_t KrFontStandInCount() { return kCount; }

const KrFontStandIn* KrFontStandInAt(int32_t index) {
  return index >= 0 && index < kCount ? &kStandIns[index] : nullptr;
}

// The entry of a family a document names; null for an empty name or one
// the table does not list.
static const KrFontStandIn* StandInEntryFor(const char* documentName) {
  if (documentName == nullptr || documentName[0] == 0) return nullptr;
  for (const KrFontStandIn& s : kStandIns) {
    if (KrFontFamilyEquals(s.document, documentName)) return &s;
  }
  return nullptr;
}

const char* KrFontStandInFor(const char* documentName) {
  const KrFontStandIn* s = StandInEntryFor(documentName);
  return s != nullptr ? s->family : nullptr;
}

bool KrFontStandInIsHeavy(const char* documentName) {
  const KrFontStandIn* s = StandInEntryFor(documentName);
  return s != nullptr && s->heavy;
}

bool KrFontStandInIsLookAlike(const char* family) {
  if (family == nullptr) return false;
  for (const KrFontStandIn& s : kStandIns) {
    if (KrFontFamilyEquals(s.family, family)) return s.lookAlike;
  }
  return false;
}

const char* KrFontStandInSourceOf(const char* family, int32_t nth) {
  if (family == nullptr || nth < 0) return nullptr;
  for (const KrFontStandIn& s : kStandIns) {
    if (KrFontFamilyEquals(s.family, family) && nth-- == 0) return s.document;
  }
  return nullptr;
}
