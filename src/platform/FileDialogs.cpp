/*
 * Asks for one file name to open or save with Qt's standard dialogs, or through DialogSeam while
 * that is active.
 */
#include "FileDialogs.h"

#include "Dialogs.h"

#include <QFileDialog>

namespace lodrin {

std::optional<QString> openFileName(QWidget *owner, const QString &caption, const QString &folder,
                                    const QString &filter)
{
    if (DialogSeam::isActive()) {
        // The folder takes the place of the text in the record; the filter is not recorded.
        DialogSeam::record(DialogSeam::Kind::Input, caption, folder);
        return DialogSeam::nextFileName();
    }
    const QString name = QFileDialog::getOpenFileName(owner, caption, folder, filter);
    // Qt reports a cancelled dialog as an empty name, which becomes nullopt here so that callers
    // never receive an empty path.
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> saveFileName(QWidget *owner, const QString &caption, const QString &proposedPath,
                                    const QString &filter)
{
    if (DialogSeam::isActive()) {
        DialogSeam::record(DialogSeam::Kind::Input, caption, proposedPath);
        return DialogSeam::nextFileName();
    }
    const QString name = QFileDialog::getSaveFileName(owner, caption, proposedPath, filter);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace lodrin
