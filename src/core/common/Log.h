#pragma once

#include <QLoggingCategory>
#include <QString>

namespace vitrel {

// The app's logging categories, all in one list so that one rule can name any
// of them. Failures the person meets (a save, a file set aside, the keyring, a
// model call, an archive import, a report run) are warnings, on by default,
// with the system's reason; the rest is debug, off until a rule turns it on:
// QT_LOGGING_RULES="vitrel.link.debug=true".
// A message names files, accounts, states and reasons; never a key, a pairing
// code, a token, a prompt or a reply, nor a health value.
Q_DECLARE_LOGGING_CATEGORY(logStores)   // vitrel.stores: store files and the keyring
Q_DECLARE_LOGGING_CATEGORY(logLink)     // vitrel.link: the phone's connection
Q_DECLARE_LOGGING_CATEGORY(logAdvisor)  // vitrel.advisor: model calls
Q_DECLARE_LOGGING_CATEGORY(logPlatform) // vitrel.platform: Avahi and the system's services
Q_DECLARE_LOGGING_CATEGORY(logAppModel) // vitrel.app.model: archive imports, report runs
Q_DECLARE_LOGGING_CATEGORY(logApp)      // vitrel.app: the windows and the app's start

// The first sentence of a text the person is shown. What may follow it stays
// out of the log: a model's error quotes the server's reply there, and a server
// may echo the prompt in it.
QString firstSentence(const QString& text);

} // namespace vitrel
