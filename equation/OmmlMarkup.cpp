/*
 * Runs a markup string through the XML reader under an added root element and hands back the
 * equation it produces. The handler creates the equation at the first matching start tag, passes
 * it that tag and later its end tag. take() gives the equation up only when the end was seen and
 * nothing was refused. Escaping is a separate helper that shares no state with the parse.
 */
#include "equation/OmmlMarkup.h"

#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "xml_parser/XmlReader.h"

namespace {

// Routes the first top-level equation element to one equation object.
class MarkupHost : public XmlHandler {
 public:
  MarkupHost(int32_t hostKind, const OmmlRunStyle* style) : m_hostKind(hostKind), m_style(style) {}
  int32_t CallbackStartElement(XmlCallbackFrame* f) override {
    const char* name = f->element->name;
    // While an equation is held, further candidates are ignored, so a second m:oMath beside the
    // first changes nothing.
    if (m_equation != nullptr || name == nullptr ||
        (std::strcmp(name, "m:oMathPara") != 0 && std::strcmp(name, "m:oMath") != 0)) {
      return 1;
    }
    m_equation.reset(new (std::nothrow) OmmlEquation(m_hostKind));
    if (m_equation != nullptr && m_style != nullptr) m_equation->setPresentationRunStyle(*m_style);
    if (m_equation == nullptr || m_equation->startElement(f) == 0) {
      m_equation.reset();
      // A refusal is final: a later element may still create an equation, but take() then answers
      // null.
      m_refused = true;
      f->flags |= kXmlSkip;
    }
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* f) override {
    if (m_equation != nullptr && !m_ended && m_equation->ownsEnd(f)) {
      m_equation->endElement(f);
      m_ended = true;
    }
    return 1;
  }
  std::unique_ptr<OmmlEquation> take() {
    if (m_refused || !m_ended) return nullptr;
    return std::move(m_equation);
  }

 private:
  std::unique_ptr<OmmlEquation> m_equation;
  int32_t m_hostKind;
  const OmmlRunStyle* m_style;
  bool m_ended = false;
  bool m_refused = false;
};

}  // namespace

std::unique_ptr<OmmlEquation> OmmlEquationFromMarkup(const std::string& markup, int32_t hostKind,
                                                     const OmmlRunStyle* presentationStyle) {
  if (markup.empty() || markup.size() > 0x7FFFFFF0u) return nullptr;
  std::unique_ptr<XmlReader> context(new (std::nothrow) XmlReader());
  if (context == nullptr) return nullptr;
  XmlReader::reset(context.get());
  // Inside a holder element: the reader hands an element's end to its
  // parent's handler, and the equation's end must reach the host.
  std::string bytes;
  try {
    bytes.reserve(markup.size() + 16);
    bytes = "<holder>" + markup + "</holder>";
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  KrMemStream stream(reinterpret_cast<uint8_t*>(&bytes[0]), static_cast<int32_t>(bytes.size()));
  MarkupHost host(hostKind, presentationStyle);
  XmlHandlerBinding binding = {&host, 0, 0};
  const bool ok = XmlReader::parse(&stream, &binding, context.get());
  // The stream is a local over the local bytes, so the context drops its pointer before it is
  // released.
  context->stream = nullptr;
  XmlReader::release(context.get());
  // Malformed markup after a complete equation also gives null; the host destroys the equation it
  // still holds.
  if (!ok) return nullptr;
  return host.take();
}

// An apostrophe passes through unchanged, so an attribute value must stand in double quotes. Text
// that is already escaped has its ampersands escaped again.
void OmmlAppendEscaped(std::string* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c; break;
    }
  }
}
