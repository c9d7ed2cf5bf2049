/*
 * Keeps a tree of menu items as components and builds Qt menus from it. A setter that really
 * changes a value calls Changed, which climbs the parent chain to the root item of a TMenu and
 * forwards to that menu's Changed. TMainMenu then may ask its owning form to rebuild the bar,
 * while TPopupMenu builds a fresh QMenu on each Popup. Every Qt action built from a leaf item
 * routes its trigger through RunClick, which counts running handlers in file-level state shared
 * with RetireMenuObject. While that count is above zero, retired Qt objects are parked rather than
 * freed, and the outermost click releases them.
 */
#include "platform/gui/Menus.h"
#include "platform/gui/WidgetBridge.h"

#include "platform/gui/Forms.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace kv {

namespace {
// Depth of nested menu clicks; it stays above zero while any handler is on the stack, including
// one running a nested event loop.
int runningHandlers = 0;
// Objects retired during a click; QPointer lets any that Qt already destroyed be skipped.
std::vector<QPointer<QObject>> retired;

// Runs an item's click for its Qt action; what was retired meanwhile goes once the outermost click has
// returned, deleted later: Qt is still inside the action's trigger then.
void RunClick(TMenuItem* item) {
    ++runningHandlers;
    Guarded([item] { item->Click(); });
    if (--runningHandlers > 0)
        return;
    // The list is taken over before the loop, so the shared vector is empty again once the
    // outermost click is done.
    std::vector<QPointer<QObject>> gone;
    gone.swap(retired);
    for (const QPointer<QObject>& o : gone)
        if (o)
            o->deleteLater();
}

void ConnectClick(QAction* action, TMenuItem* item) {
    // The action is the connection's context, so the link ends with the action; the item is held
    // as a raw pointer.
    QObject::connect(action, &QAction::triggered, action, [item] { RunClick(item); });
}
} // namespace

void RetireMenuObject(QObject* object) {
    if (!object)
        return;
    // With no click running, freeing only has to be deferred to the event loop.
    if (runningHandlers == 0) {
        object->deleteLater();
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(object))
        w->hide();
    retired.emplace_back(object);
}

int RunningMenuHandlers() {
    return runningHandlers;
}

KV_REGISTER_CLASS(TMenuItem, TComponent, b) {
    b.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    b.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    b.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    b.Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    b.Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    b.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    b.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
    b.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    b.Event("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    if (FParent)
        FParent->Remove(this);
    // Sub-items owned by someone else stay alive but leave the tree.
    while (!FItems.empty()) {
        TMenuItem* i = FItems.back();
        FItems.pop_back();
        i->FParent = nullptr;
        // The parent link is cut before a child can be deleted, so the child's own destructor
        // finds no parent and does not call back into this vector.
        if (!i->Owner())
            delete i;
    }
}

// Stops at the first ancestor that is a menu's root item; an item outside any menu reports to no
// one.
void TMenuItem::Changed() {
    for (TMenuItem* i = this; i; i = i->FParent)
        if (i->FMenu) {
            i->FMenu->Changed();
            return;
        }
}

// A value set again changes nothing: the menu bar is rebuilt only for a change.
void TMenuItem::SetCaption(const std::string& v) {
    if (v == FCaption)
        return;
    FCaption = v;
    Changed();
}

void TMenuItem::SetChecked(bool v) {
    if (v == FChecked)
        return;
    FChecked = v;
    // Radio items of a group exclude each other.
    if (v && FRadioItem && FParent)
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex)
                s->FChecked = false;
    // Siblings are cleared directly rather than through SetChecked, so the whole group costs a
    // single Changed call.
    Changed();
}

void TMenuItem::SetEnabled(bool v) {
    if (v == FEnabled)
        return;
    FEnabled = v;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    if (v == FVisible)
        return;
    FVisible = v;
    Changed();
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    // Taking the item from its old parent first keeps it in one tree at a time; when it moves
    // within this item, Count() below already excludes it.
    if (item->FParent)
        item->FParent->Remove(item);
    // Out-of-range indexes are clamped: on three items, Insert(-1, x) puts x first and Insert(9,
    // x) appends it.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParent = nullptr;
    // An item that is being destroyed does not report its own shrinking.
    if (!IsDestroying())
        Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Click() {
    if (OnClick)
        OnClick(this);
}

void TMenuItem::FillMenu(QMenu* menu) {
    for (TMenuItem* item : FItems) {
        // Hidden items, hidden separators included, are left out.
        if (!item->FVisible)
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        // An item with children becomes a submenu, and its own click is not connected.
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(QString::fromStdString(item->FCaption));
            sub->setEnabled(item->FEnabled);
            item->FillMenu(sub);
            continue;
        }
        QAction* a = menu->addAction(QString::fromStdString(item->FCaption));
        a->setEnabled(item->FEnabled);
        // A plain item is checkable only while it is checked; a radio item is checkable even when
        // unchecked.
        a->setCheckable(item->FChecked || item->FRadioItem);
        a->setChecked(item->FChecked);
        ConnectClick(a, item);
    }
}

KV_REGISTER_CLASS(TMenu, TComponent, b) {}

// The root item has no owner, so this menu deletes it; FMenu marks it as the end of every Changed
// walk.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    Destroying();
    delete FItems;
}

KV_REGISTER_CLASS(TMainMenu, TMenu, b) {}

void TMainMenu::FillMenuBar(QMenuBar* bar) {
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* item = Items()->Items(i);
        if (!item->Visible())
            continue;
        // A top-level item without children becomes an action directly on the bar.
        if (item->Count() == 0) {
            QAction* a = bar->addAction(QString::fromStdString(item->Caption()));
            a->setEnabled(item->Enabled());
            ConnectClick(a, item);
            continue;
        }
        QMenu* m = bar->addMenu(QString::fromStdString(item->Caption()));
        m->setEnabled(item->Enabled());
        item->FillMenu(m);
    }
}

void TMainMenu::Changed() {
    // Only the form whose menu this is gets told, and not while loading.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()))
        if (form->Menu() == this && !IsLoading())
            form->MenuChanged();
}

KV_REGISTER_CLASS(TPopupMenu, TMenu, b) {
    b.Event("OnPopup", &TPopupMenu::OnPopup);
}

namespace {
// A popup's menu has no parent: freed at once unless one of the menu handlers runs.
void FreePopup(QMenu* menu) {
    // A popup may be replaced from within one of its own items' clicks, while Qt is still inside
    // it.
    if (RunningMenuHandlers() > 0)
        RetireMenuObject(menu);
    else
        delete menu;
}
} // namespace

TPopupMenu::~TPopupMenu() {
    FreePopup(FMenu);
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs before the build, so its changes to the items show in this popup.
    if (OnPopup)
        OnPopup(this);
    FreePopup(FMenu);
    FMenu = new QMenu;
    Items()->FillMenu(FMenu);
    // popup() shows the menu without blocking.
    FMenu->popup(QPoint(x, y));
}

} // namespace kv
