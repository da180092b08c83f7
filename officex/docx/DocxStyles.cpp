#include "officex/docx/DocxStyles.h"

#include <algorithm>
#include <cstring>

int32_t DocxStyles::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  switch (state) {
    case kRoot:
      if (std::strcmp(name, "w:docDefaults") == 0) {
        frame->binding.user1 = kDefaults;
      } else if (std::strcmp(name, "w:style") == 0) {
        auto style = std::make_unique<DocxStyle>();
        const char* id = DocxAttr(e, "w:styleId");
        const char* type = DocxAttr(e, "w:type");
        style->id = id != nullptr ? id : "";
        style->type = type != nullptr ? type : "paragraph";
        style->isDefault =
            DocxAttr(e, "w:default") != nullptr && DocxOnOff(DocxAttr(e, "w:default"));
        m_styles.push_back(std::move(style));
        frame->binding.user1 = kStyle;
        frame->binding.user2 = m_styles.size() - 1;
      } else if (std::strcmp(name, "w:styles") != 0) {
        frame->flags |= kXmlSkip;
      }
      break;
    case kDefaults:
      if (std::strcmp(name, "w:rPrDefault") == 0) {
        frame->binding.user1 = kRunDefault;
      } else if (std::strcmp(name, "w:pPrDefault") == 0) {
        frame->binding.user1 = kParaDefault;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kRunDefault:
      if (std::strcmp(name, "w:rPr") == 0) {
        frame->binding.handler = &m_defaultRun;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kParaDefault:
      if (std::strcmp(name, "w:pPr") == 0) {
        frame->binding.handler = &m_defaultPara;
        frame->binding.user1 = 7;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kStyle: {
      DocxStyle* style = m_styles[frame->binding.user2].get();
      const char* v = DocxAttr(e, "w:val");
      std::string value = v != nullptr ? v : "";
      frame->flags |= kXmlSkip;
      if (std::strcmp(name, "w:name") == 0) {
        style->name = value;
      } else if (std::strcmp(name, "w:basedOn") == 0) {
        style->basedOn = value;
      } else if (std::strcmp(name, "w:link") == 0) {
        style->link = value;
      } else if (std::strcmp(name, "w:pPr") == 0) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.handler = &style->paraProps;
        frame->binding.user1 = 7;
      } else if (std::strcmp(name, "w:rPr") == 0) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.handler = &style->runProps;
      }
      break;
    }
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

const DocxStyle* DocxStyles::find(const char* id) const {
  if (id == nullptr) return nullptr;
  for (const auto& s : m_styles) {
    if (s->id == id) return s.get();
  }
  return nullptr;
}

const DocxStyle* DocxStyles::defaultStyle(const char* type) const {
  for (const auto& s : m_styles) {
    if (s->isDefault && s->type == type) return s.get();
  }
  return nullptr;
}

std::vector<const DocxStyle*> DocxStyles::chain(const char* id) const {
  std::vector<const DocxStyle*> out;
  const DocxStyle* s = find(id);
  while (s != nullptr && static_cast<int32_t>(out.size()) < kMaxChain) {
    if (std::find(out.begin(), out.end(), s) != out.end()) break;
    out.push_back(s);
    s = s->basedOn.empty() ? nullptr : find(s->basedOn.c_str());
  }
  std::reverse(out.begin(), out.end());
  return out;
}

void DocxStyles::applyRunStyle(const char* id, KwpCharProps* props, const DocxApplyEnv& env) const {
  // The chain's own w:rStyle references are not followed again: a run
  // style's properties are its nodes.
  for (const DocxStyle* s : chain(id)) {
    DocxApplyEnv flat = env;
    flat.styles = nullptr;
    s->runProps.apply(props, flat);
  }
}

void DocxStyles::applyParaStyle(const char* id, KwpParaProps* props, const DocxApplyEnv& env,
                                int32_t defaultTab) const {
  for (const DocxStyle* s : chain(id)) {
    DocxApplyEnv flat = env;
    flat.styles = nullptr;
    s->paraProps.apply(props, flat, defaultTab);
  }
}

void DocxStyles::applyParaStyleRuns(const char* id, KwpCharProps* props,
                                    const DocxApplyEnv& env) const {
  applyRunStyle(id, props, env);
}
