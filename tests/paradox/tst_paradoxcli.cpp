// `lodrin-adatmappa atvesz` as a user runs it: the summary on stdout and
// exit code 0 for a folder it took, the reason on stderr and 1 otherwise.

#include "ParadoxWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real command as a separate process on a freshly written folder, once complete and
// once without its users table. The data function pairs each case with its exit code and a piece
// of the expected output; the test function builds the folder, runs the command and compares both
// streams and the files in the target.
class TestParadoxCli : public QObject
{
    Q_OBJECT

private slots:
    void importFromCommandLine_data();
    void importFromCommandLine();
};

void TestParadoxCli::importFromCommandLine_data()
{
    QTest::addColumn<bool>("withUsers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutPart");
    QTest::addColumn<QString>("stderrPart");
    // An empty part is contained in any text, so this row makes no demand on stderr, and the next
    // one none on stdout.
    QTest::newRow("taken") << true << 0 << QStringLiteral("ugyfel.DB: 1 / 1") << QString();
    QTest::newRow("refused") << false << 1 << QString() << QStringLiteral("felhasznalo.DB");
}

void TestParadoxCli::importFromCommandLine()
{
    QFETCH(bool, withUsers);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutPart);
    QFETCH(QString, stderrPart);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("regi"));
    QVERIFY(QDir().mkpath(old));
    QVERIFY(lodrin::test::writeMinimalFolder(old));
    if (!withUsers)
        QVERIFY(QFile::remove(QDir(old).filePath(QStringLiteral("felhasznalo.DB"))));
    const QString target = dir.filePath(QStringLiteral("uj"));

    QProcess p;
    p.start(QStringLiteral(LODRIN_ADATMAPPA), {QStringLiteral("atvesz"), old, target});
    // The exit code and both streams are read only after the process has ended; a run longer than
    // 60 seconds fails here.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.contains(stdoutPart), qPrintable(out));
    QVERIFY2(err.contains(stderrPart), qPrintable(err));
    // Both files must exist after exit code 0 and both be absent after 1, so a refused import that
    // left half a result would fail.
    QCOMPARE(QFile::exists(QDir(target).filePath(QStringLiteral("regiszter.sqlite"))), exitCode == 0);
    QCOMPARE(QFile::exists(QDir(target).filePath(QStringLiteral("atvetel.txt"))), exitCode == 0);
}

QTEST_GUILESS_MAIN(TestParadoxCli)
#include "tst_paradoxcli.moc"
