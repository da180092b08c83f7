#include "word/DocPropConv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "font/KrFontFamilyFallback.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/document/KwpSection.h"
#include "word/DocChp.h"
#include "word/DocImporter.h"
#include "word/DocPap.h"
#include "word/DocSep.h"

namespace {

// The line-height percentage of single spacing, as the DOCX reader takes it.
constexpr double kFontLineFactor = 115.0;
// Page sides beyond this are damage: 22 inches is the largest page Word makes.
constexpr int32_t kMaxPageSide = 31680;
constexpr uint32_t kAutomatic = 0xFF000000u;

int32_t clampLength(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Percent of foreground of the shading patterns 1-62.
double patternPercent(int32_t ipat) {
  static const double kSteps[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
  static const double kFine[] = {2.5,  7.5,  12.5, 15,   17.5, 22.5, 27.5, 32.5, 35,
                                 37.5, 42.5, 45,   47.5, 52.5, 55,   57.5, 62.5, 65,
                                 67.5, 72.5, 77.5, 82.5, 85,   87.5, 92.5, 95,   97.5};
  if (ipat == 1) return 100;
  if (ipat >= 2 && ipat <= 13) return kSteps[ipat - 2];
  if (ipat >= 35 && ipat <= 61) return kFine[ipat - 35];
  if (ipat == 62) return 97;
  return 1;
}

// 299 R + 587 G + 114 B above 59,999 counts as a light colour.
bool isLight(uint32_t c) {
  const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return 299 * r + 587 * g + 114 * b > 59999;
}

uint16_t fontOf(const std::vector<uint16_t>& fonts, uint16_t ftc) {
  return ftc < fonts.size() ? fonts[ftc] : 0;
}

}  // namespace

void DocPropConv::convertFonts(const DocImporter& importer, KwpDoc* doc,
                               std::vector<uint16_t>* map) {
  map->assign(importer.fontCount(), 0);
  for (uint32_t i = 0; i < importer.fontCount(); ++i) {
    std::u16string name = importer.fontName(i);
    if (name.empty() || name == u"Serif") continue;
    // A family not drawn here takes the standard face of its generic family
    // (the flag byte's bits 4 to 6). Names beyond ASCII are left as written.
    const std::vector<uint8_t>& entry = importer.font(i);
    const int32_t generic = entry.size() > 1 ? (entry[1] >> 4) & 7 : 0;
    if (KrFontGenericStandardName(generic) != nullptr &&
        std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; })) {
      const std::string ascii(name.begin(), name.end());
      const char* face = KrFontFaceForDocumentFont(ascii.c_str(), generic);
      if (face != ascii.c_str()) name.assign(face, face + std::strlen(face));
    }
    uint16_t units[32];
    const size_t n = name.size() < 31 ? name.size() : 31;
    for (size_t k = 0; k < n; ++k) units[k] = static_cast<uint16_t>(name[k]);
    units[n] = 0;
    const int32_t index = doc->m_fonts.addFontName(units);
    (*map)[i] = index > 0 && index <= 0xFFFF ? static_cast<uint16_t>(index) : 0;
  }
}

uint16_t DocPropConv::borderStyle(uint16_t brcType) {
  static const uint16_t kStyles[24] = {0x0000, 0x0101, 0x0101, 0x0201, 0x0101, 0x0101,
                                       0x0102, 0x0105, 0x0106, 0x010B, 0x0501, 0x0301,
                                       0x0401, 0x0501, 0x0301, 0x0401, 0x0501, 0x0301,
                                       0x0401, 0x0501, 0x0101, 0x0101, 0x0105, 0x0106};
  return brcType < 24 ? kStyles[brcType] : 0x0101;
}

bool DocPropConv::shadingColour(const DocShd& shd, uint32_t* colour) {
  const uint32_t fore = shd.cvFore == kAutomatic ? 0 : shd.cvFore & 0xFFFFFF;
  if (shd.ipat == 0) {
    if ((shd.cvFore == 0 && shd.cvBack == 0) || shd.cvBack == kAutomatic) return false;
    *colour = shd.cvBack & 0xFFFFFF;
    return true;
  }
  if (shd.ipat == 1) {
    *colour = fore;
    return true;
  }
  // Patterns: an automatic foreground gives the grey the pattern shows on
  // white; a coloured pattern gives no single colour.
  if (shd.ipat < 0 || shd.ipat > 62) return false;
  if (fore == 0 && (shd.ipat < 14 || shd.ipat > 25)) {
    const uint32_t g = 255 - static_cast<uint32_t>(255 * patternPercent(shd.ipat) / 100);
    *colour = g | (g << 8) | (g << 16);
    return true;
  }
  return false;
}

bool DocPropConv::shadingPattern(const DocShd& shd, uint32_t* colour, uint8_t* pattern) {
  // Pattern codes of the patterns 2-62 (0 none).
  static const uint8_t kCodes[61] = {1,  2,  3,  4,  5,  6,  7,  26, 8,  27, 28, 29, 10, 11, 39, 40,
                                     14, 15, 16, 17, 18, 19, 20, 21, 0,  0,  0,  0,  0,  0,  0,  0,
                                     0,  1,  2,  2,  2,  2,  3,  4,  5,  5,  5,  6,  6,  6,  7,  7,
                                     26, 26, 26, 8,  8,  27, 28, 29, 29, 29, 29, 29, 29};
  if (shd.ipat < 2 || shd.ipat > 62 || kCodes[shd.ipat - 2] == 0) return false;
  *colour = shd.cvFore == kAutomatic ? 0 : shd.cvFore & 0xFFFFFF;
  *pattern = kCodes[shd.ipat - 2];
  return true;
}

uint16_t DocPropConv::underlineKind(uint16_t kul) {
  switch (kul) {
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 4;
    case 6:
      return 11;
    case 7:
      return 5;
    case 9:
      return 7;
    case 10:
      return 8;
    case 11:
      return 9;
    case 20:
      return 12;
    case 23:
      return 13;
    case 25:
      return 14;
    case 26:
      return 15;
    case 27:
      return 16;
    case 39:
      return 6;
    case 43:
      return 10;
    case 55:
      return 17;
    default:
      return 1;
  }
}

void DocPropConv::charProps(const DocChp& chp, const DocPap* para,
                            const std::vector<uint16_t>& fonts, KwpCharProps* p,
                            bool onBlack) {
  p->reset();
  if (chp.fSymbol != 0) {
    p->latinFont = p->eastAsianFont = fontOf(fonts, chp.ftcSym);
  } else if (chp.ftcAscii == chp.ftcFE) {
    p->latinFont = p->eastAsianFont = fontOf(fonts, chp.ftcAscii);
  } else {
    p->eastAsianFont = fontOf(fonts, chp.ftcFE);
    p->latinFont = fontOf(fonts, chp.ftcAscii);
  }
  // Half-points; 0 counts as 5 points.
  const int32_t hps = chp.hps != 0 ? chp.hps : 10;
  int32_t size = hps * 10;
  if (size <= 0 || size > 65535) size = 200;
  // Small capitals keep the run's size in both words: the layout and the
  // drawing shrink the lower-case letters themselves (the Latin size was
  // halved, and contents entries in small capitals came out at half size).
  p->size = p->altSize = static_cast<uint16_t>(size);
  if (chp.fSmallCaps != 0) p->extFlags |= kKwpExtSmallCaps;
  if (chp.fCaps != 0) p->extFlags |= kKwpExtAllCaps;
  if (chp.fBiDi != 0) p->extFlags |= kKwpExtRightToLeft;
  if (chp.fBold != 0) p->style |= kKwpStyleBold;
  if (chp.fItalic != 0) p->style |= kKwpStyleItalic;
  if (chp.iss == 1) p->style |= kKwpStyleSuperscript;
  if (chp.iss == 2) p->style |= kKwpStyleSubscript;
  if (chp.fImprint != 0) p->style |= kKwpStyleEngraved;
  if (chp.fEmboss != 0) p->style |= kKwpStyleEmbossed;
  if (chp.fOutline != 0) p->style |= kKwpStyleOutline;
  if (chp.fShadow != 0) p->style |= kKwpStyleShadow;
  if (chp.kcd != 0) {
    p->extFlags2 |= 0x01;
    p->emphasisKind = chp.kcd == 2 ? 1 : 0;
  }
  if (chp.wCharScale != 100 && chp.wCharScale > 0 && chp.wCharScale <= 600) {
    p->widthScale = static_cast<int16_t>(chp.wCharScale);
    p->widthScale2 = chp.wCharScale;
  }
  if (chp.dxaSpace != 0 && chp.hps != 0) {
    p->extFlags |= kKwpExtSpacingGiven;
    p->spacing = chp.dxaSpace;
  }
  // Background: the highlight, else the character shading.
  uint32_t back = 0;
  bool hasBack = false;
  if (chp.fHighlight != 0) {
    back = chp.cvHighlight;
    hasBack = true;
  } else if (chp.fShdSet != 0) {
    hasBack = shadingColour(chp.shd, &back);
  }
  p->hasBackColour = hasBack ? 1 : 0;
  p->backColour = hasBack ? back : 0x00FFFFFF;
  // Automatic text contrasts with what lies behind it.
  uint32_t colour = 0;
  if (chp.cv > 0) {
    colour = static_cast<uint32_t>(chp.cv);
  } else if (chp.cv < 0 && onBlack) {
    colour = 0xFFFFFF;
  } else {
    uint32_t behind = 0;
    bool shaded = hasBack;
    if (shaded) {
      behind = back;
    } else if (para != nullptr && para->fShdSet != 0) {
      shaded = shadingColour(para->shd, &behind);
    }
    colour = shaded && !isLight(behind) ? 0xFFFFFF : 0;
  }
  const bool inserted = chp.fRMark != 0;
  if (inserted || chp.fRMarkDel != 0) colour = 0x0000FF;  // red
  p->textColour = colour;
  if (chp.kul != 0) {
    p->style |= kKwpStyleUnderline;
    p->underlineStyle = underlineKind(chp.kul);
    p->underlineColour = chp.cvUl != 0 && (chp.cvUl >> 24) != 0xFF ? chp.cvUl : colour;
  } else if (inserted) {
    p->style |= kKwpStyleUnderline;
  }
  if (chp.fFitText != 0) {
    p->extFlags |= kKwpExtFitText;
    p->fitTextWidth = chp.dxaFitText;
    p->fitTextId = chp.fitTextId;
  }
  if (chp.fStrike != 0 || chp.fRMarkDel != 0) {
    p->style |= kKwpStyleStrike;
    p->strikeKind = 0;
  } else if (chp.fDStrike != 0) {
    p->style |= kKwpStyleStrike;
    p->strikeKind = 1;
  }
}

uint8_t DocPropConv::alignment(uint8_t jc, bool rtl) {
  switch (jc) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 3;
    case 4:
    case 5:
    case 9:
      return 6;
    case 7:
    case 8:
      return rtl ? 1 : 0;
    default:
      return 0;
  }
}

double DocPropConv::gridThreshold(int32_t n) {
  if (n == 1 || n == 94) return 122.22;
  if (n >= 2 && n <= 5) return 133.33;
  if (n == 8) return 144.44;
  if (n == 10 || (n >= 12 && n <= 21) || n == 92 || n == 95) return 155.55;
  if (n == 54 || (n >= 62 && n <= 65) || (n >= 67 && n <= 69) || n == 71 || n == 72 ||
      (n >= 75 && n <= 77) || (n >= 79 && n <= 82) || (n >= 85 && n <= 88)) {
    return 177.78;
  }
  if (n == 89 || n == 90) return 200.1;
  return 155.6;
}

int32_t DocPropConv::lineFontNumber(const std::u16string& face, bool latin) {
  return LineFontClass(reinterpret_cast<const uint16_t*>(face.c_str()), latin);
}

bool DocPropConv::hasIdeographs(const std::u16string& text) {
  // Ideographs, kana and Hangul, with the punctuation, arrows and box
  // marks Word sets in the East Asian face.
  for (char16_t c : text) {
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x1100 && c <= 0x11FF) ||
        (c >= 0x3040 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || c == 0x3001 ||
        c == 0x3002 || c == 0x300C || c == 0x300D || (c >= 0x2190 && c <= 0x2193) ||
        c == 0x2502 || c == 0x25CB || c == 0x25A0) {
      return true;
    }
  }
  return false;
}

double DocPropConv::gridLinePercent(int32_t size, double lines, int32_t pitch, int32_t body,
                                    double threshold) {
  const double kThreshold = threshold > 0 ? threshold : 155.6;
  constexpr int32_t kMaxSteps = 64;
  if (size <= 0 || pitch <= 0 || body <= 0 || lines <= 0) return 0;
  const double perPage = static_cast<double>(body) / pitch;
  double at = pitch;
  for (int32_t n = 1; n < kMaxSteps && 100.0 * (size + size * lines) / at >= kThreshold;) {
    ++n;
    at = body / (perPage / n);
  }
  return at * 100.0 / size;
}

void DocPropConv::paraProps(const DocPap& pap, const ParaContext& context, KwpParaProps* p) {
  p->reset();
  const bool rtl = pap.fBiDi != 0;
  // Bit 7 wraps the words of every script whole (Word's default); without it
  // only Latin words do and other scripts break at any character.
  p->align = static_cast<uint8_t>(0x40 | alignment(pap.jc, rtl) | (pap.fWordWrap != 0 ? 0x80 : 0));
  switch (pap.wAlignFont) {
    case 0:
      p->vertAlign = 3;
      break;
    case 1:
      p->vertAlign = 2;
      break;
    case 3:
      p->vertAlign = 0;
      break;
    default:
      p->vertAlign = 1;
      break;
  }
  // A hanging first line takes its room from the left indent.
  int32_t left = pap.dxaLeft;
  if (pap.dxaLeft1 < 0) {
    left += pap.dxaLeft1;
    if (context.inCell && left < 1) left = 0;
  }
  p->firstIndent = pap.dxaLeft1;
  p->leftIndent = rtl ? pap.dxaRight : left;
  p->rightIndent = rtl ? left : pap.dxaRight;
  // Line spacing: a multiple of single lines, exact (negative) or at least;
  // on a document grid the lines take the grid's pitch (or a multiple).
  const bool grid = pap.fUsePgsuSettings != 0 && context.gridPitch > 0;
  const bool snaps = grid && !(context.inCell && context.noGridInCells);
  const double snapped =
      snaps && pap.dyaLine >= 0
          ? gridLinePercent(context.tallest, pap.fMultLinespace != 0 ? pap.dyaLine / 240.0 : 1.0,
                            context.gridPitch, context.gridBody,
                            gridThreshold(context.fontNumber))
          : 0;
  if (pap.dyaLine < 0) {
    p->lineRule = 2;
    p->lineValue = -static_cast<int32_t>(pap.dyaLine);
  } else if (pap.fMultLinespace != 0) {
    const double m = pap.dyaLine / 240.0;
    const double factor = context.lineFactor > 0 ? context.lineFactor : kFontLineFactor;
    p->lineRule = 1;
    p->lineValue = pap.dyaLine % 240 == 0 ? factor * m : std::floor(factor * m + 0.5);
    if (snapped > 0) p->lineValue = snapped;
  } else {
    p->lineRule = 3;
    p->lineValue = pap.dyaLine;
    // At least the grid's line.
    if (snapped > 0 && snapped * context.tallest / 100.0 > pap.dyaLine) {
      p->lineRule = 1;
      p->lineValue = snapped;
    }
  }
  // Automatic spacing is 14 pt, but none at a table cell's edges and none
  // before the first paragraph of the text or of a page.
  if (pap.fDyaBeforeAuto != 0) {
    p->spaceBefore = context.firstInCell || context.startsPage ? 0 : 280;
  } else {
    p->spaceBefore = pap.dyaBefore > 0 ? pap.dyaBefore : 0;
  }
  if (pap.fDyaAfterAuto != 0) {
    p->spaceAfter = context.endsCell ? 0 : 280;
  } else {
    p->spaceAfter = pap.dyaAfter > 0 ? pap.dyaAfter : 0;
  }
  uint8_t flags = grid ? 0x01 : 0;
  if (pap.fKinsoku != 0) flags |= 0x02;
  if (pap.fOverflowPunct != 0) flags |= 0x04;
  if (pap.fTopLinePunct != 0) flags |= 0x08;
  if (pap.fWidowControl != 0) flags |= 0x10;
  if (pap.fKeepFollow != 0) flags |= 0x20;
  if (pap.fKeep != 0) flags |= 0x40;
  if (pap.fPageBreakBefore != 0) flags |= 0x80;
  p->breakFlags = flags;
  p->paraFlags = static_cast<uint8_t>((rtl ? 0x01 : 0) | (pap.fContextualSpacing != 0 ? 0x10 : 0));
  // Tabs: at most ten stops after 0. A descriptor holds the alignment in
  // bits 0-2 and the leader in bits 3-5.
  p->defaultTab = context.inCell && !pap.tabPos.empty() && pap.tabPos[0] > 0 ? pap.tabPos[0]
                                                                             : context.defaultTab;
  int32_t n = 0;
  for (size_t i = 0; i < pap.tabPos.size() && n < 10; ++i) {
    if (pap.tabPos[i] <= 0) continue;
    const uint8_t desc = i < pap.tabDesc.size() ? pap.tabDesc[i] : 0;
    const uint8_t jc = desc & 7;
    const uint8_t tlc = (desc >> 3) & 7;
    p->tabPos[n] = pap.tabPos[i];
    p->tabLeader[n] =
        tlc == 1 || tlc == 3 || tlc == 4 ? '.' : (tlc == 2 ? '-' : (tlc == 5 ? 0xA1A6 : 0));
    static const uint8_t kKinds[5] = {0, 2, 1, 3, 4};
    p->tabKind[n] = jc < 5 ? kKinds[jc] : 0;
    ++n;
  }
  // Borders: top, left, bottom, right; the last one present gives the line.
  static const struct {
    int32_t side;
    uint32_t flag;
    int32_t word;
  } kSides[] = {
      {DocPap::kTop, 1, 1}, {DocPap::kLeft, 4, 0}, {DocPap::kBottom, 2, 3}, {DocPap::kRight, 8, 2}};
  p->borderSides = 0;
  for (const auto& s : kSides) {
    const DocBrc& b = pap.brc[s.side];
    if (b.brcType == 0) continue;
    p->borderSides |= s.flag;
    // A border with a shadow makes the paragraph a box with a shadow.
    if (b.fShadow != 0) p->borderSides |= 0x2F;
    p->borderWords[s.word] = b.dptSpace * 20;
    p->borderAttrB = static_cast<int32_t>(b.cv);
    const uint16_t style = borderStyle(b.brcType);
    p->borderLine1 = static_cast<uint8_t>(style >> 8);
    p->borderLine2 = static_cast<uint8_t>(style & 0xFF);
    // Lines of two or three strokes are at least as wide as their strokes
    // and gaps show.
    static const int32_t kLeast[6] = {0, 0, 50, 90, 90, 120};
    p->borderWidth = std::max({1, b.dptLineWidth * 20 / 8, kLeast[p->borderLine1 % 6]});
  }
  uint32_t shade = 0;
  uint8_t pattern = 255;
  p->shadePattern = 255;
  if (pap.fShdSet != 0 && !context.inCell) {
    if (shadingColour(pap.shd, &shade)) {
      p->shadeColour = shade;
    } else if (shadingPattern(pap.shd, &shade, &pattern)) {
      p->shadeColour = shade;
      p->shadeBackColour = 0xFFFFFF;
      p->shadePattern = pattern;
    }
  }
}

int32_t DocPropConv::paperCode(uint16_t dmPaperReq) {
  // The printer's paper number as the model's paper kinds number them.
  static const int8_t kCodes[14] = {4, 1, 11, 11, 11, 6, 11, 11, 5, 4, 11, 8, 3, 2};
  return dmPaperReq < 14 ? kCodes[dmPaperReq] : 11;
}

uint8_t DocPropConv::sectionBreakFlags(uint8_t bkc) {
  switch (bkc) {
    case 0:
      return 4;
    case 1:
      return 2;
    case 3:
      return 5;
    case 4:
      return 6;
    default:
      return 3;
  }
}

bool DocPropConv::objectLineProps(const DocPap& pap, const KwpParaProps& record, int32_t size,
                                  int32_t objectHeight, KwpParaProps* out) {
  if (pap.fMultLinespace == 0 || record.lineRule != 1 || record.lineValue == 100) return false;
  const double lineHeight = record.lineValue * (size > 0 ? size : 200) / 100.0;
  if (objectHeight <= lineHeight) return false;
  *out = record;
  out->lineValue = 100;
  return true;
}

void DocPropConv::section(const DocSep& sep, bool facingPages, KwpSection* s) {
  s->pageWidth = clampLength(sep.xaPage, 1440, kMaxPageSide);
  s->pageHeight = clampLength(sep.yaPage, 1440, kMaxPageSide);
  // Margins leave at least an inch of text each way; a negative top or
  // bottom margin is the same distance kept exactly.
  const int32_t maxH = s->pageWidth - 1440, maxV = s->pageHeight - 1440;
  s->marginLeft = clampLength(std::abs(sep.dxaLeft), 0, maxH);
  s->marginRight = clampLength(std::abs(sep.dxaRight), 0, maxH - s->marginLeft);
  s->marginTop = clampLength(std::abs(sep.dyaTop), 0, maxV);
  s->marginBottom = clampLength(std::abs(sep.dyaBottom), 0, maxV - s->marginTop);
  s->headerDistance = clampLength(sep.dyaHdrTop, 0, s->pageHeight / 2);
  s->footerDistance = clampLength(sep.dyaHdrBottom, 0, s->pageHeight / 2);
  s->gutter = sep.dzaGutter > 0 ? sep.dzaGutter : 0;
  if (s->gutter > 0)
    s->marginLeft = clampLength(s->marginLeft + s->gutter, 0, maxH - s->marginRight);
  s->paperCode = paperCode(sep.dmPaperReq);
  s->textDirection = 0;
  s->direction2 = 0;
  if (sep.wTextFlow == 1) {
    s->textDirection = 1;
    s->direction2 = 2;
  } else if (sep.wTextFlow == 4) {
    s->direction2 = 1;
  }
  s->titlePage = sep.fTitlePage != 0 ? 1 : 0;
  s->oddEven = facingPages ? 1 : 0;
  const int32_t textWidth = s->pageWidth - s->marginLeft - s->marginRight;
  int32_t n = static_cast<int32_t>(sep.ccolM1) + 1;
  if (n > 45) n = 45;
  const int32_t space = sep.dxaColumns > 0 ? sep.dxaColumns : 0;
  // Columns narrower than a quarter inch are not kept.
  while (n > 1 && (textWidth - space * (n - 1)) / n < 360) --n;
  s->columnCount = n;
  s->columnSpacing = n > 1 ? space : 0;
  s->equalColumns = sep.fEvenlySpaced != 0 || n < 2 ? 1 : 0;
  s->columnWidths.resize(0);
  s->columnSpacings.resize(0);
  if (s->equalColumns == 0) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t w = sep.rgdxaColumnWidth[i];
      s->columnWidths.append(w > 0 ? w : (textWidth - space * (n - 1)) / n);
      s->columnSpacings.append(
          i + 1 < n && sep.rgdxaColumnSpacing[i] >= 0 ? sep.rgdxaColumnSpacing[i] : space);
    }
  }
}
