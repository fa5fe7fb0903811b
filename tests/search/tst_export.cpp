// The delimited export writer on small stores: the file format byte for byte,
// the register exported in its order and under its filter, a stop part-way,
// a failed export that leaves the older file alone, and characters that code
// page 1250 cannot hold.

#include "search/DelimitedWriter.h"
#include "datastore/Query.h"
#include "SearchTest.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin;
using namespace lodrin::test;
using search::DelimitedFormat;
using search::ExportOutcome;
using search::writeDelimited;

namespace {

// Two places; the second has a blank commission and remark, and quotes of
// both kinds in its name.
bool addTwoPlaces(TestStore &store)
{
    // insert() counts as done when it returns more than 0, and a failed first insert skips the
    // second. Row 8 names no jutalek and no megjegyzes, which is how they come to be blank.
    return store.insert(QStringLiteral("ugyfel"), {{"sorszam", 7}, {"ugyfel_nev", QStringLiteral("Tölgyes")},
                                                    {"jutalek", 7.5}, {"megjegyzes", QStringLiteral("Csendes")}}) > 0
           && store.insert(QStringLiteral("ugyfel"),
                           {{"sorszam", 8}, {"ugyfel_nev", QStringLiteral("A \"Bükk\" l'ház")}}) > 0;
}

// Three bookings: a date and a long amount; no date and a third; a date and no amount.
bool addThreeBookings(TestStore &store)
{
    // 1.0 makes this a real division. Its digits never end, so the export has to cut them, while
    // 1234567.891 shows whether large numbers get grouped or shortened.
    return store.exec(QStringLiteral("INSERT INTO foglalas (foglalaz, ugyfel, dat_tol, ossz_dij) VALUES "
                                     "(1, 7, '2026-12-15', 1234567.891), (2, 7, NULL, 1.0 / 3), "
                                     "(3, 7, '2027-01-02', NULL)"));
}

// Turns an expected text into the bytes the file should hold. The code page is given by name
// because QStringConverter::Encoding has no value for it.
QByteArray cp1250(const QString &text)
{
    QStringEncoder encode("windows-1250");
    return encode(text);
}

} // namespace

// Tests writeDelimited() on plain queries and on the register's table. init() gives every test and
// every data row a new store with places 7 and 8 and three bookings, so a test that calls
// addFourPlaces() works on six places, with sorszam 1 to 4, 7 and 8.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void format_data();
    void format();
    void hungarianLettersInCodePage1250WithoutMark();
    void registerInItsOrderUnderItsFilter();
    void stopPartWay();
    void rowsAsTheRegisterHoldsThem();
    void failedExportKeepsTheOlderFile();
    void charactersOutsideTheCodePage();
    void bareNameGoesToTheWorkingFolder();

private:
    std::unique_ptr<TestStore> m_store;
    // One folder for the whole run, removed with the object. Files stay in it between tests, so
    // each test uses its own file name; format() writes the same name again for each data row.
    QTemporaryDir m_dir;
};

void TestExport::init()
{
    m_store = std::make_unique<TestStore>();
    QVERIFY(m_store->isValid());
    QVERIFY(addTwoPlaces(*m_store));
    QVERIFY(addThreeBookings(*m_store));
}

// Each expected value is the entire file. A separator follows every field, the last one included,
// and every line ends in CR LF, the last one included.
void TestExport::format_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("expected");

    const QString places = QStringLiteral("SELECT sorszam, ugyfel_nev, jutalek, megjegyzes FROM ugyfel ORDER BY sorszam");
    // The number 7.5 is written with a decimal comma as "7,5". In the name of place 8 each double
    // quote becomes two, while the apostrophe stays single.
    QTest::newRow("defaults; a memo is BLOB, also when empty; a qualifier inside is doubled")
        << places << ";" << "\""
        << "\"sorszam\";\"ugyfel_nev\";\"jutalek\";\"megjegyzes\";\r\n"
           "\"7\";\"Tölgyes\";\"7,5\";\"BLOB\";\r\n"
           "\"8\";\"A \"\"Bükk\"\" l'ház\";\"\";\"BLOB\";\r\n";
    // The doubling follows the qualifier in use: now l'ház becomes l''ház and the double quotes
    // are left alone.
    QTest::newRow("tab and apostrophe")
        << places << "\t" << "'"
        << "'sorszam'\t'ugyfel_nev'\t'jutalek'\t'megjegyzes'\t\r\n"
           "'7'\t'Tölgyes'\t'7,5'\t'BLOB'\t\r\n"
           "'8'\t'A \"Bükk\" l''ház'\t''\t'BLOB'\t\r\n";
    // Place 7 gives "7,Tölgyes,7,5,BLOB,", five values under four headings, since nothing encloses
    // the number. With no qualifier there is nothing to double either.
    QTest::newRow("none with comma: the decimal comma splits the number, values as they are")
        << places << "," << ""
        << "sorszam,ugyfel_nev,jutalek,megjegyzes,\r\n"
           "7,Tölgyes,7,5,BLOB,\r\n"
           "8,A \"Bükk\" l'ház,,BLOB,\r\n";
    // A third comes out as 0, followed by fifteen threes. A null keeps its place as an empty pair
    // of qualifiers, so later fields do not shift.
    QTest::newRow("dates short, numbers to 15 digits ungrouped, null date and number empty")
        << QStringLiteral("SELECT foglalaz, dat_tol, ossz_dij FROM foglalas ORDER BY foglalaz") << ";" << "\""
        << "\"foglalaz\";\"dat_tol\";\"ossz_dij\";\r\n"
           "\"1\";\"2026. 12. 15.\";\"1234567,891\";\r\n"
           "\"2\";\"\";\"0,333333333333333\";\r\n"
           "\"3\";\"2027. 01. 02.\";\"\";\r\n";
    // The bookings are numbered from 1, so the condition matches none of them.
    QTest::newRow("an empty result gives the header alone")
        << QStringLiteral("SELECT foglalaz, dat_tol FROM foglalas WHERE foglalaz < 0") << ";" << "\""
        << "\"foglalaz\";\"dat_tol\";\r\n";
}

void TestExport::format()
{
    QFETCH(QString, sql);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QFETCH(QString, expected);

    Query query(m_store->db);
    query.setSql(sql);
    // Has to be set before open(). It makes the writer put BLOB in place of the remark's text; the
    // booking statements have no such field and open all the same.
    query.setFieldType(QStringLiteral("megjegyzes"), FieldType::Memo);
    QVERIFY2(query.open(), qPrintable(query.lastError()));
    const QString path = m_dir.filePath(QStringLiteral("out.csv"));
    // Only the first character of the separator column is used, while the qualifier stays a string
    // because it may be empty.
    const ExportOutcome outcome = writeDelimited(query, path, DelimitedFormat{separator.at(0), qualifier});
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // Comparing raw bytes checks the encoding and the line ends along with the text.
    QCOMPARE(fileBytes(path), cp1250(expected));
}

void TestExport::hungarianLettersInCodePage1250WithoutMark()
{
    Query query(m_store->db);
    query.setSql(QStringLiteral("SELECT 'Őrség Űrhajó ő ű' AS nev"));
    QVERIFY(query.open());
    const QString path = m_dir.filePath(QStringLiteral("hu.csv"));
    // The empty braces ask for the default format, a semicolon and double quotes, as the expected
    // bytes show.
    QVERIFY(writeDelimited(query, path, {}).ok);
    // Ő is D5, é E9, Ű DB, ó F3, ő F5 and ű FB, one byte each, and the file starts with the quote
    // itself, without a byte order mark. In C++ a hex escape takes in all hex digits after it, so
    // each one here must be followed by another kind of character.
    QCOMPARE(fileBytes(path), QByteArray("\"nev\";\r\n\"\xD5rs\xE9g \xDBrhaj\xF3 \xF5 \xFB\";\r\n"));
}

void TestExport::registerInItsOrderUnderItsFilter()
{
    QVERIFY(addFourPlaces(*m_store));
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    // Order and filter are set before open(), so the first rows read already follow them.
    places.setOrderFields({QStringLiteral("ugyfel_nev")});
    QVERIFY(places.setFilter(QStringLiteral("(aktiv='I')")));
    QVERIFY(places.setFiltered(true));
    QVERIFY(places.open());
    int currentChanges = 0;
    // Connected after open(), so that only changes made from here on are counted.
    connect(&places, &Dataset::currentChanged, this, [&] { ++currentChanges; });

    const QString path = m_dir.filePath(QStringLiteral("register.csv"));
    const ExportOutcome outcome = writeDelimited(places, path, {});
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // The header is not counted. Places 1, 3 and 4 pass the filter; 2 is inactive, and 7 and 8
    // were stored without the flag.
    QCOMPARE(outcome.rows, 3);

    const QStringList lines = exportedLines(path);
    QCOMPARE(lines.size(), 4);
    // Every line, the header too, has one separator per field.
    for (const QString &line : lines)
        QCOMPARE(line.count(QLatin1Char(';')), places.fields().size());
    // A plain split is enough because no value in these rows contains a semicolon.
    const QStringList header = lines.at(0).split(QLatin1Char(';'));
    // The columns are found by the captions of the register, which stand in the header in place of
    // field names such as ugyfel_nev.
    const int name = header.indexOf(QStringLiteral("\"szálláshely\""));
    const int type = header.indexOf(QStringLiteral("\"típus\""));
    const int area = header.indexOf(QStringLiteral("\"terület\""));
    QVERIFY(name >= 0 && type >= 0 && area >= 0);
    QStringList shown;
    for (const QString &line : lines.mid(1)) {
        const QStringList v = line.split(QLatin1Char(';'));
        shown.append(v.at(name) + QLatin1Char('/') + v.at(type) + QLatin1Char('/') + v.at(area));
    }
    // Type and area appear by name and not by code, and a place without an area gives an empty
    // field. Ároktő comes before Fenyő, which an order by plain character codes would turn round.
    QCOMPARE(shown, (QStringList{QStringLiteral("\"Ároktő Vendégház\"/\"Apartman\"/\"Balaton\""),
                                 QStringLiteral("\"Fenyő Lak\"/\"Apartman\"/\"Balaton\""),
                                 QStringLiteral("\"Fenyő Panzió\"/\"Panzió\"/\"\"")}));
    // The grid was not moved row by row; it is told once where the walk ended.
    QCOMPARE(currentChanges, 1);
    // Record numbers start at 1, so 3 is the last of the three rows.
    QCOMPARE(places.recNo(), 3);
}

void TestExport::stopPartWay()
{
    QVERIFY(addFourPlaces(*m_store));
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());

    // The writer gets the address of this flag, so it must outlive the call.
    std::atomic<bool> stop{false};
    const QString path = m_dir.filePath(QStringLiteral("stopped.csv"));
    // The progress callback receives the number of rows written and raises the flag when it
    // reaches 2; the writer then ends before the third row.
    const ExportOutcome outcome = writeDelimited(
        places, path, {}, [&](int written) { stop = written == 2; }, &stop);
    // A stop is not a failure: ok stays true, and stopped alone tells the two endings apart.
    QVERIFY(outcome.ok);
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.rows, 2);
    const QStringList lines = exportedLines(path);
    // The header and places 1 and 2. No filter is set here, so the inactive second place is
    // written too.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(2).contains(QStringLiteral("\"Tölgyes Ház\"")));
    // Left where it stopped: on the first row not written.
    QCOMPARE(places.value(QStringLiteral("sorszam")).toInt(), 3);
}

void TestExport::rowsAsTheRegisterHoldsThem()
{
    QVERIFY(addFourPlaces(*m_store));
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());
    // Stored behind the register's back: it shows the rows it read, until refreshed.
    QVERIFY(m_store->exec(QStringLiteral("INSERT INTO ugyfel (sorszam, ugyfel_nev) VALUES (0, 'Új hely')")));

    const QString path = m_dir.filePath(QStringLiteral("behind.csv"));
    QVERIFY(writeDelimited(places, path, {}).ok);
    QStringList names;
    // Takes the second field of the line, the name.
    for (const QString &line : exportedLines(path).mid(1))
        names.append(line.section(QLatin1Char(';'), 1, 1));
    // All six places in sorszam order. The new one has sorszam 0 and would stand first if the
    // export read the table again.
    QCOMPARE(names, (QStringList{QStringLiteral("\"Fenyő Lak\""), QStringLiteral("\"Tölgyes Ház\""),
                                 QStringLiteral("\"Ároktő Vendégház\""), QStringLiteral("\"Fenyő Panzió\""),
                                 QStringLiteral("\"Tölgyes\""), QStringLiteral("\"A \"\"Bükk\"\" l'ház\"")}));
}

void TestExport::failedExportKeepsTheOlderFile()
{
    // Adds 200 places, numbers 100 to 299, so that the register cannot hold them all after reading
    // its first page.
    QVERIFY(m_store->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
        "INSERT INTO ugyfel (sorszam, ugyfel_nev) SELECT i, 'Hely ' || i FROM n")));
    Table places(m_store->db, QStringLiteral("ugyfel"));
    setUpPlacesTable(places);
    QVERIFY(places.open());
    // The rows beyond the first page can no longer be read.
    QVERIFY(m_store->exec(QStringLiteral("DROP TABLE ugyfel")));

    // A folder of its own, because the file listing below must show this test's files and no
    // others.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("older.csv"));
    {
        // The inner block closes the file before the export starts, so its bytes are on disk and
        // no open handle is in the way.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older export\r\n");
    }
    const ExportOutcome outcome = writeDelimited(places, path, {});
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(QStringLiteral("ugyfel")), qPrintable(outcome.error));
    QCOMPARE(fileBytes(path), QByteArray("older export\r\n"));
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("older.csv")});

    // The subfolder does not exist, so no file can be made there. A message is required, but its
    // wording is left open.
    const ExportOutcome unwritable = writeDelimited(places, dir.filePath(QStringLiteral("nincs/ilyen.csv")), {});
    QVERIFY(!unwritable.ok);
    QVERIFY(!unwritable.error.isEmpty());
}

void TestExport::charactersOutsideTheCodePage()
{
    QVERIFY(m_store->exec(QStringLiteral("UPDATE ugyfel SET ugyfel_nev = 'Дача €' WHERE sorszam = 8")));
    Query query(m_store->db);
    query.setSql(QStringLiteral("SELECT sorszam, ugyfel_nev FROM ugyfel ORDER BY sorszam"));
    QVERIFY(query.open());
    const QString path = m_dir.filePath(QStringLiteral("cyr.csv"));
    const ExportOutcome outcome = writeDelimited(query, path, {});
    QVERIFY(outcome.ok);
    // Counted by character: the four Cyrillic letters. The euro sign is part of code page 1250 and
    // is not counted.
    QCOMPARE(outcome.unmappable, 4);
    // Row and field point to the place of the loss. The row counts data rows from 1, so place 8 is
    // row 2.
    QCOMPARE(outcome.unmappableRow, 2);
    QCOMPARE(outcome.unmappableField, QStringLiteral("ugyfel_nev"));
    // Index 2, after the header and place 7. Each lost character becomes one question mark, so the
    // length of the text stays the same.
    QCOMPARE(exportedLines(path).at(2), QStringLiteral("\"8\";\"???? €\";"));
}

void TestExport::bareNameGoesToTheWorkingFolder()
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    Query query(m_store->db);
    query.setSql(QStringLiteral("SELECT sorszam FROM ugyfel"));
    QVERIFY(query.open());
    const ExportOutcome outcome = writeDelimited(query, QStringLiteral("Lodrin.csv"), {});
    // Put back before the outcome is checked, since a failing QVERIFY leaves the function at once
    // and later tests would then run in this folder.
    QDir::setCurrent(before);
    QVERIFY(outcome.ok);
    // The outcome gives the full path although only a bare name was passed in.
    QCOMPARE(outcome.path, QDir(m_dir.path()).filePath(QStringLiteral("Lodrin.csv")));
    QVERIFY(QFile::exists(outcome.path));
}

// Runs on a QCoreApplication alone, as the writer and the tables need no widgets here.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
