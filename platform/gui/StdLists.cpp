// Combo boxes, list boxes and the key/value list editor.

#include "platform/gui/StdLists.h"

#include "platform/gui/StdCtrlsSupport.h"
#include "platform/gui/WidgetBridge.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace kv {

// Names in the declaration order of TComboBoxStyle.
std::vector<std::string> EnumIdents(TComboBoxStyle) {
    return {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};
}

// ---------------------------------------------------------------------------------------------------
// Combo box and list box

KV_REGISTER_CLASS(TComboBox, TWinControl, b) {
    ColorProps(b, clWindow, false);
    b.Prop("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
    FontProps(b);
    b.Prop("Items", &TComboBox::Items, &TComboBox::SetItems);
    // While loading, SetItemIndex only remembers the index; Loaded applies it once the items are
    // in.
    b.Prop("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
    PopupProp(b);
    b.Prop("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
    b.Prop("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(TComboBoxStyle::csDropDown);
    TabProps(b, true);
    // Text is stored only for the editable styles; for the list styles the shown text follows
    // ItemIndex.
    b.Prop("Text", &TComboBox::Text, &TComboBox::SetText).Stored([](const TComboBox& c) {
        return c.Style() == TComboBoxStyle::csDropDown || c.Style() == TComboBoxStyle::csSimple;
    });
    b.Event("OnChange", &TComboBox::OnChange);
    b.Event("OnCloseUp", &TComboBox::OnCloseUp);
    b.Event("OnDropDown", &TComboBox::OnDropDown);
    b.Event("OnSelect", &TComboBox::OnSelect);
}

namespace {

// The combo box's widget; its list is made when it first drops down, by a click, a key or code.
class TComboWidget : public TBridge<QComboBox> {
public:
    using TBridge::TBridge;
    // Builds the list through ListView before Qt shows it, so the held-back font and the ListMade
    // hook are in place first. The call is guarded because Qt may run it from a click or a key.
    void showPopup() override {
        Guarded([this] {
            if (Marked())
                static_cast<TComboBox*>(Control())->ListView();
            QComboBox::showPopup();
        });
    }
    // Whether Qt has made the list (QComboBox::view() makes it when asked).
    bool HasList() const {
        for (const QObject* o : children())
            if (o->inherits("QComboBoxPrivateContainer"))
                return true;
        return false;
    }

protected:
    // Makes the edit part still pending from an editable style before the box first shows.
    void showEvent(QShowEvent* e) override {
        Guarded([this] {
            if (Marked())
                static_cast<TComboBox*>(Control())->EditPart();
        });
        QComboBox::showEvent(e);
    }
    void changeEvent(QEvent* e) override {
        // Qt makes the list on a font change only to hand it the font; without a list, the font waits
        // for it (ListView).
        if (e->type() == QEvent::FontChange && !HasList()) {
            QWidget::changeEvent(e);
            return;
        }
        QComboBox::changeEvent(e);
    }
};

QWidget* NewComboWidget(TControl* control) {
    return new TComboWidget(control);
}

} // namespace

TComboBox::TComboBox(TComponent* owner) : TComboBox(owner, TComboBoxStyle::csDropDown) {}

TComboBox::TComboBox(TComponent* owner, TComboBoxStyle style)
    : TWinControl(owner, &NewComboWidget), FItems(std::make_unique<TStrings>()) {
    auto* cb = static_cast<QComboBox*>(FWidget);
    FColor = clWindow;
    SetTabStop(true);
    // Enter in the edit part does not add the typed text as an item, so the widget's items stay
    // the same as FItems.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own default is ten rows; the layouts store only counts that differ from ours.
    SetDropDownCount(FDropDownCount);
    // Every change to Items rebuilds the widget's list.
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
    // Only a user's pick arrives here; selections made by code are silent.
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb, [this](int index) {
        // The list pops up in a window of Qt's own, outside the bridge.
        Guarded([&] {
            if (!FSyncing)
                UserSelect(index);
        });
    });
    // Applied after the connections. The widget is not yet visible here, so an editable style only
    // marks its edit part as pending.
    SetStyle(style);
    // Sized to its hint, as a combo whose edit part came (or came and went).
    if (!cb->testAttribute(Qt::WA_Resized))
        cb->adjustSize();
    SetBounds(0, 0, 145, 21);
    ColorChanged();
}

TComboBox::~TComboBox() {
    FItems->OnChange = nullptr;
}

// Rebuilds the list with signals blocked. The current index is kept if it is still in range: index
// 3 with the items shrinking to 2 gives -1. An editable box with no selection gets its typed text
// back, which clear() would drop.
void TComboBox::ItemsChanged() {
    auto* cb = static_cast<QComboBox*>(FWidget);
    int keep = cb->currentIndex();
    QString text = cb->isEditable() ? cb->currentText() : QString();
    FSyncing = true;
    {
        QSignalBlocker block(cb);
        cb->clear();
        for (const std::string& s : FItems->Strings())
            cb->addItem(Q(s));
        // A kept -1 stays -1, since -1 is always below count.
        cb->setCurrentIndex(keep < cb->count() ? keep : -1);
        if (cb->isEditable() && keep < 0)
            cb->setEditText(text);
    }
    FSyncing = false;
}

int TComboBox::ItemIndex() const {
    return static_cast<QComboBox*>(FWidget)->currentIndex();
}

void TComboBox::SetItemIndex(int v) {
    auto* cb = static_cast<QComboBox*>(FWidget);
    // -2 is the marker for "nothing pending" (see Loaded), so -1 loaded from a layout is still
    // applied.
    if (IsLoading()) {
        // The items may come later in the layout.
        FPendingIndex = v;
        return;
    }
    // Any out-of-range value means no selection: v = 5 with 3 items gives -1, and an editable
    // box's text is then cleared too.
    if (v < -1 || v >= cb->count())
        v = -1;
    QSignalBlocker block(cb);
    cb->setCurrentIndex(v);
    if (v < 0 && cb->isEditable())
        cb->setEditText(QString());
}

// The pending index is applied after the base class has finished loading, when the items are in.
// The marker is then reset so later calls apply at once.
void TComboBox::Loaded() {
    TWinControl::Loaded();
    if (FPendingIndex != -2)
        SetItemIndex(FPendingIndex);
    FPendingIndex = -2;
}

// Reached only from a user's pick. The index is set with signals blocked, then Click runs, then
// OnSelect runs, or OnChange only when OnSelect is empty.
void TComboBox::UserSelect(int index) {
    auto* cb = static_cast<QComboBox*>(FWidget);
    if (index < 0 || index >= cb->count())
        return;
    {
        QSignalBlocker block(cb);
        cb->setCurrentIndex(index);
    }
    Click();
    if (OnSelect)
        OnSelect(this);
    else if (OnChange)
        OnChange(this);
}

// csDropDown and csSimple are editable, and every other style, the owner-draw ones included, is a
// plain list. Turning editing off drops a pending edit part. Turning it on for a box that is
// already editable changes nothing.
void TComboBox::SetStyle(TComboBoxStyle v) {
    FStyle = v;
    auto* cb = static_cast<QComboBox*>(FWidget);
    const bool editable = v == TComboBoxStyle::csDropDown || v == TComboBoxStyle::csSimple;
    QSignalBlocker block(cb);
    if (!editable) {
        FEditPending = false;
        cb->setEditable(false);
        cb->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else if (!cb->isEditable()) {
        // QComboBox::setEditable would make the list too; the edit part alone is made when needed.
        FEditPending = true;
        cb->setAttribute(Qt::WA_InputMethodEnabled, true);
        if (cb->isVisible())
            EditPart();
    }
}

// Makes the line edit on its first need (first show, SetText, or an editable style set while
// visible). Returns the widget's line edit, which Qt gives as null for a box that is not editable.
QLineEdit* TComboBox::EditPart() {
    auto* cb = static_cast<QComboBox*>(FWidget);
    if (FEditPending) {
        FEditPending = false;
        QSignalBlocker block(cb);
        // Unlike setEditable's, its palette is left to follow the box's.
        auto* edit = new QLineEdit(cb);
        cb->setLineEdit(edit);
        // textEdited comes only from typing, not from setEditText, so OnChange runs only for the
        // user's edits.
        QObject::connect(edit, &QLineEdit::textEdited, cb, [this] {
            Guarded([this] {
                if (OnChange)
                    OnChange(this);
            });
        });
        // Hook for derived classes, called each time a pending edit part is made, after it is
        // installed.
        EditMade(edit);
    }
    return cb->lineEdit();
}

void TComboBox::EditMade(QLineEdit*) {}

// view() makes the list if it is missing; a freshly made list gets the font that changeEvent held
// back and lays out its items. ListMade runs only once for each combo box, whichever call makes
// the list first.
QAbstractItemView* TComboBox::ListView() {
    auto* cb = static_cast<TComboWidget*>(FWidget);
    const bool made = cb->HasList();
    QAbstractItemView* view = cb->view();
    if (!made) {
        // The list is a window of its own: it takes the box's font as a font change would give it.
        view->window()->setFont(cb->font());
        view->doItemsLayout();
    }
    if (!FListMade) {
        FListMade = true;
        ListMade(view);
    }
    return view;
}

void TComboBox::ListMade(QAbstractItemView*) {}

void TComboBox::SetDropDownCount(int v) {
    FDropDownCount = v;
    // The stored value is kept as given, but the widget shows at least one row: 0 or a negative
    // count gives 1.
    static_cast<QComboBox*>(FWidget)->setMaxVisibleItems(std::max(1, v));
}

// Sorts the current items when turned on; turning it off leaves their order as it is.
void TComboBox::SetSorted(bool v) {
    FSorted = v;
    if (v)
        FItems->Sort();
}

const std::string& TComboBox::Text() const {
    // The widget's current text is cached in a mutable field so a const method can return a
    // reference.
    FTextCache = S(static_cast<QComboBox*>(FWidget)->currentText());
    return FTextCache;
}

void TComboBox::SetText(const std::string& v) {
    auto* cb = static_cast<QComboBox*>(FWidget);
    // Makes any pending edit part first, so an editable style's text has somewhere to go.
    EditPart();
    QSignalBlocker block(cb);
    if (cb->isEditable()) {
        // Matches case-insensitively: "apple" selects the item "Apple", while the edit part shows
        // "apple" as given. With no match the index is -1 and the text still shows.
        int i = cb->findText(Q(v), Qt::MatchFixedString);
        cb->setCurrentIndex(i);
        cb->setEditText(Q(v));
    } else {
        // A list style with no matching item gets index -1 and shows no text.
        cb->setCurrentIndex(cb->findText(Q(v), Qt::MatchFixedString));
    }
}

void TComboBox::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(ToQRgb(FColor)));
    pal.setColor(QPalette::Button, QColor::fromRgb(ToQRgb(FColor)));
    FWidget->setPalette(pal);
}

KV_REGISTER_CLASS(TListBox, TWinControl, b) {
    ColorProps(b, clWindow, false);
    FontProps(b);
    b.Prop("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Default(13);
    b.Prop("Items", &TListBox::Items, &TListBox::SetItems);
    b.Prop("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
    PopupProp(b);
    b.Prop("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
    TabProps(b, true);
}

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner, &NewBridge<QListWidget>), FItems(std::make_unique<TStrings>()) {
    auto* lb = static_cast<QListWidget*>(FWidget);
    FColor = clWindow;
    SetTabStop(true);
    // Single selection is the default until MultiSelect is set.
    lb->setSelectionMode(QAbstractItemView::SingleSelection);
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
    // Only a selection the user changes calls Click; changes made by code set FSyncing and stay
    // silent.
    QObject::connect(lb, &QListWidget::itemSelectionChanged, lb, [this] {
        if (!FSyncing)
            Guarded([this] { Click(); });
    });
    SetBounds(0, 0, 121, 97);
    ColorChanged();
}

TListBox::~TListBox() {
    FItems->OnChange = nullptr;
}

// Keeps the current row if it still exists after the rebuild; other selected rows of a
// multi-select list are not restored.
void TListBox::ItemsChanged() {
    auto* lb = static_cast<QListWidget*>(FWidget);
    FSyncing = true;
    int keep = lb->currentRow();
    lb->clear();
    for (const std::string& s : FItems->Strings())
        lb->addItem(Q(s));
    if (keep >= 0 && keep < lb->count())
        lb->setCurrentRow(keep);
    FSyncing = false;
}

int TListBox::ItemIndex() const {
    return static_cast<QListWidget*>(FWidget)->currentRow();
}

void TListBox::SetItemIndex(int v) {
    auto* lb = static_cast<QListWidget*>(FWidget);
    FSyncing = true;
    // An out-of-range index gives no current row, and a negative one also clears every selection.
    lb->setCurrentRow(v >= 0 && v < lb->count() ? v : -1);
    if (v < 0)
        lb->clearSelection();
    FSyncing = false;
}

void TListBox::SetMultiSelect(bool v) {
    FMultiSelect = v;
    // ExtendedSelection lets Shift and Ctrl extend or toggle the selection.
    static_cast<QListWidget*>(FWidget)->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                                           : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const {
    auto* item = static_cast<QListWidget*>(FWidget)->item(index);
    // An index out of range has no item and reads as not selected.
    return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool v) {
    // An index out of range is ignored; the change is silent and calls no Click.
    if (auto* item = static_cast<QListWidget*>(FWidget)->item(index)) {
        FSyncing = true;
        item->setSelected(v);
        FSyncing = false;
    }
}

void TListBox::SetSorted(bool v) {
    FSorted = v;
    if (v)
        FItems->Sort();
}

int TListBox::TopIndex() const {
    auto* lb = static_cast<QListWidget*>(FWidget);
    // Reads the item near the viewport's top-left corner; an empty list, or no item there, gives
    // 0.
    QListWidgetItem* item = lb->itemAt(2, 2);
    return item ? lb->row(item) : 0;
}

void TListBox::SetTopIndex(int v) {
    auto* lb = static_cast<QListWidget*>(FWidget);
    // An index out of range is ignored.
    if (auto* item = lb->item(v))
        lb->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TListBox::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(ToQRgb(FColor)));
    FWidget->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------------
// Key/value list editor

KV_REGISTER_CLASS(TValueListEditor, TWinControl, b) {
    FontProps(b);
    PopupProp(b);
    // Each line is a name=value pair: the name fills the key column and the value fills the value
    // column.
    b.Prop("Strings", &TValueListEditor::Strings, &TValueListEditor::SetStrings);
    TabProps(b, true);
    // Stored only when the titles differ from the default "Key" and "Value".
    b.Prop("TitleCaptions", &TValueListEditor::TitleCaptions, &TValueListEditor::SetTitleCaptions)
        .Stored([](const TValueListEditor& e) {
            return e.TitleCaptions()->Strings() != std::vector<std::string>{"Key", "Value"};
        });
    b.Event("OnStringsChange", &TValueListEditor::OnStringsChange);
}

TValueListEditor::TValueListEditor(TComponent* owner)
    : TWinControl(owner, &NewBridge<QTableWidget>), FStrings(std::make_unique<TStrings>()),
      FTitles(std::make_unique<TStrings>()) {
    auto* t = static_cast<QTableWidget*>(FWidget);
    SetTabStop(true);
    FTitles->SetText("Key\nValue");
    t->setColumnCount(2);
    t->verticalHeader()->hide();
    // Both columns stretch to share the width, and rows are 18 pixels high.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->verticalHeader()->setDefaultSectionSize(18);
    // A change to Strings rebuilds the table and raises OnStringsChange, except while loading.
    FStrings->OnChange = [this](TObject*) {
        Rebuild();
        if (!IsLoading() && OnStringsChange)
            OnStringsChange(this);
    };
    FTitles->OnChange = [this](TObject*) { Rebuild(); };
    // Only value cells are written back, as name=value at the same row: the row "Color=red" edited
    // to "blue" becomes "Color=blue". With FSyncing set, the Rebuild that this change triggers
    // returns at once, so the cell being edited is not replaced.
    QObject::connect(t, &QTableWidget::itemChanged, t, [this](QTableWidgetItem* item) {
        if (FSyncing || item->column() != 1)
            return;
        // The cell editor is Qt's own widget, outside the bridge.
        FSyncing = true;
        Guarded([&] {
            int row = item->row();
            if (row < FStrings->Count())
                FStrings->Put(row, FStrings->Names(row) + "=" + S(item->text()));
        });
        FSyncing = false;
    });
    SetBounds(0, 0, 306, 300);
    Rebuild();
}

TValueListEditor::~TValueListEditor() {
    FStrings->OnChange = nullptr;
    FTitles->OnChange = nullptr;
}

std::string TValueListEditor::Keys(int row) const {
    if (row <= 0 || row > FStrings->Count())
        return {};
    return FStrings->Names(row - 1);
}

void TValueListEditor::Rebuild() {
    // Returns at once while a cell edit is being written back.
    if (FSyncing)
        return;
    auto* t = static_cast<QTableWidget*>(FWidget);
    // Stops the itemChanged events that setItem raises from being taken as user edits.
    FSyncing = true;
    QStringList titles;
    // Missing titles fall back to the defaults: a single title "Name" gives "Name" and "Value".
    titles << Q(FTitles->Count() > 0 ? (*FTitles)[0] : std::string("Key"))
           << Q(FTitles->Count() > 1 ? (*FTitles)[1] : std::string("Value"));
    t->setHorizontalHeaderLabels(titles);
    t->setRowCount(FStrings->Count());
    for (int i = 0; i < FStrings->Count(); ++i) {
        auto* key = new QTableWidgetItem(Q(FStrings->Names(i)));
        // Key cells are read-only and drawn with clBtnFace; only the value cells can be edited.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        key->setBackground(QColor::fromRgb(ToQRgb(clBtnFace)));
        t->setItem(i, 0, key);
        t->setItem(i, 1, new QTableWidgetItem(Q(FStrings->ValueFromIndex(i))));
    }
    FSyncing = false;
}

} // namespace kv
