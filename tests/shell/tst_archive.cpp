// The ZIP archive of the data folder, read back with libzip.

#include "common/TestStore.h"
#include "datastore/Database.h"
#include "datastore/Query.h"
#include "shell/core/Archive.h"
#include "datastore/Temporary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <sys/stat.h>

using namespace lodrin;

namespace {

// Packs data folders into ZIP files and reads them back with libzip, an independent reader, to
// check names, sizes, contents, order, file mode and what is left beside the archive. A typical
// test fills a temporary folder with writeFile, calls archiveDataFolder, and compares readBack and
// filesIn with exact lists. The failure tests put an older archive at the target first and expect
// it unchanged. Two tests take their store from TestStore, which may be kept by a server; the
// others need only plain files.
void writeFile(const QString &path, const QByteArray &content)
{
    // Makes the missing parent folders, so a test can name a nested path such as
    // Dok/.titok/adat.bin directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure this returns from the helper alone, which is possible because it returns void.
    // The file is closed, and so flushed, when `f` goes out of scope.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

// Every entry as "name size", each one read to its end so that libzip
// checks its checksum; "!error" where reading failed.
QStringList readBack(const QString &zipPath, QHash<QString, QByteArray> *contents = nullptr)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening. A failure comes back
    // as a list entry with the code, so the comparison in the test prints it.
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return {QStringLiteral("!open %1").arg(code)};
    QStringList out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        const QString name = QString::fromUtf8(st.name);
        // Any other method adds an extra entry, which makes the expected list fail. Empty files
        // are exempt, as there is nothing to compress.
        if (st.comp_method != ZIP_CM_DEFLATE && st.size > 0)
            out.append(name + QStringLiteral(" !method"));
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        QByteArray data;
        char buffer[4096];
        zip_int64_t n;
        // zip_fread gives 0 at the end and a negative number on an error, so the loop ends on both
        // and the sign is looked at afterwards.
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, int(n));
        if (n < 0)
            out.append(name + QStringLiteral(" !") + QString::fromUtf8(zip_file_strerror(f)));
        zip_fclose(f);
        out.append(QStringLiteral("%1 %2").arg(name).arg(data.size()));
        if (contents)
            contents->insert(name, data);
    }
    // Frees the archive without writing anything back, which suits one opened for reading.
    zip_discard(za);
    return out;
}

// In code point order, whatever the locale.
QStringList filesIn(const QString &folder)
{
    // Hidden entries are included because the temporaries the tests look for begin with a dot;
    // folders are listed as well.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// There is no shared fixture: each test makes its own folders, which QTemporaryDir removes at the
// end, so the tests can run in any order.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void proposedNameIsTheDayAsEightDigits()
    {
        // Month and day are padded to two digits, 3 and 7 becoming 03 and 07, so names sort by
        // date.
        QCOMPARE(proposedArchiveName(QDate(2024, 3, 7)), QStringLiteral("20240307.zip"));
    }

    void everyFileUnderItsRelativeName()
    {
        QTemporaryDir data, out;
        const QByteArray table(100000, 'x'); // compressible, so Deflate shows
        writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), table);
        writeFile(data.filePath(QStringLiteral(".rejtett")), "h");
        writeFile(data.filePath(QStringLiteral("Dok/level.txt")), "level");
        writeFile(data.filePath(QStringLiteral("Dok/.titok/adat.bin")), QByteArray(3, '\0'));
        writeFile(data.filePath(QStringLiteral("Üres/ő.txt")), "");

        const QString zip = out.filePath(QStringLiteral("a.zip"));
        QList<double> progress;
        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), zip, [&](double d) { progress.append(d); });
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Five files give five entries: the folders get none of their own, and the hidden and
        // empty files do count.
        QCOMPARE(r.entries, 5);
        QHash<QString, QByteArray> contents;
        // readBack keeps the archive's own order, so this also fixes the order of packing: "."
        // before "D", "D" before "r", and "Ü" last.
        QCOMPARE(readBack(zip, &contents), (QStringList{QStringLiteral(".rejtett 1"), QStringLiteral("Dok/.titok/adat.bin 3"),
                                                        QStringLiteral("Dok/level.txt 5"), QStringLiteral("regiszter.sqlite 100000"),
                                                        QStringLiteral("Üres/ő.txt 0")}));
        QCOMPARE(contents.value(QStringLiteral("regiszter.sqlite")), table);
        QVERIFY(QFileInfo(zip).size() < 10000);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // Progress may repeat a value but not go back, and it ends at 1.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("a.zip")}); // no partial file left
    }

    void theArchiveNeverPacksItself()
    {
        // The archive chosen inside the data folder, with an older one of that name there.
        QTemporaryDir data;
        writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), "db");
        writeFile(data.filePath(QStringLiteral("mentes.zip")), "old archive");
        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), data.filePath(QStringLiteral("mentes.zip")));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Neither the older archive nor the one being written appears; the new one has taken the
        // older one's place.
        QCOMPARE(readBack(data.filePath(QStringLiteral("mentes.zip"))), QStringList{QStringLiteral("regiszter.sqlite 2")});
    }

    void anEmptyFolderGivesAnEmptyArchive()
    {
        QTemporaryDir data, out;
        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), out.filePath(QStringLiteral("e.zip")));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // An empty list, not an "!open" entry: a file was made and libzip accepts it as an
        // archive.
        QCOMPARE(readBack(out.filePath(QStringLiteral("e.zip"))), QStringList());
    }

    void aFailureLeavesTheOlderArchiveAndNoPartialFile()
    {
        QTemporaryDir data, out;
        writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), "db");
        // Sparse, so it costs no disk: a file this large needs Zip64, which is not written.
        QFile big(data.filePath(QStringLiteral("nagy.bin")));
        // 0x100000000 is 4294967296 bytes, one more than the 32-bit size field of a plain ZIP
        // entry can hold.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(0x100000000LL));
        big.close();
        const QString zip = out.filePath(QStringLiteral("20240307.zip"));
        writeFile(zip, "older archive");

        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), zip);
        // The target itself could be written, so the failure belongs to adding a file, and the
        // message has to name that file and the limit.
        QCOMPARE(r.failure, ArchiveResult::Failure::Adding);
        QVERIFY2(r.error.contains(QStringLiteral("nagy.bin")) && r.error.contains(QStringLiteral("4 GiB")), qPrintable(r.error));
        QFile older(zip);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older archive"));
        // The list is exact, so a partial file left under any name, hidden or not, would fail
        // here.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("20240307.zip")});
    }

    void anUncreatableTargetIsReportedAsSuch()
    {
        QTemporaryDir data;
        writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), "db");
        // A folder that is a file: even root cannot create anything in it.
        const ArchiveResult r =
            archiveDataFolder(StoreAddress::folderStore(data.path()), data.filePath(QStringLiteral("regiszter.sqlite/x.zip")));
        // Kept apart from Adding: here the archive could not even be started.
        QCOMPARE(r.failure, ArchiveResult::Failure::CannotCreate);
        QVERIFY(!r.error.isEmpty());
    }

    void leftoversOfKilledRunsGoAndTemporariesAreNotPacked()
    {
        QTemporaryDir data, out;
        writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), "db");
        // A newsletter list and an archive being written, or left by killed runs, in the data folder.
        writeFile(data.filePath(QStringLiteral(".emil.DB.AbC123")), "partial list");
        writeFile(data.filePath(QStringLiteral("Dok/.mentes.zip.Xy9876/mentes.zip")), "partial archive");
        // Left in the archive folder by a killed archive: ours and the archiver's own beside it.
        writeFile(out.filePath(QStringLiteral(".20261216.zip.AbC123")), "");
        writeFile(out.filePath(QStringLiteral(".20261216.zip.AbC123.k2m9x0")), "partial");
        writeFile(out.filePath(QStringLiteral(".20261216.zip.nincs1.q1w2e3")), "partial");
        // Another archive running now, and files that only look alike.
        const TemporaryFolder running(out.filePath(QStringLiteral(".20261217.zip.XXXXXX")));
        QVERIFY(running.isValid());
        writeFile(QDir(running.path()).filePath(QStringLiteral("20261217.zip.a1b2c3")), "being written");
        writeFile(out.filePath(QStringLiteral(".20261216.zip")), "");
        writeFile(out.filePath(QStringLiteral("20261216.zip.AbC123")), "");

        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), out.filePath(QStringLiteral("a.zip")));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Both temporaries in the data folder are passed over, the plain file and the one inside a
        // dotted folder under Dok. As that folder held the only file in Dok, nothing of Dok is
        // packed.
        QCOMPARE(readBack(out.filePath(QStringLiteral("a.zip"))), QStringList{QStringLiteral("regiszter.sqlite 2")});
        // What has to stay: the first name lacks the six-character ending and the third lacks the
        // leading dot, so neither has the full form of a temporary. The running archive's folder
        // and the new archive complete the list.
        QStringList left{QStringLiteral(".20261216.zip"), QFileInfo(running.path()).fileName(),
                         QStringLiteral("20261216.zip.AbC123"), QStringLiteral("a.zip")};
        std::sort(left.begin(), left.end());
        QCOMPARE(filesIn(out.path()), left);
        // The folder alone is not enough; what was being written in it has to be there still.
        QVERIFY(QFileInfo::exists(QDir(running.path()).filePath(QStringLiteral("20261217.zip.a1b2c3"))));
    }

    // The mode expected is 0666 without the bits of the mask: 0666 less 022 is 0644, and less 027
    // is 0640. A temporary's private 0600 carried over to the finished archive would fail each
    // row.
    void theArchiveIsMadeWithTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << false << 0644;
        QTest::newRow("027") << 027 << false << 0640;
        QTest::newRow("022, an empty folder") << 022 << true << 0644;
    }

    void theArchiveIsMadeWithTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(bool, empty);
        QFETCH(int, mode);
        QTemporaryDir data, out;
        if (!empty)
            writeFile(data.filePath(QStringLiteral("regiszter.sqlite")), "db");
        // The umask belongs to the whole process, so it is put back right after the call, before a
        // failing check can leave the test.
        const mode_t old = ::umask(mode_t(mask));
        const ArchiveResult r = archiveDataFolder(StoreAddress::folderStore(data.path()), out.filePath(QStringLiteral("a.zip")));
        ::umask(old);
        QVERIFY2(r.ok(), qPrintable(r.error));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(out.filePath(QStringLiteral("a.zip"))).constData(), &st), 0);
        // st_mode also holds the file type; 07777 keeps only the permission bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
    // The store goes in as regiszter.sqlite whichever engine keeps it: a
    // server's is downloaded in place of any file of that name left in the
    // folder, and the archive unpacked opens as a one-desk data folder.
    void theStoreGoesInAsTheFoldersOwn()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.insert(QStringLiteral("ugyfel"), {{QStringLiteral("sorszam"), 1}, {QStringLiteral("ugyfel_nev"), QStringLiteral("Őrség")}}) > 0);
        writeFile(QDir(store.folder()).filePath(QStringLiteral("Dok/level.txt")), "level");
        // Planted to catch the wrong source: this text is no SQLite database, so if it were packed
        // in place of the server's store, opening the unpacked folder below would fail.
        if (test::TestStore::onServer())
            writeFile(Database::storePath(store.folder()), "the folder's file from before the server");
        // Taken while the store is open and kept as a copy; the archiving works from the address
        // alone, after the connection is closed.
        const StoreAddress address = store.db.address();
        store.db.close();
        QTemporaryDir out;
        const QString zip = out.filePath(QStringLiteral("a.zip"));

        const ArchiveResult r = archiveDataFolder(address, zip);
        QVERIFY2(r.ok(), qPrintable(r.error));

        QHash<QString, QByteArray> contents;
        const QStringList entries = readBack(zip, &contents);
        // Exactly two entries, so no side file of the database or of the download is packed along
        // with it.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0], QStringLiteral("Dok/level.txt 5"));
        // Only the name is compared, as the size of the database file depends on the engine.
        QVERIFY2(entries[1].startsWith(QStringLiteral("regiszter.sqlite ")), qPrintable(entries[1]));
        QTemporaryDir unpacked;
        writeFile(Database::storePath(unpacked.path()), contents.value(QStringLiteral("regiszter.sqlite")));
        // The unpacked folder is opened as a data folder of its own, under a separate connection
        // name, and the accented name has to come back from it unchanged.
        Database opened(test::uniqueConnectionName("kicsomagolt"));
        QString error;
        QVERIFY2(opened.open(unpacked.path(), &error), qPrintable(error));
        QCOMPARE(Query::scalar(opened, QStringLiteral("SELECT ugyfel_nev FROM ugyfel")).value_or(QVariant()).toString(),
                 QStringLiteral("Őrség"));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("a.zip")}); // nor the download left
    }

    void aServerThatCannotBeReachedLeavesTheOlderArchive()
    {
        // Without a server there is no connection text to spoil, so the test is skipped, not
        // passed.
        if (!test::TestStore::onServer())
            QSKIP("a server's store");
        test::TestStore store;
        QVERIFY(store.isValid());
        StoreAddress address = store.db.address();
        // Names a database that is not expected to exist, so the download fails and the message
        // has something definite to quote.
        address.connection += QStringLiteral(" dbname=lodrin_nincs_ilyen");
        QTemporaryDir out;
        const QString zip = out.filePath(QStringLiteral("20240307.zip"));
        writeFile(zip, "older archive");

        const ArchiveResult r = archiveDataFolder(address, zip);

        // A failed download counts as a failure to add, the same as a file that cannot be packed,
        // and it must not touch the older archive.
        QCOMPARE(r.failure, ArchiveResult::Failure::Adding);
        QVERIFY2(r.error.startsWith(QStringLiteral("A nyilvántartás letöltése a kiszolgálóról nem sikerült:\n"))
                     && r.error.contains(QStringLiteral("lodrin_nincs_ilyen")),
                 qPrintable(r.error));
        QFile older(zip);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older archive"));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("20240307.zip")});
    }
};

// Runs without a display, since files and databases need no more than a QCoreApplication.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
