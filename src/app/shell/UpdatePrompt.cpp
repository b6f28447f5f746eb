/*
 * Builds the update dialog and turns its two buttons into the dialog's result. "Not now" rejects;
 * "Download" hands the download page to the opener given at construction and then accepts, so the
 * result tells which button was used, not whether a page opened.
 */
#include "app/shell/UpdatePrompt.h"

#include "app/kit/widgets/ProminentButton.h"
#include "app/shell/ToneLabel.h"
#include "app/shell/UpdateCheck.h"
#include "common/AppVersion.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel {

QString UpdatePrompt::message(const QString& remote) {
    return QStringLiteral("This computer has ") + AppVersion::current() + QStringLiteral(". ") +
           AppVersion::phoneRequirement() + QStringLiteral(" Version ") + remote +
           QStringLiteral(" is ready to download.");
}

UpdatePrompt::UpdatePrompt(QString remote, QWidget* parent, UrlOpener open)
    : QDialog(parent), m_remote(std::move(remote)), m_open(std::move(open)) {
    setObjectName(QStringLiteral("updatePrompt"));
    setWindowTitle(QStringLiteral("Update"));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    // The dialog keeps to the layout's size hint and cannot be resized by hand.
    v->setSizeConstraint(QLayout::SetFixedSize);
    v->addWidget(
        new ToneLabel(QStringLiteral("A new version is available"), kit::TextStyle::Title3, QFont::DemiBold));
    // Reads `m_remote`, since `remote` has been moved from by now.
    auto* text = new ToneLabel(message(m_remote), kit::TextStyle::Body, kit::Tone::Secondary);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    // 352 of text plus the 24 margins on both sides makes a dialog 400 wide.
    text->setFixedWidth(400 - 48);
    v->addWidget(text);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* later = new QPushButton(QStringLiteral("Not now"));
    later->setObjectName(QStringLiteral("notNow"));
    // Push buttons in a dialog are auto-default, so focus here would otherwise take Enter away
    // from "Download".
    later->setAutoDefault(false);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    auto* download = new QPushButton(QStringLiteral("Download"));
    download->setObjectName(QStringLiteral("download"));
    download->setDefault(true);
    kit::makeProminent(download);
    connect(download, &QPushButton::clicked, this, [this] {
        // An empty opener is allowed: no page opens, but the dialog still accepts.
        if (m_open) m_open(UpdateCheck::pageURL());
        accept();
    });
    row->addWidget(later);
    row->addWidget(download);
    v->addLayout(row);
}

} // namespace vitrel
