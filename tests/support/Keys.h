#pragma once
// Keys with Ctrl as the window system delivers them to the focused widget.

#include <QChar>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kvtest {

// Ctrl+A, select all: the window system gives the key with its control character as the text, where
// QTest's own key helpers give the plain letter.
inline void CtrlA(QWidget* focused) {
    QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
}

} // namespace kvtest
