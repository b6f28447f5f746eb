#!/usr/bin/env python3
"""Prints the slowest tests of a CTest run from its JUnit report.

usage: slowest.py <results.xml> [count]
"""

import sys
import xml.etree.ElementTree as ET


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        print("No test times: %s" % e, file=sys.stderr)
        return 1
    times = []
    for case in root.iter("testcase"):
        try:
            times.append((float(case.get("time", "0")), case.get("name", "?"), case.get("status", "")))
        except ValueError:
            continue
    times.sort(reverse=True)
    print("The %d slowest of %d tests:" % (min(count, len(times)), len(times)))
    for seconds, name, status in times[:count]:
        mark = "" if status in ("run", "") else "  (%s)" % status
        print("  %8.1f s  %s%s" % (seconds, name, mark))
    return 0


if __name__ == "__main__":
    sys.exit(main())
