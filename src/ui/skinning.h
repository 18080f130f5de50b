#pragma once
// A skin on screen: the style sheet built from skin.ini, the background
// picture of a whole window and the LED meters' colours, plus the banner.
#include <QPixmap>

#include "skins/skin.h"

class QWidget;

namespace zestrano::ui {

// Styles `window` and every widget in it with `skin`; an unusable skin gives
// the plain look back.
void apply_skin(QWidget& window, const Skin& skin);

// The banner's picture, 468 x 60 pixels: the skin's "banner" when it has one,
// else one drawn here.
QPixmap banner_picture(const Skin& skin);

}  // namespace zestrano::ui
