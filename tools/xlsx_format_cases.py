#!/usr/bin/env python3
"""Dump the cells of an XLSX workbook as (sheet, cell, type, value, style
format code) rows, standard library only. Used to extract number-format test
tables from format test workbooks."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
BUILTIN = {0: 'General', 1: '0', 2: '0.00', 3: '#,##0', 4: '#,##0.00', 9: '0%', 10: '0.00%',
           11: '0.00E+00', 12: '# ?/?', 13: '# ??/??', 14: 'm/d/yyyy', 15: 'd-mmm-yy', 16: 'd-mmm',
           17: 'mmm-yy', 18: 'h:mm AM/PM', 19: 'h:mm:ss AM/PM', 20: 'h:mm', 21: 'h:mm:ss',
           22: 'm/d/yyyy h:mm', 45: 'mm:ss', 46: '[h]:mm:ss', 47: 'mm:ss.0', 48: '##0.0E+0', 49: '@'}


def text_of(si):
    return ''.join(t.text or '' for t in si.iter('{%s}t' % NS['m']))


def load(path):
    z = zipfile.ZipFile(path)
    shared = []
    if 'xl/sharedStrings.xml' in z.namelist():
        root = ET.fromstring(z.read('xl/sharedStrings.xml'))
        shared = [text_of(si) for si in root.findall('m:si', NS)]
    styles = ET.fromstring(z.read('xl/styles.xml'))
    numfmts = dict(BUILTIN)
    for nf in styles.findall('m:numFmts/m:numFmt', NS):
        numfmts[int(nf.get('numFmtId'))] = nf.get('formatCode')
    xfs = [int(xf.get('numFmtId', '0')) for xf in styles.findall('m:cellXfs/m:xf', NS)]
    wb = ET.fromstring(z.read('xl/workbook.xml'))
    names = [s.get('name') for s in wb.findall('m:sheets/m:sheet', NS)]
    sheets = sorted(n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n))
    sheets.sort(key=lambda n: int(re.findall(r'\d+', n)[-1]))
    out = []
    for idx, name in enumerate(sheets):
        root = ET.fromstring(z.read(name))
        rows = {}
        for c in root.iter('{%s}c' % NS['m']):
            ref = c.get('r')
            t = c.get('t', 'n')
            v = c.find('m:v', NS)
            if t == 'inlineStr':
                val = text_of(c.find('m:is', NS))
            elif v is None:
                continue
            elif t == 's':
                val = shared[int(v.text)]
            else:
                val = v.text
            s = int(c.get('s', '0'))
            fmt = numfmts.get(xfs[s] if s < len(xfs) else 0, 'General')
            m = re.match(r'([A-Z]+)(\d+)', ref)
            rows.setdefault(int(m.group(2)), {})[m.group(1)] = (t, val, fmt)
        out.append((names[idx] if idx < len(names) else name, rows))
    return out


def esc(s):
    s = s or ''
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')


def cases(path):
    """The rows of the "Tests" sheet: expected text in A, format in B, value in C."""
    for sheet, rows in load(path):
        if sheet != 'Tests':
            continue
        for r in sorted(rows):
            if r == 1:
                continue
            row = rows[r]
            if 'A' not in row or 'B' not in row or 'C' not in row:
                continue
            kind = {'n': 'n', 's': 's', 'str': 's', 'inlineStr': 's', 'b': 'b'}.get(row['C'][0], 's')
            category = row['D'][1] if 'D' in row else ''
            yield (row['B'][1], kind, row['C'][1], row['A'][1], category, r)


if __name__ == '__main__':
    # xlsx_format_cases.py WORKBOOK        -> format, value kind, value, expected, category, row
    # xlsx_format_cases.py --cells WORKBOOK -> every cell with its style's format code
    if len(sys.argv) == 3 and sys.argv[1] == '--cells':
        for sheet, rows in load(sys.argv[2]):
            for r in sorted(rows):
                for col, (t, val, fmt) in sorted(rows[r].items()):
                    print('\t'.join([sheet, '%s%d' % (col, r), t, esc(val), esc(fmt)]))
    else:
        wb = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode('utf-8', 'replace')
        date1904 = 'date1904="1"' in wb or 'date1904="true"' in wb
        print('# format\tkind\tvalue\texpected\tcategory\trow  (from %s)' % sys.argv[1].split('/')[-1])
        print('#date1904=%d' % (1 if date1904 else 0))
        for fmt, kind, val, expected, category, r in cases(sys.argv[1]):
            print('\t'.join([esc(fmt), kind, esc(val), esc(expected), esc(category), str(r)]))
