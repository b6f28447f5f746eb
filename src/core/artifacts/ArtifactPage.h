#pragma once

#include "artifacts/Artifact.h"
#include "artifacts/SeriesFigure.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace vitrel::ArtifactPage {

// The address the page's footer links to; the page window opens only links to
// this site, in the browser.
extern const QString siteAddress;

// The name of the script message handler the page posts checkbox changes to.
extern const QString messageHandler;

// One self-contained HTML document for a page: stylesheet, script and charts
// inline, nothing loaded from elsewhere. Every text of the spec is escaped;
// checkboxes are numbered "c0", "c1", ... in document order and start in the
// saved states.
QString html(const ArtifactSpec& spec, const ArtifactChecks& checks);

// A checkbox change as the page posts it ({"id": "c3", "checked": true}), or
// absent for anything else: an id not of the page's own form, a state that is
// not a Boolean. The page runs in a web view, so its messages are not trusted.
std::optional<std::pair<QString, bool>> checkChange(const QJsonValue& message);

} // namespace vitrel::ArtifactPage
