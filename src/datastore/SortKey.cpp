#include "datastore/SortKey.h"

#include <array>
#include <utility>

namespace lodrin {
namespace {

// Applied in this order after the ASCII letters were lowered. '{' and '|' sort
// after 'z', which puts the long vowels' partners and the digraphs after the
// plain letters they begin with.
constexpr std::array<std::pair<const char *, const char *>, 27> kReplacements{{
    {"Á", "a"}, {"á", "a"}, {"É", "e"}, {"é", "e"}, {"Í", "i"}, {"í", "i"},
    {"Ó", "o"}, {"ó", "o"}, {"Ú", "u"}, {"ú", "u"},
    {"Ö", "o{"}, {"ö", "o{"}, {"Ő", "o{"}, {"ő", "o{"},
    {"Ü", "u{"}, {"ü", "u{"}, {"Ű", "u{"}, {"ű", "u{"},
    {"dzs", "d|"}, {"dz", "d{"}, {"cs", "c{"}, {"gy", "g{"}, {"ly", "l{"},
    {"ny", "n{"}, {"sz", "s{"}, {"ty", "t{"}, {"zs", "z{"},
}};

} // namespace

QString sortKey(const QString &text)
{
    QString key = text;
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    for (const auto &[from, to] : kReplacements)
        key.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return key;
}

QString sortKeySql(const QString &columnExpression)
{
    QString sql = QStringLiteral("lower(%1)").arg(columnExpression);
    for (const auto &[from, to] : kReplacements)
        sql = QStringLiteral("replace(%1,'%2','%3')").arg(sql, QString::fromUtf8(from), QString::fromUtf8(to));
    return sql;
}

} // namespace lodrin
