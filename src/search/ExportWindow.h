#pragma once

#include <QDialog>

#include <atomic>

class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lodrin {

class Dataset;

// The delimited text export window ("Határolt szöveg export") over any open
// dataset: separator, qualifier, file name; runs any number of exports.
class Tfrm_Hatarolt : public QDialog
{
    Q_OBJECT
public:
    Tfrm_Hatarolt(Dataset &dataset, const QString &fileName, QWidget *parent = nullptr);

    // "Export indítás".
    void exportIndit();

protected:
    void reject() override;

private:
    void browse();
    void setRunning(bool running);

    Dataset &m_dataset;
    QButtonGroup *m_separator;
    QButtonGroup *m_qualifier;
    QLineEdit *m_fileName;
    QPushButton *m_start;
    QPushButton *m_stopButton;
    QPushButton *m_close;
    QProgressBar *m_progress;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};

// Shows the export window modally for `dataset` (a table in its order and
// under its filter, or a query result), with `fileName` proposed.
void HataroltExport(Dataset &dataset, const QString &fileName, QWidget *owner);

} // namespace lodrin
