// The Hungarian order key of the "ci" indexes: the order it gives must be the
// one a Hungarian reader expects (the ICU Hungarian collation), and the C++
// and SQL forms must compute the same key.

#include "datastore/SortKey.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace lodrin;

namespace {

// Letters that differ only by case or acute accent (a/á, o/ó, ö/ő, u/ú,
// ü/ű…) are one letter in the Hungarian order; words equal under this
// folding may have equal keys, all others must be strictly ordered.
QString primaryFold(const QString &word)
{
    QString s = word.toLower();
    const QString from = QStringLiteral("áéíóúőű");
    const QString to = QStringLiteral("aeiouöü");
    for (QChar &c : s) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to.at(at);
    }
    return s;
}

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

class TestSortKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ordersLikeHungarianCollation_data();
    void ordersLikeHungarianCollation();
    void cppKeyEqualsSqlKey_data();
    void cppKeyEqualsSqlKey();

private:
    QString m_connection = QStringLiteral("sortkey-memory");
};

void TestSortKey::initTestCase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
}

void TestSortKey::cleanupTestCase()
{
    QSqlDatabase::database(m_connection).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void TestSortKey::ordersLikeHungarianCollation_data()
{
    QTest::addColumn<QStringList>("words");

    QTest::newRow("a/á") << QStringList{"az", "ág", "Ámor", "abroncs", "alma", "ábra", "acél", "álom", "ablak", "Ádám"};
    QTest::newRow("o/ó/ö/ő") << QStringList{"őr", "olaj", "ötös", "óra", "ok", "Őz", "ólom", "öt", "öreg", "oz",
                                            "ózon", "pap", "nyúl", "Ödön", "orom"};
    QTest::newRow("u/ú/ü/ű") << QStringList{"üveg", "ugar", "űr", "új", "ügy", "uzsonna", "üzlet", "űz", "vaj", "utas",
                                            "Ürge", "Úrhida"};
    QTest::newRow("c/cs") << QStringList{"csak", "cukor", "cérna", "Csaba", "cipő", "csizma", "cz", "czakó", "dal",
                                         "bocs", "bocsánat", "bocz", "Cecília"};
    QTest::newRow("d/dz/dzs") << QStringList{"dzsem", "dob", "dzéta", "duda", "dzsungel", "dühös", "edz", "edzés",
                                             "edző", "eb", "madzag", "madár", "madzsar", "e"};
    QTest::newRow("s/sz") << QStringList{"szív", "sas", "sör", "sziget", "Szabó", "súly", "tó", "sz", "sy", "kos",
                                         "kosz", "koszorú", "Kovács"};
    QTest::newRow("z/zs") << QStringList{"zsák", "zab", "zöld", "Zsófi", "zűr", "zsemle", "rozs", "rozsda", "roz",
                                         "rózsa", "Zoltán", "zz"};
    QTest::newRow("gy/ly/ny/ty") << QStringList{"gyár", "gúla", "gömb", "lyuk", "lúd", "nyak", "nulla", "tyúk",
                                                "túra", "hegy", "heg", "hely", "helyes", "Nagy", "Nagyné"};
    QTest::newRow("case") << QStringList{"abel", "Abel", "ABEL", "Ábel", "Bea", "bea", "BEA", "Cecil", "cecil",
                                         "ÁRVÍZTŰRŐ", "árvíztűrő", "Kovács", "KOVÁCS", "kovacs"};
    QTest::newRow("spaces and digits") << QStringList{"Kis Pál", "Kisbéres", "Kis", "1. sz. ház", "2 ház", "10 ház",
                                                      "Kis Ödön", "Kis Ottó", "kis-pál"};
}

// For every pair of words the key order agrees with the collator: both say
// "before", "after", or (only for words equal up to case and accents) "same".
void TestSortKey::ordersLikeHungarianCollation()
{
    QFETCH(QStringList, words);

    QCollator collator(QLocale(QLocale::Hungarian, QLocale::Hungary));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);

    QStringList sorted = words;
    std::sort(sorted.begin(), sorted.end(), collator);

    for (const QString &a : words) {
        for (const QString &b : words) {
            const int byCollator = sign(collator.compare(a, b));
            const int byKey = sign(sortKey(a).compare(sortKey(b)));
            if (primaryFold(a) == primaryFold(b)) {
                QVERIFY2(byKey == 0, qPrintable(QStringLiteral("'%1' and '%2' should share a key").arg(a, b)));
                continue;
            }
            QVERIFY2(byKey == byCollator,
                     qPrintable(QStringLiteral("'%1' vs '%2': collator %3, key %4 (collator order: %5)")
                                    .arg(a, b)
                                    .arg(byCollator)
                                    .arg(byKey)
                                    .arg(sorted.join(QStringLiteral(", ")))));
        }
    }
}

void TestSortKey::cppKeyEqualsSqlKey_data()
{
    QTest::addColumn<QString>("word");

    for (const char *w : {"", "alma", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", "árvíztűrő tükörfúrógép", "Őz", "Ödön", "Űrhajó",
                          "Csaba", "CSABA", "dzsungel", "DZSUNGEL", "Madzag", "gyöngy", "Lyuk", "nyúl", "Szőlő",
                          "tyúk", "Zsófia", "O'Brien", "10 ház", "Ärger", "naïve", "a{b|c"})
        QTest::newRow(w) << QString::fromUtf8(w);
}

void TestSortKey::cppKeyEqualsSqlKey()
{
    QFETCH(QString, word);

    QSqlQuery q(QSqlDatabase::database(m_connection));
    QVERIFY2(q.prepare(QStringLiteral("SELECT ") + sortKeySql(QStringLiteral("?"))), qPrintable(q.lastError().text()));
    q.addBindValue(word);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), sortKey(word));
}

QTEST_GUILESS_MAIN(TestSortKey)
#include "TestSortKey.moc"
