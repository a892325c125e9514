/*
 * RAII owners for GLib handles, each non-copyable so a handle has one owner. GObjectPtr holds one
 * GObject reference and drops it with g_object_unref on reset, on move-assignment or when
 * destroyed. ErrorPtr frees a GError that a GLib call filled through out(). CharPtr frees a
 * g_malloc'ed string with g_free.
 */
#pragma once

#include <glib-object.h>

#include <string>
#include <utility>

namespace norvane::glib {

// Owns one reference to a GObject; move-only. adopt() takes over a new reference (a constructor's
// result), retain() adds one to a borrowed object.
template<typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // adopt adds no reference, so it suits a *_new result the caller already owns; a borrowed
    // object needs retain.
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    static GObjectPtr retain(T* object)
    {
        if (object)
            g_object_ref(object);
        return GObjectPtr(object);
    }

    GObjectPtr(GObjectPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    GObjectPtr& operator=(GObjectPtr&& other) noexcept
    {
        // A self-move is skipped; otherwise the held object is unreffed, the other's pointer is
        // taken over and other is left empty.
        if (this != &other)
            reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    GObjectPtr(GObjectPtr const&) = delete;
    GObjectPtr& operator=(GObjectPtr const&) = delete;
    ~GObjectPtr() { reset(); }

    void reset(T* object = nullptr)
    {
        // The new pointer is stored before the old one is unreffed, so the member never holds a
        // released object.
        T* old = std::exchange(m_object, object);
        if (old)
            g_object_unref(old);
    }

    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    explicit GObjectPtr(T* object)
        : m_object(object)
    {
    }
    T* m_object = nullptr;
};

// Owns a GError filled through out().
class ErrorPtr {
public:
    ErrorPtr() = default;
    ErrorPtr(ErrorPtr const&) = delete;
    ErrorPtr& operator=(ErrorPtr const&) = delete;
    ~ErrorPtr()
    {
        if (m_error)
            g_error_free(m_error);
    }

    // For a GLib call's GError** parameter; the error must still be null when the call is made.
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    // Gives "unknown error" when the call failed without setting an error.
    std::string message() const { return m_error ? m_error->message : "unknown error"; }

private:
    GError* m_error = nullptr;
};

// Owns a g_malloc'ed string.
class CharPtr {
public:
    explicit CharPtr(char* text)
        : m_text(text)
    {
    }
    CharPtr(CharPtr const&) = delete;
    CharPtr& operator=(CharPtr const&) = delete;
    ~CharPtr() { g_free(m_text); }

    char const* get() const { return m_text; }
    // A null string comes back as "", so a failed g_* call can still be read as text.
    std::string str() const { return m_text ? m_text : ""; }

private:
    char* m_text;
};

}
