/*
 * Checks GObjectPtr's reference handling on plain GObjects whose weak reference sets a flag at
 * finalization. adopt takes over the creator's reference, replacing or leaving scope releases it,
 * a move hands it over without releasing, and retain adds a reference that is given back when the
 * pointer ends.
 */
#include "glib/gobject_ptr.h"

#include <gtest/gtest.h>

using norvane::glib::GObjectPtr;

namespace {

void mark_finalized(gpointer flag, GObject*)
{
    *static_cast<bool*>(flag) = true;
}

GObject* watched(bool& finalized)
{
    GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_weak_ref(object, mark_finalized, &finalized);
    return object;
}

}

TEST(GObjectPtr, ReleasesOnReplaceMoveAndScopeEnd)
{
    bool first = false, second = false, third = false;
    {
        auto ptr = GObjectPtr<GObject>::adopt(watched(first));
        // Replacing the held object releases the first one at once, before the second is touched.
        ptr = GObjectPtr<GObject>::adopt(watched(second));
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        auto moved = std::move(ptr);
        EXPECT_FALSE(ptr);
        EXPECT_FALSE(second);
        GObject* borrowed = watched(third);
        {
            // retain adds its own reference, so when extra ends the object lives on until the
            // reference watched() created is dropped.
            auto extra = GObjectPtr<GObject>::retain(borrowed);
        }
        EXPECT_FALSE(third);
        g_object_unref(borrowed);
        EXPECT_TRUE(third);
    }
    EXPECT_TRUE(second);
}
