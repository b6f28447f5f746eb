#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;

namespace vitrel {

// The consent sheet before a first send to a cloud provider: the exact text
// that would leave the computer, with Cancel and Send. The sheet decides
// nothing: Send calls `onSend`; every other way it closes (Cancel, Escape,
// the window's close button, the window going away) calls `onCancel`, once.
class PayloadSheet : public QDialog {
    Q_OBJECT
public:
    PayloadSheet(const QString& provider, const QString& payload, bool report, std::function<void()> onCancel,
                 std::function<void()> onSend, QWidget* parent = nullptr);
    ~PayloadSheet() override;

    // "Send this to Anthropic?": the provider's key capitalised word by word.
    static QString title(const QString& provider);
    static QString explanation(bool report);
    static QString capitalized(const QString& text);

    // Closes the sheet without calling either action: the send it stood for
    // was settled elsewhere.
    void dismissSettled();

    QString payload() const;

    void done(int result) override;

private:
    void settle(bool send);

    std::function<void()> m_onCancel;
    std::function<void()> m_onSend;
    QPlainTextEdit* m_text;
    bool m_settled = false;
};

} // namespace vitrel
