/*
 * Gives out and erases the personal data of a booker or of a place's contact. For a request, the
 * stored fields are read as caption and value pairs, put under a table of the related bookings or
 * places, and saved as a PDF. For an erasure, the user is first told which fields change; a booker
 * is then erased by statements::eraseBooker in the database, a contact by editing the current row
 * of the open table. The two caption tables below drive the reading, and the contact one also
 * drives the blanking.
 */
#include "statements/PersonalData.h"

#include "datastore/Format.h"
#include "datastore/Query.h"
#include "datastore/Seged.h"
#include "datastore/Table.h"
#include "platform/Dialogs.h"
#include "report/DatasetRows.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "reports/ReportParts.h"
#include "statements/Erasure.h"

#include <QDateTime>

namespace lodrin {

using namespace reportparts;
using report::ReportDescription;

namespace {

const QString kPersonalData = QStringLiteral("Személyes adatok");
const QString kContactData = QStringLiteral("Kapcsolattartó adatai");

struct Caption { const char *field, *caption; };

// The order is that of the printout. The note has to stay last, since addPersonFields lets just
// the last value wrap and grow, and each field must also be in the SELECT of bookerFields.
const Caption kBookerFields[] = {
    {"foglalo_nev", "név"},   {"cim_irsz", "irányítószám"}, {"cim_varos", "város"}, {"cim_cim", "cím"},
    {"mobil", "mobil"},       {"telefon", "telefon"},       {"emil", "e-mail"},     {"megjegyzes", "megjegyzés"},
};

// Used for the printout, for the list in the question and for the blanking, so a field added here
// takes part in all three.
const Caption kContactFields[] = {
    {"kapcsolat", "kapcsolattartó"}, {"kapcs_mobil", "mobil 1."}, {"kapcs_mobil2", "mobil 2."},
    {"kapcs_telefon", "telefon"},    {"kapcs_fax", "fax"},        {"kapcs_emil", "email"},
};

// The layout of `description` over `rows` into a PDF the user names.
void savePdf(const ReportDescription &description, Dataset &rows, QWidget *owner)
{
    // The layout is built over this adapter, so both stay in scope until the PDF has been saved.
    report::DatasetRows source(rows);
    report::ReportLayout layout(description, source, QDateTime::currentDateTime());
    report::savePdfAs(layout, owner);
}

// A null QVariant is bound as SQL NULL, and a comparison with NULL is not true. An empty text
// would instead match the rows that store an empty string.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// All three pointers must be valid, as they are written without a test. On failure `name` and
// `fields` are left as they were.
bool bookerFields(Database &db, int booker, QString *name, PersonFields *fields, QString *error)
{
    Query read(db);
    read.setSql(QStringLiteral("SELECT foglalo_nev, cim_irsz, cim_varos, cim_cim, mobil, telefon, emil, megjegyzes "
                               "FROM foglalo WHERE foglalo = :foglalo"));
    read.bindValue(QStringLiteral("foglalo"), booker);
    read.setFieldType(QStringLiteral("megjegyzes"), FieldType::Memo);
    if (!read.open()) {
        *error = QStringLiteral("A megrendelő adatai nem olvashatók:\n") + read.lastError();
        return false;
    }
    // The query itself succeeded, so there is no engine message to add: the booker's row has gone
    // since the caller took its key.
    if (read.recordCount() == 0) {
        *error = QStringLiteral("A megrendelőt közben törölték.");
        return false;
    }
    // The list may come from an earlier call, so old pairs are dropped first.
    fields->clear();
    for (const Caption &c : kBookerFields)
        fields->append({QString::fromUtf8(c.caption), NullStr(read.value(QString::fromLatin1(c.field)))});
    *name = NullStr(read.value(QStringLiteral("foglalo_nev")));
    return true;
}

// The reads are chained, so the first that fails leaves its reason in `error`, the later ones are
// skipped and no PDF is made. The opened bookings then serve twice, for the sums and as the rows
// of the report.
void MegrendeloAdatai(Database &db, int booker, QWidget *owner)
{
    QString name;
    PersonFields fields;
    Agency agency;
    Query bookings(db);
    QString error;
    if (!bookerFields(db, booker, &name, &fields, &error) || !openBookerBookings(bookings, booker, &error)
        || !readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return;
    }
    savePdf(TqrMegrendeloFoglalasai(agency, kPersonalData, name, bookingSums(bookings), fields), bookings, owner);
}

// Reads and checks before asking, so a booker with a stay ahead is refused without a question. The
// check is repeated in eraseBooker because bookings can change while the question is open.
void MegrendeloAdatTorles(Database &db, int booker, QWidget *owner)
{
    // Taken once, so the first check and the erasure judge by the same date even when the question
    // is left open past midnight.
    const QDate today = QDate::currentDate();
    QString name;
    PersonFields fields;
    Query bookings(db);
    QString error;
    if (!bookerFields(db, booker, &name, &fields, &error) || !statements::bookerErasable(db, booker, today, &error)
        || !openBookerBookings(bookings, booker, &error)) {
        HibaUzenet(error, owner);
        return;
    }
    // Written with the same pattern as the number column of the bookings grid, so the user can
    // find them there.
    QStringList numbers;
    const int number = bookings.fieldIndex(QStringLiteral("foglalaz"));
    for (int r = 0; r < bookings.recordCount(); ++r)
        numbers.append(format::number(NullInt(bookings.valueAt(r, number)), QStringLiteral("00000")));
    // The bookings keep pointing to the booker's row, whose name is replaced, so they will show
    // the text quoted here. For booker 42 that is "Törölt megrendelő 42".
    const QString stay =
        numbers.isEmpty()
            ? QStringLiteral("Foglalása nincs.")
            : QStringLiteral("A foglalásai (%1 db: %2) összegeikkel együtt megmaradnak, a megrendelő helyett "
                             "„Törölt megrendelő %3” áll rajtuk.")
                  .arg(numbers.size())
                  .arg(numbers.join(QStringLiteral(", ")))
                  .arg(booker);
    // The three texts go in with one arg() call, which does not search the inserted texts for
    // place markers, so a "%2" within a name stays as typed.
    if (!Kerdez(QStringLiteral("%1 személyes adatai véglegesen törlődnek.\n\nEzek a mezők változnak: %2.\n\n%3\n\n"
                               "Törli az adatait?")
                    .arg(name, statements::erasedBookerFields().join(QStringLiteral(", ")), stay),
                QStringLiteral("Megerősítés"), owner))
        return;
    if (!statements::eraseBooker(db, booker, today, &error))
        HibaUzenet(error, owner);
}

// Reads the current row of `places`, so the caller must make sure that there is one.
PersonFields contactFields(Table &places)
{
    PersonFields fields;
    for (const Caption &c : kContactFields)
        fields.append({QString::fromUtf8(c.caption), NullStr(places.value(QString::fromLatin1(c.field)))});
    return fields;
}

// The table of places comes first and the contact's fields follow in the summary. Six fields from
// y = 2 give a height of 2 + 6 + 6 * 5 = 38 mm.
ReportDescription TqrKapcsolattarto(const Agency &agency, const QString &contact, const PersonFields &fields)
{
    ReportDescription d;
    d.title = kContactData;
    d.internalName = QStringLiteral("qrKapcsolattarto");
    d.pageSize = QSizeF(297, 210);
    const double w = d.contentWidth();
    layOutColumns(d, agency, {contact},
                  {
                      {0, 12, "sorszám", "sorszam", false},         {13, 52, "szálláshely", "ugyfel_nev", false},
                      {66, 28, "város", "cim_varos", false},        {95, 38, "kapcsolattartó", "kapcsolat", false},
                      {134, 24, "mobil 1.", "kapcs_mobil", false},  {159, 24, "mobil 2.", "kapcs_mobil2", false},
                      {184, 24, "telefon", "kapcs_telefon", false}, {209, 22, "fax", "kapcs_fax", false},
                      {232, w - 232, "email", "kapcs_emil", false},
                  });
    d.summary.elements.append(rule(0, 0, w));
    d.summary.height = addPersonFields(d.summary, 2, w, fields);
    d.pageFooter = commonFooter(d);
    return d;
}

// Either match is enough: a place with the same name but another e-mail is listed too. With both
// blank the query still succeeds and returns no rows. `error` must be valid, as it is written
// without a test.
bool openContactPlaces(Query &query, const QString &name, const QString &mail, QString *error)
{
    query.setSql(QStringLiteral("SELECT sorszam, ugyfel_nev, cim_varos, kapcsolat, kapcs_mobil, kapcs_mobil2, "
                                "kapcs_telefon, kapcs_fax, kapcs_emil FROM ugyfel WHERE kapcsolat = :nev OR "
                                "kapcs_emil = :emil ORDER BY sorszam, ugyfel"));
    // A blank name or e-mail matches nothing.
    query.bindValue(QStringLiteral("nev"), orNull(name));
    query.bindValue(QStringLiteral("emil"), orNull(mail));
    query.setFieldType(QStringLiteral("sorszam"), FieldType::Integer);
    query.setDisplayFormat(QStringLiteral("sorszam"), QStringLiteral("00000"));
    if (query.open())
        return true;
    *error = QStringLiteral("A kapcsolattartó adatai nem olvashatók:\n") + query.lastError();
    return false;
}

// Does nothing without a current place. The name and e-mail of that place select the rows, while
// the fields printed below them are those of the current place alone, even if other places store
// different numbers.
void KapcsolattartoAdatai(Database &db, Table &places, QWidget *owner)
{
    if (places.currentIndex() < 0)
        return;
    const QString name = NullStr(places.value(QStringLiteral("kapcsolat")));
    Query rows(db);
    Agency agency;
    QString error;
    if (!openContactPlaces(rows, name, NullStr(places.value(QStringLiteral("kapcs_emil"))), &error)
        || !readAgency(db, &agency, &error)) {
        HibaUzenet(error, owner);
        return;
    }
    savePdf(TqrKapcsolattarto(agency, name, contactFields(places)), rows, owner);
}

// Changes the current place only; other places that name the same contact keep their data.
void KapcsolattartoTorles(Table &places, QWidget *owner)
{
    if (places.currentIndex() < 0)
        return;
    QStringList captions;
    for (const Caption &c : kContactFields)
        captions.append(QString::fromUtf8(c.caption));
    // A blank name leaves out the brackets in the question, which then speaks of the place's
    // contact without naming them.
    const QString name = NullStr(places.value(QStringLiteral("kapcsolat")));
    if (!Kerdez(QStringLiteral("%1 kapcsolattartójának%2 adatai törlődnek.\n\nEzek a mezők üresek lesznek: %3.\n\n"
                               "A szálláshely és a foglalásai megmaradnak.\n\nTörli az adatait?")
                    .arg(NullStr(places.value(QStringLiteral("ugyfel_nev"))),
                         name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name), captions.join(QStringLiteral(", "))),
                QStringLiteral("Megerősítés"), owner))
        return;
    // Editing starts after the question, so a refusal leaves the row untouched.
    if (!places.edit()) {
        HibaUzenet(places.lastError(), owner);
        return;
    }
    // An invalid QVariant stores the field as blank rather than as an empty text.
    for (const Caption &c : kContactFields)
        places.setValue(QString::fromLatin1(c.field), QVariant());
    if (!places.post()) {
        // The reason is read before cancel(), which then ends the edit and drops the blanked
        // values.
        HibaUzenet(QStringLiteral("A kapcsolattartó adatai nem törölhetők:\n") + places.lastError(), owner);
        places.cancel();
    }
}

} // namespace lodrin
