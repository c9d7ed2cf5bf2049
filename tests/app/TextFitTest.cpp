// Every text the windows show fits where it is drawn: the value boxes and value labels at the widest
// value their faders and up-downs give, the labels, captions and lists in both languages, the dialogs'
// messages at their longest. A text is cut when its control shows less of it than it draws with room
// to spare, or when a control around it clips it.

#include "tests/app/MainWindowFixture.h"

#include "app/FAbout.h"
#include "app/FChNameList.h"
#include "app/FChannelName.h"
#include "app/FCopy.h"
#include "app/FExit.h"
#include "app/FFactory.h"
#include "app/FHidData.h"
#include "app/FInformation.h"
#include "app/FLinkSel.h"
#include "app/FLockPassWord.h"
#include "app/FLockSetup.h"
#include "app/FMemo.h"
#include "app/FNetwork.h"
#include "app/FNetworkSetup.h"
#include "app/FPeqRst.h"
#include "app/FProcess.h"
#include "app/FRecallPreset.h"
#include "app/FRs232CodeDoc.h"
#include "app/FRs232CodeDocEnglish.h"
#include "app/FStoreName.h"
#include "app/FStorePreset.h"
#include "app/FTest.h"
#include "panels/PkBmpButton.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdBars.h"
#include "platform/gui/StdEdits.h"
#include "platform/gui/StdLists.h"
#include "platform/gui/StdPanels.h"
#include "styled/RoundControls.h"
#include "styled/StTrackBar.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kv;

namespace {

// The box around every pixel where two renderings of one control differ: the ink of its text.
QRect InkBetween(const QImage& with, const QImage& without) {
    QRect ink;
    if (with.size() != without.size())
        return ink;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x)
            if (a[x] != b[x])
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// One text of one control: how to take it away and put it back, so that its ink shows.
struct TextOf {
    std::function<void()> blank, restore;
};

// Sets an edit's or value box's text without its change handler, which would send to the unit.
template <class Edit> void SetQuietly(Edit& edit, const std::string& text) {
    const TNotifyEvent changed = edit.OnChange;
    edit.OnChange = nullptr;
    edit.SetText(text);
    edit.OnChange = changed;
}

bool Skipped(const TControl& c) {
    // Scrolled lists, logs, rich text and the drawn graphs and tables hold their own texts.
    for (const char* cls : {"TMemo", "TValueListEditor", "TListBox", "TRTFLabel", "TMyPEQType8",
                            "LMyFFTDrawHpLp6dB", "TgXYPlot", "TStOfficeImage", "TTreeView"})
        if (c.ClassName() == cls)
            return true;
    return false;
}

// The program's windows, all of them, as the program makes them at start.
class TextFitTest : public MainWindowFixture {
protected:
    void SetUp() override {
        TScheduler::SetDefault(&clock);
        main = CreateEditorWindows({});
    }
    void TearDown() override {
        for (TCustomForm* f : Dialogs())
            delete f;
        MainWindowFixture::TearDown();
    }

    std::vector<TCustomForm*> Dialogs() const {
        std::vector<TCustomForm*> forms;
        TMainDialogs made = main->Dialogs();
        made.ForEach([&forms](auto* dialog) {
            if (dialog)
                forms.push_back(dialog);
        });
        return forms;
    }

    void Language(const char* item) { main->ChineseSimplifiedClick(main->Find<TMenuItem>(item)); }

    static void Controls(TWinControl& parent, std::vector<TControl*>& out) {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            out.push_back(c);
            if (auto* w = dynamic_cast<TWinControl*>(c))
                Controls(*w, out);
        }
    }
    static std::vector<TControl*> ControlsOf(TWinControl& form) {
        std::vector<TControl*> all;
        Controls(form, all);
        return all;
    }
    // Shown when its form shows: it and every control around it visible.
    static bool Shown(const TControl& c) {
        for (const TControl* p = &c; p && !dynamic_cast<const TCustomForm*>(p); p = p->Parent())
            if (!p->Visible())
                return false;
        return true;
    }

    // The text a control shows and how to blank it, or nothing for a control without one.
    static bool TextHandles(TControl& c, std::string& text, TextOf& handles) {
        if (auto* box = dynamic_cast<TRoundEdit*>(&c)) {
            text = box->GetText();
            handles.blank = [box] { SetQuietly(*box, ""); };
            handles.restore = [box, text] { SetQuietly(*box, text); };
            return !text.empty();
        }
        if (auto* edit = dynamic_cast<TEdit*>(&c)) {
            text = edit->Text();
            handles.blank = [edit] { SetQuietly(*edit, ""); };
            handles.restore = [edit, text] { SetQuietly(*edit, text); };
            return !text.empty();
        }
        if (auto* bar = dynamic_cast<TStatusBar*>(&c)) {
            text = bar->SimpleText();
            handles.blank = [bar] { bar->SetSimpleText(""); };
            handles.restore = [bar, text] { bar->SetSimpleText(text); };
            return !text.empty();
        }
        if (auto* label = dynamic_cast<TLabel*>(&c); label && label->AutoSize()) {
            // Blanking would shrink it: its text changes colour instead.
            text = label->Caption();
            const TColor colour = label->Font()->Color();
            handles.blank = [label, colour] { label->Font()->SetColor(colour == clRed ? clBlue : clRed); };
            handles.restore = [label, colour] { label->Font()->SetColor(colour); };
            return !text.empty();
        }
        text = c.Caption();
        handles.blank = [&c] { c.SetCaption(""); };
        handles.restore = [&c, text] { c.SetCaption(text); };
        return !text.empty();
    }

    // Checks the text the control shows now: drawn whole in its own box (against a rendering in a box
    // with room to spare) and inside every control around it.
    void Check(TControl& c, const std::string& text, const TextOf& handles, const std::string& where) {
        const QImage with = c.RenderToImage();
        handles.blank();
        const QImage without = c.RenderToImage();
        handles.restore();
        const QRect shown = InkBetween(with, without);
        const std::string name = where + " " + c.Name() + " \"" + text + "\"";
        if (shown.isEmpty())
            return; // drawn nowhere (a caption the control does not show)

        auto* label = dynamic_cast<TLabel*>(&c);
        const bool sizesItself = label && label->AutoSize();
        if (!sizesItself && c.Align() == TAlign::alNone) {
            // The same text with room on every side (a wrapping label only below): the text's own size
            // in the control's font and a margin for frames and pictures. No more than that, as a control
            // that stretches its picture to its size takes longer to draw the larger it is.
            const bool wraps = label && label->WordWrap();
            const TRect bounds = c.BoundsRect();
            const QRect needs = QFontMetrics(c.Font()->ToQFont())
                                    .boundingRect(QRect(0, 0, wraps ? bounds.Width() : 0, 0),
                                                  wraps ? Qt::TextWordWrap : 0, QString::fromStdString(text));
            c.SetBounds(bounds.Left, bounds.Top,
                        wraps ? bounds.Width() : bounds.Width() + needs.width() + 100,
                        bounds.Height() + needs.height() + 40);
            const QImage roomyWith = c.RenderToImage();
            handles.blank();
            const QImage roomyWithout = c.RenderToImage();
            handles.restore();
            c.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
            const QRect whole = InkBetween(roomyWith, roomyWithout);
            if (shown.width() + 1 < whole.width() || shown.height() + 1 < whole.height())
                faults[name] = "cut by its own box: shows " + std::to_string(shown.width()) + "x" +
                               std::to_string(shown.height()) + " of " + std::to_string(whole.width()) + "x" +
                               std::to_string(whole.height()) + " px";
        }
        // Every control around it clips it to its own rectangle.
        QWidget* own = c.Widget();
        for (TWinControl* p = c.Parent(); p; p = p->Parent()) {
            QWidget* outer = p->Widget();
            if (!outer || !outer->isAncestorOf(own))
                break;
            const QRect mapped(own->mapTo(outer, shown.topLeft()), shown.size());
            if (!outer->rect().contains(mapped)) {
                faults[name] = "clipped by " + p->Name() + " (" + std::to_string(mapped.left()) + ".." +
                               std::to_string(mapped.right()) + " in 0.." +
                               std::to_string(outer->width() - 1) + ")";
                break;
            }
            if (dynamic_cast<TCustomForm*>(p))
                break;
        }
    }

    // Every control of the form that shows a text; combo boxes with each of their items.
    void CheckForm(TWinControl& form, const std::string& where, std::set<TControl*>* done = nullptr) {
        for (TControl* c : ControlsOf(form)) {
            if (!Shown(*c) || Skipped(*c) || dynamic_cast<TRoundEdit*>(c->Parent()) ||
                (done && !done->insert(c).second))
                continue; // a value box's inner edit is checked as the box
            if (auto* combo = dynamic_cast<TComboBox*>(c)) {
                const int kept = combo->ItemIndex();
                for (int i = 0; i < combo->Items()->Count(); ++i) {
                    combo->SetItemIndex(i);
                    Check(*combo, (*combo->Items())[i],
                          {[combo] { combo->SetItemIndex(-1); }, [combo, i] { combo->SetItemIndex(i); }},
                          where);
                }
                combo->SetItemIndex(kept);
                continue;
            }
            std::string text;
            TextOf handles;
            if (TextHandles(*c, text, handles))
                Check(*c, text, handles, where);
        }
    }

    // Every value a fader or up-down of the main window can set, in every delay unit: for each value box
    // and label, the widest text it took.
    std::map<TControl*, std::string> WidestValues() {
        std::vector<TControl*> shows;
        std::vector<std::string> last;
        for (TControl* c : ControlsOf(*main))
            if (dynamic_cast<TRoundEdit*>(c) || dynamic_cast<TLabel*>(c)) {
                shows.push_back(c);
                last.push_back(c->Text());
            }
        std::map<TControl*, std::string> widest;
        const auto width = [](TControl* c, const std::string& t) {
            return QFontMetrics(c->Font()->ToQFont()).horizontalAdvance(QString::fromStdString(t));
        };
        const auto note = [&] {
            for (std::size_t i = 0; i < shows.size(); ++i) {
                const std::string& now = shows[i]->Text();
                if (now == last[i])
                    continue;
                last[i] = now;
                std::string& w = widest[shows[i]];
                if (width(shows[i], now) > width(shows[i], w))
                    w = now;
            }
        };
        std::vector<TStTrackBar*> faders;
        std::vector<TUpDown*> updowns;
        for (TControl* c : ControlsOf(*main)) {
            if (auto* f = dynamic_cast<TStTrackBar*>(c))
                faders.push_back(f);
            if (auto* u = dynamic_cast<TUpDown*>(c))
                updowns.push_back(u);
        }
        const auto sweep = [&](auto& control) {
            const int kept = control.Position();
            const int step = std::max(1, (control.Max() - control.Min()) / 200);
            for (int p = control.Min(); p < control.Max(); p += step) {
                control.SetPosition(p);
                note();
            }
            control.SetPosition(control.Max());
            note();
            control.SetPosition(kept);
        };
        for (TStTrackBar* f : faders)
            sweep(*f);
        for (TUpDown* u : updowns)
            sweep(*u);
        for (const char* unit : {"pkbUnit1", "pkbUnit2", "pkbUnit0"}) {
            auto* button = main->Find<TPkBmpButton>(unit);
            if (!button)
                continue;
            button->SetDown(true);
            button->Click();
            note();
            for (TStTrackBar* f : faders)
                if (f->Name().starts_with("isDelay"))
                    sweep(*f);
        }
        return widest;
    }

    void ShowPage(const std::string& word) {
        if (auto* button = main->Find<TPkBmpButton>("pkbMenu" + word)) {
            button->Click();
            button->SetDown(true);
        }
    }

    // The texts the dialogs show besides their captions, at their longest.
    void CheckDialogMessages(const std::string& where) {
        const auto text = [this](const char* key) { return main->GetLangText(key); };
        if (main->Dialogs().process && main->Dialogs().process->StatusBar) {
            main->Dialogs().process->Show();
            for (const char* key : {"SID_UPLOAD_PRESET", "SID_DOWNLOAD_PRESET", "SID_STORE_PRESET",
                                    "SID_LOAD_PRESET", "SID_UPLOAD_PARAMETER"}) {
                main->Dialogs().process->SetStatus(text(key));
                CheckForm(*main->Dialogs().process, where + " fmProcess " + key);
            }
            main->Dialogs().process->Hide();
        }
        if (main->Dialogs().information && main->Dialogs().information->lbMessage) {
            std::vector<std::string> messages = {text("SID_ID_NUMBER_ERROR"),
                                                 text("SID_LOCK_TITLE") + ": " + text("SID_LINK_BROKEN")};
            if (auto* table = main->Find<TMemo>("moEnglish"))
                for (const std::string& line : table->Lines()->Strings())
                    if (line.starts_with("SID_INFO_") || line == "SID_FACTORY_DEFAULT")
                        messages.push_back(text(line.c_str()));
            main->Dialogs().information->Show();
            for (const std::string& m : messages) {
                main->Dialogs().information->lbMessage->SetCaption(m);
                CheckForm(*main->Dialogs().information, where + " fmInformation");
            }
            main->Dialogs().information->Hide();
        }
        if (main->Dialogs().network) {
            main->Dialogs().network->Show();
            for (const std::string& m :
                 {text("SID_SCAN") + "ttyUSB10 ......", text("SID_SCAN_USB"), text("SID_SCAN_NET"),
                  text("SID_NO_DEVICE"), text("SID_LINK_BROKEN")}) {
                main->Dialogs().network->SetStatus(m);
                CheckForm(*main->Dialogs().network, where + " fmNetwork");
            }
            main->Dialogs().network->Hide();
        }
    }

    std::map<std::string, std::string> faults; // where, control and text: what is wrong
};

TEST_F(TextFitTest, EveryTextFitsWhereItIsDrawnInBothLanguages) {
    const char* pages[] = {"InA",   "InB",  "Out1",   "Out2", "Out3",  "Out4", "Comp",
                           "Delay", "Gain", "Matrix", "Gate", "Limit", "Geq"};
    for (const auto& [item, language] : {std::pair{"English", "en"}, std::pair{"ChineseSimplified", "zh"}}) {
        Language(item);
        const std::string where = std::string(language);
        // The widest value of every value box and label, then every page with those.
        for (const auto& [control, text] : WidestValues()) {
            if (auto* box = dynamic_cast<TRoundEdit*>(control))
                SetQuietly(*box, text);
            else
                control->SetText(text);
        }
        std::set<TControl*> done;
        for (const char* page : pages) {
            ShowPage(page);
            CheckForm(*main, where + " main", &done);
        }
        ShowPage("Gain");
        for (TCustomForm* dialog : Dialogs()) {
            dialog->Show();
            CheckForm(*dialog, where + " " + dialog->Name());
            dialog->Hide();
        }
        CheckDialogMessages(where);
    }
    std::string report;
    for (const auto& [name, fault] : faults)
        report += name + ": " + fault + "\n";
    EXPECT_EQ(report, "");
}

} // namespace
