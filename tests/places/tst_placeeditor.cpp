/*
 * Drives the place editor as a user would, with keys, mouse clicks and focus changes, and checks
 * what reaches the record, where the focus goes and which messages appear. Before every test
 * init() builds a fresh store with a few postcodes and types; the test then calls openOn() to
 * insert one place, put it into edit state and show the editor over it. Typed text goes from the
 * edits to the table's current record, which value() reads, and only one test posts it to the
 * store. Messages are collected by DialogSeam, and takeShown() hands them over.
 */
#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/Dialogs.h"
#include "places/PlaceEditor.h"
#include "common/SeamGuard.h"
#include "datastore/Table.h"
#include "common/TestStore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace lodrin;

class TestPlaceEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestStore> m_store;
    std::unique_ptr<Table> m_places;
    // Holds a reference to *m_places, so it must go before the table does.
    std::unique_ptr<Tfrm_Szerkeszt> m_editor;

    // The edits are named after the fields they show, so one name serves both here and in value().
    // A name that is not found gives null.
    QLineEdit *edit(const char *name) { return m_editor->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Puts the focus into an edit, types, and leaves with Tab.
    void typeAndLeave(const char *name, const QString &text)
    {
        QLineEdit *e = edit(name);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        // The character is sent as the event's text without a key code, so letters outside ASCII
        // could be typed too.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), {});
        QTest::keyClick(e, Qt::Key_Tab);
    }
    void openOn(const QString &insertSql)
    {
        QVERIFY(m_store->exec(insertSql));
        m_places = std::make_unique<Table>(m_store->db, QStringLiteral("ugyfel"));
        QVERIFY(m_places->open());
        // The record is in edit state before the editor is built over it, so what the edits write
        // has somewhere to go.
        QVERIFY(m_places->edit());
        m_editor = std::make_unique<Tfrm_Szerkeszt>(*m_places);
        m_editor->show();
        // Focus can be checked only in an active window, and nearly every test here relies on it.
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    }
    // Reads the table's current record, not the store and not the edit. A null comes back as an
    // empty string, so tests that need to tell the two apart ask isNull() on the value itself.
    QString value(const char *field) { return m_places->value(QString::fromLatin1(field)).toString(); }

private slots:
    void initTestCase() { Application::installHungarian(qApp); }

    // Runs before every data row too, so no row sees what an earlier one wrote.
    void init()
    {
        m_store = std::make_unique<test::TestStore>();
        QVERIFY(m_store->isValid());
        QVERIFY(m_store->exec({QStringLiteral("INSERT INTO irsz (irsz, varos) VALUES ('8230', 'Balatonfüred')"),
                               QStringLiteral("INSERT INTO irsz (irsz, varos) VALUES ('9400', 'Sopron')"),
                               QStringLiteral("INSERT INTO tipus VALUES (1, 'Panzió'), (2, 'Apartman')")}));
        // The settings are global to the program; they are put back to their defaults before the
        // one these tests need is set.
        Beall() = TBeall();
        Beall().AlapVaros = QStringLiteral("Siófok");
        DialogSeam::activate();
    }

    void cleanup()
    {
        // Taken down in the reverse order of building: the editor refers to the table, and the
        // table works on the store's database.
        m_editor.reset();
        m_places.reset();
        m_store.reset();
        test::switchSeamsOff();
    }

    // "Siófok" is the default city set in init(). The row in capitals shows that it is compared
    // with case: SIÓFOK counts as typed by the user and stays.
    void postcodeFillsOnlyAnEmptyOrDefaultCity_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default city replaced") << "Siófok" << "8230" << "Balatonfüred";
        QTest::newRow("empty city filled") << "" << "9400" << "Sopron";
        QTest::newRow("typed city kept") << "Tihany" << "8230" << "Tihany";
        QTest::newRow("default in other case kept") << "SIÓFOK" << "8230" << "SIÓFOK";
        QTest::newRow("unknown postcode keeps it") << "" << "1111" << "";
    }

    void postcodeFillsOnlyAnEmptyOrDefaultCity()
    {
        QFETCH(QString, city);
        QFETCH(QString, postcode);
        QFETCH(QString, expected);
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev) VALUES ('A')"));
        // The same rule holds for both addresses, so each data row is played through on the two
        // pairs of fields.
        for (const auto &[cityField, postcodeField] : {std::pair{"cim_varos", "cim_irsz"}, std::pair{"lev_varos", "lev_irsz"}}) {
            // Set in the table directly, so the only edit left by the keyboard is the postcode.
            m_places->setValue(QString::fromLatin1(cityField), city);
            typeAndLeave(postcodeField, postcode);
            QCOMPARE(value(cityField), expected);
            QCOMPARE(edit(cityField)->text(), expected);
        }
    }

    // The search is started by leaving the edit, not by changing it: 9400 is already stored, and a
    // bare Tab fills in Sopron. The other address has not been visited and stays empty.
    void lookupRunsAlsoWhenThePostcodeIsUnchanged()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, cim_irsz, cim_varos) VALUES ('A', '9400', NULL)"));
        edit("cim_irsz")->setFocus();
        QTest::keyClick(edit("cim_irsz"), Qt::Key_Tab);
        QCOMPARE(value("cim_varos"), QStringLiteral("Sopron"));
        QCOMPARE(value("lev_varos"), QString());
    }

    void copyButtonsOverwriteEverythingBlanksIncluded()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, cim_orszag, cim_irsz, cim_varos, cim_cim, "
                              "lev_orszag, lev_irsz, lev_varos, lev_cim, kapcsolat, kapcs_mobil, tulajdonos, tul_fax) "
                              "VALUES ('A', 'H', '8230', 'Balatonfüred', NULL, 'A', '1010', 'Bécs', 'Ring 1', "
                              "'Kiss Éva', '+36 30 1', 'Régi Tulaj', '123')"));
        QTest::mouseClick(m_editor->findChild<QToolButton *>(QStringLiteral("btnCimMasol")), Qt::LeftButton);
        QCOMPARE(value("lev_orszag"), QStringLiteral("H"));
        QCOMPARE(value("lev_irsz"), QStringLiteral("8230"));
        QCOMPARE(value("lev_varos"), QStringLiteral("Balatonfüred"));
        // The street was null, and the null must replace 'Ring 1'; value() would not tell it from
        // an empty text.
        QVERIFY(m_places->value(QStringLiteral("lev_cim")).isNull());
        QCOMPARE(QApplication::focusWidget(), edit("lev_orszag"));

        QTest::mouseClick(m_editor->findChild<QToolButton *>(QStringLiteral("btnKapcsMasol")), Qt::LeftButton);
        QCOMPARE(value("tulajdonos"), QStringLiteral("Kiss Éva"));
        QCOMPARE(value("tul_mobil"), QStringLiteral("+36 30 1"));
        // No fax was given for the contact, so the owner's '123' must be cleared, not kept.
        QVERIFY(m_places->value(QStringLiteral("tul_fax")).isNull());
        QCOMPARE(QApplication::focusWidget(), edit("tulajdonos"));
    }

    // Follows the focus from edit to combo box to memo: Enter steps on from a single-line edit but
    // is a line break in the memo.
    void enterMovesOnAndTheFocusedEditIsHighlighted()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev) VALUES ('A')"));
        const QColor sky(166, 202, 240);
        QLineEdit *name = edit("ugyfel_nev");
        QCOMPARE(QApplication::focusWidget(), name);
        QCOMPARE(name->palette().color(QPalette::Base), sky);
        QTest::keyClick(name, Qt::Key_Return);
        auto *type = m_editor->findChild<QComboBox *>(QStringLiteral("tipus"));
        QCOMPARE(QApplication::focusWidget(), type);
        QVERIFY(name->palette().color(QPalette::Base) != sky);
        QCOMPARE(type->palette().color(QPalette::Base), sky);

        // The exception: this edit does not take the highlight colour.
        edit("ossz_dij")->setFocus();
        QVERIFY(edit("ossz_dij")->palette().color(QPalette::Base) != sky);

        auto *pages = m_editor->findChild<QTabWidget *>(QStringLiteral("pages"));
        // The memo is on another page, and a widget on a hidden page cannot take the focus.
        pages->setCurrentIndex(1);
        auto *memo = m_editor->findChild<QPlainTextEdit *>(QStringLiteral("megjegyzes"));
        memo->setFocus();
        QTest::keyClicks(memo, "egy");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "ketto");
        QCOMPARE(QApplication::focusWidget(), memo);
        // The memo still has the focus, so its text is brought into the record by the call and not
        // by leaving.
        QVERIFY(m_editor->commitEdits());
        QCOMPARE(value("megjegyzes"), QStringLiteral("egy\nketto"));
    }

    // Every attempt to leave with a refused number says why, in the one
    // wording of the program; the ways out that discard never ask.
    void refusedNumberNeverBlocksTheWayOut()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, letszam) VALUES ('A', 4)"));
        const QString message = QStringLiteral("A(z) 'abc' nem érvényes egész szám.");
        typeAndLeave("letszam", QStringLiteral("abc"));
        // Waits because the focus may come back only after events have been handled.
        QTRY_COMPARE(QApplication::focusWidget(), edit("letszam"));
        QTest::keyClick(edit("letszam"), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), edit("letszam"));
        QTest::mouseClick(m_editor->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), edit("letszam"));
        QVERIFY(m_editor->isVisible());
        // The refused text never reached the record.
        QCOMPARE(value("letszam"), QStringLiteral("4"));
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        QCOMPARE(shown.size(), 3); // Tab, Tab again, OK: one message each
        for (const DialogSeam::Shown &s : shown) {
            QCOMPARE(s.kind, DialogSeam::Kind::Error);
            QCOMPARE(s.text, message);
        }
        // After three refusals a good number goes through at once, without a message left over.
        typeAndLeave("letszam", QStringLiteral("12"));
        QCOMPARE(m_places->value(QStringLiteral("letszam")).toInt(), 12);
        QVERIFY(DialogSeam::takeShown().isEmpty());
    }

    void discardingWithBadTextAsksNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Mégsem") << "Mégsem";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("window closed") << "close";
    }

    void discardingWithBadTextAsksNothing()
    {
        QFETCH(QString, way);
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, jutalek) VALUES ('A', 5)"));
        QLineEdit *rate = edit("jutalek");
        rate->setFocus();
        rate->selectAll();
        // Typed without leaving the edit, so the way out itself is the first thing to meet the bad
        // text.
        QTest::keyClicks(rate, "abc");
        if (way == QLatin1String("Mégsem"))
            QTest::mouseClick(m_editor->findChild<QPushButton *>(QStringLiteral("btnMegsem")), Qt::LeftButton);
        else if (way == QLatin1String("Esc"))
            QTest::keyClick(rate, Qt::Key_Escape);
        else
            m_editor->close();
        QCOMPARE(m_editor->result(), int(QDialog::Rejected));
        QVERIFY(!m_editor->isVisible());
        // Gives a message that was only queued the chance to appear before the list is found
        // empty.
        QCoreApplication::processEvents();
        QVERIFY(DialogSeam::takeShown().isEmpty());
        QCOMPARE(m_places->value(QStringLiteral("jutalek")).toDouble(), 5.0);
    }

    // Incomplete text under a mask is refused like a bad number; a mask left
    // empty, or with only its optional leading digit blank, is accepted.
    void masksRefuseIncompleteText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid: refused, the old value stays

        QTest::newRow("season, whole") << "tol" << "10.15" << QVariant("10.15");
        QTest::newRow("season, first digit left blank by a space") << "tol" << " 5.06" << QVariant(" 5.06");
        // The 5 lands in the optional first place, so the required second digit is missing. With
        // the space typed first, as in the row above, the same season is whole.
        QTest::newRow("season, required digit left out") << "tol" << "5.06" << QVariant();
        QTest::newRow("season, cut short") << "ig" << "12.3" << QVariant();
        // A variant holding an empty string is still valid, so this row expects acceptance, unlike
        // the rows with a bare QVariant().
        QTest::newRow("season, emptied") << "ig" << "" << QVariant(QString());
        QTest::newRow("account, four digits") << "bankszamla" << "1234" << QVariant();
        QTest::newRow("account, whole") << "bankszamla" << "111111112222222233333333"
                                        << QVariant("111111112222222233333333");
    }

    void masksRefuseIncompleteText()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, tol, ig, bankszamla) VALUES ('A', ' 1.01', '12.31', "
                              "'117730001234567800000000')"));
        // Kept to show that a refusal leaves the stored value alone; each of the three fields
        // starts with a whole one.
        const QString before = value(field.toLatin1().constData());
        typeAndLeave(field.toLatin1().constData(), typed);
        QCoreApplication::processEvents();
        const QList<DialogSeam::Shown> shown = DialogSeam::takeShown();
        if (!stored.isValid()) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().kind, DialogSeam::Kind::Error);
            QVERIFY2(shown.first().text.contains(QStringLiteral("hiányos")), qPrintable(shown.first().text));
            QCOMPARE(QApplication::focusWidget(), edit(field.toLatin1().constData()));
            QCOMPARE(value(field.toLatin1().constData()), before);
            // The incomplete text is still in the edit, so committing refuses it as well.
            QVERIFY(!m_editor->commitEdits());
            return;
        }
        QVERIFY(shown.isEmpty());
        QVERIFY(m_editor->commitEdits());
        QCOMPARE(value(field.toLatin1().constData()), stored.toString());
    }

    // Each copy button comes in the Tab order between the last edit of its source and the first
    // edit of its target. Space presses it and Tab passes it by.
    void copyButtonsAreTabStopsOfTheirGroups()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, cim_orszag, kapcsolat) VALUES ('A', 'H', 'Kiss Éva')"));
        auto *copyAddress = m_editor->findChild<QToolButton *>(QStringLiteral("btnCimMasol"));
        auto *copyContact = m_editor->findChild<QToolButton *>(QStringLiteral("btnKapcsMasol"));
        edit("cim_cim")->setFocus();
        QTest::keyClick(edit("cim_cim"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), copyAddress);
        QTest::keyClick(copyAddress, Qt::Key_Space);
        QCOMPARE(value("lev_orszag"), QStringLiteral("H"));
        QCOMPARE(QApplication::focusWidget(), edit("lev_orszag"));

        edit("kapcs_emil")->setFocus();
        QTest::keyClick(edit("kapcs_emil"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), copyContact);
        QTest::keyClick(copyContact, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit("tulajdonos"));
        // The Tab above left without copying, so the button is focused again for Space to do it.
        copyContact->setFocus();
        QTest::keyClick(copyContact, Qt::Key_Space);
        QCOMPARE(value("tulajdonos"), QStringLiteral("Kiss Éva"));
    }

    // Passing through masked edits without typing must not change the record: the mask's dashes
    // and blanks are for display only.
    void maskedSeasonAndAccountKeepTheirStoredForm()
    {
        openOn(QStringLiteral("INSERT INTO ugyfel (ugyfel_nev, tol, ig, bankszamla) VALUES ('A', ' 5.06', '10.15', "
                              "'117730001234567800000000')"));
        // 24 stored digits shown as three groups of eight.
        QCOMPARE(edit("bankszamla")->text(), QStringLiteral("11773000-12345678-00000000"));
        edit("tol")->setFocus();
        QTest::keyClick(edit("tol"), Qt::Key_Tab);
        edit("bankszamla")->setFocus();
        QTest::keyClick(edit("bankszamla"), Qt::Key_Tab);
        QVERIFY(m_editor->commitEdits());
        QCOMPARE(edit("tol")->displayText(), QStringLiteral("_5.06"));
        QCOMPARE(value("tol"), QStringLiteral(" 5.06"));
        QCOMPARE(value("bankszamla"), QStringLiteral("117730001234567800000000"));
        // Checked after the commit, which must not write back values that are the same.
        QVERIFY(!m_places->isModified());
        QVERIFY(m_places->post());
        // Read from the store itself. The bar between the two values keeps the season's leading
        // space in plain sight.
        QCOMPARE(m_store->scalar(QStringLiteral("SELECT tol || '|' || bankszamla FROM ugyfel")).toString(),
                 QStringLiteral(" 5.06|117730001234567800000000"));
    }
};

QTEST_MAIN(TestPlaceEditor)
#include "tst_placeeditor.moc"
