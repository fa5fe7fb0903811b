// The newsletter list: our table and the sender's Paradox file emil.DB.

#include "datastore/Database.h"
#include "common/FileSizeLimit.h"
#include "shell/core/Newsletter.h"
#include "datastore/Temporary.h"
#include "common/TestStore.h"

#include <QDir>
#include <QStringDecoder>
#include <QtTest>

#include <sys/stat.h>

extern "C" {
#include <paradox.h>
}

using namespace lodrin;

namespace {

// The sender's view of emil.DB: "emil|nev|kuldve|csoport|vnev|knev|honap|nap"
// per record, "<null>" for a blank field.
QStringList readParadox(const QString &path)
{
    // The empty handler swallows pxlib's messages, and the null allocators leave it on its own.
    // Failure therefore shows in return values alone, and a document made here needs PX_delete on
    // both ways out.
    pxdoc_t *doc = PX_new2([](pxdoc_t *, int, const char *, void *) {}, nullptr, nullptr, nullptr);
    // A file that does not open gives the single entry "!open" instead of failing the test, so a
    // caller can still compare the state before and after.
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
        // The type number and the length run together: type 1 (alpha) with length 100 makes
        // "emil:1100", and type 4 (long) with length 4 makes "csoport:44".
        header.append(QStringLiteral("%1:%2%3").arg(QString::fromLatin1(fields[i].px_fname)).arg(int(fields[i].px_ftype)).arg(fields[i].px_flen));
        size += fields[i].px_flen;
    }
    out.append(header.join(QLatin1Char(' ')));
    QStringDecoder cp1250("windows-1250");
    // The buffer must hold a whole record, which is the sum of the field lengths:
    // 100+100+1+4+50+50+4+4 = 313 bytes for the expected header.
    QByteArray record(size, '\0');
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        PX_get_record(doc, r, record.data());
        QStringList values;
        char *at = record.data();
        for (int i = 0; i < n; ++i) {
            if (fields[i].px_ftype == pxfAlpha) {
                char *value = nullptr;
                // The getters return a positive number for a value and 0 for a blank field, so a
                // stored 0 and a blank stay apart.
                values.append(PX_get_data_alpha(doc, at, fields[i].px_flen, &value) > 0 ? cp1250.decode(QByteArray(value)) : QStringLiteral("<null>"));
                // pxlib allocates the text with the document's allocator, so it has to go back
                // through the same document's free.
                if (value)
                    doc->free(doc, value);
            } else if (fields[i].px_ftype == pxfLong) {
                long v = 0;
                values.append(PX_get_data_long(doc, at, 4, &v) > 0 ? QString::number(v) : QStringLiteral("<null>"));
            } else {
                // Other types are read as one byte, which fits kuldve, the single field of the
                // expected header that is neither alpha nor long.
                char v = 0;
                values.append(PX_get_data_byte(doc, at, 1, &v) > 0 ? QString::number(int(v)) : QStringLiteral("<null>"));
            }
            // Fields lie one after another without gaps, so the step is needed for a blank field
            // as well.
            at += fields[i].px_flen;
        }
        out.append(values.join(QLatin1Char('|')));
    }
    PX_close(doc);
    PX_delete(doc);
    return out;
}

const QString kParadoxHeader = QStringLiteral("emil:1100 nev:1100 kuldve:91 csoport:44 vnev:150 knev:150 honap:44 nap:44");

// In code point order, whatever the locale.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the process's umask for a scope.
class Umask
{
public:
    // umask returns the mask it replaces, so one call both sets the new one and saves the old.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

// Checks rebuildNewsletterList on its two results, the emil table and emil.DB in the store's
// folder. A test fills ugyfel in a store of its own, runs the rebuild and then reads the results
// back.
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
        // Null, spaces and an empty string count alike as no address, and the rebuild still
        // succeeds with 0 rows.
        QTest::newRow("no address at all") << QList<QVariantList>{{"Alma", null, null}, {"Barack", "   ", ""}}
                                           << QStringList();
        QTest::newRow("the same address twice")
            << QList<QVariantList>{{"Alma", "a@x.hu", null}, {"Barack", "a@x.hu", null}}
            << QStringList{QStringLiteral("a@x.hu|Alma"), QStringLiteral("a@x.hu|Barack")};
        // The contact's address wins: Cseresznye has both and keeps the contact's, while Barack's
        // two spaces count as blank and give way to the owner's.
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
        // A row of an earlier run, already marked 1 in kuldve; the comparisons below fail if the
        // rebuild leaves it in.
        QVERIFY(store.exec(QStringLiteral("INSERT INTO emil (emil, nev, kuldve) VALUES ('regi@x.hu', 'Régi', 1)")));
        int n = 0;
        for (const QVariantList &p : places)
            QVERIFY(store.insert(QStringLiteral("ugyfel"), place(++n, p[0].toString(), p[1], p[2])) > 0);

        QString error;
        QList<double> progress;
        QCOMPARE(rebuildNewsletterList(store.db, &error, [&](double done) { progress.append(done); }),
                 std::optional<int>(int(list.size())));
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // value() on an empty list gives 0.0, so this also fails when progress was not reported,
        // even for a list of no rows.
        QCOMPARE(progress.value(progress.size() - 1), 1.0);
        QCOMPARE(store.rows(QStringLiteral("SELECT emil, nev FROM emil ORDER BY rowid")), list);
        // DISTINCT folds rows with equal defaults into one, but an empty table gives no row at
        // all, hence the condition.
        if (!list.isEmpty())
            QCOMPARE(store.rows(QStringLiteral("SELECT DISTINCT kuldve, csoport, vnev, knev, honap, nap FROM emil")),
                     QStringList{QStringLiteral("0|0|||0|0")});
        QStringList sender = readParadox(QDir(store.folder()).filePath(QStringLiteral("emil.DB")));
        QCOMPARE(sender.takeFirst(), kParadoxHeader);
        // The file has the table's rows in the same order; vnev and knev, which print as nothing
        // from the table, are blank fields there.
        QStringList expected;
        for (const QString &row : list)
            expected.append(row + QStringLiteral("|0|0|<null>|<null>|0|0"));
        QCOMPARE(sender, expected);
    }

    void theSendersFileSpeaksCodePage1250()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        // Longer than the sender's field where the store lets it be (a
        // folder's file takes what an older program wrote); a server keeps
        // to the column's length.
        const QString longName = QStringLiteral("Őrségi Tündérkert Vendégház ")
                                 + QString(test::TestStore::onServer() ? 47 : 90, QLatin1Char('x'));
        // The first part has 28 characters, so in a folder's store the name is 28 + 90 = 118 long
        // and reaches the file cut to 100. On a server it is 28 + 47 = 75 and stays whole. In
        // windows-1250 a character takes one byte, so 100 characters fill the field exactly.
        QVERIFY(store.insert(QStringLiteral("ugyfel"), place(1, longName, QStringLiteral("ős@x.hu"), QVariant())) > 0);
        QString error;
        QCOMPARE(rebuildNewsletterList(store.db, &error), std::optional<int>(1));
        const QStringList sender = readParadox(QDir(store.folder()).filePath(QStringLiteral("emil.DB")));
        QCOMPARE(sender.value(1), QStringLiteral("ős@x.hu|%1|0|0|<null>|<null>|0|0").arg(longName.left(100)));
    }

    void aListOfSeveralBlocksReadsWhole()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        // At 313 bytes a record, 130 records take 40,690 bytes, more than the 32 KB that a Paradox
        // block can hold at most.
        QVERIFY(store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130) "
                                          "INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev, kapcs_emil) "
                                          "SELECT i, i, 'Hely ' || i, 'h' || i || '@x.hu' FROM n")));
        QString error;
        QCOMPARE(rebuildNewsletterList(store.db, &error), std::optional<int>(130));
        QStringList sender = readParadox(QDir(store.folder()).filePath(QStringLiteral("emil.DB")));
        QCOMPARE(sender.takeFirst(), kParadoxHeader);
        QStringList expected;
        for (int i = 1; i <= 130; ++i)
            expected.append(QStringLiteral("h%1@x.hu|Hely %1|0|0|<null>|<null>|0|0").arg(i));
        QCOMPARE(sender, expected);
    }

    void theListAndTheFileChangeTogetherOrNotAtAll_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason"); // part of the message
        QTest::newRow("the store refuses the list") << "refused" << "zárolt sor";
        QTest::newRow("a full disk") << "disk" << "emil.DB";
        QTest::newRow("emil.DB cannot be replaced") << "replace" << "emil.DB";
        QTest::newRow("the list cannot be committed") << "commit" << test::TestStore::refusedAtCommitMessage();
    }

    void theListAndTheFileChangeTogetherOrNotAtAll()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        test::TestStore store;
        QVERIFY(store.isValid());
        QVERIFY(store.insert(QStringLiteral("ugyfel"), place(1, QStringLiteral("Alma"), QStringLiteral("a@x.hu"), QVariant())) > 0);
        QString error;
        // A good run first, so that there is a list and a file whose survival can be checked.
        QVERIFY(rebuildNewsletterList(store.db, &error));
        const QString paradox = QDir(store.folder()).filePath(QStringLiteral("emil.DB"));
        // Enough places that emil.DB outgrows what the store needs for its part.
        QVERIFY(store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                          "INSERT INTO ugyfel (ugyfel, sorszam, ugyfel_nev, kapcs_emil) "
                                          "SELECT i, i, 'H' || i, 'h' || i || '@x.hu' FROM n")));
        if (failure == QLatin1String("refused")) {
            QVERIFY(store.refuse(QStringLiteral("BEFORE INSERT ON emil")));
        } else if (failure == QLatin1String("replace")) {
            // A folder with something in it now stands under the file's name, and a file cannot be
            // renamed over it.
            QVERIFY(QFile::remove(paradox) && QDir().mkdir(paradox));
            QFile inside(QDir(paradox).filePath(QStringLiteral("x")));
            QVERIFY(inside.open(QIODevice::WriteOnly));
        } else if (failure == QLatin1String("commit")) {
            QVERIFY(store.refuseAtCommit(QStringLiteral("emil")));
        }
        // Taken after the failure is set up, so that its own changes to the folder do not count.
        const QStringList listBefore = store.rows(QStringLiteral("SELECT emil FROM emil"));
        const QStringList fileBefore = readParadox(paradox);
        const QStringList folderBefore = filesIn(store.folder());
        std::optional<int> result;
        if (failure == QLatin1String("disk")) {
            // The file for 3000 places needs at least 3000 × 313 = 939,000 bytes, while the limit
            // is the store's size plus 409,600. The block ends the limit before the checks below
            // read anything.
            test::FileSizeLimit full(QFileInfo(Database::storePath(store.folder())).size() + 400 * 1024);
            result = rebuildNewsletterList(store.db, &error);
        } else {
            result = rebuildNewsletterList(store.db, &error);
        }
        QCOMPARE(result, std::nullopt);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(store.rows(QStringLiteral("SELECT emil FROM emil")), listBefore);
        QCOMPARE(readParadox(paradox), fileBefore);
        // Temporary files left behind would show up here.
        QCOMPARE(filesIn(store.folder()), folderBefore);
    }

    void leftoversOfAKilledRunGo()
    {
        test::TestStore store;
        QVERIFY(store.isValid());
        const QDir folder(store.folder());
        // Three names decide what may go. Six characters after the last dot with nobody holding
        // the file is a leftover. The same pattern held by a live TemporaryFile stays, so running
        // has to outlive the rebuild. A longer ending does not fit the pattern and stays too.
        QFile killed(folder.filePath(QStringLiteral(".emil.DB.AbC123")));
        QVERIFY(killed.open(QIODevice::WriteOnly));
        killed.close();
        const TemporaryFile running(folder.filePath(QStringLiteral(".emil.DB.XXXXXX")));
        QVERIFY(running.isValid());
        QFile other(folder.filePath(QStringLiteral(".emil.DB.hosszabb")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        QString error;
        QVERIFY2(rebuildNewsletterList(store.db, &error), qPrintable(error));
        QStringList left{QStringLiteral(".emil.DB.hosszabb"), QFileInfo(running.path()).fileName(),
                         QStringLiteral("emil.DB")};
        if (!test::TestStore::onServer())
            left.append(QStringLiteral("regiszter.sqlite"));
        std::sort(left.begin(), left.end());
        QCOMPARE(filesIn(store.folder()), left);
    }

    void theFileIsMadeWithTheUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        // The mode is 0666 less the umask's bits: 0666 & ~022 = 0644, and 0666 & ~027 = 0640.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("027") << 027 << 0640;
    }

    void theFileIsMadeWithTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        test::TestStore store;
        QVERIFY(store.isValid());
        // Set after the store is made, so that the mask bears on the rebuild and not on the
        // store's own files.
        const Umask scope{mode_t(umask)};
        QString error;
        QVERIFY2(rebuildNewsletterList(store.db, &error), qPrintable(error));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(QDir(store.folder()).filePath(QStringLiteral("emil.DB"))).constData(), &st), 0);
        // The mask drops the file type bits from st_mode.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }
};

// No widget is used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNewsletter)
#include "tst_newsletter.moc"
