/*
 * Builds an owned tree of XML nodes from a package part or a byte buffer, and looks up attributes
 * and children in it. Both parse functions bind a TreeBuilder to the reader, whose start and end
 * callbacks grow the tree along a stack of open elements, then call take for the root. Lookups
 * mostly go by local name, ignoring the namespace prefix.
 */
#include "ppt/pptx/PptxXmlNode.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "xml_parser/OoxmlPackage.h"
#include "xml_parser/XmlReader.h"

namespace {

const char* localOf(const char* qualified) {
  const char* colon = std::strrchr(qualified, ':');
  return colon != nullptr ? colon + 1 : qualified;
}

// Builds the tree from the reader's callbacks. Elements past the depth or
// node limit are skipped whole; passing the node limit fails the part.
class TreeBuilder : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    // The order matters: an element refused for depth isn't counted, so deep nesting alone doesn't
    // use up the node limit. Nothing is pushed for a skipped element, so the stack relies on
    // getting no end callback for it.
    if (m_failed || m_stack.size() >= static_cast<size_t>(PptxXmlNode::kMaxDepth) ||
        ++m_count > PptxXmlNode::kMaxNodes) {
      if (m_count > PptxXmlNode::kMaxNodes) m_failed = true;
      frame->flags |= kXmlSkip;
      return 1;
    }
    auto node = std::make_unique<PptxXmlNode>();
    const char* q = frame->element->name;
    const char* local = localOf(q);
    node->name = local;
    // Leaves out the colon: for "p14:vortex" the local name starts at 4, so the prefix takes 3
    // characters.
    if (local != q) node->prefix.assign(q, static_cast<size_t>(local - q - 1));
    for (const char** a = frame->element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
      node->attributes.emplace_back(a[0], a[1] != nullptr ? a[1] : "");
    }
    // Taken before the move. The pointer stays good on the stack because growing a children vector
    // moves the owners, not the nodes.
    PptxXmlNode* raw = node.get();
    if (m_stack.empty()) {
      if (m_root != nullptr) {
        frame->flags |= kXmlSkip;
        return 1;
      }
      m_root = std::move(node);
    } else {
      m_stack.back()->children.push_back(std::move(node));
    }
    m_stack.push_back(raw);
    // Every pushed node needs its end callback to be popped; take refuses a tree while the stack
    // isn't empty.
    frame->flags |= kXmlAlwaysEnd;
    frame->binding.handler = this;
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    if (m_stack.empty()) return 1;
    PptxXmlNode* node = m_stack.back();
    m_stack.pop_back();
    if (frame->element != nullptr && frame->element->text != nullptr &&
        frame->element->textLength > 0) {
      node->text.assign(frame->element->text, static_cast<size_t>(frame->element->textLength));
    }
    return 1;
  }
  std::unique_ptr<PptxXmlNode> take() {
    // Also null when no element was seen. The root is moved out, so a second call gets nothing.
    if (m_failed || !m_stack.empty()) return nullptr;
    return std::move(m_root);
  }

 private:
  std::unique_ptr<PptxXmlNode> m_root;
  std::vector<PptxXmlNode*> m_stack;  // borrowed, inside m_root
  int32_t m_count = 0;
  bool m_failed = false;
};

}  // namespace

// The first match wins, so id and r:id are the same here; use attrQualified to tell them apart.
// The result points into this node.
const char* PptxXmlNode::attr(const char* localName) const {
  for (const auto& a : attributes) {
    if (std::strcmp(localOf(a.first.c_str()), localName) == 0) return a.second.c_str();
  }
  return nullptr;
}

const char* PptxXmlNode::attrQualified(const char* qualified) const {
  for (const auto& a : attributes) {
    if (a.first == qualified) return a.second.c_str();
  }
  return nullptr;
}

int64_t PptxXmlNode::attrInt(const char* localName, int64_t fallback) const {
  const char* v = attr(localName);
  if (v == nullptr || *v == 0) return fallback;
  char* end = nullptr;
  // Trailing text is ignored, so "12pt" gives 12; without leading digits the fallback is returned.
  const long long n = std::strtoll(v, &end, 10);
  if (end == v) return fallback;
  return n;
}

bool PptxXmlNode::attrBool(const char* localName, bool fallback) const {
  const char* v = attr(localName);
  if (v == nullptr) return fallback;
  // The fallback covers just a missing attribute; any other value, such as "off", is false.
  return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "on") == 0;
}

const PptxXmlNode* PptxXmlNode::child(const char* localName) const {
  for (const auto& c : children) {
    if (c->name == localName) return c.get();
  }
  return nullptr;
}

const PptxXmlNode* PptxXmlNode::path(const char* slashPath) const {
  const PptxXmlNode* at = this;
  std::string part;
  for (const char* p = slashPath;; ++p) {
    if (*p == '/' || *p == 0) {
      // For "a/b" this finds the first a, then b inside it. There is no going back to a second a
      // if the first has no b.
      at = at->child(part.c_str());
      if (at == nullptr || *p == 0) return at;
      part.clear();
    } else {
      part += *p;
    }
  }
}

std::unique_ptr<PptxXmlNode> PptxXmlNode::parsePart(OoxmlPackage* package, const char* partName) {
  if (package == nullptr || partName == nullptr) return nullptr;
  TreeBuilder builder;
  XmlHandlerBinding binding = {&builder, 0, 0};
  if (!package->readPart(partName, binding, false)) return nullptr;
  return builder.take();
}

std::unique_ptr<PptxXmlNode> PptxXmlNode::parseBytes(const char* bytes, size_t size) {
  // The upper bound keeps the size within int32_t for the cast below.
  if (bytes == nullptr || size == 0 || size > 0x7FFFFFF0u) return nullptr;
  XmlReader* context = new (std::nothrow) XmlReader();
  if (context == nullptr) return nullptr;
  XmlReader::reset(context);
  KrMemStream* stream =
      new KrMemStream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes)), static_cast<int32_t>(size));
  TreeBuilder builder;
  XmlHandlerBinding binding = {&builder, 0, 0};
  bool ok = false;
  try {
    ok = XmlReader::parse(stream, &binding, context);
  } catch (...) {
    ok = false;
  }
  XmlReader::release(context);
  delete context;
  delete stream;
  return ok ? builder.take() : nullptr;
}
