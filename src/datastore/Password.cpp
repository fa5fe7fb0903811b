/*
 * Turns a password into a salted hash text, and checks a typed one against a stored hash or
 * readable text. The hash paths call ready() first, since libsodium must be initialised before
 * use; a failure gives an empty hash or no match.
 */
#include "datastore/Password.h"

#include <sodium.h>

namespace lodrin::password {
namespace {

bool ready()
{
    // sodium_init() returns 0 the first time, 1 when it is already done and -1 on failure; the
    // static runs it once, even with several threads.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

} // namespace

QString hash(const QString &password)
{
    // An empty result must not be stored: verify() matches nothing against it.
    if (!ready())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // INTERACTIVE limits: about 0.15 s on two cores, well inside a login's half second.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

Check verify(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return Check::NoMatch;
    if (!isHashed(stored))
        return stored == typed ? Check::MatchNeedsRehash : Check::NoMatch;
    if (!ready())
        return Check::NoMatch;
    const QByteArray s = stored.toLatin1();
    const QByteArray t = typed.toUtf8();
    if (crypto_pwhash_str_verify(s.constData(), t.constData(), quint64(t.size())) != 0)
        return Check::NoMatch;
    if (crypto_pwhash_str_needs_rehash(s.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return Check::MatchNeedsRehash;
    return Check::Match;
}

} // namespace lodrin::password
