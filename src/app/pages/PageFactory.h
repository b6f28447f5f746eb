#pragma once

#include "app/model/Place.h"

class QWidget;

namespace vitrel {

class AppModel;

// Makes the page of each place for the main window's detail column. Each page
// lives in pages/<page>/ as a widget made from the app model (and, for a
// report, the run's id); what a page has selected inside itself lives in its
// feature model, so a place names only the page. The window keeps one page per
// place and makes it once.
namespace PageFactory {

// The page of a place; nullptr where none is made here (a chat, which the
// window shows itself, or a page still to come: the window's placeholder).
QWidget* make(const Place& place, AppModel& model);

} // namespace PageFactory

} // namespace vitrel
