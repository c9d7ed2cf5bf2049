/*
 * Implements the windowed plot control base: a recursive data lock taken around off-screen
 * renders, a timer whose first tick can differ from the later ones, export of the rendered control
 * as PNG, JPEG or an SVG carrying a PNG, transparency and background-change bookkeeping, and
 * routing of input and focus events to the input hooks. Incoming item data goes from the item
 * manager's OnNewData callback through OPCItemNewData into SetPropertyFromVariant, and
 * FOPCIncomingActive keeps the resulting property change from being sent back through
 * OPCPropertyChanged. LoadThemes finds theme folders through two configuration files and parses
 * each theme file with LoadThemeText into categories of "name = value" lines. ApplyScheme later
 * feeds those lines into the same property setter. Rendering paths clear FCachedDrawing and
 * restore it afterwards, so every export is drawn fresh.
 */
#include "plot/gVCLComponent.h"

#include "plot/gPropText.h"
#include "plot/opc/gOPCItems.h"

#include "platform/core/FileIO.h"
#include "platform/core/Numbers.h"
#include "platform/sys/Scheduler.h"

#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace kv {

KV_REGISTER_CLASS(TgVCLComponent, TgComponent, b) {
    // The item list is saved as one text value, and only while at least one item exists, so
    // controls without items write no OPCItems entry.
    b.Prop("OPCItems", &TgVCLComponent::OPCItemsText, &TgVCLComponent::SetOPCItemsText)
        .Stored([](const TgVCLComponent& c) { return c.OPCItemCount() > 0; });
}
KV_REGISTER_CLASS(TgCustomComponent, TgVCLComponent, b) {}

namespace {
// Overrides set by SetThemeConfigFiles and shared by every instance; an empty string selects the
// default path.
std::string gMachineThemeConfig, gUserThemeConfig;

std::string MachineThemeConfig() {
    return gMachineThemeConfig.empty() ? std::string("/etc/xdg/korvane/themes.conf") : gMachineThemeConfig;
}

std::string UserThemeConfig() {
    // Order of lookup: the override, then XDG_CONFIG_HOME, then HOME/.config. With neither
    // variable set the result is empty, which ConfigValue treats as a missing file.
    if (!gUserThemeConfig.empty())
        return gUserThemeConfig;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/korvane/themes.conf";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/korvane/themes.conf";
    return {};
}

// "Name = value" lines of a configuration file; a missing file or key counts as empty.
std::string ConfigValue(const std::string& file, std::string_view key) {
    if (file.empty())
        return {};
    auto bytes = gReadWholeFile(file);
    // An unreadable or absent file gives an empty value rather than an error, so a missing
    // configuration just leaves the folder empty.
    if (!bytes)
        return {};
    TStringList lines;
    lines.SetText(*bytes);
    std::string value;
    return gExtractPropertyValue(key, value, lines) ? value : std::string();
}

std::string ThemeFolder(std::string_view key) {
    std::string machine = ConfigValue(MachineThemeConfig(), key);
    std::string user = ConfigValue(UserThemeConfig(), key);
    // The user's value wins only when non-empty. A trailing slash is added so callers can append a
    // file name directly: "/opt/themes" becomes "/opt/themes/". An empty path stays empty, leaving
    // the theme file name relative to the current directory.
    std::string path = user.empty() ? machine : user;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}
} // namespace

// Changes the global paths for all controls; the next LoadThemes call reads the new files.
void TgVCLComponent::SetThemeConfigFiles(const std::string& machineFile, const std::string& userFile) {
    gMachineThemeConfig = machineFile;
    gUserThemeConfig = userFile;
}

namespace {
// Hears the window system's colour changes on a widget: the application's palette changed (the system
// colours), or the palette the widget inherits.
class TColourWatch : public QObject {
public:
    // Parenting to the widget lets Qt delete the watcher with the widget, and the filter sees
    // every event sent to that widget.
    TColourWatch(QWidget* widget, std::function<void()> changed)
        : QObject(widget), FWidget(widget), FChanged(std::move(changed)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == FWidget &&
            (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange))
            FChanged();
        // Returning false only observes the event; the widget still handles the palette change
        // normally.
        return false;
    }

private:
    QObject* FWidget;
    std::function<void()> FChanged;
};
} // namespace

TgVCLComponent::TgVCLComponent(TComponent* owner)
    : TgComponent(owner), FOPCItemManager(std::make_unique<TgOPCItemManager>(this)) {
    // The callback checks IsDestroying because palette events can arrive after the destructor has
    // started but before the watcher is deleted.
    FColourWatch = new TColourWatch(Widget(), [this] {
        if (!IsDestroying())
            BackGroundChange();
    });
    // The manager has no direct knowledge of the control, so it asks through these callbacks for
    // design mode and a property's type kind, and reports new data back to OPCItemNewData.
    FOPCItemManager->OnGetDesigning = [this](TObject*, bool& designing) { designing = GetDesigning(); };
    FOPCItemManager->OnNewData = [this](TObject* sender) { OPCItemNewData(static_cast<TgOPCItem*>(sender)); };
    FOPCItemManager->OnGetType = [this](const std::string& name, TTypeKind& kind) {
        kind = GetPropertyKind(name);
    };
}

TgVCLComponent::~TgVCLComponent() {
    // Marking destruction first turns Lock, Unlock and the colour callback into no-ops for the
    // rest of the teardown.
    Destroying();
    // Deleting the watcher removes it from the widget's children, so Qt does not delete it a
    // second time later.
    delete FColourWatch; // the widget outlives this part of the control
    FOPCItemManager.reset();
    TimerStop();
}

// ---------------------------------------------------------------------------------------------------
// Lock and timer

void TgVCLComponent::Lock() {
    // FDataCriticalSection is a recursive mutex, so a thread that already holds it may lock again,
    // for example when painting calls back into locked code.
    if (!IsDestroying())
        FDataCriticalSection.lock();
}

void TgVCLComponent::Unlock() {
    if (!IsDestroying())
        FDataCriticalSection.unlock();
}

void TgVCLComponent::TimerStart(int initialDelay, int interval) {
    // A running timer is never restarted; call TimerStop first to change the delays.
    if (FTimerID != 0)
        return;
    FTimerInterval = interval;
    int first = 0;
    // Example: TimerStart(500, 100) fires first after 500 and then every 100. TimerStart(0, 100)
    // fires every 100 from the start. TimerStart(0, 0) starts nothing.
    if (initialDelay != 0) {
        first = initialDelay;
        FTimerFirstMessage = true;
    } else if (interval != 0) {
        first = interval;
        FTimerFirstMessage = false;
    } else {
        return;
    }
    FTimer = std::make_unique<TTimer>(nullptr);
    // The timer is configured while disabled and then enabled, so the first interval counts from
    // the enable.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(static_cast<uint32_t>(first));
    FTimer->OnTimer = [this] { TimerMessage(); };
    FTimer->SetEnabled(true);
    // FTimerID is only a running flag for GetTimerRunning and TimerStop; it holds no system timer
    // id.
    FTimerID = 1;
}

void TgVCLComponent::TimerStop() {
    if (FTimerID == 0)
        return;
    // Destroying the timer stops it and drops its OnTimer callback, which captures this.
    FTimer.reset();
    FTimerID = 0;
}

void TgVCLComponent::TimerMessage() {
    // Only the first tick after a non-zero initial delay swaps in the periodic interval.
    if (FTimerFirstMessage) {
        FTimerFirstMessage = false;
        // An interval of 0 after the first message leaves the timer at its initial delay.
        if (FTimerInterval > 0)
            FTimer->SetInterval(static_cast<uint32_t>(FTimerInterval));
    }
    if (OnInternalTimer)
        OnInternalTimer(this);
}

// ---------------------------------------------------------------------------------------------------
// Geometry and background

void TgVCLComponent::gPaintToDC(int x, int y, TCanvas& canvas, bool transparent) {
    // A control with zero or negative width or height draws nothing and takes no lock.
    if (Width() <= 0 || Height() <= 0)
        return;
    // Set before painting so that PaintBackGround, reached from gPaint, skips the background and
    // the target canvas shows through.
    FPaintDCTransparent = transparent;
    Lock();
    bool cached = FCachedDrawing;
    try {
        TBitmap bitmap(Width(), Height());
        // Clear where nothing is drawn, so that the target keeps its own pixels there.
        bitmap.Image() = QImage(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
        bitmap.Image().fill(Qt::transparent);
        // Turning off the cache makes gPaint draw everything into this bitmap instead of reusing a
        // cached image.
        FCachedDrawing = false;
        gPaint(*bitmap.Canvas());
        canvas.Draw(x, y, &bitmap);
    } catch (const std::exception&) {
    }
    FCachedDrawing = cached;
    Unlock();
    FPaintDCTransparent = false;
}

// ---------------------------------------------------------------------------------------------------
// Image export

namespace {
// JPEG quality is accepted from 1 to 100 inclusive; anything else raises before rendering.
void VclCheckJpegQuality(int quality) {
    if (quality < 1 || quality > 100)
        throw EKvError("Compression must be in the range of 1-100");
}
// PNG compression level is accepted from 0 to 9 inclusive.
void VclCheckPngLevel(int level) {
    if (level < 0 || level > 9)
        throw EKvError("Compression must be in the range of 0-9");
}
} // namespace

QImage TgVCLComponent::RenderImage() {
    // The bitmap is at least 1 by 1, so a 0 by 50 control renders as 1 by 50 instead of an empty
    // image.
    TBitmap bitmap(std::max(Width(), 1), std::max(Height(), 1));
    Lock();
    const bool cached = FCachedDrawing;
    FCachedDrawing = false;
    try {
        gPaint(*bitmap.Canvas());
    } catch (...) {
        FCachedDrawing = cached;
        Unlock();
        throw;
    }
    FCachedDrawing = cached;
    Unlock();
    // Converting to RGB32 drops the alpha channel from the exported picture.
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

std::vector<std::uint8_t> TgVCLComponent::GetBytesMetaFile() {
    const QImage image = RenderImage();
    // The picture is embedded losslessly at the strongest PNG compression, then base64-encoded for
    // a data URI.
    const std::vector<std::uint8_t> png = EncodePng(image, 9);
    const QByteArray data =
        QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())).toBase64();
    const std::string w = std::to_string(image.width()), h = std::to_string(image.height());
    // Width, height and viewBox all use the image size, so one SVG unit maps to one rendered
    // pixel.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
                      "\">\n<metadata>Tarvek</metadata>\n<image x=\"0\" y=\"0\" width=\"" + w +
                      "\" height=\"" + h + "\" href=\"data:image/png;base64,";
    svg.append(data.constData(), static_cast<std::size_t>(data.size()));
    svg += "\"/>\n</svg>\n";
    return std::vector<std::uint8_t>(svg.begin(), svg.end());
}

void TgVCLComponent::SaveImageToMetaFile(const std::string& fileName) {
    WriteFileAtomicOrRaise(fileName, GetBytesMetaFile());
}

std::vector<std::uint8_t> TgVCLComponent::GetBytesJPEG(int compression, bool progressive) {
    // The range check runs before rendering, so bad arguments cost no paint and leave the control
    // untouched.
    VclCheckJpegQuality(compression);
    return EncodeJpeg(RenderImage(), compression, progressive);
}

std::vector<std::uint8_t> TgVCLComponent::GetBytesPNG(int compression) {
    VclCheckPngLevel(compression);
    return EncodePng(RenderImage(), compression);
}

void TgVCLComponent::SaveImageToJPEG(const std::string& fileName, int compression, bool progressive) {
    WriteFileAtomicOrRaise(fileName, GetBytesJPEG(compression, progressive));
}

void TgVCLComponent::SaveImageToPNG(const std::string& fileName, int compression) {
    WriteFileAtomicOrRaise(fileName, GetBytesPNG(compression));
}

std::unique_ptr<TJPEGImage> TgVCLComponent::CreateJPEGImage(int quality, bool progressive) {
    // The quality is checked before the image object is created, so an invalid value raises
    // without allocating or rendering.
    VclCheckJpegQuality(quality);
    auto image = std::make_unique<TJPEGImage>();
    image->SetCompressionQuality(quality);
    image->SetProgressiveEncoding(progressive);
    image->FromImage(RenderImage());
    return image;
}

void TgVCLComponent::SetBounds(int left, int top, int width, int height) {
    // Identical bounds return early, so no capture request or background redraw happens.
    if (left == Left() && top == Top() && width == Width() && height == Height())
        return;
    TgComponent::SetBounds(left, top, width, height);
    // RequestTransparentCapture does nothing for an opaque control, so only transparent ones are
    // marked for a new capture.
    RequestTransparentCapture();
    BackGroundChange();
}

void TgVCLComponent::ColorChanged() {
    TgComponent::ColorChanged();
    BackGroundChange();
}

void TgVCLComponent::RepaintAll() {
    TgComponent::RepaintAll();
    RequestTransparentCapture();
}

void TgVCLComponent::SetTransparent(bool v) {
    if (v == Transparent())
        return;
    // The layer composes the parent under a transparent control, so no capture of the screen is kept.
    TgComponent::SetTransparent(v);
    // Only turning transparency on requests a capture; both directions redraw the background.
    if (v)
        RequestTransparentCapture();
    BackGroundChange();
}

void TgVCLComponent::RequestTransparentCapture() {
    // The flag keeps repeated requests from queueing repeated background changes until
    // PaintBackGround clears it.
    if (!Transparent() || FNeedsTransparentCapture)
        return;
    FNeedsTransparentCapture = true;
    BackGroundChange();
}

void TgVCLComponent::PaintBackGround(TCanvas& canvas, TColor color) {
    // During gPaintToDC with transparent set, nothing is painted and the pending flags are left
    // for the next normal paint.
    if (FPaintDCTransparent)
        return;
    if (!Transparent()) {
        TgComponent::PaintBackGround(canvas, color);
        return;
    }
    // Transparent: the parent shows wherever the control's own drawing leaves the image clear.
    FNeedsTransparentCapture = false;
    FBackGroundChanged = false;
}

// ---------------------------------------------------------------------------------------------------
// Input

void TgVCLComponent::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Errors of type std::exception thrown by the click handlers stop here instead of leaving the
    // event handler; other exception types still propagate.
    try {
        TgComponent::MouseDown(button, shift, x, y);
    } catch (const std::exception&) {
    }
}

void TgVCLComponent::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    try {
        TgComponent::MouseUp(button, shift, x, y);
    } catch (const std::exception&) {
    }
}

void TgVCLComponent::DblClick() {
    try {
        TgComponent::DblClick();
    } catch (const std::exception&) {
    }
}

bool TgVCLComponent::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // The hook alone decides; the framework's own wheel handling and event do not run.
    try {
        gMouseWheel(wheelDelta, shift, mousePos);
    } catch (const std::exception&) {
    }
    // Always reporting the wheel event as handled keeps it from reaching the parent.
    return true;
}

void TgVCLComponent::DoEnter() {
    // FUserGenerated is true only while gGotFocus runs, letting hooks tell user focus changes
    // apart. It is cleared on both the normal and the error path.
    FUserGenerated = true;
    try {
        gGotFocus();
    } catch (...) {
        FUserGenerated = false;
        throw;
    }
    FUserGenerated = false;
    // The base DoEnter, and so the framework's enter event, runs only after gGotFocus succeeds.
    TgComponent::DoEnter();
}

void TgVCLComponent::DoExit() {
    FUserGenerated = true;
    gLostFocus(); // swallows its own errors
    FUserGenerated = false;
    TgComponent::DoExit();
}

// ---------------------------------------------------------------------------------------------------
// Data-item values

bool TgVCLComponent::OPCNewDataSpecial(const std::string&, TgOPCVariant&) {
    return false;
}

void TgVCLComponent::OPCItemNewData(TgOPCItem* item) {
    // Items without a bound property are ignored entirely, and no events fire for them.
    if (!item || item->PropertyName().empty())
        return;
    int index = FOPCItemManager->FindIndex(item);
    TgOPCVariant data = item->Data();
    // The handler receives the copy by reference and may change the value that is written below.
    if (OnBeforeNewOPCData)
        OnBeforeNewOPCData(this, index, data);
    // While this flag is set, a descendant's OPCPropertyChanged call triggered by the write is
    // recognised as an echo and not sent back to the items.
    FOPCIncomingActive = true;
    try {
        // Bad-quality data is not written, but OnNewOPCData below still fires for it.
        if (item->QualityGood() && !OPCNewDataSpecial(item->PropertyName(), data))
            SetPropertyFromVariant(*this, "", data.Text(), item->PropertyName());
    } catch (...) {
        FOPCIncomingActive = false;
        throw;
    }
    FOPCIncomingActive = false;
    if (OnNewOPCData)
        OnNewOPCData(this, index);
}

bool TgVCLComponent::OPCPropertyChanged(const std::string& propertyName, const TgOPCVariant& value) {
    // The flag is consumed by the first change reported during an incoming write; OPCItemNewData
    // also clears it afterwards.
    if (FOPCIncomingActive) {
        FOPCIncomingActive = false;
        return false;
    }
    bool written = false;
    for (int i = 0; i < FOPCItemManager->Count(); ++i) {
        TgOPCItem* item = FOPCItemManager->GetItem(i);
        // Matching is case-insensitive, and every active matching item receives the value, not
        // only the first.
        if (item->Active() && SameText(item->PropertyName(), propertyName)) {
            item->SetData(value);
            written = true;
        }
    }
    return written;
}

std::string TgVCLComponent::OPCItemsText() const {
    TgWriter writer;
    // The control is given as root ancestor so the writer can name references relative to it.
    writer.RootAncestor = const_cast<TgVCLComponent*>(this);
    FOPCItemManager->WriteToStream(writer);
    return writer.Text();
}

void TgVCLComponent::SetOPCItemsText(const std::string& text) {
    TgReader reader = TgReader::FromText(text);
    FOPCItemManager->ReadFromStream(reader);
}

// These wrappers forward to the manager's item at the given index; index checking is left to the
// manager.
int TgVCLComponent::OPCAddItem() {
    return FOPCItemManager->Add();
}
int TgVCLComponent::OPCItemCount() const {
    return FOPCItemManager->Count();
}
void TgVCLComponent::OPCRemoveAllItems() {
    FOPCItemManager->Clear();
}
void TgVCLComponent::OPCDeleteItem(int index) {
    FOPCItemManager->Delete(index);
}
void TgVCLComponent::OPCItemActivate(int index) {
    FOPCItemManager->GetItem(index)->Activate();
}
void TgVCLComponent::OPCItemDeactivate(int index) {
    FOPCItemManager->GetItem(index)->Deactivate();
}
void TgVCLComponent::OPCItemUpdateResume(int index) {
    FOPCItemManager->GetItem(index)->UpdateResume();
}
void TgVCLComponent::OPCItemUpdateSuspend(int index) {
    FOPCItemManager->GetItem(index)->UpdateSuspend();
}
void TgVCLComponent::OPCItemLoaded(int index) {
    FOPCItemManager->GetItem(index)->Loaded();
}
void TgVCLComponent::SetOPCItemData(int index, const TgOPCVariant& value) {
    FOPCItemManager->GetItem(index)->SetData(value);
}
void TgVCLComponent::SetOPCItemComputerName(int index, const std::string& value) {
    FOPCItemManager->GetItem(index)->SetComputerName(value);
}
void TgVCLComponent::SetOPCItemServerName(int index, const std::string& value) {
    FOPCItemManager->GetItem(index)->SetServerName(value);
}
void TgVCLComponent::SetOPCItemItemName(int index, const std::string& value) {
    FOPCItemManager->GetItem(index)->SetItemName(value);
}
void TgVCLComponent::SetOPCItemPropertyName(int index, const std::string& value) {
    FOPCItemManager->GetItem(index)->SetPropertyName(value);
}
void TgVCLComponent::SetOPCItemAutoConnect(int index, bool value) {
    FOPCItemManager->GetItem(index)->SetAutoConnect(value);
}
void TgVCLComponent::SetOPCItemUpdateRate(int index, int value) {
    FOPCItemManager->GetItem(index)->SetUpdateRate(value);
}
std::string TgVCLComponent::GetOPCItemComputerName(int index) const {
    return FOPCItemManager->GetItem(index)->ComputerName();
}
std::string TgVCLComponent::GetOPCItemServerName(int index) const {
    return FOPCItemManager->GetItem(index)->ServerName();
}
std::string TgVCLComponent::GetOPCItemItemName(int index) const {
    return FOPCItemManager->GetItem(index)->ItemName();
}
std::string TgVCLComponent::GetOPCItemPropertyName(int index) const {
    return FOPCItemManager->GetItem(index)->PropertyName();
}
bool TgVCLComponent::GetOPCItemAutoConnect(int index) const {
    return FOPCItemManager->GetItem(index)->AutoConnect();
}
int TgVCLComponent::GetOPCItemUpdateRate(int index) const {
    return FOPCItemManager->GetItem(index)->UpdateRate();
}
TgOPCVariant TgVCLComponent::GetOPCItemData(int index) const {
    return FOPCItemManager->GetItem(index)->Data();
}
std::uint16_t TgVCLComponent::GetOPCItemQuality(int index) const {
    return FOPCItemManager->GetItem(index)->Quality();
}
double TgVCLComponent::GetOPCItemTimeStamp(int index) const {
    return FOPCItemManager->GetItem(index)->TimeStamp();
}

namespace {
void SetFromText(TObject& object, const TPropInfo& p, std::string text) {
    switch (p.Kind) {
    // Example: "True" becomes "1". For a two-valued enumeration, "2" or "yes" also becomes "1",
    // while "0" stays "0".
    case TTypeKind::tkEnumeration: {
        if (SameText(text, "True"))
            text = "1";
        else if (SameText(text, "False"))
            text = "0";
        if (p.EnumNames.size() == 2 && text != "0")
            text = "1";
        // Non-string kinds go through the text setter using the locale's decimal separator, so
        // "1,5" is read as 1.5 where the comma is the separator.
        gSetPropertyText(object, p.Name, text, gLocaleDecimalSeparator());
        break;
    }
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkSet:
    case TTypeKind::tkFloat:
    case TTypeKind::tkString:
        if (p.Kind == TTypeKind::tkString)
            p.SetStr(object, text); // strings as they are, without the "#13" markers of the files
        else
            gSetPropertyText(object, p.Name, text, gLocaleDecimalSeparator());
        break;
    // Other kinds, such as methods or variants, are left unchanged.
    default:
        break;
    }
}
} // namespace

void SetPropertyFromVariant(TObject& object, const std::string& prefix, const std::string& value,
                            const std::string& propertyName) {
    for (const auto& sp : object.ClassInfo().Props()) {
        const TPropInfo& p = *sp;
        if (!p.Writable())
            continue;
        // Nested names are dotted: a property Color inside the sub-object Font is matched as
        // "Font.Color".
        std::string full = prefix.empty() ? p.Name : prefix + "." + p.Name;
        if (p.Kind == TTypeKind::tkClass) {
            // Owned sub-objects are searched recursively, while references to other components are
            // skipped so their properties are never set.
            if (!p.IsReference)
                if (TPersistent* sub = p.GetObject(object))
                    SetPropertyFromVariant(*sub, full, value, propertyName);
            continue;
        }
        // The loop does not stop at a match, so every property whose full name equals the target
        // in any case is set.
        if (SameText(full, propertyName))
            SetFromText(object, p, value);
    }
}

// ---------------------------------------------------------------------------------------------------
// Themes

void TgVCLComponent::LoadThemes() {
    // Reloading replaces all categories, so schemes from an earlier load never stay behind.
    FThemeCategoryList.clear();
    std::string vendorFolder = ThemeFolder("Tarvek Defined Theme Path");
    std::string userFolder = ThemeFolder("User Defined Theme Path");
    // Example: with folder "/opt/themes/" a TgCustomComponent reads
    // "/opt/themes/TgCustomComponent.xml" and then "/opt/themes/TgCustomComponentUser.xml".
    const std::string vendorFile = vendorFolder + ClassName() + ".xml";
    const std::string userFile = userFolder + ClassName() + "User.xml";
    // The vendor file is read first, so user schemes follow the vendor ones inside a shared
    // category.
    for (const auto& [file, user] : {std::pair{vendorFile, false}, std::pair{userFile, true}}) {
        if (!QFileInfo(QString::fromStdString(file)).isFile())
            continue;
        TgXMLMemoryStream stream;
        stream.LoadFromFile(file);
        std::string text(stream.Data().begin(), stream.Data().end());
        LoadThemeText(text, user);
    }
}

void TgVCLComponent::LoadThemeText(const std::string& text, bool user) {
    TgXMLMemoryStream s;
    s.LoadFromBytes(text);
    auto expect = [&](std::string_view piece) {
        // Every closing tag must come next in order; anything else raises, leaving the categories
        // parsed so far in the list.
        if (s.GetNextPiece() != piece)
            throw EKvError("Error Loading Scheme. XML File Malformed");
    };
    s.GotoElementStart("SchemeTypes");
    while (s.PeekNextPiece() == "SchemeType") {
        s.GotoElementStart("SchemeType");
        std::string categoryName;
        s.GetElement("Name", categoryName);
        Category* category = nullptr;
        // Categories are matched by name in any case, so a user file adds schemes to an existing
        // vendor category instead of duplicating it.
        for (auto& c : FThemeCategoryList)
            if (SameText(c.name, categoryName)) {
                category = &c;
                break;
            }
        if (!category) {
            FThemeCategoryList.push_back({categoryName, {}});
            // The pointer stays valid because no category is added again until the next
            // SchemeType.
            category = &FThemeCategoryList.back();
        }
        while (s.PeekNextPiece() == "Scheme") {
            s.GotoElementStart("Scheme");
            Scheme scheme;
            s.GetElement("Name", scheme.name);
            scheme.user = user;
            if (user)
                scheme.lines = std::make_unique<TgUserSchemeList>();
            else
                scheme.lines = std::make_unique<TgTarvekSchemeList>();
            s.GotoElementStart("Properties");
            // Each child element of Properties becomes one "name = value" line; reading stops when
            // the closing tag is the next piece.
            for (std::string piece = s.PeekNextPiece(); piece != "/Properties"; piece = s.PeekNextPiece()) {
                std::string name = s.GetNextPiece();
                std::string value = s.GetElementValue();
                s.GetNameElementStop();
                // Elements with empty names add no line.
                if (!name.empty())
                    scheme.lines->Add(name + " = " + value);
            }
            category->schemes.push_back(std::move(scheme));
            expect("/Properties");
            expect("/Scheme");
        }
        expect("/SchemeType");
    }
    expect("/SchemeTypes");
}

const std::string& TgVCLComponent::GetThemeCategoryName(int categoryIndex) const {
    // at() raises std::out_of_range for a bad index instead of reading outside the list.
    return FThemeCategoryList.at(static_cast<std::size_t>(categoryIndex)).name;
}

int TgVCLComponent::GetThemeCategorySchemeCount(int categoryIndex) const {
    return static_cast<int>(FThemeCategoryList.at(static_cast<std::size_t>(categoryIndex)).schemes.size());
}

const std::string& TgVCLComponent::GetThemeCategorySchemeName(int categoryIndex, int schemeIndex) const {
    return FThemeCategoryList.at(static_cast<std::size_t>(categoryIndex))
        .schemes.at(static_cast<std::size_t>(schemeIndex))
        .name;
}

bool TgVCLComponent::GetThemeCategorySchemeIsUser(int categoryIndex, int schemeIndex) const {
    return FThemeCategoryList.at(static_cast<std::size_t>(categoryIndex))
        .schemes.at(static_cast<std::size_t>(schemeIndex))
        .user;
}

void TgVCLComponent::ApplyScheme(int categoryIndex, int schemeIndex) {
    const TStringList& lines = *FThemeCategoryList.at(static_cast<std::size_t>(categoryIndex))
                                    .schemes.at(static_cast<std::size_t>(schemeIndex))
                                    .lines;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = gTrimText(std::string_view(line).substr(0, eq));
        // The value starts two characters after '=', skipping the single space LoadThemeText
        // writes: "Color = 255" gives name "Color" and value "255". A line ending in "=" gives an
        // empty value.
        std::string value = eq + 2 <= line.size() ? line.substr(eq + 2) : std::string();
        // Each line is applied by dotted name through SetPropertyFromVariant, so nested properties
        // such as "Font.Color" work.
        if (!name.empty())
            SetPropertyFromVariant(*this, "", value, name);
    }
}

} // namespace kv
