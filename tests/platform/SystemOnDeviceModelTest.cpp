#include "platform/SystemOnDeviceModel.h"

#include "advisor/AdvisorClient.h"
#include "advisor/AppleIntelligence.h"
#include "report/writer/OnDeviceReport.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace vitrel {
namespace {

const QString kReason = QStringLiteral("Apple Intelligence is not available on this computer.");

TEST(SystemOnDeviceModel, ThereIsNoneOnThisPlatform) {
    SystemOnDeviceModel model;
    EXPECT_EQ(model.availability(), OnDeviceModel::Availability::DeviceNotEligible);
    EXPECT_EQ(AppleIntelligence::unavailableReason(model), kReason);
    EXPECT_EQ(QCoro::waitFor(model.respond(QStringLiteral("i"), QStringLiteral("p"))).error().description(),
              kReason);
}

TEST(SystemOnDeviceModel, EveryOnDeviceRequestFailsWithTheReason) {
    ModelServices services;
    services.onDevice = std::make_shared<SystemOnDeviceModel>();
    AdvisorRequest plain;
    plain.system = QStringLiteral("s");
    plain.user = QStringLiteral("Health data:\nx\n\nQuestion: q");
    AdvisorRequest report = plain;
    report.jsonSchema = QStringLiteral("{}");
    AdvisorRequest narrow = report;
    narrow.format = QStringLiteral(R"({"properties":{}})");
    for (const AdvisorRequest& r : {plain, report, narrow}) {
        const AdvisorResult<QString> one =
            QCoro::waitFor(AdvisorClient::complete(r, AdvisorModelKind::apple(), std::nullopt, services));
        ASSERT_FALSE(one.ok());
        EXPECT_EQ(one.error().description(), kReason);
    }
    const AdvisorResult<AdvisorAnswer> chat =
        QCoro::waitFor(AdvisorClient::answer(plain, AdvisorModelKind::apple(), std::nullopt, services));
    ASSERT_FALSE(chat.ok());
    EXPECT_EQ(chat.error().description(), kReason);
}

TEST(SystemOnDeviceModel, BothReportCallsFailWithTheReason) {
    auto model = std::make_shared<SystemOnDeviceModel>();
    AdvisorRequest narrow;
    narrow.user = QStringLiteral("Write the report.");
    narrow.format = QStringLiteral(R"({"properties":{"headline":{"type":"string"}}})");
    AdvisorRequest report = narrow;
    report.format.reset();
    report.jsonSchema = QStringLiteral("{}");
    const AdvisorResult<QString> n = QCoro::waitFor(OnDeviceReport::completeNarrow(narrow, model));
    const AdvisorResult<QString> r = QCoro::waitFor(OnDeviceReport::completeReport(report, model));
    ASSERT_FALSE(n.ok());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(n.error().description(), kReason);
    EXPECT_EQ(r.error().description(), kReason);
}

} // namespace
} // namespace vitrel
