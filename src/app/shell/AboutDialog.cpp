/*
 * Builds a small fixed-size window from top to bottom: icon, name, version, summary and a close
 * button. The whole layout is made in the constructor, and nothing changes afterwards. The two
 * static functions supply the texts and can be called without a dialog.
 */
#include "app/shell/AboutDialog.h"

#include "app/shell/ToneLabel.h"
#include "app/shell/TrayIcon.h"
#include "common/AppVersion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel {

QString AboutDialog::versionLine() {
    return QStringLiteral("Version ") + AppVersion::current();
}

QString AboutDialog::summary() {
    return QStringLiteral("The computer companion of the Vitrel app: it keeps what your iPhone sends on this "
                          "computer, shows it as health pages and answers questions about it.");
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About Vitrel Advisor"));
    // Set on the dialog itself, so labels created without a parent below become its children, and
    // are deleted with it, once they are added.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(6);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(TrayIcon::draw(std::nullopt, 56));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    column->addSpacing(4);

    auto* name = new ToneLabel(QStringLiteral("Vitrel Advisor"), kit::TextStyle::Title2, QFont::DemiBold);
    name->setObjectName(QStringLiteral("aboutName"));
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    auto* version = new ToneLabel(versionLine(), kit::TextStyle::Callout, kit::Tone::Secondary);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignHCenter);
    // Lets the version be selected with the mouse and copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    column->addSpacing(8);
    auto* line = new ToneLabel(summary(), kit::TextStyle::Body);
    line->setObjectName(QStringLiteral("aboutSummary"));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    // A wrapped label has no single natural width; fixing it settles the line breaks, and with
    // them the height the dialog takes.
    line->setFixedWidth(320);
    column->addWidget(line, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    // A row of its own, not a button box: a box passes the focus on to its
    // button, and a reader would stop on the box too, with nothing to read.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("aboutClose"));
    // Return presses this button.
    close->setDefault(true);
    // Ends the dialog the same way Escape does, so both give the Rejected result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    column->addLayout(buttons);
    // Ties the window to the layout's size hint, so it cannot be resized and follows its content.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace vitrel
