#pragma once

class QEvent;
class QObject;
class QWidget;

// A control busy with what a press on it started (a run that takes a
// while): it stays enabled, so the keyboard stays on it with its ring (a
// control disabled while it has the keyboard cannot keep it); a reader hears
// it busy; and a press on it (Space, Return, a click, a reader's press) does
// nothing, nor is it a step the person took elsewhere.
namespace vitrel::kit {

// `control` is busy, or no longer. Best called as the control is made too
// (not busy): a face a reader knows it by that tells no busy state is made
// anew at the first call, which a reader on the bus sees as another object.
void setBusy(QWidget* control, bool busy);
// Whether `control` is busy now.
bool isBusy(const QWidget* control);
// Whether `control` was ever marked with `setBusy`, busy or not.
bool mayBeBusy(const QWidget* control);
// Whether `event`, on its way to `receiver`, is a press on a busy control or
// on a part of one (a key that would press it, a mouse button): it does nothing.
bool pressOnBusy(const QObject* receiver, const QEvent* event);
// Whether `event` is a key that presses the control it goes to (Space,
// Return, Enter, Select, with no modifier), pressed or let go.
bool isPressKey(const QEvent* event);

} // namespace vitrel::kit
