// The import of a Paradox data folder written by pxlib: what reaches the new
// store (keys, counters, text in both code pages, memos, dates, blanks,
// passwords only in the stored form), what the summary lists, and
// whole-or-nothing on a folder that cannot be taken: damaged, encrypted,
// oversized tables and things that are no table file.

#include "maintenance/Maintenance.h"
#include "ParadoxWriter.h"
#include "datastore/Password.h"
#include "datastore/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lodrin;
using lodrin::test::ParadoxWriter;
using lodrin::test::writeSchemaTable;

namespace {

using Row = QVariantMap;

// Writes a Paradox folder with awkward rows, imports it, and checks the SQLite store, the summary
// file, the log and the message boxes. writeFolder is the shared input of the value, summary and
// refusal tests: its keys, names and totals come back as literals in their checks, so a change
// there needs the same change here and below. Recorder catches what the import tells the user, and
// Store queries the result over a connection of its own. The refusal test damages a good folder
// first and compares the directory listing before and after.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Puts the kind of box before its text, so one list shows how many boxes came, in what order and
// of which kind. Log lines are kept apart, and a question is answered with no.
class Recorder : public MaintenanceFeedback
{
public:
    QStringList boxes;
    QStringList logLines;
    int steps = 0;
    void setStatus(const QString &) override {}
    void startProgress(int) override {}
    void stepProgress() override { ++steps; }
    void resetProgress() override {}
    void error(const QString &text) override { boxes.append(QStringLiteral("error|") + text); }
    void info(const QString &text) override { boxes.append(QStringLiteral("info|") + text); }
    bool ask(const QString &) override { return false; }
    void log(const QString &line) override { logLines.append(line); }
    void generalError(const QString &text) override { boxes.append(QStringLiteral("general|") + text); }
};

// 54 characters repeated 60 times make 3240, far more than the single leading byte the record
// holds, so the text has to be fetched from the .MB file.
const QString kLongMemo = s("Csendes szálláshely a Balaton partján, ősfás kerttel. ").repeated(60);

// An old data folder with a bit of everything, file names in mixed case.
// `older`: foglalas without its three late columns.
bool writeFolder(const QString &folder, int cp, bool older)
{
    // The base of the dates below: the booking checks expect 2023-07-14 and, three days on,
    // 2023-07-17. Each later write is chained with ok, so the first failure skips the rest and is
    // what the caller sees.
    const QDate day(2023, 7, 14);
    // Passwords go in as plain text here; the value test later verifies the same words against the
    // stored form. The accented name and password of the second user also test the code page.
    bool ok = writeSchemaTable(folder, QStringLiteral("felhasznalo"),
                               {{{"felhasznalo", "admin"}, {"felhasznalo_nev", s("Ödön")}, {"jelszo", "titok"},
                                 {"rendszergazda", "I"}},
                                {{"felhasznalo", s("Éva")}, {"jelszo", s("jelszó")}}},
                               cp, {}, QStringLiteral("FELHASZNALO.DB"));
    // Keys 1, 2, 2, blank and 7: three of five rows can be kept. Place 1's totals equal its
    // bookings further down, 20000 + 10000 = 30000 and 2500 + 1250 = 3750, while place 2 claims 99
    // and has no booking, so only the latter is a difference to report.
    ok = ok && writeSchemaTable(folder, QStringLiteral("ugyfel"),
                                {{{"ugyfel", 1}, {"ugyfel_nev", s("Őrség Vendégház")}, {"sorszam", 1}, {"tipus", 2},
                                  {"aktiv", "I"}, {"jutalek", 12.5}, {"ossz_dij", 30000.0}, {"ossz_jut", 3750.0},
                                  {"megjegyzes", kLongMemo}, {"szolgaltatas", s("szauna")}, {"cim_varos", s("Őriszentpéter")}},
                                 {{"ugyfel", 2}, {"ugyfel_nev", s("Tűzrakó Kúria")}, {"sorszam", 2}, {"aktiv", "N"},
                                  {"ossz_dij", 99.0}, {"ossz_jut", 0.0}},
                                 {{"ugyfel", 2}, {"ugyfel_nev", s("Ismétlődő")}, {"sorszam", 3}},
                                 {{"ugyfel_nev", s("Kulcs nélküli")}, {"sorszam", 4}},
                                 {{"ugyfel", 7}, {"ugyfel_nev", s("Üres")}, {"sorszam", 5}}},
                                cp, {}, QStringLiteral("ugyfel.db"));
    // 50 lies well above the highest key, 7, so the test can tell a counter taken from the header
    // from one worked out from the rows. This edits the finished file, hence after the table is
    // written.
    ok = ok && ParadoxWriter::setAutoIncrement(QDir(folder).filePath(QStringLiteral("ugyfel.db")), 50);
    QStringList late;
    if (older)
        late = {QStringLiteral("megjegyzes"), QStringLiteral("ar_fogl"), QStringLiteral("ar_helyszin")};
    // Booking 10 has a real 0 in letszam_gyerek and booking 11 a blank nap, to keep zero and blank
    // apart. Booking 12 names place 99, which has no row. With `older` the late columns are
    // missing from the file although booking 10 lists values for them, so one set of rows serves
    // both layouts.
    ok = ok && writeSchemaTable(folder, QStringLiteral("foglalas"),
                                {{{"foglalas", 10}, {"foglalaz", 1}, {"ugyfel", 1}, {"dat_tol", day},
                                  {"dat_ig", day.addDays(3)}, {"nap", 3}, {"foglalo", 1}, {"letszam_felnott", 2},
                                  {"letszam_gyerek", 0}, {"fizmod", 1}, {"jutalek", 12.5}, {"ossz_dij", 20000.0},
                                  {"ossz_jut", 2500.0}, {"megjegyzes", s("érkezés késő este")}, {"ar_fogl", 5000.0},
                                  {"ar_helyszin", 15000.0}},
                                 {{"foglalas", 11}, {"foglalaz", 2}, {"ugyfel", 1}, {"dat_tol", day.addDays(10)},
                                  {"ossz_dij", 10000.0}, {"ossz_jut", 1250.0}},
                                 {{"foglalas", 12}, {"foglalaz", 3}, {"ugyfel", 99}, {"ossz_dij", 500.0}}},
                                cp, late, QStringLiteral("FOGLALAS.DB"));
    // The second note has no place at all, the blank counterpart of booking 12's unknown place.
    ok = ok && writeSchemaTable(folder, QStringLiteral("ugyf_megj"),
                                {{{"ugyf_megj", 1}, {"ugyfel", 1}, {"datum", day}, {"rovid", s("Telefon")},
                                  {"megjegyzes", s("Visszahívni hétfőn")}},
                                 {{"ugyf_megj", 2}, {"rovid", s("Gazdátlan")}}},
                                cp);
    // A memo of one letter takes one byte in either code page, no more than the leading byte in
    // the record: the opposite end from kLongMemo.
    ok = ok && writeSchemaTable(folder, QStringLiteral("foglalo"),
                                {{{"foglalo", 1}, {"foglalo_nev", s("Kovács Győző")}, {"megjegyzes", s("ő")}}}, cp);
    ok = ok && writeSchemaTable(folder, QStringLiteral("tipus"), {{{"tipus", 2}, {"tipus_nev", s("Kúria")}}}, cp);
    ok = ok && writeSchemaTable(folder, QStringLiteral("fizmod"), {{{"fizmod", 1}, {"fizmod_nev", s("Átutalás")}}}, cp);
    // The time has hours, minutes and seconds that all differ, so a swapped or dropped part shows
    // in the stored text.
    ok = ok && writeSchemaTable(folder, QStringLiteral("naplo"),
                                {{{"naplo", 1}, {"felhasznalo", "admin"},
                                  {"datum", QDateTime(day, QTime(8, 30, 15))}, {"sikeres", "I"}}},
                                cp);
    // The table without a key. One true and one false show that false arrives as 0 and not as a
    // blank.
    ok = ok && writeSchemaTable(folder, QStringLiteral("emil"),
                                {{{"emil", "a@example.org"}, {"kuldve", true}}, {{"emil", "b@example.org"}, {"kuldve", false}}},
                                cp);
    return ok;
}

// Gives the first column of the first row. A statement that fails or finds nothing is printed as a
// warning and gives an invalid QVariant, while an SQL NULL gives a null one.
QVariant value(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s", qPrintable(sql));
        return QVariant();
    }
    return q.value(0);
}

// The new store, opened on its own connection for the checks.
class Store
{
public:
    explicit Store(const QString &folder)
    {
        // The connection is registered under a fixed name, so two Store objects must not exist at
        // the same time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("regiszter.sqlite")));
        db.open();
    }
    // Qt wants no handle or query on a connection when it is removed. That holds because the
    // constructor and each call keep theirs in local variables. In the tests Store is declared
    // after the temporary folder, so the connection goes before the folder is deleted.
    ~Store() { QSqlDatabase::removeDatabase(QStringLiteral("check")); }
    QVariant operator()(const QString &sql)
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("check"));
        return value(db, sql);
    }
};

// Moves every letter of a table's field names one on ("ugyfel" becomes
// "vhzgfm"): names the header still holds whole, none of them the table's.
bool garbleFieldNames(const QString &path)
{
    // Changes names in place without altering their lengths, so the rest of the header keeps its
    // positions and the table still reads as well formed.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray header = f.read(0x800);
    // The field count is two bytes, low byte first. The casts to quint8 keep a byte above 127 from
    // turning negative.
    const int fields = quint8(header[0x21]) | quint8(header[0x22]) << 8;
    // Start of the first name. With ugyfel's 37 fields it is 120 + 74 + 4 + 148 + 261 = 607.
    int at = 0x78 + 2 * fields + 4 + 4 * fields + 261;
    // Each name ends in a zero byte, so counting zeros up to the number of fields stops right
    // behind the last name. The size check ends the walk if the bytes read run out first.
    for (int names = 0; names < fields && at < header.size(); ++at) {
        if (header[at] == 0)
            ++names;
        else if (header[at] >= 'a' && header[at] < 'z')
            header[at] = char(header[at] + 1);
    }
    // Reading moved the file position, so it must return to 0 before the changed bytes are written
    // over the old ones.
    return f.seek(0) && f.write(header) == header.size();
}

// Whatever the import left beside the target.
QStringList leftovers(const QString &parent)
{
    // Hidden entries count as well, since a temporary folder whose name begins with a dot would
    // otherwise go unnoticed.
    return QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestParadoxImport : public QObject
{
    Q_OBJECT

private slots:
    void everyRowKeyAndValue_data();
    void everyRowKeyAndValue();
    void summaryListsWhatNeedsAttention();
    void longListWholeInFileCutInLog();
    void blankTextStoredAsTheProgramStoresIt();
    void refusedWholeOrNothing_data();
    void refusedWholeOrNothing();
};

void TestParadoxImport::everyRowKeyAndValue_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<bool>("older");
    // ő, ű and other letters have different bytes in 852 and 1250, so reading one code page as the
    // other would spoil the names compared in the test.
    QTest::newRow("852") << 852 << false;
    QTest::newRow("1250, older folder") << 1250 << true;
}

void TestParadoxImport::everyRowKeyAndValue()
{
    QFETCH(int, codePage);
    QFETCH(bool, older);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(writeFolder(old, codePage, older));
    const QString target = dir.filePath(QStringLiteral("uj"));

    Recorder recorder;
    QVERIFY(Maintenance(recorder).importParadox(old, target));
    // Exactly one box: a warning or error shown besides the final message fails the test even
    // though the import returned true.
    QCOMPARE(recorder.boxes.size(), 1);
    QVERIFY(recorder.boxes[0].startsWith(QStringLiteral("info|Az átvétel kész")));
    QCOMPARE(leftovers(dir.path()), (QStringList{QStringLiteral("regi"), QStringLiteral("uj")}));

    Store store(target);
    // Keys as they were; the repeated and the blank key are left out.
    QCOMPARE(store("SELECT group_concat(ugyfel) FROM (SELECT ugyfel FROM ugyfel ORDER BY ugyfel)").toString(), QStringLiteral("1,2,7"));
    // Two records have key 2; the first in file order is the one kept.
    QCOMPARE(store("SELECT ugyfel_nev FROM ugyfel WHERE ugyfel = 2").toString(), s("Tűzrakó Kúria"));
    QCOMPARE(store("SELECT cim_varos FROM ugyfel WHERE ugyfel = 1").toString(), s("Őriszentpéter"));
    QCOMPARE(store("SELECT megjegyzes FROM ugyfel WHERE ugyfel = 1").toString(), kLongMemo);
    QCOMPARE(store("SELECT szolgaltatas FROM ugyfel WHERE ugyfel = 1").toString(), s("szauna"));
    // Place 2 has no memo, which must arrive as NULL and not as an empty text.
    QVERIFY(store("SELECT megjegyzes FROM ugyfel WHERE ugyfel = 2").isNull());
    QCOMPARE(store("SELECT jutalek FROM ugyfel WHERE ugyfel = 1").toDouble(), 12.5);
    // Counters past both the highest key and the old table's own counter.
    QCOMPARE(store("SELECT seq FROM sqlite_sequence WHERE name = 'ugyfel'").toInt(), 50);
    // This table's header counter was never set, so the highest key, 12, decides.
    QCOMPARE(store("SELECT seq FROM sqlite_sequence WHERE name = 'foglalas'").toInt(), 12);

    QCOMPARE(store("SELECT count(*) FROM foglalas").toInt(), 3);
    QCOMPARE(store("SELECT dat_tol || '/' || dat_ig FROM foglalas WHERE foglalas = 10").toString(),
             QStringLiteral("2023-07-14/2023-07-17"));
    QCOMPARE(store("SELECT letszam_gyerek FROM foglalas WHERE foglalas = 10").toInt(), 0);
    // toInt gives 0 for NULL too, so the check above alone would not prove that the zero was kept.
    QVERIFY(!store("SELECT letszam_gyerek FROM foglalas WHERE foglalas = 10").isNull());
    QVERIFY(store("SELECT nap FROM foglalas WHERE foglalas = 11").isNull());
    // Columns the old table lacks must still exist in the new store, NULL in all three bookings.
    if (older) {
        QCOMPARE(store("SELECT count(*) FROM foglalas WHERE megjegyzes IS NULL AND ar_fogl IS NULL AND ar_helyszin IS NULL").toInt(), 3);
    } else {
        QCOMPARE(store("SELECT megjegyzes FROM foglalas WHERE foglalas = 10").toString(), s("érkezés késő este"));
        QCOMPARE(store("SELECT ar_helyszin FROM foglalas WHERE foglalas = 10").toDouble(), 15000.0);
    }
    // Date and time are stored as text with a space between them and seconds included.
    QCOMPARE(store("SELECT datum FROM naplo").toString(), QStringLiteral("2023-07-14 08:30:15"));
    QCOMPARE(store("SELECT group_concat(kuldve) FROM emil").toString(), QStringLiteral("1,0"));
    // No password stays readable: each is in the stored form, and the old one logs in.
    const QString admin = store("SELECT jelszo FROM felhasznalo WHERE felhasznalo = 'admin'").toString();
    // The SQL needs the accented name put in with arg, so it is built as a QString. Verifying
    // "jelszó" below succeeds only if the password was decoded from the folder's code page before
    // it was hashed.
    const QString eva = store(QStringLiteral("SELECT jelszo FROM felhasznalo WHERE felhasznalo = '%1'").arg(s("Éva"))).toString();
    QVERIFY2(admin.startsWith(QStringLiteral("$argon2id$")), qPrintable(admin));
    QCOMPARE(password::verify(admin, QStringLiteral("titok")), password::Check::Match);
    QCOMPARE(password::verify(eva, s("jelszó")), password::Check::Match);
    // In SQL, joining with NULL gives NULL, so this one comparison covers both the name and the
    // one-letter memo, whose ő is the third from the end's twin.
    QCOMPARE(store("SELECT foglalo_nev || megjegyzes FROM foglalo").toString(), s("Kovács Győzőő"));
    // The named indexes exist, made after the rows.
    QCOMPARE(store("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'idx_ugyfel_nev'").toInt(), 1);
    // INDEXED BY makes SQLite reject the statement when the index is missing or unusable, so
    // getting the name back proves that idx_sorszam exists.
    QCOMPARE(store("SELECT ugyfel_nev FROM ugyfel INDEXED BY idx_sorszam WHERE sorszam = 1").toString(), s("Őrség Vendégház"));
}

void TestParadoxImport::summaryListsWhatNeedsAttention()
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(writeFolder(old, 1250, true));
    const QString target = dir.filePath(QStringLiteral("uj"));
    QVERIFY(QDir().mkpath(target)); // an empty target folder is taken

    Recorder recorder;
    QVERIFY(Maintenance(recorder).importParadox(old, target));
    QFile f(QDir(target).filePath(QStringLiteral("atvetel.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Empty lines are dropped here and from the log below, so the comparison covers the wording
    // and order of the lines but not the spacing between them.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The log shows the same summary.
    QStringList logged = recorder.logLines;
    logged.removeAll(QString());
    QCOMPARE(logged, lines);
    const QString text = lines.join(QLatin1Char('\n'));
    // Each text must match a whole line. The pairs are records read and rows kept: ugyfel.db has 5
    // records, loses one repeated and one blank key, and shows 5 / 3. Record numbers count from 1
    // in file order, so the repeated key is record 3. Rows with an unknown or blank place are
    // reported but kept, which is why FOGLALAS.DB still shows 3 / 3.
    for (const QString &expected : {
             s("  FELHASZNALO.DB: 2 / 2"),
             s("  ugyfel.db: 5 / 3"),
             s("  FOGLALAS.DB: 3 / 3 (hiányzó oszlopok, üresen maradtak: megjegyzes, ar_fogl, ar_helyszin)"),
             s("  cimke: nincs a Paradox mappában, üresen jött létre"),
             s("Kimaradt sorok (üres vagy ismétlődő kulcs): 2"),
             s("  ugyfel.db 3. rekord: ismétlődő kulcs (ugyfel = 2)"),
             s("  ugyfel.db 4. rekord: üres kulcs (ugyfel)"),
             s("Nem létező szálláshelyhez tartozó sorok (átvéve): 2"),
             s("  FOGLALAS.DB 3. rekord (foglalas = 12): a(z) 99 szálláshely nem létezik"),
             s("  ugyf_megj.DB 2. rekord (ugyf_megj = 2): a(z) üres szálláshely nem létezik"),
             s("  ugyfel = 2 (sorszám 2, Tűzrakó Kúria): össz.díj 99.00, a foglalásoké 0.00; össz.jutalék 0.00, a foglalásoké 0.00"),
         })
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    // Place 1's totals match its bookings: not listed.
    QVERIFY(!text.contains(QStringLiteral("ugyfel = 1 (")));
}

// 250 rejected rows give a list longer than the log shows: the file must have all 250 entries, the
// log the first 100 and one line that accounts for the other 150.
void TestParadoxImport::longListWholeInFileCutInLog()
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(lodrin::test::writeMinimalFolder(old));
    // Every row without its key: each one is listed as left out.
    QVERIFY(writeSchemaTable(old, QStringLiteral("tipus"), QList<Row>(250, Row{{"tipus_nev", s("névtelen")}})));
    const QString target = dir.filePath(QStringLiteral("uj"));

    Recorder recorder;
    QVERIFY(Maintenance(recorder).importParadox(old, target));
    QFile f(QDir(target).filePath(QStringLiteral("atvetel.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Counts entries by the text that follows a record number. The heading words it differently
    // and is not counted.
    const auto leftOut = [](const QStringList &in) { return in.filter(QStringLiteral(": üres kulcs (tipus)")).size(); };
    QVERIFY(lines.contains(s("Kimaradt sorok (üres vagy ismétlődő kulcs): 250")));
    QVERIFY(lines.contains(s("  tipus.DB 250. rekord: üres kulcs (tipus)")));
    QCOMPARE(leftOut(lines), 250);
    QCOMPARE(leftOut(recorder.logLines), 100);
    QVERIFY(recorder.logLines.contains(s("  … és további 150 sor: a teljes lista az atvetel.txt fájlban olvasható.")));
    // The lists were written beside the store as they came; none stays there.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("atvetel.txt"), QStringLiteral("regiszter.sqlite")}));
}

// A text field cleared in the old program can keep its old bytes behind a
// leading zero. It arrives blank as the program stores a blank: NULL, never
// an empty text, which the program's own blanks (IS NULL) would not match.
void TestParadoxImport::blankTextStoredAsTheProgramStoresIt()
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(lodrin::test::writeMinimalFolder(old));
    // No code page is given, so the table is written in the default 1250; the byte search below
    // depends on that.
    QVERIFY(writeSchemaTable(old, QStringLiteral("tipus"),
                             {{{"tipus", 1}, {"tipus_nev", s("Törölt név")}}, {{"tipus", 2}, {"tipus_nev", s("Panzió")}}}));
    const QString tipus = QDir(old).filePath(QStringLiteral("tipus.DB"));
    QFile f(tipus);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The name is looked up as raw bytes, with ö as F6 in code page 1250. Its position in the file
    // is where the text field begins.
    const qint64 at = f.readAll().indexOf(QByteArray("T\xf6r\xf6lt"));
    f.close();
    // indexOf gives -1 when the bytes are not found, and patching must not go ahead then.
    QVERIFY(at > 0);
    // Only the first letter becomes zero; the remaining letters stay in the record behind it.
    QVERIFY(ParadoxWriter::patch(tipus, at, QByteArray(1, '\0')));
    const QString target = dir.filePath(QStringLiteral("uj"));

    Recorder recorder;
    QVERIFY(Maintenance(recorder).importParadox(old, target));
    Store store(target);
    // A count of 1 shows that the untouched row did not turn blank as well; the next check shows
    // that the blank one is row 1.
    QCOMPARE(store("SELECT count(*) FROM tipus WHERE tipus_nev IS NULL").toInt(), 1);
    QCOMPARE(store("SELECT tipus FROM tipus WHERE tipus_nev IS NULL").toInt(), 1);
    QCOMPARE(store("SELECT tipus_nev FROM tipus WHERE tipus = 2").toString(), s("Panzió"));
    // No text column of any table holds an empty text.
    for (const TableDef &t : schema::tables())
        for (const ColumnDef &c : t.columns)
            if (c.type == FieldType::Text || c.type == FieldType::Memo)
                QCOMPARE(store(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ''").arg(t.name, c.name)).toInt(), 0);
}

void TestParadoxImport::refusedWholeOrNothing_data()
{
    // The fault name picks the branch that damages the folder, and every part listed in expected
    // must occur in the single error message: usually the file concerned and the reason.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("booking table cut short") << "cut" << QStringList{QStringLiteral("FOGLALAS.DB"), QStringLiteral("csonka"), QStringLiteral("rekordnál")};
    QTest::newRow("memo past the .MB") << "memo" << QStringList{QStringLiteral("ugyfel.db"), QStringLiteral("1. rekordnál"), QStringLiteral("ugyfel.MB")};
    QTest::newRow("encrypted table") << "encrypted" << QStringList{QStringLiteral("FOGLALAS.DB"), s("titkosított")};
    QTest::newRow("field names unreadable") << "names" << QStringList{QStringLiteral("ugyfel.db"), s("mező neve nem olvasható")};
    QTest::newRow("field names none of the table's") << "garbled" << QStringList{QStringLiteral("ugyfel.db"), QStringLiteral("kulcsoszlop")};
    QTest::newRow("no column of a keyless table") << "garbledemil" << QStringList{QStringLiteral("emil.DB"), QStringLiteral("egyetlen oszlopa")};
    QTest::newRow("record count past the file") << "count" << QStringList{QStringLiteral("FOGLALAS.DB"), QStringLiteral("rekordot jelez")};
    QTest::newRow("folder in place of a table") << "folder" << QStringList{QStringLiteral("ugyf_megj.DB"), QStringLiteral("mappa")};
    QTest::newRow("named pipe in place of a table") << "fifo" << QStringList{QStringLiteral("FOGLALAS.DB"), s("nevesített cső")};
    QTest::newRow("link loop in place of a table") << "loop" << QStringList{QStringLiteral("ugyfel.db"), s("körbe mutató")};
    // A missing file is reported under the catalogue's name with .DB, while the next row, where
    // the file exists, expects the name as it is spelled in the folder.
    QTest::newRow("no users table") << "nousers" << QStringList{QStringLiteral("felhasznalo.DB"), s("belépni")};
    QTest::newRow("no user in it") << "emptyusers" << QStringList{QStringLiteral("FELHASZNALO.DB"), s("belépni")};
    QTest::newRow("target not empty") << "target" << QStringList{s("nem üres")};
    QTest::newRow("no such folder") << "nofolder" << QStringList{s("nem létezik")};
}

void TestParadoxImport::refusedWholeOrNothing()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // Not const, because the last fault points it at another folder. oldFile captures it by
    // reference and so follows such a change.
    QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(writeFolder(old, 852, false));
    const QString target = dir.filePath(QStringLiteral("uj"));
    const auto oldFile = [&old](const char *name) { return QDir(old).filePath(QLatin1String(name)); };
    if (fault == QLatin1String("encrypted")) {
        // One nonzero byte in the header is the whole change; the records themselves stay as they
        // were written.
        QVERIFY(ParadoxWriter::patch(oldFile("FOGLALAS.DB"), 0x25, QByteArray(1, '\x5a')));
    } else if (fault == QLatin1String("names")) {
        // Control bytes over the names of ugyfel's 37 fields, which follow the field
        // types, the table name's pointer, one pointer per field and the table name.
        QVERIFY(ParadoxWriter::patch(oldFile("ugyfel.db"), 0x78 + 2 * 37 + 4 + 4 * 37 + 261, QByteArray(300, '\x01')));
    } else if (fault == QLatin1String("garbled")) {
        QVERIFY(garbleFieldNames(oldFile("ugyfel.db")));
    } else if (fault == QLatin1String("garbledemil")) {
        // emil has no key, so there is no missing key column to complain about, and the message
        // has to come from finding none of its columns.
        QVERIFY(garbleFieldNames(oldFile("emil.DB")));
    } else if (fault == QLatin1String("count")) {
        // The four bytes, low byte first, make 0x7fffffff, a count of 2147483647 records in a file
        // that holds three.
        QVERIFY(ParadoxWriter::patch(oldFile("FOGLALAS.DB"), 6, QByteArray("\xff\xff\xff\x7f", 4)));
    } else if (fault == QLatin1String("folder")) {
        // The file has to go first, since a folder cannot be made under a name already in use.
        QVERIFY(QFile::remove(oldFile("ugyf_megj.DB")));
        QVERIFY(QDir().mkdir(oldFile("ugyf_megj.DB")));
    } else if (fault == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(oldFile("FOGLALAS.DB")));
        // Opening a pipe for reading normally waits for a writer, and none comes here, so an
        // import that opened it like a file would hang instead of reporting it.
        QCOMPARE(mkfifo(QFile::encodeName(oldFile("FOGLALAS.DB")).constData(), 0600), 0);
    } else if (fault == QLatin1String("loop")) {
        const QByteArray link = QFile::encodeName(oldFile("ugyfel.db"));
        QVERIFY(QFile::remove(oldFile("ugyfel.db")));
        // The link points to its own path, so following it never reaches a file. The path was
        // encoded before the table was removed and serves as both name and destination.
        QCOMPARE(symlink(link.constData(), link.constData()), 0);
    } else if (fault == QLatin1String("cut")) {
        // The reverse of the count fault: the header still says three records, but only 100 bytes
        // are left after the first 2048.
        QVERIFY(QFile::resize(QDir(old).filePath(QStringLiteral("FOGLALAS.DB")), 2048 + 100));
    } else if (fault == QLatin1String("memo")) {
        // The table itself stays whole; its first record still refers to the long memo, whose text
        // no longer fits in the 4096 bytes left. Hence record 1 and the .MB name in the expected
        // message.
        QVERIFY(QFile::resize(QDir(old).filePath(QStringLiteral("ugyfel.MB")), 4096));
    } else if (fault == QLatin1String("nousers")) {
        QVERIFY(QFile::remove(QDir(old).filePath(QStringLiteral("FELHASZNALO.DB"))));
    } else if (fault == QLatin1String("emptyusers")) {
        // Writes a valid table with no rows over the existing one, so the file is found and read
        // but holds nobody who could log in.
        QVERIFY(writeSchemaTable(old, QStringLiteral("felhasznalo"), {}, 852, {}, QStringLiteral("FELHASZNALO.DB")));
    } else if (fault == QLatin1String("target")) {
        // A single unrelated file is enough to make the target count as not empty.
        QVERIFY(QDir().mkpath(target));
        QFile f(QDir(target).filePath(QStringLiteral("valami.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (fault == QLatin1String("nofolder")) {
        old = dir.filePath(QStringLiteral("nincs"));
    }
    // Taken after the fault is in place, because the target fault creates the target itself and a
    // fixed list would not fit every row.
    const QStringList before = leftovers(dir.path());

    Recorder recorder;
    QVERIFY(!Maintenance(recorder).importParadox(old, target));
    // One refusal must give one box, and the check below wants it to be an error.
    QCOMPARE(recorder.boxes.size(), 1);
    const QString box = recorder.boxes[0];
    QVERIFY2(box.startsWith(QStringLiteral("error|Az átvétel nem sikerült")), qPrintable(box));
    for (const QString &part : std::as_const(expected))
        QVERIFY2(box.contains(part), qPrintable(box + QStringLiteral(" / ") + part));
    // Nothing new beside the old folder: no target, no temporary folder.
    QCOMPARE(leftovers(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestParadoxImport)
#include "tst_paradoximport.moc"
