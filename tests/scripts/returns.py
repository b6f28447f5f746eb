#!/usr/bin/env python3
"""A coroutine co_returns only what it owns, or a copy.

QCoro 0.8 stores what a coroutine returns through
`template <typename U> return_value(U &&value) { mValue = std::move(value); }`,
which a non-const lvalue binds to better than to `return_value(const T &)`: an
lvalue returned by `co_return` is moved out, whatever its type. A local or a
by-value parameter is the coroutine's own, so moving it out is harmless; a
member, a cache entry, a captured or referenced object or a global is emptied
for everyone else (a key read from the keyring's cache was returned once and
then read as an empty string). A const lvalue is copied, and a prvalue (a call,
a cast, a constructed value, an arithmetic or logical expression) is the
coroutine's own.

Each `co_return <expression>;` in the tree is read whole, with comments and
literals blanked out, and refused when the expression is an lvalue the
coroutine may not own:
- a member access (`it->second`, `state.key`, `this->m_key`),
- a subscript (`answers[n - 1]`),
- a dereference (`*cached`, `*this`),
- a name the coroutine does not declare (a member, a capture, a global), unless
  it is a constant or an enumerator of the file or of a file it includes,
- a name declared in the coroutine as a non-const reference (a parameter `T&`,
  `auto& entry = ...`, a range-for or structured binding taken by reference) or
  as a static local,
- an assignment, and a conditional whose branches are both lvalues with one of
  the above among them.
Returning a copy (`QString(it->second)`), or `std::move` of what the coroutine
does own, passes. Before the tree is read the scan is run over samples of its
own, so it is known to catch the shapes that did harm and to pass the ones that
do none.

Usage: returns.py <folder>...
"""

import bisect
import re
import sys

sys.dont_write_bytecode = True  # the scan leaves nothing in the source tree
from awaits import OPENERS, blank, matching_open, previous_token, sources, statement_end

IDENT = re.compile(r"[A-Za-z_]\w*")
# Words after which a name is not being declared.
NOT_TYPES = {
    "return", "co_return", "co_await", "co_yield", "case", "new", "delete", "else", "throw", "goto",
    "sizeof", "alignof", "decltype", "typeid", "and", "or", "not", "do", "emit", "Q_EMIT", "using",
    "namespace", "operator", "template", "typename", "class", "struct", "enum", "union", "friend",
}
CONTROL = {"if", "for", "while", "switch", "catch"}
SPECIFIERS = {"const", "override", "final", "noexcept", "mutable", "constexpr", "consteval", "volatile"}
PRVALUE_WORDS = {"this", "nullptr", "true", "false"}
NOT_DECLARED = "a name the coroutine does not declare (a member, a capture or a global)"
ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
TOKEN = re.compile(
    r"\s*(?:(?P<word>[A-Za-z_]\w*|\.?\d[\w.']*)|(?P<lit>\"[^\"\n]*\"|'[^'\n]*')|"
    r"(?P<op><<=|>>=|<=>|->\*|->|::|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|"
    r"[-+*/%&|^!~<>=?:,.])|(?P<open>[(\[{]))")


# ---------------------------------------------------------------- the file's braces


class Braces:
    """Every brace pair of a file, with what each opens."""

    def __init__(self, code):
        self.code = code
        self.opens, self.closes, self.parents = [], [], []
        stack = []
        for m in re.finditer(r"[{}]", code):
            if m.group() == "{":
                self.parents.append(stack[-1] if stack else -1)
                stack.append(len(self.opens))
                self.opens.append(m.start())
                self.closes.append(len(code))
            elif stack:
                self.closes[stack.pop()] = m.start()
        self.kinds = [None] * len(self.opens)

    def enclosing(self, at):
        """Indices of the pairs around `at`, innermost first."""
        i = bisect.bisect_left(self.opens, at) - 1
        while i >= 0 and self.closes[i] < at:
            i = self.parents[i]
        while i >= 0:
            yield i
            i = self.parents[i]

    def kind(self, i):
        if self.kinds[i] is None:
            self.kinds[i] = head_kind(self.code, self.opens[i])
        return self.kinds[i]


def head_kind(code, brace):
    """What the `{` at `brace` opens: ("function", params), ("namespace",),
    ("class",), ("enum",) or ("block",)."""
    start = max(code.rfind(";", 0, brace), code.rfind("{", 0, brace), code.rfind("}", 0, brace)) + 1
    head = code[start:brace]
    if re.search(r"\benum\b", head):
        return ("enum",)
    if "(" not in head and re.search(r"\b(namespace|extern)\b", head):
        return ("namespace",)
    if "(" not in head and re.search(r"\b(class|struct|union)\b", head):
        return ("class",)
    close = parameters_close(code, brace)
    if close is not None:
        open_ = matching_open(code, close)
        if open_ is not None and previous_token(code, open_) not in CONTROL:
            return ("function", code[open_ + 1:close])
    return ("block",)


def parameters_close(code, brace):
    """The `)` closing the parameters of a function or lambda whose body opens
    at `brace`, past a trailing return type and specifiers; None for a block."""
    i = brace - 1
    # A trailing return type: `-> QCoro::Task<T>`.
    j = i
    while j > 0 and code[j] not in ";{}()=":
        if code[j] == ">" and code[j - 1] == "-":
            i = j - 2
            break
        j -= 1
    while True:
        while i >= 0 and code[i].isspace():
            i -= 1
        if i < 0:
            return None
        if code[i] == ")":
            return i
        if code[i] == "&":
            i -= 1
            continue
        word = previous_token(code, i + 1)
        if word in SPECIFIERS:
            i -= len(word)
            continue
        return None


# ---------------------------------------------------------------- names


def declared_names(code, braces):
    """(names, scoped names): constants (const or constexpr with a value,
    outside any function) and enumerators of plain enums; the enumerators of
    scoped enums, which are named only with their enum."""
    names, scoped = set(), set()
    for i, brace in enumerate(braces.opens):
        if braces.kind(i)[0] == "enum":
            body = code[brace + 1:braces.closes[i]]
            found = {m.group(1) for m in re.finditer(r"(?:^|,)\s*([A-Za-z_]\w*)", body)}
            head = code[max(code.rfind(";", 0, brace), code.rfind("}", 0, brace)) + 1:brace]
            (scoped if re.search(r"\benum\s+(class|struct)\b", head) else names).update(found)
    for m in re.finditer(r"\b(?:constexpr|const)\b[^;{}()&=]*?\b([A-Za-z_]\w*)\s*(?:=|\{)", code):
        outer = next(braces.enclosing(m.start()), None)
        if outer is not None and braces.kind(outer)[0] not in ("namespace", "class"):
            continue
        if declaration_start(code, m.start()) == max(code.rfind(c, 0, m.start()) for c in ";{}") + 1:
            names.add(m.group(1))  # not a parameter's default
    return names, scoped


def next_token(code, at):
    m = TOKEN.match(code, at)
    if not m:
        rest = code[at:].lstrip()
        return rest[:1]
    return m.group("word") or m.group("lit") or m.group("op") or m.group("open")


def declaration_start(code, at):
    """Where the declaration holding `at` begins: after `;`, a brace, or the
    unmatched `(` of a condition or a for."""
    depth = 0
    for i in range(at - 1, -1, -1):
        c = code[i]
        if c in ")]":
            depth += 1
        elif c in "([":
            if not depth:
                return i + 1
            depth -= 1
        elif c in ";{}" and not depth:
            return i + 1
    return 0


def local_declaration(code, start, end, name):
    """The type written before the last declaration of `name` between start and
    end (a local of the coroutine), or None."""
    found = None
    for m in re.finditer(r"\b%s\b" % re.escape(name), code[start:end]):
        at = start + m.start()
        after = next_token(code, at + len(name))
        before = previous_token(code, at)
        if before in ("[", ","):
            # A structured binding: `auto& [key, value] = ...`.
            bracket = code.rfind("[", start, at)
            if bracket >= 0 and previous_token(code, bracket) in ("auto", "&", "&&") and \
                    "]" not in code[bracket:at] and after in (",", "]"):
                found = code[declaration_start(code, bracket):bracket]
            continue
        if after not in ("=", "{", ";", "(", ":", ",", "["):
            continue
        typed = before and (IDENT.fullmatch(before) and before not in NOT_TYPES)
        if before == ">":
            typed = code[at - 2:at].strip() != "->" and re.search(
                r"\w\s*<[^;=(){}]*>\s*$", code[declaration_start(code, at):at])
        elif before in ("&", "*"):
            j = code.rfind(before, start, at)
            while j > start and code[j - 1] in "&* \t\n":
                j -= 1
            ahead = previous_token(code, j)
            typed = ahead == ">" or (IDENT.fullmatch(ahead) and ahead not in NOT_TYPES)
        if typed:
            found = code[declaration_start(code, at):at]
    return found


def parameter(params, name):
    """The type of the parameter `name`, or None."""
    depth, piece, pieces = 0, "", []
    for c in params:
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        if c == "," and not depth:
            pieces.append(piece)
            piece = ""
        else:
            piece += c
    pieces.append(piece)
    for p in pieces:
        p = p.split("=")[0]
        words = IDENT.findall(p)
        if words and words[-1] == name:
            return p[:p.rfind(name)]
    return None


def owned(type_text, parameter_of=False):
    """Why a name declared with this type is not the coroutine's own, or None."""
    if re.search(r"\bstatic\b", type_text):
        return "a static local"
    if re.search(r"\bconst\b", type_text):
        return None
    reference = re.search(r"(?<!&)&(?!&)", type_text) if parameter_of else "&" in type_text
    if reference:
        return "a parameter taken by reference" if parameter_of else "a reference"
    return None


# ---------------------------------------------------------------- the expression


def tokens_of(text):
    """Tokens, with each bracketed group one token ("(", inner text)."""
    out, i = [], 0
    while i < len(text):
        m = TOKEN.match(text, i)
        if not m or m.end() == i:
            if text[i:].strip():
                out.append(("?", text[i:].strip()))
            break
        if m.group("open"):
            open_ = m.start("open")
            close = group_end(text, open_)
            out.append((m.group("open"), text[open_ + 1:close]))
            i = close + 1
        elif m.group("word"):
            out.append(("word", m.group("word")))
            i = m.end()
        elif m.group("lit"):
            out.append(("lit", m.group("lit")))
            i = m.end()
        else:
            out.append(("op", m.group("op")))
            i = m.end()
    return out


def group_end(text, open_):
    depth = 0
    for i in range(open_, len(text)):
        if text[i] in OPENERS:
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def split_at(tokens, ops):
    """Indices of the top-level operators in `ops`."""
    return [i for i, t in enumerate(tokens) if t[0] == "op" and t[1] in ops]


def template_end(tokens, at):
    """The index of the `>` closing a template argument list opened at `at`,
    when one closes and a `::`, call or braces follow it; else None."""
    depth = 0
    for i in range(at, len(tokens)):
        kind, text = tokens[i]
        if kind == "op" and text == "<":
            depth += 1
        elif kind == "op" and text in (">", ">>"):
            depth -= 1 if text == ">" else 2
            if depth <= 0:
                follows = tokens[i + 1] if i + 1 < len(tokens) else ("end", "")
                if follows[0] in ("(", "{", "end") or follows == ("op", "::"):
                    return i
                return None
        elif kind == "op" and text not in ("::", ",", "*", "&", "&&"):
            return None
    return None


class Judge:
    """Judges the co_return expressions of one file."""

    def __init__(self, code, known):
        self.code = code
        self.braces = Braces(code)
        self.known = known
        self.at = 0  # where the co_return being judged stands

    def name(self, name):
        """(lvalue, why not owned) for a name used in the co_return being judged."""
        if name in PRVALUE_WORDS or not IDENT.fullmatch(name):
            return (False, None)
        body, params = self.coroutine(self.at)
        if body is not None:
            local = local_declaration(self.code, body, self.at, name)
            if local is not None:
                return (True, owned(local))
            typed = parameter(params, name)
            if typed is not None:
                return (True, owned(typed, parameter_of=True))
        if name in self.known[0]:
            return (True, None)
        return (True, NOT_DECLARED)

    def coroutine(self, at):
        """(where its body starts, its parameters) of the function around `at`."""
        for i in self.braces.enclosing(at):
            kind = self.braces.kind(i)
            if kind[0] == "function":
                return self.braces.opens[i] + 1, kind[1]
        return None, ""

    def expression(self, tokens):
        """(lvalue, why not owned) for an expression's tokens."""
        while len(tokens) == 1 and tokens[0][0] == "(":
            tokens = tokens_of(tokens[0][1])
        if not tokens:
            return (False, None)
        commas = split_at(tokens, {","})
        if commas:
            return self.expression(tokens[commas[-1] + 1:])
        assigned = split_at(tokens, ASSIGNMENTS)
        if assigned:
            why = self.expression(tokens[:assigned[0]])[1]
            return (True, why or "an assignment")
        asks = split_at(tokens, {"?"})
        if asks:
            q = asks[0]
            depth = 0
            for c in range(q + 1, len(tokens)):
                if tokens[c] == ("op", "?"):
                    depth += 1
                elif tokens[c] == ("op", ":"):
                    if depth == 0:
                        first = self.expression(tokens[q + 1:c])
                        second = self.expression(tokens[c + 1:])
                        if first[0] and second[0]:
                            return (True, first[1] or second[1])
                        return (False, None)
                    depth -= 1
            return (False, None)
        prefix = 0
        while prefix < len(tokens) and (tokens[prefix][0] == "op" and tokens[prefix][1] in (
                "*", "&", "!", "-", "+", "~", "++", "--") or tokens[prefix] in (
                ("word", "co_await"), ("word", "new"), ("word", "sizeof"), ("word", "not"))):
            prefix += 1
        rest, last = self.postfix(tokens, prefix)
        if rest < len(tokens):
            return (False, None)  # a binary expression: a prvalue
        if prefix:
            if tokens[0] == ("op", "*"):
                return (True, "a dereference")
            return (False, None)
        return last

    def postfix(self, tokens, i):
        """(index past one postfix expression starting at i, its judgement)."""
        if i >= len(tokens):
            return i, (False, None)
        kind, text = tokens[i]
        if kind == "[":
            return len(tokens), (False, None)  # a lambda expression
        if kind == "(":
            judged = self.expression(tokens_of(text))
            i += 1
        elif kind == "lit":
            judged = (False, None)
            i += 1
        elif kind == "word" or tokens[i] == ("op", "::"):
            parts = []
            while i < len(tokens):
                if tokens[i] == ("op", "::"):
                    i += 1
                elif tokens[i][0] == "word" and (not parts or tokens[i - 1] == ("op", "::")):
                    parts.append(tokens[i][1])
                    i += 1
                elif tokens[i] == ("op", "<") and parts:
                    close = template_end(tokens, i)
                    if close is None:
                        break
                    i = close + 1
                else:
                    break
            if not parts:
                return i, (False, None)
            if len(parts) == 1:
                judged = self.name(parts[0])
            elif parts[0] == "std" or parts[-1] in self.known[0] | self.known[1]:
                judged = (True, None)
            else:
                judged = (True, NOT_DECLARED)
        else:
            return i, (False, None)
        while i < len(tokens):
            kind, text = tokens[i]
            if kind == "op" and text in (".", "->") and i + 1 < len(tokens) and tokens[i + 1][0] == "word":
                judged = (True, "a member access")
                i += 2
            elif kind == "[":
                judged = (True, "a subscript")
                i += 1
            elif kind in ("(", "{"):
                judged = (False, None)
                i += 1
            elif kind == "op" and text in ("++", "--"):
                judged = (False, None)
                i += 1
            else:
                break
        return i, judged

    def judge(self, at, text):
        self.at = at
        return self.expression(tokens_of(text))[1]


def scan(text, known=None):
    """(line, what, expression) of each co_return of an lvalue not owned."""
    code = blank(text)
    judge = Judge(code, known if known is not None else declared_names(code, Braces(code)))
    problems = []
    for m in re.finditer(r"\bco_return\b", code):
        end = statement_end(code, m.end())
        expression = code[m.end():end]
        if not expression.strip():
            continue
        why = judge.judge(m.start(), expression)
        if why:
            problems.append((code.count("\n", 0, m.start()) + 1, why, " ".join(text[m.end():end].split())))
    return problems


# Samples the scan must judge rightly before its word on the tree counts.
BAD = {
    "a cache entry": """
QCoro::Task<std::optional<QString>> KeychainStore::get(QString account) {
    const std::shared_ptr<State> st = m_state;
    if (auto it = st->cache.find(account); it != st->cache.end()) co_return it->second;
    co_return std::nullopt;
}""",
    "a member of this": """
QCoro::Task<QString> Store::key() {
    co_await ready();
    co_return m_key;
}""",
    "a member through this->, in parentheses": "QCoro::Task<QString> Store::key() { co_return (this->m_key); }",
    "a captured member": """
void SetUp() override {
    ollama = [this]() -> QCoro::Task<AdvisorResult<QStringList>> { co_return served; };
}""",
    "a capture of a mutable lambda": """
auto reply = [names]() mutable -> QCoro::Task<QStringList> {
    co_return names;
};""",
    "a subscript, over lines": """
QCoro::Task<AdvisorResult<QString>> scripted(std::shared_ptr<Script> script, AdvisorRequest request) {
    const size_t n = script->requests.size();
    co_return
        script->answers[n - 1];
}""",
    "a dereference": """
QCoro::Task<QStringList> names(std::shared_ptr<QStringList> held) {
    co_return *held;
}""",
    "the object itself": "QCoro::Task<Store> Store::snapshot() { co_return *this; }",
    "a global": """
QString lastKey;
QCoro::Task<QString> last() { co_return lastKey; }""",
    "a parameter taken by reference": "QCoro::Task<QString> f(int n, QString& key) { co_return key; }",
    "a reference to a cache entry": """
QCoro::Task<QString> Store::get(QString account) {
    auto& entry = m_cache[account];
    co_return entry;
}""",
    "a range-for by reference": """
QCoro::Task<QString> Store::first() {
    for (auto& key : m_keys) co_return key;
    co_return QString();
}""",
    "a structured binding by reference": """
QCoro::Task<QString> Store::any() {
    for (auto& [account, key] : m_cache) co_return key;
    co_return QString();
}""",
    "a static local": """
QCoro::Task<QString> f() {
    static QString kept = QStringLiteral("x");
    co_return kept;
}""",
    "an assignment": "QCoro::Task<QString> Store::f(QString key) { co_return m_last = key; }",
    "a conditional of lvalues": """
QCoro::Task<QString> Store::f(bool first) {
    QString fallback;
    co_return first ? m_key : fallback;
}""",
}
GOOD = {
    "a local, a moved local and a by-value parameter": """
QCoro::Task<std::optional<QString>> KeychainStore::get(QString account) {
    const KeyringReply reply = co_await st->keyring->read(st->service, account);
    std::optional<QString> key = decodeUtf8Strict(reply.secret);
    if (!key) co_return account;
    if (reply.ok()) co_return std::move(key);
    co_return key;
}""",
    "copies and calls": """
QCoro::Task<std::optional<QString>> Store::get(QString account) {
    if (auto it = m_cache.find(account); it != m_cache.end()) co_return QString(it->second);
    if (m_key) co_return std::optional<QString>(*m_key);
    if (m_count > 2) co_return m_cache.value(account);
    co_return std::exchange(m_pending, {});
}""",
    "prvalue expressions": """
QCoro::Task<bool> Store::f(int n) {
    if (n) co_return !m_flag;
    if (n > 1) co_return m_count > 0 && m_ready;
    if (n > 2) co_return m_count + n;
    co_return m_count < n;
}""",
    "constructions, literals and awaits": """
QCoro::Task<AdvisorResult<AdvisorAnswer>> f(AdvisorRequest r) {
    if (r.user.isEmpty()) co_return AdvisorError(QStringLiteral("No question."));
    if (r.system.isEmpty()) co_return AdvisorAnswer{reply, r.user, QString()};
    if (r.tries > 2) co_return std::numeric_limits<int>::max();
    if (r.tries > 3) co_return {};
    if (r.tries > 4) co_return std::nullopt;
    co_return co_await answer(std::move(r));
}""",
    "a conditional with a prvalue branch": "QCoro::Task<QString> Store::f(bool a) { co_return a ? m_key : QString(); }",
    "const declarations and parameters": """
QCoro::Task<QString> f(const QString& name, const QStringList& names) {
    const QString text = name.trimmed();
    if (text.isEmpty()) co_return name;
    for (const auto& each : names) co_return each;
    co_return text;
}""",
    "constants and enumerators": """
class Catalog {
    static constexpr qint64 kUnknownLength = 8192;
    enum class Status { ok, failed };
    QCoro::Task<qint64> length(QString model) {
        if (model.isEmpty()) co_return kUnknownLength;
        co_return Catalog::kUnknownLength;
    }
    QCoro::Task<Status> status() { co_return Status::failed; }
};""",
    "bindings and names of the coroutine": """
auto reply = [](QString s, std::optional<QStringList> names) -> QCoro::Task<QString> {
    auto [ok, text] = co_await pair();
    if (ok) co_return text;
    if (auto got = co_await fetch(); got) co_return got;
    std::optional<QString> found;
    for (auto each : *names) co_return each;
    co_return s;
};""",
    "a lambda and a pointer": """
QCoro::Task<Callback> Store::f(QString* where) {
    if (!where) co_return [this] { return m_key; };
    co_return where;
}""",
    "literals and comments": """
QCoro::Task<QString> f() {
    // co_return m_key;
    co_return QStringLiteral("co_return m_key;"); /* co_return *p; */
}""",
}


def main(argv):
    files, status = sources(argv, scan, BAD, GOOD, __doc__)
    if files is None:
        return status
    texts = {p: p.read_text(encoding="utf-8", errors="replace") for p in files}
    declared = {}
    for path, text in texts.items():
        code = blank(text)
        declared[path] = declared_names(code, Braces(code))
    by_suffix = {}
    for path in files:
        parts = path.parts
        for n in range(1, len(parts) + 1):
            by_suffix.setdefault("/".join(parts[-n:]), []).append(path)
    problems = []
    returning = 0
    for path in files:
        text = texts[path]
        if "co_return" not in text:
            continue
        returning += 1
        # The constants and enumerators the file can name: its own and those
        # of the files it includes (each file includes what it uses).
        known = (set(declared[path][0]), set(declared[path][1]))
        for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
            for other in by_suffix.get(included, []):
                known[0].update(declared[other][0])
                known[1].update(declared[other][1])
        for line, why, expression in scan(text, known):
            problems.append("%s:%d: co_return %s: %s, which QCoro moves out: return a copy, or std::move what"
                            " the coroutine owns" % (path, line, expression, why))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("No coroutine of %d files returns an lvalue it does not own." % returning)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
