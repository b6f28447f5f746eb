/*
 * Drives AppleIntelligence against a fake on-device model that reports a chosen availability,
 * answers through a reply callback and records each call. A request passes the availability check
 * first, then reaches the model, and its reply is trimmed or turned into an error. The tests read
 * the recorded calls to see whether the model was reached and with what text. Coroutines are run
 * to their end with QCoro::waitFor, so each check sees a finished result.
 */
#include "FakeOnDeviceModel.h"

#include "advisor/AppleIntelligence.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

using test::FakeOnDeviceModel;
using Availability = OnDeviceModel::Availability;

// The instructions and prompt are fixed strings so that a test can find them again in the recorded
// call. The format is left unset by default, which is what the plain path below relies on.
AdvisorRequest request(std::optional<QString> format = std::nullopt) {
    AdvisorRequest r;
    r.system = QStringLiteral("instructions");
    r.user = QStringLiteral("prompt");
    r.format = std::move(format);
    return r;
}

TEST(AppleIntelligence, UnavailableReasons) {
    FakeOnDeviceModel model;
    // An available model has no reason at all, which is nullopt and not an empty string. An
    // ineligible device and an unknown cause share one sentence, so the text alone does not tell
    // them apart.
    const std::vector<std::pair<Availability, std::optional<QString>>> cases{
        {Availability::Available, std::nullopt},
        {Availability::DeviceNotEligible,
         QStringLiteral("Apple Intelligence is not available on this computer.")},
        {Availability::NotEnabled, QStringLiteral("Turn on Apple Intelligence in System Settings.")},
        {Availability::NotReady, QStringLiteral("Apple Intelligence is still downloading.")},
        {Availability::Other, QStringLiteral("Apple Intelligence is not available on this computer.")},
    };
    for (const auto& [availability, reason] : cases) {
        model.available = availability;
        EXPECT_EQ(AppleIntelligence::unavailableReason(model), reason);
    }
}

TEST(AppleIntelligence, AnUnavailableModelFailsEveryCallBeforeAnySession) {
    // The test keeps its own shared pointer to the model, so it can still read the recorded calls
    // after complete has finished.
    auto model = std::make_shared<FakeOnDeviceModel>();
    model->available = Availability::NotEnabled;
    const QString reason = QStringLiteral("Turn on Apple Intelligence in System Settings.");
    EXPECT_EQ(QCoro::waitFor(AppleIntelligence::complete(request(), model)).error().description(), reason);
    // An empty call list shows that the refusal came from the availability check and not from a
    // reply of the model.
    EXPECT_TRUE(model->calls.isEmpty());
}

TEST(AppleIntelligence, PlainRepliesAreTrimmedAndAnEmptyOneIsAnError) {
    auto model = std::make_shared<FakeOnDeviceModel>();
    model->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(QStringLiteral("\n  Fine.\t"));
    };
    AdvisorRequest r = request();
    // A temperature and a JSON schema without a format do not change the route: the call is still
    // recorded as plain, with the two texts unaltered.
    r.temperature = 0.9;
    r.jsonSchema = QStringLiteral("ignored here");
    const AdvisorResult<QString> a = QCoro::waitFor(AppleIntelligence::complete(r, model));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), QStringLiteral("Fine."));
    // Asserted before first() is used, because taking the first element of an empty list is not
    // allowed.
    ASSERT_EQ(model->calls.size(), 1);
    EXPECT_EQ(model->calls.first().kind, QStringLiteral("plain"));
    EXPECT_EQ(model->calls.first().instructions, QStringLiteral("instructions"));
    EXPECT_EQ(model->calls.first().prompt, QStringLiteral("prompt"));

    // A reply of spaces and line breaks is not empty until it is trimmed, so this case proves that
    // the emptiness check comes after the trimming.
    model->reply = [](const FakeOnDeviceModel::Call&) {
        return AdvisorResult<QString>(QStringLiteral(" \n\n "));
    };
    const AdvisorResult<QString> b = QCoro::waitFor(AppleIntelligence::complete(request(), model));
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.error().description(), QStringLiteral("Apple Intelligence returned an empty reply."));

    // The model's own errors pass through unchanged.
    const AdvisorError overflow = AdvisorError::platform(QStringLiteral("The context window was exceeded."),
                                                         QStringLiteral("exceededContextWindowSize"));
    // The error is captured by value, so the callback owns its copy. Comparing whole errors, not
    // only descriptions, shows that it was not wrapped on the way out.
    model->reply = [overflow](const FakeOnDeviceModel::Call&) { return AdvisorResult<QString>(overflow); };
    EXPECT_EQ(QCoro::waitFor(AppleIntelligence::complete(request(), model)).error(), overflow);
}

} // namespace
} // namespace vitrel
