/*
 * Replays a parsed script against the engine and turns each outcome into text and an exit status.
 * KmvRunScript walks the steps in order, KmvRunStep checks that a step suits the open document and
 * calls its action, and the action works through the KmvScriptContext it is handed. The context
 * borrows the engine and the session by reference, so both must outlive it, and it carries a
 * password only until the next open. A result is done, not done or failed: the first lets the
 * script go on, the second stops it only in strict mode, and the third stops it at once.
 */
#include "tools/kmvhost/KmvScriptRun.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvExitStatus.h"
#include "tools/kmvhost/KmvSession.h"

// The number is appended whatever the wording, because 0 and the statuses without a case share the
// words "not done" and only the number tells them apart. For example, -257 becomes "refused in the
// current state (engine status -257)".
std::string KmvEngineStatusText(int32_t status) {
  std::string what;
  switch (status) {
    case 0:
      what = "not done";
      break;
    case -256:
      what = "the engine has not started";
      break;
    case -257:
      what = "refused in the current state";
      break;
    case -258:
      what = "the engine is suspended";
      break;
    case -259:
      what = "not an event the engine takes";
      break;
    case -261:
      what = "the engine's queue refused it";
      break;
    case -20:
      what = "the cell does not take it (a formula that does not parse, or a text too long)";
      break;
    case -21:
      what = "the cell is part of an array formula: only its whole range can be changed";
      break;
    default:
      what = "not done";
      break;
  }
  return what + " (engine status " + std::to_string(status) + ")";
}

KmvScriptContext::~KmvScriptContext() {
  // explicit_bzero is used because a plain memset on memory about to be freed may be removed as a
  // dead store.
  if (!m_password.empty()) explicit_bzero(&m_password[0], m_password.size());
}

// The record is untyped here, so the caller must pass a buffer already laid out for its event
// type. Only status 1 counts as done; 0 is a refusal like the negative values.
KmvActionResult KmvScriptContext::send(void* record) {
  const int32_t status = m_session.sendAndSettle(record);
  if (status == 1) return KmvActionResult::done();
  return KmvActionResult::notDone(KmvEngineStatusText(status));
}

KmvActionResult KmvScriptContext::open(const std::string& path,
                                       const std::function<void(int)>& progress) {
  // The session gets the password before the open, then the context's own copy is wiped. The wipe
  // must come before clear(), which sets the size to 0 and would leave nothing to overwrite. A
  // second open therefore hands the session an empty password.
  m_session.setPassword(m_password);
  if (!m_password.empty()) explicit_bzero(&m_password[0], m_password.size());
  m_password.clear();
  std::string message;
  const int status = KmvOpenDocument(m_session, path, progress, message);
  // The status travels inside the result, so KmvRunScript can return it as the exit status of the
  // whole script.
  if (status != kKmvExitOk) return KmvActionResult::failed(path + ": " + message, status);
  return KmvActionResult::done();
}

namespace {

// The kinds of document an action works on, as the README's table names
// them. The engine takes most events whatever is open (it answers that it
// queued them), so an action of another kind answered done while nothing
// happened; the host answers for it instead.
constexpr unsigned kWords = 1, kSheets = 2, kSlides = 4, kPdf = 8;
// The kinds are single bits, so a set of them is an OR and a test is an AND: kPages is 1 | 4 = 5.
constexpr unsigned kPages = kWords | kSlides;

struct ActionKinds {
  const char* name;
  unsigned kinds;
};

// An action without a row here is not checked by kind at all. KmvRunStep tests each row that
// carries the name, so an action for several kinds needs one row with the bits joined, as "merge"
// has with 1 | 2 = 3; two separate rows would refuse each other's documents.
constexpr ActionKinds kActionKinds[] = {
    // Workbooks.
    {"print-count", kSheets}, {"header-bitmap", kSheets}, {"contents-bitmap", kSheets},
    {"set-summary", kSheets}, {"date-system", kSheets}, {"clipboard", kSheets}, {"sheet-copy", kSheets},
    {"scrap-thumbnail", kSheets}, {"read-scrap", kSheets}, {"first-cell", kSheets}, {"find-mode", kSheets},
    {"paint-contents", kSheets}, {"sheet", kSheets}, {"cell", kSheets}, {"enter", kSheets},
    {"insert-rows", kSheets}, {"delete-rows", kSheets}, {"insert-cols", kSheets}, {"delete-cols", kSheets},
    {"clear", kSheets}, {"row-height", kSheets}, {"col-width", kSheets}, {"row-fit", kSheets}, {"col-fit", kSheets}, {"sheet-tab", kSheets},
    {"autosum", kSheets}, {"name-box", kSheets}, {"sparkline", kSheets}, {"hyperlink", kSheets},
    {"comment", kSheets}, {"cond-format", kSheets}, {"editor-open", kSheets}, {"formula-range-colors", kSheets}, {"formula-ranges", kSheets},
    {"align-objects", kSheets}, {"comment-box", kSheets}, {"insert-cells", kSheets}, {"delete-cells", kSheets},
    {"freeze", kSheets}, {"page-break", kSheets}, {"wrap", kSheets}, {"sheet-focus", kSheets},
    {"sheet-info", kSheets}, {"protect", kSheets}, {"screen-change", kSheets}, {"view-size", kSheets},
    {"scroll-bar", kSheets},
    {"pen-hit", kSheets}, {"selection-paint", kSheets}, {"filter", kSheets}, {"sort", kSheets},
    {"extract-text", kSheets}, {"sheet-chart", kSheets}, {"sheet-chart-type", kSheets}, {"chart-style-options", kSheets}, {"chart-data-range", kSheets}, {"object-order", kSheets}, {"delete-object", kSheets | kPages},
    {"insert-shape", kSheets}, {"insert-picture", kSheets | kPages}, {"replace-picture", kSheets},
    {"insert-pixels", kSheets}, {"insert-textbox", kSheets}, {"pen-data", kSheets}, {"draw-by-hand", kSheets},
    {"snap-to-grid", kSheets}, {"select-object", kSheets}, {"resize-object", kSheets},
    {"rotate-object", kSheets}, {"crop-object", kSheets},
    // PDF.
    {"pdf-outline", kPdf}, {"pdf-text-rect", kPdf}, {"outline-goto", kPdf}, {"annotate", kPdf}, {"save-pages", kPdf},
    // Presentations.
    {"slideshow", kSlides}, {"slide", kSlides}, {"animation", kSlides}, {"slideimage", kSlides},
    // Word-processor documents.
    {"table", kWords}, {"table-draw", kWords}, {"row", kWords}, {"column", kWords}, {"split", kWords},
    {"equal", kWords}, {"border-drag", kWords}, {"cell-fill", kWords}, {"table-style", kWords},
    {"bookmark", kWords}, {"pen-gesture", kWords}, {"mark-by-pen", kWords}, {"marking", kWords},
    {"memo", kWords}, {"screen-mode", kWords}, {"read-aloud", kWords}, {"no-margin-view", kWords},
    {"page-layout", kPages},
    // Word-processor documents and slides.
    {"bold", kPages}, {"italic", kPages}, {"underline", kPages}, {"font", kPages}, {"align", kPages},
    {"indent", kPages}, {"line-space", kPages}, {"style", kPages}, {"bullets", kPages},
    {"numbering", kPages}, {"case", kPages}, {"pen-drawings", kPages}, {"slide-show-params", kPages}, {"pointer-reset", kPages}, {"chart-rowcol", kPages}, {"quick-style", kPages},
    {"deselect", kPages}, {"delete", kPages}, {"draw-shape", kPages}, {"draw-frame", kPages},
    {"handle", kPages}, {"copy-object", kPages}, {"order", kPages}, {"stroke", kPages},
    // Several kinds.
    {"merge", kWords | kSheets}, {"border", kWords | kSheets}, {"pen-draw-mode", kPages | kSheets},
    {"crop", kPages | kSheets}, {"crop-mode", kPages | kSheets}, {"move-object", kPages | kSheets},
    {"shape-property", kPages | kSheets}, {"format", kPages | kSheets}, {"pen", kPages | kSheets},
    {"select", kPages | kPdf}, {"chart-styles", kPages | kSheets},
};

// The actions that need no document open.
constexpr const char* kWithoutDocument[] = {"open",       "new-document", "echo",   "wait",       "property",
                                            "images-to-pdf", "pivot", "play-gif", "master-page",
                                            "left-top-offset", "host-messages", "print-file"};

// The kind of the open document as the table counts it; 0 for one the
// table does not name (the viewer's own files), which every action may try.
unsigned OpenKind(KmvScriptContext& context) {
  const KmvEngine& e = context.engine();
  // Without the KrGetDocType entry point the type counts as 0, which reaches the default case and
  // so turns the kind check off.
  switch (e.KrGetDocType != nullptr ? e.KrGetDocType() : 0) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 14: case 15: case 17:
      return kWords;
    case 10: case 19:
      return kSheets;
    case 11: case 20:
      return kSlides;
    case 12:
      return kPdf;
    default:
      return 0;
  }
}

// The masks are compared whole, so only single kinds and kPages have their own words. A mix such
// as kWords | kSheets gets the general phrase.
const char* KindName(unsigned kinds) {
  if (kinds == kSheets) return "a workbook";
  if (kinds == kPdf) return "a PDF";
  if (kinds == kSlides) return "a presentation";
  if (kinds == kWords) return "a word-processor document";
  if (kinds == kPages) return "a word-processor document or slide";
  return "a document this action works on";
}

}  // namespace

KmvActionResult KmvRunStep(KmvScriptContext& context, const KmvScriptStep& step) {
  // A std::string makes the comparisons below go by content; comparing two const char* would
  // compare addresses.
  const std::string name = step.action->name;
  const bool withoutDocument =
      std::find(std::begin(kWithoutDocument), std::end(kWithoutDocument), name) != std::end(kWithoutDocument);
  if (!withoutDocument && !context.session().isOpen()) return KmvActionResult::notDone("no document is open");
  // With nothing open this is 0, so an action that needs no document also passes the loop below.
  const unsigned open = context.session().isOpen() ? OpenKind(context) : 0;
  for (const ActionKinds& k : kActionKinds) {
    // With a PDF open, "sheet" gives 2 & 8 = 0 and is answered "not a workbook", while "select"
    // has the PDF bit and runs.
    if (name == k.name && open != 0 && (k.kinds & open) == 0) {
      return KmvActionResult::notDone(std::string("not ") + KindName(k.kinds));
    }
  }
  // context.step() dereferences this pointer, so it may be called only while an action runs. It is
  // reset afterwards so that it cannot outlive the caller's step.
  context.setStep(&step);
  KmvActionResult result = step.action->run(context, step.args);
  context.setStep(nullptr);
  return result;
}

int KmvRunScript(KmvScriptContext& context, const std::vector<KmvScriptStep>& steps,
                 const std::string& name, bool strict) {
  for (const KmvScriptStep& step : steps) {
    const KmvActionResult result = KmvRunStep(context, step);
    // The answers are flushed before anything goes to stderr, so that both streams keep their
    // order when they end up in the same place.
    std::fflush(context.out());
    if (result.status == KmvActionResult::kDone) continue;
    std::fprintf(stderr, "kmvhost: %s:%d: %s: %s\n", name.c_str(), step.line, step.action->name,
                 result.message.c_str());
    // This test comes before the strict one, so a failed action gives its own exit status in
    // either mode.
    if (result.status == KmvActionResult::kFailed) return result.exitStatus;
    if (strict) return kKmvExitNotDone;
  }
  context.setStep(nullptr);
  return kKmvExitOk;
}

// The flag is kept in the session alone, so the context holds no second copy that could disagree
// with it.
bool KmvScriptContext::reflowOn() const { return m_session.reflowView(); }

void KmvScriptContext::setReflowOn(bool on) { m_session.setReflowView(on); }
