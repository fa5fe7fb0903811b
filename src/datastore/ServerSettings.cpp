/*
 * Turns the [Server] section of Lodrin.ini into an address at which the store can be opened, and
 * opens it. The settings carry the raw connection string, which storeAddress() puts through
 * checkConnection() when the engine is PostgreSQL. openAskingPassword() then tries the address,
 * asking for a password until the store opens, the user gives up or another kind of error comes. A
 * typed password goes into the address and not into the settings, so writeServerSettings() does
 * not see it.
 */
#include "datastore/ServerSettings.h"

#include "datastore/Database.h"
#include "datastore/IniFile.h"

#include <libpq-fe.h>

#include <QList>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace lodrin {
namespace {

const QString kSection = QStringLiteral("Server");
const QString kEngine = QStringLiteral("Engine");
const QString kConnection = QStringLiteral("Connection");

// The one spelling of both engines: writing stores it and reading compares with it, so a written
// setting reads back as the same engine.
QString engineName(SqlDialect kind)
{
    return kind == SqlDialect::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// A host (or hostaddr) entry that names this machine: none at all, a socket
// folder, an abstract socket, or the loopback address by name or number.
bool isLocalHost(const QString &host)
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'))
        || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// The value as libpq reads it back: quoted when it is empty or holds a blank,
// a quote or a backslash.
QString quotedValue(const QString &value)
{
    const bool plain = !value.isEmpty() && std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\');
    });
    if (plain)
        return value;
    QString escaped = value;
    // Backslashes are doubled first; in the other order those put before the quotes would be
    // doubled too. The value it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

ServerSettings readServerSettings(const IniFile &ini, QString *error)
{
    ServerSettings settings;
    const QString engine = ini.readString(kSection, kEngine);
    // A missing or empty key keeps the default engine without an error. `error` is not cleared
    // here, so the caller passes an empty string to tell the cases apart.
    if (engine.compare(engineName(SqlDialect::PostgreSQL), Qt::CaseInsensitive) == 0)
        settings.engine = SqlDialect::PostgreSQL;
    else if (!engine.isEmpty() && engine.compare(engineName(SqlDialect::SQLite), Qt::CaseInsensitive) != 0 && error)
        *error = QStringLiteral("Ismeretlen adatbázis-motor a Lodrin.ini [Server] szakaszának Engine kulcsában: „%1” "
                                "(SQLite vagy PostgreSQL lehet).")
                     .arg(engine);
    settings.connection = ini.readString(kSection, kConnection);
    return settings;
}

void writeServerSettings(IniFile &ini, const ServerSettings &settings)
{
    ini.writeString(kSection, kEngine, engineName(settings.engine));
    // Written for SQLite too, so the string is still there when the desk goes back to the server.
    ini.writeString(kSection, kConnection, settings.connection);
}

// Parses, refuses what cannot be used, completes sslmode and rebuilds the string. A refusal
// returns before `options` is filled. An empty connection string passes with empty `options` as
// well, so callers must test `error` to learn of a refusal.
CheckedConnection checkConnection(const QString &connection)
{
    CheckedConnection result;
    char *message = nullptr;
    // Held in a unique_ptr so that the early returns below free the option array too.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> parsed(
        PQconninfoParse(connection.toUtf8().constData(), &message), &PQconninfoFree);
    if (!parsed) {
        const QString reason = message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory");
        // The message is libpq's own allocation; `reason` already holds a copy.
        PQfreemem(message);
        result.error = QStringLiteral("A kiszolgáló kapcsolati leírása hibás: %1").arg(reason);
        return result;
    }

    // Only the options the string gives have a value; libpq's defaults
    // (environment, service file) stay for libpq to apply when it connects.
    QList<std::pair<QString, QString>> given;
    // libpq ends the array with an entry whose keyword is null.
    for (const PQconninfoOption *option = parsed.get(); option->keyword; ++option) {
        if (option->val)
            given.append({QString::fromUtf8(option->keyword), QString::fromUtf8(option->val)});
    }
    // An optional keeps an absent keyword apart from one given with an empty value.
    const auto value = [&given](QLatin1String keyword) -> std::optional<QString> {
        for (const auto &[key, val] : given) {
            if (key == keyword)
                return val;
        }
        return std::nullopt;
    };

    // Even an empty password= entry is refused, since the test is for presence.
    if (value(QLatin1String("password"))) {
        result.error = QStringLiteral("A Lodrin.ini kapcsolati leírásában nem állhat jelszó (password=). A jelszó a "
                                      "libpq jelszófájljába (.pgpass) vagy szolgáltatásfájljába (pg_service.conf) "
                                      "való, soha nem a Lodrin.ini-be.");
        return result;
    }
    // The driver takes ';' as the separator of its options.
    for (const auto &[key, val] : given) {
        // Quoting would not help: the driver splits at ';' before libpq reads the quotes.
        if (val.contains(QLatin1Char(';'))) {
            result.error = QStringLiteral("A kapcsolati leírás %1 értékében nem állhat pontosvessző (;).").arg(key);
            return result;
        }
    }
    const std::optional<QString> sslmode = value(QLatin1String("sslmode"));
    static const QStringList kSslModes{QStringLiteral("disable"), QStringLiteral("allow"),    QStringLiteral("prefer"),
                                       QStringLiteral("require"), QStringLiteral("verify-ca"),
                                       QStringLiteral("verify-full")};
    // libpq's parser takes any text as sslmode, so a misspelt value is caught here rather than at
    // connecting. The comparison is case-sensitive.
    if (sslmode && !kSslModes.contains(*sslmode)) {
        result.error = QStringLiteral("Ismeretlen sslmode a kapcsolati leírásban: „%1” (%2 lehet).")
                           .arg(*sslmode, kSslModes.join(QStringLiteral(", ")));
        return result;
    }

    QStringList remote;
    // A missing keyword yields one empty entry, which counts as local. With "localhost,db1" only
    // db1 is collected, and that is enough to make the connection a remote one.
    for (const QLatin1String keyword : {QLatin1String("host"), QLatin1String("hostaddr")}) {
        // Several servers may be given, separated by commas; any of them may answer.
        for (const QString &host : value(keyword).value_or(QString()).split(QLatin1Char(','))) {
            if (!isLocalHost(host.trimmed()))
                remote.append(host.trimmed());
        }
    }
    // So host=db1 alone gains sslmode=verify-full, while host=db1 sslmode=require is left as given
    // and gets the warning.
    if (!remote.isEmpty()) {
        // Over the network the server must prove its name with a certificate
        // signed by a trusted authority, or the traffic can be read or redirected.
        if (!sslmode)
            given.append({QStringLiteral("sslmode"), QStringLiteral("verify-full")});
        else if (*sslmode != QLatin1String("verify-full"))
            result.warning = QStringLiteral("Figyelem: a(z) %1 kiszolgálóval a kapcsolat sslmode=%2 beállítással "
                                            "megy, így nem ellenőrzi teljesen, hogy valóban az a kiszolgáló válaszol, "
                                            "és a forgalom lehallgatható vagy eltéríthető lehet. Hálózaton át az "
                                            "sslmode=verify-full ajánlott.")
                                 .arg(remote.join(QStringLiteral(", ")), *sslmode);
    }

    QStringList parts;
    for (const auto &[key, val] : given)
        parts.append(key + QLatin1Char('=') + quotedValue(val));
    result.options = parts.join(QLatin1Char(' '));
    return result;
}

StoreAddress storeAddress(const QString &folder, const ServerSettings &settings, CheckedConnection *checked)
{
    // For a folder store `checked` is left untouched.
    if (settings.engine != SqlDialect::PostgreSQL)
        return StoreAddress::folderStore(folder);
    *checked = checkConnection(settings.connection);
    // After a refusal the options are empty, so checked->error has to be looked at before this
    // address is opened.
    return StoreAddress::server(folder, checked->options);
}

bool openAskingPassword(StoreAddress &address, const std::function<bool(const StoreAddress &, QString *)> &open,
                        const std::function<bool(QString *password)> &ask, QString *error)
{
    QString message;
    bool opened = open(address, &message);
    // The decision rests on the text of the last message, so `open` must set it anew at each
    // failure. A refused password is asked for again only if one was typed here; a refusal with
    // none typed ends the loop with the engine's message.
    while (!opened && address.engine == SqlDialect::PostgreSQL
           && (message.contains(QLatin1String("no password supplied"))
               || (!address.password.isEmpty() && message.contains(QLatin1String("password authentication failed"))))) {
        if (!ask(&address.password)) {
            // The empty message is what tells the caller that the user gave up.
            message.clear();
            break;
        }
        opened = open(address, &message);
    }
    if (!opened && error)
        *error = message;
    return opened;
}

} // namespace lodrin
