#pragma once

#include "app/shell/Browser.h"

#include <QDialog>

namespace vitrel {

// The sheet that offers a newer version: what this build is, what the phone
// app needs, what is offered. "Download" opens the download page in the
// browser; the app installs nothing itself. "Not now" (Escape) only closes.
class UpdatePrompt : public QDialog {
    Q_OBJECT
public:
    explicit UpdatePrompt(QString remote, QWidget* parent = nullptr, UrlOpener open = systemBrowser());

    const QString& remote() const { return m_remote; }

    // "This Mac has 0.2.7. Needs Vitrel 2.11.21 or later on iPhone. Version
    // <remote> is ready to download."
    static QString message(const QString& remote);

private:
    QString m_remote;
    UrlOpener m_open;
};

} // namespace vitrel
