#include "ppt/PresentationLoader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/ObjDataBase.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "officex/docx/DmlChartTheme.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/OleObject.h"
#include "kwp/layout/OleObjectRecord.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "officex/docx/DocxLoader.h"
#include "officex/docx/DocxPackage.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/model/SlideHyperlink.h"
#include "ppt/model/SlidePlaceholder.h"
#include "ppt/model/SlideTable.h"
#include "ppt/pptx/PptxTransition.h"
#include "ppt/pptx/PptxLoader.h"
#include "storage/KrContainerTimeCheck.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// A shape's box as the readers give it, normalised, each edge held within
// 2^26 twips (some 1,200 metres) of the slide's corner: sizes and centres
// are taken from the edges, which come from the file.
KrRect ShapeBox(const KrRect& given) {
  static constexpr int32_t kMaxEdge = 1 << 26;
  auto edge = [](int32_t v) { return std::clamp(v, -kMaxEdge, kMaxEdge); };
  KrRect r(edge(given.left), edge(given.top), edge(given.right), edge(given.bottom));
  r.normalize();
  return r;
}

// Slide text that runs down its box: the frame's vertical byte and the text
// direction whose Latin letters lie on their side (turned a quarter right)
// while East Asian characters stand upright. Without the direction the
// letters stood upright, each advanced by its width along the column.
void setVerticalText(KwpFrame* f, bool vertical) {
  f->m_nVertical = vertical ? 1 : 0;
  f->setDirection2(vertical ? 2 : 0);
}

constexpr uint8_t kPresentationText = 0x10;  // frame flags1 bit 4
constexpr int32_t kMaxCellsPerShape = 200000;

uint16_t fontIndex(KwpDoc* doc, const std::string& face) {
  if (face.empty() || face[0] == '+') return 0xFFFF;
  KwpFontRecord record;
  record.clear();
  // The face name is UTF-8; a unit the name's record cannot hold ends it.
  uint16_t units[KwpFontRecord::kMaxNameUnits + 1] = {};
  size_t n = 0;
  for (size_t i = 0; i < face.size() && n < static_cast<size_t>(KwpFontRecord::kMaxNameUnits);) {
    uint32_t c = static_cast<unsigned char>(face[i++]);
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    if (extra > 0) c &= 0x3Fu >> extra;
    for (int k = 0; k < extra && i < face.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(face[i++]) & 0x3F);
    if (c > 0xFFFF) break;
    units[n++] = static_cast<uint16_t>(c);
  }
  record.setFaceName(units);
  const int32_t index = doc->m_fonts.findOrAdd(record);
  return index >= 0 ? static_cast<uint16_t>(index) : 0xFFFF;
}

// Characters whose runs carry this bit are never broken into new lines by
// the layout (the bit a fitted text run has too).
constexpr uint8_t kNoWrapRun = kKwpExtFitText;

uint16_t charIndex(KwpDoc* doc, const SlideTextRun& run, int32_t sizeOverride, uint32_t colourOverride,
                   const std::string& fontOverride, bool noWrap = false) {
  KwpCharProps cp(doc->m_charProps.defaultRecord());
  if (noWrap) cp.extFlags = static_cast<uint8_t>(cp.extFlags | kNoWrapRun);
  // Hundredths of a point become twentieths (twips of a point).
  const int32_t size = sizeOverride > 0 ? sizeOverride : run.size;
  const int32_t twentieths = std::max(20, std::min(32000, size / 5));
  cp.size = static_cast<uint16_t>(twentieths);
  cp.altSize = cp.size;
  uint16_t style = static_cast<uint16_t>(cp.style & ~(kKwpStyleBold | kKwpStyleItalic | kKwpStyleUnderline |
                                                      kKwpStyleStrike | kKwpStyleSuperscript |
                                                      kKwpStyleSubscript | kKwpStyleShadow | kKwpStyleEmbossed));
  if (run.bold) style |= kKwpStyleBold;
  if (run.italic) style |= kKwpStyleItalic;
  if (run.underline) {
    style |= kKwpStyleUnderline;
    if (run.underlineStyle > 0) cp.underlineStyle = static_cast<uint16_t>(run.underlineStyle);
    if (run.underlineColour != kQbNoColour) cp.underlineColour = run.underlineColour;
  }
  if (run.strike) style |= kKwpStyleStrike;
  if (run.strike && run.doubleStrike) cp.strikeKind = 1;
  if (run.shadow) style |= kKwpStyleShadow;
  if (run.emboss) style |= kKwpStyleEmbossed;
  if (run.baseline > 0) style |= kKwpStyleSuperscript;
  if (run.baseline < 0) style |= kKwpStyleSubscript;
  cp.style = style;
  cp.extFlags = static_cast<uint8_t>(cp.extFlags & ~(kKwpExtAllCaps | kKwpExtSmallCaps));
  if (run.caps == 1) cp.extFlags = static_cast<uint8_t>(cp.extFlags | kKwpExtAllCaps);
  if (run.caps == 2) cp.extFlags = static_cast<uint8_t>(cp.extFlags | kKwpExtSmallCaps);
  if (run.rightToLeft) cp.extFlags = static_cast<uint8_t>(cp.extFlags | kKwpExtRightToLeft);
  // A character spacing of its own: twips after each character.
  if (run.spacing != 0) {
    cp.spacing = static_cast<int16_t>(std::clamp(run.spacing / 5, -32768, 32767));
    cp.extFlags = static_cast<uint8_t>(cp.extFlags | kKwpExtSpacingGiven);
  }
  cp.textColour = colourOverride != kQbNoColour ? colourOverride : run.colour;
  if (run.highlight != kQbNoColour) {
    cp.backColour = run.highlight;
    cp.hasBackColour = 1;
  }
  const std::string& latin = fontOverride.empty() ? run.latinFont : fontOverride;
  const uint16_t latinIndex = fontIndex(doc, latin);
  if (latinIndex != 0xFFFF) cp.latinFont = latinIndex;
  const uint16_t eaIndex = fontIndex(doc, run.eastAsianFont);
  if (eaIndex != 0xFFFF) {
    cp.eastAsianFont = eaIndex;
  } else if (latinIndex != 0xFFFF) {
    cp.eastAsianFont = latinIndex;
  }
  return doc->m_charProps.findOrAdd(cp);
}

int32_t paraIndex(KwpDoc* doc, const SlideParagraph& p) {
  KwpParaProps pp(doc->m_paraProps.defaultRecord());
  // Bit 6 always; bit 7 keeps the words of every script whole where Latin
  // words are not broken either.
  pp.align = static_cast<uint8_t>(0x40 | (p.latinLineBreak ? 0 : 0x80) | (p.align & 0x0F));
  pp.breakFlags = static_cast<uint8_t>((pp.breakFlags & ~0x06) | (p.eastAsianLineBreak ? 0x02 : 0) |
                                       (p.hangingPunctuation ? 0x04 : 0));
  if (p.rightToLeft) pp.paraFlags = static_cast<uint8_t>(pp.paraFlags | 0x01);
  // A slide paragraph's first line starts at its margin plus its indent,
  // the others at the margin. The layout starts the first line at the left
  // indent and, with a negative first indent, hangs the others that far in.
  const int32_t margin = std::max(0, p.leftMargin);
  if (p.indent < 0) {
    pp.leftIndent = std::max(0, margin + p.indent);
    pp.firstIndent = pp.leftIndent - margin;
  } else {
    pp.leftIndent = margin;
    pp.firstIndent = p.indent;
  }
  if (p.lineSpacingPoints > 0) {
    pp.lineRule = 2;
    pp.lineValue = p.lineSpacingPoints / 5;
  } else {
    // A slide's proportional spacing counts in lines of 100 / 81 of the
    // font size, less a small lead the layout's own line height holds.
    pp.lineRule = 1;
    const double percent = p.lineSpacing > 0 ? p.lineSpacing / 1000.0 : 100.0;
    pp.lineValue = percent * 100.0 / 81.0 - 5.0;
  }
  pp.spaceBefore = p.spaceBefore;
  pp.spaceAfter = p.spaceAfter;
  // The binary format's inch of 576 master units comes out one twip long.
  if (p.defaultTab > 0) pp.defaultTab = p.defaultTab == 1443 ? 1440 : p.defaultTab;
  // The first ten tab stops; a kind the layout lacks keeps its position.
  int32_t stops = 0;
  for (const SlideParagraph::TabStop& stop : p.tabStops) {
    if (stops == 10) break;
    if (stop.position < 1) continue;
    static const int32_t kKinds[4] = {0, 2, 1, 3};  // left, centre, right, decimal
    if (pp.setTabStop(stop.position, 0, stop.kind >= 0 && stop.kind < 4 ? kKinds[stop.kind] : 0) >= 0) ++stops;
  }
  const int32_t index = doc->m_paraProps.findOrAdd(pp);
  return index >= 0 ? index : 0;
}

// An inline equation frame holding a copy of the run's equation, on the
// text frame's page; its id, or 0 when none could be made.
uint16_t equationFrame(KwpDoc* doc, KwpFrame* text, const SlideTextRun& run) {
  KwpPage* page = text->storedPage();
  if (run.equation == nullptr || page == nullptr) return 0;
  std::unique_ptr<OmmlEquation> eq(run.equation->clone());
  if (eq == nullptr || eq->root() == nullptr) return 0;
  const int32_t width = eq->width();
  const int32_t height = eq->height();
  if (width <= 0 || height <= 0) return 0;
  KwpFrame* f = doc->createFrame(kKwpFrameEquation);
  if (f == nullptr) return 0;
  f->m_rect = KrRect(0, 0, std::min(width, 31680), std::min(height, 31680));
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // inline
  f->setContent(new EquationFrameContent(eq.release()));
  f->ensureStamp();
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  return f->m_nId > 0 && f->m_nId <= 0xFFFF ? static_cast<uint16_t>(f->m_nId) : 0;
}

// A slide's equation object as a frame of type 29 at the object's place
// (the equation's own size when the place has none); null when the
// equation has no tree or no frame can be made.
KwpFrame* equationObjectFrame(KwpDoc* doc, KwpPage* page, KwpFrameList* ring, const QbShape& s) {
  std::unique_ptr<OmmlEquation> eq(s.equation->clone());
  if (eq == nullptr || eq->root() == nullptr) return nullptr;
  KrRect rect = ShapeBox(s.rect);
  if (rect.right - rect.left < 1) rect.right = rect.left + std::max(1, std::min(eq->width(), 31680));
  if (rect.bottom - rect.top < 1) rect.bottom = rect.top + std::max(1, std::min(eq->height(), 31680));
  KwpFrame* f = doc->createFrame(kKwpFrameEquation);
  if (f == nullptr) return nullptr;
  f->m_rect = rect;
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->setContent(new EquationFrameContent(eq.release()));
  f->ensureStamp();
  ring->insertByOrder(f, kKwpOrderAppend);
  return f;
}

constexpr uint8_t kLinkStartFlags = 193;  // field start
constexpr uint8_t kLinkEndFlags = 194;    // field end, the hyperlink's id
constexpr uint8_t kLinkTextFlags = 196;   // a character of the link's text
constexpr size_t kMaxLinkText = 1024;

// The hyperlink of a text range while its characters are written: opened
// by the first run of a link, closed (built and registered as a document
// field, an end character holding its id) where the link's runs end.
struct OpenTextLink {
  const SlideLink* link = nullptr;
  std::u16string text;
  uint16_t props = 0;

  void open(KwpDoc* doc, const SlideLink* l, uint16_t p, std::vector<KwpChar>* cells) {
    link = l;
    text.clear();
    props = p;
    KwpChar c;
    c.set(static_cast<uint16_t>(std::min<uint32_t>(doc->m_fields.size(), 0xFFFF)), p, kKwpCharField,
          kLinkStartFlags);
    cells->push_back(c);
  }
  void close(KwpDoc* doc, std::vector<KwpChar>* cells) {
    if (link == nullptr) return;
    KwpField* field = SlideHyperlink::build(link, 0, &text);
    link = nullptr;
    if (field == nullptr) return;
    bool stored = false;
    const int32_t id = doc->m_fields.add(field, &stored);
    if (!stored) {
      delete field;
      return;
    }
    if (id <= 0 || id > 0xFFFF) return;
    KwpChar c;
    c.set(static_cast<uint16_t>(id), props, kKwpCharField, kLinkEndFlags);
    cells->push_back(c);
  }
};

// A bullet's size (hundredths of a point; 0 for its text's): the size the
// file gives it, at most 1.156 times its paragraph's first text (whole
// twentieths of a point, as the bullet's character properties keep it).
// Every bullet that large (1.156 times its text whatever the file says)
// makes each bulleted line taller than its text, and a larger bullet's glyph
// (often a stand-in for a symbol font's) reaches past the hanging point,
// its tab then pushing the text to the next stop, onto a second line.
int32_t bulletSizeOf(const SlideParagraph& p, const SlideTextRun& first) {
  if (p.bulletSize <= 0) return 0;
  const int64_t largest =
      static_cast<int64_t>(std::max(20, std::min(32000, first.size / 5))) * 1156 / 1000;
  return static_cast<int32_t>(std::min<int64_t>(p.bulletSize, largest * 5));
}

// The face a bullet is set in: a bullet character's own, except that
// "Arial" (the face a writer names when it names none of its own) and no
// face at all give the text's; a number is set in its text's face (empty:
// the run's).
std::string bulletFaceOf(const SlideParagraph& p) {
  if (p.bulletNumbered || p.bulletFont == "Arial") return std::string();
  return p.bulletFont;
}

// A bullet character in the symbol area (U+F000 to U+F0FF) keeps only its
// low byte, the code of the symbol face it names.
char16_t bulletCode(const SlideParagraph& p, char16_t u) {
  return !p.bulletNumbered && (u & 0xFF00) == 0xF000 ? static_cast<char16_t>(u & 0xFF) : u;
}

// Bullet and label cells: text marked as a numbering label (kind 0, flags
// 8), which editing passes over as text of its own.
constexpr uint8_t kBulletCellFlags = 8;

KrString faceOf(const KwpDoc* doc, uint16_t font) {
  const KwpFontRecord* r = doc->m_fonts.getAt(font);
  if (r == nullptr) return KrString();
  std::vector<KrChar> units;
  for (int32_t i = 0; i < r->faceNameLength(); ++i) {
    KrChar c;
    c.ucs = r->faceName[i];
    units.push_back(c);
  }
  return KrString(units.data(), static_cast<uint32_t>(units.size()));
}

// The list definition of a bulleted or numbered paragraph (its 1-based
// index in the document's list, 0 when none can be kept): one level of the
// bullet character, nine of the number's format, the label's character
// properties and faces; the levels stand at the paragraph's indent steps.
int32_t bulletNumbering(KwpDoc* doc, const KwpFrame* frame, const SlideParagraph& p, uint16_t labelProps,
                        uint16_t code) {
  KwpNumbering def;
  const bool number = p.bulletNumbered;
  // The format codes of numbers 3 to 11 in the list levels' codes.
  static const int16_t kFormats[9] = {1, 3, 3, 4, 2, 7, 6, 6, 8};
  const int16_t format = !number                                   ? kKwpNumberFormatBullet
                         : p.numberFormat >= 3 && p.numberFormat <= 11 ? kFormats[p.numberFormat - 3]
                                                                   : 0;
  def.defByteA = 19;
  def.builtinKind = static_cast<uint8_t>(format);
  def.labelProps = doc->m_charProps.recordAt(labelProps);
  def.latinFace = faceOf(doc, def.labelProps.latinFont);
  def.eastAsianFace = faceOf(doc, def.labelProps.eastAsianFont);
  // Where the levels stand: the hanging first line and the text's margin
  // give the first level, the indent level the step between levels.
  const int32_t firstLine = p.leftMargin + p.indent, margin = p.leftMargin;
  int32_t left = 0, first = 0;
  if (!number) {
    left = std::min(firstLine, margin);
    first = firstLine < margin ? firstLine - margin : 0;
  }
  const int32_t depth = std::clamp(p.level, 0, 8);
  int32_t step = depth != 0 ? left / depth : left;
  const int32_t base = depth != 0 ? left % depth : left;
  const int32_t width = frame->m_rect.right - frame->m_rect.left;
  const int32_t count = number ? KwpNumbering::kMaxLevels : 1;
  int32_t position = base;
  for (int32_t k = 0; k < count; ++k) {
    if (k == 0) {
      if (step == 0 || step == 1) step = p.defaultTab > 0 ? p.defaultTab : 1440;
      position = base;
    } else if (static_cast<int64_t>(step) * k + base < static_cast<int64_t>(width) - step) {
      position = step * k + base;
    }
    auto* level = new KwpNumberLevel();
    level->leftIndent = static_cast<int16_t>(std::clamp(position, -32767, 32767));
    level->firstIndent = static_cast<int16_t>(std::clamp(first, -32767, 32767));
    level->bulletChar = number ? 0 : code;
    level->format = format;
    if (number) {
      const int32_t f = p.numberFormat;
      const char* suffix = f == 1 || f == 3 || f == 4 || f == 6 || f == 7 || f == 10 ? ". "
                           : f == 2 || f == 5                                       ? ") "
                                                                                    : " ";
      level->suffix = KrString(suffix);
    }
    def.appendLevel(level);
  }
  const int32_t at = doc->m_numbering.findOrAdd(def);
  return doc->m_numbering.getAt(at) != nullptr ? at + 1 : 0;
}

void fillLines(KwpDoc* doc, KwpFrame* frame, const QbShape& shape) {
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr) return;
  int32_t budget = kMaxCellsPerShape;
  // A box that does not wrap keeps each paragraph on its lines as written.
  const bool noWrap = !shape.wrap;
  for (const SlideParagraph& p : shape.paragraphs) {
    std::vector<KwpChar> cells;
    OpenTextLink link;
    int32_t numberingId = 0;
    if (!p.bullet.empty()) {
      // The bullet is set as the first run; a bullet character (not a
      // number) leaves out its bold, italic and underline, so that a
      // paragraph opening with a link is not underlined under its bullet.
      SlideTextRun first = p.runs.empty() ? p.endRun : p.runs.front();
      // A bullet takes its text's size, strike, relief and face; a number also its
      // bold, italic and underline; neither its shadow, raising, caps or
      // highlight.
      if (!p.bulletNumbered) first.bold = first.italic = first.underline = false;
      first.shadow = false;
      first.baseline = 0;
      first.caps = 0;
      first.highlight = kQbNoColour;
      const uint16_t props =
          charIndex(doc, first, bulletSizeOf(p, first), p.bulletColour, bulletFaceOf(p), noWrap);
      for (char16_t u : p.bullet) {
        KwpChar c;
        c.set(static_cast<uint16_t>(bulletCode(p, u)), props, kKwpCharText, kBulletCellFlags);
        cells.push_back(c);
      }
      numberingId = bulletNumbering(doc, frame, p, props, static_cast<uint16_t>(bulletCode(p, p.bullet.front())));
      // The text follows the bullet at the margin when the first line hangs
      // out to the bullet (a tab to the hanging point), else after a space;
      // a binary presentation's first line that does not hang sets it right
      // after the bullet.
      if (p.indent < 0 || !shape.legacyGeometry) {
        KwpChar tab;
        tab.set(p.indent < 0 && p.leftMargin > 0 ? 9 : ' ', props, kKwpCharText, kBulletCellFlags);
        cells.push_back(tab);
      }
    }
    for (const SlideTextRun& run : p.runs) {
      const uint16_t props = charIndex(doc, run, 0, kQbNoColour, std::string(), noWrap);
      if (run.link.get() != link.link) {
        link.close(doc, &cells);
        if (run.link != nullptr && run.equation == nullptr) link.open(doc, run.link.get(), props, &cells);
      }
      if (run.equation != nullptr) {
        if (const uint16_t id = equationFrame(doc, frame, run)) {
          KwpChar c;
          c.set(id, props, kKwpCharObject, 0);
          cells.push_back(c);
        }
        continue;
      }
      for (char16_t u : run.text) {
        // A soft hyphen shows only where a line breaks at it, and slide
        // lines do not break there: it is left out, never drawn.
        if (u == u'\u00AD') continue;
        if (budget-- <= 0) break;
        KwpChar c;
        // A line break inside the paragraph.
        const uint16_t code = u == u'\v' ? 11 : static_cast<uint16_t>(u == u'\t' ? 9 : u);
        if (link.link != nullptr && code != 11) {
          c.set(code, props, kKwpCharField, kLinkTextFlags);
          if (link.text.size() < kMaxLinkText) link.text.push_back(u);
        } else {
          c.set(code, props, kKwpCharText, 0);
        }
        cells.push_back(c);
      }
    }
    link.close(doc, &cells);
    KwpChar mark;
    mark.set(10, charIndex(doc, p.endRun, 0, kQbNoColour, std::string(), noWrap), kKwpCharText, 0);
    cells.push_back(mark);
    auto* list = new KwpItemList(static_cast<int32_t>(cells.size()));
    if (list->count() != cells.size()) {
      delete list;
      return;
    }
    for (size_t i = 0; i < cells.size(); ++i) *list->cellAt(static_cast<int32_t>(i)) = cells[i];
    auto* line = new KwpLine();
    line->setCells(list);
    line->m_nParaIndex = paraIndex(doc, p);
    // A bulleted or numbered paragraph names its list and its level.
    if (numberingId > 0) {
      line->m_nNumberingId = numberingId;
      line->m_nFlags2 = static_cast<uint8_t>((line->m_nFlags2 & 0x0F) | (std::clamp(p.level, 0, 8) << 4));
    }
    line->m_nTop = 0;
    line->setFlag(kKwpLineParaPos, 3);
    line->setFlag(kKwpLineNeedsLayout, 1);
    text->append(line);
  }
}

// The image parts of a package as pictures.
class PackagePictures : public SlidePictureSource {
 public:
  explicit PackagePictures(OoxmlPackage* package) : m_pPackage(package) {}
  uint8_t* loadPicture(const std::string& part, uint32_t* size) override {
    if (m_pPackage == nullptr || part.empty()) return nullptr;
    OoxmlPartSource* source = m_pPackage->findPartSource(KrString::fromCodePage(65001, part.c_str()));
    return source != nullptr ? source->rawData(size) : nullptr;
  }

 private:
  OoxmlPackage* m_pPackage;  // borrowed
};

// The picture part as an entry of the document's picture cache: its id, 0
// when the part is missing or its bytes are no picture.
uint32_t cachePicture(KwpDoc* doc, SlidePictureSource* package, const std::string& part) {
  if (package == nullptr || part.empty()) return 0;
  uint32_t size = 0;
  uint8_t* bytes = package->loadPicture(part, &size);
  return bytes != nullptr ? doc->m_pictures.addPictureBytes(bytes, size) : 0;
}

// Hands the shape its custom outline (the shape owns each list it is
// handed, also when it refuses one); false when memory runs out.
bool addCustomGeometry(const QbShape& s, KrShape* shape) {
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) return false;
  for (int k = 0; k < 4; ++k) rect[k] = s.geometryRect[k];
  if (!shape->addCustomProp(1, rect)) return false;
  if (!s.guides.empty()) {
    auto* guides = new KrTypedArray<GeometryGuide>();
    for (const GeometryGuide& g : s.guides) guides->append(g);
    if (!shape->addCustomProp(2, guides)) return false;
  }
  auto* vertices = new KrTypedArray<GeometryVertex>();
  for (const GeometryVertex& v : s.vertices) vertices->append(v);
  if (!shape->addCustomProp(3, vertices)) return false;
  if (!s.segments.empty()) {
    auto* segments = new KrTypedArray<GeometrySegment>();
    for (const GeometrySegment& g : s.segments) segments->append(g);
    if (!shape->addCustomProp(4, segments)) return false;
  }
  return true;
}

// The shape's shadow and effect records into its format.
void applyShadowAndEffects(const QbShape& s, KrShape* shape) {
  const QbShadow& q = s.shadow;
  if (q.type >= 0) {
    KrShadowFormat shadow;
    shadow.m_nShadowType = q.type;
    shadow.m_crColor = q.colour & 0x00FFFFFFu;
    shadow.m_nAlpha = std::max(0, std::min(255, static_cast<int32_t>((static_cast<int64_t>(q.opacity) * 255 + 0x8000) >> 16)));
    // The format keeps the default pair as it is and other offsets in twips.
    auto twips = [](int32_t emu) { return static_cast<int32_t>(KrMulDivD(emu, 1440.0, 914400.0)); };
    if (!(q.offsetX == 25400 && q.offsetY == 25400)) {
      shadow.m_nOffsetX = twips(q.offsetX);
      shadow.m_nOffsetY = twips(q.offsetY);
    }
    shadow.m_nSecondOffsetX = twips(q.secondX);
    shadow.m_nSecondOffsetY = twips(q.secondY);
    shadow.m_nScaleXToX = q.scaleXToX;
    shadow.m_nScaleYToX = q.scaleYToX;
    shadow.m_nScaleXToY = q.scaleXToY;
    shadow.m_nScaleYToY = q.scaleYToY;
    shadow.m_nOriginX = q.originX;
    shadow.m_nOriginY = q.originY;
    shape->setShadow(shadow);
  }
  const QbEffects& e = s.effects;
  if (e.hasGlow) shape->setGlow(e.glow);
  if (e.hasOuter) shape->setOuterShadow(e.outer);
  if (e.hasInner) shape->setInnerShadow(e.inner);
  if (e.hasReflection) shape->setReflection(e.reflection);
  if (e.hasSoftEdge) shape->setSoftEdge(e.softEdge);
}

// The shape's 3-D body and view into its format (copies); a body that is
// switched on makes the shape draw in 3-D.
void apply3D(const QbShape& s, KrShape* shape) {
  if (s.extrusion == nullptr && s.extrusionView == nullptr) return;
  if (s.extrusion != nullptr) {
    shape->m_pExtrusion = new ShapeExtrusion;
    shape->m_pExtrusion->assign(*s.extrusion);
  }
  if (s.extrusionView != nullptr) {
    shape->m_pExtrusionView = new ShapeExtrusionView;
    shape->m_pExtrusionView->assign(*s.extrusionView);
  }
  shape->ensureExtrusion();
}

// A binary WordArt shape (the reader gathers its text into centred
// paragraphs in the WordArt's face, size and colour) draws that text along
// its text path, filled in the text's colour or with the shape's own
// gradient, pattern or picture; true when the path was made.
bool applyTextPath(const QbShape& s, KrShape* shape) {
  const int32_t effect = s.wordArt.textEffect;
  if (effect < 136 || effect > 175) return false;
  std::vector<KrChar> units;
  const SlideTextRun* first = nullptr;
  for (const SlideParagraph& p : s.paragraphs) {
    if (!units.empty()) {
      KrChar c;
      c.ucs = 10;
      units.push_back(c);
    }
    for (const SlideTextRun& run : p.runs) {
      if (first == nullptr && !run.text.empty()) first = &run;
      for (char16_t u : run.text) {
        if (units.size() >= 32767) break;
        KrChar c;
        c.ucs = static_cast<uint16_t>(u);
        units.push_back(c);
      }
    }
  }
  if (first == nullptr) return false;
  auto* path = new (std::nothrow) ShapeTextPath();
  if (path == nullptr) return false;
  path->m_strText = KrString(units.data(), static_cast<uint32_t>(units.size()));
  path->m_nAlign = 2;
  path->m_nSize = std::clamp(first->size / 100, 1, 4000);
  path->m_bBold = first->bold ? 1 : 0;
  path->m_bItalic = first->italic ? 1 : 0;
  path->m_bUnderline = first->underline ? 1 : 0;
  path->m_bStrike = first->strike ? 1 : 0;
  // The text booleans' kern, vertical and text bits all set: the units
  // stand one below the other (turned with the shape as a whole).
  path->m_bVertical = s.wordArt.useBits ? 1 : 0;
  delete shape->m_pTextPath;
  shape->m_pTextPath = path;
  shape->m_nPreset = effect;
  // The glyphs take the shape's gradient, pattern or picture fill; a plain
  // one is the text's colour.
  const int32_t kind = shape->m_fill.m_nType;
  if (kind != kFillGradient && kind != kFillPattern && kind != kFillPicture) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(first->colour);
    // The fill's opacity is the glyphs' (a half-transparent dark fill shows
    // light on a light slide).
    shape->m_fill.m_nAlpha = std::clamp(s.fill.alpha, 0, 255);
  }
  return true;
}

// A DrawingML picture in an outline other than a rectangle (an ellipse, a
// rounded box): it shows only inside that outline. A faded picture is drawn
// as its box's fill too, which keeps its opacity however the box is drawn
// (with effects its own picture would be drawn through the outline opaque).
bool pictureInOutline(const QbShape& s) {
  return s.kind == QbShape::kPicture && !s.legacyGeometry && !s.customGeometry &&
         (s.preset > 1 || s.pictureAlpha < 255);
}

KrShape* makeShape(const QbShape& s, const KrRect& rect) {
  int32_t preset = s.preset;
  if ((s.kind == QbShape::kPicture && !pictureInOutline(s)) || s.kind == QbShape::kGraphicFrame) preset = 1;
  if (s.customGeometry) preset = 0;
  KrShape* shape = KrShape::create(preset, rect);
  if (shape == nullptr) return nullptr;
  shape->m_bOoxmlSource = s.legacyGeometry ? 0 : 1;
  if (s.customGeometry && !addCustomGeometry(s, shape)) {
    shape->clearCustomProps();
  }
  if (s.legacyGeometry) {
    for (int32_t i = 0; i < 10; ++i) {
      if ((s.adjustMask & (1u << i)) != 0) shape->setAdjustValue(i, s.adjust[i]);
    }
  }
  shape->m_nRotation = s.rotation;
  shape->m_bFlipH = s.flipH ? 1 : 0;
  shape->m_bFlipV = s.flipV ? 1 : 0;
  if (!s.legacyGeometry && (s.adjustMask & 0xFF) != 0) {
    ShapeAdjustValues adjust{};
    for (int32_t i = 0; i < 8; ++i) {
      if ((s.adjustMask & (1u << i)) == 0) continue;
      adjust.value[i] = s.adjust[i];
      adjust.given[i] = 1;
    }
    shape->setAdjustValues(adjust);
  }
  const QbFill& fill = s.fill;
  if (fill.kind == 3 && fill.stops.size() >= 2) {
    shape->m_fill.reset(kFillGradient);
    for (const QbFill::Stop& stop : fill.stops) {
      const int32_t alpha = stop.alpha < 0 ? 0 : (stop.alpha > 255 ? 255 : stop.alpha);
      const uint8_t transparency = static_cast<uint8_t>(((255 - alpha) * 100 + 127) / 255);
      shape->m_fill.addGradientStop(static_cast<uint8_t>(stop.position), stop.colour, transparency, 0);
    }
    // An angled linear gradient along the fill's angle, unless the fill
    // names a style and variant of the format's own. A binary
    // presentation's angled line (style 7) counts its angle from the left
    // edge: the eight compass angles are sweeps of their own.
    static const int8_t kStyles[6][4] = {{2, 3, 6, 7},     {0, 1, 4, 5},     {8, 9, 12, 13},
                                         {11, 10, 14, 15}, {20, 21, 22, 23}, {41, 40, -1, -1}};
    static const int8_t kCompass[8] = {0, 8, 2, 11, 1, 9, 3, 10};
    const int32_t style = fill.gradientStyle, variant = fill.gradientVariant;
    int32_t named = style >= 1 && style <= 6 && variant >= 1 && variant <= 4 ? kStyles[style - 1][variant - 1] : -1;
    if (style == 7 && fill.angle >= 0 && fill.angle < 360 && fill.angle % 45 == 0) named = kCompass[fill.angle / 45];
    // A DrawingML line scaled with the box: its compass angles are the
    // format's corner-to-corner sweeps (the angle is kept with them).
    static const int8_t kScaled[8] = {0, 8, 2, 11, 1, 9, 3, 10};
    const bool scaledCompass = !s.legacyGeometry && fill.scaled && fill.path == 0 && fill.angle >= 0 &&
                               fill.angle < 360 && fill.angle % 45 == 0;
    if (named < 0 && scaledCompass) named = kScaled[fill.angle / 45];
    shape->m_fill.m_nGradientStyle = named >= 0 ? named : 60;
    shape->m_fill.m_nAngle = named >= 0 && style != 7 && !scaledCompass ? 0 : fill.angle;
    if (named < 0 && fill.path != 0) {
      // Circles or rectangles growing from the focus, the first stop there.
      shape->m_fill.m_nGradientStyle = fill.path == 1 ? 55 : 25;
      shape->m_fill.m_nAngle = 0;
      shape->m_fill.m_ptGradientX = fill.focusX;
      shape->m_fill.m_ptGradientY = fill.focusY;
    }
    shape->m_fill.m_crColor = fill.colour;
    shape->m_fill.m_crBackColor = fill.colour2;
    // The fill's own opacity over that of its stops.
    shape->m_fill.m_nAlpha = std::clamp(fill.alpha, 0, 255);
  } else if (fill.kind == 2 && fill.pattern >= 1 && fill.pattern <= kHatchPatternCount) {
    shape->m_fill.reset(kFillPattern);
    shape->m_fill.setPattern(fill.pattern);
    shape->m_fill.setColor(fill.colour);
    shape->m_fill.setBackColor(fill.colour2);
    shape->m_fill.m_nAlpha = fill.alpha;
  } else if ((fill.kind == 1 || fill.kind == 3) && fill.colour != kQbNoColour) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(fill.colour);
    shape->m_fill.m_nAlpha = fill.alpha;
  } else {
    shape->m_fill.reset(kFillNone);
  }
  applyShadowAndEffects(s, shape);
  apply3D(s, shape);
  if (s.line.visible) {
    shape->m_line.m_nStyle = static_cast<uint8_t>(s.line.dash >= 2 && s.line.dash <= 14 ? s.line.dash : 1);
    shape->m_line.m_crColor = s.line.colour;
    shape->m_line.m_nWidth = std::max(1, static_cast<int32_t>(static_cast<int64_t>(s.line.width) * 1440 / 914400));
    shape->m_line.m_bHasWidth = 1;
    shape->m_line.m_nCompound = static_cast<uint8_t>(s.line.compound >= 1 && s.line.compound <= 5 ? s.line.compound : 1);
    shape->m_line.m_nAlpha = std::max(0, std::min(255, s.line.alpha));
    if (s.line.headEnd != 0 || s.line.tailEnd != 0) {
      // The drawing records' arrowhead kinds in the line format's (open
      // arrow 2, stealth 3, diamond 4, oval 5).
      static const int32_t kEndKinds[6] = {0, 1, 3, 4, 5, 2};
      auto kind = [](int32_t k) { return k >= 0 && k <= 5 ? kEndKinds[k] : 0; };
      auto size = [](int32_t z) { return z >= 1 && z <= 9 ? z : 5; };
      shape->m_line.setEndKinds(kind(s.line.headEnd), kind(s.line.tailEnd));
      shape->m_line.setStartSize(size(s.line.headSize));
      shape->m_line.setEndSize(size(s.line.tailSize));
    }
    // The drawing records' caps (round, square, flat) and joins (bevel,
    // miter, round) in the line format's codes.
    if (s.line.cap >= 0 && s.line.cap <= 2) shape->m_line.m_nCap = static_cast<uint16_t>(s.line.cap == 0 ? 2 : s.line.cap == 1 ? 1 : 0);
    if (s.line.join >= 0 && s.line.join <= 2) shape->m_line.m_nJoin = static_cast<uint16_t>(s.line.join == 0 ? 4 : s.line.join == 2 ? 3 : 1);
  } else {
    shape->m_line.m_nStyle = 0;
  }
  return shape;
}

// Gives the shape its picture (a picture shape) or its picture fill.
void attachPictures(KwpDoc* doc, SlidePictureSource* package, const QbShape& s, KrShape* shape,
                    KwpFrame* frame) {
  if (shape == nullptr) return;
  if (s.kind == QbShape::kPicture) {
    uint32_t id = 0;
    if (s.deferredPicture != nullptr) {
      // A deferred picture reads its bytes now.
      int32_t size = 0;
      uint8_t* bytes = s.deferredPicture->data(&size);
      if (bytes != nullptr) id = doc->m_pictures.addPictureBytes(bytes, static_cast<uint32_t>(size));
    } else {
      id = cachePicture(doc, package, s.pictureTarget);
    }
    if (id == 0) return;
    // A picture in an outline shows only inside it: it becomes the shape's
    // stretched fill.
    const bool outlined = pictureInOutline(s);
    shape->m_fill.reset(outlined ? kFillPicture : kFillNone);
    // The picture's opacity: the shape's own picture is blended by it too.
    shape->m_fill.m_nAlpha = std::clamp(s.pictureAlpha, 0, 255);
    KrPictureFormat* picture = outlined ? shape->m_fill.picture() : shape->picture();
    picture->m_nPictureId = id;
    picture->m_nMode = 0;
    if (s.crop[0] != 0 || s.crop[1] != 0 || s.crop[2] != 0 || s.crop[3] != 0) {
      KrCropRect crop{};
      crop.set = 1;
      crop.left = s.crop[0] / 100000.0;
      crop.top = s.crop[1] / 100000.0;
      crop.right = s.crop[2] / 100000.0;
      crop.bottom = s.crop[3] / 100000.0;
      picture->setCrop(&crop);
    }
    if (s.pictureBrightness != 0) picture->setBrightness(s.pictureBrightness, 1);
    if (s.pictureContrast != 0) picture->setContrast(s.pictureContrast, 1);
    if (s.pictureColourMode == 2) picture->setGrayscale(1);
    if (s.pictureColourMode == 3) picture->setBilevel(1, 128);
    if (s.pictureColourMode == 4) {
      // Washed out: light and flat.
      picture->setBrightness(70, 1);
      picture->setContrast(-70, 1);
    }
    if (s.pictureTransparent != kQbNoColour) picture->setTransparentColor(s.pictureTransparent);
    // The recolour colour: the third extra colour keeps black, the second
    // keeps white.
    if (s.pictureDuotoneMode == 1) picture->setExtraColor3(s.pictureDuotone & 0xFFFFFF);
    if (s.pictureDuotoneMode == 2) picture->setExtraColor2(s.pictureDuotone & 0xFFFFFF);
    shape->preparePictures(&doc->m_pictures);
    frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x80);
  } else if (s.fill.kind == 4) {
    const uint32_t id = cachePicture(doc, package, s.fill.pictureTarget);
    if (id == 0) return;
    shape->m_fill.reset(kFillPicture);
    shape->m_fill.picture()->m_nPictureId = id;
    shape->m_fill.m_bTile = s.fill.tile ? 1 : 0;
    shape->m_fill.picture()->m_bTiled = s.fill.tile ? 1 : 0;
    shape->m_fill.m_nTileScaleX = s.fill.tileScaleX;
    shape->m_fill.m_nTileScaleY = s.fill.tileScaleY;
    if (s.fill.crop[0] != 0 || s.fill.crop[1] != 0 || s.fill.crop[2] != 0 || s.fill.crop[3] != 0) {
      KrCropRect crop{};
      crop.set = 1;
      crop.left = s.fill.crop[0] / 100000.0;
      crop.top = s.fill.crop[1] / 100000.0;
      crop.right = s.fill.crop[2] / 100000.0;
      crop.bottom = s.fill.crop[3] / 100000.0;
      shape->m_fill.picture()->setCrop(&crop);
    }
    shape->m_fill.m_nAlpha = std::max(0, std::min(255, s.fill.alpha));
    shape->preparePictures(&doc->m_pictures);
    frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x80);
  }
}

// The height (twips) the shape's text takes at the box's width, estimated
// from the run sizes: half an em a Latin character, a whole em an East
// Asian one, 1.2 times the size a line times the line spacing.
int64_t estimateTextHeight(const QbShape& s, int64_t width) {
  if (width <= 0) return 0;
  int64_t total = 0;
  for (const SlideParagraph& p : s.paragraphs) {
    int64_t size = p.endRun.size;
    int64_t advance = 0;  // hundredths of a point × characters / 2
    int64_t lines = 0;
    // Advances in twips: hundredths of a point / 5, halved above. A line
    // break ends a line of its own.
    auto endLine = [&]() {
      const int64_t textWidth = advance / 10 + (p.leftMargin > 0 ? p.leftMargin : 0);
      lines += textWidth / width + 1;
      advance = 0;
    };
    for (const SlideTextRun& r : p.runs) {
      if (!r.text.empty() && r.size > size) size = r.size;
      for (char16_t c : r.text) {
        if (c == u'\v') {
          endLine();
        } else {
          advance += c >= 0x2E80 ? r.size * 2 : r.size;
        }
      }
    }
    endLine();
    int64_t lineHeight = size * 12 / 50;  // 1.2 × size in twips
    if (p.lineSpacingPoints > 0) {
      lineHeight = p.lineSpacingPoints / 5;
    } else if (p.lineSpacing > 0) {
      lineHeight = lineHeight * p.lineSpacing / 100000;
    }
    total += lines * lineHeight + p.spaceBefore + p.spaceAfter;
  }
  return total;
}

bool HasShapeText(const QbShape& s) {
  for (const SlideParagraph& p : s.paragraphs) {
    for (const SlideTextRun& r : p.runs) {
      if (!r.text.empty()) return true;
    }
  }
  return false;
}

// A box that fits its text and does not wrap it: the layout grows the frame
// to its lines (a wrapping one keeps its size, its text anchored in it).
bool growsToText(const QbShape& s) { return s.growsWithText && !s.wrap && HasShapeText(s); }

// The insets of a shape's text (twips): its own, and for a preset outline
// whose text rectangle is smaller than its box (an ellipse, a cloud) how far
// that rectangle lies inside the box.
struct TextInsets {
  int32_t v[4] = {0, 0, 0, 0};
};
TextInsets textInsetsOf(const QbShape& s, KrShape* shape, const KrRect& rect) {
  TextInsets out;
  for (int i = 0; i < 4; ++i) out.v[i] = s.insets[i];
  if (shape == nullptr || s.customGeometry || s.ownTextBox || s.kind != QbShape::kShape || !HasShapeText(s)) {
    return out;
  }
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return out;
  if (s.preset == 2) {
    // A round rectangle's text rectangle lies in from each side by
    // 0.29289 of its corner's radius: the shorter side times the adjust
    // value over 100000 (over 21600 in a binary presentation), a sixth by
    // default.
    const int64_t unit = s.legacyGeometry ? 21600 : 100000;
    const int64_t adj = (s.adjustMask & 1) != 0 ? std::clamp<int64_t>(s.adjust[0], 0, unit / 2) : unit / 6;
    const int64_t inset = std::llround(double(std::min(w, h)) * double(adj) / double(unit) * 0.29289);
    for (int i = 0; i < 4; ++i) out.v[i] = static_cast<int32_t>(std::min<int64_t>(int64_t(out.v[i]) + inset, 0x7FFFFFFF));
    return out;
  }
  const KrRect box(0, 0, w, h);
  shape->computeTextRect(box);
  const KrRect text = shape->textRectInBox(box);
  const int32_t inside[4] = {text.left, text.top, w - text.right, h - text.bottom};
  for (int i = 0; i < 4; ++i) {
    if (inside[i] > 0) out.v[i] = static_cast<int32_t>(std::min<int64_t>(int64_t(out.v[i]) + inside[i], 0x7FFFFFFF));
  }
  return out;
}

// Text anchored at the middle or the bottom of its box: the top inset takes
// the room the text leaves (as far as the estimate says it fits).
void anchorText(KwpFrame* f, const QbShape& s, const TextInsets& t) {
  if (s.anchor == 0 || s.paragraphs.empty() || s.vertical || growsToText(s)) return;
  const int64_t inner = static_cast<int64_t>(f->m_rect.bottom) - f->m_rect.top - t.v[1] - t.v[3];
  const int64_t width = static_cast<int64_t>(f->m_rect.right) - f->m_rect.left - t.v[0] - t.v[2];
  const int64_t room = inner - estimateTextHeight(s, width);
  if (room <= 0) return;
  f->m_textInsets[1] = static_cast<int32_t>(t.v[1] + (s.anchor == 1 ? room / 2 : room));
}

// A text box anchored at the middle or the bottom, once its lines are in
// the frame: the lines are laid out and the room their text leaves goes
// above them (the estimate before layout counts half an em a character,
// which wraps too early or too late). Lines the layout leaves unplaced, or
// a layout that cannot run, leave the estimate's inset.
void anchorLaidOutText(KwpDoc* doc, KwpFrame* f, const QbShape& s, const TextInsets& t) {
  if (s.anchor == 0 || s.paragraphs.empty() || s.vertical || growsToText(s)) return;
  KwpLinkedText* list = f->linkedText();
  if (list == nullptr || list->first() == nullptr) return;
  const int32_t estimated = f->m_textInsets[1];
  f->m_textInsets[1] = t.v[1];
  KwpLayout::relayoutLinkedFrames(doc, f, false);
  KwpLine* last = nullptr;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    if (KwpLineState::unplaced(l) || !KwpLineState::laidOut(l)) {
      last = nullptr;
      break;
    }
    last = l;
  }
  const int64_t inner = static_cast<int64_t>(f->m_rect.bottom) - f->m_rect.top - t.v[1] - t.v[3];
  const int64_t used = last != nullptr ? static_cast<int64_t>(KwpLayout::getLineBottom(f, last)) - t.v[1] : 0;
  if (last == nullptr || used <= 0) {
    f->m_textInsets[1] = estimated;
    KwpLayout::relayoutLinkedFrames(doc, f, false);
    return;
  }
  // Text taller than its box (all of it placed) spills past both edges
  // when centred, past the top when anchored at the bottom; a box that fits
  // its text (spAutoFit) grows to hold it instead, keeping the point its
  // anchor names (a group that scales the box leaves the text its size).
  const int64_t room = inner - used;
  if (room == 0) return;
  if (room < 0 && s.growsWithText && HasShapeText(s) && room > -0x10000000LL) {
    const int32_t grow = static_cast<int32_t>(-room);
    const int32_t up = s.anchor == 1 ? grow / 2 : grow;
    f->m_rect.top -= up;
    f->m_rect.bottom += grow - up;
    f->m_textInsets[1] = t.v[1];
    KwpLayout::relayoutLinkedFrames(doc, f, false);
    return;
  }
  const int32_t shift = static_cast<int32_t>(s.anchor == 1 ? room / 2 : room);
  f->m_textInsets[1] = t.v[1] + shift;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) l->m_nTop += shift;
}

// Where the first line of a laid-out box stands off the middle of `given`'s
// text area (twips; 0 when it has no positions).
int32_t lineOffMiddle(KwpFrame* f, const KrRect& given) {
  KwpLinkedText* list = f->linkedText();
  const KwpLine* first = list != nullptr ? list->first() : nullptr;
  if (first == nullptr || KwpLineState::unplaced(first)) return 0;
  const uint32_t n = static_cast<uint32_t>(std::max(first->getCount(), 0));
  if (first->m_cellX.count() <= n) return 0;
  // Positions count from the box's left edge.
  int32_t ml = 0, mt = 0, mr = 0, mb = 0;
  KwpLayout::frameTextMargins(f, &ml, &mt, &mr, &mb);
  const int64_t line = int64_t{f->m_rect.left} * 2 + first->m_cellX.at(0) + first->m_cellX.at(n);
  const int64_t middle = int64_t{given.left} + ml + given.right - mr;
  return static_cast<int32_t>(std::clamp<int64_t>((line - middle) / 2, -(1 << 28), 1 << 28));
}

// A box fitted to its text keeps the points its anchor and its text's
// alignment name: one anchored at the middle grows evenly up and down, one
// anchored at the bottom upwards (a file may store such a box 0 high); a
// centred line that is the box's only one stays on the middle of the box the
// file stored, where the layout, fitting the box to the line, kept the box's
// left edge (a group that scales the box leaves the text its size, so the
// fitted width differs from the one stored; a box of several lines has its
// lines centred on the stored box by the layout itself).
void keepAnchorOfGrownBox(KwpDoc* doc, KwpPage* page, KwpFrame* f, const QbShape& s, const KrRect& given) {
  if (s.vertical || !growsToText(s)) return;
  const bool centred = s.paragraphs.size() == 1 && s.paragraphs.front().align == 2;
  if (s.anchor == 0 && !centred) return;
  KwpLinkedText* list = f->linkedText();
  if (list == nullptr || list->first() == nullptr) return;
  KwpLayout::relayoutLinkedFrames(doc, f, false);
  const int32_t grown = (f->m_rect.bottom - f->m_rect.top) - (given.bottom - given.top);
  const int32_t dy = s.anchor == 1 ? grown / 2 : s.anchor == 2 ? grown : 0;
  const int32_t dx = centred && list->first() == list->last() ? lineOffMiddle(f, given) : 0;
  if (dx != 0 || dy != 0) KwpLayout::moveFrameBy(doc, page, f, -dx, -dy);
}

// Table flag: the cells' fills are drawn before their text and lines.
constexpr int32_t kTableCellFills = 0x20;

void setBorder(const SlideBorder& b, KwpBorder* out) {
  if (!b.present || b.width <= 0) {
    out->set(kKwpNoColour, 0, 0);
    return;
  }
  out->set(b.colour & 0x00FFFFFFu, (static_cast<uint32_t>(b.compound & 0xFF) << 8) | (b.dash & 0xFF), b.width);
}

// A table frame (type 15) with one cell frame (type 16) per cell; false
// when the table cannot be made (nothing is left behind).
bool addTable(KwpDoc* doc, KwpPage* page, KwpFrameList* ring, const QbShape& s, SlidePictureSource* package) {
  const SlideTable& t = *s.table;
  if (t.empty()) return false;
  KwpFrame* tf = doc->createTableFrame();
  KwpTable* kt = tf != nullptr ? tf->table() : nullptr;
  if (kt == nullptr) return false;
  KrRect bounds = t.bounds;
  bounds.normalize();
  KwpRow* lastRow = nullptr;
  bool ok = true;
  // The mark of the text of the cell before, which a cell without text of
  // its own takes (a row of empty cells stands as high as its neighbours').
  const SlideTextRun* previousMark = nullptr;
  try {
    for (const SlideTableRow& row : t.rows) {
      if (row.cells.empty()) continue;
      auto* kr = new KwpRow(kt, static_cast<int32_t>(row.cells.size()));
      if (lastRow == nullptr) {
        kt->setFirstRow(kr);
      } else {
        lastRow->insertAfter(kr);
      }
      lastRow = kr;
      for (size_t i = 0; i < row.cells.size() && ok; ++i) {
        const SlideTableCell& c = row.cells[i];
        KwpCell* kc = kr->getCellAt(static_cast<int32_t>(i));
        KrRect rect = ShapeBox(c.rect);
        KwpFrame* cf = kc != nullptr ? kc->createFrame(doc, page, &rect) : nullptr;
        if (cf == nullptr) {
          ok = false;
          break;
        }
        cf->m_nCreationPage = page->m_nPageNumber;
        cf->m_nFlags1 = static_cast<uint8_t>(cf->m_nFlags1 | kPresentationText);
        static const QbShape kEmpty;
        const QbShape& cs = c.shape != nullptr ? *c.shape : kEmpty;
        if (cs.fill.kind != 0) {
          QbShape fillOnly;
          fillOnly.fill = cs.fill;
          fillOnly.shadow = cs.shadow;
          fillOnly.effects = cs.effects;
          fillOnly.line.visible = false;
          KrShape* shape = makeShape(fillOnly, rect);
          cf->setShapeFormat(shape);
          attachPictures(doc, package, fillOnly, shape, cf);
          kt->m_nFlags |= kTableCellFills;
        }
        for (int k = 0; k < 4; ++k) cf->m_textInsets[k] = cs.insets[k];
        setVerticalText(cf, cs.vertical);
        fillLines(doc, cf, cs);
        KwpLinkedText* text = cf->linkedText();
        if (text != nullptr && text->first() == nullptr) {
          // A cell without text keeps an empty paragraph.
          SlideParagraph empty;
          if (!cs.paragraphs.empty()) {
            empty.endRun = cs.paragraphs.back().endRun;
          } else if (previousMark != nullptr) {
            empty.endRun = *previousMark;
          }
          QbShape holder;
          holder.paragraphs.push_back(empty);
          fillLines(doc, cf, holder);
        }
        if (!cs.paragraphs.empty()) previousMark = &cs.paragraphs.back().endRun;
        // Text at the middle or the bottom of its cell: the table places it
        // in the cell's height once its rows are fitted to their text (a row
        // grows to its tallest cell).
        if (!cs.vertical && (cs.anchor == 1 || cs.anchor == 2)) {
          cf->m_nFlags0 = static_cast<uint8_t>((cf->m_nFlags0 & ~0x0C) | (cs.anchor << 2));
        }
        setBorder(c.sides[0], &kc->m_borders.left());
        setBorder(c.sides[1], &kc->m_borders.top());
        setBorder(c.sides[2], &kc->m_borders.right());
        setBorder(c.sides[3], &kc->m_borders.bottom());
        if (c.falling.present || c.rising.present) {
          KwpCellDiagonals d;
          d.init();
          if (c.falling.present) {
            setBorder(c.falling, &d.falling);
            d.mask |= 2;
          }
          if (c.rising.present) {
            setBorder(c.rising, &d.rising);
            d.mask |= 1;
          }
          kc->setDiagonals(&d);
        }
        // The file's height is the least the row keeps; text may grow it.
        kc->m_nSpecHeight = rect.bottom - rect.top;
      }
      if (!ok) break;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok || lastRow == nullptr) {
    delete tf;
    return false;
  }
  tf->m_rect = bounds;
  // The table's redraw extent: its cells' bounds and 240 twips around them.
  kt->m_outerRect = KrRect(bounds.left - 240, bounds.top - 240, bounds.right + 240, bounds.bottom + 240);
  tf->m_name = KrString(s.name.c_str());
  tf->setPage(page, 0);
  tf->m_nCreationPage = page->m_nPageNumber;
  tf->m_nOrderKey = page->nextOrderKey();
  kt->assignId(doc);
  ring->insertByOrder(tf, kKwpOrderAppend);
  tf->ensureStamp();
  if (ring != &doc->m_floatFrames) {
    // Tables of layouts and masters are not fitted with the slides'
    // tables: their cells' text is laid out here, rows as read.
    for (KwpRow* r = kt->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame != nullptr) KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
      }
    }
  }
  return true;
}

// A placeholder frame takes its kind; an object placeholder is marked as
// inviting content.
void markPlaceholder(KwpFrame* f, const QbShape& s, int32_t kind) {
  f->m_nPlaceholderKind = kind;
  if (SlidePlaceholderIsObject(s.placeholder, s.placeholderFromPptx)) {
    f->m_nFlags5 = static_cast<uint8_t>(f->m_nFlags5 | 0x08);
  }
}

// The size (twips) of the text a placeholder read without any is set in:
// the title kinds 44 points, the footers 28, the rest 32.
int32_t placeholderSize(int32_t type) {
  static const int16_t kSizes[16] = {880, 640, 640, 640, 640, 640, 640, 640, 640, 880, 640, 880, 640, 640, 640, 560};
  return type >= 4 && type <= 19 ? kSizes[type - 4] : 640;
}

// The alignment (0 left, 1 right, 2 centre) of the first placeholder of the
// page's master with the same kind whose first line is aligned one of those
// ways; -1 when none is.
int32_t masterAlignment(KwpDoc* doc, const KwpFrame* f, int32_t kind) {
  const KwpPage* page = f->storedPage();
  if (kind == 0 || page == nullptr || page->m_nMasterIndex <= 0) return -1;
  const KwpPage* master = doc->m_printPages.getAt(page->m_nMasterIndex);
  if (master == nullptr || master == page) return -1;
  for (KwpFrame* m = doc->m_masterFrames.first(); m != nullptr; m = doc->m_masterFrames.next(m)) {
    if (m->storedPage() != master || m->m_nPlaceholderKind != kind) continue;
    KwpLinkedText* text = m->linkedText();
    const KwpLine* first = text != nullptr ? text->first() : nullptr;
    if (first == nullptr) continue;
    const int32_t align = doc->m_paraProps.getAt(first->m_nParaIndex).align & 0x0F;
    if (align <= 2) return align;
  }
  return -1;
}

// A shape read without text keeps one empty paragraph, where typed text (or
// a placeholder's prompt) goes: aligned as its outline or placeholder kind
// places text (a placeholder as the same placeholder of its master when
// that one says), at the vertical place its outline gives, in the size of
// the text it would hold. Lines, connectors and arcs hold none.
void placeholderDefaults(KwpDoc* doc, KwpFrame* f, const QbShape& s, const KrShape* shape) {
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr || shape == nullptr) return;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (l->getCount() > 0) return;
  }
  const int32_t preset = shape->m_nPreset;
  if ((preset >= 24 && preset <= 40) || preset == 20 || (preset == 100 && s.kind != QbShape::kConnector)) return;
  if (s.kind == QbShape::kConnector) return;
  const bool placeholder = s.placeholder != 0;
  SlideParagraph empty;
  if (placeholder) {
    if (!s.paragraphs.empty()) {
      empty.align = s.paragraphs.front().align;
      empty.endRun = s.paragraphs.front().runs.empty() ? s.paragraphs.front().endRun : s.paragraphs.front().runs.front();
    } else {
      const int32_t t = s.placeholder;
      const int32_t fromMaster =
          masterAlignment(doc, f, SlidePlaceholderCode(t, s.placeholderFromPptx, s.placeholderVertical));
      empty.align = fromMaster >= 0 ? fromMaster
                    : !s.placeholderFromPptx && (t == 4 || t == 13 || t == 15 || t == 16) ? 2
                                                                                            : 0;
      empty.endRun.size = placeholderSize(t) * 5;
    }
  } else {
    empty.align = preset == 0 || preset == 20 || preset == 32 || preset == 34 || preset == 38 || preset == 101 ||
                          preset == 202
                      ? 0
                  : preset == 91 ? 1
                                 : 2;
    // The document's first character record.
    empty.endRun.size = doc->m_charProps.recordAt(0).size * 5;
  }
  QbShape holder;
  holder.wrap = s.wrap;
  holder.paragraphs.push_back(empty);
  fillLines(doc, f, holder);
  // The vertical place: a placeholder's own anchor, else its outline's.
  int32_t vertical = 1;
  if (placeholder) {
    vertical = s.anchor;
  } else if ((preset >= 41 && preset <= 52) || (preset >= 61 && preset <= 63) || preset == 91 || preset == 95 ||
             preset == 106 || preset == 128 || (preset >= 178 && preset <= 181)) {
    vertical = 0;
  } else if (preset == 89 || preset == 90 || preset == 101 || preset == 127 || preset == 182) {
    vertical = 2;
  }
  if (!s.vertical) f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x0C) | (vertical << 2));
}

bool addEmptyPlaceholder(KwpDoc* doc, KwpPage* page, KwpFrameList* ring, const QbShape& s, const KrRect& rect,
                         int32_t kind) {
  KwpFrame* f = doc->createFrame(kKwpFramePicture);
  f->m_rect = rect;
  f->m_name = KrString(s.name.c_str());
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
  f->m_nFlags5 = static_cast<uint8_t>(f->m_nFlags5 | 0x08);
  f->m_nPlaceholderKind = kind;
  f->setShapeFormat(makeShape(s, rect));
  ring->insertByOrder(f, kKwpOrderAppend);
  f->ensureStamp();
  return true;
}

void addShape(KwpDoc* doc, KwpPage* page, KwpFrameList* ring, const QbShape& s, int32_t* made,
              SlidePictureSource* package) {
  if (s.table != nullptr && !s.hidden) {
    if (addTable(doc, page, ring, s, package)) {
      if (KwpFrame* table = ring->last()) {
        table->m_nPlaceholderKind = SlidePlaceholderCode(s.placeholder, s.placeholderFromPptx, s.placeholderVertical);
      }
      ++*made;
      return;
    }
  }
  if (!s.chartPart.empty() && !s.hidden) {
    // A chart frame (type 24) with its part; the chart code draws it.
    auto* chart = new KwpChartFrame();
    chart->setId(doc->issueFrameId(), 0);
    KrRect rect = ShapeBox(s.rect);
    chart->m_rect = rect;
    chart->m_name = KrString(s.name.c_str());
    chart->m_chartPart = KrString(s.chartPart.c_str());
    chart->m_nChartId = s.id;
    chart->m_nPlaceholderKind = SlidePlaceholderCode(s.placeholder, s.placeholderFromPptx, s.placeholderVertical);
    if (package != nullptr) {
      // The part's bytes go with the frame: the chart is built from them
      // when the frame is first painted.
      uint32_t size = 0;
      uint8_t* bytes = package->loadPicture(s.chartPart, &size);
      if (bytes != nullptr) {
        if (s.chartTheme != nullptr) {
          // The chart follows the presentation's theme fonts and colours.
          const std::string themed = DmlInsertChartTheme(reinterpret_cast<const char*>(bytes), size, *s.chartTheme);
          chart->setChartPartBytes(themed.data(), themed.size());
        } else {
          chart->setChartPartBytes(reinterpret_cast<const char*>(bytes), size);
        }
        KrFree(bytes);
      }
    }
    chart->setPage(page, 0);
    chart->m_nCreationPage = page->m_nPageNumber;
    chart->m_nOrderKey = page->nextOrderKey();
    ring->insertByOrder(chart, kKwpOrderAppend);
    chart->ensureStamp();
    ++*made;
    return;
  }
  if (s.kind == QbShape::kObject) {
    // An equation object: a frame of its own (type 29) at the object's
    // place, holding a copy of the equation.
    if (s.objectType == kKwpFrameEquation && s.equation != nullptr && !s.hidden) {
      if (equationObjectFrame(doc, page, ring, s) != nullptr) ++*made;
    }
    return;
  }
  if (s.kind == QbShape::kGroup) {
    for (const auto& m : static_cast<const QbGroup&>(s).members) {
      addShape(doc, page, ring, *m, made, package);
    }
    return;
  }
  if (s.hidden) return;
  KrRect rect = ShapeBox(s.rect);
  if (rect.right - rect.left < 1) rect.right = rect.left + 1;
  if (rect.bottom - rect.top < 1) rect.bottom = rect.top + 1;
  // An object shape's frame holds the object's record (its picture is the
  // object's preview); every other shape's holds its text.
  OleObject* object = s.embedded != nullptr ? s.embedded->createRecord() : nullptr;
  // A picture placeholder still waiting for its picture, and an object
  // placeholder of a binary presentation without text, are empty frames
  // (type 26) marked as inviting content.
  const int32_t placeholderKind = SlidePlaceholderCode(s.placeholder, s.placeholderFromPptx, s.placeholderVertical);
  const bool emptyPicture =
      object == nullptr && placeholderKind != 0 && s.pictureTarget.empty() && s.deferredPicture == nullptr &&
      s.fill.kind != 4 &&
      (SlidePlaceholderIsPicture(s.placeholder, s.placeholderFromPptx) ||
       (!s.placeholderFromPptx && SlidePlaceholderIsObject(s.placeholder, false) && !HasShapeText(s)));
  if (emptyPicture) {
    if (addEmptyPlaceholder(doc, page, ring, s, rect, placeholderKind)) ++*made;
    return;
  }
  KwpFrame* f = doc->createFrame(object != nullptr ? kKwpFrameEmbedded : kKwpFrameTextBox);
  f->m_rect = rect;
  f->m_name = KrString(s.name.c_str());
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | kPresentationText);
  KrShape* shape = makeShape(s, rect);
  f->setShapeFormat(shape);
  attachPictures(doc, package, s, shape, f);
  if (object != nullptr) {
    f->setContent(object);
  } else {
    f->setContent(f->createContent(kKwpFrameTextBox));
  }
  const TextInsets insets = textInsetsOf(s, shape, rect);
  for (int i = 0; i < 4; ++i) f->m_textInsets[i] = insets.v[i];
  anchorText(f, s, insets);
  setVerticalText(f, s.vertical);
  if (!s.wrap) f->m_nFlags4 = static_cast<uint8_t>(f->m_nFlags4 | KwpFrame::kNoWrapBit);
  // A box with no text keeps its own size: grown to the height of an empty
  // line, a thin rule drawn as a filled box would become a block.
  if (s.growsWithText && HasShapeText(s)) {
    f->m_nAutoSize = 1;
    // A box that wraps its text keeps its width and fits only its height.
    if (!s.wrap) f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x10);
  }
  // WordArt draws its text through the shape; the frame holds none.
  const bool wordArt = shape != nullptr && applyTextPath(s, shape);
  if (!wordArt) fillLines(doc, f, s);
  if (object == nullptr && !wordArt) placeholderDefaults(doc, f, s, shape);
  if (placeholderKind != 0) markPlaceholder(f, s, placeholderKind);
  ring->insertByOrder(f, kKwpOrderAppend);
  f->ensureStamp();
  if (object == nullptr) {
    anchorLaidOutText(doc, f, s, insets);
    keepAnchorOfGrownBox(doc, page, f, s, rect);
  }
  if (s.highlight) f->setHighlight(true);
  if (s.clickLink != nullptr) {
    // The shape's click action: a hyperlink field owned by the frame.
    if (KwpField* field = SlideHyperlink::build(s.clickLink.get(), f->m_nId, nullptr)) {
      bool stored = false;
      doc->m_fields.add(field, &stored);
      if (stored) {
        f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x01);
      } else {
        delete field;
      }
    }
  }
  ++*made;
}

// The frames each shape id became, for the animations that name their
// shapes: one for a shape, those of all its members for a group (a group
// itself becomes no frame).
using FramesOfShapes = std::map<int32_t, std::vector<int32_t>>;

// addShape noting the frames each shape became.
void addShapeNoted(KwpDoc* doc, KwpPage* page, KwpFrameList* ring, const QbShape& s, int32_t* made,
                   SlidePictureSource* package, FramesOfShapes* frames, std::vector<int32_t>* groupFrames) {
  if (s.kind == QbShape::kGroup && s.table == nullptr && s.chartPart.empty()) {
    std::vector<int32_t> members;
    for (const auto& m : static_cast<const QbGroup&>(s).members) {
      addShapeNoted(doc, page, ring, *m, made, package, frames, &members);
    }
    if (s.id > 0 && !members.empty()) frames->emplace(s.id, members);
    if (groupFrames != nullptr) groupFrames->insert(groupFrames->end(), members.begin(), members.end());
    return;
  }
  const int32_t before = *made;
  addShape(doc, page, ring, s, made, package);
  // Every frame a shape makes is appended to the ring last.
  KwpFrame* last = ring->last();
  if (*made <= before || last == nullptr) return;
  if (s.id > 0) frames->emplace(s.id, std::vector<int32_t>{last->m_nId});
  if (groupFrames != nullptr) groupFrames->push_back(last->m_nId);
}

// The slide's transition and animations onto its page.
void applySlideShow(KwpPage* page, const SlidePageRecord& record, const FramesOfShapes& frames) {
  if (record.transition != nullptr) {
    const PptxTransition& t = *record.transition;
    page->m_nTransition = PresentationLoader::transitionEffect(t);
    page->m_nTransitionDuration = PresentationLoader::transitionDuration(t);
    page->m_bAdvanceOnClick = t.advanceOnClick;
    if (t.advanceAfter > 0) page->m_nAdvanceTime = t.advanceAfter;
    if (t.hasAdvanceAfter != 0) page->m_bAdvanceAfterTime = 1;
  } else if (record.pptShow.present) {
    const PptSlideShowInfo& show = record.pptShow;
    page->m_nTransition =
        PresentationLoader::pptTransitionEffect(show.effectType, show.effectDirection);
    page->m_nTransitionDuration = PresentationLoader::pptTransitionDuration(show.speed);
    page->m_bAdvanceOnClick = (show.flags & 0x1) != 0 ? 1 : 0;
    if ((show.flags & 0x400) != 0) {
      page->m_nAdvanceTime = show.slideTime > 0 ? show.slideTime : 0;
      page->m_bAdvanceAfterTime = 1;
    }
  }
  if (record.animations == nullptr || record.animations->empty()) return;
  KwpAnimTree* tree = record.animations->duplicate();
  if (tree == nullptr) return;
  // Effects on shapes that made no frame keep target 0; an effect on a
  // group plays on each of its members' frames at once.
  for (auto& click : tree->clicks) {
    for (auto& group : click->groups) {
      std::vector<std::unique_ptr<KwpAnimEffect>> effects;
      effects.reserve(group->effects.size());
      for (auto& e : group->effects) {
        auto found = frames.find(e->frameId);
        if (found == frames.end()) {
          e->frameId = 0;
          effects.push_back(std::move(e));
          continue;
        }
        const std::vector<int32_t>& targets = found->second;
        KwpAnimEffect* first = e.get();
        first->frameId = targets.front();
        effects.push_back(std::move(e));
        for (size_t i = 1; i < targets.size(); ++i) {
          auto member = std::make_unique<KwpAnimEffect>(*first);
          member->frameId = targets[i];
          member->startType = kKwpAnimWithPrevious;
          effects.push_back(std::move(member));
        }
      }
      group->effects = std::move(effects);
    }
  }
  delete page->m_pAnimTiming;
  page->m_pAnimTiming = tree;
}

void addBackground(KwpDoc* doc, KwpPage* page, const QbFill& fill, SlidePictureSource* package) {
  if (fill.kind == 0 || page->secondRing() == nullptr) return;
  if (fill.kind != 4 && fill.colour == kQbNoColour) return;
  QbShape bg;
  bg.rect = KrRect(0, 0, page->getWidth(), page->getHeight());
  bg.fill = fill;
  bg.line.visible = false;
  KwpFrame* f = doc->createFrame(kKwpFrameTextBox);
  f->m_rect = bg.rect;
  f->setPage(page, 0);
  // The background frame stands behind the text (the pages that follow
  // this master draw its behind-text frames as their background).
  f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x03);
  f->m_nFlags4 = static_cast<uint8_t>(f->m_nFlags4 | 0x20);
  KrShape* shape = makeShape(bg, bg.rect);
  f->setShapeFormat(shape);
  attachPictures(doc, package, bg, shape, f);
  f->setContent(f->createContent(kKwpFrameTextBox));
  page->secondRing()->insertByOrder(f, kKwpOrderAppend);
}

// The notes page's body text as hidden notes frames (type 23) of the page's
// second ring; a body holding only "*" (the notes master's mark) makes none.
void addNotesFrames(KwpDoc* doc, KwpPage* page, const SlidePageRecord& record) {
  KwpFrameList* ring = page->secondRing();
  if (ring == nullptr) return;
  for (const auto& n : record.notes) {
    const QbShape& s = *n;
    if (s.paragraphs.size() == 1 && s.paragraphs[0].runs.size() == 1 && s.paragraphs[0].runs[0].text == u"*") {
      continue;
    }
    KrRect rect = ShapeBox(s.rect);
    if (rect.right - rect.left < 1) rect.right = rect.left + 1;
    if (rect.bottom - rect.top < 1) rect.bottom = rect.top + 1;
    KwpFrame* f = nullptr;
    try {
      f = doc->createFrame(kKwpFrameSlideNotes);
      f->setContent(f->createContent(kKwpFrameSlideNotes));
    } catch (const std::bad_alloc&) {
      delete f;
      return;
    }
    f->m_rect = rect;
    f->setPage(page, 0);
    f->m_nCreationPage = page->m_nPageNumber;
    for (int i = 0; i < 4; ++i) f->m_textInsets[i] = s.insets[i];
    setVerticalText(f, s.vertical);
    fillLines(doc, f, s);
    f->m_nFlags2 = static_cast<uint8_t>(f->m_nFlags2 | 0x08);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 & ~0x30);
    ring->insertByOrder(f, kKwpOrderAppend);
  }
}

// Whether the shape is or holds a table (groups are at most 64 deep).
bool holdsTable(const QbShape& s, int32_t depth) {
  if (s.table != nullptr) return true;
  if (s.kind != QbShape::kGroup || depth > 64) return false;
  for (const auto& m : static_cast<const QbGroup&>(s).members) {
    if (holdsTable(*m, depth + 1)) return true;
  }
  return false;
}

// The slide's comments as memos of the document, marked on the page.
void addComments(KwpDoc* doc, KwpPage* page, const SlidePageRecord& record) {
  for (const SlideComment& c : record.comments) {
    std::vector<KrChar> units(c.text.begin(), c.text.end());
    auto* memo = new KwpMemo(KrString(units.data(), static_cast<uint32_t>(units.size())));
    memo->markerX = c.x;
    memo->markerY = c.y;
    auto textOf = [](const std::u16string& t) {
      std::vector<KrChar> u(t.begin(), t.end());
      return KrString(u.data(), static_cast<uint32_t>(u.size()));
    };
    if (!c.author.empty()) memo->setAuthor(textOf(c.author));
    if (!c.initials.empty()) memo->initials = textOf(c.initials);
    if (c.year >= 1000 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31)
      memo->date = KwpMemo::formatDate(c.year, c.month, c.day, c.hour, c.minute, c.second);
    bool stored = false;
    doc->m_memos.insertWithLowestFreeId(memo, &stored);
    if (!stored) {
      delete memo;
      return;
    }
    const uint32_t at = page->m_memoMarkers.size();
    if (!page->m_memoMarkers.resize(at + 1) || !page->m_memoMarkers.setAt(at, memo)) return;
    page->m_nMemoMarkerCount = static_cast<int32_t>(at + 1);
  }
}

// Whether a frame holds a video: a media record (first word 2) of the video
// kind (second word 3).
bool isVideoFrame(const KwpFrame* f) {
  if (f->m_nType != kKwpFrameEmbedded) return false;
  const auto* object = static_cast<const OleObject*>(f->content());
  if (object == nullptr || object->recordClass() != 1) return false;
  const auto* r = static_cast<const OleObjectRecord*>(object);
  return r->m_nWordA == 2 && r->m_nWordB == 3;
}

bool holdsText(const KwpFrame* f) {
  const KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return false;
  for (const KwpLine* l = text->first(); l != nullptr; l = text->next(l)) {
    if (l->getCount() > 1) return true;
  }
  return false;
}

// Frames drawn over a video of the page and lying wholly inside it, without
// text of their own (a poster or a play mark), stand for the video: a touch
// on them in the show plays it.
void markVideoCovers(KwpPage* page, KwpFrameList* ring) {
  std::vector<KrRect> videos;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->storedPage() != page) continue;
    KrRect r = f->m_rect;
    r.normalize();
    if (isVideoFrame(f)) {
      videos.push_back(r);
      continue;
    }
    if (holdsText(f)) continue;
    for (const KrRect& v : videos) {
      if (r.left >= v.left && r.top >= v.top && r.right <= v.right && r.bottom <= v.bottom) {
        f->m_nVideoCover = 1;
        break;
      }
    }
  }
}

void sizePage(KwpPage* page, const SlidePageRecord& record) {
  page->m_size.width = record.width;
  page->m_size.height = record.height;
  page->m_size.paperKind = static_cast<uint8_t>(PresentationLoader::paperKind(record.width, record.height));
}

// The page flags a slide takes from its record: bit 0 while it follows its
// master at all, bit 1 its objects, bit 2 its colour scheme, bit 3 its
// background. A master follows none; a layout follows its master while its
// record says so and shows the master's objects as its showMasterSp says.
constexpr uint8_t kFollowsMasterScheme = 0x04;
constexpr uint8_t kFollowsMasterBackground = 0x08;

void setMasterFlags(KwpPage* page, const SlidePageRecord& record) {
  uint8_t flags = page->m_nPageFlags;
  if (record.kind == SlidePageRecord::kMaster) {
    page->m_nPageFlags = static_cast<uint8_t>(flags & ~KwpPage::kMasterLink);
    return;
  }
  if (record.kind != SlidePageRecord::kSlide && record.kind != SlidePageRecord::kLayout) return;
  flags = static_cast<uint8_t>(flags & ~(KwpPage::kMasterLink | KwpPage::kFollowsMaster | kFollowsMasterScheme |
                                         kFollowsMasterBackground));
  if ((record.masterUseFlags & 0xFF) != 0) flags |= KwpPage::kMasterLink;
  if (record.showMasterShapes) flags |= KwpPage::kFollowsMaster;
  if (record.kind == SlidePageRecord::kSlide) {
    if ((record.masterUseFlags & 0x2) != 0) flags |= kFollowsMasterScheme;
    if ((record.masterUseFlags & 0x4) != 0) flags |= kFollowsMasterBackground;
  }
  page->m_nPageFlags = flags;
}

}  // namespace

PresentationLoader::PresentationLoader() = default;
PresentationLoader::~PresentationLoader() {
  // The reader reads through the decrypted package: it goes first.
  m_ppt.reset();
  m_pptx.reset();
  m_decrypted.reset();
}

int32_t PresentationLoader::open(const char* path) {
  m_pptx = std::make_unique<PptxLoader>();
  const int32_t status = m_pptx->open(path);
  if (status != 1) m_pptx.reset();
  return status;
}

int32_t PresentationLoader::openPpt(const char* path) {
  m_ppt = std::make_unique<PptImporter>();
  const int32_t status = m_ppt->open(path);
  if (status != 1) m_ppt.reset();
  return status;
}

int32_t PresentationLoader::slideCount() const {
  if (m_ppt != nullptr) return m_ppt->slideCount();
  return m_pptx != nullptr ? m_pptx->slideCount() : 0;
}

int32_t PresentationLoader::slideWidth() const {
  if (m_ppt != nullptr) return m_ppt->slideWidth();
  return m_pptx != nullptr ? m_pptx->slideWidth() : 0;
}

bool PresentationLoader::modifyProtected() const {
  if (m_ppt != nullptr) return m_ppt->writeProtected();
  return m_pptx != nullptr && m_pptx->modifyVerifier();
}

bool PresentationLoader::useTimings() const { return m_pptx == nullptr || m_pptx->useTimings(); }

bool PresentationLoader::encryptedSource() const {
  if (m_ppt != nullptr) return m_ppt->encrypted();
  return m_pptx != nullptr && m_decrypted != nullptr;
}

int32_t PresentationLoader::slideHeight() const {
  if (m_ppt != nullptr) return m_ppt->slideHeight();
  return m_pptx != nullptr ? m_pptx->slideHeight() : 0;
}

bool PresentationLoader::isComplete() const { return m_bComplete || m_nNextSlide > slideCount(); }

int32_t PresentationLoader::openEncrypted(const char* path) {
  m_decrypted.reset(DocxLoader::openEncryptedPackage(path));
  if (m_decrypted == nullptr) {
    // The decryption's own answers (no password, a wrong one, an encryption
    // it does not know) reach the caller; any other failure is no
    // presentation.
    const KrEngineContext* ctx = KrGetContext();
    const int32_t word = ctx != nullptr ? ctx->m_status.nStatus : 1;
    return word == -5 || word == -22 || word == -25 ? word : -4;
  }
  m_pptx = std::make_unique<PptxLoader>();
  const int32_t status = m_pptx->openPackage(&static_cast<DocxPackage*>(m_decrypted.get())->package);
  if (status != 1) {
    m_pptx.reset();
    m_decrypted.reset();
  }
  return status;
}

int32_t PresentationLoader::buildPage(KwpDoc* doc, const SlidePageRecord& record, KwpPage* page,
                                      KwpFrameList* ring, OoxmlPackage* package) {
  PackagePictures pictures(package);
  return buildPageFrom(doc, record, page, ring, package != nullptr ? &pictures : nullptr);
}

int32_t PresentationLoader::buildPageFrom(KwpDoc* doc, const SlidePageRecord& record, KwpPage* page,
                                          KwpFrameList* ring, SlidePictureSource* package) {
  if (doc == nullptr || page == nullptr || ring == nullptr) return 0;
  sizePage(page, record);
  setMasterFlags(page, record);
  if (record.kind == SlidePageRecord::kSlide) {
    page->m_nSlideLayout = layoutCode(record.layoutType, record.fromPptx);
  }
  page->m_nMasterId = record.masterIdWord;
  addBackground(doc, page, record.background, package);
  int32_t made = 0;
  FramesOfShapes frames;
  for (const auto& s : record.shapes) addShapeNoted(doc, page, ring, *s, &made, package, &frames, nullptr);
  // A binary slide's groups: the frames of their members.
  for (const auto& group : record.groupMembers) {
    std::vector<int32_t> members;
    for (int32_t id : group.second) {
      auto found = frames.find(id);
      if (found != frames.end()) members.insert(members.end(), found->second.begin(), found->second.end());
    }
    if (!members.empty()) frames.emplace(group.first, std::move(members));
  }
  if (record.kind == SlidePageRecord::kSlide) {
    applySlideShow(page, record, frames);
    markVideoCovers(page, ring);
  }
  addComments(doc, page, record);
  addNotesFrames(doc, page, record);
  // The cells of the page's tables are laid out and their rows fitted to
  // their text.
  const bool tables = std::any_of(record.shapes.begin(), record.shapes.end(),
                                  [](const std::unique_ptr<QbShape>& s) { return holdsTable(*s, 0); });
  if (tables) doc->m_tableSel.prepareTablesAfterLoad(doc);
  return made;
}

int32_t PresentationLoader::paperKind(int32_t width, int32_t height) {
  static const int32_t kSizes[8][2] = {{12246, 15817}, {10318, 14570}, {14570, 20636}, {11906, 16838},
                                       {16838, 23811}, {12246, 20126}, {5953, 8391},   {8391, 11906}};
  for (int32_t i = 0; i < 8; ++i) {
    if (kSizes[i][0] == width && kSizes[i][1] == height) return i + 1;
  }
  return 11;
}

int32_t PresentationLoader::layoutCode(int32_t layoutType, bool fromPptx) {
  static const uint8_t kPptx[35] = {7,  8,  14, 26, 18, 33, 41, 12, 27, 28, 37, 17, 35, 16, 34, 15, 36, 21,
                                    19, 39, 22, 20, 38, 30, 29, 31, 9,  11, 10, 13, 40, 23, 24, 25, 32};
  static const uint8_t kPpt[19] = {7, 8, 10, 10, 10, 10, 10, 12, 1, 2, 3, 4, 10, 5, 9, 11, 10, 13, 6};
  if (fromPptx) return layoutType >= 1 && layoutType <= 35 ? kPptx[layoutType - 1] : 10;
  return layoutType >= 0 && layoutType <= 18 ? kPpt[layoutType] : 10;
}

int32_t PresentationLoader::masterPageIndex(KwpDoc* doc, const std::string& key, bool layout,
                                            const std::string& masterKey) {
  if (key.empty()) return 0;
  auto found = m_masterPages.find((layout ? "L:" : "M:") + key);
  if (found != m_masterPages.end()) return found->second;
  std::unique_ptr<SlidePageRecord> record = layout ? m_pptx->loadLayout(key) : m_pptx->loadMaster(key);
  int32_t index = 0;
  if (record != nullptr) {
    auto* page = new KwpPage(&doc->m_printPages);
    const int32_t at = doc->m_printPages.getCount();
    if (!doc->m_printPages.insertAt(at, page)) {
      delete page;
    } else {
      doc->m_printPages.renumber(1);
      index = at + 1;
      page->m_nPageNumber = index;
      buildPage(doc, *record, page, &doc->m_masterFrames, m_pptx->package());
      if (layout) page->m_nMasterIndex = masterPageIndex(doc, masterKey, false, std::string());
    }
  }
  m_masterPages[(layout ? "L:" : "M:") + key] = index;
  return index;
}

int32_t PresentationLoader::pptMasterPageIndex(KwpDoc* doc, int32_t master) {
  if (master < 0) return 0;
  const std::string key = "P:" + std::to_string(master);
  auto found = m_masterPages.find(key);
  if (found != m_masterPages.end()) return found->second;
  int32_t index = 0;
  std::unique_ptr<SlidePageRecord> record = m_ppt->loadMaster(master);
  if (record != nullptr) {
    auto* page = new KwpPage(&doc->m_printPages);
    const int32_t at = doc->m_printPages.getCount();
    if (!doc->m_printPages.insertAt(at, page)) {
      delete page;
    } else {
      doc->m_printPages.renumber(1);
      index = at + 1;
      page->m_nPageNumber = index;
      buildPageFrom(doc, *record, page, &doc->m_masterFrames, m_ppt.get());
    }
  }
  m_masterPages[key] = index;
  return index;
}

KwpPage* PresentationLoader::slidePage(KwpDoc* doc, int32_t n, bool hidden) {
  // The first slide takes the page the document already has.
  KwpPage* page = n == 1 ? doc->m_pages.getAt(1) : nullptr;
  if (page == nullptr) {
    page = new KwpPage(&doc->m_pages);
    if (!doc->m_pages.insertAt(doc->m_pages.getCount(), page)) {
      delete page;
      return nullptr;
    }
    doc->m_pages.renumber(1);
  }
  page->m_nPageNumber = n;
  page->m_nSlidePosition = n;
  page->m_twoBytes[1] = hidden ? 1 : 0;
  return page;
}

bool PresentationLoader::loadPptUpTo(KwpDoc* doc, int32_t pageLimit) {
  const int32_t count = slideCount();
  bool first = true;
  while (m_nNextSlide <= count && m_nNextSlide <= pageLimit) {
    if (!first) KrContainerTimeCheck();
    first = false;
    const int32_t n = m_nNextSlide;
    int32_t master = -1;
    std::unique_ptr<SlidePageRecord> record = m_ppt->loadSlide(n, &master);
    if (record == nullptr) return false;
    KwpPage* page = slidePage(doc, n, record->hidden);
    if (page == nullptr) return false;
    page->m_nMasterIndex = pptMasterPageIndex(doc, master);
    buildPageFrom(doc, *record, page, &doc->m_floatFrames, m_ppt.get());
    ++m_nNextSlide;
  }
  return true;
}

bool PresentationLoader::loadUpTo(KwpDoc* doc, int32_t pageLimit) {
  if (doc != nullptr && m_ppt != nullptr) return loadPptUpTo(doc, pageLimit);
  if (doc == nullptr || m_pptx == nullptr) return false;
  const int32_t count = slideCount();
  bool first = true;
  while (m_nNextSlide <= count && m_nNextSlide <= pageLimit) {
    // Between two slides the engine may take its time slice back (a
    // cancelled load unwinds from here, with every page built whole).
    if (!first) KrContainerTimeCheck();
    first = false;
    const int32_t n = m_nNextSlide;
    std::string layoutKey, masterKey;
    std::unique_ptr<SlidePageRecord> record = m_pptx->loadSlide(n, &layoutKey, &masterKey);
    if (record == nullptr) return false;
    KwpPage* page = slidePage(doc, n, record->hidden);
    if (page == nullptr) return false;
    page->m_nMasterIndex = masterPageIndex(doc, layoutKey, true, masterKey);
    buildPage(doc, *record, page, &doc->m_floatFrames, m_pptx->package());
    ++m_nNextSlide;
  }
  return true;
}
