#pragma once
// Painting a part of a window must give the pixels that painting all of it gives there: each control
// repaints only what its paint event asks for. Both ways go through the widgets' own paint events.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

namespace kvtest {

// Rectangles across a control of the given bounds (window coordinates): the whole, corners, thin
// strips along its edges and through its middle, a small one inside and one reaching past it.
inline std::vector<QRect> RectsAcross(const QRect& c) {
    const int w = c.width(), h = c.height();
    const std::vector<QRect> local{
        {0, 0, w, h},           {1, 1, w / 2, h / 2}, {w / 3, h / 3, 7, 5},
        {w - 2, 0, 2, h},       {0, h - 1, w, 1},     {w / 2 - 3, 0, 9, h},
        {0, h / 2 - 1, w, 3},   {w / 2, h / 2, w, h}, {-5, -5, w / 2 + 5, h / 3 + 5},
        {w - 9, h - 13, 8, 11}, {2, h / 4, 3, h / 2}};
    std::vector<QRect> out;
    for (const QRect& r : local)
        out.push_back(r.translated(c.topLeft()));
    return out;
}

// Where painting `rect` alone differs from painting the whole window: nothing when it does not, else
// the rectangle and the first pixel that differs. The window must be shown and painted.
inline std::string RegionPaintDifference(QWidget* window, const QRect& rect) {
    const QImage whole = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r = rect & window->rect();
    if (r.isEmpty())
        return {};
    const auto describe = [&](const char* how, const QImage& part) -> std::string {
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const QRgb a = whole.pixel(r.left() + x, r.top() + y), b = part.pixel(x, y);
                if (a != b)
                    return std::string(how) + " (" + std::to_string(r.x()) + "," + std::to_string(r.y()) +
                           " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + ") at (" +
                           std::to_string(r.left() + x) + "," + std::to_string(r.top() + y) + "): whole " +
                           std::to_string(a & 0xFFFFFF) + ", part " + std::to_string(b & 0xFFFFFF);
            }
        return {};
    };
    // Rendered on its own: a fresh image, where whatever a control leaves out of the part shows.
    std::string d = describe("rendered", window->grab(r).toImage().convertToFormat(QImage::Format_RGB32));
    if (!d.empty())
        return d;
    // Repainted on the window, then read back from the window system.
    window->repaint(r);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QImage shown = screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() == whole.size())
        d = describe("repainted", shown.copy(r));
    return d;
}

} // namespace kvtest
