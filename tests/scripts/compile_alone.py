#!/usr/bin/env python3
"""Compiles each file of a batch alone, syntax only.

The test build compiles each target's files in batches, where a file can lean
on an include or a `using` that a neighbour in its batch brought in; a plain
configure then fails to build.

It reads the compile commands of the build: a batch's command, with the
batch's file swapped for each of the files it includes after the first, checks
that file by itself with -fsyntax-only and without the sanitizers. Files the
build compiles alone anyway (the first of a batch, one outside the batches) are
not checked again. No code is generated, so it costs a fraction of a build. The checks run through a ninja file of their
own, with each file's headers as its dependencies, so a second run checks only
what changed.

With --since REV only the batches that hold a file changed since REV (or any
header they include, as the build's own dependencies tell) are checked: a file
that leans on its batch is caught in the change that writes it, at a small
part of the cost of checking all. REV "all", or one git does not know, checks
every batch.

A file that passed is remembered under a key made of its batch's command and
the contents of every file the batch reads (in the user's cache folder), so a
later run, in this tree or a fresh clone, checks again only what a change can
have affected; --since REV checks only the batches that read a file changed
since REV, and --since all checks everything again.

usage: compile_alone.py <built build folder> [-j N] [--since cache|all|REV] [--since REV]
"""

import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time


def check_command(args, path, stamp):
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out = [args[0]]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip = True  # the batch's own file and outputs
            continue
        if a in ("-MD", "-MMD") or a.startswith("-fsanitize") or a.startswith("-fno-sanitize") or a.startswith("-g"):
            continue
        out.append(a)
    out += ["-fsyntax-only", "-MD", "-MT", stamp, "-MF", stamp + ".d", path]
    return out


def output_of(args):
    return args[args.index("-o") + 1] if "-o" in args else ""


INCLUDE = re.compile(r'^#include "(.*)"\s*$')


def files_of(entry, build):
    """The files of one compile command that have a neighbour before them in its batch."""
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if "/Unity/unity_" not in path or not path.startswith(build + os.sep):
        return []
    with open(path, encoding="utf-8") as f:
        files = [m.group(1) for m in (INCLUDE.match(line) for line in f) if m]
    # The first of a batch has no neighbour before it to lean on: the build compiled it alone already.
    return files[1:]


def changed_since(rev, source):
    """The files changed since `rev` and not committed yet, or None when git cannot tell."""
    if rev == "all":
        return None
    try:
        out = subprocess.run(["git", "-C", source, "diff", "--name-only", rev, "--"], capture_output=True,
                             text=True, check=True).stdout
        new = subprocess.run(["git", "-C", source, "ls-files", "--others", "--exclude-standard"],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return {os.path.join(source, f) for f in (out + new).splitlines() if f}


def batch_touches(build, output, changed):
    """Whether the batch compiled into `output` reads a changed file."""
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps", output], capture_output=True, text=True).stdout
    lines = deps.splitlines()
    if not lines or "(VALID)" not in lines[0]:
        return True  # no record of its headers: check it
    return any(os.path.normpath(os.path.join(build, line.strip())) in changed for line in lines[1:])


class Contents:
    """The digest of each file's bytes, read once. Generated files (the batches
    themselves, moc's output) name the tree they were made in: that name is
    left out, so another clone of the same sources gives the same digest."""

    def __init__(self, source):
        self.source = source.encode()
        self.known = {}

    def __call__(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as f:
                    data = f.read()
                self.known[path] = hashlib.sha1(data.replace(self.source, b"<src>")).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]


def batch_deps(build, output):
    """The files the batch compiled into `output` read, or None where ninja kept no record."""
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps", output], capture_output=True, text=True).stdout
    lines = deps.splitlines()
    if not lines or "(VALID)" not in lines[0]:
        return None
    return sorted({os.path.normpath(os.path.join(build, line.strip())) for line in lines[1:] if line.strip()})


def batch_key(args, deps, source, contents):
    """What a check of the batch's files depends on, the same in any clone of the tree."""
    h = hashlib.sha1(" ".join(args).replace(source, "<src>").encode())
    for d in deps:
        h.update(("\n%s %s" % (d.replace(source, "<src>"), contents(d))).encode())
    return h.hexdigest()


def cache_folder():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = os.path.join(base, "vitrel-advisor", "compile-alone")
    os.makedirs(folder, exist_ok=True)
    # Keys of trees long gone are of no use: keep a month.
    old = time.time() - 30 * 24 * 3600
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        try:
            if os.path.getmtime(path) < old:
                os.remove(path)
        except OSError:
            pass
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--since", default="cache")
    opts = parser.parse_args()

    build = os.path.abspath(opts.build)
    source = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)

    folder = os.path.join(build, "alone")
    os.makedirs(folder, exist_ok=True)
    lines = [
        "ninja_required_version = 1.10",
        "rule check",
        "  command = cd $dir && $cmd && touch $out",
        "  deps = gcc",
        "  depfile = $out.d",
        "  description = $file",
        "",
    ]
    use_cache = opts.since == "cache"
    cache = cache_folder() if use_cache else None
    contents = Contents(source)
    remembered = 0
    changed = None if use_cache else changed_since(opts.since, source)
    if changed is None and opts.since not in ("all", "cache"):
        print("No changes known since %s: every batch is checked" % opts.since, flush=True)
    seen = set()
    esc = lambda s: s.replace("$", "$$").replace(" ", "$ ").replace(":", "$:")
    for e in entries:
        args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
        files = files_of(e, build)
        output = e.get("output") or output_of(args)
        if files and changed is not None and not batch_touches(build, output, changed):
            continue
        key = None
        if files and use_cache:
            deps = batch_deps(build, output)
            if deps is not None:
                key = batch_key(args, deps, source, contents)
        for path in files:
            if not path.startswith(source + os.sep):
                continue
            # A file built into several targets is checked once for each set of flags.
            stamp = os.path.join(folder, hashlib.sha1((path + " ".join(args)).encode()).hexdigest()[:16] + ".ok")
            if key is not None:
                # Passed before with these very inputs: nothing to check again.
                name = hashlib.sha1((key + path.replace(source, "<src>")).encode()).hexdigest() + ".ok"
                stamp = os.path.join(cache, name)
                if os.path.exists(stamp) and stamp not in seen:
                    seen.add(stamp)
                    remembered += 1
                    os.utime(stamp)
                    continue
            if stamp in seen:
                continue
            seen.add(stamp)
            cmd = " ".join(shlex.quote(a) for a in check_command(args, path, stamp))
            lines += [
                "build %s: check %s" % (esc(stamp), esc(path)),
                "  dir = %s" % shlex.quote(e["directory"]).replace("$", "$$"),
                "  cmd = %s" % cmd.replace("$", "$$"),
                "  file = %s" % os.path.relpath(path, source).replace("$", "$$"),
            ]
    with open(os.path.join(folder, "build.ninja"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    print("Compiling each of %d files of the batches alone (syntax only; %d passed before as they are)"
          % (len(seen) - remembered, remembered), flush=True)
    # Ninja's own progress, "[done/all] file", as the build shows it: one line
    # kept up to date on a terminal, a line for each file in a log.
    result = subprocess.run(["ninja", "-k", "0", "-j", str(opts.jobs)], cwd=folder)
    if result.returncode != 0:
        print("A file does not compile by itself: it leans on a neighbour in its batch for an include or a "
              "`using`.", file=sys.stderr)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
