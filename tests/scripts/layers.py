#!/usr/bin/env python3
"""Fails when a file under src/core includes a folder that sits above its own,
or any Qt Widgets / Qt GUI header. Usage: layers.py <src/core>"""
import os
import re
import sys

# Each folder may include itself and the folders before it. The listener in
# link/ writes the received data through the stores, so stores/ comes first.
ORDER = ["common", "phone", "stores", "link", "health", "home", "advisor", "lab", "report", "pages"]
RANK = {name: i for i, name in enumerate(ORDER)}
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
GUI = re.compile(r'^(QtWidgets|QtGui)(/|$)|^Q(Widget|Application|Painter|Image|Pixmap|Color|Font|Gui)\w*$')


def main(core):
    faults = []
    for folder in sorted(os.listdir(core)):
        path = os.path.join(core, folder)
        if not os.path.isdir(path):
            continue
        if folder not in RANK:
            faults.append(f"{folder}/: a folder outside the layer list")
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                shown = os.path.relpath(file, core)
                text = open(file, encoding="utf-8").read()
                for target in QUOTED.findall(text):
                    if "/" not in target:
                        faults.append(f'{shown}: "{target}" is not written "folder/File.h"')
                        continue
                    top = target.split("/")[0]
                    if top not in RANK:
                        faults.append(f'{shown}: "{target}" is outside src/core')
                    elif RANK[top] > RANK[folder]:
                        faults.append(f'{shown}: {folder}/ may not include "{target}"')
                for target in ANGLED.findall(text):
                    if GUI.search(target):
                        faults.append(f"{shown}: <{target}> is a GUI header")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
