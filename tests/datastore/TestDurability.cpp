// A store is on disk when post() returns. A writer process stores rows
// through Table::post() (a place, a login-log row) and a booking with its
// place's totals, says so, and is killed outright; the rows must be in the
// folder when it is opened again. That proves the commit; the flush to the
// disk is proved by the settings every connection of the programs runs with.
//
// The test binary is its own writer: started with "--writer <folder>" it
// does the writer's part instead of running the tests.

#include "bookings/BookingStore.h"
#include "common/ConnectionAudit.h"
#include "datastore/Database.h"
#include "datastore/DataFolder.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace lodrin;
using lodrin::test::ConnectionAudit;
using lodrin::test::TestStore;

namespace {

constexpr const char *kWriterSwitch = "--writer";
constexpr const char *kMarker = "TAROLVA";

// A booking of 30 000 Ft at 10 % for the current place, stored with the place's totals.
bool storeBooking(Database &db, Table &places, int placeKey, QString *error)
{
    Table bookings(db, "foglalas");
    prepareBookings(bookings, placeKey);
    if (!bookings.open() || !bookings.insert() || !bookings.setValue("foglalaz", 1)
        || !bookings.setValue("ugyfel", placeKey) || !bookings.setValue("ossz_dij", 30000.0)
        || !bookings.setValue("ossz_jut", 3000.0)) {
        *error = bookings.lastError();
        return false;
    }
    return storeBookingWithTotals(bookings, places, {}, error);
}

// The row the login window leaves for an attempt.
bool logAttempt(Database &db, QString *error)
{
    Table naplo(db, "naplo");
    if (naplo.open() && naplo.insert() && naplo.setValue("felhasznalo", "teszt")
        && naplo.setValue("datum", QDateTime::currentDateTime()) && naplo.setValue("sikeres", "I") && naplo.post())
        return true;
    *error = naplo.lastError();
    return false;
}

// Inserts one place and renames the one that is there, each with its own
// post(), stores a booking with the totals of the renamed place and logs a
// login attempt, then announces it and waits to be killed.
int runWriter(const QString &folder)
{
    Database db("iro");
    QString error;
    if (!db.open(folder, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return 2;
    }
    Table places(db, "ugyfel");
    places.setOrderFields({"sorszam"});
    if (!places.open())
        return 2;
    if (!places.locate("ugyfel_nev", "Régi név") || !places.edit() || !places.setValue("ugyfel_nev", "Új név")
        || !places.post()) {
        std::fprintf(stderr, "edit: %s\n", qPrintable(places.lastError()));
        return 2;
    }
    if (!storeBooking(db, places, places.value("ugyfel").toInt(), &error)) {
        std::fprintf(stderr, "booking: %s\n", qPrintable(error));
        return 2;
    }
    if (!places.insert() || !places.setValue("ugyfel_nev", "Tartós Panzió") || !places.setValue("sorszam", 2)
        || !places.setValue("jutalek", 7.5) || !places.post()) {
        std::fprintf(stderr, "insert: %s\n", qPrintable(places.lastError()));
        return 2;
    }
    if (!logAttempt(db, &error)) {
        std::fprintf(stderr, "naplo: %s\n", qPrintable(error));
        return 2;
    }
    std::printf("%s\n", kMarker);
    std::fflush(stdout);
    // The parent kills us long before this; the limit only keeps an orphan from staying.
    QThread::sleep(60);
    return 3;
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

private slots:
    void postIsOnDiskWhenItReturns();
    void everyConnectionFlushesItsCommits();
    void rolledBackUnitLeavesCursorsOnStoredRows_data();
    void rolledBackUnitLeavesCursorsOnStoredRows();
    void bookingsAtOnePlaceFromTwoDesks();
};

void TestDurability::postIsOnDiskWhenItReturns()
{
    LODRIN_SQLITE_ONLY();
    TestStore store;
    QVERIFY(store.insert("ugyfel", {{"sorszam", 1}, {"ugyfel_nev", "Régi név"}}) > 0);
    const QString folder = store.folder();
    store.db.close();

    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kWriterSwitch), folder});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

    QByteArray out;
    while (!out.contains(kMarker) && writer.state() == QProcess::Running && writer.waitForReadyRead(30000))
        out += writer.readAllStandardOutput();
    const bool announced = out.contains(kMarker);
    writer.kill();
    writer.waitForFinished(10000);
    QVERIFY2(announced, writer.readAllStandardError().constData());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    Database reopened(lodrin::test::uniqueConnectionName("ujra"));
    QString error;
    QVERIFY2(reopened.open(folder, &error), qPrintable(error));
    Query q(reopened);
    q.setSql("SELECT sorszam, ugyfel_nev, jutalek FROM ugyfel ORDER BY sorszam");
    QVERIFY2(q.open(), qPrintable(q.lastError()));
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.value("ugyfel_nev").toString(), QStringLiteral("Új név"));
    q.next();
    QCOMPARE(q.value("ugyfel_nev").toString(), QStringLiteral("Tartós Panzió"));
    QCOMPARE(q.value("jutalek").toDouble(), 7.5);

    q.setSql("SELECT b.ossz_dij, b.ossz_jut, p.ossz_dij, p.ossz_jut FROM foglalas b JOIN ugyfel p ON p.ugyfel = b.ugyfel");
    QVERIFY2(q.open(), qPrintable(q.lastError()));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.value(0).toDouble(), 30000.0);
    QCOMPARE(q.value(1).toDouble(), 3000.0);
    QCOMPARE(q.value(2).toDouble(), 30000.0);
    QCOMPARE(q.value(3).toDouble(), 3000.0);
    QCOMPARE(Query::scalar(reopened, "SELECT count(*) FROM naplo WHERE sikeres = 'I'").value_or(0).toInt(), 1);
}

// Every connection to a store - the one that creates it, the program's own,
// the read-ahead one beside it - commits with a full flush to the disk and the
// rollback journal, whatever the engine's defaults.
void TestDurability::everyConnectionFlushesItsCommits()
{
    LODRIN_SQLITE_ONLY();
    ConnectionAudit audit;
    QTemporaryDir dir;
    QString error;
    QVERIFY2(datafolder::create(dir.path(), "teszt", "Titok123", &error), qPrintable(error));
    {
        Database db(lodrin::test::uniqueConnectionName("audit"));
        QVERIFY2(db.open(dir.path(), &error), qPrintable(error));
        db.waitUntilWarm();
        const auto open = ConnectionAudit::settingsOf(*static_cast<sqlite3 **>(db.connection().driver()->handle().data()));
        QCOMPARE(open.synchronous, 2);
        QCOMPARE(open.journalMode, QStringLiteral("delete"));

        Table places(db, "ugyfel");
        places.setOrderFields({"sorszam"});
        QVERIFY(places.open());
        QVERIFY(places.insert() && places.setValue("ugyfel_nev", "Part Panzió") && places.setValue("sorszam", 1));
        QVERIFY2(places.post(), qPrintable(places.lastError()));
        QVERIFY2(storeBooking(db, places, places.value("ugyfel").toInt(), &error), qPrintable(error));
        QVERIFY2(logAttempt(db, &error), qPrintable(error));
    }

    const QList<ConnectionAudit::Settings> closed = audit.closed();
    QStringList kinds;
    for (const ConnectionAudit::Settings &c : closed) {
        QVERIFY2(c.synchronous == 2, qPrintable(QStringLiteral("%1: synchronous=%2").arg(c.file).arg(c.synchronous)));
        QVERIFY2(c.journalMode == QLatin1String("delete"), qPrintable(c.file + QStringLiteral(": ") + c.journalMode));
        // The creating one works in the new store's temporary folder.
        kinds.append(c.file.contains(QLatin1String(".lodrin-uj-")) ? QStringLiteral("létrehozó")
                     : c.readOnly                                  ? QStringLiteral("előolvasó")
                                                                   : QStringLiteral("program"));
    }
    kinds.sort();
    QCOMPARE(kinds, (QStringList{"előolvasó", "létrehozó", "program"}));
}

namespace {

// What a cursor shows, row by row, next to what the store holds in its order.
QStringList shown(Table &cursor, const char *key)
{
    QStringList out;
    const int count = cursor.recordCount();
    for (int row = 0; row < count; ++row) {
        QStringList values;
        for (const char *name : {key, "ossz_dij", "ossz_jut"}) {
            const QVariant v = cursor.valueAt(row, cursor.fieldIndex(name));
            values.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        out.append(values.join('|'));
    }
    return out;
}

} // namespace

void TestDurability::rolledBackUnitLeavesCursorsOnStoredRows_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("storing");

    QTest::newRow("store, totals refused") << "BEFORE UPDATE ON ugyfel" << true;
    QTest::newRow("store, booking refused") << "BEFORE INSERT ON foglalas" << true;
    QTest::newRow("delete, booking refused after the totals") << "BEFORE DELETE ON foglalas" << false;
}

// Each store of the unit is followed at once by the cursor that made it, but
// by the others only at the commit: a rollback leaves every cursor, those of
// the unit and those beside them, on the rows as stored. No statement of the
// failed unit stays prepared on the connection, nor does freeing one warn.
void TestDurability::rolledBackUnitLeavesCursorsOnStoredRows()
{
    QFETCH(QString, trigger);
    QFETCH(bool, storing);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    TestStore store;
    QVERIFY(store.exec(QStringList{
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, ossz_dij, ossz_jut) VALUES (1, 'Hegyi Lak', 1, 5000, 500)",
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, ossz_dij, ossz_jut) VALUES (2, 'Völgy Ház', 2, 0, 0)",
        "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, ossz_dij, ossz_jut) VALUES (1, 7, 1, 5000, 500)",
    }));
    Database &db = store.db;
    Table places(db, "ugyfel");
    places.setOrderFields({"sorszam"});
    Table otherPlaces(db, "ugyfel");
    otherPlaces.setOrderFields({"ossz_dij"});
    Table bookings(db, "foglalas");
    prepareBookings(bookings, 1);
    Table allBookings(db, "foglalas");
    allBookings.setOrderFields({"ugyfel"});
    for (Table *cursor : {&places, &otherPlaces, &bookings, &allBookings})
        QVERIFY2(cursor->open(), qPrintable(cursor->lastError()));
    QVERIFY(places.locate("ugyfel", 1));
    QVERIFY(store.refuse(trigger));

    QString error;
    if (storing) {
        QVERIFY(bookings.insert() && bookings.setValue("foglalaz", 8) && bookings.setValue("ugyfel", 1)
                && bookings.setValue("ossz_dij", 3000.0) && bookings.setValue("ossz_jut", 300.0));
        QVERIFY(!storeBookingWithTotals(bookings, places, {}, &error));
        // The booking stays pending, to be stored again.
        QCOMPARE(bookings.state(), Dataset::State::Insert);
        bookings.cancel();
    } else {
        QVERIFY(!deleteBookingWithTotals(bookings, places, &error));
    }
    QCOMPARE(error, QStringLiteral("zárolt sor"));

    const auto stored = [&](const char *table, const char *key, const char *rest) {
        return store.rows(QStringLiteral("SELECT %1, ossz_dij, ossz_jut FROM %2 %3")
                              .arg(QLatin1String(key), QLatin1String(table), QLatin1String(rest)));
    };
    QCOMPARE(shown(places, "ugyfel"), stored("ugyfel", "ugyfel", "ORDER BY sorszam"));
    QCOMPARE(shown(otherPlaces, "ugyfel"), stored("ugyfel", "ugyfel", "ORDER BY ossz_dij, rowid"));
    QCOMPARE(shown(bookings, "foglalas"), stored("foglalas", "foglalas", "WHERE ugyfel = 1 ORDER BY foglalas"));
    QCOMPARE(shown(allBookings, "foglalas"), stored("foglalas", "foglalas", "ORDER BY ugyfel, rowid"));
    QCOMPARE(places.value("ossz_dij").toDouble(), 5000.0);
    // The engine's own statements (lodrin_N) are kept on purpose, and freed
    // outside a failed transaction.
    if (TestStore::onServer())
        QCOMPARE(store.rows("SELECT name FROM pg_prepared_statements WHERE name NOT LIKE 'lodrin\\_%'"), QStringList());
}

// Two desks, each with the place read before the other stored, store a
// booking at it, then one deletes a booking: the totals hold every booking,
// the second new booking gets the next number, and each desk's cursors show
// the totals as its own stores left them.
void TestDurability::bookingsAtOnePlaceFromTwoDesks()
{
    TestStore store;
    QVERIFY(store.exec(QStringList{
        "INSERT INTO ugyfel (ugyfel, ugyfel_nev, sorszam, ossz_dij, ossz_jut) VALUES (1, 'Hegyi Lak', 1, 5000, 500)",
        "INSERT INTO foglalas (foglalas, foglalaz, ugyfel, ossz_dij, ossz_jut) VALUES (1, 7, 1, 5000, 500)",
    }));
    Database other(lodrin::test::uniqueConnectionName("masik"));
    QString error;
    QVERIFY2(other.open(store.db.address(), &error, Database::WarmUp::No), qPrintable(error));

    struct Desk
    {
        Table places;
        Table bookings;
        Desk(Database &db) : places(db, "ugyfel"), bookings(db, "foglalas") {}
    };
    Desk first(store.db), second(other);
    const std::pair<Desk *, double> charges[] = {{&first, 30000.0}, {&second, 20000.0}};
    for (const auto &[desk, charge] : charges) {
        prepareBookings(desk->bookings, 1);
        QVERIFY(desk->places.open() && desk->bookings.open());
        QVERIFY(desk->places.locate("ugyfel", 1));
        QCOMPARE(desk->places.value("ossz_dij").toDouble(), 5000.0);
        const std::optional<int> number = KovetkezoFoglalaz(desk->places.database());
        QVERIFY(number && desk->bookings.insert() && desk->bookings.setValue("foglalaz", *number)
                && desk->bookings.setValue("ugyfel", 1) && desk->bookings.setValue("ossz_dij", charge)
                && desk->bookings.setValue("ossz_jut", charge / 10));
    }
    QString notice;
    QVERIFY2(storeBookingWithTotals(first.bookings, first.places, {}, &error, &notice), qPrintable(error));
    QCOMPARE(notice, QString());
    QVERIFY2(storeBookingWithTotals(second.bookings, second.places, {}, &error, &notice), qPrintable(error));
    QCOMPARE(notice, QStringLiteral("A(z) 8 foglalási számot közben egy másik munkahely kiadta; "
                                    "az új foglalás a(z) 9 foglalási számot kapta."));
    QCOMPARE(store.rows("SELECT ossz_dij, ossz_jut FROM ugyfel"), QStringList{"55000|5500"});
    QCOMPARE(first.places.value("ossz_dij").toDouble(), 35000.0);
    QCOMPARE(second.places.value("ossz_dij").toDouble(), 55000.0);

    QVERIFY(first.bookings.locate("foglalas", 1));
    QVERIFY2(deleteBookingWithTotals(first.bookings, first.places, &error), qPrintable(error));
    QCOMPARE(store.rows("SELECT ossz_dij, ossz_jut FROM ugyfel"), QStringList{"50000|5000"});
    QCOMPARE(first.places.value("ossz_jut").toDouble(), 5000.0);
    QCOMPARE(store.rows("SELECT foglalaz, ossz_dij FROM foglalas ORDER BY foglalaz"),
             (QStringList{"8|30000", "9|20000"}));
    other.close();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kWriterSwitch) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDurability.moc"
