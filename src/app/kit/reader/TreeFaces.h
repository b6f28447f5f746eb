#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The faces of the trees (the sidebar's chats, a list of sections): a row a
// reader was told of keeps its place on the bus for as long as it shows.
namespace vitrel::kit {

// The factory Qt asks for these faces (`installFaces` gives it to Qt): a
// tree's face wraps Qt's own, and hands out one face per row, the same for as long
// as its row is there, however often the rows around it are made anew; a
// row takes the keyboard when a reader or voice control asks, as the arrows
// bring it there.
QAccessibleInterface* treeFaces(const QString& className, QObject* object);

} // namespace vitrel::kit
