// What the import leaves beside its target: nothing of killed runs, and a new
// data folder made like any folder the user makes.

#include "datastore/Database.h"
#include "maintenance/Maintenance.h"
#include "maintenance/ParadoxImport.h"
#include "ParadoxWriter.h"
#include "datastore/Temporary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace lodrin;

namespace {

// Runs one import into a parent folder that already holds the partial store of a killed run and a
// live temporary folder, then checks which entries remain and what permissions the new ones have.
// Quiet drops all feedback and answers no to questions, so the outcome is read from the return
// value, the error text and the file system. modeOf supplies the permission bits for the last two
// checks.
class Quiet : public MaintenanceFeedback
{
public:
    void setStatus(const QString &) override {}
    void startProgress(int) override {}
    void stepProgress() override {}
    void resetProgress() override {}
    void error(const QString &) override {}
    void info(const QString &) override {}
    bool ask(const QString &) override { return false; }
    void log(const QString &) override {}
    void generalError(const QString &) override {}
};

// A failed stat gives -1, which equals no mode, so a missing file fails the comparison instead of
// passing as mode 0.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestImportTemporaries : public QObject
{
    Q_OBJECT

private slots:
    void killedRunsGoAndTheFolderFollowsTheUmask()
    {
        QTemporaryDir paradox, parent;
        QVERIFY(test::writeMinimalFolder(paradox.path()));
        const QDir beside(parent.path());
        // A killed import of another target, with its partial store.
        QVERIFY(beside.mkpath(QStringLiteral(".regi.lodrin-uj-AbC123/Dok")));
        QFile partial(beside.filePath(QStringLiteral(".regi.lodrin-uj-AbC123/regiszter.sqlite")));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.close();
        // One running now.
        const TemporaryFolder running(beside.filePath(QStringLiteral(".masik.lodrin-uj-XXXXXX")));
        QVERIFY(running.isValid());

        // With mask 027 a folder asked for as 0777 becomes 0750 and a file asked for as 0666
        // becomes 0640, the two modes checked below. The old mask is put back before the first
        // check, because a failing QVERIFY2 returns at once and would leave the process with this
        // one.
        const mode_t old = ::umask(027);
        Quiet feedback;
        QString error;
        const bool ok = importParadoxFolder(feedback, paradox.path(), beside.filePath(QStringLiteral("uj")), &error);
        ::umask(old);
        QVERIFY2(ok, qPrintable(error));

        QStringList left = beside.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        std::sort(left.begin(), left.end());
        QCOMPARE(left, (QStringList{QFileInfo(running.path()).fileName(), QStringLiteral("uj")}));
        QCOMPARE(modeOf(beside.filePath(QStringLiteral("uj"))), 0750);
        QCOMPARE(modeOf(Database::storePath(beside.filePath(QStringLiteral("uj")))), 0640);
    }
};

QTEST_GUILESS_MAIN(TestImportTemporaries)
#include "tst_importtemporaries.moc"
