// The registry template behind the tool, brush and image-writer registries: one lazily made
// instance per instantiation holding an ordered map from a key to an owned object.
#pragma once

#include <map>

#include "engine/core/memory.h"

template <class Key, class T> class TypeManager : public THeapObject {
public:
    using Map = std::map<Key, T*>;

    // The instance, made empty on first use; null only when the heap refuses it.
    static TypeManager* Instance() {
        if (!sInstance)
            sInstance = new TypeManager;
        return sInstance;
    }
    static TypeManager* Existing() { return sInstance; }
    // Deletes the instance and every registered object; the next Instance() makes a new one.
    static void DeleteInstance() {
        delete sInstance;
        sInstance = nullptr;
    }

    virtual ~TypeManager() {
        for (auto& entry : fMap)
            delete entry.second;
        fMap.clear();
        if (sInstance == this)
            sInstance = nullptr;
    }

    // A second registration under the same key deletes the object it replaces, so the registry
    // never loses track of what it owns.
    void Register(const Key& key, T* object) {
        auto it = fMap.find(key);
        if (it == fMap.end()) {
            fMap.emplace(key, object);
            return;
        }
        if (it->second != object) {
            delete it->second;
            it->second = object;
        }
    }
    // The object under key, or null; a look-up adds nothing.
    T* Lookup(const Key& key) const {
        auto it = fMap.find(key);
        return it == fMap.end() ? nullptr : it->second;
    }
    const Map& GetMap() const { return fMap; }

protected:
    TypeManager() = default;

private:
    Map fMap;
    static inline TypeManager* sInstance = nullptr;
};
