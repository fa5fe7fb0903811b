#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace lodrin {

// Standard open and save dialogs, answered by DialogSeam in tests.
// nullopt when the user cancelled.
std::optional<QString> openFileName(QWidget *owner, const QString &caption, const QString &folder,
                                    const QString &filter);
std::optional<QString> saveFileName(QWidget *owner, const QString &caption, const QString &proposedPath,
                                    const QString &filter);

} // namespace lodrin
