#pragma once

#include "app/model/ReportPageModel.h"
#include "report/records/ReportDraft.h"
#include "report/records/ReportRun.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace vitrel {

class RowButton;

// How a report was made, folded to one line until clicked: the facts it used
// beside the run's period, source, gate reason, writer, checks, versions,
// input fingerprint and the problems the checks found.
class ReportReceipt : public QWidget {
    Q_OBJECT
public:
    ReportReceipt(const ReportRun& run, const QList<ReportBlock>& raw, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    RowButton* toggle() const { return m_toggle; }

private:
    QWidget* columns();

    std::vector<ReportFact> m_facts;
    std::vector<ReportPageModel::ReceiptRow> m_rows;
    bool m_open = false;
    RowButton* m_toggle;
    QLabel* m_hint;
    QLabel* m_chevron;
    QWidget* m_columns = nullptr; // made at the first unfolding
};

} // namespace vitrel
