// The matrix page: each output's sources (route buttons) and mix levels (up-downs and typed levels), and
// the routing lines of the block diagram. Routes and mix levels belong to one output: they never reach
// linked channels.

#include "app/pages/MatrixPage.h"

#include "link/Scales.h"

#include "panels/PkBmpButton.h"
#include "platform/core/Numbers.h"
#include "platform/gui/StdBars.h"
#include "platform/gui/StdPanels.h"
#include "styled/RoundControls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

using namespace kv;

namespace {

// Line ends in pbMatrix's pixels at the design height: the left ends by input, the right ends by output.
constexpr int MATRIX_INPUT_Y[2] = {38, 142};
// Only four right ends exist: the drawing reads the source masks of outputs 2..5 through index j,
// so outputs 6 and 7 never get a line.
constexpr int MATRIX_OUTPUT_Y[4] = {2, 59, 116, 173};
// The inputs' curve colours.
constexpr TColor MATRIX_LINE_COLOUR[2] = {clPurple, clOlive};

// "A" for the InA control of an output, "B" for the InB one, by the control's Tag; empty for any other.
std::string InputLetter(int tag) {
    // Any Tag other than 0 or 1 yields the empty letter, which the handlers below take as "no
    // input" and stop on before indexing the by-input arrays.
    return tag == 0 ? "A" : tag == 1 ? "B" : "";
}

// The name of an output channel's control: the stem, input letter included, then the output's digit
// ("cvdAMatrixOut" and channel 4 give "cvdAMatrixOut3").
std::string OutputControlName(const std::string& stem, int output) {
    // Output channels run 2..7 while the control names count 1..6, so channel 2 gives the suffix
    // "1" and channel 7 gives "6".
    return stem + std::to_string(output - 1);
}

} // namespace

// Only the A-named handlers are published, one per output; each output's B controls are bound to
// the same names, and their Tag tells the input apart.
void TMatrixPage::Publish(TPagePublisher& b) {
    b.Forward<TNotifyEvent>("pkgFftMatrixPaint", &TPages::Matrix, &TMatrixPage::pkgFftMatrixPaint);
    b.Forward<TNotifyEvent>("pkbAMatrixOut1Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut1Click);
    b.Forward<TNotifyEvent>("pkbAMatrixOut2Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut2Click);
    b.Forward<TNotifyEvent>("pkbAMatrixOut3Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut3Click);
    b.Forward<TNotifyEvent>("pkbAMatrixOut4Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut4Click);
    b.Forward<TNotifyEvent>("pkbAMatrixOut5Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut5Click);
    b.Forward<TNotifyEvent>("pkbAMatrixOut6Click", &TPages::Matrix, &TMatrixPage::pkbAMatrixOut6Click);
    b.Forward<TUDChangingEventEx>("udMixGainAOut1ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut1ChangingEx);
    b.Forward<TUDChangingEventEx>("udMixGainAOut2ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut2ChangingEx);
    b.Forward<TUDChangingEventEx>("udMixGainAOut3ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut3ChangingEx);
    b.Forward<TUDChangingEventEx>("udMixGainAOut4ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut4ChangingEx);
    b.Forward<TUDChangingEventEx>("udMixGainAOut5ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut5ChangingEx);
    b.Forward<TUDChangingEventEx>("udMixGainAOut6ChangingEx", &TPages::Matrix,
                                  &TMatrixPage::udMixGainAOut6ChangingEx);
    b.Forward<TKeyEvent>("cvdAMatrixOut1KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut1KeyDown);
    b.Forward<TKeyEvent>("cvdAMatrixOut2KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut2KeyDown);
    b.Forward<TKeyEvent>("cvdAMatrixOut3KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut3KeyDown);
    b.Forward<TKeyEvent>("cvdAMatrixOut4KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut4KeyDown);
    b.Forward<TKeyEvent>("cvdAMatrixOut5KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut5KeyDown);
    b.Forward<TKeyEvent>("cvdAMatrixOut6KeyDown", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut6KeyDown);
    b.Forward<TNotifyEvent>("cvdAMatrixOut1Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut1Exit);
    b.Forward<TNotifyEvent>("cvdAMatrixOut2Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut2Exit);
    b.Forward<TNotifyEvent>("cvdAMatrixOut3Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut3Exit);
    b.Forward<TNotifyEvent>("cvdAMatrixOut4Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut4Exit);
    b.Forward<TNotifyEvent>("cvdAMatrixOut5Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut5Exit);
    b.Forward<TNotifyEvent>("cvdAMatrixOut6Exit", &TPages::Matrix, &TMatrixPage::cvdAMatrixOut6Exit);
}

// Fills slots 2..7 of each by-input array, so input 1 and output 3 bind "udMixGainBOut2",
// "cvdBMatrixOut2" and "pkbBMatrixOut2"; slots 0 and 1 stay null.
void TMatrixPage::Bind() {
    for (int input = 0; input < 2; ++input) {
        const std::string letter = InputLetter(input);
        for (int output = 2; output <= 7; ++output) {
            const auto o = static_cast<size_t>(output);
            BindOne(upDowns[static_cast<size_t>(input)][o],
                    OutputControlName("udMixGain" + letter + "Out", output));
            BindOne(boxes[static_cast<size_t>(input)][o],
                    OutputControlName("cvd" + letter + "MatrixOut", output));
            BindOne(routes[static_cast<size_t>(input)][o],
                    OutputControlName("pkb" + letter + "MatrixOut", output));
        }
    }
    BindOne(diagram, "pbMatrix");
}

// ---- Routing lines ------------------------------------------------------------------------------------

void TMatrixPage::DrawMatrixRouting() {
    auto* box = diagram;
    // The lines go on the parent's canvas, not pbMatrix's own, so the parent must be a
    // TCustomControl or nothing is drawn.
    auto* group = box ? dynamic_cast<TCustomControl*>(box->Parent()) : nullptr;
    TCanvas* canvas = group ? group->Canvas() : nullptr;
    // Outside the group's paint there is nothing to draw on; the repaint that follows draws.
    if (!canvas || !canvas->Target() || !Model())
        return;
    // BoundsRect is in the parent's coordinates, which is the canvas the lines are drawn on.
    const TRect area = box->BoundsRect();
    // The clip keeps the lines inside pbMatrix's rectangle. It is cleared at the end so the rest
    // of the group's paint is not clipped.
    canvas->SetClipRect(&area);
    canvas->Pen()->SetStyle(TPenStyle::psSolid);
    canvas->Pen()->SetMode(TPenMode::pmCopy);
    canvas->Pen()->SetWidth(2);
    // Index i is the input: purple for InA, olive for InB.
    for (int i = 0; i < 2; ++i) {
        canvas->Pen()->SetColor(MATRIX_LINE_COLOUR[i]);
        for (int j = 0; j < 4; ++j) {
            // Bit i of output j+2's mask is input i's route, matching FillOutput's bit 0 for InA
            // and bit 1 for InB.
            if (!(Model()->GetSourceMask(j + 2) >> i & 1))
                continue;
            // The ends spread with the window's extra height, as the strips they join do.
            canvas->MoveTo(area.Left, area.Top + MATRIX_INPUT_Y[i] + i * (ctx.ExtraHeight() / 2));
            // ExtraHeight / 5 truncates before the multiply. With ExtraHeight 100, InB's left end
            // sits at Top+142+50 = Top+192 and output 3 (j 1) ends at Top+20*2+59 = Top+99.
            canvas->LineTo(area.Left + box->Width(),
                           area.Top + ctx.ExtraHeight() / 5 * (j + 1) + MATRIX_OUTPUT_Y[j]);
        }
    }
    canvas->SetClipRect(nullptr);
}

// The direct draw only lands while the group's canvas has a target. The repaint of pbMatrix makes
// the group paint, and its paint handler redraws every line from the model.
void TMatrixPage::RepaintDiagram() {
    DrawMatrixRouting();
    if (diagram)
        diagram->Repaint();
}

// Every paint of the group redraws the lines, so they survive anything that repaints it.
void TMatrixPage::pkgFftMatrixPaint(TObject*) {
    DrawMatrixRouting();
}

// ---- Route buttons ------------------------------------------------------------------------------------

void TMatrixPage::RouteClick(TObject* sender, int output) {
    // The button's Tag is the input (0 InA, 1 InB) and its Down state is the route's new state.
    // The route is stored for this output alone, then the diagram is redrawn.
    auto* button = dynamic_cast<TPkBmpButton*>(sender);
    if (!button || !Model())
        return;
    Model()->SetMatrixRoute(output, button->Tag(), button->Down());
    RepaintDiagram();
}

// Out1..Out6 map to output channels 2..7, the same offset the control names use.
void TMatrixPage::pkbAMatrixOut1Click(TObject* sender) {
    RouteClick(sender, 2);
}
void TMatrixPage::pkbAMatrixOut2Click(TObject* sender) {
    RouteClick(sender, 3);
}
void TMatrixPage::pkbAMatrixOut3Click(TObject* sender) {
    RouteClick(sender, 4);
}
void TMatrixPage::pkbAMatrixOut4Click(TObject* sender) {
    RouteClick(sender, 5);
}
void TMatrixPage::pkbAMatrixOut5Click(TObject* sender) {
    RouteClick(sender, 6);
}
void TMatrixPage::pkbAMatrixOut6Click(TObject* sender) {
    RouteClick(sender, 7);
}

// ---- Mix levels ---------------------------------------------------------------------------------------

void TMatrixPage::MixLevelChanging(TObject* sender, int value, int output) {
    // The range is checked against the up-down's own Min and Max, so each control keeps its own
    // limits.
    auto* upDown = dynamic_cast<TUpDown*>(sender);
    // An arrow pressed at an end of the range offers a value beyond it: nothing changes.
    if (!upDown || value < upDown->Min() || value > upDown->Max())
        return;
    // The input is the up-down's own: its Tag.
    const int input = upDown->Tag();
    // A Tag outside 0..1 gives no letter and so no box, which keeps the boxes index in range.
    const std::string letter = InputLetter(input);
    auto* box = letter.empty() ? nullptr : At(boxes[static_cast<size_t>(input)], output);
    if (!box)
        return;
    // Written also while the panels are filled: the refresh shows the levels through the positions.
    box->SetText(LevelIndexText(value));
    // While the panels are filled the level is only shown: storing it then would write the model's
    // own value back into it.
    if (Updating() || !Model())
        return;
    // The model's level counts from 0 at the up-down's bottom: with Min -5, a new value of 3
    // stores 8.
    Model()->SetMixLevel(output, input, static_cast<uint16_t>(value - upDown->Min()));
    RepaintDiagram();
}

// allowChange is left untouched, so the control always moves; an out-of-range value only skips the
// text and the store.
void TMatrixPage::udMixGainAOut1ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 2);
}
void TMatrixPage::udMixGainAOut2ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 3);
}
void TMatrixPage::udMixGainAOut3ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 4);
}
void TMatrixPage::udMixGainAOut4ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 5);
}
void TMatrixPage::udMixGainAOut5ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 6);
}
void TMatrixPage::udMixGainAOut6ChangingEx(TObject* sender, bool&, std::int16_t newValue, TUpDownDirection) {
    MixLevelChanging(sender, newValue, 7);
}

// ---- Typed mix levels ---------------------------------------------------------------------------------

void TMatrixPage::TypedMixLevel(TObject* sender, int output) {
    // Runs on Enter and on leaving the box, so a typed level is confirmed either way.
    auto* box = dynamic_cast<TRoundEdit*>(sender);
    if (!box)
        return;
    const std::string letter = InputLetter(box->Tag());
    // The box's Tag picks the input, with the same empty-letter guard as the up-downs.
    auto* upDown = letter.empty() ? nullptr : At(upDowns[static_cast<size_t>(box->Tag())], output);
    if (!upDown)
        return;
    // As if the user had stepped there: the up-down's change stores, sends and shows the level.
    ConfirmTypedLevel(
        *box, 0.0, [upDown] { return upDown->Position(); }, [upDown](int p) { upDown->SetPosition(p); });
}

// Only Return confirms. The key is not consumed, so it still reaches the box.
void TMatrixPage::cvdAMatrixOut1KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 2);
}
void TMatrixPage::cvdAMatrixOut2KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 3);
}
void TMatrixPage::cvdAMatrixOut3KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 4);
}
void TMatrixPage::cvdAMatrixOut4KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 5);
}
void TMatrixPage::cvdAMatrixOut5KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 6);
}
void TMatrixPage::cvdAMatrixOut6KeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
    if (key == VK_RETURN)
        TypedMixLevel(sender, 7);
}

// Leaving the box confirms the text too, so a typed level is not lost when focus moves without
// Enter.
void TMatrixPage::cvdAMatrixOut1Exit(TObject* sender) {
    TypedMixLevel(sender, 2);
}
void TMatrixPage::cvdAMatrixOut2Exit(TObject* sender) {
    TypedMixLevel(sender, 3);
}
void TMatrixPage::cvdAMatrixOut3Exit(TObject* sender) {
    TypedMixLevel(sender, 4);
}
void TMatrixPage::cvdAMatrixOut4Exit(TObject* sender) {
    TypedMixLevel(sender, 5);
}
void TMatrixPage::cvdAMatrixOut5Exit(TObject* sender) {
    TypedMixLevel(sender, 6);
}
void TMatrixPage::cvdAMatrixOut6Exit(TObject* sender) {
    TypedMixLevel(sender, 7);
}

// Bit 0 of the source mask sets the InA route button and bit 1 sets the InB one; both mix levels
// go to their up-downs.
void TMatrixPage::FillOutput(TFill& f, int channel, const LUnitControl& m) {
    const uint16_t route = m.GetSourceMask(channel);
    f.Down(At(routes[0], channel), route & 1);
    f.Down(At(routes[1], channel), route & 2);
    f.UpDown(At(upDowns[0], channel), m.GetMixLevel(channel, 0), true);
    f.UpDown(At(upDowns[1], channel), m.GetMixLevel(channel, 1), true);
}

// The lines are not drawn here: the repaint has the group paint, and its handler draws the routes
// from the model.
void TMatrixPage::FillDiagram(TFill& f) {
    if (auto* box = f.Take(diagram))
        box->Repaint();
}
