#pragma once

#include <QObject>

namespace vitrel {

class AppModel;

// The state of one page beyond what every window shares: what it has selected
// (a day, a night, a session, a test, a routine) and what it worked out from
// the boards. The app model owns one of each kind, made on its first use:
//
//     SleepModel& sleep = model.feature<SleepModel>();
//
// A feature model keeps its own tracked fields and change signals, by the same
// observation rule as the app model, and reads the shared state through
// `app()`. Feature models go before the rest of the app model, so their
// destructors may still read it.
class FeatureModel : public QObject {
    Q_OBJECT
public:
    explicit FeatureModel(AppModel& app) : m_app(app) {}
    AppModel& app() const { return m_app; }

private:
    AppModel& m_app;
};

} // namespace vitrel
