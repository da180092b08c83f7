// Charts of DOCX drawings: a c:chart graphic makes a chart frame that
// carries its chart part (name, relationship id and bytes); the chart code
// builds and paints the chart from them. Headers and footers find their
// charts through their own part's relationships.
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "officex/docx/DmlChartTheme.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxReader.h"
#include "xml_parser/OoxmlPackage.h"

KwpFrame* DocxConv::makeChartFrame(const DocxDrawingNode& chart, const KrRect& rect, KwpPage* page) {
  const char* rid = chart.attr("r:id");
  OoxmlPackage* package = m_reader->package();
  if (rid == nullptr || *rid == '\0' || package == nullptr) return nullptr;
  KrString path;
  if (m_picturePartType.empty()) {
    // A story without a part of its own (headers name theirs) has no chart.
    if (m_headerMode && !m_floatStory) return nullptr;
    package->getMainTargetPath(&path, rid);
  } else {
    // A header's or footer's chart is its own part's relationship: the
    // main part names that part by the story's id. Notes parts are not
    // named by an id and keep no charts.
    if (m_picturePartId.empty()) return nullptr;
    KrString story;
    package->getMainTargetPath(&story, m_picturePartId.c_str());
    const char* storyName = story.latin1();
    if (storyName == nullptr || *storyName == '\0') return nullptr;
    package->getTargetPathById(&path, storyName, rid);
  }
  const char* name = path.latin1();
  if (name == nullptr || *name == '\0') return nullptr;
  if (*name == '/') ++name;
  uint32_t size = 0;
  uint8_t* bytes = package->loadPart(name, &size);
  if (bytes == nullptr) return nullptr;
  auto* f = new KwpChartFrame();
  f->setId(m_doc->issueFrameId(), 0);
  f->m_rect = rect;
  enterFrame(f, page);
  f->m_chartPart = KrString(name);
  f->m_nChartId = 0;
  // "rIdN": the number names the chart within its part.
  for (const char* p = rid; *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') {
      f->m_nChartId = f->m_nChartId * 10 + (*p - '0');
      if (f->m_nChartId > 0xFFFFFF) break;
    }
  }
  // The chart's colours and fonts come from the document's theme, which
  // travels in the chart's bytes to the chart code.
  const DmlChartTheme theme = DmlChartTheme::fromTheme(m_reader->theme());
  if (theme.hasColours()) {
    const std::string themed = DmlInsertChartTheme(reinterpret_cast<const char*>(bytes), size, theme);
    f->setChartPartBytes(themed.data(), themed.size());
  } else {
    f->setChartPartBytes(reinterpret_cast<const char*>(bytes), size);
  }
  KrFree(bytes);
  return f;
}
