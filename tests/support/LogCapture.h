#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace vitrel::test {

// Records what is logged while it lives, and still prints it, so that a test
// can read what a failure tells the person who looks at the log. One at a time.
class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() {
        QMutexLocker lock(&mutex());
        Q_ASSERT(!current());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The warnings of one category ("vitrel.stores"), in order.
    std::vector<QString> warnings(const QString& category) const {
        QMutexLocker lock(&mutex());
        std::vector<QString> out;
        for (const Message& m : m_messages)
            if (m.type == QtWarningMsg && m.category == category) out.push_back(m.text);
        return out;
    }

    // Every message of any kind and category whose text holds `part`, in order.
    std::vector<QString> containing(const QString& part) const {
        QMutexLocker lock(&mutex());
        std::vector<QString> out;
        for (const Message& m : m_messages)
            if (m.text.contains(part)) out.push_back(m.text);
        return out;
    }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (LogCapture* c = current()) {
                c->m_messages.push_back({type, QString::fromUtf8(context.category), text});
                previous = c->m_previous;
            }
        }
        if (previous) previous(type, context, text);
    }

    QtMessageHandler m_previous = nullptr;
    std::vector<Message> m_messages;
};

} // namespace vitrel::test
