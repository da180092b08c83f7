// Pictures of the element walk: an img becomes a picture frame in the text.
// Its bytes come from the page itself (a base64 "data:" reference), the web
// archive's part of that name, or a regular file beside the page; remote
// references are never fetched, and a picture that cannot be read keeps the
// place its attributes give it, or a small placeholder.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "html/HtmlCascade.h"
#include "html/HtmlCss.h"
#include "html/HtmlDocumentElement.h"
#include "html/HtmlElement.h"
#include "html/HtmlImport.h"
#include "html/HtmlMht.h"
#include "html/HtmlTable.h"
#include "html/HtmlText.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (HtmlLowerAscii(s[i]) != prefix[i]) return false;
  }
  return true;
}

// A width or height from the style attribute ("width:120px"), twips; 0 when
// not given.
int32_t StyleLength(const HtmlElement* e, const char* name) {
  HtmlCssLength len;
  if (HtmlCssParseLength(HtmlStyleValue(e, name), &len) && len.unit == kCssTwips && len.value > 0) {
    return len.value;
  }
  return 0;
}

// The bytes of a "data:" reference to a picture ("data:image/png;base64,..."):
// only base64 data of an image type; empty for anything else.
std::string InlinePictureBytes(const std::string& reference, int64_t cap) {
  const size_t comma = reference.find(',');
  if (comma == std::string::npos || comma > 200) return std::string();
  std::string head;
  for (size_t i = 5; i < comma; ++i) head.push_back(HtmlLowerAscii(reference[i]));
  if (head.compare(0, 6, "image/") != 0 || head.find(";base64") == std::string::npos) return std::string();
  // Four characters of base64 give three bytes: a reference past the cap is
  // not decoded at all.
  if (static_cast<int64_t>(reference.size() - comma - 1) / 4 * 3 > cap) return std::string();
  return HtmlDecodeBase64(reference.substr(comma + 1));
}

int32_t ClampExtent(int64_t v) { return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(v, 31680))); }

}  // namespace

uint32_t HtmlConverter::loadPicture(const std::string& reference) {
  if (reference.empty()) return 0;
  // A picture written into the page itself is its own bytes; it is not kept
  // in the table of references (its text can be megabytes long).
  const bool inlined = StartsWithNoCase(reference, "data:");
  const auto known = inlined ? m_pictureIds.end() : m_pictureIds.find(reference);
  if (known != m_pictureIds.end()) {
    if (known->second != 0) m_doc->m_pictures.addUse(known->second);
    return known->second;
  }
  // A web archive keeps its pictures under the addresses the page names,
  // network ones included; nothing else is fetched from the network.
  const HtmlMhtPart* part = m_archive != nullptr && !inlined ? m_archive->resource(reference) : nullptr;
  if (part == nullptr && (StartsWithNoCase(reference, "http:") || StartsWithNoCase(reference, "https:") ||
                          StartsWithNoCase(reference, "ftp:"))) {
    return 0;
  }
  std::string bytes;
  if (inlined) {
    bytes = InlinePictureBytes(reference, kMaxPictureBytes);
  } else if (part != nullptr) {
    if (part->body.size() <= static_cast<size_t>(kMaxPictureBytes)) bytes = part->body;
  } else if (!StartsWithNoCase(reference, "cid:")) {
    const std::string path = HtmlResolveLocal(m_folder, reference);
    struct stat st;
    // Only regular files, and not past the cap: a pipe or a device would
    // never end.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= kMaxPictureBytes) {
      HtmlReadFile(path, &bytes, kMaxPictureBytes);
    }
  }
  uint32_t id = 0;
  if (!bytes.empty() && bytes.size() <= 0x7FFFFFFF) {
    auto* copy = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes.size())));
    if (copy != nullptr) {
      std::memcpy(copy, bytes.data(), bytes.size());
      id = m_doc->m_pictures.addPictureBytes(copy, static_cast<uint32_t>(bytes.size()));
    }
  }
  if (!inlined && m_pictureIds.size() < 4096) m_pictureIds[reference] = id;
  return id;
}

void HtmlConverter::setPageBackground(uint32_t colour, const std::string& image) {
  const bool coloured = colour != HtmlDocumentElement::kNoColour && colour != 0xFFFFFF;
  if (!coloured && image.empty()) return;
  if (coloured) m_doc->setBackground(nullptr, colour, 0);
  // A picture that cannot be read leaves the colour alone.
  const uint32_t id = loadPicture(image);
  if (id != 0) m_doc->setBackground(nullptr, 0, static_cast<int32_t>(id));
}

void HtmlConverter::picture(const HtmlElement* e, const HtmlStyle& s, const char* source) {
  if (s.hidden) return;
  // A picture without a source (one a script would fill in) is not there.
  const std::string reference = e->attributeUtf8(source);
  if (reference.empty()) return;
  const uint32_t id = loadPicture(reference);
  // Sizes in twips: the attributes, the style, the picture's own.
  int64_t w = 0, h = 0;
  const int32_t available = textWidth();
  const HtmlElement* box = e;
  // The picture of a VML shape in a group: the group places it.
  const bool own = e->name == "v:image";  // a VML picture places itself
  const bool member = e->tag() == kHtmlTagOther && (own || e->parent() != nullptr) && !m_vmlGroups.empty();
  KrRect place;
  // A percentage sets no side of its own when the other side is given.
  bool widthPercent = false;
  if (member) {
    place = vmlBox(own ? e : e->parent());
    w = std::max(1, place.right - place.left);
    h = std::max(1, place.bottom - place.top);
  } else if (e->tag() == kHtmlTagOther) {
    // The picture of a VML shape: the shape's style gives its size.
    box = own || e->parent() == nullptr ? e : e->parent();
  } else {
    const int32_t aw = HtmlParseLengthAttribute(e->attributeUtf8("width"));
    const int32_t ah = HtmlParseLengthAttribute(e->attributeUtf8("height"));
    // Percentages in the body are of an A4 sheet (11,906 by 16,838 twips);
    // in a cell or a box, of its width, and a height has nothing to be of.
    const bool body = m_available <= 0;
    const int64_t wideBasis = body ? 11906 : available;
    const int64_t highBasis = body ? 16838 : 0;
    w = aw > 0 ? static_cast<int64_t>(aw) * 15 : aw < 0 ? wideBasis * -aw / 100 : 0;
    h = ah > 0 ? static_cast<int64_t>(ah) * 15 : ah < 0 ? highBasis * -ah / 100 : 0;
    // A size in the style wins over the attributes, as a browser shows it.
    const int32_t sw = StyleLength(e, "width");
    const int32_t sh = StyleLength(e, "height");
    if (sw > 0) w = sw;
    if (sh > 0) h = sh;
    widthPercent = aw < 0 && sw <= 0;
  }
  if (w == 0) w = StyleLength(box, "width");
  if (h == 0) h = StyleLength(box, "height");
  int64_t pw = 0, ph = 0;
  if (id != 0) {
    PictureCacheEntry* entry = m_doc->m_pictures.find(id);
    KrImageInfo info;
    if (entry != nullptr && entry->m_pImage != nullptr && entry->m_pImage->sourceImageInfo(&info) != 0 &&
        info.width > 0 && info.height > 0) {
      pw = static_cast<int64_t>(info.width) * 1440 / std::max(1, info.dpiX > 0 ? info.dpiX : 96);
      ph = static_cast<int64_t>(info.height) * 1440 / std::max(1, info.dpiY > 0 ? info.dpiY : 96);
    }
  }
  if (pw <= 0 || ph <= 0) {
    // A picture that cannot be read or recognised keeps a small placeholder
    // of 28 x 30 pixels, and a given side the proportions 1 : 1.142; its
    // alternative text is not shown.
    if (h > 0 && (w == 0 || widthPercent)) w = h * 1000 / 1142;
    else if (w > 0 && h == 0) h = w * 1142 / 1000;
    widthPercent = false;  // both sides are set now
    pw = 28 * 15;
    ph = 30 * 15;
  }
  // A given height sets the width of a picture whose width is absent or a
  // percentage; a given width the height of one without.
  if (h > 0 && (w == 0 || widthPercent)) w = h * pw / ph;
  else if (w > 0 && h == 0) h = w * ph / pw;
  if (w == 0 && h == 0) {
    w = pw;
    h = ph;
  }
  if (w <= 0 || h <= 0) return;
  // A picture wider than the text shrinks to it, keeping its proportions.
  if (w > available && available > 0 && !member) {
    h = h * available / w;
    w = available;
  }
  const int32_t width = ClampExtent(w), height = ClampExtent(h);
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  KwpFrame* f = m_doc->createFrame(kKwpFramePicture);
  f->m_rect = KrRect(0, 0, width, height);
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height));
  if (shape != nullptr) {
    shape->m_fill.reset(kFillNone);
    // Only a border attribute outlines a picture: a single black line of
    // that many pixels.
    const int32_t border = e->tag() == kHtmlTagOther ? 0 : HtmlParseLengthAttribute(e->attributeUtf8("border"));
    if (border > 0) {
      shape->m_line.m_nStyle = 1;
      shape->m_line.m_nCompound = 1;
      shape->m_line.m_nWidth = std::min(border, 96) * 15;
      shape->m_line.m_bHasWidth = 1;
      shape->m_line.m_crColor = 0;
    } else {
      shape->m_line.m_nStyle = 0;
    }
    f->setShapeFormat(shape);
    if (id != 0) {
      shape->picture()->m_nPictureId = id;
      shape->picture()->m_nMode = 0;
      shape->preparePictures(&m_doc->m_pictures);
      f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
    }
  }
  if (member) {
    f->m_rect = KrRect(place.left, place.top, place.left + width, place.top + height);
    placeVmlFrame(f, s);
    return;
  }
  if (e->tag() == kHtmlTagOther && HtmlStyleValue(box, "position").compare(0, 8, "absolute") == 0) {
    // A VML picture placed by its own position floats there.
    placeVmlFrame(f, s, box);
    return;
  }
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // in the text
  f->ensureStamp();
  m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;  // no cell can name it
  if (m_frameWidths.size() < 65536) {
    m_frameWidths[f->m_nId] = width;
    m_frameHeights[f->m_nId] = height;
  }
  if (e->tag() == kHtmlTagImg) floatPicture(f, e, s);
  linkPicture(f);
  anchorFrame(f, s);
}

void HtmlConverter::floatPicture(KwpFrame* f, const HtmlElement* e, const HtmlStyle& s) {
  uint8_t side = s.floatSide;
  if (side == kCssFloatNone) {
    std::string align = e->attributeUtf8("align");
    for (char& c : align) c = HtmlLowerAscii(c);
    side = align == "left" ? kCssFloatLeft : align == "right" ? kCssFloatRight : kCssFloatNone;
  }
  // Text boxes and drawings place no objects against their sides.
  if (side == kCssFloatNone || !m_layers.empty() || !m_vmlTexts.empty()) return;
  if (KwpLayoutDocState* st = KwpLayoutDocState::of(m_doc)) st->sideFloats = 1;
  const bool right = side == kCssFloatRight;
  // Pictures floated to the same side before it in the paragraph stand
  // beside it, in their order: on the left after them, on the right before
  // them.
  int64_t before = 0;
  for (const KwpChar& c : m_cells) {
    if (c.getKind() != kKwpCharObject) continue;
    const KwpFrame* g = m_doc->findFrameById(c.code);
    if (g != nullptr && !g->isInline() && ((g->m_nFlags1 >> 2) & 3) == (right ? 2 : 1)) {
      before += int64_t{g->m_rect.right} - g->m_rect.left;
    }
  }
  f->m_nFlags1 = static_cast<uint8_t>((f->m_nFlags1 & ~0x0F) | ((right ? 2 : 1) << 2));  // floating, at a side
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (1 << 4));               // text goes round it
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  // Level with its paragraph's first line (below the space before the
  // paragraph), against the column's (or the cell's) side, past the block's
  // indent on the left.
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
  f->m_nParagraphOffsetY = std::min(31680, std::max(0, m_paragraphs == 0 ? m_firstSpace : m_pendingSpace));
  f->m_nColumnAlign = right ? 4 : 1;
  const int64_t indent = right || m_blocks.empty() ? 0 : m_blocks.back().left;
  f->m_nColumnOffsetX = static_cast<int32_t>(std::min<int64_t>(indent + before, 31680 * 2));
  if (right && before > 0 && m_sink == nullptr && m_tables.empty()) {
    // A later picture on the right stands left of those before it, counted
    // from the column's left edge (the body's width is known here).
    const int64_t edge = int64_t{textWidth()} - (m_blocks.empty() ? 0 : m_blocks.back().right);
    const int64_t left = edge - before - (int64_t{f->m_rect.right} - f->m_rect.left);
    if (left >= 0) {
      f->m_nColumnAlign = 1;
      f->m_nColumnOffsetX = static_cast<int32_t>(std::min<int64_t>(left, 31680 * 2));
    }
  }
}

void HtmlConverter::anchorFrame(KwpFrame* frame, const HtmlStyle& s) {
  if (!m_inPara) beginParagraph(s);
  KwpChar c;
  c.set(static_cast<uint16_t>(frame->m_nId), propsOf(s, false), kKwpCharObject, 0);
  m_cells.push_back(c);
  m_lastSpace = false;
}
