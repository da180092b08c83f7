// Diagrams in the converter: a drawing's dgm:relIds names the diagram's
// four parts (data, layout, quick style, colours). A layout the diagram
// engine knows is laid out into shapes; any other falls back to the drawing
// the producer saved for it (a dsp:drawing part named by the data part's
// extension). Either shape tree becomes a group frame of shapes; their
// DrawingML text bodies become their lines. With neither the diagram
// keeps its room as a blank frame.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/text/KrString.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumberText.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DmlTable.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "officex/docx/DocxSettings.h"
#include "officex/docx/DocxStyles.h"
#include "officex/docx/DocxXml.h"
#include "officex/drawingml/diagram/DgmDiagram.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Finds the data part's dsp:dataModelExt and keeps its relationship id.
class DiagramDataScan : public XmlHandler {
 public:
  std::string relId;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    frame->binding.handler = this;
    if (!relId.empty()) {
      frame->flags |= kXmlSkip;
      return 1;
    }
    if (std::strcmp(frame->element->name, "dsp:dataModelExt") == 0) {
      const char* id = DocxAttr(frame->element, "relId");
      if (id != nullptr) relId = id;
    }
    return 1;
  }
};

// Captures the dsp:spTree of a diagram drawing part.
class DiagramDrawingRead : public XmlHandler {
 public:
  DocxDrawingCapture capture;
  std::unique_ptr<DocxDrawingNode> tree;
  bool started = false;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    frame->binding.handler = this;
    if (frame->binding.user1 == 0) {
      // The part's root element.
      frame->binding.user1 = 1;
      return 1;
    }
    if (!started && std::strcmp(frame->element->name, "dsp:spTree") == 0) {
      started = true;
      capture.begin(frame);
      return 1;
    }
    frame->flags |= kXmlSkip;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    if (capture.owns(frame) && tree == nullptr) tree = capture.finish(frame);
    return 1;
  }
};

void appendUtf8(const std::string& text, std::vector<uint16_t>* out) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    uint32_t c = s[i];
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len > n) len = 1;
    if (len > 1) {
      c &= len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07;
      for (size_t k = 1; k < len; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    } else if (c >= 0x80) {
      c = 0xFFFD;
    }
    i += len;
    if (c < 32) continue;
    if (c > 0xFFFF) {
      c -= 0x10000;
      out->push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<uint16_t>(c));
    }
  }
}

// A paragraph's bullet as its level's list style and its own properties
// give it: buNone, buChar or buAutoNum (the last one met wins), with the
// bullet's font, colour and size.
struct DmlBullet {
  int32_t kind = 0;            // 0 none, 1 a character, 2 an automatic number
  std::vector<uint16_t> text;  // the character of kind 1
  int16_t format = 0;          // number format of kind 2
  std::string prefix, suffix;  // around the number
  std::string scheme;          // kind 2: numbers of another scheme start again
  int32_t startAt = 1;
  std::string face;  // empty: the text's
  bool hasColour = false;
  uint32_t colour = 0;
  int32_t sizePct = 0;  // thousandths of a percent of the text; 0 the text's
  int32_t sizePts = 0;  // hundredths of a point; 0 unset
};

// The number format and the texts around the number of an automatic
// number scheme ("arabicPeriod", "romanUcParenR", "alphaLcParenBoth").
void readAutoNumScheme(const std::string& scheme, DmlBullet* b) {
  auto starts = [&](const char* s) { return scheme.compare(0, std::strlen(s), s) == 0; };
  auto ends = [&](const char* s) {
    const size_t n = std::strlen(s);
    return scheme.size() >= n && scheme.compare(scheme.size() - n, n, s) == 0;
  };
  b->format = starts("romanUc")   ? 1
              : starts("romanLc") ? 2
              : starts("alphaUc") ? 3
              : starts("alphaLc") ? 4
                                  : 0;
  b->prefix.clear();
  b->suffix = ".";
  if (ends("ParenBoth")) {
    b->prefix = "(";
    b->suffix = ")";
  } else if (ends("ParenR")) {
    b->suffix = ")";
  } else if (ends("Plain")) {
    b->suffix.clear();
  } else if (ends("Minus")) {
    b->prefix = "- ";
    b->suffix = " -";
  }
}

void readBullet(const DocxDrawingNode& pPr, const DmlTheme* theme, DmlBullet* b) {
  for (const auto& c : pPr.children) {
    const DocxDrawingNode& n = *c;
    if (n.node.is("a:buNone") || n.node.is("a:buBlip")) {
      b->kind = 0;  // a picture bullet shows no character
    } else if (n.node.is("a:buChar")) {
      b->kind = 1;
      b->text.clear();
      const char* ch = n.attr("char");
      appendUtf8(ch != nullptr && *ch != 0 ? ch : "\xE2\x80\xA2", &b->text);
      // Symbol-font private-use codes are the font's single-byte codes.
      for (uint16_t& u : b->text) {
        if ((u & 0xFF00) == 0xF000) u = static_cast<uint16_t>(u & 0xFF);
      }
      if (b->text.size() > 8) b->text.resize(8);
    } else if (n.node.is("a:buAutoNum")) {
      b->kind = 2;
      const char* type = n.attr("type");
      b->scheme = type != nullptr ? type : "arabicPeriod";
      readAutoNumScheme(b->scheme, b);
      b->startAt = static_cast<int32_t>(std::clamp<int64_t>(n.attrInt("startAt", 1), 1, 32767));
    } else if (n.node.is("a:buFont")) {
      const char* face = n.attr("typeface");
      b->face = face != nullptr ? face : "";
    } else if (n.node.is("a:buFontTx")) {
      b->face.clear();
    } else if (n.node.is("a:buClr")) {
      b->hasColour = DmlReadColour(&n, theme, &b->colour);
    } else if (n.node.is("a:buClrTx")) {
      b->hasColour = false;
    } else if (n.node.is("a:buSzPct")) {
      b->sizePct =
          static_cast<int32_t>(std::clamp<int64_t>(n.attrPercent("val", 100000), 25000, 400000));
      b->sizePts = 0;
    } else if (n.node.is("a:buSzPts")) {
      b->sizePts = static_cast<int32_t>(std::clamp<int64_t>(n.attrInt("val", 0), 100, 400000));
      b->sizePct = 0;
    } else if (n.node.is("a:buSzTx")) {
      b->sizePct = b->sizePts = 0;
    }
  }
}

// Puts the label of a bullet (or number) into cells and answers the list
// definition's number, 0 when there is none.
int32_t addBulletLabel(KwpDoc* doc, const DmlBullet& bullet, int32_t number, const KwpParaProps& pp,
                       uint16_t textProps, std::vector<KwpChar>* cells) {
  // The label's text: the character, or the number in its scheme.
  KwpNumberLevel level;
  level.firstIndent = static_cast<int16_t>(std::clamp<int32_t>(pp.firstIndent, 0, 32767));
  level.leftIndent = static_cast<int16_t>(
      std::clamp<int32_t>(pp.leftIndent - std::min<int32_t>(0, pp.firstIndent), -32767, 32767));
  if (bullet.kind == 1) {
    level.format = kKwpNumberFormatBullet;
    level.bulletChar = bullet.text.empty() ? 0x2022 : bullet.text[0];
  } else {
    level.format = bullet.format;
    level.prefix = KrString(bullet.prefix.c_str());
    level.suffix = KrString(bullet.suffix.c_str());
  }
  std::vector<uint16_t> label;
  if (bullet.kind == 1) {
    label = bullet.text.empty() ? std::vector<uint16_t>{0x2022} : bullet.text;
  } else {
    uint16_t out[kKwpNumberTextCapacity + 16];
    const int32_t n = level.formatLabel(out, static_cast<int32_t>(sizeof out / sizeof out[0]),
                                        number, true, true);
    label.assign(out, out + n);
  }
  if (label.empty()) return 0;
  // The label's looks: the text's, with the bullet's own font, colour and
  // size over them.
  KwpCharProps cp = KwpChar::recordIn(&doc->m_charProps, textProps);
  if (!bullet.face.empty()) {
    // The face name (UTF-8) as the font table keeps it: 31 units at most.
    std::vector<uint16_t> units;
    appendUtf8(bullet.face, &units);
    if (units.size() > 31) units.resize(31);
    units.push_back(0);
    const int32_t index = doc->m_fonts.addFontName(units.data());
    if (index >= 0) cp.latinFont = cp.eastAsianFont = static_cast<uint16_t>(index);
  }
  if (bullet.hasColour) cp.textColour = bullet.colour;
  if (bullet.sizePts > 0) {
    cp.size = std::max(20, bullet.sizePts / 5);
  } else if (bullet.sizePct > 0) {
    cp.size = static_cast<int32_t>(
        std::max<int64_t>(20, static_cast<int64_t>(cp.size) * bullet.sizePct / 100000));
  }
  const uint16_t props = doc->m_charProps.findOrAdd(cp);
  // A one-level definition for a character, nine levels for a number.
  KwpNumbering def;
  def.defByteA = 19;
  def.builtinKind = 11;
  def.labelProps = cp;
  if (!bullet.face.empty()) def.eastAsianFace = def.latinFace = KrString::fromCodePage(65001, bullet.face.c_str());
  for (int32_t i = 0; i < (bullet.kind == 1 ? 1 : KwpNumbering::kMaxLevels); ++i) {
    auto* copy = new KwpNumberLevel();
    copy->copy(level);
    def.appendLevel(copy);
  }
  const int32_t at = doc->m_numbering.findOrAdd(def);
  if (doc->m_numbering.getAt(at) == nullptr) return 0;
  // A hanging first line takes the text to where its other lines start;
  // otherwise a space parts the label from the text.
  label.push_back(pp.firstIndent < 0 ? 9 : 32);
  for (uint16_t u : label) {
    KwpChar c;
    c.set(u, props, kKwpCharText, 8);
    cells->push_back(c);
  }
  return at + 1;
}

}  // namespace

KwpFrame* DocxConv::makeDiagramFrame(const DocxDrawingNode& relIds, const KrRect& rect, KwpPage* page) {
  // The diagram's parts are the main part's.
  if (!m_picturePartType.empty() || (m_headerMode && !m_floatStory)) return nullptr;
  const char* dm = relIds.attr("r:dm");
  OoxmlPackage* package = m_reader->package();
  if (dm == nullptr || package == nullptr) return nullptr;
  KrString dataPath;
  package->getMainTargetPath(&dataPath, dm);
  const char* dataName = dataPath.latin1();
  if (dataName == nullptr || *dataName == '\0') return nullptr;
  if (KwpFrame* laidOut = makeLaidOutDiagram(relIds, dataName, rect, page)) return laidOut;
  DiagramDataScan scan;
  if (!package->readPartByName(XmlHandlerBinding{&scan, 0, 0}, dataName) || scan.relId.empty()) return nullptr;
  KrString drawingPath;
  package->getMainTargetPath(&drawingPath, scan.relId.c_str());
  const char* drawingName = drawingPath.latin1();
  if (drawingName == nullptr || *drawingName == '\0') return nullptr;
  DiagramDrawingRead read;
  package->readPartByName(XmlHandlerBinding{&read, 0, 0}, drawingName);
  if (read.tree == nullptr) return nullptr;
  return makeGroupFrame(*read.tree, rect, page, 0, true);
}

KwpFrame* DocxConv::makeLaidOutDiagram(const DocxDrawingNode& relIds, const char* dataName, const KrRect& rect,
                                       KwpPage* page) {
  OoxmlPackage* package = m_reader->package();
  const char* lo = relIds.attr("r:lo");
  const char* qs = relIds.attr("r:qs");
  const char* cs = relIds.attr("r:cs");
  if (lo == nullptr || qs == nullptr || cs == nullptr) return nullptr;
  KrString layoutPath, stylePath, colourPath;
  package->getMainTargetPath(&layoutPath, lo);
  package->getMainTargetPath(&stylePath, qs);
  package->getMainTargetPath(&colourPath, cs);
  const char* names[3] = {layoutPath.latin1(), stylePath.latin1(), colourPath.latin1()};
  for (const char* n : names) {
    if (n == nullptr || *n == '\0') return nullptr;
  }
  try {
    DgmDiagram diagram(static_cast<int64_t>(rect.right - rect.left) * 635,
                       static_cast<int64_t>(rect.bottom - rect.top) * 635);
    // The four parts in order: data, layout, quick style, colours.
    if (!package->readPartByName(XmlHandlerBinding{diagram.data(), 0, 0}, dataName) ||
        !package->readPartByName(XmlHandlerBinding{diagram.layout(), 0, 0}, names[0]) ||
        !package->readPartByName(XmlHandlerBinding{diagram.styles(), 0, 0}, names[1]) ||
        !package->readPartByName(XmlHandlerBinding{diagram.colours(), 0, 0}, names[2]))
      return nullptr;
    std::unique_ptr<DmlTextMeasure> measure = DmlMakeFontMeasure(m_reader->theme());
    if (!diagram.build(m_reader->theme(), measure.get()) || diagram.shapeCount() == 0) return nullptr;
    return makeGroupFrame(*diagram.shapes(), rect, page, 0, true);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DocxConv::fillDrawingText(const DocxDrawingNode* txBody, const DocxDrawingNode* fontRef, KwpFrame* frame,
                               const uint32_t* textColour) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) return;
  const DocxApplyEnv env = m_reader->env();
  const DocxStyles* styles = m_reader->styles();
  const int32_t defaultTab = m_reader->settings() != nullptr ? m_reader->settings()->defaultTabStop : DocxSettings::kDefaultTabStop;
  KwpCharProps base;
  base.reset();
  KwpParaProps paraBase;
  paraBase.reset();
  paraBase.defaultTab = defaultTab;
  if (styles != nullptr) {
    styles->defaultRunProps().apply(&base, env);
    styles->defaultParaProps().apply(&paraBase, env, defaultTab);
  }
  uint32_t colour = 0;
  if (DmlReadColour(fontRef, m_reader->theme(), &colour)) base.textColour = colour;
  if (textColour != nullptr) base.textColour = *textColour;
  // Diagram text sits tight: no space around its paragraphs.
  paraBase.spaceBefore = 0;
  paraBase.spaceAfter = 0;
  int32_t budget = 65536;  // cells a text body gives at most
  auto on = [](const char* v) { return v != nullptr && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0); };
  // Paragraph properties over what pp holds: alignment, spacing, margins.
  auto applyPPr = [](const DocxDrawingNode& pPr, KwpParaProps* pp) {
    if (const char* algn = pPr.attr("algn")) {
      const int32_t align = std::strcmp(algn, "ctr") == 0 ? 2 : std::strcmp(algn, "r") == 0 ? 1
                            : std::strcmp(algn, "just") == 0 ? 3 : 0;
      pp->align = static_cast<uint8_t>((pp->align & 0xF0) | align);
    }
    DmlApplyParagraphSpacing(pPr, pp);
  };
  // Run properties over what cp holds.
  auto applyRPr = [&](const DocxDrawingNode& rPr, KwpCharProps* cp) {
    const int64_t sz = rPr.attrInt("sz", 0);
    if (sz >= 100 && sz <= 400000) cp->size = static_cast<int32_t>(sz / 5);
    uint32_t c = 0;
    if (DmlReadColour(rPr.child("a:solidFill"), m_reader->theme(), &c)) cp->textColour = c;
    // Weight, slant and underline as the run says.
    auto setStyle = [cp](uint16_t bit, bool set) {
      cp->style = static_cast<uint16_t>(set ? (cp->style | bit) : (cp->style & ~bit));
    };
    if (const char* b = rPr.attr("b")) setStyle(kKwpStyleBold, on(b));
    if (const char* i = rPr.attr("i")) setStyle(kKwpStyleItalic, on(i));
    if (const char* u = rPr.attr("u")) setStyle(kKwpStyleUnderline, std::strcmp(u, "none") != 0);
    // Struck through (single or double), raised or lowered.
    if (const char* strike = rPr.attr("strike")) setStyle(kKwpStyleStrike, std::strcmp(strike, "noStrike") != 0);
    if (rPr.attr("baseline") != nullptr) {
      const int64_t baseline = rPr.attrInt("baseline", 0);
      setStyle(kKwpStyleSuperscript, baseline > 0);
      setStyle(kKwpStyleSubscript, baseline < 0);
    }
  };
  // The body's list styles: per level (the paragraph's lvl, 0-8) the
  // paragraph and text defaults its own properties go over.
  KwpParaProps levelPara[9];
  KwpCharProps levelRun[9];
  DmlBullet levelBullet[9];
  {
    const DocxDrawingNode* lstStyle = txBody != nullptr ? txBody->child("a:lstStyle") : nullptr;
    const DocxDrawingNode* common = lstStyle != nullptr ? lstStyle->child("a:defPPr") : nullptr;
    for (int32_t level = 0; level < 9; ++level) {
      levelPara[level] = paraBase;
      levelRun[level] = base;
      const std::string name = "a:lvl" + std::to_string(level + 1) + "pPr";
      for (const DocxDrawingNode* pPr : {common, lstStyle != nullptr ? lstStyle->child(name.c_str()) : nullptr}) {
        if (pPr == nullptr) continue;
        applyPPr(*pPr, &levelPara[level]);
        readBullet(*pPr, m_reader->theme(), &levelBullet[level]);
        if (const DocxDrawingNode* defRPr = pPr->child("a:defRPr")) applyRPr(*defRPr, &levelRun[level]);
      }
    }
  }
  // Automatic numbers count on per level; a paragraph of a shallower level
  // starts the deeper ones again, and so does one of the same level
  // without a number or with another scheme.
  int32_t counters[9] = {0};
  std::string counterScheme[9];
  if (txBody != nullptr) {
    for (const auto& p : txBody->children) {
      if (!p->node.is("a:p") || budget <= 0) continue;
      const DocxDrawingNode* pPr = p->child("a:pPr");
      const int32_t level = pPr != nullptr ? static_cast<int32_t>(std::clamp<int64_t>(pPr->attrInt("lvl", 0), 0, 8)) : 0;
      KwpParaProps pp = levelPara[level];
      if (pPr != nullptr) applyPPr(*pPr, &pp);
      const int32_t paraIndex = m_doc->m_paraProps.findOrAdd(pp);
      std::vector<KwpChar> cells;
      auto runProps = [&](const DocxDrawingNode* rPr) {
        KwpCharProps cp = levelRun[level];
        if (rPr != nullptr) applyRPr(*rPr, &cp);
        return m_doc->m_charProps.findOrAdd(cp);
      };
      uint16_t endProps = runProps(p->child("a:endParaRPr"));
      // The bullet or number opens the paragraph's first line, as a list
      // label; a paragraph without text shows none and does not count.
      DmlBullet bullet = levelBullet[level];
      if (pPr != nullptr) readBullet(*pPr, m_reader->theme(), &bullet);
      const DocxDrawingNode* firstRun = nullptr;
      for (const auto& r : p->children) {
        const DocxDrawingNode* t =
            (r->node.is("a:r") || r->node.is("a:fld")) ? r->child("a:t") : nullptr;
        if (t != nullptr && !t->text.empty()) {
          firstRun = r.get();
          break;
        }
      }
      int32_t numberingId = 0;
      if (firstRun != nullptr) {
        for (int32_t k = level + 1; k < 9; ++k) counters[k] = 0;
        if (bullet.kind == 2) {
          if (counters[level] == 0 || counterScheme[level] != bullet.scheme) {
            counters[level] = bullet.startAt;
            counterScheme[level] = bullet.scheme;
          } else if (counters[level] < 32767) {
            ++counters[level];
          }
        } else {
          counters[level] = 0;
        }
        if (bullet.kind != 0) {
          numberingId = addBulletLabel(m_doc, bullet, counters[level], pp,
                                       runProps(firstRun->child("a:rPr")), &cells);
        }
      }
      for (const auto& r : p->children) {
        if (budget <= 0) break;
        if (r->node.is("a:br")) {
          KwpChar c;
          c.set(11, runProps(r->child("a:rPr")), kKwpCharText, 0);
          cells.push_back(c);
          continue;
        }
        if (!r->node.is("a:r") && !r->node.is("a:fld")) continue;
        const DocxDrawingNode* t = r->child("a:t");
        if (t == nullptr) continue;
        const uint16_t props = runProps(r->child("a:rPr"));
        endProps = props;
        std::vector<uint16_t> units;
        appendUtf8(t->text, &units);
        for (uint16_t u : units) {
          if (budget-- <= 0) break;
          KwpChar c;
          c.set(u, props, kKwpCharText, 0);
          cells.push_back(c);
        }
      }
      KwpChar mark;
      mark.set(10, endProps, kKwpCharText, 0);
      cells.push_back(mark);
      auto* list = new KwpItemList(static_cast<int32_t>(cells.size()));
      if (list->count() != cells.size()) {
        delete list;
        break;
      }
      for (size_t i = 0; i < cells.size(); ++i) *list->cellAt(static_cast<int32_t>(i)) = cells[i];
      auto* line = new KwpLine();
      line->setCells(list);
      line->m_nParaIndex = paraIndex >= 0 ? paraIndex : 0;
      line->m_nNumberingId = numberingId;
      if (numberingId > 0)
        line->m_nFlags2 = static_cast<uint8_t>((line->m_nFlags2 & 0x0F) | (level << 4));
      line->m_nTop = 0;
      line->setFlag(kKwpLineParaPos, 3);
      line->setFlag(kKwpLineNeedsLayout, 1);
      text->append(line);
    }
  }
  if (text->first() == nullptr) {
    DocxConv empty(m_reader, m_doc, text);
    empty.beginParagraph();
    empty.endParagraph();
  }
}
