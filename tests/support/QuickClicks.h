#pragma once
// Clicks in quick succession, through the window system's path: each press and release goes to the
// window under the mouse with its own time stamp, and Qt decides from those stamps and its double-click
// interval which press becomes a double-click event. The stamps are the events' own, not the wall
// clock's, so nothing waits.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace kvtest {

// Counts the double-click events that reach one widget.
class DoubleClickCounter : public QObject {
public:
    explicit DoubleClickCounter(QWidget* w) : FWidget(w) { w->installEventFilter(this); }
    ~DoubleClickCounter() override {
        if (FWidget)
            FWidget->removeEventFilter(this);
    }
    int Count() const { return FCount; }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick)
            ++FCount;
        return false;
    }

private:
    QPointer<QWidget> FWidget;
    int FCount = 0;
};

// `clicks` clicks of `button` at `at` (widget pixels), each press `gapMs` after the last one, as a
// user clicks. With `dragTo`, the last press holds the button and drags it there (in two moves) before
// its release. Returns how many of the presses reached `widget`, or its child under the mouse, as a
// double-click event (Qt makes one of any button's quick second press). The first press is far from any
// earlier one, and the next clicks of QTest's own helpers are far from the last.
inline int QuickClicks(QWidget* widget, QPoint at, int clicks, int gapMs = 250,
                       std::optional<QPoint> dragTo = std::nullopt, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const auto send = [&](QPoint where, Qt::MouseButtons held, Qt::MouseButton changed, QEvent::Type type,
                          int stamp) {
        const QPointF local = widget->mapTo(top, where);
        qt_handleMouseEvent(window, local, top->mapToGlobal(local), held, changed, type, Qt::NoModifier,
                            stamp);
        QApplication::processEvents();
    };
    // The widget's child under the mouse (a list's viewport) is where the events go.
    QWidget* under = widget->childAt(at);
    DoubleClickCounter doubles(under ? under : widget);
    int stamp = QTest::lastMouseTimestamp + 10000;
    for (int i = 0; i < clicks; ++i, stamp += gapMs) {
        send(at, button, button, QEvent::MouseButtonPress, stamp);
        QPoint end = at;
        if (dragTo && i == clicks - 1) {
            end = *dragTo;
            send((at + end) / 2, button, Qt::NoButton, QEvent::MouseMove, stamp + 1);
            send(end, button, Qt::NoButton, QEvent::MouseMove, stamp + 2);
        }
        send(end, Qt::NoButton, button, QEvent::MouseButtonRelease, stamp + 3);
    }
    QTest::lastMouseTimestamp = stamp + 10000;
    return doubles.Count();
}

} // namespace kvtest
