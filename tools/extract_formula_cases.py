#!/usr/bin/env python3
"""Write the cells of XLSX workbooks as formula test tables, standard library
only (zipfile, xml.etree).

Usage: extract_formula_cases.py OUTPUT_DIR WORKBOOK.xlsx...
       extract_formula_cases.py OUTPUT_DIR --dir FOLDER   (every .xlsx in it)
       extract_formula_cases.py OUTPUT_DIR --corpus XLSX_CORPUS
         (every workbook of XLSX_CORPUS/formulas, the formula workbooks named
          below, those MANIFEST.tsv expects to match their cached values and
          every workbook it names an Excel producer of)

One TSV per workbook, named after it. Header rows start with '#':
  #file <name> <sha256>      #date1904 <0|1>
  #sheet <index> <name>      #name <name> <scope: sheet index or empty> <formula>
then one row per cell:
  sheet  cell  type  value  format  formula-kind  formula  si  ref
type is Excel's cached type (n number, s text, b boolean, e error, z none);
formula-kind is empty for a plain value, else normal, shared (the master
carries the text and ref, a dependent only its si) or array (with its ref);
'spill' is added to array when the cell is a dynamic-array result.
Tabs, line ends and backslashes in texts are written as \\t, \\n, \\r, \\\\.
"""
import re
import hashlib
import os
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

M = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PR = 'http://schemas.openxmlformats.org/package/2006/relationships'
NS = {'m': M}
BUILTIN = {0: 'General', 1: '0', 2: '0.00', 3: '#,##0', 4: '#,##0.00', 9: '0%', 10: '0.00%',
           11: '0.00E+00', 12: '# ?/?', 13: '# ??/??', 14: 'm/d/yyyy', 15: 'd-mmm-yy', 16: 'd-mmm',
           17: 'mmm-yy', 18: 'h:mm AM/PM', 19: 'h:mm:ss AM/PM', 20: 'h:mm', 21: 'h:mm:ss',
           22: 'm/d/yyyy h:mm', 37: '#,##0 ;(#,##0)', 38: '#,##0 ;[Red](#,##0)',
           39: '#,##0.00;(#,##0.00)', 40: '#,##0.00;[Red](#,##0.00)', 45: 'mm:ss',
           46: '[h]:mm:ss', 47: 'mm:ss.0', 48: '##0.0E+0', 49: '@'}


def esc(s):
    return (s or '').replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')


def unescape_x(s):
    # Characters XML cannot hold are written _xHHHH_ (and a literal "_x" as _x005F_x).
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s or '')


def text_of(node):
    # Rich text runs joined; phonetic runs (rPh) left out.
    if node is None:
        return ''
    parts = []
    for child in node:
        if child.tag == '{%s}t' % M:
            parts.append(unescape_x(child.text))
        elif child.tag == '{%s}r' % M:
            parts.extend(unescape_x(t.text) for t in child.findall('m:t', NS))
    return ''.join(parts)


def rels_of(z, part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, '_rels', name + '.rels')
    out = {}
    if path in z.namelist():
        for rel in ET.fromstring(z.read(path)):
            target = rel.get('Target', '')
            if target.startswith('/'):
                target = target[1:]
            else:
                target = posixpath.normpath(posixpath.join(folder, target))
            out[rel.get('Id')] = target
    return out


def extract(path):
    data = open(path, 'rb').read()
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    shared = []
    if 'xl/sharedStrings.xml' in names:
        root = ET.fromstring(z.read('xl/sharedStrings.xml'))
        shared = [text_of(si) for si in root.findall('m:si', NS)]
    numfmts = dict(BUILTIN)
    xfs = []
    if 'xl/styles.xml' in names:
        styles = ET.fromstring(z.read('xl/styles.xml'))
        for nf in styles.findall('m:numFmts/m:numFmt', NS):
            numfmts[int(nf.get('numFmtId'))] = nf.get('formatCode')
        xfs = [int(xf.get('numFmtId', '0')) for xf in styles.findall('m:cellXfs/m:xf', NS)]
    wb = ET.fromstring(z.read('xl/workbook.xml'))
    pr = wb.find('m:workbookPr', NS)
    date1904 = pr is not None and pr.get('date1904') in ('1', 'true')
    rels = rels_of(z, 'xl/workbook.xml')
    rows = ['#file\t%s\t%s' % (esc(os.path.basename(path)), hashlib.sha256(data).hexdigest()),
            '#date1904\t%d' % (1 if date1904 else 0)]
    sheets = []
    for idx, s in enumerate(wb.findall('m:sheets/m:sheet', NS)):
        sheets.append((idx, s.get('name'), rels.get(s.get('{%s}id' % R))))
        rows.append('#sheet\t%d\t%s' % (idx, esc(s.get('name'))))
    for dn in wb.findall('m:definedNames/m:definedName', NS):
        scope = dn.get('localSheetId')
        rows.append('#name\t%s\t%s\t%s' % (esc(dn.get('name')), scope if scope is not None else '',
                                           esc(dn.text)))
    for idx, _, part in sheets:
        if part is None or part not in names:
            continue
        root = ET.fromstring(z.read(part))
        for c in root.iter('{%s}c' % M):
            ref = c.get('r')
            t = c.get('t', 'n')
            v = c.find('m:v', NS)
            f = c.find('m:f', NS)
            fmt = ''
            s = c.get('s')
            if s is not None and int(s) < len(xfs):
                fmt = numfmts.get(xfs[int(s)], '')
            if t == 's':
                kind, value = 's', shared[int(v.text)] if v is not None and v.text else ''
            elif t == 'inlineStr':
                kind, value = 's', text_of(c.find('m:is', NS))
            elif t == 'str':
                kind, value = 's', unescape_x(v.text) if v is not None and v.text else ''
            elif t == 'b':
                kind, value = 'b', v.text if v is not None else ''
            elif t == 'e':
                kind, value = 'e', v.text if v is not None else ''
            elif v is not None and v.text is not None:
                kind, value = 'n', v.text
            else:
                kind, value = 'z', ''
            fkind = ftext = si = fref = ''
            if f is not None:
                ft = f.get('t', 'normal')
                fkind = ft
                ftext = f.text or ''
                si = f.get('si', '')
                fref = f.get('ref', '')
                if ft == 'array' and c.get('cm') is not None:
                    fkind = 'array spill'
            if kind == 'z' and f is None:
                continue
            rows.append('\t'.join([str(idx), ref, kind, esc(value), esc(fmt), fkind, esc(ftext), si,
                                   fref]))
    return rows


NAMED = ['FormulaEvalTestData_Copy.xlsx', '55906-MultiSheetRefs.xlsx', 'formula-eval.xlsx',
         'NewlineInFormulas.xlsx', 'bug60848_sumproduct_unary_minus.xlsx']


def corpus_files(folder):
    files = []
    sub = os.path.join(folder, 'formulas')
    if os.path.isdir(sub):
        files += sorted(os.path.join(sub, n) for n in os.listdir(sub) if n.endswith('.xlsx'))
    wanted = set(NAMED)
    manifest = os.path.join(folder, 'MANIFEST.tsv')
    if os.path.exists(manifest):
        for line in open(manifest, encoding='utf-8'):
            f = line.rstrip('\n').split('\t')
            if len(f) >= 5 and 'formula results match cached values' in f[4]:
                wanted.add(f[0])
            # Every workbook Excel saved holds Excel's results.
            producer = re.search(r'producer: ([^;]*)', f[3]) if len(f) >= 4 else None
            if producer and 'Excel' in producer.group(1) and f[0].endswith('.xlsx') and '/' not in f[0]:
                wanted.add(f[0])
    files += sorted(os.path.join(folder, n) for n in wanted if os.path.exists(os.path.join(folder, n)))
    return files


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    files = argv[2:]
    if files[0] == '--dir':
        folder = files[1]
        files = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith('.xlsx'))
    elif files[0] == '--corpus':
        files = corpus_files(files[1])
    os.makedirs(out, exist_ok=True)
    failed = 0
    for path in files:
        try:
            rows = extract(path)
        except (zipfile.BadZipFile, ET.ParseError, KeyError, ValueError) as e:
            sys.stderr.write('%s: %s\n' % (path, e))
            failed += 1
            continue
        name = os.path.splitext(os.path.basename(path))[0] + '.tsv'
        with open(os.path.join(out, name), 'w', encoding='utf-8', newline='\n') as f:
            f.write('\n'.join(rows) + '\n')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
