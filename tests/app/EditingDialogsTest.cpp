// The preset lists and name dialog, the link, copy and EQ reset dialogs and the channel name dialogs on
// a recording context, without the main window: the user's clicks and keys go through the window
// system's path, and the test reads what each dialog asks of the window and the link.

#include "app/FChNameList.h"
#include "app/FChannelName.h"
#include "app/FCopy.h"
#include "app/FLinkSel.h"
#include "app/FPeqRst.h"
#include "app/FRecallPreset.h"
#include "app/FStoreName.h"
#include "app/FStorePreset.h"
#include "app/Registration.h"
#include "link/UnitImage.h"
#include "panels/PkBmpButton.h"
#include "platform/core/CodePage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "tests/app/DialogInput.h"
#include "tests/app/RecordingDialogContext.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace kv;

namespace {

using dialoginput::Click;
using dialoginput::ClickAt;
using dialoginput::Type;

TControl* Control(TComponent& form, const char* name) {
    return dynamic_cast<TControl*>(form.FindComponent(name));
}

// Selects an item of a drop-down list with two clicks: the drop button, then the item.
void ChooseItem(TComboBox* list, int item) {
    dialoginput::ChooseItem(list, item);
    ASSERT_EQ(list->ItemIndex(), item);
}

class EditingDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("KORVANE_LOOPBACK_ONLY", "1");
        RegisterEditorClasses();
    }
    void SetUp() override {
        // The application's main window stands apart: closing a dialog never ends the program.
        standIn = Application->CreateForm<TForm>();
    }
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            delete *it;
        delete standIn;
        CodePage::SetSystem("");
        Application->Initialize();
    }

    template <class F> F* Make() {
        F* dialog = Application->CreateForm<F>([&](F& d) { d.SetContext(&context); });
        made.push_back(dialog);
        return dialog;
    }

    // Shows `form` modally, as the window opens it; inside its loop the user acts, and a dialog the
    // user left open is cancelled so that a failed step never holds the test.
    static void RunModal(TCustomForm& form, const std::function<void()>& user) {
        QTimer::singleShot(0, [&] {
            user();
            if (form.Modal() && form.ModalResult() == mrNone)
                form.SetModalResult(mrCancel);
        });
        form.ShowModal();
    }

    // The calls recorded under one name, in order, with their arguments.
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& c : context.calls)
            if (c.rfind(name + "(", 0) == 0 || c == name)
                out.push_back(c);
        return out;
    }

    RecordingDialogContext context;
    TForm* standIn = nullptr;
    std::vector<TForm*> made;
};

// ---- the preset lists and the name dialog ----

class PresetDialogsTest : public EditingDialogsTest {
protected:
    void SetUp() override {
        EditingDialogsTest::SetUp();
        recall = Make<TfmRecallPreset>();
        store = Make<TfmStorePreset>();
        name = Make<TfmStoreName>();
        HandPresetDialogs(store, recall, name);
    }
    // The user clicks data row `row` (1 = the first) of the list.
    static void Pick(TPresetListForm& list, int row) {
        auto* table = qobject_cast<QTableWidget*>(list.vledPresetName->Widget());
        ASSERT_NE(table, nullptr);
        QTableWidgetItem* cell = table->item(row - 1, 1);
        ASSERT_NE(cell, nullptr);
        table->scrollToItem(cell);
        ClickAt(table->viewport(), table->visualItemRect(cell).center());
    }

    TfmRecallPreset* recall = nullptr;
    TfmStorePreset* store = nullptr;
    TfmStoreName* name = nullptr;
};

// Picking U03, typing over its name and Enter stores user index 2 with the 14-byte name; the lists learn
// the name when the unit acknowledged the store, or when there is no unit, never from a store the
// connected unit did not take.
TEST_F(PresetDialogsTest, StorePicksARowAndNamesItWhereTheStoreTookEffect) {
    struct Case {
        const char* what;
        bool connected, acknowledged;
        const char* listed; // store row 2 and recall row 3 afterwards
    } cases[] = {
        {"connected, acknowledged", true, true, "Bar           "},
        {"connected, never acknowledged", true, false, "Hall          "},
        {"offline", false, false, "Bar           "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.calls.clear();
        context.send.connected = c.connected;
        context.storeAcknowledged = c.acknowledged;
        store->SetPresetName(2, "Hall          ");
        recall->SetPresetName(3, "Hall          ");
        std::string title, shown;
        RunModal(*store, [&] {
            Pick(*store, 3);
            ASSERT_TRUE(name->Visible());
            title = name->lTitle->Caption();
            shown = name->edName->Text();
            // The whole name is selected: typing replaces it.
            Type(*name, "Bar", Qt::Key_Return);
        });
        EXPECT_EQ(title, "U03 : ");
        EXPECT_EQ(shown, "Hall");
        EXPECT_FALSE(name->Visible());
        EXPECT_FALSE(store->Visible());
        EXPECT_EQ(context.calls, std::vector<std::string>{"StorePresetToDevice(2,Bar           )"});
        EXPECT_EQ(store->PresetName(2), c.listed);
        EXPECT_EQ(recall->PresetName(3), c.listed);
        EXPECT_TRUE(context.send.sent.empty());
    }
}

// A recall pick shows the name only and OK asks the recall of the row's preset number; Cancel in the
// name dialog goes back to the list and asks nothing.
TEST_F(PresetDialogsTest, RecallAsksTheRecallOfThePickedPreset) {
    struct Case {
        int row;
        const char* title;
        std::vector<std::string> calls;
    } cases[] = {{1, "F00 : ", {"RecallPresetFromDevice(0)"}}, {6, "U05 : ", {"RecallPresetFromDevice(5)"}}};
    context.send.connected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        context.calls.clear();
        std::string title;
        bool editable = true;
        RunModal(*recall, [&] {
            Pick(*recall, c.row);
            title = name->lTitle->Caption();
            editable = name->edName->Enabled();
            Click(name->btnOK);
        });
        EXPECT_EQ(title, c.title);
        EXPECT_FALSE(editable);
        EXPECT_FALSE(recall->Visible());
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_EQ(recall->PresetName(c.row - 1), "Default Preset");
    }

    context.calls.clear();
    bool listOpen = false;
    RunModal(*recall, [&] {
        Pick(*recall, 2);
        Click(name->bnCancel);
        listOpen = recall->Visible() && !name->Visible();
        Click(recall->bnCancel);
    });
    EXPECT_TRUE(listOpen);
    EXPECT_TRUE(context.calls.empty());
}

// The lists and the name dialog forget each other when one is freed: OK after the recall list is gone
// names the preset in the store list, and a pick after the name dialog is gone opens nothing.
TEST_F(PresetDialogsTest, FreedDialogsAreForgotten) {
    std::erase(made, static_cast<TForm*>(recall));
    delete recall;
    recall = nullptr;
    RunModal(*store, [&] {
        Pick(*store, 5);
        Type(*name, "Kick", Qt::Key_Return);
    });
    EXPECT_EQ(store->PresetName(4), "Kick          ");

    std::erase(made, static_cast<TForm*>(name));
    delete name;
    name = nullptr;
    bool listOpen = false;
    RunModal(*store, [&] {
        Pick(*store, 2);
        listOpen = store->Visible();
        Click(store->bnCancel);
    });
    EXPECT_TRUE(listOpen);
    EXPECT_EQ(context.calls, std::vector<std::string>{"StorePresetToDevice(4,Kick          )"});
}

// ---- the link dialog ----

// The grid as the window's refresh loads it, clicks on grid buttons, then Set: the masks, and for every
// channel that newly joins a master (or leaves one) its caption and a copy of the master's settings (not
// the full copy), one resync, the curve buttons and the gain page; a grid equal to the masks asks
// nothing.
TEST_F(EditingDialogsTest, LinkGridSetAppliesTheChoiceOnce) {
    using Masks = std::array<int, 6>;
    constexpr Masks alone{1, 2, 1, 2, 4, 8};
    struct Case {
        const char* what;
        Masks before;
        std::vector<std::pair<int, int>> clicks; // row, column
        Masks after;
        std::vector<std::pair<int, int>> joins; // master, new member (itself for one that left a master)
    } cases[] = {
        {"Out2 and Out3 follow Out1", alone, {{3, 2}, {4, 2}}, {1, 2, 7, 0, 0, 8}, {{2, 3}, {2, 4}}},
        {"InB follows InA", alone, {{1, 0}}, {3, 0, 1, 2, 4, 8}, {{0, 1}}},
        {"Out2 leaves Out1 and stands alone", {1, 2, 3, 0, 4, 8}, {{3, 3}}, alone, {{3, 3}}},
        {"nothing changed", alone, {{4, 4}}, alone, {}},
    };
    auto* dialog = Make<TfmLinkSel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.linkMasks = c.before;
        dialog->ShowModelLinks();
        context.calls.clear();
        RunModal(*dialog, [&] {
            for (const auto& [row, column] : c.clicks)
                Click(dialog->LinkButton(row, column));
            Click(Control(*dialog, "bnSet"));
        });
        EXPECT_FALSE(dialog->Visible());
        EXPECT_EQ(context.linkMasks, c.after);
        // Each new member is named after its master as it takes the master's settings, not the full copy.
        std::vector<std::string> copies;
        for (const auto& [master, member] : c.joins) {
            const std::string pair = std::to_string(master) + "," + std::to_string(member);
            copies.push_back("CopyChannelSettings(" + pair + ",0)");
            const auto at = std::find(context.calls.begin(), context.calls.end(), copies.back());
            ASSERT_NE(at, context.calls.begin());
            EXPECT_EQ(*(at - 1), "ShowLinkCaption(" + pair + ")");
        }
        EXPECT_EQ(Calls("CopyChannelSettings"), copies);
        const bool changed = c.before != c.after;
        EXPECT_EQ(Calls("ResyncAfterLink").size(), changed ? 1u : 0u);
        EXPECT_EQ(Calls("SetOverlayButtonsVisible").size(), changed ? 6u : 0u);
        if (changed) {
            for (int ch = 0; ch <= 5; ++ch) {
                const bool lone = (c.after[static_cast<size_t>(ch)] & img::SideBit(ch)) != 0;
                EXPECT_EQ(std::count(context.calls.begin(), context.calls.end(),
                                     "SetOverlayButtonsVisible(" + std::to_string(ch) + "," +
                                         std::to_string(lone ? 1 : 0) + ")"),
                          1)
                    << ch;
            }
            ASSERT_FALSE(context.calls.empty());
            EXPECT_EQ(context.calls.back(), "ShowGainPage");
        } else {
            EXPECT_TRUE(context.calls.empty());
        }
        EXPECT_TRUE(context.send.sent.empty());
    }
}

// Exit after clicks puts the grid back to the model's masks and asks nothing.
TEST_F(EditingDialogsTest, LinkGridExitRestoresTheModelsLinks) {
    auto* dialog = Make<TfmLinkSel>();
    context.linkMasks = {1, 2, 3, 0, 4, 8};
    dialog->ShowModelLinks();
    context.calls.clear();
    RunModal(*dialog, [&] {
        Click(dialog->LinkButton(3, 3));
        Click(dialog->LinkButton(5, 4));
        Click(Control(*dialog, "bnExit"));
    });
    EXPECT_FALSE(dialog->Visible());
    EXPECT_TRUE(dialog->LinkButton(3, 2)->Down());
    EXPECT_FALSE(dialog->LinkButton(3, 3)->Down());
    EXPECT_TRUE(dialog->LinkButton(5, 5)->Down());
    EXPECT_FALSE(dialog->LinkButton(5, 4)->Down());
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(context.linkMasks, (std::array<int, 6>{1, 2, 3, 0, 4, 8}));
}

// ---- the copy dialog ----

// A copy from one channel onto another of its side asks the full copy, and stops the level poll first
// when the unit is connected (the read-back after the copy restarts it); the dialog stays open.
TEST_F(EditingDialogsTest, CopyAsksTheFullCopyAndStopsThePollWhenConnected) {
    struct Case {
        const char* what;
        bool connected, outputs;
        int from, to;
        const char* copy;
        bool pollStopped;
    } cases[] = {
        {"Out1 onto Out3, connected", true, true, 0, 2, "CopyChannelSettings(2,4,1)", true},
        {"InB onto InA, offline", false, false, 1, 0, "CopyChannelSettings(1,0,1)", false},
        {"Out2 onto itself, connected", true, true, 1, 1, "CopyChannelSettings(3,3,1)", false},
    };
    auto* copy = Make<TfmCopy>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.calls.clear();
        context.send.calls.clear();
        context.send.connected = c.connected;
        bool open = false;
        RunModal(*copy, [&] {
            ChooseItem(c.outputs ? copy->cbOutSource : copy->cbInSource, c.from);
            ChooseItem(c.outputs ? copy->cbOutDestination : copy->cbInDestination, c.to);
            Click(c.outputs ? copy->bnOutChCopy : copy->bnInChCopy);
            open = copy->Visible();
            Click(copy->bnExit);
        });
        EXPECT_TRUE(open);
        EXPECT_FALSE(copy->Visible());
        EXPECT_EQ(context.calls, std::vector<std::string>{c.copy});
        EXPECT_EQ(context.send.calls,
                  c.pollStopped ? std::vector<std::string>{"StopLevelPoll"} : std::vector<std::string>{});
    }
}

// ---- the EQ reset dialog ----

// OK resets the EQ the page named: a channel's PEQ (0..5) or an input's graphic EQ (6, 7); Cancel and a
// target outside them ask nothing.
TEST_F(EditingDialogsTest, EqResetAsksTheResetOfItsTarget) {
    struct Case {
        int target;
        bool ok;
        std::vector<std::string> calls;
    } cases[] = {
        {0, true, {"SendAllPeqBands(0)"}},
        {5, true, {"SendAllPeqBands(5)"}},
        {6, true, {"SendAllGeqBands(6)"}},
        {7, true, {"SendAllGeqBands(7)"}},
        {3, false, {}},
        {8, true, {}},
    };
    auto* reset = Make<TfmPeqRst>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.ok ? " OK" : " Cancel"));
        context.calls.clear();
        reset->SetChannel(c.target);
        RunModal(*reset, [&] { Click(c.ok ? reset->btnOK : reset->btnCancel); });
        EXPECT_FALSE(reset->Visible());
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_TRUE(context.send.sent.empty());
    }
}

// ---- the channel name dialogs ----

std::array<uint8_t, 8> NameBytes(const std::string& bytes) {
    std::array<uint8_t, 8> name{};
    std::copy(bytes.begin(), bytes.end(), name.begin());
    return name;
}

// The one-channel dialog: a typed name and Enter apply it as 8 bytes of the user's code page,
// zero-padded and cut at a character's end; Cancel applies nothing.
TEST_F(EditingDialogsTest, ChannelNameAppliesTheTypedNameAsEightBytes) {
    struct Case {
        const char* codePage;
        QString typed;
        bool ok;
        std::string bytes; // channel 3's name afterwards
        std::vector<std::string> calls;
    } cases[] = {
        {"CP1252", "Sub", true, "Sub", {"ApplyChannelName(3,Sub)"}},
        {"CP1252", "Subwoofer", true, "Subwoofe", {"ApplyChannelName(3,Subwoofe)"}},
        // Five double-byte characters: the first four fill the 8 bytes.
        {"GBK",
         QString::fromUtf8("汉字汉字汉"),
         true,
         "\xBA\xBA\xD7\xD6\xBA\xBA\xD7\xD6",
         {"ApplyChannelName(3,\xBA\xBA\xD7\xD6\xBA\xBA\xD7\xD6)"}},
        {"CP1252", "Other", false, "Old", {}},
    };
    auto* dialog = Make<TfmChannelName>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CodePage::SetSystem(c.codePage);
        context.calls.clear();
        context.channelNames[3] = NameBytes("Old");
        // As the overview's label opens it: the channel and the shown name, blanks cut.
        dialog->SetChannel(3);
        dialog->SetNameText("Old  ");
        std::string label, shown;
        RunModal(*dialog, [&] {
            label = dialog->lbChannel->Caption();
            shown = dialog->edName->Text();
            Type(*dialog, c.typed, c.ok ? Qt::Key_Return : Qt::Key_unknown);
            if (!c.ok)
                Click(dialog->bnCancel);
        });
        EXPECT_EQ(label, "Out2 :");
        EXPECT_EQ(shown, "Old");
        EXPECT_FALSE(dialog->Visible());
        EXPECT_EQ(context.calls, c.calls);
        EXPECT_EQ(context.channelNames[3], NameBytes(c.bytes));
    }
}

// The list dialog shows the six names and Set applies only those the user changed, in channel order;
// a name typed over with the same text is not applied.
TEST_F(EditingDialogsTest, ChannelNameListAppliesOnlyChangedNames) {
    auto* list = Make<TfmChNameList>();
    context.channelNames[0] = NameBytes("Kick");
    context.channelNames[4] = NameBytes("Top");
    std::vector<std::string> shown;
    RunModal(*list, [&] {
        for (TEdit* box : list->edNames)
            shown.push_back(box ? box->Text() : "<missing>");
        // Click a box, select its text, type over it.
        for (const auto& [ch, text] :
             std::vector<std::pair<int, QString>>{{0, "Kick"}, {5, "Fill"}, {1, "Bass"}}) {
            Click(list->edNames[ch]);
            QTest::keyClick(list->Widget()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            Type(*list, text);
        }
        Click(list->btnOK);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Kick", "", "", "", "Top", ""}));
    EXPECT_FALSE(list->Visible());
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"ApplyChannelName(1,Bass)", "ApplyChannelName(5,Fill)"}));
    EXPECT_EQ(context.channelNames[1], NameBytes("Bass"));

    context.calls.clear();
    RunModal(*list, [&] { Click(list->btnOK); });
    EXPECT_TRUE(context.calls.empty());
}

} // namespace
