#pragma once

#include <atomic>
#include <thread>

namespace lodrin {

class StoreEngine;

// Reads the first rows of the places table in each of its orders once, on a
// thread and a reader connection of its own (StoreEngine::openReader()),
// right after the store is opened: while the user logs in, the pages of the
// register's first screen come into the system's cache, so it is read from
// memory in any order. Stopping (the destructor) ends the reading and waits
// for the thread.
class IndexWarmer
{
public:
    // `engine` (the store's) outlives the warmer.
    explicit IndexWarmer(const StoreEngine &engine);
    ~IndexWarmer();
    IndexWarmer(const IndexWarmer &) = delete;
    IndexWarmer &operator=(const IndexWarmer &) = delete;

    // Waits until the reading is done (for tests and the benchmark).
    void wait();

private:
    void run(const StoreEngine &engine);

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace lodrin
