/*
 * Provides three shared services: a process-wide blink timer that tells registered controls to
 * toggle, a settings component that keeps values either in one INI file or in per-root INI files
 * holding registry-style keys, and a frame controller that pushes colour and frame settings to
 * linked controls. Reads and writes of the settings component open the storage lazily through
 * OpenStorage, which resolves the location again after any path setting changed, and every write
 * saves the whole file at once. The frame controller copies its values to each control by property
 * name, filtered by the control's notification bits, and BeginUpdate/EndUpdate batch these into
 * one full application. Controls join a controller through PkSetFrameController, and free
 * notifications unlink them when either side goes away.
 */
#include "panels/PkCommon.h"

#include "panels/PkPropHelpers.h"
#include "platform/core/FileIO.h"
#include "platform/gui/Forms.h"
#include "platform/sys/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kv {

namespace {
// The shared blink list, made by Acquire and deleted by ReleaseIfEmpty; null before the first
// Acquire and after a release.
TPkBlinkingControlsList* gBlinkList = nullptr;
} // namespace

// Identifier strings, one per enumerator in the order written; the other EnumIdents overloads
// follow the same pattern.
std::vector<std::string> EnumIdents(TBlinkState) {
    return {"bsOn", "bsOff"};
}
// fcpAll comes last, after the sixteen single properties that kFrameProps below lists for copying.
std::vector<std::string> EnumIdents(TPkFrameControllerProperty) {
    return {"fcpColor",
            "fcpFocusColor",
            "fcpDisabledColor",
            "fcpReadOnlyColor",
            "fcpReadOnlyColorOnFocus",
            "fcpParentColor",
            "fcpFlatButtonColor",
            "fcpFlatButtons",
            "fcpFrameColor",
            "fcpFrameHotColor",
            "fcpFrameHotTrack",
            "fcpFrameHotStyle",
            "fcpFrameSides",
            "fcpFrameStyle",
            "fcpFrameVisible",
            "fcpFramingPreference",
            "fcpAll"};
}
std::vector<std::string> EnumIdents(TPkPathType) {
    return {"ptIniFile", "ptRegistry"};
}
// Seven roots, matching the names table in RegistryRootName, which indexes that table by the
// enumerator's value.
std::vector<std::string> EnumIdents(TPkRegKey) {
    return {"hkeyClassesRoot",     "hkeyCurrentUser",   "hkeyLocalMachine", "hkeyUsers",
            "hkeyPerformanceData", "hkeyCurrentConfig", "hkeyDynData"};
}
std::vector<std::string> EnumIdents(TPkRegAccessKey) {
    return {"keyQueryValue", "keySetValue", "keyCreateSubKey", "keyEnumerateSubKeys", "keyNotify",
            "keyCreateLink", "keyRead",     "keyWrite",        "keyExecute",          "keyAllAccess"};
}
std::vector<std::string> EnumIdents(TPkSpecialFolder) {
    return {"sfNone", "sfUserAppDataRoaming", "sfUserAppDataLocal", "sfUserDocuments", "sfProgramData"};
}
std::vector<std::string> EnumIdents(TPkIniFileEncoding) {
    return {"feDefault", "feUTF8", "feUnicode"};
}

// ---------------------------------------------------------------------------------------------------
// Blink list

TPkBlinkingControlsList::TPkBlinkingControlsList() : FTimer(std::make_unique<TTimer>(nullptr)) {
    // The timer runs from construction for the list's whole life, whether or not any control is
    // registered.
    FTimer->OnTimer = [this] { TimerFired(); };
    FTimer->SetInterval(500);
    FTimer->SetEnabled(true);
}

TPkBlinkingControlsList::~TPkBlinkingControlsList() {
    // Clears the handler so the timer, destroyed with the list, calls nothing further.
    FTimer->OnTimer = nullptr;
}

// No duplicate check: a control added twice is held twice, and Remove takes out one entry per
// call.
void TPkBlinkingControlsList::Add(IPkBlinkTarget* control) {
    FControls.push_back(control);
}

void TPkBlinkingControlsList::Remove(IPkBlinkTarget* control) {
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it != FControls.end())
        FControls.erase(it);
}

// Each tick flips the shared state and switches the timer to the other of the two interval fields,
// so the two phases can last different times.
void TPkBlinkingControlsList::TimerFired() {
    if (FBlinkState == TBlinkState::bsOff) {
        FBlinkState = TBlinkState::bsOn;
        FTimer->SetInterval(FIntervalOff);
    } else {
        FBlinkState = TBlinkState::bsOff;
        FTimer->SetInterval(FIntervalOn);
    }
    // A control may leave the list while it repaints; walk a copy.
    const std::vector<IPkBlinkTarget*> controls = FControls;
    // A control gets the new state only if it is still registered and answers the query with 1;
    // any other reply skips it for this tick.
    for (IPkBlinkTarget* c : controls)
        if (std::find(FControls.begin(), FControls.end(), c) != FControls.end() &&
            c->BlinkMessage(CM_BLINKQUERY, 0) == 1)
            c->BlinkMessage(CM_BLINKSTATE, static_cast<int>(FBlinkState));
}

// May return null: nothing is created here, unlike Acquire.
TPkBlinkingControlsList* TPkBlinkingControlsList::Shared() {
    return gBlinkList;
}

// Creates the shared list on first use; later calls return the same instance.
TPkBlinkingControlsList* TPkBlinkingControlsList::Acquire() {
    if (!gBlinkList)
        gBlinkList = new TPkBlinkingControlsList();
    return gBlinkList;
}

// Deletes the shared list, and with it the timer, only when no control remains; a control not yet
// removed keeps it alive.
void TPkBlinkingControlsList::ReleaseIfEmpty() {
    if (gBlinkList && gBlinkList->Count() == 0) {
        delete gBlinkList;
        gBlinkList = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Storage component

namespace {

// An INI file held in memory: sections and values in file order, names compared ignoring case.
struct IniData {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<Section> sections;

    // Linear, case-insensitive lookup; the first matching section wins.
    Section* Find(const std::string& name) {
        for (auto& s : sections)
            if (SameText(s.name, name))
                return &s;
        return nullptr;
    }
    // A missing section is appended at the end, so new sections are written after existing ones. A
    // later push_back to sections can invalidate the returned reference.
    Section& Get(const std::string& name) {
        if (Section* s = Find(name))
            return *s;
        sections.push_back({name, {}});
        return sections.back();
    }
    // Null when either the section or the name is missing; with duplicate names the first one is
    // returned.
    const std::string* Value(const std::string& section, const std::string& name) {
        Section* s = Find(section);
        if (!s)
            return nullptr;
        for (auto& [k, v] : s->values)
            if (SameText(k, name))
                return &v;
        return nullptr;
    }
    // Replaces the first matching value in place, keeping its position; otherwise appends the
    // pair, creating the section if needed.
    void Set(const std::string& section, const std::string& name, const std::string& value) {
        Section& s = Get(section);
        for (auto& [k, v] : s.values)
            if (SameText(k, name)) {
                v = value;
                return;
            }
        s.values.emplace_back(name, value);
    }
    // Rebuilds the whole table from text. Duplicate section headers merge into one section through
    // Get, while duplicate keys inside a section are all kept, so Value sees only the first of
    // them.
    void Parse(const std::string& text) {
        sections.clear();
        Section* cur = nullptr;
        std::size_t pos = 0;
        // The <= lets the last line be read even without a trailing newline; when no newline is
        // left, pos becomes size+1, which ends the loop.
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? text.size() + 1 : end + 1;
            // Trailing carriage returns and spaces go, so CRLF files parse like LF files; trailing
            // tabs stay.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            std::size_t first = line.find_first_not_of(" \t");
            // Blank lines, and lines whose first non-blank character is ';', are skipped.
            if (first == std::string::npos || line[first] == ';')
                continue;
            line = line.substr(first);
            // A header needs both brackets after trimming; the name between them is kept verbatim,
            // so "[ A ]" names the section " A ".
            if (line.front() == '[' && line.back() == ']') {
                cur = &Get(line.substr(1, line.size() - 2));
                continue;
            }
            std::size_t eq = line.find('=');
            // Lines before the first header or without '=' are dropped. Only the first '=' splits,
            // so "a=b=c" gives key "a" and value "b=c"; spaces around '=' stay part of key and
            // value.
            if (!cur || eq == std::string::npos)
                continue;
            cur->values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    // Writes CRLF line ends and a blank line after each section; comments and dropped lines of the
    // parsed text are not reproduced.
    std::string Text() const {
        std::string out;
        for (const auto& s : sections) {
            out += "[" + s.name + "]\r\n";
            for (const auto& [k, v] : s.values)
                out += k + "=" + v + "\r\n";
            out += "\r\n";
        }
        return out;
    }
};

// Indexed by the enum value, so this table's order has to match the TPkRegKey enumerators.
std::string RegistryRootName(TPkRegKey key) {
    static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                        "HKEY_DYN_DATA"};
    return names[static_cast<int>(key)];
}

// Set by SetRegistryFolder; empty means RegistryFolder uses its default location.
std::string gRegistryFolder;

// Two uppercase hex digits: 10 gives "0A" and 171 gives "AB".
std::string Hex2(std::uint8_t b) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}

// %.15g keeps up to 15 significant digits and no trailing zeros: 2.5 gives "2.5", 1e20 gives
// "1e+20".
std::string FormatFloat(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace

// The opened storage: one file and its parsed table. In registry mode the file holds every key of
// one root, each key a section named by its path.
struct TPkRegIniFile::Store {
    std::string file;
    IniData data;
    bool registry = false;
    TPkIniFileEncoding encoding = TPkIniFileEncoding::feDefault;

    // A file that cannot be opened leaves data untouched, which for a freshly made Store means
    // empty, so every read returns its default.
    void Load() {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = f.readAll();
        QString text;
        // The two-byte prefix selects UTF-16LE decoding and the three-byte prefix is skipped
        // before UTF-8 decoding; anything else is read as UTF-8. The encoding found is not
        // recorded; Save writes with the encoding field.
        if (bytes.startsWith("\xFF\xFE"))
            text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
        else if (bytes.startsWith("\xEF\xBB\xBF"))
            text = QString::fromUtf8(bytes.mid(3));
        else
            text = QString::fromUtf8(bytes);
        data.Parse(text.toStdString());
    }
    // Creates the folder first, then writes the whole table, adding the matching prefix for
    // feUnicode and feUTF8 and none for feDefault.
    void Save() const {
        QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
        QString text = QString::fromStdString(data.Text());
        QByteArray bytes;
        if (encoding == TPkIniFileEncoding::feUnicode) {
            bytes = "\xFF\xFE";
            bytes += QStringEncoder(QStringEncoder::Utf16LE).encode(text);
        } else {
            if (encoding == TPkIniFileEncoding::feUTF8)
                bytes = "\xEF\xBB\xBF";
            bytes += text.toUtf8();
        }
        WriteFileAtomicOrRaise(file,
                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
};

KV_REGISTER_CLASS(TPkRegIniFile, TComponent, b) {
    b.Prop("FileEncoding", &TPkRegIniFile::FileEncoding, &TPkRegIniFile::SetFileEncoding)
        .Default(TPkIniFileEncoding::feDefault);
    b.Prop("Path", &TPkRegIniFile::Path, &TPkRegIniFile::SetPath);
    b.Prop("PathType", &TPkRegIniFile::PathType, &TPkRegIniFile::SetPathType).Default(TPkPathType::ptIniFile);
    b.Prop("RegAccess", &TPkRegIniFile::RegAccess, &TPkRegIniFile::SetRegAccess)
        .Default(TPkRegAccess{TPkRegAccessKey::keyAllAccess});
    b.Prop("RegKey", &TPkRegIniFile::RegKey, &TPkRegIniFile::SetRegKey).Default(TPkRegKey::hkeyCurrentUser);
    b.Prop("SpecialFolder", &TPkRegIniFile::SpecialFolder, &TPkRegIniFile::SetSpecialFolder)
        .Default(TPkSpecialFolder::sfNone);
}

TPkRegIniFile::TPkRegIniFile(TComponent* owner) : TComponent(owner) {}
TPkRegIniFile::~TPkRegIniFile() = default;

// The folder set by SetRegistryFolder when not empty, otherwise a fixed subfolder of the generic
// config location.
std::string TPkRegIniFile::RegistryFolder() {
    if (!gRegistryFolder.empty())
        return gRegistryFolder;
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/korvane-editor/registry")
        .toStdString();
}

void TPkRegIniFile::SetRegistryFolder(const std::string& folder) {
    gRegistryFolder = folder;
}

// This and the following setters mark the storage stale only on a real change; the next read or
// write then reopens it through OpenStorage.
void TPkRegIniFile::SetPath(const std::string& v) {
    if (v != FPath) {
        FPath = v;
        FRefreshStorage = true;
    }
}
void TPkRegIniFile::SetPathType(TPkPathType v) {
    if (v != FPathType) {
        FPathType = v;
        FRefreshStorage = true;
    }
}
void TPkRegIniFile::SetRegKey(TPkRegKey v) {
    if (v != FRegKey) {
        FRegKey = v;
        FRefreshStorage = true;
    }
}
void TPkRegIniFile::SetRegAccess(TPkRegAccess v) {
    if (!(v == FRegAccess)) {
        FRegAccess = v;
        FRefreshStorage = true;
    }
}
void TPkRegIniFile::SetSpecialFolder(TPkSpecialFolder v) {
    if (v != FSpecialFolder) {
        FSpecialFolder = v;
        FRefreshStorage = true;
    }
}
void TPkRegIniFile::SetFileEncoding(TPkIniFileEncoding v) {
    if (v != FFileEncoding) {
        FFileEncoding = v;
        FRefreshStorage = true;
    }
}

// Reopens only when a path setting changed or nothing is open yet. The resolved location is
// written back to FPath, so after the first open Path returns the full file path or key, not the
// value given.
void TPkRegIniFile::OpenStorage() {
    if (!FRefreshStorage && FStore)
        return;
    // Every write method flushes at once, so dropping the old store loses nothing written through
    // this component.
    FStore.reset();
    std::string p = FPath;
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo programInfo(program);
    // Keeps the base name up to the last dot and adds .ini: "cfg.txt" and "cfg" both give
    // "cfg.ini".
    auto withIni = [](const QString& name) { return QFileInfo(name).completeBaseName() + ".ini"; };
    auto store = std::make_unique<Store>();
    if (FPathType == TPkPathType::ptIniFile) {
        QString base;
        // A special folder puts the file under that location plus Path's directory part;
        // sfUserAppDataRoaming keeps the generic config location, the local and program-data
        // choices both use the generic data location.
        if (FSpecialFolder != TPkSpecialFolder::sfNone) {
            QStandardPaths::StandardLocation loc = QStandardPaths::GenericConfigLocation;
            switch (FSpecialFolder) {
            case TPkSpecialFolder::sfUserAppDataLocal:
            case TPkSpecialFolder::sfProgramData:
                loc = QStandardPaths::GenericDataLocation;
                break;
            case TPkSpecialFolder::sfUserDocuments:
                loc = QStandardPaths::DocumentsLocation;
                break;
            default:
                break;
            }
            QString folder = QStandardPaths::writableLocation(loc);
            if (!folder.isEmpty()) {
                QString dir = QFileInfo(QString::fromStdString(p)).path();
                // QFileInfo gives "." for a bare name, which adds no subfolder: Path "cfg" gives
                // <folder>/, Path "App/cfg" gives <folder>/App/.
                base = folder + "/" + (dir == "." ? QString() : dir);
                QDir().mkpath(base);
                if (!base.endsWith('/'))
                    base += '/';
            }
        }
        QString qp = QString::fromStdString(p);
        // Only Path's file name is kept here, with .ini forced; an empty Path takes the program's
        // name.
        if (!base.isEmpty())
            qp = base + withIni(qp.isEmpty() ? program : QFileInfo(qp).fileName());
        // A bare name without '/' goes next to the program with .ini forced; a path containing '/'
        // is used exactly as given, extension included; an empty Path gives <program dir>/<program
        // base name>.ini.
        if (!qp.isEmpty() && !qp.contains('/'))
            qp = programInfo.absolutePath() + "/" + withIni(qp);
        else if (qp.isEmpty())
            qp = programInfo.absolutePath() + "/" + withIni(program);
        p = qp.toStdString();
        store->file = p;
        store->encoding = FFileEncoding;
        store->Load();
    } else {
        // The default key sits under \Software\Temp\, named by the application title, or by the
        // program's base name when the title is empty.
        if (p.empty()) {
            std::string title = Application ? Application->Title() : std::string();
            p = "\\Software\\Temp\\" + (title.empty() ? programInfo.completeBaseName().toStdString() : title);
        }
        store->registry = true;
        // One file per root: the current-user root, for example, is read from
        // <RegistryFolder>/HKEY_CURRENT_USER.ini.
        store->file = RegistryFolder() + "/" + RegistryRootName(FRegKey) + ".ini";
        store->Load();
        // Opening a key creates it when missing.
        store->data.Get(p);
    }
    FPath = p;
    FStore = std::move(store);
    FRefreshStorage = false;
}

// Maps a caller's section to a table section; needs an open store. INI mode passes it through.
// Registry mode joins it to the opened key: FPath \Software\App with "Opts" gives
// \Software\App\Opts, and an empty section means the key itself.
std::string TPkRegIniFile::Section(const std::string& section) const {
    if (!FStore->registry)
        return section;
    if (section.empty())
        return FPath;
    return FPath + (!FPath.empty() && FPath.back() == '\\' ? "" : "\\") + section;
}

// Saves the whole table with the current FileEncoding.
void TPkRegIniFile::Flush() {
    FStore->encoding = FFileEncoding;
    FStore->Save();
}

// In registry mode the opened key itself always exists, since OpenStorage adds it to the table and
// an empty section maps to it.
bool TPkRegIniFile::SectionExists(const std::string& section) {
    OpenStorage();
    return FStore->data.Find(Section(section)) != nullptr;
}

bool TPkRegIniFile::ValueExists(const std::string& section, const std::string& name) {
    OpenStorage();
    return FStore->data.Value(Section(section), name) != nullptr;
}

// Registry values keep their type in the text: "dword:" integers, "hex:" bytes, plain strings.
std::string TPkRegIniFile::ReadString(const std::string& section, const std::string& name,
                                      const std::string& def) {
    OpenStorage();
    const std::string* v = FStore->data.Value(Section(section), name);
    if (!v)
        return def;
    // Typed registry values yield the default rather than their raw text, so a dword or hex value
    // is never read as a string.
    if (FStore->registry && (v->rfind("dword:", 0) == 0 || v->rfind("hex:", 0) == 0))
        return def;
    return *v;
}

void TPkRegIniFile::WriteString(const std::string& section, const std::string& name,
                                const std::string& value) {
    OpenStorage();
    // Each write saves at once and rewrites the whole file.
    FStore->data.Set(Section(section), name, value);
    Flush();
}

int TPkRegIniFile::ReadInteger(const std::string& section, const std::string& name, int def) {
    OpenStorage();
    const std::string* v = FStore->data.Value(Section(section), name);
    if (!v)
        return def;
    std::string text = *v;
    // In registry mode only dword values count; a plain string holding digits yields the default.
    if (FStore->registry) {
        if (text.rfind("dword:", 0) != 0)
            return def;
        text = text.substr(6);
    }
    // A leading "0x" or "$" reads hexadecimal, otherwise decimal: "$1F" and "0x1F" both give 31.
    // Characters after the number are ignored, so "12px" gives 12; empty or non-numeric text
    // throws and returns def. The cast narrows the long long to int.
    try {
        std::size_t used = 0;
        long long n = text.rfind("0x", 0) == 0 || text.rfind("$", 0) == 0
                          ? std::stoll(text.substr(text[0] == '$' ? 1 : 2), &used, 16)
                          : std::stoll(text, &used, 10);
        return static_cast<int>(n);
    } catch (const std::exception&) {
        return def;
    }
}

void TPkRegIniFile::WriteInteger(const std::string& section, const std::string& name, int value) {
    OpenStorage();
    // Registry values carry the dword prefix, so 42 is stored as "dword:42"; INI values are plain
    // decimal.
    FStore->data.Set(Section(section), name, (FStore->registry ? "dword:" : "") + std::to_string(value));
    Flush();
}

bool TPkRegIniFile::ReadBool(const std::string& section, const std::string& name, bool def) {
    // Any nonzero integer reads as true; text that is not a number gives def.
    return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void TPkRegIniFile::WriteBool(const std::string& section, const std::string& name, bool value) {
    WriteInteger(section, name, value ? 1 : 0);
}

double TPkRegIniFile::ReadFloat(const std::string& section, const std::string& name, double def) {
    // Goes through ReadString, so in registry mode only plain string values parse and dword values
    // give def; stod ignores trailing text.
    std::string text = ReadString(section, name, "");
    if (text.empty())
        return def;
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        return def;
    }
}

void TPkRegIniFile::WriteFloat(const std::string& section, const std::string& name, double value) {
    WriteString(section, name, FormatFloat(value));
}

double TPkRegIniFile::ReadDate(const std::string& section, const std::string& name, double def) {
    return ReadFloat(section, name, def);
}
void TPkRegIniFile::WriteDate(const std::string& section, const std::string& name, double value) {
    // Keeps the whole-number part, truncated toward zero: 45000.75 is stored as 45000.
    WriteFloat(section, name, static_cast<double>(static_cast<long long>(value)));
}
double TPkRegIniFile::ReadDateTime(const std::string& section, const std::string& name, double def) {
    return ReadFloat(section, name, def);
}
void TPkRegIniFile::WriteDateTime(const std::string& section, const std::string& name, double value) {
    WriteFloat(section, name, value);
}
double TPkRegIniFile::ReadTime(const std::string& section, const std::string& name, double def) {
    return ReadFloat(section, name, def);
}
void TPkRegIniFile::WriteTime(const std::string& section, const std::string& name, double value) {
    // Keeps only the fractional part: 45000.75 is stored as 0.75, and -1.25 as -0.25.
    WriteFloat(section, name, value - static_cast<double>(static_cast<long long>(value)));
}

std::vector<std::uint8_t> TPkRegIniFile::ReadBinaryStream(const std::string& section,
                                                          const std::string& name) {
    OpenStorage();
    std::vector<std::uint8_t> out;
    const std::string* v = FStore->data.Value(Section(section), name);
    if (!v)
        return out;
    std::string text = *v;
    // A registry value has to carry the hex prefix; any other type gives an empty result, as a
    // missing value does.
    if (FStore->registry) {
        if (text.rfind("hex:", 0) != 0)
            return out;
        text = text.substr(4);
    }
    // Non-hex characters are dropped, so separators do not matter, and digits are paired from the
    // start: "hex:01,AB" gives {0x01, 0xAB}; an odd trailing digit is ignored.
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

void TPkRegIniFile::WriteBinaryStream(const std::string& section, const std::string& name,
                                      const std::vector<std::uint8_t>& value) {
    OpenStorage();
    // The registry form puts commas between bytes after the prefix, the INI form runs them
    // together: {1, 171} gives "hex:01,AB" or "01AB".
    std::string text = FStore->registry ? "hex:" : "";
    for (std::size_t i = 0; i < value.size(); ++i)
        text += (FStore->registry && i ? "," : "") + Hex2(value[i]);
    FStore->data.Set(Section(section), name, text);
    Flush();
}

// Clears names before filling it, so a missing section leaves it empty; names come in file order.
void TPkRegIniFile::ReadSection(const std::string& section, TStrings* names) {
    OpenStorage();
    names->BeginUpdate();
    names->Clear();
    if (auto* s = FStore->data.Find(Section(section)))
        for (auto& [k, v] : s->values)
            names->Add(k);
    names->EndUpdate();
}

void TPkRegIniFile::ReadSections(TStrings* sections) {
    OpenStorage();
    sections->BeginUpdate();
    sections->Clear();
    // Registry mode lists only direct subkeys of the opened key, matched ignoring case: with FPath
    // \Software\App, section \Software\App\A gives "A", while \Software\App\A\B is skipped because
    // a backslash follows the prefix and the key itself fails the size check.
    if (FStore->registry) {
        // The subkeys of the opened key.
        const std::string prefix = FPath + (!FPath.empty() && FPath.back() == '\\' ? "" : "\\");
        for (auto& s : FStore->data.sections)
            if (s.name.size() > prefix.size() && SameText(s.name.substr(0, prefix.size()), prefix) &&
                s.name.find('\\', prefix.size()) == std::string::npos)
                sections->Add(s.name.substr(prefix.size()));
    } else {
        for (auto& s : FStore->data.sections)
            sections->Add(s.name);
    }
    sections->EndUpdate();
}

void TPkRegIniFile::ReadSectionValues(const std::string& section, TStrings* values) {
    OpenStorage();
    values->BeginUpdate();
    values->Clear();
    if (auto* s = FStore->data.Find(Section(section))) {
        // INI mode gives name=value lines in file order.
        if (!FStore->registry) {
            for (auto& [k, v] : s->values)
                values->Add(k + "=" + v);
        } else {
            // Registry mode sorts a copy by uppercased name and formats each value by type: an
            // empty name shows as Default, dword values in decimal, hex bytes with commas turned
            // into spaces ("hex:01,AB" shows as "01 AB "), type-prefixed values as a fixed
            // placeholder text.
            auto sorted = s->values;
            std::sort(sorted.begin(), sorted.end(),
                      [](const auto& a, const auto& b) { return UpperCase(a.first) < UpperCase(b.first); });
            for (auto& [k, v] : sorted) {
                std::string name = k.empty() ? "Default" : k;
                if (v.rfind("dword:", 0) == 0) {
                    values->Add(name + "=" + std::to_string(std::stoll(v.substr(6))));
                } else if (v.rfind("hex:", 0) == 0) {
                    std::string line = name + "=";
                    std::string rest = v.substr(4);
                    std::size_t pos = 0;
                    while (pos < rest.size()) {
                        std::size_t comma = rest.find(',', pos);
                        line +=
                            rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos) +
                            " ";
                        if (comma == std::string::npos)
                            break;
                        pos = comma + 1;
                    }
                    values->Add(line);
                } else if (v.rfind("type:", 0) == 0) {
                    values->Add(name + "=Unknown Data Type");
                } else {
                    values->Add(name + "=" + v);
                }
            }
        }
    }
    values->EndUpdate();
}

// Removes every section whose name matches, ignoring case; in registry mode subkeys have longer
// names and stay.
void TPkRegIniFile::EraseSection(const std::string& section) {
    OpenStorage();
    auto& list = FStore->data.sections;
    const std::string name = Section(section);
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const auto& s) { return SameText(s.name, name); }),
        list.end());
    Flush();
}

// Removes every value of that name in the section; the file is saved even when nothing matched.
void TPkRegIniFile::DeleteKey(const std::string& section, const std::string& name) {
    OpenStorage();
    if (auto* s = FStore->data.Find(Section(section)))
        s->values.erase(std::remove_if(s->values.begin(), s->values.end(),
                                       [&](const auto& kv) { return SameText(kv.first, name); }),
                        s->values.end());
    Flush();
}

// ---------------------------------------------------------------------------------------------------
// Frame controller

KV_REGISTER_CLASS(TPkFrameController, TComponent, b) {
    // Color is stored only while ParentColor is off.
    PK_COLOR_PROP(b, "Color", &TPkFrameController::Color, &TPkFrameController::SetColor, clWindow)
        .Stored([](const TPkFrameController& c) { return !c.ParentColor(); });
    PK_COLOR_PROP(b, "DisabledColor", &TPkFrameController::DisabledColor,
                  &TPkFrameController::SetDisabledColor, clBtnFace);
    PK_COLOR_PROP(b, "ReadOnlyColor", &TPkFrameController::ReadOnlyColor,
                  &TPkFrameController::SetReadOnlyColor, clInfoBk);
    b.Prop("ReadOnlyColorOnFocus", &TPkFrameController::ReadOnlyColorOnFocus,
           &TPkFrameController::SetReadOnlyColorOnFocus)
        .Default(false);
    PK_COLOR_PROP(b, "FlatButtonColor", &TPkFrameController::FlatButtonColor,
                  &TPkFrameController::SetFlatButtonColor, clBtnFace);
    b.Prop("FlatButtons", &TPkFrameController::FlatButtons, &TPkFrameController::SetFlatButtons)
        .Default(true);
    PK_COLOR_PROP(b, "FocusColor", &TPkFrameController::FocusColor, &TPkFrameController::SetFocusColor,
                  clWindow);
    PK_COLOR_PROP(b, "FrameColor", &TPkFrameController::FrameColor, &TPkFrameController::SetFrameColor,
                  clBtnShadow);
    PK_COLOR_PROP(b, "FrameHotColor", &TPkFrameController::FrameHotColor,
                  &TPkFrameController::SetFrameHotColor, clBtnShadow);
    b.Prop("FrameHotStyle", &TPkFrameController::FrameHotStyle, &TPkFrameController::SetFrameHotStyle)
        .Default(TFrameStyleEx::fsFlatBold);
    b.Prop("FrameHotTrack", &TPkFrameController::FrameHotTrack, &TPkFrameController::SetFrameHotTrack)
        .Default(false);
    b.Prop("FrameSides", &TPkFrameController::FrameSides, &TPkFrameController::SetFrameSides)
        .Default(AllSides);
    b.Prop("FrameStyle", &TPkFrameController::FrameStyle, &TPkFrameController::SetFrameStyle)
        .Default(TFrameStyleEx::fsFlat);
    b.Prop("FrameVisible", &TPkFrameController::FrameVisible, &TPkFrameController::SetFrameVisible)
        .Default(false);
    b.Prop("FramingPreference", &TPkFrameController::FramingPreference,
           &TPkFrameController::SetFramingPreference)
        .Default(TFramingPreference::fpXPThemes);
    b.Prop("ParentColor", &TPkFrameController::ParentColor, &TPkFrameController::SetParentColor)
        .Default(false);
    // A component reference; Notification clears it when that component goes away.
    b.Ref("RegIniFile", &TPkFrameController::RegIniFile, &TPkFrameController::SetRegIniFile);
    // Obsolete entries of old layouts, read and never written.
    b.Prop("FrameFlat", &TPkFrameController::FrameFlatLegacy, &TPkFrameController::SetFrameFlatLegacy)
        .Stored([](const TPkFrameController&) { return false; });
    b.Prop("FrameFocusStyle", &TPkFrameController::FrameFocusStyleLegacy,
           &TPkFrameController::SetFrameFocusStyleLegacy)
        .Stored([](const TPkFrameController&) { return false; });
    b.Prop("FrameFlatStyle", &TPkFrameController::FrameFlatStyleLegacy,
           &TPkFrameController::SetFrameFlatStyleLegacy)
        .Stored([](const TPkFrameController&) { return false; });
}

TPkFrameController::TPkFrameController(TComponent* owner) : TComponent(owner) {}

TPkFrameController::~TPkFrameController() {
    Destroying();
    // Linked controls drop their reference through the free notification of the component.
    FFrameList.reset();
}

// On removal, a vanishing settings component is forgotten and a vanishing control leaves the list;
// the list object stays allocated even when emptied here, unlike in RemoveControl.
void TPkFrameController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) {
        if (component == FRegIniFile)
            FRegIniFile = nullptr;
        if (FFrameList) {
            auto& l = *FFrameList;
            l.erase(std::remove(l.begin(), l.end(), component), l.end());
        }
    }
}

namespace {
// Pairs a property id with the published name used to find the getter and setter on both the
// controller and the control.
struct FrameProp {
    TPkFrameControllerProperty id;
    const char* name;
};
// Order of the whole-set application.
constexpr FrameProp kFrameProps[] = {
    {TPkFrameControllerProperty::fcpParentColor, "ParentColor"},
    {TPkFrameControllerProperty::fcpColor, "Color"},
    {TPkFrameControllerProperty::fcpDisabledColor, "DisabledColor"},
    {TPkFrameControllerProperty::fcpReadOnlyColor, "ReadOnlyColor"},
    {TPkFrameControllerProperty::fcpReadOnlyColorOnFocus, "ReadOnlyColorOnFocus"},
    {TPkFrameControllerProperty::fcpFocusColor, "FocusColor"},
    {TPkFrameControllerProperty::fcpFlatButtonColor, "FlatButtonColor"},
    {TPkFrameControllerProperty::fcpFlatButtons, "FlatButtons"},
    {TPkFrameControllerProperty::fcpFrameColor, "FrameColor"},
    {TPkFrameControllerProperty::fcpFrameHotColor, "FrameHotColor"},
    {TPkFrameControllerProperty::fcpFrameHotTrack, "FrameHotTrack"},
    {TPkFrameControllerProperty::fcpFrameHotStyle, "FrameHotStyle"},
    {TPkFrameControllerProperty::fcpFrameSides, "FrameSides"},
    {TPkFrameControllerProperty::fcpFrameStyle, "FrameStyle"},
    {TPkFrameControllerProperty::fcpFrameVisible, "FrameVisible"},
    {TPkFrameControllerProperty::fcpFramingPreference, "FramingPreference"},
};
} // namespace

// Pushes one property, or all of them for fcpAll, to a control by name. Controls that take framing
// notifications only get FramingChanged and nothing is copied. Others are copied through ordinal
// getters and setters; a property the control does not publish is skipped.
void TPkFrameController::ApplyToControl(TControl* control, TPkFrameControllerProperty property) {
    if (!control)
        return;
    const TClassInfo& ci = control->ClassInfo();
    // Without a FrameControllerNotifications property all 16 low bits are set, so every listed
    // property passes the filter.
    std::uint32_t notes = 0xFFFF;
    if (const TPropInfo* p = ci.FindProp("FrameControllerNotifications"); p && p->GetOrd)
        notes = static_cast<std::uint32_t>(p->GetOrd(*control));
    if (auto* framing = dynamic_cast<IPkFramingNotification*>(control)) {
        framing->FramingChanged();
        return;
    }
    const TClassInfo& mine = ClassInfo();
    auto copy = [&](const FrameProp& fp) {
        // Bit n of notes gates the property whose enum value is n; a cleared bit leaves that
        // property on the control unchanged.
        if (!((notes >> static_cast<unsigned>(fp.id)) & 1u))
            return;
        const TPropInfo* dst = ci.FindProp(fp.name);
        const TPropInfo* src = mine.FindProp(fp.name);
        if (!dst || !src || !dst->SetOrd || !src->GetOrd)
            return;
        dst->SetOrd(*control, src->GetOrd(*this));
    };
    // For the full set Color is skipped while ParentColor is on; ParentColor comes first in
    // kFrameProps, so the control takes it before the other colours.
    if (property == TPkFrameControllerProperty::fcpAll) {
        for (const FrameProp& fp : kFrameProps) {
            if (fp.id == TPkFrameControllerProperty::fcpColor && FParentColor)
                continue;
            copy(fp);
        }
        return;
    }
    // A single property is copied only if it appears in the table; fcpAll is handled above.
    for (const FrameProp& fp : kFrameProps)
        if (fp.id == property)
            copy(fp);
}

// Does nothing inside BeginUpdate/EndUpdate or with no linked controls; walks a copy, so the list
// may change while controls are updated.
void TPkFrameController::ApplyToAll(TPkFrameControllerProperty property) {
    if (FUpdateCount > 0 || !FFrameList)
        return;
    const std::vector<TControl*> list = *FFrameList;
    for (TControl* c : list)
        ApplyToControl(c, property);
}

// Ignores null and duplicates; a new control gets the full set at once, even inside an update.
void TPkFrameController::AddControl(TControl* control) {
    if (!control)
        return;
    if (!FFrameList)
        FFrameList = std::make_unique<std::vector<TControl*>>();
    if (std::find(FFrameList->begin(), FFrameList->end(), control) != FFrameList->end())
        return;
    FFrameList->push_back(control);
    ApplyToControl(control, TPkFrameControllerProperty::fcpAll);
}

// Frees the list when the last control leaves, so ApplyToAll and Notification then see null.
void TPkFrameController::RemoveControl(TControl* control) {
    if (!FFrameList)
        return;
    auto& l = *FFrameList;
    l.erase(std::remove(l.begin(), l.end(), control), l.end());
    if (l.empty())
        FFrameList.reset();
}

// Never lets the count go below zero; each call that reaches zero, an unmatched one included,
// applies the full set to every control.
void TPkFrameController::EndUpdate() {
    --FUpdateCount;
    if (FUpdateCount <= 0) {
        FUpdateCount = 0;
        ApplyToAll(TPkFrameControllerProperty::fcpAll);
    }
}

void TPkFrameController::Loaded() {
    TComponent::Loaded();
    UpdateControls();
}

// Shared setter path: an equal value does nothing, otherwise the field is stored and only that
// property is pushed.
template <class T> void TPkFrameController::Update(T& field, T value, TPkFrameControllerProperty property) {
    if (field == value)
        return;
    field = value;
    ApplyToAll(property);
}

// A focus colour equal to the old colour follows the new one: with both clWindow,
// SetColor(clYellow) leaves both yellow. Setting a colour also turns ParentColor off, yet only
// Color is pushed.
void TPkFrameController::SetColor(TColor v) {
    if (v == FColor)
        return;
    if (FFocusColor == FColor)
        FFocusColor = v;
    FColor = v;
    FParentColor = false;
    ApplyToAll(TPkFrameControllerProperty::fcpColor);
}
// Turning ParentColor off also pushes Color, so linked controls take the controller's colour
// again.
void TPkFrameController::SetParentColor(bool v) {
    if (v == FParentColor)
        return;
    FParentColor = v;
    ApplyToAll(TPkFrameControllerProperty::fcpParentColor);
    if (!v)
        ApplyToAll(TPkFrameControllerProperty::fcpColor);
}
void TPkFrameController::SetFlatButtonColor(TColor v) {
    Update(FFlatButtonColor, v, TPkFrameControllerProperty::fcpFlatButtonColor);
}
void TPkFrameController::SetFlatButtons(bool v) {
    Update(FFlatButtons, v, TPkFrameControllerProperty::fcpFlatButtons);
}
void TPkFrameController::SetDisabledColor(TColor v) {
    Update(FDisabledColor, v, TPkFrameControllerProperty::fcpDisabledColor);
}
void TPkFrameController::SetReadOnlyColor(TColor v) {
    Update(FReadOnlyColor, v, TPkFrameControllerProperty::fcpReadOnlyColor);
}
void TPkFrameController::SetReadOnlyColorOnFocus(bool v) {
    Update(FReadOnlyColorOnFocus, v, TPkFrameControllerProperty::fcpReadOnlyColorOnFocus);
}
void TPkFrameController::SetFocusColor(TColor v) {
    Update(FFocusColor, v, TPkFrameControllerProperty::fcpFocusColor);
}
void TPkFrameController::SetFrameColor(TColor v) {
    Update(FFrameColor, v, TPkFrameControllerProperty::fcpFrameColor);
}
void TPkFrameController::SetFrameHotColor(TColor v) {
    Update(FFrameHotColor, v, TPkFrameControllerProperty::fcpFrameHotColor);
}
// Turning hot tracking on also makes the frame visible and, outside loading, puts the frame on all
// sides; turning it off changes nothing else.
void TPkFrameController::SetFrameHotTrack(bool v) {
    if (v == FFrameHotTrack)
        return;
    FFrameHotTrack = v;
    if (v) {
        SetFrameVisible(true);
        if (!IsLoading())
            SetFrameSides(AllSides);
    }
    ApplyToAll(TPkFrameControllerProperty::fcpFrameHotTrack);
}
void TPkFrameController::SetFrameHotStyle(TFrameStyle v) {
    Update(FFrameHotStyle, v, TPkFrameControllerProperty::fcpFrameHotStyle);
}
void TPkFrameController::SetFrameSides(TSides v) {
    Update(FFrameSides, v, TPkFrameControllerProperty::fcpFrameSides);
}
void TPkFrameController::SetFrameStyle(TFrameStyle v) {
    Update(FFrameStyle, v, TPkFrameControllerProperty::fcpFrameStyle);
}
void TPkFrameController::SetFrameVisible(bool v) {
    Update(FFrameVisible, v, TPkFrameControllerProperty::fcpFrameVisible);
}
void TPkFrameController::SetFramingPreference(TFramingPreference v) {
    Update(FFramingPreference, v, TPkFrameControllerProperty::fcpFramingPreference);
}
// The free notification moves from the old component to the new one, so Notification can clear the
// pointer when it is destroyed.
void TPkFrameController::SetRegIniFile(TPkRegIniFile* v) {
    if (v == FRegIniFile)
        return;
    if (FRegIniFile)
        FRegIniFile->RemoveFreeNotification(this);
    FRegIniFile = v;
    if (v)
        v->FreeNotification(this);
}

// The old flat flag: true means hot tracking with a status frame and a lowered hot frame; false
// only turns hot tracking off.
void TPkFrameController::SetFrameFlatLegacy(bool v) {
    SetFrameHotTrack(v);
    if (v) {
        SetFrameStyle(TFrameStyleEx::fsStatus);
        SetFrameHotStyle(TFrameStyleEx::fsLowered);
    }
}

// Other sources go to the base class. The copies run inside one update, so controls get a single
// full application at the end. Color is set before ParentColor because SetColor clears
// ParentColor, and before FocusColor because SetColor may move the focus colour.
void TPkFrameController::Assign(const TPersistent* source) {
    auto* s = dynamic_cast<const TPkFrameController*>(source);
    if (!s) {
        TComponent::Assign(source);
        return;
    }
    BeginUpdate();
    SetColor(s->FColor);
    SetParentColor(s->FParentColor);
    SetFlatButtonColor(s->FFlatButtonColor);
    SetFlatButtons(s->FFlatButtons);
    SetDisabledColor(s->FDisabledColor);
    SetReadOnlyColor(s->FReadOnlyColor);
    SetReadOnlyColorOnFocus(s->FReadOnlyColorOnFocus);
    SetFocusColor(s->FFocusColor);
    SetFrameColor(s->FFrameColor);
    SetFrameHotColor(s->FFrameHotColor);
    SetFrameHotTrack(s->FFrameHotTrack);
    SetFrameHotStyle(s->FFrameHotStyle);
    SetFrameSides(s->FFrameSides);
    SetFrameStyle(s->FFrameStyle);
    SetFrameVisible(s->FFrameVisible);
    SetFramingPreference(s->FFramingPreference);
    EndUpdate();
}

// Throws ENoRegIniFile without a settings component. Frame styles and the preference are written
// as integers and the sides as four booleans; each write saves the file.
void TPkFrameController::Save(const std::string& section) {
    if (!FRegIniFile)
        throw ENoRegIniFile("Cannot save Custom Framing settings--No TPkRegIniFile component specified");
    TPkRegIniFile& r = *FRegIniFile;
    r.WriteInteger(section, "Color", FColor);
    r.WriteInteger(section, "FlatButtonColor", FFlatButtonColor);
    r.WriteBool(section, "FlatButtons", FFlatButtons);
    r.WriteInteger(section, "DisabledColor", FDisabledColor);
    r.WriteInteger(section, "ReadOnlyColor", FReadOnlyColor);
    r.WriteBool(section, "ReadOnlyColorOnFocus", FReadOnlyColorOnFocus);
    r.WriteInteger(section, "FocusColor", FFocusColor);
    r.WriteInteger(section, "FrameColor", FFrameColor);
    r.WriteInteger(section, "FrameHotColor", FFrameHotColor);
    r.WriteInteger(section, "FrameHotStyle", static_cast<int>(FFrameHotStyle));
    r.WriteBool(section, "FrameHotTrack", FFrameHotTrack);
    r.WriteBool(section, "FrameSides_Left", FFrameSides.Contains(TSide::sdLeft));
    r.WriteBool(section, "FrameSides_Top", FFrameSides.Contains(TSide::sdTop));
    r.WriteBool(section, "FrameSides_Right", FFrameSides.Contains(TSide::sdRight));
    r.WriteBool(section, "FrameSides_Bottom", FFrameSides.Contains(TSide::sdBottom));
    r.WriteInteger(section, "FrameStyle", static_cast<int>(FFrameStyle));
    r.WriteBool(section, "FrameVisible", FFrameVisible);
    r.WriteInteger(section, "FramingPreference", static_cast<int>(FFramingPreference));
}

void TPkFrameController::Load(const std::string& section) {
    if (!FRegIniFile)
        throw ENoRegIniFile("Cannot load Custom Framing settings--No TPkRegIniFile component specified");
    TPkRegIniFile& r = *FRegIniFile;
    // Stored styles are clamped to 0..10, and below the preference to 0..1, before the cast, so
    // out-of-range file values land on the nearest end.
    auto style = [](int v) { return static_cast<TFrameStyle>(std::clamp(v, 0, 10)); };
    // Inside one update, so linked controls see a single full application at EndUpdate.
    BeginUpdate();
    SetColor(r.ReadInteger(section, "Color", clWindow));
    SetFlatButtonColor(r.ReadInteger(section, "FlatButtonColor", clBtnFace));
    SetFlatButtons(r.ReadBool(section, "FlatButtons", true));
    SetDisabledColor(r.ReadInteger(section, "DisabledColor", clWindow));
    SetReadOnlyColor(r.ReadInteger(section, "ReadOnlyColor", clInfoBk));
    SetReadOnlyColorOnFocus(r.ReadBool(section, "ReadOnlyColorOnFocus", false));
    SetFocusColor(r.ReadInteger(section, "FocusColor", clWindow));
    SetFrameColor(r.ReadInteger(section, "FrameColor", clBtnShadow));
    SetFrameHotColor(r.ReadInteger(section, "FrameHotColor", clBtnShadow));
    SetFrameHotStyle(style(r.ReadInteger(section, "FrameHotStyle", 10)));
    // Hot tracking comes before sides and visibility: turning it on may set both, and the stored
    // values read after it overwrite them.
    SetFrameHotTrack(r.ReadBool(section, "FrameHotTrack", false));
    // Each side defaults to present, so a section without side keys gives all four sides.
    TSides sides;
    if (r.ReadBool(section, "FrameSides_Left", true))
        sides.Include(TSide::sdLeft);
    if (r.ReadBool(section, "FrameSides_Top", true))
        sides.Include(TSide::sdTop);
    if (r.ReadBool(section, "FrameSides_Right", true))
        sides.Include(TSide::sdRight);
    if (r.ReadBool(section, "FrameSides_Bottom", true))
        sides.Include(TSide::sdBottom);
    SetFrameSides(sides);
    SetFrameStyle(style(r.ReadInteger(section, "FrameStyle", 1)));
    SetFrameVisible(r.ReadBool(section, "FrameVisible", false));
    SetFramingPreference(
        static_cast<TFramingPreference>(std::clamp(r.ReadInteger(section, "FramingPreference", 1), 0, 1)));
    EndUpdate();
}

// Links a control to a controller from the control's setter: leaves the old controller's list and
// drops its free notification, then registers with the new one and joins its list, where
// AddControl applies the full set at once. The same value does nothing; null only unlinks.
void PkSetFrameController(TControl* self, TPkFrameController*& field, TPkFrameController* value) {
    if (value == field)
        return;
    if (field) {
        field->RemoveControl(self);
        field->RemoveFreeNotification(self);
    }
    field = value;
    if (value) {
        value->FreeNotification(self);
        value->AddControl(self);
    }
}

} // namespace kv
