// The command-line host's scripts: a line-based list of host actions that
// the host replays through the engine's exported interface.
//
// A line is an action name and its arguments, separated by blanks; blank
// lines and lines starting with '#' are skipped. An argument with blanks in
// it is written in double quotes ("a b", with \" \\ \n and \t inside). The
// last argument of a text kind takes the rest of the line as it stands, or
// one quoted argument.
//
// Every action is one entry of the action table (KmvScriptActions.cpp): its
// name, its arguments and its body. The parser reads a whole script before
// anything runs, so a bad line stops the script before its first action.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

// What an argument of an action is.
enum class KmvArg {
  kInteger,  // a whole number within [min, max]
  kWord,     // one blank-free word (or one quoted one)
  kText,     // the rest of the line (last argument only)
  kPages,    // FIRST, FIRST-LAST or FIRST- (every page from FIRST)
  kChoice,   // one of the words of `choices` ("a|b|c"), in any letter case
  kFlag,     // the word `name` itself, present or not (flags follow the other arguments)
};

struct KmvArgSpec {
  KmvArg kind;
  const char* name;  // shown in messages; a flag's word
  bool optional = false;
  int64_t min = INT64_MIN;  // kInteger: the accepted range (64-bit on every target:
  int64_t max = INT64_MAX;  // a VALUE may be any 32-bit word, signed or not)
  const char* choices = nullptr;  // kChoice
  // An optional argument that the argument before it brings along: absent
  // with it, required once it is given (X2 Y2 of `select`).
  bool withPrevious = false;
};

// One parsed argument.
struct KmvArgValue {
  bool present = false;
  int64_t number = 0;  // kInteger; kChoice: the index of the choice
  std::string text;  // kWord, kText, kChoice (the word as written)
  int first = 1;     // kPages
  int last = INT_MAX;
};

class KmvScriptContext;

// What an action came to.
struct KmvActionResult {
  enum Status { kDone, kNotDone, kFailed };
  Status status = kDone;
  std::string message;  // kNotDone: the engine's answer; kFailed: why the script stops
  int exitStatus = 1;   // kFailed: the host's exit status (KmvExitStatus)

  static KmvActionResult done() { return {}; }
  static KmvActionResult notDone(std::string why) { return {kNotDone, std::move(why), 0}; }
  static KmvActionResult failed(std::string why, int exitStatus = 1) {
    return {kFailed, std::move(why), exitStatus};
  }
};

using KmvArgs = std::vector<KmvArgValue>;
using KmvActionFn = KmvActionResult (*)(KmvScriptContext& run, const KmvArgs& args);

// One entry of the action table.
struct KmvScriptAction {
  const char* name;
  std::vector<KmvArgSpec> args;
  KmvActionFn run;
};

// The action table, in the order the README lists it.
const std::vector<KmvScriptAction>& KmvScriptActions();
// The actions of the engine's output and of the files it keeps (close,
// save, export-pdf, print, thumbnail, capture, summary, bookclip, label).
const std::vector<KmvScriptAction>& KmvOutputScriptActions();
// The presentation actions (KmvScriptSlides.cpp) and the slide queries.
const std::vector<KmvScriptAction>& KmvSlideScriptActions();
KmvActionResult KmvQuerySlideShow(KmvScriptContext& run);
KmvActionResult KmvQuerySlideArea(KmvScriptContext& run);
KmvActionResult KmvQuerySlide(KmvScriptContext& run, int32_t slide);
// The selected video (or, with a point, the one the show has there): its
// index, path and screen rectangle, or the engine's answer.
KmvActionResult KmvQueryVideo(KmvScriptContext& run, bool atPoint, int32_t x, int32_t y);
// Where the running show's second display has a screen point.
KmvActionResult KmvQueryDualPosition(KmvScriptContext& run, int32_t x, int32_t y);
// The workbook editing actions (KmvScriptSheetEdit.cpp).
const std::vector<KmvScriptAction>& KmvSheetEditScriptActions();
// The workbook's filter, sort and text-extraction actions (KmvScriptFilter.cpp).
const std::vector<KmvScriptAction>& KmvFilterScriptActions();
// The shape-format and object-command actions (KmvScriptShapes.cpp); the
// selected object's formats (`query shape`); a fill or line format sent to
// the selected object of a document that is no workbook.
const std::vector<KmvScriptAction>& KmvShapeScriptActions();
KmvActionResult KmvQueryShape(KmvScriptContext& run);
// Whether the open document is a workbook (the engine counts its sheets).
bool KmvOnWorkbook(KmvScriptContext& run);
KmvActionResult KmvShapeFormat(KmvScriptContext& run, bool line, const std::string& value);
// A workbook's picture cropping mode through its shape-property record: 0
// on, 1 off keeping the cut, 2 off dropping it.
KmvActionResult KmvWorkbookCropMode(KmvScriptContext& run, int32_t mode);

// The object actions of word-processor documents and slides
// (KmvScriptObjects.cpp): deselect, handle, move-object, order; and the
// object halves of select and query.
const std::vector<KmvScriptAction>& KmvObjectScriptActions();
KmvActionResult KmvSelectObject(KmvScriptContext& run, long x, long y);
KmvActionResult KmvQueryObject(KmvScriptContext& run);
// query object-info: the selected-object record of the first selected object.
KmvActionResult KmvQueryObjectInfo(KmvScriptContext& run);
// query attributes [kind] (KmvScriptGrapAttr.cpp): the graphic attributes
// of the selection the host's object panels read.
KmvActionResult KmvQueryGrapAttr(KmvScriptContext& run, bool kindOnly);
// The entry of an action name (exact, lower case), or null.
const KmvScriptAction* KmvFindScriptAction(const std::string& name);
// "name ARG [ARG]" as the messages show an action.
std::string KmvScriptUsage(const KmvScriptAction& action);

// One parsed line of a script.
struct KmvScriptStep {
  const KmvScriptAction* action = nullptr;  // null for a blank or comment line
  KmvArgs args;
  int line = 0;
  std::string source;  // the line as written (for messages)
};

// Parses one line against `actions`: true with `step` filled (its action
// null for a blank or comment line), or false with `error` saying what is
// wrong (without the file and line, which the caller adds).
bool KmvParseScriptLine(const std::string& line, const std::vector<KmvScriptAction>& actions,
                        KmvScriptStep& step, std::string& error);
// Parses a whole script; false with `error` as "NAME:LINE: what is wrong".
bool KmvParseScript(std::istream& in, const std::string& name,
                    const std::vector<KmvScriptAction>& actions, std::vector<KmvScriptStep>& steps,
                    std::string& error);
