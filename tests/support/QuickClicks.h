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

// `clicks` left clicks at `at` (widget pixels), each press `gapMs` after the last one, as a user
// clicks. Returns how many of them reached `widget` as a double-click event. The first press is far
// from any earlier one, and the next clicks of QTest's own helpers are far from the last.
inline int QuickClicks(QWidget* widget, QPoint at, int clicks, int gapMs = 250) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPointF local = widget->mapTo(top, at);
    const QPointF global = top->mapToGlobal(local);
    DoubleClickCounter doubles(widget);
    int stamp = QTest::lastMouseTimestamp + 10000;
    for (int i = 0; i < clicks; ++i, stamp += gapMs) {
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, stamp);
        QApplication::processEvents();
        qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, stamp + 1);
        QApplication::processEvents();
    }
    QTest::lastMouseTimestamp = stamp + 10000;
    return doubles.Count();
}

} // namespace kvtest
