#pragma once

#include "common/Clock.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace vitrel {

namespace kit {
class ClampedLabel;
} // namespace kit
class SessionListener;

// The block at the foot of the sidebar: the phone's pairing code with "New
// code", the link's status and last sync, the version with the lowest phone
// version it works with, and the What's New and feedback links.
class PairingFooter : public QWidget {
    Q_OBJECT
public:
    static inline const QString kVersion = QStringLiteral("0.2.7");
    static inline const QString kPhoneVersion = QStringLiteral("2.11.21");

    PairingFooter(SessionListener& listener, Clock clock, QWidget* parent = nullptr);

    void setOnWhatsNew(std::function<void()> action) { m_onWhatsNew = std::move(action); }
    void setOnFeedback(std::function<void()> action) { m_onFeedback = std::move(action); }

    // "123456" -> "123 456"; a code of any other length as it is.
    static QString groupedCode(const QString& code);
    // The error alone when there is one; else the status and "Last sync " +
    // the short time of `updatedAt`, joined with " · ".
    static QString status(const QString& statusLine, const QString& lastError, const QString& updatedAt,
                          const QDateTime& now);
    // "Needs Vitrel 2.11.21 or later on iPhone."
    static QString phoneRequirement();
    // The footer's grey text: the secondary tone, made readable (4.5:1) on the
    // window under a link's hover fill.
    static QColor greyText(const QPalette& palette);

    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();
    QColor statusColor() const;

    SessionListener& m_listener;
    Clock m_clock;
    QLabel* m_code;
    QToolButton* m_newCode;
    kit::ClampedLabel* m_status;
    QAbstractButton* m_version;
    QLabel* m_versionLine;
    QLabel* m_requirement;
    QToolButton* m_feedback;
    std::function<void()> m_onWhatsNew;
    std::function<void()> m_onFeedback;
};

// A flat button whose label is a layout of its own (the two-line version link).
class LayoutButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vitrel
