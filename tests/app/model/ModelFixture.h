#pragma once

#include "app/model/AppModel.h"
#include "advisor/OnDeviceModel.h"
#include "common/Settings.h"
#include "support/MemoryKeyring.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <memory>

namespace vitrel::test {

// An on-device model that is there: the scripted answer function stands for
// its replies, so it is never called itself.
class ReadyOnDeviceModel final : public OnDeviceModel {
public:
    Availability availability() const override { return Availability::Available; }
    QCoro::Task<AdvisorResult<QString>> respond(QString, QString) override { co_return unused(); }
    QCoro::Task<AdvisorResult<QString>> respondNarrow(QString, QString, QString, QJsonObject) override {
        co_return unused();
    }
    QCoro::Task<AdvisorResult<QString>> respondReport(QString, QString) override { co_return unused(); }

private:
    static AdvisorError unused() { return AdvisorError(QStringLiteral("No on-device call in this test.")); }
};

// An app model over a temporary data folder, in-memory settings, a memory
// keyring and scripted model calls; nothing leaves 127.0.0.1.
class ModelFixture : public ::testing::Test {
protected:
    ZoneGuard zone{"UTC"};
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
    QDateTime now{QDate(2026, 12, 14), QTime(9, 30), QTimeZone::utc()};
    // What the scripted model answers; the requests it was sent.
    AppModel::AnswerFunction answer;
    AppModel::OllamaModelsFunction ollama = []() -> QCoro::Task<AdvisorResult<QStringList>> {
        co_return AdvisorError(QStringLiteral("Ollama is not running."));
    };
    std::unique_ptr<AppModel> model;
    // Whether this computer has an on-device model that can answer (set
    // before make(); by default there is none, as on Linux).
    bool onDeviceReady = false;
    // How often the repeated looks at the local server come round.
    std::chrono::milliseconds ollamaLookTimer = std::chrono::seconds(AppModel::kOllamaLookInterval);

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // The library as library.json holds it: one object of texts.
    static QByteArray libraryFile(const PhoneLibrary& library) {
        QJsonObject o;
        for (const auto& [k, v] : library)
            o.insert(k, v);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    AppModel::Dependencies deps() {
        AppModel::Dependencies d;
        d.dataFolder = dir.path();
        d.settings = settings.get();
        d.keyring = keyring;
        d.keyringService = QStringLiteral("vitrel.test");
        d.clock = [this] { return now; };
        d.listener.address = QHostAddress::LocalHost;
        d.answer = [this](AdvisorRequest r, AdvisorModelKind k,
                          std::optional<QString> key) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            if (answer) co_return co_await answer(std::move(r), std::move(k), std::move(key));
            co_return AdvisorError(QStringLiteral("No model in this test."));
        };
        d.ollamaModels = [this]() { return ollama(); };
        d.ollamaLookTimer = ollamaLookTimer;
        if (onDeviceReady) d.services.onDevice = std::make_shared<ReadyOnDeviceModel>();
        return d;
    }

    AppModel& make() {
        model = std::make_unique<AppModel>(deps());
        return *model;
    }

    // Runs the event loop until the task is done.
    template <typename T> T wait(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }
    void wait(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

    static ChatSession chatNamed(const QString& title) {
        ChatSession c;
        c.id = QUuid::createUuid();
        c.title = title;
        c.createdAt = QStringLiteral("2026-12-01T08:00:00Z");
        c.updatedAt = c.createdAt;
        return c;
    }
    static ChatTurn turn(const QString& role, const QString& content) {
        ChatTurn t;
        t.id = QUuid::createUuid();
        t.role = role;
        t.content = content;
        t.createdAt = QStringLiteral("2026-12-01T08:00:00Z");
        return t;
    }
};

} // namespace vitrel::test
