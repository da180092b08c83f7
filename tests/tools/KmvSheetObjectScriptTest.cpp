// A workbook's drawing objects edited through the command-line host: the
// object commands and the pointer move, size, turn and crop a picture, the
// object list shows each step, undo gives back the list and the first
// screen exactly and redo repeats; a protected sheet keeps its objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/KrCorpusFiles.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

// The object lists the host printed, each ending with its "objects N" line.
std::vector<std::string> Lists(const std::string& out) {
  // Works in one pass: object lines gather in `current` until the count line closes them into one
  // list. Other output in between is skipped, and object lines with no count line after them are
  // dropped.
  std::vector<std::string> lists;
  std::string current;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // `rfind(x, 0) == 0` looks for a match at position 0 alone, so it is a prefix test. "objects
    // 6" does not pass here because its seventh character is "s", not a space, so the two tests
    // cannot both take one line. `getline` strips the line end; it is put back so that tests can
    // match across lines or up to a line's end.
    if (line.rfind("object ", 0) == 0) current += line + "\n";
    if (line.rfind("objects ", 0) == 0) {
      lists.push_back(current + line + "\n");
      current.clear();
    }
  }
  return lists;
}

// The copy has a fixed name, so a second call with the same directory overwrites the first one.
// The stream is a temporary that closes at the end of its statement, which puts the bytes on disk
// before the path is handed back. Binary mode keeps the zip bytes free of newline translation.
std::string CopyOf(const TempDir& dir, const char* file) {
  const std::string copy = dir.path() + "/book.xlsx";
  std::ofstream(copy, std::ios::binary) << KrReadFile(KrCorpusDir() + "/" + file);
  return copy;
}

}  // namespace

TEST(KmvSheetObjectScript, ObjectCommandsUndoToTheFirstListAndScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // Four edits follow the selection (move, rotate, resize, crop), matched by four undos and four
  // redos; selecting is not counted as a step. An edit added here needs one more undo and one more
  // redo, or the later lists no longer line up. The unnamed stream closes at the semicolon, before
  // the host reads the script.
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\nquery objects\n"
                                              "select-object 1\nmove-object 30 20\nrotate-object 1000000030\n"
                                              "resize-object 3 25 -15\ncrop-object 10 0 95 0\n"
                                              "query objects\nrender edited 1\n"
                                              "undo\nundo\nundo\nundo\nquery objects\nrender back 1\n"
                                              "redo\nredo\nredo\nredo\nquery objects\nrender again 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  // The script asks for the list four times: at the start, edited, undone and redone. ASSERT
  // leaves the test on a mismatch, so the indexing below stays in range.
  ASSERT_EQ(lists.size(), 4u) << r.out;
  // Edited: the first picture turned (10^9 + 30 degrees: 310) and its crop
  // held to leave 1 % of the picture; the others as they were.
  EXPECT_NE(lists[1], lists[0]);
  // Commands number objects from 1 and the list from 0, so `select-object 1` shows up as "object
  // 0".
  EXPECT_NE(lists[1].find("object 0 kind 8 type 75"), std::string::npos) << lists[1];
  // 10^9 mod 360 is 280, and 280 + 30 gives 310. The crop prints left, top, right, bottom: 10 %
  // off the left stays 0.1000, while the 95 % asked for on the right is held to 0.8900, since 0.10
  // + 0.89 leaves 0.01 of the width.
  EXPECT_NE(lists[1].find("rotation 310 flip 0 0 crop 0.1000 0.0000 0.8900 0.0000 selected 1"), std::string::npos)
      << lists[1];
  // From "object 1 " to the end the text holds the remaining objects and the count line, so this
  // one comparison covers them together. The space after the number keeps "object 10 " from
  // matching.
  EXPECT_EQ(lists[1].substr(lists[1].find("object 1 ")), lists[0].substr(lists[0].find("object 1 ")));
  // Undone: the list as it was (the object still selected) and the screen.
  std::string first = lists[0];
  EXPECT_EQ(lists[2].substr(lists[2].find("object 1 ")), first.substr(first.find("object 1 ")));
  // The first " selected " stands in object 0's line. Cutting there compares that object's place,
  // size, turn and crop, and leaves out the flag, which differs because the first list was taken
  // before the selection.
  const size_t cut = lists[2].find(" selected ");
  EXPECT_EQ(lists[2].substr(0, cut), first.substr(0, first.find(" selected ")));
  // Redo is held to the full text, flag included, because the object was selected when both lists
  // were printed.
  EXPECT_EQ(lists[3], lists[1]);
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  // Two empty strings would compare equal, so the reference picture must have content before the
  // equalities below mean anything.
  ASSERT_FALSE(shown.empty());
  // The first screen was rendered before the selection and this one with the object still
  // selected, so the rendered page must carry no selection marks.
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), shown);
  EXPECT_NE(KrReadFile(dir.path() + "/edited/page-0001.png"), shown);
  EXPECT_EQ(KrReadFile(dir.path() + "/again/page-0001.png"), KrReadFile(dir.path() + "/edited/page-0001.png"));
}

TEST(KmvSheetObjectScript, ATapSelectsAndADragMovesAnObject) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // Where the first picture lies on the host's screen.
  std::ofstream(dir.path() + "/where.kmv") << "query objects\n";
  // A first run only asks for the position. The second run opens the same copy and has to lay it
  // out the same way for these coordinates to hit the picture.
  const HostRun where = runHost(dir.path(), "--script where.kmv " + quote(copy));
  ASSERT_EQ(where.status, kKmvExitOk) << where.err;
  int l = 0, t = 0, rr = 0, b = 0;
  const size_t at = where.out.find("object 0 ");
  ASSERT_NE(at, std::string::npos) << where.out;
  // The search for " rect " starts at object 0's line, so the numbers read belong to that object.
  // Requiring four fields stops the test before a half-read rectangle is used for pointer
  // positions.
  ASSERT_EQ(std::sscanf(where.out.c_str() + where.out.find(" rect ", at), " rect %d %d %d %d", &l, &t, &rr, &b), 4);
  // The centre keeps the pointer away from the edges, where a drag could take hold of a handle
  // instead of moving the object. A rectangle 10 20 50 60 gives 30, 40.
  const int cx = (l + rr) / 2, cy = (t + b) / 2;
  std::ostringstream steps;
  // The drag starts where the tap landed and ends 40 right and 24 down. The lists come after the
  // tap, after the drag and after the undo, so even the first one shows the object selected.
  steps << "render first 1\ntap " << cx << " " << cy << "\nquery objects\n"
        << "drag " << cx << " " << cy << " " << cx + 40 << " " << cy + 24 << "\nquery objects\n"
        << "undo\nquery objects\nrender back 1\n";
  std::ofstream(dir.path() + "/steps.kmv") << steps.str();
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 3u) << r.out;
  // The flag ends an object's line, so "selected 1" directly followed by object 1's line can only
  // belong to object 0.
  EXPECT_NE(lists[0].find("selected 1\nobject 1 "), std::string::npos) << lists[0];
  char moved[96];
  // Both corners shift by the same amounts, so a match shows that the position changed and the
  // size did not. Four ints need at most 52 characters with the word and the spaces, well within
  // the buffer.
  std::snprintf(moved, sizeof moved, "rect %d %d %d %d", l + 40, t + 24, rr + 40, b + 24);
  EXPECT_NE(lists[1].find(moved), std::string::npos) << moved << "\n" << lists[1];
  // Both lists were taken with the picture selected, so they can be compared whole, with no need
  // to cut the flag off. The undo has to leave the selection in place.
  EXPECT_EQ(lists[2], lists[0]);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), KrReadFile(dir.path() + "/first/page-0001.png"));
}

TEST(KmvSheetObjectScript, AProtectedSheetKeepsItsObjectsAndBadValuesAreRefused) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The edits between "protect on" and the second list are meant to be refused, as is selecting
  // object 99 after the protection is lifted. The run therefore goes without --strict, so that
  // refusals are reported on the error output and the script carries on to its end with an OK
  // status.
  std::ofstream(dir.path() + "/steps.kmv") << "query objects\nprotect on\nselect-object 1\nmove-object 10 10\n"
                                              "rotate-object 45\ncrop-object 10 10 10 10\nquery objects\n"
                                              "protect off\nselect-object 99\nquery objects\n";
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.err.find("move-object: the sheet is protected"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("select-object: nothing done"), std::string::npos) << r.err;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 3u) << r.out;
  // Clears the selection flags, because `select-object 1` may take effect on a protected sheet and
  // is not what is being checked. The loop ends because each pass turns one "selected 1" into
  // "selected 0", and both texts are 10 characters long. The string is taken by value, so the
  // caller's list stays as printed.
  const auto unselected = [](std::string s) {
    for (size_t p; (p = s.find("selected 1")) != std::string::npos;) s.replace(p, 10, "selected 0");
    return s;
  };
  // Only the later list is normalised: the first was printed before any selection command and must
  // already show its objects unselected.
  EXPECT_EQ(unselected(lists[1]), lists[0]);
  EXPECT_EQ(unselected(lists[2]), lists[0]);
}

TEST(KmvSheetObjectScript, InsertedObjectsMoveAndUndoToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  const std::string images = KrCorpusDir() + "/images/";
  const std::string metafiles = KrCorpusDir() + "/metafiles/";
  // Seven steps take effect: five inserts, one move and one rotation, matched by the seven undos
  // at the end. The last two inserts are refused and must leave no undo step, or the undos would
  // stop short of the first list. No select command comes before the move and the rotation; they
  // rely on an insert leaving its new object selected.
  std::ofstream(dir.path() + "/steps.kmv")
      << "render first 1\nquery objects\n"
      << "insert-picture " << images << "basn6a08.png\nmove-object 40 30\n"
      << "insert-picture " << images << "cat.jpg\n"
      << "insert-picture " << metafiles << "poi-wrench.emf\n"
      << "insert-shape 201 300 380 120 60\nrotate-object 20\n"
      << "insert-textbox A note\n"
      << "insert-picture " << images << "hostile/Bad_reallybig.bmp\n"
      << "insert-picture " << copy << "\n"
      << "query objects\nrender edited 1\n"
      << "undo\nundo\nundo\nundo\nundo\nundo\nundo\nquery objects\nrender back 1\n";
  // Without --strict, since the oversized bitmap and the workbook passed as pictures are expected
  // to fail while the run still ends OK.
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 3u) << r.out;
  // Five new objects (the broken picture and the workbook are none).
  EXPECT_NE(lists[0].find("objects 6\n"), std::string::npos) << lists[0];
  // 6 objects plus 3 pictures, 1 shape and 1 text box make 11. They are appended in script order,
  // so the pictures take numbers 6 to 8, the shape 9 and the text box 10, which is what the checks
  // below rely on.
  EXPECT_NE(lists[1].find("objects 11\n"), std::string::npos) << lists[1];
  EXPECT_NE(lists[1].find("object 9 kind 2 type 1 "), std::string::npos) << lists[1];
  // The space after 20 keeps a value such as 200 from matching.
  EXPECT_NE(lists[1].find("rotation 20 "), std::string::npos) << lists[1];
  EXPECT_NE(lists[1].find("object 10 kind 2 type 202 "), std::string::npos) << lists[1];
  // The whole text is compared, flags included, so undoing the inserts must also leave the
  // selection as it was at the start.
  EXPECT_EQ(lists[2], lists[0]);
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(KrReadFile(dir.path() + "/edited/page-0001.png"), shown);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), shown);
}

TEST(KmvSheetObjectScript, PenStrokesBecomeDrawingsAndUndoToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // One drag with the pen on is one stroke and one undo step. The pen is switched off before the
  // undo, so the step must outlive the pen mode.
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\npen on\ndrag 300 500 600 560\npen off\n"
                                              "query objects\nrender drawn 1\nundo\nquery objects\nrender back 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 2u) << r.out;
  EXPECT_NE(lists[0].find("objects 7\n"), std::string::npos) << lists[0];
  // The workbook starts with objects 0 to 5, so the new drawing is object 6.
  EXPECT_NE(lists[0].find("object 6 kind 8 type 1 "), std::string::npos) << lists[0];
  EXPECT_NE(lists[1].find("objects 6\n"), std::string::npos) << lists[1];
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  EXPECT_NE(KrReadFile(dir.path() + "/drawn/page-0001.png"), shown);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), shown);
}

TEST(KmvSheetObjectScript, TheEraserAndThePenDataCommandsUndoToTheDrawnScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The eraser path runs along the stroke and past both its ends. Both rise 0.2 per pixel (60 over
  // 300 and 64 over 320), and at x = 300 the eraser is at 498 + 2 = 500, exactly where the stroke
  // begins. A shorter or shifted path could leave a piece of ink, and the count would not fall
  // back to 6.
  std::ofstream(dir.path() + "/steps.kmv")
      << "render first 1\npen on\ndrag 300 500 600 560\nrender drawn 1\n"
         "pen eraser\ndrag 290 498 610 562\nquery objects\nundo\nquery objects\nrender unerased 1\n"
         "pen-data hide\nrender hidden 1\npen-data show\npen-data delete\nquery objects\n"
         "undo\nquery objects\nrender undeleted 1\npen off\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 4u) << r.out;
  // Erased along its length the drawing is gone; undone it is back.
  EXPECT_NE(lists[0].find("objects 6\n"), std::string::npos) << lists[0];
  // The undo is made while the eraser is still chosen, so taking back an erasure does not depend
  // on leaving that mode.
  EXPECT_NE(lists[1].find("objects 7\n"), std::string::npos) << lists[1];
  // Deleted, and back in one undo.
  EXPECT_EQ(lists[2], lists[0]);
  // Hiding and showing come between the two undos, yet a single undo brings the drawing back with
  // the same number and place, so the deletion has to be the latest step.
  EXPECT_EQ(lists[3], lists[1]);
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  const std::string drawn = KrReadFile(dir.path() + "/drawn/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(drawn, first);
  EXPECT_EQ(KrReadFile(dir.path() + "/unerased/page-0001.png"), drawn);
  // Hidden ink must leave the page identical to one rendered before the pen was switched on. The
  // same comparison shows that pen mode itself leaves no mark in a render.
  EXPECT_EQ(KrReadFile(dir.path() + "/hidden/page-0001.png"), first);
  EXPECT_EQ(KrReadFile(dir.path() + "/undeleted/page-0001.png"), drawn);
}

TEST(KmvSheetObjectScript, DrawingByHandMakesAFreeformObjectThatUndoes) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The first drag is made in scribble mode and undone. The second part enters curve mode and
  // leaves it before the same drag, so a mode that lingered would add an object to the third list.
  std::ofstream(dir.path() + "/steps.kmv")
      << "render first 1\ndraw-by-hand scribble 13\ndrag 300 500 600 560\n"
         "query objects\nrender drawn 1\nundo\nquery objects\nrender back 1\n"
         "draw-by-hand curve\ndraw-by-hand off\ndrag 300 500 600 560\nquery objects\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 3u) << r.out;
  EXPECT_NE(lists[0].find("objects 7\n"), std::string::npos) << lists[0];
  // The result is kind 9, unlike the pen stroke over the same path, which is listed as kind 8.
  EXPECT_NE(lists[0].find("object 6 kind 9 type 206 "), std::string::npos) << lists[0];
  // The drag is a straight line, so the object's bounds are the two end points of the drag.
  EXPECT_NE(lists[0].find(" rect 300 500 600 560 "), std::string::npos) << lists[0];
  EXPECT_NE(lists[1].find("objects 6\n"), std::string::npos) << lists[1];
  // Left before a stroke: the drag draws nothing.
  EXPECT_EQ(lists[2], lists[1]);
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  // A plain truth test reports only true or false on failure, while EXPECT_EQ and EXPECT_NE would
  // print the bytes of both images.
  EXPECT_TRUE(KrReadFile(dir.path() + "/drawn/page-0001.png") != shown);
  EXPECT_TRUE(KrReadFile(dir.path() + "/back/page-0001.png") == shown);
}

namespace {

// The screen rectangle of object N in a printed list.
struct Box {
  // The zeros are what a caller gets for an object that is not listed. Such a box has no width, so
  // callers should check that the first box is real before comparing others with it.
  int left = 0, top = 0, right = 0, bottom = 0;
};
Box BoxOf(const std::string& list, int n) {
  Box b;
  // The space after the number separates object 1 from object 10, and the one before it separates
  // the object lines from the "objects" count line.
  const size_t at = list.find("object " + std::to_string(n) + " ");
  if (at == std::string::npos) return b;
  std::sscanf(list.c_str() + list.find(" rect ", at), " rect %d %d %d %d", &b.left, &b.top, &b.right, &b.bottom);
  return b;
}

}  // namespace

TEST(KmvSheetObjectScript, SelectedObjectsLineUpAndUndoAsOneStep) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The first two pictures selected, their tops lined up, then their
  // right edges; one undo takes back the second step only.
  std::ofstream(dir.path() + "/align.kmv") << "query objects\nselect-object 1\nselect-object 2 add\n"
                                              "align-objects top\nquery objects\nalign-objects right\n"
                                              "query objects\nundo\nquery objects\n";
  // The lists are the start, tops aligned, right edges aligned, and one undo.
  const HostRun r = runHost(dir.path(), "--strict --script align.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 4u) << r.out;
  const Box a0 = BoxOf(lists[0], 0), b0 = BoxOf(lists[0], 1);
  // With equal tops the first alignment would move nothing and the checks after it would pass
  // without proving anything. It also stops the test when neither object was found, as both boxes
  // would then be zero.
  ASSERT_NE(a0.top, b0.top) << lists[0];
  // The targets are the outer edges of the two objects together. With tops at 40 and 90 both go to
  // 40; with right edges at 200 and 260 both go to 260.
  const int top = std::min(a0.top, b0.top), right = std::max(a0.right, b0.right);
  const Box a1 = BoxOf(lists[1], 0), b1 = BoxOf(lists[1], 1);
  // One pixel of slack on the aligned edge, since the position is stored in the sheet's cells and
  // may round when it is turned back into pixels.
  EXPECT_NEAR(a1.top, top, 1);
  EXPECT_NEAR(b1.top, top, 1);
  EXPECT_NEAR(b1.bottom - b1.top, b0.bottom - b0.top, 1) << "sizes stay";
  // Lining up the tops moves objects vertically, so the left edge must be exactly the old one.
  EXPECT_EQ(a1.left, a0.left);
  const Box a2 = BoxOf(lists[2], 0), b2 = BoxOf(lists[2], 1);
  EXPECT_NEAR(a2.right, right, 1);
  EXPECT_NEAR(b2.right, right, 1);
  // An unchanged width shows that the object was shifted to the right edge and not stretched to
  // reach it.
  EXPECT_NEAR(a2.right - a2.left, a0.right - a0.left, 1);
  // The objects not selected stay put throughout.
  EXPECT_EQ(lists[2].substr(lists[2].find("object 2 ")), lists[0].substr(lists[0].find("object 2 ")));
  // Both objects moved in the alignment, so both must return on the one undo. They are compared
  // with the second list, not the first: the aligned tops have to remain.
  const Box a3 = BoxOf(lists[3], 0), b3 = BoxOf(lists[3], 1);
  EXPECT_EQ(a3.left, a1.left);
  EXPECT_EQ(a3.top, a1.top);
  EXPECT_EQ(b3.left, b1.left);
  EXPECT_EQ(b3.top, b1.top);
}

TEST(KmvSheetObjectScript, ASelectedObjectTakesAndLosesALink) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The link is set, replaced by a place in the workbook and then removed with "-". The checks
  // below look for the host's answer to each of the three commands.
  std::ofstream(dir.path() + "/link.kmv") << "select-object 2\nhyperlink object mailto:a@example.com\n"
                                             "hyperlink object Sheet1!C3\nhyperlink object -\n";
  // With --strict a refused command would end the run with another status, so an OK status shows
  // that the three commands were accepted.
  const HostRun r = runHost(dir.path(), "--strict --script link.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("hyperlink object kind 15 text \"\" address mailto:a@example.com\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("hyperlink object kind 32 text \"\" address Sheet1!C3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("hyperlink object none\n"), std::string::npos) << r.out;
}

TEST(KmvSheetObjectScript, ASingleSelectedObjectListsItsAnchorCells) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The handles are asked for before and after the selection, so the first answer serves as the
  // empty case.
  std::ofstream(dir.path() + "/steps.kmv") << "query handles\nselect-object 1\nquery handles\nquery objects\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::string> handles;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("handles ", 0) == 0) handles.push_back(line);
  ASSERT_EQ(handles.size(), 2u) << r.out;
  // No object selected: nothing listed.
  EXPECT_EQ(handles[0].find(" anchors "), std::string::npos) << handles[0];
  // The picture over A1:D9: its first anchor cell starts at or before its
  // own corner.
  const size_t at = handles[1].find("objects 1 anchors ");
  ASSERT_NE(at, std::string::npos) << handles[1];
  int n = 0, x = 0, y = 0;
  // Reads the number of anchor points and the first point alone. The text before them already
  // fixes the number of selected objects at one.
  ASSERT_EQ(std::sscanf(handles[1].c_str() + at, "objects 1 anchors %d %d %d", &n, &x, &y), 3) << handles[1];
  EXPECT_EQ(n, 2);  // both corners of A1:D9 are in sight
  const size_t object = r.out.find("object 0 ");
  ASSERT_NE(object, std::string::npos);
  int l = 0, t = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find(" rect ", object), " rect %d %d", &l, &t), 2);
  // A picture may start some pixels inside its first cell, so the cell's corner is a bound for the
  // picture's corner and need not equal it.
  EXPECT_LE(x, l);
  EXPECT_LE(y, t);
}

TEST(KmvSheetObjectScript, SnappedDragsPutTheCornerOnTheGridAndKeepTheSize) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The text box (object 4) dragged by (37, 23), snapped and then not.
  std::ofstream(dir.path() + "/steps.kmv")
      << "query objects\nsnap-to-grid on\ndrag 366 360 403 383\nquery objects\n"
         "undo\nsnap-to-grid off\ndrag 366 360 403 383\nquery objects\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 3u) << r.out;
  const Box first = BoxOf(lists[0], 4), snapped = BoxOf(lists[1], 4), free = BoxOf(lists[2], 4);
  // A box that was not found would be all zeros and would make the size checks below meaningless.
  ASSERT_GT(first.right, first.left);
  EXPECT_EQ(free.left, first.left + 37);
  EXPECT_EQ(free.top, first.top + 23);
  // The grid's spacing is not known to the test, so it asks only that snapping changed at least
  // one coordinate compared with the free drag.
  EXPECT_TRUE(snapped.left != free.left || snapped.top != free.top);
  for (const Box& b : {snapped, free}) {
    EXPECT_EQ(b.right - b.left, first.right - first.left);
    EXPECT_EQ(b.bottom - b.top, first.bottom - first.top);
  }
}

TEST(KmvSheetObjectScript, PicturesFromPixelsAndReplacedPicturesUndoToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // Adjacent literals join first and + binds tighter than <<, so the script is put together as one
  // string and then written. Two inserts and two replacements make four steps for the four undos.
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\nquery objects\n"
                                              "insert-pixels 40 20 rgba new\ninsert-pixels 40 20 rgb565 new 200 100\n"
                                              "query objects\nselect-object 1\n"
                                              "replace-picture " + KrCorpusDir() + "/images/basn6a08.png\n"
                                              "query objects\ninsert-pixels 64 16 rgba replace\nquery objects\n"
                                              "render edited 1\nundo\nundo\nundo\nundo\nquery objects\n"
                                              "render back 1\n";
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 5u) << r.out;
  // Two new pictures: 40 x 20 at their pixel size, then 200 x 100 shown.
  const size_t count = std::count(lists[0].begin(), lists[0].end(), '\n') - 1;
  // Counts line ends and takes off the closing count line. New objects go to the end, so with 6
  // objects at first the two pictures are numbers 6 and 7, that is `count` and `count + 1`.
  EXPECT_EQ(std::count(lists[1].begin(), lists[1].end(), '\n') - 1, static_cast<long>(count + 2));
  // Gives width and height, or -1, -1 for an object that is not listed, a pair no real rectangle
  // in these checks can equal.
  auto size = [](const std::string& list, int n) {
    const size_t at = list.find("object " + std::to_string(n) + " ");
    int l = 0, t = 0, rr = 0, b = 0;
    if (at == std::string::npos) return std::make_pair(-1, -1);
    std::sscanf(list.c_str() + list.find(" rect ", at), " rect %d %d %d %d", &l, &t, &rr, &b);
    return std::make_pair(rr - l, b - t);
  };
  EXPECT_EQ(size(lists[1], static_cast<int>(count)), std::make_pair(40, 20)) << lists[1];
  // Shown at 200 x 100: the anchor's cell offsets may round a pixel.
  const std::pair<int, int> shownSize = size(lists[1], static_cast<int>(count) + 1);
  EXPECT_NEAR(shownSize.first, 200, 1) << lists[1];
  EXPECT_NEAR(shownSize.second, 100, 1) << lists[1];
  // The first picture replaced: the file's 32 x 32 centred in it, then the
  // pixels' 64 x 16 kept within that 32 x 32 box (32 x 8).
  EXPECT_EQ(size(lists[2], 0), std::make_pair(32, 32)) << lists[2];
  // The scale is the smaller of 32/64 and 32/16, so 0.5, which gives 32 x 8 and keeps the
  // proportions.
  EXPECT_EQ(size(lists[3], 0), std::make_pair(32, 8)) << lists[3];
  // The first picture is still selected after the undos, so its line is compared up to the flag.
  // The remaining objects are covered by comparing the rendered pages.
  EXPECT_EQ(lists[4].substr(0, lists[4].find(" selected ")), lists[0].substr(0, lists[0].find(" selected ")));
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), shown);
  EXPECT_NE(KrReadFile(dir.path() + "/edited/page-0001.png"), shown);
}

TEST(KmvSheetObjectScript, ThreeDAndPictureFillsShowAndUndoToTheFirstScreen) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  // The fifth object is a rounded rectangle with text.
  std::ofstream(dir.path() + "/steps.kmv") << "render first 1\nselect-object 5\nquery objects\n"
                                              "shape-property bevel 5\nshape-property depth 12\n"
                                              "shape-property rotation-3d 2\nrender turned 1\n"
                                              "shape-property picture-fill " + KrCorpusDir() + "/images/cat.jpg\n"
                                              "render filled 1\nshape-property picture-fill /no/such/picture.png\n"
                                              "render kept 1\nundo\nrender refilled 1\nundo\nundo\nundo\nundo\nrender back 1\n";
  // Runs without --strict because the script names a picture file that does not exist.
  const HostRun r = runHost(dir.path(), "--script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  // Confirms that `select-object 5` picks the text shape, listed as object 4, before the renders
  // are judged.
  ASSERT_NE(r.out.find("object 4 kind 2 type 202"), std::string::npos) << r.out;
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(first.empty());
  const std::string turned = KrReadFile(dir.path() + "/turned/page-0001.png");
  const std::string filled = KrReadFile(dir.path() + "/filled/page-0001.png");
  EXPECT_NE(turned, first);
  EXPECT_NE(filled, turned);
  // A file that is no picture takes the old fill away: the shape is left
  // with a picture fill without a picture (one undo step gives it back).
  EXPECT_NE(KrReadFile(dir.path() + "/kept/page-0001.png"), filled);
  // The script sets five properties. One undo takes back the failed picture and shows the cat
  // again; the next four take back the fill, the rotation, the depth and the bevel.
  EXPECT_EQ(KrReadFile(dir.path() + "/refilled/page-0001.png"), filled);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
}

TEST(KmvSheetObjectScript, TheCroppingModeCutsByTheHandlesAndCancelGivesThePictureBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  std::ofstream(dir.path() + "/where.kmv") << "query objects\n";
  const HostRun where = runHost(dir.path(), "--script where.kmv " + quote(copy));
  ASSERT_EQ(where.status, kKmvExitOk) << where.err;
  int l = 0, t = 0, rr = 0, b = 0;
  const size_t at = where.out.find("object 0 ");
  ASSERT_NE(at, std::string::npos) << where.out;
  ASSERT_EQ(std::sscanf(where.out.c_str() + where.out.find(" rect ", at), " rect %d %d %d %d", &l, &t, &rr, &b), 4);
  // The right edge's handle dragged in by a quarter of the width.
  const int y = (t + b) / 2, to = rr - (rr - l) / 4;
  std::ostringstream steps;
  // The same drag is made twice, first cancelled and then applied. The second can reach the handle
  // only if cancelling put the right edge back where it was. The lists are: start, during
  // cropping, cancelled, applied, undone.
  steps << "render first 1\nquery objects\nselect-object 1\ncrop-mode on\ndrag " << rr << " " << y << " " << to << " "
        << y << "\nquery objects\ncrop-mode cancel\nquery objects\nrender back 1\n"
        << "crop-mode on\ndrag " << rr << " " << y << " " << to << " " << y << "\ncrop-mode apply\nquery objects\n"
        << "render cut 1\nundo\nquery objects\nrender again 1\n";
  std::ofstream(dir.path() + "/steps.kmv") << steps.str();
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> lists = Lists(r.out);
  ASSERT_EQ(lists.size(), 5u) << r.out;
  // Object 0 is printed first, so the first line of a list describes the picture being cropped.
  auto first = [](const std::string& list) { return list.substr(0, list.find('\n')); };
  // Cut: narrower by the quarter, a quarter of the picture off the right.
  EXPECT_NE(first(lists[1]).find("crop 0.0000 0.0000 0.2"), std::string::npos) << lists[1];
  // The list taken while the mode was still on already showed the cut, so applying it must change
  // nothing more in that line.
  EXPECT_EQ(first(lists[3]), first(lists[1]));
  // Cancelled and undone: the picture as it was.
  auto unselected = [](const std::string& line) { return line.substr(0, line.find(" selected ")); };
  EXPECT_EQ(unselected(first(lists[2])), unselected(first(lists[0])));
  EXPECT_EQ(unselected(first(lists[4])), unselected(first(lists[0])));
  const std::string shown = KrReadFile(dir.path() + "/first/page-0001.png");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), shown);
  EXPECT_EQ(KrReadFile(dir.path() + "/again/page-0001.png"), shown);
  EXPECT_NE(KrReadFile(dir.path() + "/cut/page-0001.png"), shown);
}

TEST(KmvSheetObjectScript, ThePensColourAndWidthShowInTheInkItDraws) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  std::ofstream(dir.path() + "/steps.kmv")
      << "render first 1\npen on\ndrag 300 500 600 560\nrender black 1\nundo\n"
         "pen on FF0000 200 128\ndrag 300 500 600 560\nrender red 1\nundo\n"
         "pen on FF0000 200 40\ndrag 300 500 600 560\nrender faint 1\nundo\n"
         "pen on FF0000 600 40\ndrag 300 500 600 560\nrender wide 1\nundo\n"
         "pen-draw-mode 1\npen-draw-mode 0\npen off\nrender back 1\n";
  // Each stroke is undone before the next, so every coloured page differs from the first by a
  // single stroke along the same path.
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string first = KrReadFile(dir.path() + "/first/page-0001.png");
  const std::string black = KrReadFile(dir.path() + "/black/page-0001.png");
  const std::string red = KrReadFile(dir.path() + "/red/page-0001.png");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(black, first);
  EXPECT_NE(red, first);
  // The first stroke uses the pen with no values given, so this shows that the colour and the
  // values after it have an effect.
  EXPECT_NE(red, black);
  // The opacity and the width reach the ink through the host's pen events.
  const std::string faint = KrReadFile(dir.path() + "/faint/page-0001.png");
  const std::string wide = KrReadFile(dir.path() + "/wide/page-0001.png");
  // The two pens differ in their last value alone, 128 against 40, so a difference between the
  // pages must come from the opacity.
  EXPECT_NE(faint, red);
  // Here only the width changed, from 200 to 600, with colour and opacity kept the same.
  EXPECT_NE(wide, faint);
  EXPECT_EQ(KrReadFile(dir.path() + "/back/page-0001.png"), first);
  // A colour that is no RRGGBB is refused.
  std::ofstream(dir.path() + "/bad.kmv") << "pen on FF00\n";
  // Under --strict the refusal becomes a status other than OK, which is enough for the check
  // without relying on the wording of a message.
  EXPECT_NE(runHost(dir.path(), "--strict --script bad.kmv " + quote(copy)).status, kKmvExitOk);
}

// The tap that selects the first picture is no click, a second one is; the
// graphic attributes then describe the picture.
TEST(KmvSheetObjectScript, ASecondTapClicksThePictureWhoseAttributesArePictures) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string copy = CopyOf(dir, "xlsx/WithDrawing.xlsx");
  std::ofstream(dir.path() + "/where.kmv") << "query objects\n";
  const HostRun where = runHost(dir.path(), "--script where.kmv " + quote(copy));
  ASSERT_EQ(where.status, kKmvExitOk) << where.err;
  int l = 0, t = 0, rr = 0, b = 0;
  const size_t at = where.out.find("object 0 ");
  ASSERT_NE(at, std::string::npos) << where.out;
  ASSERT_EQ(std::sscanf(where.out.c_str() + where.out.find(" rect ", at), " rect %d %d %d %d", &l, &t, &rr, &b), 4);
  std::ostringstream steps;
  // Both taps go to the same point, so the different answers come from the selection made by the
  // first one. The handles are queried after each tap to catch the state in between.
  steps << "tap " << (l + rr) / 2 << " " << (t + b) / 2 << "\nquery handles\n"
        << "tap " << (l + rr) / 2 << " " << (t + b) / 2 << "\nquery handles\nquery attributes kind\n";
  std::ofstream(dir.path() + "/steps.kmv") << steps.str();
  const HostRun r = runHost(dir.path(), "--strict --script steps.kmv " + quote(copy));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const size_t first = r.out.find(" clicked 0 menu ");
  ASSERT_NE(first, std::string::npos) << r.out;
  // The search starts at the first answer, so the click must be reported after the tap that was
  // none, not merely somewhere in the output.
  EXPECT_NE(r.out.find(" clicked 1 menu ", first), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("attributes kind 5\n"), std::string::npos) << r.out;
}
