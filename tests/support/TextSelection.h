#pragma once
// The ways a user selects text in an edit, through the window system's path: keys to the focused
// widget, clicks to the window under the mouse.

#include "tests/support/QuickClicks.h"

#include <QApplication>
#include <QChar>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace kvtest {

// Ctrl+A, select all: the window system gives the key with its control character as the text, where
// QTest's own key helpers give the plain letter.
inline void CtrlA(QWidget* focused) {
    QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
}

// Nothing; a click on the text, then Ctrl+A; Ctrl+A alone; Shift+Home; End, then Shift+Left twice (the
// last two characters); a double-click right of the text (the last word).
enum class Selection { None, ClickAndAll, All, ShiftHome, LastTwo, DoubleClickLastWord };

inline void SelectText(QLineEdit* edit, Selection how) {
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    switch (how) {
    case Selection::None:
        break;
    case Selection::ClickAndAll: {
        QWindow* window = edit->window()->windowHandle();
        const QPoint at = edit->mapTo(edit->window(), QPoint(8, edit->height() / 2));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        CtrlA(QApplication::focusWidget());
        break;
    }
    case Selection::All:
        CtrlA(QApplication::focusWidget());
        break;
    case Selection::ShiftHome:
        key(Qt::Key_Home, Qt::ShiftModifier);
        break;
    case Selection::LastTwo:
        key(Qt::Key_End);
        key(Qt::Key_Left, Qt::ShiftModifier);
        key(Qt::Key_Left, Qt::ShiftModifier);
        break;
    case Selection::DoubleClickLastWord:
        QuickClicks(edit, {edit->width() - 3, edit->height() / 2}, 2, 100);
        break;
    }
}

} // namespace kvtest
