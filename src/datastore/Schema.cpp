/*
 * Holds the store's table definitions and turns them into the SQL that creates them, for SQLite or
 * PostgreSQL. buildTables() writes the definitions once, tables() keeps them for the life of the
 * program, and table() finds one by name. The SQL functions only build text; running it is up to
 * the caller. On PostgreSQL the statements of createTypesSql() must run first, since the columns
 * use its domains and the triggers its functions, then the table's own statement, then its indexes
 * and triggers.
 */
#include "datastore/Schema.h"

#include "datastore/SortKey.h"

namespace lodrin {

// Compares without regard to case and gives null for an unknown name. The pointer leads into
// `columns`, so it holds only as long as that list is left unchanged.
const ColumnDef *TableDef::column(const QString &name) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Looks in `indexes` alone: a helper index such as hx_foglalas_ugyfel is not found by its name
// here, and the result is null.
const IndexDef *TableDef::index(const QString &name) const
{
    for (const IndexDef &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// Finds the first index over exactly these fields in this order: an index on (datum, ugyf_megj)
// matches neither (datum) nor (ugyf_megj, datum). Whether the index is descending or ignores case
// is not compared, and helper indexes are left out as in index().
const IndexDef *TableDef::indexOnFields(const QStringList &wanted) const
{
    for (const IndexDef &i : indexes) {
        // The sizes must agree before the loop below, which reads both lists at the same position.
        if (i.fields.size() != wanted.size())
            continue;
        bool same = true;
        for (int k = 0; k < wanted.size() && same; ++k)
            same = i.fields.at(k).compare(wanted.at(k), Qt::CaseInsensitive) == 0;
        if (same)
            return &i;
    }
    return nullptr;
}

namespace schema {
namespace {

constexpr auto T = FieldType::Text;
constexpr auto I = FieldType::Integer;
constexpr auto Auto = FieldType::AutoInc;
constexpr auto N = FieldType::Float;
constexpr auto D = FieldType::Date;
constexpr auto M = FieldType::Memo;

const QString kMoney = QStringLiteral("### ### ##0");
const QString kRate = QStringLiteral("##0.00%");
const QString kNumber5 = QStringLiteral("00000");
const QString kMeasure = QStringLiteral("### ### ##0.00");

// The name is read as Latin-1, which is enough for the plain column names below; labels carry
// letters such as ő and so come in as QString. `size` matters for Text columns, where sqlType()
// writes it into the declaration; the other types leave it at 0.
ColumnDef col(const char *name, FieldType type, int size = 0, const QString &label = {},
              const QString &format = {}, const QString &mask = {})
{
    return ColumnDef{QString::fromLatin1(name), type, size, label, format, mask};
}

// An index on one field that ignores case: createIndexSql() puts the field's sort key into the
// index instead of the field itself.
IndexDef ci(const char *name, const char *field)
{
    return IndexDef{QString::fromLatin1(name), {QString::fromLatin1(field)}, true, false};
}

// An index on the fields as stored. `descending` holds for every field of the index, so a mixed
// order cannot be described this way.
IndexDef plain(const char *name, QStringList fields, bool descending = false)
{
    return IndexDef{QString::fromLatin1(name), fields, false, descending};
}

// Takes a copy and marks it, so it can wrap a definition in place. The mark changes nothing in the
// SQL built here: createIndexSql() writes such an index like the others.
IndexDef later(IndexDef index)
{
    index.addedLater = true;
    return index;
}

// Each entry gives, in this order, the name, the columns, the primary key, the indexes and the
// helper indexes. Names must be in lower case, because table() lowers the name it is asked for and
// then compares exactly. Columns that hold another table's number, such as ugyfel in foglalas, are
// plain integers: createTableSql() writes no foreign keys, so the database does not check them.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    t.append({QStringLiteral("cimke"),
              {col("cimke", T, 25), col("felsomargo", N, 0, {}, kMeasure), col("szelsomargo", N, 0, {}, kMeasure),
               col("cimkemagas", N, 0, {}, kMeasure), col("oszlop", I)},
              {QStringLiteral("cimke")}, {}, {}});

    // The key is a number of its own and the index is not unique, so the same irsz may stand in
    // several rows, each with another varos.
    t.append({QStringLiteral("irsz"),
              {col("id", Auto), col("irsz", T, 6), col("varos", T, 25)},
              {QStringLiteral("id")}, {},
              {plain("hx_irsz_irsz", {QStringLiteral("irsz")})}});

    // The name and address indexes ignore case, while sorszam, a number, is indexed as it is. The
    // single AutoInc key makes createTableSql() give this table generated keys and keyTriggerSql()
    // a trigger on the server.
    t.append({QStringLiteral("ugyfel"),
              {col("ugyfel", Auto),
               col("ugyfel_nev", T, 75, QStringLiteral("szálláshely")),
               col("sorszam", I, 0, QStringLiteral("sorszám"), kNumber5),
               col("tipus", I),
               col("aktiv", T, 1, QStringLiteral("aktív")),
               col("cim_orszag", T, 6, QStringLiteral("ország")),
               col("cim_irsz", T, 6, QStringLiteral("irsz")),
               col("cim_varos", T, 25, QStringLiteral("város")),
               col("cim_cim", T, 50, QStringLiteral("cím")),
               col("lev_orszag", T, 6, QStringLiteral("lev.ország")),
               col("lev_irsz", T, 6, QStringLiteral("lev.irsz")),
               col("lev_varos", T, 25, QStringLiteral("lev.város")),
               col("lev_cim", T, 50, QStringLiteral("lev.cím")),
               col("honlap", T, 75),
               col("letszam", I, 0, QStringLiteral("létszám")),
               col("tol", T, 5, QStringLiteral("tól"), {}, QStringLiteral("!90.00;1;_")),
               col("ig", T, 5, {}, {}, QStringLiteral("!90.00;1;_")),
               col("udulesicsekk", T, 1, QStringLiteral("ü.cs.")),
               col("kapcsolat", T, 50, QStringLiteral("kapcsolattartó")),
               col("kapcs_mobil", T, 25, QStringLiteral("mobil 1.")),
               col("kapcs_mobil2", T, 25, QStringLiteral("mobil 2.")),
               col("kapcs_telefon", T, 25, QStringLiteral("telefon")),
               col("kapcs_fax", T, 25, QStringLiteral("fax")),
               col("kapcs_emil", T, 75, QStringLiteral("email")),
               col("tulajdonos", T, 50),
               col("tul_mobil", T, 25, QStringLiteral("tul.mobil 1.")),
               col("tul_mobil2", T, 25, QStringLiteral("tul.mobil 2.")),
               col("tul_telefon", T, 25, QStringLiteral("tul.telefon")),
               col("tul_fax", T, 25, QStringLiteral("tul.fax")),
               col("tul_emil", T, 75, QStringLiteral("tul.email")),
               col("bankszamla", T, 24, QStringLiteral("bankszámla"), {},
                   QStringLiteral("AAAAAAAA-AAAAAAAA-AAAAAAAA;0;_")),
               col("jutalek", N, 0, QStringLiteral("jutalék %"), kRate),
               col("ossz_dij", N, 0, QStringLiteral("össz.díj"), kMoney),
               col("ossz_jut", N, 0, QStringLiteral("össz.jutalék"), kMoney),
               col("megjegyzes", M, 0, QStringLiteral("megjegyzés")),
               col("terulet", I),
               col("szolgaltatas", M)},
              {QStringLiteral("ugyfel")},
              {plain("idx_sorszam", {QStringLiteral("sorszam")}), ci("idx_ugyfel_nev", "ugyfel_nev"),
               ci("idx_orszag", "cim_orszag"), ci("idx_irsz", "cim_irsz")},
              {}});

    t.append({QStringLiteral("tulajdonos"),
              {col("tulajdonos", T, 100), col("telefon", T, 25), col("mobil", T, 25), col("fax", T, 25),
               col("irsz", T, 5), col("varos", T, 25), col("cim", T, 50), col("adoszam", T, 11),
               col("bankszamlaszam", T, 24)},
              {QStringLiteral("tulajdonos")}, {}, {}});

    t.append({QStringLiteral("naplo"),
              {col("naplo", Auto), col("felhasznalo", T, 20), col("datum", FieldType::DateTime),
               col("sikeres", T, 1)},
              {QStringLiteral("naplo")}, {}, {}});

    // The key is a plain Integer and not AutoInc, so the server has no default for it: an insert
    // there must bring its own number.
    t.append({QStringLiteral("tipus"),
              {col("tipus", I), col("tipus_nev", T, 25, QStringLiteral("név"))},
              {QStringLiteral("tipus")}, {ci("idx_tipus_nev", "tipus_nev")}, {}});

    t.append({QStringLiteral("terulet"),
              {col("terulet", Auto), col("terulet_nev", T, 25, QStringLiteral("név"))},
              {QStringLiteral("terulet")}, {ci("idx_terulet_nev", "terulet_nev")}, {}});

    t.append({QStringLiteral("foglalo"),
              {col("foglalo", Auto), col("foglalo_nev", T, 50, QStringLiteral("név")),
               col("cim_irsz", T, 6, QStringLiteral("irsz.")), col("cim_varos", T, 25, QStringLiteral("város")),
               col("cim_cim", T, 50, QStringLiteral("cím")), col("mobil", T, 25), col("telefon", T, 25),
               col("emil", T, 75, QStringLiteral("e-mail")), col("megjegyzes", M, 0, QStringLiteral("megjegyzés"))},
              {QStringLiteral("foglalo")}, {ci("idx_foglalo_nev", "foglalo_nev")}, {}});

    t.append({QStringLiteral("fizmod"),
              {col("fizmod", Auto), col("fizmod_nev", T, 25, QStringLiteral("név"))},
              {QStringLiteral("fizmod")}, {ci("idx_fizmod_nev", "fizmod_nev")}, {}});

    // The key is the pair, so the same doknev may stand under two ugyfel values but only once
    // under each. Such a key gets a PRIMARY KEY clause of its own in createTableSql().
    t.append({QStringLiteral("megj"),
              {col("ugyfel", I), col("doknev", T, 255), col("doknev_rovid", T, 255, QStringLiteral("rövid név")),
               col("datum", D, 0, QStringLiteral("dátum"))},
              {QStringLiteral("ugyfel"), QStringLiteral("doknev")}, {}, {}});

    t.append({QStringLiteral("felhasznalo"),
              {col("felhasznalo", T, 20), col("felhasznalo_nev", T, 20), col("jelszo", T, 128),
               col("rendszergazda", T, 1), col("torzsszerkeszt", T, 1)},
              {QStringLiteral("felhasznalo")}, {}, {}});

    // All the indexes here are helpers, so index() and indexOnFields() find none for this table,
    // though createIndexSql() builds the four of them.
    t.append({QStringLiteral("foglalas"),
              {col("foglalas", Auto), col("foglalaz", I, 0, QStringLiteral("sorszám"), kNumber5),
               col("ugyfel", I), col("dat_tol", D, 0, QStringLiteral("tól")), col("dat_ig", D, 0, QStringLiteral("ig")),
               col("nap", I, 0, QStringLiteral("éj")), col("foglalo", I),
               col("letszam_felnott", I, 0, QStringLiteral("felnőtt")),
               col("letszam_gyerek", I, 0, QStringLiteral("gyermek")), col("fizmod", I),
               col("jutalek", N, 0, QStringLiteral("jutalék%"), kRate),
               col("ossz_dij", N, 0, QStringLiteral("össz.díj"), kMoney),
               col("ossz_jut", N, 0, QStringLiteral("össz.jut"), kMoney), col("megjegyzes", M),
               col("ar_fogl", N, 0, {}, kMoney), col("ar_helyszin", N, 0, {}, kMoney)},
              {QStringLiteral("foglalas")}, {},
              {plain("hx_foglalas_ugyfel", {QStringLiteral("ugyfel")}),
               plain("hx_foglalas_foglalaz", {QStringLiteral("foglalaz")}),
               plain("hx_foglalas_dat_tol", {QStringLiteral("dat_tol")}),
               // The nights of a place: its stays by arrival, with what the
               // occupancy reads of them, so those reads never visit the rows.
               later(plain("hx_foglalas_ugyfel_dat_tol",
                           {QStringLiteral("ugyfel"), QStringLiteral("dat_tol"), QStringLiteral("dat_ig"),
                            QStringLiteral("letszam_felnott"), QStringLiteral("letszam_gyerek")}))}});

    // Keys grow as rows are entered, so putting the key second, also descending, orders the rows
    // of one datum from the last entered to the first.
    t.append({QStringLiteral("ugyf_megj"),
              {col("ugyf_megj", Auto), col("ugyfel", I), col("datum", D, 0, QStringLiteral("dátum")),
               col("rovid", T, 50, QStringLiteral("rövid leírás")), col("megjegyzes", M)},
              {QStringLiteral("ugyf_megj")},
              // Newest first; of the notes of one day, the one entered last.
              {plain("idx_datum_desc", {QStringLiteral("datum"), QStringLiteral("ugyf_megj")}, true)},
              {plain("hx_ugyf_megj_ugyfel", {QStringLiteral("ugyfel")})}});

    // With no primary key the database takes rows that are alike in every column. On the server
    // the added rowid still tells them apart.
    t.append({QStringLiteral("emil"),
              {col("emil", T, 100), col("nev", T, 100), col("kuldve", FieldType::Boolean), col("csoport", I),
               col("vnev", T, 50), col("knev", T, 50), col("honap", I), col("nap", I)},
              {}, {}, {}});

    // The commission statements as issued: one row per statement of one
    // place, its lines beside it, so a reprint shows what was sent even
    // after the bookings change.
    t.append({QStringLiteral("elszamolas"),
              {col("elszamolas", I, 0, QStringLiteral("sorszám"), kNumber5),
               col("datum", D, 0, QStringLiteral("kelt")), col("ugyfel", I),
               col("ugyfel_nev", T, 75, QStringLiteral("szálláshely")),
               col("dat_tol", D, 0, QStringLiteral("tól")), col("dat_ig", D, 0, QStringLiteral("ig")),
               col("alap", T, 1), col("ossz_dij", N, 0, QStringLiteral("össz.díj"), kMoney),
               col("ossz_jut", N, 0, QStringLiteral("össz.jut"), kMoney), col("ar_fogl", N, 0, {}, kMoney),
               col("ar_helyszin", N, 0, {}, kMoney), col("felhasznalo", T, 20)},
              {QStringLiteral("elszamolas")}, {},
              {plain("hx_elszamolas_ugyfel", {QStringLiteral("ugyfel")})}, true});
    // Lines are numbered by sor within their elszamolas: (12, 1) and (12, 2) may stand together, a
    // second (12, 1) is refused.
    t.append({QStringLiteral("elszamolas_tetel"),
              {col("elszamolas", I), col("sor", I), col("foglalaz", I, 0, QStringLiteral("sorszám"), kNumber5),
               col("foglalo_nev", T, 50, QStringLiteral("foglaló")), col("dat_tol", D, 0, QStringLiteral("tól")),
               col("dat_ig", D, 0, QStringLiteral("ig")), col("nap", I, 0, QStringLiteral("éj")),
               col("letszam", I, 0, QStringLiteral("fő")), col("fizmod_nev", T, 25, QStringLiteral("fizetés")),
               col("ossz_dij", N, 0, QStringLiteral("össz.díj"), kMoney), col("jutalek", N, 0, QStringLiteral("jutalék%"), kRate),
               col("ossz_jut", N, 0, QStringLiteral("össz.jut"), kMoney), col("ar_fogl", N, 0, {}, kMoney),
               col("ar_helyszin", N, 0, {}, kMoney)},
              {QStringLiteral("elszamolas"), QStringLiteral("sor")}, {}, {}, true});
    // Each correction of a place's running totals to its bookings' sums.
    t.append({QStringLiteral("osszeg_javitas"),
              {col("osszeg_javitas", Auto), col("ugyfel", I), col("regi_dij", N, 0, {}, kMoney),
               col("regi_jut", N, 0, {}, kMoney), col("uj_dij", N, 0, {}, kMoney), col("uj_jut", N, 0, {}, kMoney),
               col("felhasznalo", T, 20), col("idopont", FieldType::DateTime)},
              {QStringLiteral("osszeg_javitas")}, {}, {}, true});
    return t;
}

} // namespace

// The list is built at the first call and never changed afterwards, so pointers from table() and
// from its lookups stay good while the program runs. Static initializers in other files should not
// call this, since the format constants above may not be set up yet.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

// Lowering the name first lets one test catch the ending in any case: " Ugyfel.DB " becomes
// "ugyfel.db" and then "ugyfel".
QString normalizedTableName(const QString &name)
{
    QString n = name.trimmed().toLower();
    if (n.endsWith(QLatin1String(".db")))
        n.chop(3);
    return n;
}

// Takes a name in any case, with or without the .db ending, and gives null when no table has it.
// Callers need that check before using the result.
const TableDef *table(const QString &name)
{
    const QString n = normalizedTableName(name);
    for (const TableDef &t : tables())
        if (t.name == n)
            return &t;
    return nullptr;
}

// Gives the type alone; key clauses and NOT NULL are added by createTableSql(). The SQLite names
// are ones that fieldTypeFromDeclaredType() reads back, except that an AutoInc column comes back
// as Integer.
QString sqlType(const ColumnDef &c, SqlDialect dialect)
{
    const bool server = dialect == SqlDialect::PostgreSQL;
    switch (c.type) {
    // Text by its bytes on the server too, as SQLite compares it: the
    // cursors' orders and searches rely on that order.
    case FieldType::Text:
        // A Text column needs a size of at least 1, because PostgreSQL refuses VARCHAR(0). SQLite
        // takes the number but does not hold values to it.
        return (server ? QStringLiteral("VARCHAR(%1) COLLATE \"C\"") : QStringLiteral("VARCHAR(%1)")).arg(c.size);
    case FieldType::Integer: return QStringLiteral("INTEGER");
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER, so this word must
    // not change.
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Float: return server ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("FLOAT");
    // This and the other lodrin_ names are domains, so a server table cannot be created before
    // createTypesSql() has run.
    case FieldType::Date: return server ? QStringLiteral("lodrin_date") : QStringLiteral("DATE");
    case FieldType::DateTime: return server ? QStringLiteral("lodrin_datetime") : QStringLiteral("DATETIME");
    case FieldType::Memo: return server ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT");
    case FieldType::Boolean: return server ? QStringLiteral("lodrin_boolean") : QStringLiteral("BOOLEAN");
    }
    return QStringLiteral("TEXT");
}

// lodrin_key_follows() works on the column named in its trigger argument. With the sequence at 7,
// a row written with key 12 moves it to 12 and the next key given is 13; a row with key 5 leaves
// it alone, as does a key the sequence has just given. lodrin_tell_desks() sends four words parted
// by blanks, such as "4711 ugyfel U 12" for an update of row 12 made on connection 4711; whoever
// reads the channel depends on that order.
QStringList createTypesSql(SqlDialect dialect)
{
    // SQLite needs none of these, and an empty list lets the caller run the result in a loop
    // without asking.
    if (dialect != SqlDialect::PostgreSQL)
        return {};
    // Dates and times stay the text the data folder stores ('YYYY-MM-DD',
    // 'YYYY-MM-DD HH:MM:SS') and booleans 0 or 1, so every statement reads
    // and compares them alike on both engines; the domain names keep the
    // declared type for the windows.
    return {QStringLiteral("CREATE DOMAIN lodrin_date AS VARCHAR(10) COLLATE \"C\""),
            QStringLiteral("CREATE DOMAIN lodrin_datetime AS VARCHAR(19) COLLATE \"C\""),
            QStringLiteral("CREATE DOMAIN lodrin_boolean AS SMALLINT"),
            // A key written by the program (an import, a copied store, a
            // number the user typed) moves the key's sequence past it, as
            // SQLite's AUTOINCREMENT goes on after the largest key: the next
            // key the server gives is then never one already taken.
            QStringLiteral("CREATE FUNCTION lodrin_key_follows() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                           "DECLARE\n"
                           "  written bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;\n"
                           "  sequence regclass := pg_get_serial_sequence(TG_TABLE_NAME, TG_ARGV[0])::regclass;\n"
                           "BEGIN\n"
                           "  IF written > coalesce(pg_sequence_last_value(sequence), 0) THEN\n"
                           "    PERFORM setval(sequence, written);\n"
                           "  END IF;\n"
                           "  RETURN NEW;\n"
                           "END $$"),
            // Every stored row is told to the other desks: the writer's
            // connection (so that a desk skips its own), the table, the kind
            // and the row id. NOTIFY is sent at the commit, and never for a
            // rollback.
            QStringLiteral("CREATE FUNCTION lodrin_tell_desks() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                           "BEGIN\n"
                           "  PERFORM pg_notify('%1', concat_ws(' ', pg_backend_pid(), TG_TABLE_NAME, left(TG_OP, 1),\n"
                           "                    CASE TG_OP WHEN 'DELETE' THEN OLD.rowid ELSE NEW.rowid END));\n"
                           "  RETURN NULL;\n"
                           "END $$")
                .arg(QLatin1String(kChangeChannel))};
}

// The trigger fires once for each row, so a statement that deletes ten rows tells of ten. It
// passes on the rowid column, which createTableSql() adds to every server table. For ugyfel it is
// named ugyfel_valtozas.
QString changeTriggerSql(const TableDef &t, SqlDialect dialect)
{
    // An empty string means there is nothing to run, not that something failed.
    if (dialect != SqlDialect::PostgreSQL)
        return QString();
    return QStringLiteral("CREATE TRIGGER %1_valtozas AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                          "EXECUTE FUNCTION lodrin_tell_desks()")
        .arg(t.name);
}

// Gives a statement only for a server table whose key is one AutoInc column, the case in which
// createTableSql() makes the key an identity with a sequence to move. Any other table gets an
// empty string.
QString keyTriggerSql(const TableDef &t, SqlDialect dialect)
{
    // The size is tested first because first() must not be called on an empty key, as emil has; a
    // key of two columns, as megj has, gives null too.
    const ColumnDef *key = t.primaryKey.size() == 1 ? t.column(t.primaryKey.first()) : nullptr;
    if (dialect != SqlDialect::PostgreSQL || !key || key->type != FieldType::AutoInc)
        return QString();
    // The trigger runs before the insert, where the row the function returns is the one stored;
    // that is why the function ends with RETURN NEW. For ugyfel the trigger is ugyfel_kulcs and
    // its argument 'ugyfel'.
    return QStringLiteral("CREATE TRIGGER %1_kulcs BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION lodrin_key_follows('%2')")
        .arg(t.name, key->name);
}

// Goes from the type in a column's declaration to the field type, ignoring case and outer blanks.
// Most tests look at the beginning only, so a size or precision does not matter: NUMERIC(10,2) is
// a Float. What matches nothing, VARCHAR(25) among it, is Text.
FieldType fieldTypeFromDeclaredType(const QString &declared)
{
    const QString d = declared.trimmed().toUpper();
    if (d.startsWith(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.startsWith(QLatin1String("FLOAT")) || d.startsWith(QLatin1String("REAL")) || d.startsWith(QLatin1String("DOUBLE"))
        || d.startsWith(QLatin1String("NUMERIC")) || d.startsWith(QLatin1String("DECIMAL")))
        return FieldType::Float;
    // Compared whole: a test of the beginning would also take DATETIME, which belongs to the next
    // test.
    if (d == QLatin1String("DATE"))
        return FieldType::Date;
    if (d.startsWith(QLatin1String("DATETIME")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (d.startsWith(QLatin1String("BOOL")))
        return FieldType::Boolean;
    // TEXT means Memo here because sqlType() declares memos so, while its Text columns are
    // VARCHAR.
    if (d.startsWith(QLatin1String("BLOB")) || d == QLatin1String("TEXT") || d == QLatin1String("MEMO"))
        return FieldType::Memo;
    return FieldType::Text;
}

// Collects the column lines, then on the server the rowid column, then the key clause, and joins
// them with commas. For irsz on SQLite the lines are "id INTEGER PRIMARY KEY AUTOINCREMENT", "irsz
// VARCHAR(6)" and "varos VARCHAR(25)".
QString createTableSql(const TableDef &t, SqlDialect dialect)
{
    const bool server = dialect == SqlDialect::PostgreSQL;
    QStringList parts;
    // True when the key is one AutoInc column. It decides where the key is declared: in the
    // column's own line, as AUTOINCREMENT requires, or in a clause at the end.
    const bool singleAutoKey = t.primaryKey.size() == 1 && t.column(t.primaryKey.first())
                               && t.column(t.primaryKey.first())->type == FieldType::AutoInc;
    for (const ColumnDef &c : t.columns) {
        QString line = c.name + QLatin1Char(' ') + sqlType(c, dialect);
        // AUTOINCREMENT: a deleted row's key is never given again, so rows that
        // still refer to a deleted place never come to belong to a new one
        // (an identity's sequence never goes back either).
        if (singleAutoKey && c.name == t.primaryKey.first())
            line += server ? QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                           : QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        // SQLite would take NULL in a text primary key; a key must name its row.
        else if (c.type == FieldType::Text && t.primaryKey.contains(c.name))
            line += QStringLiteral(" NOT NULL");
        parts.append(line);
    }
    // SQLite's row id of a table with such a key is the key itself.
    if (server)
        parts.append(singleAutoKey
                         ? QStringLiteral("rowid BIGINT GENERATED ALWAYS AS (%1) STORED UNIQUE").arg(t.primaryKey.first())
                         : QStringLiteral("rowid BIGINT GENERATED BY DEFAULT AS IDENTITY UNIQUE"));
    // A single AutoInc key already has its PRIMARY KEY in the column line, and a second one would
    // be refused. For megj this adds "PRIMARY KEY (ugyfel, doknev)"; for emil, which has no key,
    // nothing.
    if (!singleAutoKey && !t.primaryKey.isEmpty())
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", "))));
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
}

// Builds one index whose order is the same on both engines. For idx_datum_desc SQLite gets (datum
// DESC, ugyf_megj DESC), and the server gets NULLS LAST after each of the two and rowid at the
// end.
QString createIndexSql(const TableDef &t, const IndexDef &i, SqlDialect dialect)
{
    const bool server = dialect == SqlDialect::PostgreSQL;
    QStringList terms;
    for (const QString &f : i.fields) {
        // The database can use an index on an expression only for queries that write the same
        // expression, so orders that ignore case have to come from sortKeySql() as well.
        QString term = i.caseInsensitive ? sortKeySql(f) : f;
        if (i.descending)
            term += QStringLiteral(" DESC");
        // SQLite's NULLs come first in an ascending order, last in a descending one.
        if (server)
            term += i.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        terms.append(term);
    }
    // SQLite ends every index entry with the row id by itself; the server must be told. Rows equal
    // in all the fields then follow each other by rowid, upwards even in a descending index.
    if (server)
        terms.append(QStringLiteral("rowid"));
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(i.name, t.name, terms.join(QStringLiteral(", ")));
}

// Gives the table's own indexes first, then the helpers, including those marked by later(), so a
// newly created table gets them all at once. For ugyf_megj that makes two statements. The table
// must exist before they run.
QStringList createIndexSql(const TableDef &t, SqlDialect dialect)
{
    QStringList out;
    for (const IndexDef &i : t.indexes)
        out.append(createIndexSql(t, i, dialect));
    for (const IndexDef &i : t.helperIndexes)
        out.append(createIndexSql(t, i, dialect));
    return out;
}

} // namespace schema
} // namespace lodrin
