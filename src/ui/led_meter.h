#pragma once
// LED meter: a row (or column) of LEDs lit in proportion to a value, in three
// colours: the first from the minimum, the second from `second`, the third
// from `third`. Values above the maximum light every LED.
#include <QColor>
#include <QWidget>
#include <vector>

namespace zestrano::ui {

enum class Led { Off, First, Second, Third };

// The state of each LED, first LED (the minimum end) first.
std::vector<Led> led_states(int min, int max, int second, int third, int leds, int value);

class LedMeter : public QWidget {
    Q_OBJECT
public:
    explicit LedMeter(QWidget* parent = nullptr);

    void set_scale(int min, int max, int second, int third, int leds);
    void set_value(int value);
    // Unlit LEDs, then the three colours of lit ones (a skin's choice).
    void set_colours(QColor off, QColor first, QColor second, QColor third);
    int value() const { return value_; }
    const std::vector<Led>& states() const { return states_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    int min_ = 0, max_ = 100, second_ = 75, third_ = 90, leds_ = 30, value_ = 0;
    QColor colours_[4] = {QColor(40, 52, 40), QColor(40, 230, 40), QColor(0, 230, 230), QColor(240, 30, 30)};
    std::vector<Led> states_;
};

}  // namespace zestrano::ui
