// PptxLoader's embedded objects and legacy drawing pictures: an OLE object
// frame's preview picture, and the pictures a slide's legacy VML drawing
// shows that no shape of the slide stands for.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppt/pptx/PptxLoader.h"
#include "ppt/pptx/PptxLoaderContext_p.h"
#include "ppt/pptx/PptxXmlNode.h"
#include "xml_parser/OoxmlPackage.h"

using namespace pptx_loader;

namespace {

// A length of a VML style ("72pt", "1in", "96px", "2cm", "10mm"; bare
// numbers are pixels) in twips, truncated; false when the value is no
// length.
bool vmlTwips(const std::string& value, int32_t* out) {
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (end == value.c_str()) return false;
  const std::string unit(end);
  double twips;
  if (unit.compare(0, 2, "pt") == 0) {
    twips = v * 20;
  } else if (unit.compare(0, 2, "in") == 0) {
    twips = v * 1440;
  } else if (unit.compare(0, 2, "cm") == 0) {
    twips = v * 1440 / 2.54;
  } else if (unit.compare(0, 2, "mm") == 0) {
    twips = v * 144 / 2.54;
  } else {
    twips = v * 15;  // pixels at 96 an inch
  }
  if (!(twips > -2.0e9 && twips < 2.0e9)) return false;
  *out = static_cast<int32_t>(twips);
  return true;
}

// The box of a VML shape from its style (left or margin-left, top or
// margin-top, width, height); false without a width and a height.
bool vmlBox(const PptxXmlNode* shape, KrRect* out) {
  const char* style = shape->attr("style");
  if (style == nullptr) return false;
  int32_t left = 0, top = 0, width = -1, height = -1;
  const std::string text(style);
  size_t at = 0;
  while (at < text.size()) {
    size_t next = text.find(';', at);
    if (next == std::string::npos) next = text.size();
    const std::string item = text.substr(at, next - at);
    at = next + 1;
    const size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    std::string key = item.substr(0, colon);
    key.erase(0, key.find_first_not_of(" \t\r\n"));
    key.erase(key.find_last_not_of(" \t\r\n") + 1);
    std::string value = item.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t\r\n"));
    int32_t v = 0;
    if (!vmlTwips(value, &v)) continue;
    if (key == "left" || key == "margin-left") left = v;
    if (key == "top" || key == "margin-top") top = v;
    if (key == "width") width = v;
    if (key == "height") height = v;
  }
  if (width < 0 || height < 0) return false;
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(-2000000000, std::min<int64_t>(v, 2000000000))); };
  *out = KrRect(left, top, edge(static_cast<int64_t>(left) + width), edge(static_cast<int64_t>(top) + height));
  return true;
}

// The VML shapes of a drawing part (every "shape" element, in order).
void vmlShapes(const PptxXmlNode* node, std::vector<const PptxXmlNode*>* out, int32_t depth) {
  if (node == nullptr || depth > 64) return;
  for (const auto& c : node->children) {
    if (c->name == "shape") {
      out->push_back(c.get());
    } else {
      vmlShapes(c.get(), out, depth + 1);
    }
  }
}

}  // namespace

std::string PptxLoader::vmlImageOf(const std::string& vmlPart, const PptxXmlNode* shape) {
  const PptxXmlNode* data = shape != nullptr ? shape->child("imagedata") : nullptr;
  const char* rid = data != nullptr ? data->attrQualified("o:relid") : nullptr;
  if (rid == nullptr && data != nullptr) rid = data->attr("relid");
  if (rid == nullptr) return std::string();
  // Only parts of the package: external targets are not in the list.
  for (const PartRel& r : relationshipsOf(vmlPart)) {
    if (r.id == rid && r.type == "image" && m_pPackage->hasEntry(r.target.c_str())) return r.target;
  }
  return std::string();
}

bool PptxLoader::convertObjectPreview(const PptxXmlNode* data, const PptxXmlNode* ole, Context& cx, QbShape* frame) {
  // A producer that saves the object's picture with it (a pic below the
  // object, or in the markup fallback) gives it there.
  if (const PptxXmlNode* blip = findBelow(data, "blip")) {
    const std::string target = imageOf(cx.part, blip);
    if (!target.empty()) {
      frame->kind = QbShape::kPicture;
      frame->pictureTarget = target;
      return true;
    }
  }
  // Otherwise the slide's legacy drawing holds it: the shape of the
  // object's shape id.
  const char* spid = ole->attr("spid");
  const std::string vmlPart = spid != nullptr ? relatedPart(cx.part, "vmlDrawing") : std::string();
  if (vmlPart.empty()) return false;
  std::unique_ptr<PptxXmlNode> vml = PptxXmlNode::parsePart(m_pPackage, vmlPart.c_str());
  std::vector<const PptxXmlNode*> shapes;
  vmlShapes(vml.get(), &shapes, 0);
  for (const PptxXmlNode* s : shapes) {
    const char* id = s->attr("id");
    const char* other = s->attrQualified("o:spid");
    if (!((id != nullptr && std::strcmp(id, spid) == 0) || (other != nullptr && std::strcmp(other, spid) == 0))) {
      continue;
    }
    const std::string target = vmlImageOf(vmlPart, s);
    if (target.empty()) return false;
    cx.legacyShown->push_back(spid);
    frame->kind = QbShape::kPicture;
    frame->pictureTarget = target;
    return true;
  }
  return false;
}

void PptxLoader::addLegacyPictures(Context& cx, SlidePageRecord* page) {
  const std::string vmlPart = relatedPart(cx.part, "vmlDrawing");
  if (vmlPart.empty()) return;
  std::unique_ptr<PptxXmlNode> vml = PptxXmlNode::parsePart(m_pPackage, vmlPart.c_str());
  std::vector<const PptxXmlNode*> shapes;
  vmlShapes(vml.get(), &shapes, 0);
  // Every shape taken by an object frame: nothing more to show.
  if (shapes.size() <= cx.legacyShown->size()) return;
  for (const PptxXmlNode* s : shapes) {
    const char* id = s->attr("id");
    const std::string key = id != nullptr ? id : "";
    bool shown = false;
    for (const std::string& k : *cx.legacyShown) shown = shown || (!key.empty() && k == key);
    if (shown) continue;
    const std::string target = vmlImageOf(vmlPart, s);
    KrRect box;
    if (target.empty() || !vmlBox(s, &box)) continue;
    cx.legacyShown->push_back(key);
    auto picture = std::make_unique<QbShape>();
    picture->kind = QbShape::kPicture;
    picture->rect = box;
    picture->pictureTarget = target;
    page->shapes.push_back(std::move(picture));
  }
}
