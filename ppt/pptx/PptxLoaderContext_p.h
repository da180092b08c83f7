// The conversion state PptxLoader's parts share while a page's shapes,
// text and tables are converted (PptxLoader.cpp, PptxTables.cpp): the colour
// context of the page and the small readers it rests on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrRect.h"
#include "graphics/shape/KrFillFormat.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlTheme.h"
#include "ppt/model/QbShape.h"
#include "ppt/pptx/PptxLoader.h"
#include "ppt/pptx/PptxXmlNode.h"
#include "xml_parser/XmlReader.h"

namespace pptx_loader {

// An element of a tree as the colour reader sees one ("a:" + local name).
class ElementView {
 public:
  explicit ElementView(const PptxXmlNode* node) : m_name("a:" + node->name) {
    for (const auto& a : node->attributes) {
      m_attrs.push_back(a.first.c_str());
      m_attrs.push_back(a.second.c_str());
    }
    m_attrs.push_back(nullptr);
    m_attrs.push_back(nullptr);
    m_info.name = m_name.c_str();
    m_info.attributes = m_attrs.data();
    m_info.text = "";
    m_info.textLength = 0;
  }
  const XmlElementInfo* info() const { return &m_info; }

 private:
  std::string m_name;
  std::vector<const char*> m_attrs;
  XmlElementInfo m_info{};
};

inline bool isColourName(const std::string& n) {
  return n == "srgbClr" || n == "schemeClr" || n == "sysClr" || n == "prstClr" ||
         n == "scrgbClr" || n == "hslClr";
}

inline std::u16string utf8ToUtf16(const std::string& s) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    uint32_t c = p[i];
    int extra = 0;
    if (c >= 0xF0 && c < 0xF8) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      extra = 1;
    } else if (c >= 0x80) {
      c = 0xFFFD;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      if (i >= n || (p[i] & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

inline int32_t clampInt(int64_t v, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The first element of a local name below a node, or null.
inline const PptxXmlNode* findBelow(const PptxXmlNode* node, const char* localName) {
  if (node == nullptr) return nullptr;
  for (const auto& c : node->children) {
    if (c->name == localName) return c.get();
    if (const PptxXmlNode* found = findBelow(c.get(), localName)) return found;
  }
  return nullptr;
}

}  // namespace pptx_loader

struct PptxLoader::Context {
  using ElementView = pptx_loader::ElementView;
  static bool isColourName(const std::string& n) { return pptx_loader::isColourName(n); }
  static int32_t clampInt(int64_t v, int64_t lo, int64_t hi) { return pptx_loader::clampInt(v, lo, hi); }

  const DmlTheme* theme = nullptr;
  std::string part;                         // the part being converted
  const PptxXmlNode* layout = nullptr;      // the slide's layout tree
  const PptxXmlNode* master = nullptr;      // the master tree
  uint8_t pageKind = SlidePageRecord::kSlide;
  const PptxXmlNode* defaultTextStyle = nullptr;
  // Group transform from child to page coordinates (EMU).
  double scaleX = 1.0, scaleY = 1.0, offX = 0.0, offY = 0.0;
  // The legacy drawing shapes an object frame of the page already shows
  // (shared by the page's nested contexts).
  std::shared_ptr<std::vector<std::string>> legacyShown = std::make_shared<std::vector<std::string>>();
  // The theme's effect styles (effectStyleLst), or null.
  const PptxXmlNode* effectStyles = nullptr;
  // The background the page shows, for shapes that use it (useBgFill).
  QbFill pageBackground;
  // The theme's fill, background fill and line style lists, or null.
  const PptxXmlNode* fillStyles = nullptr;
  const PptxXmlNode* backgroundFillStyles = nullptr;
  const PptxXmlNode* lineStyles = nullptr;
  // The theme part, whose relationships name the pictures of its styles.
  std::string themePart;
  // Which top-level shapes of the tree are read: all; on a master or layout
  // page all but those showing the slide number; for a slide, only those of
  // its master and layout.
  enum Numbered : uint8_t { kAllShapes, kWithoutNumbered, kOnlyNumbered };
  Numbered numbered = kAllShapes;
  // The fill of the group holding the shapes (its grpSpPr's), which members
  // that say grpFill take; null outside groups and for groups without one.
  const PptxXmlNode* groupFill = nullptr;

  // The holder's first colour child (or the one after `skip` others)
  // resolved through the page's theme.
  bool colour(const PptxXmlNode* holder, uint32_t* out, int32_t* alpha = nullptr,
              uint32_t placeholderColour = kQbNoColour, int32_t skip = 0) const {
    if (holder == nullptr) return false;
    for (const auto& c : holder->children) {
      if (!isColourName(c->name)) continue;
      if (skip-- > 0) continue;
      DmlColor dml;
      const char* val = c->attr("val");
      if (c->name == "schemeClr" && val != nullptr && std::strcmp(val, "phClr") == 0) {
        if (placeholderColour == kQbNoColour) return false;
        char hex[8];
        const uint32_t v = placeholderColour;
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        PptxXmlNode rgb;
        rgb.name = "srgbClr";
        rgb.attributes.emplace_back("val", hex);
        ElementView view(&rgb);
        dml.readColour(view.info());
      } else {
        ElementView view(c.get());
        if (!dml.readColour(view.info())) return false;
      }
      for (const auto& t : c->children) {
        if (t->name == "alpha") {
          if (alpha != nullptr) *alpha = clampInt(t->attrInt("val", 100000) * 255 / 100000, 0, 255);
          continue;
        }
        ElementView tv(t.get());
        dml.readTransform(tv.info());
      }
      return dml.resolve(theme, out);
    }
    return false;
  }

  void gradient(const PptxXmlNode* grad, QbFill* out, uint32_t placeholderColour = kQbNoColour) const {
    const PptxXmlNode* list = grad != nullptr ? grad->child("gsLst") : nullptr;
    if (list == nullptr) return;
    out->stops.clear();
    for (const auto& gs : list->children) {
      uint32_t c = kQbNoColour;
      int32_t alpha = 255;
      if (gs->name != "gs" || !colour(gs.get(), &c, &alpha, placeholderColour)) continue;
      out->stops.push_back(QbFill::Stop{clampInt(gs->attrInt("pos", 0) / 1000, 0, 100), c, alpha});
    }
    if (out->stops.empty()) return;
    // Stops may be written in any order; they run from the start.
    std::stable_sort(out->stops.begin(), out->stops.end(),
                     [](const QbFill::Stop& a, const QbFill::Stop& b) { return a.position < b.position; });
    out->kind = 3;
    out->alpha = 255;  // a gradient's opacity is its stops'
    out->colour = out->stops.front().colour;
    out->colour2 = out->stops.back().colour;
    if (const PptxXmlNode* lin = grad->child("lin")) {
      out->angle = static_cast<int32_t>((lin->attrInt("ang", 0) / 60000) % 360);
      out->scaled = lin->attrBool("scaled", false);
    }
    if (const PptxXmlNode* path = grad->child("path")) {
      const char* kind = path->attr("path");
      out->path = kind != nullptr && std::strcmp(kind, "circle") == 0 ? 1 : 2;
      // The focus is the middle of the fill-to rectangle, whose sides are
      // given inwards from the box's sides (thousandths of a percent).
      int32_t sides[4];
      const int32_t* rect = KrFillFormat::readFillToRect(path->child("fillToRect"), sides);
      KrFillFormat::pathGradientFocus(rect, &out->focusX, &out->focusY);
    }
  }

  KrRect place(int64_t x, int64_t y, int64_t cx, int64_t cy) const {
    const double l = offX + x * scaleX, t = offY + y * scaleY;
    const double r = l + cx * scaleX, b = t + cy * scaleY;
    return KrRect(emuToTwips(static_cast<int64_t>(std::llround(l))),
                  emuToTwips(static_cast<int64_t>(std::llround(t))),
                  emuToTwips(static_cast<int64_t>(std::llround(r))),
                  emuToTwips(static_cast<int64_t>(std::llround(b))));
  }
};
