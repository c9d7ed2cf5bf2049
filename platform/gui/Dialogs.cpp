/*
 * Each dialog's Execute first hands the dialog to its static hook when one is set, and otherwise
 * runs Qt's widget-based dialog modally, parented to the owner window's widget. Only an accepted
 * dialog copies the user's choice back into the component's fields. The KV_REGISTER_CLASS blocks
 * publish each dialog's properties with defaults that match the field initialisers in the header,
 * and RegisterDialogClasses puts the classes in the registry. MessageDlg turns a button set into
 * Qt standard buttons and the pressed button back into a modal result. TClipboard forwards every
 * call to the application's Qt clipboard.
 */
#include "platform/gui/Dialogs.h"

#include "platform/gui/Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

namespace kv {

std::vector<std::string> EnumIdents(TOpenOption) {
    return {"ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
            "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
            "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
            "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
            "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing"};
}

// The hooks start empty, so Execute and MessageDlg fall through to the Qt dialogs until a test
// assigns one.
std::function<bool(TOpenDialog&)> TOpenDialog::ExecuteHook;
std::function<int(const std::string&, TMsgDlgType)> MessageDlgHook;
std::function<bool(TColorDialog&)> TColorDialog::ExecuteHook;
std::function<bool(TFontDialog&)> TFontDialog::ExecuteHook;

KV_REGISTER_CLASS(TOpenDialog, TComponent, b) {
    b.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    b.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    b.Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    b.Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    b.Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    b.Prop("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing});
    b.Prop("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

// Adds no properties: a save dialog streams exactly the open dialog's set.
KV_REGISTER_CLASS(TSaveDialog, TOpenDialog, b) {}

KV_REGISTER_CLASS(TColorDialog, TComponent, b) {
    b.Prop("Color", &TColorDialog::Color, &TColorDialog::SetColor)
        .Default(clBlack)
        .Idents(ColorIdents(), "TColor");
}

KV_REGISTER_CLASS(TFontDialog, TComponent, b) {
    b.Prop("Font", &TFontDialog::Font, &TFontDialog::SetFont);
}

namespace {
// "Presets|*.prs|All|*.*" as Qt's filters "Presets (*.prs)" and "All (*.*)".
QStringList QtFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Parts are taken in pairs, so an odd trailing part without a pattern is dropped. Semicolons
    // become spaces because Qt separates patterns that way: "Text|*.a;*.b" gives "Text (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out;
}
} // namespace

void KeepNoToolkitSettings() {
    // They read and write it through QSettings of the user scope (organisation "QtProject"), from
    // their constructors and destructors and at exit; nothing turns that off. The scope's folder
    // becomes one that cannot exist, not even for the superuser: a file under /dev/null can be neither
    // read nor made, so every run starts from nothing and nothing is left behind.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

namespace {
QWidget* DialogParent(TWinControl* ownerWindow) {
    // With no owner window the dialog gets no parent widget and is modal to the application as a
    // whole.
    return ownerWindow ? ownerWindow->Widget() : nullptr;
}
} // namespace

bool TOpenDialog::RunQtDialog(bool save) {
    QFileDialog dlg(DialogParent(FOwnerWindow), QString::fromStdString(FTitle),
                    QString::fromStdString(FInitialDir));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Multiple selection applies only to opening; a save dialog always accepts a single name,
    // existing or not.
    const bool multi = !save && FOptions.Contains(TOpenOption::ofAllowMultiSelect);
    // An open dialog without ofFileMustExist uses AnyFile, so a name that does not exist yet is
    // accepted.
    dlg.setFileMode(save    ? QFileDialog::AnyFile
                    : multi ? QFileDialog::ExistingFiles
                            : (FOptions.Contains(TOpenOption::ofFileMustExist) ? QFileDialog::ExistingFile
                                                                               : QFileDialog::AnyFile));
    // Qt asks before overwriting only when ofOverwritePrompt is among the options.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !FOptions.Contains(TOpenOption::ofOverwritePrompt));
    QStringList filters = QtFilters(FFilter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // FilterIndex is 1-based; an index outside 1..count leaves Qt's own initial filter.
        if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
            dlg.selectNameFilter(filters[FFilterIndex - 1]);
    }
    if (!FDefaultExt.empty())
        dlg.setDefaultSuffix(QString::fromStdString(FDefaultExt));
    if (!FFileName.empty())
        dlg.selectFile(QString::fromStdString(FFileName));
    // On cancel FFileName keeps its old value, while Files stays as Execute cleared it: empty.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    FFileName = dlg.selectedFiles().front().toStdString();
    FFiles->Clear();
    for (const QString& f : dlg.selectedFiles())
        FFiles->Add(f.toStdString());
    // Converts back to 1-based: the second filter gives indexOf 1, so FilterIndex becomes 2. A
    // filter that is not found, or no filters at all, gives -1 + 1 = 0.
    FFilterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return true;
}

bool TOpenDialog::Execute() {
    // Clearing before the hook means a hook that adds no files still reports an empty Files list.
    FFiles->Clear();
    if (ExecuteHook)
        return ExecuteHook(*this);
    return RunQtDialog(false);
}

bool TSaveDialog::Execute() {
    FFiles->Clear();
    if (ExecuteHook)
        return ExecuteHook(*this);
    return RunQtDialog(true);
}

bool TColorDialog::Execute() {
    if (ExecuteHook)
        return ExecuteHook(*this);
    // Qt keeps its custom colours in process-wide slots, so the component's sixteen are copied in
    // before each run.
    for (int i = 0; i < static_cast<int>(FCustomColors.size()); ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(ToQRgb(FCustomColors[static_cast<std::size_t>(i)])));
    // ColorToRGB resolves system colours first, because QColor needs a concrete RGB value.
    QColorDialog dlg(QColor::fromRgb(ToQRgb(ColorToRGB(FColor))), DialogParent(FOwnerWindow));
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    FColor = FromQRgb(dlg.selectedColor().rgb());
    // The slots are read back only after acceptance, so a cancelled run leaves the component's
    // custom colours as they were.
    for (int i = 0; i < static_cast<int>(FCustomColors.size()); ++i)
        FCustomColors[static_cast<std::size_t>(i)] = FromQRgb(QColorDialog::customColor(i).rgb());
    return true;
}

namespace {
// The font with the face's own name of its style ("Book", "Bold Oblique", ...): without it the
// chooser guesses the style from its list and may start on another (a regular face shown oblique).
QFont StartFontOf(const TFont& font) {
    // QFontInfo reports the face the font actually resolved to, which may be a substitute for the
    // requested name.
    QFont f = font.ToQFont();
    const QString family = QFontInfo(f).family();
    const bool italic = font.Style().Contains(TFontStyle::fsItalic);
    const int weight = font.Style().Contains(TFontStyle::fsBold) ? QFont::Bold : QFont::Normal;
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        // The database does not count oblique styles as italic.
        const bool styleItalic = QFontDatabase::italic(family, style) ||
                                 style.contains("Italic", Qt::CaseInsensitive) ||
                                 style.contains("Oblique", Qt::CaseInsensitive);
        if (styleItalic != italic)
            continue;
        // The face's normal width before its condensed or expanded cuts.
        const bool otherWidth = style.contains("Condensed", Qt::CaseInsensitive) ||
                                style.contains("Narrow", Qt::CaseInsensitive) ||
                                style.contains("Expanded", Qt::CaseInsensitive);
        // The 1000 penalty exceeds any difference between Qt weights, so a normal-width style
        // always beats a condensed or expanded one. Example for bold upright: Regular 400 scores
        // 300, Bold 700 scores 0, Bold Condensed 700 scores 1000, so Bold wins.
        const int distance =
            std::abs(QFontDatabase::weight(family, style) - weight) + (otherWidth ? 1000 : 0);
        // The comparison is strict, so on a tie the style listed first stays.
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    // When no style matches the italic setting, best stays empty and the font is returned
    // unchanged.
    if (!best.isEmpty()) {
        // The resolved family is pinned so that the style name is looked up in that same face.
        f.setFamilies({family});
        f.setStyleName(best);
    }
    return f;
}
} // namespace

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    if (ExecuteHook)
        return ExecuteHook(*this);
    const QFont start = StartFontOf(*FFont);
    QFontDialog dlg(start, DialogParent(FOwnerWindow));
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dlg.selectedFont();
    // The start font's face is a substitute for the name the layouts use; kept unless another face
    // was chosen.
    if (chosen.family() != QFontInfo(FFont->ToQFont()).family() && chosen.family() != start.family())
        FFont->SetName(chosen.family().toStdString());
    // A font sized in points is converted at 96 dpi and rounded. Example: 12 pt gives 12 × 96 / 72
    // + 0.5 = 16.5, which truncates to 16 px; 10 pt gives 13.83, which becomes 13 px.
    const int px = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                          : static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
    // The height is stored negated and is never smaller than 1 pixel.
    FFont->SetHeight(-std::max(1, px));
    TFontStyles style;
    // Any weight above Normal counts as bold, Medium (500) included.
    if (chosen.weight() > QFont::Normal)
        style.Include(TFontStyle::fsBold);
    if (chosen.italic())
        style.Include(TFontStyle::fsItalic);
    if (chosen.underline())
        style.Include(TFontStyle::fsUnderline);
    if (chosen.strikeOut())
        style.Include(TFontStyle::fsStrikeOut);
    FFont->SetStyle(style);
    return true;
}

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons) {
    // The hook receives only the text and the type, not the offered buttons.
    if (MessageDlgHook)
        return MessageDlgHook(message, type);
    // mbAll and mbYesToAll both map to YesToAll, so pressing either one returns mrYesToAll.
    static const std::pair<TMsgDlgBtn, QMessageBox::StandardButton> map[] = {
        {TMsgDlgBtn::mbYes, QMessageBox::Yes},         {TMsgDlgBtn::mbNo, QMessageBox::No},
        {TMsgDlgBtn::mbOK, QMessageBox::Ok},           {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
        {TMsgDlgBtn::mbAbort, QMessageBox::Abort},     {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
        {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore},   {TMsgDlgBtn::mbAll, QMessageBox::YesToAll},
        {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll}, {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll},
        {TMsgDlgBtn::mbHelp, QMessageBox::Help}};
    QMessageBox::StandardButtons qb;
    for (const auto& [b, q] : map)
        if (buttons.Contains(b))
            qb |= q;
    // mtCustom, like any other unlisted type, shows no icon.
    QMessageBox::Icon icon = type == TMsgDlgType::mtWarning        ? QMessageBox::Warning
                             : type == TMsgDlgType::mtError        ? QMessageBox::Critical
                             : type == TMsgDlgType::mtInformation  ? QMessageBox::Information
                             : type == TMsgDlgType::mtConfirmation ? QMessageBox::Question
                                                                   : QMessageBox::NoIcon;
    // The application's title becomes the caption of every message box.
    QMessageBox box(icon, QString::fromStdString(Application->Title()), QString::fromStdString(message), qb);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Ignore:
        return mrIgnore;
    case QMessageBox::YesToAll:
        return mrYesToAll;
    case QMessageBox::NoToAll:
        return mrNoToAll;
    // Cancel, Help, and closing the box without pressing a listed button all return mrCancel.
    default:
        return mrCancel;
    }
}

void ShowMessage(const std::string& message) {
    // The modal result is discarded because the only button offered is OK.
    MessageDlg(message, TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

std::string TClipboard::AsText() const {
    return QGuiApplication::clipboard()->text().toStdString();
}
void TClipboard::SetAsText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
bool TClipboard::HasText() const {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // The clipboard may hold no MIME data at all; that case reads as no text.
    return d && d->hasText();
}
bool TClipboard::HasPicture() const {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    // Like HasText, a clipboard without MIME data reports no picture.
    return d && d->hasImage();
}
void TClipboard::Assign(const TGraphic& graphic) {
    QGuiApplication::clipboard()->setImage(graphic.ToImage());
}
void TClipboard::Assign(const TPicture& picture) {
    // A picture holding no graphic leaves the clipboard untouched.
    if (picture.Graphic())
        Assign(*picture.Graphic());
}
bool TClipboard::GetPicture(TBitmap& target) const {
    QImage img = QGuiApplication::clipboard()->image();
    // Without an image on the clipboard, target is left as it was.
    if (img.isNull())
        return false;
    target.FromImage(img);
    return true;
}
void TClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

TClipboard& Clipboard() {
    // The clipboard object is created on first use and then shared by every caller.
    static TClipboard c;
    return c;
}

void RegisterDialogClasses() {
    // The registry can create these classes by name only after they are registered here.
    RegisterClass(TOpenDialog::StaticClassInfo());
    RegisterClass(TSaveDialog::StaticClassInfo());
    RegisterClass(TColorDialog::StaticClassInfo());
    RegisterClass(TFontDialog::StaticClassInfo());
}

} // namespace kv
