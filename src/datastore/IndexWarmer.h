#pragma once

#include <QString>

#include <mutex>
#include <thread>

struct sqlite3;

namespace lodrin {

// Reads the places table and its order indexes once, on a thread and a
// read-only connection of its own, right after the store is opened: while
// the user logs in, the pages the register needs come into the system's
// cache, so its first screen in any order is read from memory. Stopping
// (the destructor) interrupts the reading and waits for the thread.
class IndexWarmer
{
public:
    explicit IndexWarmer(const QString &storePath);
    ~IndexWarmer();
    IndexWarmer(const IndexWarmer &) = delete;
    IndexWarmer &operator=(const IndexWarmer &) = delete;

    // Waits until the reading is done (for tests and the benchmark).
    void wait();

private:
    void run(const QByteArray &path);

    std::mutex m_lock;
    sqlite3 *m_connection = nullptr;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace lodrin
