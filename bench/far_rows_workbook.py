#!/usr/bin/env python3
"""Writes a workbook whose cells lie far down its sheet.

One sheet of ROWS rows (default 1,000,000) with cells in its last USED rows
only (default 40): a number in A and a number with a decimal part in B, so
the grid above them carries nothing. With `ends` the first USED rows hold
the same cells too (a first screen to measure beside the last one).

    bench/far_rows_workbook.py OUT.xlsx [ROWS] [USED] [ends]
"""
import sys

from running_sum_workbook import write_book


def sheet(rows, used, ends):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    first = list(range(1, min(used, rows) + 1)) if ends else []
    last = range(max(1, rows - used + 1, len(first) + 1), rows + 1)
    for r in first + list(last):
        out.append(f'<row r="{r}"><c r="A{r}"><v>{r}</v></c><c r="B{r}"><v>{r / 4}</v></c></row>')
    out.append('</sheetData></worksheet>')
    return ''.join(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    used = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    ends = len(sys.argv) > 4 and sys.argv[4] == 'ends'
    write_book(sys.argv[1], sheet(rows, used, ends))


if __name__ == '__main__':
    main()
