#pragma once
// Ref<T>: a handle to a scene object or a component that reads empty once its target has been
// destroyed. `if (ref)` is the "still exists" test; nothing can dangle.
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "platform/scene/handle_table.hpp"

namespace gb {

// Prototype references. A Ref inside a level-data prototype (the object tree of a template, or of
// the scene's own level data, as loaded and before it is built) cannot name a live target yet, so
// the loader packs "which prototype object, and which of its components" into the two words
// instead, under a generation that no live slot ever has (at or above
// HandleTable::kFirstReservedGeneration):
//
//   generation  proto_ref::kLocal   an object of the same tree as the field
//               proto_ref::kScene   an object of the scene's level data, named from a template
//   index       bits 0..19          the prototype object's index (proto_ref::ObjectOf)
//               bits 20..31         0 for the object itself, else the component's ordinal on it
//                                   plus one (proto_ref::ComponentOf)
//
// Such a Ref only ever lives in prototypes: Get() on one finds no slot of that generation and
// reads empty, so a prototype is never mistaken for a live target. Instantiating the prototype
// runs each field's Remap (FieldCodec<Ref<T>>::Remap, RemapContext), which turns every packed
// Ref into a handle to the matching new object or component; a Ref of any live generation is left
// as it is. The packing is written and read only in platform/scene/load_context.hpp (proto_ref)
// and through RawIndex/RawGeneration/FromRaw by the level-data codecs; game code never sees one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T& target) : m_index(target.HandleIndex()), m_generation(target.HandleGeneration()) {}  // NOLINT
    Ref(T* target) {  // NOLINT: a null pointer makes an empty reference
        if (target) *this = Ref(*target);
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : m_index(other.RawIndex()), m_generation(other.RawGeneration()) {}  // NOLINT

    T* Get() const {
        static_assert(std::is_base_of_v<HandleOwner, T>, "Ref<T> needs a scene object or a component");
        return static_cast<T*>(HandleTable::Resolve(m_index, m_generation));
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // The same target, seen as a subclass; empty when it is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() { m_index = 0, m_generation = 0; }
    // Identity of the handle (a destroyed target's handles stay equal to each other).
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.m_index == b.m_index && a.m_generation == b.m_generation;
    }

    // Raw parts, for the level-data layer that encodes prototype references in them.
    uint32_t RawIndex() const { return m_index; }
    uint32_t RawGeneration() const { return m_generation; }
    static Ref FromRaw(uint32_t index, uint32_t generation) {
        Ref r;
        r.m_index = index;
        r.m_generation = generation;
        return r;
    }

private:
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

}  // namespace gb
