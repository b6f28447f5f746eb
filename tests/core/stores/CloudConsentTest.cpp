/*
 * Checks that consent is stored separately for each provider key, is absent until given, and is
 * read back strictly. Two tests use in-memory settings; the last goes through real settings files
 * by pointing QSettings at a temporary folder, a process-wide change it has to undo at the end.
 */
#include "stores/CloudConsent.h"

#include "common/Settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace vitrel;

TEST(CloudConsent, IsKeptPerKeyAndNeverGivenByDefault) {
    auto settings = Settings::inMemory();
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    CloudConsent::allow(*settings, QStringLiteral("anthropic"));
    EXPECT_TRUE(CloudConsent::allows(*settings, QStringLiteral("anthropic")));
    EXPECT_FALSE(CloudConsent::allows(*settings, QStringLiteral("openai")));
    // Pins the stored key and type, since a renamed key would silently lose consent already given.
    EXPECT_EQ(settings->value(QStringLiteral("vitrel.consent.anthropic")), QVariant(true));
}

TEST(CloudConsent, OnlyATrueBoolCounts) {
    auto settings = Settings::inMemory();
    const struct {
        QVariant stored;
        bool allows;
    } cases[] = {
        {QVariant(true), true},
        {QVariant(QStringLiteral("true")), true}, // how a settings file gives a Bool back
        {QVariant(false), false},
        {QVariant(QStringLiteral("false")), false},
        {QVariant(QStringLiteral("yes")), false},
        {QVariant(1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Every pass overwrites the same key, so no earlier value can affect the result.
        settings->setValue(QStringLiteral("vitrel.consent.gemini"), c.stored);
        EXPECT_EQ(CloudConsent::allows(*settings, QStringLiteral("gemini")), c.allows);
    }
}

TEST(CloudConsent, SurvivesARelaunch) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        Settings settings;
        CloudConsent::allow(settings, QStringLiteral("openai"));
        // Pushes the value to disk before a second object reads it.
        settings.sync();
    }
    {
        Settings relaunched;
        EXPECT_TRUE(CloudConsent::allows(relaunched, QStringLiteral("openai")));
        EXPECT_FALSE(CloudConsent::allows(relaunched, QStringLiteral("anthropic")));
    }
    // Without this, later tests would use a folder that is deleted with dir.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
