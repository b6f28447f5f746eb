#!/usr/bin/env python3
"""Fails when a file under src/core, src/platform or src/app includes a folder
that sits above its own or beside it, or when one outside the widget folders of
the app includes a Qt Widgets / Qt GUI header. Usage: layers.py <src>"""
import os
import re
import sys

# Each folder may include itself and the folders of the layers before it;
# folders sharing a layer may not include each other. The listener in link/
# writes the received data through the stores, so stores/ comes first. The app
# model sits on the whole core and on nothing else of the app; the kit beside it
# knows no model. A page includes the kit, the model and itself, never another
# page; the page factory gathers the pages. The conversation and the shell come
# above the pages, the page window and the archive dialogs above the shell, then
# the main window, and main.cpp, which plugs them all together, last. An entry
# is a folder, or one file named without its ending ("app/MainWindow").
PAGES = ["app/pages/" + page for page in
         ("bmi", "home", "lab", "nutrition", "reports", "routines", "sleep", "training", "vo2")]
LAYERS = [
    ["common"], ["phone"], ["stores"], ["link"], ["health"], ["home"], ["advisor"], ["lab"],
    ["boards"],
    ["report/records"], ["report/rules"], ["report/compute", "report/gate"], ["report/rulemade"],
    ["report/checks"], ["report/writer"], ["report/runs"],
    ["artifacts"],
    ["platform"],
    ["app/model", "app/kit"],
    PAGES, ["app/pages"],
    ["app/chat"], ["app/shell"], ["app/archive", "app/artifactwindow"],
    ["app/MainWindow"], ["app/main"],
]
RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
# Where each layered tree lives under src/, and how its includes are written.
ROOTS = {"core": "", "platform": "platform/", "app": "app/"}
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
GUI = re.compile(r'^(QtWidgets|QtGui)(/|$)|^Q(Widget|Application|Painter|Image|Pixmap|Color|Font|Gui)\w*$')


def folder_of(path):
    """The layered entry a path ("report/rules/X.h") lies in, or None."""
    stem = os.path.splitext(path)[0]
    best = None
    for folder in RANK:
        if (path.startswith(folder + "/") or stem == folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check_file(file, folder, shown, faults):
    text = open(file, encoding="utf-8").read()
    for target in QUOTED.findall(text):
        if "/" not in target:
            faults.append(f'{shown}: "{target}" is not written "folder/File.h"')
            continue
        top = folder_of(target)
        if top is None:
            faults.append(f'{shown}: "{target}" is outside the layered folders')
        elif top != folder and RANK[top] >= RANK[folder]:
            faults.append(f'{shown}: {folder} may not include "{target}"')
    # The app's widgets are the only files that may draw.
    if folder.startswith("app/") and folder != "app/model":
        return
    for target in ANGLED.findall(text):
        if GUI.search(target):
            faults.append(f"{shown}: <{target}> is a GUI header")


def main(src):
    faults = []
    for root, prefix in ROOTS.items():
        base = os.path.join(src, root)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                shown = prefix + os.path.relpath(file, base)
                folder = folder_of(shown)
                if folder is None:
                    faults.append(f"{shown}: a file outside the layer list")
                    continue
                check_file(file, folder, shown, faults)
    for fault in sorted(faults):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
