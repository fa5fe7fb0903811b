// lodrin-adatmappa: creates a new data folder.
//   lodrin-adatmappa uj MAPPA FELHASZNALO [IRODA]
//       empty store, first user's password asked; IRODA is the agency's name
//       that heads every printout (asked on a terminal when not given)
//   lodrin-adatmappa demo MAPPA             store with demo data, user "demo"
//   lodrin-adatmappa atvesz PARADOX_MAPPA UJ_MAPPA
//       a new folder from the Paradox tables of an older one; the summary is
//       printed and kept in the new folder as atvetel.txt
//   lodrin-adatmappa kiszolgalo KAPCSOLAT FELHASZNALO [IRODA]
//       an empty store on a PostgreSQL server (KAPCSOLAT: a libpq connection
//       string or service=NAME), as `uj` makes one in a folder
//   lodrin-adatmappa feltolt MAPPA KAPCSOLAT   a data folder's store onto a server
//   lodrin-adatmappa letolt KAPCSOLAT MAPPA    a server's store into a new data folder

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ServerSettings.h"
#include "datastore/StoreCopy.h"
#include "demodata/DemoData.h"
#include "maintenance/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <csignal>
#include <functional>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace lodrin;

namespace {

constexpr quint32 kDemoSeed = 1;

void out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

int usage()
{
    err(QStringLiteral("Használat:\n"
                       "  lodrin-adatmappa uj MAPPA FELHASZNALO [IRODA]\n"
                       "                                          új, üres adatmappa; a jelszót (és ha nincs\n"
                       "                                          megadva, az iroda nevét) bekéri\n"
                       "  lodrin-adatmappa demo MAPPA             adatmappa bemutató adatokkal\n"
                       "  lodrin-adatmappa atvesz PARADOX_MAPPA UJ_MAPPA\n"
                       "                                          régi, Paradox táblás adatmappa átvétele új\n"
                       "                                          adatmappába; az összesítő az új mappa\n"
                       "                                          atvetel.txt fájljába is bekerül\n"
                       "  lodrin-adatmappa kiszolgalo KAPCSOLAT FELHASZNALO [IRODA]\n"
                       "                                          új, üres nyilvántartás PostgreSQL kiszolgálón\n"
                       "                                          (KAPCSOLAT: libpq kapcsolati szöveg, pl.\n"
                       "                                          \"service=lodrin\" vagy \"host=… dbname=… user=…\")\n"
                       "  lodrin-adatmappa feltolt MAPPA KAPCSOLAT\n"
                       "                                          az adatmappa nyilvántartása egy üres\n"
                       "                                          kiszolgálói adatbázisba (egészében vagy semmi)\n"
                       "  lodrin-adatmappa letolt KAPCSOLAT MAPPA\n"
                       "                                          a kiszolgáló nyilvántartása új adatmappába\n"));
    return 2;
}

// The terminal as it was before echo was switched off, for the signal handler.
termios g_savedTerminal;
volatile std::sig_atomic_t g_echoOff = 0;

void restoreTerminal(int signal)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line from stdin; on a terminal the prompt goes to stderr and nothing
// typed is echoed. nullopt at end of input.
std::optional<QString> readSecret(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    if (terminal) {
        err(prompt);
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) == 0) {
            termios silent = g_savedTerminal;
            silent.c_lflag &= ~tcflag_t(ECHO);
            silent.c_lflag |= ECHONL;
            std::signal(SIGINT, restoreTerminal);
            std::signal(SIGTERM, restoreTerminal);
            g_echoOff = 1;
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        }
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (g_echoOff) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        g_echoOff = 0;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    if (!got)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]));
    return password;
}

bool refuseExisting(const QString &folder)
{
    const QString store = Database::storePath(folder);
    if (!QFileInfo::exists(store))
        return false;
    err(QStringLiteral("A mappában már van adatbázis: %1\n").arg(QDir::toNativeSeparators(store)));
    return true;
}

// One line typed on a terminal, with a prompt on stderr; empty otherwise.
QString askLine(const QString &prompt)
{
    if (!isatty(STDIN_FILENO))
        return QString();
    err(prompt);
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line).trimmed();
}

// The first user's password, asked twice on a terminal; nullopt (with the
// reason printed) when none was given.
std::optional<QString> askNewPassword()
{
    const auto password = readSecret(QStringLiteral("Jelszó: "));
    if (!password || password->isEmpty()) {
        err(QStringLiteral("Nincs megadva jelszó.\n"));
        return std::nullopt;
    }
    if (isatty(STDIN_FILENO)) {
        const auto again = readSecret(QStringLiteral("Jelszó még egyszer: "));
        if (!again || *again != *password) {
            err(QStringLiteral("A két jelszó nem egyezik.\n"));
            return std::nullopt;
        }
    }
    return password;
}

// A connection string fit for use, its warning printed; nullopt (with the
// reason printed) otherwise.
std::optional<QString> checkedConnection(const QString &connection)
{
    const CheckedConnection checked = checkConnection(connection);
    if (!checked.error.isEmpty()) {
        err(checked.error + QLatin1Char('\n'));
        return std::nullopt;
    }
    if (!checked.warning.isEmpty())
        err(checked.warning + QLatin1Char('\n'));
    return checked.options;
}

using CreateStore = std::function<bool(const QString &user, const QString &password, QString *error,
                                       const std::function<bool(QSqlDatabase &, QString *)> &fill)>;

// A new, empty store with its first user and the agency's name, made by `create`.
int createEmpty(const QString &user, std::optional<QString> agency, const CreateStore &create, const QString &done)
{
    if (user.trimmed().isEmpty()) {
        err(QStringLiteral("Az első felhasználó neve nem lehet üres.\n"));
        return 1;
    }
    if (!agency)
        agency = askLine(QStringLiteral("Az iroda neve (a nyomtatványok fejlécébe): "));
    const auto password = askNewPassword();
    if (!password)
        return 1;
    QString error;
    // The agency's row is made with the store, or neither is.
    const QString name = agency->trimmed();
    const auto addAgency = [name](QSqlDatabase &db, QString *e) {
        if (name.isEmpty())
            return true;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tulajdonos (tulajdonos) VALUES (?)"));
        q.addBindValue(name);
        if (q.exec())
            return true;
        *e = engineMessage(q.lastError());
        return false;
    };
    if (!create(user.trimmed(), *password, &error, addAgency)) {
        err(QStringLiteral("A nyilvántartás nem hozható létre: %1\n").arg(error));
        return 1;
    }
    out(done + QLatin1Char('\n'));
    return 0;
}

int createInFolder(const QString &folder, const QString &user, std::optional<QString> agency)
{
    if (refuseExisting(folder))
        return 1;
    return createEmpty(user, agency,
                       [&](const QString &u, const QString &p, QString *e, const auto &fill) {
                           return datafolder::create(folder, u, p, e, fill);
                       },
                       QStringLiteral("Az adatmappa elkészült: %1").arg(QDir::toNativeSeparators(folder)));
}

int createOnServer(const QString &connection, const QString &user, std::optional<QString> agency)
{
    const auto options = checkedConnection(connection);
    if (!options)
        return 1;
    return createEmpty(user, agency,
                       [&](const QString &u, const QString &p, QString *e, const auto &fill) {
                           return datafolder::createOnServer(*options, u, p, e, fill);
                       },
                       QStringLiteral("A nyilvántartás elkészült a kiszolgálón."));
}

int upload(const QString &folder, const QString &connection)
{
    const auto options = checkedConnection(connection);
    if (!options)
        return 1;
    QString error;
    if (!storecopy::upload(folder, *options, &error)) {
        err(QStringLiteral("A feltöltés nem sikerült, a kiszolgálón nem változott semmi:\n%1\n").arg(error));
        return 1;
    }
    out(QStringLiteral("Az adatmappa nyilvántartása felkerült a kiszolgálóra.\n"));
    return 0;
}

int download(const QString &connection, const QString &folder)
{
    const auto options = checkedConnection(connection);
    if (!options)
        return 1;
    if (refuseExisting(folder))
        return 1;
    QString error;
    if (!storecopy::download(StoreAddress::server(folder, *options), folder, &error)) {
        err(QStringLiteral("A letöltés nem sikerült, az adatmappa nem készült el:\n%1\n").arg(error));
        return 1;
    }
    out(QStringLiteral("Az adatmappa elkészült: %1\n").arg(QDir::toNativeSeparators(folder)));
    return 0;
}

int createDemo(const QString &folder)
{
    if (refuseExisting(folder))
        return 1;
    const QString user = QStringLiteral("demo");
    const QString password = randomPassword(12);
    QString error;
    // A fixed seed: every demo folder holds the same places, as the guides show them.
    const bool ok = datafolder::create(folder, user, password, &error, [](QSqlDatabase &db, QString *e) {
        return demodata::fill(db, demodata::smallScale(), kDemoSeed, e);
    });
    if (!ok) {
        err(QStringLiteral("Az adatmappa nem hozható létre: %1\n").arg(error));
        return 1;
    }
    out(QStringLiteral("Az adatmappa elkészült: %1\n").arg(QDir::toNativeSeparators(folder)));
    out(QStringLiteral("Demó felhasználó: %1, jelszó: %2\n").arg(user, password));
    return 0;
}

// The import's messages on the console: the log and the outcome on stdout,
// errors on stderr; nothing is asked.
class ConsoleFeedback : public MaintenanceFeedback
{
public:
    void setStatus(const QString &text) override
    {
        if (!text.isEmpty())
            out(text + QLatin1Char('\n'));
    }
    void startProgress(int) override {}
    void stepProgress() override {}
    void resetProgress() override {}
    void error(const QString &text) override { err(text + QLatin1Char('\n')); }
    void info(const QString &text) override { out(text + QLatin1Char('\n')); }
    bool ask(const QString &) override { return false; }
    void log(const QString &line) override { out(line + QLatin1Char('\n')); }
    void generalError(const QString &text) override { err(text + QLatin1Char('\n')); }
};

int importParadox(const QString &from, const QString &to)
{
    ConsoleFeedback feedback;
    return Maintenance(feedback).importParadox(from, to) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if ((args.size() == 3 || args.size() == 4) && args.at(0) == QLatin1String("uj"))
        return createInFolder(args.at(1), args.at(2),
                              args.size() == 4 ? std::optional<QString>(args.at(3)) : std::nullopt);
    if ((args.size() == 3 || args.size() == 4) && args.at(0) == QLatin1String("kiszolgalo"))
        return createOnServer(args.at(1), args.at(2),
                              args.size() == 4 ? std::optional<QString>(args.at(3)) : std::nullopt);
    if (args.size() == 3 && args.at(0) == QLatin1String("feltolt"))
        return upload(args.at(1), args.at(2));
    if (args.size() == 3 && args.at(0) == QLatin1String("letolt"))
        return download(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("demo"))
        return createDemo(args.at(1));
    if (args.size() == 3 && args.at(0) == QLatin1String("atvesz"))
        return importParadox(args.at(1), args.at(2));
    return usage();
}
