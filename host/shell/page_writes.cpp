/*
 * Combines three root flags, all watching the "data-write-in-flight" attribute in one shared
 * world, into one PageWrite state. Each flag's report goes through follow, which stores that fact
 * and calls the listener with the recomputed state only when the fact changed. state() ranks the
 * facts: no attribute means None, "recording" comes before everything else, then "saving", and
 * otherwise Sending. hold_new_writes runs its script in the same world the flags use.
 */
#include "page_writes.h"

#include <webkit2/webkit2.h>

namespace norvane::shell {

namespace {

// Both watches share one world; each fact has its own handler, since a root flag carries a yes or a no.
constexpr char const WRITES_WORLD[] = "norvane-writes";
constexpr char const WRITES_HANDLER[] = "norvaneWrites";
constexpr char const RECORDING_HANDLER[] = "norvaneWritesRecording";
constexpr char const SAVING_HANDLER[] = "norvaneWritesSaving";
constexpr char const WRITES_ATTRIBUTE[] = "data-write-in-flight";
constexpr char const WRITES_TEST[] = "root.hasAttribute('data-write-in-flight')";
constexpr char const RECORDING_TEST[] = "root.getAttribute('data-write-in-flight') === 'recording'";
constexpr char const SAVING_TEST[] = "root.getAttribute('data-write-in-flight') === 'saving'";

constexpr char const HOLD_SCRIPT[] = "document.documentElement.setAttribute('data-window-closing', '');";

}

PageWrites::PageWrites(WebKitUserContentManager* content, Listener on_change)
    : m_in_flight(content, WRITES_WORLD, WRITES_HANDLER, WRITES_TEST, WRITES_ATTRIBUTE,
          [this](bool value) { follow(m_is_in_flight, value); })
    , m_recording(content, WRITES_WORLD, RECORDING_HANDLER, RECORDING_TEST, WRITES_ATTRIBUTE,
          [this](bool value) { follow(m_is_recording, value); })
    , m_saving(content, WRITES_WORLD, SAVING_HANDLER, SAVING_TEST, WRITES_ATTRIBUTE,
          [this](bool value) { follow(m_is_saving, value); })
    , m_on_change(std::move(on_change))
{
}

// The three flags report separately, so a brief mix, such as recording already true while
// in-flight is not yet, still reads as None. Example: an attribute with the value "saving" gives
// in-flight true, recording false and saving true, so the answer is Saving. An attribute with any
// other value gives Sending.
PageWrite PageWrites::state() const
{
    if (!m_is_in_flight)
        return PageWrite::None;
    if (m_is_recording)
        return PageWrite::Recording;
    return m_is_saving ? PageWrite::Saving : PageWrite::Sending;
}

void PageWrites::hold_new_writes(WebKitWebView* view) const
{
    // A length of -1 has WebKit read the script up to its NUL. Passing the flags' world makes the
    // attribute write in the same isolated world as the watchers. No callback is given, so the
    // result and any error are dropped.
    webkit_web_view_evaluate_javascript(view, HOLD_SCRIPT, -1, m_in_flight.world(), nullptr, nullptr, nullptr, nullptr);
}

void PageWrites::follow(bool& fact, bool value)
{
    // A repeated report of the same value is ignored, so the listener sees only real changes, and
    // it always receives the combined state rather than the single fact.
    if (fact == value)
        return;
    fact = value;
    if (m_on_change)
        m_on_change(state());
}

}
