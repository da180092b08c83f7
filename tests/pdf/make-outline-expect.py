#!/usr/bin/env python3
"""Writes pdf-outline-expect.tsv: the outline of the corpus PDFs that have
one, as `mutool show FILE outline` (mupdf-tools) lists it: one row per item
in depth-first order with its level (0 top), its state as mutool marks it
(- open with children, + closed with children, | no children), its title
and the page it leads to (0 when it leads to no page of the document). Run by hand; the
output is reviewed and committed, the tests only read it.

mutool gives up on an outline with a cycle ("Cycle detected in outlines");
the rows of such files are written by hand below (each item once, in the
order the chain first meets it)."""
import os, re, subprocess

corpus = os.path.join(os.environ.get("KR_CORPUS_DIR", "/work/shared/corpus"), "pdf")
files = ["qpdf-outlines-with-actions.pdf", "qpdf-page-labels-and-outlines.pdf",
         "pdfium-bookmarks.pdf", "pdfium-named_dests.pdf"]
by_hand = {
    "pdfium-bookmarks_circular.pdf": [(0, "|", "A Good Beginning", 0), (0, "|", "A Good Ending", 0)],
}

out = ["# file\tlevel\tstate\ttitle\tpage (mutool show FILE outline)"]
for name in files:
    text = subprocess.run(["mutool", "show", os.path.join(corpus, name), "outline"],
                          capture_output=True, text=True).stdout
    rows = 0
    for line in text.splitlines():
        m = re.match(r'^([-+|])(\t+)"(.*)"\t(.*)$', line)
        if not m:
            continue
        level = len(m.group(2)) - 1
        page = re.match(r"#page=(\d+)", m.group(4))
        out.append("%s\t%d\t%s\t%s\t%d" % (name, level, m.group(1), m.group(3),
                                           int(page.group(1)) if page else 0))
        rows += 1
    if rows == 0:
        out.append("%s\t-\t-\t(no outline)\t-" % name)
for name, rows in by_hand.items():
    for level, state, title, page in rows:
        out.append("%s\t%d\t%s\t%s\t%d" % (name, level, state, title, page))
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pdf-outline-expect.tsv"),
     "w").write("\n".join(out) + "\n")
