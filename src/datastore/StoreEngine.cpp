/*
 * Puts values in the order the engines sort them, so that code outside SQL can agree with an ORDER
 * BY, and prepares statements so that a failure leaves a message behind.
 */
#include "datastore/StoreEngine.h"

#include <algorithm>
#include <cstring>

namespace lodrin {
namespace {

// Integers and reals share a rank, so 4 and 4.5 are compared by value, not by kind.
int rank(SortValue::Kind kind)
{
    switch (kind) {
    case SortValue::Kind::Null: return 0;
    case SortValue::Kind::Integer:
    case SortValue::Kind::Real: return 1;
    case SortValue::Kind::Text: return 2;
    case SortValue::Kind::Blob: return 3;
    }
    return 0;
}

template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int StoreEngine::compare(const SortValue &a, const SortValue &b) const
{
    if (const int r = threeWay(rank(a.kind), rank(b.kind)))
        return r;
    switch (a.kind) {
    case SortValue::Kind::Null:
        return 0;
    case SortValue::Kind::Integer:
    case SortValue::Kind::Real:
        // Two integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740993 would otherwise equal 9007199254740992.
        if (a.kind == SortValue::Kind::Integer && b.kind == SortValue::Kind::Integer)
            return threeWay(a.integer, b.integer);
        return threeWay(a.kind == SortValue::Kind::Integer ? double(a.integer) : a.real,
                        b.kind == SortValue::Kind::Integer ? double(b.integer) : b.real);
    case SortValue::Kind::Text:
    case SortValue::Kind::Blob: {
        const qsizetype common = std::min(a.bytes.size(), b.bytes.size());
        // Bytes compare as unsigned, and a tie goes to the length: "ab" comes before "abc".
        if (const int c = common ? std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(common)) : 0)
            return c < 0 ? -1 : 1;
        return threeWay(a.bytes.size(), b.bytes.size());
    }
    }
    return 0;
}


bool Statement::prepare(StoreEngine *engine, const QString &sql, Reuse reuse)
{
    m_prepared.reset();
    m_error.clear();
    if (!engine) {
        m_error = QStringLiteral("Az adatbázis kapcsolat nem érhető el.");
        return false;
    }
    m_prepared = engine->prepare(sql, reuse, &m_error);
    // Without a message, failed() would report false for a statement that never prepared.
    if (!m_prepared && m_error.isEmpty())
        m_error = QStringLiteral("Az utasítás nem készíthető elő.");
    return m_prepared != nullptr;
}

} // namespace lodrin
