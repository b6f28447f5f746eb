#include "stores/ReleaseVersion.h"

#include <gtest/gtest.h>

using namespace vitrel;

TEST(ReleaseVersion, OffersOnlyANewerVersionText) {
    const QString local = QStringLiteral("0.2.7");
    const struct {
        std::optional<QString> body;
        std::optional<QString> offered;
    } cases[] = {
        {QStringLiteral("0.3\n"), QStringLiteral("0.3")},
        {QStringLiteral("0.2.10"), QStringLiteral("0.2.10")}, // parts compare as numbers
        {QStringLiteral("0.2.7"), std::nullopt},
        {QStringLiteral("0.2.07"), std::nullopt},  // the same version
        {QStringLiteral("0.2.7.0"), std::nullopt}, // the same version
        {QStringLiteral("0.2.7.1"), QStringLiteral("0.2.7.1")},
        {QStringLiteral("0.2.6"), std::nullopt},
        {QStringLiteral("1."), QStringLiteral("1.")},                             // the trailing dot stays
        {QStringLiteral("10.0.0.0.0.0.0.0"), QStringLiteral("10.0.0.0.0.0.0.0")}, // 16 characters
        {QStringLiteral("1.0.0.0.0.0.0.0.0"), std::nullopt},                      // 17 characters
        {QStringLiteral(" \t0.3.1 \r\n"), QStringLiteral("0.3.1")},
        {QStringLiteral("<html><body>502 Bad Gateway</body></html>"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral(" \n\t "), std::nullopt},
        {QStringLiteral("v0.3.0"), std::nullopt},
        {QStringLiteral("0.3.0-beta"), std::nullopt},
        {QStringLiteral("0.3 0"), std::nullopt},
        {QStringLiteral("0.3\n0.4"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.value_or(QStringLiteral("(no body)")).toStdString());
        EXPECT_EQ(ReleaseVersion::offered(local, c.body), c.offered);
    }
}

TEST(ReleaseVersion, VersionTexts) {
    const struct {
        QString text;
        bool version;
    } cases[] = {
        {QStringLiteral("0.2.7"), true},
        {QStringLiteral(".1"), true},
        {QStringLiteral("1."), true},
        {QStringLiteral("1..2"), true},
        {QStringLiteral("\u0663.1"), true},           // Arabic-Indic three: a number character
        {QStringLiteral("\U0001D7D8.1"), true},       // a digit outside the first plane
        {QStringLiteral("\u00BD"), true},             // a numeral that is no decimal digit
        {QStringLiteral("1234567890123456"), true},   // 16 characters
        {QStringLiteral("12345678901234567"), false}, // 17 characters
        {QStringLiteral("..."), false},
        {QStringLiteral(""), false},
        {QStringLiteral("a0.3.0"), false},
        {QStringLiteral("0.3.0-beta"), false},
        {QStringLiteral("0.3 0"), false},
        {QStringLiteral("0,3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReleaseVersion::isVersion(c.text), c.version);
    }
}

TEST(ReleaseVersion, NewerComparesPartByPart) {
    const struct {
        QString a;
        QString b;
        bool newer;
    } cases[] = {
        {QStringLiteral("0.2.10"), QStringLiteral("0.2.9"), true},
        {QStringLiteral("0.2.9"), QStringLiteral("0.2.10"), false},
        {QStringLiteral("1.2"), QStringLiteral("1.2.0"), false},
        {QStringLiteral("1.2.0"), QStringLiteral("1.2"), false},
        {QStringLiteral("1.2.0.1"), QStringLiteral("1.2"), true},
        {QStringLiteral("1..2"), QStringLiteral("1.0.1"), true}, // an empty part counts as 0
        {QStringLiteral(".1"), QStringLiteral("0.0.9"), true},
        {QStringLiteral("\u0663.0"), QStringLiteral("0.1"), false}, // other numerals count as 0
        {QStringLiteral("9999999999999999"), QStringLiteral("1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + QStringLiteral(" vs ") + c.b).toStdString());
        EXPECT_EQ(ReleaseVersion::isNewer(c.a, c.b), c.newer);
    }
}
