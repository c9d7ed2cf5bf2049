/*
 * Declares small probe classes, registers their properties, events and handlers with the kv
 * registry, and checks the registry's behaviour through them. Each KV_REGISTER_CLASS block
 * describes one class. The tests reach that description through StaticClassInfo, FindProp and
 * FindMethod, and they read and write values as text with SetPropText and GetPropText. Written
 * walks ForEachStoredProp to show which properties would be saved. The last test finds a class by
 * name after RegisterClass, creates it, and binds handlers to its OnChange event.
 */
#include "platform/core/Properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <thread>

using namespace kv;

namespace probe {

enum class TShapeKind { stRectangle, stCircle, stSquare };
// The names are listed in the enumerators' declaration order, so index 1 is stCircle; the text
// cases expect "stcircle" to be accepted and read back as "stCircle".
inline std::vector<std::string> EnumIdents(TShapeKind) {
    return {"stRectangle", "stCircle", "stSquare"};
}
enum class TSide { sdLeft, sdTop, sdRight, sdBottom };
inline std::vector<std::string> EnumIdents(TSide) {
    return {"sdLeft", "sdTop", "sdRight", "sdBottom"};
}
using TSides = TSet<TSide>;

// A function-local static, so one map serves every call. Color 0x0000FF reads back as "clRed",
// while a value missing from the map, such as 0x800080, reads back as a decimal number.
const TIdentMap& ColorIdents() {
    static const TIdentMap m{{{0x0000FF, "clRed"}, {0xFFFFFF, "clWhite"}}};
    return m;
}

// Embedded in TThing and reached by dotted paths such as "Sub.Size".
class TSub : public TPersistent {
    KV_CLASS(TSub)
public:
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    std::string Face() const { return FFace; }
    void SetFace(const std::string& v) { FFace = v; }

private:
    int FSize = 8;
    std::string FFace = "Tahoma";
};

class TThing : public TComponent {
    KV_CLASS(TThing)
public:
    explicit TThing(TComponent* owner) : TComponent(owner) {}
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TShapeKind Shape() const { return FShape; }
    void SetShape(TShapeKind v) { FShape = v; }
    TSides Sides() const { return FSides; }
    void SetSides(TSides v) { FSides = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    int Color() const { return FColor; }
    void SetColor(int v) { FColor = v; }
    // Hands out the embedded FSub itself, so writes through "Sub.Size" change this object's own
    // sub-object; the text test checks Sub()->Size() afterwards.
    TSub* Sub() const { return const_cast<TSub*>(&FSub); }
    // Copies only Size from the given object; Face is left as it was.
    void SetSub(TSub* s) { FSub.SetSize(s->Size()); }
    // Registered as the stored condition of Sub; clearing FStoreSub drops every Sub.* entry from
    // what is written.
    bool SubStored() const { return FStoreSub; }
    // Registered with no setter, so it is read-only: SetPropText refuses it and ForEachStoredProp
    // never lists it.
    int Hidden() const { return 7; }
    TNotifyEvent OnChange;
    bool FStoreSub = true;

    // Registered as the method "Clicked" of TNotifyEvent shape; it records the sender so a test
    // can see that a bound OnChange reached it.
    void Clicked(TObject* sender) { lastSender = sender; }
    TObject* lastSender = nullptr;
    // A part that carries out a handler published by the thing.
    struct TPart {
        void Clicked(TObject* sender) { lastSender = sender; }
        TObject* lastSender = nullptr;
    };
    // Starts empty; the forwarded handler "PartClicked" must find the part present at call time,
    // since the test creates it after binding.
    std::unique_ptr<TPart> part;

private:
    int FCount = 3;
    bool FActive = true;
    TShapeKind FShape = TShapeKind::stRectangle;
    TSides FSides{TSide::sdLeft, TSide::sdTop};
    double FRatio = 0;
    std::string FCaption;
    int FColor = 0xFFFFFF;
    TSub FSub;
};

class TBigThing : public TThing {
    KV_CLASS(TBigThing)
public:
    // Count starts at 10 to match the default this class declares again, so a fresh object writes
    // no Count.
    explicit TBigThing(TComponent* owner) : TThing(owner) { SetCount(10); }
    int Extra() const { return FExtra; }
    void SetExtra(int v) { FExtra = v; }

private:
    int FExtra = 0;
};

// Size's default 8 matches FSize, so an unchanged Size is skipped; Face declares no default, which
// is why a fresh object still writes Sub.Face.
KV_REGISTER_CLASS(TSub, TPersistent, b) {
    b.Prop("Size", &TSub::Size, &TSub::SetSize).Default(8);
    b.Prop("Face", &TSub::Face, &TSub::SetFace);
}

KV_REGISTER_CLASS(TThing, TComponent, b) {
    b.Prop("Count", &TThing::Count, &TThing::SetCount).Default(3);
    b.Prop("Active", &TThing::Active, &TThing::SetActive).Default(true);
    b.Prop("Shape", &TThing::Shape, &TThing::SetShape).Default(TShapeKind::stRectangle);
    b.Prop("Sides", &TThing::Sides, &TThing::SetSides).Default(TSides{TSide::sdLeft, TSide::sdTop});
    b.Prop("Ratio", &TThing::Ratio, &TThing::SetRatio);
    b.Prop("Caption", &TThing::Caption, &TThing::SetCaption);
    // The ident map gives Color named values under the type name "TColor".
    b.Prop("Color", &TThing::Color, &TThing::SetColor).Default(0xFFFFFF).Idents(ColorIdents(), "TColor");
    // Sub is written only while SubStored returns true.
    b.Prop("Sub", &TThing::Sub, &TThing::SetSub).Stored(&TThing::SubStored);
    b.Prop("Hidden", &TThing::Hidden, nullptr);
    b.Event("OnChange", &TThing::OnChange);
    b.Method<TNotifyEvent>("Clicked", &TThing::Clicked);
    // Registers a handler that runs TPart::Clicked on the object held in part.
    b.Forward<TNotifyEvent>("PartClicked", &TThing::part, &TThing::TPart::Clicked);
}

// Extra is appended, but Count, declared again, keeps its base position; only its default changes
// to 10 for this class, while TThing's stays 3.
KV_REGISTER_CLASS(TBigThing, TThing, b) {
    b.Prop("Extra", &TBigThing::Extra, &TBigThing::SetExtra).Default(0);
    b.Prop("Count", &TThing::Count, &TThing::SetCount).Default(10); // declared again with its own default
}

// A class with many properties of its own, so that its name index grows more than once; it declares one
// of its base class's properties again last.
class TWideThing : public TThing {
    KV_CLASS(TWideThing)
public:
    explicit TWideThing(TComponent* owner) : TThing(owner) {}
};

// Adds Wide0 to Wide69, all bound to Count, plus Wide69Flag, whose name extends Wide69. That makes
// 71 new entries. "caption" replaces the base Caption in place, so it adds none.
KV_REGISTER_CLASS(TWideThing, TThing, b) {
    for (int i = 0; i < 70; ++i)
        b.Prop("Wide" + std::to_string(i), &TThing::Count, &TThing::SetCount);
    b.Prop("Wide69Flag", &TThing::Active, &TThing::SetActive);
    b.Prop("caption", &TThing::Caption, &TThing::SetCaption);
}

// Made only by the test that builds it from several threads at once.
class TRaceThing : public TThing {
    KV_CLASS(TRaceThing)
public:
    explicit TRaceThing(TComponent* owner) : TThing(owner) {}
    int Lane() const { return 1; }
    void SetLane(int) {}
};

// Shape is declared again without a default, and Lane is appended last; the thread test checks
// both.
KV_REGISTER_CLASS(TRaceThing, TThing, b) {
    b.Prop("Lane", &TRaceThing::Lane, &TRaceThing::SetLane);
    b.Prop("Shape", &TThing::Shape, &TThing::SetShape);
}

// Maps each stored property's path (for example "Sub.Size") to its text. Method-kind properties
// have no text form, so a bound event shows as "<bound>".
std::map<std::string, std::string> Written(TObject& o, bool skipDefaults = true) {
    std::map<std::string, std::string> r;
    ForEachStoredProp(o, "", skipDefaults, [&](const std::string& name, TObject& holder, const TPropInfo& p) {
        r[name] = p.Kind == TTypeKind::tkMethod ? "<bound>" : p.ValueText(holder);
    });
    return r;
}

} // namespace probe

using namespace probe;

// Name and Tag come first, inherited from TComponent; Count stays third despite its second
// declaration, and Extra comes last.
TEST(PropertyRegistryTest, DeclarationOrderBaseFirstAndRedeclaredKeepsItsPlace) {
    std::vector<std::string> names;
    for (const auto& p : TBigThing::StaticClassInfo().Props())
        names.push_back(p->Name);
    std::vector<std::string> expected{"Name",    "Tag",   "Count", "Active", "Shape",    "Sides", "Ratio",
                                      "Caption", "Color", "Sub",   "Hidden", "OnChange", "Extra"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TBigThing::StaticClassInfo().FindProp("count")->Default, 10);
    EXPECT_EQ(TThing::StaticClassInfo().FindProp("COUNT")->Default, 3);
    EXPECT_TRUE(TBigThing::StaticClassInfo().InheritsFrom(TComponent::StaticClassInfo()));
}

// Every property of a class with many, its own and inherited, is found by its name in any case; names it
// does not hold, however close, find nothing.
TEST(PropertyRegistryTest, LookupFindsEveryPropertyOfAWideClass) {
    const TClassInfo& info = TWideThing::StaticClassInfo();
    const auto& props = info.Props();
    // The 70 numbered names plus Wide69Flag give +71.
    ASSERT_EQ(props.size(), TThing::StaticClassInfo().Props().size() + 71);
    for (const TPropInfo* p : props) {
        std::string lower = p->Name, upper = p->Name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(info.FindProp(p->Name), p) << p->Name;
        EXPECT_EQ(info.FindProp(lower), p) << p->Name;
        EXPECT_EQ(info.FindProp(upper), p) << p->Name;
    }
    // Declared again: the entry keeps the base class's place and the base class keeps its own.
    const auto at = [&](const char* name) {
        // Index of the entry that FindProp returns for the name within props.
        return std::find(props.begin(), props.end(), info.FindProp(name)) - props.begin();
    };
    const auto& baseProps = TThing::StaticClassInfo().Props();
    EXPECT_EQ(at("Caption"),
              std::find(baseProps.begin(), baseProps.end(), TThing::StaticClassInfo().FindProp("Caption")) -
                  baseProps.begin());
    // The derived class reports its own spelling, while the base class keeps "Caption".
    EXPECT_EQ(info.FindProp("Caption")->Name, "caption");
    EXPECT_EQ(TThing::StaticClassInfo().FindProp("caption")->Name, "Caption");
    // Prefixes, longer names, a zero-padded number and the empty name must all miss.
    for (const char* missing :
         {"Wide70", "Wide", "Wide070", "Wide69Fla", "Wide69Flags", "", "Captio", "Nothing"})
        EXPECT_EQ(info.FindProp(missing), nullptr) << missing;
    // Name is introduced by TComponent, so TObject does not have it.
    EXPECT_EQ(TObject::StaticClassInfo().FindProp("Name"), nullptr);

    // Every Boolean property names its values from one list.
    EXPECT_EQ(info.FindProp("Wide69Flag")->EnumNames.begin(), info.FindProp("Active")->EnumNames.begin());
    TWideThing t(nullptr);
    // WIDE42 is bound to Count's accessors, so this sets Count.
    EXPECT_TRUE(SetPropText(t, "WIDE42", "17"));
    EXPECT_EQ(t.Count(), 17);
    EXPECT_TRUE(SetPropText(t, "wide69flag", "false"));
    // Written as "false", a Boolean reads back with its listed spelling, "False".
    EXPECT_EQ(GetPropText(t, "Wide69Flag"), "False");
}

// Class information is built on first use; threads that first use a class at once all find it whole.
TEST(PropertyRegistryTest, ClassesFirstUsedFromSeveralThreads) {
    std::vector<std::thread> threads;
    // Each thread fills only its own slot, so the threads share no writes.
    std::vector<std::string> found(4);
    for (std::size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([i, &found] {
            const TClassInfo& info = TRaceThing::StaticClassInfo();
            TRaceThing t(nullptr);
            // A slot stays empty unless both the setter worked and Lane is the last entry, which
            // makes the final comparison fail.
            if (SetPropText(t, "shape", "stSquare") &&
                info.FindProp("LANE") == info.Props().at(info.Props().size() - 1))
                found[i] = GetPropText(t, "Shape").value_or("?");
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found, std::vector<std::string>(4, "stSquare"));
}

TEST(PropertyRegistryTest, ValuesAsTextByKind) {
    TThing t(nullptr);
    // name may be a dotted path; readBack is the text expected after the write.
    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
        TTypeKind kind;
    } cases[] = {
        {"Count", "42", "42", TTypeKind::tkInteger},
        {"Count", "$10", "16", TTypeKind::tkInteger},
        {"active", "False", "False", TTypeKind::tkEnumeration},
        {"Shape", "stcircle", "stCircle", TTypeKind::tkEnumeration},
        {"Sides", "[sdRight, sdBottom]", "[sdRight, sdBottom]", TTypeKind::tkSet},
        {"Sides", "[]", "[]", TTypeKind::tkSet},
        {"Ratio", "1.023373891996775", "1.023373891996775", TTypeKind::tkFloat},
        {"Caption", "Out 1 \xe9", "Out 1 \xe9", TTypeKind::tkString},
        {"Color", "clRed", "clRed", TTypeKind::tkInteger},
        {"Color", "$00800080", "8388736", TTypeKind::tkInteger},
        {"Sub.Size", "12", "12", TTypeKind::tkInteger},
        {"SUB.face", "Verdana", "Verdana", TTypeKind::tkString},
    };
    // "$10" is read as hex and reads back as 16. "$00800080" gives 8388736, which is not in the
    // color map, so it reads back in decimal. Each case runs in order on one object.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        std::string error;
        EXPECT_TRUE(SetPropText(t, c.name, c.text, &error)) << error;
        EXPECT_EQ(GetPropText(t, c.name).value_or("?"), c.readBack);
        EXPECT_EQ(GetPropKind(t, c.name), c.kind);
    }
    // The last write to each of Sub.Size and Shape wins: 12 and stCircle.
    EXPECT_EQ(t.Sub()->Size(), 12);
    EXPECT_EQ(t.Shape(), TShapeKind::stCircle);
}

TEST(PropertyRegistryTest, UnknownNamesAndUnfitValuesAreReported) {
    TThing t(nullptr);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"Nothing", "1"},
        {"Sub.Nothing", "1"},
        {"Count.Size", "1"},
        {"Count", "12x"},
        {"Active", "maybe"},
        {"Sides", "sdLeft"},
        {"Sides", "[sdLeft, sdMiddle]"},
        {"Ratio", "1,5"},
        {"Hidden", "3"},
        {"Sub", "1"},
        {"", "1"},
        {"Sub.", "1"},
    };
    // Covered: unknown names, a path through a non-object, trailing text, an unknown identifier, a
    // set without brackets or with an unknown member, a comma decimal, a read-only property, text
    // for an object property, an empty name and an empty last segment.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SetPropText(t, c.name, c.text, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A failed "12x" leaves Count at its initial 3.
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(GetPropText(t, "Nothing"), std::nullopt);
    EXPECT_EQ(GetPropKind(t, "Sub.Nothing"), TTypeKind::tkUnknown);
}

TEST(PropertyRegistryTest, DefaultsAndStoredConditionDecideWhatIsWritten) {
    TBigThing t(nullptr);
    // Fresh object: only what differs from the declared defaults, and what has no default.
    std::map<std::string, std::string> fresh{{"Sub.Face", "Tahoma"}};
    EXPECT_EQ(Written(t), fresh);

    t.SetName("big");
    t.SetCount(3); // the base default, but not this class's default
    // 0x0000FF is in the color map, so it is written as "clRed".
    t.SetColor(0x0000FF);
    t.Sub()->SetSize(9);
    // Any bound handler counts as a non-default value.
    t.OnChange = [](TObject*) {};
    std::map<std::string, std::string> changed{{"Name", "big"},        {"Count", "3"},
                                               {"Color", "clRed"},     {"Sub.Size", "9"},
                                               {"Sub.Face", "Tahoma"}, {"OnChange", "<bound>"}};
    EXPECT_EQ(Written(t), changed);
    // The stored condition now fails, so both Sub entries vanish together.
    t.FStoreSub = false;
    changed.erase("Sub.Size");
    changed.erase("Sub.Face");
    EXPECT_EQ(Written(t), changed);
    // Without skipping defaults every stored writable property is visited; read-only ones never.
    auto all = Written(t, false);
    // Active is still true, its default, yet it is listed once skipping is off.
    EXPECT_EQ(all.count("Active"), 1u);
    EXPECT_EQ(all.count("Hidden"), 0u);
}

TEST(PropertyRegistryTest, HandlersBindByNameAndClassesAreFoundByName) {
    // Only a registered class can be found by FindClass; the lookup ignores case.
    RegisterClass(TBigThing::StaticClassInfo());
    const TClassInfo* cls = FindClass("tbigthing");
    ASSERT_NE(cls, nullptr);
    TComponent owner(nullptr);
    // Create builds the object with the given owner.
    TComponent* made = cls->Create(&owner);
    ASSERT_NE(dynamic_cast<TBigThing*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(made->ClassName(), "TBigThing");
    EXPECT_EQ(FindClass("TNoSuchClass"), nullptr);
    EXPECT_FALSE(TComponent::StaticClassInfo().Create == nullptr);

    auto* thing = static_cast<TBigThing*>(made);
    const TMethodInfo* m = thing->ClassInfo().FindMethod("clicked");
    ASSERT_NE(m, nullptr);
    const TPropInfo* ev = thing->ClassInfo().FindProp("OnChange");
    // Bind yields the handler value that SetMethod stores into OnChange.
    ev->SetMethod(*thing, m->Bind(*thing));
    thing->OnChange(&owner);
    EXPECT_EQ(thing->lastSender, &owner);
    // A handler of another signature is refused.
    EXPECT_THROW(ev->SetMethod(*thing, std::any(42)), std::bad_any_cast);

    // A forwarded handler reaches the part that exists when it runs, not when it was bound.
    const TMethodInfo* forwarded = thing->ClassInfo().FindMethod("PartClicked");
    ASSERT_NE(forwarded, nullptr);
    // The part is created only after this binding, and the call still reaches it.
    ev->SetMethod(*thing, forwarded->Bind(*thing));
    thing->part = std::make_unique<TThing::TPart>();
    thing->OnChange(&owner);
    EXPECT_EQ(thing->part->lastSender, &owner);
}
