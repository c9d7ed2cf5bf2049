/*
 * Declares the button's state and the objects it owns. Both fonts, the bitmap and the 3D text
 * style live exactly as long as the button, and the setters only copy into them. Paint, mouse and
 * key handling override the base control.
 */
#pragma once
// The hover button: a momentary push button drawn by itself, with one font while the mouse is over
// it (FontEnter) and one otherwise (FontLeave), an optional tiled bitmap and a 3D text style.

#include "panels/led/LdControls.h"

namespace kv {

class TLdDemoButton : public TLdButtonControl {
    KV_CLASS(TLdDemoButton)
public:
    explicit TLdDemoButton(TComponent* owner);
    ~TLdDemoButton() override;

    TFont* FontEnter() const { return FFontEnter.get(); }
    // Assign copies v's settings into the owned font, so the caller keeps v and any pointer taken
    // from FontEnter stays valid.
    void SetFontEnter(const TFont* v) { FFontEnter->Assign(v); }
    TFont* FontLeave() const { return FFontLeave.get(); }
    void SetFontLeave(const TFont* v) { FFontLeave->Assign(v); }
    // Returned pointers stay owned by the button, and callers must not delete them.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(const TBitmap* v);
    TLdFont3D* Font3D() const { return FFont3D.get(); }
    void SetFont3D(const TLdFont3D* v) { FFont3D->Assign(v); }
    void SetBevelWidth(int v);
    void SetOutlineWidth(int v);
    TLdTextAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TLdTextAlignment v);
    TColor DisabledTextColor() const { return FDisabledTextColor; }
    void SetDisabledTextColor(TColor v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);

    bool Down() const { return FDown; }
    bool HasMouse() const { return FHasMouse; }

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    bool KeyDown(std::uint16_t& key, TShiftState shift) override;
    bool KeyUp(std::uint16_t& key, TShiftState shift) override;

protected:
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    void TextChanged() override;

private:
    void PressAt(int x, int y);
    // Unique pointers tie each object's life to the button, and no setter ever reseats them.
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TFont> FFontEnter, FFontLeave;
    // Text is centred, and drawn in clInactiveCaption when disabled, until set otherwise.
    TLdTextAlignment FTextAlignment = TLdTextAlignment::vtaCenter;
    TColor FDisabledTextColor = clInactiveCaption;
    std::unique_ptr<TLdFont3D> FFont3D;
    bool FFlat = false;
    bool FHasMouse = false;
};

} // namespace kv
