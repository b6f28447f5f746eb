#pragma once

#include "../../../bench/BenchLibrary.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/pages/PageFactory.h"
#include "app/pages/lab/LabPage.h"
#include "lab/LabExperiment.h"
#include "support/LabHistory.h"
#include "support/TestSupport.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace vitrel::test {

// The main window with the real pages over a model where every value control
// shows: days for the Lab, a chat, a model ready, a Lab draft and a test
// ready to start.
class EveryChoiceFixture : public WindowFixture {
protected:
    void SetUp() override { hooks.page = PageFactory::make; }

    AppModel& makeWithEveryChoice() {
        EXPECT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 90))));
        onDeviceReady = true;
        AppModel& m = make();
        m.setSessions({chatNamed(QStringLiteral("Sleep this week"))});
        m.setAppleNote(std::nullopt); // a model is ready: every choice shows
        LabExperiment draft = magnesiumLookBack(m.boards().labCatalog(), now.date(), QStringLiteral("DRAFT"),
                                                QStringLiteral("Magnesium, a draft"));
        draft.status = LabExperiment::Status::draft;
        m.saveLab(draft);
        m.saveLab(magnesiumLookBack(m.boards().labCatalog(), now.date(), QStringLiteral("READY"),
                                    QStringLiteral("Magnesium, looking back")));
        return m;
    }

    // A place picked in the sidebar, as a click picks it: its page.
    QWidget* place(const QString& key) {
        click(key);
        person::settle();
        return window->currentPage();
    }
    // The Lab from its list, and where `go` takes it: its page.
    QWidget* lab(const std::function<void(LabPageModel&)>& go) {
        place(QStringLiteral("lab"));
        auto* page = qobject_cast<LabPage*>(window->currentPage());
        if (!page) return nullptr;
        page->state().cancel();
        go(page->state());
        person::settle();
        return page;
    }
};

} // namespace vitrel::test
