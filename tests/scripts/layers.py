#!/usr/bin/env python3
"""Fails when a file under src/core, src/platform or src/app includes a folder
that sits above its own or beside it, when two units of the app's kit include
each other, or when one outside the widget folders of the app includes a Qt
Widgets / Qt GUI header. An include of the project's own written in angle
brackets (`#include <app/kit/reader/ButtonFaces.h>`) builds as a quoted one
does, since the source folders are on the include path: it is read as a quoted
one. Before the tree is read the check is run over small trees of its own, so
it is known to refuse the arrows it is there for and to pass the ones it allows.
Usage: layers.py <src>"""
import os
import re
import sys

# Each folder may include itself and the folders of the layers before it;
# folders sharing a layer may not include each other. The listener in link/
# writes the received data through the stores, so stores/ comes first. The app
# model sits on the whole core and on nothing else of the app; the kit beside it
# knows no model. The kit's rooms stand one above another: words for numbers
# and times and the drawn symbols; the ink (the theme, tones, the ink of words
# and fills); the keys (the ring, the Tab order, the keyboard's place, menus
# and the wheel); the widgets two pages share beside the chart kit; and the
# reader on top, whose faces know the widgets' classes and reach them through
# Qt's accessible factory, as Qt's own faces sit above its widgets. A page
# includes the kit, the model and itself, never another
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
    ["app/model", "app/kit/format", "app/kit/symbols"],
    ["app/kit/ink"], ["app/kit/keys"], ["app/kit/widgets", "app/kit/chart"], ["app/kit/reader"],
    PAGES, ["app/pages"],
    ["app/chat"], ["app/shell"], ["app/archive", "app/artifactwindow"],
    ["app/MainWindow"], ["app/main"],
]
RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
# Folders that may never include one another, whatever their layers.
APART = [("app/model", "app/kit")]
# Below here no two units (a header and its source) include each other, even
# round a ring of several.
UNITS_APART = "app/kit/"
# Where each layered tree lives under src/, and how its includes are written.
ROOTS = {"core": "", "platform": "platform/", "app": "app/"}
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
# The first folder of an include of the project's own, as the include path
# finds it: the core's folders (src/core is on the path), or a tree under src/.
# No system or library header starts with one of these.
OWN_ROOTS = {folder.split("/")[0] for folder in RANK} | set(ROOTS)
GUI = re.compile(r'^(QtWidgets|QtGui)(/|$)|^Q(Widget|Application|Painter|Image|Pixmap|Color|Font|Gui)\w*$')


def folder_of(path):
    """The layered entry a path ("report/rules/X.h") lies in, or None."""
    stem = os.path.splitext(path)[0]
    best = None
    for folder in RANK:
        if (path.startswith(folder + "/") or stem == folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def unit_of(path):
    return os.path.splitext(path)[0]


def check_units(includes, faults):
    """Units of the kit that include each other, directly or round a ring."""
    arrows = {}
    for shown, targets in includes.items():
        if shown.startswith(UNITS_APART):
            for target in targets:
                if target.startswith(UNITS_APART) and unit_of(target) != unit_of(shown):
                    arrows.setdefault(unit_of(shown), set()).add(unit_of(target))

    def reaches(start):
        seen, todo = set(), [start]
        while todo:
            for target in arrows.get(todo.pop(), ()):
                if target not in seen:
                    seen.add(target)
                    todo.append(target)
        return seen

    reached = {unit: reaches(unit) for unit in arrows}
    rings = {frozenset(u for u in reached if unit in reached[u] and u in reached[unit])
             for unit in reached if unit in reached[unit]}
    for ring in sorted(sorted(r) for r in rings):
        faults.append("include each other: " + ", ".join(ring))


def own_includes(text):
    """The project's own includes of a file: quoted, and angled ones whose
    first folder is one of the project's."""
    angled = [t for t in ANGLED.findall(text) if t.split("/")[0] in OWN_ROOTS and "/" in t]
    return QUOTED.findall(text) + angled


def check_text(text, folder, shown, faults, includes):
    includes[shown] = own_includes(text)
    for target in includes[shown]:
        if "/" not in target:
            faults.append(f'{shown}: "{target}" is not written "folder/File.h"')
            continue
        top = folder_of(target)
        if top is None:
            faults.append(f'{shown}: "{target}" is outside the layered folders')
        elif top != folder and RANK[top] >= RANK[folder]:
            faults.append(f'{shown}: {folder} may not include "{target}"')
        elif any(folder.startswith(a) and top.startswith(b) or folder.startswith(b) and top.startswith(a)
                 for a, b in APART):
            faults.append(f'{shown}: {folder} may not include "{target}"')
    # The app's widgets are the only files that may draw.
    if folder.startswith("app/") and folder != "app/model":
        return
    for target in ANGLED.findall(text):
        if GUI.search(target):
            faults.append(f"{shown}: <{target}> is a GUI header")


def check_tree(texts):
    """The faults of a tree given as {path as shown ("app/kit/ink/Tone.h"): text}."""
    faults = []
    includes = {}
    for shown in sorted(texts):
        folder = folder_of(shown)
        if folder is None:
            faults.append(f"{shown}: a file outside the layer list")
            continue
        check_text(texts[shown], folder, shown, faults, includes)
    check_units(includes, faults)
    return sorted(faults)


def read_tree(src):
    texts = {}
    for root, prefix in ROOTS.items():
        base = os.path.join(src, root)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    file = os.path.join(dirpath, name)
                    with open(file, encoding="utf-8") as f:
                        texts[prefix + os.path.relpath(file, base)] = f.read()
    return texts


# Small trees the check must refuse, and ones it must pass.
BAD = {
    "a widget includes the reader, quoted": {
        "app/kit/widgets/Card.cpp": '#include "app/kit/reader/ButtonFaces.h"\n'},
    "a widget includes the reader, angled": {
        "app/kit/widgets/Card.cpp": "#include <app/kit/reader/ButtonFaces.h>\n"},
    "keys include a widget, angled": {
        "app/kit/keys/FocusRing.cpp": "#  include <app/kit/widgets/Card.h>\n"},
    "the ink includes the model": {"app/kit/ink/Tone.cpp": '#include "app/model/AppModel.h"\n'},
    "the model includes the kit, angled": {
        "app/model/AppModel.cpp": "#include <app/kit/format/HealthFormat.h>\n"},
    "the core includes a later layer, angled": {"common/Days.cpp": "#include <stores/ChatStore.h>\n"},
    "a page includes another page, angled": {
        "app/pages/sleep/SleepPage.cpp": "#include <app/pages/home/HomePage.h>\n"},
    "the core includes the app, angled": {"health/Sleep.cpp": "#include <app/kit/ink/Theme.h>\n"},
    "an include by the core's own path, angled": {"lab/Lab.cpp": "#include <core/common/Days.h>\n"},
    "units of the kit round a ring": {
        "app/kit/keys/A.cpp": '#include "app/kit/keys/B.h"\n',
        "app/kit/keys/B.h": "#include <app/kit/keys/C.h>\n",
        "app/kit/keys/C.cpp": '#include "app/kit/keys/A.h"\n'},
    "the core draws": {"home/HomeBoard.cpp": "#include <QPainter>\n"},
}
GOOD = {
    "a page on the kit, the model and the core, angled and quoted": {
        "app/pages/sleep/SleepPage.cpp": "#include <app/kit/widgets/Card.h>\n#include <app/model/AppModel.h>\n"
                                         '#include "health/Sleep.h"\n#include <QWidget>\n#include <memory>\n'},
    "the reader on the widgets": {"app/kit/reader/ButtonFace.h": "#include <app/kit/widgets/Card.h>\n"},
    "a unit on itself": {"app/kit/keys/A.cpp": "#include <app/kit/keys/A.h>\n"},
    "the core on earlier layers": {"report/rules/Axes.cpp": "#include <common/Days.h>\n#include <QtCore/QString>\n"},
}


def misjudged():
    """The samples the check judges wrongly."""
    wrong = [f"not refused: {name}" for name, tree in BAD.items() if not check_tree(tree)]
    for name, tree in GOOD.items():
        faults = check_tree(tree)
        if faults:
            wrong.append(f"refused wrongly: {name} ({'; '.join(faults)})")
    return wrong


def main(src):
    wrong = misjudged()
    if wrong:
        print("layers.py judges its own samples wrongly:\n  " + "\n  ".join(wrong))
        return 1
    faults = check_tree(read_tree(src))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
