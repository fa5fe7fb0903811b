#pragma once

#include <QString>

#include <mutex>
#include <thread>

struct sqlite3;

namespace lodrin {

// Reads the first rows of the places table in each of its orders once, on a
// thread and a read-only connection of its own, right after the store is
// opened: while the user logs in, the pages of the register's first screen
// come into the system's cache, so it is read from memory in any order. Stopping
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
