#pragma once

namespace vitrel {

class AppModel;

// Whether the boards on hand are built from the data as it is now: the stores
// read and no rebuild waiting for a worker. Asks for them when they are not.
// What is stored from the boards (a frozen Lab result, a report run) waits for
// this, never taking the empty boards of the start or those of older data.
bool boardsOfTheData(AppModel& model);

} // namespace vitrel
