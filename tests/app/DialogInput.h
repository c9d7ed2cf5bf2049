#pragma once
// A user's input to a dialog as the window system delivers it: clicks pressed and released on the
// window under the mouse, an item picked from an opened drop-down list, keys to the window that holds
// the focus, an item of the menu bar, the window manager's close request.

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace dialoginput {

inline void ClickAt(QWidget* widget, QPoint at) {
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint p = widget->mapTo(widget->window(), at);
    QTest::mousePress(window, Qt::LeftButton, {}, p);
    QTest::mouseRelease(window, Qt::LeftButton, {}, p);
}
inline void Click(kv::TControl* control) {
    ASSERT_NE(control, nullptr);
    ClickAt(control->Widget(), {control->Width() / 2, control->Height() / 2});
}
inline void Click(kv::TControl& control) {
    Click(&control);
}

// The list's drop button, then the item, scrolled into view first.
inline void ChooseItem(kv::TControl* list, int item) {
    ASSERT_NE(list, nullptr);
    auto* combo = qobject_cast<QComboBox*>(list->Widget());
    ASSERT_NE(combo, nullptr);
    ClickAt(combo, {combo->width() - 8, combo->height() / 2});
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const QModelIndex index = view->model()->index(item, 0);
    view->scrollTo(index);
    ClickAt(view->viewport(), view->visualRect(index).center());
}

// Each character of `text`, then `last`, to the form's window, which hands them to its focused control.
inline void Type(kv::TCustomForm& form, const QString& text, Qt::Key last = Qt::Key_unknown) {
    QWidget* w = form.Widget();
    // A dialog just shown is not yet the active window on every platform; the user's keys reach it.
    if (QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w);
    QWindow* window = w->windowHandle();
    ASSERT_NE(window, nullptr);
    for (QChar c : text) {
        // A keyboard's key with its text; characters no key names (Chinese) come as text alone.
        if (c.unicode() < 128)
            QTest::keyClick(window, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    if (last != Qt::Key_unknown)
        QTest::keyClick(window, last);
}

// An item of the form's menu bar itself (one that opens no menu), clicked where the bar shows it.
inline void ClickMenuBarItem(kv::TCustomForm& form, const kv::TMenuItem& item) {
    auto* bar = form.Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions())
        if (!action->menu() && action->text().toStdString() == item.Caption()) {
            const QRect at = bar->actionGeometry(action);
            ASSERT_FALSE(at.isEmpty()) << item.Caption() << " is not on the shown bar";
            QWidget* top = bar->window();
            ASSERT_NE(top->windowHandle(), nullptr);
            const QPoint p = bar->mapTo(top, at.center());
            QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, p);
            return;
        }
    FAIL() << "no " << item.Caption() << " on the menu bar";
}

// The window manager's close request (the title bar's close button, Alt+F4), to the form's native
// window as the window system delivers it.
inline void CloseRequest(kv::TCustomForm& form) {
    QCloseEvent e;
    QWindow* window = form.Widget()->windowHandle();
    if (window)
        QCoreApplication::sendEvent(window, &e);
    else
        QCoreApplication::sendEvent(form.Widget(), &e);
}

} // namespace dialoginput
