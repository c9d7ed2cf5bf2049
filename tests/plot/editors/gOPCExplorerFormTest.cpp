/*
 * Tests that TgOPCManager::ExplorerShow reports a missing OPC library as an application error, and
 * otherwise opens the explorer window with the library's server connections in a sorted tree. The
 * fixture registers the explorer and routes Application->OnException into shownErrors, so each
 * test reads the messages a user would see in the order they arrive. TearDown deletes the shared
 * explorer window, unhooks the handler, clears the runner and releases the library, so no window,
 * handler or loaded library carries into the next test.
 */
#include "plot/editors/gOPCExplorerForm.h"

#include "plot/opc/gOPCLibrary.h"
#include "plot/opc/gOPCManager.h"
#include "tests/support/TestOutput.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

using namespace kv;

namespace {

// The explorer as ExplorerShow opens it, with the errors the application would show recorded.
class OxExplorer : public ::testing::Test {
protected:
    void SetUp() override {
        gRegisterOPCExplorer();
        // Capturing each message instead of letting it reach a dialog lets a test compare exactly
        // what would be shown and how many times.
        Application->OnException = [this](const std::string& m) { shownErrors.push_back(m); };
    }
    void TearDown() override {
        // The explorer window is reached through gOPCExplorerWindow rather than through the
        // manager, so it is deleted here; otherwise the next test would meet the previous test's
        // window and its filled tree.
        delete gOPCExplorerWindow();
        Application->OnException = nullptr;
        gSetOPCExplorerRunner(nullptr);
        OPCReleaseLibrary();
    }
    // The texts of the nodes under `parent` (the roots for nullptr), in the order shown.
    static std::vector<std::string> Texts(TTreeView& tree, TTreeNode* parent) {
        std::vector<std::string> out;
        // With a null parent the count and the nodes come from the tree's root list, so
        // Texts(tree, nullptr) gives the top-level captions.
        const int n = parent ? parent->Count() : tree.Items()->RootCount();
        for (int i = 0; i < n; ++i)
            out.push_back((parent ? parent->Item(i) : tree.Items()->Root(i))->Text());
        return out;
    }
    std::vector<std::string> shownErrors;
};

TEST_F(OxExplorer, WithoutTheLibraryTheUserSeesTheMessageAndNoWindow) {
    // Releases any library loaded earlier so OPCLibraryMissing holds whatever order the tests run
    // in.
    OPCReleaseLibrary();
    ASSERT_TRUE(OPCLibraryMissing());
    TgOPCManager manager(nullptr);
    manager.ExplorerShow();
    EXPECT_EQ(shownErrors, std::vector<std::string>{"Tarvek OPC DLL Not Found."});
    // The window object exists even without the library; only its visibility shows that it was
    // never opened.
    ASSERT_NE(gOPCExplorerWindow(), nullptr);
    EXPECT_FALSE(gOPCExplorerWindow()->Visible());
    // Asked again: the same message, still no window.
    manager.ExplorerShow();
    // Each call reports again, so two calls leave two messages and no visible window.
    EXPECT_EQ(shownErrors.size(), 2u);
    EXPECT_FALSE(gOPCExplorerWindow()->Visible());
}

TEST_F(OxExplorer, ListsTheLibrarysServerConnections) {
    // The server names checked below, Server0 and Server1, are the ones this test library reports.
    ASSERT_TRUE(OPCLoadLibrary(KV_FAKEOPC_PATH));
    TgOPCManager manager(nullptr);
    manager.ExplorerShow();
    EXPECT_TRUE(shownErrors.empty());
    TgOPCExplorerForm* form = gOPCExplorerWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // The form is owned by Application rather than by the manager that opened it.
    EXPECT_EQ(form->Owner(), Application);

    TTreeView& tree = *form->TreeView;
    // Sorted by text: "Groups" comes first.
    ASSERT_EQ(Texts(tree, nullptr), (std::vector<std::string>{"Groups", "Servers Connections"}));
    TTreeNode* groups = tree.Items()->Root(0);
    TTreeNode* servers = tree.Items()->Root(1);
    // The indices select from the form's three images: 0 for the servers root, 1 for groups and 2
    // for each server.
    EXPECT_EQ(groups->ImageIndex(), 1);
    EXPECT_EQ(servers->ImageIndex(), 0);
    EXPECT_EQ(groups->Count(), 0);
    EXPECT_EQ(Texts(tree, servers), (std::vector<std::string>{"Server0", "Server1"}));
    EXPECT_EQ(servers->Item(0)->ImageIndex(), 2);

    // Shown again: the same window, refreshed rather than filled twice.
    manager.ExplorerShow();
    EXPECT_EQ(gOPCExplorerWindow(), form);
    // Four nodes in all, two roots and two servers, so the second show rebuilt the tree instead of
    // adding a second copy.
    EXPECT_EQ(tree.Items()->Count(), 4);

    // The rendering is saved to the test output folder for inspection; the test itself only
    // requires a non-null image.
    const QImage shot = form->RenderToImage();
    shot.save(QString::fromStdString(kvtest::OutputFile("wrappers-opc-explorer.png")));
    EXPECT_FALSE(shot.isNull());
}

TEST_F(OxExplorer, IsASmallToolWindowOnTop) {
    TgOPCExplorerForm form(nullptr);
    EXPECT_EQ(form.Caption(), "Tarvek OPC Explorer");
    EXPECT_EQ(form.Width(), 256);
    EXPECT_EQ(form.Height(), 319);
    EXPECT_EQ(form.Constraints()->MinWidth(), 250);
    EXPECT_EQ(form.Constraints()->MinHeight(), 300);
    // Only the system menu is set, so the window has no minimize or maximize buttons.
    EXPECT_EQ(form.BorderIcons(), TBorderIcons{TBorderIcon::biSystemMenu});
    EXPECT_EQ(form.FormStyle(), TFormStyle::fsStayOnTop);
    EXPECT_EQ(form.Position(), TPosition::poScreenCenter);
    EXPECT_EQ(form.Font()->Height(), -11);
    EXPECT_EQ(form.TreeView->Align(), TAlign::alClient);
    EXPECT_TRUE(form.TreeView->ReadOnly());
    EXPECT_TRUE(form.TreeView->Sorted());
    // The tree draws node images from the form's own list, the three images the indices in the
    // listing test refer to.
    EXPECT_EQ(form.TreeView->Images(), form.ImageList());
    EXPECT_EQ(form.ImageList()->Count(), 3);
}

} // namespace
