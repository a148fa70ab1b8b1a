#pragma once
// Counted references to shared toolkit objects (fonts, image files). The
// count lives in a base with a virtual destructor, so the last holder
// deletes the object whatever its class.

#include <cstdint>

class cUiRefCounted {
public:
    cUiRefCounted() = default;
    cUiRefCounted(const cUiRefCounted&) = delete;
    cUiRefCounted& operator=(const cUiRefCounted&) = delete;
    virtual ~cUiRefCounted() = default;

    std::int32_t references() const { return m_references; }
    void addRef() { ++m_references; }
    // Deletes the object when the last reference went.
    void releaseRef() {
        if (--m_references == 0) delete this;
    }

private:
    std::int32_t m_references = 0;
};

template <typename T>
class cRefPtr {
public:
    cRefPtr() = default;
    explicit cRefPtr(T* object) : m_object(object) {
        if (m_object) m_object->addRef();
    }
    cRefPtr(const cRefPtr& other) : cRefPtr(other.m_object) {}
    cRefPtr(cRefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    // The old object goes first; the same object twice changes nothing.
    cRefPtr& operator=(const cRefPtr& other) {
        if (other.m_object == m_object) return *this;
        release();
        m_object = other.m_object;
        if (m_object) m_object->addRef();
        return *this;
    }
    cRefPtr& operator=(cRefPtr&& other) noexcept {
        if (this != &other) {
            release();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    ~cRefPtr() { release(); }

    bool isNull() const { return m_object == nullptr; }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    void release() {
        T* object = m_object;
        m_object = nullptr;
        if (object) object->releaseRef();
    }

private:
    T* m_object = nullptr;
};
