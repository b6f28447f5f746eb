#pragma once

#include <QDialog>
#include <QUrl>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vitrel {

class ToneLabel;

// The sheet in which an anonymous note is written and sent. It moves between
// writing, sending and thanked; a failed send goes back to writing with the
// note kept and a failure line. Nothing is stored: each sheet starts empty.
class FeedbackSheet : public QDialog {
    Q_OBJECT
public:
    explicit FeedbackSheet(QUrl endpoint, QWidget* parent = nullptr);

    // Whether a note of this text may be sent while `submitting` is as given.
    static bool canSend(const QString& text, bool submitting);
    // The line under the editor: the length warning first, then the failure.
    static std::optional<QString> statusLine(const QString& text, bool failed);

    QString text() const;
    bool canSend() const { return canSend(text(), m_submitting); }
    bool isSubmitting() const { return m_submitting; }
    bool isSent() const { return m_sent; }
    bool hasFailed() const { return m_failed; }

public Q_SLOTS:
    // Starts sending the note; does nothing while it cannot be sent.
    void send();

Q_SIGNALS:
    // Once a send has come back, whichever way.
    void sendFinished();

private:
    void refresh();

    QUrl m_endpoint;
    bool m_submitting = false;
    bool m_sent = false;
    bool m_failed = false;

    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    ToneLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace vitrel
