/*
 * Runs deviceName over a table of names as a phone gives them and pins what stays: a possessive
 * owner goes, with a straight or a curly apostrophe, and a no-break space becomes a plain one.
 */
#include "common/DeviceName.h"

#include <gtest/gtest.h>

using namespace vitrel;

TEST(DeviceName, KeepsTheModelNameOnly) {
    // Trimming takes spaces and tabs but leaves a line feed, and inner double spaces stay double.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Owner\u2019s Ring"), QStringLiteral("Ring")},
        {QStringLiteral("Owner's Ring"), QStringLiteral("Ring")},
        {QStringLiteral("  Ring\t"), QStringLiteral("Ring")},
        {QStringLiteral("Watch\u00A09"), QStringLiteral("Watch 9")},
        {QStringLiteral("Watch  9"), QStringLiteral("Watch  9")},
        {QStringLiteral("Owner\u2019s "), QString()},
        {QStringLiteral("Anna\u2019s Bob's Band"), QStringLiteral("Band")},
        {QStringLiteral("Ring\n"), QStringLiteral("Ring\n")},
        {QStringLiteral("Owner\u2019s\u00A0Ring"), QStringLiteral("Ring")},
        {QStringLiteral("owners ring"), QStringLiteral("owners ring")},
    };
    for (const auto& [phone, expected] : cases)
        EXPECT_EQ(deviceName(phone), expected) << phone.toStdString();
}
