#include "common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

using namespace vitrel;

namespace {

QByteArray qtString(const QString& s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QString units(std::initializer_list<char16_t> us) {
    QString s;
    for (char16_t u : us)
        s.append(QChar(u));
    return s;
}

// Texts that test every branch of Qt's escaping.
std::vector<QString> hostileTexts() {
    std::vector<QString> out{QString(),
                             QStringLiteral("plain"),
                             QStringLiteral("quote \" backslash \\ slash / end"),
                             QStringLiteral("é 中文 ✓"),
                             QString::fromUtf8("emoji \xf0\x9f\x98\x80 pair"),
                             units({0x7f, 0x80, 0x7ff, 0x800, 0xfeff, 0xfffe, 0xffff, 0x2028, 0x2029}),
                             units({0xd800}),
                             units({0xdc00, u'x'}),
                             units({u'a', 0xd83d}),
                             units({0xde00, 0xd83d}),
                             units({0xd800, 0xd800, 0xdc00}),
                             units({0xdbff, 0xdfff}),
                             units({0xd800, u'A', 0xdfff})};
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    out.push_back(controls);
    out.push_back(QString(QChar(0)) + QStringLiteral("nul"));
    return out;
}

bool hasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u)) return true;
    }
    return false;
}

} // namespace

TEST(JsonWriter, EscapesTextsAsQt) {
    for (const QString& s : hostileTexts()) {
        QByteArray ours;
        json::appendString(ours, s);
        EXPECT_EQ(ours, qtString(s)) << s.toStdString();
        if (!hasLoneSurrogate(s)) {
            QByteArray fromUtf8("prefix");
            const QByteArray utf8 = s.toUtf8();
            json::appendUtf8String(fromUtf8, std::string_view(utf8.constData(), size_t(utf8.size())));
            EXPECT_EQ(fromUtf8, "prefix" + qtString(s)) << s.toStdString();
        }
    }
}

// Long texts, the odd characters at every place within a block of plain ones.
TEST(JsonWriter, EscapesLongTextsAsQt) {
    for (const QString& odd : hostileTexts())
        for (int before = 0; before < 40; ++before) {
            const QString s = QString(before, u'a') + odd + QString(17, u'b') + odd + QString(before % 9, u'c');
            QByteArray ours;
            json::appendString(ours, s);
            ASSERT_EQ(ours, qtString(s)) << before;
            if (!hasLoneSurrogate(s)) {
                const QByteArray utf8 = s.toUtf8();
                QByteArray fromUtf8;
                json::appendUtf8String(fromUtf8, std::string_view(utf8.constData(), size_t(utf8.size())));
                ASSERT_EQ(fromUtf8, qtString(s)) << before;
            }
        }
}

// Random texts mostly of JSON's own characters, a few odd ones mixed in.
TEST(JsonWriter, EscapesRandomTextsAsQt) {
    const std::vector<char16_t> pool{u'"', u'\\', u'{', u':', u'a', u'1', u'/', u' ', 0x7f, 0x1f, u'\n', 0xe9,
                                     0x4e2d, 0xd83d, 0xde00, 0xffff};
    QRandomGenerator random(17);
    for (int i = 0; i < 3000; ++i) {
        QString s;
        const int length = int(random.bounded(80));
        for (int k = 0; k < length; ++k)
            s.append(QChar(random.bounded(4) ? pool.at(random.bounded(6)) : pool.at(random.bounded(int(pool.size())))));
        QByteArray ours;
        json::appendString(ours, s);
        ASSERT_EQ(ours, qtString(s)) << i;
        if (!hasLoneSurrogate(s)) {
            const QByteArray utf8 = s.toUtf8();
            QByteArray fromUtf8;
            json::appendUtf8String(fromUtf8, std::string_view(utf8.constData(), size_t(utf8.size())));
            ASSERT_EQ(fromUtf8, qtString(s)) << i;
        }
    }
}

TEST(JsonWriter, WritesAMapOfTextsAsQJsonObjectDoes) {
    std::map<QString, QString> map;
    const auto texts = hostileTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        map[texts[i] + QString::number(i)] = texts[texts.size() - 1 - i];
    // Keys beyond U+FFFF sort before U+E000..U+FFFF in UTF-16 order.
    map[QString::fromUtf8("\xef\xbf\xbf")] = QStringLiteral("ffff");
    map[QString::fromUtf8("\xee\x80\x80")] = QStringLiteral("e000");
    map[QString::fromUtf8("\xf0\x9f\x98\x80")] = QStringLiteral("astral");
    QJsonObject o;
    for (const auto& [k, v] : map)
        o.insert(k, v);
    QByteArray ours;
    json::appendStringMap(ours, map);
    EXPECT_EQ(ours, QJsonDocument(o).toJson(QJsonDocument::Compact));

    QByteArray empty;
    json::appendStringMap(empty, {});
    EXPECT_EQ(empty, "{}");
}

// A number read back from text is written as Qt writes the value it read.
TEST(JsonWriter, WritesNumbersAsQtWritesWhatItRead) {
    std::vector<double> values{0.5,     -0.5,   0.1,       1e-7,      1.5e-7,  1e15,   1e18,
                               1e19,    1e21,   1e23,      1e300,     5e-324,  0.0001, 0.00001,
                               12345.6, 2e-7,   123456789012345680.0, 9223372036854775808.0,
                               -9223372036854775808.0, 18446744073709551616.0, 1.7976931348623157e308,
                               0.30000000000000004, 1234567.0, -1e-300, 0.001, 0.0012, 0.00012, 0.0001,
                               1.2e-5, 1.23e-4, 123e18, 1.5e20, 1.25e21, 1.2345678e22, 1e100, 1.5e-100};
    for (int e = -30; e <= 30; ++e)
        for (double m : {1.0, 1.5, 1.25, 9.875, 1.2345678901234567})
            values.push_back(m * std::pow(10.0, e));
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        double d = 0;
        const quint64 bits = random.generate64();
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
        values.push_back(double(random.bounded(100000)) / 100.0);
    }
    for (double d : values) {
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, d).ptr;
        const QByteArray literal = "[" + QByteArray(text, end - text) + "]";
        const QByteArray qt = QJsonDocument::fromJson(literal).toJson(QJsonDocument::Compact);
        QByteArray ours("[");
        json::appendNumber(ours, d);
        ours.append(']');
        EXPECT_EQ(ours, qt) << literal.toStdString();
    }
}
