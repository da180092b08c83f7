// The viewer's own job queue (job-queue mode 1). In that mode the viewer
// draws its pages itself: the dispatcher hands the view commands (page move,
// zoom, scroll, rotation, redraw, screen change) to the viewer's entries
// (KrCommandSeams.h), which apply them to the view and note the work they
// leave; the command then goes to the queue (ViewerGetJobArea,
// ViewerSubmitJob), and a job runs when work is due. The job renders the
// current page's item, runs the job list below and draws the item into the
// screen.
//
// The item of the current page is the page the view shows: its page list
// and page image are the document's own (m_pCurrentPageList, m_pPageImage).
#pragma once

#include <cstdint>

struct KrDocView;
struct KrEngineCommand;

// Work bits an entry leaves for the next job.
enum : uint8_t {
  kKrViewerJobRender = 1,  // the current page's image must be made again
  kKrViewerJobDraw = 2,    // the screen must be drawn from the page's image
};
// The job kind the queue gives every command handed to it.
constexpr int32_t kKrViewerJobKindView = 3;
// The kind of a job-list item: a page image the job made.
constexpr int32_t kKrViewerJobItemPage = 2;

// Notes work for the next job of the document's queue.
void ViewerJobQueueAddWork(KrDocView* document, uint8_t bits);
// Drops the current page's image: the next job renders the page again.
void ViewerJobQueueDropItemImage(KrDocView* document);
// Forgets the queue's work and list (the mode is left or taken afresh).
void ViewerJobQueueReset(KrDocView* document);

// The job list of a running job: started for its command (it takes the work
// the entries left), then asked for its items one at a time until it
// answers 0 (each answer is the item's kind), closed when the job ends.
void ViewerJobQueueStartList(KrDocView* document, const KrEngineCommand* command);
int32_t ViewerJobQueueNextItem(KrDocView* document);
void ViewerJobQueueCloseList(KrDocView* document);

// The item of the current page draws the command's result into the screen.
void ViewerJobQueueDrawItem(KrDocView* document, const KrEngineCommand* command);
