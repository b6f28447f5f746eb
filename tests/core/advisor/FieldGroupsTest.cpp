/*
 * Checks how the words of a question select health field groups, and how a group converts to its
 * raw name and back and to its chip label.
 */
#include "advisor/FieldGroups.h"

#include "AdvisorTestSupport.h"

#include <gtest/gtest.h>

using namespace vitrel;
using G = FieldGroup;

TEST(FieldGroups, QuestionsMatchGroupsInCaseOrder) {
    struct Case {
        const char* question;
        std::vector<FieldGroup> groups;
    };
    // The short word hr matches alone or with a plural s, never inside another word: "three" gives
    // no group and "hrv" gives only its own.
    const Case cases[] = {
        {"hello", {}},
        {"my hr", {G::heartRate}},
        {"two hrs of it", {G::heartRate}},
        {"three", {}},
        {"hrv", {G::hrv}},
        {"How is my recovery?", {G::sleep, G::hrv}}, // one word, two rows
        {"Am I resting enough?", {G::sleep}},        // "rest" starts "resting"
        {"Restless nights", {G::sleep}},
        {"calories and fat", {G::body, G::activity, G::nutrition}},
        {"My BP and SpO2", {G::bloodPressure, G::oxygen}},
        {"am I older than my age?", {G::bioAge}},
        {"protein intake", {G::nutrition}},
        {"cardio", {G::heartRate, G::activity}},
        {"energy", {G::sleep, G::activity}},
        {"fever", {G::temperature}},
    };
    // Whole vectors are compared, so a group in the wrong place fails just like a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(ContextSelector::matchCategories(QString::fromUtf8(c.question)), c.groups) << c.question;
}

TEST(FieldGroups, NamesAndLabels) {
    ASSERT_EQ(allFieldGroups().size(), 10u);
    for (FieldGroup g : allFieldGroups())
        EXPECT_EQ(fieldGroup(rawValue(g)), g);
    // Raw names are case-sensitive: "Sleep" with a capital finds no group.
    EXPECT_EQ(fieldGroup(u"Sleep"), std::nullopt);
    EXPECT_EQ(rawValue(G::bloodPressure), QStringLiteral("bloodPressure"));
    EXPECT_EQ(chipLabel(G::heartRate), QStringLiteral("Heart rate"));
    EXPECT_EQ(chipLabel(G::bioAge), QStringLiteral("Bio age"));
    EXPECT_EQ(chipLabel(G::hrv), QStringLiteral("HRV"));
}
