#include "app/kit/reader/ReaderNews.h"

#include "app/kit/reader/NewsFaces.h"
#include "app/kit/reader/ReaderEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vitrel::kit {

namespace {

// Long enough for any reader to have spoken it and for a person to have
// asked for it again (a reader's "where am I"); not so long that it stays
// among the window's parts for good.
constexpr int kNewsStaysMs = 20'000;

// How long a reader takes to say news, at the pace readers speak by default
// (about fifteen characters a second), from the moment it shows.
constexpr int kSpeechStartsMs = 300;
constexpr int kMsPerCharacter = 70;

int speakingMs(const QString& news) {
    return int(std::min<qint64>(kNewsStaysMs, kSpeechStartsMs + qint64(kMsPerCharacter) * news.size()));
}

QList<QPointer<QWidget>> shownNotes;

void dropNotes() {
    for (const QPointer<QWidget>& note : std::exchange(shownNotes, {}))
        delete note.data();
}

// The person's next key or click, anywhere in the application, ends what
// was told before it; so do the keys going to another window.
class NewsEnds : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!shownNotes.isEmpty() &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
            dropNotes();
        return false;
    }
};

void watchOnce() {
    static bool once = false;
    if (once || !qApp) return;
    once = true;
    qApp->installEventFilter(new NewsEnds(qApp));
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [] { dropNotes(); });
}

// The window that has the keys: the sheet over the active window, even
// before the window system hands it them, else the active window.
QWidget* windowWithTheKeys() {
    QWidget* active = QApplication::activeWindow();
    if (QWidget* sheet = QApplication::activeModalWidget()) {
        const QWidget* over = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
        if (sheet == active || sheet->windowModality() == Qt::ApplicationModal || (active && over == active))
            return sheet;
    }
    return active;
}

} // namespace

void tellNews(const QString& news) {
    if (news.trimmed().isEmpty()) return;
    watchOnce();
    QWidget* window = windowWithTheKeys();
    if (!window || !window->isVisible()) return;
    QWidget* note = newsNote(news, window);
    shownNotes.removeIf([](const QPointer<QWidget>& n) { return !n; });
    shownNotes << note;
    note->show();
    tellingNews(window, speakingMs(news));
    QTimer::singleShot(kNewsStaysMs, note, [note] {
        shownNotes.removeAll(note);
        note->deleteLater();
    });
}

QList<QWidget*> newsShown(const QWidget* window) {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& note : shownNotes)
        if (note && note->window() == window && note->isVisible()) out << note.data();
    return out;
}

} // namespace vitrel::kit
