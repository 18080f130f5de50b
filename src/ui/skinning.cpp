/*
 * Puts a skin on screen: apply_skin marks the window so the style sheet built from the skin paints
 * its background, installs that sheet, then gives every LedMeter inside the window the skin's four
 * LED colours. banner_picture returns the skin's "banner" picture stretched to 468 x 60 when it
 * can be loaded, and otherwise draws a dark gradient with a swelling wave, a title, a subtitle and
 * a one-pixel frame.
 */
#include "ui/skinning.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>

#include "skins/style_sheet.h"
#include "ui/led_meter.h"
#include "ui/look.h"

namespace zestrano::ui {

namespace {
// A loaded banner is stretched to exactly this size, ignoring its own aspect ratio.
constexpr int kBannerWidth = 468;  // pixels
constexpr int kBannerHeight = 60;

// QColor parses the name; a name it cannot parse gives an invalid colour rather than an error.
QColor led_colour(const std::string& name) { return QColor(qstr(name)); }
}  // namespace

void apply_skin(QWidget& window, const Skin& skin) {
    // The style sheet gives the background picture to windows marked so;
    // a plain QWidget paints style sheet backgrounds only when asked to.
    window.setProperty("skinWindow", true);
    window.setAttribute(Qt::WA_StyledBackground, true);
    // The property is set before the sheet, so the sheet's first polish already matches the
    // window; setting it afterwards would need a re-polish.
    window.setStyleSheet(qstr(skin_style_sheet(skin)));

    const LedColours leds = skin_led_colours(skin);
    // findChildren searches recursively, so meters in nested widgets are coloured too; meters
    // created after this call keep their old colours.
    for (LedMeter* meter : window.findChildren<LedMeter*>())
        meter->set_colours(led_colour(leds.off), led_colour(leds.first), led_colour(leds.second),
                           led_colour(leds.third));
}

QPixmap banner_picture(const Skin& skin) {
    QPixmap picture;
    // A missing "banner" entry and a file that fails to load both fall through to the drawn
    // banner.
    if (const auto path = skin.picture("banner"); path && picture.load(qstr(*path)))
        return picture.scaled(kBannerWidth, kBannerHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    picture = QPixmap(kBannerWidth, kBannerHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, kBannerWidth, 0);
    shade.setColorAt(0, QColor(52, 72, 110));
    shade.setColorAt(1, QColor(18, 24, 40));
    p.fillRect(picture.rect(), shade);
    // A string's swell across the banner.
    QPainterPath wave;
    for (int x = 0; x < kBannerWidth; ++x) {
        const double y = 44 + 8 * std::sin(x / 14.0) * std::exp(-std::pow((x - 330) / 110.0, 2));
        // The first point starts the path; every later one extends it.
        x == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(150, 190, 240), 1.5));
    p.drawPath(wave);
    QFont font = p.font();
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(240, 244, 250));
    p.drawText(QRect(16, 4, kBannerWidth - 32, 32), Qt::AlignLeft | Qt::AlignVCenter, "Zestrano 3");
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(150, 4, kBannerWidth - 166, 32), Qt::AlignRight | Qt::AlignVCenter,
               "guitar multi-effects  -  help, presets and skins");
    p.setPen(QColor(90, 110, 150));
    // Shrinking by one pixel keeps the right and bottom edges inside the 468 x 60 pixmap.
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

}  // namespace zestrano::ui
