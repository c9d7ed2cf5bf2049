// The unit lost, or swapped for another that the search finds, while a window that a menu item (or a
// panel button) opened runs its own loop: the file dialogs of the File menu, the store list with its
// name dialog, and the modal windows of the menu bar. The link's change rebuilds the menu bar under the
// very handler that opened the window; nothing of the menu may be freed before that handler has
// returned (the AddressSanitizer build sees a freed menu touched), and the editor goes on: the File
// menu opens again and shows the link's state, the dialog's answer takes effect.

#include "app/FCopy.h"
#include "app/FLinkSel.h"
#include "app/FLockSetup.h"
#include "app/FPeqRst.h"
#include "app/FTest.h"
#include "link/LUnitControl.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdLists.h"
#include "tests/app/DialogInput.h"
#include "tests/app/TransfersFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace menu_under_dialog_test {
namespace {

using namespace linktest;
using dialoginput::Click;
using dialoginput::ClickAt;
using dialoginput::CloseRequest;

// What becomes of the unit while the window is up: it goes away, or another one takes its wire and the
// search that "Link Broken" starts finds it.
enum class Unit { Lost, Swapped };

class MenuUnderDialogTest : public TransfersFixture {
protected:
    void SetUp() override {
        TransfersFixture::SetUp();
        lock = CreateDialogFor(*main, &TMainDialogs::lockSetup);
        test = CreateDialogFor(*main, &TMainDialogs::test);
        copy = CreateDialogFor(*main, &TMainDialogs::copy);
        linkSel = CreateDialogFor(*main, &TMainDialogs::linkSel);
        peqRst = CreateDialogFor(*main, &TMainDialogs::peqRst);
        // The toolkit's own file dialog and its loop, in a folder of the test's.
        kv::TOpenDialog::ExecuteHook = nullptr;
        for (const char* name : {"odOpenPreset", "sdSavePreset", "odOpenUnit", "sdSaveUnit"})
            if (auto* d = main->Find<kv::TOpenDialog>(name))
                d->SetInitialDir(files.path().string());
        // The user at the connection dialog once its search has ended: "Link Broken" with another unit
        // on the wire, a new search by its Scan button; else its close box.
        onStep = [this] {
            if (!network->Modal() || network->ModalResult() != kv::mrNone || !SearchIdle() ||
                network->Status().empty())
                return;
            dialogStatuses.push_back(network->Status());
            if (scanAgain && network->Status() == "Link Broken") {
                scanAgain = false;
                Click(*network->btnOK);
            } else {
                CloseRequest(*network);
            }
        };
        script.setInterval(1);
        QObject::connect(&script, &QTimer::timeout, [this] { RunScript(); });
        script.start();
        // Shown, so that clicks reach the window and its menu bar.
        main->Show();
    }
    void TearDown() override {
        script.stop();
        onStep = nullptr;
        main->Hide();
        delete peqRst;
        delete linkSel;
        delete copy;
        delete test;
        delete lock;
        TransfersFixture::TearDown();
    }

    // The user's steps inside the window's loop, in order, each tried on every tick until it says it is
    // done; not while one of the fixture's windows is up above (the driver serves those).
    void RunScript() {
        if (scriptBusy || steps.empty() || AnyModal())
            return;
        scriptBusy = true;
        if (steps.front()())
            steps.erase(steps.begin());
        scriptBusy = false;
    }

    QMenuBar* Bar() { return main->Widget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); }
    std::string CaptionOf(const char* item) {
        auto* i = main->Find<kv::TMenuItem>(item);
        return i ? i->Caption() : std::string("<missing>");
    }
    QAction* BarAction(const char* item) {
        const QString text = QString::fromStdString(CaptionOf(item));
        for (QAction* a : Bar()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // A press and release where the bar shows the item: a drop-down opens, or the item runs.
    void ClickBar(const char* item) {
        QAction* a = BarAction(item);
        ASSERT_NE(a, nullptr) << item;
        ClickAt(Bar(), Bar()->actionGeometry(a).center());
    }
    // Opens a drop-down menu of the bar by a click on its title.
    QMenu* OpenMenu(const char* item) {
        ClickBar(item);
        QAction* a = BarAction(item);
        QMenu* menu = a ? a->menu() : nullptr;
        EXPECT_TRUE(menu && menu->isVisible()) << item << " did not open";
        return menu && menu->isVisible() ? menu : nullptr;
    }
    // Opens the drop-down and clicks its item; returns once the item's handler has returned.
    void Choose(const char* menu, const char* item) {
        QMenu* m = OpenMenu(menu);
        ASSERT_NE(m, nullptr);
        clicked = m;
        const QString text = QString::fromStdString(CaptionOf(item));
        for (QAction* a : m->actions())
            if (a->text() == text) {
                ClickAt(m, m->actionGeometry(a).center());
                return;
            }
        FAIL() << "no " << item << " in " << menu;
    }

    // The steps that lose the unit, or swap it, once `up` holds, and wait until the link has settled.
    void ChangeUnitWhen(std::function<bool()> up, Unit change) {
        steps.push_back([this, up, change] {
            if (!up())
                return false;
            barBefore = BarAction("File") ? BarAction("File")->menu() : nullptr;
            if (change == Unit::Swapped) {
                Rewire(fresh, Wire::Serial);
                scanAgain = true;
            } else {
                pty.reset();
                ports.clear();
            }
            return true;
        });
        steps.push_back([this, change] {
            const bool settled = change == Unit::Swapped
                                     ? ReadBackEnded(fresh)
                                     : !main->MainLink().Link() && !dialogStatuses.empty() && !AnyModal();
            if (!settled) {
                Step(stepMs);
                return false;
            }
            // The bar was rebuilt for the link's state while the menu's handler still runs.
            QAction* file = BarAction("File");
            EXPECT_TRUE(file && file->menu() != barBefore);
            rebuiltUnder = true;
            return true;
        });
    }

    // After the handler returned: the File menu opens again, its Connect item says what the link is,
    // and the window's loop has taken nothing the user could no longer reach.
    void ExpectEditorGoesOn(Unit change) {
        EXPECT_TRUE(rebuiltUnder) << "the link never changed under the window";
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(kv::RunningMenuHandlers(), 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->IsOnline(), change == Unit::Swapped);
        EXPECT_EQ(main->Widget()->findChildren<QMenu*>().size(), menusAtStart);
        QMenu* fileMenu = OpenMenu("File");
        ASSERT_NE(fileMenu, nullptr);
        std::vector<std::string> items;
        for (QAction* a : fileMenu->actions())
            if (!a->isSeparator())
                items.push_back(a->text().toStdString());
        EXPECT_EQ(items, (std::vector<std::string>{"Open", "Save", "Upload", "Download", "Exit"}));
        QTest::keyClick(fileMenu->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(fileMenu->isVisible());
        EXPECT_EQ(CaptionOf("Connect"),
                  main->GetLangText(change == Unit::Swapped ? "SID_DISCONNECT" : "SID_CONNECT"));
    }

    void Connect() {
        ConnectAndReadBack();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menusAtStart = main->Widget()->findChildren<QMenu*>().size();
    }

    static QFileDialog* FileDialogUp() {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return d && d->isVisible() ? d : nullptr;
    }
    // Keys to the file dialog as the window system delivers them to its focused box.
    static void KeyToFileDialog(Qt::Key key) {
        QFileDialog* d = FileDialogUp();
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        QTest::keyClick(d->windowHandle(), key);
    }
    // Types a path into the file name box and presses Return.
    static void AnswerFileDialog(const std::string& path) {
        QFileDialog* d = FileDialogUp();
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        ClickAt(name, name->rect().center());
        QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        for (char c : path)
            QTest::keyClick(d->windowHandle(), c);
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
    }

    kv::TfmLockSetup* lock = nullptr;
    kv::TfmTest* test = nullptr;
    kv::TfmCopy* copy = nullptr;
    kv::TfmLinkSel* linkSel = nullptr;
    kv::TfmPeqRst* peqRst = nullptr;
    QTimer script;
    bool scriptBusy = false;
    std::vector<std::function<bool()>> steps;
    QPointer<QObject> clicked; // the menu or bar item the user chose
    QMenu* barBefore = nullptr;
    bool rebuiltUnder = false;
    bool scanAgain = false;
    qsizetype menusAtStart = 0;
};

// ---- the File menu's file dialogs ----

struct FileCase {
    const char* name;
    const char* item;
    Unit change;
    bool answered; // the dialog answered with a file, else cancelled by Escape
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FileDialogTest : public MenuUnderDialogTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileDialogTest, TheMenuOutlivesItsHandlerAndTheAnswerTakesEffect) {
    const FileCase c = GetParam();
    Connect();
    const std::string preset = PresetFileOf(Distinct("Under dialog"));
    ASSERT_TRUE(kv::WriteFileAtomic(File("under.prs"), preset));
    const std::string saved = File("saved.prs");
    ChangeUnitWhen([] { return FileDialogUp() != nullptr; }, c.change);
    steps.push_back([&] {
        // The menu the item was chosen from is still there while its handler runs.
        EXPECT_FALSE(clicked.isNull());
        if (!c.answered)
            KeyToFileDialog(Qt::Key_Escape);
        else
            AnswerFileDialog(std::string(c.item) == "Open" ? File("under.prs") : saved);
        return true;
    });
    Choose("File", c.item);
    EXPECT_EQ(FileDialogUp(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectEditorGoesOn(c.change));
    if (!c.answered)
        return;
    if (std::string(c.item) == "Open") {
        // The file went to the unit found under the dialog.
        ASSERT_TRUE(RunUntil([&] { return LinkIdle(); }, 30000));
        const sim::Dump now = fresh.Current();
        EXPECT_EQ(std::string(now.begin() + 2, now.begin() + 712), preset.substr(16, 710));
    } else {
        EXPECT_EQ(kv::ReadFileBytes(saved, 4096).value_or(""),
                  main->UnitControl()->SerializeImage() + "\r\n");
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Menus, FileDialogTest,
                         ::testing::Values(FileCase{"OpenUnitLostEscape", "Open", Unit::Lost, false},
                                           FileCase{"SaveUnitLostEscape", "Save", Unit::Lost, false},
                                           FileCase{"DownloadUnitLostEscape", "Download", Unit::Lost, false},
                                           FileCase{"DownloadUnitSwappedEscape", "Download", Unit::Swapped,
                                                    false},
                                           FileCase{"OpenUnitSwappedAnswered", "Open", Unit::Swapped, true},
                                           FileCase{"SaveUnitSwappedAnswered", "Save", Unit::Swapped, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the modal windows that items of the menu bar itself open ----

struct WindowCase {
    const char* name;
    const char* item;
    Unit change;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuWindowTest : public MenuUnderDialogTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    kv::TCustomForm* Window(const char* item) {
        const std::string i = item;
        if (i == "Lock")
            return lock;
        if (i == "TestTone")
            return test;
        if (i == "Copy")
            return copy;
        return linkSel;
    }
};

// Each window is closed by its close box once the link has changed under it.
TEST_P(MenuWindowTest, TheMenuOutlivesItsHandler) {
    const WindowCase c = GetParam();
    Connect();
    kv::TCustomForm* window = Window(c.item);
    ASSERT_NE(window, nullptr);
    ChangeUnitWhen([window] { return window->Modal() && window->ModalResult() == kv::mrNone; }, c.change);
    steps.push_back([&] {
        EXPECT_FALSE(clicked.isNull());
        CloseRequest(*window);
        return true;
    });
    clicked = BarAction(c.item);
    ClickBar(c.item);
    EXPECT_FALSE(window->Visible());
    ASSERT_NO_FATAL_FAILURE(ExpectEditorGoesOn(c.change));
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuWindowTest,
                         ::testing::Values(WindowCase{"LockUnitLost", "Lock", Unit::Lost},
                                           WindowCase{"LockUnitSwapped", "Lock", Unit::Swapped},
                                           WindowCase{"TestToneUnitLost", "TestTone", Unit::Lost},
                                           WindowCase{"CopyUnitSwapped", "Copy", Unit::Swapped},
                                           WindowCase{"LinkUnitLost", "Link", Unit::Lost}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the store list and its name dialog ----

class StoreNameTest : public MenuUnderDialogTest, public ::testing::WithParamInterface<Unit> {};

// The Store button's list, a row picked, and the name dialog answered with OK once the link has changed
// under it: the store goes to the unit that is there, or, with none, the lists learn the name.
TEST_P(StoreNameTest, TheNameDialogAnsweredAfterTheLinkChanged) {
    const Unit change = GetParam();
    Connect();
    ChangeUnitWhen([&] { return storeName->Visible(); }, change);
    steps.push_back([&] {
        EXPECT_TRUE(store->Modal());
        Click(storeName->edName);
        QTest::keyClick(storeName->Widget()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        dialoginput::Type(*storeName, "Under link");
        Click(storeName->btnOK);
        return true;
    });
    steps.insert(steps.begin(), [&] {
        if (!store->Modal() || store->ModalResult() != kv::mrNone)
            return false;
        auto* table =
            store->vledPresetName ? qobject_cast<QTableWidget*>(store->vledPresetName->Widget()) : nullptr;
        EXPECT_NE(table, nullptr);
        if (!table)
            return true;
        // The third preset's name.
        ClickAt(table->viewport(), table->visualRect(table->model()->index(2, 1)).center());
        return true;
    });
    Click(main->Find<kv::TControl>("bStore"));
    EXPECT_FALSE(store->Visible());
    EXPECT_FALSE(storeName->Visible());
    ASSERT_NO_FATAL_FAILURE(ExpectEditorGoesOn(change));
    ASSERT_TRUE(RunUntil([&] { return !AnyModal() && (change == Unit::Lost || LinkIdle()); }, 30000));
    // The name field as the unit holds it, filled with spaces.
    EXPECT_EQ(store->PresetName(2), "Under link    ");
    if (change == Unit::Swapped) {
        ASSERT_TRUE(fresh.SlotUsed(3));
        const sim::Dump stored = fresh.Stored(3);
        EXPECT_EQ(std::string(stored.begin() + 2, stored.begin() + 12), "Under link");
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, StoreNameTest, ::testing::Values(Unit::Lost, Unit::Swapped),
                         [](const auto& param) {
                             return param.param == Unit::Lost ? "UnitLost" : "UnitSwapped";
                         });

// ---- a dialog answered after the unit was lost ----

// Each action that a dialog's answer starts and that would send to the unit, answered with a real choice
// once the unit has gone and "Link Broken" was closed by its close box: it does what it does offline, or
// says why not, and never waits for a unit that is not there.
enum class Answer { Download, Open, Store, Recall, Lock, FactoryDefault, Copy, Link, TestTone, EqReset };

struct AnswerCase {
    const char* name;
    Answer answer;
    const char* menu; // where the user opens it: a menu, "" for the bar itself, none for a button
    const char* item;
    const char* message; // the key of the text the user reads, or none
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class AnsweredAfterLossTest : public MenuUnderDialogTest, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // The editor's own window that the row answers (the file dialogs are the toolkit's).
    kv::TCustomForm* Dialog(Answer a) {
        switch (a) {
        case Answer::Store:
        case Answer::Recall:
            return storeName;
        case Answer::Lock:
            return lock;
        case Answer::FactoryDefault:
            return factory;
        case Answer::Copy:
            return copy;
        case Answer::Link:
            return linkSel;
        case Answer::TestTone:
            return test;
        case Answer::EqReset:
            return peqRst;
        case Answer::Download:
        case Answer::Open:
            break;
        }
        return nullptr;
    }

    // The dialog waits for its answer.
    bool Up(Answer a) {
        kv::TCustomForm* d = Dialog(a);
        if (!d)
            return FileDialogUp() != nullptr;
        // The name dialog is the preset list's own window, shown without a loop of its own.
        if (d == storeName)
            return d->Visible();
        return d->Modal() && d->ModalResult() == kv::mrNone;
    }

    // The user's way to the dialog: an item of a menu, an item of the bar itself (no menu), or a button
    // of the main window (no menu either). Returns once the handler that opened it has returned.
    void OpenDialog(const AnswerCase& c) {
        if (!c.menu) {
            Click(main->Find<kv::TControl>(c.item));
        } else if (*c.menu) {
            Choose(c.menu, c.item);
        } else {
            clicked = BarAction(c.item);
            ClickBar(c.item);
        }
    }

    // The answer: a good file, a name, a choice and its button.
    void Reply(Answer a) {
        switch (a) {
        case Answer::Download:
            AnswerFileDialog(File("good.unt"));
            break;
        case Answer::Open:
            AnswerFileDialog(File("good.prs"));
            break;
        case Answer::Store:
            Click(storeName->edName);
            QTest::keyClick(storeName->Widget()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            dialoginput::Type(*storeName, "Answered");
            Click(storeName->btnOK);
            break;
        case Answer::Recall:
            // Recalling shows the name only.
            Click(storeName->btnOK);
            break;
        case Answer::Lock:
            Click(lock->btnOK);
            break;
        case Answer::FactoryDefault:
            Click(factory->btnOK);
            break;
        case Answer::Copy:
            dialoginput::ChooseItem(copy->cbInSource, 0);
            dialoginput::ChooseItem(copy->cbInDestination, 1);
            Click(copy->bnInChCopy);
            Click(copy->bnExit);
            break;
        case Answer::Link:
            // InB follows InA.
            Click(linkSel->LinkButton(1, 0));
            Click(dynamic_cast<kv::TControl*>(linkSel->FindComponent("bnSet")));
            break;
        case Answer::TestTone:
            Click(test->rbPinkNoise);
            Click(test->bnExit);
            break;
        case Answer::EqReset:
            Click(peqRst->btnOK);
            break;
        }
    }

    // The preset lists: the third row is picked first, which opens the name dialog the row answers.
    void PickRowFirst(kv::TPresetListForm* list) {
        steps.insert(steps.begin(), [list] {
            if (!list->Modal() || list->ModalResult() != kv::mrNone)
                return false;
            auto* table =
                list->vledPresetName ? qobject_cast<QTableWidget*>(list->vledPresetName->Widget()) : nullptr;
            EXPECT_NE(table, nullptr);
            if (table)
                ClickAt(table->viewport(), table->visualRect(table->model()->index(2, 1)).center());
            return true;
        });
    }
};

TEST_P(AnsweredAfterLossTest, DoesWhatItDoesOfflineOrSaysWhyNot) {
    const AnswerCase c = GetParam();
    // Settings the offline work shows on: InA and InB differ, and InA's first EQ band is off its default.
    sim::Dump settings = Distinct("Before loss");
    sim::PutWord(settings, sim::off::ChannelRecord(0) + sim::off::InPeq, 200);
    unit.SetCurrent(settings);
    const std::string preset = PresetFileOf(Distinct("Answered file"));
    ASSERT_TRUE(kv::WriteFileAtomic(File("good.prs"), preset));
    DressUnitWithPresets();
    ASSERT_TRUE(kv::WriteFileAtomic(File("good.unt"), UnitFileOf(unit)));
    // The layout hides the factory default's item; the user of this row has it on the File menu.
    auto* factoryItem = main->Find<kv::TMenuItem>("FactoryDefault");
    ASSERT_NE(factoryItem, nullptr);
    factoryItem->SetVisible(c.answer == Answer::FactoryDefault);
    Connect();
    LUnitControl& model = *main->UnitControl();
    ASSERT_NE(model.GetGain(0), model.GetGain(1));
    ASSERT_NE(model.GetPeqBand(0, 0), LUnitControl::GetDefaultPeqBand(0, 0));
    if (c.answer == Answer::EqReset)
        Click(main->Find<kv::TControl>("pkbMenuInA"));
    if (c.answer == Answer::Store)
        PickRowFirst(store);
    if (c.answer == Answer::Recall)
        PickRowFirst(recall);

    ChangeUnitWhen([&] { return Up(c.answer); }, Unit::Lost);
    // A window that closes on its own timer (the lock waits for the unit's acknowledgement) is stepped
    // until it closes; a modal one with its result set is closing, its loop ends once this step returns.
    steps.push_back([&, replied = false]() mutable {
        if (!std::exchange(replied, true))
            Reply(c.answer);
        kv::TCustomForm* d = Dialog(c.answer);
        const auto open = [d] { return d && d->Visible() && d->ModalResult() == kv::mrNone; };
        if (open())
            Step(stepMs);
        return !open();
    });
    OpenDialog(c);
    EXPECT_FALSE(Up(c.answer));
    factoryItem->SetVisible(false);
    ASSERT_TRUE(RunUntil([&] { return !AnyModal(); }, 2000));

    // Nothing waits for the unit: no progress window, the main window takes input, no link to queue on
    // and no transfer under way.
    EXPECT_FALSE(process->Visible());
    EXPECT_TRUE(main->Enabled());
    EXPECT_EQ(main->MainLink().Link(), nullptr);
    EXPECT_FALSE(main->MainLink().TransferWatchdogRunning());
    EXPECT_EQ(main->MainLink().DownloadRecord(), 0);
    // As offline, a recall leaves only its state, which the next connection clears.
    EXPECT_EQ(main->MainLink().GetTransferState(), c.answer == Answer::Recall ? tsRecall : tsIdle);
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{main->GetLangText(c.message)}
                                  : std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(ExpectEditorGoesOn(Unit::Lost));

    // What the action does offline.
    switch (c.answer) {
    case Answer::Open:
        EXPECT_EQ(std::string(model.Image().begin() + 2, model.Image().begin() + 712),
                  preset.substr(16, 710));
        break;
    case Answer::Store:
        EXPECT_EQ(store->PresetName(2), "Answered      ");
        break;
    case Answer::Copy:
        EXPECT_EQ(model.GetGain(1), model.GetGain(0));
        break;
    case Answer::Link:
        EXPECT_EQ(model.GetLinkMask(0), 0b11);
        break;
    case Answer::EqReset:
        for (int band = 0; band < 8; ++band)
            EXPECT_EQ(model.GetPeqBand(0, band), LUnitControl::GetDefaultPeqBand(0, band)) << band;
        break;
    default:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AnsweredAfterLossTest,
    ::testing::Values(AnswerCase{"Download", Answer::Download, "File", "Download", "SID_INFO_CON_FIRST"},
                      AnswerCase{"OpenPresetFile", Answer::Open, "File", "Open", nullptr},
                      AnswerCase{"StoreName", Answer::Store, nullptr, "bStore", nullptr},
                      AnswerCase{"RecallName", Answer::Recall, nullptr, "bRecall", nullptr},
                      AnswerCase{"Lock", Answer::Lock, "", "Lock", nullptr},
                      AnswerCase{"FactoryDefault", Answer::FactoryDefault, "File", "FactoryDefault",
                                 "SID_INFO_CON_FIRST"},
                      AnswerCase{"CopyGrid", Answer::Copy, "", "Copy", nullptr},
                      AnswerCase{"LinkGrid", Answer::Link, "", "Link", nullptr},
                      AnswerCase{"TestSignal", Answer::TestTone, "", "TestTone", nullptr},
                      AnswerCase{"EqReset", Answer::EqReset, nullptr, "ldbEqResetInA", nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace menu_under_dialog_test
