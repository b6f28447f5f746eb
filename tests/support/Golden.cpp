/*
 * Writes values as canonical JSON text and compares the running test's texts with its golden file.
 * The constructor settles the path and, unless writing, reads the file's entries. Each check then
 * hands its dump to checkText, which makes the label and compares the text, or collects it when
 * writing. The destructor finishes the work by reporting entries no check asked for, or by writing
 * the collected ones to disk. A Golden must therefore be made and destroyed inside its test: the
 * path comes from the test's names, and the last failures are raised at destruction.
 */
#include "Golden.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace vitrel::test {

namespace golden {

void Dump::string(const QString& s) {
    text += '"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        if (c == u'"' || c == u'\\') {
            text += '\\';
            text += char(c);
        } else if (c < 0x20 || c == 0x7f || (QChar::isSurrogate(c) && !pair)) {
            // Control characters and lone surrogates as escapes: the file stays
            // valid UTF-8 and keeps them apart from U+FFFD.
            text += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
        } else if (pair) {
            // Both halves are converted together, since neither has a UTF-8 form alone. The extra
            // step skips the low half, which would otherwise be escaped as a lone surrogate.
            text += QString(s.sliced(i, 2)).toUtf8();
            ++i;
        } else {
            text += QString(QChar(c)).toUtf8();
        }
    }
    text += '"';
}

void Dump::bytes(const QByteArray& b) {
    const QString s = QString::fromUtf8(b);
    // Bytes that are not UTF-8 decode to U+FFFD and do not survive the round trip, so they go out
    // as base64: the single byte 0xff gives "/w==".
    if (s.toUtf8() == b)
        string(s);
    else
        text += "{\"base64\":\"" + b.toBase64() + "\"}";
}

void Dump::number(double d) {
    if (std::isnan(d)) {
        text += "\"NaN\"";
    } else if (std::isinf(d)) {
        text += d > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        // Without a precision, to_chars gives the shortest text that reads back as the same
        // double, so 0.1 stays 0.1. That takes at most 24 characters, well inside the buffer.
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        text += QByteArray(buffer, ec == std::errc{} ? end - buffer : 0);
    }
}

void Dump::json(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Object:
        text += QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        break;
    case QJsonValue::Array:
        text += QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
        break;
    case QJsonValue::Undefined:
        text += "\"undefined\"";
        break;
    default: // a scalar: wrapped and unwrapped, so Qt writes it as in a document
        const QByteArray inArray = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        text += inArray.mid(1, inArray.size() - 2);
    }
}

} // namespace golden

namespace {

constexpr char kMark[] = "== ";

QString goldenPath() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString data = qEnvironmentVariable("VITREL_TEST_DATA");
    if (!test || data.isEmpty()) return QString();
    return QDir(data).filePath(
        QStringLiteral("golden/%1/%2.txt")
            .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())));
}

// "== label" lines, each followed by its dump up to the next such line.
std::vector<std::pair<QString, QByteArray>> readEntries(const QByteArray& file) {
    std::vector<std::pair<QString, QByteArray>> entries;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith(kMark)) {
            // sizeof counts the closing NUL, so 4 - 1 drops the three characters of the mark.
            entries.emplace_back(QString::fromUtf8(line.mid(sizeof kMark - 1)), QByteArray());
        } else if (!entries.empty()) {
            QByteArray& text = entries.back().second;
            if (!text.isEmpty()) text += '\n';
            text += line;
        }
    }
    // The file's final line feed leaves an empty last piece after the split, which would give the
    // last text a line feed its dump does not have.
    for (auto& [label, text] : entries)
        while (text.endsWith('\n'))
            text.chop(1);
    return entries;
}

// Where two texts part, with a little of each from the line where they do.
std::string firstDifference(const QByteArray& want, const QByteArray& got) {
    qsizetype i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i])
        ++i;
    const qsizetype line = want.left(i).count('\n') + 1;
    const qsizetype from = want.lastIndexOf('\n', i - 1) + 1;
    return "line " + std::to_string(line) + "\n  golden: " + want.mid(from, i - from + 120).toStdString() +
           "\n  now:    " + got.mid(from, i - from + 120).toStdString();
}

} // namespace

Golden::Golden() : m_path(goldenPath()), m_writing(qEnvironmentVariableIntValue("VITREL_WRITE_GOLDEN") == 1) {
    // Writing starts from no entries, so labels that are no longer checked vanish from the file.
    // An empty path is left for the destructor to report.
    if (m_writing || m_path.isEmpty()) return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no golden file " << m_path.toStdString() << " (VITREL_WRITE_GOLDEN=1 writes it)";
        return;
    }
    m_entries = readEntries(file.readAll());
}

Golden::~Golden() {
    if (m_path.isEmpty()) {
        ADD_FAILURE() << "golden files need VITREL_TEST_DATA and a running test";
        return;
    }
    if (!m_writing) {
        for (const auto& [label, text] : m_entries)
            if (!m_checked.contains(label))
                ADD_FAILURE() << "golden entry never checked: " << label.toStdString();
        return;
    }
    QByteArray file;
    for (const auto& [label, text] : m_entries)
        file += kMark + label.toUtf8() + '\n' + text + '\n';
    QDir().mkpath(QFileInfo(m_path).path());
    // QSaveFile replaces the old file only at commit, so a failed write leaves the old one whole.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush() || !out.commit())
        ADD_FAILURE() << "could not write " << m_path.toStdString();
}

::testing::AssertionResult Golden::checkText(const QString& kind, const QByteArray& text) {
    // A label must fit on one line and read back unchanged, so line feeds and runs of spaces
    // become single spaces first.
    QString label = kind.simplified();
    label += u' ' + QString::number(++m_counts[label]);
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == label; });
    if (m_writing) {
        if (found == m_entries.end()) {
            m_entries.emplace_back(label, text);
            return ::testing::AssertionSuccess();
        }
        if (found->second == text) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "golden label " << label.toStdString() << " given two values";
    }
    // Marked before the text is compared, so an entry that differs is not reported a second time
    // as never checked.
    m_checked[label] = true;
    if (found == m_entries.end())
        return ::testing::AssertionFailure()
               << "no golden entry " << label.toStdString() << " in " << m_path.toStdString();
    if (found->second == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "differs from golden " << label.toStdString() << " at " << firstDifference(found->second, text);
}

QByteArray Golden::digest(const QByteArray& text) {
    return "sha256 " + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex() + " of " +
           QByteArray::number(text.size()) + " bytes";
}

} // namespace vitrel::test
