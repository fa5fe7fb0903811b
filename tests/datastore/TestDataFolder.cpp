// Creating a data folder, and the stored form of passwords.

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/Password.h"
#include "datastore/Query.h"
#include "datastore/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin;

namespace {

// Hidden and system files count too, so a leftover with a dotted name also breaks the comparisons
// below. Subfolders are not listed, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one it is named after. The tests share only m_hashed; each one that needs a folder
// makes its own temporary one.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsEveryTableAndFirstUser();
    void refusesExistingStore();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void refusesEmptyFirstUser_data();
    void refusesEmptyFirstUser();
    void openRefusesMissingOrBrokenStore_data();
    void openRefusesMissingOrBrokenStore();
    void storesPasswordHashed();
    void verify_data();
    void verify();
    void hashesAreSalted();

private:
    QString m_hashed; // the stored form of "Titok123"
};

// Runs once before every other slot, so verify_data() can already put m_hashed in its rows. If it
// fails, Qt Test runs none of the tests.
void TestDataFolder::initTestCase()
{
    m_hashed = password::hash("Titok123");
    QVERIFY(!m_hashed.isEmpty());
}

void TestDataFolder::createsEveryTableAndFirstUser()
{
    QTemporaryDir dir;
    // Neither "uj" nor "Data" exists yet, so create() has to make both levels of the path.
    const QString folder = dir.filePath("uj/Data");
    QString error;
    // The blanks around the name are deliberate: the last check of this test expects it stored as
    // "admin".
    QVERIFY2(datafolder::create(folder, " admin ", "Titok123", &error), qPrintable(error));
    QCOMPARE(filesIn(folder), QStringList{Database::kFileName});

    Database db("letrehozas-ellenorzes");
    QVERIFY2(db.open(folder, &error), qPrintable(error));
    for (const TableDef &t : schema::tables()) {
        // A failed query gives no value, so a missing table shows up in the next line, with its
        // name, before the count is read.
        const auto n = Query::scalar(db, "SELECT count(*) FROM " + t.name, {}, &error);
        QVERIFY2(n.has_value(), qPrintable(t.name + ": " + error));
        // A new store holds one row in all, the first user; every other table starts empty.
        QCOMPARE(n->toInt(), t.name == "felhasznalo" ? 1 : 0);
        for (const IndexDef &i : t.indexes)
            QCOMPARE(Query::scalar(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = :n",
                                   {{"n", i.name}})
                         ->toInt(),
                     1);
    }
    QCOMPARE(Query::scalar(db, "SELECT felhasznalo FROM felhasznalo")->toString(), QStringLiteral("admin"));
}

void TestDataFolder::refusesExistingStore()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(datafolder::create(dir.path(), "admin", "Titok123", &error), qPrintable(error));
    // If the file cannot be read this is an empty array, which cannot equal the bytes of a real
    // store in the comparison below.
    const QByteArray before = [&] {
        QFile f(Database::storePath(dir.path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Cleared so that the text checked below can only come from the second call.
    error.clear();
    QVERIFY(!datafolder::create(dir.path(), "masik", "Jelszo456", &error));
    QVERIFY(error.contains(Database::kFileName));
    QFile f(Database::storePath(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The refused call must leave every byte alone, so neither the second user nor a changed
    // header may appear.
    QCOMPARE(f.readAll(), before);
    QCOMPARE(filesIn(dir.path()), QStringList{Database::kFileName});
}

void TestDataFolder::failureLeavesNoFile_data()
{
    QTest::addColumn<bool>("writesFirst");

    QTest::newRow("fill refuses at once") << false;
    QTest::newRow("fill refuses after writing rows") << true;
}

void TestDataFolder::failureLeavesNoFile()
{
    QFETCH(bool, writesFirst);

    QTemporaryDir dir;
    QString error;
    // The last argument fills the new store; its false makes create() fail, and its message must
    // reach the caller unchanged. With writesFirst the insert has to succeed: if it failed, the
    // SQL error would be the message and the comparison below would fail.
    const bool ok = datafolder::create(dir.path(), "admin", "Titok123", &error,
                                       [writesFirst](QSqlDatabase &db, QString *message) {
                                           QSqlQuery q(db);
                                           if (writesFirst
                                               && !q.exec("INSERT INTO ugyfel (ugyfel_nev) VALUES ('félkész')"))
                                               *message = q.lastError().text();
                                           else
                                               *message = QStringLiteral("a minta adatok hiányoznak");
                                           return false;
                                       });
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("a minta adatok hiányoznak"));
    QCOMPARE(filesIn(dir.path()), QStringList());

    // The folder is still good for a new store.
    QVERIFY2(datafolder::create(dir.path(), "admin", "Titok123", &error), qPrintable(error));
    Database db("utana");
    QVERIFY(db.open(dir.path()));
    // The 'félkész' row written by the failed attempt must not turn up in the new store.
    QCOMPARE(Query::scalar(db, "SELECT count(*) FROM ugyfel")->toInt(), 0);
}

void TestDataFolder::refusesEmptyFirstUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("no user") << "" << "Titok123";
    // Not empty as typed, but nothing is left of it once the blanks around a name are dropped.
    QTest::newRow("blank user") << "   " << "Titok123";
    QTest::newRow("no password") << "admin" << "";
}

void TestDataFolder::refusesEmptyFirstUser()
{
    QFETCH(QString, user);
    QFETCH(QString, password);

    QTemporaryDir dir;
    QString error;
    QVERIFY(!datafolder::create(dir.path(), user, password, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void TestDataFolder::openRefusesMissingOrBrokenStore_data()
{
    QTest::addColumn<QByteArray>("content"); // of the store file; empty: no file at all
    QTest::addColumn<QString>("message");

    QTest::newRow("no store") << QByteArray() << Database::kFileName;
    // Long enough to hold a file header, but without the signature SQLite looks for.
    QTest::newRow("not a database") << QByteArray(4096, 'x') << "not a database";
}

void TestDataFolder::openRefusesMissingOrBrokenStore()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryDir dir;
    if (!content.isEmpty()) {
        // The file object ends with this block, which writes out its buffer and closes it before
        // open() reads the store.
        QFile f(Database::storePath(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Database db("hibas");
    QString error;
    QVERIFY(!db.open(dir.path(), &error));
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!db.isOpen());
    // The name is free again: the same object opens a good folder afterwards.
    QTemporaryDir good;
    QVERIFY(datafolder::create(good.path(), "admin", "Titok123", &error));
    QVERIFY2(db.open(good.path(), &error), qPrintable(error));
}

void TestDataFolder::storesPasswordHashed()
{
    QTemporaryDir dir;
    // Accents and capitals make the checks below stricter: the text has different bytes in UTF-8
    // and UTF-16, and a lower-case copy of it must not match.
    const QString clear = QStringLiteral("Árvíz-Tűrő-77");
    QString error;
    QVERIFY2(datafolder::create(dir.path(), "admin", clear, &error), qPrintable(error));

    QString stored;
    {
        // The block ends this Database before the file's bytes are read below.
        Database db("jelszo-ellenorzes");
        QVERIFY(db.open(dir.path()));
        stored = Query::scalar(db, "SELECT jelszo FROM felhasznalo WHERE felhasznalo = 'admin'")->toString();
    }
    QVERIFY(!stored.isEmpty());
    QVERIFY(stored != clear);
    QCOMPARE(password::verify(stored, clear), password::Check::Match);
    QCOMPARE(password::verify(stored, "árvíz-tűrő-77"), password::Check::NoMatch);

    QFile f(Database::storePath(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(!bytes.contains(clear.toUtf8()));
    // SQLite can keep text as UTF-16 as well, so that form is looked for too: 13 characters of two
    // bytes each, 26 bytes.
    QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(clear.utf16()), clear.size() * 2)));
    // Shows that the search does find text in this file; without it the two checks above could
    // pass on a file that lacks the row.
    QVERIFY(bytes.contains(stored.toLatin1()));
}

void TestDataFolder::verify_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<password::Check>("expected");

    QTest::newRow("hashed, exact") << m_hashed << "Titok123" << password::Check::Match;
    QTest::newRow("hashed, wrong case") << m_hashed << "titok123" << password::Check::NoMatch;
    QTest::newRow("hashed, other") << m_hashed << "Titok1234" << password::Check::NoMatch;
    QTest::newRow("hashed, nothing typed") << m_hashed << "" << password::Check::NoMatch;
    // Whoever has read the stored form must not be able to log in by typing it.
    QTest::newRow("hashed form typed") << m_hashed << m_hashed << password::Check::NoMatch;
    // An empty stored password matches nothing, not even an empty entry, so such a user cannot log
    // in.
    QTest::newRow("empty stored, nothing typed") << "" << "" << password::Check::NoMatch;
    QTest::newRow("empty stored, something typed") << "" << "Titok123" << password::Check::NoMatch;
    // A stored value that is not in the hashed form is compared as plain text, and a match also
    // tells the caller to store it hashed.
    QTest::newRow("legacy, exact") << "titok" << "titok" << password::Check::MatchNeedsRehash;
    QTest::newRow("legacy, wrong case") << "titok" << "TITOK" << password::Check::NoMatch;
    QTest::newRow("legacy, nothing typed") << "titok" << "" << password::Check::NoMatch;
    QTest::newRow("legacy, accented") << "jelszó" << "jelszó" << password::Check::MatchNeedsRehash;
}

void TestDataFolder::verify()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(password::Check, expected);

    QCOMPARE(password::verify(stored, typed), expected);
}

void TestDataFolder::hashesAreSalted()
{
    const QString again = password::hash("Titok123");
    QVERIFY(again != m_hashed);
    QVERIFY(again.size() < 128);
    // verify() gets only the stored form and the typed text, so what makes two hashes of one
    // password differ has to be readable from the stored form.
    QCOMPARE(password::verify(again, "Titok123"), password::Check::Match);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
