#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace vitrel::kit {

// The header row of a card: the title in the headline style at the leading
// edge and, when given, a detail in the caption style and the secondary
// colour at the trailing edge, both on one baseline.
class CardTitle : public QWidget {
    Q_OBJECT
public:
    explicit CardTitle(QString title, std::optional<QString> detail = std::nullopt,
                       QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const std::optional<QString>& detail() const { return m_detail; }
    void setDetail(std::optional<QString> detail);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_title;
    std::optional<QString> m_detail;
};

} // namespace vitrel::kit
