#include "datastore/StoreEngine.h"

namespace lodrin {

bool Statement::prepare(StoreEngine *engine, const QString &sql, Reuse reuse)
{
    m_prepared.reset();
    m_error.clear();
    if (!engine) {
        m_error = QStringLiteral("Az adatbázis kapcsolat nem érhető el.");
        return false;
    }
    m_prepared = engine->prepare(sql, reuse, &m_error);
    if (!m_prepared && m_error.isEmpty())
        m_error = QStringLiteral("Az utasítás nem készíthető elő.");
    return m_prepared != nullptr;
}

} // namespace lodrin
