#!/usr/bin/env python3
"""The desktop speaks of itself as "this computer".

Every string literal under src/ (adjacent literals joined, so a sentence split
over lines is read whole) that says "Mac", "VoiceOver" or "Apple Intelligence"
must be one of the kept texts below: texts sent to the phone over the link,
names of the phone app's own screens and switches, texts sent to a model or a
server, and the on-device model's own name and reasons. Any other such text
fails, and so does a kept entry that no longer matches anything, so the table
stays true.

This computer may have no on-device model (a Linux one never has), and then no
screen may name it. So a kept text that names it may live only where it cannot
reach a screen by itself: its reasons in the on-device client, returned by the
on-device model's own call (the app shows them only where that model is
offered), and its name as the model kind's title (which menus list only where
it is offered). A page, a line or a menu that writes such a text itself fails,
and so does a table entry that keeps one anywhere else. Before the tree is
read, the checker is run over a few sources of its own, so it is known to
catch the texts that once reached the screen here.

Usage: words.py <src folder>
"""

import pathlib
import re
import sys

PHONE = "sent to the phone"
PHONE_SCREEN = "the phone app's own screen or switch"
MODEL = "sent to a model"
SERVER = "sent to a server, never shown"
ON_DEVICE_REASON = "the on-device model's reason, returned by its own call"
ON_DEVICE_NAME = "the on-device model's name"

# Where a kept text naming the on-device model may live, by kind: the files of
# the on-device client for its reasons, the model kind for its name.
ON_DEVICE_HOMES = {
    ON_DEVICE_REASON: {"core/advisor/AppleIntelligence.cpp", "core/report/writer/OnDeviceReport.cpp"},
    ON_DEVICE_NAME: {"core/advisor/AdvisorModelKind.cpp"},
}
ON_DEVICE = re.compile(r"Apple Intelligence")

# (file under src/, a piece of the literal, why it keeps its word)
KEPT = [
    # Sent to the phone over the link: the phone names its desktop peer "Mac".
    ("core/link/SessionCodec.cpp", "This Mac is already in a session.", PHONE),
    ("core/link/SessionCodec.cpp", "This Mac expects schema 1.", PHONE),
    ("core/link/SessionCodec.cpp", "larger than this Mac accepts", PHONE),
    ("core/link/SessionCodec.cpp", "The Mac could not read this send.", PHONE),
    ("core/link/SessionListener.cpp", '"Mac"', PHONE),
    ("core/link/SessionListener.cpp", "The Mac could not save this send.", PHONE),
    # The phone app's own screens and switches, named as the phone shows them.
    ("app/chat/ConversationText.cpp", "Settings \u2192 Mac", PHONE_SCREEN),
    ("app/pages/vo2/Vo2Page.cpp", "Settings \u2192 Mac", PHONE_SCREEN),
    ("app/shell/Changelog.cpp", "Settings \u2192 Mac", PHONE_SCREEN),
    ("app/shell/Changelog.cpp", "Auto-Send to Mac", PHONE_SCREEN),
    ("app/shell/Changelog.cpp", "Receive from the Mac", PHONE_SCREEN),
    # Sent to a model, never shown.
    ("core/advisor/AdvisorPrompts.cpp", "health advisor on this Mac", MODEL),
    ("core/advisor/ContextLines.cpp", "say they are on this Mac", MODEL),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac already worked out every number", MODEL),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac sets the reading order", MODEL),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac worked out every number and draws the page.", MODEL),
    ("core/lab/LabReceipt.cpp", "worked out on this Mac.", MODEL),
    # Sent to the update and feedback server as the HTTP user agent.
    ("app/shell/UpdateCheck.cpp", "Vitrel-Mac", SERVER),
    ("app/shell/FeatureRequest.cpp", "Vitrel-Mac", SERVER),
    # The on-device model's own name and reasons.
    ("core/advisor/AdvisorModelKind.cpp", "Apple Intelligence", ON_DEVICE_NAME),
    ("core/advisor/AppleIntelligence.cpp", "Turn on Apple Intelligence in System Settings.", ON_DEVICE_REASON),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence is still downloading.", ON_DEVICE_REASON),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence is not available on this computer.",
     ON_DEVICE_REASON),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence returned an empty reply.", ON_DEVICE_REASON),
    ("core/report/writer/OnDeviceReport.cpp", "Apple Intelligence could not generate the report.",
     ON_DEVICE_REASON),
]

WORDS = re.compile(r"\bMac\b|VoiceOver|Apple Intelligence")
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{1,2}|.)", re.S)
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}


def unescape(text):
    def one(m):
        e = m.group(1)
        if e[0] in "ux" and len(e) > 1:
            return chr(int(e[1:], 16))
        return SIMPLE.get(e, e)

    return ESCAPE.sub(one, text)


def literals(source):
    """Yields (line, text) for each run of adjacent string literals."""
    i, n, line = 0, len(source), 1
    run, run_line = [], 0
    at_line_start = True

    def flush():
        nonlocal run
        if run:
            yield run_line, "".join(run)
        run = []

    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            at_line_start = True
            i += 1
            continue
        if c in " \t\r":
            i += 1
            continue
        if at_line_start and c == "#" and source.startswith("include", i + 1 + (len(source[i + 1:]) - len(source[i + 1:].lstrip(" \t")))):
            end = source.find("\n", i)
            i = n if end < 0 else end
            continue
        at_line_start = False
        if source.startswith("//", i):
            end = source.find("\n", i)
            i = n if end < 0 else end
            continue
        if source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            i = end
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', source[i:])
        if m:
            close = ")" + m.group(1) + '"'
            start = i + m.end()
            end = source.find(close, start)
            end = n if end < 0 else end
            if not run:
                run_line = line
            run.append(source[start:end])
            line += source.count("\n", i, end)
            i = end + len(close)
            continue
        m = re.match(r'(?:u8|u|U|L)?"', source[i:])
        if m and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")):
            j = i + m.end()
            text = []
            while j < n and source[j] != '"':
                if source[j] == "\\":
                    text.append(source[j:j + 2])
                    j += 2
                else:
                    text.append(source[j])
                    j += 1
            if not run:
                run_line = line
            run.append(unescape("".join(text)))
            i = j + 1
            continue
        if c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            # A digit separator (1'000) is no character literal.
            if 0 < i < n - 1 and source[i - 1].isdigit() and source[i + 1].isdigit():
                i += 1
            else:
                i = j + 1
            yield from flush()
            continue
        yield from flush()
        i += 1
    yield from flush()


def table_faults(kept):
    """Kept texts that name the on-device model outside the places that cannot show it."""
    faults = []
    for file, piece, why in kept:
        if not ON_DEVICE.search(piece):
            continue
        homes = ON_DEVICE_HOMES.get(why)
        if homes is None or file not in homes:
            faults.append(f"{file}: the kept text {piece!r} names the on-device model where it can reach a "
                          f"screen of a computer without one; only the on-device client's reasons and the "
                          f"model kind's name may keep it")
    return faults


def check(sources, kept, every_entry_used=True):
    """The faults of `sources` ({file under src/: text}) against the kept texts."""
    used = [0] * len(kept)
    faults = table_faults(kept)
    pieces = [(file, piece) for file, piece, _ in kept]
    for rel in sorted(sources):
        for line, text in literals(sources[rel]):
            if not WORDS.search(text):
                continue
            matched = [k for k, (file, piece) in enumerate(pieces) if file == rel and piece in text]
            for k in matched:
                used[k] += 1
            if not matched and ON_DEVICE.search(text):
                faults.append(f"{rel}:{line}: names the on-device model where it can reach a screen of a "
                              f"computer without one: {text!r}; say what the rest of the app says (\"Choose a "
                              f"model\", or the model that will answer), or leave the reason to the on-device "
                              f"client (core/advisor/AppleIntelligence.cpp)")
            elif not matched:
                faults.append(f"{rel}:{line}: says it is a Mac (or names VoiceOver or Apple Intelligence): "
                              f"{text!r}; say \"this computer\" or \"screen reader\", or keep it in the "
                              f"table of tests/scripts/words.py with the reason")
    if every_entry_used:
        for k, count in enumerate(used):
            if count == 0:
                file, piece, _ = kept[k]
                faults.append(f"{file}: the kept text {piece!r} is no longer there; take it out of the table")
    return faults, sum(used)


# Sources the checker must fail on, and one it must pass: the texts that once
# named the on-device model on a computer without one.
SELF_TEST = [
    ("the composer's model line written by the app model", False,
     {"app/model/AppModel.cpp":
      'void f() { note = QStringLiteral("Apple Intelligence is not available on this computer."); }\n'}),
    ("the routine editor's default entry", False,
     {"app/pages/routines/RoutineCards.cpp": 'QString t = QStringLiteral("Default (Apple Intelligence)");\n'}),
    ("a menu item written by a page", False,
     {"app/chat/Conversation.cpp": 'menu->addAction(QStringLiteral("Apple Intelligence"));\n'}),
    ("the on-device client's own reason", True,
     {"core/advisor/AppleIntelligence.cpp":
      'QString r() { return QStringLiteral("Apple Intelligence is not available on this computer."); }\n'}),
]


def self_test():
    faults = []
    for name, passes, sources in SELF_TEST:
        found, _ = check(sources, KEPT, every_entry_used=False)
        if passes and found:
            faults.append(f"self-test: {name} should pass, but: {found[0]}")
        if not passes and not found:
            faults.append(f"self-test: {name} should fail, and passed")
    # A table entry that keeps the name in a page fails by itself.
    if not table_faults([("app/pages/routines/RoutineCards.cpp", "Default (Apple Intelligence)",
                          ON_DEVICE_NAME)]):
        faults.append("self-test: a table entry keeping the on-device model's name in a page passed")
    return faults


def main():
    root = pathlib.Path(sys.argv[1])
    sources = {}
    for path in sorted(root.rglob("*")):
        if path.suffix in (".cpp", ".h") and path.is_file():
            sources[path.relative_to(root).as_posix()] = path.read_text(encoding="utf-8")
    failures = self_test()
    found, used = check(sources, KEPT)
    failures += found
    for f in failures:
        print(f)
    if failures:
        return 1
    print(f"{used} kept texts, no other says Mac, VoiceOver or Apple Intelligence; "
          f"the on-device model is named only by its client and its kind")
    return 0


if __name__ == "__main__":
    sys.exit(main())
