#include "word/DocFilter.h"

#include <new>

#include "common/KrString.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpItemList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpReaderHooks.h"
#include "kwp/KwpSection.h"
#include "kwp/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "storage/KrStorage.h"
#include "word/DocImporter.h"
#include "word/DocParagraphs.h"

namespace {

// Cells per line handed to layout; a longer paragraph goes in as several.
constexpr size_t kPieceCells = 1024;

// Appends cells [begin, end) of the paragraph (its end cell included in the
// last piece) as one line.
bool appendLine(KwpLinkedText* target, const std::u16string& cells, size_t begin, size_t end,
                uint8_t breakFlags, int32_t paraPos) {
  const int32_t n = static_cast<int32_t>(end - begin);
  KwpItemList* list = new KwpItemList(n);
  if (n > 0 && static_cast<int32_t>(list->count()) != n) {
    delete list;
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t code = static_cast<uint16_t>(cells[begin + static_cast<size_t>(i)]);
    const bool mark = begin + static_cast<size_t>(i) + 1 == cells.size() && (paraPos & 2) != 0;
    list->cellAt(i)->set(code, 0, kKwpCharText, mark ? breakFlags : 0);
  }
  KwpLine* line = new KwpLine();
  line->setCells(list);
  line->m_nParaIndex = 0;
  // Pending at position 0: layout places it.
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, paraPos);
  line->setFlag(kKwpLineNeedsLayout, 1);
  target->append(line);
  return true;
}

}  // namespace

DocFilter::DocFilter() = default;

DocFilter::~DocFilter() { closeStorage(); }

void DocFilter::closeStorage() {
  delete m_storage;
  m_storage = nullptr;
}

bool DocFilter::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  (void)pageSizeCode;
  (void)pageLimit;
  KwpDoc* doc = KwpDoc::current();
  // After a failed first call every later call fails at once.
  if (m_started) return m_status == 1;
  m_started = true;
  if (path == nullptr || *path == 0) {
    m_status = DocImporter::kStatusBroken;
  } else {
    m_storage = KrStorage::openDocument(KrString(path));
    m_importer.reset(new DocImporter());
    if (m_storage == nullptr) {
      m_status = DocImporter::kStatusBroken;
    } else if (!m_importer->readStreams(m_storage)) {
      m_status = m_importer->status() < 0 ? m_importer->status() : DocImporter::kStatusBroken;
    }
  }
  if (m_status == 1 && doc != nullptr && !convert(doc)) m_status = DocImporter::kStatusBroken;
  if (doc != nullptr && m_status != 1 && doc->m_nLoadStatus == 1) doc->m_nLoadStatus = m_status;
  closeStorage();
  return m_status == 1;
}

bool DocFilter::convert(KwpDoc* doc) {
  std::vector<DocParagraph> paragraphs;
  try {
    std::u16string text;
    m_importer->readText(0, m_importer->mainTextLength(), &text);
    paragraphs = DocParagraphs::split(text);
  } catch (const std::bad_alloc&) {
    m_status = DocImporter::kStatusNoMemory;
    return false;
  }
  // An empty story still has its one paragraph.
  if (paragraphs.empty()) paragraphs.emplace_back();
  // Section properties are not read yet: the document has one section of
  // the default page, set up on its first page and owned by its first line.
  KwpPage* page = doc->getPageAt(1);
  if (page == nullptr) return false;
  KwpSection* section = new KwpSection();
  section->applyPageSize(page);
  section->buildPageProps(&page->m_props);
  KwpPage::rebuildBodyFrames(page, doc);
  page->m_bSetupDone = 1;
  // Nothing is laid out while the lines go in: they all wait in the first
  // body frame, and layout moves them on.
  KwpFrame* frame = page->getFirstFrame();
  KwpLinkedText* target = frame != nullptr ? frame->linkedText() : nullptr;
  if (target == nullptr) {
    delete section;
    return false;
  }
  bool firstLine = true;
  for (DocParagraph& p : paragraphs) {
    p.text.push_back(u'\n');
    const size_t n = p.text.size();
    for (size_t begin = 0; begin < n; begin += kPieceCells) {
      const size_t end = n - begin > kPieceCells ? begin + kPieceCells : n;
      const int32_t pos = (begin == 0 ? 1 : 0) | (end == n ? 2 : 0);
      if (!appendLine(target, p.text, begin, end, p.breakFlags, pos)) {
        if (firstLine) delete section;
        return false;
      }
      if (firstLine) {
        doc->getFirstBodyLine()->setSection(section);
        firstLine = false;
      }
    }
  }
  doc->m_state[1] |= 0x01;
  KwpLine* first = doc->getFirstBodyLine();
  if (first != nullptr) {
    KwpTimeSliceSuspend keep;
    KwpLayout::layoutText(doc, first, nullptr, false, 0, false, false);
  }
  return true;
}

namespace {

KwpObject* New() { return new DocFilter(); }
bool Load(KwpObject* filter, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocFilter*>(filter)->load(path, pageSizeCode, pageLimit);
}
bool IsIdle(const KwpObject* filter) { return static_cast<const DocFilter*>(filter)->isIdle(); }
void CloseStorage(KwpObject* filter) { static_cast<DocFilter*>(filter)->closeStorage(); }

}  // namespace

void DocInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docNew = New;
  hooks.docLoad = Load;
  hooks.docIsIdle = IsIdle;
  hooks.docCloseStorage = CloseStorage;
}
