#pragma once
// The keyed option list behind every multiple-choice box: keys in ascending
// order with their labels, one current entry, stepping forward and back
// (wrapping, or stopping at the ends), and a listener told of each step and
// asked whether the choice may change now.

#include <iterator>
#include <map>
#include <string>

#include "ui/ui_option_source.h"

template <typename Key, typename Less = std::less<Key>>
class cUiOptionList : public cUiOptionSource {
public:
    using Map = std::map<Key, std::string, Less>;

    cUiOptionList(int stop, cUiHandler* listener) : m_current(m_entries.end()), m_stop(stop), m_listener(listener) {}
    cUiOptionList(const cUiOptionList&) = delete;
    cUiOptionList& operator=(const cUiOptionList&) = delete;

    void next(int) override {
        if (m_current != m_entries.end()) {
            if (++m_current == m_entries.end())
                m_current = m_stop ? std::prev(m_entries.end()) : m_entries.begin();
        }
        changed();
    }
    void previous(int) override {
        if (m_current != m_entries.end()) {
            if (m_current != m_entries.begin())
                --m_current;
            else if (!m_stop)
                m_current = std::prev(m_entries.end());
        }
        changed();
    }
    int canChange() override {
        if (!getComboBox() || m_entries.empty()) return 0;
        return m_listener ? (m_listener->isEnabled() ? 1 : 0) : 1;
    }
    void refresh() override {
        if (m_current != m_entries.end() && getComboBox()) getComboBox()->setText(m_current->second);
    }

    // A present key changes nothing; the first entry added becomes current.
    void add(const Key& key, const std::string& label) {
        const auto [at, added] = m_entries.emplace(key, label);
        if (added && m_current == m_entries.end()) {
            m_current = at;
            refresh();
        }
    }
    int select(const Key& key) {
        const auto at = m_entries.find(key);
        if (at == m_entries.end()) return 0;
        m_current = at;
        refresh();
        return 1;
    }
    bool contains(const Key& key) const { return m_entries.count(key) != 0; }
    // Erasing the current entry moves it to the next, else the previous, else none.
    void erase(const Key& key) {
        const auto at = m_entries.find(key);
        if (at == m_entries.end()) return;
        if (at == m_current) {
            auto after = std::next(at);
            if (after != m_entries.end())
                m_current = after;
            else if (at != m_entries.begin())
                m_current = std::prev(at);
            else
                m_current = m_entries.end();
        }
        m_entries.erase(at);
        refresh();
    }
    bool hasCurrent() const { return m_current != m_entries.end(); }
    const Key& currentKey() const { return m_current->first; }
    const std::string& currentLabel() const { return m_current->second; }
    const Map& entries() const { return m_entries; }

private:
    void changed() {
        if (m_listener) m_listener->invoke();
        refresh();
    }

    Map m_entries;
    typename Map::iterator m_current;
    int m_stop;
    cUiHandler* m_listener;
};
