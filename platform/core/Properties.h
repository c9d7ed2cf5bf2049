#pragma once
// The property registry: each persistent class lists its published properties in declaration order,
// base class first, with kind, declared default, stored condition and the real getter and setter.
// Window layouts, property files and property editors all read and write through it.
//
// Registering a class, in its .cpp:
//     KV_REGISTER_CLASS(TLabel, TGraphicControl, b) {
//         b.Prop("Caption", &TLabel::Caption, &TLabel::SetCaption);
//         b.Prop("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
//         b.Event("OnClick", &TLabel::OnClick);
//     }

#include "platform/core/Classes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv {

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod
};

// A set of enumeration values, element n held in bit n.
template <class E> struct TSet {
    std::uint32_t bits = 0;
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            bits |= 1u << static_cast<unsigned>(e);
    }
    static constexpr TSet FromBits(std::uint32_t b) {
        TSet s;
        s.bits = b;
        return s;
    }
    constexpr bool Contains(E e) const { return (bits >> static_cast<unsigned>(e)) & 1u; }
    constexpr TSet& Include(E e) {
        bits |= 1u << static_cast<unsigned>(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        bits &= ~(1u << static_cast<unsigned>(e));
        return *this;
    }
    constexpr bool Empty() const { return bits == 0; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.bits == b.bits; }
};

// Names for integer values written as identifiers (colours "clRed", cursors "crHandPoint").
struct TIdentMap {
    std::vector<std::pair<long long, std::string>> entries;
    const std::string* ToIdent(long long value) const;
    std::optional<long long> ToInt(std::string_view ident) const; // ignoring case
};

namespace detail {
// A property accessor's function and what it captured.
struct TPropFnBox {
    void (*call)() = nullptr; // the accessor's typed call, cast
    alignas(void*) unsigned char capture[2 * sizeof(void*)] = {};
};
} // namespace detail

// An accessor of a property, called as a std::function and false when the property has none. It names
// one of the few function boxes its property holds (TPropInfo::Bind): a property has three accessors
// at most of the eleven kinds, and the registry holds well over a thousand properties.
template <class Sig> class TPropFn;
template <class R, class... A> class TPropFn<R(A...)> {
public:
    R operator()(A... args) const {
        return reinterpret_cast<Call*>(FBox->call)(FBox->capture, std::forward<A>(args)...);
    }
    explicit operator bool() const { return FBox != nullptr; }

private:
    friend class TPropInfo;
    using Call = R(const unsigned char*, A...);
    template <class F> static R CallAs(const unsigned char* capture, A... args) {
        return std::invoke(*std::launder(reinterpret_cast<const F*>(capture)), std::forward<A>(args)...);
    }
    template <class F> static void Fill(detail::TPropFnBox& box, const F& f) {
        static_assert(std::is_invocable_r_v<R, const F&, A...>, "the function does not fit the accessor");
        static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof box.capture &&
                          alignof(F) <= alignof(void*),
                      "property accessors capture a member pointer or a function, nothing larger");
        ::new (static_cast<void*>(box.capture)) F(f);
        box.call = reinterpret_cast<void (*)()>(static_cast<Call*>(&CallAs<F>));
    }
    const detail::TPropFnBox* FBox = nullptr;
};

// The identifiers of an enumeration's values, a view of one list that every property of the type shares.
class TEnumNames {
public:
    TEnumNames() = default;
    explicit TEnumNames(const std::vector<std::string>& names) : FNames(&names) {}
    std::size_t size() const { return FNames ? FNames->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t i) const { return (*FNames)[i]; }
    const std::string* begin() const { return FNames ? FNames->data() : nullptr; }
    const std::string* end() const { return FNames ? FNames->data() + FNames->size() : nullptr; }

private:
    const std::vector<std::string>* FNames = nullptr;
};

class TPropInfo {
public:
    TPropInfo() = default;
    TPropInfo(const TPropInfo&) = delete; // its accessors name its own function boxes
    TPropInfo& operator=(const TPropInfo&) = delete;

    std::string Name;
    TTypeKind Kind = TTypeKind::tkUnknown;
    // A reference to another component (written by its name), not an owned sub-object.
    bool IsReference = false;
    bool HasDefault = false;
    std::string_view TypeName;         // text that lives as long as the program
    TEnumNames EnumNames;              // enumeration and set element identifiers
    const TIdentMap* Idents = nullptr; // integer properties with named values
    long long Default = 0;             // ordinal properties only

    TPropFn<long long(const TObject&)> GetOrd;
    TPropFn<void(TObject&, long long)> SetOrd;
    TPropFn<double(const TObject&)> GetFloat;
    TPropFn<void(TObject&, double)> SetFloat;
    TPropFn<std::string(const TObject&)> GetStr;
    TPropFn<void(TObject&, const std::string&)> SetStr;
    TPropFn<TPersistent*(const TObject&)> GetObject;
    TPropFn<void(TObject&, TComponent*)> SetRef;
    TPropFn<void(TObject&, const std::any&)> SetMethod; // value is the typed std::function
    TPropFn<bool(const TObject&)> IsBound;              // an event has a handler
    TPropFn<bool(const TObject&)> StoredFn;

    // Makes `accessor` (one of the above) call `f`, a function with a small, trivially copyable capture
    // (a member pointer, a stateless lambda).
    template <class Sig, class F> void Bind(TPropFn<Sig>& accessor, const F& f) {
        if (!accessor.FBox) {
            if (FBoxesUsed == std::size(FBoxes))
                throw std::logic_error("property " + Name + " has too many accessors");
            accessor.FBox = &FBoxes[FBoxesUsed++];
        }
        TPropFn<Sig>::Fill(FBoxes[accessor.FBox - FBoxes], f);
    }

    bool Writable() const;
    bool IsStored(const TObject& obj) const { return !StoredFn || StoredFn(obj); }
    // The value equals the declared default (ordinals), is empty (strings) or 0 (floats).
    bool IsDefaultValue(const TObject& obj) const;
    // The value as layout text: decimal or identifier, "True"/"False", enumeration names, "[a, b]"
    // for sets, the shortest exact decimal for floats, the raw text for strings.
    std::string ValueText(const TObject& obj) const;
    // Sets the value from text in the forms ValueText gives (integers also accept "$hex").
    // Returns false with a message for text that does not fit the property.
    bool SetValueText(TObject& obj, std::string_view text, std::string* error = nullptr) const;

private:
    detail::TPropFnBox FBoxes[3];
    std::uint8_t FBoxesUsed = 0;
};

// How a collection class (the old framework's TCollection) reaches its items: a layout writes a
// collection property as a list of items, each with its own published properties.
struct TCollectionAccess {
    std::function<int(const TObject&)> Count;
    std::function<TPersistent*(const TObject&, int)> Item;
    std::function<TPersistent*(TObject&)> Add; // appends a new item with its defaults
    std::function<void(TObject&)> Clear;
};

// A published handler of a class (the event handlers of a form), bound by name.
struct TMethodInfo {
    std::string Name;
    std::function<std::any(TObject&)> Bind; // gives the typed std::function bound to the object
};

class TClassInfo {
public:
    TClassInfo(std::string name, const TClassInfo* parent);

    const std::string& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;
    // All published properties, base class first; a property a class declares again keeps its place.
    const std::vector<const TPropInfo*>& Props() const { return FProps; }
    const TPropInfo* FindProp(std::string_view name) const; // ignoring case
    const TMethodInfo* FindMethod(std::string_view name) const;
    const std::vector<TMethodInfo>& Methods() const { return FMethods; }
    // Creates an instance with an owner; empty for classes that are not components or are abstract.
    std::function<TComponent*(TComponent*)> Create;

    // Set for collection classes; inherited by derived classes.
    const TCollectionAccess* Collection() const { return FCollection.get(); }
    void SetCollection(TCollectionAccess access) {
        FCollection = std::make_shared<const TCollectionAccess>(std::move(access));
    }

    TPropInfo& AddProp(std::unique_ptr<TPropInfo> prop);
    void AddMethod(TMethodInfo method) { FMethods.push_back(std::move(method)); }
    // Called when the registration has added everything: gives back what the lists grew by beyond it.
    void FinishRegistration();

private:
    // The slot of FPropIndex that holds `name`, or the empty slot where it would go.
    std::size_t IndexSlot(std::string_view name, std::size_t hash) const;
    void IndexProp(std::size_t at, std::size_t hash);

    std::string FName;
    const TClassInfo* FParent;
    // The properties this class declares; the inherited ones belong to the base classes, which live as
    // long as the program.
    std::vector<std::unique_ptr<TPropInfo>> FOwnProps;
    std::vector<const TPropInfo*> FProps;
    // Open addressing over FProps, ignoring case: a slot holds 1 + the entry's place in its low half and
    // the top of the name's hash in its high half; 0 is empty. At most half the slots are used. A class
    // copies its base class's index: a lookup is one probe sequence, however deep the class.
    std::vector<std::uint32_t> FPropIndex;
    std::vector<TMethodInfo> FMethods;
    std::shared_ptr<const TCollectionAccess> FCollection;
};

namespace detail {
template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<TSet<E>> : std::true_type { using Elem = E; };
template <class T> struct IsFunction : std::false_type {};
template <class R, class... A> struct IsFunction<std::function<R(A...)>> : std::true_type {};
// One list of identifiers for each enumeration, which all its properties share.
template <class E> const std::vector<std::string>& SharedEnumIdents() {
    static const std::vector<std::string> names = EnumIdents(E{});
    return names;
}
const std::vector<std::string>& BooleanIdents();
} // namespace detail

// Enumerations used as property types provide `EnumIdents(E)` in their namespace, returning the
// identifiers of their values in order.
template <class C> class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

    template <class G, class S> TClassBuilder& Prop(std::string name, G getter, S setter) {
        using T = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
        auto p = std::make_unique<TPropInfo>();
        p->Name = std::move(name);
        constexpr bool writable = !std::is_same_v<S, std::nullptr_t>;
        if constexpr (std::is_same_v<T, bool>) {
            p->Kind = TTypeKind::tkEnumeration;
            p->TypeName = "Boolean";
            p->EnumNames = TEnumNames(detail::BooleanIdents());
            p->Bind(p->GetOrd,
                    [getter](const TObject& o) -> long long { return std::invoke(getter, Self(o)) ? 1 : 0; });
            if constexpr (writable)
                p->Bind(p->SetOrd,
                        [setter](TObject& o, long long v) { std::invoke(setter, Self(o), v != 0); });
        } else if constexpr (std::is_enum_v<T>) {
            p->Kind = TTypeKind::tkEnumeration;
            p->EnumNames = TEnumNames(detail::SharedEnumIdents<T>());
            p->Bind(p->GetOrd, [getter](const TObject& o) -> long long {
                return static_cast<long long>(std::invoke(getter, Self(o)));
            });
            if constexpr (writable)
                p->Bind(p->SetOrd, [setter](TObject& o, long long v) {
                    std::invoke(setter, Self(o), static_cast<T>(v));
                });
        } else if constexpr (detail::IsSet<T>::value) {
            p->Kind = TTypeKind::tkSet;
            p->EnumNames = TEnumNames(detail::SharedEnumIdents<typename detail::IsSet<T>::Elem>());
            p->Bind(p->GetOrd,
                    [getter](const TObject& o) -> long long { return std::invoke(getter, Self(o)).bits; });
            if constexpr (writable)
                p->Bind(p->SetOrd, [setter](TObject& o, long long v) {
                    std::invoke(setter, Self(o), T::FromBits(static_cast<std::uint32_t>(v)));
                });
        } else if constexpr (std::is_integral_v<T>) {
            p->Kind = std::is_same_v<T, char> ? TTypeKind::tkChar : TTypeKind::tkInteger;
            p->TypeName = "Integer";
            p->Bind(p->GetOrd, [getter](const TObject& o) -> long long {
                return static_cast<long long>(std::invoke(getter, Self(o)));
            });
            if constexpr (writable)
                p->Bind(p->SetOrd, [setter](TObject& o, long long v) {
                    std::invoke(setter, Self(o), static_cast<T>(v));
                });
        } else if constexpr (std::is_floating_point_v<T>) {
            p->Kind = TTypeKind::tkFloat;
            p->TypeName = "Double";
            p->Bind(p->GetFloat,
                    [getter](const TObject& o) -> double { return std::invoke(getter, Self(o)); });
            if constexpr (writable)
                p->Bind(p->SetFloat,
                        [setter](TObject& o, double v) { std::invoke(setter, Self(o), static_cast<T>(v)); });
        } else if constexpr (std::is_same_v<T, std::string>) {
            p->Kind = TTypeKind::tkString;
            p->TypeName = "string";
            p->Bind(p->GetStr,
                    [getter](const TObject& o) -> std::string { return std::invoke(getter, Self(o)); });
            if constexpr (writable)
                p->Bind(p->SetStr,
                        [setter](TObject& o, const std::string& v) { std::invoke(setter, Self(o), v); });
        } else if constexpr (std::is_pointer_v<T>) {
            using Obj = std::remove_cv_t<std::remove_pointer_t<T>>;
            static_assert(std::is_base_of_v<TPersistent, Obj>, "object properties hold persistent objects");
            p->Kind = TTypeKind::tkClass;
            p->TypeName = Obj::StaticClassInfo().Name();
            p->Bind(p->GetObject, [getter](const TObject& o) -> TPersistent* {
                return const_cast<Obj*>(std::invoke(getter, Self(o)));
            });
            if constexpr (writable)
                // Object properties are assigned through their getter.
                p->Bind(p->SetOrd, [](TObject&, long long) {});
        } else {
            static_assert(sizeof(T) == 0, "unsupported property type");
        }
        FLast = &FInfo.AddProp(std::move(p));
        return *this;
    }

    // A reference to another component, stored by the component's name.
    template <class G, class S> TClassBuilder& Ref(std::string name, G getter, S setter) {
        using T = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
        using Obj = std::remove_cv_t<std::remove_pointer_t<T>>;
        static_assert(std::is_base_of_v<TComponent, Obj>, "references name components");
        auto p = std::make_unique<TPropInfo>();
        p->Name = std::move(name);
        p->Kind = TTypeKind::tkClass;
        p->IsReference = true;
        p->TypeName = Obj::StaticClassInfo().Name();
        p->Bind(p->GetObject, [getter](const TObject& o) -> TPersistent* {
            return const_cast<Obj*>(std::invoke(getter, Self(o)));
        });
        p->Bind(p->SetRef, [setter](TObject& o, TComponent* c) {
            auto* typed = dynamic_cast<Obj*>(c);
            if (c && !typed)
                throw EConvertError("Invalid property value");
            std::invoke(setter, Self(o), typed);
        });
        FLast = &FInfo.AddProp(std::move(p));
        return *this;
    }

    // An event property: a std::function member, bound by handler name.
    template <class F, class B> TClassBuilder& Event(std::string name, F B::*field) {
        static_assert(detail::IsFunction<F>::value, "events are std::function members");
        static_assert(std::is_base_of_v<B, C>, "the event belongs to this class or a base");
        auto p = std::make_unique<TPropInfo>();
        p->Name = std::move(name);
        p->Kind = TTypeKind::tkMethod;
        p->Bind(p->SetMethod, [field](TObject& o, const std::any& v) {
            if (!v.has_value())
                Self(o).*field = nullptr;
            else
                Self(o).*field = std::any_cast<F>(v);
        });
        p->Bind(p->IsBound, [field](const TObject& o) { return static_cast<bool>(Self(o).*field); });
        FLast = &FInfo.AddProp(std::move(p));
        return *this;
    }

    // A published handler: a member function with an event's signature.
    template <class F, class M> TClassBuilder& Method(std::string name, M method) {
        FInfo.AddMethod({std::move(name), [method](TObject& o) -> std::any {
                             C* self = &Self(o);
                             return F([self, method](auto&&... args) {
                                 return std::invoke(method, self, std::forward<decltype(args)>(args)...);
                             });
                         }});
        return *this;
    }

    // A published handler that a part of the object carries out: `part` reaches the part from the object
    // (a member pointer to a pointer, or a function), `method` is the part's member. The part is looked up
    // on every call, so it may be created after the handler was bound.
    template <class F, class P, class M> TClassBuilder& Forward(std::string name, P part, M method) {
        FInfo.AddMethod({std::move(name), [part, method](TObject& o) -> std::any {
                             C* self = &Self(o);
                             return F([self, part, method](auto&&... args) {
                                 auto& target = *std::invoke(part, *self);
                                 return std::invoke(method, target, std::forward<decltype(args)>(args)...);
                             });
                         }});
        return *this;
    }

    // Declares the class a collection: its item count, item by index, append and clear.
    template <class N, class I, class A, class X> TClassBuilder& Collection(N count, I item, A add, X clear) {
        FInfo.SetCollection({
            [count](const TObject& o) { return static_cast<int>(std::invoke(count, Self(o))); },
            [item](const TObject& o, int i) -> TPersistent* { return std::invoke(item, Self(o), i); },
            [add](TObject& o) -> TPersistent* { return std::invoke(add, Self(o)); },
            [clear](TObject& o) { std::invoke(clear, Self(o)); },
        });
        return *this;
    }

    // Modifiers of the property added last.
    TClassBuilder& Default(long long value) {
        FLast->HasDefault = true;
        FLast->Default = value;
        return *this;
    }
    template <class E>
    requires std::is_enum_v<E> TClassBuilder& Default(E value) {
        return Default(static_cast<long long>(value));
    }
    TClassBuilder& Default(bool value) { return Default(value ? 1LL : 0LL); }
    template <class E> TClassBuilder& Default(TSet<E> value) {
        return Default(static_cast<long long>(value.bits));
    }
    TClassBuilder& Default(int value) { return Default(static_cast<long long>(value)); }
    template <class P> TClassBuilder& Stored(P pred) {
        FLast->Bind(FLast->StoredFn, [pred](const TObject& o) { return std::invoke(pred, Self(o)); });
        return *this;
    }
    // `typeName` is a literal: the registry keeps it.
    TClassBuilder& Idents(const TIdentMap& map, const char* typeName) {
        FLast->Idents = &map;
        FLast->TypeName = typeName;
        return *this;
    }

private:
    static const C& Self(const TObject& o) { return static_cast<const C&>(o); }
    static C& Self(TObject& o) { return static_cast<C&>(o); }

    TClassInfo& FInfo;
    TPropInfo* FLast = nullptr;
};

template <class C> std::function<TComponent*(TComponent*)> ComponentCreator() {
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>)
        return [](TComponent* owner) -> TComponent* { return new C(owner); };
    else
        return nullptr;
}

// Registers a class: Cls::StaticClassInfo() builds its information once, on Base's, and the body that
// follows the macro publishes the class's properties and handlers through the builder `b`.
#define KV_REGISTER_CLASS(Cls, Base, b) KV_REGISTER_CLASS_INFO(Cls, Base, kvClassInfo, b)

// KV_REGISTER_CLASS whose body also gets the class information being built, as `info`: for publishers
// that put handlers on the class without seeing its header, and so without a builder of the class.
#define KV_REGISTER_CLASS_INFO(Cls, Base, info, b)                                                           \
    static void KvRegister_##Cls(::kv::TClassInfo& info, ::kv::TClassBuilder<Cls>& b);                       \
    const ::kv::TClassInfo& Cls::StaticClassInfo() {                                                         \
        static const ::kv::TClassInfo kvInfo = [] {                                                          \
            ::kv::TClassInfo kvBuilt(#Cls, &Base::StaticClassInfo());                                        \
            kvBuilt.Create = ::kv::ComponentCreator<Cls>();                                                  \
            ::kv::TClassBuilder<Cls> kvBuilder(kvBuilt);                                                     \
            KvRegister_##Cls(kvBuilt, kvBuilder);                                                            \
            kvBuilt.FinishRegistration();                                                                    \
            return kvBuilt;                                                                                  \
        }();                                                                                                 \
        return kvInfo;                                                                                       \
    }                                                                                                        \
    static void KvRegister_##Cls([[maybe_unused]] ::kv::TClassInfo& info,                                    \
                                 [[maybe_unused]] ::kv::TClassBuilder<Cls>& b)

// A property reached by a dotted name ("Font.Name"): the object that holds it and its entry.
struct TPropRef {
    TObject* object = nullptr;
    const TPropInfo* prop = nullptr;
};
// Resolves a dotted name, ignoring case; nullopt when a part names no property or an object part
// holds no object.
std::optional<TPropRef> FindPropRef(TObject& root, std::string_view dottedName);

// Text values by dotted name. Unknown names and unfit values give nullopt / false with a message.
std::optional<std::string> GetPropText(TObject& obj, std::string_view dottedName);
bool SetPropText(TObject& obj, std::string_view dottedName, std::string_view text,
                 std::string* error = nullptr);
// The type kind of a property by dotted name; tkUnknown when there is none.
TTypeKind GetPropKind(TObject& obj, std::string_view dottedName);

// Calls `visit` for every stored, writable, non-object property in declaration order with its full
// dotted name, descending into object properties; with `skipDefaults` a value equal to its declared
// default is left out. Events are visited too when bound.
void ForEachStoredProp(
    TObject& obj, std::string_view prefix, bool skipDefaults,
    const std::function<void(const std::string& fullName, TObject& holder, const TPropInfo& prop)>& visit);

// The collection access of an owned object property's current value, or null when it holds none.
const TCollectionAccess* CollectionOf(const TPersistent* obj);

// The registry of classes by name, for loaders that create objects from class names.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name); // ignoring case

} // namespace kv
