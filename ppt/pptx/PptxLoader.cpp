#include "ppt/pptx/PptxLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "platform/BTrace.h"
#include "common/context/KrFileSystem.h"
#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "graphics/sources/KrGradient.h"
#include "equation/OmmlMarkup.h"
#include "kwp/base/KwpPenStroke.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlChartTheme.h"
#include "officex/docx/DmlTable.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmDiagram.h"
#include "ppt/model/SlideMediaObject.h"
#include "ppt/model/SlidePlaceholder.h"
#include "ppt/model/SlideTable.h"
#include "ppt/pptx/PptxAnimationConverter.h"
#include "ppt/pptx/PptxHyperlinkAction.h"
#include "ppt/pptx/PptxTiming.h"
#include "ppt/pptx/PptxTransition.h"
#include "xml_parser/OoxmlDocProperties.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/OoxmlRelationships.h"
#include "ppt/pptx/PptxLoaderContext_p.h"

using namespace pptx_loader;

namespace {

// The fill of a graphic frame whose table or object cannot be shown.
constexpr uint32_t kGreyBox = 0xF0F0F0;
// Comments of a slide past this many are not read.
constexpr size_t kMaxComments = 4096;
// Group nesting past this depth is flattened into the deepest group kept.
constexpr int32_t kMaxGroupDepth = 64;
// Slide sizes outside this range (EMU) fall back to the 4:3 default.
constexpr int64_t kMinSlideEmu = 914400 / 4;
constexpr int64_t kMaxSlideEmu = 51206400;


// The placeholder of a shape: its type and index ("" and -1 when absent).
struct PlaceholderKey {
  bool present = false;
  std::string type;
  int64_t idx = -1;
  // The reader's number of the type as written (a missing type is an
  // object placeholder) and its vertical orientation.
  int32_t number = 0;
  bool vertical = false;
  // The index as the placeholder matching takes it (0 when not written) and
  // the size code (1 full, 2 half, 3 quarter, 0 none or another value).
  int64_t index = 0;
  int32_t size = 0;
};

const PptxXmlNode* nvPropsOf(const PptxXmlNode* sp) {
  for (const auto& c : sp->children) {
    if (c->name.size() > 3 && c->name.compare(0, 2, "nv") == 0 && c->name.compare(c->name.size() - 2, 2, "Pr") == 0) {
      return c.get();
    }
  }
  return nullptr;
}

PlaceholderKey placeholderOf(const PptxXmlNode* sp) {
  PlaceholderKey key;
  const PptxXmlNode* nv = nvPropsOf(sp);
  const PptxXmlNode* ph = nv != nullptr ? nv->path("nvPr/ph") : nullptr;
  if (ph == nullptr) return key;
  key.present = true;
  const char* type = ph->attr("type");
  key.type = type != nullptr ? type : "body";
  key.idx = ph->attrInt("idx", -1);
  key.number = SlidePptxPlaceholderType(type);
  const char* orient = ph->attr("orient");
  key.vertical = orient != nullptr && std::strcmp(orient, "vert") == 0;
  key.index = ph->attrInt("idx", 0);
  if (const char* sz = ph->attr("sz")) {
    key.size = std::strcmp(sz, "full") == 0 ? 1 : std::strcmp(sz, "half") == 0 ? 2 : std::strcmp(sz, "quarter") == 0 ? 3 : 0;
  }
  return key;
}

// Whether a placeholder of a layout or master (`node`, its key `k`) is the
// one a shape's placeholder (`key`) takes its place and format from. A
// picture or graphic frame must agree in type, size and index; a shape in
// its index, or by type for the date, footer, slide number and title, and on
// the master also the body for a body or subtitle, the title for a centred
// title and the body for a placeholder of another or no type that names an
// index (an index alone would give a content box the master's date or
// footer of the same number, and its place and anchoring).
bool matchesPlaceholder(const PptxXmlNode* node, const PlaceholderKey& k, const PlaceholderKey& key, bool master) {
  const int32_t t = key.number, T = k.number;
  const int64_t i = key.index, I = k.index;
  if (node->name == "pic" || node->name == "graphicFrame") return T == t && k.size == key.size && I == i;
  switch (t) {
    case 0:
    case 10:
      if (master && i >= 1 && key.size >= 0) return T == 1 || I == i;
      return I == i;
    case 1:
      return master ? T == 1 || I == i : I == i;
    case 4:
      return master ? T == 16 || I == i : I == i;
    case 6:
    case 7:
    case 13:
    case 16:
      return T == t || I == i;
    case 14:
      return master ? T == 1 || I == i : T == 14 || I == i;
    default:
      return I == i;
  }
}

// Whether a shape of a master or layout that is no placeholder shows the
// slide number (a "slidenum" field in its text), itself or, for a group, in
// a member: such shapes are drawn with each slide, with its number.
bool showsSlideNumber(const PptxXmlNode* node, int32_t depth = 0) {
  if (node == nullptr || depth > 64) return false;
  if (node->name == "grpSp") {
    for (const auto& c : node->children) {
      if (showsSlideNumber(c.get(), depth + 1)) return true;
    }
    return false;
  }
  if (node->name != "sp" || placeholderOf(node).present) return false;
  const PptxXmlNode* body = node->child("txBody");
  if (body == nullptr) return false;
  for (const auto& p : body->children) {
    if (p->name != "p") continue;
    for (const auto& r : p->children) {
      const char* type = r->name == "fld" ? r->attr("type") : nullptr;
      if (type != nullptr && std::strcmp(type, "slidenum") == 0) return true;
    }
  }
  return false;
}

// The class of placeholder the master's text styles and placeholders use.
std::string masterClass(const std::string& type) {
  if (type == "title" || type == "ctrTitle") return "title";
  if (type == "dt" || type == "ftr" || type == "sldNum" || type == "hdr") return type;
  return "body";
}

// The shape of a tree that a placeholder key matches, or null.
const PptxXmlNode* findPlaceholder(const PptxXmlNode* root, const PlaceholderKey& key, bool master) {
  if (root == nullptr || !key.present) return nullptr;
  const PptxXmlNode* tree = root->path("cSld/spTree");
  if (tree == nullptr) return nullptr;
  // The first placeholder of the page, in its order, that matches.
  for (const auto& c : tree->children) {
    if (c->name != "sp" && c->name != "pic" && c->name != "graphicFrame") continue;
    const PlaceholderKey k = placeholderOf(c.get());
    if (k.present && matchesPlaceholder(c.get(), k, key, master)) return c.get();
  }
  return nullptr;
}

}  // namespace


PptxLoader::PptxLoader() = default;

PptxLoader::~PptxLoader() {
  m_layouts.clear();
  m_masters.clear();
  if (m_bOwnsPackage) delete m_pPackage;
}

int32_t PptxLoader::emuToTwips(int64_t emu) {
  const double v = KrMulDivD(static_cast<double>(emu), 1440.0, 914400.0);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

int32_t PptxLoader::masterIdWord(int64_t masterId, int64_t layoutNumber) {
  if (masterId < 0 || layoutNumber < 0 || layoutNumber > (int64_t{1} << 40)) return 0x7FFFFFFF;
  const int64_t key = masterId + layoutNumber * 256;
  return key > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(key);
}

int32_t PptxLoader::layoutNumber(MasterInfo* master, const std::string& layoutPart) {
  const PptxXmlNode* list = master != nullptr ? master->tree->child("sldLayoutIdLst") : nullptr;
  int32_t n = 0;
  for (size_t i = 0; list != nullptr && i < list->children.size(); ++i) {
    const char* rid = list->children[i]->attrQualified("r:id");
    if (rid == nullptr) continue;
    ++n;
    if (targetOf(master->part, rid) == layoutPart) return n;
  }
  return 0;
}

int32_t PptxLoader::open(const char* path) {
  if (path == nullptr || *path == 0) return -4;
  auto* package = new OoxmlPackage();
  if (!package->open(KrString(path))) {
    delete package;
    return -4;
  }
  const int32_t status = openPackage(package);
  m_bOwnsPackage = true;
  return status;
}

int32_t PptxLoader::openPackage(OoxmlPackage* package) {
  m_pPackage = package;
  if (package == nullptr || package->getDocumentKind() != 20) return -4;
  // The document properties; a package without them opens too.
  DocAppReader properties;
  properties.read(package);
  if (readPresentation()) return 1;
  // A presentation part that is there but does not parse is a document that
  // cannot be read; a missing one is no presentation.
  const bool present = !m_presentationPart.empty() && package->hasEntry(m_presentationPart.c_str());
  return present ? -2 : -4;
}

namespace {

// The first showPr element of a tree (elements are read through), or null.
const PptxXmlNode* findShowProperties(const PptxXmlNode* node) {
  if (node->name == "showPr") return node;
  for (const auto& c : node->children) {
    if (const PptxXmlNode* found = findShowProperties(c.get())) return found;
  }
  return nullptr;
}

// Hands a pen drawing's descendants to its record, element by element.
void feedPenStroke(const PptxXmlNode* node, KwpPenStroke* stroke, int32_t depth) {
  if (depth > 64) return;
  for (const auto& c : node->children) {
    std::vector<const char*> attributes;
    for (const auto& a : c->attributes) {
      attributes.push_back(a.first.c_str());
      attributes.push_back(a.second.c_str());
    }
    attributes.push_back(nullptr);
    stroke->onElement(c->name.c_str(), attributes.data());
    feedPenStroke(c.get(), stroke, depth + 1);
  }
}

void collectPenDrawings(const PptxXmlNode* node, std::vector<std::unique_ptr<KwpPenStroke>>* out,
                        int32_t depth) {
  if (depth > 64) return;
  for (const auto& c : node->children) {
    if (out->size() >= PptxLoader::kMaxPenDrawings) return;
    if (c->name == "PenDraw") {
      // The id's decimal digits (0 without any).
      const char* id = c->attr("id");
      int64_t n = 0;
      for (const char* p = id; p != nullptr && *p >= '0' && *p <= '9' && n < INT32_MAX; ++p) n = n * 10 + (*p - '0');
      auto stroke = std::unique_ptr<KwpPenStroke>(new KwpPenStroke(static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX))));
      feedPenStroke(c.get(), stroke.get(), 0);
      out->push_back(std::move(stroke));
    } else {
      collectPenDrawings(c.get(), out, depth + 1);
    }
  }
}

}  // namespace

void PptxLoader::readPresProps() {
  m_bUseTimings = true;
  const std::string part = relatedPart(m_presentationPart, "presProps");
  if (part.empty()) return;
  std::unique_ptr<PptxXmlNode> tree = PptxXmlNode::parsePart(m_pPackage, part.c_str());
  const PptxXmlNode* show = tree != nullptr ? findShowProperties(tree.get()) : nullptr;
  // Only a value beginning with '0' switches timings off.
  const char* use = show != nullptr ? show->attr("useTimings") : nullptr;
  if (use != nullptr && use[0] == '0') m_bUseTimings = false;
}

void PptxLoader::readPenDrawings() {
  m_penDrawings.clear();
  OoxmlRelationships* rels = m_pPackage->relationships();
  const char* type = OoxmlPackage::penDrawingType();
  if (rels == nullptr || type == nullptr || *type == 0) return;
  OoxmlRelationship* pen = rels->getFirstByType(KrString(type));
  if (pen == nullptr) return;
  const char* text = pen->target().cleanPath(true).latin1();
  std::string part = text != nullptr ? text : "";
  if (!part.empty() && part[0] == '/') part.erase(0, 1);
  if (part.empty()) return;
  std::unique_ptr<PptxXmlNode> tree = PptxXmlNode::parsePart(m_pPackage, part.c_str());
  if (tree == nullptr) return;
  // The root may be a drawing itself.
  PptxXmlNode holder;
  holder.children.push_back(std::move(tree));
  collectPenDrawings(&holder, &m_penDrawings, 0);
}

const KwpPenStroke* PptxLoader::penDrawingOf(const std::string& shapeName) const {
  if (m_penDrawings.empty() || shapeName.compare(0, 7, "PenDraw") != 0) return nullptr;
  // The first run of decimal digits of the name.
  size_t at = 7;
  while (at < shapeName.size() && (shapeName[at] < '0' || shapeName[at] > '9')) ++at;
  if (at == shapeName.size()) return nullptr;
  int64_t n = 0;
  for (; at < shapeName.size() && shapeName[at] >= '0' && shapeName[at] <= '9' && n <= INT32_MAX; ++at) {
    n = n * 10 + (shapeName[at] - '0');
  }
  if (n > INT32_MAX) return nullptr;
  for (const auto& d : m_penDrawings) {
    if (d->strokeId == n) return d.get();
  }
  return nullptr;
}

bool PptxLoader::readPresentation() {
  OoxmlRelationships* rels = m_pPackage->relationships();
  for (int32_t i = 0; rels != nullptr && i < rels->count(); ++i) {
    OoxmlRelationship* r = rels->at(i);
    if (OoxmlPackage::isRelationshipType(r->getType(), "officeDocument")) {
      const char* text = r->target().cleanPath(true).latin1();
      m_presentationPart = text != nullptr ? text : "";
      break;
    }
  }
  if (!m_presentationPart.empty() && m_presentationPart[0] == '/') m_presentationPart.erase(0, 1);
  m_presentation = PptxXmlNode::parsePart(m_pPackage, m_presentationPart.c_str());
  if (m_presentation == nullptr) return false;
  if (const PptxXmlNode* size = m_presentation->child("sldSz")) {
    const int64_t cx = size->attrInt("cx", 0), cy = size->attrInt("cy", 0);
    if (cx >= kMinSlideEmu && cx <= kMaxSlideEmu && cy >= kMinSlideEmu && cy <= kMaxSlideEmu) {
      m_nSlideW = emuToTwips(cx);
      m_nSlideH = emuToTwips(cy);
    }
  }
  // The first slide number: the attribute's first run of digits.
  if (const char* first = m_presentation->attr("firstSlideNum")) {
    const char* p = first;
    while (*p != 0 && (*p < '0' || *p > '9')) ++p;
    m_nFirstSlideNumber = clampInt(std::strtoll(p, nullptr, 10), 0, 0x7FFFFFFF);
  }
  // Write protection: only its presence matters.
  m_bModifyVerifier = m_presentation->child("modifyVerifier") != nullptr;
  readPresProps();
  readPenDrawings();
  if (const PptxXmlNode* list = m_presentation->child("sldIdLst")) {
    for (const auto& id : list->children) {
      const char* rid = id->attr("id");
      // The r:id, not the numeric id: both are called "id".
      const char* qualified = id->attrQualified("r:id");
      if (qualified != nullptr) rid = qualified;
      if (id->name == "sldId" && rid != nullptr) m_slideIds.emplace_back(rid);
    }
  }
  return true;
}

namespace {

// The record of a part already read (*found set), else a new one with the
// part's tree; null when the part cannot be read.
template <typename Info>
std::unique_ptr<Info> cachedOrParsed(std::vector<std::unique_ptr<Info>>& list, OoxmlPackage* package,
                                     const std::string& part, Info** found) {
  *found = nullptr;
  for (auto& entry : list) {
    if (entry->part == part) {
      *found = entry.get();
      return nullptr;
    }
  }
  auto info = std::make_unique<Info>();
  info->part = part;
  info->tree = PptxXmlNode::parsePart(package, part.c_str());
  if (info->tree == nullptr) return nullptr;
  return info;
}

}  // namespace

PptxLoader::MasterInfo* PptxLoader::masterByPart(const std::string& part) {
  MasterInfo* found = nullptr;
  std::unique_ptr<MasterInfo> info = cachedOrParsed(m_masters, m_pPackage, part, &found);
  if (found != nullptr || info == nullptr) return found;
  // Find the presentation part's relationship to this master for its theme.
  if (const PptxXmlNode* list = m_presentation->child("sldMasterIdLst")) {
    for (const auto& id : list->children) {
      const char* rid = id->attrQualified("r:id");
      if (rid == nullptr) continue;
      if (targetOf(m_presentationPart, rid) == part) {
        info->relId = rid;
        info->id = id->attrInt("id", 0);
        break;
      }
    }
  }
  info->theme = std::make_unique<DmlTheme>();
  if (!info->relId.empty()) {
    XmlHandlerBinding binding = {info->theme.get(), 0, 0};
    m_pPackage->readDrawingTheme(binding, info->relId.c_str());
  }
  if (const PptxXmlNode* map = info->tree->child("clrMap")) {
    info->theme->setMapping(DmlTheme::slotOf(map->attr("tx1")), DmlTheme::slotOf(map->attr("bg1")),
                            DmlTheme::slotOf(map->attr("tx2")), DmlTheme::slotOf(map->attr("bg2")));
  }
  m_masters.push_back(std::move(info));
  return m_masters.back().get();
}

namespace {

// A relationship target resolved against the source part's folder, without
// a leading slash; empty when a ".." step would leave the package root.
std::string resolveTarget(const std::string& folder, const char* target) {
  const std::string path = target[0] == '/' ? std::string(target + 1) : folder + target;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    const std::string seg = path.substr(at, next - at);
    if (seg == "..") {
      if (parts.empty()) return std::string();
      parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    at = next + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

const std::vector<PptxLoader::PartRel>& PptxLoader::relationshipsOf(const std::string& part) {
  auto found = m_rels.find(part);
  if (found != m_rels.end()) return found->second;
  std::vector<PartRel>& list = m_rels[part];
  // The part's relationships live in "<folder>/_rels/<name>.rels".
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  std::unique_ptr<PptxXmlNode> rels =
      PptxXmlNode::parsePart(m_pPackage, (folder + "_rels/" + file + ".rels").c_str());
  for (size_t i = 0; rels != nullptr && i < rels->children.size(); ++i) {
    const PptxXmlNode* r = rels->children[i].get();
    const char* id = r->attr("Id");
    const char* type = r->attr("Type");
    const char* target = r->attr("Target");
    const char* mode = r->attr("TargetMode");
    if (id == nullptr || type == nullptr || target == nullptr) continue;
    if (mode != nullptr && std::strcmp(mode, "External") == 0) {
      // Kept as written for the links that may name one; never opened.
      m_externalRels[part].emplace_back(id, target);
      continue;
    }
    const char* slashType = std::strrchr(type, '/');
    PartRel rel;
    rel.id = id;
    rel.type = slashType != nullptr ? slashType + 1 : type;
    rel.target = resolveTarget(folder, target);
    if (!rel.target.empty()) list.push_back(std::move(rel));
  }
  return list;
}

std::string PptxLoader::relatedPart(const std::string& part, const char* localType) {
  for (const PartRel& r : relationshipsOf(part)) {
    if (r.type == localType) return r.target;
  }
  return std::string();
}

bool PptxLoader::linkOf(const std::string& part, const char* rid, std::string* target, bool* external) {
  if (rid == nullptr || *rid == 0) return false;
  for (const PartRel& r : relationshipsOf(part)) {
    if (r.id == rid) {
      *target = r.target;
      *external = false;
      return true;
    }
  }
  auto found = m_externalRels.find(part);
  if (found == m_externalRels.end()) return false;
  for (const auto& r : found->second) {
    if (r.first == rid) {
      *target = r.second;
      *external = true;
      return true;
    }
  }
  return false;
}

std::shared_ptr<const SlideLink> PptxLoader::clickAction(const PptxXmlNode* click, const std::string& part) {
  std::string target;
  bool external = false;
  if (!linkOf(part, click->attrQualified("r:id"), &target, &external)) target.clear();
  const char* action = click->attr("action");
  return PptxHyperlinkAction::parse(true, action != nullptr ? action : "", target);
}

std::string PptxLoader::targetOf(const std::string& part, const char* rid) {
  if (rid == nullptr) return std::string();
  for (const PartRel& r : relationshipsOf(part)) {
    if (r.id == rid && m_pPackage->hasEntry(r.target.c_str())) return r.target;
  }
  // A target that names no entry as written goes to the package's lookup.
  KrString target;
  m_pPackage->getTargetPathById(&target, part.c_str(), rid);
  const char* t = target.latin1();
  std::string name = t != nullptr ? t : "";
  if (!name.empty() && name[0] == '/') name.erase(0, 1);
  return name;
}

std::string PptxLoader::imageOf(const std::string& part, const PptxXmlNode* blip) {
  const char* rid = blip != nullptr ? blip->attrQualified("r:embed") : nullptr;
  if (rid == nullptr) return std::string();
  for (const PartRel& r : relationshipsOf(part)) {
    // A target that names no entry as written (an escaped name) is left to
    // the package's own resolution.
    if (r.id == rid && r.type == "image" && m_pPackage->hasEntry(r.target.c_str())) return r.target;
  }
  KrString target;
  m_pPackage->getImagePathById(&target, part.c_str(), rid);
  const char* t = target.latin1();
  return t != nullptr ? t : "";
}

PptxLoader::LayoutInfo* PptxLoader::layoutOfSlide(const std::string& /*slideRel*/,
                                                  const std::string& slidePart) {
  const std::string layoutPart = relatedPart(slidePart, "slideLayout");
  if (layoutPart.empty()) return nullptr;
  LayoutInfo* found = nullptr;
  std::unique_ptr<LayoutInfo> info = cachedOrParsed(m_layouts, m_pPackage, layoutPart, &found);
  if (found != nullptr || info == nullptr) return found;
  info->masterPart = relatedPart(layoutPart, "slideMaster");
  m_layouts.push_back(std::move(info));
  return m_layouts.back().get();
}

// ---- text ----------------------------------------------------------------
namespace {

// The one colour text filled with a gradient is set in: the gradient's
// representative colour (its middle stop, or the mean of its middle two).
bool gradientTextColour(const PptxXmlNode* grad,
                        const std::function<bool(const PptxXmlNode*, uint32_t*)>& colour,
                        uint32_t* out) {
  const PptxXmlNode* list = grad != nullptr ? grad->child("gsLst") : nullptr;
  if (list == nullptr) return false;
  std::vector<KrGradientStop> stops;
  for (const auto& gs : list->children) {
    uint32_t c;
    if (gs->name != "gs" || !colour(gs.get(), &c)) continue;
    const int32_t position = clampInt(gs->attrInt("pos", 0) / 1000, 0, 100);
    stops.push_back(KrGradientStop{c & 0xFFFFFF, static_cast<uint8_t>(position), 0, 0, 0});
  }
  std::stable_sort(stops.begin(), stops.end(), [](const KrGradientStop& a, const KrGradientStop& b) {
    return a.position < b.position;
  });
  if (stops.empty()) return false;
  if (stops.size() == 1) {
    *out = stops.front().color;
    return true;
  }
  KrGradient gradient;
  if (!gradient.set(1, 1, stops.data(), static_cast<int32_t>(stops.size()), nullptr, nullptr)) return false;
  uint8_t r, g, b, alpha;
  gradient.representativeColor(&r, &g, &b, &alpha);
  *out = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
  return true;
}

// The colour of text filled with a gradient: the fill's first colour, that
// of its first stop by position (its stops' representative colour, a mean
// of the middle ones, is no colour the text names).
bool gradientFirstColour(const PptxXmlNode* grad,
                         const std::function<bool(const PptxXmlNode*, uint32_t*)>& colour, uint32_t* out) {
  const PptxXmlNode* list = grad != nullptr ? grad->child("gsLst") : nullptr;
  if (list == nullptr) return false;
  bool found = false;
  int32_t first = 0;
  for (const auto& gs : list->children) {
    uint32_t c;
    if (gs->name != "gs" || !colour(gs.get(), &c)) continue;
    const int32_t position = clampInt(gs->attrInt("pos", 0) / 1000, 0, 100);
    // Stops of equal position keep their order: the earlier one wins.
    if (!found || position < first) {
      first = position;
      *out = c & 0xFFFFFF;
      found = true;
    }
  }
  return found;
}

void applyRunPropsImpl(const PptxXmlNode* rPr, const std::function<bool(const PptxXmlNode*, uint32_t*)>& colour,
                       SlideTextRun* run) {
  if (rPr == nullptr) return;
  const int64_t sz = rPr->attrInt("sz", -1);
  if (sz >= 100 && sz <= 400000) run->size = static_cast<int32_t>(sz);
  if (rPr->attr("b") != nullptr) run->bold = rPr->attrBool("b", false);
  if (rPr->attr("i") != nullptr) run->italic = rPr->attrBool("i", false);
  if (const char* u = rPr->attr("u")) {
    run->underline = std::strcmp(u, "none") != 0;
    // The DrawingML kinds in the text's underline codes.
    static const struct {
      const char* name;
      int32_t style;
    } kUnderlines[] = {{"dash", 5},        {"dashHeavy", 13},      {"dashLong", 6},  {"dashLongHeavy", 17},
                       {"dbl", 3},         {"dotDash", 7},         {"dotDashHeavy", 14}, {"dotDotDash", 8},
                       {"dotDotDashHeavy", 15}, {"dotted", 4},     {"dottedHeavy", 12}, {"heavy", 11},
                       {"sng", 1},         {"wavy", 9},            {"wavyDbl", 10},  {"wavyHeavy", 16},
                       {"words", 2}};
    for (const auto& k : kUnderlines) {
      if (std::strcmp(u, k.name) == 0) run->underlineStyle = k.style;
    }
  }
  if (const char* s = rPr->attr("strike")) {
    run->strike = std::strcmp(s, "noStrike") != 0;
    run->doubleStrike = std::strcmp(s, "dblStrike") == 0;
  }
  if (const char* c = rPr->attr("cap")) run->caps = std::strcmp(c, "all") == 0 ? 1 : std::strcmp(c, "small") == 0 ? 2 : 0;
  if (rPr->attr("baseline") != nullptr) run->baseline = static_cast<int32_t>(rPr->attrInt("baseline", 0));
  if (rPr->attr("spc") != nullptr) run->spacing = clampInt(rPr->attrInt("spc", 0), -400000, 400000);
  uint32_t c;
  if (colour(rPr->child("solidFill"), &c)) {
    run->colour = c;
  } else if (gradientFirstColour(rPr->child("gradFill"), colour, &c)) {
    run->colour = c;
  }
  if (colour(rPr->child("highlight"), &c)) run->highlight = c;
  // The underline's own colour; following the text's drops one a level
  // below gave.
  if (const PptxXmlNode* uFill = rPr->child("uFill")) {
    if (colour(uFill->child("solidFill"), &c)) run->underlineColour = c;
  }
  if (rPr->child("uFillTx") != nullptr) run->underlineColour = kQbNoColour;
  // An empty typeface names nothing: the face of a level below stays.
  if (const PptxXmlNode* latin = rPr->child("latin")) {
    if (const char* face = latin->attr("typeface"); face != nullptr && face[0] != 0) run->latinFont = face;
  }
  if (const PptxXmlNode* ea = rPr->child("ea")) {
    if (const char* face = ea->attr("typeface"); face != nullptr && face[0] != 0) run->eastAsianFont = face;
  }
  if (const PptxXmlNode* sym = rPr->child("sym")) {
    if (const char* face = sym->attr("typeface"); face != nullptr && face[0] != 0) run->symbolFont = face;
  }
  if (rPr->child("hlinkClick") != nullptr) run->hyperlink = true;
}

// A spacing in whole percent (× 1000), or 0 with whole points (× 100) in
// points; -1 when the holder gives none.
int32_t spacingOf(const PptxXmlNode* holder, int32_t* points) {
  if (holder == nullptr) return -1;
  if (const PptxXmlNode* pct = holder->child("spcPct")) {
    return static_cast<int32_t>(pct->attrInt("val", 100000) / 1000 * 1000);
  }
  if (const PptxXmlNode* pts = holder->child("spcPts")) {
    *points = clampInt(pts->attrInt("val", 0), 0, 160000) / 100 * 100;
    return 0;
  }
  return -1;
}

bool givesLineSpacing(const PptxXmlNode* pPr) {
  int32_t points = 0;
  return pPr != nullptr && spacingOf(pPr->child("lnSpc"), &points) >= 0;
}

// Bullet state of a cascade.
struct BulletState {
  int32_t kind = 0;  // 0 none, 1 character, 2 auto number
  std::u16string ch;
  std::string scheme;
  int32_t startAt = 1;
  uint32_t colour = kQbNoColour;
  int32_t sizePct = 100000;
  int32_t sizePoints = -1;  // hundredths of a point given outright, -1 none
  std::string font;
};

// A level's or paragraph's line spacing (lnSpc), when it gives one. A
// spacing of 0 (in percent or in points) stays the single line: lines at no
// pitch at all would be drawn over each other.
void applyLineSpacing(const PptxXmlNode* pPr, SlideParagraph* para) {
  if (pPr == nullptr) return;
  int32_t pts = 0;
  const int32_t pct = spacingOf(pPr->child("lnSpc"), &pts);
  if (pct > 0) {
    para->lineSpacing = pct;
    para->lineSpacingPoints = 0;
  } else if (pct == 0) {
    para->lineSpacing = 0;
    para->lineSpacingPoints = pts;
  }
}

void applyParaProps(const PptxXmlNode* pPr,
                    const std::function<bool(const PptxXmlNode*, uint32_t*)>& colour,
                    SlideParagraph* para, BulletState* bullet, SlideTextRun* runDefaults) {
  if (pPr == nullptr) return;
  if (const char* algn = pPr->attr("algn")) {
    // Left, right and both justified forms by name; a distributed text, and
    // any alignment not known here (thaiDist among them), is centred.
    if (std::strcmp(algn, "l") == 0) para->align = 0;
    else if (std::strcmp(algn, "r") == 0) para->align = 1;
    else if (std::strcmp(algn, "just") == 0 || std::strcmp(algn, "justLow") == 0) para->align = 3;
    else para->align = 2;
  }
  if (pPr->attr("rtl") != nullptr) para->rightToLeft = pPr->attrBool("rtl", false);
  // The line-break switches are off as soon as any level of the chain
  // turns them off: a level above cannot turn them back on.
  if (pPr->attr("latinLnBrk") != nullptr && !pPr->attrBool("latinLnBrk", true)) para->latinLineBreak = false;
  if (pPr->attr("eaLnBrk") != nullptr && !pPr->attrBool("eaLnBrk", true)) para->eastAsianLineBreak = false;
  if (pPr->attr("hangingPunct") != nullptr && !pPr->attrBool("hangingPunct", true)) para->hangingPunctuation = false;
  // Margins and indents beyond the 56 inches a slide may be wide are none.
  auto paraLength = [pPr](const char* name) {
    const int64_t emu = pPr->attrInt(name, 0);
    return emu > 51206400 || emu < -51206400 ? 0 : PptxLoader::emuToTwips(emu);
  };
  if (pPr->attr("marL") != nullptr) para->leftMargin = paraLength("marL");
  if (pPr->attr("indent") != nullptr) para->indent = paraLength("indent");
  if (pPr->attr("defTabSz") != nullptr) {
    // A tab of no width would never advance: a given size below a twip
    // becomes 100 twips.
    const int32_t tab = clampInt(PptxLoader::emuToTwips(pPr->attrInt("defTabSz", 0)), 0, 1440 * 100);
    para->defaultTab = tab < 1 ? 100 : tab;
  }
  // A level's tab list replaces the one it refines.
  if (const PptxXmlNode* tabs = pPr->child("tabLst")) {
    para->tabStops.clear();
    for (const auto& tab : tabs->children) {
      if (tab->name != "tab" || para->tabStops.size() >= 64) continue;
      const char* algn = tab->attr("algn");
      const int32_t kind = algn == nullptr                    ? 0
                           : std::strcmp(algn, "ctr") == 0 ? 1
                           : std::strcmp(algn, "r") == 0   ? 2
                           : std::strcmp(algn, "dec") == 0 ? 3
                                                           : 0;
      para->tabStops.push_back({clampInt(PptxLoader::emuToTwips(tab->attrInt("pos", 0)), 0, 0xFFFF), kind});
    }
  }
  applyLineSpacing(pPr, para);
  int32_t pts = 0;
  // Space before and after: points, or a percentage of the line kept for
  // later.
  const char* const kSpaces[2] = {"spcBef", "spcAft"};
  int32_t* const twips[2] = {&para->spaceBefore, &para->spaceAfter};
  int32_t* const percents[2] = {&para->spaceBeforePercent, &para->spaceAfterPercent};
  for (int i = 0; i < 2; ++i) {
    pts = 0;
    const int32_t given = spacingOf(pPr->child(kSpaces[i]), &pts);
    if (given == 0) {
      *twips[i] = pts / 5;
      *percents[i] = -1;
    } else if (given > 0) {
      *twips[i] = 0;
      *percents[i] = clampInt(given, 0, 1000000);
    }
  }
  if (pPr->child("buNone") != nullptr) bullet->kind = 0;
  // A picture bullet shows as the round bullet character.
  if (pPr->child("buBlip") != nullptr) {
    bullet->kind = 1;
    bullet->ch = u"\u2022";
  }
  if (const PptxXmlNode* bu = pPr->child("buChar")) {
    bullet->kind = 1;
    const char* c = bu->attr("char");
    // A bullet is one character: the first of those written.
    bullet->ch = utf8ToUtf16(c != nullptr ? c : "\xE2\x80\xA2");
    if (bullet->ch.size() > 1) bullet->ch.resize(1);
  }
  if (const PptxXmlNode* bu = pPr->child("buAutoNum")) {
    bullet->kind = 2;
    const char* scheme = bu->attr("type");
    bullet->scheme = scheme != nullptr ? scheme : "arabicPeriod";
    bullet->startAt = clampInt(bu->attrInt("startAt", 1), 1, 32767);
  }
  uint32_t c;
  if (colour(pPr->child("buClr"), &c)) bullet->colour = c;
  // A bullet said to follow the text drops a colour a level below gave it.
  if (pPr->child("buClrTx") != nullptr) bullet->colour = kQbNoColour;
  // The bullet's size in percent of the text's, in whole points, or the
  // text's own (each replacing what the levels below said).
  if (const PptxXmlNode* sz = pPr->child("buSzPct")) {
    bullet->sizePct = clampInt(sz->attrInt("val", 100000), 25000, 400000);
    bullet->sizePoints = -1;
  }
  if (const PptxXmlNode* sz = pPr->child("buSzPts")) {
    bullet->sizePoints = clampInt(sz->attrInt("val", 0) / 100, 1, 4000) * 100;
  }
  if (pPr->child("buSzTx") != nullptr) {
    bullet->sizePct = 100000;
    bullet->sizePoints = -1;
  }
  if (const PptxXmlNode* f = pPr->child("buFont")) {
    if (const char* face = f->attr("typeface")) {
      bullet->font = face;
      BTrace("Bullet FaceName = %s", face);
    }
  }
  applyRunPropsImpl(pPr->child("defRPr"), colour, runDefaults);
}

// A theme font reference ("+mj-lt", "+mn-ea", ...) as the theme's face.
void resolveThemeFont(const DmlTheme* theme, std::string* face) {
  // Only the six placeholders, as written: "+MJ-LT" or "+mj-xx" is a face
  // name of its own.
  if (face->size() != 6 || (*face)[0] != '+' || (*face)[3] != '-') return;
  const std::string family = face->substr(1, 2), script = face->substr(4);
  if ((family != "mj" && family != "mn") || (script != "lt" && script != "ea" && script != "cs")) return;
  // Without a theme the reference names no face: the slot's last resort
  // applies instead of a face literally called "+mn-lt".
  if (theme == nullptr) {
    face->clear();
    return;
  }
  const DmlTheme::FontCollection& fonts = family == "mj" ? theme->major() : theme->minor();
  *face = script == "ea" ? fonts.eastAsian : script == "cs" ? fonts.complex : fonts.latin;
}

// The East Asian face of text that no style nor the theme names: Gulim.
// Written out in UTF-8: a conversion from its KS X 1001 bytes depends on
// the host's code pages and would leave two white squares without them.
const char kDefaultEastAsianFace[] = "\xEA\xB5\xB4\xEB\xA6\xBC";

void resolveThemeFonts(const DmlTheme* theme, SlideTextRun* run) {
  resolveThemeFont(theme, &run->latinFont);
  resolveThemeFont(theme, &run->eastAsianFont);
  // Text that no style nor the theme gives a face is set in Arial, and its
  // East Asian characters in Gulim.
  if (run->latinFont.empty()) run->latinFont = "Arial";
  if (run->eastAsianFont.empty()) run->eastAsianFont = kDefaultEastAsianFace;
}

// The format code of a DrawingML numbering scheme (by its name's family).
int32_t schemeFormat(const std::string& scheme) {
  auto starts = [&](const char* prefix) { return scheme.compare(0, std::strlen(prefix), prefix) == 0; };
  if (starts("alphaLc")) return 6;
  if (starts("alphaUc")) return 4;
  if (starts("arabicParen")) return 2;
  if (starts("circleNum")) return 8;
  if (starts("ea1Chs") || starts("ea1Cht")) return 9;
  if (starts("ea1JpnChsDbPeriod")) return 11;
  if (starts("ea1JpnKor")) return 10;
  if (starts("romanLc")) return 7;
  if (starts("romanUc")) return 3;
  return 1;
}

// The text of an automatic number in a scheme.
std::u16string numberText(const std::string& scheme, int32_t n) {
  std::string body;
  auto roman = [](int32_t v, bool upper) {
    static const int32_t values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const upperNames[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
    static const char* const lowerNames[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    std::string out;
    for (int i = 0; i < 13 && v > 0; ++i) {
      while (v >= values[i]) {
        out += upper ? upperNames[i] : lowerNames[i];
        v -= values[i];
      }
    }
    return out;
  };
  auto alpha = [](int32_t v, bool upper) {
    std::string out;
    const int32_t repeat = (v - 1) / 26 + 1;
    const char ch = static_cast<char>((upper ? 'A' : 'a') + (v - 1) % 26);
    for (int32_t i = 0; i < repeat && i < 100; ++i) out += ch;
    return out;
  };
  // Circled numbers: one character up to ten, plain digits beyond; nothing
  // follows them. A number of 32768 and more counts from 32767 on.
  const int32_t m = n >= 32768 ? n - 32767 : n;
  if (scheme.compare(0, 9, "circleNum") == 0) {
    if (m >= 1 && m <= 10) return std::u16string(1, static_cast<char16_t>(0x245F + m));
    return utf8ToUtf16(std::to_string(m));
  }
  // East Asian numbers: each digit its CJK numeral, then a full stop.
  if (scheme.compare(0, 6, "ea1Chs") == 0 || scheme.compare(0, 6, "ea1Cht") == 0 ||
      scheme.compare(0, 6, "ea1Jpn") == 0) {
    static const char16_t kDigits[10] = {0x25CB, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                         0x4E94, 0xF9D1, 0x4E03, 0x516B, 0x4E5D};
    std::u16string out;
    for (char d : std::to_string(std::max(m, 0))) out.push_back(kDigits[d - '0']);
    out.push_back(u'.');
    return out;
  }
  const bool upper = scheme.find("Uc") != std::string::npos;
  if (scheme.compare(0, 5, "roman") == 0) {
    body = roman(n, upper);
  } else if (scheme.compare(0, 5, "alpha") == 0) {
    body = alpha(n, upper);
  } else {
    body = std::to_string(n);
  }
  std::string text;
  if (scheme.find("ParenBoth") != std::string::npos) {
    text = "(" + body + ")";
  } else if (scheme.find("ParenR") != std::string::npos) {
    text = body + ")";
  } else if (scheme.find("Period") != std::string::npos) {
    text = body + ".";
  } else if (scheme.find("Minus") != std::string::npos) {
    text = "- " + body + " -";
  } else {
    text = body;
  }
  return utf8ToUtf16(text);
}

}  // namespace

std::u16string SlideAutoNumberText(const std::string& scheme, int32_t n) { return numberText(scheme, n); }

namespace {

// The automatic numbers of one text body. The count runs on while the
// scheme stays the same, whatever the level; paragraphs without a number
// leave it alone. A change of scheme keeps the count of the level left
// (levels 0 to 4) and takes up a shallower level's kept count, so an outer
// list resumes after a differently numbered inner one.
struct AutoNumbering {
  std::string scheme;
  int32_t level = 0;
  int32_t start = 1;
  int32_t counter = 0;
  int32_t kept[5] = {};

  int32_t next(const std::string& s, int32_t l, bool levelGiven, int32_t startAt) {
    if (s != scheme) {
      if (l >= 1 && l <= 4) {
        if (level >= 0 && level <= 4) kept[level] = counter;
        counter = l < level ? kept[l] : 0;
      } else if (l > 4 || levelGiven) {
        counter = 0;
      } else {
        counter = kept[0];
      }
    }
    scheme = s;
    level = l;
    int32_t n;
    if (startAt != 1 && startAt != start) {
      start = startAt;
      n = 0;
      counter = 1;
    } else {
      n = counter++;
    }
    return n + startAt;
  }
};

// Turns and mirrors a group's members about the group's centre: each
// member's centre moves, its own rotation and flips change with the group.
void turnMember(QbShape* m, double cx, double cy, double cosA, double sinA, int32_t rotation,
                bool flipH, bool flipV) {
  if (m->kind == QbShape::kGroup) {
    for (auto& child : static_cast<QbGroup*>(m)->members) {
      turnMember(child.get(), cx, cy, cosA, sinA, rotation, flipH, flipV);
    }
    return;
  }
  const double w = static_cast<double>(m->rect.right) - m->rect.left;
  const double h = static_cast<double>(m->rect.bottom) - m->rect.top;
  double x = (static_cast<double>(m->rect.left) + m->rect.right) / 2 - cx;
  double y = (static_cast<double>(m->rect.top) + m->rect.bottom) / 2 - cy;
  if (flipH) x = -x;
  if (flipV) y = -y;
  const double rx = x * cosA - y * sinA + cx;
  const double ry = x * sinA + y * cosA + cy;
  auto clamp = [](double v) {
    return static_cast<int32_t>(std::llround(v > 2147483000.0 ? 2147483000.0 : v < -2147483000.0 ? -2147483000.0 : v));
  };
  m->rect = KrRect(clamp(rx - w / 2), clamp(ry - h / 2), clamp(rx + w / 2), clamp(ry + h / 2));
  if (flipH) {
    m->flipH = !m->flipH;
    m->rotation = (360 - m->rotation) % 360;
  }
  if (flipV) {
    m->flipV = !m->flipV;
    m->rotation = (360 - m->rotation) % 360;
  }
  m->rotation = (m->rotation + rotation) % 360;
}

}  // namespace

void PptxLoader::turnMembers(QbGroup* group, const KrRect& rect, int32_t rotation, bool flipH,
                             bool flipV) {
  if (group == nullptr || (rotation == 0 && !flipH && !flipV)) return;
  const double kPi = 3.14159265358979323846;
  const double a = rotation * kPi / 180.0;
  const double cx = (static_cast<double>(rect.left) + rect.right) / 2;
  const double cy = (static_cast<double>(rect.top) + rect.bottom) / 2;
  for (auto& m : group->members) turnMember(m.get(), cx, cy, std::cos(a), std::sin(a), rotation, flipH, flipV);
}

namespace {

// Whether every prefix a Choice requires names a namespace whose shapes the
// reader draws: the 2010 drawing extensions only add to shapes it reads.
// Around a slide's transition and timing the 2010 presentation extensions
// (p14: the newer transitions, their durations) are understood as well.
bool choiceUnderstood(const char* requires, bool slideShow = false) {
  if (requires == nullptr || *requires == 0) return false;
  std::string token;
  for (const char* p = requires;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!token.empty() && token != "a14" && !(slideShow && token == "p14")) return false;
      token.clear();
      if (*p == 0) return true;
    } else {
      token += *p;
    }
  }
}

}  // namespace

void PptxLoader::convertTree(const PptxXmlNode* spTree, Context& cx, SlidePageRecord* page) {
  if (spTree == nullptr) return;
  convertChildren(spTree, cx, &page->shapes, 0);
}

void PptxLoader::convertChildren(const PptxXmlNode* tree, Context& cx,
                                 std::vector<std::unique_ptr<QbShape>>* out, int32_t depth) {
  for (const auto& c : tree->children) {
    const PptxXmlNode* node = c.get();
    if (depth == 0 && cx.numbered != Context::kAllShapes && node->name != "AlternateContent" &&
        showsSlideNumber(node) != (cx.numbered == Context::kOnlyNumbered)) {
      continue;
    }
    // Markup compatibility: the first Choice whose required namespaces the
    // reader understands, else the Fallback (never two branches).
    if (node->name == "AlternateContent") {
      const PptxXmlNode* pick = nullptr;
      for (const auto& branch : node->children) {
        if (branch->name == "Choice" && choiceUnderstood(branch->attr("Requires"))) {
          pick = branch.get();
          break;
        }
      }
      if (pick == nullptr) pick = node->child("Fallback");
      if (pick != nullptr) convertChildren(pick, cx, out, depth);
      continue;
    }
    if (node->name == "grpSp") {
      Context inner = cx;
      // A group saying grpFill passes its own group's fill on.
      inner.groupFill = nullptr;
      if (const PptxXmlNode* grpSpPr = node->child("grpSpPr")) {
        for (const auto& f : grpSpPr->children) {
          const std::string& k = f->name;
          if (k == "grpFill") inner.groupFill = cx.groupFill;
          if (k == "noFill" || k == "solidFill" || k == "gradFill" || k == "blipFill" ||
              k == "pattFill") {
            inner.groupFill = f.get();
          }
        }
      }
      const PptxXmlNode* xfrm = node->path("grpSpPr/xfrm");
      if (xfrm != nullptr && depth < kMaxGroupDepth) {
        const PptxXmlNode* off = xfrm->child("off");
        const PptxXmlNode* ext = xfrm->child("ext");
        const PptxXmlNode* chOff = xfrm->child("chOff");
        const PptxXmlNode* chExt = xfrm->child("chExt");
        if (off != nullptr && ext != nullptr && chOff != nullptr && chExt != nullptr) {
          const double cxE = static_cast<double>(chExt->attrInt("cx", 0));
          const double cyE = static_cast<double>(chExt->attrInt("cy", 0));
          const double sx = cxE > 0 ? static_cast<double>(ext->attrInt("cx", 0)) / cxE : 1.0;
          const double sy = cyE > 0 ? static_cast<double>(ext->attrInt("cy", 0)) / cyE : 1.0;
          const double ox = static_cast<double>(off->attrInt("x", 0));
          const double oy = static_cast<double>(off->attrInt("y", 0));
          const double chx = static_cast<double>(chOff->attrInt("x", 0));
          const double chy = static_cast<double>(chOff->attrInt("y", 0));
          // child → group space → page: page = cx.off + cx.scale × (ox + (x - chx) × sx)
          inner.offX = cx.offX + cx.scaleX * (ox - chx * sx);
          inner.offY = cx.offY + cx.scaleY * (oy - chy * sy);
          inner.scaleX = cx.scaleX * sx;
          inner.scaleY = cx.scaleY * sy;
        }
      }
      auto group = std::make_unique<QbGroup>();
      // Members of groups past the depth cap join the deepest group kept.
      if (depth >= kMaxGroupDepth) {
        convertChildren(node, inner, out, depth);
        continue;
      }
      convertChildren(node, inner, &group->members, depth + 1);
      // Its id: animations name a group by it.
      if (const PptxXmlNode* cNv = node->path("nvGrpSpPr/cNvPr")) {
        group->id = clampInt(cNv->attrInt("id", 0), 0, 0x7FFFFFFF);
      }
      if (xfrm != nullptr && xfrm->child("off") != nullptr && xfrm->child("ext") != nullptr) {
        const PptxXmlNode* off = xfrm->child("off");
        const PptxXmlNode* ext = xfrm->child("ext");
        group->rect = cx.place(off->attrInt("x", 0), off->attrInt("y", 0), ext->attrInt("cx", 0),
                               ext->attrInt("cy", 0));
        group->rotation = static_cast<int32_t>(((xfrm->attrInt("rot", 0) / 60000) % 360 + 360) % 360);
        group->flipH = xfrm->attrBool("flipH", false);
        group->flipV = xfrm->attrBool("flipV", false);
        turnMembers(group.get(), group->rect, group->rotation, group->flipH, group->flipV);
      }
      if (!group->members.empty()) out->push_back(std::move(group));
      continue;
    }
    if (node->name == "graphicFrame" && depth < kMaxGroupDepth) {
      std::unique_ptr<QbGroup> drawn = convertDiagram(node, cx, depth);
      if (drawn != nullptr) {
        if (!drawn->members.empty()) out->push_back(std::move(drawn));
        continue;
      }
    }
    if (node->name == "sp" || node->name == "pic" || node->name == "cxnSp" ||
        node->name == "graphicFrame") {
      std::unique_ptr<QbShape> shape = convertShape(node, cx);
      if (shape == nullptr) continue;
      std::unique_ptr<QbShape> text = turnedTextBox(node, cx, shape.get());
      out->push_back(std::move(shape));
      if (text != nullptr) out->push_back(std::move(text));
    }
  }
}

std::unique_ptr<QbShape> PptxLoader::turnedTextBox(const PptxXmlNode* sp, const Context& cx, QbShape* shape) {
  const PptxXmlNode* txXfrm = sp->child("txXfrm");
  const PptxXmlNode* off = txXfrm != nullptr ? txXfrm->child("off") : nullptr;
  const PptxXmlNode* ext = txXfrm != nullptr ? txXfrm->child("ext") : nullptr;
  if (off == nullptr || ext == nullptr || shape->kind != QbShape::kShape || shape->paragraphs.empty()) return nullptr;
  const int32_t own = static_cast<int32_t>((txXfrm->attrInt("rot", 0) / 60000) % 360);
  if (shape->rotation == 0 && own == 0) return nullptr;  // upright: the shape's insets reach the box
  const int64_t w = ext->attrInt("cx", 0), h = ext->attrInt("cy", 0);
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFFLL * 64 || h > 0x7FFFFFFFLL * 64) return nullptr;
  auto text = std::make_unique<QbShape>();
  text->id = shape->id;
  text->name = shape->name;
  text->hidden = shape->hidden;
  text->rect = cx.place(off->attrInt("x", 0), off->attrInt("y", 0), w, h);
  text->rotation = ((shape->rotation + own) % 360 + 360) % 360;
  text->paragraphs = std::move(shape->paragraphs);
  shape->paragraphs.clear();
  std::copy(std::begin(shape->insets), std::end(shape->insets), std::begin(text->insets));
  text->anchor = shape->anchor;
  text->wrap = shape->wrap;
  text->vertical = shape->vertical;
  text->fontScale = shape->fontScale;
  return text;
}

namespace {

// Whether a saved drawing's shape tree holds any shape at all.
bool hasDrawnShape(const PptxXmlNode* tree) {
  for (const auto& c : tree->children) {
    if (c->name == "sp" || c->name == "grpSp" || c->name == "pic" || c->name == "cxnSp" ||
        c->name == "graphicFrame") {
      return true;
    }
  }
  return false;
}

// A laid-out diagram shape tree as the slide reader's tree.
std::unique_ptr<PptxXmlNode> treeOf(const DocxDrawingNode& n, int32_t depth) {
  auto out = std::make_unique<PptxXmlNode>();
  const std::string& q = n.node.name;
  const size_t colon = q.find(':');
  out->prefix = colon == std::string::npos ? std::string() : q.substr(0, colon);
  out->name = colon == std::string::npos ? q : q.substr(colon + 1);
  out->attributes = n.node.attributes;
  out->text = n.text;
  if (depth < PptxXmlNode::kMaxDepth) {
    for (const auto& c : n.children) {
      if (c != nullptr) out->children.push_back(treeOf(*c, depth + 1));
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<PptxXmlNode> PptxLoader::layOutDiagram(const PptxXmlNode* relIds, const std::string& dataPart,
                                                      const PptxXmlNode* frameExt, const Context& cx) {
  const char* lo = relIds->attrQualified("r:lo");
  const char* qs = relIds->attrQualified("r:qs");
  const char* cs = relIds->attrQualified("r:cs");
  if (lo == nullptr || qs == nullptr || cs == nullptr || frameExt == nullptr || m_pPackage == nullptr) return nullptr;
  const std::string parts[3] = {targetOf(cx.part, lo), targetOf(cx.part, qs), targetOf(cx.part, cs)};
  for (const std::string& p : parts) {
    if (p.empty()) return nullptr;
  }
  const int64_t w = frameExt->attrInt("cx", 0), h = frameExt->attrInt("cy", 0);
  if (w <= 0 || h <= 0 || w > 51206400 || h > 51206400) return nullptr;
  try {
    DgmDiagram diagram(w, h);
    // The four parts in order: data, layout, quick style, colours.
    if (!m_pPackage->readPart(dataPart.c_str(), XmlHandlerBinding{diagram.data(), 0, 0}, false) ||
        !m_pPackage->readPart(parts[0].c_str(), XmlHandlerBinding{diagram.layout(), 0, 0}, false) ||
        !m_pPackage->readPart(parts[1].c_str(), XmlHandlerBinding{diagram.styles(), 0, 0}, false) ||
        !m_pPackage->readPart(parts[2].c_str(), XmlHandlerBinding{diagram.colours(), 0, 0}, false)) {
      return nullptr;
    }
    std::unique_ptr<DmlTextMeasure> measure = DmlMakeFontMeasure(cx.theme);
    if (!diagram.build(cx.theme, measure.get()) || diagram.shapeCount() == 0 || diagram.shapes() == nullptr) {
      return nullptr;
    }
    return treeOf(*diagram.shapes(), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<QbGroup> PptxLoader::convertDiagram(const PptxXmlNode* frame, Context& cx, int32_t depth) {
  // A diagram shows through the drawing its producer saved with it: the data
  // part names the drawing, whose shapes sit relative to the frame. Without
  // one, the diagram is laid out from its data, layout, style and colour
  // parts.
  const PptxXmlNode* data = frame->path("graphic/graphicData");
  const char* uri = data != nullptr ? data->attr("uri") : nullptr;
  if (uri == nullptr || std::strstr(uri, "/diagram") == nullptr) return nullptr;
  const PptxXmlNode* ids = data->child("relIds");
  const char* dm = ids != nullptr ? ids->attrQualified("r:dm") : nullptr;
  const PptxXmlNode* xfrm = frame->child("xfrm");
  const PptxXmlNode* off = xfrm != nullptr ? xfrm->child("off") : nullptr;
  if (dm == nullptr || off == nullptr) return nullptr;
  const std::string dataPart = targetOf(cx.part, dm);
  std::unique_ptr<PptxXmlNode> model = dataPart.empty() ? nullptr : PptxXmlNode::parsePart(m_pPackage, dataPart.c_str());
  const PptxXmlNode* ext = findBelow(model.get(), "dataModelExt");
  const char* drawingRel = ext != nullptr ? ext->attr("relId") : nullptr;
  const std::string drawingPart = drawingRel != nullptr ? targetOf(cx.part, drawingRel) : std::string();
  std::unique_ptr<PptxXmlNode> drawing =
      drawingPart.empty() ? nullptr : PptxXmlNode::parsePart(m_pPackage, drawingPart.c_str());
  const PptxXmlNode* tree = drawing != nullptr ? drawing->child("spTree") : nullptr;
  // A saved drawing without a single shape (its producer left only the
  // empty tree) shows nothing of the diagram: lay it out as if none were
  // saved.
  if (tree != nullptr && !hasDrawnShape(tree)) tree = nullptr;
  std::unique_ptr<PptxXmlNode> laidOut;
  if (tree == nullptr && model != nullptr) {
    laidOut = layOutDiagram(ids, dataPart, xfrm->child("ext"), cx);
    tree = laidOut.get();
  }
  if (tree == nullptr) return nullptr;
  Context inner = cx;
  inner.part = laidOut != nullptr ? cx.part : drawingPart;
  inner.offX = cx.offX + cx.scaleX * static_cast<double>(off->attrInt("x", 0));
  inner.offY = cx.offY + cx.scaleY * static_cast<double>(off->attrInt("y", 0));
  auto group = std::make_unique<QbGroup>();
  convertChildren(tree, inner, &group->members, depth + 1);
  return group;
}

bool PptxLoader::readPattern(const PptxXmlNode* patt, const Context& cx, QbFill* out, uint32_t styleColour) {
  if (patt == nullptr) return false;
  const int32_t number = KrHatchPatternFromPreset(patt->attr("prst"));
  uint32_t fore = 0x000000, back = 0xFFFFFF;
  cx.colour(patt->child("fgClr"), &fore, nullptr, styleColour);
  cx.colour(patt->child("bgClr"), &back, nullptr, styleColour);
  if (number < 0) {
    // A pattern fill that names no pattern has no dots to draw: it shows its
    // background (an empty pattFill is white, not black); an unknown
    // pattern shows its fore colour.
    out->kind = 1;
    out->colour = patt->attr("prst") == nullptr ? back : fore;
    return true;
  }
  out->kind = 2;
  out->pattern = number;
  out->colour = fore;
  out->colour2 = back;
  return true;
}

namespace {
const PptxXmlNode* styleEntry(const PptxXmlNode* list, const PptxXmlNode* backgroundList, int64_t idx);

// A background picture's crop (its blipFill's srcRect), as picture shapes
// read theirs.
void readPictureCrop(const PptxXmlNode* blipFill, QbFill* out) {
  const PptxXmlNode* src = blipFill != nullptr ? blipFill->child("srcRect") : nullptr;
  if (src == nullptr) return;
  static const char* const kSides[4] = {"l", "t", "r", "b"};
  for (int i = 0; i < 4; ++i) out->crop[i] = clampInt(src->attrInt(kSides[i], 0), -1000000, 99000);
}
}  // namespace

void PptxLoader::readBackground(const PptxXmlNode* cSld, Context& cx, QbFill* out) {
  const PptxXmlNode* bg = cSld != nullptr ? cSld->child("bg") : nullptr;
  if (bg == nullptr) return;
  uint32_t c;
  if (const PptxXmlNode* pr = bg->child("bgPr")) {
    if (const PptxXmlNode* solid = pr->child("solidFill")) {
      // The colour's own opacity too: a see-through background shows the
      // page's white through it.
      int32_t alpha = 255;
      if (cx.colour(solid, &c, &alpha)) {
        out->kind = 1;
        out->colour = c;
        out->alpha = alpha;
      }
    } else if (const PptxXmlNode* grad = pr->child("gradFill")) {
      cx.gradient(grad, out);
    } else if (const PptxXmlNode* picture = pr->child("blipFill")) {
      if (readPictureFill(picture, cx, out)) readPictureCrop(picture, out);
    } else {
      readPattern(pr->child("pattFill"), cx, out);
    }
    return;
  }
  if (const PptxXmlNode* ref = bg->child("bgRef")) {
    // The theme's fill style (1 to 999) or background fill style (from
    // 1001) of that number, drawn in the reference's colour; a picture
    // style's image is the theme part's.
    // A number past its list, or a theme without the list, gives no
    // background of the page's own.
    uint32_t refColour = 0xFFFFFF;
    cx.colour(ref, &refColour);
    const int64_t idx = ref->attrInt("idx", 0);
    const PptxXmlNode* style = styleEntry(cx.fillStyles, cx.backgroundFillStyles, idx);
    if (style == nullptr) return;
    QbFill fill;
    if (style->name == "blipFill") {
      Context theme = cx;
      theme.part = cx.themePart;
      if (!readPictureFill(style, theme, &fill)) return;
      readPictureCrop(style, &fill);
    } else if (style->name == "solidFill" || style->name == "gradFill" || style->name == "pattFill") {
      if (!applyFill(style, cx, refColour, &fill)) return;
      if (fill.kind == 3 && fill.stops.size() < 2) {
        // A gradient style of one stop runs in the reference's colour.
        const int32_t alpha = fill.stops.empty() ? 255 : fill.stops.front().alpha;
        fill.stops = {QbFill::Stop{0, refColour, alpha}, QbFill::Stop{100, refColour, alpha}};
        fill.colour = fill.colour2 = refColour;
      }
    } else {
      return;
    }
    if (fill.kind != 0) *out = fill;
  }
}

namespace {

// The origin of a shadow aligned by an alignment name, in halves of the
// shape (16.16): x and y.
void shadowOrigin(const char* algn, int32_t* x, int32_t* y) {
  static const struct {
    const char* name;
    int32_t x, y;
  } kOrigins[] = {{"b", 0, 1}, {"bl", -1, 1}, {"br", 1, 1}, {"l", -1, 0}, {"r", 1, 0},
                  {"t", 0, -1}, {"tl", -1, -1}, {"tr", 1, -1}};
  *x = *y = 0;
  for (const auto& o : kOrigins) {
    if (algn != nullptr && std::strcmp(algn, o.name) == 0) {
      *x = o.x * 32768;
      *y = o.y * 32768;
    }
  }
}

// The alignment code of an effect's algn (bottom 0 ... top right 8).
int32_t alignmentCode(const char* algn) {
  static const char* const kNames[9] = {"b", "bl", "br", "ctr", "l", "r", "t", "tl", "tr"};
  for (int32_t i = 0; i < 9; ++i) {
    if (algn != nullptr && std::strcmp(algn, kNames[i]) == 0) return i;
  }
  return 3;
}

int32_t fine(int64_t emu) {
  const int64_t bounded = emu < 0 ? 0 : emu > 51206400 ? 51206400 : emu;
  return KrEmuToFineTwips(static_cast<int32_t>(bounded));
}

int32_t angle(const PptxXmlNode* e, const char* name) {
  return static_cast<int32_t>(((e->attrInt(name, 0) % 21600000) + 21600000) % 21600000);
}

int32_t scale(const PptxXmlNode* e, const char* name, int32_t fallback) {
  return clampInt(e->attrInt(name, fallback), -10000000, 10000000);
}

}  // namespace

const PptxXmlNode* PptxLoader::effectListOf(const PptxXmlNode* holder) {
  if (holder == nullptr) return nullptr;
  const PptxXmlNode* list = holder->child("effectLst");
  if (list != nullptr && !list->children.empty()) return list;
  const PptxXmlNode* graph = holder->child("effectDag");
  return graph != nullptr && !graph->children.empty() ? graph : list;
}

void PptxLoader::readEffects(const PptxXmlNode* list, const Context& cx, bool picture, QbShape* shape,
                             bool themeStyle, uint32_t styleColour) {
  if (list == nullptr) return;
  QbEffects& fx = shape->effects;
  for (const auto& node : list->children) {
    const PptxXmlNode* e = node.get();
    // A theme's effect style gives only its outer shadow.
    if (themeStyle && e->name != "outerShdw") continue;
    uint32_t c = 0;
    int32_t alpha = -1;
    const bool coloured = cx.colour(e, &c, &alpha, styleColour);
    const uint8_t alphaByte = static_cast<uint8_t>(alpha >= 0 ? alpha : 255);
    if (e->name == "outerShdw" || e->name == "prstShdw") {
      // The shadow as the drawing records give one.
      const bool outer = e->name == "outerShdw";
      const double dir = static_cast<double>(angle(e, "dir")) / 60000.0 * 3.14159265358979323846 / 180.0;
      const double dist = static_cast<double>(std::max<int64_t>(0, std::min<int64_t>(e->attrInt("dist", 0), 51206400)));
      QbShadow q;
      q.type = outer ? 6 : 0;
      q.offsetX = static_cast<int32_t>(dist * std::cos(dir));
      q.offsetY = static_cast<int32_t>(dist * std::sin(dir));
      if (coloured) q.colour = c;
      if (outer) {
        q.opacity = alpha >= 0 ? alpha * 65536 / 255 : picture ? 65536 : 39321;
        const int64_t sx = e->attrInt("sx", 0), sy = e->attrInt("sy", 0);
        q.scaleXToX = sx == 0 ? 0x10000 : static_cast<int32_t>(std::max<int64_t>(-0x7FFF0000LL, std::min<int64_t>(sx * 65536 / 100000, 0x7FFF0000LL)));
        q.scaleYToY = sy == 0 ? 0x10000 : static_cast<int32_t>(std::max<int64_t>(-0x7FFF0000LL, std::min<int64_t>(sy * 65536 / 100000, 0x7FFF0000LL)));
        auto skew = [](int64_t v) {
          const double t = std::tan(static_cast<double>(v) / 60000.0 * 3.14159265358979323846 / 180.0) * 65536.0;
          return v == 0 || !(t > -2.0e9 && t < 2.0e9) ? 0 : static_cast<int32_t>(t);
        };
        q.scaleYToX = skew(e->attrInt("kx", 0));
        q.scaleXToY = skew(e->attrInt("ky", 0));
        shadowOrigin(e->attr("algn"), &q.originX, &q.originY);
        KrOuterShadowEffect& o = fx.outer;
        o.kind = kEffectOuterShadow;
        o.rotateWithShape = e->attrBool("rotWithShape", true) ? 1 : 0;
        o.alignment = alignmentCode(e->attr("algn"));
        o.blurRadius = fine(e->attrInt("blurRad", 0));
        o.direction = angle(e, "dir");
        o.distance = fine(e->attrInt("dist", 0));
        o.skewX = scale(e, "kx", 0);
        o.skewY = scale(e, "ky", 0);
        o.scaleX = scale(e, "sx", 100000);
        o.scaleY = scale(e, "sy", 100000);
        o.color = coloured ? c : 0;
        o.alpha = alphaByte;
        fx.hasOuter = true;
      }
      if (!themeStyle) shape->shadow = q;
    } else if (e->name == "innerShdw") {
      KrInnerShadowEffect& i = fx.inner;
      i.kind = kEffectInnerShadow;
      i.blurRadius = fine(e->attrInt("blurRad", 0));
      i.direction = angle(e, "dir");
      i.distance = fine(e->attrInt("dist", 0));
      i.color = coloured ? c : 0;
      i.alpha = alphaByte;
      fx.hasInner = true;
    } else if (e->name == "glow") {
      fx.glow.kind = kEffectGlow;
      fx.glow.radius = fine(e->attrInt("rad", 0));
      fx.glow.color = coloured ? c : 0;
      fx.glow.alpha = alphaByte;
      fx.hasGlow = true;
    } else if (e->name == "reflection") {
      KrReflectionEffect& r = fx.reflection;
      r = KrReflectionEffect{};
      r.kind = kEffectReflection;
      r.alignment = alignmentCode(e->attr("algn") != nullptr ? e->attr("algn") : "b");
      r.blurRadius = fine(e->attrInt("blurRad", 0));
      r.direction = angle(e, "dir");
      r.distance = fine(e->attrInt("dist", 0));
      r.startAlpha = scale(e, "stA", 100000);
      r.endAlpha = scale(e, "endA", 0);
      r.startPosition = scale(e, "stPos", 0);
      r.endPosition = scale(e, "endPos", 100000);
      r.fadeDirection = static_cast<int32_t>(e->attrInt("fadeDir", 5400000));
      r.skewX = scale(e, "kx", 0);
      r.skewY = scale(e, "ky", 0);
      r.scaleX = scale(e, "sx", 100000);
      r.scaleY = scale(e, "sy", 100000);
      fx.hasReflection = true;
    } else if (e->name == "softEdge") {
      fx.softEdge.kind = kEffectSoftEdge;
      fx.softEdge.radius = fine(e->attrInt("rad", 0));
      fx.hasSoftEdge = true;
    }
  }
}

namespace {

// Builds a custom outline of constant vertices and segments from the paths
// of a custom geometry.
class OutlineBuilder {
 public:
  static constexpr size_t kMaxVertices = 65536;

  OutlineBuilder(double scaleX, double scaleY) : m_sx(scaleX), m_sy(scaleY) {}

  // A coordinate of a path: a number or a guide's name (the shape's own
  // guides, evaluated in the shape's space, and the built-in names).
  bool value(const char* text, bool horizontal, double* out) const {
    if (text == nullptr) return false;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end != text && *end == 0) {
      *out = v;
      return true;
    }
    if (m_guides == nullptr) return false;
    auto found = m_guides->find(text);
    if (found == m_guides->end()) return false;
    // A guide's value is a number of the path's space like any other.
    (void)horizontal;
    *out = found->second;
    return true;
  }
  void setGuides(const std::map<std::string, double>* guides) { m_guides = guides; }
  bool point(const PptxXmlNode* pt, double* x, double* y) const {
    return pt != nullptr && value(pt->attr("x"), true, x) && value(pt->attr("y"), false, y);
  }
  void vertex(double x, double y) {
    m_x = x;
    m_y = y;
    GeometryVertex v{};
    v.x.kind = 0;
    v.x.value = static_cast<uint32_t>(static_cast<int32_t>(std::llround(std::max(-1.0e9, std::min(1.0e9, x * m_sx)))));
    v.y.kind = 0;
    v.y.value = static_cast<uint32_t>(static_cast<int32_t>(std::llround(std::max(-1.0e9, std::min(1.0e9, y * m_sy)))));
    vertices.push_back(v);
  }
  void segment(uint16_t command, uint16_t count) {
    if (!segments.empty() && segments.back().command == command && command != kSegMoveTo &&
        command != kSegClose && command != kSegEnd && segments.back().count < 0xFFFF) {
      ++segments.back().count;
      return;
    }
    segments.push_back(GeometrySegment{command, count, 0});
  }
  // An elliptic arc from the current point as cubic curves of at most a
  // quarter turn each.
  void arc(double rx, double ry, double startDeg, double swingDeg) {
    const double kPi = 3.14159265358979323846;
    const double a0 = startDeg * kPi / 180.0;
    const double cx = m_x - rx * std::cos(a0), cy = m_y - ry * std::sin(a0);
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(swingDeg) / 90.0)));
    const double step = swingDeg * kPi / 180.0 / pieces;
    double a = a0;
    for (int i = 0; i < pieces && i < 8; ++i) {
      const double b = a + step;
      const double k = 4.0 / 3.0 * std::tan(step / 4.0);
      const double x0 = cx + rx * std::cos(a), y0 = cy + ry * std::sin(a);
      const double x3 = cx + rx * std::cos(b), y3 = cy + ry * std::sin(b);
      vertex(x0 - k * rx * std::sin(a), y0 + k * ry * std::cos(a));
      vertex(x3 + k * rx * std::sin(b), y3 - k * ry * std::cos(b));
      vertex(x3, y3);
      segment(kSegCurveTo, 1);
      a = b;
    }
  }

  std::vector<GeometryVertex> vertices;
  std::vector<GeometrySegment> segments;

 private:
  double m_sx, m_sy;
  double m_x = 0, m_y = 0;
  const std::map<std::string, double>* m_guides = nullptr;
};

// The guides of a custom geometry over a w × h space: the built-in names,
// then the adjust values and guides in order; a formula naming anything
// unknown makes its guide unknown.
std::map<std::string, double> evaluateGuides(const PptxXmlNode* cust, double w, double h) {
  std::map<std::string, double> g;
  const double ss = std::min(w, h), ls = std::max(w, h);
  g["l"] = 0;
  g["t"] = 0;
  g["r"] = w;
  g["b"] = h;
  g["w"] = w;
  g["h"] = h;
  g["hc"] = w / 2;
  g["vc"] = h / 2;
  g["ss"] = ss;
  g["ls"] = ls;
  for (int d : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32}) {
    g["wd" + std::to_string(d)] = w / d;
    g["hd" + std::to_string(d)] = h / d;
    g["ssd" + std::to_string(d)] = ss / d;
  }
  g["cd2"] = 10800000;
  g["cd4"] = 5400000;
  g["cd8"] = 2700000;
  g["3cd4"] = 16200000;
  g["3cd8"] = 8100000;
  g["5cd8"] = 13500000;
  g["7cd8"] = 18900000;
  const double kPi = 3.14159265358979323846;
  auto rad = [kPi](double a) { return a / 60000.0 * kPi / 180.0; };
  for (const char* listName : {"avLst", "gdLst"}) {
    const PptxXmlNode* list = cust->child(listName);
    if (list == nullptr) continue;
    for (const auto& gd : list->children) {
      const char* name = gd->attr("name");
      const char* fmla = gd->attr("fmla");
      if (name == nullptr || fmla == nullptr || g.size() > 4096) continue;
      std::vector<std::string> words;
      for (const char* p = fmla; *p != 0;) {
        while (*p == ' ') ++p;
        const char* q = p;
        while (*q != 0 && *q != ' ') ++q;
        if (q > p) words.emplace_back(p, q);
        p = q;
      }
      if (words.empty()) continue;
      std::vector<double> a;
      bool known = true;
      for (size_t i = 1; i < words.size(); ++i) {
        char* end = nullptr;
        const double v = std::strtod(words[i].c_str(), &end);
        if (end != words[i].c_str() && *end == 0) {
          a.push_back(v);
          continue;
        }
        auto found = g.find(words[i]);
        if (found == g.end()) {
          known = false;
          break;
        }
        a.push_back(found->second);
      }
      const std::string& op = words[0];
      const size_t need = op == "val" || op == "abs" || op == "sqrt" ? 1
                          : op == "at2" || op == "cos" || op == "sin" || op == "tan" || op == "max" || op == "min" ? 2
                                                                                                                  : 3;
      if (!known || a.size() < need) continue;
      double v = 0;
      if (op == "val") v = a[0];
      else if (op == "*/") v = a[2] != 0 ? a[0] * a[1] / a[2] : 0;
      else if (op == "+-") v = a[0] + a[1] - a[2];
      else if (op == "+/") v = a[2] != 0 ? (a[0] + a[1]) / a[2] : 0;
      else if (op == "?:") v = a[0] > 0 ? a[1] : a[2];
      else if (op == "abs") v = std::fabs(a[0]);
      else if (op == "sqrt") v = a[0] > 0 ? std::sqrt(a[0]) : 0;
      else if (op == "max") v = std::max(a[0], a[1]);
      else if (op == "min") v = std::min(a[0], a[1]);
      else if (op == "at2") v = std::atan2(a[1], a[0]) * 180.0 / kPi * 60000.0;
      else if (op == "cos") v = a[0] * std::cos(rad(a[1]));
      else if (op == "sin") v = a[0] * std::sin(rad(a[1]));
      else if (op == "tan") v = a[0] * std::tan(rad(a[1]));
      else if (op == "mod") v = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      else if (op == "pin") v = a[1] < a[0] ? a[0] : a[1] > a[2] ? a[2] : a[1];
      else if (op == "cat2") v = a[0] * std::cos(std::atan2(a[2], a[1]));
      else if (op == "sat2") v = a[0] * std::sin(std::atan2(a[2], a[1]));
      else continue;
      if (!(v > -1.0e12 && v < 1.0e12)) continue;
      g[name] = v;
    }
  }
  return g;
}

}  // namespace

void PptxLoader::readCustomGeometry(const PptxXmlNode* cust, int64_t w, int64_t h, QbShape* shape) {
  if (const PptxXmlNode* rect = cust->child("rect")) {
    const double bw = static_cast<double>(std::max<int64_t>(1, w)), bh = static_cast<double>(std::max<int64_t>(1, h));
    const std::map<std::string, double> guides = evaluateGuides(cust, bw, bh);
    auto lookup = [](const void* set, const char* name, double* value) {
      const auto* g = static_cast<const std::map<std::string, double>*>(set);
      auto it = g->find(name);
      if (it == g->end()) return false;
      *value = it->second;
      return true;
    };
    const char* values[4] = {rect->attr("l"), rect->attr("t"), rect->attr("r"), rect->attr("b")};
    double edges[4];
    if (ShapeCustomTextRect(values, bw, bh, lookup, &guides, edges)) {
      ShapeTextRectInsets(edges, bw, bh, shape->rect.right - shape->rect.left, shape->rect.bottom - shape->rect.top,
                          shape->textRectInsets);
    }
  }
  const PptxXmlNode* list = cust->child("pathLst");
  if (list == nullptr) return;
  // The outline's space: the first path's size, else the shape's.
  double spaceW = 0, spaceH = 0;
  for (const auto& p : list->children) {
    if (p->name != "path") continue;
    spaceW = static_cast<double>(p->attrInt("w", 0));
    spaceH = static_cast<double>(p->attrInt("h", 0));
    break;
  }
  if (spaceW <= 0) spaceW = static_cast<double>(std::max<int64_t>(1, w));
  if (spaceH <= 0) spaceH = static_cast<double>(std::max<int64_t>(1, h));
  if (spaceW > 1.0e9 || spaceH > 1.0e9) return;
  // Guides are evaluated over the shape's extent.
  const std::map<std::string, double> guides =
      evaluateGuides(cust, static_cast<double>(std::max<int64_t>(1, w)), static_cast<double>(std::max<int64_t>(1, h)));
  std::vector<GeometryVertex> vertices;
  std::vector<GeometrySegment> segments;
  for (const auto& p : list->children) {
    if (p->name != "path") continue;
    double pw = static_cast<double>(p->attrInt("w", 0)), ph = static_cast<double>(p->attrInt("h", 0));
    if (pw <= 0) pw = spaceW;
    if (ph <= 0) ph = spaceH;
    OutlineBuilder b(spaceW / pw, spaceH / ph);
    b.setGuides(&guides);
    bool ok = true;
    if (const char* fill = p->attr("fill")) {
      if (std::strcmp(fill, "none") == 0) b.segment(kSegNoFill, 0);
    }
    if (p->attr("stroke") != nullptr && !p->attrBool("stroke", true)) b.segment(kSegNoLine, 0);
    for (const auto& c : p->children) {
      double x = 0, y = 0;
      if (c->name == "moveTo" || c->name == "lnTo") {
        if (!(ok = b.point(c->child("pt"), &x, &y))) break;
        b.vertex(x, y);
        b.segment(c->name == "moveTo" ? kSegMoveTo : kSegLineTo, 1);
      } else if (c->name == "cubicBezTo" || c->name == "quadBezTo") {
        std::vector<std::pair<double, double>> pts;
        for (const auto& pt : c->children) {
          if (pt->name != "pt") continue;
          if (!(ok = b.point(pt.get(), &x, &y))) break;
          pts.emplace_back(x, y);
        }
        const size_t need = c->name == "cubicBezTo" ? 3 : 2;
        if (!ok || pts.size() != need) {
          ok = false;
          break;
        }
        for (const auto& q : pts) b.vertex(q.first, q.second);
        b.segment(need == 3 ? kSegCurveTo : kSegQuadTo, 1);
      } else if (c->name == "arcTo") {
        double rx = 0, ry = 0, st = 0, sw = 0;
        if (!(ok = b.value(c->attr("wR"), true, &rx) && b.value(c->attr("hR"), false, &ry) &&
                   b.value(c->attr("stAng"), true, &st) && b.value(c->attr("swAng"), true, &sw))) {
          break;
        }
        b.arc(rx, ry, st / 60000.0, sw / 60000.0);
      } else if (c->name == "close") {
        b.segment(kSegClose, 1);
      }
      if (b.vertices.size() + vertices.size() > OutlineBuilder::kMaxVertices) {
        ok = false;
        break;
      }
    }
    // A path with coordinates the reader cannot evaluate leaves the shape
    // its preset outline.
    if (!ok) return;
    b.segment(kSegEnd, 0);
    // Segments count their vertices relative to the path; the path's own
    // list follows the earlier ones.
    vertices.insert(vertices.end(), b.vertices.begin(), b.vertices.end());
    segments.insert(segments.end(), b.segments.begin(), b.segments.end());
  }
  if (vertices.empty()) return;
  shape->customGeometry = true;
  shape->geometryRect[0] = 0;
  shape->geometryRect[1] = 0;
  shape->geometryRect[2] = static_cast<int32_t>(spaceW);
  shape->geometryRect[3] = static_cast<int32_t>(spaceH);
  shape->vertices = std::move(vertices);
  shape->segments = std::move(segments);
}

namespace {

// A non-negative length of at most 14 digits (EMU), else 0.
int32_t lengthAttr(const PptxXmlNode* e, const char* name, int32_t fallback) {
  const char* v = e->attr(name);
  if (v == nullptr) return fallback;
  if (std::strlen(v) > 14) return 0;
  const int64_t n = e->attrInt(name, 0);
  return n < 0 ? 0 : clampInt(n, 0, INT32_MAX);
}

// An angle of a rotation: 0 to 21600000 sixty-thousandths of a degree in
// at most 9 characters, else 0.
int64_t rotationAttr(const PptxXmlNode* rot, const char* name) {
  const char* v = rot != nullptr ? rot->attr(name) : nullptr;
  if (v == nullptr || std::strlen(v) > 9) return 0;
  const int64_t n = rot->attrInt(name, 0);
  return n < 0 || n > 21600000 ? 0 : n;
}

int32_t lightDirection(const char* dir) {
  static const char* const kNames[] = {"b", "bl", "br", "l", "r", "t", "tl", "tr"};
  for (int32_t i = 0; dir != nullptr && i < 8; ++i) {
    if (std::strcmp(dir, kNames[i]) == 0) return i + 1;
  }
  return 0;
}

// The child of that name of the theme effect style a shape's style refers
// to, or null.
const PptxXmlNode* effectStyleChildOf(const PptxXmlNode* style, const PptxXmlNode* effectStyles, const char* name) {
  const PptxXmlNode* ref = style != nullptr ? style->child("effectRef") : nullptr;
  if (ref == nullptr || effectStyles == nullptr) return nullptr;
  const int64_t idx = ref->attrInt("idx", 0);
  int64_t k = 0;
  for (const auto& entry : effectStyles->children) {
    if (entry->name == "effectStyle" && ++k == idx) return entry->child(name);
  }
  return nullptr;
}

// A scene seen from the front under the three-point rig lit from the top.
PptxXmlNode defaultScene() {
  PptxXmlNode scene;
  scene.name = "scene3d";
  auto camera = std::unique_ptr<PptxXmlNode>(new PptxXmlNode);
  camera->name = "camera";
  camera->attributes.emplace_back("prst", "orthographicFront");
  auto rig = std::unique_ptr<PptxXmlNode>(new PptxXmlNode);
  rig->name = "lightRig";
  rig->attributes.emplace_back("rig", "threePt");
  rig->attributes.emplace_back("dir", "t");
  scene.children.push_back(std::move(camera));
  scene.children.push_back(std::move(rig));
  return scene;
}

void readBevel(const PptxXmlNode* bevel, int32_t* width, int32_t* height, int32_t* preset) {
  if (bevel == nullptr) return;
  *width = lengthAttr(bevel, "w", 76200);
  *height = lengthAttr(bevel, "h", 76200);
  *preset = ShapeBevelFromName(bevel->attr("prst"));
}

}  // namespace

void PptxLoader::read3D(const PptxXmlNode* sp3d, const PptxXmlNode* scene3d, const Context& cx, QbShape* shape) {
  if (sp3d == nullptr && scene3d == nullptr) return;
  // Any 3-D description switches the body on; without an extrusion height
  // it is flat.
  auto e = std::unique_ptr<ShapeExtrusion>(new ShapeExtrusion);
  e->m_nFlags |= kExtrusionOn;
  e->m_nBackDepth = 0;
  if (sp3d != nullptr) {
    e->m_nBackDepth = lengthAttr(sp3d, "extrusionH", 0);
    const char* material = sp3d->attr("prstMaterial");
    e->m_nMaterial = ShapeMaterialFromName(material);
    // The material list spells this one with a capital.
    if (material != nullptr && std::strcmp(material, "plastic") == 0) e->m_nMaterial = ShapeMaterialFromName("Plastic");
    e->m_nZ = clampInt(sp3d->attrInt("z", 0), INT32_MIN, INT32_MAX);
    e->m_nContourWidth = clampInt(sp3d->attrInt("contourW", 0), INT32_MIN, INT32_MAX);
    readBevel(sp3d->child("bevelT"), &e->m_nBevelTopWidth, &e->m_nBevelTopHeight, &e->m_nBevelTopPreset);
    readBevel(sp3d->child("bevelB"), &e->m_nBevelBottomWidth, &e->m_nBevelBottomHeight, &e->m_nBevelBottomPreset);
    // The colours as written: their transforms are not applied.
    auto plain = [&](const char* name, int32_t* out) {
      const PptxXmlNode* holder = sp3d->child(name);
      if (holder == nullptr) return;
      for (const auto& c : holder->children) {
        if (!isColourName(c->name)) continue;
        PptxXmlNode bare, colour;
        colour.name = c->name;
        colour.attributes = c->attributes;
        bare.children.push_back(std::unique_ptr<PptxXmlNode>(new PptxXmlNode(std::move(colour))));
        uint32_t value = 0;
        if (cx.colour(&bare, &value)) *out = static_cast<int32_t>(value & 0xFFFFFFu);
        return;
      }
    };
    plain("extrusionClr", &e->m_nExtrusionColor);
    plain("contourClr", &e->m_nContourColor);
  }
  shape->extrusion = std::move(e);
  if (scene3d == nullptr) return;
  auto v = std::unique_ptr<ShapeExtrusionView>(new ShapeExtrusionView);
  if (const PptxXmlNode* camera = scene3d->child("camera")) {
    // Attributes are told by their first letter: the field of view and the
    // preset.
    for (const auto& a : camera->attributes) {
      const size_t colon = a.first.find(':');
      const char first = a.first[colon == std::string::npos ? 0 : colon + 1];
      if (first == 'p') v->m_nCamera = ShapeCameraFromName(a.second.c_str());
      if (first == 'f') v->m_nFieldOfView = static_cast<int32_t>(std::strtol(a.second.c_str(), nullptr, 10) / 60000);
    }
    const PptxXmlNode* rot = camera->child("rot");
    v->m_dRotationY = static_cast<double>(rotationAttr(rot, "lon")) / 60000.0;
    v->m_dRotationX = -static_cast<double>(rotationAttr(rot, "lat")) / 60000.0;
    v->m_dRotationZ = -static_cast<double>(rotationAttr(rot, "rev")) / 60000.0;
  }
  if (const PptxXmlNode* rig = scene3d->child("lightRig")) {
    v->m_nLightRig = ShapeLightRigFromName(rig->attr("rig"));
    v->m_nLightDirection = lightDirection(rig->attr("dir"));
    const PptxXmlNode* rot = rig->child("rot");
    v->m_dLightRotX = -static_cast<double>(rotationAttr(rot, "lat")) / 60000.0;
    v->m_dLightRotY = static_cast<double>(rotationAttr(rot, "lon")) / 60000.0;
    v->m_dLightRotZ = -static_cast<double>(rotationAttr(rot, "rev")) / 60000.0;
  }
  shape->extrusionView = std::move(v);
}

void PptxLoader::readMedia(const PptxXmlNode* nv, const Context& cx, QbShape* shape) {
  const PptxXmlNode* nvPr = nv != nullptr ? nv->child("nvPr") : nullptr;
  if (nvPr == nullptr) return;
  static const char* const kKinds[3] = {"audioFile", "quickTimeFile", "videoFile"};
  for (const auto& c : nvPr->children) {
    for (int32_t k = 0; k < 3; ++k) {
      if (c->name != kKinds[k]) continue;
      const char* rid = c->attrQualified("r:link");
      if (rid == nullptr) rid = c->attr("link");
      std::string target;
      bool external = false;
      shape->mediaKind = k + 1;
      shape->mediaTarget.clear();
      shape->mediaExternal = false;
      if (linkOf(cx.part, rid, &target, &external)) {
        // A target that names a scheme is outside the package too.
        shape->mediaExternal = external || target.find("file:") != std::string::npos ||
                               target.find("http:") != std::string::npos ||
                               target.find("https:") != std::string::npos;
        shape->mediaTarget = target;
      }
      // The frame holds the media's record; its picture is the poster.
      if (!shape->mediaTarget.empty()) {
        shape->embedded =
            std::make_shared<SlideMediaObject>(shape->mediaKind, utf8ToUtf16(shape->mediaTarget), shape->mediaExternal);
      }
      return;
    }
  }
}

namespace {

// Entry i of a theme's style list (1-based; from 1001 the background fill
// list's i - 1001), or null.
const PptxXmlNode* styleEntry(const PptxXmlNode* list, const PptxXmlNode* backgroundList, int64_t idx) {
  const PptxXmlNode* from = list;
  int64_t k = idx - 1;
  if (idx > 1000) {
    // Background styles count from 1001 in each thousand.
    from = backgroundList;
    k = idx % 1000 - 1;
  }
  if (from == nullptr || idx <= 0 || idx == 1000) return nullptr;
  for (const auto& e : from->children) {
    if (k-- == 0) return e.get();
  }
  return nullptr;
}

// A picture's fixed opacity (alphaModFix, thousandths of a percent) as 0 to
// 255; the given value without one.
int32_t blipAlpha(const PptxXmlNode* blip, int32_t alpha) {
  const PptxXmlNode* opacity = blip != nullptr ? blip->child("alphaModFix") : nullptr;
  if (opacity == nullptr) return alpha;
  const int64_t amount = std::clamp<int64_t>(opacity->attrInt("amt", 100000), 0, 100000);
  return static_cast<int32_t>((amount * 255 + 50000) / 100000);
}

}  // namespace

bool PptxLoader::applyFill(const PptxXmlNode* f, const Context& cx, uint32_t styleColour, QbFill* out) {
  if (f == nullptr) return false;
  uint32_t c = 0;
  if (f->name == "noFill") {
    *out = QbFill();
    return true;
  }
  if (f->name == "solidFill") {
    int32_t alpha = 255;
    if (cx.colour(f, &c, &alpha, styleColour)) {
      *out = QbFill();
      out->kind = 1;
      out->colour = c;
      out->alpha = alpha;
    }
    return true;
  }
  if (f->name == "gradFill") {
    cx.gradient(f, out, styleColour);
    return true;
  }
  if (f->name == "blipFill") {
    readPictureFill(f, cx, out);
    return true;
  }
  if (f->name == "pattFill") return readPattern(f, cx, out, styleColour);
  if (f->name == "grpFill") {
    // The holding group's fill; none outside a group or for a group without one.
    if (cx.groupFill != nullptr && cx.groupFill->name != "grpFill")
      return applyFill(cx.groupFill, cx, styleColour, out);
    *out = QbFill();
    return true;
  }
  return false;
}

bool PptxLoader::readPictureFill(const PptxXmlNode* blipFill, const Context& cx, QbFill* out) {
  const PptxXmlNode* blip = blipFill != nullptr ? blipFill->child("blip") : nullptr;
  if (blip == nullptr) return false;
  out->kind = 4;
  out->pictureTarget = imageOf(cx.part, blip);
  const PptxXmlNode* tile = blipFill->child("tile");
  out->tile = tile != nullptr;
  if (tile != nullptr) {
    // sx and sy: thousandths of a percent of the picture's size.
    out->tileScaleX = static_cast<int32_t>(std::clamp<int64_t>(tile->attrInt("sx", 100000) / 1000, 1, 10000));
    out->tileScaleY = static_cast<int32_t>(std::clamp<int64_t>(tile->attrInt("sy", 100000) / 1000, 1, 10000));
  }
  out->alpha = blipAlpha(blip, out->alpha);
  return true;
}

void PptxLoader::applyLine(const PptxXmlNode* ln, const Context& cx, uint32_t styleColour, QbLine* out) {
  uint32_t c = 0;
  const int64_t width = ln->attrInt("w", -1);
  if (width >= 0 && width <= 20116800) out->width = static_cast<int32_t>(width);
  if (ln->child("noFill") != nullptr) {
    out->visible = false;
  } else if (const PptxXmlNode* solid = ln->child("solidFill")) {
    int32_t alpha = 255;
    if (cx.colour(solid, &c, &alpha, styleColour)) {
      out->visible = true;
      out->colour = c;
      out->alpha = alpha;
    }
  } else if (const PptxXmlNode* grad = ln->child("gradFill")) {
    // The pen draws one colour: a gradient line is drawn in the gradient's
    // representative colour, not in the colour of the style it overrides.
    auto colourOf = [&cx, styleColour](const PptxXmlNode* n, uint32_t* o) {
      int32_t a = 255;
      return cx.colour(n, o, &a, styleColour);
    };
    if (gradientTextColour(grad, colourOf, &c)) {
      out->visible = true;
      out->colour = c;
      out->alpha = 255;
    }
  }
  if (const char* cmpd = ln->attr("cmpd")) {
    static const char* const kCompounds[5] = {"sng", "dbl", "thickThin", "thinThick", "tri"};
    out->compound = 1;
    for (int32_t k = 0; k < 5; ++k) {
      if (std::strcmp(cmpd, kCompounds[k]) == 0) out->compound = k + 1;
    }
  }
  if (const PptxXmlNode* dash = ln->child("prstDash")) {
    // The pen's dash styles of the preset dashes.
    static const struct {
      const char* name;
      int32_t style;
    } kDashes[] = {{"solid", 0},     {"sysDot", 2},      {"dot", 3},          {"dash", 5},
                   {"sysDash", 5},   {"dashDot", 6},     {"sysDashDot", 6},   {"lgDash", 8},
                   {"lgDashDot", 9}, {"lgDashDotDot", 10}, {"sysDashDotDot", 11}};
    // 0 is solid here. Without a value the line is solid; a value not in
    // the table is a dash.
    const char* v = dash->attr("val");
    out->dash = v != nullptr ? 5 : 0;
    for (const auto& d : kDashes) {
      if (v != nullptr && std::strcmp(v, d.name) == 0) out->dash = d.style;
    }
  }
  // Line ends in the drawing records' kinds: triangle 1, stealth 2,
  // diamond 3, oval 4, arrow 5.
  auto endKind = [](const PptxXmlNode* end) {
    const char* t = end != nullptr ? end->attr("type") : nullptr;
    static const char* const kKinds[5] = {"triangle", "stealth", "diamond", "oval", "arrow"};
    for (int32_t k = 0; t != nullptr && k < 5; ++k) {
      if (std::strcmp(t, kKinds[k]) == 0) return k + 1;
    }
    return 0;
  };
  // Width and length classes: sm 0, med 1, lg 2; medium when not given.
  auto endClass = [](const PptxXmlNode* end, const char* name) {
    const char* v = end->attr(name);
    return v == nullptr ? 1 : std::strcmp(v, "sm") == 0 ? 0 : std::strcmp(v, "lg") == 0 ? 2 : 1;
  };
  if (const PptxXmlNode* head = ln->child("headEnd")) {
    out->headEnd = endKind(head);
    out->headSize = QbArrowheadSize(endClass(head, "w"), endClass(head, "len"));
  }
  if (const PptxXmlNode* tail = ln->child("tailEnd")) {
    out->tailEnd = endKind(tail);
    out->tailSize = QbArrowheadSize(endClass(tail, "w"), endClass(tail, "len"));
  }
}

bool PptxLoader::convertFormat(const PptxXmlNode* item, Context& cx, QbShape* shape) {
  const PptxXmlNode* spPr = item->child("spPr");
  const PptxXmlNode* style = item->child("style");
  bool lineGiven = false;
  bool fillGiven = false;
  uint32_t c = 0;
  // Fill: the shape's own, else its style reference's: the theme's fill
  // style of that number in the reference's colour (the colour alone when
  // the theme has none).
  if (spPr != nullptr) {
    for (const auto& f : spPr->children) {
      if (applyFill(f.get(), cx, kQbNoColour, &shape->fill)) {
        fillGiven = true;
        break;
      }
    }
  }
  if (!fillGiven && style != nullptr) {
    const PptxXmlNode* ref = style->child("fillRef");
    const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
    uint32_t refColour = kQbNoColour;
    if (idx > 0 && idx != 1000 && cx.colour(ref, &refColour)) {
      fillGiven = true;
      // A theme's picture fill names its image from the theme part: the
      // reference's colour stands in for it.
      const PptxXmlNode* entry = styleEntry(cx.fillStyles, cx.backgroundFillStyles, idx);
      if (entry == nullptr || entry->name == "blipFill" || !applyFill(entry, cx, refColour, &shape->fill)) {
        shape->fill = QbFill();
        shape->fill.kind = 1;
        shape->fill.colour = refColour;
      }
    }
  }
  // Line: the style reference's theme line in the reference's colour, then
  // the shape's own over it; a line neither gives a width is 3/4 point.
  shape->line.width = 9525;
  if (style != nullptr) {
    const PptxXmlNode* ref = style->child("lnRef");
    const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
    // 1 to 999 count the theme's line styles from 1, 1001 on from 1001.
    if (idx > 0 && idx != 1000 && cx.colour(ref, &c)) {
      const int64_t k = idx > 1000 ? idx - 1000 : idx;
      lineGiven = true;
      shape->line.visible = true;
      shape->line.colour = c;
      shape->line.width = static_cast<int32_t>(k == 1 ? 9525 : k == 2 ? 25400 : 38100);
      if (const PptxXmlNode* entry = styleEntry(cx.lineStyles, cx.lineStyles, idx)) {
        if (entry->name == "ln") applyLine(entry, cx, c, &shape->line);
      }
    }
  }
  if (const PptxXmlNode* ln = spPr != nullptr ? spPr->child("ln") : nullptr) {
    lineGiven = true;
    applyLine(ln, cx, kQbNoColour, &shape->line);
    // The shape's own line gives its end cap (flat when not written) and
    // its join; a cap the reader does not know makes a highlighted frame.
    const char* cap = ln->attr("cap");
    if (cap == nullptr || std::strcmp(cap, "flat") == 0) {
      shape->line.cap = 2;
    } else if (std::strcmp(cap, "rnd") == 0) {
      shape->line.cap = 0;
    } else if (std::strcmp(cap, "sq") == 0) {
      shape->line.cap = 1;
    } else {
      shape->highlight = true;
    }
    // Bevel, else miter, else round: a line that names no join is rounded.
    shape->line.join = ln->child("bevel") != nullptr ? 0 : ln->child("miter") != nullptr ? 1 : 2;
  }
  return fillGiven || lineGiven;
}

std::unique_ptr<QbShape> PptxLoader::convertShape(const PptxXmlNode* sp, Context& cx) {
  auto shape = std::make_unique<QbShape>();
  const std::string& n = sp->name;
  shape->kind = n == "pic" ? QbShape::kPicture : n == "cxnSp" ? QbShape::kConnector
                : n == "graphicFrame" ? QbShape::kGraphicFrame : QbShape::kShape;
  const PptxXmlNode* nv = nvPropsOf(sp);
  // A picture without its non-visual properties is not one to place.
  if (shape->kind == QbShape::kPicture && (nv == nullptr || nv->child("nvPr") == nullptr)) return nullptr;
  if (const PptxXmlNode* cNv = nv != nullptr ? nv->child("cNvPr") : nullptr) {
    // A shape or picture with a negative id is malformed and left out.
    if ((shape->kind == QbShape::kShape || shape->kind == QbShape::kPicture) && cNv->attrInt("id", 0) < 0) {
      return nullptr;
    }
    shape->id = clampInt(cNv->attrInt("id", 0), 0, 0x7FFFFFFF);
    if (const char* name = cNv->attr("name")) shape->name = name;
    shape->hidden = cNv->attrBool("hidden", false);
    if (const PptxXmlNode* click = cNv->child("hlinkClick")) shape->clickLink = clickAction(click, cx.part);
  }
  // A pen drawing's shape carries its strokes.
  shape->ink = penDrawingOf(shape->name);
  const PlaceholderKey key = placeholderOf(sp);
  // Placeholders on layouts and masters show on slides only through the
  // slide's own placeholders: they are left out of those pages.
  if (key.present && (cx.pageKind == SlidePageRecord::kLayout || cx.pageKind == SlidePageRecord::kMaster)) {
    return nullptr;
  }
  if (key.present) {
    shape->placeholder = key.number;
    shape->placeholderFromPptx = true;
    shape->placeholderVertical = key.vertical;
  }
  const PptxXmlNode* layoutPh = cx.pageKind == SlidePageRecord::kSlide ? findPlaceholder(cx.layout, key, false) : nullptr;
  const PptxXmlNode* masterPh = findPlaceholder(cx.master, key, true);
  if (layoutPh != nullptr && masterPh == nullptr) masterPh = findPlaceholder(cx.master, placeholderOf(layoutPh), true);

  // Geometry: the shape's own transform, else the layout's, else the master's.
  const PptxXmlNode* chain[3] = {sp, layoutPh, masterPh};
  const PptxXmlNode* xfrm = nullptr;
  for (const PptxXmlNode* s : chain) {
    if (s == nullptr) continue;
    xfrm = n == "graphicFrame" && s == sp ? s->child("xfrm") : s->path("spPr/xfrm");
    if (xfrm != nullptr && xfrm->child("off") != nullptr && xfrm->child("ext") != nullptr) break;
    xfrm = nullptr;
  }
  if (xfrm == nullptr) return nullptr;
  const PptxXmlNode* off = xfrm->child("off");
  const PptxXmlNode* ext = xfrm->child("ext");
  const int64_t w = ext->attrInt("cx", 0), h = ext->attrInt("cy", 0);
  if (w < 0 || h < 0 || w > 0x7FFFFFFFLL * 64 || h > 0x7FFFFFFFLL * 64) return nullptr;
  const bool inherited = xfrm != (n == "graphicFrame" ? sp->child("xfrm") : sp->path("spPr/xfrm"));
  Context page = cx;
  if (inherited) {
    page.scaleX = page.scaleY = 1.0;
    page.offX = page.offY = 0.0;
  }
  shape->rect = page.place(off->attrInt("x", 0), off->attrInt("y", 0), w, h);
  shape->rotation = static_cast<int32_t>((xfrm->attrInt("rot", 0) / 60000) % 360);
  if (shape->rotation < 0) shape->rotation += 360;
  shape->flipH = xfrm->attrBool("flipH", false);
  shape->flipV = xfrm->attrBool("flipV", false);

  const PptxXmlNode* spPr = sp->child("spPr");
  const PptxXmlNode* style = sp->child("style");
  if (spPr != nullptr) {
    if (const PptxXmlNode* geom = spPr->child("prstGeom")) {
      const char* prst = geom->attr("prst");
      const int32_t number = PresetNumberFromName(prst != nullptr ? prst : "rect");
      shape->preset = number > 0 ? number : 1;
      if (const PptxXmlNode* av = geom->child("avLst")) {
        ShapeAdjustValues given = {};
        for (const auto& gd : av->children) {
          if (gd->name == "gd") PresetTakeAdjustGuide(gd->attr("name"), gd->attr("fmla"), &given);
        }
        for (int32_t i = 0; i < 8; ++i) {
          if (given.given[i] == 0) continue;
          shape->adjust[i] = given.value[i];
          shape->adjustMask = static_cast<uint16_t>(shape->adjustMask | (1u << i));
        }
      }
    }
  }
  if (const PptxXmlNode* cust = spPr != nullptr ? spPr->child("custGeom") : nullptr) {
    readCustomGeometry(cust, w, h, shape.get());
  }
  if (shape->kind == QbShape::kConnector && shape->preset == 1) shape->preset = 20;

  // Fill and line: the shape's own or its style's; a placeholder without
  // either takes its layout placeholder's, else its master placeholder's.
  if (!convertFormat(sp, cx, shape.get()) && key.present) {
    if (layoutPh == nullptr || !convertFormat(layoutPh, cx, shape.get())) {
      if (masterPh != nullptr) convertFormat(masterPh, cx, shape.get());
    }
  }
  // A shape filled with the page's background.
  if (sp->attrBool("useBgFill", false) && cx.pageBackground.kind != 0) shape->fill = cx.pageBackground;

  const PptxXmlNode* effectList = effectListOf(spPr);
  readEffects(effectList, cx, shape->kind == QbShape::kPicture, shape.get(), false, kQbNoColour);
  if (spPr != nullptr) {
    const PptxXmlNode* sp3d = spPr->child("sp3d");
    const PptxXmlNode* scene3d = spPr->child("scene3d");
    // A 3-D body without a scene of its own is seen through the scene of
    // the theme's effect style it refers to, else from the front under the
    // three-point rig lit from the top (the scene a description leaves out).
    PptxXmlNode frontScene;
    if (sp3d != nullptr && scene3d == nullptr) {
      scene3d = effectStyleChildOf(style, cx.effectStyles, "scene3d");
      if (scene3d == nullptr) {
        frontScene = defaultScene();
        scene3d = &frontScene;
      }
    }
    read3D(sp3d, scene3d, cx, shape.get());
  }
  if (effectList == nullptr && style != nullptr && cx.effectStyles != nullptr) {
    // The style's effect reference: the outer shadow of the theme's effect
    // style of that number, in the reference's colour.
    const PptxXmlNode* ref = style->child("effectRef");
    const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
    int64_t k = 0;
    for (const auto& entry : cx.effectStyles->children) {
      if (entry->name != "effectStyle" || ++k != idx) continue;
      uint32_t refColour = kQbNoColour;
      cx.colour(ref, &refColour);
      readEffects(effectListOf(entry.get()), cx, shape->kind == QbShape::kPicture, shape.get(), true, refColour);
      break;
    }
  }

  // Pictures.
  if (shape->kind == QbShape::kPicture) {
    readMedia(nv, cx, shape.get());
    if (const PptxXmlNode* src = sp->path("blipFill/srcRect")) {
      static const char* const kSides[4] = {"l", "t", "r", "b"};
      for (int i = 0; i < 4; ++i) shape->crop[i] = clampInt(src->attrInt(kSides[i], 0), -1000000, 99000);
    }
    if (const PptxXmlNode* blip = sp->path("blipFill/blip")) {
      shape->pictureTarget = imageOf(cx.part, blip);
      // Its adjustments: brightness and contrast (thousandths of a
      // percent), grey scale, black and white, a colour made transparent.
      if (const PptxXmlNode* lum = blip->child("lum")) {
        shape->pictureBrightness = clampInt(lum->attrInt("bright", 0) / 1000, -100, 100);
        shape->pictureContrast = clampInt(lum->attrInt("contrast", 0) / 1000, -100, 100);
      }
      // A faded picture lets what lies beneath show through.
      shape->pictureAlpha = blipAlpha(blip, 255);
      if (blip->child("grayscl") != nullptr) shape->pictureColourMode = 2;
      if (blip->child("biLevel") != nullptr) shape->pictureColourMode = 3;
      uint32_t key = 0;
      // Only a change that turns its colour clear makes it transparent (a
      // missing "to" colour counts as clear); the from colour is the one
      // picked in the picture.
      if (const PptxXmlNode* change = blip->child("clrChange")) {
        uint32_t to = 0;
        int32_t toAlpha = 0;
        const PptxXmlNode* clrTo = change->child("clrTo");
        if (clrTo != nullptr) {
          toAlpha = 255;
          if (!cx.colour(clrTo, &to, &toAlpha)) toAlpha = 0;
        }
        if (!change->attrBool("useA", false) && toAlpha == 0 && cx.colour(change->child("clrFrom"), &key)) {
          shape->pictureTransparent = key;
        }
      }
      // A duotone from black keeps black and turns white into its second
      // colour; one to white keeps white and turns black into its first.
      // Any other pair of colours is not shown.
      if (const PptxXmlNode* duo = blip->child("duotone")) {
        uint32_t first = kQbNoColour, second = kQbNoColour;
        if (cx.colour(duo, &first) && cx.colour(duo, &second, nullptr, kQbNoColour, 1)) {
          if ((first & 0xFFFFFF) == 0) {
            shape->pictureDuotoneMode = 1;
            shape->pictureDuotone = second;
          } else if ((second & 0xFFFFFF) == 0xFFFFFF) {
            shape->pictureDuotoneMode = 2;
            shape->pictureDuotone = first;
          }
        }
      }
    }
    return shape;
  }
  if (shape->kind == QbShape::kGraphicFrame) {
    // Tables become table frames; charts and objects stay empty frames.
    bool failed = false;
    const PptxXmlNode* data = sp->path("graphic/graphicData");
    const char* uri = data != nullptr ? data->attr("uri") : nullptr;
    const size_t uriLength = uri != nullptr ? std::strlen(uri) : 0;
    // A chart element counts under the chart kind's uri (or none): the newer
    // chart types name theirs "chart" as well.
    const bool chartKind = uri == nullptr || (uriLength >= 6 && std::strcmp(uri + uriLength - 6, "/chart") == 0);
    const PptxXmlNode* chartData = data != nullptr && chartKind ? data->child("chart") : nullptr;
    if (data == nullptr) {
      // A frame without its graphic is a light grey box.
      failed = true;
    } else if (data->child("tbl") == nullptr && findBelow(data, "oleObj") == nullptr && chartData == nullptr &&
               (uri == nullptr || std::strstr(uri, "/diagram") == nullptr)) {
      // Graphics of a kind the slide does not show (a newer chart type
      // outside its markup-compatibility branch) leave nothing.
      return nullptr;
    } else if (const PptxXmlNode* tbl = sp->path("graphic/graphicData/tbl")) {
      failed = !convertTable(tbl, page, off->attrInt("x", 0), off->attrInt("y", 0), shape.get());
    } else if (const PptxXmlNode* ole = findBelow(sp->path("graphic/graphicData"), "oleObj")) {
      failed = !convertObjectPreview(sp->path("graphic/graphicData"), ole, cx, shape.get());
    } else if (const PptxXmlNode* chart = chartData) {
      // A chart frame keeps its chart part for the chart code.
      const char* rid = chart->attrQualified("r:id");
      if (rid == nullptr) rid = chart->attr("id");
      if (rid != nullptr) {
        shape->chartRelId = rid;
        shape->chartPart = targetOf(cx.part, rid);
        if (cx.theme != nullptr) shape->chartTheme = std::make_shared<DmlChartTheme>(DmlChartTheme::fromTheme(cx.theme));
      }
    }
    if (failed) {
      // A table or object that cannot be shown is a light grey box.
      shape->fill = QbFill();
      shape->fill.kind = 1;
      shape->fill.colour = kGreyBox;
    }
    return shape;
  }

  // Text body: body properties through the chain, list styles in cascade.
  const PptxXmlNode* txBody = sp->child("txBody");
  const PptxXmlNode* bodyChain[3] = {masterPh, layoutPh, sp};
  bool anchorCentred = false;  // anchorCtr: the text block centred across the box
  for (const PptxXmlNode* s : bodyChain) {
    const PptxXmlNode* body = s != nullptr ? s->path("txBody/bodyPr") : nullptr;
    if (body == nullptr) continue;
    static const char* const kInsets[4] = {"lIns", "tIns", "rIns", "bIns"};
    for (int i = 0; i < 4; ++i) {
      const int64_t v = body->attrInt(kInsets[i], -1);
      // To the nearest twip (635 EMU), as the word-processor and sheet readers do.
      if (v >= 0 && v <= 51206400) shape->insets[i] = static_cast<int32_t>((v + 317) / 635);
    }
    if (const char* a = body->attr("anchor")) {
      // Distributed and justified text stands in the middle; a value no
      // writer gives keeps what the layout or master said.
      const bool middle = std::strcmp(a, "ctr") == 0 || std::strcmp(a, "dist") == 0 || std::strcmp(a, "just") == 0;
      if (middle) shape->anchor = 1;
      if (std::strcmp(a, "b") == 0) shape->anchor = 2;
      if (std::strcmp(a, "t") == 0) shape->anchor = 0;
    }
    if (const char* c = body->attr("anchorCtr")) anchorCentred = std::strcmp(c, "1") == 0 || std::strcmp(c, "true") == 0;
    // Only the two known values change the wrap a layout or master gave.
    if (const char* wrap = body->attr("wrap")) {
      if (std::strcmp(wrap, "none") == 0) shape->wrap = false;
      if (std::strcmp(wrap, "square") == 0) shape->wrap = true;
    }
    if (const char* vert = body->attr("vert")) {
      static const char* const kVertical[] = {"eaVert", "mongolianVert", "vert", "vert270", "wordArtVert",
                                              "wordArtVertRtl"};
      if (std::strcmp(vert, "horz") == 0) shape->vertical = false;
      for (const char* v : kVertical) {
        if (std::strcmp(vert, v) == 0) shape->vertical = true;
      }
    }
    if (body->child("spAutoFit") != nullptr) shape->growsWithText = true;
    if (body->child("noAutofit") != nullptr || body->child("normAutofit") != nullptr) {
      shape->growsWithText = false;
    }
    if (const PptxXmlNode* fit = body->child("normAutofit")) {
      shape->fontScale = clampInt(fit->attrInt("fontScale", 100000), 1000, 100000);
    } else if (body->child("noAutofit") != nullptr || body->child("spAutoFit") != nullptr) {
      // Text that is not shrunk keeps its sizes, whatever a layout said.
      shape->fontScale = 100000;
    }
  }
  if (txBody == nullptr) return shape;
  for (int i = 0; i < 4; ++i) shape->insets[i] += shape->textRectInsets[i];
  // A diagram drawing's shape may place its text in a box of its own: the
  // frame's insets grow to reach that box (an upright shape only).
  const PptxXmlNode* txXfrm = sp->child("txXfrm");
  const PptxXmlNode* txOff = txXfrm != nullptr ? txXfrm->child("off") : nullptr;
  const PptxXmlNode* txExt = txXfrm != nullptr ? txXfrm->child("ext") : nullptr;
  if (txOff != nullptr && txExt != nullptr) shape->ownTextBox = true;
  if (txOff != nullptr && txExt != nullptr && shape->rotation == 0 && !inherited) {
    const int64_t tw = txExt->attrInt("cx", 0), th = txExt->attrInt("cy", 0);
    if (tw > 0 && th > 0 && tw <= 0x7FFFFFFFLL * 64 && th <= 0x7FFFFFFFLL * 64) {
      const KrRect box = page.place(txOff->attrInt("x", 0), txOff->attrInt("y", 0), tw, th);
      const KrRect& r = shape->rect;
      if (box.left >= r.left && box.top >= r.top && box.right <= r.right && box.bottom <= r.bottom) {
        const int32_t grow[4] = {box.left - r.left, box.top - r.top, r.right - box.right, r.bottom - box.bottom};
        for (int i = 0; i < 4; ++i) shape->insets[i] += grow[i];
      }
    }
  }

  // The level styles in force, lowest first.
  std::vector<const PptxXmlNode*> styles;
  if (key.present && cx.master != nullptr) {
    const std::string cls = masterClass(key.type);
    const char* which = cx.pageKind == SlidePageRecord::kNotes ? "notesStyle"
                        : cls == "title"                       ? "txStyles/titleStyle"
                        : cls == "body"                        ? "txStyles/bodyStyle"
                                                               : "txStyles/otherStyle";
    styles.push_back(cx.master->path(which));
  } else {
    // Text of shapes that are not placeholders takes the presentation's
    // default text style; the master's "other" style is its own shapes'.
    styles.push_back(cx.defaultTextStyle);
  }
  if (masterPh != nullptr) styles.push_back(masterPh->path("txBody/lstStyle"));
  if (layoutPh != nullptr) styles.push_back(layoutPh->path("txBody/lstStyle"));
  styles.push_back(txBody->child("lstStyle"));

  uint32_t fontRefColour = kQbNoColour;
  std::string fontRefFace;
  if (style != nullptr) {
    if (const PptxXmlNode* ref = style->child("fontRef")) {
      uint32_t fc;
      if (cx.colour(ref, &fc)) fontRefColour = fc;
      // The theme's major or minor face.
      const char* idx = ref->attr("idx");
      if (idx != nullptr && std::strcmp(idx, "major") == 0) fontRefFace = "+mj-lt";
      if (idx != nullptr && std::strcmp(idx, "minor") == 0) fontRefFace = "+mn-lt";
    }
  }
  convertText(txBody, styles, cx, fontRefColour, nullptr, shape.get(), fontRefFace,
              masterPh != nullptr ? masterPh->path("txBody/lstStyle") : nullptr);
  // A text block centred across its box: each of its lines is centred.
  if (anchorCentred) {
    for (SlideParagraph& p : shape->paragraphs) p.align = 2;
  }
  convertWordArt(txBody, cx, shape.get());
  return shape;
}

void PptxLoader::convertWordArt(const PptxXmlNode* txBody, const Context& cx, QbShape* shape) {
  // A text warp preset of the shape's own body makes it WordArt: its text
  // drawn along the preset's path, filled and outlined as its first run
  // with text says (its own fill and line are not drawn).
  const PptxXmlNode* warp = txBody->path("bodyPr/prstTxWarp");
  const char* prst = warp != nullptr ? warp->attr("prst") : nullptr;
  if (prst == nullptr) return;
  const int32_t number = PresetNumberFromName(prst);
  if (number < 136 || number > 175) return;
  const PptxXmlNode* rPr = nullptr;
  bool text = false;
  for (const auto& p : txBody->children) {
    if (p->name != "p") continue;
    for (const auto& r : p->children) {
      const PptxXmlNode* t = r->name == "r" ? r->child("t") : nullptr;
      if (t == nullptr || t->text.empty()) continue;
      rPr = r->child("rPr");
      text = true;
      break;
    }
    if (text) break;
  }
  if (!text) return;
  shape->wordArt.textEffect = number;
  shape->fill = QbFill();
  shape->line = QbLine();
  shape->line.visible = false;
  if (rPr == nullptr) return;
  for (const auto& f : rPr->children) {
    QbFill fill;
    if (applyFill(f.get(), cx, kQbNoColour, &fill)) {
      shape->fill = fill;
      break;
    }
  }
  if (const PptxXmlNode* ln = rPr->child("ln")) {
    if (ln->child("noFill") == nullptr && ln->child("solidFill") != nullptr) applyLine(ln, cx, kQbNoColour, &shape->line);
  }
}

namespace {

// Today's date as a date placeholder shows it: day/month/year.
std::string todaysDate() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  KrGetSystemTime(&year, &month, &day, &hour, &minute, &second);
  // The host counts months from 0.
  return std::to_string(day) + "/" + std::to_string(month + 1) + "/" + std::to_string(year);
}

// The element written back as markup (prefixes and attributes as read).
void appendMarkup(const PptxXmlNode* n, std::string* out) {
  const std::string name = n->prefix.empty() ? n->name : n->prefix + ":" + n->name;
  *out += '<';
  *out += name;
  for (const auto& a : n->attributes) {
    *out += ' ';
    *out += a.first;
    *out += "=\"";
    OmmlAppendEscaped(out, a.second);
    *out += '"';
  }
  *out += '>';
  OmmlAppendEscaped(out, n->text);
  for (const auto& c : n->children) appendMarkup(c.get(), out);
  *out += "</";
  *out += name;
  *out += '>';
}

// The equation of an a14:m element, null when it holds none. Its runs start
// from the presentation's first-level default run properties.
std::shared_ptr<OmmlEquation> equationOf(const PptxXmlNode* m, const PptxXmlNode* defaultTextStyle) {
  std::string markup;
  for (const auto& c : m->children) {
    if (c->name == "oMathPara" || c->name == "oMath") {
      appendMarkup(c.get(), &markup);
      break;
    }
  }
  if (markup.empty()) return nullptr;
  OmmlRunStyle style;
  const PptxXmlNode* level = defaultTextStyle != nullptr ? defaultTextStyle->child("lvl1pPr") : nullptr;
  const PptxXmlNode* defaults = level != nullptr ? level->child("defRPr") : nullptr;
  if (defaults != nullptr) {
    std::vector<const char*> attributes;
    for (const auto& a : defaults->attributes) {
      attributes.push_back(a.first.c_str());
      attributes.push_back(a.second.c_str());
    }
    attributes.push_back(nullptr);
    OmmlReadRunStyle(attributes.data(), &style);
  }
  return std::shared_ptr<OmmlEquation>(
      OmmlEquationFromMarkup(markup, 20, defaults != nullptr ? &style : nullptr).release());
}

}  // namespace

void PptxLoader::convertText(const PptxXmlNode* txBody, const std::vector<const PptxXmlNode*>& styles, Context& cx,
                             uint32_t fontRefColour, const TextOverride* cell, QbShape* shape,
                             const std::string& fontRefFace, const PptxXmlNode* masterList) {
  const Context* ctx = &cx;
  auto colour = [ctx](const PptxXmlNode* holder, uint32_t* out) { return ctx->colour(holder, out); };
  AutoNumbering numbering;
  // Normal autofit's line spacing reduction (thousandths of a percent).
  const PptxXmlNode* fit = txBody->path("bodyPr/normAutofit");
  const int32_t reduction = fit != nullptr ? clampInt(fit->attrInt("lnSpcReduction", 0), 0, 100000) : 0;
  for (const auto& pn : txBody->children) {
    if (pn->name != "p") continue;
    SlideParagraph para;
    // Punctuation hangs unless a level of the chain says otherwise.
    para.hangingPunctuation = true;
    const PptxXmlNode* pPr = pn->child("pPr");
    // A level outside the nine a list has is the first.
    const int64_t given = pPr != nullptr ? pPr->attrInt("lvl", 0) : 0;
    const int32_t level = given >= 0 && given <= 8 ? static_cast<int32_t>(given) : 0;
    para.level = level;
    BulletState bullet;
    SlideTextRun defaults;
    // The line spacing a shrunk body gives up applies to the paragraph's
    // own spacing, the presentation's default style's and the single line,
    // not to what a list style of the shape, layout or master sets.
    bool reducible = true;
    const std::string levelName = "lvl" + std::to_string(level + 1) + "pPr";
    for (size_t i = 0; i < styles.size(); ++i) {
      // The shape style's font colour and face come above the inherited
      // levels (master, layout, presentation) and under the shape's own list
      // style, the last one given.
      if (i + 1 == styles.size() && fontRefColour != kQbNoColour) defaults.colour = fontRefColour;
      if (i + 1 == styles.size() && !fontRefFace.empty()) defaults.latinFont = fontRefFace;
      const PptxXmlNode* s = styles[i];
      if (s == nullptr) continue;
      // Line spacing comes from the shape's own list style at its first
      // level, whatever the paragraph's, and not from the master
      // placeholder's list style; the other levels give theirs.
      const bool ownList = i + 1 == styles.size();
      const bool spacingOfLevel = !ownList && s != masterList;
      const int32_t keptSpacing = para.lineSpacing, keptPoints = para.lineSpacingPoints;
      if (level == 0) applyParaProps(s->child("defPPr"), colour, &para, &bullet, &defaults);
      applyParaProps(s->child(levelName.c_str()), colour, &para, &bullet, &defaults);
      if (!spacingOfLevel) {
        para.lineSpacing = keptSpacing;
        para.lineSpacingPoints = keptPoints;
      }
      if (ownList) applyLineSpacing(s->child("lvl1pPr"), &para);
      const bool gave = spacingOfLevel ? (level == 0 && givesLineSpacing(s->child("defPPr"))) ||
                                             givesLineSpacing(s->child(levelName.c_str()))
                                       : ownList && givesLineSpacing(s->child("lvl1pPr"));
      if (gave) reducible = s == cx.defaultTextStyle;
    }
    if (styles.empty() && fontRefColour != kQbNoColour) defaults.colour = fontRefColour;
    if (styles.empty() && !fontRefFace.empty()) defaults.latinFont = fontRefFace;
    if (cell != nullptr) {
      // A table style's text properties for the cell, under the paragraph's
      // and runs' own.
      if (cell->bold >= 0) defaults.bold = cell->bold != 0;
      if (cell->italic >= 0) defaults.italic = cell->italic != 0;
      if (cell->colour != kQbNoColour) defaults.colour = cell->colour;
      if (!cell->font.empty()) defaults.latinFont = cell->font;
    }
    applyParaProps(pPr, colour, &para, &bullet, &defaults);
    if (givesLineSpacing(pPr)) reducible = true;
    if (reducible && reduction > 0) {
      if (para.lineSpacingPoints > 0) {
        para.lineSpacingPoints = para.lineSpacingPoints / 100 * (100000 - reduction) / 100000 * 100;
      } else {
        const int64_t percent = (para.lineSpacing > 0 ? para.lineSpacing : 100000) / 1000;
        para.lineSpacing = static_cast<int32_t>(percent * (100000 - reduction) / 100000 * 1000);
      }
    }
    bool any = false;
    // A bullet without a colour of its own takes the text colour of the
    // paragraph's last run: the colour the run's properties give, not the
    // hyperlink colour a link run is shown in.
    uint32_t textColour = kQbNoColour;
    const bool fieldOnly = pn->child("r") == nullptr && pn->child("br") == nullptr;
    for (const auto& rn : pn->children) {
      if (rn->name == "r" || rn->name == "fld") {
        SlideTextRun run = defaults;
        applyRunPropsImpl(rn->child("rPr"), colour, &run);
        // A run's own properties give its character spacing, 0 when they
        // name none; only a run without them takes the levels'.
        if (rn->child("rPr") != nullptr && rn->child("rPr")->attr("spc") == nullptr) run.spacing = 0;
        textColour = run.colour;
        if (const PptxXmlNode* click = rn->path("rPr/hlinkClick")) run.link = clickAction(click, cx.part);
        if (run.hyperlink) {
          // Link text shows in the theme's hyperlink colour, underlined,
          // unless the run gives its own colour.
          const PptxXmlNode* rPr = rn->child("rPr");
          uint32_t link;
          if ((rPr == nullptr || rPr->child("solidFill") == nullptr) && cx.theme != nullptr &&
              cx.theme->schemeColour("hlink", &link)) {
            run.colour = link;
          }
          if (rPr == nullptr || rPr->attr("u") == nullptr) run.underline = true;
        }
        const PptxXmlNode* t = rn->child("t");
        std::string text = t != nullptr ? t->text : std::string();
        if (rn->name == "fld") {
          const char* type = rn->attr("type");
          if (type != nullptr && std::strcmp(type, "slidenum") == 0 && cx.pageKind == SlidePageRecord::kSlide) {
            // Numbered from the presentation's first slide number.
            text = std::to_string(static_cast<int64_t>(m_nFirstSlideNumber) + m_nCurrentSlide - 1);
          } else if (fieldOnly && shape->placeholderFromPptx && shape->placeholder == 6) {
            // A date placeholder holding nothing but its field shows the
            // day it is opened, whatever date was saved in it.
            text = todaysDate();
          }
        }
        run.text = utf8ToUtf16(text);
        if (const PptxXmlNode* rPr = rn->child("rPr")) {
          // Hebrew and Arabic runs read right to left.
          const char* lang = rPr->attr("lang");
          if (lang != nullptr) {
            run.rightToLeft = std::strncmp(lang, "he", 2) == 0 || std::strncmp(lang, "ar-", 3) == 0;
          }
        }
        resolveThemeFonts(cx.theme, &run);
        any = any || !run.text.empty();
        SlidePushSymbolRuns(std::move(run), &para.runs);
      } else if (rn->name == "m" && rn->prefix == "a14") {
        // Office Math: an equation run in the paragraph's text.
        SlideTextRun run = defaults;
        run.equation = equationOf(rn.get(), cx.defaultTextStyle);
        if (run.equation != nullptr) {
          any = true;
          para.runs.push_back(std::move(run));
        }
      } else if (rn->name == "br") {
        SlideTextRun run = defaults;
        applyRunPropsImpl(rn->child("rPr"), colour, &run);
        textColour = run.colour;
        run.text = u"\v";
        para.runs.push_back(std::move(run));
      }
    }
    if (shape->fontScale != 100000) {
      for (SlideTextRun& r : para.runs) {
        r.size = static_cast<int32_t>(static_cast<int64_t>(r.size) * shape->fontScale / 100000);
      }
      defaults.size = static_cast<int32_t>(static_cast<int64_t>(defaults.size) * shape->fontScale / 100000);
    }
    para.endRun = defaults;
    applyRunPropsImpl(pn->child("endParaRPr"), colour, &para.endRun);
    const PptxXmlNode* endPr = pn->child("endParaRPr");
    if (shape->fontScale != 100000 && endPr != nullptr && endPr->attr("sz") != nullptr) {
      // The paragraph's own end size shrinks with its runs.
      para.endRun.size = static_cast<int32_t>(static_cast<int64_t>(para.endRun.size) * shape->fontScale / 100000);
    }
    // A paragraph end whose fill comes after its fonts (out of the schema's
    // order) makes the shape's frame a highlighted one.
    if (const PptxXmlNode* end = pn->child("endParaRPr")) {
      bool fonts = false;
      for (const auto& c : end->children) {
        const std::string& k = c->name;
        if (k == "latin" || k == "ea" || k == "cs" || k == "sym") fonts = true;
        if (fonts && (k == "solidFill" || k == "gradFill" || k == "blipFill" || k == "pattFill" || k == "grpFill" ||
                      k == "noFill")) {
          shape->highlight = true;
        }
      }
    }
    resolveThemeFonts(cx.theme, &para.endRun);
    if (any && bullet.kind == 1) {
      para.bullet = bullet.ch;
    } else if (any && bullet.kind == 2) {
      // An empty paragraph shows no number and takes none, so the list
      // around it keeps counting.
      const bool levelGiven = pPr != nullptr && pPr->attr("lvl") != nullptr;
      para.bullet = numberText(bullet.scheme, numbering.next(bullet.scheme, level, levelGiven, bullet.startAt));
      para.bulletNumbered = true;
      para.numberFormat = schemeFormat(bullet.scheme);
    }
    // Space in percent of a line, counted in whole points: a line is 100 / 81
    // of the paragraph's largest size, the paragraph mark's only when the
    // paragraph holds no text.
    int32_t largest = 0;
    for (const SlideTextRun& r : para.runs) {
      if (!r.text.empty() && r.size > largest) largest = r.size;
    }
    if (largest == 0) largest = para.endRun.size;
    if (para.spaceBeforePercent >= 0) {
      para.spaceBefore = static_cast<int32_t>(static_cast<int64_t>(largest) * para.spaceBeforePercent / 8100000) * 20;
    }
    if (para.spaceAfterPercent >= 0) {
      para.spaceAfter = static_cast<int32_t>(static_cast<int64_t>(largest) * para.spaceAfterPercent / 8100000) * 20;
    }
    para.bulletColour = bullet.colour != kQbNoColour ? bullet.colour : textColour;
    const int32_t baseSize = !para.runs.empty() ? para.runs.front().size : para.endRun.size;
    para.bulletSize = bullet.sizePoints > 0 ? bullet.sizePoints
                                            : static_cast<int32_t>(static_cast<int64_t>(baseSize) * bullet.sizePct / 100000);
    para.bulletFont = bullet.font;
    resolveThemeFont(cx.theme, &para.bulletFont);
    shape->paragraphs.push_back(std::move(para));
  }
  // No space above the first paragraph of a text nor below its last.
  if (!shape->paragraphs.empty()) {
    shape->paragraphs.front().spaceBefore = 0;
    shape->paragraphs.back().spaceAfter = 0;
  }
}

const DmlTheme* PptxLoader::mappedTheme(MasterInfo* master, const PptxXmlNode* mapping) {
  static const char* const kNames[4] = {"tx1", "bg1", "tx2", "bg2"};
  std::string key = master->part;
  int32_t slots[4];
  for (int i = 0; i < 4; ++i) {
    slots[i] = DmlTheme::slotOf(mapping->attr(kNames[i]));
    key += "|" + std::to_string(slots[i]);
  }
  auto found = m_mappedThemes.find(key);
  if (found != m_mappedThemes.end()) return found->second.get();
  auto theme = std::make_unique<DmlTheme>();
  if (!master->relId.empty()) {
    XmlHandlerBinding binding = {theme.get(), 0, 0};
    m_pPackage->readDrawingTheme(binding, master->relId.c_str());
  }
  theme->setMapping(slots[0], slots[1], slots[2], slots[3]);
  const DmlTheme* out = theme.get();
  m_mappedThemes[key] = std::move(theme);
  return out;
}

void PptxLoader::fillRecord(SlidePageRecord* record, const std::string& part, const PptxXmlNode* root,
                            const LayoutInfo* layout, MasterInfo* master) {
  record->width = m_nSlideW;
  record->height = m_nSlideH;
  Context cx;
  cx.part = part;
  cx.layout = record->kind == SlidePageRecord::kSlide && layout != nullptr ? layout->tree.get() : nullptr;
  cx.master = master != nullptr ? master->tree.get() : nullptr;
  cx.theme = master != nullptr ? master->theme.get() : nullptr;
  // A page's colour-map override, or for a slide its layout's, maps the
  // theme's colours for the page in place of the master's map.
  const PptxXmlNode* mapping = root != nullptr ? root->path("clrMapOvr/overrideClrMapping") : nullptr;
  if (mapping == nullptr && record->kind == SlidePageRecord::kSlide && layout != nullptr && layout->tree != nullptr) {
    mapping = layout->tree->path("clrMapOvr/overrideClrMapping");
  }
  if (mapping != nullptr && master != nullptr) cx.theme = mappedTheme(master, mapping);
  cx.defaultTextStyle = m_presentation->child("defaultTextStyle");
  cx.pageKind = record->kind;
  if (master != nullptr) {
    if (!master->themeTreeRead) {
      master->themeTreeRead = true;
      master->themePart = relatedPart(master->part, "theme");
      if (!master->themePart.empty()) {
        master->themeTree = PptxXmlNode::parsePart(m_pPackage, master->themePart.c_str());
      }
    }
    if (master->themeTree != nullptr) {
      cx.themePart = master->themePart;
      cx.effectStyles = master->themeTree->path("themeElements/fmtScheme/effectStyleLst");
      cx.fillStyles = master->themeTree->path("themeElements/fmtScheme/fillStyleLst");
      cx.backgroundFillStyles = master->themeTree->path("themeElements/fmtScheme/bgFillStyleLst");
      cx.lineStyles = master->themeTree->path("themeElements/fmtScheme/lnStyleLst");
    }
  }
  if (record->kind != SlidePageRecord::kMaster) {
    record->showMasterShapes = root->attrBool("showMasterSp", true);
    // A slide follows its master's scheme and background always, its
    // objects while both it and its layout show them.
    if (record->kind == SlidePageRecord::kSlide) {
      const bool layoutShows = cx.layout == nullptr || cx.layout->attrBool("showMasterSp", true);
      record->masterUseFlags = layoutShows && record->showMasterShapes ? 7 : 6;
    }
    if (master != nullptr && layout != nullptr) {
      record->masterIdWord = masterIdWord(master->id, layoutNumber(master, layout->part));
    }
  }
  const PptxXmlNode* cSld = root->child("cSld");
  readBackground(cSld, cx, &record->background);
  // The background the page shows (its own, else its layout's, else its
  // master's) for shapes filled with it.
  cx.pageBackground = record->background;
  const std::pair<const PptxXmlNode*, const std::string*> parents[2] = {
      {cx.layout, layout != nullptr ? &layout->part : nullptr}, {cx.master, master != nullptr ? &master->part : nullptr}};
  for (const auto& parent : parents) {
    if (cx.pageBackground.kind != 0 || parent.first == nullptr || parent.first == root) continue;
    Context from = cx;
    from.part = *parent.second;
    readBackground(parent.first->child("cSld"), from, &cx.pageBackground);
  }
  // Under a colour-map override the inherited background takes the page's
  // colours: the page shows it as its own.
  if (mapping != nullptr && record->background.kind == 0) record->background = cx.pageBackground;
  if (record->kind != SlidePageRecord::kSlide) {
    cx.numbered = Context::kWithoutNumbered;
  } else if (record->showMasterShapes) {
    // The master's and the layout's own shapes that show the slide number,
    // behind the slide's shapes, as the pages they come from would show them.
    const bool layoutShowsMaster =
        cx.layout == nullptr || cx.layout->attrBool("showMasterSp", true);
    for (const auto& parent : {parents[1], parents[0]}) {
      if (parent.first == nullptr || parent.first == root ||
          (parent.first == cx.master && !layoutShowsMaster)) {
        continue;
      }
      const PptxXmlNode* tree = parent.first->path("cSld/spTree");
      if (tree == nullptr) continue;
      Context from = cx;
      from.part = *parent.second;
      from.numbered = Context::kOnlyNumbered;
      convertChildren(tree, from, &record->shapes, 0);
    }
  }
  convertTree(cSld != nullptr ? cSld->child("spTree") : nullptr, cx, record);
  if (record->kind == SlidePageRecord::kSlide) addLegacyPictures(cx, record);
}

std::unique_ptr<SlidePageRecord> PptxLoader::loadSlide(int32_t n, std::string* layoutKey,
                                                        std::string* masterKey) {
  if (m_slideIds.empty()) return nullptr;
  if (n < 1 || n > slideCount()) n = 1;
  const std::string& rid = m_slideIds[static_cast<size_t>(n - 1)];
  const std::string part = targetOf(m_presentationPart, rid.c_str());
  auto record = std::make_unique<SlidePageRecord>();
  record->kind = SlidePageRecord::kSlide;
  record->fromPptx = true;
  record->number = n;
  record->width = m_nSlideW;
  record->height = m_nSlideH;
  std::unique_ptr<PptxXmlNode> tree = part.empty() ? nullptr : PptxXmlNode::parsePart(m_pPackage, part.c_str());
  if (tree == nullptr) return record;  // an empty page
  LayoutInfo* layout = layoutOfSlide(rid, part);
  MasterInfo* master = layout != nullptr && !layout->masterPart.empty() ? masterByPart(layout->masterPart) : nullptr;
  if (layoutKey != nullptr) *layoutKey = layout != nullptr ? layout->part : std::string();
  if (masterKey != nullptr) *masterKey = master != nullptr ? master->part : std::string();
  m_nCurrentSlide = n;
  record->hidden = tree->attr("show") != nullptr && !tree->attrBool("show", true);
  fillRecord(record.get(), part, tree.get(), layout, master);
  readSlideShow(tree.get(), master, record.get());
  readComments(part, record.get());
  readNotes(part, master, record.get());
  // Only layouts and masters keep their relationships: one slide's at a time.
  m_rels.erase(part);
  return record;
}

void PptxLoader::readSlideShow(const PptxXmlNode* root, MasterInfo* master,
                               SlidePageRecord* record) {
  // The slide's own children, and those of the branch markup compatibility
  // picks; a later transition or timing replaces an earlier one.
  const PptxXmlNode* transition = nullptr;
  const PptxXmlNode* timing = nullptr;
  auto take = [&](const PptxXmlNode* n) {
    if (n->name == "transition") transition = n;
    if (n->name == "timing") timing = n;
  };
  for (const auto& c : root->children) {
    if (c->name != "AlternateContent") {
      take(c.get());
      continue;
    }
    const PptxXmlNode* pick = nullptr;
    for (const auto& branch : c->children) {
      if (branch->name == "Choice" && choiceUnderstood(branch->attr("Requires"), true)) {
        pick = branch.get();
        break;
      }
    }
    if (pick == nullptr) pick = c->child("Fallback");
    if (pick == nullptr) continue;
    for (const auto& inner : pick->children) take(inner.get());
  }
  if (transition != nullptr) {
    record->transition = std::make_unique<PptxTransition>();
    record->transition->read(transition);
  }
  std::unique_ptr<PptxTimeRoot> tree = PptxTimeRoot::read(timing);
  if (tree == nullptr) return;
  Context cx;
  cx.theme = master != nullptr ? master->theme.get() : nullptr;
  record->animations = PptxAnimationConverter::convert(
      *tree, [&cx](const PptxXmlNode* holder, uint32_t* out) { return cx.colour(holder, out); });
}

std::unique_ptr<SlidePageRecord> PptxLoader::loadLayout(const std::string& key) {
  LayoutInfo* layout = nullptr;
  for (auto& l : m_layouts) {
    if (l->part == key) layout = l.get();
  }
  if (layout == nullptr) return nullptr;
  MasterInfo* master = layout->masterPart.empty() ? nullptr : masterByPart(layout->masterPart);
  auto record = std::make_unique<SlidePageRecord>();
  record->kind = SlidePageRecord::kLayout;
  record->fromPptx = true;
  fillRecord(record.get(), layout->part, layout->tree.get(), layout, master);
  return record;
}

std::unique_ptr<SlidePageRecord> PptxLoader::loadMaster(const std::string& key) {
  MasterInfo* master = masterByPart(key);
  if (master == nullptr) return nullptr;
  auto record = std::make_unique<SlidePageRecord>();
  record->kind = SlidePageRecord::kMaster;
  record->fromPptx = true;
  fillRecord(record.get(), master->part, master->tree.get(), nullptr, master);
  return record;
}

// ---- comments ----------------------------------------------------------------

void PptxLoader::readComments(const std::string& slidePart, SlidePageRecord* record) {
  const std::string part = relatedPart(slidePart, "comments");
  if (part.empty()) return;
  std::unique_ptr<PptxXmlNode> list = PptxXmlNode::parsePart(m_pPackage, part.c_str());
  if (list == nullptr) return;
  // The record being read is not cleared between comments: a comment
  // without a text keeps the one before it.
  SlideComment current;
  std::vector<SlideComment> comments;
  for (const auto& cm : list->children) {
    if (cm->name != "cm") continue;
    if (comments.size() >= kMaxComments) break;
    for (const auto& a : cm->attributes) {
      const size_t colon = a.first.find(':');
      const char first = a.first[colon == std::string::npos ? 0 : colon + 1];
      if (first == 'i') current.index = clampInt(std::strtoll(a.second.c_str(), nullptr, 10), 0, 0x7FFFFFFF);
    }
    if (const PptxXmlNode* pos = cm->child("pos")) {
      current.x = clampInt(pos->attrInt("x", 0), -0x7FFFFFFF, 0x7FFFFFFF);
      current.y = clampInt(pos->attrInt("y", 0), -0x7FFFFFFF, 0x7FFFFFFF);
    }
    if (const PptxXmlNode* text = cm->child("text")) current.text = utf8ToUtf16(text->text);
    comments.push_back(current);
  }
  record->comments = std::move(comments);
}

// ---- notes pages ---------------------------------------------------------------

void PptxLoader::readNotes(const std::string& slidePart, MasterInfo* master, SlidePageRecord* record) {
  const std::string part = relatedPart(slidePart, "notesSlide");
  if (part.empty()) return;
  std::unique_ptr<PptxXmlNode> tree = PptxXmlNode::parsePart(m_pPackage, part.c_str());
  const PptxXmlNode* spTree = tree != nullptr ? tree->path("cSld/spTree") : nullptr;
  if (spTree == nullptr) return;
  // The notes master gives the body its place and its text style.
  const std::string notesMaster = relatedPart(part, "notesMaster");
  if (!notesMaster.empty() && notesMaster != m_notesMasterPart) {
    m_notesMasterPart = notesMaster;
    m_notesMaster = PptxXmlNode::parsePart(m_pPackage, notesMaster.c_str());
  }
  Context cx;
  cx.part = part;
  cx.pageKind = SlidePageRecord::kNotes;
  cx.master = notesMaster.empty() ? nullptr : m_notesMaster.get();
  cx.theme = master != nullptr ? master->theme.get() : nullptr;
  cx.defaultTextStyle = m_presentation->child("defaultTextStyle");
  for (const auto& c : spTree->children) {
    if (c->name != "sp") continue;
    const PlaceholderKey key = placeholderOf(c.get());
    if (!key.present || key.type != "body") continue;
    std::unique_ptr<QbShape> shape = convertShape(c.get(), cx);
    if (shape == nullptr || shape->paragraphs.empty()) continue;
    shape->placeholder = 12;
    shape->placeholderFromPptx = false;
    record->notes.push_back(std::move(shape));
  }
  m_rels.erase(part);
}
