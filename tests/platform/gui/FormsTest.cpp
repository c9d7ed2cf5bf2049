// The application loop, forms, input events, alignment and the platform services.

#include "platform/gui/Forms.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdPanels.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <utility>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// A left-button press (held) or release at `at`, sent straight to the widget.
void SendLeft(QWidget* w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, at, at, Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(w, &e);
}

// A menu item of the form's, with its caption, added under `parent`.
TMenuItem* AddItem(TForm& f, TMenuItem* parent, const std::string& caption) {
    auto* i = new TMenuItem(&f);
    i->SetCaption(caption);
    parent->Add(i);
    return i;
}

// The heap in use, as the C library's allocator counts it.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A click on a top-level item of the menu bar renames and re-enables items (as a language switch or a
// connection does), which rebuilds the bar several times from inside the item's own handler. Every
// rebuild replaces what the last one made: the bar keeps one set of items and drop-down menus, and
// the heap stays where it was over 100 clicks.
TEST(FormsTest, MenuBarRebuildsFromItsOwnItemsLeaveNothingBehind) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 400, 200);
    auto* menu = new TMainMenu(&f);
    auto item = [&](TMenuItem* parent, const std::string& caption) { return AddItem(f, parent, caption); };
    TMenuItem* file = item(menu->Items(), "File");
    for (const char* c : {"Open", "Save", "-", "Exit"})
        item(file, c);
    TMenuItem* link = item(menu->Items(), "Link");
    TMenuItem* copy = item(menu->Items(), "Copy");
    TMenuItem* language = item(menu->Items(), "Language");
    std::vector<TMenuItem*> languages;
    for (const char* c : {"English", "Chinese"}) {
        languages.push_back(item(language, c));
        languages.back()->SetRadioItem(true);
    }
    item(menu->Items(), "About");
    int clicks = 0;
    link->OnClick = [&](TObject*) {
        ++clicks;
        const std::string mark = clicks % 2 ? " *" : "";
        link->SetCaption("Link" + mark);
        copy->SetEnabled(clicks % 2 == 0);
        file->SetCaption("File" + mark);
        languages[static_cast<std::size_t>(clicks % 2)]->SetChecked(true);
    };
    f.SetMenu(menu);
    f.Show();
    auto* bar = f.Widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);

    auto clickLink = [&] {
        QAction* a = nullptr;
        for (QAction* b : bar->actions())
            if (b->text().startsWith("Link"))
                a = b;
        ASSERT_NE(a, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
        // As the message loop goes on after the click.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto made = [&] { return bar->findChildren<QObject*>().size(); };
    clickLink();
    const auto objects = made();
    const std::size_t heap = HeapInUse();
    for (int i = 0; i < 100; ++i)
        clickLink();
    EXPECT_EQ(clicks, 101);
    EXPECT_EQ(bar->actions().size(), 5);
    EXPECT_EQ(made(), objects);
    // Each rebuild left behind would keep some kilobytes: 400 rebuilds, far more than this.
    EXPECT_LT(HeapInUse(), heap + 64 * 1024);
    EXPECT_EQ(bar->actions()[1]->text(), "Link *"); // the last click's names and states
    EXPECT_FALSE(bar->actions()[2]->isEnabled());
}

// A menu item's handler runs a modal window, and inside the window's loop the menu changes under it (a
// link dropping renames an item, a language switch removes the bar, a popup is shown anew): the menu
// and the action the user chose stay until the handler has returned, then go; the next menu works.
TEST(FormsTest, AMenuChangedUnderItsHandlersLoopOutlivesTheHandler) {
    enum class Change { Rename, RemoveBar, PopupAgain };
    for (Change change : {Change::Rename, Change::RemoveBar, Change::PopupAgain}) {
        SCOPED_TRACE(static_cast<int>(change));
        TForm f(nullptr);
        f.SetBounds(0, 0, 400, 200);
        auto* menu = new TMainMenu(&f);
        auto* popup = new TPopupMenu(&f);
        auto item = [&](TMenuItem* parent, const std::string& caption) {
            return AddItem(f, parent, caption);
        };
        TMenuItem* file = item(menu->Items(), "File");
        TMenuItem* open = item(file, "Open");
        TMenuItem* connect = item(menu->Items(), "Connect");
        TMenuItem* copy = item(popup->Items(), "Copy");
        f.SetMenu(menu);
        f.Show();

        QPointer<QObject> chosenMenu, chosenAction;
        bool aliveInLoop = false;
        int runs = 0;
        auto handler = [&](TObject*) {
            ++runs;
            TForm dialog(nullptr);
            QTimer::singleShot(0, [&] {
                if (change == Change::Rename)
                    connect->SetCaption("Disconnect");
                else if (change == Change::RemoveBar)
                    f.SetMenu(nullptr);
                else
                    popup->Popup(20, 20);
                // A turn of the window's loop later.
                QTimer::singleShot(0, [&] {
                    aliveInLoop = chosenMenu && chosenAction;
                    dialog.SetModalResult(mrOk);
                });
            });
            dialog.ShowModal();
        };
        open->OnClick = handler;
        copy->OnClick = handler;

        auto chooseFirst = [&](QMenu* m) {
            ASSERT_NE(m, nullptr);
            ASSERT_TRUE(m->isVisible());
            chosenMenu = m;
            chosenAction = m->actions().front();
            QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions().front()).center());
        };
        if (change == Change::PopupAgain) {
            popup->Popup(10, 10);
            chooseFirst(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        } else {
            auto* bar = f.Widget()->findChild<QMenuBar*>();
            ASSERT_NE(bar, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().front()).center());
            chooseFirst(bar->actions().front()->menu());
        }
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(aliveInLoop);
        EXPECT_EQ(RunningMenuHandlers(), 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(chosenMenu);
        EXPECT_FALSE(chosenAction);
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
        if (change != Change::Rename)
            continue;
        // The rebuilt bar opens and runs its items.
        auto* bar = f.Widget()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->actions().size(), 2);
        EXPECT_EQ(bar->actions()[1]->text(), "Disconnect");
        open->OnClick = [&](TObject*) { ++runs; };
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().front()).center());
        chooseFirst(bar->actions().front()->menu());
        EXPECT_EQ(runs, 2);
    }
}

TEST(FormsTest, MainFormCloseEndsTheMessageLoop) {
    Application->SetTitle("Loop test");
    auto* main = Application->CreateForm<TForm>();
    ASSERT_EQ(Application->MainForm(), main);
    auto* second = Application->CreateForm<TForm>();
    EXPECT_EQ(Application->MainForm(), main);
    std::vector<std::string> events;
    main->OnShow = [&](TObject*) { events.push_back("show"); };
    main->OnCloseQuery = [&](TObject*, bool& canClose) {
        events.push_back("query");
        canClose = events.size() > 2; // refuse the first request
    };
    main->OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
    QTimer::singleShot(0, [&] { main->Close(); });
    QTimer::singleShot(5, [&] { main->Close(); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "query", "query", "close"}));
    delete second;
    delete main;
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->Initialize(); // the loop may run again for the other tests
    EXPECT_FALSE(Application->Terminated());
}

TEST(FormsTest, EndingTheProgramEndsAModalLoopWhoseCloseQueryRefuses) {
    TForm f(nullptr);
    int queries = 0;
    f.OnCloseQuery = [&](TObject*, bool& canClose) {
        // End the program only once the refused close has been seen, so a slow machine keeps the order.
        if (++queries == 1)
            QTimer::singleShot(0, [] { Application->Terminate(); });
        canClose = false;
        // The program ends only after the refusal, whatever the machine's load.
        QTimer::singleShot(0, [] { Application->Terminate(); });
    };
    QTimer::singleShot(0, [&] { f.SetModalResult(mrOk); });
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(f.Visible());
    Application->Initialize(); // the loop may run again for the other tests
}

// Only the program's own application tells the modal loop that a message has ended; under another the
// window would never close, so ShowModal refuses at once and says what it needs. The child starts
// afresh (threadsafe style): a forked copy, without this process's other threads, could not safely
// replace the application.
TEST(FormsDeathTest, ShowModalUnderAnotherApplicationSaysWhatItNeeds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        delete QCoreApplication::instance();
        int argc = 1;
        char name[] = "other";
        char* argv[] = {name, nullptr};
        QApplication other(argc, argv);
        TForm f(nullptr);
        // A result set as a click would: no loop may run to take it.
        QTimer::singleShot(0, [&f] { f.SetModalResult(mrOk); });
        try {
            f.ShowModal();
        } catch (const EKvError& e) {
            std::fputs(e.what(), stderr);
            std::exit(f.Visible() ? 2 : 0);
        }
        std::exit(1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "needs the program's own application.*Initialize");
}

TEST(FormsTest, BorderIconsStayOnTopAndPosition) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(f.ClientWidth(), 300 - 2 * kSizeableFrame);
    EXPECT_EQ(f.ClientHeight(), 200 - kCaptionHeight - 2 * kSizeableFrame);
    f.SetBorderStyle(TFormBorderStyle::bsDialog); // the client area keeps its size
    EXPECT_EQ(f.ClientWidth(), 300 - 2 * kSizeableFrame);
    f.SetFormStyle(TFormStyle::fsStayOnTop);
    EXPECT_TRUE(f.Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    f.SetBorderIcons({});
    EXPECT_FALSE(f.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
    f.SetBorderIcons({TBorderIcon::biSystemMenu});
    EXPECT_TRUE(f.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
    f.SetPosition(TPosition::poScreenCenter);
    f.Show();
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(f.Left(), (screen.width() - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (screen.height() - f.Height()) / 2);
    f.Hide();
}

// A window without border icons gets none from the window manager: no close button hint, and motif
// hints that offer moving only, where Qt would offer every function (close included).
TEST(FormsTest, WindowWithoutBorderIconsOffersNoClose) {
    for (auto style : {TFormBorderStyle::bsDialog, TFormBorderStyle::bsSingle}) {
        TForm f(nullptr);
        f.SetBorderStyle(style);
        f.SetBorderIcons({});
        const Qt::WindowFlags flags = f.Widget()->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const auto hints = MotifHintsOverride(flags);
        ASSERT_TRUE(hints);
        EXPECT_EQ(hints->flags, 3u);             // functions and decorations are given
        EXPECT_EQ(hints->functions, 6u);         // move and resize: no close, no minimise
        EXPECT_EQ(hints->decorations & 16u, 0u); // no window menu
    }
    // Windows with a close button or without a frame keep Qt's hints.
    TForm withClose(nullptr);
    withClose.SetBorderIcons({TBorderIcon::biSystemMenu});
    EXPECT_FALSE(MotifHintsOverride(withClose.Widget()->windowFlags()));
    TForm frameless(nullptr);
    frameless.SetBorderStyle(TFormBorderStyle::bsNone);
    frameless.SetBorderIcons({});
    EXPECT_FALSE(MotifHintsOverride(frameless.Widget()->windowFlags()));
}

// The window manager's close request (a real close event on the native window): on a modal window
// it goes through the close query and acts as the window's Cancel; a refusing query keeps it open.
TEST(FormsTest, CloseRequestOnAModalWindowIsItsCancel) {
    auto requestClose = [](TForm& f) {
        QCloseEvent e;
        QApplication::sendEvent(f.Widget(), &e);
    };
    {
        // Without a cancel button: ModalResult mrCancel, through the close query.
        TForm f(nullptr);
        int queries = 0;
        f.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
        QTimer::singleShot(0, [&] {
            requestClose(f); // refused: the window stays
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(f.Visible());
                requestClose(f);
            });
        });
        EXPECT_EQ(f.ShowModal(), mrCancel);
        EXPECT_GE(queries, 2);
        EXPECT_FALSE(f.Visible());
    }
    {
        // With a cancel button: the request clicks it, as Escape would.
        TForm f(nullptr);
        auto* cancel = new TButton(&f);
        cancel->SetParent(&f);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        int clicks = 0;
        cancel->OnClick = [&](TObject*) { ++clicks; };
        QTimer::singleShot(0, [&] { requestClose(f); });
        EXPECT_EQ(f.ShowModal(), mrCancel);
        EXPECT_EQ(clicks, 1);
    }
    {
        // A window that is not modal closes through its close query and OnClose.
        TForm f(nullptr);
        std::vector<std::string> events;
        f.OnCloseQuery = [&](TObject*, bool&) { events.push_back("query"); };
        f.OnClose = [&](TObject*, TCloseAction&) { events.push_back("close"); };
        f.Show();
        requestClose(f);
        EXPECT_FALSE(f.Visible());
        EXPECT_EQ(events, (std::vector<std::string>{"query", "close"}));
    }
}

// Runs `steps` as messages of one pass of the window's loop: queued together, they are all handled
// before the loop looks at its window again.
void InOnePass(std::vector<std::function<void()>> steps) {
    for (auto& step : steps)
        QMetaObject::invokeMethod(qApp, std::move(step), Qt::QueuedConnection);
}

// A modal window whose close has been taken (its OK clicked, its close query and OnClose run, the loop
// about to return at the end of the pass), or asked for (its result set, the message not yet ended),
// takes it back when asked for again in that pass, a nested window's whole loop included: it stays
// shown and modal, on top, with no result, and closes when it is closed again later. A window in no
// modal loop takes nothing back and is not shown.
TEST(FormsTest, AModalWindowTakesBackACloseOfThisPass) {
    enum class Again { LaterInThePass, AfterItHid, InANestedLoop, InTheClickHandler };
    for (Again again :
         {Again::LaterInThePass, Again::AfterItHid, Again::InANestedLoop, Again::InTheClickHandler}) {
        SCOPED_TRACE(static_cast<int>(again));
        TForm f(nullptr);
        f.SetBounds(0, 0, 300, 200);
        auto* ok = new TButton(&f);
        ok->SetParent(&f);
        ok->SetModalResult(mrOk);
        int closes = 0;
        f.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
        bool closingSeen = false, reopened = false, shownAgain = false, onTop = false, secondClick = false;
        bool handled = false;
        TModalResult resultAgain = mrCancel;
        auto clickOk = [&] { QTest::mouseClick(ok->Widget(), Qt::LeftButton); };
        auto reopen = [&] {
            reopened = f.ReopenModal();
            resultAgain = f.ModalResult();
            shownAgain = f.Visible() && f.Modal() && f.Widget()->isVisible();
            // Later, in a pass of its own: the window the user meets, whose second click closes it
            // for good.
            InOnePass({[&] {
                onTop = QApplication::activeModalWidget() == f.Widget() && f.Widget()->isVisible();
                secondClick = true;
                clickOk();
            }});
        };
        if (again == Again::InTheClickHandler) {
            // Only the first click is handled: a handler that cleared itself would free what it still
            // uses.
            ok->OnClick = [&](TObject*) {
                if (std::exchange(handled, true))
                    return;
                closingSeen = f.ModalResult() == mrOk; // set before the handler runs
                reopen();
            };
            InOnePass({clickOk});
        } else {
            // Closed as a dialog closes itself: its result, and hidden at once.
            if (again == Again::AfterItHid)
                ok->OnClick = [&](TObject*) { f.Hide(); };
            InOnePass({clickOk, [&] {
                           closingSeen = f.ModalClosing() && closes == 1;
                           ok->OnClick = nullptr;
                           if (again != Again::InANestedLoop) {
                               reopen();
                               return;
                           }
                           TForm nested(nullptr);
                           InOnePass({[&] {
                               reopen();
                               nested.SetModalResult(mrOk);
                           }});
                           nested.ShowModal();
                       }});
        }
        EXPECT_EQ(f.ShowModal(), mrOk);
        // What a loop that returned early left undone runs while its window still exists.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(closingSeen);
        EXPECT_TRUE(reopened);
        EXPECT_EQ(resultAgain, mrNone);
        EXPECT_TRUE(shownAgain);
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(secondClick) << "closed at the first click";
        EXPECT_FALSE(f.Visible());
        EXPECT_FALSE(f.ModalClosing());
        // Once its loop has returned there is nothing to take back.
        EXPECT_FALSE(f.ReopenModal());
        EXPECT_FALSE(f.Visible());
    }
    // Not modal: shown or hidden, it stays as it is.
    TForm plain(nullptr);
    EXPECT_FALSE(plain.ReopenModal());
    EXPECT_FALSE(plain.Visible());
    plain.Show();
    plain.SetModalResult(mrOk);
    EXPECT_FALSE(plain.ReopenModal());
    EXPECT_EQ(plain.ModalResult(), mrOk);
    plain.Hide();
}

TEST(FormsTest, MouseEventsArriveInTheOldOrder) {
    TForm f(nullptr);
    auto* label = new TLabel(&f);
    label->SetParent(&f);
    label->SetCaption("Click me");
    std::vector<std::string> events;
    label->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        events.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," +
                         std::to_string(y) + (s.Contains(TShiftItem::ssShift) ? " shift" : ""));
    };
    label->OnClick = [&](TObject*) { events.push_back("click"); };
    label->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    SendLeft(label->Widget(), QEvent::MouseButtonPress, QPointF(3, 4), Qt::ShiftModifier);
    SendLeft(label->Widget(), QEvent::MouseButtonRelease, QPointF(3, 4));
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 3,4 shift", "click", "up"}));
    // Released outside: no click.
    events.clear();
    SendLeft(label->Widget(), QEvent::MouseButtonPress, QPointF(3, 4), Qt::ShiftModifier);
    SendLeft(label->Widget(), QEvent::MouseButtonRelease, QPointF(500, 4));
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 3,4 shift", "up"}));
    // A disabled control raises nothing.
    events.clear();
    label->SetEnabled(false);
    SendLeft(label->Widget(), QEvent::MouseButtonPress, QPointF(3, 4), Qt::ShiftModifier);
    EXPECT_TRUE(events.empty());
}

// A press over a disabled graphic control lands on the control beneath it; an enabled one takes it.
TEST(FormsTest, PressesPassThroughDisabledGraphicControls) {
    TForm f(nullptr);
    f.SetBounds(0, 0, 200, 100);
    auto* below = new TLabel(&f);
    below->SetParent(&f);
    below->SetAutoSize(false);
    below->SetBounds(10, 10, 100, 40);
    auto* above = new TImage(&f);
    above->SetParent(&f);
    above->SetBounds(20, 15, 30, 30);
    QWidget* client = below->Widget()->parentWidget();
    ASSERT_EQ(client, above->Widget()->parentWidget());
    const QPoint inside(30, 20);
    EXPECT_EQ(client->childAt(inside), above->Widget());
    above->SetEnabled(false);
    EXPECT_EQ(client->childAt(inside), below->Widget());
    above->SetEnabled(true);
    EXPECT_EQ(client->childAt(inside), above->Widget());
}

TEST(FormsTest, KeysHandlersPreviewAndDialogButtons) {
    TForm f(nullptr);
    auto* edit = new TEdit(&f);
    edit->SetParent(&f);
    auto* ok = new TButton(&f);
    ok->SetParent(&f);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(&f);
    cancel->SetParent(&f);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    std::vector<std::uint16_t> keys;
    edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        keys.push_back(key);
        if (key == 'X')
            key = 0; // swallowed: the edit never sees it
    };
    auto send = [&](int qtKey, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(edit->Widget(), &down);
    };
    send(Qt::Key_A, "a");
    send(Qt::Key_X, "x");
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{'A', 'X'}));
    EXPECT_EQ(edit->Text(), "a");
    send(Qt::Key_Return, "\r");
    EXPECT_EQ(f.ModalResult(), mrOk);
    send(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(f.ModalResult(), mrCancel);
    // With KeyPreview the form sees the key first and may take it.
    f.SetKeyPreview(true);
    f.OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key == 'B')
            key = 0;
    };
    send(Qt::Key_B, "b");
    EXPECT_EQ(edit->Text(), "a");
    // The edit saw Enter and Escape before the buttons did, but never the previewed B.
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{'A', 'X', VK_RETURN, VK_ESCAPE}));

    // + and - of the main block and of the keypad have codes of their own.
    keys.clear();
    f.SetKeyPreview(false);
    edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        keys.push_back(key);
        key = 0;
    };
    for (auto [qtKey, mods] : {std::pair{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                               std::pair{Qt::Key_Equal, Qt::KeyboardModifiers()},
                               std::pair{Qt::Key_Minus, Qt::KeyboardModifiers()},
                               std::pair{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::KeypadModifier)},
                               std::pair{Qt::Key_Minus, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        QKeyEvent down(QEvent::KeyPress, qtKey, mods, QString());
        QApplication::sendEvent(edit->Widget(), &down);
    }
    EXPECT_EQ(keys,
              (std::vector<std::uint16_t>{VK_OEM_PLUS, VK_OEM_PLUS, VK_OEM_MINUS, VK_ADD, VK_SUBTRACT}));
}

TEST(FormsTest, AlignAndAnchorsFollowTheParent) {
    TForm f(nullptr);
    f.SetClientWidth(200);
    f.SetClientHeight(100);
    auto* top = new TPanel(&f);
    top->SetParent(&f);
    top->SetHeight(20);
    top->SetAlign(TAlign::alTop);
    auto* client = new TPanel(&f);
    client->SetParent(&f);
    client->SetAlign(TAlign::alClient);
    auto* corner = new TButton(&f);
    corner->SetParent(client);
    corner->SetBounds(100, 40, 50, 20);
    corner->SetAnchors({TAnchorKind::akRight, TAnchorKind::akBottom});
    auto* wide = new TEdit(&f);
    wide->SetParent(client);
    wide->SetBounds(10, 10, 150, 21);
    wide->SetAnchors({TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(client->BoundsRect(), Rect(0, 20, 200, 100));
    f.SetClientWidth(260);
    f.SetClientHeight(130);
    EXPECT_EQ(top->Width(), 260);
    EXPECT_EQ(client->BoundsRect(), Rect(0, 20, 260, 130));
    EXPECT_EQ(corner->BoundsRect(), Rect(160, 70, 210, 90));
    EXPECT_EQ(wide->BoundsRect(), Rect(10, 10, 220, 31));
    int resized = 0;
    client->OnResize = [&](TObject*) { ++resized; };
    top->SetVisible(false); // the client panel takes the freed room
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 260, 130));
    EXPECT_EQ(resized, 1);
}

TEST(FormsTest, ChildrenPaintOverTheirParentAndTransparentOnesOnlyWhereTheyDraw) {
    TForm f(nullptr);
    f.SetClientWidth(100);
    f.SetClientHeight(60);
    auto* panel = new TPanel(&f);
    panel->SetParent(&f);
    panel->SetBounds(0, 0, 100, 60);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clRed);
    auto* label = new TLabel(&f);
    label->SetParent(panel);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 80, 30);
    label->SetCaption("i");
    label->SetColor(clBlue);
    QImage opaque = f.RenderToImage();
    EXPECT_EQ(FromQRgb(opaque.pixel(60, 30)), clBlue);
    EXPECT_EQ(FromQRgb(opaque.pixel(5, 5)), clRed);
    label->SetTransparent(true);
    QImage clear = f.RenderToImage();
    EXPECT_EQ(FromQRgb(clear.pixel(60, 30)), clRed);
}

TEST(FormsTest, DialogsMessageBoxesAndClipboard) {
    TOpenDialog open(nullptr);
    open.SetFilter("*.prs|*.prs");
    TOpenDialog::ExecuteHook = [](TOpenDialog& d) {
        d.SetFileName("/tmp/a.prs");
        return true;
    };
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), "/tmp/a.prs");
    TOpenDialog::ExecuteHook = [](TOpenDialog&) { return false; };
    TSaveDialog save(nullptr);
    EXPECT_FALSE(save.Execute());
    TOpenDialog::ExecuteHook = nullptr;

    std::string shown;
    MessageDlgHook = [&](const std::string& text, TMsgDlgType) {
        shown = text;
        return mrYes;
    };
    EXPECT_EQ(MessageDlg("Are you sure to quit ?", TMsgDlgType::mtConfirmation,
                         TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              mrYes);
    EXPECT_EQ(shown, "Are you sure to quit ?");
    MessageDlgHook = nullptr;

    Clipboard().SetAsText("Out 1 \xe4\xb8\xad");
    EXPECT_EQ(Clipboard().AsText(), "Out 1 \xe4\xb8\xad");
    TBitmap bmp(4, 3);
    bmp.Canvas()->SetPixel(1, 1, clRed);
    Clipboard().Assign(bmp);
    TBitmap back;
    ASSERT_TRUE(Clipboard().GetPicture(back));
    EXPECT_EQ(back.Width(), 4);
    EXPECT_EQ(back.Canvas()->Pixel(1, 1), clRed);
}

// Answers the next modal window once it is up.
void AnswerNextModal(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(w);
        }
    });
    poll->start();
}

// Run by ToolkitDialogsLeaveNoSettingsFile in a child process: a file chosen in the file dialog by its
// typed name, a colour taken in the colour dialog with custom colours set.
TEST(FormsTest, RunDialogsForSettingsCheck) {
    const QString folder = qEnvironmentVariable("KV_DIALOG_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a child of ToolkitDialogsLeaveNoSettingsFile";
    QFile file(folder + "/unit.prs");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TOpenDialog open(nullptr);
    open.SetInitialDir(folder.toStdString());
    open.SetFilter("Preset files (*.prs)|*.prs");
    AnswerNextModal([](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "unit.prs");
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), (folder + "/unit.prs").toStdString());

    TColorDialog colour(nullptr);
    colour.SetCustomColor(0, clRed);
    colour.SetColor(clBlue);
    AnswerNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color(), clBlue);
}

// The program keeps no settings: Qt's dialogs, which keep theirs in a file under the user's home, write
// nothing there (a program run in an empty home leaves it empty).
TEST(FormsTest, ToolkitDialogsLeaveNoSettingsFile) {
    QTemporaryDir home, files, cache;
    ASSERT_TRUE(home.isValid() && files.isValid() && cache.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.remove("XDG_CONFIG_HOME");
    env.insert("XDG_CACHE_HOME", cache.path()); // caches (fonts) are no settings
    env.insert("KV_DIALOG_FOLDER", files.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=FormsTest.RunDialogsForSettingsCheck"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains("[       OK ] FormsTest.RunDialogsForSettingsCheck")) << out.toStdString();
    QStringList left;
    QDirIterator it(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// A handler's exception stops at the event that ran it and is shown; the next event is handled as
// usual. Entry points: the bridged widget's own events, a combo box's list (a window of Qt's own), a
// menu action, and a form's close request.
TEST(FormsTest, ExceptionsFromHandlersAreShownAndTheLoopGoesOn) {
    std::vector<std::string> reported;
    Application->OnException = [&](const std::string& m) { reported.push_back(m); };
    TForm f(nullptr);
    auto* b = new TButton(&f);
    b->SetParent(&f);
    int clicks = 0;
    b->OnClick = [&](TObject*) {
        ++clicks;
        throw EKvError("click failed");
    };
    auto* cb = new TComboBox(&f);
    cb->SetParent(&f);
    cb->SetStyle(TComboBoxStyle::csDropDownList);
    cb->Items()->Add("a");
    cb->Items()->Add("b");
    cb->OnChange = [](TObject*) { throw EKvError("change failed"); };
    auto* menuRoot = new TMenuItem(&f);
    auto* item = new TMenuItem(&f);
    item->SetCaption("Go");
    item->OnClick = [](TObject*) { throw 42; };
    menuRoot->Add(item);
    QMenu menu;
    menuRoot->FillMenu(&menu);
    f.OnClose = [](TObject*, TCloseAction&) { throw EKvError("close failed"); };

    SendLeft(b->Widget(), QEvent::MouseButtonPress, QPointF(3, 3));
    SendLeft(b->Widget(), QEvent::MouseButtonRelease, QPointF(3, 3));
    SendLeft(b->Widget(), QEvent::MouseButtonPress, QPointF(3, 3));
    SendLeft(b->Widget(), QEvent::MouseButtonRelease, QPointF(3, 3));
    EXPECT_EQ(clicks, 2);
    emit static_cast<QComboBox*>(cb->Widget())->activated(1);
    ASSERT_EQ(menu.actions().size(), 1);
    menu.actions()[0]->trigger();
    QCloseEvent close;
    QCoreApplication::sendEvent(f.Widget(), &close);

    const std::vector<std::string> expected = {"click failed", "click failed", "change failed", "",
                                               "close failed"};
    EXPECT_EQ(reported, expected);
    Application->OnException = nullptr;
}

} // namespace

namespace {

// Scroll bars appear only under AutoScroll and only while controls reach past the client area; the
// window's activation raises OnActivate or OnDeactivate; an edit box keeps at most MaxLength
// characters, also of text set from code.
TEST(FormsTest, AutoScrollActivationAndEditsMaxLength) {
    TForm form(nullptr);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 480, 370);
    EXPECT_EQ(form.ScrollRange(), (TPoint{300, 200}));

    form.SetAutoScroll(true);
    EXPECT_EQ(form.ScrollRange(), (TPoint{490, 390}));
    form.Show();
    QApplication::processEvents();
    auto* area = form.Widget()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 490 - area->viewport()->width());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->verticalScrollBar()->setValue(50);
    EXPECT_EQ(panel->Widget()->mapTo(area->viewport(), QPoint(0, 0)), QPoint(10, -30));

    // A larger window needs no scrolling; AutoScroll off scrolls back and removes the bars.
    form.SetBounds(0, 0, 600, 500);
    EXPECT_EQ(form.ScrollRange(), (TPoint{600, 500}));
    form.SetBounds(0, 0, 300, 200);
    form.SetAutoScroll(false);
    QApplication::processEvents();
    EXPECT_EQ(form.ScrollRange(), (TPoint{300, 200}));
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(panel->Widget()->mapTo(area->viewport(), QPoint(0, 0)), QPoint(10, 20));

    // The form hears of its activation.
    std::vector<std::string> events;
    form.OnActivate = [&](TObject*) { events.push_back("activate"); };
    form.OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
    QEvent change(QEvent::ActivationChange);
    form.Widget()->activateWindow();
    QApplication::processEvents();
    QApplication::sendEvent(form.Widget(), &change);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), form.Widget()->isActiveWindow() ? "activate" : "deactivate");

    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetMaxLength(8);
    edit->SetText("123456789");
    EXPECT_EQ(edit->Text(), "12345678");
    edit->SetText("低音低音低音低音低");
    EXPECT_EQ(edit->Text(), "低音低音低音低音");
    form.Hide();
}

} // namespace
