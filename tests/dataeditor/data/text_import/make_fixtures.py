#!/usr/bin/env python3
"""Writes the text import's fixtures with Python's csv module, and beside each
file the rows Python's csv reader reads from it (<name>.json), which the import
must match. Run from this folder; the files are committed."""
import csv
import json

def expect(name, encoding='utf-8'):
    with open(name, newline='', encoding=encoding) as f:
        rows = list(csv.reader(f, delimiter='\t' if name.endswith('.txt') else ','))
    with open(name + '.json', 'w', encoding='utf-8') as f:
        json.dump(rows, f, ensure_ascii=False, indent=0)

# Written by csv.writer (the excel dialect: CR LF, quotes where needed).
rows = [
    ['Top', 'Base', 'Lithology', 'Contact', 'Description'],
    ['0', '-5', 'Sand', 'sharp', '5" casing set at 12 m'],
    ['-5', '-7.5', 'Sand\r\nClay', 'gr\tadual', 'Grey, silty clay\r\nwith "shells"'],
    ['-7.5', '-10', 'Clay', '', 'Brown, 2° dip, café'],
    ['-10', '-12.25', 'Gravel', 'erosive', 'line one\nline two'],
]
with open('python_writer.csv', 'w', newline='', encoding='utf-8') as f:
    csv.writer(f).writerows(rows)
expect('python_writer.csv')

# Typed by hand: quotes that open no field are ordinary characters.
with open('stray_quote.csv', 'w', newline='', encoding='utf-8') as f:
    f.write('0,-5,Sand,sharp,5" casing set\r\n'
            '-5,-10,Clay,sharp,grey 3" band\r\n'
            '-10,-12,Sand,,fine\r\n')
expect('stray_quote.csv')

# A quote that opens a field and is never closed: refused, naming line 2.
with open('unclosed_quote.csv', 'w', newline='', encoding='utf-8') as f:
    f.write('Top,Base,Lithology\r\n'
            '0,-5,"Sand\r\n'
            '-5,-10,Clay\r\n')

# The "Unicode text" export of spreadsheets: UTF-16 (little-endian, with its
# byte-order mark), TAB between fields, CR LF.
tab_rows = [['0', '-5', 'Sand', 'sharp', 'Grès fin, 2°'], ['-5', '-10', 'Clay', '', 'grey']]
with open('unicode_text.txt', 'w', newline='', encoding='utf-16') as f:
    csv.writer(f, delimiter='\t').writerows(tab_rows)
expect('unicode_text.txt', 'utf-16')
with open('unicode_text_be.txt', 'wb') as f:
    f.write(b'\xfe\xff' + '0\t-5\tSand\tsharp\tGrès fin, 2°\r\n-5\t-10\tClay\t\tgrey\r\n'.encode('utf-16-be'))
# UTF-16 without its byte-order mark: refused by name.
with open('utf16_no_bom.txt', 'wb') as f:
    f.write('0\t-5\tSand\r\n'.encode('utf-16-le'))
