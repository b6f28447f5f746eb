#pragma once

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

// The face of news told on its own time (`tellNews`): a notification, which a
// reader speaks as it shows, wherever its focus is.
namespace vitrel::kit {

// A notification of `news` in `window`, not yet shown: a point with nothing
// drawn that takes no click and no focus, named by the news from the moment
// it exists (a name given later would be told as a change of its own).
QWidget* newsNote(const QString& news, QWidget* window);

// The factory Qt asks for this face (`installFaces` gives it to Qt): a note
// made by `newsNote` reads as the notification it is.
QAccessibleInterface* newsFaces(const QString& className, QObject* object);

} // namespace vitrel::kit
