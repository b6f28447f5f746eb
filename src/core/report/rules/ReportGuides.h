#pragma once

#include <QString>

// The one short citation of each published general guide a report reads a
// person's number against, so that every guide fact names its guide in the
// same words. Wording only: the compared numbers come from the change-floor
// table or from a computation's own display text, never from these texts.
namespace vitrel::ReportGuides {

const QString& activity();
const QString& strength();
const QString& protein();
const QString& fiber();
const QString& mealGap();

} // namespace vitrel::ReportGuides
