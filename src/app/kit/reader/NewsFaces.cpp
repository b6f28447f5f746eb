#include "app/kit/reader/NewsFaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>

#include <utility>

namespace vitrel::kit {

namespace {

// A notification of one piece of news, on show in a window: a point with
// nothing drawn that takes no click and no focus. A reader hears it as it
// shows.
class NewsNote : public QWidget {
public:
    NewsNote(QString news, QWidget* window) : QWidget(window), m_news(std::move(news)) {
        liveNotes().insert(this);
        setObjectName(QStringLiteral("readerNews"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }
    ~NewsNote() override { liveNotes().remove(this); }
    const QString& news() const { return m_news; }

    // The notes alive now, known by address: the face's factory is asked
    // about every object of the application, some from libraries built
    // without type information (the web engine's), which no cast may probe.
    static QSet<const QObject*>& liveNotes() {
        static QSet<const QObject*> notes;
        return notes;
    }

private:
    QString m_news;
};

// Its face: a notification named by the news, from the moment it exists.
class NewsNoteFace : public QAccessibleWidget {
public:
    explicit NewsNoteFace(NewsNote* note) : QAccessibleWidget(note, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const NewsNote*>(widget())->news();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

QWidget* newsNote(const QString& news, QWidget* window) {
    return new NewsNote(news, window);
}

QAccessibleInterface* newsFaces(const QString& className, QObject* object) {
    if (!object || className != QLatin1String("QWidget") || !NewsNote::liveNotes().contains(object))
        return nullptr;
    return new NewsNoteFace(static_cast<NewsNote*>(object));
}

} // namespace vitrel::kit
