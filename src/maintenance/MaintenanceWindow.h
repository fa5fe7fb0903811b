#pragma once

#include "datastore/ServerSettings.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace lodrin {

// The one window of the maintenance program: the data folder to work on (its
// store there or on the server the settings file names), the
// index rebuild, the structure upgrade and the import of an older Paradox
// folder into the folder typed, with their status and progress;
// what a run has to tell beyond its boxes is logged under the instructions.
class Tfrm_Upd_Main : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_Upd_Main(QWidget *parent = nullptr);
    ~Tfrm_Upd_Main() override;

private:
    class Feedback;

    void buildControls();
    // False, with the reason shown, when [Server] names no engine the program knows.
    bool storeKnown();
    void rebuildIndexes();
    void upgradeStructure();
    void importParadox();

    QLineEdit *m_path = nullptr;
    QPlainTextEdit *m_memo = nullptr; // the instructions, then the log of the runs
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    std::unique_ptr<Feedback> m_feedback;
    ServerSettings m_server;
    QString m_serverError; // [Server] names an unknown engine
};

} // namespace lodrin
