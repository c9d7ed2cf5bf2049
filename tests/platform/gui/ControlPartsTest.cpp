// The Qt parts under the controls: made when first needed, painted alone where a control covers its
// rectangle, the image a control paints on kept while the program is busy, and let go in one pass when
// a window closes.

#include "platform/gui/Forms.h"
#include "platform/gui/IdleRelease.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "platform/gui/StdPanels.h"
#include "tests/support/Waits.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Mouse and keys as the window system delivers them: to the window, which hands them on (to the open
// list while one is open).
void Click(QWidget* widget, QPoint at) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint p = widget->mapTo(widget->window(), at);
    QTest::mousePress(window, Qt::LeftButton, {}, p);
    QTest::mouseRelease(window, Qt::LeftButton, {}, p);
}

void Type(QWindow* window, const char* text) {
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

int WidgetsUnder(const QWidget* w) {
    return static_cast<int>(w->findChildren<QWidget*>().size());
}

// Counts events of one type that reach any object of the program.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : FType(type) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == FType)
            ++count;
        return false;
    }

private:
    QEvent::Type FType;
};

// A combo box is its widget (and its edit part when it has one) until its list first drops down; a
// click drops the list, which scrolls as keys move through items that overflow it, and Enter picks.
// Both styles.
TEST(ControlPartsTest, ComboBoxMakesItsListWhenItFirstDropsDown) {
    for (TComboBoxStyle style : {TComboBoxStyle::csDropDown, TComboBoxStyle::csDropDownList}) {
        const bool editable = style == TComboBoxStyle::csDropDown;
        SCOPED_TRACE(editable ? "editable" : "list");
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 300);
        auto* cb = new TComboBox(&form, style);
        cb->SetParent(&form);
        cb->SetBounds(10, 10, 120, 22);
        for (int i = 0; i < 30; ++i)
            cb->Items()->Add("Item " + std::to_string(i));
        cb->SetItemIndex(0);
        std::string picked;
        cb->OnSelect = [&](TObject*) { picked = cb->Text(); };
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));
        auto* combo = static_cast<QComboBox*>(cb->Widget());
        EXPECT_FALSE(cb->HasListView());
        EXPECT_EQ(WidgetsUnder(combo), editable ? 1 : 0);
        EXPECT_EQ(combo->isEditable(), editable);

        Click(combo, {combo->width() - 8, combo->height() / 2});
        ASSERT_TRUE(cb->HasListView());
        QAbstractItemView* view = cb->ListView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kvtest::kHangMs));
        EXPECT_GT(view->verticalScrollBar()->maximum(), 0) << "30 items overflow the list";
        QWindow* list = view->window()->windowHandle();
        EXPECT_EQ(view->indexAt({4, 4}).row(), 0);
        for (int i = 0; i < 21; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        EXPECT_GT(view->indexAt({4, 4}).row(), 0) << "the list scrolled to the current item";
        EXPECT_GT(view->verticalScrollBar()->value(), 0);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, kvtest::kHangMs));
        EXPECT_EQ(cb->ItemIndex(), 21);
        EXPECT_EQ(picked, "Item 21");
    }
}

// The parts made late behave as made at once: the edit part takes typed keys once focused, and a combo
// box switched from editable to a list keeps working.
TEST(ControlPartsTest, EditsTakeKeysWhenFocused) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 100, 21);
    auto* cb = new TComboBox(&form);
    cb->SetParent(&form);
    cb->SetBounds(10, 50, 100, 22);
    cb->Items()->Add("Low");
    cb->Items()->Add("High");
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    cb->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));
    QWindow* window = form.Widget()->windowHandle();

    edit->SetFocus();
    Type(window, "12.5");
    EXPECT_EQ(edit->Text(), "12.5");
    cb->SetFocus();
    Type(window, "Mid");
    EXPECT_EQ(cb->Text(), "Mid");
    EXPECT_EQ(changes, 7);

    cb->SetStyle(TComboBoxStyle::csDropDownList);
    cb->SetItemIndex(1);
    EXPECT_EQ(cb->Text(), "High");
    cb->SetStyle(TComboBoxStyle::csDropDown);
    Type(window, "x");
    EXPECT_EQ(cb->Text(), "Highx");
}

// A control painted over its whole rectangle repaints alone; a transparent one has its parent paint
// what shows through it. Either way the window looks the same as rendered at once.
TEST(ControlPartsTest, OpaqueControlsRepaintWithoutTheirParents) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 160);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 160);
    panel->SetColor(clYellow);
    auto* inner = new TPanel(&form);
    inner->SetParent(panel);
    inner->SetBounds(40, 40, 80, 60);
    inner->SetColor(clNavy);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));
    QApplication::processEvents();

    int parentPaints = 0, innerPaints = 0;
    struct PaintWatch : QObject {
        int& count;
        PaintWatch(QWidget* w, int& n) : count(n) { w->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++count;
            return false;
        }
    };
    PaintWatch watchParent(panel->Widget(), parentPaints), watchInner(inner->Widget(), innerPaints);
    for (bool transparent : {false, true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        inner->SetTransparent(transparent);
        QApplication::processEvents();
        parentPaints = innerPaints = 0;
        inner->Invalidate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return innerPaints > 0; }, kvtest::kHangMs));
        EXPECT_EQ(parentPaints > 0, transparent);
        const QImage onScreen = form.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(onScreen, form.RenderToImage());
        EXPECT_EQ(QColor(onScreen.pixel(80, 70)), transparent ? QColor(Qt::yellow) : QColor(0, 0, 128));
    }
}

// A large control that draws on an image of its whole rectangle keeps one image from paint to paint
// while the program is busy (a drag repaints a graph at every event), takes one of the new size when it
// is resized, and lets it go at the idle release; a small one keeps none. Each paint starts from a clean
// image: nothing of the last one shows.
TEST(ControlPartsTest, LargeControlKeepsItsPaintImageWhileBusyAndLetsItGoAtIdle) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 440, 300);
    form.SetColor(clWhite);
    auto* small = new TPaintBox(&form);
    small->SetParent(&form);
    small->SetBounds(0, 270, 100, 30);
    QImage smallImage;
    small->OnPaint = [&](TObject*) { smallImage = *small->Canvas()->Target(); };
    auto* box = new TPaintBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 10, 400, 200);
    int x = 10;
    std::vector<qint64> serials; // the image each paint drew on
    QImage lastImage;            // a copy of it once drawn, when asked for
    bool copyImage = false;
    box->OnPaint = [&](TObject*) {
        const QImage* img = box->Canvas()->Target();
        ASSERT_EQ(img->size(), QSize(box->Width(), box->Height()));
        serials.push_back(img->cacheKey() >> 32);
        box->Canvas()->Brush()->SetColor(clRed);
        box->Canvas()->FillRect({x, 10, x + 20, 30});
        if (copyImage)
            lastImage = *img;
    };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !serials.empty() && !smallImage.isNull(); }, kvtest::kHangMs));
    EXPECT_TRUE(smallImage.isDetached()) << "a small control keeps its image";
    // The square at x and nothing where it was before.
    const auto expectSquareAt = [&](int was) {
        const QImage onScreen = form.Widget()->grab().toImage();
        EXPECT_EQ(QColor(onScreen.pixel(10 + x + 5, 25)), QColor(Qt::red));
        EXPECT_EQ(QColor(onScreen.pixel(10 + was + 5, 25)), QColor(Qt::white));
    };
    const auto repaint = [&](int dx) {
        const size_t paints = serials.size();
        const int was = x;
        x += dx;
        box->Invalidate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return serials.size() > paints; }, kvtest::kHangMs));
        expectSquareAt(was);
    };

    for (int k = 0; k < 4; ++k)
        repaint(25);
    EXPECT_EQ(std::set<qint64>(serials.begin(), serials.end()).size(), 1u) << "a new image during the edits";

    box->SetBounds(10, 10, 360, 240);
    repaint(-60);
    const qint64 resized = serials.back();
    EXPECT_NE(resized, serials.front());
    repaint(30);
    EXPECT_EQ(serials.back(), resized);

    // Idle: the image goes; the next paint takes a new one.
    const int runs = TIdleRelease::Runs();
    copyImage = true;
    box->Invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lastImage.isNull(); }, kvtest::kHangMs));
    copyImage = false;
    EXPECT_FALSE(lastImage.isDetached()) << "the control does not keep its image";
    EXPECT_TRUE(QTest::qWaitFor([&] { return TIdleRelease::Runs() > runs; }, kvtest::kHangMs));
    EXPECT_TRUE(lastImage.isDetached()) << "the image stayed after the idle release";
    lastImage = QImage();
    repaint(-40);
    EXPECT_NE(serials.back(), resized);
}

// Closing a window lets its controls go where they are: no widget is moved out of the window, and no
// focus wanders through controls about to go. A control freed on its own leaves its parent's colour.
TEST(ControlPartsTest, WindowTeardownMovesNoWidgetAndNoFocus) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    form->SetColor(clWhite);
    int enters = 0;
    std::vector<TEdit*> edits;
    for (int p = 0; p < 4; ++p) {
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(p * 100, 0, 100, 300);
        for (int i = 0; i < 10; ++i) {
            auto* edit = new TEdit(form.get());
            edit->SetParent(panel);
            edit->SetBounds(4, i * 25, 90, 21);
            edit->OnEnter = [&](TObject*) { ++enters; };
            edits.push_back(edit);
            auto* cb = new TComboBox(form.get());
            cb->SetParent(panel);
            cb->SetBounds(4, 260, 90, 22);
        }
    }
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(0, 0, 50, 20);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()->windowHandle(), kvtest::kHangMs));

    // One control on its own: gone from its parent, which paints where it was.
    TPanel* first = static_cast<TPanel*>(form->Controls(0));
    first->SetColor(clGreen);
    const int before = first->ControlCount();
    delete edits.front();
    EXPECT_EQ(first->ControlCount(), before - 1);
    EXPECT_EQ(QColor(first->RenderToImage().pixel(10, 10)), QColor(0, 128, 0));

    edits.back()->SetFocus();
    ASSERT_TRUE(edits.back()->Focused());
    enters = 0;
    QPointer<QWidget> window = form->Widget();
    EventCounter moves(QEvent::ParentChange);
    EventCounter focusIns(QEvent::FocusIn);
    form.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(moves.count, 0) << "widgets re-parented while their window went";
    EXPECT_EQ(focusIns.count, 0);
    EXPECT_EQ(enters, 0);
}

} // namespace

// A panel's widget shares its parent's font and text colour while they are the panel's own too, yet
// shows the panel's font, and passes it to the Qt parts inside, when the parent's font changes later
// or the panel moves to a parent with another font.
TEST(ControlPartsTest, WidgetsKeepTheirControlsFontWhenTheParentsChanges) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.Font()->SetColor(clNavy);
    auto panel = [&](TWinControl* parent) {
        auto* p = new TPanel(&form);
        p->SetParent(parent);
        p->SetBounds(0, 0, 100, 100);
        return p;
    };
    TPanel* outer = panel(&form);
    TPanel* other = panel(&form);
    TPanel* own = panel(outer);     // a font of its own, the same as its parent's
    TPanel* follows = panel(outer); // its parent's font
    own->SetParentFont(false);
    auto* edit = new TEdit(&form); // its parent's font, which it inherits through Qt
    edit->SetParent(own);
    auto* part = new QWidget(own->Widget());
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));

    auto shows = [](const TControl* control, const QWidget* w) {
        const QColor text = QColor::fromRgb(ToQRgb(control->Font()->Color()));
        if (w->font() != control->Font()->ToQFont())
            return false;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                if (w->palette().color(g, r) != text)
                    return false;
        return true;
    };
    auto check = [&] {
        EXPECT_TRUE(shows(outer, outer->Widget()));
        EXPECT_TRUE(shows(other, other->Widget()));
        EXPECT_TRUE(shows(own, own->Widget()));
        EXPECT_TRUE(shows(own, part));
        EXPECT_TRUE(shows(edit, edit->Widget()));
        EXPECT_TRUE(shows(follows, follows->Widget()));
    };
    check();
    const std::string name = own->Font()->Name();

    outer->Font()->SetName("DejaVu Serif");
    outer->Font()->SetHeight(-19);
    outer->Font()->SetColor(clRed);
    EXPECT_EQ(own->Font()->Name(), name);
    EXPECT_EQ(follows->Font()->Name(), "DejaVu Serif");
    check();

    other->Font()->SetColor(clBlue);
    own->SetParent(other);
    check();
    own->Font()->SetColor(clBlue); // now the same as its new parent's
    other->Font()->SetColor(clGreen);
    EXPECT_EQ(own->Font()->Color(), clBlue);
    check();
}

// A memo's widget takes the memo's lines when it first shows (or is rendered unshown): it then shows,
// selects and scrolls as one that held them all along, and keys edit the memo's lines as before.
TEST(ControlPartsTest, MemoTakesItsLinesWhenItShows) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 460, 200);
    auto* first = new TEdit(&form); // takes the focus, which draws a memo's cursor
    first->SetParent(&form);
    first->SetBounds(10, 150, 100, 21);
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("Line " + std::to_string(i));
    std::string joined;
    for (const std::string& l : lines)
        joined += (joined.empty() ? "" : "\n") + l;
    auto makeMemo = [&](int left) {
        auto* m = new TMemo(&form);
        m->SetParent(&form);
        m->SetBounds(left, 10, 200, 120);
        m->SetScrollBars(TScrollStyle::ssVertical);
        return m;
    };
    TMemo* late = makeMemo(10);   // lines set while hidden
    TMemo* early = makeMemo(240); // lines set while shown, as the widget always took them
    int changes = 0;
    late->OnChange = [&](TObject*) { ++changes; };
    for (const std::string& l : lines)
        late->Lines()->Add(l);
    EXPECT_EQ(changes, 40);
    EXPECT_EQ(late->Lines()->Count(), 40);
    auto* lateEdit = static_cast<QPlainTextEdit*>(late->Widget());
    auto* earlyEdit = static_cast<QPlainTextEdit*>(early->Widget());
    EXPECT_TRUE(lateEdit->document()->isEmpty()) << "nothing laid out while hidden";

    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()->windowHandle(), kvtest::kHangMs));
    for (const std::string& l : lines)
        early->Lines()->Add(l);
    QApplication::processEvents();
    for (QPlainTextEdit* e : {lateEdit, earlyEdit}) {
        SCOPED_TRACE(e == lateEdit ? "late" : "early");
        EXPECT_EQ(e->toPlainText().toStdString(), joined);
        EXPECT_EQ(e->textCursor().position(), 0);
        EXPECT_FALSE(e->textCursor().hasSelection());
        EXPECT_FALSE(e->document()->isModified());
        EXPECT_FALSE(e->document()->isUndoAvailable());
        EXPECT_EQ(e->verticalScrollBar()->value(), 0);
    }
    EXPECT_EQ(lateEdit->verticalScrollBar()->maximum(), earlyEdit->verticalScrollBar()->maximum());
    EXPECT_GT(lateEdit->verticalScrollBar()->maximum(), 0) << "40 lines overflow the memo";
    EXPECT_EQ(lateEdit->grab().toImage(), earlyEdit->grab().toImage());

    // Keys edit the lines.
    late->SetFocus();
    QWindow* window = form.Widget()->windowHandle();
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    Type(window, "!");
    QTest::keyClick(window, Qt::Key_Return);
    Type(window, "ok");
    EXPECT_EQ(late->Lines()->Count(), 41);
    EXPECT_EQ((*late->Lines())[39], "Line 39!");
    EXPECT_EQ((*late->Lines())[40], "ok");
    EXPECT_EQ(changes, 44);
    EXPECT_TRUE(lateEdit->document()->isModified());
    EXPECT_GT(lateEdit->verticalScrollBar()->value(), 0);

    // Hidden again, it takes the lines set meanwhile when it shows again.
    late->SetVisible(false);
    late->Lines()->SetText("First\nSecond");
    EXPECT_EQ(late->Text(), "First\nSecond\n");
    late->SetVisible(true);
    EXPECT_EQ(lateEdit->toPlainText().toStdString(), "First\nSecond");
    EXPECT_EQ(lateEdit->textCursor().position(), 0);
    EXPECT_EQ(lateEdit->verticalScrollBar()->value(), 0);

    // A window rendered without being shown shows the lines too.
    TForm unshown(nullptr);
    unshown.SetBounds(0, 0, 300, 200);
    auto* memo = new TMemo(&unshown);
    memo->SetParent(&unshown);
    memo->Lines()->SetText("Rendered\nunshown");
    auto* blank = new TMemo(&unshown);
    blank->SetParent(&unshown);
    EXPECT_NE(memo->Widget()->grab().toImage(), blank->Widget()->grab().toImage());
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Widget())->toPlainText().toStdString(), "Rendered\nunshown");
}
