/*
 * Paints small named icons and builds the help menu as one widget that holds a grid of tool
 * buttons. The constructor walks help_menu_links() in order and numbers the entries from 1. Each
 * entry goes into the current column, and a link that asks for a new column starts one with a
 * sunken vertical bar before it. Each button gets its icon from menu_icon by the link's picture
 * name. A click closes the menu and then passes the entry's number to the callback.
 */
#include "ui/help_menu.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>

#include "common/web_links.h"
#include "ui/look.h"

namespace zestrano::ui {

namespace {

// Side of the square pixmap, also used as the text rectangle of the "help" icon so its glyph is
// centred on the whole icon.
constexpr int kIcon = 16;  // pixels

// Ten corners that alternate between radius 7.5 and 3.0 around (8, 8.5), in steps of pi/5 starting
// straight up, make a five-pointed star outlined in a darker shade of its fill.
void draw_star(QPainter& p, QColor fill) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Even corners are the outer points: i = 0 sits at the top, i = 1 is the inner notch pi/5
        // further round.
        const double r = i % 2 ? 3.0 : 7.5;
        const double a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawPolygon(star);
}

}  // namespace

// The pixmap starts transparent, so only the painted shapes show in the menu. Names are compared
// exactly, and anything unmatched falls through to the centred dot at the end.
QIcon menu_icon(const std::string& name) {
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 48);
    if (name == "wave") {
        p.setBrush(QColor(40, 70, 120));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
        QPainterPath wave;
        // The path starts with moveTo at x = 1 and joins the rest with lineTo. Both sines stay
        // within 1, so y stays between 4 and 12, inside the rounded box.
        for (int x = 1; x <= 15; ++x) {
            const double y = 8 - 4 * std::sin(x * 0.9) * std::sin(x * 0.2);
            x == 1 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.setPen(QPen(QColor(120, 230, 140), 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    } else if (name == "tabs") {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 240));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        for (int i = 0; i < 6; ++i) p.drawLine(QPointF(3, 3.5 + i * 2), QPointF(13, 3.5 + i * 2));
        p.setPen(QPen(QColor(200, 40, 40), 1.6));
        p.drawPoint(QPointF(6, 5.5));
        p.drawPoint(QPointF(9, 9.5));
        p.drawPoint(QPointF(11, 7.5));
    } else if (name == "star") {
        draw_star(p, QColor(250, 200, 40));
    } else if (name == "guitar") {
        p.setPen(QPen(QColor(90, 50, 20), 1.6));
        p.drawLine(QPointF(8, 9), QPointF(14, 2));  // neck
        p.setPen(QPen(QColor(110, 50, 10), 1));
        p.setBrush(QColor(200, 110, 40));
        p.drawEllipse(QPointF(5, 11.5), 4, 3.5);
        p.drawEllipse(QPointF(8, 8.5), 2.8, 2.5);
        p.setBrush(ink);
        p.drawEllipse(QPointF(6, 10.5), 1.1, 1.1);
    } else if (name == "help") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 210));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, kIcon, kIcon), Qt::AlignCenter, "?");
    } else if (name == "home") {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(200, 60, 50));
        p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(8, 1.5), QPointF(15, 8)}));
        p.setBrush(QColor(240, 230, 200));
        p.drawRect(QRectF(3.5, 8, 9, 6.5));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
    } else if (name == "mic") {
        const QColor metal(215, 220, 228);
        p.setPen(QPen(metal.darker(170), 1));
        p.setBrush(metal);
        p.drawRoundedRect(QRectF(5.5, 0.5, 5, 9), 2.5, 2.5);
        p.setPen(QPen(metal.darker(150), 0.8));
        for (double y = 3; y <= 7; y += 2) p.drawLine(QPointF(6.5, y), QPointF(9.5, y));
        p.setPen(QPen(metal, 1.2));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree, so this is the lower half of the ellipse, a
        // cradle under the capsule.
        p.drawArc(QRectF(3.5, 4, 9, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 12), QPointF(8, 14.5));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
    } else if (name == "amp") {
        const QColor cloth(225, 195, 140);
        p.setPen(QPen(cloth, 1));
        p.setBrush(QColor(55, 40, 30));
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 240, 240));
        for (double x : {3.0, 6.0, 9.0}) p.drawEllipse(QPointF(x, 5), 1, 1);
        p.setPen(QPen(cloth, 0.9));
        for (int y = 8; y <= 12; y += 2) p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
    } else if (name == "preset") {
        p.setPen(QPen(QColor(120, 120, 130), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawPolygon(QPolygonF(
            {QPointF(2.5, 0.5), QPointF(10, 0.5), QPointF(13.5, 4), QPointF(13.5, 15.5), QPointF(2.5, 15.5)}));
        // With antialiasing off, the integer-coordinate lines fall on whole pixels instead of
        // blurring across two.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(40, 110, 210), 1));
        for (int y : {6, 9, 12}) p.drawLine(5, y, 11, y);
    } else if (name == "pedal") {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(230, 120, 30));
        p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 2, 2);
        p.setBrush(QColor(220, 220, 225));
        p.drawEllipse(QPointF(8, 11.5), 2.2, 2.2);
        p.setBrush(ink);
        p.drawEllipse(QPointF(5.5, 4), 1.4, 1.4);
        p.drawEllipse(QPointF(10.5, 4), 1.4, 1.4);
    } else if (name == "group") {
        p.setPen(Qt::NoPen);
        const QColor people[] = {QColor(60, 140, 220), QColor(230, 140, 40), QColor(70, 180, 90)};
        const double xs[] = {4, 12, 8};
        const double ys[] = {4, 4, 6.5};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(people[i]);
            p.drawEllipse(QPointF(xs[i], ys[i]), 2.3, 2.3);
            // A chord from 0 to 180 degrees is the top half of its ellipse, drawn just below each
            // head as shoulders.
            p.drawChord(QRectF(xs[i] - 4, ys[i] + 3, 8, 9), 0, 180 * 16);
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 3, 3);
    }
    return QIcon(pm);
}

HelpMenu::HelpMenu(std::function<void(int entry)> chosen, QWidget* parent) : QMenu(parent) {
    setObjectName("spSkinPopupMenu1");
    // QMenu has no column breaks of its own: the entries sit in one widget,
    // in columns with a bar between them.
    auto* columns = new QWidget(this);
    auto* grid = new QGridLayout(columns);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    int column = 0;
    int row = 0;
    int entry = 0;
    int rows = 0;
    // Entries are numbered in table order, so the number a button reports is its position in
    // help_menu_links().
    for (const MenuLink& link : help_menu_links()) {
        ++entry;
        // A new-column flag on the first entry adds no bar. Bars take the odd grid columns and
        // span every row (-1), while entries take the even ones: first column 0, bar 1, second
        // column 2.
        if (link.new_column && entry > 1) {
            auto* bar = new QFrame(columns);
            bar->setFrameShape(QFrame::VLine);
            bar->setFrameShadow(QFrame::Sunken);
            grid->addWidget(bar, 0, column + 1, -1, 1);
            column += 2;
            row = 0;
        }
        auto* item = new QToolButton(columns);
        item->setObjectName(qstr("spSkinPopupMenu1_" + std::to_string(entry)));
        item->setText(qstr(link.caption));
        item->setIcon(menu_icon(link.icon));
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setAutoRaise(true);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The entry number is captured by value, so each button reports its own. The menu closes
        // before the callback runs.
        connect(item, &QToolButton::clicked, this, [this, chosen, entry] {
            close();
            if (chosen) chosen(entry);
        });
        grid->addWidget(item, row++, column);
        // rows ends as the length of the tallest column. With columns of 7 and 5 entries it is 7.
        rows = std::max(rows, row);
    }
    grid->setRowStretch(rows, 1);  // a shorter column keeps its entries at the top
    // The whole grid becomes the menu's single action.
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(columns);
    addAction(action);
}

}  // namespace zestrano::ui
