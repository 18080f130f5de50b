/*
 * Turns a value and a scale into LED states with led_states, and paints them. LedMeter keeps the
 * scale and value, and every setter that changes them goes through refresh. refresh recomputes the
 * states and repaints only when they differ.
 */
#include "ui/led_meter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zestrano::ui {

// A non-positive LED count gives an empty list, and max <= min leaves every LED off. Example:
// scale 0..100, 30 LEDs, value 50 gives fraction 0.5 and lround(15.0) = 15 lit LEDs. LED 14's
// lower edge is 46.7, below a second threshold of 75, so it is First.
std::vector<Led> led_states(int min, int max, int second, int third, int leds, int value) {
    std::vector<Led> states(static_cast<std::size_t>(std::max(leds, 0)), Led::Off);
    if (leds <= 0 || max <= min) return states;
    const double span = static_cast<double>(max) - min;
    const double fraction = std::clamp((static_cast<double>(value) - min) / span, 0.0, 1.0);
    const int lit = static_cast<int>(std::lround(fraction * leds));
    for (int i = 0; i < lit; ++i) {
        // Each LED takes the colour of the value at its lower edge.
        const double from = min + span * i / leds;
        states[static_cast<std::size_t>(i)] = from >= third ? Led::Third : from >= second ? Led::Second : Led::First;
    }
    return states;
}

LedMeter::LedMeter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    refresh();
}

void LedMeter::set_scale(int min, int max, int second, int third, int leds) {
    min_ = min;
    max_ = max;
    second_ = second;
    third_ = third;
    leds_ = leds;
    refresh();
}

void LedMeter::set_value(int value) {
    value_ = value;
    refresh();
}

void LedMeter::set_colours(QColor off, QColor first, QColor second, QColor third) {
    colours_[0] = off;
    colours_[1] = first;
    colours_[2] = second;
    colours_[3] = third;
    update();
}

void LedMeter::refresh() {
    auto states = led_states(min_, max_, second_, third_, leds_, value_);
    // Equal states mean the picture would not change, so no repaint is asked for.
    if (states == states_) return;
    states_ = std::move(states);
    update();
}

void LedMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 16, 16));
    const int n = static_cast<int>(states_.size());
    if (n == 0) return;
    // The longer side decides the direction, and a square meter counts as horizontal.
    const bool horizontal = width() >= height();
    const double length = horizontal ? width() - 2 : height() - 2;
    const double pitch = length / n;
    for (int i = 0; i < n; ++i) {
        const QColor& colour = colours_[static_cast<int>(states_[static_cast<std::size_t>(i)])];
        const double a = 1 + pitch * i;
        // One pixel of each pitch is left as a gap between LEDs, but an LED is never thinner than
        // one pixel.
        const double size = std::max(1.0, pitch - 1);
        // Horizontal meters fill from the left, vertical ones from the bottom.
        const QRectF led =
            horizontal ? QRectF(a, 1, size, height() - 2) : QRectF(1, height() - 1 - a - size, width() - 2, size);
        p.fillRect(led, colour);
    }
}

}  // namespace zestrano::ui
