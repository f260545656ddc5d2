#!/usr/bin/python3
"""Prints the accessibility tree of one application as assistive technology
sees it through AT-SPI, as JSON: a list of {role, name, depth} records, with
"value", "valueText", "description", "attributes" and, where the node has
text, "text" for nodes that have a value.

Usage: atspi_tree.py <pid>. Exits 2 when no application of that process is on
the accessibility bus (yet), so a caller can retry.
"""
import json
import sys

import pyatspi

MAX_NODES = 3000
MAX_DEPTH = 40


def value_of(node):
    try:
        value = node.queryValue()
    except NotImplementedError:
        return None
    record = {'value': value.currentValue}
    try:
        record['valueText'] = value.get_text() or ''
    except Exception:  # older libraries have no text for a value
        record['valueText'] = ''
    return record


def walk(node, depth, out):
    if node is None or len(out) >= MAX_NODES or depth > MAX_DEPTH:
        return
    try:
        record = {'role': node.getRoleName(), 'name': node.name or '', 'depth': depth}
    except Exception:
        return
    extra = value_of(node)
    if extra is not None:
        record.update(extra)
        record['description'] = node.description or ''
        try:
            record['attributes'] = list(node.getAttributes() or [])
        except Exception:
            record['attributes'] = []
        try:
            text = node.queryText()
            record['text'] = text.getText(0, -1)
        except Exception:
            pass
    out.append(record)
    try:
        children = list(node)
    except Exception:
        children = []
    for child in children:
        walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                out = []
                walk(app, 0, out)
                print(json.dumps(out))
                return 0
        except Exception:
            continue
    return 2


if __name__ == '__main__':
    sys.exit(main())
