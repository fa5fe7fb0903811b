// The newsletter list: our table and the sender's Paradox file emil.DB.

#include "Newsletter.h"
#include "TestStore.h"

#include <QDir>
#include <QStringDecoder>
#include <QtTest>

extern "C" {
#include <paradox.h>
}

using namespace lodrin;

namespace {

// The sender's view of emil.DB: "emil|nev|kuldve|csoport|vnev|knev|honap|nap"
// per record, "<null>" for a blank field.
QStringList readParadox(const QString &path)
{
    pxdoc_t *doc = PX_new();
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        return {QStringLiteral("!open")};
    }
    QStringList out;
    QStringList header;
    pxfield_t *fields = PX_get_fields(doc);
    const int n = PX_get_num_fields(doc);
    int size = 0;
    for (int i = 0; i < n; ++i) {
        header.append(QStringLiteral("%1:%2%3").arg(QString::fromLatin1(fields[i].px_fname)).arg(int(fields[i].px_ftype)).arg(fields[i].px_flen));
        size += fields[i].px_flen;
    }
    out.append(header.join(QLatin1Char(' ')));
    QStringDecoder cp1250("windows-1250");
    QByteArray record(size, '\0');
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        PX_get_record(doc, r, record.data());
        QStringList values;
        char *at = record.data();
        for (int i = 0; i < n; ++i) {
            if (fields[i].px_ftype == pxfAlpha) {
                char *value = nullptr;
                values.append(PX_get_data_alpha(doc, at, fields[i].px_flen, &value) > 0 ? cp1250.decode(QByteArray(value)) : QStringLiteral("<null>"));
                if (value)
                    doc->free(doc, value);
            } else if (fields[i].px_ftype == pxfShort) {
                short v = 0;
                values.append(PX_get_data_short(doc, at, 2, &v) > 0 ? QString::number(v) : QStringLiteral("<null>"));
            } else {
                char v = 0;
                values.append(PX_get_data_byte(doc, at, 1, &v) > 0 ? QString::number(int(v)) : QStringLiteral("<null>"));
            }
            at += fields[i].px_flen;
        }
        out.append(values.join(QLatin1Char('|')));
    }
    PX_close(doc);
    PX_delete(doc);
    return out;
}

const QString kParadoxHeader = QStringLiteral("emil:1100 nev:1100 kuldve:91 csoport:32 vnev:150 knev:150 honap:32 nap:32");

} // namespace

class TestNewsletter : public QObject
{
    Q_OBJECT

    QVariantMap place(int number, const QString &name, const QVariant &contact, const QVariant &owner)
    {
        return {{QStringLiteral("sorszam"), number}, {QStringLiteral("ugyfel_nev"), name},
                {QStringLiteral("kapcs_emil"), contact}, {QStringLiteral("tul_emil"), owner}};
    }

private slots:
    void listFromThePlaces_data()
    {
        QTest::addColumn<QList<QVariantList>>("places"); // name, contact, owner
        QTest::addColumn<QStringList>("list");            // emil|nev

        const QVariant null;
        QTest::newRow("no address at all") << QList<QVariantList>{{"Alma", null, null}, {"Barack", "   ", ""}}
                                           << QStringList();
        QTest::newRow("the same address twice")
            << QList<QVariantList>{{"Alma", "a@x.hu", null}, {"Barack", "a@x.hu", null}}
            << QStringList{QStringLiteral("a@x.hu|Alma"), QStringLiteral("a@x.hu|Barack")};
        QTest::newRow("the owner's where the contact's is blank")
            << QList<QVariantList>{{"Alma", null, "tul@x.hu"}, {"Barack", "  ", "b@x.hu"}, {"Cseresznye", "c@x.hu", "t@x.hu"}}
            << QStringList{QStringLiteral("tul@x.hu|Alma"), QStringLiteral("b@x.hu|Barack"), QStringLiteral("c@x.hu|Cseresznye")};
    }

    void listFromThePlaces()
    {
        QFETCH(QList<QVariantList>, places);
        QFETCH(QStringList, list);
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.exec(QStringLiteral("INSERT INTO emil (emil, nev, kuldve) VALUES ('regi@x.hu', 'Régi', 1)")));
        int n = 0;
        for (const QVariantList &p : places)
            QVERIFY(store.insert(QStringLiteral("ugyfel"), place(++n, p[0].toString(), p[1], p[2])) > 0);

        QString error;
        QCOMPARE(rebuildNewsletterList(store.db, &error), std::optional<int>(int(list.size())));
        QCOMPARE(store.rows(QStringLiteral("SELECT emil, nev FROM emil ORDER BY rowid")), list);
        if (!list.isEmpty())
            QCOMPARE(store.rows(QStringLiteral("SELECT DISTINCT kuldve, csoport, vnev, knev, honap, nap FROM emil")),
                     QStringList{QStringLiteral("0|0|||0|0")});
        QStringList sender = readParadox(QDir(store.folder()).filePath(QStringLiteral("emil.DB")));
        QCOMPARE(sender.takeFirst(), kParadoxHeader);
        QStringList expected;
        for (const QString &row : list)
            expected.append(row + QStringLiteral("|0|0|<null>|<null>|0|0"));
        QCOMPARE(sender, expected);
    }

    void theSendersFileSpeaksCodePage1250()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        const QString longName = QStringLiteral("Őrségi Tündérkert Vendégház ") + QString(90, QLatin1Char('x'));
        QVERIFY(store.insert(QStringLiteral("ugyfel"), place(1, longName, QStringLiteral("ős@x.hu"), QVariant())) > 0);
        QString error;
        QCOMPARE(rebuildNewsletterList(store.db, &error), std::optional<int>(1));
        const QStringList sender = readParadox(QDir(store.folder()).filePath(QStringLiteral("emil.DB")));
        QCOMPARE(sender.value(1), QStringLiteral("ős@x.hu|%1|0|0|<null>|<null>|0|0").arg(longName.left(100)));
    }

    void aListThatCannotBeWrittenStaysWhole()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.insert(QStringLiteral("ugyfel"), place(1, QStringLiteral("Alma"), QStringLiteral("a@x.hu"), QVariant())) > 0);
        QString error;
        QVERIFY(rebuildNewsletterList(store.db, &error));
        const QString paradox = QDir(store.folder()).filePath(QStringLiteral("emil.DB"));
        const QStringList before = readParadox(paradox);

        QVERIFY(store.insert(QStringLiteral("ugyfel"), place(2, QStringLiteral("Barack"), QStringLiteral("b@x.hu"), QVariant())) > 0);
        QVERIFY(store.exec(QStringLiteral("CREATE TRIGGER zarolva BEFORE INSERT ON emil "
                                          "BEGIN SELECT RAISE(ABORT, 'a lista zárolva'); END")));
        QCOMPARE(rebuildNewsletterList(store.db, &error), std::nullopt);
        QVERIFY2(error.contains(QStringLiteral("a lista zárolva")), qPrintable(error));
        QCOMPARE(store.rows(QStringLiteral("SELECT emil FROM emil")), QStringList{QStringLiteral("a@x.hu")});
        QCOMPARE(readParadox(paradox), before);
        QCOMPARE(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("emil.DB"), QStringLiteral("regiszter.sqlite")}));
    }
};

QTEST_GUILESS_MAIN(TestNewsletter)
#include "tst_newsletter.moc"
