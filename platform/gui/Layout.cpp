/*
 * Reads and writes a text layout that describes a component tree: nested "object Name: Class" ...
 * "end" blocks holding "Name = value" lines and "Name = <" collections of "item" blocks, the last
 * closed by "end>". Reading goes line by line through LineParser, creates components from their
 * class info, sets properties through their property info and queues component references as
 * fixups, resolved only after the whole tree exists; Loaded and then AlignControls run last.
 * Problems with a single line are collected as messages and reading goes on, while broken
 * structure throws ELayoutError. Writing walks the same tree and emits stored, non-default
 * properties, values before handlers, in a form the reader accepts.
 */
#include "platform/gui/Layout.h"

#include "platform/core/Properties.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

namespace kv {

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return raw.toBase64().toStdString();
}

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
    // Malformed base64 aborts the decoding and throws instead of yielding partial bytes.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw ELayoutError("Invalid base64 data");
    return {result.decoded.begin(), result.decoded.end()};
}

std::vector<std::uint8_t> ResourceBytes(const std::string& path) {
    // Paths are relative to the :/kv/ Qt resource prefix; a missing resource throws EKvError.
    QFile f(QStringLiteral(":/kv/") + QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw EKvError("Resource \"" + path + "\" not found");
    QByteArray data = f.readAll();
    return {data.begin(), data.end()};
}

std::string LayoutResourceText(const std::string& name) {
    QFile f(QStringLiteral(":/kv/layouts/") + QString::fromStdString(name) + QStringLiteral(".lay"));
    // A missing layout gives an empty string, which ReadLayout rejects as an empty layout.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Read straight into the text: the main window's layout is over a megabyte.
    std::string text(static_cast<std::size_t>(f.size()), '\0');
    const qint64 got = f.read(text.data(), f.size());
    // A short read keeps only the bytes read, and a failed read (-1) leaves the text empty.
    text.resize(static_cast<std::size_t>(std::max<qint64>(got, 0)));
    return text;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// Values

struct Value {
    enum Kind { String, Word, List } kind = Word;
    std::string text;               // String: the decoded text; Word: the token (identifier or number)
    std::vector<std::string> items; // List: strings or identifiers
    // Set by any quoted item; a name after a quoted item fails the parse.
    bool listOfStrings = false;
    std::string picture; // for pictures: "png", "jpeg", "bmp" or "resource"; the data is in text
};

// Parses one line, or the part after its '=', from a moving position; blanks are spaces and tabs,
// and every failure throws ELayoutError naming the line.
class LineParser {
public:
    LineParser(std::string_view s, int line) : FS(s), FLine(line) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw ELayoutError("Layout line " + std::to_string(FLine) + ": " + why);
    }
    void SkipBlanks() {
        while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t'))
            ++FPos;
    }
    bool AtEnd() {
        SkipBlanks();
        return FPos >= FS.size();
    }
    char Peek() {
        SkipBlanks();
        return FPos < FS.size() ? FS[FPos] : '\0';
    }
    void Expect(char c) {
        if (Peek() != c)
            Fail(std::string("'") + c + "' expected");
        ++FPos;
    }
    // Signs, dots and dollars count as word characters, so a value such as -12 or a dotted name
    // reads as one word.
    static bool WordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '-' ||
               c == '+';
    }
    std::string Word() {
        SkipBlanks();
        std::size_t start = FPos;
        while (FPos < FS.size() && WordChar(FS[FPos]))
            ++FPos;
        if (start == FPos)
            Fail("a name or value expected");
        return std::string(FS.substr(start, FPos - start));
    }
    // Valid only after the isxdigit checks in Quoted; c | 0x20 lowercases a letter, so 'B' gives
    // 11.
    static int HexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
    // Pictures are stored as long texts of \x escapes: the plain text between escapes is taken in runs.
    std::string Quoted() {
        Expect('"');
        std::string out;
        for (;;) {
            // Finds the next quote or backslash and copies the run before it in one append.
            const std::size_t stop = FS.find_first_of("\"\\", FPos);
            if (stop == std::string_view::npos)
                Fail("unterminated text");
            out.append(FS.substr(FPos, stop - FPos));
            FPos = stop + 1;
            if (FS[stop] == '"')
                return out;
            // A backslash as the line's last character leaves the text unterminated.
            if (FPos >= FS.size())
                Fail("unterminated text");
            char e = FS[FPos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                if (FPos + 2 > FS.size() || !std::isxdigit(static_cast<unsigned char>(FS[FPos])) ||
                    !std::isxdigit(static_cast<unsigned char>(FS[FPos + 1])))
                    Fail("bad \\x escape");
                // Two hex digits make one byte: \x1F gives 1 * 16 + 15 = 31.
                out += static_cast<char>(HexDigit(FS[FPos]) * 16 + HexDigit(FS[FPos + 1]));
                FPos += 2;
                break;
            }
            default:
                Fail(std::string("unknown escape \\") + e);
            }
        }
    }
    Value ParseValue() {
        Value v;
        // The first character picks the kind: a quote gives a String, '[' a List, anything else a
        // Word.
        char c = Peek();
        if (c == '"') {
            v.kind = Value::String;
            v.text = Quoted();
        } else if (c == '[') {
            v.kind = Value::List;
            ++FPos;
            // "[]" yields an empty list with listOfStrings false.
            if (Peek() != ']') {
                for (;;) {
                    if (Peek() == '"') {
                        v.listOfStrings = true;
                        v.items.push_back(Quoted());
                    } else {
                        if (v.listOfStrings)
                            Fail("a list mixes texts and names");
                        v.items.push_back(Word());
                    }
                    if (Peek() == ',') {
                        ++FPos;
                        continue;
                    }
                    break;
                }
            }
            Expect(']');
        } else {
            v.kind = Value::Word;
            v.text = Word();
            // A picture kind followed by a quoted text becomes a String with picture set, so
            // resource "icons/a.png" keeps "resource" in picture and the path in text.
            if ((v.text == "png" || v.text == "jpeg" || v.text == "bmp" || v.text == "resource") &&
                Peek() == '"') {
                v.picture = v.text;
                v.kind = Value::String;
                v.text = Quoted();
            }
        }
        // The value must use up the rest of the line; any trailing text fails.
        if (!AtEnd())
            Fail("unexpected text after the value");
        return v;
    }

private:
    std::string_view FS;
    std::size_t FPos = 0;
    int FLine;
};

std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Trailing '\r' is trimmed too, so CRLF text reads like LF text.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Reading

struct Fixup {
    // A component reference whose target may not exist yet; Read sets it once every object has
    // been created.
    TObject* holder;
    const TPropInfo* prop;
    std::string target;
    int line;
};

class Reader {
public:
    Reader(TComponent& root) : FRoot(root) {}

    std::vector<std::string> Read(const std::string& text) {
        // The lines are views into text, which outlives the read; a trailing newline adds no empty
        // last line.
        std::vector<std::string_view> lines;
        std::string_view all(text);
        while (!all.empty()) {
            auto nl = all.find('\n');
            lines.push_back(all.substr(0, nl));
            if (nl == std::string_view::npos)
                break;
            all.remove_prefix(nl + 1);
        }
        std::size_t i = 0;
        SkipEmpty(lines, i);
        if (i >= lines.size())
            throw ELayoutError("Layout is empty");
        ReadObject(lines, i, nullptr);
        SkipEmpty(lines, i);
        if (i < lines.size())
            throw ELayoutError("Layout line " + std::to_string(i + 1) + ": text after the last \"end\"");
        // References resolve after the whole tree is read, so a line may name a component declared
        // later; the root's own name resolves to the root, and a failure is reported rather than
        // thrown.
        for (const Fixup& f : FFixups) {
            TComponent* target = SameText(f.target, FRoot.Name()) ? &FRoot : FRoot.FindComponent(f.target);
            if (!target) {
                Report(f.line, "component " + f.target + " not found");
                continue;
            }
            try {
                f.prop->SetRef(*f.holder, target);
            } catch (const std::exception& e) {
                Report(f.line, std::string(e.what()) + " for " + f.prop->Name);
            }
        }
        // Loaded runs on every read component in read order, parents before their children, and
        // all of it before any AlignControls, so alignment sees fully loaded children.
        for (TComponent* c : FLoaded)
            c->Loaded();
        for (TComponent* c : FLoaded)
            if (auto* w = dynamic_cast<TWinControl*>(c))
                w->AlignControls();
        return FErrors;
    }

private:
    void SkipEmpty(const std::vector<std::string_view>& lines, std::size_t& i) {
        while (i < lines.size()) {
            std::string_view t = TrimLine(lines[i]);
            // Only whole lines count as comments: a line that starts with // after trimming.
            if (!t.empty() && !t.starts_with("//"))
                break;
            ++i;
        }
    }

    void Report(int line, const std::string& what) {
        FErrors.push_back("Layout line " + std::to_string(line) + ": " + what);
    }

    // Reads "object Name: Class" ... "end" at lines[i]; `parent` is null for the root.
    void ReadObject(const std::vector<std::string_view>& lines, std::size_t& i, TComponent* parent) {
        // Line numbers in messages are 1-based.
        int lineNo = static_cast<int>(i) + 1;
        std::string_view head = TrimLine(lines[i]);
        LineParser p(head, lineNo);
        if (p.Word() != "object")
            p.Fail("\"object\" expected");
        std::string name = p.Word();
        p.Expect(':');
        std::string cls = p.Word();
        if (!p.AtEnd())
            p.Fail("unexpected text after the class name");
        ++i;

        TComponent* obj = nullptr;
        if (!parent) {
            obj = &FRoot;
            const TClassInfo* info = FindClass(cls);
            // A class mismatch on the root is only reported; the properties are still read into
            // FRoot.
            if (!SameText(cls, FRoot.ClassName()) && !(info && FRoot.InheritsFrom(*info)))
                Report(lineNo, "the layout is for " + cls + ", not " + FRoot.ClassName());
            SetName(obj, name, lineNo);
        } else {
            const TClassInfo* info = FindClass(cls);
            if (!info || !info->Create) {
                Report(lineNo, "unknown class " + cls);
                // The whole block is skipped, nested objects included, so the lines after it keep
                // their meaning.
                SkipObject(lines, i);
                return;
            }
            // FRoot owns every created component; it is named and attached to its parent before
            // BeginLoading, and ReadDone runs at its "end".
            obj = info->Create(&FRoot);
            SetName(obj, name, lineNo);
            Attach(parent, obj, lineNo);
        }
        obj->BeginLoading();
        FLoaded.push_back(obj);

        for (;;) {
            SkipEmpty(lines, i);
            if (i >= lines.size())
                throw ELayoutError("Layout line " + std::to_string(lineNo) + ": \"end\" missing for " + name);
            std::string_view t = TrimLine(lines[i]);
            // Order matters: "end" closes, "object " nests, a value starting with '<' opens a
            // collection, and everything else is a property line.
            if (t == "end") {
                ++i;
                obj->ReadDone();
                return;
            }
            if (t.starts_with("object ")) {
                ReadObject(lines, i, obj);
                continue;
            }
            if (IsCollectionStart(t)) {
                ReadCollection(lines, i, *obj, obj);
                continue;
            }
            ReadProperty(*obj, *obj, t, static_cast<int>(i) + 1);
            ++i;
        }
    }

    // "Name = <" opens a collection, "Name = <>" is an empty one.
    static bool IsCollectionStart(std::string_view t) {
        auto eq = t.find('=');
        // "Columns = <" matches; Caption = "<b>" does not, since the trimmed value starts with a
        // quote.
        return eq != std::string_view::npos && TrimLine(t.substr(eq + 1)).starts_with('<');
    }

    // Reads "Name = <", then "item" ... "end" blocks, the last closed by "end>", at lines[i] into the
    // collection property of `holder`. With a null `holder` (an unknown property) the text is only
    // checked and skipped, so the lines after it keep their meaning.
    void ReadCollection(const std::vector<std::string_view>& lines, std::size_t& i, TComponent& comp,
                        TObject* holder) {
        int lineNo = static_cast<int>(i) + 1;
        std::string_view t = TrimLine(lines[i]);
        auto eq = t.find('=');
        std::string name(TrimLine(t.substr(0, eq)));
        std::string_view rest = TrimLine(t.substr(eq + 1));
        ++i;
        // Nothing may follow the bracket: "Items = < item" throws.
        if (rest != "<" && rest != "<>")
            throw ELayoutError("Layout line " + std::to_string(lineNo) + ": \"<\" or \"<>\" expected for " +
                               name);
        TPersistent* coll = nullptr;
        const TCollectionAccess* access = nullptr;
        if (holder) {
            // A wrong name, or a property that is a reference, not of class kind or not a
            // collection, is reported; coll and access then stay null and the block is only
            // checked.
            auto ref = FindPropRef(*holder, name);
            if (!ref)
                Report(lineNo, "unknown property " + name + " of " + holder->ClassName());
            else if (ref->prop->Kind != TTypeKind::tkClass || ref->prop->IsReference ||
                     !(access = CollectionOf(coll = ref->prop->GetObject(*ref->object))))
                Report(lineNo, name + " is not a collection");
        }
        // Existing items are dropped first, so the layout's items replace any defaults and "<>"
        // empties the collection.
        if (access)
            access->Clear(*coll);
        if (rest == "<>")
            return;
        for (;;) {
            SkipEmpty(lines, i);
            if (i >= lines.size())
                throw ELayoutError("Layout line " + std::to_string(lineNo) + ": \"end>\" missing for " +
                                   name);
            int itemLine = static_cast<int>(i) + 1;
            if (TrimLine(lines[i]) != "item")
                throw ELayoutError("Layout line " + std::to_string(itemLine) + ": \"item\" expected in " +
                                   name);
            ++i;
            // With an unknown collection item stays null; the item's lines are then only
            // syntax-checked, nested collections included.
            TPersistent* item = access ? access->Add(*coll) : nullptr;
            for (;;) {
                SkipEmpty(lines, i);
                if (i >= lines.size())
                    throw ELayoutError("Layout line " + std::to_string(itemLine) +
                                       ": \"end\" missing for an item of " + name);
                std::string_view u = TrimLine(lines[i]);
                // "end" closes the item, "end>" closes the item and the collection.
                if (u == "end" || u == "end>") {
                    ++i;
                    if (u == "end>")
                        return;
                    break;
                }
                // A new item or object here means this item's "end" is missing.
                if (u == "item" || u.starts_with("object "))
                    throw ELayoutError("Layout line " + std::to_string(i + 1) +
                                       ": \"end\" expected for an item of " + name);
                if (IsCollectionStart(u)) {
                    ReadCollection(lines, i, comp, item);
                    continue;
                }
                if (item)
                    ReadProperty(comp, *item, u, static_cast<int>(i) + 1);
                else
                    CheckPropertyLine(u, static_cast<int>(i) + 1);
                ++i;
            }
        }
    }

    // Checks only the syntax of a line that has nowhere to go; the parsed value is dropped.
    static void CheckPropertyLine(std::string_view t, int line) {
        auto eq = t.find('=');
        if (eq == std::string_view::npos)
            throw ELayoutError("Layout line " + std::to_string(line) + ": \"name = value\" expected");
        LineParser(t.substr(eq + 1), line).ParseValue();
    }

    void SkipObject(const std::vector<std::string_view>& lines, std::size_t& i) {
        // Starts at depth 1 for the header already consumed; object and item lines open, end and
        // end> close, so the lines object B, end, end stop after the second end.
        int depth = 1;
        for (; i < lines.size(); ++i) {
            std::string_view t = TrimLine(lines[i]);
            if (t.starts_with("object ") || t == "item")
                ++depth;
            else if ((t == "end" || t == "end>") && --depth == 0) {
                ++i;
                return;
            }
        }
        throw ELayoutError("Layout: \"end\" missing");
    }

    void SetName(TComponent* obj, const std::string& name, int line) {
        try {
            // A name that SetName rejects is reported and reading goes on.
            obj->SetName(name);
        } catch (const std::exception& e) {
            Report(line, e.what());
        }
    }

    void Attach(TComponent* parent, TComponent* child, int line) {
        // Controls need a windowed parent; menu items go into a menu's Items or under a parent
        // item, and any other component is only owned by FRoot. A menu item under any other parent
        // is left unattached without a message.
        if (auto* ctl = dynamic_cast<TControl*>(child)) {
            if (auto* w = dynamic_cast<TWinControl*>(parent))
                ctl->SetParent(w);
            else
                Report(line, child->Name() + " cannot be placed in " + parent->Name());
            return;
        }
        if (auto* item = dynamic_cast<TMenuItem*>(child)) {
            if (auto* menu = dynamic_cast<TMenu*>(parent))
                menu->Items()->Add(item);
            else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent))
                parentItem->Add(item);
        }
    }

    // A property line of `target`: the component itself or an item of one of its collections.
    void ReadProperty(TComponent& obj, TObject& target, std::string_view t, int line) {
        // The value is parsed before the property is looked up, so a syntax error throws even for
        // an unknown property; the setter works on ref->object, which need not be target.
        auto eq = t.find('=');
        if (eq == std::string_view::npos)
            throw ELayoutError("Layout line " + std::to_string(line) + ": \"name = value\" expected");
        std::string name(TrimLine(t.substr(0, eq)));
        LineParser p(t.substr(eq + 1), line);
        Value v = p.ParseValue();
        auto ref = FindPropRef(target, name);
        if (!ref) {
            Report(line, "unknown property " + name + " of " + target.ClassName());
            return;
        }
        const TPropInfo& prop = *ref->prop;
        TObject& holder = *ref->object;
        try {
            Apply(obj, name, holder, prop, v, line);
        } catch (const std::exception& e) {
            // An error from setting one value is reported with the property name and does not stop
            // the read.
            Report(line, std::string(e.what()) + " (" + name + ")");
        }
    }

    void Apply(TComponent& obj, const std::string& name, TObject& holder, const TPropInfo& prop,
               const Value& v, int line) {
        std::string error;
        // Dispatches on the property kind: events and class-typed properties are handled here, and
        // every remaining kind falls through to text.
        switch (prop.Kind) {
        case TTypeKind::tkMethod: {
            if (v.kind != Value::Word) {
                Report(line, "a handler name expected for " + name);
                return;
            }
            // Handlers are methods published by the root's class and bound to the root, whatever
            // object holds the event.
            const TMethodInfo* m = FRoot.ClassInfo().FindMethod(v.text);
            if (!m) {
                Report(line, "handler " + v.text + " not found in " + FRoot.ClassName());
                return;
            }
            try {
                prop.SetMethod(holder, m->Bind(FRoot));
            } catch (const std::bad_any_cast&) {
                Report(line, "handler " + v.text + " does not fit " + name);
                return;
            }
            // Only the component's own events record the handler name, which WriteProps needs to
            // write the event back; events of sub-objects or items are not recorded.
            if (&holder == &obj)
                obj.SetBoundHandler(prop.Name, m->Name);
            return;
        }
        case TTypeKind::tkClass: {
            if (prop.IsReference) {
                if (v.kind != Value::Word) {
                    Report(line, "a component name expected for " + name);
                    return;
                }
                // Stored as a fixup and set in Read once all components exist.
                FFixups.push_back({&holder, &prop, v.text, line});
                return;
            }
            TPersistent* sub = prop.GetObject(holder);
            if (auto* strings = dynamic_cast<TStrings*>(sub)) {
                if (v.kind != Value::List || (!v.listOfStrings && !v.items.empty())) {
                    Report(line, "a list of texts expected for " + name);
                    return;
                }
                // The list replaces the old lines; "[]" is accepted and clears them.
                strings->BeginUpdate();
                strings->Clear();
                for (const std::string& s : v.items)
                    strings->Add(s);
                strings->EndUpdate();
                return;
            }
            if (auto* picture = dynamic_cast<TPicture*>(sub)) {
                if (v.picture.empty()) {
                    Report(line, "a picture expected for " + name);
                    return;
                }
                // Pictures with the same kind and text share one loaded graphic; a resource name
                // is kept so writing refers to the resource instead of embedding its bytes.
                picture->SetGraphic(SharedPicture(v).picture->Graphic());
                if (v.picture == "resource")
                    picture->SetResourceName(v.text);
                return;
            }
            if (auto* graphic = dynamic_cast<TBitmap*>(sub)) {
                // A bitmap property of its own (not a picture holder) takes any picture, converted.
                // Other graphics publish their own properties (a picture's Data) and are read by name.
                if (v.picture.empty()) {
                    Report(line, "a picture expected for " + name);
                    return;
                }
                SharedImage& shared = SharedPicture(v);
                const TGraphic* source = shared.picture->Graphic();
                if (dynamic_cast<const TBitmap*>(source)) {
                    // A bitmap source is copied as is, with no deferred conversion.
                    graphic->Assign(source);
                } else {
                    // What Assign does, with the conversion made once for all the bitmaps that show it,
                    // when the first of them is drawn or read.
                    if (!shared.bitmap) {
                        shared.bitmap = std::make_shared<TDeferredImage>(
                            QSize(source->Width(), source->Height()), [picture = shared.picture] {
                                // Decoded in a copy that goes at once, and so does its decoding
                                // unless another picture shows it too.
                                QImage converted;
                                {
                                    TPicture once;
                                    once.Assign(picture.get());
                                    converted =
                                        once.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32);
                                }
                                ReleaseUnsharedDecodings();
                                return converted;
                            });
                    }
                    graphic->SetDeferred(shared.bitmap);
                    graphic->SetTransparent(source->Transparent());
                }
                return;
            }
            Report(line, name + " takes no value of its own");
            return;
        }
        default:
            break;
        }
        // Every other kind is set from text: a list of names A and B is rebuilt as "[A, B]" for
        // SetValueText.
        std::string text;
        if (v.kind == Value::List) {
            if (v.listOfStrings) {
                Report(line, "a list of texts does not fit " + name);
                return;
            }
            text = "[";
            for (std::size_t k = 0; k < v.items.size(); ++k)
                text += (k ? ", " : "") + v.items[k];
            text += "]";
        } else {
            text = v.text;
        }
        // SetValueText reports its failure through error rather than throwing.
        if (!prop.SetValueText(holder, text, &error))
            Report(line, error);
    }

    // A picture named or embedded more than once in the layout (a button face on every strip) is
    // decoded once, when first drawn, and its controls share the pixels until one of them paints on
    // its copy.
    struct SharedImage {
        std::shared_ptr<TPicture> picture = std::make_shared<TPicture>();
        std::shared_ptr<TDeferredImage> bitmap; // converted for bitmap properties
    };
    SharedImage& SharedPicture(const Value& v) {
        // Entries are keyed by kind and text, such as "resource:icons/a.png", so the same data
        // under two kinds loads twice.
        auto [it, fresh] = FPictures.try_emplace(v.picture + ':' + v.text);
        if (fresh) {
            try {
                it->second.picture->LoadFromBytes(v.picture == "resource" ? ResourceBytes(v.text)
                                                                          : Base64Decode(v.text));
            } catch (...) {
                // A failed load removes the entry, so a later line with the same text tries again
                // instead of sharing an empty picture; the rethrown error is reported by
                // ReadProperty.
                FPictures.erase(it);
                throw;
            }
        }
        return it->second;
    }

    TComponent& FRoot;
    std::vector<std::string> FErrors;
    std::vector<Fixup> FFixups;
    std::vector<TComponent*> FLoaded;
    std::map<std::string, SharedImage> FPictures; // only while reading
};

// ---------------------------------------------------------------------------------------------------
// Writing

std::string Quote(const std::string& s) {
    // The inverse of LineParser::Quoted: quote, backslash, \n, \r and \t get letter escapes, other
    // bytes below 0x20 become \xHH in uppercase (byte 1 gives \x01), and bytes from 0x80 up pass
    // unchanged.
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Builds the layout text in FOut by a depth-first walk from the root, two spaces per nesting
// level.
class Writer {
public:
    explicit Writer(TComponent& root) : FRoot(root) {}

    std::string Write() {
        WriteObject(FRoot, 0);
        return FOut;
    }

private:
    void Line(int indent, const std::string& text) {
        FOut.append(static_cast<std::size_t>(indent) * 2, ' ');
        FOut += text;
        FOut += '\n';
    }

    // Values first, then the handlers, each in declaration order.
    void WriteProps(TComponent& comp, TObject& obj, const std::string& prefix, int indent) {
        WriteProps(comp, obj, prefix, indent, false);
        WriteProps(comp, obj, prefix, indent, true);
    }

    void WriteProps(TComponent& comp, TObject& obj, const std::string& prefix, int indent, bool events) {
        // Class properties pass in both passes, so a sub-object writes its values in the first and
        // its handlers in the second; collections, lists, pictures, bitmaps and references are
        // written only in the values pass.
        for (const auto& sp : obj.ClassInfo().Props()) {
            const TPropInfo& p = *sp;
            if (!p.Writable() || !p.IsStored(obj))
                continue;
            // A method property is skipped in the values pass and an integer one in the handler
            // pass.
            if ((p.Kind == TTypeKind::tkMethod) != events && p.Kind != TTypeKind::tkClass)
                continue;
            if (events && p.Kind == TTypeKind::tkClass && p.IsReference)
                continue;
            std::string full = prefix.empty() ? p.Name : prefix + "." + p.Name;
            // The object header already carries the name.
            if (&obj == &comp && prefix.empty() && p.Name == "Name")
                continue;
            switch (p.Kind) {
            case TTypeKind::tkMethod: {
                // Only the component's own events are written, and only when bound with a handler
                // name recorded while reading; handlers of sub-objects and collection items are
                // not written.
                if (&obj != &comp || !p.IsBound(obj))
                    break;
                if (const std::string* h = comp.BoundHandler(p.Name))
                    Line(indent, full + " = " + *h);
                break;
            }
            case TTypeKind::tkClass: {
                if (p.IsReference) {
                    auto* target = dynamic_cast<TComponent*>(p.GetObject(obj));
                    // Unset or unnamed targets are left out, since the reader could not find them
                    // by name.
                    if (target && !target->Name().empty())
                        Line(indent, full + " = " + target->Name());
                    break;
                }
                TPersistent* sub = p.GetObject(obj);
                if (!sub)
                    break;
                if (const TCollectionAccess* access = CollectionOf(sub)) {
                    if (!events)
                        WriteCollection(comp, *sub, *access, full, indent);
                    break;
                }
                if (events && (dynamic_cast<TStrings*>(sub) || dynamic_cast<TPicture*>(sub) ||
                               dynamic_cast<TBitmap*>(sub)))
                    break;
                if (auto* strings = dynamic_cast<TStrings*>(sub)) {
                    if (strings->Count() == 0)
                        break;
                    std::string list = "[";
                    for (int k = 0; k < strings->Count(); ++k)
                        list += (k ? ", " : "") + Quote((*strings)[k]);
                    Line(indent, full + " = " + list + "]");
                    break;
                }
                if (auto* picture = dynamic_cast<TPicture*>(sub)) {
                    if (picture->Empty())
                        break;
                    // A picture that came from a resource is written by name, not by its bytes.
                    if (!picture->ResourceName().empty()) {
                        Line(indent, full + " = resource " + Quote(picture->ResourceName()));
                        break;
                    }
                    const TGraphic* g = picture->Graphic();
                    // Any graphic other than PNG or JPEG is tagged bmp.
                    const char* kind = dynamic_cast<const TPngImage*>(g)    ? "png"
                                       : dynamic_cast<const TJPEGImage*>(g) ? "jpeg"
                                                                            : "bmp";
                    Line(indent, full + " = " + kind + " " + Quote(Base64Encode(g->SaveToBytes())));
                    break;
                }
                if (auto* graphic = dynamic_cast<TBitmap*>(sub)) {
                    if (!graphic->Empty())
                        Line(indent, full + " = bmp " + Quote(Base64Encode(graphic->SaveToBytes())));
                    break;
                }
                // Any other sub-object is flattened into dotted names: prefix Font with property
                // Size gives Font.Size.
                WriteProps(comp, *sub, full, indent, events);
                break;
            }
            // Only values differing from the default are written; strings are quoted, other kinds
            // written as ValueText gives them.
            case TTypeKind::tkString:
                if (!p.IsDefaultValue(obj))
                    Line(indent, full + " = " + Quote(p.GetStr(obj)));
                break;
            default:
                if (!p.IsDefaultValue(obj))
                    Line(indent, full + " = " + p.ValueText(obj));
                break;
            }
        }
    }

    // An empty collection is left out: a new one is empty too.
    void WriteCollection(TComponent& comp, TPersistent& coll, const TCollectionAccess& access,
                         const std::string& name, int indent) {
        int n = access.Count(coll);
        if (n == 0)
            return;
        // Each item's properties are written unprefixed one level deeper, the last item closed by
        // "end>": two items give item, end, item, end>.
        Line(indent, name + " = <");
        for (int k = 0; k < n; ++k) {
            Line(indent + 1, "item");
            if (TPersistent* item = access.Item(coll, k))
                WriteProps(comp, *item, "", indent + 2);
            Line(indent + 1, k + 1 == n ? "end>" : "end");
        }
    }

    void WriteObject(TComponent& c, int indent) {
        Line(indent, "object " + c.Name() + ": " + c.ClassName());
        WriteProps(c, c, "", indent + 1);
        // Nested objects follow the properties; the reader accepts them in either order.
        for (TComponent* child : Children(c))
            WriteObject(*child, indent + 1);
        Line(indent, "end");
    }

    std::vector<TComponent*> Children(TComponent& c) {
        std::vector<TComponent*> out;
        // Under the root: controls with no parent or the root as parent, menu items with no
        // parent, and every other owned component; nested ones are written by their parents.
        if (&c == &FRoot) {
            for (int i = 0; i < FRoot.ComponentCount(); ++i) {
                TComponent* k = FRoot.Components(i);
                if (auto* ctl = dynamic_cast<TControl*>(k)) {
                    if (!ctl->Parent() || ctl->Parent() == &FRoot)
                        out.push_back(k);
                } else if (auto* item = dynamic_cast<TMenuItem*>(k)) {
                    if (!item->Parent())
                        out.push_back(k);
                } else {
                    out.push_back(k);
                }
            }
            return out;
        }
        if (auto* w = dynamic_cast<TWinControl*>(&c)) {
            // Controls with another owner than FRoot are left out.
            for (int i = 0; i < w->ControlCount(); ++i)
                if (w->Controls(i)->Owner() == &FRoot)
                    out.push_back(w->Controls(i));
        } else if (auto* menu = dynamic_cast<TMenu*>(&c)) {
            // Menus and menu items list all their items.
            for (int i = 0; i < menu->Items()->Count(); ++i)
                out.push_back(menu->Items()->Items(i));
        } else if (auto* item = dynamic_cast<TMenuItem*>(&c)) {
            for (int i = 0; i < item->Count(); ++i)
                out.push_back(item->Items(i));
        }
        return out;
    }

    TComponent& FRoot;
    std::string FOut;
};

} // namespace

// Returns the reported problems, empty when every line applied; broken structure throws
// ELayoutError instead.
std::vector<std::string> ReadLayout(const std::string& text, TComponent& root) {
    return Reader(root).Read(text);
}

std::string WriteLayout(TComponent& root) {
    return Writer(root).Write();
}

} // namespace kv
