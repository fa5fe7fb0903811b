/*
 * Lets the user choose separator, qualifier and file name, then runs the export on the window's
 * own thread. writeDelimited calls back after each row, and that callback moves the bar and
 * processes waiting events, so clicks are handled in the middle of the export. "Megállít" only
 * sets m_stop, which the writer checks before the next row. While an export runs, setRunning locks
 * the start and close buttons and reject() refuses to close, so the window outlives the call.
 * Afterwards the controls are released for another export.
 */
#include "search/ExportWindow.h"

#include "datastore/Dataset.h"
#include "search/DelimitedWriter.h"
#include "platform/Dialogs.h"
#include "platform/EditorBehaviour.h"
#include "platform/Icons.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace lodrin {
namespace {

// Pending clicks ("Megállít") are answered at least this often during an export.
constexpr int kEventsEveryMs = 25;

// Each button's id is its position in `items`, which lets exportIndit use checkedId() as an array
// index. The first button starts checked, so there is always a valid id; `items` must therefore
// not be empty.
QGroupBox *radioGroup(const QString &title, const QString &name, const QStringList &items, QButtonGroup *buttons,
                      QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(name);
    auto *layout = new QVBoxLayout(group);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), group);
        radio->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    buttons->button(0)->setChecked(true);
    return group;
}

// The sentence added to the success message when characters were replaced; empty when none were,
// so the caller can append it without a check.
QString unmappableNote(const search::ExportOutcome &o)
{
    if (o.unmappable == 0)
        return QString();
    const QString where = o.unmappableRow == 0 ? QStringLiteral("a fejlécben")
                                               : QStringLiteral("a(z) %1. sorban").arg(o.unmappableRow);
    // The place and the field label go in with one arg() call. Chained calls would treat a label
    // containing something like "%3" as a placeholder.
    return QStringLiteral("\n\n%1 karakter nem írható az 1250-es kódlappal, helyükön \"?\" áll "
                          "(az első %2, a(z) \"%3\" mezőben).")
        .arg(o.unmappable)
        .arg(where, o.unmappableField);
}

} // namespace

// Only a reference to the dataset is kept, so it must outlive the window.
Tfrm_Hatarolt::Tfrm_Hatarolt(Dataset &dataset, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_dataset(dataset)
{
    setObjectName(QStringLiteral("frm_Hatarolt"));
    setWindowTitle(QStringLiteral("Határolt szöveg export"));
    placeOnFirstShow(this);

    // The order of the items in both groups must match the arrays in exportIndit, since only the
    // position is passed on.
    m_separator = new QButtonGroup(this);
    QGroupBox *separators = radioGroup(QStringLiteral("Határoló karakter"), QStringLiteral("RadioGroup2"),
                                       {QStringLiteral("Pontosvessző (;)"), QStringLiteral("Tabulátor"),
                                        QStringLiteral("Vessző (,)")},
                                       m_separator, this);
    m_qualifier = new QButtonGroup(this);
    QGroupBox *qualifiers = radioGroup(QStringLiteral("Szövegjelölő"), QStringLiteral("RadioGroup1"),
                                       {QStringLiteral("Idézőjel (\")"), QStringLiteral("Aposztróf (')"),
                                        QStringLiteral("Semmi")},
                                       m_qualifier, this);

    auto *label = new QLabel(QStringLiteral("Filenév"), this);
    m_fileName = new QLineEdit(fileName, this);
    m_fileName->setObjectName(QStringLiteral("Edit1"));
    m_fileName->setMinimumWidth(320);
    label->setBuddy(m_fileName);
    auto *browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("SpeedButton1"));
    browseButton->setIcon(icon(IconId::Choose));
    connect(browseButton, &QToolButton::clicked, this, &Tfrm_Hatarolt::browse);

    m_stopButton = new QPushButton(QStringLiteral("Megállít"), this);
    m_stopButton->setObjectName(QStringLiteral("Button3"));
    m_stopButton->setEnabled(false);
    // Push buttons in a dialog are auto-default and would take over Enter when focused. Switching
    // that off here and on the close button leaves Enter to the start button.
    m_stopButton->setAutoDefault(false);
    m_start = new QPushButton(QStringLiteral("Export indítás"), this);
    m_start->setObjectName(QStringLiteral("Button1"));
    m_start->setDefault(true);
    m_close = new QPushButton(QStringLiteral("Bezár"), this);
    m_close->setObjectName(QStringLiteral("Button2"));
    m_close->setAutoDefault(false);
    // Runs from within processEvents() during an export, so it may only raise the flag; the writer
    // ends the loop itself.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stop = true; });
    connect(m_start, &QPushButton::clicked, this, &Tfrm_Hatarolt::exportIndit);
    connect(m_close, &QPushButton::clicked, this, &Tfrm_Hatarolt::reject);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setValue(0);

    auto *groups = new QHBoxLayout;
    groups->addWidget(separators);
    groups->addWidget(qualifiers);
    auto *file = new QHBoxLayout;
    file->addWidget(m_fileName, 1);
    file->addWidget(browseButton);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_stopButton);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(label);
    layout->addLayout(file);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    // The window takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter starts the export: only the focus colour of the editor habits.
    EditorBehaviour::install(this, false);
}

// QDialog sends Esc and the title bar's close button here too, so this one check covers every way
// of closing by hand.
void Tfrm_Hatarolt::reject()
{
    // The export runs inside this window's event processing: it is stopped
    // with "Megállít", never by closing the window under it.
    if (!m_running)
        QDialog::reject();
}

// Disabling the start button keeps a click handled in the middle of an export from starting a
// second one inside the first. The choices stay enabled, as the running export has already taken
// its values from them.
void Tfrm_Hatarolt::setRunning(bool running)
{
    m_running = running;
    m_stopButton->setEnabled(running);
    m_start->setEnabled(!running);
    m_close->setEnabled(!running);
}

void Tfrm_Hatarolt::browse()
{
    FileDialogOptions options;
    options.filter = QStringLiteral("CSV állományok (*.csv);;Text állományok (*.txt);;Minden állomány (*.*)");
    options.proposedName = m_fileName->text();
    options.defaultSuffix = QStringLiteral("csv");
    // Picking an existing file only fills the edit box. The export asks no question either: a
    // successful run replaces a file of that name.
    options.confirmOverwrite = false;
    // A cancelled dialog gives no path and leaves the typed name as it was.
    if (const std::optional<QString> path = chooseSaveFile(options, this))
        m_fileName->setText(QDir::toNativeSeparators(*path));
}

void Tfrm_Hatarolt::exportIndit()
{
    if (m_fileName->text().isEmpty()) {
        HibaUzenet(QStringLiteral("Nincs filenév megadva."), this);
        m_fileName->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Indexed by the button ids: id 1 is the tab among the separators and the apostrophe among the
    // qualifiers. The empty last qualifier means values are written bare.
    const QChar separators[] = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    const QString qualifiers[] = {QStringLiteral("\""), QStringLiteral("'"), QString()};
    search::DelimitedFormat format;
    format.separator = separators[m_separator->checkedId()];
    format.qualifier = qualifiers[m_qualifier->checkedId()];

    // Cleared before every run; a stop left over from the previous export would end this one
    // before its first row.
    m_stop = false;
    setRunning(true);
    // At least 1, because a range of 0 to 0 turns a QProgressBar into a busy indicator. An empty
    // dataset would cause that.
    m_progress->setRange(0, std::max(1, m_dataset.recordCount()));
    m_progress->setValue(0);
    QElapsedTimer sinceEvents;
    const auto progress = [&](int written) {
        // The first row too, so a click already waiting is seen at once.
        if (sinceEvents.isValid() && sinceEvents.elapsed() < kEventsEveryMs)
            return;
        m_progress->setValue(written);
        QApplication::processEvents();
        // Restarted after the events are handled, so the time they took does not count towards the
        // next interval.
        sinceEvents.start();
    };
    const search::ExportOutcome outcome = search::writeDelimited(m_dataset, m_fileName->text(), format, progress, &m_stop);
    if (outcome.ok) {
        m_progress->setValue(m_progress->minimum());
        InfoUzenet(QDir::toNativeSeparators(outcome.path) + QStringLiteral(" file export kész.") + unmappableNote(outcome),
                   this);
    } else {
        // After a failure the bar stays at the number of rows reached, while a success sets it
        // back to the start.
        m_progress->setValue(outcome.rows);
        HibaUzenet(QStringLiteral("Hiba: ") + outcome.error, this);
    }
    setRunning(false);
}

// Returns only when the window is closed, so the dataset has to stay open until then.
void HataroltExport(Dataset &dataset, const QString &fileName, QWidget *owner)
{
    Tfrm_Hatarolt window(dataset, fileName, owner);
    window.exec();
}

} // namespace lodrin
