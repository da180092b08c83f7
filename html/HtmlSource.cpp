#include "html/HtmlSource.h"

#include <algorithm>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrSetErrorCode.h"
#include "html/HtmlCascade.h"
#include "html/HtmlDocumentElement.h"
#include "html/HtmlElement.h"
#include "html/HtmlExport.h"
#include "html/HtmlImport.h"
#include "html/HtmlText.h"
#include "html/HtmlTokenizer.h"
#include "html/HtmlTreeBuilder.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// Word's pages give their paper and margins in an @page rule: the first
// page takes them before any text is set (the pages after it copy it).
void ApplyPageBox(KwpDoc* doc, const HtmlPageBox& box) {
  KwpPage* page = doc->getPageAt(1);
  if (!box.set || page == nullptr || page->m_bSetupDone != 0) return;
  KwpLine* last = doc->getLastBodyLine();
  if (last != nullptr && (last->getCount() > 1 || last->prevInFlow() != nullptr)) return;
  auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  constexpr int32_t kMaxSide = 31680 * 2;
  KwpSection s;
  s.pageWidth = box.width > 0 ? clamp(box.width, 1440, kMaxSide) : page->getWidth();
  s.pageHeight = box.height > 0 ? clamp(box.height, 1440, kMaxSide) : page->getHeight();
  // Margins leave at least an inch of text each way.
  const int32_t maxH = s.pageWidth - 1440, maxV = s.pageHeight - 1440;
  const int32_t given[4] = {page->getLeftMargin(), page->getTopMargin(), page->getRightMargin(),
                            page->getBottomMargin()};
  int32_t m[4];
  for (int k = 0; k < 4; ++k) m[k] = box.margins[k] >= 0 ? box.margins[k] : given[k];
  s.marginLeft = clamp(m[0], 0, maxH);
  s.marginRight = clamp(m[2], 0, maxH - s.marginLeft);
  s.marginTop = clamp(m[1], 0, maxV);
  s.marginBottom = clamp(m[3], 0, maxV - s.marginTop);
  s.applyPageSize(page);
  s.buildPageProps(&page->m_props);
  KwpPage::rebuildBodyFrames(page, doc);
  page->m_bSetupDone = 1;
}

// A progress step: the value rises and the engine may yield in place.
void Step(int32_t amount) {
  KwpAdvanceProgress(amount);
  KrContainerTimeCheck();
}

void TokenizerProgress(void*) { KrContainerTimeCheck(); }

}  // namespace

HtmlParseDriver::HtmlParseDriver() = default;
HtmlParseDriver::~HtmlParseDriver() = default;

void HtmlParseDriver::releaseTree() {
  m_converter.reset();
  m_root.reset();
}

HtmlElement* HtmlParseDriver::parseFile(KwpDoc* doc, const char* path) {
  if (path == nullptr || *path == 0) return nullptr;
  m_doc = doc;
  Step(5);
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  // A bare name is in the current folder.
  const size_t slash = p.rfind('/');
  m_folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  m_path = p;
  std::string bytes;
  if (!HtmlReadFile(p, &bytes, kMaxPageBytes)) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  if (bytes.empty()) {
    KrSetErrorCode(-4);
    return nullptr;
  }
  Step(5);
  int32_t codePage = 0;
  switch (m_archive.open(bytes)) {
    case HtmlMhtArchive::kOpened: {
      const HtmlMhtPart* page = m_archive.page();
      codePage = HtmlCodePageFromCharset(page->charset.c_str());
      bytes = page->body;
      break;
    }
    case HtmlMhtArchive::kBroken:
      KrSetErrorCode(-4);
      return nullptr;
    case HtmlMhtArchive::kNotMime:
      break;
  }
  // The document's HTML settings keep the charset the page names (the
  // default stays for a page that names none).
  if (doc != nullptr) {
    const HtmlMhtPart* page = m_archive.page();
    RcString charset = page != nullptr && !page->charset.empty() ? RcString(page->charset.c_str()) : RcString();
    if (charset.empty()) {
      charset = HtmlDeclaredCharset(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    }
    if (!charset.empty()) doc->m_htmlHelper.m_charset = KrString(charset.c_str());
  }
  HtmlElement* root = parseBytes(bytes, codePage);
  // The archive part's charset is the one the page was read in.
  const HtmlMhtPart* part = m_archive.page();
  if (m_root && part != nullptr && !part->charset.empty() && part->charset.size() < 64) {
    m_root->charset = RcString(part->charset.c_str(), static_cast<int32_t>(part->charset.size()));
  }
  return root;
}

HtmlElement* HtmlParseDriver::parseBytes(const std::string& bytes, int32_t codePage) {
  std::u16string text;
  HtmlDecodePage(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &text,
                 codePage);
  Step(5);
  return parseText(text);
}

HtmlElement* HtmlParseDriver::parseText(const std::u16string& text) {
  m_root.reset();
  m_converter.reset();
  auto root = std::make_unique<HtmlDocumentElement>(m_doc);
  {
    HtmlTreeBuilder builder(root.get());
    HtmlTokenizer tokenizer(&builder);
    tokenizer.run(text, TokenizerProgress, nullptr);
  }
  Step(10);
  root->readPageSettings();
  HtmlCascade cascade(m_folder, m_archive.page() != nullptr ? &m_archive : nullptr);
  cascade.run(root.get());
  if (const HtmlPageBox* page = cascade.sheet().documentPage()) root->pageBox = *page;
  Step(5);
  m_root = std::move(root);
  return m_root.get();
}

HtmlSource::~HtmlSource() { delete m_driver; }

KwpObject* HtmlSource::parse(KwpDoc* doc, const char* path) {
  delete m_driver;
  m_driver = nullptr;
  // Owned here until the parse is through: a stop that unwinds from a
  // progress step frees the driver and its tree on the way.
  std::unique_ptr<HtmlParseDriver> driver;
  try {
    driver.reset(new HtmlParseDriver());
    if (driver->parseFile(doc, path) == nullptr) return nullptr;
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    return nullptr;
  }
  m_driver = driver.release();
  return m_driver;
}

int32_t HtmlImport::offerDefaultStyle(KwpDoc* doc, const HtmlDocumentElement* root, const KwpParaProps* caretPara) {
  const KrString name(kDefaultStyleName);
  // A style of that name already there (an earlier portion's, or the
  // document's own) is kept as it is.
  KwpViewEnv& env = KwpViewEnv::current();
  if (const KwpStyle* found = doc->m_styles.findByName(name)) {
    env.defaultStyleId = found->id;
    return found->id;
  }
  KwpStyle style;
  style.resetToStandard();
  style.name = name;
  KwpCharProps& chars = style.charProps();
  // The view's default face, in both script slots, when it names one of
  // the document's fonts.
  const KwpFontRecord* face = env.defaultFaceIndex >= 0 && env.defaultFaceIndex <= 0xFFFF
                                  ? doc->m_fonts.getAt(env.defaultFaceIndex)
                                  : nullptr;
  if (face != nullptr) {
    chars.eastAsianFont = static_cast<uint16_t>(env.defaultFaceIndex);
    chars.latinFont = static_cast<uint16_t>(env.defaultFaceIndex);
    style.eastAsianFace = KrString(reinterpret_cast<const KrChar*>(face->faceName),
                                   static_cast<uint32_t>(face->faceNameLength()));
    style.latinFace = style.eastAsianFace;
  } else if (const KwpStyle* standard = doc->m_styles.findById(1)) {
    // None set: the document's default face, that of its base style.
    chars.eastAsianFont = standard->charProps().eastAsianFont;
    chars.latinFont = standard->charProps().latinFont;
    style.eastAsianFace = standard->eastAsianFace;
    style.latinFace = standard->latinFace;
  }
  const int32_t points = env.defaultSize;
  const uint16_t size = static_cast<uint16_t>(points > 0 && points <= 1638 ? points * 20 : 200);
  chars.size = size;
  chars.altSize = size;
  if (root != nullptr && root->textColour != HtmlDocumentElement::kNoColour) chars.textColour = root->textColour;
  style.charMask = 0x2000F;  // both faces, both sizes, the colour
  if (env.defaultLineKind >= 0) {
    style.paraProps().lineRule = static_cast<uint8_t>(env.defaultLineKind);
    style.paraProps().lineValue = static_cast<double>(env.defaultLineValue);
  } else if (caretPara != nullptr) {
    style.paraProps().lineRule = caretPara->lineRule;
    style.paraProps().lineValue = caretPara->lineValue;
  } else {
    style.paraProps().lineRule = 1;
    style.paraProps().lineValue = 120.0;
  }
  style.paraMask = 0x4008;  // the line spacing
  if (caretPara != nullptr) {
    // Text inserted into a paragraph keeps its spacing around it.
    style.paraProps().spaceBefore = caretPara->spaceBefore;
    style.paraProps().spaceAfter = caretPara->spaceAfter;
    style.paraMask = 0x5018;
  }
  const int32_t id = doc->m_styles.addStyle(style);
  env.defaultStyleId = id;
  return id;
}

bool HtmlImport::insertAtCaret(KwpObject* loader, KwpDoc* doc) {
  auto* driver = static_cast<HtmlParseDriver*>(loader);
  if (driver == nullptr || doc == nullptr || driver->root() == nullptr) return false;
  KwpCaret& caret = doc->m_caret;
  if (caret.caretLine == nullptr || caret.mode != kKwpCaretInsert) return false;
  KwpTimeSliceSuspend keep;
  HtmlDocumentElement* root = driver->root();
  // The default style is offered as for an open; the caret's own
  // properties stay where the text goes in.
  const int32_t paraIndex = caret.caretLine->m_nParaIndex;
  const KwpParaProps* caretPara = paraIndex >= 0 && static_cast<uint32_t>(paraIndex) < doc->m_paraProps.recordCount()
                                      ? &doc->m_paraProps.getAt(paraIndex)
                                      : nullptr;
  offerDefaultStyle(doc, root, caretPara);
  std::vector<KwpLine*> lines;
  bool ok = false;
  try {
    HtmlConverter conv(doc);
    conv.setResources(driver->folder(), &driver->archive(), driver->path());
    conv.collectInto(&lines);
    ok = true;
    while (ok && !conv.done()) ok = conv.convert(root, HtmlImport::kPortionNodes);
    if (ok) conv.finish();
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    ok = false;
  }
  driver->releaseTree();
  KwpLinkedText* set = new KwpLinkedText();
  for (KwpLine* line : lines) set->append(line);
  if (!ok || lines.empty()) {
    delete set;
    return false;
  }
  KwpLine* startLine = caret.caretLine;
  const int32_t startOffset = caret.caretOffset;
  KwpLine* before = startOffset == 0 ? startLine->prevInFlow() : nullptr;
  const int32_t inserted = doc->m_view.insertLineSet(set, true, true, 1, true, false);
  delete set;  // what is left of it
  if (inserted == 0) return false;
  // The inserted text is selected.
  KwpLine* first = startOffset > 0 ? startLine : before != nullptr ? before->nextInFlow() : doc->getFirstBodyLine();
  if (first != nullptr && caret.caretLine != nullptr) {
    KwpLine* endLine = caret.caretLine;
    const int32_t endOffset = caret.caretOffset;
    caret.setLine(endLine, endOffset, kKwpCaretText, true, false);
    caret.setSelection(first, startOffset > 0 ? startOffset : 0, -1);
    caret.setMode(kKwpCaretText);
  }
  doc->setModified(true);
  return true;
}

bool HtmlImport::import(KwpObject* loader, KwpDoc* doc) {
  auto* driver = static_cast<HtmlParseDriver*>(loader);
  if (driver == nullptr || doc == nullptr || driver->root() == nullptr) return false;
  // Only an open document has a caret the page may go in at; a document
  // being opened takes the page as its own.
  if (KwpViewEnv::current().insertHtml != 0 && doc->isLoaded() && doc->m_caret.caretLine != nullptr) {
    return insertAtCaret(loader, doc);
  }
  if (doc->isLoaded()) return false;
  KwpTimeSliceSuspend keep;
  HtmlDocumentElement* root = driver->root();
  bool ok = false;
  try {
    if (!driver->m_converter) {
      driver->m_converter = std::make_unique<HtmlConverter>(doc);
      driver->m_converter->setResources(driver->folder(), &driver->archive(), driver->path());
      ApplyPageBox(doc, root->pageBox);
      driver->m_converter->setPageBackground(
          root->backgroundColour,
          std::string(root->backgroundImage.c_str(), static_cast<size_t>(root->backgroundImage.length())));
    }
    HtmlConverter* conv = driver->m_converter.get();
    // The view applies the default style where its caret stands (nothing
    // without a caret).
    doc->m_view.applyStyleById(offerDefaultStyle(doc, root));
    Step(5);
    ok = conv->convert(root, HtmlImport::kPortionNodes);
    root->convertedChildren = static_cast<int32_t>(std::min<size_t>(conv->topLevelVisited(), 0x7FFFFFFF));
    if (ok && conv->done()) {
      conv->finish();
      doc->m_state[1] |= 0x01;
      // The whole tree is in the document: it is let go of.
      driver->releaseTree();
    } else if (ok) {
      // What went in is gone from the tree; the next portion resumes there.
      conv->releaseConverted(root);
    }
    Step(10);
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    ok = false;
  }
  if (!ok) return false;
  KwpLine* lastLine = doc->getLastBodyLine();
  KwpLine* from = lastLine != nullptr ? lastLine->firstPendingBefore() : nullptr;
  if (from != nullptr) KwpLayout::layoutText(doc, from, nullptr, false, 0, false, false);
  doc->m_nLoadedPages = doc->getPageCount();
  Step(5);
  return true;
}

namespace {

KwpObject* NewSource() { return new HtmlSource(); }
KwpObject* Parse(KwpObject* source, KwpDoc* doc, const char* path) {
  return static_cast<HtmlSource*>(source)->parse(doc, path);
}

}  // namespace

void HtmlInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.htmlNewSource = NewSource;
  hooks.htmlParse = Parse;
  hooks.htmlImport = HtmlImport::import;
  hooks.htmlExport = [](KwpDoc* doc, const char* path) {
    return HtmlExporter::exportToTempFile(path, doc, nullptr);
  };
  hooks.htmlWriteBlock = [](KwpDoc* doc, KwpLine* first, KwpFrame* const* frames, int32_t frameCount,
                            const char* path, const char* pictureFolder) {
    std::vector<KwpFrame*> list;
    for (int32_t i = 0; frames != nullptr && i < frameCount; ++i) list.push_back(frames[i]);
    return HtmlExporter::writeBlockFile(doc, first, list, path, pictureFolder);
  };
}
