// A store is on disk when post() returns: a writer process stores rows
// through Table::post(), says so, and is killed outright; the rows must be
// in the folder when it is opened again.
//
// The test binary is its own writer: started with "--writer <folder>" it
// does the writer's part instead of running the tests.

#include "Database.h"
#include "Query.h"
#include "Table.h"
#include "TestStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace lodrin;
using lodrin::test::TestStore;

namespace {

constexpr const char *kWriterSwitch = "--writer";
constexpr const char *kMarker = "TAROLVA";

// Inserts one place and renames the one that is there, each with its own
// post(), then announces it and waits to be killed.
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
    if (!places.insert() || !places.setValue("ugyfel_nev", "Tartós Panzió") || !places.setValue("sorszam", 2)
        || !places.setValue("jutalek", 7.5) || !places.post()) {
        std::fprintf(stderr, "insert: %s\n", qPrintable(places.lastError()));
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
};

void TestDurability::postIsOnDiskWhenItReturns()
{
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
