/*
 * Lays out the maintenance window and hands each button click to a Maintenance object that lives
 * for that one call. The constructor builds the controls, then reads the path and the server
 * settings from the settings file; the click handlers take the path as it stands in the box at
 * that moment. While a procedure runs it reports through Feedback, which writes straight into the
 * window's status label, progress bar and memo and opens its message boxes over the window. The
 * two procedures that work on an existing store start only when storeKnown() agrees; the import
 * does not ask it.
 */
#include "maintenance/MaintenanceWindow.h"

#include "platform/Application.h"
#include "datastore/Beall.h"
#include "platform/Dialogs.h"
#include "platform/Icons.h"
#include "datastore/IniFile.h"
#include "maintenance/Maintenance.h"
#include "datastore/Version.h"
#include "platform/WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace lodrin {
namespace {

const QStringList kInstructions{
    QStringLiteral("Lépések, ha új verziót kíván telepíteni:"),
    QString(),
    QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se fusson a Lodrin program."),
    QStringLiteral("2. Nyomja meg a verzióváltás gombot a frissítéshez."),
    QStringLiteral("3. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, optimalizálásához."),
    QString(),
    QStringLiteral("Lépések, ha adatbázisa sérült, vagy csak lassabban fut a program:"),
    QString(),
    QStringLiteral("1. Ellenőrizze, hogy egyetlen számítógépen se működjön a Lodrin program."),
    QStringLiteral("2. Nyomja meg a karbantartás gombot az adatbázis hibajavításához, optimalizálásához."),
};

} // namespace

// The procedures run without processing input, so every change is painted at once.
class Tfrm_Upd_Main::Feedback : public MaintenanceFeedback
{
public:
    // Keeps only the reference: the window creates this object before buildControls() has made the
    // widgets, so nothing may be reported until the constructor is through.
    explicit Feedback(Tfrm_Upd_Main &window) : m_window(window) {}

    void setStatus(const QString &text) override
    {
        m_window.m_status->setText(text);
        m_window.m_status->repaint();
    }
    void startProgress(int maximum) override
    {
        // The range comes first, since a progress bar ignores a value outside its range. The
        // minimum of 1 is also what resetProgress() goes back to.
        m_window.m_progress->setRange(1, maximum);
        m_window.m_progress->setValue(1);
        m_window.m_progress->repaint();
    }
    void stepProgress() override
    {
        // A step past the maximum leaves the bar where it is, because QProgressBar ignores values
        // out of range.
        m_window.m_progress->setValue(m_window.m_progress->value() + 1);
        m_window.m_progress->repaint();
    }
    void resetProgress() override
    {
        m_window.m_progress->setValue(m_window.m_progress->minimum());
        m_window.m_progress->repaint();
    }
    void error(const QString &text) override { HibaUzenet(text, &m_window); }
    void info(const QString &text) override { InfoUzenet(text, &m_window); }
    bool ask(const QString &text) override { return Kerdez(text, QStringLiteral("Megerősítés"), &m_window); }
    bool askPassword(QString *password) override { return askServerPassword(password, &m_window); }
    void log(const QString &line) override
    {
        // Below the instructions, which stay in view above the first line.
        if (!m_logged)
            m_window.m_memo->appendPlainText(QString());
        // Set for the life of the window, not of a run: the blank line comes once, and the logs of
        // later runs follow each other directly.
        m_logged = true;
        m_window.m_memo->appendPlainText(line);
        m_window.m_memo->repaint();
    }
    void generalError(const QString &text) override { Application::reportError(text); }

private:
    Tfrm_Upd_Main &m_window;
    bool m_logged = false;
};

// The window has a title bar with a close button and a fixed size, so the controls can stand at
// fixed positions without a layout.
Tfrm_Upd_Main::Tfrm_Upd_Main(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_feedback(std::make_unique<Feedback>(*this))
{
    setObjectName(QStringLiteral("frm_Upd_Main"));
    setWindowTitle(QStringLiteral("Lodrin program adatbázis karbantartás V") + QString::fromLatin1(kVersion));
    placeOnFirstShow(this);
    // The heights below add up to this: the progress bar starts at 245 and is 17 high, which ends
    // at 262. A control that is added or moved needs these numbers changed together.
    setFixedSize(601, 262);
    buildControls();

    // The path is used for this run only: the settings file is never written.
    const IniFile ini(settingsFilePath());
    // The default data folder stands in when the settings file gives no path.
    m_path->setText(ini.readString(QStringLiteral("Database"), QStringLiteral("Path"),
                                   QDir::toNativeSeparators(defaultDataFolder())));
    // The store is where the main program finds it: on the server that
    // [Server] names, or in the folder.
    m_server = readServerSettings(ini, &m_serverError);

    m_path->setFocus();
}

// Defined here, where Feedback is a complete type; the header only declares it, and the unique_ptr
// could not delete it there.
Tfrm_Upd_Main::~Tfrm_Upd_Main() = default;

void Tfrm_Upd_Main::buildControls()
{
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(logoPixmap(32));
    image->setGeometry(8, 8, 32, 32);

    auto *caption = new QLabel(QStringLiteral("Adatbázis elérési útvonala"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(48, 4, 400, 16);

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Edit1"));
    QFont bold = m_path->font();
    bold.setBold(true);
    m_path->setFont(bold);
    m_path->setGeometry(48, 20, 545, 23);

    // The buttons share one row and width, so only the left edge varies: 48 + 110 + a gap of 8
    // gives 166, and the next is at 284. The close button at 483 ends at 593, flush with the path
    // box (48 + 545).
    auto makeButton = [this](const char *name, const QString &text, int left) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setGeometry(left, 49, 110, 25);
        return b;
    };
    QPushButton *maintain = makeButton("Button1", QStringLiteral("Karbantartás"), 48);
    QPushButton *upgrade = makeButton("Button3", QStringLiteral("Verzióváltás"), 166);
    QPushButton *import = makeButton("Button4", QStringLiteral("Átvétel"), 284);
    QPushButton *closeButton = makeButton("Button2", QStringLiteral("Bezárás"), 483);

    auto *memo = m_memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    // Tab passes the memo by, but a click still gives it the focus, so the log can be selected and
    // copied.
    memo->setFocusPolicy(Qt::ClickFocus);
    memo->setPlainText(kInstructions.join(QLatin1Char('\n')));
    QFont fixed(QStringLiteral("Courier New"), 8);
    // The hint picks another typewriter face where Courier New is not installed.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    memo->setFont(fixed);
    QPalette cream = memo->palette();
    cream.setColor(QPalette::Base, QColor(255, 251, 240));
    memo->setPalette(cream);
    memo->setGeometry(8, 80, 585, 144);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label2"));
    m_status->setGeometry(8, 227, 585, 16);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    // Gives the bar its minimum of 1 even before the first run, so a reset without a start still
    // lands on the scale.
    m_progress->setRange(1, 100);
    m_progress->setValue(1);
    m_progress->setGeometry(0, 245, 601, 17);

    // The Tab key goes from the path to maintenance, then to closing, and only then to the upgrade
    // and the import; this is not the order on screen.
    setTabOrder(m_path, maintain);
    setTabOrder(maintain, closeButton);
    setTabOrder(closeButton, upgrade);
    setTabOrder(upgrade, import);

    connect(maintain, &QPushButton::clicked, this, &Tfrm_Upd_Main::rebuildIndexes);
    connect(upgrade, &QPushButton::clicked, this, &Tfrm_Upd_Main::upgradeStructure);
    connect(import, &QPushButton::clicked, this, &Tfrm_Upd_Main::importParadox);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool Tfrm_Upd_Main::storeKnown()
{
    // An engine of an unknown name: the folder's own file must not be
    // worked on in place of the shared store.
    if (m_serverError.isEmpty())
        return true;
    // The text was stored when the window was built, so the same refusal comes at each click until
    // the program is started with a corrected settings file.
    HibaUzenet(m_serverError, this);
    return false;
}

void Tfrm_Upd_Main::rebuildIndexes()
{
    // The server settings are those read at start, while the path is read at the click, so an edit
    // in the box counts at once.
    if (storeKnown())
        Maintenance(*m_feedback, m_server).rebuildIndexes(m_path->text());
}

void Tfrm_Upd_Main::upgradeStructure()
{
    if (storeKnown())
        Maintenance(*m_feedback, m_server).upgradeStructure(m_path->text());
}

// The old folder is chosen by one of its table files, as the open dialog
// chooses files; the new folder is the one typed in the path box.
void Tfrm_Upd_Main::importParadox()
{
    FileDialogOptions options;
    options.caption = QStringLiteral("A régi adatmappa egy táblája (például ugyfel.DB)");
    options.filter = QStringLiteral("Paradox tábla (*.db *.DB);;Minden file (*)");
    const std::optional<QString> chosen = chooseOpenFile(options, this);
    if (!chosen)
        return;
    // No server settings are passed and storeKnown() is not asked, as the import builds a folder
    // of its own. Only the folder of the chosen file matters: C:/regi/ugyfel.DB gives C:/regi,
    // whichever table was picked.
    Maintenance(*m_feedback).importParadox(QFileInfo(*chosen).absolutePath(), m_path->text());
}

} // namespace lodrin
