#!/usr/bin/env python3
"""Fills the English column of the text tables from the document that describes them.

    extract_text_tables.py DOCUMENT [--resources DIR] [--list]

DOCUMENT is the Markdown text of the design notes that lists, for every caption row and message
row the program reads, its English text. The tool merges those texts into
resources/captions.tsv and resources/messages.tsv: a row that is already there keeps its
Azerbaijani, Russian and Turkish texts and gets the English text of the document; a new row gets
empty translations, for the translator to fill. With --list it prints the numbers of the rows
the program reads and changes nothing.

The data files hold one row a line: the row number and the English, Azerbaijani, Russian and
Turkish texts, separated by TAB; lines that start with '#' are comments.
"""

import argparse
import pathlib
import re
import sys

CHAPTER_TITLE = re.compile(r'^# .*: Text tables and translation\s*$')
SCRIPT_MESSAGES_HEADER = '| Row | English text | Used for |'

# An item of a list: a row number after ':', ';' or a bullet, then its text in double quotes. The
# texts may hold double quotes themselves, so a text ends only at a quote that is followed by the
# end of the item (';', the end of the line, or a remark in parentheses).
LIST_ITEM = re.compile(r'(?:^|[:;]\s|-\s)(\d+) "(.*?)"(?=;\s|\.?\s*$|\s\()')
GRID_ROW = re.compile(r'^\| "(.*)" \| (\d+) \|\s*$')
SCRIPT_MESSAGE_ROW = re.compile(r'^\| (\d+) \| "(.*)" \|')

# The grid texts are listed with the grid pack's default wording; the program's own English
# texts differ from it in these rows.
GRID_WORDING = {
    251: 'No data to display',
    268: 'AND',
    269: 'NOT AND',
    270: 'NOT OR',
    271: 'OR',
    275: 'Ok',
    276: '&Open\u2026',
    278: '&Save As\u2026',
    282: 'Filters (.flt)|.flt',
    285: '&Save As\u2026',
    288: 'Can\u2019\u2019t build filter from source',
    289: 'press button to add new condition',
}

HEADER = '# row\tEnglish\tAzerbaijani\tRussian\tTurkish'


def chapter_lines(lines):
    """The lines of the text-table chapter, up to the next top-level heading."""
    start = next((i for i, line in enumerate(lines) if CHAPTER_TITLE.match(line)), None)
    if start is None:
        sys.exit('the document has no chapter on the text tables')
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith('# ')), len(lines))
    return lines[start:end]


def add(table, row, text, where):
    if table.get(row, text) != text:
        sys.exit(f'row {row} has two English texts ({where}): "{table[row]}" and "{text}"')
    table[row] = text


def extract(document):
    lines = document.splitlines()
    captions, messages = {}, {}
    target = None
    for line in chapter_lines(lines):
        if line.startswith('Caption rows read'):
            target = captions
        elif line.startswith('Message rows read'):
            target = messages
        elif line.startswith('**'):
            target = None
        if target is not None and line.lstrip().startswith('- '):
            for row, text in LIST_ITEM.findall(line.lstrip()):
                add(target, int(row), text, 'list')
        grid = GRID_ROW.match(line)
        if grid:
            row = int(grid.group(2))
            add(captions, row, GRID_WORDING.get(row, grid.group(1)), 'grid texts')

    # The script package's messages are listed with its calling conventions; its table adds the
    # rows that the chapter's own list leaves out.
    in_table = False
    for line in lines:
        if line.strip() == SCRIPT_MESSAGES_HEADER:
            in_table = True
            continue
        if in_table:
            match = SCRIPT_MESSAGE_ROW.match(line)
            if match:
                add(messages, int(match.group(1)), match.group(2), 'script messages')
            elif not line.startswith('|'):
                in_table = False
    return captions, messages


def read_table(path):
    rows = {}
    if path.exists():
        for line in path.read_text(encoding='utf-8').splitlines():
            if line and not line.startswith('#'):
                fields = line.split('\t')
                rows[int(fields[0])] = (fields[1:] + ['', '', '', ''])[:4]
    return rows


def write_table(path, rows):
    out = [HEADER]
    for row in sorted(rows):
        out.append('\t'.join([str(row)] + rows[row]))
    path.write_text('\n'.join(out) + '\n', encoding='utf-8')


def merge(path, english):
    rows = read_table(path)
    for row, text in english.items():
        rows[row] = [text] + rows.get(row, ['', '', '', ''])[1:]
    write_table(path, rows)
    missing = sum(1 for r in english if not all(rows[r]))
    print(f'{path}: {len(english)} rows read by the program, {missing} without all four texts')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('document', type=pathlib.Path)
    parser.add_argument('--resources', type=pathlib.Path,
                        default=pathlib.Path(__file__).resolve().parent.parent / 'resources')
    parser.add_argument('--list', action='store_true',
                        help='print the rows the program reads and change nothing')
    args = parser.parse_args()
    captions, messages = extract(args.document.read_text(encoding='utf-8'))
    if args.list:
        print('captions:', ', '.join(str(r) for r in sorted(captions)))
        print('messages:', ', '.join(str(r) for r in sorted(messages)))
        return
    args.resources.mkdir(parents=True, exist_ok=True)
    merge(args.resources / 'captions.tsv', captions)
    merge(args.resources / 'messages.tsv', messages)


if __name__ == '__main__':
    main()
