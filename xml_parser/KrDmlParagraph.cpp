/*
 * Sorts the child elements of a DrawingML paragraph to objects that collect their content. The
 * paragraph's start callback looks at the element name, makes or reuses a run, field or properties
 * object, and binds it as the handler in the callback frame. Runs and fields then stay bound for
 * their own children and gather text as each "t" ends. The paragraph owns all these objects, while
 * the properties makers are shared by all paragraphs and have to be installed before parsing for
 * properties to be kept.
 */
#include "xml_parser/KrDmlParagraph.h"

#include <cstring>
#include <new>
#include <string>

namespace {

KrDmlPropsMaker g_paragraphProps = nullptr;
KrDmlPropsMaker g_runProps = nullptr;

// The element's name without its namespace prefix.
const char* localName(const XmlElementInfo* e) {
  if (e == nullptr || e->name == nullptr) return "";
  const char* colon = std::strrchr(e->name, ':');
  return colon != nullptr ? colon + 1 : e->name;
}

const char* attribute(const XmlElementInfo* e, const char* name) {
  if (e == nullptr || e->attributes == nullptr) return nullptr;
  // Names and values alternate up to a null name. Prefixes are ignored and the first match wins,
  // so "r:id" answers a search for "id".
  for (const char** a = e->attributes; a[0] != nullptr; a += 2) {
    const char* colon = std::strrchr(a[0], ':');
    if (std::strcmp(colon != nullptr ? colon + 1 : a[0], name) == 0) return a[1];
  }
  return nullptr;
}

KrString fromUtf8(const char* text, int32_t length) {
  // The copy bounds the text by its length and gives the conversion the terminator it needs.
  return text != nullptr ? KrString::fromCodePage(65001, std::string(text, static_cast<size_t>(
                                                                               length)).c_str())
                         : KrString();
}

}  // namespace

int32_t KrDmlRun::CallbackStartElement(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  return 1;
}

int32_t KrDmlRun::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  // A run may hold its text in several "t" pieces: they join.
  if (std::strcmp(localName(e), "t") == 0 && e->text != nullptr)
    m_text += fromUtf8(e->text, e->textLength);
  return 1;
}

int32_t KrDmlField::CallbackStartElement(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  // An empty "t" still ends: a slide number saved without text reads "*".
  if (std::strcmp(localName(frame->element), "t") == 0) frame->flags |= kXmlAlwaysEnd;
  return 1;
}

int32_t KrDmlField::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (std::strcmp(localName(e), "t") != 0) return 1;
  if (e->text != nullptr) m_text += fromUtf8(e->text, e->textLength);
  // Relies on the type having been set when "fld" started. The whole text gathered so far is
  // tested, so an empty "t" turns into "*".
  if (m_type == "slidenum") m_text = KrDmlSlideNumberText(m_text);
  return 1;
}

KrString KrDmlSlideNumberText(const KrString& text) {
  // A slide number saved as anything but digits (the "<#>" of a layout)
  // stands for the number the page gives it later.
  const int32_t n = text.length();
  if (n > 0) {
    // Only the last character decides: "Page 7" is kept whole, "<#>" and an empty text become "*".
    const uint16_t last = text.at(n - 1).ucs;
    if (last >= '0' && last <= '9') return text;
  }
  return KrString::fromCodePage(65001, "*");
}

void KrDmlParagraph::installPropsMakers(KrDmlPropsMaker paragraph, KrDmlPropsMaker run) {
  g_paragraphProps = paragraph;
  g_runProps = run;
}

KrDmlParagraph::~KrDmlParagraph() {
  delete m_pParaProps;
  delete m_pField;
  delete m_pEndParaProps;
  for (KrDmlRun* r : m_runs) delete r;
  m_runs.clear();
}

int32_t KrDmlParagraph::CallbackStartElement(XmlCallbackFrame* frame) {
  frame->binding.handler = this;
  const XmlElementInfo* e = frame->element;
  const char* name = localName(e);
  XmlHandler* receiver = nullptr;
  if (std::strcmp(name, "fld") == 0) {
    if (m_pField == nullptr) m_pField = new (std::nothrow) KrDmlField(m_pImporter);
    if (m_pField != nullptr) {
      // The index is zero-based: after two runs it is 1, and with no run before the field it stays
      // -1.
      if (!m_runs.empty()) m_pField->m_nRunIndex = static_cast<int32_t>(m_runs.size()) - 1;
      const char* id = attribute(e, "id");
      const char* type = attribute(e, "type");
      m_pField->m_id = id != nullptr ? fromUtf8(id, static_cast<int32_t>(std::strlen(id))) : KrString();
      m_pField->m_type =
          type != nullptr ? fromUtf8(type, static_cast<int32_t>(std::strlen(type))) : KrString();
      receiver = m_pField;
    }
  } else if (std::strcmp(name, "r") == 0 || std::strcmp(name, "m") == 0 ||
             std::strcmp(name, "br") == 0) {
    if (static_cast<int32_t>(m_runs.size()) < kMaxRuns) {
      // Of the three names only "br" begins with 'b'.
      KrDmlRun* run = new (std::nothrow) KrDmlRun(this, name[0] == 'b');
      if (run != nullptr) {
        try {
          m_runs.push_back(run);
          receiver = run;
        } catch (const std::bad_alloc&) {
          // The list did not take the run, so it is freed here; the receiver stays null and the
          // element is skipped.
          delete run;
        }
      }
    }
  } else if (std::strcmp(name, "pPr") == 0) {
    KrDmlProps* p = g_paragraphProps != nullptr ? g_paragraphProps(m_pImporter, e) : nullptr;
    if (p != nullptr) {
      // The earlier properties go only once a replacement exists, so a maker that answers null
      // leaves them in place.
      delete m_pParaProps;
      m_pParaProps = p;
      receiver = p;
    }
  } else if (std::strcmp(name, "endParaRPr") == 0) {
    if (m_pEndParaProps == nullptr && g_runProps != nullptr)
      m_pEndParaProps = g_runProps(m_pImporter, e);
    receiver = m_pEndParaProps;
  }
  if (receiver != nullptr) {
    frame->binding.handler = receiver;
  } else {
    frame->flags |= kXmlSkip;
  }
  return 1;
}
