#pragma once

// What a screen reader hears each of the kit's controls is (its face), where
// Qt's own face would tell it otherwise: the faces of buttons and cards
// (ButtonFaces), of value controls (ValueFaces), of trees (TreeFaces) and of
// news (NewsFaces), each a factory Qt asks as it asks for its own widgets'.
namespace vitrel::kit {

// Once for the application, as it starts: its application object made,
// before the first control (Qt keeps the first face it makes for a control,
// whichever factory made it). Puts every factory of the reader's faces in
// Qt's hands, where they are asked before Qt's own; later calls do nothing.
void installFaces();

} // namespace vitrel::kit
