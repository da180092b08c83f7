// The lines of the action sweep: every action of the host's script table,
// one or a few lines each, with arguments that make sense for the kinds of
// document it works on.
//
// A line is a short script: the action it sweeps comes last, after the
// actions that make its state (a selection, a table, the pen). Words the
// sweep fills in:
//
//   @OUT@       a fresh folder for the files the line writes
//   @OLD:NAME@  @OUT@/NAME, made before the line with known bytes: an
//               action that is not done must leave it as it was
//   @PIC@       a picture file (the corpus picture itself for a picture
//               entry, else a small PNG of the sweep's own)
//   @OBJECT@    an object of the document selected: a workbook's first
//               drawing object; on a page or slide a box drawn with the
//               drawing tool
#pragma once

#include <string>
#include <vector>

// The kinds of document a line works on (the engine's answer after the open).
enum SweepKind : unsigned {
  kSweepWord = 1,    // word-processor documents and plain text
  kSweepSheet = 2,   // workbooks
  kSweepSlides = 4,  // presentations
  kSweepPdf = 8,     // PDF
  kSweepNone = 16,   // no document: the open failed
  kSweepPages = kSweepWord | kSweepSlides,
  kSweepAll = 31,
  // A corpus picture: the lines that draw, export or touch the one picture
  // of its generated document, and those that take it as @PIC@ into a
  // workbook. Only lines that name these run for a picture.
  kSweepPicture = 32,
  kSweepPictureBook = 64,
};

struct SweepLine {
  const char* action;  // the action of the table the line sweeps
  const char* script;  // its lines, separated by '\n'
  unsigned kinds;      // where it does something; the first line of an action runs on every
                       // kind of document (not on pictures)
};

// Every line, the actions in the table's order.
const std::vector<SweepLine>& SweepLines();

// The kind of the document open in the engine (kSweepNone without one),
// from the engine's document type code.
SweepKind SweepKindOf(int docType, bool open);
