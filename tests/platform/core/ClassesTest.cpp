/*
 * Tests the component base class and the string list. The component tests cover ownership,
 * case-insensitive lookup by name as components are renamed, moved and freed, name checks, and
 * free notifications, which Watcher records as opRemove calls. The string list test covers line
 * splitting, name=value access and the change event.
 */
#include "platform/core/Classes.h"
#include "platform/core/Properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Records each component it is told has been removed, and increments *destroyed in its destructor
// when that pointer is set.
struct Watcher : TComponent {
    explicit Watcher(TComponent* owner) : TComponent(owner) {}
    std::vector<TComponent*> removed;
    int* destroyed = nullptr;
    ~Watcher() override {
        if (destroyed)
            ++*destroyed;
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove)
            removed.push_back(c);
    }
};

TEST(ComponentTest, OwnerNameAndFindIgnoringCase) {
    TComponent form(nullptr);
    auto* a = new TComponent(&form);
    a->SetName("pkbMenuOut1");
    auto* b = new TComponent(&form);
    b->SetName("isEqGainInA");
    a->SetTag(4);
    EXPECT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(a->Owner(), &form);
    EXPECT_EQ(form.FindComponent("PKBMENUOUT1"), a);
    // The name is built from parts at run time, and b is still found, so the lookup compares the
    // contents of the string.
    EXPECT_EQ(form.FindComponent(std::string("isEqGainIn") + char(0 + 65)), b);
    EXPECT_EQ(form.FindComponent("isEqGainInB"), nullptr);
    EXPECT_EQ(form.FindComponent(""), nullptr);
    EXPECT_EQ(a->Tag(), 4);
    // ComponentIndex is the position in the owner's list, in the order the components were made.
    EXPECT_EQ(b->ComponentIndex(), 1);
}

// An owner of many components finds them by name as one of a few does, through renames, moves to
// another owner, frees and the owner's own teardown.
TEST(ComponentTest, FindingByNameFollowsRenamesMovesAndFrees) {
    // The same lookups are checked for an owner of few components and one of many.
    for (int count : {5, 200}) {
        SCOPED_TRACE(count);
        auto form = std::make_unique<TComponent>(nullptr);
        struct Asker : TComponent {
            Asker(TComponent* owner, TComponent*& looked)
                : TComponent(owner), FForm(owner), FLooked(looked) {}
            // Runs during the owner's teardown. The result shows whether a component freed earlier
            // can still be found.
            ~Asker() override { FLooked = FForm->FindComponent("lbCtl4"); }
            TComponent* FForm;
            TComponent*& FLooked;
        };
        // The value 1 marks that the destructor has not run yet.
        TComponent* looked = reinterpret_cast<TComponent*>(1);
        new Asker(form.get(), looked);
        std::vector<TComponent*> kids;
        for (int i = 0; i < count; ++i) {
            kids.push_back(new TComponent(form.get()));
            // The names skip every index with i % 3 == 2, which is why lbCtl2 finds nothing.
            if (i % 3 != 2) // some stay unnamed, as a table's rows do
                kids.back()->SetName("lbCtl" + std::to_string(i));
        }
        EXPECT_EQ(form->FindComponent("LBCTL1"), kids[1]);
        EXPECT_EQ(form->FindComponent("lbctl" + std::to_string(count - 2)),
                  kids[static_cast<size_t>(count - 2)]);
        EXPECT_EQ(form->FindComponent("lbCtl2"), nullptr);
        // A name that only starts with lbCtl1 does not match it.
        EXPECT_EQ(form->FindComponent("lbCtl1\xC9"), nullptr);

        kids[0]->SetName("edRenamed");
        EXPECT_EQ(form->FindComponent("lbCtl0"), nullptr);
        EXPECT_EQ(form->FindComponent("EDRENAMED"), kids[0]);
        // The clash is found regardless of case, and the failed rename leaves kids[1] under its
        // old name.
        EXPECT_THROW(kids[1]->SetName("edrenamed"), EComponentError);
        EXPECT_EQ(form->FindComponent("lbCtl1"), kids[1]);
        kids[0]->SetName("");
        EXPECT_EQ(form->FindComponent("edRenamed"), nullptr);
        kids[1]->SetName("edRenamed"); // the name is free again

        TComponent other(nullptr);
        // Moving kids[1] to another owner takes its name out of the old owner's lookup.
        other.InsertComponent(kids[1]);
        EXPECT_EQ(form->FindComponent("edRenamed"), nullptr);
        EXPECT_EQ(other.FindComponent("EDRENAMED"), kids[1]);
        // Freeing a child releases its name, so a new component can take it.
        delete kids[3];
        EXPECT_EQ(form->FindComponent("lbCtl3"), nullptr);
        auto* again = new TComponent(form.get());
        again->SetName("lbCtl3");
        EXPECT_EQ(form->FindComponent("lbCtl3"), again);

        // The first component is freed last with its owner and looks for one freed before it.
        EXPECT_EQ(looked, reinterpret_cast<TComponent*>(1));
        form.reset();
        EXPECT_EQ(looked, nullptr);
    }
}

TEST(ComponentTest, BadAndDuplicateNamesAreRefused) {
    TComponent form(nullptr);
    auto* a = new TComponent(&form);
    a->SetName("Label1");
    auto* b = new TComponent(&form);
    // A clash that differs only in case is refused, as are a leading digit and a space. A refused
    // name leaves b unnamed.
    EXPECT_THROW(b->SetName("LABEL1"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    EXPECT_TRUE(b->Name().empty());
    b->SetName("Label2");
    a->SetName("label1"); // renaming itself with another case is fine
    EXPECT_EQ(a->Name(), "label1");
}

TEST(ComponentTest, OwnedComponentsGoWithTheOwnerAndFreeIsNotified) {
    int destroyed = 0;
    auto watcher = std::make_unique<Watcher>(nullptr);
    {
        auto* form = new Watcher(nullptr);
        auto* child = new Watcher(form);
        child->destroyed = &destroyed;
        auto* other = new Watcher(nullptr);
        other->destroyed = &destroyed;
        other->FreeNotification(watcher.get());
        // Freeing other tells the subscribed watcher with opRemove.
        delete other;
        ASSERT_EQ(watcher->removed.size(), 1u);
        EXPECT_EQ(watcher->removed[0], other);
        // The owner hears of a child freed on its own.
        auto* lone = new Watcher(form);
        delete lone;
        ASSERT_EQ(form->removed.size(), 1u);
        EXPECT_EQ(form->removed[0], lone);
        // Only child remains under the owner.
        EXPECT_EQ(form->ComponentCount(), 1);
        child->FreeNotification(watcher.get());
        // Freeing the owner frees child, whose subscription gives watcher its second removal. The
        // count of 2 covers other and child.
        delete form;
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(watcher->removed.size(), 2u);
    // A freed subscriber is not told later.
    auto* a = new Watcher(nullptr);
    {
        Watcher b(nullptr);
        a->FreeNotification(&b);
    }
    // b was destroyed first, so freeing a must not notify it.
    delete a;
}

TEST(StringsTest, TextNamesAndValues) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // CRLF, LF and CR all split lines, and the whole SetText raises one change.
    list.SetText("one\r\ntwo\nName=Value\rlast");
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], "last");
    // IndexOf and Values match names without regard to case.
    EXPECT_EQ(list.IndexOf("TWO"), 1);
    EXPECT_EQ(list.Values("name"), "Value");
    list.SetValue("Name", "Other");
    EXPECT_EQ(list[2], "Name=Other");
    // Text joins the lines with LF and ends with a trailing LF.
    EXPECT_EQ(list.Text(), "one\ntwo\nName=Other\nlast\n");
    EXPECT_THROW(list.Delete(9), std::out_of_range);
}

} // namespace
