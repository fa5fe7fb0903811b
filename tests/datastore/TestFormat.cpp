// Display formats, what editors turn typed text into, and the two input masks.

#include "datastore/Format.h"

#include <QTest>

using namespace lodrin;

namespace {

// Members not set here keep the defaults of Field, so a test depends only on the type and the
// display format it passes.
Field fieldOf(FieldType type, const QString &format = {})
{
    Field f;
    f.name = QStringLiteral("mezo");
    f.type = type;
    f.displayFormat = format;
    return f;
}

} // namespace

// The tests follow a value through its forms: shown text, text in an editor, typed text read back,
// and the stored form. Display may round, but the editing and storing paths are checked in both
// directions so that a value survives them.
class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void displayTextByType_data();
    void displayTextByType();
    void maskedTextReadsWithItsLiterals();
    void parseText_data();
    void parseText();
    void editTextParsesBack_data();
    void editTextParsesBack();
    void storageRoundTrip_data();
    void storageRoundTrip();
    void editMask_data();
    void editMask();
    void editMaskForLineEdit_data();
    void editMaskForLineEdit();
};

// In these formats # shows a digit only if there is one, 0 always shows one, and blanks group by
// thousands. The decimal sign is written as a point in the format but appears as a comma in the
// result.
void TestFormat::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // The product is 925.875, which the whole-number format rounds to 926.
    QTest::newRow("commission of a booking") << 12345 * 7.5 / 100 << "### ### ##0" << "926";
    QTest::newRow("millions") << 1234567.0 << "### ### ##0" << "1 234 567";
    QTest::newRow("thousand") << 1000.0 << "### ### ##0" << "1 000";
    // Rounding has to come before grouping: 999.5 becomes 1000, and only then is it clear that a
    // second group is needed.
    QTest::newRow("rounds up to a new group") << 999.5 << "### ### ##0" << "1 000";
    QTest::newRow("zero money") << 0.0 << "### ### ##0" << "0";
    QTest::newRow("negative money") << -1234567.4 << "### ### ##0" << "-1 234 567";
    // Halves go away from zero. Rounding to the nearest even number would give -2 here, and 12%
    // for the 12.5 rate below.
    QTest::newRow("negative half away from zero") << -2.5 << "### ### ##0" << "-3";
    // The percent sign is only appended. Rates are held as percentages, so 7.5 is not multiplied
    // by 100.
    QTest::newRow("rate") << 7.5 << "##0.00%" << "7,50%";
    QTest::newRow("rate not scaled") << 12.0 << "##0.00%" << "12,00%";
    QTest::newRow("negative rate") << -7.5 << "##0.00%" << "-7,50%";
    QTest::newRow("whole rate") << 12.5 << "##0%" << "13%";
    QTest::newRow("measure") << 36.0 << "### ### ##0.00" << "36,00";
    QTest::newRow("measure grouped") << 1234.5 << "### ### ##0.00" << "1 234,50";
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value directly
    // would give 2,67. The result has to follow the decimal number as written.
    QTest::newRow("measure, binary half") << 2.675 << "### ### ##0.00" << "2,68";
    QTest::newRow("measure, negative") << -1234.5 << "### ### ##0.00" << "-1 234,50";
    QTest::newRow("five digits") << 7.0 << "00000" << "00007";
    QTest::newRow("five digits, zero") << 0.0 << "00000" << "00000";
    // The zeros set a least width, not a limit, so a sixth digit is kept.
    QTest::newRow("five digits, more") << 123456.0 << "00000" << "123456";
    QTest::newRow("no format") << 1234.5 << "" << "1234,5";
}

void TestFormat::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    QCOMPARE(format::number(value, format), expected);
}

void TestFormat::displayTextByType_data()
{
    // The field type travels through the table as an int and is cast back to FieldType in the
    // test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    const int integer = int(FieldType::Integer);
    const int real = int(FieldType::Float);
    QTest::newRow("sorszam") << integer << "00000" << QVariant(42) << "00042";
    QTest::newRow("integer, no format") << integer << "" << QVariant(1234567) << "1234567";
    QTest::newRow("money") << real << "### ### ##0" << QVariant(1234567.0) << "1 234 567";
    // Null shows as empty text, while a real zero shows as "0" in the same format, so the two can
    // be told apart on screen.
    QTest::newRow("null number") << real << "### ### ##0" << QVariant() << "";
    QTest::newRow("null integer") << integer << "00000" << QVariant() << "";
    QTest::newRow("date") << int(FieldType::Date) << "" << QVariant(QDate(2026, 12, 15)) << "2026. 12. 15.";
    QTest::newRow("date, one-digit month and day") << int(FieldType::Date) << "" << QVariant(QDate(2026, 1, 5))
                                                   << "2026. 01. 05.";
    QTest::newRow("null date") << int(FieldType::Date) << "" << QVariant() << "";
    QTest::newRow("date and time") << int(FieldType::DateTime) << ""
                                   << QVariant(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7))) << "2026. 03. 09. 08:05:07";
    QTest::newRow("text") << int(FieldType::Text) << "" << QVariant("Győr") << "Győr";
}

void TestFormat::displayTextByType()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    QCOMPARE(format::displayText(fieldOf(FieldType(type), format), value), expected);
}

void TestFormat::maskedTextReadsWithItsLiterals()
{
    const TableDef *places = schema::table(QStringLiteral("ugyfel"));
    // The field is built from the program's own schema, so this also checks that the account
    // column carries its mask. The 24 stored characters are shown in three groups of eight with
    // hyphens that are not stored.
    const Field account = Field::fromColumn(*places->column(QStringLiteral("bankszamla")));
    QCOMPARE(format::displayText(account, QStringLiteral("117730001234567800000000")),
             QStringLiteral("11773000-12345678-00000000"));
    // The season keeps its stored point and leading blank as they are.
    const Field from = Field::fromColumn(*places->column(QStringLiteral("tol")));
    QCOMPARE(format::displayText(from, QStringLiteral(" 5.06")), QStringLiteral(" 5.06"));
}

void TestFormat::parseText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expected");

    const int real = int(FieldType::Float);
    const int integer = int(FieldType::Integer);
    const int date = int(FieldType::Date);
    QTest::newRow("grouped number") << real << "12 345" << true << QVariant(12345.0);
    QTest::newRow("decimal comma") << real << "7,5" << true << QVariant(7.5);
    QTest::newRow("decimal point") << real << "7.5" << true << QVariant(7.5);
    // Text copied from the display must read back: the percent sign is dropped without dividing by
    // 100, so the value stays 7.5.
    QTest::newRow("as displayed, with percent") << real << "7,50%" << true << QVariant(7.5);
    QTest::newRow("as displayed, grouped decimals") << real << "1 234,50" << true << QVariant(1234.5);
    QTest::newRow("no-break space group") << real << QStringLiteral("12\u00A0345") << true << QVariant(12345.0);
    QTest::newRow("negative") << real << "-7,5" << true << QVariant(-7.5);
    QTest::newRow("surrounding blanks") << real << " 36 " << true << QVariant(36.0);
    QTest::newRow("letters") << real << "abc" << false << QVariant();
    QTest::newRow("two commas") << real << "1,2,3" << false << QVariant();
    QTest::newRow("number with letters") << real << "12a" << false << QVariant();
    QTest::newRow("empty number is null") << real << "" << true << QVariant();
    QTest::newRow("integer grouped") << integer << "12 345" << true << QVariant(12345);
    // Decimals in an integer field are refused, not rounded or cut off.
    QTest::newRow("integer with decimals") << integer << "7,5" << false << QVariant();
    QTest::newRow("integer letters") << integer << "abc" << false << QVariant();
    // The value is beyond the int limit of 2147483647 and must be an error rather than an
    // overflowed number.
    QTest::newRow("integer too large") << integer << "99999999999" << false << QVariant();
    QTest::newRow("date as displayed") << date << "2026. 12. 15." << true << QVariant(QDate(2026, 12, 15));
    QTest::newRow("date, short parts") << date << "2026. 1. 5." << true << QVariant(QDate(2026, 1, 5));
    QTest::newRow("date, ISO") << date << "2026-12-15" << true << QVariant(QDate(2026, 12, 15));
    QTest::newRow("date, no such day") << date << "2026. 02. 30." << false << QVariant();
    QTest::newRow("date, letters") << date << "abc" << false << QVariant();
    // Blanks around text are part of the value, although around a number they are ignored.
    QTest::newRow("text kept as typed") << int(FieldType::Text) << " Győr " << true << QVariant(" Győr ");
    QTest::newRow("empty text is null") << int(FieldType::Text) << "" << true << QVariant();
}

void TestFormat::parseText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QVariant, expected);

    // Starting from a non-null value shows that empty input really writes null; a parser that
    // returned true and left the value alone would fail the check.
    QVariant value(QStringLiteral("unchanged"));
    QString error;
    QCOMPARE(format::parseText(fieldOf(FieldType(type)), text, &value, &error), ok);
    if (ok) {
        QCOMPARE(value.isNull(), expected.isNull());
        QCOMPARE(value, expected);
    } else {
        QVERIFY(!error.isEmpty());
        // The message has to quote what was typed. The text is trimmed for the comparison, so a
        // message may leave out the blanks around it.
        QVERIFY(error.contains(text.trimmed()));
    }
}

void TestFormat::editTextParsesBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("fraction") << int(FieldType::Float) << QVariant(925.875);
    QTest::newRow("small fraction") << int(FieldType::Float) << QVariant(0.1);
    QTest::newRow("large money") << int(FieldType::Float) << QVariant(123456789.0);
    QTest::newRow("negative") << int(FieldType::Float) << QVariant(-7.25);
    QTest::newRow("integer") << int(FieldType::Integer) << QVariant(-42);
    QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2026, 2, 28));
}

// What an editor shows for a stored value reads back as the same value, so
// opening and leaving an edit box never changes a number.
void TestFormat::editTextParsesBack()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);

    // The display format would round 925.875 to 926. It is set on purpose, so the test fails if
    // editText() uses it instead of giving all the decimals.
    const Field f = fieldOf(FieldType(type), "### ### ##0");
    QVariant back;
    QString error;
    QVERIFY2(format::parseText(f, format::editText(f, value), &back, &error), qPrintable(error));
    QCOMPARE(back, value);
}

void TestFormat::storageRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2026, 12, 15)) << QVariant("2026-12-15");
    QTest::newRow("date and time") << int(FieldType::DateTime) << QVariant(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)))
                                   << QVariant("2026-03-09 08:05:07");
    // Empty text is stored as null, so the empty string itself cannot come back. The test
    // therefore skips the way back whenever the stored form is null.
    QTest::newRow("empty text") << int(FieldType::Text) << QVariant("") << QVariant();
    QTest::newRow("text") << int(FieldType::Text) << QVariant("Pécs") << QVariant("Pécs");
    QTest::newRow("flag") << int(FieldType::Boolean) << QVariant(true) << QVariant(1);
    QTest::newRow("money") << int(FieldType::Float) << QVariant(925.875) << QVariant(925.875);
}

void TestFormat::storageRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    const QVariant s = format::toStorage(FieldType(type), value);
    QCOMPARE(s.isNull(), stored.isNull());
    QCOMPARE(s, stored);
    if (!stored.isNull())
        QCOMPARE(format::fromStorage(FieldType(type), s), value);
}

// A mask has three parts: the pattern, whether its literals are stored, and the character shown
// for a blank position. The season stores its point (1); the account leaves out its hyphens (0).
void TestFormat::editMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("complete"); // false: refused, a required position is blank
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("editText");

    const QString season = QStringLiteral("!90.00;1;_");
    const QString account = QStringLiteral("AAAAAAAA-AAAAAAAA-AAAAAAAA;0;_");
    QTest::newRow("season, two digits") << season << "12.30" << true << "12.30" << "12.30";
    // The 9 makes the first digit optional. Its blank is stored as a space, so the remaining
    // characters keep their positions.
    QTest::newRow("season, first digit left out") << season << "_5.30" << true << " 5.30" << "_5.30";
    QTest::newRow("season, blank typed as space") << season << " 6.15" << true << " 6.15" << "_6.15";
    // A wholly blank entry counts as complete and is stored as empty text, although its required
    // positions are blank. Only a partly filled one is refused.
    QTest::newRow("season, nothing typed") << season << "__.__" << true << "" << "__.__";
    QTest::newRow("season, required digit left out") << season << "5_.06" << false << "5 .06" << "5_.06";
    // A blank at the end is dropped from the stored text and comes back as "_" when it is edited.
    QTest::newRow("season, last digit left out") << season << "12.3_" << false << "12.3" << "12.3_";
    QTest::newRow("account, whole") << account << "12345678-ABCDEFGH-87654321" << true << "12345678ABCDEFGH87654321"
                                    << "12345678-ABCDEFGH-87654321";
    QTest::newRow("account, two groups") << account << "11773016-01234567-________" << false << "1177301601234567"
                                         << "11773016-01234567-________";
    QTest::newRow("account, four digits") << account << "1234____-________-________" << false << "1234"
                                          << "1234____-________-________";
    QTest::newRow("account, nothing typed") << account << "________-________-________" << true << ""
                                            << "________-________-________";
}

void TestFormat::editMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(bool, complete);
    QFETCH(QString, stored);
    QFETCH(QString, editText);

    const EditMask m(mask);
    QString error;
    QCOMPARE(m.isComplete(typed, &error), complete);
    QCOMPARE(error.isEmpty(), complete);
    if (!complete)
        QVERIFY(error.contains(typed));
    // Conversion does not depend on completeness: toStored() also returns text for a refused
    // entry, such as "5 .06" for "5_.06", so the caller must ask isComplete() first.
    QCOMPARE(m.toStored(typed), stored);
    QCOMPARE(m.toEditText(stored), editText);
    // Stored again from its own edit text, a value does not change.
    QCOMPARE(m.toStored(m.toEditText(stored)), stored);
}

void TestFormat::editMaskForLineEdit_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // Required and optional digits swap letters between the two notations.
    QTest::newRow("season") << "!90.00;1;_" << "09.99;_";
    // A becomes N because these positions take digits as well as letters, and in a Qt input mask A
    // would accept letters only. The part about storing literals has no Qt counterpart and is left
    // out, while the blank character stays.
    QTest::newRow("account") << "AAAAAAAA-AAAAAAAA-AAAAAAAA;0;_" << "NNNNNNNN-NNNNNNNN-NNNNNNNN;_";
    QTest::newRow("none") << "" << "";
}

void TestFormat::editMaskForLineEdit()
{
    QFETCH(QString, mask);
    QFETCH(QString, expected);

    const EditMask m(mask);
    // A field without a mask gives an empty EditMask and an empty Qt mask, which leaves a line
    // edit unrestricted.
    QCOMPARE(m.isEmpty(), mask.isEmpty());
    QCOMPARE(m.qtInputMask(), expected);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "TestFormat.moc"
