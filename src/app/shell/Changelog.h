#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The release notes of every desktop version, compiled in; nothing is fetched.
namespace vitrel::Changelog {

struct Entry {
    QString version; // also the entry's identity
    QString date;    // shown as it stands
    QString title;
    QString requiresIos; // the lowest phone-app version the release needs
    QStringList changes; // one paragraph each

    const QString& id() const { return version; }
    bool operator==(const Entry&) const = default;
};

// Newest first.
const QList<Entry>& entries();

} // namespace vitrel::Changelog
