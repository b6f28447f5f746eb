/*
 * Helpers for the findings tests: js() wraps a UTF-8 literal as the optional text the builders
 * take, and check() compares one optional finding with an Expect.
 */
#pragma once

#include "support/Printers.h"
#include "home/Findings.h"

#include <gtest/gtest.h>

#include <optional>

namespace vitrel::test {

inline std::optional<QString> js(const char* text) {
    return QString::fromUtf8(text);
}

// What a builder is expected to give; an empty line means no finding.
struct Expect {
    const char* line;
    const char* text = "";
    Finding::Severity severity = Finding::Severity::info;
    const char* question = "";
    const char* signature = "";
};

inline void check(const std::optional<Finding>& f, const Expect& e, const char* name) {
    SCOPED_TRACE(name);
    if (QByteArray(e.line).isEmpty()) {
        // The message is evaluated when the expectation fails, and then f holds a value.
        EXPECT_FALSE(f) << f->line.toStdString();
        return;
    }
    // Leaves check() before the dereferences below; the caller's loop still goes on.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, QString::fromUtf8(e.line));
    EXPECT_EQ(f->text, QString::fromUtf8(e.text));
    EXPECT_EQ(f->severity, e.severity);
    EXPECT_EQ(f->question, QString::fromUtf8(e.question));
    EXPECT_EQ(f->signature, QString::fromUtf8(e.signature));
}

} // namespace vitrel::test
