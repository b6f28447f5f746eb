#!/usr/bin/env python3
"""Prints the slowest tests of CTest runs from their JUnit reports.

usage: slowest.py <results.xml>... [count]

The reports of several runs (the sanitizer build's and the optimised build's,
whose tests are named "opt/...") are read together; a report that is missing
or unreadable is noted and the others still count.
"""

import sys
import xml.etree.ElementTree as ET


def main():
    args = sys.argv[1:]
    count = 15
    if len(args) > 1 and args[-1].isdigit():
        count = int(args.pop())
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    times = []
    read = 0
    for path in args:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            print("No test times from %s: %s" % (path, e), file=sys.stderr)
            continue
        read += 1
        for case in root.iter("testcase"):
            try:
                times.append((float(case.get("time", "0")), case.get("name", "?"), case.get("status", "")))
            except ValueError:
                continue
    if not read:
        return 1
    times.sort(reverse=True)
    print("The %d slowest of %d tests:" % (min(count, len(times)), len(times)))
    for seconds, name, status in times[:count]:
        mark = "" if status in ("run", "") else "  (%s)" % status
        print("  %8.1f s  %s%s" % (seconds, name, mark))
    return 0


if __name__ == "__main__":
    sys.exit(main())
