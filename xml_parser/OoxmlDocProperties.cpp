/*
 * Fills flat property records from the end-element events of the two property parts and merges
 * them into the current document's properties. Each callback strips the prefix from the element
 * name, looks it up in tables that pair a name with a member pointer, and stores the converted
 * text. DocAppReader::read drives the whole: it parses the extended part into itself, runs a local
 * DocCoreReader for the core part, and hands both records over.
 */
#include "xml_parser/OoxmlDocProperties.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "xml_parser/OoxmlPackage.h"

namespace {

// The element's name after its prefix.
const char* LocalName(const char* name) {
  // The last colon counts: "dc:title" gives "title", and a name without a prefix is returned
  // unchanged. The result points into the given name.
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

// The element's text as a string; false for an empty text.
bool TextOf(const XmlElementInfo* e, KrString* out) {
  // The length only rules out empty text; the conversion itself gets just the pointer and so
  // relies on the text ending in a NUL.
  if (e->text == nullptr || e->textLength <= 0) return false;
  *out = KrString::fromCodePage(65001, e->text);
  return !out->isEmpty();
}

// The decimal number at the start of the text, held to the 32-bit range
// (a count from a file may have any number of digits).
int32_t Number(const XmlElementInfo* e) {
  if (e->text == nullptr) return 0;
  // Parsing stops at the first character that is not a digit, so "12 pages" gives 12 and text
  // without a leading number gives 0. "5000000000" fits 64 bits and is then held to 2147483647.
  const long long v = std::strtoll(e->text, nullptr, 10);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

int32_t DocCoreReader::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (e == nullptr || e->name == nullptr) return 1;
  const char* n = LocalName(e->name);
  // The one numeric core property, so it is handled before the table of strings.
  if (std::strcmp(n, "revision") == 0) {
    m_props.revision = Number(e);
    return 1;
  }
  struct Field {
    const char* name;
    KrString DocCoreProps::*field;
  };
  // To support another text property, add its local name and member here; names that are not
  // listed are ignored.
  static const Field kFields[] = {
      {"category", &DocCoreProps::category},     {"contentStatus", &DocCoreProps::contentStatus},
      {"contentType", &DocCoreProps::contentType}, {"created", &DocCoreProps::created},
      {"creator", &DocCoreProps::creator},       {"identifier", &DocCoreProps::identifier},
      {"description", &DocCoreProps::description}, {"keywords", &DocCoreProps::keywords},
      {"language", &DocCoreProps::language},     {"lastModifiedBy", &DocCoreProps::lastModifiedBy},
      {"lastPrinted", &DocCoreProps::lastPrinted}, {"modified", &DocCoreProps::modified},
      {"title", &DocCoreProps::title},           {"version", &DocCoreProps::version},
      {"subject", &DocCoreProps::subject},
  };
  for (const Field& f : kFields) {
    if (std::strcmp(n, f.name) != 0) continue;
    KrString text;
    // An empty element leaves the field as it was, so it cannot wipe a value stored by an earlier
    // element of the same name.
    if (TextOf(e, &text)) m_props.*f.field = text;
    break;
  }
  return 1;
}

bool DocCoreReader::read(OoxmlPackage* package) {
  return package != nullptr && package->readCoreProperties({this, 0, 0});
}

// Tries texts, numbers and flags in turn, then the two values with their own conversion. Names are
// compared with case, and an unknown element is skipped with the same return value as a known one.
int32_t DocAppReader::CallbackEndElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  if (e == nullptr || e->name == nullptr) return 1;
  const char* n = LocalName(e->name);
  struct TextField {
    const char* name;
    KrString DocAppProps::*field;
  };
  static const TextField kTexts[] = {
      {"Application", &DocAppProps::application}, {"Company", &DocAppProps::company},
      {"HyperlinkBase", &DocAppProps::hyperlinkBase}, {"Manager", &DocAppProps::manager},
      {"Template", &DocAppProps::templateName},   {"TotalTime", &DocAppProps::totalTime},
  };
  for (const TextField& f : kTexts) {
    if (std::strcmp(n, f.name) != 0) continue;
    KrString text;
    if (TextOf(e, &text)) m_props.*f.field = text;
    return 1;
  }
  struct NumberField {
    const char* name;
    int32_t DocAppProps::*field;
  };
  static const NumberField kNumbers[] = {
      {"Characters", &DocAppProps::characters}, {"CharactersWithSpaces", &DocAppProps::charactersWithSpaces},
      {"HiddenSlides", &DocAppProps::hiddenSlides}, {"Lines", &DocAppProps::lines},
      {"Pages", &DocAppProps::pages},           {"Paragraphs", &DocAppProps::paragraphs},
      {"Slides", &DocAppProps::slides},         {"Words", &DocAppProps::words},
  };
  for (const NumberField& f : kNumbers) {
    if (std::strcmp(n, f.name) != 0) continue;
    // Unlike the text fields, an empty element does overwrite here: it stores 0.
    m_props.*f.field = Number(e);
    return 1;
  }
  struct FlagField {
    const char* name;
    uint8_t DocAppProps::*field;
  };
  static const FlagField kFlags[] = {
      {"HyperlinksChanged", &DocAppProps::hyperlinksChanged},
      {"LinksUpToDate", &DocAppProps::linksUpToDate},
      {"ScaleCrop", &DocAppProps::scaleCrop},
      {"SharedDoc", &DocAppProps::sharedDoc},
  };
  for (const FlagField& f : kFlags) {
    if (std::strcmp(n, f.name) != 0) continue;
    // Anything but "false" counts as true.
    m_props.*f.field = e->text != nullptr && std::strcmp(e->text, "false") == 0 ? 0 : 1;
    return 1;
  }
  if (std::strcmp(n, "DocSecurity") == 0) {
    // Its decimal digits, negative after a "-".
    const char* t = e->text != nullptr ? e->text : "";
    // A minus sign anywhere in the text makes the result negative, not just one in front.
    const bool negative = std::strchr(t, '-') != nullptr;
    int64_t v = 0;
    for (; *t != '\0'; ++t) {
      // Once v has nine digits, further ones are dropped, which keeps the result inside 32 bits:
      // "1234567890" gives 123456789. Other characters are skipped, so "1 2" gives 12.
      if (*t >= '0' && *t <= '9' && v < 100000000) v = v * 10 + (*t - '0');
    }
    m_props.docSecurity = static_cast<int32_t>(negative ? -v : v);
  } else if (std::strcmp(n, "AppVersion") == 0) {
    m_props.appVersion = e->text != nullptr ? static_cast<float>(std::atof(e->text)) : 0.0f;
  }
  return 1;
}

bool DocAppReader::read(OoxmlPackage* package) {
  if (package == nullptr) return false;
  // Either part alone still gives what it holds: a package with only its
  // core properties keeps its title and authors.
  const bool extended = package->readExtendedProperties({this, 0, 0});
  DocCoreReader core;
  const bool coreRead = core.read(package);
  // One successful part is enough. Both records are still passed on, and the one whose part failed
  // holds its initial values plus whatever was stored before the failure.
  if (!extended && !coreRead) return false;
  KrDocProperties* target = KrCurrentDocProperties();
  if (target == nullptr) return false;
  // The core record is a local, so its pointer is good only during this call.
  target->mergeOoxmlProperties(&core.props(), &m_props);
  return true;
}
