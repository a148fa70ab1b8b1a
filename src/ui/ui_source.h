#pragma once
// The code side of a page as layout files see it: sources registered by name,
// each of one kind, and handlers (kind 0) that widgets and page events call.

#include <cstdint>

#include "ui/ui_name_table.h"

enum eUiSourceKind : std::int32_t {
    kUiSourceHandler = 0,
    kUiSourceOption = 1,
    kUiSourceList = 2,
    kUiSourceText = 3,
    kUiSourcePosition = 4,
    kUiSourceComponent = 5,
};

class cUiSource {
public:
    virtual std::int32_t kind() const = 0;
    virtual ~cUiSource() = default;
};

using cUiSourceRegistry = cUiNameTable<cUiSource>;

class cUiHandler : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceHandler; }
    virtual int invoke() = 0;
    virtual int isEnabled() { return 1; }
};

// The named source when it is of that kind; null otherwise.
cUiSource* findSource(const cUiSourceRegistry& registry, const char* name, std::int32_t kind);

// Reading a handler key: 0 absent, 1 found, 2 named but not a handler.
int ReadHandler(const cUiSourceRegistry& registry, const char* name, cUiHandler** out);

// A member function of the bound object, with an enabled check.
template <typename T>
class cUiCallback : public cUiHandler {
public:
    using Member = int (T::*)();
    cUiCallback(T* object, Member onInvoke, Member onEnabled)
        : m_object(object), m_invoke(onInvoke), m_enabled(onEnabled) {}
    int invoke() override { return (m_object->*m_invoke)(); }
    int isEnabled() override { return m_enabled ? (m_object->*m_enabled)() : 1; }

private:
    T* m_object;
    Member m_invoke;
    Member m_enabled;
};

// A member function of the bound object, always enabled.
template <typename T>
class cUiCallback1 : public cUiHandler {
public:
    using Member = int (T::*)();
    cUiCallback1(T* object, Member onInvoke) : m_object(object), m_invoke(onInvoke) {}
    int invoke() override { return (m_object->*m_invoke)(); }

private:
    T* m_object;
    Member m_invoke;
};
