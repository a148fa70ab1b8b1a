#pragma once
// Names from layout files to the objects they mean, ordered byte-wise. A
// name inserted twice keeps its first object; the objects are not owned.

#include <map>
#include <string>

template <typename T>
class cUiNameTable {
public:
    T* find(const char* name) const {
        if (!name) return nullptr;
        const auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : it->second;
    }
    // 1 when inserted, 0 when the name was there (nothing changes).
    int insert(const char* name, T* object) {
        if (!name) return 0;
        return m_entries.emplace(name, object).second ? 1 : 0;
    }
    void clear() { m_entries.clear(); }
    int size() const { return static_cast<int>(m_entries.size()); }

    template <typename F>
    void forEach(F&& f) const {
        for (const auto& [name, object] : m_entries) f(name.c_str(), object);
    }

private:
    std::map<std::string, T*> m_entries;
};
