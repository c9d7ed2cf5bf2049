/*
 * Checks the master manager behind a plot: it holds one manager per kind of plot object, numbers
 * and announces additions, spreads settings such as editability and swapped axes to old and new
 * objects, and drives the properties editor. The editor is replaced by FakeEditor, which the
 * fixture installs through gSetPlotEditorFormFactory. Each fake writes its calls to a log in a
 * Shared block that outlives the fakes, because the manager frees them itself. Tests open the
 * editor with EditProperties or CreateEditorForm and then either change the plot and check what
 * the fake received, or change the fake's settings and push them back with BasicPropertyChanged.
 */
#include "plot/gPlotMasterManager.h"

#include "plot/gPlotComponent.h"
#include "plot/gPlotLayoutManager.h"
#include "plot/gPlotTranslation.h"
#include "plot/gXYPlot.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdButtons.h"

#include <QGuiApplication>
#include <QScreen>

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

namespace kvtest {
using namespace kv;

namespace {

// The editor as the master manager sees it: every call written down, page controls with a page count
// each, and name pickers that show a text.
class FakeEditor : public IgPlotEditorForm {
public:
    // Held by the fixture rather than by any editor, so counts, log and hooks can still be read
    // after the manager has destroyed the fakes.
    struct Shared {
        std::vector<std::string> log;
        // Comparing created with destroyed shows that each editor is freed exactly once, even when
        // showing it throws.
        int created = 0, destroyed = 0;
        // What each new editor does when shown modally: turn its page controls.
        std::map<TgPlotEditorPageControl, int> turnTo;
        // Runs at the start of the destructor, while the editor's master pointer is still set, to
        // see what the manager still holds at that moment.
        std::function<void(FakeEditor&)> onDestroy;
        // The newest editor, or null once that editor is destroyed; the fixture's Editor()
        // dereferences it.
        FakeEditor* current = nullptr;
        bool released = false;
    };

    // Each page control starts on page 0 of 3; tests may narrow a count to see how a saved index
    // beyond it is handled.
    explicit FakeEditor(Shared& shared) : s(shared) {
        ++s.created;
        s.current = this;
        for (int i = 0; i < kPlotEditorPageControlCount; ++i)
            pages[static_cast<TgPlotEditorPageControl>(i)] = {0, 3};
    }
    // onDestroy runs before current is cleared, so the hook still sees a live editor.
    ~FakeEditor() override {
        if (s.onDestroy)
            s.onDestroy(*this);
        ++s.destroyed;
        if (s.current == this)
            s.current = nullptr;
    }

    void Note(const std::string& text) { s.log.push_back(text); }

    bool IsClosing() const override { return closing; }
    void SetMaster(TgPlotMasterManager* m) override { master = m; }
    void SetPlotComponent(TgPlotComponent* p) override { plot = p; }
    void SetOnClose(TNotifyEvent h) override { onClose = std::move(h); }
    void SetFormTranslationMethod(std::function<void(TComponent*)> m) override { translate = std::move(m); }
    // Records only whether both the layout manager and the translation manager were passed.
    void SetLayoutViewer(TgPlotMasterManager*, TgPlotLayoutManager* l, TgPlotTranslationManager* t) override {
        layoutViewerSet = l && t;
    }
    TCustomForm* Form() override { return form; }
    // The lists hold names, so tests compare them with the plot's object names; a delete removes
    // every entry with that name.
    void ListBoxAppend(TgPlotEditorKind k, TgPlotObject* o) override { lists[k].push_back(o->Name()); }
    void ListBoxDelete(TgPlotEditorKind k, TgPlotObject* o) override { std::erase(lists[k], o->Name()); }
    void ListBoxSelect(TgPlotEditorKind k, int i) override { selected[k] = i; }
    void UpdateAll() override { Note("UpdateAll"); }
    void UpdateToolBarEdit() override { Note("UpdateToolBarEdit"); }
    void UpdateLegendEdit() override { Note("UpdateLegendEdit"); }
    void UpdateTableEdit() override { Note("UpdateTableEdit"); }
    void UpdateXAxesEdit() override { Note("UpdateXAxesEdit"); }
    void UpdateYAxesEdit() override { Note("UpdateYAxesEdit"); }
    void UpdateDataViewEdit() override { Note("UpdateDataViewEdit"); }
    void UpdateChannelEdit() override { Note("UpdateChannelEdit"); }
    void UpdateDataCursorEdit() override { Note("UpdateDataCursorEdit"); }
    void UpdateLimitEdit() override { Note("UpdateLimitEdit"); }
    void UpdateLabelEdit() override { Note("UpdateLabelEdit"); }
    // A picker never set reads as empty, because map operator[] inserts an empty text.
    std::string NamePickerText(TgPlotEditorNamePicker p) override { return pickers[p]; }
    void NamePickerDropDown(TgPlotEditorNamePicker p) override {
        Note("DropDown " + std::to_string(static_cast<int>(p)));
    }
    void SetNamePickerText(TgPlotEditorNamePicker p, const std::string& t) override { pickers[p] = t; }
    // Each page entry holds the active index first and the page count second.
    int PageCount(TgPlotEditorPageControl pc) override { return pages[pc].second; }
    int ActivePageIndex(TgPlotEditorPageControl pc) override { return pages[pc].first; }
    void SetActivePageIndex(TgPlotEditorPageControl pc, int i) override { pages[pc].first = i; }
    void ShowMainPage(const std::string& caption) override { mainPage = caption; }
    void SetChannelAddRemoveVisible(bool v) override { addRemoveVisible = v; }
    TgPlotEditorSettings& PlotSettings() override { return settings; }
    void SetFileFolders(const std::string& p, const std::string& d, const std::string& a) override {
        folders = p + "|" + d + "|" + a;
    }
    void SetLogControls(bool a, bool d, bool f) override { logControls = {a, d, f}; }
    // 300 x 201 is the size the manager centres on the screen; the odd height shows that the
    // halving rounds down.
    int FormWidth() override { return 300; }
    int FormHeight() override { return 201; }
    void SetFormPosition(int l, int t) override { position = {l, t}; }
    // Stands in for a modal run: it turns the pages as a user would, runs the test hook while
    // shown and reports closing before returning, so the manager sees the whole session inside
    // this one call.
    void ShowModal() override {
        Note("ShowModal");
        for (auto [pc, i] : s.turnTo)
            pages[pc].first = i;
        if (onShow)
            onShow();
        if (onClose)
            onClose(nullptr);
    }
    void ShowStayOnTop() override { Note("ShowStayOnTop"); }
    // The manager hands the form back here; the fake deletes itself, so nothing may touch it after
    // this call.
    void Release() override {
        s.released = true;
        delete this;
    }

    Shared& s;
    TgPlotMasterManager* master = nullptr;
    TgPlotComponent* plot = nullptr;
    TNotifyEvent onClose;
    std::function<void(TComponent*)> translate;
    std::function<void()> onShow;
    bool layoutViewerSet = false;
    // Set by tests to mimic an editor that is closing, which the manager must leave alone.
    bool closing = false;
    // Null unless a test supplies a form to translate.
    TCustomForm* form = nullptr;
    std::map<TgPlotEditorKind, std::vector<std::string>> lists;
    std::map<TgPlotEditorKind, int> selected;
    std::map<TgPlotEditorNamePicker, std::string> pickers;
    std::map<TgPlotEditorPageControl, std::pair<int, int>> pages;
    std::string mainPage, folders;
    bool addRemoveVisible = false;
    TgPlotEditorSettings settings;
    std::tuple<bool, bool, bool> logControls{};
    TPoint position{};
};

// Every test gets fakes from the editor factory, which is reset at the end so no later test keeps
// a factory bound to this fixture's Shared block.
class MasterManager : public ::testing::Test {
protected:
    void SetUp() override {
        gSetPlotEditorFormFactory([this](TgPlotComponent*) { return std::make_unique<FakeEditor>(shared); });
    }
    void TearDown() override { gSetPlotEditorFormFactory(nullptr); }

    // Valid only while an editor exists; after a modal run or a release, current is null.
    FakeEditor& Editor() { return *shared.current; }

    FakeEditor::Shared shared;
};

} // namespace

TEST_F(MasterManager, AFreshManagerHoldsEveryManagerAndThePlotStartsEmpty) {
    // A bare TgPlotComponent, unlike the TgXYPlot used further down, starts with no channels,
    // axes, toolbars or labels.
    TgPlotComponent plot(nullptr);
    TgPlotMasterManager* m = plot.Master();
    EXPECT_TRUE(m->ToolBarManager() && m->LegendManager() && m->TableManager() && m->XAxisManager() &&
                m->YAxisManager() && m->ChannelManager() && m->DataViewManager() && m->DataCursorManager() &&
                m->LimitManager() && m->LabelManager() && m->AnnotationManager() && m->TranslationManager() &&
                m->LayoutManager() && m->PlotObjectManager());
    EXPECT_TRUE(m->UserCanEditObjects());
    EXPECT_FALSE(m->XYAxesReverse());
    EXPECT_EQ(plot.ChannelCount() + plot.XAxisCount() + plot.ToolBarCount() + plot.LabelCount(), 0);
    EXPECT_EQ(m->PlotObjectManager()->Count(), 2) << "only the data view's two level objects";
}

TEST_F(MasterManager, AddReturnsTheNewIndexAndFiresTheAddEventOncePerCall) {
    TgPlotComponent plot(nullptr);
    std::vector<int> added;
    // The plot, not the master, is the sender of add events.
    plot.OnAddChannel = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, &plot);
        added.push_back(index);
    };
    EXPECT_EQ(plot.Master()->AddChannel(), 0);
    EXPECT_EQ(plot.Master()->AddChannel(), 1);
    EXPECT_EQ(added, (std::vector<int>{0, 1}));
    EXPECT_TRUE(dynamic_cast<TgXYPlotChannel*>(plot.GetChannel(1)));
    // Names count from 1 while indices count from 0.
    EXPECT_EQ(plot.GetChannel(1)->Name(), "Channel 2");

    // Every kind's Add, through the plot.
    const std::vector<std::pair<std::function<int()>, std::function<int()>>> kinds = {
        {[&] { return plot.AddXAxis(); }, [&] { return plot.XAxisCount(); }},
        {[&] { return plot.AddYAxis(); }, [&] { return plot.YAxisCount(); }},
        {[&] { return plot.AddDataView(); }, [&] { return plot.DataViewCount(); }},
        {[&] { return plot.AddDataCursor(); }, [&] { return plot.DataCursorCount(); }},
        {[&] { return plot.AddLegend(); }, [&] { return plot.LegendCount(); }},
        {[&] { return plot.AddTable(); }, [&] { return plot.TableCount(); }},
        {[&] { return plot.AddToolBar(); }, [&] { return plot.ToolBarCount(); }},
        {[&] { return plot.AddLimit(); }, [&] { return plot.LimitCount(); }},
        {[&] { return plot.AddLabel(); }, [&] { return plot.LabelCount(); }},
        {[&] { return plot.AddAnnotation(); }, [&] { return plot.AnnotationCount(); }},
    };
    // Each kind starts empty on a bare plot, so two adds return 0 and 1 and leave a count of 2.
    for (const auto& [add, count] : kinds) {
        EXPECT_EQ(add(), 0);
        EXPECT_EQ(add(), 1);
        EXPECT_EQ(count(), 2);
    }
}

TEST_F(MasterManager, UserCanEditObjectsReachesNewAndExistingObjects) {
    TgPlotComponent plot(nullptr);
    plot.AddChannel();
    // Switched off between the first add and the others, so the loop covers one object made before
    // and three made after.
    plot.SetUserCanEditObjects(false);
    plot.AddXAxis();
    plot.AddLimit();
    plot.AddAnnotation();
    std::vector<TgPlotObject*> objects = {plot.GetChannel(0), plot.GetXAxis(0), plot.GetLimit(0),
                                          plot.GetAnnotation(0)};
    for (TgPlotObject* o : objects)
        EXPECT_FALSE(o->UserCanEdit()) << o->Name();
    plot.SetUserCanEditObjects(true);
    for (TgPlotObject* o : objects)
        EXPECT_TRUE(o->UserCanEdit()) << o->Name();
}

TEST_F(MasterManager, XYAxesReverseReachesOldAndNewObjectsAndRepaintsAtOnce) {
    std::vector<TObject*> invalidated;
    TgPlotComponent plot(nullptr);
    plot.AddXAxis();
    plot.AddChannel();
    // Expected once, with the master as sender, for the switch alone.
    plot.Master()->OnInvalidateNow = [&](TObject* sender) { invalidated.push_back(sender); };
    plot.SetXYAxesReverse(true);
    EXPECT_EQ(invalidated, (std::vector<TObject*>{plot.Master()}));
    // Objects added after the switch must pick it up as well.
    plot.AddYAxis();
    plot.AddDataView();
    for (TgPlotObject* o :
         {static_cast<TgPlotObject*>(plot.GetXAxis(0)), static_cast<TgPlotObject*>(plot.GetChannel(0)),
          static_cast<TgPlotObject*>(plot.GetYAxis(0)), static_cast<TgPlotObject*>(plot.GetDataView(0))})
        EXPECT_TRUE(o->XYAxesReversed()) << o->Name();
    EXPECT_FALSE(plot.GetXAxis(0)->Horizontal()) << "the layout manager turned the X axis";
    EXPECT_TRUE(plot.GetYAxis(0)->Horizontal());
}

// The master is the sender; the object that changed is known while the callback runs, and only then.
TEST_F(MasterManager, AChangeIsReportedWithTheMasterAsSender) {
    std::vector<TObject*> senders, changing;
    TgPlotComponent plot(nullptr);
    plot.AddChannel();
    plot.Master()->OnChange = [&](TObject* sender) {
        senders.push_back(sender);
        changing.push_back(plot.Master()->ChangingObject());
    };
    // One property change may be reported several times; every report is checked.
    plot.GetChannel(0)->SetVisible(false);
    ASSERT_FALSE(senders.empty());
    for (TObject* s : senders)
        EXPECT_EQ(s, plot.Master());
    for (TObject* c : changing)
        EXPECT_EQ(c, plot.GetChannel(0));
    // Outside the callback no object is changing.
    EXPECT_EQ(plot.Master()->ChangingObject(), nullptr);
}

TEST_F(MasterManager, RemovalsFromTheTranslationListStayThere) {
    TgPlotComponent plot(nullptr);
    plot.AddChannel();
    // Translations are a list of their own; index 0 there is not channel 0.
    plot.AddTranslation("Edit...", "Bearbeiten...");
    EXPECT_EQ(plot.FindReplacement("Edit..."), "Bearbeiten...");
    int removals = 0;
    plot.OnRemoveChannel = [&](TObject*, int) { ++removals; };
    plot.DeleteTranslation(0);
    EXPECT_EQ(plot.TranslationCount(), 0);
    EXPECT_EQ(plot.ChannelCount(), 1);
    EXPECT_EQ(removals, 0);
    // With the entry gone, the text comes back unchanged.
    EXPECT_EQ(plot.FindReplacement("Edit..."), "Edit...");
}

TEST_F(MasterManager, WithoutAFactoryNoEditorOpens) {
    // The factory from SetUp is dropped here, so the plot has no way to make an editor.
    gSetPlotEditorFormFactory(nullptr);
    TgPlotComponent plot(nullptr);
    int opened = 0;
    plot.OnAfterOpenEditor = [&](TObject*) { ++opened; };
    plot.EditProperties();
    plot.Master()->CreateEditorForm();
    EXPECT_EQ(plot.Master()->EditorForm(), nullptr);
    EXPECT_EQ(opened, 0);
}

TEST_F(MasterManager, TheEditorFollowsInsertionsRemovalsAndRenames) {
    // A TgXYPlot comes with a channel, axes, a label named Title, a toolbar and a data cursor, and
    // the editor lists these when it opens.
    TgXYPlot plot(nullptr);
    // A stay-on-top editor remains open, so later changes to the plot reach it.
    plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
    plot.AddLimit();
    plot.EditProperties();
    FakeEditor& e = Editor();
    EXPECT_EQ(e.lists[TgPlotEditorKind::Channel], (std::vector<std::string>{"Channel 1"}));
    EXPECT_EQ(e.lists[TgPlotEditorKind::Label], (std::vector<std::string>{"Title"}));
    EXPECT_EQ(e.selected[TgPlotEditorKind::Table], -1) << "an empty list selects nothing";
    EXPECT_EQ(e.selected[TgPlotEditorKind::XAxis], 0);
    EXPECT_TRUE(e.layoutViewerSet);
    EXPECT_EQ(e.master, plot.Master());
    EXPECT_EQ(e.plot, &plot);

    // The log is cleared so that only calls caused by the next change remain.
    e.s.log.clear();
    plot.AddChannel();
    EXPECT_EQ(e.lists[TgPlotEditorKind::Channel], (std::vector<std::string>{"Channel 1", "Channel 2"}));
    // The new entry is selected at its own index.
    EXPECT_EQ(e.selected[TgPlotEditorKind::Channel], 1);
    EXPECT_NE(std::find(e.s.log.begin(), e.s.log.end(), "UpdateChannelEdit"), e.s.log.end());
    plot.AddAnnotation(); // no page for annotations
    // Deleting channel 0 drops its name from the list and leaves Channel 2.
    plot.DeleteChannel(0);
    EXPECT_EQ(e.lists[TgPlotEditorKind::Channel], (std::vector<std::string>{"Channel 2"}));

    // Pickers that show the old name follow the rename; others keep theirs.
    e.pickers[TgPlotEditorNamePicker::ChannelXAxisName] = "x-axis 1";
    e.pickers[TgPlotEditorNamePicker::LimitXAxisName] = "Other";
    e.pickers[TgPlotEditorNamePicker::DataViewGridXAxisName] = "X-Axis 1";
    e.pickers[TgPlotEditorNamePicker::ChannelYAxisName] = "X-Axis 1";
    e.s.log.clear();
    // The old name is X-Axis 1. ChannelXAxisName holds it in other letter case and still follows,
    // so the match ignores case. ChannelYAxisName holds the same text but is a Y-axis picker and
    // keeps it, and Other matches nothing.
    plot.GetXAxis(0)->SetName("Time");
    EXPECT_EQ(e.pickers[TgPlotEditorNamePicker::ChannelXAxisName], "Time");
    EXPECT_EQ(e.pickers[TgPlotEditorNamePicker::LimitXAxisName], "Other");
    EXPECT_EQ(e.pickers[TgPlotEditorNamePicker::DataViewGridXAxisName], "Time");
    EXPECT_EQ(e.pickers[TgPlotEditorNamePicker::ChannelYAxisName], "X-Axis 1");
    // Exactly two drop-down calls are logged and nothing else, so a rename updates no edit page.
    EXPECT_EQ(e.s.log, (std::vector<std::string>{"DropDown 0", "DropDown 2"}));
    EXPECT_EQ(plot.GetChannel(0)->XAxisName(), "Time") << "the channel followed the rename too";
    plot.GetChannel(0)->SetName("Out");
    // A channel rename reaches the channel pickers in the same way.
    e.pickers[TgPlotEditorNamePicker::DataCursorChannelName] = "Out";
    plot.GetChannel(0)->SetName("Out 2");
    EXPECT_EQ(e.pickers[TgPlotEditorNamePicker::DataCursorChannelName], "Out 2");

    // A closing editor hears nothing more.
    e.closing = true;
    // A closing editor's list is left alone: it still holds one entry after the add.
    plot.AddChannel();
    EXPECT_EQ(e.lists[TgPlotEditorKind::Channel].size(), 1u);
}

TEST_F(MasterManager, EditingAnObjectTurnsToItsPageAndSelectsIt) {
    TgXYPlot plot(nullptr);
    plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
    plot.AddYAxis();
    struct Case {
        TgPlotObject* object;
        const char* page;
        TgPlotEditorKind kind;
        int index;
    };
    const Case cases[] = {
        {plot.GetYAxis(1), "Y-Axes", TgPlotEditorKind::YAxis, 1},
        {plot.GetXAxis(0), "X-Axes", TgPlotEditorKind::XAxis, 0},
        {plot.GetDataCursor(0), "Cursors", TgPlotEditorKind::DataCursor, 0},
        {plot.GetToolBar(0), "ToolBar", TgPlotEditorKind::ToolBar, 0},
        {plot.GetDataView(0), "Data View", TgPlotEditorKind::DataView, 0},
    };
    for (const Case& c : cases) {
        // EditObject opens or reuses the editor, shows the object's page and selects the object's
        // index in that kind's list.
        plot.Master()->EditObject(c.object);
        EXPECT_EQ(Editor().mainPage, c.page);
        EXPECT_EQ(Editor().selected[c.kind], c.index) << c.page;
    }
    // Set by hand so that any page change would show.
    Editor().mainPage = "kept";
    plot.Master()->EditObject(plot.GetLabel(0));
    EXPECT_EQ(Editor().mainPage, "kept") << "labels keep the current page";
    EXPECT_EQ(shared.created, 1) << "a stay-on-top editor is made once";
}

TEST_F(MasterManager, AModalEditorIsANewFormEachTimeOpeningOnTheSavedPages) {
    TgXYPlot plot(nullptr);
    std::vector<std::string> opened;
    // The sender is the master, and UpdateAll is the last call logged, so the event fires after
    // the editor is filled and before ShowModal logs.
    plot.OnAfterOpenEditor = [&](TObject* sender) {
        opened.push_back(sender == plot.Master() ? "master" : "other");
        EXPECT_EQ(shared.log.back(), "UpdateAll") << "fired before the form shows";
    };
    // Simulates a user who leaves the channel pages on page 2 and the custom grid lines on page 1.
    shared.turnTo = {{TgPlotEditorPageControl::ChannelPageControl, 2},
                     {TgPlotEditorPageControl::DataViewGridLinesCustomPageControl, 1}};
    plot.EditProperties();
    // A modal editor is made, shown and freed inside EditProperties, and the manager keeps the
    // page indices it ended on.
    EXPECT_EQ(plot.Master()->EditorForm(), nullptr);
    EXPECT_EQ(shared.created, 1);
    EXPECT_EQ(shared.destroyed, 1);
    EXPECT_EQ(plot.Master()->PageControlIndex(TgPlotEditorPageControl::ChannelPageControl), 2);

    // The next one opens where the last closed; an index past a control's pages leaves that control.
    shared.turnTo.clear();
    std::map<TgPlotEditorPageControl, int> seen;
    int before = shared.created;
    // Each new fake records the pages it is shown on; this one's custom grid-lines control has
    // only 1 page.
    gSetPlotEditorFormFactory([&](TgPlotComponent*) {
        auto e = std::make_unique<FakeEditor>(shared);
        e->pages[TgPlotEditorPageControl::DataViewGridLinesCustomPageControl] = {0, 1};
        // raw is used only during ShowModal, before the manager frees the editor.
        e->onShow = [&, raw = e.get()] {
            for (auto& [pc, v] : raw->pages)
                seen[pc] = v.first;
        };
        return e;
    });
    plot.EditProperties();
    EXPECT_EQ(shared.created, before + 1);
    // The channel control's saved 2 is below its 3 pages and is restored; the grid-lines control's
    // saved 1 is not below its 1 page, so that control stays at 0.
    EXPECT_EQ(seen[TgPlotEditorPageControl::ChannelPageControl], 2);
    EXPECT_EQ(seen[TgPlotEditorPageControl::DataViewGridLinesCustomPageControl], 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"master", "master"}));

    // A failure while open still frees the form.
    gSetPlotEditorFormFactory([&](TgPlotComponent*) {
        auto e = std::make_unique<FakeEditor>(shared);
        // Throws from inside the show, after the form has been made.
        e->onShow = [] { throw EKvError("broken page"); };
        return e;
    });
    // The error reaches the caller and the form is still freed: created equals destroyed and no
    // editor stays registered.
    EXPECT_THROW(plot.EditProperties(), EKvError);
    EXPECT_EQ(plot.Master()->EditorForm(), nullptr);
    EXPECT_EQ(shared.created, shared.destroyed);
}

TEST_F(MasterManager, AStayOnTopEditorLivesUntilItClosesAndIsReleasedThen) {
    TgXYPlot plot(nullptr);
    plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
    int closed = 0;
    plot.OnAfterCloseEditor = [&](TObject*) { ++closed; };
    // A stay-on-top editor is shown without waiting for it, so the form still exists after
    // EditProperties returns.
    plot.EditProperties();
    ASSERT_NE(plot.Master()->EditorForm(), nullptr);
    EXPECT_EQ(shared.log.back(), "ShowStayOnTop");
    // Fires the close handler the manager installed, as the form would when closed; the manager
    // answers with Release, which deletes the fake, so Editor() is not used after this.
    Editor().onClose(nullptr);
    EXPECT_TRUE(shared.released);
    EXPECT_EQ(plot.Master()->EditorForm(), nullptr);
    EXPECT_EQ(closed, 1);
}

TEST_F(MasterManager, DestroyingThePlotFreesTheEditorBeforeAnyManager) {
    bool managersThere = false;
    int toolBarsThen = -1;
    // Runs inside the editor's destructor and asks the master for its managers; the expected
    // results hold only if they are still alive at that point.
    shared.onDestroy = [&](FakeEditor& e) {
        managersThere = e.master->ToolBarManager() && e.master->LayoutManager() && e.master->ChannelManager();
        toolBarsThen = e.master->ToolBarManager() ? e.master->ToolBarManager()->Count() : -1;
    };
    {
        TgXYPlot plot(nullptr);
        plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
        plot.EditProperties();
    }
    EXPECT_EQ(shared.destroyed, 1);
    EXPECT_TRUE(managersThere);
    // The TgXYPlot's single toolbar is still counted while the editor goes away.
    EXPECT_EQ(toolBarsThen, 1);
}

TEST_F(MasterManager, TheControlPageIsFilledFromThePlotAndWrittenBack) {
    TgXYPlot plot(nullptr);
    plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
    // Each setting below is expected to appear on the fake's control page when it opens.
    plot.SetUserCanAddRemoveChannels(true);
    plot.SetOuterMarginLeft(7);
    plot.SetTitleText("Gain");
    plot.GetLabel(0)->Font()->SetName("Verdana");
    plot.SetDefaultPropertyDirectory("/p");
    plot.SetDefaultDataDirectory("/d");
    plot.SetDefaultAnnotationDirectory("/a");
    TempDir dir; // activating the log creates the file
    plot.SetLogFileName(dir / "run.log");
    plot.EditProperties();
    FakeEditor& e = Editor();
    EXPECT_TRUE(e.addRemoveVisible);
    EXPECT_EQ(e.settings.OuterMarginLeft, 7);
    EXPECT_EQ(e.settings.TitleText, "Gain");
    EXPECT_EQ(e.settings.TitleFont->Name(), "Verdana");
    EXPECT_NE(e.settings.TitleFont.get(), plot.GetLabel(0)->Font()) << "copied, not shared";
    EXPECT_EQ(e.folders, "/p|/d|/a");
    EXPECT_EQ(e.logControls, std::make_tuple(true, false, true));
    // The editor is centred on the primary screen at half the screen size less half of 300 x 201,
    // so a 1920 x 1080 screen gives 810, 440. Without a screen both sizes stay 0 and the expected
    // position is -150, -100.
    int screenW = 0, screenH = 0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screenW = s->geometry().width();
        screenH = s->geometry().height();
    }
    EXPECT_EQ(e.position.X, screenW / 2 - 150);
    EXPECT_EQ(e.position.Y, screenH / 2 - 100);

    // Edits to the fake's settings reach the plot only when BasicPropertyChanged is called.
    e.settings.OuterMarginBottom = 9;
    e.settings.BorderStyle = TgBevelStyle::ibsNone;
    e.settings.TitleVisible = false;
    e.settings.HintsFont->SetHeight(-20);
    e.settings.PrintDocumentName = "Report";
    e.settings.AnnotationDefaultPenWidth = 3;
    // Changing the log state before the write-back lets the refreshed log controls show it.
    plot.LogActivate(false);
    plot.Master()->BasicPropertyChanged();
    EXPECT_EQ(plot.OuterMarginBottom(), 9);
    EXPECT_EQ(plot.BorderStyle(), TgBevelStyle::ibsNone);
    EXPECT_FALSE(plot.TitleVisible());
    EXPECT_EQ(plot.HintsFont()->Height(), -20);
    EXPECT_EQ(plot.PrintDocumentName(), "Report");
    EXPECT_EQ(plot.AnnotationDefaultPenWidth(), 3);
    EXPECT_EQ(e.logControls, std::make_tuple(false, true, false)) << "logging now";

    // With the editor closing, BasicPropertyChanged ignores its settings and the earlier 9 stays.
    e.closing = true;
    e.settings.OuterMarginBottom = 1;
    plot.Master()->BasicPropertyChanged();
    EXPECT_EQ(plot.OuterMarginBottom(), 9) << "a closing editor changes nothing";
}

TEST_F(MasterManager, FormsAreTranslatedThroughTheTranslationList) {
    TgXYPlot plot(nullptr);
    // Stands in for the editor's form; the captions of the form, of its button and of a popup menu
    // item are checked.
    TForm form(nullptr);
    form.SetCaption("Properties");
    // The button and the menu are made with the form as owner and the item is added to the menu,
    // which is how TranslateForm reaches them here.
    auto* button = new TButton(&form);
    button->SetCaption("Close");
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Close");
    menu->Items()->Add(item);

    plot.Master()->TranslateForm(&form);
    EXPECT_EQ(form.Caption(), "Properties") << "an empty list changes nothing";
    plot.AddTranslation("Properties", "Eigenschaften");
    // One entry serves every caption with that text, here both the button and the menu item.
    plot.AddTranslation("Close", "Schliessen");
    plot.Master()->TranslateForm(&form);
    EXPECT_EQ(form.Caption(), "Eigenschaften");
    EXPECT_EQ(button->Caption(), "Schliessen");
    EXPECT_EQ(item->Caption(), "Schliessen");

    // The editor translates itself when made, unless it is closing.
    form.SetCaption("Properties");
    // An editor whose Form() is this form; the caption was reset first so the translation on
    // creation can be seen.
    gSetPlotEditorFormFactory([&](TgPlotComponent*) {
        auto e = std::make_unique<FakeEditor>(shared);
        e->form = &form;
        return e;
    });
    plot.SetEditorFormStyle(TgPlotFormStyle::ipfsStayOnTop);
    plot.Master()->CreateEditorForm();
    EXPECT_EQ(form.Caption(), "Eigenschaften");
    form.SetCaption("Properties");
    // The translation method handed to the editor does nothing once the editor is closing.
    Editor().closing = true;
    Editor().translate(&form);
    EXPECT_EQ(form.Caption(), "Properties");
}

} // namespace kvtest
