#pragma once

// What the notes and documents window tests share: a small store of two
// places, one with notes, and the register's cursor over the places as the
// main window opens it.

#include "common/GuiTest.h"
#include "platform/Launcher.h"
#include "common/SeamGuard.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <memory>

namespace lodrin::test {

class NotesFixture : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

protected:
    // Place 1 with two notes (the newer first in the journal), place 2 with
    // none of its own.
    inline static const QStringList kRows{
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (1, 'Napfény Panzió', 1)"),
        QStringLiteral("INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam) VALUES (2, 'Tóparti Ház', 2)"),
        QStringLiteral("INSERT INTO ugyf_megj (ugyf_megj, ugyfel, datum, rovid, megjegyzes) "
                       "VALUES (1, 1, '2024-12-24', 'karácsonyi', 'Zárva 24-26.')"),
        QStringLiteral("INSERT INTO ugyf_megj (ugyf_megj, ugyfel, datum, rovid, megjegyzes) "
                       "VALUES (2, 1, '2025-03-01', 'márciusi', 'Új tulajdonos.\nTelefon: 30/123-4567')"),
    };

    bool setUp()
    {
        DialogSeam::activate();
        DialogSeam::takeShown();
        m_store = std::make_unique<TestStore>();
        if (!m_store->isValid() || !m_store->exec(kRows))
            return false;
        m_places = std::make_unique<Table>(m_store->db, QStringLiteral("ugyfel"));
        m_places->setOrderFields({QStringLiteral("sorszam")});
        return m_places->open();
    }

    void tearDown()
    {
        m_places.reset();
        m_store.reset();
        switchSeamsOff();
    }

    bool standOn(int place) { return bool(m_places->locate(QStringLiteral("ugyfel"), place)); }

    QStringList rows(const QString &sql) { return m_store->rows(sql); }

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Table> m_places;
};

// The message boxes shown since the last call, as shownBoxes() gives them;
// the file dialogs among them left out.
inline QStringList messagesShown()
{
    QStringList out;
    for (const DialogSeam::Shown &s : DialogSeam::takeShown()) {
        const char *kind = s.kind == DialogSeam::Kind::Error      ? "Error"
                           : s.kind == DialogSeam::Kind::Info     ? "Info"
                           : s.kind == DialogSeam::Kind::Question ? "Question"
                           : s.kind == DialogSeam::Kind::Input    ? "Input"
                                                                  : nullptr;
        if (kind)
            out.append(QStringLiteral("%1|%2|%3").arg(QLatin1String(kind), s.caption, s.text));
    }
    return out;
}

inline QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

} // namespace lodrin::test
