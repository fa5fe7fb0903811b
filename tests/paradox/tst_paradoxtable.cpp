// The reader of Paradox tables on tables pxlib wrote: every field type in
// both code pages, memos in the record and in both kinds of .MB block, and
// damaged, encrypted and non-file tables refused with the file and the
// record named.

#include "paradox/ParadoxTable.h"
#include "ParadoxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

using namespace lodrin;
using namespace lodrin::paradox;
using lodrin::test::ParadoxColumn;
using lodrin::test::ParadoxWriter;

namespace {

// One value for each way the good table from writeDamageFixture() is spoiled. Most are made by
// patching or replacing the finished files; CodePage437 and BcdField are built in while the table
// is written. A new value needs a row in damagedFileRefused_data() and a case in the switch of
// damagedFileRefused().
enum class Damage {
    CutShort, WrongFileType, RecordSizeMismatch, BlockLoop, RecordCountPastFile, FieldNamesDamaged, Encrypted,
    EncryptedDataHeader, MemoPastEnd, MemoSlotDamaged, MemoFileMissing, CodePage437, BcdField, Folder, NamedPipe,
    LinkLoop
};

// 32 characters, one byte each in code pages 852 and 1250, so it fits the 40-byte alpha field
// whole. Its ő and ű are not in Latin-1, so a reader that ignored the code page would show.
const QString kHungarian = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰőű éÉáÁ");

// The order counts: the rows in everyTypeReadBack() are given by position, and it checks columns 8
// and 10 by number. The two memo fields differ in size because a memo field keeps its first size −
// 10 bytes in the record: 1 byte for Megj, 30 for Rovid.
const QList<ParadoxColumn> kAllTypes{
    {QStringLiteral("Azon"), pxfAutoInc, 4},    {QStringLiteral("Nev"), pxfAlpha, 40},
    {QStringLiteral("Szam"), pxfLong, 4},       {QStringLiteral("Kicsi"), pxfShort, 2},
    {QStringLiteral("Ar"), pxfNumber, 8},       {QStringLiteral("Penz"), pxfCurrency, 8},
    {QStringLiteral("Nap"), pxfDate, 4},        {QStringLiteral("Ido"), pxfTimestamp, 8},
    {QStringLiteral("Igaz"), pxfLogical, 1},    {QStringLiteral("Megj"), pxfMemoBLOb, 11},
    {QStringLiteral("Rovid"), pxfMemoBLOb, 40},
};

// The bytes go through quint8 because char may be signed, and a byte from 0x80 up would otherwise
// fill the upper bits with ones. Bytes 6f 00 give 111. Both at and at + 1 must lie inside b.
quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Low byte first, as the table stores its numbers: 0x7fffffff becomes ff ff ff 7f.
QByteArray le32(quint32 v)
{
    const char bytes[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
    // The length is given because the bytes may hold zeros and have no terminator after them.
    return QByteArray(bytes, 4);
}

// What one reading gave: numbers[i] is the record number that came with rows[i]. When ok is false,
// error tells why, and rows may still hold records handed over before the fault.
struct Read
{
    bool ok = false;
    QString error;
    QList<QVariantList> rows;
    QList<int> numbers;
};

Read readAll(const QString &path, bool withMemo = true)
{
    Read r;
    ParadoxTable table(path);
    // The memo file is attached only if it is there, so with the .MB removed the table still opens
    // without one and the fault has to come from reading the records.
    if (withMemo && QFile::exists(ParadoxWriter::memoPath(path)))
        table.setMemoFile(ParadoxWriter::memoPath(path));
    if (!table.open(&r.error))
        return r;
    QList<int> all;
    for (int i = 0; i < table.fields().size(); ++i)
        all.append(i);
    r.ok = table.readRecords(all, [&](int n, const QVariantList &v, QString *) {
        r.numbers.append(n);
        r.rows.append(v);
        return true;
    }, &r.error);
    return r;
}

} // namespace

// Lets the enum travel through QTest's data table, which keeps its cells as variants. It stands
// outside the unnamed namespace because it specialises a Qt template.
Q_DECLARE_METATYPE(Damage)

class TestParadoxTable : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeReadBack_data();
    void everyTypeReadBack();
    void recordsAcrossBlocksInOrder();
    void damagedFileRefused_data();
    void damagedFileRefused();

private:
    // 100 records of a name, a number and a memo; returns the .DB path.
    QString writeDamageFixture(const QString &folder, bool bcd = false, int codePage = 1250);
};

void TestParadoxTable::everyTypeReadBack_data()
{
    QTest::addColumn<int>("codePage");
    QTest::newRow("852") << 852;
    QTest::newRow("1250") << 1250;
}

// Writes four records, then reads them back twice: through a table of its own for what the header
// says, and through readAll() for the values.
void TestParadoxTable::everyTypeReadBack()
{
    QFETCH(int, codePage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MINDEN.DB"));
    // 34 characters a hundred times over make 3400 bytes in either code page.
    const QString longMemo = (kHungarian + QStringLiteral("\r\n")).repeated(100); // past 2 KiB: a block of its own
    const QString mediumMemo = QStringLiteral("Közepes memó, ") + kHungarian;    // a slot of a shared block
    // One value for each column of kAllTypes. The second row has real zeros and the third has
    // nothing but its key, so the two together tell a stored zero from a blank. The 30 characters
    // in the second row's last column just fill the part of that memo kept in the record.
    const QList<QVariantList> written{
        {1, kHungarian, -123456, -7, 1234.5625, 99.25, QDate(2024, 2, 29),
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)), true, longMemo, QStringLiteral("őrház")},
        {2, QStringLiteral("x"), 0, 0, -0.5, 0.0, QDate(1, 1, 1), QDateTime(QDate(2030, 1, 1), QTime(0, 0)), false,
         mediumMemo, kHungarian.left(30)},
        {3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
        {4, QStringLiteral("ő"), 2147483647, 32767, 1e300, -1e-3, QDate(1899, 12, 30), QVariant(), QVariant(),
         QStringLiteral("ű"), QVariant()},
    };
    {
        // The writer lives in a block of its own, so it is destroyed before the header is patched
        // and the table read.
        ParadoxWriter w(path, kAllTypes, codePage, 1);
        QVERIFY(w.isOpen());
        for (const QVariantList &row : written)
            QVERIFY(w.add(row));
    }
    // 17 cannot come from counting four records, so autoIncrement() has to take it from the
    // header.
    QVERIFY(ParadoxWriter::setAutoIncrement(path, 17));

    ParadoxTable table(path);
    table.setMemoFile(ParadoxWriter::memoPath(path));
    QString error;
    QVERIFY2(table.open(&error), qPrintable(error));
    QCOMPARE(table.codePage(), codePage);
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(table.autoIncrement(), 17);
    // The field is called Rovid: names are found whatever their case.
    QCOMPARE(table.fieldIndex(QStringLiteral("rovid")), 10);

    const Read r = readAll(path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.numbers, (QList<int>{1, 2, 3, 4}));
    for (int i = 0; i < written.size(); ++i) {
        for (int c = 0; c < kAllTypes.size(); ++c) {
            const QVariant want = written[i][c];
            const QVariant got = r.rows[i][c];
            const QString where = QStringLiteral("row %1 %2: %3 / %4").arg(i).arg(kAllTypes[c].name, got.toString(), want.toString());
            if (want.isNull()) {
                QVERIFY2(got.isNull(), qPrintable(where));
                continue;
            }
            // Zero numbers are stored, not blank.
            QVERIFY2(!got.isNull(), qPrintable(where));
            // Compared with == because QCOMPARE allows doubles a small difference, while a stored
            // double has to come back exactly.
            if (want.typeId() == QMetaType::Double)
                QVERIFY2(got.toDouble() == want.toDouble(), qPrintable(where));
            else
                QVERIFY2(got == want, qPrintable(where));
        }
    }
    // Variants of different number types can compare equal, so the loop above would not notice a
    // wrong type.
    QCOMPARE(r.rows[0][0].typeId(), QMetaType::Int);
    QCOMPARE(r.rows[0][8].typeId(), QMetaType::Bool);
}

// A record takes 4 + 200 = 204 bytes, so the thousand need 204,000. Record number, key and text
// must all follow the order of writing.
void TestParadoxTable::recordsAcrossBlocksInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sok.db"));
    {
        ParadoxWriter w(path, {{QStringLiteral("n"), pxfLong, 4}, {QStringLiteral("t"), pxfAlpha, 200}}, 852);
        for (int i = 1; i <= 1000; ++i)
            QVERIFY(w.add(QVariantList{i, QStringLiteral("sor %1 ő").arg(i)}));
    }
    const Read r = readAll(path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows.size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(r.numbers[i], i + 1);
        QCOMPARE(r.rows[i][0].toInt(), i + 1);
        QCOMPARE(r.rows[i][1].toString(), QStringLiteral("sor %1 ő").arg(i + 1));
    }
}

// The patches in damagedFileRefused() count on this layout: 100 bytes of name, then 11 of memo,
// which are one byte of text and a 10-byte reference, 111 in all. Another column before the memo,
// or another width, moves every offset there.
QString TestParadoxTable::writeDamageFixture(const QString &folder, bool bcd, int codePage)
{
    const QString path = QDir(folder).filePath(QStringLiteral("hibas.DB"));
    QList<ParadoxColumn> columns{{QStringLiteral("nev"), pxfAlpha, 100}, {QStringLiteral("megj"), pxfMemoBLOb, 11}};
    if (bcd)
        columns.append({QStringLiteral("osszeg"), pxfBCD, 17});
    ParadoxWriter w(path, columns, codePage);
    for (int i = 1; i <= 100; ++i)
        w.add(QVariantList{QStringLiteral("név %1").arg(i), QStringLiteral("memó szövege %1").arg(i)});
    return path;
}

// Each row gives the damage and the texts that must all be in the message, next to the file name,
// which is checked for every row.
void TestParadoxTable::damagedFileRefused_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QStringList>("expected"); // parts of the message; "#N" is the record expected

    // The record number depends on the block size, known only once the table is written, so the
    // test replaces "#cut" itself.
    QTest::newRow("cut short") << Damage::CutShort << QStringList{QStringLiteral("csonka"), QStringLiteral("#cut")};
    QTest::newRow("not a table") << Damage::WrongFileType
                                 << QStringList{QStringLiteral("nem Paradox tábla"), QStringLiteral("típusa 154 (ismeretlen)")};
    QTest::newRow("fields do not add up") << Damage::RecordSizeMismatch
                                          << QStringList{QStringLiteral("nem egyezik a rekordhosszal")};
    QTest::newRow("block chain loops") << Damage::BlockLoop << QStringList{QStringLiteral("önmagába")};
    QTest::newRow("record count past the file") << Damage::RecordCountPastFile
                                                << QStringList{QStringLiteral("2147483647 rekordot jelez")};
    QTest::newRow("field names damaged") << Damage::FieldNamesDamaged << QStringList{QStringLiteral("1. mező neve nem olvasható")};
    QTest::newRow("encrypted") << Damage::Encrypted << QStringList{QStringLiteral("titkosított")};
    QTest::newRow("encrypted, second field") << Damage::EncryptedDataHeader << QStringList{QStringLiteral("titkosított")};
    QTest::newRow("memo past the end") << Damage::MemoPastEnd
                                       << QStringList{QStringLiteral("3. rekordnál"), QStringLiteral("hibas.MB"),
                                                      QStringLiteral("végén túlra")};
    // The second and third records are both damaged; the first of them in reading order is the one
    // to be named.
    QTest::newRow("memo slot damaged") << Damage::MemoSlotDamaged
                                       << QStringList{QStringLiteral("2. rekordnál"), QStringLiteral("nem létező rekesz")};
    QTest::newRow("memo file missing") << Damage::MemoFileMissing
                                       << QStringList{QStringLiteral("1. rekordnál"), QStringLiteral("megj")};
    QTest::newRow("code page 437") << Damage::CodePage437 << QStringList{QStringLiteral("kódlapja (437)")};
    QTest::newRow("BCD field") << Damage::BcdField << QStringList{QStringLiteral("osszeg"), QStringLiteral("BCD")};
    QTest::newRow("folder in its place") << Damage::Folder << QStringList{QStringLiteral("mappa")};
    QTest::newRow("named pipe in its place") << Damage::NamedPipe << QStringList{QStringLiteral("nevesített cső")};
    QTest::newRow("link to itself") << Damage::LinkLoop << QStringList{QStringLiteral("körbe mutató")};
}

void TestParadoxTable::damagedFileRefused()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = writeDamageFixture(dir.path(), damage == Damage::BcdField, damage == Damage::CodePage437 ? 437 : 1250);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read before anything is damaged, so the sizes below are those of the good table.
    const QByteArray header = f.read(0x78);
    f.close();
    const int recordSize = le16(header, 0);
    const int headerSize = le16(header, 2);
    const int blockSize = quint8(header[5]) * 1024;
    // Each block starts with 6 bytes of its own. With blocks of 2048 bytes and records of 111,
    // 2042 / 111 gives 18 whole records.
    const int perBlock = (blockSize - 6) / recordSize;

    switch (damage) {
    case Damage::CutShort:
        // Two whole blocks and a piece of the third remain.
        QVERIFY(QFile::resize(path, headerSize + 2 * blockSize + 100));
        // The 100 bytes left of the third block are its 6-byte head and 94 of a 111-byte record,
        // so its first record is already cut. With 18 records to a block that is number 37.
        expected.replace(1, QStringLiteral("%1. rekordnál").arg(2 * perBlock + 1));
        break;
    // 0x9a is the 154 the message has to name.
    case Damage::WrongFileType: QVERIFY(ParadoxWriter::patch(path, 4, QByteArray(1, char(0x9a)))); break;
    // The header now says 112 while the fields still add up to 111.
    case Damage::RecordSizeMismatch: QVERIFY(ParadoxWriter::patch(path, 0, QByteArray(1, char(recordSize + 1)))); break;
    // A block begins with the number of the next one, so the first block now follows itself. The
    // length is given because the second byte is zero.
    case Damage::BlockLoop: QVERIFY(ParadoxWriter::patch(path, headerSize, QByteArray("\x01\x00", 2))); break;
    case Damage::RecordCountPastFile: QVERIFY(ParadoxWriter::patch(path, 6, le32(0x7fffffff))); break;
    case Damage::FieldNamesDamaged: {
        // After the field types, the table name's pointer, one pointer per
        // field and the table name itself (261 bytes in these tables).
        const int names = 0x78 + 2 * 2 + 4 + 4 * 2 + 261;
        // Everything from the names to the end of the header becomes 0x01, so not even a closing
        // zero is left. With two fields the names start at 397.
        QVERIFY(ParadoxWriter::patch(path, names, QByteArray(headerSize - names, '\x01')));
        break;
    }
    case Damage::Encrypted: QVERIFY(ParadoxWriter::patch(path, 0x25, QByteArray(1, char(0x5a)))); break;
    case Damage::EncryptedDataHeader: QVERIFY(ParadoxWriter::patch(path, 0x5c, QByteArray(1, char(0x5a)))); break;
    case Damage::MemoPastEnd: {
        const qint64 mbSize = QFileInfo(ParadoxWriter::memoPath(path)).size();
        // Past the header, the block's 6 bytes, two whole records, the third one's name and its
        // single byte of memo text.
        const qint64 reference = headerSize + 6 + 2 * recordSize + 100 + 1;
        // The low byte of the reference is the slot; the rest is the place in the .MB file, here
        // 40,960 bytes past its end.
        QVERIFY(ParadoxWriter::patch(path, reference, le32(quint32(mbSize + 10 * 4096) | 0x3f)));
        break;
    }
    case Damage::MemoSlotDamaged:
        // The slot byte of the memo references of the second and third records.
        for (int record = 1; record <= 2; ++record)
            QVERIFY(ParadoxWriter::patch(path, headerSize + 6 + record * recordSize + 100 + 1, QByteArray(1, char(0x50))));
        break;
    case Damage::MemoFileMissing: QVERIFY(QFile::remove(ParadoxWriter::memoPath(path))); break;
    case Damage::Folder:
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        break;
    case Damage::NamedPipe:
        QVERIFY(QFile::remove(path));
        // Opening a pipe to read normally waits until somebody writes to it, and nobody does here:
        // a reader that simply opened it would hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Damage::LinkLoop:
        QVERIFY(QFile::remove(path));
        // The link's target is its own path, so following it never reaches a file.
        QCOMPARE(symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
        break;
    // Nothing to patch: the fixture was written with the fault in it.
    case Damage::CodePage437:
    case Damage::BcdField: break;
    }

    const Read r = readAll(path);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(QStringLiteral("hibas.DB")), qPrintable(r.error));
    for (const QString &part : std::as_const(expected))
        QVERIFY2(r.error.contains(part), qPrintable(r.error + QStringLiteral(" / ") + part));
}

QTEST_GUILESS_MAIN(TestParadoxTable)
#include "tst_paradoxtable.moc"
