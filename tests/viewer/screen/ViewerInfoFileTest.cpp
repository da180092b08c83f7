// The engine info file and the bookclip store: the records' layout, the 100
// record limit, labels, deletes, stamps, and damaged, truncated and oversized
// files; the host's bookmark and bookclip functions over them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "tests/viewer/ViewerOutputTestSupport.h"
#include "viewer/screen/services/KrBookmarkEntries.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/files/ViewerBookClip.h"
#include "viewer/screen/files/ViewerInfoFile.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "common/context/KrEventQueue.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"

using namespace kr_output_test;

namespace {

// The layout that the size checks below rely on: a 19-byte header, then records of 1320 bytes
// each. A full file of 100 records is 19 + 132000 = 132019 bytes.
constexpr int64_t kFullInfoFile = 19 + 100 * 1320;

// Tests drive the viewer through saveAt() and document(), then check both the API answers and the
// raw bytes of the info file on disk. Offsets into a record are written out as numbers, so a
// change of the record layout must be followed here by hand.
class ViewerInfoFileTest : public OutputFixture {
 protected:
  // The base set-up has to run first, because the paths built here start from m_dir and the view
  // fields are set through m_view.
  void SetUp() override {
    OutputFixture::SetUp();
    m_info = m_dir + "/keloinfo.dat";
    impNativeSetBookMarkPathUtf8((m_dir + "/").c_str());  // the folder; the file name follows
    context()->m_nUseBookmark = 1;
    m_view->m_nViewKind = 0;
    m_view->m_wDocKind = 1;
  }
  // Makes `name` a document file and the open document.
  std::string document(const std::string& name) {
    const std::string path = m_dir + "/" + name;
    // An existing file is left as it is, so reopening a document does not alter it.
    // AChangedDocumentKeepsItsRecordButIsNotRestored depends on a document changing only when a
    // test changes it.
    if (!Exists(path)) std::ofstream(path, std::ios::binary) << name;
    // Clearing the whole buffer removes the tail of a longer earlier path and leaves a terminator
    // behind the at most 1023 bytes copied next.
    std::memset(context()->m_docOptions.szPath, 0, sizeof context()->m_docOptions.szPath);
    std::strncpy(context()->m_docOptions.szPath, path.c_str(), 1023);
    return path;
  }
  // Opens the document, puts the view at the given place and saves it, handing back the save's own
  // result, which is 1 on success. The view keeps this place afterwards, so a test that loads next
  // should move it first.
  int32_t saveAt(const std::string& name, int32_t page, int32_t zoom, int32_t x, int32_t y) {
    document(name);
    m_view->m_nCurPage = page;
    m_view->m_nZoom = zoom;
    m_view->m_nScrollX = x;
    m_view->m_nScrollY = y;
    // The view holds the count from its last read. Resetting it keeps a count from an earlier step
    // from standing in for what is in the file now.
    m_view->nBookmarkCount = 0;
    return ViewerSaveBookmarkInfo(m_view, 1);
  }
  // Reads the path straight from disk, not through the viewer. Record 1, for example, starts at 19
  // + 1320 = 1339. A file too short for the record's 1024-byte path field gives an empty string,
  // and otherwise the text ends at the first zero byte.
  std::string pathOfRecord(int32_t i) {
    const std::string bytes = ReadAll(m_info);
    const size_t at = 19 + 1320 * static_cast<size_t>(i);
    if (bytes.size() < at + 1024) return "";
    return std::string(bytes.c_str() + at);
  }
  std::string m_info;
};

TEST_F(ViewerInfoFileTest, TheCloseSaveComesBackAtTheNextOpen) {
  ASSERT_EQ(saveAt("a.docx", 3, 15000, 40, 120), 1);
  EXPECT_EQ(SizeOf(m_info), 19 + 1320);
  const std::string bytes = ReadAll(m_info);
  EXPECT_EQ(bytes.compare(0, 17, "Gintrex_info_file"), 0);
  EXPECT_EQ(bytes.compare(19 + 1049, 7, "<LABEL>"), 0);
  EXPECT_EQ(bytes.compare(19 + 1312, 8, "</LABEL>"), 0);
  EXPECT_STREQ(bytes.c_str() + 19 + 1056, "a.docx");  // the label is the file name
  // Zoom big-endian at 1032, page at 1042.
  EXPECT_EQ(static_cast<uint8_t>(bytes[19 + 1032]) * 256 + static_cast<uint8_t>(bytes[19 + 1033]),
            15000);
  EXPECT_EQ(static_cast<uint8_t>(bytes[19 + 1043]), 3);
  // Moving the view off page 3 makes sure that the page checked below comes from the file and not
  // from the view.
  m_view->m_nCurPage = 1;
  KrSavedPosition saved;
  ASSERT_EQ(ViewerLoadBookmarkInfo(m_view, &saved), 1);
  ASSERT_EQ(saved.bFound, 1);
  EXPECT_EQ(saved.nPage, 3);
  EXPECT_EQ(saved.nZoom, 15000);
  EXPECT_EQ(KrIsSavedBookmarkInfo(context()->m_docOptions.szPath), 1);
  EXPECT_EQ(KrGetBookmarkCount(), 1);
}

// ISaveBookMark with its "now" argument saves at once instead of queueing,
// and the host hears the save's result as it does from the queued save.
std::vector<int32_t>* g_saveAnswers = nullptr;

// The handler takes a plain function, so the answers travel through g_saveAnswers, which a test
// points at its own vector for the length of one call. Messages other than event 35 with code 17
// and a payload are ignored but still answered with 1.
int32_t CaptureSaveAnswer(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (g_saveAnswers != nullptr && m->nEvent == 35 && m->nCode == 17 && m->pPayload != nullptr) {
    int32_t saved = -1;
    std::memcpy(&saved, m->pPayload, sizeof saved);
    g_saveAnswers->push_back(saved);
  }
  return 1;
}

TEST_F(ViewerInfoFileTest, ASaveNowTellsTheHostWhetherThePositionWasSaved) {
  struct Case {
    const char* name;
    bool restricted;
    int32_t saved;
  } cases[] = {{"an open document", false, 1}, {"a restricted document", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without an info file, so its existence at the end shows whether this very
    // case saved.
    std::remove(m_info.c_str());
    document("now.docx");
    m_view->m_wFlags = c.restricted ? kViewerDocRestricted : 0;
    std::vector<int32_t> answers;
    g_saveAnswers = &answers;
    // The event is built as raw bytes: the type in the first two, the "now" flag as four bytes at
    // offset 4, and zeros elsewhere.
    std::vector<uint8_t> event(1036, 0);
    const uint16_t type = 35;
    const int32_t now = 1;
    std::memcpy(event.data(), &type, 2);
    std::memcpy(event.data() + 4, &now, 4);
    // The return value is -261 whether or not the position was saved. The host learns the
    // difference from the message alone.
    EXPECT_EQ(KrHandleBookmark(event.data(), CaptureSaveAnswer), -261);
    // The pointer is cleared before the vector it refers to goes out of scope at the end of the
    // loop body.
    g_saveAnswers = nullptr;
    EXPECT_EQ(KrQueuePeekNewest(), nullptr) << "nothing is queued";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], c.saved);
    EXPECT_EQ(Exists(m_info), c.saved == 1);
  }
  m_view->m_wFlags = 0;
}

// Documents d0 to d100 make 101 saves. The last one pushes out d0, so record 0 is d1, record 99 is
// d100 and the size stays at the full 132019 bytes.
TEST_F(ViewerInfoFileTest, TheHundredAndFirstDocumentDropsTheOldest) {
  for (int i = 0; i < 101; ++i) ASSERT_EQ(saveAt("d" + std::to_string(i), 1, 10000, 0, 0), 1);
  EXPECT_EQ(SizeOf(m_info), kFullInfoFile);
  EXPECT_EQ(pathOfRecord(0), m_dir + "/d1");
  EXPECT_EQ(pathOfRecord(99), m_dir + "/d100");
  EXPECT_EQ(ViewerGetBookmarkCount(), 100);
}

TEST_F(ViewerInfoFileTest, ResavingMovesTheRecordToTheEndWithItsLabel) {
  ASSERT_EQ(saveAt("a", 1, 10000, 0, 0), 1);
  ASSERT_EQ(saveAt("b", 1, 10000, 0, 0), 1);
  document("a");
  KrBookmarkLabel label{};
  // The label field runs from offset 1056 to the closing tag at 1312, which is 256 bytes. A label
  // of 255 is therefore the longest that still leaves room for the terminator, here supplied by
  // the zeroed struct.
  const std::string longLabel(255, 'L');
  std::memcpy(label.szLabel, longLabel.data(), longLabel.size());
  ASSERT_EQ(ViewerSetBookmarkLabel(m_view, &label, 0), 1);
  ASSERT_EQ(saveAt("a", 2, 10000, 0, 0), 1);
  EXPECT_EQ(pathOfRecord(0), m_dir + "/b");
  EXPECT_EQ(pathOfRecord(1), m_dir + "/a");
  KrBookmarkLabel back{};
  ASSERT_EQ(KrGetBookmarkLabel(1, &back), 1);
  EXPECT_EQ(std::string(back.szLabel), longLabel);  // 255 bytes, whole
  EXPECT_EQ(std::string(back.szFilePath), m_dir + "/a");
  // With two records the valid indexes are 0 and 1. An index past the end and a null output
  // pointer get the same answer, -259.
  EXPECT_EQ(KrGetBookmarkLabel(2, &back), -259);
  EXPECT_EQ(KrGetBookmarkLabel(0, nullptr), -259);
}

TEST_F(ViewerInfoFileTest, AChangedDocumentKeepsItsRecordButIsNotRestored) {
  ASSERT_EQ(saveAt("a", 4, 10000, 0, 0), 1);
  std::ofstream(m_dir + "/a", std::ios::binary | std::ios::app) << "more";
  // The record is still found by its path here, while KrIsSavedBookmarkInfo also requires the
  // document to be unchanged and so answers 0.
  EXPECT_EQ(ViewerIsSavedBookmarkInfo(context()->m_docOptions.szPath, 0), 1);
  EXPECT_EQ(KrIsSavedBookmarkInfo(context()->m_docOptions.szPath), 0);
  KrSavedPosition saved;
  // The load itself succeeds with 1 even when there is nothing to restore, so callers have to look
  // at bFound as well.
  ASSERT_EQ(ViewerLoadBookmarkInfo(m_view, &saved), 1);
  EXPECT_EQ(saved.bFound, 0);
}

TEST_F(ViewerInfoFileTest, DeletesRewriteTheFile) {
  ASSERT_EQ(saveAt("a", 1, 10000, 0, 0), 1);
  ASSERT_EQ(saveAt("b", 1, 10000, 0, 0), 1);
  const std::string before = ReadAll(m_info);
  EXPECT_EQ(KrDeleteBookmarkLable(0, (m_dir + "/none").c_str()), 1);
  EXPECT_EQ(ReadAll(m_info), before);  // no record of it: written back unchanged
  // A null path is refused with 0 when the first argument is 0. With 1, as below, no path is
  // needed and every record goes, leaving just the 19-byte header.
  EXPECT_EQ(KrDeleteBookmarkLable(0, nullptr), 0);
  EXPECT_EQ(KrDeleteBookmarkLable(0, (m_dir + "/a").c_str()), 1);
  EXPECT_EQ(SizeOf(m_info), 19 + 1320);
  EXPECT_EQ(KrDeleteBookmarkLable(1, nullptr), 1);
  EXPECT_EQ(SizeOf(m_info), 19);
  EXPECT_EQ(ViewerGetBookmarkCount(), 0);
  // The temporary record lives until the end of the full expression, so the pointer stays valid
  // during the call.
  EXPECT_EQ(KrGetBookmarkLabel(0, &*std::make_unique<KrBookmarkLabel>()), -259);
}

TEST_F(ViewerInfoFileTest, DamagedTruncatedAndOversizedFilesEndClearly) {
  ASSERT_EQ(saveAt("a", 2, 10000, 0, 0), 1);
  ASSERT_EQ(saveAt("b", 1, 10000, 0, 0), 1);
  std::string bytes = ReadAll(m_info);
  // Record 0 loses its path: it is passed over, never restored, and the
  // other records stay.
  bytes[19] = 0;
  // Half a record at the end, and a length far beyond 100 records.
  bytes += std::string(700, 'x');
  // The two saved records, 150 filler records and the 700 odd bytes give 19 + 152 * 1320 + 700 =
  // 201359 bytes.
  std::string huge = bytes + std::string(150 * 1320, 'y');
  std::ofstream(m_info, std::ios::binary) << huge;
  document("a");
  KrSavedPosition saved;
  ASSERT_EQ(ViewerLoadBookmarkInfo(m_view, &saved), 1);
  EXPECT_EQ(saved.bFound, 0);
  EXPECT_GE(SizeOf(m_info), static_cast<int64_t>(huge.size()));  // not emptied by a read
  // A save writes whole, sound records only, never more than 100.
  ASSERT_EQ(saveAt("c", 1, 10000, 0, 0), 1);
  EXPECT_LE(SizeOf(m_info), kFullInfoFile);
  EXPECT_EQ((SizeOf(m_info) - 19) % 1320, 0);
  EXPECT_EQ(pathOfRecord(0), m_dir + "/b");
  // A file that is no info file is rebuilt by a writer, read as empty.
  std::ofstream(m_info, std::ios::binary) << "not an info file";
  m_view->nBookmarkCount = 0;  // the view's count of the last read stands otherwise
  EXPECT_EQ(ViewerGetBookmarkCount(), 0);
  ASSERT_EQ(saveAt("d", 1, 10000, 0, 0), 1);
  EXPECT_EQ(SizeOf(m_info), 19 + 1320);
}

// ---- bookclips --------------------------------------------------------------

class ViewerBookClipTest : public ViewerInfoFileTest {
 protected:
  // Builds a request from a clip name and the path of the store. szFilePath names the store file,
  // not the document; the document is whichever one is open in the context.
  KrBookClipRecord clip(const char* name) {
    KrBookClipRecord r{};
    std::strncpy(r.szClipName, name, sizeof r.szClipName - 1);
    std::strncpy(r.szFilePath, m_clips.c_str(), sizeof r.szFilePath - 1);
    return r;
  }
  void SetUp() override {
    ViewerInfoFileTest::SetUp();
    m_clips = m_dir + "/kmvbookclip.dat";
    document("book.doc");
  }
  std::string m_clips;
};

TEST_F(ViewerBookClipTest, NamesAndPlacesAreUniquePerDocument) {
  KrBookClipRecord one = clip("first");
  EXPECT_EQ(KrSetBookClip(&one), 0);
  EXPECT_EQ(KrSetBookClip(&one), 2);  // the name is taken
  // A different page does not help, since the name alone is enough for the answer 2.
  m_view->m_nCurPage = 5;
  EXPECT_EQ(KrSetBookClip(&one), 2);
  KrBookClipRecord same = clip("second");
  m_view->m_nCurPage = 1;
  EXPECT_EQ(KrSetBookClip(&same), 3);  // this place is clipped already
  document("other.doc");
  EXPECT_EQ(KrSetBookClip(&one), 0);  // the same name on another document
  // Both documents share one store, which has no header: its size is the number of clips times
  // 1319. The count below is 1 because it covers the open document's clips alone.
  EXPECT_EQ(SizeOf(m_clips), 2 * 1319);
  document("book.doc");
  EXPECT_EQ(KrGetBookClipCount(&one), 1);
  KrBookClipRecord out = clip("unchanged");
  EXPECT_EQ(KrGetBookClipName(0, &out), 0);
  EXPECT_STREQ(out.szClipName, "first");
  KrBookClipRecord past = clip("unchanged");
  // An index past the end also answers 0 and leaves the record untouched, so the preset name is
  // what reveals that nothing was read.
  EXPECT_EQ(KrGetBookClipName(5, &past), 0);
  EXPECT_STREQ(past.szClipName, "unchanged");
}

TEST_F(ViewerBookClipTest, AFullStoreDropsTheOldestAndCopiesGrowIt) {
  for (int i = 0; i < 100; ++i) {
    // Each clip needs its own page as well as its own name, or the store would refuse it with 3.
    m_view->m_nCurPage = i + 1;
    KrBookClipRecord r = clip(("c" + std::to_string(i)).c_str());
    ASSERT_EQ(KrSetBookClip(&r), 0);
  }
  ASSERT_EQ(SizeOf(m_clips), 131900);
  m_view->m_nCurPage = 500;
  KrBookClipRecord last = clip("last");
  ASSERT_EQ(KrSetBookClip(&last), 0);
  EXPECT_EQ(SizeOf(m_clips), 131900);
  KrBookClipRecord first = clip("");
  ASSERT_EQ(KrGetBookClipName(0, &first), 0);
  EXPECT_STREQ(first.szClipName, "c1");
  // Deleting a name that does not exist changes nothing; copies append.
  const std::string before = ReadAll(m_clips);
  KrBookClipRecord none = clip("none");
  EXPECT_EQ(KrDeleteBookClip(&none), 0);
  EXPECT_EQ(ReadAll(m_clips), before);
  const std::string doc = context()->m_docOptions.szPath;
  EXPECT_EQ(KrDeleteBookclipforFile(&none, doc.c_str()), 0);
  EXPECT_EQ(SizeOf(m_clips), 0);
  document("three.doc");
  for (int i = 0; i < 3; ++i) {
    m_view->m_nCurPage = i + 1;
    KrBookClipRecord r = clip(("t" + std::to_string(i)).c_str());
    ASSERT_EQ(KrSetBookClip(&r), 0);
  }
  // The three clips stay with their document and are appended again for the other path, giving six
  // records.
  EXPECT_EQ(KrCopyBookclipforFile(&none, context()->m_docOptions.szPath, "/elsewhere.doc"), 0);
  EXPECT_EQ(SizeOf(m_clips), 6 * 1319);
}

TEST_F(ViewerBookClipTest, WithoutAFileTheStoreLivesBesideTheInfoFile) {
  // The store path is left empty, so the clip goes to the folder set for the info file in SetUp.
  KrBookClipRecord r{};
  std::strncpy(r.szClipName, "here", sizeof r.szClipName - 1);
  ASSERT_EQ(KrSetBookClip(&r), 0);
  EXPECT_EQ(SizeOf(m_dir + "/kmvbookclip.dat"), 1319);
}

TEST_F(ViewerBookClipTest, APlaceComesBackAsStored) {
  m_view->m_nCurPage = 7;
  // 40000 is above 32767, so it would come back negative if it passed through a signed 16-bit
  // value.
  m_view->m_nZoom = 40000;
  m_view->m_nScrollX = -30;
  m_view->m_nScrollY = 90;
  KrBookClipRecord r = clip("place");
  ASSERT_EQ(KrSetBookClip(&r), 0);
  KrSavedPosition saved;
  ASSERT_EQ(ViewerLoadBookClip(m_view, &r, &saved), 1);
  ASSERT_EQ(saved.bFound, 1);
  EXPECT_EQ(saved.nPage, 7);
  EXPECT_EQ(saved.nZoom, 40000);
  EXPECT_EQ(saved.nX, 0);  // negative without the continuous layout
  EXPECT_EQ(saved.nY, 90);
  KrSavedPosition missing;
  KrBookClipRecord other = clip("other");
  ASSERT_EQ(ViewerLoadBookClip(m_view, &other, &missing), 1);
  EXPECT_EQ(missing.bFound, 0);
}

TEST_F(ViewerBookClipTest, PartialAndDamagedFilesEndClearly) {
  KrBookClipRecord r = clip("a");
  ASSERT_EQ(KrSetBookClip(&r), 0);
  // A file that ends inside a record: the whole records are read, a rewrite
  // drops the rest.
  std::ofstream(m_clips, std::ios::binary | std::ios::app) << std::string(600, 'z');
  EXPECT_EQ(KrGetBookClipCount(&r), 1);
  m_view->m_nCurPage = 2;
  KrBookClipRecord b = clip("b");
  ASSERT_EQ(KrSetBookClip(&b), 0);
  EXPECT_EQ(SizeOf(m_clips), 2 * 1319);
  // A file whose first tag is wrong is damaged: emptied, answer 5.
  std::ofstream(m_clips, std::ios::binary) << std::string(1319, 'q');
  KrBookClipRecord out = clip("");
  EXPECT_EQ(KrGetBookClipName(0, &out), 5);
  EXPECT_EQ(SizeOf(m_clips), 0);
  KrSavedPosition saved;
  // The damaged file is written again because the call above emptied it. Here the load answers 0,
  // unlike the 1 with bFound 0 for a clip that is merely absent.
  std::ofstream(m_clips, std::ios::binary) << std::string(1319, 'q');
  EXPECT_EQ(ViewerLoadBookClip(m_view, &r, &saved), 0);
}

}  // namespace
