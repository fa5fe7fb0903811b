#pragma once

#include <QString>

namespace lodrin {

// What a search found: a row (made current), no row, or a failure, whose
// message (in Hungarian, then the engine's) error() gives. True only when
// found; a caller tells the user of a failure and goes on.
class Located
{
public:
    enum Outcome { Found, NotFound, Failed };

    static Located found() { return Located(Found, {}); }
    static Located notFound() { return Located(NotFound, {}); }
    static Located failed(const QString &error) { return Located(Failed, error); }

    Outcome outcome() const { return m_outcome; }
    bool isFailed() const { return m_outcome == Failed; }
    QString error() const { return m_error; }
    explicit operator bool() const { return m_outcome == Found; }

private:
    Located(Outcome outcome, const QString &error) : m_outcome(outcome), m_error(error) {}

    Outcome m_outcome;
    QString m_error;
};

} // namespace lodrin
