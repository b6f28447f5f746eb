#pragma once

#include <QIcon>
#include <QPixmap>

#include <optional>

// The tray item's image. A tray icon on Linux has no title beside it, so the
// balance is drawn into the image itself: an octagon in the accent green with
// the number in white, readable on light and dark panels alike.
namespace vitrel::TrayIcon {

QPixmap draw(std::optional<qint64> balance, int size);
// The image at the sizes panels ask for.
QIcon icon(std::optional<qint64> balance);

} // namespace vitrel::TrayIcon
