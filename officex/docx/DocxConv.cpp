#include "officex/docx/DocxConv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text/KrCString.h"
#include "common/text/KrSymbolFaces.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "common/text/KrUtf8.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontClasses.h"
#include "kwp/doc/KwpImportChecks.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpNotes.h"
#include "officex/docx/DocxReader.h"
#include "officex/vml/DocxPictReader.h"
#include "storage/KrContainerTimeCheck.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Decodes one UTF-8 sequence at s (n bytes left); 0xFFFD for damage.
uint32_t decodeUtf8(const uint8_t* s, int32_t n, int32_t* used) {
  uint8_t b = s[0];
  int32_t need = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (need == 0 || need > n) {
    *used = 1;
    return 0xFFFD;
  }
  uint32_t v = need == 1 ? b : need == 2 ? (b & 0x1F) : need == 3 ? (b & 0x0F) : (b & 0x07);
  for (int32_t i = 1; i < need; ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      *used = i;
      return 0xFFFD;
    }
    v = (v << 6) | (s[i] & 0x3F);
  }
  *used = need;
  return v;
}

// Whether the engine heap keeps room for more text: a document that would
// fill it fails as out of memory instead of ending in the heap's
// termination, which small requests meet when the budget is spent.
bool heapHasRoom() {
  KrEngineContext* ctx = KrGetContext();
  const KrHeap* heap = ctx != nullptr ? ctx->m_pHeap : nullptr;
  if (heap == nullptr || heap->limit <= 0) return true;
  constexpr int64_t kReserve = 4 << 20;
  return static_cast<int64_t>(heap->inUse) + kReserve < static_cast<int64_t>(heap->limit);
}

}  // namespace

DocxConv::DocxConv(DocxReader* reader, KwpDoc* doc) : m_reader(reader), m_doc(doc) {
  m_drawingCapture.setStoryOpener(this);
}

DocxConv::DocxConv(DocxReader* reader, KwpDoc* doc, KwpLinkedText* target)
    : m_reader(reader), m_doc(doc), m_target(target), m_headerMode(true), m_sectionPending(false) {
  m_drawingCapture.setStoryOpener(this);
}

DocxConv::DocxConv(DocxReader* reader, KwpDoc* doc, NoteStore* store, int32_t kind)
    : m_reader(reader),
      m_doc(doc),
      m_headerMode(true),
      m_sectionPending(false),
      m_noteKind(kind),
      m_noteStore(store) {
  m_drawingCapture.setStoryOpener(this);
  m_picturePartType = kind == 1 ? "footnotes" : "endnotes";
}

DocxConv::~DocxConv() {
  endIncrementalParse();
  delete m_newSection;
  delete m_partLinks;
}

void DocxConv::fail(int32_t code) {
  KrSetErrorCode(code);
  if (!m_bFailed) stopParsing();
  m_bFailed = true;
}

bool DocxConv::loadNext(int32_t pageLimit) {
  if (m_doc == nullptr || m_reader == nullptr || m_bFailed) return false;
  m_pageLimit = pageLimit;
  OoxmlPackage* package = m_reader->package();
  if (!m_started) {
    m_started = true;
    // The page colour shows when the settings show the background.
    const DocxSettings* settings = m_reader->settings();
    if (m_reader->hasBackground() && settings != nullptr && settings->displayBackgroundShape) {
      m_doc->m_nBackgroundColour = m_reader->backgroundColour();
    }
    if (settings != nullptr && settings->doNotExpandShiftReturn) {
      if (KwpLayoutDocState* state = KwpLayoutDocState::of(m_doc)) state->lineBreakUnspread = 1;
    }
    for (const auto& font : m_reader->fonts()) {
      // The names are UTF-8 (a Korean or Japanese face was listed as its
      // bytes); "Serif" is a generic name, not a face of the document.
      if (font->name.empty() || font->name == "Serif") continue;
      const KrString face = KrString::fromCodePage(65001, font->name.c_str());
      uint16_t units[KwpFontRecord::kMaxNameUnits + 1];
      const int32_t n = std::min<int32_t>(face.length(), KwpFontRecord::kMaxNameUnits);
      for (int32_t i = 0; i < n; ++i) units[i] = face.at(i).ucs;
      units[n] = 0;
      KwpFontRecord record;
      record.clear();
      record.setFaceName(units);
      m_doc->m_fonts.findOrAdd(record);
    }
    convertStyles();
    readNotes();
    applyNoteSettings();
    const bool ok = package->readMainDocumentIncremental(XmlHandlerBinding{this, kRoot, 0}, true);
    if (!ok) fail(-4);
  } else if (m_suspended && m_pContext != nullptr) {
    m_suspended = false;
    m_pageBreakPending = false;
    if (XmlReader::resume(m_pContext->parser, m_pContext->stream) < 0) fail(-4);
  }
  if (m_bFailed) {
    endIncrementalParse();
    return false;
  }
  if (!m_suspended) {
    endIncrementalParse();
    if (!m_bodyDone) {
      // The part ended without its body.
      fail(-4);
      return false;
    }
  }
  return true;
}

int32_t DocxConv::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  if (m_bFailed) {
    frame->flags |= kXmlSkip;
    return 1;
  }
  switch (state) {
    case kRoot:
      if (!m_headerMode && is(name, "w:body")) {
        frame->binding.user1 = kBody;
        frame->flags |= kXmlAlwaysEnd;
      } else if (m_noteKind != 0 && (is(name, "w:footnotes") || is(name, "w:endnotes"))) {
        frame->binding.user1 = kNotes;
      } else if (m_noteKind == 0 && m_headerMode && (is(name, "w:hdr") || is(name, "w:ftr"))) {
        frame->binding.user1 = kBody;
        frame->flags |= kXmlAlwaysEnd;
      } else if (m_headerMode || !is(name, "w:document")) {
        frame->flags |= kXmlSkip;
      }
      break;
    case kBody:
    case kCell:
    case kFlatTable:
      if (is(name, "w:p")) {
        beginParagraph();
        frame->binding.user1 = kPara;
        frame->binding.user2 = state;
        frame->flags |= kXmlAlwaysEnd;
      } else if (is(name, "w:tbl")) {
        frame->binding.user2 = state;
        frame->flags |= kXmlAlwaysEnd;
        // Too deep: the table's cells flow as paragraphs.
        if (state == kFlatTable || m_tables.size() >= kMaxTableDepth) {
          frame->binding.user1 = kFlatTable;
          ++m_flatDepth;
        } else {
          if (m_tables.empty()) anchorPendingFrames();
          if (!m_headerMode && m_sectionPending && m_tables.empty()) startSection();
          frame->binding.user1 = kTable;
          m_tables.push_back(std::make_unique<DocxTable>());
        }
      } else if (state == kFlatTable && (is(name, "w:tr") || is(name, "w:tc"))) {
        frame->binding.user2 = kFlatTable;
      } else if (state == kCell && is(name, "w:tcPr")) {
        startTableElement(frame, state);
      } else if (commentAnchor(frame) || bookmarkMarker(frame)) {
        // A comment's range or a bookmark marker, placed.
      } else if (is(name, "w:sdt")) {
        frame->binding.user1 = kSdt;
        frame->binding.user2 = state;
      } else if (!is(name, "w:customXml")) {
        frame->flags |= kXmlSkip;
      }
      break;
    case kAltContent: {
      // The first choice whose namespaces the reader knows, else the fallback.
      bool take = false;
      if (is(name, "mc:Choice") && !m_choiceTaken) {
        const char* requires = DocxAttr(e, "Requires");
        take = requires != nullptr;
        std::string list = requires != nullptr ? requires : "";
        size_t at = 0;
        while (take && at < list.size()) {
          size_t end = list.find(' ', at);
          if (end == std::string::npos) end = list.size();
          const std::string prefix = list.substr(at, end - at);
          at = end + 1;
          if (prefix.empty()) continue;
          static const char* const kKnown[] = {"wps", "wpg", "wpc", "wp14", "w14", "w15",
                                               "a14", "v", "o", "w10"};
          bool known = false;
          for (const char* k : kKnown) known = known || prefix == k;
          take = known;
        }
      } else if (is(name, "mc:Fallback")) {
        take = !m_choiceTaken;
      }
      if (take) {
        m_choiceTaken = true;
        frame->binding.user1 = frame->binding.user2;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    }
    case kSdt:
      if (is(name, "w:sdtContent")) {
        frame->binding.user1 = frame->binding.user2;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kTable:
    case kRow:
    case kGrid:
    case kCapture:
      startTableElement(frame, state);
      break;
    case kNotes: {
      // Separators and continuation notices are not notes.
      const char* type = DocxAttr(e, "w:type");
      const char* id = DocxAttr(e, "w:id");
      if ((!is(name, "w:footnote") && !is(name, "w:endnote")) || id == nullptr ||
          (type != nullptr && !is(type, "normal")) || m_noteStore->size() >= 65535) {
        frame->flags |= kXmlSkip;
        break;
      }
      auto lines = std::make_unique<KwpLinkedText>();
      m_target = lines.get();
      (*m_noteStore)[KrAtoi(id)] = std::move(lines);
      frame->binding.user1 = kBody;
      break;
    }
    case kPara:
      if (is(name, "w:pPr")) {
        m_paraProps = std::make_unique<DocxParaProps>();
        frame->binding.handler = m_paraProps.get();
        frame->binding.user1 = 7;
      } else if (is(name, "w:r")) {
        frame->binding.user1 = kRun;
        m_paraHasRuns = true;
        m_runProps.reset();
        m_runResolved = false;
        m_customMarkFollows = false;
      } else if (is(name, "w:sdt")) {
        frame->binding.user1 = kSdt;
        frame->binding.user2 = kPara;
      } else if (commentAnchor(frame) || bookmarkMarker(frame)) {
        // A comment's range or a bookmark marker, placed.
      } else if (is(name, "w:fldSimple")) {
        // Its content runs are its result; page fields of stories show the
        // page instead.
        frame->flags |= kXmlAlwaysEnd;
        if (m_fields.size() < kMaxFields) {
          Field f;
          const char* instr = DocxAttr(e, "w:instr");
          f.instruction = instr != nullptr ? instr : "";
          separateField(&f);
          f.suppress = m_headerMode && (f.type == 5 || f.type == 6);
          if (f.suppress) ++m_suppress;
          m_fields.push_back(f);
        } else {
          ++m_fieldOverflow;
        }
      } else if (is(name, "w:hyperlink")) {
        // A link to a contents anchor makes the paragraph a contents entry,
        // field or not: its text from here on loses the link's looks.
        const char* anchor = DocxAttr(e, "w:anchor");
        if (anchor != nullptr && std::strncmp(anchor, "_Toc", 4) == 0) {
          m_tocLinkPara = true;
          m_runResolved = false;
        }
        // A link with a relationship target; an anchor alone (a link
        // inside the document) keeps its text plain.
        KrString target;
        const char* id = DocxAttr(e, "r:id");
        if (id != nullptr && linkTarget(id, &target) && openLink(target)) {
          frame->flags |= kXmlAlwaysEnd;
        }
      } else if (is(name, "m:oMathPara") || is(name, "m:oMath")) {
        beginEquation(frame);
      } else if (is(name, "mc:AlternateContent")) {
        m_choiceTaken = false;
        frame->binding.user1 = kAltContent;
        frame->binding.user2 = kPara;
      } else if (is(name, "w:del")) {
        // Deleted text is dropped; a paragraph that held nothing else goes
        // with it.
        m_paraSawDeleted = true;
        frame->flags |= kXmlSkip;
      } else if (!is(name, "w:smartTag") && !is(name, "w:ins") && !is(name, "w:customXml") &&
                 !is(name, "w:moveTo") && !is(name, "w:dir") && !is(name, "w:bdo")) {
        frame->flags |= kXmlSkip;
      }
      break;
    case kFormData:
    case kCheckBox:
      frame->flags |= kXmlSkip;
      if (m_fields.empty()) break;
      if (state == kFormData && is(name, "w:checkBox")) {
        frame->binding.user1 = kCheckBox;
        if (m_fields.back().checkBox < 0) m_fields.back().checkBox = 0;
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      } else if (state == kFormData && is(name, "w:ffData")) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      } else if (state == kCheckBox && (is(name, "w:default") || is(name, "w:checked"))) {
        const char* v = DocxAttr(e, "w:val");
        const int8_t on = v == nullptr || is(v, "1") || is(v, "true") || is(v, "on") ? 1 : 0;
        if (is(name, "w:checked")) {
          m_fields.back().checkedSet = on;
        } else {
          m_fields.back().checkBox = on;
        }
      }
      break;
    case kRuby:
      // Of a phonetic guide its base text shows, in runs of its own; the
      // guide's text and properties are left out (the whole was dropped).
      if (is(name, "w:rubyBase")) {
        frame->binding.user1 = kPara;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kRun:
      frame->flags |= kXmlSkip;
      // Hidden text is not shown: what follows the run's properties goes.
      if (m_runProps != nullptr && m_runProps->hidden() && !is(name, "w:rPr")) break;
      if (is(name, "w:ruby")) {
        frame->binding.user1 = kRuby;
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      } else if (is(name, "w:rPr")) {
        m_runProps = std::make_unique<DocxRunProps>();
        m_runResolved = false;
        frame->binding.handler = m_runProps.get();
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      } else if (is(name, "w:t")) {
        frame->binding.user1 = kText;
        frame->flags = static_cast<uint8_t>((frame->flags & ~kXmlSkip) | kXmlAlwaysEnd);
      } else if (is(name, "w:footnoteReference") || is(name, "w:endnoteReference")) {
        const bool foot = name[2] == 'f';
        const char* id = DocxAttr(e, "w:id");
        if (!foot && DocxAttr(e, "w:customMarkFollows") != nullptr) m_customMarkFollows = true;
        // The body numbers every reference. A header's or footer's count
        // with the body's; their notes wait, as a cell's do, for the next
        // body line outside a table. Other stories' references are not
        // numbered: their notes have no area to go to.
        DocxConv* owner = !m_headerMode ? this : m_noteKind == 0 ? m_noteOwner : nullptr;
        NoteStore* store = owner == nullptr ? nullptr : foot ? &owner->m_footnotes : &owner->m_endnotes;
        if (id != nullptr && store != nullptr && store->count(KrAtoi(id)) != 0) {
          if (foot && owner->m_footnoteCount < 0xFFFF) {
            KwpChar c;
            c.set(static_cast<uint16_t>(++owner->m_footnoteCount), runIndex(), kKwpCharMark, 1);
            m_cells.push_back(c);
            (m_cellLines != nullptr || owner != this ? owner->m_cellFootnotes : m_paraFootnotes)
                .emplace_back(owner->m_footnoteCount, KrAtoi(id));
          } else if (!foot && owner->m_endnoteIds.size() < 65535) {
            owner->m_endnoteIds.push_back(KrAtoi(id));
            KwpChar c;
            c.set(static_cast<uint16_t>(owner->m_endnoteIds.size()), runIndex(), kKwpCharMark, 4);
            m_cells.push_back(c);
          }
        }
      } else if (m_noteKind != 0 && (is(name, "w:footnoteRef") || is(name, "w:endnoteRef"))) {
        // The note's own number mark; the number comes when it is placed.
        KwpChar c;
        c.set(1, runIndex(), kKwpCharMark, m_noteKind == 1 ? 2 : 8);
        m_cells.push_back(c);
      } else if (is(name, "w:commentReference")) {
        placeCommentStart(e, 1);
      } else if (is(name, "w:fldChar")) {
        const char* type = DocxAttr(e, "w:fldCharType");
        const size_t open = m_fields.size();
        fieldChar(type);
        // A form field's data follows its start: a check box's state.
        if (m_fields.size() > open) {
          frame->binding.user1 = kFormData;
          frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        }
      } else if (is(name, "w:instrText")) {
        frame->binding.user1 = kInstr;
        frame->flags = static_cast<uint8_t>((frame->flags & ~kXmlSkip) | kXmlAlwaysEnd);
      } else if (is(name, "w:drawing")) {
        m_drawingCapture.begin(frame);
      } else if ((is(name, "w:pict") || is(name, "w:object")) && m_pict == nullptr) {
        beginPict(frame);
      } else if (is(name, "mc:AlternateContent")) {
        m_choiceTaken = false;
        frame->binding.user1 = kAltContent;
        frame->binding.user2 = kRun;
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
      } else if (is(name, "w:tab") || is(name, "w:ptab")) {
        appendCell(9);
      } else if (is(name, "w:br")) {
        const char* type = DocxAttr(e, "w:type");
        resolveParagraph();
        if (m_inParaFrame) type = nullptr;  // a frame's breaks are line breaks
        if (type != nullptr && is(type, "page") && !m_headerMode && m_cellLines == nullptr) {
          appendCell(10, 1);
          flushPieces(true);
          m_pageBreakEndsPiece = true;
          m_estimatedPages++;
          m_filled = 0;
          m_pageBreakPending = true;
        } else if (type != nullptr && is(type, "column") && !m_headerMode &&
                   m_cellLines == nullptr) {
          appendCell(10, 2);
          flushPieces(true);
        } else if (type != nullptr && is(type, "textWrapping") && !m_headerMode &&
                   m_cellLines == nullptr) {
          // A text-wrapping break: the line after it starts below the
          // objects the text wraps round (link text stays link text).
          appendCell(11, m_linkOpen ? 0 : kKwpBreakClearsWrap);
        } else {
          appendCell(11);
        }
      } else if (is(name, "w:cr")) {
        // A carriage return inside a run ends the line, not the paragraph:
        // a 10 would be a paragraph end amid the paragraph's text.
        appendCell(11);
      } else if (is(name, "w:lastRenderedPageBreak")) {
        // Where the writer last broke its page: a point at which the load
        // gives the engine's turn on when its time slice is spent (nothing
        // else here remembers a break line to forget).
        KrContainerTimeCheck();
      } else if (is(name, "w:noBreakHyphen")) {
        appendCell(0x2011);
      } else if (is(name, "w:sym")) {
        // The symbol's face becomes the character's Latin face, so that the
        // code shows the face's glyph; a code of the private area, as
        // symbol faces are written, stands for its low bits.
        const char* font = DocxAttr(e, "w:font");
        const char* c = DocxAttr(e, "w:char");
        uint32_t code = c != nullptr ? static_cast<uint32_t>(std::strtoul(c, nullptr, 16)) : 0;
        if (code >= 0xF000 && code <= 0xFFFF) code &= 0x0FFF;
        if (code >= 32 && code <= 0xFFFF) {
          KwpCharProps props = KwpChar::recordIn(&m_doc->m_charProps, runIndex());
          if (font != nullptr && *font != 0) DocxRunProps::setAsciiFont(&props, m_reader->env(), font);
          appendCell(static_cast<uint16_t>(code), 0, m_doc->m_charProps.findOrAdd(props));
        }
      }
      break;
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

int32_t DocxConv::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  if (m_bFailed) return 1;
  if (m_drawingCapture.owns(frame)) {
    if (std::unique_ptr<DocxDrawingNode> drawing = m_drawingCapture.finish(frame)) {
      placeDrawing(*drawing);
    }
    return 1;
  }
  if (m_pict != nullptr && frame->binding.handler == m_pict.get()) {
    placePict();
    return 1;
  }
  if (m_equation != nullptr && m_equation->ownsEnd(frame)) {
    m_equation->endElement(frame);
    placeEquation();
    return 1;
  }
  switch (frame->binding.user1) {
    case kText:
      if (is(name, "w:t") && !takeCustomNoteMark(e->text, e->textLength)) appendText(e->text, e->textLength);
      break;
    case kInstr:
      if (is(name, "w:instrText") && !m_fields.empty() && m_fieldOverflow == 0 &&
          !m_fields.back().separated && e->text != nullptr && e->textLength > 0 &&
          m_fields.back().instruction.size() < 4096) {
        m_fields.back().instruction.append(e->text, static_cast<size_t>(e->textLength));
      }
      break;
    case kPara:
      if (is(name, "w:hyperlink")) {
        closeLink();
        break;
      }
      if (is(name, "w:fldSimple")) {
        if (m_fieldOverflow > 0) {
          --m_fieldOverflow;
        } else {
          endField();
        }
        break;
      }
      if (!is(name, "w:p")) break;
      endParagraph();
      if (frame->binding.user2 == kBody) checkSuspend();
      break;
    case kFlatTable:
      if (is(name, "w:tbl") && m_flatDepth > 0) --m_flatDepth;
      break;
    case kTable:
    case kRow:
    case kCell:
    case kCapture:
      endTableElement(frame);
      if (is(name, "w:tbl") && frame->binding.user2 == kBody) checkSuspend();
      break;
    case kBody:
      if (!m_headerMode && is(name, "w:body")) {
        // A frame that ends the body is anchored in a paragraph of its own.
        if (m_paraFrame != nullptr) closeParagraphFrame();
        bool frameWaits = false;
        for (const PendingMark& m : m_pendingMarks) frameWaits = frameWaits || m.kind == kKwpCharObject;
        if (m_doc->getLastBodyLine() == nullptr || frameWaits) {
          beginParagraph();
          endParagraph();
        }
        // Notes of the last section's headers that no body line followed.
        if (!m_cellFootnotes.empty()) placeCellFootnotes(m_doc->getLastBodyLine());
        placeEndnotes();
        m_bodyDone = true;
        m_doc->m_state[1] |= 0x01;
      } else if (m_headerMode && m_noteKind == 0 && (is(name, "w:hdr") || is(name, "w:ftr"))) {
        // Frames that end the part go to its last paragraph, or to one of
        // their own when the part has none.
        anchorPendingFrames();
        bool frameWaits = false;
        for (const PendingMark& m : m_pendingMarks) frameWaits = frameWaits || m.kind == kKwpCharObject;
        if (frameWaits) {
          beginParagraph();
          endParagraph();
        }
      }
      break;
    default:
      break;
  }
  return 1;
}

void DocxConv::insertListLabel(const DocxNumRef& ref) {
  DocxListLabel label;
  if (!m_reader->numbering()->nextLabel(ref, m_reader->styles(), &label)) return;
  DocxAbstractNum* a = label.abstractNum;
  if (a->kwpNumber == 0) {
    KwpNumbering* def = DocxNumbering::convert(*a);
    def->labelProps = m_paraBase;
    const int32_t at = m_doc->m_numbering.findOrAdd(*def);
    delete def;
    // A list that cannot grow gives no label (the next paragraph tries again).
    if (m_doc->m_numbering.getAt(at) == nullptr) return;
    a->kwpNumber = at + 1;
  } else if (KwpNumbering* def = m_doc->m_numbering.getAt(a->kwpNumber - 1)) {
    // The list is converted: the level this paragraph uses (an override's
    // own level among them) gives the definition's level its indents.
    if (KwpNumberLevel* kl = def->getLevel(label.ilvl)) {
      KwpParaProps pp;
      pp.reset();
      pp.firstIndent = kl->firstIndent;
      pp.leftIndent = kl->leftIndent;
      label.level->paraProps.applyOwn(&pp, DocxApplyEnv(), 720);
      kl->firstIndent = static_cast<int16_t>(
          std::max(-32767, std::min(32767, static_cast<int32_t>(pp.firstIndent))));
      kl->leftIndent = static_cast<int16_t>(
          std::max(-32767, std::min(32767, static_cast<int32_t>(pp.leftIndent))));
    }
  }
  KwpCharProps cp = m_paraBase;
  if (m_paraProps != nullptr && m_paraProps->markProps() != nullptr) {
    m_paraProps->markProps()->apply(&cp, m_reader->env());
  }
  label.level->runProps.apply(&cp, m_reader->env());
  const uint16_t props = m_doc->m_charProps.findOrAdd(cp);
  m_numberingId = a->kwpNumber;
  m_numberingLevel = std::clamp(label.ilvl, 0, 8);
  size_t from = 0;
  // A picture bullet shows its picture in place of the bullet character;
  // the suffix stays.
  if (label.level->formatCode() == kDocxFormatBullet && label.level->picBulletId >= 0) {
    const DocxPicBullet* bullet = m_reader->numbering()->findPicBullet(label.level->picBulletId);
    if (bullet != nullptr && !bullet->relationshipId.empty() &&
        placePictureBullet(*bullet, cp.size)) {
      while (from < label.text.size() && label.text[from] != u'\t' && label.text[from] != u' ')
        ++from;
    }
  }
  for (size_t i = from; i < label.text.size(); ++i) {
    KwpChar c;
    c.set(static_cast<uint16_t>(label.text[i]), props, kKwpCharText, 8);
    m_cells.push_back(c);
  }
}

bool DocxConv::placePictureBullet(const DocxPicBullet& bullet, int32_t textSize) {
  KwpPage* page = currentPage();
  if (page == nullptr) return false;
  // As large as the text without a size of its own.
  const int32_t side = textSize > 0 ? textSize : 200;
  const int32_t width = bullet.width > 0 ? bullet.width : side;
  const int32_t height = bullet.height > 0 ? bullet.height : side;
  // The picture is the numbering part's.
  const std::string type = m_picturePartType, id = m_picturePartId;
  m_picturePartType = "numbering";
  m_picturePartId.clear();
  KwpFrame* f =
      makePictureFrame(bullet.relationshipId, nullptr, KrRect(0, 0, width, height), page, nullptr);
  m_picturePartType = type;
  m_picturePartId = id;
  if (f == nullptr) return false;
  if ((f->m_nFlags1 & 0x80) == 0 || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;  // no picture, or no cell can name it
    return false;
  }
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // in the line
  f->ensureStamp();
  if (m_headerMode && m_noteKind == 0 && !m_floatStory) {
    m_doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
  KwpChar c;
  c.set(static_cast<uint16_t>(f->m_nId), runIndex(), kKwpCharObject, 0);
  m_cells.push_back(c);
  return true;
}

void DocxConv::beginParagraph() {
  if (!m_headerMode && m_sectionPending) startSection();
  m_inPara = true;
  m_tocLinkPara = false;
  m_paraHasRuns = false;
  m_paraSawDeleted = false;
  m_pageBreakEndsPiece = false;
  m_paraProps.reset();
  m_runProps.reset();
  m_cells.clear();
  m_paraResolved = false;
  m_runResolved = false;
  m_paraStarted = false;
  m_maxSize = 0;
  m_maxFont = 0;
  m_complexContext = false;
  m_numberingId = 0;
  m_paraStyleId = 0;
}

void DocxConv::rescaleLineValue(KwpParaProps* pp, double from, double to) {
  if (pp->lineRule != 1 || from <= 0 || to <= 0) return;
  // The value is from × m for whole multiples of 240 twips and from × m + 0.5
  // otherwise (m = line / 240): the line comes back from either form.
  const double whole = pp->lineValue * 240.0 / from;
  const double n = std::floor(whole + 0.5);
  if (std::fabs(whole - n) < 1e-6 && static_cast<int64_t>(n) % 240 == 0) {
    pp->lineValue = to * n / 240.0;
    return;
  }
  const double line = std::floor((pp->lineValue - 0.5) * 240.0 / from + 0.5);
  pp->lineValue = to * line / 240.0 + 0.5;
}

double DocxConv::lineFactorOf(const KwpCharProps& cp) const {
  const size_t index = cp.latinFont;
  if (index < m_lineFactors.size() && m_lineFactors[index] > 0) return m_lineFactors[index];
  // Text without a face of its own is drawn in the table's first face.
  const KwpFontRecord* face = m_doc->m_fonts.getAt(cp.latinFont);
  const double factor = GetFontMetricValue(LineFontClass(face != nullptr ? face->faceName : nullptr, true));
  if (index < 4096) {
    if (index >= m_lineFactors.size()) m_lineFactors.resize(index + 1, 0.0);
    m_lineFactors[index] = factor;
  }
  return factor;
}

void DocxConv::applyLineGrid(KwpParaProps* pp, int32_t fontSize) const {
  // The body's paragraphs, those of its tables' cells too: headers, notes
  // and text boxes keep their spacing, as do exact spacing and paragraphs
  // that do not snap.
  if (m_headerMode || m_noteKind != 0 || m_storyDepth != 0 || m_flatDepth > 0 ||
      (pp->breakFlags & 0x01) == 0 || (pp->lineRule != 1 && pp->lineRule != 3)) {
    return;
  }
  const auto& sections = m_reader->sections();
  if (sections.empty()) return;
  const DocxSection& s =
      *sections[std::min(static_cast<size_t>(std::max(m_sectionIndex, 0)), sections.size() - 1)];
  if (s.gridType < 1 || s.gridType > 3 || s.linePitch < 20 || s.linePitch > 31680) return;
  const double size = fontSize > 0 ? fontSize : 200;
  // The spacing multiple the rule gives (single without a rule of its own).
  const double value = pp->lineValue;
  const double m = value / m_lineFactor;
  // Text too tall for one grid line takes as many as it needs.
  double grid = s.linePitch;
  bool combined = false;
  for (int32_t k = 2; 2.0 * size / grid * 100.0 >= 155.6 && k <= 64; ++k) {
    grid = static_cast<double>(s.linePitch) * k;
    combined = true;
  }
  double line = grid;
  if (pp->lineRule == 3) {
    // At least the given height, and at least the grid's.
    line = std::max(grid, value);
  } else {
    const bool whole = m == 1.0 || m == 1.5 || m == 2.0;
    if (whole ? !combined : grid * m >= grid) line = grid * m;
  }
  // At least the grid's height: the model's percentages count from the
  // line's measured height, not from the font size.
  pp->lineRule = 3;
  pp->lineValue = std::min(31680.0, std::floor(line + 0.5));
}

void DocxConv::convertStyles() {
  const DocxStyles* styles = m_reader->styles();
  if (styles == nullptr || m_headerMode) return;
  const DocxApplyEnv env = m_reader->env();
  const int32_t defaultTab =
      m_reader->settings() != nullptr ? m_reader->settings()->defaultTabStop : DocxSettings::kDefaultTabStop;
  for (int32_t i = 0; i < styles->count() && m_styleIds.size() < 4096; ++i) {
    const DocxStyle* st = styles->at(i);
    if (st == nullptr || st->type != "paragraph" || st->id.empty() || m_styleIds.count(st->id) != 0) continue;
    const KrString name = KrString::fromCodePage(65001, (st->name.empty() ? st->id : st->name).c_str());
    if (KwpStyle* found = m_doc->m_styles.findByName(name)) {
      m_styleIds[st->id] = found->id;
      continue;
    }
    KwpStyle style;
    style.resetToStandard();
    style.name = name;
    KwpParaProps& pp = style.paraProps();
    pp.reset();
    pp.defaultTab = defaultTab;
    styles->defaultParaProps().apply(&pp, env, defaultTab);
    styles->applyParaStyle(st->id.c_str(), &pp, env, defaultTab);
    KwpCharProps& cp = style.charProps();
    cp.reset();
    styles->defaultRunProps().apply(&cp, env);
    styles->applyRunStyle(st->id.c_str(), &cp, env);
    const int32_t added = m_doc->m_styles.addStyle(style);
    if (added > 0) m_styleIds[st->id] = added;
  }
  // Base styles through the same ids.
  for (int32_t i = 0; i < styles->count(); ++i) {
    const DocxStyle* st = styles->at(i);
    if (st == nullptr || st->basedOn.empty()) continue;
    auto own = m_styleIds.find(st->id);
    auto base = m_styleIds.find(st->basedOn);
    if (own == m_styleIds.end() || base == m_styleIds.end() || own->second == base->second) continue;
    if (KwpStyle* style = m_doc->m_styles.findById(own->second)) style->basedOn = base->second;
  }
}

void DocxConv::resolveParagraph() {
  if (m_paraResolved) return;
  m_paraResolved = true;
  DocxApplyEnv env = m_reader->env();
  const DocxStyles* styles = m_reader->styles();
  const int32_t defaultTab =
      m_reader->settings() != nullptr ? m_reader->settings()->defaultTabStop : DocxSettings::kDefaultTabStop;
  const bool inCell = m_cellLines != nullptr && !m_tables.empty();
  const char* styleId = m_paraProps != nullptr ? m_paraProps->styleId().c_str() : "";
  const DocxStyle* defStyle =
      *styleId == 0 && styles != nullptr ? styles->defaultStyle("paragraph") : nullptr;
  m_paraStyleName = defStyle != nullptr ? defStyle->id : std::string(styleId);
  // The text's properties come first: their face sets the height of a
  // single line, which the paragraph's line spacing counts in.
  auto textProps = [&](KwpCharProps* cp, const DocxApplyEnv& textEnv) {
    if (styles == nullptr) return;
    styles->defaultRunProps().apply(cp, textEnv);
    if (inCell) {
      KwpParaProps unused;
      applyTableStyle(&unused, cp, defaultTab, textEnv.complexScript);
    }
    if (defStyle != nullptr) {
      styles->applyRunStyle(defStyle->id.c_str(), cp, textEnv);
    } else if (*styleId != 0) {
      styles->applyRunStyle(styleId, cp, textEnv);
    }
  };
  KwpCharProps cp;
  cp.reset();
  textProps(&cp, env);
  // Complex-script text: a size or face no level gives stays unset (0 and
  // kNoComplexFace) and is taken from the run's Latin text.
  {
    DocxApplyEnv complexEnv = env;
    complexEnv.complexScript = true;
    m_paraBaseComplex.reset();
    m_paraBaseComplex.size = m_paraBaseComplex.altSize = 0;
    m_paraBaseComplex.latinFont = kNoComplexFace;
    textProps(&m_paraBaseComplex, complexEnv);
  }
  m_lineFactor = lineFactorOf(cp);
  env.lineFactor = m_lineFactor;
  const KwpLine* previous = m_cellLines != nullptr ? (m_cellLines->empty() ? nullptr : m_cellLines->back())
                            : m_headerMode ? (m_target != nullptr ? m_target->last() : nullptr)
                                           : m_doc->getLastBodyLine();
  // Notes hold no story of their own here: their paragraphs keep the space.
  env.storyStart = previous == nullptr && (m_target != nullptr || !m_headerMode);
  KwpParaProps pp;
  pp.reset();
  pp.defaultTab = defaultTab;
  pp.breakFlags |= 0x01;  // paragraphs snap to the line grid unless they say
  // Widow and orphan control is on until a style or the paragraph turns it
  // off (w:widowControl w:val="0"), as Word keeps it.
  pp.breakFlags |= 0x10;
  // Without a spacing rule of its own a paragraph has single lines.
  pp.lineValue = m_lineFactor;
  if (styles != nullptr) styles->defaultParaProps().apply(&pp, env, defaultTab);
  // A cell's text starts from its table style (and the style's formats for
  // the cell's row and column) before its paragraph style.
  if (inCell) {
    KwpCharProps unused;
    applyTableStyle(&pp, &unused, defaultTab);
  }
  DocxNumRef numRef;
  if (defStyle != nullptr) {
    numRef = styles->numRef(defStyle->id.c_str());
  } else if (*styleId != 0 && styles != nullptr) {
    numRef = styles->numRef(styleId);
  }
  if (m_paraProps != nullptr) numRef.merge(m_paraProps->numRef());
  // The list level's paragraph properties go in where the list is named:
  // inside the style chain for a style's list, between the style's and the
  // paragraph's own for the paragraph's.
  DocxNumbering* numbering = m_reader->numbering();
  const DocxNumLevel* level = nullptr;
  if (numbering != nullptr && numRef.given()) {
    DocxAbstractNum* a = nullptr;
    DocxLevelOverride* o = nullptr;
    level = numbering->findLevel(numRef, styles, &a, &o);
  }
  const DocxParaProps* levelProps = level != nullptr ? &level->paraProps : nullptr;
  const DocxParaProps* pending = levelProps;
  if (defStyle != nullptr) {
    const bool ownList = m_paraProps != nullptr && m_paraProps->numRef().hasNumId;
    styles->applyParaStyle(defStyle->id.c_str(), &pp, env, defaultTab,
                           ownList ? nullptr : levelProps);
    if (!ownList) pending = nullptr;
  }
  if (m_paraProps != nullptr) {
    m_paraProps->apply(&pp, env, defaultTab, pending);
  } else if (pending != nullptr) {
    pending->applyOwn(&pp, env, defaultTab);
  }
  // A list item of automatic spacing keeps no space towards the paragraph
  // before it, nor after it, when its level sets paragraph properties.
  if (levelProps != nullptr && levelProps->hasOwnProps() && m_paraProps != nullptr) {
    if (m_paraProps->autoSpaceBefore() && previous != nullptr) pp.spaceBefore = 0;
    if (m_paraProps->autoSpaceAfter()) pp.spaceAfter = 0;
  }
  // A cell's paragraphs take no shading of their own: the cell's fill is
  // what shows behind their text.
  if (inCell) {
    pp.shadeColour = 0xFFFFFFFFu;
    pp.shadeBackColour = 0x00FFFFFF;
    pp.shadePattern = 255;
  }
  m_paraUngridded = pp;
  applyLineGrid(&pp, cp.size);
  m_paraRecord = pp;
  {
    const std::string& own = m_paraProps != nullptr ? m_paraProps->styleId() : std::string();
    const DocxStyle* def = own.empty() && styles != nullptr ? styles->defaultStyle("paragraph") : nullptr;
    auto found = m_styleIds.find(def != nullptr ? def->id : own);
    m_paraStyleId = found != m_styleIds.end() ? found->second : 0;
  }
  int32_t index = m_doc->m_paraProps.findOrAdd(pp);
  m_paraIndex = index >= 0 ? index : 0;
  m_paraBase = cp;
  if (level != nullptr) insertListLabel(numRef);
  const DocxFramePr* framePr = paragraphFramePr();
  if (m_paraFrame != nullptr && (framePr == nullptr || *framePr != m_paraFrameProps)) {
    closeParagraphFrame();
  }
  if (framePr != nullptr && m_paraFrame == nullptr) openParagraphFrame(*framePr);
  m_inParaFrame = framePr != nullptr && m_paraFrame != nullptr;
  if (!m_pendingMarks.empty() && !m_inParaFrame) {
    const uint16_t base = m_doc->m_charProps.findOrAdd(cp);
    for (const PendingMark& m : m_pendingMarks) {
      KwpChar c;
      c.set(m.code, base, m.kind, m.flags);
      m_cells.push_back(c);
    }
    m_pendingMarks.clear();
  }
  // A page break before the paragraph (its own or its style's) ends the line
  // before it with a break.
  if (!m_headerMode && (pp.breakFlags & 0x80) != 0 &&
      m_newSection == nullptr && m_cellLines == nullptr && !m_inParaFrame) {
    KwpLine* last = m_doc->getLastBodyLine();
    KwpChar* c = last != nullptr ? last->getLast() : nullptr;
    if (c != nullptr && c->code == 10 && c->getKind() == kKwpCharText && c->getFlags() == 0) {
      c->setFlags(1);
      m_estimatedPages++;
      m_filled = 0;
    }
  }
}

uint16_t DocxConv::runIndex() {
  resolveParagraph();
  if (m_runResolved) return m_runIndex;
  m_runResolved = true;
  KwpCharProps cp = m_paraBase;
  if (m_runProps != nullptr) m_runProps->apply(&cp, m_reader->env());
  if (m_contentsFields > 0) {
    restyleContentsEntry(m_paraBase, &cp);
    reapplyParagraphStyle(&cp, false);
  } else if (m_tocLinkPara) {
    restyleContentsLink(&cp);
  }
  if (cp.size > m_maxSize) {
    m_maxSize = cp.size;
    m_maxFont = cp.latinFont;
  }
  m_runIndex = m_doc->m_charProps.findOrAdd(cp);
  m_runProps0 = cp;
  m_runComplexResolved = false;
  return m_runIndex;
}

void DocxConv::restyleContentsEntry(const KwpCharProps& base, KwpCharProps* cp) const {
  // Only bold stays of the looks.
  cp->style = static_cast<uint16_t>(cp->style & kKwpStyleBold);
  // The entries' link style (Word's Hyperlink, in its theme's link colour)
  // does not colour them: without a w:color of the run's own, an entry has
  // its paragraph's colour.
  const bool ownColour = m_runProps != nullptr && (m_runProps->nodeAttr("w:color", "w:val") != nullptr ||
                                                 m_runProps->nodeAttr("w:color", "w:themeColor") != nullptr);
  if (!ownColour && m_runProps != nullptr && !m_runProps->styleId().empty()) {
    constexpr uint8_t kColourFlags = kKwpExtColourGiven | kKwpExtAutoColour;
    cp->textColour = base.textColour;
    cp->extFlags = static_cast<uint8_t>((cp->extFlags & ~kColourFlags) | (base.extFlags & kColourFlags));
  }
  // Pure blue is black.
  if ((cp->textColour & 0xFFFFFF) == 0xFF0000) cp->textColour = 0;
}

void DocxConv::restyleContentsLink(KwpCharProps* cp) {
  // A contents link outside a contents field: bold stays of the looks, and
  // pure blue is black.
  cp->style = static_cast<uint16_t>(cp->style & kKwpStyleBold);
  if ((cp->textColour & 0xFFFFFF) == 0xFF0000) cp->textColour = 0;
}

void DocxConv::reapplyParagraphStyle(KwpCharProps* cp, bool complexScript) const {
  const DocxStyles* styles = m_reader->styles();
  if (styles == nullptr || m_paraStyleName.empty()) return;
  DocxApplyEnv env = m_reader->env();
  env.complexScript = complexScript;
  styles->applyRunStyle(m_paraStyleName.c_str(), cp, env);
}

uint16_t DocxConv::runComplexIndex() {
  const uint16_t latin = runIndex();
  if (m_runComplexResolved) return m_runComplexIndex;
  m_runComplexResolved = true;
  KwpCharProps cp = m_paraBaseComplex;
  if (m_runProps != nullptr) {
    DocxApplyEnv env = m_reader->env();
    env.complexScript = true;
    m_runProps->apply(&cp, env);
  }
  if (cp.size == 0) {
    cp.size = m_runProps0.size;
    cp.altSize = m_runProps0.altSize;
  }
  if (cp.latinFont == kNoComplexFace) cp.latinFont = m_runProps0.latinFont;
  if (m_contentsFields > 0) {
    restyleContentsEntry(m_paraBaseComplex, &cp);
    reapplyParagraphStyle(&cp, true);
  } else if (m_tocLinkPara) {
    restyleContentsLink(&cp);
  }
  m_runComplexIndex = cp.equals(m_runProps0) ? latin : m_doc->m_charProps.findOrAdd(cp);
  m_runComplexSize = cp.size;
  m_runComplexFont = cp.latinFont;
  return m_runComplexIndex;
}

bool DocxConv::takesComplexForms(uint16_t code) {
  // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic, the Indic
  // scripts, Sinhala, Thai, Lao, Tibetan and Myanmar, the Hebrew and Arabic
  // presentation forms and the direction marks.
  const bool complex = (code >= 0x0590 && code <= 0x08FF) || (code >= 0x0900 && code <= 0x0DFF) ||
                       (code >= 0x0E00 && code <= 0x0FFF) || (code >= 0x1000 && code <= 0x109F) ||
                       (code >= 0xFB1D && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF) ||
                       code == 0x200F || (code >= 0x202A && code <= 0x202E);
  if (complex) {
    m_complexContext = true;
    return true;
  }
  const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                      (code >= 0x00C0 && code <= 0x058F) || (code >= 0x1100 && code <= 0x1FFF) ||
                      code >= 0x2E80 || code == 0x200E;
  if (letter) {
    m_complexContext = false;
    return false;
  }
  // Spaces, digits and punctuation go with the letters before them.
  return m_complexContext;
}

uint16_t DocxConv::markIndex() {
  resolveParagraph();
  KwpCharProps cp = m_paraBase;
  if (m_paraProps != nullptr && m_paraProps->markProps() != nullptr) {
    m_paraProps->markProps()->apply(&cp, m_reader->env());
  }
  if (m_maxSize == 0) {
    m_maxSize = cp.size;
    m_maxFont = cp.latinFont;
  }
  return m_doc->m_charProps.findOrAdd(cp);
}

void DocxConv::appendCell(uint16_t code, uint8_t breakFlags, int32_t ownProps) {
  if (!m_inPara || m_suppress > 0) return;
  m_pageBreakEndsPiece = false;
  if (m_cellCount + static_cast<int64_t>(m_cells.size()) >= kMaxDocumentCells) {
    fail(-1);
    return;
  }
  KwpChar c;
  uint16_t props = ownProps >= 0 ? static_cast<uint16_t>(ownProps) : runIndex();
  const bool complexText = m_runProps != nullptr && m_runProps->complexScriptText();
  if (ownProps < 0 && code >= 32 && (takesComplexForms(code) || complexText)) {
    props = runComplexIndex();
    if (m_runComplexSize > m_maxSize) {
      m_maxSize = m_runComplexSize;
      m_maxFont = m_runComplexFont;
    }
  }
  if (m_linkOpen && breakFlags == 0) {
    // Hyperlink text.
    c.set(code, props, kKwpCharField, 196);
    if (m_linkText.size() < 1024) m_linkText.push_back(static_cast<char16_t>(code));
  } else {
    c.set(code, props, kKwpCharText, breakFlags);
  }
  m_cells.push_back(c);
  if (m_cells.size() >= static_cast<size_t>(2 * kPieceCells)) flushPieces(false);
}

bool DocxConv::takeCustomNoteMark(const char* text, int32_t length) {
  if (!m_inPara || m_suppress > 0 || text == nullptr || length < 0) return false;
  const std::string given(text, static_cast<size_t>(length));
  if (m_noteKind == KwpNotes::kEndnote) {
    for (const std::string& mark : m_reader->customNoteMarks()) {
      if (mark != given) continue;
      KwpChar c;
      c.set(1, runIndex(), kKwpCharMark, KwpNotes::kEndnoteMark);
      m_cells.push_back(c);
      return true;
    }
    return false;
  }
  if (!m_customMarkFollows) return false;
  m_customMarkFollows = false;
  return true;
}

void DocxConv::appendText(const char* utf8, int32_t length) {
  if (utf8 == nullptr || length <= 0 || !m_inPara || m_suppress > 0) return;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8);
  int32_t i = 0;
  while (i < length && !m_bFailed) {
    int32_t used = 1;
    uint32_t v = decodeUtf8(s + i, length - i, &used);
    i += used;
    // A private-use symbol code of a symbol face stands for its low bits.
    // In other faces (a barcode face, say) the code stays as written: a
    // space would lose the text, which the face or a stand-in still shows.
    if ((v & 0xFF00) == 0xF000) {
      const uint16_t low = symbolCharCode(m_doc, static_cast<uint16_t>(v), runIndex());
      if (low != 32) v = low;
    }
    if (v < 32) {
      if (v == 9) appendCell(9);
      continue;
    }
    if (v > 0xFFFF) {
      v -= 0x10000;
      appendCell(static_cast<uint16_t>(0xD800 + (v >> 10)));
      appendCell(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      appendCell(static_cast<uint16_t>(v));
    }
  }
}

KwpLine* DocxConv::appendLine(int32_t begin, int32_t end, int32_t paraPos) {
  const int32_t n = end - begin;
  if (!heapHasRoom()) {
    fail(-1);
    return nullptr;
  }
  KwpItemList* cells = new KwpItemList(n);
  if (n > 0 && static_cast<int32_t>(cells->count()) != n) {
    delete cells;
    fail(-1);
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) *cells->cellAt(i) = m_cells[static_cast<size_t>(begin + i)];
  KwpLine* line = new KwpLine();
  line->setCells(cells);
  line->m_nParaIndex = m_paraIndex;
  line->m_nNumberingId = m_numberingId;
  // The list level: layout places the label as that level says.
  if (m_numberingId > 0)
    line->m_nFlags2 = static_cast<uint8_t>((line->m_nFlags2 & 0x0F) | (m_numberingLevel << 4));
  if (m_paraStyleId > 0) line->m_nParaStyleId = m_paraStyleId;
  // Pending at position 0: layout places it.
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  if (m_noteKind != 0) line->m_nGroupRef = 1;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = cells->cellAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&m_doc->m_charProps, c->propIndex);
    if (r.kind != kKwpCharMark) continue;
    if (r.kindFlags == 1) line->setFlag(kKwpLineHasNoteRefs, 1);
    if (r.kindFlags == 2) line->setFlag(kKwpLineHasMarks2, 1);
    if (r.kindFlags == 4) line->setFlag(kKwpLineHasMarks4, 1);
    if (r.kindFlags == 8) line->setFlag(kKwpLineHasMarks8, 1);
  }
  m_cellCount += n;
  placeLine(line);
  return line;
}

void DocxConv::placeLine(KwpLine* line) {
  if (m_inParaFrame && m_paraFrame != nullptr && m_paraFrame->linkedText() != nullptr) {
    m_paraFrame->linkedText()->append(line);
    return;
  }
  if (m_cellLines != nullptr) {
    m_cellLines->push_back(line);
    return;
  }
  KwpLinkedText* target = m_target;
  if (!m_headerMode && target == nullptr) target = m_doc->insertionText();
  if (target == nullptr) {
    delete line;
    fail(-4);
    return;
  }
  target->append(line);
  if (!m_headerMode) {
    // The section's first page takes only its first line directly; later
    // lines follow the last body line wherever layout put it.
    m_target = nullptr;
    if (m_newSection != nullptr) {
      line->setSection(m_newSection);
      m_newSection = nullptr;
    }
  }
}

void DocxConv::flushPieces(bool last) {
  resolveParagraph();
  const int32_t n = static_cast<int32_t>(m_cells.size());
  int32_t begin = 0;
  while (n - begin > kPieceCells || (last && begin < n)) {
    int32_t end = n - begin > kPieceCells ? begin + kPieceCells : n;
    int32_t pos = m_paraStarted ? 0 : 1;
    if (last && end == n) pos |= 2;
    appendLine(begin, end, pos);
    m_paraStarted = true;
    begin = end;
    if (m_bFailed) break;
  }
  m_cells.erase(m_cells.begin(), m_cells.begin() + begin);
  // A break cell ends the piece: what follows starts a paragraph of its own.
  if (last) m_paraStarted = false;
}

void DocxConv::endParagraph() {
  if (!m_inPara) return;
  uint8_t breakFlags = 0;
  const auto& sections = m_reader->sections();
  if (!m_headerMode && m_cellLines == nullptr && m_paraProps != nullptr &&
      m_paraProps->hasSectPr() && static_cast<size_t>(m_sectionIndex) + 1 < sections.size()) {
    breakFlags =
        static_cast<uint8_t>(sections[static_cast<size_t>(m_sectionIndex) + 1]->breakFlags());
    ++m_sectionIndex;
    m_sectionPending = true;
  }
  // An empty paragraph that only carries the section's end adds no line of
  // its own: the break ends the paragraph before it (a line of its own
  // could take a page of its own, or a list number).
  if (breakFlags != 0 && !m_paraHasRuns && m_cells.empty() && !m_paraStarted &&
      m_pendingMarks.empty() && !m_paraProps->pageBreakBefore() && paragraphFramePr() == nullptr &&
      moveSectionBreakBack(breakFlags)) {
    m_inPara = false;
    return;
  }
  // A paragraph whose text was all deleted leaves no line (its mark with
  // it), unless it carries a section's end, a page break or a frame.
  if (m_paraSawDeleted && breakFlags == 0 && !m_paraHasRuns && m_cells.empty() && !m_paraStarted &&
      m_pendingMarks.empty() && (m_paraProps == nullptr || !m_paraProps->pageBreakBefore()) &&
      paragraphFramePr() == nullptr) {
    m_inPara = false;
    return;
  }
  // A page field never spans paragraphs: one left open by a damaged story
  // ends here instead of hiding the rest of it.
  while (!m_fields.empty() && m_fields.back().suppress && m_fieldOverflow == 0) endField();
  int32_t cells = static_cast<int32_t>(m_cells.size()) + m_paraStarted * kPieceCells;
  // A paragraph mark right after a page break stays on the break's line:
  // the break already ended the paragraph there, and the mark made an
  // empty line at the top of the next page.
  const bool markOnBreak = m_pageBreakEndsPiece && m_cells.empty() && breakFlags == 0;
  m_pageBreakEndsPiece = false;
  if (!markOnBreak) {
    KwpChar mark;
    mark.set(10, markIndex(), kKwpCharText, breakFlags);
    m_cells.push_back(mark);
  }
  // The largest run sets the line height: its face may make single lines
  // taller or shorter than the paragraph's own, and its size may need more
  // grid lines.
  KwpCharProps largest = m_paraBase;
  largest.latinFont = m_maxFont;
  const double runFactor = lineFactorOf(largest);
  const bool faceChanged = runFactor != m_lineFactor;
  if ((m_maxSize > m_paraBase.size || faceChanged) && !m_inParaFrame) {
    KwpParaProps grown = m_paraUngridded;
    if (faceChanged) {
      rescaleLineValue(&grown, m_lineFactor, runFactor);
      m_lineFactor = runFactor;
    }
    applyLineGrid(&grown, m_maxSize);
    if (grown.lineRule != m_paraRecord.lineRule || grown.lineValue != m_paraRecord.lineValue) {
      m_paraRecord = grown;
      const int32_t index = m_doc->m_paraProps.findOrAdd(grown);
      if (index >= 0) {
        m_paraIndex = index;
        // The pieces already handed over.
        KwpLine* l = m_paraStarted ? m_doc->getLastBodyLine() : nullptr;
        for (int32_t guard = 0; l != nullptr && guard < 65536; ++guard, l = l->prevInFlow()) {
          l->m_nParaIndex = index;
          if ((l->getFlag(kKwpLineParaPos) & 1) != 0) break;
        }
      }
    }
  }
  flushPieces(true);
  m_inPara = false;
  m_lastAutoSpaceAfter = m_paraProps != nullptr && m_paraProps->autoSpaceAfter();
  // A floating table's footnotes come with the paragraph it is anchored
  // in, a header's with the first body paragraph after it.
  const bool withWaiting =
      !m_cellFootnotes.empty() && m_cellLines == nullptr && m_tables.empty() && !m_headerMode;
  if (!m_paraFootnotes.empty() || withWaiting) placeFootnotes(withWaiting);
  // A framed paragraph stands beside the text: it fills no body height.
  if (!m_headerMode && !m_inParaFrame) estimate(cells);
  m_inParaFrame = false;
  KrContainerTimeCheck();
}

bool DocxConv::moveSectionBreakBack(uint8_t breakFlags) {
  // Only onto the section's own text: the section's first line carries the
  // section, and a line ending in another break keeps it.
  if (m_newSection != nullptr || m_target != nullptr) return false;
  KwpLine* last = m_doc->getLastBodyLine();
  KwpChar* c = last != nullptr ? last->getLast() : nullptr;
  if (c == nullptr || c->code != 10 || c->getKind() != kKwpCharText || c->getFlags() != 0) return false;
  c->setFlags(breakFlags);
  return true;
}

void DocxConv::estimate(int32_t cells) {
  const auto& sections = m_reader->sections();
  if (sections.empty()) return;
  const DocxSection& s = *sections[static_cast<size_t>(m_sectionIndex) < sections.size()
                                       ? static_cast<size_t>(m_sectionIndex)
                                       : sections.size() - 1];
  // In 64 bits: the section's numbers are the file's as given.
  const int64_t width = int64_t{s.pageWidth} - s.marginLeft - s.marginRight;
  const int64_t height = int64_t{s.pageHeight} - s.marginTop - s.marginBottom;
  // Margins that leave no body: no page count comes from the estimate.
  if (width <= 0 || height <= 0) return;
  const int64_t size = m_maxSize > 0 ? m_maxSize : 200;
  int64_t perLine = width * 2 / size;
  if (perLine < 1) perLine = 1;
  int64_t lines = (cells + perLine - 1) / perLine;
  if (lines < 1) lines = 1;
  m_filled += lines * size * 6 / 5 + m_paraRecord.spaceBefore + m_paraRecord.spaceAfter;
  if (m_filled >= height) {
    // Counted at once: a page a twip high would take as many steps as twips.
    const int64_t pages = m_filled / height;
    m_filled %= height;
    m_estimatedPages = static_cast<int32_t>(std::min<int64_t>(int64_t{m_estimatedPages} + pages, INT32_MAX));
  }
}

void DocxConv::checkSuspend() {
  // A paragraph frame is placed whole, within one step.
  if (m_headerMode || m_pageLimit == kNoLimit || m_bFailed || m_suspended || m_paraFrame != nullptr) {
    return;
  }
  const int64_t limit = static_cast<int64_t>(m_pageLimit) + (m_pageBreakPending ? 4 : 2);
  constexpr int32_t kTextFramesPerStep = 50;
  if ((m_estimatedPages > limit || m_textFramesInStep >= kTextFramesPerStep) && suspendParsing()) {
    m_suspended = true;
    m_textFramesInStep = 0;
  }
}

void DocxConv::layoutPending() {
  KwpLine* last = m_doc->getLastBodyLine();
  if (last == nullptr) return;
  KwpLine* from = last->firstPendingBefore();
  KwpTimeSliceSuspend keep;
  KwpLayout::layoutText(m_doc, from, nullptr, false, 0, false, false);
}

void DocxConv::startSection() {
  m_sectionPending = false;
  const auto& sections = m_reader->sections();
  if (static_cast<size_t>(m_sectionIndex) >= sections.size()) return;
  const DocxSection& docx = *sections[static_cast<size_t>(m_sectionIndex)];
  const DocxSettings* settings = m_reader->settings();
  delete m_newSection;
  KwpSection* section = new KwpSection();
  m_newSection = section;
  docx.fill(section, settings != nullptr, settings != nullptr && settings->gutterAtTop,
            settings != nullptr && settings->evenAndOddHeaders);
  KwpPageArray* set = m_doc->getPageSet();
  const bool first = m_doc->getLastBodyLine() == nullptr;
  const bool newPage =
      docx.type != DocxSection::kContinuous && docx.type != DocxSection::kNextColumn;
  KwpPage* page = nullptr;
  if (first) {
    page = m_doc->getPageAt(1);
  } else if (newPage && set != nullptr) {
    // What the earlier sections hold is placed first, so that this section's
    // page follows their last page.
    layoutPending();
    // A section that starts on an odd (even) page leaves an even (odd) page
    // between blank: the page's shown number, or its place.
    const int32_t number = docx.pageNumberStart >= 0 ? docx.pageNumberStart : set->getCount() + 1;
    if ((docx.type == DocxSection::kOddPage && number % 2 == 0) ||
        (docx.type == DocxSection::kEvenPage && number % 2 != 0)) {
      addBlankPage(set);
    }
    page = new KwpPage(set);
    if (!set->insertAfter(set->getCount(), page, true)) {
      delete page;
      fail(-1);
      return;
    }
    m_estimatedPages++;
    m_filled = 0;
  }
  if (page != nullptr) {
    section->applyPageSize(page);
    page->m_size.paperKind = static_cast<uint8_t>(paperKind(docx.paperCode));
    section->buildPageProps(&page->m_props);
    KwpPage::rebuildBodyFrames(page, m_doc);
    page->m_bSetupDone = 1;
    m_target = page != nullptr ? page->firstBodyText() : nullptr;
  }
  // The first section's direction is the document's.
  if (first) m_doc->m_extras.bidirectional = docx.bidi;
  startSectionNumbering(docx, first);
  readHeadersFooters(docx, section, m_sectionIndex);
  placePageFrames(docx, section, m_sectionIndex);
}

void DocxConv::addBlankPage(KwpPageArray* set) {
  KwpPage* before = set->getAt(set->getCount());
  if (before == nullptr) return;
  KwpPage* blank = new KwpPage(set);
  if (!set->insertAfter(set->getCount(), blank, true)) {
    delete blank;
    return;
  }
  blank->m_size = before->m_size;
  blank->m_props = before->m_props;
  blank->m_nMasterIndex = before->m_nMasterIndex;
  KwpPage::rebuildBodyFrames(blank, m_doc);
  blank->m_bSetupDone = 1;
  m_estimatedPages++;
}

void DocxConv::fitHeaderFooter(KwpFrame* frame, const KwpSection* section, bool footer) {
  KwpLayout::fitHeaderFooterFrame(m_doc, frame, section, footer);
}

void DocxConv::readHeadersFooters(const DocxSection& docx, KwpSection* section, int32_t index) {
  bool given[KwpSection::kSlots] = {};
  for (const DocxHeaderFooterRef& ref : docx.references) {
    int32_t slot = ref.type == "first"  ? KwpSection::kFirstHeader
                   : ref.type == "even" ? KwpSection::kEvenHeader
                                        : KwpSection::kHeader;
    if (ref.footer) ++slot;
    KwpFrame* frame = ref.footer ? section->createFooterFrame() : section->createHeaderFrame();
    KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
    if (text == nullptr) {
      delete frame;
      continue;
    }
    text->clear();
    {
      DocxConv story(m_reader, m_doc, text);
      // The part is its section's: page numbers in its format, widths of
      // its page.
      story.m_sectionIndex = index;
      story.m_noteOwner = this;
      story.m_storyType = ref.footer ? "footer" : "header";
      story.m_storyId = ref.id;
      story.m_picturePartType = story.m_storyType;
      story.m_picturePartId = ref.id;
      DocxStoryHandler part(&story);
      m_reader->parseHeaderFooter(ref.id.c_str(), ref.footer, &part);
      if (story.failed()) m_bFailed = true;
    }
    if (text->first() == nullptr) {
      DocxConv story(m_reader, m_doc, text);
      story.beginParagraph();
      story.endParagraph();
    }
    switch (slot) {
      case KwpSection::kFirstHeader:
        section->setFirstHeader(frame);
        break;
      case KwpSection::kFirstFooter:
        section->setFirstFooter(frame);
        break;
      case KwpSection::kEvenHeader:
        section->setEvenHeader(frame);
        break;
      case KwpSection::kEvenFooter:
        section->setEvenFooter(frame);
        break;
      case KwpSection::kFooter:
        section->setFooter(frame);
        break;
      default:
        section->setHeader(frame);
        break;
    }
    given[slot] = true;
    fitHeaderFooter(frame, section, ref.footer);
  }
  if (index <= 0) return;
  // A slot the section does not fill takes over the previous section's
  // when that one shows something: a frame with text, or a link further
  // back. A header the file gives is never replaced by an earlier one.
  KwpLine* last = m_doc->getLastBodyLine();
  KwpLine* line = last != nullptr ? m_doc->findSectionLine(last) : nullptr;
  const KwpSection* previous = line != nullptr ? line->getSection() : nullptr;
  if (previous == nullptr) return;
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    if (given[slot]) continue;
    const bool shows = !headerFooterEmpty(previous->frameAt(slot)) || previous->linkToPrevious[slot] != 0;
    section->linkToPrevious[slot] = shows ? 1 : 0;
  }
}

bool DocxConv::headerFooterEmpty(const KwpFrame* frame) {
  const KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
    if (l->getCount() > 0 && !l->isEmptyParaLine()) return false;
  }
  return true;
}
