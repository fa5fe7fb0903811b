/*
 * Runs the program's modal message boxes, file dialogs and text prompt, and lets a test answer
 * them. Each routine asks DialogSeam::isActive() first: if it is on, the request is recorded and a
 * queued reply is used before any widget is built; if not, a Qt dialog is made on the stack and
 * exec() blocks until the user closes it. The switch, the reply queues and the record share one
 * state behind seam(). A test calls activate(), queues its replies in the order the dialogs will
 * come, and reads takeShown() before deactivate() discards it.
 */
#include "platform/Dialogs.h"

#include "platform/PasswordEcho.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QScreen>

namespace lodrin {
namespace {

struct SeamState
{
    bool active = false;
    QQueue<bool> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<std::optional<QString>> files;
    QList<DialogSeam::Shown> shown;
};

// Built at the first call. Nothing here locks, so the seam belongs on the GUI thread, where the
// dialogs run as well.
SeamState &seam()
{
    static SeamState s;
    return s;
}

int box(QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons,
        QWidget *owner)
{
    QMessageBox mb(icon, caption, text, buttons, owner);
    return mb.exec();
}

} // namespace

// The whole state is replaced, so replies must be queued after this call; those queued earlier are
// lost.
void DialogSeam::activate()
{
    seam() = SeamState();
    seam().active = true;
}

void DialogSeam::deactivate()
{
    seam() = SeamState();
}

bool DialogSeam::isActive()
{
    return seam().active;
}

void DialogSeam::queueAnswer(bool yes)
{
    seam().answers.enqueue(yes);
}

void DialogSeam::queueInput(const std::optional<QString> &text)
{
    seam().inputs.enqueue(text);
}

void DialogSeam::queueFile(const std::optional<QString> &path)
{
    seam().files.enqueue(path);
}

QList<DialogSeam::Shown> DialogSeam::takeShown()
{
    QList<Shown> out;
    // The swap hands the list over and leaves the record empty in one step.
    out.swap(seam().shown);
    return out;
}

void DialogSeam::record(Kind kind, const QString &caption, const QString &text, const QString &filter)
{
    seam().shown.append({kind, caption, text, filter});
}

// With nothing queued the answer is Yes, while nextInput() and nextFile() treat an empty queue as
// cancelled.
bool DialogSeam::nextAnswer()
{
    return seam().answers.isEmpty() ? true : seam().answers.dequeue();
}

std::optional<QString> DialogSeam::nextInput()
{
    return seam().inputs.isEmpty() ? std::nullopt : seam().inputs.dequeue();
}

std::optional<QString> DialogSeam::nextFile()
{
    return seam().files.isEmpty() ? std::nullopt : seam().files.dequeue();
}

namespace {

// The filters as the dialog gets them: each caption shown as written, with
// the patterns it works by in a last "(…)" kept out of view. "*.*" stands for
// every file, as where every name has an extension; here it becomes "*", or
// the names without a dot would not show.
QStringList nameFilters(const QString &filter)
{
    // "Leírás (*.csv);;Minden file (*.*)" gives "Leírás (*.csv) (*.csv)" and "Minden file (*.*)
    // (*)"; the dialog hides the last pair of each.
    QStringList filters;
    for (const QString &f : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        // The last pair counts, so a caption may have parentheses of its own before the patterns.
        const qsizetype open = f.lastIndexOf(QLatin1Char('('));
        const qsizetype close = f.lastIndexOf(QLatin1Char(')'));
        // Without a pair in the right order there are no patterns to repeat, and the filter goes
        // on as written.
        if (open < 0 || close < open) {
            filters.append(f);
            continue;
        }
        QStringList patterns = f.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        filters.append(f + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

std::optional<QString> fileDialog(QFileDialog::AcceptMode mode, const FileDialogOptions &o, QWidget *owner)
{
    // A bare name when no directory is given, else the two joined: "/tmp" and "a.csv" make
    // "/tmp/a.csv".
    const QString proposed = o.directory.isEmpty() ? o.proposedName : QDir(o.directory).filePath(o.proposedName);
    if (DialogSeam::isActive()) {
        DialogSeam::record(mode == QFileDialog::AcceptSave ? DialogSeam::Kind::SaveFile : DialogSeam::Kind::OpenFile,
                           o.caption, proposed, o.filter);
        return DialogSeam::nextFile();
    }
    QFileDialog dialog(owner, o.caption, o.directory);
    // Goes together with nameFilters(): without this option each pattern would be shown twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters(o.filter));
    dialog.setAcceptMode(mode);
    // Saving may name a file that does not exist yet; opening accepts only an existing one.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(o.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.confirmOverwrite);
    // The name is tested and not `proposed`, which is not empty when only a directory was given.
    if (!o.proposedName.isEmpty())
        dialog.selectFile(proposed);
    // The empty check keeps constFirst() below from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> chooseSaveFile(const FileDialogOptions &options, QWidget *owner)
{
    return fileDialog(QFileDialog::AcceptSave, options, owner);
}

std::optional<QString> chooseOpenFile(const FileDialogOptions &options, QWidget *owner)
{
    return fileDialog(QFileDialog::AcceptOpen, options, owner);
}

bool Kerdez(const QString &text, const QString &caption, QWidget *owner)
{
    if (DialogSeam::isActive()) {
        DialogSeam::record(DialogSeam::Kind::Question, caption, text);
        return DialogSeam::nextAnswer();
    }
    // Whatever is not Yes counts as no, so leaving the box with Esc declines.
    return box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner) == QMessageBox::Yes;
}

void HibaUzenet(const QString &text, QWidget *owner)
{
    if (DialogSeam::isActive()) {
        DialogSeam::record(DialogSeam::Kind::Error, QStringLiteral("Hiba"), text);
        return;
    }
    box(QMessageBox::Critical, QStringLiteral("Hiba"), text, QMessageBox::Ok, owner);
}

void InfoUzenet(const QString &text, QWidget *owner)
{
    if (DialogSeam::isActive()) {
        DialogSeam::record(DialogSeam::Kind::Info, QStringLiteral("Üzenet"), text);
        return;
    }
    box(QMessageBox::Information, QStringLiteral("Üzenet"), text, QMessageBox::Ok, owner);
}

bool BekerSzoveg(const QString &caption, const QString &prompt, const QString &mask, bool hidden, QString &value,
                 QWidget *owner)
{
    if (DialogSeam::isActive()) {
        DialogSeam::record(DialogSeam::Kind::Input, caption, prompt);
        const std::optional<QString> answer = DialogSeam::nextInput();
        if (!answer)
            return false;
        // The queued text is taken as it is: the mask and the length limit belong to the edit,
        // which does not exist here.
        value = *answer;
        return true;
    }

    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("BekerSzoveg"));
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Dialog units: cx is the average width of the letters, cy their height.
    const QFontMetrics fm(dialog.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // 52 letters are measured together, so rounding happens once: 364 pixels give a cx of 7.
    const int cx = fm.horizontalAdvance(letters) / 52;
    const int cy = fm.height();
    // A unit is a quarter of cx across and an eighth of cy down, rounded to the nearest pixel.
    // With cx 7, sx(50) is 352 / 4 = 88; with cy 16, sy(14) is 228 / 8 = 28.
    auto sx = [cx](int n) { return (n * cx + 2) / 4; };
    auto sy = [cy](int n) { return (n * cy + 4) / 8; };

    auto *label = new QLabel(prompt, &dialog);
    label->setWordWrap(true);
    // The width limit must be set before adjustSize(), which then wraps a long prompt and grows
    // the height that everything below is placed from.
    label->setMaximumWidth(sx(164));
    label->move(sx(8), sy(8));
    label->adjustSize();

    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setMaxLength(255);
    edit->setText(value);
    if (!mask.isEmpty())
        edit->setInputMask(mask);
    if (hidden)
        showStars(edit);
    edit->selectAll();
    edit->setGeometry(sx(8), label->y() + label->height() + 5, sx(164), edit->sizeHint().height());

    const int buttonTop = edit->y() + edit->height() + 15;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    // Across the 180 units of the dialog the buttons take 38 to 88 and 92 to 142, which leaves 38
    // free on either side.
    ok->setGeometry(sx(38), buttonTop, sx(50), sy(14));
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(sx(92), buttonTop, sx(50), sy(14));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    // Comes last because the height follows from the wrapped prompt; the width is the 164 of the
    // edit with 8 on each side.
    dialog.setFixedSize(sx(180), buttonTop + sy(14) + 13);
    placeOnFirstShow(&dialog);
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

// `password` must not be null. Its text on entry prefills the box, shown as stars, and is replaced
// only on OK.
bool askServerPassword(QString *password, QWidget *owner)
{
    return BekerSzoveg(QStringLiteral("Adatbázis-kiszolgáló"), QStringLiteral("A kiszolgáló jelszava:"), QString(), true,
                       *password, owner);
}

} // namespace lodrin
