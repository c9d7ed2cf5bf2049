/*
 * Describes object properties at run time so they can be read and written as text by name.
 * TClassInfo copies its parent's property and method tables, extends them through AddProp and
 * keeps a hash index over the properties. TPropInfo converts one property's value to and from text
 * according to its kind. FindPropRef resolves dotted paths through owned subobjects for the text
 * getters and setters, ForEachStoredProp walks what should be saved, and a process-wide registry
 * maps class names to their TClassInfo.
 */
#include "platform/core/Properties.h"

#include "platform/core/Numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kv {

// Linear search; where two entries share a value, the first one's name is returned.
const std::string* TIdentMap::ToIdent(long long value) const {
    for (const auto& [v, name] : entries)
        if (v == value)
            return &name;
    return nullptr;
}

std::optional<long long> TIdentMap::ToInt(std::string_view ident) const {
    for (const auto& [v, name] : entries)
        if (SameText(name, ident))
            return v;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {
    // The child starts with copies of the parent's tables, so properties the parent gains later
    // are not seen here. The copied index stays valid because FProps is copied in the same order.
    if (parent) {
        FProps = parent->FProps;
        FPropIndex = parent->FPropIndex;
        FMethods = parent->FMethods;
        FCollection = parent->FCollection;
    }
}

// Walks the parent chain starting at this class, so a class inherits from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

namespace {
// Each index slot packs a 16-bit tag taken from the top of the hash above the property's position
// in FProps plus one, and zero marks an empty slot. Example: tag 0xABCD for the property at
// position 4 gives 0xABCD0005.
constexpr std::uint32_t kPlaceBits = 16;
constexpr std::uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
constexpr std::uint32_t HashTag(std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> (8 * sizeof(std::size_t) - kPlaceBits));
}
} // namespace

// Linear probing from hash & mask, which needs a power-of-two table. It returns the slot holding
// the name or the first empty one. The loop ends because AddProp keeps the table at most half
// full.
std::size_t TClassInfo::IndexSlot(std::string_view name, std::size_t hash) const {
    const std::size_t mask = FPropIndex.size() - 1;
    const std::uint32_t tag = HashTag(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = FPropIndex[i];
        if (slot == 0 ||
            ((slot >> kPlaceBits) == tag && SameText(FProps[(slot & kPlaceMask) - 1]->Name, name)))
            return i;
    }
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
    if (FPropIndex.empty())
        return nullptr;
    const std::uint32_t slot = FPropIndex[IndexSlot(name, TSameTextHash{}(name))];
    return slot == 0 ? nullptr : FProps[(slot & kPlaceMask) - 1];
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
    for (const auto& m : FMethods)
        if (SameText(m.Name, name))
            return &m;
    return nullptr;
}

void TClassInfo::IndexProp(std::size_t at, std::size_t hash) {
    FPropIndex[IndexSlot(FProps[at]->Name, hash)] =
        (HashTag(hash) << kPlaceBits) | static_cast<std::uint32_t>(at + 1);
}

// FOwnProps holds ownership of what this class declared, while FProps holds pointers that include
// those copied from the parent.
TPropInfo& TClassInfo::AddProp(std::unique_ptr<TPropInfo> prop) {
    TPropInfo& added = *prop;
    const std::size_t hash = TSameTextHash{}(added.Name);
    FOwnProps.push_back(std::move(prop));
    // A name already indexed, inherited or declared here, is replaced in its existing position, so
    // the property order and the index stay as they were.
    if (!FPropIndex.empty())
        if (std::uint32_t slot = FPropIndex[IndexSlot(added.Name, hash)]) {
            // Declared again: the new entry takes the old one's place.
            FProps[(slot & kPlaceMask) - 1] = &added;
            return added;
        }
    // Positions are stored plus one in 16 bits. Checking before the push keeps the largest stored
    // value at 65535.
    if (FProps.size() >= kPlaceMask)
        throw std::length_error("too many properties in class " + FName);
    FProps.push_back(&added);
    // The table grows once it is more than half full. The first property makes 16 slots, and the
    // ninth gives 18 > 16 and 32 slots. Every entry is reindexed because the mask, and so each
    // home slot, changes.
    if (2 * FProps.size() > FPropIndex.size()) {
        // Grown: every entry goes to its place in the larger table.
        FPropIndex.assign(std::max<std::size_t>(16, 2 * FPropIndex.size()), 0);
        for (std::size_t i = 0; i < FProps.size(); ++i)
            IndexProp(i, TSameTextHash{}(FProps[i]->Name));
    } else {
        IndexProp(FProps.size() - 1, hash);
    }
    return added;
}

// Releases spare vector capacity once a class's tables are complete; FPropIndex is not touched.
void TClassInfo::FinishRegistration() {
    FOwnProps.shrink_to_fit();
    FProps.shrink_to_fit();
    FMethods.shrink_to_fit();
}

const std::vector<std::string>& detail::BooleanIdents() {
    static const std::vector<std::string> names{"False", "True"};
    return names;
}

// ---------------------------------------------------------------------------------------------------

bool TPropInfo::Writable() const {
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
        return static_cast<bool>(SetOrd);
    case TTypeKind::tkFloat:
        return static_cast<bool>(SetFloat);
    case TTypeKind::tkString:
        return static_cast<bool>(SetStr);
    case TTypeKind::tkClass:
        return IsReference ? static_cast<bool>(SetRef) : static_cast<bool>(SetOrd);
    case TTypeKind::tkMethod:
        return static_cast<bool>(SetMethod);
    case TTypeKind::tkUnknown:
        break;
    }
    return false;
}

// Only ordinal kinds use a declared default, and only when HasDefault is set. Floats default to
// 0.0, strings to empty and events to unbound, while class properties are never at their default.
bool TPropInfo::IsDefaultValue(const TObject& obj) const {
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
        return HasDefault && GetOrd(obj) == Default;
    case TTypeKind::tkFloat:
        return GetFloat(obj) == 0.0;
    case TTypeKind::tkString:
        return GetStr(obj).empty();
    case TTypeKind::tkMethod:
        return !IsBound(obj);
    default:
        return false;
    }
}

static std::string FloatText(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Ordinals with an ident map show the mapped name where one exists, and the number otherwise.
// Enumerations outside their name list also fall back to the number.
std::string TPropInfo::ValueText(const TObject& obj) const {
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar: {
        long long v = GetOrd(obj);
        if (Idents)
            if (const std::string* id = Idents->ToIdent(v))
                return *id;
        return FormatInt(v);
    }
    case TTypeKind::tkEnumeration: {
        long long v = GetOrd(obj);
        if (v >= 0 && static_cast<std::size_t>(v) < EnumNames.size())
            return EnumNames[static_cast<std::size_t>(v)];
        return FormatInt(v);
    }
    // Bits are listed from the lowest up. With names A, B, C the value 5 gives "[A, C]", and a bit
    // with no name shows its index.
    case TTypeKind::tkSet: {
        auto bits = static_cast<std::uint64_t>(GetOrd(obj));
        std::string r = "[";
        for (std::size_t i = 0; i < 64 && bits; ++i, bits >>= 1)
            if (bits & 1u) {
                if (r.size() > 1)
                    r += ", ";
                r += i < EnumNames.size() ? EnumNames[i] : FormatInt(static_cast<long long>(i));
            }
        return r + "]";
    }
    case TTypeKind::tkFloat:
        return FloatText(GetFloat(obj));
    case TTypeKind::tkString:
        return GetStr(obj);
    // A reference shows the referenced component's name; an owned subobject, or a reference to
    // something that is not a TComponent, has no text.
    case TTypeKind::tkClass:
        if (IsReference)
            if (auto* c = dynamic_cast<TComponent*>(GetObject(obj)))
                return c->Name();
        return {};
    default:
        return {};
    }
}

// Accepts decimal through ParseInt, or hex after '$'. Up to eight hex digits are read as 32-bit
// signed, so "$FFFFFFFF" gives -1, and longer ones are taken as 64 bits. A bare "$" or trailing
// characters are refused.
static std::optional<long long> ParseOrdinal(std::string_view t) {
    t = TrimOf(t, kControlsAndBlank);
    if (!t.empty() && t.front() == '$') {
        unsigned long long v = 0;
        auto res = std::from_chars(t.data() + 1, t.data() + t.size(), v, 16);
        if (res.ec != std::errc() || res.ptr != t.data() + t.size() || t.size() == 1)
            return std::nullopt;
        // "$FF000005" is a 32-bit value as the old framework wrote it; keep its sign.
        if (t.size() <= 9)
            return static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        return static_cast<long long>(v);
    }
    return ParseInt(t);
}

static std::optional<long long> EnumIndex(const TEnumNames& names, std::string_view t) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], t))
            return static_cast<long long>(i);
    return std::nullopt;
}

// Each kind tries names before numbers. Nothing is written to obj unless the whole text parses,
// and error is filled only on failure.
bool TPropInfo::SetValueText(TObject& obj, std::string_view text, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!Writable())
        return fail("Property " + Name + " is read-only");
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar: {
        std::optional<long long> v;
        if (Idents)
            v = Idents->ToInt(TrimOf(text, kControlsAndBlank));
        if (!v)
            v = ParseOrdinal(text);
        if (!v)
            return fail("'" + std::string(text) + "' is not a valid integer value for " + Name);
        SetOrd(obj, *v);
        return true;
    }
    case TTypeKind::tkEnumeration: {
        auto v = EnumIndex(EnumNames, TrimOf(text, kControlsAndBlank));
        // A number is accepted only as a valid index, so "2" needs at least three names.
        if (!v)
            if (auto n = ParseOrdinal(text); n && *n >= 0 && static_cast<std::size_t>(*n) < EnumNames.size())
                v = n;
        if (!v)
            return fail("'" + std::string(text) + "' is not a valid value for " + Name);
        SetOrd(obj, *v);
        return true;
    }
    // Example: "[A, C]" with names A, B, C gives 5. "[]" gives 0, and a trailing comma is ignored
    // because the rest trims to empty.
    case TTypeKind::tkSet: {
        std::string_view t = TrimOf(text, kControlsAndBlank);
        if (t.size() < 2 || t.front() != '[' || t.back() != ']')
            return fail("'" + std::string(text) + "' is not a set value for " + Name);
        t = t.substr(1, t.size() - 2);
        long long bits = 0;
        while (!TrimOf(t, kControlsAndBlank).empty()) {
            auto comma = t.find(',');
            std::string_view item = TrimOf(t.substr(0, comma), kControlsAndBlank);
            auto v = EnumIndex(EnumNames, item);
            // A set holds at most 64 elements; a name beyond that has no bit.
            if (!v || *v >= 64)
                return fail("'" + std::string(item) + "' is not an element of " + Name);
            bits |= 1LL << *v;
            if (comma == std::string_view::npos)
                break;
            t.remove_prefix(comma + 1);
        }
        SetOrd(obj, bits);
        return true;
    }
    case TTypeKind::tkFloat: {
        auto v = ParseDouble(text);
        if (!v)
            return fail("'" + std::string(text) + "' is not a valid floating point value for " + Name);
        SetFloat(obj, *v);
        return true;
    }
    case TTypeKind::tkString:
        SetStr(obj, std::string(text));
        return true;
    default:
        return fail("Property " + Name + " has no text value");
    }
}

// ---------------------------------------------------------------------------------------------------

std::optional<TPropRef> FindPropRef(TObject& root, std::string_view dottedName) {
    TObject* obj = &root;
    std::string_view rest = dottedName;
    for (;;) {
        auto dot = rest.find('.');
        const TPropInfo* p = obj->ClassInfo().FindProp(rest.substr(0, dot));
        if (!p)
            return std::nullopt;
        if (dot == std::string_view::npos)
            return TPropRef{obj, p};
        if (p->Kind != TTypeKind::tkClass || p->IsReference)
            return std::nullopt;
        TPersistent* sub = p->GetObject(*obj);
        if (!sub)
            return std::nullopt;
        obj = sub;
        rest.remove_prefix(dot + 1);
    }
}

std::optional<std::string> GetPropText(TObject& obj, std::string_view dottedName) {
    auto ref = FindPropRef(obj, dottedName);
    // Owned subobjects and events have no single text value, so they give nullopt just as an
    // unknown name does.
    if (!ref || (ref->prop->Kind == TTypeKind::tkClass && !ref->prop->IsReference) ||
        ref->prop->Kind == TTypeKind::tkMethod)
        return std::nullopt;
    return ref->prop->ValueText(*ref->object);
}

bool SetPropText(TObject& obj, std::string_view dottedName, std::string_view text, std::string* error) {
    auto ref = FindPropRef(obj, dottedName);
    if (!ref) {
        if (error)
            *error = "Unknown property " + std::string(dottedName) + " of " + obj.ClassName();
        return false;
    }
    return ref->prop->SetValueText(*ref->object, text, error);
}

TTypeKind GetPropKind(TObject& obj, std::string_view dottedName) {
    auto ref = FindPropRef(obj, dottedName);
    return ref ? ref->prop->Kind : TTypeKind::tkUnknown;
}

// Recurses into owned subobjects with a dotted prefix, so a nested property arrives as "Sub.Name"
// with the subobject as its object. References and events are visited only when set, whatever
// skipDefaults says. Unwritable or unstored properties are skipped.
void ForEachStoredProp(TObject& obj, std::string_view prefix, bool skipDefaults,
                       const std::function<void(const std::string&, TObject&, const TPropInfo&)>& visit) {
    for (const auto& sp : obj.ClassInfo().Props()) {
        const TPropInfo& p = *sp;
        if (!p.Writable() || !p.IsStored(obj))
            continue;
        std::string full = prefix.empty() ? p.Name : std::string(prefix) + "." + p.Name;
        if (p.Kind == TTypeKind::tkClass && p.IsReference) {
            if (p.GetObject(obj))
                visit(full, obj, p);
            continue;
        }
        if (p.Kind == TTypeKind::tkClass) {
            if (TPersistent* sub = p.GetObject(obj))
                ForEachStoredProp(*sub, full, skipDefaults, visit);
            continue;
        }
        if (p.Kind == TTypeKind::tkMethod) {
            if (p.IsBound(obj))
                visit(full, obj, p);
            continue;
        }
        if (skipDefaults && p.IsDefaultValue(obj))
            continue;
        visit(full, obj, p);
    }
}

const TCollectionAccess* CollectionOf(const TPersistent* obj) {
    return obj ? obj->ClassInfo().Collection() : nullptr;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// Keys are upper-cased so lookup ignores case. Registering a name again replaces the earlier
// entry, and since only pointers are kept, each TClassInfo must outlive its registration.
struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, const TClassInfo*> byName; // upper-case name
};
ClassRegistry& Registry() {
    static ClassRegistry r;
    return r;
}
} // namespace

void RegisterClass(const TClassInfo& info) {
    auto& r = Registry();
    std::lock_guard g(r.lock);
    r.byName[UpperCase(info.Name())] = &info;
}

const TClassInfo* FindClass(std::string_view name) {
    auto& r = Registry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(UpperCase(name));
    return it == r.byName.end() ? nullptr : it->second;
}

} // namespace kv
