// Lodrin.ini as a hand-edited file may look, and what a failed write leaves.

#include "datastore/Beall.h"
#include "common/FileSizeLimit.h"
#include "datastore/IniFile.h"
#include "datastore/Seged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin;

namespace {

// True only when the open succeeds and the full byte count is accepted. There is no Text flag, so
// the line ends in the test data are written as given. The file is closed when f goes out of
// scope, before a caller reads the path again.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened gives a marker text instead of an empty array, so a comparison can
// tell it from an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nem olvasható>");
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreTrimmed_data();
    void valuesAreTrimmed();
    void settingsWithBlanksAroundValues();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
};

void TestIniFile::valuesAreTrimmed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("value");

    QTest::newRow("blanks around the equals sign") << QByteArray("[Alapertek]\r\nAlapVaros = Pécs\r\n") << "Pécs";
    QTest::newRow("tab and trailing blanks") << QByteArray("[Alapertek]\nAlapVaros=\tPécs  \n") << "Pécs";
    // The key is also in lower case here, while the lookup asks for AlapVaros.
    QTest::newRow("indented key, blanks in the section line")
        << QByteArray("[ Alapertek ]\n   alapvaros   =  Pécs\n") << "Pécs";
    QTest::newRow("blanks inside the value stay") << QByteArray("[Alapertek]\nAlapVaros= Balaton fenyves \n")
                                                  << "Balaton fenyves";
    // A key that is present but blank must give an empty string, not the "?" passed as default in
    // the lookup.
    QTest::newRow("only blanks") << QByteArray("[Alapertek]\nAlapVaros=   \n") << "";
}

void TestIniFile::valuesAreTrimmed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lodrin.ini"));
    QVERIFY(writeBytes(path, content));
    QCOMPARE(IniFile(path).readString(QStringLiteral("Alapertek"), QStringLiteral("AlapVaros"), QStringLiteral("?")),
             value);
}

// A data folder written with blanks around it is that folder, not a missing
// one that the start-up would replace by the default.
void TestIniFile::settingsWithBlanksAroundValues()
{
    QTemporaryDir program;
    setProgramMappa(program.path());
    const QString data = program.filePath(QStringLiteral("adatok"));
    // The folder has to exist, or a restored default would say nothing about how the blanks were
    // handled.
    QVERIFY(QDir().mkdir(data));
    const QString path = settingsFilePath();
    QVERIFY(writeBytes(path, "[Alapertek]\nUtvonal = " + data.toUtf8() + "  \nAlapVaros = Pécs \nSzeles = 800 \n"));

    const SettingsReadResult result = readSettings(path);

    QVERIFY(!result.dataFolderRestored);
    QCOMPARE(Beall().AdatMappa, data);
    QCOMPARE(Beall().AlapVaros, QStringLiteral("Pécs"));
    QCOMPARE(Beall().Szeles, 800);
}

void TestIniFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("room"); // bytes a file may grow to before the disk is "full"
    QTest::newRow("nothing can be written") << 0;
    // The old content alone is 39 bytes and the save adds two keys, so 24 bytes let the writing
    // begin but not finish.
    QTest::newRow("the write stops part-way") << 24;
}

void TestIniFile::failedWriteKeepsTheOldFile()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lodrin.ini"));
    const QByteArray old("[Alapertek]\r\nUtvonal=/srv/lodrin/adat\r\n");
    QVERIFY(writeBytes(path, old));

    // Both changes are made once, before the limit; the second save() below relies on ini still
    // holding them after the failure.
    IniFile ini(path);
    ini.writeString(QStringLiteral("Alapertek"), QStringLiteral("AlapVaros"), QStringLiteral("Balatonfüred"));
    ini.writeInteger(QStringLiteral("Alapertek"), QStringLiteral("Szeles"), 1024);
    QString error;
    // Starts as true so that the check below passes only if save() itself reported the failure.
    bool saved = true;
    {
        // The inner block ends the limit before the checks and the second save().
        test::FileSizeLimit full(room);
        saved = ini.save(&error);
    }

    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readBytes(path), old);
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Lodrin.ini")});

    // With room again the same write goes through.
    QVERIFY2(ini.save(&error), qPrintable(error));
    // A new IniFile reads the value back from disk, not from what ini holds in memory.
    QCOMPARE(IniFile(path).readString(QStringLiteral("Alapertek"), QStringLiteral("AlapVaros")),
             QStringLiteral("Balatonfüred"));
    // The key that was not changed must survive the rewrite too.
    QCOMPARE(IniFile(path).readString(QStringLiteral("Alapertek"), QStringLiteral("Utvonal")),
             QStringLiteral("/srv/lodrin/adat"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "TestIniFile.moc"
