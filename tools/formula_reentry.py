#!/usr/bin/env python3
"""Re-enter the formulas of Excel-saved workbooks through kmvhost and compare
the value the engine shows with the one Excel stored; standard library only.

Usage: formula_reentry.py --lib LIB [--host KMVHOST] [--cap N] [--jobs N] [--timeout S]
                          [--differences OUT.tsv] WORKBOOK.xlsx... | --corpus XLSX_CORPUS

For each workbook (with --corpus: every workbook of XLSX_CORPUS and of its
formulas/ folder whose MANIFEST.tsv names an Excel producer), at most N
formula cells a workbook (default 400, evenly spread) are visited on the
visible sheets. Each cell's formula is typed ('cell', 'enter', 'query cell'), then Excel's
stored number, typed as a constant formula, so that the engine shows it in
the cell's format as well, and the two texts the engine shows are compared. Texts, booleans and errors are compared
with the stored value directly.
A shared formula's dependent is typed as its master's text moved by the
offset. An array formula of one cell is typed as an ordinary formula (there is no
array entry), so a formula whose arguments are areas meets implicit
intersection; one of several cells cannot be typed over and is counted apart.
Cells whose formula names a function of later Excel versions (_xlfn., _xlws.
and the like), a volatile function or a structured or external reference,
cells formatted as text (which take a typed formula as text), cells off the
host's screen (no text to read there) and cells the host did not answer for
are counted apart, not compared.

Prints one line a workbook and the totals; --differences writes every cell
that differs: workbook, sheet, cell, formula kind, formula, Excel's text, the
engine's text.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extract_formula_cases as cases  # noqa: E402

VOLATILE = re.compile(r'\b(NOW|TODAY|RAND|RANDBETWEEN|OFFSET|INDIRECT|INFO|CELL)\s*\(', re.I)
LATER = re.compile(r'_xl(fn|ws|pm|udf)\.', re.I)
REF = re.compile(r"(?<![A-Za-z0-9_.$'\]])(\$?)([A-Z]{1,3})(\$?)([0-9]{1,7})(?![A-Za-z0-9_(!\[])")
COLS = re.compile(r"(?<![A-Za-z0-9_.$'\]])(\$?)([A-Z]{1,3}):(\$?)([A-Z]{1,3})(?![A-Za-z0-9_(!\[])")
ROWS = re.compile(r"(?<![A-Za-z0-9_.$'\]:])(\$?)([0-9]{1,7}):(\$?)([0-9]{1,7})(?![A-Za-z0-9_(!\[.])")


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def col_letters(n):
    s = ''
    while n > 0:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def split_a1(ref):
    m = re.match(r'([A-Z]+)([0-9]+)$', ref)
    return int(m.group(2)), col_number(m.group(1))


def shift_references(text, drow, dcol):
    """The formula text moved by (drow, dcol): relative references follow,
    texts in double quotes and quoted sheet names stay."""
    out, i, n = [], 0, len(text)
    plain = []

    def flush():
        if not plain:
            return
        s = ''.join(plain)
        s = COLS.sub(lambda m: m.group(1) + (m.group(2) if m.group(1) else col_letters(col_number(m.group(2)) + dcol))
                     + ':' + m.group(3) + (m.group(4) if m.group(3) else col_letters(col_number(m.group(4)) + dcol)), s)
        s = ROWS.sub(lambda m: m.group(1) + (m.group(2) if m.group(1) else str(int(m.group(2)) + drow))
                     + ':' + m.group(3) + (m.group(4) if m.group(3) else str(int(m.group(4)) + drow)), s)
        s = REF.sub(lambda m: m.group(1) + (m.group(2) if m.group(1) else col_letters(col_number(m.group(2)) + dcol))
                    + m.group(3) + (m.group(4) if m.group(3) else str(int(m.group(4)) + drow)), s)
        out.append(s)
        plain.clear()

    while i < n:
        c = text[i]
        if c in '"\'':
            flush()
            j = i + 1
            while j < n:
                if text[j] == c:
                    if j + 1 < n and text[j + 1] == c:
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == '[':
            flush()
            depth, j = 0, i
            while j < n:
                depth += 1 if text[j] == '[' else -1 if text[j] == ']' else 0
                j += 1
                if depth == 0:
                    break
            out.append(text[i:j])
            i = j
        else:
            plain.append(c)
            i += 1
    flush()
    return ''.join(out)


def excel_saved(corpus):
    """Workbooks of the folder and its formulas/ folder whose MANIFEST names an Excel producer."""
    files = []
    for folder in (corpus, os.path.join(corpus, 'formulas')):
        manifest = os.path.join(folder, 'MANIFEST.tsv')
        if not os.path.exists(manifest):
            continue
        for line in open(manifest, encoding='utf-8'):
            f = line.rstrip('\n').split('\t')
            if len(f) < 4 or not f[0].endswith('.xlsx') or '/' in f[0]:
                continue
            m = re.search(r'producer: ([^;]*)', f[3])
            if m and 'Excel' in m.group(1) and os.path.exists(os.path.join(folder, f[0])):
                files.append(os.path.join(folder, f[0]))
    return sorted(files)


def visible_sheets(path):
    z = zipfile.ZipFile(path)
    wb = ET.fromstring(z.read('xl/workbook.xml'))
    shown, visible = {}, 0
    for idx, s in enumerate(wb.findall('m:sheets/m:sheet', cases.NS)):
        if s.get('state', 'visible') == 'visible':
            visible += 1
            shown[idx] = visible
    return shown


def stored_text(kind, value):
    if kind == 'b':
        return 'TRUE' if value in ('1', 'true') else 'FALSE'
    return value


def unescape(s):
    return re.sub(r'\\(.)', lambda m: {'t': '\t', 'n': '\n', 'r': '\r'}.get(m.group(1), m.group(1)), s)


def unquote(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == '\\' and i + 1 < len(s):
            i += 1
            out.append('\n' if s[i] == 'n' else s[i])
        else:
            out.append(s[i])
        i += 1
    return ''.join(out)


def plan(path, cap):
    """The cells to visit: (sheet number, cell, kind, formula, stored type, stored value)."""
    rows = cases.extract(path)
    shown = visible_sheets(path)
    masters, cells, counts = {}, [], {'later': 0, 'volatile': 0, 'hidden': 0, 'arrays': 0, 'text': 0, 'structured': 0}
    parsed = []
    for r in rows:
        if r.startswith('#'):
            continue
        f = r.split('\t')
        sheet, ref, kind, value, fmt, fkind, ftext, si, fref = (int(f[0]), f[1], f[2], unescape(f[3]), f[4],
                                                                 f[5], unescape(f[6]), f[7], f[8])
        if not fkind:
            continue
        if fmt == '@':
            # A cell formatted as text takes a typed formula as its text.
            counts['text'] += 1
            continue
        if fkind.startswith('array') and ':' in fref and fref.split(':')[0] != fref.split(':')[1]:
            # Part of an array cannot be typed over.
            counts['arrays'] += 1
            continue
        parsed.append((sheet, ref, kind, value, fkind, ftext, si))
        if fkind == 'shared' and ftext:
            masters[(sheet, si)] = (ref, ftext)
    for sheet, ref, kind, value, fkind, ftext, si in parsed:
        text = ftext
        if fkind == 'shared' and not text:
            if (sheet, si) not in masters:
                continue
            mref, mtext = masters[(sheet, si)]
            r0, c0 = split_a1(mref)
            r1, c1 = split_a1(ref)
            text = shift_references(mtext, r1 - r0, c1 - c0)
        text = text.replace('\n', ' ').replace('\r', ' ').replace('\t', ' ')
        if sheet not in shown:
            counts['hidden'] += 1
        elif LATER.search(text):
            counts['later'] += 1
        elif VOLATILE.search(text):
            counts['volatile'] += 1
        elif '[' in re.sub(r'"[^"]*"', '', text):
            # Structured and external references; a formula the entry refuses
            # would leave the cell being edited.
            counts['structured'] += 1
        elif kind != 'z':
            cells.append((shown[sheet], ref, fkind.split(' ')[0], text, kind, value))
    if cap and len(cells) > cap:
        step = len(cells) / cap
        cells = [cells[int(k * step)] for k in range(cap)]
    return cells, counts


def run_workbook(path, host, lib, cap, timeout):
    cells, counts = plan(path, cap)
    script = ['open ' + path]
    sheet = None
    for number, ref, _fkind, text, kind, value in cells:
        if number != sheet:
            script.append('sheet %d' % number)
            sheet = number
        # The formula first: the format it may give the cell (a formula over a
        # currency cell takes its format) then shows Excel's value too.
        script += ['cell ' + ref, 'query handles', 'enter =' + text, 'cell ' + ref, 'query cell']
        if kind == 'n':
            script += ['cell ' + ref, 'enter =' + value, 'cell ' + ref, 'query cell']
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False, encoding='utf-8') as f:
        f.write('\n'.join(script) + '\n')
        name = f.name
    try:
        p = subprocess.run([host, '--lib', lib, '--script', name], capture_output=True, timeout=timeout)
        output = p.stdout.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired as e:
        # The cells answered so far count; the rest stay unanswered.
        output = (e.stdout or b'').decode('utf-8', 'replace')
    finally:
        os.unlink(name)
    answers = []
    shown = True
    for line in output.split('\n'):
        m = re.match(r'cell (\S+) type -?\d+ text "(.*)"$', line)
        if m:
            answers.append((m.group(1), unquote(m.group(2)), shown))
        elif line.startswith('handles kind '):
            # A cell off the host's screen (or cut to a sliver at its edge)
            # has no place to read its text from.
            h = re.match(r'handles kind (\d+) rect (-?\d+) (-?\d+) (-?\d+) (-?\d+)', line)
            shown = h is not None and h.group(1) != '0' and \
                int(h.group(4)) - int(h.group(2)) >= 2 and int(h.group(5)) - int(h.group(3)) >= 2
    results, k = [], 0
    for number, ref, fkind, text, kind, value in cells:
        want = got = None
        if k < len(answers) and answers[k][0] == ref and not answers[k][2]:
            results.append((number, ref, fkind, text, None, None, False))
            k += 2 if kind == 'n' else 1
            continue
        if k < len(answers) and answers[k][0] == ref:
            got = answers[k][1]
            k += 1
        if kind == 'n':
            if k < len(answers) and answers[k][0] == ref:
                want = answers[k][1]
                k += 1
        else:
            want = stored_text(kind, value)
        results.append((number, ref, fkind, text, want, got, True))
    return path, results, counts


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--lib', required=True)
    ap.add_argument('--host')
    ap.add_argument('--cap', type=int, default=400)
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--timeout', type=int, default=1800, help='seconds a workbook may take')
    ap.add_argument('--differences')
    ap.add_argument('--corpus')
    ap.add_argument('workbooks', nargs='*')
    a = ap.parse_args(argv[1:])
    host = a.host or os.path.join(os.path.dirname(os.path.abspath(a.lib)), 'tools', 'kmvhost')
    files = list(a.workbooks) + (excel_saved(a.corpus) if a.corpus else [])
    total = {'cells': 0, 'same': 0, 'later': 0, 'volatile': 0, 'hidden': 0, 'arrays': 0, 'text': 0,
             'structured': 0, 'offscreen': 0, 'unanswered': 0}
    differences = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for path, results, counts in pool.map(lambda p: run_workbook(p, host, a.lib, a.cap, a.timeout), files):
            offscreen = sum(1 for r in results if not r[6])
            results = [r for r in results if r[6]]
            same = sum(1 for r in results if r[4] is not None and r[4] == r[5])
            unanswered = sum(1 for r in results if r[5] is None)
            for key in ('later', 'volatile', 'hidden', 'arrays', 'text', 'structured'):
                total[key] += counts[key]
            total['offscreen'] += offscreen
            total['cells'] += len(results)
            total['same'] += same
            total['unanswered'] += unanswered
            print('%-44s cells %5d  same %5d  unanswered %3d  later functions %4d' %
                  (os.path.basename(path), len(results), same, unanswered, counts['later']))
            for number, ref, fkind, text, want, got, _ in results:
                if want is None or want != got:
                    differences.append((os.path.basename(path), str(number), ref, fkind, text,
                                        want if want is not None else '?', got if got is not None else '?'))
    cells = total['cells'] - total['unanswered']
    print('total: %d cells compared, %d show Excel\'s value (%.1f %%); not compared: %d unanswered, '
          '%d with functions of later versions, %d volatile, %d with structured or external references, '
          '%d on hidden sheets, %d array formulas of several cells, %d in cells formatted as text, '
          '%d off the host\'s screen' %
          (cells, total['same'], 100.0 * total['same'] / max(1, cells), total['unanswered'], total['later'],
           total['volatile'], total['structured'], total['hidden'], total['arrays'], total['text'],
           total['offscreen']))
    if a.differences:
        with open(a.differences, 'w', encoding='utf-8') as f:
            f.write('workbook\tsheet\tcell\tkind\tformula\texcel\tengine\n')
            for d in differences:
                f.write('\t'.join(cases.esc(x) for x in d) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
