#!/usr/bin/env python3
"""The desktop speaks of itself as "this computer".

Every string literal under src/ (adjacent literals joined, so a sentence split
over lines is read whole) that says "Mac", "VoiceOver" or "Apple Intelligence"
must be one of the kept texts below: texts sent to the phone over the link,
names of the phone app's own screens and switches, texts sent to a model, and
the on-device model's own name and reasons (shown only where a computer has
one). Any other such text fails, and so does a kept entry that no longer
matches anything, so the table stays true.

Usage: words.py <src folder>
"""

import pathlib
import re
import sys

# (file under src/, a piece of the literal, why it keeps its word)
KEPT = [
    # Sent to the phone over the link: the phone names its desktop peer "Mac".
    ("core/link/SessionCodec.cpp", "This Mac is already in a session.", "sent to the phone"),
    ("core/link/SessionCodec.cpp", "This Mac expects schema 1.", "sent to the phone"),
    ("core/link/SessionCodec.cpp", "larger than this Mac accepts", "sent to the phone"),
    ("core/link/SessionCodec.cpp", "The Mac could not read this send.", "sent to the phone"),
    ("core/link/SessionListener.cpp", '"Mac"', "the peer name sent to the phone"),
    ("core/link/SessionListener.cpp", "The Mac could not save this send.", "sent to the phone"),
    # The phone app's own screens and switches, named as the phone shows them.
    ("app/chat/ConversationText.cpp", "Settings \u2192 Mac", "the phone app's screen"),
    ("app/pages/vo2/Vo2Page.cpp", "Settings \u2192 Mac", "the phone app's screen"),
    ("app/shell/Changelog.cpp", "Settings \u2192 Mac", "the phone app's screen"),
    ("app/shell/Changelog.cpp", "Auto-Send to Mac", "the phone app's switch"),
    ("app/shell/Changelog.cpp", "Receive from the Mac", "the phone app's switch"),
    # Sent to a model, never shown.
    ("core/advisor/AdvisorPrompts.cpp", "health advisor on this Mac", "sent to a model"),
    ("core/advisor/ContextLines.cpp", "say they are on this Mac", "sent to a model"),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac already worked out every number", "sent to a model"),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac sets the reading order", "sent to a model"),
    ("core/report/writer/ReportComposerPrompts.cpp", "The Mac worked out every number and draws the page.",
     "sent to a model"),
    ("core/lab/LabReceipt.cpp", "worked out on this Mac.", "sent to a model"),
    # Sent to the update and feedback server, never shown.
    ("app/shell/UpdateCheck.cpp", "Vitrel-Mac", "HTTP user agent"),
    ("app/shell/FeatureRequest.cpp", "Vitrel-Mac", "HTTP user agent"),
    # The on-device model's own name and reasons: offered and shown only
    # where this computer has one; its reason keeps naming it.
    ("core/advisor/AdvisorModelKind.cpp", "Apple Intelligence", "the on-device model's name"),
    ("core/advisor/AppleIntelligence.cpp", "Turn on Apple Intelligence in System Settings.", "on-device reason"),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence is still downloading.", "on-device reason"),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence is not available on this computer.",
     "on-device reason"),
    ("core/advisor/AppleIntelligence.cpp", "Apple Intelligence returned an empty reply.", "on-device reason"),
    ("core/advisor/AdvisorClient.cpp", "Apple Intelligence is not available on this computer.", "on-device reason"),
    ("app/model/AppModel.cpp", "Apple Intelligence is not available on this computer.", "on-device reason"),
    ("platform/SystemOnDeviceModel.cpp", "Apple Intelligence is not available on this computer.",
     "on-device reason"),
    ("core/report/writer/OnDeviceReport.cpp", "Apple Intelligence could not generate the report.",
     "on-device reason"),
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


def main():
    root = pathlib.Path(sys.argv[1])
    used = [0] * len(KEPT)
    failures = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        for line, text in literals(path.read_text(encoding="utf-8")):
            if not WORDS.search(text):
                continue
            kept = [k for k, (file, piece, _) in enumerate(KEPT) if file == rel and piece in text]
            for k in kept:
                used[k] += 1
            if not kept:
                failures.append(f"{rel}:{line}: says it is a Mac (or names VoiceOver or Apple Intelligence): "
                                f"{text!r}; say \"this computer\" or \"screen reader\", or keep it in the "
                                f"table of tests/scripts/words.py with the reason")
    for k, count in enumerate(used):
        if count == 0:
            file, piece, _ = KEPT[k]
            failures.append(f"{file}: the kept text {piece!r} is no longer there; take it out of the table")
    for f in failures:
        print(f)
    if failures:
        return 1
    print(f"{sum(used)} kept texts, no other says Mac, VoiceOver or Apple Intelligence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
