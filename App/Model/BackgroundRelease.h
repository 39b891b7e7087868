// Frees what takes long to free, such as a whole library snapshot, on a thread of its own:
// the thread that lets go of the last reference is often the main thread, in the frame that
// shows what replaces it.
#pragma once

#include <memory>

namespace quorv {

// Destroys `value` on the release thread, after every value posted before it; once none is
// left, returns the freed memory to the system.
void releaseInBackground(std::shared_ptr<const void> value);

// A deleter for a std::shared_ptr whose object is freed on the release thread.
struct BackgroundDelete {
    template <class T>
    void operator()(const T* object) const
    {
        releaseInBackground(std::shared_ptr<const void>(object, [](const void* raw) { delete static_cast<const T*>(raw); }));
    }
};

} // namespace quorv
