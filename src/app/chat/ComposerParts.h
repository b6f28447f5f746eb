#pragma once

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vitrel {

// The question field: plain text that grows from one to eight lines. Return
// submits, Shift+Return starts a new line.
class QuestionField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 8;
    explicit QuestionField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int heightForLines(int lines) const;
    void fitHeight();
};

// The round send button: an up arrow on the accent while sending is possible,
// on a faint grey while it is not.
class SendButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SendButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A suggested question: the text on a rounded card, the whole area clickable.
class SuggestionChip : public QPushButton {
    Q_OBJECT
public:
    explicit SuggestionChip(const QString& question, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vitrel
