// The one way a new store comes into being, for each of its places: a store
// file where there is none, one replacing a store whose bytes stay under a
// second name, a whole data folder. What is left when it works, and that
// nothing is left and nothing changed when it fails: the fill refusing,
// something taking the place while the store is built, a full disk.

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "common/FileSizeLimit.h"
#include "datastore/NewStore.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace lodrin;
using Kind = newstore::Target::Kind;

Q_DECLARE_METATYPE(newstore::Target::Kind)

namespace {

// Every entry under `root` by its relative path: a file's bytes, "<dir>" for a folder.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        entries.insert(QDir(root).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("<dir>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()));
    }
    return entries;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestNewStore : public QObject
{
    Q_OBJECT

private slots:
    void placedWhole_data();
    void placedWhole();
    void failureLeavesAllAsItWas_data();
    void failureLeavesAllAsItWas();

private:
    // The place of each kind under `root`; a Replacement's store is made first.
    static newstore::Target targetIn(const QString &root, Kind kind);
};

newstore::Target TestNewStore::targetIn(const QString &root, Kind kind)
{
    const QString folder = QDir(root).filePath(QStringLiteral("Data"));
    if (kind == Kind::Folder)
        return newstore::Target::folder(folder, newstore::Target::Indexes::AfterFill);
    QDir().mkpath(folder);
    writeFile(QDir(folder).filePath(QStringLiteral("Lodrin.ini")), "[Beallitas]\n");
    if (kind == Kind::File)
        return newstore::Target::file(Database::storePath(folder));
    QString error;
    if (!datafolder::create(folder, QStringLiteral("regi"), QStringLiteral("Titok123"), &error))
        qWarning("%s", qPrintable(error));
    return newstore::Target::replacement(Database::storePath(folder), QDir(folder).filePath(QStringLiteral("regiszter-regi.sqlite")));
}

void TestNewStore::placedWhole_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("entries"); // under the root afterwards

    QTest::newRow("file") << Kind::File
                          << QStringList{"Data", "Data/Lodrin.ini", "Data/regiszter.sqlite"};
    QTest::newRow("replacement") << Kind::Replacement
                                 << QStringList{"Data", "Data/Lodrin.ini", "Data/regiszter-regi.sqlite",
                                                "Data/regiszter.sqlite"};
    QTest::newRow("folder") << Kind::Folder << QStringList{"Data", "Data/osszesito.txt", "Data/regiszter.sqlite"};
}

void TestNewStore::placedWhole()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, entries);
    QTemporaryDir root;
    const newstore::Target target = targetIn(root.path(), kind);
    const QMap<QString, QByteArray> before = snapshot(root.path());

    QString error;
    const bool ok = newstore::build(target, [](QSqlDatabase &db, const QString &folder, QString *message) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("INSERT INTO tipus (tipus, tipus_nev) VALUES (1, 'Panzió')"))) {
            *message = engineMessage(q.lastError());
            return false;
        }
        return writeFile(QDir(folder).filePath(QStringLiteral("osszesito.txt")), "1 típus\n");
    }, &error);
    QVERIFY2(ok, qPrintable(error));

    const QMap<QString, QByteArray> after = snapshot(root.path());
    QCOMPARE(after.keys(), entries);
    // A replaced store's bytes are all under their second name.
    if (kind == Kind::Replacement)
        QCOMPARE(after.value("Data/regiszter-regi.sqlite"), before.value("Data/regiszter.sqlite"));
    Database db(QStringLiteral("uj-tar"));
    QVERIFY2(db.open(QDir(root.path()).filePath(QStringLiteral("Data")), &error, Database::WarmUp::No), qPrintable(error));
    QSqlQuery q(db.connection());
    QVERIFY(q.exec(QStringLiteral("SELECT tipus_nev FROM tipus")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Panzió"));
    // The catalogue's indexes are there, whenever they were made.
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idx_ugyfel_nev'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestNewStore::failureLeavesAllAsItWas_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // a part of the error

    const QList<QPair<const char *, Kind>> kinds{
        {"file", Kind::File}, {"replacement", Kind::Replacement}, {"folder", Kind::Folder}};
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, fill refuses", name) << kind << "refuse" << "nincs több sor";
        QTest::addRow("%s, place taken meanwhile", name) << kind << "taken" << "nem kerülhetett a helyére";
        QTest::addRow("%s, disk full", name) << kind << "full" << "";
    }
}

void TestNewStore::failureLeavesAllAsItWas()
{
    QFETCH(Kind, kind);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QTemporaryDir root;
    const newstore::Target target = targetIn(root.path(), kind);
    QMap<QString, QByteArray> expected = snapshot(root.path());

    // What takes the place while the store is built: a store file, the kept
    // name, an entry in the folder.
    const QString intruder = kind == Kind::Replacement ? target.keptPath
                             : kind == Kind::File      ? target.path
                                                       : QDir(target.path).filePath(QStringLiteral("masik.txt"));
    std::optional<test::FileSizeLimit> full;
    QString error;
    const bool ok = newstore::build(target, [&](QSqlDatabase &db, const QString &, QString *why) {
        QSqlQuery q(db);
        // Rows written first: they must go with the rest.
        for (int i = 0; i < 200; ++i) {
            if (i == 10 && fault == QLatin1String("full"))
                full.emplace(64 * 1024);
            q.prepare(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, megjegyzes) VALUES (?, ?)"));
            q.addBindValue(QStringLiteral("Hely %1").arg(i));
            q.addBindValue(QString(4000, QLatin1Char('x')));
            if (!q.exec()) {
                *why = engineMessage(q.lastError());
                return false;
            }
        }
        if (fault == QLatin1String("taken")) {
            QDir().mkpath(QFileInfo(intruder).absolutePath());
            return writeFile(intruder, "másé");
        }
        *why = QStringLiteral("nincs több sor");
        return fault != QLatin1String("refuse");
    }, &error);
    full.reset();

    QVERIFY(!ok);
    QVERIFY2(!error.isEmpty() && error.contains(message), qPrintable(error));
    if (fault == QLatin1String("taken")) {
        const QString relative = QDir(root.path()).relativeFilePath(intruder);
        if (kind == Kind::Folder)
            expected.insert(QStringLiteral("Data"), "<dir>");
        expected.insert(relative, "másé");
    }
    QCOMPARE(snapshot(root.path()), expected);
}

QTEST_GUILESS_MAIN(TestNewStore)
#include "TestNewStore.moc"
