/*
 * Turns a place into a newly built page widget by switching on its kind and calling that page's
 * own make function. The place is handed on whole, so a page that needs more than the kind can
 * read it there. A chat gives nullptr, which callers have to expect.
 */
#include "app/pages/PageFactory.h"

#include "app/pages/bmi/BmiPage.h"
#include "app/pages/home/HomePage.h"
#include "app/pages/lab/LabPage.h"
#include "app/pages/nutrition/NutritionPage.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/routines/RoutinesPage.h"
#include "app/pages/sleep/SleepPage.h"
#include "app/pages/training/TrainingPage.h"
#include "app/pages/vo2/Vo2Page.h"

#include <QWidget>

namespace vitrel::PageFactory {

QWidget* make(const Place& place, AppModel& model) {
    // One line a page: its folder's widget, made from the model.
    switch (place.kind()) {
    case Place::Kind::home: return makeHomePage(place, model);
    case Place::Kind::chat: return nullptr; // the window's own conversation
    case Place::Kind::training: return makeTrainingPage(place, model);
    case Place::Kind::vo2: return makeVo2Page(place, model);
    case Place::Kind::bmi: return makeBmiPage(place, model);
    case Place::Kind::sleep: return makeSleepPage(place, model);
    case Place::Kind::nutrition: return makeNutritionPage(place, model);
    case Place::Kind::lab: return makeLabPage(place, model);
    case Place::Kind::routines: return makeRoutinesPage(place, model);
    case Place::Kind::report: return makeReportPage(place, model);
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind lacks its case.
    return nullptr;
}

} // namespace vitrel::PageFactory
