#!/usr/bin/env python3
"""Reads the web lists' feed and search index back, strictly, for the tests.

    web_data_check.py atom FEED
    web_data_check.py json INDEX

atom: the feed is parsed by a conforming XML parser (expat) and checked
against the rules of Atom 1.0 (RFC 4287) a reader relies on:
    ERROR <text>                      each rule broken (a valid feed has none)
    FEED <title>\t<updated>\t<id>
    ENTRY <title>\t<updated>\t<category term>\t<link href>\t<content>
json: the index is parsed as JSON (RFC 8259) and checked for its layout:
    ERROR <text>
    FILE <area key>\t<name>\t<description>\t<page>
Texts are the parser's: character references and escapes come back as the
characters they stand for; a line end inside a text is written as " | ".
"""
import json
import re
import sys
import xml.etree.ElementTree as ET

A = "{http://www.w3.org/2005/Atom}"
# RFC 3339 date-time, as Atom's date constructs require.
DATE_TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$")
# An absolute IRI: a scheme, then something.
ABSOLUTE_IRI = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:\S+$")
TEXT_TYPES = {None, "text", "html", "xhtml"}


def flat(text):
    return (text or "").replace("\r\n", " | ").replace("\n", " | ")


def one(parent, name, where, errors):
    found = parent.findall(A + name)
    if len(found) != 1:
        errors.append("%s has %d atom:%s elements, not one" % (where, len(found), name))
        return None
    return found[0]


def check_text(el, where, errors):
    if el is not None and el.get("type") not in TEXT_TYPES:
        errors.append("%s: type %r is no text construct's" % (where, el.get("type")))


def check_date(el, where, errors):
    if el is not None and not DATE_TIME.match(el.text or ""):
        errors.append("%s: %r is no RFC 3339 date-time" % (where, el.text))


def check_common(el, where, errors):
    """What atom:feed and atom:entry both must have."""
    ident = one(el, "id", where, errors)
    if ident is not None and not ABSOLUTE_IRI.match(ident.text or ""):
        errors.append("%s: id %r is no absolute IRI" % (where, ident.text))
    title = one(el, "title", where, errors)
    check_text(title, where + " title", errors)
    updated = one(el, "updated", where, errors)
    check_date(updated, where + " updated", errors)
    alternates = set()
    for link in el.findall(A + "link"):
        if not link.get("href"):
            errors.append("%s: a link without href" % where)
        if link.get("rel", "alternate") == "alternate":
            key = (link.get("type"), link.get("hreflang"))
            if key in alternates:
                errors.append("%s: two alternate links of one type and language" % where)
            alternates.add(key)
    for category in el.findall(A + "category"):
        if not category.get("term"):
            errors.append("%s: a category without term" % where)
    for author in el.findall(A + "author"):
        one(author, "name", where + " author", errors)
    return title, updated, ident


def atom(path):
    errors = []
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        print("ERROR not well-formed XML: %s" % e)
        return
    if root.tag != A + "feed":
        print("ERROR the root is %s, not atom:feed" % root.tag)
        return
    title, updated, ident = check_common(root, "feed", errors)
    entries = root.findall(A + "entry")
    feed_has_author = bool(root.findall(A + "author"))
    lines = []
    ids = set()
    for n, entry in enumerate(entries, 1):
        where = "entry %d" % n
        e_title, e_updated, e_id = check_common(entry, where, errors)
        if e_id is not None:
            if e_id.text in ids:
                errors.append("%s: id %s used twice" % (where, e_id.text))
            ids.add(e_id.text)
        if not feed_has_author and not entry.findall(A + "author"):
            errors.append("%s has no author, nor has the feed" % where)
        content = entry.findall(A + "content")
        links = [l for l in entry.findall(A + "link") if l.get("rel", "alternate") == "alternate"]
        if len(content) > 1:
            errors.append("%s has more than one content" % where)
        if not content and not links:
            errors.append("%s has neither content nor an alternate link" % where)
        for c in content:
            check_text(c, where + " content", errors)
        if not content and not entry.findall(A + "summary"):
            errors.append("%s has neither content nor summary" % where)
        if updated is not None and e_updated is not None and (e_updated.text or "") > (updated.text or ""):
            errors.append("%s is newer than the feed" % where)
        category = entry.find(A + "category")
        lines.append("ENTRY %s\t%s\t%s\t%s\t%s" % (
            flat(e_title.text if e_title is not None else ""), e_updated.text if e_updated is not None else "",
            category.get("term") if category is not None else "", links[0].get("href") if links else "",
            flat(content[0].text if content else "")))
    for e in errors:
        print("ERROR " + e)
    print("FEED %s\t%s\t%s" % (flat(title.text if title is not None else ""),
                               updated.text if updated is not None else "", ident.text if ident is not None else ""))
    for line in lines:
        print(line)


def json_index(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (ValueError, UnicodeDecodeError) as e:
        print("ERROR no JSON: %s" % e)
        return
    if not isinstance(data, dict) or set(data) != {"files", "areas"}:
        print("ERROR the index is no object of files and areas")
        return
    areas = data["areas"]
    for a in areas:
        if not (isinstance(a, list) and len(a) == 3 and all(isinstance(x, str) for x in a)):
            print("ERROR an area is no [key, description, page]: %r" % (a,))
            return
    for f in data["files"]:
        if not (isinstance(f, list) and len(f) == 3 and isinstance(f[0], int) and 0 <= f[0] < len(areas)
                and isinstance(f[1], str) and isinstance(f[2], str)):
            print("ERROR a file is no [area, name, description]: %r" % (f,))
            continue
        area = areas[f[0]]
        print("FILE %s\t%s\t%s\t%s" % (area[0], f[1], flat(f[2]), area[2]))


if __name__ == "__main__":
    {"atom": atom, "json": json_index}[sys.argv[1]](sys.argv[2])
