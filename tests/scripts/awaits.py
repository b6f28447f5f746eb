#!/usr/bin/env python3
"""No closure is made inside a statement that awaits, and no await is a branch
of a conditional expression.

GCC 12 destroys a closure object made by a lambda-expression anywhere in a
full-expression holding `co_await` twice (once where the statement ends and
once more with the coroutine's own temporaries): a captured QPointer, shared
pointer or std::function is then released one time too often, and the memory
behind it is damaged inside Qt's code, where the sanitizers do not look. The
same holds for a std::function (or an alias of it) or a std::bind result built
in such a statement from a lambda, so those are refused too. A closure named in
a statement of its own before the await is destroyed once.

Each statement (or condition) that holds `co_await` is read whole, over as
many lines as it takes, with comments, string and character literals blanked
out: a lambda introducer (`[...]` followed by `(`, `{`, `<`, `mutable`, `->`,
`constexpr`, `noexcept`...), `std::bind(`, `std::bind_front(`,
`std::function<...>(` or `{`, or a temporary of a type declared as
`using Name = std::function<...>` fails, and so does a braced temporary
(`Request{a, b}`, `{a, b}`): GCC 12 destroys the members of an aggregate made
in such a statement twice as well (a lambda's closure is one such aggregate),
and the scan cannot tell an aggregate from a class with constructors. So does an await in a branch of a
conditional expression (`ready ? co_await make() : Made()`): GCC 12 destroys a
class-type result of such a conditional twice, whichever branch ran. Before the tree is read the scan is
run over samples of its own, so it is known to catch the shapes that did harm
and to pass their named forms.

Usage: awaits.py <folder>...
"""

import pathlib
import re
import sys

SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".cxx", ".inc"}
WORD = re.compile(r"[A-Za-z0-9_]")
# Words after which `[` opens a lambda, not a subscript.
OPENING_WORDS = {"return", "co_return", "co_await", "co_yield", "throw", "case", "else", "do", "and", "or", "not"}
# What follows a lambda's capture list (C++20): parameters, a body, a template
# parameter list, or a specifier before the body.
AFTER_CAPTURE = re.compile(r"\s*(\(|\{|<|mutable\b|->|constexpr\b|consteval\b|noexcept\b|requires\b|\[\[)")
# Words a `{` may follow that make no temporary.
KEYWORDS = {"mutable", "constexpr", "consteval", "noexcept", "else", "do", "try", "return", "co_return", "co_await"}
ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*std::function\s*<")
OPENERS = {"(": ")", "[": "]", "{": "}"}
CLOSERS = {")": "(", "]": "[", "}": "{"}


def blank(text):
    """The source with comments and literals replaced by spaces (lines kept)."""
    out = []
    i, n = 0, len(text)

    def spaces(s):
        return re.sub(r"[^\n]", " ", s)

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(spaces(text[i:j]))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(spaces(text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not WORD.match(text[i - 1]) or
                                                        text[i - 1] in "uUL8"):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i + m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + spaces(text[i + 2:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and re.match(r"[0-9A-Fa-f]", text[i - 1]) and i + 1 < n and \
                    re.match(r"[0-9A-Fa-f]", text[i + 1]):
                out.append(c)  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + spaces(text[i + 1:j - 1]) + (c if j - 1 > i else ""))
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[text.rfind("\n", 0, i) + 1:i].strip() == ""):
            # A preprocessor line (continued lines included) is no statement.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(spaces(text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def statement_start(code, at):
    """Where the statement (or condition) holding position `at` begins."""
    depth = 0
    i = at - 1
    while i >= 0:
        c = code[i]
        if c in ")]":
            depth += 1
        elif c in "([":
            if depth:
                depth -= 1
            # else: the opening of a condition or an argument list the
            # await sits in; the statement goes on before it.
        elif c == "}":
            after = code[i + 1:at].lstrip()[:1]
            if depth or (after and after in ".,)]([+-*/%&|^<>=?:!"):
                # A braced initialiser or a lambda's body inside the statement.
                j = matching_open(code, i)
                if j is None:
                    return 0
                i = j - 1
                continue
            return i + 1
        elif c == "{":
            if depth:
                depth -= 1
            else:
                return i + 1
        elif c == ";" and not depth:
            return i + 1
        i -= 1
    return 0


def matching_open(code, close):
    depth = 0
    for i in range(close, -1, -1):
        c = code[i]
        if c in CLOSERS:
            depth += 1
        elif c in OPENERS:
            depth -= 1
            if depth == 0:
                return i
    return None


def statement_end(code, at):
    """Where the statement (or condition) holding position `at` ends."""
    depth = 0
    for i in range(at, len(code)):
        c = code[i]
        if c in OPENERS:
            depth += 1
        elif c in CLOSERS:
            if not depth:
                return i
            depth -= 1
        elif c == ";" and not depth:
            return i
    return len(code)


def previous_token(code, at):
    i = at - 1
    while i >= 0 and code[i].isspace():
        i -= 1
    if i < 0:
        return ""
    if WORD.match(code[i]):
        j = i
        while j >= 0 and WORD.match(code[j]):
            j -= 1
        return code[j + 1:i + 1]
    return code[i]


def lambdas(code, start, end):
    """Offsets of the lambda introducers between start and end."""
    found = []
    i = start
    while i < end:
        if code[i] != "[":
            i += 1
            continue
        if code.startswith("[[", i):
            # An attribute: [[maybe_unused]] and the like.
            close = code.find("]]", i)
            i = end if close < 0 else close + 2
            continue
        before = previous_token(code, i)
        if before and (WORD.match(before[0]) and before not in OPENING_WORDS or before in ")]"):
            i += 1  # a subscript
            continue
        depth, j = 0, i
        while j < end:
            if code[j] == "[":
                depth += 1
            elif code[j] == "]":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        if j < end and AFTER_CAPTURE.match(code, j + 1):
            found.append(i)
        i += 1
    return found


def closures(code, start, end, aliases):
    """(offset, what) of each closure made between start and end."""
    found = [(i, "a lambda") for i in lambdas(code, start, end)]
    piece = code[start:end]
    for m in re.finditer(r"\bstd\s*::\s*(bind|bind_front|bind_back)\s*\(", piece):
        found.append((start + m.start(), "std::" + m.group(1)))
    for m in re.finditer(r"\bstd\s*::\s*function\s*<", piece):
        close = angle_end(piece, m.end())
        if close is not None and re.match(r"\s*[({]", piece[close + 1:]):
            found.append((start + m.start(), "a std::function temporary"))
    # An aggregate made in the statement (with braces, as most are) has its
    # members destroyed twice too; a braced temporary of any type is named
    # first, since the scan cannot tell an aggregate from a class with
    # constructors.
    for m in re.finditer(r"(?:\b(\w+)|(>))\s*\{|([(,=])\s*\{", piece):
        if m.group(1) in KEYWORDS:
            continue
        found.append((start + m.start(), "a braced temporary"))
    for name in aliases:
        for m in re.finditer(r"(?<![\w:.>])" + re.escape(name) + r"\s*[({]", piece):
            found.append((start + m.start(), "a %s temporary (a std::function)" % name))
    return sorted(found)


def angle_end(text, at):
    depth = 1
    for i in range(at, len(text)):
        if text[i] == "<":
            depth += 1
        elif text[i] == ">":
            depth -= 1
            if depth == 0:
                return i
        elif text[i] in ";{}":
            return None
    return None


def in_conditional(code, start, at):
    """Whether the await at `at` is a branch of a conditional expression."""
    depth = 0
    for i in range(at - 1, start - 1, -1):
        c = code[i]
        if c in CLOSERS:
            depth += 1
        elif c in OPENERS:
            depth = max(depth - 1, 0)  # an enclosing group: still in the expression
        elif c == "?" and not depth:
            return True
    return False


def scan(text, aliases=()):
    """(line, what) of each closure inside a statement that awaits."""
    code = blank(text)
    aliases = set(aliases) | set(ALIAS.findall(code))
    seen = set()
    problems = []
    for m in re.finditer(r"\bco_await\b", code):
        if previous_token(code, m.start()) == "operator":
            continue
        start, end = statement_start(code, m.start()), statement_end(code, m.end())
        if in_conditional(code, start, m.start()):
            problems.append((code.count("\n", 0, m.start()) + 1, "an await inside a conditional expression"))
        if (start, end) in seen:
            continue
        seen.add((start, end))
        for offset, what in closures(code, start, end, aliases):
            problems.append((code.count("\n", 0, offset) + 1, what))
    return sorted(set(problems))


# Samples the scan must judge rightly before its word on the tree counts.
BAD = {
    "the await's lambda argument, over lines": """
QCoro::Task<int> f(Guard guard) {
    co_return co_await AdvisorClient::answer(std::move(request), model, key, services,
                                             [guard] { return guard.stillStands(); });
}""",
    "a lambda with parameters": "void f() { auto r = co_await run([self](int x) { return x; }); }",
    "a mutable lambda": "void f() { co_await run([s = std::move(s)]() mutable { s.clear(); }); }",
    "a lambda with a return type": "void f() { co_await run([&]() -> bool { return true; }); }",
    "a template lambda": "void f() { co_await run([c]<typename T>(T t) { return t; }); }",
    "a lambda called before the await": "void f() { int r = [c] { return c.n(); }() + co_await g(); }",
    "a lambda in a condition": "void f() { if (co_await ready([p] { return p; })) g(); }",
    "a std::bind": "void f() { co_await run(std::bind(&Counted::f, c)); }",
    "a std::function temporary": "void f() { co_await run(std::function<bool()>(check)); }",
    "an alias's temporary": """
using StillStands = std::function<bool()>;
void f() { co_await run(StillStands{check}); }""",
    "an await in a conditional's branch": """
void f() {
    const Counted got = ready ? co_await make()
                              : Counted();
}""",
    "an await in a conditional's other branch": "void f() { int n = ready ? 0 : g(co_await count()); }",
    "an aggregate made with braces": """
void f() {
    (void)co_await (*send)(AdvisorRequest{QStringLiteral("Write the report."), facts});
}""",
    "a braced argument": "void f() { co_await take({c, 2}); }",
    "inside a coroutine lambda": """
auto answer = [endpoint](Request r) -> QCoro::Task<int> {
    co_return co_await client(std::move(r), [endpoint] { return endpoint.up; });
};""",
}
GOOD = {
    "the lambda named before": """
QCoro::Task<int> f(Guard guard) {
    // the await takes [guard] { ... } by name
    auto stillStands = [guard] { return guard.stillStands(); };
    co_return co_await AdvisorClient::answer(std::move(request), model, key, services,
                                             std::move(stillStands));
}""",
    "an await inside a named coroutine lambda": """
auto answer = [endpoint](Request r) -> QCoro::Task<int> {
    co_return co_await client(std::move(r), endpoint);
};""",
    "subscripts and calls through pointers": "void f() { co_await tasks[i]; (void)co_await (*send)(args[0]); }",
    "brackets in literals and comments": r"""
void f() {
    co_await post("[c] { x }", '[', R"([{"name":"[a](b)"}])"); /* [c] { } */
}""",
    "an aggregate named before": """
void f() {
    AdvisorRequest request{QStringLiteral("Write the report."), facts};
    (void)co_await (*send)(std::move(request));
    Held held{this};
    if (holding) co_await held;
}""",
    "an attribute and a structured binding": """
void f() {
    [[maybe_unused]] const auto [a, b] = co_await pair();
}""",
    "a lambda in the statement before and in a block after": """
void f() {
    auto l = [c] { return c; };
    if (x) { g([c] { return c; }); }
    const bool ok = co_await ready();
    if (ok) { h([c] { return c; }); }
}""",
    "an await in a condition, a lambda in its branch": """
void f() {
    if (!co_await finish(job)) return [c] { return c; }();
}""",
    "a conditional inside the await's arguments": "void f() { int n = co_await count(ready ? a : b, x); }",
    "operator co_await": "struct W { Awaiter operator co_await() const { return Awaiter{[] {}}; } };",
    "a std::function parameter declared": """
using StillStands = std::function<bool()>;
QCoro::Task<int> answer(Request r, StillStands stillStands = {});
void f() { co_await answer(r, stillStands); }""",
}


def misjudged(scan, bad, good):
    """What `scan` judges wrongly among its own samples: a bad one it passes,
    a good one it flags."""
    wrong = []
    for name, text in bad.items():
        if not scan(text):
            wrong.append("not flagged: " + name)
    for name, text in good.items():
        found = scan(text)
        if found:
            wrong.append("flagged wrongly: %s (%s)" % (name, ", ".join("line %d: %s" % p[:2] for p in found)))
    return wrong


def sources(argv, scan, bad, good, usage):
    """(the source files under the folders named in argv, 0) once `scan` judges
    its samples rightly; (None, the exit status) when it does not or a folder
    is missing."""
    me = pathlib.Path(argv[0]).name
    if len(argv) < 2:
        print(usage, file=sys.stderr)
        return None, 2
    wrong = misjudged(scan, bad, good)
    if wrong:
        print("%s judges its own samples wrongly:\n  " % me + "\n  ".join(wrong))
        return None, 1
    files = []
    for root in argv[1:]:
        root = pathlib.Path(root)
        if not root.exists():
            print("%s: no folder %s" % (me, root))
            return None, 2
        files += sorted(p for p in root.rglob("*") if p.suffix in SUFFIXES and p.is_file())
    return files, 0


def main(argv):
    files, status = sources(argv, scan, BAD, GOOD, __doc__)
    if files is None:
        return status
    texts = {p: p.read_text(encoding="utf-8", errors="replace") for p in files}
    aliases = set()
    for text in texts.values():
        aliases |= set(ALIAS.findall(blank(text)))
    problems = []
    for path, text in texts.items():
        if "co_await" not in text:
            continue
        for line, what in scan(text, aliases):
            if what.startswith("an await"):
                problems.append("%s:%d: %s: await in a statement of its own (an if and an else) instead"
                                " (GCC 12 destroys the conditional's result twice)" % (path, line, what))
            else:
                problems.append("%s:%d: %s inside a statement that awaits: name it in a statement before"
                                " (GCC 12 destroys it twice)" % (path, line, what))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("No closure inside an await in %d files (%d std::function aliases known)." % (len(files), len(aliases)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
