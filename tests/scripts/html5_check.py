#!/usr/bin/env python3
"""Parses web pages with html5lib, strictly, and prints what a test checks.

    html5_check.py PAGE...

For each page, in order:
    PAGE <path>
    ERROR <line>:<col> <code>       each parse error (a valid page has none)
    TITLE <text>
    ELEMENT <name>                  each distinct element name, sorted
    LINK <attribute> <value>        every href and src
    ROW <cell>\t<cell>...           every table row, its cells' text
    TEXT <text>                     the text of every h1, h2 and p
Texts are the parser's, so character references come back as the
characters they stand for; a tab, CR or LF inside a text is written as a
blank, and <br> as " / ".
"""
import sys

import html5lib

NS = "{http://www.w3.org/1999/xhtml}"


def text_of(el):
    parts = []

    def walk(e):
        if e.tag == NS + "br":
            parts.append(" / ")
        if e.text:
            parts.append(e.text)
        for child in e:
            walk(child)
            if child.tail:
                parts.append(child.tail)

    walk(el)
    out = "".join(parts)
    for ch in "\t\r\n":
        out = out.replace(ch, " ")
    return out


def check(path):
    print("PAGE " + path)
    parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=True)
    with open(path, "rb") as f:
        data = f.read()
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as e:
        print("ERROR 0:0 not-utf-8 %s" % e)
    doc = parser.parse(data, transport_encoding="utf-8")
    for (line, col), code, _ in parser.errors:
        print("ERROR %d:%d %s" % (line, col, code))
    names = set()
    for el in doc.iter():
        if not isinstance(el.tag, str):
            continue
        name = el.tag[len(NS):] if el.tag.startswith(NS) else el.tag
        names.add(name)
        for attr in ("href", "src"):
            if attr in el.attrib:
                print("LINK %s %s" % (attr, el.attrib[attr]))
        if name == "title":
            print("TITLE " + text_of(el))
        elif name == "tr":
            cells = [text_of(c) for c in el if c.tag in (NS + "td", NS + "th")]
            print("ROW " + "\t".join(cells))
        elif name in ("h1", "h2", "p"):
            print("TEXT " + text_of(el))
    for name in sorted(names):
        print("ELEMENT " + name)


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    for path in sys.argv[1:]:
        check(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
