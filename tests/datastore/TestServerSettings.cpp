// The [Server] section of Lodrin.ini and the check of a connection string
// before it reaches the PostgreSQL driver.

#include "datastore/Beall.h"
#include "datastore/Database.h"
#include "datastore/IniFile.h"
#include "datastore/Seged.h"
#include "datastore/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lodrin;

Q_DECLARE_METATYPE(lodrin::SqlDialect)

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void engineNames_data();
    void engineNames();
    void settingsKeepTheOtherKeys();
    void connectionCheck_data();
    void connectionCheck();
    void passwordAsked_data();
    void passwordAsked();
};

void TestServerSettings::engineNames_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<SqlDialect>("engine");
    QTest::addColumn<bool>("refused");

    QTest::newRow("no section") << QByteArray() << SqlDialect::SQLite << false;
    QTest::newRow("SQLite") << QByteArray("[Server]\nEngine=SQLite\n") << SqlDialect::SQLite << false;
    QTest::newRow("PostgreSQL") << QByteArray("[Server]\nEngine=PostgreSQL\n") << SqlDialect::PostgreSQL << false;
    QTest::newRow("case does not count")
        << QByteArray("[server]\nengine = postgresql\n") << SqlDialect::PostgreSQL << false;
    QTest::newRow("unknown engine") << QByteArray("[Server]\nEngine=Oracle\n") << SqlDialect::SQLite << true;
    QTest::newRow("misspelt engine") << QByteArray("[Server]\nEngine=Postgres\n") << SqlDialect::SQLite << true;
}

void TestServerSettings::engineNames()
{
    QFETCH(QByteArray, section);
    QFETCH(SqlDialect, engine);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lodrin.ini"));
    QVERIFY(writeBytes(path, "[Alapertek]\nAlapVaros=Pécs\n" + section));

    QString error;
    const ServerSettings settings = readServerSettings(IniFile(path), &error);

    QCOMPARE(settings.engine, engine);
    QCOMPARE(!error.isEmpty(), refused);
    if (refused)
        QVERIFY2(error.contains(QStringLiteral("Ismeretlen adatbázis-motor")), qPrintable(error));
}

// The server settings are stored beside the others without changing them,
// and come back as they were written.
void TestServerSettings::settingsKeepTheOtherKeys()
{
    QTemporaryDir program;
    setProgramMappa(program.path());
    const QString data = program.filePath(QStringLiteral("adatok"));
    QVERIFY(QDir().mkdir(data));
    const QString path = settingsFilePath();
    QVERIFY(writeBytes(path, "[Alapertek]\r\nUtvonal=" + data.toUtf8() + "\r\nAlapVaros=Pécs\r\n"));
    QVERIFY(readSettings(path).serverError.isEmpty());
    QCOMPARE(Beall().Server.engine, SqlDialect::SQLite);

    const QString connection = QStringLiteral("host=db.iroda.example dbname=lodrin user='recepció 2'");
    Beall().Server = {SqlDialect::PostgreSQL, connection};
    QString error;
    QVERIFY2(writeSettings(path, &error), qPrintable(error));

    const IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("Server"), QStringLiteral("Engine")), QStringLiteral("PostgreSQL"));
    QCOMPARE(ini.readString(QStringLiteral("Server"), QStringLiteral("Connection")), connection);
    QCOMPARE(ini.readString(QStringLiteral("Alapertek"), QStringLiteral("Utvonal")), data);
    QCOMPARE(ini.readString(QStringLiteral("Alapertek"), QStringLiteral("AlapVaros")), QStringLiteral("Pécs"));

    Beall().Server = {};
    const SettingsReadResult read = readSettings(path);
    QVERIFY(read.serverError.isEmpty());
    QVERIFY(!read.dataFolderRestored);
    QCOMPARE(Beall().Server.engine, SqlDialect::PostgreSQL);
    QCOMPARE(Beall().Server.connection, connection);
    QCOMPARE(Beall().AdatMappa, data);
}

void TestServerSettings::connectionCheck_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("options");  // what the driver gets; empty when refused
    QTest::addColumn<QString>("warning");  // a part of the warning, empty for none
    QTest::addColumn<QString>("error");    // a part of the refusal, empty for none

    // This machine: nothing is added and nothing is warned about.
    QTest::newRow("libpq's defaults") << "" << "" << "" << "";
    QTest::newRow("socket folder") << "host=/var/run/postgresql dbname=lodrin"
                                   << "dbname=lodrin host=/var/run/postgresql" << "" << "";
    QTest::newRow("localhost") << "host=localhost port=5433 dbname=lodrin" << "dbname=lodrin host=localhost port=5433"
                               << "" << "";
    QTest::newRow("loopback addresses") << "host=127.0.0.1,::1 sslmode=disable"
                                        << "host=127.0.0.1,::1 sslmode=disable" << "" << "";
    QTest::newRow("abstract socket") << "host=@lodrin" << "host=@lodrin" << "" << "";
    QTest::newRow("service entry") << "service=iroda" << "service=iroda" << "" << "";

    // Another machine: its name is checked against its certificate.
    QTest::newRow("remote host") << "host=db.iroda.example dbname=lodrin user=recepcio"
                                 << "user=recepcio dbname=lodrin host=db.iroda.example sslmode=verify-full" << ""
                                 << "";
    QTest::newRow("remote address") << "hostaddr=192.0.2.10 dbname=lodrin"
                                    << "dbname=lodrin hostaddr=192.0.2.10 sslmode=verify-full" << "" << "";
    QTest::newRow("local name, remote address") << "host=localhost hostaddr=192.0.2.10"
                                                << "host=localhost hostaddr=192.0.2.10 sslmode=verify-full" << ""
                                                << "";
    QTest::newRow("one of several hosts remote") << "host=localhost,db.iroda.example"
                                                 << "host=localhost,db.iroda.example sslmode=verify-full" << "" << "";
    QTest::newRow("service entry on a remote host") << "service=iroda host=db.iroda.example"
                                                    << "service=iroda host=db.iroda.example sslmode=verify-full"
                                                    << "" << "";
    QTest::newRow("URI") << "postgresql://recepcio@db.iroda.example:5433/lodrin"
                         << "user=recepcio dbname=lodrin host=db.iroda.example port=5433 sslmode=verify-full" << ""
                         << "";
    QTest::newRow("verify-full given") << "host=db.iroda.example sslmode=verify-full"
                                       << "host=db.iroda.example sslmode=verify-full" << "" << "";
    QTest::newRow("weaker sslmode is kept, with a warning")
        << "host=db.iroda.example sslmode=require" << "host=db.iroda.example sslmode=require"
        << "db.iroda.example kiszolgálóval a kapcsolat sslmode=require" << "";
    QTest::newRow("no encryption at all") << "hostaddr=192.0.2.10 sslmode=disable"
                                          << "hostaddr=192.0.2.10 sslmode=disable" << "sslmode=disable" << "";
    QTest::newRow("certificate without the name") << "host=db.iroda.example sslmode=verify-ca"
                                                  << "host=db.iroda.example sslmode=verify-ca"
                                                  << "sslmode=verify-ca" << "";

    // Values come back in a form libpq reads as they were.
    QTest::newRow("quoted values") << R"(host=/srv/pg dbname='it\'s' application_name='Lodrin 2' options='-c x=\\y')"
                                   << R"(dbname='it\'s' host=/srv/pg options='-c x=\\y' application_name='Lodrin 2')"
                                   << "" << "";
    QTest::newRow("empty value") << "host=localhost user=''" << "user='' host=localhost" << "" << "";
    QTest::newRow("a keyword twice: the last counts") << "dbname=postgres host=localhost dbname=lodrin"
                                                      << "dbname=lodrin host=localhost" << "" << "";

    // Refused.
    QTest::newRow("password") << "host=localhost password=titok" << "" << "" << ".pgpass";
    QTest::newRow("empty password") << "host=localhost password=" << "" << "" << ".pgpass";
    QTest::newRow("password in a URI") << "postgresql://recepcio:titok@db.iroda.example/lodrin" << "" << ""
                                       << ".pgpass";
    QTest::newRow("unknown keyword") << "host=localhost color=blue" << "" << ""
                                     << "invalid connection option \"color\"";
    QTest::newRow("unterminated quote") << "host='localhost" << "" << "" << "unterminated quoted string";
    QTest::newRow("no equals sign") << "localhost" << "" << "" << "missing \"=\" after \"localhost\"";
    QTest::newRow("unknown sslmode") << "host=db.iroda.example sslmode=maybe" << "" << ""
                                     << "Ismeretlen sslmode a kapcsolati leírásban: „maybe”";
    QTest::newRow("semicolon") << "host=localhost application_name=a;b" << "" << "" << "pontosvessző";
}

void TestServerSettings::connectionCheck()
{
    QFETCH(QString, connection);
    QFETCH(QString, options);
    QFETCH(QString, warning);
    QFETCH(QString, error);

    const CheckedConnection checked = checkConnection(connection);

    QCOMPARE(checked.options, options);
    if (error.isEmpty())
        QVERIFY2(checked.error.isEmpty(), qPrintable(checked.error));
    else
        QVERIFY2(checked.error.contains(error), qPrintable(checked.error));
    if (warning.isEmpty())
        QVERIFY2(checked.warning.isEmpty(), qPrintable(checked.warning));
    else
        QVERIFY2(checked.warning.contains(warning), qPrintable(checked.warning));
}

void TestServerSettings::passwordAsked_data()
{
    QTest::addColumn<QStringList>("failures"); // the opener's messages, in turn; then it opens
    QTest::addColumn<QStringList>("answers");  // the passwords typed; "<cancel>" gives up
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("tried"); // the password of each opening

    const QString none = QStringLiteral("fe_sendauth: no password supplied");
    const QString wrong = QStringLiteral("FATAL:  password authentication failed for user \"iroda\"");
    const QString gone = QStringLiteral("could not connect to server: No such file or directory");

    QTest::newRow("opened at once") << QStringList() << QStringList() << true << true << QString() << QStringList{QString()};
    QTest::newRow("asked, then opened") << QStringList{none} << QStringList{QStringLiteral("titok")} << true << true
                                        << QString() << QStringList{QString(), QStringLiteral("titok")};
    QTest::newRow("a wrong one asked again")
        << QStringList{none, wrong} << QStringList{QStringLiteral("rossz"), QStringLiteral("titok")} << true << true << QString()
        << QStringList{QString(), QStringLiteral("rossz"), QStringLiteral("titok")};
    QTest::newRow("given up: nothing to report") << QStringList{none} << QStringList{QStringLiteral("<cancel>")} << true
                                                 << false << QString() << QStringList{QString()};
    // A password kept in libpq's files is wrong: typing one cannot help.
    QTest::newRow("refused without one typed") << QStringList{wrong} << QStringList() << true << false << wrong
                                               << QStringList{QString()};
    QTest::newRow("another failure") << QStringList{none, gone} << QStringList{QStringLiteral("titok")} << true << false
                                     << gone << QStringList{QString(), QStringLiteral("titok")};
    QTest::newRow("the folder's file asks nothing") << QStringList{none} << QStringList() << false << false << none
                                                    << QStringList{QString()};
}

void TestServerSettings::passwordAsked()
{
    QFETCH(QStringList, failures);
    QFETCH(QStringList, answers);
    QFETCH(bool, server);
    QFETCH(bool, opened);
    QFETCH(QString, error);
    QFETCH(QStringList, tried);

    StoreAddress address = server ? StoreAddress::server(QStringLiteral("/adat"), QStringLiteral("host=db"))
                                  : StoreAddress::folderStore(QStringLiteral("/adat"));
    QStringList passwords;
    const auto open = [&](const StoreAddress &a, QString *message) {
        passwords.append(a.password);
        if (passwords.size() > failures.size())
            return true;
        *message = failures.at(passwords.size() - 1);
        return false;
    };
    int asked = 0;
    const auto ask = [&](QString *password) {
        const QString answer = answers.value(asked++);
        if (answer == QLatin1String("<cancel>"))
            return false;
        *password = answer;
        return true;
    };
    QString message = QStringLiteral("előző");
    QCOMPARE(openAskingPassword(address, open, ask, &message), opened);
    QCOMPARE(passwords, tried);
    QCOMPARE(asked, int(answers.size()));
    if (!opened)
        QCOMPARE(message, error);
    QCOMPARE(address.password, tried.last());
}

QTEST_GUILESS_MAIN(TestServerSettings)
#include "TestServerSettings.moc"
