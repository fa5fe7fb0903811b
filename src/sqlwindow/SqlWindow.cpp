/*
 * Lets the user edit SQL text, load and save it, and run it with the result shown page by page. In
 * a run, statement() picks the text, its first word decides between the paged result and the
 * script call, and the row count follows once the first rows are painted. Events are processed
 * meanwhile, so m_running is the guard shared by run(), stop(), done() and the grid's long reads,
 * and setRunning() carries it over to the actions. Menus and tool bar share one set of actions,
 * which has to exist before them. Successful scripts are remembered and announced to the other
 * windows when this one closes.
 */
#include "sqlwindow/SqlWindow.h"

#include "datastore/Database.h"
#include "platform/DataGrid.h"
#include "platform/Dialogs.h"
#include "search/ExportWindow.h"
#include "datastore/Format.h"
#include "platform/Icons.h"
#include "platform/Look.h"
#include "datastore/PagedQuery.h"
#include "datastore/Query.h"
#include "datastore/Schema.h"
#include "datastore/Seged.h"
#include "platform/ShortcutPriority.h"
#include "platform/WindowPlacement.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace lodrin {
namespace {

// One row of the action table: the object name that action() looks up, the caption in UTF-8, the
// shortcut as text, where an empty one means none, and an icon if there is one.
struct ActionDef
{
    const char *name;
    const char *caption;
    const char *shortcut;
    std::optional<IconId> image;
};

// The menus, the tool bar and the connects refer to these rows by name. A name changed here has to
// change there too, since action() returns a null pointer for a name it does not hold.
const ActionDef kActions[] = {
    {"aUj", "Új SQL", "Ctrl+N", IconId::New},
    {"aMegnyit", "SQL megnyitása", "Ctrl+O", IconId::Choose},
    {"aMent", "SQL mentése", "Ctrl+S", IconId::Accept},
    {"aExport", "Export", "Ctrl+E", IconId::Print},
    {"aBezar", "Bezár", "", IconId::Close},
    {"aKivag", "Kivág", "Ctrl+X", std::nullopt},
    {"aMasol", "Másol", "Ctrl+C", IconId::Copy},
    {"aBeilleszt", "Beilleszt", "Ctrl+V", std::nullopt},
    {"aMindet", "Mindet kijelöl", "Ctrl+A", std::nullopt},
    {"aFuttat", "SQL lekérdezés", "F5", IconId::Search},
    {"aMegallit", "Megállít", "Esc", std::nullopt},
};

const QColor kCaretLine(225, 240, 255);
const QColor kSelection(192, 192, 192);
constexpr int kResultColumnWidth = 64;

QString sqlError(const QString &message)
{
    return QStringLiteral("SQL hiba:\r\n") + message;
}

// The statement's own text: past the blanks and comments ("--" to the end of
// the line, "/* … */") in front of it.
QStringView withoutLeadingComments(QStringView text)
{
    for (;;) {
        text = text.trimmed();
        if (text.startsWith(u"--")) {
            // A comment that runs to the end of the text leaves an empty view, which the next pass
            // returns; the caller reads that as nothing to run.
            const qsizetype end = text.indexOf(u'\n');
            text = end < 0 ? QStringView() : text.sliced(end + 1);
        } else if (text.startsWith(u"/*")) {
            const qsizetype end = text.indexOf(u"*/", 2);
            text = end < 0 ? QStringView() : text.sliced(end + 2);
        } else {
            return text;
        }
    }
}

// The result page places its grid and counter line itself: in a layout,
// every new text of the counter line would reach the tab widget, which then
// paints all of itself again, the grid's rows with it.
class ResultPage : public QWidget
{
public:
    ResultPage(QWidget *grid, QLabel *counter) : m_grid(grid), m_counter(counter)
    {
        // Taking both widgets as children makes the page their owner, and it deletes them with
        // itself.
        grid->setParent(this);
        counter->setParent(this);
    }

    // With no layout to ask, the page reports its own size: the grid's width, and the heights of
    // grid and counter line added.
    QSize sizeHint() const override { return stacked(m_grid->sizeHint()); }
    QSize minimumSizeHint() const override { return stacked(m_grid->minimumSizeHint()); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The counter line keeps its height and the grid takes the rest: on a page 300 high with a
        // line of 20, the grid covers 0 to 280 and the counter starts at 280.
        const int line = m_counter->height();
        m_grid->setGeometry(0, 0, width(), height() - line);
        m_counter->setGeometry(0, height() - line, width(), line);
    }

private:
    QSize stacked(QSize grid) const { return {grid.width(), grid.height() + m_counter->height()}; }

    QWidget *m_grid;
    QLabel *m_counter;
};

} // namespace

// The class declares m_connection before m_result, so the database handle exists when the query is
// built on it. That order has to stay. The connection itself is opened later, in run().
Tfrm_SQL::Tfrm_SQL(Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_result(new PagedQuery(m_connection.database(), this))
{
    setObjectName(QStringLiteral("frm_SQL"));
    setWindowTitle(QStringLiteral("SQL lekérdezés"));
    placeOnFirstShow(this, Placement::CentredOverOwner);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(585, 405);

    // Has to come before the menus and the tool bar, which look the actions up by name.
    createActions();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *menuBar = new QMenuBar(this);
    // A name starting with '|' stands for a separator, here and in the lists below.
    auto addMenu = [this, menuBar](const QString &title, std::initializer_list<const char *> names) {
        QMenu *menu = menuBar->addMenu(title);
        for (const char *name : names) {
            if (name[0] == '|')
                menu->addSeparator();
            else
                menu->addAction(action(QString::fromLatin1(name)));
        }
    };
    addMenu(QStringLiteral("Fájl"), {"aUj", "aMegnyit", "aMent", "|", "aExport", "|", "aBezar"});
    addMenu(QStringLiteral("Szerkesztés"), {"aKivag", "aMasol", "aBeilleszt", "aMindet"});
    addMenu(QStringLiteral("SQL"), {"aFuttat", "aMegallit"});
    layout->setMenuBar(menuBar);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const char *name : {"aUj", "aMegnyit", "aMent", "|", "aExport", "|", "aFuttat", "aMegallit", "|", "aKivag",
                             "aMasol", "aBeilleszt", "|", "aBezar"}) {
        if (name[0] == '|')
            toolBar->addSeparator();
        else
            toolBar->addAction(action(QString::fromLatin1(name)));
    }
    layout->addWidget(toolBar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pg1"));
    layout->addWidget(m_pages, 1);

    // Created without a parent; addTab() below hands it to the tab widget.
    m_editor = new QsciScintilla;
    m_editor->setObjectName(QStringLiteral("Memo1"));
    QFont font = look::fixedPitchFont();
    font.setPointSize(10);
    auto *lexer = new QsciLexerSQL(m_editor);
    // Every style of the lexer keeps a font of its own: all get the editor's.
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::CommentLineHash, QsciLexerSQL::CommentDocKeyword})
        lexer->setColor(QColor(0, 128, 0), style);
    lexer->setColor(Qt::blue, QsciLexerSQL::Number);
    lexer->setColor(Qt::red, QsciLexerSQL::SingleQuotedString);
    lexer->setColor(Qt::red, QsciLexerSQL::DoubleQuotedString);
    m_editor->setLexer(lexer);
    m_editor->setUtf8(true);
    m_editor->setEolMode(QsciScintilla::EolUnix);
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginsFont(font);
    // The margin is made as wide as four digits, measured after the margin font is set.
    m_editor->setMarginWidth(0, QStringLiteral("0000"));
    m_editor->setCaretLineVisible(true);
    m_editor->setCaretLineBackgroundColor(kCaretLine);
    m_editor->setSelectionBackgroundColor(kSelection);
    // The editor then sends a signal instead of opening its own menu, so the popup can offer this
    // window's actions, which follow the state of the run.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *editorMenu = new QMenu(this);
    editorMenu->setObjectName(QStringLiteral("editorMenu"));
    for (const char *name :
         {"aFuttat", "aMegallit", "|", "aUj", "aMegnyit", "aMent", "|", "aKivag", "aMasol", "aBeilleszt", "aMindet"}) {
        if (name[0] == '|')
            editorMenu->addSeparator();
        else
            editorMenu->addAction(action(QString::fromLatin1(name)));
    }
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this, editorMenu](const QPoint &pos) { editorMenu->popup(m_editor->mapToGlobal(pos)); });
    m_pages->addTab(m_editor, QStringLiteral("SQL"));

    // One grid for every result: its columns are each result's own.
    m_grid = new DataGrid(m_result, {}, nullptr, kResultColumnWidth);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *gridMenu = new QMenu(m_grid);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    // "aMasol" works on the editor, so the rows have a copy action of their own. It is not in
    // m_actions: action() does not find it, and setRunning() does not touch it.
    auto *copy = gridMenu->addAction(QStringLiteral("Másol"));
    copy->setObjectName(QStringLiteral("aMasolSorok"));
    connect(copy, &QAction::triggered, this, &Tfrm_SQL::copyResultRows);
    gridMenu->addSeparator();
    gridMenu->addAction(action(QStringLiteral("aExport")));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint &pos) { gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // The count of all rows, under the grid: it comes a moment after the first rows.
    m_rowCount = new QLabel;
    m_rowCount->setObjectName(QStringLiteral("lblSorok"));
    m_rowCount->setContentsMargins(4, 1, 4, 1);
    // The fixed height keeps the split in ResultPage independent of the label's text; the 2 makes
    // up for the margins of 1 above and below.
    m_rowCount->setFixedHeight(m_rowCount->fontMetrics().height() + 2);
    m_pages->addTab(new ResultPage(m_grid, m_rowCount), QStringLiteral("Eredmény"));

    // A read far ahead in the result (Ctrl+End) can take long: it is a run
    // of its own that "Megállít" stops, and the grid waits for its rows.
    connect(m_result, &PagedQuery::longReadStarted, this, [this] {
        // A long read may start inside a run. The former state is kept so that the end of the read
        // does not end a run it did not start.
        m_runningBeforeLongRead = m_running;
        if (!m_running)
            setRunning(true);
        // The events handled during the read cannot make the grid paint while its updates are off.
        m_grid->setUpdatesEnabled(false);
        m_connection.begin([] { QCoreApplication::processEvents(); });
    });
    connect(m_result, &PagedQuery::longReadFinished, this, [this] {
        m_connection.end();
        m_grid->setUpdatesEnabled(true);
        if (!m_runningBeforeLongRead)
            setRunning(false);
    });
    connect(m_result, &PagedQuery::countFinished, this, &Tfrm_SQL::showCount);

    ShortcutPriority::install(this);
}

Tfrm_SQL::~Tfrm_SQL() = default;

void Tfrm_SQL::createActions()
{
    for (const ActionDef &d : kActions) {
        const QString caption = QString::fromUtf8(d.caption);
        auto *a = new QAction(d.image ? icon(*d.image) : QIcon(), caption, this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        a->setToolTip(caption);
        a->setStatusTip(caption);
        // Added to the dialog itself as well, so that a shortcut does not depend on a menu or tool
        // bar showing the action.
        addAction(a);
        m_actions.insert(a->objectName(), a);
    }
    connect(action(QStringLiteral("aUj")), &QAction::triggered, this, &Tfrm_SQL::newSql);
    connect(action(QStringLiteral("aMegnyit")), &QAction::triggered, this, &Tfrm_SQL::openSql);
    connect(action(QStringLiteral("aMent")), &QAction::triggered, this, &Tfrm_SQL::saveSql);
    connect(action(QStringLiteral("aFuttat")), &QAction::triggered, this, &Tfrm_SQL::run);
    connect(action(QStringLiteral("aMegallit")), &QAction::triggered, this, &Tfrm_SQL::stop);
    connect(action(QStringLiteral("aExport")), &QAction::triggered, this, [this] {
        if (m_result->isOpen())
            HataroltExport(*m_result, QString(), this);
    });
    // accept() leads to done(), so closing this way also releases the result and announces the
    // changes.
    connect(action(QStringLiteral("aBezar")), &QAction::triggered, this, &QDialog::accept);
    connect(action(QStringLiteral("aKivag")), &QAction::triggered, this, [this] { editorCommand(&QsciScintilla::cut); });
    connect(action(QStringLiteral("aMasol")), &QAction::triggered, this, [this] { editorCommand(&QsciScintilla::copy); });
    connect(action(QStringLiteral("aBeilleszt")), &QAction::triggered, this,
            [this] { editorCommand(&QsciScintilla::paste); });
    connect(action(QStringLiteral("aMindet")), &QAction::triggered, this,
            [this] { editorCommand([](QsciScintilla *e) { e->selectAll(); }); });
    // The state before the first run: nothing to export and nothing to stop. Later setRunning()
    // and closeResult() keep these two up to date.
    action(QStringLiteral("aExport"))->setEnabled(false);
    action(QStringLiteral("aMegallit"))->setEnabled(false);
    action(QStringLiteral("aMegallit"))->setVisible(false);
}

void Tfrm_SQL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The editor gets the focus on the first show; a later one leaves the focus where it was.
    if (m_shown)
        return;
    m_shown = true;
    m_editor->setFocus();
}

void Tfrm_SQL::done(int result)
{
    // Esc and the close button stop a running statement; the window closes
    // only once nothing runs inside its event processing.
    if (m_running) {
        stop();
        // The dialog must stay alive here, since the run that is being stopped is still on the
        // call stack and uses its members. Closing again after it has ended goes through.
        return;
    }
    closeResult();
    // Whatever the commands changed, the windows underneath read again.
    if (m_changedData) {
        // Nothing records which tables a script touched, so each table of the schema is announced.
        for (const TableDef &t : schema::tables())
            m_db.notifyChanged(t.name, this);
        m_changedData = false;
    }
    QDialog::done(result);
}

// Page 0 is the SQL tab, the first one the constructor adds. On the result page the command is
// dropped.
void Tfrm_SQL::editorCommand(const std::function<void(QsciScintilla *)> &command)
{
    // The edit commands belong to the statement editor only.
    if (m_pages->currentIndex() == 0)
        command(m_editor);
}

void Tfrm_SQL::newSql()
{
    // Clears the text alone; m_fileName stays, and the next save still offers that name.
    m_editor->clear();
}

// The folder both file dialogs start in: "SQL" under the program folder, or the program folder
// itself when there is no such subfolder.
QString Tfrm_SQL::sqlFolder() const
{
    const QDir folder(QDir(ProgramMappa()).filePath(QStringLiteral("SQL")));
    return folder.exists() ? folder.path() : ProgramMappa();
}

// A cancelled dialog or a file that cannot be opened leaves the editor's text and m_fileName as
// they were.
void Tfrm_SQL::openSql()
{
    const std::optional<QString> path =
        chooseOpenFile({QStringLiteral("SQL megnyitás"), QStringLiteral("SQL állományok (*.sql)"), sqlFolder(), QString(),
                        QStringLiteral("sql")},
                       this);
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        HibaUzenet(QStringLiteral("A(z) %1 nem olvasható:\n%2").arg(QDir::toNativeSeparators(*path), file.errorString()), this);
        return;
    }
    // Files hold windows-1250 text with CR LF line ends, while the editor is set to LF; saveSql()
    // converts the other way.
    QStringDecoder decode("windows-1250");
    QString text = decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_editor->setText(text);
    m_fileName = *path;
}

void Tfrm_SQL::saveSql()
{
    FileDialogOptions options{QStringLiteral("SQL mentése"), QStringLiteral("SQL file-ok (*.sql)"), sqlFolder(),
                              QFileInfo(m_fileName).fileName(), QStringLiteral("sql")};
    options.confirmOverwrite = false;
    const std::optional<QString> path = chooseSaveFile(options, this);
    if (!path)
        return;
    QString text = m_editor->text();
    // Folding to LF first keeps the next step from doubling the CR: "a\r\nb" would otherwise
    // become "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A last line without an end gets one, so "SELECT 1" is written as "SELECT 1\r\n"; an empty
    // text stays empty.
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    QStringEncoder encode("windows-1250");
    // The encoder does its work when the result is turned into a QByteArray, so hasError() has to
    // be asked after this line. It comes before the file is opened, so a letter outside the code
    // page leaves an existing file untouched.
    const QByteArray bytes = encode(text);
    if (encode.hasError()) {
        HibaUzenet(QStringLiteral("Az SQL szövegben olyan betű van, amelyet az 1250-es kódlap nem tud tárolni; "
                                  "a file nem készült el."),
                   this);
        return;
    }
    QSaveFile file(*path);
    // QSaveFile replaces the target at commit(), so a failed or short write leaves the old file in
    // place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        HibaUzenet(QStringLiteral("A(z) %1 nem írható:\n%2").arg(QDir::toNativeSeparators(*path), file.errorString()), this);
        return;
    }
    m_fileName = *path;
}

QString Tfrm_SQL::statement() const
{
    // Scintilla's own selection, not the wrapper's remembered flag: typing
    // over a selection empties it without the wrapper noticing.
    const int from = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int to = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    // Equal ends mean that nothing is selected. Both are Scintilla positions, which count bytes of
    // the UTF-8 text and not letters, and text(from, to) expects the same.
    return from == to ? m_editor->text() : m_editor->text(from, to);
}

void Tfrm_SQL::run()
{
    // Events are handled during a run, so this method can be entered again from inside itself;
    // such a call does nothing.
    if (m_running)
        return;
    // The former result goes first, even when the new text turns out to be empty or the connection
    // fails.
    closeResult();
    const QString text = statement();
    // A view into `text`, used for the two tests below; what is run keeps its comments.
    const QStringView code = withoutLeadingComments(text);
    if (code.isEmpty()) {
        InfoUzenet(QStringLiteral("Nincs futtatható SQL utasítás."), this);
        return;
    }
    QString error;
    // A connection that is still open is used again, so a temporary table made by one run can be
    // queried by the next.
    if (!m_connection.database().isOpen() && !m_connection.open(m_db.address(), &error)) {
        HibaUzenet(sqlError(error), this);
        return;
    }
    // The first letters decide, in upper or lower case: "select 1" goes to the grid, also with a
    // comment in front, while a text starting with INSERT or WITH takes the script path and shows
    // no rows.
    const bool query = code.startsWith(u"SELECT", Qt::CaseInsensitive);
    // The actions change before the first events are processed, so nothing but "Megállít" among
    // them can be triggered during the run.
    setRunning(true);
    // The callback processes the window's events, which is how Esc or a click reaches stop() while
    // this thread is busy with the statement.
    m_connection.begin([] { QCoreApplication::processEvents(); });
    bool ok;
    if (query) {
        m_result->setSql(text.trimmed());
        ok = m_result->open();
        error = m_result->lastError();
    } else {
        ok = Query::execScript(m_connection.database(), text, &error);
    }
    // Covers the statement and the first page only; countResult() opens a begin and end pair of
    // its own if it counts on this connection.
    m_connection.end();
    // The first rows are on the screen while the rest are counted; the run
    // lasts until the count is known, and stopping it closes the result.
    if (ok && query) {
        showResult();
        // A count that fails or is stopped makes the whole run fail, and the rows already shown
        // are closed below.
        ok = countResult(&error);
    }
    // Comes before the message boxes, so that they open with the normal cursor and the run already
    // over.
    setRunning(false);
    // A stopped statement also comes back as not ok, so this test has to precede the general error
    // branch.
    if (!ok && m_connection.isStopped()) {
        closeResult();
        InfoUzenet(QStringLiteral("Az SQL futtatását leállította, az adatbázis nem változott."), this);
        return;
    }
    if (!ok) {
        closeResult();
        HibaUzenet(sqlError(m_connection.message(error)), this);
        return;
    }
    // A query needs no message, as its rows are on the screen.
    if (query)
        return;
    // Set after a successful script whatever it did; done() reads it once, on closing.
    m_changedData = true;
    InfoUzenet(QStringLiteral("SQL futtatás kész."), this);
}

bool Tfrm_SQL::countResult(QString *error)
{
    // A negative count means not known yet. A known one needs no waiting.
    if (m_result->knownCount() >= 0)
        return true;
    QEventLoop wait;
    bool counted = false;
    // Connected before the count starts, so that its end cannot be missed. The lambda notes the
    // outcome and ends the local loop, which keeps the window answering until then.
    const QMetaObject::Connection finished = connect(m_result, &PagedQuery::countFinished, &wait, [&](bool ok) {
        counted = ok;
        wait.quit();
    });
    m_result->startCount();
    wait.exec();
    // The lambda writes to locals of this method; dropping it here keeps a later signal from
    // changing `counted`.
    disconnect(finished);
    // The counting connection cannot see what is this connection's own (a
    // temporary table): such a statement is counted here.
    if (!counted && !m_connection.isStopped()) {
        m_connection.begin([] { QCoreApplication::processEvents(); });
        counted = m_result->countHere();
        m_connection.end();
        // Brings the counter line up to date with the count made here.
        showCount();
    }
    if (!counted)
        *error = m_result->lastError();
    return counted;
}

void Tfrm_SQL::showCount()
{
    // The line has three states: empty without an open result, "… sor" while the count is unknown,
    // and the number once it is known.
    const int count = m_result->knownCount();
    if (!m_result->isOpen())
        m_rowCount->clear();
    else if (count < 0)
        m_rowCount->setText(QStringLiteral("… sor"));
    else
        m_rowCount->setText(format::number(count, QStringLiteral("### ### ##0")) + QStringLiteral(" sor"));
}

void Tfrm_SQL::stop()
{
    if (!m_running)
        return;
    // The run may be in its statement or in its count, and this method does not ask which, so both
    // are told to stop. The result is not closed here: run() does that and tells the user once its
    // own calls have returned.
    m_connection.stop();
    m_result->stopCount();
}

// Calls have to come in pairs, true and then false: true puts a busy cursor on Qt's stack and
// false takes one off. That is why a long read inside a run does not call it again.
void Tfrm_SQL::setRunning(bool running)
{
    m_running = running;
    // While a statement runs, the window only offers to stop it: every other
    // action would start work inside the run's event processing. "Megállít"
    // takes the place of "SQL lekérdezés", so the tool bar shows it at any width.
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(!running);
    // Has to follow the loop, which has just given "aMegallit" the opposite state.
    action(QStringLiteral("aMegallit"))->setEnabled(running);
    action(QStringLiteral("aMegallit"))->setVisible(running);
    action(QStringLiteral("aFuttat"))->setVisible(!running);
    // Export needs an open result besides an idle window, so it comes on after a query and stays
    // off after a script.
    action(QStringLiteral("aExport"))->setEnabled(!running && m_result->isOpen());
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Also called with nothing open, as on the first run. showCount() has to follow close(), because
// it empties the line on finding the result closed.
void Tfrm_SQL::closeResult()
{
    m_result->close();
    showCount();
    action(QStringLiteral("aExport"))->setEnabled(false);
}

void Tfrm_SQL::showResult()
{
    // The grid is shared by successive results, so a new one starts at its first column and not
    // where the last was scrolled to.
    m_grid->horizontalScrollBar()->setValue(0);
    showCount();
    m_pages->setCurrentIndex(1);
    // The first rows are painted before the count starts: its thread would
    // take the processor from the paint.
    m_grid->viewport()->repaint();
}

void Tfrm_SQL::copyResultRows()
{
    if (!m_result->isOpen())
        return;
    QList<int> rows;
    // Rows of the grid are mapped to rows of the dataset, the numbering displayTextAt() is called
    // with.
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(m_grid->datasetModel()->datasetRow(index.row()));
    // The selection comes in no promised order; rows 7, 2 and 5 are copied as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int row : std::as_const(rows)) {
        QStringList cells;
        // A tab inside a value would add a column on pasting, so it becomes a blank.
        for (int field = 0; field < m_result->fields().size(); ++field)
            cells.append(m_result->displayTextAt(row, field).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void SzabadLekerdezesNyit(Database &db, QWidget *parent)
{
    Tfrm_SQL window(db, parent);
    // Returns after done() has let the dialog close, which it does not do during a run, so the
    // window is destroyed with nothing running.
    window.exec();
}

} // namespace lodrin
