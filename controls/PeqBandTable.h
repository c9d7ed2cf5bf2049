#pragma once
// The band table of the pack's group box (TMyPEQType8, TMyPEQGain: the same table with their own
// filter types). The value texts and typed-entry rules all three band tables share are in PeqValues.h.

#include "controls/PeqValues.h"
#include "panels/PkPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TEdit;
class TPkLabel;
class TPkComboBox;
class TPkButton;
class TPeqShowWatch;

// The band table of the pack's group box, with `typeCount` filter types. TMyPEQType8 and TMyPEQGain
// are this table with their own type names.
class TPeqBandTable : public TPkGroupBox {
    KV_CLASS(TPeqBandTable)
public:
    static constexpr int MaxRows = 50;

    ~TPeqBandTable() override;

    double GetFreqValue(int i) const;
    double GetQValue(int i) const;
    double GetGainValue(int i) const;
    int GetTypeValue(int i);
    bool GetBypassValue(int i) const;
    void SetFreqValue(int i, double hz);
    void SetQValue(int i, double index);
    void SetGainValue(int i, double dB);
    void SetTypeValue(int i, int type);
    void SetBypassValue(int i, bool on);
    void SetEqParamValue(int i, double hz, double qIndex, double dB, int type, bool bypass);
    void SetNowIndex(int r);
    int GetNowIndex() const { return FCurrentRow; }
    int GetPreviousIndex() const { return FPreviousRow; }
    // The text colour of a row's edits; the table's own colour keeps its setter.
    void SetColor(int i, TColor c);
    using TPkGroupBox::SetColor;
    void SetEqTypeString(const std::string& text, int i);
    void SetBypassString(const std::string& text);
    void ChangeLanguage();
    int GetChannelNumber() const { return FChannelNumber; }
    // Lays the rows out when the size differs from the size they were last laid out for.
    void RePaint();
    // Fills the type lists, once: when the table is first painted or a list's selection is first used.
    void CreateWnd();

    bool UpdownVisable() const { return FUpdownVisable; }
    void SetUpdownVisable(bool v);
    bool TitleVisable() const { return FTitleVisable; }
    void SetTitleVisable(bool v);
    int TopBottomSpace() const { return FTopBottomSpace; }
    void SetTopBottomSpace(int v) { FTopBottomSpace = v; }
    int ChannelNumber() const { return FChannelNumber; }
    void SetChannelNumber(int v);
    TColor LabelColor() const { return FLabelColor; }
    void SetLabelColor(TColor v);
    TColor EditBackColor() const { return FEditBackColor; }
    void SetEditBackColor(TColor v);
    TColor BypassBackColor() const { return FBypassBackColor; }
    void SetBypassBackColor(TColor v);

    // The controls of a row and the column titles (for the main window's tests and screenshots). Asking
    // for a row of a layout's table makes the rows it shows, and that row, if they are not made yet.
    TEdit* FreqEdit(int row) const { return Made(row).freq; }
    TEdit* QEdit(int row) const { return Made(row).q; }
    TEdit* GainEdit(int row) const { return Made(row).gain; }
    TPkLabel* NumberLabel(int row) const { return Made(row).number; }
    TPkComboBox* TypeList(int row) const { return Made(row).type; }
    TPkButton* BypassButton(int row) const { return Made(row).bypass; }
    // Rows whose controls exist: all of a table made in code; none of a layout's table until it is first
    // shown or painted or a row's control is asked for, then the rows it shows and those used before.
    int MadeRows() const { return FMadeRows; }
    TPkLabel* Title(int k) const { return FTitles.at(static_cast<size_t>(k)); }
    TColor NormalTextColor() const { return FNormalColor; }
    const std::vector<std::string>& TypeNames() const { return FTypeNames; }

    void WndProcPaint() override;
    void ReadDone() override;

    TNotifyEvent OnChange;
    TMouseEvent OnEditMouseDown;
    TMouseWheelEvent OnPeqTypeMouseWheel;

    // Fixed colours: a bypassed band's button, and the selected row's edit text.
    static constexpr TColor BypassedColor = RGB(255, 128, 128);
    static constexpr TColor SelectedTextColor = RGB(0, 176, 0);

protected:
    // `builtInNames`: the type names until the language step sets others; `createdType`: the entry
    // selected when the lists are first filled.
    TPeqBandTable(TComponent* owner, std::vector<std::string> builtInNames, int createdType);
    virtual void Change();

private:
    struct Row {
        TEdit* freq = nullptr;
        TEdit* q = nullptr;
        TEdit* gain = nullptr;
        TPkLabel* number = nullptr;
        TPkComboBox* type = nullptr;
        TPkButton* bypass = nullptr;
        int freqOffset = 0; // frequency index - 170
        int qIndex = 0;
        int gainStep = 0; // 0.1 dB
        std::uint8_t bypassFlag = 0;
    };

    bool ValidRow(int i) const { return i >= 0 && i < MaxRows; }
    Row& R(int i) { return FRows[static_cast<size_t>(i)]; }
    const Row& R(int i) const { return FRows[static_cast<size_t>(i)]; }
    // A row with its controls, made first when missing.
    Row& W(int i) {
        MakeShownRows();
        MakeRows(i + 1);
        return R(i);
    }
    const Row& Made(int row) const {
        if (row >= 0 && row < MaxRows) {
            auto* self = const_cast<TPeqBandTable*>(this);
            self->MakeShownRows();
            self->MakeRows(row + 1);
        }
        return FRows.at(static_cast<size_t>(row));
    }
    // What a row's controls show, kept while a layout's table has not made them (everything set through
    // the table before it is first shown); unset parts are what a new row shows.
    struct Shown {
        std::optional<std::string> freq, q, gain, bypassCaption;
        std::optional<TColor> text, editBack, bypassBack;
        std::shared_ptr<const std::vector<std::string>> types; // the type list's entries; null: empty
        int type = -1;                                         // its selected entry
    };
    // The row's kept state while its controls are not made, else nullptr.
    Shown* Pending(int i);
    // The type names as a list's entries are filled from, shared by the rows filled alike.
    std::shared_ptr<const std::vector<std::string>> TypeNamesNow();
    // Makes the controls of the rows a layout's table shows and of those used before, with what was set
    // meanwhile; nothing once done.
    void MakeShownRows();
    // Puts the new rows' controls where the window's Tab order had them when rows were made at reading.
    void ChainRows(int from, int to);
    // The row texts and colours of a row, made or kept.
    void ShowTexts(int i, const std::string* freq, const std::string* q, const std::string* gain);
    void ShowTextColour(int i, TColor c);
    void ShowBypassColour(int i, TColor c);
    void SelectType(int i, int type);
    // Makes the controls of rows up to `count`, each as the first layout of a new table placed it.
    void MakeRows(int count);
    int RowOf(TObject* sender) const;
    void PlaceTitles(int cw, int rh, int title0X);
    void PlaceRows(int cw, int rh, int titleBand, int title0X);
    void PlaceRow(int r, int cw, int rh, int top, int editWidth);
    void HideRow(Row& row);
    // Refills a row's list with the current names, keeping its selection (the first type when none).
    void RefillTypeList(Row& row);
    void ColourBypassButton(int i);
    void ActOnRow(int row);
    void FreqEntered(TObject* sender);
    void QEntered(TObject* sender);
    void GainEntered(TObject* sender);
    void EditKeyDown(TObject* sender, std::uint16_t& key, void (TPeqBandTable::*entered)(TObject*));
    void EditMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ByPassClick(TObject* sender);
    void PeqTypeChange(TObject* sender);
    void PeqTypeMouseWheel(TObject* sender, TShiftState shift, int delta, TPoint pos, bool& handled);

    std::array<TPkLabel*, 6> FTitles{};
    std::array<Row, MaxRows> FRows{};
    double FCurrentGain = 0.0;
    double FCurrentFreq = 1000.0;
    bool FTitleVisable = false, FUpdownVisable = false;
    int FTopBottomSpace = 15;
    int FChannelNumber = MaxRows;
    TColor FLabelColor = 0, FEditBackColor = 0, FBypassBackColor = 0;
    int FLaidWidth = 0, FLaidHeight = 0;
    int FCurrentRow = 0, FPreviousRow = 0;
    std::vector<std::string> FTypeNames;
    std::string FBypassCaption;
    TColor FNormalColor = 0;
    int FCreatedType = 1;
    bool FCreated = false;
    int FMadeRows = 0;
    // The rows' places when the table was made, and whether a relayout has hidden unshown rows since.
    struct {
        int cw = 0, rh = 0, top = 0;
    } FFirstPlace;
    bool FRelaidOut = false;
    // A layout's table until its rows are made: what they show meanwhile, the rows to make (those shown
    // or used), and the watch that makes them when the table is first shown.
    bool FDeferred = false;
    std::vector<Shown> FPending; // up to the last row set
    int FWantedRows = 0;
    std::unique_ptr<TPeqShowWatch> FShowWatch;
    std::shared_ptr<const std::vector<std::string>> FTypeNamesShared;
    bool FMakingRows = false; // the paints that come meanwhile lay nothing out
};

} // namespace kv
